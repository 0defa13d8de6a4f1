// The frame-rate command.
#include <optional>

#include "runtime/pacing.h"
#include "script/arguments.h"
#include "script/commands.h"

namespace orv {

int8_t CmdFrameRate() {
  if (PrepareArguments() != 0) return -1;
  std::optional<int64_t> rate, skip;
  if (ArgGiven(0)) rate = ArgInteger(0);
  if (ArgGiven(1)) skip = ArgInteger(1);
  return static_cast<int8_t>(SetFrameRate(rate, skip));
}

}  // namespace orv
