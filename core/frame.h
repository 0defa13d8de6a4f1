// The main loop and the frame tick: input snapshot, task passes,
// composition, pacing to the frame rate, presentation. Scripts run only
// inside the tick.
#pragma once

#include <cstdint>
#include <optional>

namespace orv {

// Runs until EngineRunning is cleared (WM_QUIT taken from the queue).
void RunMainLoop();

// One frame. Returns true when the engine must close.
bool FrameTick();

// Waits out the rest of the frame interval. Returns true when the next
// frame's drawing is to be skipped.
bool PaceFrame();

// Drains the message queue as the main loop does; false once WM_QUIT was
// taken (EngineRunning is then cleared).
bool PumpMessages();
// Requests the close of the engine: QuitRequested, and WM_CLOSE to window 0.
void RequestClose();

// The frame-rate command's work: a given rate (1 or more) becomes
// FramesPerSecond and restarts the per-second counters; a given skip value
// becomes FrameSkipEnabled. A rate below 1 is a range error: reported, and
// nothing changes. Returns 0 or -1.
int SetFrameRate(std::optional<int64_t> framesPerSecond, std::optional<int64_t> frameSkip);

// The tick thread of ThreadedTick mode.
int StartTickThread();
void StopTickThread();

// The per-second statistics step of PaceFrame (exposed for the debug tools).
void CountTickStatistics();

}  // namespace orv
