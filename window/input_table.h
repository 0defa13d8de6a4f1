// The per-frame input table: how the snapshot of "down" states turns into
// each slot's frame counter and press count, the joystick slots, and the
// mapping of physical keys (SDL scancodes) to the Windows virtual-key
// numbers scripts use. Works on the table in SystemState; no window needed.
#pragma once

#include <cstdint>

#include "script/system_state.h"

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

// Joystick axis positions: exactly this value is the rest position; below
// is up/left, above is down/right (no dead zone).
inline constexpr uint32_t kJoystickCentre = 0x7FFF;

struct JoystickPosition {
  bool read = false;  // the device answered this frame
  uint32_t x = kJoystickCentre;
  uint32_t y = kJoystickCentre;
  uint32_t buttons = 0;  // bit n: button n + 1
};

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

// The virtual key of an SDL scancode (0: none). Keys of the Japanese
// keyboard map by position to what a Japanese layout reports there; left
// and right modifiers give their own codes (160-165).
uint8_t VirtualKeyOfScancode(int32_t scancode);

// The generic modifier of a left/right one (16 shift, 17 control, 18 alt),
// or 0.
uint8_t GenericModifierOf(uint8_t virtualKey);

// Builds the 256 raw bytes from SDL's keyboard state (indexed by scancode,
// nonzero = down) and SDL's mouse button mask (bit 0 left, 1 middle, 2 right).
void BuildKeySnapshot(const uint8_t* scancodeState, int32_t scancodeCount, uint32_t mouseButtons, uint8_t raw[256]);

// An SDL axis value (-32768..32767, rest 0) as a joystick position (rest
// 0x7FFF).
uint32_t JoystickAxisPosition(int16_t axis);

}  // namespace orv
