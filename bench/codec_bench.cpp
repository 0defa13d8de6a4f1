// Costs of the codec entries against direct calls of the same libraries in
// this binary, and of the engine's MurmurHash2 against a plain byte-at-a-time
// reference. Pairs are named "BM_<baseline>_X" / "BM_<measured>_X"; the main
// below prints the time ratio of every pair after the usual table.
#include <benchmark/benchmark.h>
#include <snappy-c.h>
#include <unistd.h>
#include <webp/decode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/hash.h"
#include "storage/codec_bindings.h"
#include "tests/image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each call takes one step of a linear congruential generator and drops the low 8 bits of the
// state, which repeat over short periods. Fixed seeds make every fixture identical on every run.
uint32_t Lcg(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// Text-like data, about as compressible as script and save records.
Bytes MakeCompressible(size_t size) {
  // Fragments are picked at random, and % 7 must match the array length.
  static const char* const kWords[] = {"layer ", "sound ", "script ", "\x82\xa0\x82\xa2 ", "save ", "0123 ", "\n"};
  uint32_t seed = 1;
  Bytes out;
  while (out.size() < size) {
    const char* w = kWords[Lcg(&seed) % 7];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  // The last fragment is cut so the data is exactly size bytes long.
  out.resize(size);
  return out;
}

// A picture-like BGRA image: smooth gradients, a little noise, soft alpha.
Bytes MakePicture(int w, int h) {
  Bytes px(static_cast<size_t>(w) * h * 4);
  uint32_t seed = 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // Noise of 0 to 3 is added to the first two channels. With kSide 512, x / 2 + n can pass 255
      // and then wraps in the 8-bit store.
      uint32_t n = Lcg(&seed) & 3;
      p[0] = static_cast<uint8_t>(x / 2 + n);
      p[1] = static_cast<uint8_t>(y / 2 + n);
      p[2] = static_cast<uint8_t>((x + y) / 4);
      // Alpha is 255 on the left half and falls by one per column on the right: with w = 512, x =
      // 300 gives 211 and x = 511 gives 0.
      p[3] = static_cast<uint8_t>(x < w / 2 ? 255 : 255 - (x - w / 2));
    }
  return px;
}

// Inputs shared by every benchmark, built once.
struct Fixtures {
  // Members are built in declaration order, so raw and picture exist before the constructor body
  // encodes them.
  static constexpr int kSide = 512;
  orv::CodecState codecs{};
  Bytes raw = MakeCompressible(1 << 20);
  Bytes zlib, snappy, png, webp;
  Bytes picture = MakePicture(kSide, kSide);

  Fixtures() {
    // The entries must be bound before any of the calls below go through them.
    orv::BindAllCodecs(&codecs);
    const orv::CodecBindings& e = codecs.entries;
    zlib.resize(compressBound(static_cast<uLong>(raw.size())));
    // n carries the buffer capacity in and the written length out, and each entry reports success
    // as 0. Any failed encoding aborts, so no benchmark runs on a missing fixture.
    uint32_t n = static_cast<uint32_t>(zlib.size());
    if (e.compress(zlib.data(), &n, raw.data(), static_cast<uint32_t>(raw.size()), 6) != 0) std::abort();
    zlib.resize(n);
    // The length bound sizes the buffer, which is then trimmed to what was written.
    snappy.resize(e.snappyCompressedLength(static_cast<uint32_t>(raw.size())));
    n = static_cast<uint32_t>(snappy.size());
    if (e.snappyCompress(raw.data(), static_cast<uint32_t>(raw.size()), snappy.data(), &n) != 0) std::abort();
    snappy.resize(n);
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream collects the PNG in memory; buffer and size are valid only after fclose, and
    // the buffer is released with free.
    FILE* f = open_memstream(&buffer, &size);
    if (!f || e.pngWrite(f, picture.data(), kSide, kSide, kSide * 4, true, 6) != 0) std::abort();
    std::fclose(f);
    png.assign(buffer, buffer + size);
    std::free(buffer);
    // The raw picture size is the WebP output capacity, and a return of 0 means failure.
    webp.resize(picture.size());
    n = e.webpEncode(picture.data(), webp.data(), static_cast<uint32_t>(webp.size()), kSide, kSide, 4, 90);
    if (n == 0) std::abort();
    webp.resize(n);
  }
};

// Construction happens on the first call, which each benchmark makes before its timed loop, so
// building the fixtures is never timed.
const Fixtures& F() {
  static const Fixtures fixtures;
  return fixtures;
}

// --- zlib ----------------------------------------------------------------------

void BM_Direct_ZlibUncompress(benchmark::State& state) {
  const Fixtures& f = F();
  // Both sides of a pair use an output buffer of the same size and report the uncompressed size as
  // bytes processed, so their throughputs compare directly.
  Bytes out(f.raw.size());
  for (auto _ : state) {
    // len is both capacity and result, so it is reset every iteration.
    uLongf len = out.size();
    if (uncompress(out.data(), &len, f.zlib.data(), f.zlib.size()) != Z_OK) state.SkipWithError("uncompress");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}
void BM_Binding_ZlibUncompress(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.raw.size());
  for (auto _ : state) {
    uint32_t len = static_cast<uint32_t>(out.size());
    if (f.codecs.entries.decompress(out.data(), &len, f.zlib.data(), static_cast<uint32_t>(f.zlib.size())) != 0)
      state.SkipWithError("decompress");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}

void BM_Direct_ZlibCompressLevel1(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(compressBound(static_cast<uLong>(f.raw.size())));
  for (auto _ : state) {
    uLongf len = out.size();
    // Both sides compress the same data at level 1.
    if (compress2(out.data(), &len, f.raw.data(), f.raw.size(), 1) != Z_OK) state.SkipWithError("compress2");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}
void BM_Binding_ZlibCompressLevel1(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(compressBound(static_cast<uLong>(f.raw.size())));
  for (auto _ : state) {
    uint32_t len = static_cast<uint32_t>(out.size());
    if (f.codecs.entries.compress(out.data(), &len, f.raw.data(), static_cast<uint32_t>(f.raw.size()), 1) != 0)
      state.SkipWithError("compress");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}

// --- Snappy --------------------------------------------------------------------

void BM_Direct_SnappyUncompress(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.raw.size());
  for (auto _ : state) {
    size_t len = out.size();
    if (snappy_uncompress(reinterpret_cast<const char*>(f.snappy.data()), f.snappy.size(),
                          reinterpret_cast<char*>(out.data()), &len) != SNAPPY_OK)
      state.SkipWithError("snappy_uncompress");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}
void BM_Binding_SnappyUncompress(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.raw.size());
  for (auto _ : state) {
    uint32_t len = static_cast<uint32_t>(out.size());
    if (f.codecs.entries.snappyUncompress(f.snappy.data(), static_cast<uint32_t>(f.snappy.size()), out.data(), &len) !=
        0)
      state.SkipWithError("snappyUncompress");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.raw.size()));
}

// --- PNG (512 x 512 RGBA) --------------------------------------------------------

void BM_Direct_PngDecode512(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.picture.size());
  for (auto _ : state) {
    // The libpng path comes from the test fixtures and writes rows of kSide * 4 bytes.
    if (!orv::test::DecodePngWithLibpng(f.png.data(), f.png.size(), out.data(), Fixtures::kSide * 4))
      state.SkipWithError("libpng");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
void BM_Binding_PngDecode512(benchmark::State& state) {
  const Fixtures& f = F();
  const orv::CodecBindings& e = f.codecs.entries;
  Bytes out(f.picture.size());
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    uint8_t opaque = 0;
    // The binding decodes in three calls: pngBegin reads the header and reports width and height,
    // and pngRead fills h rows of w * 4 bytes. pngEnd runs every iteration, after a failure too.
    if (e.pngBegin(f.png.data(), static_cast<uint32_t>(f.png.size()), &w, &h, &opaque) != 0 ||
        e.pngRead(out.data(), h, w * 4) != 0)
      state.SkipWithError("png");
    e.pngEnd();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

// --- WebP (512 x 512 lossy) -------------------------------------------------------

void BM_Direct_WebpDecode512(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.picture.size());
  for (auto _ : state) {
    // Both sides decode into a caller-owned buffer with the same row stride.
    if (!WebPDecodeBGRAInto(f.webp.data(), f.webp.size(), out.data(), out.size(), Fixtures::kSide * 4))
      state.SkipWithError("WebPDecodeBGRAInto");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
void BM_Binding_WebpDecode512(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.picture.size());
  for (auto _ : state) {
    if (f.codecs.entries.webpDecode(f.webp.data(), static_cast<uint32_t>(f.webp.size()), out.data(),
                                    static_cast<uint32_t>(out.size()), Fixtures::kSide * 4) != 0)
      state.SkipWithError("webpDecode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

// Each Direct benchmark is registered with its Binding partner. The reporter pairs them by name
// alone, so renaming one side drops that ratio.
BENCHMARK(BM_Direct_ZlibUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_ZlibUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_ZlibCompressLevel1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_ZlibCompressLevel1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_SnappyUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_SnappyUncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_PngDecode512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_PngDecode512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_WebpDecode512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_WebpDecode512)->Unit(benchmark::kMicrosecond);

// --- MurmurHash2 ---------------------------------------------------------------

// The reference: MurmurHash2 as written out in its definition, one byte at a
// time, words assembled little-endian by shifts. Not inlined, as the engine's
// call is not either.
[[gnu::noinline]] uint32_t ReferenceMurmurHash2(const uint8_t* p, size_t len) {
  const uint32_t m = 0x5bd1e995;
  // With the default seed 0 used by BM_Engine, the engine's seed ^ len is just len, so both
  // versions start from the same state.
  uint32_t h = static_cast<uint32_t>(len);
  while (len >= 4) {
    uint32_t k = p[0];
    k |= static_cast<uint32_t>(p[1]) << 8;
    k |= static_cast<uint32_t>(p[2]) << 16;
    k |= static_cast<uint32_t>(p[3]) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
    p += 4;
    len -= 4;
  }
  switch (len) {
    case 3:
      h ^= static_cast<uint32_t>(p[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<uint32_t>(p[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= p[0];
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

void BM_Reference_MurmurHash2(benchmark::State& state) {
  const Bytes& data = F().raw;
  const size_t n = static_cast<size_t>(state.range(0));
  // This check runs once, outside timing, so a disagreement between the two hashes shows as an
  // error instead of a ratio.
  if (ReferenceMurmurHash2(data.data(), n) != orv::MurmurHash2(data.data(), n)) state.SkipWithError("differ");
  for (auto _ : state) {
    // Marking the input each iteration keeps the compiler from hoisting the loop-invariant hash
    // out of the loop.
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(ReferenceMurmurHash2(data.data(), n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
void BM_Engine_MurmurHash2(benchmark::State& state) {
  const Bytes& data = F().raw;
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(orv::MurmurHash2(data.data(), n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
// The two sizes are 64 bytes and 64 KiB, both inside the 1 MiB raw data. Each argument gets its
// own name, such as "BM_Engine_MurmurHash2/64", and pairs separately.
BENCHMARK(BM_Reference_MurmurHash2)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_Engine_MurmurHash2)->Arg(64)->Arg(64 << 10);

// --- Ratios ----------------------------------------------------------------------

// The console table, then "ratio X: measured/baseline = r (cpu c)" for each
// pair "BM_Direct_X"/"BM_Binding_X" or "BM_Reference_X"/"BM_Engine_X": r from
// real time per iteration, c from CPU time (steadier on a shared machine);
// the medians when repetitions are asked for.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour is used only when stdout is a terminal.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  // This receives both plain and aggregate runs. Once a median is seen for a name it is kept, and
  // later plain runs no longer overwrite it. Without repetitions, the last plain run wins. Errored
  // runs are left out, so their pair prints nothing.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      // Adjusted times are per iteration in the benchmark's time unit. Both members of a pair
      // share that unit, so the ratio has no unit.
      const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        hasMedian_[name] = true;
        times_[name] = t;
      } else if (!hasMedian_[name]) {
        times_[name] = t;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    static const struct {
      const char *baseline, *measured, *label;
    } kRoles[] = {{"BM_Direct_", "BM_Binding_", "binding/direct"}, {"BM_Reference_", "BM_Engine_", "engine/reference"}};
    for (const auto& role : kRoles) {
      const std::string prefix = role.baseline;
      // times_ is a sorted map, so ratios print in name order within each role. For
      // "BM_Direct_ZlibUncompress" the pair is "ZlibUncompress" and the partner is
      // "BM_Binding_ZlibUncompress".
      for (const auto& [name, baseline] : times_) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string pair = name.substr(prefix.size());
        auto measured = times_.find(role.measured + pair);
        // A missing partner, for example one filtered out, or a zero baseline time skips the pair
        // instead of dividing by zero.
        if (measured == times_.end() || baseline.real <= 0 || baseline.cpu <= 0) continue;
        // A ratio above 1 means the measured side took longer: 1.250 is 25% more time.
        std::printf("ratio %s: %s = %.3f (cpu %.3f)\n", pair.c_str(), role.label, measured->second.real / baseline.real,
                    measured->second.cpu / baseline.cpu);
      }
    }
    std::fflush(stdout);
  }

 private:
  struct Times {
    double real, cpu;
  };
  std::map<std::string, Times> times_;
  std::map<std::string, bool> hasMedian_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not consume ends the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The reporter is the display reporter, so both the table and the ratios go to stdout.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
