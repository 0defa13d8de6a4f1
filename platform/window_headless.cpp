// Headless windows: sizes, states and the last presented client image kept
// in memory, on a 1920x1080 desktop whose panel takes the bottom 40 rows.
#include <algorithm>
#include <cstring>

#include "platform/window.h"

namespace orv::platform {
namespace {

// Keeps four engine windows as plain records in memory, so tests can drive the window backend
// without a display. Each backend function finds its record through Slot, which gives null for
// numbers outside 0-3 or for windows not created, so calls on an absent window do nothing or
// report zeros. Resize is the one place sizes change, and it clears the image to black; Create,
// SetClientSize, Maximise, Restore and SetScreen all go through it. The mode list and refusal flag
// are shared by every window: SetHeadlessModes sets them, HeadlessWindow reads a window's state,
// and ResetHeadlessWindows starts over.
constexpr int32_t kSlots = 4;
constexpr WindowRect kMonitor{0, 0, 1920, 1080};
constexpr WindowRect kUsable{0, 0, 1920, 1040};

struct HeadlessWindowData {
  bool exists = false, visible = false, minimised = false, maximised = false;
  ScreenKind screen = SCREEN_WINDOWED;
  ScreenMode exclusiveMode;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t normalWidth = 0, normalHeight = 0;  // to come back to from maximised
  uint32_t flags = 0;
  int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  std::vector<uint32_t> image;
  uint64_t uploads = 0;
  uint64_t dragsBegun = 0;
  int32_t dragX = 0, dragY = 0;
};

HeadlessWindowData g_windows[kSlots];
std::vector<ScreenMode> g_modes;
bool g_refuse = false;

std::vector<ScreenMode> DefaultModes() {
  return {{1920, 1080, 32}, {1600, 900, 32}, {1280, 720, 32}, {1280, 1024, 32}, {1024, 768, 32}, {800, 600, 32}};
}

// A number counts only while its record exists, and Destroy resets the record, so a destroyed
// window is absent again.
HeadlessWindowData* Slot(int32_t w) { return w >= 0 && w < kSlots && g_windows[w].exists ? &g_windows[w] : nullptr; }

// A resized client starts black, as a real one does.
void Resize(HeadlessWindowData* d, int32_t width, int32_t height) {
  // Sizes below 1 are raised to 1, so the image is never empty: a request for 0 x 500 gives a 1 x
  // 500 image of 500 pixels.
  d->width = std::max(width, 1);
  d->height = std::max(height, 1);
  d->image.assign(static_cast<size_t>(d->width) * static_cast<size_t>(d->height), 0);
}

int Create(int32_t w, const char*, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags) {
  if (w < 0 || w >= kSlots || width <= 0 || height <= 0) return -1;
  HeadlessWindowData& d = g_windows[w];
  // A window already in the slot is overwritten, its counters and image included.
  d = HeadlessWindowData{};
  d.exists = true;
  d.visible = (flags & WINDOW_HIDDEN) == 0;
  d.x = x;
  d.y = y;
  d.flags = flags;
  Resize(&d, width, height);
  return 0;
}

void Destroy(int32_t w) {
  if (HeadlessWindowData* d = Slot(w)) *d = HeadlessWindowData{};
}
void SetTitle(int32_t, const char*) {}
void Show(int32_t w, bool visible) {
  if (HeadlessWindowData* d = Slot(w)) d->visible = visible;
}
void SetClientSize(int32_t w, int32_t width, int32_t height) {
  HeadlessWindowData* d = Slot(w);
  // Only a real change resizes, so asking for the current size keeps the presented image instead
  // of blackening it.
  if (d && (width != d->width || height != d->height)) Resize(d, width, height);
}
void ClientSize(int32_t w, int32_t* width, int32_t* height) {
  const HeadlessWindowData* d = Slot(w);
  *width = d ? d->width : 0;
  *height = d ? d->height : 0;
}
void SetPosition(int32_t w, int32_t x, int32_t y) {
  if (HeadlessWindowData* d = Slot(w)) d->x = x, d->y = y;
}
void Position(int32_t w, int32_t* x, int32_t* y) {
  const HeadlessWindowData* d = Slot(w);
  *x = d ? d->x : 0;
  *y = d ? d->y : 0;
}
void SetSizeLimits(int32_t w, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
  HeadlessWindowData* d = Slot(w);
  if (!d) return;
  d->minWidth = minWidth;
  d->minHeight = minHeight;
  d->maxWidth = maxWidth;
  d->maxHeight = maxHeight;
}
void Minimise(int32_t w) {
  if (HeadlessWindowData* d = Slot(w)) d->minimised = true;
}
void Maximise(int32_t w) {
  HeadlessWindowData* d = Slot(w);
  // A second Maximise returns here, so the size Restore goes back to stays the one from before the
  // first.
  if (!d || d->maximised) return;
  d->maximised = true;
  d->normalWidth = d->width;
  d->normalHeight = d->height;
  // Maximised fills the usable area, 1920 x 1040, not the whole monitor.
  Resize(d, kUsable.width, kUsable.height);
}
void Restore(int32_t w) {
  HeadlessWindowData* d = Slot(w);
  if (!d) return;
  d->minimised = false;
  // Only a maximised window gets its size back, so restoring a normal or minimised one keeps its
  // image.
  if (d->maximised) {
    d->maximised = false;
    Resize(d, d->normalWidth, d->normalHeight);
  }
}

int32_t SetScreen(int32_t w, ScreenKind kind, ScreenMode mode) {
  HeadlessWindowData* d = Slot(w);
  if (!d) return SCREEN_REFUSED;
  if (kind == SCREEN_EXCLUSIVE_FULL) {
    bool listed = std::any_of(g_modes.begin(), g_modes.end(), [&](const ScreenMode& m) {
      return m.width == mode.width && m.height == mode.height && m.bits == mode.bits;
    });
    // The mode is checked before refusal, so an unlisted mode gives SCREEN_NO_SUCH_MODE even while
    // changes are refused; neither failure touches the size or the kind.
    if (!listed) return SCREEN_NO_SUCH_MODE;
    if (g_refuse) return SCREEN_REFUSED;
    d->exclusiveMode = mode;
    Resize(d, mode.width, mode.height);
  } else if (kind == SCREEN_DESKTOP_FULL) {
    // Desktop full screen takes the monitor, 1920 x 1080; windowed keeps the current size and only
    // the kind changes.
    Resize(d, kMonitor.width, kMonitor.height);
  }
  d->screen = kind;
  return 0;
}

std::vector<ScreenMode> Modes(int32_t) { return g_modes; }
WindowRect Monitor(int32_t) { return kMonitor; }
WindowRect UsableArea(int32_t) { return kUsable; }

void Present(int32_t w, const uint8_t* pixels, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height) {
  HeadlessWindowData* d = Slot(w);
  if (!d || !pixels || width <= 0 || height <= 0) return;
  // Counted before clipping, so an area wholly outside the client still counts as an upload.
  ++d->uploads;
  // Callers clip; a stray area is cut here rather than written outside.
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // A 100 x 50 area at (-10, 1070) on a 1920 x 1080 client copies rows 1070-1079 and columns 0-89,
  // each source row read from 10 pixels in.
  const int32_t x1 = std::min(x + width, d->width), y1 = std::min(y + height, d->height);
  for (int32_t row = y0; row < y1; ++row) {
    const uint8_t* from = pixels + static_cast<int64_t>(row - y) * pitch + static_cast<int64_t>(x0 - x) * 4;
    std::memcpy(&d->image[static_cast<size_t>(row) * d->width + x0], from, static_cast<size_t>(x1 - x0) * 4);
  }
}

void EnableScreenSaver(bool) {}

// No pointer to follow: the drag is only counted.
void BeginDrag(int32_t w, int32_t x, int32_t y) {
  HeadlessWindowData* d = Slot(w);
  if (!d) return;
  ++d->dragsBegun;
  d->dragX = x;
  d->dragY = y;
}

struct ModesInit {
  // Fills the mode list at static start-up, so Modes answers the defaults before any test sets its
  // own.
  ModesInit() { g_modes = DefaultModes(); }
} g_modesInit;

}  // namespace

// Positional: the entries must stay in the order of WindowBackend's fields.
const WindowBackend kHeadlessWindows = {
    "headless", Create,        Destroy,           SetTitle,  Show,    SetClientSize, ClientSize, SetPosition,
    Position,   SetSizeLimits, Minimise,          Maximise,  Restore, SetScreen,     Modes,      Monitor,
    UsableArea, Present,       EnableScreenSaver, BeginDrag,
};

// A missing window gives a default view with exists false; image points at the slot's own vector,
// so later presents and resizes show through it.
HeadlessWindowView HeadlessWindow(int32_t w) {
  HeadlessWindowView v;
  const HeadlessWindowData* d = Slot(w);
  if (!d) return v;
  v.exists = true;
  v.visible = d->visible;
  v.minimised = d->minimised;
  v.maximised = d->maximised;
  v.screen = d->screen;
  v.exclusiveMode = d->exclusiveMode;
  v.x = d->x;
  v.y = d->y;
  v.width = d->width;
  v.height = d->height;
  v.flags = d->flags;
  v.minWidth = d->minWidth;
  v.minHeight = d->minHeight;
  v.maxWidth = d->maxWidth;
  v.maxHeight = d->maxHeight;
  v.image = &d->image;
  v.uploads = d->uploads;
  v.dragsBegun = d->dragsBegun;
  v.dragX = d->dragX;
  v.dragY = d->dragY;
  return v;
}

void SetHeadlessModes(std::vector<ScreenMode> modes, bool refuseChanges) {
  g_modes = std::move(modes);
  g_refuse = refuseChanges;
}

void ResetHeadlessWindows() {
  for (auto& d : g_windows) d = HeadlessWindowData{};
  g_modes = DefaultModes();
  g_refuse = false;
}

}  // namespace orv::platform
