// The expression evaluator: every opcode and operator row, the modes and
// entry points, conversions, element and reference reads, declaration mode,
// the load-time form, and refusal of malformed byte code. Expressions are
// compiled from readable source by the title assembler; malformed code is
// written by hand.
#include "script/expression_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "format/expression_code.h"
#include "runtime/report.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

using assembler::ValueType;
using assembler::VariableInfo;

// ---- a small variable table ------------------------------------------------

struct FakeVariable {
  const char* name;
  uint16_t number;
  uint8_t type;
  std::vector<int64_t> dims;
  std::vector<int64_t> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
};

// Numbers above this make FakeType report VAR_OUTSIDE, so `@var(1011)` is one past the table while
// 1009 (`ghost`) is inside it but unlisted.
constexpr uint16_t kHighestVariable = 1010;  // the table holds 0..1010

// The table is built once, on the first call, and every callback below searches this same vector.
const std::vector<FakeVariable>& Variables() {
  static const std::vector<FakeVariable> vars = [] {
    std::vector<FakeVariable> v = {
        {"n", 1000, VAR_INTEGER, {1}, {7}, {}, {}},
        {"r", 1001, VAR_REAL, {1}, {}, {2.5}, {}},
        {"t", 1002, VAR_TEXT, {1}, {}, {}, {"abc"}},
        {"m", 1003, VAR_INTEGER, {3, 4}, {}, {}, {}},
        {"rm", 1004, VAR_REAL, {2}, {}, {0.5, 1.5}, {}},
        {"tm", 1005, VAR_TEXT, {3}, {}, {}, {"x0", "x1", "x2"}},
        {"big", 1006, VAR_INTEGER, {2}, {INT64_MIN, -1}, {}, {}},
        {"long", 1007, VAR_TEXT, {1}, {}, {}, {std::string(4000, 'x')}},
        {"pi", 10, VAR_REAL, {1}, {}, {}, {}},
        {"cmd", 12, VAR_TEXT, {9}, {}, {}, {}},
        {"ref", 50, VAR_INTEGER, {1}, {}, {}, {}},
        {"reft", 52, VAR_TEXT, {1}, {}, {}, {}},
        {"reftype", 70, VAR_INTEGER, {1}, {}, {}, {}},
        {"counter", 144, VAR_INTEGER, {1}, {}, {}, {}},
        {"grid", 280, VAR_INTEGER, {4, 32}, {}, {}, {}},
    };
    // Entry 3 is `m` (3 by 4), filled row-major with 100 to 111, so m[r, c] reads 100 + 4r + c;
    // for example m[1, 2] is 100 + 6 = 106.
    for (int e = 0; e < 12; ++e) v[3].ints.push_back(100 + e);
    return v;
  }();
  return vars;
}

// Names known to the compiler but not to the table: a declared-nowhere
// user variable inside the table, and an undefined system variable.
const FakeVariable kGhost = {"ghost", 1009, VAR_EMPTY, {}, {}, {}, {}};
// Number 200 is not in the table, so FakeType reports VAR_EMPTY for it and FakeInteger returns
// kWildRead; the tests expect an unknown system variable to be read that way rather than refused.
const FakeVariable kUndefinedSystem = {"undef", 200, VAR_EMPTY, {}, {}, {}, {}};

// Linear search over the table; returns nullptr for any number not listed, such as 1009 or 200.
const FakeVariable* Find(uint16_t number) {
  for (const auto& v : Variables())
    if (v.number == number) return &v;
  return nullptr;
}

// Three outcomes: VAR_OUTSIDE above 1010, the listed type for table entries, and VAR_EMPTY for an
// unlisted number inside the range.
uint8_t FakeType(void*, uint16_t number) {
  if (number > kHighestVariable) return VAR_OUTSIDE;
  const FakeVariable* v = Find(number);
  return v ? v->type : uint8_t{VAR_EMPTY};
}

// Copies one size per dimension into `sizes` and returns how many there are, so an unlisted
// variable reports 0 dimensions; `m` reports 2 with sizes {3, 4}.
uint32_t FakeDimensions(void*, uint16_t number, int64_t sizes[kMaxDimensions]) {
  const FakeVariable* v = Find(number);
  if (!v) return 0;
  for (size_t j = 0; j < v->dims.size(); ++j) sizes[j] = v->dims[j];
  return static_cast<uint32_t>(v->dims.size());
}

// User variables through a reference number (system variables 50-52, 70).
const FakeVariable* Referenced(int64_t element, int64_t* index) {
  // A reference number holds the variable in its upper 32 bits and the element in its lower 32;
  // for example (1003 << 32) + 6 decodes to m's element 6.
  uint64_t e = static_cast<uint64_t>(element);
  *index = static_cast<int64_t>(e & 0xFFFFFFFFu);
  // Only user numbers 1000 to 0xFFFF decode to a variable; the upper bound is needed because the
  // shifted value can reach 2^32 - 1.
  if ((e >> 32) < 1000 || (e >> 32) > 0xFFFF) return nullptr;
  return Find(static_cast<uint16_t>(e >> 32));
}

// A user element the evaluator should never ask for reads as this.
constexpr int64_t kWildRead = -999999;

// System variable 50 reads an integer element through a reference number, and 70 returns the
// referenced variable's type; everything else reads the table directly.
int64_t FakeInteger(void*, uint16_t number, int64_t element) {
  if (number == 50) {
    int64_t index;
    const FakeVariable* v = Referenced(element, &index);
    // `index` comes from the low 32 bits, so it is never negative and only the upper bound needs
    // checking; a missing or non-integer target reads as 0.
    if (!v || v->type != VAR_INTEGER || index >= static_cast<int64_t>(v->ints.size())) return 0;
    // Records the element actually read, which the reference-state test expects as the result,
    // e.g. 1003 and 8 for ref[`m[2, 0]].
    RecordVariableReference(v->number, index);
    return v->ints[index];
  }
  if (number == 70) {
    int64_t index;
    const FakeVariable* v = Referenced(element, &index);
    return v ? v->type : 0;
  }
  // These two return the flat element times ten, so a test can see the element the evaluator
  // computed: grid[1, 2] is 1 * 32 + 2 = 34, read as 340.
  if (number == 144 || number == 280) return element * 10;
  const FakeVariable* v = Find(number);
  // Out-of-range or unlisted reads give kWildRead, so any read the evaluator should have refused
  // shows up as this value in a test.
  if (!v || element < 0 || element >= static_cast<int64_t>(v->ints.size())) return kWildRead;
  return v->ints[element];
}

// System variable 10 is a fixed real; other numbers read the real elements, with kWildRead for
// reads outside the table.
double FakeReal(void*, uint16_t number, int64_t element) {
  if (number == 10) return 3.141592653589793;
  const FakeVariable* v = Find(number);
  if (!v || element < 0 || element >= static_cast<int64_t>(v->reals.size())) return kWildRead;
  return v->reals[element];
}

// Writes the text plus a terminating NUL into `out` and returns the length without the NUL, so
// `out` needs room for one more byte than the text.
size_t FakeText(void*, uint16_t number, int64_t element, char* out) {
  std::string text;
  // Variable 12 makes up its text from the element, so cmd[2] reads "arg2" without any stored
  // data.
  if (number == 12) {
    text = "arg" + std::to_string(element);
  } else if (number == 52) {
    int64_t index;
    const FakeVariable* v = Referenced(element, &index);
    // A reference to a non-text variable or an element past the end leaves the text empty, and
    // nothing is recorded.
    if (v && v->type == VAR_TEXT && index < static_cast<int64_t>(v->texts.size())) {
      RecordVariableReference(v->number, index);
      text = v->texts[index];
    }
  } else {
    const FakeVariable* v = Find(number);
    // Reads outside a text variable give "WILD", playing the role kWildRead has for numbers.
    text = v && element >= 0 && element < static_cast<int64_t>(v->texts.size()) ? v->texts[element] : "WILD";
  }
  memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return text.size();
}

// Bundles the five callbacks; SetUp installs this set before each test, and only the test that
// installs an empty VariableAccess runs without it.
VariableAccess FakeAccess() {
  VariableAccess a;
  a.type = FakeType;
  a.dimensions = FakeDimensions;
  a.readInteger = FakeInteger;
  a.readReal = FakeReal;
  a.readText = FakeText;
  return a;
}

// The compiler sees every name with unchecked index counts, so tests can
// give any number of indices.
bool Resolve(std::string_view name, VariableInfo* info) {
  // An empty type is presented to the compiler as Integer, so `ghost` and `undef` compile and the
  // fault, if any, comes only at evaluation.
  auto fill = [&](const FakeVariable& v) {
    *info = VariableInfo{v.number, v.type == VAR_EMPTY ? ValueType::Integer : static_cast<ValueType>(v.type), 0};
    return true;
  };
  for (const auto& v : Variables())
    if (name == v.name) return fill(v);
  // These two are checked after the table, so they resolve even though Find never returns them.
  if (name == kGhost.name) return fill(kGhost);
  if (name == kUndefinedSystem.name) return fill(kUndefinedSystem);
  return false;
}

// `target` selects compilation as an assignment target; a failed compile is reported through
// EXPECT_EQ, and whatever code was produced is still returned.
std::vector<uint8_t> Compile(std::string_view source, bool target = false) {
  std::vector<uint8_t> code;
  std::string error;
  size_t column = 0;
  int rc = target ? assembler::CompileAssignTarget(source, Resolve, &code, &error, &column)
                  : assembler::CompileExpression(source, Resolve, &code, &error, &column);
  EXPECT_EQ(rc, 0) << source << ": " << error << " at " << column;
  return code;
}

// ---- hand-written records ------------------------------------------------

struct Code {
  // Each record is an opcode byte, a 16-bit little-endian operand length, then the operand bytes.
  std::vector<uint8_t> bytes;
  // The length is taken from the operand list, so records built here are always well formed unless
  // Raw adds bytes.
  Code& Op(uint8_t opcode, std::initializer_list<uint8_t> operand = {}) {
    bytes.push_back(opcode);
    bytes.push_back(static_cast<uint8_t>(operand.size()));
    bytes.push_back(static_cast<uint8_t>(operand.size() >> 8));
    bytes.insert(bytes.end(), operand);
    return *this;
  }
  Code& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // A one-byte integer literal; the value is stored as its two's-complement byte, so -1 becomes
  // 0xFF.
  Code& Int(int8_t v) { return Op(EXPR_INT8, {static_cast<uint8_t>(v)}); }
  // Variable records carry a three-byte operand: the prefix byte, then the variable number low
  // byte first; for example 1000 becomes {prefix, 0xE8, 0x03}.
  Code& Var(uint8_t opcode, uint16_t number, uint8_t prefix = 0) {
    return Op(opcode, {prefix, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)});
  }
};

// ---- the fixture -----------------------------------------------------------

enum class Kind { Integer, Real, Text };

// What Run found in value slot 0 after one evaluation, plus the report number raised, 0 if none.
struct Outcome {
  Kind kind;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  int32_t error = 0;
};

class ExpressionTest : public ::testing::Test {
 protected:
  // Resets the engine, silences report dialogs and installs the fake table; stderr is captured so
  // fatal reports do not clutter test output.
  void SetUp() override {
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    SetVariableAccess(FakeAccess());
    testing::internal::CaptureStderr();  // every fatal report writes a line
  }
  // Discards the captured output and resets again so no test sees another's evaluator state.
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ResetEngineState();
  }

  // Runs code through the entry of `mode` (1 EvalInteger type 1, 2 EvalReal
  // type 2, 3 and 4 EvalText of type 3 and 4) and reads what slot 0 holds.
  static Outcome Run(int mode, const std::vector<uint8_t>& code) {
    // Both are cleared so the checks below see only what this evaluation reported.
    Reports().LastNumber = 0;
    Runtime().QuitRequested = false;
    Outcome o;
    char text[kTextBufferSize];
    int64_t i = 0;
    double r = 0;
    size_t n = 0;
    switch (mode) {
      case 1:
        i = EvalInteger(1, code.data(), code.size());
        break;
      case 2:
        r = EvalReal(2, code.data(), code.size());
        break;
      default:
        n = EvalText(static_cast<uint8_t>(mode), text, code.data(), code.size());
        break;
    }
    // The result is read from the evaluator's own stack, not only from the entry point, so each
    // mode's return value can be checked against slot 0.
    const ValueStack& st = Expressions().stack;
    o.error = Reports().LastNumber;
    // A fatal report and a quit request must come together: neither may happen without the other.
    EXPECT_EQ(Runtime().QuitRequested, o.error != 0);
    // A nonzero text index marks slot 0 as holding a text; index 0 means it holds a number.
    if (st.textIndex[0] != 0) {
      o.kind = Kind::Text;
      o.text.assign(st.texts[st.textIndex[0]].get(), st.textLength[st.textIndex[0]]);
      if (mode >= 3) {
        EXPECT_EQ(std::string(text, n), o.text);
      }
    } else if (mode == 2 || mode == 4) {
      o.kind = Kind::Real;
      o.real = st.reals[0];
      if (mode == 2) {
        // The comparison is bitwise, so a NaN or a negative zero must match exactly, which
        // EXPECT_EQ on doubles would not check.
        EXPECT_EQ(std::memcmp(&r, &o.real, sizeof r), 0);
      }
    } else {
      o.kind = Kind::Integer;
      o.integer = st.integers[0];
      if (mode == 1) {
        EXPECT_EQ(i, o.integer);
      }
    }
    // A text entry point given a numeric result must return length 0.
    if (mode >= 3 && o.kind != Kind::Text) {
      EXPECT_EQ(n, 0u);  // not a text: the empty text
    }
    return o;
  }
};

struct Case {
  int mode;
  const char* source;
  Kind kind;
  int64_t integer;
  double real;
  std::string text;
  int32_t error;
};
// Short builders for expected cases, one per result kind; the error argument defaults to no
// report.
Case I(int mode, const char* s, int64_t v, int32_t error = 0) { return {mode, s, Kind::Integer, v, 0, "", error}; }
Case R(int mode, const char* s, double v, int32_t error = 0) { return {mode, s, Kind::Real, 0, v, "", error}; }
Case T(int mode, const char* s, std::string v, int32_t error = 0) { return {mode, s, Kind::Text, 0, 0, v, error}; }

// A kind mismatch is reported once and the value check is skipped, since the fields of the other
// kind are meaningless.
void Expect(const Case& c, const Outcome& o, const std::string& what) {
  EXPECT_EQ(o.error, c.error) << what;
  EXPECT_EQ(static_cast<int>(o.kind), static_cast<int>(c.kind)) << what;
  if (o.kind != c.kind) return;
  switch (c.kind) {
    case Kind::Integer:
      EXPECT_EQ(o.integer, c.integer) << what;
      break;
    case Kind::Real:
      EXPECT_DOUBLE_EQ(o.real, c.real) << what;
      break;
    case Kind::Text:
      EXPECT_EQ(o.text, c.text) << what;
      break;
  }
}

// The value the tests expect whenever a conversion to integer fails (NaN, out of range) or integer
// arithmetic wraps to the lowest value.
const int64_t kMin = INT64_MIN;

TEST_F(ExpressionTest, LiteralsAndVariableReadsInEachMode) {
  // Worked values: `n is 1000 << 32; #m[1, 2] is (1003 << 32) + 6; m[rm[1], 0] truncates 1.5 to 1
  // and reads 104; m[m[0, 0] - 99, 1] reads m[1, 1] = 105.
  const Case cases[] = {
      I(1, "42", 42),
      I(1, "-7", -7),
      I(1, "300", 300),
      I(1, "-40000", -40000),
      I(1, "5000000000", 5000000000),
      I(1, "@B(-1)", -1),
      I(1, "@W(-2)", -2),
      I(1, "@I(-3)", -3),
      I(1, "1.9", 1),
      I(1, "-1.9", -1),                      // F in integer slots: toward zero
      I(1, "@F(0x7FF8000000000000)", kMin),  // NaN
      I(1, "1e300", kMin),                   // outside int64
      R(2, "1.5", 1.5),
      R(2, "5000000000", 5e9),
      R(2, "7", 7.0),
      R(2, "-7", -7.0),
      I(1, "n", 7),
      R(2, "n", 7.0),
      I(1, "r", 2),
      R(2, "r", 2.5),
      T(3, "t", "abc"),
      T(4, "t", "abc"),  // a text stays a text in real mode
      I(1, "m[1, 2]", 106),
      I(1, "m[2, 3]", 111),
      R(2, "m[0, 1]", 101.0),
      I(1, "m[1]", 104),  // missing trailing indices are 0
      R(2, "rm[1]", 1.5),
      I(1, "rm[1]", 1),
      T(3, "tm[2]", "x2"),
      T(4, "tm[1]", "x1"),
      R(2, "rm[1.7]", 1.5),        // indices are integers in every mode
      R(2, "m[1, 5 / 2]", 106.0),  // 5 / 2 = 2 inside the brackets
      I(1, "m[rm[1], 0]", 104),
      I(1, "m[m[0, 0] - 99, 1]", 105),
      R(2, "pi", 3.141592653589793),
      I(1, "pi", 3),
      T(3, "cmd[2]", "arg2"),
      I(1, "counter[5]", 50),
      I(1, "grid[1, 2]", 340),  // system: row-major, 1 * 32 + 2
      I(1, "undef", kWildRead),
      I(1, "undef[3]", kWildRead),  // an undefined system variable reads as integer
      I(1, "ref[`m[1, 2]]", 106),
      I(1, "ref[1003, 6]", 106),  // one index, or (variable, element)
      T(3, "reft[`tm[1]]", "x1"),
      I(1, "reftype[`r]", 2),
      I(1, "reftype[1009, 0]", 0),
      I(1, "`n", int64_t{1000} << 32),
      I(1, "#m[1, 2]", (int64_t{1003} << 32) + 6),
      R(2, "`n", static_cast<double>(int64_t{1000} << 32)),
      I(1, "`big[1] + 1", (int64_t{1006} << 32) + 2),
  };
  // Each case is compiled and run through the entry point for its mode; the label names the source
  // and the mode.
  for (const Case& c : cases)
    Expect(c, Run(c.mode, Compile(c.source)), std::string(c.source) + " mode " + std::to_string(c.mode));
}

TEST_F(ExpressionTest, OperatorRowsInIntegerAndRealSlots) {
  // Integer rows wrap and truncate: INT64_MAX + 1 gives kMin, 2^62 * 4 leaves 0 in the low 64
  // bits, -7 / 2 is -3 with remainder -1, and a zero divisor yields 0. In real slots, %, & and the
  // other bit operators leave the left operand, as the 6.0 rows expect.
  const Case cases[] = {
      I(1, "2 + 3", 5),
      I(1, "9223372036854775807 + 1", kMin),
      I(1, "5 - 8", -3),
      I(1, "6 * 7", 42),
      I(1, "4611686018427387904 * 4", 0),  // low 64 bits
      I(1, "7 / 0", 0),
      I(1, "7 % 0", 0),
      I(1, "-7 / 2", -3),
      I(1, "-7 % 2", -1),
      I(1, "7 / -2", -3),
      I(1, "7 % -2", 1),
      I(1, "big[0] / -1", kMin),
      I(1, "big[0] % -1", 0),
      I(1, "big[0] / big[1]", kMin),
      I(1, "12 & 10", 8),
      I(1, "12 | 10", 14),
      I(1, "12 ^ 10", 6),
      I(1, "2 && 3", 1),
      I(1, "2 && 0", 0),
      I(1, "0 || 0", 0),
      I(1, "0 || -5", 1),
      I(1, "3 == 3", 1),
      I(1, "3 == 4", 0),
      I(1, "3 != 3", 0),
      I(1, "3 != 4", 1),
      I(1, "3 > 2", 1),
      I(1, "2 > 2", 0),
      I(1, "-1 < 0", 1),
      I(1, "0 < -1", 0),
      I(1, "2 >= 2", 1),
      I(1, "1 >= 2", 0),
      I(1, "2 <= 2", 1),
      I(1, "3 <= 2", 0),
      I(1, "-(5)", -5),
      I(1, "-(big[0])", kMin),
      I(1, "@nop(4)", 4),
      R(2, "7.0 / 0.0", 0.0),
      R(2, "7 / 2", 3.5),
      R(2, "7 / 0", 0.0),
      R(2, "6 % 4", 6.0),
      R(2, "6 & 3", 6.0),
      R(2, "6 | 3", 6.0),
      R(2, "6 ^ 3", 6.0),
      R(2, "1.5 + 1", 2.5),
      R(2, "1 - 2.5", -1.5),
      R(2, "1.5 * 2", 3.0),
      R(2, "2.5 == 2.5", 1.0),
      R(2, "2.5 != 2.5", 0.0),
      R(2, "2.5 > 2", 1.0),
      R(2, "2.5 < 2", 0.0),
      R(2, "2 >= 2.0", 1.0),
      R(2, "2 <= 1.5", 0.0),
      R(2, "0.5 && 0.0", 0.0),
      R(2, "0.5 && 2", 1.0),
      R(2, "0.0 || 0.5", 1.0),
      R(2, "0 || 0", 0.0),
      R(2, "-(2.5)", -2.5),
      I(3, "7 / 2", 3),
      R(4, "7 / 2", 3.5),  // the text modes keep their arithmetic
  };
  // The same loop as the first test: compile, run in the case's mode, compare.
  for (const Case& c : cases)
    Expect(c, Run(c.mode, Compile(c.source)), std::string(c.source) + " mode " + std::to_string(c.mode));
}

TEST_F(ExpressionTest, TextsLiteralsAndConversions) {
  // A lead byte (0x81, 0x82) takes the next byte as its partner without reading it as an escape,
  // so "\x81\x5C" keeps the backslash byte. When joining two 4000-byte texts would give 8000
  // bytes, the left text is kept alone. num() of a text that is not a number reports 108210 and
  // leaves the text in slot 0.
  const Case cases[] = {
      T(3, "\"abc\"", "abc"),
      T(3, "\"\"", ""),
      T(3, "\"a\\x5Cqb\"", "aqb"),  // \q drops the backslash
      T(3, "\"x\\ny\"", "x\ny"),
      T(3, "\"\\t\"", "\t"),
      T(3, "\"\\\\\"", "\\"),
      T(3, "\"\\x81\\x5C\"", "\x81\x5C"),  // a lead byte takes the next byte unseen
      T(3, "\"\\x82\\xA0\\x5Cn\"", "\x82\xA0\n"),
      T(3, "\"ab\" + \"cd\"", "abcd"),
      T(4, "\"ab\" + t", "ababc"),
      T(3, "long + long", std::string(4000, 'x')),  // 8000 bytes: the left text stays
      I(3, "\"ab\" == \"ab\"", 1),
      I(3, "\"ab\" == \"AB\"", 0),
      I(3, "\"ab\" != \"ab\"", 0),
      I(3, "\"ab\" != \"abc\"", 1),
      I(1, "t == \"abc\"", 1),
      R(4, "\"ab\" == \"ab\"", 1.0),
      R(4, "\"ab\" != \"ab\"", 0.0),  // real modes see the comparison
      I(3, "\"a\" < 1", 1),
      I(3, "\"a\" - 1", -1),
      I(3, "\"a\" * 3", 0),
      R(4, "\"a\" - 1", -1.0),
      I(3, "-(\"a\")", 0),
      T(3, "str(5)", "5"),
      T(3, "str(-12)", "-12"),
      T(3, "str(big[0])", "-9223372036854775808"),
      T(4, "str(2.5)", "2.500000"),
      T(4, "str(7)", "7.000000"),
      T(3, "str(1 / 4)", "0"),
      T(4, "str(1 / 4)", "0.250000"),
      T(3, "str(\"x\")", "x"),
      T(3, "str(n) + str(r)", "72"),
      I(1, "num(\"0x1F\")", 31),
      I(1, "num(\"0xffffffffffffffff\")", -1),
      R(2, "num(\"0x10\")", 16.0),
      T(1, "num(\"12a\")", "12a", 108210),
      I(1, "num(\"\")", 0),
      I(1, "num(\"1.5\")", 1),
      R(2, "num(\"1.5\")", 1.5),
      I(1, "num(\"-42\")", -42),
      R(2, "num(\"7\")", 7.0),
      T(1, "num(\"\\x82\\xA0\")", "\x82\xA0", 108210),
      T(1, "num(\"1 \")", "1 ", 108210),
      I(1, "num(\"99999999999999999999\")", INT64_MAX),
      I(1, "num(\"-99999999999999999999\")", kMin),
      I(1, "num(5)", 5),
      I(1, "num(str(123)) + 1", 124),
      T(1, "num(\"1e5\")", "1e5", 108210),
      // An invalid hexadecimal text ends the evaluation quietly; slot 0 keeps
      // what it holds (here the text).
      T(1, "num(\"0x\")", "0x"),
      T(1, "num(\"0x1G\")", "0x1G"),
      T(1, "num(\"0x12345678901234567\")", "0x12345678901234567"),
      I(1, "num(\"0xF\") + 1", 16),
  };
  // Same loop; slot 0 is read as a text whenever its text index is set, even in integer mode 1.
  for (const Case& c : cases)
    Expect(c, Run(c.mode, Compile(c.source)), std::string(c.source) + " mode " + std::to_string(c.mode));
}

TEST_F(ExpressionTest, VariableFaultsAreFatalReports) {
  // 108010 marks a variable that does not exist or lies outside the table. For user variables,
  // extra or out-of-range indices give 107010; system variables 50, 280 and 10 refuse too many
  // indices with 107020.
  const Case cases[] = {
      I(1, "ghost", 0, 108010),      I(1, "ghost[0]", 0, 108010),          I(1, "`ghost", 0, 108010),
      I(1, "@var(5000)", 0, 108010), I(1, "@var(2000)[1]", 0, 108010),     I(1, "@var(1011)", 0, 108010),
      I(1, "m[3, 0]", 0, 107010),    I(1, "m[0, 4]", 0, 107010),           I(1, "m[-1, 0]", 0, 107010),
      I(1, "m[1, 2, 0]", 0, 107010),  // more indices than dimensions
      I(1, "n[1]", 0, 107010),       I(1, "@var(50)[1, 2, 3]", 0, 107020), I(1, "grid[1, 2, 3]", 0, 107020),
      I(1, "pi[1, 2]", 0, 107020),   I(1, "5 + ghost", 5, 108010),  // the value so far is returned
  };
  for (const Case& c : cases)
    Expect(c, Run(c.mode, Compile(c.source)), std::string(c.source) + " mode " + std::to_string(c.mode));

  // The compiler refuses these; the byte code may still hold them.
  const Code text = Code().Op(EXPR_TEXT, {'"', 'a', '"'});
  struct Mixed {
    const char* what;
    Code code;
  };
  // Each mixes a text with a number in one operation, or uses a text as an index, and must report
  // 160010.
  const Mixed mixed[] = {
      {"text + number", Code(text).Int(1).Op(EXPR_ADD)},
      {"number == text", Code().Int(1).Op(EXPR_TEXT, {'"', 'a', '"'}).Op(EXPR_EQ)},
      {"text != number", Code(text).Int(1).Op(EXPR_NE)},
      {"text index", Code().Var(EXPR_ELEMENT, 1003).Op(EXPR_TEXT, {'"', 'a', '"'}).Int(0).Op(EXPR_ELEMENT_END)},
  };
  // Run in text mode 3, so any text-capable path is open and the mismatch alone causes the report.
  for (const Mixed& m : mixed) EXPECT_EQ(Run(3, m.code.bytes).error, 160010) << m.what;
  // Declaration mode checks index types as well.
  SetDeclarationMode(true);
  EXPECT_EQ(Run(1, mixed[3].code.bytes).error, 160010) << "declaration with a text index";
  SetDeclarationMode(false);

  // Nothing installed: no variable exists, system or user.
  SetVariableAccess(VariableAccess{});
  Expect(I(1, "pi", 0, 108010), Run(1, Compile("pi")), "pi, no table");
  Expect(I(1, "n", 0, 108010), Run(1, Compile("n")), "n, no table");
}

// Hand-written byte code the compiler never emits: each fault is 900030 and
// ends the evaluation without reading past the code.
TEST_F(ExpressionTest, MalformedByteCodeIsRefused) {
  // `slot0` is the value left in slot 0 when the fault stops evaluation, i.e. what was pushed
  // before the bad record.
  struct Bad {
    const char* what;
    Code code;
    int64_t slot0;  // what EvalInteger returns
  };
  // The stack has 1024 slots and 1023 text buffers: `overflow` pushes 1025 integers, `exact` 1024,
  // `tooManyTexts` creates 1024 literals, and `deep` opens 256 brackets without closing any.
  Code overflow, tooManyTexts, deep, exact;
  for (int k = 0; k < 1025; ++k) overflow.Int(1);
  for (int k = 0; k < 1024; ++k) exact.Int(1);
  tooManyTexts.Op(EXPR_TEXT, {'"', 'a', '"'});
  // The first literal plus 1023 more makes 1024 literals; each ADD joins two of them, but every
  // literal still needs a buffer of its own.
  for (int k = 0; k < 1023; ++k) tooManyTexts.Op(EXPR_TEXT, {'"', 'a', '"'}).Op(EXPR_ADD);
  for (int k = 0; k < 256; ++k) deep.Var(EXPR_ELEMENT, 1000);
  // In "placeholder consumed", the V record pushes a placeholder that ADD then tries to use as an
  // operand; the fault leaves 1 in slot 0.
  std::vector<Bad> cases = {
      {"unknown opcode", Code().Int(5).Op('Q'), 5},
      {"opcode 0", Code().Int(5).Op(0), 5},
      {"header cut short", Code().Int(5).Raw({EXPR_INT8, 1}), 5},
      {"operand past the end", Code().Int(5).Raw({EXPR_INT8, 5, 0, 1}), 5},
      {"B without operand", Code().Op(EXPR_INT8), 0},
      {"W too short", Code().Op(EXPR_INT16, {1}), 0},
      {"I too short", Code().Op(EXPR_INT32, {1, 2, 3}), 0},
      {"L too short", Code().Op(EXPR_INT64, {1, 2, 3, 4}), 0},
      {"F too short", Code().Op(EXPR_REAL, {1, 2, 3, 4, 5, 6, 7}), 0},
      {"M without delimiter", Code().Op(EXPR_TEXT), 0},
      {"H too short", Code().Op(EXPR_READ, {0, 0xE8}), 0},
      {"V too short", Code().Op(EXPR_ELEMENT, {0}), 0},
      {"v too short", Code().Op(EXPR_TARGET, {0, 0xE8}), 0},
      {"unterminated literal", Code().Op(EXPR_TEXT, {'"', 'a', 'b'}), 0},
      {"lead byte at the end", Code().Op(EXPR_TEXT, {'"', 0x82}), 0},
      {"backslash at the end", Code().Op(EXPR_TEXT, {'"', 'a', '\\'}), 0},
      {"underflow +", Code().Int(3).Op(EXPR_ADD), 3},
      {"underflow on empty", Code().Op(EXPR_MUL), 0},
      {"underflow R", Code().Op(EXPR_NEGATE), 0},
      {"underflow s", Code().Op(EXPR_TO_TEXT), 0},
      {"underflow i", Code().Op(EXPR_TO_NUMBER), 0},
      {"stack overflow", overflow, 1},
      {"1024 text buffers", tooManyTexts, 0},
      {"bracket depth 256", deep, 0},
      {") without V", Code().Int(4).Op(EXPR_ELEMENT_END), 4},
      {"placeholder consumed", Code().Int(1).Var(EXPR_ELEMENT, 1003).Op(EXPR_ADD).Op(EXPR_ELEMENT_END), 1},
      {"prefix 3 on H", Code().Var(EXPR_READ, 1000, 3), 0},
      {"prefix 3 on V", Code().Var(EXPR_ELEMENT, 1000, 3), 0},
      {"prefix 3 on v", Code().Var(EXPR_TARGET, 1000, 3), 0},
  };
  for (const Bad& b : cases) {
    Outcome o = Run(1, b.code.bytes);
    EXPECT_EQ(o.error, 900030) << b.what;
    // The value is compared only when slot 0 holds a number; a leftover text has no integer to
    // check.
    if (o.kind == Kind::Integer) {
      EXPECT_EQ(o.integer, b.slot0) << b.what;
    }
  }
  // The limits themselves are fine: 1024 slots, 1023 texts.
  EXPECT_EQ(Run(1, exact.bytes).error, 0);
  Code texts;
  texts.Op(EXPR_TEXT, {'"', 'a', '"'});
  // One literal plus 1022 more gives 1023 texts, the limit, joined into 1023 'a' bytes.
  for (int k = 0; k < 1022; ++k) texts.Op(EXPR_TEXT, {'"', 'a', '"'}).Op(EXPR_ADD);
  Outcome o = Run(3, texts.bytes);
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(o.text, std::string(1023, 'a'));

  // A failing record ends the evaluation: nothing after it runs.
  Run(1, Code().Op('Q').Var(EXPR_READ, 1000).bytes);
  EXPECT_EQ(ExpressionReference().ResultVariable, -1);
}

TEST_F(ExpressionTest, LiteralEdgesWrittenByHand) {
  // The delimiter after a lead byte is its trail byte, not the end.
  EXPECT_EQ(Run(3, Code().Op(EXPR_TEXT, {'"', 0x82, '"', 'x', '"'}).bytes).text, "\x82\"x");
  // A backslash before the delimiter ends the literal; the rest is not read.
  EXPECT_EQ(Run(3, Code().Op(EXPR_TEXT, {'"', 'a', '\\', '"', 'b'}).bytes).text, "a");
  // At most 4095 bytes are kept, and a double-byte character is kept whole.
  Code big;
  // The first operand byte is the delimiter, here '|', and the two length bytes are filled in
  // after the operand is built.
  big.bytes = {EXPR_TEXT, 0, 0, '|'};
  big.bytes.insert(big.bytes.end(), 4094, 'a');
  // After 4094 'a' bytes, the pair 0x82 0xA0 would make 4096, so it is dropped whole, while the
  // single 'b' after it still fits as byte 4095.
  big.bytes.insert(big.bytes.end(), {0x82, 0xA0, 'b', '|'});
  // The length covers everything after the three header bytes and is stored low byte first.
  uint16_t n = static_cast<uint16_t>(big.bytes.size() - 3);
  big.bytes[1] = static_cast<uint8_t>(n);
  big.bytes[2] = static_cast<uint8_t>(n >> 8);
  Outcome o = Run(3, big.bytes);
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(o.text, std::string(4094, 'a') + "b");
  // An operand longer than its opcode needs is fine: the extra bytes are skipped.
  EXPECT_EQ(Run(1, Code().Op(EXPR_INT8, {9, 99, 99}).Int(1).Op(EXPR_ADD).bytes).integer, 10);
}

TEST_F(ExpressionTest, EntryPointsFollowTheExpressionType) {
  // The type passed to an entry point chooses the arithmetic: types 2 and 4 divide as reals, types
  // 1 and 3 and unknown types as integers.
  auto code = Compile("7 / 2");
  EXPECT_EQ(EvalInteger(1, code.data(), code.size()), 3);
  EXPECT_EQ(EvalInteger(3, code.data(), code.size()), 3);
  EXPECT_EQ(EvalInteger(2, code.data(), code.size()), 3);  // 3.5 toward zero
  EXPECT_EQ(EvalInteger(0, code.data(), code.size()), 3);  // unknown types: integer arithmetic
  // With type 1 the integer quotient 3 is returned as 3.0; with type 4 the real quotient 3.5 comes
  // back.
  EXPECT_DOUBLE_EQ(EvalReal(1, code.data(), code.size()), 3.0);
  EXPECT_DOUBLE_EQ(EvalReal(4, code.data(), code.size()), 3.5);
  auto neg = Compile("-7 / 2");
  // In type 4, -7 / 2 is -3.5, and EvalInteger truncates it toward zero to -3.
  EXPECT_EQ(EvalInteger(4, neg.data(), neg.size()), -3);
  auto huge = Compile("1e300");
  EXPECT_EQ(EvalInteger(2, huge.data(), huge.size()), kMin);

  char text[kTextBufferSize];
  // The buffer is prefilled so the checks show each call overwrites it and terminates it with a
  // NUL.
  memcpy(text, "stale", 6);
  auto str = Compile("str(7 / 2)");
  // str() follows the type as well: integer type 1 gives "3" (1 byte), real type 4 gives
  // "3.500000" (8 bytes).
  EXPECT_EQ(EvalText(1, text, str.data(), str.size()), 1u);
  EXPECT_STREQ(text, "3");
  EXPECT_EQ(EvalText(4, text, str.data(), str.size()), 8u);
  EXPECT_STREQ(text, "3.500000");
  EXPECT_EQ(EvalText(3, text, code.data(), code.size()), 0u);  // a number: the empty text
  EXPECT_STREQ(text, "");
  // A null code pointer or a zero size evaluates nothing and returns 0.
  EXPECT_EQ(EvalInteger(1, nullptr, 0), 0);
  EXPECT_EQ(EvalInteger(1, code.data(), 0), 0);
}

TEST_F(ExpressionTest, ReferenceStateAfterEvaluation) {
  struct RefCase {
    const char* source;
    bool target;
    int32_t variable;
    int64_t element;
    uint8_t kind;
    bool assign;
  };
  // Where several variables are read, the one read last becomes the result. m[n - 5, 3] uses n = 7
  // to reach 2 * 4 + 3 = 11, and ref[`m[2, 0]] reports element 8, the element the fake reader
  // recorded.
  const RefCase cases[] = {
      {"42", false, -1, 0, REF_VALUE, false},
      {"n", false, 1000, 0, REF_VALUE, false},
      {"n + m[0, 1]", false, 1003, 1, REF_VALUE, false},
      {"m[n - 5, 3]", false, 1003, 11, REF_VALUE, false},  // the outer reference closes last
      {"`m[1, 2]", false, 1003, 6, REF_GRAVE, false},
      {"#tm[2]", false, 1005, 2, REF_HASH, false},
      {"ref[`m[2, 0]]", false, 1003, 8, REF_VALUE, false},  // the reader records the element it read
      {"n", true, 1000, 0, REF_VALUE, true},
      {"m[2, 1]", true, 1003, 9, REF_VALUE, false},
      {"@v(`t)", false, 1002, 0, REF_GRAVE, true},
  };
  for (const RefCase& c : cases) {
    auto code = Compile(c.source, c.target);
    Run(1, code);
    const VariableReference& r = ExpressionReference();
    EXPECT_EQ(r.ResultVariable, c.variable) << c.source;
    EXPECT_EQ(r.ResultElement, c.element) << c.source;
    EXPECT_EQ(r.Kind, c.kind) << c.source;
    EXPECT_EQ(r.IsAssignTarget, c.assign) << c.source;
  }
  // The variable number is added to the upper half of the reference: 1000 + 5 gives (1005 << 32) +
  // 7, and the lower half is kept.
  EXPECT_EQ(ReferenceNumber(1000, (int64_t{5} << 32) + 7), (int64_t{1005} << 32) + 7);
  // For -1 the upper half is 0xFFFFFFFF; the sum with 0xFFFF carries past bit 63 when shifted, and
  // that carry is dropped.
  EXPECT_EQ(ReferenceNumber(0xFFFF, -1), static_cast<int64_t>((uint64_t{0xFFFF} + 0xFFFFFFFFu) << 32 | 0xFFFFFFFFu));
  // A target outside the table is refused as well.
  EXPECT_EQ(Run(1, Code().Var(EXPR_TARGET, 3000).bytes).error, 108010);
}

TEST_F(ExpressionTest, DeclarationModeCollectsDimensions) {
  struct DeclCase {
    const char* source;
    bool target;
    int32_t variable;
    std::vector<int64_t> dims;
    int32_t error;
  };
  // In declaration mode the indices are sizes, not positions: no bounds check applies, an
  // undeclared variable may be named, eight indices are accepted and nine give 107020.
  const DeclCase cases[] = {
      {"m[3, 4]", true, 1003, {3, 4}, 0},          // no bounds check: these are sizes
      {"ghost[10]", true, 1009, {10}, 0},          // a variable not declared yet
      {"m[n, m[0, 1]]", true, 1003, {7, 101}, 0},  // inner references read as usual
      {"n", false, 1000, {}, 0},                   // "H" only names the variable
      {"m[1, 2, 3, 4, 5, 6, 7, 8]", true, 1003, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"m[1, 2, 3, 4, 5, 6, 7, 8, 9]", true, 1003, {}, 107020},
      {"@var(4000)[2]", true, -1, {}, 108010},
  };
  SetDeclarationMode(true);
  for (const DeclCase& c : cases) {
    Outcome o = Run(1, Compile(c.source, c.target));
    EXPECT_EQ(o.error, c.error) << c.source;
    // DeclaredDimensions fills `dims` and returns how many sizes the last evaluation collected;
    // the count is 0 after a refused declaration.
    int64_t dims[kMaxDimensions];
    uint32_t count = DeclaredDimensions(dims);
    EXPECT_EQ(std::vector<int64_t>(dims, dims + count), c.dims) << c.source;
    if (c.error == 0) {
      EXPECT_EQ(ExpressionReference().ResultVariable, c.variable) << c.source;
    }
  }
  // Only declaration targets may name missing variables; a plain read of 4000 is still refused.
  EXPECT_EQ(Run(1, Code().Var(EXPR_READ, 4000).bytes).error, 108010);
  SetDeclarationMode(false);
  // Outside declaration mode, a target naming a variable not yet declared is refused.
  EXPECT_EQ(Run(1, Compile("ghost[10]", true)).error, 108010);
}

TEST_F(ExpressionTest, LoadTimeFormTellsConstantLabelTexts) {
  struct LoadCase {
    std::vector<uint8_t> code;
    bool constant;
    std::string text;
  };
  // Only texts built from literals and str() count as constant. A non-constant or non-text result
  // leaves the text empty, and a bad record is left for run time, so no report is raised.
  const LoadCase cases[] = {
      {Compile("\"SCENE_START\""), true, "SCENE_START"},
      {Compile("\"L\" + str(5)"), true, "L5"},
      {Compile("\"L\" + t"), false, ""},
      {Compile("\"L\" + tm[0]"), false, ""},
      {Compile("`n"), false, ""},
      {Compile("42"), true, ""},
      {Code().Op('Q').bytes, false, ""},  // left for run time: nothing reported now
      {Compile("num(\"x\")"), false, ""},
  };
  for (const LoadCase& c : cases) {
    Reports().LastNumber = 0;
    char text[kTextBufferSize];
    // `constant` starts as the opposite of the expected value, so the check proves the function
    // wrote it.
    bool constant = !c.constant;
    size_t n = EvalTextAtLoad(3, text, c.code.data(), c.code.size(), &constant);
    EXPECT_EQ(constant, c.constant);
    EXPECT_EQ(std::string(text, n), c.text);
    // Load-time evaluation must never raise a report, even for code that fails.
    EXPECT_EQ(Reports().LastNumber, 0);
  }
  // The run-time table is back in place afterwards.
  EXPECT_EQ(Run(3, Compile("\"L\" + t")).text, "Labc");
}

TEST_F(ExpressionTest, ConversionHelpers) {
  char out[kTextBufferSize];
  // Reals are written with six decimal places, as "-0.500000" shows.
  EXPECT_EQ(std::string(out, RealToText(-0.5, out)), "-0.500000");
  size_t n = RealToText(1e308, out);
  EXPECT_EQ(n, strlen(out));
  // 1e308 has 309 integer digits, plus the point and six decimals, for 316 bytes.
  EXPECT_EQ(n, 316u);
  EXPECT_EQ(std::string(out, IntegerToText(INT64_MAX, out)), "9223372036854775807");
  // The literal rounds to 2^63 as a double, which is out of range, so the result is kMin.
  EXPECT_EQ(TruncateToInteger(9223372036854775807.0), kMin);  // rounds to 2^63
  EXPECT_EQ(TruncateToInteger(-9223372036854775808.0), kMin);
  // 2^63 - 1024 is the largest double below 2^63 and converts exactly.
  EXPECT_EQ(TruncateToInteger(9223372036854774784.0), 9223372036854774784);
  EXPECT_EQ(TruncateToInteger(-INFINITY), kMin);
  int64_t i = 0;
  double r = 0;
  EXPECT_EQ(TextToNumber("0x7fffffffffffffff", 18, &i, &r), TextNumber::Integer);
  EXPECT_EQ(i, INT64_MAX);
  // Only a lowercase "0x" prefix marks hexadecimal; "0X1F" is not a number at all.
  EXPECT_EQ(TextToNumber("0X1F", 4, &i, &r), TextNumber::NotANumber);  // only "0x" is hexadecimal
  EXPECT_EQ(TextToNumber("-.5", 3, &i, &r), TextNumber::Real);
  EXPECT_EQ(r, -0.5);
  // The length argument, 1 here, limits the parse to "1", so the result is 1 and not 12.
  EXPECT_EQ(TextToNumber("12", 1, &i, &r), TextNumber::Integer);  // the length counts, not a NUL
  EXPECT_EQ(i, 1);
}

}  // namespace
}  // namespace orv
