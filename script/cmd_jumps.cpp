// The jump commands: goto, routine calls with their values and the return
// with its own, and the test whether a label exists.
#include <string>

#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "script/task.h"
#include "script/variables.h"

namespace orv {
namespace {

// The command whose stack the calls are, and the opener a return misses.
constexpr int kCall = CommandSlot("Call");

// Checked after each evaluation; when it is set, the handler returns -1 without using the value.
bool Quit() { return Runtime().QuitRequested; }

// A label named by a text expression, looked up now: the label, or -1
// after 108180.
int32_t LabelFromText(const ScriptTask& t, const ArgumentDescriptor& d, uint8_t type) {
  // A quit during evaluation returns -1 without a report; an unknown name is reported fatally,
  // with the text as the message argument.
  char buffer[kTextBufferSize];
  size_t n = EvalText(type, buffer, t.view.expressions + d.expressionOffset, d.expressionLength);
  if (Quit()) return -1;
  int32_t label = FindLabel(buffer, n);
  if (label < 0) ReportScriptError(108180, true, {buffer});
  return label;
}

// The label the loader resolved for instruction i, when the table holds
// that number; -1 otherwise, and the name is looked up now.
int32_t ResolvedLabel(const ScriptTask& t, int32_t i) {
  if (!t.view.resolvedLabels) return -1;
  const int32_t label = t.view.resolvedLabels[i];
  return label >= 0 && static_cast<size_t>(label) < Machine().labels.size() ? label : -1;
}

}  // namespace

int8_t CmdGoto() {
  ScriptTask& t = CurrentTask();
  const int32_t i = Machine().currentIndex;
  if (t.view.argumentCounts[i] == 0) return 0;
  const ArgumentDescriptor& d = InstructionDescriptors(t, i)[GotoArg::label];
  int32_t label = ResolvedLabel(t, i);
  // The fallback evaluates the label with the descriptor's own expression type.
  if (label < 0) label = LabelFromText(t, d, d.expressionType);
  if (label < 0) return -1;
  return JumpToLabel(&t, label) == 0 ? 0 : -1;
}

namespace {

// Unpacks three 5-bit counts; the middle one is split, taking the low 3 bits times 4 plus the top
// 2 bits. For example, w 17437 gives 3, 21 and 2; bit 8 is not read.
void DecodeCounts(uint16_t w, uint8_t counts[3]) {
  counts[0] = static_cast<uint8_t>((w >> 3) & 31);
  counts[1] = static_cast<uint8_t>((w & 7) * 4 + (w >> 14));
  counts[2] = static_cast<uint8_t>((w >> 9) & 31);
}

// Evaluates the values of a call or return into the given arrays: argument
// numbers from first (int1) for integers, first + 16 (real1) for reals and
// first + 32 (text1) for texts.
static_assert(CallArg::real1 == CallArg::int1 + kCallValues && CallArg::text1 == CallArg::real1 + kCallValues);
static_assert(ReturnArg::real1 == ReturnArg::int1 + kCallValues && ReturnArg::text1 == ReturnArg::real1 + kCallValues);
// Everything is cleared first, so nothing from an earlier call or return remains. For example,
// argument first + 18 lands as real index 2, and numbers past the 48 slots are skipped.
bool EvaluateValues(const ScriptTask& t, int32_t i, int first, int64_t* ints, double* reals, std::string* texts,
                    CallValueCounts* counts) {
  *counts = CallValueCounts{};
  DecodeCounts(t.view.extraWords[i], counts->count);
  for (int k = 0; k < kCallValues; ++k) {
    ints[k] = 0;
    reals[k] = 0.0;
    texts[k].clear();
  }
  const ArgumentDescriptor* d = InstructionDescriptors(t, i);
  char buffer[kTextBufferSize];
  for (uint8_t a = 0; a < t.view.argumentCounts[i]; ++a) {
    const int number = d[a].argumentNumber - first;
    if (number < 0 || number >= 3 * kCallValues) continue;
    const int kind = number / kCallValues, k = number % kCallValues;
    const uint8_t* code = t.view.expressions + d[a].expressionOffset;
    switch (kind) {
      case 0:
        ints[k] = EvalInteger(d[a].expressionType, code, d[a].expressionLength);
        break;
      case 1:
        reals[k] = EvalReal(d[a].expressionType, code, d[a].expressionLength);
        break;
      default: {
        size_t n = EvalText(d[a].expressionType, buffer, code, d[a].expressionLength);
        texts[k].assign(buffer, n);
      }
    }
    // A quit stops evaluation before the value is marked as given.
    if (Quit()) return false;
    counts->given[kind][k] = 1;
  }
  return true;
}

}  // namespace

int8_t CmdCall() {
  ScriptTask& t = CurrentTask();
  const int32_t i = Machine().currentIndex;
  // The callee's frame sits at callDepth + 1, so kStackDepth - 1 open calls already fill the
  // stack.
  if (t.callDepth >= kStackDepth - 1 || t.callDepth < 0) return ReportStackFull(kCall);
  CallFrame& callee = CallFrameAt(&t, t.callDepth + 1);
  // The values fill the callee's frame before the caller's frame or the depth changes.
  if (!EvaluateValues(t, i, CallArg::int1, callee.integerParameters, callee.realParameters, callee.textParameters,
                      &callee.parameters))
    return -1;
  int32_t label = -1;
  const ArgumentDescriptor* d = InstructionDescriptors(t, i);
  // The label is found by argument number. When it is not resolved, it is evaluated with
  // EVAL_TEXT_INTEGER rather than its own type, unlike CmdGoto.
  for (uint8_t a = 0; a < t.view.argumentCounts[i]; ++a) {
    if (d[a].argumentNumber != CallArg::label) continue;
    label = ResolvedLabel(t, i);
    if (label < 0) label = LabelFromText(t, d[a], EVAL_TEXT_INTEGER);
    if (label < 0) return -1;
    break;
  }
  if (label < 0) return FailCommand(108180, {""});
  CallFrame& caller = CallFrameAt(&t, t.callDepth);
  // The caller's frame keeps where to come back to, plus the block and loop depths that CmdReturn
  // restores.
  caller.returnIndex = i + 1;
  caller.returnScript = t.script;
  caller.callLine = t.view.lines[i];
  caller.callerBlockDepth = static_cast<uint8_t>(t.blockDepth);
  caller.callerRepeatDepth = static_cast<uint8_t>(t.repeatDepth);
  ++t.callDepth;
  // The depth is raised before entering, so the routine runs in the callee's frame.
  return EnterLabel(&t, Machine().labels[label]) == 0 ? 0 : -1;
}

int8_t CmdReturn() {
  MachineState& m = Machine();
  ScriptTask& t = CurrentTask();
  const int32_t i = m.currentIndex;
  // With no call open, the main task reports a return without a call; any other task ends, and the
  // handler returns 1.
  if (t.callDepth <= 0) {
    if (t.main) return ReportUnopened(CurrentSlot(), kCall);
    EndTask(m.currentNode);
    return 1;
  }
  CallFrame& caller = CallFrameAt(&t, t.callDepth - 1);
  // Return values go into the caller's frame, one below the current depth.
  if (!EvaluateValues(t, i, ReturnArg::int1, caller.integerReturns, caller.realReturns, caller.textReturns,
                      &caller.returns))
    return -1;
  --t.callDepth;
  // Restoring the depths drops any blocks and loops opened inside the routine.
  t.blockDepth = static_cast<int8_t>(caller.callerBlockDepth);
  t.repeatDepth = static_cast<int8_t>(caller.callerRepeatDepth);
  // If the caller ran in another script, that script is loaded and made current again before
  // resuming at the saved index.
  if (t.script != caller.returnScript) {
    if (!EnsureScriptLoaded(caller.returnScript)) return -1;
    SwitchTaskScript(&t, caller.returnScript);
  }
  t.instruction = caller.returnIndex;
  return 0;
}

// 1 or 0 into the result element when the label exists.
int8_t CmdLabelExists() {
  if (PrepareArguments() != 0) return -1;
  // Nothing is written unless enable is given.
  if (!ArgGiven(LabelExistsArg::enable)) return 0;
  const ArgumentSlot* target = ArgSlot(LabelExistsArg::result);
  if (!target || target->ResultVariable < 0) return 0;
  const bool found = FindLabel(ArgText(LabelExistsArg::label), ArgTextLength(LabelExistsArg::label)) >= 0;
  const uint16_t var = static_cast<uint16_t>(target->ResultVariable);
  Variable* v = FindVariable(var);
  // A missing variable, or an element outside it, writes nothing.
  if (!v || target->ResultElement < 0 || target->ResultElement >= v->count) return 0;
  // A text result fails the command; a real result gets 1.0 or 0.0.
  if (v->type == VAR_TEXT) return FailCommand(101140, {});
  if (v->type == VAR_REAL) return static_cast<int8_t>(SetElementReal(var, target->ResultElement, found ? 1.0 : 0.0));
  return static_cast<int8_t>(SetElementNumber(var, target->ResultElement, found ? 1 : 0));
}

}  // namespace orv
