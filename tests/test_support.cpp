// Shared test fixtures.
#include "tests/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "format/command_table.h"
#include "runtime/report.h"
#include "tools/asm/title_assembler.h"

namespace {
// SIZE_MAX means no limit. The limit is thread_local, so an AllocationLimit on one thread never
// refuses allocations made on another.
thread_local size_t g_largestAllocation = SIZE_MAX;
}  // namespace

// The test program's allocator: the standard one, refusing what an
// AllocationLimit forbids on its thread. Every unaligned form is replaced,
// not only the scalar one: the sanitizers' run-time defines the others, and a
// block from its allocator freed through ours would be a mismatch.
void* operator new(std::size_t size) {
  // The size is checked before malloc, so a refused request takes no memory. Under
  // AllocationLimit(100), new of 101 bytes throws and new of 100 goes ahead.
  if (size > g_largestAllocation) throw std::bad_alloc();
  // This follows the standard loop: on malloc failure, call the installed new_handler, which may
  // free memory, and retry; with no handler, throw. A zero-byte request asks malloc for 1 byte, so
  // a usable non-null pointer comes back.
  for (;;) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow form goes through the throwing one, so the same limit applies to it and the refusal
// becomes a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every delete form frees with std::free to match the malloc in operator new. The size and nothrow
// arguments are ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace orv::test {

// The previous limit is saved and put back on destruction, so nested limits unwind in scope order.
// With an outer limit of 1000 and an inner one of 10, the inner destructor restores 1000.
AllocationLimit::AllocationLimit(size_t largest) : old_(g_largestAllocation) { g_largestAllocation = largest; }
AllocationLimit::~AllocationLimit() { g_largestAllocation = old_; }

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and creates the folder. On failure path_ stays empty,
  // which callers can test and the destructor skips.
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::string(made) + "/" : std::string();
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  // Subfolders in relative are created first. The ofstream truncates a file that already exists.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

// ORVANE_BIN_DIR must be defined when this file is compiled.
std::string ProgramPath(const std::string& name) { return std::string(ORVANE_BIN_DIR) + "/" + name; }

std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms turn a missing or unreadable folder into an empty list. An error partway
  // through stops the walk and keeps the names found so far.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    // This is a prefix test that also works when the name is shorter than the prefix. An empty
    // prefix matches every entry. The order is the directory iterator's.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A missing file reads as an empty string.
  s << in.rdbuf();
  return s.str();
}

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int* outFd, int* errFd, int asUser = -1) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Only fds 1 and 2 keep the pipes' write ends after the closes below. The parent sees
    // end-of-file only once every write end is closed.
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    // stdin comes from /dev/null, so a child reading input gets end-of-file instead of waiting.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // Groups are cleared and the gid set before the uid, because after setuid the process can no
    // longer change them. Exit 126 marks a failed switch and 127 a failed execv.
    if (asUser >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(asUser)) != 0 ||
                        setuid(static_cast<uid_t>(asUser)) != 0))
      _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent closes its write ends so its reads reach end-of-file when the child exits.
  close(out[1]);
  close(err[1]);
  *outFd = out[0];
  *errFd = err[0];
  return pid;
}

RunResult Collect(pid_t pid, int outFd, int errFd, int timeoutMs) {
  RunResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string* sinks[2] = {&r.out, &r.err};
  int fds[2] = {outFd, errFd};
  // A negative fd counts as already closed; FinishProgram passes -1 for stdout.
  bool open[2] = {outFd >= 0, errFd >= 0};
  // Both streams are polled together, so a child filling one pipe cannot stall while the other is
  // read. map records which stream each pollfd belongs to, because closed streams are left out.
  while (open[0] || open[1]) {
    pollfd p[2];
    int n = 0;
    int map[2];
    for (int i = 0; i < 2; ++i)
      if (open[i]) {
        p[n] = {fds[i], POLLIN, 0};
        map[n++] = i;
      }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      // After SIGKILL, the waitpid below reaps the child, and status becomes 128 + 9 = 137.
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or interrupted poll loops back; the deadline check above ends the loop.
    if (poll(p, n, static_cast<int>(left.count())) <= 0) continue;
    for (int k = 0; k < n; ++k) {
      if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t got = read(p[k].fd, buffer, sizeof buffer);
      // A hang-up with no data reads 0 bytes and closes that stream.
      if (got <= 0) {
        open[map[k]] = false;
      } else {
        sinks[map[k]]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit of 3 gives 3; death by signal 15 gives 143.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs, int asUser) {
  int outFd, errFd;
  pid_t pid = Spawn(program, args, &outFd, &errFd, asUser);
  // If spawning fails, the default RunResult comes back: status -1 and no output.
  if (pid < 0) return RunResult{};
  return Collect(pid, outFd, errFd, timeoutMs);
}

Started StartProgramAsync(const std::string& program, const std::vector<std::string>& args) {
  int outFd, errFd;
  pid_t pid = Spawn(program, args, &outFd, &errFd);
  // Only stderr is kept. Once this read end is closed, a write by the child to stdout hits a pipe
  // with no reader.
  close(outFd);
  return Started{pid, errFd};
}

RunResult FinishProgram(Started s, int signal, int timeoutMs) {
  // With signal 0 nothing is sent, and Collect waits up to timeoutMs for stderr to close, killing
  // the child at the deadline.
  if (signal) kill(s.pid, signal);
  return Collect(s.pid, -1, s.errFd, timeoutMs);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // getenv's string is copied into old_ because setenv may invalidate it. name_ keeps only the
  // pointer, so the caller's name must outlive this object.
  if (const char* old = std::getenv(name)) {
    hadOld_ = true;
    old_ = old;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (hadOld_) {
    setenv(name_, old_.c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

void WriteMinimalTitle(const TempFolder& folder, const CompiledConfig& config, const char* mainScript) {
  // The three ovbin files are written first. Compiled files with the same names are skipped below,
  // so the test's versions stay in place.
  std::vector<uint8_t> bytes = BuildCompiledConfig(config);
  folder.Write("ovbin/ovcfg.obn", std::string(bytes.begin(), bytes.end()));
  bytes = BuildMessageFile({{101000, "range %s %s %I64d"}});
  folder.Write("ovbin/ove.obn", std::string(bytes.begin(), bytes.end()));
  bytes = BuildCommandTableFile();
  folder.Write("ovbin/ovc.obn", std::string(bytes.begin(), bytes.end()));
  // The program: one script that waits frame after frame, unless the test has its own.
  assembler::TitleSources src;
  src.scripts.push_back(
      {"scripts/main.ovs", mainScript ? mainScript : "label SYSTEM_START\nrepeat\n  Wait frames=1\nend\n"});
  assembler::CompileResult out;
  std::string error;
  // A compile failure marks the test failed and returns, leaving only the three ovbin files in the
  // folder.
  if (assembler::CompileTitle(src, BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER), &out, &error) != 0) {
    ADD_FAILURE() << error;
    return;
  }
  for (const auto& [name, compiled] : out.files) {
    // The configuration, messages and commands above are the test's own.
    if (name == "ovbin/ovcfg.obn" || name == "ovbin/ove.obn" || name == "ovbin/ovc.obn") continue;
    folder.Write(name, std::string(compiled.begin(), compiled.end()));
  }
}

std::vector<uint8_t> RandomBytes(std::mt19937* rng, size_t n) {
  std::vector<uint8_t> b(n);
  for (auto& v : b) {
    const uint32_t r = (*rng)();
    // The low three bits give 0 one time in 8 and 255 one time in 8. Otherwise bits 8-15 give a
    // uniform byte, which can itself be 0 or 255.
    v = (r & 7) == 0 ? 0 : ((r & 7) == 1 ? 255 : static_cast<uint8_t>(r >> 8));
  }
  return b;
}

}  // namespace orv::test
