// Pacing to the frame rate: the wait at the end of every frame tick, the
// frame-rate command's settings, and the per-second statistics.
#pragma once

#include <cstdint>
#include <optional>

namespace orv {

// Waits out the rest of the frame interval. Returns true when the next
// frame's drawing is to be skipped.
bool PaceFrame();

// The frame-rate command's work: a given rate (1 or more) becomes
// FramesPerSecond and restarts the per-second counters; a given skip value
// becomes FrameSkipEnabled. A rate below 1 is a range error: reported, and
// nothing changes. Returns 0 or -1.
int SetFrameRate(std::optional<int64_t> framesPerSecond, std::optional<int64_t> frameSkip);

// The turns of the threaded tick and the main thread's message pump. Each
// side raises its own word first and only then looks at the other's
// (sequentially consistent), so at most one of them goes ahead: the main
// thread with InWindowProcedure raised and InsidePacingWait seen raised, or
// the tick with InsidePacingWait lowered and InWindowProcedure seen lowered.
// The tick thread enters a wait in which the main thread may pump...
void EnterPacingWait();
// ...and leaves it only once the main thread is out of its window
// procedure; until then it stays in the wait.
void LeavePacingWait();

// The per-second statistics step of PaceFrame (exposed for the debug tools).
void CountTickStatistics();

}  // namespace orv
