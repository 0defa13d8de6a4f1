// The engine's standard command table as data: every command slot's name and
// the name, value kind and range kind of each of its arguments, the run-time
// library's error names and the default key map, and the writer of the
// compiled command table "ovbin\ovc.obn" built from them. The engine, the
// title tools and the tests all learn command and argument names here, and
// handlers read their arguments by the named argument numbers that stand
// beside each command's list (LayerArg::width is argument 9 of Layer).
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

// Slots run 0-120. This bounds kStandardCommands and the loop of TableIsWellFormed, and for the
// standard table it is also the count BuildCommandTableFile writes at offset 8.
inline constexpr int COMMAND_SLOT_COUNT = 121;
// One text per errno value 0-36. The errorTexts parameter of BuildCommandTableFile is a span of
// this fixed extent, so an array of another size does not bind to it.
inline constexpr int RUNTIME_ERROR_TEXT_COUNT = 37;
// One byte per key name number 0-255, each holding an input slot that fits a uint8_t.
// BuildCommandTableFile appends all 256 bytes unchanged.
inline constexpr int KEY_MAP_SIZE = 256;
// Argument numbers are below 128 (the ArgPosition table of the argument
// block). An instruction carries at most 99 arguments; a command may define
// more (ErrorSwitches defines 124), each instruction giving a subset.
inline constexpr int MAX_ARGUMENT_NUMBERS = 128;
// The per-instruction limit is lower than the per-command one. ErrorSwitches lists 124 argument
// numbers, so no single instruction can give all of them.
inline constexpr int MAX_INSTRUCTION_ARGUMENTS = 99;
// Stored as a little-endian u32 at offset 4 of the file header.
inline constexpr uint32_t COMMAND_TABLE_VERSION = 555;
// Five chars including the literal's NUL, but BuildCommandTableFile copies only the first 4, so
// the file holds no terminator after the tag.
inline constexpr char COMMAND_TABLE_KIND_TAG[5] = "OVC0";
// Bytes 0-15 hold the tag, version, count and a zero word. The first command record starts right
// after them, at offset 16.
inline constexpr uint32_t COMMAND_TABLE_HEADER_SIZE = 16;

// How PrepareArguments delivers an argument to the handler.
enum ValueKind : uint8_t {
  VALUE_INTEGER = 0,  // evaluated to a signed 64-bit number
  // The 4095-byte limit leaves room for a NUL in a 4096-byte buffer, the same size that
  // ReadSystemText fills.
  VALUE_TEXT = 1,     // evaluated to a text of at most 4095 bytes
  VALUE_RAW = 2,      // not evaluated: the handler gets the compiled expression
  // Not a kind but the bound TableIsWellFormed tests: a valueKind of 3 or more in any row stops
  // compilation.
  VALUE_KIND_COUNT = 3
};

// The range an evaluated integer must lie in. Kinds 3-27 compare the low 32
// bits as an unsigned difference from the lower bound; 1, 2 and 28 compare
// the whole signed 64-bit value.
enum RangeKind : uint8_t {
  // Kind 0 accepts any value. Most rows use it, and the notes above list the values deliberately
  // left unchecked.
  RANGE_ANY = 0,
  // Tested on the whole signed 64-bit value, so -1 fails and 0x100000000 passes, even though its
  // low 32 bits are zero.
  RANGE_NON_NEGATIVE = 1,  // v >= 0
  // Also tested on the whole value: 1 passes, while 0 and any negative value fail. Layer's
  // priority is the only argument in this header with this kind.
  RANGE_POSITIVE = 2,      // v >= 1
  // From here through kind 27, the test takes the low 32 bits minus the lower bound, read as
  // unsigned. With RANGE_0_1, 1 passes. -1 has low bits 0xFFFFFFFF and fails. 0x100000001 has low
  // bits 1 and passes.
  RANGE_0_1 = 3,
  RANGE_0_2 = 4,
  RANGE_0_3 = 5,
  // Worked example of the unsigned difference: 0 gives 0 - 1, which wraps to 0xFFFFFFFF and fails.
  // 3 gives 2 and passes, and 4 gives 3 and fails. LayerInfo's three window arguments use this
  // kind.
  RANGE_1_3 = 6,
  RANGE_0_4 = 7,
  RANGE_0_8 = 8,
  RANGE_1_8 = 9,
  RANGE_0_15 = 10,
  RANGE_0_18 = 11,
  // The most used range here. It covers Layer's opacity, saturation, stored_a, cross_fade and
  // rule_progress, TextStyle's width and height, Window's opacity and WindowMovie's volume. 256
  // passes and 257 fails.
  RANGE_0_256 = 12,
  RANGE_1_256 = 13,
  RANGE_0_512 = 14,
  RANGE_0_1024 = 15,
  // Used by the dno argument of both LoadData and SaveData, so 0 and 1025 fail there.
  RANGE_1_1024 = 16,
  RANGE_128_1024 = 17,
  RANGE_0_2048 = 18,
  RANGE_1_2048 = 19,
  RANGE_0_8192 = 20,
  RANGE_1_8192 = 21,
  RANGE_16_8192 = 22,
  RANGE_128_8192 = 23,
  // The lower bound is -1, so under the low-32-bit rule -1 gives a difference of 0 and 0xFFFFFF
  // gives 0x1000000, the top of the span. TextStyle's colour2 takes this kind, while its colour1
  // takes RANGE_COLOUR.
  RANGE_COLOUR_OR_NONE = 24,  // -1 or 0..0xFFFFFF
  RANGE_COLOUR = 25,          // 0..0xFFFFFF
  // These bounds follow the game screen size at the time of the check, so the same value can pass
  // or fail as that size changes. No argument in this header uses kind 26 or 27.
  RANGE_SCREEN_X = 26,        // 0..game screen width - 1
  RANGE_SCREEN_Y = 27,        // 0..game screen height - 1
  // Tested on the whole signed value, like kinds 1 and 2. Window, HideWindow and WindowInfo give
  // it to their argument 0.
  RANGE_WINDOW = 28,          // 0..3, with its own messages for each side
  // The bound TableIsWellFormed tests: a rangeKind of 29 or more in any row stops compilation.
  RANGE_KIND_COUNT = 29
};

// The kinds are plain uint8_t rather than the enums, so a row holds exactly the byte
// BuildCommandTableFile writes. TableIsWellFormed keeps both below their COUNT values.
struct ArgumentSpec {
  // Must not be empty (TableIsWellFormed checks this). FindArgument matches it without ASCII case,
  // while ArgumentNamed compares it exactly.
  const char* name;  // ASCII, lower_snake; shown in messages
  // One of ValueKind. It is written as the first byte after the argument's name.
  uint8_t valueKind;
  // One of RangeKind. It is written as the byte after the value kind.
  uint8_t rangeKind;
};

// One row of kStandardCommands, normally built by Command so that args and argCount come from the
// same array.
struct CommandSpec {
  // Equals the row's index, which TableIsWellFormed enforces. It is also the value CommandSlot
  // returns.
  uint8_t slot;
  const char* name;          // without the "Cmd" prefix
  const ArgumentSpec* args;  // argument number j is args[j]; null when argCount is 0
  // At most 128, enforced by the static_assert in Command. It becomes the single count byte of the
  // command's record.
  uint8_t argCount;
};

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

// ---- the standard commands ---------------------------------------------------
//
// One argument list per command slot. Argument numbers are list positions,
// so every gap in a command's numbering holds an "unusedJ" placeholder.
// Beside each list, namespace NameArg gives the numbers of its named
// arguments (a C++ keyword takes a trailing "_"; placeholders get none),
// each checked against the record at that number.
//
// Notes on irregular rows:
// - VALUE_RAW marks arguments whose handler reads the compiled expression
//   itself: jump targets the compiler stores as instruction indices in the
//   descriptor's length field (BlockBegin, BlockElse, RepeatBegin), labels
//   the loader may resolve in place (Goto, Call), conditions and loop counts
//   the handler evaluates, declaration targets and initial values (evaluated
//   in declaration mode and in the variable's type), Assign's two operands,
//   real call and return values (PrepareArguments delivers no reals),
//   TextValue's value of any type and Text's literal bytes.
// - Arguments that name a result variable are VALUE_INTEGER: the evaluation
//   leaves ResultVariable and ResultElement for the handler, whatever the
//   variable's type.
// - Selector arguments whose presence alone chooses what a command does are
//   VALUE_INTEGER with RANGE_ANY.
// - A range kind is given only where the command fixes a range for the value
//   itself; ranges that a handler enforces on results of operators, or
//   values documented as tolerated out of range (sound pan, volume and
//   frequency), stay RANGE_ANY.
// - Unused, no-op and check-only slots define no arguments.

// Record j of args is named `name`: the check behind each named argument
// number.
template <size_t N>
constexpr bool ArgumentNamed(const ArgumentSpec (&args)[N], int j, std::string_view name) {
  // The bounds check makes a wrong enumerator fail the static_assert instead of reading past the
  // array. Example: ArgumentNamed(kExitArgs, 1, "restart") is false because N is 1. Names compare
  // exactly, case included.
  return j >= 0 && static_cast<size_t>(j) < N && name == args[j].name;
}

// Deducing N from the array reference keeps argCount equal to the list's length, so adding a
// record to a list needs no second edit.
template <size_t N>
constexpr CommandSpec Command(uint8_t slot, const char* name, const ArgumentSpec (&args)[N]) {
  // A list of 129 records or more does not compile, matching the 128 argument numbers.
  static_assert(N <= MAX_ARGUMENT_NUMBERS, "argument numbers are below 128");
  return {slot, name, args, static_cast<uint8_t>(N)};
}
// Slots without a list get null and 0. For such a row BuildCommandTableFile writes a count byte of
// 0, and FindArgument returns -1.
constexpr CommandSpec Command(uint8_t slot, const char* name) { return {slot, name, nullptr, 0}; }

// Slot 1, Layer.
inline constexpr ArgumentSpec kLayerArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},                // 0
    {"number", VALUE_INTEGER, RANGE_ANY},           // 1
    {"visible", VALUE_INTEGER, RANGE_ANY},          // 2
    {"opacity", VALUE_INTEGER, RANGE_0_256},        // 3
    {"x", VALUE_INTEGER, RANGE_ANY},                // 4
    {"y", VALUE_INTEGER, RANGE_ANY},                // 5
    {"priority", VALUE_INTEGER, RANGE_POSITIVE},    // 6
    {"saturation", VALUE_INTEGER, RANGE_0_256},     // 7
    {"tone", VALUE_INTEGER, RANGE_COLOUR},          // 8
    {"width", VALUE_INTEGER, RANGE_ANY},            // 9
    {"height", VALUE_INTEGER, RANGE_ANY},           // 10
    {"unused11", VALUE_INTEGER, RANGE_ANY},         // 11
    {"unused12", VALUE_INTEGER, RANGE_ANY},         // 12
    {"unused13", VALUE_INTEGER, RANGE_ANY},         // 13
    {"unused14", VALUE_INTEGER, RANGE_ANY},         // 14
    {"unused15", VALUE_INTEGER, RANGE_ANY},         // 15
    {"unused16", VALUE_INTEGER, RANGE_ANY},         // 16
    {"unused17", VALUE_INTEGER, RANGE_ANY},         // 17
    {"unused18", VALUE_INTEGER, RANGE_ANY},         // 18
    {"unused19", VALUE_INTEGER, RANGE_ANY},         // 19
    {"unused20", VALUE_INTEGER, RANGE_ANY},         // 20
    {"unused21", VALUE_INTEGER, RANGE_ANY},         // 21
    {"unused22", VALUE_INTEGER, RANGE_ANY},         // 22
    {"unused23", VALUE_INTEGER, RANGE_ANY},         // 23
    {"sprite_slot", VALUE_INTEGER, RANGE_ANY},      // 24
    {"make_sprite", VALUE_INTEGER, RANGE_ANY},      // 25
    {"draw_target", VALUE_INTEGER, RANGE_ANY},      // 26
    {"draw_now", VALUE_INTEGER, RANGE_ANY},         // 27
    {"x100", VALUE_INTEGER, RANGE_ANY},             // 28
    {"y100", VALUE_INTEGER, RANGE_ANY},             // 29
    {"zoom_x", VALUE_INTEGER, RANGE_ANY},           // 30
    {"zoom_y", VALUE_INTEGER, RANGE_ANY},           // 31
    {"angle1", VALUE_INTEGER, RANGE_ANY},           // 32
    {"angle2", VALUE_INTEGER, RANGE_ANY},           // 33
    {"angle3", VALUE_INTEGER, RANGE_ANY},           // 34
    {"sprite_value1", VALUE_INTEGER, RANGE_ANY},    // 35
    {"sprite_value2", VALUE_INTEGER, RANGE_ANY},    // 36
    {"sprite_value3", VALUE_INTEGER, RANGE_ANY},    // 37
    {"sprite_value4", VALUE_INTEGER, RANGE_ANY},    // 38
    {"sprite_value5", VALUE_INTEGER, RANGE_ANY},    // 39
    {"stored_a", VALUE_INTEGER, RANGE_0_256},       // 40
    {"stored_b", VALUE_INTEGER, RANGE_COLOUR},      // 41
    {"stored_c", VALUE_INTEGER, RANGE_ANY},         // 42
    {"second_texture", VALUE_TEXT, RANGE_ANY},      // 43
    {"cross_fade", VALUE_INTEGER, RANGE_0_256},     // 44
    {"keep_buffer", VALUE_INTEGER, RANGE_0_1},      // 45
    {"image", VALUE_TEXT, RANGE_ANY},               // 46
    {"share", VALUE_TEXT, RANGE_ANY},               // 47
    {"mask", VALUE_TEXT, RANGE_ANY},                // 48
    {"unused49", VALUE_INTEGER, RANGE_ANY},         // 49
    {"rule_progress", VALUE_INTEGER, RANGE_0_256},  // 50
    {"rule_layer", VALUE_TEXT, RANGE_ANY},          // 51
    {"rule_number", VALUE_INTEGER, RANGE_ANY},      // 52
    {"rule_softness", VALUE_INTEGER, RANGE_ANY},    // 53
    {"blend_mode", VALUE_INTEGER, RANGE_0_18},      // 54
    {"unused55", VALUE_INTEGER, RANGE_ANY},         // 55
    {"user_value1", VALUE_INTEGER, RANGE_ANY},      // 56
    {"user_value2", VALUE_INTEGER, RANGE_ANY},      // 57
};
namespace LayerArg {
// Layer's argument numbers, as an unscoped enum so that LayerArg::width converts to 9 wherever an
// integer index is expected. The list holds 58 records, 0-57. Numbers 11-23, 49 and 55 are
// placeholders and get no enumerator here.
enum : uint8_t {
  name = 0,
  number = 1,
  visible = 2,
  opacity = 3,
  x = 4,
  y = 5,
  priority = 6,
  saturation = 7,
  tone = 8,
  width = 9,
  height = 10,
  // The numbering jumps from 10 to 24: records 11-23 are placeholders, so ovc.obn carries 13 dummy
  // argument records between height and sprite_slot.
  sprite_slot = 24,
  make_sprite = 25,
  draw_target = 26,
  draw_now = 27,
  x100 = 28,
  y100 = 29,
  zoom_x = 30,
  zoom_y = 31,
  angle1 = 32,
  angle2 = 33,
  angle3 = 34,
  sprite_value1 = 35,
  sprite_value2 = 36,
  sprite_value3 = 37,
  sprite_value4 = 38,
  sprite_value5 = 39,
  // Of the three stored values, stored_a takes RANGE_0_256 and stored_b takes RANGE_COLOUR, while
  // stored_c stays RANGE_ANY.
  stored_a = 40,
  stored_b = 41,
  stored_c = 42,
  second_texture = 43,
  cross_fade = 44,
  // keep_buffer takes RANGE_0_1, so 2 fails under the low-32-bit rule.
  keep_buffer = 45,
  image = 46,
  share = 47,
  mask = 48,
  // Number 49 is a placeholder between mask and rule_progress.
  rule_progress = 50,
  rule_layer = 51,
  rule_number = 52,
  rule_softness = 53,
  // blend_mode is limited by RANGE_0_18: 18 passes, and 19 gives a difference of 19 and fails.
  blend_mode = 54,
  // Number 55 is a placeholder. The last records are 56 and 57, so Layer's count byte is 58.
  user_value1 = 56,
  user_value2 = 57,
};
// Each check ties an enumerator to the record text at its number. Editing only the list or only
// the enum makes the matching check fail at compile time.
static_assert(ArgumentNamed(kLayerArgs, name, "name"));
static_assert(ArgumentNamed(kLayerArgs, number, "number"));
static_assert(ArgumentNamed(kLayerArgs, visible, "visible"));
static_assert(ArgumentNamed(kLayerArgs, opacity, "opacity"));
static_assert(ArgumentNamed(kLayerArgs, x, "x"));
static_assert(ArgumentNamed(kLayerArgs, y, "y"));
static_assert(ArgumentNamed(kLayerArgs, priority, "priority"));
static_assert(ArgumentNamed(kLayerArgs, saturation, "saturation"));
static_assert(ArgumentNamed(kLayerArgs, tone, "tone"));
static_assert(ArgumentNamed(kLayerArgs, width, "width"));
static_assert(ArgumentNamed(kLayerArgs, height, "height"));
static_assert(ArgumentNamed(kLayerArgs, sprite_slot, "sprite_slot"));
static_assert(ArgumentNamed(kLayerArgs, make_sprite, "make_sprite"));
static_assert(ArgumentNamed(kLayerArgs, draw_target, "draw_target"));
static_assert(ArgumentNamed(kLayerArgs, draw_now, "draw_now"));
static_assert(ArgumentNamed(kLayerArgs, x100, "x100"));
static_assert(ArgumentNamed(kLayerArgs, y100, "y100"));
static_assert(ArgumentNamed(kLayerArgs, zoom_x, "zoom_x"));
static_assert(ArgumentNamed(kLayerArgs, zoom_y, "zoom_y"));
static_assert(ArgumentNamed(kLayerArgs, angle1, "angle1"));
static_assert(ArgumentNamed(kLayerArgs, angle2, "angle2"));
static_assert(ArgumentNamed(kLayerArgs, angle3, "angle3"));
static_assert(ArgumentNamed(kLayerArgs, sprite_value1, "sprite_value1"));
static_assert(ArgumentNamed(kLayerArgs, sprite_value2, "sprite_value2"));
static_assert(ArgumentNamed(kLayerArgs, sprite_value3, "sprite_value3"));
static_assert(ArgumentNamed(kLayerArgs, sprite_value4, "sprite_value4"));
static_assert(ArgumentNamed(kLayerArgs, sprite_value5, "sprite_value5"));
static_assert(ArgumentNamed(kLayerArgs, stored_a, "stored_a"));
static_assert(ArgumentNamed(kLayerArgs, stored_b, "stored_b"));
static_assert(ArgumentNamed(kLayerArgs, stored_c, "stored_c"));
static_assert(ArgumentNamed(kLayerArgs, second_texture, "second_texture"));
static_assert(ArgumentNamed(kLayerArgs, cross_fade, "cross_fade"));
static_assert(ArgumentNamed(kLayerArgs, keep_buffer, "keep_buffer"));
static_assert(ArgumentNamed(kLayerArgs, image, "image"));
static_assert(ArgumentNamed(kLayerArgs, share, "share"));
static_assert(ArgumentNamed(kLayerArgs, mask, "mask"));
static_assert(ArgumentNamed(kLayerArgs, rule_progress, "rule_progress"));
static_assert(ArgumentNamed(kLayerArgs, rule_layer, "rule_layer"));
static_assert(ArgumentNamed(kLayerArgs, rule_number, "rule_number"));
static_assert(ArgumentNamed(kLayerArgs, rule_softness, "rule_softness"));
static_assert(ArgumentNamed(kLayerArgs, blend_mode, "blend_mode"));
static_assert(ArgumentNamed(kLayerArgs, user_value1, "user_value1"));
// Placeholders have no check. Naming a gap needs both a new enumerator and a check like these, or
// the name is not reachable by number.
static_assert(ArgumentNamed(kLayerArgs, user_value2, "user_value2"));
}  // namespace LayerArg

// Slot 2, Draw.
inline constexpr ArgumentSpec kDrawArgs[] = {
    {"source", VALUE_TEXT, RANGE_ANY},                // 0
    {"dest", VALUE_TEXT, RANGE_ANY},                  // 1
    {"dest2", VALUE_TEXT, RANGE_ANY},                 // 2
    {"dest3", VALUE_TEXT, RANGE_ANY},                 // 3
    {"source_number", VALUE_INTEGER, RANGE_ANY},      // 4
    {"dest_number", VALUE_INTEGER, RANGE_ANY},        // 5
    {"dest2_number", VALUE_INTEGER, RANGE_ANY},       // 6
    {"dest3_number", VALUE_INTEGER, RANGE_ANY},       // 7
    {"unused8", VALUE_INTEGER, RANGE_ANY},            // 8
    {"value", VALUE_INTEGER, RANGE_ANY},              // 9
    {"value2", VALUE_INTEGER, RANGE_ANY},             // 10
    {"text", VALUE_TEXT, RANGE_ANY},                  // 11
    {"x0", VALUE_INTEGER, RANGE_ANY},                 // 12
    {"y0", VALUE_INTEGER, RANGE_ANY},                 // 13
    {"x1", VALUE_INTEGER, RANGE_ANY},                 // 14
    {"y1", VALUE_INTEGER, RANGE_ANY},                 // 15
    {"width", VALUE_INTEGER, RANGE_ANY},              // 16
    {"height", VALUE_INTEGER, RANGE_ANY},             // 17
    {"area_x0", VALUE_INTEGER, RANGE_ANY},            // 18
    {"area_y0", VALUE_INTEGER, RANGE_ANY},            // 19
    {"area_x1", VALUE_INTEGER, RANGE_ANY},            // 20
    {"area_y1", VALUE_INTEGER, RANGE_ANY},            // 21
    {"width100", VALUE_INTEGER, RANGE_ANY},           // 22
    {"height100", VALUE_INTEGER, RANGE_ANY},          // 23
    {"scale_nearest", VALUE_INTEGER, RANGE_ANY},      // 24
    {"scale_bilinear", VALUE_INTEGER, RANGE_ANY},     // 25
    {"scale_bicubic", VALUE_INTEGER, RANGE_ANY},      // 26
    {"scale_supersample", VALUE_INTEGER, RANGE_ANY},  // 27
    {"scale_lanczos", VALUE_INTEGER, RANGE_ANY},      // 28
    {"rotate", VALUE_INTEGER, RANGE_ANY},             // 29
    {"rotate_bilinear", VALUE_INTEGER, RANGE_ANY},    // 30
    {"saturation", VALUE_INTEGER, RANGE_ANY},         // 31
    {"tone", VALUE_INTEGER, RANGE_ANY},               // 32
    {"sepia", VALUE_INTEGER, RANGE_ANY},              // 33
    {"paste_over", VALUE_INTEGER, RANGE_ANY},         // 34
    {"paste_over_dest", VALUE_INTEGER, RANGE_ANY},    // 35
    {"mix", VALUE_INTEGER, RANGE_ANY},                // 36
    {"paste_none", VALUE_INTEGER, RANGE_ANY},         // 37
    {"difference", VALUE_INTEGER, RANGE_ANY},         // 38
    {"common", VALUE_INTEGER, RANGE_ANY},             // 39
    {"trim", VALUE_INTEGER, RANGE_ANY},               // 40
    {"resize_canvas", VALUE_INTEGER, RANGE_ANY},      // 41
    {"brightness", VALUE_INTEGER, RANGE_ANY},         // 42
    {"threshold", VALUE_INTEGER, RANGE_ANY},          // 43
    {"flip_vertical", VALUE_INTEGER, RANGE_ANY},      // 44
    {"flip_horizontal", VALUE_INTEGER, RANGE_ANY},    // 45
    {"mosaic", VALUE_INTEGER, RANGE_ANY},             // 46
    {"blur", VALUE_INTEGER, RANGE_ANY},               // 47
    {"blur_horizontal", VALUE_INTEGER, RANGE_ANY},    // 48
    {"blur_vertical", VALUE_INTEGER, RANGE_ANY},      // 49
    {"blur_box", VALUE_INTEGER, RANGE_ANY},           // 50
    {"shadow", VALUE_INTEGER, RANGE_ANY},             // 51
    {"shadow_box", VALUE_INTEGER, RANGE_ANY},         // 52
    {"shuffle", VALUE_INTEGER, RANGE_ANY},            // 53
    {"wave_horizontal", VALUE_INTEGER, RANGE_ANY},    // 54
    {"wave_vertical", VALUE_INTEGER, RANGE_ANY},      // 55
    {"wave_double", VALUE_INTEGER, RANGE_ANY},        // 56
    {"negative", VALUE_INTEGER, RANGE_ANY},           // 57
    {"fill_opaque", VALUE_INTEGER, RANGE_ANY},        // 58
    {"fill_alpha", VALUE_INTEGER, RANGE_ANY},         // 59
    {"fill_colour", VALUE_INTEGER, RANGE_ANY},        // 60
    {"alpha_gradient", VALUE_INTEGER, RANGE_ANY},     // 61
    {"swirl", VALUE_INTEGER, RANGE_ANY},              // 62
    {"text_style", VALUE_INTEGER, RANGE_ANY},         // 63
    {"draw_text", VALUE_INTEGER, RANGE_ANY},          // 64
    {"copy", VALUE_INTEGER, RANGE_ANY},               // 65
    {"copy_pixels", VALUE_INTEGER, RANGE_ANY},        // 66
    {"swap", VALUE_INTEGER, RANGE_ANY},               // 67
    {"swap_keep", VALUE_INTEGER, RANGE_ANY},          // 68
    {"sprite_tiles", VALUE_INTEGER, RANGE_ANY},       // 69
    {"capture", VALUE_INTEGER, RANGE_ANY},            // 70
};
namespace DrawArg {
// Draw's argument numbers: 71 records, 0-70, with 8 the only placeholder. The texts are 0-3 and
// 11. Every other argument is an integer with RANGE_ANY.
enum : uint8_t {
  source = 0,
  dest = 1,
  dest2 = 2,
  dest3 = 3,
  source_number = 4,
  dest_number = 5,
  dest2_number = 6,
  dest3_number = 7,
  // value follows the placeholder at 8.
  value = 9,
  value2 = 10,
  text = 11,
  x0 = 12,
  y0 = 13,
  x1 = 14,
  y1 = 15,
  width = 16,
  height = 17,
  area_x0 = 18,
  area_y0 = 19,
  area_x1 = 20,
  area_y1 = 21,
  width100 = 22,
  height100 = 23,
  // From here to capture (70), each argument is named after an operation and carries VALUE_INTEGER
  // with RANGE_ANY, the form the notes give selector arguments.
  scale_nearest = 24,
  scale_bilinear = 25,
  scale_bicubic = 26,
  scale_supersample = 27,
  scale_lanczos = 28,
  rotate = 29,
  rotate_bilinear = 30,
  // Unlike Layer's saturation (RANGE_0_256) and tone (RANGE_COLOUR), Draw's saturation and tone
  // have no range check.
  saturation = 31,
  tone = 32,
  sepia = 33,
  paste_over = 34,
  paste_over_dest = 35,
  mix = 36,
  paste_none = 37,
  difference = 38,
  common = 39,
  trim = 40,
  resize_canvas = 41,
  brightness = 42,
  threshold = 43,
  flip_vertical = 44,
  flip_horizontal = 45,
  mosaic = 46,
  blur = 47,
  blur_horizontal = 48,
  blur_vertical = 49,
  blur_box = 50,
  shadow = 51,
  shadow_box = 52,
  shuffle = 53,
  wave_horizontal = 54,
  wave_vertical = 55,
  wave_double = 56,
  negative = 57,
  fill_opaque = 58,
  fill_alpha = 59,
  fill_colour = 60,
  alpha_gradient = 61,
  swirl = 62,
  text_style = 63,
  draw_text = 64,
  copy = 65,
  copy_pixels = 66,
  swap = 67,
  swap_keep = 68,
  sprite_tiles = 69,
  // capture, at 70, is the last record, so Draw's count byte is 71.
  capture = 70,
};
// With only one placeholder, Draw has 70 checks, one for each named number.
static_assert(ArgumentNamed(kDrawArgs, source, "source"));
static_assert(ArgumentNamed(kDrawArgs, dest, "dest"));
static_assert(ArgumentNamed(kDrawArgs, dest2, "dest2"));
static_assert(ArgumentNamed(kDrawArgs, dest3, "dest3"));
static_assert(ArgumentNamed(kDrawArgs, source_number, "source_number"));
static_assert(ArgumentNamed(kDrawArgs, dest_number, "dest_number"));
static_assert(ArgumentNamed(kDrawArgs, dest2_number, "dest2_number"));
static_assert(ArgumentNamed(kDrawArgs, dest3_number, "dest3_number"));
static_assert(ArgumentNamed(kDrawArgs, value, "value"));
static_assert(ArgumentNamed(kDrawArgs, value2, "value2"));
static_assert(ArgumentNamed(kDrawArgs, text, "text"));
static_assert(ArgumentNamed(kDrawArgs, x0, "x0"));
static_assert(ArgumentNamed(kDrawArgs, y0, "y0"));
static_assert(ArgumentNamed(kDrawArgs, x1, "x1"));
static_assert(ArgumentNamed(kDrawArgs, y1, "y1"));
static_assert(ArgumentNamed(kDrawArgs, width, "width"));
static_assert(ArgumentNamed(kDrawArgs, height, "height"));
static_assert(ArgumentNamed(kDrawArgs, area_x0, "area_x0"));
static_assert(ArgumentNamed(kDrawArgs, area_y0, "area_y0"));
static_assert(ArgumentNamed(kDrawArgs, area_x1, "area_x1"));
static_assert(ArgumentNamed(kDrawArgs, area_y1, "area_y1"));
static_assert(ArgumentNamed(kDrawArgs, width100, "width100"));
static_assert(ArgumentNamed(kDrawArgs, height100, "height100"));
static_assert(ArgumentNamed(kDrawArgs, scale_nearest, "scale_nearest"));
static_assert(ArgumentNamed(kDrawArgs, scale_bilinear, "scale_bilinear"));
static_assert(ArgumentNamed(kDrawArgs, scale_bicubic, "scale_bicubic"));
static_assert(ArgumentNamed(kDrawArgs, scale_supersample, "scale_supersample"));
static_assert(ArgumentNamed(kDrawArgs, scale_lanczos, "scale_lanczos"));
static_assert(ArgumentNamed(kDrawArgs, rotate, "rotate"));
static_assert(ArgumentNamed(kDrawArgs, rotate_bilinear, "rotate_bilinear"));
static_assert(ArgumentNamed(kDrawArgs, saturation, "saturation"));
static_assert(ArgumentNamed(kDrawArgs, tone, "tone"));
static_assert(ArgumentNamed(kDrawArgs, sepia, "sepia"));
static_assert(ArgumentNamed(kDrawArgs, paste_over, "paste_over"));
static_assert(ArgumentNamed(kDrawArgs, paste_over_dest, "paste_over_dest"));
static_assert(ArgumentNamed(kDrawArgs, mix, "mix"));
static_assert(ArgumentNamed(kDrawArgs, paste_none, "paste_none"));
static_assert(ArgumentNamed(kDrawArgs, difference, "difference"));
static_assert(ArgumentNamed(kDrawArgs, common, "common"));
static_assert(ArgumentNamed(kDrawArgs, trim, "trim"));
static_assert(ArgumentNamed(kDrawArgs, resize_canvas, "resize_canvas"));
static_assert(ArgumentNamed(kDrawArgs, brightness, "brightness"));
static_assert(ArgumentNamed(kDrawArgs, threshold, "threshold"));
static_assert(ArgumentNamed(kDrawArgs, flip_vertical, "flip_vertical"));
static_assert(ArgumentNamed(kDrawArgs, flip_horizontal, "flip_horizontal"));
static_assert(ArgumentNamed(kDrawArgs, mosaic, "mosaic"));
static_assert(ArgumentNamed(kDrawArgs, blur, "blur"));
static_assert(ArgumentNamed(kDrawArgs, blur_horizontal, "blur_horizontal"));
static_assert(ArgumentNamed(kDrawArgs, blur_vertical, "blur_vertical"));
static_assert(ArgumentNamed(kDrawArgs, blur_box, "blur_box"));
static_assert(ArgumentNamed(kDrawArgs, shadow, "shadow"));
static_assert(ArgumentNamed(kDrawArgs, shadow_box, "shadow_box"));
static_assert(ArgumentNamed(kDrawArgs, shuffle, "shuffle"));
static_assert(ArgumentNamed(kDrawArgs, wave_horizontal, "wave_horizontal"));
static_assert(ArgumentNamed(kDrawArgs, wave_vertical, "wave_vertical"));
static_assert(ArgumentNamed(kDrawArgs, wave_double, "wave_double"));
static_assert(ArgumentNamed(kDrawArgs, negative, "negative"));
static_assert(ArgumentNamed(kDrawArgs, fill_opaque, "fill_opaque"));
static_assert(ArgumentNamed(kDrawArgs, fill_alpha, "fill_alpha"));
static_assert(ArgumentNamed(kDrawArgs, fill_colour, "fill_colour"));
static_assert(ArgumentNamed(kDrawArgs, alpha_gradient, "alpha_gradient"));
static_assert(ArgumentNamed(kDrawArgs, swirl, "swirl"));
static_assert(ArgumentNamed(kDrawArgs, text_style, "text_style"));
static_assert(ArgumentNamed(kDrawArgs, draw_text, "draw_text"));
static_assert(ArgumentNamed(kDrawArgs, copy, "copy"));
static_assert(ArgumentNamed(kDrawArgs, copy_pixels, "copy_pixels"));
static_assert(ArgumentNamed(kDrawArgs, swap, "swap"));
static_assert(ArgumentNamed(kDrawArgs, swap_keep, "swap_keep"));
static_assert(ArgumentNamed(kDrawArgs, sprite_tiles, "sprite_tiles"));
static_assert(ArgumentNamed(kDrawArgs, capture, "capture"));
}  // namespace DrawArg

// Slot 3, DeleteLayer.
inline constexpr ArgumentSpec kDeleteLayerArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},       // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace DeleteLayerArg {
// Both records are named, so this enum covers the whole list: the name text at 0 and the number
// integer at 1. Layer and LayerInfo open with the same two numbers.
enum : uint8_t {
  name = 0,
  number = 1,
};
static_assert(ArgumentNamed(kDeleteLayerArgs, name, "name"));
static_assert(ArgumentNamed(kDeleteLayerArgs, number, "number"));
}  // namespace DeleteLayerArg

// Slot 4, LayerInfo.
inline constexpr ArgumentSpec kLayerInfoArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},              // 0
    {"number", VALUE_INTEGER, RANGE_ANY},         // 1
    {"exists", VALUE_INTEGER, RANGE_ANY},         // 2
    {"visible", VALUE_INTEGER, RANGE_ANY},        // 3
    {"opacity", VALUE_INTEGER, RANGE_ANY},        // 4
    {"x", VALUE_INTEGER, RANGE_ANY},              // 5
    {"y", VALUE_INTEGER, RANGE_ANY},              // 6
    {"priority", VALUE_INTEGER, RANGE_ANY},       // 7
    {"unused8", VALUE_INTEGER, RANGE_ANY},        // 8
    {"rule_progress", VALUE_INTEGER, RANGE_ANY},  // 9
    {"rule_layer", VALUE_INTEGER, RANGE_ANY},     // 10
    {"rule_softness", VALUE_INTEGER, RANGE_ANY},  // 11
    {"blend_mode", VALUE_INTEGER, RANGE_ANY},     // 12
    {"width", VALUE_INTEGER, RANGE_ANY},          // 13
    {"height", VALUE_INTEGER, RANGE_ANY},         // 14
    {"zoom_x", VALUE_INTEGER, RANGE_ANY},         // 15
    {"zoom_y", VALUE_INTEGER, RANGE_ANY},         // 16
    {"sprite_value3", VALUE_INTEGER, RANGE_ANY},  // 17
    {"sprite_value4", VALUE_INTEGER, RANGE_ANY},  // 18
    {"sprite_value5", VALUE_INTEGER, RANGE_ANY},  // 19
    {"sprite_kind", VALUE_INTEGER, RANGE_ANY},    // 20
    {"window_colour", VALUE_INTEGER, RANGE_1_3},  // 21
    {"window_alpha", VALUE_INTEGER, RANGE_1_3},   // 22
    {"window_pixel", VALUE_INTEGER, RANGE_1_3},   // 23
    {"colour_at", VALUE_INTEGER, RANGE_ANY},      // 24
    {"bounds", VALUE_INTEGER, RANGE_ANY},         // 25
    {"user_value1", VALUE_INTEGER, RANGE_ANY},    // 26
    {"user_value2", VALUE_INTEGER, RANGE_ANY},    // 27
    {"find_child", VALUE_INTEGER, RANGE_ANY},     // 28
    {"child_count", VALUE_INTEGER, RANGE_ANY},    // 29
    {"child_name", VALUE_INTEGER, RANGE_ANY},     // 30
    {"child_kind", VALUE_INTEGER, RANGE_ANY},     // 31
    {"position", VALUE_INTEGER, RANGE_ANY},       // 32
    {"result", VALUE_INTEGER, RANGE_ANY},         // 33
    {"point_x", VALUE_INTEGER, RANGE_ANY},        // 34
    {"point_y", VALUE_INTEGER, RANGE_ANY},        // 35
};
namespace LayerInfoArg {
// 36 records, 0-35, with 8 the only placeholder. name is the only text. The other arguments,
// results included, are integers, since the evaluation leaves the result variable and element to
// the handler.
enum : uint8_t {
  name = 0,
  number = 1,
  exists = 2,
  visible = 3,
  opacity = 4,
  x = 5,
  y = 6,
  priority = 7,
  // The numbering skips placeholder 8.
  rule_progress = 9,
  rule_layer = 10,
  rule_softness = 11,
  blend_mode = 12,
  width = 13,
  height = 14,
  zoom_x = 15,
  zoom_y = 16,
  sprite_value3 = 17,
  sprite_value4 = 18,
  sprite_value5 = 19,
  sprite_kind = 20,
  // window_colour, window_alpha and window_pixel take RANGE_1_3, the only range checks in
  // LayerInfo, so 0 and 4 fail for them.
  window_colour = 21,
  window_alpha = 22,
  window_pixel = 23,
  colour_at = 24,
  bounds = 25,
  user_value1 = 26,
  user_value2 = 27,
  find_child = 28,
  child_count = 29,
  child_name = 30,
  child_kind = 31,
  position = 32,
  result = 33,
  point_x = 34,
  point_y = 35,
};
// The 35 checks cover every number except placeholder 8.
static_assert(ArgumentNamed(kLayerInfoArgs, name, "name"));
static_assert(ArgumentNamed(kLayerInfoArgs, number, "number"));
static_assert(ArgumentNamed(kLayerInfoArgs, exists, "exists"));
static_assert(ArgumentNamed(kLayerInfoArgs, visible, "visible"));
static_assert(ArgumentNamed(kLayerInfoArgs, opacity, "opacity"));
static_assert(ArgumentNamed(kLayerInfoArgs, x, "x"));
static_assert(ArgumentNamed(kLayerInfoArgs, y, "y"));
static_assert(ArgumentNamed(kLayerInfoArgs, priority, "priority"));
static_assert(ArgumentNamed(kLayerInfoArgs, rule_progress, "rule_progress"));
static_assert(ArgumentNamed(kLayerInfoArgs, rule_layer, "rule_layer"));
static_assert(ArgumentNamed(kLayerInfoArgs, rule_softness, "rule_softness"));
static_assert(ArgumentNamed(kLayerInfoArgs, blend_mode, "blend_mode"));
static_assert(ArgumentNamed(kLayerInfoArgs, width, "width"));
static_assert(ArgumentNamed(kLayerInfoArgs, height, "height"));
static_assert(ArgumentNamed(kLayerInfoArgs, zoom_x, "zoom_x"));
static_assert(ArgumentNamed(kLayerInfoArgs, zoom_y, "zoom_y"));
static_assert(ArgumentNamed(kLayerInfoArgs, sprite_value3, "sprite_value3"));
static_assert(ArgumentNamed(kLayerInfoArgs, sprite_value4, "sprite_value4"));
static_assert(ArgumentNamed(kLayerInfoArgs, sprite_value5, "sprite_value5"));
static_assert(ArgumentNamed(kLayerInfoArgs, sprite_kind, "sprite_kind"));
static_assert(ArgumentNamed(kLayerInfoArgs, window_colour, "window_colour"));
static_assert(ArgumentNamed(kLayerInfoArgs, window_alpha, "window_alpha"));
static_assert(ArgumentNamed(kLayerInfoArgs, window_pixel, "window_pixel"));
static_assert(ArgumentNamed(kLayerInfoArgs, colour_at, "colour_at"));
static_assert(ArgumentNamed(kLayerInfoArgs, bounds, "bounds"));
static_assert(ArgumentNamed(kLayerInfoArgs, user_value1, "user_value1"));
static_assert(ArgumentNamed(kLayerInfoArgs, user_value2, "user_value2"));
static_assert(ArgumentNamed(kLayerInfoArgs, find_child, "find_child"));
static_assert(ArgumentNamed(kLayerInfoArgs, child_count, "child_count"));
static_assert(ArgumentNamed(kLayerInfoArgs, child_name, "child_name"));
static_assert(ArgumentNamed(kLayerInfoArgs, child_kind, "child_kind"));
static_assert(ArgumentNamed(kLayerInfoArgs, position, "position"));
static_assert(ArgumentNamed(kLayerInfoArgs, result, "result"));
static_assert(ArgumentNamed(kLayerInfoArgs, point_x, "point_x"));
static_assert(ArgumentNamed(kLayerInfoArgs, point_y, "point_y"));
}  // namespace LayerInfoArg

// Slot 5, SetClipboard.
inline constexpr ArgumentSpec kSetClipboardArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 1
    {"text", VALUE_TEXT, RANGE_ANY},        // 2
};
namespace SetClipboardArg {
// Record 0 is the placeholder "unused0", so the named numbers start at 1. The list has three
// records.
enum : uint8_t {
  enable = 1,
  text = 2,
};
static_assert(ArgumentNamed(kSetClipboardArgs, enable, "enable"));
static_assert(ArgumentNamed(kSetClipboardArgs, text, "text"));
}  // namespace SetClipboardArg

// Slot 6, GetClipboard.
inline constexpr ArgumentSpec kGetClipboardArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 1
    {"result", VALUE_INTEGER, RANGE_ANY},   // 2
};
namespace GetClipboardArg {
// Same shape as SetClipboard, except that number 2 names the result variable. That argument is an
// integer whatever the variable's type.
enum : uint8_t {
  enable = 1,
  result = 2,
};
static_assert(ArgumentNamed(kGetClipboardArgs, enable, "enable"));
static_assert(ArgumentNamed(kGetClipboardArgs, result, "result"));
}  // namespace GetClipboardArg

// Slot 7, ReadTextFields.
inline constexpr ArgumentSpec kReadTextFieldsArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"file", VALUE_TEXT, RANGE_ANY},        // 1
    {"result", VALUE_INTEGER, RANGE_ANY},   // 2
};
namespace ReadTextFieldsArg {
// Placeholder at 0, the file text at 1 and the integer result target at 2.
enum : uint8_t {
  file = 1,
  result = 2,
};
static_assert(ArgumentNamed(kReadTextFieldsArgs, file, "file"));
static_assert(ArgumentNamed(kReadTextFieldsArgs, result, "result"));
}  // namespace ReadTextFieldsArg

// Slot 8, CountTextFields.
inline constexpr ArgumentSpec kCountTextFieldsArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"file", VALUE_TEXT, RANGE_ANY},        // 1
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 2
    {"result", VALUE_INTEGER, RANGE_ANY},   // 3
};
namespace CountTextFieldsArg {
// Four records: placeholder 0, the file text at 1, and the integers enable and result at 2 and 3.
enum : uint8_t {
  file = 1,
  enable = 2,
  result = 3,
};
static_assert(ArgumentNamed(kCountTextFieldsArgs, file, "file"));
static_assert(ArgumentNamed(kCountTextFieldsArgs, enable, "enable"));
static_assert(ArgumentNamed(kCountTextFieldsArgs, result, "result"));
}  // namespace CountTextFieldsArg

// Slot 10, MessageBox.
inline constexpr ArgumentSpec kMessageBoxArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},         // 0
    {"caption", VALUE_TEXT, RANGE_ANY},            // 1
    {"text", VALUE_TEXT, RANGE_ANY},               // 2
    {"unused3", VALUE_INTEGER, RANGE_ANY},         // 3
    {"unused4", VALUE_INTEGER, RANGE_ANY},         // 4
    {"unused5", VALUE_INTEGER, RANGE_ANY},         // 5
    {"unused6", VALUE_INTEGER, RANGE_ANY},         // 6
    {"unused7", VALUE_INTEGER, RANGE_ANY},         // 7
    {"unused8", VALUE_INTEGER, RANGE_ANY},         // 8
    {"unused9", VALUE_INTEGER, RANGE_ANY},         // 9
    {"default_text", VALUE_TEXT, RANGE_ANY},       // 10
    {"input_text", VALUE_INTEGER, RANGE_ANY},      // 11
    {"result", VALUE_INTEGER, RANGE_ANY},          // 12
    {"unused13", VALUE_INTEGER, RANGE_ANY},        // 13
    {"ok_cancel", VALUE_INTEGER, RANGE_ANY},       // 14
    {"yes_no", VALUE_INTEGER, RANGE_ANY},          // 15
    {"yes_no_cancel", VALUE_INTEGER, RANGE_ANY},   // 16
    {"text_input", VALUE_INTEGER, RANGE_ANY},      // 17
    {"max_length", VALUE_INTEGER, RANGE_ANY},      // 18
    {"default_button", VALUE_INTEGER, RANGE_ANY},  // 19
    {"icon", VALUE_INTEGER, RANGE_ANY},            // 20
    {"skip", VALUE_INTEGER, RANGE_ANY},            // 21
};
namespace MessageBoxArg {
// 22 records, 0-21. Placeholders 0, 3-9 and 13 leave 13 named numbers. The texts are caption, text
// and default_text. input_text, though named for a text, is an integer argument.
enum : uint8_t {
  caption = 1,
  text = 2,
  // The numbering jumps from 2 to 10 over the seven placeholders 3-9.
  default_text = 10,
  input_text = 11,
  result = 12,
  // Placeholder 13 sits between result and ok_cancel.
  ok_cancel = 14,
  yes_no = 15,
  yes_no_cancel = 16,
  text_input = 17,
  max_length = 18,
  default_button = 19,
  icon = 20,
  skip = 21,
};
static_assert(ArgumentNamed(kMessageBoxArgs, caption, "caption"));
static_assert(ArgumentNamed(kMessageBoxArgs, text, "text"));
static_assert(ArgumentNamed(kMessageBoxArgs, default_text, "default_text"));
static_assert(ArgumentNamed(kMessageBoxArgs, input_text, "input_text"));
static_assert(ArgumentNamed(kMessageBoxArgs, result, "result"));
static_assert(ArgumentNamed(kMessageBoxArgs, ok_cancel, "ok_cancel"));
static_assert(ArgumentNamed(kMessageBoxArgs, yes_no, "yes_no"));
static_assert(ArgumentNamed(kMessageBoxArgs, yes_no_cancel, "yes_no_cancel"));
static_assert(ArgumentNamed(kMessageBoxArgs, text_input, "text_input"));
static_assert(ArgumentNamed(kMessageBoxArgs, max_length, "max_length"));
static_assert(ArgumentNamed(kMessageBoxArgs, default_button, "default_button"));
static_assert(ArgumentNamed(kMessageBoxArgs, icon, "icon"));
static_assert(ArgumentNamed(kMessageBoxArgs, skip, "skip"));
}  // namespace MessageBoxArg

// Slot 11, BlockElse.
inline constexpr ArgumentSpec kBlockElseArgs[] = {
    {"condition", VALUE_RAW, RANGE_ANY},    // 0
    {"next_branch", VALUE_RAW, RANGE_ANY},  // 1
};
namespace BlockElseArg {
// Both arguments are VALUE_RAW. The handler reads the compiled condition itself, and the branch
// target is an instruction index stored in the descriptor's length field.
enum : uint8_t {
  condition = 0,
  next_branch = 1,
};
static_assert(ArgumentNamed(kBlockElseArgs, condition, "condition"));
static_assert(ArgumentNamed(kBlockElseArgs, next_branch, "next_branch"));
}  // namespace BlockElseArg

// Slot 12, Emote.
inline constexpr ArgumentSpec kEmoteArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},               // 0
    {"number", VALUE_INTEGER, RANGE_ANY},           // 1
    {"scalar1", VALUE_INTEGER, RANGE_ANY},          // 2
    {"scalar2", VALUE_INTEGER, RANGE_ANY},          // 3
    {"scalar3", VALUE_INTEGER, RANGE_ANY},          // 4
    {"five_values", VALUE_INTEGER, RANGE_ANY},      // 5
    {"value1", VALUE_INTEGER, RANGE_ANY},           // 6
    {"value2", VALUE_INTEGER, RANGE_ANY},           // 7
    {"value3", VALUE_INTEGER, RANGE_ANY},           // 8
    {"value4", VALUE_INTEGER, RANGE_ANY},           // 9
    {"value5", VALUE_INTEGER, RANGE_ANY},           // 10
    {"reset", VALUE_INTEGER, RANGE_ANY},            // 11
    {"timeline", VALUE_TEXT, RANGE_ANY},            // 12
    {"timeline_mode", VALUE_INTEGER, RANGE_ANY},    // 13
    {"transition_time", VALUE_INTEGER, RANGE_ANY},  // 14
    {"variable_names", VALUE_INTEGER, RANGE_ANY},   // 15
    {"variable_values", VALUE_INTEGER, RANGE_ANY},  // 16
    {"pair_count", VALUE_INTEGER, RANGE_ANY},       // 17
};
namespace EmoteArg {
// 18 records with no gaps, so every number 0-17 is named. layer and timeline are the two texts.
enum : uint8_t {
  layer = 0,
  number = 1,
  scalar1 = 2,
  scalar2 = 3,
  scalar3 = 4,
  five_values = 5,
  value1 = 6,
  value2 = 7,
  value3 = 8,
  value4 = 9,
  value5 = 10,
  reset = 11,
  timeline = 12,
  timeline_mode = 13,
  transition_time = 14,
  variable_names = 15,
  variable_values = 16,
  pair_count = 17,
};
static_assert(ArgumentNamed(kEmoteArgs, layer, "layer"));
static_assert(ArgumentNamed(kEmoteArgs, number, "number"));
static_assert(ArgumentNamed(kEmoteArgs, scalar1, "scalar1"));
static_assert(ArgumentNamed(kEmoteArgs, scalar2, "scalar2"));
static_assert(ArgumentNamed(kEmoteArgs, scalar3, "scalar3"));
static_assert(ArgumentNamed(kEmoteArgs, five_values, "five_values"));
static_assert(ArgumentNamed(kEmoteArgs, value1, "value1"));
static_assert(ArgumentNamed(kEmoteArgs, value2, "value2"));
static_assert(ArgumentNamed(kEmoteArgs, value3, "value3"));
static_assert(ArgumentNamed(kEmoteArgs, value4, "value4"));
static_assert(ArgumentNamed(kEmoteArgs, value5, "value5"));
static_assert(ArgumentNamed(kEmoteArgs, reset, "reset"));
static_assert(ArgumentNamed(kEmoteArgs, timeline, "timeline"));
static_assert(ArgumentNamed(kEmoteArgs, timeline_mode, "timeline_mode"));
static_assert(ArgumentNamed(kEmoteArgs, transition_time, "transition_time"));
static_assert(ArgumentNamed(kEmoteArgs, variable_names, "variable_names"));
static_assert(ArgumentNamed(kEmoteArgs, variable_values, "variable_values"));
static_assert(ArgumentNamed(kEmoteArgs, pair_count, "pair_count"));
}  // namespace EmoteArg

// Slot 13, Exit.
inline constexpr ArgumentSpec kExitArgs[] = {
    {"restart", VALUE_INTEGER, RANGE_ANY},  // 0
};
namespace ExitArg {
// One integer argument with no range check, making the whole list one record.
enum : uint8_t {
  restart = 0,
};
static_assert(ArgumentNamed(kExitArgs, restart, "restart"));
}  // namespace ExitArg

// Slot 14, ErrorSwitches.
inline constexpr ArgumentSpec kErrorSwitchesArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},    // 0
    {"unused1", VALUE_INTEGER, RANGE_ANY},    // 1
    {"unused2", VALUE_INTEGER, RANGE_ANY},    // 2
    {"switch1", VALUE_INTEGER, RANGE_ANY},    // 3
    {"switch2", VALUE_INTEGER, RANGE_ANY},    // 4
    {"switch3", VALUE_INTEGER, RANGE_ANY},    // 5
    {"switch4", VALUE_INTEGER, RANGE_ANY},    // 6
    {"switch5", VALUE_INTEGER, RANGE_ANY},    // 7
    {"switch6", VALUE_INTEGER, RANGE_ANY},    // 8
    {"switch7", VALUE_INTEGER, RANGE_ANY},    // 9
    {"switch8", VALUE_INTEGER, RANGE_ANY},    // 10
    {"switch9", VALUE_INTEGER, RANGE_ANY},    // 11
    {"switch10", VALUE_INTEGER, RANGE_ANY},   // 12
    {"switch11", VALUE_INTEGER, RANGE_ANY},   // 13
    {"switch12", VALUE_INTEGER, RANGE_ANY},   // 14
    {"switch13", VALUE_INTEGER, RANGE_ANY},   // 15
    {"switch14", VALUE_INTEGER, RANGE_ANY},   // 16
    {"switch15", VALUE_INTEGER, RANGE_ANY},   // 17
    {"switch16", VALUE_INTEGER, RANGE_ANY},   // 18
    {"switch17", VALUE_INTEGER, RANGE_ANY},   // 19
    {"switch18", VALUE_INTEGER, RANGE_ANY},   // 20
    {"switch19", VALUE_INTEGER, RANGE_ANY},   // 21
    {"switch20", VALUE_INTEGER, RANGE_ANY},   // 22
    {"switch21", VALUE_INTEGER, RANGE_ANY},   // 23
    {"switch22", VALUE_INTEGER, RANGE_ANY},   // 24
    {"switch23", VALUE_INTEGER, RANGE_ANY},   // 25
    {"switch24", VALUE_INTEGER, RANGE_ANY},   // 26
    {"switch25", VALUE_INTEGER, RANGE_ANY},   // 27
    {"switch26", VALUE_INTEGER, RANGE_ANY},   // 28
    {"switch27", VALUE_INTEGER, RANGE_ANY},   // 29
    {"switch28", VALUE_INTEGER, RANGE_ANY},   // 30
    {"switch29", VALUE_INTEGER, RANGE_ANY},   // 31
    {"switch30", VALUE_INTEGER, RANGE_ANY},   // 32
    {"switch31", VALUE_INTEGER, RANGE_ANY},   // 33
    {"switch32", VALUE_INTEGER, RANGE_ANY},   // 34
    {"switch33", VALUE_INTEGER, RANGE_ANY},   // 35
    {"switch34", VALUE_INTEGER, RANGE_ANY},   // 36
    {"switch35", VALUE_INTEGER, RANGE_ANY},   // 37
    {"switch36", VALUE_INTEGER, RANGE_ANY},   // 38
    {"switch37", VALUE_INTEGER, RANGE_ANY},   // 39
    {"switch38", VALUE_INTEGER, RANGE_ANY},   // 40
    {"switch39", VALUE_INTEGER, RANGE_ANY},   // 41
    {"switch40", VALUE_INTEGER, RANGE_ANY},   // 42
    {"switch41", VALUE_INTEGER, RANGE_ANY},   // 43
    {"switch42", VALUE_INTEGER, RANGE_ANY},   // 44
    {"switch43", VALUE_INTEGER, RANGE_ANY},   // 45
    {"switch44", VALUE_INTEGER, RANGE_ANY},   // 46
    {"switch45", VALUE_INTEGER, RANGE_ANY},   // 47
    {"switch46", VALUE_INTEGER, RANGE_ANY},   // 48
    {"switch47", VALUE_INTEGER, RANGE_ANY},   // 49
    {"switch48", VALUE_INTEGER, RANGE_ANY},   // 50
    {"switch49", VALUE_INTEGER, RANGE_ANY},   // 51
    {"switch50", VALUE_INTEGER, RANGE_ANY},   // 52
    {"switch51", VALUE_INTEGER, RANGE_ANY},   // 53
    {"switch52", VALUE_INTEGER, RANGE_ANY},   // 54
    {"switch53", VALUE_INTEGER, RANGE_ANY},   // 55
    {"switch54", VALUE_INTEGER, RANGE_ANY},   // 56
    {"switch55", VALUE_INTEGER, RANGE_ANY},   // 57
    {"switch56", VALUE_INTEGER, RANGE_ANY},   // 58
    {"switch57", VALUE_INTEGER, RANGE_ANY},   // 59
    {"switch58", VALUE_INTEGER, RANGE_ANY},   // 60
    {"switch59", VALUE_INTEGER, RANGE_ANY},   // 61
    {"switch60", VALUE_INTEGER, RANGE_ANY},   // 62
    {"switch61", VALUE_INTEGER, RANGE_ANY},   // 63
    {"switch62", VALUE_INTEGER, RANGE_ANY},   // 64
    {"switch63", VALUE_INTEGER, RANGE_ANY},   // 65
    {"switch64", VALUE_INTEGER, RANGE_ANY},   // 66
    {"switch65", VALUE_INTEGER, RANGE_ANY},   // 67
    {"switch66", VALUE_INTEGER, RANGE_ANY},   // 68
    {"switch67", VALUE_INTEGER, RANGE_ANY},   // 69
    {"switch68", VALUE_INTEGER, RANGE_ANY},   // 70
    {"switch69", VALUE_INTEGER, RANGE_ANY},   // 71
    {"switch70", VALUE_INTEGER, RANGE_ANY},   // 72
    {"switch71", VALUE_INTEGER, RANGE_ANY},   // 73
    {"switch72", VALUE_INTEGER, RANGE_ANY},   // 74
    {"switch73", VALUE_INTEGER, RANGE_ANY},   // 75
    {"switch74", VALUE_INTEGER, RANGE_ANY},   // 76
    {"switch75", VALUE_INTEGER, RANGE_ANY},   // 77
    {"switch76", VALUE_INTEGER, RANGE_ANY},   // 78
    {"switch77", VALUE_INTEGER, RANGE_ANY},   // 79
    {"switch78", VALUE_INTEGER, RANGE_ANY},   // 80
    {"switch79", VALUE_INTEGER, RANGE_ANY},   // 81
    {"switch80", VALUE_INTEGER, RANGE_ANY},   // 82
    {"switch81", VALUE_INTEGER, RANGE_ANY},   // 83
    {"switch82", VALUE_INTEGER, RANGE_ANY},   // 84
    {"switch83", VALUE_INTEGER, RANGE_ANY},   // 85
    {"switch84", VALUE_INTEGER, RANGE_ANY},   // 86
    {"switch85", VALUE_INTEGER, RANGE_ANY},   // 87
    {"switch86", VALUE_INTEGER, RANGE_ANY},   // 88
    {"switch87", VALUE_INTEGER, RANGE_ANY},   // 89
    {"switch88", VALUE_INTEGER, RANGE_ANY},   // 90
    {"switch89", VALUE_INTEGER, RANGE_ANY},   // 91
    {"switch90", VALUE_INTEGER, RANGE_ANY},   // 92
    {"switch91", VALUE_INTEGER, RANGE_ANY},   // 93
    {"switch92", VALUE_INTEGER, RANGE_ANY},   // 94
    {"switch93", VALUE_INTEGER, RANGE_ANY},   // 95
    {"switch94", VALUE_INTEGER, RANGE_ANY},   // 96
    {"switch95", VALUE_INTEGER, RANGE_ANY},   // 97
    {"switch96", VALUE_INTEGER, RANGE_ANY},   // 98
    {"switch97", VALUE_INTEGER, RANGE_ANY},   // 99
    {"switch98", VALUE_INTEGER, RANGE_ANY},   // 100
    {"switch99", VALUE_INTEGER, RANGE_ANY},   // 101
    {"switch100", VALUE_INTEGER, RANGE_ANY},  // 102
    {"switch101", VALUE_INTEGER, RANGE_ANY},  // 103
    {"switch102", VALUE_INTEGER, RANGE_ANY},  // 104
    {"switch103", VALUE_INTEGER, RANGE_ANY},  // 105
    {"switch104", VALUE_INTEGER, RANGE_ANY},  // 106
    {"switch105", VALUE_INTEGER, RANGE_ANY},  // 107
    {"switch106", VALUE_INTEGER, RANGE_ANY},  // 108
    {"switch107", VALUE_INTEGER, RANGE_ANY},  // 109
    {"switch108", VALUE_INTEGER, RANGE_ANY},  // 110
    {"switch109", VALUE_INTEGER, RANGE_ANY},  // 111
    {"switch110", VALUE_INTEGER, RANGE_ANY},  // 112
    {"switch111", VALUE_INTEGER, RANGE_ANY},  // 113
    {"switch112", VALUE_INTEGER, RANGE_ANY},  // 114
    {"switch113", VALUE_INTEGER, RANGE_ANY},  // 115
    {"switch114", VALUE_INTEGER, RANGE_ANY},  // 116
    {"switch115", VALUE_INTEGER, RANGE_ANY},  // 117
    {"switch116", VALUE_INTEGER, RANGE_ANY},  // 118
    {"switch117", VALUE_INTEGER, RANGE_ANY},  // 119
    {"switch118", VALUE_INTEGER, RANGE_ANY},  // 120
    {"switch119", VALUE_INTEGER, RANGE_ANY},  // 121
    {"switch120", VALUE_INTEGER, RANGE_ANY},  // 122
    {"switch121", VALUE_INTEGER, RANGE_ANY},  // 123
};
namespace ErrorSwitchesArg {
// 124 records, 0-123. Numbers 0-2 are placeholders, so switchN is N + 2: switch1 is 3 and
// switch121 is 123. The count stays under Command's limit of 128 but exceeds the 99 arguments an
// instruction may carry.
enum : uint8_t {
  switch1 = 3,
  switch2 = 4,
  switch3 = 5,
  switch4 = 6,
  switch5 = 7,
  switch6 = 8,
  switch7 = 9,
  switch8 = 10,
  switch9 = 11,
  switch10 = 12,
  switch11 = 13,
  switch12 = 14,
  switch13 = 15,
  switch14 = 16,
  switch15 = 17,
  switch16 = 18,
  switch17 = 19,
  switch18 = 20,
  switch19 = 21,
  switch20 = 22,
  switch21 = 23,
  switch22 = 24,
  switch23 = 25,
  switch24 = 26,
  switch25 = 27,
  switch26 = 28,
  switch27 = 29,
  switch28 = 30,
  switch29 = 31,
  switch30 = 32,
  switch31 = 33,
  switch32 = 34,
  switch33 = 35,
  switch34 = 36,
  switch35 = 37,
  switch36 = 38,
  switch37 = 39,
  switch38 = 40,
  switch39 = 41,
  switch40 = 42,
  switch41 = 43,
  switch42 = 44,
  switch43 = 45,
  switch44 = 46,
  switch45 = 47,
  switch46 = 48,
  switch47 = 49,
  switch48 = 50,
  switch49 = 51,
  switch50 = 52,
  switch51 = 53,
  switch52 = 54,
  switch53 = 55,
  switch54 = 56,
  switch55 = 57,
  switch56 = 58,
  switch57 = 59,
  switch58 = 60,
  switch59 = 61,
  switch60 = 62,
  switch61 = 63,
  switch62 = 64,
  switch63 = 65,
  switch64 = 66,
  switch65 = 67,
  switch66 = 68,
  switch67 = 69,
  switch68 = 70,
  switch69 = 71,
  switch70 = 72,
  switch71 = 73,
  switch72 = 74,
  switch73 = 75,
  switch74 = 76,
  switch75 = 77,
  switch76 = 78,
  switch77 = 79,
  switch78 = 80,
  switch79 = 81,
  switch80 = 82,
  switch81 = 83,
  switch82 = 84,
  switch83 = 85,
  switch84 = 86,
  switch85 = 87,
  switch86 = 88,
  switch87 = 89,
  switch88 = 90,
  switch89 = 91,
  switch90 = 92,
  switch91 = 93,
  switch92 = 94,
  switch93 = 95,
  switch94 = 96,
  switch95 = 97,
  switch96 = 98,
  switch97 = 99,
  switch98 = 100,
  switch99 = 101,
  switch100 = 102,
  switch101 = 103,
  switch102 = 104,
  switch103 = 105,
  switch104 = 106,
  switch105 = 107,
  switch106 = 108,
  switch107 = 109,
  switch108 = 110,
  switch109 = 111,
  switch110 = 112,
  switch111 = 113,
  switch112 = 114,
  switch113 = 115,
  switch114 = 116,
  switch115 = 117,
  switch116 = 118,
  switch117 = 119,
  switch118 = 120,
  switch119 = 121,
  switch120 = 122,
  // switch121 = 123 is the last record. A switch122 would be 124, still below 128, and switch126
  // would be the last one Command accepts.
  switch121 = 123,
};
// One check per switch, 121 in all, holds the N + 2 offset across every name.
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch1, "switch1"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch2, "switch2"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch3, "switch3"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch4, "switch4"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch5, "switch5"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch6, "switch6"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch7, "switch7"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch8, "switch8"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch9, "switch9"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch10, "switch10"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch11, "switch11"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch12, "switch12"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch13, "switch13"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch14, "switch14"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch15, "switch15"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch16, "switch16"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch17, "switch17"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch18, "switch18"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch19, "switch19"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch20, "switch20"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch21, "switch21"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch22, "switch22"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch23, "switch23"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch24, "switch24"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch25, "switch25"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch26, "switch26"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch27, "switch27"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch28, "switch28"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch29, "switch29"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch30, "switch30"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch31, "switch31"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch32, "switch32"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch33, "switch33"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch34, "switch34"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch35, "switch35"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch36, "switch36"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch37, "switch37"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch38, "switch38"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch39, "switch39"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch40, "switch40"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch41, "switch41"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch42, "switch42"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch43, "switch43"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch44, "switch44"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch45, "switch45"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch46, "switch46"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch47, "switch47"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch48, "switch48"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch49, "switch49"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch50, "switch50"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch51, "switch51"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch52, "switch52"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch53, "switch53"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch54, "switch54"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch55, "switch55"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch56, "switch56"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch57, "switch57"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch58, "switch58"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch59, "switch59"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch60, "switch60"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch61, "switch61"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch62, "switch62"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch63, "switch63"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch64, "switch64"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch65, "switch65"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch66, "switch66"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch67, "switch67"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch68, "switch68"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch69, "switch69"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch70, "switch70"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch71, "switch71"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch72, "switch72"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch73, "switch73"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch74, "switch74"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch75, "switch75"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch76, "switch76"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch77, "switch77"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch78, "switch78"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch79, "switch79"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch80, "switch80"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch81, "switch81"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch82, "switch82"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch83, "switch83"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch84, "switch84"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch85, "switch85"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch86, "switch86"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch87, "switch87"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch88, "switch88"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch89, "switch89"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch90, "switch90"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch91, "switch91"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch92, "switch92"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch93, "switch93"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch94, "switch94"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch95, "switch95"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch96, "switch96"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch97, "switch97"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch98, "switch98"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch99, "switch99"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch100, "switch100"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch101, "switch101"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch102, "switch102"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch103, "switch103"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch104, "switch104"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch105, "switch105"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch106, "switch106"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch107, "switch107"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch108, "switch108"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch109, "switch109"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch110, "switch110"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch111, "switch111"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch112, "switch112"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch113, "switch113"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch114, "switch114"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch115, "switch115"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch116, "switch116"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch117, "switch117"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch118, "switch118"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch119, "switch119"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch120, "switch120"));
static_assert(ArgumentNamed(kErrorSwitchesArgs, switch121, "switch121"));
}  // namespace ErrorSwitchesArg

// Slot 20, FileOperation.
inline constexpr ArgumentSpec kFileOperationArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},        // 0
    {"path_a", VALUE_TEXT, RANGE_ANY},            // 1
    {"path_b", VALUE_TEXT, RANGE_ANY},            // 2
    {"folder", VALUE_TEXT, RANGE_ANY},            // 3
    {"create_folder", VALUE_INTEGER, RANGE_ANY},  // 4
    {"copy", VALUE_INTEGER, RANGE_ANY},           // 5
    {"delete", VALUE_INTEGER, RANGE_ANY},         // 6
    {"run", VALUE_INTEGER, RANGE_ANY},            // 7
    {"run_wait", VALUE_INTEGER, RANGE_ANY},       // 8
    {"parameters", VALUE_TEXT, RANGE_ANY},        // 9
    {"quality", VALUE_INTEGER, RANGE_ANY},        // 10
    {"layer", VALUE_TEXT, RANGE_ANY},             // 11
    {"number", VALUE_INTEGER, RANGE_ANY},         // 12
    {"format_bmp", VALUE_INTEGER, RANGE_ANY},     // 13
    {"format_png", VALUE_INTEGER, RANGE_ANY},     // 14
    {"format_jpeg", VALUE_INTEGER, RANGE_ANY},    // 15
    {"format_webp", VALUE_INTEGER, RANGE_ANY},    // 16
    {"preload_image", VALUE_INTEGER, RANGE_ANY},  // 17
    {"preload_sound", VALUE_INTEGER, RANGE_ANY},  // 18
};
namespace FileOperationArg {
// 19 records with a placeholder at 0. The texts are path_a, path_b, folder, parameters and layer.
// The rest are integers with RANGE_ANY, quality included.
enum : uint8_t {
  path_a = 1,
  path_b = 2,
  folder = 3,
  create_folder = 4,
  copy = 5,
  // delete_ takes the trailing underscore because delete is a C++ keyword. Its record is still
  // named "delete", as the matching check confirms.
  delete_ = 6,
  run = 7,
  run_wait = 8,
  parameters = 9,
  quality = 10,
  layer = 11,
  number = 12,
  format_bmp = 13,
  format_png = 14,
  format_jpeg = 15,
  format_webp = 16,
  preload_image = 17,
  preload_sound = 18,
};
static_assert(ArgumentNamed(kFileOperationArgs, path_a, "path_a"));
static_assert(ArgumentNamed(kFileOperationArgs, path_b, "path_b"));
static_assert(ArgumentNamed(kFileOperationArgs, folder, "folder"));
static_assert(ArgumentNamed(kFileOperationArgs, create_folder, "create_folder"));
static_assert(ArgumentNamed(kFileOperationArgs, copy, "copy"));
static_assert(ArgumentNamed(kFileOperationArgs, delete_, "delete"));
static_assert(ArgumentNamed(kFileOperationArgs, run, "run"));
static_assert(ArgumentNamed(kFileOperationArgs, run_wait, "run_wait"));
static_assert(ArgumentNamed(kFileOperationArgs, parameters, "parameters"));
static_assert(ArgumentNamed(kFileOperationArgs, quality, "quality"));
static_assert(ArgumentNamed(kFileOperationArgs, layer, "layer"));
static_assert(ArgumentNamed(kFileOperationArgs, number, "number"));
static_assert(ArgumentNamed(kFileOperationArgs, format_bmp, "format_bmp"));
static_assert(ArgumentNamed(kFileOperationArgs, format_png, "format_png"));
static_assert(ArgumentNamed(kFileOperationArgs, format_jpeg, "format_jpeg"));
static_assert(ArgumentNamed(kFileOperationArgs, format_webp, "format_webp"));
static_assert(ArgumentNamed(kFileOperationArgs, preload_image, "preload_image"));
static_assert(ArgumentNamed(kFileOperationArgs, preload_sound, "preload_sound"));
}  // namespace FileOperationArg

// Slot 21, FileQuery.
inline constexpr ArgumentSpec kFileQueryArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"folder", VALUE_TEXT, RANGE_ANY},      // 1
    {"file", VALUE_TEXT, RANGE_ANY},        // 2
    {"image", VALUE_TEXT, RANGE_ANY},       // 3
    {"sound", VALUE_TEXT, RANGE_ANY},       // 4
    {"exists", VALUE_INTEGER, RANGE_ANY},   // 5
    {"size", VALUE_INTEGER, RANGE_ANY},     // 6
    {"program", VALUE_INTEGER, RANGE_ANY},  // 7
    {"result", VALUE_INTEGER, RANGE_ANY},   // 8
};
namespace FileQueryArg {
// Nine records with a placeholder at 0. folder, file, image and sound are the texts at 1-4, and
// the rest are integers.
enum : uint8_t {
  folder = 1,
  file = 2,
  image = 3,
  sound = 4,
  exists = 5,
  size = 6,
  program = 7,
  result = 8,
};
static_assert(ArgumentNamed(kFileQueryArgs, folder, "folder"));
static_assert(ArgumentNamed(kFileQueryArgs, file, "file"));
static_assert(ArgumentNamed(kFileQueryArgs, image, "image"));
static_assert(ArgumentNamed(kFileQueryArgs, sound, "sound"));
static_assert(ArgumentNamed(kFileQueryArgs, exists, "exists"));
static_assert(ArgumentNamed(kFileQueryArgs, size, "size"));
static_assert(ArgumentNamed(kFileQueryArgs, program, "program"));
static_assert(ArgumentNamed(kFileQueryArgs, result, "result"));
}  // namespace FileQueryArg

// Slot 22, FlashWindow.
inline constexpr ArgumentSpec kFlashWindowArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},       // 0
    {"open", VALUE_INTEGER, RANGE_ANY},    // 1
    {"x", VALUE_INTEGER, RANGE_ANY},       // 2
    {"y", VALUE_INTEGER, RANGE_ANY},       // 3
    {"width", VALUE_INTEGER, RANGE_ANY},   // 4
    {"height", VALUE_INTEGER, RANGE_ANY},  // 5
    {"value", VALUE_INTEGER, RANGE_ANY},   // 6
};
namespace FlashWindowArg {
// Seven records, all named. file is the only text.
enum : uint8_t {
  file = 0,
  open = 1,
  x = 2,
  y = 3,
  width = 4,
  height = 5,
  value = 6,
};
static_assert(ArgumentNamed(kFlashWindowArgs, file, "file"));
static_assert(ArgumentNamed(kFlashWindowArgs, open, "open"));
static_assert(ArgumentNamed(kFlashWindowArgs, x, "x"));
static_assert(ArgumentNamed(kFlashWindowArgs, y, "y"));
static_assert(ArgumentNamed(kFlashWindowArgs, width, "width"));
static_assert(ArgumentNamed(kFlashWindowArgs, height, "height"));
static_assert(ArgumentNamed(kFlashWindowArgs, value, "value"));
}  // namespace FlashWindowArg

// Slot 24, FlashInfo.
inline constexpr ArgumentSpec kFlashInfoArgs[] = {
    {"playing", VALUE_INTEGER, RANGE_ANY},        // 0
    {"root_variable", VALUE_INTEGER, RANGE_ANY},  // 1
    {"x", VALUE_INTEGER, RANGE_ANY},              // 2
    {"y", VALUE_INTEGER, RANGE_ANY},              // 3
    {"width", VALUE_INTEGER, RANGE_ANY},          // 4
    {"height", VALUE_INTEGER, RANGE_ANY},         // 5
    {"frame", VALUE_INTEGER, RANGE_ANY},          // 6
    {"value", VALUE_INTEGER, RANGE_ANY},          // 7
    {"total_frames", VALUE_INTEGER, RANGE_ANY},   // 8
    {"result", VALUE_INTEGER, RANGE_ANY},         // 9
};
namespace FlashInfoArg {
// Ten records, all integers and all named. result, at 9, is the target variable.
enum : uint8_t {
  playing = 0,
  root_variable = 1,
  x = 2,
  y = 3,
  width = 4,
  height = 5,
  frame = 6,
  value = 7,
  total_frames = 8,
  result = 9,
};
static_assert(ArgumentNamed(kFlashInfoArgs, playing, "playing"));
static_assert(ArgumentNamed(kFlashInfoArgs, root_variable, "root_variable"));
static_assert(ArgumentNamed(kFlashInfoArgs, x, "x"));
static_assert(ArgumentNamed(kFlashInfoArgs, y, "y"));
static_assert(ArgumentNamed(kFlashInfoArgs, width, "width"));
static_assert(ArgumentNamed(kFlashInfoArgs, height, "height"));
static_assert(ArgumentNamed(kFlashInfoArgs, frame, "frame"));
static_assert(ArgumentNamed(kFlashInfoArgs, value, "value"));
static_assert(ArgumentNamed(kFlashInfoArgs, total_frames, "total_frames"));
static_assert(ArgumentNamed(kFlashInfoArgs, result, "result"));
}  // namespace FlashInfoArg

// Slot 25, DeclareReal.
inline constexpr ArgumentSpec kDeclareRealArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};
namespace DeclareRealArg {
// Both arguments are raw. Declaration targets and initial values are evaluated in declaration mode
// and in the variable's type, so the handler evaluates them rather than PrepareArguments.
// DeclareInt and DeclareText use the same two numbers.
enum : uint8_t {
  target = 0,
  initial_value = 1,
};
static_assert(ArgumentNamed(kDeclareRealArgs, target, "target"));
static_assert(ArgumentNamed(kDeclareRealArgs, initial_value, "initial_value"));
}  // namespace DeclareRealArg

// Slot 26, TextStyle.
inline constexpr ArgumentSpec kTextStyleArgs[] = {
    {"style", VALUE_INTEGER, RANGE_ANY},               // 0
    {"font", VALUE_INTEGER, RANGE_ANY},                // 1
    {"font_name", VALUE_TEXT, RANGE_ANY},              // 2
    {"antialias", VALUE_INTEGER, RANGE_ANY},           // 3
    {"colour1", VALUE_INTEGER, RANGE_COLOUR},          // 4
    {"colour2", VALUE_INTEGER, RANGE_COLOUR_OR_NONE},  // 5
    {"gradient", VALUE_INTEGER, RANGE_0_8},            // 6
    {"rotation", VALUE_INTEGER, RANGE_0_8},            // 7
    {"background", VALUE_INTEGER, RANGE_0_1},          // 8
    {"width", VALUE_INTEGER, RANGE_0_256},             // 9
    {"height", VALUE_INTEGER, RANGE_0_256},            // 10
    {"bold", VALUE_INTEGER, RANGE_0_1},                // 11
};
namespace TextStyleArg {
// 12 records, all named, and most carry a range. colour1 takes RANGE_COLOUR and colour2
// RANGE_COLOUR_OR_NONE, so only colour2 accepts -1. gradient and rotation take RANGE_0_8, width
// and height RANGE_0_256, background and bold RANGE_0_1.
enum : uint8_t {
  style = 0,
  font = 1,
  font_name = 2,
  antialias = 3,
  colour1 = 4,
  colour2 = 5,
  gradient = 6,
  rotation = 7,
  background = 8,
  width = 9,
  height = 10,
  bold = 11,
};
static_assert(ArgumentNamed(kTextStyleArgs, style, "style"));
static_assert(ArgumentNamed(kTextStyleArgs, font, "font"));
static_assert(ArgumentNamed(kTextStyleArgs, font_name, "font_name"));
static_assert(ArgumentNamed(kTextStyleArgs, antialias, "antialias"));
static_assert(ArgumentNamed(kTextStyleArgs, colour1, "colour1"));
static_assert(ArgumentNamed(kTextStyleArgs, colour2, "colour2"));
static_assert(ArgumentNamed(kTextStyleArgs, gradient, "gradient"));
static_assert(ArgumentNamed(kTextStyleArgs, rotation, "rotation"));
static_assert(ArgumentNamed(kTextStyleArgs, background, "background"));
static_assert(ArgumentNamed(kTextStyleArgs, width, "width"));
static_assert(ArgumentNamed(kTextStyleArgs, height, "height"));
static_assert(ArgumentNamed(kTextStyleArgs, bold, "bold"));
}  // namespace TextStyleArg

// Slot 27, TextInfo.
inline constexpr ArgumentSpec kTextInfoArgs[] = {
    {"font_number", VALUE_INTEGER, RANGE_ANY},        // 0
    {"font_name", VALUE_INTEGER, RANGE_ANY},          // 1
    {"antialias", VALUE_INTEGER, RANGE_ANY},          // 2
    {"colour1", VALUE_INTEGER, RANGE_ANY},            // 3
    {"colour2", VALUE_INTEGER, RANGE_ANY},            // 4
    {"gradient", VALUE_INTEGER, RANGE_ANY},           // 5
    {"rotation", VALUE_INTEGER, RANGE_ANY},           // 6
    {"bold", VALUE_INTEGER, RANGE_ANY},               // 7
    {"width", VALUE_INTEGER, RANGE_ANY},              // 8
    {"height", VALUE_INTEGER, RANGE_ANY},             // 9
    {"background", VALUE_INTEGER, RANGE_ANY},         // 10
    {"font_count", VALUE_INTEGER, RANGE_ANY},         // 11
    {"zero", VALUE_INTEGER, RANGE_ANY},               // 12
    {"font_non_japanese", VALUE_INTEGER, RANGE_ANY},  // 13
    {"char_width", VALUE_INTEGER, RANGE_ANY},         // 14
    {"char_height", VALUE_INTEGER, RANGE_ANY},        // 15
    {"unused16", VALUE_INTEGER, RANGE_ANY},           // 16
    {"text", VALUE_TEXT, RANGE_ANY},                  // 17
    {"result", VALUE_INTEGER, RANGE_ANY},             // 18
};
namespace TextInfoArg {
// 19 records, 0-18, with a placeholder at 16. text, at 17, is the only text argument, while
// font_name is an integer like the result targets.
enum : uint8_t {
  font_number = 0,
  font_name = 1,
  antialias = 2,
  colour1 = 3,
  colour2 = 4,
  gradient = 5,
  rotation = 6,
  bold = 7,
  width = 8,
  height = 9,
  background = 10,
  font_count = 11,
  zero = 12,
  font_non_japanese = 13,
  char_width = 14,
  char_height = 15,
  // The numbering jumps from 15 to 17 over placeholder 16.
  text = 17,
  result = 18,
};
static_assert(ArgumentNamed(kTextInfoArgs, font_number, "font_number"));
static_assert(ArgumentNamed(kTextInfoArgs, font_name, "font_name"));
static_assert(ArgumentNamed(kTextInfoArgs, antialias, "antialias"));
static_assert(ArgumentNamed(kTextInfoArgs, colour1, "colour1"));
static_assert(ArgumentNamed(kTextInfoArgs, colour2, "colour2"));
static_assert(ArgumentNamed(kTextInfoArgs, gradient, "gradient"));
static_assert(ArgumentNamed(kTextInfoArgs, rotation, "rotation"));
static_assert(ArgumentNamed(kTextInfoArgs, bold, "bold"));
static_assert(ArgumentNamed(kTextInfoArgs, width, "width"));
static_assert(ArgumentNamed(kTextInfoArgs, height, "height"));
static_assert(ArgumentNamed(kTextInfoArgs, background, "background"));
static_assert(ArgumentNamed(kTextInfoArgs, font_count, "font_count"));
static_assert(ArgumentNamed(kTextInfoArgs, zero, "zero"));
static_assert(ArgumentNamed(kTextInfoArgs, font_non_japanese, "font_non_japanese"));
static_assert(ArgumentNamed(kTextInfoArgs, char_width, "char_width"));
static_assert(ArgumentNamed(kTextInfoArgs, char_height, "char_height"));
static_assert(ArgumentNamed(kTextInfoArgs, text, "text"));
static_assert(ArgumentNamed(kTextInfoArgs, result, "result"));
}  // namespace TextInfoArg

// Slot 28, FrameRate.
inline constexpr ArgumentSpec kFrameRateArgs[] = {
    {"fps", VALUE_INTEGER, RANGE_ANY},         // 0
    {"frame_skip", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace FrameRateArg {
// Two integers, neither range-checked.
enum : uint8_t {
  fps = 0,
  frame_skip = 1,
};
static_assert(ArgumentNamed(kFrameRateArgs, fps, "fps"));
static_assert(ArgumentNamed(kFrameRateArgs, frame_skip, "frame_skip"));
}  // namespace FrameRateArg

// Slot 42, Goto.
inline constexpr ArgumentSpec kGotoArgs[] = {
    {"label", VALUE_RAW, RANGE_ANY},  // 0
};
namespace GotoArg {
// The label is raw because the loader may resolve it in place.
enum : uint8_t {
  label = 0,
};
static_assert(ArgumentNamed(kGotoArgs, label, "label"));
}  // namespace GotoArg

// Slot 43, Call.
inline constexpr ArgumentSpec kCallArgs[] = {
    {"label", VALUE_RAW, RANGE_ANY},      // 0
    {"int1", VALUE_INTEGER, RANGE_ANY},   // 1
    {"int2", VALUE_INTEGER, RANGE_ANY},   // 2
    {"int3", VALUE_INTEGER, RANGE_ANY},   // 3
    {"int4", VALUE_INTEGER, RANGE_ANY},   // 4
    {"int5", VALUE_INTEGER, RANGE_ANY},   // 5
    {"int6", VALUE_INTEGER, RANGE_ANY},   // 6
    {"int7", VALUE_INTEGER, RANGE_ANY},   // 7
    {"int8", VALUE_INTEGER, RANGE_ANY},   // 8
    {"int9", VALUE_INTEGER, RANGE_ANY},   // 9
    {"int10", VALUE_INTEGER, RANGE_ANY},  // 10
    {"int11", VALUE_INTEGER, RANGE_ANY},  // 11
    {"int12", VALUE_INTEGER, RANGE_ANY},  // 12
    {"int13", VALUE_INTEGER, RANGE_ANY},  // 13
    {"int14", VALUE_INTEGER, RANGE_ANY},  // 14
    {"int15", VALUE_INTEGER, RANGE_ANY},  // 15
    {"int16", VALUE_INTEGER, RANGE_ANY},  // 16
    {"real1", VALUE_RAW, RANGE_ANY},      // 17
    {"real2", VALUE_RAW, RANGE_ANY},      // 18
    {"real3", VALUE_RAW, RANGE_ANY},      // 19
    {"real4", VALUE_RAW, RANGE_ANY},      // 20
    {"real5", VALUE_RAW, RANGE_ANY},      // 21
    {"real6", VALUE_RAW, RANGE_ANY},      // 22
    {"real7", VALUE_RAW, RANGE_ANY},      // 23
    {"real8", VALUE_RAW, RANGE_ANY},      // 24
    {"real9", VALUE_RAW, RANGE_ANY},      // 25
    {"real10", VALUE_RAW, RANGE_ANY},     // 26
    {"real11", VALUE_RAW, RANGE_ANY},     // 27
    {"real12", VALUE_RAW, RANGE_ANY},     // 28
    {"real13", VALUE_RAW, RANGE_ANY},     // 29
    {"real14", VALUE_RAW, RANGE_ANY},     // 30
    {"real15", VALUE_RAW, RANGE_ANY},     // 31
    {"real16", VALUE_RAW, RANGE_ANY},     // 32
    {"text1", VALUE_TEXT, RANGE_ANY},     // 33
    {"text2", VALUE_TEXT, RANGE_ANY},     // 34
    {"text3", VALUE_TEXT, RANGE_ANY},     // 35
    {"text4", VALUE_TEXT, RANGE_ANY},     // 36
    {"text5", VALUE_TEXT, RANGE_ANY},     // 37
    {"text6", VALUE_TEXT, RANGE_ANY},     // 38
    {"text7", VALUE_TEXT, RANGE_ANY},     // 39
    {"text8", VALUE_TEXT, RANGE_ANY},     // 40
    {"text9", VALUE_TEXT, RANGE_ANY},     // 41
    {"text10", VALUE_TEXT, RANGE_ANY},    // 42
    {"text11", VALUE_TEXT, RANGE_ANY},    // 43
    {"text12", VALUE_TEXT, RANGE_ANY},    // 44
    {"text13", VALUE_TEXT, RANGE_ANY},    // 45
    {"text14", VALUE_TEXT, RANGE_ANY},    // 46
    {"text15", VALUE_TEXT, RANGE_ANY},    // 47
    {"text16", VALUE_TEXT, RANGE_ANY},    // 48
};
namespace CallArg {
// 49 records: the raw label at 0, then three banks of 16. intK is at K, realK at K + 16 and textK
// at K + 32. Example: int16 is 16, real1 is 17 and text16 is 48. The reals are raw because
// PrepareArguments delivers no reals.
enum : uint8_t {
  label = 0,
  int1 = 1,
  int2 = 2,
  int3 = 3,
  int4 = 4,
  int5 = 5,
  int6 = 6,
  int7 = 7,
  int8 = 8,
  int9 = 9,
  int10 = 10,
  int11 = 11,
  int12 = 12,
  int13 = 13,
  int14 = 14,
  int15 = 15,
  int16 = 16,
  // real1, at 17, opens the raw bank.
  real1 = 17,
  real2 = 18,
  real3 = 19,
  real4 = 20,
  real5 = 21,
  real6 = 22,
  real7 = 23,
  real8 = 24,
  real9 = 25,
  real10 = 26,
  real11 = 27,
  real12 = 28,
  real13 = 29,
  real14 = 30,
  real15 = 31,
  real16 = 32,
  // text1, at 33, opens the text bank.
  text1 = 33,
  text2 = 34,
  text3 = 35,
  text4 = 36,
  text5 = 37,
  text6 = 38,
  text7 = 39,
  text8 = 40,
  text9 = 41,
  text10 = 42,
  text11 = 43,
  text12 = 44,
  text13 = 45,
  text14 = 46,
  text15 = 47,
  text16 = 48,
};
// Call has no placeholders, so these 49 checks cover every record.
static_assert(ArgumentNamed(kCallArgs, label, "label"));
static_assert(ArgumentNamed(kCallArgs, int1, "int1"));
static_assert(ArgumentNamed(kCallArgs, int2, "int2"));
static_assert(ArgumentNamed(kCallArgs, int3, "int3"));
static_assert(ArgumentNamed(kCallArgs, int4, "int4"));
static_assert(ArgumentNamed(kCallArgs, int5, "int5"));
static_assert(ArgumentNamed(kCallArgs, int6, "int6"));
static_assert(ArgumentNamed(kCallArgs, int7, "int7"));
static_assert(ArgumentNamed(kCallArgs, int8, "int8"));
static_assert(ArgumentNamed(kCallArgs, int9, "int9"));
static_assert(ArgumentNamed(kCallArgs, int10, "int10"));
static_assert(ArgumentNamed(kCallArgs, int11, "int11"));
static_assert(ArgumentNamed(kCallArgs, int12, "int12"));
static_assert(ArgumentNamed(kCallArgs, int13, "int13"));
static_assert(ArgumentNamed(kCallArgs, int14, "int14"));
static_assert(ArgumentNamed(kCallArgs, int15, "int15"));
static_assert(ArgumentNamed(kCallArgs, int16, "int16"));
static_assert(ArgumentNamed(kCallArgs, real1, "real1"));
static_assert(ArgumentNamed(kCallArgs, real2, "real2"));
static_assert(ArgumentNamed(kCallArgs, real3, "real3"));
static_assert(ArgumentNamed(kCallArgs, real4, "real4"));
static_assert(ArgumentNamed(kCallArgs, real5, "real5"));
static_assert(ArgumentNamed(kCallArgs, real6, "real6"));
static_assert(ArgumentNamed(kCallArgs, real7, "real7"));
static_assert(ArgumentNamed(kCallArgs, real8, "real8"));
static_assert(ArgumentNamed(kCallArgs, real9, "real9"));
static_assert(ArgumentNamed(kCallArgs, real10, "real10"));
static_assert(ArgumentNamed(kCallArgs, real11, "real11"));
static_assert(ArgumentNamed(kCallArgs, real12, "real12"));
static_assert(ArgumentNamed(kCallArgs, real13, "real13"));
static_assert(ArgumentNamed(kCallArgs, real14, "real14"));
static_assert(ArgumentNamed(kCallArgs, real15, "real15"));
static_assert(ArgumentNamed(kCallArgs, real16, "real16"));
static_assert(ArgumentNamed(kCallArgs, text1, "text1"));
static_assert(ArgumentNamed(kCallArgs, text2, "text2"));
static_assert(ArgumentNamed(kCallArgs, text3, "text3"));
static_assert(ArgumentNamed(kCallArgs, text4, "text4"));
static_assert(ArgumentNamed(kCallArgs, text5, "text5"));
static_assert(ArgumentNamed(kCallArgs, text6, "text6"));
static_assert(ArgumentNamed(kCallArgs, text7, "text7"));
static_assert(ArgumentNamed(kCallArgs, text8, "text8"));
static_assert(ArgumentNamed(kCallArgs, text9, "text9"));
static_assert(ArgumentNamed(kCallArgs, text10, "text10"));
static_assert(ArgumentNamed(kCallArgs, text11, "text11"));
static_assert(ArgumentNamed(kCallArgs, text12, "text12"));
static_assert(ArgumentNamed(kCallArgs, text13, "text13"));
static_assert(ArgumentNamed(kCallArgs, text14, "text14"));
static_assert(ArgumentNamed(kCallArgs, text15, "text15"));
static_assert(ArgumentNamed(kCallArgs, text16, "text16"));
}  // namespace CallArg

// Slot 44, BlockBegin.
inline constexpr ArgumentSpec kBlockBeginArgs[] = {
    {"condition", VALUE_RAW, RANGE_ANY},    // 0
    {"next_branch", VALUE_RAW, RANGE_ANY},  // 1
    {"end_target", VALUE_RAW, RANGE_ANY},   // 2
};
namespace BlockBeginArg {
// Three raw arguments: the condition, the next branch target and the end target. The targets are
// instruction indices the compiler stores in the descriptor's length field.
enum : uint8_t {
  condition = 0,
  next_branch = 1,
  end_target = 2,
};
static_assert(ArgumentNamed(kBlockBeginArgs, condition, "condition"));
static_assert(ArgumentNamed(kBlockBeginArgs, next_branch, "next_branch"));
static_assert(ArgumentNamed(kBlockBeginArgs, end_target, "end_target"));
}  // namespace BlockBeginArg

// Slot 46, BlockBreak.
inline constexpr ArgumentSpec kBlockBreakArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};
namespace BlockBreakArg {
// One integer with no range check. BlockRestart, RepeatBreak and RepeatNext use the same
// one-record list.
enum : uint8_t {
  levels = 0,
};
static_assert(ArgumentNamed(kBlockBreakArgs, levels, "levels"));
}  // namespace BlockBreakArg

// Slot 47, BlockRestart.
inline constexpr ArgumentSpec kBlockRestartArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};
namespace BlockRestartArg {
// Same single levels argument as BlockBreak.
enum : uint8_t {
  levels = 0,
};
static_assert(ArgumentNamed(kBlockRestartArgs, levels, "levels"));
}  // namespace BlockRestartArg

// Slot 49, InputMode.
inline constexpr ArgumentSpec kInputModeArgs[] = {
    {"keyboard", VALUE_INTEGER, RANGE_ANY},  // 0
    {"joystick", VALUE_INTEGER, RANGE_ANY},  // 1
    {"mouse", VALUE_INTEGER, RANGE_ANY},     // 2
};
namespace InputModeArg {
// Three integers, all RANGE_ANY.
enum : uint8_t {
  keyboard = 0,
  joystick = 1,
  mouse = 2,
};
static_assert(ArgumentNamed(kInputModeArgs, keyboard, "keyboard"));
static_assert(ArgumentNamed(kInputModeArgs, joystick, "joystick"));
static_assert(ArgumentNamed(kInputModeArgs, mouse, "mouse"));
}  // namespace InputModeArg

// Slot 50, DeclareInt.
inline constexpr ArgumentSpec kDeclareIntArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};
namespace DeclareIntArg {
// The same two raw numbers as DeclareReal and DeclareText.
enum : uint8_t {
  target = 0,
  initial_value = 1,
};
static_assert(ArgumentNamed(kDeclareIntArgs, target, "target"));
static_assert(ArgumentNamed(kDeclareIntArgs, initial_value, "initial_value"));
}  // namespace DeclareIntArg

// Slot 52, LabelExists.
inline constexpr ArgumentSpec kLabelExistsArgs[] = {
    {"label", VALUE_TEXT, RANGE_ANY},      // 0
    {"result", VALUE_INTEGER, RANGE_ANY},  // 1
    {"enable", VALUE_INTEGER, RANGE_ANY},  // 2
};
namespace LabelExistsArg {
// The label here is a text, not raw as in Goto and Call, so it is evaluated before the handler
// runs.
enum : uint8_t {
  label = 0,
  result = 1,
  enable = 2,
};
static_assert(ArgumentNamed(kLabelExistsArgs, label, "label"));
static_assert(ArgumentNamed(kLabelExistsArgs, result, "result"));
static_assert(ArgumentNamed(kLabelExistsArgs, enable, "enable"));
}  // namespace LabelExistsArg

// Slot 53, Assign.
inline constexpr ArgumentSpec kAssignArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},  // 0
    {"value", VALUE_RAW, RANGE_ANY},   // 1
};
namespace AssignArg {
// Both operands are raw, so Assign evaluates its target and value itself.
enum : uint8_t {
  target = 0,
  value = 1,
};
static_assert(ArgumentNamed(kAssignArgs, target, "target"));
static_assert(ArgumentNamed(kAssignArgs, value, "value"));
}  // namespace AssignArg

// Slot 54, LoadData.
inline constexpr ArgumentSpec kLoadDataArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},   // 0
    {"file", VALUE_TEXT, RANGE_ANY},         // 1
    {"slot", VALUE_INTEGER, RANGE_ANY},      // 2
    {"dno", VALUE_INTEGER, RANGE_1_1024},    // 3
    {"variable", VALUE_INTEGER, RANGE_ANY},  // 4
    {"layer", VALUE_TEXT, RANGE_ANY},        // 5
    {"number", VALUE_INTEGER, RANGE_ANY},    // 6
};
namespace LoadDataArg {
// Seven records with a placeholder at 0. dno takes RANGE_1_1024, so 0 and 1025 fail. Numbers 1-6
// equal SaveData's.
enum : uint8_t {
  file = 1,
  slot = 2,
  dno = 3,
  variable = 4,
  layer = 5,
  number = 6,
};
static_assert(ArgumentNamed(kLoadDataArgs, file, "file"));
static_assert(ArgumentNamed(kLoadDataArgs, slot, "slot"));
static_assert(ArgumentNamed(kLoadDataArgs, dno, "dno"));
static_assert(ArgumentNamed(kLoadDataArgs, variable, "variable"));
static_assert(ArgumentNamed(kLoadDataArgs, layer, "layer"));
static_assert(ArgumentNamed(kLoadDataArgs, number, "number"));
}  // namespace LoadDataArg

// Slot 55, RepeatBegin.
inline constexpr ArgumentSpec kRepeatBeginArgs[] = {
    {"count", VALUE_RAW, RANGE_ANY},       // 0
    {"end_target", VALUE_RAW, RANGE_ANY},  // 1
};
namespace RepeatBeginArg {
// The count is raw because the handler evaluates it. The end target is raw because it is stored as
// an instruction index.
enum : uint8_t {
  count = 0,
  end_target = 1,
};
static_assert(ArgumentNamed(kRepeatBeginArgs, count, "count"));
static_assert(ArgumentNamed(kRepeatBeginArgs, end_target, "end_target"));
}  // namespace RepeatBeginArg

// Slot 56, RepeatBreak.
inline constexpr ArgumentSpec kRepeatBreakArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};
namespace RepeatBreakArg {
// One integer, shaped like BlockBreak's.
enum : uint8_t {
  levels = 0,
};
static_assert(ArgumentNamed(kRepeatBreakArgs, levels, "levels"));
}  // namespace RepeatBreakArg

// Slot 57, RepeatNext.
inline constexpr ArgumentSpec kRepeatNextArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};
namespace RepeatNextArg {
// One integer, shaped like RepeatBreak's.
enum : uint8_t {
  levels = 0,
};
static_assert(ArgumentNamed(kRepeatNextArgs, levels, "levels"));
}  // namespace RepeatNextArg

// Slot 60, Math.
inline constexpr ArgumentSpec kMathArgs[] = {
    {"result", VALUE_INTEGER, RANGE_ANY},   // 0
    {"x", VALUE_RAW, RANGE_ANY},            // 1
    {"y", VALUE_RAW, RANGE_ANY},            // 2
    {"text", VALUE_TEXT, RANGE_ANY},        // 3
    {"sin", VALUE_INTEGER, RANGE_ANY},      // 4
    {"asin", VALUE_INTEGER, RANGE_ANY},     // 5
    {"sinh", VALUE_INTEGER, RANGE_ANY},     // 6
    {"cos", VALUE_INTEGER, RANGE_ANY},      // 7
    {"acos", VALUE_INTEGER, RANGE_ANY},     // 8
    {"cosh", VALUE_INTEGER, RANGE_ANY},     // 9
    {"tan", VALUE_INTEGER, RANGE_ANY},      // 10
    {"atan", VALUE_INTEGER, RANGE_ANY},     // 11
    {"atan2", VALUE_INTEGER, RANGE_ANY},    // 12
    {"tanh", VALUE_INTEGER, RANGE_ANY},     // 13
    {"sqrt", VALUE_INTEGER, RANGE_ANY},     // 14
    {"abs", VALUE_INTEGER, RANGE_ANY},      // 15
    {"exp", VALUE_INTEGER, RANGE_ANY},      // 16
    {"log", VALUE_INTEGER, RANGE_ANY},      // 17
    {"log10", VALUE_INTEGER, RANGE_ANY},    // 18
    {"pow", VALUE_INTEGER, RANGE_ANY},      // 19
    {"random", VALUE_INTEGER, RANGE_ANY},   // 20
    {"crc32", VALUE_INTEGER, RANGE_ANY},    // 21
    {"formula", VALUE_INTEGER, RANGE_ANY},  // 22
};
namespace MathArg {
// 23 records, all named. x and y are raw, text is a text, and 4-22 are integers named after
// functions.
enum : uint8_t {
  result = 0,
  x = 1,
  y = 2,
  text = 3,
  sin = 4,
  asin = 5,
  sinh = 6,
  cos = 7,
  acos = 8,
  cosh = 9,
  tan = 10,
  atan = 11,
  atan2 = 12,
  tanh = 13,
  sqrt = 14,
  abs = 15,
  exp = 16,
  log = 17,
  log10 = 18,
  pow = 19,
  random = 20,
  crc32 = 21,
  formula = 22,
};
static_assert(ArgumentNamed(kMathArgs, result, "result"));
static_assert(ArgumentNamed(kMathArgs, x, "x"));
static_assert(ArgumentNamed(kMathArgs, y, "y"));
static_assert(ArgumentNamed(kMathArgs, text, "text"));
static_assert(ArgumentNamed(kMathArgs, sin, "sin"));
static_assert(ArgumentNamed(kMathArgs, asin, "asin"));
static_assert(ArgumentNamed(kMathArgs, sinh, "sinh"));
static_assert(ArgumentNamed(kMathArgs, cos, "cos"));
static_assert(ArgumentNamed(kMathArgs, acos, "acos"));
static_assert(ArgumentNamed(kMathArgs, cosh, "cosh"));
static_assert(ArgumentNamed(kMathArgs, tan, "tan"));
static_assert(ArgumentNamed(kMathArgs, atan, "atan"));
static_assert(ArgumentNamed(kMathArgs, atan2, "atan2"));
static_assert(ArgumentNamed(kMathArgs, tanh, "tanh"));
static_assert(ArgumentNamed(kMathArgs, sqrt, "sqrt"));
static_assert(ArgumentNamed(kMathArgs, abs, "abs"));
static_assert(ArgumentNamed(kMathArgs, exp, "exp"));
static_assert(ArgumentNamed(kMathArgs, log, "log"));
static_assert(ArgumentNamed(kMathArgs, log10, "log10"));
static_assert(ArgumentNamed(kMathArgs, pow, "pow"));
static_assert(ArgumentNamed(kMathArgs, random, "random"));
static_assert(ArgumentNamed(kMathArgs, crc32, "crc32"));
static_assert(ArgumentNamed(kMathArgs, formula, "formula"));
}  // namespace MathArg

// Slot 61, DepthProjection.
inline constexpr ArgumentSpec kDepthProjectionArgs[] = {
    {"int_array", VALUE_INTEGER, RANGE_ANY},   // 0
    {"real_array", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace DepthProjectionArg {
// Two integers, both RANGE_ANY.
enum : uint8_t {
  int_array = 0,
  real_array = 1,
};
static_assert(ArgumentNamed(kDepthProjectionArgs, int_array, "int_array"));
static_assert(ArgumentNamed(kDepthProjectionArgs, real_array, "real_array"));
}  // namespace DepthProjectionArg

// Slot 62, Menu.
inline constexpr ArgumentSpec kMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},           // 0
    {"caption", VALUE_TEXT, RANGE_ANY},        // 1
    {"order", VALUE_INTEGER, RANGE_ANY},       // 2
    {"visible", VALUE_INTEGER, RANGE_ANY},     // 3
    {"enabled", VALUE_INTEGER, RANGE_ANY},     // 4
    {"checked", VALUE_INTEGER, RANGE_ANY},     // 5
    {"command_id", VALUE_INTEGER, RANGE_ANY},  // 6
};
namespace MenuArg {
// Seven records, all named. path and caption are texts.
enum : uint8_t {
  path = 0,
  caption = 1,
  order = 2,
  visible = 3,
  enabled = 4,
  checked = 5,
  command_id = 6,
};
static_assert(ArgumentNamed(kMenuArgs, path, "path"));
static_assert(ArgumentNamed(kMenuArgs, caption, "caption"));
static_assert(ArgumentNamed(kMenuArgs, order, "order"));
static_assert(ArgumentNamed(kMenuArgs, visible, "visible"));
static_assert(ArgumentNamed(kMenuArgs, enabled, "enabled"));
static_assert(ArgumentNamed(kMenuArgs, checked, "checked"));
static_assert(ArgumentNamed(kMenuArgs, command_id, "command_id"));
}  // namespace MenuArg

// Slot 63, PopupMenu.
inline constexpr ArgumentSpec kPopupMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},     // 0
    {"show", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace PopupMenuArg {
// path is a text at 0, and show an integer at 1.
enum : uint8_t {
  path = 0,
  show = 1,
};
static_assert(ArgumentNamed(kPopupMenuArgs, path, "path"));
static_assert(ArgumentNamed(kPopupMenuArgs, show, "show"));
}  // namespace PopupMenuArg

// Slot 64, DeleteMenu.
inline constexpr ArgumentSpec kDeleteMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},  // 0
};
namespace DeleteMenuArg {
// A single text record.
enum : uint8_t {
  path = 0,
};
static_assert(ArgumentNamed(kDeleteMenuArgs, path, "path"));
}  // namespace DeleteMenuArg

// Slot 65, MenuInfo.
inline constexpr ArgumentSpec kMenuInfoArgs[] = {
    {"result", VALUE_INTEGER, RANGE_ANY},      // 0
    {"path", VALUE_TEXT, RANGE_ANY},           // 1
    {"caption", VALUE_INTEGER, RANGE_ANY},     // 2
    {"exists", VALUE_INTEGER, RANGE_ANY},      // 3
    {"order", VALUE_INTEGER, RANGE_ANY},       // 4
    {"visible", VALUE_INTEGER, RANGE_ANY},     // 5
    {"enabled", VALUE_INTEGER, RANGE_ANY},     // 6
    {"checked", VALUE_INTEGER, RANGE_ANY},     // 7
    {"command_id", VALUE_INTEGER, RANGE_ANY},  // 8
};
namespace MenuInfoArg {
// result comes first at 0 and path at 1, the reverse of Menu, where path is 0. caption here is an
// integer, not a text as in Menu.
enum : uint8_t {
  result = 0,
  path = 1,
  caption = 2,
  exists = 3,
  order = 4,
  visible = 5,
  enabled = 6,
  checked = 7,
  command_id = 8,
};
static_assert(ArgumentNamed(kMenuInfoArgs, result, "result"));
static_assert(ArgumentNamed(kMenuInfoArgs, path, "path"));
static_assert(ArgumentNamed(kMenuInfoArgs, caption, "caption"));
static_assert(ArgumentNamed(kMenuInfoArgs, exists, "exists"));
static_assert(ArgumentNamed(kMenuInfoArgs, order, "order"));
static_assert(ArgumentNamed(kMenuInfoArgs, visible, "visible"));
static_assert(ArgumentNamed(kMenuInfoArgs, enabled, "enabled"));
static_assert(ArgumentNamed(kMenuInfoArgs, checked, "checked"));
static_assert(ArgumentNamed(kMenuInfoArgs, command_id, "command_id"));
}  // namespace MenuInfoArg

// Slot 69, MouseCursor.
inline constexpr ArgumentSpec kMouseCursorArgs[] = {
    {"mode", VALUE_INTEGER, RANGE_ANY},            // 0
    {"hide_delay", VALUE_INTEGER, RANGE_ANY},      // 1
    {"show_on_move", VALUE_INTEGER, RANGE_ANY},    // 2
    {"show_on_button", VALUE_INTEGER, RANGE_ANY},  // 3
    {"show_on_wheel", VALUE_INTEGER, RANGE_ANY},   // 4
    {"x", VALUE_INTEGER, RANGE_ANY},               // 5
    {"y", VALUE_INTEGER, RANGE_ANY},               // 6
    {"shape", VALUE_INTEGER, RANGE_ANY},           // 7
    {"hotspot_x", VALUE_INTEGER, RANGE_ANY},       // 8
    {"hotspot_y", VALUE_INTEGER, RANGE_ANY},       // 9
    {"layer", VALUE_TEXT, RANGE_ANY},              // 10
};
namespace MouseCursorArg {
// 11 records, all named. layer, at 10, is the only text.
enum : uint8_t {
  mode = 0,
  hide_delay = 1,
  show_on_move = 2,
  show_on_button = 3,
  show_on_wheel = 4,
  x = 5,
  y = 6,
  shape = 7,
  hotspot_x = 8,
  hotspot_y = 9,
  layer = 10,
};
static_assert(ArgumentNamed(kMouseCursorArgs, mode, "mode"));
static_assert(ArgumentNamed(kMouseCursorArgs, hide_delay, "hide_delay"));
static_assert(ArgumentNamed(kMouseCursorArgs, show_on_move, "show_on_move"));
static_assert(ArgumentNamed(kMouseCursorArgs, show_on_button, "show_on_button"));
static_assert(ArgumentNamed(kMouseCursorArgs, show_on_wheel, "show_on_wheel"));
static_assert(ArgumentNamed(kMouseCursorArgs, x, "x"));
static_assert(ArgumentNamed(kMouseCursorArgs, y, "y"));
static_assert(ArgumentNamed(kMouseCursorArgs, shape, "shape"));
static_assert(ArgumentNamed(kMouseCursorArgs, hotspot_x, "hotspot_x"));
static_assert(ArgumentNamed(kMouseCursorArgs, hotspot_y, "hotspot_y"));
static_assert(ArgumentNamed(kMouseCursorArgs, layer, "layer"));
}  // namespace MouseCursorArg

// Slot 70, WindowMovie.
inline constexpr ArgumentSpec kWindowMovieArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},         // 0
    {"play", VALUE_INTEGER, RANGE_ANY},      // 1
    {"x", VALUE_INTEGER, RANGE_ANY},         // 2
    {"y", VALUE_INTEGER, RANGE_ANY},         // 3
    {"width", VALUE_INTEGER, RANGE_ANY},     // 4
    {"height", VALUE_INTEGER, RANGE_ANY},    // 5
    {"volume", VALUE_INTEGER, RANGE_0_256},  // 6
};
namespace WindowMovieArg {
// Seven records. volume takes RANGE_0_256 here, while Sound's volume stays RANGE_ANY.
enum : uint8_t {
  file = 0,
  play = 1,
  x = 2,
  y = 3,
  width = 4,
  height = 5,
  volume = 6,
};
static_assert(ArgumentNamed(kWindowMovieArgs, file, "file"));
static_assert(ArgumentNamed(kWindowMovieArgs, play, "play"));
static_assert(ArgumentNamed(kWindowMovieArgs, x, "x"));
static_assert(ArgumentNamed(kWindowMovieArgs, y, "y"));
static_assert(ArgumentNamed(kWindowMovieArgs, width, "width"));
static_assert(ArgumentNamed(kWindowMovieArgs, height, "height"));
static_assert(ArgumentNamed(kWindowMovieArgs, volume, "volume"));
}  // namespace WindowMovieArg

// Slot 72, WindowMovieInfo.
inline constexpr ArgumentSpec kWindowMovieInfoArgs[] = {
    {"playing", VALUE_INTEGER, RANGE_ANY},  // 0
    {"x", VALUE_INTEGER, RANGE_ANY},        // 1
    {"y", VALUE_INTEGER, RANGE_ANY},        // 2
    {"width", VALUE_INTEGER, RANGE_ANY},    // 3
    {"height", VALUE_INTEGER, RANGE_ANY},   // 4
    {"volume", VALUE_INTEGER, RANGE_ANY},   // 5
    {"probe_file", VALUE_TEXT, RANGE_ANY},  // 6
    {"result", VALUE_INTEGER, RANGE_ANY},   // 7
};
namespace WindowMovieInfoArg {
// Eight records. probe_file at 6 is a text, and result at 7 is the target.
enum : uint8_t {
  playing = 0,
  x = 1,
  y = 2,
  width = 3,
  height = 4,
  volume = 5,
  probe_file = 6,
  result = 7,
};
static_assert(ArgumentNamed(kWindowMovieInfoArgs, playing, "playing"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, x, "x"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, y, "y"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, width, "width"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, height, "height"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, volume, "volume"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, probe_file, "probe_file"));
static_assert(ArgumentNamed(kWindowMovieInfoArgs, result, "result"));
}  // namespace WindowMovieInfoArg

// Slot 73, LayerMovie.
inline constexpr ArgumentSpec kLayerMovieArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"file", VALUE_TEXT, RANGE_ANY},       // 2
    {"width", VALUE_INTEGER, RANGE_ANY},   // 3
    {"height", VALUE_INTEGER, RANGE_ANY},  // 4
};
namespace LayerMovieArg {
// Five records. layer and file are texts.
enum : uint8_t {
  layer = 0,
  number = 1,
  file = 2,
  width = 3,
  height = 4,
};
static_assert(ArgumentNamed(kLayerMovieArgs, layer, "layer"));
static_assert(ArgumentNamed(kLayerMovieArgs, number, "number"));
static_assert(ArgumentNamed(kLayerMovieArgs, file, "file"));
static_assert(ArgumentNamed(kLayerMovieArgs, width, "width"));
static_assert(ArgumentNamed(kLayerMovieArgs, height, "height"));
}  // namespace LayerMovieArg

// Slot 75, MovieInfo.
inline constexpr ArgumentSpec kMovieInfoArgs[] = {
    {"playing", VALUE_INTEGER, RANGE_ANY},          // 0
    {"sample_position", VALUE_INTEGER, RANGE_ANY},  // 1
    {"height", VALUE_INTEGER, RANGE_ANY},           // 2
    {"volume", VALUE_INTEGER, RANGE_ANY},           // 3
    {"probe_file", VALUE_TEXT, RANGE_ANY},          // 4
    {"result", VALUE_INTEGER, RANGE_ANY},           // 5
};
namespace MovieInfoArg {
// Six records. probe_file is the only text, and result at 5 is the last record.
enum : uint8_t {
  playing = 0,
  sample_position = 1,
  height = 2,
  volume = 3,
  probe_file = 4,
  result = 5,
};
static_assert(ArgumentNamed(kMovieInfoArgs, playing, "playing"));
static_assert(ArgumentNamed(kMovieInfoArgs, sample_position, "sample_position"));
static_assert(ArgumentNamed(kMovieInfoArgs, height, "height"));
static_assert(ArgumentNamed(kMovieInfoArgs, volume, "volume"));
static_assert(ArgumentNamed(kMovieInfoArgs, probe_file, "probe_file"));
static_assert(ArgumentNamed(kMovieInfoArgs, result, "result"));
}  // namespace MovieInfoArg

// Slot 79, Return.
inline constexpr ArgumentSpec kReturnArgs[] = {
    {"int1", VALUE_INTEGER, RANGE_ANY},   // 0
    {"int2", VALUE_INTEGER, RANGE_ANY},   // 1
    {"int3", VALUE_INTEGER, RANGE_ANY},   // 2
    {"int4", VALUE_INTEGER, RANGE_ANY},   // 3
    {"int5", VALUE_INTEGER, RANGE_ANY},   // 4
    {"int6", VALUE_INTEGER, RANGE_ANY},   // 5
    {"int7", VALUE_INTEGER, RANGE_ANY},   // 6
    {"int8", VALUE_INTEGER, RANGE_ANY},   // 7
    {"int9", VALUE_INTEGER, RANGE_ANY},   // 8
    {"int10", VALUE_INTEGER, RANGE_ANY},  // 9
    {"int11", VALUE_INTEGER, RANGE_ANY},  // 10
    {"int12", VALUE_INTEGER, RANGE_ANY},  // 11
    {"int13", VALUE_INTEGER, RANGE_ANY},  // 12
    {"int14", VALUE_INTEGER, RANGE_ANY},  // 13
    {"int15", VALUE_INTEGER, RANGE_ANY},  // 14
    {"int16", VALUE_INTEGER, RANGE_ANY},  // 15
    {"real1", VALUE_RAW, RANGE_ANY},      // 16
    {"real2", VALUE_RAW, RANGE_ANY},      // 17
    {"real3", VALUE_RAW, RANGE_ANY},      // 18
    {"real4", VALUE_RAW, RANGE_ANY},      // 19
    {"real5", VALUE_RAW, RANGE_ANY},      // 20
    {"real6", VALUE_RAW, RANGE_ANY},      // 21
    {"real7", VALUE_RAW, RANGE_ANY},      // 22
    {"real8", VALUE_RAW, RANGE_ANY},      // 23
    {"real9", VALUE_RAW, RANGE_ANY},      // 24
    {"real10", VALUE_RAW, RANGE_ANY},     // 25
    {"real11", VALUE_RAW, RANGE_ANY},     // 26
    {"real12", VALUE_RAW, RANGE_ANY},     // 27
    {"real13", VALUE_RAW, RANGE_ANY},     // 28
    {"real14", VALUE_RAW, RANGE_ANY},     // 29
    {"real15", VALUE_RAW, RANGE_ANY},     // 30
    {"real16", VALUE_RAW, RANGE_ANY},     // 31
    {"text1", VALUE_TEXT, RANGE_ANY},     // 32
    {"text2", VALUE_TEXT, RANGE_ANY},     // 33
    {"text3", VALUE_TEXT, RANGE_ANY},     // 34
    {"text4", VALUE_TEXT, RANGE_ANY},     // 35
    {"text5", VALUE_TEXT, RANGE_ANY},     // 36
    {"text6", VALUE_TEXT, RANGE_ANY},     // 37
    {"text7", VALUE_TEXT, RANGE_ANY},     // 38
    {"text8", VALUE_TEXT, RANGE_ANY},     // 39
    {"text9", VALUE_TEXT, RANGE_ANY},     // 40
    {"text10", VALUE_TEXT, RANGE_ANY},    // 41
    {"text11", VALUE_TEXT, RANGE_ANY},    // 42
    {"text12", VALUE_TEXT, RANGE_ANY},    // 43
    {"text13", VALUE_TEXT, RANGE_ANY},    // 44
    {"text14", VALUE_TEXT, RANGE_ANY},    // 45
    {"text15", VALUE_TEXT, RANGE_ANY},    // 46
    {"text16", VALUE_TEXT, RANGE_ANY},    // 47
};
namespace ReturnArg {
// 48 records in three banks of 16, with no label. intK is K - 1, realK is K + 15 and textK is K +
// 31, each one below the same name in Call. Example: int1 is 0 here and 1 in Call.
enum : uint8_t {
  int1 = 0,
  int2 = 1,
  int3 = 2,
  int4 = 3,
  int5 = 4,
  int6 = 5,
  int7 = 6,
  int8 = 7,
  int9 = 8,
  int10 = 9,
  int11 = 10,
  int12 = 11,
  int13 = 12,
  int14 = 13,
  int15 = 14,
  int16 = 15,
  // real1, at 16, opens the raw bank.
  real1 = 16,
  real2 = 17,
  real3 = 18,
  real4 = 19,
  real5 = 20,
  real6 = 21,
  real7 = 22,
  real8 = 23,
  real9 = 24,
  real10 = 25,
  real11 = 26,
  real12 = 27,
  real13 = 28,
  real14 = 29,
  real15 = 30,
  real16 = 31,
  // text1, at 32, opens the text bank, and text16, at 47, is the last record.
  text1 = 32,
  text2 = 33,
  text3 = 34,
  text4 = 35,
  text5 = 36,
  text6 = 37,
  text7 = 38,
  text8 = 39,
  text9 = 40,
  text10 = 41,
  text11 = 42,
  text12 = 43,
  text13 = 44,
  text14 = 45,
  text15 = 46,
  text16 = 47,
};
static_assert(ArgumentNamed(kReturnArgs, int1, "int1"));
static_assert(ArgumentNamed(kReturnArgs, int2, "int2"));
static_assert(ArgumentNamed(kReturnArgs, int3, "int3"));
static_assert(ArgumentNamed(kReturnArgs, int4, "int4"));
static_assert(ArgumentNamed(kReturnArgs, int5, "int5"));
static_assert(ArgumentNamed(kReturnArgs, int6, "int6"));
static_assert(ArgumentNamed(kReturnArgs, int7, "int7"));
static_assert(ArgumentNamed(kReturnArgs, int8, "int8"));
static_assert(ArgumentNamed(kReturnArgs, int9, "int9"));
static_assert(ArgumentNamed(kReturnArgs, int10, "int10"));
static_assert(ArgumentNamed(kReturnArgs, int11, "int11"));
static_assert(ArgumentNamed(kReturnArgs, int12, "int12"));
static_assert(ArgumentNamed(kReturnArgs, int13, "int13"));
static_assert(ArgumentNamed(kReturnArgs, int14, "int14"));
static_assert(ArgumentNamed(kReturnArgs, int15, "int15"));
static_assert(ArgumentNamed(kReturnArgs, int16, "int16"));
static_assert(ArgumentNamed(kReturnArgs, real1, "real1"));
static_assert(ArgumentNamed(kReturnArgs, real2, "real2"));
static_assert(ArgumentNamed(kReturnArgs, real3, "real3"));
static_assert(ArgumentNamed(kReturnArgs, real4, "real4"));
static_assert(ArgumentNamed(kReturnArgs, real5, "real5"));
static_assert(ArgumentNamed(kReturnArgs, real6, "real6"));
static_assert(ArgumentNamed(kReturnArgs, real7, "real7"));
static_assert(ArgumentNamed(kReturnArgs, real8, "real8"));
static_assert(ArgumentNamed(kReturnArgs, real9, "real9"));
static_assert(ArgumentNamed(kReturnArgs, real10, "real10"));
static_assert(ArgumentNamed(kReturnArgs, real11, "real11"));
static_assert(ArgumentNamed(kReturnArgs, real12, "real12"));
static_assert(ArgumentNamed(kReturnArgs, real13, "real13"));
static_assert(ArgumentNamed(kReturnArgs, real14, "real14"));
static_assert(ArgumentNamed(kReturnArgs, real15, "real15"));
static_assert(ArgumentNamed(kReturnArgs, real16, "real16"));
static_assert(ArgumentNamed(kReturnArgs, text1, "text1"));
static_assert(ArgumentNamed(kReturnArgs, text2, "text2"));
static_assert(ArgumentNamed(kReturnArgs, text3, "text3"));
static_assert(ArgumentNamed(kReturnArgs, text4, "text4"));
static_assert(ArgumentNamed(kReturnArgs, text5, "text5"));
static_assert(ArgumentNamed(kReturnArgs, text6, "text6"));
static_assert(ArgumentNamed(kReturnArgs, text7, "text7"));
static_assert(ArgumentNamed(kReturnArgs, text8, "text8"));
static_assert(ArgumentNamed(kReturnArgs, text9, "text9"));
static_assert(ArgumentNamed(kReturnArgs, text10, "text10"));
static_assert(ArgumentNamed(kReturnArgs, text11, "text11"));
static_assert(ArgumentNamed(kReturnArgs, text12, "text12"));
static_assert(ArgumentNamed(kReturnArgs, text13, "text13"));
static_assert(ArgumentNamed(kReturnArgs, text14, "text14"));
static_assert(ArgumentNamed(kReturnArgs, text15, "text15"));
static_assert(ArgumentNamed(kReturnArgs, text16, "text16"));
}  // namespace ReturnArg

// Slot 86, SaveData.
inline constexpr ArgumentSpec kSaveDataArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},      // 0
    {"file", VALUE_TEXT, RANGE_ANY},            // 1
    {"slot", VALUE_INTEGER, RANGE_ANY},         // 2
    {"dno", VALUE_INTEGER, RANGE_1_1024},       // 3
    {"variable", VALUE_INTEGER, RANGE_ANY},     // 4
    {"layer", VALUE_TEXT, RANGE_ANY},           // 5
    {"number", VALUE_INTEGER, RANGE_ANY},       // 6
    {"int_class1", VALUE_INTEGER, RANGE_ANY},   // 7
    {"int_class2", VALUE_INTEGER, RANGE_ANY},   // 8
    {"int_class3", VALUE_INTEGER, RANGE_ANY},   // 9
    {"int_class4", VALUE_INTEGER, RANGE_ANY},   // 10
    {"real_class1", VALUE_INTEGER, RANGE_ANY},  // 11
    {"real_class2", VALUE_INTEGER, RANGE_ANY},  // 12
    {"real_class3", VALUE_INTEGER, RANGE_ANY},  // 13
    {"real_class4", VALUE_INTEGER, RANGE_ANY},  // 14
    {"text_class1", VALUE_INTEGER, RANGE_ANY},  // 15
    {"text_class2", VALUE_INTEGER, RANGE_ANY},  // 16
    {"text_class3", VALUE_INTEGER, RANGE_ANY},  // 17
    {"text_class4", VALUE_INTEGER, RANGE_ANY},  // 18
};
namespace SaveDataArg {
// 19 records with a placeholder at 0. Numbers 1-6 match LoadData, dno again takes RANGE_1_1024,
// and 7-18 are twelve integers.
enum : uint8_t {
  file = 1,
  slot = 2,
  dno = 3,
  variable = 4,
  layer = 5,
  number = 6,
  // int_class1-4, real_class1-4 and text_class1-4 take 7-10, 11-14 and 15-18.
  int_class1 = 7,
  int_class2 = 8,
  int_class3 = 9,
  int_class4 = 10,
  real_class1 = 11,
  real_class2 = 12,
  real_class3 = 13,
  real_class4 = 14,
  text_class1 = 15,
  text_class2 = 16,
  text_class3 = 17,
  text_class4 = 18,
};
static_assert(ArgumentNamed(kSaveDataArgs, file, "file"));
static_assert(ArgumentNamed(kSaveDataArgs, slot, "slot"));
static_assert(ArgumentNamed(kSaveDataArgs, dno, "dno"));
static_assert(ArgumentNamed(kSaveDataArgs, variable, "variable"));
static_assert(ArgumentNamed(kSaveDataArgs, layer, "layer"));
static_assert(ArgumentNamed(kSaveDataArgs, number, "number"));
static_assert(ArgumentNamed(kSaveDataArgs, int_class1, "int_class1"));
static_assert(ArgumentNamed(kSaveDataArgs, int_class2, "int_class2"));
static_assert(ArgumentNamed(kSaveDataArgs, int_class3, "int_class3"));
static_assert(ArgumentNamed(kSaveDataArgs, int_class4, "int_class4"));
static_assert(ArgumentNamed(kSaveDataArgs, real_class1, "real_class1"));
static_assert(ArgumentNamed(kSaveDataArgs, real_class2, "real_class2"));
static_assert(ArgumentNamed(kSaveDataArgs, real_class3, "real_class3"));
static_assert(ArgumentNamed(kSaveDataArgs, real_class4, "real_class4"));
static_assert(ArgumentNamed(kSaveDataArgs, text_class1, "text_class1"));
static_assert(ArgumentNamed(kSaveDataArgs, text_class2, "text_class2"));
static_assert(ArgumentNamed(kSaveDataArgs, text_class3, "text_class3"));
static_assert(ArgumentNamed(kSaveDataArgs, text_class4, "text_class4"));
}  // namespace SaveDataArg

// Slot 89, Sound.
inline constexpr ArgumentSpec kSoundArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},           // 0
    {"switch", VALUE_INTEGER, RANGE_ANY},      // 1
    {"file", VALUE_TEXT, RANGE_ANY},           // 2
    {"play", VALUE_INTEGER, RANGE_ANY},        // 3
    {"pause", VALUE_INTEGER, RANGE_ANY},       // 4
    {"fade_time", VALUE_INTEGER, RANGE_ANY},   // 5
    {"start", VALUE_INTEGER, RANGE_ANY},       // 6
    {"loop_start", VALUE_INTEGER, RANGE_ANY},  // 7
    {"end", VALUE_INTEGER, RANGE_ANY},         // 8
    {"loop_count", VALUE_INTEGER, RANGE_ANY},  // 9
    {"volume", VALUE_INTEGER, RANGE_ANY},      // 10
    {"pan", VALUE_INTEGER, RANGE_ANY},         // 11
    {"frequency", VALUE_INTEGER, RANGE_ANY},   // 12
    {"sync", VALUE_INTEGER, RANGE_ANY},        // 13
};
namespace SoundArg {
// 14 records, all named, none range-checked. volume, pan and frequency stay RANGE_ANY because they
// are tolerated out of range.
enum : uint8_t {
  name = 0,
  // switch_ takes the underscore because switch is a keyword. The record text stays "switch".
  switch_ = 1,
  file = 2,
  play = 3,
  pause = 4,
  fade_time = 5,
  start = 6,
  loop_start = 7,
  end = 8,
  loop_count = 9,
  volume = 10,
  pan = 11,
  frequency = 12,
  sync = 13,
};
static_assert(ArgumentNamed(kSoundArgs, name, "name"));
static_assert(ArgumentNamed(kSoundArgs, switch_, "switch"));
static_assert(ArgumentNamed(kSoundArgs, file, "file"));
static_assert(ArgumentNamed(kSoundArgs, play, "play"));
static_assert(ArgumentNamed(kSoundArgs, pause, "pause"));
static_assert(ArgumentNamed(kSoundArgs, fade_time, "fade_time"));
static_assert(ArgumentNamed(kSoundArgs, start, "start"));
static_assert(ArgumentNamed(kSoundArgs, loop_start, "loop_start"));
static_assert(ArgumentNamed(kSoundArgs, end, "end"));
static_assert(ArgumentNamed(kSoundArgs, loop_count, "loop_count"));
static_assert(ArgumentNamed(kSoundArgs, volume, "volume"));
static_assert(ArgumentNamed(kSoundArgs, pan, "pan"));
static_assert(ArgumentNamed(kSoundArgs, frequency, "frequency"));
static_assert(ArgumentNamed(kSoundArgs, sync, "sync"));
}  // namespace SoundArg

// Slot 90, SoundDelete.
inline constexpr ArgumentSpec kSoundDeleteArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},  // 0
};
namespace SoundDeleteArg {
// A single text record.
enum : uint8_t {
  name = 0,
};
static_assert(ArgumentNamed(kSoundDeleteArgs, name, "name"));
}  // namespace SoundDeleteArg

// Slot 91, SoundInfo.
inline constexpr ArgumentSpec kSoundInfoArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},             // 0
    {"loaded", VALUE_INTEGER, RANGE_ANY},        // 1
    {"switch", VALUE_INTEGER, RANGE_ANY},        // 2
    {"playing", VALUE_INTEGER, RANGE_ANY},       // 3
    {"paused", VALUE_INTEGER, RANGE_ANY},        // 4
    {"volume", VALUE_INTEGER, RANGE_ANY},        // 5
    {"pan", VALUE_INTEGER, RANGE_ANY},           // 6
    {"frequency", VALUE_INTEGER, RANGE_ANY},     // 7
    {"file", VALUE_INTEGER, RANGE_ANY},          // 8
    {"kind", VALUE_INTEGER, RANGE_ANY},          // 9
    {"start", VALUE_INTEGER, RANGE_ANY},         // 10
    {"loop_start", VALUE_INTEGER, RANGE_ANY},    // 11
    {"end", VALUE_INTEGER, RANGE_ANY},           // 12
    {"loop_limit", VALUE_INTEGER, RANGE_ANY},    // 13
    {"loop_counter", VALUE_INTEGER, RANGE_ANY},  // 14
    {"position", VALUE_INTEGER, RANGE_ANY},      // 15
    {"length", VALUE_INTEGER, RANGE_ANY},        // 16
    {"channels", VALUE_INTEGER, RANGE_ANY},      // 17
    {"bits", VALUE_INTEGER, RANGE_ANY},          // 18
    {"sample_rate", VALUE_INTEGER, RANGE_ANY},   // 19
    {"level_left", VALUE_INTEGER, RANGE_ANY},    // 20
    {"level_right", VALUE_INTEGER, RANGE_ANY},   // 21
    {"data_form", VALUE_INTEGER, RANGE_ANY},     // 22
    {"result", VALUE_INTEGER, RANGE_ANY},        // 23
};
namespace SoundInfoArg {
// 24 records, all named. name is the only text. switch_ is 2 here, while Sound's switch_ is 1.
enum : uint8_t {
  name = 0,
  loaded = 1,
  switch_ = 2,
  playing = 3,
  paused = 4,
  volume = 5,
  pan = 6,
  frequency = 7,
  file = 8,
  kind = 9,
  start = 10,
  loop_start = 11,
  end = 12,
  loop_limit = 13,
  loop_counter = 14,
  position = 15,
  length = 16,
  channels = 17,
  bits = 18,
  sample_rate = 19,
  level_left = 20,
  level_right = 21,
  data_form = 22,
  result = 23,
};
static_assert(ArgumentNamed(kSoundInfoArgs, name, "name"));
static_assert(ArgumentNamed(kSoundInfoArgs, loaded, "loaded"));
static_assert(ArgumentNamed(kSoundInfoArgs, switch_, "switch"));
static_assert(ArgumentNamed(kSoundInfoArgs, playing, "playing"));
static_assert(ArgumentNamed(kSoundInfoArgs, paused, "paused"));
static_assert(ArgumentNamed(kSoundInfoArgs, volume, "volume"));
static_assert(ArgumentNamed(kSoundInfoArgs, pan, "pan"));
static_assert(ArgumentNamed(kSoundInfoArgs, frequency, "frequency"));
static_assert(ArgumentNamed(kSoundInfoArgs, file, "file"));
static_assert(ArgumentNamed(kSoundInfoArgs, kind, "kind"));
static_assert(ArgumentNamed(kSoundInfoArgs, start, "start"));
static_assert(ArgumentNamed(kSoundInfoArgs, loop_start, "loop_start"));
static_assert(ArgumentNamed(kSoundInfoArgs, end, "end"));
static_assert(ArgumentNamed(kSoundInfoArgs, loop_limit, "loop_limit"));
static_assert(ArgumentNamed(kSoundInfoArgs, loop_counter, "loop_counter"));
static_assert(ArgumentNamed(kSoundInfoArgs, position, "position"));
static_assert(ArgumentNamed(kSoundInfoArgs, length, "length"));
static_assert(ArgumentNamed(kSoundInfoArgs, channels, "channels"));
static_assert(ArgumentNamed(kSoundInfoArgs, bits, "bits"));
static_assert(ArgumentNamed(kSoundInfoArgs, sample_rate, "sample_rate"));
static_assert(ArgumentNamed(kSoundInfoArgs, level_left, "level_left"));
static_assert(ArgumentNamed(kSoundInfoArgs, level_right, "level_right"));
static_assert(ArgumentNamed(kSoundInfoArgs, data_form, "data_form"));
static_assert(ArgumentNamed(kSoundInfoArgs, result, "result"));
}  // namespace SoundInfoArg

// Slot 92, DeclareText.
inline constexpr ArgumentSpec kDeclareTextArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};
namespace DeclareTextArg {
// The same two raw numbers as DeclareInt and DeclareReal.
enum : uint8_t {
  target = 0,
  initial_value = 1,
};
static_assert(ArgumentNamed(kDeclareTextArgs, target, "target"));
static_assert(ArgumentNamed(kDeclareTextArgs, initial_value, "initial_value"));
}  // namespace DeclareTextArg

// Slot 93, ScreenSettings.
inline constexpr ArgumentSpec kScreenSettingsArgs[] = {
    {"block_screensaver", VALUE_INTEGER, RANGE_ANY},  // 0
    {"run_in_background", VALUE_INTEGER, RANGE_ANY},  // 1
    {"width", VALUE_INTEGER, RANGE_ANY},              // 2
    {"height", VALUE_INTEGER, RANGE_ANY},             // 3
    {"timer1", VALUE_INTEGER, RANGE_ANY},             // 4
    {"timer2", VALUE_INTEGER, RANGE_ANY},             // 5
    {"timer3", VALUE_INTEGER, RANGE_ANY},             // 6
    {"timer4", VALUE_INTEGER, RANGE_ANY},             // 7
};
namespace ScreenSettingsArg {
// Eight integers, all named, none range-checked.
enum : uint8_t {
  block_screensaver = 0,
  run_in_background = 1,
  width = 2,
  height = 3,
  timer1 = 4,
  timer2 = 5,
  timer3 = 6,
  timer4 = 7,
};
static_assert(ArgumentNamed(kScreenSettingsArgs, block_screensaver, "block_screensaver"));
static_assert(ArgumentNamed(kScreenSettingsArgs, run_in_background, "run_in_background"));
static_assert(ArgumentNamed(kScreenSettingsArgs, width, "width"));
static_assert(ArgumentNamed(kScreenSettingsArgs, height, "height"));
static_assert(ArgumentNamed(kScreenSettingsArgs, timer1, "timer1"));
static_assert(ArgumentNamed(kScreenSettingsArgs, timer2, "timer2"));
static_assert(ArgumentNamed(kScreenSettingsArgs, timer3, "timer3"));
static_assert(ArgumentNamed(kScreenSettingsArgs, timer4, "timer4"));
}  // namespace ScreenSettingsArg

// Slot 94, ScriptInfo.
inline constexpr ArgumentSpec kScriptInfoArgs[] = {
    {"name", VALUE_INTEGER, RANGE_ANY},    // 0
    {"count", VALUE_INTEGER, RANGE_ANY},   // 1
    {"value", VALUE_INTEGER, RANGE_ANY},   // 2
    {"emote", VALUE_INTEGER, RANGE_ANY},   // 3
    {"index", VALUE_INTEGER, RANGE_ANY},   // 4
    {"result", VALUE_INTEGER, RANGE_ANY},  // 5
};
namespace ScriptInfoArg {
// Six integers, name included.
enum : uint8_t {
  name = 0,
  count = 1,
  value = 2,
  emote = 3,
  index = 4,
  result = 5,
};
static_assert(ArgumentNamed(kScriptInfoArgs, name, "name"));
static_assert(ArgumentNamed(kScriptInfoArgs, count, "count"));
static_assert(ArgumentNamed(kScriptInfoArgs, value, "value"));
static_assert(ArgumentNamed(kScriptInfoArgs, emote, "emote"));
static_assert(ArgumentNamed(kScriptInfoArgs, index, "index"));
static_assert(ArgumentNamed(kScriptInfoArgs, result, "result"));
}  // namespace ScriptInfoArg

// Slot 95, Task.
inline constexpr ArgumentSpec kTaskArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},         // 0
    {"run", VALUE_INTEGER, RANGE_ANY},       // 1
    {"live", VALUE_INTEGER, RANGE_ANY},      // 2
    {"priority", VALUE_INTEGER, RANGE_ANY},  // 3
    {"int1", VALUE_INTEGER, RANGE_ANY},      // 4
    {"int2", VALUE_INTEGER, RANGE_ANY},      // 5
    {"int3", VALUE_INTEGER, RANGE_ANY},      // 6
    {"int4", VALUE_INTEGER, RANGE_ANY},      // 7
    {"int5", VALUE_INTEGER, RANGE_ANY},      // 8
    {"int6", VALUE_INTEGER, RANGE_ANY},      // 9
    {"int7", VALUE_INTEGER, RANGE_ANY},      // 10
    {"int8", VALUE_INTEGER, RANGE_ANY},      // 11
    {"int9", VALUE_INTEGER, RANGE_ANY},      // 12
    {"int10", VALUE_INTEGER, RANGE_ANY},     // 13
    {"real1", VALUE_INTEGER, RANGE_ANY},     // 14
    {"real2", VALUE_INTEGER, RANGE_ANY},     // 15
    {"real3", VALUE_INTEGER, RANGE_ANY},     // 16
    {"real4", VALUE_INTEGER, RANGE_ANY},     // 17
    {"real5", VALUE_INTEGER, RANGE_ANY},     // 18
    {"real6", VALUE_INTEGER, RANGE_ANY},     // 19
    {"real7", VALUE_INTEGER, RANGE_ANY},     // 20
    {"real8", VALUE_INTEGER, RANGE_ANY},     // 21
    {"real9", VALUE_INTEGER, RANGE_ANY},     // 22
    {"real10", VALUE_INTEGER, RANGE_ANY},    // 23
    {"unused24", VALUE_INTEGER, RANGE_ANY},  // 24
    {"unused25", VALUE_INTEGER, RANGE_ANY},  // 25
    {"unused26", VALUE_INTEGER, RANGE_ANY},  // 26
    {"unused27", VALUE_INTEGER, RANGE_ANY},  // 27
    {"unused28", VALUE_INTEGER, RANGE_ANY},  // 28
    {"unused29", VALUE_INTEGER, RANGE_ANY},  // 29
    {"unused30", VALUE_INTEGER, RANGE_ANY},  // 30
    {"unused31", VALUE_INTEGER, RANGE_ANY},  // 31
    {"unused32", VALUE_INTEGER, RANGE_ANY},  // 32
    {"unused33", VALUE_INTEGER, RANGE_ANY},  // 33
    {"label", VALUE_TEXT, RANGE_ANY},        // 34
    {"state", VALUE_TEXT, RANGE_ANY},        // 35
    {"unused36", VALUE_INTEGER, RANGE_ANY},  // 36
    {"rerun", VALUE_INTEGER, RANGE_ANY},     // 37
};
namespace TaskArg {
// 38 records, 0-37. int1-10 take 4-13 and real1-10 take 14-23, all VALUE_INTEGER, unlike Call's
// raw reals. Placeholders fill 24-33 and 36. label and state are texts at 34 and 35.
enum : uint8_t {
  path = 0,
  run = 1,
  live = 2,
  priority = 3,
  int1 = 4,
  int2 = 5,
  int3 = 6,
  int4 = 7,
  int5 = 8,
  int6 = 9,
  int7 = 10,
  int8 = 11,
  int9 = 12,
  int10 = 13,
  real1 = 14,
  real2 = 15,
  real3 = 16,
  real4 = 17,
  real5 = 18,
  real6 = 19,
  real7 = 20,
  real8 = 21,
  real9 = 22,
  real10 = 23,
  // The numbering jumps from 23 to 34 over ten placeholders.
  label = 34,
  state = 35,
  // rerun, at 37, follows placeholder 36 and is the last record.
  rerun = 37,
};
static_assert(ArgumentNamed(kTaskArgs, path, "path"));
static_assert(ArgumentNamed(kTaskArgs, run, "run"));
static_assert(ArgumentNamed(kTaskArgs, live, "live"));
static_assert(ArgumentNamed(kTaskArgs, priority, "priority"));
static_assert(ArgumentNamed(kTaskArgs, int1, "int1"));
static_assert(ArgumentNamed(kTaskArgs, int2, "int2"));
static_assert(ArgumentNamed(kTaskArgs, int3, "int3"));
static_assert(ArgumentNamed(kTaskArgs, int4, "int4"));
static_assert(ArgumentNamed(kTaskArgs, int5, "int5"));
static_assert(ArgumentNamed(kTaskArgs, int6, "int6"));
static_assert(ArgumentNamed(kTaskArgs, int7, "int7"));
static_assert(ArgumentNamed(kTaskArgs, int8, "int8"));
static_assert(ArgumentNamed(kTaskArgs, int9, "int9"));
static_assert(ArgumentNamed(kTaskArgs, int10, "int10"));
static_assert(ArgumentNamed(kTaskArgs, real1, "real1"));
static_assert(ArgumentNamed(kTaskArgs, real2, "real2"));
static_assert(ArgumentNamed(kTaskArgs, real3, "real3"));
static_assert(ArgumentNamed(kTaskArgs, real4, "real4"));
static_assert(ArgumentNamed(kTaskArgs, real5, "real5"));
static_assert(ArgumentNamed(kTaskArgs, real6, "real6"));
static_assert(ArgumentNamed(kTaskArgs, real7, "real7"));
static_assert(ArgumentNamed(kTaskArgs, real8, "real8"));
static_assert(ArgumentNamed(kTaskArgs, real9, "real9"));
static_assert(ArgumentNamed(kTaskArgs, real10, "real10"));
static_assert(ArgumentNamed(kTaskArgs, label, "label"));
static_assert(ArgumentNamed(kTaskArgs, state, "state"));
static_assert(ArgumentNamed(kTaskArgs, rerun, "rerun"));
}  // namespace TaskArg

// Slot 96, TaskEnd.
inline constexpr ArgumentSpec kTaskEndArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},  // 0
};
namespace TaskEndArg {
// A single text record.
enum : uint8_t {
  path = 0,
};
static_assert(ArgumentNamed(kTaskEndArgs, path, "path"));
}  // namespace TaskEndArg

// Slot 97, TaskInfo.
inline constexpr ArgumentSpec kTaskInfoArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},                   // 0
    {"result", VALUE_INTEGER, RANGE_ANY},              // 1
    {"exists", VALUE_INTEGER, RANGE_ANY},              // 2
    {"run", VALUE_INTEGER, RANGE_ANY},                 // 3
    {"live", VALUE_INTEGER, RANGE_ANY},                // 4
    {"priority", VALUE_INTEGER, RANGE_ANY},            // 5
    {"script_name", VALUE_INTEGER, RANGE_ANY},         // 6
    {"script_number", VALUE_INTEGER, RANGE_ANY},       // 7
    {"line", VALUE_INTEGER, RANGE_ANY},                // 8
    {"call_script_name", VALUE_INTEGER, RANGE_ANY},    // 9
    {"call_script_number", VALUE_INTEGER, RANGE_ANY},  // 10
    {"call_line", VALUE_INTEGER, RANGE_ANY},           // 11
    {"text_x", VALUE_INTEGER, RANGE_ANY},              // 12
    {"text_y", VALUE_INTEGER, RANGE_ANY},              // 13
    {"unused14", VALUE_INTEGER, RANGE_ANY},            // 14
    {"unused15", VALUE_INTEGER, RANGE_ANY},            // 15
    {"block_depth", VALUE_INTEGER, RANGE_ANY},         // 16
    {"call_depth", VALUE_INTEGER, RANGE_ANY},          // 17
    {"repeat_depth", VALUE_INTEGER, RANGE_ANY},        // 18
    {"state", VALUE_INTEGER, RANGE_ANY},               // 19
};
namespace TaskInfoArg {
// 20 records with placeholders 14 and 15. path is the only text.
enum : uint8_t {
  path = 0,
  result = 1,
  exists = 2,
  run = 3,
  live = 4,
  priority = 5,
  script_name = 6,
  script_number = 7,
  line = 8,
  call_script_name = 9,
  call_script_number = 10,
  call_line = 11,
  text_x = 12,
  text_y = 13,
  // The numbering jumps from 13 to 16 over the two placeholders.
  block_depth = 16,
  call_depth = 17,
  repeat_depth = 18,
  state = 19,
};
static_assert(ArgumentNamed(kTaskInfoArgs, path, "path"));
static_assert(ArgumentNamed(kTaskInfoArgs, result, "result"));
static_assert(ArgumentNamed(kTaskInfoArgs, exists, "exists"));
static_assert(ArgumentNamed(kTaskInfoArgs, run, "run"));
static_assert(ArgumentNamed(kTaskInfoArgs, live, "live"));
static_assert(ArgumentNamed(kTaskInfoArgs, priority, "priority"));
static_assert(ArgumentNamed(kTaskInfoArgs, script_name, "script_name"));
static_assert(ArgumentNamed(kTaskInfoArgs, script_number, "script_number"));
static_assert(ArgumentNamed(kTaskInfoArgs, line, "line"));
static_assert(ArgumentNamed(kTaskInfoArgs, call_script_name, "call_script_name"));
static_assert(ArgumentNamed(kTaskInfoArgs, call_script_number, "call_script_number"));
static_assert(ArgumentNamed(kTaskInfoArgs, call_line, "call_line"));
static_assert(ArgumentNamed(kTaskInfoArgs, text_x, "text_x"));
static_assert(ArgumentNamed(kTaskInfoArgs, text_y, "text_y"));
static_assert(ArgumentNamed(kTaskInfoArgs, block_depth, "block_depth"));
static_assert(ArgumentNamed(kTaskInfoArgs, call_depth, "call_depth"));
static_assert(ArgumentNamed(kTaskInfoArgs, repeat_depth, "repeat_depth"));
static_assert(ArgumentNamed(kTaskInfoArgs, state, "state"));
}  // namespace TaskInfoArg

// Slot 98, ReadTextFile.
inline constexpr ArgumentSpec kReadTextFileArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},           // 0
    {"result", VALUE_INTEGER, RANGE_ANY},      // 1
    {"reset_text", VALUE_INTEGER, RANGE_ANY},  // 2
};
namespace ReadTextFileArg {
// Three records: the file text, then the result and reset_text integers.
enum : uint8_t {
  file = 0,
  result = 1,
  reset_text = 2,
};
static_assert(ArgumentNamed(kReadTextFileArgs, file, "file"));
static_assert(ArgumentNamed(kReadTextFileArgs, result, "result"));
static_assert(ArgumentNamed(kReadTextFileArgs, reset_text, "reset_text"));
}  // namespace ReadTextFileArg

// Slot 100, TrayIcon.
inline constexpr ArgumentSpec kTrayIconArgs[] = {
    {"show", VALUE_INTEGER, RANGE_ANY},     // 0
    {"tip", VALUE_TEXT, RANGE_ANY},         // 1
    {"icon_layer", VALUE_TEXT, RANGE_ANY},  // 2
    {"menu", VALUE_TEXT, RANGE_ANY},        // 3
};
namespace TrayIconArg {
// Four records. tip, icon_layer and menu are texts.
enum : uint8_t {
  show = 0,
  tip = 1,
  icon_layer = 2,
  menu = 3,
};
static_assert(ArgumentNamed(kTrayIconArgs, show, "show"));
static_assert(ArgumentNamed(kTrayIconArgs, tip, "tip"));
static_assert(ArgumentNamed(kTrayIconArgs, icon_layer, "icon_layer"));
static_assert(ArgumentNamed(kTrayIconArgs, menu, "menu"));
}  // namespace TrayIconArg

// Slot 102, Array.
inline constexpr ArgumentSpec kArrayArgs[] = {
    {"source", VALUE_INTEGER, RANGE_ANY},         // 0
    {"result", VALUE_INTEGER, RANGE_ANY},         // 1
    {"remove", VALUE_INTEGER, RANGE_ANY},         // 2
    {"substring", VALUE_INTEGER, RANGE_ANY},      // 3
    {"start", VALUE_INTEGER, RANGE_ANY},          // 4
    {"length", VALUE_INTEGER, RANGE_ANY},         // 5
    {"convert", VALUE_INTEGER, RANGE_ANY},        // 6
    {"upper", VALUE_INTEGER, RANGE_ANY},          // 7
    {"upper_mb", VALUE_INTEGER, RANGE_ANY},       // 8
    {"lower", VALUE_INTEGER, RANGE_ANY},          // 9
    {"lower_mb", VALUE_INTEGER, RANGE_ANY},       // 10
    {"full_width", VALUE_INTEGER, RANGE_ANY},     // 11
    {"half_width", VALUE_INTEGER, RANGE_ANY},     // 12
    {"resize", VALUE_INTEGER, RANGE_ANY},         // 13
    {"insert", VALUE_INTEGER, RANGE_ANY},         // 14
    {"delete", VALUE_INTEGER, RANGE_ANY},         // 15
    {"reset_globals", VALUE_INTEGER, RANGE_ANY},  // 16
    {"int_class1", VALUE_INTEGER, RANGE_ANY},     // 17
    {"int_class2", VALUE_INTEGER, RANGE_ANY},     // 18
    {"int_class3", VALUE_INTEGER, RANGE_ANY},     // 19
    {"int_class4", VALUE_INTEGER, RANGE_ANY},     // 20
    {"real_class1", VALUE_INTEGER, RANGE_ANY},    // 21
    {"real_class2", VALUE_INTEGER, RANGE_ANY},    // 22
    {"real_class3", VALUE_INTEGER, RANGE_ANY},    // 23
    {"real_class4", VALUE_INTEGER, RANGE_ANY},    // 24
    {"text_class1", VALUE_INTEGER, RANGE_ANY},    // 25
    {"text_class2", VALUE_INTEGER, RANGE_ANY},    // 26
    {"text_class3", VALUE_INTEGER, RANGE_ANY},    // 27
    {"text_class4", VALUE_INTEGER, RANGE_ANY},    // 28
};
namespace ArrayArg {
// 29 records, all named, all integers with RANGE_ANY. delete_ is 15, and the twelve class
// arguments take 17-28.
enum : uint8_t {
  source = 0,
  result = 1,
  remove = 2,
  substring = 3,
  start = 4,
  length = 5,
  convert = 6,
  upper = 7,
  upper_mb = 8,
  lower = 9,
  lower_mb = 10,
  full_width = 11,
  half_width = 12,
  resize = 13,
  insert = 14,
  // Underscore for the keyword, as in FileOperation. The record text is "delete".
  delete_ = 15,
  reset_globals = 16,
  int_class1 = 17,
  int_class2 = 18,
  int_class3 = 19,
  int_class4 = 20,
  real_class1 = 21,
  real_class2 = 22,
  real_class3 = 23,
  real_class4 = 24,
  text_class1 = 25,
  text_class2 = 26,
  text_class3 = 27,
  text_class4 = 28,
};
static_assert(ArgumentNamed(kArrayArgs, source, "source"));
static_assert(ArgumentNamed(kArrayArgs, result, "result"));
static_assert(ArgumentNamed(kArrayArgs, remove, "remove"));
static_assert(ArgumentNamed(kArrayArgs, substring, "substring"));
static_assert(ArgumentNamed(kArrayArgs, start, "start"));
static_assert(ArgumentNamed(kArrayArgs, length, "length"));
static_assert(ArgumentNamed(kArrayArgs, convert, "convert"));
static_assert(ArgumentNamed(kArrayArgs, upper, "upper"));
static_assert(ArgumentNamed(kArrayArgs, upper_mb, "upper_mb"));
static_assert(ArgumentNamed(kArrayArgs, lower, "lower"));
static_assert(ArgumentNamed(kArrayArgs, lower_mb, "lower_mb"));
static_assert(ArgumentNamed(kArrayArgs, full_width, "full_width"));
static_assert(ArgumentNamed(kArrayArgs, half_width, "half_width"));
static_assert(ArgumentNamed(kArrayArgs, resize, "resize"));
static_assert(ArgumentNamed(kArrayArgs, insert, "insert"));
static_assert(ArgumentNamed(kArrayArgs, delete_, "delete"));
static_assert(ArgumentNamed(kArrayArgs, reset_globals, "reset_globals"));
static_assert(ArgumentNamed(kArrayArgs, int_class1, "int_class1"));
static_assert(ArgumentNamed(kArrayArgs, int_class2, "int_class2"));
static_assert(ArgumentNamed(kArrayArgs, int_class3, "int_class3"));
static_assert(ArgumentNamed(kArrayArgs, int_class4, "int_class4"));
static_assert(ArgumentNamed(kArrayArgs, real_class1, "real_class1"));
static_assert(ArgumentNamed(kArrayArgs, real_class2, "real_class2"));
static_assert(ArgumentNamed(kArrayArgs, real_class3, "real_class3"));
static_assert(ArgumentNamed(kArrayArgs, real_class4, "real_class4"));
static_assert(ArgumentNamed(kArrayArgs, text_class1, "text_class1"));
static_assert(ArgumentNamed(kArrayArgs, text_class2, "text_class2"));
static_assert(ArgumentNamed(kArrayArgs, text_class3, "text_class3"));
static_assert(ArgumentNamed(kArrayArgs, text_class4, "text_class4"));
}  // namespace ArrayArg

// Slot 103, VariableInfo.
inline constexpr ArgumentSpec kVariableInfoArgs[] = {
    {"variable", VALUE_INTEGER, RANGE_ANY},    // 0
    {"result", VALUE_INTEGER, RANGE_ANY},      // 1
    {"type", VALUE_INTEGER, RANGE_ANY},        // 2
    {"char_width", VALUE_INTEGER, RANGE_ANY},  // 3
    {"dimensions", VALUE_INTEGER, RANGE_ANY},  // 4
    {"dim1", VALUE_INTEGER, RANGE_ANY},        // 5
    {"dim2", VALUE_INTEGER, RANGE_ANY},        // 6
    {"dim3", VALUE_INTEGER, RANGE_ANY},        // 7
    {"dim4", VALUE_INTEGER, RANGE_ANY},        // 8
    {"dim5", VALUE_INTEGER, RANGE_ANY},        // 9
    {"dim6", VALUE_INTEGER, RANGE_ANY},        // 10
    {"dim7", VALUE_INTEGER, RANGE_ANY},        // 11
    {"dim8", VALUE_INTEGER, RANGE_ANY},        // 12
    {"length", VALUE_INTEGER, RANGE_ANY},      // 13
    {"search", VALUE_INTEGER, RANGE_ANY},      // 14
    {"min_index", VALUE_INTEGER, RANGE_ANY},   // 15
    {"char_code", VALUE_INTEGER, RANGE_ANY},   // 16
    {"int_value", VALUE_INTEGER, RANGE_ANY},   // 17
    {"real_value", VALUE_INTEGER, RANGE_ANY},  // 18
    {"text_value", VALUE_TEXT, RANGE_ANY},     // 19
    {"from", VALUE_INTEGER, RANGE_ANY},        // 20
    {"to", VALUE_INTEGER, RANGE_ANY},          // 21
};
namespace VariableInfoArg {
// 22 records, all named. text_value, at 19, is the only text.
enum : uint8_t {
  variable = 0,
  result = 1,
  type = 2,
  char_width = 3,
  dimensions = 4,
  dim1 = 5,
  dim2 = 6,
  dim3 = 7,
  dim4 = 8,
  dim5 = 9,
  dim6 = 10,
  dim7 = 11,
  dim8 = 12,
  length = 13,
  search = 14,
  min_index = 15,
  char_code = 16,
  int_value = 17,
  real_value = 18,
  text_value = 19,
  from = 20,
  to = 21,
};
static_assert(ArgumentNamed(kVariableInfoArgs, variable, "variable"));
static_assert(ArgumentNamed(kVariableInfoArgs, result, "result"));
static_assert(ArgumentNamed(kVariableInfoArgs, type, "type"));
static_assert(ArgumentNamed(kVariableInfoArgs, char_width, "char_width"));
static_assert(ArgumentNamed(kVariableInfoArgs, dimensions, "dimensions"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim1, "dim1"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim2, "dim2"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim3, "dim3"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim4, "dim4"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim5, "dim5"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim6, "dim6"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim7, "dim7"));
static_assert(ArgumentNamed(kVariableInfoArgs, dim8, "dim8"));
static_assert(ArgumentNamed(kVariableInfoArgs, length, "length"));
static_assert(ArgumentNamed(kVariableInfoArgs, search, "search"));
static_assert(ArgumentNamed(kVariableInfoArgs, min_index, "min_index"));
static_assert(ArgumentNamed(kVariableInfoArgs, char_code, "char_code"));
static_assert(ArgumentNamed(kVariableInfoArgs, int_value, "int_value"));
static_assert(ArgumentNamed(kVariableInfoArgs, real_value, "real_value"));
static_assert(ArgumentNamed(kVariableInfoArgs, text_value, "text_value"));
static_assert(ArgumentNamed(kVariableInfoArgs, from, "from"));
static_assert(ArgumentNamed(kVariableInfoArgs, to, "to"));
}  // namespace VariableInfoArg

// Slot 104, Wait.
inline constexpr ArgumentSpec kWaitArgs[] = {
    {"frames", VALUE_INTEGER, RANGE_ANY},        // 0
    {"milliseconds", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace WaitArg {
// Two integers, neither range-checked.
enum : uint8_t {
  frames = 0,
  milliseconds = 1,
};
static_assert(ArgumentNamed(kWaitArgs, frames, "frames"));
static_assert(ArgumentNamed(kWaitArgs, milliseconds, "milliseconds"));
}  // namespace WaitArg

// Slot 105, Window.
inline constexpr ArgumentSpec kWindowArgs[] = {
    {"window", VALUE_INTEGER, RANGE_WINDOW},         // 0
    {"title", VALUE_TEXT, RANGE_ANY},                // 1
    {"opacity", VALUE_INTEGER, RANGE_0_256},         // 2
    {"visible", VALUE_INTEGER, RANGE_ANY},           // 3
    {"x", VALUE_INTEGER, RANGE_ANY},                 // 4
    {"y", VALUE_INTEGER, RANGE_ANY},                 // 5
    {"stacking", VALUE_INTEGER, RANGE_ANY},          // 6
    {"width", VALUE_INTEGER, RANGE_ANY},             // 7
    {"height", VALUE_INTEGER, RANGE_ANY},            // 8
    {"fit_width", VALUE_INTEGER, RANGE_ANY},         // 9
    {"fit_height", VALUE_INTEGER, RANGE_ANY},        // 10
    {"foreground", VALUE_INTEGER, RANGE_ANY},        // 11
    {"maximize_box", VALUE_INTEGER, RANGE_ANY},      // 12
    {"screen_mode", VALUE_INTEGER, RANGE_ANY},       // 13
    {"show_state", VALUE_INTEGER, RANGE_ANY},        // 14
    {"toggle_maximize", VALUE_INTEGER, RANGE_ANY},   // 15
    {"maximize_allowed", VALUE_INTEGER, RANGE_ANY},  // 16
    {"minimize_allowed", VALUE_INTEGER, RANGE_ANY},  // 17
    {"close_mode", VALUE_INTEGER, RANGE_ANY},        // 18
    {"flash_count", VALUE_INTEGER, RANGE_ANY},       // 19
    {"flash_timeout", VALUE_INTEGER, RANGE_ANY},     // 20
    {"layer_set", VALUE_TEXT, RANGE_ANY},            // 21
    {"menu", VALUE_TEXT, RANGE_ANY},                 // 22
    {"shape_layer", VALUE_TEXT, RANGE_ANY},          // 23
    {"drag_layer", VALUE_TEXT, RANGE_ANY},           // 24
    {"resizable", VALUE_INTEGER, RANGE_ANY},         // 25
};
namespace WindowArg {
// 26 records, all named. window takes RANGE_WINDOW (whole signed value) and opacity RANGE_0_256.
// title, layer_set, menu, shape_layer and drag_layer are texts.
enum : uint8_t {
  window = 0,
  title = 1,
  opacity = 2,
  visible = 3,
  x = 4,
  y = 5,
  stacking = 6,
  width = 7,
  height = 8,
  fit_width = 9,
  fit_height = 10,
  foreground = 11,
  maximize_box = 12,
  screen_mode = 13,
  show_state = 14,
  toggle_maximize = 15,
  maximize_allowed = 16,
  minimize_allowed = 17,
  close_mode = 18,
  flash_count = 19,
  flash_timeout = 20,
  layer_set = 21,
  menu = 22,
  shape_layer = 23,
  drag_layer = 24,
  resizable = 25,
};
static_assert(ArgumentNamed(kWindowArgs, window, "window"));
static_assert(ArgumentNamed(kWindowArgs, title, "title"));
static_assert(ArgumentNamed(kWindowArgs, opacity, "opacity"));
static_assert(ArgumentNamed(kWindowArgs, visible, "visible"));
static_assert(ArgumentNamed(kWindowArgs, x, "x"));
static_assert(ArgumentNamed(kWindowArgs, y, "y"));
static_assert(ArgumentNamed(kWindowArgs, stacking, "stacking"));
static_assert(ArgumentNamed(kWindowArgs, width, "width"));
static_assert(ArgumentNamed(kWindowArgs, height, "height"));
static_assert(ArgumentNamed(kWindowArgs, fit_width, "fit_width"));
static_assert(ArgumentNamed(kWindowArgs, fit_height, "fit_height"));
static_assert(ArgumentNamed(kWindowArgs, foreground, "foreground"));
static_assert(ArgumentNamed(kWindowArgs, maximize_box, "maximize_box"));
static_assert(ArgumentNamed(kWindowArgs, screen_mode, "screen_mode"));
static_assert(ArgumentNamed(kWindowArgs, show_state, "show_state"));
static_assert(ArgumentNamed(kWindowArgs, toggle_maximize, "toggle_maximize"));
static_assert(ArgumentNamed(kWindowArgs, maximize_allowed, "maximize_allowed"));
static_assert(ArgumentNamed(kWindowArgs, minimize_allowed, "minimize_allowed"));
static_assert(ArgumentNamed(kWindowArgs, close_mode, "close_mode"));
static_assert(ArgumentNamed(kWindowArgs, flash_count, "flash_count"));
static_assert(ArgumentNamed(kWindowArgs, flash_timeout, "flash_timeout"));
static_assert(ArgumentNamed(kWindowArgs, layer_set, "layer_set"));
static_assert(ArgumentNamed(kWindowArgs, menu, "menu"));
static_assert(ArgumentNamed(kWindowArgs, shape_layer, "shape_layer"));
static_assert(ArgumentNamed(kWindowArgs, drag_layer, "drag_layer"));
static_assert(ArgumentNamed(kWindowArgs, resizable, "resizable"));
}  // namespace WindowArg

// Slot 106, HideWindow.
inline constexpr ArgumentSpec kHideWindowArgs[] = {
    {"window", VALUE_INTEGER, RANGE_WINDOW},  // 0
};
namespace HideWindowArg {
// A single record, range-checked like Window's argument 0.
enum : uint8_t {
  window = 0,
};
static_assert(ArgumentNamed(kHideWindowArgs, window, "window"));
}  // namespace HideWindowArg

// Slot 107, WindowInfo.
inline constexpr ArgumentSpec kWindowInfoArgs[] = {
    {"window", VALUE_INTEGER, RANGE_WINDOW},      // 0
    {"result", VALUE_INTEGER, RANGE_ANY},         // 1
    {"exists", VALUE_INTEGER, RANGE_ANY},         // 2
    {"opacity", VALUE_INTEGER, RANGE_ANY},        // 3
    {"visible", VALUE_INTEGER, RANGE_ANY},        // 4
    {"active", VALUE_INTEGER, RANGE_ANY},         // 5
    {"title", VALUE_INTEGER, RANGE_ANY},          // 6
    {"x", VALUE_INTEGER, RANGE_ANY},              // 7
    {"y", VALUE_INTEGER, RANGE_ANY},              // 8
    {"unused9", VALUE_INTEGER, RANGE_ANY},        // 9
    {"width", VALUE_INTEGER, RANGE_ANY},          // 10
    {"height", VALUE_INTEGER, RANGE_ANY},         // 11
    {"client_width", VALUE_INTEGER, RANGE_ANY},   // 12
    {"client_height", VALUE_INTEGER, RANGE_ANY},  // 13
    {"monitor", VALUE_INTEGER, RANGE_ANY},        // 14
    {"full_screen", VALUE_INTEGER, RANGE_ANY},    // 15
    {"maximized", VALUE_INTEGER, RANGE_ANY},      // 16
    {"minimized", VALUE_INTEGER, RANGE_ANY},      // 17
};
namespace WindowInfoArg {
// 18 records with a placeholder at 9. window is range-checked as in Window. title here is an
// integer, not a text.
enum : uint8_t {
  window = 0,
  result = 1,
  exists = 2,
  opacity = 3,
  visible = 4,
  active = 5,
  title = 6,
  x = 7,
  y = 8,
  // The numbering jumps from 8 to 10 over placeholder 9.
  width = 10,
  height = 11,
  client_width = 12,
  client_height = 13,
  monitor = 14,
  full_screen = 15,
  maximized = 16,
  minimized = 17,
};
static_assert(ArgumentNamed(kWindowInfoArgs, window, "window"));
static_assert(ArgumentNamed(kWindowInfoArgs, result, "result"));
static_assert(ArgumentNamed(kWindowInfoArgs, exists, "exists"));
static_assert(ArgumentNamed(kWindowInfoArgs, opacity, "opacity"));
static_assert(ArgumentNamed(kWindowInfoArgs, visible, "visible"));
static_assert(ArgumentNamed(kWindowInfoArgs, active, "active"));
static_assert(ArgumentNamed(kWindowInfoArgs, title, "title"));
static_assert(ArgumentNamed(kWindowInfoArgs, x, "x"));
static_assert(ArgumentNamed(kWindowInfoArgs, y, "y"));
static_assert(ArgumentNamed(kWindowInfoArgs, width, "width"));
static_assert(ArgumentNamed(kWindowInfoArgs, height, "height"));
static_assert(ArgumentNamed(kWindowInfoArgs, client_width, "client_width"));
static_assert(ArgumentNamed(kWindowInfoArgs, client_height, "client_height"));
static_assert(ArgumentNamed(kWindowInfoArgs, monitor, "monitor"));
static_assert(ArgumentNamed(kWindowInfoArgs, full_screen, "full_screen"));
static_assert(ArgumentNamed(kWindowInfoArgs, maximized, "maximized"));
static_assert(ArgumentNamed(kWindowInfoArgs, minimized, "minimized"));
}  // namespace WindowInfoArg

// Slot 108, Text.
inline constexpr ArgumentSpec kTextArgs[] = {
    {"text", VALUE_RAW, RANGE_ANY},  // 0
};
namespace TextArg {
// Raw because the handler reads the instruction's literal bytes itself.
enum : uint8_t {
  text = 0,
};
static_assert(ArgumentNamed(kTextArgs, text, "text"));
}  // namespace TextArg

// Slot 109, CellSet.
inline constexpr ArgumentSpec kCellSetArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"file", VALUE_TEXT, RANGE_ANY},       // 2
    {"cell", VALUE_INTEGER, RANGE_ANY},    // 3
};
namespace CellSetArg {
// Four records. layer and file are texts.
enum : uint8_t {
  layer = 0,
  number = 1,
  file = 2,
  cell = 3,
};
static_assert(ArgumentNamed(kCellSetArgs, layer, "layer"));
static_assert(ArgumentNamed(kCellSetArgs, number, "number"));
static_assert(ArgumentNamed(kCellSetArgs, file, "file"));
static_assert(ArgumentNamed(kCellSetArgs, cell, "cell"));
}  // namespace CellSetArg

// Slot 110, CellSetRelease.
inline constexpr ArgumentSpec kCellSetReleaseArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
};
namespace CellSetReleaseArg {
// The same two numbers that open CellSet.
enum : uint8_t {
  layer = 0,
  number = 1,
};
static_assert(ArgumentNamed(kCellSetReleaseArgs, layer, "layer"));
static_assert(ArgumentNamed(kCellSetReleaseArgs, number, "number"));
}  // namespace CellSetReleaseArg

// Slot 111, CellSetInfo.
inline constexpr ArgumentSpec kCellSetInfoArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"result", VALUE_INTEGER, RANGE_ANY},  // 2
    {"count", VALUE_INTEGER, RANGE_ANY},   // 3
    {"value1", VALUE_INTEGER, RANGE_ANY},  // 4
    {"value2", VALUE_INTEGER, RANGE_ANY},  // 5
    {"value3", VALUE_INTEGER, RANGE_ANY},  // 6
};
namespace CellSetInfoArg {
// Seven records. layer is the only text.
enum : uint8_t {
  layer = 0,
  number = 1,
  result = 2,
  count = 3,
  value1 = 4,
  value2 = 5,
  value3 = 6,
};
static_assert(ArgumentNamed(kCellSetInfoArgs, layer, "layer"));
static_assert(ArgumentNamed(kCellSetInfoArgs, number, "number"));
static_assert(ArgumentNamed(kCellSetInfoArgs, result, "result"));
static_assert(ArgumentNamed(kCellSetInfoArgs, count, "count"));
static_assert(ArgumentNamed(kCellSetInfoArgs, value1, "value1"));
static_assert(ArgumentNamed(kCellSetInfoArgs, value2, "value2"));
static_assert(ArgumentNamed(kCellSetInfoArgs, value3, "value3"));
}  // namespace CellSetInfoArg

// Slot 112, TextValue.
inline constexpr ArgumentSpec kTextValueArgs[] = {
    {"value", VALUE_RAW, RANGE_ANY},  // 0
};
namespace TextValueArg {
// Raw because its value may be of any type.
enum : uint8_t {
  value = 0,
};
static_assert(ArgumentNamed(kTextValueArgs, value, "value"));
}  // namespace TextValueArg

// Slot 116, System.
inline constexpr ArgumentSpec kSystemArgs[] = {
    {"function", VALUE_INTEGER, RANGE_ANY},  // 0
    {"result", VALUE_INTEGER, RANGE_ANY},    // 1
    {"value1", VALUE_INTEGER, RANGE_ANY},    // 2
    {"value2", VALUE_INTEGER, RANGE_ANY},    // 3
    {"value3", VALUE_INTEGER, RANGE_ANY},    // 4
    {"value4", VALUE_INTEGER, RANGE_ANY},    // 5
    {"text1", VALUE_TEXT, RANGE_ANY},        // 6
    {"text2", VALUE_TEXT, RANGE_ANY},        // 7
    {"text3", VALUE_TEXT, RANGE_ANY},        // 8
};
namespace SystemArg {
// Nine records: five integers, then three texts at 6-8.
enum : uint8_t {
  function = 0,
  result = 1,
  value1 = 2,
  value2 = 3,
  value3 = 4,
  value4 = 5,
  text1 = 6,
  text2 = 7,
  text3 = 8,
};
static_assert(ArgumentNamed(kSystemArgs, function, "function"));
static_assert(ArgumentNamed(kSystemArgs, result, "result"));
static_assert(ArgumentNamed(kSystemArgs, value1, "value1"));
static_assert(ArgumentNamed(kSystemArgs, value2, "value2"));
static_assert(ArgumentNamed(kSystemArgs, value3, "value3"));
static_assert(ArgumentNamed(kSystemArgs, value4, "value4"));
static_assert(ArgumentNamed(kSystemArgs, text1, "text1"));
static_assert(ArgumentNamed(kSystemArgs, text2, "text2"));
static_assert(ArgumentNamed(kSystemArgs, text3, "text3"));
}  // namespace SystemArg

// ORDER SLOT: row k is command slot k.
inline constexpr CommandSpec kStandardCommands[COMMAND_SLOT_COUNT] = {
    Command(0, "Unused0"),                          // no-op: continues at once
    Command(1, "Layer", kLayerArgs),                // creates layers and sets, loads an image, changes layer attributes
    Command(2, "Draw", kDrawArgs),                  // applies one image operation to a layer
    Command(3, "DeleteLayer", kDeleteLayerArgs),    // deletes a layer, or a set with its contents
    Command(4, "LayerInfo", kLayerInfoArgs),        // reads one value of a layer or set into a variable
    Command(5, "SetClipboard", kSetClipboardArgs),  // puts a text on the clipboard
    Command(6, "GetClipboard", kGetClipboardArgs),  // reads the clipboard text into a variable
    Command(7, "ReadTextFields", kReadTextFieldsArgs),  // reads the comma-separated fields of a text file into an array
    Command(8, "CountTextFields", kCountTextFieldsArgs),  // counts the comma-separated fields of a text file
    Command(9, "Unused9"),                                // no-op: continues at once
    Command(10, "MessageBox", kMessageBoxArgs),           // shows a message box or a one-line text input dialog
    Command(11, "BlockElse", kBlockElseArgs),             // else branch of a block: tests its condition or continues
    Command(12, "Emote", kEmoteArgs),                     // drives the E-mote player of a layer
    Command(13, "Exit", kExitArgs),                       // ends the engine, optionally restarting it
    Command(14, "ErrorSwitches", kErrorSwitchesArgs),     // sets the per-command error-report switches
    Command(15, "Unused15"),                              // checks its arguments only
    Command(16, "Unused16"),                              // unbound: reports 900050
    Command(17, "Unused17"),                              // unbound: reports 900050
    Command(18, "Unused18"),                              // unbound: reports 900050
    Command(19, "Unused19"),                              // unbound: reports 900050
    Command(20, "FileOperation",
            kFileOperationArgs),  // copies, deletes and runs files, saves a layer as an image, fills the preload cache
    Command(21, "FileQuery", kFileQueryArgs),      // asks whether a file exists, its size or its program
    Command(22, "FlashWindow", kFlashWindowArgs),  // opens a Flash movie in a child window
    Command(23, "FlashClose"),                     // closes the Flash movie
    Command(24, "FlashInfo", kFlashInfoArgs),      // reads a property of the Flash movie into a variable
    Command(25, "DeclareReal", kDeclareRealArgs),  // declares a real variable with its dimensions and initial value
    Command(26, "TextStyle", kTextStyleArgs),      // sets the font and look of a text style
    Command(27, "TextInfo",
            kTextInfoArgs),  // reads a text style setting, a font name or a character size into a variable
    Command(28, "FrameRate", kFrameRateArgs),        // sets the frame rate and frame skipping
    Command(29, "Unused29"),                         // unbound: reports 900050
    Command(30, "Unused30"),                         // unbound: reports 900050
    Command(31, "Unused31"),                         // unbound: reports 900050
    Command(32, "Unused32"),                         // unbound: reports 900050
    Command(33, "Unused33"),                         // unbound: reports 900050
    Command(34, "Unused34"),                         // unbound: reports 900050
    Command(35, "Unused35"),                         // unbound: reports 900050
    Command(36, "Unused36"),                         // unbound: reports 900050
    Command(37, "Unused37"),                         // unbound: reports 900050
    Command(38, "Unused38"),                         // unbound: reports 900050
    Command(39, "Unused39"),                         // unbound: reports 900050
    Command(40, "Unused40"),                         // unbound: reports 900050
    Command(41, "Unused41"),                         // unbound: reports 900050
    Command(42, "Goto", kGotoArgs),                  // jumps to a label
    Command(43, "Call", kCallArgs),                  // calls a routine at a label with parameters
    Command(44, "BlockBegin", kBlockBeginArgs),      // opens a block and tests its condition
    Command(45, "BlockExit"),                        // jumps to the end of the innermost block
    Command(46, "BlockBreak", kBlockBreakArgs),      // leaves n blocks
    Command(47, "BlockRestart", kBlockRestartArgs),  // restarts the n-th enclosing block
    Command(48, "BlockEnd"),                         // closes the innermost block
    Command(49, "InputMode", kInputModeArgs),        // switches keyboard, joystick and mouse input on or off
    Command(50, "DeclareInt", kDeclareIntArgs),    // declares an integer variable with its dimensions and initial value
    Command(51, "Unused51"),                       // no-op: continues at once
    Command(52, "LabelExists", kLabelExistsArgs),  // tells whether a label exists
    Command(53, "Assign", kAssignArgs),            // assigns a value to a variable element with an operator
    Command(54, "LoadData", kLoadDataArgs),        // reads one save record back into a variable or a layer
    Command(55, "RepeatBegin", kRepeatBeginArgs),  // opens a counted loop
    Command(56, "RepeatBreak", kRepeatBreakArgs),  // leaves n counted loops
    Command(57, "RepeatNext", kRepeatNextArgs),    // starts the next pass of the n-th enclosing loop
    Command(58, "RepeatEnd"),                      // ends one pass of the innermost counted loop
    Command(59, "Unused59"),                       // unbound: reports 900050
    Command(60, "Math", kMathArgs),                // computes a mathematical function into a variable element
    Command(61, "DepthProjection", kDepthProjectionArgs),  // computes a projected position and scales from two arrays
    Command(62, "Menu", kMenuArgs),                        // creates or changes a menu item
    Command(63, "PopupMenu", kPopupMenuArgs),              // pops a menu group up at the mouse
    Command(64, "DeleteMenu", kDeleteMenuArgs),            // deletes a menu item or group
    Command(65, "MenuInfo", kMenuInfoArgs),                // reads a property of a menu item into a variable
    Command(66, "Unused66"),                               // checks its arguments only
    Command(67, "Unused67"),                               // checks its arguments only
    Command(68, "Unused68"),                               // checks its arguments only
    Command(69, "MouseCursor", kMouseCursorArgs),          // sets the mouse cursor's visibility, position and shape
    Command(70, "WindowMovie", kWindowMovieArgs),          // plays a movie in a child window
    Command(71, "WindowMovieStop"),                        // stops and closes the window movie
    Command(72, "WindowMovieInfo", kWindowMovieInfoArgs),  // reads a property of the window movie into a variable
    Command(73, "LayerMovie", kLayerMovieArgs),            // plays a Theora movie into a layer
    Command(74, "LayerMovieStop"),                         // stops the layer movie and frees its decoders
    Command(75, "MovieInfo", kMovieInfoArgs),              // reads a movie state into a variable
    Command(76, "Unused76"),                               // checks its arguments only
    Command(77, "Unused77"),                               // no-op: continues at once
    Command(78, "Unused78"),                               // checks its arguments only
    Command(79, "Return", kReturnArgs),                    // returns from a routine with return values
    Command(80, "Unused80"),                               // no-op: continues at once
    Command(81, "TextPageEnd"),                            // ends a text page and the task's run for this frame
    Command(82, "Unused82"),                               // no-op: continues at once
    Command(83, "Unused83"),                               // no-op: continues at once
    Command(84, "Unused84"),                               // no-op: continues at once
    Command(85, "Unused85"),                               // unbound: reports 900050
    Command(86, "SaveData", kSaveDataArgs),        // builds save records and writes them to a file or memory slot
    Command(87, "DiscardPendingData"),             // drops the save records not yet written
    Command(88, "Unused88"),                       // checks its arguments only
    Command(89, "Sound", kSoundArgs),              // creates, loads, plays and changes a sound object
    Command(90, "SoundDelete", kSoundDeleteArgs),  // deletes a sound object or group
    Command(91, "SoundInfo", kSoundInfoArgs),      // reads a property of a sound object into a variable
    Command(92, "DeclareText", kDeclareTextArgs),  // declares a text variable with its dimensions and initial value
    Command(93, "ScreenSettings",
            kScreenSettingsArgs),  // sets the game size, background running, screen-saver block and timer switches
    Command(94, "ScriptInfo", kScriptInfoArgs),      // reads the script count, a script's name or value into a variable
    Command(95, "Task", kTaskArgs),                  // creates, starts or changes a task
    Command(96, "TaskEnd", kTaskEndArgs),            // ends a task
    Command(97, "TaskInfo", kTaskInfoArgs),          // reads a property of a task into a variable
    Command(98, "ReadTextFile", kReadTextFileArgs),  // reads the lines of a text file into a text array
    Command(99, "Unused99"),                         // checks its arguments only
    Command(100, "TrayIcon", kTrayIconArgs),         // shows, updates or removes the tray icon
    Command(101, "Unused101"),                       // checks its arguments only
    Command(102, "Array", kArrayArgs),               // text, conversion and array utilities on variable elements
    Command(103, "VariableInfo", kVariableInfoArgs),      // reads a property of a variable into a variable
    Command(104, "Wait", kWaitArgs),                      // makes the task wait some frames or milliseconds
    Command(105, "Window", kWindowArgs),                  // creates a window or changes its settings
    Command(106, "HideWindow", kHideWindowArgs),          // hides a sub-window
    Command(107, "WindowInfo", kWindowInfoArgs),          // reads a property of a window into a variable
    Command(108, "Text", kTextArgs),                      // appends the instruction's literal text to the text state
    Command(109, "CellSet", kCellSetArgs),                // attaches a cell set file to a layer and shows a cell
    Command(110, "CellSetRelease", kCellSetReleaseArgs),  // drops a layer's cell set
    Command(111, "CellSetInfo", kCellSetInfoArgs),        // reads the cell count or a header value into a variable
    Command(112, "TextValue", kTextValueArgs),            // appends a value as text to the text state
    Command(113, "Unused113"),                            // unbound: reports 900050
    Command(114, "Unused114"),                            // unbound: reports 900050
    Command(115, "Unused115"),                            // unbound: reports 900050
    Command(116, "System", kSystemArgs),                  // utility and debug functions selected by number
    Command(117, "Unused117"),                            // unbound: reports 900050
    Command(118, "Unused118"),                            // unbound: reports 900050
    Command(119, "Unused119"),                            // unbound: reports 900050
    Command(120, "Unused120"),                            // unbound: reports 900050
};

// Checks every row for slot k at index k and a non-empty name, at most 128 arguments, non-empty
// argument names, and kinds below their COUNT values. It does not check for duplicate command
// names, for which FindCommand would return the first row.
constexpr bool TableIsWellFormed() {
  for (int k = 0; k < COMMAND_SLOT_COUNT; ++k) {
    const CommandSpec& c = kStandardCommands[k];
    // No comparisons with null: under the sanitizers GCC cannot evaluate
    // them at compile time. Reading through a null name or argument list is
    // itself a compile error here, so the check loses nothing.
    if (c.slot != k || c.name[0] == '\0') return false;
    // Command already enforces this limit. The check also covers any row built without it.
    if (c.argCount > MAX_ARGUMENT_NUMBERS) return false;
    // Only the first argCount records are read. With Command, argCount is the list's exact length.
    for (int j = 0; j < c.argCount; ++j) {
      const ArgumentSpec& a = c.args[j];
      if (a.name[0] == '\0') return false;
      // The bounds on both kinds keep each record's kind bytes inside the enums.
      if (a.valueKind >= VALUE_KIND_COUNT || a.rangeKind >= RANGE_KIND_COUNT) return false;
    }
  }
  // Reaching here means all 121 rows passed.
  return true;
}
// Also catches a missing row: the array would end in a value-initialised
// entry with slot 0 and no name.
static_assert(TableIsWellFormed(), "every row k is slot k with valid names and kinds");

// The slot of the standard command of that name (exact spelling), for code
// that names a command other than the one it runs; a name the table lacks
// does not compile.
consteval uint8_t CommandSlot(std::string_view name) {
  // Compares names exactly, unlike FindCommand. CommandSlot("Assign") is 53, while
  // CommandSlot("assign") does not compile.
  for (const CommandSpec& c : kStandardCommands)
    if (name == c.name) return c.slot;
  // Reaching the throw makes the constant evaluation fail, so an unknown name is a compile error
  // rather than a run-time result.
  throw "no standard command of that name";
}

}  // namespace orv
