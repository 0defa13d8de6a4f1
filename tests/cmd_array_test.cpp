// CmdArray (slot 102): number/text conversion, substrings, width and case of
// CP932 texts, resizing, inserting and deleting array elements, resetting
// global variables by type and category, and every failure of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/cp932_tables.h"
#include "base/sjis.h"
#include "engine/engine_state.h"
#include "format/command_table.h"
#include "runtime/report.h"
#include "script/command_registry.h"
#include "script/handler_table.h"
#include "script/variables.h"
#include "tests/instruction_fixture.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

// Every Run in this file dispatches to this one handler slot, so each case goes through the same
// command.
constexpr int kSlot = 102;
// The variable numbers used by the tests. All lie below the 1010 that SetUp passes to
// ResetVariableTable.
constexpr uint16_t kI = 1000, kR = 1001, kT = 1002, kU = 1003, kD = 1004, kJ = 1005;
// Maps script names to the numbers above. std::less<> makes the lookup transparent, so Resolve can
// search with a string_view without building a std::string.
const std::map<std::string, uint16_t, std::less<>> kNames = {{"i", kI}, {"r", kR}, {"t", kT},
                                                             {"u", kU}, {"d", kD}, {"j", kJ}};

// The name resolver handed to the expression compiler. An unknown name returns false. A known one
// gets the type of whatever the test defined under that number most recently, so "t" compiles as a
// text after TextArray(kT, ...).
bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  const Variable* v = FindVariable(it->second);
  // An undefined or VAR_EMPTY variable is compiled as an integer, so a name can be resolved before
  // the test defines it.
  uint8_t type = v && v->type != VAR_EMPTY ? v->type : uint8_t{VAR_INTEGER};
  *info = {it->second, static_cast<assembler::ValueType>(type), 0};
  return true;
}

// Binds Resolve, so argument sources may name i, r, t, u, d and j.
struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

// {argument number, integer expression}; the operator defaults to set.
struct Argument {
  // The command's argument index: 0 source, 1 result, and higher numbers select operations.
  uint8_t number;
  // Compiled as an expression by Run, so it may be a literal like "5" or a variable reference like
  // "t[1]".
  const char* source;
  // 0 set, 1 add, 2 subtract, 3 multiply, 4 divide; only the resize rows use anything but set.
  uint8_t op = 0;
};

// Keeps exactly the n bytes GetElementText reports rather than scanning for a terminator, so an
// empty element gives "" and stray lead bytes survive.
std::string Text(uint16_t number, int64_t element) {
  char buffer[kTextBufferSize];
  size_t n = GetElementText(number, element, buffer);
  return std::string(buffer, n);
}

// Element 0 of a variable as text: the text, the integer, or the real by %g.
std::string Show(uint16_t number) {
  const Variable* v = FindVariable(number);
  // An integer prints in plain decimal, so -7 shows as "-7".
  if (v->type == VAR_INTEGER) return std::to_string(v->integers[0]);
  if (v->type == VAR_TEXT) return Text(number, 0);
  // Reals go through %g, so 2.25 shows as "2.25" and 1.5 as "1.5".
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%g", v->reals[0]);
  return buffer;
}

// Copies count elements from the start of storage. For a 2x3 array that is all six values in
// storage order, not one row.
std::vector<int64_t> Integers(uint16_t number) {
  const Variable* v = FindVariable(number);
  return std::vector<int64_t>(v->integers.get(), v->integers.get() + v->count);
}

// Re-reads count on every pass and collects every element in index order.
std::vector<std::string> Texts(uint16_t number) {
  std::vector<std::string> out;
  for (int64_t k = 0; k < FindVariable(number)->count; ++k) out.push_back(Text(number, k));
  return out;
}

// Labels failures as " number=source" per argument, e.g. {{0,"t"},{1,"u"}} gives " 0=t 1=u". The
// operator is not shown.
std::string Describe(const std::vector<Argument>& args) {
  std::string s;
  for (const Argument& a : args) s += " " + std::to_string(a.number) + "=" + a.source;
  return s;
}

class CmdArrayTest : public ::testing::Test {
 protected:
  // Order matters: reports are reset and the dialog replaced with a no-op, the variable table and
  // definitions are emptied, the command table is parsed, and only then is stderr captured.
  void SetUp() override {
    ResetReports();
    Reports().showDialog = [](std::string_view) {};
    ResetVariableTable(1010);
    Variables().definitions = {};
    std::string reason;
    // An ASSERT here ends SetUp and the test, printing the parser's reason.
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    // This capture must stay open until TearDown or TakeStderr reads it.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    // Ends whichever capture is open; its text is discarded.
    testing::internal::GetCapturedStderr();
    // Clears the definitions installed by the global-reset test so they reach no later test.
    Variables().definitions = {};
    ResetReports();
  }

  // What went to standard error since the last call (notices, reports).
  std::string TakeStderr() {
    // Reading ends the capture and the next line restarts it, so each call returns only what was
    // written since the previous call.
    std::string s = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return s;
  }

  // Redefines the variable with zeroed elements, then writes values in storage order. Without dims
  // it is one-dimensional with values.size() elements. With dims {2,3}, six values fill
  // integers[0..5]. The ASSERT returns only from this helper.
  void Integer(uint16_t number, std::vector<int64_t> values, std::vector<int64_t> dims = {}) {
    if (dims.empty()) dims = {static_cast<int64_t>(values.size())};
    ASSERT_EQ(DefineInteger(number, static_cast<uint8_t>(dims.size()), dims.data(), 0), 0);
    for (size_t k = 0; k < values.size(); ++k) FindVariable(number)->integers[k] = values[k];
  }
  // Always one dimension of values.size() elements, initialised to 0.0 before the values are
  // written.
  void Real(uint16_t number, std::vector<double> values) {
    const int64_t n = static_cast<int64_t>(values.size());
    ASSERT_EQ(DefineReal(number, 1, &n, 0.0), 0);
    for (size_t k = 0; k < values.size(); ++k) FindVariable(number)->reals[k] = values[k];
  }
  // Elements start as "" and are written with an explicit length, so empty strings and lone lead
  // bytes are stored as given.
  void TextArray(uint16_t number, std::vector<std::string> values) {
    const int64_t n = static_cast<int64_t>(values.size());
    ASSERT_EQ(DefineText(number, 1, &n, "", 0), 0);
    for (size_t k = 0; k < values.size(); ++k)
      ASSERT_EQ(SetElementText(number, static_cast<int64_t>(k), values[k].data(), values[k].size()), 0);
  }

  // A fresh Instruction per call. The return is 0 on success, -1 after a reported error and 1
  // after a notice, as the tests below expect.
  int Run(const std::vector<Argument>& args) {
    Instruction in;
    // Every argument is given type 1, matching the integer expressions described above Argument.
    for (const Argument& a : args) in.Arg(a.number, a.source, 1, a.op);
    return in.Run(kSlot);
  }
};

// ---- conversion (argument 6) --------------------------------------------------

TEST_F(CmdArrayTest, ConvertsBetweenNumbersAndTexts) {
  // One conversion case; the source and result name variables from kNames.
  struct Row {
    const char* label;
    const char* source;  // i holds -7, r holds 1.5, t holds `text`
    const char* text;
    const char* result;    // u a text, j an integer, r a real
    const char* expected;  // the result element afterwards, shown by Show
  } rows[] = {
      {"integer to text", "i", "", "u", "-7"},
      {"real to text", "r", "", "u", "1.500000"},
      {"decimal text", "t", "123", "j", "123"},
      {"negative text", "t", "-45", "j", "-45"},
      {"text with a point into a real", "t", "2.25", "r", "2.25"},
      {"text with a point into an integer truncates", "t", "-2.7", "j", "-2"},
      {"hexadecimal text", "t", "0x1F", "j", "31"},
      {"an invalid hexadecimal text gives no result", "t", "0xZZ", "j", "99"},
      {"the empty text is 0", "t", "", "j", "0"},
  };
  // Every row redefines all five variables. j starts at 99, so a row that writes nothing, such as
  // "0xZZ", shows 99.
  for (const Row& r : rows) {
    Integer(kI, {-7});
    Real(kR, {1.5});
    TextArray(kT, {r.text});
    TextArray(kU, {"old"});
    Integer(kJ, {99});
    // Argument 6 set to "1" selects conversion from argument 0 into argument 1.
    EXPECT_EQ(Run({{0, r.source}, {1, r.result}, {6, "1"}}), 0) << r.label;
    EXPECT_EQ(Reports().LastNumber, 0) << r.label;
    // kNames.at picks the result variable by its name, and Show renders it by its type.
    EXPECT_EQ(Show(kNames.at(r.result)), r.expected) << r.label;
  }
}

// Conversion plus substring (3), upper case (7) and resize (13): only the conversion acts, so j
// becomes 12 and t keeps one element.
TEST_F(CmdArrayTest, ConversionWinsOverEveryOtherOperation) {
  TextArray(kT, {"12"});
  Integer(kJ, {0});
  EXPECT_EQ(Run({{0, "t"}, {1, "j"}, {6, "1"}, {3, "1"}, {7, "1"}, {13, "5"}}), 0);
  EXPECT_EQ(FindVariable(kJ)->integers[0], 12);
  EXPECT_EQ(FindVariable(kT)->count, 1);  // no resize
}

// Each failure leaves j at 99 and u at "old". 108210 marks text that is not a number. 108200 marks
// a pair of types that cannot convert, or a source that is a literal rather than a variable.
TEST_F(CmdArrayTest, ConversionFailures) {
  struct Row {
    const char* label;
    const char* source;
    const char* result;
    const char* text;
    int32_t error;
  } rows[] = {
      {"a letter in the number", "t", "j", "12a", 108210},
      {"a double-byte character", "t", "j", "\x82\x50", 108210},
      {"integer to integer", "i", "j", "", 108200},
      {"real to integer", "r", "j", "", 108200},
      {"text to text", "t", "u", "1", 108200},
      {"a value that is no variable", "5", "u", "", 108200},
  };
  // The variables are rebuilt so every row starts from the same values.
  for (const Row& r : rows) {
    Integer(kI, {1});
    Real(kR, {1.0});
    TextArray(kT, {r.text});
    TextArray(kU, {"old"});
    Integer(kJ, {99});
    EXPECT_EQ(Run({{0, r.source}, {1, r.result}, {6, "1"}}), -1) << r.label;
    EXPECT_EQ(Reports().LastNumber, r.error) << r.label;
    EXPECT_TRUE(Runtime().QuitRequested) << r.label;
    EXPECT_EQ(FindVariable(kJ)->integers[0], 99) << r.label;
    EXPECT_EQ(Text(kU, 0), "old") << r.label;
  }
}

// ---- substrings (arguments 3 and 2) -----------------------------------------------

// "ab", a double-byte character, "cd": five characters in six bytes.
const std::string kFive =
    "ab\x82\xa0"
    "cd";

// Argument 3 extracts and argument 2 removes, with start (4) and length (5) counted in characters.
// With kFive, extracting from 1 for 2 takes "b" and the double-byte character, while removing the
// same span leaves "acd".
TEST_F(CmdArrayTest, Substrings) {
  struct Row {
    std::vector<Argument> args;
    std::string result;  // u afterwards
    std::string source;  // t afterwards
  } rows[] = {
      {{{3, "1"}, {4, "1"}, {5, "2"}}, "b\x82\xa0", kFive},  // the double-byte character counts once
      {{{3, "1"}, {4, "0"}, {5, "5"}}, kFive, kFive},
      {{{3, "1"}, {4, "5"}, {5, "0"}}, "", kFive},  // starting at the end is not past it
      {{{3, "1"}}, "", kFive},                      // start and length not given: 0 and 0
      {{{2, "1"}, {4, "1"}, {5, "2"}}, "acd", kFive},
      {{{2, "1"}, {4, "0"}, {5, "5"}}, "", kFive},
      {{{2, "1"}, {4, "5"}, {5, "0"}}, kFive, kFive},
      {{{3, "1"}, {2, "1"}, {4, "3"}, {5, "2"}}, "cd", kFive},  // a substring before a removal
      {{{3, "1"}, {4, "3"}, {5, "2"}, {7, "1"}}, "cd", kFive},  // and nothing after it
  };
  // u is reset to "old" each row, so an empty result is told apart from no write.
  for (const Row& r : rows) {
    TextArray(kT, {kFive});
    TextArray(kU, {"old"});
    // Every row reads t and writes u; the row's own arguments follow.
    std::vector<Argument> args = {{0, "t"}, {1, "u"}};
    args.insert(args.end(), r.args.begin(), r.args.end());
    EXPECT_EQ(Run(args), 0) << Describe(args);
    EXPECT_EQ(Reports().LastNumber, 0) << Describe(args);
    EXPECT_EQ(Text(kU, 0), r.result) << Describe(args);
    EXPECT_EQ(Text(kT, 0), r.source) << Describe(args);
  }

  // Without argument 1 the result replaces the source element.
  TextArray(kT, {"x", kFive});
  // Removing 3 characters from the start of "ab", the double-byte character and "cd" leaves "cd".
  // With no argument 1, the result is written back into t[1] while t[0] stays "x".
  EXPECT_EQ(Run({{0, "t[1]"}, {2, "1"}, {4, "0"}, {5, "3"}}), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"x", "cd"}));
}

// With 5 characters: 120010 is a start past 5 or negative, and 120020 a start plus length past 5
// (1+5=6) or a negative length. 1201x0 are the same checks for removal (4+2=6). 108220 is a
// non-text source or result. In every row both texts stay as they were.
TEST_F(CmdArrayTest, SubstringFailures) {
  struct Row {
    std::vector<Argument> args;
    int32_t error;
  } rows[] = {
      {{{0, "t"}, {1, "u"}, {3, "1"}, {4, "6"}}, 120010},
      {{{0, "t"}, {1, "u"}, {3, "1"}, {4, "-1"}, {5, "1"}}, 120010},
      {{{0, "t"}, {1, "u"}, {3, "1"}, {4, "1"}, {5, "5"}}, 120020},
      {{{0, "t"}, {1, "u"}, {3, "1"}, {4, "1"}, {5, "-1"}}, 120020},
      {{{0, "t"}, {1, "u"}, {3, "1"}, {4, "0"}, {5, "9223372036854775807"}}, 120020},
      {{{0, "t"}, {1, "u"}, {2, "1"}, {4, "6"}}, 120110},
      {{{0, "t"}, {1, "u"}, {2, "1"}, {4, "-9223372036854775807"}}, 120110},
      {{{0, "t"}, {1, "u"}, {2, "1"}, {4, "4"}, {5, "2"}}, 120120},
      {{{0, "t"}, {1, "u"}, {2, "1"}, {4, "0"}, {5, "-1"}}, 120120},
      {{{0, "i"}, {1, "u"}, {3, "1"}}, 108220},
      {{{0, "t"}, {1, "i"}, {3, "1"}}, 108220},
      {{{0, "i"}, {2, "1"}}, 108220},
  };
  // The variables are rebuilt per row so each failure is checked against the same starting texts.
  for (const Row& r : rows) {
    TextArray(kT, {kFive});
    TextArray(kU, {"old"});
    Integer(kI, {7});
    EXPECT_EQ(Run(r.args), -1) << Describe(r.args);
    EXPECT_EQ(Reports().LastNumber, r.error) << Describe(r.args);
    EXPECT_TRUE(Runtime().QuitRequested);
    EXPECT_EQ(Text(kU, 0), "old") << Describe(r.args);
    EXPECT_EQ(Text(kT, 0), kFive) << Describe(r.args);
  }
}

// ---- width and case (arguments 11, 12, 7-10) ----------------------------------

TEST_F(CmdArrayTest, WidthAndCase) {
  // Arguments: 11 full width, 12 half width, 7 and 9 ASCII upper and lower case, 8 and 10 the same
  // including full-width letters.
  struct Row {
    const char* label;
    uint8_t argument;
    std::string source, expected;
  } rows[] = {
      {"ASCII to full width", 11, "Az0 !~\\\"", "\x82\x60\x82\x9a\x82\x4f\x81\x40\x81\x49\x81\x60\x81\x5f\xfa\x57"},
      {"half-width katakana and marks, one by one", 11, "\xb1\xde\xa1\xdf", "\x83\x41\x81\x4a\x81\x42\x81\x4b"},
      {"double-byte characters and control bytes kept", 11, "\x88\x9f\t\x83\x61", "\x88\x9f\t\x83\x61"},
      {"a lead byte without its trail byte", 11, "a\x82", "\x82\x81\x82"},
      {"full width back to single bytes", 12, "\x82\x60\x82\x9a\x81\x40\x83\x41\x81\x4a\x81\x5f", "Az \xb1\xde\\"},
      {"both codes of the full-width quote", 12, "\xfa\x57\xee\xfc\xfa\x56", "\"\"'"},
      {"no single-byte form: kept", 12, "\x83\x4b\x88\x9f\x82\xa0", "\x83\x4b\x88\x9f\x82\xa0"},
      {"upper ASCII only; trail bytes untouched", 7, "az\x83\x61\x82\x81", "AZ\x83\x61\x82\x81"},
      {"upper with full-width letters", 8, "az\x82\x81\x82\x9a\x83\x61", "AZ\x82\x60\x82\x79\x83\x61"},
      {"lower ASCII only; trail bytes untouched", 9, "AZ\x83\x41\x82\x60", "az\x83\x41\x82\x60"},
      {"lower with full-width letters", 10, "AZ\x82\x60\x82\x79\x83\x41", "az\x82\x81\x82\x9a\x83\x41"},
      {"Greek is not among the case rules", 8, "\x83\xbf", "\x83\xbf"},
      {"the result stays a script text: whole characters", 11, std::string(4095, 'a'),
       [] {
         // 4095 single bytes would widen to 8190 bytes. Only 2047 two-byte characters (4094 bytes)
         // fit, since 2048 would need 4096, so the result stops at a character boundary.
         std::string s;
         for (int k = 0; k < 2047; ++k) s += "\x82\x81";
         return s;
       }()},
  };
  // Every row writes to u and then checks that the source t is unchanged.
  for (const Row& r : rows) {
    TextArray(kT, {r.source});
    TextArray(kU, {"old"});
    const std::string arg = std::to_string(r.argument);
    EXPECT_EQ(Run({{0, "t"}, {1, "u"}, {r.argument, "1"}}), 0) << r.label;
    EXPECT_EQ(Reports().LastNumber, 0) << r.label;
    EXPECT_EQ(Text(kU, 0), r.expected) << r.label;
    EXPECT_EQ(Text(kT, 0), r.source) << r.label;
  }
}

TEST_F(CmdArrayTest, TextOperationsRunInTheirOrder) {
  // On one element each step sees the one before: full width (11) before
  // upper case (7) leaves "ａ", the other order would give "Ａ"; half width
  // (12) then gives "a" back to upper case.
  TextArray(kT, {"a"});
  // Argument 7 is listed before 11, yet 11 runs first: the order comes from the command, not the
  // argument list. Source and result are both t, so it is rewritten in place.
  EXPECT_EQ(Run({{0, "t"}, {1, "t"}, {7, "1"}, {11, "1"}}), 0);
  EXPECT_EQ(Text(kT, 0), "\x82\x81");
  EXPECT_EQ(Run({{0, "t"}, {1, "t"}, {8, "1"}, {12, "1"}}), 0);
  EXPECT_EQ(Text(kT, 0), "A");
}

TEST_F(CmdArrayTest, WideLeadBytesKeepCharactersWhole) {
  // In the second build the half-width katakana bytes lead pairs: they are
  // not widened, and no full-width character narrows into one of them.
  SelectLeadByteVariant(LeadByteVariant::Wide);
  TextArray(kU, {"old"});
  // The first two bytes are one character under this variant and stay unchanged; only "a" is
  // widened.
  TextArray(kT, {"\xb1\xb2"
                 "a"});
  EXPECT_EQ(Run({{0, "t"}, {1, "u"}, {11, "1"}}), 0);
  EXPECT_EQ(Text(kU, 0), "\xb1\xb2\x82\x81");
  TextArray(kT, {"\x83\x41\x82\x60"});
  EXPECT_EQ(Run({{0, "t"}, {1, "u"}, {12, "1"}}), 0);
  EXPECT_EQ(Text(kU, 0),
            "\x83\x41"
            "A");
  // Restores the standard variant for the tests after this one.
  SelectLeadByteVariant(LeadByteVariant::Standard);
}

// Every text operation is tried with an integer source (i into u) and with a non-text result (t
// into r); each must give 108220.
TEST_F(CmdArrayTest, TextOperationFailures) {
  Integer(kI, {5});
  Real(kR, {1.0});
  TextArray(kT, {"abc"});
  TextArray(kU, {"old"});
  for (const char* source : {"i", "t"}) {
    for (uint8_t argument : {7, 8, 9, 10, 11, 12}) {
      // i pairs with the text u, so only the source is wrong; t pairs with the real r, so only the
      // result is wrong.
      const char* result = source[0] == 'i' ? "u" : "r";
      EXPECT_EQ(Run({{0, source}, {1, result}, {argument, "1"}}), -1) << source << " " << int{argument};
      EXPECT_EQ(Reports().LastNumber, 108220);
    }
  }
  // Without a result they do nothing.
  EXPECT_EQ(Run({{0, "t"}, {7, "1"}, {11, "1"}}), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  EXPECT_EQ(Text(kT, 0), "abc");
  EXPECT_EQ(Text(kU, 0), "old");
}

// For every byte with a full-width code, narrowing that code gives the byte back, and every code
// is at least 0x8140, a two-byte value.
TEST_F(CmdArrayTest, WidthTablesAreInverse) {
  int singles = 0;
  for (int b = 0; b < 256; ++b) {
    const uint16_t wide = FullWidthCode(static_cast<uint8_t>(b));
    if (!wide) continue;
    ++singles;
    EXPECT_EQ(HalfWidthByte(wide), b) << b;
    EXPECT_GE(wide, 0x8140) << b;
  }
  EXPECT_EQ(singles, 95 + 63);  // printable ASCII and the half-width katakana block
  // The 26 lower-case codes 0x8281 to 0x829a each map to an upper code 0x21 below, e.g. 0x8281 to
  // 0x8260, and back.
  for (uint16_t lower = 0x8281; lower <= 0x829a; ++lower) {
    EXPECT_EQ(FullWidthLowerCode(FullWidthUpperCode(lower)), lower);
    EXPECT_EQ(FullWidthUpperCode(lower), lower - 0x21);
  }
}

// ---- resize (argument 13) ---------------------------------------------------------

TEST_F(CmdArrayTest, ResizeIntegers) {
  // Negative markers stand for outcomes rather than sizes, so they cannot collide with a real
  // size.
  constexpr int64_t kNotice = -100, kTooMany = -101;  // expected size markers
  struct Row {
    // The operator combines the current size 3 with the operand: add 1 gives 4, multiply 2 gives
    // 6, and divide 2 gives 1 by truncation. Divide by -1 gives -3 and subtract 3 gives 0; both
    // bring a notice. 3999997 added gives 4000000, the largest size accepted.
    uint8_t op;  // 0 set, 1 add, 2 subtract, 3 multiply, 4 divide
    const char* operand;
    int64_t size;
  } rows[] = {
      {0, "5", 5},
      {0, "2", 2},
      {1, "1", 4},
      {2, "2", 1},
      {3, "2", 6},
      {4, "2", 1},
      {4, "0", 3},  // dividing by 0 keeps the size
      {4, "-1", kNotice},
      {0, "0", kNotice},
      {2, "3", kNotice},
      {1, "-9223372036854775807", kNotice},
      {0, "4000000", 4000000},
      {1, "3999997", 4000000},
      {0, "4000001", kTooMany},
      {1, "3999998", kTooMany},
      {3, "9223372036854775807", kTooMany},  // no wrap to a small size
      {3, "3074457345618258603", kTooMany},  // 3 x this wraps 64 bits to 1
  };
  // The template's %I64d is filled with the limit, so LastText carries "limit 4000000".
  Reports().messages = {{101100, "limit %I64d"}};
  for (const Row& r : rows) {
    Integer(kI, {1, 2, 3});
    const std::string label = std::to_string(r.op) + " " + r.operand;
    // Drops earlier output so err holds only this row's notice.
    TakeStderr();
    int rc = Run({{0, "i"}, {13, r.operand, r.op}});
    const std::string err = TakeStderr();
    // A notice returns 1, prints the message, does not request quit and leaves the array as it
    // was.
    if (r.size == kNotice) {
      EXPECT_EQ(rc, 1) << label;
      EXPECT_NE(err.find("orvane: message\n"), std::string::npos) << label << err;
      EXPECT_NE(err.find("変更後の配列サイズが不正です。"), std::string::npos) << label << err;
      EXPECT_FALSE(Runtime().QuitRequested) << label;
      EXPECT_EQ(Integers(kI), (std::vector<int64_t>{1, 2, 3})) << label;
    } else if (r.size == kTooMany) {
      EXPECT_EQ(rc, -1) << label;
      EXPECT_EQ(Reports().LastNumber, 101100) << label;
      EXPECT_TRUE(Runtime().QuitRequested) << label;
      EXPECT_NE(Reports().LastText.find("limit 4000000"), std::string::npos) << Reports().LastText;
      EXPECT_EQ(Integers(kI), (std::vector<int64_t>{1, 2, 3})) << label;
    } else {
      EXPECT_EQ(rc, 0) << label;
      EXPECT_EQ(Reports().LastNumber, 0) << label;
      const Variable* v = FindVariable(kI);
      ASSERT_EQ(v->count, r.size) << label;
      EXPECT_EQ(v->dimensions[0], r.size) << label;
      // The three kept values stay in place, and added elements are 0.
      for (int64_t k = 0; k < r.size; ++k) EXPECT_EQ(v->integers[k], k < 3 ? k + 1 : 0) << label << " " << k;
    }
  }
}

TEST_F(CmdArrayTest, ResizeRealsAndTexts) {
  Real(kR, {1.5, -2.5});
  EXPECT_EQ(Run({{0, "r"}, {13, "3"}}), 0);
  const Variable* r = FindVariable(kR);
  ASSERT_EQ(r->count, 3);
  EXPECT_EQ(std::vector<double>(r->reals.get(), r->reals.get() + 3), (std::vector<double>{1.5, -2.5, 0.0}));

  TextArray(kT, {"a", "\x82\xa0\x82\xa2", "c"});
  // Operator 1 adds 2 to the count of 3, giving 5 elements; the new ones are "".
  EXPECT_EQ(Run({{0, "t"}, {13, "2", 1}}), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"a", "\x82\xa0\x82\xa2", "c", "", ""}));
  // The subscript is ignored: the whole array shrinks to 2.
  EXPECT_EQ(Run({{0, "t[4]"}, {13, "2"}}), 0);  // the element named does not matter
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"a", "\x82\xa0\x82\xa2"}));
  // The texts kept stay writable elements of their own.
  ASSERT_EQ(SetElementText(kT, 0, "long text", 9), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"long text", "\x82\xa0\x82\xa2"}));
}

// ---- insert and delete (arguments 14 and 15) ------------------------------------------

TEST_F(CmdArrayTest, InsertAndDelete) {
  // Insert (14) shifts elements right from the index and drops the last one; delete (15) shifts
  // left and puts 0 at the end. An index outside 0..count-1 changes nothing and reports nothing.
  struct Row {
    uint8_t argument;
    const char* index;
    std::vector<int64_t> expected;
  } rows[] = {
      {14, "1", {1, 0, 2}},  // the array keeps its size; the last element falls off
      {14, "0", {0, 1, 2}},  {14, "2", {1, 2, 0}},
      {14, "3", {1, 2, 3}},  // outside: nothing changes
      {14, "-1", {1, 2, 3}}, {14, "-9223372036854775807", {1, 2, 3}},
      {15, "1", {1, 3, 0}},  {15, "0", {2, 3, 0}},
      {15, "2", {1, 2, 0}},  {15, "3", {1, 2, 3}},
      {15, "-1", {1, 2, 3}},
  };
  for (const Row& r : rows) {
    const std::string label = std::to_string(r.argument) + " " + r.index;
    Integer(kI, {1, 2, 3});
    EXPECT_EQ(Run({{0, "i"}, {r.argument, r.index}}), 0) << label;
    EXPECT_EQ(Reports().LastNumber, 0) << label;
    EXPECT_EQ(Integers(kI), r.expected) << label;
  }

  // Reals follow the same rule: insert at 0 puts 0.0 first and drops 3.5.
  Real(kR, {1.5, 2.5, 3.5});
  EXPECT_EQ(Run({{0, "r"}, {14, "0"}}), 0);
  EXPECT_EQ(std::vector<double>(FindVariable(kR)->reals.get(), FindVariable(kR)->reals.get() + 3),
            (std::vector<double>{0.0, 1.5, 2.5}));

  // For texts the inserted element is "" and "c" falls off. Each delete at 0 shifts left and
  // appends "".
  TextArray(kT, {"a", "a longer text", "c"});
  EXPECT_EQ(Run({{0, "t"}, {14, "1"}}), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"a", "", "a longer text"}));
  EXPECT_EQ(Run({{0, "t"}, {15, "0"}}), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"", "a longer text", ""}));
  EXPECT_EQ(Run({{0, "t"}, {15, "0"}}), 0);
  EXPECT_EQ(Texts(kT), (std::vector<std::string>{"a longer text", "", ""}));
}

TEST_F(CmdArrayTest, ArrayStepsRunInTheirOrder) {
  // Resize, then insert, then delete: [1,2,3] + 1 -> [1,2,3,0], insert at 0
  // -> [0,1,2,3], delete at 0 -> [1,2,3,0].
  Integer(kI, {1, 2, 3});
  // Listed as delete, insert, resize, the steps still run as resize, insert, delete.
  EXPECT_EQ(Run({{0, "i"}, {15, "0"}, {14, "0"}, {13, "1", 1}}), 0);
  EXPECT_EQ(Integers(kI), (std::vector<int64_t>{1, 2, 3, 0}));
  // An index valid only after the resize.
  Integer(kI, {1, 2, 3});
  // After the resize gives [1,2,3,0], inserting at 1 pushes the trailing 0 off: [1,0,2,3].
  EXPECT_EQ(Run({{0, "i"}, {13, "1", 1}, {14, "1"}}), 0);
  EXPECT_EQ(Integers(kI), (std::vector<int64_t>{1, 0, 2, 3}));
}

TEST_F(CmdArrayTest, ReshapingNeedsOneDimension) {
  struct Row {
    uint8_t argument;
    const char* notice;
  } rows[] = {
      {13, "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。"},
      {14, "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。"},
      {15, "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。"},
  };
  for (const Row& r : rows) {
    // A 2x3 integer array, so count is 6 but it has two dimensions.
    Integer(kD, {1, 2, 3, 4, 5, 6}, {2, 3});
    Integer(kI, {1, 2, 3});
    TakeStderr();
    // The notice ends the command: a later step does not run.
    EXPECT_EQ(Run({{0, "d"}, {r.argument, "1"}, {16, "1"}, {17, "1"}}), 1) << int{r.argument};
    const std::string err = TakeStderr();
    EXPECT_NE(err.find(r.notice), std::string::npos) << err;
    EXPECT_EQ(Reports().LastNumber, 0);
    EXPECT_FALSE(Runtime().QuitRequested);
    EXPECT_EQ(Integers(kD), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    // The reshape is refused whole: values and dimension count are unchanged.
    EXPECT_EQ(FindVariable(kD)->dimensionCount, 2);
  }
}

// ---- reset of global variables (argument 16) ------------------------------------------

TEST_F(CmdArrayTest, ResetGlobalsByTypeAndCategory) {
  // Each definition is one element, with initial values 7 and 7.5 that a reset restores.
  auto def = [](int8_t scope, uint8_t category, uint16_t number, uint8_t type) {
    VariableDefinition d;
    d.scope = scope;
    d.category = category;
    d.variableNumber = number;
    d.type = type;
    d.dimensions = {1};
    d.initialInteger = 7;
    d.initialReal = 7.5;
    return d;
  };
  // Only SCOPE_GLOBAL entries are reset. Each selector argument picks one type and category, as
  // noted beside each entry.
  std::vector<VariableDefinition> defs = {
      def(SCOPE_GLOBAL, 1, kI, VARIABLE_INTEGER),       // argument 17
      def(SCOPE_GLOBAL, 2, kJ, VARIABLE_INTEGER),       // argument 18
      def(SCOPE_GLOBAL, 4, kR, VARIABLE_REAL),          // argument 24
      def(SCOPE_GLOBAL, 3, kT, VARIABLE_TEXT),          // argument 27
      def(SCOPE_GLOBAL_ALSO, 1, kD, VARIABLE_INTEGER),  // never: not scope 1
  };
  std::string error;
  // The initial text is compiled from the quoted literal, so a reset of t gives "init".
  ASSERT_EQ(assembler::CompileExpression("\"init\"", Resolve, &defs[3].initialText, &error, nullptr), 0) << error;
  // The definitions stay installed until TearDown clears them.
  Variables().definitions.definitions = defs;

  struct Row {
    std::vector<Argument> selectors;
    bool i, j, r, t;  // which are back to their initial values
  } rows[] = {
      {{}, false, false, false, false},
      {{{17, "1"}}, true, false, false, false},
      {{{17, "0"}}, true, false, false, false},  // given is what selects
      {{{18, "1"}, {27, "1"}}, false, true, false, true},
      {{{21, "1"}, {23, "1"}, {25, "1"}}, false, false, false, false},  // other categories
      {{{24, "1"}}, false, false, true, false},
      {{{17, "1"}, {18, "1"}, {24, "1"}, {27, "1"}}, true, true, true, true},
  };
  // Every row first sets values that differ from the initial ones, so a reset shows as 7, 7.5 or
  // "init".
  for (const Row& r : rows) {
    Integer(kI, {1});
    Integer(kJ, {1});
    Real(kR, {1.0});
    TextArray(kT, {"changed"});
    Integer(kD, {1});
    // Argument 16 turns the reset on. With no selector, nothing is reset.
    std::vector<Argument> args = {{16, "1"}};
    args.insert(args.end(), r.selectors.begin(), r.selectors.end());
    EXPECT_EQ(Run(args), 0) << Describe(args);
    // 7 means the row's selectors reset i; 1 means i was left alone.
    EXPECT_EQ(FindVariable(kI)->integers[0], r.i ? 7 : 1) << Describe(args);
    EXPECT_EQ(FindVariable(kJ)->integers[0], r.j ? 7 : 1) << Describe(args);
    EXPECT_EQ(FindVariable(kR)->reals[0], r.r ? 7.5 : 1.0) << Describe(args);
    EXPECT_EQ(Text(kT, 0), r.t ? "init" : "changed") << Describe(args);
    EXPECT_EQ(FindVariable(kD)->integers[0], 1) << Describe(args);
  }
}

}  // namespace
}  // namespace orv
