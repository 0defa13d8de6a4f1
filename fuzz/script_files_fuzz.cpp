// Fuzz target for the script machine over a whole title: the input is the
// numbered script file "ovbin\ovt00000.obn" (scrambled as stored) of a
// title whose other compiled files are fixed: the standard command table,
// three scripts, a few variables and labels, SYSTEM_START at instruction 0.
// The machine starts and runs frames under an instruction budget; every
// input must end cleanly, however the script is damaged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "format/command_table.h"
#include "format/label_file_format.h"
#include "format/script_file_format.h"
#include "format/variable_file_format.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "script/task.h"

namespace {

using namespace orv;

std::string g_root;
std::string g_home;  // the folder the program started in

void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(g_root + name).parent_path());
  std::ofstream(g_root + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteTables() {
  std::vector<uint8_t> bytes;
  Put("ovbin/ovc.obn", BuildCommandTableFile());
  Put("ovbin/ove.obn", BuildMessageFile({{101000, "range %s %s %I64d"}}));

  ScriptIndexFile index;
  index.highestVariable = 1003;
  BuildScriptIndex(index, &bytes);
  Put("ovbin/ovt.obn", bytes);

  ScriptListFile list;
  for (int n = 0; n < 3; ++n) {
    ScriptListEntry e;
    e.scriptNumber = n;
    e.name = "s" + std::to_string(n) + ".ovs";
    list.entries.push_back(e);
  }
  BuildScriptList(list, &bytes);
  Put("ovbin/ovt_list.obn", bytes);

  VariableFile vars;
  VariableDefinition a;
  a.variableNumber = 1000;
  a.dimensions = {8};
  VariableDefinition b = a;
  b.variableNumber = 1001;
  b.type = VARIABLE_REAL;
  b.dimensions = {2, 2};
  VariableDefinition c = a;
  c.variableNumber = 1002;
  c.scope = SCOPE_SCRIPT;
  c.scriptNumber = 0;
  vars.definitions = {a, b, c};
  BuildVariableFile(vars, &bytes);
  Put("ovbin/ovv.obn", bytes);

  LabelFile labels;
  const char* names[] = {"SYSTEM_START", "a", "b", "c", "d", "far"};
  for (int k = 0; k < 6; ++k) {
    LabelRecord l;
    l.name = names[k];
    l.instructionIndex = k == 5 ? 0 : k;
    l.scriptNumber = static_cast<int16_t>(k == 5 ? 1 : 0);
    labels.labels.push_back(l);
  }
  PrepareLabelIndex(&labels);
  BuildLabelFile(labels, &bytes);
  Put("ovbin/ovl.obn", bytes);

  // Script 1 exists and returns; script 2 is missing.
  ScriptFile other;
  other.instructions = {{79, 0, 0}};
  other.lines = {1};
  BuildScriptFile(other, BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER), &bytes);
  Put("ovbin/ovt00001.obn", bytes);
}

bool Init() {
  char folder[] = "/tmp/orvane-script-fuzz-XXXXXX";
  if (!mkdtemp(folder)) abort();
  g_root = std::string(folder) + "/";
  g_home = std::filesystem::current_path().string();
  WriteTables();
  std::atexit([] { std::filesystem::remove_all(g_root); });
  return true;
}

// Frames as the frame tick runs them, with a bounded number of extra walks.
void Run() {
  RuntimeState& c = Runtime();
  for (int frame = 0; frame < 8 && !c.QuitRequested; ++frame) {
    ++c.FrameCount;
    int passes = 0;
    do {
      c.RerunRequest[0] = c.RerunRequest[1] = 0;
      ++c.PassCount;
      WalkTasks();
    } while ((c.RerunRequest[0] || c.RerunRequest[1]) && !c.QuitRequested && ++passes < 16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Init();
  (void)ready;
  Put("ovbin/ovt00000.obn", std::vector<uint8_t>(data, data + size));
  ResetEngineState();
  platform::ChangeFolder(g_root);
  Runtime().GameFolderPath = g_root;
  Interpreter().Key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  Machine().instructionBudget = 20000;
  if (StartScriptMachine() == 0) Run();
  platform::ChangeFolder(g_home);
  return 0;
}
