// The interpreter: the label table, the task tree and its walk, dispatch,
// the control-flow commands, and the task commands with the task state text.
#include <cstring>

#include "base/hash.h"
#include "base/sjis.h"
#include "format/label_file_format.h"
#include "platform/clock.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/script_state.h"
#include "script/task.h"
#include "script/variables.h"
#include "storage/data_sources.h"

namespace orv {

namespace {

// LoadLabels reads this file, and each of its reports names the file alone, without the parser's
// reason.
constexpr const char* kLabelFileName = "ovbin\\ovl.obn";

// The commands that open blocks, loops and routines: their stacks are
// named after them when full, and they are the openers the closing
// commands miss.
constexpr int kBlockBegin = CommandSlot("BlockBegin");
// The opener named when a block or repeat stack overflows (StackFull). It is also the opener a
// break or next command misses (Unopened) when its levels reach past the open loops.
constexpr int kRepeatBegin = CommandSlot("RepeatBegin");
// CmdCall uses this slot to name its full stack. CmdReturn names it as the missing opener when the
// main task returns with no call open.
constexpr int kCall = CommandSlot("Call");

// This dereferences without a check, so it is valid only while Walk has a task running: Walk sets
// currentTask just before RunTask.
ScriptTask& Current() { return *Machine().currentTask; }

// The report is fatal (its second argument is true), and the -1 goes back to RunTask, where any
// non-zero handler result ends the task's pass.
int8_t Fatal(int32_t number, std::initializer_list<MessageArg> args) {
  ReportScriptError(number, true, args);
  return -1;
}

std::string CommandName(int slot) { return std::string(GetCommandName(slot)); }

// 101300/101600 name the command and its opener.
int8_t Unopened(int slot, int opener) {
  // Message 101300 takes the closing command's name twice, then the name of the opener it lacks.
  std::string a = CommandName(slot), b = CommandName(opener);
  return Fatal(101300, {a.c_str(), a.c_str(), b.c_str()});
}
int8_t StackFull(int slot) {
  std::string a = CommandName(slot);
  return Fatal(101600, {a.c_str(), a.c_str(), kStackDepth});
}

// The control-flow commands read their descriptors in place, by argument
// number: the compiler writes them in argument order, so descriptor k
// carries argument k.
const ArgumentDescriptor* Descriptors(const ScriptTask& t, int32_t i) {
  // firstArgument[i] is the sum of the argument counts of all earlier instructions, as
  // InstallScript builds it. The result points at instruction i's first descriptor in the shared
  // array.
  return t.view.arguments + t.view.firstArgument[i];
}

// Evaluates one descriptor of the current instruction (already checked to
// lie inside the expression section when the script loaded).
int64_t DescriptorInteger(const ScriptTask& t, const ArgumentDescriptor& d) {
  // The value carries no failure of its own, so every caller checks Quit() straight after
  // evaluating and before using the result.
  return EvalInteger(d.expressionType, t.view.expressions + d.expressionOffset, d.expressionLength);
}

bool Quit() { return Runtime().QuitRequested; }

// The position reports name: the running task's script and line.
bool RunningPosition(std::string* script, int32_t* line) {
  // StartScriptMachine installs this as Reports().currentPosition. It uses currentIndex, the
  // instruction now running, because t->instruction has already moved on to the next one.
  const MachineState& m = Machine();
  if (!m.currentTask || !m.currentTask->hasScript) return false;
  *script = GetScriptName(m.currentTask->script);
  *line = GetLine(*m.currentTask, m.currentIndex);
  return true;
}

// RunTask fills this interpreter-wide record before each handler call, so that the argument
// helpers see the instruction being run and its script's expression section.
void InstallInstruction(const ScriptTask& t, int32_t i) {
  CurrentInstruction& in = Interpreter().instruction;
  in.slot = t.view.slots[i];
  in.argumentCount = t.view.argumentCounts[i];
  in.descriptors = t.view.arguments + t.view.firstArgument[i];
  in.expressions = t.view.expressions;
  in.expressionSize = t.view.expressionSize;
}

// CreateTask installs this as the tree's releasePayload. It deletes the ScriptTask that CreateTask
// allocated with new.
void ReleaseTaskRecord(NameTree*, NameNode* node) { delete static_cast<ScriptTask*>(node->payload); }

}  // namespace

// ---- labels -----------------------------------------------------------------

int LoadLabels() {
  std::vector<uint8_t> bytes;
  if (LoadDataFile(kLabelFileName, &bytes) != 0) return -1;
  LabelFile file;
  const char* reason = nullptr;
  // The parser's reason is dropped, so only the file name reaches the report.
  if (ParseLabelFile(bytes.data(), bytes.size(), &file, &reason) != 0)
    return ReportError(104010, true, {kLabelFileName});
  MachineState& m = Machine();
  const size_t scripts = m.scriptNames.size();
  // Every record is checked before any is kept. It needs a script number below the list's count,
  // which is why StartScriptMachine loads the list first, and depths from 0 to kStackDepth - 1.
  // One bad record rejects the whole file and leaves m.labels as it was.
  for (const LabelRecord& r : file.labels) {
    if (r.scriptNumber < 0 || static_cast<size_t>(r.scriptNumber) >= scripts || r.blockDepth < 0 ||
        r.blockDepth >= kStackDepth || r.repeatDepth < 0 || r.repeatDepth >= kStackDepth || r.instructionIndex < 0)
      return ReportError(104010, true, {kLabelFileName});
  }
  m.labels.clear();
  m.labels.reserve(file.labels.size());
  // The names are moved out of the parsed records, which are not used again.
  for (LabelRecord& r : file.labels)
    m.labels.push_back({std::move(r.name), r.hash, r.instructionIndex, r.scriptNumber, r.blockDepth, r.repeatDepth});
  std::memcpy(m.labelBuckets, file.labelBuckets, sizeof m.labelBuckets);
  // Bucket 0, for hashes whose top byte is 0, always starts its scan at the first label, whatever
  // the file gave.
  m.labelBuckets[0] = 0;
  return 0;
}

int32_t FindLabel(const char* name, size_t length) {
  const MachineState& m = Machine();
  // The top 8 bits of the hash pick a bucket holding the first index to scan. For example, hash
  // 0x7F123456 uses bucket 127.
  const uint32_t hash = MurmurHash2(name, length);
  const int64_t n = static_cast<int64_t>(m.labels.size());
  const int64_t start = m.labelBuckets[hash >> 24];
  // A start that is negative or past the table means no label, with no scan.
  if (start < 0 || start >= n) return -1;
  // The scan runs from the bucket's start to the end of the table, not just through the bucket. It
  // returns the first entry whose hash, length and bytes all match.
  for (int64_t k = start; k < n; ++k) {
    const LabelEntry& l = m.labels[k];
    if (l.hash == hash && l.name.size() == length && std::memcmp(l.name.data(), name, length) == 0)
      return static_cast<int32_t>(k);
  }
  return -1;
}

namespace {

// Points a task at a label's instruction, loading its script. 0, or -1
// after a report.
int EnterLabel(ScriptTask* t, const LabelEntry& l) {
  // LoadLabels has kept the number inside the script list, so the 16-bit cast keeps it. The script
  // is loaded and the view re-pointed only when the task has none or holds a different one. The
  // depths are left to the caller.
  const uint16_t script = static_cast<uint16_t>(l.scriptNumber);
  if (!t->hasScript || t->script != script) {
    if (!EnsureScriptLoaded(script)) return -1;
    SwitchTaskScript(t, script);
  }
  t->instruction = l.instructionIndex;
  return 0;
}

}  // namespace

int JumpToLabel(ScriptTask* t, int32_t label) {
  const LabelEntry& l = Machine().labels[label];
  // A label's depths are relative to the routine it lies in. Inside a call they are added to those
  // the caller saved in frame callDepth - 1. For example, a label at block depth 2, in a routine
  // called at block depth 3, gives 5.
  int block = l.blockDepth, repeat = l.repeatDepth;
  if (t->callDepth > 0 && t->calls[t->callDepth - 1]) {
    const CallFrame& caller = *t->calls[t->callDepth - 1];
    block += caller.callerBlockDepth;
    repeat += caller.callerRepeatDepth;
  }
  // An overflow is reported against the opener, and neither depth nor the position changes.
  if (block >= kStackDepth) return StackFull(kBlockBegin);
  if (repeat >= kStackDepth) return StackFull(kRepeatBegin);
  t->blockDepth = static_cast<int8_t>(block);
  t->repeatDepth = static_cast<int8_t>(repeat);
  return EnterLabel(t, l);
}

// 1 or 0 into the result element when the label exists.
int8_t CmdLabelExists() {
  // The command does nothing unless its enable argument is given. A missing result variable or an
  // element outside it is silently ignored.
  if (PrepareArguments() != 0) return -1;
  if (!ArgGiven(LabelExistsArg::enable)) return 0;
  const ArgumentSlot* target = ArgSlot(LabelExistsArg::result);
  if (!target || target->ResultVariable < 0) return 0;
  const bool found = FindLabel(ArgText(LabelExistsArg::label), ArgTextLength(LabelExistsArg::label)) >= 0;
  const uint16_t var = static_cast<uint16_t>(target->ResultVariable);
  Variable* v = FindVariable(var);
  if (!v || target->ResultElement < 0 || target->ResultElement >= v->count) return 0;
  // Writing into a text variable is fatal (101140). A real variable receives 1.0 or 0.0, and any
  // other type receives 1 or 0.
  if (v->type == VAR_TEXT) return Fatal(101140, {});
  if (v->type == VAR_REAL) return static_cast<int8_t>(SetElementReal(var, target->ResultElement, found ? 1.0 : 0.0));
  return static_cast<int8_t>(SetElementNumber(var, target->ResultElement, found ? 1 : 0));
}

// ---- tasks ------------------------------------------------------------------

ScriptTask* TaskOf(NameNode* node) { return node ? static_cast<ScriptTask*>(node->payload) : nullptr; }

NameNode* CreateTask(const std::string& path, int64_t priority, int* error) {
  MachineState& m = Machine();
  // Set on each creation, so that the tree can free task records it discards.
  m.tasks.releasePayload = ReleaseTaskRecord;
  std::string missing;
  NameNode* node = CreateNode(m.tasks, path, NODE_LEAF, priority, error, &missing);
  if (!node) {
    // For 100230 the report names the missing part of the path, as CreateNode returned it; any
    // other error names the full path.
    if (*error == 100230)
      ReportScriptError(100230, true, {missing.c_str()});
    else
      ReportScriptError(*error, true, {path.c_str()});
    return nullptr;
  }
  // A fresh task has both of its flags on but hasScript false, so Walk passes it by until
  // something points it at a label.
  node->payload = new ScriptTask;
  return node;
}

void EndTask(NameNode* node) {
  MachineState& m = Machine();
  ScriptTask* t = TaskOf(node);
  // The flag makes RunTask stop after the current handler, even when that handler returned 0.
  if (t) t->ended = true;
  // The node leaves the tree at once but is freed only by WalkTasks once the outermost walk is
  // over, because Walk and RunTask may still hold it.
  DetachNode(node);
  m.endedTasks.push_back(node);
}

CallFrame* CurrentCallFrame() {
  ScriptTask* t = Machine().currentTask;
  if (!t) return nullptr;
  // Frames are made on first use, so this is also null when no call has ever reached this depth.
  return t->calls[t->callDepth].get();
}

namespace {

CallFrame& CallFrameAt(ScriptTask* t, int depth) {
  auto& f = t->calls[depth];
  // A frame is made at most once per depth and reused by later calls without being cleared.
  // Callers must keep depth between 0 and kStackDepth - 1.
  if (!f) f = std::make_unique<CallFrame>();
  return *f;
}

// Runs a task's instructions until one ends its pass.
void RunTask(MachineState& m, ScriptTask* t) {
  RuntimeState& c = Runtime();
  int8_t result = 0;
  while (!result && !c.QuitRequested) {
    const int32_t i = t->instruction;
    // The check runs before every instruction, so a jump anywhere outside the script ends the task
    // the same way running off its end does.
    if (i < 0 || static_cast<uint32_t>(i) >= t->view.instructionCount) {
      // The script ran past its end: the task is finished; when it is the
      // main task, so is the title.
      if (t->main)
        c.QuitRequested = true;
      else if (m.currentNode)
        EndTask(m.currentNode);
      return;
    }
    // The next index is stored before the handler runs, so a jump only needs to overwrite
    // t->instruction.
    t->instruction = i + 1;
    m.currentIndex = i;
    InstallInstruction(*t, i);
    // Table 0 holds PausedDispatch for every instruction. It is used only while the engine is
    // paused and not set to run in the background.
    const int table = c.RunInBackground || !c.Paused ? 1 : 0;
    result = t->view.handlers[table][i]();
    if (c.DebugMode) ++Machine().InstructionCount;
    // Budget 3, for example, lets three instructions run and then requests quit; 0 means no limit.
    if (m.instructionBudget != 0 && --m.instructionBudget == 0) c.QuitRequested = true;
    if (t->ended) return;
  }
}

void Walk(MachineState& m, NameNode* group) {
  RuntimeState& c = Runtime();
  // Children are visited from the last to the first in NthChild's numbering. The loop stops as
  // soon as quit is requested.
  for (int32_t n = group->childCount; n >= 1 && !c.QuitRequested; --n) {
    NameNode* node = NthChild(group, n);
    if (!node) continue;
    // While a resume key is set and no rerun request is pending, nodes with a priority above the
    // key are skipped. The first node at or below it clears the key, and the walk carries on
    // normally from there.
    if (c.RerunRequest[0] == 0 && c.RerunRequest[1] == 0 && Machine().ResumeKey != 0) {
      if (node->priority > Machine().ResumeKey) continue;
      Machine().ResumeKey = 0;
    }
    ScriptTask* t = TaskOf(node);
    // The record and flag checks come before the set test, so a set node is walked into only when
    // it passes them too.
    if (!t || !t->runFlag || !t->liveFlag) continue;
    if (node->kind == NODE_SET) {
      Walk(m, node);
      continue;
    }
    m.currentTask = t;
    m.currentNode = node;
    // Recorded on every visit, including visits where the task only waits.
    t->lastPass = c.PassCount;
    if (t->resetText) t->resetText = 0;  // the text state joins with text rendering
    // Wait 2 frames: this pass ends the wait command. The next visit counts down to 1 and skips;
    // the one after reaches 0 and runs.
    if (t->waitFrames != 0) --t->waitFrames;
    // The deadline is compared through a signed 32-bit difference, so it still works across clock
    // wraparound. For example, deadline 0xFFFFFF00 and now 0x00000010 differ by +0x110, so the
    // deadline has passed.
    if (t->waitUntil != 0 && static_cast<int32_t>(platform::NowMs() - t->waitUntil) >= 0) t->waitUntil = 0;
    if (t->waitFrames != 0 || t->waitUntil != 0) continue;
    if (!t->hasScript) continue;
    RunTask(m, t);
  }
}

}  // namespace

bool WalkTasks() {
  MachineState& m = Machine();
  // The depth counts nested walks, and only the outermost one frees ended tasks.
  ++m.walkDepth;
  Walk(m, &m.tasks.root);
  if (--m.walkDepth == 0) {
    for (NameNode* node : m.endedTasks) {
      // The current pointers are cleared when they refer to a node about to be freed, so nothing
      // keeps a dangling task.
      if (m.currentNode == node) {
        m.currentNode = nullptr;
        m.currentTask = nullptr;
      }
      FreeDetachedNode(m.tasks, node);
    }
    m.endedTasks.clear();
  }
  return false;
}

// Handler table 0: the engine is paused; wait here until it is not, then
// run the instruction's own handler.
int8_t PausedDispatch() {
  RuntimeState& c = Runtime();
  // When the tick runs on its own thread, this thread only sleeps in 10 ms steps while
  // InsidePacingWait is set.
  if (c.Paused && !c.RunInBackground && c.ThreadedTick) {
    // On the tick thread: the main thread pumps while this one waits, as
    // during the pacing wait.
    c.InsidePacingWait = 1;
    while (c.Paused && !c.RunInBackground && !c.QuitRequested) platform::SleepMs(10);
    // After the flag clears, the thread waits in 1 ms steps until no window procedure is running
    // before it goes on.
    c.InsidePacingWait = 0;
    while (c.InWindowProcedure.load()) platform::SleepMs(1);
  }
  while (c.Paused && !c.RunInBackground) {
    // A pump that returns false, or a quit request, gives 1, which ends the pass without running
    // the instruction.
    if ((c.hooks.pumpMessages && !c.hooks.pumpMessages()) || c.QuitRequested) return 1;
    platform::SleepMs(10);
  }
  if (c.QuitRequested) return 1;
  ScriptTask& t = Current();
  // RunTask has already set currentIndex, so the handler run here is the one for the same
  // instruction. Its result is passed back as it is.
  return t.view.handlers[1][Machine().currentIndex]();
}

int StartScriptMachine() {
  MachineState& m = Machine();
  // The order matters: message texts load first so that later reports have them. The list loads
  // before the labels, which are checked against its count.
  if (LoadErrorMessages() != 0 || LoadCommandTable() != 0 || LoadScriptIndex() != 0 || LoadScriptList() != 0 ||
      LoadVariableDefinitions() != 0 || ApplyDefinitions(-1) != 0 || LoadLabels() != 0)
    return -1;
  // The system variables are installed only after every file has loaded.
  if (Runtime().hooks.installSystemVariables) Runtime().hooks.installSystemVariables();
  Reports().currentPosition = RunningPosition;
  Runtime().hooks.walkTasks = WalkTasks;
  int error = 0;
  // The main task is "SYSTEM" at priority 1. Running off the end of its script ends the whole
  // program rather than just the task.
  NameNode* node = CreateTask("SYSTEM", 1, &error);
  if (!node) return -1;
  ScriptTask* t = TaskOf(node);
  t->main = 1;
  static constexpr char kStart[] = "SYSTEM_START";
  const int32_t label = FindLabel(kStart, sizeof kStart - 1);
  // With no SYSTEM_START label the start fails with 108180.
  if (label < 0) return ReportError(108180, true, {kStart});
  const LabelEntry& l = m.labels[label];
  if (EnterLabel(t, l) != 0) return -1;
  // The first label has no caller, so its depths are taken as they stand.
  t->blockDepth = l.blockDepth;
  t->repeatDepth = l.repeatDepth;
  m.started = true;
  return 0;
}

// ---- blocks and loops ---------------------------------------------------------

namespace {

// RunTask has already stored i + 1, so overwriting it here makes the jump.
void JumpTo(ScriptTask& t, int32_t index) { t.instruction = index; }

// The "n" of the break, restart and next commands: their levels argument,
// default 1.
bool Levels(int levelsArgument, int64_t* n) {
  // A levels argument that is absent counts as 1. A failure to prepare the arguments makes the
  // command return -1.
  if (PrepareArguments() != 0) return false;
  *n = ArgGiven(levelsArgument) ? ArgInteger(levelsArgument) : 1;
  return true;
}

}  // namespace

int8_t CmdBlockBegin() {
  ScriptTask& t = Current();
  const int32_t i = Machine().currentIndex;
  // The frame is reused from earlier blocks at this depth. It is made only the first time the
  // depth is reached.
  if (t.blockDepth >= kStackDepth - 0 || t.blockDepth < 0) return StackFull(kBlockBegin);
  const ArgumentDescriptor* d = Descriptors(t, i);
  const uint8_t count = t.view.argumentCounts[i];
  // The frame is pushed before the condition is evaluated, so it stays open whichever way the
  // branch goes.
  auto& f = t.blocks[t.blockDepth];
  if (!f) f = std::make_unique<BlockFrame>();
  f->repeatDepth = static_cast<uint8_t>(t.repeatDepth);
  f->beginIndex = i;
  // Jump descriptors carry instruction indices in expressionLength, which the loader has checked
  // to be below the instruction count. A missing end target gives 0.
  f->endTarget =
      count > BlockBeginArg::end_target ? static_cast<int32_t>(d[BlockBeginArg::end_target].expressionLength) : 0;
  ++t.blockDepth;
  // With no arguments the block is opened and the body entered unconditionally.
  if (count == 0) return 0;
  // A non-zero condition falls into the body. Zero jumps to the next branch, or, when that is 0
  // (none), to the end target. For example, next branch 0 and end target 57 resume at 57.
  const int64_t cond = DescriptorInteger(t, d[BlockBeginArg::condition]);
  if (Quit()) return -1;
  if (cond != 0) return 0;
  const int32_t next =
      count > BlockBeginArg::next_branch ? static_cast<int32_t>(d[BlockBeginArg::next_branch].expressionLength) : 0;
  JumpTo(t, next != 0 ? next : f->endTarget);
  return 0;
}

int8_t CmdBlockElse() {
  ScriptTask& t = Current();
  // An else met with no block open is fatal.
  if (t.blockDepth <= 0) return Unopened(CurrentSlot(), kBlockBegin);
  const int32_t i = Machine().currentIndex;
  const uint8_t count = t.view.argumentCounts[i];
  // An else without arguments falls through into its body.
  if (count == 0) return 0;
  const ArgumentDescriptor* d = Descriptors(t, i);
  const int64_t cond = DescriptorInteger(t, d[BlockElseArg::condition]);
  if (Quit()) return -1;
  if (cond != 0) return 0;
  const int32_t next =
      count > BlockElseArg::next_branch ? static_cast<int32_t>(d[BlockElseArg::next_branch].expressionLength) : 0;
  // A false condition goes to this branch's successor, or else to the enclosing block's end
  // target.
  JumpTo(t, next != 0 ? next : t.blocks[t.blockDepth - 1]->endTarget);
  return 0;
}

int8_t CmdBlockExit() {
  ScriptTask& t = Current();
  // The compiler puts a block exit before each elif and else, so the
  // message names the else.
  if (t.blockDepth <= 0) return Unopened(CommandSlot("BlockElse"), kBlockBegin);
  // The block depth is left unchanged here.
  JumpTo(t, t.blocks[t.blockDepth - 1]->endTarget);
  return 0;
}

namespace {

int8_t BlockLeave(int levelsArgument, bool restart) {
  int64_t n;
  if (!Levels(levelsArgument, &n)) return -1;
  if (n <= 0) return 0;
  ScriptTask& t = Current();
  // The depth is the 1-based number of the targeted block. For example, block depth 3 and n = 2
  // give depth 2, so frame blocks[1] is used.
  const int64_t depth = t.blockDepth - n + 1;
  if (depth <= 0) return Unopened(CurrentSlot(), kBlockBegin);
  const BlockFrame& f = *t.blocks[depth - 1];
  // Loops opened inside the left block are dropped back to those open when it began.
  t.repeatDepth = static_cast<int8_t>(f.repeatDepth);
  // A restart returns to the block's begin and drops the block itself, so the begin command pushes
  // it afresh. A break jumps to the end target with the block still counted.
  if (restart) {
    JumpTo(t, f.beginIndex);
    t.blockDepth = static_cast<int8_t>(depth - 1);
  } else {
    JumpTo(t, f.endTarget);
    t.blockDepth = static_cast<int8_t>(depth);
  }
  return 0;
}

int8_t RepeatLeave(int levelsArgument, bool clear) {
  int64_t n;
  if (!Levels(levelsArgument, &n)) return -1;
  if (n <= 0) return 0;
  ScriptTask& t = Current();
  // This works as BlockLeave does: repeat depth 2 and n = 1 give depth 2 and frame repeats[1].
  const int64_t depth = t.repeatDepth - n + 1;
  if (depth <= 0) return Unopened(CurrentSlot(), kRepeatBegin);
  RepeatFrame& f = *t.repeats[depth - 1];
  // The targeted loop stays counted, the block depth returns to what it was when the loop began,
  // and execution goes to the loop's end target.
  t.repeatDepth = static_cast<int8_t>(depth);
  // A break zeroes the counter and the count. If RepeatEnd then runs on this frame, 0 >= 0 ends
  // the loop; a next keeps both, so the loop goes on counting.
  if (clear) f.counter = f.count = 0;
  JumpTo(t, f.endTarget);
  t.blockDepth = static_cast<int8_t>(f.blockDepth);
  return 0;
}

}  // namespace

// Both block commands share BlockLeave, and only the restart flag differs.
int8_t CmdBlockBreak() { return BlockLeave(BlockBreakArg::levels, false); }
int8_t CmdBlockRestart() { return BlockLeave(BlockRestartArg::levels, true); }

int8_t CmdBlockEnd() {
  ScriptTask& t = Current();
  if (t.blockDepth <= 0) return Unopened(CurrentSlot(), kBlockBegin);
  --t.blockDepth;
  // The frame is kept for reuse, with its end target reset.
  t.blocks[t.blockDepth]->endTarget = 0;
  return 0;
}

int8_t CmdRepeatBegin() {
  ScriptTask& t = Current();
  const int32_t i = Machine().currentIndex;
  // The count is evaluated before the frame is pushed, so a failed evaluation leaves the stack
  // unchanged.
  if (t.repeatDepth >= kStackDepth || t.repeatDepth < 0) return StackFull(kRepeatBegin);
  const ArgumentDescriptor* d = Descriptors(t, i);
  const uint8_t count = t.view.argumentCounts[i];
  // Without a count argument the loop is endless (-1).
  const int64_t times = count > RepeatBeginArg::count ? DescriptorInteger(t, d[RepeatBeginArg::count]) : -1;
  if (Quit()) return -1;
  auto& f = t.repeats[t.repeatDepth];
  if (!f) f = std::make_unique<RepeatFrame>();
  f->blockDepth = static_cast<uint8_t>(t.blockDepth);
  f->bodyIndex = i + 1;
  // Without an end-target descriptor, the end target defaults to the next instruction.
  f->endTarget =
      count > RepeatBeginArg::end_target ? static_cast<int32_t>(d[RepeatBeginArg::end_target].expressionLength) : i + 1;
  // The counter is the pass now running. With a count of 3, RepeatEnd sees 1 and 2 and loops, then
  // sees 3 and ends, so the body runs three times.
  f->counter = 1;
  f->count = times;
  ++t.repeatDepth;
  // A zero count still pushes the frame, with counter 0, and jumps straight to the end target
  // without running the body.
  if (times == 0) {
    f->counter = 0;
    JumpTo(t, f->endTarget);
  }
  return 0;
}

int8_t CmdRepeatEnd() {
  ScriptTask& t = Current();
  // This uses its own report (108120), not Unopened.
  if (t.repeatDepth <= 0) return Fatal(108120, {});
  RepeatFrame& f = *t.repeats[t.repeatDepth - 1];
  // A count below -1 ends the loop after its first pass rather than never.
  if (f.count != -1 && f.counter >= f.count) {
    // Ending the loop clears the frame and pops it, then falls through to the next instruction.
    f.counter = f.count = 0;
    f.bodyIndex = 0;
    --t.repeatDepth;
    return 0;
  }
  // Looping back also restores the block depth, dropping blocks opened in the body and not yet
  // closed.
  ++f.counter;
  JumpTo(t, f.bodyIndex);
  t.blockDepth = static_cast<int8_t>(f.blockDepth);
  return 0;
}

int8_t CmdRepeatBreak() { return RepeatLeave(RepeatBreakArg::levels, true); }
int8_t CmdRepeatNext() { return RepeatLeave(RepeatNextArg::levels, false); }

// ---- goto, call, return, wait -------------------------------------------------

namespace {

// A label named by a text expression, looked up now: the label, or -1
// after 108180.
int32_t LabelFromText(const ScriptTask& t, const ArgumentDescriptor& d, uint8_t type) {
  char buffer[kTextBufferSize];
  // The label is looked up at run time from the text's current value.
  size_t n = EvalText(type, buffer, t.view.expressions + d.expressionOffset, d.expressionLength);
  if (Quit()) return -1;
  int32_t label = FindLabel(buffer, n);
  // A quit during evaluation gives -1 without a report. An unknown name is reported with the text
  // that was looked up.
  if (label < 0) ReportScriptError(108180, true, {buffer});
  return label;
}

}  // namespace

int8_t CmdGoto() {
  ScriptTask& t = Current();
  const int32_t i = Machine().currentIndex;
  // A goto without arguments does nothing.
  if (t.view.argumentCounts[i] == 0) return 0;
  const ArgumentDescriptor& d = Descriptors(t, i)[GotoArg::label];
  int32_t label;
  // A length with any of the top four bits set carries a label number in its low 28 bits, so
  // 0x10000005, for example, is label 5. Any other length is a text expression to evaluate.
  if (d.expressionLength >= 0x10000000u) {
    label = static_cast<int32_t>(d.expressionLength & 0x0FFFFFFFu);
  } else {
    label = LabelFromText(t, d, d.expressionType);
    if (label < 0) return -1;
  }
  return JumpToLabel(&t, label) == 0 ? 0 : -1;
}

namespace {

// The layout matches ValidateScript's check at load, which keeps each count at 16 or less.
// Integers use bits 3-7, texts bits 9-13, and reals the low 3 bits times 4 plus bits 14-15. For
// example, 0x4011 gives 2 integers, 5 reals and 0 texts.
void DecodeCounts(uint16_t w, uint8_t counts[3]) {
  counts[0] = static_cast<uint8_t>((w >> 3) & 31);
  counts[1] = static_cast<uint8_t>((w & 7) * 4 + (w >> 14));
  counts[2] = static_cast<uint8_t>((w >> 9) & 31);
}

// Evaluates the values of a call or return into the given arrays: argument
// numbers from first (int1) for integers, first + 16 (real1) for reals and
// first + 32 (text1) for texts.
static_assert(CallArg::real1 == CallArg::int1 + kCallValues && CallArg::text1 == CallArg::real1 + kCallValues);
static_assert(ReturnArg::real1 == ReturnArg::int1 + kCallValues && ReturnArg::text1 == ReturnArg::real1 + kCallValues);
// Every value and "given" flag is reset first, so any value the instruction does not pass reads as
// 0, 0.0 or empty.
bool EvaluateValues(const ScriptTask& t, int32_t i, int first, int64_t* ints, double* reals, std::string* texts,
                    CallValueCounts* counts) {
  *counts = CallValueCounts{};
  DecodeCounts(t.view.extraWords[i], counts->count);
  for (int k = 0; k < kCallValues; ++k) {
    ints[k] = 0;
    reals[k] = 0.0;
    texts[k].clear();
  }
  const ArgumentDescriptor* d = Descriptors(t, i);
  char buffer[kTextBufferSize];
  for (uint8_t a = 0; a < t.view.argumentCounts[i]; ++a) {
    // An argument number minus first lies in 0-47 for values. For example, first + 20 is kind 1
    // (real) at index 4, which is value 5. The label and any other arguments fall outside and are
    // skipped.
    const int number = d[a].argumentNumber - first;
    if (number < 0 || number >= 3 * kCallValues) continue;
    const int kind = number / kCallValues, k = number % kCallValues;
    const uint8_t* code = t.view.expressions + d[a].expressionOffset;
    switch (kind) {
      case 0:
        ints[k] = EvalInteger(d[a].expressionType, code, d[a].expressionLength);
        break;
      case 1:
        reals[k] = EvalReal(d[a].expressionType, code, d[a].expressionLength);
        break;
      default: {
        size_t n = EvalText(d[a].expressionType, buffer, code, d[a].expressionLength);
        texts[k].assign(buffer, n);
      }
    }
    // A quit stops at once, leaving the arrays partly filled.
    if (Quit()) return false;
    counts->given[kind][k] = 1;
  }
  return true;
}

}  // namespace

int8_t CmdCall() {
  ScriptTask& t = Current();
  const int32_t i = Machine().currentIndex;
  // The limit is one below the stack depth because the callee's frame, at callDepth + 1, must fit.
  if (t.callDepth >= kStackDepth - 1 || t.callDepth < 0) return StackFull(kCall);
  // The parameters go into the callee's frame before the label is known. A failure leaves the call
  // depth and the caller's frame untouched.
  CallFrame& callee = CallFrameAt(&t, t.callDepth + 1);
  if (!EvaluateValues(t, i, CallArg::int1, callee.integerParameters, callee.realParameters, callee.textParameters,
                      &callee.parameters))
    return -1;
  int32_t label = -1;
  const ArgumentDescriptor* d = Descriptors(t, i);
  for (uint8_t a = 0; a < t.view.argumentCounts[i]; ++a) {
    if (d[a].argumentNumber != CallArg::label) continue;
    // A resolved label number is the type byte plus argOperator as the high byte. For example,
    // type 0x05 with operator 0x01 gives label 261. A zero value is taken as unresolved and is
    // looked up by text.
    const uint32_t resolved = d[a].expressionType | static_cast<uint32_t>(d[a].argOperator) << 8;
    label = resolved != 0 ? static_cast<int32_t>(resolved) : LabelFromText(t, d[a], EVAL_TEXT_INTEGER);
    if (label < 0) return -1;
    break;
  }
  // A call without a label argument is fatal, with an empty label name.
  if (label < 0) return Fatal(108180, {""});
  // The caller's frame records where to come back to, in which script, at which line, and the
  // depths it had open.
  CallFrame& caller = CallFrameAt(&t, t.callDepth);
  caller.returnIndex = i + 1;
  caller.returnScript = t.script;
  caller.callLine = t.view.lines[i];
  caller.callerBlockDepth = static_cast<uint8_t>(t.blockDepth);
  caller.callerRepeatDepth = static_cast<uint8_t>(t.repeatDepth);
  // The depths are left as they are, and EnterLabel only moves the position.
  ++t.callDepth;
  return EnterLabel(&t, Machine().labels[label]) == 0 ? 0 : -1;
}

int8_t CmdReturn() {
  MachineState& m = Machine();
  ScriptTask& t = Current();
  const int32_t i = m.currentIndex;
  // A return at depth 0 is fatal in the main task. In any other task it ends the task, and the 1
  // ends the pass.
  if (t.callDepth <= 0) {
    if (t.main) return Unopened(CurrentSlot(), kCall);
    EndTask(m.currentNode);
    return 1;
  }
  // The return values go into the caller's frame, where the call-frame variables read them after
  // the return.
  CallFrame& caller = CallFrameAt(&t, t.callDepth - 1);
  if (!EvaluateValues(t, i, ReturnArg::int1, caller.integerReturns, caller.realReturns, caller.textReturns,
                      &caller.returns))
    return -1;
  --t.callDepth;
  // The caller's depths are restored, dropping any blocks or loops the routine left open.
  t.blockDepth = static_cast<int8_t>(caller.callerBlockDepth);
  t.repeatDepth = static_cast<int8_t>(caller.callerRepeatDepth);
  // The script is switched back only when the routine ran in a different one.
  if (t.script != caller.returnScript) {
    if (!EnsureScriptLoaded(caller.returnScript)) return -1;
    SwitchTaskScript(&t, caller.returnScript);
  }
  t.instruction = caller.returnIndex;
  return 0;
}

int8_t CmdWait() {
  if (PrepareArguments() != 0) return -1;
  ScriptTask& t = Current();
  // Frames take precedence over milliseconds. The value is truncated to 32 bits, and the 1 ends
  // the pass so that Walk starts counting down.
  if (const int64_t frames = ArgInteger(WaitArg::frames); frames != 0) {
    t.waitFrames = static_cast<int32_t>(static_cast<uint32_t>(frames));
    return 1;
  }
  if (const int64_t ms = ArgInteger(WaitArg::milliseconds); ms != 0) {
    // The deadline wraps modulo 2^32, which matches Walk's signed comparison.
    t.waitUntil = platform::NowMs() + static_cast<uint32_t>(ms);
    return 1;
  }
  // With both zero there is no wait and execution continues in the same pass.
  return 0;
}

// ---- task commands --------------------------------------------------------------

namespace {

// The task a path argument names: resolved against the tree's current path.
// false after a report.
bool TaskPath(int argument, std::string* path, NodeKind* kind) {
  const MachineState& m = Machine();
  // Relative paths resolve against the task tree's current path. An error is reported with the
  // joined path.
  ResolvedPath r =
      ResolveNodePath(std::string_view(ArgText(argument), ArgTextLength(argument)), m.tasks.currentPath, false);
  if (r.error) {
    ReportScriptError(r.error, true, {r.joined.c_str()});
    return false;
  }
  *path = std::move(r.path);
  *kind = r.kind;
  return true;
}

// Operations 1-4 add, subtract, multiply and divide, with the first three wrapping through
// unsigned arithmetic. Any other operation takes the value as it is.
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
      // Dividing by 0 leaves the priority unchanged.
      if (value == 0) return current;
      // Dividing by -1 negates through unsigned arithmetic, which avoids the signed overflow of
      // INT64_MIN / -1.
      r = value == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(current)) : current / value;
      break;
    default:
      return value;
  }
  // A result of 0 or less becomes 1. For example, 5 minus 9 gives 1.
  return r <= 0 ? 1 : r;
}

// Every state text begins with these eight bytes, and DecodeTaskState rejects any text that does
// not.
constexpr uint8_t kStateLead[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The state text belongs to the task command, which its messages name.
constexpr int kTask = CommandSlot("Task");

// Each 4-bit digit is written as a letter from 'a' to 'p', most significant first. For example,
// 0x1F in 2 digits is "bp".
void PutDigits(std::string* s, uint64_t value, int digits) {
  for (int k = digits - 1; k >= 0; --k) s->push_back(static_cast<char>('a' + ((value >> (4 * k)) & 15)));
}

struct DigitReader {
  const char* p;
  size_t left;
  bool ok = true;
  uint64_t Take(int digits) {
    uint64_t v = 0;
    // On short input the reader fails, returns 0 and does not advance.
    if (left < static_cast<size_t>(digits)) {
      ok = false;
      return 0;
    }
    for (int k = 0; k < digits; ++k) {
      char c = p[k];
      // A letter outside 'a'-'p' marks failure but is still consumed. Once set, the failure sticks
      // for the rest of the read.
      if (c < 'a' || c > 'p') ok = false;
      v = v << 4 | static_cast<uint64_t>((c - 'a') & 15);
    }
    p += digits;
    left -= digits;
    return v;
  }
};

}  // namespace

std::string EncodeTaskState(const ScriptTask& t) {
  // The text is the lead, then three stacks each led by a 2-digit depth, then the text x position,
  // the next instruction and the script name, which is given by an 8-digit length. Empty stacks
  // give "aa" for each depth.
  std::string s(reinterpret_cast<const char*>(kStateLead), sizeof kStateLead);
  PutDigits(&s, static_cast<uint8_t>(t.blockDepth), 2);
  for (int k = 0; k < t.blockDepth; ++k) {
    // A frame that was never made is written with default values.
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
    // Four zero digits sit before the return script. The decoder reads them and ignores them.
    s += "aaaa";
    PutDigits(&s, f ? f->returnScript : 0, 4);
  }
  PutDigits(&s, static_cast<uint8_t>(t.repeatDepth), 2);
  for (int k = 0; k < t.repeatDepth; ++k) {
    const RepeatFrame f = t.repeats[k] ? *t.repeats[k] : RepeatFrame{};
    PutDigits(&s, f.blockDepth, 2);
    PutDigits(&s, static_cast<uint32_t>(f.bodyIndex), 8);
    PutDigits(&s, static_cast<uint32_t>(f.endTarget), 8);
    // The counter and the count are kept to 32 bits. An endless count of -1 is written as
    // "pppppppp", which decodes back to -1.
    PutDigits(&s, static_cast<uint32_t>(f.counter), 8);
    PutDigits(&s, static_cast<uint32_t>(f.count), 8);
  }
  // Only the x position of the text is saved, and the instruction saved is the next one to run.
  PutDigits(&s, static_cast<uint32_t>(t.textPosition[0]), 8);
  PutDigits(&s, static_cast<uint32_t>(t.instruction), 8);
  const char* name = t.hasScript ? GetScriptName(t.script) : "";
  const size_t length = std::strlen(name);
  PutDigits(&s, length, 8);
  s.append(name, length);
  return s;
}

int DecodeTaskState(const char* text, size_t length, ScriptTask* task) {
  if (length < sizeof kStateLead || std::memcmp(text, kStateLead, sizeof kStateLead) != 0)
    return ReportScriptError(900000, true);
  // Everything is decoded into a scratch record and committed only when the
  // whole text is sound.
  DigitReader r{text + sizeof kStateLead, length - sizeof kStateLead};
  // The scratch record lives on the heap because it holds full stacks of frames.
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
  // A depth needs 2 digits and must be below kStackDepth, or the read fails.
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
  // Each stack is read only while the text is still sound.
  if (r.ok) depth(&d->callDepth);
  for (int k = 0; r.ok && k < d->callDepth; ++k) {
    d->calls[k].block = static_cast<uint8_t>(r.Take(2));
    d->calls[k].repeat = static_cast<uint8_t>(r.Take(2));
    d->calls[k].index = static_cast<int32_t>(r.Take(8));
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
  d->textPosition = static_cast<int32_t>(r.Take(8));
  d->instruction = static_cast<int32_t>(r.Take(8));
  const uint64_t nameLength = r.Take(8);
  // The name must fit in what remains. Any bytes after it are ignored.
  if (!r.ok || nameLength > r.left) return ReportScriptError(900000, true);
  std::string_view name(r.p, static_cast<size_t>(nameLength));
  const MachineState& m = Machine();
  int32_t script = -1;
  // The name is matched with equal length and ASCII case folded within CP932. The first script
  // that matches is taken.
  for (size_t k = 0; k < m.scriptNames.size(); ++k) {
    const std::string& n = m.scriptNames[k];
    if (n.size() == name.size() && AsciiLowerCp932(n) == AsciiLowerCp932(name)) {
      script = static_cast<int32_t>(k);
      break;
    }
  }
  if (script < 0) {
    std::string command = CommandName(kTask), shown(name);
    return ReportScriptError(102130, true, {command.c_str(), shown.c_str()});
  }
  // The script is loaded before anything is committed, so a failed load leaves the task as it was.
  if (!EnsureScriptLoaded(static_cast<uint32_t>(script))) return -1;
  // Every saved return script must lie inside the list. Otherwise the report names the command
  // with an empty name.
  for (int k = 0; k < d->callDepth; ++k)
    if (d->calls[k].script >= m.scriptNames.size())
      return ReportScriptError(102130, true, {CommandName(kTask).c_str(), ""});

  // From here on nothing can fail: the depths and frames are overwritten. The parameters, flags
  // and y position of the task are kept.
  task->blockDepth = static_cast<int8_t>(d->blockDepth);
  for (int k = 0; k < d->blockDepth; ++k) {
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
  // The view is re-pointed only when the script differs from the one the task holds.
  if (!task->hasScript || task->script != script) SwitchTaskScript(task, static_cast<uint16_t>(script));
  return 0;
}

int8_t CmdTask() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  RuntimeState& c = Runtime();
  // With no path argument, the command works on the current task and its path.
  NameNode* node = m.currentNode;
  std::string path;
  if (ArgGiven(TaskArg::path)) {
    NodeKind kind;
    if (!TaskPath(TaskArg::path, &path, &kind)) return -1;
    node = FindNode(m.tasks, path, kind);
  } else if (node) {
    path = NodePath(node);
  }
  // The priority comes from the found node, or is 1 when none is found. A rerun ignores the
  // priority argument here and uses it as a resume key below.
  int64_t priority = node ? node->priority : 1;
  const bool rerun = ArgGiven(TaskArg::rerun);
  if (ArgGiven(TaskArg::priority) && !rerun)
    priority = ApplyPriority(ArgOperator(TaskArg::priority), priority, ArgInteger(TaskArg::priority));
  // A missing task can only be created from a label; without one the command is fatal (101400).
  if (!node && !ArgGiven(TaskArg::label)) {
    std::string command = CommandName(CurrentSlot());
    return Fatal(101400, {command.c_str(), path.c_str()});
  }
  // The default operation can pass -1 through unchanged, and -1 is taken as 1.
  if (priority == -1) priority = 1;
  // An existing node is moved only when its priority really changes.
  if (node && ArgGiven(TaskArg::priority) && !rerun && priority != node->priority) ReprioritiseNode(node, priority);
  ScriptTask* t = TaskOf(node);
  // The label is checked before any task is created, so an unknown label creates nothing.
  if (ArgGiven(TaskArg::label)) {
    const int32_t label = FindLabel(ArgText(TaskArg::label), ArgTextLength(TaskArg::label));
    if (label < 0) return Fatal(108180, {ArgText(TaskArg::label)});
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
    // Entering a label starts afresh: no calls are open, and every parameter is cleared before new
    // ones are given.
    t->callDepth = 0;
    for (int k = 0; k < kTaskValues; ++k) {
      t->integerParameters[k] = 0;
      t->realParameters[k] = 0.0;
      t->textParameters[k].clear();
    }
    // Only the first 10 integer and real parameters are taken from the arguments. The reals are
    // read as integers and converted.
    for (int k = 0; k < 10; ++k) {
      t->integerParameters[k] = ArgInteger(TaskArg::int1 + k);
      t->realParameters[k] = static_cast<double>(ArgInteger(TaskArg::real1 + k));
    }
  }
  // Without a task there is nothing more to set.
  if (!t) return 0;
  if (ArgGiven(TaskArg::run)) t->runFlag = static_cast<uint8_t>(ArgInteger(TaskArg::run));
  if (ArgGiven(TaskArg::live)) t->liveFlag = static_cast<uint8_t>(ArgInteger(TaskArg::live));
  if (ArgGiven(TaskArg::state) && DecodeTaskState(ArgText(TaskArg::state), ArgTextLength(TaskArg::state), t) != 0)
    return -1;
  // A rerun raises the first rerun request. With a priority argument it also sets its raw value as
  // the key at which Walk resumes.
  if (rerun) {
    c.RerunRequest[0] = 1;
    if (ArgGiven(TaskArg::priority)) Machine().ResumeKey = ArgInteger(TaskArg::priority);
  }
  return 0;
}

int8_t CmdTaskEnd() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  const std::string command = CommandName(CurrentSlot());
  // Without a path the running task ends itself, which the main task may not do. The 1 ends the
  // pass.
  if (!ArgGiven(TaskEndArg::path)) {
    if (Current().main) return Fatal(101420, {command.c_str()});
    EndTask(m.currentNode);
    return 1;
  }
  std::string path;
  NodeKind kind;
  if (!TaskPath(TaskEndArg::path, &path, &kind)) return -1;
  // The main task cannot be ended by path either.
  if (path == "SYSTEM") return Fatal(101420, {command.c_str()});
  NameNode* node = FindNode(m.tasks, path, kind);
  if (!node) return Fatal(101400, {command.c_str(), path.c_str()});
  // Ending the running task returns 1 so that its pass stops. Ending another task lets the pass go
  // on.
  const bool self = node == m.currentNode;
  EndTask(node);
  return self ? 1 : 0;
}

int8_t CmdTaskInfo() {
  if (PrepareArguments() != 0) return -1;
  MachineState& m = Machine();
  const ArgumentSlot* target = ArgSlot(TaskInfoArg::result);
  // Without a result variable the command does nothing.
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
  // For a missing task the result is an empty text or 0, depending on the result variable's type.
  if (!t) return v && v->type == VAR_TEXT ? words("") : number(0);
  // The outermost call site: frame 0 when a call is active.
  const bool inCall = t->callDepth > 0 && t->calls[0];
  // With a call open, frame 0's return script is the script of the outermost call site. Otherwise
  // it is the task's own script.
  const uint16_t outerScript = inCall ? t->calls[0]->returnScript : t->script;
  // t->instruction is the next instruction to run, so the line is that of the one run last.
  const int32_t lastLine = GetLine(*t, t->instruction - 1);
  // Only the first selector given, in this order, is answered.
  if (ArgGiven(TaskInfoArg::exists)) return number(1);
  if (ArgGiven(TaskInfoArg::run)) return number(t->runFlag);
  if (ArgGiven(TaskInfoArg::live)) return number(t->liveFlag);
  if (ArgGiven(TaskInfoArg::priority)) return number(node->priority);
  if (ArgGiven(TaskInfoArg::script_name)) return words(GetScriptName(t->script));
  if (ArgGiven(TaskInfoArg::call_script_name)) return words(GetScriptName(outerScript));
  if (ArgGiven(TaskInfoArg::line)) return number(lastLine);
  if (ArgGiven(TaskInfoArg::call_line)) return number(inCall ? t->calls[0]->callLine : lastLine);
  if (ArgGiven(TaskInfoArg::text_x)) return number(t->textPosition[0]);
  if (ArgGiven(TaskInfoArg::text_y)) return number(t->textPosition[1]);
  if (ArgGiven(TaskInfoArg::block_depth)) return number(t->blockDepth);
  if (ArgGiven(TaskInfoArg::call_depth)) return number(t->callDepth);
  if (ArgGiven(TaskInfoArg::repeat_depth)) return number(t->repeatDepth);
  if (ArgGiven(TaskInfoArg::script_number)) return number(t->script);
  if (ArgGiven(TaskInfoArg::call_script_number) && !ArgGiven(TaskInfoArg::state)) return number(outerScript);
  if (ArgGiven(TaskInfoArg::state)) {
    std::string s = EncodeTaskState(*t);
    // When both are asked for, the outer script number is put in front of the state text in
    // decimal.
    if (ArgGiven(TaskInfoArg::call_script_number)) {
      char buffer[kTextBufferSize];
      size_t n = IntegerToText(outerScript, buffer);
      s.insert(0, buffer, n);
    }
    // The text is cut to the maximum text length before it is stored.
    if (s.size() > kMaxTextLength) s.resize(kMaxTextLength);
    return words(s);
  }
  // With no selector given, the result is 0.
  return number(0);
}

}  // namespace orv
