// Tests of the shared helpers every parser and table leans on: the two
// checksums, the bounded byte reader and checked arithmetic, the Shift-JIS
// lead-byte predicate and lower-casing, and message formatting of untrusted
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "base/sjis.h"
#include "runtime/message_format.h"

namespace orv {
namespace {

// Switches the lead-byte variant for one test and always switches back, so a
// failing test cannot leave the wide table behind for the rest of the binary.
class LeadByteVariantScope {
 public:
  explicit LeadByteVariantScope(LeadByteVariant v) { SelectLeadByteVariant(v); }
  ~LeadByteVariantScope() { SelectLeadByteVariant(LeadByteVariant::Standard); }
};

TEST(BaseHashTest, MurmurHash2KnownValues) {
  struct Case {
    std::string bytes;
    uint32_t seed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"", 0, 0x00000000},
      {"a", 0, 0x92685F5E},
      {"abc", 0, 0x13577C9B},
      {"\x82\xA0", 0, 0x6D3AEACF},        // tail bytes above 0x7F are taken unsigned
      {"\xFF\xFF\xFF", 0, 0xE7B72D6B},    // three-byte tail, all high bits
      {"abcd", 0, 0x26873021},            // one whole word, no tail
      {"hello world", 0, 0x44A81419},     // words then a three-byte tail
      {"ovbin\\ovc.obn", 0, 0x9BE974A0},  // words then a one-byte tail
      {"abc", 0x9747B28C, 0x1C94221B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MurmurHash2(c.bytes, c.seed), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(MurmurHash2(c.bytes.data(), c.bytes.size(), c.seed), c.expected);
  }
  // Unaligned input gives the same value as aligned input.
  alignas(8) char buffer[16] = {0, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_EQ(MurmurHash2(buffer + 1, 11), 0x44A81419u);
}

TEST(BaseHashTest, Crc32CheckValueAndChaining) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32(std::string_view("56789"), Crc32("1234")), 0xCBF43926u);
  EXPECT_EQ(Crc32(std::string_view(), Crc32("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32("56789", 5, Crc32("1234", 4)), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0, 0xCBF43926u), 0xCBF43926u);  // an empty piece continues the chain
}

TEST(BaseByteReaderTest, ReadsLittleEndianValues) {
  const uint8_t data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  ByteReader r(data, sizeof data);
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  int16_t i16 = 0;
  double f64 = 0;
  EXPECT_TRUE(r.U8(&u8) && r.U16(&u16) && r.U32(&u32) && r.I16(&i16) && r.F64(&f64));
  EXPECT_EQ(u8, 0x01);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(f64, 1.5);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.Failed());

  const uint8_t wide[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  ByteReader w(wide, sizeof wide);
  int64_t i64 = 0;
  EXPECT_TRUE(w.I64(&i64));
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min() + 0x00FFFFFFFFFFFFFF);
}

TEST(BaseByteReaderTest, ReadsPastTheEndFailStickyAndLeaveOutputsAlone) {
  const uint8_t data[] = {1, 2, 3};
  ByteReader r(data, sizeof data);
  uint32_t u32 = 0xDEADBEEF;
  EXPECT_FALSE(r.U32(&u32));
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Position(), 0u);
  // Sticky: even a read that would fit now fails and changes nothing.
  uint8_t u8 = 0x77;
  EXPECT_FALSE(r.U8(&u8));
  EXPECT_EQ(u8, 0x77);
  EXPECT_FALSE(r.Has(0));
  EXPECT_FALSE(r.Seek(0));
  EXPECT_FALSE(r.Skip(0));
  EXPECT_EQ(r.Position(), 0u);

  struct Case {
    const char* name;
    bool (*read)(ByteReader*);
  };
  // Each read asks for one byte more than is left after one byte was read.
  const Case cases[] = {
      {"ReadBytes",
       [](ByteReader* b) {
         uint8_t out[3] = {9, 9, 9};
         return b->ReadBytes(out, 3) || out[0] != 9 || out[2] != 9;
       }},
      {"Take",
       [](ByteReader* b) {
         const uint8_t* p = nullptr;
         return b->Take(3, &p) || p != nullptr;
       }},
      {"Skip huge", [](ByteReader* b) { return b->Skip(UINT64_MAX); }},
      {"U16 then U16",
       [](ByteReader* b) {
         uint16_t v = 5;
         return !b->U16(&v) || b->U16(&v) || v != 0x0302;
       }},
      {"I64",
       [](ByteReader* b) {
         int64_t v = 5;
         return b->I64(&v) || v != 5;
       }},
      {"F64",
       [](ByteReader* b) {
         double v = 5;
         return b->F64(&v) || v != 5;
       }},
  };
  for (const Case& c : cases) {
    ByteReader b(data, sizeof data);
    ASSERT_TRUE(b.Skip(1));
    EXPECT_FALSE(c.read(&b)) << c.name;
    EXPECT_TRUE(b.Failed()) << c.name;
  }
}

TEST(BaseByteReaderTest, SeekAndCStringStayInBounds) {
  const char text[] = {'a', 'b', 'c', 0, 'd', 'e', 'f'};  // no NUL after "def"
  {
    ByteReader r(text, sizeof text);
    EXPECT_TRUE(r.Seek(sizeof text));  // the end itself is a position
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_TRUE(r.Seek(0));
    EXPECT_FALSE(r.Seek(sizeof text + 1));
    EXPECT_TRUE(r.Failed());
  }
  {
    ByteReader r(text, sizeof text);
    EXPECT_FALSE(r.Seek(UINT64_MAX));
  }
  struct Case {
    uint64_t start, maxLength;
    bool ok;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, 3, true, "abc"},                             // exactly maxLength bytes before the NUL
      {0, 100, true, "abc"},                           //
      {0, 2, false, ""},                               // NUL one byte too far
      {3, 0, true, ""},                                // empty text
      {4, 100, false, ""},                             // no NUL before the end
      {4, UINT64_MAX, false, ""}, {7, 10, false, ""},  // nothing left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " max " << c.maxLength);
    ByteReader r(text, sizeof text);
    ASSERT_TRUE(r.Seek(c.start));
    std::string_view out = "untouched";
    EXPECT_EQ(r.CString(&out, c.maxLength), c.ok);
    EXPECT_EQ(out, c.ok ? c.expected : "untouched");
    EXPECT_EQ(r.Position(), c.ok ? c.start + c.expected.size() + 1 : c.start);
  }
  // A reader over no data has no bytes, whatever size it was given.
  ByteReader none(nullptr, 100);
  EXPECT_EQ(none.Size(), 0u);
  uint8_t v = 3;
  EXPECT_FALSE(none.U8(&v));
  EXPECT_EQ(v, 3);
}

TEST(BaseByteReaderTest, CheckedArithmetic) {
  struct Case {
    uint64_t a, b;
    bool addOk, mulOk;
  };
  const Case cases[] = {
      {UINT64_MAX, 0, true, true},
      {UINT64_MAX, 1, false, true},
      {UINT64_MAX, 2, false, false},
      {UINT64_MAX - 1, 1, true, true},
      {uint64_t{1} << 32, uint64_t{1} << 32, true, false},
      {uint64_t{1} << 32, (uint64_t{1} << 32) - 1, true, true},
      {0, UINT64_MAX, true, true},
      {uint64_t{1} << 63, 2, true, false},
      {uint64_t{1} << 63, uint64_t{1} << 63, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    uint64_t sum = 42, product = 42;
    EXPECT_EQ(CheckedAdd(c.a, c.b, &sum), c.addOk);
    EXPECT_EQ(sum, c.addOk ? c.a + c.b : 42);
    EXPECT_EQ(CheckedMul(c.a, c.b, &product), c.mulOk);
    EXPECT_EQ(product, c.mulOk ? c.a * c.b : 42);
  }
}

TEST(BaseSjisTest, LeadByteTablesOfBothVariants) {
  ASSERT_EQ(CurrentLeadByteVariant(), LeadByteVariant::Standard);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(IsLeadByte(static_cast<uint8_t>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
        << std::hex << b;
  {
    LeadByteVariantScope wide(LeadByteVariant::Wide);
    EXPECT_EQ(CurrentLeadByteVariant(), LeadByteVariant::Wide);
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(IsLeadByte(static_cast<uint8_t>(b)), b >= 0x81 && b <= 0xFE) << std::hex << b;
  }
  EXPECT_EQ(CurrentLeadByteVariant(), LeadByteVariant::Standard);
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0xFD));
}

TEST(BaseSjisTest, AsciiLowerCp932KeepsTrailBytes) {
  struct Case {
    LeadByteVariant variant;
    std::string in, expected;
  };
  const Case cases[] = {
      {LeadByteVariant::Standard, "OVBIN\\OVC.OBN [@]^_`{", "ovbin\\ovc.obn [@]^_`{"},
      {LeadByteVariant::Standard,
       "\x83\x41"
       "BC",
       "\x83\x41"
       "bc"},  // 0x83 0x41 is one character
      {LeadByteVariant::Standard, "\x83\x5A\x5A", "\x83\x5A\x7A"},
      {LeadByteVariant::Standard, "\x82\xA0Z\x81\x4D", "\x82\xA0z\x81\x4D"},
      {LeadByteVariant::Standard, "A\x82", "a\x82"},                        // lead byte at the very end
      {LeadByteVariant::Standard, "\xA0\x41\xDF\x42", "\xA0\x61\xDF\x62"},  // half-width kana are single
      {LeadByteVariant::Standard, "\xFD\x41\x80\x42", "\xFD\x61\x80\x62"},
      {LeadByteVariant::Wide,
       "\xFD\x41\xA0\x42"
       "C",
       "\xFD\x41\xA0\x42"
       "c"},
      {LeadByteVariant::Wide, "\xFF\x41", "\xFF\x61"},
  };
  for (const Case& c : cases) {
    LeadByteVariantScope scope(c.variant);
    EXPECT_EQ(AsciiLowerCp932(c.in), c.expected) << testing::PrintToString(c.in);
  }
  // The in-place form stops at its length, even after a lead byte.
  char buffer[] =
      "\x83"
      "AB";
  AsciiLowerCp932(buffer, 1);
  EXPECT_STREQ(buffer,
               "\x83"
               "AB");
  char plain[] = "ABC";
  AsciiLowerCp932(plain, 2);
  EXPECT_STREQ(plain, "abC");
}

TEST(BaseFormatMessageTest, TypedConversions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string format;
    std::vector<MessageArg> args;
    size_t maxLength;
    std::string expected;
  };
  const Case cases[] = {
      {"%I64d", {std::numeric_limits<int64_t>::min()}, 1023, "-9223372036854775808"},
      {"%I64d/%lld/%ld", {std::numeric_limits<int64_t>::max(), 1, 2}, 1023, "9223372036854775807/1/2"},
      {"%d %i", {42, -7}, 1023, "42 -7"},
      {"[%s]", {"\x82\xA0\x82\xA2"}, 1023, "[\x82\xA0\x82\xA2]"},
      {"100%% %%d", {5}, 1023, "100% %d"},
      {"a%db%sc", {}, 1023, "abc"},  // missing arguments render as nothing
      {"%d,%d", {1}, 1023, "1,"},
      {"%d", {1, 2}, 1023, "1"},       // extra arguments are ignored
      {"%d", {"text"}, 1023, "text"},  // each argument prints by its own type
      {"%s", {12}, 1023, "12"},
      {"%d %d", {2.9, -2.9}, 1023, "2 -2"},
      {"%d %d %d", {1e300, -1e300, nan}, 1023, "9223372036854775807 -9223372036854775808 0"},
      {"%n%d", {5}, 1023, "%n5"},  // never executed, copied
      {"%p|%hn|%ls", {5, 6, "t"}, 1023, "%p|%hn|5"},
      {"%5d|%-5d|%05d|%+d", {42, 42, -42, 3}, 1023, "   42|42   |-0042|+3"},
      {"%x %X %u %#x", {255, 255, -1, 255}, 1023, "ff FF 18446744073709551615 0xff"},
      {"%.2f %e %c", {3.14159, 1.5, 65}, 1023, "3.14 1.500000e+00 A"},
      {"%5s|%-5s|%.3s", {"ab", "ab", "abcdef"}, 1023, "   ab|ab   |abc"},
      {"%.2s", {"\x82\xA0\x82\xA2"}, 1023, "\x82\xA0"},  // precision keeps characters whole
      {"%.3s", {"a\x82\xA0\x82\xA2"}, 1023, "a\x82\xA0"},
      {"%.1s|", {"\x82\xA0"}, 1023, "|"},
      {"abc%", {1}, 1023, "abc%"},  // unfinished conversions are copied
      {"%I64", {1}, 1023, "%I64"},
      {"%5", {1}, 1023, "%5"},
      {"a\x82", {}, 1023, "a\x82"},
      // The cut at maxLength never splits a two-byte character.
      {"\x82\xA0\x82\xA0", {}, 3, "\x82\xA0"},
      {"\x82\xA0\x82\xA0", {}, 4, "\x82\xA0\x82\xA0"},
      {"a\x82\xA0", {}, 2, "a"},
      {"%s", {"\x82\xA0\x82\xA0\x82\xA0"}, 5, "\x82\xA0\x82\xA0"},
      {"%d%s", {12345, "x"}, 3, "123"},
      {"abc", {}, 0, ""},
      {"<%s>", {"abc"}, std::string::npos, "<abc>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMessage(c.format, c.args.data(), c.args.size(), c.maxLength), c.expected)
        << testing::PrintToString(c.format) << " max " << c.maxLength;
  }
  EXPECT_EQ(FormatMessage("%I64d:%s", {int64_t{-1}, "x"}), "-1:x");
}

TEST(BaseFormatMessageTest, HugeWidthsAndLongResultsStayBounded) {
  // A three-digit width is honoured in full: the number is not lost.
  std::string padded = FormatMessage("%999d", {1});
  ASSERT_EQ(padded.size(), 999u);
  EXPECT_EQ(padded.back(), '1');
  EXPECT_EQ(padded.find_first_not_of(' '), 998u);
  std::string real = FormatMessage("%.999f", {1e308});
  EXPECT_EQ(real.substr(0, 4), "1000");
  EXPECT_LE(real.size(), 1023u);

  struct Case {
    std::string format;
    size_t maxLength;
  };
  std::string many;
  for (int i = 0; i < 100; ++i) many += "%999d";
  const Case cases[] = {
      {"%999999d", 1023},
      {"%999999999999999999999d", 1023},
      {"%.999999999f", 1023},
      {"%999.999e|%999.999g|%999x", 1023},
      {"%----------------------------d", 1023},
      {many, 1023},
      {many, 10},
      {"%s%s%s%s", 1023},
      {"%s%s%s%s", 1500},
  };
  const std::string longText(2000, 'x');
  for (const Case& c : cases) {
    std::string out = FormatMessage(c.format, {7, longText, 1e300, -5}, c.maxLength);
    EXPECT_LE(out.size(), c.maxLength) << c.format.substr(0, 40);
  }
  EXPECT_EQ(FormatMessage(many, {1, 2, 3}).size(), 1023u);
  EXPECT_EQ(FormatMessage("%s%s", {longText, longText}, 1500), std::string(1500, 'x'));
}

TEST(BaseFormatMessageTest, CutUsesTheSelectedLeadByteVariant) {
  {
    LeadByteVariantScope wide(LeadByteVariant::Wide);
    EXPECT_EQ(FormatMessage("a\xFD\x41", nullptr, 0, 2), "a");
  }
  EXPECT_EQ(FormatMessage("a\xFD\x41", nullptr, 0, 2), "a\xFD");
  std::string text = "\x82\xA0\x82\xA0";
  CutCp932(&text, 3);
  EXPECT_EQ(text, "\x82\xA0");
}

}  // namespace
}  // namespace orv
