// The graphics subsystem's command handlers, listed by the file that holds
// them. The engine binds each to its slot (engine/command_handlers.cpp); the
// command table names their arguments (format/command_table.h).
#pragma once

#include <cstdint>

namespace orv {

// cmd_layer.cpp: creates layers and layer sets, loads images into layers and
// changes layer attributes; deletes a layer, or a set with everything in it.
int8_t CmdLayer();
int8_t CmdDeleteLayer();

}  // namespace orv
