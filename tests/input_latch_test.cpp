// The SDL input backend between two frames: SDL queues every event, so a
// key, mouse button or pad button pressed and released before the next
// snapshot must still show in the input table as pressed for one frame.
// Keys and mouse buttons come as queued events; the pad is SDL's virtual
// joystick, whose button state SDL itself tracks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/window_sdl.h"
#include "window/input_table.h"

namespace orv {
namespace {

constexpr int32_t kPadButtonSlot = kJoystickFirstSlot + 4;  // joystick 0, button 1

class InputLatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    platform::InstallSdlInputLatch();
    ASSERT_GE(platform::kSdlInput.joystickInit(), 0);
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(device_);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    Frame();  // the backend opens the pad on its first read
    ASSERT_TRUE(frame_.joysticks[0].read);
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    platform::kSdlInput.joystickShutdown();
    platform::RemoveSdlInputLatch();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // One frame: the queue is drained as the display's pump drains it, then
  // the snapshot and the table's update.
  void Frame() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    uint8_t raw[256];
    platform::kSdlInput.keyboard(raw);
    StoreKeySnapshot(&table_, raw, true);
    frame_.windowActive = true;
    frame_.joystickEnabled = true;
    frame_.joystickCount = 1;
    frame_.joysticks[0] = platform::kSdlInput.joystickRead(device_);
    UpdateInput(&table_, frame_);
  }

  static void Key(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&e);
  }
  static void Button(uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void PadButton(bool down) {
    SDL_JoystickSetVirtualButton(pad_, 0, down ? 1 : 0);
    SDL_JoystickUpdate();  // the device reports the change as events
  }

  static SDL_Joystick* pad_;
  int device_ = -1;
  InputKeyTable table_;
  InputFrame frame_;
};
SDL_Joystick* InputLatchTest::pad_ = nullptr;

TEST_F(InputLatchTest, PressesBetweenFramesAreSeenForOneFrame) {
  // What happens before each of three frames, and the slot's counter after
  // each (0: not checked, where a queued key event has no held state behind
  // it).
  const struct {
    const char* what;
    int32_t slot;
    void (*before[3])();
    int64_t counter[3];
    uint64_t presses;
  } kCases[] = {
      {"key tap",
       'A',
       {[] {
          Key(true);
          Key(false);
        },
        [] {}, [] {}},
       {1, -1, -2},
       1},
      {"left click",
       SLOT_LEFT,
       {[] {
          Button(SDL_BUTTON_LEFT, true);
          Button(SDL_BUTTON_LEFT, false);
        },
        [] {}, [] {}},
       {1, -1, -2},
       1},
      {"right click",
       SLOT_RIGHT,
       {[] {
          Button(SDL_BUTTON_RIGHT, true);
          Button(SDL_BUTTON_RIGHT, false);
        },
        [] {}, [] {}},
       {1, -1, -2},
       1},
      {"middle click",
       SLOT_MIDDLE,
       {[] {
          Button(SDL_BUTTON_MIDDLE, true);
          Button(SDL_BUTTON_MIDDLE, false);
        },
        [] {}, [] {}},
       {1, -1, -2},
       1},
      {"pad button tap",
       kPadButtonSlot,
       {[] {
          PadButton(true);
          PadButton(false);
        },
        [] {}, [] {}},
       {1, -1, -2},
       1},
      {"two key taps, a frame apart",
       'A',
       {[] {
          Key(true);
          Key(false);
        },
        [] {},
        [] {
          Key(true);
          Key(false);
        }},
       {1, -1, 1},
       2},
      // Let go and pressed again inside one frame: still held, no new press.
      {"held key released and pressed",
       'A',
       {[] { Key(true); },
        [] {
          Key(false);
          Key(true);
        },
        [] {}},
       {1, 2, 0},
       1},
      {"held pad button released and pressed",
       kPadButtonSlot,
       {[] { PadButton(true); },
        [] {
          PadButton(false);
          PadButton(true);
        },
        [] { PadButton(false); }},
       {1, 2, -1},
       1},
  };
  for (const auto& c : kCases) {
    table_ = InputKeyTable{};
    for (int n = 0; n < 3; ++n) {
      c.before[n]();
      Frame();
      if (c.counter[n] != 0) {
        EXPECT_EQ(table_.frames[c.slot], c.counter[n]) << c.what << ", frame " << n + 1;
      }
    }
    EXPECT_EQ(table_.presses[c.slot], c.presses) << c.what;
    PadButton(false);
    Frame();  // nothing carries over into the next case
  }
}

}  // namespace
}  // namespace orv
