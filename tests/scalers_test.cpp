// The CPU scalers against a plain per-byte reference, their hand-checked
// weights and edges, pool forms against the calling-thread forms, and the
// display-size geometry (fit variants, picture offset, full-screen mode).
#include "window/scalers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <vector>

#include "runtime/workers.h"
#include "window/fit_display.h"

namespace orv {
namespace {

using Pixels = std::vector<uint32_t>;

Pixels RandomImage(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Pixels p(static_cast<size_t>(w) * h);
  for (auto& v : p) {
    const uint32_t r = rng();
    // Extremes over-represented: carries between channels show at 0 and 255.
    v = (r & 3) == 0 ? 0xFFFFFFFFu : ((r & 3) == 1 ? 0xFF00FF00u : rng());
  }
  return p;
}

// The bilinear scaler written out per pixel and per byte, reading the source
// from a pixel buffer with its zeroed spare row, as the original layout has.
Pixels ReferenceBilinear(const Pixels& src, int x0, int y0, int x1, int y1, int sw, int sh, int dw, int dh) {
  Pixels padded(static_cast<size_t>(sw) * (sh + 1) + 1, 0);
  std::copy(src.begin(), src.end(), padded.begin());
  auto axis = [](int from, int to, int n, int64_t k, int64_t* sourceIndex) {
    const int64_t frac = int64_t{from % 100} * 256 / 100, span = int64_t{to} - from;
    const int64_t dspan = n == 1 ? 100 : int64_t{n} * 100 - 100;
    const int64_t pos = int64_t{n} * 100 >= span ? frac + 256 * k * span / dspan : (frac + 256 * k) * span / dspan;
    *sourceIndex = from / 100 + (pos >> 8);
    return static_cast<int>(SharpenWeight(static_cast<uint8_t>(pos & 255)));
  };
  Pixels out(static_cast<size_t>(dw) * dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      int64_t sx, sy;
      const int wx = axis(x0, x1, dw, x, &sx), wy = axis(y0, y1, dh, y, &sy);
      uint32_t v = 0;
      if (sx >= 0 && sx < sw && sy >= 0 && sy < sh) {
        const size_t i = static_cast<size_t>(sy * sw + sx);
        for (int b = 0; b < 32; b += 8) {
          auto c = [&](size_t idx) { return static_cast<int>((padded[idx] >> b) & 255); };
          const int top = ((256 - wx) * c(i) + wx * c(i + 1)) >> 8;
          const int bottom = ((256 - wx) * c(i + sw) + wx * c(i + sw + 1)) >> 8;
          v |= static_cast<uint32_t>(((256 - wy) * top + wy * bottom) >> 8) << b;
        }
      }
      out[static_cast<size_t>(y) * dw + x] = v;
    }
  return out;
}

struct Area {
  int x0, y0, x1, y1, dw, dh;
};

// Increasing areas: enlarging, shrinking, fractional starts, starts left of
// and above the image, areas past its end, one-pixel destinations.
const Area kBilinearAreas[] = {
    {0, 0, 3600, 2200, 37, 23},    {0, 0, 3600, 2200, 80, 61},       {0, 0, 3600, 2200, 11, 7},
    {150, 75, 2050, 1999, 64, 40}, {-250, -120, 3000, 1800, 50, 30}, {1000, 500, 6000, 4000, 33, 17},
    {0, 0, 3600, 2200, 1, 1},      {0, 0, 100, 100, 5, 3},           {3550, 2150, 3600, 2200, 9, 9},
};

TEST(ScaleBilinear, MatchesThePerByteReference) {
  constexpr int kW = 37, kH = 23;
  const Pixels src = RandomImage(kW, kH, 7);
  for (const Area& a : kBilinearAreas) {
    Pixels dst(static_cast<size_t>(a.dw) * a.dh, 0xDEADBEEF);
    ASSERT_EQ(ScaleBilinear(dst.data(), src.data(), a.x0, a.y0, a.x1, a.y1, kW, kH, a.dw * 100, a.dh * 100), 0);
    EXPECT_EQ(dst, ReferenceBilinear(src, a.x0, a.y0, a.x1, a.y1, kW, kH, a.dw, a.dh))
        << a.x0 << "," << a.y0 << "-" << a.x1 << "," << a.y1 << " -> " << a.dw << "x" << a.dh;
  }
}

TEST(ScaleBilinear, IdentityAreaReproducesTheImage) {
  constexpr int kW = 41, kH = 19;
  const Pixels src = RandomImage(kW, kH, 11);
  Pixels dst(src.size());
  ASSERT_EQ(ScaleBilinear(dst.data(), src.data(), 0, 0, (kW - 1) * 100, (kH - 1) * 100, kW, kH, kW * 100, kH * 100), 0);
  EXPECT_EQ(dst, src);
}

TEST(ScaleBilinear, SharpenedWeightsShowInTheBlend) {
  // One source pixel spread over five: positions 0, 64, 128, 192, 256 of
  // 256. Blue goes 0 -> 200; the last column's right neighbour is the next
  // row's first pixel (0) but its weight is 0.
  const Pixels src = {0, 200, 0, 200};
  Pixels dst(5);
  ASSERT_EQ(ScaleBilinear(dst.data(), src.data(), 0, 0, 100, 0, 2, 2, 500, 100), 0);
  EXPECT_EQ(dst, (Pixels{0, 200 * 48 / 256, 200 * 128 / 256, 200 * 208 / 256, 200}));
}

TEST(ScaleBilinear, SharpeningCurve) {
  const struct {
    int in, out;
  } kPoints[] = {{0, 0},    {1, 0},     {25, 0},    {26, 0},    {27, 1},    {64, 48},
                 {100, 93}, {128, 128}, {192, 208}, {229, 254}, {230, 255}, {255, 255}};
  for (const auto& p : kPoints) EXPECT_EQ(SharpenWeight(static_cast<uint8_t>(p.in)), p.out) << p.in;
}

TEST(ScaleNearest, IdentityAndHalvingPickTheExpectedPixels) {
  constexpr int kW = 6, kH = 4;
  Pixels src(kW * kH);
  for (int i = 0; i < kW * kH; ++i) src[i] = 0x01000000u * i + i;
  Pixels same(src.size());
  ASSERT_EQ(ScaleNearest(same.data(), src.data(), 0, 0, kW - 1, kH - 1, kW, kH, kW, kH), 0);
  EXPECT_EQ(same, src);
  Pixels half(3 * 2);
  ASSERT_EQ(ScaleNearest(half.data(), src.data(), 0, 0, kW - 1, kH - 1, kW, kH, 3, 2), 0);
  EXPECT_EQ(half, (Pixels{src[0], src[2], src[4], src[12], src[14], src[16]}));
}

TEST(Scalers, AreasOutsideTheImageGiveTransparentBlack) {
  constexpr int kW = 4, kH = 3;
  const Pixels src(kW * kH, 0xFF336699u);
  // Two whole pixels left of and one above the image; the area also runs
  // one pixel past the right edge.
  Pixels n(7 * 4, 0xDEADBEEF);
  ASSERT_EQ(ScaleNearest(n.data(), src.data(), -2, -1, 4, 2, kW, kH, 7, 4), 0);
  Pixels b(7 * 4, 0xDEADBEEF);
  ASSERT_EQ(ScaleBilinear(b.data(), src.data(), -200, -100, 400, 200, kW, kH, 700, 400), 0);
  for (const Pixels* d : {&n, &b})
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool inside = y >= 1 && x >= 2 && x <= 5;
        const uint32_t v = (*d)[y * 7 + x];
        if (!inside) {
          EXPECT_EQ(v, 0u) << x << "," << y;
        } else if (d == &n) {
          EXPECT_EQ(v, 0xFF336699u) << x << "," << y;
        }
      }
}

TEST(Scalers, HostileAreasStayInsideTheImage) {
  // Reversed, huge and extreme areas: every read must stay in the source
  // (the buffers are exact, so a sanitizer build sees any stray read).
  constexpr int kW = 5, kH = 5;
  const Pixels src = RandomImage(kW, kH, 3);
  const int32_t kEdges[][4] = {{4, 4, 0, 0},
                               {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                               {INT32_MAX, 0, INT32_MIN, 4},
                               {3, 3, 3, 3},
                               {-1, -1, -1, -1},
                               {0, 0, 1 << 30, 1 << 30}};
  for (const auto& e : kEdges) {
    Pixels dst(9 * 7);
    EXPECT_EQ(ScaleNearest(dst.data(), src.data(), e[0], e[1], e[2], e[3], kW, kH, 9, 7), 0);
    EXPECT_EQ(ScaleBilinear(dst.data(), src.data(), e[0], e[1], e[2], e[3], kW, kH, 900, 700), 0);
  }
}

TEST(Scalers, RefusedArgumentsLeaveTheDestination) {
  const Pixels src(4, 1);
  Pixels dst(4, 0xABABABABu);
  EXPECT_EQ(ScaleNearest(dst.data(), nullptr, 0, 0, 1, 1, 2, 2, 2, 2), -1);
  EXPECT_EQ(ScaleNearest(nullptr, src.data(), 0, 0, 1, 1, 2, 2, 2, 2), -1);
  EXPECT_EQ(ScaleNearest(dst.data(), src.data(), 0, 0, 1, 1, 0, 2, 2, 2), -1);
  EXPECT_EQ(ScaleNearest(dst.data(), src.data(), 0, 0, 1, 1, 2, 2, 2, -2), -1);
  EXPECT_EQ(ScaleNearest(dst.data(), src.data(), 0, 0, 1, 1, 2, 2, kMaxScaleSide + 1, 1), -1);
  EXPECT_EQ(ScaleBilinear(dst.data(), src.data(), 0, 0, 100, 100, 2, 2, 99, 200), -1);  // under one pixel
  EXPECT_EQ(ScaleBilinear(dst.data(), src.data(), 0, 0, 100, 100, 2, -2, 200, 200), -1);
  EXPECT_EQ(dst, Pixels(4, 0xABABABABu));
}

TEST(Scalers, WorkerPoolGivesTheSameBytes) {
  constexpr int kW = 97, kH = 61;
  const Pixels src = RandomImage(kW, kH, 5);
  WorkerPool pool;
  ASSERT_EQ(StartWorkers(&pool, 3), 0);
  const Area kAreas[] = {{0, 0, 9600, 6000, 160, 113}, {-300, 250, 5000, 7000, 71, 140}, {0, 0, 9600, 6000, 2, 1}};
  for (const Area& a : kAreas) {
    const size_t n = static_cast<size_t>(a.dw) * a.dh;
    Pixels one(n), many(n, 0x12345678u);
    ASSERT_EQ(ScaleBilinear(one.data(), src.data(), a.x0, a.y0, a.x1, a.y1, kW, kH, a.dw * 100, a.dh * 100), 0);
    ASSERT_EQ(ScaleBilinear(many.data(), src.data(), a.x0, a.y0, a.x1, a.y1, kW, kH, a.dw * 100, a.dh * 100, &pool), 0);
    EXPECT_EQ(one, many) << "bilinear " << a.dw << "x" << a.dh;
    const int nx0 = a.x0 / 100, ny0 = a.y0 / 100, nx1 = a.x1 / 100, ny1 = a.y1 / 100;
    ASSERT_EQ(ScaleNearest(one.data(), src.data(), nx0, ny0, nx1, ny1, kW, kH, a.dw, a.dh), 0);
    std::fill(many.begin(), many.end(), 0x12345678u);
    ASSERT_EQ(ScaleNearest(many.data(), src.data(), nx0, ny0, nx1, ny1, kW, kH, a.dw, a.dh, &pool), 0);
    EXPECT_EQ(one, many) << "nearest " << a.dw << "x" << a.dh;
  }
  StopWorkers(&pool);
}

TEST(FitDisplaySize, VariantsForAGameOnALargerClient) {
  const DisplaySize kPrevious{640, 480};
  const struct {
    int gw, gh, cw, ch;
    uint8_t variant;
    bool maximised;
    DisplaySize want;
  } kCases[] = {
      // 800x600 on a 1920x1080 client and monitor.
      {800, 600, 1920, 1080, SCALE_UNSCALED, false, {800, 600}},
      {800, 600, 1920, 1080, SCALE_FIT, false, {1440, 1080}},
      {800, 600, 1920, 1080, SCALE_FILL, false, {1920, 1440}},  // cut, never halved
      {800, 600, 1920, 1080, SCALE_STRETCH, false, {1920, 1080}},
      {800, 600, 1920, 1080, 7, false, kPrevious},
      // The 1280x720 mode the aspect search picks for that game.
      {800, 600, 1280, 720, SCALE_FIT, false, {960, 720}},
      // A taller client: width limits the fit, height the fill.
      {800, 600, 1000, 1200, SCALE_FIT, false, {1000, 750}},
      {800, 600, 1000, 1200, SCALE_FILL, false, {1600, 1200}},
      // Maximised windows always fit inside, whatever the variant.
      {800, 600, 1900, 1000, SCALE_STRETCH, true, {1333, 1000}},
      // Larger than the monitor: half the monitor.
      {2560, 1440, 1920, 1080, SCALE_UNSCALED, false, {960, 540}},
      // A zero game size divides by 1 instead of faulting.
      {0, 0, 100, 100, SCALE_FIT, false, {100, 0}},
  };
  for (const auto& c : kCases) {
    FitRequest r;
    r.gameWidth = c.gw;
    r.gameHeight = c.gh;
    r.clientWidth = c.cw;
    r.clientHeight = c.ch;
    r.monitorWidth = 1920;
    r.monitorHeight = 1080;
    r.variant = c.variant;
    r.maximised = c.maximised;
    r.previous = kPrevious;
    const DisplaySize got = FitDisplaySize(r);
    EXPECT_EQ(got, c.want) << c.gw << "x" << c.gh << " on " << c.cw << "x" << c.ch << " variant " << int{c.variant}
                           << " -> " << got.width << "x" << got.height;
  }
}

TEST(FitDisplaySize, PictureOffsetCentresOnlyWhenAsked) {
  EXPECT_EQ(PictureOffsetFor(1920, 1080, {1440, 1080}, true), (PictureOffset{240, 0}));
  EXPECT_EQ(PictureOffsetFor(1921, 1080, {1440, 1080}, true), (PictureOffset{240, 0}));
  EXPECT_EQ(PictureOffsetFor(1920, 1080, {1920, 1441}, true), (PictureOffset{0, -180}));  // truncates toward 0
  EXPECT_EQ(PictureOffsetFor(1920, 1080, {1440, 1080}, false), (PictureOffset{0, 0}));
}

TEST(FitDisplaySize, FullScreenModeBySameAspect) {
  const DisplayMode kModes[] = {{1920, 1080, 32}, {1600, 900, 32}, {640, 480, 32},   {1280, 720, 32}, {1120, 630, 16},
                                {800, 450, 32},   {1366, 768, 32}, {1280, 1024, 32}, {1280, 720, 16}};
  const int n = static_cast<int>(std::size(kModes));
  EXPECT_EQ(PickFullScreenMode(kModes, n, 1920, 1080, 800, 600, 32), (DisplaySize{1280, 720}));
  EXPECT_EQ(PickFullScreenMode(kModes, n, 1920, 1080, 800, 600, 16), (DisplaySize{1120, 630}));
  EXPECT_EQ(PickFullScreenMode(kModes, n, 1920, 1080, 1700, 600, 32), (DisplaySize{1920, 1080}));
  EXPECT_EQ(PickFullScreenMode(kModes, n, 1920, 1080, 800, 600, 24), (DisplaySize{1920, 1080}));  // no such depth
  EXPECT_EQ(PickFullScreenMode(nullptr, 0, 1920, 1080, 800, 600, 32), (DisplaySize{1920, 1080}));
}

}  // namespace
}  // namespace orv
