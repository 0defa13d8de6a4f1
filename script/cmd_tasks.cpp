// The task commands: creating, changing and ending tasks, asking after them
// and after the script list, the task state text, and waiting.
#include <cstring>
#include <memory>
#include <string>

#include "base/sjis.h"
#include "platform/clock.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/command_registry.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "script/task.h"
#include "script/variables.h"

namespace orv {
namespace {

// The state text belongs to the task command, which its messages name.
constexpr int kTask = CommandSlot("Task");

// Copies the registry name for a slot into a std::string, whose c_str is passed as a report
// argument.
std::string CommandName(int slot) { return std::string(GetCommandName(slot)); }

// The task a path argument names: resolved against the tree's current path.
// false after a report.
bool TaskPath(int argument, std::string* path, NodeKind* kind) {
  const MachineState& m = Machine();
  ResolvedPath r =
      ResolveNodePath(std::string_view(ArgText(argument), ArgTextLength(argument)), m.tasks.currentPath, false);
  // On failure the report shows r.joined, and path and kind are left untouched.
  if (r.error) {
    ReportScriptError(r.error, true, {r.joined.c_str()});
    return false;
  }
  *path = std::move(r.path);
  *kind = r.kind;
  return true;
}

// Ops 1..4 add, subtract, multiply or divide the current priority by value with wrapping
// arithmetic, and a result of 0 or below becomes 1. Any other op stores value as given, with no
// floor. For current 3, op 2 and value 5 the result is -2, stored as 1. Op 4 with value 0 keeps
// current.
int64_t ApplyPriority(uint8_t op, int64_t current, int64_t value) {
  int64_t r;
  switch (op) {
    case 1:
      r = static_cast<int64_t>(static_cast<uint64_t>(current) + static_cast<uint64_t>(value));
      break;
    case 2:
      r = static_cast<int64_t>(static_cast<uint64_t>(current) - static_cast<uint64_t>(value));
      break;
    case 3:
      r = static_cast<int64_t>(static_cast<uint64_t>(current) * static_cast<uint64_t>(value));
      break;
    case 4:
      if (value == 0) return current;
      // Dividing by -1 negates through unsigned so that INT64_MIN does not overflow.
      r = value == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(current)) : current / value;
      break;
    default:
      return value;
  }
  return r <= 0 ? 1 : r;
}

// The eight marker bytes that begin every state text; DecodeTaskState rejects a text that does not
// start with them.
constexpr uint8_t kStateLead[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Writes the low 4·digits bits of value as letters a..p for nibbles 0..15, most significant first.
// 0x2B with 2 digits becomes "cl", and higher bits are dropped.
void PutDigits(std::string* s, uint64_t value, int digits) {
  for (int k = digits - 1; k >= 0; --k) s->push_back(static_cast<char>('a' + ((value >> (4 * k)) & 15)));
}

// Reads the letter nibbles of PutDigits back from a bounded buffer. ok turns false when the input
// runs short or a letter lies outside a..p, and it never turns true again.
struct DigitReader {
  const char* p;
  size_t left;
  bool ok = true;
  uint64_t Take(int digits) {
    uint64_t v = 0;
    // When too few bytes are left, nothing is consumed and 0 is returned.
    if (left < static_cast<size_t>(digits)) {
      ok = false;
      return 0;
    }
    for (int k = 0; k < digits; ++k) {
      char c = p[k];
      // A bad letter still consumes its byte and adds its low four bits; only ok records the
      // error.
      if (c < 'a' || c > 'p') ok = false;
      v = v << 4 | static_cast<uint64_t>((c - 'a') & 15);
    }
    p += digits;
    left -= digits;
    return v;
  }
};

}  // namespace

// Builds the state text from the lead bytes and then the block, call and repeat stacks. Each stack
// is a 2-letter depth followed by fixed-width frames of 18, 20 and 34 letters. The text x
// position, the instruction index and the script name with an 8-letter length prefix follow. Three
// blocks add 2 + 3·18 = 56 letters.
std::string EncodeTaskState(const ScriptTask& t) {
  std::string s(reinterpret_cast<const char*>(kStateLead), sizeof kStateLead);
  PutDigits(&s, static_cast<uint8_t>(t.blockDepth), 2);
  for (int k = 0; k < t.blockDepth; ++k) {
    // A missing frame object is written as a default frame so that the layout keeps its fixed
    // width.
    const BlockFrame f = t.blocks[k] ? *t.blocks[k] : BlockFrame{};
    PutDigits(&s, f.repeatDepth, 2);
    PutDigits(&s, static_cast<uint32_t>(f.beginIndex), 8);
    PutDigits(&s, static_cast<uint32_t>(f.endTarget), 8);
  }
  PutDigits(&s, static_cast<uint8_t>(t.callDepth), 2);
  for (int k = 0; k < t.callDepth; ++k) {
    const CallFrame* f = t.calls[k].get();
    PutDigits(&s, f ? f->callerBlockDepth : 0, 2);
    PutDigits(&s, f ? f->callerRepeatDepth : 0, 2);
    PutDigits(&s, f ? static_cast<uint32_t>(f->returnIndex) : 0, 8);
    // Four letters "a", a zero field, pad each call frame to 20 letters; the decoder reads them
    // and drops them.
    s += "aaaa";
    PutDigits(&s, f ? f->returnScript : 0, 4);
  }
  PutDigits(&s, static_cast<uint8_t>(t.repeatDepth), 2);
  for (int k = 0; k < t.repeatDepth; ++k) {
    const RepeatFrame f = t.repeats[k] ? *t.repeats[k] : RepeatFrame{};
    PutDigits(&s, f.blockDepth, 2);
    PutDigits(&s, static_cast<uint32_t>(f.bodyIndex), 8);
    PutDigits(&s, static_cast<uint32_t>(f.endTarget), 8);
    PutDigits(&s, static_cast<uint32_t>(f.counter), 8);
    PutDigits(&s, static_cast<uint32_t>(f.count), 8);
  }
  PutDigits(&s, static_cast<uint32_t>(t.textPosition[0]), 8);
  PutDigits(&s, static_cast<uint32_t>(t.instruction), 8);
  // Without a script, the name length is written as 0 and no name follows.
  const char* name = t.hasScript ? GetScriptName(t.script) : "";
  const size_t length = std::strlen(name);
  PutDigits(&s, length, 8);
  s.append(name, length);
  return s;
}

// Reads a text made by EncodeTaskState into task. It returns early after a report in these cases,
// leaving the task unchanged: a wrong lead, bad digits, a depth of kStackDepth or more, a
// truncated name, an unknown script name, or a call frame naming no existing script.
int DecodeTaskState(const char* text, size_t length, ScriptTask* task) {
  if (length < sizeof kStateLead || std::memcmp(text, kStateLead, sizeof kStateLead) != 0)
    return ReportScriptError(900000, true);
  // Everything is decoded into a scratch record and committed only when the
  // whole text is sound.
  DigitReader r{text + sizeof kStateLead, length - sizeof kStateLead};
  struct Decoded {
    int blockDepth, callDepth, repeatDepth;
    BlockFrame blocks[kStackDepth];
    struct {
      uint8_t block, repeat;
      int32_t index;
      uint16_t script;
    } calls[kStackDepth];
    RepeatFrame repeats[kStackDepth];
    int32_t textPosition, instruction;
  };
  auto d = std::make_unique<Decoded>();
  // A depth of kStackDepth or more marks the reader bad, and the frame loops below then stop at
  // once because they test r.ok.
  auto depth = [&](int* out) {
    uint64_t v = r.Take(2);
    if (v >= static_cast<uint64_t>(kStackDepth)) r.ok = false;
    *out = static_cast<int>(v & 63);
  };
  depth(&d->blockDepth);
  for (int k = 0; r.ok && k < d->blockDepth; ++k) {
    d->blocks[k].repeatDepth = static_cast<uint8_t>(r.Take(2));
    d->blocks[k].beginIndex = static_cast<int32_t>(r.Take(8));
    d->blocks[k].endTarget = static_cast<int32_t>(r.Take(8));
  }
  if (r.ok) depth(&d->callDepth);
  for (int k = 0; r.ok && k < d->callDepth; ++k) {
    d->calls[k].block = static_cast<uint8_t>(r.Take(2));
    d->calls[k].repeat = static_cast<uint8_t>(r.Take(2));
    d->calls[k].index = static_cast<int32_t>(r.Take(8));
    // The four padding letters written by EncodeTaskState are read here and discarded.
    r.Take(4);
    d->calls[k].script = static_cast<uint16_t>(r.Take(4));
  }
  if (r.ok) depth(&d->repeatDepth);
  for (int k = 0; r.ok && k < d->repeatDepth; ++k) {
    RepeatFrame& f = d->repeats[k];
    f.blockDepth = static_cast<uint8_t>(r.Take(2));
    f.bodyIndex = static_cast<int32_t>(r.Take(8));
    f.endTarget = static_cast<int32_t>(r.Take(8));
    f.counter = static_cast<int32_t>(r.Take(8));
    f.count = static_cast<int32_t>(r.Take(8));
  }
  // These are read even if r.ok is already false; the check below then throws the whole record
  // away.
  d->textPosition = static_cast<int32_t>(r.Take(8));
  d->instruction = static_cast<int32_t>(r.Take(8));
  const uint64_t nameLength = r.Take(8);
  // A name length larger than the remaining bytes means the text was cut short. Bytes after the
  // name are ignored.
  if (!r.ok || nameLength > r.left) return ReportScriptError(900000, true);
  std::string_view name(r.p, static_cast<size_t>(nameLength));
  const MachineState& m = Machine();
  int32_t script = -1;
  for (size_t k = 0; k < m.scriptNames.size(); ++k) {
    const std::string& n = m.scriptNames[k];
    // Names are compared through AsciiLowerCp932 after a cheap check that the sizes are equal, and
    // the first match wins.
    if (n.size() == name.size() && AsciiLowerCp932(n) == AsciiLowerCp932(name)) {
      script = static_cast<int32_t>(k);
      break;
    }
  }
  if (script < 0) {
    std::string command = CommandName(kTask), shown(name);
    return ReportScriptError(102130, true, {command.c_str(), shown.c_str()});
  }
  // The script is loaded before any task field changes, so a load failure leaves the task as it
  // was.
  if (!EnsureScriptLoaded(static_cast<uint32_t>(script))) return -1;
  // Each saved return script must be a valid script index. This check also runs before anything is
  // committed.
  for (int k = 0; k < d->callDepth; ++k)
    if (d->calls[k].script >= m.scriptNames.size())
      return ReportScriptError(102130, true, {CommandName(kTask).c_str(), ""});

  // From here to the end nothing returns early. Frames beyond the new depths keep their old
  // contents.
  task->blockDepth = static_cast<int8_t>(d->blockDepth);
  for (int k = 0; k < d->blockDepth; ++k) {
    // A frame object is allocated only when missing and reused when present.
    if (!task->blocks[k]) task->blocks[k] = std::make_unique<BlockFrame>();
    *task->blocks[k] = d->blocks[k];
  }
  task->callDepth = static_cast<int8_t>(d->callDepth);
  for (int k = 0; k < d->callDepth; ++k) {
    CallFrame& f = CallFrameAt(task, k);
    f.callerBlockDepth = d->calls[k].block;
    f.callerRepeatDepth = d->calls[k].repeat;
    f.returnIndex = d->calls[k].index;
    f.returnScript = d->calls[k].script;
  }
  task->repeatDepth = static_cast<int8_t>(d->repeatDepth);
  for (int k = 0; k < d->repeatDepth; ++k) {
    if (!task->repeats[k]) task->repeats[k] = std::make_unique<RepeatFrame>();
    *task->repeats[k] = d->repeats[k];
  }
  task->textPosition[0] = d->textPosition;
  task->instruction = d->instruction;
  if (!task->hasScript || task->script != script) SwitchTaskScript(task, static_cast<uint16_t>(script));
  return 0;
}

// Takes the task named by the path argument, or else the current node, and applies the priority
// argument. With a label it creates the task if needed and restarts it at that label with fresh
// parameters. It then sets the run and live flags and the optional state text. With rerun, the
// priority argument is not applied but stored as ResumeKey.
int8_t CmdTask() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  RuntimeState& c = Runtime();
  NameNode* node = m.currentNode;
  std::string path;
  if (ArgGiven(TaskArg::path)) {
    NodeKind kind;
    if (!TaskPath(TaskArg::path, &path, &kind)) return -1;
    node = FindNode(m.tasks, path, kind);
  } else if (node) {
    path = NodePath(node);
  }
  // A task that does not exist yet starts from priority 1 before the priority argument is applied.
  int64_t priority = node ? node->priority : 1;
  const bool rerun = ArgGiven(TaskArg::rerun);
  if (ArgGiven(TaskArg::priority) && !rerun)
    priority = ApplyPriority(ArgOperator(TaskArg::priority), priority, ArgInteger(TaskArg::priority));
  // A missing task is an error unless a label is given, because only the label path creates a
  // task.
  if (!node && !ArgGiven(TaskArg::label)) {
    std::string command = CommandName(CurrentSlot());
    return FailCommand(101400, {command.c_str(), path.c_str()});
  }
  // An assigned priority of -1 bypasses ApplyPriority's floor, so it becomes 1 here; other values
  // 0 or below pass as given.
  if (priority == -1) priority = 1;
  // Only an existing node whose priority changed is repositioned; a task created below receives
  // its priority through CreateTask.
  if (node && ArgGiven(TaskArg::priority) && !rerun && priority != node->priority) ReprioritiseNode(node, priority);
  ScriptTask* t = TaskOf(node);
  if (ArgGiven(TaskArg::label)) {
    const int32_t label = FindLabel(ArgText(TaskArg::label), ArgTextLength(TaskArg::label));
    // An unknown label fails before any task is created, so it never leaves a new empty task
    // behind.
    if (label < 0) return FailCommand(108180, {ArgText(TaskArg::label)});
    if (!node) {
      int error = 0;
      node = CreateTask(path, priority, &error);
      if (!node) return -1;
      t = TaskOf(node);
    }
    const LabelEntry& l = m.labels[label];
    if (EnterLabel(t, l) != 0) return -1;
    t->blockDepth = l.blockDepth;
    t->repeatDepth = l.repeatDepth;
    t->callDepth = 0;
    // All kTaskValues slots are cleared, and then the first 10 of each kind are set from int1..
    // and real1... The real parameters take those arguments' integer values converted to double,
    // and text parameters stay empty.
    for (int k = 0; k < kTaskValues; ++k) {
      t->integerParameters[k] = 0;
      t->realParameters[k] = 0.0;
      t->textParameters[k].clear();
    }
    for (int k = 0; k < 10; ++k) {
      t->integerParameters[k] = ArgInteger(TaskArg::int1 + k);
      t->realParameters[k] = static_cast<double>(ArgInteger(TaskArg::real1 + k));
    }
  }
  // When TaskOf gives no task, the flag and state arguments are ignored.
  if (!t) return 0;
  if (ArgGiven(TaskArg::run)) t->runFlag = static_cast<uint8_t>(ArgInteger(TaskArg::run));
  if (ArgGiven(TaskArg::live)) t->liveFlag = static_cast<uint8_t>(ArgInteger(TaskArg::live));
  // The state is decoded after the label is entered, so a state text replaces the stacks and
  // position the label set.
  if (ArgGiven(TaskArg::state) && DecodeTaskState(ArgText(TaskArg::state), ArgTextLength(TaskArg::state), t) != 0)
    return -1;
  if (rerun) {
    // With rerun, the priority argument is stored as the resume key instead of changing the
    // priority.
    c.RerunRequest[0] = 1;
    if (ArgGiven(TaskArg::priority)) Machine().ResumeKey = ArgInteger(TaskArg::priority);
  }
  return 0;
}

// Returns 1 when the task ended is the running one and 0 otherwise. It refuses to end the main
// task when no path is given, and it refuses the path SYSTEM.
int8_t CmdTaskEnd() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  const std::string command = CommandName(CurrentSlot());
  if (!ArgGiven(TaskEndArg::path)) {
    if (CurrentTask().main) return FailCommand(101420, {command.c_str()});
    EndTask(m.currentNode);
    return 1;
  }
  std::string path;
  NodeKind kind;
  if (!TaskPath(TaskEndArg::path, &path, &kind)) return -1;
  // This comparison is exact and case-sensitive on the resolved path.
  if (path == "SYSTEM") return FailCommand(101420, {command.c_str()});
  NameNode* node = FindNode(m.tasks, path, kind);
  if (!node) return FailCommand(101400, {command.c_str(), path.c_str()});
  const bool self = node == m.currentNode;
  EndTask(node);
  return self ? 1 : 0;
}

// Writes one fact about a task into the result element, chosen by the first given flag in the
// order below; with no flag it writes 0. When there is no task, a text variable gets an empty text
// and any other variable gets 0.
int8_t CmdTaskInfo() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  const ArgumentSlot* target = ArgSlot(TaskInfoArg::result);
  if (!target || target->ResultVariable < 0) return 0;
  const uint16_t var = static_cast<uint16_t>(target->ResultVariable);
  const int64_t element = target->ResultElement;
  NameNode* node = m.currentNode;
  if (ArgGiven(TaskInfoArg::path)) {
    std::string path;
    NodeKind kind;
    if (!TaskPath(TaskInfoArg::path, &path, &kind)) return -1;
    node = FindNode(m.tasks, path, kind);
  }
  ScriptTask* t = TaskOf(node);
  Variable* v = FindVariable(var);
  auto number = [&](int64_t value) { return static_cast<int8_t>(SetElementNumber(var, element, value)); };
  auto words = [&](const std::string& s) {
    return static_cast<int8_t>(SetElementText(var, element, s.data(), s.size()));
  };
  if (!t) return v && v->type == VAR_TEXT ? words("") : number(0);
  // The outermost call site: frame 0 when a call is active.
  const bool inCall = t->callDepth > 0 && t->calls[0];
  const uint16_t outerScript = inCall ? t->calls[0]->returnScript : t->script;
  // Takes the line of the instruction one before the current index.
  const int32_t lastLine = GetLine(*t, t->instruction - 1);
  if (ArgGiven(TaskInfoArg::exists)) return number(1);
  if (ArgGiven(TaskInfoArg::run)) return number(t->runFlag);
  if (ArgGiven(TaskInfoArg::live)) return number(t->liveFlag);
  if (ArgGiven(TaskInfoArg::priority)) return number(node->priority);
  if (ArgGiven(TaskInfoArg::script_name)) return words(GetScriptName(t->script));
  if (ArgGiven(TaskInfoArg::call_script_name)) return words(GetScriptName(outerScript));
  if (ArgGiven(TaskInfoArg::line)) return number(lastLine);
  // Inside a call, this gives the outermost frame's callLine; otherwise it equals line.
  if (ArgGiven(TaskInfoArg::call_line)) return number(inCall ? t->calls[0]->callLine : lastLine);
  if (ArgGiven(TaskInfoArg::text_x)) return number(t->textPosition[0]);
  if (ArgGiven(TaskInfoArg::text_y)) return number(t->textPosition[1]);
  if (ArgGiven(TaskInfoArg::block_depth)) return number(t->blockDepth);
  if (ArgGiven(TaskInfoArg::call_depth)) return number(t->callDepth);
  if (ArgGiven(TaskInfoArg::repeat_depth)) return number(t->repeatDepth);
  if (ArgGiven(TaskInfoArg::script_number)) return number(t->script);
  // call_script_number on its own gives the outer script number. Together with state, it is
  // instead put as text in front of the state text.
  if (ArgGiven(TaskInfoArg::call_script_number) && !ArgGiven(TaskInfoArg::state)) return number(outerScript);
  if (ArgGiven(TaskInfoArg::state)) {
    std::string s = EncodeTaskState(*t);
    if (ArgGiven(TaskInfoArg::call_script_number)) {
      char buffer[kTextBufferSize];
      size_t n = IntegerToText(outerScript, buffer);
      s.insert(0, buffer, n);
    }
    // The text is cut to kMaxTextLength bytes, which can drop the end of the script name.
    if (s.size() > kMaxTextLength) s.resize(kMaxTextLength);
    return words(s);
  }
  return number(0);
}

// The script count, a script's value or name, or the E-mote switch.
int8_t CmdScriptInfo() {
  if (PrepareArguments() != 0) return -1;
  const MachineState& m = Machine();
  const ArgumentSlot* target = ArgSlot(ScriptInfoArg::result);
  if (!target || target->ResultVariable < 0) return 0;
  const uint16_t var = static_cast<uint16_t>(target->ResultVariable);
  const int64_t element = target->ResultElement;
  // The index is 1-based, so 1 selects the first script. 0, or any index past the count, is out of
  // range and gives 0 or an empty name.
  const int64_t which = ArgInteger(ScriptInfoArg::index) - 1;
  const int64_t count = static_cast<int64_t>(m.scriptNames.size());
  const bool inRange = which >= 0 && which < count;
  if (ArgGiven(ScriptInfoArg::count)) return static_cast<int8_t>(SetElementNumber(var, element, count));
  // A value must also lie within scriptValues, which is checked separately from the name list.
  if (ArgGiven(ScriptInfoArg::value))
    return static_cast<int8_t>(SetElementNumber(
        var, element, inRange && which < static_cast<int64_t>(m.scriptValues.size()) ? m.scriptValues[which] : 0));
  if (ArgGiven(ScriptInfoArg::name)) {
    const std::string& name = inRange ? m.scriptNames[which] : std::string();
    return static_cast<int8_t>(SetElementText(var, element, name.data(), name.size()));
  }
  // No animated-character player is built into this engine.
  if (ArgGiven(ScriptInfoArg::emote)) return static_cast<int8_t>(SetElementNumber(var, element, 0));
  // With no flag given, 0 is written as well.
  return static_cast<int8_t>(SetElementNumber(var, element, 0));
}

// frames takes precedence over milliseconds. Either one sets its wait and returns 1; if both are
// 0, the command returns 0 without waiting.
int8_t CmdWait() {
  if (PrepareArguments() != 0) return -1;
  ScriptTask& t = CurrentTask();
  if (const int64_t frames = ArgInteger(WaitArg::frames); frames != 0) {
    // The frame count is cut to 32 bits, so 2^32 + 5 gives 5.
    t.waitFrames = static_cast<int32_t>(static_cast<uint32_t>(frames));
    return 1;
  }
  if (const int64_t ms = ArgInteger(WaitArg::milliseconds); ms != 0) {
    // ms is cut to 32 bits before it is added to NowMs.
    t.waitUntil = platform::NowMs() + static_cast<uint32_t>(ms);
    return 1;
  }
  return 0;
}

}  // namespace orv
