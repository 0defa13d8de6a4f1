// The two computation commands: mathematical functions into a variable
// element (Math) and the depth projection over two arrays (DepthProjection).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/hash.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/expression_state.h"
#include "script/script_state.h"

namespace orv {
namespace {

// The first given selector in this order chooses the function.
constexpr int kSelectorOrder[] = {
    MathArg::sin,   MathArg::cos,  MathArg::tan,    MathArg::asin,  MathArg::acos,    MathArg::sinh, MathArg::cosh,
    MathArg::tanh,  MathArg::atan, MathArg::atan2,  MathArg::sqrt,  MathArg::abs,     MathArg::exp,  MathArg::log,
    MathArg::log10, MathArg::pow,  MathArg::random, MathArg::crc32, MathArg::formula,
};

// A raw operand with the real entry; `type` 0 takes the operand's own
// expression type. Not given: 0.
double OperandReal(int j, uint8_t type = 0) {
  // An operand that ArgRaw cannot supply gives 0.0 instead of an error, so a missing y in atan2 or
  // pow is evaluated as 0.
  const uint8_t* code;
  uint32_t length;
  uint8_t own;
  if (!ArgRaw(j, &code, &length, &own)) return 0.0;
  return EvalReal(type ? type : own, code, length);
}

// This is the integer form of OperandReal and always uses the operand's own type. A missing
// operand gives 0, so random with no bounds draws from 0..0 and writes 0.
int64_t OperandInteger(int j) {
  const uint8_t* code;
  uint32_t length;
  uint8_t own;
  if (!ArgRaw(j, &code, &length, &own)) return 0;
  return EvalInteger(own, code, length);
}

// lo..hi inclusive from one 32-bit draw. The span is taken in unsigned 64
// bits: the full int64 range wraps to 0 and then takes the draw as it is.
int64_t RandomBetween(int64_t a, int64_t b) {
  int64_t lo = std::min(a, b), hi = std::max(a, b);
  // For a=5, b=2: lo=2, hi=5, span=4, and the result is 2 + r % 4, in 2..5. For the full range, hi
  // - lo is 2^64-1 and the +1 wraps span to 0.
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
  uint64_t r = static_cast<uint32_t>(Runtime().Random());
  // The addition is done unsigned so that lo + r cannot overflow as a signed value. Because r <
  // span, the sum stays within lo..hi.
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + (span ? r % span : r));
}

// Signed 64-bit division without the two undefined cases.
int64_t Divide(int64_t a, int64_t b) { return b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b; }
// Any x % -1 is 0, and INT64_MIN % -1 is undefined in C++, so the -1 divisor returns 0 directly.
int64_t Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// The integer formula of selector 22. Recursion follows "(" only, so its
// depth is bounded by the text's 4095 bytes.
class Formula {
 public:
  // The text need not end with a NUL. Parsing stops at end_, which Skip pulls back to the first
  // line feed it reaches.
  Formula(const char* text, size_t length) : p_(text), end_(text + length) {}

  // Parses an optional sign, then terms joined by + and -, all in wrapping 64-bit arithmetic. For
  // "-3 + 4*2" it takes -3, then a term of 8, giving 5. A lone sign with nothing after it gives 0.
  int64_t Expression() {
    int64_t sign = 1;
    Skip();
    if (At('+') || At('-')) {
      sign = *p_ == '-' ? -1 : 1;
      ++p_;
      if (AtEnd()) return 0;
    }
    int64_t v = Term();
    // Negating through unsigned keeps INT64_MIN from overflowing; it maps to itself.
    if (sign < 0) v = static_cast<int64_t>(0 - static_cast<uint64_t>(v));
    for (;;) {
      Skip();
      if (!At('+') && !At('-')) return v;
      char op = *p_++;
      if (AtEnd()) return v;  // an operator with nothing after it ends the formula
      int64_t t = Term();
      // The sum or difference wraps instead of being undefined, so 9223372036854775807 + 1 gives
      // INT64_MIN.
      uint64_t u = static_cast<uint64_t>(v), w = static_cast<uint64_t>(t);
      v = static_cast<int64_t>(op == '+' ? u + w : u - w);
    }
  }

 private:
  // Blanks and tabs separate tokens; a line feed ends the input.
  void Skip() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    // Once end_ is cut here, every later At and AtEnd treats the rest of the text as absent.
    if (p_ < end_ && *p_ == '\n') end_ = p_;
  }
  bool AtEnd() {
    Skip();
    return p_ >= end_;
  }
  bool At(char c) { return p_ < end_ && *p_ == c; }

  // Joins factors with *, / and % from left to right, binding tighter than + and -. In "7 - 10 / 3
  // % 2", 10/3 gives 3 and 3 % 2 gives 1, so the formula yields 6.
  int64_t Term() {
    int64_t v = Factor();
    for (;;) {
      Skip();
      if (!At('*') && !At('/') && !At('%')) return v;
      char op = *p_++;
      if (AtEnd()) return v;
      int64_t f = Factor();
      if (op == '*') {
        // Multiplication wraps through unsigned for the same reason as the sums.
        v = static_cast<int64_t>(static_cast<uint64_t>(v) * static_cast<uint64_t>(f));
      } else if (f != 0) {  // a divisor of 0 leaves the left value
        v = op == '/' ? Divide(v, f) : Remainder(v, f);
      }
    }
  }

  // A run of digits is read as unsigned decimal and wraps past 2^64. A "(" recurses into
  // Expression, and a missing ")" is accepted.
  int64_t Factor() {
    Skip();
    if (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      uint64_t v = 0;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') v = v * 10 + static_cast<uint64_t>(*p_++ - '0');
      return static_cast<int64_t>(v);
    }
    if (At('(')) {
      ++p_;
      int64_t v = Expression();
      Skip();
      if (At(')')) ++p_;
      return v;
    }
    // With "5 x" the formula stops at x and yields 5; with "x" alone it yields 0.
    return 0;  // any other token: 0, left for the caller
  }

  const char* p_;
  const char* end_;
};

// ---- variable elements for the depth projection ---------------------------

// Whether a variable has element `element`: user variables by their
// dimensions, system variables answer for any element.
bool HasElement(const VariableAccess& a, uint16_t number, uint8_t type, int64_t element) {
  // A negative element, or a variable whose type lookup failed, never matches, and no dimensions
  // are asked for.
  if (type == VAR_OUTSIDE || element < 0) return false;
  if (number < kFirstUserVariable) return true;
  if (type == VAR_EMPTY) return false;
  int64_t sizes[kMaxDimensions] = {};
  // Without a dimensions callback, n is 0 and count stays 1, so only element 0 exists.
  uint32_t n = a.dimensions ? a.dimensions(a.context, number, sizes) : 0;
  // A count above kMaxDimensions is rejected because sizes has room for only that many entries.
  if (n > kMaxDimensions) return false;
  uint64_t count = 1;
  for (uint32_t k = 0; k < n; ++k) {
    if (sizes[k] <= 0) return false;
    uint64_t s = static_cast<uint64_t>(sizes[k]);
    // The element count is the product of the sizes and saturates at UINT64_MAX instead of
    // wrapping. Sizes 3 and 4 give 12, so elements 0..11 exist.
    count = count > UINT64_MAX / s ? UINT64_MAX : count * s;
  }
  return static_cast<uint64_t>(element) < count;
}

// Element `element` of a variable as a real; 0 when it has no such element
// or holds texts.
double ReadElement(uint16_t number, int64_t element) {
  const VariableAccess& a = Expressions().variables;
  uint8_t type = a.type ? a.type(a.context, number) : uint8_t{VAR_OUTSIDE};
  // An empty system variable is treated as integer so that it is read through readInteger instead
  // of falling through to 0.0.
  if (number < kFirstUserVariable && type == VAR_EMPTY) type = VAR_INTEGER;
  if (!HasElement(a, number, type, element)) return 0.0;
  if (type == VAR_INTEGER && a.readInteger) return static_cast<double>(a.readInteger(a.context, number, element));
  if (type == VAR_REAL && a.readReal) return a.readReal(a.context, number, element);
  return 0.0;
}

// Same lookup as ReadElement, but a real element is cut to an integer with TruncateToInteger.
int64_t ReadIntegerElement(uint16_t number, int64_t element) {
  const VariableAccess& a = Expressions().variables;
  uint8_t type = a.type ? a.type(a.context, number) : uint8_t{VAR_OUTSIDE};
  if (number < kFirstUserVariable && type == VAR_EMPTY) type = VAR_INTEGER;
  if (!HasElement(a, number, type, element)) return 0;
  if (type == VAR_INTEGER && a.readInteger) return a.readInteger(a.context, number, element);
  if (type == VAR_REAL && a.readReal) return TruncateToInteger(a.readReal(a.context, number, element));
  return 0;
}

// A variable number outside 0..0xFFFF, such as a negative ResultVariable, or a missing writer
// callback makes the write do nothing.
void WriteReal(int32_t variable, int64_t element, double value) {
  const VariableWriter& w = Interpreter().writer;
  if (variable >= 0 && variable <= 0xFFFF && w.setElementReal)
    w.setElementReal(w.context, static_cast<uint16_t>(variable), element, value);
}

// Integer form of WriteReal, with the same range and callback guard.
void WriteNumber(int32_t variable, int64_t element, int64_t value) {
  const VariableWriter& w = Interpreter().writer;
  if (variable >= 0 && variable <= 0xFFFF && w.setElementNumber)
    w.setElementNumber(w.context, static_cast<uint16_t>(variable), element, value);
}

}  // namespace

// Runs the first given selector in kSelectorOrder, so with both sin and pow given only sin runs.
// random, crc32 and formula write integers, and every other function writes a real. With no
// selector or no result slot nothing is written, and 0 is still returned.
int8_t CmdMath() {
  if (PrepareArguments() != 0) return -1;
  int selector = 0;
  for (int s : kSelectorOrder)
    if (ArgGiven(s)) {
      selector = s;
      break;
    }
  const ArgumentSlot* target = ArgSlot(MathArg::result);
  if (selector == 0 || !target) return 0;
  int32_t variable = target->ResultVariable;
  int64_t element = target->ResultElement;

  switch (selector) {
    case MathArg::random:
      WriteNumber(variable, element, RandomBetween(OperandInteger(MathArg::x), OperandInteger(MathArg::y)));
      return 0;
    case MathArg::crc32:
      // The checksum covers ArgTextLength bytes of the text argument, not a NUL-terminated string.
      WriteNumber(variable, element, static_cast<int64_t>(Crc32(ArgText(MathArg::text), ArgTextLength(MathArg::text))));
      return 0;
    case MathArg::formula:
      // The formula parses the same text argument that crc32 would checksum, through a temporary
      // Formula.
      WriteNumber(variable, element, Formula(ArgText(MathArg::text), ArgTextLength(MathArg::text)).Expression());
      return 0;
    default:
      break;
  }
  // sin and cos take x with real arithmetic whatever its type.
  double x = OperandReal(MathArg::x, selector == MathArg::sin || selector == MathArg::cos ? 2 : 0);
  double r = 0;
  switch (selector) {
    case MathArg::sin:
      r = std::sin(x);
      break;
    case MathArg::cos:
      r = std::cos(x);
      break;
    case MathArg::tan:
      r = std::tan(x);
      break;
    case MathArg::asin:
      r = std::asin(x);
      break;
    case MathArg::acos:
      r = std::acos(x);
      break;
    case MathArg::sinh:
      r = std::sinh(x);
      break;
    case MathArg::cosh:
      r = std::cosh(x);
      break;
    case MathArg::tanh:
      r = std::tanh(x);
      break;
    case MathArg::atan:
      r = std::atan(x);
      break;
    case MathArg::atan2:
      // std::atan2 receives x first and the y operand second, so x is its numerator.
      r = std::atan2(x, OperandReal(MathArg::y));
      break;
    case MathArg::sqrt:
      r = std::sqrt(x);
      break;
    case MathArg::abs:
      r = std::fabs(x);
      break;
    case MathArg::exp:
      r = std::exp(x);
      break;
    case MathArg::log:
      r = std::log(x);
      break;
    case MathArg::log10:
      r = std::log10(x);
      break;
    case MathArg::pow:
      // pow and atan2 are the only functions that read y. With y missing it is 0, so pow yields 1
      // for any x.
      r = std::pow(x, OperandReal(MathArg::y));
      break;
    // The three integer selectors have already returned above, so this returns without writing.
    default:
      return 0;
  }
  // Inputs outside a function's domain, such as sqrt(-1) or log(0), write the NaN or -infinity
  // that <cmath> produces.
  WriteReal(variable, element, r);
  return 0;
}

// Reads integer elements 1, 2 and 4..7 of the first array and real elements 3..30 of the second.
// From these it computes X, Y, U and V and writes them to elements 31..34 of the real array. An
// element that cannot be read counts as 0.
int8_t CmdDepthProjection() {
  if (PrepareArguments() != 0) return -1;
  const ArgumentSlot* pa = ArgSlot(DepthProjectionArg::int_array);
  const ArgumentSlot* qa = ArgSlot(DepthProjectionArg::real_array);
  if (!pa || !qa) return 0;
  // Both arrays must name variables in 0..0xFFFF; otherwise the command does nothing.
  if (pa->ResultVariable < 0 || pa->ResultVariable > 0xFFFF || qa->ResultVariable < 0 || qa->ResultVariable > 0xFFFF)
    return 0;
  uint16_t pv = static_cast<uint16_t>(pa->ResultVariable), qv = static_cast<uint16_t>(qa->ResultVariable);
  int64_t P[8] = {};
  // Elements 0 and 3 of the integer array are never read, so P[0] and P[3] stay 0.
  for (int k : {1, 2, 4, 5, 6, 7}) P[k] = ReadIntegerElement(pv, k);
  double Q[31] = {};
  for (int k = 3; k <= 30; ++k) Q[k] = ReadElement(qv, k);

  double X, Y, U, V;
  // A nonzero P[7] takes the short form, which uses no scaling. With Q[13]=10, Q[18]=4 and
  // Q[16]=50, X is 10 - 2 = 8, and U and V are copied as they are.
  if (P[7] != 0) {
    X = Q[13] - Q[18] * Q[16] / 100;
    Y = Q[14] - Q[19] * Q[17] / 100;
    U = Q[16];
    V = Q[17];
  } else {
    double d = Q[5] + Q[30];
    // The scales are powers of two counted in hundredths: an exponent of 100 doubles and one of
    // -100 halves. With Q[27]=200, Q[8]=100 and d=0, S is 2.
    double S = std::exp2((Q[27] - Q[8] + d) / 100);
    double T = std::exp2((Q[27] - Q[15] + d) / 100);
    X = ((Q[6] - Q[9]) - (Q[3] + Q[28]) * Q[20]) * S + Q[11] * Q[20] + static_cast<double>(P[5]) * 0.5;
    Y = ((Q[7] - Q[10]) - (Q[4] + Q[29]) * Q[21]) * S + Q[12] * Q[21] + static_cast<double>(P[6]) * 0.5;
    // Only when P[1] and P[2] differ are Q[9]/Q[10] and the Q[13]/Q[14] offsets added. Otherwise X
    // and Y keep only the base term and the final Q[18]/Q[19] term.
    if (P[1] != P[2]) {
      X += Q[9] * S;
      Y += Q[10] * S;
      if (P[4] == 0) {
        X += (Q[13] * Q[20] - Q[18]) * T;
        Y += (Q[14] * Q[21] - Q[19]) * T;
      } else {
        // A nonzero P[4] recomputes T from Q[24] instead of Q[15]. That T also scales the final
        // terms and U and V below.
        T = std::exp2((Q[27] - Q[24] + d) / 100);
        X += ((Q[13] + Q[22]) * Q[20] - Q[18] - Q[25]) * T;
        Y += ((Q[14] + Q[23]) * Q[21] - Q[19] - Q[26]) * T;
      }
    }
    // These use whichever T the branch above left, so X, Y, U and V share that scale.
    X += Q[18] * (100 - Q[16]) * T / 100;
    Y += Q[19] * (100 - Q[17]) * T / 100;
    U = Q[16] * T;
    V = Q[17] * T;
  }
  const VariableAccess& a = Expressions().variables;
  uint8_t qtype = a.type ? a.type(a.context, qv) : uint8_t{VAR_OUTSIDE};
  // Same rule for empty system variables as in ReadElement, so HasElement sees the type the value
  // is read with.
  if (qv < kFirstUserVariable && qtype == VAR_EMPTY) qtype = VAR_INTEGER;
  const double results[4] = {X, Y, U, V};
  // Element 31+k receives results[k], but only if that element exists. A 33-element array
  // therefore gets only X and Y.
  for (int k = 0; k < 4; ++k)
    if (HasElement(a, qv, qtype, 31 + k)) WriteReal(qv, 31 + k, results[k]);
  return 0;
}

}  // namespace orv
