// The script machine's members of the engine state block. They grow with
// the interpreter; for now the key of the numbered script files.
#pragma once

#include "script/script_file_format.h"

namespace orv {

struct ScriptState {
  // XOR key of the numbered script files, from the build's identifier or
  // the --script-key option.
  ScriptKey Key = {};
};

}  // namespace orv
