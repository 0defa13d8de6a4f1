// Numbered reports and plain message boxes. A report composes its text,
// writes the standard-error line, decides whether the engine closes, and
// shows the first report of the run to the user.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "script/message_format.h"

namespace orv {

// The text for a message number: built-in texts first, then the message
// table, else the internal-error text. CP932.
std::string GetMessageText(int32_t number);

// Reports number with typed arguments. A fatal report requests the close and
// marks the run failed; a warning changes neither. Returns -1 (the value a
// failing routine passes on after reporting).
int ReportError(int32_t number, bool fatal, std::initializer_list<MessageArg> args = {});

// A plain, unnumbered notice (MB_OK | MB_SYSTEMMODAL unless style says
// otherwise). A null caption takes the system's default. Texts are CP932;
// the text is shown as it is, never used as a format. Returns the answer.
int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932,
                       uint32_t style = platform::MB_OK | platform::MB_SYSTEMMODAL);

// CP932 bytes of a UTF-8 text written in the source (the engine's own texts).
std::string Sjis(std::string_view utf8);

struct ReportState {
  std::string ReportCaption;  // CP932; empty until first use: "ORVANE Debug Info."
  bool ErrorDialogShown = false;
  int32_t LastNumber = 0;
  std::string LastText;  // CP932, as shown
};
ReportState& Reports();
void ResetReports();

}  // namespace orv
