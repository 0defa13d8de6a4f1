// The interpreter's command interface: the script key, the command table,
// the handler of every slot, the instruction being run and its arguments,
// and how commands write results into variables.
#pragma once

#include <cstdint>

#include "format/script_file_format.h"
#include "script/arguments.h"
#include "script/command_registry.h"
#include "script/handler_table.h"

namespace orv {

// The instruction being run, as the interpreter sets it before it calls a
// handler. The pointers lie inside the running script's image; the
// descriptors and expression offsets are untrusted and are checked against
// the expression section before anything is read.
struct CurrentInstruction {
  uint8_t slot = 0;
  uint32_t argumentCount = 0;                       // descriptors of the instruction
  const ArgumentDescriptor* descriptors = nullptr;  // argumentCount of them
  const uint8_t* expressions = nullptr;             // the script's expression section
  uint64_t expressionSize = 0;
};

// How commands write results into variable elements. The variable table
// installs it; until then nothing is written. Each returns 0, or -1 after a
// report; an element outside the variable is left alone without a message.
struct VariableWriter {
  void* context = nullptr;
  // A real into an element: an integer element takes it truncated toward
  // zero; a text element is an error.
  int (*setElementReal)(void* context, uint16_t number, int64_t element, double value) = nullptr;
  // An integer into an element of any kind.
  int (*setElementNumber)(void* context, uint16_t number, int64_t element, int64_t value) = nullptr;
};

struct InterpreterState {
  // The handler of every command slot (ORDER SLOT), which the engine
  // installs; scripts bind each instruction to its slot's handler at load.
  const CommandHandler* handlers = nullptr;
  // XOR key of the numbered script files, from the build's identifier or
  // the --script-key option.
  ScriptKey Key = {};
  // Names and kinds of every command and argument, from ovc.obn.
  CommandTableData commands;
  // Set by the interpreter for each instruction; read by PrepareArguments.
  CurrentInstruction instruction;
  // The evaluated arguments of that instruction.
  ArgumentBlock arguments;
  VariableWriter writer;
};

// The interpreter's section of the engine state block: the command interface.
extern InterpreterState* g_interpreterSection;
inline InterpreterState& Interpreter() { return *g_interpreterSection; }

}  // namespace orv
