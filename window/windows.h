// The engine's windows: the four window records and their life table, the
// creation of the main window, the screen states (normal, maximised, full
// screen) with the displayed size and the frame buffer that follow them,
// the aspect-keeping resize, and the suspension of the engine while the
// main window is inactive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/layers.h"
#include "platform/window.h"
#include "window/fit_display.h"

namespace orv {

// What the close box does.
enum CloseMode : uint8_t {
  CLOSE_SCRIPT_REQUEST = 0,  // only raises the close request scripts read (variable 119)
  CLOSE_ASK = 1,             // asks whether to quit
  CLOSE_QUIT = 2,            // quits at once
  CLOSE_WINDOW_ONLY = 3,     // closes this window, the engine runs on
};

// The menu command of the main window's "reset window size" item.
inline constexpr int64_t kResetWindowSizeCommand = 30001;

struct WindowRecord {
  int32_t number = 0;
  // The stored client size (window 0: the game size) and the client as it
  // is now.
  int32_t clientWidth = 0, clientHeight = 0;
  int32_t actualWidth = 0, actualHeight = 0;
  std::string title;  // CP932
  int16_t opacity = 256;
  bool visible = false;
  // Not fixed by anything before the window command sets it: a close box
  // that closes is what a player expects of a title that never asks.
  uint8_t closeMode = CLOSE_QUIT;
  uint8_t maximiseAllowed = 1;
  uint8_t minimiseAllowed = 1;
  uint8_t active = 0;
  bool minimised = false;
  int32_t mouseX = 0, mouseY = 0;  // last pointer position, client co-ordinates
  // The picture header of the last presentation: height negative = rows top-down.
  int32_t headerWidth = 0, headerHeight = 0;
  int32_t drawLeft = 0, drawTop = 0, drawWidth = 0, drawHeight = 0;
  // The window root: a picture of the client size.
  std::unique_ptr<LayerRecord> root;
  bool clearPending = false;
  // Dragging the window by its picture: a left click on a coloured pixel of
  // this layer (an absolute layer path) moves the window with the pointer.
  // The window command switches it on; off until then.
  bool pictureDrag = false;
  std::string dragLayerPath;
};

// A left click that asked for a picture drag, turned into the move by the
// next input step.
struct PictureDragRequest {
  int32_t windowPlusOne = 0;  // 0: none pending
  int32_t x = 0, y = 0;       // the click, client co-ordinates
};

struct WindowSystem {
  WindowRecord records[kWindowCount];
  // The first active window (0-3) or -1.
  int32_t ActiveWindowIndex = -1;
  // The displayed size of the game screen, and the frame buffer of that
  // size the scalers draw into.
  int32_t DisplayWidth = 0, DisplayHeight = 0;
  std::vector<uint8_t> ScreenBuffer;
  // Where the displayed picture sits in window 0's client area: written by
  // the presentation, read by the mouse mapping and the cursor command.
  int32_t PictureOffsetX = 0, PictureOffsetY = 0;

  int8_t life[kWindowCount] = {-1, -1, -1, -1};  // 1 exists, -1 destroyed or never created

  uint8_t screenMode = 0;  // 0 windowed, 1 full screen
  bool maximised = false;
  bool restoring = false;
  platform::WindowRect monitor;  // the monitor the main window is on
  int32_t sizeLimitWidth = 0, sizeLimitHeight = 0;
  // The windowed client and position while full screen or maximised.
  bool savedValid = false;
  int32_t savedWidth = 0, savedHeight = 0, savedX = 0, savedY = 0;
  bool suspended = false;
  uint32_t suspendStart = 0;
  PictureDragRequest dragRequest;  // under EngineLock

  // Requests from the windows' system menus: window number + 1, 0 none
  // (close: 1 after the close box). Variables 117-120.
  uint8_t maximiseRequest = 0;
  uint8_t minimiseRequest = 0;
  uint8_t closeRequest = 0;
  uint8_t captionRequest = 0;
  // Why window w is closing: 2 = closed by the engine (no question asked).
  int closeReason[kWindowCount] = {};
  int32_t quitExitCode = 0;  // the exit code WM_QUIT carried

  int64_t menuCommand = 0;  // last menu command identifier (132)
  std::string menuPath;     // the menu tree's current path (131)

  // Settings without a configuration field on this platform keep the
  // values a default configuration gives them.
  uint8_t initialScreenMode = 0;
  bool aspectSearch = false;
  bool blockScreenSaver = true;
  bool screenSaverMode = false;
};

// The window subsystem's section of the engine state block.
extern WindowSystem* g_windowSection;
inline WindowSystem& Windows() { return *g_windowSection; }
// Destroys every open window and returns the table to its start (tests and
// the start-up row).
void ResetWindows();

// The first active window (0-3) or -1; also stored as ActiveWindowIndex.
int32_t UpdateActiveWindowIndex();

// Opens window `window` from its record (title, stored client size): the
// main window centred in the usable desktop, resizable and captionless as
// the configuration says, hidden until the first frame when asked; then its
// root picture. 0, or -1 (a root that cannot be made is reported as 100010,
// fatal; the window is closed again).
int CreateEngineWindow(int window);
// Closes the window and marks the slot destroyed.
void DestroyEngineWindow(int window);

// Reallocates ScreenBuffer for width x height: width * 4 * (height + 1) + 4
// bytes. A width above 8192 (or a side below 1) shows the size message and
// reports 100010; a failed allocation reports 104030; both fatal, and both
// leave no buffer. 0 or -1.
int ReallocScreenBuffer(int32_t width, int32_t height);
// Makes `size` the displayed size; the frame buffer follows a change. 0 or -1.
int SetDisplaySize(DisplaySize size);

// The client size that keeps the game's aspect ratio after the client
// became client (from previous): the dimension the user changed leads, the
// other follows rounded to nearest; a corner drag lets the larger result
// win. Kept between a quarter of the game's smaller side (in height) and
// the largest client of the aspect inside the limit.
DisplaySize AspectFit(int32_t gameWidth, int32_t gameHeight, int32_t clientWidth, int32_t clientHeight,
                      int32_t previousWidth, int32_t previousHeight, int32_t limitWidth, int32_t limitHeight);

// The client of `window` changed (WM_SIZE): a normal main window is fitted
// to the game's aspect ratio, maximised and full-screen ones refit the
// displayed size; then the picture is redrawn.
void HandleClientResize(int window, uint32_t sizeKind);

// 0 windowed, 1 full screen; nothing when unchanged. 0, or -1 when full
// screen could not be entered (the window stays windowed, its message shown).
int SetScreenMode(int mode);
int EnterFullScreen();
// Back to the saved windowed sizes; `quitting` skips what only a running
// engine needs.
void LeaveFullScreen(bool quitting);

// The main window was maximised (after the fact) or is to be restored.
void EnterMaximised(int window);
void LeaveMaximised(int window);
// The main window moved (WM_MOVE): the monitor under it, its size limit
// and the frame's drag limits are taken again.
void NoteMainWindowMoved();
// The "reset window size" menu item: the client becomes the game size.
void ResetWindowSize();

// Suspension while the main window is inactive (under EngineLock). Resuming
// adds the suspended time to each running script timer's base.
void SuspendEngine();
void ResumeEngine();
// Once a frame: RunInBackground clears the pause; otherwise an inactive
// main window suspends and an active one resumes.
void UpdateSuspension();
// A minimised window is not active (the input step calls it each frame).
void ClearMinimisedActiveFlags();

// The picture-drag rule for a left click at client (x, y) of `window`: the
// switch is on, the window's pointer (pointerX, pointerY: game co-ordinates
// for window 0) lies inside its displayed set, and inside the drag layer
// (its size moved by its own and every named ancestor's position) on a
// pixel whose colour is not black. Then the request is recorded and true
// returned. A missing layer or one without pixels asks for nothing.
bool NotePictureDragClick(int window, int32_t pointerX, int32_t pointerY, int32_t x, int32_t y);
// The input step's share: a pending request makes the window backend begin
// moving that window with the pointer, and is cleared.
void StartRequestedPictureDrag();

// Marks the whole display set of the window as to be presented and
// presents it now.
void PresentWindow(int window);

// The start-up rows this subsystem fills.
int StartWindowRecords();
void StopWindowRecords();
int TakeGameScreenSize();
int InitMainWindowRecord();
int CreateMainWindowStep();
void DestroyMainWindowStep();
int DetermineDisplayModes();
int ApplyInitialScreenMode();

}  // namespace orv
