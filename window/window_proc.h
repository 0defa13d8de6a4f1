// The window procedure: how the engine's windows answer the messages of the
// queue (close box and close modes, system-menu requests, activation,
// painting, size changes, keys, mouse, dropped files). Window 0 is the main
// window; closing it ends the run.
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

// The longest dropped name kept, in CP932 bytes (a 521-byte buffer with its
// terminator); longer names are skipped, never cut.
inline constexpr size_t kDroppedNameLimit = 520;
inline constexpr size_t kDroppedFilesLimit = 65536;

}  // namespace orv
