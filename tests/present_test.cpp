// PresentFrame on the headless window backend: only the composed area of a
// window shown at its size, the scaled picture of a larger client (bilinear
// or nearest), the centred picture of full screen, no upload for an
// unchanged frame, and the tick thread's hand-over.
#include "window/present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "graphics/compose.h"
#include "platform/events.h"
#include "platform/window.h"
#include "runtime/report.h"
#include "tests/window_fixture.h"
#include "window/scalers.h"
#include "window/window_proc.h"
#include "window/windows.h"

namespace orv {
namespace {

using platform::HeadlessWindow;

constexpr int32_t kW = 8, kH = 6;

class PresentTest : public test::HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    test::OpenHeadlessMainWindow(kW, kH);
    if (HasFatalFailure()) return;
    set_ = RecordOf(Layers().tree.displaySet[0]);
    ASSERT_NE(set_, nullptr);
  }

  // Every pixel of the set a value of its own (seed, x, y).
  void Paint(uint32_t seed) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const uint32_t v = 0xFF000000u | (seed << 16) | (uint32_t(y) << 8) | uint32_t(x);
        std::memcpy(set_->pixels.get() + (y * kW + x) * 4, &v, 4);
      }
  }
  void MarkPresented(int64_t l, int64_t t, int64_t r, int64_t b) { set_->presented = {l, t, r, b}; }
  const uint32_t* SetPixels() const { return reinterpret_cast<const uint32_t*>(set_->pixels.get()); }
  static std::vector<uint32_t> Image() { return *HeadlessWindow(0).image; }
  static uint64_t Uploads() { return HeadlessWindow(0).uploads; }

  LayerRecord* set_ = nullptr;
};

TEST_F(PresentTest, WindowAtGameSizeCopiesOnlyTheComposedArea) {
  struct Row {
    const char* name;
    LayerRect presented;
    int32_t left, top, right, bottom;  // what changes in the client, inclusive
  };
  const Row rows[] = {
      {"inner rectangle", {2, 1, 4, 3}, 2, 1, 4, 3},
      // From the left edge down to the bottom: whole columns.
      {"left columns to the bottom", {0, 2, 3, 5}, 0, 0, 3, 5},
      {"left edge, not to the bottom", {0, 2, 3, 4}, 0, 2, 3, 4},
      {"beyond the set is cut", {6, 4, 99, 99}, 6, 4, 7, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Paint(1);
    MarkPresented(0, 0, kW - 1, kH - 1);
    PresentFrame(0);
    ASSERT_EQ(Image(), std::vector<uint32_t>(SetPixels(), SetPixels() + kW * kH));
    Paint(2);
    MarkPresented(r.presented.left, r.presented.top, r.presented.right, r.presented.bottom);
    PresentFrame(0);
    const std::vector<uint32_t> image = Image();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        const uint32_t seed = image[y * kW + x] >> 16 & 0xFF;
        EXPECT_EQ(seed, inside ? 2u : 1u) << x << "," << y;
      }
  }
}

TEST_F(PresentTest, LargerClientShowsTheScaledPicture) {
  for (const bool bilinear : {true, false}) {
    SCOPED_TRACE(bilinear);
    Persistence().user.BilinearFamily = bilinear ? 1 : 0;
    Paint(3);
    // The user drags the frame to 1.5 times the game.
    platform::kHeadlessWindows.setClientSize(0, 12, 9);
    DispatchWindowMessage({0, platform::WM_SIZE, platform::SIZE_RESTORED, platform::PackPoint(12, 9)});
    ASSERT_EQ(HeadlessWindow(0).width, 12);
    ASSERT_EQ(Windows().DisplayWidth, 12);
    ASSERT_EQ(Windows().DisplayHeight, 9);
    MarkPresented(0, 0, kW - 1, kH - 1);
    PresentFrame(0);
    std::vector<uint32_t> expected(12 * 9);
    if (bilinear) {
      ASSERT_EQ(ScaleBilinear(expected.data(), SetPixels(), 0, 0, (kW - 1) * 100, (kH - 1) * 100, kW, kH, 1200, 900),
                0);
    } else {
      ASSERT_EQ(ScaleNearest(expected.data(), SetPixels(), 0, 0, kW - 1, kH - 1, kW, kH, 12, 9), 0);
    }
    EXPECT_EQ(Image(), expected);
    EXPECT_EQ(Windows().PictureOffsetX, 0);
    platform::kHeadlessWindows.setClientSize(0, kW, kH);
    DispatchWindowMessage({0, platform::WM_SIZE, platform::SIZE_RESTORED, platform::PackPoint(kW, kH)});
  }
}

TEST_F(PresentTest, FullScreenCentresThePicture) {
  struct Row {
    uint8_t variant;
    int32_t displayWidth, displayHeight;
  };
  // 8x6 on 1920x1080: fit inside is 1440x1080; unscaled keeps 8x6.
  const Row rows[] = {{SCALE_FIT, 1440, 1080}, {SCALE_UNSCALED, kW, kH}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.variant));
    Persistence().user.ScaleVariant = r.variant;
    Persistence().user.FullScreenKeepsResolution = 0;
    Paint(4);
    ASSERT_EQ(SetScreenMode(1), 0);
    ASSERT_EQ(Windows().DisplayWidth, r.displayWidth);
    ASSERT_EQ(Windows().DisplayHeight, r.displayHeight);
    MarkPresented(0, 0, kW - 1, kH - 1);
    PresentFrame(0);
    const int32_t ox = (1920 - r.displayWidth) / 2, oy = (1080 - r.displayHeight) / 2;
    EXPECT_EQ(Windows().PictureOffsetX, ox);
    EXPECT_EQ(Windows().PictureOffsetY, oy);
    std::vector<uint32_t> picture(size_t(r.displayWidth) * r.displayHeight);
    if (r.variant == SCALE_UNSCALED) {
      picture.assign(SetPixels(), SetPixels() + kW * kH);
    } else {
      ScaleBilinear(picture.data(), SetPixels(), 0, 0, (kW - 1) * 100, (kH - 1) * 100, kW, kH, r.displayWidth * 100,
                    r.displayHeight * 100);
    }
    const std::vector<uint32_t> image = Image();
    ASSERT_EQ(image.size(), size_t{1920} * 1080);
    bool same = true;
    for (int32_t y = 0; y < r.displayHeight && same; ++y)
      same = std::memcmp(&image[size_t(y + oy) * 1920 + ox], &picture[size_t(y) * r.displayWidth],
                         size_t(r.displayWidth) * 4) == 0;
    EXPECT_TRUE(same);
    EXPECT_EQ(image[0], 0u);  // the margin stays black
    ASSERT_EQ(SetScreenMode(0), 0);
    EXPECT_EQ(Windows().DisplayWidth, kW);
  }
}

TEST_F(PresentTest, UnchangedFrameUploadsNothing) {
  // The real frame: compose, present, reset.
  ASSERT_EQ(ComposeWindow(0), 0);
  PresentFrame(0);
  ResetComposeFrame();
  const uint64_t afterFirst = Uploads();
  EXPECT_GE(afterFirst, 1u);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(ComposeWindow(0), 0);
    PresentFrame(0);
    ResetComposeFrame();
  }
  EXPECT_EQ(Uploads(), afterFirst);
  // Nothing while the engine closes, even with a changed area.
  Runtime().QuitRequested = true;
  MarkPresented(0, 0, 1, 1);
  PresentFrame(0);
  EXPECT_EQ(Uploads(), afterFirst);
}

TEST_F(PresentTest, TickThreadHandsThePictureToTheMainThread) {
  Runtime().ThreadedTick = true;
  Paint(5);
  MarkPresented(1, 1, 2, 2);
  // A window that waits for the first frame to be shown.
  Persistence().ShowOnFirstFrame = 1;
  platform::kHeadlessWindows.show(0, false);
  const uint64_t before = Uploads();
  std::thread tick([] {
    PresentFrame(0);
    Runtime().hooks.showOnFirstFrame();
  });
  tick.join();
  EXPECT_EQ(Uploads(), before);  // the tick thread never draws
  EXPECT_FALSE(HeadlessWindow(0).visible);
  UploadHandedOverFrames();
  EXPECT_EQ(Uploads(), before + 1);
  EXPECT_TRUE(HeadlessWindow(0).visible);
  const std::vector<uint32_t> image = Image();
  EXPECT_EQ(image[1 * kW + 1], SetPixels()[1 * kW + 1]);
  EXPECT_EQ(image[2 * kW + 2], SetPixels()[2 * kW + 2]);
  EXPECT_NE(image[0], SetPixels()[0]);
  UploadHandedOverFrames();  // nothing waits any more
  EXPECT_EQ(Uploads(), before + 1);
}

}  // namespace
}  // namespace orv
