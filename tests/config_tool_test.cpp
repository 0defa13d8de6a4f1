// Tests of the settings program orvane-config, run as a player runs it: every
// named setting reaches the engine value it promises, set/show round trips,
// refused command lines leave the files alone, short and foreign files keep
// their values, the save-folder modes, reset, and the "/ovcfg" form the
// engine starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "format/save_folder_file.h"
#include "persistence/config.h"
#include "platform/files.h"
#include "tests/test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunResult;
using test::TempFolder;

// Every run is pointed at the given temporary folder by putting --game and its path in front of
// the caller's arguments.
RunResult Config(const TempFolder& game, std::vector<std::string> args) {
  args.insert(args.begin(), {"--game", game.path()});
  return test::RunProgram(test::ProgramPath("orvane-config"), args);
}

// Each value is stored little-endian in 4 bytes, so {0, 7} becomes 8 bytes, the fifth of them
// 0x07; this is the layout the settings files are read in.
std::string Values(const std::vector<int32_t>& values) {
  std::string bytes(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i)
    StoreLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * i, static_cast<uint32_t>(values[i]));
  return bytes;
}

// The worker ceiling is kept outside UserSettings, so it travels beside the settings. Its default
// of 4 matches the engine's ceiling when no file exists.
struct Applied {
  UserSettings settings;
  uint8_t workerCeiling = 4;
};

// What the engine makes of a settings file image.
Applied Apply(const std::string& bytes) {
  int32_t values[32];
  ParseUserSettingsValues(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), values);
  Applied a;
  ApplyUserSettingsValues(values, &a.settings, &a.workerCeiling);
  return a;
}

// The fields go into one tuple, so a single comparison checks them all. fileRead is left out
// because a file and no file differ in it; it is checked on its own.
auto Fields(const Applied& a) {
  const UserSettings& s = a.settings;
  return std::make_tuple(s.MovieMethod, s.AllowPrimitiveLevel2, s.AllowPrimitiveLevel3, a.workerCeiling,
                         s.FullScreenKeepsResolution, s.ScaleVariant, s.DrawingMode, s.BilinearFamily, s.GpuEnabled,
                         s.MenuOption, s.SystemVariable121, s.SkipHardwareVertexProcessing, s.SurfaceBits,
                         s.SurfaceFormatCode, s.DrawingOption14, s.DesktopComposition, s.UnreadSetting1,
                         s.UnreadSetting5, s.UnreadSetting15);
}

// A new file holding one change must behave like no file at all apart from
// that change. The one visible difference: the cpu-bilinear default stores
// drawing code 1 where no file leaves 0, and both give the same vertex format.
Applied NoFileBehaviour() {
  // The expected result starts from no file at all, with only the drawing code changed to the 1
  // the tool writes for its cpu-bilinear default.
  Applied a;
  a.settings.DrawingMode = 1;
  return a;
}

// Each assignment runs in a fresh folder. Its file must be the full 128 bytes, 32 values of 4
// bytes, and must read as no file plus that one change. Some changes touch two fields, such as
// cpu-nearest also clearing BilinearFamily. surface-depth=32 changes nothing, and
// desktop-composition=off stores 1.
TEST(ConfigTool, EveryNamedValueReachesItsEngineValue) {
  struct Case {
    const char* assignment;
    std::function<void(Applied*)> expect;
  };
  const Case cases[] = {
      {"movie-method=mci", [](Applied* a) { a->settings.MovieMethod = 0; }},
      {"movie-method=directshow", [](Applied* a) { a->settings.MovieMethod = 1; }},
      {"primitive-level2=off", [](Applied* a) { a->settings.AllowPrimitiveLevel2 = 0; }},
      {"primitive-level2=on", [](Applied* a) { a->settings.AllowPrimitiveLevel2 = 1; }},
      {"primitive-level3=off", [](Applied* a) { a->settings.AllowPrimitiveLevel3 = 0; }},
      {"primitive-level3=on", [](Applied* a) { a->settings.AllowPrimitiveLevel3 = 1; }},
      {"worker-threads=one", [](Applied* a) { a->workerCeiling = 1; }},
      {"worker-threads=auto", [](Applied* a) { a->workerCeiling = 4; }},
      {"fullscreen-resolution=desktop", [](Applied* a) { a->settings.FullScreenKeepsResolution = 0; }},
      {"fullscreen-resolution=change", [](Applied* a) { a->settings.FullScreenKeepsResolution = 1; }},
      // Engine scale variants: 0 unscaled and centred, 1 fit, 2 fill, 3 stretch.
      {"scale=center", [](Applied* a) { a->settings.ScaleVariant = 0; }},
      {"scale=fit", [](Applied* a) { a->settings.ScaleVariant = 1; }},
      {"scale=fill", [](Applied* a) { a->settings.ScaleVariant = 2; }},
      {"scale=stretch", [](Applied* a) { a->settings.ScaleVariant = 3; }},
      {"drawing=gpu-tex8", [](Applied* a) { a->settings.DrawingMode = 3; }},
      {"drawing=gpu-tex4", [](Applied* a) { a->settings.DrawingMode = 2; }},
      {"drawing=cpu-bilinear", [](Applied* a) { a->settings.DrawingMode = 1; }},
      {"drawing=cpu-nearest",
       [](Applied* a) {
         a->settings.DrawingMode = 0;
         a->settings.BilinearFamily = 0;
       }},
      {"menu-option=on", [](Applied* a) { a->settings.MenuOption = 1; }},
      {"menu-option=off", [](Applied* a) { a->settings.MenuOption = 0; }},
      {"script-value=1", [](Applied* a) { a->settings.SystemVariable121 = 1; }},
      {"script-value=0", [](Applied* a) { a->settings.SystemVariable121 = 0; }},
      {"hardware-vertex-processing=skip", [](Applied* a) { a->settings.SkipHardwareVertexProcessing = 1; }},
      {"hardware-vertex-processing=try", [](Applied* a) { a->settings.SkipHardwareVertexProcessing = 0; }},
      {"surface-depth=16",
       [](Applied* a) {
         a->settings.SurfaceBits = 16;
         a->settings.SurfaceFormatCode = 26;
       }},
      {"surface-depth=32", [](Applied*) {}},
      {"gpu-option=off", [](Applied* a) { a->settings.DrawingOption14 = 0; }},
      {"gpu-option=on", [](Applied* a) { a->settings.DrawingOption14 = 1; }},
      {"desktop-composition=off", [](Applied* a) { a->settings.DesktopComposition = 1; }},
      {"desktop-composition=keep", [](Applied* a) { a->settings.DesktopComposition = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    TempFolder game;
    RunResult r = Config(game, {"set", c.assignment});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes = ReadFile(game.path() + "ovcfg.dat");
    ASSERT_EQ(bytes.size(), 128u);
    Applied expected = NoFileBehaviour();
    c.expect(&expected);
    Applied got = Apply(bytes);
    EXPECT_EQ(Fields(got), Fields(expected));
    EXPECT_TRUE(got.settings.fileRead);
    // Only the file itself is left behind: the temporary file was renamed.
    EXPECT_EQ(platform::ListFolder(game.path()), std::vector<std::string>{"ovcfg.dat"});
  }
}

// On an empty folder every setting, including the save folder, is shown as "(no file)" and none as
// "(default)".
TEST(ConfigTool, SetThenShowRoundTrip) {
  TempFolder game;
  RunResult r = Config(game, {"show"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scale = fit (no file)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("drawing = cpu-bilinear (no file)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("save-folder = game (no file)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("(default)"), std::string::npos) << r.out;

  // scale is assigned twice in one command line, stretch and then center, to show that the later
  // assignment is the one stored.
  r = Config(game, {"set", "scale=stretch", "drawing=gpu-tex4", "worker-threads=one", "scale=center",
                    "movie-method=directshow"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Config(game, {"show"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The last of two assignments to one name wins; unchanged settings and a
  // value set to its default are marked as defaults.
  EXPECT_NE(r.out.find("scale = center:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("drawing = gpu-tex4:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("worker-threads = one:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("movie-method = directshow (default):"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("surface-depth = 32 (default):"), std::string::npos) << r.out;
  // Only the absent save-folder file is still "no file".
  EXPECT_EQ(r.out.find("(no file)"), r.out.find("save-folder = game (no file)") + 19) << r.out;

  // A second set changes only what it names.
  ASSERT_EQ(Config(game, {"set", "surface-depth=16"}).status, 0);
  Applied got = Apply(ReadFile(game.path() + "ovcfg.dat"));
  EXPECT_EQ(got.settings.ScaleVariant, 0);
  EXPECT_EQ(got.settings.DrawingMode, 2);
  EXPECT_EQ(got.workerCeiling, 1);
  EXPECT_EQ(got.settings.SurfaceBits, 16);
}

// Every refused command line must exit with status 2, name what was wrong, and print the usage.
// Both files must stay byte for byte as written, and no stray file may be left behind. The
// settings file starts as a short 17-value (68-byte) image and the save-folder file as 22 values.
TEST(ConfigTool, RefusedCommandLinesExit2AndLeaveTheFilesAlone) {
  struct Case {
    std::vector<std::string> args;
    const char* errorMentions;
  };
  const Case cases[] = {
      {{"set", "bogus=1"}, "movie-method, primitive-level2"},
      {{"set", "scale=huge"}, "fit|fill|stretch|center"},
      {{"set", "scale=fill", "drawing=gpu"}, "gpu-tex8|gpu-tex4|cpu-bilinear|cpu-nearest"},
      {{"set", "scale=Fill"}, "fit|fill|stretch|center"},
      {{"set", "scale"}, "scale=fit|fill|stretch|center"},
      {{"set", "=fit"}, "unknown setting"},
      {{"set", "worker-threads=0"}, "auto|one"},
      {{"set", "save-folder=data"}, "save-folder MODE"},
      {{"set"}, "NAME=VALUE"},
      {{"save-folder", "cloud"}, "game|data|documents|my-games"},
      {{"save-folder"}, "game|data|documents|my-games"},
      {{"save-folder", "game", "data"}, "game|data|documents|my-games"},
      {{"show", "scale"}, "usage"},
      {{"reset", "now"}, "usage"},
      {{"frobnicate"}, "unknown command"},
      {{}, "no command"},
  };
  TempFolder game;
  const std::string settings = Values({0, 5, 0, 1, 0, 0, 1, 2, 3, 0, 1, 0, 1, 1, 0, 2, 9});
  const std::string saveFolder = Values(std::vector<int32_t>(22, 2));
  game.Write("ovcfg.dat", settings);
  game.Write("ovsfs.dat", saveFolder);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunResult r = Config(game, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.errorMentions), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(game.path() + "ovcfg.dat"), settings);
    EXPECT_EQ(ReadFile(game.path() + "ovsfs.dat"), saveFolder);
  }
  EXPECT_EQ(platform::ListFolder(game.path()), (std::vector<std::string>{"ovcfg.dat", "ovsfs.dat"}));

  // --game with no path after it is refused with status 2 as well.
  RunResult r = test::RunProgram(test::ProgramPath("orvane-config"), {"--game"});
  EXPECT_EQ(r.status, 2);
}

// The file is 10 bytes: 0, then 7, then a value cut after 2 bytes. After scale=fill it is
// rewritten as 32 values. Index 1 keeps 7, the cut value becomes 0, and the fill choice is stored
// as 1 at index 7 while the engine reads it as ScaleVariant 2.
TEST(ConfigTool, ExistingFilesKeepTheirValues) {
  TempFolder game;
  // Eight whole bytes and a cut-off value: index 0 = 0, index 1 = 7 (a value
  // nothing reads); everything the engine saw beyond them was 0.
  game.Write("ovcfg.dat", Values({0, 7}) + std::string("\x05\x00", 2));
  const Applied before = Apply(ReadFile(game.path() + "ovcfg.dat"));
  ASSERT_EQ(Config(game, {"set", "scale=fill"}).status, 0);
  std::string bytes = ReadFile(game.path() + "ovcfg.dat");
  ASSERT_EQ(bytes.size(), 128u);
  std::vector<int32_t> want(32, 0);
  want[1] = 7;
  want[7] = 1;
  EXPECT_EQ(bytes, Values(want));
  Applied expected = before;
  expected.settings.ScaleVariant = 2;
  EXPECT_EQ(Fields(Apply(bytes)), Fields(expected));

  // Values at indexes without a name, unlisted values and the letter case of
  // an existing file's name are kept; show names what the engine makes of them.
  TempFolder other;
  std::vector<int32_t> foreign(32, 0);
  foreign[4] = 7;    // any value but 0 keeps the worker ceiling
  foreign[7] = 9;    // unlisted: the engine keeps its default
  foreign[20] = 99;  // not read
  foreign[31] = -1;
  other.Write("OVCFG.DAT", Values(foreign));
  RunResult r = Config(other, {"show"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("worker-threads = auto (default)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scale = 9 (not a known value; the game keeps fit)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("value 20 = 99"), std::string::npos) << r.out;
  ASSERT_EQ(Config(other, {"set", "gpu-option=on"}).status, 0);
  EXPECT_EQ(platform::ListFolder(other.path()), std::vector<std::string>{"OVCFG.DAT"});
  foreign[14] = 1;
  EXPECT_EQ(ReadFile(other.path() + "OVCFG.DAT"), Values(foreign));
}

// Each mode writes a 128-byte ovsfs.dat that parses back to the mode's number, and show names it.
// No settings file is created along the way.
TEST(ConfigTool, SaveFolderModes) {
  const std::pair<const char*, int> modes[] = {{"game", 0}, {"data", 1}, {"documents", 2}, {"my-games", 3}};
  for (const auto& [name, mode] : modes) {
    SCOPED_TRACE(name);
    TempFolder game;
    ASSERT_EQ(Config(game, {"save-folder", name}).status, 0);
    std::string bytes = ReadFile(game.path() + "ovsfs.dat");
    ASSERT_EQ(bytes.size(), 128u);
    SaveFolderFile file;
    ParseSaveFolderFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &file);
    EXPECT_EQ(SaveFolderModeOf(file), mode);
    RunResult r = Config(game, {"show"});
    EXPECT_NE(r.out.find("save-folder = " + std::string(name)), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(game.path() + "ovcfg.dat"));
  }

  // An existing short file keeps its other values; an unlisted mode shows as such.
  TempFolder game;
  std::vector<int32_t> values(22, 0);
  values[3] = 44;
  values[21] = 7;
  game.Write("ovsfs.dat", Values(values));
  RunResult r = Config(game, {"show"});
  EXPECT_NE(r.out.find("save-folder = 7 (not a known value; the game keeps game)"), std::string::npos) << r.out;
  ASSERT_EQ(Config(game, {"save-folder", "my-games"}).status, 0);
  values.resize(32, 0);
  values[21] = 3;
  EXPECT_EQ(ReadFile(game.path() + "ovsfs.dat"), Values(values));
}

// reset deletes ovcfg.dat but leaves the save-folder file, so show falls back to no-file settings
// while still naming the documents folder. A second reset with nothing to delete still exits 0.
TEST(ConfigTool, ResetRemovesOnlyTheSettingsFile) {
  TempFolder game;
  ASSERT_EQ(Config(game, {"set", "drawing=cpu-nearest"}).status, 0);
  ASSERT_EQ(Config(game, {"save-folder", "documents"}).status, 0);
  RunResult r = Config(game, {"reset"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(platform::ListFolder(game.path()), std::vector<std::string>{"ovsfs.dat"});
  r = Config(game, {"show"});
  EXPECT_NE(r.out.find("drawing = cpu-bilinear (no file)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("save-folder = documents"), std::string::npos) << r.out;
  EXPECT_EQ(Config(game, {"reset"}).status, 0);  // nothing to remove is fine
}

TEST(ConfigTool, TheEnginesSwitchShowsTheCurrentFolder) {
  TempFolder game;
  game.Write("ovcfg.dat", Values({0}));  // index 0 = 0: MCI movies
  // The working folder is restored before any assertion, because a failing ASSERT would return
  // early and leave the process in the temporary folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_TRUE(platform::ChangeFolder(game.path()));
  // Neither run gets --game. The switch, lower- or upper-case, must act on the current folder and
  // print the same settings view, which ends with the set usage line.
  RunResult lower = test::RunProgram(test::ProgramPath("orvane-config"), {"/ovcfg"});
  RunResult upper = test::RunProgram(test::ProgramPath("orvane-config"), {"/OVCFG"});
  platform::ChangeFolder(cwd);
  EXPECT_EQ(lower.status, 0) << lower.err;
  EXPECT_NE(lower.out.find("movie-method = mci"), std::string::npos) << lower.out;
  EXPECT_NE(lower.out.find("orvane-config set NAME=VALUE"), std::string::npos) << lower.out;
  EXPECT_EQ(upper.status, 0);
  EXPECT_EQ(upper.out, lower.out);
}

// The help must name every setting and value, including "directshow*" with its asterisk. The
// version output must begin with the program name.
TEST(ConfigTool, HelpListsEverySettingAndValue) {
  RunResult r = test::RunProgram(test::ProgramPath("orvane-config"), {"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* text :
       {"movie-method", "directshow*", "primitive-level2", "primitive-level3", "worker-threads",
        "fullscreen-resolution", "scale", "stretch", "drawing", "cpu-nearest", "menu-option", "script-value",
        "hardware-vertex-processing", "surface-depth", "gpu-option", "desktop-composition", "my-games"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  r = test::RunProgram(test::ProgramPath("orvane-config"), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("orvane-config ", 0), 0u) << r.out;
}

}  // namespace
}  // namespace orv
