// The compiled configuration and the player's settings file.
#include "persistence/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/engine_state.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::TempFolder;

// Each test gets fresh engine state and a temporary game folder, made the working folder, with a
// 1600 x 900 desktop. TearDown goes back to the saved working folder and resets the state again,
// so no later test inherits these values.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    // The working folder is saved before ChangeFolder so TearDown can return to it; a failed
    // getcwd stops the test before the folder is changed.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_ = cwd;
    ASSERT_TRUE(platform::ChangeFolder(game_.path()));
    Runtime().GameFolderPath = game_.path();
    // The desktop size matters because a configuration with width and height 0 takes the desktop's
    // size, which the end of the boundary test checks as 1600 x 900.
    Runtime().DesktopWidth = 1600;
    Runtime().DesktopHeight = 900;
  }
  void TearDown() override {
    platform::ChangeFolder(saved_);
    ResetEngineState();
  }
  // Loads c as the title's configuration; the report number on failure.
  int Load(const CompiledConfig& c, int* number) {
    // The title files are written into the fixture's folder, so each call replaces what the
    // previous case wrote there.
    test::WriteMinimalTitle(game_, c);
    // Stderr is captured only around the load, so the fatal report of a refused case is swallowed
    // and does not reach the test output.
    testing::internal::CaptureStderr();
    int r = LoadCompiledConfig();
    std::string err = testing::internal::GetCapturedStderr();
    *number = r == 0 ? 0 : Reports().LastNumber;
    return r;
  }

  TempFolder game_;
  std::string saved_;
};

// The cases cover both ends of each range. Widths 128 and 8192 load, and 127 and 8193 are refused;
// heights 16 and 8192 load, and 15 and 8193 are refused. A title of 128 bytes loads and one of 129
// does not. The thread setting 0 or 1 loads, and 2 or −1 does not. A range failure returns 1 with
// a report number. Width 0 is refused with a height of 600 but accepted with height 0.
TEST_F(ConfigTest, BoundariesOfTheCompiledConfiguration) {
  struct Case {
    int32_t width, height;
    size_t titleLength;
    int32_t threadedTick;
    int result, number;
    const char* detail;  // which value is out of range, behind the message
  };
  const Case cases[] = {
      {640, 480, 10, 0, 0, 0, ""},
      {128, 16, 0, 1, 0, 0, ""},
      {8192, 8192, 128, 0, 0, 0, ""},
      {127, 480, 10, 0, 1, 901020, "offset 16: the screen is 127 x 480"},
      {8193, 480, 10, 0, 1, 901020, "offset 16: the screen is 8193 x 480"},
      {640, 15, 10, 0, 1, 901020, "offset 16: the screen is 640 x 15"},
      {640, 8193, 10, 0, 1, 901020, "offset 16: the screen is 640 x 8193"},
      {0, 600, 10, 0, 1, 901020, "offset 16: the screen is 0 x 600"},
      {640, 480, 129, 0, 1, 901000, "offset 76: the title has 129 bytes"},
      {640, 480, 10, 2, 1, 901020, "offset 40: the thread setting is 2"},
      {640, 480, 10, -1, 1, 901020, "offset 40: the thread setting is -1"},
      {0, 0, 10, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    ResetEngineState();
    Runtime().DesktopWidth = 1600;
    Runtime().DesktopHeight = 900;
    CompiledConfig config = test::DefaultTestConfig();
    config.width = c.width;
    config.height = c.height;
    config.title = std::string(c.titleLength, 't');
    config.threadedTick = c.threadedTick;
    int number = 0;
    EXPECT_EQ(Load(config, &number), c.result) << c.width << "x" << c.height << " title " << c.titleLength;
    EXPECT_EQ(number, c.number) << c.width << "x" << c.height;
    EXPECT_EQ(Runtime().FatalReported.load(), c.result != 0);
    if (c.number != 0) {
      // The report text carries the out-of-range detail after a blank line, so the search includes
      // the two newlines in front of the detail.
      EXPECT_NE(Reports().LastText.find(std::string("\n\n") + c.detail), std::string::npos) << Reports().LastText;
    }
  }
  // Width and height 0 take the desktop; an empty title becomes one blank.
  ResetEngineState();
  Runtime().DesktopWidth = 1600;
  Runtime().DesktopHeight = 900;
  CompiledConfig config = test::DefaultTestConfig();
  config.width = config.height = 0;
  config.title.clear();
  int number;
  ASSERT_EQ(Load(config, &number), 0);
  EXPECT_EQ(Runtime().GameScreenWidth, 1600);
  EXPECT_EQ(Runtime().GameScreenHeight, 900);
  EXPECT_EQ(Persistence().GameTitle, " ");
}

// Each field gets a value of its own, so two fields read from the wrong offsets or swapped would
// show up as a mismatch.
TEST_F(ConfigTest, FieldsReachTheirEngineValues) {
  CompiledConfig c = test::DefaultTestConfig();
  c.imageOrder[0] = 6;
  c.imageOrder[1] = 1;
  c.soundOrder[0] = 2;
  c.threadedTick = 1;
  c.debugMode = 1;
  c.soundMode = 2;
  c.looseFirstDev = 1;
  c.looseFirstRelease = 0;
  c.showOnFirstFrame = 1;
  c.title = "\x83\x65\x83\x58\x83\x67";  // テスト
  int number;
  ASSERT_EQ(Load(c, &number), 0);
  EXPECT_EQ(Storage().ImageExtensionOrder[0], 6);
  EXPECT_EQ(Storage().ImageExtensionOrder[1], 1);
  EXPECT_EQ(Storage().SoundExtensionOrder[0], 2);
  EXPECT_TRUE(Runtime().ThreadedTick);
  EXPECT_TRUE(Runtime().DebugMode);
  EXPECT_EQ(Persistence().SoundMode, 2);
  EXPECT_EQ(Storage().LooseFirstDev, 1);
  EXPECT_EQ(Persistence().ShowOnFirstFrame, 1);
  EXPECT_EQ(Persistence().GameTitle, c.title);
  // Width isn't set here, so the 640 comes from the default test configuration and shows that an
  // in-range size reaches the screen width unchanged.
  EXPECT_EQ(Runtime().GameScreenWidth, 640);
}

// A damaged file returns −1, unlike the 1 of a range failure. The good image has 78 bytes before
// the title plus a 10-byte title, 88 bytes in all. Cutting one byte leaves 9 bytes behind the
// length, and cutting at 77 leaves too few to reach the length.
TEST_F(ConfigTest, ShortOrDamagedFilesAreRefusedWithoutOverRead) {
  std::vector<uint8_t> good = BuildCompiledConfig(test::DefaultTestConfig());
  std::vector<uint8_t> longTitle = good;
  // The title length sits little-endian at offsets 76 and 77, so two 0xFF bytes read as 65535, far
  // past the 10 bytes that follow.
  longTitle[76] = 0xFF;
  longTitle[77] = 0xFF;
  // Cut before the title length, inside the title, and a title length past the end.
  const struct {
    std::vector<uint8_t> bytes;
    const char* reason;
  } bad[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 77),
       "the file has 77 bytes, fewer than the 78 before the title"},
      {std::vector<uint8_t>(good.begin(), good.end() - 1),
       "offset 76: title length 10, the file has 9 bytes behind it"},
      {std::vector<uint8_t>(16, 0), "the file has 16 bytes, fewer than the 78 before the title"},
      {longTitle, "offset 76: title length 65535, the file has 10 bytes behind it"},
  };
  // Each damaged image is checked twice. First the parser's own reason is compared exactly. Then
  // the same bytes go through LoadCompiledConfig from the file, where the reason must appear on a
  // line of its own, indented two spaces, after the error 104010 line.
  for (const auto& [bytes, reason] : bad) {
    CompiledConfig c;
    std::string why;
    EXPECT_EQ(ParseCompiledConfig(bytes.data(), bytes.size(), &c, &why), -1) << bytes.size();
    EXPECT_EQ(why, reason);
    game_.Write("ovbin/ovcfg.obn", std::string(bytes.begin(), bytes.end()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadCompiledConfig(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("orvane: error 104010 fatal"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("  ") + reason + "\n"), std::string::npos) << err;
  }
  // A missing file is the reader's 104060.
  std::filesystem::remove(game_.path() + "ovbin/ovcfg.obn");
  // The listings are forgotten after the removal, as in every test here that changes the folder
  // before the next load.
  platform::ForgetListings();
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadCompiledConfig(), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error 104060"), std::string::npos);
}

// The settings file is read as 32-bit values by index. A file that is present, even empty, differs
// from no file: an empty file gives SpriteTileWidth 512 and worker ceiling 1, while no file gives
// 0 and 4. In the mappings, index 2 maps 0 and 1 directly and keeps 1 for 7. Index 8 maps 0 to
// drawing 3, 2 to 1 and 3 to 0, and keeps 0 for 9.
TEST_F(ConfigTest, UserSettingsFile) {
  struct Case {
    std::vector<int32_t> values;  // as written; fewer than 32 makes a short file
    size_t extraBytes;            // a cut-off value behind them
    uint8_t movieMethod, level2, workerCeiling, fullScreenKeeps, scaleVariant, drawingMode, bilinear;
  };
  const Case cases[] = {
      // No values at all (an empty file): every index reads 0.
      {{}, 0, 0, 0, 1, 1, 1, 3, 1},
      // Only 8 bytes: indexes 0 and 1; index 4 = 0 limits the workers, index 8 = 0 is method 3.
      {{1, 1}, 0, 1, 0, 1, 1, 1, 3, 1},
      // A partial value counts as 0, not as garbage.
      {{1, 1, 1}, 3, 1, 1, 1, 1, 1, 3, 1},
      // Out-of-range values keep the defaults.
      {{5, 0, 7, 0, 9, 0, 4, 9, 9}, 0, 1, 1, 4, 1, 1, 0, 1},
      // Every mapping at its other end.
      {{0, 0, 1, 1, 3, 0, 1, 3, 3}, 0, 0, 1, 4, 0, 0, 0, 0},
      {{1, 0, 1, 1, 1, 0, 0, 2, 2}, 0, 1, 1, 4, 1, 3, 1, 1},
  };
  for (const Case& c : cases) {
    ResetEngineState();
    Runtime().GameFolderPath = game_.path();
    std::string bytes;
    // The values are copied as raw host-order int32 bytes, then 0x7F bytes make a value too short
    // to be whole.
    for (int32_t v : c.values) bytes.append(reinterpret_cast<const char*>(&v), 4);
    bytes.append(c.extraBytes, '\x7F');
    game_.Write("ovcfg.dat", bytes);
    platform::ForgetListings();
    EXPECT_EQ(LoadUserSettings(), 0);
    const UserSettings& s = Persistence().user;
    EXPECT_EQ(s.MovieMethod, c.movieMethod) << c.values.size();
    EXPECT_EQ(s.AllowPrimitiveLevel2, c.level2) << c.values.size();
    EXPECT_EQ(Runtime().WorkerCeiling, c.workerCeiling) << c.values.size();
    EXPECT_EQ(s.FullScreenKeepsResolution, c.fullScreenKeeps) << c.values.size();
    EXPECT_EQ(s.ScaleVariant, c.scaleVariant) << c.values.size();
    EXPECT_EQ(s.DrawingMode, c.drawingMode) << c.values.size();
    EXPECT_EQ(s.BilinearFamily, c.bilinear) << c.values.size();
    EXPECT_EQ(s.SpriteTileWidth, 512);
  }
  // Without the file: the "no file" column.
  std::filesystem::remove(game_.path() + "ovcfg.dat");
  platform::ForgetListings();
  ResetEngineState();
  Runtime().GameFolderPath = game_.path();
  // The return value is not checked here; only the values left in place without a file are.
  LoadUserSettings();
  const UserSettings& s = Persistence().user;
  EXPECT_EQ(s.MovieMethod, 1);
  EXPECT_EQ(s.DrawingMode, 0);
  EXPECT_EQ(s.BilinearFamily, 1);
  EXPECT_FALSE(s.GpuEnabled);
  EXPECT_EQ(s.SpriteTileWidth, 0);
  EXPECT_EQ(Runtime().WorkerCeiling, 4);
}

// The layout is compared byte by byte, then parsed and rebuilt. The round trip shows that every
// field the parser reads, including reserved, goes back to the same offset. Width 0x320 is stored
// little-endian as 0x20, 0x03 at offset 16.
TEST(ConfigFile, WriterGivesTheExactLayout) {
  CompiledConfig c;
  c.width = 0x320;   // 800
  c.height = 0x258;  // 600
  c.showOnFirstFrame = 1;
  c.imageOrder[0] = 1;
  c.imageOrder[1] = 6;
  c.soundOrder[0] = 2;
  c.threadedTick = 1;
  c.debugMode = 1;
  c.soundMode = 2;
  c.resizableFrame = 1;
  c.captionShown = 1;
  c.reserved = 7;
  c.looseFirstDev = 1;
  c.looseFirstRelease = 1;
  c.title = "ab";
  const uint8_t expected[80] = {
      'O',  'V',  'C', 'F', 0x2B, 0x02, 0, 0,  // kind tag, version 555
      0,    0,    0,   0,   0,    0,    0, 0,  // record count, kind word
      0x20, 0x03, 0,   0,   0x58, 0x02, 0, 0,  // 16 width, 20 height
      1,    0,    0,   0,                      // 24 show on first frame
      1,    6,    0,   0,   0,    0,    0, 0,  // 28 image order (8 bytes)
      2,    0,    0,   0,                      // 36 sound order (4 bytes)
      1,    0,    0,   0,                      // 40 threaded tick
      1,    0,    0,   0,   2,    0,    0, 0,  // 44 debug mode, 48 sound mode
      1,    0,    0,   0,   1,    0,    0, 0,  // 52 resizable frame, 56 caption shown
      7,    0,    0,   0,                      // 60 reserved
      1,    0,    0,   0,   1,    0,    0, 0,  // 64 loose first (development), 68 (release)
      0,    0,    0,   0,                      // 72 not read
      2,    0,    'a', 'b',                    // 76 title length, 78 title
  };
  std::vector<uint8_t> bytes = BuildCompiledConfig(c);
  EXPECT_EQ(bytes, std::vector<uint8_t>(expected, expected + sizeof expected));
  CompiledConfig back;
  // Passing no reason argument shows the parser accepts being called without one.
  ASSERT_EQ(ParseCompiledConfig(bytes.data(), bytes.size(), &back), 0);
  EXPECT_EQ(BuildCompiledConfig(back), bytes);
}

// This runs the real engine program rather than the library. Width 100 is below the 128 accepted
// above, so the run must end with exit status 1 and the fatal 901020 line on stderr.
TEST(ConfigRun, OutOfRangeConfigurationEndsTheRunWithStatus1) {
  TempFolder game;
  CompiledConfig c = test::DefaultTestConfig();
  c.width = 100;
  test::WriteMinimalTitle(game, c);
  auto r = test::RunProgram(test::ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("orvane: error 901020 fatal\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orv
