// The physical-key mapping and the keyboard snapshot built from SDL's state.
#include "platform/keymap.h"

#include <SDL_scancode.h>

#include <array>
#include <cstring>

namespace orv::platform {
namespace {

// Bit 7 is the only bit written; every byte that is not down stays 0.
constexpr uint8_t kDown = 0x80;
// The mouse-button slots of the snapshot (virtual keys 1, 2 and 4).
constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

// Scancode -> virtual key. Punctuation follows the Japanese (JIS) layout by
// position, since that is the keyboard the titles were written for.
struct KeyRow {
  // Two rows may give the same virtual key (both Enter keys give 13), so either key sets the same
  // byte.
  SDL_Scancode scancode;
  uint8_t vk;
};
constexpr KeyRow kKeyRows[] = {
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_INTERNATIONAL2, 21},  // katakana/hiragana
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_INTERNATIONAL4, 28},  // henkan (convert)
    {SDL_SCANCODE_INTERNATIONAL5, 29},  // muhenkan (non-convert)
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_COMMA, 108},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_APOSTROPHE, 186},      // JIS ":*"
    {SDL_SCANCODE_SEMICOLON, 187},       // JIS ";+"
    {SDL_SCANCODE_COMMA, 188},           // ",<"
    {SDL_SCANCODE_MINUS, 189},           // "-="
    {SDL_SCANCODE_PERIOD, 190},          // ".>"
    {SDL_SCANCODE_SLASH, 191},           // "/?"
    {SDL_SCANCODE_LEFTBRACKET, 192},     // JIS "@`"
    {SDL_SCANCODE_RIGHTBRACKET, 219},    // JIS "[{"
    {SDL_SCANCODE_INTERNATIONAL3, 220},  // JIS yen "\|"
    {SDL_SCANCODE_BACKSLASH, 221},       // JIS "]}" (reported as backslash or non-US hash)
    {SDL_SCANCODE_NONUSHASH, 221},
    {SDL_SCANCODE_EQUALS, 222},          // JIS "^~"
    {SDL_SCANCODE_INTERNATIONAL1, 226},  // JIS ro "\_"
    {SDL_SCANCODE_NONUSBACKSLASH, 226},  // the ISO key at the same place
    {SDL_SCANCODE_GRAVE, 243},           // JIS hankaku/zenkaku
};

// Rows are written first, then the contiguous runs; scancodes in neither stay 0, meaning no key.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> MakeScancodeTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (const KeyRow& r : kKeyRows) t[r.scancode] = r.vk;
  // Letters take their upper-case code, so SDL_SCANCODE_A + 2 gives 'C', 67.
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  // Only 1-9 run here; SDL places 0 after 9, so it comes from its own row.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  // Keypad 1-9 give 97-105; keypad 0 follows keypad 9 in SDL and has its own row, 96.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(97 + i);
  // F1-F12 give 112-123 and F13-F24 continue at 124-135.
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(112 + i);
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(124 + i);
  return t;
}
// Built at compile time, so lookups never run the loops.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScancodeToKey = MakeScancodeTable();

}  // namespace

uint8_t VirtualKeyOfScancode(int32_t scancode) {
  // A scancode out of range answers 0, the same as an unmapped one.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kScancodeToKey[scancode];
}

uint8_t GenericModifierOf(uint8_t vk) {
  // Left and right of each pair share one generic code, e.g. 163 right control gives 17.
  switch (vk) {
    case 160:
    case 161:
      return 16;
    case 162:
    case 163:
      return 17;
    case 164:
    case 165:
      return 18;
    default:
      return 0;
  }
}

void BuildKeySnapshot(const uint8_t* state, int32_t count, uint32_t mouseButtons, uint8_t raw[256]) {
  // Cleared first so a key released since the last snapshot never stays down.
  std::memset(raw, 0, 256);
  if (state) {
    // A count past SDL's table size is clipped; a null state leaves only the mouse buttons.
    const int32_t n = count < SDL_NUM_SCANCODES ? count : SDL_NUM_SCANCODES;
    for (int32_t sc = 0; sc < n; ++sc) {
      if (!state[sc]) continue;
      const uint8_t vk = kScancodeToKey[sc];
      // Unmapped scancodes are skipped, so raw[0] is never set.
      if (vk == 0) continue;
      raw[vk] = kDown;
      // Right control, for example, sets both raw[163] and raw[17].
      if (const uint8_t generic = GenericModifierOf(vk)) raw[generic] = kDown;
    }
  }
  if (mouseButtons & 1) raw[kLeftButton] = kDown;
  // SDL's middle bit goes to slot 4 and its right bit to slot 2, matching the virtual-key order 1
  // left, 2 right, 4 middle.
  if (mouseButtons & 2) raw[kMiddleButton] = kDown;
  if (mouseButtons & 4) raw[kRightButton] = kDown;
}

}  // namespace orv::platform
