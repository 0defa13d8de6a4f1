// The variable commands that read into variables: CmdReadTextFile (slot 98)
// splitting a file's lines into a text array, and CmdVariableInfo (slot 103)
// with each of its selectors.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "format/command_table.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/handler_table.h"
#include "script/variables.h"
#include "tests/instruction_fixture.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"
#include "tools/asm/expression_compiler.h"

namespace orv {
namespace {

// All five numbers lie below the 1010 that SetUp passes to ResetVariableTable.
constexpr uint16_t kI = 1000, kR = 1001, kT = 1002, kD = 1003, kRes = 1004;
const std::map<std::string, uint16_t, std::less<>> kNames = {{"i", kI}, {"r", kR}, {"t", kT}, {"d", kD}, {"res", kRes}};

// The type comes from the variable as currently defined, so Define must run before an Instruction
// names the variable. An undefined or empty variable compiles as an integer, and an unknown name
// fails to resolve.
bool Resolve(std::string_view name, assembler::VariableInfo* info) {
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  const Variable* v = FindVariable(it->second);
  uint8_t type = v && v->type != VAR_EMPTY ? v->type : uint8_t{VAR_INTEGER};
  *info = {it->second, static_cast<assembler::ValueType>(type), 0};
  return true;
}

// An instruction of this test's variables.
struct Instruction : test::TestInstruction {
  Instruction() : TestInstruction(Resolve) {}
};

std::string Text(uint16_t number, int64_t element) {
  char buffer[kTextBufferSize];
  // GetElementText returns the length, so texts holding zero bytes come back whole.
  size_t n = GetElementText(number, element, buffer);
  return std::string(buffer, n);
}

class VariableCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    game_ = std::make_unique<test::ScopedGameFolder>(dir_.path());
    // Reports are reset here, and again in TearDown, so LastNumber and LastText start empty for
    // each test.
    ResetReports();
    // A no-op dialog keeps reported errors from blocking the run.
    Reports().showDialog = [](std::string_view) {};
    ResetVariableTable(1010);
    std::string reason;
    // The parsed command table lets the instructions run slots 98 and 103.
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    // Error output the commands print is captured here and thrown away in TearDown.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    // The game folder is released before dir_ removes the temporary folder.
    game_.reset();
    ResetReports();
  }
  // New text elements all hold "x", and new integers and reals hold 0. The tests use "x" to spot
  // elements a read left untouched.
  void Define(uint16_t number, std::vector<int64_t> dims, uint8_t type) {
    const uint8_t n = static_cast<uint8_t>(dims.size());
    int rc = type == VAR_INTEGER ? DefineInteger(number, n, dims.data(), 0)
             : type == VAR_REAL  ? DefineReal(number, n, dims.data(), 0.0)
                                 : DefineText(number, n, dims.data(), "x", 1);
    ASSERT_EQ(rc, 0);
  }

  test::TempFolder dir_;
  std::unique_ptr<test::ScopedGameFolder> game_;
};

// ---- CmdReadTextFile ----------------------------------------------------------

TEST_F(VariableCommandsTest, ReadTextFileSplitsLines) {
  // 5000 bytes is longer than the 4095 bytes a line keeps.
  const std::string longLine(5000, 'z');
  struct Row {
    const char* label;
    std::string contents;
    int64_t elements;
    std::vector<std::string> expected;  // every element; "x" is the value before the read
  } rows[] = {
      {"CR LF, ended", "a\r\nb\r\n", 5, {"a", "b", "", "", ""}},
      {"CR LF, last line without an end", "a\r\nb", 5, {"a", "b", "", "", "x"}},
      {"lone CR and lone LF", "a\rb\nc", 6, {"a", "b", "c", "", "", "x"}},
      {"empty lines of every kind", "a\n\nb\r\r\nc", 8, {"a", "", "b", "", "c", "", "", "x"}},
      {"more lines than elements", "a\nb\nc\nd\n", 2, {"a", "b"}},
      {"lines up to the last element", "a\nb\nc", 3, {"a", "b", "c"}},
      {"empty file", "", 4, {"", "", "", "x"}},
      {"a line cut at 4095 bytes", longLine + "\nq", 4, {longLine.substr(0, 4095), "q", "", ""}},
      {"a double-byte character is kept whole", "\x82\xa0\r\n", 3, {"\x82\xa0", "", ""}},
  };
  // Each row rewrites the file and redefines t, so every row starts from all "x".
  for (const Row& r : rows) {
    test::WriteFileAt(dir_.path(), "data/lines.txt", r.contents);
    Define(kT, {r.elements}, VAR_TEXT);
    Instruction in;
    in.Arg(0, "\"Data/Lines.TXT\"", 3).Arg(1, "t");  // lower-cased, "/" as "\"
    EXPECT_EQ(in.Run(98), 0) << r.label;
    EXPECT_EQ(Reports().LastNumber, 0) << r.label;
    // Every element is compared, so both cleared elements and untouched "x" elements are checked.
    for (int64_t k = 0; k < r.elements; ++k)
      EXPECT_EQ(Text(kT, k), r.expected[static_cast<size_t>(k)]) << r.label << ", element " << k;
  }
}

TEST_F(VariableCommandsTest, ReadTextFileFailures) {
  Define(kT, {3}, VAR_TEXT);
  // A missing file returns -1, reports 104060 with the file name, asks to quit, and leaves t as it
  // was.
  Instruction missing;
  missing.Arg(0, "\"none.txt\"", 3).Arg(1, "t");
  EXPECT_EQ(missing.Run(98), -1);
  EXPECT_EQ(Reports().LastNumber, 104060);
  EXPECT_NE(Reports().LastText.find("none.txt"), std::string::npos);
  EXPECT_TRUE(Runtime().QuitRequested);
  EXPECT_EQ(Text(kT, 0), "x");

  // Lines are texts: an integer array cannot take them.
  test::WriteFileAt(dir_.path(), "lines.txt", "1\n2\n");
  Define(kI, {3}, VAR_INTEGER);
  Instruction numbers;
  numbers.Arg(0, "\"lines.txt\"", 3).Arg(1, "i");
  EXPECT_EQ(numbers.Run(98), -1);
  EXPECT_EQ(Reports().LastNumber, 101140);
}

// ---- CmdVariableInfo ----------------------------------------------------------

TEST_F(VariableCommandsTest, VariableInfoSelectors) {
  // i holds 5 at indices 1, 3 and 5, so the searches below can show where they start. t mixes a
  // double-byte character, an empty text, and "a" and "A".
  Define(kI, {6}, VAR_INTEGER);
  Define(kR, {4}, VAR_REAL);
  Define(kT, {5}, VAR_TEXT);
  Define(kD, {3, 4}, VAR_INTEGER);
  Define(kRes, {2}, VAR_INTEGER);
  const int64_t ints[] = {4, 5, 7, 5, 9, 5};
  // The values are written straight into storage, so the expectations do not depend on the
  // assignment command.
  for (int k = 0; k < 6; ++k) FindVariable(kI)->integers[k] = ints[k];
  FindVariable(kR)->reals[3] = 2.0;
  FindVariable(kR)->reals[1] = 2.5;
  const char* texts[] = {"b", "\x82\xa0z", "", "a", "A"};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(SetElementText(kT, k, texts[k], strlen(texts[k])), 0);
  FindVariable(kD)->integers[5] = 8;  // outside the first dimension's 3 indices

  struct Row {
    const char* source;
    std::vector<std::pair<uint8_t, const char*>> args;  // argument number, integer or text expression
    int64_t expected;                                   // -99: nothing written
  } rows[] = {
      {"i", {{2, "1"}}, 1},
      {"r", {{2, "1"}}, 2},
      {"t", {{2, "1"}}, 3},
      {"t[0]", {{3, "1"}}, 1},
      {"t[1]", {{3, "1"}}, 2},
      {"d", {{4, "1"}}, 2},
      {"d", {{5, "1"}}, 3},
      {"d", {{6, "1"}}, 4},
      {"d", {{7, "1"}}, 0},
      {"d", {{12, "1"}}, 0},
      {"d", {{4, "1"}, {2, "1"}}, 1},  // the type comes first
      {"t[1]", {{13, "1"}}, 2},        // a double-byte character counts once
      {"t[0]", {{13, "1"}}, 1},
      {"t[2]", {{13, "1"}}, 0},
      {"t[2]", {{16, "1"}}, 0},
      {"t[0]", {{16, "1"}}, 'b'},
      {"t[1]", {{16, "1"}}, 0x82a0},
      {"i[0]", {{16, "1"}}, 0},
      {"i", {{14, "1"}, {17, "5"}}, 1},
      {"i", {{14, "1"}, {17, "5"}, {20, "2"}}, 3},
      {"i", {{14, "1"}, {17, "5"}, {20, "-4"}}, 1},
      {"i", {{14, "1"}, {17, "4"}, {20, "1"}}, -1},
      {"i", {{14, "1"}, {17, "5"}, {20, "99"}}, -1},
      {"i", {{14, "1"}, {17, "6"}}, -1},
      {"r", {{14, "1"}, {18, "2"}}, 3},
      {"r", {{14, "1"}, {18, "2"}, {20, "4"}}, -1},
      {"t", {{14, "1"}, {19, "\"a\""}}, 3},
      {"t", {{14, "1"}, {19, "\"\""}}, 2},
      {"t", {{14, "1"}, {19, "\"A\""}}, 4},         // byte-wise: case counts
      {"d", {{14, "1"}, {17, "8"}}, -1},            // the search stays in the first dimension
      {"t", {{15, "1"}}, 2},                        // the empty text is the smallest
      {"t", {{15, "1"}, {20, "3"}}, 4},             // "A" before "a"
      {"t", {{15, "1"}, {20, "0"}, {21, "1"}}, 0},  // "b" before 0x82: unsigned bytes
      {"t", {{15, "1"}, {20, "3"}, {21, "1"}}, 3},  // start above the end: the start
      {"t", {{15, "1"}, {20, "1"}, {21, "99"}}, 2},
      {"t", {{15, "1"}, {20, "-2"}, {21, "0"}}, 0},
      {"t", {{15, "1"}, {20, "7"}, {21, "9"}}, 7},  // nothing inside the variable
      {"i", {{15, "1"}}, -99},                      // text variables only
      {"t[0]", {{2, "1"}, {16, "1"}}, 'b'},         // the later selector writes last
      {"i", {}, -99},
  };
  // res[1] is preset to -99 so a row that writes nothing is told apart from any result. Each row
  // builds a fresh Instruction with the source as argument 0 and res[1] as argument 1.
  for (const Row& r : rows) {
    FindVariable(kRes)->integers[1] = -99;
    Instruction in;
    in.Arg(0, r.source).Arg(1, "res[1]");
    std::string label = r.source;
    for (const auto& [number, source] : r.args) {
      // Argument 19 carries a text, so it is compiled as type 3; every other argument is an
      // integer expression.
      in.Arg(number, source, number == 19 ? 3 : 1);
      label += " " + std::to_string(number) + "=" + source;
    }
    EXPECT_EQ(in.Run(103), 0) << label;
    EXPECT_EQ(Reports().LastNumber, 0) << label;
    EXPECT_EQ(FindVariable(kRes)->integers[1], r.expected) << label;
  }
}

TEST_F(VariableCommandsTest, VariableInfoErrors) {
  Define(kI, {2}, VAR_INTEGER);
  Define(kT, {2}, VAR_TEXT);
  Define(kRes, {1}, VAR_INTEGER);
  // t[1] is made empty, while t[0] keeps "x".
  ASSERT_EQ(SetElementText(kT, 1, "", 0), 0);
  // Giving message 101450 two %s slots lets the test check which command and argument names it
  // reports.
  Reports().messages = {{101450, "[%s] [%s]"}};
  struct Row {
    const char* source;
    uint8_t selector;
    const char* result;
    int32_t error;
  } rows[] = {
      {"t[1]", 3, "res", 101450},  // the first character of an empty text
      {"i[0]", 3, "res", 101450},
      {"i[0]", 13, "res", 108220},  // a length needs a text variable
      {"t[0]", 2, "t[1]", 101140},  // a number into a text element
  };
  for (const Row& r : rows) {
    Instruction in;
    // Each row sets only its one selector, to 1.
    in.Arg(0, r.source).Arg(1, r.result).Arg(r.selector, "1");
    EXPECT_EQ(in.Run(103), -1) << r.source << " " << int{r.selector};
    EXPECT_EQ(Reports().LastNumber, r.error) << r.source << " " << int{r.selector};
    // Every failure here also asks the program to quit.
    EXPECT_TRUE(Runtime().QuitRequested);
    if (r.error == 101450) {
      EXPECT_NE(Reports().LastText.find("[VariableInfo] [char_width]"), std::string::npos) << Reports().LastText;
    }
  }
}

}  // namespace
}  // namespace orv
