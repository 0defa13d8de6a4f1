// Fuzz target: every parser of the compiled script files (ovt.obn,
// ovt_list.obn, ovt%05d.obn under the default key, ovl.obn, ovv.obn) and of
// ovsfs.dat on the same bytes. Whatever parses must build again, the built
// image must parse to the same record, and it must be the input's prefix
// (ovsfs.dat aside, whose missing values the writer fills in).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "format/label_file_format.h"
#include "format/save_folder_file.h"
#include "format/script_file_format.h"
#include "format/variable_file_format.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsPrefix(const std::vector<uint8_t>& built, const uint8_t* data, size_t size) {
  return built.size() <= size && (built.empty() || std::memcmp(built.data(), data, built.size()) == 0);
}

// parse -> build -> parse for one format; build and parse take the extra
// arguments (the script key) through the lambdas.
template <typename Record, typename Parse, typename Build>
void RoundTrip(const uint8_t* data, size_t size, Parse parse, Build build, bool exactPrefix) {
  Record first;
  if (parse(data, size, &first) != orv::FORMAT_OK) return;
  std::vector<uint8_t> built;
  Check(build(first, &built) == orv::FORMAT_OK);
  if (exactPrefix) Check(IsPrefix(built, data, size));
  Record second;
  Check(parse(built.data(), built.size(), &second) == orv::FORMAT_OK);
  Check(second == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);

  RoundTrip<ScriptIndexFile>(
      data, size, [](const uint8_t* b, uint64_t n, ScriptIndexFile* o) { return ParseScriptIndex(b, n, o); },
      [](const ScriptIndexFile& r, std::vector<uint8_t>* o) { return BuildScriptIndex(r, o); }, true);
  RoundTrip<ScriptListFile>(
      data, size, [](const uint8_t* b, uint64_t n, ScriptListFile* o) { return ParseScriptList(b, n, o); },
      [](const ScriptListFile& r, std::vector<uint8_t>* o) { return BuildScriptList(r, o); }, true);
  RoundTrip<ScriptFile>(
      data, size, [](const uint8_t* b, uint64_t n, ScriptFile* o) { return ParseScriptFile(b, n, key, o); },
      [](const ScriptFile& r, std::vector<uint8_t>* o) { return BuildScriptFile(r, key, o); }, true);
  RoundTrip<LabelFile>(
      data, size, [](const uint8_t* b, uint64_t n, LabelFile* o) { return ParseLabelFile(b, n, o); },
      [](const LabelFile& r, std::vector<uint8_t>* o) { return BuildLabelFile(r, o); }, true);
  RoundTrip<VariableFile>(
      data, size, [](const uint8_t* b, uint64_t n, VariableFile* o) { return ParseVariableFile(b, n, o); },
      [](const VariableFile& r, std::vector<uint8_t>* o) { return BuildVariableFile(r, o); }, true);
  RoundTrip<SaveFolderFile>(
      data, size, [](const uint8_t* b, uint64_t n, SaveFolderFile* o) { return ParseSaveFolderFile(b, n, o); },
      [](const SaveFolderFile& r, std::vector<uint8_t>* o) { return BuildSaveFolderFile(r, o); }, false);

  // Every descriptor's expression view stays inside the section.
  ScriptFile script;
  if (ParseScriptFile(data, size, key, &script) == FORMAT_OK) {
    for (const ArgumentDescriptor& d : script.arguments) {
      const uint8_t* code;
      uint32_t length;
      if (ExpressionOf(script, d, &code, &length))
        Check(code >= script.expressions.data() &&
              code + length <= script.expressions.data() + script.expressions.size());
    }
  }
  return 0;
}
