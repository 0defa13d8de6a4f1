// Named locks between processes (what named mutexes were): an exclusive
// flock on a lock file named by a hash of the lock's name, in a folder of
// the user's own ("orvane-UID", mode 0700) inside $XDG_RUNTIME_DIR (else the
// temp folder). The lock ends with its holder, even on a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::platform {

struct NamedLock {
  int fd = -1;
  bool held() const { return fd >= 0; }
};

enum class LockResult { Acquired, Busy, Failed };

// Tries for up to waitMs milliseconds (0: once). On Acquired, *lock holds it.
// Failed means the lock could not be tried at all (its folder or file cannot
// be opened or is not the user's own); *why then says what went wrong.
LockResult AcquireNamedLock(std::string_view name, uint32_t waitMs, NamedLock* lock, std::string* why = nullptr);
void ReleaseNamedLock(NamedLock* lock);

// The file that stands for a name (for tests and diagnostics).
std::string NamedLockPath(std::string_view name);

}  // namespace orv::platform
