// Window procedure. SDL reports minimise, maximise and restore after the
// window manager acted (lParam 1); the procedure then only undoes what is not
// allowed. Requests from the engine itself (lParam 0) are carried out here.
// The caption double-click request (variable 120) has no SDL event behind it
// and is never raised on this platform.
#include "window/window_proc.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "window/input.h"
#include "window/input_state.h"
#include "window/windows.h"

namespace orv {
namespace {

bool Exists(int w) { return w >= 0 && w < kWindowCount && Windows().life[w] == 1; }

// WM_CLOSE as the system's default handling of a passed-on close: the slot
// goes, the window is destroyed, and WM_DESTROY follows at once.
void CloseAndDestroy(int w) {
  const uint8_t mode = Windows().records[w].closeMode;
  if (w == 0) LeaveFullScreen(true);
  DestroyEngineWindow(w);
  // WM_DESTROY: unless only this window was to close, the run ends.
  if (mode != CLOSE_WINDOW_ONLY) platform::PostQuitMessage(0);
}

void OnSysClose(int w) {
  WindowRecord& r = Windows().records[w];
  switch (r.closeMode) {
    case CLOSE_SCRIPT_REQUEST:
      Windows().closeRequest = 1;
      return;
    case CLOSE_ASK: {
      // The tick stands still while the question is open.
      Runtime().TickPaused = true;
      const int32_t answer = ShowMessageBox(r.title.c_str(), Sjis("終了します。よろしいですか？"),
                                            platform::MB_YESNO | platform::MB_ICONINFORMATION);
      Runtime().TickPaused = false;
      if (answer != platform::IDYES) return;
      Runtime().QuitRequested = true;
      CloseAndDestroy(w);
      return;
    }
    case CLOSE_QUIT:
      Runtime().QuitRequested = true;
      CloseAndDestroy(w);
      return;
    default:  // CLOSE_WINDOW_ONLY, and anything a script may have stored
      CloseAndDestroy(w);
      return;
  }
}

void OnSysCommand(int w, int64_t command, bool done) {
  WindowSystem& ws = Windows();
  WindowRecord& r = ws.records[w];
  const platform::WindowBackend* b = platform::CurrentWindows();
  switch (command) {
    case kResetWindowSizeCommand:
      ws.menuCommand = kResetWindowSizeCommand;
      ResetWindowSize();
      return;
    case platform::SC_CLOSE:
      OnSysClose(w);
      return;
    case platform::SC_MINIMIZE:
      ws.minimiseRequest = static_cast<uint8_t>(w + 1);
      if (!r.minimiseAllowed) {
        if (done) b->restore(w);  // undo what the window manager did
        return;
      }
      r.minimised = true;
      if (!done) b->minimise(w);
      return;
    case platform::SC_MAXIMIZE:
      ws.maximiseRequest = static_cast<uint8_t>(w + 1);
      if (!r.maximiseAllowed) {
        if (done) b->restore(w);
        return;
      }
      if (w != 0 || ws.screenMode == 1) {
        if (!done) b->maximise(w);
        return;
      }
      if (!done) {
        EnterMaximised(0);  // saves the placement before the size changes
        b->maximise(0);
      }
      EnterMaximised(0);
      return;
    case platform::SC_RESTORE:
      if (r.minimised) {
        r.minimised = false;
        if (!done) b->restore(w);
        return;
      }
      if (w == 0 && ws.screenMode == 0 && ws.maximised) {
        if (!done) b->restore(0);
        LeaveMaximised(0);
        return;
      }
      if (!done) b->restore(w);
      return;
    case platform::SC_SCREENSAVE:
      // Passed on (to nothing) only in screen-saver mode or when the block
      // is off; either way nothing more happens here.
      return;
    default:
      return;
  }
}

void OnButtonDown(int w, int32_t button, int64_t lParam) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  Input().lastButton = button;
  Input().keys.raw[button] = 128;  // slots 1, 2 and 4 are the buttons' own numbers
  WindowRecord& r = Windows().records[w];
  r.mouseX = platform::LowWord(lParam);
  r.mouseY = platform::HighWord(lParam);
  if (button != 1 || !r.pictureDrag) return;
  // The drag rule looks at the picture: window 0 shows it offset and scaled.
  int32_t px = r.mouseX, py = r.mouseY;
  if (w == 0) {
    const RuntimeState& c = Runtime();
    platform::MouseState m;
    m.x = r.mouseX;
    m.y = r.mouseY;
    const GameMouse g = MapMouseToGame(m, Windows().PictureOffsetX, Windows().PictureOffsetY, c.GameScreenWidth,
                                       c.GameScreenHeight, Windows().DisplayWidth, Windows().DisplayHeight);
    px = g.x;
    py = g.y;
  }
  NotePictureDragClick(w, px, py, r.mouseX, r.mouseY);
}

// The names of one drop become the dropped-file list scripts read.
void ReplaceDroppedFiles(const std::vector<std::string>& namesUtf8) {
  std::vector<std::string> names;
  const size_t count = namesUtf8.size() < kDroppedFilesLimit ? namesUtf8.size() : kDroppedFilesLimit;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string& utf8 = namesUtf8[i];
    std::string name = platform::Utf8ToCp932(utf8);
    // "/" never appears inside a two-byte character: trail bytes start at 0x40.
    for (char& ch : name)
      if (ch == '/') ch = '\\';
    if (platform::IsFolder(utf8) && (name.empty() || name.back() != '\\')) name += '\\';
    if (name.size() > kDroppedNameLimit) {
      platform::WriteNote("a dropped file name longer than 520 bytes was left out: " + utf8);
      continue;
    }
    names.push_back(std::move(name));
  }
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  InputState& in = Input();
  in.droppedFiles = std::move(names);
  in.droppedFileCount = static_cast<int64_t>(in.droppedFiles.size());
}

}  // namespace

void SetCloseReason(int window, int reason) {
  if (window >= 0 && window < kWindowCount) Windows().closeReason[window] = reason;
}

void DispatchWindowMessage(const platform::Message& m) {
  const int w = m.window;
  if (m.kind == platform::WM_CLOSE) {
    // A close posted to the queue comes from the engine (RequestClose) or
    // from outside (a signal): the main window closing always ends the run.
    if (w == 0) {
      Runtime().QuitRequested = true;
      if (Exists(0)) LeaveFullScreen(true);
      DestroyEngineWindow(0);
      platform::PostQuitMessage(0);
    } else if (Exists(w)) {
      CloseAndDestroy(w);
    }
    return;
  }
  if (!Exists(w)) return;  // no record: the system's default handling
  WindowRecord& r = Windows().records[w];
  switch (m.kind) {
    case platform::WM_PAINT:
    case platform::WM_ACTIVATEAPP:
      PresentWindow(w);
      break;
    case platform::WM_ACTIVATE: {
      std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
      r.active = platform::LowWord(m.wParam) != platform::WA_INACTIVE ? 1 : 0;
      UpdateActiveWindowIndex();
      // A suspended engine waits inside the walk, where the per-frame
      // update cannot run: the main window's activation resumes it here.
      if (w == 0) UpdateSuspension();
      PresentWindow(w);
      break;
    }
    case platform::WM_MOVE:
      if (w == 0) NoteMainWindowMoved();
      break;
    case platform::WM_SIZE:
      HandleClientResize(w, static_cast<uint32_t>(m.wParam));
      break;
    case platform::WM_SYSCOMMAND:
      OnSysCommand(w, m.wParam, m.lParam != 0);
      break;
    case platform::WM_COMMAND:
      Windows().menuCommand = m.wParam & 0xFFFF;
      break;
    case platform::WM_KEYDOWN: {
      std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
      Input().lastKey = m.wParam;
      break;
    }
    case platform::WM_SYSKEYDOWN:
      // Swallowed: F10 and Alt never open a menu, and no other system key
      // has anything to do.
      break;
    case platform::WM_LBUTTONDOWN:
      OnButtonDown(w, 1, m.lParam);
      break;
    case platform::WM_RBUTTONDOWN:
      OnButtonDown(w, 2, m.lParam);
      break;
    case platform::WM_MBUTTONDOWN:
      OnButtonDown(w, 4, m.lParam);
      break;
    case platform::WM_MOUSEWHEEL: {
      std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
      Input().wheelDelta = static_cast<int16_t>(platform::HighWord(m.wParam));
      break;
    }
    case platform::WM_MOUSEMOVE: {
      std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
      Input().mouseMoved = true;
      r.mouseX = platform::LowWord(m.lParam);
      r.mouseY = platform::HighWord(m.lParam);
      break;
    }
    case platform::WM_DROPFILES:
      ReplaceDroppedFiles(platform::TakeDroppedFiles(m.wParam));
      break;
    default:
      break;
  }
}

void DispatchQuit(int32_t exitCode) { Windows().quitExitCode = exitCode; }
int32_t QuitExitCode() { return Windows().quitExitCode; }

}  // namespace orv
