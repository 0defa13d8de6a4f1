// The composition's lookup tables: the 19 blend-mode tables F[s][d], the
// product, ratio and scale tables, the per-layer rule table, and the tone and
// saturation adjustments of a layer's pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// BlendMode numbers; ORDER BLEND.
enum BlendMode : uint8_t {
  BLEND_NORMAL = 0,
  BLEND_ADD = 1,
  BLEND_SUBTRACT = 2,
  BLEND_MULTIPLY = 3,
  BLEND_DIVIDE = 4,
  BLEND_SCREEN = 5,
  BLEND_LIGHTEN = 6,
  BLEND_DARKEN = 7,
  BLEND_DIFFERENCE = 8,
  BLEND_EXCLUSION = 9,
  BLEND_OVERLAY = 10,
  BLEND_COLOUR_DODGE = 11,
  BLEND_COLOUR_BURN = 12,
  BLEND_LINEAR_BURN = 13,
  BLEND_HARD_LIGHT = 14,
  BLEND_SOFT_LIGHT = 15,
  BLEND_VIVID_LIGHT = 16,
  BLEND_LINEAR_LIGHT = 17,
  BLEND_PIN_LIGHT = 18,
};
constexpr int BLEND_MODE_COUNT = 19;

struct BlendTables {
  // F[mode][s][d]: the result byte of source s over destination d.
  uint8_t mode[BLEND_MODE_COUNT][256][256];
  // Mode 1's min(255, k) for k = s + d, and mode 2's max(0, s − d) at s − d + 255.
  uint8_t addTable[511];
  uint8_t subtractTable[511];
  // ProductTable P[a][x + 255] = trunc(a·x / 255), a 0..256, x −255..256.
  int16_t product[257][512];
  // trunc(a·x / 256) of the same shape.
  int16_t scale[257][512];
  // trunc(a·b / 255), a and b 0..255.
  uint8_t multiply[256][256];
  // RatioTable Q[a][x] = trunc(256·x / a) for a 1..255, Q[0][x] = 0.
  uint16_t ratio[256][256];
};

// The blend function of one mode, computed (not looked up): the definition
// the tables are built from.
uint8_t BlendFunction(int mode, int s, int d);

// Fills every table of *t.
void BuildBlendTables(BlendTables* t);
// The engine's tables, built on first use (thread-safe) and kept for the run.
const BlendTables& SharedBlendTables();

// RuleTable R[m] for the blue byte m of the rule layer, from the layer's
// opacity o (0-256), rule progress p and rule softness v. Entries may be 0 or
// negative (nothing is drawn where R ≤ 1).
void BuildRuleTable(int32_t table[256], int32_t opacity, int32_t progress, int32_t softness);

// Tone 0xRRGGBB, 0x808080 neutral: per channel x + (((255 − x)·L) >> 7) −
// ((x·D) >> 7). lut[0] is blue, lut[1] green, lut[2] red.
constexpr uint32_t TONE_NEUTRAL = 0x808080;
void BuildToneTable(uint32_t tone, uint8_t lut[3][256]);
// Rewrites `pixels` pixels from src into dst (which may be src) through the
// tone table; alpha is copied.
void ToneAdjustRow(uint8_t* dst, const uint8_t* src, size_t pixels, const uint8_t lut[3][256]);

// Saturation g 0-256, 128 neutral: toward the grey (B + G + R) / 3 below
// 128, away from it above, never leaving 0..255. Alpha is copied.
constexpr int32_t SATURATION_NEUTRAL = 128;
void SaturationAdjustRow(uint8_t* dst, const uint8_t* src, size_t pixels, int32_t saturation);

}  // namespace orv
