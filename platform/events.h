// The engine's message queue: what the window procedure and the main loop
// exchange. Operating-system events (close buttons, signals, later input)
// are turned into messages by the display backend's pump. Message numbers
// keep their Windows values so the window procedure reads like its design.
#pragma once

#include <cstdint>

namespace orv::platform {

enum : uint32_t {
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_COMMAND = 0x0111,
};

struct Message {
  int32_t window;  // 0-3, or -1 for the thread (WM_QUIT)
  uint32_t kind;
  int64_t wParam;
  int64_t lParam;
};

// Safe from any thread.
void PostMessage(int32_t window, uint32_t kind, int64_t wParam = 0, int64_t lParam = 0);
void PostQuitMessage(int32_t exitCode);
// True when a message waits (after pumping the operating system's events).
bool PeekMessage();
// Takes the oldest message; returns false when it is WM_QUIT (whose wParam is
// the exit code), true otherwise. Call only after PeekMessage() said true.
bool GetMessage(Message* out);
void ClearMessages();

// Set from signal handlers (SIGINT, SIGTERM, SIGHUP): the pump turns it into
// WM_CLOSE for window 0.
void InstallTerminationSignals();

}  // namespace orv::platform
