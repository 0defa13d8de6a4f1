// The script index and list, and numbered script files loaded on demand
// into flat per-instruction tables, with constant jump labels resolved once.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/byte_reader.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/expression_eval.h"
#include "script/script_state.h"
#include "script/task.h"
#include "script/variables.h"
#include "storage/data_sources.h"

namespace orv {

MachineState* g_machineSection = nullptr;

namespace {

constexpr const char* kIndexName = "ovbin\\ovt.obn";
constexpr const char* kListName = "ovbin\\ovt_list.obn";

// Slots whose descriptors carry instruction indices instead of expressions:
// for each, which descriptor positions are jump targets and whether 0 means
// "none" there.
struct JumpDescriptors {
  uint8_t slot;
  uint8_t count;
  uint8_t positions[2];
  bool zeroIsNone[2];
};
constexpr JumpDescriptors kJumpSlots[] = {
    {44, 2, {1, 2}, {true, false}},   // block begin: next branch, end target
    {11, 1, {1, 0}, {true, false}},   // block else: next branch
    {55, 1, {1, 0}, {false, false}},  // repeat begin: end target
};

const JumpDescriptors* JumpsOf(uint8_t slot) {
  for (const auto& j : kJumpSlots)
    if (j.slot == slot) return &j;
  return nullptr;
}

bool IsJumpDescriptor(const JumpDescriptors* j, uint32_t position) {
  if (!j) return false;
  for (uint8_t k = 0; k < j->count; ++k)
    if (j->positions[k] == position) return true;
  return false;
}

// Everything the interpreter later trusts is checked here, before the
// script can run: expressions inside their section, argument numbers the
// command knows, jump targets inside the file, call counts the frames hold.
// Empty, or which instruction breaks which rule.
std::string ValidateScript(const ScriptFile& f) {
  const CommandTableData& table = Interpreter().commands;
  const uint32_t count = static_cast<uint32_t>(f.instructions.size());
  uint64_t next = 0;
  auto fault = [&](uint32_t i, const char* what) {
    return "instruction " + std::to_string(i) + " (line " + std::to_string(f.lines[i]) + ", command slot " +
           std::to_string(f.instructions[i].commandSlot) + "): " + what;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const ScriptInstruction& in = f.instructions[i];
    const JumpDescriptors* jumps = JumpsOf(in.commandSlot);
    // A slot the table does not describe runs CmdUnbound, which reads no
    // arguments.
    const bool known = in.commandSlot < table.commands.size();
    const size_t argLimit = known ? table.commands[in.commandSlot].args.size() : ARGUMENT_NUMBER_LIMIT;
    for (uint32_t a = 0; a < in.argumentCount; ++a) {
      const ArgumentDescriptor& d = f.arguments[next + a];
      if (d.argumentNumber >= ARGUMENT_NUMBER_LIMIT) return fault(i, "an argument number of 128 or more");
      if (known && d.argumentNumber >= argLimit) return fault(i, "an argument number the command does not have");
      if (IsJumpDescriptor(jumps, a)) {
        const uint32_t k = jumps->positions[0] == a ? 0 : 1;
        if (d.expressionLength == 0 && jumps->zeroIsNone[k]) continue;
        if (d.expressionLength >= count) return fault(i, "a jump target outside the script");
        continue;
      }
      if (static_cast<uint64_t>(d.expressionOffset) + d.expressionLength > f.expressions.size())
        return fault(i, "an expression outside the expression section");
    }
    if (in.commandSlot == 43 || in.commandSlot == 79) {
      const uint16_t w = in.extraWord;
      const uint32_t ints = (w >> 3) & 31, texts = (w >> 9) & 31, reals = (w & 7) * 4 + (w >> 14);
      if (ints > kCallValues || reals > kCallValues || texts > kCallValues) return fault(i, "more than 16 call values");
    }
    next += in.argumentCount;
  }
  return {};
}

// A constant label name, evaluated with variable reads marking it as not
// constant: the label number, or -1.
int32_t ConstantLabel(const Script& s, const ArgumentDescriptor& d, uint8_t type) {
  char buffer[kTextBufferSize];
  bool constant = false;
  size_t n = EvalTextAtLoad(type, buffer, s.expressions.data() + d.expressionOffset, d.expressionLength, &constant);
  if (!constant) return -1;
  return FindLabel(buffer, n);
}

// Only this table says that a jump's label is known; the descriptors stay as
// the file has them.
void ResolveLabels(Script& s) {
  s.resolvedLabels.assign(s.instructionCount, -1);
  for (uint32_t i = 0; i < s.instructionCount; ++i) {
    if (s.argumentCounts[i] == 0) continue;
    const ArgumentDescriptor* d = &s.arguments[s.firstArgument[i]];
    if (s.slots[i] == 42) {
      s.resolvedLabels[i] = ConstantLabel(s, d[0], d[0].expressionType);
    } else if (s.slots[i] == 43) {
      // The call reads the first descriptor of argument 0 as its label.
      for (uint32_t a = 0; a < s.argumentCounts[i]; ++a) {
        if (d[a].argumentNumber != 0) continue;
        s.resolvedLabels[i] = ConstantLabel(s, d[a], d[a].expressionType);
        break;
      }
    }
  }
}

}  // namespace

namespace {

int ReadScriptIndex() {
  std::vector<uint8_t> bytes;
  if (LoadDataFile(kIndexName, &bytes) != 0) return -1;
  ScriptIndexFile index;
  std::string reason;
  if (ParseScriptIndex(bytes.data(), bytes.size(), &index, &reason) != 0) {
    // The version is the one check the format makes of its own.
    if (bytes.size() >= 8) {
      const uint32_t version = LoadLe32(bytes.data() + 4);
      if (version != ENGINE_VERSION)
        return ReportErrorDetail(105000, true, {},
                                 std::string(kIndexName) + ": offset 4: format version " + std::to_string(version) +
                                     ", not " + std::to_string(ENGINE_VERSION) + "; " + reason);
    }
    return ReportErrorDetail(104010, true, {kIndexName}, reason);
  }
  Machine().compiledWord = index.compiledWord;
  ResetVariableTable(index.highestVariable);
  return 0;
}

int ReadScriptList() {
  std::vector<uint8_t> bytes;
  if (LoadDataFile(kListName, &bytes) != 0) return -1;
  ScriptListFile list;
  std::string reason;
  if (ParseScriptList(bytes.data(), bytes.size(), &list, &reason) != 0)
    return ReportErrorDetail(104010, true, {kListName}, reason);
  MachineState& m = Machine();
  const size_t count = list.entries.size();
  std::vector<bool> seen(count, false);
  m.scriptNames.assign(count, std::string());
  m.scriptValues.assign(count, 0);
  for (size_t k = 0; k < count; ++k) {
    const ScriptListEntry& e = list.entries[k];
    if (e.scriptNumber < 0 || static_cast<size_t>(e.scriptNumber) >= count || seen[e.scriptNumber])
      return ReportErrorDetail(901030, true, {},
                               std::string(kListName) + ": script record " + std::to_string(k) + " gives number " +
                                   std::to_string(e.scriptNumber) +
                                   (e.scriptNumber >= 0 && static_cast<size_t>(e.scriptNumber) < count
                                        ? ", given by an earlier record already"
                                        : ", outside 0-" + std::to_string(count - 1)));
    seen[e.scriptNumber] = true;
    m.scriptNames[e.scriptNumber] = e.name;
    m.scriptValues[k] = e.scriptValue;
  }
  m.scripts.clear();
  m.scripts.resize(count);
  return 0;
}

// The tables of the lists grow with the counts their files give.
template <typename Load>
int OrOutOfMemory(Load load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
}

}  // namespace

int LoadScriptIndex() { return OrOutOfMemory(ReadScriptIndex); }
int LoadScriptList() { return OrOutOfMemory(ReadScriptList); }

std::string InstallScript(uint32_t n, ScriptFile&& file) {
  if (std::string reason = ValidateScript(file); !reason.empty()) return reason;
  auto s = std::make_unique<Script>();
  const uint32_t count = static_cast<uint32_t>(file.instructions.size());
  s->instructionCount = count;
  s->handlers[0].assign(count, PausedDispatch);
  s->handlers[1].resize(count);
  s->extraWords.resize(count);
  s->argumentCounts.resize(count);
  s->slots.resize(count);
  s->firstArgument.resize(count);
  uint32_t next = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ScriptInstruction& in = file.instructions[i];
    s->handlers[1][i] = in.commandSlot < COMMAND_SLOT_COUNT ? Interpreter().handlers[in.commandSlot] : CmdUnbound;
    s->extraWords[i] = in.extraWord;
    s->argumentCounts[i] = in.argumentCount;
    s->slots[i] = in.commandSlot;
    s->firstArgument[i] = next;
    next += in.argumentCount;
  }
  s->arguments = std::move(file.arguments);
  s->expressions = std::move(file.expressions);
  s->lines = std::move(file.lines);
  ResolveLabels(*s);
  Machine().scripts[n] = std::move(s);
  return {};
}

int EnsureScriptLoaded(uint32_t n) {
  MachineState& m = Machine();
  if (n < m.scripts.size() && m.scripts[n]) return 1;
  const std::string name = ScriptFileName(n);
  if (n >= m.scripts.size()) {
    ReportErrorDetail(104060, true, {name.c_str()},
                      std::string(kListName) + " lists " + std::to_string(m.scripts.size()) + " scripts");
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return 0;
  ScriptFile file;
  std::string reason;
  // The decoded copy and the per-instruction tables grow with the file.
  try {
    if (ParseScriptFile(bytes.data(), bytes.size(), Interpreter().Key, &file, &reason) == FORMAT_OK)
      reason = InstallScript(n, std::move(file));
  } catch (const std::bad_alloc&) {
    ReportError(100010, true);
    return 0;
  }
  if (!reason.empty()) {
    // A sound header with contents that do not hold together is what a
    // script scrambled with another key looks like.
    ScriptFileHeader header;
    if (ParseScriptFileHeader(bytes.data(), bytes.size(), &header) == FORMAT_OK)
      reason += " (the header is sound: was the script compiled with another script key?)";
    ReportErrorDetail(104010, true, {name.c_str()}, reason);
    return 0;
  }
  // Only now is the script loaded: its own variables start here, once.
  if (ApplyDefinitions(static_cast<int>(n)) != 0) return 0;
  return 1;
}

const char* GetScriptName(uint32_t n) {
  const MachineState& m = Machine();
  return n < m.scriptNames.size() ? m.scriptNames[n].c_str() : "";
}

int32_t GetLine(const ScriptTask& task, int32_t instruction) {
  if (!task.hasScript || instruction < 0 || static_cast<uint32_t>(instruction) >= task.view.instructionCount) return 0;
  return task.view.lines[instruction];
}

void SwitchTaskScript(ScriptTask* task, uint16_t n) {
  const Script& s = *Machine().scripts[n];
  ScriptView& v = task->view;
  v.handlers[0] = s.handlers[0].data();
  v.handlers[1] = s.handlers[1].data();
  v.extraWords = s.extraWords.data();
  v.argumentCounts = s.argumentCounts.data();
  v.slots = s.slots.data();
  v.firstArgument = s.firstArgument.data();
  v.resolvedLabels = s.resolvedLabels.data();
  v.arguments = s.arguments.data();
  v.expressions = s.expressions.data();
  v.expressionSize = s.expressions.size();
  v.lines = s.lines.data();
  v.instructionCount = s.instructionCount;
  task->script = n;
  task->hasScript = true;
}

namespace {

int ReadErrorMessages() {
  const char* name = "ovbin\\ove.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  MessageTable table;
  std::string reason;
  if (ParseMessageFile(bytes.data(), bytes.size(), &table, &reason) != 0)
    return ReportErrorDetail(104010, true, {name}, reason);
  SetMessageTable(std::move(table));
  return 0;
}

}  // namespace

int LoadErrorMessages() { return OrOutOfMemory(ReadErrorMessages); }

}  // namespace orv
