// Numbered reports and plain message boxes. A report composes its text
// (with the script file and line when a script is running), writes the
// standard-error line, decides whether the engine closes, and shows the
// first report of the run to the user.
//
// ove.obn: compiled-file header (record count M at offset 8), then from
// offset 16 M records of {int32 message number, NUL-terminated text}.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "script/message_format.h"

namespace orv {

inline constexpr size_t kMaxMessages = 256;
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

// A plain, unnumbered notice (MB_OK | MB_SYSTEMMODAL unless style says
// otherwise). A null caption takes the system's default. Texts are CP932;
// the text is shown as it is, never used as a format. Returns the answer.
int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932,
                       uint32_t style = platform::MB_OK | platform::MB_SYSTEMMODAL);

// CP932 bytes of a UTF-8 text written in the source (the engine's own texts).
std::string Sjis(std::string_view utf8);

using MessageTable = std::vector<std::pair<int32_t, std::string>>;

// Parses an ove.obn image: at most 256 records are kept. 0, or -1 when a
// record runs past the end of the file.
int ParseMessageFile(const uint8_t* bytes, uint64_t size, MessageTable* out);
std::vector<uint8_t> BuildMessageFile(const MessageTable& messages);
// Start of the script machine: reads ovbin\ove.obn. 0 or -1 (reported).
int LoadErrorMessages();

struct ReportState {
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
void ResetReports();

}  // namespace orv
