// The system variables 0-999: reading one computes its value from the
// engine state at that moment; the few writable ones change that state.
// Numbers 548-999 are defined by none and read 0, 0.0 or the empty text.
//
// Element numbers:
// - call-frame values (53-66) are numbered 1-16, value e in entry e - 1;
//   a value e above the frame's count reads 0;
// - task parameters (67-69) are numbered 0-15;
// - input slots, joystick slots and the dropped files read 0 (or empty)
//   outside their tables and ignore writes there; variable 14 with an
//   element not below the count of variable 15 is error 107010.
// 50, 51 and 52 (reads through a reference number) are the variable table's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/system_variables.h"

namespace orv {

int64_t ReadSystemInteger(uint16_t number, int64_t element);
double ReadSystemReal(uint16_t number, int64_t element);
// At most 4095 bytes and a NUL into out (4096 bytes); returns the count.
size_t ReadSystemText(uint16_t number, int64_t element, char* out);

// The writers CmdAssign calls: the current value (as the reader gives it) is
// combined with the operand by the assignment operator, then stored. Text
// takes operator 0 (set) and 1 (append while the result stays below 4096
// bytes); other operators are 101140. A number without a writer is 101150.
// Each returns 0, or -1 after a fatal report.
int WriteSystemInteger(uint16_t number, int64_t element, uint8_t op, int64_t value);
int WriteSystemText(uint16_t number, int64_t element, uint8_t op, const char* text, size_t length);

// Points the variable table's system readers and writers at the above
// (the engine does so when it starts the script machine).
void InstallSystemVariables();

}  // namespace orv
