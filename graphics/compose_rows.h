// The row formulas of the four composition jobs, per blend mode, over plain
// row pointers; the split of a layer's rows over the worker pool. The layer
// code chooses the job and mode and hands over the clipped rows.
//
// Per pixel (c the blue, green and red bytes; s source, d target, a source
// alpha, o opacity, F the mode's blend table, R the rule table indexed by the
// rule pixel's blue byte; ">>" arithmetic):
//   JOB_OPAQUE, o = 256   every byte, alpha included, F[s][d]
//   JOB_OPAQUE, o < 256   every byte d − ((o·(d − F) + 255) >> 8)
//   JOB_ALPHA,  o = 256   c := d + (((F − d)·(a + 1)) >> 8); alpha kept
//   JOB_ALPHA,  o < 256   f = (o·a + o) >> 8, c := d + (((F − d)·f) >> 8);
//                         normal mode: f' = (o·a) >> 8,
//                         c := ((d·(256 − f')) >> 8) + (((f' + 1)·s) >> 8)
//                         (two floors: 1 over 1 at f' = 254 gives 0)
//   JOB_RULE              f = R[m]; if f > 1: c := d + (((F − d)·f) >> 8)
//   JOB_ALPHA_RULE        f = R[m]; if f > 1: g = f + f·a (normal: f·a),
//                         c := d + (((F − d)·g) >> 16)
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/blend_tables.h"
#include "graphics/primitives.h"
#include "runtime/workers.h"

namespace orv {

// One row of one job.
struct ComposeRow {
  uint8_t* dst;
  const uint8_t* src;
  const uint8_t* rule;       // rule layer pixels (rule jobs), blue byte read
  int32_t count;             // pixels
  int32_t opacity;           // 0..256 (opaque and alpha jobs)
  const int32_t* ruleTable;  // 256 entries (rule jobs)
  const ByteTable* blend;    // F[s][d] of the mode
};

using RowKernelFn = void (*)(const ComposeRow& row);

// 19 modes × {o < 256, o = 256} for the opaque, alpha and rule jobs, and 19
// for the alpha-rule job.
struct RowKernelTable {
  RowKernelFn opaque[BLEND_MODE_COUNT][2];
  RowKernelFn alpha[BLEND_MODE_COUNT][2];
  RowKernelFn rule[BLEND_MODE_COUNT][2];
  RowKernelFn alphaRule[BLEND_MODE_COUNT];
};

// The portable kernels: the definition every other kernel matches. The
// "Normal" forms are the normal mode's own formulas; the others read F.
namespace portable_rows {
void OpaqueFull(const ComposeRow& r);
void OpaqueFullNormal(const ComposeRow& r);
void OpaquePartial(const ComposeRow& r);
void OpaquePartialNormal(const ComposeRow& r);
void AlphaFull(const ComposeRow& r);
void AlphaPartial(const ComposeRow& r);
void AlphaPartialNormal(const ComposeRow& r);
void Rule(const ComposeRow& r);
void AlphaRule(const ComposeRow& r);
void AlphaRuleNormal(const ComposeRow& r);
}  // namespace portable_rows

// Installers of the processor kernels (compose_rows_sse2.cpp, _avx2.cpp).
void InstallSse2RowKernels(RowKernelTable* t);
void InstallAvx2RowKernels(RowKernelTable* t);

// Fills *t with the portable kernels, then the set's kernels for the modes
// it has (0, 1, 2, 3, 5, 6, 7, 13, 17). False (and portable) when the
// processor lacks the set.
bool FillRowKernelTable(RowKernelTable* t, PrimitiveSet set);
// The kernel for a job, mode and opacity class, or null for a bad job or mode.
RowKernelFn RowKernel(const RowKernelTable& t, int32_t job, int32_t mode, bool fullOpacity);

// Start-up: selects the primitives (SelectPrimitives) and the row kernels of
// the same set, and builds the blend tables. Returns the primitive level.
int SelectPixelKernels(bool allowLevel2, bool allowLevel3);
// Installs the row kernels of one set (tests and benchmarks).
void SelectRowKernels(PrimitiveSet set);
// The installed row kernels (portable until a selection runs).
const RowKernelTable& RowKernels();

// A layer's clipped rows, as the job records hand them to the workers.
struct ComposeStripe {
  int32_t job;      // JOB_OPAQUE .. JOB_ALPHA_RULE
  int32_t mode;     // BlendMode
  int32_t opacity;  // limited to 0..256
  uint8_t* dst;
  ptrdiff_t dstStride;  // bytes
  const uint8_t* src;
  ptrdiff_t srcStride;
  const uint8_t* rule;  // first rule pixel of the first row (rule jobs)
  ptrdiff_t ruleStride;
  int32_t rows;
  int32_t count;                  // pixels per row
  const int32_t* ruleTable;       // rule jobs
  const BlendTables* tables;      // null: SharedBlendTables()
  const RowKernelTable* kernels;  // null: RowKernels()
  int32_t targetRow;              // ComposeStripeList: target row (≥ 0) of the first row
};

// Checks a stripe: 0, or −1 (bad job, mode, sizes or missing pointers).
int CheckComposeStripe(const ComposeStripe& s);
// Runs rows [begin, end) of a checked stripe on the calling thread.
void ComposeStripeRows(const ComposeStripe& s, int32_t begin, int32_t end);
// Runs the whole stripe: split over the pool's workers (worker i of n takes
// rows i·H/n to (i+1)·H/n − 1), or on the calling thread when pool is null or
// has no workers. The result is the same either way. Returns 0 or −1.
int ComposeRows(WorkerPool* pool, const ComposeStripe& s);

// Several stripes drawn into one target in their order, as ComposeRows one
// after another would, but band by band: every stripe over a band of target
// rows (by targetRow) before the next band, so the band of the target stays
// in cache instead of being read and written once per stripe. The same bytes
// either way, as long as no stripe reads pixels another one writes. The
// workers split the target rows. Bad stripes are left out; returns 0, or −1
// when one was.
int ComposeStripeList(WorkerPool* pool, const ComposeStripe* stripes, int32_t count);
// Target rows per band for rows of `count` pixels.
int32_t ComposeBandRows(int32_t count);

}  // namespace orv
