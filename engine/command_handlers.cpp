// The handler bound to each command slot, and the handlers that belong to
// the registry itself: the unbound one, the no-op, arguments only, and the
// frame-rate command.
#include "engine/command_handlers.h"

#include <optional>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/variables.h"

namespace orv {
namespace {

// Commands that only check their arguments: the effect lies elsewhere (or
// nowhere), but a script giving a bad value still hears of it.
template <int Slot>
int8_t CmdArgumentsOnly() {
  return static_cast<int8_t>(PrepareArguments(Slot));
}

// Slots whose command is not built yet stay on CmdUnbound until it is.
constexpr CommandHandler HandlerTable[COMMAND_SLOT_COUNT] = {
    /*   0 */ CmdNoOp,                // no effect
    /*   1 */ CmdLayer,               // creates layers and sets, loads images, sets attributes
    /*   2 */ CmdUnbound,             // CmdDraw, not built yet
    /*   3 */ CmdDeleteLayer,         // deletes a layer, or a set with its contents
    /*   4 */ CmdUnbound,             // CmdLayerInfo, not built yet
    /*   5 */ CmdUnbound,             // CmdSetClipboard, not built yet
    /*   6 */ CmdUnbound,             // CmdGetClipboard, not built yet
    /*   7 */ CmdUnbound,             // CmdReadTextFields, not built yet
    /*   8 */ CmdUnbound,             // CmdCountTextFields, not built yet
    /*   9 */ CmdNoOp,                // no effect
    /*  10 */ CmdUnbound,             // CmdMessageBox, not built yet
    /*  11 */ CmdBlockElse,           // an elif or else branch
    /*  12 */ CmdUnbound,             // CmdEmote, not built yet
    /*  13 */ CmdExit,                // ends the engine, optionally restarting it
    /*  14 */ CmdUnbound,             // CmdErrorSwitches, not built yet
    /*  15 */ CmdArgumentsOnly<15>,   // arguments checked, no effect
    /*  16 */ CmdUnbound,             // no command
    /*  17 */ CmdUnbound,             // no command
    /*  18 */ CmdUnbound,             // no command
    /*  19 */ CmdUnbound,             // no command
    /*  20 */ CmdUnbound,             // CmdFileOperation, not built yet
    /*  21 */ CmdUnbound,             // CmdFileQuery, not built yet
    /*  22 */ CmdUnbound,             // CmdFlashWindow, not built yet
    /*  23 */ CmdUnbound,             // CmdFlashClose, not built yet
    /*  24 */ CmdUnbound,             // CmdFlashInfo, not built yet
    /*  25 */ CmdDeclareReal,         // declares a real variable
    /*  26 */ CmdUnbound,             // CmdTextStyle, not built yet
    /*  27 */ CmdUnbound,             // CmdTextInfo, not built yet
    /*  28 */ CmdFrameRate,           // frame rate and skipping
    /*  29 */ CmdUnbound,             // no command
    /*  30 */ CmdUnbound,             // no command
    /*  31 */ CmdUnbound,             // no command
    /*  32 */ CmdUnbound,             // no command
    /*  33 */ CmdUnbound,             // no command
    /*  34 */ CmdUnbound,             // no command
    /*  35 */ CmdUnbound,             // no command
    /*  36 */ CmdUnbound,             // no command
    /*  37 */ CmdUnbound,             // no command
    /*  38 */ CmdUnbound,             // no command
    /*  39 */ CmdUnbound,             // no command
    /*  40 */ CmdUnbound,             // no command
    /*  41 */ CmdUnbound,             // no command
    /*  42 */ CmdGoto,                // jumps to a label
    /*  43 */ CmdCall,                // calls a routine
    /*  44 */ CmdBlockBegin,          // opens a block
    /*  45 */ CmdBlockExit,           // leaves the innermost block
    /*  46 */ CmdBlockBreak,          // leaves blocks
    /*  47 */ CmdBlockRestart,        // restarts a block
    /*  48 */ CmdBlockEnd,            // closes a block
    /*  49 */ CmdInputMode,           // switches keyboard, joystick and mouse input
    /*  50 */ CmdDeclareInt,          // declares an integer variable
    /*  51 */ CmdNoOp,                // no effect
    /*  52 */ CmdLabelExists,         // tests a label name
    /*  53 */ CmdAssign,              // assignment with operators 0-8
    /*  54 */ CmdUnbound,             // CmdLoadData, not built yet
    /*  55 */ CmdRepeatBegin,         // opens a counted loop
    /*  56 */ CmdRepeatBreak,         // leaves loops
    /*  57 */ CmdRepeatNext,          // next pass of a loop
    /*  58 */ CmdRepeatEnd,           // closes or repeats a loop
    /*  59 */ CmdUnbound,             // no command
    /*  60 */ CmdMath,                // mathematical functions
    /*  61 */ CmdDepthProjection,     // projected position and scales
    /*  62 */ CmdUnbound,             // CmdMenu, not built yet
    /*  63 */ CmdUnbound,             // CmdPopupMenu, not built yet
    /*  64 */ CmdUnbound,             // CmdDeleteMenu, not built yet
    /*  65 */ CmdUnbound,             // CmdMenuInfo, not built yet
    /*  66 */ CmdArgumentsOnly<66>,   // arguments checked, no effect
    /*  67 */ CmdArgumentsOnly<67>,   // arguments checked, no effect
    /*  68 */ CmdArgumentsOnly<68>,   // arguments checked, no effect
    /*  69 */ CmdUnbound,             // CmdMouseCursor, not built yet
    /*  70 */ CmdUnbound,             // CmdWindowMovie, not built yet
    /*  71 */ CmdUnbound,             // CmdWindowMovieStop, not built yet
    /*  72 */ CmdUnbound,             // CmdWindowMovieInfo, not built yet
    /*  73 */ CmdUnbound,             // CmdLayerMovie, not built yet
    /*  74 */ CmdUnbound,             // CmdLayerMovieStop, not built yet
    /*  75 */ CmdUnbound,             // CmdMovieInfo, not built yet
    /*  76 */ CmdArgumentsOnly<76>,   // arguments checked, no effect
    /*  77 */ CmdNoOp,                // no effect
    /*  78 */ CmdArgumentsOnly<78>,   // arguments checked, no effect
    /*  79 */ CmdReturn,              // returns from a routine
    /*  80 */ CmdNoOp,                // no effect
    /*  81 */ CmdUnbound,             // CmdTextPageEnd, not built yet
    /*  82 */ CmdNoOp,                // no effect
    /*  83 */ CmdNoOp,                // no effect
    /*  84 */ CmdNoOp,                // no effect
    /*  85 */ CmdUnbound,             // no command
    /*  86 */ CmdUnbound,             // CmdSaveData, not built yet
    /*  87 */ CmdUnbound,             // CmdDiscardPendingData, not built yet
    /*  88 */ CmdArgumentsOnly<88>,   // arguments checked, no effect
    /*  89 */ CmdUnbound,             // CmdSound, not built yet
    /*  90 */ CmdUnbound,             // CmdSoundDelete, not built yet
    /*  91 */ CmdUnbound,             // CmdSoundInfo, not built yet
    /*  92 */ CmdDeclareText,         // declares a text variable
    /*  93 */ CmdUnbound,             // CmdScreenSettings, not built yet
    /*  94 */ CmdScriptInfo,          // script count, values and names
    /*  95 */ CmdTask,                // creates or changes a task
    /*  96 */ CmdTaskEnd,             // ends a task
    /*  97 */ CmdTaskInfo,            // a property of a task
    /*  98 */ CmdReadTextFile,        // lines of a text file into a text array
    /*  99 */ CmdArgumentsOnly<99>,   // arguments checked, no effect
    /* 100 */ CmdUnbound,             // CmdTrayIcon, not built yet
    /* 101 */ CmdArgumentsOnly<101>,  // arguments checked, no effect
    /* 102 */ CmdArray,               // text, conversion and array utilities
    /* 103 */ CmdVariableInfo,        // a property of a variable into a variable
    /* 104 */ CmdWait,                // waits frames or milliseconds
    /* 105 */ CmdUnbound,             // CmdWindow, not built yet
    /* 106 */ CmdUnbound,             // CmdHideWindow, not built yet
    /* 107 */ CmdUnbound,             // CmdWindowInfo, not built yet
    /* 108 */ CmdUnbound,             // CmdText, not built yet
    /* 109 */ CmdUnbound,             // CmdCellSet, not built yet
    /* 110 */ CmdUnbound,             // CmdCellSetRelease, not built yet
    /* 111 */ CmdUnbound,             // CmdCellSetInfo, not built yet
    /* 112 */ CmdUnbound,             // CmdTextValue, not built yet
    /* 113 */ CmdUnbound,             // no command
    /* 114 */ CmdUnbound,             // no command
    /* 115 */ CmdUnbound,             // no command
    /* 116 */ CmdSystem,              // system and debug functions (the debug log so far)
    /* 117 */ CmdUnbound,             // no command
    /* 118 */ CmdUnbound,             // no command
    /* 119 */ CmdUnbound,             // no command
    /* 120 */ CmdUnbound,             // no command
};
static_assert(sizeof HandlerTable / sizeof HandlerTable[0] == 121, "one handler per command slot");

}  // namespace

void InstallCommandHandlers(InterpreterState* interpreter) { interpreter->handlers = HandlerTable; }

}  // namespace orv
