// Fuzz target for the title assembler's statements: the input is one script
// source. Compiling must never crash; a failure must be "FILE:LINE: ...";
// whatever compiles must disassemble and compile again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tools/asm/title_assembler.h"

using namespace orv;
using namespace orv::assembler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  static const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  TitleSources src;
  src.scripts.push_back({"scripts/main.ovs", std::string(reinterpret_cast<const char*>(data), size)});
  CompileResult first;
  std::string error;
  if (CompileTitle(src, key, &first, &error) != 0) {
    if (error.rfind("scripts/main.ovs:", 0) != 0 && error.rfind("title.cfg:", 0) != 0) {
      std::fprintf(stderr, "error without a position: %s\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  std::map<std::string, std::vector<uint8_t>> files(first.files.begin(), first.files.end());
  TitleSources back;
  std::string notes;
  auto read = [&](const std::string& name, std::vector<uint8_t>* b) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *b = it->second;
    return true;
  };
  if (DisassembleTitle(read, key, &back, &notes, &error) != 0) {
    std::fprintf(stderr, "disassembly failed: %s\n", error.c_str());
    std::abort();
  }
  CompileResult second;
  if (CompileTitle(back, key, &second, &error) != 0 ||
      std::map<std::string, std::vector<uint8_t>>(second.files.begin(), second.files.end()) != files) {
    std::fprintf(stderr, "round trip differs: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
