// Vector operations for the row kernels, one record per instruction set, so
// each kernel is written once and compiled for SSE2 and for AVX2. Include this
// only from the per-set source files (compiled with their own target flags);
// everything here has internal linkage so the sets never mix at link time.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

namespace orv {
namespace {

// Lanes are bytes (8) or 16-bit words (16). Unpacks and packs work inside each
// 128-bit half; a kernel that unpacks and packs back keeps the byte order.
struct Sse2Ops {
  using V = __m128i;
  static constexpr int kBytes = 16;
  static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Zero() { return _mm_setzero_si128(); }
  static V Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static V Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static V Set8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static V Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
  static V Lo8(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
  static V Hi8(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
  static V Pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
  template <int N>
  static V Shr16(V a) {
    return _mm_srli_epi16(a, N);
  }
  template <int N>
  static V Shl16(V a) {
    return _mm_slli_epi16(a, N);
  }
  static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
  static V Max8(V a, V b) { return _mm_max_epu8(a, b); }
  static V Min8(V a, V b) { return _mm_min_epu8(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  // Each pixel's fourth word copied into its four words.
  static V SpreadAlpha16(V a) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  }
};

#if defined(__AVX2__)
struct Avx2Ops {
  using V = __m256i;
  static constexpr int kBytes = 32;
  static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static V Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static V Set8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static V Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
  static V Lo8(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
  static V Hi8(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
  static V Pack16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  template <int N>
  static V Shr16(V a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static V Shl16(V a) {
    return _mm256_slli_epi16(a, N);
  }
  static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
  static V Max8(V a, V b) { return _mm256_max_epu8(a, b); }
  static V Min8(V a, V b) { return _mm256_min_epu8(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V SpreadAlpha16(V a) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  }
};
#endif

// Words d + ((f − d)·w >> 8) for 0 ≤ d, f ≤ 255 and 0 ≤ w ≤ 256: the high
// half of ((f − d)·128)·(2w) is floor((f − d)·w / 256) and both factors fit
// a signed word, so one multiply does it.
template <class O>
inline typename O::V MixWords(typename O::V d, typename O::V f, typename O::V w) {
  return O::Add16(d, O::MulHi16(O::template Shl16<7>(O::Sub16(f, d)), O::Add16(w, w)));
}

// Per byte d + ((f − d)·w >> 8) with one weight word per byte (lo and hi halves).
template <class O>
inline typename O::V MixBytes(typename O::V d, typename O::V f, typename O::V wLo, typename O::V wHi) {
  return O::Pack16(MixWords<O>(O::Lo8(d), O::Lo8(f), wLo), MixWords<O>(O::Hi8(d), O::Hi8(f), wHi));
}

// trunc(x / 255) for words 0 ≤ x ≤ 65025.
template <class O>
inline typename O::V Div255Words(typename O::V x) {
  return O::template Shr16<8>(O::Add16(O::Add16(x, O::Set16(1)), O::template Shr16<8>(x)));
}

// Per byte s·d / 255.
template <class O>
inline typename O::V MultiplyBytes(typename O::V s, typename O::V d) {
  return O::Pack16(Div255Words<O>(O::Mul16(O::Lo8(s), O::Lo8(d))), Div255Words<O>(O::Mul16(O::Hi8(s), O::Hi8(d))));
}

// Per byte s + d − s·d / 255 (never above 255).
template <class O>
inline typename O::V ScreenBytes(typename O::V s, typename O::V d) {
  auto half = [](typename O::V s16, typename O::V d16) {
    return O::Sub16(O::Add16(s16, d16), Div255Words<O>(O::Mul16(s16, d16)));
  };
  return O::Pack16(half(O::Lo8(s), O::Lo8(d)), half(O::Hi8(s), O::Hi8(d)));
}

// Per byte clamp(2s + d − 256): signed words, saturated by the pack.
template <class O>
inline typename O::V LinearLightBytes(typename O::V s, typename O::V d) {
  auto half = [](typename O::V s16, typename O::V d16) {
    return O::Sub16(O::Add16(O::Add16(s16, s16), d16), O::Set16(256));
  };
  return O::Pack16(half(O::Lo8(s), O::Lo8(d)), half(O::Hi8(s), O::Hi8(d)));
}

// Per byte max(s + d − 255, 0) = s minus (255 − d), saturated.
template <class O>
inline typename O::V LinearBurnBytes(typename O::V s, typename O::V d) {
  return O::SubSat8(s, O::Xor(d, O::Set8(0xFF)));
}

// The colour words of each pixel kept, the alpha word cleared.
template <class O>
inline typename O::V ColourWords(typename O::V w) {
  return O::And(w, O::Set64(0x0000FFFFFFFFFFFFull));
}

}  // namespace
}  // namespace orv

#endif
