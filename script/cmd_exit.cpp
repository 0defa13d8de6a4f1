// Exit: ends the engine, and asks the program entry to start it again after
// shutdown when the script says so.
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"

namespace orv {

int8_t CmdExit() {
  if (PrepareArguments() != 0) return -1;
  RuntimeState& c = Runtime();
  // Only the low byte counts: 256 ends without a restart.
  if (ArgGiven(ExitArg::restart)) c.RestartRequested = static_cast<uint8_t>(ArgInteger(ExitArg::restart) & 0xFF);
  // The tick ends after this pass, and the window closes without asking.
  c.QuitRequested = true;
  return 0;
}

}  // namespace orv
