// The byte format of the variable definitions "ovbin\ovv.obn": the initial
// state of every global and script variable. Shared by the engine's loader and
// the title assembler; conventions of the parser and writer are in
// format/compiled_files.h.
//
// Layout (little-endian). Unlike the other compiled files, only the first 8
// bytes of the common header are present:
//   0   4 bytes kind tag       4  u32 version
//   8   u16 definition count D (so at most 65535 definitions)
//   10  D definitions, back to back:
//     0     i8  scope: 1 global, 2 one script's, 3 global (initialised like 1)
//     1     u8  category (1-4 as compiled)
//     2     u16 script number (meaningful for scope 2)
//     4     u16 variable number
//     6     u8  type: 1 integer, 2 real, 3 text
//     7     u8  dimension count d (0-8; a variable has at most 8 dimensions)
//     8     d x i32 dimensions
//     8+4d  initial value: type 1 an i64; type 2 a double; type 3 a u16
//           length m and m bytes of a compiled text expression
// The type decides the length of a definition, so a type other than 1-3 is
// damage; scope, category and dimensions are kept as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/compiled_files.h"

namespace orv {

inline constexpr char VARIABLE_FILE_KIND_TAG[5] = "OVV0";
inline constexpr uint32_t VARIABLE_DEFINITIONS_OFFSET = 10;
inline constexpr uint32_t VARIABLE_DEFINITION_FIXED_SIZE = 8;
inline constexpr uint32_t MAX_VARIABLE_DEFINITIONS = 65535;
inline constexpr uint32_t MAX_VARIABLE_DIMENSIONS = 8;
inline constexpr uint32_t MAX_INITIAL_TEXT_EXPRESSION = 65535;

enum : uint8_t { VARIABLE_INTEGER = 1, VARIABLE_REAL = 2, VARIABLE_TEXT = 3 };
enum : int8_t { SCOPE_GLOBAL = 1, SCOPE_SCRIPT = 2, SCOPE_GLOBAL_ALSO = 3 };

struct VariableDefinition {
  int8_t scope = SCOPE_GLOBAL;
  uint8_t category = 1;
  uint16_t scriptNumber = 0;
  uint16_t variableNumber = 0;
  uint8_t type = VARIABLE_INTEGER;
  std::vector<int32_t> dimensions;  // d = dimensions.size(), at most 8
  // The initial value; only the one of the definition's type is written.
  int64_t initialInteger = 0;
  double initialReal = 0.0;
  std::vector<uint8_t> initialText;  // compiled text expression, at most 65535 bytes

  // Equal when they write the same bytes: the reals compare bit for bit, and
  // the initial values of other types are not compared.
  bool operator==(const VariableDefinition& o) const;
};

struct VariableFile {
  char kindTag[4] = {'O', 'V', 'V', '0'};
  uint32_t version = ENGINE_VERSION;
  std::vector<VariableDefinition> definitions;  // D = definitions.size()
  bool operator==(const VariableFile&) const = default;
};

int ParseVariableFile(const uint8_t* bytes, uint64_t size, VariableFile* out, std::string* reason = nullptr);
// Refused: more than 65535 definitions, a type other than 1-3, more than 8
// dimensions, a text expression longer than 65535 bytes.
int BuildVariableFile(const VariableFile& file, std::vector<uint8_t>* out, const char** reason = nullptr);

}  // namespace orv
