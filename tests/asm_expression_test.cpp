// Tests of the assembler's expression compiler and decompiler: source ->
// exact byte code (precedence, every literal width, text escapes and
// delimiters, element references, prefixes, conversions, explicit forms),
// errors with their columns, foreign byte code -> source, and compile ->
// decompile -> compile round trips over all cases and seeded random trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "format/expression_code.h"
#include "tools/asm/expression_compiler.h"

namespace orv::assembler {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins two byte vectors so an expected byte code can be written as a sum of records in the order
// they are emitted.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds one record: the opcode, the operand length as two bytes low first, then the operand. For
// example, Rec(EXPR_INT8, {5}) gives {EXPR_INT8, 1, 0, 5}, and an operator with no operand is
// three bytes.
Bytes Rec(uint8_t opcode, const Bytes& operand = {}) {
  Bytes r = {opcode, static_cast<uint8_t>(operand.size() & 0xFF), static_cast<uint8_t>(operand.size() >> 8)};
  return r + operand;
}

// Keeps the low n bytes of v, least significant first. LittleEndian(0x1234, 2) gives {0x34, 0x12},
// and a negative value cast to 64 bits gives its two's-complement bytes, so LittleEndian(-1, 1) is
// {0xFF}.
Bytes LittleEndian(uint64_t v, int n) {
  Bytes b;
  for (int k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  return b;
}

// The four integer widths take 1, 2, 4 and 8 bytes and do not check that the value fits, so each
// table entry states its width. The compiler picks the narrowest width, as the literal table
// shows, and the @B/@W/@I/@L forms force one.
Bytes B(int64_t v) { return Rec(EXPR_INT8, LittleEndian(static_cast<uint64_t>(v), 1)); }
Bytes W(int64_t v) { return Rec(EXPR_INT16, LittleEndian(static_cast<uint64_t>(v), 2)); }
Bytes I(int64_t v) { return Rec(EXPR_INT32, LittleEndian(static_cast<uint64_t>(v), 4)); }
Bytes L(int64_t v) { return Rec(EXPR_INT64, LittleEndian(static_cast<uint64_t>(v), 8)); }
// Takes the raw bit pattern so that cases can name exact patterns such as -0.0, infinities and
// NaNs with payloads, which a double literal may not spell.
Bytes FBits(uint64_t bits) { return Rec(EXPR_REAL, LittleEndian(bits, 8)); }
// Copies the double's eight bytes into an integer so that the expected record holds exactly the
// value's bits.
Bytes F(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return FBits(bits);
}
// "M" with the delimiter and the characters as they are stored.
Bytes M(char delimiter, const std::string& stored) {
  // The stored operand is the delimiter, the characters as kept (escapes still undecoded), then
  // the same delimiter. M('"', "ab") therefore has a 4-byte operand.
  Bytes op = {static_cast<uint8_t>(delimiter)};
  op.insert(op.end(), stored.begin(), stored.end());
  op.push_back(static_cast<uint8_t>(delimiter));
  return Rec(EXPR_TEXT, op);
}
// The operand is always 3 bytes: the prefix byte, then the variable number low byte first. Prefix
// 0 is a plain name; the tables pair ` with 1 and # with 2.
Bytes Ref(uint8_t opcode, uint16_t number, uint8_t prefix = 0) {
  return Rec(opcode, {prefix, static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)});
}
// H reads a whole variable, V opens an element reference that kClose must end after its index
// expressions, and Target names a whole variable being assigned.
Bytes H(uint16_t n, uint8_t prefix = 0) { return Ref(EXPR_READ, n, prefix); }
Bytes V(uint16_t n, uint8_t prefix = 0) { return Ref(EXPR_ELEMENT, n, prefix); }
Bytes Target(uint16_t n, uint8_t prefix = 0) { return Ref(EXPR_TARGET, n, prefix); }
// Operators carry no operand, so their record is just the opcode and a zero length.
Bytes Op(uint8_t opcode) { return Rec(opcode); }
// Closes an element reference. Nested references each need their own close, as in the m[arr[0], a
// + 1] case.
const Bytes kClose = Rec(EXPR_ELEMENT_END);

// The variables every test knows.
enum : uint16_t { A = 1000, Bv = 1001, Rv = 1002, Tv = 1003, Mv = 1004, Arr = 1005, Jp = 1006, E8 = 1007 };
// The resolver and namer share this table. The third field is checked against the number of
// indices, as the error cases show: m takes 2, arr 1 and e8 8, while ref (number 50) accepts 1 or
// 2. The non-ASCII name and the numbers 0x1234 and 10 exercise name handling and number encoding.
const std::map<std::string, VariableInfo> kVariables = {
    {"a", {A, ValueType::Integer, 1}},      {"b", {Bv, ValueType::Integer, 1}},
    {"r", {Rv, ValueType::Real, 1}},        {"t", {Tv, ValueType::Text, 1}},
    {"m", {Mv, ValueType::Integer, 2}},     {"arr", {Arr, ValueType::Integer, 1}},
    {"名前", {Jp, ValueType::Text, 1}},     {"e8", {E8, ValueType::Integer, 8}},
    {"x", {0x1234, ValueType::Integer, 1}}, {"ref", {50, ValueType::Integer, 1}},
    {"frame", {10, ValueType::Integer, 1}},
};

// Exact-name lookup. Returning false is what makes the compiler report "unknown variable", for
// instance for foo or for str used as a target.
bool Resolve(std::string_view name, VariableInfo* info) {
  auto it = kVariables.find(std::string(name));
  if (it == kVariables.end()) return false;
  *info = it->second;
  return true;
}

// Reverse lookup by number, scanning in map order and taking the first match. The numbers here are
// unique, so each number has one name; a number not listed returns false.
bool Name(uint16_t number, std::string* name, VariableInfo* info) {
  for (const auto& [n, v] : kVariables) {
    if (v.number == number) {
      *name = n;
      *info = v;
      return true;
    }
  }
  return false;
}

const VariableResolver kResolver = Resolve;
const VariableNamer kNamer = Name;

// Byte codes are compared as hex text so that a failing check prints both sides readably. Each
// byte needs "XX " plus the terminator, which is exactly 4 chars.
std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t c : b) {
    snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s;
}

// Compiles as an expression or, with target set, as an assignment target. A failure is recorded
// with its message and column, but the test keeps going and gets back whatever code was produced.
Bytes Compile(const std::string& source, bool target = false) {
  Bytes code;
  std::string error;
  size_t column = 0;
  int rc = target ? CompileAssignTarget(source, kResolver, &code, &error, &column)
                  : CompileExpression(source, kResolver, &code, &error, &column);
  EXPECT_EQ(rc, 0) << source << ": " << error << " at column " << column;
  return code;
}

std::string Decompile(const Bytes& code, bool target = false) {
  std::string source, error;
  int rc = target ? DecompileAssignTarget(code.data(), code.size(), kNamer, &source, &error)
                  : DecompileExpression(code.data(), code.size(), kNamer, &source, &error);
  EXPECT_EQ(rc, 0) << Hex(code) << ": " << error;
  return source;
}

// Decompiling must give source that compiles to the same bytes.
void ExpectRoundTrip(const Bytes& code, bool target = false) {
  std::string source = Decompile(code, target);
  EXPECT_EQ(Hex(Compile(source, target)), Hex(code)) << "decompiled as: " << source;
}

// A source text paired with the exact byte code it must compile to.
struct CompileCase {
  const char* source;
  Bytes code;
};

// Every literal width, both signs and the edges between widths.
const CompileCase kLiterals[] = {
    {"0", B(0)},
    {"127", B(127)},
    {"-128", B(-128)},
    {"128", W(128)},
    {"-129", W(-129)},
    {"32767", W(32767)},
    {"32768", I(32768)},
    {"-32769", I(-32769)},
    {"-2147483648", I(INT32_MIN)},
    {"2147483648", L(2147483648LL)},
    {"9223372036854775807", L(INT64_MAX)},
    {"-9223372036854775808", L(INT64_MIN)},
    {"0x1F", B(31)},
    {"0xffffffffffffffff", B(-1)},
    {"0x8000000000000000", L(INT64_MIN)},
    {"- 5", B(-5)},
    {"-(5)", B(5) + Op(EXPR_NEGATE)},
    {"- -5", B(-5) + Op(EXPR_NEGATE)},
    {"1.5", FBits(0x3FF8000000000000)},
    {"2e3", FBits(0x409F400000000000)},
    {"-0.25", FBits(0xBFD0000000000000)},
    {"-0.0", FBits(0x8000000000000000)},
    {"1E-2", F(0.01)},
};

// Operators, precedence and associativity.
const CompileCase kOperators[] = {
    {"1 + 2 * 3", B(1) + B(2) + B(3) + Op(EXPR_MUL) + Op(EXPR_ADD)},
    {"(1 + 2) * 3", B(1) + B(2) + Op(EXPR_ADD) + B(3) + Op(EXPR_MUL)},
    {"1 - 2 - 3", B(1) + B(2) + Op(EXPR_SUB) + B(3) + Op(EXPR_SUB)},
    {"1 - (2 - 3)", B(1) + B(2) + B(3) + Op(EXPR_SUB) + Op(EXPR_SUB)},
    {"a % 3 / 2", H(A) + B(3) + Op(EXPR_MOD) + B(2) + Op(EXPR_DIV)},
    {"-a * 2", H(A) + Op(EXPR_NEGATE) + B(2) + Op(EXPR_MUL)},
    {"--a", H(A) + Op(EXPR_NEGATE) + Op(EXPR_NEGATE)},
    {"a < b == b >= a", H(A) + H(Bv) + Op(EXPR_LT) + H(Bv) + H(A) + Op(EXPR_GE) + Op(EXPR_EQ)},
    {"a <= b != (a > b)", H(A) + H(Bv) + Op(EXPR_LE) + H(A) + H(Bv) + Op(EXPR_GT) + Op(EXPR_NE)},
    {"1 | 2 ^ 3 & 4", B(1) + B(2) + B(3) + B(4) + Op(EXPR_BIT_AND) + Op(EXPR_BIT_XOR) + Op(EXPR_BIT_OR)},
    {"a & 1 == 1", H(A) + B(1) + B(1) + Op(EXPR_EQ) + Op(EXPR_BIT_AND)},
    {"a && b || a != b", H(A) + H(Bv) + Op(EXPR_LOGIC_AND) + H(A) + H(Bv) + Op(EXPR_NE) + Op(EXPR_LOGIC_OR)},
    {"a || b && 0 | 1", H(A) + H(Bv) + B(0) + B(1) + Op(EXPR_BIT_OR) + Op(EXPR_LOGIC_AND) + Op(EXPR_LOGIC_OR)},
    {"a + 1 < b * 2 && r",
     H(A) + B(1) + Op(EXPR_ADD) + H(Bv) + B(2) + Op(EXPR_MUL) + Op(EXPR_LT) + H(Rv) + Op(EXPR_LOGIC_AND)},
    {" ( ( a ) ) ", H(A)},
};

// Texts: escapes stay for the engine to decode, the delimiter avoids the
// characters, and a trail byte 0x5C is not a backslash.
const CompileCase kTexts[] = {
    {R"("abc")", M('"', "abc")},
    {R"("")", M('"', "")},
    {R"("a\\b\n\tc")", M('"', "a\\\\b\\n\\tc")},
    {R"("say \"hi\"")", M('\'', "say \"hi\"")},
    {R"("\"'")", M('|', "\"'")},
    {R"("表")", M('"', "\x95\x5C")},
    {R"("表\\")", M('"', "\x95\x5C\\\\")},
    {R"("ソース表示")", M('"', "\x83\x5C\x81\x5B\x83\x58\x95\x5C\x8E\xA6")},
    {R"("ｱ〜")", M('"', "\xB1\x81\x60")},
    {R"("\x41\x81\x40\x5Cq")", M('"', "A\x81\x40\\q")},
    {R"("a" + t)", M('"', "a") + H(Tv) + Op(EXPR_ADD)},
    {R"(t == "")", H(Tv) + M('"', "") + Op(EXPR_EQ)},
};

// Variables, elements, prefixes and conversions.
const CompileCase kReferences[] = {
    {"a", H(A)},
    {"x", H(0x1234)},
    {"名前", H(Jp)},
    {"frame", H(10)},
    {"arr[1]", V(Arr) + B(1) + kClose},
    {"m[a, 2]", V(Mv) + H(A) + B(2) + kClose},
    {"m[arr[0], a + 1]", V(Mv) + V(Arr) + B(0) + kClose + H(A) + B(1) + Op(EXPR_ADD) + kClose},
    {"arr[1.5]", V(Arr) + F(1.5) + kClose},
    {"ref[a]", V(50) + H(A) + kClose},
    {"ref[a, 3]", V(50) + H(A) + B(3) + kClose},
    {"`a", H(A, 1)},
    {"#a", H(A, 2)},
    {"`m[1, 2]", V(Mv, 1) + B(1) + B(2) + kClose},
    {"#arr[a] + 1", V(Arr, 2) + H(A) + kClose + B(1) + Op(EXPR_ADD)},
    {"-`a", H(A, 1) + Op(EXPR_NEGATE)},
    {"str(a + 1)", H(A) + B(1) + Op(EXPR_ADD) + Op(EXPR_TO_TEXT)},
    {"num(t) * 2", H(Tv) + Op(EXPR_TO_NUMBER) + B(2) + Op(EXPR_MUL)},
    {"str(1.5) + t", F(1.5) + Op(EXPR_TO_TEXT) + H(Tv) + Op(EXPR_ADD)},
    {"str(num(\"12\"))", M('"', "12") + Op(EXPR_TO_NUMBER) + Op(EXPR_TO_TEXT)},
};

// The explicit forms the decompiler writes for foreign byte code.
const CompileCase kExplicit[] = {
    {"@L(5)", L(5)},
    {"@W(-1)", W(-1)},
    {"@I(0x7F)", I(127)},
    {"@B(-128)", B(-128)},
    {"-@L(5)", L(5) + Op(EXPR_NEGATE)},
    {"@F(0x7FF0000000000000)", FBits(0x7FF0000000000000)},
    {"@F(0x7FF8000000000001)", FBits(0x7FF8000000000001)},
    {"@var(1234)", H(1234)},
    {"#@var(65535)", H(65535, 2)},
    {"@var(2000)[1, 2, 3]", V(2000) + B(1) + B(2) + B(3) + kClose},
    {"@nop(1) + 2", B(1) + Op(EXPR_NOP) + B(2) + Op(EXPR_ADD)},
    {"arr[@nop(@nop(a))]", V(Arr) + H(A) + Op(EXPR_NOP) + Op(EXPR_NOP) + kClose},
    {"@v(a)", Target(A)},
    {"@H(`a)", H(A, 1)},
    {"@bytes(420100 05)", B(5)},
    {"1 + @bytes( 3B 00 00 )", B(1) + Op(';') + Op(EXPR_ADD)},
    {"@bytes()", {}},
};

// In target grammar a whole variable becomes EXPR_TARGET instead of a read, while an element keeps
// the same V ... kClose shape as when read. @H, @v and @bytes emit just what they spell.
const CompileCase kTargets[] = {
    {"a", Target(A)},
    {"`a", Target(A, 1)},
    {"@var(3000)", Target(3000)},
    {"arr[2]", V(Arr) + B(2) + kClose},
    {"m[a, b + 1]", V(Mv) + H(A) + H(Bv) + B(1) + Op(EXPR_ADD) + kClose},
    {"#m[0, 0]", V(Mv, 2) + B(0) + B(0) + kClose},
    {"@H(a)", H(A)},
    {"@v(a)", Target(A)},
    {"@bytes(420100 05)", B(5)},
};

// Groups the expression tables so that one loop covers them all. kTargets stays separate because
// it needs the target grammar.
const std::span<const CompileCase> kExpressionTables[] = {kLiterals, kOperators, kTexts, kReferences, kExplicit};

// Checks every table entry byte for byte against its expected code.
TEST(AsmExpression, CompilesToExactBytes) {
  for (auto table : kExpressionTables) {
    for (const auto& c : table) EXPECT_EQ(Hex(Compile(c.source)), Hex(c.code)) << c.source;
  }
  for (const auto& c : kTargets) EXPECT_EQ(Hex(Compile(c.source, true)), Hex(c.code)) << c.source;
}

// Edge sizes. 4095 characters is the longest text; its operand is 4095 plus two delimiters, 4097,
// plus the 3-byte header. In the second check the 190 backslashes form 95 escapes, so 4000 + 95 =
// 4095 counted characters. All 190 are stored, however, so the operand is 4190 + 2 = 4192 bytes.
TEST(AsmExpression, LongestTextAndDeepestNesting) {
  EXPECT_EQ(Compile("\"" + std::string(4095, 'x') + "\"").size(), 3u + 4097u);
  // Escapes count as the one character the engine keeps.
  EXPECT_EQ(Compile("\"" + std::string(4000, 'x') + std::string(190, '\\') + "\"").size(), 3u + 4192u);
  // 256 levels of parentheses are still accepted (257 fails among the error cases), and the
  // parentheses leave no trace in the code.
  EXPECT_EQ(Compile(std::string(256, '(') + "1" + std::string(256, ')')), B(1));
  // A long flat chain needs neither nesting nor stack.
  std::string chain = "1";
  for (int k = 0; k < 5000; ++k) chain += " + 1";
  // The chain yields 5001 one-byte literals of 4 bytes each and 5000 EXPR_ADD records of 3 bytes
  // each. Left association emits each + right after its right operand.
  EXPECT_EQ(Compile(chain).size(), 5001u * 4u + 5000u * 3u);
}

// Checks the ExpressionInfo side output: the result type, and whether real numbers are involved.
// The rows show that a comparison of a real gives an Integer result yet still sets usesReal. A
// real used only as an index, or read through `, does not set it, and num(t) has no known type.
TEST(AsmExpression, ReportsWhatTheCompilerNeeds) {
  struct Row {
    const char* source;
    ValueType type;
    bool usesReal;
  };
  const Row rows[] = {
      {"1 + 2", ValueType::Integer, false}, {"1 + 1.5", ValueType::Real, true},
      {"a * r", ValueType::Real, true},     {"arr[r] + 1", ValueType::Integer, false},
      {"str(r)", ValueType::Text, true},    {"t + \"x\"", ValueType::Text, false},
      {"r == 1", ValueType::Integer, true}, {"num(t)", ValueType::Unknown, false},
      {"`r", ValueType::Integer, false},
  };
  for (const auto& row : rows) {
    Bytes code;
    ExpressionInfo info;
    // Error and column are passed as null here, since only the info is wanted.
    ASSERT_EQ(CompileExpression(row.source, kResolver, &code, nullptr, nullptr, &info), 0) << row.source;
    EXPECT_EQ(info.resultType, row.type) << row.source;
    EXPECT_EQ(info.usesReal, row.usesReal) << row.source;
  }
}

// Each row gives the 1-based column and a fragment that the message must contain; target rows use
// the assignment-target grammar.
TEST(AsmExpression, ErrorsCarryTheirColumn) {
  struct Row {
    std::string source;
    size_t column;
    const char* message;  // a part of the message
    bool target = false;
  };
  // Each repetition is 24 characters and leaves seven indices pending. The expected column, 1 + 24
  // * 128 = 3073, is where the 129th e8 starts, so the error must come there and not at the end of
  // the 150 levels.
  std::string nested8;
  for (int k = 0; k < 150; ++k) nested8 += "e8[1, 1, 1, 1, 1, 1, 1, ";
  nested8 += "1" + std::string(150, ']');
  // Columns point at the offending token. For "-9223372036854775809" that is the digits at column
  // 2, after the minus sign.
  const Row rows[] = {
      {"", 1, "expected an expression"},
      {"1 +", 4, "expected an expression"},
      {"(1 + 2", 7, "expected ')'"},
      {"1 2", 3, "unexpected number '2'"},
      {"a + foo", 5, "unknown variable 'foo'"},
      {"m[1]", 1, "2 dimensions; 1 index given"},
      {"arr[1, 2]", 1, "1 dimension; 2 indices given"},
      {"ref[1, 2, 3]", 1, "1 or 2 indices"},
      {"arr[\"x\"]", 5, "index must be a number"},
      {"arr[1", 6, "expected ',' or ']'"},
      {"\"abc", 1, "unterminated text"},
      {"\"a\\qb\"", 3, "unknown escape '\\q'"},
      {"\"\\x4\"", 2, "two hexadecimal digits"},
      {"名前 + \"€\"", 7, "no Shift-JIS (CP932) form"},
      {"\"¥\"", 2, "ASCII byte '\\'"},
      {"\"a\tb\"", 3, "control character"},
      {"\"" + std::string(4096, 'x') + "\"", 1, "longer than 4095"},
      {"\"\\x81\"", 1, "ends inside a double-byte character"},
      {"9223372036854775808", 1, "out of range"},
      {"-9223372036854775809", 2, "out of range"},
      {"99999999999999999999", 1, "out of range"},
      {"1e999", 1, "out of range"},
      {"12ab", 1, "malformed number"},
      {"0x", 1, "hexadecimal digits"},
      {"0x11112222333344445", 1, "longer than 16 digits"},
      {"t + 1", 3, "cannot join a text and a number"},
      {"1 != t", 3, "cannot compare a text with a number"},
      {"a = 1", 3, "'=='"},
      {"!a", 1, "'!='"},
      {"a $ b", 3, "unexpected character '$'"},
      {"sqrt(2)", 1, "unknown function 'sqrt'"},
      {"`1", 2, "expected a variable name"},
      {"@B(200)", 4, "does not fit in @B"},
      {"@F(1.5)", 4, "64-bit pattern"},
      {"@var(70000)", 6, "0 to 65535"},
      {"@zz(1)", 1, "unknown form '@zz'"},
      {"@bytes(4201)", 1, "complete records"},
      {"@bytes(4)", 8, "pairs of hexadecimal digits"},
      {"a + \xFF", 5, "not valid UTF-8"},
      {std::string(257, '(') + "1" + std::string(257, ')'), 257, "nested more than 256"},
      {nested8, 1 + 24 * 128, "more than 1024 value-stack slots"},
      {"1", 1, "must be a variable or an element", true},
      {"a + 1", 3, "unexpected '+'", true},
      {"str(a)", 1, "unknown variable 'str'", true},
      {"`m[1]", 1, "2 dimensions", true},
  };
  // The output starts as one marker byte so that the test can see whether a failed compile wrote
  // anything.
  for (const auto& row : rows) {
    Bytes code = {0xAA};
    std::string error;
    size_t column = 0;
    int rc = row.target ? CompileAssignTarget(row.source, kResolver, &code, &error, &column)
                        : CompileExpression(row.source, kResolver, &code, &error, &column);
    // Only the first 40 characters are shown, because some sources run to thousands.
    std::string shown = row.source.substr(0, 40);
    EXPECT_EQ(rc, -1) << shown;
    EXPECT_EQ(column, row.column) << shown << ": " << error;
    EXPECT_NE(error.find(row.message), std::string::npos) << shown << ": " << error;
    EXPECT_EQ(code, Bytes{0xAA}) << "output changed on failure: " << shown;
  }
}

TEST(AsmExpression, DecompilesToReadableSource) {
  struct Row {
    const char* source;
    Bytes code;
  };
  const Row rows[] = {
      {"1 + 2 * 3", Compile("1 + 2 * 3")},
      {"(1 + 2) * 3", Compile("(1+2)*3")},
      {"1 - (2 - 3)", Compile("1-(2-3)")},
      {"a - -3 * b", Compile("a - -3 * b")},
      {"-3 * b", Compile("-3*b")},
      {"-(3)", B(3) + Op(EXPR_NEGATE)},
      {"-(-3)", B(-3) + Op(EXPR_NEGATE)},
      {"-(-a)", H(A) + Op(EXPR_NEGATE) + Op(EXPR_NEGATE)},
      {"-(a + 1)", H(A) + B(1) + Op(EXPR_ADD) + Op(EXPR_NEGATE)},
      {"-1.5 + 2.0", F(-1.5) + F(2) + Op(EXPR_ADD)},
      {"a || b && (a | b) == 0", Compile("a || b && (a | b) == 0")},
      {"m[arr[0], a + 1] <= `a", Compile("m[arr[0],a+1]<=`a")},
      {"str(num(t) + 1)", Compile("str(num(t)+1)")},
      {"#名前", H(Jp, 2)},
      {"\"表\\\\\\n\\\"\"", Compile(R"("表\\\n\"")")},
      // Byte code our compiler would encode differently.
      {"@L(5)", L(5)},
      {"@W(-1) + @I(7)", W(-1) + I(7) + Op(EXPR_ADD)},
      {"@F(0xFFF0000000000000)", F(-INFINITY)},
      {"@nop(1) + 2", B(1) + Op(EXPR_NOP) + B(2) + Op(EXPR_ADD)},
      {"@var(3000) + @var(1004)[1]", H(3000) + V(Mv) + B(1) + kClose + Op(EXPR_ADD)},
      {"@v(a)", Target(A)},
      {"\"a\\x0Ab\\x5Cq\"", M('"', "a\nb\\q")},
      {"@bytes(4D05002341424323)", M('#', "ABC")},
      {"1 + @bytes(56030000E803 290000)", B(1) + V(A) + kClose + Op(EXPR_ADD)},
      // No infix shape: two values, an operator without operands, an
      // unknown opcode, unbalanced element references, nothing at all.
      {"@bytes(42010001 42010001)", B(1) + B(1)},
      {"@bytes(2B0000)", Op(EXPR_ADD)},
      {"@bytes(42010001 3B0000)", B(1) + Op(';')},
      {"@bytes(56030000E803 42010001)", V(A) + B(1)},
      {"@bytes(2C0000 42010001)", Op(EXPR_NOP) + B(1)},
      {"@bytes()", {}},
  };
  // The exact text is checked first, then that it compiles back to the same bytes.
  for (const auto& row : rows) {
    EXPECT_EQ(Decompile(row.code), row.source) << Hex(row.code);
    ExpectRoundTrip(row.code);
  }
  // In target grammar a read record cannot be written as a plain name, so it is kept through @H or
  // @bytes.
  const Row targets[] = {
      {"a", Target(A)},
      {"@H(`a)", H(A, 1)},
      {"m[a, 1]", V(Mv) + H(A) + B(1) + kClose},
      {"@bytes(42010001)", B(1)},
  };
  for (const auto& row : targets) {
    EXPECT_EQ(Decompile(row.code, true), row.source) << Hex(row.code);
    ExpectRoundTrip(row.code, true);
  }
}

// Covers a header with no length bytes, a length of 1 with no operand, and a complete B(5)
// followed by a text record claiming 0xFFFF bytes while only one follows. The source must stay
// untouched on failure.
TEST(AsmExpression, DecompileRefusesCutRecords) {
  const Bytes cut[] = {{EXPR_INT8}, {EXPR_INT8, 1, 0}, {EXPR_INT8, 1, 0, 5, EXPR_TEXT, 0xFF, 0xFF, 0}};
  for (const Bytes& code : cut) {
    std::string source = "unchanged", error;
    EXPECT_EQ(DecompileExpression(code.data(), code.size(), kNamer, &source, &error), -1) << Hex(code);
    EXPECT_NE(error.find("cut short"), std::string::npos);
    EXPECT_EQ(source, "unchanged");
  }
}

TEST(AsmExpression, TableCasesRoundTrip) {
  for (auto table : kExpressionTables) {
    for (const auto& c : table) ExpectRoundTrip(c.code);
  }
  for (const auto& c : kTargets) ExpectRoundTrip(c.code, true);
}

// ------------------------------------------------------------ random trees

// A random expression tree printed as source (with parentheses only where
// precedence needs them, plus some that it does not) together with the
// byte code it must give, built independently of the compiler.
class SourceTreeGenerator {
 public:
  // A given seed always yields the same tree, so a failure can be replayed from its seed.
  explicit SourceTreeGenerator(uint32_t seed) : rng_(seed) {}

  // Paired source and expected bytes, with the operator level used to decide where parentheses are
  // needed.
  struct Out {
    std::string source;
    Bytes code;
    int level;         // 11 primary, 10 unary or negative literal, else the binary level
    bool plainNumber;  // a literal an unary minus in front would fold into
  };

  // Stops at depth 0, and otherwise one time in four, so trees vary in shape.
  Out Number(int depth) {
    if (depth <= 0 || Pick(4) == 0) return Leaf(false);
    return Node(depth);
  }
  // Text values come from text leaves, from joins with + at level 8, or from str() of a number
  // tree.
  Out Text(int depth) {
    if (depth <= 0 || Pick(3) == 0) return Leaf(true);
    switch (Pick(2)) {
      case 0: {
        Out l = Text(depth - 1), r = Text(depth - 1);
        return Binary(l, r, "+", EXPR_ADD, 8);
      }
      default: {
        Out x = Number(depth - 1);
        return {"str(" + x.source + ")", x.code + Op(EXPR_TO_TEXT), 11, false};
      }
    }
  }

 private:
  // Every choice goes through the seeded engine, so the whole tree depends only on the seed.
  uint32_t Pick(uint32_t n) { return rng_() % n; }

  // Parentheses change only the source; the code stays the same and the result becomes primary
  // (level 11).
  Out Paren(const Out& o) { return {"(" + o.source + ")", o.code, 11, false}; }
  // One time in eight it adds parentheses that are not needed, checking that the compiler ignores
  // them.
  Out Maybe(const Out& o, bool needed) { return needed || Pick(8) == 0 ? Paren(o) : o; }

  // Left association: the left operand needs parentheses only below this level, the right one also
  // at the same level. For example, "1 - 2" on the right of "-" must print as "1 - (2 - 3)". The
  // spacing around the operator is random.
  Out Binary(const Out& l, const Out& r, const char* spelling, uint8_t opcode, int level) {
    std::string space = Pick(2) ? " " : "";
    Out a = Maybe(l, l.level < level);
    Out b = Maybe(r, r.level <= level);
    return {a.source + space + spelling + space + b.source, l.code + r.code + Op(opcode), level, false};
  }

  // A text leaf is t one time in three, otherwise a literal. Its delimiter switches to ' when the
  // stored characters contain a double quote, as the compiler does in the text table.
  Out Leaf(bool text) {
    if (text) {
      static const std::pair<const char*, const char*> kTexts[] = {
          {R"("")", ""}, {R"("ab")", "ab"}, {R"("表\\")", "\x95\x5C\\\\"}, {R"("\"q\"\n")", "\"q\"\\n"}};
      if (Pick(3) == 0) return {"t", H(Tv), 11, false};
      const auto& pick = kTexts[Pick(4)];
      char delimiter = std::string(pick.second).find('"') == std::string::npos ? '"' : '\'';
      return {pick.first, M(delimiter, pick.second), 11, false};
    }
    // Number leaves: integer and real literals, plain and prefixed variables, and num(t).
    switch (Pick(6)) {
      case 0: {
        static const int64_t kValues[] = {0, 1, -1, 127, -128, 300, -40000, 70000, 5000000000LL, INT64_MIN};
        int64_t v = kValues[Pick(10)];
        // The narrowest signed width that holds the value: 300 goes to W, -40000 to I, 5000000000
        // to L.
        Bytes code = v >= -128 && v <= 127              ? B(v)
                     : v >= -32768 && v <= 32767        ? W(v)
                     : v >= INT32_MIN && v <= INT32_MAX ? I(v)
                                                        : L(v);
        // A negative literal starts with '-', so it gets the unary level 10 and is marked as a
        // plain number.
        return {std::to_string(v), code, v < 0 ? 10 : 11, true};
      }
      case 1: {
        static const std::pair<const char*, double> kReals[] = {{"0.5", 0.5}, {"-2.25", -2.25}, {"1e3", 1000.0}};
        const auto& pick = kReals[Pick(3)];
        return {pick.first, F(pick.second), pick.second < 0 ? 10 : 11, true};
      }
      case 2:
        return {"a", H(A), 11, false};
      case 3:
        return {"`b", H(Bv, 1), 11, false};
      case 4:
        return {"r", H(Rv), 11, false};
      default:
        return {"num(t)", H(Tv) + Op(EXPR_TO_NUMBER), 11, false};
    }
  }

  // Numeric inner nodes: unary minus, element reads, text comparisons, or any of the 16 binary
  // operators.
  Out Node(int depth) {
    static const struct {
      const char* spelling;
      uint8_t opcode;
      int level;
    } kOps[] = {{"||", EXPR_LOGIC_OR, 1}, {"&&", EXPR_LOGIC_AND, 2}, {"|", EXPR_BIT_OR, 3}, {"^", EXPR_BIT_XOR, 4},
                {"&", EXPR_BIT_AND, 5},   {"==", EXPR_EQ, 6},        {"!=", EXPR_NE, 6},    {"<", EXPR_LT, 7},
                {">", EXPR_GT, 7},        {"<=", EXPR_LE, 7},        {">=", EXPR_GE, 7},    {"+", EXPR_ADD, 8},
                {"-", EXPR_SUB, 8},       {"*", EXPR_MUL, 9},        {"/", EXPR_DIV, 9},    {"%", EXPR_MOD, 9}};
    switch (Pick(5)) {
      case 0: {  // unary minus, never folding into a literal
        Out x = Number(depth - 1);
        // A minus in front of a plain literal would fold into it ("- 5" compiles to B(-5)), so
        // such operands, like any below primary level, are wrapped. This gives "-(5)" with an
        // EXPR_NEGATE record.
        Out y = Maybe(x, x.level < 11 || x.plainNumber);
        return {"-" + y.source, x.code + Op(EXPR_NEGATE), 10, false};
      }
      case 1: {  // element
        if (Pick(2)) {
          Out i = Number(depth - 1);
          // A one-index element of arr, whose index is itself a random number tree.
          return {"arr[" + i.source + "]", V(Arr) + i.code + kClose, 11, false};
        }
        Out i = Number(depth - 1), j = Number(depth - 1);
        // A two-index element of m, with both index codes in order before the close.
        return {"m[" + i.source + ", " + j.source + "]", V(Mv) + i.code + j.code + kClose, 11, false};
      }
      case 2: {  // texts compared
        Out l = Text(depth - 1), r = Text(depth - 1);
        // Two text trees compared with == or != at level 6.
        return Pick(2) ? Binary(l, r, "==", EXPR_EQ, 6) : Binary(l, r, "!=", EXPR_NE, 6);
      }
      default: {
        // Any of the 16 binary operators, with number trees on both sides.
        const auto& op = kOps[Pick(16)];
        Out l = Number(depth - 1), r = Number(depth - 1);
        return Binary(l, r, op.spelling, op.opcode, op.level);
      }
    }
  }

  // Mersenne Twister seeded in the constructor; all randomness in the generator comes from it.
  std::mt19937 rng_;
};

// Seeds 1 to 400; every fifth tree is text-valued. ASSERT stops at the first mismatch and reports
// the seed and source.
TEST(AsmExpression, RandomSourceTreesCompileAndRoundTrip) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SourceTreeGenerator gen(seed);
    auto tree = seed % 5 == 0 ? gen.Text(5) : gen.Number(6);
    Bytes code = Compile(tree.source);
    ASSERT_EQ(Hex(code), Hex(tree.code)) << "seed " << seed << ": " << tree.source;
    ExpectRoundTrip(code);
  }
}

// Random byte code as another compiler might write it: every width for any
// value, "," records anywhere, any delimiter and any text bytes, prefixes,
// unnamed variables, whole-variable targets, element references with any
// index count. It need not be well-formed; all of it must decompile to
// source that compiles back to the same bytes.
Bytes RandomForeignCode(std::mt19937& rng, int depth) {
  // Picks a value in 0..n-1 from the caller's engine, which carries on across calls so that each
  // tree differs.
  auto pick = [&](uint32_t n) { return rng() % n; };
  Bytes code;
  if (depth <= 0 || pick(3) == 0) {
    // Leaves: cases 0 to 4 are the special kinds, and the other nine of the 14 choices are
    // one-byte integers.
    switch (pick(14)) {
      case 0: {
        static const uint8_t kWidths[] = {EXPR_INT8, EXPR_INT16, EXPR_INT32, EXPR_INT64};
        int w = static_cast<int>(pick(4));
        // The 64-bit product wraps and the random shift spreads the magnitude. The value is then
        // written in 1 << w bytes, often wider than the compiler would choose.
        return Rec(kWidths[w], LittleEndian(rng() * 0x9E3779B97F4A7C15ULL >> pick(64), 1 << w));
      }
      case 1:
        // Any 64-bit pattern, including NaNs and infinities.
        return FBits((uint64_t{rng()} << 32) | rng());
      case 2: {
        std::string stored;
        for (uint32_t k = pick(6); k > 0; --k) {
          static const char kBytes[] = {'a', '\\', 'n', '"', '\'', '\x95', '\x5C', '\x81', '\n', '\xFF'};
          stored += kBytes[pick(sizeof kBytes)];
        }
        static const char kDelimiters[] = {'"', '\'', '#', '\x81'};
        char delimiter = kDelimiters[pick(4)];
        // One time in eight the text record has no delimiters around the bytes at all.
        return pick(8) == 0 ? Rec(EXPR_TEXT, Bytes(stored.begin(), stored.end())) : M(delimiter, stored);
      }
      case 3: {
        static const uint16_t kNumbers[] = {A, Tv, Mv, Jp, 0x1234, 50, 4321};
        // Prefixes run from 0 to 3, beyond the 1 and 2 the tables use. 4321 has no name, and one
        // read in five becomes a whole-variable target record.
        return Ref(pick(5) == 0 ? EXPR_TARGET : EXPR_READ, kNumbers[pick(7)], static_cast<uint8_t>(pick(4)));
      }
      case 4:
        return Op(EXPR_NOP);  // a separator with no value before it: no infix shape
      default:
        return B(static_cast<int8_t>(rng()));
    }
  }
  switch (pick(6)) {
    case 0:
      // One operand followed by an opcode taken from the four characters of this string.
      return RandomForeignCode(rng, depth - 1) + Op("Rsi,"[pick(4)]);
    case 1: {
      static const uint16_t kArrays[] = {Arr, Mv, 50, 3000};
      // An element reference with 0 to 3 index expressions, whatever the variable's index count.
      code = V(kArrays[pick(4)], static_cast<uint8_t>(pick(3)));
      for (uint32_t k = pick(4); k > 0; --k) code = code + RandomForeignCode(rng, depth - 1);
      return code + kClose;
    }
    case 2:
      if (pick(10) == 0) return RandomForeignCode(rng, depth - 1);  // sometimes unbalanced
      [[fallthrough]];
    default: {
      static const char kOps[] = "+-*/%=!><ZSAO^&|";
      // Two operands followed by an opcode taken from this 16-character list.
      return RandomForeignCode(rng, depth - 1) + RandomForeignCode(rng, depth - 1) + Op(kOps[pick(16)]);
    }
  }
}

TEST(AsmExpression, RandomForeignCodeRoundTrips) {
  // A fixed seed keeps the 600 trees the same on every run.
  std::mt19937 rng(20240531);
  int readable = 0;
  for (int k = 0; k < 600; ++k) {
    Bytes code = RandomForeignCode(rng, 5);
    std::string source = Decompile(code);
    if (source.rfind("@bytes(", 0) != 0) ++readable;
    ASSERT_EQ(Hex(Compile(source)), Hex(code)) << "decompiled as: " << source;
    ExpectRoundTrip(code, true);
  }
  // Most trees keep an infix shape; @bytes is for the few that have none.
  EXPECT_GT(readable, 350);
}

TEST(AsmExpression, DecompilerWithoutNamesUsesNumbers) {
  Bytes code = V(Mv) + H(A) + B(1) + kClose;
  std::string source, error;
  VariableNamer none;
  ASSERT_EQ(DecompileExpression(code.data(), code.size(), none, &source, &error), 0);
  EXPECT_EQ(source, "@var(1004)[@var(1000), 1]");
  // A name given to two numbers would compile back to one of them.
  VariableNamer same = [](uint16_t number, std::string* name, VariableInfo* info) {
    *name = "dup";
    *info = {number, ValueType::Integer, 0};
    return true;
  };
  code = H(A) + H(Bv) + Op(EXPR_ADD);
  ASSERT_EQ(DecompileExpression(code.data(), code.size(), same, &source, &error), 0);
  // Both variables are expected as numbers, so the code recompiles to 1000 and 1001.
  EXPECT_EQ(source, "@var(1000) + @var(1001)");
}

}  // namespace
}  // namespace orv::assembler
