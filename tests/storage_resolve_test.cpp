// Tests of resource name resolution: normalisation of script names, the
// configured extension orders (tried before the source order), which
// endings count as an extension, and names too long for any source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "storage/data_sources.h"
#include "storage/pack_archive.h"
#include "storage/resolve.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::Stored;

TEST(NormalizeResourceName, PathRules) {
  // Each row is input, then expected output. Together the rows show the rules: "." segments go,
  // ".." removes the segment before it and is dropped at the start, leading '/' or ':' and
  // repeated or trailing separators vanish, ASCII is lower-cased, and '/' becomes '\'. The split
  // literal "\x83\x41" "B" is needed because a hex escape would otherwise swallow the B as part of
  // 0x41B.
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"a/./b/../c", "a\\c"},
      {"A//B\\\\C/", "a\\b\\c"},
      {"/cg/bg01", "cg\\bg01"},
      {":cg/bg01", "cg\\bg01"},
      {"../a", "a"},
      {"a/b/../../c", "c"},
      {"a/../../b/./c/..", "b"},
      {".", ""},
      {"", ""},
      {"bg 01/x y", "bg 01\\x y"},
      // A trail byte is never a separator and never lower-cased.
      {"\x83\x5c/X", "\x83\x5c\\x"},
      {"\x83\x41"
       "B",
       "\x83\x41"
       "b"},
      {"\x83\x5c\\..\\c", "c"},
  };
  // Streaming the input after the check names the failing row in the test output.
  for (const Row& row : rows) EXPECT_EQ(NormalizeResourceName(row.in), row.out) << '"' << row.in << '"';
}

// Each test gets a fresh temporary folder, installed as the game folder through ScopedGameFolder
// and released in TearDown.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before anything is written to an empty path.
    ASSERT_FALSE(dir_.path().empty());
    game_ = std::make_unique<test::ScopedGameFolder>(dir_.path());
  }
  void TearDown() override { game_.reset(); }

  // Holds everything one ResolveResourceName call leaves behind, so a row can check the result and
  // locator fields together.
  struct Resolved {
    int result;
    std::string name;  // the resolved name
    int8_t state;
    uint8_t kind;
    // The call rewrites this buffer: "cg\bg01" comes back as "cg/bg01", with case and dot segments
    // left as given.
    std::string callerBuffer;  // the caller's name after the call
  };
  // name is taken by value, so the rewrite lands in this copy and is returned as callerBuffer. In
  // these tests a result of 0 means found and 1 means not found.
  static Resolved Resolve(std::string name, int mode) {
    FileLocator loc;
    std::string out;
    int r = ResolveResourceName(loc, &out, &name, mode);
    return {r, out, loc.state, loc.kind, name};
  }
  // Clears all 7 slots before copying, so codes left over from an earlier row cannot leak into the
  // next. Zeros in the order are skipped rather than ending it.
  static void SetImageOrder(std::initializer_list<uint8_t> codes) {
    uint8_t* order = Storage().ImageExtensionOrder;
    std::fill(order, order + 7, 0);
    std::copy(codes.begin(), codes.end(), order);
  }

  test::TempFolder dir_;
  std::unique_ptr<test::ScopedGameFolder> game_;
};

// Only ev\x.png exists, in the pack, and only ev\x.bmp exists loose. The extension order therefore
// decides the winner whatever the source order is. Code 1 is tried as .png and code 2 as .bmp.
TEST_F(ResolveTest, ExtensionOrderComesBeforeSourceOrder) {
  test::WriteFileAt(dir_.path(), "ev/x.bmp", "loose bmp");
  test::WriteFileAt(dir_.path(), "data.opf", test::BuildPackImage({Stored("ev\\x.png", "packed png", 2)}).bytes);
  // The archive must be mounted after data.opf is written, or the packed png is never seen.
  ASSERT_EQ(MountPackArchives(), 0);
  struct Row {
    std::initializer_list<uint8_t> order;
    const char* expected;  // resolved name, or null: not found
    int8_t state;
  } rows[] = {
      {{1, 2, 3, 4, 5, 6}, "ev\\x.png", LOCATED_PACK}, {{2, 1}, "ev\\x.bmp", LOCATED_LOOSE},
      {{3, 4, 5, 6, 1, 2}, "ev\\x.png", LOCATED_PACK},  // the missing ones are tried first
      {{0, 9, 7, 255, 2}, "ev\\x.bmp", LOCATED_LOOSE},  // unknown codes are skipped
      {{0, 0, 0, 0, 0, 0, 0}, nullptr, LOCATED_NONE},  {{3, 4}, nullptr, LOCATED_NONE},
  };
  for (const Row& row : rows) {
    // Every row must give the same answer with loose files first and with the pack first. This
    // shows that extensions form the outer loop and sources the inner one.
    for (uint8_t looseFirst : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "order starting " << int{*row.order.begin()} << ", loose first "
                                      << int{looseFirst});
      SetImageOrder(row.order);
      Storage().LooseFirstDev = looseFirst;
      Resolved r = Resolve("ev\\x", RESOLVE_IMAGE);
      EXPECT_EQ(r.result, row.expected ? 0 : 1);
      if (row.expected) {
        EXPECT_EQ(r.name, row.expected);
        EXPECT_EQ(r.state, row.state);
      }
    }
  }
}

// Whether an ending counts as an extension depends on the mode. An ending that is not an extension
// for the mode gets the configured extensions appended, for example y.psd in image mode becomes
// y.psd.png. An ending that is an extension is looked up as it is, after case folding.
TEST_F(ResolveTest, WhichEndingsCountAsAnExtension) {
  SetImageOrder({1, 2});
  Storage().SoundExtensionOrder[0] = 1;  // ".ogg"
  Storage().SoundExtensionOrder[1] = 2;  // ".wav"
  // Each file's content is its own name, which keeps the files distinct.
  for (const char* f : {"y.psd", "y.psd.png", "z.ocg", "z.ocg.bmp", "w.png", "w.png.ogg", "v.webp", "s.wav"})
    test::WriteFileAt(dir_.path(), f, f);
  struct Row {
    const char* name;
    int mode;
    const char* expected;
    uint8_t kind;
  } rows[] = {
      {"y.psd", RESOLVE_IMAGE, "y.psd.png", 2},  // ".psd" is no image extension
      {"z.ocg", RESOLVE_IMAGE, "z.ocg.bmp", 1},
      {"V.WEBP", RESOLVE_IMAGE, "v.webp", 10},  // already complete: not extended
      {"w.png", RESOLVE_SOUND, "w.png.ogg", 6},
      {"s.wav", RESOLVE_SOUND, "s.wav", 5},
      {"y.psd", RESOLVE_ANY, "y.psd", 7},  // any file: every name is complete
      {"s", RESOLVE_SOUND, "s.wav", 5},
  };
  // The kind values differ by the resolved file's ending. In these rows .bmp gives 1, .png gives
  // 2, .wav gives 5, .ogg gives 6, .webp gives 10, and the any-file lookup of y.psd gives 7.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " in mode " << row.mode);
    Resolved r = Resolve(row.name, row.mode);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.name, row.expected);
    EXPECT_EQ(r.state, LOCATED_LOOSE);
    EXPECT_EQ(r.kind, row.kind);
  }
  // Complete names are looked up once, as they are.
  EXPECT_EQ(Resolve("q.png", RESOLVE_IMAGE).result, 1);
  EXPECT_EQ(Resolve("q.jpg", RESOLVE_ANY).result, 1);
}

// Every spelling must reach the same file. The resolved name is the normalised form, while the
// caller's buffer keeps its case and dot segments and only has '\' turned into '/'.
TEST_F(ResolveTest, SeparatorsAndCaseResolveAlike) {
  SetImageOrder({1});
  test::WriteFileAt(dir_.path(), "CG/Bg01.png", "loose");
  test::WriteFileAt(dir_.path(), "ソ/bg.png", "under a two-byte name");  // CP932 83 5C
  test::WriteFileAt(dir_.path(), "data.opf", test::BuildPackImage({Stored("ev\\e01.png", "packed", 2)}).bytes);
  ASSERT_EQ(MountPackArchives(), 0);
  struct Row {
    const char* name;
    const char* resolved;
    const char* callerAfter;
    int8_t state;
  } rows[] = {
      {"cg\\bg01", "cg\\bg01.png", "cg/bg01", LOCATED_LOOSE},
      {"CG/BG01", "cg\\bg01.png", "CG/BG01", LOCATED_LOOSE},
      {"Cg\\Bg01.PNG", "cg\\bg01.png", "Cg/Bg01.PNG", LOCATED_LOOSE},
      {".\\cg\\x\\..\\bg01", "cg\\bg01.png", "./cg/x/../bg01", LOCATED_LOOSE},
      {"EV\\E01", "ev\\e01.png", "EV/E01", LOCATED_PACK},
      {"ev/e01.png", "ev\\e01.png", "ev/e01.png", LOCATED_PACK},
      {"\x83\x5c\\bg", "\x83\x5c\\bg.png", "\x83\x5c/bg", LOCATED_LOOSE},
  };
  // In the last row, 0x5C follows the lead byte 0x83. It stays a backslash in both the resolved
  // name and the caller's buffer, and only the real separator after it becomes '/'.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Resolved r = Resolve(row.name, RESOLVE_IMAGE);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.name, row.resolved);
    EXPECT_EQ(r.callerBuffer, row.callerAfter);
    EXPECT_EQ(r.state, row.state);
    EXPECT_EQ(r.kind, 2);
  }
}

// Traced length: 150 'd' plus "/" is 151 bytes, and 260 - 151 - 4 = 105 'f' gives 256. Adding
// ".png" gives exactly 260. One extra "g" makes 261, and that name fails even though the file
// exists on disk.
TEST_F(ResolveTest, NamesLongerThanTheLimitAreNotFound) {
  SetImageOrder({1});
  // 260 bytes with the extension: the longest name a source can answer.
  const std::string folder(150, 'd');
  const std::string longest = folder + "/" + std::string(260 - 151 - 4, 'f');
  test::WriteFileAt(dir_.path(), longest + ".png", "longest");
  test::WriteFileAt(dir_.path(), longest + "g.png", "one byte too long");
  Resolved r = Resolve(longest, RESOLVE_IMAGE);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.name.size(), 260u);
  EXPECT_EQ(Resolve(longest + "g", RESOLVE_IMAGE).result, 1);
  // The full 261-byte name also fails in any-file mode, so the limit applies to the name as looked
  // up, not only to extended names.
  EXPECT_EQ(Resolve(longest + "g.png", RESOLVE_ANY).result, 1);
  // Very long inputs simply return not found, including one made almost entirely of separators.
  EXPECT_EQ(Resolve(std::string(5000, 'a'), RESOLVE_IMAGE).result, 1);
  EXPECT_EQ(Resolve(std::string(5000, '/') + "x", RESOLVE_IMAGE).result, 1);
  FileLocator loc;
  EXPECT_EQ(LocateFile(loc, std::string(300, 'a'), false), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
}

}  // namespace
}  // namespace orv
