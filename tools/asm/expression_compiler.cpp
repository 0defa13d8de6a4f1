// Compiles infix expression source into the engine's postfix expression byte
// code: a recursive-descent parser (precedence climbing for the binary
// operators) that emits each record as soon as its operands are out.
#include "tools/asm/expression_compiler.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "format/expression_code.h"
#include "format/system_variables.h"
#include "platform/text.h"
#include "tools/asm/expression_syntax.h"

namespace orv::assembler {
namespace {

using syntax::IsNameChar;
using syntax::IsNameStart;

enum class Tok : uint8_t {
  End,
  Integer,  // bits: a decimal magnitude, or a hexadecimal 64-bit pattern
  Real,
  Text,   // bytes: the characters between the delimiters of an "M" record
  Name,   // text: the name
  At,     // text: the word after "@"
  Punct,  // text: the operator or bracket
};

struct Token {
  Tok kind = Tok::End;
  size_t start = 0;
  std::string_view text;
  uint64_t bits = 0;
  bool hex = false;
  double real = 0;
  std::string bytes;
};

// These two lead-byte ranges differ above 0x9F. LexText walks each literal under both, so a
// literal is accepted only when neither reading ends inside a double-byte character or goes past
// kMaxTextLength.
bool IsLeadStandard(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsLeadWide(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

// Walks text-literal characters as the engine does: a lead byte takes the
// byte after it, a backslash escapes the byte after it. False when the walk
// would run into the closing delimiter as a trail byte; *kept counts the
// characters the engine keeps.
bool EngineWalk(const std::string& s, bool (*isLead)(uint8_t), size_t* kept) {
  // Example: the bytes 0x82 'A' 'B' count 3 under either table, because 0x82 takes 'A' as its
  // trail byte. A lone 0x82 at the end returns false because it has no trail byte.
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<uint8_t>(s[i]);
    if (isLead(c)) {
      if (i + 1 >= s.size()) return false;
      i += 2, n += 2;
    } else if (c == '\\') {
      // An escape pair counts as one kept character. The two bytes backslash and 'n' add 1 to n
      // and move i by 2.
      if (i + 1 < s.size()) ++n;  // a final backslash only ends the literal
      i += 2;
    } else {
      i += 1, n += 1;
    }
  }
  *kept = n;
  return true;
}

// The delimiter of a text literal: a byte absent from its characters, so no
// walk (either lead-byte table, any escape) can stop early. Never a
// backslash and never a lead byte.
int ChooseDelimiter(const std::string& s) {
  // present marks every byte value the literal holds. A delimiter is then picked in three rounds:
  // the preferred list in order, then ASCII 1 to 0x7F without the backslash, then 0x80 and 0xFF.
  // Those two are the only high bytes outside both lead-byte ranges. Byte 0 is never chosen.
  bool present[256] = {};
  for (char c : s) present[static_cast<uint8_t>(c)] = true;
  // The first listed byte missing from the literal wins. A literal that holds a double quote gets
  // the apostrophe.
  static constexpr std::string_view kPreferred = "\"'|`~#$%&*+/:;=?@^!";
  for (char c : kPreferred) {
    if (!present[static_cast<uint8_t>(c)]) return static_cast<uint8_t>(c);
  }
  for (int c = 1; c < 0x80; ++c) {
    if (c != '\\' && !present[c]) return c;
  }
  if (!present[0x80]) return 0x80;
  if (!present[0xFF]) return 0xFF;
  return -1;
}

// Wraps a spelling in single quotes for error messages.
std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Each instance serves a single CompileExpression or CompileTarget call over one source. cur_ is
// always the lookahead token and pos_ the first byte after it. Records go into code in postfix
// order as operands finish. stack_, depth_ and indexDepth_ rise and fall with the parse.
class Compiler {
 public:
  Compiler(std::string_view source, const VariableResolver& resolver) : src_(source), resolver_(resolver) {}

  // Level 1 admits every binary operator. Everything must be consumed, so "a b" fails at the name
  // 'b'.
  bool CompileExpression() {
    if (!Start()) return false;
    ValueType type;
    if (!ParseBinary(1, &type)) return false;
    if (cur_.kind != Tok::End) return Fail(cur_.start, "unexpected " + Describe(cur_) + " after the expression");
    info_.resultType = type;
    return true;
  }

  // An assignment target is a single reference. Trailing tokens such as "+ 1" are rejected.
  bool CompileTarget() {
    if (!Start()) return false;
    if (!ParseTarget()) return false;
    if (cur_.kind != Tok::End) {
      return Fail(cur_.start, "unexpected " + Describe(cur_) + ": an assignment target is one variable or element");
    }
    return true;
  }

  // Finish moves these records to the caller, but only on success.
  std::vector<uint8_t> code;
  // These two are set only by the first Fail. Once the parse stops, later Fail calls made while it
  // unwinds leave them alone.
  std::string message;
  size_t errorOffset = 0;
  const ExpressionInfo& info() const { return info_; }

 private:
  // Returns false so that callers can write "return Fail(...)". Keeping the first message means
  // the reported error is the earliest one found.
  bool Fail(size_t offset, std::string text) {
    if (message.empty()) {
      message = std::move(text);
      errorOffset = offset;
    }
    return false;
  }

  // UTF-8 is checked before any token is read, so Utf8SequenceLength and the CP932 conversion see
  // only valid sequences. An empty or blank source fails here.
  bool Start() {
    size_t bad;
    if (!syntax::IsValidUtf8(src_, &bad)) return Fail(bad, "the source is not valid UTF-8");
    if (!Next()) return false;
    if (cur_.kind == Tok::End) return Fail(cur_.start, "expected an expression");
    return true;
  }

  // ------------------------------------------------------------ lexer

  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End:
        return "end of the expression";
      case Tok::Integer:
      case Tok::Real:
        return "number " + Quote(t.text);
      case Tok::Text:
        return "text literal";
      case Tok::Name:
        return "name " + Quote(t.text);
      case Tok::At:
        return Quote("@" + std::string(t.text));
      case Tok::Punct:
        return Quote(t.text);
    }
    return "token";
  }

  // Past the end this returns 0. Two-byte lookaheads such as At(i + 1) then fail the digit and hex
  // tests instead of reading out of bounds.
  uint8_t At(size_t i) const { return i < src_.size() ? static_cast<uint8_t>(src_[i]) : 0; }

  // Only space, tab, CR and LF count as blanks, here and inside @bytes.
  void SkipSpace() {
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r' || src_[pos_] == '\n'))
      ++pos_;
  }

  // cur_ is reset first. At the end of input the token is End, with start equal to the source
  // size, which error messages use as the position.
  bool Next() {
    SkipSpace();
    cur_ = Token{};
    cur_.start = pos_;
    if (pos_ >= src_.size()) return true;
    uint8_t c = At(pos_);
    if (c >= '0' && c <= '9') return LexNumber();
    if (c == '"') return LexText();
    if (IsNameStart(c)) {
      size_t end = pos_;
      while (end < src_.size() && IsNameChar(At(end))) ++end;
      cur_.kind = Tok::Name;
      cur_.text = src_.substr(pos_, end - pos_);
      pos_ = end;
      return true;
    }
    if (c == '@') {
      size_t end = pos_ + 1;
      while (end < src_.size() && IsNameChar(At(end))) ++end;
      if (end == pos_ + 1) return Fail(pos_, "expected a word after '@'");
      cur_.kind = Tok::At;
      cur_.text = src_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end;
      return true;
    }
    // Two-character operators are tried before single ones, so "<=" is never lexed as '<' then
    // '='.
    static constexpr std::string_view kTwo[] = {"||", "&&", "==", "!=", "<=", ">="};
    for (auto two : kTwo) {
      if (src_.substr(pos_, 2) == two) {
        cur_.kind = Tok::Punct;
        cur_.text = two;
        pos_ += 2;
        return true;
      }
    }
    // A lone '=' or '!' is missing from this set, so each gets its own message below.
    if (std::string_view("|&^<>+-*/%()[],`#").find(static_cast<char>(c)) != std::string_view::npos) {
      cur_.kind = Tok::Punct;
      cur_.text = src_.substr(pos_, 1);
      pos_ += 1;
      return true;
    }
    if (c == '=') return Fail(pos_, "'=' is not an operator in an expression; compare with '=='");
    if (c == '!') return Fail(pos_, "'!' alone is not an operator; the inequality is '!='");
    // The error quotes the whole UTF-8 character, not just its first byte.
    size_t n = syntax::Utf8SequenceLength(src_, pos_);
    return Fail(pos_, "unexpected character " + Quote(src_.substr(pos_, n ? n : 1)));
  }

  static int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Numbers have no sign, because a minus is a separate token that ParseUnary folds in. Hex
  // literals keep their 64-bit pattern in bits. Decimal integers go through from_chars, and
  // decimal reals must be finite.
  bool LexNumber() {
    size_t start = pos_;
    size_t i = pos_;
    if (At(i) == '0' && (At(i + 1) == 'x' || At(i + 1) == 'X')) {
      i += 2;
      uint64_t v = 0;
      size_t digits = 0;
      // Digits past 16 still shift, but the length check that follows rejects them.
      for (; HexDigit(At(i)) >= 0; ++i, ++digits) v = (v << 4) | static_cast<uint64_t>(HexDigit(At(i)));
      if (digits == 0) return Fail(start, "expected hexadecimal digits after '0x'");
      if (digits > 16) return Fail(start, "hexadecimal literal longer than 16 digits");
      // A trailing name character or '.' fails here, so "0x1g" and "0x1.5" are not split into two
      // tokens.
      if (IsNameChar(At(i)) || At(i) == '.') return Fail(start, "malformed number");
      cur_.kind = Tok::Integer;
      cur_.hex = true;
      cur_.bits = v;
    } else {
      bool real = false;
      while (At(i) >= '0' && At(i) <= '9') ++i;
      // A fraction needs a digit after the point. In "1.x" the point stays unread and then trips
      // the malformed-number check.
      if (At(i) == '.' && At(i + 1) >= '0' && At(i + 1) <= '9') {
        real = true;
        for (++i; At(i) >= '0' && At(i) <= '9';) ++i;
      }
      // An exponent counts only when digits follow its optional sign. Otherwise i stays on the 'e'
      // for the check after it.
      if (At(i) == 'e' || At(i) == 'E') {
        size_t j = i + 1;
        if (At(j) == '+' || At(j) == '-') ++j;
        if (At(j) >= '0' && At(j) <= '9') {
          real = true;
          for (i = j; At(i) >= '0' && At(i) <= '9';) ++i;
        }
      }
      if (IsNameChar(At(i)) || At(i) == '.') return Fail(start, "malformed number");
      const char* first = src_.data() + start;
      const char* last = src_.data() + i;
      if (real) {
        // general format accepts both fixed and scientific spellings. A value too large for a
        // double reports a range error and is rejected.
        auto r = std::from_chars(first, last, cur_.real, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(cur_.real)) {
          return Fail(start, "real literal out of range");
        }
        cur_.kind = Tok::Real;
      } else {
        // Decimal integers are read as unsigned, up to 2^64-1. IntegerValue later applies the
        // signed limit, which depends on the minus before the literal.
        auto r = std::from_chars(first, last, cur_.bits);
        if (r.ec != std::errc() || r.ptr != last) return Fail(start, "integer literal out of range");
        cur_.kind = Tok::Integer;
      }
    }
    cur_.text = src_.substr(start, i - start);
    pos_ = i;
    return true;
  }

  // Source characters become CP932 bytes; \\ \n \t stay escapes for the
  // engine, \" is a quote, \xHH the byte HH.
  bool LexText() {
    // out collects the CP932 bytes of the literal. The bytes between the quotes are checked
    // against the engine's walk only once the closing quote is found.
    size_t open = pos_;
    std::string out;
    size_t i = pos_ + 1;
    for (;;) {
      if (i >= src_.size()) return Fail(open, "unterminated text literal");
      uint8_t c = At(i);
      if (c == '"') break;
      if (c == '\\') {
        uint8_t e = At(i + 1);
        // At returns 0 past the end, so reading e before this check is harmless.
        if (i + 1 >= src_.size()) return Fail(open, "unterminated text literal");
        // These three escapes are copied as a backslash plus a letter, for the engine to read. A
        // quote needs no escape in the output, since ChooseDelimiter avoids any byte the literal
        // holds.
        if (e == '\\' || e == 'n' || e == 't') {
          out += '\\';
          out += static_cast<char>(e);
          i += 2;
        } else if (e == '"') {
          out += '"';
          i += 2;
        } else if (e == 'x') {
          int hi = HexDigit(At(i + 2));
          int lo = HexDigit(At(i + 3));
          if (hi < 0 || lo < 0) return Fail(i, "\\x takes two hexadecimal digits");
          // \xHH can produce a lead byte with no trail byte. The EngineWalk checks after the loop
          // catch that.
          out += static_cast<char>(hi * 16 + lo);
          i += 4;
        } else {
          size_t n = syntax::Utf8SequenceLength(src_, i + 1);
          return Fail(i, "unknown escape " + Quote("\\" + std::string(src_.substr(i + 1, n ? n : 1))) +
                             " (the escapes are \\\\ \\n \\t \\\" \\xHH)");
        }
        continue;
      }
      if (c < 0x20 || c == 0x7F) return Fail(i, "control character in a text literal; write \\n, \\t or \\xHH");
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++i;
        continue;
      }
      // n is the length of one UTF-8 character. It is converted to CP932 on its own and must map
      // exactly.
      size_t n = syntax::Utf8SequenceLength(src_, i);
      std::string_view ch = src_.substr(i, n);
      std::string cp;
      if (!platform::Utf8ToCp932Exact(ch, &cp) || cp.empty()) {
        return Fail(i, "the character " + Quote(ch) + " has no Shift-JIS (CP932) form");
      }
      // A character that CP932 folds onto ASCII (the yen sign onto the
      // backslash) would change how the engine reads the literal.
      if (static_cast<uint8_t>(cp[0]) < 0x80) {
        return Fail(i, "the character " + Quote(ch) + " would become the ASCII byte '" + cp.substr(0, 1) +
                           "' in Shift-JIS; write that character instead");
      }
      out += cp;
      i += n;
    }
    size_t keptStandard;
    size_t keptWide;
    // Both tables must accept the literal, and both kept counts must fit.
    if (!EngineWalk(out, IsLeadStandard, &keptStandard) || !EngineWalk(out, IsLeadWide, &keptWide)) {
      return Fail(open, "text literal ends inside a double-byte character");
    }
    if (keptStandard > kMaxTextLength || keptWide > kMaxTextLength) {
      return Fail(open, "text literal longer than 4095 bytes");
    }
    cur_.kind = Tok::Text;
    // text spans the source literal including its quotes. bytes holds the converted content.
    cur_.text = src_.substr(open, i + 1 - open);
    cur_.bytes = std::move(out);
    pos_ = i + 1;
    return true;
  }

  bool IsPunct(std::string_view p) const { return cur_.kind == Tok::Punct && cur_.text == p; }
  bool IsAt(std::string_view w) const { return cur_.kind == Tok::At && cur_.text == w; }

  // On a match this moves to the next token. Otherwise the error names what was found instead.
  bool Expect(std::string_view p) {
    if (!IsPunct(p)) return Fail(cur_.start, "expected " + Quote(p) + ", found " + Describe(cur_));
    return Next();
  }

  // ------------------------------------------------------------ emitter

  void Emit(uint8_t opcode, const void* operand = nullptr, size_t n = 0) {
    code.push_back(opcode);
    code.push_back(static_cast<uint8_t>(n & 0xFF));
    code.push_back(static_cast<uint8_t>(n >> 8));
    const auto* p = static_cast<const uint8_t*>(operand);
    code.insert(code.end(), p, p + n);
  }

  // Writes v as little-endian two's complement cut to the width of the opcode. With a width of 1,
  // v = -2 becomes the single byte 0xFE.
  void EmitInteger(uint8_t opcode, int64_t v) {
    uint8_t b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
    Emit(opcode, b, ExprIntegerWidth(opcode));
  }

  // The IEEE-754 bit pattern of d, least significant byte first.
  void EmitReal(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    uint8_t b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(bits >> (8 * k));
    Emit(EXPR_REAL, b, 8);
  }

  // The operand is the prefix byte, then the variable number, low byte first.
  void EmitVariable(uint8_t opcode, uint8_t prefix, uint16_t number) {
    uint8_t b[3] = {prefix, static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)};
    Emit(opcode, b, 3);
  }

  // stack_ models how deep the engine's value stack is at this point. Every record that leaves a
  // new value calls this. Binary operators and ELEMENT_END lower stack_ again.
  bool Push(size_t offset) {
    if (++stack_ > kStackSlots) {
      return Fail(offset, "expression needs more than " + std::to_string(kStackSlots) + " value-stack slots");
    }
    return true;
  }

  // depth_ counts open groups, calls, @nop forms and index lists. Each success path lowers it
  // again. A failure needs no cleanup, because the parse stops.
  bool Enter(size_t offset) {
    if (++depth_ > kMaxExpressionNesting) {
      return Fail(offset, "expression nested more than " + std::to_string(kMaxExpressionNesting) + " levels deep");
    }
    return true;
  }

  // usesReal records only reals whose value reaches the result chain. Reals inside index brackets,
  // where indexDepth_ > 0, are ignored.
  void NoteReal() {
    if (indexDepth_ == 0) info_.usesReal = true;
  }

  // ------------------------------------------------------------ parser

  static ValueType Arithmetic(ValueType a, ValueType b) {
    if (a == ValueType::Real || b == ValueType::Real) return ValueType::Real;
    if (a == ValueType::Integer && b == ValueType::Integer) return ValueType::Integer;
    return ValueType::Unknown;
  }

  static bool IsNumber(ValueType t) { return t == ValueType::Integer || t == ValueType::Real; }

  // Precedence climbing: the right operand is parsed at level + 1, so operators of the same level
  // associate to the left. For "a-b-c" the inner call stops at the second '-', giving a b SUB c
  // SUB.
  bool ParseBinary(int minLevel, ValueType* type) {
    if (!ParseUnary(type)) return false;
    for (;;) {
      if (cur_.kind != Tok::Punct) return true;
      const syntax::BinaryOperator* op = syntax::FindBinarySpelling(cur_.text);
      // Brackets, commas and operators below minLevel end this level and are left for the caller.
      if (!op || op->level < minLevel) return true;
      size_t at = cur_.start;
      if (!Next()) return false;
      ValueType right;
      if (!ParseBinary(op->level + 1, &right)) return false;
      ValueType left = *type;
      // Only a Text against a known number counts as mixed. Unknown may meet anything, and is then
      // checked by the engine, not here.
      bool mixed = (left == ValueType::Text && IsNumber(right)) || (right == ValueType::Text && IsNumber(left));
      switch (op->opcode) {
        case EXPR_ADD:
          if (mixed) return Fail(at, "'+' cannot join a text and a number; convert with str() or num()");
          *type = left == ValueType::Text && right == ValueType::Text ? ValueType::Text : Arithmetic(left, right);
          break;
        case EXPR_EQ:
        case EXPR_NE:
          if (mixed) return Fail(at, Quote(op->spelling) + " cannot compare a text with a number");
          *type = ValueType::Integer;
          break;
        case EXPR_SUB:
        case EXPR_MUL:
        case EXPR_DIV:
        case EXPR_MOD:
          *type = Arithmetic(left, right);
          break;
        default:
          *type = ValueType::Integer;
          break;
      }
      Emit(op->opcode);
      // The two operands become one result, a net pop of one slot.
      --stack_;
    }
  }

  // A minus directly before a literal is folded into it. "-5" emits one integer record, and
  // -9223372036854775808 can be written. Any further minuses emit NEGATE after the operand, so
  // "--5" gives -5 then NEGATE. A minus binds tighter than any binary operator: "-a*b" negates
  // only a.
  bool ParseUnary(ValueType* type) {
    size_t minuses = 0;
    while (IsPunct("-")) {
      ++minuses;
      if (!Next()) return false;
    }
    if (minuses > 0 && (cur_.kind == Tok::Integer || cur_.kind == Tok::Real)) {
      if (!ParseNumber(true, type)) return false;
      --minuses;
    } else if (!ParsePrimary(type)) {
      return false;
    }
    for (; minuses > 0; --minuses) {
      Emit(EXPR_NEGATE);
      // Negation keeps a number's type. Text and Unknown become Unknown.
      if (!IsNumber(*type)) *type = ValueType::Unknown;
    }
    return true;
  }

  // The current integer token as a value, negated when a minus came before.
  bool IntegerValue(bool negative, int64_t* value) {
    uint64_t bits = cur_.bits;
    if (cur_.hex) {
      *value = static_cast<int64_t>(negative ? 0 - bits : bits);
      return true;
    }
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
    if (bits > kLimit + (negative ? 1 : 0)) {
      return Fail(cur_.start, "integer literal out of range (the largest is 9223372036854775807)");
    }
    *value = negative ? static_cast<int64_t>(0 - bits) : static_cast<int64_t>(bits);
    return true;
  }

  // The slot is claimed before anything is emitted. NarrowestIntegerOpcode picks the record for
  // the value, and EmitInteger writes as many bytes as that record's width.
  bool ParseNumber(bool negative, ValueType* type) {
    if (!Push(cur_.start)) return false;
    if (cur_.kind == Tok::Real) {
      EmitReal(negative ? -cur_.real : cur_.real);
      NoteReal();
      *type = ValueType::Real;
    } else {
      int64_t v;
      if (!IntegerValue(negative, &v)) return false;
      EmitInteger(syntax::NarrowestIntegerOpcode(v), v);
      *type = ValueType::Integer;
    }
    return Next();
  }

  // A primary emits at most its own records and pushes exactly one value. A parenthesized group
  // adds nothing of its own.
  bool ParsePrimary(ValueType* type) {
    size_t at = cur_.start;
    switch (cur_.kind) {
      case Tok::Integer:
      case Tok::Real:
        return ParseNumber(false, type);
      case Tok::Text: {
        // The operand is the literal's bytes, framed by the same delimiter byte on both sides.
        if (!Push(at)) return false;
        std::string operand;
        int delimiter = ChooseDelimiter(cur_.bytes);
        if (delimiter < 0) return Fail(at, "text literal holds every byte that could delimit it");
        operand += static_cast<char>(delimiter);
        operand += cur_.bytes;
        operand += static_cast<char>(delimiter);
        Emit(EXPR_TEXT, operand.data(), operand.size());
        *type = ValueType::Text;
        return Next();
      }
      case Tok::Name: {
        // name stays a view into src_, so it remains valid after Next replaces cur_.
        std::string_view name = cur_.text;
        if (!Next()) return false;
        if (IsPunct("(")) return ParseCall(name, at, type);
        VariableInfo var;
        if (!Resolve(name, at, &var)) return false;
        return ParseReference(EXPR_PREFIX_VALUE, var, false, false, at, type);
      }
      case Tok::At:
        return ParseAtForm(type);
      case Tok::Punct:
        if (IsPunct("(")) {
          if (!Enter(at) || !Next() || !ParseBinary(1, type) || !Expect(")")) return false;
          --depth_;
          return true;
        }
        if (IsPunct("`") || IsPunct("#")) {
          uint8_t prefix;
          VariableInfo var;
          bool unchecked;
          if (!ParsePrefixedName(&prefix, &var, &unchecked)) return false;
          return ParseReference(prefix, var, unchecked, false, at, type);
        }
        break;
      default:
        break;
    }
    return Fail(at, "expected an expression, found " + Describe(cur_));
  }

  // Only str and num exist. Their record converts the value on top of the stack in place, so no
  // Push is needed. str yields Text. num yields Unknown, since the number may be an integer or a
  // real.
  bool ParseCall(std::string_view name, size_t at, ValueType* type) {
    uint8_t opcode;
    if (name == "str") {
      opcode = EXPR_TO_TEXT;
    } else if (name == "num") {
      opcode = EXPR_TO_NUMBER;
    } else {
      return Fail(at, "unknown function " + Quote(name) + " (the functions are str and num)");
    }
    ValueType arg;
    if (!Enter(cur_.start) || !Next() || !ParseBinary(1, &arg) || !Expect(")")) return false;
    --depth_;
    Emit(opcode);
    *type = opcode == EXPR_TO_TEXT ? ValueType::Text : ValueType::Unknown;
    return true;
  }

  // var is cleared first. A missing resolver and a resolver that returns false both fail as an
  // unknown variable.
  bool Resolve(std::string_view name, size_t at, VariableInfo* var) {
    *var = VariableInfo{};
    if (!resolver_ || !resolver_(name, var)) return Fail(at, "unknown variable " + Quote(name));
    return true;
  }

  // [` or #] then a name or @var(N); leaves the token after it current.
  bool ParsePrefixedName(uint8_t* prefix, VariableInfo* var, bool* unchecked) {
    *prefix = EXPR_PREFIX_VALUE;
    if (IsPunct("`") || IsPunct("#")) {
      *prefix = IsPunct("`") ? EXPR_PREFIX_GRAVE : EXPR_PREFIX_HASH;
      if (!Next()) return false;
    }
    size_t at = cur_.start;
    if (cur_.kind == Tok::Name) {
      std::string_view name = cur_.text;
      *unchecked = false;
      return Resolve(name, at, var) && Next();
    }
    if (IsAt("var")) {
      *unchecked = true;
      return ParseVarNumber(var);
    }
    return Fail(at, "expected a variable name, found " + Describe(cur_));
  }

  // @var(N), with "@var" current.
  bool ParseVarNumber(VariableInfo* var) {
    // Only a decimal number from 0 to 65535 is accepted. Hex is rejected here even when it is
    // small.
    if (!Next() || !Expect("(")) return false;
    if (cur_.kind != Tok::Integer || cur_.hex || cur_.bits > 0xFFFF) {
      return Fail(cur_.start, "@var takes a variable number from 0 to 65535");
    }
    *var = VariableInfo{static_cast<uint16_t>(cur_.bits), ValueType::Unknown, 0};
    // A system variable has the type of its reader.
    if (cur_.bits < kFirstUserVariable) var->type = ValueTypeOf(SystemVariableType(static_cast<uint16_t>(cur_.bits)));
    return Next() && Expect(")");
  }

  // A variable, optionally with indices; the token after its name is
  // current and `at` is where the reference began. asTarget turns a plain
  // variable into a whole-variable target.
  bool ParseReference(uint8_t prefix, const VariableInfo& var, bool unchecked, bool asTarget, size_t at,
                      ValueType* type) {
    *type = prefix != EXPR_PREFIX_VALUE ? ValueType::Integer : var.type;
    if (!IsPunct("[")) {
      if (!Push(at)) return false;
      EmitVariable(asTarget ? EXPR_TARGET : EXPR_READ, prefix, var.number);
      // A whole-variable target is typed Integer, whatever the variable's type.
      if (asTarget) *type = ValueType::Integer;
      if (*type == ValueType::Real) NoteReal();
      return true;
    }
    if (!Push(at) || !Enter(at)) return false;
    EmitVariable(EXPR_ELEMENT, prefix, var.number);
    if (!Next()) return false;
    size_t count = 0;
    // Raised around the index list so that reals inside an index leave usesReal unset.
    ++indexDepth_;
    for (;;) {
      size_t indexAt = cur_.start;
      ValueType index;
      if (!ParseBinary(1, &index)) return false;
      // An index of Unknown type is allowed. Only Text is rejected.
      if (index == ValueType::Text) return Fail(indexAt, "an index must be a number, not a text");
      ++count;
      if (IsPunct(",")) {
        if (!Next()) return false;
        continue;
      }
      if (IsPunct("]")) break;
      return Fail(cur_.start, "expected ',' or ']', found " + Describe(cur_));
    }
    --indexDepth_;
    if (!unchecked && !syntax::IndexCountFits(var, count)) {
      // Variables that ReadsThroughReference reports take 1 or 2 indices, not their stated
      // dimensions, so they get their own message.
      if (ReadsThroughReference(var.number)) {
        return Fail(at, "this variable takes 1 or 2 indices; " + std::to_string(count) + " given");
      }
      return Fail(at, "the variable has " + std::to_string(var.dimensions) + " dimension" +
                          (var.dimensions == 1 ? "" : "s") + "; " + std::to_string(count) + " ind" +
                          (count == 1 ? "ex" : "ices") + " given");
    }
    Emit(EXPR_ELEMENT_END);
    stack_ -= static_cast<int>(count);
    --depth_;
    if (*type == ValueType::Real) NoteReal();
    return Next();
  }

  // The forms that start with "@", with the "@" token current.
  bool ParseAtForm(ValueType* type) {
    size_t at = cur_.start;
    std::string_view word = cur_.text;
    if (word == "bytes") {
      *type = ValueType::Unknown;
      return Push(at) && ParseBytes();
    }
    if (word == "var") {
      VariableInfo var;
      return ParseVarNumber(&var) && ParseReference(EXPR_PREFIX_VALUE, var, true, false, at, type);
    }
    if (word == "H" || word == "v") return ParseForcedReference(word == "v" ? EXPR_TARGET : EXPR_READ, type);
    if (word == "nop") {
      // @nop wraps an expression and emits NOP after its records. The expression's own slot is the
      // result, so no Push is made.
      if (!Next() || !Enter(cur_.start) || !Expect("(") || !ParseBinary(1, type) || !Expect(")")) return false;
      --depth_;
      Emit(EXPR_NOP);
      return true;
    }
    // A one-letter word is used as its own opcode byte. It is accepted here only when that byte
    // has a nonzero integer width.
    uint8_t opcode = word.size() == 1 ? static_cast<uint8_t>(word[0]) : 0;
    if (ExprIntegerWidth(opcode) != 0) {
      if (!Next() || !Expect("(")) return false;
      bool negative = IsPunct("-");
      if (negative && !Next()) return false;
      if (cur_.kind != Tok::Integer) return Fail(cur_.start, "@" + std::string(word) + " takes an integer");
      int64_t v;
      if (!IntegerValue(negative, &v)) return false;
      // A record w bytes wide holds -2^(8w-1) up to 2^(8w-1)-1, so one byte holds -128 to 127. Hex
      // values are checked as signed too, so 0xFF does not fit one byte. The 64-bit width skips
      // the test because every int64 fits.
      int bitsWide = static_cast<int>(8 * ExprIntegerWidth(opcode));
      if (bitsWide < 64 && (v < -(int64_t{1} << (bitsWide - 1)) || v >= (int64_t{1} << (bitsWide - 1)))) {
        return Fail(cur_.start, "the value does not fit in @" + std::string(word));
      }
      if (!Push(at)) return false;
      EmitInteger(opcode, v);
      *type = ValueType::Integer;
      return Next() && Expect(")");
    }
    if (word == "F") {
      if (!Next() || !Expect("(")) return false;
      // The 64 bits are copied into a double unchanged. Unlike a real literal, @F can therefore
      // give infinities and NaNs.
      if (cur_.kind != Tok::Integer || !cur_.hex) {
        return Fail(cur_.start, "@F takes a 64-bit pattern such as 0x7FF0000000000000");
      }
      double d;
      std::memcpy(&d, &cur_.bits, 8);
      if (!Push(at)) return false;
      EmitReal(d);
      NoteReal();
      *type = ValueType::Real;
      return Next() && Expect(")");
    }
    return Fail(at, "unknown form " + Quote("@" + std::string(word)));
  }

  // @H(ref) or @v(ref): the given opcode whatever the compile mode.
  bool ParseForcedReference(uint8_t opcode, ValueType* type) {
    if (!Next() || !Expect("(")) return false;
    size_t at = cur_.start;
    uint8_t prefix;
    VariableInfo var;
    bool unchecked;
    if (!ParsePrefixedName(&prefix, &var, &unchecked) || !Push(at)) return false;
    EmitVariable(opcode, prefix, var.number);
    *type = opcode == EXPR_TARGET || prefix != EXPR_PREFIX_VALUE ? ValueType::Integer : var.type;
    if (*type == ValueType::Real) NoteReal();
    return Expect(")");
  }

  // @bytes(...): hexadecimal bytes, blanks allowed between them, forming
  // complete records.
  bool ParseBytes() {
    size_t at = cur_.start;
    // at is where the '@' sits, so the scan restarts right after "@bytes".
    pos_ = at + 6;  // after "@bytes"
    SkipSpace();
    if (At(pos_) != '(') return Fail(pos_, "expected '(' after @bytes");
    ++pos_;
    std::vector<uint8_t> raw;
    for (;;) {
      SkipSpace();
      if (pos_ >= src_.size()) return Fail(at, "unterminated @bytes");
      if (At(pos_) == ')') break;
      int hi = HexDigit(At(pos_));
      int lo = HexDigit(At(pos_ + 1));
      if (hi < 0 || lo < 0) return Fail(pos_, "@bytes takes pairs of hexadecimal digits");
      raw.push_back(static_cast<uint8_t>(hi * 16 + lo));
      pos_ += 2;
    }
    ++pos_;
    constexpr size_t kHeader = EXPR_RECORD_HEADER_SIZE;
    for (size_t i = 0; i < raw.size();) {
      // The length is read only when a full header remains. A short tail gets n = 0 and fails
      // below.
      size_t n = raw.size() - i < kHeader ? 0 : raw[i + 1] | (size_t{raw[i + 2]} << 8);
      if (raw.size() - i < kHeader || raw.size() - i - kHeader < n) {
        return Fail(at,
                    "@bytes must hold complete records (the record at byte " + std::to_string(i) + " is cut short)");
      }
      i += kHeader + n;
    }
    // The bytes are copied as given. Apart from the record framing, their opcodes and operands are
    // not checked.
    code.insert(code.end(), raw.begin(), raw.end());
    return Next();
  }

  // A target is @bytes, @H or @v, or a name, @var or prefixed reference ending in a TARGET or
  // ELEMENT record. It pushes no result type back to the caller.
  bool ParseTarget() {
    size_t at = cur_.start;
    ValueType type;
    if (IsAt("bytes")) return ParseBytes();
    if (IsAt("H") || IsAt("v")) return ParseForcedReference(IsAt("v") ? EXPR_TARGET : EXPR_READ, &type);
    if (cur_.kind != Tok::Name && !IsAt("var") && !IsPunct("`") && !IsPunct("#")) {
      return Fail(at, "an assignment target must be a variable or an element, found " + Describe(cur_));
    }
    uint8_t prefix;
    VariableInfo var;
    bool unchecked;
    if (!ParsePrefixedName(&prefix, &var, &unchecked)) return false;
    return ParseReference(prefix, var, unchecked, true, at, &type);
  }

  std::string_view src_;
  // Held by reference, so the caller's resolver must outlive the Compiler.
  const VariableResolver& resolver_;
  size_t pos_ = 0;
  Token cur_;
  // Counts nesting against kMaxExpressionNesting.
  int depth_ = 0;
  // The modelled engine stack depth, checked against kStackSlots.
  int stack_ = 0;
  // Greater than zero while index expressions are being parsed. NoteReal reads it.
  int indexDepth_ = 0;
  ExpressionInfo info_;
};

// The column is 1-based and counts UTF-8 characters, not bytes. Continuation bytes (10xxxxxx) are
// skipped. In "é+", offset 2 is column 2, since the two bytes of 'é' count as one.
size_t ColumnOf(std::string_view s, size_t offset) {
  size_t column = 1;
  for (size_t i = 0; i < offset && i < s.size(); ++i) {
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// On failure, error and errorColumn are filled when given, *code is left alone and -1 is returned.
// On success, code must not be null: it receives the records and 0 is returned.
int Finish(Compiler& c, bool ok, std::string_view source, std::vector<uint8_t>* code, std::string* error,
           size_t* errorColumn) {
  if (!ok) {
    if (error) *error = c.message;
    if (errorColumn) *errorColumn = ColumnOf(source, c.errorOffset);
    return -1;
  }
  *code = std::move(c.code);
  return 0;
}

}  // namespace

// info is copied only on success and may be null. A failed compile leaves it untouched.
int CompileExpression(std::string_view sourceUtf8, const VariableResolver& resolver, std::vector<uint8_t>* code,
                      std::string* error, size_t* errorColumn, ExpressionInfo* info) {
  Compiler c(sourceUtf8, resolver);
  bool ok = c.CompileExpression();
  if (ok && info) *info = c.info();
  return Finish(c, ok, sourceUtf8, code, error, errorColumn);
}

// Compiles a single assignment target into the same record format, with no ExpressionInfo.
int CompileAssignTarget(std::string_view sourceUtf8, const VariableResolver& resolver, std::vector<uint8_t>* code,
                        std::string* error, size_t* errorColumn) {
  Compiler c(sourceUtf8, resolver);
  return Finish(c, c.CompileTarget(), sourceUtf8, code, error, errorColumn);
}

}  // namespace orv::assembler
