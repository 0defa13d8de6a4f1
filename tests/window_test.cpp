// The main window on the headless backend: close modes, system-menu
// requests, maximise and full screen with their displayed sizes, the
// aspect-keeping resize, the frame buffer's limits, the input latches, the
// suspension and the dropped-file list.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "runtime/report.h"
#include "tests/test_support.h"
#include "tests/window_fixture.h"
#include "window/present.h"
#include "window/window_proc.h"
#include "window/windows.h"

namespace orv {
namespace {

using platform::HeadlessWindow;
using platform::Message;

// Builds on the shared fixture, so each test starts from a fresh engine, queue and headless
// backend, and adds helpers that open window 0, feed it messages and drain the queue.
class WindowTest : public test::HeadlessWindowTest {
 protected:
  // Window 0 for a game of w x h, as start-up opens it.
  static void OpenMainWindow(int32_t w, int32_t h) { test::OpenHeadlessMainWindow(w, h); }

  // Hands the message straight to DispatchWindowMessage rather than posting it, so its effects can
  // be checked as soon as Send returns.
  static void Send(uint32_t kind, int64_t wParam = 0, int64_t lParam = 0, int32_t window = 0) {
    DispatchWindowMessage(Message{window, kind, wParam, lParam});
  }

  // Drains the queue; true when WM_QUIT was in it.
  static bool QuitPosted() {
    bool quit = false;
    // Keeps reading after a quit so the next row or test starts with an empty queue.
    while (platform::PeekMessage()) {
      Message m;
      if (!platform::GetMessage(&m)) quit = true;
    }
    return quit;
  }
};

// Each row gives a close mode and what a close-box click must leave behind: the script's close
// request flag, the quit request, the window's life and a posted quit.
TEST_F(WindowTest, CloseBoxFollowsTheCloseMode) {
  struct Row {
    uint8_t mode;
    uint8_t closeRequest;
    bool quitRequested, windowAlive, quitPosted;
  };
  const Row rows[] = {
      {CLOSE_SCRIPT_REQUEST, 1, false, true, false},
      {CLOSE_ASK, 0, false, true, false},  // the headless question answers No
      {CLOSE_QUIT, 0, true, false, true},
      {CLOSE_WINDOW_ONLY, 0, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.mode));
    // A reset per row is needed because the quitting modes destroy window 0 and set QuitRequested.
    ResetEngineState();
    OpenMainWindow(64, 48);
    Windows().records[0].closeMode = r.mode;
    Send(platform::WM_SYSCOMMAND, platform::SC_CLOSE, 1);
    EXPECT_EQ(Windows().closeRequest, r.closeRequest);
    EXPECT_EQ(Runtime().QuitRequested.load(), r.quitRequested);
    // No mode leaves the tick paused, not even the asking mode once its question is answered.
    EXPECT_FALSE(Runtime().TickPaused.load());
    EXPECT_EQ(Windows().life[0] == 1, r.windowAlive);
    EXPECT_EQ(HeadlessWindow(0).exists, r.windowAlive);
    EXPECT_EQ(QuitPosted(), r.quitPosted);
  }
}

TEST_F(WindowTest, WindowThatCannotBeMadeEndsStartUp) {
  // With no width, CreateMainWindowStep fails, returns -1, marks window 0 dead and writes its
  // message to stderr.
  Runtime().GameScreenWidth = 0;  // no system makes a window of no width
  ASSERT_EQ(StartWindowRecords(), 0);
  ASSERT_EQ(TakeGameScreenSize(), 0);
  ASSERT_EQ(InitMainWindowRecord(), 0);
  EXPECT_EQ(CreateMainWindowStep(), -1);
  EXPECT_EQ(Windows().life[0], -1);
  const std::string err = testing::internal::GetCapturedStderr();
  // Restarts the capture so TearDown still has one to end.
  testing::internal::CaptureStderr();
  EXPECT_NE(err.find("ウィンドウが生成できませんでした。"), std::string::npos) << err;
}

// A queued WM_CLOSE destroys the window and posts a quit even in the mode where the close box only
// raises a script request.
TEST_F(WindowTest, QueuedCloseEndsTheRunWhateverTheMode) {
  OpenMainWindow(64, 48);
  Windows().records[0].closeMode = CLOSE_SCRIPT_REQUEST;
  Send(platform::WM_CLOSE);
  EXPECT_TRUE(Runtime().QuitRequested.load());
  EXPECT_EQ(Windows().life[0], -1);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(WindowTest, MaximiseNotAllowedIsUndoneAndRecorded) {
  OpenMainWindow(64, 48);
  Windows().records[0].maximiseAllowed = 0;
  // The window manager maximised it; SDL tells afterwards, the new size
  // first.
  platform::kHeadlessWindows.maximise(0);
  Send(platform::WM_SIZE, platform::SIZE_MAXIMIZED, platform::PackPoint(1920, 1040));
  Send(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 1);
  EXPECT_EQ(Windows().maximiseRequest, 1);
  EXPECT_FALSE(HeadlessWindow(0).maximised);
  EXPECT_EQ(HeadlessWindow(0).width, 64);
  EXPECT_FALSE(Windows().maximised);
  EXPECT_EQ(Windows().DisplayWidth, 64);
}

TEST_F(WindowTest, MaximiseFitsInsideAndRestoreBringsTheSizeBack) {
  OpenMainWindow(64, 48);
  // 64 x 48 is 4:3; 1040 * 4 / 3 is 1386.67, kept as 1386, and the picture is centred in the
  // 1920-pixel width with 267 on the left.
  Send(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
  EXPECT_EQ(Windows().maximiseRequest, 1);
  ASSERT_TRUE(Windows().maximised);
  // 1920 x 1040 usable: the client is wider than 4:3, the height leads.
  EXPECT_EQ(Windows().DisplayWidth, 1386);
  EXPECT_EQ(Windows().DisplayHeight, 1040);
  EXPECT_EQ(Windows().PictureOffsetX, (1920 - 1386) / 2);
  EXPECT_EQ(Windows().PictureOffsetY, 0);
  // The buffer holds one row more than the display, as the 8192 x 2 row of ScreenBufferLimits also
  // shows.
  EXPECT_GE(Windows().ScreenBuffer.size(), size_t{1386} * 4 * 1041);

  Send(platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
  EXPECT_FALSE(Windows().maximised);
  EXPECT_EQ(HeadlessWindow(0).width, 64);
  EXPECT_EQ(HeadlessWindow(0).height, 48);
  EXPECT_EQ(Windows().DisplayWidth, 64);
  EXPECT_EQ(Windows().DisplayHeight, 48);
  EXPECT_EQ(Windows().PictureOffsetX, 0);
}

TEST_F(WindowTest, MinimiseRequestsAndTheirPermission) {
  OpenMainWindow(64, 48);
  Windows().records[0].minimiseAllowed = 0;
  platform::kHeadlessWindows.minimise(0);
  // With minimising refused, the request is still recorded, and the backend's minimise is undone.
  Send(platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 1);
  EXPECT_EQ(Windows().minimiseRequest, 1);
  EXPECT_FALSE(HeadlessWindow(0).minimised);
  Windows().records[0].minimiseAllowed = 1;
  Send(platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
  EXPECT_TRUE(HeadlessWindow(0).minimised);
  // Clearing the flags after a minimise leaves no window active.
  ClearMinimisedActiveFlags();
  EXPECT_EQ(Windows().ActiveWindowIndex, -1);
}

TEST_F(WindowTest, AspectKeepingResize) {
  struct Row {
    int32_t w, h, prevW, prevH;
    DisplaySize expected;
  };
  const Row rows[] = {
      {700, 480, 640, 480, {700, 525}},     // width dragged: the height follows
      {640, 600, 640, 480, {800, 600}},     // height dragged: the width follows
      {700, 600, 640, 480, {800, 600}},     // corner: the larger result wins
      {641, 480, 640, 480, {641, 481}},     // 480.75 rounds to nearest
      {3000, 480, 640, 480, {1440, 1080}},  // the largest of the aspect on the monitor
      {40, 10, 640, 480, {160, 120}},       // a quarter of the smaller side at least
  };
  // The first pair is the game's size and the last the monitor's; a quarter of 640 x 480 gives the
  // 160 x 120 floor.
  for (const Row& r : rows)
    EXPECT_EQ(AspectFit(640, 480, r.w, r.h, r.prevW, r.prevH, 1920, 1080), r.expected) << r.w << "x" << r.h;
}

TEST_F(WindowTest, DraggedFrameIsFittedAndTheDisplayFollows) {
  OpenMainWindow(640, 480);
  // The frame cannot be dragged below a quarter of the game's height.
  EXPECT_EQ(HeadlessWindow(0).minHeight, 120);
  EXPECT_EQ(HeadlessWindow(0).minWidth, 160);
  platform::kHeadlessWindows.setClientSize(0, 700, 480);
  // Traced as the first AspectFit row: the width changed from 640 to 700, so the height becomes
  // 700 * 3 / 4 = 525 and the client is resized to it.
  Send(platform::WM_SIZE, platform::SIZE_RESTORED, platform::PackPoint(700, 480));
  EXPECT_EQ(HeadlessWindow(0).width, 700);
  EXPECT_EQ(HeadlessWindow(0).height, 525);
  EXPECT_EQ(Windows().DisplayWidth, 700);
  EXPECT_EQ(Windows().DisplayHeight, 525);
  // The reset-size menu item brings the game size back.
  Send(platform::WM_SYSCOMMAND, kResetWindowSizeCommand, 0);
  EXPECT_EQ(Windows().menuCommand, kResetWindowSizeCommand);
  EXPECT_EQ(HeadlessWindow(0).width, 640);
  EXPECT_EQ(Windows().DisplayWidth, 640);
}

TEST_F(WindowTest, FullScreenModes) {
  struct Row {
    const char* name;
    uint8_t resolutionSwitch;
    bool aspectSearch, refuse;
    platform::ScreenKind kind;
    uint8_t screenMode;
    int32_t clientWidth, report;
  };
  const Row rows[] = {
      {"desktop resolution", 0, true, false, platform::SCREEN_DESKTOP_FULL, 1, 1920, 0},
      {"monitor size needs no switch", 1, false, false, platform::SCREEN_DESKTOP_FULL, 1, 1920, 0},
      {"smallest mode of the monitor's shape", 1, true, false, platform::SCREEN_EXCLUSIVE_FULL, 1, 1280, 0},
      {"refused switch", 1, true, true, platform::SCREEN_WINDOWED, 0, 800, 105210},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Repeats SetUp's resets so each row starts with no window and installs its own mode list.
    ResetEngineState();
    Reports().showDialog = [](std::string_view) {};
    platform::ResetHeadlessWindows();
    OpenMainWindow(800, 600);
    Persistence().user.FullScreenKeepsResolution = r.resolutionSwitch;
    Windows().aspectSearch = r.aspectSearch;
    platform::SetHeadlessModes({{1920, 1080, 32}, {1600, 900, 32}, {1280, 720, 32}, {1024, 768, 32}}, r.refuse);
    SetScreenMode(1);
    EXPECT_EQ(HeadlessWindow(0).screen, r.kind);
    EXPECT_EQ(Windows().screenMode, r.screenMode);
    EXPECT_EQ(HeadlessWindow(0).width, r.clientWidth);
    EXPECT_EQ(Reports().LastNumber, r.report);
    // Each row must return to the windowed 800 x 600 client and display.
    SetScreenMode(0);
    EXPECT_EQ(HeadlessWindow(0).screen, platform::SCREEN_WINDOWED);
    EXPECT_EQ(HeadlessWindow(0).width, 800);
    EXPECT_EQ(Windows().DisplayWidth, 800);
    EXPECT_EQ(Windows().DisplayHeight, 600);
  }
}

TEST_F(WindowTest, ScreenBufferLimits) {
  struct Row {
    int32_t w, h;
    int result;
    int32_t report;
    size_t bytes;
  };
  const Row rows[] = {
      {8192, 2, 0, 0, size_t{8192} * 4 * 3 + 4},
      {8193, 2, -1, 100010, 0},
      {0, 10, -1, 100010, 0},
      {8192, 1 << 30, -1, 104030, 0},  // 32 TiB: refused without trying
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.w);
    ResetReports();
    Reports().showDialog = [](std::string_view) {};
    // Filled first so the refused rows show the buffer is emptied, not left as it was.
    Windows().ScreenBuffer.assign(16, 1);
    EXPECT_EQ(ReallocScreenBuffer(r.w, r.h), r.result);
    EXPECT_EQ(Reports().LastNumber, r.report);
    EXPECT_EQ(Windows().ScreenBuffer.size(), r.bytes);
  }
}

TEST_F(WindowTest, InputLatchesAndActivation) {
  OpenMainWindow(64, 48);
  InputState& s = Input();
  EXPECT_EQ(Windows().ActiveWindowIndex, 0);  // headless: active from the start
  // The negative y from the packed point is kept as -3, and the button's key slot is latched at
  // 128.
  Send(platform::WM_RBUTTONDOWN, 0, platform::PackPoint(5, -3));
  EXPECT_EQ(s.lastButton, 2);
  EXPECT_EQ(s.keys.raw[2], 128);
  EXPECT_EQ(Windows().records[0].mouseY, -3);
  Send(platform::WM_MBUTTONDOWN);
  EXPECT_EQ(s.lastButton, 4);
  EXPECT_EQ(s.keys.raw[4], 128);
  // The wheel delta sits signed in the high 16 bits of wParam.
  Send(platform::WM_MOUSEWHEEL, int64_t{static_cast<uint16_t>(-240)} << 16);
  EXPECT_EQ(s.wheelDelta, -240);
  Send(platform::WM_KEYDOWN, 65);
  // The F10 system key must not replace the last key.
  Send(platform::WM_SYSKEYDOWN, 121);  // F10: swallowed
  EXPECT_EQ(s.lastKey, 65);
  Send(platform::WM_MOUSEMOVE, 0, platform::PackPoint(1, 2));
  EXPECT_TRUE(s.mouseMoved);
  Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
  EXPECT_EQ(Windows().ActiveWindowIndex, -1);
  Send(platform::WM_ACTIVATE, platform::WA_ACTIVE);
  EXPECT_EQ(Windows().ActiveWindowIndex, 0);
}

TEST_F(WindowTest, SuspensionShiftsTheRunningTimers) {
  platform::SetVirtualTime(1000);
  platform::SelectClock(&platform::kVirtualClock);
  OpenMainWindow(64, 48);
  Runtime().RunInBackground = false;
  Runtime().TimerRunning[1] = false;
  // Inactive and not allowed to run in the background, the engine pauses at the next
  // UpdateSuspension.
  Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
  UpdateSuspension();
  EXPECT_TRUE(Runtime().Paused.load());
  platform::SetVirtualTime(1500);
  // The activation itself resumes: a suspended engine waits inside the
  // walk, where no per-frame update runs.
  Send(platform::WM_ACTIVATE, platform::WA_ACTIVE);
  EXPECT_FALSE(Runtime().Paused.load());
  // Timer 0 was running, so its base moves forward by the 500 ms spent suspended between 1000 and
  // 1500.
  EXPECT_EQ(Runtime().TimerBases[0], 500u);
  EXPECT_EQ(Runtime().TimerBases[1], 0u);  // its timer was stopped
  Send(platform::WM_ACTIVATE, platform::WA_INACTIVE);
  // Running in the background, deactivation does not pause.
  Runtime().RunInBackground = true;
  UpdateSuspension();
  EXPECT_FALSE(Runtime().Paused.load());
  // Puts the real clock back so later tests do not run on virtual time.
  platform::SelectClock(&platform::kRealClock);
}

TEST_F(WindowTest, DroppedFiles) {
  OpenMainWindow(64, 48);
  test::TempFolder folder;
  const std::string file = folder.Write("テスト.txt", "x");
  std::filesystem::create_directory(folder.path() + "dir");
  // A folder whose name with its "\" is exactly 520 bytes, and one a byte
  // longer.
  std::string fits = folder.path();
  while (fits.size() < 519 - 101) fits += std::string(100, 'f') + "/";
  fits += std::string(519 - fits.size(), 'g');
  std::filesystem::create_directories(fits);
  // Swaps the last byte for two, so this folder with its separator is 521 bytes.
  std::string over = fits.substr(0, fits.size() - 1) + "hh";
  std::filesystem::create_directories(over);
  const std::string tooLong = "/" + std::string(600, 'a');

  // The returned id travels as the message's wParam.
  const int64_t id = platform::StoreDroppedFiles({file, folder.path() + "dir", fits, over, tooLong});
  Send(platform::WM_DROPFILES, id);
  // Builds the expected form: separators turned to backslashes, then converted with Sjis.
  auto cp = [](std::string utf8) {
    for (char& ch : utf8)
      if (ch == '/') ch = '\\';
    return Sjis(utf8);
  };
  // Folders end with a backslash; the 521-byte folder and the 601-byte path are missing from the
  // list, and the count matches the three names kept.
  const std::vector<std::string> expected = {cp(file), cp(folder.path() + "dir") + "\\", cp(fits) + "\\"};
  EXPECT_EQ(Input().droppedFiles, expected);
  EXPECT_EQ(Input().droppedFileCount, 3);
  // The longest name kept is exactly the limit, 519 bytes plus its backslash.
  EXPECT_EQ(expected[2].size(), kDroppedNameLimit);
}

}  // namespace
}  // namespace orv
