// Argument preparation and the handler registry: descriptors of the current
// instruction through PrepareArguments (positions, value kinds, ranges, the
// reference state, refusal of descriptors the table or the script cannot
// hold), and the handler bound to each kind of slot.
#include "script/arguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "tests/instruction_fixture.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

// One integer variable "m" (1000) of 8 elements, so sources can name an
// element and leave a reference behind.
uint8_t FakeType(void*, uint16_t n) { return n == 1000 ? uint8_t{VAR_INTEGER} : uint8_t{VAR_EMPTY}; }
uint32_t FakeDims(void*, uint16_t, int64_t sizes[kMaxDimensions]) {
  sizes[0] = 8;
  return 1;
}
int64_t FakeRead(void*, uint16_t, int64_t element) { return element * 11; }

bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  if (name != "m") return false;
  *info = {1000, assembler::ValueType::Integer, 0};
  return true;
}

// An instruction of this test's variables.
struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

// Slot 0 of the test table: one argument of each value kind and several
// range kinds.
constexpr int kProbe = 0;
enum ProbeArg { kAny, kText, kRaw, kRange, kLater, kCount };

class ArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    VariableAccess a;
    a.type = FakeType;
    a.dimensions = FakeDims;
    a.readInteger = FakeRead;
    SetVariableAccess(a);
    Runtime().GameScreenWidth = 640;
    CommandTableData& t = Interpreter().commands;
    t.commands.push_back({"Probe",
                          {{"any", VALUE_INTEGER, RANGE_ANY},
                           {"text", VALUE_TEXT, RANGE_ANY},
                           {"raw", VALUE_RAW, RANGE_ANY},
                           {"ranged", VALUE_INTEGER, RANGE_ANY},
                           {"later", VALUE_INTEGER, RANGE_ANY}}});
    t.loaded = true;
    testing::internal::CaptureStderr();  // fatal reports write a line each
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ResetEngineState();
  }
  static void SetRangeKind(uint8_t kind) { Interpreter().commands.commands[kProbe].args[kRange].rangeKind = kind; }
  static int Prepare(const Instruction& in, int slot = kProbe) {
    Reports().LastNumber = 0;
    Runtime().QuitRequested = false;
    in.Install(static_cast<uint8_t>(slot));
    return PrepareArguments();
  }
};

TEST_F(ArgumentsTest, RangeKindsThroughPreparation) {
  struct Row {
    uint8_t kind;
    const char* value;
    int32_t error;  // 0: accepted
  } rows[] = {
      {RANGE_0_8, "4294967301", 0},  // 2^32 + 5: only the low half is compared
      {RANGE_0_8, "9", 101000},
      {RANGE_1_8192, "0", 101000},
      {RANGE_COLOUR_OR_NONE, "-1", 0},
      {RANGE_COLOUR_OR_NONE, "0xFFFFFF", 0},
      {RANGE_COLOUR_OR_NONE, "0x1000000", 101020},
      {RANGE_SCREEN_X, "639", 0},
      {RANGE_SCREEN_X, "640", 101000},
      {RANGE_NON_NEGATIVE, "-1", 101010},
      {RANGE_WINDOW, "-1", 101220},
      {RANGE_WINDOW, "4", 101210},
  };
  for (const Row& r : rows) {
    SetRangeKind(r.kind);
    Instruction in;
    in.Arg(kAny, "5").Arg(kRange, r.value).Arg(kLater, "6");
    std::string what = std::to_string(r.kind) + " " + r.value;
    EXPECT_EQ(Prepare(in), r.error ? -1 : 0) << what;
    EXPECT_EQ(Reports().LastNumber, r.error) << what;
    EXPECT_EQ(Runtime().QuitRequested, r.error != 0) << what;
    // A range error stops there: earlier arguments stay, later ones are not given.
    EXPECT_EQ(ArgInteger(kAny), 5) << what;
    EXPECT_EQ(ArgGiven(kLater), r.error == 0) << what;
  }
}

TEST_F(ArgumentsTest, PositionsValueKindsAndTheReferenceState) {
  Instruction in;
  in.Arg(kLater, "m[3] + 1", 3, 2)  // integer: reads element 3 (33)
      .Arg(kText, "\"abc\" + str(m[2])", 3)
      .Arg(kRaw, "1 / 0", 4, 4)
      .Arg(kAny, "m", 1, 0, true);  // a whole-variable target
  ASSERT_EQ(Prepare(in), 0);
  const ArgumentBlock& b = Interpreter().arguments;
  EXPECT_EQ(b.argumentCount, 4u);
  EXPECT_EQ(b.ArgPosition[kLater], 1);
  EXPECT_EQ(b.ArgPosition[kText], 2);
  EXPECT_EQ(b.ArgPosition[kRaw], 3);
  EXPECT_EQ(b.ArgPosition[kAny], 4);
  EXPECT_EQ(b.ArgPosition[kRange], 0);  // omitted
  EXPECT_FALSE(ArgGiven(kRange));
  EXPECT_EQ(ArgInteger(kRange), 0);
  EXPECT_STREQ(ArgText(kRange), "");

  EXPECT_EQ(ArgInteger(kLater), 34);
  EXPECT_EQ(ArgOperator(kLater), 2);
  EXPECT_EQ(ArgSlot(kLater)->expressionType, 3);
  EXPECT_EQ(ArgSlot(kLater)->ResultVariable, 1000);
  EXPECT_EQ(ArgSlot(kLater)->ResultElement, 3);
  EXPECT_FALSE(ArgSlot(kLater)->IsAssignTarget);

  EXPECT_EQ(std::string(ArgText(kText), ArgTextLength(kText)), "abc22");
  EXPECT_EQ(ArgSlot(kText)->ResultElement, 2);

  const uint8_t* code;
  uint32_t length;
  uint8_t type;
  ASSERT_TRUE(ArgRaw(kRaw, &code, &length, &type));
  EXPECT_EQ(code, in.expressions.data() + in.descriptors[2].expressionOffset);  // in place, not copied
  EXPECT_EQ(length, in.descriptors[2].expressionLength);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(ArgOperator(kRaw), 4);
  EXPECT_EQ(ArgSlot(kRaw)->ResultVariable, -1);  // not evaluated

  EXPECT_EQ(ArgSlot(kAny)->ResultVariable, 1000);
  EXPECT_TRUE(ArgSlot(kAny)->IsAssignTarget);

  // The next instruction: the text buffer of a position is kept, and a
  // position that now holds a number shows no text.
  const char* buffer = Interpreter().arguments.positions[2].text.get();
  Instruction next;
  next.Arg(kAny, "1").Arg(kText, "\"x\"").Arg(kLater, "m[1]");
  ASSERT_EQ(Prepare(next), 0);
  EXPECT_EQ(ArgText(kText), buffer);
  EXPECT_STREQ(ArgText(kText), "x");
  EXPECT_STREQ(ArgText(kAny), "");
  EXPECT_FALSE(ArgGiven(kRaw));
  // A text argument whose value is a number is the empty text.
  Instruction number;
  number.Arg(kText, "5");
  ASSERT_EQ(Prepare(number), 0);
  EXPECT_EQ(ArgTextLength(kText), 0u);
  EXPECT_STREQ(ArgText(kText), "");
}

TEST_F(ArgumentsTest, DescriptorsTheTableOrTheScriptCannotHoldAreRefused) {
  struct Row {
    const char* what;
    void (*damage)(Instruction*);
  } rows[] = {
      {"expression past the section", [](Instruction* in) { in->descriptors[0].expressionLength += 1; }},
      {"offset past the section", [](Instruction* in) { in->descriptors[0].expressionOffset = 1000; }},
      {"offset + length wraps 32 bits",
       [](Instruction* in) {
         in->descriptors[0].expressionOffset = 0xFFFFFFFF;
         in->descriptors[0].expressionLength = 2;
       }},
      {"argument beyond the command's table", [](Instruction* in) { in->descriptors[0].argumentNumber = kCount; }},
      {"argument number 127", [](Instruction* in) { in->descriptors[0].argumentNumber = 127; }},
      {"100 positions", [](Instruction* in) { in->descriptors.resize(100, in->descriptors[0]); }},
  };
  for (const Row& r : rows) {
    Instruction in;
    in.Arg(kAny, "7");
    r.damage(&in);
    EXPECT_EQ(Prepare(in), -1) << r.what;
    EXPECT_EQ(Reports().LastNumber, 900030) << r.what;
    EXPECT_TRUE(Runtime().QuitRequested) << r.what;
  }
  // 99 positions are the most an instruction holds.
  Instruction full;
  for (int i = 0; i < 99; ++i) full.Arg(static_cast<uint8_t>(i % kCount), std::to_string(i));
  EXPECT_EQ(Prepare(full), 0);
  EXPECT_EQ(Interpreter().arguments.ArgPosition[kAny], 96);  // the last position wins
  // A slot the table does not have names no argument; with none it is fine.
  Instruction none;
  EXPECT_EQ(Prepare(none, 7), 0);
  Instruction one;
  one.Arg(0, "1");
  EXPECT_EQ(Prepare(one, 7), -1);
}

// ---- the handler table -----------------------------------------------------------

class HandlerTableTest : public ArgumentsTest {
 protected:
  void SetUp() override {
    ArgumentsTest::SetUp();
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
  }
  static int Run(int slot, const Instruction& in = {}) {
    Reports().LastNumber = 0;
    Runtime().QuitRequested = false;
    in.Install(static_cast<uint8_t>(slot));
    return Interpreter().handlers[slot]();
  }
};

TEST_F(HandlerTableTest, SlotsByKind) {
  // Slots without a command, and commands not built yet.
  for (int slot : {16, 19, 29, 41, 59, 85, 113, 120, 4, 2, 20}) {
    EXPECT_EQ(Run(slot), -1) << slot;
    EXPECT_EQ(Reports().LastNumber, 900050) << slot;
    EXPECT_TRUE(Runtime().QuitRequested) << slot;
  }
  for (int slot : {0, 9, 51, 77, 80, 82, 83, 84}) {
    EXPECT_EQ(Run(slot), 0) << slot;
    EXPECT_EQ(Reports().LastNumber, 0) << slot;
  }
  // Arguments only: the arguments are checked and nothing else happens.
  for (int slot : {15, 66, 67, 68, 76, 78, 88, 99, 101}) {
    EXPECT_EQ(Run(slot), 0) << slot;
    EXPECT_EQ(Reports().LastNumber, 0) << slot;
  }
  Interpreter().commands.commands[66].args.push_back({"level", VALUE_INTEGER, RANGE_0_2});
  Instruction bad;
  bad.Arg(0, "3");
  EXPECT_EQ(Run(66, bad), -1);
  EXPECT_EQ(Reports().LastNumber, 101000);
  Instruction good;
  good.Arg(0, "2");
  EXPECT_EQ(Run(66, good), 0);
}

TEST_F(HandlerTableTest, FrameRateTakesEachArgumentWhenGiven) {
  RuntimeState& c = Runtime();
  c.FramesPerSecond = 60;
  c.FrameSkipEnabled = 0;
  Instruction both;
  both.Arg(0, "30").Arg(1, "1");
  EXPECT_EQ(Run(28, both), 0);
  EXPECT_EQ(c.FramesPerSecond, 30);
  EXPECT_EQ(c.FrameSkipEnabled, 1);
  Instruction skipOnly;
  skipOnly.Arg(1, "0");
  EXPECT_EQ(Run(28, skipOnly), 0);
  EXPECT_EQ(c.FramesPerSecond, 30);
  EXPECT_EQ(c.FrameSkipEnabled, 0);
  Instruction zero;
  zero.Arg(0, "0");
  EXPECT_EQ(Run(28, zero), -1);
  EXPECT_EQ(Reports().LastNumber, 101000);
  EXPECT_EQ(c.FramesPerSecond, 30);
}

}  // namespace
}  // namespace orv
