// Tests of the image decoders. Every fixture is made here: BMP and GIF files
// by small writers of the test's own (with the expected pixels worked out
// from the values written, not by a decoder), OCG through its writer, PNG,
// JPEG and WebP through their libraries. Results are compared pixel for
// pixel with the source or with a direct library decode; failures in tables.
#include "graphics/image_decode.h"

#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "base/byte_reader.h"
#include "graphics/ocg_format.h"
#include "runtime/report.h"
#include "runtime/workers.h"
#include "tests/image_fixture.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;  // 0xAARRGGBB, rows top-down

// Advances the state by a multiply-add modulo 2^32 and returns its top 24 bits, so results lie in
// 0..0xFFFFFF and the short-period low bits of the state are dropped; from state 0 the new state
// is 1013904223 and the result is 3960563. Every fixture draws from this, so a given seed always
// rebuilds the same bytes.
uint32_t Lcg(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// The one codec state shared by every decoder call and by WriteOcg here; tests that need missing
// codecs build their own unbound CodecState instead.
const CodecState& Codecs() { return test::AllCodecs(); }

// Packs the four channels into the Pixels layout; for example Argb(255, 1, 2, 3) is 0xFF010203.
uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// A picture with smooth areas and noise; alpha covers 0, 255 and values between.
Pixels MakePicture(int w, int h, bool alpha, uint32_t seed) {
  // The size is multiplied in size_t so large w * h cannot overflow int.
  Pixels px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // One draw per pixel in row order, so the same seed and size always give the same picture.
      uint32_t n = Lcg(&seed);
      uint8_t a = 255;
      // Alpha follows the diagonal (x + y) % 5: remainder 0 gives 0, remainder 1 gives 255,
      // anything else takes bits 16..23 of the draw; at (2,3) alpha is 0, at (3,3) it is 255.
      if (alpha) a = (x + y) % 5 == 0 ? 0 : ((x + y) % 5 == 1 ? 255 : static_cast<uint8_t>(n >> 16));
      // Red climbs with x and green with y, each plus four bits of noise, and the uint8_t cast
      // wraps them; at x = 40 red is 280 plus noise, which wraps to 24 plus noise.
      px[static_cast<size_t>(y) * w + x] = Argb(a, static_cast<uint8_t>(x * 7 + (n & 15)),
                                                static_cast<uint8_t>(y * 5 + ((n >> 4) & 15)), static_cast<uint8_t>(n));
    }
  return px;
}

// Storing 0xAARRGGBB little-endian gives the bytes B, G, R, A for each pixel, the layout WriteOcg
// and the libwebp BGRA encoders read.
Bytes ToBgra(const Pixels& px) {
  Bytes out(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) StoreLe32(&out[i * 4], px[i]);
  return out;
}

// Compares a decoded image with the expected pixels, and checks the buffer
// layout: size, spare row and spare bytes zero.
void ExpectImage(const DecodedImage& image, int w, int h, const Pixels& expected, const std::string& what) {
  // The size checks come first and are fatal, because the pixel and spare-byte loops below index
  // by w and h.
  ASSERT_EQ(image.width, w) << what;
  ASSERT_EQ(image.height, h) << what;
  ASSERT_TRUE(image.pixels) << what;
  // The decoders are expected to allocate one spare row plus 4 bytes beyond the image; for 6 x 5
  // that is 24 * 6 + 4 = 148 bytes.
  ASSERT_EQ(image.bufferBytes, static_cast<uint64_t>(w) * 4 * (h + 1) + 4) << what;
  ASSERT_EQ(expected.size(), static_cast<size_t>(w) * h) << what;
  // Counting stops after five mismatches so one bad decode does not flood the log.
  int wrong = 0;
  for (int y = 0; y < h && wrong < 5; ++y)
    for (int x = 0; x < w && wrong < 5; ++x)
      if (image.Pixel(x, y) != expected[static_cast<size_t>(y) * w + x]) {
        ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << std::hex << image.Pixel(x, y)
                      << ", expected " << expected[static_cast<size_t>(y) * w + x];
        ++wrong;
      }
  // The spare area starts right after the last row, and all w * 4 + 4 of its bytes must read zero.
  const uint8_t* spare = image.pixels.get() + static_cast<uint64_t>(w) * 4 * h;
  for (uint64_t i = 0; i < static_cast<uint64_t>(w) * 4 + 4; ++i)
    ASSERT_EQ(spare[i], 0) << what << ": spare byte " << i;
}

// ---------------------------------------------------------------------------
// BMP

struct BmpSpec {
  // Label printed with every failure of this spec.
  const char* name;
  // Bits per pixel; MakeBmp handles 1, 4, 8, 16, 24 and 32.
  int bits;
  // Written to the compression field at offset 30; only 3 together with 16 bits makes MakeBmp
  // write bit-field masks.
  uint32_t compression;
  // Size of the information header: 40, 108 or 124 in the table below; 56 or more also carries an
  // alpha mask.
  uint32_t infoSize;
  // Written as positive values, so the rows are stored bottom-up.
  int width, height;
  uint32_t colorsUsed;  // 0: all 2^bits
  uint32_t masks[4];    // R, G, B, A for 16-bit bit fields
};

// Scales v from 0..max onto 0..255 with rounding; a 5-bit value of 16 becomes 16 * 255 / 31 =
// 131.6, rounded to 132.
uint8_t Widen(uint32_t v, uint32_t max) { return static_cast<uint8_t>(std::lround(v * 255.0 / max)); }

// Field of a 16-bit pixel under a contiguous mask, widened to 8 bits.
uint8_t MaskChannel(uint32_t v, uint32_t mask) {
  // A zero mask means the channel is absent, which gives 0.
  if (!mask) return 0;
  // The shift is the position of the mask's lowest set bit, so the masked field can be moved down
  // to bit 0.
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // With mask 0x07E0 and v = 0x0400 the field is 32 of a maximum 63, which widens to 129.5 and
  // rounds to 130.
  return Widen((v & mask) >> shift, mask >> shift);
}

// A written BMP file together with the pixels it must decode to, worked out from the values
// written rather than by any decoder.
struct BmpFixture {
  Bytes file;
  Pixels expected;
};

// Lays out the 14-byte file header, the information header, optional masks, the palette and the
// padded rows, and fills in the expected pixels from the same draws.
BmpFixture MakeBmp(const BmpSpec& s, uint32_t seed) {
  BmpFixture f;
  const int w = s.width, h = s.height;
  // Only 1-, 4- and 8-bit files get a palette: colorsUsed entries, or 2^bits when that is 0;
  // "4-bit, 5 colours" gets 5 entries and plain 8-bit gets 256.
  const uint32_t entries = s.bits <= 8 ? (s.colorsUsed ? s.colorsUsed : 1u << s.bits) : 0;
  std::vector<uint32_t> palette(entries);
  for (uint32_t& c : palette) c = Lcg(&seed) | (Lcg(&seed) << 24);  // a stray alpha byte the decoder must ignore
  // Masks are written only for 16-bit files with compression 3; every other 16-bit file falls back
  // to 5-5-5 below.
  const bool fields = s.bits == 16 && s.compression == 3;
  // After a 40-byte header the three masks follow as 12 extra bytes; the larger headers hold the
  // masks inside themselves.
  const uint32_t extra = fields && s.infoSize == 40 ? 12 : 0;  // masks after a plain header
  // The palette follows the 14-byte file header, the information header and any extra masks.
  const uint32_t paletteAt = 14 + s.infoSize + extra;
  // Pixel data follows the palette, which takes 4 bytes per entry.
  const uint32_t offset = paletteAt + entries * 4;
  // Each row is rounded up to a multiple of 4 bytes; 37 pixels at 1 bit need 37 bits, which
  // becomes (37 + 31) / 32 * 4 = 8 bytes.
  const uint32_t rowBytes = (static_cast<uint32_t>(w) * s.bits + 31) / 32 * 4;
  // Zero-filling leaves unwritten header fields, row padding and unused index bits zero, and lets
  // the packing below OR indices into place.
  f.file.assign(offset + rowBytes * h, 0);
  uint8_t* p = f.file.data();
  p[0] = 'B';
  p[1] = 'M';
  // Offset 2 holds the total file size.
  StoreLe32(p + 2, static_cast<uint32_t>(f.file.size()));
  // Offset 10 holds where the pixel data starts.
  StoreLe32(p + 10, offset);
  StoreLe32(p + 14, s.infoSize);
  // Width at 18 and height at 22; a positive height means the rows run bottom-up.
  StoreLe32(p + 18, static_cast<uint32_t>(w));
  StoreLe32(p + 22, static_cast<uint32_t>(h));
  // Plane count 1 at 26, bit count at 28.
  StoreLe16(p + 26, 1);
  StoreLe16(p + 28, static_cast<uint16_t>(s.bits));
  StoreLe32(p + 30, s.compression);
  StoreLe32(p + 46, s.colorsUsed);
  // The masks start at offset 54, right after a 40-byte header and at the same place inside the V4
  // and V5 headers; only headers of 56 bytes or more get the fourth, alpha, mask.
  if (fields)
    for (int i = 0; i < (s.infoSize >= 56 ? 4 : 3); ++i) StoreLe32(p + 54 + i * 4, s.masks[i]);
  // The palette is written with its stray top bytes, which the expected pixels below discard.
  for (uint32_t i = 0; i < entries; ++i) StoreLe32(p + paletteAt + i * 4, palette[i]);

  f.expected.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // Expected pixel row y is stored h - 1 - y rows from the start of the pixel data.
    uint8_t* row = p + offset + rowBytes * (h - 1 - y);  // bottom row first
    for (int x = 0; x < w; ++x) {
      uint32_t& e = f.expected[static_cast<size_t>(y) * w + x];
      // One draw per pixel; the 32-bit case below draws a second time for alpha.
      const uint32_t n = Lcg(&seed);
      switch (s.bits) {
        case 1:
        case 4:
        case 8: {
          // Any index below the palette size is valid, so colorsUsed 5 keeps indices in 0..4.
          const uint32_t index = n % entries;
          // 8 pixels per byte at 1 bit, 2 at 4 bits and 1 at 8 bits.
          const int perByte = 8 / s.bits;
          // The first pixel takes the most significant bits: at 1 bit, x = 0 shifts by 7, and at 4
          // bits, x = 1 shifts by 0.
          row[x / perByte] |= static_cast<uint8_t>(index << (8 - s.bits * (x % perByte + 1)));
          // The palette's stray top byte is replaced by opaque alpha.
          e = palette[index] | 0xFF000000u;
          break;
        }
        case 16: {
          // Any 16-bit value will do, so every mask field sees full-range values.
          const uint32_t v = n & 0xFFFF;
          StoreLe16(row + x * 2, static_cast<uint16_t>(v));
          // Without bit fields the pixel is read as 5-5-5, and the alpha mask counts only when the
          // header is large enough to hold it.
          const uint32_t rm = fields ? s.masks[0] : 0x7C00, gm = fields ? s.masks[1] : 0x03E0,
                         bm = fields ? s.masks[2] : 0x001F, am = fields && s.infoSize >= 56 ? s.masks[3] : 0;
          // Without an alpha mask the pixel is opaque.
          e = Argb(am ? MaskChannel(v, am) : 255, MaskChannel(v, rm), MaskChannel(v, gm), MaskChannel(v, bm));
          break;
        }
        case 24:
          // Stored as B, G, R, so the expected colour is the draw's low 24 bits read as RGB.
          row[x * 3] = static_cast<uint8_t>(n);
          row[x * 3 + 1] = static_cast<uint8_t>(n >> 8);
          row[x * 3 + 2] = static_cast<uint8_t>(n >> 16);
          e = 0xFF000000u | (n & 0xFFFFFF);
          break;
        case 32:
          // Alpha comes from a second draw; stored little-endian, the 32 bits in the file are
          // exactly the expected ARGB value.
          e = n | (Lcg(&seed) << 24);
          if ((x + y) % 3 == 0) e &= 0x00FFFFFF;  // some fully transparent pixels
          StoreLe32(row + x * 4, e);
          break;
      }
    }
  }
  return f;
}

// Fields in order: name, bits, compression, header size, width, height, colorsUsed, masks. The odd
// widths such as 37 and 13 leave part of the last byte and padding in use, and colorsUsed 200 and
// 5 give palettes shorter than 2^bits.
const BmpSpec kBmpSpecs[] = {
    {"1-bit", 1, 0, 40, 37, 5, 0, {}},
    {"1-bit with compression value (ignored)", 1, 2, 40, 8, 3, 0, {}},
    {"4-bit, 5 colours", 4, 0, 40, 13, 6, 5, {}},
    {"8-bit", 8, 0, 40, 11, 7, 0, {}},
    {"8-bit, V5 header (palette after 124 bytes)", 8, 0, 124, 9, 4, 200, {}},
    {"8-bit, V4 header", 8, 0, 108, 3, 3, 0, {}},
    {"16-bit 5-5-5", 16, 0, 40, 7, 5, 0, {}},
    {"16-bit 5-6-5 bit fields", 16, 3, 40, 9, 4, 0, {0xF800, 0x07E0, 0x001F, 0}},
    {"16-bit 1-5-5-5 with alpha, V5", 16, 3, 124, 5, 6, 0, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {"16-bit 4-4-4-4, V5", 16, 3, 124, 6, 2, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {"24-bit", 24, 0, 40, 5, 4, 0, {}},
    {"32-bit", 32, 0, 40, 6, 3, 0, {}},
};

TEST(ImageDecodeBmp, DecodesEveryBitCount) {
  // The seed goes up once per spec, so each file gets different palettes and pixels.
  uint32_t seed = 11;
  for (const BmpSpec& s : kBmpSpecs) {
    BmpFixture f = MakeBmp(s, seed++);
    DecodedImage image;
    ASSERT_EQ(DecodeBmp(f.file.data(), f.file.size(), &image), 0) << s.name;
    ExpectImage(image, s.width, s.height, f.expected, s.name);
    // Only 32-bit files, and 16-bit files whose header holds a non-zero alpha mask, are expected
    // to report alpha.
    const bool alpha = s.bits == 32 || (s.bits == 16 && s.infoSize >= 56 && s.masks[3]);
    EXPECT_EQ(image.hasAlpha, alpha) << s.name;
  }
}

TEST(ImageDecodeBmp, RefusesDamagedFiles) {
  // Damaged files are built by changing these two valid files.
  const BmpFixture good8 = MakeBmp({"", 8, 0, 40, 11, 7, 0, {}}, 1);
  const BmpFixture good16 = MakeBmp({"", 16, 0, 40, 4, 4, 0, {}}, 2);
  struct Case {
    const char* name;
    const BmpFixture* base;
    size_t at;  // where a 32-bit value is written (SIZE_MAX: none)
    uint32_t value;
    size_t cut;  // bytes kept (0: all)
    // The error code the decoder must return for this case.
    int expected;
  } cases[] = {
      {"signature", &good8, 0, 0x58424D58, 0, IMAGE_ERR_BMP_SIGNATURE},
      {"cut inside the headers", &good8, SIZE_MAX, 0, 30, IMAGE_ERR_BMP_SIGNATURE},
      {"information header of 12 bytes", &good8, 14, 12, 0, IMAGE_ERR_BMP_SIGNATURE},
      {"palette past the end (huge header size)", &good8, 14, 0x7FFFFFF0, 0, IMAGE_ERR_BMP_SIGNATURE},
      {"pixel offset 10", &good8, 10, 10, 0, IMAGE_ERR_BMP_OFFSET},
      {"pixel offset past the end", &good8, 10, 0xFFFFFFF0, 0, IMAGE_ERR_BMP_OFFSET},
      {"last row cut short", &good8, SIZE_MAX, 0, good8.file.size() - 1, IMAGE_ERR_BMP_OFFSET},
      {"8192 wide, claimed by a small file", &good8, 18, 8192, 0, IMAGE_ERR_BMP_OFFSET},
      {"negative height", &good8, 22, static_cast<uint32_t>(-7), 0, IMAGE_ERR_BMP_TOP_DOWN},
      {"width 8193", &good8, 18, 8193, 0, IMAGE_ERR_TOO_LARGE},
      {"height 8193", &good8, 22, 8193, 0, IMAGE_ERR_TOO_LARGE},
      {"width 0", &good8, 18, 0, 0, IMAGE_ERR_TOO_LARGE},
      {"negative width", &good8, 18, 0x80000000u, 0, IMAGE_ERR_TOO_LARGE},
      {"height 0", &good8, 22, 0, 0, IMAGE_ERR_TOO_LARGE},
      {"8-bit run-length", &good8, 30, 1, 0, IMAGE_ERR_BMP_FORMAT},
      {"2 bits per pixel", &good8, 28, 2, 0, IMAGE_ERR_BMP_FORMAT},
      {"16-bit with compression 1", &good16, 30, 1, 0, IMAGE_ERR_BMP_FORMAT},
      {"16-bit bit fields cut before the masks", &good16, 30, 3, 60, IMAGE_ERR_BMP_SIGNATURE},
  };
  // Each case starts from a fresh copy of its base file, so the changes never add up across cases.
  for (const Case& c : cases) {
    Bytes file = c.base->file;
    // The value is written as 32 bits at offset at.
    if (c.at != SIZE_MAX) StoreLe32(file.data() + c.at, c.value);
    // Offset 28 is the 16-bit bit-count field, and it is rewritten here as 16 bits.
    if (c.at == 28) StoreLe16(file.data() + 28, static_cast<uint16_t>(c.value));
    // Truncation comes after the write, so a case can both change and cut a file.
    if (c.cut) file.resize(c.cut);
    DecodedImage image;
    // A sentinel width that a failing decode must leave as it found it.
    image.width = 77;
    EXPECT_EQ(DecodeBmp(file.data(), file.size(), &image), c.expected) << c.name;
    EXPECT_EQ(image.width, 77) << c.name << ": the output was touched";
    // No pixel buffer may be left behind after a failure.
    EXPECT_FALSE(image.pixels) << c.name;
  }
  DecodedImage image;
  // A null pointer with size 0 is refused as a bad signature.
  EXPECT_EQ(DecodeBmp(nullptr, 0, &image), IMAGE_ERR_BMP_SIGNATURE);
}

// ---------------------------------------------------------------------------
// GIF

// A plain GIF LZW encoder: a dictionary of (prefix, byte), codes widening as
// the table grows and a clear code when it is full.
Bytes LzwEncode(const Bytes& indices, int minCodeSize) {
  // Codes are packed least significant bit first, as GIF requires.
  Bytes out;
  // acc holds bits not yet written out, and bits is how many of them there are.
  uint32_t acc = 0;
  int bits = 0;
  // Codes start one bit wider than the minimum code size, enough for the clear and end codes.
  int width = minCodeSize + 1;
  // Appends a code at the current width and flushes whole bytes; with width 3, writing 4 and then
  // 1 gives acc = 4 | 1 << 3 = 12 and bits = 6, so no byte is written yet.
  auto put = [&](uint32_t code) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // clear is 2^minCodeSize, the end code is clear + 1, and the first free table code is clear + 2.
  const uint32_t clear = 1u << minCodeSize;
  // Maps (prefix code << 8 | next index) to the code of that string.
  std::map<uint32_t, uint32_t> dict;
  uint32_t next = clear + 2;
  // Brings the table back to its state just after a clear code.
  auto reset = [&] {
    dict.clear();
    next = clear + 2;
    width = minCodeSize + 1;
  };
  // The stream opens with a clear code at the starting width.
  put(clear);
  reset();
  // Counts one new table entry and widens codes once next passes 2^width, up to 12 bits; with
  // minimum code size 2, width goes from 3 to 4 when next reaches 9. It returns false once next
  // reaches 4096, the GIF table limit.
  auto grow = [&] {
    if (next < 4096) {
      ++next;
      if (next > (1u << width) && width < 12) ++width;
      return true;
    }
    return false;
  };
  // Code of the longest string matched so far, or -1 before the first index.
  int64_t cur = -1;
  for (uint8_t k : indices) {
    if (cur < 0) {
      cur = k;
      continue;
    }
    // The current string's code plus the new index identifies the string that is one index longer.
    const uint32_t key = static_cast<uint32_t>(cur) << 8 | k;
    auto it = dict.find(key);
    // While the longer string is in the table, keep extending it.
    if (it != dict.end()) {
      cur = it->second;
      continue;
    }
    // The longer string is unknown, so the code for the longest known string is written out.
    put(static_cast<uint32_t>(cur));
    // New strings are added only while the table has room.
    if (next < 4096) dict[key] = next;
    // On a full table a clear code is written at the full width before everything resets, which
    // the 300 x 200 case relies on.
    if (!grow()) {
      put(clear);
      reset();
    }
    // The index that broke the match starts the next string.
    cur = k;
  }
  // The last string is flushed, and grow is called once more so the width used for the end code
  // follows the same rule as in the loop.
  if (cur >= 0) {
    put(static_cast<uint32_t>(cur));
    grow();
  }
  put(clear + 1);
  // The final partial byte is written, its unused high bits zero.
  if (bits) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

// Splits data into sub-blocks of at most 255 bytes, each preceded by its length, and ends with a
// zero-length block; 600 bytes become blocks of 255, 255 and 90 and then a 0, and empty data
// becomes just the 0.
void PutSubBlocks(Bytes* out, const Bytes& data) {
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out->push_back(static_cast<uint8_t>(n));
    out->insert(out->end(), data.begin() + i, data.begin() + i + n);
  }
  out->push_back(0);
}

// Writes v little-endian, the byte order of every GIF 16-bit field.
void Put16(Bytes* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

struct GifImageSpec {
  // Where the image sits on the logical screen, and its size; the image may reach past the screen
  // edge.
  int left, top, width, height;
  bool interlaced;
  int localColours;  // 0: the global table
  // Only with this set are transparency, delay and disposal written, and checked later.
  bool control;      // a graphic control block before the image
  bool transparent;
  // The palette index that becomes transparent when transparent is set.
  uint8_t transparentIndex;
  // Delay written into the graphic control block.
  uint16_t delay;
  // Disposal method, written into bits 2..4 of the control block's flags.
  uint8_t disposal;
  int colours;  // indices drawn from 0..colours-1
  // Seeds the image's indices, and, multiplied by 7, its local palette.
  uint32_t seed;
};

struct GifFixture {
  // The complete GIF stream.
  Bytes file;
  std::vector<Bytes> indices;   // each image's indices, row by row
  std::vector<Bytes> palettes;  // R,G,B, 256 entries
};

// Always returns 768 bytes: entries * 3 random bytes followed by zeros, the full 256-entry layout
// that ExpectFrames compares against.
Bytes RandomPalette(int entries, uint32_t seed) {
  Bytes p(256 * 3, 0);
  for (int i = 0; i < entries * 3; ++i) p[i] = static_cast<uint8_t>(Lcg(&seed));
  return p;
}

// Returns the size field of a GIF colour table, the smallest n with 2^(n + 1) >= entries; 2
// entries give 0, 5 give 2 (a table of 8), and 256 give 7.
int TableBits(int entries) {
  int bits = 0;
  while ((2 << bits) < entries) ++bits;
  return bits;
}

GifFixture MakeGif(int screenW, int screenH, int globalColours, int loopCount, const std::vector<GifImageSpec>& specs) {
  GifFixture f;
  Bytes& o = f.file;
  // GIF89a header, needed for the extension blocks written below.
  o = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(&o, static_cast<uint16_t>(screenW));
  Put16(&o, static_cast<uint16_t>(screenH));
  const Bytes global = RandomPalette(globalColours, 99);
  // Bit 7 flags a global table and the low three bits give its size; colour resolution and the
  // sort flag stay 0.
  o.push_back(static_cast<uint8_t>(globalColours ? 0x80 | TableBits(globalColours) : 0));
  // The background colour index and the aspect ratio byte are both zero.
  o.push_back(0);
  o.push_back(0);
  // The table is written at its full power-of-two size, so 5 colours write 8 entries (24 bytes),
  // the last three zero.
  if (globalColours) o.insert(o.end(), global.begin(), global.begin() + (2 << TableBits(globalColours)) * 3);
  // A negative loop count leaves the looping application extension out.
  if (loopCount >= 0) {
    o.insert(o.end(), {'!', 0xFF, 11});
    const char* app = "NETSCAPE2.0";
    o.insert(o.end(), app, app + 11);
    // A 3-byte sub-block: sub-block id 1, then the 16-bit loop count, then the terminator.
    o.insert(o.end(), {3, 1});
    Put16(&o, static_cast<uint16_t>(loopCount));
    o.push_back(0);
  }
  o.insert(o.end(), {'!', 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0});  // a comment, skipped
  for (const GifImageSpec& s : specs) {
    if (s.control) {
      // Graphic control extension with a 4-byte body.
      o.insert(o.end(), {'!', 0xF9, 4});
      // Disposal goes in bits 2..4, the transparency flag in bit 0.
      o.push_back(static_cast<uint8_t>((s.disposal << 2) | (s.transparent ? 1 : 0)));
      Put16(&o, s.delay);
      o.push_back(s.transparentIndex);
      o.push_back(0);
    }
    // Image separator, followed by the 9 bytes of the image descriptor.
    o.push_back(',');
    Put16(&o, static_cast<uint16_t>(s.left));
    Put16(&o, static_cast<uint16_t>(s.top));
    Put16(&o, static_cast<uint16_t>(s.width));
    Put16(&o, static_cast<uint16_t>(s.height));
    // An image without a local table records the global palette as the one it uses.
    Bytes palette = s.localColours ? RandomPalette(s.localColours, s.seed * 7) : global;
    // Bit 7 flags a local table and bit 6 interlacing; the low three bits give the table size.
    o.push_back(
        static_cast<uint8_t>((s.localColours ? 0x80 | TableBits(s.localColours) : 0) | (s.interlaced ? 0x40 : 0)));
    if (s.localColours) o.insert(o.end(), palette.begin(), palette.begin() + (2 << TableBits(s.localColours)) * 3);
    Bytes idx(static_cast<size_t>(s.width) * s.height);
    uint32_t seed = s.seed;
    // idx holds the indices in display order, row after row.
    for (size_t i = 0; i < idx.size(); ++i) {
      // Runs and noise: long runs drive the string-of-itself code, noise fills the table.
      const uint32_t n = Lcg(&seed);
      // In every group of three 97-pixel stretches the first is a run of one index and the other
      // two are noise; with 2 colours the run index alternates between 0 and 1.
      idx[i] = (i / 97) % 3 == 0 ? static_cast<uint8_t>((i / 97) % s.colours) : static_cast<uint8_t>(n % s.colours);
    }
    // Interlaced data lists the rows pass by pass.
    Bytes stream;
    std::vector<int> rows;
    if (s.interlaced) {
      // The four interlace passes take rows 0, 8, 16...; 4, 12...; 2, 6, 10...; and 1, 3, 5... in
      // that order.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < s.height; y += step[p]) rows.push_back(y);
    } else {
      for (int y = 0; y < s.height; ++y) rows.push_back(y);
    }
    // The stream takes whole rows in pass order, while idx stays in display order for the
    // comparison.
    for (int y : rows) stream.insert(stream.end(), idx.begin() + y * s.width, idx.begin() + (y + 1) * s.width);
    // The minimum code size is at least 2 and large enough for the bigger of the drawn indices and
    // the table in use; 256 colours give 8, 2 give 2, and 32 give 5.
    const int minCode =
        std::max(2, TableBits(std::max(s.colours, s.localColours ? s.localColours : globalColours)) + 1);
    o.push_back(static_cast<uint8_t>(minCode));
    PutSubBlocks(&o, LzwEncode(stream, minCode));
    // Indices are kept in display order, so an interlaced image must come back de-interlaced to
    // match.
    f.indices.push_back(idx);
    f.palettes.push_back(palette);
  }
  // Trailer byte.
  o.push_back(';');
  return f;
}

// What the screen shows: the first image over a cleared buffer.
Pixels GifScreen(const GifFixture& f, int screenW, int screenH, const GifImageSpec& s) {
  // Starts from zero, transparent black, wherever the first image does not reach.
  Pixels px(static_cast<size_t>(screenW) * screenH, 0);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Parts of the image beyond the screen are clipped away.
      if (s.left + x >= screenW || s.top + y >= screenH) continue;
      // Only the first image is drawn.
      const uint8_t i = f.indices[0][static_cast<size_t>(y) * s.width + x];
      const uint8_t* c = &f.palettes[0][i * 3];
      // Alpha is 0 only for the transparent index when a control block says so; the palette colour
      // stays in the pixel either way.
      px[static_cast<size_t>(s.top + y) * screenW + s.left + x] =
          Argb(s.control && s.transparent && i == s.transparentIndex ? 0 : 255, c[0], c[1], c[2]);
    }
  return px;
}

void ExpectFrames(const DecodedImage& image, const GifFixture& f, const std::vector<GifImageSpec>& specs, int loop,
                  const std::string& what) {
  // One frame per image, in file order.
  ASSERT_EQ(image.gifFrames.size(), specs.size()) << what;
  for (size_t i = 0; i < specs.size(); ++i) {
    const GifFrame& g = image.gifFrames[i];
    const GifImageSpec& s = specs[i];
    EXPECT_EQ(g.left, s.left) << what << " frame " << i;
    EXPECT_EQ(g.top, s.top) << what << " frame " << i;
    EXPECT_EQ(g.width, s.width) << what << " frame " << i;
    EXPECT_EQ(g.height, s.height) << what << " frame " << i;
    // The control fields are compared only when a control block was written.
    if (s.control) {
      EXPECT_EQ(g.transparent, s.transparent) << what << " frame " << i;
      EXPECT_EQ(g.transparentIndex, s.transparentIndex) << what << " frame " << i;
      EXPECT_EQ(g.delay, s.delay) << what << " frame " << i;
      EXPECT_EQ(g.disposal, s.disposal) << what << " frame " << i;
    }
    // Without the looping extension the loop count reads as 0.
    EXPECT_EQ(g.loopCount, loop < 0 ? 0 : loop) << what << " frame " << i;
    // The whole 768-byte palette is compared, including the zero padding RandomPalette leaves.
    EXPECT_EQ(0, std::memcmp(g.palette, f.palettes[i].data(), 768)) << what << " frame " << i;
    ASSERT_TRUE(g.indices) << what;
    // Indices are compared in display order.
    EXPECT_EQ(0, std::memcmp(g.indices.get(), f.indices[i].data(), f.indices[i].size())) << what << " frame " << i;
  }
}

TEST(ImageDecodeGif, DecodesStreams) {
  // Each case lists the screen size, the global table size, the loop count, the images and the
  // expected alpha flag.
  struct Case {
    const char* name;
    int screenW, screenH, globalColours, loop;
    std::vector<GifImageSpec> images;
    // Whether the decoded screen should report alpha.
    bool hasAlpha;
  } cases[] = {
      {"one full-screen image, 256 colours",
       40,
       30,
       256,
       -1,
       {{0, 0, 40, 30, false, 0, false, false, 0, 0, 0, 256, 1}},
       false},
      {"two colours", 17, 9, 2, -1, {{0, 0, 17, 9, false, 0, false, false, 0, 0, 0, 2, 2}}, false},
      {"interlaced, transparent, placed inside the screen",
       30,
       25,
       16,
       -1,
       {{3, 2, 21, 19, true, 0, true, true, 5, 7, 1, 16, 3}},
       true},
      {"table filled and cleared (300 x 200, 4 colours)",
       300,
       200,
       4,
       -1,
       {{0, 0, 300, 200, false, 0, false, false, 0, 0, 0, 4, 4}},
       false},
      {"animated: three images, local tables, first clipped to the screen",
       20,
       16,
       8,
       3,
       {{12, 10, 15, 9, false, 32, true, true, 2, 10, 2, 32, 5},
        {0, 0, 20, 16, true, 0, true, false, 0, 20, 1, 8, 6},
        {4, 4, 3, 2, false, 4, true, false, 0, 30, 3, 4, 7}},
       false},
  };
  // The fixture is rebuilt for each case from fixed seeds, so failures repeat.
  for (const Case& c : cases) {
    GifFixture f = MakeGif(c.screenW, c.screenH, c.globalColours, c.loop, c.images);
    DecodedImage image;
    ASSERT_EQ(DecodeGif(f.file.data(), f.file.size(), &image), 0) << c.name;
    // The returned image is the screen showing the first image; the later images are checked only
    // as frames.
    ExpectImage(image, c.screenW, c.screenH, GifScreen(f, c.screenW, c.screenH, c.images[0]), c.name);
    ExpectFrames(image, f, c.images, c.loop, c.name);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.name;
  }
}

TEST(ImageDecodeGif, KeepsWhatCameBeforeAnEarlyEnd) {
  // One 64 x 64 image over a 256-colour global table, with no control block and no looping
  // extension.
  const std::vector<GifImageSpec> specs = {{0, 0, 64, 64, false, 0, false, false, 0, 0, 0, 256, 8}};
  GifFixture f = MakeGif(64, 64, 256, -1, specs);
  // Without the trailer, and cut inside the LZW data: the image stays, the
  // rows decoded before the cut are right.
  for (size_t cut : {f.file.size() - 1, f.file.size() / 2}) {
    // Keeps the first cut bytes: one cut drops only the trailer, the other ends inside the LZW
    // data.
    Bytes file(f.file.begin(), f.file.begin() + cut);
    DecodedImage image;
    // A stream cut short still decodes, keeping whatever frame was started.
    ASSERT_EQ(DecodeGif(file.data(), file.size(), &image), 0) << cut;
    ASSERT_EQ(image.gifFrames.size(), 1u);
    // Only the first 64 * 4 indices, the first four rows, are compared, which both cuts are
    // expected to have decoded.
    EXPECT_EQ(0, std::memcmp(image.gifFrames[0].indices.get(), f.indices[0].data(), 64 * 4)) << cut;
  }
  // A stream with no image at all is a blank screen.
  Bytes empty = MakeGif(5, 4, 2, -1, {}).file;
  DecodedImage image;
  // A stream with a screen but no image still succeeds.
  ASSERT_EQ(DecodeGif(empty.data(), empty.size(), &image), 0);
  // The 5 x 4 screen is all zero.
  ExpectImage(image, 5, 4, Pixels(20, 0), "no image");
  EXPECT_TRUE(image.gifFrames.empty());
}

TEST(ImageDecodeGif, RefusesDamagedStreams) {
  // An 8 x 8 image over a 4-colour global table, so the stream is small and easy to locate within.
  const std::vector<GifImageSpec> one = {{0, 0, 8, 8, false, 0, false, false, 0, 0, 0, 4, 9}};
  const Bytes good = MakeGif(8, 8, 4, -1, one).file;
  // The position of the image descriptor: the first ',' after the comment.
  size_t descriptor = 0;
  // The search starts after the 13-byte header and the 12-byte global table (4 entries), and the
  // comment block holds no ','.
  for (size_t i = 13 + 12; i < good.size(); ++i)
    if (good[i] == ',') {
      descriptor = i;
      break;
    }
  ASSERT_NE(descriptor, 0u);
  // Returns a copy of the good stream with bytes overwritten starting at at.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // Builds a stream from the signature plus the given screen descriptor and blocks.
  auto header = [](std::initializer_list<uint8_t> tail) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    b.insert(b.end(), tail);
    return b;
  };
  // Many big images of one end code each: more than the kept images may hold.
  Bytes huge = header({0, 32, 0, 32, 0, 0, 0});
  for (int i = 0; i < 5; ++i) {
    // A descriptor at (0,0) sized 32 x 32 with packed byte 0, minimum code size 2, then one 1-byte
    // sub-block whose low three bits hold code 5, the end code, then the terminator.
    huge.insert(huge.end(), {',', 0, 0, 0, 0, 0, 32, 0, 32, 0, 2, 1, 0x05, 0});  // only the end code
  }
  huge.push_back(';');
  struct Case {
    const char* name;
    Bytes file;
    int expected;
  } cases[] = {
      {"cut inside the screen descriptor", Bytes(good.begin(), good.begin() + 9), IMAGE_ERR_GIF},
      {"screen width 0", with(6, {0, 0}), IMAGE_ERR_TOO_LARGE},
      {"screen height 8193", with(8, {0x01, 0x20}), IMAGE_ERR_TOO_LARGE},
      {"cut inside the global table", Bytes(good.begin(), good.begin() + 16), IMAGE_ERR_GIF},
      {"unknown block", with(descriptor, {'x'}), IMAGE_ERR_GIF},
      {"unknown extension label", header({8, 0, 8, 0, 0, 0, 0, '!', 0x77, 0, ';'}), IMAGE_ERR_GIF},
      {"image width 9000", with(descriptor + 5, {0x28, 0x23}), IMAGE_ERR_TOO_LARGE},
      {"minimum code size 0", with(descriptor + 10, {0}), IMAGE_ERR_GIF},
      {"minimum code size 12", with(descriptor + 10, {12}), IMAGE_ERR_GIF},
      // Code size 2: first code 7 (3 bits) after the clear 4 is no literal.
      {"first code not a literal", with(descriptor + 11, {2, 0x3C, 0}), IMAGE_ERR_GIF},
      // Clear 4, literal 1, then 7 (beyond the next free code 6).
      {"code beyond the table", with(descriptor + 11, {2, 0xCC, 0x01}), IMAGE_ERR_GIF},
      {"only a header", header({8, 0, 8, 0, 0, 0, 0}), IMAGE_ERR_GIF},
      {"cut inside an extension", header({8, 0, 8, 0, 0, 0, 0, '!', 0xFE, 9, 'a'}), IMAGE_ERR_GIF},
      {"images beyond the budget", huge, IMAGE_ERR_NO_MEMORY},
  };
  // A fresh image per case, with the sentinel width checked after every failure.
  for (const Case& c : cases) {
    DecodedImage image;
    image.width = 77;
    EXPECT_EQ(DecodeGif(c.file.data(), c.file.size(), &image), c.expected) << c.name;
    EXPECT_EQ(image.width, 77) << c.name;
  }
}

// ---------------------------------------------------------------------------
// OCG

TEST(ImageDecodeOcg, EveryMethodOnOneAndTwoThreads) {
  // Counts how many times the decoder hands a pair of jobs to the runner.
  std::atomic<int> pairs{0};
  // Wraps the two-thread runner so each use is counted before the jobs run.
  const RunTwoJobs counting = [&](const std::function<void()>& a, const std::function<void()>& b) {
    ++pairs;
    RunJobsOnTwoThreads(a, b);
  };
  // Besides a general size, a 5 x 1 and a 1 x 2 image, where the data is too small to split
  // evenly.
  const struct { int w, h; } sizes[] = {{61, 37}, {5, 1}, {1, 2}};
  for (OcgMethod method : {OCG_RAW, OCG_ZLIB, OCG_SNAPPY, OCG_WEBP})
    for (const auto& size : sizes)
      for (bool two : {false, true}) {
        const std::string what = "method " + std::to_string(method) + " " + std::to_string(size.w) + "x" +
                                 std::to_string(size.h) + (two ? " two threads" : " one thread");
        // The same picture, with alpha values between 0 and 255 too, for every method and size.
        const Pixels px = MakePicture(size.w, size.h, true, 5);
        const Bytes bgra = ToBgra(px);
        Bytes file;
        ASSERT_EQ(WriteOcg(Codecs().entries, bgra.data(), size.w, size.h, method, &file), 0) << what;
        // An empty RunTwoJobs is used for the one-thread runs, so the count must stay unchanged
        // there.
        ImageDecodeContext context{&Codecs(), two ? counting : RunTwoJobs()};
        DecodedImage image;
        // The count is read before each decode so only this decode's pairs are measured.
        const int before = pairs;
        ASSERT_EQ(DecodeOcg(file.data(), file.size(), context, &image), 0) << what;
        ExpectImage(image, size.w, size.h, px, what);
        EXPECT_TRUE(image.hasAlpha);
        // With two threads each compressed method uses the runner exactly once; raw data never
        // does.
        EXPECT_EQ(pairs - before, two && method != OCG_RAW ? 1 : 0) << what;
      }
}

TEST(ImageDecodeOcg, PoolWorkersDecodeThePartsAsOneThreadDoes) {
  // Workers 0 and 1 take a part each; a lone worker, or a pool that never
  // started, takes both in order.
  const Pixels px = MakePicture(45, 31, true, 9);
  const Bytes bgra = ToBgra(px);
  // 0 leaves the pool unstarted, 1 is a lone worker, and 2 and 3 have spare workers.
  for (int workers : {0, 1, 2, 3}) {
    WorkerPool pool;
    if (workers > 0) {
      ASSERT_EQ(StartWorkers(&pool, workers), 0);
    }
    for (OcgMethod method : {OCG_ZLIB, OCG_SNAPPY, OCG_WEBP}) {
      const std::string what = std::to_string(workers) + " workers, method " + std::to_string(method);
      Bytes file;
      ASSERT_EQ(WriteOcg(Codecs().entries, bgra.data(), 45, 31, method, &file), 0) << what;
      DecodedImage image;
      // RunJobsOnPool hands both parts to the pool, whatever its state.
      ASSERT_EQ(DecodeOcg(file.data(), file.size(), ImageDecodeContext{&Codecs(), RunJobsOnPool(&pool)}, &image), 0)
          << what;
      // Every pool size must give the same pixels as the source.
      ExpectImage(image, 45, 31, px, what);
    }
    // Stopped after each pool size, including the pool that never started.
    StopWorkers(&pool);
  }
}

TEST(ImageDecodeOcg, ClearsWhatThePartsDoNotCover) {
  // Parts declared larger than what they hold: the rest reads as zero.
  const Pixels px(8 * 4, 0xFFFFFFFFu);
  const Bytes bgra = ToBgra(px);
  Bytes file;
  ASSERT_EQ(WriteOcg(Codecs().entries, bgra.data(), 8, 4, OCG_ZLIB, &file), 0);
  // Keeps the header and then, below, only the first compressed part.
  Bytes half(file.begin(), file.begin() + OCG_HEADER_SIZE);
  OcgHeader h;
  // The header is parsed so the first part's length and the sizes can be edited.
  ASSERT_TRUE(ReadOcgHeader(file.data(), file.size(), &h));
  half.insert(half.end(), file.begin() + OCG_HEADER_SIZE, file.begin() + OCG_HEADER_SIZE + h.compressed1);
  // The first part now claims 8 * 4 * 4 = 128 bytes, the whole image, while decoding to less.
  h.decoded1 = 8 * 4 * 4;  // claims the whole image
  // The second part is removed both as compressed and as decoded size.
  h.decoded2 = h.compressed2 = 0;
  // The edited header is written back over the copied one.
  WriteOcgHeader(h, half.data());
  DecodedImage image;
  // An empty runner decodes on the calling thread.
  ASSERT_EQ(DecodeOcg(half.data(), half.size(), ImageDecodeContext{&Codecs(), {}}, &image), 0);
  // The first part covers 16 pixels, the top two rows; the rest must be zero.
  Pixels expected(32, 0);
  std::fill(expected.begin(), expected.begin() + 16, 0xFFFFFFFFu);
  ExpectImage(image, 8, 4, expected, "half");
}

TEST(ImageDecodeOcg, RefusesDamagedFiles) {
  // Base files for every method come from one 16 x 10 picture.
  const Bytes bgra = ToBgra(MakePicture(16, 10, true, 3));
  std::map<OcgMethod, Bytes> good;
  for (OcgMethod m : {OCG_RAW, OCG_ZLIB, OCG_SNAPPY, OCG_WEBP})
    ASSERT_EQ(WriteOcg(Codecs().entries, bgra.data(), 16, 10, m, &good[m]), 0);
  // Returns a copy of a good file with 32-bit little-endian values written at the given offsets.
  auto with = [&](OcgMethod m, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
    Bytes b = good[m];
    for (auto [at, v] : fields) StoreLe32(b.data() + at, v);
    return b;
  };
  // Flips bits in the first 12 bytes of the first or second compressed part.
  auto corrupt = [&](OcgMethod m, bool second) {
    Bytes b = good[m];
    OcgHeader h;
    ReadOcgHeader(b.data(), b.size(), &h);
    // The second part starts right after the first part's compressed bytes.
    const size_t at = OCG_HEADER_SIZE + (second ? h.compressed1 : 0);
    for (size_t i = 0; i < 12; ++i) b[at + i] ^= 0x5A;
    return b;
  };
  // A codec state with nothing bound, for the cases that need a codec missing.
  CodecState none{};
  UnbindCodecs(&none);
  Bytes raw = good[OCG_RAW];
  struct Case {
    const char* name;
    Bytes file;
    const CodecState* codecs;
    int expected;
  } cases[] = {
      {"shorter than the header", Bytes(raw.begin(), raw.begin() + 55), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"magic", with(OCG_RAW, {{0, 0x0047434E}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"width 8193", with(OCG_RAW, {{4, 8193}}), &Codecs(), IMAGE_ERR_TOO_LARGE},
      {"width 0", with(OCG_RAW, {{4, 0}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"negative height", with(OCG_RAW, {{8, 0xFFFFFFFF}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"unknown method", with(OCG_RAW, {{16, 7}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"raw pixels cut short", Bytes(raw.begin(), raw.end() - 1), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"raw 8192 x 8192 in a small file", with(OCG_RAW, {{4, 8192}, {8, 8192}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"negative compressed size", with(OCG_ZLIB, {{36, 0xFFFFFFF0}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"negative decoded size", with(OCG_ZLIB, {{48, 0x80000000}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"parts past the end of the file", with(OCG_ZLIB, {{52, 0x7FFFFFFF}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"parts larger than the pixels", with(OCG_ZLIB, {{48, 16 * 10 * 4}}), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"zlib first part corrupt", corrupt(OCG_ZLIB, false), &Codecs(), IMAGE_FAIL_UNCOMPRESS_1},
      {"zlib second part corrupt", corrupt(OCG_ZLIB, true), &Codecs(), IMAGE_FAIL_UNCOMPRESS_2},
      {"snappy first part corrupt", corrupt(OCG_SNAPPY, false), &Codecs(), IMAGE_FAIL_UNCOMPRESS_1},
      {"snappy second part larger than declared", with(OCG_SNAPPY, {{48, 4}}), &Codecs(), IMAGE_FAIL_UNCOMPRESS_2},
      {"webp part larger than its place", with(OCG_WEBP, {{32, 16 * 4}}), &Codecs(), IMAGE_FAIL_UNCOMPRESS_1},
      {"webp second part corrupt", corrupt(OCG_WEBP, true), &Codecs(), IMAGE_FAIL_UNCOMPRESS_2},
      {"zlib without the codec", good[OCG_ZLIB], &none, IMAGE_FAIL_UNCOMPRESS_1},
      {"webp without the codec", good[OCG_WEBP], &none, IMAGE_FAIL_UNCOMPRESS_1},
  };
  // Every case must fail the same way with and without a second thread.
  for (const Case& c : cases) {
    for (bool two : {false, true}) {
      DecodedImage image;
      image.width = 77;
      // The two-thread runner is wrapped in RunTwoJobs here; an empty one keeps everything on one
      // thread.
      ImageDecodeContext context{c.codecs, two ? RunTwoJobs(RunJobsOnTwoThreads) : RunTwoJobs()};
      EXPECT_EQ(DecodeOcg(c.file.data(), c.file.size(), context, &image), c.expected) << c.name;
      // The sentinel width must survive every failure.
      EXPECT_EQ(image.width, 77) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// PNG (written with libpng's own writer)

struct PngSpec {
  const char* name;
  int colourType;
  // 8 or 16 bits per sample.
  int bitDepth;
  bool interlaced;
  // Writes an sRGB chunk, which must not change the decoded values.
  bool srgb;
  // Writes a tRNS chunk; it only has an effect for palette images.
  bool trns;  // palette transparency
};

// Writes w x h of px (expected BGRA after decoding) in the given form;
// returns the file and fills expected.
Bytes WritePng(const PngSpec& s, int w, int h, uint32_t seed, Pixels* expected) {
  // open_memstream collects the written bytes in a growing buffer; buffer and size are valid after
  // fclose.
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  // The header fixes colour type, depth and interlacing for everything written after it.
  png_set_IHDR(png, info, w, h, s.bitDepth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (s.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // 16 palette entries, filled only for palette images.
  std::vector<png_color> palette(16);
  std::vector<png_byte> alphas(16);
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 16; ++i) {
      palette[i] = {static_cast<png_byte>(Lcg(&seed)), static_cast<png_byte>(Lcg(&seed)),
                    static_cast<png_byte>(Lcg(&seed))};
      // Every fourth entry is fully transparent; the others are odd and so never 0.
      alphas[i] = i % 4 == 0 ? 0 : static_cast<png_byte>(Lcg(&seed) | 1);
    }
    png_set_PLTE(png, info, palette.data(), 16);
    if (s.trns) png_set_tRNS(png, info, alphas.data(), 16, nullptr);
  }
  png_write_info(png, info);
  // Channels per pixel follow the colour type: 3 for RGB, 4 for RGBA, 1 for grey and palette, 2
  // for grey with alpha.
  const int channels = png_get_channels(png, info);
  // 1 for 8-bit and 2 for 16-bit samples.
  const int bytesPer = s.bitDepth / 8;
  // Row length is width times channels times bytes per sample.
  std::vector<Bytes> rows(h, Bytes(static_cast<size_t>(w) * channels * std::max(1, bytesPer)));
  expected->assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v[4];
      // Four random bytes per pixel; only as many as the colour type needs are used.
      for (uint8_t& c : v) c = static_cast<uint8_t>(Lcg(&seed));
      // Alpha 0 and 255 are forced on two diagonals so both ends are tested.
      if ((x + y) % 7 == 0) v[3] = 0;
      if ((x + y) % 7 == 1) v[3] = 255;
      // Start of this pixel's samples in its row.
      uint8_t* out = rows[y].data() + static_cast<size_t>(x) * channels * bytesPer;
      uint32_t& e = (*expected)[static_cast<size_t>(y) * w + x];
      auto put = [&](int i, uint8_t value) {
        if (bytesPer == 2) {
          out[i * 2] = value;  // 16-bit samples of value * 257: 8-bit value exactly
          out[i * 2 + 1] = value;
        } else {
          out[i] = value;
        }
      };
      switch (s.colourType) {
        case PNG_COLOR_TYPE_RGB:
          // RGB drops the fourth byte and decodes as opaque.
          for (int i = 0; i < 3; ++i) put(i, v[i]);
          e = Argb(255, v[0], v[1], v[2]);
          break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
          for (int i = 0; i < 4; ++i) put(i, v[i]);
          e = Argb(v[3], v[0], v[1], v[2]);
          break;
        case PNG_COLOR_TYPE_GRAY:
          put(0, v[0]);
          e = Argb(255, v[0], v[0], v[0]);
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          // Grey with alpha stores the grey value then the alpha value.
          put(0, v[0]);
          put(1, v[3]);
          e = Argb(v[3], v[0], v[0], v[0]);
          break;
        case PNG_COLOR_TYPE_PALETTE: {
          // A palette index from 0 to 15, stored as one 8-bit sample.
          const int i = v[0] % 16;
          out[0] = static_cast<uint8_t>(i);
          const png_color& c = palette[i];
          // Palette alpha counts only when the tRNS chunk was written.
          e = Argb(s.trns ? alphas[i] : 255, c.red, c.green, c.blue);
          break;
        }
      }
    }
  // libpng takes one pointer per row.
  std::vector<png_bytep> pointers(h);
  for (int y = 0; y < h; ++y) pointers[y] = rows[y].data();
  // png_write_image writes the interlace passes itself, so the rows stay in plain order here.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing the stream flushes the bytes into buffer and sets size.
  std::fclose(file);
  Bytes out(buffer, buffer + size);
  // The memory-stream buffer is released with free once copied.
  std::free(buffer);
  return out;
}

// The 16-bit forms and the interlaced forms each appear with and without alpha.
const PngSpec kPngSpecs[] = {
    {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false, false},
    {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, false},
    {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false, false},
    {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, false},
    {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, false, true},
    {"16-bit RGBA (sRGB)", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true, false},
    {"16-bit RGB (sRGB)", PNG_COLOR_TYPE_RGB, 16, false, true, false},
    {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, true, false, false},
    {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false},
};

TEST(ImageDecodePng, DecodesEveryForm) {
  uint32_t seed = 40;
  for (const PngSpec& s : kPngSpecs) {
    Pixels expected;
    // 23 x 19 is an odd size, so interlace passes and rows come out uneven.
    const Bytes file = WritePng(s, 23, 19, seed++, &expected);
    DecodedImage image;
    ASSERT_EQ(DecodePng(file.data(), file.size(), Codecs(), &image), 0) << s.name;
    ExpectImage(image, 23, 19, expected, s.name);
    // Palette images without tRNS, and every 16-bit RGB form, are expected to report no alpha.
    const bool alpha = s.colourType == PNG_COLOR_TYPE_RGB_ALPHA || s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA || s.trns;
    EXPECT_EQ(image.hasAlpha, alpha) << s.name;
  }
}

TEST(ImageDecodePng, RefusesDamagedFiles) {
  Pixels unused;
  // A valid 8-bit RGB file to cut short and to decode without its codec.
  const Bytes good = WritePng(kPngSpecs[0], 23, 19, 1, &unused);
  // A 9000 x 1 grey file, wider than the decoders accept.
  const Bytes wide = WritePng(kPngSpecs[2], 9000, 1, 1, &unused);
  CodecState none{};
  UnbindCodecs(&none);
  struct Case {
    const char* name;
    Bytes file;
    const CodecState* codecs;
    int expected;
  } cases[] = {
      {"not a PNG", Bytes(100, 'x'), &Codecs(), IMAGE_ERR_PNG},
      {"empty", Bytes(), &Codecs(), IMAGE_ERR_PNG},
      {"cut in the pixel data", Bytes(good.begin(), good.begin() + good.size() / 2), &Codecs(), IMAGE_ERR_PNG},
      {"9000 pixels wide", wide, &Codecs(), IMAGE_ERR_TOO_LARGE},
      {"codec not bound", good, &none, IMAGE_ERR_PNG},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    image.width = 77;
    // A fresh image per case, with the sentinel width checked after every failure.
    EXPECT_EQ(DecodePng(c.file.data(), c.file.size(), *c.codecs, &image), c.expected) << c.name;
    EXPECT_EQ(image.width, 77) << c.name;
  }
}

// ---------------------------------------------------------------------------
// JPEG (written with libjpeg; expected pixels from a plain libjpeg decode)

Bytes WriteJpeg(int w, int h, int components, J_COLOR_SPACE space, bool progressive, uint32_t seed) {
  // Samples are packed pixel after pixel with components interleaved.
  Bytes samples(static_cast<size_t>(w) * h * components);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k)
        samples[(static_cast<size_t>(y) * w + x) * components + k] =
            static_cast<uint8_t>(x * (3 + k) + y * 2 + (Lcg(&seed) & 31));
  test::JpegOptions options;
  options.progressive = progressive;
  // The shared test encoder writes the JPEG, with progressive scans when asked.
  return test::EncodeJpeg(samples.data(), w, h, components, space, options);
}

// Decodes with plain libjpeg settings, so DecodeJpeg must match the library's own output exactly
// rather than the source samples, which JPEG does not keep.
Pixels ReferenceJpeg(const Bytes& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  // Pixels are sized from the library's output dimensions.
  Pixels px(static_cast<size_t>(d.output_width) * d.output_height);
  Bytes row(static_cast<size_t>(d.output_width) * d.output_components);
  // One scanline per call; the line number is read before reading advances it.
  while (d.output_scanline < d.output_height) {
    const size_t y = d.output_scanline;
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&d, &p, 1);
    for (size_t x = 0; x < d.output_width; ++x) {
      const uint8_t* s = &row[x * d.output_components];
      // Grey output is copied into all three channels; every pixel is opaque.
      px[y * d.output_width + x] = d.output_components == 1 ? Argb(255, s[0], s[0], s[0]) : Argb(255, s[0], s[1], s[2]);
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return px;
}

TEST(ImageDecodeJpeg, MatchesLibjpeg) {
  const struct {
    const char* name;
    int components;
    J_COLOR_SPACE space;
    bool progressive;
  } cases[] = {
      {"colour", 3, JCS_RGB, false},
      {"grey", 1, JCS_GRAYSCALE, false},
      {"progressive colour", 3, JCS_RGB, true},
  };
  for (const auto& c : cases) {
    // 37 x 21 is not a multiple of the block size, so partial blocks are decoded too.
    const Bytes file = WriteJpeg(37, 21, c.components, c.space, c.progressive, 8);
    DecodedImage image;
    ASSERT_EQ(DecodeJpeg(file.data(), file.size(), &image), 0) << c.name;
    // Compared with the library decode, since the source samples are not kept exactly.
    ExpectImage(image, 37, 21, ReferenceJpeg(file), c.name);
    EXPECT_FALSE(image.hasAlpha);
  }
}

TEST(ImageDecodeJpeg, RefusesDamagedFiles) {
  // A 16 x 16 colour JPEG; its first 100 bytes end inside the header.
  const Bytes good = WriteJpeg(16, 16, 3, JCS_RGB, false, 1);
  struct Case {
    const char* name;
    Bytes file;
    int expected;
  } cases[] = {
      {"not a JPEG", Bytes(64, 'x'), IMAGE_ERR_JPEG},
      {"empty", Bytes(), IMAGE_ERR_JPEG},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 100), IMAGE_ERR_JPEG},
      {"9000 pixels wide", WriteJpeg(9000, 8, 1, JCS_GRAYSCALE, false, 1), IMAGE_ERR_TOO_LARGE},
      {"four components (CMYK)", WriteJpeg(8, 8, 4, JCS_CMYK, false, 1), IMAGE_ERR_JPEG},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    image.width = 77;
    // A fresh image per case, with the sentinel width checked after every failure.
    EXPECT_EQ(DecodeJpeg(c.file.data(), c.file.size(), &image), c.expected) << c.name;
    EXPECT_EQ(image.width, 77) << c.name;
  }
}

// ---------------------------------------------------------------------------
// WebP (written with libwebp)

Bytes EncodeWebp(const Bytes& bgra, int w, int h, bool lossless) {
  uint8_t* out = nullptr;
  // Lossy files use quality 80; the stride is w * 4 bytes for BGRA.
  size_t n = lossless ? WebPEncodeLosslessBGRA(bgra.data(), w, h, w * 4, &out)
                      : WebPEncodeBGRA(bgra.data(), w, h, w * 4, 80, &out);
  Bytes file(out, out + n);
  // The encoder's buffer belongs to libwebp and is released with WebPFree.
  WebPFree(out);
  return file;
}

TEST(ImageDecodeWebp, LosslessExactlyAndLossyAsLibwebp) {
  const Pixels px = MakePicture(29, 17, true, 12);
  const Bytes bgra = ToBgra(px);
  // Lossless keeps every byte, the colour under alpha 0 too, when asked to.
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  // exact keeps the colour under alpha 0, which plain lossless encoding may change.
  config.exact = 1;
  WebPPicture picture;
  WebPPictureInit(&picture);
  // Lossless encoding works on the ARGB form of the picture.
  picture.use_argb = 1;
  picture.width = 29;
  picture.height = 17;
  WebPPictureImportBGRA(&picture, bgra.data(), 29 * 4);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  // The encoded bytes go into an in-memory writer.
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  ASSERT_TRUE(WebPEncode(&config, &picture));
  // The encoded bytes are copied before the picture and the writer are released.
  const Bytes lossless(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);

  DecodedImage image;
  ASSERT_EQ(DecodeWebp(lossless.data(), lossless.size(), Codecs(), &image), 0);
  // Lossless encoding with exact set must decode to the source pixels byte for byte.
  ExpectImage(image, 29, 17, px, "lossless");
  EXPECT_TRUE(image.hasAlpha);

  const Bytes lossy = EncodeWebp(bgra, 29, 17, false);
  int w = 0, h = 0;
  // libwebp's own BGRA decode of the lossy file is the expected result.
  uint8_t* ref = WebPDecodeBGRA(lossy.data(), lossy.size(), &w, &h);
  ASSERT_TRUE(ref);
  Pixels expected(static_cast<size_t>(w) * h);
  // Loading each B, G, R, A group little-endian gives the 0xAARRGGBB form.
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = LoadLe32(ref + i * 4);
  WebPFree(ref);
  // The same image object is decoded into again, and the new result must fully replace the
  // lossless one.
  ASSERT_EQ(DecodeWebp(lossy.data(), lossy.size(), Codecs(), &image), 0);
  ExpectImage(image, 29, 17, expected, "lossy");
}

TEST(ImageDecodeWebp, RefusesDamagedFilesAndAMissingCodec) {
  // An 8 x 8 opaque lossless file as the base for every damaged case.
  const Bytes good = EncodeWebp(ToBgra(MakePicture(8, 8, false, 1)), 8, 8, true);
  CodecState none{};
  UnbindCodecs(&none);
  Bytes riffx = good;
  // Byte 3 is the last letter of "RIFF".
  riffx[3] = 'X';
  Bytes notWebp = good;
  // Byte 8 is the first letter of "WEBP".
  notWebp[8] = 'A';
  Bytes badBody = good;
  // From byte 20 on, past the 12-byte RIFF header and the first chunk header, every byte is
  // overwritten.
  for (size_t i = 20; i < badBody.size(); ++i) badBody[i] = 0xA5;
  struct Case {
    const char* name;
    Bytes file;
    const CodecState* codecs;
    int expected;
  } cases[] = {
      {"codec not loaded", good, &none, IMAGE_FAIL_WEBP_UNSUPPORTED},
      {"not RIFF", riffx, &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"not WEBP", notWebp, &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"shorter than the signature", Bytes(good.begin(), good.begin() + 11), &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"damaged body", badBody, &Codecs(), IMAGE_FAIL_FILE_CHECK},
      {"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), &Codecs(), IMAGE_FAIL_FILE_CHECK},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    image.width = 77;
    // A fresh image per case, with the sentinel width checked after every failure.
    EXPECT_EQ(DecodeWebp(c.file.data(), c.file.size(), *c.codecs, &image), c.expected) << c.name;
    EXPECT_EQ(image.width, 77) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Dispatch, fill, detection, reporting

TEST(ImageDecode, DispatchAppliesTheTransparentFill) {
  // A 32-bit BMP keeps its alpha: pixels with alpha 0 become the fill colour.
  BmpFixture f = MakeBmp({"", 32, 0, 40, 6, 5, 0, {}}, 21);
  // An empty runner keeps any decoding on one thread.
  ImageDecodeContext context{&Codecs(), {}};
  DecodedImage image;
  // DecodeImage chooses the decoder from the kind it is given.
  ASSERT_EQ(DecodeImage(KIND_BMP, f.file.data(), f.file.size(), context, &image), 0);
  Pixels expected = f.expected;
  // Every pixel with alpha 0 is expected as the fill colour, whatever its colour bits were.
  for (uint32_t& p : expected)
    if ((p >> 24) == 0) p = IMAGE_TRANSPARENT_FILL;
  ExpectImage(image, 6, 5, expected, "filled");

  // The E-mote stand-in: 2 x 2 of the fill colour.
  ASSERT_EQ(DecodeImage(KIND_PSB, nullptr, 0, context, &image), 0);
  // The PSB kind decodes to 2 x 2 pixels of the fill colour without reading the input.
  ExpectImage(image, 2, 2, Pixels(4, IMAGE_TRANSPARENT_FILL), "psb");

  // Only a signature and two more bytes, too little for a PSD header.
  const uint8_t psd[] = {'8', 'B', 'P', 'S', 0, 1};
  // Set after the PSB decode so the three failures below can show the image is left alone.
  image.width = 77;
  EXPECT_EQ(DecodeImage(KIND_PSD, psd, sizeof psd, context, &image), IMAGE_ERR_PSD);
  // Kinds that are not images, and unknown kinds, have no decoder.
  EXPECT_EQ(DecodeImage(KIND_WAV, psd, sizeof psd, context, &image), IMAGE_ERR_NO_DECODER);
  EXPECT_EQ(DecodeImage(KIND_UNKNOWN, psd, sizeof psd, context, &image), IMAGE_ERR_NO_DECODER);
  EXPECT_EQ(image.width, 77);
  // Without codecs the codec kinds refuse instead of calling through nothing.
  const Bytes webp = EncodeWebp(ToBgra(MakePicture(4, 4, false, 1)), 4, 4, true);
  // A default context carries no codec state, so WebP is refused before any codec is called.
  EXPECT_EQ(DecodeImage(KIND_WEBP, webp.data(), webp.size(), ImageDecodeContext{}, &image),
            IMAGE_FAIL_WEBP_UNSUPPORTED);
}

TEST(ImageDecode, SniffsSignatures) {
  using namespace std::string_literals;
  // Each case pairs leading bytes with the kind expected.
  const struct {
    std::string bytes;
    FileKind kind;
  } cases[] = {
      {"BM....", KIND_BMP},
      {"\x89PNG\r\n\x1a\n"s, KIND_PNG},
      {"\x89PNG\r\n"s, KIND_UNKNOWN},
      {"\xFF\xD8\xFF\xE0", KIND_JPG},
      {"GIF89a", KIND_GIF},
      {"GIF87a", KIND_GIF},
      {"GIF90a", KIND_UNKNOWN},
      {"8BPS\0\1"s, KIND_PSD},
      {"OCG\0\1\0"s, KIND_OCG},
      {"OCG\1"s, KIND_UNKNOWN},
      {"RIFF\1\0\0\0WEBPVP8L"s, KIND_WEBP},
      {"RIFF\1\0\0\0WAVEfmt "s, KIND_UNKNOWN},
      {"B", KIND_UNKNOWN},
      {"", KIND_UNKNOWN},
  };
  // The printed bytes name the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(SniffImageKind(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind) << c.bytes;
}

TEST(ImageDecode, ReportsNumberedFailuresWithTheFileName) {
  // Starts from a clean report state, so LastNumber reflects only the call below.
  ResetReports();
  // The dialog is replaced by a no-op so the test stays non-interactive.
  Reports().showDialog = [](std::string_view) {};
  // A reported image failure returns -1 and records its number.
  EXPECT_EQ(ReportImageFailure(IMAGE_ERR_TOO_LARGE, "cg\\big.png", false), -1);
  EXPECT_EQ(Reports().LastNumber, IMAGE_ERR_TOO_LARGE);
  // Numbered failures have fixed texts.
  EXPECT_STREQ(ImageFailureText(IMAGE_FAIL_UNCOMPRESS_2), "Uncompress Status Error 2.");
  // Codes without a text give a null pointer.
  EXPECT_EQ(ImageFailureText(IMAGE_ERR_GIF), nullptr);
  // Leaves the report state clean for later tests.
  ResetReports();
}

// Writes small seed files for the image fuzzers into fuzz/corpus/. Run by
// hand: --gtest_also_run_disabled_tests --gtest_filter=*WriteFuzzSeeds.
TEST(ImageDecode, DISABLED_WriteFuzzSeeds) {
  // The corpus lives under the source tree, not the build tree.
  const std::string root = std::string(ORVANE_SOURCE_DIR) + "/fuzz/corpus/";
  // Creates the folder first, then writes the bytes in binary mode.
  auto save = [&](const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(root + folder);
    std::ofstream(root + folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  uint32_t seed = 3;
  // Every BMP spec is cut to at most 6 x 3, keeping its bit count, header and masks.
  for (const BmpSpec& s : kBmpSpecs) {
    BmpSpec small = s;
    small.width = std::min(s.width, 6);
    small.height = std::min(s.height, 3);
    // The name joins the bit count and the seed, so two specs with the same bit count do not
    // collide.
    const std::string name = "bits" + std::to_string(s.bits) + "_" + std::to_string(seed) + ".bmp";
    save("bmp", name, MakeBmp(small, seed++).file);
  }
  // A plain image, an interlaced transparent one and a two-image animation cover the GIF paths.
  save("gif", "plain.gif", MakeGif(8, 6, 4, -1, {{0, 0, 8, 6, false, 0, false, false, 0, 0, 0, 4, 1}}).file);
  save("gif", "interlaced_transparent.gif",
       MakeGif(12, 10, 16, -1, {{1, 1, 9, 9, true, 0, true, true, 3, 5, 1, 16, 2}}).file);
  save("gif", "animated.gif",
       MakeGif(6, 6, 4, 2,
               {{0, 0, 6, 6, false, 8, true, false, 0, 4, 1, 8, 3}, {2, 2, 3, 3, false, 0, true, true, 1, 4, 2, 4, 4}})
           .file);
  // One 8 x 5 picture with alpha for the OCG and WebP seeds.
  const Bytes px = ToBgra(MakePicture(8, 5, true, 2));
  for (OcgMethod m : {OCG_RAW, OCG_ZLIB, OCG_SNAPPY, OCG_WEBP}) {
    Bytes file;
    // One OCG file per method, named after the method's number.
    ASSERT_EQ(WriteOcg(Codecs().entries, px.data(), 8, 5, m, &file), 0);
    save("ocg", "method" + std::to_string(m) + ".ocg", file);
  }
  Pixels unused;
  // RGBA, palette with transparency, and interlaced RGB PNGs.
  save("image_codecs", "rgba.png", WritePng(kPngSpecs[1], 6, 5, 1, &unused));
  save("image_codecs", "palette.png", WritePng(kPngSpecs[5], 6, 5, 2, &unused));
  save("image_codecs", "interlaced.png", WritePng(kPngSpecs[8], 6, 5, 3, &unused));
  // Colour, progressive and grey JPEGs.
  save("image_codecs", "colour.jpg", WriteJpeg(9, 7, 3, JCS_RGB, false, 1));
  save("image_codecs", "progressive.jpg", WriteJpeg(9, 7, 3, JCS_RGB, true, 2));
  save("image_codecs", "grey.jpg", WriteJpeg(9, 7, 1, JCS_GRAYSCALE, false, 3));
  // Lossless and lossy WebP from the same picture.
  save("image_codecs", "lossless.webp", EncodeWebp(px, 8, 5, true));
  save("image_codecs", "lossy.webp", EncodeWebp(px, 8, 5, false));
}

}  // namespace
}  // namespace orv
