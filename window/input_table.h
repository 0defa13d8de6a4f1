// The per-frame input table: how the snapshot of "down" states turns into
// each slot's frame counter and press count, and the joystick slots. Works
// on the input's key table; no window needed. The physical-key mapping
// lives with the input backend (platform/keymap.h) and is reachable from
// here under its old names.
#pragma once

#include <cstdint>

#include "platform/input.h"
#include "platform/keymap.h"
#include "window/input_state.h"

namespace orv {

// The keyboard slots the frame update runs, in order (8..255, 117 keys).
inline constexpr int32_t kMonitoredKeyCount = 117;
extern const uint8_t kMonitoredKeys[kMonitoredKeyCount];

// Mouse slots: 1 left, 2 right, 4 middle, 5 wheel up, 6 wheel down, 7 moved
// (3 runs with them and is never pressed).
enum MouseSlot : int32_t {
  SLOT_ANY_KEY = 0,
  SLOT_LEFT = 1,
  SLOT_RIGHT = 2,
  SLOT_MIDDLE = 4,
  SLOT_WHEEL_UP = 5,
  SLOT_WHEEL_DOWN = 6,
  SLOT_MOVED = 7,
};

// Joystick positions come from the input backend: exactly kJoystickCentre
// is the rest position; below is up/left, above is down/right.
using platform::JoystickAxisPosition;
using platform::JoystickPosition;
using platform::kJoystickCentre;
static_assert(platform::kMaxJoysticks == kJoystickCount, "the backend reads every joystick of the table");

// The physical-key mapping (platform/keymap.h).
using platform::BuildKeySnapshot;
using platform::GenericModifierOf;
using platform::VirtualKeyOfScancode;

// Everything one frame's update needs besides the raw bytes the snapshot
// already put in the table.
struct InputFrame {
  bool windowActive = false;  // some engine window is active
  bool keyboardEnabled = true;
  bool mouseEnabled = true;
  bool joystickEnabled = false;
  bool farOutside = false;    // pointer outside the client plus margins
  int16_t wheelDelta = 0;     // since the last frame
  bool moved = false;         // the pointer moved since the last frame
  int32_t joystickCount = 0;  // 0..kJoystickCount
  JoystickPosition joysticks[kJoystickCount];
};

// The frame-counter rule for one slot, from its key state and raw byte:
// up+released: counter - 1; up+down: counter 1, state down, one more press;
// down+released: counter -1, state up; down+down: counter + 1.
void UpdateKeySlot(InputKeyTable* table, int32_t slot);

// Stores the snapshot's raw bytes of slots 0..255 (bit 7 = down), indexed by
// virtual key. With no engine window active all 1024 raw bytes are cleared.
void StoreKeySnapshot(InputKeyTable* table, const uint8_t raw[256], bool windowActive);

// Raw bytes of joystick j's 36 slots from its position and buttons.
void StoreJoystickPosition(InputKeyTable* table, int32_t joystick, const JoystickPosition& p);

// The tick's input steps: mouse slots, keyboard slots with the any-key slot,
// joystick slots. The caller clears its moved flag and wheel delta after.
void UpdateInput(InputKeyTable* table, const InputFrame& frame);

// A script's assignment to a slot's counter: kept when its sign matches the
// key (positive while down, negative while up), else 0. False for a slot
// outside the table.
bool SetKeyCounter(InputKeyTable* table, int32_t slot, int64_t value);

}  // namespace orv
