// The SSE2 set of the row primitives (the baseline of every x86-64 processor).
#include "graphics/primitives.h"
#include "graphics/primitives_simd.h"

namespace orv {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Four input pixels of two rows give two output pixels per step.
void HalveRowSse2(uint8_t* out, const uint8_t* in, size_t stride, size_t count) {
  const uint8_t* below = in + stride;
  size_t p = 0;
  for (; p + 2 <= count; p += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p * 8));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + p * 8));
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));  // pixels 0, 1
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));  // pixels 2, 3
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
    const __m128i q = _mm_srli_epi16(sum, 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + p * 4), _mm_packus_epi16(q, q));
  }
  portable::HalveRow(out + p * 4, in + p * 8, stride, count - p);
}

}  // namespace

void InstallSse2Primitives(PrimitiveTable* t) {
  SimdPrimitives<Sse2Ops>::Install(t);
  t->HalveRow = HalveRowSse2;
}
#else
void InstallSse2Primitives(PrimitiveTable*) {}
#endif

}  // namespace orv
