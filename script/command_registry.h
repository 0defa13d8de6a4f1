// The compiled command table as the engine holds it: every command's and
// argument's name and kinds from "ovbin\ovc.obn", the 37 run-time error
// texts and the KeyMap; and the range check that argument preparation
// applies to each evaluated value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/command_table.h"

namespace orv {

struct LoadedArgument {
  std::string_view name;  // into the file image
  uint8_t valueKind;
  uint8_t rangeKind;
};

struct LoadedCommand {
  std::string_view name;
  std::vector<LoadedArgument> args;
};

struct CommandTableData {
  std::vector<uint8_t> image;  // the file; the names point into it
  std::vector<LoadedCommand> commands;
  std::string_view tableTexts[RUNTIME_ERROR_TEXT_COUNT];
  uint8_t KeyMap[KEY_MAP_SIZE] = {};
  bool loaded = false;
};

// Parses an ovc.obn image (taking ownership of it). Every count, name, text
// and the KeyMap must lie inside the file; value kinds above 2, range kinds
// above 28 and commands defining more argument numbers than 128 are refused.
// 0, or -1 with *reason (when asked for) naming the record and its offset.
int ParseCommandTable(std::vector<uint8_t> image, CommandTableData* out, std::string* reason);

// Start of the script machine: reads ovbin\ovc.obn into the engine. 0 or -1
// (reported: 104060/104010/901040 from the reader, 104010 for damage with
// the parser's reason).
int LoadCommandTable();

// Names for messages ("" when the table has none).
std::string_view GetCommandName(int slot);
std::string_view GetArgumentName(int slot, int argument);
// Table text n (0-36), the name of run-time error number n.
std::string_view GetTableText(int n);
// The run-time library's error number (the table's numbering) for an errno
// of this system.
int RuntimeErrorNumber(int systemErrno);

// Checks value v of argument `argument` of command `slot` against range
// kind `kind`, reporting the range message (fatal, with the script position)
// when it fails. 0 accepted, -1 refused.
int CheckArgumentRange(int slot, int argument, uint8_t kind, int64_t v);

}  // namespace orv
