// The row primitives written once over the vector operations of simd_ops.h;
// primitives_sse2.cpp and primitives_avx2.cpp instantiate them. Every kernel
// runs whole vectors and hands the rest to the portable reference, so the two
// always agree on the tail.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include "graphics/primitives.h"
#include "graphics/simd_ops.h"

namespace orv {
namespace {

template <class O>
struct SimdPrimitives {
  using V = typename O::V;
  // 16 or 32, a multiple of 4, so each vector holds whole pixels and the portable tail starts on a
  // pixel boundary; with SSE2, n = 100 runs six vectors and leaves 4 bytes to the tail.
  static constexpr size_t kStep = O::kBytes;

  static void FillPixels(uint8_t* buf, size_t n, uint32_t v) {
    // Repeats v in every 32-bit lane, the byte order the portable memcpy uses.
    const V pv = O::Set32(v);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) O::Store(buf + i, pv);
    portable::FillPixels(buf + i, n - i, v);
  }

  static void MixRow(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
    w = ClampWeight(w);
    const V wv = O::Set16(w);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) O::Store(dst + i, MixBytes<O>(O::Load(dst + i), O::Load(src + i), wv, wv));
    portable::MixRow(dst + i, src + i, w, n - i);
  }

  // Colour weights sa + 1, alpha weight 0, for the low and high halves of s.
  static void AlphaWeights(V s, V* lo, V* hi) {
    // sa + 1 runs 1-256 and fits a word; clearing the alpha word gives it weight 0, so MixWords
    // returns d there and the destination alpha stays, as in the portable slot.
    const V one = O::Set16(1);
    *lo = ColourWords<O>(O::Add16(O::SpreadAlpha16(O::Lo8(s)), one));
    *hi = ColourWords<O>(O::Add16(O::SpreadAlpha16(O::Hi8(s)), one));
  }

  static void OverRow(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
      const V s = O::Load(src + i);
      V lo, hi;
      AlphaWeights(s, &lo, &hi);
      O::Store(dst + i, MixBytes<O>(O::Load(dst + i), s, lo, hi));
    }
    portable::OverRow(dst + i, src + i, n - i);
  }

  // ((d·(256 − f)) >> 8) + (((f + 1)·s) >> 8) on words; f = 0 keeps d.
  static V FloorMixWords(V d, V s, V f) {
    // d·(256 − f) ≤ 255·256 = 65280 fits an unsigned word, and Shr16 is logical, so the product
    // reads as unsigned.
    const V a = O::template Shr16<8>(O::Mul16(d, O::Sub16(O::Set16(256), f)));
    // On the alpha word f = 0, giving (d·256 >> 8) + (s >> 8) = d.
    const V b = O::template Shr16<8>(O::Mul16(s, O::Add16(f, O::Set16(1))));
    return O::Add16(a, b);
  }

  // Words (w·sa) >> 8 on the colour words, 0 on alpha (w ≤ 256).
  static V ScaledAlpha(V s16, V wv) {
    // sa·w ≤ 65280, shifted logically as in FloorMixWords.
    return ColourWords<O>(O::template Shr16<8>(O::Mul16(O::SpreadAlpha16(s16), wv)));
  }

  static V OverOpacityBlock(V d, V s, V wv) {
    // Each half holds two (SSE2) or four (AVX2) pixels as words, so alpha and weights are spread
    // within the half they came from.
    const V s0 = O::Lo8(s), s1 = O::Hi8(s);
    return O::Pack16(FloorMixWords(O::Lo8(d), s0, ScaledAlpha(s0, wv)),
                     FloorMixWords(O::Hi8(d), s1, ScaledAlpha(s1, wv)));
  }

  static void OverRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
    w = ClampWeight(w);
    const V wv = O::Set16(w);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) O::Store(dst + i, OverOpacityBlock(O::Load(dst + i), O::Load(src + i), wv));
    portable::OverRowOpacity(dst + i, src + i, w, n - i);
  }

  static void MixRows3b(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t n) {
    w = ClampWeight(w);
    const V wv = O::Set16(w);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) O::Store(out + i, MixBytes<O>(O::Load(a + i), O::Load(b + i), wv, wv));
    portable::MixRows3b(out + i, a + i, b + i, w, n - i);
  }

  static void MixRows3(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t w, size_t pixels) {
    MixRows3b(out, a, b, w, pixels * 4);
  }

  // Per-byte kernels of the form d = F(s, d).
  template <V (*F)(V s, V d), void (*Tail)(uint8_t*, const uint8_t*, size_t)>
  static void ByteRow(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
    // F is called with the source first and the destination second, the order of the slot
    // formulas; Subtract relies on it.
    for (; i + kStep <= n; i += kStep) O::Store(dst + i, F(O::Load(src + i), O::Load(dst + i)));
    Tail(dst + i, src + i, n - i);
  }

  // Per-byte kernels d = mix(d, F(s, d), w), the opacity form
  // d − ((w·(d − F) + 255) >> 8) rewritten as floor((d·(256 − w) + F·w) / 256).
  template <V (*F)(V s, V d), void (*Tail)(uint8_t*, const uint8_t*, int32_t, size_t)>
  static void ByteRowOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
    w = ClampWeight(w);
    const V wv = O::Set16(w);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
      const V d = O::Load(dst + i);
      // Add with d = 200, s = 100, w = 128 gives 200 + floor(55·128 / 256) = 227, the same as the
      // portable rounding-up form.
      O::Store(dst + i, MixBytes<O>(d, F(O::Load(src + i), d), wv, wv));
    }
    Tail(dst + i, src + i, w, n - i);
  }

  static V Add(V s, V d) { return O::AddSat8(s, d); }
  // SubSat8(s, d) is max(s − d, 0), source minus destination as slot 13 needs.
  static V Subtract(V s, V d) { return O::SubSat8(s, d); }
  static V Multiply(V s, V d) { return MultiplyBytes<O>(s, d); }
  static V Screen(V s, V d) { return ScreenBytes<O>(s, d); }
  static V Burn(V s, V d) { return LinearBurnBytes<O>(s, d); }
  static V Light(V s, V d) { return LinearLightBytes<O>(s, d); }

  static void AddRowAlpha(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
      const V s = O::Load(src + i), d = O::Load(dst + i);
      V lo, hi;
      AlphaWeights(s, &lo, &hi);
      // The saturated sum covers the alpha byte too, but its weight 0 leaves dst alpha unchanged.
      O::Store(dst + i, MixBytes<O>(d, O::AddSat8(s, d), lo, hi));
    }
    portable::AddRowAlpha(dst + i, src + i, n - i);
  }

  static void AddRowAlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t w, size_t n) {
    w = ClampWeight(w);
    // (256·sa + 256) >> 8 = sa + 1; below 256 the product stays within a word.
    if (w == 256) return AddRowAlpha(dst, src, n);
    const V wv = O::Set16(w);
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
      const V s = O::Load(src + i), d = O::Load(dst + i);
      // Same weight as the portable form, floor(w·(sa + 1) / 256): w = 128, sa = 255 gives 128.
      const V lo = ColourWords<O>(O::template Shr16<8>(O::Add16(O::Mul16(O::SpreadAlpha16(O::Lo8(s)), wv), wv)));
      const V hi = ColourWords<O>(O::template Shr16<8>(O::Add16(O::Mul16(O::SpreadAlpha16(O::Hi8(s)), wv), wv)));
      O::Store(dst + i, MixBytes<O>(d, O::AddSat8(s, d), lo, hi));
    }
    portable::AddRowAlphaOpacity(dst + i, src + i, w, n - i);
  }

  // Sets 16 of the 26 slots; ZeroBytes, FillBytes, CopyBytes, both table slots, HalveRow and the
  // four OverTransparent slots keep whatever the table held.
  static void Install(PrimitiveTable* t) {
    t->FillPixels = FillPixels;
    t->MixRow = MixRow;
    t->OverRow = OverRow;
    t->OverRowOpacity = OverRowOpacity;
    t->MixRows3 = MixRows3;
    t->MixRows3b = MixRows3b;
    t->AddRow = ByteRow<Add, portable::AddRow>;
    t->AddRowOpacity = ByteRowOpacity<Add, portable::AddRowOpacity>;
    t->AddRowAlpha = AddRowAlpha;
    t->AddRowAlphaOpacity = AddRowAlphaOpacity;
    t->SubtractRow = ByteRow<Subtract, portable::SubtractRow>;
    t->MultiplyRow = ByteRow<Multiply, portable::MultiplyRow>;
    t->ScreenRow = ByteRow<Screen, portable::ScreenRow>;
    t->ScreenRowOpacity = ByteRowOpacity<Screen, portable::ScreenRowOpacity>;
    t->BurnRow = ByteRow<Burn, portable::BurnRow>;
    t->LightRow = ByteRow<Light, portable::LightRow>;
  }
};

}  // namespace
}  // namespace orv

#endif
