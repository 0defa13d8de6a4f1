// The variable commands: assignment with operators 0-8 to an element, a
// whole variable or a writable system variable, and the integer, real and
// text declarations.
#include <array>
#include <cstring>

#include "format/system_variables.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/script_state.h"
#include "script/variables.h"

namespace orv {
namespace {

// Message numbers for ReportScriptError; kErrBadInstruction goes out with the instruction slot and
// the argument count, argument number or operator that failed.
constexpr int32_t kErrWrongKind = 101140;
constexpr int32_t kErrReadOnly = 101150;
constexpr int32_t kErrNoVariable = 108010;
constexpr int32_t kErrIndirectKind = 108230;
constexpr int32_t kErrBadInstruction = 900030;

// ---- assignment operators -------------------------------------------------

double CombineReal(uint8_t op, double a, double b) {
  // Operators 0-4 work on the doubles, with 4 keeping a when b is 0.0. Operators 5 and above
  // truncate both sides and use the integer rule, so op 6 on 7.9 and 2.2 becomes CombineInteger(6,
  // 7, 2), turned back into a double.
  switch (op) {
    case 0:
      return b;
    case 1:
      return a + b;
    case 2:
      return a - b;
    case 3:
      return a * b;
    case 4:
      return b == 0.0 ? a : a / b;
    case 5:
      // A divisor that truncates to 0 would divide by zero: kept like 0.0.
      if (b == 0.0 || TruncateToInteger(b) == 0) return a;
      // Operator 5 with a usable divisor joins the integer path: 7.5 and 2.4 go in as 7 and 2.
      [[fallthrough]];
    default:
      return static_cast<double>(CombineInteger(op, TruncateToInteger(a), TruncateToInteger(b)));
  }
}

// Evaluates a raw expression; false when the evaluation made a fatal report.
struct Expression {
  // Where an expression lies: type is the byte handed to the Eval functions, and code points at
  // length bytes that the struct does not own.
  uint8_t type = 1;
  const uint8_t* code = nullptr;
  uint32_t length = 0;
};

// Compares the quit flag sampled before an evaluation with its value now. Only a quit raised by
// that evaluation counts, so one already pending does not fail every later step.
bool Failed(bool quitBefore) { return !quitBefore && Runtime().QuitRequested; }

// Applies op with the value of `value` to element `element` of user
// variable `number` (an element outside is left alone).
int AssignElement(uint16_t number, int64_t element, uint8_t op, const Expression& value) {
  Variable* v = FindVariable(number);
  if (!v || v->type == VAR_EMPTY) return ReportScriptError(kErrNoVariable, true, {static_cast<int>(number)});
  // The value is evaluated before ElementOf runs. ElementOf then checks the element and gives the
  // variable; a null result leaves the variable unchanged and still returns 0.
  const bool quit = Runtime().QuitRequested;
  switch (v->type) {
    case VAR_INTEGER: {
      int64_t b = EvalInteger(value.type, value.code, value.length);
      if (Failed(quit)) return -1;
      v = ElementOf(number, element);
      if (v) v->integers[element] = CombineInteger(op, v->integers[element], b);
      return 0;
    }
    case VAR_REAL: {
      double b = EvalReal(value.type, value.code, value.length);
      if (Failed(quit)) return -1;
      v = ElementOf(number, element);
      if (v) v->reals[element] = CombineReal(op, v->reals[element], b);
      return 0;
    }
    default: {
      // A text element takes only operator 0, which replaces, and operator 1, which appends; any
      // other operator is reported.
      if (op > 1) return ReportScriptError(kErrWrongKind, true);
      // The value goes into the upper half, so an append can build the current text plus the value
      // in the lower half: "ab" then "cd" gives "abcd", length 4.
      char buffer[kTextBufferSize * 2];
      size_t n = EvalText(value.type, buffer + kTextBufferSize, value.code, value.length);
      if (Failed(quit)) return -1;
      v = ElementOf(number, element);
      if (!v) return 0;
      if (op == 0) return SetElementText(number, element, buffer + kTextBufferSize, n);
      // Append only while the result stays below 4096 bytes.
      size_t have = strlen(v->texts.Get(element));
      // When the sum reaches the buffer size nothing is appended and 0 is returned: 4000 bytes
      // held plus 100 new leaves the element as it was.
      if (have + n >= kTextBufferSize) return 0;
      memcpy(buffer, v->texts.Get(element), have);
      memcpy(buffer + have, buffer + kTextBufferSize, n);
      return SetElementText(number, element, buffer, have + n);
    }
  }
}

// Per system variable: the type an assignment stores, 0 when it takes none
// (the shared table's writable rows).
constexpr std::array<uint8_t, kSystemVariableCount> MakeWritableTypes() {
  // Rows cover the numbers first..last. Read-only rows, and numbers that no row covers, keep 0,
  // which AssignSystem treats as not writable.
  std::array<uint8_t, kSystemVariableCount> types{};
  for (const SystemVariableKind& k : kSystemVariableKinds)
    for (uint32_t n = k.first; n <= k.last; ++n) types[n] = k.writable ? k.type : 0;
  return types;
}
constexpr std::array<uint8_t, kSystemVariableCount> kWritableTypes = MakeWritableTypes();
// AssignSystem stores integers and texts only.
constexpr bool NoWritableReal() {
  for (uint8_t type : kWritableTypes)
    if (type == VARIABLE_REAL) return false;
  return true;
}
static_assert(NoWritableReal(), "a writable system variable is an integer or a text");
// Both check n against the table first, so a number past it is reported as read-only instead of
// indexing outside kWritableTypes.
bool WritableSystemInteger(uint16_t n) { return n < kSystemVariableCount && kWritableTypes[n] == VARIABLE_INTEGER; }
bool WritableSystemText(uint16_t n) { return n < kSystemVariableCount && kWritableTypes[n] == VARIABLE_TEXT; }

int AssignSystem(uint16_t number, int64_t element, uint8_t op, const Expression& value) {
  // Reference variables come first. Their element is a reference number, and Referenced resolves
  // it to a user variable and element whose type must match the row's.
  const bool quit = Runtime().QuitRequested;
  const ReferenceVariableKind* through = FindReferenceVariableKind(number);
  if (through && through->writable) {
    const uint8_t want = through->type;
    uint16_t target;
    int64_t targetElement;
    Variable* v = Referenced(element, &target, &targetElement);
    // With no resolved element, the high 32 bits of element are taken as the user variable number,
    // as ReferenceNumber builds them: 0x0000123400000005 names variable 0x1234, element 5.
    if (!v) {
      // An existing variable of the right type with the element outside: unchanged.
      Variable* whole =
          element >> 32 >= kFirstUserVariable && element >> 32 <= 0xFFFF ? FindVariable(element >> 32) : nullptr;
      if (whole && whole->type == want) return 0;
      return ReportScriptError(kErrIndirectKind, true);
    }
    if (v->type != want) return ReportScriptError(kErrIndirectKind, true);
    // The write goes through AssignElement, so an indirect target follows the same operator and
    // text rules as a direct one.
    return AssignElement(target, targetElement, op, value);
  }
  // The writers are callbacks. The value is still evaluated when a callback is absent; the write
  // then does nothing and returns 0.
  const SystemVariableWriters& w = Variables().systemWriters;
  if (WritableSystemInteger(number)) {
    int64_t b = EvalInteger(value.type, value.code, value.length);
    if (Failed(quit)) return -1;
    return w.writeInteger ? w.writeInteger(w.context, number, element, op, b) : 0;
  }
  if (WritableSystemText(number)) {
    char buffer[kTextBufferSize];
    size_t n = EvalText(value.type, buffer, value.code, value.length);
    if (Failed(quit)) return -1;
    return w.writeText ? w.writeText(w.context, number, element, op, buffer, n) : 0;
  }
  return ReportScriptError(kErrReadOnly, true, {static_cast<int>(number)});
}

// The three declarations differ in the type only; each names its own target
// and initial value arguments.
int8_t Declare(uint8_t type, int targetArgument, int valueArgument) {
  // The target is evaluated in declaration mode, where naming a variable only records it and its
  // index values as dimensions. The mode is switched off again before anything else is evaluated.
  if (PrepareArguments() != 0) return -1;
  Expression target, value;
  if (!ArgRaw(targetArgument, &target.code, &target.length, &target.type)) return 0;  // nothing named
  const bool quit = Runtime().QuitRequested;
  SetDeclarationMode(true);
  EvalInteger(target.type, target.code, target.length);
  SetDeclarationMode(false);
  if (Failed(quit)) return -1;
  // The recorded reference names the declared variable; a negative number means the target named
  // none, so nothing is declared.
  const int32_t number = ExpressionReference().ResultVariable;
  if (number < 0) return 0;
  // The dimensions must be read before the initial value is evaluated, because every evaluation
  // resets the recorded dimension count to 0.
  int64_t dims[kMaxDimensions];
  uint32_t d = DeclaredDimensions(dims);
  if (d == 0) {  // a scalar is one dimension of 1
    d = 1;
    dims[0] = 1;
  }
  // Without an initial value, the variable starts at 0, 0.0 or an empty text.
  const bool given = ArgRaw(valueArgument, &value.code, &value.length, &value.type);
  const uint16_t n = static_cast<uint16_t>(number);
  int rc;
  if (type == VAR_INTEGER) {
    int64_t x = given ? EvalInteger(value.type, value.code, value.length) : 0;
    rc = Failed(quit) ? -1 : DefineInteger(n, static_cast<uint8_t>(d), dims, x);
  } else if (type == VAR_REAL) {
    double x = given ? EvalReal(value.type, value.code, value.length) : 0.0;
    rc = Failed(quit) ? -1 : DefineReal(n, static_cast<uint8_t>(d), dims, x);
  } else {
    char buffer[kTextBufferSize] = "";
    size_t len = given ? EvalText(value.type, buffer, value.code, value.length) : 0;
    rc = Failed(quit) ? -1 : DefineText(n, static_cast<uint8_t>(d), dims, buffer, len);
  }
  return static_cast<int8_t>(rc);
}

}  // namespace

int8_t CmdAssign() {
  // The operands are read in place rather than through PrepareArguments: the
  // compiler writes the target and the value as the first two descriptors,
  // in argument order.
  static_assert(AssignArg::target == 0 && AssignArg::value == 1, "descriptor k carries argument k");
  const CurrentInstruction& in = Interpreter().instruction;
  // Both operand descriptors and the expression bytes must be present; otherwise the slot and the
  // argument count are reported.
  if (in.argumentCount < 2 || !in.descriptors || !in.expressions)
    return static_cast<int8_t>(
        ReportScriptError(kErrBadInstruction, true, {in.slot, static_cast<int64_t>(in.argumentCount)}));
  Expression e[2];
  for (int i : {AssignArg::target, AssignArg::value}) {
    const ArgumentDescriptor& d = in.descriptors[i];
    // Offset and length are summed in 64 bits, so a large offset plus a length cannot wrap below
    // expressionSize.
    if (static_cast<uint64_t>(d.expressionOffset) + d.expressionLength > in.expressionSize)
      return static_cast<int8_t>(
          ReportScriptError(kErrBadInstruction, true, {in.slot, static_cast<int>(d.argumentNumber)}));
    e[i] = {d.expressionType, in.expressions + d.expressionOffset, d.expressionLength};
  }
  const Expression& target = e[AssignArg::target];
  const Expression& value = e[AssignArg::value];
  // The operator is carried by the target's descriptor; any value above 8 is reported with it.
  const uint8_t op = in.descriptors[AssignArg::target].argOperator;
  if (op > 8) return static_cast<int8_t>(ReportScriptError(kErrBadInstruction, true, {in.slot, static_cast<int>(op)}));

  const bool quit = Runtime().QuitRequested;
  Variables().evaluatingTarget = true;
  EvalInteger(target.type, target.code, target.length);
  Variables().evaluatingTarget = false;
  if (Failed(quit)) return -1;
  // Copied, because evaluating the value resets the shared reference that ExpressionReference
  // returns.
  const VariableReference r = ExpressionReference();
  if (r.ResultVariable < 0) return 0;  // no variable named: nothing to assign
  const uint16_t number = static_cast<uint16_t>(r.ResultVariable);

  // System numbers go to AssignSystem and an element reference goes to AssignElement. Only a
  // whole-variable target falls through to the code below.
  if (number < kFirstUserVariable) return static_cast<int8_t>(AssignSystem(number, r.ResultElement, op, value));
  if (!r.IsAssignTarget) return static_cast<int8_t>(AssignElement(number, r.ResultElement, op, value));

  Variable* v = FindVariable(number);
  if (!v || v->type == VAR_EMPTY)
    return static_cast<int8_t>(ReportScriptError(kErrNoVariable, true, {static_cast<int>(number)}));
  int rc;
  // A whole-variable assignment ignores the operator: the value is evaluated by the variable's
  // type and handed to the matching SetWhole call.
  if (v->type == VAR_INTEGER) {
    int64_t x = EvalInteger(value.type, value.code, value.length);
    rc = Failed(quit) ? -1 : SetWholeInteger(number, x);
  } else if (v->type == VAR_REAL) {
    double x = EvalReal(value.type, value.code, value.length);
    rc = Failed(quit) ? -1 : SetWholeReal(number, x);
  } else {
    char buffer[kTextBufferSize];
    size_t n = EvalText(value.type, buffer, value.code, value.length);
    rc = Failed(quit) ? -1 : SetWholeText(number, buffer, n);
  }
  return static_cast<int8_t>(rc);
}

int8_t CmdDeclareInt() { return Declare(VAR_INTEGER, DeclareIntArg::target, DeclareIntArg::initial_value); }
int8_t CmdDeclareReal() { return Declare(VAR_REAL, DeclareRealArg::target, DeclareRealArg::initial_value); }
int8_t CmdDeclareText() { return Declare(VAR_TEXT, DeclareTextArg::target, DeclareTextArg::initial_value); }

}  // namespace orv
