// The AVX2 composition row kernels. Compiled with -mavx2; installed only
// after the processor reported AVX2.
#include "graphics/compose_rows.h"
#include "graphics/compose_rows_simd.h"

namespace orv {

#if defined(__AVX2__)
void InstallAvx2RowKernels(RowKernelTable* t) { SimdRows<Avx2Ops>::Install(t); }
#else
void InstallAvx2RowKernels(RowKernelTable*) {}
#endif

}  // namespace orv
