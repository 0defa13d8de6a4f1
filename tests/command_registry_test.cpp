// The loaded command table and the argument range check.
#include "script/command_registry.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/engine_state.h"
#include "runtime/report.h"

namespace orv {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Every test starts from a reset engine with the standard table parsed into the interpreter, so
  // the name and text lookups below read the loaded table. The 640 by 480 screen matches the
  // RangeKinds cases, where kinds 26 and 27 accept 0 to 639 and 0 to 479, one below each size.
  void SetUp() override {
    ResetEngineState();
    std::string reason;
    // SetUp must succeed for any test to mean anything, so the parser's reason string is streamed
    // into the failure message.
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    Runtime().GameScreenWidth = 640;
    Runtime().GameScreenHeight = 480;
  }
  // Resetting again keeps the table, reports and the quit flag from leaking into the next test or
  // suite.
  void TearDown() override { ResetEngineState(); }
  // The report number of a check, 0 when it passes.
  static int32_t Check(uint8_t kind, int64_t v) {
    // Reports are cleared first so LastNumber can only come from this one check. The check is made
    // for command 1, argument 3; those names affect only the message text, not the number.
    ResetReports();
    // A failing check prints its report, so stderr is captured and then thrown away to keep test
    // output quiet.
    testing::internal::CaptureStderr();
    int r = CheckArgumentRange(1, 3, kind, v);
    testing::internal::GetCapturedStderr();
    // A passing check returns 0 whatever LastNumber holds, so a stale number can never turn a pass
    // into a failure.
    return r == 0 ? 0 : Reports().LastNumber;
  }
};

TEST_F(RegistryTest, TheStandardTableLoadsWithEveryName) {
  const CommandTableData& t = Interpreter().commands;
  // The loaded table must have exactly 121 commands, and slot k must carry the name and argument
  // names of kStandardCommands[k].
  ASSERT_EQ(t.commands.size(), 121u);
  for (int slot = 0; slot < 121; ++slot) {
    EXPECT_EQ(GetCommandName(slot), kStandardCommands[slot].name) << slot;
    for (int j = 0; j < kStandardCommands[slot].argCount; ++j)
      EXPECT_EQ(GetArgumentName(slot, j), kStandardCommands[slot].args[j].name) << slot << "/" << j;
  }
  // Slot 121, argument 200 and text 37 each lie past the end, and the getters answer with an empty
  // string instead of failing.
  EXPECT_EQ(GetCommandName(121), "");
  EXPECT_EQ(GetArgumentName(1, 200), "");
  EXPECT_EQ(GetTableText(2), kRuntimeErrorTexts[2]);
  EXPECT_EQ(GetTableText(37), "");
  // The key map is compared byte for byte with the default map, so the table carries no changed
  // keys.
  EXPECT_EQ(std::vector<uint8_t>(t.KeyMap, t.KeyMap + KEY_MAP_SIZE),
            std::vector<uint8_t>(kDefaultKeyMap, kDefaultKeyMap + KEY_MAP_SIZE));
}

TEST_F(RegistryTest, DamagedTablesAreRefused) {
  std::vector<uint8_t> good = BuildCommandTableFile();
  CommandTableData t;
  // Every cut of the file is refused, never read past.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 97)) {
    EXPECT_EQ(ParseCommandTable(std::vector<uint8_t>(good.begin(), good.begin() + cut), &t, nullptr), -1) << cut;
  }
  // Dropping only the final byte is checked on its own because the stepped loop may never land on
  // size minus one.
  EXPECT_EQ(ParseCommandTable(std::vector<uint8_t>(good.begin(), good.end() - 1), &t, nullptr), -1);

  // A one-command table with one argument: name "A", args "x" with kinds patched.
  auto oneCommand = [](uint8_t argCount, uint8_t valueKind, uint8_t rangeKind) {
    // The 16-byte header is zero except byte 8, the command count (the 65535 case below reports
    // "offset 8"). The record starts at 16: "A", its NUL, then the argument count at 18 and the
    // first argument at 19, as the expected reasons say.
    std::vector<uint8_t> b(16, 0);
    b[8] = 1;
    b.push_back('A');
    b.push_back(0);
    b.push_back(argCount);
    for (uint8_t j = 0; j < argCount; ++j) {
      b.push_back('x');
      b.push_back(0);
      b.push_back(valueKind);
      b.push_back(rangeKind);
    }
    // Then 37 texts, each only a NUL, and 256 key map bytes of 7, so a parsed KeyMap shows whether
    // the final 256 bytes were read.
    for (int i = 0; i < 37; ++i) b.push_back(0);
    b.insert(b.end(), 256, 7);
    return b;
  };
  std::string reason;
  // Value kind 2 and range kind 28 are the highest accepted; one more in either field is refused
  // with the place and value in the reason.
  EXPECT_EQ(ParseCommandTable(oneCommand(1, 2, 28), &t, &reason), 0) << reason;
  EXPECT_EQ(t.KeyMap[255], 7);
  EXPECT_EQ(ParseCommandTable(oneCommand(1, 3, 0), &t, &reason), -1);
  EXPECT_EQ(reason, "argument 0 of command 0 at offset 19: value kind 3, above 2");
  EXPECT_EQ(ParseCommandTable(oneCommand(1, 0, 29), &t, &reason), -1);
  EXPECT_EQ(reason, "argument 0 of command 0 at offset 19: range kind 29, above 28");
  // Up to 128 arguments are accepted and 129 is refused, even though this file holds every one of
  // the 128 arguments.
  EXPECT_EQ(ParseCommandTable(oneCommand(128, 0, 0), &t, &reason), 0);
  EXPECT_EQ(ParseCommandTable(oneCommand(129, 0, 0), &t, &reason), -1);
  EXPECT_EQ(reason, "command 0 at offset 16: 129 arguments, more than 128");
  std::vector<uint8_t> huge = oneCommand(0, 0, 0);
  // The count becomes 65535 while one record is present. rfind at position 0 tests that the reason
  // starts with the given text.
  huge[8] = 0xFF;
  huge[9] = 0xFF;
  EXPECT_EQ(ParseCommandTable(huge, &t, &reason), -1);
  EXPECT_EQ(reason.rfind("offset 8: 65535 commands", 0), 0u) << reason;
}

TEST_F(RegistryTest, RangeKinds) {
  struct Case {
    uint8_t kind;
    int64_t low, high;  // the accepted range
  };
  // Each bounded kind is probed at low minus 1, low, high and high plus 1. For kind 22, for
  // example, 15 gives report 101000, 16 and 8192 pass, and 8193 gives 101000 again.
  const Case bounded[] = {{3, 0, 1},     {4, 0, 2},      {5, 0, 3},       {6, 1, 3},     {7, 0, 4},     {8, 0, 8},
                          {9, 1, 8},     {10, 0, 15},    {11, 0, 18},     {12, 0, 256},  {13, 1, 256},  {14, 0, 512},
                          {15, 0, 1024}, {16, 1, 1024},  {17, 128, 1024}, {18, 0, 2048}, {19, 1, 2048}, {20, 0, 8192},
                          {21, 1, 8192}, {22, 16, 8192}, {23, 128, 8192}, {26, 0, 639},  {27, 0, 479}};
  for (const Case& c : bounded) {
    EXPECT_EQ(Check(c.kind, c.low - 1), 101000) << int(c.kind);
    EXPECT_EQ(Check(c.kind, c.low), 0) << int(c.kind);
    EXPECT_EQ(Check(c.kind, c.high), 0) << int(c.kind);
    EXPECT_EQ(Check(c.kind, c.high + 1), 101000) << int(c.kind);
  }
  struct Single {
    uint8_t kind;
    int64_t v;
    int32_t number;
  };
  // Kinds that take single probes and have their own report numbers. Kind 0 accepts even
  // INT64_MIN. Kind 24 accepts -1 and 0 through 0xFFFFFF but refuses -2. Kind 28 reports 101220
  // below its range and 101210 above it.
  const Single singles[] = {
      {0, INT64_MIN, 0},
      {1, -1, 101010},
      {1, 0, 0},
      {2, 0, 101010},
      {2, 1, 0},
      {1, int64_t{1} << 40, 0},
      {8, (int64_t{1} << 32) + 5, 0},  // only the low 32 bits count
      {24, -1, 0},
      {24, 0xFFFFFF, 0},
      {24, 0x1000000, 101020},
      {24, -2, 101020},
      {25, 0, 0},
      {25, 0xFFFFFF, 0},
      {25, -1, 101030},
      {25, 0x1000000, 101030},
      {28, -1, 101220},
      {28, 0, 0},
      {28, 3, 0},
      {28, 4, 101210},
      {28, int64_t{1} << 32, 101210},  // the window number is compared in 64 bits
  };
  for (const Single& s : singles) EXPECT_EQ(Check(s.kind, s.v), s.number) << int(s.kind) << " " << s.v;
}

TEST_F(RegistryTest, RangeMessagesCarryTheNamesAndBounds) {
  // The message table is replaced with one format that prints the command name, argument name,
  // value, low bound and high bound, so the text shows what the check passes to the report.
  Reports().messages = {{101000, "%s %s %I64d %I64d %I64d"}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(CheckArgumentRange(1, 4, 21, 0), -1);  // Layer's argument 4, kind 21, value 0
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Reports().LastText,
            std::string(GetCommandName(1)) + " " + std::string(GetArgumentName(1, 4)) + " 0 1 8192");
  // A failed range check also asks the runtime to quit.
  EXPECT_TRUE(Runtime().QuitRequested);
}

// A plain test with no fixture, since this mapping needs no loaded table. System codes that have a
// table entry map to its number. Codes without one, such as ENOTBLK, ETXTBSY and ENOTSUP, and
// negative values all map to 0.
TEST(RuntimeErrors, SystemErrorsMapToTheTableNumbering) {
  struct Case {
    int system, table;
  };
  const Case cases[] = {{0, 0},       {EPERM, 1},    {ENOENT, 2},  {EACCES, 13}, {EEXIST, 17}, {ENOSPC, 28},
                        {ERANGE, 34}, {EDEADLK, 36}, {ENOTBLK, 0}, {ETXTBSY, 0}, {ENOTSUP, 0}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(RuntimeErrorNumber(c.system), c.table) << c.system;
}

}  // namespace
}  // namespace orv
