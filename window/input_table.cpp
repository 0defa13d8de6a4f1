// The per-frame input table update and the physical-key mapping.
#include "window/input_table.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <cstring>

namespace orv {

// ORDER KEYS: the update order of the keyboard slots.
const uint8_t kMonitoredKeys[kMonitoredKeyCount] = {
    8,   9,   13,  16,  17,  18,  19,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,  44,  45,  46,
    47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  65,  66,  67,  68,  69,  70,  71,  72,  73,
    74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  96,  97,  98,
    99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
    119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 144, 145, 160,
    161, 162, 163, 164, 165, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226,
};

namespace {

constexpr uint8_t kDown = 0x80;

void RunSlots(InputKeyTable* t, int32_t first, int32_t count) {
  for (int32_t s = first; s < first + count; ++s) UpdateKeySlot(t, s);
}

// Scancode -> virtual key. Punctuation follows the Japanese (JIS) layout by
// position, since that is the keyboard the titles were written for.
struct KeyRow {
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

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> MakeScancodeTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (const KeyRow& r : kKeyRows) t[r.scancode] = r.vk;
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(97 + i);
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(112 + i);
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(124 + i);
  return t;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScancodeToKey = MakeScancodeTable();

}  // namespace

void UpdateKeySlot(InputKeyTable* t, int32_t slot) {
  if (slot < 0 || slot >= kInputSlots) return;
  const bool down = t->raw[slot] >= kDown;
  if (t->state[slot] == KEY_DOWN) {
    if (down) {
      ++t->frames[slot];
    } else {
      t->frames[slot] = -1;
      t->state[slot] = KEY_UP;
    }
  } else if (down) {
    t->frames[slot] = 1;
    t->state[slot] = KEY_DOWN;
    ++t->presses[slot];
  } else {
    --t->frames[slot];
  }
}

void StoreKeySnapshot(InputKeyTable* t, const uint8_t raw[256], bool windowActive) {
  if (!windowActive) {
    std::memset(t->raw, 0, sizeof t->raw);
    return;
  }
  std::memcpy(t->raw, raw, 256);
}

void StoreJoystickPosition(InputKeyTable* t, int32_t joystick, const JoystickPosition& p) {
  if (joystick < 0 || joystick >= kJoystickCount) return;
  uint8_t* raw = t->raw + kJoystickFirstSlot + kJoystickSlots * joystick;
  // The vertical axis comes first: up, down, left, right.
  raw[0] = p.y < kJoystickCentre ? kDown : 0;
  raw[1] = p.y > kJoystickCentre ? kDown : 0;
  raw[2] = p.x < kJoystickCentre ? kDown : 0;
  raw[3] = p.x > kJoystickCentre ? kDown : 0;
  for (int n = 0; n < 32; ++n) raw[4 + n] = (p.buttons >> n) & 1 ? kDown : 0;
}

void UpdateInput(InputKeyTable* t, const InputFrame& f) {
  if (f.mouseEnabled && f.windowActive) {
    static constexpr int32_t kMouseSlots[] = {SLOT_LEFT,     SLOT_RIGHT,      SLOT_MIDDLE,
                                              SLOT_WHEEL_UP, SLOT_WHEEL_DOWN, SLOT_MOVED};
    if (f.farOutside) {
      // A button held from inside may still be released out here; nothing
      // new starts.
      for (int32_t s : kMouseSlots)
        if (t->frames[s] <= 0) t->raw[s] = 0;
    } else {
      if (f.wheelDelta < 0) t->raw[SLOT_WHEEL_DOWN] = kDown;
      if (f.wheelDelta > 0) t->raw[SLOT_WHEEL_UP] = kDown;
      t->raw[SLOT_MOVED] = f.moved ? kDown : 0;
    }
    RunSlots(t, SLOT_LEFT, 7);
  }
  if (f.keyboardEnabled) {
    bool any = false;
    for (uint8_t key : kMonitoredKeys) {
      UpdateKeySlot(t, key);
      any = any || t->raw[key] >= kDown;
    }
    t->raw[SLOT_ANY_KEY] = any ? kDown : 0;
    UpdateKeySlot(t, SLOT_ANY_KEY);
  }
  if (f.joystickEnabled) {
    const int32_t count = f.joystickCount < kJoystickCount ? f.joystickCount : kJoystickCount;
    for (int32_t j = 0; j < count; ++j) {
      // A device that did not answer keeps its last raw bytes.
      if (f.joysticks[j].read) StoreJoystickPosition(t, j, f.joysticks[j]);
      RunSlots(t, kJoystickFirstSlot + kJoystickSlots * j, kJoystickSlots);
    }
  }
}

bool SetKeyCounter(InputKeyTable* t, int32_t slot, int64_t value) {
  if (slot < 0 || slot >= kInputSlots) return false;
  const bool down = t->state[slot] == KEY_DOWN;
  t->frames[slot] = (down ? value > 0 : value < 0) ? value : 0;
  return true;
}

uint8_t VirtualKeyOfScancode(int32_t scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kScancodeToKey[scancode];
}

uint8_t GenericModifierOf(uint8_t vk) {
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
  std::memset(raw, 0, 256);
  if (state) {
    const int32_t n = count < SDL_NUM_SCANCODES ? count : SDL_NUM_SCANCODES;
    for (int32_t sc = 0; sc < n; ++sc) {
      if (!state[sc]) continue;
      const uint8_t vk = kScancodeToKey[sc];
      if (vk == 0) continue;
      raw[vk] = kDown;
      if (const uint8_t generic = GenericModifierOf(vk)) raw[generic] = kDown;
    }
  }
  if (mouseButtons & 1) raw[SLOT_LEFT] = kDown;
  if (mouseButtons & 2) raw[SLOT_MIDDLE] = kDown;
  if (mouseButtons & 4) raw[SLOT_RIGHT] = kDown;
}

uint32_t JoystickAxisPosition(int16_t axis) {
  const int32_t v = int32_t{axis} + static_cast<int32_t>(kJoystickCentre);
  return v < 0 ? 0u : static_cast<uint32_t>(v);
}

}  // namespace orv
