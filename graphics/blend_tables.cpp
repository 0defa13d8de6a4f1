// Builds the blend-mode tables from one reference function per mode, the
// rule table of a rule-faded layer, and the tone and saturation adjustments.
#include "graphics/blend_tables.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace orv {

namespace {

// Clamps a computed blend result into the byte range 0..255.
int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
int Min255(int v) { return v > 255 ? 255 : v; }
int Max0(int v) { return v < 0 ? 0 : v; }
// trunc(a·x / 255) for a ≥ 0: the ProductTable entry.
int Product(int a, int x) { return a * x / 255; }

// Soft light. r = sqrt(256 − d) and t are truncated to integers before the
// arithmetic shifts (which round toward minus infinity).
int SoftLight(int s, int d) {
  // For d in 0..255 the root's argument is 1..256, so r lies between 1 and 16; for example, d = 0
  // gives r = 16.
  const double r = std::sqrt(static_cast<double>(256 - d));
  if (s < 128) {
    // With s < 128 the factor (s − 128) is negative, so the shift floors. For example, s = 0 and d
    // = 0 give t = 16368, and (−128·16368) >> 15 = −64, which clamps to 0.
    const int t = static_cast<int>(16384.0 - r);
    return Clamp255((((s - 128) * t) >> 15) + d);
  }
  if (d <= 32) {
    // For dark destinations the root is scaled by 768 − 8d. For example, d = 0 gives t = 16384 −
    // 12288 = 4096, so s = 255 yields (127·4096) >> 15 = 15.
    const int t = static_cast<int>(16384.0 - (768 - 8 * d) * r);
    return Clamp255((((s - 128) * t) >> 15) + d);
  }
  const int t = static_cast<int>(16384.0 - r);
  // Shifting by 16 instead of 15 halves the lift for brighter destinations. For example, s = 255
  // and d = 255 give r = 1 and t = 16383, so 31 + 255 = 286 clamps to 255.
  return Clamp255((((s - 128) * t) >> 16) + d);
}

}  // namespace

// s and d are bytes 0..255 as BuildBlendTables passes them. Any mode number outside the
// enumeration falls to the default and returns s.
uint8_t BlendFunction(int mode, int s, int d) {
  // All divisions truncate toward 0; "mod 256" keeps the low byte.
  switch (mode) {
    case BLEND_NORMAL:
      return static_cast<uint8_t>(s);
    case BLEND_ADD:
      return static_cast<uint8_t>(Min255(s + d));
    case BLEND_SUBTRACT:
      return static_cast<uint8_t>(Max0(s - d));
    case BLEND_MULTIPLY:
      // For example, 128·128 / 255 = 64.25 truncates to 64.
      return static_cast<uint8_t>(s * d / 255);
    case BLEND_DIVIDE:
      // A zero destination is handled first so that the division below never divides by zero.
      if (d == 0) return s > 0 ? 255 : 0;
      // For example, s = 100 and d = 200 give 25500 / 200 = 127.
      return static_cast<uint8_t>(Min255(255 * s / d));
    case BLEND_SCREEN:
      // Even at s = d = 255 the sum stays within a byte: 510 − 255 = 255.
      return static_cast<uint8_t>(s + d - Product(s, d));
    case BLEND_LIGHTEN:
      return static_cast<uint8_t>(s > d ? s : d);
    case BLEND_DARKEN:
      return static_cast<uint8_t>(s < d ? s : d);
    case BLEND_DIFFERENCE:
      return static_cast<uint8_t>(std::abs(s - d));
    case BLEND_EXCLUSION:
      // For example, s = d = 255 give 510 − 2·255 = 0.
      return static_cast<uint8_t>(s + d - 2 * (s * d / 255));
    case BLEND_OVERLAY:
      if (d < 128) return static_cast<uint8_t>(Product(2 * d, s) & 255);
      if (d == 128) return static_cast<uint8_t>(s);
      return static_cast<uint8_t>((Product(512 - 2 * d, s) + 2 * d - 1) & 255);
    case BLEND_COLOUR_DODGE:
      // s is at most 255, so the divisor is at least 1. For example, s = 255 and d = 1 give 256,
      // which is capped to 255.
      return static_cast<uint8_t>(Min255(256 * d / (256 - s)));
    case BLEND_COLOUR_BURN:
      // The divisor s + 1 is at least 1. For example, s = 0 and d = 0 give 255 − 65280, which
      // floors to 0.
      return static_cast<uint8_t>(Max0(255 - 256 * (255 - d) / (s + 1)));
    case BLEND_LINEAR_BURN:
      return static_cast<uint8_t>(Max0(s + d - 255));
    case BLEND_HARD_LIGHT:
      if (s < 128) return static_cast<uint8_t>(Product(2 * s, d) & 255);
      if (s == 128) return static_cast<uint8_t>(d);
      return static_cast<uint8_t>((Product(512 - 2 * s, d) + 2 * s - 257) & 255);
    case BLEND_SOFT_LIGHT:
      return static_cast<uint8_t>(SoftLight(s, d));
    case BLEND_VIVID_LIGHT:
      if (s == 0) return 0;
      // s = 0 is excluded above because it is the divisor. For example, s = 64 and d = 255 give
      // (32640 − 65025 + 65025) / 128 = 255.
      if (s < 128) return static_cast<uint8_t>(Max0((510 * s - 65025 + 255 * d) / (2 * s)));
      if (s == 255) return 255;
      // s = 255 is excluded above because it would make the divisor 0. For example, s = 128 and d
      // = 255 give 65025 / 254 = 256, which is capped to 255.
      return static_cast<uint8_t>(Min255(255 * d / (510 - 2 * s)));
    case BLEND_LINEAR_LIGHT:
      // For example, s = 128 leaves d unchanged: 256 + d − 256 = d.
      return static_cast<uint8_t>(Clamp255(2 * s + d - 256));
    case BLEND_PIN_LIGHT:
      if (s < 128) return static_cast<uint8_t>(d < 2 * s ? d : 2 * s);
      return static_cast<uint8_t>(d > 2 * s - 255 ? d : 2 * s - 255);
    default:
      return static_cast<uint8_t>(s);
  }
}

// Every entry of every table is written, so *t needs no prior initialisation. The mode tables
// alone take 19·256·256 calls of BlendFunction.
void BuildBlendTables(BlendTables* t) {
  for (int m = 0; m < BLEND_MODE_COUNT; ++m)
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) t->mode[m][s][d] = BlendFunction(m, s, d);
  // k runs over 0..510, the range of s + d and of s − d + 255. For example, index 300 gives 255 in
  // addTable and 45 in subtractTable.
  for (int k = 0; k < 511; ++k) {
    t->addTable[k] = static_cast<uint8_t>(Min255(k));
    t->subtractTable[k] = static_cast<uint8_t>(Max0(k - 255));
  }
  for (int a = 0; a <= 256; ++a)
    for (int j = 0; j < 512; ++j) {
      // The second index j stands for x = j − 255. Division truncates toward zero, so a = 128 and
      // x = −1 store 0, not −1. The magnitudes stay below 258, so they fit in int16_t.
      t->product[a][j] = static_cast<int16_t>(a * (j - 255) / 255);
      t->scale[a][j] = static_cast<int16_t>(a * (j - 255) / 256);
    }
  for (int a = 0; a < 256; ++a)
    for (int x = 0; x < 256; ++x) {
      t->multiply[a][x] = static_cast<uint8_t>(a * x / 255);
      // a = 0 stores 0 instead of dividing by zero. The largest entry, a = 1 with x = 255, is
      // 65280, which fits in uint16_t.
      t->ratio[a][x] = static_cast<uint16_t>(a == 0 ? 0 : 256 * x / a);
    }
}

const BlendTables& SharedBlendTables() {
  // Not engine state: constant tables, built once for the process.
  static std::once_flag once;
  // The struct takes about 1.9 MB, so it lives on the heap rather than in static storage.
  // call_once makes concurrent first callers wait for the single build.
  static std::unique_ptr<BlendTables> tables;
  std::call_once(once, [] {
    tables = std::make_unique<BlendTables>();
    BuildBlendTables(tables.get());
  });
  return *tables;
}

void BuildRuleTable(int32_t table[256], int32_t opacity, int32_t progress, int32_t softness) {
  // Only opacity is clamped; progress and softness enter unbounded, and 64-bit arithmetic absorbs
  // their products.
  const int64_t o = opacity < 0 ? 0 : (opacity > 256 ? 256 : opacity);
  const int64_t p = progress, v = softness;
  for (int m = 0; m < 256; ++m) {
    int64_t r;
    if (v == 256) {
      // Softness 256 is a hard threshold. With p = 0 no m reaches 256, so every entry is 0; with p
      // = 256 every entry is 256·o >> 8.
      r = m >= 256 - p ? 256 : 0;
    } else {
      // Otherwise the ramp rises by v/2 per step of m. For example, p = 128 and v = 128 give −8064
      // at m = 0 and 8256 at m = 255.
      r = p + p * (v >> 1) - 128 * v + ((m * v) >> 1);
      // The cap and the +1 make 256 the largest value, so at full opacity the top entry equals
      // 256.
      r = (r > 255 ? 255 : r) + 1;
      if (r < -(int64_t{1} << 40)) r = -(int64_t{1} << 40);  // keeps r·o within 64 bits
    }
    // Scales by o/256. The shift floors negative values, so −8063 at o = 256 stays −8063.
    r = (r * o) >> 8;
    table[m] = static_cast<int32_t>(r < INT32_MIN ? INT32_MIN : r);  // bounded above by 256
  }
}

void BuildToneTable(uint32_t tone, uint8_t lut[3][256]) {
  for (int c = 0; c < 3; ++c) {
    const int t = static_cast<int>((tone >> (8 * c)) & 0xFF);  // blue, green, red
    // Only one of l and dk is nonzero for a channel; 128 makes both zero, which is the identity.
    const int l = t >= 128 ? t - 128 : 0;
    const int dk = t <= 128 ? 128 - t : 0;
    // For example, t = 0xFF gives l = 127, so x = 0 maps to 32385 >> 7 = 253; t = 0 gives dk =
    // 128, so x = 255 maps to 0.
    for (int x = 0; x < 256; ++x) lut[c][x] = static_cast<uint8_t>(x + (((255 - x) * l) >> 7) - ((x * dk) >> 7));
  }
}

void ToneAdjustRow(uint8_t* dst, const uint8_t* src, size_t pixels, const uint8_t lut[3][256]) {
  // Each pixel's bytes are read before they are written, so dst may equal src. Byte 3 is passed
  // through unchanged.
  for (size_t i = 0; i < pixels * 4; i += 4) {
    dst[i] = lut[0][src[i]];
    dst[i + 1] = lut[1][src[i + 1]];
    dst[i + 2] = lut[2][src[i + 2]];
    dst[i + 3] = src[i + 3];
  }
}

void SaturationAdjustRow(uint8_t* dst, const uint8_t* src, size_t pixels, int32_t saturation) {
  const int g = saturation < 0 ? 0 : (saturation > 256 ? 256 : saturation);
  for (size_t i = 0; i < pixels * 4; i += 4) {
    int x[3] = {src[i], src[i + 1], src[i + 2]};
    // The grey y is the truncated mean of the three channels of the source pixel.
    const int y = (x[0] + x[1] + x[2]) / 3;
    if (g < 128) {
      const int k = 128 - g;
      // k = 128 − g, so g = 0 gives k = 128 and (y − c)·128 >> 7 is exactly y − c: every channel
      // becomes y.
      for (int& c : x) c += ((y - c) * k) >> 7;
    } else if (g > 128) {
      int k = g - 128;
      // Lower k until no channel would leave 0..255.
      for (int c : x) {
        const int diff = c - y;
        if (diff == 0) continue;
        const int r = c + ((k * diff) >> 7);
        if (r > 255) {
          // This is the largest k that keeps c + k·diff/128 at or below 255. For example, c = 200
          // and y = 100 give lim = 55·128/100 = 70, and then 200 + 54 = 254.
          const int lim = ((255 - c) << 7) / diff;
          if (lim < k) k = lim;
        } else if (r < 0) {
          // For example, c = 20 and y = 100 give diff = −80 and lim = −2560 / −80 = 32, and then
          // 20 + (−2560 >> 7) = 0.
          const int lim = (-128 * c) / diff;
          if (lim < k) k = lim;
        }
      }
      // One shared k for all three channels scales every distance from y by the same factor.
      for (int& c : x) c += (k * (c - y)) >> 7;
    }
    dst[i] = static_cast<uint8_t>(Clamp255(x[0]));
    dst[i + 1] = static_cast<uint8_t>(Clamp255(x[1]));
    dst[i + 2] = static_cast<uint8_t>(Clamp255(x[2]));
    dst[i + 3] = src[i + 3];
  }
}

}  // namespace orv
