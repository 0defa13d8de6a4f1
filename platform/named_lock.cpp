// flock-based named locks.
#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/hash.h"

namespace orv::platform {
namespace {

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp == '/' && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return tmp;
  return "/tmp";
}

}  // namespace

std::string NamedLockPath(std::string_view name) {
  char file[64];
  snprintf(file, sizeof file, "/orvane-%08x%08x.lock", MurmurHash2(name), Crc32(name));
  return LockFolder() + file;
}

LockResult AcquireNamedLock(std::string_view name, uint32_t waitMs, NamedLock* lock) {
  std::string path = NamedLockPath(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::Failed;
  // Real time, not the engine clock: this guards other processes.
  for (uint64_t waited = 0;; waited += 5) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock->fd = fd;
      return LockResult::Acquired;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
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
