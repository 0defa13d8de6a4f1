// Tasks: the named, prioritised threads of script execution that the frame
// tick advances one after the other, with their control stacks, and the
// loaded scripts they run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/name_tree.h"
#include "format/label_file_format.h"
#include "format/script_file_format.h"
#include "format/script_machine.h"
#include "script/handler_table.h"

namespace orv {

// kStackDepth and kCallValues, which compiled scripts rely on, are
// format/script_machine.h's.
inline constexpr int kTaskValues = 16;  // task parameters per type

// A loaded numbered script: flat per-instruction tables over its decoded
// sections. Never unloaded.
struct Script {
  uint32_t instructionCount = 0;
  std::vector<CommandHandler> handlers[2];  // 0: PausedDispatch; 1: the slot's handler
  std::vector<uint16_t> extraWords;
  std::vector<uint8_t> argumentCounts;
  std::vector<uint8_t> slots;
  std::vector<uint32_t> firstArgument;  // index into arguments
  // The label each goto and call named by a constant when the script
  // loaded, -1 for none. Kept apart from the descriptors so that no byte of
  // the file can pass for a resolved label.
  std::vector<int32_t> resolvedLabels;
  std::vector<ArgumentDescriptor> arguments;
  std::vector<uint8_t> expressions;
  std::vector<int32_t> lines;
};

// What a task copies out of its current Script.
struct ScriptView {
  const CommandHandler* handlers[2] = {nullptr, nullptr};
  const uint16_t* extraWords = nullptr;
  const uint8_t* argumentCounts = nullptr;
  const uint8_t* slots = nullptr;
  const uint32_t* firstArgument = nullptr;
  const int32_t* resolvedLabels = nullptr;
  const ArgumentDescriptor* arguments = nullptr;
  const uint8_t* expressions = nullptr;
  uint64_t expressionSize = 0;
  const int32_t* lines = nullptr;
  uint32_t instructionCount = 0;
};

struct BlockFrame {
  uint8_t repeatDepth = 0;
  int32_t beginIndex = 0;
  int32_t endTarget = 0;
};

// Counts and "given" bytes of one set of call values: integer, real, text.
struct CallValueCounts {
  uint8_t count[CALL_VALUE_KINDS] = {};
  uint8_t given[CALL_VALUE_KINDS][kCallValues] = {};
};

// The frame at call depth d holds what the routine at depth d saved when it
// called further, and the values passed to and returned to that routine.
// Value i (1-16) of each kind is at array index i - 1.
struct CallFrame {
  uint8_t callerBlockDepth = 0;
  uint8_t callerRepeatDepth = 0;
  int32_t returnIndex = 0;
  uint16_t returnScript = 0;
  int32_t callLine = 0;
  int64_t integerParameters[kCallValues] = {};
  double realParameters[kCallValues] = {};
  std::string textParameters[kCallValues];
  int64_t integerReturns[kCallValues] = {};
  double realReturns[kCallValues] = {};
  std::string textReturns[kCallValues];
  CallValueCounts parameters;
  CallValueCounts returns;
};

struct RepeatFrame {
  uint8_t blockDepth = 0;
  int32_t bodyIndex = 0;
  int32_t endTarget = 0;
  int64_t counter = 0;
  int64_t count = 0;  // -1: endless
};

struct ScriptTask {
  uint64_t lastPass = 0;
  uint8_t main = 0;  // 1 for "SYSTEM" only
  uint8_t resetText = 0;
  int32_t textPosition[2] = {};
  uint8_t runFlag = 1;
  uint8_t liveFlag = 1;
  int32_t waitFrames = 0;
  uint32_t waitUntil = 0;
  int32_t instruction = 0;
  ScriptView view;
  uint16_t script = 0;
  bool hasScript = false;  // view is set: the task has been pointed at a label
  bool ended = false;
  int8_t blockDepth = 0;
  std::array<std::unique_ptr<BlockFrame>, kStackDepth> blocks;
  int8_t callDepth = 0;
  std::array<std::unique_ptr<CallFrame>, kStackDepth> calls;
  int8_t repeatDepth = 0;
  std::array<std::unique_ptr<RepeatFrame>, kStackDepth> repeats;
  // Task parameters; value i (1-16) is at index i - 1.
  int64_t integerParameters[kTaskValues] = {};
  double realParameters[kTaskValues] = {};
  std::string textParameters[kTaskValues];
};

// A label as ovl.obn holds it: the table keeps the parser's records, moved,
// not copied.
using LabelEntry = LabelRecord;

// The script machine's members of the engine state block.
struct MachineState {
  // ovt.obn
  int32_t compiledWord = 0;  // system variable 124
  // ovt_list.obn
  std::vector<std::string> scriptNames;  // by script number
  std::vector<int32_t> scriptValues;     // by record order
  std::vector<std::unique_ptr<Script>> scripts;
  // ovl.obn
  std::vector<LabelEntry> labels;
  int32_t labelBuckets[256] = {};
  // Tasks: each node owns its ScriptTask. An ended task leaves the tree at
  // once and is freed after the walk, which may still hold it.
  NameTree tasks;
  std::vector<NameNode*> endedTasks;
  int walkDepth = 0;
  ScriptTask* currentTask = nullptr;
  NameNode* currentNode = nullptr;
  int32_t currentIndex = 0;  // the instruction being run
  bool started = false;
  // When non-zero, instructions left before the engine is asked to close:
  // lets harnesses run scripts that may never end.
  uint64_t instructionBudget = 0;
  int64_t ResumeKey = 0;
  int64_t InstructionCount = 0;
};

// Script list and files.
// Reads ovbin\ove.obn into the reporter's texts. 0 or -1 (reported).
int LoadErrorMessages();
int LoadScriptIndex();
int LoadScriptList();
// 1 when script n is loaded afterwards; 0 after a report.
int EnsureScriptLoaded(uint32_t n);
// The loader's step after the file is decoded: checks script n (below the
// list's count) and keeps it as loaded, or says which rule it breaks and
// keeps nothing. Its own variables are the caller's to set up.
std::string InstallScript(uint32_t n, ScriptFile&& file);
const char* GetScriptName(uint32_t n);
int32_t GetLine(const ScriptTask& task, int32_t instruction);
void SwitchTaskScript(ScriptTask* task, uint16_t script);

// Labels (labels.cpp).
int LoadLabels();
int32_t FindLabel(const char* name, size_t length);
// Points a task at a label's instruction, loading its script. 0, or -1 after
// a report.
int EnterLabel(ScriptTask* task, const LabelEntry& label);
// The same as a jump: the label's depths are taken on top of the calling
// routine's. 0, or -1 after a report.
int JumpToLabel(ScriptTask* task, int32_t label);

// The walk and dispatch (task_walk.cpp).
int StartScriptMachine();
ScriptTask* TaskOf(NameNode* node);
NameNode* CreateTask(const std::string& path, int64_t priority, int* error);
void EndTask(NameNode* node);
bool WalkTasks();  // the frame tick's task pass
// Handler table 0 of every script: while the engine is paused, waits until
// it is not, then runs the instruction's own handler.
int8_t PausedDispatch();
// The frame at call depth `depth`, made on first use.
CallFrame& CallFrameAt(ScriptTask* task, int depth);
// The interpreter's reports that name commands, each fatal, -1: command
// `slot` met without the `opener` it closes (101300), and the stack that
// command `slot` opens is full (101600).
int8_t ReportUnopened(int slot, int opener);
int8_t ReportStackFull(int slot);

// The task state text (cmd_tasks.cpp): a task's stacks, position and script.
std::string EncodeTaskState(const ScriptTask& task);
int DecodeTaskState(const char* text, size_t length, ScriptTask* task);

// The call frame system variables 53-66 read: the current task's frame at
// its call depth; null when no task runs.
CallFrame* CurrentCallFrame();

// The task machine's section of the engine state block.
extern MachineState* g_machineSection;
inline MachineState& Machine() { return *g_machineSection; }

// The task being run (only while one runs).
inline ScriptTask& CurrentTask() { return *Machine().currentTask; }

// The argument descriptors of instruction i of the task's script. The
// control-flow commands read theirs in place, by argument number: the
// compiler writes them in argument order, so descriptor k carries argument k.
inline const ArgumentDescriptor* InstructionDescriptors(const ScriptTask& t, int32_t i) {
  return t.view.arguments + t.view.firstArgument[i];
}

}  // namespace orv
