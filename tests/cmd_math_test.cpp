// The computation commands: every CmdMath selector and its choice order, the
// random range (including the full int64 span), CRC-32 and the integer
// formula; CmdDepthProjection's two paths and its skipped elements.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "tests/instruction_fixture.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

// ---- a small variable table that can be written ---------------------------

struct Var {
  uint8_t type;
  std::vector<int64_t> ints;
  std::vector<double> reals;
};
std::map<uint16_t, Var>* g_vars;

const std::map<std::string, uint16_t> kNames = {
    {"ri", 1000},  // integer[8]
    {"rr", 1001},  // real[8]
    {"rt", 1002},  // text[1]
    {"P", 1003},   // integer[8]
    {"Q", 1004},   // real[35]
    {"Qs", 1005},  // real[33]: no elements 33, 34
};

Var* Find(uint16_t n) {
  auto it = g_vars->find(n);
  return it == g_vars->end() ? nullptr : &it->second;
}
size_t Size(const Var& v) { return v.type == VAR_INTEGER ? v.ints.size() : v.type == VAR_REAL ? v.reals.size() : 1; }

uint8_t FakeType(void*, uint16_t n) {
  Var* v = Find(n);
  return v ? v->type : uint8_t{VAR_EMPTY};
}
uint32_t FakeDims(void*, uint16_t n, int64_t sizes[kMaxDimensions]) {
  Var* v = Find(n);
  if (!v) return 0;
  sizes[0] = static_cast<int64_t>(Size(*v));
  return 1;
}
int64_t ReadInt(void*, uint16_t n, int64_t e) { return Find(n)->ints.at(static_cast<size_t>(e)); }
double ReadReal(void*, uint16_t n, int64_t e) { return Find(n)->reals.at(static_cast<size_t>(e)); }
size_t ReadText(void*, uint16_t, int64_t, char* out) {
  out[0] = 0;
  return 0;
}

int SetReal(void*, uint16_t n, int64_t e, double value) {
  Var* v = Find(n);
  if (!v || e < 0 || static_cast<size_t>(e) >= Size(*v)) return 0;
  if (v->type == VAR_TEXT) return ReportScriptError(101140, true);
  if (v->type == VAR_INTEGER) v->ints[static_cast<size_t>(e)] = TruncateToInteger(value);
  if (v->type == VAR_REAL) v->reals[static_cast<size_t>(e)] = value;
  return 0;
}
int SetNumber(void*, uint16_t n, int64_t e, int64_t value) {
  Var* v = Find(n);
  if (!v || e < 0 || static_cast<size_t>(e) >= Size(*v)) return 0;
  if (v->type == VAR_INTEGER) v->ints[static_cast<size_t>(e)] = value;
  if (v->type == VAR_REAL) v->reals[static_cast<size_t>(e)] = static_cast<double>(value);
  return 0;
}

bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  auto it = kNames.find(std::string(name));
  if (it == kNames.end()) return false;
  *info = {it->second, static_cast<assembler::ValueType>(Find(it->second)->type), 0};
  return true;
}

// An instruction of this test's variables.
struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

class CmdMathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    vars_ = {{1000, {VAR_INTEGER, std::vector<int64_t>(8, -77), {}}},
             {1001, {VAR_REAL, {}, std::vector<double>(8, -77.0)}},
             {1002, {VAR_TEXT, {}, {}}},
             {1003, {VAR_INTEGER, std::vector<int64_t>(8, 0), {}}},
             {1004, {VAR_REAL, {}, std::vector<double>(35, 0.0)}},
             {1005, {VAR_REAL, {}, std::vector<double>(33, 0.0)}}};
    g_vars = &vars_;
    VariableAccess a;
    a.type = FakeType;
    a.dimensions = FakeDims;
    a.readInteger = ReadInt;
    a.readReal = ReadReal;
    a.readText = ReadText;
    SetVariableAccess(a);
    Interpreter().writer = {nullptr, SetReal, SetNumber};
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    g_vars = nullptr;
    ResetEngineState();
  }
  std::map<uint16_t, Var> vars_;
};

// Math: result rr[1], or ri[1] for integer results; selector number s.
Instruction Math(int selector, const char* x, uint8_t xType = 1, const char* y = nullptr, uint8_t yType = 1,
                 const char* text = nullptr, const char* result = "rr[1]") {
  Instruction in;
  in.Arg(0, result);
  if (x) in.Arg(1, x, xType);
  if (y) in.Arg(2, y, yType);
  if (text) in.Arg(3, text, 3);
  in.Arg(static_cast<uint8_t>(selector), "0");
  return in;
}

TEST_F(CmdMathTest, RealFunctions) {
  struct Row {
    int selector;
    const char* x;
    uint8_t xType;
    const char* y;
    double expected;
  } rows[] = {
      {4, "1/2", 1, nullptr, std::sin(0.5)},  // sin and cos take real arithmetic whatever the type
      {7, "1/2", 1, nullptr, std::cos(0.5)},
      {10, "1/2", 1, nullptr, 0.0},  // the others their own type: tan 0
      {10, "0.5", 2, nullptr, std::tan(0.5)},
      {5, "0.5", 2, nullptr, std::asin(0.5)},
      {8, "0.5", 2, nullptr, std::acos(0.5)},
      {6, "1.5", 2, nullptr, std::sinh(1.5)},
      {9, "1.5", 2, nullptr, std::cosh(1.5)},
      {13, "0.5", 2, nullptr, std::tanh(0.5)},
      {11, "2", 1, nullptr, std::atan(2.0)},
      {12, "1", 1, "2", std::atan2(1.0, 2.0)},  // the angle of (y, x)
      {14, "2", 1, nullptr, std::sqrt(2.0)},
      {15, "-2.5", 2, nullptr, 2.5},  // abs of a real keeps its fraction
      {15, "-7", 1, nullptr, 7.0},
      {15, "-2.5", 4, nullptr, 2.5},
      {16, "1", 1, nullptr, std::exp(1.0)},
      {17, "10", 1, nullptr, std::log(10.0)},
      {18, "1000", 1, nullptr, 3.0},
      {19, "2", 1, "10", 1024.0},
      {19, nullptr, 1, "3", 0.0},  // x not given: 0
  };
  for (const Row& r : rows) {
    std::string what = std::to_string(r.selector) + " " + (r.x ? r.x : "-");
    vars_[1001].reals[1] = -77;
    EXPECT_EQ(Math(r.selector, r.x, r.xType, r.y).Run(60), 0) << what;
    EXPECT_DOUBLE_EQ(vars_[1001].reals[1], r.expected) << what;
    EXPECT_EQ(Reports().LastNumber, 0) << what;
  }
  // Into an integer element the real is truncated; into a text element it is an error.
  EXPECT_EQ(Math(14, "10", 1, nullptr, 1, nullptr, "ri[2]").Run(60), 0);
  EXPECT_EQ(vars_[1000].ints[2], 3);
  Math(14, "10", 1, nullptr, 1, nullptr, "rt").Run(60);
  EXPECT_EQ(Reports().LastNumber, 101140);
}

TEST_F(CmdMathTest, TheFirstSelectorInItsOrderChooses) {
  Instruction in = Math(14, "0.25", 2);  // sqrt ...
  in.Arg(10, "0");                       // ... but tan comes first
  in.Arg(5, "0");                        // and asin after tan
  ASSERT_EQ(in.Run(60), 0);
  EXPECT_DOUBLE_EQ(vars_[1001].reals[1], std::tan(0.25));
  // Without a selector nothing is written; without a result neither.
  Instruction none;
  none.Arg(0, "rr[1]").Arg(1, "5");
  vars_[1001].reals[1] = -77;
  EXPECT_EQ(none.Run(60), 0);
  Instruction noResult;
  noResult.Arg(1, "5").Arg(14, "0");
  EXPECT_EQ(noResult.Run(60), 0);
  EXPECT_EQ(vars_[1001].reals[1], -77);
}

TEST_F(CmdMathTest, TextFunctions) {
  struct Row {
    int selector;
    const char* text;
    int64_t expected;
  } rows[] = {
      {21, "\"abc\"", 891568578},
      {21, "\"\"", 0},
      {21, "\"The quick brown fox jumps over the lazy dog\"", 0x414FA339},
      {22, "\"2+3*4\"", 14},
      {22, "\"(1+2\"", 3},
      {22, "\"7/0\"", 7},
      {22, "\"3*-2\"", -2},  // the factor after * is 0, then 2 is subtracted
      {22, "\" -3 * 2 \"", -6},
      {22, "\"-7/2\"", -3},
      {22, "\"-7%2\"", -1},
      {22, "\"7%0\"", 7},
      {22, "\"2*(3+4)*2\"", 28},
      {22, "\"10-2-3\"", 5},
      {22, "\"2+\"", 2},  // an operator with nothing after it ends the formula
      {22, "\"5*\"", 5},
      {22, "\"4\\n+5\"", 4},  // a line feed ends the input
      {22, "\"4\\t+ 5\"", 9},
      {22, "\"12abc\"", 12},  // the rest is ignored
      {22, "\"x\"", 0},
      {22, "\"\"", 0},
      {22, "\"9223372036854775807+1\"", INT64_MIN},
      {22, "\"0-9223372036854775807-1\"", INT64_MIN},
      {22, "\"(0-9223372036854775807-1)/(0-1)\"", INT64_MIN},
      {22, "\"(0-9223372036854775807-1)%(0-1)\"", 0},
  };
  for (const Row& r : rows) {
    vars_[1000].ints[1] = -77;
    EXPECT_EQ(Math(r.selector, nullptr, 1, nullptr, 1, r.text, "ri[1]").Run(60), 0) << r.text;
    EXPECT_EQ(vars_[1000].ints[1], r.expected) << r.text;
  }
  // Deep nesting stays inside the 4095 bytes of a text.
  std::string deep = "\"" + std::string(4000, '(') + "5\"";
  EXPECT_EQ(Math(22, nullptr, 1, nullptr, 1, deep.c_str(), "ri[1]").Run(60), 0);
  EXPECT_EQ(vars_[1000].ints[1], 5);
  // An integer result into a real element.
  EXPECT_EQ(Math(21, nullptr, 1, nullptr, 1, "\"abc\"").Run(60), 0);
  EXPECT_EQ(vars_[1001].reals[1], 891568578.0);
}

TEST_F(CmdMathTest, RandomRanges) {
  struct Row {
    const char* x;
    const char* y;
    int64_t lo, hi;
  } rows[] = {
      {"5", "5", 5, 5},
      {"9", "3", 3, 9},
      {"-2", "2", -2, 2},
      {"0x7FFFFFFFFFFFFFFF", "0x7FFFFFFFFFFFFFFE", INT64_MAX - 1, INT64_MAX},
      {"0x8000000000000000", "0x7FFFFFFFFFFFFFFF", INT64_MIN, INT64_MAX},  // the full span: no division by zero
  };
  for (const Row& r : rows) {
    Runtime().Random.seed(5489u);
    std::mt19937 reference(5489u);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(Math(20, r.x, 1, r.y, 1, nullptr, "ri[1]").Run(60), 0) << r.x;
      int64_t v = vars_[1000].ints[1];
      EXPECT_GE(v, r.lo) << r.x;
      EXPECT_LE(v, r.hi) << r.x;
      sawLo |= v == r.lo;
      sawHi |= v == r.hi;
      // lo + (r mod span) in unsigned 64 bits
      uint64_t span = static_cast<uint64_t>(r.hi) - static_cast<uint64_t>(r.lo) + 1;
      uint64_t draw = static_cast<uint32_t>(reference());
      EXPECT_EQ(v, static_cast<int64_t>(static_cast<uint64_t>(r.lo) + (span ? draw % span : draw))) << r.x;
    }
    if (static_cast<uint64_t>(r.hi) - static_cast<uint64_t>(r.lo) < 10) {
      EXPECT_TRUE(sawLo && sawHi) << r.x;
    }
  }
}

// ---- CmdDepthProjection ----------------------------------------------------

TEST_F(CmdMathTest, DepthProjection) {
  auto& P = vars_[1003].ints;
  auto& Q = vars_[1004].reals;
  Instruction in;
  in.Arg(0, "P").Arg(1, "Q");

  // Fixed position: X = Q13 - Q18 * Q16 / 100, U = Q16.
  P[7] = 1;
  Q[13] = 100, Q[18] = 10, Q[16] = 50, Q[14] = 20, Q[19] = 4, Q[17] = 25;
  ASSERT_EQ(in.Run(61), 0);
  EXPECT_DOUBLE_EQ(Q[31], 95);
  EXPECT_DOUBLE_EQ(Q[32], 19);
  EXPECT_DOUBLE_EQ(Q[33], 50);
  EXPECT_DOUBLE_EQ(Q[34], 25);

  // Projected, all of Q 0 but the scales: half of P5 and P6.
  for (double& q : Q) q = 0;
  P = {0, 0, 0, 0, 0, 300, 41, 0};
  Q[16] = Q[17] = 100;
  ASSERT_EQ(in.Run(61), 0);
  EXPECT_DOUBLE_EQ(Q[31], 150);
  EXPECT_DOUBLE_EQ(Q[32], 20.5);
  EXPECT_DOUBLE_EQ(Q[33], 100);
  EXPECT_DOUBLE_EQ(Q[34], 100);

  // The layer path (P1 != P2) with and without its own depth (P4), worked by hand.
  struct Row {
    int64_t p4;
    double x, y, u;
  } rows[] = {
      // d = 0, S = 2^((100-0)/100) = 2, T = 2^((100-100)/100) = 1
      // X = (6 - 2 - 1*1)*2 + 0 + 0 = 6; + Q9*S = 4 -> 10; + (Q13*Q20 - Q18)*T = 3 -> 13; + Q18*(100-Q16)*T/100 = 0
      {0, 13, 0, 100},
      // T = 2^((100-200)/100) = 0.5: + ((3+1)*1 - 0 - 2)*0.5 = 1 -> 11; U = 100 * 0.5
      {1, 11, 0, 50},
  };
  for (const Row& r : rows) {
    for (double& q : Q) q = 0;
    P = {0, 1, 2, 0, r.p4, 0, 0, 0};
    Q[27] = 100, Q[8] = 0, Q[15] = 100, Q[24] = 200;
    Q[6] = 6, Q[9] = 2, Q[3] = 1, Q[20] = 1, Q[13] = 3, Q[22] = 1, Q[25] = 2;
    Q[16] = 100, Q[17] = 100;
    ASSERT_EQ(in.Run(61), 0) << r.p4;
    EXPECT_DOUBLE_EQ(Q[31], r.x) << r.p4;
    EXPECT_DOUBLE_EQ(Q[32], r.y) << r.p4;
    EXPECT_DOUBLE_EQ(Q[33], r.u) << r.p4;
  }

  // A missing argument: nothing; a short Q: the elements it lacks are skipped.
  for (double& q : Q) q = -1;
  Instruction half;
  half.Arg(1, "Q");
  EXPECT_EQ(half.Run(61), 0);
  EXPECT_EQ(Q[31], -1);
  auto& S = vars_[1005].reals;
  P = {0, 0, 0, 0, 0, 0, 0, 1};
  S[13] = 100, S[16] = 50, S[17] = 60;
  Instruction shortQ;
  shortQ.Arg(0, "P").Arg(1, "Qs");
  EXPECT_EQ(shortQ.Run(61), 0);
  EXPECT_DOUBLE_EQ(S[31], 100);
  EXPECT_DOUBLE_EQ(S[32], 0);
  EXPECT_EQ(Reports().LastNumber, 0);
}

}  // namespace
}  // namespace orv
