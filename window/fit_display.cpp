// Display-size fitting for the scale variants, the picture offset and the
// full-screen mode choice.
#include "window/fit_display.h"

#include <algorithm>
#include <limits>

namespace orv {

namespace {

// a * b / c in 64 bits with a zero divisor counting as 1, clamped to 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  const int64_t v = int64_t{a} * b / (c == 0 ? 1 : c);
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Width per height times 1000, truncated: 1920x1080 and 1280x720 both give 1777, so sizes of one
// ratio compare equal; zero height gives 0.
int64_t AspectCode(int32_t w, int32_t h) { return h == 0 ? 0 : int64_t{w} * 1000 / h; }

}  // namespace

DisplaySize FitDisplaySize(const FitRequest& r) {
  // The client is "wider" than the game when its height is the limiting side.
  const double gameWidth = r.gameWidth == 0 ? 1.0 : r.gameWidth;
  // Compares the client height with the height the game would reach at the client's width; for
  // game 640x480 in client 1920x1080, 1920*480/640 = 1440 and 1080 <= 1440, so fit takes byHeight,
  // 1440x1080.
  const bool wider = r.clientHeight <= static_cast<double>(r.clientWidth) * r.gameHeight / gameWidth;
  const DisplaySize byHeight{MulDiv(r.gameWidth, r.clientHeight, r.gameHeight), r.clientHeight};
  const DisplaySize byWidth{r.clientWidth, MulDiv(r.gameHeight, r.clientWidth, r.gameWidth)};

  // A maximised window always fits, whatever variant was asked for.
  const uint8_t variant = r.maximised ? uint8_t{SCALE_FIT} : r.variant;
  DisplaySize d;
  switch (variant) {
    case SCALE_UNSCALED:
      d = {r.gameWidth, r.gameHeight};
      break;
    case SCALE_FIT:
      d = wider ? byHeight : byWidth;
      break;
    case SCALE_FILL:
      // Fill returns before the monitor check below, so its cut size may pass the monitor.
      return wider ? byWidth : byHeight;
    case SCALE_STRETCH:
      d = {r.clientWidth, r.clientHeight};
      break;
    default:
      return r.previous;
  }
  // Integer halves: a 1366x768 monitor gives 683x384.
  if (d.width > r.monitorWidth || d.height > r.monitorHeight) d = {r.monitorWidth / 2, r.monitorHeight / 2};
  return d;
}

PictureOffset PictureOffsetFor(int32_t clientWidth, int32_t clientHeight, DisplaySize display, bool centred) {
  if (!centred) return {};
  // The subtraction is done in 64 bits, and the offset goes negative when the picture is larger
  // than the client.
  return {static_cast<int32_t>((int64_t{clientWidth} - display.width) / 2),
          static_cast<int32_t>((int64_t{clientHeight} - display.height) / 2)};
}

DisplaySize PickFullScreenMode(const DisplayMode* modes, int32_t modeCount, int32_t monitorWidth, int32_t monitorHeight,
                               int32_t gameWidth, int32_t gameHeight, int32_t bits) {
  const int64_t aspect = AspectCode(monitorWidth, monitorHeight);
  DisplaySize best{monitorWidth, monitorHeight};
  bool found = false;
  for (int32_t i = 0; modes && i < modeCount; ++i) {
    const DisplayMode& m = modes[i];
    if (m.bits != bits || m.width < gameWidth || m.height < gameHeight || m.height <= 0) continue;
    if (AspectCode(m.width, m.height) != aspect) continue;
    // Smallest width wins and, at equal width, the smaller height; with no match, best stays the
    // monitor size.
    if (!found || m.width < best.width || (m.width == best.width && m.height < best.height)) {
      best = {m.width, m.height};
      found = true;
    }
  }
  return best;
}

}  // namespace orv
