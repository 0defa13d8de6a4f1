// The input subsystem's frame hooks and start-up: the snapshot taken before
// each tick (keyboard, latched mouse buttons, pointer positions, joysticks,
// all through the input backend), the tick's input step that turns it into
// frame counters, the joystick start-up row, and the input-source switches
// of command slot 49.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/input.h"

namespace orv {

// Where the pointer is as scripts see window 0.
struct GameMouse {
  int32_t x = 0, y = 0;    // game co-ordinates
  bool outside = true;     // outside the client area
  bool farOutside = true;  // outside the client area widened by the picture's margins
};

// Maps window 0's pointer into game co-ordinates: the picture offset is
// taken off, then the position is scaled from the display size to the game
// size when the picture is shown at another size (64-bit arithmetic,
// truncating, clamped to 32 bits).
GameMouse MapMouseToGame(const platform::MouseState& m, int32_t pictureOffsetX, int32_t pictureOffsetY,
                         int32_t gameWidth, int32_t gameHeight, int32_t displayWidth, int32_t displayHeight);

// hooks.takeInputSnapshot (main thread, before each tick): raw bytes of
// slots 0..255 from the backend with the mouse buttons the window procedure
// latched since the last tick ORed in (all cleared with no engine window
// active), each window's pointer position and outside flags, and the
// joysticks' positions for the next input step.
void TakeInputSnapshot();

// hooks.inputStep (inside the tick): runs the frame counters over the
// snapshot with the enabled sources, then consumes the moved flag, the wheel
// delta and the button latches; finally a minimised window loses its active
// flag, the suspension follows the main window's activity, and a picture
// drag asked for by last frame's click begins.
void UpdateInputStep();

// Puts both hooks into the frame tick.
void InstallInputHooks();

// Start-up row "joysticks": brings the backend's joysticks up; the count
// (at most 16) and whether joystick input starts enabled. Always STEP_OK.
int StartJoysticks();
// Undoes StartJoysticks; safe when it never ran.
void StopJoysticks();

// Command slot 49's effect: each source given is switched on (nonzero) or
// off (0); switching the mouse off while on hides the pointer, switching it
// on while off shows it again.
void SetInputSources(std::optional<int64_t> keyboard, std::optional<int64_t> joystick, std::optional<int64_t> mouse);

}  // namespace orv
