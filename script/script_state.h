// The script machine's members of the engine state block. They grow with
// the interpreter.
#pragma once

#include "script/command_registry.h"
#include "script/script_file_format.h"

namespace orv {

struct ScriptState {
  // XOR key of the numbered script files, from the build's identifier or
  // the --script-key option.
  ScriptKey Key = {};
  // Names and kinds of every command and argument, from ovc.obn.
  CommandTableData commands;
};

}  // namespace orv
