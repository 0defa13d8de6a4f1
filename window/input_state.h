// The input's section of the engine state block: the per-frame state of
// every virtual key, the input sources, the pointer, the wheel, the
// joysticks, the last key and button, and the files dropped on a window.
// The window procedure latches what arrives between frames; the snapshot
// and the tick's input step turn it into the frame counters scripts read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/layers.h"
#include "platform/input.h"

namespace orv {

inline constexpr int32_t kInputSlots = 1024;
inline constexpr int32_t kJoystickFirstSlot = 384;  // joystick j, item k: 384 + 36 * j + k
inline constexpr int32_t kJoystickSlots = 36;       // up, down, left, right, buttons 1-32
inline constexpr int32_t kJoystickCount = 16;

enum KeyState : uint8_t {
  KEY_UP = 0,
  KEY_DOWN = 2,
};

// The per-frame state of every virtual key: keyboard, mouse buttons and
// wheel, joysticks.
struct InputKeyTable {
  uint8_t raw[kInputSlots] = {};    // bit 7: down, as the snapshot saw it
  uint8_t state[kInputSlots] = {};  // KeyState
  // Positive: frames held (1 on the frame of the press); negative: frames
  // since the release.
  int64_t frames[kInputSlots] = {};
  uint64_t presses[kInputSlots] = {};  // scripts see the bits as signed
};

struct InputState {
  InputKeyTable keys;

  // Latched by the window procedure between frames, consumed by the
  // per-frame input update.
  int16_t wheelDelta = 0;   // high word of the last wheel message
  bool mouseMoved = false;  // the pointer moved since the last frame
  // Input sources (command slot 49); the joystick switch comes from the
  // configuration.
  bool keyboardEnabled = true;
  bool mouseEnabled = true;
  bool joystickEnabled = false;
  int32_t joystickCount = 0;
  bool joystickRead[kJoystickCount] = {};
  // The backend the joystick start-up brought up (null: none), so the
  // shutdown undoes the same one.
  const platform::InputBackend* joystickBackend = nullptr;
  // The joysticks as the last snapshot read them, for the next input step.
  platform::JoystickPosition joysticks[kJoystickCount];
  // Pointer outside window w's client, and outside it plus the margins.
  bool mouseOutside[kWindowCount] = {};
  bool mouseFarOutside[kWindowCount] = {};
  // Mouse position per window: window 0 in game co-ordinates, the others in
  // client co-ordinates (variables 133-142).
  int32_t mouseX[kWindowCount] = {};
  int32_t mouseY[kWindowCount] = {};

  int64_t lastKey = 0;     // last virtual-key code (145)
  int64_t lastButton = 0;  // 1 left, 2 right, 4 middle (146)

  // Files dropped on a window. The count is what scripts read and write
  // (variable 15); names beyond the list read as empty. Both are replaced
  // under EngineLock.
  int64_t droppedFileCount = 0;
  std::vector<std::string> droppedFiles;  // CP932
};

// The input's section of the engine state block.
extern InputState* g_inputSection;
inline InputState& Input() { return *g_inputSection; }

}  // namespace orv
