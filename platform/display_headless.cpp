// Headless display: no window, no device, every box written to standard
// error and answered with its default at once.
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/text.h"

namespace orv::platform {
namespace {

bool HeadlessInit() { return true; }
void HeadlessShutdown() {}
void HeadlessPump() {}

int32_t HeadlessMessageBox(const char* caption, std::string_view text, uint32_t style) {
  std::string header = "orvane: message";
  std::string cap = caption ? Cp932ToUtf8(caption) : std::string(kDefaultCaption);
  if (!cap.empty()) header += " " + cap;
  WriteStderrBlock(header, text);
  return DefaultAnswer(style);
}

// A desktop of the common size, so layouts that depend on it are stable.
DesktopInfo HeadlessDesktop() { return DesktopInfo{1920, 1080, 32, 60}; }

}  // namespace

const DisplayBackend kHeadlessDisplay = {"headless",   HeadlessInit,       HeadlessShutdown,
                                         HeadlessPump, HeadlessMessageBox, HeadlessDesktop};

int32_t DefaultAnswer(uint32_t style) {
  switch (style & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDNO;
    default:
      return IDOK;
  }
}

}  // namespace orv::platform
