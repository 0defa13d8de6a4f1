// The layer tree and its two commands: path resolution, priority order,
// dirty rectangles, shared records, deleting shown sets, CmdLayer creating
// nodes, loading BMP and PNG files written here, failed loads, argument
// operators with their bounds, and CmdDeleteLayer.
#include "graphics/layers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "format/command_table.h"
#include "runtime/report.h"
#include "script/handler_table.h"
#include "storage/codec_bindings.h"
#include "tests/image_fixture.h"
#include "tests/instruction_fixture.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

// kLayer and kDelete are the command slots handed to Run. kLayer also indexes ErrorReportSwitches,
// so the switch set in SetUp and cleared in CommandRefusals decides whether CmdLayer reports a
// missing layer.
constexpr int kLayer = 1;
constexpr int kDelete = 3;

// {argument number, source, operator}; texts are written as "\"...\"".
struct Argument {
  uint8_t number;
  std::string source;
  // Operator 0 stores the value as given; the ArgumentOperators rows show it is not held to any
  // bound.
  uint8_t op = 0;
};

// Passed to every TestInstruction as its variable lookup. It answers false for every name, so no
// argument source is taken for a variable.
bool NoVariables(std::string_view, assembler::VariableInfo*) { return false; }

// Run checks the first character for a quote to choose argument type 3 over type 1, so any text
// argument must go through this.
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A 24-bit bottom-up BMP of w x h pixels given as 0xRRGGBB, rows top-down.
std::string Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& rgb) {
  // Each BMP row is padded to a multiple of 4 bytes: w = 3 gives 9 bytes, and (9 + 3) & ~3 = 12.
  const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * static_cast<uint32_t>(h);
  // The 54-byte prefix is the 14-byte BMP file header followed by the 40-byte info header. It is
  // zero-filled, so the compression field at offset 30 and the padding bytes stay 0.
  std::string f(54 + dataSize, '\0');
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  f[0] = 'B';
  f[1] = 'M';
  // File size, pixel-data offset, header size, width, a positive (bottom-up) height, one plane, 24
  // bits per pixel, and the image size are each written at their standard offsets.
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  for (int32_t y = 0; y < h; ++y) {
    // A positive height stores the bottom row first, so input row y goes to file row h-1-y. With h
    // = 2, row 0 starts at 54 + rowBytes.
    uint8_t* row = reinterpret_cast<uint8_t*>(&f[54 + rowBytes * static_cast<uint32_t>(h - 1 - y)]);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * w + x];
      // BMP pixels are stored blue, green, red, so 0xFF0000 is written as the bytes 00 00 FF.
      row[x * 3] = static_cast<uint8_t>(c);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return f;
}

// An 8-bit RGBA PNG from pixels given as 0xAARRGGBB, rows top-down.
std::string PngRgba(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  // 0xAARRGGBB in memory is B, G, R, A: the BGRA rows the encoder takes.
  return test::EncodePng(reinterpret_cast<const uint8_t*>(argb.data()), w, h, true);
}

// Rows are bufferWidth pixels apart, not width, so layers whose buffer is wider than the image
// still read right. With bufferWidth 3, pixel (1,1) is at byte (3+1)*4 = 16. The 64-bit product
// keeps large rows from overflowing.
uint32_t PixelAt(const LayerRecord* r, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, r->pixels.get() + (static_cast<uint64_t>(y) * r->bufferWidth + x) * 4, 4);
  return v;
}

// Follows firstChild and next, so the names come back in the sibling order the tree keeps. The
// tests use this to check priority ordering.
std::vector<std::string> ChildNames(NameNode* set) {
  std::vector<std::string> names;
  for (NameNode* c = set->firstChild; c; c = c->next) names.push_back(c->name);
  return names;
}

class LayersTest : public ::testing::Test {
 protected:
  // The order of these steps matters. The game folder must point at dir_ before any load, because
  // loads find the files written there. CreateLayerTree comes last because it reads the 64x48
  // screen size set just above it, which StartUpTree checks on the root and on W0.
  void SetUp() override {
    game_ = std::make_unique<test::ScopedGameFolder>(dir_.path());
    Reports().showDialog = [](std::string_view) {};
    std::string reason;
    ASSERT_EQ(ParseCommandTable(BuildCommandTableFile(), &Interpreter().commands, &reason), 0) << reason;
    BindPngCodec(&Storage().codecs);
    const uint8_t order[7] = {1, 2, 3, 4, 5, 6, 0};
    std::memcpy(Storage().ImageExtensionOrder, order, 7);
    Runtime().GameScreenWidth = 64;
    Runtime().GameScreenHeight = 48;
    // Turns on error reporting for CmdLayer, so a missing layer is reported instead of passed
    // over.
    Runtime().ErrorReportSwitches[kLayer] = 1;
    ASSERT_EQ(CreateLayerTree(), 0);
    // Report output written to stderr is captured here and thrown away in TearDown, so it stays
    // out of the test log.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    // Ends the capture started in SetUp and discards its text. Leaving the capture open would
    // break the next test's capture.
    testing::internal::GetCapturedStderr();
    game_.reset();
  }

  // Builds one instruction from the arguments and runs the given command slot. It returns the
  // command's result: 0 when the command goes through, and -1 in every refusing case these tests
  // expect.
  static int Run(int slot, const std::vector<Argument>& args) {
    test::TestInstruction in(NoVariables);
    for (const Argument& a : args) {
      const bool text = !a.source.empty() && a.source[0] == '"';
      in.Arg(a.number, a.source, text ? 3 : 1, a.op);
    }
    return in.Run(slot);
  }
  // Defaults to NODE_LEAF, so a layer and a set of the same name are found separately by passing
  // the kind.
  static NameNode* Find(std::string_view path, NodeKind kind = NODE_LEAF) {
    return FindNode(Layers().tree, path, kind);
  }
  static LayerRecord* Rec(std::string_view path, NodeKind kind = NODE_LEAF) { return RecordOf(Find(path, kind)); }
  // The record of the start-up set W0, into which every relative name in these tests resolves.
  static LayerRecord* W0() { return Rec("W0", NODE_SET); }
  // A layer with the 1x1 empty image.
  static void Layer(const std::string& name, int64_t priority) {
    // Argument 6 carries the priority and argument 46 the image name. The ASSERT only leaves this
    // helper on failure, so the calling test goes on running.
    ASSERT_EQ(Run(kLayer, {{0, Quoted(name)}, {6, std::to_string(priority)}, {46, Quoted("")}}), 0) << name;
  }

  // Declared before game_, so the folder outlives the ScopedGameFolder that points at it.
  test::TempFolder dir_;
  std::unique_ptr<test::ScopedGameFolder> game_;
};

TEST_F(LayersTest, StartUpTree) {
  LayerTree& tree = Layers().tree;
  LayerRecord* root = RecordOf(&tree.root);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->width, 64);
  EXPECT_EQ(root->height, 48);
  NameNode* w0 = Find("W0", NODE_SET);
  ASSERT_NE(w0, nullptr);
  EXPECT_EQ(w0->priority, 1);
  EXPECT_EQ(tree.displaySet[0], w0);
  LayerRecord* r = RecordOf(w0);
  EXPECT_EQ(r->displaySet, 1);
  // Rectangles hold inclusive corners, so a 64x48 area runs from 0,0 to 63,47.
  EXPECT_EQ(r->dirty, (LayerRect{0, 0, 63, 47}));
  EXPECT_EQ(r->wholeArea, 1);
  EXPECT_EQ(r->bufferWidth, 64);
  // Room for one spare row plus 4 bytes: 64*4*(48+1)+4. The same rule gives 3*4*3+4 for the 3x2
  // buffer in AllocPixelsRefusesWithoutAllocating.
  EXPECT_EQ(r->pixelBytes, 64u * 4 * 49 + 4);
  EXPECT_EQ(Layers().tree.currentPath, "W0");
  // A second start-up replaces the tree instead of adding to it.
  Layer("bg", 1);
  // The tree is rebuilt while the layer bg exists, to show the old contents are dropped.
  ASSERT_EQ(CreateLayerTree(), 0);
  EXPECT_EQ(Find("W0/bg"), nullptr);
  EXPECT_EQ(tree.root.childCount, 1);
}

TEST_F(LayersTest, PathResolution) {
  struct Row {
    const char* current;
    const char* name;
    bool hasNumber;
    int64_t number;
    const char* path;
    NodeKind kind;
    int error;
  } rows[] = {
      {"W0", "bg", false, 0, "W0/bg", NODE_LEAF, 0},
      {"", "bg", false, 0, "bg", NODE_LEAF, 0},
      {"W0", "a/b/", false, 0, "W0/a/b", NODE_SET, 0},
      {"W0", "a/b", false, 0, "W0/a/b", NODE_LEAF, 0},
      {"W0/x", ":a/b", false, 0, "a/b", NODE_LEAF, 0},
      {"W0", ":/a", false, 0, "a", NODE_LEAF, 0},
      {"W0", "/a/b", false, 0, "W0/a/b", NODE_LEAF, 0},
      {"W0", "x/../y", false, 0, "W0/y", NODE_LEAF, 0},
      {"W0", "../y", false, 0, "y", NODE_LEAF, 0},
      {"W0", "../../y", false, 0, "y", NODE_LEAF, 0},  // nothing above the root
      {"W0", "./c", false, 0, "W0/c", NODE_LEAF, 0},
      {"W0", "a/.hidden", false, 0, "W0/a/.hidden", NODE_LEAF, 0},
      {"W0", "a/..", false, 0, "W0/a/..", NODE_LEAF, 0},  // a final ".." is a name
      {"W0", "bg", true, 3, "W0/bg.3", NODE_LEAF, 0},
      {"W0", "", true, -2, "W0/.-2", NODE_LEAF, 0},
      {"W0", "s/", true, 1, "W0/s/.1", NODE_LEAF, 0},  // a number always names a layer
      {"W0", "\x83\x5c/", false, 0, "W0/\x83\x5c", NODE_SET, 0},
      {"W0", "a b", false, 0, "", NODE_LEAF, 100242},
      {"W0", "s/a b/", false, 0, "", NODE_LEAF, 100242},
  };
  // currentPath is set before each row because relative names resolve against it. A trailing slash
  // gives a set; a leading colon starts at the root; a leading slash stays relative; ".." removes
  // one level but never goes above the root; a number is appended as ".n", even to an empty name.
  for (const Row& row : rows) {
    Layers().tree.currentPath = row.current;
    ResolvedPath r = ResolveLayerPath(row.name, row.hasNumber, row.number);
    EXPECT_EQ(r.error, row.error) << row.name;
    // Rows that fail carry no meaningful path or kind, so only the error is compared for them.
    if (row.error) continue;
    EXPECT_EQ(r.path, row.path) << row.name;
    EXPECT_EQ(r.kind, row.kind) << row.name;
  }
}

TEST_F(LayersTest, LayerAndSetOfOneNameCoexist) {
  Layer("bg", 2);
  // A set named bg is made next to the layer bg. Arguments 9 and 10 give it a size of 8 by 8.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("bg/")}, {6, "1"}, {9, "8"}, {10, "8"}}), 0);
  Layer("bg/in", 1);
  EXPECT_NE(Find("W0/bg"), nullptr);
  EXPECT_NE(Find("W0/bg", NODE_SET), nullptr);
  EXPECT_NE(Find("W0/bg/in"), nullptr);
  EXPECT_EQ(ChildNames(Find("W0", NODE_SET)), (std::vector<std::string>{"bg", "bg"}));
  // Siblings are kept in ascending priority order, so the set at priority 1 sits ahead of the
  // layer at 2.
  EXPECT_EQ(Find("W0/bg", NODE_SET)->next, Find("W0/bg"));  // priority 1 before 2
}

TEST_F(LayersTest, EqualPrioritiesKeepCreationOrder) {
  Layer("a", 5);
  Layer("b", 5);
  Layer("c", 3);
  Layer("d", 5);
  NameNode* w0 = Find("W0", NODE_SET);
  // c, at priority 3, comes first. Then come a, b and d, all at priority 5, in the order they were
  // created.
  EXPECT_EQ(ChildNames(w0), (std::vector<std::string>{"c", "a", "b", "d"}));
  // Reprioritised to its own value, a layer goes behind its equals.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {6, "5"}}), 0);
  EXPECT_EQ(ChildNames(w0), (std::vector<std::string>{"c", "b", "d", "a"}));
  // A priority computed below 1 is held at 1.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("d")}, {6, "100", 2}}), 0);
  EXPECT_EQ(Find("W0/d")->priority, 1);
  EXPECT_EQ(ChildNames(w0), (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST_F(LayersTest, DirtyRectangles) {
  struct Row {
    const char* label;
    int32_t width, height;  // of the set
    LayerRect first, second;
    int secondResult;
    LayerRect dirty;  // afterwards
  } rows[] = {
      {"inside, united", 100, 50, {10, 10, 20, 20}, {30, 5, 40, 12}, 0, {10, 5, 40, 20}},
      {"clipped on every side", 100, 50, {10, 10, 20, 20}, {-5, -7, 200, 60}, 0, {0, 0, 99, 49}},
      {"wholly right", 100, 50, {1, 2, 3, 4}, {100, 0, 120, 10}, -1, {1, 2, 3, 4}},
      {"wholly below", 100, 50, {1, 2, 3, 4}, {0, 50, 10, 60}, -1, {1, 2, 3, 4}},
      {"wholly left", 100, 50, {1, 2, 3, 4}, {-20, 0, -1, 10}, -1, {1, 2, 3, 4}},
      {"wholly above", 100, 50, {1, 2, 3, 4}, {0, -9, 10, -1}, -1, {1, 2, 3, 4}},
      {"a 0-sized set does not clip", 0, 0, {-5, -5, 500, 5}, {600, 0, 700, 1}, 0, {-5, -5, 700, 5}},
  };
  for (const Row& row : rows) {
    // A fresh record for each row, so every row starts with no dirty area and a count of 0.
    LayerRecord set;
    set.width = row.width;
    set.height = row.height;
    LayerRect a = row.first, b = row.second;
    // The first rectangle always lies inside the set, so it is accepted and sets dirty,
    // composeFlag and changed.
    EXPECT_EQ(AddDirtyRect(&set, &a), 0) << row.label;
    EXPECT_EQ(AddDirtyRect(&set, &b), row.secondResult) << row.label;
    // A rejected rectangle is overwritten with DIRTY_OUTSIDE. The set's dirty area and count stay
    // as the first add left them.
    if (row.secondResult) {
      EXPECT_EQ(b, (LayerRect{DIRTY_OUTSIDE, DIRTY_OUTSIDE, DIRTY_OUTSIDE, DIRTY_OUTSIDE})) << row.label;
    }
    EXPECT_EQ(set.dirty, row.dirty) << row.label;
    EXPECT_EQ(set.dirtyCount, row.secondResult ? 1 : 2) << row.label;
    EXPECT_EQ(set.composeFlag, 1) << row.label;
    EXPECT_EQ(set.changed, 1) << row.label;
  }
}

TEST_F(LayersTest, MarkingPassesUpThroughSetsAndFrameResetStartsAfresh) {
  // The set s is 20x20 and placed at 10,30 by arguments 4 and 5.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {6, "1"}, {9, "20"}, {10, "20"}, {4, "10"}, {5, "30"}}), 0);
  test::WriteFileAt(dir_.path(), "p.bmp", Bmp24(4, 3, std::vector<uint32_t>(12, 0x123456)));
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/p")}, {6, "1"}, {46, Quoted("p")}, {4, "5"}, {5, "6"}}), 0);
  // The frame reset moves dirtyCount into previousDirtyCount, clears the flags, and returns
  // presented to its empty bounds.
  ResetLayerFrame();
  LayerRecord* s = Rec("W0/s", NODE_SET);
  EXPECT_EQ(s->dirtyCount, 0);
  EXPECT_GT(s->previousDirtyCount, 0);
  EXPECT_EQ(s->composeFlag, 0);
  EXPECT_EQ(s->changed, 0);
  EXPECT_EQ(s->presented,
            (LayerRect{PRESENTED_EMPTY_LOW, PRESENTED_EMPTY_LOW, PRESENTED_EMPTY_HIGH, PRESENTED_EMPTY_HIGH}));
  MarkLayerDirty(Find("W0/s/p"));
  // p is 4x3 at 5,6, so it covers x 5..8 and y 6..8 inside s.
  EXPECT_EQ(s->dirty, (LayerRect{5, 6, 8, 8}));
  // Adding s's offset of 10,30 gives 15..18 by 36..38, which lies within W0's 64x48.
  EXPECT_EQ(W0()->dirty, (LayerRect{15, 36, 18, 38}));      // moved by the set's position, clipped by W0
  EXPECT_EQ(RecordOf(&Layers().tree.root)->dirtyCount, 0);  // the root is never marked
  // A layer wholly outside its set marks nothing above it.
  ResetLayerFrame();
  // At x 40, p lies wholly outside the 20-wide set, so marking it afterwards reaches neither s nor
  // W0.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/p")}, {4, "40"}}), 0);  // marks the old area, then the new
  ResetLayerFrame();
  MarkLayerDirty(Find("W0/s/p"));
  EXPECT_EQ(s->dirtyCount, 0);
  EXPECT_EQ(W0()->dirtyCount, 0);
  // Positions at the ends of the 64-bit range mark nothing and wrap nowhere.
  for (const char* x : {"9223372036854775807", "-9223372036854775807"}) {
    ASSERT_EQ(Run(kLayer, {{0, Quoted("s/p")}, {4, x}}), 0) << x;
    ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {4, x}, {5, x}}), 0) << x;
    ResetLayerFrame();
    MarkLayerDirty(Find("W0/s/p"));
    MarkSetDirty(Find("W0/s", NODE_SET));
    EXPECT_EQ(W0()->dirtyCount, 0) << x;
  }
}

TEST_F(LayersTest, LoadsBmpAndPngIntoNewLayers) {
  test::WriteFileAt(dir_.path(), "cg/bg.bmp", Bmp24(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0x808080, 0}));
  test::WriteFileAt(dir_.path(), "cg/ch.png", PngRgba(2, 2, {0xFF112233, 0x00445566, 0x80FFFFFF, 0xFF000000}));
  // "CG/BG" finds cg/bg.bmp even though the case differs. Argument 1 makes the name bg.0, and no
  // argument 6 is given. x is given as 7 and kept as 700 in x100.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("bg")}, {1, "0"}, {46, Quoted("CG/BG")}, {4, "7"}}), 0);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("ch")}, {6, "2"}, {46, Quoted("cg/ch")}}), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  LayerRecord* bg = Rec("W0/bg.0");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(Find("W0/bg.0")->priority, 0);  // the number is the priority
  EXPECT_EQ(bg->width, 3);
  EXPECT_EQ(bg->height, 2);
  EXPECT_EQ(bg->bufferWidth, 3);
  EXPECT_EQ(bg->hasAlpha, 0);
  EXPECT_EQ(bg->x100, 700);
  // BMP pixels gain an opaque alpha byte: 0xFF0000 reads back as 0xFFFF0000.
  EXPECT_EQ(PixelAt(bg, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(bg, 2, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(bg, 0, 1), 0xFF010203u);
  EXPECT_EQ(PixelAt(bg, 2, 1), 0xFF000000u);
  // A plain loaded image is shown straight from its own pixel buffer.
  EXPECT_EQ(bg->displayBuffer, bg->pixels.get());
  LayerRecord* ch = Rec("W0/ch");
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->hasAlpha, 1);
  EXPECT_EQ(PixelAt(ch, 0, 0), 0xFF112233u);
  EXPECT_EQ(PixelAt(ch, 1, 0), IMAGE_TRANSPARENT_FILL);  // alpha 0 becomes the fill
  EXPECT_EQ(PixelAt(ch, 0, 1), 0x80FFFFFFu);
  // Both new areas reached the set, and something visible changed.
  EXPECT_EQ(W0()->dirty, (LayerRect{0, 0, 63, 47}));  // still whole from start-up
  ResetLayerFrame();
  Layers().frameChanged = false;
  // The old 3x2 area at x 7 covers 7..9 by 0..1. The new 2x2 area covers 7..8 by 0..1. Their union
  // is what W0 receives.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("bg.0")}, {46, Quoted("cg/ch")}}), 0);  // 3x2 -> 2x2 at x 7
  EXPECT_EQ(W0()->dirty, (LayerRect{7, 0, 9, 1}));
  EXPECT_TRUE(Layers().frameChanged);
}

TEST_F(LayersTest, FailedLoadLeavesTheLayerAsItWas) {
  test::WriteFileAt(dir_.path(), "good.bmp", Bmp24(2, 2, {1, 2, 3, 4}));
  std::string bad = Bmp24(5, 5, std::vector<uint32_t>(25, 7));
  // Only the file signature is spoiled, so the rest of the file is still a well-formed BMP.
  bad[0] = 'X';
  test::WriteFileAt(dir_.path(), "bad.bmp", bad);
  test::WriteFileAt(dir_.path(), "top.bmp", [] {
    std::string f = Bmp24(2, 2, {1, 2, 3, 4});
    const int32_t negative = -2;
    // A negative height at offset 22 marks a top-down BMP. The load refuses it with a report
    // number different from the bad signature's.
    std::memcpy(&f[22], &negative, 4);
    return f;
  }());
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {6, "1"}, {46, Quoted("good")}}), 0);
  LayerRecord* a = Rec("W0/a");
  const uint8_t* before = a->pixels.get();
  struct Row {
    const char* file;
    int32_t error;
  } rows[] = {{"bad", 100070}, {"top", 100092}};
  for (const Row& row : rows) {
    // Argument 3 follows the image. The opacity check below shows it is never applied once the
    // load fails.
    EXPECT_EQ(Run(kLayer, {{0, Quoted("a")}, {46, Quoted(row.file)}, {3, "10"}}), -1) << row.file;
    EXPECT_EQ(Reports().LastNumber, row.error) << row.file;
    EXPECT_TRUE(Runtime().QuitRequested) << row.file;
    EXPECT_EQ(a->pixels.get(), before) << row.file;
    EXPECT_EQ(a->width, 2) << row.file;
    // Pixel (1,1) of good.bmp is input index 3, value 4, so the old image is still in place.
    EXPECT_EQ(PixelAt(a, 1, 1), 0xFF000004u) << row.file;
    EXPECT_EQ(a->opacity, 256) << row.file;  // the command ended at the load
  }
  // A name that resolves to nothing gives the empty image.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {46, Quoted("missing")}}), 0);
  EXPECT_EQ(a->width, 1);
  EXPECT_EQ(a->height, 1);
  EXPECT_EQ(PixelAt(a, 0, 0), IMAGE_TRANSPARENT_FILL);
}

TEST_F(LayersTest, CommandRefusals) {
  test::WriteFileAt(dir_.path(), "img.bmp", Bmp24(2, 2, {1, 2, 3, 4}));
  Layer("there", 1);
  struct Row {
    const char* label;
    std::vector<Argument> args;
    int result;
    int32_t error;
    const char* mustNotExist;  // a path that stays absent
  } rows[] = {
      {"missing layer, check on", {{0, Quoted("x")}, {3, "5"}}, -1, 101230, "W0/x"},
      {"new layer without a priority", {{0, Quoted("x")}, {46, Quoted("img")}}, -1, 100240, "W0/x"},
      {"share of a missing layer", {{0, Quoted("x")}, {6, "1"}, {47, Quoted("nope")}}, -1, 101250, "W0/x"},
      {"image into a set", {{0, Quoted("s/")}, {6, "1"}, {46, Quoted("img")}}, -1, 101280, "W0/s"},
      {"set without a priority", {{0, Quoted("s/")}, {9, "4"}, {10, "4"}}, 0, 0, "W0/s"},
      {"set without a height", {{0, Quoted("s/")}, {6, "1"}, {9, "4"}}, 0, 0, "W0/s"},
      {"set wider than any image", {{0, Quoted("s/")}, {6, "1"}, {9, "8193"}, {10, "4"}}, -1, 100010, "W0/s"},
      {"missing set in the path", {{0, Quoted("no/x")}, {6, "1"}, {46, Quoted("img")}}, -1, 100230, nullptr},
      {"space in the name", {{0, Quoted("a b")}, {6, "1"}, {46, Quoted("img")}}, -1, 100242, nullptr},
      {"width without height on a load", {{0, Quoted("there")}, {46, Quoted("img")}, {9, "4"}}, -1, 100243, nullptr},
  };
  // Each row that names mustNotExist checks both the layer and the set of that path. This shows a
  // refused or incomplete command creates neither.
  for (const Row& row : rows) {
    EXPECT_EQ(Run(kLayer, row.args), row.result) << row.label;
    EXPECT_EQ(Reports().LastNumber, row.error) << row.label;
    if (row.mustNotExist) {
      EXPECT_EQ(Find(row.mustNotExist), nullptr) << row.label;
      EXPECT_EQ(Find(row.mustNotExist, NODE_SET), nullptr) << row.label;
    }
  }
  // With its check switch off a missing layer is passed over quietly.
  Runtime().ErrorReportSwitches[kLayer] = 0;
  EXPECT_EQ(Run(kLayer, {{0, Quoted("x")}, {3, "5"}}), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  EXPECT_EQ(Find("W0/x"), nullptr);
}

TEST_F(LayersTest, ArgumentOperators) {
  struct Row {
    uint8_t op;
    // lo and hi bound the result, but which bound applies depends on the operator, as the row
    // comments show.
    int64_t current, value, lo, hi, expected;
  } rows[] = {
      {0, 10, 300, 0, 256, 300},  // a set value is not limited here
      {1, 200, 100, 0, 256, 256},
      {1, 10, -50, 0, 256, -40},  // add is limited by the upper bound only
      {2, 10, 50, 0, 256, 0},
      {2, 10, -500, 0, 256, 510},  // subtract by the lower bound only
      {3, 100, 3, 0, 256, 256},
      {3, 100, -3, 0, 256, 0},
      {4, 100, 0, 0, 256, 100},  // division by 0 keeps the value
      {4, -7, 2, NO_LOWER_BOUND, NO_UPPER_BOUND, -3},
      {4, NO_LOWER_BOUND, -1, NO_LOWER_BOUND, NO_UPPER_BOUND, NO_UPPER_BOUND},
      {1, NO_UPPER_BOUND, 1, NO_LOWER_BOUND, NO_UPPER_BOUND, NO_UPPER_BOUND},
      {2, NO_LOWER_BOUND, 1, NO_LOWER_BOUND, NO_UPPER_BOUND, NO_LOWER_BOUND},
      {3, int64_t{1} << 40, int64_t{1} << 40, 1, NO_UPPER_BOUND, NO_UPPER_BOUND},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ApplyArgOperator(r.op, r.current, r.value, r.lo, r.hi), r.expected)
        << int(r.op) << " " << r.current << " " << r.value;

  // Through the command: each attribute with its own bounds.
  Layer("a", 1);
  LayerRecord* a = Rec("W0/a");
  struct Step {
    Argument arg;
    int64_t LayerRecord::*field64;
    int16_t LayerRecord::*field16;
    int64_t expected;
  } steps[] = {
      {{3, "100", 1}, nullptr, &LayerRecord::opacity, 256},    {{3, "10", 0}, nullptr, &LayerRecord::opacity, 10},
      {{3, "200", 2}, nullptr, &LayerRecord::opacity, 0},      {{50, "2", 3}, nullptr, &LayerRecord::ruleProgress, 256},
      {{44, "200", 1}, nullptr, &LayerRecord::crossFade, 200}, {{44, "200", 1}, nullptr, &LayerRecord::crossFade, 256},
      {{4, "-250", 1}, &LayerRecord::x, nullptr, -250},        {{4, "0", 4}, &LayerRecord::x, nullptr, -250},
      {{28, "-150", 0}, &LayerRecord::x, nullptr, -1},  // X x100 truncates toward 0
      {{29, "250", 1}, &LayerRecord::y, nullptr, 2},           {{35, "7", 1}, nullptr, nullptr, 0},
      {{56, "9", 2}, &LayerRecord::userValue1, nullptr, -9},   {{30, "3", 3}, &LayerRecord::zoomX, nullptr, 30000},
  };
  // The steps run in turn on one layer, so each one starts from what the previous step left.
  // Opacity: 256 + 100 is held at 256, then set to 10, then 10 - 200 is held at 0. crossFade: 200,
  // then 400 held at 256. x: -250, then division by 0 keeps -250.
  for (const Step& s : steps) {
    ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, s.arg}), 0) << int(s.arg.number);
    if (s.field64) {
      EXPECT_EQ(a->*s.field64, s.expected) << int(s.arg.number);
    }
    if (s.field16) {
      EXPECT_EQ(a->*s.field16, s.expected) << int(s.arg.number);
    }
  }
  // Argument 28 set x100 to -150, and x became -1. Argument 29 added 250 to y100, giving y 2.
  EXPECT_EQ(a->x100, -150);
  EXPECT_EQ(a->y100, 250);
  EXPECT_EQ(a->spriteValues[0], 7);
  // Tone is set to 0xFFFFFF, then 16 is added. The result stops at 0x1000000.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {8, "16777215"}}), 0);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {8, "16", 1}}), 0);
  EXPECT_EQ(a->tone, 0x1000000u);  // tone's upper bound lies one past white
  // Adding 1 twice leaves keepBuffer at 1, so its upper bound is 1.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {45, "1", 1}}), 0);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {45, "1", 1}}), 0);
  EXPECT_EQ(a->keepBuffer, 1);
}

TEST_F(LayersTest, SharedRecords) {
  test::WriteFileAt(dir_.path(), "one.bmp", Bmp24(1, 1, {0x111111}));
  test::WriteFileAt(dir_.path(), "two.bmp", Bmp24(2, 1, {0x222222, 0x333333}));
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {6, "1"}, {46, Quoted("one")}}), 0);
  // Argument 47 makes b share a's record instead of getting its own, which raises refCount to 2.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("b")}, {6, "2"}, {47, Quoted("a")}}), 0);
  LayerRecord* shared = Rec("W0/a");
  ASSERT_EQ(Rec("W0/b"), shared);
  EXPECT_EQ(shared->refCount, 2);
  // A load through one node shows through the other.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("b")}, {46, Quoted("two")}}), 0);
  EXPECT_EQ(shared->width, 2);
  EXPECT_EQ(PixelAt(Rec("W0/a"), 1, 0), 0xFF333333u);
  // Deleting one keeps the record for the other.
  ASSERT_EQ(Run(kDelete, {{0, Quoted("a")}}), 0);
  EXPECT_EQ(Find("W0/a"), nullptr);
  ASSERT_EQ(Rec("W0/b"), shared);
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(PixelAt(shared, 0, 0), 0xFF222222u);
  ASSERT_EQ(Run(kDelete, {{0, Quoted("b")}}), 0);
  EXPECT_EQ(Find("W0", NODE_SET)->childCount, 0);
}

TEST_F(LayersTest, DeleteLayer) {
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {6, "1"}, {9, "10"}, {10, "10"}}), 0);
  Layer("s/a", 1);
  Layer("s/b", 2);
  Layer("bg", 3);
  // The second call finds bg already there and only sets its attributes, so W0 still has three
  // children: s, bg and n.4.
  Layer("bg", 3);  // the same layer again: attributes only
  Layer("n.4", 4);
  // Missing nodes and the wrong kind do nothing.
  for (const char* name : {"zz", "zz/", "bg/", "s"}) {
    EXPECT_EQ(Run(kDelete, {{0, Quoted(name)}}), 0) << name;
    EXPECT_EQ(Reports().LastNumber, 0) << name;
  }
  EXPECT_EQ(Find("W0", NODE_SET)->childCount, 3);
  // The number joins the name.
  ResetLayerFrame();
  ASSERT_EQ(Run(kDelete, {{0, Quoted("n")}, {1, "4"}}), 0);
  EXPECT_EQ(Find("W0/n.4"), nullptr);
  EXPECT_EQ(W0()->dirtyCount, 1);  // its area was marked
  // A set goes with everything in it.
  ASSERT_EQ(Run(kDelete, {{0, Quoted("s/")}}), 0);
  EXPECT_EQ(Find("W0/s", NODE_SET), nullptr);
  EXPECT_EQ(Find("W0/s/a"), nullptr);
  EXPECT_EQ(ChildNames(Find("W0", NODE_SET)), (std::vector<std::string>{"bg"}));
  // A name that cannot be resolved is refused here just as it is in CmdLayer, with the same
  // number.
  EXPECT_EQ(Run(kDelete, {{0, Quoted("a b")}}), -1);
  EXPECT_EQ(Reports().LastNumber, 100242);
}

TEST_F(LayersTest, TheDrawTargetIsSetClearedAndForgottenWithItsNode) {
  LayerTree& tree = Layers().tree;
  Layer("a", 1);
  Layer("b", 2);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {26, "1"}}), 0);
  EXPECT_EQ(tree.drawTarget, Find("W0/a"));
  // Argument 26 sets the draw target on 1 and clears it on 0. Any other value leaves the target
  // alone.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("b")}, {26, "7"}}), 0);  // neither 1 nor 0: kept
  EXPECT_EQ(tree.drawTarget, Find("W0/a"));
  ASSERT_EQ(Run(kLayer, {{0, Quoted("b")}, {26, "0"}}), 0);
  EXPECT_EQ(tree.drawTarget, nullptr);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("b")}, {26, "1"}, {27, "1"}}), 0);  // no sprite device: nothing drawn
  EXPECT_EQ(tree.drawTarget, Find("W0/b"));
  // Deleting the node that is the draw target also clears the tree's pointer, so it never points
  // at a removed node.
  ASSERT_EQ(Run(kDelete, {{0, Quoted("b")}}), 0);
  EXPECT_EQ(tree.drawTarget, nullptr);
}

TEST_F(LayersTest, DeletingTheShownSetLeavesTheWindowWithoutOne) {
  Layer("bg", 1);
  // ":W0/" names the start-up set from the root. Deleting it also empties the window's displaySet
  // slot.
  ASSERT_EQ(Run(kDelete, {{0, Quoted(":W0/")}}), 0);
  EXPECT_EQ(Layers().tree.displaySet[0], nullptr);
  EXPECT_EQ(Layers().tree.root.childCount, 0);
  // The root itself can be named but never deleted.
  EXPECT_EQ(Run(kDelete, {{0, Quoted(":/")}}), 0);
  EXPECT_NE(RecordOf(&Layers().tree.root), nullptr);
}

TEST_F(LayersTest, SetSizesAndFittedLoads) {
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {6, "1"}, {9, "4"}, {10, "3"}}), 0);
  LayerRecord* s = Rec("W0/s", NODE_SET);
  ASSERT_NE(s, nullptr);
  // A new 4x3 set starts wholly dirty, from 0,0 to 3,2.
  EXPECT_EQ(s->dirty, (LayerRect{0, 0, 3, 2}));
  EXPECT_EQ(s->wholeArea, 1);
  ResetLayerFrame();
  // Only the width is given, so the height stays 3. The buffer grows to 6*4*(3+1)+4 bytes and the
  // whole new area is marked.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {9, "6"}}), 0);
  EXPECT_EQ(s->width, 6);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(s->pixelBytes, 6u * 4 * 4 + 4);
  EXPECT_EQ(s->dirty, (LayerRect{0, 0, 5, 2}));

  // A resized set is composed at once: its child's pixels are in its
  // buffer before any frame.
  test::WriteFileAt(dir_.path(), "dot.bmp", Bmp24(1, 1, {0x203040}));
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/dot")}, {6, "1"}, {46, Quoted("dot")}, {4, "2"}, {5, "1"}}), 0);
  // The resize composes s straight away, so dot's pixel shows at 2,1 before any frame. Pixels the
  // child does not cover read 0.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("s/")}, {9, "5"}, {10, "2"}}), 0);
  EXPECT_EQ(s->width, 5);
  EXPECT_EQ(PixelAt(s, 2, 1), 0xFF203040u);
  EXPECT_EQ(PixelAt(s, 1, 1), 0u);

  // A load with a size: the image top-left on opaque black.
  test::WriteFileAt(dir_.path(), "img.bmp", Bmp24(2, 2, {0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415}));
  // With a size of 3x1, the 2x2 image keeps only its top row. The third column is filled opaque
  // black.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("f")}, {6, "1"}, {46, Quoted("img")}, {9, "3"}, {10, "1"}}), 0);
  LayerRecord* f = Rec("W0/f");
  EXPECT_EQ(f->width, 3);
  EXPECT_EQ(f->height, 1);
  EXPECT_EQ(PixelAt(f, 0, 0), 0xFF0A0B0Cu);
  EXPECT_EQ(PixelAt(f, 1, 0), 0xFF0D0E0Fu);
  EXPECT_EQ(PixelAt(f, 2, 0), 0xFF000000u);
}

TEST_F(LayersTest, MaskLayer) {
  test::WriteFileAt(dir_.path(), "img.bmp", Bmp24(2, 1, {0xFFFFFF, 0xFFFFFF}));
  test::WriteFileAt(dir_.path(), "mask.bmp", Bmp24(2, 1, {0x000040, 0x0000C0}));
  test::WriteFileAt(dir_.path(), "wide.bmp", Bmp24(3, 1, {0, 0, 0}));
  // m and w are ordinary layers that serve as masks. Argument 48 later names the mask layer.
  ASSERT_EQ(Run(kLayer, {{0, Quoted("m")}, {6, "1"}, {46, Quoted("mask")}}), 0);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("w")}, {6, "1"}, {46, Quoted("wide")}}), 0);
  ASSERT_EQ(Run(kLayer, {{0, Quoted("a")}, {6, "1"}, {46, Quoted("img")}, {48, Quoted("m")}}), 0);
  LayerRecord* a = Rec("W0/a");
  EXPECT_EQ(a->hasAlpha, 1);
  // The masks differ only in their low byte, and that byte becomes the alpha of a's white pixels:
  // 0x40 and 0xC0.
  EXPECT_EQ(PixelAt(a, 0, 0), 0x40FFFFFFu);
  EXPECT_EQ(PixelAt(a, 1, 0), 0xC0FFFFFFu);
  // A missing mask does nothing; one of another size stops the script.
  EXPECT_EQ(Run(kLayer, {{0, Quoted("a")}, {48, Quoted("none")}}), 0);
  // A mask of another width makes the command return -1 and requests quit. a's pixels stay as they
  // were.
  EXPECT_EQ(Run(kLayer, {{0, Quoted("a")}, {48, Quoted("w")}}), -1);
  EXPECT_TRUE(Runtime().QuitRequested);
  EXPECT_EQ(PixelAt(a, 0, 0), 0x40FFFFFFu);
}

TEST_F(LayersTest, AllocPixelsRefusesWithoutAllocating) {
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bytes = 0;
  ASSERT_EQ(AllocPixels(&buffer, &bytes, 3, 2, false, "x", false), 0);
  EXPECT_EQ(bytes, 3u * 4 * 3 + 4);
  // Bytes 24 to 39 make up the spare row and the 4 extra bytes, and all of them must be zero.
  for (uint64_t k = 3 * 4 * 2; k < bytes; ++k) EXPECT_EQ(buffer[k], 0) << k;  // the spare row
  struct Row {
    int32_t w, h;
    bool quiet;
    int32_t error;
  } rows[] = {
      {8193, 1, false, 100010},
      {-1, 1, false, 104030},
      {1, -1, true, 100010},
      {8192, 0x7FFFFFFF, false, 104030},  // more than any buffer may be
  };
  for (const Row& r : rows) {
    Reports().LastNumber = 0;
    // Each refused call must return -1, set its report number, and keep the 3x2 buffer from the
    // first call.
    EXPECT_EQ(AllocPixels(&buffer, &bytes, r.w, r.h, r.quiet, "x"), -1) << r.w << "x" << r.h;
    EXPECT_EQ(Reports().LastNumber, r.error) << r.w << "x" << r.h;
    EXPECT_TRUE(buffer != nullptr);  // the old buffer stays
  }
}

}  // namespace
}  // namespace orv
