// The standard command table: one argument list per command slot, the
// run-time library's error names and the default key map, and the writer of
// "ovbin\ovc.obn". Argument numbers are list positions, so every gap in a
// command's numbering holds an "unusedJ" placeholder.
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
#include "format/command_table.h"

#include <cstring>

#include "base/byte_reader.h"

namespace orv {
namespace {

template <size_t N>
constexpr CommandSpec Command(uint8_t slot, const char* name, const ArgumentSpec (&args)[N]) {
  static_assert(N <= MAX_ARGUMENT_NUMBERS, "argument numbers are below 128");
  return {slot, name, args, static_cast<uint8_t>(N)};
}
constexpr CommandSpec Command(uint8_t slot, const char* name) { return {slot, name, nullptr, 0}; }

// Slot 1, Layer.
constexpr ArgumentSpec kLayerArgs[] = {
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

// Slot 2, Draw.
constexpr ArgumentSpec kDrawArgs[] = {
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

// Slot 3, DeleteLayer.
constexpr ArgumentSpec kDeleteLayerArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},       // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 4, LayerInfo.
constexpr ArgumentSpec kLayerInfoArgs[] = {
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

// Slot 5, SetClipboard.
constexpr ArgumentSpec kSetClipboardArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 1
    {"text", VALUE_TEXT, RANGE_ANY},        // 2
};

// Slot 6, GetClipboard.
constexpr ArgumentSpec kGetClipboardArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 1
    {"result", VALUE_INTEGER, RANGE_ANY},   // 2
};

// Slot 7, ReadTextFields.
constexpr ArgumentSpec kReadTextFieldsArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"file", VALUE_TEXT, RANGE_ANY},        // 1
    {"result", VALUE_INTEGER, RANGE_ANY},   // 2
};

// Slot 8, CountTextFields.
constexpr ArgumentSpec kCountTextFieldsArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},  // 0
    {"file", VALUE_TEXT, RANGE_ANY},        // 1
    {"enable", VALUE_INTEGER, RANGE_ANY},   // 2
    {"result", VALUE_INTEGER, RANGE_ANY},   // 3
};

// Slot 10, MessageBox.
constexpr ArgumentSpec kMessageBoxArgs[] = {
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

// Slot 11, BlockElse.
constexpr ArgumentSpec kBlockElseArgs[] = {
    {"condition", VALUE_RAW, RANGE_ANY},    // 0
    {"next_branch", VALUE_RAW, RANGE_ANY},  // 1
};

// Slot 12, Emote.
constexpr ArgumentSpec kEmoteArgs[] = {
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

// Slot 13, Exit.
constexpr ArgumentSpec kExitArgs[] = {
    {"restart", VALUE_INTEGER, RANGE_ANY},  // 0
};

// Slot 14, ErrorSwitches.
constexpr ArgumentSpec kErrorSwitchesArgs[] = {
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

// Slot 20, FileOperation.
constexpr ArgumentSpec kFileOperationArgs[] = {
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

// Slot 21, FileQuery.
constexpr ArgumentSpec kFileQueryArgs[] = {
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

// Slot 22, FlashWindow.
constexpr ArgumentSpec kFlashWindowArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},       // 0
    {"open", VALUE_INTEGER, RANGE_ANY},    // 1
    {"x", VALUE_INTEGER, RANGE_ANY},       // 2
    {"y", VALUE_INTEGER, RANGE_ANY},       // 3
    {"width", VALUE_INTEGER, RANGE_ANY},   // 4
    {"height", VALUE_INTEGER, RANGE_ANY},  // 5
    {"value", VALUE_INTEGER, RANGE_ANY},   // 6
};

// Slot 24, FlashInfo.
constexpr ArgumentSpec kFlashInfoArgs[] = {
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

// Slot 25, DeclareReal.
constexpr ArgumentSpec kDeclareRealArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};

// Slot 26, TextStyle.
constexpr ArgumentSpec kTextStyleArgs[] = {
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

// Slot 27, TextInfo.
constexpr ArgumentSpec kTextInfoArgs[] = {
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

// Slot 28, FrameRate.
constexpr ArgumentSpec kFrameRateArgs[] = {
    {"fps", VALUE_INTEGER, RANGE_ANY},         // 0
    {"frame_skip", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 42, Goto.
constexpr ArgumentSpec kGotoArgs[] = {
    {"label", VALUE_RAW, RANGE_ANY},  // 0
};

// Slot 43, Call.
constexpr ArgumentSpec kCallArgs[] = {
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

// Slot 44, BlockBegin.
constexpr ArgumentSpec kBlockBeginArgs[] = {
    {"condition", VALUE_RAW, RANGE_ANY},    // 0
    {"next_branch", VALUE_RAW, RANGE_ANY},  // 1
    {"end_target", VALUE_RAW, RANGE_ANY},   // 2
};

// Slot 46, BlockBreak.
constexpr ArgumentSpec kBlockBreakArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};

// Slot 47, BlockRestart.
constexpr ArgumentSpec kBlockRestartArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};

// Slot 49, InputMode.
constexpr ArgumentSpec kInputModeArgs[] = {
    {"keyboard", VALUE_INTEGER, RANGE_ANY},  // 0
    {"joystick", VALUE_INTEGER, RANGE_ANY},  // 1
    {"mouse", VALUE_INTEGER, RANGE_ANY},     // 2
};

// Slot 50, DeclareInt.
constexpr ArgumentSpec kDeclareIntArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};

// Slot 52, LabelExists.
constexpr ArgumentSpec kLabelExistsArgs[] = {
    {"label", VALUE_TEXT, RANGE_ANY},      // 0
    {"result", VALUE_INTEGER, RANGE_ANY},  // 1
    {"enable", VALUE_INTEGER, RANGE_ANY},  // 2
};

// Slot 53, Assign.
constexpr ArgumentSpec kAssignArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},  // 0
    {"value", VALUE_RAW, RANGE_ANY},   // 1
};

// Slot 54, LoadData.
constexpr ArgumentSpec kLoadDataArgs[] = {
    {"unused0", VALUE_INTEGER, RANGE_ANY},   // 0
    {"file", VALUE_TEXT, RANGE_ANY},         // 1
    {"slot", VALUE_INTEGER, RANGE_ANY},      // 2
    {"dno", VALUE_INTEGER, RANGE_1_1024},    // 3
    {"variable", VALUE_INTEGER, RANGE_ANY},  // 4
    {"layer", VALUE_TEXT, RANGE_ANY},        // 5
    {"number", VALUE_INTEGER, RANGE_ANY},    // 6
};

// Slot 55, RepeatBegin.
constexpr ArgumentSpec kRepeatBeginArgs[] = {
    {"count", VALUE_RAW, RANGE_ANY},       // 0
    {"end_target", VALUE_RAW, RANGE_ANY},  // 1
};

// Slot 56, RepeatBreak.
constexpr ArgumentSpec kRepeatBreakArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};

// Slot 57, RepeatNext.
constexpr ArgumentSpec kRepeatNextArgs[] = {
    {"levels", VALUE_INTEGER, RANGE_ANY},  // 0
};

// Slot 60, Math.
constexpr ArgumentSpec kMathArgs[] = {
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

// Slot 61, DepthProjection.
constexpr ArgumentSpec kDepthProjectionArgs[] = {
    {"int_array", VALUE_INTEGER, RANGE_ANY},   // 0
    {"real_array", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 62, Menu.
constexpr ArgumentSpec kMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},           // 0
    {"caption", VALUE_TEXT, RANGE_ANY},        // 1
    {"order", VALUE_INTEGER, RANGE_ANY},       // 2
    {"visible", VALUE_INTEGER, RANGE_ANY},     // 3
    {"enabled", VALUE_INTEGER, RANGE_ANY},     // 4
    {"checked", VALUE_INTEGER, RANGE_ANY},     // 5
    {"command_id", VALUE_INTEGER, RANGE_ANY},  // 6
};

// Slot 63, PopupMenu.
constexpr ArgumentSpec kPopupMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},     // 0
    {"show", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 64, DeleteMenu.
constexpr ArgumentSpec kDeleteMenuArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},  // 0
};

// Slot 65, MenuInfo.
constexpr ArgumentSpec kMenuInfoArgs[] = {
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

// Slot 69, MouseCursor.
constexpr ArgumentSpec kMouseCursorArgs[] = {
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

// Slot 70, WindowMovie.
constexpr ArgumentSpec kWindowMovieArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},         // 0
    {"play", VALUE_INTEGER, RANGE_ANY},      // 1
    {"x", VALUE_INTEGER, RANGE_ANY},         // 2
    {"y", VALUE_INTEGER, RANGE_ANY},         // 3
    {"width", VALUE_INTEGER, RANGE_ANY},     // 4
    {"height", VALUE_INTEGER, RANGE_ANY},    // 5
    {"volume", VALUE_INTEGER, RANGE_0_256},  // 6
};

// Slot 72, WindowMovieInfo.
constexpr ArgumentSpec kWindowMovieInfoArgs[] = {
    {"playing", VALUE_INTEGER, RANGE_ANY},  // 0
    {"x", VALUE_INTEGER, RANGE_ANY},        // 1
    {"y", VALUE_INTEGER, RANGE_ANY},        // 2
    {"width", VALUE_INTEGER, RANGE_ANY},    // 3
    {"height", VALUE_INTEGER, RANGE_ANY},   // 4
    {"volume", VALUE_INTEGER, RANGE_ANY},   // 5
    {"probe_file", VALUE_TEXT, RANGE_ANY},  // 6
    {"result", VALUE_INTEGER, RANGE_ANY},   // 7
};

// Slot 73, LayerMovie.
constexpr ArgumentSpec kLayerMovieArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"file", VALUE_TEXT, RANGE_ANY},       // 2
    {"width", VALUE_INTEGER, RANGE_ANY},   // 3
    {"height", VALUE_INTEGER, RANGE_ANY},  // 4
};

// Slot 75, MovieInfo.
constexpr ArgumentSpec kMovieInfoArgs[] = {
    {"playing", VALUE_INTEGER, RANGE_ANY},          // 0
    {"sample_position", VALUE_INTEGER, RANGE_ANY},  // 1
    {"height", VALUE_INTEGER, RANGE_ANY},           // 2
    {"volume", VALUE_INTEGER, RANGE_ANY},           // 3
    {"probe_file", VALUE_TEXT, RANGE_ANY},          // 4
    {"result", VALUE_INTEGER, RANGE_ANY},           // 5
};

// Slot 79, Return.
constexpr ArgumentSpec kReturnArgs[] = {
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

// Slot 86, SaveData.
constexpr ArgumentSpec kSaveDataArgs[] = {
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

// Slot 89, Sound.
constexpr ArgumentSpec kSoundArgs[] = {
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

// Slot 90, SoundDelete.
constexpr ArgumentSpec kSoundDeleteArgs[] = {
    {"name", VALUE_TEXT, RANGE_ANY},  // 0
};

// Slot 91, SoundInfo.
constexpr ArgumentSpec kSoundInfoArgs[] = {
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

// Slot 92, DeclareText.
constexpr ArgumentSpec kDeclareTextArgs[] = {
    {"target", VALUE_RAW, RANGE_ANY},         // 0
    {"initial_value", VALUE_RAW, RANGE_ANY},  // 1
};

// Slot 93, ScreenSettings.
constexpr ArgumentSpec kScreenSettingsArgs[] = {
    {"block_screensaver", VALUE_INTEGER, RANGE_ANY},  // 0
    {"run_in_background", VALUE_INTEGER, RANGE_ANY},  // 1
    {"width", VALUE_INTEGER, RANGE_ANY},              // 2
    {"height", VALUE_INTEGER, RANGE_ANY},             // 3
    {"timer1", VALUE_INTEGER, RANGE_ANY},             // 4
    {"timer2", VALUE_INTEGER, RANGE_ANY},             // 5
    {"timer3", VALUE_INTEGER, RANGE_ANY},             // 6
    {"timer4", VALUE_INTEGER, RANGE_ANY},             // 7
};

// Slot 94, ScriptInfo.
constexpr ArgumentSpec kScriptInfoArgs[] = {
    {"name", VALUE_INTEGER, RANGE_ANY},    // 0
    {"count", VALUE_INTEGER, RANGE_ANY},   // 1
    {"value", VALUE_INTEGER, RANGE_ANY},   // 2
    {"emote", VALUE_INTEGER, RANGE_ANY},   // 3
    {"index", VALUE_INTEGER, RANGE_ANY},   // 4
    {"result", VALUE_INTEGER, RANGE_ANY},  // 5
};

// Slot 95, Task.
constexpr ArgumentSpec kTaskArgs[] = {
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

// Slot 96, TaskEnd.
constexpr ArgumentSpec kTaskEndArgs[] = {
    {"path", VALUE_TEXT, RANGE_ANY},  // 0
};

// Slot 97, TaskInfo.
constexpr ArgumentSpec kTaskInfoArgs[] = {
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

// Slot 98, ReadTextFile.
constexpr ArgumentSpec kReadTextFileArgs[] = {
    {"file", VALUE_TEXT, RANGE_ANY},           // 0
    {"result", VALUE_INTEGER, RANGE_ANY},      // 1
    {"reset_text", VALUE_INTEGER, RANGE_ANY},  // 2
};

// Slot 100, TrayIcon.
constexpr ArgumentSpec kTrayIconArgs[] = {
    {"show", VALUE_INTEGER, RANGE_ANY},     // 0
    {"tip", VALUE_TEXT, RANGE_ANY},         // 1
    {"icon_layer", VALUE_TEXT, RANGE_ANY},  // 2
    {"menu", VALUE_TEXT, RANGE_ANY},        // 3
};

// Slot 102, Array.
constexpr ArgumentSpec kArrayArgs[] = {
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

// Slot 103, VariableInfo.
constexpr ArgumentSpec kVariableInfoArgs[] = {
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

// Slot 104, Wait.
constexpr ArgumentSpec kWaitArgs[] = {
    {"frames", VALUE_INTEGER, RANGE_ANY},        // 0
    {"milliseconds", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 105, Window.
constexpr ArgumentSpec kWindowArgs[] = {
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

// Slot 106, HideWindow.
constexpr ArgumentSpec kHideWindowArgs[] = {
    {"window", VALUE_INTEGER, RANGE_WINDOW},  // 0
};

// Slot 107, WindowInfo.
constexpr ArgumentSpec kWindowInfoArgs[] = {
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

// Slot 108, Text.
constexpr ArgumentSpec kTextArgs[] = {
    {"text", VALUE_RAW, RANGE_ANY},  // 0
};

// Slot 109, CellSet.
constexpr ArgumentSpec kCellSetArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"file", VALUE_TEXT, RANGE_ANY},       // 2
    {"cell", VALUE_INTEGER, RANGE_ANY},    // 3
};

// Slot 110, CellSetRelease.
constexpr ArgumentSpec kCellSetReleaseArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
};

// Slot 111, CellSetInfo.
constexpr ArgumentSpec kCellSetInfoArgs[] = {
    {"layer", VALUE_TEXT, RANGE_ANY},      // 0
    {"number", VALUE_INTEGER, RANGE_ANY},  // 1
    {"result", VALUE_INTEGER, RANGE_ANY},  // 2
    {"count", VALUE_INTEGER, RANGE_ANY},   // 3
    {"value1", VALUE_INTEGER, RANGE_ANY},  // 4
    {"value2", VALUE_INTEGER, RANGE_ANY},  // 5
    {"value3", VALUE_INTEGER, RANGE_ANY},  // 6
};

// Slot 112, TextValue.
constexpr ArgumentSpec kTextValueArgs[] = {
    {"value", VALUE_RAW, RANGE_ANY},  // 0
};

// Slot 116, System.
constexpr ArgumentSpec kSystemArgs[] = {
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

}  // namespace

// ORDER SLOT: row k is command slot k.
constexpr CommandSpec kStandardCommands[COMMAND_SLOT_COUNT] = {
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

namespace {

constexpr bool TableIsWellFormed() {
  for (int k = 0; k < COMMAND_SLOT_COUNT; ++k) {
    const CommandSpec& c = kStandardCommands[k];
    if (c.slot != k || c.name == nullptr || c.name[0] == '\0') return false;
    if (c.argCount > MAX_ARGUMENT_NUMBERS || (c.argCount > 0) != (c.args != nullptr)) return false;
    for (int j = 0; j < c.argCount; ++j) {
      const ArgumentSpec& a = c.args[j];
      if (a.name == nullptr || a.name[0] == '\0') return false;
      if (a.valueKind >= VALUE_KIND_COUNT || a.rangeKind >= RANGE_KIND_COUNT) return false;
    }
  }
  return true;
}
// Also catches a missing row: the array would end in a value-initialised
// entry with slot 0 and no name.
static_assert(TableIsWellFormed(), "every row k is slot k with valid names and kinds");

}  // namespace

// errno values of the Microsoft C run-time, numbered as its errno.h does.
const char* const kRuntimeErrorTexts[RUNTIME_ERROR_TEXT_COUNT] = {
    "No error",                             // 0
    "Operation not permitted",              // 1 EPERM
    "No such file or directory",            // 2 ENOENT
    "No such process",                      // 3 ESRCH
    "Interrupted function call",            // 4 EINTR
    "Input/output error",                   // 5 EIO
    "No such device or address",            // 6 ENXIO
    "Arg list too long",                    // 7 E2BIG
    "Exec format error",                    // 8 ENOEXEC
    "Bad file descriptor",                  // 9 EBADF
    "No child processes",                   // 10 ECHILD
    "Resource temporarily unavailable",     // 11 EAGAIN
    "Not enough space",                     // 12 ENOMEM
    "Permission denied",                    // 13 EACCES
    "Bad address",                          // 14 EFAULT
    "Unknown error",                        // 15
    "Resource device",                      // 16 EBUSY
    "File exists",                          // 17 EEXIST
    "Improper link",                        // 18 EXDEV
    "No such device",                       // 19 ENODEV
    "Not a directory",                      // 20 ENOTDIR
    "Is a directory",                       // 21 EISDIR
    "Invalid argument",                     // 22 EINVAL
    "Too many open files in system",        // 23 ENFILE
    "Too many open files",                  // 24 EMFILE
    "Inappropriate I/O control operation",  // 25 ENOTTY
    "Unknown error",                        // 26
    "File too large",                       // 27 EFBIG
    "No space left on device",              // 28 ENOSPC
    "Invalid seek",                         // 29 ESPIPE
    "Read-only file system",                // 30 EROFS
    "Too many links",                       // 31 EMLINK
    "Broken pipe",                          // 32 EPIPE
    "Domain error",                         // 33 EDOM
    "Result too large",                     // 34 ERANGE
    "Unknown error",                        // 35
    "Resource deadlock avoided",            // 36 EDEADLK
};

// The compiler fills the key map of a title; without one, key name number i
// is input slot i (0 any key, 1-7 mouse, 8-255 virtual-key codes).
const uint8_t kDefaultKeyMap[KEY_MAP_SIZE] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
    132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
    242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

namespace {

void AppendText(std::vector<uint8_t>* out, const char* text) {
  if (text) out->insert(out->end(), text, text + std::strlen(text));
  out->push_back(0);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, const char* b) {
  if (!b) return false;
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == '\0';
}

}  // namespace

std::vector<uint8_t> BuildCommandTableFile(std::span<const CommandSpec> commands,
                                           std::span<const char* const, RUNTIME_ERROR_TEXT_COUNT> errorTexts,
                                           std::span<const uint8_t, KEY_MAP_SIZE> keyMap) {
  std::vector<uint8_t> out(COMMAND_TABLE_HEADER_SIZE, 0);
  std::memcpy(out.data(), COMMAND_TABLE_KIND_TAG, 4);
  StoreLe32(out.data() + 4, COMMAND_TABLE_VERSION);
  StoreLe32(out.data() + 8, static_cast<uint32_t>(commands.size()));
  for (const CommandSpec& c : commands) {
    AppendText(&out, c.name);
    const uint8_t count = c.args ? c.argCount : 0;
    out.push_back(count);
    for (uint8_t j = 0; j < count; ++j) {
      AppendText(&out, c.args[j].name);
      out.push_back(c.args[j].valueKind);
      out.push_back(c.args[j].rangeKind);
    }
  }
  for (const char* text : errorTexts) AppendText(&out, text);
  out.insert(out.end(), keyMap.begin(), keyMap.end());
  return out;
}

std::vector<uint8_t> BuildCommandTableFile() {
  return BuildCommandTableFile(kStandardCommands, kRuntimeErrorTexts, kDefaultKeyMap);
}

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& c : kStandardCommands) {
    if (EqualIgnoringAsciiCase(name, c.name)) return &c;
  }
  return nullptr;
}

int FindArgument(const CommandSpec& command, std::string_view name) {
  if (!command.args) return -1;
  for (int j = 0; j < command.argCount; ++j) {
    if (EqualIgnoringAsciiCase(name, command.args[j].name)) return j;
  }
  return -1;
}

}  // namespace orv
