// The input backend: what stands in for GetKeyboardState, the cursor
// position and the joystick API. One record of function pointers per
// backend; the SDL one reads the devices, the headless one answers with
// whatever a test put into its state.
#pragma once

#include <cstdint>

namespace orv::platform {

inline constexpr int32_t kMaxJoysticks = 16;

// Joystick axis positions: exactly this value is the rest position; below
// is up/left, above is down/right (no dead zone).
inline constexpr uint32_t kJoystickCentre = 0x7FFF;

struct JoystickPosition {
  bool read = false;  // the device answered this frame
  uint32_t x = kJoystickCentre;
  uint32_t y = kJoystickCentre;
  uint32_t buttons = 0;  // bit n: button n + 1
};

// The pointer as one engine window sees it.
struct MouseState {
  int32_t x = 0, y = 0;                       // client co-ordinates (may lie outside)
  int32_t clientWidth = 0, clientHeight = 0;  // the client area's size
  bool inside = false;                        // the pointer is over the client area
};

struct InputBackend {
  const char* name;
  // Fills the 256 raw bytes (bit 7 = down) indexed by virtual key: keys with
  // both their left/right and generic modifier codes, and the mouse buttons
  // (slots 1, 2, 4), held now or pressed since the last call (a tap between
  // two calls reads as down once).
  void (*keyboard)(uint8_t raw[256]);
  // The pointer relative to engine window `window` (0-3); false when that
  // window does not exist here (*out untouched).
  bool (*mouse)(int32_t window, MouseState* out);
  // Brings the joystick devices up; call on the main thread. Returns the
  // number of joysticks present. Undone by joystickShutdown; both may be
  // called again.
  int32_t (*joystickInit)();
  void (*joystickShutdown)();
  // Joysticks present now (at most kMaxJoysticks).
  int32_t (*joystickCount)();
  // Position and buttons of joystick j (a button pressed since the last
  // read counts as held, as for keys); read = false when it does not
  // answer (a device unplugged since the last frame). A device plugged in
  // or out is reopened here, on the next read.
  JoystickPosition (*joystickRead)(int32_t j);
  // Hides or shows the mouse pointer over the engine's windows.
  void (*showCursor)(bool shown);
};

extern const InputBackend kSdlInput;
extern const InputBackend kHeadlessInput;

// The backend that matches the display: SDL when the display is SDL's,
// headless otherwise.
const InputBackend* CurrentInput();

// Which SDL window is engine window w (its SDL window id; 0 = none). The
// window code tells the SDL backend when it creates or destroys a window;
// without it the window with mouse focus stands in for window 0.
void SetInputWindow(int32_t window, uint32_t sdlWindowId);

// An SDL axis value (-32768..32767, rest 0) as a joystick position (rest
// 0x7FFF).
uint32_t JoystickAxisPosition(int16_t axis);

// The state the headless backend reports; tests write it directly.
struct HeadlessInputState {
  uint8_t keys[256] = {};  // raw bytes as the keyboard call returns them
  MouseState mouse[4] = {};
  bool windowExists[4] = {true, false, false, false};
  int32_t joystickCount = 0;
  JoystickPosition joysticks[kMaxJoysticks] = {};
  bool joysticksUp = false;
  int32_t cursorShown = -1;  // last showCursor request: 0 hide, 1 show, -1 none
};
HeadlessInputState& HeadlessInput();
// Back to the initial state (no keys, pointer at 0,0 outside, no joysticks).
void ResetHeadlessInput();

}  // namespace orv::platform
