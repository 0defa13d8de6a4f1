// The composition row kernels of the modes with a direct vector form (0, 1,
// 2, 3, 5, 6, 7, 13, 17), written once over simd_ops.h for the opaque and
// alpha jobs; compose_rows_sse2.cpp and compose_rows_avx2.cpp instantiate
// them. Each runs whole vectors and leaves the tail to the portable kernel.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include "graphics/compose_rows.h"
#include "graphics/simd_ops.h"

namespace orv {
namespace {

template <class O>
struct SimdRows {
  using V = typename O::V;
  static constexpr int32_t kPixels = O::kBytes / 4;

  // F of each mode, the same bytes as its blend table.
  template <int M>
  static V Blend(V s, V d) {
    if constexpr (M == BLEND_NORMAL) return s;
    if constexpr (M == BLEND_ADD) return O::AddSat8(s, d);
    if constexpr (M == BLEND_SUBTRACT) return O::SubSat8(s, d);
    if constexpr (M == BLEND_MULTIPLY) return MultiplyBytes<O>(s, d);
    if constexpr (M == BLEND_SCREEN) return ScreenBytes<O>(s, d);
    if constexpr (M == BLEND_LIGHTEN) return O::Max8(s, d);
    if constexpr (M == BLEND_DARKEN) return O::Min8(s, d);
    if constexpr (M == BLEND_LINEAR_BURN) return LinearBurnBytes<O>(s, d);
    if constexpr (M == BLEND_LINEAR_LIGHT) return LinearLightBytes<O>(s, d);
    return s;
  }

  // Layer pixels come from memory once per frame, and the hardware
  // prefetcher alone leaves the kernel waiting on them: ask for the source
  // 4 KB ahead (2-6 KB measured best). A hint, never a fault, so running
  // past the row or the buffer is harmless.
  static void Prefetch(const uint8_t* p) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 4096), _MM_HINT_T0);
  }

  // The remaining pixels of a row from pixel i on, through the portable kernel.
  static void Tail(const ComposeRow& r, int32_t i, RowKernelFn portable) {
    if (i >= r.count) return;
    ComposeRow t = r;
    t.dst += i * 4;
    t.src += i * 4;
    t.count -= i;
    portable(t);
  }

  template <int M>
  static void OpaqueFull(const ComposeRow& r) {
    int32_t i = 0;
    for (; i + kPixels <= r.count; i += kPixels) {
      Prefetch(r.src + i * 4);
      O::Store(r.dst + i * 4, Blend<M>(O::Load(r.src + i * 4), O::Load(r.dst + i * 4)));
    }
    Tail(r, i, portable_rows::OpaqueFull);
  }

  // d − ((o·(d − F) + 255) >> 8) equals floor((d·(256 − o) + F·o) / 256).
  template <int M>
  static void OpaquePartial(const ComposeRow& r) {
    const V ov = O::Set16(ClampWeight(r.opacity));
    int32_t i = 0;
    for (; i + kPixels <= r.count; i += kPixels) {
      Prefetch(r.src + i * 4);
      const V d = O::Load(r.dst + i * 4);
      O::Store(r.dst + i * 4, MixBytes<O>(d, Blend<M>(O::Load(r.src + i * 4), d), ov, ov));
    }
    Tail(r, i, M == BLEND_NORMAL ? portable_rows::OpaquePartialNormal : portable_rows::OpaquePartial);
  }

  template <int M>
  static void AlphaFull(const ComposeRow& r) {
    const V one = O::Set16(1);
    int32_t i = 0;
    for (; i + kPixels <= r.count; i += kPixels) {
      Prefetch(r.src + i * 4);
      const V s = O::Load(r.src + i * 4), d = O::Load(r.dst + i * 4);
      const V wLo = ColourWords<O>(O::Add16(O::SpreadAlpha16(O::Lo8(s)), one));
      const V wHi = ColourWords<O>(O::Add16(O::SpreadAlpha16(O::Hi8(s)), one));
      O::Store(r.dst + i * 4, MixBytes<O>(d, Blend<M>(s, d), wLo, wHi));
    }
    Tail(r, i, portable_rows::AlphaFull);
  }

  // o < 256: f = (o·a + o) >> 8 stays within a word.
  template <int M>
  static void AlphaPartial(const ComposeRow& r) {
    const int32_t o = ClampWeight(r.opacity);
    const V ov = O::Set16(o);
    int32_t i = 0;
    if (o < 256) {
      for (; i + kPixels <= r.count; i += kPixels) {
        Prefetch(r.src + i * 4);
        const V s = O::Load(r.src + i * 4), d = O::Load(r.dst + i * 4);
        const V wLo = ColourWords<O>(O::template Shr16<8>(O::Add16(O::Mul16(O::SpreadAlpha16(O::Lo8(s)), ov), ov)));
        const V wHi = ColourWords<O>(O::template Shr16<8>(O::Add16(O::Mul16(O::SpreadAlpha16(O::Hi8(s)), ov), ov)));
        O::Store(r.dst + i * 4, MixBytes<O>(d, Blend<M>(s, d), wLo, wHi));
      }
    }
    Tail(r, i, portable_rows::AlphaPartial);
  }

  // The normal mode's two-floor form: ((d·(256 − f)) >> 8) + (((f + 1)·s) >> 8)
  // with f = (o·a) >> 8 on the colour words and 0 on alpha (which keeps d).
  static V FloorMixWords(V d, V s, V f) {
    const V a = O::template Shr16<8>(O::Mul16(d, O::Sub16(O::Set16(256), f)));
    const V b = O::template Shr16<8>(O::Mul16(s, O::Add16(f, O::Set16(1))));
    return O::Add16(a, b);
  }

  static void AlphaPartialNormal(const ComposeRow& r) {
    const V ov = O::Set16(ClampWeight(r.opacity));
    int32_t i = 0;
    for (; i + kPixels <= r.count; i += kPixels) {
      Prefetch(r.src + i * 4);
      const V s = O::Load(r.src + i * 4), d = O::Load(r.dst + i * 4);
      const V s0 = O::Lo8(s), s1 = O::Hi8(s);
      const V f0 = ColourWords<O>(O::template Shr16<8>(O::Mul16(O::SpreadAlpha16(s0), ov)));
      const V f1 = ColourWords<O>(O::template Shr16<8>(O::Mul16(O::SpreadAlpha16(s1), ov)));
      O::Store(r.dst + i * 4, O::Pack16(FloorMixWords(O::Lo8(d), s0, f0), FloorMixWords(O::Hi8(d), s1, f1)));
    }
    Tail(r, i, portable_rows::AlphaPartialNormal);
  }

  template <int M>
  static void InstallMode(RowKernelTable* t) {
    t->opaque[M][1] = OpaqueFull<M>;
    t->opaque[M][0] = OpaquePartial<M>;
    t->alpha[M][1] = AlphaFull<M>;
    if constexpr (M == BLEND_NORMAL)
      t->alpha[M][0] = AlphaPartialNormal;
    else
      t->alpha[M][0] = AlphaPartial<M>;
  }

  static void Install(RowKernelTable* t) {
    InstallMode<BLEND_NORMAL>(t);
    InstallMode<BLEND_ADD>(t);
    InstallMode<BLEND_SUBTRACT>(t);
    InstallMode<BLEND_MULTIPLY>(t);
    InstallMode<BLEND_SCREEN>(t);
    InstallMode<BLEND_LIGHTEN>(t);
    InstallMode<BLEND_DARKEN>(t);
    InstallMode<BLEND_LINEAR_BURN>(t);
    InstallMode<BLEND_LINEAR_LIGHT>(t);
  }
};

}  // namespace
}  // namespace orv

#endif
