// The main loop and the frame tick: input snapshot, task passes,
// composition, pacing to the frame rate, presentation. Scripts run only
// inside the tick.
#pragma once

#include <cstdint>

namespace orv {

// Runs until EngineRunning is cleared (WM_QUIT taken from the queue).
void RunMainLoop();

// One frame. Returns true when the engine must close.
bool FrameTick();

// Drains the message queue as the main loop does; false once WM_QUIT was
// taken (EngineRunning is then cleared).
bool PumpMessages();
// Requests the close of the engine: QuitRequested, and WM_CLOSE to window 0.
void RequestClose();

// The tick thread of ThreadedTick mode. Stopping waits up to waitMs (10 s)
// for the thread to end; one that does not ends the process with status 1.
int StartTickThread();
void StopTickThread();
void StopTickThreadWithin(uint32_t waitMs);

}  // namespace orv
