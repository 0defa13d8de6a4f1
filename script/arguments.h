// The argument block: every handler's evaluated arguments for the
// instruction being run, rebuilt by PrepareArguments from the instruction's
// descriptors, evaluated by the kinds the command table gives, and checked
// against its ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/command_table.h"

namespace orv {

struct ArgumentDescriptor;

// What one position of the instruction carries.
struct ArgumentSlot {
  uint8_t argumentNumber = 0;
  uint8_t expressionType = 0;  // 1-4 as compiled
  uint8_t argOperator = 0;     // 0 set, 1 add, 2 subtract, 3 multiply, 4 divide
  uint32_t expressionLength = 0;
  uint32_t expressionOffset = 0;
  int64_t value = 0;             // integer arguments
  std::unique_ptr<char[]> text;  // text arguments: 4096 bytes, kept once allocated
  size_t textLength = 0;
  const uint8_t* raw = nullptr;  // raw arguments: the compiled expression, in place
  // The last variable reference the evaluation met.
  int32_t ResultVariable = -1;
  int64_t ResultElement = 0;
  bool IsAssignTarget = false;
};

// Shared by every handler, one instruction at a time. Positions run from 1;
// position 0 is never used, so ArgPosition 0 means "not given".
struct ArgumentBlock {
  uint8_t ArgPosition[MAX_ARGUMENT_NUMBERS] = {};
  ArgumentSlot positions[MAX_INSTRUCTION_ARGUMENTS + 1];
  uint32_t argumentCount = 0;
};

// Rebuilds the block from the current instruction (InterpreterState::instruction)
// by the command table's row for its slot: integer arguments evaluated, texts
// evaluated into the position's buffer, raw ones located; each integer
// checked by its range kind. 0, or -1 after a fatal report (a range error, or
// descriptors the command table or the expression section cannot hold); the
// positions prepared before the failure remain.
int PrepareArguments();
// The slot of the instruction being run, which the interpreter sets before
// it calls the handler: for messages that name the running command.
int CurrentSlot();

// Accessors for argument number j (0-127) of the prepared instruction. An
// argument not given reads as 0, the empty text, a null expression.
bool ArgGiven(int j);
const ArgumentSlot* ArgSlot(int j);  // null when not given
int64_t ArgInteger(int j);
const char* ArgText(int j);  // NUL-terminated
size_t ArgTextLength(int j);
// A raw argument: its byte code, length and expression type; false when not
// given.
bool ArgRaw(int j, const uint8_t** code, uint32_t* length, uint8_t* type);
uint8_t ArgOperator(int j);

}  // namespace orv
