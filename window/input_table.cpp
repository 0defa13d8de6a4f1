// The per-frame input table update.
#include "window/input_table.h"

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

// Only bit 7 of a raw byte decides: any value from 0x80 up reads as down, whatever the low bits
// hold.
constexpr uint8_t kDown = 0x80;

void RunSlots(InputKeyTable* t, int32_t first, int32_t count) {
  for (int32_t s = first; s < first + count; ++s) UpdateKeySlot(t, s);
}

}  // namespace

void UpdateKeySlot(InputKeyTable* t, int32_t slot) {
  if (slot < 0 || slot >= kInputSlots) return;
  const bool down = t->raw[slot] >= kDown;
  // Example: a key held three frames reads 1, 2, 3, then -1, -2 after the release; presses grows
  // once, on the first frame.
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
    // A slot never pressed starts at 0 with state KEY_UP, so its first update gives -1.
    --t->frames[slot];
  }
}

void StoreKeySnapshot(InputKeyTable* t, const uint8_t raw[256], bool windowActive) {
  // With no window active every slot, joystick ones included, reads as released on the next
  // update.
  if (!windowActive) {
    std::memset(t->raw, 0, sizeof t->raw);
    return;
  }
  // Only slots 0..255 come from the snapshot; joystick bytes from 384 on are left for
  // StoreJoystickPosition.
  std::memcpy(t->raw, raw, 256);
}

void StoreJoystickPosition(InputKeyTable* t, int32_t joystick, const JoystickPosition& p) {
  if (joystick < 0 || joystick >= kJoystickCount) return;
  // Example: joystick 2 starts at slot 384 + 72 = 456, so its button bit 0 lands on slot 460.
  uint8_t* raw = t->raw + kJoystickFirstSlot + kJoystickSlots * joystick;
  // The vertical axis comes first: up, down, left, right.
  raw[0] = p.y < kJoystickCentre ? kDown : 0;
  raw[1] = p.y > kJoystickCentre ? kDown : 0;
  raw[2] = p.x < kJoystickCentre ? kDown : 0;
  raw[3] = p.x > kJoystickCentre ? kDown : 0;
  for (int n = 0; n < 32; ++n) raw[4 + n] = (p.buttons >> n) & 1 ? kDown : 0;
}

void UpdateInput(InputKeyTable* t, const InputFrame& f) {
  // While disabled or with no window active the mouse slots are not run, so their counters stay
  // where they were.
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
    // Slots 1 through 7 in order, 3 included.
    RunSlots(t, SLOT_LEFT, 7);
  }
  if (f.keyboardEnabled) {
    bool any = false;
    for (uint8_t key : kMonitoredKeys) {
      UpdateKeySlot(t, key);
      // Set while any monitored key is held, not only on a press.
      any = any || t->raw[key] >= kDown;
    }
    t->raw[SLOT_ANY_KEY] = any ? kDown : 0;
    UpdateKeySlot(t, SLOT_ANY_KEY);
  }
  if (f.joystickEnabled) {
    // At most kJoystickCount devices; a zero or negative count runs none.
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
  // Example: while down, 5 stays 5 and -3 becomes 0; while up, -10 stays and 4 becomes 0.
  t->frames[slot] = (down ? value > 0 : value < 0) ? value : 0;
  return true;
}

}  // namespace orv
