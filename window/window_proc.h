// The window procedure: how the engine's windows answer the messages of the
// queue. Window 0 is the main window; closing it ends the run.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace orv {

// Handles one message taken by the main loop.
void DispatchWindowMessage(const platform::Message& m);
// WM_QUIT was taken with this exit code.
void DispatchQuit(int32_t exitCode);
// Why window w is closing: 2 = closed by the engine (no question asked).
void SetCloseReason(int window, int reason);
int32_t QuitExitCode();

}  // namespace orv
