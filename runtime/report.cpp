// Numbered reports.
#include "runtime/report.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/console.h"
#include "platform/text.h"
#include "runtime/engine_text.h"
#include "runtime/message_texts.h"
#include "runtime/runtime_state.h"

namespace orv {
namespace {

ReportState& R() { return Runtime().reports; }

// Every numbered report funnels through here, and the result is always -1. The lock is recursive,
// so a report raised on the same thread from inside the position or dialog hook does not deadlock.
int Report(int32_t number, bool fatal, bool withPosition, std::initializer_list<MessageArg> args,
           std::string_view detailUtf8 = {}) {
  std::lock_guard<std::recursive_mutex> hold(R().lock);
  R().ErrorPositionScript.clear();
  R().ErrorPositionLine = 1;
  std::string script;
  int32_t line = 0;
  // A header is used only when the caller asks for one, the interpreter has installed its hook,
  // and the hook says a script is running.
  bool positioned = withPosition && R().currentPosition && R().currentPosition(&script, &line);

  // The header and the message are formatted apart: a script name is never
  // read as a format.
  std::string text;
  if (positioned) {
    text = FormatMessage(Sjis("[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n"), {script, line},
                         kReportBufferSize - 1);
    R().ErrorPositionScript = script;
    R().ErrorPositionLine = line;
  }
  // The header and the message are each cut on their own, and then the joined text is cut again.
  // For example, a 600-byte header plus a 700-byte message makes 1300 bytes, which is cut to 1023
  // without splitting a two-byte character.
  text += FormatMessage(GetMessageText(number), args, kReportBufferSize - 1);
  // The failing check's own words follow the message as a paragraph of
  // their own; like the script name they are never read as a format.
  if (!detailUtf8.empty()) text += "\n\n" + Sjis(detailUtf8);
  CutCp932(&text, kReportBufferSize - 1);

  // Only a fatal report raises the two flags. A warning never lowers them.
  if (fatal) {
    // A warning leaves a close that is already asked for in place.
    Runtime().QuitRequested = true;
    Runtime().FatalReported = true;
  }
  char header[64];
  // %06d pads the number, so number 100 prints as "000100".
  snprintf(header, sizeof header, "orvane: error %06d %s", number, fatal ? "fatal" : "warning");
  std::string headerLine = header;
  // The script name is held in CP932 and converted to UTF-8 for standard error.
  if (positioned) headerLine += " at " + platform::Cp932ToUtf8(script) + ":" + std::to_string(line);
  platform::WriteStderrBlock(headerLine, text);
  R().LastNumber = number;
  R().LastText = text;

  // Only the first report of a run reaches the user. Later ones go only to standard error and
  // LastText until ResetReports clears the flag.
  if (!R().ErrorDialogShown) {
    R().ErrorDialogShown = true;
    if (R().showDialog) {
      R().showDialog(text);
    } else if (!platform::IsHeadless()) {  // headless runs carry the text on standard error already
      if (R().ReportCaption.empty()) R().ReportCaption = "ORVANE Debug Info.";
      platform::CurrentDisplay()->messageBox(R().ReportCaption.c_str(), text, platform::MB_OK | platform::MB_ICONERROR);
    }
  }
  return -1;
}

}  // namespace

ReportState& Reports() { return R(); }
// The hooks are nulled as well, so the next report has no position and falls back to the message
// box.
void ResetReports() {
  ReportState& r = R();
  std::lock_guard<std::recursive_mutex> hold(r.lock);
  r.messages.clear();
  r.ReportCaption.clear();
  r.ErrorDialogShown = false;
  r.ErrorPositionScript.clear();
  r.ErrorPositionLine = 1;
  r.LastNumber = 0;
  r.LastText.clear();
  r.currentPosition = nullptr;
  r.showDialog = nullptr;
}

void SetMessageTable(MessageTable table) {
  std::lock_guard<std::recursive_mutex> hold(R().lock);
  R().messages = std::move(table);
}

// The built-in texts are checked without the lock because they are constant. In the title's table,
// the first entry with the number wins.
std::string GetMessageText(int32_t number) {
  if (const char* text = BuiltInMessageText(number)) return Sjis(text);
  {
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    for (const auto& [n, text] : R().messages)
      if (n == number) return text;
  }
  if (const char* text = FallbackMessageText(number)) return Sjis(text);
  return Sjis(InternalErrorText());
}

int ReportError(int32_t number, bool fatal, std::initializer_list<MessageArg> args) {
  return Report(number, fatal, false, args);
}

int ReportScriptError(int32_t number, bool fatal, std::initializer_list<MessageArg> args) {
  return Report(number, fatal, true, args);
}

int ReportErrorDetail(int32_t number, bool fatal, std::initializer_list<MessageArg> args, std::string_view detailUtf8) {
  return Report(number, fatal, false, args, detailUtf8);
}

// The text gets the same cut as a report's text and is passed as plain text, never as a format.
int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932, uint32_t style) {
  std::string text(textCp932);
  CutCp932(&text, kReportBufferSize - 1);
  return platform::CurrentDisplay()->messageBox(captionCp932, text, style);
}

}  // namespace orv
