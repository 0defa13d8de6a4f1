// Composition of a whole scene through the layer tree: eight full-screen
// layers with alpha in W0 at 1920x1080, redrawn whole (the reference) and
// redrawn for a 64x64 change (the engine's dirty-rectangle path).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "graphics/compose.h"
#include "graphics/compose_rows.h"
#include "graphics/layers.h"
#include "runtime/report.h"

namespace orv {
namespace {

constexpr int32_t kW = 1920, kH = 1080;

// W0 with eight translucent full-screen layers; returns the first layer.
NameNode* BuildScene() {
  ResetEngineState();
  Reports().showDialog = [](std::string_view) {};
  Runtime().GameScreenWidth = kW;
  Runtime().GameScreenHeight = kH;
  SelectPixelKernels(true, true);
  CreateLayerTree();
  NameNode* first = nullptr;
  for (int k = 0; k < 8; ++k) {
    const std::string path = "W0/layer" + std::to_string(k);
    NameNode* n = CreateLayerNode(path, NODE_LEAF, k + 1);
    LayerRecord* r = RecordOf(n);
    std::unique_ptr<uint8_t[]> px;
    uint64_t bytes = 0;
    AllocPixels(&px, &bytes, kW, kH, false, path);
    for (int64_t i = 0; i < int64_t{kW} * kH; ++i) {
      const uint32_t v = static_cast<uint32_t>(0x80000000u | (i * 2654435761u >> 8 & 0xFFFFFF));
      std::memcpy(px.get() + i * 4, &v, 4);
    }
    SetLayerPixels(r, std::move(px), bytes, kW, kH);
    r->hasAlpha = 1;
    r->opacity = k % 2 ? 200 : 256;
    MarkNodeDirty(n);
    if (!first) first = n;
  }
  ComposeWindow(0);
  ResetComposeFrame();
  return first;
}

void BM_Reference_DirtyRect64(benchmark::State& state) {
  BuildScene();
  NameNode* w0 = Layers().tree.displaySet[0];
  for (auto _ : state) {
    LayerRect whole{0, 0, kW - 1, kH - 1};
    AddDirtyRect(RecordOf(w0), &whole);
    ComposeWindow(0);
    ResetComposeFrame();
  }
  ResetEngineState();
}
BENCHMARK(BM_Reference_DirtyRect64)->Unit(benchmark::kMillisecond);

void BM_Engine_DirtyRect64(benchmark::State& state) {
  BuildScene();
  NameNode* w0 = Layers().tree.displaySet[0];
  for (auto _ : state) {
    LayerRect change{900, 500, 963, 563};
    AddDirtyRect(RecordOf(w0), &change);
    ComposeWindow(0);
    ResetComposeFrame();
  }
  ResetEngineState();
}
BENCHMARK(BM_Engine_DirtyRect64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
