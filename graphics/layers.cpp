// The layer tree: records and their sharing, start-up, path resolution,
// dirty rectangles, pixel buffers, image loading and attribute arithmetic.
#include "graphics/layers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "runtime/step_result.h"
#include "storage/resolve.h"
#include "storage/storage_state.h"

namespace orv {

// Layers() dereferences this pointer without a check, so it must be set before any function here
// that reaches the tree runs.
LayerState* g_layerSection = nullptr;
namespace {

// The tree's payload release: a record used by another node stays.
void ReleaseLayerRecord(NameTree* tree, NameNode* node) {
  auto* layers = static_cast<LayerTree*>(tree);
  LayerRecord* r = RecordOf(node);
  // The loop goes on after a match, because SetDisplaySet lets several windows show the same set;
  // every window slot holding this node is cleared.
  for (NameNode*& shown : layers->displaySet) {
    if (shown != node) continue;
    shown = nullptr;
    r->displaySet = 0;
  }
  // A released node must not stay the draw target: nothing else would
  // clear the reference.
  if (layers->drawTarget == node) layers->drawTarget = nullptr;
  // Records start with one reference and ShareRecord adds one per extra node, so only the last
  // node to go deletes a shared record.
  if (--r->refCount <= 0) delete r;
}

void ReleaseAllNodes(LayerTree& tree) {
  while (NameNode* c = tree.root.firstChild) ReleaseNode(tree, c);
  // The root's record is deleted directly rather than through the release callback, and its
  // payload is cleared so that a later call (CreateLayerTree, then the destructor) deletes nothing
  // twice.
  delete RecordOf(&tree.root);
  tree.root.payload = nullptr;
}

// Rows of width * 4 bytes, one spare row and four spare bytes, in 64 bits so that large sides do
// not wrap: 2x3 gives 8 * 4 + 4 = 36 bytes.
uint64_t BufferBytes(int32_t width, int32_t height) {
  return static_cast<uint64_t>(width) * 4 * (static_cast<uint64_t>(height) + 1) + 4;
}

}  // namespace

// With this callback, every node the tree releases returns its record's reference through
// ReleaseLayerRecord.
LayerState::LayerState() { tree.releasePayload = ReleaseLayerRecord; }

LayerState::~LayerState() { ReleaseAllNodes(tree); }

int CreateLayerTree() {
  LayerTree& tree = Layers().tree;
  ReleaseAllNodes(tree);
  tree.releasePayload = ReleaseLayerRecord;
  const int32_t w = Runtime().GameScreenWidth, h = Runtime().GameScreenHeight;
  auto* root = new LayerRecord;
  root->width = root->bufferWidth = w;
  root->height = root->bufferHeight = h;
  tree.root.payload = root;
  tree.currentPath = "W0";
  NameNode* w0 = CreateLayerNode("W0", NODE_SET, 1);
  if (!w0) return STEP_FAILED;
  LayerRecord* r = RecordOf(w0);
  std::unique_ptr<uint8_t[]> pixels;
  uint64_t bytes = 0;
  if (AllocPixels(&pixels, &bytes, w, h, false, "W0") != 0) return STEP_FAILED;
  SetLayerPixels(r, std::move(pixels), bytes, w, h);
  // Inclusive bounds: a 640x480 screen gives 0..639 and 0..479, so the first frame composes all of
  // W0.
  LayerRect whole{0, 0, int64_t{w} - 1, int64_t{h} - 1};
  AddDirtyRect(r, &whole);
  r->wholeArea = 1;
  r->composeFlag = 1;
  // SetDisplaySet refuses a set with a zero side, so a game screen of zero width or height ends
  // start-up here.
  return SetDisplaySet(0, w0) == 0 ? STEP_OK : STEP_FAILED;
}

ResolvedPath ResolveLayerPath(std::string_view name, bool hasNumber, int64_t number, bool allowSpaces) {
  const std::string& current = Layers().tree.currentPath;
  if (!hasNumber) return ResolveNodePath(name, current, allowSpaces);
  ResolvedPath r = ResolveNodePath(NameWithNumber(name, number), current, allowSpaces);
  // A numbered name always names a layer, whatever kind the resolver gave.
  r.kind = NODE_LEAF;
  return r;
}

NameNode* CreateLayerNode(std::string_view path, NodeKind kind, int64_t priority) {
  int error = 0;
  std::string missing;
  NameNode* node = CreateNode(Layers().tree, path, kind, priority, &error, &missing);
  if (!node) {
    // For 100230 the report names the missing set rather than the whole path.
    ReportScriptError(error, true, {error == 100230 ? std::string_view(missing) : path});
    return nullptr;
  }
  node->payload = new LayerRecord;
  return node;
}

void ShareRecord(NameNode* node, LayerRecord* record) {
  LayerTree& tree = Layers().tree;
  // The old record goes through the tree callback, which drops one reference and clears any window
  // slot or draw target that points at this node.
  if (node->payload) tree.releasePayload(&tree, node);
  node->payload = record;
  ++record->refCount;
}

void DeleteLayerNode(NameNode* node) { ReleaseNode(Layers().tree, node); }

int AddDirtyRect(LayerRecord* set, LayerRect* rect) {
  if (set->width > 0 && set->height > 0) {
    // Example: in a 100x50 set, {-10,20,120,60} is clipped to {0,20,99,49}, while a rect whose
    // left is 100 lies wholly outside. A set with a zero or negative side skips clipping
    // altogether.
    if (rect->left >= set->width || rect->top >= set->height || rect->right < 0 || rect->bottom < 0) {
      *rect = {DIRTY_OUTSIDE, DIRTY_OUTSIDE, DIRTY_OUTSIDE, DIRTY_OUTSIDE};
      return -1;
    }
    rect->left = std::max<int64_t>(rect->left, 0);
    rect->top = std::max<int64_t>(rect->top, 0);
    rect->right = std::min<int64_t>(rect->right, set->width - 1);
    rect->bottom = std::min<int64_t>(rect->bottom, set->height - 1);
  }
  // The rect is clipped in place, so the caller gets back the clipped bounds; PassUp relies on
  // this to move exactly that area up to the parent.
  set->changed = 1;
  if (set->dirtyCount == 0) {
    set->dirty = *rect;
    set->dirtyCount = 1;
  } else {
    // Only one bounding box is kept, so two small rects far apart mark everything between them.
    set->dirty.left = std::min(set->dirty.left, rect->left);
    set->dirty.top = std::min(set->dirty.top, rect->top);
    set->dirty.right = std::max(set->dirty.right, rect->right);
    set->dirty.bottom = std::max(set->dirty.bottom, rect->bottom);
    // The count saturates instead of wrapping.
    if (set->dirtyCount < INT32_MAX) ++set->dirtyCount;
  }
  set->composeFlag = 1;
  return 0;
}

namespace {

// Adds rect (in the co-ordinates of `set`) to set and every set above it
// below the root, moving it by each set's position on the way. A rectangle
// wholly outside one set shows nowhere above it.
void PassUp(NameNode* set, LayerRect rect) {
  // The loop stops at the root, which has no parent, so the root's record never gets a dirty rect.
  // Example: a rect {10,10,19,19} in a set at x=5, y=0 becomes {15,10,24,19} in the parent.
  for (NameNode* p = set; p && p->parent; p = p->parent) {
    LayerRecord* r = RecordOf(p);
    if (!r) return;
    if (AddDirtyRect(r, &rect) != 0) return;
    rect.Move(r->x, r->y);
  }
}

void AddVisibleLayers(LayerRecord* target, NameNode* set, int64_t dx, int64_t dy) {
  for (NameNode* c = set->firstChild; c; c = c->next) {
    LayerRecord* r = RecordOf(c);
    if (!r) continue;
    if (c->kind == NODE_SET) {
      // A subset is entered whether or not it is visible, and its position is added to the offset
      // its leaves are moved by.
      AddVisibleLayers(target, c, SaturatingAdd(dx, r->x), SaturatingAdd(dy, r->y));
    } else if (r->visible == 1) {
      LayerRect rect{0, 0, int64_t{r->width} - 1, int64_t{r->height} - 1};
      rect.Move(r->x, r->y);
      rect.Move(dx, dy);
      // The result is ignored: a layer wholly outside the target just adds nothing.
      AddDirtyRect(target, &rect);
    }
  }
}

}  // namespace

void MarkLayerDirty(NameNode* node) {
  LayerRecord* r = RecordOf(node);
  // Only a parentless node (the root) is skipped; the walk starts at the parent set, with the
  // layer's area moved by its own position.
  if (!r || !node->parent) return;
  LayerRect rect{0, 0, int64_t{r->width} - 1, int64_t{r->height} - 1};
  rect.Move(r->x, r->y);
  PassUp(node->parent, rect);
}

void MarkSetDirty(NameNode* node) {
  LayerRecord* r = RecordOf(node);
  if (!r || !node->parent) return;
  if (Layers().markVisibleChildren) AddVisibleLayers(r, node, 0, 0);
  // The walk starts at the set itself, so its own dirty rect is first clipped and counted against
  // itself, then moved up.
  PassUp(node, r->dirty);
}

void MarkNodeDirty(NameNode* node) {
  if (node->kind == NODE_SET)
    MarkSetDirty(node);
  else
    MarkLayerDirty(node);
}

void ResetLayerFrame() {
  auto reset = [](NameNode* n) {
    LayerRecord* r = RecordOf(n);
    if (!r) return;
    r->previousDirtyCount = r->dirtyCount;
    r->dirtyCount = 0;
    r->changed = 0;
    r->composeFlag = 0;
    // Low bounds start high and high bounds start low, so the first min/max union with any rect
    // gives exactly that rect.
    r->presented = {PRESENTED_EMPTY_LOW, PRESENTED_EMPTY_LOW, PRESENTED_EMPTY_HIGH, PRESENTED_EMPTY_HIGH};
  };
  LayerTree& tree = Layers().tree;
  reset(&tree.root);
  // The root is reset explicitly as well as through the nodes ForEachNode visits.
  ForEachNode(&tree.root, reset);
}

int AllocPixels(std::unique_ptr<uint8_t[]>* buffer, uint64_t* bytes, int32_t width, int32_t height, bool quiet,
                std::string_view name, bool clear) {
  // This check runs before quiet is looked at: the size notice is shown and 100010 reported either
  // way.
  if (width > MAX_IMAGE_WIDTH) {
    std::string text = Sjis("ＣＧサイズが大きすぎます。X=") + std::to_string(width) + ", Y=" + std::to_string(height);
    ShowMessageBox("", text);
    return ReportScriptError(100010, true);
  }
  auto fail = [&] {
    if (quiet) return ReportScriptError(100010, true);
    return ReportScriptError(104030, true, {name, width, height});
  };
  if (width < 0 || height < 0) return fail();
  const uint64_t n = BufferBytes(width, height);
  // Heights are limited only through this cap: at width 8192 (32768 bytes a row) the largest
  // height is 65534. A width of 0 passes and gets a 4-byte buffer.
  if (n > MAX_LAYER_BUFFER_BYTES) return fail();
  // nothrow turns a failed allocation into a report instead of an exception.
  std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[n]);
  if (!fresh) return fail();
  const uint64_t pixelBytes = static_cast<uint64_t>(width) * 4 * static_cast<uint64_t>(height);
  // Without clear, only the spare row and bytes are zeroed, so the caller must write every pixel
  // row.
  if (clear)
    std::memset(fresh.get(), 0, n);
  else
    std::memset(fresh.get() + pixelBytes, 0, n - pixelBytes);
  *buffer = std::move(fresh);
  *bytes = n;
  return 0;
}

void SetLayerPixels(LayerRecord* record, std::unique_ptr<uint8_t[]> pixels, uint64_t bytes, int32_t width,
                    int32_t height) {
  // The adjusted buffer and its stamp are dropped, so a tone or saturation copy is made again from
  // the new pixels.
  record->adjusted.reset();
  record->pixels = std::move(pixels);
  record->pixelBytes = bytes;
  record->displayBuffer = record->pixels.get();
  record->adjustedStamp = 0;
  record->width = record->bufferWidth = width;
  record->height = record->bufferHeight = height;
}

void SetEmptyImage(LayerRecord* record) {
  // The trailing () zeroes the buffer, so its spare row and bytes are zero. On a little-endian
  // host the copied value lies in memory as B,G,R,A.
  std::unique_ptr<uint8_t[]> one(new uint8_t[BufferBytes(1, 1)]());
  const uint32_t fill = IMAGE_TRANSPARENT_FILL;
  std::memcpy(one.get(), &fill, 4);
  record->hasAlpha = 0;
  SetLayerPixels(record, std::move(one), BufferBytes(1, 1), 1, 1);
}

int LoadLayerImage(NameNode* node, std::string_view fileName) {
  LayerRecord* record = RecordOf(node);
  if (!record) return -1;
  const int32_t oldW = record->width, oldH = record->height;
  // Only a change of size marks the layer, and then only its new area.
  auto markIfResized = [&] {
    if (record->width != oldW || record->height != oldH) MarkLayerDirty(node);
  };
  if (fileName.empty()) {
    SetEmptyImage(record);
    markIfResized();
    return 0;
  }
  std::string name(fileName);
  std::string resolved;
  FileLocator loc;
  const int found = ResolveResourceName(loc, &resolved, &name, RESOLVE_IMAGE);
  // The resolver's report has already been made for a negative result; 1 means the name resolves
  // to nothing.
  if (found < 0) return -1;
  if (found == 1) {
    SetEmptyImage(record);
    markIfResized();
    return 0;
  }
  if (ReadLocatedFile(loc, resolved) != 0) return -1;
  // The locator's kind wins; the resolved name's kind is used only when the locator has none.
  FileKind kind = loc.kind != KIND_UNKNOWN ? static_cast<FileKind>(loc.kind) : FileKindFromName(resolved);
  ImageDecodeContext context{&Storage().codecs, RunJobsOnPool(&Runtime().workers)};
  DecodedImage image;
  const int r = DecodeImage(kind, loc.data.data(), loc.data.size(), context, &image);
  // The image is local, so on failure the record still holds its old pixels.
  if (r != 0) return ReportImageFailure(r, resolved, true);
  record->hasAlpha = image.hasAlpha ? 1 : 0;
  // Other kinds leave any earlier GIF frames in place.
  if (kind == KIND_GIF) record->gifFrames = std::move(image.gifFrames);
  SetLayerPixels(record, std::move(image.pixels), image.bufferBytes, image.width, image.height);
  markIfResized();
  return 0;
}

int64_t ApplyArgOperator(uint8_t op, int64_t current, int64_t value, int64_t lo, int64_t hi) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t out;
  switch (op) {
    case 1:  // add
      // Add is bounded only by hi: current 5, value -10, lo 0 gives -5. Example: current 100,
      // value 50, hi 120 gives 120.
      if (__builtin_add_overflow(current, value, &out)) out = value > 0 ? kMax : kMin;
      return std::min(out, hi);
    case 2:  // subtract
      if (__builtin_sub_overflow(current, value, &out)) out = value < 0 ? kMax : kMin;
      return std::max(out, lo);
    case 3:  // multiply
      if (__builtin_mul_overflow(current, value, &out)) out = (current < 0) != (value < 0) ? kMin : kMax;
      // Using max(lo, hi) keeps std::clamp's lo <= hi precondition; when hi is below lo the result
      // is lo.
      return std::clamp(out, lo, std::max(lo, hi));
    case 4:  // divide
      if (value == 0) return current;
      // The one quotient that overflows, the minimum divided by -1, saturates. Division truncates
      // toward zero, so -7 / 2 gives -3.
      out = (current == kMin && value == -1) ? kMax : current / value;
      return std::clamp(out, lo, std::max(lo, hi));
    default:  // set
      // Op 0 and every code above 4 set the value.
      return value;
  }
}

int SetDisplaySet(int window, NameNode* set) {
  if (window < 0 || window >= kWindowCount) return -1;
  LayerTree& tree = Layers().tree;
  LayerRecord* r = RecordOf(set);
  // A null set is allowed and clears the window; only a non-null set with a zero side is refused.
  if (r && (r->width == 0 || r->height == 0)) {
    ShowMessageBox("", Sjis("サイズが 0x0 のレイヤセットを表示対象に指定することは出来ません。"));
    Runtime().QuitRequested = true;
    return -1;
  }
  if (NameNode* old = tree.displaySet[window]) {
    tree.displaySet[window] = nullptr;
    bool stillShown = false;
    for (NameNode* n : tree.displaySet) stillShown |= n == old;
    if (!stillShown) RecordOf(old)->displaySet = 0;
  }
  tree.displaySet[window] = set;
  if (r) r->displaySet = 1;
  return 0;
}

}  // namespace orv
