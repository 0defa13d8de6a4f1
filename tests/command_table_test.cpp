// Tests of the standard command table and the ovc.obn writer: the table's
// shape (slot order, unique names, valid kinds), argument numbers across
// gaps, name lookup, the exact bytes of the header and first records, and a
// full walk of the written file.
#include "format/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"

namespace orv {
namespace {

// N counts the literal's closing NUL, so only that byte is dropped, while the "\0" bytes written
// inside the literal stay in the result.
template <size_t N>
std::vector<uint8_t> LiteralBytes(const char (&s)[N]) {
  return std::vector<uint8_t>(s, s + N - 1);  // without the literal's own NUL
}

// Used to test that command names differ in more than case, since lookup ignores case.
std::string Lowered(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Null and empty names fail; otherwise only a-z, 0-9 and '_' are allowed.
bool IsLowerSnake(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s) {
    if (!((*s >= 'a' && *s <= 'z') || (*s >= '0' && *s <= '9') || *s == '_')) return false;
  }
  return true;
}

TEST(CommandTableTest, RowsAreSlotsInOrderWithValidNamesAndKinds) {
  std::set<std::string> commandNames;
  for (int k = 0; k < COMMAND_SLOT_COUNT; ++k) {
    const CommandSpec& c = kStandardCommands[k];
    SCOPED_TRACE(k);
    // Each row's slot field must equal its array index, so lookup by index and lookup by slot find
    // the same row.
    EXPECT_EQ(c.slot, k);
    ASSERT_NE(c.name, nullptr);
    ASSERT_GT(std::strlen(c.name), 0u);
    // Names must not start with "Cmd" and must be made only of letters and digits.
    EXPECT_NE(std::string_view(c.name).substr(0, 3), "Cmd");
    for (const char* p = c.name; *p; ++p) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*p))) << c.name;
    // Lookup ignores case, so names must differ in more than case.
    EXPECT_TRUE(commandNames.insert(Lowered(c.name)).second) << c.name;

    // A command has arguments exactly when its args pointer is non-null, and never more than
    // MAX_ARGUMENT_NUMBERS of them.
    EXPECT_LE(c.argCount, MAX_ARGUMENT_NUMBERS);
    EXPECT_EQ(c.args == nullptr, c.argCount == 0);
    std::set<std::string> argumentNames;
    for (int j = 0; j < c.argCount; ++j) {
      const ArgumentSpec& a = c.args[j];
      EXPECT_TRUE(IsLowerSnake(a.name)) << c.name << " argument " << j;
      // The null guard keeps std::string from being built from a null pointer; IsLowerSnake has
      // already reported a null name.
      EXPECT_TRUE(argumentNames.insert(a.name ? a.name : "").second) << c.name << " " << a.name;
      // Value kinds 0 to 2 and range kinds 0 to 28 are the same limits the registry parser
      // enforces when it loads the table.
      EXPECT_LE(a.valueKind, 2) << c.name << " " << a.name;
      EXPECT_LE(a.rangeKind, 28) << c.name << " " << a.name;
      // Ranges check evaluated integers only.
      if (a.valueKind != VALUE_INTEGER) {
        EXPECT_EQ(a.rangeKind, RANGE_ANY) << c.name << " " << a.name;
      }
    }
  }
}

// Compiled scripts name arguments by number, so every gap in a command's
// numbering must keep the numbers after it in place.
TEST(CommandTableTest, ArgumentNumbersSurviveGaps) {
  struct Case {
    const char* command;
    const char* argument;
    int number;
    uint8_t valueKind;
    int argCount;
  };
  // Each case gives the argument's number, value kind and the command's argument count. For
  // example, ErrorSwitches has switch1 at 3 and switch121 at 123, so its 121 switches fill 3 to
  // 123 and the count is 124.
  const Case cases[] = {
      {"Layer", "image", 46, VALUE_TEXT, 58},
      {"Layer", "user_value2", 57, VALUE_INTEGER, 58},
      {"Draw", "capture", 70, VALUE_INTEGER, 71},
      {"LayerInfo", "point_y", 35, VALUE_INTEGER, 36},
      {"MessageBox", "skip", 21, VALUE_INTEGER, 22},
      {"ErrorSwitches", "switch1", 3, VALUE_INTEGER, 124},
      {"ErrorSwitches", "switch121", 123, VALUE_INTEGER, 124},
      {"Call", "label", 0, VALUE_RAW, 49},
      {"Call", "real1", 17, VALUE_RAW, 49},
      {"Call", "text16", 48, VALUE_TEXT, 49},
      {"Return", "int1", 0, VALUE_INTEGER, 48},
      {"Return", "real16", 31, VALUE_RAW, 48},
      {"Task", "label", 34, VALUE_TEXT, 38},
      {"Task", "rerun", 37, VALUE_INTEGER, 38},
      {"SaveData", "file", 1, VALUE_TEXT, 19},
      {"SaveData", "text_class4", 18, VALUE_INTEGER, 19},
      {"SoundInfo", "result", 23, VALUE_INTEGER, 24},
      {"BlockBegin", "end_target", 2, VALUE_RAW, 3},
      {"RepeatBegin", "end_target", 1, VALUE_RAW, 2},
      {"Assign", "target", 0, VALUE_RAW, 2},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.command) + "." + t.argument);
    // FindCommand returns a pointer into kStandardCommands, or null, so the pointer is checked
    // before it is used.
    const CommandSpec* c = FindCommand(t.command);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->argCount, t.argCount);
    const int j = FindArgument(*c, t.argument);
    ASSERT_EQ(j, t.number);
    EXPECT_EQ(c->args[j].valueKind, t.valueKind);
  }
}

TEST(CommandTableTest, LookupIgnoresCaseAndRefusesNearMisses) {
  // Mixed case reaches the same row, and placeholder names such as Unused41 can be found like any
  // other.
  EXPECT_EQ(FindCommand("Layer"), &kStandardCommands[1]);
  EXPECT_EQ(FindCommand("lAYER"), &kStandardCommands[1]);
  EXPECT_EQ(FindCommand("framerate"), &kStandardCommands[28]);
  EXPECT_EQ(FindCommand("Unused41"), &kStandardCommands[41]);
  // A prefix, a longer name, the "Cmd" form and a trailing non-ASCII byte all miss, so the match
  // must be whole.
  for (const char* miss : {"", "Laye", "Layers", "CmdLayer", "Layer\x82"}) {
    EXPECT_EQ(FindCommand(miss), nullptr) << miss;
  }
  // The view is six bytes long with a NUL at the end. It must not match "Layer", so lookup
  // compares the full view length and does not stop at the NUL.
  EXPECT_EQ(FindCommand(std::string_view("Layer\0", 6)), nullptr);

  const CommandSpec& layer = kStandardCommands[1];
  // FindArgument also ignores case and returns the argument number, or -1 when nothing matches,
  // including the empty name.
  EXPECT_EQ(FindArgument(layer, "IMAGE"), 46);
  EXPECT_EQ(FindArgument(layer, "unused11"), 11);
  EXPECT_EQ(FindArgument(layer, "imag"), -1);
  EXPECT_EQ(FindArgument(layer, ""), -1);
  EXPECT_EQ(FindArgument(*FindCommand("FlashClose"), "x"), -1);
}

TEST(CommandTableTest, ErrorTextsFollowRuntimeNumbering) {
  // The text index is the table error number that RuntimeErrorNumber returns, so these entries
  // match the codes it maps.
  EXPECT_STREQ(kRuntimeErrorTexts[0], "No error");
  EXPECT_STREQ(kRuntimeErrorTexts[2], "No such file or directory");
  EXPECT_STREQ(kRuntimeErrorTexts[13], "Permission denied");
  EXPECT_STREQ(kRuntimeErrorTexts[17], "File exists");
  EXPECT_STREQ(kRuntimeErrorTexts[28], "No space left on device");
  EXPECT_STREQ(kRuntimeErrorTexts[36], "Resource deadlock avoided");
}

// The header and the first two command records, computed by hand.
TEST(CommandTableTest, FileStartsWithHandComputedBytes) {
  // The header is tag, version, count and a zero word, all 32-bit little-endian. Each command is a
  // NUL-terminated name and a one-byte argument count. Each argument is its name, its NUL, a
  // value-kind byte and a range-kind byte. Unused0 has no arguments, and the bytes end at Draw's
  // name. Splitting the literal after each escape keeps a hex escape from taking in the letters
  // that follow.
  const std::vector<uint8_t> expected = LiteralBytes(
      "OVC0"
      "\x2B\x02\x00\x00"  // version 555
      "\x79\x00\x00\x00"  // 121 commands
      "\x00\x00\x00\x00"
      "Unused0\0"
      "\x00"
      "Layer\0"
      "\x3A"  // 58 arguments, numbers 0-57
      "name\0\x01\x00"
      "number\0\x00\x00"
      "visible\0\x00\x00"
      "opacity\0\x00\x0C"
      "x\0\x00\x00"
      "y\0\x00\x00"
      "priority\0\x00\x02"
      "saturation\0\x00\x0C"
      "tone\0\x00\x19"
      "width\0\x00\x00"
      "height\0\x00\x00"
      "unused11\0\x00\x00"
      "unused12\0\x00\x00"
      "unused13\0\x00\x00"
      "unused14\0\x00\x00"
      "unused15\0\x00\x00"
      "unused16\0\x00\x00"
      "unused17\0\x00\x00"
      "unused18\0\x00\x00"
      "unused19\0\x00\x00"
      "unused20\0\x00\x00"
      "unused21\0\x00\x00"
      "unused22\0\x00\x00"
      "unused23\0\x00\x00"
      "sprite_slot\0\x00\x00"
      "make_sprite\0\x00\x00"
      "draw_target\0\x00\x00"
      "draw_now\0\x00\x00"
      "x100\0\x00\x00"
      "y100\0\x00\x00"
      "zoom_x\0\x00\x00"
      "zoom_y\0\x00\x00"
      "angle1\0\x00\x00"
      "angle2\0\x00\x00"
      "angle3\0\x00\x00"
      "sprite_value1\0\x00\x00"
      "sprite_value2\0\x00\x00"
      "sprite_value3\0\x00\x00"
      "sprite_value4\0\x00\x00"
      "sprite_value5\0\x00\x00"
      "stored_a\0\x00\x0C"
      "stored_b\0\x00\x19"
      "stored_c\0\x00\x00"
      "second_texture\0\x01\x00"
      "cross_fade\0\x00\x0C"
      "keep_buffer\0\x00\x03"
      "image\0\x01\x00"
      "share\0\x01\x00"
      "mask\0\x01\x00"
      "unused49\0\x00\x00"
      "rule_progress\0\x00\x0C"
      "rule_layer\0\x01\x00"
      "rule_number\0\x00\x00"
      "rule_softness\0\x00\x00"
      "blend_mode\0\x00\x0B"
      "unused55\0\x00\x00"
      "user_value1\0\x00\x00"
      "user_value2\0\x00\x00"
      "Draw\0");
  // Only the start of the file is compared; the rest is checked by the walk below.
  const std::vector<uint8_t> file = BuildCommandTableFile();
  ASSERT_GE(file.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
}

// Reads the file the way the engine's loader does and expects exactly the
// table, the 37 texts and the key map, with nothing left over.
TEST(CommandTableTest, WalkFindsEveryCommandTextAndKeyMap) {
  const std::vector<uint8_t> file = BuildCommandTableFile();
  // ByteReader reads the buffer in order. Each call returns false when the buffer runs short, and
  // Failed reports whether any call did.
  ByteReader r(file.data(), file.size());
  const uint8_t* tag;
  uint32_t version, count, word;
  ASSERT_TRUE(r.Take(4, &tag) && r.U32(&version) && r.U32(&count) && r.U32(&word));
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(tag), 4), "OVC0");
  EXPECT_EQ(version, 555u);
  ASSERT_EQ(count, 121u);
  EXPECT_EQ(word, 0u);

  for (uint32_t k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    const CommandSpec& c = kStandardCommands[k];
    std::string_view name;
    uint8_t argCount;
    // Names are read up to NUL with a 4095-byte limit; the count byte comes right after the NUL.
    ASSERT_TRUE(r.CString(&name, 4095) && r.U8(&argCount));
    EXPECT_EQ(name, c.name);
    ASSERT_EQ(argCount, c.argCount);
    for (uint8_t j = 0; j < argCount; ++j) {
      std::string_view argName;
      uint8_t valueKind, rangeKind;
      ASSERT_TRUE(r.CString(&argName, 4095) && r.U8(&valueKind) && r.U8(&rangeKind));
      EXPECT_EQ(argName, c.args[j].name);
      EXPECT_EQ(valueKind, c.args[j].valueKind);
      EXPECT_EQ(rangeKind, c.args[j].rangeKind);
    }
  }
  // The error texts follow the last command record, each as a NUL-terminated string in table
  // order.
  for (int n = 0; n < RUNTIME_ERROR_TEXT_COUNT; ++n) {
    std::string_view text;
    ASSERT_TRUE(r.CString(&text, 4095)) << n;
    EXPECT_EQ(text, kRuntimeErrorTexts[n]);
  }
  const uint8_t* keyMap;
  ASSERT_TRUE(r.Take(KEY_MAP_SIZE, &keyMap));
  // The written key map is the identity, with byte i equal to i. After it nothing may remain and
  // no read may have failed.
  for (int i = 0; i < KEY_MAP_SIZE; ++i) EXPECT_EQ(keyMap[i], i);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.Failed());
}

}  // namespace
}  // namespace orv
