// Tests of the platform layer's file-system side: case-insensitive resolution
// of CP932 engine names against real folders, the user folders taken from the
// XDG environment, and named locks within and across processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/files.h"
#include "platform/named_lock.h"
#include "tests/test_support.h"

namespace orv::platform {
namespace {

using test::ScopedEnv;

// A temp folder's path without its final "/".
std::string Bare(const test::TempFolder& folder) { return folder.path().substr(0, folder.path().size() - 1); }

// ---------------------------------------------------------------- ResolvePath

// A game folder as it lands on a case-sensitive disk: names in whatever case
// the archive or installer chose, Japanese names in UTF-8.
class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    for (const char* name : {"Ovbin/OVC.obn", "画像/背景.PNG", "表.txt", "表/x.txt", "ヂ.txt", "a/one.txt", "b/two.txt",
                             "Save/ReadMe.TXT", "Dup.txt", "DUP.txt", "😀.txt", "€.txt"}) {
      dir_.Write(name, "x");
    }
    base_ = Bare(dir_);
  }

  // The real path ResolvePath gives, or nullopt when it refuses.
  std::optional<std::string> Resolve(std::string_view name) {
    std::string out;
    if (!ResolvePath(base_, name, &out)) return std::nullopt;
    return out;
  }

  test::TempFolder dir_;
  std::string base_;
};

TEST_F(ResolvePathTest, NamesTable) {
  struct Row {
    const char* name;      // CP932 engine name
    const char* expected;  // real path below the base, or null when refused
  };
  const Row rows[] = {
      {"ovbin\\ovc.obn", "Ovbin/OVC.obn"},
      {"OVBIN/OVC.OBN", "Ovbin/OVC.obn"},
      {"Ovbin\\ovc.OBN", "Ovbin/OVC.obn"},
      {"ovbin", "Ovbin"},
      {"ovbin\\\\ovc.obn", "Ovbin/OVC.obn"},  // an empty component is skipped
      {".\\ovbin\\.\\ovc.obn", "Ovbin/OVC.obn"},
      // 画像\背景.png in CP932, the extension lower-cased as the engine keeps it.
      {"\x89\xE6\x91\x9C\\\x94\x77\x8C\x69.png", "画像/背景.PNG"},
      {"\x89\xE6\x91\x9C/\x94\x77\x8C\x69.PNG", "画像/背景.PNG"},
      // 表 is 0x95 0x5C: its trail byte is not a separator.
      {"\x95\x5C.txt", "表.txt"},
      {"\x95\x5C.TXT", "表.txt"},
      {"\x95\x5C\\X.TXT", "表/x.txt"},
      {"\x95\x5C/x.txt", "表/x.txt"},
      // ア (0x83 0x41) must not match ヂ (0x83 0x61): trail bytes are not letters.
      {"\x83\x41.txt", nullptr},
      {"\x83\x61.TXT", "ヂ.txt"},
      {"a\\..\\b\\two.txt", "b/two.txt"},
      {"a/./../b/TWO.txt", "b/two.txt"},
      {"..\\ovbin\\ovc.obn", nullptr},
      {"ovbin\\..\\..\\ovbin\\ovc.obn", nullptr},
      {"ovbin\\missing.obn", nullptr},
      {"missing\\ovc.obn", nullptr},
      {"ovbin\\ovc.obn\\more", nullptr},  // a file is not a folder
      // Two spellings differing in case: the first in sorted order, every time.
      {"dup.txt", "DUP.txt"},
      // Names CP932 cannot spell are not reachable through their '?' stand-ins.
      {"?.txt", nullptr},
      {"????.txt", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<std::string> got = Resolve(row.name);
    if (!row.expected) {
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      EXPECT_EQ(got, base_ + "/" + row.expected);
    }
  }
}

// ".." may not climb out of the base even to come straight back into it.
TEST_F(ResolvePathTest, DotDotNeverLeavesTheBase) {
  std::string self = base_.substr(base_.rfind('/') + 1);
  EXPECT_FALSE(Resolve("..\\" + self + "\\ovbin\\ovc.obn"));
  EXPECT_FALSE(Resolve("../" + self));
  EXPECT_EQ(Resolve("ovbin\\.."), base_);
}

TEST_F(ResolvePathTest, ListingFollowsChangesOnDisk) {
  EXPECT_FALSE(Resolve("save\\new.dat"));  // the Save listing is now cached
  dir_.Write("Save/New.dat", "x");
  EXPECT_EQ(Resolve("save\\new.dat"), base_ + "/Save/New.dat");

  std::string removed = base_ + "/Save/ReadMe.TXT";
  ASSERT_EQ(Resolve("save\\readme.txt"), removed);
  ASSERT_EQ(std::remove(removed.c_str()), 0);
  EXPECT_FALSE(Resolve("save\\readme.txt"));
}

// A file system whose clock is coarser than the time between two changes
// leaves the folder's mtime as it was; the listing must not go stale then.
TEST_F(ResolvePathTest, ChangeWithinOneClockTickIsSeen) {
  std::string save = base_ + "/Save";
  struct stat before;
  ASSERT_EQ(stat(save.c_str(), &before), 0);
  EXPECT_FALSE(Resolve("save\\late.dat"));
  dir_.Write("Save/Late.dat", "x");
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, save.c_str(), times, 0), 0);
  EXPECT_EQ(Resolve("save\\late.dat"), base_ + "/Save/Late.dat");
}

TEST(PlatformFiles, ExecutableAndFolderOf) {
  std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], '/');
  EXPECT_TRUE(IsFile(exe));
  EXPECT_TRUE(IsFolder(FolderOf(exe)));
  EXPECT_EQ(FolderOf("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(FolderOf("c.txt"), "./");
}

// ------------------------------------------------------------- user folders

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(home_.path().empty()); }
  test::TempFolder home_;
  std::string home() const { return Bare(home_); }
};

TEST_F(UserFoldersTest, UserDataFolder) {
  ScopedEnv homeEnv("HOME", home().c_str());
  struct Row {
    const char* xdgDataHome;  // null: unset
    std::string expected;
  };
  const Row rows[] = {
      {"/srv/data", "/srv/data/"},
      {"/srv/data/", "/srv/data/"},
      {"relative/data", home() + "/.local/share/"},  // only absolute paths count
      {"", home() + "/.local/share/"},
      {nullptr, home() + "/.local/share/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdgDataHome ? row.xdgDataHome : "(unset)");
    ScopedEnv data("XDG_DATA_HOME", row.xdgDataHome);
    EXPECT_EQ(UserDataFolder(), row.expected);
  }
}

TEST_F(UserFoldersTest, DocumentsFolder) {
  ScopedEnv homeEnv("HOME", home().c_str());
  struct Row {
    bool useConfigHome;    // XDG_CONFIG_HOME set to a folder of its own, else ~/.config
    const char* userDirs;  // content of user-dirs.dirs, null: no file
    std::string expected;
  };
  const std::string fallback = home() + "/Documents/";
  const Row rows[] = {
      {true,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       home() + "/Dokumente/"},
      {false, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home() + "/Docs/"},
      {true, "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/"},
      {true, "XDG_DOCUMENTS_DIR=\"$HOME\"\n", home() + "/"},
      {true, "XDG_DOCUMENTS_DIR=\"$HOMEWORK/docs\"\n", fallback},  // not $HOME
      {true, "XDG_DOCUMENTS_DIR=\"docs\"\n", fallback},
      {true, "XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", fallback},
      {true, "XDG_MUSIC_DIR=\"$HOME/Music\"\n", fallback},
      {true, nullptr, fallback},
      {false, nullptr, fallback},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.userDirs ? row.userDirs : "(no file)");
    test::TempFolder config;
    const test::TempFolder& holder = row.useConfigHome ? config : home_;
    const std::string file = row.useConfigHome ? "user-dirs.dirs" : ".config/user-dirs.dirs";
    std::remove((holder.path() + file).c_str());
    if (row.userDirs) holder.Write(file, row.userDirs);
    ScopedEnv configEnv("XDG_CONFIG_HOME", row.useConfigHome ? config.path().c_str() : nullptr);
    EXPECT_EQ(DocumentsFolder(), row.expected);
  }
}

// ---------------------------------------------------------------- named locks

// Lock files go to a runtime folder of the test's own, so runs never meet.
class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(runtime_.path().empty()); }
  void TearDown() override {
    ReleaseNamedLock(&first_);
    ReleaseNamedLock(&second_);
  }

  // Forks a child that tries the lock once (waitMs 0) and reports through its
  // exit status: 0 Busy, 1 Acquired, 2 Failed.
  int TryInChild() {
    pid_t pid = fork();
    if (pid == 0) {
      NamedLock lock;
      LockResult r = AcquireNamedLock(name_, 0, &lock);
      _exit(r == LockResult::Busy ? 0 : r == LockResult::Acquired ? 1 : 2);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Forks a child that takes the lock, says so on a pipe and then holds it
  // until it is killed or holdMs has passed.
  pid_t HoldInChild(int holdMs) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      NamedLock lock;
      char said = AcquireNamedLock(name_, 0, &lock) == LockResult::Acquired ? 'y' : 'n';
      if (write(ready[1], &said, 1) != 1) _exit(3);
      timespec hold{holdMs / 1000, (holdMs % 1000) * 1000000L};
      nanosleep(&hold, nullptr);
      _exit(0);
    }
    close(ready[1]);
    char said = 0;
    bool ok = pid > 0 && read(ready[0], &said, 1) == 1 && said == 'y';
    close(ready[0]);
    if (!ok && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    return pid;
  }

  test::TempFolder runtime_;
  ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", Bare(runtime_).c_str()};
  std::string name_ = "orvane-test-lock-" + std::to_string(getpid());
  NamedLock first_, second_;
};

TEST_F(NamedLockTest, LockFileLivesInTheRuntimeFolder) {
  std::string path = NamedLockPath(name_);
  EXPECT_EQ(path.rfind(runtime_.path() + "orvane-", 0), 0u) << path;
  EXPECT_EQ(NamedLockPath(name_), path);
  EXPECT_NE(NamedLockPath(name_ + "x"), path);
  ASSERT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Acquired);
  EXPECT_TRUE(IsFile(path));

  // A runtime folder that does not exist gives way to TMPDIR.
  test::TempFolder tmp;
  ScopedEnv gone("XDG_RUNTIME_DIR", (Bare(runtime_) + "-missing").c_str());
  ScopedEnv tmpdir("TMPDIR", Bare(tmp).c_str());
  EXPECT_EQ(NamedLockPath(name_).rfind(tmp.path() + "orvane-", 0), 0u) << NamedLockPath(name_);
}

TEST_F(NamedLockTest, SecondAcquireIsBusyUntilRelease) {
  ASSERT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Acquired);
  EXPECT_TRUE(first_.held());
  EXPECT_EQ(AcquireNamedLock(name_, 0, &second_), LockResult::Busy);
  EXPECT_EQ(AcquireNamedLock(name_, 20, &second_), LockResult::Busy);  // the wait is bounded
  EXPECT_FALSE(second_.held());
  NamedLock other;
  EXPECT_EQ(AcquireNamedLock(name_ + "-other", 0, &other), LockResult::Acquired);
  ReleaseNamedLock(&other);

  ReleaseNamedLock(&first_);
  EXPECT_FALSE(first_.held());
  ReleaseNamedLock(&first_);  // releasing twice does nothing
  EXPECT_EQ(AcquireNamedLock(name_, 0, &second_), LockResult::Acquired);
  ReleaseNamedLock(&second_);
  EXPECT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Acquired);
}

TEST_F(NamedLockTest, OtherProcessSeesTheLock) {
  ASSERT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Acquired);
  EXPECT_EQ(TryInChild(), 0);  // Busy, although the child inherited the holder's descriptor
  ReleaseNamedLock(&first_);
  EXPECT_EQ(TryInChild(), 1);  // Acquired
}

TEST_F(NamedLockTest, LockEndsWithAKilledHolder) {
  pid_t holder = HoldInChild(60000);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Busy);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(AcquireNamedLock(name_, 0, &first_), LockResult::Acquired);
}

TEST_F(NamedLockTest, WaitingAcquireGetsTheLockWhenTheHolderEnds) {
  pid_t holder = HoldInChild(100);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(AcquireNamedLock(name_, 30000, &first_), LockResult::Acquired);
  waitpid(holder, nullptr, 0);
}

// --------------------------------------------------------- plain files only

// Runs body in a child process and gives its exit status, or -1 when it has
// not ended within boundMs (it is then killed): a hang fails, not blocks.
int InChildWithin(int boundMs, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  if (pid < 0) return -2;
  for (int waited = 0; waited <= boundMs; waited += 5) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Whatever sits at a name, an open of an existing file takes only a plain
// file and answers at once.
TEST(PlatformFiles, OpensTakePlainFilesOnlyAndNeverWait) {
  enum Op { kRead, kReadNoFollow, kReadWrite, kAppend };
  struct Case {
    const char* what;
    const char* plant;  // "fifo", "folder", "file", "link" (to a file)
    Op op;
    bool opens;
  };
  const Case cases[] = {
      {"FIFO, read", "fifo", kRead, false},
      {"FIFO, read and write", "fifo", kReadWrite, false},
      {"FIFO, append", "fifo", kAppend, false},
      {"folder, read", "folder", kRead, false},
      {"file, read", "file", kRead, true},
      {"file, read and write", "file", kReadWrite, true},
      {"file, append", "file", kAppend, true},
      {"symlink to a file, read", "link", kRead, true},
      {"symlink to a file, read without following", "link", kReadNoFollow, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    test::TempFolder dir;
    const std::string name = dir.path() + "ovcfg.dat";
    const std::string kind = row.plant;
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    } else if (kind == "folder") {
      ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    } else if (kind == "file") {
      dir.Write("ovcfg.dat", "settings");
    } else {
      ASSERT_EQ(symlink(dir.Write("real.dat", "settings").c_str(), name.c_str()), 0);
    }
    int said = InChildWithin(10000, [&] {
      File f;
      switch (row.op) {
        case kRead:
          return f.OpenRead(name) ? 1 : 0;
        case kReadNoFollow:
          return f.OpenRead(name, false) ? 1 : 0;
        case kReadWrite:
          return f.OpenReadWrite(name) ? 1 : 0;
        case kAppend:
          return AppendToFile(name, "x", 1) ? 1 : 0;
      }
      return 9;
    });
    EXPECT_EQ(said, row.opens ? 1 : 0) << "(-1: the open waited)";
  }
}

// ------------------------------------------------------------ StartProgram

// A started program (the engine's restart) holds standard input, output and
// error only, whatever this process has open without close-on-exec.
TEST(PlatformFiles, StartedProgramInheritsNoDescriptors) {
  const int cases[] = {3, 9, 200};  // descriptor numbers to leave open
  test::TempFolder dir;
  int source = open(dir.Write("held.txt", "x").c_str(), O_RDONLY);
  ASSERT_GE(source, 0);
  for (int number : cases) {
    SCOPED_TRACE(number);
    if (number != source) {
      ASSERT_EQ(dup2(source, number), number);
    }
    ASSERT_EQ(fcntl(number, F_GETFD) & FD_CLOEXEC, 0);
    const std::string out = dir.path() + "fd" + std::to_string(number);
    // The shell looks at its own table; the rename makes the answer whole.
    const std::string check = "if [ -e /proc/$$/fd/" + std::to_string(number) +
                              " ]; then r=open; else r=closed; fi; echo $r > " + out + ".part && mv " + out + ".part " +
                              out;
    ASSERT_TRUE(StartProgram("/bin/sh", {"-c", check}));
    std::string said;
    for (int waited = 0; waited < 10000 && said.empty(); waited += 5) {
      said = test::ReadFile(out);
      if (said.empty()) usleep(5000);
    }
    EXPECT_EQ(said, "closed\n");
    if (number != source) close(number);
  }
  close(source);
}

}  // namespace
}  // namespace orv::platform
