// The portable reference of every row primitive and the start-up selection of
// the processor-specific set.
#include "graphics/primitives.h"

#include <cstring>

namespace orv {

namespace portable {

namespace {

inline uint8_t U8(int32_t v) { return static_cast<uint8_t>(v); }
inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// d + ((s − d)·w >> 8), written so every term stays non-negative.
inline uint8_t Mix(int32_t d, int32_t s, int32_t w) { return U8((d * (256 - w) + s * w) >> 8); }
// Never above 255, because s·d/255 ≥ s + d − 255 for bytes; s = d = 128 gives 256 − 64 = 192.
inline int32_t Screen(int32_t s, int32_t d) { return s + d - s * d / 255; }
inline int32_t Product(int32_t a, int32_t x) { return a * x / 255; }  // trunc(a·x / 255)
// 0 when a is 0, so an empty result alpha never divides; with x ≤ a it stays in 0-256, e.g. a =
// 192, x = 128 gives 170.
inline int32_t Ratio(int32_t a, int32_t x) { return a == 0 ? 0 : 256 * x / a; }

}  // namespace

// The guard keeps a null buf from reaching memset when n is 0, which the C library does not allow
// even for zero bytes.
void ZeroBytes(uint8_t* buf, size_t n) {
  if (n) std::memset(buf, 0, n);
}

void FillBytes(uint8_t* buf, size_t n, uint8_t v) {
  if (n) std::memset(buf, v, n);
}

// n = 10 writes bytes 0-7 and leaves the partial pixel alone.
void FillPixels(uint8_t* buf, size_t n, uint32_t v) {
  for (size_t i = 0; i + 4 <= n; i += 4) std::memcpy(buf + i, &v, 4);
}

void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n) std::memcpy(dst, src, n);
}

void MixRow(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  // Clamped as in every weighted slot, so Mix's two factors stay non-negative; w = 256 copies the
  // source, w = 0 keeps dst.
  w = ClampWeight(w);
  for (size_t i = 0; i < n; ++i) dst[i] = Mix(dst[i], src[i], w);
}

void OverRow(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    // sa + 1 runs 1-256, so an opaque source gives weight 256 and replaces the colour exactly.
    const int32_t w = src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) dst[i + c] = Mix(dst[i + c], src[i + c], w);
  }
}

void OverRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const int32_t f = (w * src[i + 3]) >> 8;
    // w = 128 and sa = 255 give f = 127; d = s = 101 then gives (101·129 >> 8) + (128·101 >> 8) =
    // 50 + 50 = 100, one below both inputs.
    for (int c = 0; c < 3; ++c) dst[i + c] = U8(((dst[i + c] * (256 - f)) >> 8) + (((f + 1) * src[i + c]) >> 8));
  }
}

void MixRows3(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t pixels) {
  MixRows3b(out, a, b, w, pixels * 4);
}

void MixRows3b(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i < n; ++i) out[i] = Mix(a[i], b[i], w);
}

void AddRow(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = U8(dst[i] + src[i] > 255 ? 255 : dst[i] + src[i]);
}

void AddRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = dst[i], f = d + src[i] > 255 ? 255 : d + src[i];
    // d − f is never positive, so adding 255 before the shift rounds up: d = 200, s = 100, w = 128
    // gives f = 255, (−7040 + 255) >> 8 = −27, result 227.
    dst[i] = U8(d - ((w * (d - f) + 255) >> 8));
  }
}

void AddRowAlpha(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const int32_t w = src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = dst[i + c], f = d + src[i + c] > 255 ? 255 : d + src[i + c];
      dst[i + c] = Mix(d, f, w);
    }
  }
}

void AddRowAlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    // Equals floor(w·(sa + 1) / 256), so w = 256 gives sa + 1 and matches AddRowAlpha.
    const int32_t f = (w * src[i + 3] + w) >> 8;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = dst[i + c], t = d + src[i + c] > 255 ? 255 : d + src[i + c];
      dst[i + c] = Mix(d, t, f);
    }
  }
}

void SubtractRow(uint8_t* dst, const uint8_t* src, size_t n) {
  // Source minus destination: s = 50, d = 80 gives 0.
  for (size_t i = 0; i < n; ++i) dst[i] = U8(src[i] > dst[i] ? src[i] - dst[i] : 0);
}

void MultiplyRow(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = U8(src[i] * dst[i] / 255);
}

void ScreenRow(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = U8(Screen(src[i], dst[i]));
}

void ScreenRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = dst[i];
    dst[i] = U8(d - ((w * (d - Screen(src[i], d)) + 255) >> 8));
  }
}

void TableRowA(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table) {
  // Indexed source first, destination second.
  for (size_t i = 0; i < n; ++i) dst[i] = (*table)[src[i]][dst[i]];
}

void TableRowB(uint8_t* dst, const uint8_t* src, size_t n, const ByteTable* table) {
  for (size_t i = 0; i + 4 <= n; i += 4)
    for (int c = 0; c < 3; ++c) dst[i + c] = (*table)[src[i + c]][dst[i + c]];
}

void BurnRow(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = U8(Clamp255(dst[i] + src[i] - 255));
}

void LightRow(uint8_t* dst, const uint8_t* src, size_t n) {
  // s = 128 leaves d unchanged; d = 100, s = 200 gives 244.
  for (size_t i = 0; i < n; ++i) dst[i] = U8(Clamp255(dst[i] + 2 * src[i] - 256));
}

void HalveRow(uint8_t* out, const uint8_t* in, size_t stride, size_t count) {
  const uint8_t* below = in + stride;
  for (size_t p = 0; p < count; ++p)
    for (int c = 0; c < 4; ++c) {
      // Output pixel p averages input pixels 2p and 2p + 1, whose bytes start at p·8; 1 + 1 + 1 +
      // 2 truncates to 1.
      const size_t i = p * 8 + c;
      out[p * 4 + c] = U8((in[i] + in[i + 4] + below[i] + below[i + 4]) >> 2);
    }
}

void OverTransparent(uint8_t* dst, const uint8_t* src, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const int32_t da = dst[i + 3], sa = src[i + 3];
    const int32_t a = da + sa - Product(da, sa);
    // a ≥ sa keeps this within 0-256: da = sa = 128 gives a = 192 and weight 170; an opaque source
    // gives 256.
    const int32_t w = Ratio(a, sa);
    for (int c = 0; c < 3; ++c) dst[i + c] = Mix(dst[i + c], src[i + c], w);
    dst[i + 3] = U8(a);
  }
}

void OverTransparentOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const int32_t da = dst[i + 3], sa = src[i + 3];
    // At w = 256 this is slot 22's alpha; below it the alpha the source adds is scaled by w and
    // rounded up.
    const int32_t a = Clamp255(da - ((w * (Product(da, sa) - sa) + 255) >> 8));
    int32_t wt = w * Ratio(a, sa);
    // Below w = 256, a can fall under sa: da = 0, sa = 200, w = 200 gives a = 156, Ratio 328 and
    // wt 65600, capped so the colour lands exactly on the source.
    if (wt > 65536) wt = 65536;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = dst[i + c];
      dst[i + c] = U8(d + (((src[i + c] - d) * wt) >> 16));
    }
    dst[i + 3] = U8(a);
  }
}

void OverTransparentScaled(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
  w = ClampWeight(w);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    // Written back before slot 22 runs on this one pixel; w = 128, da = 200 gives 100.
    dst[i + 3] = U8((w * dst[i + 3]) >> 8);
    OverTransparent(dst + i, src + i, 4);
  }
}

void OverTransparentScaled2(uint8_t* dst, const uint8_t* src, int32_t k, int32_t w, size_t n) {
  k = ClampWeight(k);
  w = ClampWeight(w);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const int32_t sa = src[i + 3];
    const int32_t da = (k * dst[i + 3]) >> 8;
    // k = w = 256, da = 0, sa = 255 gives a = 255; the + 1 on the divisor below keeps it non-zero
    // when a is 0.
    const int32_t a = da + ((w * (sa - ((da * (sa + 1)) >> 8))) >> 8);
    for (int c = 0; c < 3; ++c) {
      const int32_t d = dst[i + c];
      dst[i + c] = U8(Clamp255(d + (((src[i + c] - d) * w) >> 8) * sa / (a + 1)));
    }
    dst[i + 3] = U8(Clamp255(a));
  }
}

}  // namespace portable

namespace {

// Positional: the entries must follow PrimitiveTable's member order, and two swapped slots of one
// signature would still compile.
const PrimitiveTable kPortable = {
    portable::ZeroBytes,
    portable::FillBytes,
    portable::FillPixels,
    portable::CopyBytes,
    portable::MixRow,
    portable::OverRow,
    portable::OverRowOpacity,
    portable::MixRows3,
    portable::MixRows3b,
    portable::AddRow,
    portable::AddRowOpacity,
    portable::AddRowAlpha,
    portable::AddRowAlphaOpacity,
    portable::SubtractRow,
    portable::MultiplyRow,
    portable::ScreenRow,
    portable::ScreenRowOpacity,
    portable::TableRowA,
    portable::TableRowB,
    portable::BurnRow,
    portable::LightRow,
    portable::HalveRow,
    portable::OverTransparent,
    portable::OverTransparentOpacity,
    portable::OverTransparentScaled,
    portable::OverTransparentScaled2,
};

// Not engine state: the processor's kernels, chosen once at start-up.
PrimitiveTable g_table = kPortable;
CpuFeatures g_features;

}  // namespace

bool PrimitiveSetAvailable(PrimitiveSet set, const CpuFeatures& f) {
  switch (set) {
    case PRIMITIVES_PORTABLE:
      return true;
    case PRIMITIVES_SSE2:
#if defined(__x86_64__) || defined(__i386__)
      return f.sse2 != 0;
#else
      return false;
#endif
    case PRIMITIVES_AVX2:
#if defined(__x86_64__) || defined(__i386__)
      // AVX2 also needs SSE2, since its table is built over the SSE2 one.
      return f.sse2 != 0 && f.avx2 != 0;
#else
      return false;
#endif
  }
  return false;
}

bool FillPrimitiveTable(PrimitiveTable* t, PrimitiveSet set) {
  *t = kPortable;
  // Resetting first leaves a full portable table on refusal; availability uses a fresh detection,
  // not g_features.
  if (!PrimitiveSetAvailable(set, DetectCpuFeatures())) return false;
  // Relies on the enumerator order; AVX2 overwrites only its own slots, so HalveRow keeps the SSE2
  // kernel.
  if (set >= PRIMITIVES_SSE2) InstallSse2Primitives(t);
  if (set >= PRIMITIVES_AVX2) InstallAvx2Primitives(t);
  return true;
}

PrimitiveSet PrimitiveSetForLevel(int level, const CpuFeatures& f) {
  // Level 3 without AVX2 gives SSE2; level 1, or no SSE2, gives the portable set.
  if (level < 2 || !PrimitiveSetAvailable(PRIMITIVES_SSE2, f)) return PRIMITIVES_PORTABLE;
  return PrimitiveSetAvailable(PRIMITIVES_AVX2, f) ? PRIMITIVES_AVX2 : PRIMITIVES_SSE2;
}

int SelectPrimitives(bool allowLevel2, bool allowLevel3) {
  // Recorded before choosing, so RecordedCpuFeatures reports what the choice used; the table below
  // is rewritten in place.
  g_features = DetectCpuFeatures();
  const int level = ChoosePrimitiveLevel(g_features, allowLevel2, allowLevel3);
  FillPrimitiveTable(&g_table, PrimitiveSetForLevel(level, g_features));
  return level;
}

const PrimitiveTable& Primitives() { return g_table; }

const CpuFeatures& RecordedCpuFeatures() { return g_features; }

}  // namespace orv
