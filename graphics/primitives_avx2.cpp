// The AVX2 widening of the SSE2 set: the same kernels, 32 bytes per step.
// Compiled with -mavx2; only called after the processor reported AVX2.
#include "graphics/primitives.h"
#include "graphics/primitives_simd.h"

namespace orv {

#if defined(__AVX2__)
void InstallAvx2Primitives(PrimitiveTable* t) { SimdPrimitives<Avx2Ops>::Install(t); }
#else
void InstallAvx2Primitives(PrimitiveTable*) {}
#endif

}  // namespace orv
