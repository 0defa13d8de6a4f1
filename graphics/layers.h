// The layer tree: every layer and layer set the engine shows, their records
// (shared between nodes by reference count), path resolution against the
// current set, dirty-rectangle bookkeeping, pixel buffers and the attribute
// arithmetic of the layer commands.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_tree.h"
#include "graphics/image_decode.h"

namespace orv {

// The engine's windows: window 0 shows the game screen, 1-3 are its
// sub-windows. Each shows one display set of the layer tree.
inline constexpr int32_t kWindowCount = 4;

inline constexpr int32_t MAX_IMAGE_WIDTH = 8192;
// Bounds of a rectangle that lies wholly outside its set.
inline constexpr int64_t DIRTY_OUTSIDE = -999999999;
// The presented area when nothing was composed yet.
inline constexpr int64_t PRESENTED_EMPTY_LOW = 999999999;
inline constexpr int64_t PRESENTED_EMPTY_HIGH = -999999999;
// No buffer is larger than this: beyond it the size is refused as out of
// memory rather than tried (heights are not limited otherwise).
inline constexpr uint64_t MAX_LAYER_BUFFER_BYTES = uint64_t{1} << 31;
// The string attributes hold at most this many bytes (a 261-byte buffer).
inline constexpr size_t LAYER_NAME_CAPACITY = 260;

enum SpriteKind : uint8_t { SPRITE_NONE = 0, SPRITE_GPU = 1, SPRITE_EMOTE = 2 };

// Positions come from scripts unbounded: sums saturate instead of wrapping.
inline int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// Inclusive bounds.
struct LayerRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  void Move(int64_t dx, int64_t dy) {
    left = SaturatingAdd(left, dx);
    right = SaturatingAdd(right, dx);
    top = SaturatingAdd(top, dy);
    bottom = SaturatingAdd(bottom, dy);
  }
  bool operator==(const LayerRect&) const = default;
};

struct LayerRecord {
  uint8_t displaySet = 0;  // 1 while a window shows this set
  int32_t previousDirtyCount = 0;
  int32_t dirtyCount = 0;
  LayerRect presented;  // composed since the last presentation
  LayerRect dirty;      // to recompose, in this set's pixels
  uint8_t composeFlag = 0;
  uint8_t wholeArea = 0;
  std::string ruleLayerName;
  int64_t refCount = 1;
  int64_t userValue1 = 0, userValue2 = 0;
  int64_t x = 0, y = 0;
  int32_t saturation = 128;
  uint32_t tone = 0x808080;
  int32_t width = 1, height = 1;
  int16_t opacity = 256;
  int16_t ruleProgress = 256;
  int16_t ruleSoftness = 0;
  uint8_t hasAlpha = 0;
  uint8_t blendMode = 0;
  uint8_t visible = 1;
  // What composition reads: pixels, or adjusted while tone or saturation
  // is not neutral.
  uint8_t* displayBuffer = nullptr;
  std::unique_ptr<uint8_t[]> pixels;
  uint64_t pixelBytes = 0;
  std::unique_ptr<uint8_t[]> adjusted;
  int64_t adjustedStamp = 0;
  int32_t bufferWidth = 1, bufferHeight = 1;
  uint8_t changed = 0;
  uint8_t keepBuffer = 0;
  std::vector<GifFrame> gifFrames;  // the last GIF stream loaded; never copied with attributes
  uint8_t spriteKind = SPRITE_NONE;
  int64_t x100 = 0, y100 = 0;
  int64_t zoomX = 10000, zoomY = 10000;
  int64_t spriteValues[5] = {};
  float spriteAngles[3] = {};
  int32_t storedA = 128;
  uint32_t storedB = 0x808080;
  uint8_t storedC = 0;
  std::string secondTextureName;
  int16_t crossFade = 0;
  uint8_t spriteSlot = 0;
  int32_t tileCapX = 0, tileCapY = 0;
  uint8_t tileColumns = 0, tileRows = 0;
  int32_t tileWidths[32] = {};
  int32_t tileHeights[32] = {};
  int32_t emoteHandle = 0;
};

inline LayerRecord* RecordOf(const NameNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

// The tree and what refers into it from outside: the set each window shows.
// Its current path is the one layer names start from (variable 128).
struct LayerTree : NameTree {
  NameNode* displaySet[kWindowCount] = {};
  // The layer the sprite device copies its frame into (layer command
  // argument 26); none at start, and none again once its node is released.
  NameNode* drawTarget = nullptr;
};

struct LayerState {
  LayerTree tree;
  // Engine-wide switches the layer code reads; their owners set them.
  bool frameChanged = false;         // something visible changed this frame
  bool markVisibleChildren = false;  // MarkSetDirty adds each visible layer first
  bool fullDirect3D = false;         // positions change without dirty marking
  bool gpuEnabled = false;           // the sprite device is in use

  LayerState();
  ~LayerState();
  LayerState(const LayerState&) = delete;
  LayerState& operator=(const LayerState&) = delete;
};

// Start-up: the root of the game-screen size and the display set "W0"
// (priority 1, cleared, wholly dirty) shown by window 0; the current path
// becomes "W0". A tree built before is released first. STEP_OK or
// STEP_FAILED after a report.
int CreateLayerTree();

// A command's name argument (with its number, when given, joined as
// name.number and always naming a layer) against the current set path.
ResolvedPath ResolveLayerPath(std::string_view name, bool hasNumber, int64_t number, bool allowSpaces = false);

// Creates a node with a fresh record (defaults). Null after a report
// (100230 with the missing set, 101430 a full set).
NameNode* CreateLayerNode(std::string_view path, NodeKind kind, int64_t priority);
// The node's record becomes `record`, which gains a reference.
void ShareRecord(NameNode* node, LayerRecord* record);
// Deletes a node (a set with everything in it); a record still used by
// another node stays for that node.
void DeleteLayerNode(NameNode* node);

// The rectangle clipped to the set's area (not clipped for a 0-sized set)
// and united with its DirtyRect. A rectangle wholly outside becomes
// DIRTY_OUTSIDE on every bound and -1 is returned; otherwise 0.
int AddDirtyRect(LayerRecord* set, LayerRect* rect);
// The node's whole area, moved up through every set below the root.
void MarkLayerDirty(NameNode* node);
// The set's own DirtyRect added to itself and to each set above it.
void MarkSetDirty(NameNode* node);
// MarkLayerDirty for a layer, MarkSetDirty for a set.
void MarkNodeDirty(NameNode* node);
// After a frame is presented: counts moved on, flags and presented areas
// cleared on every node of the tree.
void ResetLayerFrame();

// A buffer for width x height: width * 4 * (height + 1) + 4 bytes, the
// spare row and bytes zeroed, and the pixels too when clear is set. 0, or
// -1 after a report: a width above MAX_IMAGE_WIDTH is 100010; a negative
// side or a failed allocation 104030 (100010 when quiet).
int AllocPixels(std::unique_ptr<uint8_t[]>* buffer, uint64_t* bytes, int32_t width, int32_t height, bool quiet,
                std::string_view name, bool clear = true);
// Installs a new pixel buffer: the adjusted buffer goes, the new one is
// what composition reads, and the image and buffer sizes become its size.
void SetLayerPixels(LayerRecord* record, std::unique_ptr<uint8_t[]> pixels, uint64_t bytes, int32_t width,
                    int32_t height);
// The 1x1 image of one TRANSPARENT_FILL pixel.
void SetEmptyImage(LayerRecord* record);

// Loads an image file into the node's record. The decoder builds a new
// buffer that is installed only on success, so a failed load leaves the
// layer as it was; a load that changes the size marks the new area. An
// empty name or a name that resolves to nothing gives the empty image.
// 0, or -1 after a report.
int LoadLayerImage(NameNode* node, std::string_view fileName);

// The value an ArgOperator (set, add, subtract, multiply, divide) makes of
// current and value: add is limited by hi, subtract by lo, multiply and
// divide by both; a set value is not limited; division by 0 keeps current.
// Results beyond 64 bits saturate.
inline constexpr int64_t NO_LOWER_BOUND = std::numeric_limits<int64_t>::min();
inline constexpr int64_t NO_UPPER_BOUND = std::numeric_limits<int64_t>::max();
int64_t ApplyArgOperator(uint8_t op, int64_t current, int64_t value, int64_t lo = NO_LOWER_BOUND,
                         int64_t hi = NO_UPPER_BOUND);

// Makes the set the one window shows (null: none). A 0x0 set is refused
// with its notice and the stop flag: -1.
int SetDisplaySet(int window, NameNode* set);

// The layer tree's section of the engine state block.
extern LayerState* g_layerSection;
inline LayerState& Layers() { return *g_layerSection; }

}  // namespace orv
