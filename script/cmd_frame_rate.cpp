// The frame-rate command.
#include <optional>

#include "runtime/pacing.h"
#include "script/arguments.h"
#include "script/commands.h"

namespace orv {

// An argument not given reaches SetFrameRate as an empty optional rather than 0, and
// SetFrameRate's result becomes the handler's return.
int8_t CmdFrameRate() {
  if (PrepareArguments() != 0) return -1;
  std::optional<int64_t> rate, skip;
  if (ArgGiven(FrameRateArg::fps)) rate = ArgInteger(FrameRateArg::fps);
  if (ArgGiven(FrameRateArg::frame_skip)) skip = ArgInteger(FrameRateArg::frame_skip);
  return static_cast<int8_t>(SetFrameRate(rate, skip));
}

}  // namespace orv
