// The title assembler's way back: compiled files -> title.cfg, globals.ovs
// and one script source per script file. Every instruction is written in the
// generic command form (structured statements would hide jump targets and
// line numbers); a script whose bytes that form cannot express is kept as a
// raw image (.bytes).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

#include "format/command_table.h"
#include "format/config_files.h"
#include "format/expression_code.h"
#include "format/label_file_format.h"
#include "format/variable_file_format.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "tools/asm/expression_compiler.h"
#include "tools/asm/title_assembler.h"
#include "tools/asm/title_internal.h"

namespace orv::assembler {

// Writes a CP932 string as a double-quoted source text. When the bytes convert to UTF-8 and back
// unchanged, the UTF-8 form is written so the text stays readable. Otherwise the raw CP932 bytes
// are kept and every byte of 0x80 or above becomes a \xHH escape. Control bytes and 0x7F are
// escaped in either form, and backslash, quote, newline and tab get their short escapes. For
// example, a byte 0x01 comes out as \x01 and a newline as \n.
std::string QuoteCp932(const std::string& cp932) {
  std::string utf8 = platform::Cp932ToUtf8(cp932);
  std::string back;
  // The round-trip comparison decides the form, not just whether the conversion succeeds. A string
  // that converts but comes back as different bytes would not survive being assembled again.
  bool exact = platform::Utf8ToCp932Exact(utf8, &back) && back == cp932;
  std::string out = "\"";
  auto escapeByte = [&](uint8_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  };
  const std::string& s = exact ? utf8 : cp932;
  for (char ch : s) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F || (!exact && c >= 0x80))
      escapeByte(c);
    else
      out += ch;
  }
  return out + "\"";
}

// Reverses QuoteCp932. The whole trimmed input must be one quoted text whose closing quote is its
// last character. That check also guarantees that every backslash has its escaped character before
// that quote. Plain characters and short escapes collect in a UTF-8 run, which is converted to
// CP932 at each \x escape and at the end. The \x bytes go into the output unconverted. On failure
// *cp932 is left untouched.
bool UnquoteToCp932(std::string_view q, std::string* cp932, std::string* error) {
  q = detail::Trim(q);
  if (q.size() < 2 || q.front() != '"' || detail::QuotedEnd(q) != q.size()) {
    *error = "a text in double quotes expected";
    return false;
  }
  std::string out, run;
  auto flush = [&]() -> bool {
    std::string cp;
    if (!platform::Utf8ToCp932Exact(run, &cp)) return false;
    out += cp;
    run.clear();
    return true;
  };
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    char c = q[i];
    if (c != '\\') {
      run += c;
      continue;
    }
    char e = q[++i];
    if (e == 'n')
      run += '\n';
    else if (e == 't')
      run += '\t';
    else if (e == '\\' || e == '"')
      run += e;
    else if (e == 'x' && i + 2 < q.size() && detail::HexByte(q[i + 1], q[i + 2]) >= 0) {
      // Breaking leaves the unconvertible run in place, so the flush after the loop fails too and
      // reports the CP932 error.
      if (!flush()) break;
      out += static_cast<char>(detail::HexByte(q[i + 1], q[i + 2]));
      // Skips the two hex digits; the loop's own increment then moves past the escape.
      i += 2;
    } else {
      *error = "unknown escape in a text";
      return false;
    }
  }
  if (!flush()) {
    *error = "a text has characters outside CP932";
    return false;
  }
  *cp932 = std::move(out);
  return true;
}

namespace {

// Pairs a variable's generated name with its info, for lookups by number.
struct Named {
  std::string name;
  VariableInfo info;
};

std::string Num(int64_t v) { return std::to_string(v); }

// True for the slot and argument-number pairs whose value is a jump target rather than an
// expression. GenericScript writes these as @jump(n).
bool IsJumpArgument(uint8_t slot, uint8_t number) {
  return (slot == 44 && (number == 1 || number == 2)) || (slot == 11 && number == 1) || (slot == 55 && number == 1);
}

// Uppercase hex of n bytes with no separators, two digits per byte; n of 0 gives an empty string.
std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// The expression type the assembler would infer for source when no :T is written: text (with a
// separate type when reals are used), real, or integer. Returns 0 when source does not compile.
uint8_t DefaultType(const std::string& source, const VariableResolver& resolver) {
  std::vector<uint8_t> code;
  ExpressionInfo info;
  if (CompileExpression(source, resolver, &code, nullptr, nullptr, &info) != 0) return 0;
  if (info.resultType == ValueType::Text) return info.usesReal ? EXPR_TYPE_TEXT_REAL : EXPR_TYPE_TEXT;
  if (info.usesReal || info.resultType == ValueType::Real) return EXPR_TYPE_REAL;
  return EXPR_TYPE_INTEGER;
}

// The instructions of one script in generic form, or false when the layout
// is one the generic form does not produce.
bool GenericScript(const ScriptFile& f, const std::vector<const LabelRecord*>& labels, const VariableNamer& namer,
                   const VariableResolver& resolver, std::string* text) {
  // A default-constructed ScriptFile supplies the header values the generic form assumes. Any
  // other kind tag or version, or a nonzero unused word, forces the raw image.
  ScriptFile defaults;
  if (std::memcmp(f.kindTag, defaults.kindTag, 4) != 0 || f.version != defaults.version || f.unusedWord != 0)
    return false;
  std::string out;
  // outLine is the number of the next line written to out. delta is the offset added to it to get
  // the source line the assembler will assign; only .line directives change it.
  int64_t outLine = 1, delta = 0;
  size_t d = 0, labelAt = 0;
  // The offset the next expression must have. Expressions are accepted only when stored back to
  // back in argument order, starting at 0.
  uint64_t running = 0;
  auto emit = [&](const std::string& line) {
    out += line;
    out += '\n';
    ++outLine;
  };
  // Runs one step past the last instruction so that labels whose index equals the instruction
  // count, pointing at the script's end, are still written.
  for (size_t i = 0; i <= f.instructions.size(); ++i) {
    // Labels arrive sorted by index; every label at index i is written before instruction i.
    while (labelAt < labels.size() && static_cast<size_t>(labels[labelAt]->instructionIndex) == i) {
      const LabelRecord& l = *labels[labelAt++];
      std::string name = platform::Cp932ToUtf8(l.name);
      std::string s = "label " + name;
      if (l.blockDepth) s += " block=" + Num(l.blockDepth);
      if (l.repeatDepth) s += " repeat=" + Num(l.repeatDepth);
      emit(s);
    }
    if (i == f.instructions.size()) break;
    const ScriptInstruction& ins = f.instructions[i];
    // The slot is clamped so the table lookup stays in range; an out-of-range slot is rejected on
    // the next line, before c is used.
    const CommandSpec& c = kStandardCommands[ins.commandSlot < COMMAND_SLOT_COUNT ? ins.commandSlot : 0];
    if (ins.commandSlot >= COMMAND_SLOT_COUNT) return false;
    std::string line = c.name;
    if (ins.extraWord) line += " @extra=" + Num(ins.extraWord);
    // d walks f.arguments across all instructions, so each instruction's arguments must directly
    // follow those of the instruction before.
    for (int k = 0; k < ins.argumentCount; ++k, ++d) {
      const ArgumentDescriptor& a = f.arguments[d];
      if (a.unused != 0) return false;
      // Arguments beyond the command's known list are named by number. For example, argument 7 of
      // a command with 5 arguments becomes @7.
      std::string name = a.argumentNumber < c.argCount ? c.args[a.argumentNumber].name : "@" + Num(a.argumentNumber);
      static const char* kOps[] = {"=", "+=", "-=", "*=", "/="};
      if (a.argOperator > 4) return false;
      std::string value;
      uint8_t defaultType;
      // A jump argument stores its target in expressionLength with offset 0 and no code, so it
      // does not advance running.
      if (IsJumpArgument(ins.commandSlot, a.argumentNumber) && a.expressionOffset == 0 &&
          a.expressionType == EXPR_TYPE_INTEGER) {
        value = "@jump(" + Num(a.expressionLength) + ")";
        defaultType = EXPR_TYPE_INTEGER;
      } else {
        // Besides the offset check, an empty expression has no text form and forces the raw image.
        if (a.expressionOffset != running || a.expressionLength == 0) return false;
        const uint8_t* code;
        uint32_t len;
        if (!ExpressionOf(f, a, &code, &len)) return false;
        std::string err;
        if (DecompileExpression(code, len, namer, &value, &err) != 0) return false;
        std::vector<uint8_t> back;
        if (CompileExpression(value, resolver, &back, nullptr, nullptr) != 0 ||
            back != std::vector<uint8_t>(code, code + len))
          return false;
        running += len;
        defaultType = DefaultType(value, resolver);
      }
      if (value.find('\n') != std::string::npos || value.find("//") != std::string::npos) {
        // Comments and line ends would end the statement early; a text
        // holding "//" is safe inside quotes, anything else is not.
        if (value.find('\n') != std::string::npos) return false;
      }
      line += " " + name;
      // The :T suffix is written only when the stored type differs from what the compiler would
      // infer from the value, so that assembling restores it.
      if (a.expressionType != defaultType) line += ":" + Num(a.expressionType);
      line += kOps[a.argOperator] + value;
    }
    int64_t want = f.lines[i];
    if (outLine + delta != want) {
      emit(".line " + Num(want));
      delta = want - outLine;
    }
    emit(line);
  }
  // Every label must have been written and every expression byte claimed by some argument;
  // otherwise the raw image is used.
  if (labelAt != labels.size() || running != f.expressions.size()) return false;
  *text = std::move(out);
  return true;
}

}  // namespace

// Reads the compiled files through read, each under "ovbin/", and turns them into the config text,
// the globals text and one script source per list entry. Returns 0 on success, or 1 with *error
// set when a file is missing or cannot be parsed. Information the sources cannot carry is reported
// through notes, which may be null.
int DisassembleTitle(const CompiledReader& read, const ScriptKey& key, TitleSources* out, std::string* notes,
                     std::string* error) {
  auto need = [&](const char* name, std::vector<uint8_t>* b) {
    if (read(std::string("ovbin/") + name, b)) return true;
    *error = std::string("cannot read ovbin/") + name;
    return false;
  };
  auto note = [&](const std::string& s) {
    if (notes) *notes += s + "\n";
  };
  std::vector<uint8_t> b;
  std::string reason;
  // Everything is built in src and moved into *out only at the end, so a failing return leaves
  // *out as it was.
  TitleSources src;
  src.hasConfig = true;
  src.hasGlobals = true;
  std::string& cfg = src.config.text;
  cfg = "// Title settings, scripts and messages (written by orvane-asm --disassemble).\n";

  if (!need("ovc.obn", &b)) return 1;
  // A nonstandard command table is noted, not rejected; the sources always assume the standard
  // table.
  if (b != BuildCommandTableFile())
    note("ovc.obn differs from the standard command table; the standard one is written");

  if (!need("ovcfg.obn", &b)) return 1;
  CompiledConfig c;
  if (ParseCompiledConfig(b.data(), b.size(), &c) != 0) {
    *error = "ovbin/ovcfg.obn is damaged";
    return 1;
  }
  // Rebuilding from the parsed fields and comparing with the file detects extra bytes, which the
  // config text cannot hold.
  if (BuildCompiledConfig(c) != b) note("ovcfg.obn holds bytes outside its fields; they are not kept");
  cfg += "title = " + QuoteCp932(c.title) + "\n";
  cfg += "width = " + Num(c.width) + "\nheight = " + Num(c.height) + "\n";
  cfg += "show_on_first_frame = " + Num(c.showOnFirstFrame) + "\n";
  cfg += "image_order =";
  for (uint8_t v : c.imageOrder) cfg += " " + Num(v);
  cfg += "\nsound_order =";
  for (uint8_t v : c.soundOrder) cfg += " " + Num(v);
  cfg += "\nthreaded_tick = " + Num(c.threadedTick) + "\ndebug_mode = " + Num(c.debugMode) +
         "\nsound_mode = " + Num(c.soundMode) + "\nresizable_frame = " + Num(c.resizableFrame) +
         "\ncaption_shown = " + Num(c.captionShown) + "\nreserved = " + Num(c.reserved) +
         "\nloose_first_dev = " + Num(c.looseFirstDev) + "\nloose_first_release = " + Num(c.looseFirstRelease) + "\n";

  if (!need("ovt.obn", &b)) return 1;
  ScriptIndexFile index;
  if (ParseScriptIndex(b.data(), b.size(), &index, &reason) != FORMAT_OK) {
    *error = std::string("ovbin/ovt.obn: ") + reason;
    return 1;
  }
  if (!index.body.empty() || std::memcmp(index.kindTag, SCRIPT_INDEX_KIND_TAG, 4) != 0)
    note("ovt.obn has a kind tag or body of its own; they are not kept");
  cfg += "highest_variable = " + Num(index.highestVariable) + "\nscript_word = " + Num(index.compiledWord) + "\n";

  if (!need("ove.obn", &b)) return 1;
  MessageTable messages;
  if (ParseMessageFile(b.data(), b.size(), &messages) != 0) {
    *error = "ovbin/ove.obn is damaged";
    return 1;
  }
  if (BuildMessageFile(messages) != b) note("ove.obn holds bytes outside its records; they are not kept");
  for (const auto& [n, text] : messages) cfg += "message " + Num(n) + " = " + QuoteCp932(text) + "\n";

  // Variables: every definition goes to globals.ovs in file order, named by
  // type and number, with its scope, script and category spelled out.
  if (!need("ovv.obn", &b)) return 1;
  VariableFile vars;
  if (ParseVariableFile(b.data(), b.size(), &vars, &reason) != FORMAT_OK) {
    *error = std::string("ovbin/ovv.obn: ") + reason;
    return 1;
  }
  std::map<uint16_t, Named> byNumber;
  std::map<std::string, VariableInfo> byName;
  std::string& g = src.globals.text;
  g = "// Variables with their initial state (written by orvane-asm --disassemble).\n";
  // Names are the type word's first letter plus the number, so an integer 5 is "i5". A second
  // definition with the same name gets "i5_", a third "i5__". byNumber keeps only the first
  // definition of each number.
  for (const VariableDefinition& d : vars.definitions) {
    const char* typeWord = d.type == VARIABLE_INTEGER ? "int" : d.type == VARIABLE_REAL ? "real" : "text";
    std::string name = std::string(1, typeWord[0]) + Num(d.variableNumber);
    while (byName.count(name)) name += "_";
    VariableInfo info;
    info.number = d.variableNumber;
    info.type = ValueTypeOf(d.type);
    info.dimensions = static_cast<uint8_t>(d.dimensions.size());
    byName[name] = info;
    if (!byNumber.count(d.variableNumber)) byNumber[d.variableNumber] = {name, info};
  }
  VariableNamer namer = [&](uint16_t n, std::string* name, VariableInfo* info) {
    auto it = byNumber.find(n);
    if (it == byNumber.end()) return false;
    *name = it->second.name;
    *info = it->second.info;
    return true;
  };
  VariableResolver resolver = [&](std::string_view name, VariableInfo* info) {
    auto it = byName.find(std::string(name));
    if (it == byName.end()) return false;
    *info = it->second;
    return true;
  };
  std::map<std::string, int> seenNames;
  // Recomputes the same names: the count of earlier uses of a base name gives the number of
  // underscores, matching the first pass definition by definition.
  for (const VariableDefinition& d : vars.definitions) {
    const char* typeWord = d.type == VARIABLE_INTEGER ? "int" : d.type == VARIABLE_REAL ? "real" : "text";
    std::string name = std::string(1, typeWord[0]) + Num(d.variableNumber);
    int k = seenNames[name]++;
    name += std::string(static_cast<size_t>(k), '_');
    std::string line = std::string(typeWord) + " @" + Num(d.variableNumber);
    // Scope, script and category are written only when they differ from SCOPE_GLOBAL, 0 and 1.
    if (d.scope != SCOPE_GLOBAL) line += " scope=" + Num(d.scope);
    if (d.scriptNumber != 0) line += " script=" + Num(d.scriptNumber);
    if (d.category != 1) line += " category=" + Num(d.category);
    line += " " + name + "[";
    for (size_t i = 0; i < d.dimensions.size(); ++i) line += (i ? ", " : "") + Num(d.dimensions[i]);
    line += "] = ";
    if (d.type == VARIABLE_INTEGER) {
      line += Num(d.initialInteger);
    } else if (d.type == VARIABLE_REAL) {
      // The real is written as its exact 64-bit pattern, so no decimal rounding can change it on
      // reassembly.
      uint64_t bits;
      std::memcpy(&bits, &d.initialReal, 8);
      char buf[40];
      std::snprintf(buf, sizeof buf, "@F(0x%016" PRIX64 ")", bits);
      line += buf;
    } else {
      std::string text, err;
      if (DecompileExpression(d.initialText.data(), d.initialText.size(), namer, &text, &err) != 0 ||
          text.find('\n') != std::string::npos) {
        text = "@bytes(" + Hex(d.initialText.data(), d.initialText.size()) + ")";
      }
      // Runs after the fallback above, so an empty expression always becomes "" together with a
      // note.
      if (d.initialText.empty()) {
        note("text variable " + Num(d.variableNumber) + " has no initial expression; an empty text is written");
        text = "\"\"";
      }
      line += text;
    }
    g += line + "\n";
  }

  if (!need("ovl.obn", &b)) return 1;
  LabelFile labels;
  const char* labelReason = "damaged";
  if (ParseLabelFile(b.data(), b.size(), &labels, &labelReason) != FORMAT_OK) {
    *error = std::string("ovbin/ovl.obn: ") + labelReason;
    return 1;
  }

  if (!need("ovt_list.obn", &b)) return 1;
  ScriptListFile list;
  if (ParseScriptList(b.data(), b.size(), &list, &reason) != FORMAT_OK) {
    *error = std::string("ovbin/ovt_list.obn: ") + reason;
    return 1;
  }
  // Marks which labels some script claimed, so the rest can be reported at the end.
  std::vector<bool> labelPlaced(labels.labels.size(), false);
  for (size_t s = 0; s < list.entries.size(); ++s) {
    const ScriptListEntry& e = list.entries[s];
    char file[32];
    // Script files are named by their position in the list; for example, entry 7 becomes
    // s00007.ovs.
    std::snprintf(file, sizeof file, "s%05zu.ovs", s);
    std::string line = std::string("script ") + file + " name=" + QuoteCp932(e.name);
    // number= appears only when it differs from the position, value= only when nonzero, and the
    // unused bytes only when any of them is nonzero.
    if (e.scriptNumber != static_cast<int32_t>(s)) line += " number=" + Num(e.scriptNumber);
    if (e.scriptValue) line += " value=" + Num(e.scriptValue);
    static const uint8_t kZero[16] = {};
    if (std::memcmp(e.unused, kZero, 16) != 0) line += " unused=" + Hex(e.unused, 16);
    cfg += line + "\n";
    SourceFile sf;
    sf.path = std::string("scripts/") + file;
    // Script numbers must lie from 0 to 65535 before they are used to name the compiled script
    // file.
    if (e.scriptNumber < 0 || e.scriptNumber > 65535) {
      *error = "ovbin/ovt_list.obn: a script number out of range";
      return 1;
    }
    std::vector<uint8_t> image;
    std::string fname = ScriptFileName(static_cast<uint32_t>(e.scriptNumber));
    // The compiled file is looked up by the part of its name after the first backslash. A name
    // without one is used whole, because npos + 1 wraps to 0.
    if (!need(fname.substr(fname.find('\\') + 1).c_str(), &image)) return 1;
    ScriptFile f;
    if (ParseScriptFile(image.data(), image.size(), key, &f, &reason) != FORMAT_OK) {
      *error = "ovbin/" + fname.substr(fname.find('\\') + 1) + ": " + reason + " (is the script key right?)";
      return 1;
    }
    std::vector<const LabelRecord*> mine;
    // A label belongs to this script when its script number matches and its index lies from 0 up
    // to the instruction count; the count itself stands for the script's end.
    for (size_t l = 0; l < labels.labels.size(); ++l) {
      const LabelRecord& r = labels.labels[l];
      if (r.scriptNumber == e.scriptNumber && r.instructionIndex >= 0 &&
          static_cast<size_t>(r.instructionIndex) <= f.instructions.size()) {
        mine.push_back(&r);
        labelPlaced[l] = true;
      }
    }
    // A stable sort keeps labels that share an index in file order, which is the order
    // GenericScript writes them in.
    std::stable_sort(mine.begin(), mine.end(), [](const LabelRecord* a, const LabelRecord* b) {
      return a->instructionIndex < b->instructionIndex;
    });
    std::string text;
    // When the generic form fails, the labels are written with explicit indexes and depths. The
    // script is then rebuilt into bytes and written 64 bytes per .bytes line.
    if (!GenericScript(f, mine, namer, resolver, &text)) {
      note(sf.path + " is written as a raw image");
      text = "// Raw script image: its layout has no statement form.\n";
      for (const LabelRecord* r : mine)
        text += "label " + platform::Cp932ToUtf8(r->name) + " index=" + Num(r->instructionIndex) +
                " block=" + Num(r->blockDepth) + " repeat=" + Num(r->repeatDepth) + "\n";
      std::vector<uint8_t> plain;
      BuildScriptFile(f, ScriptKey{0, 0, 0, 0}, &plain, nullptr);
      for (size_t i = 0; i < plain.size(); i += 64)
        text += ".bytes " + Hex(plain.data() + i, std::min<size_t>(64, plain.size() - i)) + "\n";
    }
    sf.text = "// Script " + Num(e.scriptNumber) + " (written by orvane-asm --disassemble).\n" + text;
    // The heading comment shifts every line by one; compensate at the top.
    sf.text = ".line 1\n" + sf.text.substr(sf.text.find('\n') + 1);
    src.scripts.push_back(std::move(sf));
  }
  for (size_t l = 0; l < labels.labels.size(); ++l)
    if (!labelPlaced[l])
      note("label " + platform::Cp932ToUtf8(labels.labels[l].name) + " points outside its script; not kept");
  *out = std::move(src);
  return 0;
}

}  // namespace orv::assembler
