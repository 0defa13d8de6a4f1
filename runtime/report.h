// Numbered reports and plain message boxes. A report composes its text
// (with the script file and line when a script is running), writes the
// standard-error line, decides whether the engine closes, and shows the
// first report of the run to the user.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/message_file.h"
#include "platform/display.h"
#include "runtime/engine_text.h"
#include "runtime/message_format.h"

namespace orv {

inline constexpr size_t kReportBufferSize = 1024;

// The text for a message number: a built-in text first, then the message
// file, then the engine's fallback texts, else the internal-error text. CP932.
std::string GetMessageText(int32_t number);

// Reports number with typed arguments. A fatal report requests the close
// and marks the run failed; a warning changes neither. Returns -1 (the value
// a failing routine passes on after reporting).
int ReportError(int32_t number, bool fatal, std::initializer_list<MessageArg> args = {});
// The same, headed by the running script's name and line when there is one.
int ReportScriptError(int32_t number, bool fatal, std::initializer_list<MessageArg> args = {});
// ReportError followed by the failing check's own words (UTF-8), as a
// paragraph of their own after the message: which file, which field, which
// offset. Loaders pass on what their parser found, so that every kind of
// damage keeps its number and still says what is wrong.
int ReportErrorDetail(int32_t number, bool fatal, std::initializer_list<MessageArg> args, std::string_view detailUtf8);

// A plain, unnumbered notice (MB_OK | MB_SYSTEMMODAL unless style says
// otherwise). A null caption takes the system's default. Texts are CP932;
// the text is shown as it is, never used as a format. Returns the answer.
int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932,
                       uint32_t style = platform::MB_OK | platform::MB_SYSTEMMODAL);

// Installs the title's message texts (the script machine reads them from
// ove.obn when it starts).
void SetMessageTable(MessageTable table);

// The reporter's part of the runtime section.
struct ReportState {
  // Reports come from the tick, start-up and the sound thread; they
  // serialise on a lock of their own, never EngineLock, so a thread holding
  // EngineLock can report.
  std::recursive_mutex lock;
  MessageTable messages;
  std::string ReportCaption;  // CP932; empty until first use: "ORVANE Debug Info."
  bool ErrorDialogShown = false;
  // The last report's position (none: empty name, line 1).
  std::string ErrorPositionScript;
  int32_t ErrorPositionLine = 1;
  int32_t LastNumber = 0;
  std::string LastText;  // CP932, as shown
  // Where a script is running now; set by the interpreter. False: none.
  bool (*currentPosition)(std::string* script, int32_t* line) = nullptr;
  // The error dialog; until it exists the first report is a message box.
  void (*showDialog)(std::string_view textCp932) = nullptr;
};
ReportState& Reports();
// Forgets the messages, the last report and the dialog state (program
// entry, and tests).
void ResetReports();

}  // namespace orv
