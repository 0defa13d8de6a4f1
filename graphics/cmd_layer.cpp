// CmdLayer (slot 1): creates layers and sets, loads images into layers and
// changes every layer attribute; CmdDeleteLayer (slot 3) deletes a layer or
// a set with its contents.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "graphics/commands.h"
#include "graphics/compose.h"
#include "graphics/layers.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"

namespace orv {
namespace {

constexpr int64_t kToneLimit = 0x1000000;

int Fail(int32_t number, std::initializer_list<MessageArg> args = {}) { return ReportScriptError(number, true, args); }

std::string Text(int j) { return std::string(ArgText(j), ArgTextLength(j)); }

// Argument j applied to current with its operator and bounds.
int64_t Op(int j, int64_t current, int64_t lo = NO_LOWER_BOUND, int64_t hi = NO_UPPER_BOUND) {
  return ApplyArgOperator(ArgOperator(j), current, ArgInteger(j), lo, hi);
}

// Stores v into field; true when the stored value changed.
template <typename T>
bool Store(T& field, int64_t v) {
  const T next = static_cast<T>(v);
  if (next == field) return false;
  field = next;
  return true;
}

int64_t Times100(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) * 100u); }

std::string Capped(std::string s) {
  if (s.size() > LAYER_NAME_CAPACITY) s.resize(LAYER_NAME_CAPACITY);
  return s;
}

// Resolves a text argument naming another layer (no number joined).
NameNode* FindLayerNamed(const std::string& name, ResolvedPath* out) {
  *out = ResolveLayerPath(name, false, 0);
  if (out->error) return nullptr;
  return FindNode(Layers().tree, out->path, NODE_LEAF);
}

// Step 5: the mask's blue bytes become this layer's alpha.
int ApplyMask(LayerRecord* r, const LayerRecord* mask) {
  if (mask->width != r->width || mask->height != r->height) {
    ShowMessageBox("", Sjis("レイヤ画像とマスクレイヤ画像のサイズが異なります。"));
    Runtime().QuitRequested = true;
    return -1;
  }
  const uint64_t bytes =
      static_cast<uint64_t>(std::max(r->width, 0)) * 4 * static_cast<uint64_t>(std::max(r->height, 0));
  const uint8_t* from = mask->displayBuffer;
  if (!from || bytes > mask->pixelBytes || bytes > r->pixelBytes) return 0;
  for (uint8_t* to : {r->pixels.get(), r->adjusted.get()}) {
    if (!to) continue;
    for (uint64_t k = 0; k < bytes; k += 4) to[k + 3] = from[k];
  }
  r->hasAlpha = 1;
  return 0;
}

// Step 8: a set's new size; the buffer follows it.
int ResizeSet(NameNode* node, const std::string& path) {
  LayerRecord* r = RecordOf(node);
  MarkSetDirty(node);
  const int64_t w64 = ArgGiven(9) ? ArgInteger(9) : r->width;
  const int64_t h64 = ArgGiven(10) ? ArgInteger(10) : r->height;
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(w64, INT32_MIN, INT32_MAX));
  const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(h64, INT32_MIN, INT32_MAX));
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bytes = 0;
  if (AllocPixels(&buffer, &bytes, w, h, false, path) != 0) return -1;
  SetLayerPixels(r, std::move(buffer), bytes, w, h);
  if (w > 0 && h > 0) {
    r->composeFlag = 1;
    r->wholeArea = 1;
    r->dirty = {0, 0, int64_t{w} - 1, int64_t{h} - 1};
    MarkSetDirty(node);
    // The set's pixels are whole again before the command returns, so a
    // command that reads them in the same frame sees its children.
    if (ComposeNow(node) != 0) return -1;
  }
  return 0;
}

// Step 9: the loaded image placed top-left on opaque black of the given size.
int FitLayer(NameNode* node, const std::string& path) {
  LayerRecord* r = RecordOf(node);
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(ArgInteger(9), INT32_MIN, INT32_MAX));
  const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(ArgInteger(10), INT32_MIN, INT32_MAX));
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bytes = 0;
  if (AllocPixels(&buffer, &bytes, w, h, false, path, false) != 0) return -1;
  const uint32_t black = 0xFF000000u;
  const uint64_t stride = static_cast<uint64_t>(w) * 4;
  for (uint64_t k = 0; k < stride * static_cast<uint64_t>(h); k += 4) std::memcpy(buffer.get() + k, &black, 4);
  if (r->pixels) {
    const uint64_t copyW = static_cast<uint64_t>(std::min(w, r->bufferWidth)) * 4;
    const int32_t copyH = std::min(h, r->bufferHeight);
    const uint64_t oldStride = static_cast<uint64_t>(r->bufferWidth) * 4;
    for (int32_t y = 0; y < copyH; ++y) std::memcpy(buffer.get() + stride * y, r->pixels.get() + oldStride * y, copyW);
  }
  SetLayerPixels(r, std::move(buffer), bytes, w, h);
  MarkLayerDirty(node);
  return 0;
}

}  // namespace

int8_t CmdLayer() {
  if (PrepareArguments() != 0) return -1;
  LayerState& layers = Layers();
  const std::string name = Text(0);

  // 1. The node.
  const ResolvedPath rp = ResolveLayerPath(name, ArgGiven(1), ArgInteger(1));
  if (rp.error) return static_cast<int8_t>(Fail(rp.error, {rp.joined}));
  NameNode* node = FindNode(layers.tree, rp.path, rp.kind);
  if (node == &layers.tree.root) return 0;  // the root is no script's to change
  bool changed = false;

  // 2. The priority.
  bool hasPriority = false;
  int64_t priority = 0;
  if (ArgGiven(6)) {
    priority = Op(6, node ? node->priority : 1, 1);
    hasPriority = true;
    if (node) {
      // Even an unchanged priority moves the node behind its equals.
      changed |= node->priority != priority;
      ReprioritiseNode(node, priority);
    }
  } else if (ArgGiven(1)) {
    priority = ArgInteger(1);
    hasPriority = true;
  }

  // 3. A node that does not exist yet.
  bool createdSet = false;
  if (!node) {
    if (rp.kind == NODE_LEAF) {
      if (!ArgGiven(46) && !ArgGiven(47)) {
        if (Runtime().ErrorReportSwitches[CurrentSlot()]) return static_cast<int8_t>(Fail(101230, {name}));
        return 0;
      }
      if (!hasPriority) return static_cast<int8_t>(Fail(100240, {rp.path}));
      NameNode* shared = nullptr;
      if (!ArgGiven(46)) {
        ResolvedPath other;
        shared = FindLayerNamed(Text(47), &other);
        if (other.error) return static_cast<int8_t>(Fail(other.error, {other.joined}));
        if (!shared || !RecordOf(shared)) return static_cast<int8_t>(Fail(101250, {other.path}));
      }
      node = CreateLayerNode(rp.path, NODE_LEAF, priority);
      if (!node) return -1;
      if (shared) ShareRecord(node, RecordOf(shared));
    } else {
      if (ArgGiven(46) || ArgGiven(47)) return static_cast<int8_t>(Fail(101280, {rp.path}));
      if (!ArgGiven(9) || !ArgGiven(10) || !hasPriority) return 0;
      const int64_t w = ArgInteger(9), h = ArgInteger(10);
      std::unique_ptr<uint8_t[]> buffer;
      uint64_t bytes = 0;
      const int32_t w32 = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
      const int32_t h32 = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
      if (AllocPixels(&buffer, &bytes, w32, h32, false, rp.path) != 0) return -1;
      node = CreateLayerNode(rp.path, NODE_SET, priority);
      if (!node) return -1;
      LayerRecord* r = RecordOf(node);
      SetLayerPixels(r, std::move(buffer), bytes, w32, h32);
      r->composeFlag = 1;
      r->wholeArea = 1;
      LayerRect whole{0, 0, int64_t{w32} - 1, int64_t{h32} - 1};
      AddDirtyRect(r, &whole);
      MarkSetDirty(node);
      createdSet = true;
    }
  }
  LayerRecord* r = RecordOf(node);
  if (!r) return 0;
  const bool isSet = node->kind == NODE_SET;

  // 4. The image.
  if (ArgGiven(46)) {
    if (isSet) return static_cast<int8_t>(Fail(101280, {rp.path}));
    MarkLayerDirty(node);
    if (LoadLayerImage(node, Text(46)) != 0) {
      Runtime().QuitRequested = true;
      return -1;
    }
    changed = true;
  }

  // 5. The mask.
  if (ArgGiven(48)) {
    ResolvedPath maskPath;
    NameNode* mask = FindLayerNamed(Text(48), &maskPath);
    if (maskPath.error) return static_cast<int8_t>(Fail(maskPath.error, {maskPath.joined}));
    if (mask && RecordOf(mask)) {
      if (ApplyMask(r, RecordOf(mask)) != 0) return -1;
      changed = true;
    }
  }

  // 6. The rule layer.
  if (ArgGiven(51)) {
    std::string rule = Capped(ArgGiven(52) ? NameWithNumber(Text(51), ArgInteger(52)) : Text(51));
    if (rule != r->ruleLayerName) {
      r->ruleLayerName = std::move(rule);
      changed = true;
    }
  }

  // 7. Visibility, opacity and position mark the old area before changing.
  auto markOld = [&] {
    if (isSet)
      MarkSetDirty(node);
    else
      MarkLayerDirty(node);
  };
  auto changeMarked = [&](auto& field, int64_t v, bool mark) {
    if (static_cast<std::remove_reference_t<decltype(field)>>(v) == field) return;
    if (mark) markOld();
    Store(field, v);
    changed = true;
  };
  if (ArgGiven(2)) changeMarked(r->visible, ArgInteger(2), true);
  if (ArgGiven(3)) changeMarked(r->opacity, Op(3, r->opacity, 0, 256), true);
  const bool markMoves = !layers.fullDirect3D;
  if (ArgGiven(4)) {
    changeMarked(r->x, Op(4, r->x), markMoves);
    r->x100 = Times100(r->x);
  }
  if (ArgGiven(28)) {
    int64_t v = Op(28, r->x100);
    if (v / 100 != r->x && markMoves) markOld();
    changed |= Store(r->x100, v);
    changed |= Store(r->x, v / 100);
  }
  if (ArgGiven(5)) {
    changeMarked(r->y, Op(5, r->y), markMoves);
    r->y100 = Times100(r->y);
  }
  if (ArgGiven(29)) {
    int64_t v = Op(29, r->y100);
    if (v / 100 != r->y && markMoves) markOld();
    changed |= Store(r->y100, v);
    changed |= Store(r->y, v / 100);
  }
  if (ArgGiven(8)) changed |= Store(r->tone, Op(8, r->tone, 0, kToneLimit));
  if (ArgGiven(7)) changed |= Store(r->saturation, Op(7, r->saturation, 0, 256));

  // 8 and 9. Width and height.
  if (ArgGiven(9) || ArgGiven(10)) {
    if (isSet) {
      if (!createdSet && ResizeSet(node, rp.path) != 0) return -1;
    } else if (ArgGiven(46)) {
      if (!ArgGiven(9) || !ArgGiven(10)) return static_cast<int8_t>(Fail(100243, {rp.path}));
      if (FitLayer(node, rp.path) != 0) return -1;
      changed = true;
    } else {
      changed = true;
    }
  }

  // 10. The rule fade and the blend mode.
  if (ArgGiven(50)) changed |= Store(r->ruleProgress, Op(50, r->ruleProgress, 0, 256));
  if (ArgGiven(53)) changed |= Store(r->ruleSoftness, ArgInteger(53));
  if (ArgGiven(54)) changed |= Store(r->blendMode, ArgInteger(54));

  // 11. A sprite of the sprite device (its tiles come with that device).
  if (ArgGiven(25) && ArgInteger(25) == 1 && layers.gpuEnabled) {
    if (r->spriteKind == SPRITE_NONE) r->spriteKind = SPRITE_GPU;
    r->spriteSlot = static_cast<uint8_t>(ArgInteger(24) - 1);
    r->tileCapX = 512;
    r->tileCapY = 256;
    changed = true;
  }

  // 12. The sprite device's draw target, then the sprite attributes and the
  // stored values, in argument order. Drawing the device's frame at once
  // (argument 27) needs the device, which is off: it does nothing.
  if (ArgGiven(26) && ArgInteger(26) == 1) layers.tree.drawTarget = node;
  if (ArgGiven(26) && ArgInteger(26) == 0) layers.tree.drawTarget = nullptr;
  if (ArgGiven(30)) changed |= Store(r->zoomX, Op(30, r->zoomX));
  if (ArgGiven(31)) changed |= Store(r->zoomY, Op(31, r->zoomY));
  for (int k = 0; k < 3; ++k) {
    if (!ArgGiven(32 + k)) continue;
    const float v = static_cast<float>(Op(32 + k, static_cast<int64_t>(r->spriteAngles[k])));
    if (v != r->spriteAngles[k]) {
      r->spriteAngles[k] = v;
      changed = true;
    }
  }
  for (int k = 0; k < 5; ++k)
    if (ArgGiven(35 + k)) changed |= Store(r->spriteValues[k], Op(35 + k, r->spriteValues[k]));
  if (ArgGiven(40)) changed |= Store(r->storedA, Op(40, r->storedA, 0, 256));
  if (ArgGiven(41)) changed |= Store(r->storedB, Op(41, r->storedB, 0, kToneLimit));
  if (ArgGiven(42)) changed |= Store(r->storedC, ArgInteger(42));
  if (ArgGiven(43)) {
    std::string second = Capped(Text(43));
    if (second != r->secondTextureName) {
      r->secondTextureName = std::move(second);
      changed = true;
    }
  }
  if (ArgGiven(44)) changed |= Store(r->crossFade, Op(44, r->crossFade, 0, 256));
  if (ArgGiven(45)) changed |= Store(r->keepBuffer, Op(45, r->keepBuffer, 0, 1));

  // 13. User values mark nothing.
  if (ArgGiven(56)) r->userValue1 = Op(56, r->userValue1);
  if (ArgGiven(57)) r->userValue2 = Op(57, r->userValue2);

  // 14.
  if (changed) {
    layers.frameChanged = true;
    MarkNodeDirty(node);
  }
  return 0;
}

int8_t CmdDeleteLayer() {
  if (PrepareArguments() != 0) return -1;
  LayerTree& tree = Layers().tree;
  const ResolvedPath rp = ResolveLayerPath(Text(0), ArgGiven(1), ArgInteger(1));
  if (rp.error) return static_cast<int8_t>(Fail(rp.error, {rp.joined}));
  NameNode* node = FindNode(tree, rp.path, rp.kind);
  if (!node || node == &tree.root || !RecordOf(node)) return 0;
  MarkLayerDirty(node);
  DeleteLayerNode(node);
  return 0;
}

}  // namespace orv
