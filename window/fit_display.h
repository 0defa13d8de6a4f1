// Window-independent screen geometry: the displayed picture size for the
// scale variants, the picture's offset inside the client area, and the
// full-screen resolution picked by aspect ratio.
#pragma once

#include <cstdint>

namespace orv {

struct DisplaySize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const DisplaySize&) const = default;
};

// How the picture fills a client larger or smaller than the game.
enum ScaleVariant : uint8_t {
  SCALE_UNSCALED = 0,  // the game size, centred
  SCALE_FIT = 1,       // inside the client, aspect kept
  SCALE_FILL = 2,      // covers the client, aspect kept, cut
  SCALE_STRETCH = 3,   // exactly the client
};

struct FitRequest {
  int32_t gameWidth = 0, gameHeight = 0;
  int32_t clientWidth = 0, clientHeight = 0;
  int32_t monitorWidth = 0, monitorHeight = 0;
  uint8_t variant = SCALE_FIT;
  bool maximised = false;  // a maximised normal window always fits inside
  DisplaySize previous;    // kept for an unknown variant
};

// The displayed size for the request. A result (other than a fill) wider or
// higher than the monitor becomes half the monitor size.
DisplaySize FitDisplaySize(const FitRequest& r);

struct PictureOffset {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PictureOffset&) const = default;
};

// Where the displayed picture sits in window 0's client: centred (half the
// free space, truncating toward zero, negative when the picture is cut) in
// full screen or when maximised, else at the origin.
PictureOffset PictureOffsetFor(int32_t clientWidth, int32_t clientHeight, DisplaySize display, bool centred);

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
};

// The full-screen resolution with the aspect search on: the smallest mode
// of the monitor's aspect ratio (width * 1000 / height) at least the game
// size and of the configured depth; the monitor size when none qualifies.
DisplaySize PickFullScreenMode(const DisplayMode* modes, int32_t modeCount, int32_t monitorWidth, int32_t monitorHeight,
                               int32_t gameWidth, int32_t gameHeight, int32_t bits);

}  // namespace orv
