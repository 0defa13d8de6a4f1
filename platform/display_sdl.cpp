// SDL2 display: real message boxes, the desktop's mode, and SDL's events.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/text.h"

namespace orv::platform {
namespace {

bool g_sdlUp = false;

bool SdlInit() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the engine has its own
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  g_sdlUp = true;
  return true;
}

void SdlShutdown() {
  if (!g_sdlUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
  g_sdlUp = false;
}

void SdlPump() {
  if (!g_sdlUp) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) PostMessage(0, WM_CLOSE);
  }
}

int32_t SdlMessageBox(const char* caption, std::string_view text, uint32_t style) {
  std::string title = caption ? Cp932ToUtf8(caption) : std::string(kDefaultCaption);
  std::string body = Cp932ToUtf8(text);
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  auto add = [&](int id, const char* label, uint32_t flags) { buttons[count++] = {flags, id, label}; };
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
  if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0) return DefaultAnswer(style);
  return answer;
}

DesktopInfo SdlDesktop() {
  SDL_DisplayMode mode;
  if (!g_sdlUp || SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopInfo{1920, 1080, 32, 60};
  return DesktopInfo{mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
}

}  // namespace

const DisplayBackend kSdlDisplay = {"sdl", SdlInit, SdlShutdown, SdlPump, SdlMessageBox, SdlDesktop};

namespace {
const DisplayBackend* g_display = &kHeadlessDisplay;
}

const DisplayBackend* StartDisplay(bool headlessRequested) {
  g_display = &kHeadlessDisplay;
  if (!headlessRequested) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wl && *wl)) {
      if (kSdlDisplay.init()) {
        g_display = &kSdlDisplay;
        return g_display;
      }
    }
    WriteNote("no display, so the run is headless");
  }
  g_display->init();
  return g_display;
}

void StopDisplay() {
  g_display->shutdown();
  g_display = &kHeadlessDisplay;
}

const DisplayBackend* CurrentDisplay() { return g_display; }
bool IsHeadless() { return g_display == &kHeadlessDisplay; }

}  // namespace orv::platform
