// The expression evaluator's members of the engine state block: the value
// stack shared by every evaluation, the reference state that commands read
// after an evaluation, declaration mode, and the interface through which
// the evaluator reads variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/expression_code.h"
#include "format/system_variables.h"
#include "format/variable_file_format.h"

namespace orv {

// The stack limits (kStackSlots, kMaxTextLength, kMaxBracketDepth) are the
// byte code's (format/expression_code.h), the first user variable the
// system variables' (format/system_variables.h).
inline constexpr uint16_t kTextBuffers = 1023;                 // usable text buffers, numbered from 1
inline constexpr size_t kTextBufferSize = kMaxTextLength + 1;  // bytes per buffer, NUL included
inline constexpr uint32_t kMaxDimensions = MAX_VARIABLE_DIMENSIONS;

// How commands ask for a value: the expression types.
enum EvalMode : uint8_t {
  EVAL_INTEGER = EXPR_TYPE_INTEGER,
  EVAL_REAL = EXPR_TYPE_REAL,
  EVAL_TEXT_INTEGER = EXPR_TYPE_TEXT,
  EVAL_TEXT_REAL = EXPR_TYPE_TEXT_REAL,
};

// Variable types as the variable table reports them: the definitions' type
// codes, and two of the table's own.
enum VariableType : uint8_t {
  VAR_EMPTY = 0,  // inside the table, never declared
  VAR_INTEGER = VARIABLE_INTEGER,
  VAR_REAL = VARIABLE_REAL,
  VAR_TEXT = VARIABLE_TEXT,
  VAR_OUTSIDE = 0xFF,  // beyond the table
};

// Reference flag of the last variable reference: the prefix it carried.
enum ReferenceKind : uint8_t {
  REF_VALUE = EXPR_PREFIX_VALUE,  // plain read
  REF_GRAVE = EXPR_PREFIX_GRAVE,  // `name: a reference number
  REF_HASH = EXPR_PREFIX_HASH,    // #name: a reference number, marked
};

// The evaluator reads variables only through this record, so it runs before
// (and without) the variable table. Every entry is optional; a record with
// no `type` makes every variable "no such variable". Readers write into
// storage the evaluator owns: nothing is allocated per read.
struct VariableAccess {
  void* context = nullptr;
  // The type of variable `number` (VariableType). System variables (below
  // 1000) that the table leaves empty are read as integers.
  uint8_t (*type)(void* context, uint16_t number) = nullptr;
  // Writes the sizes of the variable's dimensions (at most 8) and returns
  // their count; 0 for a variable without dimensions.
  uint32_t (*dimensions)(void* context, uint16_t number, int64_t sizes[kMaxDimensions]) = nullptr;
  // Element readers. User variables are asked only for elements inside their
  // dimensions; system variables for any element number.
  int64_t (*readInteger)(void* context, uint16_t number, int64_t element) = nullptr;
  double (*readReal)(void* context, uint16_t number, int64_t element) = nullptr;
  // Writes at most 4095 bytes into out (4096 bytes) and returns the count.
  size_t (*readText)(void* context, uint16_t number, int64_t element, char* out) = nullptr;
};

// The last variable reference an evaluation met ("H", ")" or "v"); what
// argument preparation hands to commands as their result variable.
struct VariableReference {
  int32_t ResultVariable = -1;  // -1: the evaluation met no variable
  int64_t ResultElement = 0;
  uint8_t Kind = REF_VALUE;     // ReferenceKind of the prefix
  bool IsAssignTarget = false;  // "v": the whole variable is the target
};

// One open element reference ("V" ... ")").
struct BracketFrame {
  uint16_t variable = 0;
  uint8_t prefix = 0;
  uint16_t placeholder = 0;  // slot of the placeholder; the indices lie above it
};

struct ValueStack {
  int64_t integers[kStackSlots];
  double reals[kStackSlots];
  // Per slot: 0 for a number, else the buffer that holds the slot's text.
  uint16_t textIndex[kStackSlots + 1];
  // Text buffers 1..1023, allocated on first use and kept for the run, and
  // the length of the text each holds (always NUL-terminated as well).
  std::unique_ptr<char[]> texts[kTextBuffers + 1];
  uint16_t textLength[kTextBuffers + 1];
  uint16_t nextText = 1;  // next free buffer during an evaluation
  uint16_t top = 0;       // slots in use
  uint8_t bracketDepth = 0;
  BracketFrame brackets[kMaxBracketDepth];
};

struct ExpressionState {
  ValueStack stack;
  VariableAccess variables;
  VariableReference reference;
  EvalMode mode = EVAL_INTEGER;

  // Declaration mode: the declaration commands switch it on around the
  // evaluation of their target; the outermost element reference then only
  // collects its indices here as the new dimensions.
  bool declarationMode = false;
  uint32_t declaredDimensionCount = 0;
  int64_t declaredDimensions[kMaxDimensions] = {};

  // Load-time evaluation (constant label texts): variable opcodes end the
  // evaluation and set notConstant; failures are left to run time, unreported.
  bool loadTime = false;
  bool notConstant = false;
};

// The expression evaluator's section of the engine state block.
extern ExpressionState* g_expressionSection;
inline ExpressionState& Expressions() { return *g_expressionSection; }

}  // namespace orv
