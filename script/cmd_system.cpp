// System: the system and debug command, whose first argument selects a
// utility function by number. Of its functions, the debug log's two are
// built; the others that exist still report as unbound, so a script never
// takes one for done, and numbers that name no function do nothing.
#include <algorithm>
#include <cstdint>
#include <string>

#include "devtools/debug_log.h"
#include "runtime/message_format.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/handler_table.h"

namespace orv {
namespace {

// Each text argument is taken as into a 1024-byte buffer.
constexpr size_t kSystemTextLimit = 1023;

enum : int64_t {
  FN_DELETE_DEBUG_LOG = 51,
  FN_APPEND_DEBUG_LOG = 52,
};

// Every function number the command has, built or not. Sorted.
constexpr int64_t kFunctions[] = {
    1,     2,     10,    12,    15,    21,    22,    23,    25,    26,    27,    28,    30,
    31,    32,    34,    38,    51,    52,    80,    81,    100,   110,   120,   10102, 10103,
    10104, 10105, 10201, 10205, 20005, 20006, 20011, 20012, 20013, 20014, 20021, 21000, 21031,
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == 39, "the command has 39 function numbers");
static_assert(std::is_sorted(std::begin(kFunctions), std::end(kFunctions)), "kFunctions is searched by halves");

bool IsFunction(int64_t number) { return std::binary_search(std::begin(kFunctions), std::end(kFunctions), number); }

std::string Text(int j) {
  std::string text(ArgText(j));  // as a C string: up to its first NUL
  CutCp932(&text, kSystemTextLimit);
  return text;
}

}  // namespace

int8_t CmdSystem() {
  if (PrepareArguments() != 0) return -1;
  const int64_t function = ArgInteger(SystemArg::function);
  switch (function) {
    case FN_DELETE_DEBUG_LOG:
      DeleteDebugLog();
      return 0;
    case FN_APPEND_DEBUG_LOG:
      // A log that cannot be written is not an error of the script.
      AppendDebugLog("%s", Text(SystemArg::text1).c_str());
      return 0;
    default:
      if (IsFunction(function)) return CmdUnbound();  // not built yet
      return 0;
  }
}

}  // namespace orv
