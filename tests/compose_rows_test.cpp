// The composition's tables and row kernels: blend-mode values worked out by
// hand, the rule table, tone and saturation, each job's row formula, the
// processor kernels against the portable ones (alpha runs included), the
// threaded split against a single thread, stripe lists drawn band by band
// against stripes one after another, and the worker pool's hand-shake and stop.
#include "graphics/compose_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "graphics/blend_tables.h"
#include "runtime/workers.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

using test::RandomBytes;

// Pixels whose alpha comes in runs of 0, 255 and other values (1 to 20
// pixels long), colour bytes random, as layers have them: whole vectors of
// one alpha and vectors that mix the runs.
Bytes AlphaRunBytes(std::mt19937* rng, size_t n) {
  // Colour bytes come first and are random; the loop below overwrites only every fourth byte,
  // starting at index 3, which is each pixel's alpha.
  Bytes b = RandomBytes(rng, n);
  uint8_t alpha = 0;
  int32_t left = 0;
  for (size_t i = 3; i < n; i += 4) {
    // A new alpha and run length are drawn when the count runs out. left starts at 0, so the first
    // pixel always draws. A draw of k keeps that alpha for k more pixels, so runs are 1 to 20
    // pixels long. The byte taken from r >> 8 may itself be 0 or 255.
    if (left-- <= 0) {
      const uint32_t r = (*rng)();
      alpha = r % 3 == 0 ? 0 : (r % 3 == 1 ? 255 : static_cast<uint8_t>(r >> 8));
      left = static_cast<int32_t>((r >> 16) % 20);
    }
    b[i] = alpha;
  }
  return b;
}

// --- Blend tables -------------------------------------------------------------

TEST(BlendTables, ModeValuesByHand) {
  // One expected table entry: mode index, source byte s, destination byte d, and the byte the
  // table must hold. Several rows pin saturation and edges, such as add 200 + 100 clamping to 255,
  // subtract going below zero to 0, and divide by a zero d.
  struct Case {
    int mode, s, d, want;
  } const kCases[] = {
      {BLEND_NORMAL, 77, 200, 77},
      {BLEND_ADD, 200, 100, 255},
      {BLEND_SUBTRACT, 50, 80, 0},
      {BLEND_SUBTRACT, 80, 50, 30},
      {BLEND_MULTIPLY, 128, 255, 128},
      {BLEND_MULTIPLY, 254, 1, 0},
      {BLEND_DIVIDE, 0, 0, 0},
      {BLEND_DIVIDE, 1, 0, 255},
      {BLEND_DIVIDE, 100, 200, 127},
      {BLEND_DIVIDE, 200, 100, 255},
      {BLEND_SCREEN, 128, 128, 192},
      {BLEND_LIGHTEN, 10, 20, 20},
      {BLEND_DARKEN, 10, 20, 10},
      {BLEND_DIFFERENCE, 10, 20, 10},
      {BLEND_EXCLUSION, 255, 255, 0},
      {BLEND_EXCLUSION, 128, 128, 128},
      {BLEND_OVERLAY, 100, 100, 78},
      {BLEND_OVERLAY, 100, 128, 100},
      {BLEND_OVERLAY, 255, 200, 255},
      {BLEND_OVERLAY, 0, 200, 143},  // 399 mod 256
      {BLEND_COLOUR_DODGE, 255, 1, 255},
      {BLEND_COLOUR_DODGE, 128, 64, 128},
      {BLEND_COLOUR_BURN, 0, 255, 255},
      {BLEND_COLOUR_BURN, 0, 254, 0},
      {BLEND_COLOUR_BURN, 127, 128, 1},
      {BLEND_LINEAR_BURN, 200, 100, 45},
      {BLEND_HARD_LIGHT, 100, 100, 78},
      {BLEND_HARD_LIGHT, 128, 33, 33},
      {BLEND_HARD_LIGHT, 200, 100, 186},
      {BLEND_SOFT_LIGHT, 0, 0, 0},
      {BLEND_SOFT_LIGHT, 255, 0, 15},
      {BLEND_SOFT_LIGHT, 255, 32, 65},
      {BLEND_SOFT_LIGHT, 200, 100, 117},
      {BLEND_SOFT_LIGHT, 0, 255, 191},
      {BLEND_VIVID_LIGHT, 0, 200, 0},
      {BLEND_VIVID_LIGHT, 255, 0, 255},
      {BLEND_VIVID_LIGHT, 64, 200, 145},
      {BLEND_VIVID_LIGHT, 1, 0, 0},
      {BLEND_VIVID_LIGHT, 200, 100, 231},
      {BLEND_LINEAR_LIGHT, 200, 100, 244},
      {BLEND_LINEAR_LIGHT, 10, 10, 0},
      {BLEND_LINEAR_LIGHT, 255, 255, 255},
      {BLEND_PIN_LIGHT, 50, 200, 100},
      {BLEND_PIN_LIGHT, 200, 100, 145},
  };
  // The shared tables are indexed mode first, then source byte, then destination byte.
  const BlendTables& t = SharedBlendTables();
  for (const Case& c : kCases)
    EXPECT_EQ(t.mode[c.mode][c.s][c.d], c.want) << "mode " << c.mode << " s " << c.s << " d " << c.d;
}

// The add and subtract tables take a single combined index rather than two bytes. Add uses s + d
// in 0..510; subtract uses s - d + 255, also in 0..510. Both must match the full mode table for
// all 65536 byte pairs.
TEST(BlendTables, NarrowTablesAgreeWithTheModes) {
  const BlendTables& t = SharedBlendTables();
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) {
      ASSERT_EQ(t.addTable[s + d], t.mode[BLEND_ADD][s][d]);
      ASSERT_EQ(t.subtractTable[s - d + 255], t.mode[BLEND_SUBTRACT][s][d]);
    }
  // The other helper tables are checked at single entries, including first indices up to 256 and
  // second indices up to 511.
  EXPECT_EQ(t.product[256][255 + 256], 257);
  EXPECT_EQ(t.product[100][255 - 100], -39);  // −10000/255 toward zero
  EXPECT_EQ(t.scale[1][0], 0);                // −255/256 toward zero
  EXPECT_EQ(t.multiply[128][255], 128);
  EXPECT_EQ(t.ratio[0][200], 0);
  EXPECT_EQ(t.ratio[255][255], 256);
  EXPECT_EQ(t.ratio[1][255], 65280);
}

// The arguments read as first value, threshold p and softness, judging by the results checked
// here. With softness 256 the edge falls at 256 - 100 = 156: entries below it are 0, entries from
// it on equal the first argument.
TEST(BlendTables, RuleTable) {
  int32_t r[256];
  BuildRuleTable(r, 256, 100, 256);  // hard edge: m ≥ 156 drawn
  EXPECT_EQ(r[155], 0);
  EXPECT_EQ(r[156], 256);
  // A first argument of 128 moves the drawn entries from 256 to 128; the edge position is
  // unchanged.
  BuildRuleTable(r, 128, 100, 256);
  EXPECT_EQ(r[156], 128);
  BuildRuleTable(r, 256, 100, 0);  // no softness: p + 1 everywhere
  EXPECT_EQ(r[0], 101);
  EXPECT_EQ(r[255], 101);
  BuildRuleTable(r, 256, 128, 64);  // min(255, −3968 + 32m) + 1
  EXPECT_EQ(r[0], -3967);
  EXPECT_EQ(r[128], 129);
  EXPECT_EQ(r[255], 256);
  BuildRuleTable(r, 255, 0, 2);  // (−255·255) >> 8 rounds toward −∞
  EXPECT_EQ(r[0], -255);
  // Out-of-range threshold and softness must still give entries no larger than 256. Only the upper
  // bound is checked.
  BuildRuleTable(r, 256, 30000, -30000);  // hostile values stay bounded
  for (int m = 0; m < 256; ++m) EXPECT_LE(r[m], 256);
}

// Pixels are in byte order blue, green, red, alpha, so the red component of the colour changes
// byte 2. A component of 0x80 leaves its channel alone, and alpha passes through untouched.
TEST(BlendTables, ToneAndSaturation) {
  uint8_t lut[3][256];
  BuildToneTable(0xFF8080, lut);  // red 255: red moves 127/128 of the way up
  uint8_t px[4] = {10, 20, 0, 77}, out[4];
  ToneAdjustRow(out, px, 1, lut);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  // 255 · 127 / 128 = 253.0, so a red byte of 0 moves up to 253.
  EXPECT_EQ(out[2], 253);
  EXPECT_EQ(out[3], 77);
  BuildToneTable(0x008080, lut);  // red 0: red becomes 0
  const uint8_t bright[4] = {10, 20, 200, 77};
  ToneAdjustRow(out, bright, 1, lut);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[0], 10);

  // Each case uses gain g, one input pixel and the expected pixel. g = 128 leaves colour
  // unchanged. g = 0 gives the grey mean, (50 + 100 + 240) / 3 = 130. g = 256 doubles each
  // distance from the mean (150 → 50 and 250) unless a channel would clip, which lowers the
  // factor. Alpha byte 9 is kept in every case.
  struct Case {
    int g;
    uint8_t in[4], want[4];
  } const kCases[] = {
      {128, {50, 100, 240, 9}, {50, 100, 240, 9}},
      {0, {50, 100, 240, 9}, {130, 130, 130, 9}},
      {256, {100, 150, 200, 9}, {50, 150, 250, 9}},
      {256, {0, 128, 255, 9}, {0, 128, 255, 9}},   // k limited to 0 by the 0 channel
      {256, {50, 100, 240, 9}, {39, 96, 254, 9}},  // k lowered to 80, then to 17
  };
  for (const Case& c : kCases) {
    uint8_t o[4];
    SaturationAdjustRow(o, c.in, 1, c.g);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i], c.want[i]) << "g " << c.g << " byte " << i;
  }
}

// --- Row formulas by hand -------------------------------------------------------

struct RowCase {
  // Case label printed with any failing pixel.
  const char* what;
  int32_t job, mode, opacity;
  uint8_t rule;  // blue byte of the rule pixel
  // One BGRA pixel each for the destination before, the source, and the expected destination
  // after. Every pixel in the row is a copy of these.
  uint8_t d[4], s[4], want[4];
};

TEST(ComposeRows, JobFormulasByHand) {
  // In JOB_OPAQUE the alpha byte is blended like the colours: 100 + 200 clamps to 255. The alpha
  // jobs keep the destination alpha (33, 9) and weight by the source alpha. The rule cases rely on
  // the table built below, whose edge is at 156: a blue rule byte of 155 leaves d, and 156 draws.
  const RowCase kCases[] = {
      {"opaque add full, alpha too",
       JOB_OPAQUE,
       BLEND_ADD,
       256,
       0,
       {100, 100, 100, 100},
       {200, 10, 0, 200},
       {255, 110, 100, 255}},
      {"opaque add half", JOB_OPAQUE, BLEND_ADD, 128, 0, {100, 0, 255, 10}, {100, 1, 255, 0}, {150, 0, 255, 10}},
      {"opaque normal half", JOB_OPAQUE, BLEND_NORMAL, 128, 0, {0, 255, 9, 0}, {255, 0, 9, 255}, {127, 127, 9, 127}},
      {"opaque normal full copies", JOB_OPAQUE, BLEND_NORMAL, 256, 0, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}},
      {"alpha normal full", JOB_ALPHA, BLEND_NORMAL, 256, 0, {0, 0, 0, 33}, {200, 100, 1, 255}, {200, 100, 1, 33}},
      {"alpha normal full, a = 0", JOB_ALPHA, BLEND_NORMAL, 256, 0, {0, 0, 0, 33}, {200, 255, 1, 0}, {0, 0, 0, 33}},
      {"alpha normal full, a = 0 floors below d",
       JOB_ALPHA,
       BLEND_NORMAL,
       256,
       0,
       {10, 0, 255, 33},
       {9, 0, 0, 0},
       {9, 0, 254, 33}},
      {"alpha normal half, a = 0 keeps d",
       JOB_ALPHA,
       BLEND_NORMAL,
       200,
       0,
       {10, 0, 255, 33},
       {9, 0, 0, 0},
       {10, 0, 255, 33}},
      {"alpha multiply half",
       JOB_ALPHA,
       BLEND_MULTIPLY,
       128,
       0,
       {200, 0, 255, 1},
       {100, 255, 255, 255},
       {139, 0, 255, 1}},
      {"alpha normal partial floors",
       JOB_ALPHA,
       BLEND_NORMAL,
       255,
       0,
       {1, 200, 255, 5},
       {1, 100, 255, 255},
       {0, 100, 255, 5}},
      {"alpha normal half", JOB_ALPHA, BLEND_NORMAL, 128, 0, {200, 0, 0, 5}, {100, 0, 0, 255}, {150, 0, 0, 5}},
      {"rule below edge", JOB_RULE, BLEND_NORMAL, 256, 155, {1, 2, 3, 4}, {200, 200, 200, 200}, {1, 2, 3, 4}},
      {"rule at edge", JOB_RULE, BLEND_NORMAL, 256, 156, {1, 2, 3, 4}, {200, 201, 202, 203}, {200, 201, 202, 4}},
      {"rule at edge, half opacity",
       JOB_RULE,
       BLEND_NORMAL,
       128,
       200,
       {0, 0, 0, 4},
       {200, 201, 202, 203},
       {100, 100, 101, 4}},
      {"alpha rule normal", JOB_ALPHA_RULE, BLEND_NORMAL, 256, 255, {0, 0, 0, 9}, {200, 255, 0, 255}, {199, 254, 0, 9}},
      {"alpha rule add", JOB_ALPHA_RULE, BLEND_ADD, 256, 255, {100, 0, 255, 9}, {100, 255, 0, 255}, {200, 255, 255, 9}},
  };
  // The same hand values must come out of every primitive set.
  for (PrimitiveSet set : {PRIMITIVES_PORTABLE, PRIMITIVES_SSE2, PRIMITIVES_AVX2}) {
    RowKernelTable kernels;
    // A set that cannot be filled is skipped, so on any machine at least the portable kernels are
    // checked.
    if (!FillRowKernelTable(&kernels, set)) continue;
    for (const RowCase& c : kCases) {
      // 16 copies of the pixel, so the vector path runs too.
      constexpr int kN = 16;
      // Only the blue byte of each rule pixel is set; the others stay zero.
      uint8_t d[kN * 4], s[kN * 4], rule[kN * 4] = {};
      for (int i = 0; i < kN * 4; ++i) d[i] = c.d[i % 4], s[i] = c.s[i % 4];
      for (int i = 0; i < kN; ++i) rule[i * 4] = c.rule;
      int32_t ruleTable[256];
      // A threshold of 100 with softness 256 places the edge at 156 for every case. The first
      // argument follows the case's opacity, so drawn rule entries equal it.
      BuildRuleTable(ruleTable, c.opacity, 100, 256);
      // Zero-initialised, so the strides are 0. That is harmless with a single row.
      ComposeStripe st{};
      st.job = c.job;
      st.mode = c.mode;
      st.opacity = c.opacity;
      st.dst = d;
      st.src = s;
      st.rule = rule;
      st.rows = 1;
      st.count = kN;
      st.ruleTable = ruleTable;
      st.kernels = &kernels;
      // A null pool gives the same path that ComposeLayers(nullptr) uses as the single-thread
      // reference below.
      ASSERT_EQ(ComposeRows(nullptr, st), 0);
      for (int p = 0; p < kN; ++p)
        for (int i = 0; i < 4; ++i)
          ASSERT_EQ(d[p * 4 + i], c.want[i])
              << "set " << int(set) << ": " << c.what << ", pixel " << p << " byte " << i;
    }
  }
}

// The good stripe returns 0 first. Each refusal below then changes exactly one field of a copy of
// it, so the -1 can only come from that field.
TEST(ComposeRows, BadStripesAreRefused) {
  uint8_t px[4] = {};
  ComposeStripe good{};
  good.job = JOB_OPAQUE;
  good.dst = px;
  good.src = px;
  good.rows = 1;
  good.count = 1;
  ASSERT_EQ(ComposeRows(nullptr, good), 0);
  ComposeStripe s = good;
  s.job = 7;
  EXPECT_EQ(ComposeRows(nullptr, s), -1);
  s = good;
  s.mode = 19;
  EXPECT_EQ(ComposeRows(nullptr, s), -1);
  s = good;
  s.count = -1;
  EXPECT_EQ(ComposeRows(nullptr, s), -1);
  s = good;
  s.job = JOB_RULE;  // no rule pixels or table
  EXPECT_EQ(ComposeRows(nullptr, s), -1);
  s = good;
  // src is left null for the zero-row check that follows.
  s.src = nullptr;
  EXPECT_EQ(ComposeRows(nullptr, s), -1);
  // With rows set to 0 the call succeeds even though src is still null.
  s.rows = 0;  // nothing to draw needs no pixels
  EXPECT_EQ(ComposeRows(nullptr, s), 0);
}

// --- Processor kernels against the portable ones ---------------------------------

TEST(ComposeRows, ProcessorKernelsGiveThePortableBytes) {
  RowKernelTable ref;
  FillRowKernelTable(&ref, PRIMITIVES_PORTABLE);
  // Opacities 0 and 300 lie outside 1..256, so the kernels must also agree on out-of-range input.
  const int32_t kOpacities[] = {0, 1, 100, 128, 200, 255, 256, 300};
  const int32_t kJobs[] = {JOB_OPAQUE, JOB_ALPHA, JOB_RULE, JOB_ALPHA_RULE};
  int checked = 0;
  for (PrimitiveSet set : {PRIMITIVES_SSE2, PRIMITIVES_AVX2}) {
    RowKernelTable simd;
    if (!FillRowKernelTable(&simd, set)) continue;
    ++checked;
    std::mt19937 rng(1234 + set);
    for (int32_t job : kJobs)
      for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
        for (int32_t o : kOpacities)
          for (int32_t n = 0; n <= 67; n += (n < 20 ? 1 : 7))
            for (int32_t offset = 0; offset < 4; ++offset)
              for (bool runs : {false, true}) {
                // The 8 spare bytes past the last pixel are compared too, so a kernel writing
                // beyond count pixels fails the check.
                const size_t bytes = static_cast<size_t>(n) * 4 + offset + 8;
                Bytes src = runs ? AlphaRunBytes(&rng, bytes) : RandomBytes(&rng, bytes);
                // Offset-aligned: the runs' alpha bytes stay alpha.
                if (runs) src.insert(src.begin(), static_cast<size_t>(offset), 0);
                // dst and rule carry the same leading offset as src, so all three pointers start
                // at data() + offset.
                Bytes dst = RandomBytes(&rng, bytes + offset), rule = RandomBytes(&rng, bytes + offset);
                int32_t ruleTable[256];
                // Threshold and softness are random in 0..256 per call, so rule edges fall at many
                // places.
                BuildRuleTable(ruleTable, o, static_cast<int32_t>(rng() % 257), static_cast<int32_t>(rng() % 257));
                // Both kernel sets start from identical destination bytes.
                Bytes dstSimd = dst;
                ComposeStripe st{};
                st.job = job;
                st.mode = mode;
                st.opacity = o;
                st.src = src.data() + offset;
                st.rule = rule.data() + offset;
                st.rows = 1;
                st.count = n;
                st.ruleTable = ruleTable;
                st.dst = dst.data() + offset;
                st.kernels = &ref;
                ASSERT_EQ(ComposeRows(nullptr, st), 0);
                st.dst = dstSimd.data() + offset;
                st.kernels = &simd;
                ASSERT_EQ(ComposeRows(nullptr, st), 0);
                // The whole vectors are compared, including the bytes before offset and after the
                // row.
                ASSERT_EQ(dst, dstSimd) << "set " << int(set) << " job " << job << " mode " << mode << " opacity " << o
                                        << " length " << n << " offset " << offset << (runs ? " alpha runs" : "");
              }
  }
  // When neither SSE2 nor AVX2 could be filled, nothing was compared, and the test reports itself
  // skipped rather than passed.
  if (checked == 0) GTEST_SKIP() << "no processor set on this machine";
}

// --- Threads -------------------------------------------------------------------

// Eight layers of every job, drawn in order into one target.
Bytes ComposeLayers(WorkerPool* pool) {
  // 45 × 37 matches no vector width, and the rows cannot be split evenly among most worker counts.
  constexpr int kW = 45, kH = 37;
  // A fixed seed makes every call draw the same target and layers, so results from different pools
  // can be compared byte for byte.
  std::mt19937 rng(99);
  Bytes target = RandomBytes(&rng, kW * kH * 4);
  const int32_t kJobs[] = {JOB_OPAQUE, JOB_ALPHA, JOB_RULE, JOB_ALPHA_RULE};
  for (int layer = 0; layer < 8; ++layer) {
    Bytes src = RandomBytes(&rng, kW * kH * 4), rule = RandomBytes(&rng, kW * kH * 4);
    int32_t ruleTable[256];
    BuildRuleTable(ruleTable, 200, 150, 40);
    ComposeStripe st{};
    st.job = kJobs[layer % 4];
    // Stepping by 5 through the modes makes the eight layers use different blend modes.
    st.mode = (layer * 5) % BLEND_MODE_COUNT;
    st.opacity = layer % 3 == 0 ? 256 : 170;
    // A clipped area: rows 3.., columns 2.. of the target.
    st.dst = target.data() + (3 * kW + 2) * 4;
    // With a stride of kW pixels and a count of kW - 2, each row skips 2 target pixels. Source and
    // rule rows are read with the same stride from their start.
    st.dstStride = kW * 4;
    st.src = src.data();
    st.srcStride = kW * 4;
    st.rule = rule.data();
    st.ruleStride = kW * 4;
    st.rows = kH - 3;
    st.count = kW - 2;
    st.ruleTable = ruleTable;
    // ADD_FAILURE is used because ASSERT_* macros can only be used in functions returning void.
    if (ComposeRows(pool, st) != 0) ADD_FAILURE() << "layer " << layer;
  }
  return target;
}

TEST(ComposeRows, ThreadedResultEqualsSingleThreaded) {
  const Bytes single = ComposeLayers(nullptr);
  // A new pool is started for each worker count from 1 to 8, and each result must equal the
  // pool-less bytes.
  for (int workers = 1; workers <= 8; ++workers) {
    WorkerPool pool;
    ASSERT_EQ(StartWorkers(&pool, workers), 0);
    EXPECT_EQ(ComposeLayers(&pool), single) << workers << " workers";
  }
}

// A list of stripes at different target rows, columns and heights drawn
// band by band gives the bytes of the stripes drawn one after another, on
// the calling thread and on workers; a bad stripe is left out.
TEST(ComposeRows, StripeListEqualsStripesInOrder) {
  constexpr int32_t kW = 700, kH = 150;  // several bands of target rows
  // The height must span at least three bands, so stripes straddle band boundaries.
  ASSERT_GE(kH / ComposeBandRows(kW - 10), 3);
  std::mt19937 rng(31);
  const Bytes start = RandomBytes(&rng, size_t{kW} * kH * 4);
  struct Layer {
    int32_t job, mode, opacity, left, top, width, height;
  } const kLayers[] = {
      {JOB_ALPHA, BLEND_NORMAL, 256, 0, 0, kW, kH},    {JOB_OPAQUE, BLEND_ADD, 180, 5, 7, 300, 60},
      {JOB_ALPHA, BLEND_NORMAL, 200, 3, 40, 690, 101}, {JOB_RULE, BLEND_SCREEN, 256, 100, 20, 33, 129},
      {JOB_ALPHA, BLEND_MULTIPLY, 256, 9, 61, 650, 1}, {JOB_ALPHA_RULE, BLEND_NORMAL, 150, 0, 90, kW, 60},
      {JOB_ALPHA, BLEND_DIVIDE, 90, 200, 0, 17, kH},   {JOB_OPAQUE, BLEND_NORMAL, 256, 1, 30, 500, 80},
  };
  std::vector<Bytes> sources, rules;
  for (size_t k = 0; k < std::size(kLayers); ++k) {
    // Sources have alpha runs, so the alpha jobs meet fully clear, fully opaque and partial
    // pixels.
    sources.push_back(AlphaRunBytes(&rng, size_t{kW} * kH * 4));
    rules.push_back(RandomBytes(&rng, size_t{kW} * kH * 4));
  }
  int32_t ruleTable[256];
  BuildRuleTable(ruleTable, 200, 120, 60);
  // Builds the same eight stripes aimed at any target copy. targetRow is the layer's top row,
  // which fixes where each stripe meets the bands.
  auto stripes = [&](Bytes* target) {
    std::vector<ComposeStripe> list;
    for (size_t k = 0; k < std::size(kLayers); ++k) {
      const Layer& l = kLayers[k];
      ComposeStripe st{};
      st.job = l.job;
      st.mode = l.mode;
      st.opacity = l.opacity;
      st.dst = target->data() + (static_cast<size_t>(l.top) * kW + l.left) * 4;
      st.dstStride = kW * 4;
      st.src = sources[k].data();
      st.srcStride = kW * 4;
      st.rule = rules[k].data();
      st.ruleStride = kW * 4;
      st.ruleTable = ruleTable;
      st.rows = l.height;
      st.count = l.width;
      st.targetRow = l.top;
      list.push_back(st);
    }
    return list;
  };
  Bytes want = start;
  // The reference draws each stripe alone, in list order, on the calling thread.
  for (const ComposeStripe& st : stripes(&want)) ASSERT_EQ(ComposeRows(nullptr, st), 0);

  // With 0 workers the pool is never started, so the list is drawn without worker threads.
  for (int workers = 0; workers <= 3; ++workers) {
    WorkerPool pool;
    if (workers > 0) {
      ASSERT_EQ(StartWorkers(&pool, workers), 0);
    }
    Bytes got = start;
    std::vector<ComposeStripe> list = stripes(&got);
    // The bad copy goes in third. The list call still returns -1, yet the result must equal the
    // reference, so only that stripe is skipped and the stripes after it are still drawn.
    ComposeStripe bad = list[1];
    bad.job = 7;
    list.insert(list.begin() + 2, bad);
    EXPECT_EQ(ComposeStripeList(&pool, list.data(), static_cast<int32_t>(list.size())), -1);
    EXPECT_EQ(got, want) << workers << " workers";
  }

  Bytes untouched = start;
  std::vector<ComposeStripe> list = stripes(&untouched);
  // Only the first stripe is passed, with a negative targetRow. The call must fail and leave the
  // target unchanged.
  list[0].targetRow = -1;  // rows above the target are refused
  EXPECT_EQ(ComposeStripeList(nullptr, list.data(), 1), -1);
  // An empty list with a null pointer succeeds.
  EXPECT_EQ(ComposeStripeList(nullptr, nullptr, 0), 0);
  EXPECT_EQ(untouched, start);
}

// --- The worker pool ---------------------------------------------------------------

struct PartLog {
  // Number of handler calls.
  std::atomic<int> parts{0};
  // Per-row hit counts; a rowCount above 64 would overflow this array.
  std::atomic<int> rows[64] = {};
  // Set if any part ran on the thread that posted the job.
  std::atomic<bool> onPoster{false};
  std::thread::id poster;
  int32_t rowCount = 0;
};

void LogPart(const JobRecord& job) {
  // The context pointer passed to RunJob comes back as const; it is cast back to the log.
  auto* log = static_cast<PartLog*>(const_cast<void*>(job.context));
  int32_t begin = 0, end = 0;
  // The rows this part covers come from field[0] and the worker count, so together the parts must
  // cover 0..rowCount once.
  WorkerRowRange(job.field[0], job.workerCount, log->rowCount, &begin, &end);
  for (int32_t r = begin; r < end; ++r) log->rows[r]++;
  if (std::this_thread::get_id() == log->poster) log->onPoster = true;
  // field[1] holds the job id and field[2] the first posted parameter, which Post sets to 42.
  EXPECT_EQ(job.field[1], JOB_PIXEL_OP_104);
  EXPECT_EQ(job.field[2], 42);
  log->parts++;
}

class WorkerPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SetJobHandler(JOB_PIXEL_OP_104, LogPart), 0); }
  // QuitRequested is runtime-wide state that one test sets. It is cleared here along with the
  // handler so later tests start clean.
  void TearDown() override {
    SetJobHandler(JOB_PIXEL_OP_104, nullptr);
    Runtime().QuitRequested = false;
  }
  static int Post(WorkerPool* pool, PartLog* log) {
    const int32_t params[1] = {42};
    // The poster's id is recorded before posting so LogPart can tell whether a part ran on this
    // thread.
    log->poster = std::this_thread::get_id();
    return RunJob(pool, JOB_PIXEL_OP_104, params, 1, log);
  }
};

TEST_F(WorkerPoolTest, EveryWorkerRunsItsRowsOnce) {
  // 61 rows divide evenly among none of 3 and 8 workers, so uneven splits are covered.
  for (int workers : {1, 3, 8}) {
    WorkerPool pool;
    ASSERT_EQ(StartWorkers(&pool, workers), 0);
    PartLog log;
    log.rowCount = 61;
    // The log is read as soon as Post returns, so RunJob must have waited for every part.
    ASSERT_EQ(Post(&pool, &log), 0);
    EXPECT_EQ(log.parts.load(), workers);
    for (int r = 0; r < log.rowCount; ++r) EXPECT_EQ(log.rows[r].load(), 1) << "row " << r;
    EXPECT_FALSE(log.onPoster.load()) << "the parts run on the workers while the poster waits";
  }
}

TEST_F(WorkerPoolTest, QuitRequestMidFrameStillRunsPostedJobs) {
  WorkerPool pool;
  ASSERT_EQ(StartWorkers(&pool, 4), 0);
  // With the flag set, posted jobs must still run on all four workers in each of three frames, and
  // the pool must keep its workers.
  Runtime().QuitRequested = true;  // a close or fatal report during the tick
  for (int frame = 0; frame < 3; ++frame) {
    PartLog log;
    log.rowCount = 10;
    ASSERT_EQ(Post(&pool, &log), 0);
    EXPECT_EQ(log.parts.load(), 4) << "frame " << frame;
  }
  EXPECT_EQ(WorkerCountOf(pool), 4);
}

TEST_F(WorkerPoolTest, StopEndsWorkersAndLaterJobsRunOnThePoster) {
  std::atomic<int32_t> idle{0};
  WorkerPool pool;
  // The counter is handed to the pool at start and must read 1 after the stop.
  ASSERT_EQ(StartWorkers(&pool, 3, &idle), 0);
  StopWorkers(&pool);
  EXPECT_EQ(WorkerCountOf(pool), 0);
  EXPECT_EQ(idle.load(), 1);
  StopWorkers(&pool);  // twice is harmless
  PartLog log;
  log.rowCount = 5;
  // With no workers, the job runs as a single part on the posting thread and covers all five rows.
  ASSERT_EQ(Post(&pool, &log), 0);
  EXPECT_EQ(log.parts.load(), 1);
  EXPECT_TRUE(log.onPoster.load());
  for (int r = 0; r < 5; ++r) EXPECT_EQ(log.rows[r].load(), 1);
  ASSERT_EQ(StartWorkers(&pool, 2), 0);  // and the pool can start again
  // A second start on a running pool is refused.
  EXPECT_EQ(StartWorkers(&pool, 2), -1);
}

TEST_F(WorkerPoolTest, BadRequestsAreRefused) {
  WorkerPool pool;
  EXPECT_EQ(StartWorkers(&pool, 0), -1);
  // Worker counts of 0 and of more than MAX_WORKERS are refused.
  EXPECT_EQ(StartWorkers(&pool, MAX_WORKERS + 1), -1);
  ASSERT_EQ(StartWorkers(&pool, 2), 0);
  PartLog log;
  // An unknown job id is refused.
  EXPECT_EQ(RunJob(&pool, 12345, nullptr, 0, &log), -1);
  const int32_t params[1] = {0};
  // A parameter count above JOB_PARAM_COUNT is refused; the array holds only one value.
  EXPECT_EQ(RunJob(&pool, JOB_PIXEL_OP_104, params, JOB_PARAM_COUNT + 1, &log), -1);
  // JOB_PIXEL_OP_103 has no handler, so RunJob returns 0 and no part is logged.
  EXPECT_EQ(RunJob(&pool, JOB_PIXEL_OP_103, nullptr, 0, &log), 0);  // no handler: nothing happens
  EXPECT_EQ(log.parts.load(), 0);
  // A handler cannot be set for an unknown job id.
  EXPECT_EQ(SetJobHandler(12345, LogPart), -1);
}

}  // namespace
}  // namespace orv
