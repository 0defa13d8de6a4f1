// Engine values that the system variables read and write but whose owning
// subsystems (input, windows, text output, layers, sound, menus, save
// folders, the pause command) fill them in: the input table, the window
// requests, the last key, button and menu command, the dropped files, the
// text-state buffers, the current paths of the layer, sound and menu trees,
// the save folder and the script timers' switches. Each subsystem takes its
// members over when it is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

inline constexpr int32_t kInputSlots = 1024;
inline constexpr int32_t kJoystickFirstSlot = 384;  // joystick j, item k: 384 + 36 * j + k
inline constexpr int32_t kJoystickSlots = 36;       // up, down, left, right, buttons 1-32
inline constexpr int32_t kJoystickCount = 16;
inline constexpr int32_t kWindowCount = 4;
inline constexpr int32_t kScriptTimers = 4;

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

struct SystemState {
  InputKeyTable input;

  // Files dropped on a window. The count is what scripts read and write
  // (variable 15); names beyond the list read as empty. Both are replaced
  // under EngineLock.
  int64_t droppedFileCount = 0;
  std::vector<std::string> droppedFiles;  // CP932

  // Requests from the windows' system menus: window number + 1, 0 none
  // (close: 1 after the close box). Variables 117-120.
  uint8_t maximiseRequest = 0;
  uint8_t minimiseRequest = 0;
  uint8_t closeRequest = 0;
  uint8_t captionRequest = 0;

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
  // Pointer outside window w's client, and outside it plus the margins.
  bool mouseOutside[kWindowCount] = {};
  bool mouseFarOutside[kWindowCount] = {};

  int64_t menuCommand = 0;  // last menu command identifier (132)
  int64_t lastKey = 0;      // last virtual-key code (145)
  int64_t lastButton = 0;   // 1 left, 2 right, 4 middle (146)
  // Mouse position per window: window 0 in game co-ordinates, the others in
  // client co-ordinates.
  int32_t mouseX[kWindowCount] = {};
  int32_t mouseY[kWindowCount] = {};

  // The text state's two buffers: the collected text and one code per
  // character (variables 122, 123).
  std::string textBuffer;
  std::string codeBuffer;

  // Current paths of the trees other than the task tree (128, 129, 131).
  std::string layerPath;
  std::string soundPath;
  std::string menuPath;

  std::string saveFolder;  // the save folder in use, CP932 (105)
  uint8_t SaveFolderMode = 0;
  uint8_t DirectXVersion = 9;  // what the probe finds on a current system

  // Script timers 1-4: while a run switch is off the timer reads its frozen
  // time instead of the clock.
  bool timerRunning[kScriptTimers] = {true, true, true, true};
  uint32_t timerFrozen[kScriptTimers] = {};
};

// The section of the engine state block that holds these values.
extern SystemState* g_systemSection;
inline SystemState& SystemValues() { return *g_systemSection; }

}  // namespace orv
