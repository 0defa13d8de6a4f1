// Turns expression byte code back into infix source. The records are
// rebuilt into a tree on a simulated value stack; each leaf is written in the
// plain syntax when that compiles to exactly its record, else in an explicit
// @ form; the result is compiled once more and, should it not give back the
// same bytes (a shape with no infix form), the whole expression is written as
// @bytes.
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "format/expression_code.h"
#include "platform/text.h"
#include "tools/asm/expression_compiler.h"
#include "tools/asm/expression_syntax.h"

namespace orv::assembler {
namespace {

using syntax::kPrimaryLevel;
using syntax::kUnaryLevel;

struct Record {
  uint8_t opcode;
  const uint8_t* operand;
  size_t length;  // of the operand
  size_t offset;  // of the record in the code
};

// Each record is an opcode byte, a little-endian 16-bit operand length read from header bytes 1
// and 2, then the operand. Records are appended in order, and the operand pointer points into the
// caller's code. A header or operand running past length fails, and the message gives the record's
// start offset.
bool SplitRecords(const uint8_t* code, size_t length, std::vector<Record>* out, std::string* error) {
  constexpr size_t kHeader = EXPR_RECORD_HEADER_SIZE;
  for (size_t i = 0; i < length;) {
    if (length - i < kHeader) {
      if (error) *error = "the record at byte " + std::to_string(i) + " is cut short";
      return false;
    }
    size_t n = code[i + 1] | (size_t{code[i + 2]} << 8);
    // The check compares the bytes left after the header with n, so no sum can overflow near the
    // end of the buffer.
    if (length - i - kHeader < n) {
      if (error) *error = "the record at byte " + std::to_string(i) + " is cut short";
      return false;
    }
    out->push_back({code[i], code + i + kHeader, n, i});
    i += kHeader + n;
  }
  return true;
}

// Writes uppercase hex, two digits per byte with no separators: the byte 0x1F becomes "1F".
std::string Hex(const uint8_t* p, size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t k = 0; k < n; ++k) {
    s += kDigits[p[k] >> 4];
    s += kDigits[p[k] & 15];
  }
  return s;
}

// @bytes form of records [first, last].
std::string RawForm(const uint8_t* code, const std::vector<Record>& records, size_t first, size_t last) {
  std::string s = "@bytes(";
  // The second bound stops the loop at the final record even when last lies past it.
  for (size_t r = first; r <= last && r < records.size(); ++r) {
    if (r != first) s += ' ';
    s += Hex(code + records[r].offset, EXPR_RECORD_HEADER_SIZE + records[r].length);
  }
  return s + ")";
}

// These are the CP932 lead-byte ranges; a byte in them starts a two-byte character.
bool IsLeadStandard(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One character (one or two CP932 bytes) as source when it converts to
// UTF-8 and back to the same bytes, else as \xHH escapes.
void AppendCharacter(const uint8_t* p, size_t n, std::string* out) {
  std::string_view cp(reinterpret_cast<const char*>(p), n);
  std::string utf8 = platform::Cp932ToUtf8(cp);
  std::string back;
  // The character is kept as UTF-8 only if converting it back gives the very same bytes; otherwise
  // compiling the source would change the code.
  if (platform::Utf8ToCp932Exact(utf8, &back) && back == cp) {
    *out += utf8;
    return;
  }
  for (size_t k = 0; k < n; ++k) *out += "\\x" + Hex(p + k, 1);
}

// The quoted form of a text operand, or "" when it is not delimiter,
// characters, delimiter (the caller then checks the form by compiling it).
std::string TextForm(const uint8_t* op, size_t n) {
  // Any delimiter byte is accepted here. If it is not the one the compiler would choose, the
  // compile check in AddLeaf rejects this form.
  if (n < 2 || op[0] != op[n - 1]) return "";
  const uint8_t* s = op + 1;
  size_t size = n - 2;
  std::string out = "\"";
  for (size_t i = 0; i < size;) {
    uint8_t c = s[i];
    // A lead byte that is the last byte of the text has no partner. It falls through to the
    // single-byte cases and is written as \xHH.
    if (IsLeadStandard(c) && i + 1 < size) {
      AppendCharacter(s + i, 2, &out);
      i += 2;
    } else if (c >= 0xA1 && c <= 0xDF) {
      AppendCharacter(s + i, 1, &out);
      i += 1;
    } else if (c == '\\' && i + 1 < size && (s[i + 1] == '\\' || s[i + 1] == 'n' || s[i + 1] == 't')) {
      out += '\\';
      out += static_cast<char>(s[i + 1]);
      i += 2;
    } else {
      // The literal is written between double quotes, so a quote byte needs \", which the compiler
      // reads back as a plain quote.
      if (c == '"') {
        out += "\\\"";
      } else if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        out += "\\x" + Hex(&c, 1);
      }
      i += 1;
    }
  }
  return out + "\"";
}

// std::to_chars gives the shortest text that parses back to the same bits. ".0" is added when
// there is neither "." nor "e", so 2.0 prints "2" and becomes "2.0". Infinities and NaNs have no
// literal, so they use @F.
std::string RealForm(double d) {
  if (!std::isfinite(d)) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    uint8_t be[8];
    // Byte k takes bits 63-8k down to 56-8k, so the hex reads most significant byte first.
    for (int k = 0; k < 8; ++k) be[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    return "@F(0x" + Hex(be, 8) + ")";
  }
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
  std::string s(buffer, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

enum class NodeKind : uint8_t { Leaf, Unary, Binary, Element };

// level is the binding strength used when choosing parentheses: kPrimaryLevel for atoms,
// kUnaryLevel for negation and negative literals, otherwise the operator's level. children are
// indices into nodes_.
struct Node {
  NodeKind kind = NodeKind::Leaf;
  uint8_t opcode = 0;
  int level = kPrimaryLevel;
  bool plainNumber = false;  // a literal a unary minus would fold into
  std::string text;          // Leaf: its source; Element: the reference before "["
  std::string reference;     // Leaf of H or v: the reference alone
  std::vector<int> children;
};

class Decompiler {
 public:
  Decompiler(const uint8_t* code, size_t length, const VariableNamer& namer)
      : code_(code), length_(length), namer_(namer) {}

  // Whatever text is rendered must compile back to exactly the input bytes; otherwise the whole
  // code becomes @bytes. So Run fails only on a truncated record. For a target, only an element
  // root or a lone H or v record has a form.
  int Run(bool target, std::string* source, std::string* error) {
    if (!SplitRecords(code_, length_, &records_, error)) return -1;
    CollectNames();
    std::string text;
    int root = -1;
    if (BuildTree(&root)) {
      const Node& n = nodes_[root];
      if (!target) {
        text = Render(root);
      } else if (n.kind == NodeKind::Element) {
        text = Render(root);
      } else if (n.kind == NodeKind::Leaf && records_.size() == 1 && !n.reference.empty()) {
        // A v record becomes the bare reference, which the target compiler encodes as v; a read
        // record needs @H to keep its opcode.
        text = n.opcode == EXPR_TARGET ? n.reference : "@H(" + n.reference + ")";
      }
    }
    if (text.empty() || !CompilesBack(text, code_, length_, target)) {
      text = RawForm(code_, records_, 0, records_.size() - 1);
      if (records_.empty()) text = "@bytes()";
    }
    *source = std::move(text);
    return 0;
  }

 private:
  // The resolver knows only the names CollectNames kept. Errors are discarded because only byte
  // equality matters.
  bool CompilesBack(const std::string& text, const uint8_t* bytes, size_t n, bool target) const {
    std::vector<uint8_t> again;
    VariableResolver resolver = [this](std::string_view name, VariableInfo* info) {
      auto it = byName_.find(name);
      if (it == byName_.end()) return false;
      *info = it->second;
      return true;
    };
    int rc = target ? CompileAssignTarget(text, resolver, &again, nullptr, nullptr)
                    : CompileExpression(text, resolver, &again, nullptr, nullptr);
    return rc == 0 && again.size() == n && (n == 0 || std::memcmp(again.data(), bytes, n) == 0);
  }

  // A reference record has exactly its opcode's operand size and a prefix byte no greater than
  // EXPR_PREFIX_HASH at operand[0], followed by the variable number.
  static bool IsReferenceRecord(const Record& r) {
    return (r.opcode == EXPR_READ || r.opcode == EXPR_ELEMENT || r.opcode == EXPR_TARGET) &&
           r.length == ExprOperandSize(r.opcode) && r.operand[0] <= EXPR_PREFIX_HASH;
  }

  static uint16_t NumberOf(const Record& r) { return static_cast<uint16_t>(r.operand[1] | (r.operand[2] << 8)); }

  // Asks the namer once per variable; a name given to two numbers, or one
  // the compiler would not read as a name, is not used.
  void CollectNames() {
    std::map<std::string, std::set<uint16_t>, std::less<>> claims;
    for (const Record& r : records_) {
      if (!IsReferenceRecord(r)) continue;
      uint16_t number = NumberOf(r);
      // named_ keeps one entry per number, valid or not, so the namer is asked at most once per
      // variable.
      if (named_.count(number)) continue;
      Named entry;
      if (namer_ && namer_(number, &entry.name, &entry.info) && syntax::IsPlainName(entry.name)) {
        entry.info.number = number;
        entry.valid = true;
        claims[entry.name].insert(number);
      }
      named_[number] = std::move(entry);
    }
    for (auto& [number, entry] : named_) {
      if (!entry.valid) continue;
      // If two numbers, say 1000 and 1001, are both named "x", compiling "x" could resolve to only
      // one of them. So neither keeps the name, and both are written as @var(N).
      if (claims[entry.name].size() != 1) {
        entry.valid = false;
        continue;
      }
      byName_[entry.name] = entry.info;
    }
  }

  // "name", "`name", "#name" or the same with @var(N) when the variable has
  // no usable name or takes another number of indices.
  std::string ReferenceText(const Record& r, long indices) const {
    uint8_t prefix = r.operand[0];
    std::string s = prefix == EXPR_PREFIX_GRAVE ? "`" : prefix == EXPR_PREFIX_HASH ? "#" : "";
    uint16_t number = NumberOf(r);
    auto it = named_.find(number);
    // indices -1 marks a whole-variable reference, where any count is accepted. For an element,
    // the name is used only if its index count fits. Otherwise @var(N), which the compiler leaves
    // unchecked, is written.
    if (it != named_.end() && it->second.valid &&
        (indices < 0 || syntax::IndexCountFits(it->second.info, static_cast<size_t>(indices)))) {
      return s + it->second.name;
    }
    return s + "@var(" + std::to_string(number) + ")";
  }

  int AddNode(Node n) {
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size() - 1);
  }

  // A leaf of records [first, last] as its plain or explicit form, checked by
  // compiling it alone; @bytes when neither gives the same bytes.
  int AddLeaf(size_t first, size_t last) {
    Node n;
    const Record& r = records_[first];
    n.opcode = r.opcode;
    if (first == last) {
      // The value is read little-endian and sign-extended. The plain number is used only when the
      // compiler would choose this same width: a W record holding 5 would compile to B, so it is
      // written "@W(5)".
      size_t width = ExprIntegerWidth(r.opcode);
      if (width != 0 && r.length == width) {
        uint64_t bits = 0;
        for (size_t k = 0; k < width; ++k) bits |= uint64_t{r.operand[k]} << (8 * k);
        int shift = static_cast<int>(64 - 8 * width);
        // Example: width 2 gives shift 48; the bits 0xFFFE moved up 48 and arithmetically back
        // down give -2.
        int64_t v = static_cast<int64_t>(bits << shift) >> shift;  // sign-extended
        if (syntax::NarrowestIntegerOpcode(v) == r.opcode) {
          n.text = std::to_string(v);
          n.plainNumber = true;
          // A negative literal prints with a leading minus, so Render treats it like a unary minus
          // when choosing parentheses.
          if (v < 0) n.level = kUnaryLevel;
        } else {
          n.text = "@" + std::string(1, static_cast<char>(r.opcode)) + "(" + std::to_string(v) + ")";
        }
      } else if (r.opcode == EXPR_REAL && r.length == ExprOperandSize(EXPR_REAL)) {
        uint64_t bits = 0;
        for (size_t k = 0; k < 8; ++k) bits |= uint64_t{r.operand[k]} << (8 * k);
        double d;
        std::memcpy(&d, &bits, 8);
        n.text = RealForm(d);
        n.plainNumber = n.text[0] != '@';
        // signbit also catches negative zero, which prints as "-0.0".
        if (std::signbit(d) && n.plainNumber) n.level = kUnaryLevel;
      } else if (r.opcode == EXPR_TEXT) {
        n.text = TextForm(r.operand, r.length);
      } else if ((r.opcode == EXPR_READ || r.opcode == EXPR_TARGET) && IsReferenceRecord(r)) {
        n.reference = ReferenceText(r, -1);
        n.text = r.opcode == EXPR_READ ? n.reference : "@v(" + n.reference + ")";
      }
    }
    // end is the byte just past record last, so the check covers the leaf's whole span, including
    // an index-free element of several records.
    size_t end = last + 1 < records_.size() ? records_[last + 1].offset : length_;
    const uint8_t* bytes = code_ + r.offset;
    // The form is compiled alone as an expression. On a mismatch the leaf becomes @bytes, and its
    // flags are reset so it renders as a plain atom.
    if (n.text.empty() || !CompilesBack(n.text, bytes, end - r.offset, false)) {
      n.text = RawForm(code_, records_, first, last);
      n.reference.clear();
      n.plainNumber = false;
      n.level = kPrimaryLevel;
    }
    return AddNode(std::move(n));
  }

  // Replays the records on a stack of nodes. False when they do not form one
  // value with balanced element references.
  bool BuildTree(int* root) {
    // values is a stack of node indices. open holds each element record still waiting for its ")",
    // together with the stack height when it opened.
    std::vector<int> values;
    struct Open {
      size_t record;
      size_t base;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < records_.size(); ++i) {
      const Record& r = records_[i];
      // Values below the innermost open element belong outside it. An operator that would reach
      // below base means the records do not nest as infix, and the build fails.
      size_t base = open.empty() ? 0 : open.back().base;
      switch (r.opcode) {
        case EXPR_INT8:
        case EXPR_INT16:
        case EXPR_INT32:
        case EXPR_INT64:
        case EXPR_REAL:
        case EXPR_TEXT:
        case EXPR_READ:
        case EXPR_TARGET:
          values.push_back(AddLeaf(i, i));
          continue;
        case EXPR_ELEMENT:
          if (!IsReferenceRecord(r)) return false;
          open.push_back({i, values.size()});
          continue;
        default:
          break;
      }
      // Apart from leaves and element starts, every record must have an empty operand; one that
      // carries an operand has no infix form.
      if (r.length != 0) return false;
      if (r.opcode == EXPR_ELEMENT_END) {
        if (open.empty()) return false;
        Open o = open.back();
        open.pop_back();
        // An element with nothing between its start and ")" is rendered as @bytes of that whole
        // span.
        if (values.size() == o.base) {  // no index: no infix form of its own
          values.push_back(AddLeaf(o.record, i));
          continue;
        }
        Node n;
        n.kind = NodeKind::Element;
        n.opcode = EXPR_ELEMENT;
        // Every value pushed since the element opened becomes an index, in order, so V a b )
        // renders as name[a, b].
        n.children.assign(values.begin() + static_cast<long>(o.base), values.end());
        n.text = ReferenceText(records_[o.record], static_cast<long>(n.children.size()));
        values.resize(o.base);
        values.push_back(AddNode(std::move(n)));
        continue;
      }
      Node n;
      n.opcode = r.opcode;
      if (r.opcode == EXPR_NEGATE || r.opcode == EXPR_TO_TEXT || r.opcode == EXPR_TO_NUMBER || r.opcode == EXPR_NOP) {
        if (values.size() <= base) return false;
        n.kind = NodeKind::Unary;
        // str(), num() and @nop() are call forms, so they bind as primaries; only negation binds
        // at the unary level.
        n.level = r.opcode == EXPR_NEGATE ? kUnaryLevel : kPrimaryLevel;
        n.children = {values.back()};
        values.back() = AddNode(std::move(n));
        continue;
      }
      const syntax::BinaryOperator* op = syntax::FindBinaryOpcode(r.opcode);
      // An opcode without a spelling, or fewer than two operands above base, leaves no infix form,
      // and the caller falls back to @bytes.
      if (!op || values.size() < base + 2) return false;
      n.kind = NodeKind::Binary;
      n.level = op->level;
      n.children = {values[values.size() - 2], values.back()};
      values.pop_back();
      values.back() = AddNode(std::move(n));
    }
    // A well-formed expression leaves exactly one value and no open element.
    if (!open.empty() || values.size() != 1) return false;
    *root = values[0];
    return true;
  }

  // Writes the tree in order with an explicit work list, so a long chain of
  // operators costs no recursion.
  std::string Render(int root) const {
    struct Task {
      int node;  // -1: write text
      bool parens;
      std::string_view text;
    };
    // The work list is last-in first-out, so the pieces of each node are pushed in reverse order
    // of output.
    std::vector<Task> work = {{root, false, {}}};
    std::string out;
    auto text = [](std::string_view t) { return Task{-1, false, t}; };
    while (!work.empty()) {
      Task t = work.back();
      work.pop_back();
      if (t.node < 0) {
        out += t.text;
        continue;
      }
      const Node& n = nodes_[t.node];
      if (t.parens) {
        work.push_back(text(")"));
        work.push_back({t.node, false, {}});
        work.push_back(text("("));
        continue;
      }
      switch (n.kind) {
        case NodeKind::Leaf:
          out += n.text;
          break;
        case NodeKind::Unary: {
          const Node& child = nodes_[n.children[0]];
          if (n.opcode == EXPR_NEGATE) {
            out += "-";
            // A child that is not primary, or is a plain number, gets parentheses. Without them,
            // negating the literal 7 would print "-7", which compiles to a single B record instead
            // of B then R.
            work.push_back({n.children[0], child.level != kPrimaryLevel || child.plainNumber, {}});
            break;
          }
          out += n.opcode == EXPR_TO_TEXT ? "str(" : n.opcode == EXPR_TO_NUMBER ? "num(" : "@nop(";
          work.push_back(text(")"));
          work.push_back({n.children[0], false, {}});
          break;
        }
        case NodeKind::Binary: {
          const syntax::BinaryOperator* op = syntax::FindBinaryOpcode(n.opcode);
          // Operators are left-associative. A right child at the same level keeps its parentheses,
          // as in a - (b - c), while a left child needs them only when it is looser: (a - b) - c
          // prints as a - b - c.
          work.push_back({n.children[1], nodes_[n.children[1]].level <= op->level, {}});
          work.push_back(text(" "));
          work.push_back(text(op->spelling));
          work.push_back(text(" "));
          work.push_back({n.children[0], nodes_[n.children[0]].level < op->level, {}});
          break;
        }
        case NodeKind::Element:
          out += n.text;
          out += "[";
          work.push_back(text("]"));
          for (size_t k = n.children.size(); k-- > 0;) {
            work.push_back({n.children[k], false, {}});
            if (k > 0) work.push_back(text(", "));
          }
          break;
      }
    }
    return out;
  }

  // valid is false when the namer gave no name, the name is not plain, or another number claimed
  // the same name.
  struct Named {
    bool valid = false;
    std::string name;
    VariableInfo info;
  };

  const uint8_t* code_;
  size_t length_;
  const VariableNamer& namer_;
  std::vector<Record> records_;
  std::vector<Node> nodes_;
  std::unordered_map<uint16_t, Named> named_;
  std::map<std::string, VariableInfo, std::less<>> byName_;
};

int Decompile(const uint8_t* code, size_t length, const VariableNamer& namer, bool target, std::string* sourceUtf8,
              std::string* error) {
  // A null code pointer is accepted only with length 0.
  if (!code && length != 0) {
    if (error) *error = "no code";
    return -1;
  }
  std::string text;
  Decompiler d(code, length, namer);
  // *sourceUtf8 is replaced only on success.
  if (d.Run(target, &text, error) != 0) return -1;
  *sourceUtf8 = std::move(text);
  return 0;
}

}  // namespace

// Compiles the result back with CompileExpression, so any single-value shape may have an infix
// form.
int DecompileExpression(const uint8_t* code, size_t length, const VariableNamer& namer, std::string* sourceUtf8,
                        std::string* error) {
  return Decompile(code, length, namer, false, sourceUtf8, error);
}

// Compiles the result back with CompileAssignTarget, so only an element or a lone H or v record
// avoids @bytes.
int DecompileAssignTarget(const uint8_t* code, size_t length, const VariableNamer& namer, std::string* sourceUtf8,
                          std::string* error) {
  return Decompile(code, length, namer, true, sourceUtf8, error);
}

}  // namespace orv::assembler
