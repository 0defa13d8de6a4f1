// Fuzz target for the assembler's expressions. The input is tried as source
// (expression and assignment target): when it compiles, decompiling and
// compiling again must give the same bytes, and a failure must carry a
// message and a column inside the source. It is also tried as byte code:
// whatever decompiles must compile back to exactly the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/expression_compiler.h"

namespace {

using namespace orv::assembler;

// A source name paired with the variable information that both lookups hand back for it.
struct Known {
  const char* name;
  VariableInfo info;
};
const Known kKnown[] = {
    {"a", {1000, ValueType::Integer, 1}}, {"r", {1001, ValueType::Real, 1}},  {"t", {1002, ValueType::Text, 1}},
    {"m", {1003, ValueType::Integer, 2}}, {"e", {1004, ValueType::Real, 8}},  {"名前", {1005, ValueType::Text, 3}},
    {"ref", {50, ValueType::Integer, 1}}, {"s", {10, ValueType::Integer, 1}},
};

// Linear search by exact byte match; an unknown name returns false and leaves *info as it was.
bool Resolve(std::string_view name, VariableInfo* info) {
  for (const auto& k : kKnown) {
    if (name == k.name) {
      *info = k.info;
      return true;
    }
  }
  return false;
}

// Reverse lookup by number; the numbers in kKnown are all distinct, so each maps back to exactly
// one name.
bool Name(uint16_t number, std::string* name, VariableInfo* info) {
  for (const auto& k : kKnown) {
    if (number == k.info.number) {
      *name = k.name;
      *info = k.info;
      return true;
    }
  }
  return false;
}

const VariableResolver kResolver = Resolve;
const VariableNamer kNamer = Name;

// Prints the detail with a length-bounded format because a string_view need not end in a null
// byte, then aborts so the fuzzer records the input.
void Require(bool ok, const char* what, std::string_view detail) {
  if (ok) return;
  fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  abort();
}

int Compile(std::string_view source, bool target, std::vector<uint8_t>* code, std::string* error, size_t* column) {
  return target ? CompileAssignTarget(source, kResolver, code, error, column)
                : CompileExpression(source, kResolver, code, error, column);
}

int Decompile(const uint8_t* code, size_t size, bool target, std::string* source) {
  std::string error;
  return target ? DecompileAssignTarget(code, size, kNamer, source, &error)
                : DecompileExpression(code, size, kNamer, source, &error);
}

void SourceRoundTrip(std::string_view source, bool target) {
  std::vector<uint8_t> code;
  std::string error;
  size_t column = 0;
  if (Compile(source, target, &code, &error, &column) != 0) {
    // Columns count from 1 and may sit one past the end to point at the end of input, so a 5-byte
    // source allows columns 1 to 6.
    Require(!error.empty() && column >= 1 && column <= source.size() + 1, "failure without message or column", error);
    return;
  }
  std::string text;
  Require(Decompile(code.data(), code.size(), target, &text) == 0, "compiled code does not decompile", source);
  std::vector<uint8_t> again;
  Require(Compile(text, target, &again, &error, &column) == 0, "decompiled source does not compile", text);
  Require(again == code, "decompiled source compiles to other bytes", text);
}

void CodeRoundTrip(const uint8_t* data, size_t size, bool target) {
  std::string text;
  if (Decompile(data, size, target, &text) != 0) return;
  std::vector<uint8_t> again;
  std::string error;
  size_t column = 0;
  Require(Compile(text, target, &again, &error, &column) == 0, "decompiled code does not compile", text);
  // The size check keeps memcmp away from the data pointer of an empty vector, which may be null.
  Require(again.size() == size && (size == 0 || memcmp(again.data(), data, size) == 0),
          "decompiled code compiles to other bytes", text);
}

}  // namespace

// Each input is tried both as expression and as assignment target, each time as source text and as
// byte code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  for (bool target : {false, true}) {
    SourceRoundTrip(source, target);
    CodeRoundTrip(data, size, target);
  }
  return 0;
}
