// CPU scalers: per-axis mapping tables built once per call, then rows of
// table look-ups, split over the worker pool when one is given. The bilinear
// rows blend horizontally once per source row (kept while destination rows
// share it), then vertically; the SSE2 forms give the scalar forms' bytes.
#include "window/scalers.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/workers.h"

namespace orv {

namespace {

constexpr std::array<uint8_t, 256> MakeSharpenTable() {
  std::array<uint8_t, 256> t{};
  for (int w = 0; w < 256; ++w) {
    // (w - 128) * 1.25 + 128 == (5w - 128) / 4; integer division truncates
    // toward zero just as the real-valued form does.
    const int v = (5 * w - 128) / 4;
    t[w] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  return t;
}
constexpr std::array<uint8_t, 256> kSharpen = MakeSharpenTable();
static_assert(kSharpen[64] == 48 && kSharpen[192] == 208 && kSharpen[0] == 0 && kSharpen[255] == 255);

// Source index (and bilinear weight) of every destination index on one
// axis. Only [first, last) reads inside the source; the rest is cleared.
struct AxisMap {
  std::vector<int32_t> src;
  std::vector<uint8_t> weight;
  int32_t first = 0;
  int32_t last = 0;
};

// The tables grow to the largest destination seen on this thread and are
// reused, so a steady frame size allocates nothing.
struct ScaleTables {
  AxisMap cols, rows;
};
thread_local ScaleTables t_tables;

// Fills `map` for n destination indices from value(k). Leading indices that
// map below 0 are cleared, and so is everything from the first index that
// leaves the source: a map running backwards can never read outside.
template <class Value>
void BuildAxis(AxisMap* map, int32_t n, int64_t size, Value value) {
  if (map->src.size() < static_cast<size_t>(n)) {
    map->src.resize(n);
    map->weight.resize(n);
  }
  int32_t k = 0;
  uint8_t w = 0;
  while (k < n && value(k, &w) < 0) ++k;
  map->first = k;
  for (; k < n; ++k) {
    const int64_t v = value(k, &w);
    if (v < 0 || v >= size) break;
    map->src[k] = static_cast<int32_t>(v);
    map->weight[k] = w;
  }
  map->last = k;
}

struct ScaleJob {
  uint32_t* dst;
  const uint32_t* src;
  int32_t srcWidth, srcHeight, dstWidth;
  const AxisMap* cols;
  const AxisMap* rows;
};

void ClearRow(uint32_t* row, int32_t from, int32_t to) {
  if (to > from) std::memset(row + from, 0, sizeof(uint32_t) * static_cast<size_t>(to - from));
}

void NearestRows(const ScaleJob& j, int32_t begin, int32_t end) {
  const int32_t* cx = j.cols->src.data();
  for (int32_t y = begin; y < end; ++y) {
    uint32_t* out = j.dst + static_cast<size_t>(y) * j.dstWidth;
    const uint32_t* in = j.src + static_cast<size_t>(j.rows->src[y]) * j.srcWidth;
    ClearRow(out, 0, j.cols->first);
    for (int32_t x = j.cols->first; x < j.cols->last; ++x) out[x] = in[cx[x]];
    ClearRow(out, j.cols->last, j.dstWidth);
  }
}

// a + (b - a) * w / 256 per byte, as ((256 - w) * a + w * b) >> 8. Two
// channels share a 32-bit lane pair: each lane peaks at 255 * 256, so no
// carry crosses into the next channel and the bytes equal the per-byte form.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t br = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  return br | (ga << 8);
}

// One source row scaled horizontally: out[x] blends the pixel at column
// cx[x] with the next one in memory by wx[x]. Past the image's last pixel
// (the last column of the last row, and the spare row itself) reads 0, as
// the zeroed spare row of a pixel buffer gives.
void HorizontalRow(const ScaleJob& j, int32_t sy, uint32_t* out) {
  const int32_t* cx = j.cols->src.data();
  const uint8_t* cw = j.cols->weight.data();
  const size_t total = static_cast<size_t>(j.srcWidth) * static_cast<size_t>(j.srcHeight);
  const size_t rowStart = static_cast<size_t>(sy) * static_cast<size_t>(j.srcWidth);
  const uint32_t* s = j.src;
  int32_t x = j.cols->first;
  if (rowStart + j.srcWidth < total) {
    // Every pixel and its right neighbour lie inside the image.
#if defined(__SSE2__)
    // Interleave the pair's bytes (b, b1, g, g1, ...) so that one multiply-
    // add per channel gives (256 - w) * a + w * b exactly.
    const __m128i zero = _mm_setzero_si128();
    for (; x < j.cols->last; ++x) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + rowStart + cx[x]));
      const __m128i pairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
      const int32_t w = cw[x];
      __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((256 - w) | (w << 16))), 8);
      sum = _mm_packs_epi32(sum, sum);
      out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
#endif
    for (; x < j.cols->last; ++x) {
      const size_t i = rowStart + cx[x];
      out[x] = Lerp(s[i], s[i + 1], cw[x]);
    }
    return;
  }
  for (; x < j.cols->last; ++x) {
    const size_t i = rowStart + cx[x];
    out[x] = Lerp(i < total ? s[i] : 0, i + 1 < total ? s[i + 1] : 0, cw[x]);
  }
}

// out[x] = Lerp(top[x], bottom[x], w) over [from, to).
void VerticalBlend(const uint32_t* top, const uint32_t* bottom, uint32_t w, uint32_t* out, int32_t from, int32_t to) {
  int32_t x = from;
#if defined(__SSE2__)
  // Per byte in 16-bit lanes: (256 - w) * a + w * b stays at or below
  // 255 * 256, so the lanes neither overflow nor differ from Lerp.
  const __m128i iw = _mm_set1_epi16(static_cast<int16_t>(256 - w));
  const __m128i wv = _mm_set1_epi16(static_cast<int16_t>(w));
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= to; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), iw), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wv)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), iw), _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wv)),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < to; ++x) out[x] = Lerp(top[x], bottom[x], w);
}

// Each thread keeps the horizontally scaled rows of the source rows sy and
// sy + 1; an enlargement reuses them over several destination rows.
struct RowCache {
  std::vector<uint32_t> upper, lower;
  int64_t upperRow = -1, lowerRow = -1;
};
thread_local RowCache t_rowCache;

void BilinearRows(const ScaleJob& j, int32_t begin, int32_t end) {
  RowCache& c = t_rowCache;
  if (c.upper.size() < static_cast<size_t>(j.dstWidth)) {
    c.upper.resize(j.dstWidth);
    c.lower.resize(j.dstWidth);
  }
  c.upperRow = c.lowerRow = -1;  // a new call may bring a new image
  for (int32_t y = begin; y < end; ++y) {
    uint32_t* out = j.dst + static_cast<size_t>(y) * j.dstWidth;
    const int32_t sy = j.rows->src[y];
    if (c.upperRow != sy) {
      if (c.lowerRow == sy) {
        std::swap(c.upper, c.lower);
        std::swap(c.upperRow, c.lowerRow);
      } else {
        HorizontalRow(j, sy, c.upper.data());
        c.upperRow = sy;
      }
    }
    if (c.lowerRow != int64_t{sy} + 1) {
      HorizontalRow(j, sy + 1, c.lower.data());
      c.lowerRow = int64_t{sy} + 1;
    }
    ClearRow(out, 0, j.cols->first);
    VerticalBlend(c.upper.data(), c.lower.data(), j.rows->weight[y], out, j.cols->first, j.cols->last);
    ClearRow(out, j.cols->last, j.dstWidth);
  }
}

// Worker m of n takes rows first + m * count / n up to first + (m + 1) * count / n.
template <void (*Rows)(const ScaleJob&, int32_t, int32_t)>
void ScaleJobPart(const JobRecord& job) {
  const auto& j = *static_cast<const ScaleJob*>(job.context);
  int32_t begin = 0, end = 0;
  WorkerRowRange(job.field[0], job.workerCount, j.rows->last - j.rows->first, &begin, &end);
  Rows(j, j.rows->first + begin, j.rows->first + end);
}

bool SizesValid(const void* dst, const void* src, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                int32_t dstHeight) {
  return dst && src && srcWidth >= 1 && srcHeight >= 1 && dstWidth >= 1 && dstHeight >= 1 &&
         dstWidth <= kMaxScaleSide && dstHeight <= kMaxScaleSide;
}

// Clears the rows outside the valid range, then runs the valid ones here or
// on the pool.
void RunScale(const ScaleJob& j, int32_t dstHeight, int32_t kind, void (*rows)(const ScaleJob&, int32_t, int32_t),
              WorkerPool* pool) {
  const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(j.dstWidth);
  if (j.rows->first > 0) std::memset(j.dst, 0, rowBytes * static_cast<size_t>(j.rows->first));
  if (j.rows->last < dstHeight)
    std::memset(j.dst + static_cast<size_t>(j.rows->last) * j.dstWidth, 0,
                rowBytes * static_cast<size_t>(dstHeight - j.rows->last));
  if (j.rows->last <= j.rows->first) return;
  if (pool) {
    InstallScalerJobs();
    if (RunJob(pool, kind, nullptr, 0, &j) == 0) return;
  }
  rows(j, j.rows->first, j.rows->last);
}

}  // namespace

uint8_t SharpenWeight(uint8_t w) { return kSharpen[w]; }

void InstallScalerJobs() {
  // The job table is the process's, not the block's: bound once.
  static const bool installed = [] {
    SetJobHandler(JOB_SCALE_NEAREST, ScaleJobPart<NearestRows>);
    SetJobHandler(JOB_SCALE_BILINEAR, ScaleJobPart<BilinearRows>);
    return true;
  }();
  (void)installed;
}

int ScaleNearest(uint32_t* dst, const uint32_t* src, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t srcWidth,
                 int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, WorkerPool* pool) {
  if (!SizesValid(dst, src, srcWidth, srcHeight, dstWidth, dstHeight)) return -1;
  ScaleTables& t = t_tables;
  // 16.16 step, kept to 32 bits; the position accumulates in unsigned 32
  // bits, so a reversed or huge area wraps instead of overflowing, and the
  // table check below keeps every read inside the image.
  auto axis = [](AxisMap* map, int32_t from, int32_t to, int32_t n, int32_t size) {
    const auto step = static_cast<uint32_t>(static_cast<int32_t>((int64_t{to} - from + 1) * 65536 / n));
    BuildAxis(map, n, size,
              [&](int32_t k, uint8_t*) { return int64_t{from} + ((static_cast<uint32_t>(k) * step) >> 16); });
  };
  axis(&t.cols, x0, x1, dstWidth, srcWidth);
  axis(&t.rows, y0, y1, dstHeight, srcHeight);
  const ScaleJob j{dst, src, srcWidth, srcHeight, dstWidth, &t.cols, &t.rows};
  RunScale(j, dstHeight, JOB_SCALE_NEAREST, NearestRows, pool);
  return 0;
}

int ScaleBilinear(uint32_t* dst, const uint32_t* src, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t srcWidth,
                  int32_t srcHeight, int32_t dstWidth100, int32_t dstHeight100, WorkerPool* pool) {
  const int32_t dstWidth = dstWidth100 / 100, dstHeight = dstHeight100 / 100;
  if (!SizesValid(dst, src, srcWidth, srcHeight, dstWidth, dstHeight)) return -1;
  ScaleTables& t = t_tables;
  // Positions in 1/256 pixel from the start of the area's first whole pixel.
  auto axis = [](AxisMap* map, int32_t from, int32_t to, int32_t n, int32_t n100, int32_t size) {
    const int64_t frac = int64_t{from % 100} * 256 / 100;
    const int64_t span = int64_t{to} - from;
    const int64_t dspan = n == 1 ? 100 : int64_t{n100} - 100;
    const int64_t base = from / 100;
    const bool enlarging = n100 >= span;
    BuildAxis(map, n, size, [&](int32_t k, uint8_t* w) {
      const int64_t pos = enlarging ? frac + 256 * int64_t{k} * span / dspan : (frac + 256 * int64_t{k}) * span / dspan;
      *w = kSharpen[pos & 255];
      return base + (pos >> 8);
    });
  };
  axis(&t.cols, x0, x1, dstWidth, dstWidth100, srcWidth);
  axis(&t.rows, y0, y1, dstHeight, dstHeight100, srcHeight);
  const ScaleJob j{dst, src, srcWidth, srcHeight, dstWidth, &t.cols, &t.rows};
  RunScale(j, dstHeight, JOB_SCALE_BILINEAR, BilinearRows, pool);
  return 0;
}

}  // namespace orv
