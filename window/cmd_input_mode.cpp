// InputMode: switches keyboard, joystick and mouse input on or off.
#include "script/arguments.h"
#include "window/commands.h"
#include "window/input.h"

namespace orv {
namespace {

std::optional<int64_t> Given(int j) { return ArgGiven(j) ? std::optional<int64_t>(ArgInteger(j)) : std::nullopt; }

}  // namespace

int8_t CmdInputMode() {
  if (PrepareArguments() != 0) return -1;
  SetInputSources(Given(InputModeArg::keyboard), Given(InputModeArg::joystick), Given(InputModeArg::mouse));
  return 0;
}

}  // namespace orv
