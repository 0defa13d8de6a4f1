// The script subsystem's command handlers, listed by the file that holds
// them. The engine binds each to its slot (engine/command_handlers.cpp); the
// command table names their arguments (format/command_table.h).
#pragma once

#include <cstdint>

namespace orv {

// cmd_blocks.cpp: blocks with their branches, and counted loops.
int8_t CmdBlockBegin();
int8_t CmdBlockElse();
int8_t CmdBlockExit();
int8_t CmdBlockBreak();
int8_t CmdBlockRestart();
int8_t CmdBlockEnd();
int8_t CmdRepeatBegin();
int8_t CmdRepeatBreak();
int8_t CmdRepeatNext();
int8_t CmdRepeatEnd();

// cmd_jumps.cpp: jumps to labels, routine calls and returns, and the label
// test.
int8_t CmdGoto();
int8_t CmdCall();
int8_t CmdReturn();
int8_t CmdLabelExists();

// cmd_tasks.cpp: creating, changing, ending and asking after tasks, the
// script list, and waiting.
int8_t CmdTask();
int8_t CmdTaskEnd();
int8_t CmdTaskInfo();
int8_t CmdScriptInfo();
int8_t CmdWait();

// cmd_variables.cpp: assignment with operators 0-8, and the integer, real
// and text declarations.
int8_t CmdAssign();
int8_t CmdDeclareInt();
int8_t CmdDeclareReal();
int8_t CmdDeclareText();

// cmd_array.cpp: conversions, substrings, width and case of texts, array
// reshaping and the reset of global variables.
int8_t CmdArray();

// cmd_variable_info.cpp: a property of a variable into a variable element.
int8_t CmdVariableInfo();

// cmd_read_text_file.cpp: the lines of a text file into a text array.
int8_t CmdReadTextFile();

// cmd_math.cpp: a mathematical function into a variable element, and a
// projected position and two scales from two arrays.
int8_t CmdMath();
int8_t CmdDepthProjection();

// cmd_frame_rate.cpp: the frame rate and frame skipping, each optional.
int8_t CmdFrameRate();

// cmd_exit.cpp: ends the engine; its argument's low byte, when given, asks
// for a restart after shutdown.
int8_t CmdExit();

// cmd_system.cpp: system and debug functions selected by number.
int8_t CmdSystem();

}  // namespace orv
