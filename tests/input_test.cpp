// Input through the frame hooks with the headless backend: keys held and
// released frame by frame, the window procedure's latches, inactive
// windows, joysticks, the pointer in game co-ordinates, the joystick
// start-up row and command slot 49 switching sources off and on.
#include "window/input.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/engine_state.h"
#include "platform/input.h"
#include "runtime/report.h"
#include "script/command_registry.h"
#include "tests/instruction_fixture.h"
#include "window/input_table.h"
#include "window/windows.h"

namespace orv {
namespace {

constexpr uint8_t kDown = 0x80;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    ResetWindows();
    Reports().showDialog = [](std::string_view) {};
    platform::ResetHeadlessInput();
    ASSERT_EQ(platform::CurrentInput(), &platform::kHeadlessInput);
    InstallInputHooks();
    Windows().ActiveWindowIndex = 0;
  }
  void TearDown() override {
    StopJoysticks();
    platform::ResetHeadlessInput();
    ResetWindows();
    ResetEngineState();
  }
  // One frame as the main loop runs it: snapshot, then the tick's step.
  static void Frame() {
    const FrameHooks& h = Runtime().hooks;
    h.takeInputSnapshot();
    h.inputStep();
  }
  static platform::HeadlessInputState& Devices() { return platform::HeadlessInput(); }
  static const InputKeyTable& Table() { return Input().keys; }
};

TEST_F(InputTest, KeyboardFrameByFrame) {
  // Held three frames, released two; released while no window is active
  // (the raw bytes are cleared even though the key is down), pressed again.
  const struct {
    bool down;
    bool active;
    int64_t counter;
    uint64_t presses;
  } kFrames[] = {{true, true, 1, 1},   {true, true, 2, 1},   {true, true, 3, 1}, {false, true, -1, 1},
                 {false, true, -2, 1}, {true, false, -3, 1}, {true, true, 1, 2}, {true, false, -1, 2}};
  int n = 0;
  for (const auto& f : kFrames) {
    Devices().keys['A'] = f.down ? kDown : 0;
    Windows().ActiveWindowIndex = f.active ? 0 : -1;
    Frame();
    ++n;
    EXPECT_EQ(Table().frames['A'], f.counter) << "frame " << n;
    EXPECT_EQ(Table().presses['A'], f.presses) << "frame " << n;
    EXPECT_EQ(Table().frames[SLOT_ANY_KEY], f.counter) << "frame " << n;
  }
}

TEST_F(InputTest, WindowProcedureLatchesAreSeenOnce) {
  // What the window procedure did between two snapshots, and the slot it
  // must press for exactly one frame. The button itself is up again by the
  // time of the snapshot.
  const struct {
    const char* what;
    int32_t slot;
    void (*latch)(InputState*);
  } kLatches[] = {
      {"left click", SLOT_LEFT, [](InputState* s) { s->keys.raw[SLOT_LEFT] = kDown; }},
      {"right click", SLOT_RIGHT, [](InputState* s) { s->keys.raw[SLOT_RIGHT] = kDown; }},
      {"middle click", SLOT_MIDDLE, [](InputState* s) { s->keys.raw[SLOT_MIDDLE] = kDown; }},
      {"wheel up", SLOT_WHEEL_UP, [](InputState* s) { s->wheelDelta = 120; }},
      {"wheel down", SLOT_WHEEL_DOWN, [](InputState* s) { s->wheelDelta = -120; }},
      {"moved", SLOT_MOVED, [](InputState* s) { s->mouseMoved = true; }},
  };
  for (const auto& l : kLatches) {
    ResetEngineState();
    InstallInputHooks();
    Windows().ActiveWindowIndex = 0;
    Devices().mouse[0] = {10, 10, 800, 600, true};
    InputState& s = Input();
    l.latch(&s);
    Frame();
    EXPECT_EQ(Table().frames[l.slot], 1) << l.what;
    EXPECT_EQ(s.wheelDelta, 0) << l.what;
    EXPECT_FALSE(s.mouseMoved) << l.what;
    Frame();
    EXPECT_EQ(Table().frames[l.slot], -1) << l.what;
    EXPECT_EQ(Table().presses[l.slot], 1u) << l.what;
    // Latched while no engine window is active: never seen (the mouse
    // slots do not run then).
    l.latch(&s);
    Windows().ActiveWindowIndex = -1;
    Frame();
    EXPECT_EQ(Table().raw[l.slot], 0) << l.what;
    EXPECT_EQ(Table().frames[l.slot], -1) << l.what;
    EXPECT_EQ(Table().presses[l.slot], 1u) << l.what;
  }
}

TEST_F(InputTest, HeldButtonIsReleasedFarOutside) {
  // Held from inside (the backend's button state, no latch after the first
  // frame), dragged beyond the picture's margins and released there.
  Windows().PictureOffsetX = 100;
  Devices().mouse[0] = {400, 300, 1000, 600, true};
  Devices().keys[SLOT_LEFT] = kDown;
  Frame();
  Frame();
  EXPECT_EQ(Table().frames[SLOT_LEFT], 2);
  Devices().mouse[0] = {1200, 300, 1000, 600, false};
  Frame();
  EXPECT_TRUE(Input().mouseFarOutside[0]);
  EXPECT_EQ(Table().frames[SLOT_LEFT], 3);
  Devices().keys[SLOT_LEFT] = 0;
  Frame();
  EXPECT_EQ(Table().frames[SLOT_LEFT], -1);
  // A click latched out there starts nothing.
  Input().keys.raw[SLOT_LEFT] = kDown;
  Frame();
  EXPECT_EQ(Table().frames[SLOT_LEFT], -2);
  EXPECT_EQ(Table().presses[SLOT_LEFT], 1u);
}

TEST_F(InputTest, JoystickPositionsAndButtons) {
  Devices().joystickCount = 2;
  ASSERT_EQ(StartJoysticks(), 0);
  ASSERT_TRUE(Input().joystickEnabled);
  ASSERT_EQ(Input().joystickCount, 2);
  // Joystick 1's slots: 384 + 36 + k (0 up, 1 down, 2 left, 3 right, 4.. buttons).
  const int32_t first = kJoystickFirstSlot + kJoystickSlots;
  const struct {
    uint32_t x, y, buttons;
    bool up, down, left, right;
  } kPositions[] = {
      {0x7FFF, 0x7FFF, 0, false, false, false, false},  // exactly centred: nothing
      {0x7FFE, 0x7FFF, 0, false, false, true, false},
      {0x7FFF, 0x7FFE, 0, true, false, false, false},
      {0x8000, 0x8000, 0, false, true, false, true},
      {0, 0xFFFF, 0, false, true, true, false},
      {0x7FFF, 0x7FFF, 0x80000001u, false, false, false, false},  // buttons 1 and 32
  };
  for (const auto& p : kPositions) {
    Devices().joysticks[1] = {false, p.x, p.y, p.buttons};
    Frame();
    const bool expected[4] = {p.up, p.down, p.left, p.right};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(Table().state[first + k] == KEY_DOWN, expected[k]) << std::hex << p.x << "," << p.y << " k=" << k;
    for (int b = 0; b < 32; ++b)
      EXPECT_EQ(Table().state[first + 4 + b] == KEY_DOWN, ((p.buttons >> b) & 1) != 0) << "button " << b + 1;
    EXPECT_TRUE(Input().joystickRead[1]);
  }
  // Joystick 0 rested centred throughout; slots past the count never ran.
  for (int k = 0; k < kJoystickSlots; ++k) EXPECT_EQ(Table().frames[kJoystickFirstSlot + k], -6) << k;
  EXPECT_EQ(Table().frames[kJoystickFirstSlot + 2 * kJoystickSlots], 0);
}

TEST_F(InputTest, JoystickStartUpCountsAtMostSixteen) {
  const struct {
    int32_t devices, count;
    bool enabled;
  } kCases[] = {{0, 0, false}, {1, 1, true}, {16, 16, true}, {40, 16, true}};
  for (const auto& c : kCases) {
    Devices().joystickCount = c.devices;
    ASSERT_EQ(StartJoysticks(), 0);
    EXPECT_EQ(Input().joystickCount, c.count) << c.devices;
    EXPECT_EQ(Input().joystickEnabled, c.enabled) << c.devices;
    StopJoysticks();
    EXPECT_FALSE(Devices().joysticksUp);
  }
}

TEST(InputMouseMapping, ClientToGameCoordinates) {
  // Pointer in client co-ordinates, client size, inside; picture offset,
  // game size, display size; expected game position and flags.
  const struct {
    const char* what;
    platform::MouseState m;
    int32_t offX, offY, gameW, gameH, dispW, dispH;
    int32_t x, y;
    bool outside, far;
  } kCases[] = {
      {"windowed, unscaled", {100, 50, 800, 600, true}, 0, 0, 800, 600, 800, 600, 100, 50, false, false},
      {"no display size yet", {100, 50, 800, 600, true}, 0, 0, 800, 600, 0, 0, 100, 50, false, false},
      {"full screen, picture corner", {240, 0, 1920, 1080, true}, 240, 0, 800, 600, 1440, 1080, 0, 0, false, false},
      {"full screen, last pixel", {1679, 1079, 1920, 1080, true}, 240, 0, 800, 600, 1440, 1080, 799, 599, false, false},
      // Left of the picture: -140 * 800 / 1440 truncates toward zero.
      {"full screen, left margin", {100, 540, 1920, 1080, true}, 240, 0, 800, 600, 1440, 1080, -77, 300, false, false},
      {"windowed, left of the client", {-1, 10, 800, 600, false}, 0, 0, 800, 600, 800, 600, -1, 10, true, true},
      {"right edge is outside", {800, 10, 800, 600, false}, 0, 0, 800, 600, 800, 600, 800, 10, true, true},
      {"within the margin", {-100, 10, 800, 600, false}, 240, 0, 800, 600, 320, 600, -850, 10, true, false},
      {"beyond the margin", {-241, 10, 800, 600, false}, 240, 0, 800, 600, 320, 600, -1202, 10, true, true},
      {"beyond the bottom margin", {10, 631, 800, 600, false}, 0, 30, 800, 600, 800, 540, 10, 667, true, true},
      // 300000 * 8192 does not fit 32 bits.
      {"64-bit scaling", {300000, 0, 1024, 768, false}, 0, 0, 8192, 6144, 1024, 768, 2400000, 0, true, true},
      {"clamped to 32 bits",
       {INT32_MAX, INT32_MIN, 16, 16, false},
       0,
       0,
       8192,
       8192,
       1,
       1,
       INT32_MAX,
       INT32_MIN,
       true,
       true},
  };
  for (const auto& c : kCases) {
    const GameMouse g = MapMouseToGame(c.m, c.offX, c.offY, c.gameW, c.gameH, c.dispW, c.dispH);
    EXPECT_EQ(g.x, c.x) << c.what;
    EXPECT_EQ(g.y, c.y) << c.what;
    EXPECT_EQ(g.outside, c.outside) << c.what;
    EXPECT_EQ(g.farOutside, c.far) << c.what;
  }
}

TEST_F(InputTest, SnapshotStoresEachWindowsPointer) {
  RuntimeState& c = Runtime();
  Windows().PictureOffsetX = 240;
  c.GameScreenWidth = 800;
  c.GameScreenHeight = 600;
  Windows().DisplayWidth = 1440;
  Windows().DisplayHeight = 1080;
  Devices().mouse[0] = {960, 540, 1920, 1080, true};
  Devices().windowExists[1] = true;
  Devices().mouse[1] = {-5, 7, 320, 240, false};
  Frame();
  const InputState& s = Input();
  EXPECT_EQ(s.mouseX[0], 400);
  EXPECT_EQ(s.mouseY[0], 300);
  EXPECT_FALSE(s.mouseOutside[0]);
  EXPECT_EQ(s.mouseX[1], -5);  // sub-windows keep client co-ordinates
  EXPECT_EQ(s.mouseY[1], 7);
  EXPECT_TRUE(s.mouseOutside[1]);
  EXPECT_TRUE(s.mouseFarOutside[1]);
  EXPECT_TRUE(s.mouseOutside[2]);  // no such window
}

TEST_F(InputTest, MinimisedMainWindowIsNotActiveAndSuspends) {
  WindowSystem& w = Windows();
  Runtime().RunInBackground = false;  // a title that stops while it is away
  w.life[0] = 1;
  w.records[0].active = 1;
  w.records[0].minimised = true;
  Windows().ActiveWindowIndex = 0;
  Frame();
  EXPECT_EQ(Windows().ActiveWindowIndex, -1);
  EXPECT_TRUE(Runtime().Paused);
  // Restored and activated again: the next step resumes.
  w.records[0].minimised = false;
  w.records[0].active = 1;
  ASSERT_EQ(UpdateActiveWindowIndex(), 0);
  Frame();
  EXPECT_FALSE(Runtime().Paused);
  w.life[0] = -1;  // nothing was opened on the backend
}

// ---- command slot 49 --------------------------------------------------------

bool NoVariables(std::string_view, assembler::VariableInfo*) { return false; }

class InputModeTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
  }
  static int InputMode(int argument, const char* value) {
    test::TestInstruction in(NoVariables);
    in.Arg(static_cast<uint8_t>(argument), value);
    return in.Run(49);
  }
};

TEST_F(InputModeTest, SwitchedOffSourcesFreezeAndThenRunTowardReleased) {
  Devices().joystickCount = 1;
  ASSERT_EQ(StartJoysticks(), 0);
  Devices().mouse[0] = {10, 10, 800, 600, true};
  // Argument, the slot it governs, and how the test holds that slot down.
  const struct {
    int argument;
    int32_t slot;
    void (*hold)(bool down);
  } kSources[] = {
      {0, 'A', [](bool down) { Devices().keys['A'] = down ? kDown : 0; }},
      {1, kJoystickFirstSlot + 4, [](bool down) { Devices().joysticks[0].buttons = down ? 1 : 0; }},
      {2, SLOT_LEFT, [](bool down) { Devices().keys[SLOT_LEFT] = down ? kDown : 0; }},
  };
  for (const auto& src : kSources) {
    src.hold(true);
    Frame();
    ASSERT_EQ(Table().frames[src.slot], 1) << src.argument;
    ASSERT_EQ(InputMode(src.argument, "0"), 0);
    src.hold(false);
    Frame();
    Frame();
    EXPECT_EQ(Table().frames[src.slot], 1) << "frozen while off: " << src.argument;
    EXPECT_EQ(Table().state[src.slot], KEY_DOWN) << src.argument;
    ASSERT_EQ(InputMode(src.argument, "1"), 0);
    Frame();
    EXPECT_EQ(Table().frames[src.slot], -1) << "released once on again: " << src.argument;
    Frame();
    EXPECT_EQ(Table().frames[src.slot], -2) << src.argument;
  }
}

TEST_F(InputModeTest, MouseSwitchAsksForThePointerOnlyOnAChange) {
  const struct {
    const char* value;
    int32_t cursorRequest;  // -1: no request
    bool enabled;
  } kSteps[] = {{"1", -1, true}, {"0", 0, false}, {"0", -1, false}, {"5", 1, true}, {"-1", -1, true}};
  for (const auto& s : kSteps) {
    Devices().cursorShown = -1;
    ASSERT_EQ(InputMode(2, s.value), 0);
    EXPECT_EQ(Devices().cursorShown, s.cursorRequest) << s.value;
    EXPECT_EQ(Input().mouseEnabled, s.enabled) << s.value;
  }
  // Arguments not given leave their sources alone.
  EXPECT_TRUE(Input().keyboardEnabled);
  EXPECT_FALSE(Input().joystickEnabled);
}

}  // namespace
}  // namespace orv
