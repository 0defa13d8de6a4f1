// Slot 13: ends the engine, and asks the program entry to start it again
// after shutdown when the script says so.
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"

namespace orv {
namespace {

constexpr int kRestart = 0;

}  // namespace

int8_t CmdExit() {
  if (PrepareArguments() != 0) return -1;
  RuntimeState& c = Runtime();
  // Only the low byte counts: 256 ends without a restart.
  if (ArgGiven(kRestart)) c.RestartRequested = static_cast<uint8_t>(ArgInteger(kRestart) & 0xFF);
  // The tick ends after this pass, and the window closes without asking.
  c.QuitRequested = true;
  return 0;
}

}  // namespace orv
