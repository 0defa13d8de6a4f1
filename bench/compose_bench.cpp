// Cost of composing eight full-screen layers with alpha (normal mode, opacity
// 256 and 200) with the engine's row kernels, against pixman's OVER of the
// same layers and against memcpy of the same bytes as the bound.
//   BM_Reference_Over_*   pixman, one thread
//   BM_Engine_Over_*      the engine's kernels on one worker, the layers
//                         drawn band by band as the set composition does
//   BM_Engine_Layerwise_* the same, one whole layer after another
//   BM_Reference_Bound_*  memcpy of every layer into the target
//   BM_Engine_Bound_*     the engine's kernels on all workers
// so "ratio Over_…" compares with pixman and "ratio Bound_…" with the copy.
// Every run reports Mpix/s (layer pixels drawn per second). Times are wall
// time; the CPU column is the whole process's (the worker's share included),
// steadier than wall time on a loaded machine.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/compose_rows.h"
#include "runtime/workers.h"

namespace {

using orv::ComposeStripe;

constexpr int kLayers = 8;

struct Scene {
  int w, h;
  std::vector<std::vector<uint32_t>> layers;
  std::vector<uint32_t> target;

  Scene(int width, int height) : w(width), h(height), target(static_cast<size_t>(width) * height) {
    uint32_t seed = 5;
    for (int l = 0; l < kLayers; ++l) {
      std::vector<uint32_t> px(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          seed = seed * 1664525u + 1013904223u;
          // Soft alpha across the picture with opaque and clear bands; colour
          // bytes never above alpha, so pixman reads valid premultiplied data.
          const int band = (x + l * 97) % 512;
          const uint32_t a = band < 128 ? 255 : (band < 192 ? 0 : (band - 192) * 255 / 320);
          const uint32_t b = (x + (seed >> 28)) % 256 * a / 255, g = y % 256 * a / 255, r = (x + y) / 2 % 256 * a / 255;
          px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
      layers.push_back(std::move(px));
    }
  }
};

Scene& SceneOf(int w, int h) {
  static std::unique_ptr<Scene> s720, s1080;
  auto& s = h == 720 ? s720 : s1080;
  if (!s) s = std::make_unique<Scene>(w, h);
  return *s;
}

void ReportRate(benchmark::State& state, const Scene& s) {
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLayers * s.w * s.h / 1e6,
                                                benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLayers * s.w * s.h * 4);
}

void Pixman(benchmark::State& state, int w, int h, int opacity) {
  Scene& s = SceneOf(w, h);
  const int stride = w * 4;
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, s.target.data(), stride);
  std::vector<pixman_image_t*> src;
  for (auto& l : s.layers) src.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, l.data(), stride));
  pixman_image_t* mask = nullptr;
  if (opacity < 256) {
    const pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(opacity * 65535 / 256)};
    mask = pixman_image_create_solid_fill(&c);
  }
  for (auto _ : state)
    for (pixman_image_t* l : src) pixman_image_composite32(PIXMAN_OP_OVER, l, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
  benchmark::DoNotOptimize(s.target.data());
  if (mask) pixman_image_unref(mask);
  for (pixman_image_t* l : src) pixman_image_unref(l);
  pixman_image_unref(dst);
  ReportRate(state, s);
}

// The layers as the engine's set composition hands them over: one list,
// drawn band by band (banded), or one ComposeRows call per layer.
void Engine(benchmark::State& state, int w, int h, int opacity, int workers, bool banded) {
  Scene& s = SceneOf(w, h);
  orv::SelectPixelKernels(true, true);
  orv::WorkerPool pool;
  if (orv::StartWorkers(&pool, workers) != 0) {
    state.SkipWithError("no workers");
    return;
  }
  ComposeStripe st{};
  st.job = orv::JOB_ALPHA;
  st.mode = orv::BLEND_NORMAL;
  st.opacity = opacity;
  st.dst = reinterpret_cast<uint8_t*>(s.target.data());
  st.dstStride = w * 4;
  st.srcStride = w * 4;
  st.rows = h;
  st.count = w;
  std::vector<ComposeStripe> list;
  for (auto& l : s.layers) {
    st.src = reinterpret_cast<const uint8_t*>(l.data());
    list.push_back(st);
  }
  for (auto _ : state) {
    if (banded) {
      orv::ComposeStripeList(&pool, list.data(), static_cast<int32_t>(list.size()));
    } else {
      for (const ComposeStripe& one : list) orv::ComposeRows(&pool, one);
    }
  }
  benchmark::DoNotOptimize(s.target.data());
  state.counters["workers"] = workers;
  ReportRate(state, s);
}

void Memcpy(benchmark::State& state, int w, int h) {
  Scene& s = SceneOf(w, h);
  for (auto _ : state)
    for (auto& l : s.layers) std::memcpy(s.target.data(), l.data(), l.size() * 4);
  benchmark::DoNotOptimize(s.target.data());
  ReportRate(state, s);
}

bool RegisterAll() {
  const int all = static_cast<int>(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);
  const int workers = all > orv::MAX_WORKERS ? orv::MAX_WORKERS : all;
  const struct { int w, h; } kSizes[] = {{1280, 720}, {1920, 1080}};
  for (const auto& size : kSizes)
    for (int opacity : {256, 200}) {
      const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_o" + std::to_string(opacity);
      const int w = size.w, h = size.h;
      benchmark::RegisterBenchmark(("BM_Reference_Over_" + tag).c_str(),
                                   [=](benchmark::State& st) { Pixman(st, w, h, opacity); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("BM_Engine_Over_" + tag).c_str(),
                                   [=](benchmark::State& st) { Engine(st, w, h, opacity, 1, true); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("BM_Engine_Layerwise_" + tag).c_str(),
                                   [=](benchmark::State& st) { Engine(st, w, h, opacity, 1, false); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("BM_Reference_Bound_" + tag).c_str(),
                                   [=](benchmark::State& st) { Memcpy(st, w, h); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
      benchmark::RegisterBenchmark(("BM_Engine_Bound_" + tag).c_str(),
                                   [=](benchmark::State& st) { Engine(st, w, h, opacity, workers, true); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    }
  return true;
}

const bool g_registered = RegisterAll();

}  // namespace
