// The expression evaluator: compiled postfix expressions of the script
// files run on the shared value stack, and the number/text conversions that
// the evaluator and the variable commands share.
//
// An expression is a run of records (format/expression_code.h). The byte
// code comes from a script file and is untrusted: every record, operand and
// stack move is checked, and a fault is a fatal numbered report that ends
// the evaluation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/expression_state.h"

namespace orv {

// Entry points. `type` is the expression type byte of the argument (1-4;
// any other value is taken as 1). Each returns its value even when the
// evaluation failed; the failure has been reported (fatal: the engine is
// asked to close). Afterwards ExpressionReference() tells the last
// variable reference met.
//
// Integer entry: types 1 and 3 evaluate with integer arithmetic, 2 and 4
// with real arithmetic and truncate toward zero (INT64_MIN for a real
// outside the int64 range or NaN).
int64_t EvalInteger(uint8_t type, const uint8_t* code, size_t length);
// Real entry: types 1 and 3 with integer arithmetic, then converted.
double EvalReal(uint8_t type, const uint8_t* code, size_t length);
// Text entry: type 4 with real arithmetic, the others with integer
// arithmetic. Writes the text and a NUL into buffer (4096 bytes) and returns
// its length; a result that is not a text gives the empty text.
size_t EvalText(uint8_t type, char* buffer, const uint8_t* code, size_t length);
// The load-time form of the text entry, for label names resolved when a
// script is loaded: an expression that reads a variable, or that would
// fail, is not constant (*constant false, nothing reported, empty text).
size_t EvalTextAtLoad(uint8_t type, char* buffer, const uint8_t* code, size_t length, bool* constant);

// Installs how variables are read (a default record: no variable exists).
void SetVariableAccess(const VariableAccess& access);
// The last variable reference of the latest evaluation.
const VariableReference& ExpressionReference();
// For the readers of system variables 50-52, which name a user variable
// element through a reference number: records it as the last reference.
void RecordVariableReference(uint16_t number, int64_t element);

// Declaration mode, switched on by the declaration commands around the
// evaluation of their target. The dimensions collected by the latest
// evaluation are read back here (count 0: the target had no indices).
void SetDeclarationMode(bool on);
uint32_t DeclaredDimensions(int64_t sizes[kMaxDimensions]);

// The reference number of a variable element: (number + high 32 bits of
// element) * 2^32 + low 32 bits of element, wrapping in 64 bits.
int64_t ReferenceNumber(uint16_t number, int64_t element);

// A real truncated toward zero; INT64_MIN when it is NaN or outside int64.
int64_t TruncateToInteger(double value);

// Number to text ("s"): decimal digits with "-" for negatives, or printf
// "%f" for a real. Writes into out (at least 4096 bytes), returns the length.
size_t IntegerToText(int64_t value, char* out);
size_t RealToText(double value, char* out);

// Text to number ("i").
enum class TextNumber : uint8_t {
  Integer,     // *integer holds the value ("0x" hexadecimal or decimal)
  Real,        // *real holds the value (the text has a ".")
  BadHex,      // "0x" without 1-16 hexadecimal digits after it
  NotANumber,  // a byte other than digits, "." and "-"
};
// text need not be NUL-terminated. The empty text is the integer 0.
TextNumber TextToNumber(const char* text, size_t length, int64_t* integer, double* real);

}  // namespace orv
