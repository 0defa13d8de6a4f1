// SDL2 windows: one SDL window with a renderer and a streaming texture of
// the client size per engine window. The texture is drawn 1:1 with nearest
// sampling and no logical size, so the bytes on screen are the engine's.
// SDL cannot hand a window to the system's own move loop, so a picture drag
// is followed here: an event watch, run by the pump on the main thread,
// keeps the grabbed point under the pointer until the left button is up.
#include "platform/window_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/window.h"

namespace orv::platform {
namespace {

constexpr int32_t kSlots = 4;

struct SdlWindowData {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t textureWidth = 0, textureHeight = 0;
};

SdlWindowData g_windows[kSlots];

// The picture drag. Asked for by the input step (possibly on the tick
// thread) and noted under the lock; started and followed on the main thread.
struct DragAsked {
  bool pending = false;
  int32_t window = -1, x = 0, y = 0;
};
std::mutex g_dragLock;
DragAsked g_dragAsked;  // under g_dragLock
// Main thread only: the window being dragged (-1 none) and the client point
// that stays under the pointer.
int32_t g_dragWindow = -1;
int32_t g_grabX = 0, g_grabY = 0;
bool g_watching = false;
bool g_inDragStep = false;  // moving a window sends events of its own
std::thread::id g_mainThread;

SdlWindowData* Slot(int32_t w) { return w >= 0 && w < kSlots && g_windows[w].window ? &g_windows[w] : nullptr; }

void DropTexture(SdlWindowData* d) {
  if (d->texture) SDL_DestroyTexture(d->texture);
  d->texture = nullptr;
  d->textureWidth = d->textureHeight = 0;
}

void EndDrag() {
  if (g_dragWindow < 0) return;
  g_dragWindow = -1;
  SDL_CaptureMouse(SDL_FALSE);
}

// Takes up a drag asked for while SDL still sees the left button down (a
// click released before then drags nothing).
void TakeUpDrag() {
  DragAsked asked;
  {
    std::lock_guard<std::mutex> hold(g_dragLock);
    asked = g_dragAsked;
    g_dragAsked = DragAsked{};
  }
  if (!asked.pending || !Slot(asked.window)) return;
  EndDrag();
  if (!(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) return;
  g_dragWindow = asked.window;
  g_grabX = asked.x;
  g_grabY = asked.y;
  // Motion keeps coming while the pointer is outside the window.
  SDL_CaptureMouse(SDL_TRUE);
}

// The pointer's desktop position comes from the motion event (client point
// plus the window's position), not from SDL_GetGlobalMouseState: on X11 that
// answer is cached and goes stale for pointers moved without raw input
// events (remote desktops, XTEST).
void DragStep(const SDL_Event* e) {
  if (g_inDragStep) return;
  g_inDragStep = true;
  TakeUpDrag();
  SdlWindowData* d = g_dragWindow >= 0 ? Slot(g_dragWindow) : nullptr;
  if (!d) {
    EndDrag();
  } else if (e && e->type == SDL_MOUSEBUTTONUP && e->button.button == SDL_BUTTON_LEFT) {
    EndDrag();
  } else if (e && e->type == SDL_MOUSEMOTION && e->motion.windowID == SDL_GetWindowID(d->window)) {
    if (!(e->motion.state & SDL_BUTTON_LMASK)) {
      EndDrag();
    } else {
      int x = 0, y = 0;
      SDL_GetWindowPosition(d->window, &x, &y);
      const int tx = static_cast<int>(std::clamp<int64_t>(int64_t{x} + e->motion.x - g_grabX, INT32_MIN, INT32_MAX));
      const int ty = static_cast<int>(std::clamp<int64_t>(int64_t{y} + e->motion.y - g_grabY, INT32_MIN, INT32_MAX));
      if (tx != x || ty != y) SDL_SetWindowPosition(d->window, tx, ty);
    }
  }
  g_inDragStep = false;
}

// Every event the pump takes in moves a drag on; events pushed from other
// threads are left alone.
int DragWatch(void*, SDL_Event* e) {
  if (std::this_thread::get_id() == g_mainThread) DragStep(e);
  return 0;
}

int Create(int32_t w, const char* title, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags) {
  if (w < 0 || w >= kSlots || g_windows[w].window || width <= 0 || height <= 0) return -1;
  uint32_t sdlFlags = 0;
  if (flags & WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
  if (flags & WINDOW_CAPTIONLESS) sdlFlags |= SDL_WINDOW_BORDERLESS;
  sdlFlags |= (flags & WINDOW_HIDDEN) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SdlWindowData d;
  d.window = SDL_CreateWindow(title, x, y, width, height, sdlFlags);
  if (!d.window) return -1;
  // The engine scales on its own; the renderer only copies.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) {
    SDL_DestroyWindow(d.window);
    return -1;
  }
  SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
  SDL_RenderClear(d.renderer);
  SDL_RenderPresent(d.renderer);
  g_windows[w] = d;
  SetInputWindow(w, SDL_GetWindowID(d.window));
  g_mainThread = std::this_thread::get_id();
  if (!g_watching) {
    SDL_AddEventWatch(DragWatch, nullptr);
    g_watching = true;
  }
  return 0;
}

void Destroy(int32_t w) {
  SdlWindowData* d = Slot(w);
  if (!d) return;
  SetInputWindow(w, 0);
  DropTexture(d);
  SDL_DestroyRenderer(d->renderer);
  SDL_DestroyWindow(d->window);
  *d = SdlWindowData{};
  if (g_dragWindow == w) EndDrag();
  {
    std::lock_guard<std::mutex> hold(g_dragLock);
    if (g_dragAsked.window == w) g_dragAsked = DragAsked{};
  }
  bool any = false;
  for (const SdlWindowData& other : g_windows) any |= other.window != nullptr;
  if (!any && g_watching) {
    SDL_DelEventWatch(DragWatch, nullptr);
    g_watching = false;
  }
}

void SetTitle(int32_t w, const char* title) {
  if (SdlWindowData* d = Slot(w)) SDL_SetWindowTitle(d->window, title);
}
void Show(int32_t w, bool visible) {
  if (SdlWindowData* d = Slot(w)) visible ? SDL_ShowWindow(d->window) : SDL_HideWindow(d->window);
}
void SetClientSize(int32_t w, int32_t width, int32_t height) {
  if (SdlWindowData* d = Slot(w)) SDL_SetWindowSize(d->window, width, height);
}
void ClientSize(int32_t w, int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (SdlWindowData* d = Slot(w)) SDL_GetWindowSize(d->window, width, height);
}
void SetPosition(int32_t w, int32_t x, int32_t y) {
  if (SdlWindowData* d = Slot(w)) SDL_SetWindowPosition(d->window, x, y);
}
void Position(int32_t w, int32_t* x, int32_t* y) {
  *x = *y = 0;
  if (SdlWindowData* d = Slot(w)) SDL_GetWindowPosition(d->window, x, y);
}
void SetSizeLimits(int32_t w, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
  SdlWindowData* d = Slot(w);
  if (!d) return;
  SDL_SetWindowMinimumSize(d->window, minWidth, minHeight);
  SDL_SetWindowMaximumSize(d->window, maxWidth, maxHeight);
}
void Minimise(int32_t w) {
  if (SdlWindowData* d = Slot(w)) SDL_MinimizeWindow(d->window);
}
void Maximise(int32_t w) {
  if (SdlWindowData* d = Slot(w)) SDL_MaximizeWindow(d->window);
}
void Restore(int32_t w) {
  if (SdlWindowData* d = Slot(w)) SDL_RestoreWindow(d->window);
}

int32_t DisplayOf(int32_t w) {
  SdlWindowData* d = Slot(w);
  int index = d ? SDL_GetWindowDisplayIndex(d->window) : 0;
  return index < 0 ? 0 : index;
}

// Windows counts a 4-byte pixel as 32 bits where SDL says 24.
int32_t BitsOf(uint32_t format) {
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

int32_t SetScreen(int32_t w, ScreenKind kind, ScreenMode mode) {
  SdlWindowData* d = Slot(w);
  if (!d) return SCREEN_REFUSED;
  if (kind == SCREEN_EXCLUSIVE_FULL) {
    const int display = DisplayOf(w);
    const int count = SDL_GetNumDisplayModes(display);
    SDL_DisplayMode chosen{};
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
      if (m.w == mode.width && m.h == mode.height && BitsOf(m.format) == mode.bits) {
        chosen = m;
        found = true;
      }
    }
    if (!found) return SCREEN_NO_SUCH_MODE;
    if (SDL_SetWindowDisplayMode(d->window, &chosen) != 0 ||
        SDL_SetWindowFullscreen(d->window, SDL_WINDOW_FULLSCREEN) != 0) {
      SDL_SetWindowFullscreen(d->window, 0);
      return SCREEN_REFUSED;
    }
    return 0;
  }
  const uint32_t flags = kind == SCREEN_DESKTOP_FULL ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  return SDL_SetWindowFullscreen(d->window, flags) == 0 ? 0 : SCREEN_REFUSED;
}

std::vector<ScreenMode> Modes(int32_t w) {
  std::vector<ScreenMode> out;
  const int display = DisplayOf(w);
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count && i < 10000; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) == 0) out.push_back({m.w, m.h, BitsOf(m.format)});
  }
  return out;
}

WindowRect Monitor(int32_t w) {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(DisplayOf(w), &r) != 0) {
    DesktopInfo desk = CurrentDisplay()->desktop();
    return {0, 0, desk.width, desk.height};
  }
  return {r.x, r.y, r.w, r.h};
}

WindowRect UsableArea(int32_t w) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(DisplayOf(w), &r) != 0) return Monitor(w);
  return {r.x, r.y, r.w, r.h};
}

// The texture follows the renderer's output size; a new one starts black.
bool EnsureTexture(SdlWindowData* d) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(d->renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
  if (d->texture && width == d->textureWidth && height == d->textureHeight) return true;
  DropTexture(d);
  d->texture = SDL_CreateTexture(d->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!d->texture) return false;
  SDL_SetTextureBlendMode(d->texture, SDL_BLENDMODE_NONE);
  d->textureWidth = width;
  d->textureHeight = height;
  void* bytes = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(d->texture, nullptr, &bytes, &pitch) == 0) {
    for (int row = 0; row < height; ++row) std::fill_n(static_cast<uint8_t*>(bytes) + row * pitch, width * 4, 0);
    SDL_UnlockTexture(d->texture);
  }
  return true;
}

void Present(int32_t w, const uint8_t* pixels, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height) {
  SdlWindowData* d = Slot(w);
  if (!d || !pixels || width <= 0 || height <= 0 || !EnsureTexture(d)) return;
  SDL_Rect area{x, y, width, height};
  SDL_Rect whole{0, 0, d->textureWidth, d->textureHeight};
  SDL_Rect cut;
  if (!SDL_IntersectRect(&area, &whole, &cut)) return;
  const uint8_t* from = pixels + static_cast<int64_t>(cut.y - y) * pitch + static_cast<int64_t>(cut.x - x) * 4;
  SDL_UpdateTexture(d->texture, &cut, from, pitch);
  SDL_RenderCopy(d->renderer, d->texture, nullptr, nullptr);
  SDL_RenderPresent(d->renderer);
}

void EnableScreenSaver(bool enabled) { enabled ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver(); }

void BeginDrag(int32_t w, int32_t x, int32_t y) {
  if (w < 0 || w >= kSlots) return;
  {
    std::lock_guard<std::mutex> hold(g_dragLock);
    g_dragAsked = DragAsked{true, w, x, y};
  }
  // On the main thread the drag starts now, while the button is surely
  // still seen down; from the tick thread, with the pump's next event.
  if (std::this_thread::get_id() == g_mainThread) DragStep(nullptr);
}

}  // namespace

const WindowBackend kSdlWindows = {
    "sdl",      Create,        Destroy,           SetTitle,  Show,    SetClientSize, ClientSize, SetPosition,
    Position,   SetSizeLimits, Minimise,          Maximise,  Restore, SetScreen,     Modes,      Monitor,
    UsableArea, Present,       EnableScreenSaver, BeginDrag,
};

int32_t EngineWindowOfSdlId(uint32_t id) {
  for (int32_t w = 0; w < kSlots; ++w)
    if (g_windows[w].window && SDL_GetWindowID(g_windows[w].window) == id) return w;
  return -1;
}

bool AnySdlEngineWindow() {
  for (const SdlWindowData& d : g_windows)
    if (d.window) return true;
  return false;
}

const WindowBackend* CurrentWindows() { return CurrentDisplay() == &kSdlDisplay ? &kSdlWindows : &kHeadlessWindows; }

}  // namespace orv::platform
