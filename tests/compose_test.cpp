// Composition of the layer tree: scenes drawn into window 0's display set
// checked against per-pixel formulas written here (normal mode), the cover
// search, nested sets drawn directly or as images, dirty rectangles, the
// per-frame tone buffer, the rule size check, workers against one thread, and
// layers drawn band by band against one at a time.
#include "graphics/compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "graphics/blend_tables.h"
#include "runtime/report.h"

namespace orv {
namespace {

constexpr int32_t kW = 16, kH = 12;
constexpr uint32_t kStale = 0x5A5A5A5A;  // what the target held before

uint32_t Pixel(const LayerRecord* r, int64_t x, int64_t y) {
  uint32_t v;
  std::memcpy(&v, r->pixels.get() + (y * r->bufferWidth + x) * 4, 4);
  return v;
}

void Fill(LayerRecord* r, uint32_t bgra) {
  for (int64_t i = 0; i < int64_t{r->bufferWidth} * r->bufferHeight; ++i)
    std::memcpy(r->pixels.get() + i * 4, &bgra, 4);
}

uint8_t Byte(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

// Normal mode, opaque job at opacity o < 256: every byte d + (((s − d)·o) >> 8).
uint32_t OpaquePartial(uint32_t s, uint32_t d, int o) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= uint32_t(uint8_t(Byte(d, i) + (((Byte(s, i) - Byte(d, i)) * o) >> 8))) << (8 * i);
  return out;
}

// Normal mode, alpha job at opacity 256: c := d + (((s − d)·(a + 1)) >> 8),
// the target's alpha kept.
uint32_t AlphaFull(uint32_t s, uint32_t d) {
  const int a = Byte(s, 3);
  uint32_t out = d & 0xFF000000u;
  for (int i = 0; i < 3; ++i)
    out |= uint32_t(uint8_t(Byte(d, i) + (((Byte(s, i) - Byte(d, i)) * (a + 1)) >> 8))) << (8 * i);
  return out;
}

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports().showDialog = [](std::string_view) {};
    NewTree();
    testing::internal::CaptureStderr();
  }
  // A fresh tree: an empty W0 holding stale pixels, at frame 10.
  void NewTree() {
    Runtime().GameScreenWidth = kW;
    Runtime().GameScreenHeight = kH;
    Runtime().QuitRequested = false;
    Runtime().FrameCount = 10;
    ASSERT_EQ(CreateLayerTree(), 0);
    w0_ = RecordOf(Layers().tree.displaySet[0]);
    Fill(w0_, kStale);
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    StopWorkers(&Runtime().workers);
    Runtime().QuitRequested = false;
    Runtime().FatalReported = false;
  }

  // A leaf (or, with kind NODE_SET, a set) with its own buffer filled with
  // one colour, placed at (x, y) and marked dirty.
  LayerRecord* Add(const std::string& path, int64_t priority, int32_t w, int32_t h, int64_t x, int64_t y,
                   uint32_t colour, NodeKind kind = NODE_LEAF) {
    NameNode* n = CreateLayerNode(path, kind, priority);
    EXPECT_NE(n, nullptr);
    LayerRecord* r = RecordOf(n);
    std::unique_ptr<uint8_t[]> px;
    uint64_t bytes = 0;
    EXPECT_EQ(AllocPixels(&px, &bytes, w, h, false, path), 0);
    SetLayerPixels(r, std::move(px), bytes, w, h);
    Fill(r, colour);
    r->x = x;
    r->y = y;
    MarkNodeDirty(n);
    return r;
  }
  NameNode* Node(const std::string& path, NodeKind kind = NODE_LEAF) { return FindNode(Layers().tree, path, kind); }
  // Every pixel of W0 against expected(x, y).
  template <typename F>
  void ExpectScreen(F expected, const std::string& what) {
    int wrong = 0;
    for (int64_t y = 0; y < kH; ++y)
      for (int64_t x = 0; x < kW; ++x)
        if (Pixel(w0_, x, y) != expected(x, y) && ++wrong <= 3)
          ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << Pixel(w0_, x, y) << " want "
                        << expected(x, y);
  }

  LayerRecord* w0_ = nullptr;
};

bool Inside(int64_t x, int64_t y, int64_t l, int64_t t, int64_t w, int64_t h) {
  return x >= l && x < l + w && y >= t && y < t + h;
}

// A background over the whole screen and one layer above it in several
// states; the layer's formula decides the overlap, and the background must
// show (not the stale target) wherever the layer is not a cover.
TEST_F(ComposeTest, LayerOverBackgroundFollowsItsFormula) {
  constexpr uint32_t kBack = 0xFF204080, kTop = 0x80C0A060;
  struct Row {
    const char* what;
    int16_t opacity;
    uint8_t hasAlpha, visible, mode;
    int16_t ruleProgress;
    uint32_t (*expected)(uint32_t s, uint32_t d);
  };
  const Row rows[] = {
      {"opacity 200", 200, 0, 1, 0, 256, [](uint32_t s, uint32_t d) { return OpaquePartial(s, d, 200); }},
      {"full opacity", 256, 0, 1, 0, 256, [](uint32_t s, uint32_t) { return s; }},
      {"alpha", 256, 1, 1, 0, 256, AlphaFull},
      {"hidden", 256, 0, 0, 0, 256, [](uint32_t, uint32_t d) { return d; }},
      {"opacity 0", 0, 0, 1, 0, 256, [](uint32_t, uint32_t d) { return d; }},
      {"rule progress 0", 256, 0, 1, 0, 0, [](uint32_t, uint32_t d) { return d; }},
  };
  for (const Row& row : rows)
    for (bool whole : {false, true}) {  // over the whole screen, it could pass for a cover
      const std::string what = std::string(row.what) + (whole ? ", whole screen" : "");
      const int32_t w = whole ? kW : 5, h = whole ? kH : 3, x0 = whole ? 0 : 3, y0 = whole ? 0 : 2;
      NewTree();
      Add("W0/back", 1, kW, kH, 0, 0, kBack);
      LayerRecord* top = Add("W0/top", 2, w, h, x0, y0, kTop);
      top->opacity = row.opacity;
      top->hasAlpha = row.hasAlpha;
      top->visible = row.visible;
      top->blendMode = row.mode;
      top->ruleProgress = row.ruleProgress;
      if (row.ruleProgress == 0) top->ruleLayerName = "back";
      ASSERT_EQ(ComposeWindow(0), 0) << what;
      ExpectScreen([&](int64_t x, int64_t y) { return Inside(x, y, x0, y0, w, h) ? row.expected(kTop, kBack) : kBack; },
                   what);
    }
}

// Only a layer drawn as one opaque normal image over the whole dirty area
// ends the search: then nothing below it is drawn (a toned layer below keeps
// no adjusted copy) and the area is not cleared. A nested set is never one
// under direct composition, however it is set up.
TEST_F(ComposeTest, CoverSearch) {
  LayerRecord* below = Add("W0/below", 1, kW, kH, 0, 0, 0xFF010203);
  below->tone = 0xFF8080;
  Add("W0/cover", 2, kW, kH, 0, 0, 0xFF112233);
  LayerRecord* partial = Add("W0/partial", 3, 4, 4, 0, 0, 0xFF445566);
  partial->opacity = 128;
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(below->adjusted, nullptr);
  ExpectScreen(
      [](int64_t x, int64_t y) {
        return Inside(x, y, 0, 0, 4, 4) ? OpaquePartial(0xFF445566, 0xFF112233, 128) : 0xFF112233u;
      },
      "cover");

  // The cover hidden: the toned layer below is drawn (red moved 127/128 of
  // the way to 255).
  ResetComposeFrame();
  Fill(w0_, kStale);
  RecordOf(Node("W0/cover"))->visible = 0;
  MarkNodeDirty(Node("W0/cover"));
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_NE(below->adjusted, nullptr);
  const uint32_t toned = 0xFF000000u | (uint32_t{0x01 + (((255 - 0x01) * 127) >> 7)} << 16) | 0x0203u;
  EXPECT_EQ(Pixel(w0_, 10, 10), toned);

  // A whole-screen nested set of a small layer: the toned layer still shows.
  ResetComposeFrame();
  Fill(w0_, kStale);
  Add("W0/set", 4, kW, kH, 0, 0, 0, NODE_SET);
  Add("W0/set/dot", 1, 2, 2, 5, 5, 0xFF0000FF);
  LayerRect all{0, 0, kW - 1, kH - 1};
  AddDirtyRect(w0_, &all);
  ASSERT_EQ(ComposeWindow(0), 0);
  ExpectScreen(
      [&](int64_t x, int64_t y) {
        if (Inside(x, y, 5, 5, 2, 2)) return 0xFF0000FFu;
        if (Inside(x, y, 0, 0, 4, 4)) return OpaquePartial(0xFF445566, toned, 128);
        return toned;
      },
      "nested set is no cover");
}

// Under direct composition a nested set's layers land in the window's set at
// the set's offset, the set's own opacity and tone ignored; a hidden set
// draws nothing. ComposeNow draws a nested set as an image, opacity applied.
TEST_F(ComposeTest, NestedSets) {
  Add("W0/back", 1, kW, kH, 0, 0, 0xFF000000);
  LayerRecord* set = Add("W0/s", 2, 6, 4, 4, 3, 0, NODE_SET);
  set->opacity = 100;
  set->tone = 0x000000;
  Add("W0/s/a", 1, 2, 1, 1, 2, 0xFF00FF00);
  LayerRecord* hidden = Add("W0/h", 3, 4, 4, 0, 0, 0, NODE_SET);
  hidden->visible = 0;
  Add("W0/h/b", 1, 4, 4, 0, 0, 0xFFFFFFFF);
  ASSERT_EQ(ComposeWindow(0), 0);
  ExpectScreen([](int64_t x, int64_t y) { return Inside(x, y, 5, 5, 2, 1) ? 0xFF00FF00u : 0xFF000000u; }, "direct");

  // A set "p" composed on its own: background 0x10.. and nested set "n"
  // (a layer 0x90.. over cleared pixels) drawn at opacity 128.
  LayerRecord* p = Add("W0/p", 5, 6, 4, 0, 0, 0, NODE_SET);
  p->visible = 0;
  Add("W0/p/bg", 1, 6, 4, 0, 0, 0xFF101010);
  LayerRecord* n = Add("W0/p/n", 2, 4, 2, 1, 1, 0, NODE_SET);
  n->opacity = 128;
  Add("W0/p/n/c", 1, 2, 1, 0, 0, 0xFF909090);
  LayerRect whole{0, 0, 5, 3};
  AddDirtyRect(p, &whole);
  ASSERT_EQ(ComposeNow(Node("W0/p", NODE_SET)), 0);
  for (int64_t y = 0; y < 4; ++y)
    for (int64_t x = 0; x < 6; ++x) {
      uint32_t want = 0xFF101010;
      if (Inside(x, y, 1, 1, 4, 2)) want = OpaquePartial(Inside(x, y, 1, 1, 2, 1) ? 0xFF909090 : 0, want, 128);
      EXPECT_EQ(Pixel(p, x, y), want) << x << "," << y;
    }
}

// Only the marked rectangle is redrawn; the presented area grows by it, and
// the end-of-frame reset clears the flags.
TEST_F(ComposeTest, DirtyRectangleLimitsTheRedraw) {
  LayerRecord* back = Add("W0/back", 1, kW, kH, 0, 0, 0xFF336699);
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_TRUE(WindowComposedThisFrame(0));
  ResetComposeFrame();
  EXPECT_FALSE(WindowComposedThisFrame(0));
  EXPECT_EQ(w0_->composeFlag, 0);
  EXPECT_EQ(w0_->changed, 0);

  ASSERT_EQ(ComposeWindow(0), 0);  // nothing changed: nothing drawn
  Fill(w0_, kStale);
  Fill(back, 0xFF000001);
  LayerRect rect{2, 3, 6, 4};
  AddDirtyRect(w0_, &rect);
  ASSERT_EQ(ComposeWindow(0), 0);
  ExpectScreen([](int64_t x, int64_t y) { return Inside(x, y, 2, 3, 5, 2) ? 0xFF000001u : kStale; }, "dirty");
  EXPECT_EQ(w0_->presented, (LayerRect{2, 3, 6, 4}));
}

// The tone copy is made once per frame: pixels changed later in the same
// frame are not seen until the next one.
TEST_F(ComposeTest, AdjustedBufferIsKeptForTheFrame) {
  LayerRecord* r = Add("W0/t", 1, kW, kH, 0, 0, 0xFF808080);
  r->tone = 0x008080;  // red to 0
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(Pixel(w0_, 0, 0), 0xFF008080u);
  const uint8_t* copy = r->adjusted.get();
  Fill(r, 0xFF404040);
  LayerRect all{0, 0, kW - 1, kH - 1};
  AddDirtyRect(w0_, &all);
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(r->adjusted.get(), copy);
  EXPECT_EQ(Pixel(w0_, 0, 0), 0xFF008080u);
  ResetComposeFrame();
  ++Runtime().FrameCount;
  AddDirtyRect(w0_, &all);
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(Pixel(w0_, 0, 0), 0xFF004040u);
}

// A rule layer of another size fails the window; with softness 256 exactly
// the pixels whose rule blue byte is at least 256 − progress are drawn.
TEST_F(ComposeTest, RuleFade) {
  LayerRecord* rule = Add("W0/rule", 1, 4, 1, 0, 0, 0);
  rule->visible = 0;
  const uint8_t blue[4] = {10, 99, 100, 250};
  for (int i = 0; i < 4; ++i) rule->pixels[i * 4] = blue[i];
  LayerRecord* r = Add("W0/r", 2, 4, 1, 0, 0, 0xFFFFFFFF);
  r->ruleLayerName = "rule";
  r->ruleProgress = 156;  // drawn where blue >= 100
  r->ruleSoftness = 256;
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(Pixel(w0_, 0, 0), 0u);
  EXPECT_EQ(Pixel(w0_, 1, 0), 0u);
  EXPECT_EQ(Pixel(w0_, 2, 0), 0x00FFFFFFu);  // the target's alpha is kept by the fade
  EXPECT_EQ(Pixel(w0_, 3, 0), 0x00FFFFFFu);

  Add("W0/rule2", 3, 3, 1, 0, 0, 0)->visible = 0;
  r->ruleLayerName = "rule2";
  MarkNodeDirty(Node("W0/r"));
  EXPECT_EQ(ComposeWindow(0), -1);
}

// A scene of every job kind and several modes gives the same pixels on the
// workers as on the calling thread.
TEST_F(ComposeTest, WorkersMatchOneThread) {
  std::mt19937 random(7);
  auto scene = [&] {
    Add("W0/back", 1, kW, kH, 0, 0, 0xFF000000);
    for (int i = 0; i < 8; ++i) {
      LayerRecord* r = Add("W0/l" + std::to_string(i), 2 + i, 3 + i, 2 + i, i - 2, (i * 3) % kH - 1, 0);
      for (uint64_t b = 0; b < uint64_t(r->bufferWidth) * 4 * r->bufferHeight; ++b) r->pixels[b] = uint8_t(random());
      r->hasAlpha = i % 2;
      r->blendMode = uint8_t((i * 5) % BLEND_MODE_COUNT);
      r->opacity = int16_t(i % 3 == 0 ? 256 : 40 * i);
      r->saturation = i == 4 ? 200 : 128;
    }
  };
  scene();
  ASSERT_EQ(ComposeWindow(0), 0);
  std::vector<uint8_t> single(w0_->pixels.get(), w0_->pixels.get() + kW * 4 * kH);

  NewTree();
  random.seed(7);
  scene();
  ASSERT_EQ(StartWorkers(&Runtime().workers, 3), 0);
  ASSERT_EQ(ComposeWindow(0), 0);
  EXPECT_EQ(std::vector<uint8_t>(w0_->pixels.get(), w0_->pixels.get() + kW * 4 * kH), single);
}

// Consecutive layers of a set are drawn band by band. The same tree with an
// empty nested set between every two layers draws them one at a time (a
// nested set ends the band run), so both must give the same bytes: a screen
// several bands tall, layers of every job starting and ending inside bands,
// a nested set with layers of its own, on one thread and on workers.
TEST_F(ComposeTest, BandedLayersMatchLayerByLayer) {
  constexpr int32_t kWide = 600, kTall = 130;
  std::mt19937 random(11);
  auto scene = [&](bool separated, int workers) {
    Runtime().GameScreenWidth = kWide;
    Runtime().GameScreenHeight = kTall;
    EXPECT_EQ(CreateLayerTree(), 0);
    w0_ = RecordOf(Layers().tree.displaySet[0]);
    random.seed(11);
    int64_t priority = 1;
    auto layer = [&](const std::string& path, int32_t w, int32_t h, int64_t x, int64_t y) {
      LayerRecord* r = Add(path, priority++, w, h, x, y, 0);
      for (uint64_t b = 0; b < uint64_t(r->bufferWidth) * 4 * r->bufferHeight; ++b) r->pixels[b] = uint8_t(random());
      if (separated) Add(path + "_gap", priority++, 1, 1, 0, 0, 0, NODE_SET);
      return r;
    };
    layer("W0/back", kWide, kTall, 0, 0)->opacity = 200;
    LayerRecord* rule = layer("W0/rule", 300, 70, 0, 0);
    rule->visible = 0;
    for (int i = 0; i < 7; ++i) {
      LayerRecord* r = layer("W0/l" + std::to_string(i), 120 + 60 * i, 20 + 17 * i, 13 * i - 5, 9 + 11 * i);
      r->hasAlpha = i % 3 != 1;
      r->blendMode = uint8_t((i * 7) % BLEND_MODE_COUNT);
      r->opacity = int16_t(i % 2 ? 256 : 60 + 30 * i);
    }
    LayerRecord* fade = layer("W0/fade", 300, 70, 250, 40);
    fade->ruleLayerName = "rule";
    fade->ruleProgress = 140;
    fade->ruleSoftness = 90;
    fade->hasAlpha = 1;
    Add("W0/set", priority++, 400, 90, 30, 25, 0, NODE_SET);
    for (int i = 0; i < 3; ++i) {
      LayerRecord* r = Add("W0/set/c" + std::to_string(i), i + 1, 350, 60, 20 * i, 15 * i, 0);
      for (uint64_t b = 0; b < uint64_t(r->bufferWidth) * 4 * r->bufferHeight; ++b) r->pixels[b] = uint8_t(random());
      r->hasAlpha = 1;
    }
    for (int i = 0; i < 2; ++i) layer("W0/top" + std::to_string(i), 500, 100, 7 * i, 29 * i)->hasAlpha = 1;
    StopWorkers(&Runtime().workers);
    if (workers > 0) {
      EXPECT_EQ(StartWorkers(&Runtime().workers, workers), 0);
    }
    EXPECT_EQ(ComposeWindow(0), 0);
    return std::vector<uint8_t>(w0_->pixels.get(), w0_->pixels.get() + size_t{kWide} * 4 * kTall);
  };
  const std::vector<uint8_t> oneByOne = scene(true, 0);
  EXPECT_EQ(scene(false, 0), oneByOne);
  EXPECT_EQ(scene(false, 2), oneByOne);
}

}  // namespace
}  // namespace orv
