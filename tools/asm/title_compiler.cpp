// The statement compiler of the title assembler: title.cfg, globals.ovs and
// the script sources -> ovc, ovt, ovt_list, ovt%05d, ovl, ovv, ove and ovcfg.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "format/command_table.h"
#include "format/config_files.h"
#include "format/expression_code.h"
#include "format/label_file_format.h"
#include "format/script_machine.h"
#include "format/system_variables.h"
#include "format/variable_file_format.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "tools/asm/expression_compiler.h"
#include "tools/asm/expression_syntax.h"
#include "tools/asm/title_assembler.h"
#include "tools/asm/title_internal.h"

namespace orv::assembler {

namespace {

using detail::ArgSplit;
using detail::Trim;

constexpr int kMaxNesting = kStackDepth - 1;  // the engine's stacks hold 64 frames; the 64th is an error

// Carries the finished "file:line: message" text. Throw raises it from deep inside the compilers,
// and only CompileTitle catches it and turns it into the error string.
struct CompileError {
  std::string text;
};

[[noreturn]] void Throw(const std::string& file, int64_t line, const std::string& message) {
  throw CompileError{file + ":" + std::to_string(line) + ": " + message};
}

// Accepts trimmed decimal or 0x/0X hex with an optional sign. "0x" alone is read as decimal and
// fails on the 'x'. A negative magnitude may reach 2^63, so "-0x8000000000000000" gives INT64_MIN.
bool ParseInt64(std::string_view s, int64_t* v) {
  s = Trim(s);
  if (s.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  uint64_t acc = 0;
  int base = 10;
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    // Before each step, checks that acc*base+d still fits in 64 bits, so a long digit string fails
    // instead of wrapping.
    if (acc > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    acc = acc * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (!neg && acc > static_cast<uint64_t>(INT64_MAX)) return false;
  if (neg && acc > static_cast<uint64_t>(INT64_MAX) + 1) return false;
  *v = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

// Each byte is checked against the syntax tables for a name's first and later characters, then the
// whole name must be valid UTF-8.
bool IsName(std::string_view s) {
  if (s.empty() || !syntax::IsNameStart(static_cast<uint8_t>(s[0]))) return false;
  for (char c : s)
    if (!syntax::IsNameChar(static_cast<uint8_t>(c))) return false;
  size_t bad;
  return syntax::IsValidUtf8(s, &bad);
}

// The leading name of s and the rest.
std::string_view TakeWord(std::string_view* s) {
  std::string_view t = Trim(*s);
  size_t i = 0;
  while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
  std::string_view w = t.substr(0, i);
  *s = Trim(t.substr(i));
  return w;
}

// A text result becomes TEXT_REAL when any real value took part. A real result, or any real use,
// gives REAL. Everything else is INTEGER.
uint8_t GenericType(const ExpressionInfo& info) {
  if (info.resultType == ValueType::Text) return info.usesReal ? EXPR_TYPE_TEXT_REAL : EXPR_TYPE_TEXT;
  if (info.usesReal || info.resultType == ValueType::Real) return EXPR_TYPE_REAL;
  return EXPR_TYPE_INTEGER;
}

struct Definition {
  VariableDefinition def;
};

struct LabelSite {
  std::string file;
  int64_t line;
};

struct LabelUse {
  std::string name;
  std::string file;
  int64_t line;
};

// Everything that spans the title: variables, labels, definitions.
struct TitleState {
  std::map<std::string, VariableInfo> globals;
  std::vector<VariableDefinition> definitions;
  uint32_t nextVariable = kFirstUserVariable;
  // Lying one below the first user number means that no variable has been numbered yet.
  uint32_t highestVariable = kFirstUserVariable - 1;
  LabelFile labels;
  std::map<std::string, LabelSite> labelSites;  // by CP932 name
  std::vector<LabelUse> labelUses;

  // Example: with nextVariable 100, an explicit @250 makes highest 250 and next 251. A later @10
  // changes neither.
  void NoteNumber(uint32_t n) {
    highestVariable = std::max(highestVariable, n);
    if (n + 1 > nextVariable) nextVariable = n + 1;
  }
};

// Labels are stored and compared in CP932. The name must convert exactly and fit
// MAX_LABEL_NAME_LENGTH bytes, or compilation stops at this file and line.
std::string LabelCp932(const std::string& file, int64_t line, std::string_view name) {
  if (!IsName(name)) Throw(file, line, "'" + std::string(name) + "' is not a label name");
  std::string cp;
  if (!platform::Utf8ToCp932Exact(name, &cp)) Throw(file, line, "label name has characters outside CP932");
  if (cp.size() > MAX_LABEL_NAME_LENGTH) Throw(file, line, "label name longer than 255 bytes");
  return cp;
}

enum class FileKind { Globals, Script };

// Compiles one source file line by line. Statement dispatches each line, and emitters append
// instructions, argument descriptors and expression bytes to script_file_. Labels and definitions
// go into the shared TitleState. if and repeat blocks are tracked on stack_, and their jump
// descriptors are patched when later statements arrive.
class SourceCompiler {
 public:
  SourceCompiler(TitleState& title, const SourceFile& src, FileKind kind, uint16_t scriptNumber)
      : t_(title), file_(src.path), text_(src.text), kind_(kind), script_(scriptNumber) {}

  void Run() {
    size_t bad;
    if (!syntax::IsValidUtf8(text_, &bad)) {
      // The reported line is the count of newlines before the first bad byte, plus 1.
      int64_t line = 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
      Throw(file_, line, "the source is not valid UTF-8");
    }
    size_t pos = 0;
    int64_t lineNo = 0;
    // Looping while pos <= size lets an empty text, or a last line without a newline, still be
    // compiled. The break at end stops the loop after that line.
    while (pos <= text_.size()) {
      size_t end = text_.find('\n', pos);
      if (end == std::string::npos) end = text_.size();
      std::string_view line(text_.data() + pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      line_ = lineNo;
      Statement(detail::StripComment(line));
      if (end == text_.size()) break;
      pos = end + 1;
    }
    // An unclosed block is reported at the line where the innermost one opened.
    if (!stack_.empty())
      Throw(file_, stack_.back().line, std::string(stack_.back().isIf ? "'if'" : "'repeat'") + " without 'end'");
    // The bytes gathered from the .bytes lines are parsed as a whole script file image and take
    // the place of script_file_. A parse failure is reported at the first .bytes line.
    if (rawImage_) {
      ScriptFile parsed;
      std::string reason;
      if (ParseScriptFile(raw_.data(), raw_.size(), ScriptKey{0, 0, 0, 0}, &parsed, &reason) != FORMAT_OK)
        Throw(file_, rawLine_, std::string("raw script image: ") + reason);
      script_file_ = std::move(parsed);
    }
  }

  ScriptFile& Result() { return script_file_; }

 private:
  // One entry per if or repeat that is still open. It holds the descriptors that must be patched
  // with instruction indexes later.
  struct Open {
    bool isIf;
    int64_t line;
    size_t endDescriptor;   // index in arguments of the end-target descriptor
    long pendingNext = -1;  // index of the next-branch descriptor still to point at the next branch
    bool sawElse = false;
  };

  [[noreturn]] void Fail(const std::string& message) const { Throw(file_, line_, message); }

  // Locals are searched before globals, so a script's name shadows a global one.
  bool Resolve(std::string_view name, VariableInfo* info) const {
    auto it = locals_.find(std::string(name));
    if (it != locals_.end()) {
      *info = it->second;
      return true;
    }
    auto g = t_.globals.find(std::string(name));
    if (g != t_.globals.end()) {
      *info = g->second;
      return true;
    }
    return false;
  }

  VariableResolver Resolver() const {
    return [this](std::string_view name, VariableInfo* info) { return Resolve(name, info); };
  }

  // An empty expression fails. A compile error names at most the first 60 characters of the
  // expression and the column the expression compiler gave.
  std::vector<uint8_t> Expr(std::string_view src, ExpressionInfo* info = nullptr) const {
    std::vector<uint8_t> code;
    std::string err;
    size_t col = 0;
    src = Trim(src);
    if (src.empty()) Fail("an expression is missing");
    if (CompileExpression(src, Resolver(), &code, &err, &col, info) != 0)
      Fail(err + " (in \"" + std::string(src.substr(0, 60)) + "\", column " + std::to_string(col) + ")");
    return code;
  }

  // The source line plus the offset from '.line'. It must fit in int32.
  int32_t LineNumber() const {
    int64_t n = line_ + lineDelta_;
    if (n < INT32_MIN || n > INT32_MAX) Fail("line number out of range");
    return static_cast<int32_t>(n);
  }

  void NeedCode() const {
    if (kind_ == FileKind::Globals) Fail("globals.ovs holds declarations only");
    if (rawImage_) Fail("a script given as a raw image holds labels only");
  }

  // Appends an instruction with no arguments and a matching entry in the parallel lines table. It
  // returns the instruction's index. AddDescriptor always adds to the last instruction, so the
  // descriptors must follow their Begin directly.
  size_t Begin(uint8_t slot, uint16_t extra = 0) {
    NeedCode();
    if (script_file_.instructions.size() >= INT32_MAX) Fail("too many instructions");
    script_file_.instructions.push_back({slot, 0, extra});
    script_file_.lines.push_back(LineNumber());
    return script_file_.instructions.size() - 1;
  }

  // With code, the bytes are appended to the file's shared expression section and the descriptor
  // records their offset and length. Without code, expressionLength holds a jump target instead,
  // an instruction index.
  size_t AddDescriptor(uint8_t number, uint8_t type, uint8_t op, const std::vector<uint8_t>* code, uint32_t jump = 0) {
    ScriptInstruction& ins = script_file_.instructions.back();
    if (ins.argumentCount >= MAX_DESCRIPTORS_PER_INSTRUCTION) Fail("more than 99 arguments in one instruction");
    ++ins.argumentCount;
    ArgumentDescriptor d;
    d.argumentNumber = number;
    d.expressionType = type;
    d.argOperator = op;
    if (code) {
      if (script_file_.expressions.size() + code->size() > UINT32_MAX) Fail("expression section too large");
      d.expressionOffset = static_cast<uint32_t>(script_file_.expressions.size());
      d.expressionLength = static_cast<uint32_t>(code->size());
      script_file_.expressions.insert(script_file_.expressions.end(), code->begin(), code->end());
    } else {
      d.expressionLength = jump;
    }
    script_file_.arguments.push_back(d);
    return script_file_.arguments.size() - 1;
  }

  uint32_t NextIndex() const { return static_cast<uint32_t>(script_file_.instructions.size()); }

  // Open ifs count as block depth, and the rest of the stack is repeat depth. Labels record both
  // depths.
  int BlockDepth() const {
    return static_cast<int>(std::count_if(stack_.begin(), stack_.end(), [](const Open& o) { return o.isIf; }));
  }
  int RepeatDepth() const { return static_cast<int>(stack_.size()) - BlockDepth(); }

  // Labels, '.line', '.bytes' and declarations are accepted in globals.ovs as well. The Label and
  // RawBytes handlers still refuse globals, and everything from 'if' on belongs to scripts.
  void Statement(std::string_view line) {
    line = Trim(line);
    if (line.empty()) return;
    if (line[0] == '*') return Label(line.substr(1));
    std::string_view rest = line;
    std::string_view word = TakeWord(&rest);
    if (word == ".line") {
      int64_t n;
      if (!ParseInt64(rest, &n) || n < INT32_MIN || n > INT32_MAX) Fail("'.line' needs a line number");
      lineDelta_ = n - (line_ + 1);
      return;
    }
    if (word == ".bytes") return RawBytes(rest);
    if (word == "label") return Label(rest);
    if (word == "int" || word == "real" || word == "text") return Declaration(word, rest, false);
    if (word == "dim") {
      std::string_view type = TakeWord(&rest);
      if (type != "int" && type != "real" && type != "text") Fail("'dim' needs int, real or text");
      return Declaration(type, rest, true);
    }
    if (kind_ == FileKind::Globals) Fail("globals.ovs holds declarations only");
    if (word == "if") return If(rest);
    if (word == "elif") return Elif(rest);
    if (word == "else") {
      if (!rest.empty()) Fail("'else' takes nothing after it (use 'elif')");
      return Else();
    }
    if (word == "end") {
      if (!rest.empty()) Fail("'end' takes nothing after it");
      return End();
    }
    if (word == "repeat") return Repeat(rest);
    if (word == "break" || word == "continue") return LoopJump(word == "break", rest);
    if (word == "goto") return Goto(rest);
    if (word == "call") return Call(rest);
    if (word == "return") return Return(rest);
    // An assignment has an assignment operator at the top level; a command
    // line starts with a command name followed by its arguments.
    size_t opPos, opLen;
    uint8_t op;
    // Example: "x = 1" has a one-word head and is an assignment. "Wait time=5" has two words
    // before '=' and starts with a command, so it is a command line.
    bool assign = detail::FindAssignment(line, &opPos, &opLen, &op);
    if (assign) {
      std::string_view head = Trim(line.substr(0, opPos));
      bool headIsCommand = false;
      std::string_view h = head;
      std::string_view first = TakeWord(&h);
      // Two words before the operator: a command line (or a misspelt one).
      if (!h.empty() && (FindCommand(first) || head.find('[') == std::string_view::npos)) headIsCommand = true;
      if (!headIsCommand) return Assignment(head, op, line.substr(opPos + opLen));
    }
    if (const CommandSpec* c = FindCommand(word)) return Command(*c, rest);
    Fail("unknown statement or command '" + std::string(word.substr(0, 60)) + "'");
  }

  // Only a script may use it, and only before any instruction. Successive '.bytes' lines
  // concatenate, and rawLine_ keeps the first one for error reports.
  void RawBytes(std::string_view hex) {
    if (kind_ != FileKind::Script) Fail("'.bytes' belongs in a script");
    if (!script_file_.instructions.empty() && !rawImage_) Fail("'.bytes' cannot follow instructions");
    if (!rawImage_) rawLine_ = line_;
    rawImage_ = true;
    hex = Trim(hex);
    if (hex.size() % 2) Fail("'.bytes' needs an even number of hex digits");
    for (size_t i = 0; i < hex.size(); i += 2) {
      int v = detail::HexByte(hex[i], hex[i + 1]);
      if (v < 0) Fail("'.bytes' needs hex digits");
      raw_.push_back(static_cast<uint8_t>(v));
    }
  }

  // The label points at the index the next instruction will get, in this script, with the current
  // block and repeat depths. index=, script=, block= and repeat= options override each value
  // within its field's range.
  void Label(std::string_view rest) {
    if (kind_ == FileKind::Globals) Fail("globals.ovs holds declarations only");
    std::string_view name = TakeWord(&rest);
    std::string cp = LabelCp932(file_, line_, name);
    LabelRecord r;
    r.name = cp;
    r.instructionIndex = static_cast<int32_t>(NextIndex());
    r.scriptNumber = static_cast<int16_t>(script_);
    r.blockDepth = static_cast<int8_t>(BlockDepth());
    r.repeatDepth = static_cast<int8_t>(RepeatDepth());
    while (!rest.empty()) {
      std::string_view opt = TakeWord(&rest);
      size_t eq = opt.find('=');
      int64_t v;
      if (eq == std::string_view::npos || !ParseInt64(opt.substr(eq + 1), &v)) Fail("bad label option");
      std::string_view key = opt.substr(0, eq);
      if (key == "index" && v >= INT32_MIN && v <= INT32_MAX)
        r.instructionIndex = static_cast<int32_t>(v);
      else if (key == "script" && v >= INT16_MIN && v <= INT16_MAX)
        r.scriptNumber = static_cast<int16_t>(v);
      else if (key == "block" && v >= INT8_MIN && v <= INT8_MAX)
        r.blockDepth = static_cast<int8_t>(v);
      else if (key == "repeat" && v >= INT8_MIN && v <= INT8_MAX)
        r.repeatDepth = static_cast<int8_t>(v);
      else
        Fail("bad label option '" + std::string(opt) + "'");
    }
    // Label names must be unique across the whole title, compared by their CP932 form. A duplicate
    // names the site of the first definition.
    auto [it, fresh] = t_.labelSites.emplace(cp, LabelSite{file_, line_});
    if (!fresh)
      Fail("label '" + std::string(name) + "' already defined at " + it->second.file + ":" +
           std::to_string(it->second.line));
    if (t_.labels.labels.size() >= MAX_LABEL_COUNT) Fail("too many labels");
    t_.labels.labels.push_back(std::move(r));
  }

  // int [@N] [scope=S] [script=N] [category=C] NAME[dims] [= value]
  void Declaration(std::string_view typeWord, std::string_view rest, bool runtime) {
    uint8_t type = typeWord == "int" ? VARIABLE_INTEGER : typeWord == "real" ? VARIABLE_REAL : VARIABLE_TEXT;
    ValueType vt = ValueTypeOf(type);
    VariableDefinition def;
    def.scope = kind_ == FileKind::Globals ? SCOPE_GLOBAL : SCOPE_SCRIPT;
    def.scriptNumber = kind_ == FileKind::Script ? script_ : 0;
    def.type = type;
    // -1 means that Allocate picks the next free number.
    int64_t explicitNumber = -1;
    // Consumes leading "@N" and scope=/script=/category= words. The first other word, such as
    // "x=1" or the variable name, restores rest and ends the loop.
    for (;;) {
      std::string_view save = rest;
      std::string_view w = TakeWord(&rest);
      int64_t v;
      if (!w.empty() && w[0] == '@') {
        if (!ParseInt64(w.substr(1), &v) || v < 0 || v > MAX_VARIABLE_NUMBER) Fail("bad variable number");
        explicitNumber = v;
        continue;
      }
      size_t eq = w.find('=');
      if (eq != std::string_view::npos && eq > 0 && IsName(w.substr(0, eq))) {
        std::string_view key = w.substr(0, eq);
        if (key == "scope" || key == "script" || key == "category") {
          if (runtime) Fail("options belong to declarations with an initial state");
          if (!ParseInt64(w.substr(eq + 1), &v)) Fail("bad declaration option");
          if (key == "scope" && v >= INT8_MIN && v <= INT8_MAX)
            def.scope = static_cast<int8_t>(v);
          else if (key == "script" && v >= 0 && v <= 65535)
            def.scriptNumber = static_cast<uint16_t>(v);
          else if (key == "category" && v >= 0 && v <= 255)
            def.category = static_cast<uint8_t>(v);
          else
            Fail("declaration option out of range");
          continue;
        }
      }
      rest = save;
      break;
    }
    // NAME, optional [dims], optional = value.
    size_t opPos, opLen;
    uint8_t op;
    std::string_view head = rest, value;
    // Only a plain '=' is allowed, where op 0 is plain assignment. "int x += 1" fails.
    bool hasValue = detail::FindAssignment(rest, &opPos, &opLen, &op);
    if (hasValue) {
      if (op != 0) Fail("a declaration takes '=' only");
      head = Trim(rest.substr(0, opPos));
      value = Trim(rest.substr(opPos + opLen));
    }
    std::string_view name = head, dimsText;
    bool hasDims = false;
    size_t br = head.find('[');
    if (br != std::string_view::npos) {
      if (head.back() != ']') Fail("dimensions must end with ']'");
      name = Trim(head.substr(0, br));
      dimsText = head.substr(br + 1, head.size() - br - 2);
      hasDims = true;
    }
    if (!IsName(name) || (name[0] == '@')) Fail("'" + std::string(name.substr(0, 60)) + "' is not a variable name");
    std::vector<std::string_view> dims;
    // "x[]" yields no dimensions at all, while "x" without brackets gets one dimension of size 1.
    if (hasDims && !Trim(dimsText).empty()) dims = ArgSplit(dimsText, ',');
    if (dims.size() > MAX_VARIABLE_DIMENSIONS) Fail("more than 8 dimensions");

    VariableInfo existing;
    bool known = Resolve(name, &existing);
    std::map<std::string, VariableInfo>& scope = kind_ == FileKind::Globals ? t_.globals : locals_;
    VariableInfo info;
    info.type = vt;
    info.dimensions = static_cast<uint8_t>(hasDims ? dims.size() : 1);
    // A 'dim' declaration emits an instruction that assigns the value at run time. A known name
    // must keep its type. Either way its entry gets dimensions 0, since the shape may change when
    // it runs. An unknown name gets a new local number.
    if (runtime) {
      NeedCode();
      if (known) {
        if (existing.type != vt) Fail("'" + std::string(name) + "' is declared with another type");
        info = existing;
        info.dimensions = 0;  // a run-time declaration may change the shape
        scope[std::string(name)] = info;
      } else {
        info.number = static_cast<uint16_t>(Allocate(explicitNumber));
        info.dimensions = 0;
        locals_[std::string(name)] = info;
      }
      // The instruction slot depends only on the variable's type.
      uint8_t slot = type == VARIABLE_INTEGER ? 50 : type == VARIABLE_REAL ? 25 : 92;
      std::string target = std::string(name);
      if (hasDims) target += "[" + std::string(dimsText) + "]";
      std::vector<uint8_t> targetCode = Expr(target);
      ExpressionInfo vi;
      std::vector<uint8_t> valueCode =
          Expr(hasValue ? value : (type == VARIABLE_TEXT ? std::string_view("\"\"") : std::string_view("0")), &vi);
      Begin(slot);
      AddDescriptor(0, EXPR_TYPE_INTEGER, 0, &targetCode);
      AddDescriptor(1, TypeForVariable(vt, vi), 0, &valueCode);
      return;
    }
    // In globals.ovs, or for a script's own local, a repeat is "already declared". A script name
    // that only exists globally gets the second message, so static declarations never shadow
    // globals.
    if (known && scope.count(std::string(name))) Fail("'" + std::string(name) + "' is already declared");
    if (known) Fail("'" + std::string(name) + "' is already declared as a global variable");
    for (std::string_view d : dims) {
      int64_t v;
      // Static dimensions must be integer constants in the int32 range. A computed size needs
      // 'dim'.
      if (!ParseInt64(d, &v) || v < INT32_MIN || v > INT32_MAX) Fail("a dimension must be an integer constant");
      def.dimensions.push_back(static_cast<int32_t>(v));
    }
    if (!hasDims) def.dimensions.push_back(1);
    info.number = static_cast<uint16_t>(Allocate(explicitNumber));
    def.variableNumber = info.number;
    scope[std::string(name)] = info;
    // A text variable keeps its initial value as expression code, at most
    // MAX_INITIAL_TEXT_EXPRESSION bytes and not numeric. A number variable needs a single literal
    // that ConstantOf can read. A text variable with no value gets the empty-text expression.
    if (hasValue) {
      ExpressionInfo ei;
      std::vector<uint8_t> code = Expr(value, &ei);
      if (type == VARIABLE_TEXT) {
        if (code.size() > MAX_INITIAL_TEXT_EXPRESSION) Fail("initial text expression longer than 65535 bytes");
        if (ei.resultType == ValueType::Integer || ei.resultType == ValueType::Real)
          Fail("a text variable needs a text initial value");
        def.initialText = std::move(code);
      } else if (!ConstantOf(code, type, &def)) {
        Fail("the initial value must be one number literal (use 'dim' for a computed value)");
      }
    } else if (type == VARIABLE_TEXT) {
      def.initialText = Expr("\"\"");
    }
    // Definitions from every file go into one list, written as ovv.obn.
    if (t_.definitions.size() >= MAX_VARIABLE_DEFINITIONS) Fail("more than 65535 variable definitions");
    t_.definitions.push_back(std::move(def));
  }

  // Returns an explicit number as it is, and otherwise the next counter value. Both paths go
  // through NoteNumber, so the highest number seen is kept up to date.
  uint32_t Allocate(int64_t explicitNumber) {
    if (explicitNumber >= 0) {
      t_.NoteNumber(static_cast<uint32_t>(explicitNumber));
      return static_cast<uint32_t>(explicitNumber);
    }
    if (t_.nextVariable > MAX_VARIABLE_NUMBER) Fail("more than 65535 variables");
    uint32_t n = t_.nextVariable;
    t_.NoteNumber(n);
    return n;
  }

  // Accepts only code made of one operation: an op byte, a 2-byte little-endian length n and
  // exactly n operand bytes. An integer literal of width w is sign-extended. For example, w=2 with
  // bytes FE FF gives 0xFFFE, which is shifted up 48 and arithmetically down 48 to -2. A real
  // literal fills a double and is refused for integer variables.
  static bool ConstantOf(const std::vector<uint8_t>& code, uint8_t type, VariableDefinition* def) {
    if (code.size() < 3) return false;
    uint8_t op = code[0];
    size_t n = code[1] | (static_cast<size_t>(code[2]) << 8);
    if (code.size() != 3 + n) return false;
    size_t w = ExprIntegerWidth(op);
    if (w != 0 && n == w) {
      uint64_t u = 0;
      for (size_t i = 0; i < w; ++i) u |= static_cast<uint64_t>(code[3 + i]) << (8 * i);
      int64_t v = static_cast<int64_t>(u << (64 - 8 * w)) >> (64 - 8 * w);
      if (type == VARIABLE_INTEGER)
        def->initialInteger = v;
      else
        def->initialReal = static_cast<double>(v);
      return true;
    }
    if (op == EXPR_REAL && n == ExprOperandSize(EXPR_REAL)) {
      uint64_t u = 0;
      for (size_t i = 0; i < 8; ++i) u |= static_cast<uint64_t>(code[3 + i]) << (8 * i);
      double d;
      std::memcpy(&d, &u, 8);
      if (type == VARIABLE_INTEGER) return false;
      def->initialReal = d;
      return true;
    }
    return false;
  }

  // The descriptor type follows the target variable: a text target is text (TEXT_REAL if reals
  // took part), a real target gets REAL unless the value is text, and otherwise the value's own
  // type is used.
  static uint8_t TypeForVariable(ValueType target, const ExpressionInfo& info) {
    if (target == ValueType::Text) return info.usesReal ? EXPR_TYPE_TEXT_REAL : EXPR_TYPE_TEXT;
    if (target == ValueType::Real && info.resultType != ValueType::Text) return EXPR_TYPE_REAL;
    return GenericType(info);
  }

  // The 63-level limit is applied to ifs and repeats separately. Each Open records the line it was
  // opened on, for the "without 'end'" message.
  void Push(bool isIf, size_t endDescriptor, long pendingNext) {
    if ((isIf ? BlockDepth() : RepeatDepth()) >= kMaxNesting)
      Fail(std::string(isIf ? "blocks" : "repeat loops") + " nested deeper than 63");
    Open o;
    o.isIf = isIf;
    o.line = line_;
    o.endDescriptor = endDescriptor;
    o.pendingNext = pendingNext;
    stack_.push_back(o);
  }

  // Emits the condition and two placeholder jump descriptors, one for the next branch and one for
  // the end. Elif, Else and End patch them later.
  void If(std::string_view cond) {
    ExpressionInfo info;
    std::vector<uint8_t> code = Expr(cond, &info);
    Begin(44);
    AddDescriptor(0, GenericType(info), 0, &code);
    size_t next = AddDescriptor(1, EXPR_TYPE_INTEGER, 0, nullptr, 0);
    size_t end = AddDescriptor(2, EXPR_TYPE_INTEGER, 0, nullptr, 0);
    Push(true, end, static_cast<long>(next));
  }

  Open& OpenIf(const char* what) {
    if (stack_.empty() || !stack_.back().isIf) Fail(std::string("'") + what + "' without 'if'");
    if (stack_.back().sawElse) Fail(std::string("'") + what + "' after 'else'");
    return stack_.back();
  }

  // The closing instruction of the previous branch comes first. The previous condition's
  // next-branch jump is then patched to the index of the instruction that follows it, which holds
  // this condition. Example: 'if' at 0, body at 1-2, 'elif' emits 3 and 4, and the 'if''s next
  // jump becomes 4.
  void Elif(std::string_view cond) {
    OpenIf("elif");
    ExpressionInfo info;
    std::vector<uint8_t> code = Expr(cond, &info);
    Begin(45);
    Open& o = stack_.back();
    // OpenIf refuses anything after 'else', so pendingNext is a real descriptor index here.
    script_file_.arguments[static_cast<size_t>(o.pendingNext)].expressionLength = NextIndex();
    Begin(11);
    AddDescriptor(0, GenericType(info), 0, &code);
    o.pendingNext = static_cast<long>(AddDescriptor(1, EXPR_TYPE_INTEGER, 0, nullptr, 0));
  }

  // Does what Elif does but without a condition. pendingNext becomes -1 and sawElse bars any later
  // elif or else.
  void Else() {
    Open& o = OpenIf("else");
    Begin(45);
    script_file_.arguments[static_cast<size_t>(o.pendingNext)].expressionLength = NextIndex();
    Begin(11);
    o.pendingNext = -1;
    o.sawElse = true;
  }

  // Emits the closing instruction and writes its index into the end descriptor of the block or
  // loop. The entry is then popped.
  void End() {
    if (stack_.empty()) Fail("'end' without 'if' or 'repeat'");
    Open o = stack_.back();
    size_t at = Begin(o.isIf ? 48 : 58);
    script_file_.arguments[o.endDescriptor].expressionLength = static_cast<uint32_t>(at);
    stack_.pop_back();
  }

  void Repeat(std::string_view count) {
    ExpressionInfo info;
    // A repeat with no count compiles "-1" as its count.
    std::vector<uint8_t> code = Expr(count.empty() ? std::string_view("-1") : count, &info);
    Begin(55);
    AddDescriptor(0, GenericType(info), 0, &code);
    size_t end = AddDescriptor(1, EXPR_TYPE_INTEGER, 0, nullptr, 0);
    Push(false, end, -1);
  }

  void LoopJump(bool isBreak, std::string_view levels) {
    if (RepeatDepth() == 0) Fail(std::string("'") + (isBreak ? "break" : "continue") + "' outside 'repeat'");
    std::vector<uint8_t> code;
    ExpressionInfo info;
    if (!levels.empty()) {
      code = Expr(levels, &info);
      int64_t v;
      // A literal level count must lie between 1 and the number of open loops. A computed count is
      // not checked here.
      if (ParseInt64(levels, &v) && (v < 1 || v > RepeatDepth()))
        Fail("only " + std::to_string(RepeatDepth()) + " loops are open here");
    }
    Begin(isBreak ? 56 : 57);
    if (!levels.empty()) AddDescriptor(0, GenericType(info), 0, &code);
  }

  // A target that starts with '(' or '"' is compiled as an expression and is not checked against
  // the labels. A bare name must be a valid label: it is recorded for the title-wide check and
  // compiled as a text literal of its UTF-8 spelling.
  std::vector<uint8_t> LabelExpression(std::string_view target) {
    target = Trim(target);
    if (!target.empty() && (target[0] == '(' || target[0] == '"')) return Expr(target);
    std::string cp = LabelCp932(file_, line_, target);
    t_.labelUses.push_back({cp, file_, line_});
    return Expr("\"" + std::string(target) + "\"");
  }

  void Goto(std::string_view target) {
    std::vector<uint8_t> code = LabelExpression(target);
    Begin(42);
    AddDescriptor(0, EXPR_TYPE_TEXT, 0, &code);
  }

  struct Classified {
    std::vector<std::vector<uint8_t>> code[CALL_VALUE_KINDS];  // by CallValueKind
    std::vector<uint8_t> types[CALL_VALUE_KINDS];
  };

  // Splits at top-level commas and sorts each value into text, real or integer, with at most
  // kCallValues of each kind. Real values are always typed REAL, and the others get GenericType.
  Classified Values(std::string_view list) {
    Classified c;
    if (Trim(list).empty()) return c;
    for (std::string_view v : ArgSplit(list, ',')) {
      ExpressionInfo info;
      std::vector<uint8_t> code = Expr(v, &info);
      int k = info.resultType == ValueType::Text                      ? CALL_VALUE_TEXT
              : (info.resultType == ValueType::Real || info.usesReal) ? CALL_VALUE_REAL
                                                                      : CALL_VALUE_INTEGER;
      if (c.code[k].size() >= kCallValues)
        Fail(std::string("more than 16 ") + (k == 0 ? "integer" : k == 1 ? "real" : "text") + " values");
      c.code[k].push_back(std::move(code));
      c.types[k].push_back(k == CALL_VALUE_REAL ? static_cast<uint8_t>(EXPR_TYPE_REAL) : GenericType(info));
    }
    return c;
  }

  // The per-kind value counts are packed into the instruction's extra word, the same way for
  // 'call' and 'return'.
  static uint16_t CountWord(const Classified& c) {
    return PackCallValueCounts(static_cast<uint32_t>(c.code[CALL_VALUE_INTEGER].size()),
                               static_cast<uint32_t>(c.code[CALL_VALUE_REAL].size()),
                               static_cast<uint32_t>(c.code[CALL_VALUE_TEXT].size()));
  }

  // call NAME(args) -> results
  void Call(std::string_view rest) {
    std::string_view results;
    // "->" is searched at the top level, so an arrow inside text or parentheses does not split the
    // line.
    size_t arrow = detail::FindTopLevel(rest, "->");
    if (arrow != std::string_view::npos) {
      results = Trim(rest.substr(arrow + 2));
      rest = Trim(rest.substr(0, arrow));
    }
    std::string_view target = rest, args;
    size_t paren = rest.find('(');
    // paren > 0 means a name precedes the parenthesis. A target that starts with '(' is a computed
    // label, and the parentheses are not read as arguments.
    if (paren != std::string_view::npos && paren > 0) {
      if (rest.back() != ')') {
        // Text after the arguments' closing parenthesis is most often result
        // variables whose "->" was left out.
        const size_t close = detail::FindTopLevel(rest.substr(paren + 1), ")");
        if (close != std::string_view::npos && arrow == std::string_view::npos) {
          const std::string_view after = Trim(rest.substr(paren + 1 + close + 1));
          Fail("expected '->' before the result variables, found '" + std::string(after.substr(0, 60)) + "'");
        }
        Fail("'call' arguments must end with ')'");
      }
      target = Trim(rest.substr(0, paren));
      args = rest.substr(paren + 1, rest.size() - paren - 2);
    }
    std::vector<uint8_t> label = LabelExpression(target);
    Classified c = Values(args);
    Begin(43, CountWord(c));
    AddDescriptor(0, EXPR_TYPE_TEXT, 0, &label);
    // Descriptors go kind by kind, integer, then real, then text. Each number comes from
    // CallValueArgument for its kind and position.
    for (int k = 0; k < CALL_VALUE_KINDS; ++k)
      for (size_t i = 0; i < c.code[k].size(); ++i)
        AddDescriptor(static_cast<uint8_t>(CallValueArgument(CALL_FIRST_VALUE_ARGUMENT, k, static_cast<int>(i))),
                      c.types[k][i], 0, &c.code[k][i]);
    if (results.empty()) return;
    int used[CALL_VALUE_KINDS] = {0, 0, 0};
    // Each result becomes its own assignment instruction after the call. It reads element used[k],
    // which counts from 1 within its kind, of that kind's return-value variable. Example: "-> a,
    // b, c" with int a, text b and int c reads integer 1, text 1 and integer 2.
    for (std::string_view r : ArgSplit(results, ',')) {
      r = Trim(r);
      std::string_view base = r.substr(0, r.find('['));
      VariableInfo info;
      if (!Resolve(Trim(base), &info)) Fail("result '" + std::string(r.substr(0, 60)) + "' is not a declared variable");
      int k = info.type == ValueType::Text   ? CALL_VALUE_TEXT
              : info.type == ValueType::Real ? CALL_VALUE_REAL
                                             : CALL_VALUE_INTEGER;
      if (++used[k] > kCallValues) Fail("more than 16 results of one type");
      std::vector<uint8_t> targetCode = Target(r);
      // Element used[k] of the current call frame's return values of kind k:
      // "V" on the kind's system variable, the index as a "B" literal, ")".
      const uint16_t source = kReturnValueVariables[k];
      std::vector<uint8_t> value = {
          EXPR_ELEMENT, 3, 0, EXPR_PREFIX_VALUE, static_cast<uint8_t>(source), static_cast<uint8_t>(source >> 8)};
      value.insert(value.end(), {EXPR_INT8, 1, 0, static_cast<uint8_t>(used[k])});
      value.insert(value.end(), {EXPR_ELEMENT_END, 0, 0});
      static constexpr uint8_t kKindType[CALL_VALUE_KINDS] = {EXPR_TYPE_INTEGER, EXPR_TYPE_REAL, EXPR_TYPE_TEXT};
      Begin(53);
      AddDescriptor(0, EXPR_TYPE_INTEGER, 0, &targetCode);
      AddDescriptor(1, kKindType[k], 0, &value);
    }
  }

  // Emits the same kind-ordered value descriptors as Call, numbered from the return instruction's
  // first value argument.
  void Return(std::string_view values) {
    Classified c = Values(values);
    Begin(79, CountWord(c));
    for (int k = 0; k < CALL_VALUE_KINDS; ++k)
      for (size_t i = 0; i < c.code[k].size(); ++i)
        AddDescriptor(static_cast<uint8_t>(CallValueArgument(RETURN_FIRST_VALUE_ARGUMENT, k, static_cast<int>(i))),
                      c.types[k][i], 0, &c.code[k][i]);
  }

  // Compiles the left side of an assignment. An error quotes at most 60 characters of the target.
  std::vector<uint8_t> Target(std::string_view src) const {
    std::vector<uint8_t> code;
    std::string err;
    size_t col = 0;
    if (CompileAssignTarget(Trim(src), Resolver(), &code, &err, &col) != 0)
      Fail(err + " (in target \"" + std::string(Trim(src).substr(0, 60)) + "\")");
    return code;
  }

  void Assignment(std::string_view target, uint8_t op, std::string_view value) {
    // A whole-variable target takes the value and ignores the operator, so
    // "x += 1" on a plain name means its element 0.
    std::string elementTarget;
    if (op != 0 && Trim(target).find('[') == std::string_view::npos) {
      VariableInfo whole;
      // Only user variables are rewritten, for example "x += 1" becomes "x[0] += 1". A variable
      // with several dimensions must name its element. System variables keep the plain name.
      if (Resolve(Trim(target), &whole) && whole.number >= kFirstUserVariable) {
        if (whole.dimensions > 1) Fail("'" + std::string(Trim(target)) + "' has several dimensions: name the element");
        elementTarget = std::string(Trim(target)) + "[0]";
        target = elementTarget;
      }
    }
    std::vector<uint8_t> targetCode = Target(target);
    ExpressionInfo info;
    std::vector<uint8_t> valueCode = Expr(value, &info);
    ValueType vt = ValueType::Unknown;
    VariableInfo vi;
    std::string_view base = Trim(target.substr(0, target.find('[')));
    // An unknown base leaves the type Unknown, so TypeForVariable falls back to the value's own
    // type.
    if (Resolve(base, &vi)) vt = vi.type;
    Begin(53);
    AddDescriptor(0, EXPR_TYPE_INTEGER, op, &targetCode);
    AddDescriptor(1, TypeForVariable(vt, info), 0, &valueCode);
  }

  // CommandName [@extra=N] name[:T](=|+=|-=|*=|/=)value ...
  void Command(const CommandSpec& c, std::string_view rest) {
    std::vector<detail::CommandArg> args;
    std::string why;
    if (!detail::SplitCommandArgs(rest, &args, &why)) Fail(why);
    uint16_t extra = 0;
    // Only named arguments are checked for repeats. Numbered "@N" arguments may repeat.
    std::set<int> seen;
    struct Pending {
      uint8_t number, type, op;
      bool jump;
      uint32_t jumpTo;
      std::vector<uint8_t> code;
    };
    std::vector<Pending> out;
    for (const detail::CommandArg& a : args) {
      int number;
      if (a.name == "@extra") {
        int64_t v;
        if (!ParseInt64(a.value, &v) || v < 0 || v > 65535 || a.op != 0) Fail("bad @extra");
        extra = static_cast<uint16_t>(v);
        continue;
      }
      if (!a.name.empty() && a.name[0] == '@') {
        int64_t v;
        if (!ParseInt64(a.name.substr(1), &v) || v < 0 || v >= ARGUMENT_NUMBER_LIMIT) Fail("bad argument number");
        number = static_cast<int>(v);
      } else {
        number = FindArgument(c, a.name);
        if (number < 0) Fail(std::string("command ") + c.name + " has no argument '" + std::string(a.name) + "'");
        if (!seen.insert(number).second) Fail("argument '" + std::string(a.name) + "' given twice");
      }
      Pending p{static_cast<uint8_t>(number), 0, a.op, false, 0, {}};
      std::string_view v = Trim(a.value);
      // "@jump(N)" puts the instruction index N into the descriptor instead of an expression. Its
      // type defaults to INTEGER unless ":T" names one.
      if (v.substr(0, 6) == "@jump(" && v.back() == ')') {
        int64_t j;
        if (!ParseInt64(v.substr(6, v.size() - 7), &j) || j < 0 || j > UINT32_MAX) Fail("bad @jump");
        p.jump = true;
        p.jumpTo = static_cast<uint32_t>(j);
        p.type = a.type >= 0 ? static_cast<uint8_t>(a.type) : static_cast<uint8_t>(EXPR_TYPE_INTEGER);
      } else {
        ExpressionInfo info;
        p.code = Expr(v, &info);
        p.type = a.type >= 0 ? static_cast<uint8_t>(a.type) : GenericType(info);
      }
      out.push_back(std::move(p));
    }
    // Checked before Begin, so a refused command leaves no partial instruction behind.
    if (out.size() > MAX_DESCRIPTORS_PER_INSTRUCTION) Fail("more than 99 arguments in one instruction");
    Begin(c.slot, extra);
    for (Pending& p : out) AddDescriptor(p.number, p.type, p.op, p.jump ? nullptr : &p.code, p.jumpTo);
  }

  TitleState& t_;
  std::string file_;
  // A reference into the SourceFile's text. That SourceFile must outlive this compiler.
  const std::string& text_;
  FileKind kind_;
  uint16_t script_;
  int64_t line_ = 0;
  // Set by '.line' and added to every later line number that LineNumber reports.
  int64_t lineDelta_ = 0;
  std::map<std::string, VariableInfo> locals_;
  std::vector<Open> stack_;
  ScriptFile script_file_;
  bool rawImage_ = false;
  int64_t rawLine_ = 0;
  std::vector<uint8_t> raw_;
};

// ---- title.cfg ---------------------------------------------------------------

struct ScriptEntry {
  std::string file;  // under scripts/
  ScriptListEntry list;
  int64_t line = 0;
};

// A title that names no search orders still finds its pictures and sounds:
// PNG, WebP, JPEG, BMP, GIF, PSB, and Ogg before WAV. Without them every
// image name would resolve to nothing and show the empty image.
CompiledConfig DefaultCompiledConfig() {
  CompiledConfig c;
  const uint8_t images[] = {1, 6, 3, 2, 4, 5};
  std::copy(std::begin(images), std::end(images), c.imageOrder);
  c.soundOrder[0] = 1;
  c.soundOrder[1] = 2;
  return c;
}

struct Config {
  CompiledConfig compiled = DefaultCompiledConfig();
  MessageTable messages;
  std::vector<ScriptEntry> scripts;
  bool hasHighest = false;
  uint32_t highest = 0;
  int32_t scriptWord = 0;
  std::string packName;
};

// Reads 'script' lines in order, each numbered by its position unless number= is given. It also
// reads 'message N = "text"' lines and "key = value" settings. Each error names title.cfg and the
// line.
void ParseConfig(const SourceFile& src, Config* cfg) {
  const std::string& file = src.path;
  size_t bad;
  if (!syntax::IsValidUtf8(src.text, &bad)) Throw(file, 1, "the file is not valid UTF-8");
  size_t pos = 0;
  int64_t lineNo = 0;
  std::set<int32_t> messageNumbers;
  while (pos <= src.text.size()) {
    size_t end = src.text.find('\n', pos);
    if (end == std::string::npos) end = src.text.size();
    std::string_view line(src.text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    // pos is advanced before the line is handled, so 'continue' still moves on. After a last line
    // without a newline, pos passes the size and the loop ends.
    pos = end + 1;
    line = Trim(detail::StripComment(line));
    if (!line.empty()) {
      auto fail = [&](const std::string& m) { Throw(file, lineNo, m); };
      std::string_view rest = line;
      std::string_view word = TakeWord(&rest);
      if (word == "script") {
        ScriptEntry e;
        e.line = lineNo;
        e.file = std::string(TakeWord(&rest));
        if (e.file.empty()) fail("'script' needs a file name");
        e.list.name = platform::Utf8ToCp932(e.file);
        e.list.scriptNumber = static_cast<int32_t>(cfg->scripts.size());
        while (!rest.empty()) {
          size_t eq = rest.find('=');
          if (eq == std::string_view::npos) fail("bad script option");
          std::string_view key = Trim(rest.substr(0, eq));
          rest = Trim(rest.substr(eq + 1));
          std::string_view val;
          if (!rest.empty() && rest[0] == '"') {
            size_t q = detail::QuotedEnd(rest);
            if (q == std::string_view::npos) fail("unterminated text");
            val = rest.substr(0, q);
            rest = Trim(rest.substr(q));
          } else {
            val = TakeWord(&rest);
          }
          int64_t v;
          std::string why;
          if (key == "name") {
            if (!UnquoteToCp932(val, &e.list.name, &why)) fail(why);
            if (e.list.name.size() > MAX_SCRIPT_NAME_LENGTH) fail("script name longer than 4095 bytes");
          } else if (key == "value" && ParseInt64(val, &v) && v >= INT32_MIN && v <= INT32_MAX) {
            e.list.scriptValue = static_cast<int32_t>(v);
          } else if (key == "number" && ParseInt64(val, &v) && v >= INT32_MIN && v <= INT32_MAX) {
            e.list.scriptNumber = static_cast<int32_t>(v);
          } else if (key == "unused" && val.size() == 32) {
            for (int i = 0; i < 16; ++i) {
              int b = detail::HexByte(val[2 * i], val[2 * i + 1]);
              if (b < 0) fail("bad 'unused' bytes");
              e.list.unused[i] = static_cast<uint8_t>(b);
            }
          } else {
            fail("bad script option '" + std::string(key) + "'");
          }
        }
        cfg->scripts.push_back(std::move(e));
        continue;
      }
      if (word == "message") {
        std::string_view numText = TakeWord(&rest);
        int64_t n;
        if (!ParseInt64(numText, &n) || n < INT32_MIN || n > INT32_MAX) fail("'message' needs a number");
        if (rest.empty() || rest[0] != '=') fail("'message N = \"text\"' expected");
        std::string text, why;
        if (!UnquoteToCp932(Trim(rest.substr(1)), &text, &why)) fail(why);
        if (text.find('\0') != std::string::npos) fail("a message cannot hold a NUL");
        if (cfg->messages.size() >= kMaxMessages) fail("more than 256 messages");
        cfg->messages.emplace_back(static_cast<int32_t>(n), std::move(text));
        continue;
      }
      size_t eq = line.find('=');
      if (eq == std::string_view::npos) fail("'key = value' expected");
      std::string_view key = Trim(line.substr(0, eq));
      std::string_view val = Trim(line.substr(eq + 1));
      CompiledConfig& c = cfg->compiled;
      int64_t v = 0;
      auto number = [&](int64_t lo, int64_t hi) {
        if (!ParseInt64(val, &v) || v < lo || v > hi)
          fail("'" + std::string(key) + "' needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
      };
      // Reads up to count numbers from 0 to 255, and unlisted positions become 0. Example:
      // "image_order = 1 2" gives {1, 2, 0, 0, 0, 0, 0, 0}, which replaces the whole default
      // order.
      auto bytes = [&](uint8_t* outBytes, size_t count) {
        std::vector<std::string_view> parts;
        std::string_view r = val;
        while (!r.empty()) parts.push_back(TakeWord(&r));
        if (parts.size() > count)
          fail("'" + std::string(key) + "' takes at most " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i) {
          int64_t x = 0;
          if (i < parts.size() && (!ParseInt64(parts[i], &x) || x < 0 || x > 255)) fail("numbers 0-255 expected");
          outBytes[i] = static_cast<uint8_t>(x);
        }
      };
      if (key == "title") {
        std::string why;
        if (!UnquoteToCp932(val, &c.title, &why)) fail(why);
        if (c.title.size() > kConfigMaxTitle) fail("title longer than 128 bytes");
      } else if (key == "pack") {
        std::string why, name;
        if (!UnquoteToCp932(val, &name, &why)) fail(why);
        if (name.empty() || name.find_first_of("/\\") != std::string::npos) fail("'pack' needs a plain file name");
        cfg->packName = platform::Cp932ToUtf8(name);
      } else if (key == "width") {
        c.width = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
      } else if (key == "height") {
        c.height = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
      } else if (key == "threaded_tick") {
        c.threadedTick = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
      } else if (key == "show_on_first_frame") {
        c.showOnFirstFrame = static_cast<uint8_t>(number(0, 255));
      } else if (key == "debug_mode") {
        c.debugMode = static_cast<uint8_t>(number(0, 255));
      } else if (key == "sound_mode") {
        c.soundMode = static_cast<uint8_t>(number(0, 255));
      } else if (key == "resizable_frame") {
        c.resizableFrame = static_cast<uint8_t>(number(0, 255));
      } else if (key == "caption_shown") {
        c.captionShown = static_cast<uint8_t>(number(0, 255));
      } else if (key == "reserved") {
        c.reserved = static_cast<uint8_t>(number(0, 255));
      } else if (key == "loose_first_dev") {
        c.looseFirstDev = static_cast<uint8_t>(number(0, 255));
      } else if (key == "loose_first_release") {
        c.looseFirstRelease = static_cast<uint8_t>(number(0, 255));
      } else if (key == "image_order") {
        bytes(c.imageOrder, 8);
      } else if (key == "sound_order") {
        bytes(c.soundOrder, 4);
      } else if (key == "highest_variable") {
        cfg->highest = static_cast<uint32_t>(number(0, MAX_VARIABLE_NUMBER));
        cfg->hasHighest = true;
      } else if (key == "script_word") {
        cfg->scriptWord = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
      } else {
        fail("unknown setting '" + std::string(key) + "'");
      }
    }
    if (end == src.text.size()) break;
  }
}

// Every compiled file is named under "ovbin/".
void Add(CompiledFiles* files, const std::string& name, std::vector<uint8_t> bytes) {
  files->emplace_back("ovbin/" + name, std::move(bytes));
}

}  // namespace

// Parses title.cfg, then compiles globals.ovs and each listed script in that order against one
// TitleState. It checks labels title-wide and builds the ovbin files. Any CompileError becomes
// *error with the result 1, and *out is only assigned on success.
int CompileTitle(const TitleSources& sources, const ScriptKey& key, CompileResult* out, std::string* error) {
  try {
    Config cfg;
    if (sources.hasConfig) ParseConfig(sources.config, &cfg);
    // With no 'script' lines, every .ovs file under scripts/ is listed. They are sorted by the
    // path after "scripts/" and numbered 0, 1, 2 and so on. Other files are ignored.
    if (cfg.scripts.empty()) {
      std::vector<std::string> names;
      for (const SourceFile& s : sources.scripts) {
        std::string rel = s.path.substr(s.path.find('/') + 1);
        if (rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".ovs") == 0) names.push_back(rel);
      }
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) {
        ScriptEntry e;
        e.file = n;
        e.list.name = platform::Utf8ToCp932(n);
        e.list.scriptNumber = static_cast<int32_t>(cfg.scripts.size());
        cfg.scripts.push_back(std::move(e));
      }
    }
    if (cfg.scripts.empty()) Throw(sources.config.path, 1, "the title has no scripts");
    if (cfg.scripts.size() > 65535) Throw(sources.config.path, 1, "more than 65535 scripts");

    TitleState title;
    if (sources.hasGlobals) {
      SourceCompiler g(title, sources.globals, FileKind::Globals, 0);
      g.Run();
    }
    CompileResult result;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> scriptFiles;
    std::set<int32_t> numbers;
    for (size_t i = 0; i < cfg.scripts.size(); ++i) {
      const ScriptEntry& e = cfg.scripts[i];
      const SourceFile* src = nullptr;
      // Matches the listed name against each source's full path, and the last match wins.
      for (const SourceFile& s : sources.scripts)
        if (s.path == "scripts/" + e.file) src = &s;
      if (!src) Throw(sources.config.path, e.line, "no source scripts/" + e.file);
      int32_t number = e.list.scriptNumber;
      // Script numbers must fit 0-65535 and be unique, whether given by number= or by position.
      if (number < 0 || number > 65535) Throw(sources.config.path, e.line, "script number out of range");
      if (!numbers.insert(number).second) Throw(sources.config.path, e.line, "script number used twice");
      SourceCompiler sc(title, *src, FileKind::Script, static_cast<uint16_t>(number));
      sc.Run();
      std::vector<uint8_t> bytes;
      const char* reason = "refused";
      // Each script file is built with the title's script key.
      if (BuildScriptFile(sc.Result(), key, &bytes, &reason) != FORMAT_OK)
        Throw(src->path, 1, std::string("cannot write the script file: ") + reason);
      scriptFiles.emplace_back(static_cast<uint32_t>(number), std::move(bytes));
    }
    // Label uses are checked only after every script is compiled, so a label may be used before,
    // or in another file than, where it is defined.
    for (const LabelUse& u : title.labelUses)
      if (!title.labelSites.count(u.name))
        Throw(u.file, u.line, "no label '" + platform::Cp932ToUtf8(u.name) + "' in the title");
    if (!title.labelSites.count("SYSTEM_START"))
      Throw(sources.config.path, 1, "the title has no label SYSTEM_START (where the game starts)");

    CompiledFiles& files = result.files;
    Add(&files, "ovc.obn", BuildCommandTableFile());
    ScriptIndexFile index;
    // A 'highest_variable' setting overrides the highest number the compilers saw.
    index.highestVariable = cfg.hasHighest ? cfg.highest : title.highestVariable;
    index.compiledWord = cfg.scriptWord;
    std::vector<uint8_t> b;
    const char* reason = "refused";
    if (BuildScriptIndex(index, &b, &reason) != FORMAT_OK) Throw(sources.config.path, 1, reason);
    Add(&files, "ovt.obn", std::move(b));
    ScriptListFile list;
    for (const ScriptEntry& e : cfg.scripts) list.entries.push_back(e.list);
    b.clear();
    if (BuildScriptList(list, &b, &reason) != FORMAT_OK) Throw(sources.config.path, 1, reason);
    Add(&files, "ovt_list.obn", std::move(b));
    for (auto& [n, bytes] : scriptFiles) {
      std::string name = ScriptFileName(n);
      // Only the part of ScriptFileName after its first backslash is kept, placed under "ovbin/".
      files.emplace_back("ovbin/" + name.substr(name.find('\\') + 1), std::move(bytes));
    }
    // The label list is prepared in place before the label file is built from it.
    PrepareLabelIndex(&title.labels);
    b.clear();
    if (BuildLabelFile(title.labels, &b, &reason) != FORMAT_OK) Throw(sources.config.path, 1, reason);
    Add(&files, "ovl.obn", std::move(b));
    VariableFile vars;
    vars.definitions = std::move(title.definitions);
    b.clear();
    // A refused variable file is reported against globals.ovs's path.
    if (BuildVariableFile(vars, &b, &reason) != FORMAT_OK) Throw(sources.globals.path, 1, reason);
    Add(&files, "ovv.obn", std::move(b));
    Add(&files, "ove.obn", BuildMessageFile(cfg.messages));
    Add(&files, "ovcfg.obn", BuildCompiledConfig(cfg.compiled));
    result.packName = cfg.packName;
    *out = std::move(result);
    return 0;
  } catch (const CompileError& e) {
    if (error) *error = e.text;
    return 1;
  }
}

}  // namespace orv::assembler
