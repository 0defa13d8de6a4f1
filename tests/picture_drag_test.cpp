// Dragging a frameless window by its picture: which left clicks ask for the
// drag (the switch, the displayed set's size, the drag layer's place among
// nested sets, its pixel colour) and the input step that hands the drag to
// the headless window backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "graphics/layers.h"
#include "platform/events.h"
#include "platform/window.h"
#include "runtime/report.h"
#include "tests/window_fixture.h"
#include "window/input.h"
#include "window/window_proc.h"
#include "window/windows.h"

namespace orv {
namespace {

constexpr int32_t kGameWidth = 64, kGameHeight = 48;

class PictureDragTest : public test::HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    test::OpenHeadlessMainWindow(kGameWidth, kGameHeight);
  }

  // A node at (x, y) of its set; a layer gets width x height pixels of
  // `colour` (BGRA bytes as 0xAARRGGBB), a set keeps no picture of its own.
  static LayerRecord* Add(const char* path, NodeKind kind, int64_t x, int64_t y, int32_t width = 0, int32_t height = 0,
                          uint32_t colour = 0) {
    NameNode* node = CreateLayerNode(path, kind, 0);
    EXPECT_NE(node, nullptr) << path;
    if (!node) return nullptr;
    LayerRecord* r = RecordOf(node);
    r->x = x;
    r->y = y;
    if (kind == NODE_LEAF && width > 0) {
      std::unique_ptr<uint8_t[]> pixels;
      uint64_t bytes = 0;
      EXPECT_EQ(AllocPixels(&pixels, &bytes, width, height, false, path), 0);
      auto* p = reinterpret_cast<uint32_t*>(pixels.get());
      for (int64_t i = 0; i < int64_t{width} * height; ++i) p[i] = colour;
      SetLayerPixels(r, std::move(pixels), bytes, width, height);
    }
    return r;
  }
  static void SetPixel(LayerRecord* r, int32_t x, int32_t y, uint32_t colour) {
    reinterpret_cast<uint32_t*>(r->pixels.get())[y * r->bufferWidth + x] = colour;
  }
};

TEST_F(PictureDragTest, LeftClickOnTheDragLayerMovesTheWindow) {
  // The grip sits at (4, 6) inside sets at (3, 2) and (10, 5): in the
  // picture it covers (17, 13)-(24, 16).
  Add("W0/outer", NODE_SET, 10, 5);
  Add("W0/outer/inner", NODE_SET, 3, 2);
  LayerRecord* grip = Add("W0/outer/inner/grip", NODE_LEAF, 4, 6, 8, 4, 0xFFFF8040);
  ASSERT_NE(grip, nullptr);
  SetPixel(grip, 0, 0, 0xFF000000);  // black, however opaque
  SetPixel(grip, 1, 0, 0x00000001);  // the faintest blue, fully transparent
  // A layer reaching past the set's right and bottom edges, and one before
  // its left and top edges.
  Add("W0/edge", NODE_LEAF, 60, 40, 20, 20, 0xFFFFFFFF);
  Add("W0/corner", NODE_LEAF, -4, -4, 8, 8, 0xFFFFFFFF);
  // A layer with a size but no pixels.
  LayerRecord* bare = Add("W0/bare", NODE_LEAF, 30, 30);
  ASSERT_NE(bare, nullptr);
  bare->width = bare->height = 10;

  struct Row {
    const char* name;
    bool on;
    const char* layer;
    int32_t x, y;   // client co-ordinates of the click
    int32_t scale;  // the picture shown at scale x the game size
    bool requested;
  };
  const Row rows[] = {
      {"switch off", false, "W0/outer/inner/grip", 20, 15, 1, false},
      {"coloured pixel of a nested layer", true, "W0/outer/inner/grip", 20, 15, 1, true},
      {"top-left pixel is black", true, "W0/outer/inner/grip", 17, 13, 1, false},
      {"colour 1 counts, alpha does not", true, "W0/outer/inner/grip", 18, 13, 1, true},
      {"bottom-right pixel", true, "W0/outer/inner/grip", 24, 16, 1, true},
      {"one past the right edge", true, "W0/outer/inner/grip", 25, 16, 1, false},
      {"where the grip would be without its sets", true, "W0/outer/inner/grip", 5, 7, 1, false},
      {"scaled picture: the click maps to game co-ordinates", true, "W0/outer/inner/grip", 40, 30, 2, true},
      {"inside the set's last pixel", true, "W0/edge", 63, 47, 1, true},
      {"past the set's width", true, "W0/edge", 64, 45, 1, false},
      {"past the set's height", true, "W0/edge", 62, 48, 1, false},
      {"the set's first pixel", true, "W0/corner", 0, 0, 1, true},
      {"negative pointer on the layer", true, "W0/corner", -1, 2, 1, false},
      {"layer without pixels", true, "W0/bare", 32, 32, 1, false},
      {"missing layer", true, "W0/outer/inner/gone", 20, 15, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowRecord& w = Windows().records[0];
    w.pictureDrag = row.on;
    w.dragLayerPath = row.layer;
    Windows().DisplayWidth = kGameWidth * row.scale;
    Windows().DisplayHeight = kGameHeight * row.scale;
    const uint64_t before = platform::HeadlessWindow(0).dragsBegun;

    DispatchWindowMessage(platform::Message{0, platform::WM_LBUTTONDOWN, 0, platform::PackPoint(row.x, row.y)});
    const PictureDragRequest q = Windows().dragRequest;
    EXPECT_EQ(q.windowPlusOne, row.requested ? 1 : 0);
    if (row.requested) {
      EXPECT_EQ(q.x, row.x);
      EXPECT_EQ(q.y, row.y);
    }

    UpdateInputStep();
    EXPECT_EQ(Windows().dragRequest.windowPlusOne, 0);
    const platform::HeadlessWindowView v = platform::HeadlessWindow(0);
    EXPECT_EQ(v.dragsBegun, before + (row.requested ? 1 : 0));
    if (row.requested) {
      // The backend keeps the clicked client point under the pointer.
      EXPECT_EQ(v.dragX, row.x);
      EXPECT_EQ(v.dragY, row.y);
    }
  }
}

TEST_F(PictureDragTest, OtherButtonsAndClosedWindowsDragNothing) {
  Add("W0/grip", NODE_LEAF, 0, 0, 8, 8, 0xFFFFFFFF);
  WindowRecord& w = Windows().records[0];
  w.pictureDrag = true;
  w.dragLayerPath = "W0/grip";
  DispatchWindowMessage(platform::Message{0, platform::WM_RBUTTONDOWN, 0, platform::PackPoint(2, 2)});
  DispatchWindowMessage(platform::Message{0, platform::WM_MBUTTONDOWN, 0, platform::PackPoint(2, 2)});
  EXPECT_EQ(Windows().dragRequest.windowPlusOne, 0);

  // A request whose window closed before the step is dropped.
  DispatchWindowMessage(platform::Message{0, platform::WM_LBUTTONDOWN, 0, platform::PackPoint(2, 2)});
  ASSERT_EQ(Windows().dragRequest.windowPlusOne, 1);
  DestroyEngineWindow(0);
  UpdateInputStep();
  EXPECT_EQ(Windows().dragRequest.windowPlusOne, 0);
}

}  // namespace
}  // namespace orv
