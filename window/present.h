// Presentation of a window's picture: the composed pixels of its display
// set copied into its client, scaled on the CPU into ScreenBuffer first when
// the picture is shown at another size. With the threaded tick the tick
// thread hands the finished picture to the main thread, which alone talks to
// the window system.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/layers.h"

namespace orv {

// One window's picture as the tick thread left it: a client-sized image and
// the area of it not shown yet.
struct HandOverSlot {
  std::vector<uint8_t> image;
  int32_t width = 0, height = 0;
  bool pending = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // exclusive right and bottom
};

// The presentation's section of the engine state block: the hand-over of
// finished pictures from the tick thread to the main thread.
struct PresentState {
  // The thread that talks to the window system; none until the hooks are
  // installed, and then every thread presents directly.
  std::atomic<std::thread::id> mainThread{std::thread::id{}};
  std::mutex handOverLock;
  HandOverSlot handOver[kWindowCount];  // under handOverLock
  std::atomic<bool> frameReady{false};
  // The first frame asked to show the main window while off the main thread.
  std::atomic<bool> showPending{false};
};

// The presentation's section of the engine state block.
extern PresentState* g_presentSection;
inline PresentState& Presentation() { return *g_presentSection; }

// Copies window `window`'s picture into its client: nothing while quitting,
// for a window without a visible display set, for an empty composed area or
// an empty displayed size; full screen and maximised windows centre the
// scaled picture (PictureOffset); a main window shown at another size than
// its set is scaled into ScreenBuffer; any other window copies only the
// area composed since the last presentation. Always 0.
int PresentFrame(int window);

// Main thread: shows what the tick thread handed over since the last call.
// Nothing when nothing waits.
void UploadHandedOverFrames();
// Forgets a window's waiting picture (it was closed).
void ForgetHandedOverFrame(int window);

// The frame tick's present hook and the show-on-first-frame hook; the
// calling thread becomes the one that talks to the window system.
void InstallPresentHooks();

}  // namespace orv
