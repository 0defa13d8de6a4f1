// Assignment speed: a whole 4,000,000-element integer array set through
// CmdAssign against a memset of the same 32 MB (the goal is memset speed),
// and one element write through CmdAssign against the evaluations it needs
// alone (what the command adds on top of the evaluator).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "format/expression_code.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "script/variables.h"

namespace {

using namespace orv;

// The array is 2000 × 2000 = 4,000,000 elements of 8 bytes, the 32 MB both whole-array benchmarks
// write.
constexpr uint16_t kArray = 1000;
constexpr int64_t kCount = 4000000;

struct Code {
  std::vector<uint8_t> bytes;
  // Each expression item is the opcode, the operand length, a zero byte, then the operand;
  // Op(EXPR_INT8, {0}) gives four bytes.
  Code& Op(uint8_t opcode, std::initializer_list<uint8_t> operand = {}) {
    bytes.push_back(opcode);
    bytes.push_back(static_cast<uint8_t>(operand.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), operand);
    return *this;
  }
  Code& Var(uint8_t opcode, uint16_t number) {
    // The number goes in after a zero byte, low byte first: 1000 becomes 0xE8, 0x03.
    return Op(opcode, {0, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)});
  }
};

// An assignment instruction: target, operator, value.
struct Assignment {
  std::vector<uint8_t> expressions;
  ArgumentDescriptor descriptors[2];
  Assignment(const Code& target, uint8_t op, const Code& value) {
    expressions = target.bytes;
    expressions.insert(expressions.end(), value.bytes.begin(), value.bytes.end());
    // The value's bytes follow the target's in expressions, so its descriptor starts at the
    // target's length; the operator goes into the target's descriptor.
    descriptors[0] = {0, 0, 1, op, static_cast<uint32_t>(target.bytes.size()), 0};
    descriptors[1] = {
        1, 0, 1, 0, static_cast<uint32_t>(value.bytes.size()), static_cast<uint32_t>(target.bytes.size())};
    // The current instruction points into this object's arrays, so the Assignment must live,
    // unmoved and uncopied, for every handler call that follows.
    CurrentInstruction& in = Interpreter().instruction;
    in.slot = 53;
    in.argumentCount = 2;
    in.descriptors = descriptors;
    in.expressions = expressions.data();
    in.expressionSize = expressions.size();
  }
};

void Setup() {
  ResetEngineState();
  ResetVariableTable(kArray);
  int64_t dims[] = {2000, 2000};
  // The two dimensions of 2000 give exactly kCount elements.
  DefineInteger(kArray, 2, dims, 0);
}

void BM_Reference_WholeArray(benchmark::State& state) {
  std::unique_ptr<int64_t[]> a(new int64_t[kCount]);
  for (auto _ : state) {
    memset(a.get(), 0, kCount * sizeof(int64_t));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCount * 8);
}
BENCHMARK(BM_Reference_WholeArray)->Unit(benchmark::kMicrosecond);

// array = 0
void BM_Engine_WholeArray(benchmark::State& state) {
  Setup();
  Assignment a(Code().Var(EXPR_TARGET, kArray), 0, Code().Op(EXPR_INT8, {0}));
  for (auto _ : state) {
    // Handler 53 matches the slot set by Assignment; ClobberMemory keeps the compiler from
    // dropping the array stores.
    Interpreter().handlers[53]();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCount * 8);
  // The block is replaced afterwards so the next benchmark starts from fresh engine state.
  ResetEngineState();
}
BENCHMARK(BM_Engine_WholeArray)->Unit(benchmark::kMicrosecond);

// Both indices lie inside the 2000 × 2000 array.
const Code kElement = Code()
                          .Var(EXPR_ELEMENT, kArray)
                          .Op(EXPR_INT16, {0xE8, 0x03})
                          .Op(EXPR_INT16, {0xD2, 0x04})
                          .Op(EXPR_ELEMENT_END);  // array[1000, 1234]

// The two evaluations an element assignment needs, without the command.
void BM_Reference_ElementWrite(benchmark::State& state) {
  Setup();
  const Code value = Code().Op(EXPR_INT8, {1});
  for (auto _ : state) {
    // Only the evaluator's cost is measured here; no element is written.
    benchmark::DoNotOptimize(EvalInteger(1, kElement.bytes.data(), kElement.bytes.size()));
    benchmark::DoNotOptimize(EvalInteger(1, value.bytes.data(), value.bytes.size()));
  }
  ResetEngineState();
}
BENCHMARK(BM_Reference_ElementWrite);

// array[1000, 1234] += 1
void BM_Engine_ElementWrite(benchmark::State& state) {
  Setup();
  Assignment a(kElement, 1, Code().Op(EXPR_INT8, {1}));
  for (auto _ : state) benchmark::DoNotOptimize(Interpreter().handlers[53]());
  // This rate counter reports writes per second of elapsed time.
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ResetEngineState();
}
BENCHMARK(BM_Engine_ElementWrite);

}  // namespace
