// Tests of the platform layer's text side and its small services: CP932 <->
// UTF-8 conversion, the standard-error contract of reports, notes and
// headless message boxes, the virtual engine clock, and the message queue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/text.h"
#include "tests/test_support.h"

namespace orv::platform {
namespace {

using test::ScopedEnv;

// U+FFFD, what an invalid CP932 byte sequence becomes.
const std::string kBad = "\xEF\xBF\xBD";

// ------------------------------------------------------------------- text

TEST(PlatformText, CharacterTable) {
  struct Row {
    const char* what;
    std::string cp932;
    std::string utf8;
  };
  const Row rows[] = {
      {"ascii, with the backslash and tilde kept", "Ovbin\\ovc.obn ~", "Ovbin\\ovc.obn ~"},
      {"hiragana", "\x82\xA0\x82\xA2\x82\xA4", "あいう"},
      {"katakana", "\x83\x47\x83\x89\x81\x5B", "エラー"},
      {"half-width katakana", "\xB1\xB2", "ｱｲ"},
      {"kanji", "\x8A\xBF\x8E\x9A", "漢字"},
      {"0x5C trail bytes", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\x94\x5C", "表示ソフト能"},
      {"0x5C trail byte next to a backslash", "\x95\x5C\\x", "表\\x"},
      {"CP932's own choices: full-width tilde and minus", "\x81\x60\x81\x7C", "～－"},
      {"NEC special characters", "\x87\x40\x87\x54", "①Ⅰ"},
      {"IBM extension", "\xFA\x40\xFA\x5C", "ⅰ纊"},
      {"user-defined area", "\xF0\x40", "\xEE\x80\x80"},
      {"NUL inside", std::string("A\0B", 3), std::string("A\0B", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
    EXPECT_EQ(Utf8ToCp932(row.utf8), row.cp932);
    std::string exact;
    EXPECT_TRUE(Utf8ToCp932Exact(row.utf8, &exact));
    EXPECT_EQ(exact, row.cp932);
  }
}

// Characters CP932 has twice (NEC-selected IBM extensions, NEC duplicates of
// JIS symbols) read from either code and are written back as the one
// Windows writes.
TEST(PlatformText, DuplicateCodesWriteTheWindowsChoice) {
  EXPECT_EQ(Cp932ToUtf8("\xED\x40"), "纊");
  EXPECT_EQ(Utf8ToCp932("纊"), "\xFA\x5C");
  EXPECT_EQ(Cp932ToUtf8("\x87\x9A"), "∵");
  EXPECT_EQ(Cp932ToUtf8("\xFA\x5B"), "∵");
  EXPECT_EQ(Utf8ToCp932("∵"), "\x81\xE6");
  EXPECT_EQ(Cp932ToUtf8("\x87\x90"), "≒");
  EXPECT_EQ(Utf8ToCp932("≒"), "\x81\xE0");
}

TEST(PlatformText, InvalidCp932IsReplacedAndReadingGoesOn) {
  struct Row {
    const char* what;
    std::string cp932;
    std::string utf8;
  };
  const Row rows[] = {
      {"bytes that are no character",
       "A\x80"
       "B\xA0\xFD\xFE\xFF",
       "A" + kBad + "B" + kBad + kBad + kBad + kBad},
      {"lead byte at the end", "AB\x82", "AB" + kBad},
      {"lead byte before a byte that cannot trail", "\x81\x20x", kBad + " x"},
      {"lead byte before a control character", "\x82\n\x82\xA0", kBad + "\nあ"},
      // An unassigned pair is one character: its trail byte must not lead
      // the next one.
      {"unassigned pair", "\x85\x9F\x82\xA0", kBad + "あ"},
      {"unassigned pair with a 0x5C trail",
       "\x85\x5C"
       "a",
       kBad + "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
  }
}

TEST(PlatformText, UnmappableUtf8BecomesOneQuestionMarkEach) {
  struct Row {
    const char* what;
    std::string utf8;
    std::string cp932;
  };
  const Row rows[] = {
      {"emoji", "😀X", "?X"},
      {"euro sign between kana", "あ€い", "\x82\xA0?\x82\xA2"},
      {"hangul", "한", "?"},
      {"stray bytes",
       "\xFF"
       "A\xC3"
       "B\x80",
       "?A?B?"},
      {"truncated character at the end", "A\xE3\x81", "A??"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Utf8ToCp932(row.utf8), row.cp932);
    std::string out;
    EXPECT_FALSE(Utf8ToCp932Exact(row.utf8, &out));
    EXPECT_EQ(out, row.cp932);
  }
}

// Where two long texts first differ, so a failure does not print them whole.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i == a.size() && i == b.size() ? std::string::npos : i;
}

// Output runs through a fixed buffer; a text far larger than it, with a
// refused character in the middle, must come out whole.
TEST(PlatformText, LongTextsConvertWhole) {
  std::string cp932, utf8;
  for (int i = 0; i < 1500; ++i) {
    cp932 +=
        "\x95\x5C"
        "a";
    utf8 += "表a";
  }
  cp932 += "\x85\x40";
  utf8 += kBad;
  for (int i = 0; i < 1500; ++i) {
    cp932 += "\x83\x5C";
    utf8 += "ソ";
  }
  EXPECT_EQ(FirstDifference(Cp932ToUtf8(cp932), utf8), std::string::npos);
  std::string back = cp932;
  back.replace(3 * 1500, 2, "?");
  EXPECT_EQ(FirstDifference(Utf8ToCp932(utf8), back), std::string::npos);
}

TEST(PlatformText, ThreadsConvertAtTheSameTime) {
  const std::string cp932 = "\x95\x5C\x8E\xA6\x85\x40\x87\x40 ok";
  const std::string utf8 = "表示" + kBad + "① ok";
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (Cp932ToUtf8(cp932) != utf8) ++wrong[t];
        if (Utf8ToCp932("表示①") != "\x95\x5C\x8E\xA6\x87\x40") ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// --------------------------------------------------------- standard error

TEST(PlatformConsole, StderrBlockTable) {
  struct Row {
    const char* what;
    std::string body;  // CP932
    std::string expected;
  };
  const std::string header = "orvane: error 104010 fatal";
  const Row rows[] = {
      {"CRLF lines", "line 1\r\nline 2\r\n", "  line 1\n  line 2\n"},
      {"LF lines, no final end", "line 1\nline 2", "  line 1\n  line 2\n"},
      {"empty line kept", "a\r\n\r\nb", "  a\n  \n  b\n"},
      {"no body", "", ""},
      {"CP932 body with 0x5C trail bytes", "\x95\x5C\x8E\xA6\r\n\x83\x5C\x83\x74\x83\x67", "  表示\n  ソフト\n"},
      {"invalid byte", "x\x80y", "  x" + kBad + "y\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::internal::CaptureStderr();
    WriteStderrBlock(header, row.body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), header + "\n" + row.expected);
  }
}

TEST(PlatformConsole, Note) {
  testing::internal::CaptureStderr();
  WriteNote("no display, so the run is headless");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "orvane: note no display, so the run is headless\n");
}

// ------------------------------------------------------------ message boxes

TEST(PlatformDisplay, HeadlessBoxesAnswerWithTheirDefault) {
  struct Row {
    const char* caption;  // CP932; null: the default caption
    std::string text;     // CP932
    uint32_t style;
    int32_t answer;
    std::string expected;
  };
  const Row rows[] = {
      {nullptr, "FS", MB_OK, IDOK, "orvane: message Error\n  FS\n"},
      {"", "= 5", MB_OK | MB_SYSTEMMODAL, IDOK, "orvane: message\n  = 5\n"},
      {"DEBUG Message", "code 1045", MB_OKCANCEL | MB_ICONERROR, IDOK, "orvane: message DEBUG Message\n  code 1045\n"},
      // [デバッグ機能] asking whether to quit: the headless answer is No.
      {"[\x83\x66\x83\x6F\x83\x62\x83\x4F\x8B\x40\x94\x5C]",
       "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48\r\n\r\nOK?", MB_YESNO | MB_ICONINFORMATION, IDNO,
       "orvane: message [デバッグ機能]\n  終了しますか？\n  \n  OK?\n"},
      {"Q", "save?", MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, "orvane: message Q\n  save?\n"},
  };
  ASSERT_EQ(StartDisplay(true), &kHeadlessDisplay);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    testing::internal::CaptureStderr();
    int32_t answer = CurrentDisplay()->messageBox(row.caption, row.text, row.style);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.expected);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(DefaultAnswer(row.style), row.answer);
  }
  StopDisplay();
}

TEST(PlatformDisplay, NoDisplayMeansHeadlessWithANote) {
  ScopedEnv x("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(StartDisplay(false), &kHeadlessDisplay);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "orvane: note no display, so the run is headless\n");
  EXPECT_TRUE(IsHeadless());
  StopDisplay();

  testing::internal::CaptureStderr();
  EXPECT_EQ(StartDisplay(true), &kHeadlessDisplay);  // asked for: no note
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  StopDisplay();
}

// ------------------------------------------------------------------ clock

class VirtualClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentClock();
    SelectClock(&kVirtualClock);
  }
  void TearDown() override {
    SetVirtualTime(0);
    SelectClock(saved_);
  }
  const ClockBackend* saved_ = nullptr;
};

TEST_F(VirtualClockTest, SleepAdvancesExactly) {
  SetVirtualTime(1000);
  EXPECT_EQ(NowMs(), 1000u);
  EXPECT_EQ(NowMs(), 1000u);  // reading does not move it
  for (int i = 0; i < 3; ++i) SleepMs(16);
  SleepMs(0);
  EXPECT_EQ(NowMs(), 1048u);
  EXPECT_EQ(CalendarSeconds(), 946684800 + 1);
}

TEST_F(VirtualClockTest, WrapsAt32Bits) {
  SetVirtualTime(0xFFFFFFF0u);
  uint32_t before = NowMs();
  SleepMs(0x20);
  uint32_t after = NowMs();
  EXPECT_EQ(after, 0x10u);
  EXPECT_LT(after, before);               // raw values mislead across the wrap ...
  EXPECT_TRUE(TimeAfter(after, before));  // ... the signed difference does not
  EXPECT_FALSE(TimeAfter(before, after));
}

TEST(PlatformClock, TimeAfterTable) {
  struct Row {
    uint32_t a, b;
    bool after;
  };
  const Row rows[] = {
      {1, 0, true},
      {0, 1, false},
      {5, 5, false},
      {0x10, 0xFFFFFFF0u, true},
      {0xFFFFFFF0u, 0x10, false},
      {0x7FFFFFFF, 0, true},
      {0x80000000u, 0, false},  // half the circle away counts as earlier
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TimeAfter(row.a, row.b), row.after) << std::hex << row.a << " vs " << row.b;
  }
}

// The virtual calendar starts at 2000-01-01 00:00:00 UTC on every machine,
// whatever the local time zone.
TEST_F(VirtualClockTest, LocalTimeStartsAt2000) {
  std::optional<ScopedEnv> tz;
  tz.emplace("TZ", "JST-9");
  tzset();
  struct Row {
    uint32_t ms;
    LocalTime expected;  // year, month, dayOfWeek, day, hour, minute, second, milliseconds
  };
  const Row rows[] = {
      {0, {2000, 1, 6, 1, 0, 0, 0, 0}},
      {3723456, {2000, 1, 6, 1, 1, 2, 3, 456}},
      {31u * 86400000u + 999, {2000, 2, 2, 1, 0, 0, 0, 999}},
      {0xFFFFFFFFu, {2000, 2, 6, 19, 17, 2, 47, 295}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ms);
    SetVirtualTime(row.ms);
    LocalTime t = GetLocalTime();
    const LocalTime& e = row.expected;
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}),
              std::vector<int>({e.year, e.month, e.dayOfWeek, e.day, e.hour, e.minute, e.second, e.milliseconds}));
  }
  tz.reset();
  tzset();
}

// ----------------------------------------------------------- message queue

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDisplay(true);
    ClearMessages();
  }
  void TearDown() override {
    ClearMessages();
    StopDisplay();
  }
};

TEST_F(MessageQueueTest, OrderAndQuit) {
  EXPECT_FALSE(PeekMessage());
  PostMessage(0, WM_COMMAND, 5, 6);
  PostMessage(2, WM_CLOSE);
  PostQuitMessage(-3);
  PostMessage(1, WM_COMMAND, 7);

  struct Expected {
    bool result;
    Message m;
  };
  const Expected sequence[] = {
      {true, {0, WM_COMMAND, 5, 6}},
      {true, {2, WM_CLOSE, 0, 0}},
      {false, {-1, WM_QUIT, -3, 0}},  // the exit code travels in wParam
      {true, {1, WM_COMMAND, 7, 0}},  // what follows the quit stays queued
  };
  for (const Expected& e : sequence) {
    ASSERT_TRUE(PeekMessage());
    Message m{};
    EXPECT_EQ(GetMessage(&m), e.result);
    EXPECT_EQ(m.window, e.m.window);
    EXPECT_EQ(m.kind, e.m.kind);
    EXPECT_EQ(m.wParam, e.m.wParam);
    EXPECT_EQ(m.lParam, e.m.lParam);
  }
  EXPECT_FALSE(PeekMessage());
}

TEST_F(MessageQueueTest, PostsFromManyThreadsKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) PostMessage(t, WM_COMMAND, t, i);
    });
  }
  for (auto& th : threads) th.join();
  std::vector<int64_t> next(kThreads, 0);
  int count = 0;
  while (PeekMessage()) {
    Message m{};
    ASSERT_TRUE(GetMessage(&m));
    ASSERT_GE(m.wParam, 0);
    ASSERT_LT(m.wParam, kThreads);
    EXPECT_EQ(m.lParam, next[m.wParam]++);
    ++count;
  }
  EXPECT_EQ(count, kThreads * kEach);
}

TEST_F(MessageQueueTest, TerminationSignalBecomesCloseOfWindow0) {
  struct sigaction saved[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    // Installed afresh for each: a second signal would end the process.
    std::atomic<bool> stop{false};
    InstallTerminationSignals(&stop);
    raise(sig);
    EXPECT_TRUE(stop.load());  // at once, for loops that never reach the pump
    ASSERT_TRUE(PeekMessage());
    Message m{};
    EXPECT_TRUE(GetMessage(&m));
    EXPECT_EQ(m.window, 0);
    EXPECT_EQ(m.kind, WM_CLOSE);
    EXPECT_FALSE(PeekMessage());
  }
  InstallTerminationSignals(nullptr);
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

// A second signal does not wait for the close the first asked for: the
// process ends at once with status 1 (here a child, so the test runs on).
TEST_F(MessageQueueTest, ASecondTerminationSignalEndsTheProcessAtOnce) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static std::atomic<bool> stop{false};
      InstallTerminationSignals(&stop);
      raise(sig);
      if (!stop.load()) _exit(3);
      raise(sig);
      _exit(4);  // still running after the second
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}

}  // namespace
}  // namespace orv::platform
