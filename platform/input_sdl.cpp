// SDL input: the keyboard and button state SDL tracks from its events (with
// every press since the last snapshot kept), the pointer relative to an
// engine window, and joysticks through SDL's game controller layer (plain
// joysticks where no mapping is known).
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/window_sdl.h"

namespace orv::platform {
namespace {

uint32_t g_windowIds[4] = {};

struct Pad {
  SDL_GameController* controller = nullptr;  // null for a plain joystick
  SDL_Joystick* joystick = nullptr;          // owned by the controller when there is one
};
Pad g_pads[kMaxJoysticks];
bool g_joysticksUp = false;
// Set by the event watch when a device comes or goes: device indices may
// have moved, so every pad is reopened on the next read.
std::atomic<bool> g_devicesChanged{false};

// What went down since the last snapshot. SDL's state arrays say only where
// keys and buttons are now, so a press and its release queued inside one
// frame would never be seen; the event watch notes every press here and
// the snapshot ORs it in and clears it. Events may be queued from any
// thread, hence the lock.
struct PadLatch {
  SDL_JoystickID id = -1;   // -1: unused
  uint32_t controller = 0;  // bit b: SDL_GameControllerButton b
  uint32_t joystick = 0;    // bit b: joystick button b
};
struct Latches {
  std::mutex lock;
  bool keys[SDL_NUM_SCANCODES] = {};
  uint32_t mouseButtons = 0;  // as SDL_GetMouseState's mask
  PadLatch pads[2 * kMaxJoysticks];
};
Latches g_latches;
bool g_latchWatch = false;

void LatchPad(SDL_JoystickID id, uint8_t button, bool controller) {
  if (button >= 32) return;
  PadLatch* slot = nullptr;
  for (PadLatch& p : g_latches.pads) {
    if (p.id == id) {
      slot = &p;
      break;
    }
    if (!slot && p.id == -1) slot = &p;
  }
  if (!slot) return;  // more pads than the table reads: nothing to keep
  slot->id = id;
  (controller ? slot->controller : slot->joystick) |= 1u << button;
}

int LatchWatch(void*, SDL_Event* e) {
  std::lock_guard<std::mutex> hold(g_latches.lock);
  switch (e->type) {
    case SDL_KEYDOWN:
      if (e->key.keysym.scancode >= 0 && e->key.keysym.scancode < SDL_NUM_SCANCODES)
        g_latches.keys[e->key.keysym.scancode] = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e->button.button >= 1 && e->button.button <= 32) g_latches.mouseButtons |= SDL_BUTTON(e->button.button);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      LatchPad(e->cbutton.which, e->cbutton.button, true);
      break;
    case SDL_JOYBUTTONDOWN:
      LatchPad(e->jbutton.which, e->jbutton.button, false);
      break;
    case SDL_WINDOWEVENT:
      // Losing the focus lets go of every key; a tap from before does not
      // come back with the focus.
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        std::memset(g_latches.keys, 0, sizeof g_latches.keys);
        g_latches.mouseButtons = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

// Device indices moved: the pads are reopened and their presses are
// forgotten, so removed pads' latches never fill the table.
void ClearPadLatches() {
  std::lock_guard<std::mutex> hold(g_latches.lock);
  for (PadLatch& p : g_latches.pads) p = PadLatch{};
}

// The buttons pad `id` pressed since its last read, cleared.
uint32_t TakePadLatch(SDL_JoystickID id, bool controller) {
  std::lock_guard<std::mutex> hold(g_latches.lock);
  for (PadLatch& p : g_latches.pads) {
    if (p.id != id) continue;
    const uint32_t m = controller ? p.controller : p.joystick;
    p = PadLatch{};
    return m;
  }
  return 0;
}

SDL_Window* WindowOf(int32_t window) {
  if (window < 0 || window >= 4) return nullptr;
  if (g_windowIds[window] != 0) return SDL_GetWindowFromID(g_windowIds[window]);
  return window == 0 ? SDL_GetMouseFocus() : nullptr;
}

void SdlKeyboard(uint8_t raw[256]) {
  int count = 0;
  const uint8_t* state = SDL_GetKeyboardState(&count);
  uint8_t down[SDL_NUM_SCANCODES] = {};
  if (state && count > 0) std::memcpy(down, state, count < SDL_NUM_SCANCODES ? count : SDL_NUM_SCANCODES);
  uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  {
    std::lock_guard<std::mutex> hold(g_latches.lock);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) down[sc] |= g_latches.keys[sc] ? 1 : 0;
    std::memset(g_latches.keys, 0, sizeof g_latches.keys);
    buttons |= g_latches.mouseButtons;
    g_latches.mouseButtons = 0;
  }
  BuildKeySnapshot(down, SDL_NUM_SCANCODES, buttons, raw);
}

bool SdlMouse(int32_t window, MouseState* out) {
  SDL_Window* win = WindowOf(window);
  if (!win) return false;
  MouseState m;
  SDL_GetWindowSize(win, &m.clientWidth, &m.clientHeight);
  if (SDL_GetMouseFocus() == win) {
    // Relative co-ordinates are exact on every video driver.
    SDL_GetMouseState(&m.x, &m.y);
  } else {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(win, &wx, &wy);
    m.x = gx - wx;
    m.y = gy - wy;
  }
  m.inside = m.x >= 0 && m.y >= 0 && m.x < m.clientWidth && m.y < m.clientHeight;
  *out = m;
  return true;
}

int DeviceWatch(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      g_devicesChanged = true;
      break;
    default:
      break;
  }
  return 0;
}

void ClosePad(Pad* p) {
  if (p->controller) {
    SDL_GameControllerClose(p->controller);
  } else if (p->joystick) {
    SDL_JoystickClose(p->joystick);
  }
  *p = Pad{};
}

void CloseAllPads() {
  for (Pad& p : g_pads) ClosePad(&p);
}

int32_t SdlJoystickCount() {
  if (!g_joysticksUp) return 0;
  const int n = SDL_NumJoysticks();
  return n <= 0 ? 0 : n < kMaxJoysticks ? n : kMaxJoysticks;
}

int32_t SdlJoystickInit() {
  if (g_joysticksUp) return SdlJoystickCount();
  // joyGetPosEx answered whichever window had the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return 0;
  g_joysticksUp = true;
  g_devicesChanged = false;
  SDL_AddEventWatch(DeviceWatch, nullptr);
  return SdlJoystickCount();
}

void SdlJoystickShutdown() {
  if (!g_joysticksUp) return;
  CloseAllPads();
  SDL_DelEventWatch(DeviceWatch, nullptr);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
  g_joysticksUp = false;
}

bool OpenPad(int32_t j, Pad* p) {
  if (SDL_IsGameController(j)) {
    p->controller = SDL_GameControllerOpen(j);
    p->joystick = p->controller ? SDL_GameControllerGetJoystick(p->controller) : nullptr;
  } else {
    p->joystick = SDL_JoystickOpen(j);
  }
  if (!p->joystick) ClosePad(p);
  return p->joystick != nullptr;
}

// Pushes an axis fully to one side, as a d-pad or hat does.
void PressDirections(bool up, bool down, bool left, bool right, JoystickPosition* r) {
  if (up) r->y = JoystickAxisPosition(SDL_JOYSTICK_AXIS_MIN);
  if (down) r->y = JoystickAxisPosition(SDL_JOYSTICK_AXIS_MAX);
  if (left) r->x = JoystickAxisPosition(SDL_JOYSTICK_AXIS_MIN);
  if (right) r->x = JoystickAxisPosition(SDL_JOYSTICK_AXIS_MAX);
}

// `latched`: the buttons pressed since the last read, held or not now.
void ReadController(SDL_GameController* gc, uint32_t latched, JoystickPosition* r) {
  r->x = JoystickAxisPosition(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX));
  r->y = JoystickAxisPosition(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY));
  static_assert(SDL_CONTROLLER_BUTTON_MAX <= 32, "controller buttons fit the 32-bit mask");
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    if (SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b))) r->buttons |= 1u << b;
  r->buttons |= latched & ((1u << SDL_CONTROLLER_BUTTON_MAX) - 1);
  auto held = [r](SDL_GameControllerButton b) { return (r->buttons >> b) & 1u; };
  PressDirections(held(SDL_CONTROLLER_BUTTON_DPAD_UP), held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                  held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), r);
}

void ReadJoystick(SDL_Joystick* js, uint32_t latched, JoystickPosition* r) {
  const int axes = SDL_JoystickNumAxes(js);
  if (axes > 0) r->x = JoystickAxisPosition(SDL_JoystickGetAxis(js, 0));
  if (axes > 1) r->y = JoystickAxisPosition(SDL_JoystickGetAxis(js, 1));
  int buttons = SDL_JoystickNumButtons(js);
  if (buttons > 32) buttons = 32;
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(js, b)) r->buttons |= 1u << b;
  r->buttons |= latched;
  if (SDL_JoystickNumHats(js) > 0) {
    const uint8_t hat = SDL_JoystickGetHat(js, 0);
    PressDirections(hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, r);
  }
}

JoystickPosition SdlJoystickRead(int32_t j) {
  JoystickPosition r;
  if (!g_joysticksUp || j < 0 || j >= kMaxJoysticks) return r;
  if (g_devicesChanged.exchange(false)) {
    CloseAllPads();
    ClearPadLatches();
  }
  if (j >= SdlJoystickCount()) return r;
  Pad& p = g_pads[j];
  if (!p.joystick && !OpenPad(j, &p)) return r;
  if (!SDL_JoystickGetAttached(p.joystick)) {
    ClosePad(&p);  // reopened on a later read once the device is back
    return r;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(p.joystick);
  if (p.controller) {
    ReadController(p.controller, TakePadLatch(id, true), &r);
  } else {
    ReadJoystick(p.joystick, TakePadLatch(id, false), &r);
  }
  r.read = true;
  return r;
}

void SdlShowCursor(bool shown) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

const InputBackend kSdlInput = {
    "sdl",           SdlKeyboard,   SdlMouse, SdlJoystickInit, SdlJoystickShutdown, SdlJoystickCount,
    SdlJoystickRead, SdlShowCursor,
};

void InstallSdlInputLatch() {
  if (g_latchWatch) return;
  {
    std::lock_guard<std::mutex> hold(g_latches.lock);
    std::memset(g_latches.keys, 0, sizeof g_latches.keys);
    g_latches.mouseButtons = 0;
    for (PadLatch& p : g_latches.pads) p = PadLatch{};
  }
  SDL_AddEventWatch(LatchWatch, nullptr);
  g_latchWatch = true;
}

void RemoveSdlInputLatch() {
  if (!g_latchWatch) return;
  SDL_DelEventWatch(LatchWatch, nullptr);
  g_latchWatch = false;
}

void SetInputWindow(int32_t window, uint32_t sdlWindowId) {
  if (window >= 0 && window < 4) g_windowIds[window] = sdlWindowId;
}

}  // namespace orv::platform
