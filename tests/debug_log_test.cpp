// The debug log (slot 116 functions 51 and 52): its byte-exact header and
// entries, a new run replacing the log, deletion in mid-run, the size
// warning; the other function numbers of slot 116; CmdExit's quit and
// restart request; and the start-up rows of the same subsystem.
#include "devtools/debug_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/startup.h"
#include "format/command_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "script/handler_table.h"
#include "tests/instruction_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

constexpr int kSlotExit = 13, kSlotSystem = 116;

bool NoVariables(std::string_view, assembler::VariableInfo*) { return false; }

struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(NoVariables) {}
};

const std::string kRule = "//" + std::string(76, '-');
// The header as the virtual clock dates it: ms after 2000-01-01 00:00:00.
std::string HeaderAt(const char* date, const char* time) {
  return kRule + "\n//\x81\xA1" + date + " time=" + time + "\n" + kRule + "\n";
}

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedClock_ = platform::CurrentClock();
    platform::SelectClock(&platform::kVirtualClock);
    platform::SetVirtualTime(3723000);  // 01:02:03
    ResetEngineState();
    Devtools() = DevtoolsState{};
    Reports().showDialog = [](std::string_view) {};
    Runtime().WorkFolderPath = folder_.path();
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    platform::SelectClock(savedClock_);
    ResetEngineState();
    Devtools() = DevtoolsState{};
  }

  std::string LogFile() const { return folder_.path() + "debuglog.txt"; }
  std::string Log() const { return test::ReadFile(LogFile()); }

  // Slot 116 with a function number and, when given, text 1 (source form).
  int System(const std::string& function, const char* text1Source = nullptr) {
    Instruction in;
    in.Arg(0, function);
    if (text1Source) in.Arg(6, text1Source, 3);
    return in.Run(kSlotSystem);
  }
  int Append(const std::string& text) { return System("52", ("\"" + text + "\"").c_str()); }

  test::TempFolder folder_;
  const platform::ClockBackend* savedClock_ = nullptr;
};

TEST_F(DebugLogTest, FirstEntryOfARunReplacesTheLogWithADatedHeader) {
  folder_.Write("debuglog.txt", "the previous run's lines\r\n");
  EXPECT_EQ(Append("first"), 0);
  platform::SetVirtualTime(3723000 + 86400000);  // later entries keep the run's header
  EXPECT_EQ(Append("second \\x81\\xA0 2"), 0);
  EXPECT_EQ(System("52"), 0);  // no text: an empty line
  EXPECT_EQ(Log(), HeaderAt("00/01/01", "01:02:03") + "first\nsecond \x81\xA0 2\n\n");
  EXPECT_EQ(Reports().LastNumber, 0);

  // A new run: the header is dated now and the old lines are gone.
  Devtools() = DevtoolsState{};
  platform::SetVirtualTime(((39 * 24 + 13) * 3600 + 4 * 60 + 5) * 1000u);  // 2000-02-09 13:04:05
  EXPECT_EQ(Append("third"), 0);
  EXPECT_EQ(Log(), HeaderAt("00/02/09", "13:04:05") + "third\n");
}

TEST_F(DebugLogTest, DeletingInMidRunMakesTheNextEntryStartAFileWithoutHeader) {
  EXPECT_EQ(System("51"), 0);  // nothing to delete yet: still fine
  EXPECT_FALSE(platform::IsFile(LogFile()));
  EXPECT_EQ(Append("a"), 0);
  EXPECT_EQ(System("51"), 0);
  EXPECT_FALSE(platform::IsFile(LogFile()));
  EXPECT_EQ(Append("b"), 0);
  EXPECT_EQ(Append("c"), 0);
  EXPECT_EQ(Log(), "b\nc\n");
  EXPECT_EQ(Reports().LastNumber, 0);
}

TEST_F(DebugLogTest, AnExistingLogIsFoundWhateverItsCase) {
  std::string upper = folder_.Write("DebugLog.TXT", "old\n");
  EXPECT_EQ(Append("x"), 0);
  EXPECT_EQ(test::ReadFile(upper), HeaderAt("00/01/01", "01:02:03") + "x\n");
  EXPECT_EQ(System("51"), 0);
  EXPECT_FALSE(platform::IsFile(upper));
  EXPECT_FALSE(platform::IsFile(LogFile()));
}

TEST_F(DebugLogTest, TextOneIsCutToWholeCharactersWithin1023Bytes) {
  const std::string fill(1022, 'a');
  EXPECT_EQ(Append(fill + "bc"), 0);
  // A two-byte character that would end past byte 1023 is left out whole.
  EXPECT_EQ(Append(fill + "\\x88\\x9F"), 0);
  EXPECT_EQ(Log(), HeaderAt("00/01/01", "01:02:03") + fill + "b\n" + fill + "\n");
}

TEST_F(DebugLogTest, PastTheBudgetEveryEntryIsFollowedByTheWarning) {
  Devtools().DebugLogBudget = 10;  // the run's entries: "12345\n" + "abc\n" use it up exactly
  EXPECT_EQ(Append("12345"), 0);
  EXPECT_EQ(Append("abc"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("orvane: message"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Append("x"), 0);
  EXPECT_EQ(Append("y"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();

  const std::string warning =
      Sjis("log が 10MB を超えました。\n\nこのまま続けていくと動作が遅くなっていく可能性があります。\n\n") +
      std::string(9, '\t') + platform::Utf8ToCp932(LogFile()) +
      Sjis(" を削除していただくか、\n別の場所に待避させてください。") + "\n";
  EXPECT_EQ(Log(), HeaderAt("00/01/01", "01:02:03") + "12345\nabc\nx\n" + warning + "y\n" + warning);
  // Each warning is also shown, with an empty caption.
  size_t boxes = 0;
  for (size_t at = err.find("orvane: message"); at != std::string::npos; at = err.find("orvane: message", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 2u) << err;
  EXPECT_EQ(Reports().LastNumber, 0);
}

TEST_F(DebugLogTest, AnUnwritableLogIsNotAnErrorOfTheScript) {
  folder_.Write("debuglog.txt/keep", "a folder where the log would be");
  EXPECT_EQ(Append("lost"), 0);
  EXPECT_EQ(System("51"), 0);
  EXPECT_EQ(test::ReadFile(folder_.path() + "debuglog.txt/keep"), "a folder where the log would be");
  EXPECT_EQ(Reports().LastNumber, 0);
  EXPECT_FALSE(Runtime().QuitRequested);
}

TEST_F(DebugLogTest, OtherFunctionNumbers) {
  struct Row {
    const char* function;
    int result;  // -1: the function exists but is not built, reported as unbound
  };
  const Row rows[] = {
      {"1", -1}, {"2", -1}, {"38", -1}, {"10201", -1}, {"21031", -1},     {"0", 0},
      {"50", 0}, {"53", 0}, {"-52", 0}, {"99999", 0},  {"4294967348", 0},  // 52 in the low 32 bits only
  };
  for (const Row& r : rows) {
    EXPECT_EQ(System(r.function, "\"text\""), r.result) << r.function;
    EXPECT_EQ(Reports().LastNumber, r.result == 0 ? 0 : 900050) << r.function;
    EXPECT_EQ(Runtime().QuitRequested.load(), r.result != 0) << r.function;
  }
  EXPECT_FALSE(platform::IsFile(LogFile()));
}

// ---- CmdExit -----------------------------------------------------------------

TEST_F(DebugLogTest, ExitQuitsAndAsksForARestartByTheLowByte) {
  struct Row {
    const char* restart;  // null: argument 0 not given
    uint8_t requested;
  };
  const Row rows[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"256", 0}, {"257", 1}, {"-1", 255}, {"0x1234502", 2}};
  for (const Row& r : rows) {
    Runtime().RestartRequested = 0;
    Instruction in;
    if (r.restart) in.Arg(0, r.restart);
    EXPECT_EQ(in.Run(kSlotExit), 0) << (r.restart ? r.restart : "none");
    EXPECT_TRUE(Runtime().QuitRequested);
    EXPECT_EQ(Runtime().RestartRequested, r.requested) << (r.restart ? r.restart : "none");
    EXPECT_EQ(Reports().LastNumber, 0);
    EXPECT_FALSE(Runtime().FatalReported);  // an exit is a normal end: status 0
  }
}

TEST_F(DebugLogTest, ExitWithAnArgumentTheTableDoesNotHaveIsARangeError) {
  Instruction in;
  in.Arg(0, "1").Arg(1, "2");
  EXPECT_EQ(in.Run(kSlotExit), -1);
  EXPECT_NE(Reports().LastNumber, 0);
  EXPECT_EQ(Runtime().RestartRequested, 0);
}

// A title whose script logs a line, exits on the next frame and would log
// another line had the exit not ended the run. Its previous log is replaced.
TEST(DebugLogRun, ScriptLogsAndExits) {
  test::TempFolder folder;
  folder.Write("src/title.cfg", "title = \"log\"\nwidth = 160\nheight = 120\n");
  folder.Write("src/scripts/main.ovs",
               "label SYSTEM_START\n"
               "System function=52 text1=\"before\"\n"
               "Wait frames=1\n"
               "Exit\n"
               "Wait frames=1\n"
               "System function=52 text1=\"after\"\n");
  const std::string out = folder.path() + "out";
  test::RunResult built = test::RunProgram(test::ProgramPath("orvane-asm"), {folder.path() + "src", out});
  ASSERT_EQ(built.status, 0) << built.err;
  folder.Write("out/debuglog.txt", "the previous run\n");

  test::RunResult run = test::RunProgram(test::ProgramPath("orvane"),
                                         {"--game", out, "--headless", "--virtual-clock", "--max-frames", "600"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::ReadFile(out + "/debuglog.txt"), HeaderAt("00/01/01", "00:00:00") + "before\n");
}

// ---- start-up ------------------------------------------------------------------

TEST_F(DebugLogTest, EngineTablesProbeTheDirectXVersion) {
  EXPECT_EQ(Devtools().DirectXVersion, 0u);
  BuildEngineTables();
  EXPECT_EQ(Devtools().DirectXVersion, 9u);
}

TEST_F(DebugLogTest, EnvironmentReportIsRemovedOnlyWithGpuDrawing) {
  size_t count = 0;
  const StartupStep* steps = StartupSteps(&count);
  const StartupStep* step = nullptr;
  for (size_t i = 0; i < count; ++i)
    if (std::string(steps[i].name) == "environment report") step = &steps[i];
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->filledBy, nullptr);

  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_TRUE(platform::ChangeFolder(folder_.path()));
  std::string report = folder_.Write("info.txt", "environment");
  Persistence().user.GpuEnabled = false;
  EXPECT_EQ(step->init(), STEP_OK);
  EXPECT_TRUE(platform::IsFile(report));
  Persistence().user.GpuEnabled = true;
  EXPECT_EQ(step->init(), STEP_OK);
  EXPECT_FALSE(platform::IsFile(report));
  EXPECT_EQ(step->init(), STEP_OK);  // nothing left to remove
  ASSERT_TRUE(platform::ChangeFolder(cwd));
}

}  // namespace
}  // namespace orv
