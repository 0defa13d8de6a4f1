// The registry of command handlers: one per command slot, called by the
// interpreter for each instruction.
#pragma once

#include <cstdint>

#include "script/command_table.h"

namespace orv {

// Runs the current instruction (ScriptState::instruction). 0 continues with
// the next instruction of the task; anything else ends the task's pass: 1 to
// wait, -1 after a reported error.
using CommandHandler = int8_t (*)();

// Indexed by command slot.
extern const CommandHandler HandlerTable[COMMAND_SLOT_COUNT];

// Slots without a handler: 900050, fatal; -1.
int8_t CmdUnbound();
// Slots whose commands take effect nowhere: 0 at once.
int8_t CmdNoOp();
// Slot 28: the frame rate and frame skipping, each optional.
int8_t CmdFrameRate();
// Slot 60: a mathematical function into a variable element.
int8_t CmdMath();
// Slot 61: a projected position and two scales from two arrays.
int8_t CmdDepthProjection();
// Slot 98: the lines of a text file into a text array.
int8_t CmdReadTextFile();
// Slot 103: a property of a variable into a variable element.
int8_t CmdVariableInfo();

}  // namespace orv
