// Cost of presenting a 1280x720 picture on a 1920x1080 screen with the
// bilinear CPU scaler (goal: 120 frames/s), on one worker and on all of
// them, against pixman's bilinear scaling of the same images on one thread.
//   BM_Reference_Bilinear720To1080   pixman, PIXMAN_OP_SRC, bilinear filter
//   BM_Engine_Bilinear720To1080      ScaleBilinear on one worker
//   BM_Engine_Bilinear720To1080_All  ScaleBilinear on all workers
// Every run reports frames/s.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/workers.h"
#include "window/scalers.h"

namespace {

constexpr int kSrcW = 1280, kSrcH = 720, kDstW = 1920, kDstH = 1080;

struct Frame {
  std::vector<uint32_t> src, dst;
  // The source is filled with a 32-bit linear congruential sequence seeded with 9, so every run
  // scales the same pixels; OR-ing in the top byte makes each pixel's alpha fully opaque.
  Frame() : src(static_cast<size_t>(kSrcW) * kSrcH), dst(static_cast<size_t>(kDstW) * kDstH) {
    uint32_t seed = 9;
    for (auto& p : src) {
      seed = seed * 1664525u + 1013904223u;
      p = seed | 0xFF000000u;
    }
  }
};

Frame& TheFrame() {
  // The function-local static builds and fills both buffers once, on the first benchmark that
  // asks, so the filling cost stays outside every timed loop and all three benchmarks scale the
  // same picture.
  static Frame f;
  return f;
}

void ReportFrames(benchmark::State& state) {
  // kIsRate divides the iteration count by elapsed time, and with UseRealTime that is wall time;
  // 240 iterations in 2 s report 120 frames/s.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Pixman(benchmark::State& state) {
  Frame& f = TheFrame();
  // The row stride is width times 4 bytes because a8r8g8b8 holds one 32-bit pixel; pixman draws
  // straight into the Frame vectors.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSrcW, kSrcH, f.src.data(), kSrcW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDstW, kDstH, f.dst.data(), kDstW * 4);
  pixman_transform_t t;
  // The transform maps destination coordinates back into the source, so the factor is source over
  // destination: 1280/1920 = 720/1080 ≈ 0.667.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double{kSrcW} / kDstW),
                              pixman_double_to_fixed(double{kSrcH} / kDstH));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kDstW, kDstH);
  benchmark::DoNotOptimize(f.dst.data());
  pixman_image_unref(src);
  pixman_image_unref(dst);
  ReportFrames(state);
}

void Engine(benchmark::State& state, int workers) {
  Frame& f = TheFrame();
  orv::WorkerPool pool;
  if (orv::StartWorkers(&pool, workers) != 0) {
    state.SkipWithError("workers did not start");
    return;
  }
  // Each iteration scales the whole frame through the pool started above; the pool is stopped only
  // after the timed loop ends.
  for (auto _ : state)
    orv::ScaleBilinear(f.dst.data(), f.src.data(), 0, 0, (kSrcW - 1) * 100, (kSrcH - 1) * 100, kSrcW, kSrcH,
                       kDstW * 100, kDstH * 100, &pool);
  benchmark::DoNotOptimize(f.dst.data());
  orv::StopWorkers(&pool);
  ReportFrames(state);
}

bool RegisterAll() {
  const unsigned hc = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown, which falls back to 1 worker; larger
  // counts are capped at MAX_WORKERS.
  const int all = hc == 0 ? 1 : (hc > orv::MAX_WORKERS ? orv::MAX_WORKERS : static_cast<int>(hc));
  benchmark::RegisterBenchmark("BM_Reference_Bilinear720To1080", Pixman)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_Engine_Bilinear720To1080", [](benchmark::State& st) { Engine(st, 1); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  // The capture copies all into the lambda, so the count survives after RegisterAll returns.
  benchmark::RegisterBenchmark("BM_Engine_Bilinear720To1080_All", [=](benchmark::State& st) { Engine(st, all); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}

// The initializer runs during static initialization, before main, which registers the benchmarks;
// the flag itself is never read.
const bool g_registered = RegisterAll();

}  // namespace
