// The expression byte code of the compiled scripts: what the engine's
// evaluator runs and what the title assembler writes and reads back. Every
// opcode, prefix, expression type and machine limit is stated here once.
//
// An expression is a run of records, back to back, each
//
//   +--------+------------------+-------------------+
//   | opcode | operand length n | operand (n bytes) |
//   |  u8    | u16 little-end.  |                   |
//   +--------+------------------+-------------------+
//
// run in order on a stack of value slots (postfix). Operands by opcode:
//
//   B W I L    1, 2, 4, 8 bytes: a little-endian signed integer
//   F          8 bytes: a little-endian IEEE-754 double
//   M          delimiter byte, characters (CP932), the same delimiter
//   H V v      prefix byte (ExprPrefix), u16 variable number (little-endian)
//   the rest   none
//
// An operand longer than its opcode needs is skipped over; a shorter one is
// byte code the evaluator refuses. An element reference is "V", its indices
// (each an expression of its own), then ")".
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

inline constexpr size_t EXPR_RECORD_HEADER_SIZE = 3;  // opcode and operand length

// The first byte of each record.
enum ExprOpcode : uint8_t {
  EXPR_INT8 = 'B',         // int8 literal, sign-extended
  EXPR_INT16 = 'W',        // int16 literal, sign-extended
  EXPR_INT32 = 'I',        // int32 literal, sign-extended
  EXPR_INT64 = 'L',        // int64 literal
  EXPR_REAL = 'F',         // double literal
  EXPR_TEXT = 'M',         // text literal: delimiter, characters, delimiter
  EXPR_READ = 'H',         // pushes element 0 of the variable (or its reference number)
  EXPR_ELEMENT = 'V',      // opens an element reference: its indices follow
  EXPR_ELEMENT_END = ')',  // closes the innermost one: indices -> the element's value
  EXPR_TARGET = 'v',       // the whole variable is the assignment target; pushes 0
  EXPR_NEGATE = 'R',       // negates the top slot
  EXPR_TO_TEXT = 's',      // number -> text
  EXPR_TO_NUMBER = 'i',    // text -> number
  EXPR_ADD = '+',          // add; two texts: append
  EXPR_SUB = '-',          // subtract
  EXPR_MUL = '*',          // multiply
  EXPR_DIV = '/',          // divide
  EXPR_MOD = '%',          // remainder
  EXPR_EQ = '=',           // equal; two texts: byte-wise
  EXPR_NE = '!',           // not equal; two texts: byte-wise
  EXPR_GT = '>',           // greater
  EXPR_LT = '<',           // less
  EXPR_GE = 'Z',           // greater or equal
  EXPR_LE = 'S',           // less or equal
  EXPR_BIT_AND = 'A',      // bitwise and
  EXPR_BIT_OR = 'O',       // bitwise or
  EXPR_BIT_XOR = '^',      // bitwise exclusive or
  EXPR_LOGIC_AND = '&',    // logical and
  EXPR_LOGIC_OR = '|',     // logical or
  EXPR_NOP = ',',          // does nothing
};

// The prefix byte of H, V and v: what a reference to the variable gives,
// and what the evaluator reports as the kind of the last reference.
enum ExprPrefix : uint8_t {
  EXPR_PREFIX_VALUE = 0,  // name: the value
  EXPR_PREFIX_GRAVE = 1,  // `name: the reference number instead of the value
  EXPR_PREFIX_HASH = 2,   // #name: likewise, for commands that want it marked
};

// The expression type byte of an argument descriptor: the arithmetic the
// engine evaluates the expression with, and whether a text is wanted.
enum ExprType : uint8_t {
  EXPR_TYPE_INTEGER = 1,    // integer arithmetic
  EXPR_TYPE_REAL = 2,       // real arithmetic
  EXPR_TYPE_TEXT = 3,       // a text, integer arithmetic
  EXPR_TYPE_TEXT_REAL = 4,  // a text, real arithmetic
};

// Limits of the evaluator that compiled expressions must keep to.
inline constexpr uint16_t kStackSlots = 1024;      // value slots of one evaluation
inline constexpr size_t kMaxTextLength = 4095;     // bytes a script text holds
inline constexpr uint16_t kMaxBracketDepth = 255;  // open element references (the depth is a byte)

// What the evaluator does with an opcode's slots.
enum class ExprShape : uint8_t {
  Literal,     // pushes its operand
  Variable,    // H V v: names a variable
  ElementEnd,  // ")"
  Unary,       // replaces the top slot
  Binary,      // combines the top two slots into one
  Nothing,     // ","
};

struct ExprOpcodeRow {
  ExprOpcode opcode;
  ExprShape shape;
  uint8_t operandSize;  // operand bytes the evaluator needs (M: its delimiter)
};

// ORDER ExprOpcode: one row per enumerator, in the enum's order.
inline constexpr ExprOpcodeRow kExprOpcodes[] = {
    {EXPR_INT8, ExprShape::Literal, 1},
    {EXPR_INT16, ExprShape::Literal, 2},
    {EXPR_INT32, ExprShape::Literal, 4},
    {EXPR_INT64, ExprShape::Literal, 8},
    {EXPR_REAL, ExprShape::Literal, 8},
    {EXPR_TEXT, ExprShape::Literal, 1},
    {EXPR_READ, ExprShape::Variable, 3},
    {EXPR_ELEMENT, ExprShape::Variable, 3},
    {EXPR_ELEMENT_END, ExprShape::ElementEnd, 0},
    {EXPR_TARGET, ExprShape::Variable, 3},
    {EXPR_NEGATE, ExprShape::Unary, 0},
    {EXPR_TO_TEXT, ExprShape::Unary, 0},
    {EXPR_TO_NUMBER, ExprShape::Unary, 0},
    {EXPR_ADD, ExprShape::Binary, 0},
    {EXPR_SUB, ExprShape::Binary, 0},
    {EXPR_MUL, ExprShape::Binary, 0},
    {EXPR_DIV, ExprShape::Binary, 0},
    {EXPR_MOD, ExprShape::Binary, 0},
    {EXPR_EQ, ExprShape::Binary, 0},
    {EXPR_NE, ExprShape::Binary, 0},
    {EXPR_GT, ExprShape::Binary, 0},
    {EXPR_LT, ExprShape::Binary, 0},
    {EXPR_GE, ExprShape::Binary, 0},
    {EXPR_LE, ExprShape::Binary, 0},
    {EXPR_BIT_AND, ExprShape::Binary, 0},
    {EXPR_BIT_OR, ExprShape::Binary, 0},
    {EXPR_BIT_XOR, ExprShape::Binary, 0},
    {EXPR_LOGIC_AND, ExprShape::Binary, 0},
    {EXPR_LOGIC_OR, ExprShape::Binary, 0},
    {EXPR_NOP, ExprShape::Nothing, 0},
};
inline constexpr size_t EXPR_OPCODE_COUNT = sizeof kExprOpcodes / sizeof kExprOpcodes[0];

// Table lookups give an index, never a pointer to a row: under the
// sanitizers GCC cannot compare such a pointer with null at compile time,
// and these lookups run in compile-time checks.
// The index of an opcode byte's row; -1 for a byte that is no opcode.
constexpr int ExprOpcodeIndex(uint8_t opcode) {
  for (size_t i = 0; i < EXPR_OPCODE_COUNT; ++i)
    if (kExprOpcodes[i].opcode == opcode) return static_cast<int>(i);
  return -1;
}

// The operand bytes an opcode needs; 0 for a byte that is no opcode.
constexpr uint8_t ExprOperandSize(uint8_t opcode) {
  const int i = ExprOpcodeIndex(opcode);
  return i < 0 ? 0 : kExprOpcodes[i].operandSize;
}

// The width of an integer literal (B W I L); 0 for any other opcode.
constexpr size_t ExprIntegerWidth(uint8_t opcode) {
  return opcode == EXPR_INT8 || opcode == EXPR_INT16 || opcode == EXPR_INT32 || opcode == EXPR_INT64
             ? ExprOperandSize(opcode)
             : 0;
}

constexpr bool ExprOpcodesDistinct() {
  for (size_t i = 0; i < EXPR_OPCODE_COUNT; ++i)
    for (size_t j = 0; j < i; ++j)
      if (kExprOpcodes[i].opcode == kExprOpcodes[j].opcode) return false;
  return true;
}
static_assert(ExprOpcodesDistinct(), "each opcode has one row");
static_assert(ExprIntegerWidth(EXPR_INT8) == 1 && ExprIntegerWidth(EXPR_INT16) == 2 &&
                  ExprIntegerWidth(EXPR_INT32) == 4 && ExprIntegerWidth(EXPR_INT64) == 8,
              "integer literals are 1, 2, 4 and 8 bytes wide");

}  // namespace orv
