// Small rules shared by the expression compiler and decompiler, so that what
// one writes the other reads: names, literal widths, UTF-8 checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/expression_code.h"
#include "tools/asm/expression_compiler.h"

namespace orv::assembler::syntax {

// Names are ASCII letters, digits and "_", plus any non-ASCII character, and
// do not start with a digit.
inline bool IsNameStart(uint8_t c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }
inline bool IsNameChar(uint8_t c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Length of the well-formed UTF-8 sequence at s[i] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i);

// True when s is well-formed UTF-8; otherwise *badOffset is the first bad byte.
bool IsValidUtf8(std::string_view s, size_t* badOffset);

// A name the compiler reads back as one variable name (and not as @var).
bool IsPlainName(std::string_view name);

// The literal opcode the plain syntax gives an integer: the narrowest of B, W,
// I, L that holds it.
uint8_t NarrowestIntegerOpcode(int64_t value);

// Binary operators of the source, from the loosest to the tightest level;
// all are left-associative.
struct BinaryOperator {
  std::string_view spelling;
  uint8_t opcode;
  int level;
};
inline constexpr BinaryOperator kBinaryOperators[] = {
    {"||", EXPR_LOGIC_OR, 1}, {"&&", EXPR_LOGIC_AND, 2}, {"|", EXPR_BIT_OR, 3}, {"^", EXPR_BIT_XOR, 4},
    {"&", EXPR_BIT_AND, 5},   {"==", EXPR_EQ, 6},        {"!=", EXPR_NE, 6},    {"<", EXPR_LT, 7},
    {">", EXPR_GT, 7},        {"<=", EXPR_LE, 7},        {">=", EXPR_GE, 7},    {"+", EXPR_ADD, 8},
    {"-", EXPR_SUB, 8},       {"*", EXPR_MUL, 9},        {"/", EXPR_DIV, 9},    {"%", EXPR_MOD, 9},
};
// Exactly the binary opcodes of the byte code have a spelling.
constexpr bool BinaryOperatorsMatchOpcodes() {
  size_t binary = 0;
  for (const ExprOpcodeRow& row : kExprOpcodes) binary += row.shape == ExprShape::Binary;
  for (const BinaryOperator& op : kBinaryOperators) {
    const int i = ExprOpcodeIndex(op.opcode);
    if (i < 0 || kExprOpcodes[i].shape != ExprShape::Binary) return false;
  }
  return binary == sizeof kBinaryOperators / sizeof kBinaryOperators[0];
}
static_assert(BinaryOperatorsMatchOpcodes(), "one spelling per binary opcode");
inline constexpr int kUnaryLevel = 10;    // unary minus, and a negative literal
inline constexpr int kPrimaryLevel = 11;  // literals, references, calls, ( )

// The row of a binary opcode or spelling; null when there is none.
const BinaryOperator* FindBinaryOpcode(uint8_t opcode);
const BinaryOperator* FindBinarySpelling(std::string_view spelling);

// System variables that read through a reference number (50-52, 70) take
// one or two indices of their own form; every other variable takes one per
// dimension.
bool IndexCountFits(const VariableInfo& info, size_t count);

}  // namespace orv::assembler::syntax
