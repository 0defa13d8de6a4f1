// The row primitives: every processor set against the portable reference on
// random rows, the contracts by hand-computed values, and the level choice.
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

using test::RandomBytes;

// Twelve weights: the ends and middle of 0..256, one step past each, and two out of range (-7,
// 300). ExpectSameBytes picks entry (n + offset) % 12, so n = 5 at offset 3 runs with entry 8,
// which is 200, and each length meets several weights across its four offsets.
const int32_t kWeights[] = {0, 1, 2, 127, 128, 129, 200, 254, 255, 256, -7, 300};

// Pairs a processor set with the name that SCOPED_TRACE and the failure messages print.
struct SetCase {
  PrimitiveSet set;
  const char* name;
};
// Only the vector sets are listed here; the portable set is the reference in the first test and is
// added by hand in ContractsByHand.
const SetCase kSets[] = {{PRIMITIVES_SSE2, "sse2"}, {PRIMITIVES_AVX2, "avx2"}};

// Runs `call` on a row of the portable table and of the set's table, from
// the same inputs at a misaligned offset, and compares the whole buffers
// (bytes past the row must stay untouched too).
template <class Call>
void ExpectSameBytes(const PrimitiveTable& ref, const PrimitiveTable& simd, const char* slot, Call call) {
  // Seeding from the slot name gives each slot its own random rows, which repeat from run to run
  // of the same build.
  std::mt19937 rng(std::hash<std::string>{}(slot));
  // Lengths start at 0, so an empty row must also leave every byte of the buffers as it was.
  for (size_t n = 0; n <= 67; ++n)
    for (size_t offset = 0; offset < 4; ++offset) {
      const int32_t w = kWeights[(n + offset) % (sizeof kWeights / sizeof kWeights[0])];
      // Room for HalveRow's second row and its 2n-pixel reads.
      const size_t room = offset + 2 * 8 * (n + 1) + 64;
      // All three buffers are larger than any row the call touches. Any write before the offset or
      // after the row therefore shows in the whole-buffer compare below.
      Bytes src = RandomBytes(&rng, room), dst = RandomBytes(&rng, room), other = RandomBytes(&rng, room);
      // dstSimd starts as a copy of dst, so both kernels begin from the same target bytes.
      Bytes dstSimd = dst;
      // Both calls read the same src and other at the same misaligned offset. Only the target
      // buffers differ.
      call(ref, dst.data() + offset, src.data() + offset, other.data() + offset, n, w);
      call(simd, dstSimd.data() + offset, src.data() + offset, other.data() + offset, n, w);
      // A mismatch anywhere fails, even outside the row. The loop stops at the first mismatch, so
      // a broken slot reports one length, offset and weight instead of hundreds.
      if (dst != dstSimd) {
        ADD_FAILURE() << slot << ": length " << n << ", offset " << offset << ", weight " << w;
        return;
      }
    }
}

// Fills a 256×256 table that depends on both indices, each entry mixing s and d differently, so a
// kernel that swaps source and target bytes gets other results. The table is static and is
// refilled with the same values on each call, so the returned pointer stays valid.
ByteTable* TestTable() {
  static ByteTable table;
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) table[s][d] = static_cast<uint8_t>((s * 7 + d * 3) ^ (s >> 1));
  return &table;
}

// Each slot of each available vector set must write exactly the bytes the portable slot writes.
// The whole test is skipped if neither set is available.
TEST(Primitives, ProcessorSetsGiveThePortableBytes) {
  PrimitiveTable ref;
  ASSERT_TRUE(FillPrimitiveTable(&ref, PRIMITIVES_PORTABLE));
  const ByteTable* table = TestTable();
  int checked = 0;
  for (const SetCase& sc : kSets) {
    PrimitiveTable t;
    // FillPrimitiveTable returns false when this processor lacks the set. That set is then passed
    // over and does not count as checked.
    if (!FillPrimitiveTable(&t, sc.set)) continue;  // not on this processor
    ++checked;
    SCOPED_TRACE(sc.name);
    using P = const PrimitiveTable&;
    // The weight doubles as the fill byte after the cast: -7 becomes 249 and 300 becomes 44.
    ExpectSameBytes(ref, t, "FillBytes", [](P p, uint8_t* d, const uint8_t*, const uint8_t*, size_t n, int32_t w) {
      p.FillBytes(d, n, static_cast<uint8_t>(w));
    });
    ExpectSameBytes(ref, t, "FillPixels", [](P p, uint8_t* d, const uint8_t*, const uint8_t*, size_t n, int32_t w) {
      // XOR with the weight varies the fill pattern between runs of the same slot.
      p.FillPixels(d, n, 0xA1B2C3D4u ^ static_cast<uint32_t>(w));
    });
    ExpectSameBytes(ref, t, "MixRow", [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) {
      p.MixRow(d, s, w, n);
    });
    ExpectSameBytes(ref, t, "OverRow",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.OverRow(d, s, n); });
    ExpectSameBytes(
        ref, t, "OverRowOpacity",
        [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) { p.OverRowOpacity(d, s, w, n); });
    ExpectSameBytes(ref, t, "MixRows3", [](P p, uint8_t* d, const uint8_t* s, const uint8_t* o, size_t n, int32_t w) {
      // MixRows3 gets n / 4 as its count, so lengths 0 to 67 give counts 0 to 16.
      p.MixRows3(d, s, o, w, n / 4);
    });
    ExpectSameBytes(ref, t, "MixRows3b", [](P p, uint8_t* d, const uint8_t* s, const uint8_t* o, size_t n, int32_t w) {
      p.MixRows3b(d, s, o, w, n);
    });
    ExpectSameBytes(ref, t, "AddRow",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.AddRow(d, s, n); });
    ExpectSameBytes(
        ref, t, "AddRowOpacity",
        [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) { p.AddRowOpacity(d, s, w, n); });
    ExpectSameBytes(ref, t, "AddRowAlpha", [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      p.AddRowAlpha(d, s, n);
    });
    ExpectSameBytes(ref, t, "AddRowAlphaOpacity",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) {
                      p.AddRowAlphaOpacity(d, s, w, n);
                    });
    ExpectSameBytes(ref, t, "SubtractRow", [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      p.SubtractRow(d, s, n);
    });
    ExpectSameBytes(ref, t, "MultiplyRow", [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      p.MultiplyRow(d, s, n);
    });
    ExpectSameBytes(ref, t, "ScreenRow",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.ScreenRow(d, s, n); });
    ExpectSameBytes(
        ref, t, "ScreenRowOpacity",
        [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) { p.ScreenRowOpacity(d, s, w, n); });
    ExpectSameBytes(ref, t, "TableRowA", [table](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      p.TableRowA(d, s, n, table);
    });
    ExpectSameBytes(ref, t, "TableRowB", [table](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      p.TableRowB(d, s, n, table);
    });
    ExpectSameBytes(ref, t, "BurnRow",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.BurnRow(d, s, n); });
    ExpectSameBytes(ref, t, "LightRow",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.LightRow(d, s, n); });
    ExpectSameBytes(ref, t, "HalveRow", [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) {
      // The third argument, 8·(n+1), is where HalveRow's second row starts. For n = 3 that is 32,
      // and room holds offset + 64 + 64 bytes, enough for both rows.
      p.HalveRow(d, s, 8 * (n + 1), n);
    });
    ExpectSameBytes(
        ref, t, "OverTransparent",
        [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t) { p.OverTransparent(d, s, n); });
    ExpectSameBytes(ref, t, "OverTransparentOpacity",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) {
                      p.OverTransparentOpacity(d, s, w, n);
                    });
    ExpectSameBytes(ref, t, "OverTransparentScaled",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) {
                      p.OverTransparentScaled(d, s, w, n);
                    });
    ExpectSameBytes(ref, t, "OverTransparentScaled2",
                    [](P p, uint8_t* d, const uint8_t* s, const uint8_t*, size_t n, int32_t w) {
                      // The two weights always sum to 256. For example, w = 200 gives 56 and 200,
                      // and w = 300 gives -44 and 300.
                      p.OverTransparentScaled2(d, s, 256 - w, w, n);
                    });
  }
  // The skip comes after the loop, so a machine with neither set reports the test as skipped, not
  // passed.
  if (checked == 0) GTEST_SKIP() << "no processor set on this machine";
}

// One pixel through a slot: d and s are B, G, R, A.
struct PixelCase {
  // Labels the case in failure messages.
  const char* what;
  // Applies one slot to d from s. Most cases use a count of 4; the FillPixels case uses 3.
  void (*run)(const PrimitiveTable& p, uint8_t* d, const uint8_t* s);
  // Bytes are blue, green, red, alpha. Only the first four bytes of d are compared with want.
  uint8_t d[4], s[4], want[4];
};

// Worked numbers: MixRow at 128 takes the floor of the mean, so 3 and 8 give 5. OverRow with
// source alpha 127 weights by 128, so 10 + (110−10)·128/256 = 60, and the target alpha 40 stays.
// SubtractRow gives 80 − 50 = 30 and clamps 50 − 80 to 0.
const PixelCase kPixelCases[] = {
    {"MixRow w=0 keeps",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.MixRow(d, s, 0, 4); },
     {9, 8, 7, 6},
     {200, 100, 0, 255},
     {9, 8, 7, 6}},
    {"MixRow w=256 copies",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.MixRow(d, s, 256, 4); },
     {9, 8, 7, 6},
     {200, 100, 0, 255},
     {200, 100, 0, 255}},
    {"MixRow w=128 floor average",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.MixRow(d, s, 128, 4); },
     {1, 0, 254, 3},
     {0, 1, 255, 8},
     {0, 0, 254, 5}},
    {"OverRow weight a+1, alpha kept",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverRow(d, s, 4); },
     {10, 20, 30, 40},
     {110, 120, 130, 127},
     {60, 70, 80, 40}},
    {"OverRowOpacity two floors",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverRowOpacity(d, s, 255, 4); },
     {1, 200, 255, 9},
     {1, 100, 255, 255},
     {0, 100, 255, 9}},
    {"AddRow saturates",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.AddRow(d, s, 4); },
     {200, 1, 0, 255},
     {100, 2, 0, 1},
     {255, 3, 0, 255}},
    {"AddRowOpacity",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.AddRowOpacity(d, s, 128, 4); },
     {100, 0, 255, 10},
     {100, 1, 255, 0},
     {150, 0, 255, 10}},
    {"AddRowAlphaOpacity",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.AddRowAlphaOpacity(d, s, 128, 4); },
     {100, 0, 200, 10},
     {100, 255, 100, 255},
     {150, 127, 227, 10}},
    {"SubtractRow source minus target",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.SubtractRow(d, s, 4); },
     {80, 50, 0, 255},
     {50, 80, 0, 255},
     {0, 30, 0, 0}},
    {"MultiplyRow s·d/255",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.MultiplyRow(d, s, 4); },
     {255, 255, 1, 0},
     {255, 128, 254, 255},
     {255, 128, 0, 0}},
    {"ScreenRow",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.ScreenRow(d, s, 4); },
     {128, 0, 255, 10},
     {128, 0, 255, 0},
     {192, 0, 255, 10}},
    {"BurnRow",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.BurnRow(d, s, 4); },
     {200, 10, 255, 0},
     {100, 10, 255, 0},
     {45, 0, 255, 0}},
    {"LightRow",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.LightRow(d, s, 4); },
     {100, 10, 255, 128},
     {200, 10, 255, 64},
     {244, 0, 255, 0}},
    {"FillPixels whole pixels",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t*) { p.FillPixels(d, 3, 7); },
     {1, 2, 3, 4},
     {0, 0, 0, 0},
     {1, 2, 3, 4}},
    {"OverTransparent onto empty",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverTransparent(d, s, 4); },
     {9, 9, 9, 0},
     {200, 100, 0, 255},
     {200, 100, 0, 255}},
    {"OverTransparent half over half",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverTransparent(d, s, 4); },
     {0, 255, 10, 128},
     {255, 0, 10, 128},
     {169, 85, 10, 192}},
    {"OverTransparentScaled clears then draws",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverTransparentScaled(d, s, 0, 4); },
     {0, 255, 10, 200},
     {255, 0, 10, 128},
     {255, 0, 10, 128}},
    {"OverTransparentScaled2",
     [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s) { p.OverTransparentScaled2(d, s, 256, 256, 4); },
     {0, 255, 10, 0},
     {200, 0, 10, 255},
     {199, 1, 10, 255}},
};

TEST(Primitives, ContractsByHand) {
  // The portable set is checked against the same hand values, so the reference itself is held to
  // the contracts. Unavailable sets are skipped.
  for (const SetCase& sc : {SetCase{PRIMITIVES_PORTABLE, "portable"}, kSets[0], kSets[1]}) {
    PrimitiveTable t;
    if (!FillPrimitiveTable(&t, sc.set)) continue;
    for (const PixelCase& c : kPixelCases) {
      // Four copies of the pixel, so vector kernels run their wide path too.
      uint8_t d[64], s[64];
      // The pattern fills all 64 bytes, so kernels that read past the first pixel still see copies
      // of the case's pixel.
      for (int i = 0; i < 64; ++i) d[i] = c.d[i % 4], s[i] = c.s[i % 4];
      c.run(t, d, s);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], c.want[i]) << sc.name << ": " << c.what << " byte " << i;
    }
  }
}

// HalveRow averages a 2×2 block into one pixel: blue sums 1 + 2 + 3 + 6 = 12, and 12 >> 2 = 3.
TEST(Primitives, HalveRowAveragesTwoByTwo) {
  PrimitiveTable t;
  FillPrimitiveTable(&t, PRIMITIVES_PORTABLE);
  // Row 0: pixels (1..) and (2..); row 1: (3..) and (6..): sums 12 → 3.
  const uint8_t in[16] = {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 6, 6, 6, 254};
  uint8_t out[4] = {};
  // Arguments are the second row at byte 8, two pixels further on, and a count of 1, so one output
  // pixel comes from 16 input bytes.
  t.HalveRow(out, in, 8, 1);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[3], 254);  // (255·3 + 254) >> 2
}

// An opacity of 256 must reproduce the base slot exactly, byte for byte, over random data. Failure
// labels name each pair by the opacity slot's number.
TEST(Primitives, OpacityFormsAtFullOpacityMatchTheirBaseSlots) {
  PrimitiveTable t;
  FillPrimitiveTable(&t, PRIMITIVES_PORTABLE);
  std::mt19937 rng(7);
  Bytes src = RandomBytes(&rng, 4096), dst = RandomBytes(&rng, 4096);
  auto same = [&](auto base, auto withOpacity, const char* what) {
    // Fresh copies of dst give the base and opacity forms the same starting target.
    Bytes a = dst, b = dst;
    base(a.data(), src.data());
    withOpacity(b.data(), src.data());
    EXPECT_EQ(a, b) << what;
  };
  same([&](uint8_t* d, const uint8_t* s) { t.OverTransparent(d, s, 4096); },
       [&](uint8_t* d, const uint8_t* s) { t.OverTransparentOpacity(d, s, 256, 4096); }, "slot 23 at 256");
  same([&](uint8_t* d, const uint8_t* s) { t.OverTransparent(d, s, 4096); },
       [&](uint8_t* d, const uint8_t* s) { t.OverTransparentScaled(d, s, 256, 4096); }, "slot 24 at 256");
  same([&](uint8_t* d, const uint8_t* s) { t.AddRow(d, s, 4096); },
       [&](uint8_t* d, const uint8_t* s) { t.AddRowOpacity(d, s, 256, 4096); }, "slot 10 at 256");
  same([&](uint8_t* d, const uint8_t* s) { t.AddRowAlpha(d, s, 4096); },
       [&](uint8_t* d, const uint8_t* s) { t.AddRowAlphaOpacity(d, s, 256, 4096); }, "slot 12 at 256");
  same([&](uint8_t* d, const uint8_t* s) { t.ScreenRow(d, s, 4096); },
       [&](uint8_t* d, const uint8_t* s) { t.ScreenRowOpacity(d, s, 256, 4096); }, "slot 16 at 256");
}

// The level rises with features and switches: sse and sse2 with allow3 give 3, even when allow2 is
// off. allow2 alone gives 2, and neither switch gives 1. sse without sse2 stops at 2, and no sse
// gives 1.
TEST(Primitives, LevelFollowsFeaturesAndSwitches) {
  struct Case {
    uint8_t sse, sse2;
    bool allow2, allow3;
    int level;
  } const kCases[] = {
      {1, 1, true, true, 3},  {1, 1, true, false, 2}, {1, 1, false, false, 1},
      {1, 1, false, true, 3}, {1, 0, true, true, 2},  {0, 0, true, true, 1},
  };
  for (const Case& c : kCases) {
    // Only sse and sse2 are set; every other field keeps its default.
    CpuFeatures f;
    f.sse = c.sse;
    f.sse2 = c.sse2;
    EXPECT_EQ(ChoosePrimitiveLevel(f, c.allow2, c.allow3), c.level)
        << int(c.sse) << int(c.sse2) << c.allow2 << c.allow3;
  }
  CpuFeatures none;
  // Level 1 maps to the portable set whatever this machine detects.
  EXPECT_EQ(PrimitiveSetForLevel(1, DetectCpuFeatures()), PRIMITIVES_PORTABLE);
  // A default-constructed CpuFeatures, with no sse2 set, makes level 3 fall back to portable.
  EXPECT_EQ(PrimitiveSetForLevel(3, none), PRIMITIVES_PORTABLE);  // no SSE2: nothing wider
}

}  // namespace
}  // namespace orv
