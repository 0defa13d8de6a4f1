// The engine program as a user runs it: options, exit status, standard
// error, copies of the same title, screenshots and signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/entry.h"
#include "platform/named_lock.h"
#include "storage/codec_bindings.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::ProgramPath;
using test::RunProgram;
using test::TempFolder;

TEST(EngineRun, HeadlessVirtualRunTicksAndEndsNormally) {
  TempFolder game;
  test::WriteMinimalTitle(game);
  auto r =
      RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames", "60"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // nothing but reports and notes goes to standard error
  EXPECT_FALSE(r.timedOut);
}

TEST(EngineRun, CommandLineErrorsAndInformation) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* inOut;
    const char* inErr;
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: orvane", ""},
      {{"--version"}, 0, "orvane ", ""},
      {{"--frobnicate"}, 2, "", "unknown engine option --frobnicate"},
      {{"--max-frames"}, 2, "", "usage: orvane"},
      {{"--max-frames", "ten"}, 2, "", "--max-frames needs"},
      {{"--game", "/nonexistent/orvane/game"}, 2, "", "no such game folder"},
  };
  for (const Case& c : cases) {
    auto r = RunProgram(ProgramPath("orvane"), c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args[0] << ": " << r.out;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args[0] << ": " << r.err;
  }
}

TEST(EngineRun, NoticeSwitchShowsTheLibraryNoticeAndEnds) {
  TempFolder game;
  for (const char* sw : {"/info", "/INFO"}) {
    auto r = RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", sw});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("orvane: error 100000 fatal\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  [libpng]"), std::string::npos);
  }
}

TEST(EngineRun, ScreenshotIsTheGameScreenAsPng) {
  TempFolder game;
  test::WriteMinimalTitle(game);
  std::string shot = game.path() + "shot.png";
  auto r = RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames",
                                              "3", "--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string png = test::ReadFile(shot);
  ASSERT_GT(png.size(), 8u);
  CodecState codecs;
  BindPngCodec(&codecs);
  int32_t w = 0, h = 0;
  uint8_t opaque = 0;
  ASSERT_EQ(codecs.entries.pngBegin(reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), &w,
                                    &h, &opaque),
            0);
  codecs.entries.pngEnd();
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// A screenshot that was asked for and could not be written fails the run,
// naming the file; the title itself still ends as it would.
TEST(EngineRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
  const struct {
    const char* what;
    std::string file;  // under the game folder
    int status;
  } kRows[] = {
      {"into a folder that does not exist", "missing/shot.png", 1},
      {"at the name of a folder", "folder", 1},
      {"a new file in the game folder", "shot.png", 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder game;
    test::WriteMinimalTitle(game);
    std::filesystem::create_directory(game.path() + "folder");
    const std::string shot = game.path() + row.file;
    auto r = RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames",
                                                "2", "--screenshot", shot});
    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "orvane: note the screenshot could not be written to " + shot + "\n");
    }
  }
}

// True once process pid holds a lock file open (it keeps one only while it
// holds the lock).
bool HoldsLockFile(int pid, const std::string& lockPath) {
  std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry :
       std::filesystem::directory_iterator(folder, std::filesystem::directory_options::skip_permission_denied)) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == lockPath) return true;
  }
  return false;
}

TEST(EngineRun, OneCopyPerTitleButDifferentTitlesTogether) {
  TempFolder game, other;
  test::WriteMinimalTitle(game);
  test::WriteMinimalTitle(other);
  // A real-clock run that goes on until it is told to stop.
  auto first = test::StartProgramAsync(ProgramPath("orvane"), {"--game", game.path(), "--headless"});
  std::string folderLock = platform::NamedLockPath(FolderInstanceName(FolderIdentity(game.path())));
  bool holding = false;
  for (int waited = 0; waited < 1000 && !holding; ++waited) {
    holding = HoldsLockFile(first.pid, folderLock);
    if (!holding) usleep(10000);
  }
  ASSERT_TRUE(holding) << "the first copy never took its title";

  auto second =
      RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames", "1"});
  EXPECT_EQ(second.status, 0);
  EXPECT_NE(second.err.find("orvane: note this title is already running"), std::string::npos) << second.err;

  auto another = RunProgram(ProgramPath("orvane"),
                            {"--game", other.path(), "--headless", "--virtual-clock", "--max-frames", "30"});
  EXPECT_EQ(another.status, 0) << another.err;
  EXPECT_EQ(another.err, "");

  // A termination signal closes the first copy normally.
  auto end = test::FinishProgram(first, SIGTERM);
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_FALSE(end.timedOut);
}

// A script that never yields never reaches the message pump between frames:
// a termination signal still ends the run, as a close does (status 0).
TEST(EngineRun, TerminationSignalsEndAScriptThatNeverYields) {
  struct Row {
    int signal;
    const char* name;
  };
  static constexpr Row kRows[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  for (const Row& row : kRows) {
    TempFolder game;
    test::WriteMinimalTitle(game, test::DefaultTestConfig(),
                            "label SYSTEM_START\nSystem function=52 text1=\"busy\"\nrepeat\nend\n");
    auto engine = test::StartProgramAsync(ProgramPath("orvane"), {"--game", game.path(), "--headless"});
    bool busy = false;
    for (int waited = 0; waited < 1000 && !busy; ++waited) {
      busy = test::ReadFile(game.path() + "debuglog.txt").find("busy") != std::string::npos;
      if (!busy) usleep(10000);
    }
    ASSERT_TRUE(busy) << row.name << ": " << test::FinishProgram(engine, SIGKILL).err;
    // The bounded wait fails a run the signal cannot end.
    auto end = test::FinishProgram(engine, row.signal, 10000);
    EXPECT_FALSE(end.timedOut) << row.name;
    EXPECT_EQ(end.status, 0) << row.name << ": " << end.err;
  }
}

TEST(EngineRun, ATitleWithoutItsMessageFileDoesNotStart) {
  TempFolder game;
  test::WriteMinimalTitle(game);
  std::filesystem::remove(game.path() + "ovbin/ove.obn");
  auto r = RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("orvane: error 104060 fatal\n  [ovbin\\ove.obn]"), std::string::npos) << r.err;
}

TEST(EngineRun, PackedAndAppendedTitlesRun) {
  TempFolder source, game, single;
  test::WriteMinimalTitle(source);
  // The title's compiled files only in an archive in the game's "pac" folder.
  std::filesystem::create_directories(game.path() + "pac");
  auto packed = RunProgram(ProgramPath("orvane-pack"), {"create", source.path(), game.path() + "pac/data.opf"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  auto r =
      RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // The same archive appended to a copy of the engine: one file is the title.
  std::string program = single.path() + "game";
  std::filesystem::copy_file(ProgramPath("orvane"), program);
  auto appended = RunProgram(ProgramPath("orvane-pack"), {"append", game.path() + "pac/data.opf", program});
  ASSERT_EQ(appended.status, 0) << appended.err;
  r = RunProgram(program, {"--headless", "--virtual-clock", "--max-frames", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(EngineRun, TheAssembledDemoTitleRuns) {
  std::string demo = std::string(ORVANE_BIN_DIR) + "/../demo";
  ASSERT_TRUE(std::filesystem::exists(demo + "/demo.opf")) << "the build assembles the demo title";
  auto r = RunProgram(ProgramPath("orvane"), {"--game", demo, "--headless", "--virtual-clock", "--max-frames", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// The locks live in a folder of the user's own inside a shared temp folder;
// the game folder must be entered. Whatever stands in the way ends the run
// with an error and status 1, never as "another copy is starting". Rows run
// the engine as the test's user, or as an unprivileged other user, which
// needs root (without it such a row runs as the test's user where it can,
// and is left out where it cannot).
TEST(EngineRun, SharedTempFolderAndGameFolderFaults) {
  constexpr int kNobody = 65534;
  const bool root = geteuid() == 0;
  const std::string own = "orvane-" + std::to_string(geteuid());
  enum Who { kSelf, kOther, kOtherIfRoot };
  struct Case {
    const char* what;
    Who who;
    // Plants the fault; base is the shared temp folder ("/" ended).
    std::function<void(const std::string& base, const std::string& game)> plant;
    int status;
    const char* says;  // with status 1; a run that goes ahead says nothing of locks
  };
  const std::vector<Case> cases = {
      {"another user ran the engine before", kOther,
       [&](const std::string&, const std::string& game) {
         auto first =
             RunProgram(ProgramPath("orvane"), {"--game", game, "--headless", "--virtual-clock", "--max-frames", "1"});
         ASSERT_EQ(first.status, 0) << first.err;
       },
       0, nullptr},
      {"a symlink at the engine lock's name", kSelf,
       [&](const std::string& base, const std::string&) {
         ::mkdir((base + own).c_str(), 0700);
         ASSERT_EQ(::symlink((base + "elsewhere").c_str(), platform::NamedLockPath("orvane1").c_str()), 0);
       },
       1, "orvane: error: the engine's lock cannot be used"},
      {"the lock folder's name is a symlink", kSelf,
       [&](const std::string& base, const std::string&) {
         ::mkdir((base + "mine").c_str(), 0700);
         ASSERT_EQ(::symlink((base + "mine").c_str(), (base + own).c_str()), 0);
       },
       1, "orvane: error: the engine's lock cannot be used"},
      {"others may write into the lock folder", kSelf,
       [&](const std::string& base, const std::string&) {
         ASSERT_EQ(::mkdir((base + own).c_str(), 0700), 0);
         ASSERT_EQ(::chmod((base + own).c_str(), 0777), 0);
       },
       1, "orvane: error: the engine's lock cannot be used"},
      {"the lock folder belongs to another user", kOther,
       [&](const std::string& base, const std::string&) {
         // Readable, so it is the owner check that refuses it.
         const std::string theirs = base + "orvane-" + std::to_string(kNobody);
         ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
       },
       1, "orvane: error: the engine's lock cannot be used"},
      {"the game folder cannot be entered", kOtherIfRoot,
       [&](const std::string&, const std::string& game) { ASSERT_EQ(::chmod(game.c_str(), 0600), 0); }, 1,
       "orvane: error: cannot change into the game folder"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    if (row.who == kOther && !root) continue;
    const bool asOther = root && row.who != kSelf;
    TempFolder base, game;
    test::WriteMinimalTitle(game);
    // Everyone may use the shared folder and read the title, as in /tmp.
    ASSERT_EQ(::chmod(base.path().c_str(), 01777), 0);
    ASSERT_EQ(::chmod(game.path().c_str(), 0755), 0);
    test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    test::ScopedEnv tmp("TMPDIR", base.path().substr(0, base.path().size() - 1).c_str());
    row.plant(base.path(), game.path());
    auto r =
        RunProgram(ProgramPath("orvane"), {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames", "1"},
                   20000, asOther ? kNobody : -1);
    ::chmod(game.path().c_str(), 0755);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.status != 0) {
      EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err.find("lock"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("another copy of the engine"), std::string::npos) << r.err;
  }
}

// Names in a hostile game folder that are no plain files are never waited
// on: the settings fall back to their defaults with a note, and the run goes
// on. The bounded run fails a hang.
TEST(EngineRun, SettingsFileThatIsNoPlainFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& settings)> plant;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const std::string& settings) { ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& settings) { ASSERT_EQ(::mkdir(settings.c_str(), 0700), 0); }},
      {"a symlink to a settings file",
       [](const std::string& settings) {
         const std::string real = settings + ".real";
         std::FILE* f = std::fopen(real.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
         ASSERT_EQ(::symlink(real.c_str(), settings.c_str()), 0);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    TempFolder game;
    test::WriteMinimalTitle(game);
    row.plant(game.path() + "ovcfg.dat");
    auto r = RunProgram(ProgramPath("orvane"),
                        {"--game", game.path(), "--headless", "--virtual-clock", "--max-frames", "1"}, 20000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("orvane: note the settings file " + game.path() + "ovcfg.dat cannot be read"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace orv
