// The handler of every command slot: one row per slot binds it to the
// subsystem that carries the command out, checked at compile time against
// the command table's own rows.
//
// From a slot number k, each in one hop:
//   kHandlerRows[k] below       {k, "Name", CmdName}: the row and its handler
//   kStandardCommands[k]        the data row; its argument list kNameArgs and
//                               the argument numbers NameArg::... stand under
//                               "// Slot k, Name." in format/command_table.h
//   CmdName                     listed in its subsystem's commands.h (script/,
//                               graphics/, window/) under the file defining
//                               it; CmdUnbound, CmdNoOp and CmdArgumentsOnly
//                               in script/handler_table.h
#include "engine/command_handlers.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "format/command_table.h"
#include "graphics/commands.h"
#include "script/commands.h"
#include "script/handler_table.h"
#include "window/commands.h"

namespace orv {
namespace {

// A row cannot be written without a handler (unbuilt slots take
// CmdUnbound). This is enforced by the constructors rather than by a
// compile-time null check, which GCC cannot evaluate under the sanitizers.
struct HandlerRow {
  constexpr HandlerRow(int s, std::string_view n, CommandHandler h) : slot(s), name(n), handler(h) {}
  HandlerRow(int, std::string_view, std::nullptr_t) = delete;
  int slot;
  std::string_view name;  // the command table's name of the slot
  CommandHandler handler;
};

// ORDER SLOT: row k binds command slot k. Slots whose command is not built
// yet stay on CmdUnbound until it is.
constexpr HandlerRow kHandlerRows[] = {
    {0, "Unused0", CmdNoOp},
    {1, "Layer", CmdLayer},
    {2, "Draw", CmdUnbound},
    {3, "DeleteLayer", CmdDeleteLayer},
    {4, "LayerInfo", CmdUnbound},
    {5, "SetClipboard", CmdUnbound},
    {6, "GetClipboard", CmdUnbound},
    {7, "ReadTextFields", CmdUnbound},
    {8, "CountTextFields", CmdUnbound},
    {9, "Unused9", CmdNoOp},
    {10, "MessageBox", CmdUnbound},
    {11, "BlockElse", CmdBlockElse},
    {12, "Emote", CmdUnbound},
    {13, "Exit", CmdExit},
    {14, "ErrorSwitches", CmdUnbound},
    {15, "Unused15", CmdArgumentsOnly},
    {16, "Unused16", CmdUnbound},
    {17, "Unused17", CmdUnbound},
    {18, "Unused18", CmdUnbound},
    {19, "Unused19", CmdUnbound},
    {20, "FileOperation", CmdUnbound},
    {21, "FileQuery", CmdUnbound},
    {22, "FlashWindow", CmdUnbound},
    {23, "FlashClose", CmdUnbound},
    {24, "FlashInfo", CmdUnbound},
    {25, "DeclareReal", CmdDeclareReal},
    {26, "TextStyle", CmdUnbound},
    {27, "TextInfo", CmdUnbound},
    {28, "FrameRate", CmdFrameRate},
    {29, "Unused29", CmdUnbound},
    {30, "Unused30", CmdUnbound},
    {31, "Unused31", CmdUnbound},
    {32, "Unused32", CmdUnbound},
    {33, "Unused33", CmdUnbound},
    {34, "Unused34", CmdUnbound},
    {35, "Unused35", CmdUnbound},
    {36, "Unused36", CmdUnbound},
    {37, "Unused37", CmdUnbound},
    {38, "Unused38", CmdUnbound},
    {39, "Unused39", CmdUnbound},
    {40, "Unused40", CmdUnbound},
    {41, "Unused41", CmdUnbound},
    {42, "Goto", CmdGoto},
    {43, "Call", CmdCall},
    {44, "BlockBegin", CmdBlockBegin},
    {45, "BlockExit", CmdBlockExit},
    {46, "BlockBreak", CmdBlockBreak},
    {47, "BlockRestart", CmdBlockRestart},
    {48, "BlockEnd", CmdBlockEnd},
    {49, "InputMode", CmdInputMode},
    {50, "DeclareInt", CmdDeclareInt},
    {51, "Unused51", CmdNoOp},
    {52, "LabelExists", CmdLabelExists},
    {53, "Assign", CmdAssign},
    {54, "LoadData", CmdUnbound},
    {55, "RepeatBegin", CmdRepeatBegin},
    {56, "RepeatBreak", CmdRepeatBreak},
    {57, "RepeatNext", CmdRepeatNext},
    {58, "RepeatEnd", CmdRepeatEnd},
    {59, "Unused59", CmdUnbound},
    {60, "Math", CmdMath},
    {61, "DepthProjection", CmdDepthProjection},
    {62, "Menu", CmdUnbound},
    {63, "PopupMenu", CmdUnbound},
    {64, "DeleteMenu", CmdUnbound},
    {65, "MenuInfo", CmdUnbound},
    {66, "Unused66", CmdArgumentsOnly},
    {67, "Unused67", CmdArgumentsOnly},
    {68, "Unused68", CmdArgumentsOnly},
    {69, "MouseCursor", CmdUnbound},
    {70, "WindowMovie", CmdUnbound},
    {71, "WindowMovieStop", CmdUnbound},
    {72, "WindowMovieInfo", CmdUnbound},
    {73, "LayerMovie", CmdUnbound},
    {74, "LayerMovieStop", CmdUnbound},
    {75, "MovieInfo", CmdUnbound},
    {76, "Unused76", CmdArgumentsOnly},
    {77, "Unused77", CmdNoOp},
    {78, "Unused78", CmdArgumentsOnly},
    {79, "Return", CmdReturn},
    {80, "Unused80", CmdNoOp},
    {81, "TextPageEnd", CmdUnbound},
    {82, "Unused82", CmdNoOp},
    {83, "Unused83", CmdNoOp},
    {84, "Unused84", CmdNoOp},
    {85, "Unused85", CmdUnbound},
    {86, "SaveData", CmdUnbound},
    {87, "DiscardPendingData", CmdUnbound},
    {88, "Unused88", CmdArgumentsOnly},
    {89, "Sound", CmdUnbound},
    {90, "SoundDelete", CmdUnbound},
    {91, "SoundInfo", CmdUnbound},
    {92, "DeclareText", CmdDeclareText},
    {93, "ScreenSettings", CmdUnbound},
    {94, "ScriptInfo", CmdScriptInfo},
    {95, "Task", CmdTask},
    {96, "TaskEnd", CmdTaskEnd},
    {97, "TaskInfo", CmdTaskInfo},
    {98, "ReadTextFile", CmdReadTextFile},
    {99, "Unused99", CmdArgumentsOnly},
    {100, "TrayIcon", CmdUnbound},
    {101, "Unused101", CmdArgumentsOnly},
    {102, "Array", CmdArray},
    {103, "VariableInfo", CmdVariableInfo},
    {104, "Wait", CmdWait},
    {105, "Window", CmdUnbound},
    {106, "HideWindow", CmdUnbound},
    {107, "WindowInfo", CmdUnbound},
    {108, "Text", CmdUnbound},
    {109, "CellSet", CmdUnbound},
    {110, "CellSetRelease", CmdUnbound},
    {111, "CellSetInfo", CmdUnbound},
    {112, "TextValue", CmdUnbound},
    {113, "Unused113", CmdUnbound},
    {114, "Unused114", CmdUnbound},
    {115, "Unused115", CmdUnbound},
    {116, "System", CmdSystem},
    {117, "Unused117", CmdUnbound},
    {118, "Unused118", CmdUnbound},
    {119, "Unused119", CmdUnbound},
    {120, "Unused120", CmdUnbound},
};

// Each check stands alone, so a wrong table fails with the message that
// names its fault.
constexpr bool SlotsInOrder() {
  for (size_t k = 0; k < std::size(kHandlerRows); ++k)
    if (kHandlerRows[k].slot != static_cast<int>(k)) return false;
  return true;
}
constexpr bool NamesMatchTheCommandTable() {
  for (const HandlerRow& row : kHandlerRows)
    if (row.slot < 0 || row.slot >= COMMAND_SLOT_COUNT || row.name != kStandardCommands[row.slot].name) return false;
  return true;
}
static_assert(std::size(kHandlerRows) == COMMAND_SLOT_COUNT, "one row per command slot");
static_assert(SlotsInOrder(), "row k binds slot k");
static_assert(NamesMatchTheCommandTable(), "each row names its slot as the command table does");

// What the interpreter indexes by slot.
constexpr std::array<CommandHandler, COMMAND_SLOT_COUNT> kHandlers = [] {
  std::array<CommandHandler, COMMAND_SLOT_COUNT> handlers{};
  for (int k = 0; k < COMMAND_SLOT_COUNT; ++k) handlers[k] = kHandlerRows[k].handler;
  return handlers;
}();

}  // namespace

void InstallCommandHandlers(InterpreterState* interpreter) { interpreter->handlers = kHandlers.data(); }

}  // namespace orv
