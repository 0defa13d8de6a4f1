// The interpreter on titles assembled from source: loaders, control flow,
// calls, tasks and waits across frames, the task state text, and the
// refusal of damaged script files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "format/expression_code.h"
#include "format/label_file_format.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "script/task.h"
#include "script/variables.h"
#include "tests/test_support.h"
#include "tools/asm/title_assembler.h"

namespace orv {
namespace {

using test::TempFolder;

// Every test title declares r[16] first, so it is variable 1000.
constexpr const char* kGlobals = "int r[16] = 0\ntext s[4] = \"\"\nreal f[4] = 0.0\n";

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_ = cwd;
  }
  void TearDown() override {
    platform::ChangeFolder(saved_);
    ResetEngineState();
  }

  // Compiles scripts (name, source) into the game folder and starts the
  // script machine; its result.
  // With allocationLimit, no single allocation of the start may take more.
  int Start(const std::vector<std::pair<std::string, std::string>>& scripts,
            const std::function<void(assembler::CompiledFiles&)>& mutate = {}, size_t allocationLimit = SIZE_MAX) {
    assembler::TitleSources src;
    src.hasConfig = true;
    src.config.text = "title = \"t\"\nwidth = 320\nheight = 240\n";
    src.hasGlobals = true;
    src.globals.text = kGlobals;
    for (const auto& [name, text] : scripts) src.scripts.push_back({"scripts/" + name, text});
    assembler::CompileResult out;
    std::string error;
    const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
    EXPECT_EQ(assembler::CompileTitle(src, key, &out, &error), 0) << error;
    if (mutate) mutate(out.files);
    for (const auto& [name, bytes] : out.files) game_.Write(name, std::string(bytes.begin(), bytes.end()));
    platform::ChangeFolder(game_.path());
    Runtime().GameFolderPath = game_.path();
    Interpreter().Key = key;
    testing::internal::CaptureStderr();
    int rc;
    {
      test::AllocationLimit limit(allocationLimit);
      rc = StartScriptMachine();
    }
    stderr_ = testing::internal::GetCapturedStderr();
    return rc;
  }

  // Runs frames as the frame tick does: walks until no rerun is asked.
  void Frames(int n) {
    RuntimeState& c = Runtime();
    testing::internal::CaptureStderr();
    for (int k = 0; k < n && !c.QuitRequested; ++k) {
      ++c.FrameCount;
      do {
        c.RerunRequest[0] = c.RerunRequest[1] = 0;
        ++c.PassCount;
        WalkTasks();
      } while ((c.RerunRequest[0] || c.RerunRequest[1]) && !c.QuitRequested);
    }
    stderr_ += testing::internal::GetCapturedStderr();
  }

  int64_t R(int k) const { return FindVariable(1000)->integers[k]; }
  std::string S(int k) const {
    char buffer[4096];
    size_t n = GetElementText(1001, k, buffer);
    return std::string(buffer, n);
  }
  double F(int k) const { return FindVariable(1002)->reals[k]; }

  TempFolder game_;
  std::string saved_;
  std::string stderr_;
};

struct FlowCase {
  const char* name;
  const char* script;
  std::vector<int64_t> expected;  // r[0], r[1], ...
};

TEST_F(InterpreterTest, ControlFlowOfOneTask) {
  const FlowCase cases[] = {
      {"if elif else",
       "label SYSTEM_START\nint i = 0\nrepeat 4\n  i += 1\n  if i == 1\n    r[0] += 1\n  elif i == 2\n"
       "    r[1] += 1\n  elif i == 3\n    r[2] += 1\n  else\n    r[3] += 1\n  end\nend\nExit\n",
       {1, 1, 1, 1}},
      {"false condition without else continues at the end",
       "label SYSTEM_START\nif 0\n  r[0] = 9\nend\nr[1] = 2\nExit\n",
       {0, 2}},
      {"repeat 3, repeat 0, endless with break",
       "label SYSTEM_START\nrepeat 3\n  r[0] += 1\nend\nrepeat 0\n  r[1] += 1\nend\nrepeat\n  r[2] += 1\n"
       "  if r[2] == 7\n    break\n  end\nend\nExit\n",
       {3, 0, 7}},
      {"nested break 2 and continue",
       "label SYSTEM_START\nrepeat 3\n  r[0] += 1\n  repeat\n    r[1] += 1\n    if r[1] == 5\n      break 2\n"
       "    end\n    if r[1] % 2 == 0\n      continue 2\n    end\n  end\nend\nr[2] = 1\nExit\n",
       {3, 5, 1}},
      {"counter of the innermost loop through continue",
       "label SYSTEM_START\nrepeat 5\n  if r[0] >= 2\n    continue\n  end\n  r[0] += 1\nend\nr[1] = 1\nExit\n",
       {2, 1}},
      {"block break 2 leaves both blocks; restart opens its block again",
       "label SYSTEM_START\nif 1\n  if 1\n    r[0] += 1\n    BlockBreak levels=2\n    r[1] = 9\n  end\n  r[1] = "
       "8\nend\n"
       "if 1\n  r[2] += 1\n  if r[2] < 3\n    BlockRestart levels=2\n  end\nend\nr[3] = 1\nExit\n",
       {1, 0, 3, 1}},
      {"goto skips and a script runs past its end",
       "label SYSTEM_START\ngoto there\nr[0] = 1\n*there\nr[1] = 2\n",
       {0, 2}},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(Start({{"main.ovs", c.script}}), 0) << stderr_;
    Frames(5);
    EXPECT_TRUE(Runtime().QuitRequested);
    EXPECT_EQ(Reports().LastNumber, 0) << stderr_;
    for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(R(static_cast<int>(k)), c.expected[k]) << "r[" << k << "]";
  }
}

TEST_F(InterpreterTest, CallReturnValuesOfEveryKind) {
  ASSERT_EQ(Start({{"main.ovs",
                    "label SYSTEM_START\ncall sum(2, 40, 1.5, \"a\") -> r[0], f[0], s[0]\nExit\n"
                    "label sum\nreturn @var(53)[1] + @var(53)[2], @var(54)[1] * 2.0, @var(55)[1] + \"b\"\n"}}),
            0)
      << stderr_;
  Frames(2);
  EXPECT_EQ(Reports().LastNumber, 0) << stderr_;
  EXPECT_EQ(R(0), 42);
  EXPECT_DOUBLE_EQ(F(0), 3.0);
  EXPECT_EQ(S(0), "ab");
}

TEST_F(InterpreterTest, GotoAcrossScriptsAndLoadingOnce) {
  ASSERT_EQ(Start({{"main.ovs", "label SYSTEM_START\nr[0] = 1\ngoto other\n"},
                   {"second.ovs", "int mine = 5\nlabel other\nr[1] = mine\ncall back\nr[3] = 4\nExit\n"},
                   {"third.ovs", "label back\nr[2] = 3\nreturn\n"}}),
            0)
      << stderr_;
  Frames(3);
  EXPECT_EQ(Reports().LastNumber, 0) << stderr_;
  EXPECT_EQ(R(0), 1);
  EXPECT_EQ(R(1), 5);  // the script's own variable got its value when it loaded
  EXPECT_EQ(R(2), 3);
  EXPECT_EQ(R(3), 4);
  int loaded = 0;
  for (const auto& s : Machine().scripts) loaded += s != nullptr;
  EXPECT_EQ(loaded, 3);
}

TEST_F(InterpreterTest, TasksRunByPriorityAndWaitAcrossFrames) {
  // Each task appends its digit to r[0] on every frame it runs.
  ASSERT_EQ(Start({{"main.ovs",
                    "label SYSTEM_START\nTask path=\"low\" label=\"low\" priority=1\n"
                    "Task path=\"high\" label=\"high\" priority=5\nWait frames=1\n"
                    "repeat 3\n  r[0] = r[0] * 10 + 9\n  Wait frames=1\nend\nExit\n"
                    "label low\nrepeat\n  r[0] = r[0] * 10 + 1\n  Wait frames=2\nend\n"
                    "label high\nrepeat\n  r[0] = r[0] * 10 + 5\n  Wait frames=1\nend\n"}}),
            0)
      << stderr_;
  // Frame 1: SYSTEM (priority 1, created first) runs, starts both tasks,
  // which join the walk only from the next frame on, then waits.
  Frames(1);
  EXPECT_EQ(R(0), 0);
  Frames(1);  // high 5, then low 1 and SYSTEM 9 (equal priorities: later first)
  EXPECT_EQ(R(0), 519);
  Frames(1);  // high; low waits its second frame; SYSTEM
  EXPECT_EQ(R(0), 51959);
  EXPECT_EQ(Reports().LastNumber, 0) << stderr_;
}

TEST_F(InterpreterTest, ASuspendedTickThreadWaitsWhereTheMainThreadMayPump) {
  // On the tick thread a suspended script waits as the pacing wait does, so
  // the main thread can take the activation that resumes it.
  ASSERT_EQ(Start({{"main.ovs", "label SYSTEM_START\nr[0] = 1\nr[0] = 2\nWait frames=1\n"}}), 0) << stderr_;
  RuntimeState& c = Runtime();
  c.ThreadedTick = true;
  c.RunInBackground = false;
  c.Paused = true;
  std::thread tick([&] {
    ++c.FrameCount;
    WalkTasks();
  });
  for (int waited = 0; waited < 10000 && c.InsidePacingWait.load() == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(c.InsidePacingWait.load(), 1);
  EXPECT_EQ(R(0), 0);
  c.InWindowProcedure = 0;
  c.Paused = false;
  tick.join();
  EXPECT_EQ(c.InsidePacingWait.load(), 0);
  EXPECT_EQ(R(0), 2);
}

TEST_F(InterpreterTest, ReturnAtDepthZeroEndsAChildTaskAndEndingSystemIsRefused) {
  ASSERT_EQ(Start({{"main.ovs",
                    "label SYSTEM_START\nTask path=\"child\" label=\"child\"\nWait frames=3\n"
                    "TaskInfo path=\"child\" result=r[1] exists=1\nTaskEnd\n"
                    "label child\nr[0] += 1\nreturn\n"}}),
            0)
      << stderr_;
  Frames(5);
  EXPECT_EQ(R(0), 1);
  EXPECT_EQ(R(1), 0);  // the child ended
  EXPECT_EQ(Reports().LastNumber, 101420);
}

TEST_F(InterpreterTest, FatalErrorsOfTheInterpreter) {
  struct Case {
    const char* name;
    const char* script;
    int32_t number;
  };
  const Case cases[] = {
      {"call depth limit", "label SYSTEM_START\ncall deeper\nlabel deeper\nr[0] += 1\ncall deeper\n", 101600},
      {"a label that does not exist", "label SYSTEM_START\ngoto (\"no\" + \"where\")\n", 108180},
      {"a task path that names no task", "label SYSTEM_START\nTask path=\"ghost\" run=1\n", 101400},
      {"a return outside any call in the main task", "label SYSTEM_START\nreturn\n", 101300},
      {"a bad task state text", "label SYSTEM_START\nTask state=\"abc\"\n", 900000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(Start({{"main.ovs", c.script}}), 0) << stderr_;
    Frames(3);
    EXPECT_EQ(Reports().LastNumber, c.number) << stderr_;
    EXPECT_TRUE(Runtime().QuitRequested);
  }
  TearDown();
  SetUp();
  ASSERT_EQ(Start({{"main.ovs", "label SYSTEM_START\ncall deeper\nlabel deeper\nr[0] += 1\ncall deeper\n"}}), 0);
  Frames(1);
  EXPECT_EQ(R(0), 63);  // 63 calls are allowed; the 64th is refused
}

// Rewrites one compiled file in place.
void Rewrite(assembler::CompiledFiles& files, const std::string& name,
             const std::function<void(std::vector<uint8_t>&)>& change) {
  for (auto& [n, bytes] : files)
    if (n == name) change(bytes);
}

TEST_F(InterpreterTest, MissingStartLabelFailsStartUp) {
  EXPECT_NE(Start({{"main.ovs", "label SYSTEM_START\nExit\n"}},
                  [](assembler::CompiledFiles& files) {
                    Rewrite(files, "ovbin/ovl.obn", [](std::vector<uint8_t>& bytes) {
                      LabelFile f;
                      ASSERT_EQ(ParseLabelFile(bytes.data(), bytes.size(), &f), 0);
                      for (auto& l : f.labels) l.name = "ELSEWHERE_OK";
                      PrepareLabelIndex(&f);
                      ASSERT_EQ(BuildLabelFile(f, &bytes), 0);
                    });
                  }),
            0);
  EXPECT_EQ(Reports().LastNumber, 108180);
}

TEST_F(InterpreterTest, DamagedLabelFilesAreRefusedWithTheirReason) {
  // Two labels, in hash order: "x" (a 14-byte record at 1036), then
  // SYSTEM_START.
  const char* script = "label SYSTEM_START\nExit\nlabel x\n";
  auto labels = [](const std::function<void(LabelFile&)>& change) {
    return [change](std::vector<uint8_t>& bytes) {
      LabelFile f;
      ASSERT_EQ(ParseLabelFile(bytes.data(), bytes.size(), &f), 0);
      change(f);
      ASSERT_EQ(BuildLabelFile(f, &bytes), 0);
    };
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* detail;  // a part of the report's detail
  };
  const Case cases[] = {
      {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(10); },
       "ovbin\\ovl.obn at byte 0: shorter than the label header"},
      {"a bucket entry past the label count", [](std::vector<uint8_t>& b) { b[12 + 4 * 5] = 3; },
       "ovbin\\ovl.obn at byte 32: bucket entry outside the label count"},
      {"a NUL in the first label's name", [](std::vector<uint8_t>& b) { b[LABEL_RECORDS_OFFSET + 1] = 0; },
       "ovbin\\ovl.obn, label 0 at byte 1036: NUL inside a label name"},
      {"the last record cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); },
       "ovbin\\ovl.obn, label 1 at byte 1050: label record cut short"},
      {"a script the title does not have", labels([](LabelFile& f) { f.labels[1].scriptNumber = 7; }),
       "ovbin\\ovl.obn, label 1 \"SYSTEM_START\": script number 7 outside the title's 1 scripts"},
      {"a block depth beyond the stack", labels([](LabelFile& f) { f.labels[0].blockDepth = 64; }),
       "block depth 64 outside 0-63"},
      {"a negative repeat depth", labels([](LabelFile& f) { f.labels[0].repeatDepth = -1; }),
       "repeat depth -1 outside 0-63"},
      {"a negative instruction", labels([](LabelFile& f) { f.labels[0].instructionIndex = -2; }),
       "negative instruction index -2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_NE(Start({{"main.ovs", script}},
                    [&](assembler::CompiledFiles& files) { Rewrite(files, "ovbin/ovl.obn", c.change); }),
              0);
    EXPECT_EQ(Reports().LastNumber, 104010) << stderr_;
    EXPECT_NE(Reports().LastText.find(c.detail), std::string::npos) << Reports().LastText;
    EXPECT_NE(stderr_.find(c.detail), std::string::npos) << stderr_;
  }
}

TEST_F(InterpreterTest, ARerunTaskRunsInTheSameFrame) {
  ASSERT_EQ(Start({{"main.ovs",
                    "label SYSTEM_START\nTask path=\"t\" label=\"t\" rerun=1\nr[1] = 1\nrepeat\n  Wait frames=1\nend\n"
                    "label t\nr[0] = r[1] + 10\nr[2] = @var(110)\nr[3] = @var(109)\nrepeat\n  Wait frames=1\nend\n"}}),
            0)
      << stderr_;
  Frames(1);
  EXPECT_EQ(R(0), 11);
  EXPECT_EQ(R(2), 2);  // PassCount: the second walk of the first frame
  EXPECT_EQ(R(3), 1);  // FrameCount
  EXPECT_EQ(Runtime().PassCount, 2u);
}

// The first script file of a title, decoded, changed and written back.
void ChangeScript(assembler::CompiledFiles& files, const std::function<void(ScriptFile&)>& change) {
  const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  Rewrite(files, "ovbin/ovt00000.obn", [&](std::vector<uint8_t>& bytes) {
    ScriptFile f;
    ASSERT_EQ(ParseScriptFile(bytes.data(), bytes.size(), key, &f), 0);
    change(f);
    ASSERT_EQ(BuildScriptFile(f, key, &bytes), 0);
  });
}

TEST_F(InterpreterTest, DamagedScriptFilesAreRefusedWhenTheyLoad) {
  // Instruction 0 is the loop's RepeatBegin, 1 the Assign, 2 the RepeatEnd.
  const char* script = "label SYSTEM_START\nrepeat 2\n  r[0] += 1\nend\ncall sub(1)\nlabel sub\nreturn\n";
  struct Case {
    const char* name;
    std::function<void(ScriptFile&)> change;
  };
  const Case cases[] = {
      {"instruction 0 (line 2, command slot 55): a jump target outside the script",
       [](ScriptFile& f) { f.arguments[1].expressionLength = 999; }},
      {"instruction 1 (line 3, command slot 53): an expression outside the expression section",
       [](ScriptFile& f) { f.arguments[2].expressionOffset = static_cast<uint32_t>(f.expressions.size()); }},
      {"instruction 1 (line 3, command slot 53): an argument number the command does not have",
       [](ScriptFile& f) { f.arguments[2].argumentNumber = 100; }},
      {"instruction 3 (line 5, command slot 43): more than 16 call values",
       [](ScriptFile& f) { f.instructions[3].extraWord = 17 << 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_NE(Start({{"main.ovs", script}}, [&](assembler::CompiledFiles& files) { ChangeScript(files, c.change); }),
              0);
    EXPECT_EQ(Reports().LastNumber, 104010) << stderr_;
    EXPECT_NE(Reports().LastText.find(c.name), std::string::npos) << Reports().LastText;
    EXPECT_EQ(Machine().scripts[0], nullptr);  // a failed load is not kept as loaded
  }
  // A slot byte no command has runs the unbound handler.
  TearDown();
  SetUp();
  ASSERT_EQ(Start({{"main.ovs", script}},
                  [](assembler::CompiledFiles& files) {
                    ChangeScript(files, [](ScriptFile& f) {
                      f.instructions[1].commandSlot = 200;
                      f.instructions[1].argumentCount = 0;
                      f.arguments.erase(f.arguments.begin() + 2, f.arguments.begin() + 4);
                    });
                  }),
            0)
      << stderr_;
  Frames(1);
  EXPECT_EQ(Reports().LastNumber, 900050);
}

// Gives a goto's or call's label expression in the file's instruction
// `instruction` a length of `length` bytes: the expression moves to the end
// of the section and is padded with no-op records that carry no bytes of
// their own, so the evaluator still reads the name it held.
void StretchLabelExpression(ScriptFile& f, uint32_t instruction, uint32_t length) {
  uint64_t first = 0;
  for (uint32_t i = 0; i < instruction; ++i) first += f.instructions[i].argumentCount;
  ArgumentDescriptor& d = f.arguments[first];
  const std::vector<uint8_t> code(f.expressions.begin() + d.expressionOffset,
                                  f.expressions.begin() + d.expressionOffset + d.expressionLength);
  ASSERT_LT(code.size() + 2 * EXPR_RECORD_HEADER_SIZE, length);
  d.expressionOffset = static_cast<uint32_t>(f.expressions.size());
  d.expressionLength = length;
  f.expressions.insert(f.expressions.end(), code.begin(), code.end());
  uint64_t left = length - code.size();
  f.expressions.resize(d.expressionOffset + uint64_t{length});
  uint8_t* p = f.expressions.data() + d.expressionOffset + code.size();
  constexpr uint64_t kLongest = EXPR_RECORD_HEADER_SIZE + 0xFFFF;
  while (left > 0) {
    uint64_t take = std::min(left, kLongest);
    if (left - take != 0 && left - take < EXPR_RECORD_HEADER_SIZE) take -= EXPR_RECORD_HEADER_SIZE;
    const uint64_t operand = take - EXPR_RECORD_HEADER_SIZE;
    p[0] = EXPR_NOP;
    p[1] = static_cast<uint8_t>(operand);
    p[2] = static_cast<uint8_t>(operand >> 8);
    p += take;
    left -= take;
  }
}

// Only the loader says that a goto or call names a known label, and a label
// number is checked against the table before it is used: no length, type
// or operator byte a script file carries, and no number the table does not
// hold, reaches into the label table.
TEST_F(InterpreterTest, JumpsUseOnlyLabelsTheTableHolds) {
  // A length whose top bits once marked a goto as resolved, to label 4096.
  // The section must hold it: 256 MiB, handed decoded to the loader's step
  // after the read (reading and decoding such a file holds it twice over).
  static constexpr uint32_t kStretched = 0x10000000u + 4096;
  const char* jumper = "label SYSTEM_START\ngoto other\n";
  struct Row {
    const char* name;
    const char* main;   // script 0
    const char* other;  // script 1, or null
    std::function<void()> craft;
    int32_t number;                 // the last report, 0 for none
    std::vector<int64_t> expected;  // r[0], r[1], ...
  };
  // Script 1 as the loader takes it, changed before it runs.
  auto installOther = [this](const std::function<void(ScriptFile&)>& change) {
    return [this, change] {
      const std::string bytes = test::ReadFile(game_.path() + "ovbin/ovt00001.obn");
      ScriptFile f;
      ASSERT_EQ(ParseScriptFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER), &f),
                0);
      change(f);
      ASSERT_EQ(InstallScript(1, std::move(f)), "");
    };
  };
  auto stretchGoto = [](uint32_t instruction) {
    return [instruction](ScriptFile& f) {
      ASSERT_EQ(f.instructions[instruction].commandSlot, 42);
      StretchLabelExpression(f, instruction, kStretched);
    };
  };
  // The loader resolved the jumps of script 0; then the table loses them.
  auto loseLabels = [] { Machine().labels = {}; };
  const Row rows[] = {
      {"a goto of 256 MiB naming no label",
       jumper,
       "label other\ngoto \"nowhere\"\nr[0] = 1\n",
       installOther(stretchGoto(0)),
       108180,
       {0}},
      {"a resolved goto whose label the table no longer holds",
       "label SYSTEM_START\ngoto there\nr[0] = 1\n*there\nr[1] = 2\n",
       nullptr,
       loseLabels,
       108180,
       {0, 0}},
      {"a resolved call whose label the table no longer holds",
       "label SYSTEM_START\ncall sub\nr[0] = 1\nExit\nlabel sub\nr[1] = 2\nreturn\n",
       nullptr,
       loseLabels,
       108180,
       {0, 0}},
      {"a call whose label descriptor carries type and operator bytes of its own",
       jumper,
       "label other\ns[0] = \"sub\"\ncall (s[0])\nr[0] = 1\nExit\nlabel sub\nr[1] = 2\nreturn\n",
       installOther([](ScriptFile& f) {
         ASSERT_EQ(f.instructions[1].commandSlot, 43);
         f.arguments[f.instructions[0].argumentCount].expressionType = 0xFF;
         f.arguments[f.instructions[0].argumentCount].argOperator = 0xFF;
       }),
       0,
       {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    std::vector<std::pair<std::string, std::string>> scripts = {{"main.ovs", row.main}};
    if (row.other) scripts.push_back({"other.ovs", row.other});
    ASSERT_EQ(Start(scripts), 0) << stderr_;
    Machine().instructionBudget = 10000;  // a jump into the wrong place may loop
    row.craft();
    Frames(3);
    EXPECT_EQ(Reports().LastNumber, row.number) << stderr_;
    EXPECT_TRUE(Runtime().QuitRequested);
    for (size_t k = 0; k < row.expected.size(); ++k)
      EXPECT_EQ(R(static_cast<int>(k)), row.expected[k]) << "r[" << k << "]";
    Machine().scripts.clear();  // the stretched script's 256 MiB go now
  }
}

// Every file the script machine starts from reports its damage with the
// loader's number and, after the message, what the check found and where.
TEST_F(InterpreterTest, DamagedStartFilesSayWhatIsWrong) {
  using Files = assembler::CompiledFiles;
  const char* script = "label SYSTEM_START\nr[0] = 1\nr[1] = r[0] + 2\nrepeat\n  Wait frames=1\nend\n";
  auto in = [](const char* file, std::function<void(std::vector<uint8_t>&)> change) {
    return [file, change](Files& files) { Rewrite(files, file, change); };
  };
  auto le32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  struct Row {
    const char* label;
    std::function<void(Files&)> damage;
    int32_t number;
    const char* detail;
    bool keyHint;  // the detail asks about the script key
  } rows[] = {
      {"message file: a record the file does not hold",
       in("ovbin/ove.obn", [&](std::vector<uint8_t>& b) { le32(b, 8, 1); }), 104010,
       "message 0 at offset 16: cut short", false},
      {"command table: the key map cut short", in("ovbin/ovc.obn", [](std::vector<uint8_t>& b) { b.pop_back(); }),
       104010, ": only 255 of its 256 bytes are there", false},
      {"script index: another format version",
       in("ovbin/ovt.obn",
          [&](std::vector<uint8_t>& b) {
            le32(b, 4, 554);
            le32(b, 8, 70000);
          }),
       105000, "ovbin\\ovt.obn: offset 4: format version 554, not 555", false},
      {"script index: a variable number above 16 bits",
       in("ovbin/ovt.obn", [&](std::vector<uint8_t>& b) { le32(b, 8, 70000); }), 104010,
       "offset 8: highest variable number 70000, above 65535", false},
      {"script list: the last record cut short",
       in("ovbin/ovt_list.obn", [](std::vector<uint8_t>& b) { b.pop_back(); }), 104010,
       "script record 0 at offset 16: cut short", false},
      {"script list: a script number outside the list",
       in("ovbin/ovt_list.obn", [&](std::vector<uint8_t>& b) { le32(b, 16, 5); }), 901030,
       "ovbin\\ovt_list.obn: script record 0 gives number 5, outside 0-0", false},
      {"script file: cut inside its header", in("ovbin/ovt00000.obn", [](std::vector<uint8_t>& b) { b.resize(20); }),
       104010, "the file has 20 bytes, fewer than the 32 of the script header", false},
      {"script file: scrambled with another key",
       in("ovbin/ovt00000.obn",
          [](std::vector<uint8_t>& b) {
            ScriptFile f;
            ASSERT_EQ(ParseScriptFile(b.data(), b.size(), BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER), &f), 0);
            ASSERT_EQ(BuildScriptFile(f, BuildScriptKey("another title"), &b), 0);
          }),
       104010, "instruction 0 at offset 32: ", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TearDown();
    SetUp();
    EXPECT_NE(Start({{"main.ovs", script}}, row.damage), 0);
    EXPECT_EQ(Reports().LastNumber, row.number) << stderr_;
    EXPECT_TRUE(Runtime().FatalReported);
    // The detail is a paragraph of its own behind the message.
    const std::string& text = Reports().LastText;
    const size_t detail = text.find(row.detail);
    EXPECT_NE(detail, std::string::npos) << text;
    EXPECT_NE(text.rfind("\n\n", detail), std::string::npos) << text;
    EXPECT_EQ(text.find("another script key") != std::string::npos, row.keyHint) << text;
  }
}

// Start files whose tables grow with a count they give: a count beyond
// what the bytes can hold is refused before anything is taken for it, and a
// table larger than the memory is the out-of-memory report, not an abort.
TEST_F(InterpreterTest, CountsInStartFilesAreBoundedByBytesAndMemory) {
  static constexpr size_t kLargest = size_t{1} << 20;  // what one allocation may take here
  static constexpr uint32_t kMany = 40000;             // 13-byte label records, 2-byte commands
  auto le32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  struct Row {
    const char* name;
    const char* file;
    std::function<void(std::vector<uint8_t>&)> change;
    int32_t number;
    const char* detail;  // a part of the report's text, or null
  } rows[] = {
      {"labels: a count far beyond the bytes", "ovbin/ovl.obn",
       [&](std::vector<uint8_t>& b) { le32(b, 8, MAX_LABEL_COUNT); }, 104010,
       "at byte 8: more labels than the bytes can hold"},
      {"labels: more records than the memory holds", "ovbin/ovl.obn",
       [](std::vector<uint8_t>& b) {
         LabelFile f;
         ASSERT_EQ(ParseLabelFile(b.data(), b.size(), &f), 0);
         f.labels.resize(f.labels.size() + kMany);
         PrepareLabelIndex(&f);
         ASSERT_EQ(BuildLabelFile(f, &b), 0);
         ASSERT_LT(b.size(), kLargest);  // the file itself can be read
       },
       100010, nullptr},
      {"command table: more commands than the memory holds", "ovbin/ovc.obn",
       [&](std::vector<uint8_t>& b) {
         b.assign(COMPILED_HEADER_SIZE + 2 * kMany, 0);
         le32(b, 8, kMany);
       },
       100010, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    EXPECT_NE(Start(
                  {{"main.ovs", "label SYSTEM_START\nExit\n"}},
                  [&](assembler::CompiledFiles& files) { Rewrite(files, row.file, row.change); }, kLargest),
              0);
    EXPECT_EQ(Reports().LastNumber, row.number) << stderr_;
    EXPECT_TRUE(Runtime().FatalReported);
    if (row.detail) {
      EXPECT_NE(Reports().LastText.find(row.detail), std::string::npos) << Reports().LastText;
    }
  }
}

TEST_F(InterpreterTest, TaskStateTextRoundTrip) {
  ASSERT_EQ(Start({{"main.ovs",
                    "label SYSTEM_START\nrepeat 2\n  if 1\n    call inner\n  end\nend\nExit\n"
                    "label inner\nrepeat 5\n  Wait frames=1\nend\nreturn\n"}}),
            0);
  Frames(2);  // inside the routine's loop, in a block, in a loop
  ScriptTask* t = Machine().currentTask;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->callDepth, 1);
  std::string text = EncodeTaskState(*t);
  ScriptTask copy;
  ASSERT_EQ(DecodeTaskState(text.data(), text.size(), &copy), 0);
  EXPECT_EQ(EncodeTaskState(copy), text);
  EXPECT_EQ(copy.instruction, t->instruction);
  EXPECT_EQ(copy.script, t->script);
  EXPECT_EQ(copy.repeatDepth, t->repeatDepth);
  EXPECT_EQ(copy.repeats[copy.repeatDepth - 1]->counter, t->repeats[t->repeatDepth - 1]->counter);

  // A damaged text commits nothing.
  ScriptTask other;
  std::string cut = text.substr(0, text.size() - 3);
  cut[cut.size() - 1] = 'z';
  testing::internal::CaptureStderr();
  EXPECT_NE(DecodeTaskState(cut.data(), cut.size(), &other), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(other.repeatDepth, 0);
  EXPECT_FALSE(other.hasScript);
}

TEST_F(InterpreterTest, LabelLookupIsExactAndBucketed) {
  ASSERT_EQ(Start({{"main.ovs", "label SYSTEM_START\nExit\nlabel Alpha\nlabel alpha\n"}}), 0);
  const int32_t a = FindLabel("Alpha", 5), b = FindLabel("alpha", 5);
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(FindLabel("ALPHA", 5), -1);
  // A bucket that starts at N finds nothing, even a name that exists.
  for (int32_t& b : Machine().labelBuckets) b = static_cast<int32_t>(Machine().labels.size());
  EXPECT_EQ(FindLabel("Alpha", 5), -1);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Whole titles through the tools and the engine program, as a title maker
// runs them.
struct TitleRun {
  test::RunResult built, run;
  std::string log;
};

TitleRun BuildAndRun(const std::string& script) {
  test::TempFolder folder;
  folder.Write("src/title.cfg", "title = \"run\"\nwidth = 160\nheight = 120\n");
  folder.Write("src/scripts/main.ovs", script);
  TitleRun r;
  const std::string out = folder.path() + "out";
  r.built = test::RunProgram(test::ProgramPath("orvane-asm"), {folder.path() + "src", out});
  if (r.built.status != 0) return r;
  r.run = test::RunProgram(test::ProgramPath("orvane"),
                           {"--game", out, "--headless", "--virtual-clock", "--max-frames", "600"});
  r.log = test::ReadFile(out + "/debuglog.txt");
  return r;
}

TEST(TitleRun, ATitleLogsWhatItComputesAndEnds) {
  TitleRun r = BuildAndRun(
      "label SYSTEM_START\n"
      "int sum = 0\n"
      "repeat 10\n"
      "  sum += 3\n"
      "end\n"
      "call twice(sum) -> sum\n"
      "System function=52 text1=\"sum=\" + str(sum)\n"
      "Wait frames=2\n"
      "System function=52 text1=\"frames=\" + str(@var(109))\n"
      "Exit\n"
      "label twice\n"
      "return @var(53)[1] * 2\n");
  ASSERT_EQ(r.built.status, 0) << r.built.err;
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  EXPECT_NE(r.log.find("\nsum=60\nframes=3\n"), std::string::npos) << r.log;
}

TEST(TitleRun, AnUndefinedVariableEndsTheRunWithItsPosition) {
  TitleRun r = BuildAndRun(
      "label SYSTEM_START\n"
      "goto skip\n"
      "dim int later = 1\n"
      "*skip\n"
      "later = 2\n");
  ASSERT_EQ(r.built.status, 0) << r.built.err;
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(r.run.err.rfind("orvane: error 108010 fatal at main.ovs:5\n", 0), 0u) << r.run.err;
}

}  // namespace
}  // namespace orv
