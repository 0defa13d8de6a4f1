// The display backend: what stands in for the desktop, its message boxes and
// its event source. One record of function pointers per backend; the SDL
// backend draws real dialogs, the headless one answers on standard error.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv::platform {

// Message-box styles and answers keep their Windows values.
enum : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_SYSTEMMODAL = 0x1000,
};
enum : int32_t { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct DesktopInfo {
  int32_t width, height, bits, refresh;
};

struct DisplayBackend {
  const char* name;
  // Brings the backend up; false when it cannot run here (nothing to undo).
  bool (*init)();
  // Undoes init; safe after a failed or missing init.
  void (*shutdown)();
  // Moves pending operating-system events into the message queue.
  void (*pumpEvents)();
  // Shows a modal box and returns the answer. A null caption takes the
  // system's default caption. Texts are CP932.
  int32_t (*messageBox)(const char* captionCp932, std::string_view textCp932, uint32_t style);
  DesktopInfo (*desktop)();
};

extern const DisplayBackend kSdlDisplay;
extern const DisplayBackend kHeadlessDisplay;

// Chooses and initialises a backend: headless when asked, or when no display
// exists (with a note on standard error); SDL otherwise.
const DisplayBackend* StartDisplay(bool headlessRequested);
void StopDisplay();
const DisplayBackend* CurrentDisplay();
bool IsHeadless();

// The answer a headless box gives: OK, No, or Cancel where neither exists.
int32_t DefaultAnswer(uint32_t style);
// The caption a null caption stands for.
inline constexpr const char* kDefaultCaption = "Error";

}  // namespace orv::platform
