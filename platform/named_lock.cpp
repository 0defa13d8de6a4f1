// flock-based named locks.
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/hash.h"

namespace orv::platform {
namespace {

// Where the user's lock folder is made: the session's runtime folder, else
// the temp folder. Both may be shared, so the locks sit in a folder of the
// user's own inside it.
std::string LockBase() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp == '/' && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return tmp;
  return "/tmp";
}

std::string LockFolderName() { return "orvane-" + std::to_string(static_cast<unsigned long>(geteuid())); }

std::string LockFileName(std::string_view name) {
  char file[64];
  snprintf(file, sizeof file, "orvane-%08x%08x.lock", MurmurHash2(name), Crc32(name));
  return file;
}

void SayWhy(std::string* why, const std::string& what, int error) {
  if (why) *why = what + ": " + std::strerror(error);
}

// Opens the user's lock folder, creating it (0700) when missing. Anything
// else at its name (a symlink, a file, another user's folder, a folder
// others may write into) is refused: a lock there could be taken or
// replaced by someone else.
int OpenLockFolder(std::string* why) {
  const std::string base = LockBase();
  int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) {
    SayWhy(why, "cannot open the folder " + base, errno);
    return -1;
  }
  const std::string name = LockFolderName();
  const std::string shown = base + "/" + name;
  if (mkdirat(baseFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    int error = errno;
    close(baseFd);
    SayWhy(why, "cannot create the lock folder " + shown, error);
    return -1;
  }
  int fd = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = errno;
  close(baseFd);
  if (fd < 0) {
    SayWhy(why, "cannot open the lock folder " + shown, error);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = errno;
    close(fd);
    SayWhy(why, "cannot examine the lock folder " + shown, error);
    return -1;
  }
  if (st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
    close(fd);
    if (why) *why = "the lock folder " + shown + " belongs to another user or others may write into it";
    return -1;
  }
  return fd;
}

}  // namespace

std::string NamedLockPath(std::string_view name) {
  return LockBase() + "/" + LockFolderName() + "/" + LockFileName(name);
}

LockResult AcquireNamedLock(std::string_view name, uint32_t waitMs, NamedLock* lock, std::string* why) {
  int folder = OpenLockFolder(why);
  if (folder < 0) return LockResult::Failed;
  const std::string file = LockFileName(name);
  int fd = openat(folder, file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  int error = errno;
  close(folder);
  if (fd < 0) {
    SayWhy(why, "cannot open the lock file " + NamedLockPath(name), error);
    return LockResult::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    if (why) *why = "the lock file " + NamedLockPath(name) + " is not a plain file of this user";
    return LockResult::Failed;
  }
  // Real time, not the engine clock: this guards other processes.
  for (uint64_t waited = 0;; waited += 5) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock->fd = fd;
      return LockResult::Acquired;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      SayWhy(why, "cannot lock " + NamedLockPath(name), errno);
      close(fd);
      return LockResult::Failed;
    }
    if (waited >= waitMs) break;
    usleep(5000);
  }
  close(fd);
  return LockResult::Busy;
}

void ReleaseNamedLock(NamedLock* lock) {
  if (lock->fd < 0) return;
  flock(lock->fd, LOCK_UN);
  close(lock->fd);
  lock->fd = -1;
}

}  // namespace orv::platform
