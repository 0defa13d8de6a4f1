// The system variables 0-999 as the engine and the title tools both see
// them: which numbers are defined, the type each reads as, and which take
// assignments. Numbers 548-999 are defined by none. 50, 51 and 52 (reads
// through a reference number) belong to the variable table and have a
// table of their own below. The engine's readers and stores
// (engine/system_variables.cpp) are checked against this table when they
// compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/variable_file_format.h"

namespace orv {

inline constexpr uint16_t kSystemVariableCount = 548;  // 0-547 may be defined
inline constexpr uint16_t kFirstUserVariable = 1000;   // 0-999 are system variables

struct SystemVariableKind {
  uint16_t first, last;
  uint8_t type;   // VARIABLE_INTEGER, VARIABLE_REAL or VARIABLE_TEXT
  bool writable;  // an assignment changes the engine's value
};

// ORDER NUMBER: ascending, without overlap.
inline constexpr SystemVariableKind kSystemVariableKinds[] = {
    {0, 0, VARIABLE_INTEGER, false},     {1, 1, VARIABLE_INTEGER, false},     {2, 2, VARIABLE_INTEGER, false},
    {3, 3, VARIABLE_INTEGER, false},     {4, 4, VARIABLE_INTEGER, false},     {5, 5, VARIABLE_INTEGER, false},
    {6, 6, VARIABLE_INTEGER, false},     {7, 7, VARIABLE_INTEGER, false},     {9, 9, VARIABLE_INTEGER, false},
    {10, 10, VARIABLE_REAL, false},      {11, 11, VARIABLE_INTEGER, false},   {12, 12, VARIABLE_TEXT, false},
    {13, 13, VARIABLE_INTEGER, false},   {14, 14, VARIABLE_TEXT, false},      {15, 15, VARIABLE_INTEGER, true},
    {48, 48, VARIABLE_INTEGER, false},   {49, 49, VARIABLE_INTEGER, false},   {53, 53, VARIABLE_INTEGER, true},
    {54, 54, VARIABLE_REAL, false},      {55, 55, VARIABLE_TEXT, false},      {56, 59, VARIABLE_INTEGER, false},
    {60, 60, VARIABLE_INTEGER, false},   {61, 61, VARIABLE_REAL, false},      {62, 62, VARIABLE_TEXT, false},
    {63, 66, VARIABLE_INTEGER, false},   {67, 67, VARIABLE_INTEGER, false},   {68, 68, VARIABLE_REAL, false},
    {69, 69, VARIABLE_TEXT, false},      {70, 70, VARIABLE_INTEGER, false},   {103, 103, VARIABLE_TEXT, false},
    {104, 104, VARIABLE_TEXT, false},    {105, 105, VARIABLE_TEXT, false},    {106, 106, VARIABLE_TEXT, false},
    {107, 107, VARIABLE_TEXT, false},    {108, 108, VARIABLE_INTEGER, false}, {109, 109, VARIABLE_INTEGER, false},
    {110, 110, VARIABLE_INTEGER, false}, {111, 111, VARIABLE_INTEGER, false}, {112, 112, VARIABLE_INTEGER, false},
    {113, 113, VARIABLE_INTEGER, false}, {114, 114, VARIABLE_INTEGER, false}, {115, 115, VARIABLE_INTEGER, false},
    {116, 116, VARIABLE_INTEGER, false}, {117, 120, VARIABLE_INTEGER, true},  {121, 121, VARIABLE_INTEGER, false},
    {122, 122, VARIABLE_TEXT, true},     {123, 123, VARIABLE_TEXT, true},     {124, 124, VARIABLE_INTEGER, false},
    {125, 125, VARIABLE_TEXT, false},    {126, 126, VARIABLE_INTEGER, false}, {127, 127, VARIABLE_TEXT, false},
    {128, 128, VARIABLE_TEXT, true},     {129, 129, VARIABLE_TEXT, false},    {130, 130, VARIABLE_TEXT, false},
    {131, 131, VARIABLE_TEXT, true},     {132, 132, VARIABLE_INTEGER, true},  {133, 142, VARIABLE_INTEGER, false},
    {143, 143, VARIABLE_INTEGER, false}, {144, 144, VARIABLE_INTEGER, true},  {145, 145, VARIABLE_INTEGER, true},
    {146, 146, VARIABLE_INTEGER, true},  {147, 275, VARIABLE_INTEGER, true},  {276, 279, VARIABLE_INTEGER, true},
    {280, 280, VARIABLE_INTEGER, true},  {281, 409, VARIABLE_INTEGER, true},  {410, 413, VARIABLE_INTEGER, true},
    {414, 414, VARIABLE_INTEGER, true},  {415, 542, VARIABLE_INTEGER, false}, {543, 546, VARIABLE_INTEGER, false},
    {547, 547, VARIABLE_INTEGER, false},
};

// Table lookups give an index, never a pointer to a row: under the
// sanitizers GCC cannot compare such a pointer with null at compile time,
// and these lookups run in compile-time checks.
// The index of the row holding the number; -1 when no row does.
constexpr int SystemVariableKindIndex(uint16_t number) {
  for (size_t i = 0; i < sizeof kSystemVariableKinds / sizeof kSystemVariableKinds[0]; ++i)
    if (number >= kSystemVariableKinds[i].first && number <= kSystemVariableKinds[i].last) return static_cast<int>(i);
  return -1;
}

// The type a defined number reads as (1 integer, 2 real, 3 text); 0 for
// the numbers no row defines (50-52 included).
constexpr uint8_t SystemVariableType(uint16_t number) {
  const int i = SystemVariableKindIndex(number);
  return i < 0 ? 0 : kSystemVariableKinds[i].type;
}

// True when an assignment to the number changes the engine's value.
constexpr bool SystemVariableWritable(uint16_t number) {
  const int i = SystemVariableKindIndex(number);
  return i >= 0 && kSystemVariableKinds[i].writable;
}

constexpr bool SystemVariableKindsInOrder() {
  for (size_t i = 0; i < sizeof kSystemVariableKinds / sizeof kSystemVariableKinds[0]; ++i) {
    const SystemVariableKind& k = kSystemVariableKinds[i];
    if (k.first > k.last || k.last >= kSystemVariableCount) return false;
    if (i > 0 && k.first <= kSystemVariableKinds[i - 1].last) return false;
  }
  return true;
}
static_assert(SystemVariableKindsInOrder(), "system variable rows ascend without overlap below 548");

// The numbers that take a reference number (variable << 32 | element) as
// their index, given as one index or as two (variable, element): 50-52 read
// and write that element of a user variable, 70 reads its type.
constexpr bool ReadsThroughReference(uint16_t number) {
  return number == 50 || number == 51 || number == 52 || number == 70;
}

// 50-52, which the variable table serves itself: the type each reads the
// element as, and whether an assignment writes it (51 takes none).
struct ReferenceVariableKind {
  uint16_t number;
  uint8_t type;
  bool writable;
};
// ORDER NUMBER: 50, 51, 52.
inline constexpr ReferenceVariableKind kReferenceVariableKinds[] = {
    {50, VARIABLE_INTEGER, true},
    {51, VARIABLE_REAL, false},
    {52, VARIABLE_TEXT, true},
};

// The index of the row of 50, 51 or 52; -1 for any other number.
constexpr int ReferenceVariableKindIndex(uint16_t number) { return number >= 50 && number <= 52 ? number - 50 : -1; }
// The row itself, for run-time code; null for any other number.
inline const ReferenceVariableKind* FindReferenceVariableKind(uint16_t number) {
  const int i = ReferenceVariableKindIndex(number);
  return i < 0 ? nullptr : &kReferenceVariableKinds[i];
}

constexpr bool ReferenceVariableKindsInPlace() {
  for (uint16_t n = 50; n <= 52; ++n)
    if (kReferenceVariableKinds[ReferenceVariableKindIndex(n)].number != n || SystemVariableKindIndex(n) >= 0 ||
        !ReadsThroughReference(n))
      return false;
  return true;
}
static_assert(ReferenceVariableKindsInPlace(), "50-52 have their own rows, in order, and none in the main table");

}  // namespace orv
