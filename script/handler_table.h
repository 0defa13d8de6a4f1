// The registry of command handlers: one per command slot, called by the
// interpreter for each instruction.
#pragma once

#include <cstdint>

#include "format/command_table.h"

namespace orv {

// Runs the current instruction (InterpreterState::instruction). 0 continues with
// the next instruction of the task; anything else ends the task's pass: 1 to
// wait, -1 after a reported error.
using CommandHandler = int8_t (*)();

// Slots without a handler: 900050, fatal; -1.
int8_t CmdUnbound();
// Slots whose commands take effect nowhere: 0 at once.
int8_t CmdNoOp();
// Slot 1: creates layers and layer sets, loads images into layers and
// changes layer attributes.
int8_t CmdLayer();
// Slot 3: deletes a layer, or a set with everything in it.
int8_t CmdDeleteLayer();
// Slot 13: ends the engine; argument 0's low byte, when given, asks for a
// restart after shutdown.
int8_t CmdExit();
// Slot 28: the frame rate and frame skipping, each optional.
int8_t CmdFrameRate();
// Slot 49: switches keyboard, joystick and mouse input on or off.
int8_t CmdInputMode();
// Slot 60: a mathematical function into a variable element.
int8_t CmdMath();
// Slot 61: a projected position and two scales from two arrays.
int8_t CmdDepthProjection();
// Slot 98: the lines of a text file into a text array.
int8_t CmdReadTextFile();
// Slot 102: conversions, substrings, width and case of texts, array
// reshaping and the reset of global variables.
int8_t CmdArray();
// Slot 103: a property of a variable into a variable element.
int8_t CmdVariableInfo();
// Slot 116: system and debug functions selected by argument 0.
int8_t CmdSystem();

// The interpreter's own commands.
int8_t CmdBlockBegin();    // 44
int8_t CmdBlockElse();     // 11
int8_t CmdBlockExit();     // 45
int8_t CmdBlockBreak();    // 46
int8_t CmdBlockRestart();  // 47
int8_t CmdBlockEnd();      // 48
int8_t CmdRepeatBegin();   // 55
int8_t CmdRepeatBreak();   // 56
int8_t CmdRepeatNext();    // 57
int8_t CmdRepeatEnd();     // 58
int8_t CmdGoto();          // 42
int8_t CmdCall();          // 43
int8_t CmdReturn();        // 79
int8_t CmdWait();          // 104
int8_t CmdLabelExists();   // 52
int8_t CmdScriptInfo();    // 94
int8_t CmdTask();          // 95
int8_t CmdTaskEnd();       // 96
int8_t CmdTaskInfo();      // 97

}  // namespace orv
