// Expressions of the title assembler: readable infix source <-> the engine's
// postfix expression byte code, in both directions.
//
// Byte code: the records of format/expression_code.h, run in order on the
// engine's value stack.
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

#include "format/expression_code.h"
#include "format/variable_file_format.h"

namespace orv::assembler {

// The type of a value as the compiler infers it: the variables' type codes,
// or Unknown.
enum class ValueType : uint8_t {
  Unknown = 0,
  Integer = VARIABLE_INTEGER,
  Real = VARIABLE_REAL,
  Text = VARIABLE_TEXT,
};

// A variable type code (format/variable_file_format.h) as a ValueType; any
// other byte is Unknown.
constexpr ValueType ValueTypeOf(uint8_t variableType) {
  return variableType == VARIABLE_INTEGER || variableType == VARIABLE_REAL || variableType == VARIABLE_TEXT
             ? static_cast<ValueType>(variableType)
             : ValueType::Unknown;
}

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

// The compiler's own limit; the engine's (stack slots, text length) are the
// byte code's, in format/expression_code.h.
constexpr int kMaxExpressionNesting = 256;  // parentheses, indices, calls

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
