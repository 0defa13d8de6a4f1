// Costs of the storage layer: mounting ten archives that hold 50k, 100k and
// 200k entries in total, index lookups that hit and miss over 200k entries,
// and reading a 4 MiB stored entry through the data sources against read()
// of the same bytes from a plain file. The pair "BM_Reference_X" /
// "BM_Engine_X" gets its ratio line from the main in codec_bench.cpp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "storage/codec_bindings.h"
#include "storage/data_sources.h"
#include "storage/pack_archive.h"
#include "tests/pack_fixture.h"

// The benchmark build compiles only *_bench.cpp files; the fixture is built here.

namespace {

constexpr int kArchives = 10;
constexpr size_t kBigEntry = 4u << 20;

// Every generated file lives under one temp folder, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern + "/";
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

  // The game folder of ten archives holding `total` entries; made on first use.
  const std::string& MountFolder(int total) {
    auto it = mountFolders_.find(total);
    if (it != mountFolders_.end()) return it->second;
    std::string folder = root_ + "mount" + std::to_string(total) + "/";
    char name[32];
    for (int a = 0; a < kArchives; ++a) {
      std::vector<orv::test::PackFixtureEntry> entries;
      for (int i = a; i < total; i += kArchives) {
        snprintf(name, sizeof name, "cg\\ev%06d.png", i);
        orv::test::PackFixtureEntry e = orv::test::Stored(name, orv::test::NoiseBytes(16, i), 2);
        e.repair = false;  // keeps 200k entries at a few megabytes
        entries.push_back(std::move(e));
      }
      orv::test::WriteFileAt(folder, "data" + std::to_string(a) + ".opf", orv::test::BuildPackImage(entries).bytes);
    }
    return mountFolders_[total] = folder;
  }

  // A game folder with one 4 MiB stored entry, and the same bytes as a plain file.
  const std::string& ReadFolder() {
    if (readFolder_.empty()) {
      readFolder_ = root_ + "read/";
      std::string bytes = orv::test::NoiseBytes(kBigEntry, 42);
      orv::test::WriteFileAt(readFolder_, "data.opf",
                             orv::test::BuildPackImage({orv::test::Stored("ev\\big.png", bytes, 2)}).bytes);
      plainFile_ = orv::test::WriteFileAt(root_, "plain/big.png", bytes);
    }
    return readFolder_;
  }
  const std::string& PlainFile() {
    ReadFolder();
    return plainFile_;
  }

 private:
  std::string root_, readFolder_, plainFile_;
  std::map<int, std::string> mountFolders_;
};

BenchFolder& Folders() {
  static BenchFolder folders;
  return folders;
}

// The game folder whose archives are mounted now.
std::string g_mounted;

// Mounts the archives of folder unless they are mounted already.
bool MountOnce(const std::string& folder) {
  if (g_mounted == folder && orv::Storage().mounted) return true;
  orv::Runtime().GameFolderPath = folder;
  g_mounted = folder;
  return orv::MountPackArchives() == 0;
}

// --- mounting ------------------------------------------------------------------

void BM_MountTenArchives(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  const std::string& folder = Folders().MountFolder(total);
  orv::Runtime().GameFolderPath = folder;
  for (auto _ : state) {
    if (orv::MountPackArchives() != 0) state.SkipWithError("mount failed");
  }
  if (orv::Storage().index.size() != static_cast<size_t>(total)) state.SkipWithError("entries missing");
  state.counters["entries"] = total;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * total);
  g_mounted = folder;
}
BENCHMARK(BM_MountTenArchives)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// --- lookups -------------------------------------------------------------------

void FindOver200k(benchmark::State& state, const char* format) {
  constexpr int kTotal = 200000;
  if (!MountOnce(Folders().MountFolder(kTotal))) {
    state.SkipWithError("mount failed");
    return;
  }
  std::vector<std::string> names(4096);
  char name[32];
  for (size_t i = 0; i < names.size(); ++i) {
    snprintf(name, sizeof name, format, static_cast<int>((i * 7919) % kTotal));  // spread over the index
    names[i] = name;
  }
  size_t i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    orv::FileLocator loc;
    found += orv::FindPackEntry(loc, names[i]) == orv::LOCATED_PACK;
    i = (i + 1) & (names.size() - 1);
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
void BM_FindPackEntryHit200k(benchmark::State& state) { FindOver200k(state, "cg\\ev%06d.png"); }
void BM_FindPackEntryMiss200k(benchmark::State& state) { FindOver200k(state, "cg\\xx%06d.png"); }
BENCHMARK(BM_FindPackEntryHit200k);
BENCHMARK(BM_FindPackEntryMiss200k);

// --- reading 4 MiB ------------------------------------------------------------------

// The reference: what any loader must do at least, a whole-file read() into
// a fresh buffer.
void BM_Reference_Read4MiB(benchmark::State& state) {
  const std::string& path = Folders().PlainFile();
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      state.SkipWithError("open");
      break;
    }
    std::vector<uint8_t> out(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = read(fd, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != kBigEntry) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigEntry));
}

// The engine: LoadDataFile of a stored pack entry (lookup, open, read, check).
void BM_Engine_Read4MiB(benchmark::State& state) {
  if (!MountOnce(Folders().ReadFolder())) {
    state.SkipWithError("mount failed");
    return;
  }
  for (auto _ : state) {
    std::vector<uint8_t> out;
    if (orv::LoadDataFile("ev\\big.png", &out) != 0 || out.size() != kBigEntry) state.SkipWithError("load");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigEntry));
}
BENCHMARK(BM_Reference_Read4MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_Read4MiB)->Unit(benchmark::kMicrosecond);

}  // namespace
