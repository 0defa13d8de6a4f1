// Shared test fixtures: temporary folders, running the programs as a user
// would, and resetting the engine state between tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orv::test {

// A fresh folder under the temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder's path, ending in "/".
  const std::string& path() const { return path_; }
  // Writes a file (creating folders on the way); returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// While it lives, an allocation of more than `largest` bytes on this thread
// fails as when memory runs out (std::bad_alloc, or null from the nothrow
// forms): the out-of-memory paths, without taking the memory.
class AllocationLimit {
 public:
  explicit AllocationLimit(size_t largest);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  size_t old_;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;
  std::string out, err;
};

// Path of a program of the build (orvane, orvane-pack, ...).
std::string ProgramPath(const std::string& name);

// Runs program with args, capturing both output streams; kills it after
// timeoutMs. Environment: the current one. With asUser (only when running as
// root) the program runs under that user and group id.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 60000,
                     int asUser = -1);

// A started program that runs on while the test goes on.
struct Started {
  int pid = -1;
  int errFd = -1;
};
Started StartProgramAsync(const std::string& program, const std::vector<std::string>& args);
// Sends signal (0: none), waits up to timeoutMs, returns the result.
RunResult FinishProgram(Started s, int signal, int timeoutMs = 30000);

std::string ReadFile(const std::string& path);
// The names in folder that begin with prefix (none when it cannot be read):
// what a program left of its temporaries.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix);

// n random bytes with the extremes over-represented: most faults of pixel
// and byte kernels sit at 0 and 255.
std::vector<uint8_t> RandomBytes(std::mt19937* rng, size_t n);

// Sets (or unsets, for null) an environment variable and puts the old value
// back when the scope ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool hadOld_ = false;
  std::string old_;
};

}  // namespace orv::test

#include "persistence/config.h"

namespace orv::test {

inline CompiledConfig DefaultTestConfig() {
  CompiledConfig c;
  c.width = 640;
  c.height = 480;
  c.title = "test title";
  return c;
}

// Writes the smallest title the engine starts into the folder:
// ovbin\ovcfg.obn (a 640x480 screen unless config says otherwise),
// ovbin\ove.obn (one message), ovbin\ovc.obn (the standard commands), and a
// program whose main task waits frame after frame, or the given main script
// (its source, starting with "label SYSTEM_START").
void WriteMinimalTitle(const TempFolder& folder, const CompiledConfig& config = DefaultTestConfig(),
                       const char* mainScript = nullptr);

}  // namespace orv::test
