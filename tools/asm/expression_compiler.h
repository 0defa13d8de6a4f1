// Expressions of the title assembler: readable infix source <-> the engine's
// postfix expression byte code, in both directions.
//
// Byte code: records of { u8 opcode, u16 operand length n (little-endian),
// n operand bytes }, run in order on the engine's value stack.
//
// Source syntax (UTF-8; texts become CP932 bytes):
//
//   literals     42  -7  0x1F  1.5  2e3  -0.25  "text \\ \n \t \" \x81"
//   variables    name   name[i, j]   `name (reference number)   #name
//   operators    from tightest to loosest, all left-associative:
//                  unary -                     R
//                  *  /  %                     *  /  %
//                  +  -                        +  -
//                  <  >  <=  >=                <  >  S  Z
//                  ==  !=                      =  !
//                  &                           A   (bitwise and)
//                  ^                           ^   (bitwise exclusive or)
//                  |                           O   (bitwise or)
//                  &&                          &   (logical and)
//                  ||                          |   (logical or)
//   conversions  str(x)  (number to text, "s")   num(x)  (text to number, "i")
//   grouping     ( ... )
//
// A minus directly before a number literal is part of the literal (-7 is one
// "B" record); -(7) negates at run time ("B" then "R"). An integer literal
// takes the smallest of B, W, I, L that holds it; a real literal is "F". A
// text literal is "M" with the first of `" ' | ...` that does not occur in its
// bytes as delimiter; \\ \n \t stay two-byte escapes for the engine to
// decode, \" is a plain quote and \xHH puts the byte HH in as it is.
//
// Explicit record forms, for byte code that the plain syntax would encode
// differently (the decompiler writes them; people rarely need them):
//
//   @B(n) @W(n) @I(n) @L(n)   an integer literal of exactly that width
//   @F(0xHHHHHHHHHHHHHHHH)    a real literal given by its 64-bit pattern
//   @var(N)                   variable number N, unchecked (no resolver call)
//   @H(ref) @v(ref)           read, or mark as whole-variable target, whatever
//                             the compile mode; ref is [` or #] name or @var(N)
//   @nop(x)                   x followed by a "," record (which does nothing)
//   @bytes(4D0300 ...)        these complete records, copied as they are
//
// Assignment targets: a plain variable name compiles to "v" (the whole
// variable is assigned), an element to "V" ... ")"; nothing else but the
// forms @H, @v and @bytes is a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::assembler {

// Expression opcodes: the first byte of each record.
enum ExprOpcode : uint8_t {
  EXPR_INT8 = 'B',         // int8 literal
  EXPR_INT16 = 'W',        // int16 literal
  EXPR_INT32 = 'I',        // int32 literal
  EXPR_INT64 = 'L',        // int64 literal
  EXPR_REAL = 'F',         // double literal
  EXPR_TEXT = 'M',         // delimiter byte, characters, delimiter
  EXPR_READ = 'H',         // prefix byte, u16 variable: element 0
  EXPR_ELEMENT = 'V',      // prefix byte, u16 variable: opens an element
  EXPR_ELEMENT_END = ')',  // closes the innermost element reference
  EXPR_TARGET = 'v',       // prefix byte, u16 variable: whole-variable target
  EXPR_NEGATE = 'R',       //
  EXPR_TO_TEXT = 's',      //
  EXPR_TO_NUMBER = 'i',    //
  EXPR_ADD = '+',          // also appends texts
  EXPR_SUB = '-',          //
  EXPR_MUL = '*',          //
  EXPR_DIV = '/',          //
  EXPR_MOD = '%',          //
  EXPR_EQ = '=',           // also compares texts
  EXPR_NE = '!',           // also compares texts
  EXPR_GT = '>',           //
  EXPR_LT = '<',           //
  EXPR_GE = 'Z',           //
  EXPR_LE = 'S',           //
  EXPR_BIT_AND = 'A',      //
  EXPR_BIT_OR = 'O',       //
  EXPR_BIT_XOR = '^',      //
  EXPR_LOGIC_AND = '&',    //
  EXPR_LOGIC_OR = '|',     //
  EXPR_NOP = ',',          // does nothing
};

// Prefix byte of H, V and v.
enum ExprPrefix : uint8_t {
  EXPR_PREFIX_VALUE = 0,
  EXPR_PREFIX_GRAVE = 1,  // `name: the reference number instead of the value
  EXPR_PREFIX_HASH = 2,   // #name: likewise, for commands that want it marked
};

enum class ValueType : uint8_t { Unknown = 0, Integer = 1, Real = 2, Text = 3 };

struct VariableInfo {
  uint16_t number = 0;  // 0-999 system variables, 1000 and up user variables
  ValueType type = ValueType::Unknown;
  uint8_t dimensions = 0;  // 1-8; 0 leaves index counts unchecked
};

// name (UTF-8, as written) -> its variable; false when there is none.
using VariableResolver = std::function<bool(std::string_view nameUtf8, VariableInfo* info)>;
// number -> a name the resolver maps back to it, and its variable; false for
// a number without a name (the decompiler then writes @var(N)).
using VariableNamer = std::function<bool(uint16_t number, std::string* nameUtf8, VariableInfo* info)>;

// What the statement compiler needs to pick an expression type byte.
struct ExpressionInfo {
  ValueType resultType = ValueType::Unknown;
  bool usesReal = false;  // a real literal or real variable outside indices
};

constexpr int kMaxExpressionNesting = 256;  // parentheses, indices, calls
constexpr int kMaxExpressionStack = 1024;   // slots of the engine's stack
constexpr size_t kMaxTextBytes = 4095;      // characters a text literal keeps

// Compiles one expression. On success returns 0 and replaces *code; on
// failure returns -1, leaves *code untouched, and sets *error and
// *errorColumn (1-based, counted in characters of sourceUtf8). Any pointer
// but code may be null.
int CompileExpression(std::string_view sourceUtf8, const VariableResolver& resolver, std::vector<uint8_t>* code,
                      std::string* error, size_t* errorColumn, ExpressionInfo* info = nullptr);

// The left side of an assignment: "v" for a plain variable, "V" ... ")" for
// an element. Same contract as CompileExpression.
int CompileAssignTarget(std::string_view sourceUtf8, const VariableResolver& resolver, std::vector<uint8_t>* code,
                        std::string* error, size_t* errorColumn);

// Byte code -> source that the matching compile function turns back into
// exactly these bytes, given a resolver that agrees with the namer. Any
// sequence of complete records decompiles (shapes without an infix form fall
// back to @bytes); a truncated record returns -1 with *error set.
int DecompileExpression(const uint8_t* code, size_t length, const VariableNamer& namer, std::string* sourceUtf8,
                        std::string* error);
int DecompileAssignTarget(const uint8_t* code, size_t length, const VariableNamer& namer, std::string* sourceUtf8,
                          std::string* error);

}  // namespace orv::assembler
