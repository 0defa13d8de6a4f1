// The byte formats of the compiled program: the script index "ovbin\ovt.obn",
// the script list "ovbin\ovt_list.obn" and the numbered script files
// "ovbin\ovt%05d.obn", with the script key that scrambles the latter. Shared
// by the engine's loaders and the title assembler; conventions of the parsers
// and writers are in format/compiled_files.h.
//
// ovt.obn: the common header; record count = the highest variable number V
// (the variable table has V + 1 entries); kind word = an int32 that scripts
// read as system variable 124; the body is never read and is kept as it is.
//
// ovt_list.obn: the common header, record count S = the number of scripts;
// from offset 16, S records:
//   0     i32 script number (0 <= n < S: the loader's check, message 901030)
//   4     i32 name length L (0-4095)
//   8     L bytes script name (CP932, not terminated, no NUL inside)
//   8+L   16 bytes not used
//   24+L  i32 script value
//
// ovt%05d.obn (the script number in at least five decimal digits):
//   0   4 bytes kind tag            4   u32 version (neither is tested)
//   8   u32 instruction count I
//   12  u32 instruction section length   = 4 I
//   16  u32 argument section length      = 12 x the sum of the argument counts
//   20  u32 expression section length
//   24  u32 line section length          = 4 I
//   28  u32 not used
//   32  the four sections back to back, each XOR-ed with the script key from
//       its own first byte on (byte k with key[k mod 4]):
//     instructions  I x {u8 command slot, u8 argument count (0-99), u16 extra word}
//     arguments     each instruction's descriptors in instruction order, 12 bytes:
//                   u8 argument number (0-127), u8 not used, u8 expression type,
//                   u8 ArgOperator, u32 expression length, u32 expression offset
//     expressions   compiled expression byte code (texts live here as literals;
//                   the file has no text section of its own)
//     lines         I x i32 source line number
// Jump instructions keep an instruction index in the length field of some
// descriptors, so descriptor lengths and offsets are kept as stored; whoever
// evaluates one checks it against the expression section (ExpressionOf).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/compiled_files.h"
#include "format/expression_code.h"

namespace orv {

// ---- Script key ------------------------------------------------------------

using ScriptKey = std::array<uint8_t, 4>;

// The identifier the engine and the compiler build the key from unless told
// otherwise (--script-key TEXT).
inline constexpr std::string_view DEFAULT_SCRIPT_IDENTIFIER = "orvane";

// The CRC-32 (zlib form) of the identifier's bytes, most significant byte
// first. "orvane" gives 0x0A95222A: {0x0A, 0x95, 0x22, 0x2A}.
ScriptKey BuildScriptKey(std::string_view identifier);

// XORs byte k of a section with key[k mod 4]; its own inverse.
void XorWithScriptKey(uint8_t* section, uint64_t length, const ScriptKey& key);

// ---- ovt.obn -----------------------------------------------------------------

inline constexpr char SCRIPT_INDEX_KIND_TAG[5] = "OVT0";
// Variable numbers are 16-bit wherever they are stored.
inline constexpr uint32_t MAX_VARIABLE_NUMBER = 65535;

struct ScriptIndexFile {
  char kindTag[4] = {'O', 'V', 'T', '0'};
  uint32_t version = ENGINE_VERSION;  // the loader refuses anything but 555
  uint32_t highestVariable = 0;       // V, at most MAX_VARIABLE_NUMBER
  int32_t compiledWord = 0;           // offset 12; system variable 124
  std::vector<uint8_t> body;          // from offset 16; not read by the engine
  bool operator==(const ScriptIndexFile&) const = default;
};

int ParseScriptIndex(const uint8_t* bytes, uint64_t size, ScriptIndexFile* out, std::string* reason = nullptr);
int BuildScriptIndex(const ScriptIndexFile& file, std::vector<uint8_t>* out, const char** reason = nullptr);

// ---- ovt_list.obn ------------------------------------------------------------

inline constexpr char SCRIPT_LIST_KIND_TAG[5] = "OVTL";
inline constexpr uint32_t SCRIPT_LIST_RECORD_FIXED_SIZE = 28;
// Script names are texts of the engine: at most 4095 bytes.
inline constexpr uint32_t MAX_SCRIPT_NAME_LENGTH = kMaxTextLength;

struct ScriptListEntry {
  int32_t scriptNumber = 0;
  std::string name;  // CP932, no NUL
  uint8_t unused[16] = {};
  int32_t scriptValue = 0;  // returned by CmdScriptInfo
  bool operator==(const ScriptListEntry&) const = default;
};

struct ScriptListFile {
  char kindTag[4] = {'O', 'V', 'T', 'L'};
  uint32_t version = ENGINE_VERSION;
  uint32_t kindWord = 0;                 // not used by the engine
  std::vector<ScriptListEntry> entries;  // S = entries.size(), in file order
  bool operator==(const ScriptListFile&) const = default;
};

int ParseScriptList(const uint8_t* bytes, uint64_t size, ScriptListFile* out, std::string* reason = nullptr);
int BuildScriptList(const ScriptListFile& file, std::vector<uint8_t>* out, const char** reason = nullptr);

// ---- ovt%05d.obn -------------------------------------------------------------

inline constexpr char SCRIPT_FILE_KIND_TAG[5] = "OVTS";
inline constexpr uint32_t SCRIPT_FILE_HEADER_SIZE = 32;
inline constexpr uint32_t SCRIPT_INSTRUCTION_SIZE = 4;
inline constexpr uint32_t ARGUMENT_DESCRIPTOR_SIZE = 12;
inline constexpr uint32_t SCRIPT_LINE_SIZE = 4;
// The argument block has 99 positions and 128 argument numbers.
inline constexpr uint32_t MAX_DESCRIPTORS_PER_INSTRUCTION = 99;
inline constexpr uint32_t ARGUMENT_NUMBER_LIMIT = 128;

struct ScriptInstruction {
  uint8_t commandSlot = 0;
  uint8_t argumentCount = 0;  // descriptors of this instruction, 0-99
  uint16_t extraWord = 0;     // parameter counts of CmdCall and CmdReturn
  bool operator==(const ScriptInstruction&) const = default;
};

struct ArgumentDescriptor {
  uint8_t argumentNumber = 0;  // 0-127
  uint8_t unused = 0;
  uint8_t expressionType = 0;  // 1-4 as compiled
  uint8_t argOperator = 0;
  uint32_t expressionLength = 0;  // or an instruction index in jump descriptors
  uint32_t expressionOffset = 0;  // from the start of the expression section
  bool operator==(const ArgumentDescriptor&) const = default;
};

// One numbered script file, sections decoded. The arguments of instruction i
// are the argumentCount descriptors following those of instructions 0..i-1.
struct ScriptFile {
  char kindTag[4] = {'O', 'V', 'T', 'S'};
  uint32_t version = ENGINE_VERSION;
  uint32_t unusedWord = 0;  // header offset 28
  std::vector<ScriptInstruction> instructions;
  std::vector<ArgumentDescriptor> arguments;  // sum of the argument counts
  std::vector<uint8_t> expressions;
  std::vector<int32_t> lines;  // one per instruction
  bool operator==(const ScriptFile&) const = default;
};

// The 32-byte header of a numbered script file, as stored.
struct ScriptFileHeader {
  char kindTag[4] = {};
  uint32_t version = 0;
  uint32_t instructionCount = 0;
  uint32_t instructionLength = 0, argumentLength = 0, expressionLength = 0, lineLength = 0;
  uint32_t unusedWord = 0;
};

// Reads the header and checks what it alone decides: section lengths that
// agree with the instruction count and fit in the file. The sections are not
// read, so an image scrambled with another key passes.
int ParseScriptFileHeader(const uint8_t* bytes, uint64_t size, ScriptFileHeader* out, std::string* reason = nullptr);
// Parses an image scrambled with key.
int ParseScriptFile(const uint8_t* bytes, uint64_t size, const ScriptKey& key, ScriptFile* out,
                    std::string* reason = nullptr);
// Writes the image scrambled with key. Refused: a line count that is not the
// instruction count, argument counts that do not add up to the descriptors,
// more than 99 descriptors in one instruction, an argument number of 128 or
// more, a section longer than 4 GiB - 1.
int BuildScriptFile(const ScriptFile& file, const ScriptKey& key, std::vector<uint8_t>* out,
                    const char** reason = nullptr);

// The compiled expression a descriptor names: false (outputs untouched) when
// offset + length runs past the expression section.
bool ExpressionOf(const ScriptFile& file, const ArgumentDescriptor& d, const uint8_t** code, uint32_t* length);

// "ovbin\ovt%05d.obn" for script number n.
std::string ScriptFileName(uint32_t number);

}  // namespace orv
