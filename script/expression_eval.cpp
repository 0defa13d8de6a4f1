// The expression evaluator: one dispatch table of opcode handlers over the
// shared value stack, the three entry points and their modes, and the
// number/text conversions.
#include "script/expression_eval.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/sjis.h"
#include "format/expression_code.h"
#include "format/system_variables.h"
#include "runtime/report.h"
#include "script/expression_state.h"

namespace orv {

ExpressionState* g_expressionSection = nullptr;
namespace {

// Message numbers of the evaluator.
constexpr int32_t kErrBadExpression = 900030;  // unknown opcode, or byte code the stack machine cannot run
constexpr int32_t kErrNoVariable = 108010;
constexpr int32_t kErrIndexOutside = 107010;
constexpr int32_t kErrIndexCount = 107020;
constexpr int32_t kErrValueKind = 160010;
constexpr int32_t kErrNotANumber = 108210;
constexpr int32_t kErrNoMemory = 100010;

// A record's operand, read in place from the script image. Handlers see
// only these accessors, never raw offsets.
struct Operand {
  const uint8_t* bytes;
  uint16_t size;

  uint8_t U8(size_t at) const { return bytes[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
  uint64_t U64(size_t at) const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
  }
  int8_t I8() const { return static_cast<int8_t>(bytes[0]); }
  int16_t I16() const { return static_cast<int16_t>(U16(0)); }
  int32_t I32() const { return static_cast<int32_t>(U16(0) | static_cast<uint32_t>(U16(2)) << 16); }
  int64_t I64() const { return static_cast<int64_t>(U64(0)); }
  double F64() const {
    uint64_t bits = U64(0);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
  }
  // Variable operands ("H", "V", "v"): prefix byte, then u16 number.
  uint8_t Prefix() const { return bytes[0]; }
  uint16_t Variable() const { return U16(1); }
};

using OpHandler = bool (*)(ExpressionState& s, Operand op);

// ---- failures ------------------------------------------------------------

// Reports a fault (unless evaluating at load time, where any failure only
// means "not constant") and returns false, which ends the evaluation.
bool Fail(ExpressionState& s, int32_t number, std::initializer_list<MessageArg> args = {}) {
  s.notConstant = true;
  if (!s.loadTime) ReportScriptError(number, true, args);
  return false;
}
// Byte code that the stack machine cannot run: 900030 with the opcode.
bool Malformed(ExpressionState& s, uint8_t opcode) { return Fail(s, kErrBadExpression, {static_cast<int>(opcode)}); }

// ---- slots ---------------------------------------------------------------

// Numbers live in the integer slots in integer modes and inside element
// indices, in the real slots otherwise.
inline bool IntegerSlots(const ExpressionState& s) {
  return s.stack.bracketDepth > 0 || (s.mode != EVAL_REAL && s.mode != EVAL_TEXT_REAL);
}

inline bool HasRoom(const ExpressionState& s) { return s.stack.top < kStackSlots; }

// Pushes an integer into whichever slot kind the evaluation uses.
bool PushInteger(ExpressionState& s, uint8_t opcode, int64_t v) {
  ValueStack& st = s.stack;
  if (!HasRoom(s)) return Malformed(s, opcode);
  uint16_t i = st.top++;
  st.textIndex[i] = 0;
  if (IntegerSlots(s)) {
    st.integers[i] = v;
  } else {
    st.reals[i] = static_cast<double>(v);
  }
  return true;
}

bool PushReal(ExpressionState& s, uint8_t opcode, double v) {
  ValueStack& st = s.stack;
  if (!HasRoom(s)) return Malformed(s, opcode);
  uint16_t i = st.top++;
  st.textIndex[i] = 0;
  if (IntegerSlots(s)) {
    st.integers[i] = TruncateToInteger(v);
  } else {
    st.reals[i] = v;
  }
  return true;
}

// Hands out the next text buffer (allocating it on its first use ever);
// 0 after a reported failure.
uint16_t NewText(ExpressionState& s, uint8_t opcode) {
  ValueStack& st = s.stack;
  if (st.nextText > kTextBuffers) {
    Malformed(s, opcode);
    return 0;
  }
  uint16_t b = st.nextText;
  if (!st.texts[b]) {
    st.texts[b].reset(new (std::nothrow) char[kTextBufferSize]);
    if (!st.texts[b]) {
      Fail(s, kErrNoMemory);
      return 0;
    }
  }
  ++st.nextText;
  st.textLength[b] = 0;
  st.texts[b][0] = 0;
  return b;
}

// Makes slot i hold text buffer b; the numbers of a text slot read 0.
inline void SetTextSlot(ValueStack& st, uint16_t i, uint16_t b) {
  st.textIndex[i] = b;
  st.integers[i] = 0;
  st.reals[i] = 0;
}

// Pushes a new, empty text slot; the buffer number, or 0 after a failure.
uint16_t PushText(ExpressionState& s, uint8_t opcode) {
  if (!HasRoom(s)) {
    Malformed(s, opcode);
    return 0;
  }
  uint16_t b = NewText(s, opcode);
  if (b == 0) return 0;
  SetTextSlot(s.stack, s.stack.top++, b);
  return b;
}

inline void SetTextLength(ValueStack& st, uint16_t b, size_t length) {
  st.textLength[b] = static_cast<uint16_t>(length);
  st.texts[b][length] = 0;
}

// ---- variables -----------------------------------------------------------

uint8_t TypeOf(const ExpressionState& s, uint16_t number) {
  return s.variables.type ? s.variables.type(s.variables.context, number) : uint8_t{VAR_OUTSIDE};
}

void RecordReference(ExpressionState& s, uint16_t number, int64_t element, uint8_t prefix, bool target) {
  s.reference.ResultVariable = number;
  s.reference.ResultElement = element;
  s.reference.Kind = prefix;
  s.reference.IsAssignTarget = target;
}

// Checks a variable opcode's table entry: false (reported) when the number
// is beyond the table, or names a user variable that does not exist.
bool CheckVariable(ExpressionState& s, uint16_t number, uint8_t* type) {
  *type = TypeOf(s, number);
  if (*type == VAR_OUTSIDE || (number >= kFirstUserVariable && (*type < VAR_INTEGER || *type > VAR_TEXT))) {
    return Fail(s, kErrNoVariable, {static_cast<int>(number)});
  }
  if (*type < VAR_INTEGER || *type > VAR_TEXT) *type = VAR_INTEGER;  // an undefined system variable
  return true;
}

// Pushes what a read of element `element` of variable `number` gives: its
// value, or with a prefix its reference number.
bool PushVariable(ExpressionState& s, uint8_t opcode, uint16_t number, uint8_t type, int64_t element, uint8_t prefix) {
  RecordReference(s, number, element, prefix, false);
  if (prefix != REF_VALUE) return PushInteger(s, opcode, ReferenceNumber(number, element));
  const VariableAccess& va = s.variables;
  switch (type) {
    case VAR_REAL:
      return PushReal(s, opcode, va.readReal ? va.readReal(va.context, number, element) : 0.0);
    case VAR_TEXT: {
      uint16_t b = PushText(s, opcode);
      if (b == 0) return false;
      size_t n = va.readText ? va.readText(va.context, number, element, s.stack.texts[b].get()) : 0;
      SetTextLength(s.stack, b, n > kMaxTextLength ? kMaxTextLength : n);
      return true;
    }
    default:
      return PushInteger(s, opcode, va.readInteger ? va.readInteger(va.context, number, element) : 0);
  }
}

// The element number of a user variable from `count` indices at slot
// `first`: row-major over its dimensions, each index below its dimension
// (compared unsigned). Missing trailing indices count as 0.
bool UserElement(ExpressionState& s, uint16_t number, uint16_t first, uint32_t count, int64_t* element) {
  int64_t dims[kMaxDimensions] = {};
  uint32_t d = s.variables.dimensions ? s.variables.dimensions(s.variables.context, number, dims) : 0;
  if (d > kMaxDimensions) d = kMaxDimensions;
  uint64_t e = 0;
  for (uint32_t j = 0; j < d || j < count; ++j) {
    uint64_t size = j < d ? static_cast<uint64_t>(dims[j]) : 0;
    uint64_t index = j < count ? static_cast<uint64_t>(s.stack.integers[first + j]) : 0;
    if (j < count && index >= size) {
      return Fail(s, kErrIndexOutside, {static_cast<long long>(index), static_cast<long long>(size)});
    }
    e = e * size + index;
  }
  *element = static_cast<int64_t>(e);
  return true;
}

// The element number of a system variable. 50-52 and 70 take a reference
// number: one index as it is, or two as (variable, element). The others
// combine their indices row-major over the table's dimensions, unchecked:
// their readers take any element number.
bool SystemElement(ExpressionState& s, uint16_t number, uint16_t first, uint32_t count, int64_t* element) {
  const int64_t* idx = s.stack.integers + first;
  if (ReadsThroughReference(number)) {
    if (count == 1) {
      *element = idx[0];
    } else if (count == 2) {
      *element = static_cast<int64_t>((static_cast<uint64_t>(idx[0]) << 32) + static_cast<uint64_t>(idx[1]));
    } else {
      return Fail(s, kErrIndexCount, {static_cast<int>(number), static_cast<int>(count)});
    }
    return true;
  }
  int64_t dims[kMaxDimensions] = {};
  uint32_t d = s.variables.dimensions ? s.variables.dimensions(s.variables.context, number, dims) : 0;
  if (d > kMaxDimensions) d = kMaxDimensions;
  if (count > (d > 0 ? d : 1)) return Fail(s, kErrIndexCount, {static_cast<int>(number), static_cast<int>(count)});
  uint64_t e = 0;
  for (uint32_t j = 0; j < count; ++j) {
    uint64_t size = j < d ? static_cast<uint64_t>(dims[j]) : 1;
    e = e * size + static_cast<uint64_t>(idx[j]);
  }
  *element = static_cast<int64_t>(e);
  return true;
}

// ---- opcode handlers -----------------------------------------------------
// Each returns true to go on with the next record, false to end the
// evaluation (after reporting, where there is something to report).

bool OpUnused(ExpressionState& s, Operand op) {
  // The opcode byte opens the record header before the operand.
  return Fail(s, kErrBadExpression, {static_cast<int>(op.bytes[-static_cast<ptrdiff_t>(EXPR_RECORD_HEADER_SIZE)])});
}

// The operand is at least as long as the opcode's row asks.
template <uint8_t kOpcode>
inline bool Need(ExpressionState& s, Operand op) {
  constexpr uint16_t kNeed = ExprOperandSize(kOpcode);
  static_assert(kNeed > 0, "only opcodes with an operand check it");
  return op.size >= kNeed || Malformed(s, kOpcode);
}

bool OpInt8(ExpressionState& s, Operand op) { return Need<EXPR_INT8>(s, op) && PushInteger(s, EXPR_INT8, op.I8()); }
bool OpInt16(ExpressionState& s, Operand op) { return Need<EXPR_INT16>(s, op) && PushInteger(s, EXPR_INT16, op.I16()); }
bool OpInt32(ExpressionState& s, Operand op) { return Need<EXPR_INT32>(s, op) && PushInteger(s, EXPR_INT32, op.I32()); }
bool OpInt64(ExpressionState& s, Operand op) { return Need<EXPR_INT64>(s, op) && PushInteger(s, EXPR_INT64, op.I64()); }
bool OpReal(ExpressionState& s, Operand op) { return Need<EXPR_REAL>(s, op) && PushReal(s, EXPR_REAL, op.F64()); }

// Text literal: delimiter byte, then characters up to the delimiter. A lead
// byte takes the next byte unseen; "\\" "\n" "\t" are escapes, a backslash
// before the delimiter ends the literal, before anything else it is dropped.
// At most 4095 bytes are kept (a double-byte character whole or not at all).
bool OpText(ExpressionState& s, Operand op) {
  if (!Need<EXPR_TEXT>(s, op)) return false;
  uint16_t b = PushText(s, EXPR_TEXT);
  if (b == 0) return false;
  char* out = s.stack.texts[b].get();
  size_t kept = 0;
  const uint8_t delimiter = op.U8(0);
  for (size_t i = 1; i < op.size;) {
    uint8_t c = op.U8(i);
    if (c == delimiter) {
      SetTextLength(s.stack, b, kept);
      return true;
    }
    if (IsLeadByte(c)) {
      if (i + 1 >= op.size) break;
      if (kept + 2 <= kMaxTextLength) {
        out[kept++] = static_cast<char>(c);
        out[kept++] = static_cast<char>(op.U8(i + 1));
      }
      i += 2;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= op.size) break;
      uint8_t e = op.U8(i + 1);
      if (e == delimiter) {
        SetTextLength(s.stack, b, kept);
        return true;
      }
      c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
      i += 2;
    } else {
      i += 1;
    }
    if (kept < kMaxTextLength) out[kept++] = static_cast<char>(c);
  }
  SetTextLength(s.stack, b, kept);
  return Malformed(s, EXPR_TEXT);  // the operand ended before the delimiter
}

// "H": the value of element 0. In declaration mode, outside indices, it
// only names the variable being declared.
bool OpRead(ExpressionState& s, Operand op) {
  if (!Need<EXPR_READ>(s, op)) return false;
  uint8_t prefix = op.Prefix();
  uint16_t number = op.Variable();
  if (prefix > REF_HASH) return Malformed(s, EXPR_READ);
  if (s.declarationMode && s.stack.bracketDepth == 0) {
    if (TypeOf(s, number) == VAR_OUTSIDE) return Fail(s, kErrNoVariable, {static_cast<int>(number)});
    RecordReference(s, number, 0, prefix, false);
    s.declaredDimensionCount = 0;
    return true;
  }
  uint8_t type;
  if (!CheckVariable(s, number, &type)) return false;
  return PushVariable(s, EXPR_READ, number, type, 0, prefix);
}

// "V": opens an element reference; a placeholder slot marks where its
// indices start.
bool OpElement(ExpressionState& s, Operand op) {
  if (!Need<EXPR_ELEMENT>(s, op)) return false;
  ValueStack& st = s.stack;
  if (op.Prefix() > REF_HASH || st.bracketDepth >= kMaxBracketDepth || !HasRoom(s)) return Malformed(s, EXPR_ELEMENT);
  BracketFrame& f = st.brackets[st.bracketDepth++];
  f.variable = op.Variable();
  f.prefix = op.Prefix();
  f.placeholder = st.top;
  return PushInteger(s, EXPR_ELEMENT, 0);
}

// ")": closes the innermost element reference; its indices (every slot
// above the placeholder) select the element whose value replaces them.
bool OpElementEnd(ExpressionState& s, Operand) {
  ValueStack& st = s.stack;
  if (st.bracketDepth == 0) return Malformed(s, EXPR_ELEMENT_END);
  const BracketFrame f = st.brackets[st.bracketDepth - 1];
  if (st.top <= f.placeholder) return Malformed(s, EXPR_ELEMENT_END);  // the placeholder was consumed
  const uint16_t first = f.placeholder + 1;
  const uint32_t count = st.top - first;
  for (uint32_t j = 0; j < count; ++j) {
    if (st.textIndex[first + j] != 0) return Fail(s, kErrValueKind);
  }
  --st.bracketDepth;

  if (s.declarationMode && st.bracketDepth == 0) {
    if (TypeOf(s, f.variable) == VAR_OUTSIDE) return Fail(s, kErrNoVariable, {static_cast<int>(f.variable)});
    if (count > kMaxDimensions) {
      return Fail(s, kErrIndexCount, {static_cast<int>(f.variable), static_cast<int>(count)});
    }
    for (uint32_t j = 0; j < count; ++j) s.declaredDimensions[j] = st.integers[first + j];
    s.declaredDimensionCount = count;
    RecordReference(s, f.variable, 0, f.prefix, false);
    st.top = first;  // the placeholder stays, as a 0
    st.integers[f.placeholder] = 0;
    st.reals[f.placeholder] = 0;
    return true;
  }

  uint8_t type;
  if (!CheckVariable(s, f.variable, &type)) return false;
  int64_t element;
  bool ok = f.variable >= kFirstUserVariable ? UserElement(s, f.variable, first, count, &element)
                                             : SystemElement(s, f.variable, first, count, &element);
  if (!ok) return false;
  st.top = f.placeholder;
  return PushVariable(s, EXPR_ELEMENT_END, f.variable, type, element, f.prefix);
}

// "v": the whole variable is the assignment target; pushes 0.
bool OpTarget(ExpressionState& s, Operand op) {
  if (!Need<EXPR_TARGET>(s, op)) return false;
  if (op.Prefix() > REF_HASH) return Malformed(s, EXPR_TARGET);
  uint16_t number = op.Variable();
  if (TypeOf(s, number) == VAR_OUTSIDE) return Fail(s, kErrNoVariable, {static_cast<int>(number)});
  RecordReference(s, number, 0, op.Prefix(), true);
  return PushInteger(s, EXPR_TARGET, 0);
}

// Load-time forms of "H", "V" and "v": a variable makes the expression not
// constant, which is all the loader needs to know.
bool OpNotConstant(ExpressionState& s, Operand) {
  s.notConstant = true;
  return false;
}

// "R": negates the top slot (a text reads as the number 0).
bool OpNegate(ExpressionState& s, Operand) {
  ValueStack& st = s.stack;
  if (st.top == 0) return Malformed(s, EXPR_NEGATE);
  uint16_t i = st.top - 1;
  st.textIndex[i] = 0;
  if (IntegerSlots(s)) {
    st.integers[i] = static_cast<int64_t>(0 - static_cast<uint64_t>(st.integers[i]));
  } else {
    st.reals[i] = -st.reals[i];
  }
  return true;
}

// "s": the top number becomes its text; a text stays as it is.
bool OpToText(ExpressionState& s, Operand) {
  ValueStack& st = s.stack;
  if (st.top == 0) return Malformed(s, EXPR_TO_TEXT);
  uint16_t i = st.top - 1;
  if (st.textIndex[i] != 0) return true;
  bool integer = IntegerSlots(s);
  int64_t iv = st.integers[i];
  double rv = st.reals[i];
  uint16_t b = NewText(s, EXPR_TO_TEXT);
  if (b == 0) return false;
  char* out = st.texts[b].get();
  SetTextLength(st, b, integer ? IntegerToText(iv, out) : RealToText(rv, out));
  SetTextSlot(st, i, b);
  return true;
}

// "i": the top text becomes a number; a number stays as it is.
bool OpToNumber(ExpressionState& s, Operand) {
  ValueStack& st = s.stack;
  if (st.top == 0) return Malformed(s, EXPR_TO_NUMBER);
  uint16_t i = st.top - 1;
  uint16_t b = st.textIndex[i];
  if (b == 0) return true;
  int64_t iv = 0;
  double rv = 0;
  switch (TextToNumber(st.texts[b].get(), st.textLength[b], &iv, &rv)) {
    case TextNumber::BadHex:
      s.notConstant = true;
      return false;  // ends the evaluation without a message
    case TextNumber::NotANumber:
      return Fail(s, kErrNotANumber, {std::string_view(st.texts[b].get(), st.textLength[b])});
    case TextNumber::Integer:
      st.top = i;
      return PushInteger(s, EXPR_TO_NUMBER, iv);
    case TextNumber::Real:
      st.top = i;
      return PushReal(s, EXPR_TO_NUMBER, rv);
  }
  return true;
}

// "," does nothing.
bool OpNothing(ExpressionState&, Operand) { return true; }

// ---- binary operators ----------------------------------------------------
// Each operator is a row {opcode, what it does with texts, integer result,
// real result}; OpBinary pops the right operand and combines it into the
// left one.

enum class TextRule : uint8_t {
  Ignore,    // texts read as their number, 0
  Append,    // two texts: append; a text and a number: 160010
  Equal,     // two texts: byte-wise equality; a text and a number: 160010
  NotEqual,  // the negation of Equal
};

inline int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

struct OpAdd {
  static constexpr uint8_t kCode = EXPR_ADD;
  static constexpr TextRule kText = TextRule::Append;
  static int64_t Int(int64_t a, int64_t b) { return Wrap(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
  static double Real(double a, double b) { return a + b; }
};
struct OpSub {
  static constexpr uint8_t kCode = EXPR_SUB;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return Wrap(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
  static double Real(double a, double b) { return a - b; }
};
struct OpMul {
  static constexpr uint8_t kCode = EXPR_MUL;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return Wrap(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
  static double Real(double a, double b) { return a * b; }
};
struct OpDiv {
  static constexpr uint8_t kCode = EXPR_DIV;
  static constexpr TextRule kText = TextRule::Ignore;
  // INT64_MIN / -1 does not fit: it stays INT64_MIN (the wrapped quotient).
  static int64_t Int(int64_t a, int64_t b) { return b == 0 ? 0 : b == -1 ? Wrap(0 - static_cast<uint64_t>(a)) : a / b; }
  static double Real(double a, double b) { return b == 0.0 ? 0.0 : a / b; }
};
struct OpMod {
  static constexpr uint8_t kCode = EXPR_MOD;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return b == 0 || b == -1 ? 0 : a % b; }
  static double Real(double a, double) { return a; }
};
struct OpBitAnd {
  static constexpr uint8_t kCode = EXPR_BIT_AND;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a & b; }
  static double Real(double a, double) { return a; }
};
struct OpBitOr {
  static constexpr uint8_t kCode = EXPR_BIT_OR;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a | b; }
  static double Real(double a, double) { return a; }
};
struct OpBitXor {
  static constexpr uint8_t kCode = EXPR_BIT_XOR;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a ^ b; }
  static double Real(double a, double) { return a; }
};
struct OpEq {
  static constexpr uint8_t kCode = EXPR_EQ;
  static constexpr TextRule kText = TextRule::Equal;
  static int64_t Int(int64_t a, int64_t b) { return a == b; }
  static double Real(double a, double b) { return a == b ? 1.0 : 0.0; }
};
struct OpNe {
  static constexpr uint8_t kCode = EXPR_NE;
  static constexpr TextRule kText = TextRule::NotEqual;
  static int64_t Int(int64_t a, int64_t b) { return a != b; }
  static double Real(double a, double b) { return a != b ? 1.0 : 0.0; }
};
struct OpGt {
  static constexpr uint8_t kCode = EXPR_GT;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a > b; }
  static double Real(double a, double b) { return a > b ? 1.0 : 0.0; }
};
struct OpLt {
  static constexpr uint8_t kCode = EXPR_LT;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a < b; }
  static double Real(double a, double b) { return a < b ? 1.0 : 0.0; }
};
struct OpGe {
  static constexpr uint8_t kCode = EXPR_GE;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a >= b; }
  static double Real(double a, double b) { return a >= b ? 1.0 : 0.0; }
};
struct OpLe {
  static constexpr uint8_t kCode = EXPR_LE;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a <= b; }
  static double Real(double a, double b) { return a <= b ? 1.0 : 0.0; }
};
struct OpAnd {
  static constexpr uint8_t kCode = EXPR_LOGIC_AND;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a != 0 && b != 0; }
  static double Real(double a, double b) { return a != 0.0 && b != 0.0 ? 1.0 : 0.0; }
};
struct OpOr {
  static constexpr uint8_t kCode = EXPR_LOGIC_OR;
  static constexpr TextRule kText = TextRule::Ignore;
  static int64_t Int(int64_t a, int64_t b) { return a != 0 || b != 0; }
  static double Real(double a, double b) { return a != 0.0 || b != 0.0 ? 1.0 : 0.0; }
};

template <typename Op>
bool OpBinary(ExpressionState& s, Operand) {
  static_assert(kExprOpcodes[ExprOpcodeIndex(Op::kCode)].shape == ExprShape::Binary,
                "a binary operator's row says binary");
  ValueStack& st = s.stack;
  if (st.top < 2) return Malformed(s, Op::kCode);
  const uint16_t r = --st.top;
  const uint16_t l = r - 1;
  if constexpr (Op::kText != TextRule::Ignore) {
    const uint16_t tl = st.textIndex[l];
    const uint16_t tr = st.textIndex[r];
    if ((tl | tr) != 0) {
      if (tl == 0 || tr == 0) return Fail(s, kErrValueKind);
      if constexpr (Op::kText == TextRule::Append) {
        size_t ll = st.textLength[tl];
        size_t rl = st.textLength[tr];
        if (ll + rl <= kMaxTextLength) {
          memcpy(st.texts[tl].get() + ll, st.texts[tr].get(), rl);
          SetTextLength(st, tl, ll + rl);
        }
      } else {
        bool equal = st.textLength[tl] == st.textLength[tr] &&
                     memcmp(st.texts[tl].get(), st.texts[tr].get(), st.textLength[tl]) == 0;
        bool result = Op::kText == TextRule::Equal ? equal : !equal;
        // Both slot kinds take the result, so real modes see it too.
        st.textIndex[l] = 0;
        st.integers[l] = result;
        st.reals[l] = result ? 1.0 : 0.0;
      }
      return true;
    }
  }
  st.textIndex[l] = 0;
  if (IntegerSlots(s)) {
    st.integers[l] = Op::Int(st.integers[l], st.integers[r]);
  } else {
    st.reals[l] = Op::Real(st.reals[l], st.reals[r]);
  }
  return true;
}

// ---- the dispatch tables -------------------------------------------------

constexpr std::array<OpHandler, 256> MakeRunTable() {
  std::array<OpHandler, 256> t{};
  for (OpHandler& h : t) h = OpUnused;   // every other byte: 900030
  t[EXPR_INT8] = OpInt8;                 // int8 literal, sign-extended
  t[EXPR_INT16] = OpInt16;               // int16 literal, sign-extended
  t[EXPR_INT32] = OpInt32;               // int32 literal, sign-extended
  t[EXPR_INT64] = OpInt64;               // int64 literal
  t[EXPR_REAL] = OpReal;                 // double literal
  t[EXPR_TEXT] = OpText;                 // text literal: delimiter, characters, delimiter
  t[EXPR_READ] = OpRead;                 // prefix, u16 variable: element 0
  t[EXPR_ELEMENT] = OpElement;           // prefix, u16 variable: opens an element reference
  t[EXPR_ELEMENT_END] = OpElementEnd;    // closes it: indices -> element value
  t[EXPR_TARGET] = OpTarget;             // prefix, u16 variable: whole-variable target, pushes 0
  t[EXPR_NEGATE] = OpNegate;             // negate the top slot
  t[EXPR_TO_TEXT] = OpToText;            // number -> text
  t[EXPR_TO_NUMBER] = OpToNumber;        // text -> number
  t[EXPR_ADD] = OpBinary<OpAdd>;         // add (wrapping); two texts: append
  t[EXPR_SUB] = OpBinary<OpSub>;         // subtract
  t[EXPR_MUL] = OpBinary<OpMul>;         // multiply (low 64 bits)
  t[EXPR_DIV] = OpBinary<OpDiv>;         // divide toward zero; by 0: 0
  t[EXPR_MOD] = OpBinary<OpMod>;         // remainder, sign of the left; by 0: 0; reals: left kept
  t[EXPR_EQ] = OpBinary<OpEq>;           // equal; two texts: byte-wise
  t[EXPR_NE] = OpBinary<OpNe>;           // not equal; two texts: byte-wise
  t[EXPR_GT] = OpBinary<OpGt>;           // greater
  t[EXPR_LT] = OpBinary<OpLt>;           // less
  t[EXPR_GE] = OpBinary<OpGe>;           // greater or equal
  t[EXPR_LE] = OpBinary<OpLe>;           // less or equal
  t[EXPR_BIT_AND] = OpBinary<OpBitAnd>;  // bitwise and; reals: left kept
  t[EXPR_BIT_OR] = OpBinary<OpBitOr>;    // bitwise or; reals: left kept
  t[EXPR_BIT_XOR] = OpBinary<OpBitXor>;  // bitwise exclusive or; reals: left kept
  t[EXPR_LOGIC_AND] = OpBinary<OpAnd>;   // logical and
  t[EXPR_LOGIC_OR] = OpBinary<OpOr>;     // logical or
  t[EXPR_NOP] = OpNothing;               // nothing
  return t;
}

// Load time: the variable opcodes (H, V, v) only mark the expression as not
// constant.
constexpr std::array<OpHandler, 256> MakeLoadTable() {
  std::array<OpHandler, 256> t = MakeRunTable();
  for (const ExprOpcodeRow& row : kExprOpcodes)
    if (row.shape == ExprShape::Variable) t[row.opcode] = OpNotConstant;
  return t;
}

constexpr std::array<OpHandler, 256> kRunTable = MakeRunTable();
constexpr std::array<OpHandler, 256> kLoadTable = MakeLoadTable();
static_assert(kRunTable.size() == 256 && kLoadTable.size() == 256, "one handler per opcode byte");
// Exactly the bytes the shared opcode table lists have a handler.
constexpr bool HandlersMatchOpcodes() {
  for (int b = 0; b < 256; ++b)
    if ((ExprOpcodeIndex(static_cast<uint8_t>(b)) >= 0) != (kRunTable[b] != OpUnused)) return false;
  return true;
}
static_assert(HandlersMatchOpcodes(), "every opcode of format/expression_code.h has a handler, and nothing else");

// Runs the records of one expression in `mode`. The stack is reset, not
// cleared: only slot 0, the result, starts known (as the number 0).
void Evaluate(ExpressionState& s, EvalMode mode, const uint8_t* code, size_t length,
              const std::array<OpHandler, 256>& table) {
  ValueStack& st = s.stack;
  s.mode = mode;
  st.nextText = 1;
  st.top = 0;
  st.bracketDepth = 0;
  st.textIndex[0] = 0;
  st.integers[0] = 0;
  st.reals[0] = 0;
  s.reference = VariableReference{};
  s.declaredDimensionCount = 0;
  s.notConstant = false;
  if (code == nullptr) return;
  constexpr size_t kHeader = EXPR_RECORD_HEADER_SIZE;
  size_t pos = 0;
  while (pos < length) {
    if (length - pos < kHeader) {
      Malformed(s, code[pos]);  // a record header cut short
      return;
    }
    const uint8_t opcode = code[pos];
    const uint16_t n = static_cast<uint16_t>(code[pos + 1] | code[pos + 2] << 8);
    if (n > length - pos - kHeader) {
      Malformed(s, opcode);  // the operand runs past the expression
      return;
    }
    if (!table[opcode](s, Operand{code + pos + kHeader, n})) return;
    pos += kHeader + static_cast<size_t>(n);
  }
}

inline bool UsesRealArithmetic(uint8_t type) { return type == EXPR_TYPE_REAL || type == EXPR_TYPE_TEXT_REAL; }

size_t CopyTextResult(const ExpressionState& s, char* buffer) {
  const ValueStack& st = s.stack;
  uint16_t b = st.textIndex[0];
  if (b == 0) {
    buffer[0] = 0;
    return 0;
  }
  size_t n = st.textLength[b];
  memcpy(buffer, st.texts[b].get(), n);
  buffer[n] = 0;
  return n;
}

}  // namespace

int64_t EvalInteger(uint8_t type, const uint8_t* code, size_t length) {
  ExpressionState& s = Expressions();
  if (UsesRealArithmetic(type)) {
    Evaluate(s, EVAL_REAL, code, length, kRunTable);
    return TruncateToInteger(s.stack.reals[0]);
  }
  Evaluate(s, EVAL_INTEGER, code, length, kRunTable);
  return s.stack.integers[0];
}

double EvalReal(uint8_t type, const uint8_t* code, size_t length) {
  ExpressionState& s = Expressions();
  if (UsesRealArithmetic(type)) {
    Evaluate(s, EVAL_REAL, code, length, kRunTable);
    return s.stack.reals[0];
  }
  Evaluate(s, EVAL_INTEGER, code, length, kRunTable);
  return static_cast<double>(s.stack.integers[0]);
}

size_t EvalText(uint8_t type, char* buffer, const uint8_t* code, size_t length) {
  ExpressionState& s = Expressions();
  Evaluate(s, type == EXPR_TYPE_TEXT_REAL ? EVAL_TEXT_REAL : EVAL_TEXT_INTEGER, code, length, kRunTable);
  return CopyTextResult(s, buffer);
}

size_t EvalTextAtLoad(uint8_t type, char* buffer, const uint8_t* code, size_t length, bool* constant) {
  ExpressionState& s = Expressions();
  s.loadTime = true;
  Evaluate(s, type == EXPR_TYPE_TEXT_REAL ? EVAL_TEXT_REAL : EVAL_TEXT_INTEGER, code, length, kLoadTable);
  s.loadTime = false;
  *constant = !s.notConstant;
  if (s.notConstant) {
    buffer[0] = 0;
    return 0;
  }
  return CopyTextResult(s, buffer);
}

void SetVariableAccess(const VariableAccess& access) { Expressions().variables = access; }

const VariableReference& ExpressionReference() { return Expressions().reference; }

void RecordVariableReference(uint16_t number, int64_t element) {
  VariableReference& r = Expressions().reference;
  r.ResultVariable = number;
  r.ResultElement = element;
}

void SetDeclarationMode(bool on) { Expressions().declarationMode = on; }

uint32_t DeclaredDimensions(int64_t sizes[kMaxDimensions]) {
  const ExpressionState& s = Expressions();
  for (uint32_t j = 0; j < kMaxDimensions; ++j) sizes[j] = j < s.declaredDimensionCount ? s.declaredDimensions[j] : 0;
  return s.declaredDimensionCount;
}

int64_t ReferenceNumber(uint16_t number, int64_t element) {
  uint64_t e = static_cast<uint64_t>(element);
  return static_cast<int64_t>(((number + (e >> 32)) << 32) + (e & 0xFFFFFFFFu));
}

int64_t TruncateToInteger(double value) {
  // [-2^63, 2^63) holds every double whose truncation fits; NaN fails both.
  if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<int64_t>(value);
  return INT64_MIN;
}

size_t IntegerToText(int64_t value, char* out) {
  int n = snprintf(out, kTextBufferSize, "%lld", static_cast<long long>(value));
  return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t RealToText(double value, char* out) {
  // The widest "%f" (about 320 bytes for 1e308) fits the buffer.
  int n = snprintf(out, kTextBufferSize, "%f", value);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < kTextBufferSize ? static_cast<size_t>(n) : kMaxTextLength;
}

TextNumber TextToNumber(const char* text, size_t length, int64_t* integer, double* real) {
  auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  if (length >= 2 && at(0) == '0' && at(1) == 'x') {
    size_t digits = length - 2;
    if (digits < 1 || digits > 16) return TextNumber::BadHex;
    uint64_t v = 0;
    for (size_t i = 2; i < length; ++i) {
      uint8_t c = at(i);
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return TextNumber::BadHex;
      v = v << 4 | static_cast<uint64_t>(d);
    }
    *integer = static_cast<int64_t>(v);
    return TextNumber::Integer;
  }
  bool dot = false;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = at(i);
    // A Shift-JIS lead byte is not a digit either: it fails here too.
    if (c == '.') {
      dot = true;
    } else if (c != '-' && (c < '0' || c > '9')) {
      return TextNumber::NotANumber;
    }
  }
  if (dot) {
    // strtod needs a terminated copy; the text holds at most a buffer.
    char copy[kTextBufferSize];
    size_t n = length < kMaxTextLength ? length : kMaxTextLength;
    memcpy(copy, text, n);
    copy[n] = 0;
    *real = strtod(copy, nullptr);
    return TextNumber::Real;
  }
  // A signed decimal integer read as strtoll does: an optional "-", then the
  // digits up to the first other byte, saturating at the int64 limits.
  size_t i = 0;
  bool negative = length > 0 && at(0) == '-';
  if (negative) i = 1;
  uint64_t v = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  bool saturated = false;
  for (; i < length && at(i) >= '0' && at(i) <= '9'; ++i) {
    uint64_t d = at(i) - '0';
    if (saturated || v > (limit - d) / 10) {
      saturated = true;
      continue;
    }
    v = v * 10 + d;
  }
  if (saturated) v = limit;
  *integer = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return TextNumber::Integer;
}

}  // namespace orv
