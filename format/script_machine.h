// What compiled scripts may assume of the script machine that runs them, so
// that the engine and the title assembler agree on it: the depth of the
// control stacks, the values a call passes and returns, how the call and
// return instructions number those values among their arguments, and how
// their extra word counts them.
#pragma once

#include <cstdint>

#include "format/system_variables.h"

namespace orv {

inline constexpr int kStackDepth = 64;  // blocks, calls and counted loops each (label depths stay below)
inline constexpr int kCallValues = 16;  // parameters and return values per kind

// The kinds of call values, in the order their argument numbers run.
enum CallValueKind : uint8_t {
  CALL_VALUE_INTEGER = 0,
  CALL_VALUE_REAL = 1,
  CALL_VALUE_TEXT = 2,
};
inline constexpr int CALL_VALUE_KINDS = 3;

// Argument numbers: a call's argument 0 is the label, value i (0-15) of a
// kind is argument 1 + 16 x kind + i; a return numbers its values from 0.
inline constexpr int CALL_FIRST_VALUE_ARGUMENT = 1;
inline constexpr int RETURN_FIRST_VALUE_ARGUMENT = 0;
constexpr int CallValueArgument(int first, int kind, int i) { return first + kCallValues * kind + i; }

// The extra word of a call or return: how many values of each kind it
// carries. Bits 3-7 integers, 9-13 texts; the real count is split, its
// high three bits in bits 0-2 and its low two bits in bits 14-15.
constexpr uint16_t PackCallValueCounts(uint32_t integers, uint32_t reals, uint32_t texts) {
  return static_cast<uint16_t>((integers << 3) | (texts << 9) | ((reals >> 2) & 7) | ((reals & 3) << 14));
}
constexpr uint32_t CallValueCount(uint16_t word, int kind) {
  return kind == CALL_VALUE_INTEGER ? (word >> 3) & 31u
         : kind == CALL_VALUE_REAL  ? (word & 7u) * 4 + (word >> 14)
                                    : (word >> 9) & 31u;
}

// After a call the routine's return values are read through system
// variables, one per kind: element e (1-16) is return value e.
inline constexpr uint16_t kReturnValueVariables[CALL_VALUE_KINDS] = {60, 61, 62};
static_assert(SystemVariableType(kReturnValueVariables[CALL_VALUE_INTEGER]) == VARIABLE_INTEGER &&
                  SystemVariableType(kReturnValueVariables[CALL_VALUE_REAL]) == VARIABLE_REAL &&
                  SystemVariableType(kReturnValueVariables[CALL_VALUE_TEXT]) == VARIABLE_TEXT,
              "the return-value variables read as their kind");

constexpr bool CallValueCountsRoundTrip() {
  for (uint32_t n = 0; n <= static_cast<uint32_t>(kCallValues); ++n) {
    const uint16_t w = PackCallValueCounts(n, kCallValues - n, n / 2);
    if (CallValueCount(w, CALL_VALUE_INTEGER) != n || CallValueCount(w, CALL_VALUE_REAL) != kCallValues - n ||
        CallValueCount(w, CALL_VALUE_TEXT) != n / 2)
      return false;
  }
  return true;
}
static_assert(CallValueCountsRoundTrip(), "every count 0-16 of each kind survives the extra word");

}  // namespace orv
