// Name lookup in a full set: a set of 4,096 children against a set of 16,
// so the ratio shows how lookup grows with the set (a bucket jump and a
// binary search, not a walk of the children).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/name_tree.h"

namespace orv {
namespace {

void Lookups(benchmark::State& state, int children) {
  NameTree tree;
  std::vector<std::string> paths;
  int error = 0;
  CreateNode(tree, "W0", NODE_SET, 1, &error);
  for (int k = 0; k < children; ++k) {
    paths.push_back("W0/layer" + std::to_string(k));
    CreateNode(tree, paths.back(), NODE_LEAF, k, &error);
  }
  size_t next = 0;
  for (auto _ : state) {
    NameNode* n = FindNode(tree, paths[next], NODE_LEAF);
    benchmark::DoNotOptimize(n);
    if (++next == paths.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Reference_FindNode(benchmark::State& state) { Lookups(state, 16); }
BENCHMARK(BM_Reference_FindNode);

void BM_Engine_FindNode(benchmark::State& state) { Lookups(state, MAX_SET_CHILDREN); }
BENCHMARK(BM_Engine_FindNode);

}  // namespace
}  // namespace orv
