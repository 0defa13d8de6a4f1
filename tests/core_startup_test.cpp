// Start-up: the step table, engine options, the system tables and sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/engine_state.h"
#include "engine/entry.h"
#include "engine/startup.h"
#include "graphics/blend_tables.h"
#include "runtime/runtime_state.h"

namespace orv {
namespace {

// Each of the 46 steps must have an init function and a unique name, and a step with filledBy set
// must have no shutdown function; ASSERT is used for the pointers because the lines after it build
// strings from them.
TEST(StartupSteps, EveryStepIsNamedAndCallable) {
  size_t count = 0;
  const StartupStep* steps = StartupSteps(&count);
  ASSERT_EQ(count, 46u);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    ASSERT_NE(steps[i].init, nullptr) << i;
    ASSERT_NE(steps[i].name, nullptr) << i;
    EXPECT_TRUE(names.insert(steps[i].name).second) << "duplicate step " << steps[i].name;
    if (steps[i].filledBy) {
      EXPECT_EQ(steps[i].shutdown, nullptr) << steps[i].name;
    }
  }
  // Order that later steps depend on.
  auto position = [&](const char* name) {
    for (size_t i = 0; i < count; ++i)
      if (std::string(steps[i].name) == name) return i;
    return count;
  };
  EXPECT_LT(position("user settings"), position("system information"));
  EXPECT_LT(position("zlib codec"), position("pack archives"));
  EXPECT_LT(position("pack archives"), position("snappy required"));
  EXPECT_LT(position("compiled configuration"), position("display size"));
  EXPECT_LT(position("display size"), position("screen buffer"));
  EXPECT_LT(position("script machine"), position("tick thread"));
  // The timer bases step must sit second to last, one place before the end of the table.
  EXPECT_EQ(position("timer bases"), count - 2);
}

// Runs the decoding-tables step twice: first the built-in key is set, then a given script key text
// replaces it on the second run.
TEST(StartupSteps, ScriptKeyFromTheBuildOrTheOption) {
  size_t count = 0;
  const StartupStep* steps = StartupSteps(&count);
  const StartupStep* tables = nullptr;
  for (size_t i = 0; i < count; ++i)
    if (std::string(steps[i].name) == "decoding tables") tables = &steps[i];
  ASSERT_NE(tables, nullptr);
  ResetEngineState();
  ASSERT_EQ(tables->init(), STEP_OK);
  EXPECT_EQ(Interpreter().Key, (ScriptKey{0x0A, 0x95, 0x22, 0x2A}));  // CRC-32 of "orvane", high byte first
  Runtime().options.scriptKeyGiven = true;
  Runtime().options.scriptKeyText = "abc";
  ASSERT_EQ(tables->init(), STEP_OK);
  EXPECT_EQ(Interpreter().Key, (ScriptKey{0x35, 0x24, 0x41, 0xC2}));
  // Clears the script-key option so later tests start from the built-in key.
  ResetEngineState();
}

// Builds missing from the table, such as 0, 7601 and 10240, map to 255.
TEST(StartupSteps, OsVersionCodes) {
  struct Case {
    uint32_t build;
    uint8_t code;
  };
  const Case cases[] = {
      {950, 1},   {1381, 13},   {2195, 40}, {2257, 45},  {2600, 50},           {5743, 65}, {7600, 80},
      {9600, 91}, {10240, 255}, {0, 255},   {7601, 255}, {0x10000u + 2600, 50}};  // only the low 16 bits count
  for (const Case& c : cases) EXPECT_EQ(OsVersionCodeForBuild(c.build), c.code) << c.build;
  // In this test environment the detected code is the unknown value 255.
  EXPECT_EQ(GetOsVersionCode(), 255);
}

// If the game size exceeds the desktop in either dimension, the result is half the desktop; for
// example a 1280x720 game on a 1024x768 desktop gives 512x384.
TEST(StartupSteps, DisplaySizeHalvesTheDesktopWhenTheScreenDoesNotFit) {
  struct Case {
    int32_t gw, gh, dw, dh, w, h;
  };
  const Case cases[] = {
      {1280, 720, 1024, 768, 512, 384},
      {1280, 720, 1920, 1080, 1280, 720},
      {1280, 720, 1280, 720, 1280, 720},
      {800, 1200, 1921, 1081, 960, 540},  // only too tall; odd sizes truncate
  };
  // The last case is only too tall (1200 against 1081) and gives 1921/2 = 960 and 1081/2 = 540.
  for (const Case& c : cases) {
    int32_t w, h;
    ComputeDisplaySize(c.gw, c.gh, c.dw, c.dh, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// Checks the blend tables at their index edges, where rounding toward zero and toward minus
// infinity give different values.
TEST(StartupSteps, EngineTablesTruncateTowardZero) {
  ResetEngineState();
  RuntimeState& c = Runtime();
  BuildEngineTables();
  const BlendTables& t = SharedBlendTables();
  EXPECT_EQ(t.scale[256][0], -255);
  EXPECT_EQ(t.scale[1][0], 0);  // -255/256 toward zero, not -1
  EXPECT_EQ(t.scale[128][511], 128);
  EXPECT_EQ(t.product[128][0], -128);
  EXPECT_EQ(t.product[255][511], 256);
  EXPECT_EQ(t.product[3][254], 0);
  EXPECT_EQ(t.multiply[255][255], 255);
  EXPECT_EQ(t.multiply[128][255], 128);
  EXPECT_EQ(t.multiply[254][1], 0);
  EXPECT_EQ(c.ErrorReportSwitches[127], 1);
  // A second call keeps what the first built (the generator is not reseeded).
  uint32_t next = c.Random();
  // The marker value 7 shows whether a second build overwrites the switch table.
  c.ErrorReportSwitches[0] = 7;
  BuildEngineTables();
  EXPECT_EQ(c.ErrorReportSwitches[0], 7);
  // The generator carries on from its earlier state, so the following draw differs from the one
  // saved.
  EXPECT_NE(c.Random(), next);
  ResetEngineState();
}

// Status -1 means start-up continues, 0 means help or version was printed, and 2 means a usage
// error with the usage text on stderr.
TEST(EngineOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;  // -1 goes on
    std::vector<std::string> scriptArgs;
  };
  const Case cases[] = {
      {{"orvane"}, -1, {"orvane"}},
      {{"orvane", "--headless", "--virtual-clock", "--max-frames", "60"}, -1, {"orvane"}},
      {{"orvane", "/info", "--game=/tmp", "a"}, -1, {"orvane", "/info", "a"}},
      {{"orvane", "--headless", "--", "--game", "x"}, -1, {"orvane", "--game", "x"}},
      {{"orvane", "--help"}, 0, {}},
      {{"orvane", "--version"}, 0, {}},
      {{"orvane", "--bogus"}, 2, {}},
      {{"orvane", "--max-frames"}, 2, {}},
      {{"orvane", "--max-frames", "0"}, 2, {}},
      {{"orvane", "--max-frames", "12x"}, 2, {}},
      {{"orvane", "--max-frames", "-3"}, 2, {}},
      {{"orvane", "--max-frames", "99999999999999999999"}, 2, {}},
      {{"orvane", "--game"}, 2, {}},
      {{"orvane", "--screenshot="}, 2, {}},
      {{"orvane", "--headless=1"}, 2, {}},
  };
  // The arguments the script sees keep unknown slash words such as /info, drop the engine's own
  // options, and take everything after -- unchanged.
  for (const Case& c : cases) {
    EngineOptions o;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = ParseEngineOptions(c.args, &o);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args.back();
    if (status == -1) {
      EXPECT_EQ(o.arguments, c.scriptArgs) << c.args.back();
    }
    // Every rejected value is a usage error: a missing or empty value, zero, a negative number,
    // trailing characters, a number too large, or a value given to a switch.
    if (status == 2) {
      EXPECT_NE(err.find("usage: orvane"), std::string::npos);
    }
  }
  // Values given as separate arguments fill the matching option fields.
  EngineOptions o;
  ASSERT_EQ(ParseEngineOptions({"orvane", "--max-frames", "600", "--script-key", "abc", "--screenshot", "s.png"}, &o),
            -1);
  EXPECT_EQ(o.maxFrames, 600u);
  EXPECT_TRUE(o.scriptKeyGiven);
  EXPECT_EQ(o.scriptKeyText, "abc");
  EXPECT_EQ(o.screenshotPath, "s.png");
}

// Letters are lower-cased, slashes become backslashes, and a closing backslash is added when the
// path lacks one, as with /a/B.
TEST(EngineOptions, FolderIdentityIsLowerCasedWithBackslashes) {
  EXPECT_EQ(FolderIdentity("/Home/User/My Game/"), "\\home\\user\\my game\\");
  EXPECT_EQ(FolderIdentity("/a/B"), "\\a\\b\\");
  // A Japanese folder name keeps its bytes; the trail byte 0x5C of 表 is not a separator.
  EXPECT_EQ(FolderIdentity("/表A/"), std::string("\\\x95\x5C"
                                                 "a\\"));
}

}  // namespace
}  // namespace orv
