// The script interpreter against Lua 5.4 on the same loop: a counted loop
// with a branch, integer arithmetic and variable updates, a million passes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <string>

#include "engine/engine_state.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "script/task.h"
#include "script/variables.h"
#include "tools/asm/title_assembler.h"

namespace orv {
namespace {

// This must equal the 1000000 written into both script texts, because ExpectedSum uses it to check
// their results.
constexpr int kPasses = 1000000;

const char* const kLuaLoop = R"(
local sum, i = 0, 0
for _ = 1, 1000000 do
  i = i + 1
  if i % 3 == 0 then
    sum = sum + i
  else
    sum = sum - 1
  end
end
return sum
)";

const char* const kTitleLoop = R"(label SYSTEM_START
repeat 1000000
  i += 1
  if i % 3 == 0
    sum += i
  else
    sum -= 1
  end
end
)";

// Computes in C++ the sum both loops should produce. For example, the first three passes give -1,
// -1 and +3, so the sum is 1.
int64_t ExpectedSum() {
  int64_t sum = 0;
  for (int64_t i = 1; i <= kPasses; ++i) sum += i % 3 == 0 ? i : -1;
  return sum;
}

void BM_Reference_LuaLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, kLuaLoop) != LUA_OK) state.SkipWithError("lua: load failed");
  // luaL_ref pops the compiled chunk and stores it in the registry, so each iteration calls the
  // same compiled function without parsing the source again.
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_call(L, 0, 1);
    if (lua_tointeger(L, -1) != ExpectedSum()) state.SkipWithError("lua: wrong sum");
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  lua_close(L);
}
BENCHMARK(BM_Reference_LuaLoop)->Unit(benchmark::kMillisecond);

void BM_Engine_LuaLoop(benchmark::State& state) {
  // mkdtemp replaces the XXXXXX in place, so folder then holds the real path used for cleanup.
  char folder[] = "/tmp/orvane-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string root = std::string(folder) + "/";
  assembler::TitleSources src;
  src.hasGlobals = true;
  src.globals.text = "int sum = 0\nint i = 0\n";
  src.scripts.push_back({"scripts/main.ovs", kTitleLoop});
  assembler::CompileResult out;
  std::string error;
  const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  if (assembler::CompileTitle(src, key, &out, &error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Writes each compiled output file under the temporary root, creating its subfolders first.
  for (const auto& [name, bytes] : out.files) {
    std::filesystem::create_directories(std::filesystem::path(root + name).parent_path());
    std::ofstream(root + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  char cwd[4096];
  // The current folder is saved so it can be restored after the run. If getcwd fails, an empty
  // path is kept.
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  platform::ChangeFolder(root);
  for (auto _ : state) {
    // The state reset and script startup are excluded from timing, so only WalkTasks is measured.
    state.PauseTiming();
    ResetEngineState();
    Runtime().GameFolderPath = root;
    Interpreter().Key = key;
    if (StartScriptMachine() != 0) {
      state.SkipWithError("the title did not start");
      break;
    }
    state.ResumeTiming();
    WalkTasks();  // the whole loop runs in one pass, then the script ends
    // The result is read back from variable 1000 and compared with the C++ sum.
    if (FindVariable(1000)->integers[0] != ExpectedSum()) state.SkipWithError("engine: wrong sum");
  }
  state.SetItemsProcessed(state.iterations() * kPasses);
  platform::ChangeFolder(cwd);
  ResetEngineState();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Engine_LuaLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
