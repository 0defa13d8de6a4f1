// The window backend: what stands in for the engine's top-level windows,
// the monitors' display modes and the drawing of a frame into a client
// area. One record of function pointers per backend; the SDL backend opens
// real windows, the headless one keeps sizes and the last presented image in
// memory for tests. Windows are the engine's numbers 0-3. Every call is made
// on the main thread.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::platform {

enum WindowFlag : uint32_t {
  WINDOW_RESIZABLE = 1,    // the user may drag the frame
  WINDOW_CAPTIONLESS = 2,  // no caption and no frame
  WINDOW_HIDDEN = 4,       // created hidden; shown later
};

enum ScreenKind : int32_t {
  SCREEN_WINDOWED = 0,
  SCREEN_DESKTOP_FULL = 1,    // full screen at the desktop's resolution
  SCREEN_EXCLUSIVE_FULL = 2,  // full screen with the display switched to a mode
};

// setScreen results besides 0.
enum : int32_t {
  SCREEN_NO_SUCH_MODE = -1,  // the display lists no such mode
  SCREEN_REFUSED = -2,       // the system refused the change
};

struct WindowRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

struct ScreenMode {
  int32_t width = 0, height = 0, bits = 0;
};

struct WindowBackend {
  const char* name;
  // Opens window `window` with a UTF-8 title, the client size and its
  // top-left client corner in desktop co-ordinates. 0, or -1 when it cannot
  // be made (nothing to undo). Undone by destroy.
  int (*create)(int32_t window, const char* titleUtf8, int32_t clientWidth, int32_t clientHeight, int32_t x, int32_t y,
                uint32_t flags);
  // Closes the window; nothing for a window that does not exist.
  void (*destroy)(int32_t window);
  void (*setTitle)(int32_t window, const char* titleUtf8);
  void (*show)(int32_t window, bool visible);
  void (*setClientSize)(int32_t window, int32_t width, int32_t height);
  // The client size now (0 x 0 for a window that does not exist).
  void (*clientSize)(int32_t window, int32_t* width, int32_t* height);
  void (*setPosition)(int32_t window, int32_t x, int32_t y);
  void (*position)(int32_t window, int32_t* x, int32_t* y);
  // The smallest and largest client the user may drag the frame to.
  void (*setSizeLimits)(int32_t window, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
  void (*minimise)(int32_t window);
  void (*maximise)(int32_t window);
  void (*restore)(int32_t window);
  // Switches between windowed, desktop full screen and exclusive full
  // screen in `mode` (exact width, height and depth). 0, or a SCREEN_ result
  // (the window is then windowed).
  int32_t (*setScreen)(int32_t window, ScreenKind kind, ScreenMode mode);
  // The display modes of the monitor the window is on (window -1: the
  // first monitor).
  std::vector<ScreenMode> (*modes)(int32_t window);
  // The bounds of that monitor, and the part not taken by panels.
  WindowRect (*monitor)(int32_t window);
  WindowRect (*usableArea)(int32_t window);
  // Copies width x height pixels (32-bit BGRA rows `pitch` bytes apart) to
  // (x, y) of the client at 1:1 and shows the client. The area must lie
  // inside the client (callers clip). The rest of the client keeps what was
  // shown before; a client whose size changed starts black.
  void (*present)(int32_t window, const uint8_t* pixels, int32_t pitch, int32_t x, int32_t y, int32_t width,
                  int32_t height);
  void (*enableScreenSaver)(bool enabled);
  // Moves the window with the pointer until the left button is up, keeping
  // the client point (x, y) where the drag was asked for under the pointer:
  // the system's own caption drag for a window without one. The one call
  // that may come from the tick thread: it only notes the drag, which the
  // main thread then carries out while it pumps events.
  void (*beginDrag)(int32_t window, int32_t x, int32_t y);
};

extern const WindowBackend kSdlWindows;
extern const WindowBackend kHeadlessWindows;

// The backend that matches the display: SDL windows on the SDL display,
// headless ones otherwise.
const WindowBackend* CurrentWindows();

// Test hooks of the headless backend.
struct HeadlessWindowView {
  bool exists = false, visible = false, minimised = false, maximised = false;
  ScreenKind screen = SCREEN_WINDOWED;
  ScreenMode exclusiveMode;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
  int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  const std::vector<uint32_t>* image = nullptr;  // width x height, what present put there
  uint64_t uploads = 0;                          // present calls so far
  uint64_t dragsBegun = 0;                       // beginDrag calls so far
  int32_t dragX = 0, dragY = 0;                  // the last one's client point
};
HeadlessWindowView HeadlessWindow(int32_t window);
// The modes the headless monitor lists, and whether it refuses mode changes.
void SetHeadlessModes(std::vector<ScreenMode> modes, bool refuseChanges);
// Back to a fresh headless desktop: no windows, the default modes.
void ResetHeadlessWindows();

}  // namespace orv::platform
