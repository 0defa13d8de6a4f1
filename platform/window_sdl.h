// Inside the platform layer only: the link between SDL's window identifiers
// and the engine's window numbers, for the event pump.
#pragma once

#include <cstdint>

namespace orv::platform {

// The engine window (0-3) of an SDL window id, or -1.
int32_t EngineWindowOfSdlId(uint32_t sdlWindowId);
// True while any engine window is open on SDL.
bool AnySdlEngineWindow();

// The SDL input backend's watch on queued events, which keeps every key,
// mouse button and pad button that went down until the next snapshot reads
// it. Installed once SDL's events are up, removed before they go down.
void InstallSdlInputLatch();
void RemoveSdlInputLatch();

}  // namespace orv::platform
