// The walk and dispatch: the start of the script machine, the task tree and
// its walk each frame, the interpreter loop that runs a task's instructions
// until one ends its pass, and the wait while the engine is paused.
#include <string>

#include "platform/clock.h"
#include "runtime/pacing.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/command_registry.h"
#include "script/script_state.h"
#include "script/task.h"
#include "script/variables.h"

namespace orv {
namespace {

std::string CommandName(int slot) { return std::string(GetCommandName(slot)); }

// The position reports name: the running task's script and line.
bool RunningPosition(std::string* script, int32_t* line) {
  const MachineState& m = Machine();
  if (!m.currentTask || !m.currentTask->hasScript) return false;
  *script = GetScriptName(m.currentTask->script);
  *line = GetLine(*m.currentTask, m.currentIndex);
  return true;
}

void InstallInstruction(const ScriptTask& t, int32_t i) {
  CurrentInstruction& in = Interpreter().instruction;
  in.slot = t.view.slots[i];
  in.argumentCount = t.view.argumentCounts[i];
  in.descriptors = t.view.arguments + t.view.firstArgument[i];
  in.expressions = t.view.expressions;
  in.expressionSize = t.view.expressionSize;
}

void ReleaseTaskRecord(NameTree*, NameNode* node) { delete static_cast<ScriptTask*>(node->payload); }

// Runs a task's instructions until one ends its pass.
void RunTask(MachineState& m, ScriptTask* t) {
  RuntimeState& c = Runtime();
  int8_t result = 0;
  while (!result && !c.QuitRequested) {
    const int32_t i = t->instruction;
    if (i < 0 || static_cast<uint32_t>(i) >= t->view.instructionCount) {
      // The script ran past its end: the task is finished; when it is the
      // main task, so is the title.
      if (t->main)
        c.QuitRequested = true;
      else if (m.currentNode)
        EndTask(m.currentNode);
      return;
    }
    t->instruction = i + 1;
    m.currentIndex = i;
    InstallInstruction(*t, i);
    const int table = c.RunInBackground || !c.Paused ? 1 : 0;
    result = t->view.handlers[table][i]();
    if (c.DebugMode) ++Machine().InstructionCount;
    if (m.instructionBudget != 0 && --m.instructionBudget == 0) c.QuitRequested = true;
    if (t->ended) return;
  }
}

void Walk(MachineState& m, NameNode* group) {
  RuntimeState& c = Runtime();
  for (int32_t n = group->childCount; n >= 1 && !c.QuitRequested; --n) {
    NameNode* node = NthChild(group, n);
    if (!node) continue;
    if (c.RerunRequest[0] == 0 && c.RerunRequest[1] == 0 && Machine().ResumeKey != 0) {
      if (node->priority > Machine().ResumeKey) continue;
      Machine().ResumeKey = 0;
    }
    ScriptTask* t = TaskOf(node);
    if (!t || !t->runFlag || !t->liveFlag) continue;
    if (node->kind == NODE_SET) {
      Walk(m, node);
      continue;
    }
    m.currentTask = t;
    m.currentNode = node;
    t->lastPass = c.PassCount;
    if (t->resetText) t->resetText = 0;  // the text state joins with text rendering
    if (t->waitFrames != 0) --t->waitFrames;
    if (t->waitUntil != 0 && static_cast<int32_t>(platform::NowMs() - t->waitUntil) >= 0) t->waitUntil = 0;
    if (t->waitFrames != 0 || t->waitUntil != 0) continue;
    if (!t->hasScript) continue;
    RunTask(m, t);
  }
}

}  // namespace

// 101300/101600 name the command and its opener.
int8_t ReportUnopened(int slot, int opener) {
  std::string a = CommandName(slot), b = CommandName(opener);
  return static_cast<int8_t>(ReportScriptError(101300, true, {a.c_str(), a.c_str(), b.c_str()}));
}
int8_t ReportStackFull(int slot) {
  std::string a = CommandName(slot);
  return static_cast<int8_t>(ReportScriptError(101600, true, {a.c_str(), a.c_str(), kStackDepth}));
}

ScriptTask* TaskOf(NameNode* node) { return node ? static_cast<ScriptTask*>(node->payload) : nullptr; }

NameNode* CreateTask(const std::string& path, int64_t priority, int* error) {
  MachineState& m = Machine();
  m.tasks.releasePayload = ReleaseTaskRecord;
  std::string missing;
  NameNode* node = CreateNode(m.tasks, path, NODE_LEAF, priority, error, &missing);
  if (!node) {
    if (*error == 100230)
      ReportScriptError(100230, true, {missing.c_str()});
    else
      ReportScriptError(*error, true, {path.c_str()});
    return nullptr;
  }
  node->payload = new ScriptTask;
  return node;
}

void EndTask(NameNode* node) {
  MachineState& m = Machine();
  ScriptTask* t = TaskOf(node);
  if (t) t->ended = true;
  DetachNode(node);
  m.endedTasks.push_back(node);
}

CallFrame* CurrentCallFrame() {
  ScriptTask* t = Machine().currentTask;
  if (!t) return nullptr;
  return t->calls[t->callDepth].get();
}

CallFrame& CallFrameAt(ScriptTask* t, int depth) {
  auto& f = t->calls[depth];
  if (!f) f = std::make_unique<CallFrame>();
  return *f;
}

bool WalkTasks() {
  MachineState& m = Machine();
  ++m.walkDepth;
  Walk(m, &m.tasks.root);
  if (--m.walkDepth == 0) {
    for (NameNode* node : m.endedTasks) {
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
  if (c.Paused && !c.RunInBackground && c.ThreadedTick) {
    // On the tick thread: the main thread pumps while this one waits, as
    // during the pacing wait.
    EnterPacingWait();
    while (c.Paused && !c.RunInBackground && !c.QuitRequested) platform::SleepMs(10);
    LeavePacingWait();
  }
  while (c.Paused && !c.RunInBackground) {
    if ((c.hooks.pumpMessages && !c.hooks.pumpMessages()) || c.QuitRequested) return 1;
    platform::SleepMs(10);
  }
  if (c.QuitRequested) return 1;
  ScriptTask& t = CurrentTask();
  return t.view.handlers[1][Machine().currentIndex]();
}

int StartScriptMachine() {
  MachineState& m = Machine();
  if (LoadErrorMessages() != 0 || LoadCommandTable() != 0 || LoadScriptIndex() != 0 || LoadScriptList() != 0 ||
      LoadVariableDefinitions() != 0 || ApplyDefinitions(-1) != 0 || LoadLabels() != 0)
    return -1;
  if (Runtime().hooks.installSystemVariables) Runtime().hooks.installSystemVariables();
  Reports().currentPosition = RunningPosition;
  Runtime().hooks.walkTasks = WalkTasks;
  int error = 0;
  NameNode* node = CreateTask("SYSTEM", 1, &error);
  if (!node) return -1;
  ScriptTask* t = TaskOf(node);
  t->main = 1;
  static constexpr char kStart[] = "SYSTEM_START";
  const int32_t label = FindLabel(kStart, sizeof kStart - 1);
  if (label < 0) return ReportError(108180, true, {kStart});
  const LabelEntry& l = m.labels[label];
  if (EnterLabel(t, l) != 0) return -1;
  t->blockDepth = l.blockDepth;
  t->repeatDepth = l.repeatDepth;
  m.started = true;
  return 0;
}

}  // namespace orv
