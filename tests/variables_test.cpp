// The variable table: element-count limits, the ovv.obn loader and the
// application of its definitions, the assignment command with every
// operator, text append at the 4096-byte edge, whole-variable assignment,
// reference-number assignment and the declaration commands.
#include "script/variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "tests/instruction_fixture.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

constexpr uint16_t kI = 1000, kR = 1001, kT = 1002, kD = 1003, kE = 1004;
const std::map<std::string, uint16_t, std::less<>> kNames = {
    {"i", kI}, {"r", kR}, {"t", kT}, {"d", kD}, {"e", kE}, {"ref", 50}, {"reft", 52}, {"refr", 51}, {"sys", 7}};

bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  const Variable* v = FindVariable(it->second);
  uint8_t type = v && v->type != VAR_EMPTY ? v->type : it->second == 52 ? uint8_t{VAR_TEXT} : uint8_t{VAR_INTEGER};
  *info = {it->second, static_cast<assembler::ValueType>(type), 0};
  return true;
}

// An instruction of this test's variables.
struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

// `target op= value` through slot 53; type is the expression type of both.
int Assign(std::string_view target, uint8_t op, std::string_view value, uint8_t type = 1) {
  Instruction in;
  in.Arg(0, target, type, op, true).Arg(1, value, type);
  return in.Run(53);
}

int Declare(int slot, std::string_view target, std::string_view value, uint8_t type = 1) {
  Instruction in;
  in.Arg(0, target, type).Arg(1, value, type);
  return in.Run(slot);
}

std::string Text(uint16_t number, int64_t element) {
  char buffer[kTextBufferSize];
  size_t n = GetElementText(number, element, buffer);
  return std::string(buffer, n);
}

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    ResetVariableTable(1010);
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    int64_t ten[] = {10};
    ASSERT_EQ(DefineInteger(kI, 1, ten, 0), 0);
    ASSERT_EQ(DefineReal(kR, 1, ten, 0.0), 0);
    int64_t four[] = {4};
    ASSERT_EQ(DefineText(kT, 1, four, "", 0), 0);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ResetEngineState();
  }
};

// ---- element count --------------------------------------------------------

TEST_F(VariablesTest, ElementCountLimitsLeaveTheVariableAsItWas) {
  struct Row {
    std::vector<int64_t> dims;
    int32_t error;  // 0: accepted
    int64_t count;
  } rows[] = {
      {{2000, 2000}, 0, 4000000},
      {{2001, 2000}, 101100, 0},
      {{4000001}, 101100, 0},
      {{2, 2, 2, 2, 2, 2, 2, 2}, 0, 256},
      {{0}, 101110, 0},
      {{5, -1}, 101110, 0},
      {{-5, -5}, 101110, 0},               // the product of two negatives is positive: each factor is checked
      {{65536, 65536, 65536}, 101100, 0},  // would wrap 64 bits without the step-by-step check
      {{}, 101110, 0},
  };
  for (const Row& r : rows) {
    int64_t three[] = {3};
    ASSERT_EQ(DefineInteger(kD, 1, three, 9), 0);
    Reports().LastNumber = 0;
    int rc = DefineInteger(kD, static_cast<uint8_t>(r.dims.size()), r.dims.data(), 1);
    const Variable* v = FindVariable(kD);
    EXPECT_EQ(Reports().LastNumber, r.error) << r.dims.size();
    if (r.error == 0) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(v->count, r.count);
      EXPECT_EQ(v->dimensionCount, r.dims.size());
      EXPECT_EQ(v->integers[r.count - 1], 1);
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(v->count, 3);  // dims, count and storage unchanged
      EXPECT_EQ(v->dimensionCount, 1);
      EXPECT_EQ(v->dimensions[0], 3);
      EXPECT_EQ(v->integers[2], 9);
    }
  }
}

TEST_F(VariablesTest, DeclarationsThroughTheirSlots) {
  EXPECT_EQ(Declare(50, "d[2000, 2000]", "7"), 0);
  EXPECT_EQ(FindVariable(kD)->type, VAR_INTEGER);
  EXPECT_EQ(FindVariable(kD)->count, 4000000);
  EXPECT_EQ(FindVariable(kD)->integers[3999999], 7);
  EXPECT_EQ(Declare(50, "d[2001, 2000]", "7"), -1);
  EXPECT_EQ(Reports().LastNumber, 101100);
  EXPECT_EQ(FindVariable(kD)->count, 4000000);
  EXPECT_EQ(Declare(50, "d[0]", "7"), -1);
  EXPECT_EQ(Reports().LastNumber, 101110);
  EXPECT_EQ(Declare(50, "d[3 - 5]", "7"), -1);
  EXPECT_EQ(Reports().LastNumber, 101110);

  // A scalar is one dimension of 1; declaring again discards the old contents.
  EXPECT_EQ(Declare(25, "d", "2.5", 2), 0);
  const Variable* v = FindVariable(kD);
  EXPECT_EQ(v->type, VAR_REAL);
  EXPECT_EQ(v->dimensionCount, 1);
  EXPECT_EQ(v->dimensions[0], 1);
  EXPECT_EQ(v->reals[0], 2.5);
  EXPECT_FALSE(v->integers);

  EXPECT_EQ(Declare(92, "e[2, 3]", "\"ab\" + \"c\"", 3), 0);
  v = FindVariable(kE);
  EXPECT_EQ(v->type, VAR_TEXT);
  EXPECT_EQ(v->count, 6);
  EXPECT_EQ(Text(kE, 5), "abc");
  // 4,000,000 texts, each its own copy.
  EXPECT_EQ(Declare(92, "e[2000, 2000]", "\"xy\"", 3), 0);
  EXPECT_EQ(FindVariable(kE)->count, 4000000);
  EXPECT_EQ(SetElementText(kE, 3999999, "longer", 6), 0);
  EXPECT_EQ(Text(kE, 3999999), "longer");
  EXPECT_EQ(Text(kE, 3999998), "xy");
  // The declared variable reads back through the evaluator.
  EXPECT_EQ(Assign("i[0]", 0, "d + 1.25", 2), 0);
  EXPECT_EQ(FindVariable(kI)->integers[0], 3);
}

// ---- assignment ---------------------------------------------------------------

TEST_F(VariablesTest, IntegerOperators) {
  struct Row {
    int64_t start;
    uint8_t op;
    const char* value;
    int64_t expected;
  } rows[] = {
      {5, 0, "9", 9},
      {5, 1, "9", 14},
      {INT64_MAX, 1, "1", INT64_MIN},  // wraps
      {5, 2, "9", -4},
      {5, 3, "-3", -15},
      {-7, 4, "2", -3},  // truncating
      {7, 4, "0", 7},    // divide by 0: unchanged
      {INT64_MIN, 4, "-1", INT64_MIN},
      {-7, 5, "3", -1},
      {7, 5, "0", 7},
      {INT64_MIN, 5, "-1", 0},
      {7, 5, "-1", 0},
      {12, 6, "10", 8},
      {12, 7, "3", 15},
      {12, 8, "10", 6},
  };
  for (const Row& r : rows) {
    FindVariable(kI)->integers[3] = r.start;
    EXPECT_EQ(Assign("i[3]", r.op, r.value), 0) << int(r.op) << " " << r.value;
    EXPECT_EQ(FindVariable(kI)->integers[3], r.expected) << int(r.op) << " " << r.value;
    EXPECT_EQ(FindVariable(kI)->integers[2], 0);
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

TEST_F(VariablesTest, RealOperators) {
  struct Row {
    double start;
    uint8_t op;
    const char* value;
    double expected;
  } rows[] = {
      {1.5, 0, "2.25", 2.25},    {1.5, 1, "2.25", 3.75}, {1.5, 2, "2.25", -0.75}, {1.5, 3, "2.0", 3.0},
      {3.0, 4, "2.0", 1.5},      {3.0, 4, "0.0", 3.0},   {7.9, 5, "3.5", 1.0},  // remainder of the truncated values
      {7.5, 5, "0.0", 7.5},      {7.5, 5, "0.5", 7.5},  // truncates to 0: unchanged, not a division by zero
      {-9.2e18, 5, "-1.0", 0.0}, {12.7, 6, "10.2", 8.0}, {12.7, 7, "3.0", 15.0},  {12.7, 8, "10.0", 6.0},
  };
  for (const Row& r : rows) {
    FindVariable(kR)->reals[9] = r.start;
    EXPECT_EQ(Assign("r[9]", r.op, r.value, 2), 0) << int(r.op) << " " << r.value;
    EXPECT_DOUBLE_EQ(FindVariable(kR)->reals[9], r.expected) << int(r.op) << " " << r.value;
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

TEST_F(VariablesTest, ElementOutsideAndWrongKinds) {
  // Element 10 of 10 elements: the evaluator refuses the index (107010).
  EXPECT_EQ(Assign("i[10]", 0, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 107010);
  // Outside through the setters: unchanged, no message.
  Reports().LastNumber = 0;
  EXPECT_EQ(SetElementNumber(kI, 10, 5), 0);
  EXPECT_EQ(SetElementNumber(kI, -1, 5), 0);
  EXPECT_EQ(SetElementText(kT, 4, "x", 1), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  // Numbers into texts and texts into numbers.
  EXPECT_EQ(SetElementNumber(kT, 0, 5), -1);
  EXPECT_EQ(Reports().LastNumber, 101140);
  Reports().LastNumber = 0;
  EXPECT_EQ(SetElementText(kI, 0, "5", 1), -1);
  EXPECT_EQ(Reports().LastNumber, 101140);
  EXPECT_EQ(Assign("t[0]", 2, "\"x\"", 3), -1);
  EXPECT_EQ(Reports().LastNumber, 101140);
  // Real into an integer truncates; integer into a real converts.
  EXPECT_EQ(SetElementReal(kI, 1, -2.9), 0);
  EXPECT_EQ(FindVariable(kI)->integers[1], -2);
  EXPECT_EQ(SetElementNumber(kR, 1, 3), 0);
  EXPECT_EQ(FindVariable(kR)->reals[1], 3.0);
  // A read-only system variable.
  EXPECT_EQ(Assign("sys", 0, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 101150);
  // An operator byte beyond 8 is byte code the machine cannot run.
  EXPECT_EQ(Assign("i[0]", 9, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 900030);
}

TEST_F(VariablesTest, TextSetAndAppendAtTheEdge) {
  const std::string a4000(4000, 'a'), b95(95, 'b'), b96(96, 'b');
  struct Row {
    std::string start;
    uint8_t op;
    std::string value;
    std::string expected;
  } rows[] = {
      {"old", 0, "new", "new"},
      {"ab", 1, "cd", "abcd"},
      {a4000, 1, b95, a4000 + b95},  // 4095 bytes: kept
      {a4000, 1, b96, a4000},        // would reach 4096: unchanged
      {"", 0, std::string(4095, 'z'), std::string(4095, 'z')},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(SetElementText(kT, 2, r.start.data(), r.start.size()), 0);
    EXPECT_EQ(Assign("t[2]", r.op, "\"" + r.value + "\"", 3), 0);
    EXPECT_EQ(Text(kT, 2), r.expected) << r.start.size() << "+" << r.value.size();
    EXPECT_EQ(Text(kT, 1), "");
  }
  // A grown element keeps its neighbours intact; many growths stay correct.
  for (int k = 0; k < 2000; ++k) {
    std::string s(static_cast<size_t>(k % 300), static_cast<char>('a' + k % 26));
    ASSERT_EQ(SetElementText(kT, k % 4, s.data(), s.size()), 0);
    ASSERT_EQ(Text(kT, k % 4), s);
  }
}

TEST_F(VariablesTest, TextsSurviveTheRebuildOfTheirStorage) {
  // Growing 500 elements step by step leaves over 16 MB behind, which makes
  // the storage rebuild itself; every text must come through intact.
  int64_t dims[] = {500};
  ASSERT_EQ(DefineText(kE, 1, dims, "", 0), 0);
  std::string expected[500];
  for (size_t len = 100; len <= 4000; len += 100) {
    for (int k = 0; k < 500; ++k) {
      expected[k] = std::string(len, static_cast<char>('a' + (k + len / 100) % 26));
      ASSERT_EQ(SetElementText(kE, k, expected[k].data(), len), 0);
    }
  }
  for (int k = 0; k < 500; ++k) ASSERT_EQ(Text(kE, k), expected[k]) << k;
  // A text taken from the same variable is copied before anything moves.
  const char* inside = FindVariable(kE)->texts.Get(7);
  ASSERT_EQ(SetElementText(kE, 8, inside, 4000), 0);
  EXPECT_EQ(Text(kE, 8), expected[7]);
}

TEST_F(VariablesTest, WholeVariableAssignment) {
  FindVariable(kI)->integers[4] = 3;
  EXPECT_EQ(Assign("i", 1, "42"), 0);  // the operator does not apply to a whole variable
  for (int k = 0; k < 10; ++k) EXPECT_EQ(FindVariable(kI)->integers[k], 42);
  EXPECT_EQ(Assign("r", 0, "0.5", 2), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(FindVariable(kR)->reals[k], 0.5);
  EXPECT_EQ(Assign("t", 0, "\"xy\"", 3), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Text(kT, k), "xy");
  EXPECT_EQ(FindVariable(kT)->count, 4);
  // An undeclared user variable cannot be assigned.
  EXPECT_EQ(Assign("d", 0, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 108010);
}

TEST_F(VariablesTest, ReferenceNumbersAreChecked) {
  // ref[`i[2]] names i[2]; an assignment applies the operator there.
  FindVariable(kI)->integers[2] = 10;
  EXPECT_EQ(Assign("ref[`i[2]]", 1, "5"), 0);
  EXPECT_EQ(FindVariable(kI)->integers[2], 15);
  EXPECT_EQ(Assign("ref[1000, 3]", 0, "8"), 0);  // the two-index form
  EXPECT_EQ(FindVariable(kI)->integers[3], 8);
  EXPECT_EQ(Assign("reft[`t[1]]", 0, "\"q\"", 3), 0);
  EXPECT_EQ(Text(kT, 1), "q");
  // Reads: the element it names, 0 outside it or for a missing variable.
  EXPECT_EQ(Assign("i[0]", 0, "ref[`i[2]] + ref[1000, 99] + ref[1009, 0]"), 0);
  EXPECT_EQ(FindVariable(kI)->integers[0], 15);
  EXPECT_EQ(Assign("r[0]", 0, "refr[`i[3]]", 2), 0);
  EXPECT_EQ(FindVariable(kR)->reals[0], 8.0);
  // An element outside an integer variable: unchanged, no message.
  EXPECT_EQ(Assign("ref[1000, 10]", 0, "1"), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  // The wrong type, or no such variable: 108230.
  EXPECT_EQ(Assign("ref[`r[1]]", 0, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 108230);
  EXPECT_EQ(Assign("ref[1009, 0]", 0, "1"), -1);
  EXPECT_EQ(Reports().LastNumber, 108230);
  EXPECT_EQ(Assign("reft[`i[1]]", 0, "\"x\"", 3), -1);
  EXPECT_EQ(Reports().LastNumber, 108230);
}

// ---- ovv.obn -------------------------------------------------------------------

VariableDefinition Def(int8_t scope, uint8_t category, uint16_t script, uint16_t number, uint8_t type,
                       std::vector<int32_t> dims) {
  VariableDefinition d;
  d.scope = scope;
  d.category = category;
  d.scriptNumber = script;
  d.variableNumber = number;
  d.type = type;
  d.dimensions = std::move(dims);
  return d;
}

VariableFile Fixture() {
  VariableFile f;
  auto a = Def(SCOPE_GLOBAL, 1, 0, kI, VARIABLE_INTEGER, {3});
  a.initialInteger = -4;
  auto b = Def(SCOPE_GLOBAL_ALSO, 2, 0, kR, VARIABLE_REAL, {2, 2});
  b.initialReal = 1.5;
  auto c = Def(SCOPE_SCRIPT, 1, 7, kT, VARIABLE_TEXT, {2});
  std::string error;
  EXPECT_EQ(assembler::CompileExpression("\"in\" + \"it\"", Resolve, &c.initialText, &error, nullptr), 0) << error;
  auto d = Def(SCOPE_SCRIPT, 1, 8, kD, VARIABLE_INTEGER, {1});
  d.initialInteger = 8;
  f.definitions = {a, b, c, d};
  return f;
}

TEST_F(VariablesTest, DefinitionsPerKeyAndReset) {
  Variables().definitions = Fixture();
  ASSERT_EQ(ApplyDefinitions(-1), 0);
  EXPECT_EQ(FindVariable(kI)->count, 3);
  EXPECT_EQ(FindVariable(kI)->integers[2], -4);
  EXPECT_EQ(FindVariable(kR)->count, 4);
  EXPECT_EQ(FindVariable(kR)->reals[3], 1.5);
  EXPECT_EQ(FindVariable(kR)->category, 2);
  EXPECT_EQ(Text(kT, 0), "");  // script 7's variable is not touched yet
  EXPECT_EQ(FindVariable(kD)->type, VAR_EMPTY);

  ASSERT_EQ(ApplyDefinitions(7), 0);
  EXPECT_EQ(FindVariable(kT)->count, 2);
  EXPECT_EQ(Text(kT, 1), "init");
  EXPECT_EQ(FindVariable(kD)->type, VAR_EMPTY);

  // Reset: scope 1 only, by type and category.
  FindVariable(kI)->integers[0] = 99;
  FindVariable(kR)->reals[0] = 99;
  ASSERT_EQ(ResetGlobalVariables(1u << 1), 0);  // integers of category 2: none
  EXPECT_EQ(FindVariable(kI)->integers[0], 99);
  ASSERT_EQ(ResetGlobalVariables(0xFFF), 0);
  EXPECT_EQ(FindVariable(kI)->integers[0], -4);
  EXPECT_EQ(FindVariable(kR)->reals[0], 99);  // scope 3 is not reset

  // A number beyond the table ends the walk with 900070.
  Variables().definitions.definitions.insert(Variables().definitions.definitions.begin(),
                                             Def(SCOPE_GLOBAL, 1, 0, 1011, VARIABLE_INTEGER, {1}));
  FindVariable(kI)->integers[0] = 99;
  EXPECT_EQ(ApplyDefinitions(-1), -1);
  EXPECT_EQ(Reports().LastNumber, 900070);
  EXPECT_EQ(FindVariable(kI)->integers[0], 99);
}

TEST_F(VariablesTest, LoaderOnFixtures) {
  std::vector<uint8_t> good;
  ASSERT_EQ(BuildVariableFile(Fixture(), &good), 0);
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  std::vector<uint8_t> badType = good;
  badType[10 + 6] = 4;
  std::vector<uint8_t> tooMany = good;
  tooMany[8] = 5;  // one definition more than the file holds
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
    const char* detail;
  } rows[] = {{"good", good, 0, ""},
              {"cut", cut, 104010, "its initial value runs past the end"},
              {"type", badType, 104010, "definition 0 at offset 10: type 4, not 1-3"},
              {"count", tooMany, 104010, "definition 4 at offset 105: cut short"}};
  for (const Row& r : rows) {
    test::TempFolder folder;
    test::WriteFileAt(folder.path(), "ovbin/ovv.obn", std::string(r.bytes.begin(), r.bytes.end()));
    test::ScopedGameFolder game(folder.path());
    Reports().showDialog = [](std::string_view) {};
    ResetVariableTable(1010);
    EXPECT_EQ(LoadVariableDefinitions(), r.error ? -1 : 0) << r.what;
    EXPECT_EQ(Reports().LastNumber, r.error) << r.what;
    EXPECT_EQ(Runtime().FatalReported.load(), r.error != 0) << r.what;
    EXPECT_NE(Reports().LastText.find(r.detail), std::string::npos) << Reports().LastText;
    if (r.error == 0) {
      EXPECT_EQ(Variables().definitions, Fixture());
      EXPECT_EQ(ApplyDefinitions(-1), 0);
      EXPECT_EQ(FindVariable(kI)->integers[1], -4);
    }
  }
  test::TempFolder empty;
  test::ScopedGameFolder game(empty.path());
  EXPECT_EQ(LoadVariableDefinitions(), -1);
  EXPECT_EQ(Reports().LastNumber, 104060);
}

}  // namespace
}  // namespace orv
