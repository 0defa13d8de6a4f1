// The per-frame input table: frame counters and press counts frame by frame
// for keys, mouse slots and joysticks, script writes to counters, and the
// scancode to virtual-key mapping of the input backend (reached here through
// the table's header, as the window code reaches it). Works on a key table
// of its own.
#include "window/input_table.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv {
namespace {

constexpr uint8_t kDown = 0x80;

// One frame as the engine runs it: the snapshot's raw bytes, then the tick.
struct Frames {
  InputKeyTable keys;
  InputFrame frame;
  Frames() { frame.windowActive = true; }
  void Run(std::initializer_list<int> downKeys) {
    uint8_t raw[256] = {};
    for (int k : downKeys) raw[k] = kDown;
    StoreKeySnapshot(&keys, raw, frame.windowActive);
    UpdateInput(&keys, frame);
  }
  const InputKeyTable& t() const { return keys; }
};

TEST(InputTable, CountersAndPressesFrameByFrame) {
  // Held three frames, released two, tapped once. A fresh slot starts up
  // with counter 0, so its first unpressed frame reads -1.
  const struct {
    bool down;
    int64_t counter;
    uint64_t presses;
    int64_t anyKey;
  } kSteps[] = {{false, -1, 0, -1}, {true, 1, 1, 1},    {true, 2, 1, 2}, {true, 3, 1, 3},
                {false, -1, 1, -1}, {false, -2, 1, -2}, {true, 1, 2, 1}, {false, -1, 2, -1}};
  Frames f;
  int frame = 0;
  for (const auto& s : kSteps) {
    if (s.down)
      f.Run({'A'});
    else
      f.Run({});
    ++frame;
    EXPECT_EQ(f.t().frames['A'], s.counter) << "frame " << frame;
    EXPECT_EQ(f.t().presses['A'], s.presses) << "frame " << frame;
    EXPECT_EQ(f.t().state['A'], s.down ? KEY_DOWN : KEY_UP) << "frame " << frame;
    EXPECT_EQ(f.t().frames[SLOT_ANY_KEY], s.anyKey) << "frame " << frame;
  }
}

TEST(InputTable, OnlyMonitoredSlotsRun) {
  Frames f;
  for (int i = 0; i < 3; ++i) f.Run({20, 'Z', 255});  // caps lock and 255 are not monitored
  EXPECT_EQ(f.t().frames['Z'], 3);
  EXPECT_EQ(f.t().frames[20], 0);
  EXPECT_EQ(f.t().frames[255], 0);
  EXPECT_EQ(f.t().frames[3], -3);  // runs with the mouse, never pressed
  for (int s = 256; s < kJoystickFirstSlot; ++s) ASSERT_EQ(f.t().frames[s], 0) << s;
  EXPECT_EQ(std::count(kMonitoredKeys, kMonitoredKeys + kMonitoredKeyCount, 0), 0);
  EXPECT_TRUE(std::is_sorted(kMonitoredKeys, kMonitoredKeys + kMonitoredKeyCount));
}

TEST(InputTable, DisabledSourcesAndInactiveWindows) {
  Frames f;
  f.Run({'Q', SLOT_LEFT});
  ASSERT_EQ(f.t().frames['Q'], 1);
  ASSERT_EQ(f.t().frames[SLOT_LEFT], 1);
  f.frame.keyboardEnabled = false;
  f.frame.mouseEnabled = false;
  f.Run({});
  EXPECT_EQ(f.t().frames['Q'], 1);  // frozen while disabled
  EXPECT_EQ(f.t().frames[SLOT_LEFT], 1);
  f.frame.keyboardEnabled = true;
  f.frame.mouseEnabled = true;
  f.frame.windowActive = false;  // nothing active: every raw byte is cleared
  f.Run({'Q'});
  EXPECT_EQ(f.t().frames['Q'], -1);
  EXPECT_EQ(f.t().frames[SLOT_LEFT], 1);  // the mouse step needs an active window
}

TEST(InputTable, MouseWheelMoveAndFarOutside) {
  Frames f;
  f.frame.wheelDelta = -120;
  f.frame.moved = true;
  f.Run({SLOT_LEFT});
  EXPECT_EQ(f.t().frames[SLOT_WHEEL_DOWN], 1);
  EXPECT_EQ(f.t().frames[SLOT_WHEEL_UP], -1);
  EXPECT_EQ(f.t().frames[SLOT_MOVED], 1);
  EXPECT_EQ(f.t().frames[SLOT_LEFT], 1);

  // Far outside: the held left button carries on, a new right press does
  // not start, the wheel and the move are ignored.
  f.frame.farOutside = true;
  f.frame.wheelDelta = 120;
  f.Run({SLOT_LEFT, SLOT_RIGHT});
  EXPECT_EQ(f.t().frames[SLOT_LEFT], 2);
  EXPECT_EQ(f.t().frames[SLOT_RIGHT], -2);
  EXPECT_EQ(f.t().presses[SLOT_RIGHT], 0u);
  EXPECT_EQ(f.t().frames[SLOT_WHEEL_UP], -2);
  EXPECT_EQ(f.t().frames[SLOT_MOVED], -1);
  // Released out there: the release still arrives.
  f.Run({});
  EXPECT_EQ(f.t().frames[SLOT_LEFT], -1);
}

TEST(InputTable, JoystickAxesAndButtons) {
  const struct {
    uint32_t x, y;
    bool up, down, left, right;
  } kPositions[] = {
      {0x7FFF, 0x7FFF, false, false, false, false}, {0x7FFE, 0x7FFF, false, false, true, false},
      {0x8000, 0x7FFF, false, false, false, true},  {0x7FFF, 0x7FFE, true, false, false, false},
      {0x7FFF, 0x8000, false, true, false, false},  {0, 0xFFFF, false, true, true, false},
  };
  for (const auto& p : kPositions) {
    InputKeyTable t;
    JoystickPosition pos;
    pos.read = true;
    pos.x = p.x;
    pos.y = p.y;
    StoreJoystickPosition(&t, 5, pos);
    const uint8_t* raw = t.raw + kJoystickFirstSlot + kJoystickSlots * 5;
    EXPECT_EQ(raw[0] == kDown, p.up) << std::hex << p.x << "," << p.y;
    EXPECT_EQ(raw[1] == kDown, p.down) << std::hex << p.x << "," << p.y;
    EXPECT_EQ(raw[2] == kDown, p.left) << std::hex << p.x << "," << p.y;
    EXPECT_EQ(raw[3] == kDown, p.right) << std::hex << p.x << "," << p.y;
  }

  Frames f;
  f.frame.joystickEnabled = true;
  f.frame.joystickCount = 2;
  f.frame.joysticks[1].read = true;
  f.frame.joysticks[1].x = 0x7FFE;
  f.frame.joysticks[1].buttons = 0x80000001u;  // buttons 1 and 32
  f.Run({});
  f.Run({});
  const int base = kJoystickFirstSlot + kJoystickSlots;
  EXPECT_EQ(f.t().frames[base + 2], 2);   // left
  EXPECT_EQ(f.t().frames[base + 4], 2);   // button 1
  EXPECT_EQ(f.t().frames[base + 35], 2);  // button 32
  EXPECT_EQ(f.t().frames[base + 5], -2);
  EXPECT_EQ(f.t().frames[base + 3], -2);
  EXPECT_EQ(f.t().frames[kJoystickFirstSlot], -2);          // joystick 0 runs, unpressed
  EXPECT_EQ(f.t().frames[kJoystickFirstSlot + 2 * 36], 0);  // joystick 2 is not counted

  const struct {
    int16_t axis;
    uint32_t position;
  } kAxes[] = {{0, 0x7FFF}, {-1, 0x7FFE}, {1, 0x8000}, {-32768, 0}, {32767, 0xFFFE}};
  for (const auto& a : kAxes) EXPECT_EQ(JoystickAxisPosition(a.axis), a.position) << a.axis;
}

TEST(InputTable, ScriptCounterWritesKeepTheSignOfTheKey) {
  InputKeyTable t;
  t.state[10] = KEY_DOWN;
  const struct {
    int slot;
    int64_t value, want;
  } kWrites[] = {{10, 5, 5}, {10, -5, 0}, {10, 0, 0}, {11, -7, -7}, {11, 7, 0}};
  for (const auto& w : kWrites) {
    EXPECT_TRUE(SetKeyCounter(&t, w.slot, w.value));
    EXPECT_EQ(t.frames[w.slot], w.want) << w.slot << " <- " << w.value;
  }
  EXPECT_FALSE(SetKeyCounter(&t, -1, 1));
  EXPECT_FALSE(SetKeyCounter(&t, kInputSlots, 1));
}

TEST(InputTable, ScancodesMapToVirtualKeys) {
  const struct {
    int scancode;
    int vk;
  } kKeys[] = {
      {SDL_SCANCODE_A, 'A'},
      {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_1, '1'},
      {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_KP_0, 96},
      {SDL_SCANCODE_KP_9, 105},
      {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_F24, 135},
      {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_LSHIFT, 160},
      {SDL_SCANCODE_RCTRL, 163},
      {SDL_SCANCODE_RALT, 165},
      {SDL_SCANCODE_INTERNATIONAL3, 220},
      {SDL_SCANCODE_INTERNATIONAL1, 226},
      {SDL_SCANCODE_LEFTBRACKET, 192},
      {SDL_SCANCODE_EQUALS, 222},
      {-1, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const auto& k : kKeys) EXPECT_EQ(VirtualKeyOfScancode(k.scancode), k.vk) << k.scancode;

  // Every monitored key can be reached: from a scancode, or as the generic
  // code of a left/right modifier.
  std::vector<bool> reachable(256);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const uint8_t vk = VirtualKeyOfScancode(sc);
    reachable[vk] = true;
    reachable[GenericModifierOf(vk)] = true;
  }
  for (uint8_t key : kMonitoredKeys) EXPECT_TRUE(reachable[key]) << int{key};
}

TEST(InputTable, SnapshotFromSdlState) {
  std::vector<uint8_t> keys(SDL_NUM_SCANCODES);
  keys[SDL_SCANCODE_RSHIFT] = 1;
  keys[SDL_SCANCODE_LALT] = 1;
  keys[SDL_SCANCODE_X] = 1;
  uint8_t raw[256];
  BuildKeySnapshot(keys.data(), static_cast<int32_t>(keys.size()), 4 | 2, raw);  // right and middle buttons
  std::vector<int> down;
  for (int i = 0; i < 256; ++i)
    if (raw[i] == kDown) down.push_back(i);
  EXPECT_EQ(down, (std::vector<int>{SLOT_RIGHT, SLOT_MIDDLE, 16, 18, 'X', 161, 164}));
  BuildKeySnapshot(nullptr, 0, 1, raw);
  EXPECT_EQ(std::count(raw, raw + 256, kDown), 1);
  EXPECT_EQ(raw[SLOT_LEFT], kDown);
}

}  // namespace
}  // namespace orv
