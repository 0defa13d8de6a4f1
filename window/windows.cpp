// The window records, the main window's creation and screen states, the
// displayed size with its frame buffer, and the engine's suspension.
#include "window/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "graphics/layers.h"
#include "persistence/config.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "window/present.h"

namespace orv {
namespace {

const platform::WindowBackend* Backend() { return platform::CurrentWindows(); }

bool Exists(int window) { return window >= 0 && window < kWindowCount && Windows().life[window] == 1; }

// Reads the client the system has now into the record.
void ReadActualSize(int window) {
  WindowRecord& r = Windows().records[window];
  Backend()->clientSize(window, &r.actualWidth, &r.actualHeight);
}

void ReadMonitor() {
  Windows().monitor = Backend()->monitor(Exists(0) ? 0 : -1);
  Windows().sizeLimitWidth = Windows().monitor.width;
  Windows().sizeLimitHeight = Windows().monitor.height;
}

int32_t RoundedRatio(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator <= 0) return static_cast<int32_t>(value);
  const int64_t r = (value * numerator * 2 + denominator) / (denominator * 2);
  return static_cast<int32_t>(std::clamp<int64_t>(r, 1, INT32_MAX));
}

// The frame's drag limits: at least a quarter of the game's smaller side
// high (width by aspect), at most the monitor. The aspect itself is kept
// after the fact (SDL has no sizing message); a tighter maximum would stop
// the window from being maximised over the whole monitor.
void ApplySizeLimits() {
  if (!Exists(0)) return;
  const RuntimeState& c = Runtime();
  if (c.GameScreenWidth <= 0 || c.GameScreenHeight <= 0) return;
  const int32_t minHeight = std::max(1, std::min(c.GameScreenWidth, c.GameScreenHeight) / 4);
  const int32_t minWidth = RoundedRatio(minHeight, c.GameScreenWidth, c.GameScreenHeight);
  Backend()->setSizeLimits(0, minWidth, minHeight, std::max(Windows().monitor.width, minWidth),
                           std::max(Windows().monitor.height, minHeight));
}

// The displayed size for the main window's client in its current state.
DisplaySize FitForClient(int32_t clientWidth, int32_t clientHeight) {
  FitRequest q;
  q.gameWidth = Runtime().GameScreenWidth;
  q.gameHeight = Runtime().GameScreenHeight;
  q.clientWidth = clientWidth;
  q.clientHeight = clientHeight;
  q.monitorWidth = Windows().sizeLimitWidth;
  q.monitorHeight = Windows().sizeLimitHeight;
  q.variant = Persistence().user.ScaleVariant;
  q.maximised = Windows().maximised && Windows().screenMode == 0;
  q.previous = {Windows().DisplayWidth, Windows().DisplayHeight};
  return FitDisplaySize(q);
}

void SaveWindowedPlacement() {
  WindowRecord& r = Windows().records[0];
  Windows().savedValid = true;
  Windows().savedWidth = r.actualWidth;
  Windows().savedHeight = r.actualHeight;
  Backend()->position(0, &Windows().savedX, &Windows().savedY);
}

// The main window's displayed size and frame buffer for its client now.
void RefitMainWindow() {
  WindowRecord& r = Windows().records[0];
  if (Windows().screenMode == 1 || Windows().maximised) {
    SetDisplaySize(FitForClient(r.actualWidth, r.actualHeight));
  } else {
    SetDisplaySize({r.actualWidth, r.actualHeight});
  }
}

void ShowFullScreenRefusal(int32_t width, int32_t height) {
  char text[160];
  snprintf(text, sizeof text, Sjis("PC環境が %d x %d 解像度でのフルスクリーンに対応していません。").c_str(), width,
           height);
  ShowMessageBox("", text);
}

// The main window windowed again, at its saved placement.
void RestoreWindowedPlacement() {
  const platform::WindowBackend* b = Backend();
  b->setScreen(0, platform::SCREEN_WINDOWED, {});
  if (Windows().savedValid) {
    b->setClientSize(0, Windows().savedWidth, Windows().savedHeight);
    b->setPosition(0, Windows().savedX, Windows().savedY);
  }
  Windows().screenMode = 0;
}

// Back to windowed after a failed switch, at the saved placement.
void BackToWindowed() {
  RestoreWindowedPlacement();
  ReadActualSize(0);
  ReadMonitor();
  RefitMainWindow();
}

}  // namespace

WindowSystem* g_windowSection = nullptr;

void ResetWindows() {
  for (int w = 0; w < kWindowCount; ++w) {
    if (Windows().life[w] == 1) Backend()->destroy(w);
    ForgetHandedOverFrame(w);
  }
  // The displayed size and its buffer belong to the start-up rows that set
  // them, not to the window table.
  WindowSystem& ws = Windows();
  WindowSystem fresh;
  fresh.DisplayWidth = ws.DisplayWidth;
  fresh.DisplayHeight = ws.DisplayHeight;
  fresh.ScreenBuffer = std::move(ws.ScreenBuffer);
  fresh.PictureOffsetX = ws.PictureOffsetX;
  fresh.PictureOffsetY = ws.PictureOffsetY;
  ws = std::move(fresh);
  for (int w = 0; w < kWindowCount; ++w) ws.records[w].number = w;
}

int32_t UpdateActiveWindowIndex() {
  int32_t active = -1;
  for (int w = 0; w < kWindowCount && active < 0; ++w)
    if (Exists(w) && Windows().records[w].active) active = w;
  Windows().ActiveWindowIndex = active;
  return active;
}

int CreateEngineWindow(int window) {
  if (window < 0 || window >= kWindowCount) return -1;
  WindowRecord& r = Windows().records[window];
  r.number = window;
  const platform::WindowBackend* b = Backend();
  if (Windows().life[window] == 1) DestroyEngineWindow(window);

  uint32_t flags = 0;
  if (window == 0) {
    if (Persistence().ResizableFrame) flags |= platform::WINDOW_RESIZABLE;
    if (!Persistence().CaptionShown) flags |= platform::WINDOW_CAPTIONLESS;
    if (Persistence().ShowOnFirstFrame) flags |= platform::WINDOW_HIDDEN;
  }
  // Centred in the usable desktop; sub-windows with a caption start at the
  // origin.
  int32_t x = 0, y = 0;
  const platform::WindowRect area = b->usableArea(-1);
  if ((window == 0 || !Persistence().CaptionShown) && area.width > 0 && area.height > 0) {
    x = area.x + (area.width - r.clientWidth) / 2;
    y = area.y + (area.height - r.clientHeight) / 2;
  }
  const std::string title = platform::Cp932ToUtf8(r.title);
  if (b->create(window, title.c_str(), r.clientWidth, r.clientHeight, x, y, flags) != 0) return -1;

  // The window root: a picture of the client size.
  auto root = std::make_unique<LayerRecord>();
  std::unique_ptr<uint8_t[]> pixels;
  uint64_t bytes = 0;
  // Quiet: every failure of the root is reported as 100010 (fatal).
  if (AllocPixels(&pixels, &bytes, r.clientWidth, r.clientHeight, true, "window") != 0) {
    b->destroy(window);
    return -1;
  }
  SetLayerPixels(root.get(), std::move(pixels), bytes, r.clientWidth, r.clientHeight);
  root->visible = 1;
  r.root = std::move(root);
  r.visible = (flags & platform::WINDOW_HIDDEN) == 0;
  r.drawLeft = r.drawTop = 0;
  r.drawWidth = r.clientWidth;
  r.drawHeight = r.clientHeight;
  r.minimised = false;
  Windows().life[window] = 1;
  ReadActualSize(window);
  // Without a window manager nothing would ever give the focus: a headless
  // window is the active one from the start.
  r.active = platform::IsHeadless() ? 1 : 0;
  UpdateActiveWindowIndex();
  if (window == 0) {
    ReadMonitor();
    ApplySizeLimits();
    b->enableScreenSaver(Windows().screenSaverMode || !Windows().blockScreenSaver);
  }
  return 0;
}

void DestroyEngineWindow(int window) {
  if (window < 0 || window >= kWindowCount) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  if (Windows().life[window] == 1) Backend()->destroy(window);
  Windows().life[window] = -1;
  WindowRecord& r = Windows().records[window];
  r.root.reset();
  r.active = 0;
  r.visible = false;
  r.actualWidth = r.actualHeight = 0;
  ForgetHandedOverFrame(window);
  UpdateActiveWindowIndex();
}

int ReallocScreenBuffer(int32_t width, int32_t height) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  if (width > MAX_IMAGE_WIDTH || width <= 0 || height <= 0) {
    char text[128];
    snprintf(text, sizeof text, "%sX=%d, Y=%d", Sjis("ＣＧサイズが大きすぎます。").c_str(), width, height);
    ShowMessageBox("", text);
    std::vector<uint8_t>().swap(Windows().ScreenBuffer);
    return ReportError(100010, true);
  }
  const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
  const uint64_t bytes = w * 4 * (h + 1) + 4;
  bool ok = bytes <= MAX_LAYER_BUFFER_BYTES;
  if (ok) {
    try {
      Windows().ScreenBuffer.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) {
    std::vector<uint8_t>().swap(Windows().ScreenBuffer);
    std::string detail = FormatMessage(Sjis("メモリ確保エラーです。[%s](%d, %d)"), {"ScreenBuffer", width, height});
    return ReportError(104030, true, {detail});
  }
  return 0;
}

int SetDisplaySize(DisplaySize size) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  const bool changed = size.width != Windows().DisplayWidth || size.height != Windows().DisplayHeight;
  Windows().DisplayWidth = size.width;
  Windows().DisplayHeight = size.height;
  if (!changed && !Windows().ScreenBuffer.empty()) return 0;
  return ReallocScreenBuffer(size.width, size.height);
}

DisplaySize AspectFit(int32_t gameWidth, int32_t gameHeight, int32_t clientWidth, int32_t clientHeight,
                      int32_t previousWidth, int32_t previousHeight, int32_t limitWidth, int32_t limitHeight) {
  if (gameWidth <= 0 || gameHeight <= 0) return {clientWidth, clientHeight};
  const int32_t fromWidth = RoundedRatio(clientWidth, gameHeight, gameWidth);    // height the width calls for
  const int32_t fromHeight = RoundedRatio(clientHeight, gameWidth, gameHeight);  // width the height calls for
  const bool widthMoved = clientWidth != previousWidth, heightMoved = clientHeight != previousHeight;
  DisplaySize out{clientWidth, fromWidth};
  if (heightMoved && !widthMoved) {
    out = {fromHeight, clientHeight};
  } else if (heightMoved && widthMoved && fromHeight > clientWidth) {
    out = {fromHeight, clientHeight};  // a corner drag: the larger of the two wins
  }
  // The largest client of the aspect inside the limit.
  if (limitWidth > 0 && limitHeight > 0 && (out.width > limitWidth || out.height > limitHeight)) {
    if (int64_t{limitWidth} * gameHeight <= int64_t{limitHeight} * gameWidth) {
      out = {limitWidth, static_cast<int32_t>(int64_t{limitWidth} * gameHeight / gameWidth)};
    } else {
      out = {static_cast<int32_t>(int64_t{limitHeight} * gameWidth / gameHeight), limitHeight};
    }
  }
  // A quarter of the game's smaller side high at least.
  const int32_t minHeight = std::max(1, std::min(gameWidth, gameHeight) / 4);
  if (out.height < minHeight) out = {RoundedRatio(minHeight, gameWidth, gameHeight), minHeight};
  out.width = std::max(out.width, 1);
  out.height = std::max(out.height, 1);
  return out;
}

void HandleClientResize(int window, uint32_t sizeKind) {
  if (!Exists(window)) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  WindowRecord& r = Windows().records[window];
  // A maximise that is not allowed is undone by its SC_MAXIMIZE; its size
  // is never taken.
  if (sizeKind == platform::SIZE_MAXIMIZED && !r.maximiseAllowed) return;
  const int32_t previousWidth = r.actualWidth, previousHeight = r.actualHeight;
  if (window == 0 && sizeKind == platform::SIZE_MAXIMIZED && !Windows().maximised && Windows().screenMode == 0)
    SaveWindowedPlacement();  // still the size before the maximise
  ReadActualSize(window);
  if (sizeKind == platform::SIZE_MINIMIZED || r.actualWidth <= 0 || r.actualHeight <= 0) return;
  if (window != 0) {
    PresentWindow(window);
    return;
  }
  if (sizeKind == platform::SIZE_MAXIMIZED && !Windows().maximised && Windows().screenMode == 0) {
    EnterMaximised(0);
    return;
  }
  if (Windows().screenMode == 0 && !Windows().maximised) {
    // SDL has no sizing message: the size is fitted after the fact.
    const DisplaySize fit =
        AspectFit(Runtime().GameScreenWidth, Runtime().GameScreenHeight, r.actualWidth, r.actualHeight, previousWidth,
                  previousHeight, Windows().sizeLimitWidth, Windows().sizeLimitHeight);
    if (fit.width != r.actualWidth || fit.height != r.actualHeight) {
      Backend()->setClientSize(0, fit.width, fit.height);
      ReadActualSize(0);
    }
  }
  RefitMainWindow();
  PresentWindow(0);
}

int SetScreenMode(int mode) {
  if (mode != 0 && mode != 1) return 0;
  if (mode == Windows().screenMode) return 0;
  if (mode == 1) return EnterFullScreen();
  LeaveFullScreen(false);
  Windows().maximised = false;
  return 0;
}

int EnterFullScreen() {
  if (!Exists(0)) return -1;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  const platform::WindowBackend* b = Backend();
  ReadMonitor();
  SaveWindowedPlacement();
  const int32_t bits = Persistence().user.SurfaceBits;
  // The resolution switch (user setting) changes the display mode; the
  // aspect search picks the smallest mode of the monitor's shape that holds
  // the game.
  const bool switchResolution = Persistence().user.FullScreenKeepsResolution != 0;
  DisplaySize target{Windows().monitor.width, Windows().monitor.height};
  if (switchResolution && Windows().aspectSearch) {
    const std::vector<platform::ScreenMode> listed = b->modes(0);
    std::vector<DisplayMode> modes;
    for (const auto& m : listed) modes.push_back({m.width, m.height, m.bits});
    target = PickFullScreenMode(modes.data(), static_cast<int32_t>(modes.size()), Windows().monitor.width,
                                Windows().monitor.height, Runtime().GameScreenWidth, Runtime().GameScreenHeight, bits);
  }
  // The monitor's own size needs no mode change: desktop full screen is the
  // same picture without the switch.
  const bool exclusive =
      switchResolution && (target.width != Windows().monitor.width || target.height != Windows().monitor.height);
  Windows().sizeLimitWidth = target.width;
  Windows().sizeLimitHeight = target.height;
  Windows().screenMode = 1;
  SetDisplaySize(FitForClient(target.width, target.height));
  const int32_t result = b->setScreen(0, exclusive ? platform::SCREEN_EXCLUSIVE_FULL : platform::SCREEN_DESKTOP_FULL,
                                      {target.width, target.height, bits});
  if (result == platform::SCREEN_NO_SUCH_MODE) {
    BackToWindowed();
    ShowFullScreenRefusal(target.width, target.height);
    return -1;
  }
  if (result != 0) {
    BackToWindowed();
    ReportError(105210, false);
    return -1;
  }
  ReadActualSize(0);
  RefitMainWindow();
  PresentWindow(0);
  return 0;
}

void LeaveFullScreen(bool quitting) {
  if (Windows().screenMode != 1 || !Exists(0)) {
    Windows().screenMode = 0;
    return;
  }
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  RestoreWindowedPlacement();
  if (quitting) return;
  if (!Windows().maximised) Windows().savedValid = false;
  if (Windows().maximised) {
    const platform::WindowBackend* b = Backend();
    const platform::WindowRect area = b->usableArea(0);
    b->setPosition(0, area.x + (area.width - Windows().savedWidth) / 2,
                   area.y + (area.height - Windows().savedHeight) / 2);
    platform::PostMessage(0, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
  }
  ReadActualSize(0);
  ReadMonitor();
  RefitMainWindow();
  PresentWindow(0);
}

void EnterMaximised(int window) {
  if (window != 0 || !Exists(0) || Windows().screenMode != 0) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  if (!Windows().maximised) {
    // The placement before the maximise: the record still holds it unless
    // the new size was read first.
    Windows().maximised = true;
    if (!Windows().savedValid) SaveWindowedPlacement();
  }
  ReadActualSize(0);
  RefitMainWindow();
  PresentWindow(0);
}

void LeaveMaximised(int window) {
  if (window != 0 || !Exists(0) || Windows().screenMode != 0 || !Windows().maximised) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  Windows().maximised = false;
  Windows().restoring = true;
  const platform::WindowBackend* b = Backend();
  int32_t width = 0, height = 0;
  b->clientSize(0, &width, &height);
  if (Windows().savedValid && (width != Windows().savedWidth || height != Windows().savedHeight))
    b->setClientSize(0, Windows().savedWidth, Windows().savedHeight);
  Windows().savedValid = false;
  ReadActualSize(0);
  RefitMainWindow();
  Windows().restoring = false;
  Windows().PictureOffsetX = Windows().PictureOffsetY = 0;
  PresentWindow(0);
}

void NoteMainWindowMoved() {
  if (!Exists(0) || Windows().screenMode != 0) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  ReadMonitor();
  ApplySizeLimits();
}

void ResetWindowSize() {
  if (!Exists(0) || Windows().screenMode != 0 || Windows().maximised) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  Backend()->setClientSize(0, Runtime().GameScreenWidth, Runtime().GameScreenHeight);
  ReadActualSize(0);
  RefitMainWindow();
  PresentWindow(0);
}

void SuspendEngine() {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  if (Windows().suspended) return;
  Windows().suspended = true;
  Windows().suspendStart = platform::NowMs();
  Runtime().Paused = true;
}

void ResumeEngine() {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  if (!Windows().suspended) return;
  Windows().suspended = false;
  Runtime().Paused = false;
  const uint32_t away = platform::NowMs() - Windows().suspendStart;
  for (int k = 0; k < kScriptTimers; ++k)
    if (Runtime().TimerRunning[k]) Runtime().TimerBases[k] += away;
}

void UpdateSuspension() {
  if (Runtime().RunInBackground) {
    if (Windows().suspended) ResumeEngine();
    Runtime().Paused = false;
    return;
  }
  const bool active = Exists(0) && Windows().records[0].active != 0;
  if (!active && !Windows().suspended) {
    SuspendEngine();
  } else if (active && Windows().suspended) {
    ResumeEngine();
  }
}

void ClearMinimisedActiveFlags() {
  bool changed = false;
  for (auto& r : Windows().records)
    if (r.minimised && r.active) r.active = 0, changed = true;
  if (changed) UpdateActiveWindowIndex();
}

// ---- picture drag ----

namespace {

// The colour (blue + green * 256 + red * 65536) of the layer's own pixel at
// (x, y) of its image, or -1 where it has none.
int64_t LayerColourAt(const LayerRecord& r, int64_t x, int64_t y) {
  if (!r.pixels || x < 0 || y < 0 || x >= r.bufferWidth || y >= r.bufferHeight) return -1;
  const uint64_t at = (static_cast<uint64_t>(y) * static_cast<uint64_t>(r.bufferWidth) + static_cast<uint64_t>(x)) * 4;
  if (at > r.pixelBytes || r.pixelBytes - at < 4) return -1;
  const uint8_t* p = r.pixels.get() + at;
  return int64_t{p[0]} + int64_t{p[1]} * 256 + int64_t{p[2]} * 65536;
}

}  // namespace

bool NotePictureDragClick(int window, int32_t pointerX, int32_t pointerY, int32_t x, int32_t y) {
  if (window < 0 || window >= kWindowCount) return false;
  const WindowRecord& w = Windows().records[window];
  if (!w.pictureDrag) return false;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  const LayerRecord* set = RecordOf(Layers().tree.displaySet[window]);
  if (!set || pointerX < 0 || pointerY < 0 || pointerX >= set->width || pointerY >= set->height) return false;
  NameNode* node = FindNode(Layers().tree, w.dragLayerPath, FindMode::Either);
  const LayerRecord* layer = RecordOf(node);
  if (!layer) return false;
  // Where the layer lies in the picture: its own position and that of each
  // set it is in, up to (not including) the unnamed root.
  LayerRect rect{0, 0, int64_t{layer->width} - 1, int64_t{layer->height} - 1};
  for (const NameNode* n = node; n && n->parent; n = n->parent)
    if (const LayerRecord* r = RecordOf(n)) rect.Move(r->x, r->y);
  if (pointerX < rect.left || pointerX > rect.right || pointerY < rect.top || pointerY > rect.bottom) return false;
  if (LayerColourAt(*layer, pointerX - rect.left, pointerY - rect.top) <= 0) return false;
  Windows().dragRequest = {window + 1, x, y};
  return true;
}

void StartRequestedPictureDrag() {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  const PictureDragRequest q = Windows().dragRequest;
  Windows().dragRequest = {};
  const int window = q.windowPlusOne - 1;
  // The window may have closed since the click.
  if (Exists(window)) Backend()->beginDrag(window, q.x, q.y);
}

void PresentWindow(int window) {
  if (!Exists(window)) return;
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  LayerRecord* set = RecordOf(Layers().tree.displaySet[window]);
  if (set && set->width > 0 && set->height > 0)
    set->presented = {0, 0, int64_t{set->width} - 1, int64_t{set->height} - 1};
  PresentFrame(window);
}

// ---- start-up rows ----

int StartWindowRecords() {
  ResetWindows();
  return 0;
}
void StopWindowRecords() { ResetWindows(); }

int TakeGameScreenSize() {
  WindowRecord& r = Windows().records[0];
  if (Windows().screenSaverMode) {
    Runtime().GameScreenWidth = Runtime().DesktopWidth;
    Runtime().GameScreenHeight = Runtime().DesktopHeight;
  }
  r.clientWidth = Runtime().GameScreenWidth;
  r.clientHeight = Runtime().GameScreenHeight;
  return 0;
}

int InitMainWindowRecord() {
  WindowRecord& r = Windows().records[0];
  r.title = Persistence().GameTitle.empty() ? std::string(" ") : Persistence().GameTitle;
  r.clientWidth = Runtime().GameScreenWidth;
  r.clientHeight = Runtime().GameScreenHeight;
  return 0;
}

int CreateMainWindowStep() {
  InstallPresentHooks();
  if (CreateEngineWindow(0) != 0) {
    ShowMessageBox(Sjis("エラー").c_str(), Sjis("ウィンドウが生成できませんでした。"));
    return -1;
  }
  return 0;
}

void DestroyMainWindowStep() {
  LeaveFullScreen(true);
  for (int w = kWindowCount - 1; w >= 0; --w) DestroyEngineWindow(w);
}

int DetermineDisplayModes() {
  ReadMonitor();
  return 0;
}

int ApplyInitialScreenMode() {
  if (Windows().screenSaverMode || Windows().initialScreenMode == 0) return 0;
  if (SetScreenMode(Windows().initialScreenMode) == 0 && Windows().screenMode == 1 && Exists(0)) {
    Backend()->show(0, true);
    Windows().records[0].visible = true;
  }
  return 0;  // a refused full screen leaves the window windowed, its message shown
}

}  // namespace orv
