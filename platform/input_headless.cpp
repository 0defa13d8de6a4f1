// Headless input: no devices. Every call answers from HeadlessInputState,
// which tests fill frame by frame.
#include <cstring>

#include "platform/input.h"

namespace orv::platform {
namespace {

// The one state every headless call reads and writes; HeadlessInput hands tests a reference to
// this same object.
HeadlessInputState g_state;

void HeadlessKeyboard(uint8_t raw[256]) { std::memcpy(raw, g_state.keys, 256); }

bool HeadlessMouse(int32_t window, MouseState* out) {
  // An index outside 0-3, or a window not marked present, answers false and leaves *out as it was;
  // only window 0 exists initially.
  if (window < 0 || window >= 4 || !g_state.windowExists[window]) return false;
  *out = g_state.mouse[window];
  return true;
}

int32_t HeadlessJoystickInit() {
  g_state.joysticksUp = true;
  // A test that sets joystickCount to 20 sees 16 here, the same clamp the count call applies.
  return g_state.joystickCount < kMaxJoysticks ? g_state.joystickCount : kMaxJoysticks;
}
void HeadlessJoystickShutdown() { g_state.joysticksUp = false; }

int32_t HeadlessJoystickCount() {
  // Until init runs, or after shutdown, no joystick is reported, whatever joystickCount holds.
  if (!g_state.joysticksUp) return 0;
  return g_state.joystickCount < kMaxJoysticks ? g_state.joystickCount : kMaxJoysticks;
}

JoystickPosition HeadlessJoystickRead(int32_t j) {
  // Out-of-range or not-up reads return the default record: read false, both axes at rest, no
  // buttons.
  if (!g_state.joysticksUp || j < 0 || j >= HeadlessJoystickCount()) return JoystickPosition{};
  JoystickPosition p = g_state.joysticks[j];
  p.read = true;  // a present device always answers
  return p;
}

// Only the latest request is kept, so a test sees the last call and not how many were made.
void HeadlessShowCursor(bool shown) { g_state.cursorShown = shown ? 1 : 0; }

}  // namespace

const InputBackend kHeadlessInput = {
    "headless",           HeadlessKeyboard,         HeadlessMouse,
    HeadlessJoystickInit, HeadlessJoystickShutdown, HeadlessJoystickCount,
    HeadlessJoystickRead, HeadlessShowCursor,
};

HeadlessInputState& HeadlessInput() { return g_state; }
// Also clears joysticksUp and marks only window 0 present again.
void ResetHeadlessInput() { g_state = HeadlessInputState{}; }

}  // namespace orv::platform
