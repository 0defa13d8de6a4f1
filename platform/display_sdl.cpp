// SDL2 display: real message boxes, the desktop's mode, and SDL's events
// turned into the window messages the window procedure reads.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/keymap.h"
#include "platform/text.h"
#include "platform/window_sdl.h"

namespace orv::platform {
namespace {

// Shutdown, pumping and the desktop query all check this flag, so each does nothing harmful when
// init failed.
bool g_sdlUp = false;

bool SdlInit() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the engine has its own
  // The close box goes through the window procedure's close modes; SDL must
  // not turn it into a quit of its own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window stays up when it loses focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // On failure neither the input latch nor the flag is set, so SdlShutdown does nothing
  // afterwards.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  InstallSdlInputLatch();
  g_sdlUp = true;
  return true;
}

void SdlShutdown() {
  if (!g_sdlUp) return;
  // The latch is removed before the subsystems it hooks are shut down.
  RemoveSdlInputLatch();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
  g_sdlUp = false;
}

// The names of the drop in progress (between SDL_DROPBEGIN and
// SDL_DROPCOMPLETE) and the window it lands on.
std::vector<std::string> g_dropNames;
// -1 means no engine window is known yet for the drop.
int32_t g_dropWindow = -1;

// Windows' virtual-key code for F10.
constexpr uint8_t kVirtualKeyF10 = 121;

// Events for SDL windows with no engine window (w < 0) are dropped.
void PostWindowEvent(const SDL_WindowEvent& e) {
  const int32_t w = EngineWindowOfSdlId(e.windowID);
  if (w < 0) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // The close box arrives as an SC_CLOSE system command, not as WM_CLOSE, so the window
      // procedure's close handling decides.
      PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 1);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      PostMessage(w, WM_ACTIVATE, WA_ACTIVE);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      PostMessage(w, WM_ACTIVATE, WA_INACTIVE);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      SDL_Window* window = SDL_GetWindowFromID(e.windowID);
      const uint32_t flags = window ? SDL_GetWindowFlags(window) : 0;
      // The current window flags choose the kind, with minimised checked before maximised. A
      // window not found counts as restored.
      const int64_t kind = (flags & SDL_WINDOW_MINIMIZED)   ? SIZE_MINIMIZED
                           : (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                            : SIZE_RESTORED;
      PostMessage(w, WM_SIZE, kind, PackPoint(e.data1, e.data2));
      break;
    }
    // SDL reports these after the window manager acted: lParam 1.
    case SDL_WINDOWEVENT_MINIMIZED:
      PostMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 1);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      PostMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 1);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      PostMessage(w, WM_SYSCOMMAND, SC_RESTORE, 1);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      PostMessage(w, WM_PAINT);
      break;
    case SDL_WINDOWEVENT_MOVED:
      PostMessage(w, WM_MOVE, 0, PackPoint(e.data1, e.data2));
      break;
    default:
      break;
  }
}

// Only key presses are posted. Scancodes with no virtual key (0) are dropped.
void PostKey(const SDL_KeyboardEvent& e) {
  const int32_t w = EngineWindowOfSdlId(e.windowID);
  const uint8_t vk = VirtualKeyOfScancode(e.keysym.scancode);
  if (w < 0 || vk == 0) return;
  // As on Windows: with Alt held, and for F10, the key is a system key.
  const bool system = (e.keysym.mod & KMOD_ALT) != 0 || vk == kVirtualKeyF10;
  PostMessage(w, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk);
}

void PostButton(const SDL_MouseButtonEvent& e) {
  const int32_t w = EngineWindowOfSdlId(e.windowID);
  if (w < 0) return;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  // Buttons other than left, right and middle return without posting.
  uint32_t kind = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      kind = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      kind = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      kind = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    default:
      return;
  }
  PostMessage(w, kind, 0, PackPoint(e.x, e.y));
}

void PostWheel(const SDL_MouseWheelEvent& e) {
  const int32_t w = EngineWindowOfSdlId(e.windowID);
  if (w < 0 || e.y == 0) return;
  // SDL's positive y is away from the user unless the system flipped it.
  int64_t notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -int64_t{e.y} : int64_t{e.y};
  // Each notch is 120 units, clamped to a signed 16-bit value in the high word of wParam. For
  // example, y = 2 gives 240 << 16, and y = -1 gives 0xFF88 << 16.
  int64_t delta = notches * 120;
  if (delta > 32767) delta = 32767;
  if (delta < -32768) delta = -32768;
  PostMessage(w, WM_MOUSEWHEEL, (static_cast<int64_t>(static_cast<uint16_t>(delta)) << 16));
}

// Names gathered between begin and complete are posted as one WM_DROPFILES carrying them all.
void PostDrop(const SDL_DropEvent& e) {
  switch (e.type) {
    case SDL_DROPBEGIN:
      g_dropNames.clear();
      g_dropWindow = EngineWindowOfSdlId(e.windowID);
      break;
    case SDL_DROPFILE:
      // A file dropped without a begin (older systems) is a drop of its own.
      if (e.file) g_dropNames.emplace_back(e.file);
      if (g_dropWindow < 0) g_dropWindow = EngineWindowOfSdlId(e.windowID);
      break;
    case SDL_DROPCOMPLETE:
      if (!g_dropNames.empty()) {
        // Window 0 takes the drop when no engine window was found.
        const int32_t w = g_dropWindow < 0 ? 0 : g_dropWindow;
        PostMessage(w, WM_DROPFILES, StoreDroppedFiles(std::move(g_dropNames)));
      }
      // The names were moved out above, so clearing leaves a known empty list for the next drop.
      g_dropNames.clear();
      g_dropWindow = -1;
      break;
    default:
      break;
  }
}

void SdlPump() {
  if (!g_sdlUp) return;
  SDL_Event e;
  // Each call drains every pending event before returning.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // With engine windows their close boxes speak; without any, a quit
        // from the system closes the engine.
        if (!AnySdlEngineWindow()) PostMessage(0, WM_CLOSE);
        break;
      case SDL_WINDOWEVENT:
        PostWindowEvent(e.window);
        break;
      case SDL_KEYDOWN:
        PostKey(e.key);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        PostButton(e.button);
        break;
      case SDL_MOUSEWHEEL:
        PostWheel(e.wheel);
        break;
      case SDL_MOUSEMOTION: {
        const int32_t w = EngineWindowOfSdlId(e.motion.windowID);
        if (w >= 0) PostMessage(w, WM_MOUSEMOVE, 0, PackPoint(e.motion.x, e.motion.y));
        break;
      }
      case SDL_DROPBEGIN:
      case SDL_DROPFILE:
      case SDL_DROPTEXT:
      case SDL_DROPCOMPLETE:
        // Dropped text is freed and ignored. A file name is freed only after PostDrop has copied
        // it into a string.
        if (e.type == SDL_DROPTEXT) {
          SDL_free(e.drop.file);
          break;
        }
        PostDrop(e.drop);
        if (e.type == SDL_DROPFILE) SDL_free(e.drop.file);
        break;
      default:
        break;
    }
  }
}

int32_t SdlMessageBox(const char* caption, std::string_view text, uint32_t style) {
  std::string title = caption ? Cp932ToUtf8(caption) : std::string(kDefaultCaption);
  std::string body = Cp932ToUtf8(text);
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  auto add = [&](int id, const char* label, uint32_t flags) { buttons[count++] = {flags, id, label}; };
  // The low nibble picks the buttons. Only the error and warning icons change the SDL flag; any
  // other icon shows as information.
  switch (style & 0xF) {
    case MB_YESNO:
      add(IDYES, "Yes", 0);
      add(IDNO, "No", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case MB_YESNOCANCEL:
      add(IDYES, "Yes", 0);
      add(IDNO, "No", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case MB_OKCANCEL:
      add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    default:
      add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  if ((style & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((style & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{flags, nullptr, title.c_str(), body.c_str(), count, buttons, nullptr};
  int answer = 0;
  // A failed box, or one closed without a button, gives the headless default; for example,
  // MB_YESNO gives IDNO.
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0) return DefaultAnswer(style);
  return answer;
}

DesktopInfo SdlDesktop() {
  SDL_DisplayMode mode;
  // Without SDL or a readable mode, this falls back to the same desktop the headless backend
  // reports.
  if (!g_sdlUp || SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopInfo{1920, 1080, 32, 60};
  return DesktopInfo{mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
}

}  // namespace

const DisplayBackend kSdlDisplay = {"sdl", SdlInit, SdlShutdown, SdlPump, SdlMessageBox, SdlDesktop};

namespace {
// The backend is headless until StartDisplay chooses otherwise.
const DisplayBackend* g_display = &kHeadlessDisplay;
}

const DisplayBackend* StartDisplay(bool headlessRequested) {
  // Reset first, so a failed SDL init leaves the headless backend in place.
  g_display = &kHeadlessDisplay;
  if (!headlessRequested) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // SDL is tried only when DISPLAY or WAYLAND_DISPLAY is non-empty. The note is written only
    // when headless was not asked for.
    if ((x && *x) || (wl && *wl)) {
      if (kSdlDisplay.init()) {
        g_display = &kSdlDisplay;
        return g_display;
      }
    }
    WriteNote("no display, so the run is headless");
  }
  // The init result is ignored here; the headless init always returns true.
  g_display->init();
  return g_display;
}

void StopDisplay() {
  g_display->shutdown();
  // After stopping, the headless backend is current again, so IsHeadless returns true.
  g_display = &kHeadlessDisplay;
}

const DisplayBackend* CurrentDisplay() { return g_display; }
bool IsHeadless() { return g_display == &kHeadlessDisplay; }

}  // namespace orv::platform
