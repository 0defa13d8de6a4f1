// Image decoding at 1920 x 1080: the engine's decoders (buffer allocation,
// checks and conversion included) against the library calls alone, and the
// .ocg decoder with its two parts on one thread against two. Pairs are
// "BM_Reference_X" / "BM_Engine_X"; the main of codec_bench.cpp prints their
// ratios.
#include <benchmark/benchmark.h>
#include <webp/decode.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "graphics/image_decode.h"
#include "graphics/ocg_format.h"
#include "runtime/workers.h"
#include "tests/image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Every fixture, output buffer and byte count below is sized from these two values, with 4 bytes
// per pixel, so a row stride is kW * 4 = 7680 bytes.
constexpr int kW = 1920, kH = 1080;

// One linear congruential step that updates the caller's state in place and returns only the upper
// 24 bits of the new state.
uint32_t Lcg(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// A picture-like BGRA image: gradients, a little noise, soft alpha.
Bytes MakePicture() {
  Bytes px(static_cast<size_t>(kW) * kH * 4);
  uint32_t seed = 7;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      // Masking with 7 gives noise from 0 to 7, added to the blue and green gradients.
      const uint32_t n = Lcg(&seed) & 7;
      p[0] = static_cast<uint8_t>(x / 8 + n);
      p[1] = static_cast<uint8_t>(y / 5 + n);
      p[2] = static_cast<uint8_t>((x + y) / 12);
      // The left half is opaque, and the right half fades linearly: at x = 1919, (1919 - 960) *
      // 255 / 1920 = 127, so alpha reaches 128 at the right edge.
      p[3] = static_cast<uint8_t>(x < kW / 2 ? 255 : 255 - (x - kW / 2) * 255 / kW);
    }
  return px;
}

Bytes EncodeJpeg(const Bytes& bgra) {
  orv::test::JpegOptions options;
  options.quality = 90;
  return orv::test::EncodeJpeg(bgra.data(), kW, kH, 4, JCS_EXT_BGRA, options);
}

struct Fixtures {
  // Members are built in declaration order, so the picture exists before the constructor body
  // encodes it, and the codec table is filled by BindAllCodecs before any encoder from it is
  // called.
  orv::CodecState codecs{};
  Bytes picture = MakePicture();
  Bytes png, jpeg, webp, ocgZlib, ocgSnappy;

  Fixtures() {
    orv::BindAllCodecs(&codecs);
    const orv::CodecBindings& e = codecs.entries;
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream gathers the PNG output in a heap buffer whose pointer and size are valid only
    // after fclose. The bytes are copied into png and the buffer is then freed.
    FILE* f = open_memstream(&buffer, &size);
    // Any encoding failure aborts the process, because every benchmark depends on these shared
    // fixtures.
    if (!f || e.pngWrite(f, picture.data(), kW, kH, kW * 4, true, 6) != 0) std::abort();
    std::fclose(f);
    png.assign(buffer, buffer + size);
    std::free(buffer);
    jpeg = EncodeJpeg(picture);
    // The WebP output is first given the raw picture's size as its capacity. The encoder returns
    // the number of bytes written, zero on failure, and the vector is then shrunk to that count.
    webp.resize(picture.size());
    const uint32_t n = e.webpEncode(picture.data(), webp.data(), static_cast<uint32_t>(webp.size()), kW, kH, 4, 90);
    if (n == 0) std::abort();
    webp.resize(n);
    if (orv::WriteOcg(e, picture.data(), kW, kH, orv::OCG_ZLIB, &ocgZlib) != 0 ||
        orv::WriteOcg(e, picture.data(), kW, kH, orv::OCG_SNAPPY, &ocgSnappy) != 0)
      std::abort();
  }
};

// The function-local static is built once, on first use. Each benchmark calls F() before its timed
// loop, so the encoding work is never measured.
const Fixtures& F() {
  static const Fixtures fixtures;
  return fixtures;
}

// Counts decoded BGRA output, not compressed input: 1920 * 1080 * 4 = 8,294,400 bytes per
// iteration.
void SetBytes(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4); }

// --- PNG ----------------------------------------------------------------------

void BM_Reference_Png1080(benchmark::State& state) {
  const Fixtures& f = F();
  // The reference decodes into one buffer allocated outside the loop, so only the library call is
  // timed.
  Bytes out(f.picture.size());
  for (auto _ : state) {
    if (!orv::test::DecodePngWithLibpng(f.png.data(), f.png.size(), out.data(), kW * 4)) state.SkipWithError("libpng");
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
void BM_Engine_Png1080(benchmark::State& state) {
  const Fixtures& f = F();
  for (auto _ : state) {
    // The image is constructed inside the loop, so the engine's buffer allocation and release fall
    // within each timed iteration.
    orv::DecodedImage image;
    if (orv::DecodePng(f.png.data(), f.png.size(), f.codecs, &image) != 0) state.SkipWithError("DecodePng");
    benchmark::DoNotOptimize(image.pixels.get());
  }
  SetBytes(state);
}

// --- JPEG ---------------------------------------------------------------------

void BM_Reference_Jpeg1080(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.picture.size());
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, f.jpeg.data(), f.jpeg.size());
    jpeg_read_header(&d, TRUE);
    // The output colour space has to be set after jpeg_read_header and before
    // jpeg_start_decompress to take effect.
    d.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      // Each scanline is written straight into its row of out, at output_scanline * kW * 4.
      JSAMPROW row = &out[static_cast<size_t>(d.output_scanline) * kW * 4];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
void BM_Engine_Jpeg1080(benchmark::State& state) {
  const Fixtures& f = F();
  for (auto _ : state) {
    orv::DecodedImage image;
    if (orv::DecodeJpeg(f.jpeg.data(), f.jpeg.size(), &image) != 0) state.SkipWithError("DecodeJpeg");
    benchmark::DoNotOptimize(image.pixels.get());
  }
  SetBytes(state);
}

// --- WebP (lossy) -----------------------------------------------------------------

void BM_Reference_Webp1080(benchmark::State& state) {
  const Fixtures& f = F();
  Bytes out(f.picture.size());
  for (auto _ : state) {
    // Decodes into the caller's buffer with a stride of kW * 4, and returns null on failure.
    if (!WebPDecodeBGRAInto(f.webp.data(), f.webp.size(), out.data(), out.size(), kW * 4))
      state.SkipWithError("WebPDecodeBGRAInto");
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
void BM_Engine_Webp1080(benchmark::State& state) {
  const Fixtures& f = F();
  for (auto _ : state) {
    orv::DecodedImage image;
    if (orv::DecodeWebp(f.webp.data(), f.webp.size(), f.codecs, &image) != 0) state.SkipWithError("DecodeWebp");
    benchmark::DoNotOptimize(image.pixels.get());
  }
  SetBytes(state);
}

// --- .ocg: the two parts on one thread (reference) and on two (engine) -----------

// The two parts on the worker pool: one worker decodes them in order
// (reference), two take one part each (engine).
void DecodeOcgLoop(benchmark::State& state, const Bytes& file, int workers) {
  const Fixtures& f = F();
  orv::WorkerPool pool;
  if (orv::StartWorkers(&pool, workers) != 0) state.SkipWithError("StartWorkers");
  // The context pairs the bound codecs with a job runner over this pool, and that runner is how
  // DecodeOcg spreads its two parts.
  orv::ImageDecodeContext context{&f.codecs, orv::RunJobsOnPool(&pool)};
  for (auto _ : state) {
    orv::DecodedImage image;
    if (orv::DecodeOcg(file.data(), file.size(), context, &image) != 0) state.SkipWithError("DecodeOcg");
    benchmark::DoNotOptimize(image.pixels.get());
  }
  orv::StopWorkers(&pool);
  SetBytes(state);
}
void BM_Reference_OcgZlib1080Threads(benchmark::State& state) { DecodeOcgLoop(state, F().ocgZlib, 1); }
void BM_Engine_OcgZlib1080Threads(benchmark::State& state) { DecodeOcgLoop(state, F().ocgZlib, 2); }
void BM_Reference_OcgSnappy1080Threads(benchmark::State& state) { DecodeOcgLoop(state, F().ocgSnappy, 1); }
void BM_Engine_OcgSnappy1080Threads(benchmark::State& state) { DecodeOcgLoop(state, F().ocgSnappy, 2); }

BENCHMARK(BM_Reference_Png1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Png1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Jpeg1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Jpeg1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Webp1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Webp1080)->Unit(benchmark::kMillisecond);
// The .ocg runs use wall time because the decoding happens on worker threads, whose work the
// calling thread's CPU time would not show.
BENCHMARK(BM_Reference_OcgZlib1080Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_OcgZlib1080Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference_OcgSnappy1080Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_OcgSnappy1080Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
