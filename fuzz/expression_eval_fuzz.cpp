// Fuzz target for the expression evaluator: random byte code through every
// entry point, in declaration mode or not, against a small variable table
// (user integer, real and text arrays, and system variables including the
// reference readers 50, 52 and 70). Every input must end cleanly, with a
// text result of at most 4095 bytes, and the reference state must name a
// variable inside the table.
//
// Input: byte 0 selects the entry (bits 0-1), the expression type (bits
// 2-4, so 0-7 including invalid types) and declaration mode (bit 5); the
// rest is the byte code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/expression_eval.h"

namespace {

using namespace orv;

constexpr uint16_t kHighest = 1005;

struct Var {
  uint16_t number;
  uint8_t type;
  uint32_t dimCount;
  int64_t dims[3];
  int64_t count;
};
const Var kVars[] = {
    {1000, VAR_INTEGER, 1, {4}, 4},
    {1001, VAR_REAL, 2, {2, 3}, 6},
    {1002, VAR_TEXT, 1, {3}, 3},
    {1003, VAR_INTEGER, 3, {2, 2, 2}, 8},
    {1005, VAR_TEXT, 1, {1}, 1},
    {10, VAR_REAL, 1, {1}, 1},
    {12, VAR_TEXT, 1, {9}, 9},
    {50, VAR_INTEGER, 1, {1}, 1},
    {52, VAR_TEXT, 1, {1}, 1},
    {70, VAR_INTEGER, 1, {1}, 1},
    {144, VAR_INTEGER, 2, {16, 32}, 512},
};

const Var* Find(uint16_t n) {
  for (const Var& v : kVars)
    if (v.number == n) return &v;
  return nullptr;
}

void Require(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "expression_eval_fuzz: %s\n", what);
  abort();
}

// User elements must arrive inside the variable.
void CheckUserElement(uint16_t number, int64_t element) {
  if (number < 1000) return;
  const Var* v = Find(number);
  Require(v != nullptr, "read of a user variable that does not exist");
  Require(element >= 0 && element < v->count, "user element outside the variable");
}

uint8_t Type(void*, uint16_t n) {
  if (n > kHighest) return VAR_OUTSIDE;
  const Var* v = Find(n);
  return v ? v->type : uint8_t{VAR_EMPTY};
}
uint32_t Dimensions(void*, uint16_t n, int64_t sizes[kMaxDimensions]) {
  const Var* v = Find(n);
  if (!v) return 0;
  for (uint32_t j = 0; j < v->dimCount; ++j) sizes[j] = v->dims[j];
  return v->dimCount;
}
// Reference readers: the high part names a user variable.
const Var* Referenced(int64_t e, int64_t* index) {
  uint64_t u = static_cast<uint64_t>(e);
  *index = static_cast<int64_t>(u & 0xFFFFFFFFu);
  if ((u >> 32) < 1000 || (u >> 32) > kHighest) return nullptr;
  const Var* v = Find(static_cast<uint16_t>(u >> 32));
  return v && *index < v->count ? v : nullptr;
}
int64_t ReadInteger(void*, uint16_t n, int64_t e) {
  CheckUserElement(n, e);
  int64_t index;
  if (n == 50) {
    if (const Var* v = Referenced(e, &index)) {
      RecordVariableReference(v->number, index);
      return index * 3;
    }
    return 0;
  }
  if (n == 70) {
    const Var* v = Referenced(e, &index);
    return v ? v->type : 0;
  }
  return e * 7 - 3;
}
double ReadReal(void*, uint16_t n, int64_t e) {
  CheckUserElement(n, e);
  return static_cast<double>(e) / 4.0;
}
size_t ReadText(void*, uint16_t n, int64_t e, char* out) {
  CheckUserElement(n, e);
  int64_t index;
  if (n == 52 && !Referenced(e, &index)) {
    out[0] = 0;
    return 0;
  }
  if (n == 1005) {  // the longest text a variable gives
    memset(out, 'z', kMaxTextLength);
    out[kMaxTextLength] = 0;
    return kMaxTextLength;
  }
  int len = snprintf(out, kTextBufferSize, "t%lld", static_cast<long long>(e));
  return len < 0 ? 0 : static_cast<size_t>(len);
}

bool Setup() {
  ResetEngineState();
  Reports().showDialog = [](std::string_view) {};
  VariableAccess a;
  a.type = Type;
  a.dimensions = Dimensions;
  a.readInteger = ReadInteger;
  a.readReal = ReadReal;
  a.readText = ReadText;
  SetVariableAccess(a);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const uint8_t* code = data + 1;
  const size_t length = size - 1;
  const uint8_t type = (control >> 2) & 7;
  Runtime().QuitRequested = false;
  SetDeclarationMode((control & 0x20) != 0);
  static char text[kTextBufferSize];
  switch (control & 3) {
    case 0:
      EvalInteger(type, code, length);
      break;
    case 1:
      EvalReal(type, code, length);
      break;
    case 2: {
      size_t n = EvalText(type, text, code, length);
      Require(n <= kMaxTextLength && text[n] == 0, "text result too long or not terminated");
      break;
    }
    default: {
      bool constant = false;
      size_t n = EvalTextAtLoad(type, text, code, length, &constant);
      Require(n <= kMaxTextLength && text[n] == 0, "load-time text too long or not terminated");
      Require(constant || n == 0, "a non-constant load-time text must be empty");
      break;
    }
  }
  SetDeclarationMode(false);
  const VariableReference& r = ExpressionReference();
  Require(r.ResultVariable >= -1 && r.ResultVariable <= kHighest, "reference outside the table");
  const ValueStack& st = Expressions().stack;
  Require(st.top <= kStackSlots && st.nextText >= 1 && st.nextText <= kTextBuffers + 1, "stack state out of range");
  return 0;
}
