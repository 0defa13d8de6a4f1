// Frame pacing, the frame tick's order of steps, and the frame-rate command.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "runtime/pacing.h"
#include "runtime/report.h"
#include "tests/window_fixture.h"
#include "window/window_proc.h"
#include "window/windows.h"

namespace orv {
namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    platform::ClearMessages();
    platform::SetVirtualTime(0);
    platform::SelectClock(&platform::kVirtualClock);
    g_walks = 0;
    g_composes = 0;
    g_presents = 0;
    g_rerunsLeft = 0;
  }
  void TearDown() override {
    platform::SelectClock(&platform::kRealClock);
    platform::ClearMessages();
    ResetEngineState();
  }

  static inline int g_walks, g_composes, g_presents, g_rerunsLeft;
  static bool CountingWalk() {
    ++g_walks;
    if (g_rerunsLeft > 0) {
      --g_rerunsLeft;
      Runtime().RerunRequest[1] = 1;
    }
    return false;
  }
  static int CountingCompose(int) { return ++g_composes, 0; }
  static int CountingPresent(int) { return ++g_presents, 0; }
};

TEST_F(FrameTest, SixtyFramesPerSecondCarriesTheFraction) {
  // 65536000 / 60 leaves two thirds of a millisecond each frame; the 16.16
  // accumulator turns them into 17 ms frames, so three frames take 50 ms.
  std::vector<uint32_t> intervals;
  uint32_t before = platform::NowMs();
  for (int i = 0; i < 60; ++i) {
    EXPECT_FALSE(PaceFrame());
    uint32_t now = platform::NowMs();
    intervals.push_back(now - before);
    before = now;
  }
  std::vector<uint32_t> first(intervals.begin(), intervals.begin() + 9);
  EXPECT_EQ(first, (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
  uint32_t total = 0;
  for (uint32_t v : intervals) total += v;
  EXPECT_EQ(total, 999u);  // 60 x 16.6666 with the last fraction still pending
  EXPECT_EQ(Runtime().FrameReference, 999u);
}

TEST_F(FrameTest, LatenessSkipsOnlyBeyondThreeIntervalsAndBelow250) {
  struct Case {
    uint32_t elapsed;  // since FrameReference when pacing starts
    int32_t skipEnabled;
    bool skip;
    uint32_t reference;  // FrameReference afterwards (now = 1000)
  };
  const Case cases[] = {
      {10, 1, false, 16},          // early: sleeps to the interval, reference moves one interval
      {16, 1, false, 1000},        // exactly on time: not late
      {16 + 47, 1, false, 953},    // 47 ms late: under three intervals; reference stays in the past
      {16 + 48, 1, true, 952},     // 48 ms = three intervals: skip the next drawing
      {16 + 48, 0, false, 952},    // skipping switched off
      {16 + 249, 1, true, 751},    // still catching up
      {16 + 250, 1, false, 1000},  // 250 ms or more: start afresh, nothing skipped
      {16 + 300, 1, false, 1000},
  };
  for (const Case& c : cases) {
    ResetEngineState();
    RuntimeState& core = Runtime();
    core.FrameSkipEnabled = c.skipEnabled;
    uint32_t now = 1000;
    platform::SetVirtualTime(now);
    core.FrameReference = c.elapsed == 10 ? now - 10 : now - c.elapsed;
    bool skip = PaceFrame();
    EXPECT_EQ(skip, c.skip) << "elapsed " << c.elapsed;
    if (c.elapsed == 10) {
      EXPECT_EQ(platform::NowMs(), 1006u);
      EXPECT_EQ(core.FrameReference, now - 10 + 16);
    } else {
      EXPECT_EQ(core.FrameReference, c.reference) << "elapsed " << c.elapsed;
      EXPECT_EQ(core.FrameTime, now);
    }
  }
}

TEST_F(FrameTest, PacingAcrossTheClockWrap) {
  RuntimeState& core = Runtime();
  platform::SetVirtualTime(0xFFFFFFF8u);
  core.FrameReference = 0xFFFFFFF6u;  // 2 ms into the frame
  EXPECT_FALSE(PaceFrame());
  EXPECT_EQ(platform::NowMs(), 0x00000006u);  // slept 14 ms through the wrap
  EXPECT_EQ(core.FrameReference, 0x00000006u);
  // A reference just before the wrap and a time just after it is 21 ms, not 4 billion.
  platform::SetVirtualTime(5);
  core.FrameReference = 0xFFFFFFF0u;
  core.FrameInterval = 0;
  EXPECT_FALSE(PaceFrame());
  EXPECT_EQ(core.FrameReference, 5u - 5u);  // 5 ms late
}

TEST_F(FrameTest, FrameRateCommand) {
  RuntimeState& core = Runtime();
  core.TickCounter = 40;
  core.DrawCounter = 39;
  EXPECT_EQ(SetFrameRate(30, std::nullopt), 0);
  EXPECT_EQ(core.FramesPerSecond, 30);
  EXPECT_EQ(core.TicksLastSecond, 40u);
  EXPECT_EQ(core.DrawsLastSecond, 39u);
  EXPECT_EQ(core.TickCounter, 0u);
  EXPECT_EQ(core.FrameSkipEnabled, 1);
  EXPECT_EQ(SetFrameRate(std::nullopt, 0), 0);
  EXPECT_EQ(core.FrameSkipEnabled, 0);
  EXPECT_EQ(core.FramesPerSecond, 30);

  // 30 fps: 33.33 ms frames.
  uint32_t before = platform::NowMs();
  PaceFrame();
  PaceFrame();
  PaceFrame();
  EXPECT_EQ(platform::NowMs() - before, 33u + 33u + 33u);

  testing::internal::CaptureStderr();
  for (int64_t bad : {int64_t{0}, int64_t{-5}, int64_t{1} << 40}) {
    core.QuitRequested = false;
    EXPECT_EQ(SetFrameRate(bad, 1), -1);
    EXPECT_EQ(core.FramesPerSecond, 30);  // unchanged, and nothing divides by it
    EXPECT_EQ(core.FrameSkipEnabled, 0);
    EXPECT_TRUE(core.QuitRequested);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("orvane: error 101000 fatal"), std::string::npos);
}

TEST_F(FrameTest, TickRunsPassesUntilNoRerunThenDrawsAndPaces) {
  RuntimeState& core = Runtime();
  core.hooks.walkTasks = CountingWalk;
  core.hooks.composeWindow = CountingCompose;
  core.hooks.presentWindow = CountingPresent;
  g_rerunsLeft = 2;
  EXPECT_FALSE(FrameTick());
  EXPECT_EQ(g_walks, 3);
  EXPECT_EQ(core.PassCount, 3u);
  EXPECT_EQ(core.FrameCount, 1u);
  EXPECT_EQ(g_composes, 4);  // windows 0-3
  EXPECT_EQ(g_presents, 4);
  EXPECT_EQ(core.DrawCounter, 1u);
  EXPECT_EQ(platform::NowMs(), 16u);  // paced
}

TEST_F(FrameTest, LateFrameSkipsTheNextDrawingButNotItsTasks) {
  RuntimeState& core = Runtime();
  core.hooks.walkTasks = CountingWalk;
  core.hooks.composeWindow = CountingCompose;
  core.hooks.presentWindow = CountingPresent;
  core.FrameReference = 0;
  platform::SetVirtualTime(100);  // 84 ms late for the first frame
  EXPECT_FALSE(FrameTick());
  EXPECT_EQ(g_composes, 4);  // this frame still draws
  EXPECT_TRUE(Engine().core.SkipThisDraw);
  EXPECT_FALSE(FrameTick());
  EXPECT_EQ(g_walks, 2);     // the tasks ran
  EXPECT_EQ(g_composes, 4);  // the drawing did not
  EXPECT_EQ(g_presents, 4);
}

TEST_F(FrameTest, PausedAndClosingTicks) {
  RuntimeState& core = Runtime();
  core.hooks.walkTasks = CountingWalk;
  core.TickPaused = true;
  EXPECT_FALSE(FrameTick());
  EXPECT_EQ(core.FrameCount, 1u);  // counted even while paused
  EXPECT_EQ(g_walks, 0);
  core.TickPaused = false;
  core.QuitRequested = true;
  EXPECT_TRUE(FrameTick());
  EXPECT_EQ(g_walks, 0);

  // A walk that ends the run closes the tick at once, before any drawing.
  core.QuitRequested = false;
  core.hooks.walkTasks = [] { return true; };
  core.hooks.composeWindow = CountingCompose;
  EXPECT_TRUE(FrameTick());
  EXPECT_TRUE(core.QuitRequested);
  EXPECT_EQ(g_composes, 0);

  // A failed composition closes the engine.
  core.QuitRequested = false;
  core.hooks.walkTasks = CountingWalk;
  core.hooks.composeWindow = [](int w) { return w == 1 ? -1 : 0; };
  EXPECT_TRUE(FrameTick());
}

TEST_F(FrameTest, StatisticsPublishOncePerSecond) {
  RuntimeState& core = Runtime();
  for (int i = 0; i < 61; ++i) PaceFrame();  // 1015 ms
  EXPECT_EQ(core.TicksLastSecond, 60u);
  EXPECT_EQ(core.TickCounter, 1u);
}

TEST_F(FrameTest, ThreadedTickRunsBesideTheMessageLoopAndEnds) {
  RuntimeState& core = Runtime();
  core.ThreadedTick = true;
  core.options.maxFrames = 30;
  core.hooks.walkTasks = CountingWalk;
  ASSERT_EQ(StartTickThread(), 0);
  RunMainLoop();  // returns once the tick thread's close request became WM_QUIT
  StopTickThread();
  EXPECT_EQ(core.FrameCount, 30u);
  EXPECT_EQ(g_walks, 30);
  EXPECT_EQ(core.TickThreadState, 9);
  EXPECT_FALSE(core.EngineRunning);
}

// A tick thread that does not end in its wait ends the process: the
// shutdown that follows would free the state it still uses.
TEST_F(FrameTest, ATickThreadThatDoesNotEndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RuntimeState& core = Runtime();
        core.ThreadedTick = true;
        static std::atomic<bool> stuck{false};
        core.hooks.walkTasks = [] {
          stuck = true;
          for (;;) platform::WaitRealMs(1);
          return false;
        };
        StartTickThread();
        while (!stuck) platform::WaitRealMs(1);
        StopTickThreadWithin(20);
      },
      ::testing::ExitedWithCode(1), "orvane: note the frame tick did not end");
}

// The threaded tick and the main thread's message pump take turns: while
// the tick works, no message is handled. The tick posts messages every
// frame and watches a value only message handling writes (the menu command
// of WM_COMMAND) across its work; the main thread pumps without pausing.
// Run under ThreadSanitizer too: the turns are the only thing ordering the
// two threads' use of the window state.
class ThreadedTickTurnsTest : public test::HeadlessWindowTest {
 protected:
  static inline std::atomic<int> g_overlaps{0};
  static inline uint32_t g_kind = 0, g_window = 0;
  static inline int64_t g_wParam = 0, g_lParam = 0;
  static inline uint32_t g_marker = 0;

  // Work that takes a little real time and lets the other thread run.
  static void Pause(int yields) {
    for (int i = 0; i < yields; ++i) std::this_thread::yield();
  }
  static bool PostingWalk() {
    const int64_t before = Windows().menuCommand;
    Pause(20);
    if (Windows().menuCommand != before) ++g_overlaps;
    g_marker = (g_marker + 1) & 0xFFFF;
    platform::PostMessage(0, platform::WM_COMMAND, g_marker);
    platform::PostMessage(static_cast<int32_t>(g_window), g_kind, g_wParam, g_lParam);
    return false;
  }
  static int WatchingCompose(int) {
    const int64_t before = Windows().menuCommand;
    Pause(1);
    if (Windows().menuCommand != before) ++g_overlaps;
    return 0;
  }
  // The pacing wait lasts a little real time, so the main thread gets its
  // turns often; the clock itself stays virtual.
  static void BriefSleep(uint32_t ms) {
    platform::kVirtualClock.sleep(ms);
    Pause(10);
  }
};

TEST_F(ThreadedTickTurnsTest, NoMessageIsHandledWhileTheTickWorks) {
  struct Case {
    const char* what;
    uint32_t window, kind;
    int64_t wParam, lParam;
  };
  const Case cases[] = {
      {"resize", 0, platform::WM_SIZE, platform::SIZE_RESTORED, platform::PackPoint(800, 600)},
      {"minimise", 0, platform::WM_SIZE, platform::SIZE_MINIMIZED, 0},
      {"close of a window that is not open", 2, platform::WM_CLOSE, 0, 0},
  };
  platform::ClockBackend clock = platform::kVirtualClock;
  clock.sleep = BriefSleep;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    platform::ClearMessages();
    platform::ResetHeadlessWindows();
    ResetWindows();
    test::OpenHeadlessMainWindow(640, 480);
    platform::SetVirtualTime(0);
    platform::SelectClock(&clock);
    g_overlaps = 0;
    g_window = row.window;
    g_kind = row.kind;
    g_wParam = row.wParam;
    g_lParam = row.lParam;
    RuntimeState& core = Runtime();
    core.ThreadedTick = true;
    core.options.maxFrames = 300;
    core.hooks.walkTasks = PostingWalk;
    core.hooks.composeWindow = WatchingCompose;
    core.InWindowProcedure = 0;  // as the main loop starts
    ASSERT_EQ(StartTickThread(), 0);
    // The tick's close request at the last frame ends the pumping (WM_CLOSE
    // of window 0, then WM_QUIT).
    while (PumpMessages()) std::this_thread::yield();
    StopTickThread();
    platform::SelectClock(&platform::kRealClock);
    EXPECT_EQ(core.FrameCount, 300u);
    EXPECT_EQ(g_overlaps.load(), 0);
  }
}

}  // namespace
}  // namespace orv
