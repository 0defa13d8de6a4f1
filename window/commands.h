// The window subsystem's command handlers, listed by the file that holds
// them. The engine binds each to its slot (engine/command_handlers.cpp); the
// command table names their arguments (format/command_table.h).
#pragma once

#include <cstdint>

namespace orv {

// cmd_input_mode.cpp: switches keyboard, joystick and mouse input on or off.
int8_t CmdInputMode();

}  // namespace orv
