// Evaluations per second of small integer expressions, the kind a script
// loop runs on every pass: `i + 1`, `s + i % 7` and a comparison, with the
// variables read through an installed variable table. The results feed
// back into the variables, as the assignments of such a loop would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/engine_state.h"
#include "format/expression_code.h"
#include "script/expression_eval.h"

namespace {

using namespace orv;

constexpr uint16_t kI = 1000;
constexpr uint16_t kS = 1001;
int64_t g_values[2] = {0, 0};

uint8_t BenchType(void*, uint16_t number) { return number == kI || number == kS ? VAR_INTEGER : VAR_OUTSIDE; }
uint32_t BenchDimensions(void*, uint16_t, int64_t sizes[kMaxDimensions]) {
  sizes[0] = 1;
  return 1;
}
int64_t BenchRead(void*, uint16_t number, int64_t) { return g_values[number - kI]; }

void Install() {
  VariableAccess a;
  a.type = BenchType;
  a.dimensions = BenchDimensions;
  a.readInteger = BenchRead;
  SetVariableAccess(a);
}

struct Code {
  std::vector<uint8_t> bytes;
  Code& Op(uint8_t opcode, std::initializer_list<uint8_t> operand = {}) {
    bytes.push_back(opcode);
    bytes.push_back(static_cast<uint8_t>(operand.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), operand);
    return *this;
  }
  Code& Read(uint16_t number) {
    return Op(EXPR_READ, {0, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)});
  }
};

// i = i + 1
void BM_Engine_IncrementI(benchmark::State& state) {
  Install();
  const Code c = Code().Read(kI).Op(EXPR_INT8, {1}).Op(EXPR_ADD);
  for (auto _ : state) g_values[0] = EvalInteger(1, c.bytes.data(), c.bytes.size());
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Engine_IncrementI);

// s = s + i % 7
void BM_Engine_SumModulo(benchmark::State& state) {
  Install();
  g_values[0] = 12345;
  const Code c = Code().Read(kS).Read(kI).Op(EXPR_INT8, {7}).Op(EXPR_MOD).Op(EXPR_ADD);
  for (auto _ : state) g_values[1] = EvalInteger(1, c.bytes.data(), c.bytes.size());
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Engine_SumModulo);

// i < 1000000
void BM_Engine_Comparison(benchmark::State& state) {
  Install();
  const Code c = Code().Read(kI).Op(EXPR_INT32, {0x40, 0x42, 0x0F, 0x00}).Op(EXPR_LT);
  for (auto _ : state) benchmark::DoNotOptimize(EvalInteger(1, c.bytes.data(), c.bytes.size()));
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Engine_Comparison);

// A text expression: "n=" + str(i), which takes two text buffers.
void BM_Engine_TextConcat(benchmark::State& state) {
  Install();
  const Code c = Code().Op(EXPR_TEXT, {'"', 'n', '=', '"'}).Read(kI).Op(EXPR_TO_TEXT).Op(EXPR_ADD);
  char out[kTextBufferSize];
  for (auto _ : state) benchmark::DoNotOptimize(EvalText(3, out, c.bytes.data(), c.bytes.size()));
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Engine_TextConcat);

}  // namespace
