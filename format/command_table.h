// The engine's standard command table as data: every command slot's name and
// the name, value kind and range kind of each of its arguments, the run-time
// library's error names and the default key map, and the writer of the
// compiled command table "ovbin\ovc.obn" built from them. The engine, the
// title tools and the tests all learn command and argument names here.
//
// ovc.obn layout (little-endian; texts are NUL-terminated Shift-JIS):
//   0   4 bytes kind tag "OVC0" (not tested by the engine)
//   4   u32 format version 555
//   8   u32 command count N (121)
//   12  u32 0
//   16  N command records, record k for slot k:
//         name, u8 argument count A,
//         A argument records: name, u8 value kind, u8 range kind
//       37 texts: the run-time library's error names 0-36
//       256 bytes KeyMap: entry i is the input slot of key name number i
//
// Argument number j of a command is the j-th record of its list, so a command
// whose arguments are numbered with gaps carries placeholder records
// ("unusedJ") in the gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr int COMMAND_SLOT_COUNT = 121;
inline constexpr int RUNTIME_ERROR_TEXT_COUNT = 37;
inline constexpr int KEY_MAP_SIZE = 256;
// Argument numbers are below 128 (the ArgPosition table of the argument
// block). An instruction carries at most 99 arguments; a command may define
// more (ErrorSwitches defines 124), each instruction giving a subset.
inline constexpr int MAX_ARGUMENT_NUMBERS = 128;
inline constexpr int MAX_INSTRUCTION_ARGUMENTS = 99;
inline constexpr uint32_t COMMAND_TABLE_VERSION = 555;
inline constexpr char COMMAND_TABLE_KIND_TAG[5] = "OVC0";
inline constexpr uint32_t COMMAND_TABLE_HEADER_SIZE = 16;

// How PrepareArguments delivers an argument to the handler.
enum ValueKind : uint8_t {
  VALUE_INTEGER = 0,  // evaluated to a signed 64-bit number
  VALUE_TEXT = 1,     // evaluated to a text of at most 4095 bytes
  VALUE_RAW = 2,      // not evaluated: the handler gets the compiled expression
  VALUE_KIND_COUNT = 3
};

// The range an evaluated integer must lie in. Kinds 3-27 compare the low 32
// bits as an unsigned difference from the lower bound; 1, 2 and 28 compare
// the whole signed 64-bit value.
enum RangeKind : uint8_t {
  RANGE_ANY = 0,
  RANGE_NON_NEGATIVE = 1,  // v >= 0
  RANGE_POSITIVE = 2,      // v >= 1
  RANGE_0_1 = 3,
  RANGE_0_2 = 4,
  RANGE_0_3 = 5,
  RANGE_1_3 = 6,
  RANGE_0_4 = 7,
  RANGE_0_8 = 8,
  RANGE_1_8 = 9,
  RANGE_0_15 = 10,
  RANGE_0_18 = 11,
  RANGE_0_256 = 12,
  RANGE_1_256 = 13,
  RANGE_0_512 = 14,
  RANGE_0_1024 = 15,
  RANGE_1_1024 = 16,
  RANGE_128_1024 = 17,
  RANGE_0_2048 = 18,
  RANGE_1_2048 = 19,
  RANGE_0_8192 = 20,
  RANGE_1_8192 = 21,
  RANGE_16_8192 = 22,
  RANGE_128_8192 = 23,
  RANGE_COLOUR_OR_NONE = 24,  // -1 or 0..0xFFFFFF
  RANGE_COLOUR = 25,          // 0..0xFFFFFF
  RANGE_SCREEN_X = 26,        // 0..game screen width - 1
  RANGE_SCREEN_Y = 27,        // 0..game screen height - 1
  RANGE_WINDOW = 28,          // 0..3, with its own messages for each side
  RANGE_KIND_COUNT = 29
};

struct ArgumentSpec {
  const char* name;  // ASCII, lower_snake; shown in messages
  uint8_t valueKind;
  uint8_t rangeKind;
};

struct CommandSpec {
  uint8_t slot;
  const char* name;          // without the "Cmd" prefix
  const ArgumentSpec* args;  // argument number j is args[j]; null when argCount is 0
  uint8_t argCount;
};

// ORDER SLOT: entry k describes command slot k.
extern const CommandSpec kStandardCommands[COMMAND_SLOT_COUNT];
// The Microsoft C run-time's error names by errno value 0-36 (ASCII).
extern const char* const kRuntimeErrorTexts[RUNTIME_ERROR_TEXT_COUNT];
// Key name number i maps to input slot i.
extern const uint8_t kDefaultKeyMap[KEY_MAP_SIZE];

// The exact bytes of ovc.obn for the given commands (written in the order
// given, one record each), texts and key map.
std::vector<uint8_t> BuildCommandTableFile(std::span<const CommandSpec> commands,
                                           std::span<const char* const, RUNTIME_ERROR_TEXT_COUNT> errorTexts,
                                           std::span<const uint8_t, KEY_MAP_SIZE> keyMap);
// ovc.obn of the standard table, texts and key map.
std::vector<uint8_t> BuildCommandTableFile();

// The standard command of that name (ASCII letters compared without case),
// or null.
const CommandSpec* FindCommand(std::string_view name);
// The argument number of the named argument of command (ASCII letters
// compared without case), or -1.
int FindArgument(const CommandSpec& command, std::string_view name);

}  // namespace orv
