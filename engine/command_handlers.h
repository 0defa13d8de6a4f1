// The handler of every command slot: the engine binds each slot of the
// command table to the subsystem that carries the command out.
#pragma once

#include "script/script_state.h"

namespace orv {

// Points the interpreter at the handler table.
void InstallCommandHandlers(InterpreterState* interpreter);

}  // namespace orv
