// PresentFrame and the hand-over of finished pictures from the tick thread
// to the main thread.
#include "window/present.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/layers.h"
#include "persistence/config.h"
#include "platform/window.h"
#include "runtime/runtime_state.h"
#include "window/scalers.h"
#include "window/windows.h"

namespace orv {

PresentState* g_presentSection = nullptr;

namespace {

bool OnMainThread() {
  // With no main thread recorded yet, every thread counts as the main one and presents directly.
  const std::thread::id main = Presentation().mainThread.load();
  return main == std::thread::id{} || main == std::this_thread::get_id();
}

void HandOver(int window, const uint8_t* pixels, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height,
              int32_t clientWidth, int32_t clientHeight) {
  PresentState& p = Presentation();
  // The slot is shared with UploadHandedOverFrames on the main thread, so every read and write
  // happens under this lock.
  std::lock_guard<std::mutex> hold(p.handOverLock);
  HandOverSlot& s = p.handOver[window];
  if (s.width != clientWidth || s.height != clientHeight) {
    // A new client size: what waited belongs to the old one.
    s.width = clientWidth;
    s.height = clientHeight;
    s.image.assign(static_cast<size_t>(clientWidth) * static_cast<size_t>(clientHeight) * 4, 0);
    s.pending = false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // Rows land at the client's pitch; Deliver has already cut the area to the client, so every row
  // stays inside the image.
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(&s.image[(static_cast<size_t>(y + row) * clientWidth + x) * 4], pixels + int64_t{row} * pitch,
                rowBytes);
  // Unshown areas merge into their bounding box: pending (10,10)-(50,50) plus a 20 by 20 area at
  // (40,0) gives (10,0)-(60,50).
  if (s.pending) {
    s.left = std::min(s.left, x);
    s.top = std::min(s.top, y);
    s.right = std::max(s.right, x + width);
    s.bottom = std::max(s.bottom, y + height);
  } else {
    s.pending = true;
    s.left = x;
    s.top = y;
    s.right = x + width;
    s.bottom = y + height;
  }
  // Release order publishes the image before the flag; UploadHandedOverFrames pairs it with its
  // acquiring exchange.
  p.frameReady.store(true, std::memory_order_release);
}

// Copies an area of a picture to (x, y) of the window's client, cut to the
// client. Off the main thread it goes through the hand-over.
void Deliver(int window, const uint8_t* pixels, int32_t pitch, int64_t x, int64_t y, int64_t width, int64_t height) {
  const WindowRecord& r = Windows().records[window];
  // Example: x = -10 and width 100 on a 64-wide client give x0 = 0, x1 = 64, and the source starts
  // 10 pixels (40 bytes) into the row.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(x + width, r.actualWidth), y1 = std::min<int64_t>(y + height, r.actualHeight);
  if (x1 <= x0 || y1 <= y0) return;
  const uint8_t* from = pixels + (y0 - y) * pitch + (x0 - x) * 4;
  const auto cx = static_cast<int32_t>(x0), cy = static_cast<int32_t>(y0);
  const auto cw = static_cast<int32_t>(x1 - x0), ch = static_cast<int32_t>(y1 - y0);
  if (!OnMainThread()) {
    HandOver(window, from, pitch, cx, cy, cw, ch, r.actualWidth, r.actualHeight);
    return;
  }
  // An older picture still waiting must not land over this one later.
  UploadHandedOverFrames();
  platform::CurrentWindows()->present(window, from, pitch, cx, cy, cw, ch);
}

// A window without a picture to show is cleared once.
void ClearIfPending(int window) {
  WindowRecord& r = Windows().records[window];
  // PresentFrame sets clearPending on every frame it starts to show, so a window whose set
  // vanished is blacked once, not every tick.
  if (!r.clearPending || r.actualWidth <= 0 || r.actualHeight <= 0) return;
  r.clearPending = false;
  const std::vector<uint8_t> black(static_cast<size_t>(r.actualWidth) * static_cast<size_t>(r.actualHeight) * 4, 0);
  Deliver(window, black.data(), r.actualWidth * 4, 0, 0, r.actualWidth, r.actualHeight);
}

int32_t ClampTo32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The picture scaled into ScreenBuffer at the displayed size; false when the
// buffer cannot hold it (its reallocation failed and was reported).
bool ScaleIntoScreenBuffer(const uint32_t* pixels, int32_t width, int32_t height, int32_t displayWidth,
                           int32_t displayHeight, bool bilinear, WorkerPool* bilinearPool) {
  std::vector<uint8_t>& buffer = Windows().ScreenBuffer;
  const uint64_t need = static_cast<uint64_t>(displayWidth) * 4 * static_cast<uint64_t>(displayHeight);
  // The buffer is not grown here; too small a buffer skips this frame's picture.
  if (buffer.size() < need) return false;
  auto* to = reinterpret_cast<uint32_t*>(buffer.data());
  // The bilinear scaler takes corners and sizes in hundredths of a pixel, the nearest one whole
  // pixels and always the runtime's workers.
  const int r = bilinear ? ScaleBilinear(to, pixels, 0, 0, (width - 1) * 100, (height - 1) * 100, width, height,
                                         displayWidth * 100, displayHeight * 100, bilinearPool)
                         : ScaleNearest(to, pixels, 0, 0, width - 1, height - 1, width, height, displayWidth,
                                        displayHeight, &Runtime().workers);
  return r == 0;
}

void DeliverScreenBuffer(int window, int64_t x, int64_t y, int32_t displayWidth, int32_t displayHeight) {
  Deliver(window, Windows().ScreenBuffer.data(), displayWidth * 4, x, y, displayWidth, displayHeight);
}

int PresentHook(int window) { return PresentFrame(window); }

void ShowMainWindow() {
  WindowSystem& ws = Windows();
  if (ws.life[0] != 1) return;
  platform::CurrentWindows()->show(0, true);
  ws.records[0].visible = true;
}

void ShowMainWindowOnFirstFrame() {
  if (!Persistence().ShowOnFirstFrame) return;
  if (OnMainThread()) {
    ShowMainWindow();
  } else {
    // Off the main thread the show is deferred: raising frameReady makes the next
    // UploadHandedOverFrames run even with no picture waiting.
    Presentation().showPending = true;
    Presentation().frameReady.store(true, std::memory_order_release);
  }
}

}  // namespace

int PresentFrame(int window) {
  if (window < 0 || window >= kWindowCount) return 0;
  RuntimeState& c = Runtime();
  // Checked before taking EngineLock, so a quitting engine presents nothing.
  if (c.QuitRequested) return 0;
  // Held for the whole presentation: the layer record and its pixels are read under it.
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  WindowSystem& ws = Windows();
  if (ws.life[window] != 1) return 0;
  WindowRecord& rec = ws.records[window];
  LayerRecord* set = RecordOf(Layers().tree.displaySet[window]);
  // No set, a hidden one or one without pixels: the client is blacked once instead.
  if (!set || set->visible == 0 || !set->pixels) {
    ClearIfPending(window);
    return 0;
  }
  const int32_t W = set->width, H = set->height;
  // Only a tightly packed buffer of the set's own size is read.
  if (W <= 0 || H <= 0 || set->bufferWidth != W || set->bufferHeight != H ||
      set->pixelBytes < static_cast<uint64_t>(W) * 4 * static_cast<uint64_t>(H))
    return 0;
  // The presented area is inclusive and cut to the picture: left -5 and right 700 on a 640-wide
  // picture give L = 0, R = 639, 640 columns.
  const int64_t L = std::max<int64_t>(set->presented.left, 0), T = std::max<int64_t>(set->presented.top, 0);
  const int64_t R = std::min<int64_t>(set->presented.right, W - 1), B = std::min<int64_t>(set->presented.bottom, H - 1);
  const int32_t DW = Windows().DisplayWidth, DH = Windows().DisplayHeight;
  if (R - L + 1 <= 0 || B - T + 1 <= 0 || DW <= 0 || DH <= 0) return 0;
  rec.clearPending = true;
  rec.headerWidth = W;
  rec.headerHeight = -H;
  const uint8_t* bytes = set->pixels.get();
  const auto* pixels = reinterpret_cast<const uint32_t*>(bytes);
  const UserSettings& u = Persistence().user;
  const bool bilinear = u.BilinearFamily != 0;
  // Every x86-64 processor has SSE: the level-2 switch alone decides.
  WorkerPool* bilinearPool = u.AllowPrimitiveLevel2 ? &Runtime().workers : nullptr;

  // Full screen or maximised main window: the whole picture is centred at the computed offset,
  // ignoring the presented area.
  if (window == 0 && (ws.screenMode == 1 || ws.maximised)) {
    const PictureOffset off = PictureOffsetFor(rec.actualWidth, rec.actualHeight, {DW, DH}, true);
    Windows().PictureOffsetX = off.x;
    Windows().PictureOffsetY = off.y;
    rec.headerWidth = DW;
    rec.headerHeight = -DH;
    // A maximised window always scales bilinearly; full screen follows the user's choice unless
    // the variant is unscaled.
    const bool maximisedWindow = ws.maximised && ws.screenMode == 0;
    if (maximisedWindow || u.ScaleVariant != SCALE_UNSCALED) {
      if (ScaleIntoScreenBuffer(pixels, W, H, DW, DH, maximisedWindow || bilinear, bilinearPool))
        DeliverScreenBuffer(window, off.x, off.y, DW, DH);
    } else if (DW == W && DH == H) {
      Deliver(window, bytes, W * 4, off.x, off.y, W, H);
    } else {
      // The unscaled picture had to be halved to fit the monitor.
      if (ScaleIntoScreenBuffer(pixels, W, H, DW, DH, false, nullptr))
        DeliverScreenBuffer(window, off.x, off.y, DW, DH);
    }
    return 0;
  }

  if (window == 0) Windows().PictureOffsetX = Windows().PictureOffsetY = 0;
  const int64_t x = ClampTo32(set->x), y = ClampTo32(set->y);
  // A main window shown at another size scales the whole picture to the display size and places it
  // at the set's position.
  if (window == 0 && (W != DW || H != DH)) {
    rec.headerWidth = DW;
    rec.headerHeight = -DH;
    // The tick thread scales alone: its workers may be busy for the frame.
    if (ScaleIntoScreenBuffer(pixels, W, H, DW, DH, bilinear, c.ThreadedTick ? nullptr : bilinearPool))
      DeliverScreenBuffer(window, x, y, DW, DH);
    return 0;
  }

  // Shown at its own size: only the composed area is copied.
  const int64_t width = R - L + 1, height = B - T + 1;
  // Area from client column 0, below the top, down to the bottom: whole columns from row 0 are
  // sent, e.g. x = y = 0, T = 100, height 380, H = 480 sends rows 0 to 479.
  if (x + L == 0 && y + T > 0 && y + T + height >= H) {
    Deliver(window, bytes + L * 4, W * 4, x + L, y, width, H);  // whole columns
  } else {
    // Otherwise only the composed rectangle, starting T rows and L columns into the picture.
    Deliver(window, bytes + (T * W + L) * 4, W * 4, x + L, y + T, width, height);
  }
  return 0;
}

void UploadHandedOverFrames() {
  PresentState& p = Presentation();
  // Cleared before the slots are read, so a hand-over after this exchange raises it again for the
  // next call.
  if (!p.frameReady.exchange(false, std::memory_order_acq_rel)) return;
  if (p.showPending.exchange(false)) ShowMainWindow();
  std::lock_guard<std::mutex> hold(p.handOverLock);
  const platform::WindowBackend* b = platform::CurrentWindows();
  for (int w = 0; w < kWindowCount; ++w) {
    HandOverSlot& s = p.handOver[w];
    if (!s.pending) continue;
    s.pending = false;
    // Each slot's pending rectangle is presented from its own client-sized image, whose pitch is
    // the slot width times four.
    b->present(w, &s.image[(static_cast<size_t>(s.top) * s.width + s.left) * 4], s.width * 4, s.left, s.top,
               s.right - s.left, s.bottom - s.top);
  }
}

void ForgetHandedOverFrame(int window) {
  if (window < 0 || window >= kWindowCount) return;
  PresentState& p = Presentation();
  std::lock_guard<std::mutex> hold(p.handOverLock);
  // A blank slot is not pending and has size 0, so the next non-empty hand-over reallocates its
  // image.
  p.handOver[window] = HandOverSlot{};
}

void InstallPresentHooks() {
  // From here on, any other thread presenting goes through the hand-over instead of the window
  // backend.
  Presentation().mainThread = std::this_thread::get_id();
  FrameHooks& h = Runtime().hooks;
  h.presentWindow = PresentHook;
  h.showOnFirstFrame = ShowMainWindowOnFirstFrame;
}

}  // namespace orv
