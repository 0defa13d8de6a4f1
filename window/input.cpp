// The input frame hooks, the joystick start-up and the input-source
// switches.
#include "window/input.h"

#include <mutex>

#include "runtime/runtime_state.h"
#include "runtime/step_result.h"
#include "window/input_state.h"
#include "window/input_table.h"
#include "window/windows.h"

namespace orv {

InputState* g_inputSection = nullptr;

namespace {

constexpr uint8_t kDown = 0x80;
// The button slots the window procedure latches on a button-down message.
constexpr int32_t kButtonSlots[] = {SLOT_LEFT, SLOT_RIGHT, SLOT_MIDDLE};

int32_t ClampTo32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// One axis of the game mapping: offset off, then display size -> game size.
int32_t MapAxis(int32_t client, int32_t offset, int32_t game, int32_t display) {
  int64_t v = int64_t{client} - offset;
  if (display > 0 && display != game) v = v * game / display;
  return ClampTo32(v);
}

void SnapshotMouse(const platform::InputBackend* in, const RuntimeState& c, InputState* s) {
  for (int32_t w = 0; w < kWindowCount; ++w) {
    platform::MouseState m;
    if (!in->mouse(w, &m)) {
      // No such window: nothing of it can be pointed at.
      s->mouseOutside[w] = s->mouseFarOutside[w] = true;
      continue;
    }
    if (w == 0) {
      const GameMouse g = MapMouseToGame(m, Windows().PictureOffsetX, Windows().PictureOffsetY, c.GameScreenWidth,
                                         c.GameScreenHeight, Windows().DisplayWidth, Windows().DisplayHeight);
      s->mouseX[0] = g.x;
      s->mouseY[0] = g.y;
      s->mouseOutside[0] = g.outside;
      s->mouseFarOutside[0] = g.farOutside;
    } else {
      // Sub-windows show their picture unscaled at the client's origin.
      s->mouseX[w] = m.x;
      s->mouseY[w] = m.y;
      s->mouseOutside[w] = s->mouseFarOutside[w] = !m.inside;
    }
  }
}

void SnapshotJoysticks(InputState* s) {
  if (!s->joystickBackend) return;
  // Devices come and go; the count follows them, within the table.
  int32_t count = s->joystickBackend->joystickCount();
  if (count < 0) count = 0;
  if (count > kJoystickCount) count = kJoystickCount;
  s->joystickCount = count;
  if (!s->joystickEnabled) return;
  for (int32_t j = 0; j < count; ++j) s->joysticks[j] = s->joystickBackend->joystickRead(j);
}

}  // namespace

GameMouse MapMouseToGame(const platform::MouseState& m, int32_t offsetX, int32_t offsetY, int32_t gameWidth,
                         int32_t gameHeight, int32_t displayWidth, int32_t displayHeight) {
  GameMouse g;
  g.x = MapAxis(m.x, offsetX, gameWidth, displayWidth);
  g.y = MapAxis(m.y, offsetY, gameHeight, displayHeight);
  g.outside = !m.inside;
  // The margins around the picture (the offset) widen the client on each
  // side; a button held from inside is still tracked out to there.
  const int64_t mx = offsetX > 0 ? offsetX : 0, my = offsetY > 0 ? offsetY : 0;
  g.farOutside = m.x < -mx || m.y < -my || m.x >= int64_t{m.clientWidth} + mx || m.y >= int64_t{m.clientHeight} + my;
  return g;
}

void TakeInputSnapshot() {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);  // the tick may run on its own thread
  InputState& s = Input();
  const platform::InputBackend* in = platform::CurrentInput();
  uint8_t raw[256];
  in->keyboard(raw);
  // A click latched by the window procedure counts even when the button is
  // up again by now; a button still held stays down from the backend.
  for (int32_t slot : kButtonSlots) raw[slot] |= s.keys.raw[slot] & kDown;
  StoreKeySnapshot(&s.keys, raw, Windows().ActiveWindowIndex >= 0);
  SnapshotMouse(in, Runtime(), &s);
  SnapshotJoysticks(&s);
}

void UpdateInputStep() {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  InputState& s = Input();
  const int32_t active = Windows().ActiveWindowIndex;
  InputFrame f;
  f.windowActive = active >= 0;
  f.keyboardEnabled = s.keyboardEnabled;
  f.mouseEnabled = s.mouseEnabled;
  f.joystickEnabled = s.joystickEnabled;
  f.farOutside = s.mouseFarOutside[active >= 0 && active < kWindowCount ? active : 0];
  f.wheelDelta = s.wheelDelta;
  f.moved = s.mouseMoved;
  f.joystickCount = s.joystickCount < kJoystickCount ? s.joystickCount : kJoystickCount;
  for (int32_t j = 0; j < f.joystickCount; ++j) {
    f.joysticks[j] = s.joysticks[j];
    s.joysticks[j].read = false;  // each reading is used once
  }
  UpdateInput(&s.keys, f);
  if (f.joystickEnabled)
    for (int32_t j = 0; j < f.joystickCount; ++j) s.joystickRead[j] = f.joysticks[j].read;
  s.mouseMoved = false;
  s.wheelDelta = 0;
  // The latches are used; a button still held comes back with the next
  // snapshot.
  for (int32_t slot : kButtonSlots) s.keys.raw[slot] = 0;
  // A minimised window is not active, and an inactive main window suspends
  // the engine unless it runs in the background.
  ClearMinimisedActiveFlags();
  UpdateSuspension();
  // A click on the drag layer last frame: the window now follows the pointer.
  StartRequestedPictureDrag();
}

void InstallInputHooks() {
  FrameHooks& h = Runtime().hooks;
  h.takeInputSnapshot = TakeInputSnapshot;
  h.inputStep = UpdateInputStep;
}

int StartJoysticks() {
  StopJoysticks();
  InputState& s = Input();
  s.joystickBackend = platform::CurrentInput();
  int32_t count = s.joystickBackend->joystickInit();
  if (count < 0) count = 0;
  if (count > kJoystickCount) count = kJoystickCount;
  for (JoystickPosition& p : s.joysticks) p = JoystickPosition{};
  s.joystickCount = count;
  // The settings carry no joystick switch: present joysticks are read, and
  // command slot 49 can switch them off.
  s.joystickEnabled = count > 0;
  return STEP_OK;
}

void StopJoysticks() {
  InputState& s = Input();
  if (!s.joystickBackend) return;
  s.joystickBackend->joystickShutdown();
  s.joystickBackend = nullptr;
}

void SetInputSources(std::optional<int64_t> keyboard, std::optional<int64_t> joystick, std::optional<int64_t> mouse) {
  InputState& s = Input();
  if (keyboard) s.keyboardEnabled = *keyboard != 0;
  if (joystick) s.joystickEnabled = *joystick != 0;
  if (mouse) {
    const bool on = *mouse != 0;
    // Only a change asks for the pointer, so the cursor's own count stays
    // balanced.
    if (on != s.mouseEnabled) platform::CurrentInput()->showCursor(on);
    s.mouseEnabled = on;
  }
}

}  // namespace orv
