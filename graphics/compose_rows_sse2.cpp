// The SSE2 composition row kernels.
#include "graphics/compose_rows.h"
#include "graphics/compose_rows_simd.h"

namespace orv {

#if defined(__x86_64__) || defined(__i386__)
void InstallSse2RowKernels(RowKernelTable* t) { SimdRows<Sse2Ops>::Install(t); }
#else
void InstallSse2RowKernels(RowKernelTable*) {}
#endif

}  // namespace orv
