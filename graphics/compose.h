// Composition of the layer tree on the CPU: a window's display set brought
// up to date inside its dirty rectangle each frame, a single set composed at
// once for a command that needs its pixels, and the per-frame tone and
// saturation buffer of a layer.
#pragma once

#include <unordered_map>

#include "graphics/blend_tables.h"
#include "graphics/layers.h"

namespace orv {

// What an adjusted buffer was made for: the record's fields cannot say when
// a command replaced the pixels at another size in the same frame.
struct AdjustedInfo {
  const uint8_t* buffer = nullptr;
  int32_t width = 0, height = 0;
  uint32_t tone = TONE_NEUTRAL;
  int32_t saturation = SATURATION_NEUTRAL;
};

// Composition's section of the engine state block: the frame's bookkeeping.
struct ComposeState {
  bool composed[kWindowCount] = {};  // ComposeWindow took the window this frame
  // What each record's adjusted buffer was made for.
  std::unordered_map<const LayerRecord*, AdjustedInfo> adjusted;
};

// Composition's section of the engine state block.
extern ComposeState* g_composeSection;
inline ComposeState& Composition() { return *g_composeSection; }

// The frame tick's composition of one window (0-3): nothing for a window
// without a visible display set, or whose set has not changed; otherwise the
// set's visible layers are drawn, bottom to top, into its buffer inside its
// dirty rectangle. 0, or -1 after a report (the window's failure).
int ComposeWindow(int window);

// Composes `set` into its own buffer now (nested sets included, each into
// its own buffer, and drawn as images). Draws only when the set's compose
// flag is set; callers set it and make the whole set dirty first. 0, or -1
// after a report.
int ComposeNow(NameNode* set);

// True once ComposeWindow took the window this frame (a window with a
// visible display set); cleared by ResetComposeFrame.
bool WindowComposedThisFrame(int window);

// The end-of-frame reset: the layer tree's counts, flags and presented
// areas, and the windows' composed marks.
void ResetComposeFrame();

// Points the display buffer at the pixels, or at the adjusted copy while
// tone or saturation is not neutral. The copy is made from the pixels once
// per frame and reused for the rest of it. 0; -1 without pixels; -2 after a
// report (100010 too wide, 104030 out of memory).
int PrepareDisplayBuffer(LayerRecord* record, std::string_view name);

// The frame tick's hooks for composition and the end-of-frame reset.
void InstallComposeHooks();

}  // namespace orv
