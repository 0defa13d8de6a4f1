// Presentation of a window's picture: the composed pixels of its display
// set copied into its client, scaled on the CPU into ScreenBuffer first when
// the picture is shown at another size. With the threaded tick the tick
// thread hands the finished picture to the main thread, which alone talks to
// the window system.
#pragma once

#include <cstdint>

namespace orv {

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
