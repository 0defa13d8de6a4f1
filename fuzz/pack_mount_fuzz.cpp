// Fuzz target: one pack archive. The input is written as the only archive of
// a game folder, mounted, and every indexed entry is looked up by its name
// and read (check, repair and expansion included).
//
// The engine's report lines go to standard error; they are sent to
// /dev/null while the engine works, and sanitizer reports are sent to the
// original standard error so that a crash still shows.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine_state.h"
#include "platform/file.h"
#include "runtime/report.h"
#include "storage/codec_bindings.h"
#include "storage/data_sources.h"
#include "storage/pack_archive.h"

extern "C" __attribute__((weak)) void __sanitizer_set_report_fd(void* fd);

namespace {

// The standard error the harness silences, kept for sanitizer reports.
int g_stderr = -1;
int g_devnull = -1;

class QuietStderr {
 public:
  QuietStderr() {
    if (g_devnull >= 0) dup2(g_devnull, 2);
  }
  ~QuietStderr() {
    if (g_stderr >= 0) dup2(g_stderr, 2);
  }
};

// The game folder, made once and removed at exit.
std::string g_folder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

void Initialise() {
  // A memory-backed folder when there is one: every input rewrites the file.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/orvane-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  g_folder = pattern + "/";
  std::atexit(RemoveFolder);
  g_stderr = dup(2);
  g_devnull = open("/dev/null", O_WRONLY);
  if (__sanitizer_set_report_fd && g_stderr >= 0)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(g_stderr)));
  orv::ResetEngineState();
  orv::BindZlibCodec(&orv::Storage().codecs);
  // Mounting searches the game folder by its path; the current folder stays
  // (the replay program opens its inputs by relative paths).
  orv::Runtime().GameFolderPath = g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = (Initialise(), true);
  (void)initialised;
  {
    orv::platform::File f;
    if (!f.OpenWrite(g_folder + "data.opf") || (size > 0 && !f.WriteAt(0, data, size))) std::abort();
  }
  QuietStderr quiet;
  orv::RuntimeState& core = orv::Runtime();
  core.ReleaseLayout = false;
  core.FatalReported = false;
  core.QuitRequested = false;
  orv::ResetReports();
  if (orv::MountPackArchives() != 0) return 0;

  const orv::StorageState& s = orv::Storage();
  for (size_t i = 0; i < s.index.size(); ++i) {
    const orv::PackIndexEntry& e = s.index[i];
    std::string name(s.indexNames, e.nameOffset, e.nameLength);
    orv::FileLocator loc;
    // The stored hash need not be the name's; read the element either way.
    if (orv::FindPackEntry(loc, name) != orv::LOCATED_PACK) {
      loc.state = orv::LOCATED_PACK;
      loc.archiveNumber = e.archive;
      loc.packSlot = static_cast<int32_t>(i);
      loc.entryPosition = static_cast<int64_t>(e.lengthBytePosition + 1 + e.nameLength + 1);
    }
    orv::ReadPackEntry(loc, name);
  }
  return 0;
}
