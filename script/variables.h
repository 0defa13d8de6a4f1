// Script variables: the numbered variable table, element storage and its
// limits, the initial values from "ovbin\ovv.obn", and the element setters
// that every command uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "format/variable_file_format.h"
#include "script/expression_state.h"

namespace orv {

inline constexpr int64_t kMaxElements = 4000000;
inline constexpr size_t kMaxElementText = 65534;  // a text element's capacity is a 16-bit count with the NUL

// The texts of one text variable. Elements point into a few large blocks
// owned by the variable, never one allocation each: a 4,000,000-element
// array costs a pointer and a capacity per element plus its characters.
// An element that outgrows its space moves to new space in the blocks; the
// old space is reclaimed when the blocks are rebuilt.
class TextElements {
 public:
  // Every element a copy of text (length bytes). False: out of memory,
  // nothing changed.
  bool Fill(int64_t count, const char* text, size_t length);
  const char* Get(int64_t element) const { return texts_[static_cast<size_t>(element)]; }
  uint16_t Capacity(int64_t element) const { return capacities_[static_cast<size_t>(element)]; }
  // Replaces one element's text (at most 65534 bytes), growing its space
  // when needed. False: out of memory, element unchanged.
  bool Set(int64_t element, const char* text, size_t length);
  void Clear();
  void Swap(TextElements& other) noexcept;

 private:
  char* Allocate(size_t bytes);
  bool Compact();

  std::unique_ptr<char*[]> texts_;
  std::unique_ptr<uint16_t[]> capacities_;
  int64_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockFree_ = 0;  // bytes left at the end of the last block
  char* blockNext_ = nullptr;
  uint64_t blockBytes_ = 0;  // all blocks together
  uint64_t wasted_ = 0;      // space left behind by elements that moved
};

struct Variable {
  uint8_t category = 0;
  uint8_t type = VAR_EMPTY;  // VariableType; empty: never defined
  uint8_t dimensionCount = 0;
  int32_t dimensions[kMaxDimensions] = {};
  int64_t count = 0;
  std::unique_ptr<int64_t[]> integers;
  std::unique_ptr<double[]> reals;
  TextElements texts;
};

// Where assignments to the writable system variables go. Those variables
// belong to the system-variable table; until it installs its writers an
// assignment to them is accepted and changes nothing. Each returns 0, or -1
// after a report.
struct SystemVariableWriters {
  void* context = nullptr;
  int (*writeInteger)(void* context, uint16_t number, int64_t element, uint8_t op, int64_t value) = nullptr;
  int (*writeText)(void* context, uint16_t number, int64_t element, uint8_t op, const char* text,
                   size_t length) = nullptr;
};

// Where reads of system variables (below 1000) go, apart from the reference
// numbers 50-52 that name user variables. Until the system-variable table
// installs its readers they read 0, 0.0 and the empty text.
struct SystemVariableReaders {
  void* context = nullptr;
  int64_t (*readInteger)(void* context, uint16_t number, int64_t element) = nullptr;
  double (*readReal)(void* context, uint16_t number, int64_t element) = nullptr;
  // At most 4095 bytes into out (4096 bytes) and a NUL; returns the count.
  size_t (*readText)(void* context, uint16_t number, int64_t element, char* out) = nullptr;
};

struct VariableState {
  std::vector<Variable> table;  // V + 1 entries
  VariableFile definitions;     // ovv.obn, kept: definitions are applied again later
  SystemVariableWriters systemWriters;
  SystemVariableReaders systemReaders;
  // Set while CmdAssign evaluates its target, so that a reference through
  // system variables 50-52 stays the target instead of naming the element.
  bool evaluatingTarget = false;
};

// Makes a table of highest + 1 empty entries and installs the table as the
// evaluator's VariableAccess and the commands' VariableWriter.
void ResetVariableTable(uint32_t highest);
Variable* FindVariable(int64_t number);  // null outside the table
// The user variable holding element `element`, or null when it lies outside.
Variable* ElementOf(uint16_t number, int64_t element);
// A reference number (system variables 50-52): its high 32 bits name a user
// variable, its low 32 bits an element. Null unless that variable exists and
// the element lies inside it.
Variable* Referenced(int64_t reference, uint16_t* number, int64_t* element);

// Reads ovbin\ovv.obn: 0, or -1 reported (file messages; 104010 when damaged).
int LoadVariableDefinitions();
// key -1: every definition of scope 1 or 3; key n: every scope 2 definition
// of script n. 0, or -1 after a fatal report (which ends the walk).
int ApplyDefinitions(int key);
// Reset: scope 1 definitions whose type and category are selected; bit
// (type - 1) * 4 + (category - 1) of mask selects them.
int ResetGlobalVariables(uint32_t mask);

// Gives variable `number` its type and dimensions and fills every element
// with the value. Dimensions, count and storage change together, only when
// the count is valid (101100, 101110) and the storage could be had (100010).
int DefineInteger(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, int64_t value);
int DefineReal(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, double value);
int DefineText(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, const char* text, size_t length);
// The same over the variable's own dimensions.
int SetWholeInteger(uint16_t number, int64_t value);
int SetWholeReal(uint16_t number, double value);
int SetWholeText(uint16_t number, const char* text, size_t length);

// The integer assignment operators 0-8 (set, add, subtract, multiply,
// divide, remainder, and, or, xor): wrapping arithmetic; divide and
// remainder by 0 keep the value, and by -1 never trap.
int64_t CombineInteger(uint8_t op, int64_t a, int64_t b);

// Element setters: an element outside the variable is left alone without a
// message; a number into a text or a text into a number is 101140.
int SetElementNumber(uint16_t number, int64_t element, int64_t value);
int SetElementReal(uint16_t number, int64_t element, double value);
int SetElementText(uint16_t number, int64_t element, const char* text, size_t length);
// Up to 4095 bytes and a NUL into out (4096 bytes); the length.
size_t GetElementText(uint16_t number, int64_t element, char* out);

// The variable table's section of the engine state block.
extern VariableState* g_variableSection;
inline VariableState& Variables() { return *g_variableSection; }

}  // namespace orv
