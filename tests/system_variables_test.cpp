// The system variables: every defined integer, real and text number read
// from a known engine state (clock fields on a virtual Sunday, timers with a
// frozen and a wrapped one, KeyMap-mapped and joystick slot formulas, call
// frames and task parameters), elements outside their tables, the
// undefined numbers, error 107010 of the dropped-file names, and the writes
// through the assignment command: which numbers accept one, the operator
// combination, the sign rule of frame counters and the text operators.
#include "engine/system_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/name_tree.h"
#include "engine/engine_state.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "runtime/report.h"
#include "script/handler_table.h"
#include "script/task.h"
#include "tests/instruction_fixture.h"
#include "tests/test_support.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr uint16_t kUserInt = 1000, kUserReal = 1001, kUserText = 1002;
// Text system variables by the type their definition gives them.
bool IsTextNumber(uint16_t n) {
  return n == 12 || n == 14 || n == 52 || n == 55 || n == 62 || n == 69 || (n >= 103 && n <= 107) || n == 122 ||
         n == 123 || n == 125 || (n >= 127 && n <= 131);
}

// "s<number>" names system variable <number>; "i", "r", "t" the user
// variables of the fixture.
bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  using assembler::ValueType;
  if (name == "i") {
    *info = {kUserInt, ValueType::Integer, 0};
  } else if (name == "r") {
    *info = {kUserReal, ValueType::Real, 0};
  } else if (name == "t") {
    *info = {kUserText, ValueType::Text, 0};
  } else if (name.size() >= 2 && name[0] == 's') {
    uint16_t n = static_cast<uint16_t>(std::stoi(std::string(name.substr(1))));
    *info = {n, IsTextNumber(n) ? ValueType::Text : ValueType::Integer, 0};
  } else {
    return false;
  }
  return true;
}

struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

// `target op= value` through the assignment command (slot 53).
int Assign(std::string_view target, uint8_t op, std::string_view value, uint8_t type = 1) {
  Instruction in;
  in.Arg(0, target, type, op, true).Arg(1, value, type);
  return in.Run(53);
}

std::string Text(uint16_t number, int64_t element) {
  char buffer[kTextBufferSize];
  size_t n = ReadSystemText(number, element, buffer);
  EXPECT_EQ(buffer[n], 0);
  return std::string(buffer, n);
}

// 2000-01-02 01:02:03.456 under the virtual clock: a Sunday.
constexpr uint32_t kVirtualNow = 86400000u + 3723456u;

class SystemVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    ResetVariableTable(1010);
    InstallSystemVariables();
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    int64_t four[] = {4};
    ASSERT_EQ(DefineInteger(kUserInt, 1, four, 0), 0);
    ASSERT_EQ(DefineReal(kUserReal, 1, four, 0.0), 0);
    ASSERT_EQ(DefineText(kUserText, 1, four, "", 0), 0);
    platform::SelectClock(&platform::kVirtualClock);
    platform::SetVirtualTime(kVirtualNow);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    platform::SelectClock(&platform::kRealClock);
    platform::SetVirtualTime(0);
    ResetEngineState();
  }

  // Every input slot s holds frame counter 1000 + s and press count 2000 + s;
  // KeyMap entry i names slot 200 - i.
  static void FillInput() {
    InputKeyTable& in = Input().keys;
    for (int s = 0; s < kInputSlots; ++s) {
      in.frames[s] = 1000 + s;
      in.presses[s] = 2000 + static_cast<uint64_t>(s);
    }
    for (int i = 0; i < 256; ++i) Interpreter().commands.KeyMap[i] = static_cast<uint8_t>(200 - i);
  }
};

// ---- integers -------------------------------------------------------------

TEST_F(SystemVariablesTest, IntegerReadsFromTheEngineState) {
  FillInput();
  RuntimeState& c = Runtime();
  c.StartTime = {2024, 3, 0, 17, 9, 30, 15, 250};  // Sunday 2024-03-17 09:30:15.250
  c.TimerBases[0] = kVirtualNow - 500;
  c.TimerBases[1] = kVirtualNow;
  c.TimerBases[2] = 1000;
  c.TimerBases[3] = kVirtualNow + 10;  // ahead of the clock: wraps in 32 bits
  c.TimerRunning[2] = false;
  c.TimerFrozen[2] = 4000;
  c.OsVersionCode = 80;
  c.WorkFolderReadOnly = true;
  c.DebugMode = true;
  c.options.arguments = {"prog", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  c.FrameCount = uint64_t{1} << 40;
  c.PassCount = (uint64_t{1} << 40) + 7;
  c.DesktopBits = 32;
  c.DesktopWidth = 1920;
  c.DesktopHeight = 1080;
  Persistence().SoundMode = 2;
  Persistence().user.GpuEnabled = true;
  Persistence().user.SystemVariable121 = 1;
  Machine().compiledWord = 0x1234;
  ProbeDirectXVersion();  // as the engine tables' start-up row does
  Persistence().SaveFolderMode = 3;
  WindowSystem& ws = Windows();
  ws.maximiseRequest = 1;
  ws.minimiseRequest = 2;
  ws.closeRequest = 1;
  ws.captionRequest = 4;
  ws.menuCommand = 30001;
  InputState& in = Input();
  in.lastKey = 65;
  in.lastButton = 4;
  for (int w = 0; w < kWindowCount; ++w) {
    in.mouseX[w] = 10 + w;
    in.mouseY[w] = 20 + w;
  }
  in.droppedFileCount = 3;
  int64_t three[] = {3};
  ASSERT_EQ(DefineReal(1005, 1, three, 0.0), 0);

  struct Row {
    uint16_t number;
    int64_t element;
    int64_t value;
  } rows[] = {
      // The clock on a Sunday, then the start time.
      {0, 0, 2000},
      {0, 1, 1},
      {0, 2, 2},
      {0, 3, 0},
      {0, 4, 1},
      {0, 5, 2},
      {0, 6, 3},
      {0, 7, 456},
      {0, 8, 2024},
      {0, 9, 3},
      {0, 10, 17},
      {0, 11, 0},
      {0, 12, 9},
      {0, 15, 250},
      {0, 16, 0},
      {0, -1, 0},
      // Clock and timers: running, zero, frozen, wrapped; e 5 is nothing.
      {1, 0, kVirtualNow},
      {1, 1, 500},
      {1, 2, 0},
      {1, 3, 3000},
      {1, 4, 0xFFFFFFF6},
      {1, 5, 0},
      {1, -1, 0},
      {111, 0, 500},
      {111, 7, 500},
      // Engine figures.
      {2, 0, 80},
      {3, 0, 9},
      {4, 0, 1},
      {9, 0, 1},
      {11, 0, 1},
      {13, 0, 8},
      {15, 0, 3},
      {49, 0, 999},
      {108, 0, 555},
      {109, 0, int64_t{1} << 40},
      {110, 0, (int64_t{1} << 40) + 7},
      {112, 0, 3},
      {113, 0, 1},
      {114, 0, 32},
      {115, 0, 1920},
      {116, 0, 1080},
      {121, 0, 1},
      {124, 0, 0x1234},
      // Windows, keys, menus; 133/134 and 138/139 both read window 0.
      {117, 0, 1},
      {118, 0, 2},
      {119, 0, 1},
      {120, 0, 4},
      {132, 0, 30001},
      {145, 0, 65},
      {146, 0, 4},
      {133, 0, 10},
      {134, 0, 10},
      {135, 0, 11},
      {137, 0, 13},
      {138, 0, 20},
      {139, 0, 20},
      {140, 0, 21},
      {142, 0, 23},
      {143, 0, 0},
      // Reference types: a declared real; a high part of 999; a variable that
      // does not exist; a high part beyond any table.
      {70, (int64_t{1005} << 32) + 1, 2},
      {70, int64_t{kUserText} << 32, 3},
      {70, (int64_t{999} << 32) + 1, 0},
      {70, int64_t{1009} << 32, 0},
      {70, kMax, 0},
      {70, kMin, 0},
      // Frame counters: slot e from 1, KeyMap-mapped, joystick directions and buttons.
      {144, 1, 1001},
      {144, 1023, 2023},
      {144, 0, 0},
      {144, -3, 0},
      {144, 1024, 0},
      {144, kMax, 0},
      {147, 0, 1200},
      {275, 0, 1072},
      {276, 1, 1420},
      {279, 0, 1387},
      {277, 17, 1997},
      {276, 18, 0},
      {276, -1, 1348},
      {276, -10, 1024},
      {276, -11, 0},
      {276, kMax, 0},
      {278, kMin, 0},
      {280, 33, 1425},
      {280, 0, 1388},
      {280, 32 * 17 + 31, 0},
      {280, kMax, 0},
      {280, kMin, 0},
      // Press counts; 409 accepts writes but reads 0.
      {281, 0, 2200},
      {408, 0, 2073},
      {409, 0, 0},
      {410, 1, 2420},
      {413, 2, 2459},
      {414, 33, 2425},
      {414, kMin, 0},
      // Slot numbers: KeyMap entries and the joystick formulas, unbounded.
      {415, 0, 200},
      {542, 0, 73},
      {543, 2, 456},
      {546, 0, 387},
      {547, 33, 425},
      {547, -1, 387},
      {543, 100, 3984},
      // Undefined and beyond: 0.
      {8, 0, 0},
      {10, 0, 0},
      {12, 0, 0},
      {548, 0, 0},
      {700, 3, 0},
      {999, 0, 0},
      {1000, 0, 0},
      {65535, 0, 0},
  };
  const SystemVariableReaders& r = Variables().systemReaders;
  for (const Row& row : rows) {
    EXPECT_EQ(r.readInteger(r.context, row.number, row.element), row.value) << row.number << "[" << row.element << "]";
  }
  // The slot formulas stay defined for any element (no overflow trap).
  ReadSystemInteger(543, kMax);
  ReadSystemInteger(547, kMin);
}

TEST_F(SystemVariablesTest, ArgumentCountAndSoundSwitch) {
  struct Row {
    std::vector<std::string> arguments;
    int64_t count;
  } rows[] = {{{}, 0}, {{"prog"}, 0}, {{"prog", ""}, 1}, {{"prog", "a", "b", "c", "d", "e", "f", "g", "h"}, 8}};
  for (const Row& row : rows) {
    Runtime().options.arguments = row.arguments;
    EXPECT_EQ(ReadSystemInteger(13, 0), row.count) << row.arguments.size();
  }
  EXPECT_EQ(ReadSystemInteger(4, 0), 0);  // SoundMode 0
}

TEST_F(SystemVariablesTest, MemoryFiguresAreUnsigned32Bit) {
  struct Row {
    const char* text;
    uint32_t load, total, available;
  } rows[] = {
      {"MemTotal:  2048 kB\nMemFree:  512 kB\nMemAvailable:  1024 kB\n", 50, 2048 * 1024, 1024 * 1024},
      {"MemTotal: 1000 kB\nMemFree: 250 kB\n", 75, 1024000, 256000},  // no MemAvailable: MemFree
      // Above 4 GiB the byte counts saturate; the load uses the true sizes.
      {"MemTotal: 16000000 kB\nMemAvailable: 5000000 kB\n", 68, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"MemTotal: 16000000 kB\nMemAvailable: 4000000 kB\n", 75, 0xFFFFFFFFu, 4096000000u},
      {"MemTotal: 99999999999999999999999999 kB\nMemAvailable: 1 kB\n", 99, 0xFFFFFFFFu, 1024},
      {"MemTotal: kB\nMemAvailable 5\ngarbage", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Row& row : rows) {
    platform::MemoryStatus m = platform::ParseMemoryInfo(row.text);
    EXPECT_EQ(m.loadPercent, row.load) << row.text;
    EXPECT_EQ(m.totalPhysical, row.total) << row.text;
    EXPECT_EQ(m.availablePhysical, row.available) << row.text;
  }
  int64_t total = ReadSystemInteger(5, 0), load = ReadSystemInteger(6, 0), available = ReadSystemInteger(7, 0);
  EXPECT_GT(total, 0);
  EXPECT_LE(total, int64_t{0xFFFFFFFF});
  EXPECT_LE(available, total);
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
}

// ---- call frames and tasks --------------------------------------------------

class CallFrameTest : public SystemVariablesTest {
 protected:
  void SetUp() override {
    SystemVariablesTest::SetUp();
    task_ = std::make_unique<ScriptTask>();
    task_->callDepth = 1;
    task_->calls[1] = std::make_unique<CallFrame>();
    CallFrame& f = *task_->calls[1];
    // Two integers, one real, one text passed; the second integer and the
    // real given; one integer and two texts returned.
    f.parameters.count[0] = 2;
    f.parameters.count[1] = 1;
    f.parameters.count[2] = 1;
    f.integerParameters[0] = 11;
    f.integerParameters[1] = 12;
    f.integerParameters[2] = 13;  // beyond the count
    f.realParameters[0] = 1.5;
    f.realParameters[1] = 2.5;
    f.textParameters[0] = "p1";
    f.textParameters[1] = "p2";
    f.parameters.given[0][1] = 1;
    f.parameters.given[1][0] = 1;
    f.returns.count[0] = 1;
    f.returns.count[2] = 2;
    f.integerReturns[0] = 21;
    f.integerReturns[1] = 22;
    f.realReturns[0] = 9.5;
    f.textReturns[0] = "r1";
    f.textReturns[1] = "r2";
    f.returns.given[2][1] = 1;
    for (int k = 0; k < kTaskValues; ++k) {
      task_->integerParameters[k] = 100 + k;
      task_->realParameters[k] = 0.5 + k;
      task_->textParameters[k] = "t" + std::to_string(k);
    }
    task_->repeatDepth = 2;
    task_->repeats[0] = std::make_unique<RepeatFrame>();
    task_->repeats[0]->counter = 4;
    task_->repeats[1] = std::make_unique<RepeatFrame>();
    task_->repeats[1]->counter = 7;
    Machine().currentTask = task_.get();
  }
  std::unique_ptr<ScriptTask> task_;
};

TEST_F(CallFrameTest, ValuesOfTheCurrentFrameAndTask) {
  struct Row {
    uint16_t number;
    int64_t element;
    int64_t value;
  } rows[] = {
      // Parameters 1-16; beyond the count, 0 and outside 1-16 read 0.
      {53, 1, 11},
      {53, 2, 12},
      {53, 3, 0},
      {53, 0, 0},
      {53, 16, 0},
      {53, 17, 0},
      {53, -1, 0},
      {53, kMin, 0},
      {56, 1, 1},
      {56, 2, 1},
      {56, 3, 0},
      {56, 0, 0},
      {56, 17, 0},  // given in any kind
      {57, 1, 0},
      {57, 2, 1},
      {58, 1, 1},
      {58, 2, 0},
      {59, 1, 0},
      {60, 1, 21},
      {60, 2, 0},
      {60, 0, 0},  // return values beyond the count
      {63, 2, 1},
      {63, 1, 0},
      {64, 2, 0},
      {66, 2, 1},
      {66, kMax, 0},
      // Task parameters 0-15.
      {67, 0, 100},
      {67, 15, 115},
      {67, 16, 0},
      {67, -1, 0},
      {48, 0, 7},  // the innermost counted loop
  };
  for (const Row& row : rows)
    EXPECT_EQ(ReadSystemInteger(row.number, row.element), row.value) << row.number << "[" << row.element << "]";

  EXPECT_EQ(ReadSystemReal(54, 1), 1.5);
  EXPECT_EQ(ReadSystemReal(54, 2), 0.0);  // one real passed
  EXPECT_EQ(ReadSystemReal(61, 1), 0.0);  // no real returned
  EXPECT_EQ(ReadSystemReal(68, 3), 3.5);
  EXPECT_EQ(ReadSystemReal(68, 16), 0.0);
  EXPECT_EQ(Text(55, 1), "p1");
  EXPECT_EQ(Text(55, 2), "");
  EXPECT_EQ(Text(62, 2), "r2");
  EXPECT_EQ(Text(62, 3), "");
  EXPECT_EQ(Text(69, 4), "t4");
  EXPECT_EQ(Text(69, -4), "");

  // Writes through the assignment: in the table with the operator, outside ignored.
  EXPECT_EQ(Assign("s53[1]", 1, "5"), 0);
  EXPECT_EQ(Assign("s53[2]", 0, "-8"), 0);
  EXPECT_EQ(Assign("s53[3]", 0, "99"), 0);
  EXPECT_EQ(Assign("s53[17]", 0, "99"), 0);
  EXPECT_EQ(Assign("s53[-1]", 0, "99"), 0);
  const CallFrame& f = *task_->calls[1];
  EXPECT_EQ(f.integerParameters[0], 16);
  EXPECT_EQ(f.integerParameters[1], -8);
  EXPECT_EQ(f.integerParameters[2], 13);
  EXPECT_EQ(Reports().LastNumber, 0);

  // No loop, no frame at the depth, no task: all read nothing.
  task_->repeatDepth = 0;
  EXPECT_EQ(ReadSystemInteger(48, 0), 0);
  task_->callDepth = 2;
  EXPECT_EQ(ReadSystemInteger(53, 1), 0);
  EXPECT_EQ(Text(55, 1), "");
  EXPECT_EQ(Assign("s53[1]", 0, "3"), 0);
  Machine().currentTask = nullptr;
  EXPECT_EQ(ReadSystemInteger(53, 1), 0);
  EXPECT_EQ(ReadSystemInteger(67, 0), 0);
  EXPECT_EQ(ReadSystemReal(68, 0), 0.0);
  EXPECT_EQ(Text(69, 0), "");
  EXPECT_EQ(ReadSystemInteger(48, 0), 0);
  EXPECT_EQ(Assign("s53[1]", 0, "3"), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
}

TEST_F(CallFrameTest, TaskTreeNamesAndCounts) {
  MachineState& m = Machine();
  int error = 0;
  ASSERT_NE(CreateNode(m.tasks, "SYSTEM", NODE_LEAF, 1, &error), nullptr);
  ASSERT_NE(CreateNode(m.tasks, "g", NODE_SET, 2, &error), nullptr);
  NameNode* inner = CreateNode(m.tasks, "g/worker", NODE_LEAF, 1, &error);
  ASSERT_NE(inner, nullptr);
  m.currentNode = inner;
  m.tasks.currentPath = "g";
  EXPECT_EQ(ReadSystemInteger(126, 0), 2);  // children of the root only
  EXPECT_EQ(Text(125, 0), "worker");
  EXPECT_EQ(Text(130, 0), "g");
  m.currentNode = nullptr;
  EXPECT_EQ(Text(125, 0), "");
}

// ---- reals and texts --------------------------------------------------------

TEST_F(SystemVariablesTest, RealAndTextReads) {
  const SystemVariableReaders& r = Variables().systemReaders;
  EXPECT_EQ(r.readReal(r.context, 10, 0), 3.141592653589793);
  EXPECT_EQ(r.readReal(r.context, 10, 0), M_PI);
  for (uint16_t n : {0, 1, 9, 11, 548, 700, 999}) EXPECT_EQ(ReadSystemReal(n, 0), 0.0) << n;

  RuntimeState& c = Runtime();
  c.CommandArguments[0] = "game.exe";
  c.CommandArguments[8] = "last";
  c.GameFolder = "c:\\game\\";
  c.WorkFolder = "c:\\game\\work\\";
  c.AppDataFolder = "/home/u/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/";  // "データ"
  c.DocumentsFolder = "/home/u/Documents/";
  Persistence().saveFolder = "c:\\game\\save\\";
  TextOutput().textBuffer = std::string(5000, 'x');  // longer than a script text
  TextOutput().codeBuffer = "1122E";
  Layers().tree.currentPath = "W0/a";
  Sound().soundPath = "S0/bgm";
  Windows().menuPath = "M0/file";

  struct Row {
    uint16_t number;
    int64_t element;
    std::string value;
  } rows[] = {
      {12, 0, "game.exe"},
      {12, 8, "last"},
      {12, 1, ""},
      {12, 9, ""},
      {12, -1, ""},
      {12, kMax, ""},
      {103, 0, "c:\\game\\"},
      {104, 0, "c:\\game\\work\\"},
      {105, 0, "c:\\game\\save\\"},
      {106, 0, "\\home\\u\\\x83\x66\x81\x5B\x83\x5E\\"},
      {107, 0, "\\home\\u\\Documents\\"},
      {122, 0, std::string(4095, 'x')},
      {123, 0, "1122E"},
      {128, 0, "W0/a"},
      {129, 0, "S0/bgm"},
      {131, 0, "M0/file"},
      {127, 0x41, "A"},
      {127, 0x1FF, "\xFF"},
      {127, -191, "A"},
      {127, 0x100, ""},
      {0, 0, ""},
      {10, 0, ""},
      {548, 0, ""},
      {999, 3, ""},
  };
  for (const Row& row : rows) {
    char buffer[kTextBufferSize];
    size_t n = r.readText(r.context, row.number, row.element, buffer);
    EXPECT_EQ(std::string(buffer, n), row.value) << row.number << "[" << row.element << "]";
  }
  EXPECT_EQ(Reports().LastNumber, 0);
}

TEST_F(SystemVariablesTest, DroppedFileNamesBeyondTheCountAre107010) {
  struct Row {
    int64_t count;
    std::vector<std::string> names;
    int64_t element;
    std::string value;
    int32_t error;
  } rows[] = {
      {0, {}, 0, "", 107010},  // no names at all
      {2, {"a.png", "dir\\"}, 1, "dir\\", 0},
      {2, {"a.png", "dir\\"}, 2, "", 107010},
      {2, {"a.png", "dir\\"}, kMax, "", 107010},
      {2, {"a.png", "dir\\"}, -1, "", 0},  // before the list: empty, no report
      {5, {"a.png"}, 3, "", 0},            // a count raised by a script: empty names
      {-4, {"a.png"}, 0, "", 107010},
  };
  for (const Row& row : rows) {
    Reports().LastNumber = 0;
    Runtime().QuitRequested = false;
    Input().droppedFileCount = row.count;
    Input().droppedFiles = row.names;
    EXPECT_EQ(Text(14, row.element), row.value) << row.count << " " << row.element;
    EXPECT_EQ(Reports().LastNumber, row.error) << row.count << " " << row.element;
    EXPECT_EQ(Runtime().QuitRequested.load(), row.error != 0);  // fatal
  }
}

TEST_F(SystemVariablesTest, TypesFollowTheDefiningReader) {
  struct Row {
    uint16_t number;
    uint8_t type;
  } rows[] = {{0, VAR_INTEGER},  {10, VAR_REAL},   {12, VAR_TEXT},     {14, VAR_TEXT},     {15, VAR_INTEGER},
              {50, VAR_EMPTY},   {51, VAR_EMPTY},  {52, VAR_EMPTY},    {54, VAR_REAL},     {55, VAR_TEXT},
              {70, VAR_INTEGER}, {131, VAR_TEXT},  {143, VAR_INTEGER}, {547, VAR_INTEGER}, {548, VAR_EMPTY},
              {999, VAR_EMPTY},  {1000, VAR_EMPTY}};
  for (const Row& row : rows) EXPECT_EQ(SystemVariableType(row.number), row.type) << row.number;
}

// ---- writes -------------------------------------------------------------------

// Exactly the numbers the Part lists accept an assignment; every other
// number below 1000 is 101150. (50 and 52 are references into user
// variables, tested with the variable table.)
TEST_F(SystemVariablesTest, OnlyTheListedNumbersAreWritable) {
  auto writable = [](int n) {
    return n == 15 || n == 53 || (n >= 117 && n <= 120) || n == 132 || (n >= 144 && n <= 414) || n == 122 || n == 123 ||
           n == 128 || n == 131;
  };
  for (int n = 0; n < 1000; ++n) {
    if (n == 50 || n == 52) continue;
    std::string target = "s" + std::to_string(n);
    int rc = IsTextNumber(static_cast<uint16_t>(n)) ? Assign(target, 0, "\"x\"", 3) : Assign(target, 0, "0");
    EXPECT_EQ(Reports().LastNumber, writable(n) ? 0 : 101150) << n;
    EXPECT_EQ(rc, writable(n) ? 0 : -1) << n;
  }
  // The writers refuse a number without a store on their own, too.
  Reports().LastNumber = 0;
  EXPECT_EQ(WriteSystemInteger(143, 0, 0, 1), -1);
  EXPECT_EQ(Reports().LastNumber, 101150);
  Reports().LastNumber = 0;
  EXPECT_EQ(WriteSystemText(130, 0, 0, "x", 1), -1);
  EXPECT_EQ(Reports().LastNumber, 101150);
}

TEST_F(SystemVariablesTest, FrameCountersKeepOnlyAValueOfTheKeysSign) {
  FillInput();
  InputKeyTable& in = Input().keys;
  const int key = 200;  // KeyMap[0]
  struct Row {
    const char* target;
    int slot;
    uint8_t state;
    int64_t before;
    uint8_t op;
    const char* value;
    int64_t after;
  } rows[] = {
      {"s147", key, KEY_UP, -3, 0, "5", 0},       // positive while up
      {"s147", key, KEY_UP, -3, 0, "-5", -5},     //
      {"s147", key, KEY_DOWN, 3, 0, "5", 5},      //
      {"s147", key, KEY_DOWN, 3, 0, "-5", 0},     // negative while down
      {"s147", key, KEY_DOWN, 3, 0, "0", 0},      //
      {"s147", key, KEY_DOWN, 4, 1, "3", 7},      // the operator starts from the counter
      {"s147", key, KEY_DOWN, 4, 2, "10", 0},     // -6 while down
      {"s147", key, KEY_UP, -4, 3, "2", -8},      //
      {"s147", key, KEY_UP, -4, 4, "0", -4},      // divide by 0 keeps the value
      {"s275", 72, KEY_UP, 9, 0, "-1", -1},       // KeyMap[128]
      {"s144[5]", 5, KEY_DOWN, 1, 0, "12", 12},   //
      {"s276[1]", 420, KEY_UP, 1, 0, "-2", -2},   // joystick 1 up
      {"s279[0]", 387, KEY_DOWN, 1, 0, "2", 2},   // joystick 0 right
      {"s280[33]", 425, KEY_UP, 1, 0, "-7", -7},  // joystick 1 button 2
  };
  for (const Row& row : rows) {
    in.state[row.slot] = row.state;
    in.frames[row.slot] = row.before;
    EXPECT_EQ(Assign(row.target, row.op, row.value), 0) << row.target;
    EXPECT_EQ(in.frames[row.slot], row.after) << row.target << " op " << int(row.op) << " " << row.value;
  }
}

TEST_F(SystemVariablesTest, PressCountsAndSettingsAreReplaced) {
  FillInput();
  InputKeyTable& in = Input().keys;
  WindowSystem& ws = Windows();
  EXPECT_EQ(Assign("s281", 0, "7"), 0);
  EXPECT_EQ(in.presses[200], 7u);
  EXPECT_EQ(Assign("s281", 1, "-10"), 0);
  EXPECT_EQ(ReadSystemInteger(281, 0), -3);
  EXPECT_EQ(Assign("s414[33]", 0, "4"), 0);
  EXPECT_EQ(in.presses[425], 4u);
  EXPECT_EQ(Assign("s410[2]", 1, "1"), 0);
  EXPECT_EQ(in.presses[456], 2457u);
  // 409 writes into the press count of KeyMap[128], starting from its read of 0.
  EXPECT_EQ(Assign("s409", 1, "3"), 0);
  EXPECT_EQ(in.presses[72], 3u);
  EXPECT_EQ(ReadSystemInteger(409, 0), 0);

  EXPECT_EQ(Assign("s117", 0, "0x1FF"), 0);  // the low byte
  EXPECT_EQ(ReadSystemInteger(117, 0), 0xFF);
  ws.closeRequest = 1;
  EXPECT_EQ(Assign("s119", 2, "1"), 0);
  EXPECT_EQ(ws.closeRequest, 0);
  EXPECT_EQ(Assign("s132", 0, "0x100000000"), 0);  // 64-bit
  EXPECT_EQ(ws.menuCommand, int64_t{1} << 32);
  EXPECT_EQ(Assign("s145", 0, "13"), 0);
  EXPECT_EQ(Assign("s146", 7, "2"), 0);
  EXPECT_EQ(Input().lastKey, 13);
  EXPECT_EQ(Input().lastButton, 2);
  Input().droppedFileCount = 4;
  Input().droppedFiles = {"a", "b", "c", "d"};
  EXPECT_EQ(Assign("s15", 0, "0"), 0);
  EXPECT_EQ(ReadSystemInteger(15, 0), 0);
  EXPECT_EQ(Text(14, 0), "");
  EXPECT_EQ(Reports().LastNumber, 107010);

  // Outside the tables: nothing changes and nothing is reported.
  InputKeyTable before = in;
  Reports().LastNumber = 0;
  for (const char* target : {"s144[0]", "s144[-1]", "s144[1024]", "s144[0x7FFFFFFFFFFFFFFF]", "s276[18]",
                             "s280[-0x7FFFFFFFFFFFFFFF]", "s410[-12]", "s414[0x7FFFFFFFFFFFFFFF]"}) {
    EXPECT_EQ(Assign(target, 0, "-1"), 0) << target;
  }
  EXPECT_EQ(memcmp(&before, &in, sizeof(in)), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
}

// A system variable takes every operator exactly as a user integer does.
TEST_F(SystemVariablesTest, OperatorsMatchUserIntegers) {
  struct Row {
    const char* start;
    uint8_t op;
    const char* operand;
  } rows[] = {
      {"7", 0, "3"},
      {"7", 1, "3"},
      {"7", 2, "9"},
      {"7", 3, "-3"},
      {"7", 4, "2"},
      {"-7", 4, "2"},
      {"7", 4, "0"},
      {"7", 5, "3"},
      {"-7", 5, "3"},
      {"7", 5, "0"},
      {"12", 6, "10"},
      {"12", 7, "3"},
      {"12", 8, "10"},
      {"0x7FFFFFFFFFFFFFFF", 1, "1"},
      {"-0x7FFFFFFFFFFFFFFF - 1", 4, "-1"},
      {"-0x7FFFFFFFFFFFFFFF - 1", 5, "-1"},
      {"0x4000000000000000", 3, "4"},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(Assign("i[0]", 0, row.start), 0);
    ASSERT_EQ(Assign("s145", 0, row.start), 0);
    ASSERT_EQ(Assign("i[0]", row.op, row.operand), 0);
    ASSERT_EQ(Assign("s145", row.op, row.operand), 0);
    EXPECT_EQ(Input().lastKey, FindVariable(kUserInt)->integers[0])
        << row.start << " op " << int(row.op) << " " << row.operand;
  }
}

TEST_F(SystemVariablesTest, TextWritesSetAndAppend) {
  TextState& text = TextOutput();
  EXPECT_EQ(Assign("s122", 0, "\"abc\"", 3), 0);
  EXPECT_EQ(Assign("s122", 1, "\"def\"", 3), 0);
  EXPECT_EQ(Text(122, 0), "abcdef");
  EXPECT_EQ(Assign("s123", 0, "\"11\"", 3), 0);
  EXPECT_EQ(Assign("s128", 0, "\":W0/menu\"", 3), 0);
  EXPECT_EQ(Assign("s131", 0, "\"M0/file\"", 3), 0);
  EXPECT_EQ(text.codeBuffer, "11");
  EXPECT_EQ(Layers().tree.currentPath, ":W0/menu");
  EXPECT_EQ(Windows().menuPath, "M0/file");

  // Appending stays below 4096 bytes; otherwise the text is left as it was.
  text.textBuffer = std::string(4090, 'x');
  EXPECT_EQ(Assign("s122", 1, "\"12345\"", 3), 0);
  EXPECT_EQ(text.textBuffer.size(), 4095u);
  EXPECT_EQ(Assign("s122", 1, "\"y\"", 3), 0);
  EXPECT_EQ(text.textBuffer.size(), 4095u);
  EXPECT_EQ(Reports().LastNumber, 0);

  EXPECT_EQ(Assign("s128", 2, "\"x\"", 3), -1);  // no other operator on a text
  EXPECT_EQ(Reports().LastNumber, 101140);
  EXPECT_EQ(Layers().tree.currentPath, ":W0/menu");
}

}  // namespace
}  // namespace orv
