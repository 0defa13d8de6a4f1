// Window procedure.
#include "window/window_proc.h"

#include "core/engine_state.h"

namespace orv {
namespace {
int g_closeReason[4] = {};
int32_t g_quitExitCode = 0;
}  // namespace

void SetCloseReason(int window, int reason) {
  if (window >= 0 && window < 4) g_closeReason[window] = reason;
}

void DispatchWindowMessage(const platform::Message& m) {
  switch (m.kind) {
    case platform::WM_CLOSE:
      if (m.window == 0) {
        // The main window closing ends the run; a close from outside (the
        // window manager, a signal) also stops the scripts.
        Engine().core.QuitRequested = true;
        platform::PostQuitMessage(0);
      }
      break;
    default:
      break;
  }
}

void DispatchQuit(int32_t exitCode) { g_quitExitCode = exitCode; }
int32_t QuitExitCode() { return g_quitExitCode; }

}  // namespace orv
