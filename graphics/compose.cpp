// Composition of the layer tree: the cover search, clearing and drawing of
// a set's dirty area, nested sets (drawn straight into the window's set, or
// composed into their own buffers and drawn as images), rule fades and the
// per-frame adjusted buffer.
#include "graphics/compose.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

#include "graphics/blend_tables.h"
#include "graphics/compose_rows.h"
#include "graphics/layers.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"

namespace orv {

ComposeState* g_composeSection = nullptr;

namespace {

// Pixels with their row stride and the part of them that is drawn.
struct PixelView {
  const uint8_t* pixels = nullptr;
  int64_t stride = 0;
  int32_t width = 0, height = 0;
};

// Script positions may be any 64-bit value, the lowest included.
int64_t Negated(int64_t v) {
  return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

bool EmptyRect(const LayerRect& r) { return r.left > r.right || r.top > r.bottom; }

LayerRect Intersect(const LayerRect& a, const LayerRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

LayerRect Unite(const LayerRect& a, const LayerRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The pixel buffer as allocated: buffer sizes, and enough bytes for them.
bool OwnPixels(const LayerRecord* r, PixelView* out) {
  if (!r->pixels || r->bufferWidth <= 0 || r->bufferHeight <= 0) return false;
  const uint64_t need = static_cast<uint64_t>(r->bufferWidth) * 4 * static_cast<uint64_t>(r->bufferHeight);
  if (r->pixelBytes < need) return false;
  out->pixels = r->pixels.get();
  out->stride = int64_t{r->bufferWidth} * 4;
  out->width = r->bufferWidth;
  out->height = r->bufferHeight;
  return true;
}

// What composition reads of a layer: its display buffer, limited to the
// image size. False when there is nothing safe to read.
bool DisplayView(const LayerRecord* r, PixelView* out) {
  PixelView own;
  if (!OwnPixels(r, &own) || r->width <= 0 || r->height <= 0) return false;
  if (r->displayBuffer == r->pixels.get()) {
    *out = own;
  } else {
    const auto& adjusted = Composition().adjusted;
    auto it = adjusted.find(r);
    if (!r->adjusted || r->displayBuffer != r->adjusted.get() || it == adjusted.end() ||
        it->second.buffer != r->adjusted.get() || it->second.width != own.width || it->second.height != own.height)
      return false;
    *out = own;
    out->pixels = r->adjusted.get();
  }
  out->width = std::min(out->width, r->width);
  out->height = std::min(out->height, r->height);
  return true;
}

bool ToneNeutral(const LayerRecord* r) { return (r->tone & 0xFFFFFFu) == TONE_NEUTRAL; }

struct Walk {
  int window = -1;  // -1: no window (ComposeNow)
  bool immediate = false;
  LayerRecord* windowSet = nullptr;  // the target under DirectComposition
  WorkerPool* pool = nullptr;
};

// The layer a child's rule-layer name gives, or null (no rule).
LayerRecord* RuleLayer(const LayerRecord* child) {
  if (child->ruleLayerName.empty()) return nullptr;
  ResolvedPath path = ResolveLayerPath(child->ruleLayerName, false, 0);
  if (path.error != 0) return nullptr;
  return RecordOf(FindNode(Layers().tree, path.path, NODE_LEAF));
}

// A child that ends the downward search: drawn as one opaque normal image
// over the whole dirty area. A set child qualifies only when it is drawn as
// an image (not under DirectComposition), and then without alpha.
bool IsCover(const NameNode* c, const LayerRecord* r, const LayerRect& dirty, bool direct) {
  if (r->visible != 1 || r->blendMode != BLEND_NORMAL || r->opacity < 256 || r->spriteKind != SPRITE_NONE) return false;
  if (!r->ruleLayerName.empty() && r->ruleProgress < 256) return false;
  if (c->kind == NODE_SET) {
    if (direct) return false;
  } else if (r->hasAlpha != 0) {
    return false;
  }
  PixelView v;
  if (!OwnPixels(r, &v) || r->width <= 0 || r->height <= 0) return false;
  const int64_t w = std::min(r->width, v.width), h = std::min(r->height, v.height);
  return r->x <= dirty.left && r->y <= dirty.top && SaturatingAdd(r->x, w - 1) >= dirty.right &&
         SaturatingAdd(r->y, h - 1) >= dirty.bottom;
}

int32_t JobFor(const LayerRecord* r, bool rule) {
  const bool fading = rule && r->ruleProgress < 256;
  if (r->hasAlpha != 0) return fading ? JOB_ALPHA_RULE : JOB_ALPHA;
  return fading ? JOB_RULE : JOB_OPAQUE;
}

// The stripes of consecutive children of one set, drawn into its target
// together and band by band, so the target is read and written once rather
// than once per child. Flushed before anything else touches the target or
// reads what was drawn (a nested set, a report, the end of the set).
struct StripeBatch {
  std::vector<ComposeStripe> stripes;
  std::deque<std::array<int32_t, 256>> ruleTables;  // stable while stripes point at them

  void Flush(WorkerPool* pool) {
    if (!stripes.empty()) ComposeStripeList(pool, stripes.data(), static_cast<int32_t>(stripes.size()));
    stripes.clear();
    ruleTables.clear();
  }
};

// Adds one child (area `clip` of the target, in target pixels) whose
// top-left corner lies at (left, top) of the target to the batch.
int DrawChild(const Walk& walk, StripeBatch* batch, const NameNode* node, LayerRecord* r, uint8_t* target,
              int64_t targetStride, const LayerRect& clip, int64_t left, int64_t top) {
  LayerRecord* rule = RuleLayer(r);
  int prepared = PrepareDisplayBuffer(r, node->name);
  if (prepared == -2) return -1;
  PixelView src;
  if (prepared != 0 || !DisplayView(r, &src)) return 0;
  const int32_t job = JobFor(r, rule != nullptr);
  PixelView ruleView;
  int32_t* ruleTable = nullptr;
  const bool ruleJob = job == JOB_RULE || job == JOB_ALPHA_RULE;
  if (ruleJob) {
    if (rule->width != r->width || rule->height != r->height) {
      batch->Flush(walk.pool);  // the layers below this one are drawn before the report
      const std::string ruleName = r->ruleLayerName;
      return ReportScriptError(
          100310, true,
          {std::string_view(node->name), r->width, r->height, std::string_view(ruleName), rule->width, rule->height});
    }
    // The fade reads the rule layer's own pixels, whatever its tone.
    if (!OwnPixels(rule, &ruleView)) return 0;
    src.width = std::min(src.width, ruleView.width);
    src.height = std::min(src.height, ruleView.height);
    ruleTable = batch->ruleTables.emplace_back().data();
    BuildRuleTable(ruleTable, r->opacity, r->ruleProgress, r->ruleSoftness);
  }
  // The drawn part of the source, then in target co-ordinates.
  LayerRect area{left, top, SaturatingAdd(left, int64_t{src.width} - 1), SaturatingAdd(top, int64_t{src.height} - 1)};
  LayerRect box = Intersect(area, clip);
  if (EmptyRect(box)) return 0;
  const int64_t sx = box.left - left, sy = box.top - top;
  ComposeStripe s{};
  s.job = job;
  s.mode = r->blendMode < BLEND_MODE_COUNT ? int32_t{r->blendMode} : int32_t{BLEND_NORMAL};
  s.opacity = r->opacity;
  s.dst = target + box.top * targetStride + box.left * 4;
  s.dstStride = targetStride;
  s.src = src.pixels + sy * src.stride + sx * 4;
  s.srcStride = src.stride;
  if (ruleJob) {
    s.rule = ruleView.pixels + sy * ruleView.stride + sx * 4;
    s.ruleStride = ruleView.stride;
    s.ruleTable = ruleTable;
  }
  s.rows = static_cast<int32_t>(box.bottom - box.top + 1);
  s.count = static_cast<int32_t>(box.right - box.left + 1);
  s.targetRow = static_cast<int32_t>(box.top);
  batch->stripes.push_back(s);
  return 0;
}

// `outer` is the part of the target the caller may draw into (target
// co-ordinates); (ox, oy) places this set's pixel (0, 0) in the target.
int ComposeSetAt(const Walk& walk, NameNode* node, bool nested, int depth, int64_t ox, int64_t oy, LayerRect clip,
                 const LayerRect& outer) {
  LayerRecord* set = RecordOf(node);
  if (!set) return 0;
  const bool direct = walk.window >= 0 && !walk.immediate;
  LayerRecord* targetRecord = direct ? walk.windowSet : set;
  if (!targetRecord) return 0;
  const bool passThrough = direct && (set->width == 0 || set->height == 0);
  PixelView targetView;
  if (!OwnPixels(targetRecord, &targetView)) return 0;
  if (!passThrough) {
    PixelView own;
    if (!OwnPixels(set, &own)) return 0;
  }
  set->hasAlpha = (direct || !nested) ? 1 : 0;
  if (!passThrough && !(direct && depth > 0) && set->composeFlag == 0) return 0;
  if (!direct) ox = oy = 0;  // each set is drawn into its own buffer

  const LayerRect whole{0, 0, int64_t{set->width} - 1, int64_t{set->height} - 1};
  LayerRect dirty = outer;  // in this set's co-ordinates unless pass-through
  if (!passThrough) {
    // A nested set also redraws what its parent redraws over it; the top
    // call keeps to what was marked (within the set).
    if (set->dirtyCount == 0 || EmptyRect(set->dirty))
      set->dirty = clip;
    else
      set->dirty = depth > 0 ? Unite(set->dirty, clip) : Intersect(set->dirty, clip);
    set->dirty = Intersect(set->dirty, whole);
    if (!EmptyRect(set->dirty)) set->presented = Unite(set->presented, set->dirty);
    if (set->wholeArea) {
      set->wholeArea = 0;
      set->presented = whole;
    }
    dirty = set->dirty;
    if (EmptyRect(dirty)) return 0;
  }
  // Where this set's children may draw, in target co-ordinates.
  LayerRect drawArea = outer;
  if (!passThrough) {
    LayerRect moved = dirty;
    moved.Move(ox, oy);
    drawArea = Intersect(moved, direct ? outer : whole);
  }
  const LayerRect targetWhole{0, 0, int64_t{targetView.width} - 1, int64_t{targetView.height} - 1};
  drawArea = Intersect(drawArea, targetWhole);
  if (EmptyRect(drawArea)) return 0;
  uint8_t* target = targetRecord->pixels.get();

  NameNode* start = node->firstChild;
  bool covered = false;
  if (!passThrough) {
    for (NameNode* c = node->lastChild; c; c = c->previous) {
      LayerRecord* r = RecordOf(c);
      if (r && IsCover(c, r, dirty, direct)) {
        start = c;
        covered = true;
        break;
      }
    }
  }
  if (!covered && !(direct && depth > 0)) {
    const size_t bytes = static_cast<size_t>(drawArea.right - drawArea.left + 1) * 4;
    for (int64_t y = drawArea.top; y <= drawArea.bottom; ++y)
      std::memset(target + y * targetView.stride + drawArea.left * 4, 0, bytes);
  }

  StripeBatch batch;
  for (NameNode* c = start; c; c = c->next) {
    LayerRecord* r = RecordOf(c);
    if (!r || r->visible == 0) continue;  // a hidden set is not even composed
    const int64_t cx = SaturatingAdd(ox, r->x), cy = SaturatingAdd(oy, r->y);
    if (c->kind == NODE_SET) {
      batch.Flush(walk.pool);
      LayerRect childClip{0, 0, int64_t{r->width} - 1, int64_t{r->height} - 1};
      if (!passThrough) {
        LayerRect over = dirty;
        over.Move(Negated(r->x), Negated(r->y));
        childClip = Intersect(childClip, over);
      }
      const bool zeroSized = r->width == 0 || r->height == 0;
      if (EmptyRect(childClip) && !(direct && zeroSized)) continue;
      if (ComposeSetAt(walk, c, true, depth + 1, cx, cy, childClip, drawArea) != 0) return -1;
      if (direct) continue;
    }
    if (r->opacity <= 0 || r->spriteKind != SPRITE_NONE) continue;
    if (!r->ruleLayerName.empty() && r->ruleProgress <= 0) continue;
    if (!passThrough) {
      LayerRect area{r->x, r->y, SaturatingAdd(r->x, int64_t{r->width} - 1),
                     SaturatingAdd(r->y, int64_t{r->height} - 1)};
      if (EmptyRect(Intersect(area, dirty))) continue;
    }
    if (DrawChild(walk, &batch, c, r, target, targetView.stride, drawArea, cx, cy) != 0) {
      batch.Flush(walk.pool);
      return -1;
    }
  }
  batch.Flush(walk.pool);
  return 0;
}

}  // namespace

int PrepareDisplayBuffer(LayerRecord* record, std::string_view name) {
  PixelView own;
  if (!OwnPixels(record, &own)) return -1;
  const bool tone = !ToneNeutral(record);
  const bool saturation = record->saturation != SATURATION_NEUTRAL;
  if (!tone && !saturation) {
    record->displayBuffer = record->pixels.get();
    return 0;
  }
  // The stamp is the frame counter plus one, so a fresh record's 0 never
  // passes for this frame's copy.
  const int64_t stamp = static_cast<int64_t>(Runtime().FrameCount) + 1;
  AdjustedInfo& info = Composition().adjusted[record];
  if (record->adjusted && record->adjustedStamp == stamp && info.buffer == record->adjusted.get() &&
      info.width == own.width && info.height == own.height && info.tone == record->tone &&
      info.saturation == record->saturation) {
    record->displayBuffer = record->adjusted.get();
    return 0;
  }
  std::unique_ptr<uint8_t[]> fresh;
  uint64_t bytes = 0;
  if (AllocPixels(&fresh, &bytes, own.width, own.height, false, name, false) != 0) {
    record->displayBuffer = record->pixels.get();
    return -2;
  }
  uint8_t lut[3][256];
  if (tone) BuildToneTable(record->tone, lut);
  const size_t rowPixels = static_cast<size_t>(own.width);
  for (int64_t y = 0; y < own.height; ++y) {
    const uint8_t* from = own.pixels + y * own.stride;
    uint8_t* to = fresh.get() + y * own.stride;
    if (tone) {
      ToneAdjustRow(to, from, rowPixels, lut);
      from = to;
    }
    if (saturation) SaturationAdjustRow(to, from, rowPixels, record->saturation);
  }
  record->adjusted = std::move(fresh);
  record->adjustedStamp = stamp;
  info = {record->adjusted.get(), own.width, own.height, record->tone, record->saturation};
  record->displayBuffer = record->adjusted.get();
  return 0;
}

int ComposeWindow(int window) {
  if (window < 0 || window >= kWindowCount) return 0;
  NameNode* node = Layers().tree.displaySet[window];
  LayerRecord* set = RecordOf(node);
  if (!set || set->visible == 0) return 0;
  Composition().composed[window] = true;
  if (set->changed == 0) return 0;
  // No sprite device on this platform: the GPU path never applies.
  Walk walk;
  walk.window = window;
  walk.windowSet = set;
  walk.pool = &Runtime().workers;
  const LayerRect whole{0, 0, int64_t{set->width} - 1, int64_t{set->height} - 1};
  return ComposeSetAt(walk, node, false, 0, 0, 0, whole, whole) == 0 ? 0 : -1;
}

int ComposeNow(NameNode* set) {
  LayerRecord* r = RecordOf(set);
  if (!r) return 0;
  Walk walk;
  walk.immediate = true;
  walk.pool = &Runtime().workers;
  const LayerRect whole{0, 0, int64_t{r->width} - 1, int64_t{r->height} - 1};
  return ComposeSetAt(walk, set, true, 0, 0, 0, whole, whole) == 0 ? 0 : -1;
}

bool WindowComposedThisFrame(int window) {
  return window >= 0 && window < kWindowCount && Composition().composed[window];
}

void ResetComposeFrame() {
  ResetLayerFrame();
  ComposeState& cs = Composition();
  std::fill(std::begin(cs.composed), std::end(cs.composed), false);
  // Entries of freed records linger (a reused address never matches its
  // buffer); forgetting all of them only costs one recomputation.
  if (cs.adjusted.size() > 4096) cs.adjusted.clear();
}

void InstallComposeHooks() {
  FrameHooks& h = Runtime().hooks;
  h.composeWindow = ComposeWindow;
  h.resetChangedRegions = ResetComposeFrame;
}

}  // namespace orv
