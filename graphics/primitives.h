// The 26 pixel-row primitives: one portable reference per slot, processor
// variants that give the same bytes, and the table the engine calls through.
//
// Pixels are 32-bit B, G, R, A. Lengths are bytes unless a slot says pixels;
// the per-pixel slots take n / 4 whole pixels and leave a partial pixel alone.
// Weights (w, k) run 0-256 and are limited to that range on entry. ">> 8"
// stands for the arithmetic shift that divides by 256.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

namespace orv {

// A 256×256 byte table F[s][d] (s the source byte, d the destination byte).
using ByteTable = uint8_t[256][256];

struct PrimitiveTable {
  // 0: clear n bytes.
  void (*ZeroBytes)(uint8_t* buf, size_t n);
  // 1: set n bytes to v.
  void (*FillBytes)(uint8_t* buf, size_t n, uint8_t v);
  // 2: store v into every whole pixel of n bytes.
  void (*FillPixels)(uint8_t* buf, size_t n, uint32_t v);
  // 3: copy n bytes (the ranges do not overlap).
  void (*CopyBytes)(uint8_t* dst, const uint8_t* src, size_t n);
  // 4: per byte d + ((s − d)·w >> 8); w = 128 is the exact floor average.
  void (*MixRow)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 5: channels d + ((s − d)·(sa + 1) >> 8); the destination alpha stays.
  void (*OverRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 6: with f = (w·sa) >> 8, channels ((d·(256 − f)) >> 8) + (((f + 1)·s) >> 8).
  // Two separate floors, so a result may fall one below both inputs; the
  // composition of normal layers at partial opacity depends on exactly this.
  void (*OverRowOpacity)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 7: per byte out = a + ((b − a)·w >> 8) over `pixels` pixels.
  void (*MixRows3)(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t pixels);
  // 8: the same over n bytes.
  void (*MixRows3b)(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t n);
  // 9: per byte min(d + s, 255).
  void (*AddRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 10: per byte d − ((w·(d − min(d + s, 255)) + 255) >> 8).
  void (*AddRowOpacity)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 11: channels d + ((min(d + s, 255) − d)·(sa + 1) >> 8).
  void (*AddRowAlpha)(uint8_t* dst, const uint8_t* src, size_t n);
  // 12: as 11 with the weight (w·sa + w) >> 8.
  void (*AddRowAlphaOpacity)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 13: per byte max(s − d, 0).
  void (*SubtractRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 14: per byte s·d / 255 (the multiply blend table).
  void (*MultiplyRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 15: per byte s + d − s·d / 255 (the screen blend table).
  void (*ScreenRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 16: per byte d − ((w·(d − screen(s, d)) + 255) >> 8).
  void (*ScreenRowOpacity)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 17: per byte, alpha included, d = table[s][d].
  void (*TableRowA)(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table);
  // 18: the colour bytes d = table[s][d]; the destination alpha stays.
  void (*TableRowB)(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table);
  // 19: per byte max(d + s − 255, 0).
  void (*BurnRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 20: per byte clamp(d + 2s − 256, 0, 255).
  void (*LightRow)(uint8_t* dst, const uint8_t* src, size_t n);
  // 21: `count` output pixels, each byte the sum of a 2×2 block (this row
  // and the row `stride` bytes on) >> 2. Reads 2·count pixels of both rows.
  void (*HalveRow)(uint8_t* out, const uint8_t* in, size_t stride, size_t count);
  // 22: A = da + sa − da·sa/255, wt = 256·sa/A (0 when A is 0), channels
  // d + ((s − d)·wt >> 8), alpha A.
  void (*OverTransparent)(uint8_t* dst, const uint8_t* src, size_t n);
  // 23: A = da − ((w·(da·sa/255 − sa) + 255) >> 8), wt = w·(256·sa/A),
  // channels d + ((s − d)·wt >> 16), alpha A. wt is limited to 65536 so a
  // colour never passes the source (the unlimited form overflows a byte).
  void (*OverTransparentOpacity)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 24: da = (w·da) >> 8, stored, then slot 22.
  void (*OverTransparentScaled)(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
  // 25: da = (k·da) >> 8; A = da + ((w·(sa − ((da·(sa + 1)) >> 8))) >> 8);
  // channels d + (((s − d)·w >> 8)·sa) / (A + 1) (truncating), alpha A.
  void (*OverTransparentScaled2)(uint8_t* dst, const uint8_t* src, int32_t k, int32_t w, size_t n);
};
static_assert(sizeof(PrimitiveTable) == 26 * sizeof(void (*)()), "the primitive table has 26 slots");

// Which implementation set fills the table. The portable set defines the
// results; the others must match it byte for byte.
enum PrimitiveSet : uint8_t { PRIMITIVES_PORTABLE = 0, PRIMITIVES_SSE2 = 1, PRIMITIVES_AVX2 = 2 };

// Whether this processor can run the set.
bool PrimitiveSetAvailable(PrimitiveSet set, const CpuFeatures& f);
// Fills *t with the set; false (and *t the portable set) when unavailable.
bool FillPrimitiveTable(PrimitiveTable* t, PrimitiveSet set);
// The set a level installs: level 1 the portable set, levels 2 and 3 the SSE2
// set, widened to AVX2 where the processor has it.
PrimitiveSet PrimitiveSetForLevel(int level, const CpuFeatures& f);

// Start-up: detects the features, chooses the level from the two settings
// switches and installs the table. Returns the level. Call before any thread
// reads Primitives().
int SelectPrimitives(bool allowLevel2, bool allowLevel3);
// The installed table (the portable set until SelectPrimitives runs).
const PrimitiveTable& Primitives();
// The features SelectPrimitives recorded.
const CpuFeatures& RecordedCpuFeatures();

// The portable reference of every slot; the processor variants call these for
// their tails.
namespace portable {
void ZeroBytes(uint8_t* buf, size_t n);
void FillBytes(uint8_t* buf, size_t n, uint8_t v);
void FillPixels(uint8_t* buf, size_t n, uint32_t v);
void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n);
void MixRow(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void OverRow(uint8_t* dst, const uint8_t* src, size_t n);
void OverRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void MixRows3(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t pixels);
void MixRows3b(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t n);
void AddRow(uint8_t* dst, const uint8_t* src, size_t n);
void AddRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void AddRowAlpha(uint8_t* dst, const uint8_t* src, size_t n);
void AddRowAlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void SubtractRow(uint8_t* dst, const uint8_t* src, size_t n);
void MultiplyRow(uint8_t* dst, const uint8_t* src, size_t n);
void ScreenRow(uint8_t* dst, const uint8_t* src, size_t n);
void ScreenRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void TableRowA(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table);
void TableRowB(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table);
void BurnRow(uint8_t* dst, const uint8_t* src, size_t n);
void LightRow(uint8_t* dst, const uint8_t* src, size_t n);
void HalveRow(uint8_t* out, const uint8_t* in, size_t stride, size_t count);
void OverTransparent(uint8_t* dst, const uint8_t* src, size_t n);
void OverTransparentOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void OverTransparentScaled(uint8_t* dst, const uint8_t* src, int32_t w, size_t n);
void OverTransparentScaled2(uint8_t* dst, const uint8_t* src, int32_t k, int32_t w, size_t n);
}  // namespace portable

// Installers of the processor sets (primitives_sse2.cpp, primitives_avx2.cpp):
// each overwrites the slots it has and leaves the others as they are.
void InstallSse2Primitives(PrimitiveTable* t);
void InstallAvx2Primitives(PrimitiveTable* t);

// Limits a weight to 0-256.
static inline int32_t ClampWeight(int32_t w) { return w < 0 ? 0 : (w > 256 ? 256 : w); }

}  // namespace orv
