// Input backend selection and the joystick axis conversion both backends use.
#include "platform/input.h"

#include "platform/display.h"

namespace orv::platform {

const InputBackend* CurrentInput() { return IsHeadless() ? &kHeadlessInput : &kSdlInput; }

uint32_t JoystickAxisPosition(int16_t axis) {
  // joyGetPosEx's range is 0..0xFFFF with 0x7FFF at rest; SDL's rest is 0.
  const int32_t v = int32_t{axis} + static_cast<int32_t>(kJoystickCentre);
  return v < 0 ? 0u : static_cast<uint32_t>(v);
}

}  // namespace orv::platform
