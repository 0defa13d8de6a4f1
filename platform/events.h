// The engine's message queue: what the window procedure and the main loop
// exchange. Operating-system events (close buttons, signals, later input)
// are turned into messages by the display backend's pump. Message numbers
// keep their Windows values so the window procedure reads like its design.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::platform {

enum : uint32_t {
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,      // wParam SIZE_*, lParam client width | height << 16
  WM_ACTIVATE = 0x0006,  // wParam low word WA_*
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_KEYDOWN = 0x0100,     // wParam virtual key
  WM_SYSKEYDOWN = 0x0104,  // keys with Alt held, and F10
  WM_COMMAND = 0x0111,
  // wParam SC_*; lParam 1 when the system already did it (the window
  // manager reports after the fact), 0 for a request still to carry out.
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,  // lParam client x | y << 16 (each signed 16-bit)
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,  // wParam high word: signed delta, 120 a notch, away from the user positive
  WM_DROPFILES = 0x0233,   // wParam: the drop's number for TakeDroppedFiles
};

enum : uint32_t {
  SC_MINIMIZE = 0xF020,
  SC_MAXIMIZE = 0xF030,
  SC_CLOSE = 0xF060,
  SC_RESTORE = 0xF120,
  SC_SCREENSAVE = 0xF140,
};
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// Packs two signed 16-bit values as Windows packs client co-ordinates.
inline int64_t PackPoint(int32_t x, int32_t y) {
  return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
inline int32_t LowWord(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
inline int32_t HighWord(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>((v >> 16) & 0xFFFF)); }
// Sizes are unsigned 16-bit in WM_SIZE.
inline int32_t LowSize(int64_t v) { return static_cast<int32_t>(v & 0xFFFF); }
inline int32_t HighSize(int64_t v) { return static_cast<int32_t>((v >> 16) & 0xFFFF); }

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

// The names of one file drop (UTF-8 paths) wait here until the window
// procedure takes them; the message carries only the drop's number.
int64_t StoreDroppedFiles(std::vector<std::string> namesUtf8);
// The names of drop `id`, removed from the store (empty when unknown).
std::vector<std::string> TakeDroppedFiles(int64_t id);

// SIGINT, SIGTERM and SIGHUP: the first is turned into WM_CLOSE for window 0
// by the pump, and also sets *stopRequest (when not null) at once, so a loop
// that never reaches the pump (a script that never yields) still ends. A
// second signal (since the handlers were installed) ends the process at once
// with status 1: the close the first asked for is stuck.
void InstallTerminationSignals(std::atomic<bool>* stopRequest);

}  // namespace orv::platform
