// Argument preparation: the current instruction's descriptors become the
// argument block that handlers read.
#include "script/arguments.h"

#include "runtime/report.h"
#include "script/expression_eval.h"
#include "script/script_state.h"

namespace orv {

InterpreterState* g_interpreterSection = nullptr;
namespace {

// The instruction's descriptors do not fit the command table or the script
// image: byte code the machine cannot run, as the evaluator reports it.
constexpr int32_t kErrBadInstruction = 900030;

ArgumentBlock& Block() { return Interpreter().arguments; }

}  // namespace

int PrepareArguments() {
  InterpreterState& script = Interpreter();
  ArgumentBlock& b = script.arguments;
  const CurrentInstruction& in = script.instruction;
  const int slot = in.slot;
  for (auto& p : b.ArgPosition) p = 0;
  b.argumentCount = 0;

  if (in.argumentCount > MAX_INSTRUCTION_ARGUMENTS || (in.argumentCount > 0 && !in.descriptors))
    return ReportScriptError(kErrBadInstruction, true, {slot, static_cast<int64_t>(in.argumentCount)});
  const auto& commands = script.commands.commands;
  const LoadedCommand* command =
      slot >= 0 && static_cast<size_t>(slot) < commands.size() ? &commands[static_cast<size_t>(slot)] : nullptr;

  b.argumentCount = in.argumentCount;
  for (uint32_t i = 1; i <= in.argumentCount; ++i) {
    const ArgumentDescriptor& d = in.descriptors[i - 1];
    uint8_t j = d.argumentNumber;
    // An argument the table cannot name has no value kind or range.
    if (!command || j >= command->args.size()) return ReportScriptError(kErrBadInstruction, true, {slot, j});
    ArgumentSlot& p = b.positions[i];
    p.argumentNumber = j;
    p.expressionType = d.expressionType;
    p.argOperator = d.argOperator;
    p.expressionLength = d.expressionLength;
    p.expressionOffset = d.expressionOffset;
    p.value = 0;
    p.textLength = 0;
    if (p.text) p.text[0] = 0;  // a kept buffer must not show an earlier instruction's text
    p.raw = nullptr;
    p.ResultVariable = -1;
    p.ResultElement = 0;
    p.IsAssignTarget = false;
    b.ArgPosition[j] = static_cast<uint8_t>(i);

    // 64-bit sum: offset + length cannot wrap.
    if (!in.expressions || static_cast<uint64_t>(d.expressionOffset) + d.expressionLength > in.expressionSize)
      return ReportScriptError(kErrBadInstruction, true, {slot, j});
    const uint8_t* code = in.expressions + d.expressionOffset;

    const LoadedArgument& a = command->args[j];
    switch (a.valueKind) {
      case VALUE_INTEGER:
        p.value = EvalInteger(d.expressionType, code, d.expressionLength);
        break;
      case VALUE_TEXT:
        if (!p.text) p.text = std::make_unique<char[]>(kTextBufferSize);
        p.textLength = EvalText(d.expressionType, p.text.get(), code, d.expressionLength);
        break;
      default:
        p.raw = code;
        continue;  // not evaluated: no reference, no range
    }
    const VariableReference& r = ExpressionReference();
    p.ResultVariable = r.ResultVariable;
    p.ResultElement = r.ResultElement;
    p.IsAssignTarget = r.IsAssignTarget;
    // Ranges are for numbers; the table gives texts none.
    if (a.valueKind == VALUE_INTEGER && CheckArgumentRange(slot, j, a.rangeKind, p.value) != 0) return -1;
  }
  return 0;
}

int CurrentSlot() { return Interpreter().instruction.slot; }

const ArgumentSlot* ArgSlot(int j) {
  if (j < 0 || j >= MAX_ARGUMENT_NUMBERS) return nullptr;
  const ArgumentBlock& b = Block();
  uint8_t i = b.ArgPosition[j];
  return i == 0 || i > b.argumentCount ? nullptr : &b.positions[i];
}

bool ArgGiven(int j) { return ArgSlot(j) != nullptr; }

int64_t ArgInteger(int j) {
  const ArgumentSlot* p = ArgSlot(j);
  return p ? p->value : 0;
}

const char* ArgText(int j) {
  const ArgumentSlot* p = ArgSlot(j);
  return p && p->text ? p->text.get() : "";
}

size_t ArgTextLength(int j) {
  const ArgumentSlot* p = ArgSlot(j);
  return p && p->text ? p->textLength : 0;
}

bool ArgRaw(int j, const uint8_t** code, uint32_t* length, uint8_t* type) {
  const ArgumentSlot* p = ArgSlot(j);
  if (!p || !p->raw) return false;
  *code = p->raw;
  *length = p->expressionLength;
  *type = p->expressionType;
  return true;
}

uint8_t ArgOperator(int j) {
  const ArgumentSlot* p = ArgSlot(j);
  return p ? p->argOperator : 0;
}

}  // namespace orv
