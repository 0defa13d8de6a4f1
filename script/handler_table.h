// The handler type, and the registry's own handlers: those a slot takes
// whatever its command is (unbound, no effect, arguments only). The engine
// binds every slot to its handler in engine/command_handlers.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "runtime/report.h"

namespace orv {

// Runs the current instruction (InterpreterState::instruction). 0 continues with
// the next instruction of the task; anything else ends the task's pass: 1 to
// wait, -1 after a reported error.
using CommandHandler = int8_t (*)();

// Slots without a handler: 900050, fatal; -1.
int8_t CmdUnbound();
// Slots whose commands take effect nowhere: 0 at once.
int8_t CmdNoOp();
// Commands that only check their arguments: the effect lies elsewhere (or
// nowhere), but a script giving a bad value still hears of it.
int8_t CmdArgumentsOnly();

// Reports a fatal script error and gives the handler's result for it.
inline int8_t FailCommand(int32_t number, std::initializer_list<MessageArg> args) {
  ReportScriptError(number, true, args);
  return -1;
}

}  // namespace orv
