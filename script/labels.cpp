// The label table: "ovbin\ovl.obn" loaded into the script machine, the lookup
// by name, and pointing a task at a label.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/hash.h"
#include "format/command_table.h"
#include "format/label_file_format.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "script/task.h"
#include "storage/data_sources.h"

namespace orv {
namespace {

constexpr const char* kLabelFileName = "ovbin\\ovl.obn";

// A jump into blocks or loops deeper than their stacks hold names the stack
// by the command that opens it.
constexpr int kBlockBegin = CommandSlot("BlockBegin");
constexpr int kRepeatBegin = CommandSlot("RepeatBegin");

// What is wrong with a label record the parser could read: a script, depth
// or instruction the title cannot have. Empty when nothing is.
std::string RecordFault(const LabelRecord& r, size_t scripts) {
  auto outside = [](const char* what, int64_t value, const std::string& limit) {
    return std::string(what) + " " + std::to_string(value) + " outside " + limit;
  };
  if (r.scriptNumber < 0 || static_cast<size_t>(r.scriptNumber) >= scripts)
    return outside("script number", r.scriptNumber, "the title's " + std::to_string(scripts) + " scripts");
  const std::string depths = "0-" + std::to_string(kStackDepth - 1);
  if (r.blockDepth < 0 || r.blockDepth >= kStackDepth) return outside("block depth", r.blockDepth, depths);
  if (r.repeatDepth < 0 || r.repeatDepth >= kStackDepth) return outside("repeat depth", r.repeatDepth, depths);
  if (r.instructionIndex < 0) return "negative instruction index " + std::to_string(r.instructionIndex);
  return {};
}

int ReadLabels() {
  std::vector<uint8_t> bytes;
  if (LoadDataFile(kLabelFileName, &bytes) != 0) return -1;
  LabelFile file;
  const char* reason = nullptr;
  LabelFileFault fault;
  if (ParseLabelFile(bytes.data(), bytes.size(), &file, &reason, &fault) != 0) {
    std::string where = kLabelFileName;
    if (fault.label >= 0) where += ", label " + std::to_string(fault.label);
    where += " at byte " + std::to_string(fault.offset);
    return ReportErrorDetail(104010, true, {kLabelFileName}, where + ": " + reason);
  }
  MachineState& m = Machine();
  const size_t scripts = m.scriptNames.size();
  for (size_t k = 0; k < file.labels.size(); ++k) {
    const LabelRecord& r = file.labels[k];
    if (std::string wrong = RecordFault(r, scripts); !wrong.empty())
      return ReportErrorDetail(104010, true, {kLabelFileName},
                               std::string(kLabelFileName) + ", label " + std::to_string(k) + " \"" +
                                   platform::Cp932ToUtf8(r.name) + "\": " + wrong);
  }
  m.labels = std::move(file.labels);
  std::memcpy(m.labelBuckets, file.labelBuckets, sizeof m.labelBuckets);
  m.labelBuckets[0] = 0;
  return 0;
}

}  // namespace

int LoadLabels() {
  // The table grows with the file's label count, which its bytes bound but
  // a large file still makes more than the memory may hold.
  try {
    return ReadLabels();
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
}

int32_t FindLabel(const char* name, size_t length) {
  const MachineState& m = Machine();
  const uint32_t hash = MurmurHash2(name, length);
  const int64_t n = static_cast<int64_t>(m.labels.size());
  const int64_t start = m.labelBuckets[hash >> 24];
  if (start < 0 || start >= n) return -1;
  for (int64_t k = start; k < n; ++k) {
    const LabelEntry& l = m.labels[k];
    if (l.hash == hash && l.name.size() == length && std::memcmp(l.name.data(), name, length) == 0)
      return static_cast<int32_t>(k);
  }
  return -1;
}

int EnterLabel(ScriptTask* t, const LabelEntry& l) {
  const uint16_t script = static_cast<uint16_t>(l.scriptNumber);
  if (!t->hasScript || t->script != script) {
    if (!EnsureScriptLoaded(script)) return -1;
    SwitchTaskScript(t, script);
  }
  t->instruction = l.instructionIndex;
  return 0;
}

int JumpToLabel(ScriptTask* t, int32_t label) {
  if (label < 0 || static_cast<size_t>(label) >= Machine().labels.size()) return ReportScriptError(108180, true, {""});
  const LabelEntry& l = Machine().labels[label];
  int block = l.blockDepth, repeat = l.repeatDepth;
  if (t->callDepth > 0 && t->calls[t->callDepth - 1]) {
    const CallFrame& caller = *t->calls[t->callDepth - 1];
    block += caller.callerBlockDepth;
    repeat += caller.callerRepeatDepth;
  }
  if (block >= kStackDepth) return ReportStackFull(kBlockBegin);
  if (repeat >= kStackDepth) return ReportStackFull(kRepeatBegin);
  t->blockDepth = static_cast<int8_t>(block);
  t->repeatDepth = static_cast<int8_t>(repeat);
  return EnterLabel(t, l);
}

}  // namespace orv
