// The portable row kernels of the composition jobs, the kernel table and its
// selection, and the split of a layer's rows over the worker pool.
#include "graphics/compose_rows.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace orv {

namespace portable_rows {

namespace {

// Keeps only the low byte, with no clamping; each formula below is expected to land in 0..255 on
// its own.
inline uint8_t U8(int32_t v) { return static_cast<uint8_t>(v); }
// ClampWeight limits the opacity to 0..256, so the kernels never scale by more than the full
// weight.
inline int32_t Opacity(const ComposeRow& r) { return ClampWeight(r.opacity); }

}  // namespace

void OpaqueFull(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  // Alpha goes through the table like the colours, so the result alpha is F[sa][da]. Rows are
  // count·4 bytes.
  for (int32_t i = 0; i < r.count * 4; ++i) r.dst[i] = f[r.src[i]][r.dst[i]];
}

void OpaqueFullNormal(const ComposeRow& r) {
  // For the normal mode F[s][d] is s, so a copy gives the same bytes as OpaqueFull. A count of
  // zero or less copies nothing.
  if (r.count > 0) std::memcpy(r.dst, r.src, static_cast<size_t>(r.count) * 4);
}

void OpaquePartial(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  const int32_t o = Opacity(r);
  for (int32_t i = 0; i < r.count * 4; ++i) {
    const int32_t d = r.dst[i];
    // The +255 rounds the amount taken from d upward. Example: o=128, d=200, F=100 gives
    // (12800+255)>>8 = 50, so the byte becomes 150.
    r.dst[i] = U8(d - ((o * (d - f[r.src[i]][d]) + 255) >> 8));
  }
}

void OpaquePartialNormal(const ComposeRow& r) {
  const int32_t o = Opacity(r);
  for (int32_t i = 0; i < r.count * 4; ++i) {
    const int32_t d = r.dst[i];
    // Example: o=128, d=100, s=200 gives (100·128)>>8 = 50, so the byte becomes 150. When s < d
    // the arithmetic shift floors toward minus infinity.
    r.dst[i] = U8(d + (((r.src[i] - d) * o) >> 8));
  }
}

void AlphaFull(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  for (int32_t i = 0; i < r.count * 4; i += 4) {
    // The weight a+1 runs 1..256, so a=255 writes F exactly. Byte i+3 (alpha) is never written, so
    // the target keeps its alpha.
    const int32_t w = r.src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = r.dst[i + c];
      r.dst[i + c] = U8(d + (((f[r.src[i + c]][d] - d) * w) >> 8));
    }
  }
}

void AlphaPartial(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  const int32_t o = Opacity(r);
  for (int32_t i = 0; i < r.count * 4; i += 4) {
    // Equal to o·(a+1)>>8. Example: o=128, a=255 gives 128, half the blend.
    const int32_t w = (o * r.src[i + 3] + o) >> 8;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = r.dst[i + c];
      r.dst[i + c] = U8(d + (((f[r.src[i + c]][d] - d) * w) >> 8));
    }
  }
}

void AlphaPartialNormal(const ComposeRow& r) {
  const int32_t o = Opacity(r);
  for (int32_t i = 0; i < r.count * 4; i += 4) {
    // Example: o=128, a=255 gives w=127; with d=0 and s=200 the second term is (128·200)>>8 = 100.
    const int32_t w = (o * r.src[i + 3]) >> 8;
    for (int c = 0; c < 3; ++c) r.dst[i + c] = U8(((r.dst[i + c] * (256 - w)) >> 8) + (((w + 1) * r.src[i + c]) >> 8));
  }
}

void Rule(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  for (int32_t i = 0; i < r.count * 4; i += 4) {
    // The weight comes from the rule pixel's first (blue) byte through the 256-entry table, which
    // also carries the opacity.
    const int32_t w = r.ruleTable[r.rule[i]];
    // Weights of 0 and 1 leave the pixel untouched, including the rounding a weight of 1 would
    // apply.
    if (w <= 1) continue;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = r.dst[i + c];
      r.dst[i + c] = U8(d + (((f[r.src[i + c]][d] - d) * w) >> 8));
    }
  }
}

namespace {

template <bool kNormal>
void AlphaRuleRow(const ComposeRow& r) {
  const ByteTable& f = *r.blend;
  for (int32_t i = 0; i < r.count * 4; i += 4) {
    // Computed in 64 bits because w·a and (F−d)·g can exceed 32 bits for large table entries. The
    // scale is 2^16: weight times alpha, where the other jobs use 2^8.
    const int64_t w = r.ruleTable[r.rule[i]];
    if (w <= 1) continue;
    // Example: w=256, a=255 gives g=65536 (exact F) in the general form. In the normal form
    // g=65280, so d=0, F=255 yields 254.
    const int64_t g = kNormal ? w * r.src[i + 3] : w + w * r.src[i + 3];
    for (int c = 0; c < 3; ++c) {
      const int64_t d = r.dst[i + c];
      r.dst[i + c] = U8(static_cast<int32_t>(d + (((f[r.src[i + c]][d] - d) * g) >> 16)));
    }
  }
}

}  // namespace

void AlphaRule(const ComposeRow& r) { AlphaRuleRow<false>(r); }
void AlphaRuleNormal(const ComposeRow& r) { AlphaRuleRow<true>(r); }

}  // namespace portable_rows

namespace {

// Not engine state: the portable row kernels, filled once for the process.
RowKernelTable g_kernels;
// Guards only the first portable fill. Later selections overwrite g_kernels without it.
std::once_flag g_kernelsOnce;

void FillPortable(RowKernelTable* t) {
  namespace p = portable_rows;
  for (int m = 0; m < BLEND_MODE_COUNT; ++m) {
    // Only the normal mode swaps in its own formulas. AlphaFull serves it unchanged, since
    // F[s][d]=s already gives the normal result.
    const bool normal = m == BLEND_NORMAL;
    t->opaque[m][0] = normal ? p::OpaquePartialNormal : p::OpaquePartial;
    t->opaque[m][1] = normal ? p::OpaqueFullNormal : p::OpaqueFull;
    t->alpha[m][0] = normal ? p::AlphaPartialNormal : p::AlphaPartial;
    t->alpha[m][1] = p::AlphaFull;
    // The opacity is inside the rule table: one kernel serves both classes.
    t->rule[m][0] = t->rule[m][1] = p::Rule;
    t->alphaRule[m] = normal ? p::AlphaRuleNormal : p::AlphaRule;
  }
}

void InitKernelsOnce() {
  // call_once lets concurrent first users all see a filled table before any of them reads it.
  std::call_once(g_kernelsOnce, [] { FillPortable(&g_kernels); });
}

// Checked stripes and the target rows they cover, shared by the workers.
struct StripeList {
  const ComposeStripe* stripes;
  int32_t count;
  int32_t top, bottom;  // target rows [top, bottom)
};

// Target rows [begin, end) of every stripe of the list, band by band.
void ComposeListRows(const StripeList& list, int32_t begin, int32_t end) {
  // A single stripe needs no banding: target rows become stripe rows by subtracting targetRow, and
  // ComposeStripeRows clips them to [0, rows).
  if (list.count == 1) {
    const ComposeStripe& s = list.stripes[0];
    ComposeStripeRows(s, begin - s.targetRow, end - s.targetRow);
    return;
  }
  int32_t band = INT32_MAX;
  // The smallest band of all stripes is used. Example: 1024-pixel rows are 4096 bytes, giving 32
  // rows per band.
  for (int32_t k = 0; k < list.count; ++k) band = std::min(band, ComposeBandRows(list.stripes[k].count));
  // y is 64-bit so y+band cannot overflow near INT32_MAX.
  for (int64_t y = begin; y < end; y += band) {
    const int32_t from = static_cast<int32_t>(y), to = static_cast<int32_t>(std::min<int64_t>(y + band, end));
    for (int32_t k = 0; k < list.count; ++k) {
      const ComposeStripe& s = list.stripes[k];
      // A stripe outside this band gets an empty range after clipping, and the stripe order is
      // kept within each band.
      ComposeStripeRows(s, from - s.targetRow, to - s.targetRow);
    }
  }
}

void ComposeJobHandler(const JobRecord& job) {
  const auto* list = static_cast<const StripeList*>(job.context);
  int32_t begin = 0, end = 0;
  // Rows are counted from the list's top, so this job's share is shifted back into target rows on
  // the next line.
  WorkerRowRange(job.field[0], job.workerCount, list->bottom - list->top, &begin, &end);
  ComposeListRows(*list, list->top + begin, list->top + end);
}

void RegisterComposeJobs() {
  static std::once_flag once;  // the job table is the process's, not the block's
  std::call_once(once, [] {
    // One handler serves all four kinds because the list carries each stripe's own job.
    for (int32_t kind : {JOB_OPAQUE, JOB_ALPHA, JOB_RULE, JOB_ALPHA_RULE}) SetJobHandler(kind, ComposeJobHandler);
  });
}

}  // namespace

bool FillRowKernelTable(RowKernelTable* t, PrimitiveSet set) {
  // The portable fill comes first, so modes without vector kernels stay filled, and a false return
  // still leaves a complete table.
  FillPortable(t);
  if (!PrimitiveSetAvailable(set, DetectCpuFeatures())) return false;
  // AVX2 is installed after SSE2, so where both have a kernel the AVX2 one stays.
  if (set >= PRIMITIVES_SSE2) InstallSse2RowKernels(t);
  if (set >= PRIMITIVES_AVX2) InstallAvx2RowKernels(t);
  return true;
}

RowKernelFn RowKernel(const RowKernelTable& t, int32_t job, int32_t mode, bool fullOpacity) {
  // A null kernel makes ComposeStripeRows draw nothing for that stripe.
  if (mode < 0 || mode >= BLEND_MODE_COUNT) return nullptr;
  const int full = fullOpacity ? 1 : 0;
  switch (job) {
    case JOB_OPAQUE:
      return t.opaque[mode][full];
    case JOB_ALPHA:
      return t.alpha[mode][full];
    case JOB_RULE:
      return t.rule[mode][full];
    case JOB_ALPHA_RULE:
      return t.alphaRule[mode];
    default:
      return nullptr;
  }
}

void SelectRowKernels(PrimitiveSet set) {
  InitKernelsOnce();
  // The availability result is ignored: an unavailable set leaves the portable kernels installed.
  FillRowKernelTable(&g_kernels, set);
}

int SelectPixelKernels(bool allowLevel2, bool allowLevel3) {
  const int level = SelectPrimitives(allowLevel2, allowLevel3);
  SelectRowKernels(PrimitiveSetForLevel(level, RecordedCpuFeatures()));
  SharedBlendTables();
  RegisterComposeJobs();
  return level;
}

const RowKernelTable& RowKernels() {
  InitKernelsOnce();
  return g_kernels;
}

int CheckComposeStripe(const ComposeStripe& s) {
  // The job and mode are checked before the empty case, so an empty stripe still needs a valid job
  // and mode, but no pointers.
  if (s.job != JOB_OPAQUE && s.job != JOB_ALPHA && s.job != JOB_RULE && s.job != JOB_ALPHA_RULE) return -1;
  if (s.mode < 0 || s.mode >= BLEND_MODE_COUNT || s.rows < 0 || s.count < 0) return -1;
  // Keeps count·4, the kernels' byte loop bound, within int32.
  if (s.count > (INT32_MAX / 4)) return -1;
  if (s.rows == 0 || s.count == 0) return 0;
  if (!s.dst || !s.src) return -1;
  if ((s.job == JOB_RULE || s.job == JOB_ALPHA_RULE) && (!s.rule || !s.ruleTable)) return -1;
  return 0;
}

void ComposeStripeRows(const ComposeStripe& s, int32_t begin, int32_t end) {
  if (begin < 0) begin = 0;
  if (end > s.rows) end = s.rows;
  if (begin >= end || s.count <= 0) return;
  const BlendTables& tables = s.tables ? *s.tables : SharedBlendTables();
  const RowKernelTable& kernels = s.kernels ? *s.kernels : RowKernels();
  const int32_t opacity = ClampWeight(s.opacity);
  // The full-opacity kernel is chosen only at exactly 256.
  RowKernelFn kernel = RowKernel(kernels, s.job, s.mode, opacity == 256);
  if (!kernel) return;
  ComposeRow row{};
  row.count = s.count;
  row.opacity = opacity;
  row.ruleTable = s.ruleTable;
  row.blend = &tables.mode[s.mode];
  const bool rule = s.job == JOB_RULE || s.job == JOB_ALPHA_RULE;
  for (int32_t y = begin; y < end; ++y) {
    row.dst = s.dst + y * s.dstStride;
    row.src = s.src + y * s.srcStride;
    // Only rule jobs get a rule row, so the other kernels must not read it.
    row.rule = rule ? s.rule + y * s.ruleStride : nullptr;
    kernel(row);
  }
}

int ComposeRows(WorkerPool* pool, const ComposeStripe& s) {
  if (CheckComposeStripe(s) != 0) return -1;
  ComposeStripe one = s;
  // The caller's targetRow is ignored, so the stripe's own rows 0..rows serve as the target rows.
  one.targetRow = 0;
  return ComposeStripeList(pool, &one, 1);
}

int32_t ComposeBandRows(int32_t count) {
  // About 128 KB of target per band: it stays in the level-2 cache while
  // every stripe passes over it (32 KB to 512 KB measured alike).
  constexpr int64_t kBandBytes = 128 * 1024;
  const int64_t rowBytes = std::max<int64_t>(int64_t{count} * 4, 1);
  // Example: 1920 pixels is 7680 bytes per row, giving 17 rows. 100 pixels gives 327, clamped to
  // 256. A count of 0 counts as one byte per row and gets 256.
  return static_cast<int32_t>(std::clamp<int64_t>(kBandBytes / rowBytes, 4, 256));
}

int ComposeStripeList(WorkerPool* pool, const ComposeStripe* stripes, int32_t count) {
  if (count <= 0) return 0;
  if (!stripes) return -1;
  // The drawable stripes, in order; the common case fits on the stack.
  constexpr int32_t kLocal = 16;
  // Up to 16 stripes are kept on the stack, and more spill to the vector.
  ComposeStripe local[kLocal];
  std::vector<ComposeStripe> heap;
  ComposeStripe* kept = local;
  if (count > kLocal) {
    heap.resize(static_cast<size_t>(count));
    kept = heap.data();
  }
  int32_t n = 0;
  int result = 0;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int32_t k = 0; k < count; ++k) {
    const ComposeStripe& s = stripes[k];
    if (CheckComposeStripe(s) != 0) {
      // A bad stripe is skipped and reported through the result, while the others are still drawn.
      result = -1;
      continue;
    }
    if (s.rows == 0 || s.count == 0) continue;
    const int64_t end = int64_t{s.targetRow} + s.rows;
    // Rejects stripes whose last target row would not fit in int32, which the list's top and
    // bottom require.
    if (s.targetRow < 0 || end > INT32_MAX) {
      result = -1;
      continue;
    }
    top = std::min<int64_t>(top, s.targetRow);
    bottom = std::max(bottom, end);
    kept[n++] = s;
  }
  if (n == 0) return result;
  // The span covers any gaps between stripes; rows with no stripe are clipped away per stripe.
  StripeList list{kept, n, static_cast<int32_t>(top), static_cast<int32_t>(bottom)};
  // Without workers the whole span runs on the calling thread.
  if (!pool || WorkerCountOf(*pool) == 0) {
    ComposeListRows(list, list.top, list.bottom);
    return result;
  }
  RegisterComposeJobs();
  for (int32_t k = 0; k < n; ++k)
    if (!kept[k].tables) {
      SharedBlendTables();  // built before the workers read it
      break;
    }
  // The first stripe's job only picks the handler, which is the same for all four kinds. A failing
  // RunJob returns −1 whatever the stripes reported.
  if (RunJob(pool, kept[0].job, nullptr, 0, &list) != 0) return -1;
  return result;
}

}  // namespace orv
