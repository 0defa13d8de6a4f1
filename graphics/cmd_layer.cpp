// The layer commands: CmdLayer creates layers and sets, loads images into
// layers and changes every layer attribute; CmdDeleteLayer deletes a layer or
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

// Upper bound passed with the tone and stored_b arguments. Tone is used through its low 24 bits,
// as 0xRRGGBB.
constexpr int64_t kToneLimit = 0x1000000;

// Each failing step returns this result, cast to int8_t, as the command's result.
int Fail(int32_t number, std::initializer_list<MessageArg> args = {}) { return ReportScriptError(number, true, args); }

// Builds the text from a pointer and a length, so embedded zero bytes are kept.
std::string Text(int j) { return std::string(ArgText(j), ArgTextLength(j)); }

// Argument j applied to current with its operator and bounds.
int64_t Op(int j, int64_t current, int64_t lo = NO_LOWER_BOUND, int64_t hi = NO_UPPER_BOUND) {
  return ApplyArgOperator(ArgOperator(j), current, ArgInteger(j), lo, hi);
}

// Stores v into field; true when the stored value changed.
template <typename T>
bool Store(T& field, int64_t v) {
  // The comparison is made after the cast to the field's type. For example, a uint8_t field
  // holding 5 given 261 stores 5 and reports no change.
  const T next = static_cast<T>(v);
  if (next == field) return false;
  field = next;
  return true;
}

// The multiplication is done in unsigned arithmetic, so an extreme position wraps instead of
// overflowing as signed arithmetic would.
int64_t Times100(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) * 100u); }

std::string Capped(std::string s) {
  // Cuts the name to LAYER_NAME_CAPACITY bytes, so stored names and new candidates are compared
  // after the same cut.
  if (s.size() > LAYER_NAME_CAPACITY) s.resize(LAYER_NAME_CAPACITY);
  return s;
}

// Resolves a text argument naming another layer (no number joined).
NameNode* FindLayerNamed(const std::string& name, ResolvedPath* out) {
  *out = ResolveLayerPath(name, false, 0);
  // When resolution fails, out->error is set and null is returned; callers test the error first so
  // that they can report it.
  if (out->error) return nullptr;
  return FindNode(Layers().tree, out->path, NODE_LEAF);
}

// Step 5: the mask's blue bytes become this layer's alpha.
int ApplyMask(LayerRecord* r, const LayerRecord* mask) {
  if (mask->width != r->width || mask->height != r->height) {
    // A size mismatch shows a message box, requests quit and returns −1, which CmdLayer passes on.
    ShowMessageBox("", Sjis("レイヤ画像とマスクレイヤ画像のサイズが異なります。"));
    Runtime().QuitRequested = true;
    return -1;
  }
  const uint64_t bytes =
      static_cast<uint64_t>(std::max(r->width, 0)) * 4 * static_cast<uint64_t>(std::max(r->height, 0));
  const uint8_t* from = mask->displayBuffer;
  // A mask without a display buffer, or buffers shorter than width·4·height, leave the layer
  // unchanged and still count as success.
  if (!from || bytes > mask->pixelBytes || bytes > r->pixelBytes) return 0;
  // Both the raw pixels and the adjusted copy receive the alpha, so whichever buffer is displayed
  // carries it.
  for (uint8_t* to : {r->pixels.get(), r->adjusted.get()}) {
    if (!to) continue;
    // Byte 0 of each 4-byte pixel (blue) is written into byte 3 (alpha).
    for (uint64_t k = 0; k < bytes; k += 4) to[k + 3] = from[k];
  }
  // A nonzero hasAlpha makes composition use its alpha jobs and stops this layer from counting as
  // a cover.
  r->hasAlpha = 1;
  return 0;
}

// Step 8: a set's new size; the buffer follows it.
int ResizeSet(NameNode* node, const std::string& path) {
  LayerRecord* r = RecordOf(node);
  // Marks the area of the old size before the buffer is replaced.
  MarkSetDirty(node);
  // A missing width or height keeps the current value.
  const int64_t w64 = ArgGiven(LayerArg::width) ? ArgInteger(LayerArg::width) : r->width;
  const int64_t h64 = ArgGiven(LayerArg::height) ? ArgInteger(LayerArg::height) : r->height;
  // Values are clamped to the int32 range before narrowing, so a huge argument does not wrap;
  // AllocPixels decides whether the size is acceptable.
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(w64, INT32_MIN, INT32_MAX));
  const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(h64, INT32_MIN, INT32_MAX));
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bytes = 0;
  if (AllocPixels(&buffer, &bytes, w, h, false, path) != 0) return -1;
  SetLayerPixels(r, std::move(buffer), bytes, w, h);
  // A zero or negative size skips composition.
  if (w > 0 && h > 0) {
    r->composeFlag = 1;
    r->wholeArea = 1;
    // The dirty area is the whole new buffer; for example, 640×480 gives {0, 0, 639, 479}.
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
  // The caller has already checked that width and height are both given.
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(ArgInteger(LayerArg::width), INT32_MIN, INT32_MAX));
  const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(ArgInteger(LayerArg::height), INT32_MIN, INT32_MAX));
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bytes = 0;
  if (AllocPixels(&buffer, &bytes, w, h, false, path, false) != 0) return -1;
  // memcpy stores this value in native byte order. On a little-endian machine blue, green and red
  // are 0 and alpha is 255.
  const uint32_t black = 0xFF000000u;
  const uint64_t stride = static_cast<uint64_t>(w) * 4;
  for (uint64_t k = 0; k < stride * static_cast<uint64_t>(h); k += 4) std::memcpy(buffer.get() + k, &black, 4);
  if (r->pixels) {
    // Only the top-left overlap of the old and new buffers is copied, row by row. The old stride
    // comes from bufferWidth.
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
  // Returns 0 on success, −1 on failure, or a reported error result.
  if (PrepareArguments() != 0) return -1;
  LayerState& layers = Layers();
  const std::string name = Text(LayerArg::name);

  // 1. The node.
  const ResolvedPath rp = ResolveLayerPath(name, ArgGiven(LayerArg::number), ArgInteger(LayerArg::number));
  if (rp.error) return static_cast<int8_t>(Fail(rp.error, {rp.joined}));
  NameNode* node = FindNode(layers.tree, rp.path, rp.kind);
  // Leaves the root unchanged and returns success.
  if (node == &layers.tree.root) return 0;  // the root is no script's to change
  bool changed = false;

  // 2. The priority.
  bool hasPriority = false;
  int64_t priority = 0;
  if (ArgGiven(LayerArg::priority)) {
    // The priority has a lower bound of 1. A node that does not exist yet starts from 1.
    priority = Op(LayerArg::priority, node ? node->priority : 1, 1);
    hasPriority = true;
    if (node) {
      // Even an unchanged priority moves the node behind its equals.
      changed |= node->priority != priority;
      // Reprioritising is done even when the priority is unchanged.
      ReprioritiseNode(node, priority);
    }
  } else if (ArgGiven(LayerArg::number)) {
    // When no priority is given, the number argument serves as the priority of a new node.
    priority = ArgInteger(LayerArg::number);
    hasPriority = true;
  }

  // 3. A node that does not exist yet.
  bool createdSet = false;
  if (!node) {
    if (rp.kind == NODE_LEAF) {
      // A new leaf needs an image or a shared layer. Without either, it reports 101230 or returns
      // quietly, depending on the current slot's error switch.
      if (!ArgGiven(LayerArg::image) && !ArgGiven(LayerArg::share)) {
        if (Runtime().ErrorReportSwitches[CurrentSlot()]) return static_cast<int8_t>(Fail(101230, {name}));
        return 0;
      }
      if (!hasPriority) return static_cast<int8_t>(Fail(100240, {rp.path}));
      NameNode* shared = nullptr;
      if (!ArgGiven(LayerArg::image)) {
        ResolvedPath other;
        shared = FindLayerNamed(Text(LayerArg::share), &other);
        if (other.error) return static_cast<int8_t>(Fail(other.error, {other.joined}));
        // The shared layer must exist and have a record.
        if (!shared || !RecordOf(shared)) return static_cast<int8_t>(Fail(101250, {other.path}));
      }
      node = CreateLayerNode(rp.path, NODE_LEAF, priority);
      if (!node) return -1;
      if (shared) ShareRecord(node, RecordOf(shared));
    } else {
      // A set can take neither an image nor a shared layer.
      if (ArgGiven(LayerArg::image) || ArgGiven(LayerArg::share)) return static_cast<int8_t>(Fail(101280, {rp.path}));
      // Without width, height and a priority, a new set is silently not created.
      if (!ArgGiven(LayerArg::width) || !ArgGiven(LayerArg::height) || !hasPriority) return 0;
      const int64_t w = ArgInteger(LayerArg::width), h = ArgInteger(LayerArg::height);
      std::unique_ptr<uint8_t[]> buffer;
      uint64_t bytes = 0;
      const int32_t w32 = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
      const int32_t h32 = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
      // Pixels are allocated before the node is created, so a failed allocation leaves the tree
      // untouched.
      if (AllocPixels(&buffer, &bytes, w32, h32, false, rp.path) != 0) return -1;
      node = CreateLayerNode(rp.path, NODE_SET, priority);
      if (!node) return -1;
      LayerRecord* r = RecordOf(node);
      SetLayerPixels(r, std::move(buffer), bytes, w32, h32);
      r->composeFlag = 1;
      r->wholeArea = 1;
      // A zero width gives right = −1, an empty rectangle.
      LayerRect whole{0, 0, int64_t{w32} - 1, int64_t{h32} - 1};
      AddDirtyRect(r, &whole);
      MarkSetDirty(node);
      createdSet = true;
    }
  }
  LayerRecord* r = RecordOf(node);
  // A node without a record accepts no attributes.
  if (!r) return 0;
  const bool isSet = node->kind == NODE_SET;

  // 4. The image.
  if (ArgGiven(LayerArg::image)) {
    if (isSet) return static_cast<int8_t>(Fail(101280, {rp.path}));
    // Marks the old area before the image replaces it.
    MarkLayerDirty(node);
    if (LoadLayerImage(node, Text(LayerArg::image)) != 0) {
      // A failed load requests quit.
      Runtime().QuitRequested = true;
      return -1;
    }
    changed = true;
  }

  // 5. The mask.
  if (ArgGiven(LayerArg::mask)) {
    ResolvedPath maskPath;
    NameNode* mask = FindLayerNamed(Text(LayerArg::mask), &maskPath);
    if (maskPath.error) return static_cast<int8_t>(Fail(maskPath.error, {maskPath.joined}));
    // A mask name that resolves to no layer is ignored without error.
    if (mask && RecordOf(mask)) {
      if (ApplyMask(r, RecordOf(mask)) != 0) return -1;
      changed = true;
    }
  }

  // 6. The rule layer.
  if (ArgGiven(LayerArg::rule_layer)) {
    std::string rule = Capped(ArgGiven(LayerArg::rule_number)
                                  ? NameWithNumber(Text(LayerArg::rule_layer), ArgInteger(LayerArg::rule_number))
                                  : Text(LayerArg::rule_layer));
    // Comparison is made after the cut, so a longer name with the same prefix counts as unchanged.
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
  // Compares in the field's own type, and marks the old area only when the value really changes
  // and mark is set.
  auto changeMarked = [&](auto& field, int64_t v, bool mark) {
    if (static_cast<std::remove_reference_t<decltype(field)>>(v) == field) return;
    if (mark) markOld();
    Store(field, v);
    changed = true;
  };
  if (ArgGiven(LayerArg::visible)) changeMarked(r->visible, ArgInteger(LayerArg::visible), true);
  if (ArgGiven(LayerArg::opacity)) changeMarked(r->opacity, Op(LayerArg::opacity, r->opacity, 0, 256), true);
  // When fullDirect3D is set, position changes do not mark the old area.
  const bool markMoves = !layers.fullDirect3D;
  if (ArgGiven(LayerArg::x)) {
    changeMarked(r->x, Op(LayerArg::x, r->x), markMoves);
    // x100 follows x; for example, x = 7 gives 700.
    r->x100 = Times100(r->x);
  }
  if (ArgGiven(LayerArg::x100)) {
    int64_t v = Op(LayerArg::x100, r->x100);
    // The integer position is x100 / 100, truncated toward zero: 750 gives 7 and −150 gives −1.
    // The old area is marked only when that integer changes.
    if (v / 100 != r->x && markMoves) markOld();
    changed |= Store(r->x100, v);
    changed |= Store(r->x, v / 100);
  }
  if (ArgGiven(LayerArg::y)) {
    changeMarked(r->y, Op(LayerArg::y, r->y), markMoves);
    r->y100 = Times100(r->y);
  }
  if (ArgGiven(LayerArg::y100)) {
    int64_t v = Op(LayerArg::y100, r->y100);
    if (v / 100 != r->y && markMoves) markOld();
    changed |= Store(r->y100, v);
    changed |= Store(r->y, v / 100);
  }
  if (ArgGiven(LayerArg::tone)) changed |= Store(r->tone, Op(LayerArg::tone, r->tone, 0, kToneLimit));
  if (ArgGiven(LayerArg::saturation)) changed |= Store(r->saturation, Op(LayerArg::saturation, r->saturation, 0, 256));

  // 8 and 9. Width and height.
  if (ArgGiven(LayerArg::width) || ArgGiven(LayerArg::height)) {
    if (isSet) {
      // A set created by this same call already has its size, so it is not resized again.
      if (!createdSet && ResizeSet(node, rp.path) != 0) return -1;
    } else if (ArgGiven(LayerArg::image)) {
      if (!ArgGiven(LayerArg::width) || !ArgGiven(LayerArg::height))
        return static_cast<int8_t>(Fail(100243, {rp.path}));
      if (FitLayer(node, rp.path) != 0) return -1;
      changed = true;
    } else {
      // A leaf without a new image has no resize; its change is only recorded.
      changed = true;
    }
  }

  // 10. The rule fade and the blend mode.
  if (ArgGiven(LayerArg::rule_progress))
    changed |= Store(r->ruleProgress, Op(LayerArg::rule_progress, r->ruleProgress, 0, 256));
  // Softness and blend mode are stored without bounds. Composition draws any blend mode ≥
  // BLEND_MODE_COUNT as normal.
  if (ArgGiven(LayerArg::rule_softness)) changed |= Store(r->ruleSoftness, ArgInteger(LayerArg::rule_softness));
  if (ArgGiven(LayerArg::blend_mode)) changed |= Store(r->blendMode, ArgInteger(LayerArg::blend_mode));

  // 11. A sprite of the sprite device (its tiles come with that device).
  if (ArgGiven(LayerArg::make_sprite) && ArgInteger(LayerArg::make_sprite) == 1 && layers.gpuEnabled) {
    // Only a layer with no sprite kind is turned into a GPU sprite; an existing kind is kept.
    if (r->spriteKind == SPRITE_NONE) r->spriteKind = SPRITE_GPU;
    // The slot argument counts from 1 and is stored minus one as a byte.
    r->spriteSlot = static_cast<uint8_t>(ArgInteger(LayerArg::sprite_slot) - 1);
    r->tileCapX = 512;
    r->tileCapY = 256;
    changed = true;
  }

  // 12. The sprite device's draw target, then the sprite attributes and the
  // stored values, in argument order. Drawing the device's frame at once
  // (draw_now) needs the device, which is off: it does nothing.
  if (ArgGiven(LayerArg::draw_target) && ArgInteger(LayerArg::draw_target) == 1) layers.tree.drawTarget = node;
  if (ArgGiven(LayerArg::draw_target) && ArgInteger(LayerArg::draw_target) == 0) layers.tree.drawTarget = nullptr;
  if (ArgGiven(LayerArg::zoom_x)) changed |= Store(r->zoomX, Op(LayerArg::zoom_x, r->zoomX));
  if (ArgGiven(LayerArg::zoom_y)) changed |= Store(r->zoomY, Op(LayerArg::zoom_y, r->zoomY));
  for (int k = 0; k < 3; ++k) {
    if (!ArgGiven(LayerArg::angle1 + k)) continue;
    // The operator works on integers, so a stored angle of 12.7 enters as 12.
    const float v = static_cast<float>(Op(LayerArg::angle1 + k, static_cast<int64_t>(r->spriteAngles[k])));
    if (v != r->spriteAngles[k]) {
      r->spriteAngles[k] = v;
      changed = true;
    }
  }
  for (int k = 0; k < 5; ++k)
    if (ArgGiven(LayerArg::sprite_value1 + k))
      changed |= Store(r->spriteValues[k], Op(LayerArg::sprite_value1 + k, r->spriteValues[k]));
  if (ArgGiven(LayerArg::stored_a)) changed |= Store(r->storedA, Op(LayerArg::stored_a, r->storedA, 0, 256));
  if (ArgGiven(LayerArg::stored_b)) changed |= Store(r->storedB, Op(LayerArg::stored_b, r->storedB, 0, kToneLimit));
  if (ArgGiven(LayerArg::stored_c)) changed |= Store(r->storedC, ArgInteger(LayerArg::stored_c));
  if (ArgGiven(LayerArg::second_texture)) {
    std::string second = Capped(Text(LayerArg::second_texture));
    if (second != r->secondTextureName) {
      r->secondTextureName = std::move(second);
      changed = true;
    }
  }
  if (ArgGiven(LayerArg::cross_fade)) changed |= Store(r->crossFade, Op(LayerArg::cross_fade, r->crossFade, 0, 256));
  if (ArgGiven(LayerArg::keep_buffer)) changed |= Store(r->keepBuffer, Op(LayerArg::keep_buffer, r->keepBuffer, 0, 1));

  // 13. User values mark nothing.
  if (ArgGiven(LayerArg::user_value1)) r->userValue1 = Op(LayerArg::user_value1, r->userValue1);
  if (ArgGiven(LayerArg::user_value2)) r->userValue2 = Op(LayerArg::user_value2, r->userValue2);

  // 14.
  if (changed) {
    // The frame flag is set and the node marked once, after all steps.
    layers.frameChanged = true;
    MarkNodeDirty(node);
  }
  return 0;
}

int8_t CmdDeleteLayer() {
  if (PrepareArguments() != 0) return -1;
  LayerTree& tree = Layers().tree;
  const ResolvedPath rp = ResolveLayerPath(Text(DeleteLayerArg::name), ArgGiven(DeleteLayerArg::number),
                                           ArgInteger(DeleteLayerArg::number));
  if (rp.error) return static_cast<int8_t>(Fail(rp.error, {rp.joined}));
  NameNode* node = FindNode(tree, rp.path, rp.kind);
  // A missing node, the root, or a node without a record is ignored, and the command still
  // succeeds.
  if (!node || node == &tree.root || !RecordOf(node)) return 0;
  // The area is marked while the node still exists, so what it covered is redrawn after deletion.
  MarkLayerDirty(node);
  DeleteLayerNode(node);
  return 0;
}

}  // namespace orv
