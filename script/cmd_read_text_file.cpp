// ReadTextFile: reads the lines of a text file, found through the data sources,
// into the elements of a text variable.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_state.h"
#include "script/variables.h"
#include "storage/data_sources.h"

namespace orv {

int8_t CmdReadTextFile() {
  if (PrepareArguments() != 0) return -1;
  std::string name =
      AsciiLowerCp932(std::string_view(ArgText(ReadTextFileArg::file), ArgTextLength(ReadTextFileArg::file)));
  std::replace(name.begin(), name.end(), '/', '\\');
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;  // reported; the task's run ends

  const ArgumentSlot* target = ArgSlot(ReadTextFileArg::result);
  if (!target || target->ResultVariable < 0 || target->ResultVariable > 0xFFFF) return 0;
  const uint16_t number = static_cast<uint16_t>(target->ResultVariable);
  const Variable* v = FindVariable(number);
  const int64_t count = v ? v->count : 0;

  // The contents are read as if CR LF followed them, so the last line ends
  // like every other; a line keeps at most 4095 bytes.
  char line[kTextBufferSize];
  size_t length = 0;
  int64_t k = 0;
  const size_t size = bytes.size();
  const size_t end = size + 2;
  auto at = [&](size_t i) -> uint8_t { return i < size ? bytes[i] : i == size ? '\r' : '\n'; };
  for (size_t i = 0; i < end; ++i) {
    uint8_t c = at(i);
    if (c != '\r' && c != '\n') {
      if (length < kTextBufferSize - 1) line[length++] = static_cast<char>(c);
      continue;
    }
    if (c == '\r' && i + 1 < end && at(i + 1) == '\n') ++i;
    if (k >= count) break;
    if (SetElementText(number, k, line, length) != 0) return -1;
    ++k;
    length = 0;
  }
  // What followed the last line end (nothing, as the contents end with one),
  // then an empty element that marks the end of the lines.
  if (SetElementText(number, k, line, length) != 0) return -1;
  if (SetElementText(number, k + 1, "", 0) != 0) return -1;
  // reset_text (empty the displayed text page) is left to the text display,
  // which has no state here yet.
  return 0;
}

}  // namespace orv
