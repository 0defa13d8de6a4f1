// Tests of the codec entries: a round trip through each library, the failure
// codes callers branch on, the refusing stand-ins of unbound entries, and the
// entries that must run on several threads at once.
#include "storage/codec_bindings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// A zero-initialised state goes through UnbindCodecs before the four binds, so it starts from the
// refusing entries. Each bind is expected to return 0. A failing bind is only recorded by
// EXPECT_EQ; the caller still gets the state back.
CodecState BoundCodecs() {
  CodecState s{};
  UnbindCodecs(&s);
  EXPECT_EQ(BindZlibCodec(&s), 0);
  EXPECT_EQ(BindPngCodec(&s), 0);
  EXPECT_EQ(BindSnappyCodec(&s), 0);
  EXPECT_EQ(BindWebPCodec(&s), 0);
  return s;
}

// One linear congruential step. The uint32_t arithmetic wraps modulo 2^32. The shift drops the low
// 8 bits, which cycle with short periods in a power-of-two-modulus generator. Taking the seed by
// pointer makes each caller's sequence depend only on its starting seed.
uint32_t Lcg(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// Text-like bytes: words from a small vocabulary, so every codec compresses it.
Bytes MakeCompressible(size_t size, uint32_t seed) {
  // Seven entries, matching the modulo 7 in the loop below. If a word is added, both must change.
  // One entry is raw non-ASCII bytes, so the data is not pure ASCII.
  static const char* const kWords[] = {"layer ", "sound ", "script ", "\x82\xa0\x82\xa2 ", "save ", "0123 ", "\n"};
  Bytes out;
  // The longest word is 7 bytes, so the last insert overshoots size by at most 6. The 16 spare
  // bytes avoid a regrowth before the final trim.
  out.reserve(size + 16);
  while (out.size() < size) {
    // seed is a by-value copy, so equal (size, seed) pairs always produce identical bytes.
    const char* w = kWords[Lcg(&seed) % 7];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  // Cuts the overshoot of the last word. For size 0 the loop never runs and the result is empty.
  out.resize(size);
  return out;
}

// BGRA pixels: gradients plus noise in every channel. With alpha, the alpha
// channel covers 0 and 255 and values between, and transparent pixels keep a
// colour, so a codec that drops or premultiplies anything shows.
Bytes MakePixels(int w, int h, int stride, bool alpha, uint32_t seed) {
  // stride must be at least w * 4. Bytes past w * 4 in each row keep 0xEE.
  Bytes px(static_cast<size_t>(stride) * h, 0xEE);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Only y is widened to size_t before the multiply. x * 4 stays int, which is fine for the
      // small widths used here.
      uint8_t* p = &px[static_cast<size_t>(y) * stride + x * 4];
      uint32_t n = Lcg(&seed);
      // The uint8_t cast wraps modulo 256. For example, x = 40 with noise 3 gives 283, stored as
      // 27.
      p[0] = static_cast<uint8_t>(x * 7 + (n & 15));
      p[1] = static_cast<uint8_t>(y * 5 + ((n >> 4) & 15));
      p[2] = static_cast<uint8_t>((x ^ y) * 3 + ((n >> 8) & 15));
      // Lcg returns 24 bits, so n >> 12 has 12 bits, and the cast keeps bits 12 to 19 of n.
      uint8_t a = static_cast<uint8_t>(n >> 12);
      // Diagonals with (x + y) % 5 equal to 0 or 1 force alpha to exactly 0 or 255, so both
      // extremes appear in every image larger than 1x1.
      if ((x + y) % 5 == 0) a = 0;
      if ((x + y) % 5 == 1) a = 255;
      p[3] = alpha ? a : static_cast<uint8_t>(0x37 + x);  // without alpha the fourth byte is ignored
    }
  }
  return px;
}

// open_memstream and pngWrite stream the encoded file into a heap buffer that grows as needed. Any
// write failure is only recorded by EXPECT and still returns whatever bytes were flushed.
Bytes WritePng(const CodecBindings& e, const Bytes& px, int w, int h, int stride, bool alpha) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(e.pngWrite(f, px.data(), w, h, stride, alpha, 6), 0);
  // buffer and size are only final after the stream is closed, so they are read after fclose and
  // not before.
  std::fclose(f);
  Bytes out(buffer, buffer + size);
  // The memory stream's buffer is malloc-allocated and owned by the caller once the stream is
  // closed.
  std::free(buffer);
  return out;
}

// begin and read stay at -1 when their call never ran. opaque starts at 0xAA so a begin that never
// writes it is visible. pixels stays empty when begin fails.
struct PngDecoded {
  int begin = -1;
  int read = -1;
  int32_t width = 0, height = 0;
  uint8_t opaque = 0xAA;
  Bytes pixels;
};

// begin / read / end with rows of rowBytes (0: width * 4); the buffer starts
// filled with 0xEE so untouched padding can be checked.
PngDecoded DecodePng(const CodecBindings& e, const Bytes& file, int32_t extraRowBytes = 0) {
  // Runs begin, read and end on the calling thread, in that order, since the reader state lives
  // between them.
  PngDecoded d;
  d.begin = e.pngBegin(file.data(), static_cast<uint32_t>(file.size()), &d.width, &d.height, &d.opaque);
  // On a failed begin it returns without calling read or pngEnd. read stays -1 and pixels stays
  // empty.
  if (d.begin != CODEC_OK) return d;
  // For example, width 37 with 8 extra bytes gives rows of 156 bytes, of which the last 8 must
  // stay 0xEE.
  int32_t rowBytes = d.width * 4 + extraRowBytes;
  d.pixels.assign(static_cast<size_t>(rowBytes) * d.height, 0xEE);
  // The read takes the height from begin and the caller's row stride. pngEnd follows whatever read
  // returned.
  d.read = e.pngRead(d.pixels.data(), d.height, rowBytes);
  e.pngEnd();
  return d;
}

// A PNG built by hand: any IHDR size, CRCs computed, zero pixels in IDAT.
void AppendBe32(Bytes* out, uint32_t v) {
  // PNG integers are big-endian: shifts of 24, 16, 8 and 0 emit the most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
void AppendChunk(Bytes* out, const char* type, const Bytes& data) {
  AppendBe32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so the span starts at the type's offset.
  size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  // crc32 from zlib with initial value 0 is the standard CRC-32 that PNG chunks carry.
  AppendBe32(out, static_cast<uint32_t>(crc32(0, out->data() + typeAt, static_cast<uInt>(out->size() - typeAt))));
}
Bytes HandMadePng(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  AppendBe32(&ihdr, width);
  AppendBe32(&ihdr, height);
  // With width and height, the IHDR data is 13 bytes: depth 8, colour type 6, then compression,
  // filter and interlace all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  AppendChunk(&png, "IHDR", ihdr);
  // Each scanline is one filter-type byte followed by width * 4 pixel bytes. For 300x300 that is
  // 1201 * 300 = 360300 zero bytes.
  Bytes raw((static_cast<size_t>(width) * 4 + 1) * height, 0);  // filter 0, transparent black
  // compressBound gives the worst-case output size. compress2 then shrinks size to the bytes
  // actually written, and resize trims to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes idat(size);
  EXPECT_EQ(compress2(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  idat.resize(size);
  AppendChunk(&png, "IDAT", idat);
  // An empty IEND chunk is 12 bytes: length, type and CRC. The truncation case in FailureCodes
  // relies on this.
  AppendChunk(&png, "IEND", {});
  return png;
}

Bytes ZlibCompress(const CodecBindings& e, const Bytes& raw, int level) {
  // The capacity comes from the host zlib's compressBound, so the bound entry's compress must fit
  // in it.
  Bytes out(compressBound(static_cast<uLong>(raw.size())));
  uint32_t size = static_cast<uint32_t>(out.size());
  // size is in-out: capacity on entry, compressed length on return.
  EXPECT_EQ(e.compress(out.data(), &size, raw.data(), static_cast<uint32_t>(raw.size()), level), CODEC_OK);
  out.resize(size);
  return out;
}

Bytes SnappyCompress(const CodecBindings& e, const Bytes& raw) {
  // The capacity is the entry's own worst-case length for this input size. An unbound state
  // returns 0 here.
  Bytes out(e.snappyCompressedLength(static_cast<uint32_t>(raw.size())));
  uint32_t size = static_cast<uint32_t>(out.size());
  EXPECT_EQ(e.snappyCompress(raw.data(), static_cast<uint32_t>(raw.size()), out.data(), &size), CODEC_OK);
  out.resize(size);
  return out;
}

Bytes WebpEncode(const CodecBindings& e, const Bytes& px, int w, int h, int quality) {
  // Twice the raw BGRA size plus slack is taken as ample for any encoding of these test images.
  Bytes out(static_cast<size_t>(w) * h * 8 + 4096);
  // The result is the encoded length, with 0 meaning failure. Quality -1 is what the lossless
  // tests pass.
  uint32_t n = e.webpEncode(px.data(), out.data(), static_cast<uint32_t>(out.size()), w, h, 6, quality);
  EXPECT_GT(n, 0u);
  out.resize(n);
  return out;
}

TEST(CodecBindingsTest, ZlibRoundTripAtLevels1And9) {
  CodecState s = BoundCodecs();
  const Bytes raw = MakeCompressible(200000, 7);
  // The second header byte carries the level class: 0x01 fastest, 0xDA best.
  for (auto [level, headerByte] : {std::pair{1, 0x01}, std::pair{9, 0xDA}}) {
    SCOPED_TRACE(level);
    Bytes packed = ZlibCompress(s.entries, raw, level);
    ASSERT_GE(packed.size(), 2u);
    // 0x78 is the zlib first byte for deflate with a 32K window.
    EXPECT_EQ(packed[0], 0x78);
    // The two header bytes read as a 16-bit number must be a multiple of 31: 0x7801 = 30721 = 31 *
    // 991 and 0x78DA = 30938 = 31 * 998.
    EXPECT_EQ(packed[1], headerByte);
    EXPECT_LT(packed.size(), raw.size() / 3);
    // The 100 spare bytes check that decompress reports the real length rather than the capacity.
    Bytes back(raw.size() + 100, 0);
    uint32_t backLen = static_cast<uint32_t>(back.size());
    ASSERT_EQ(s.entries.decompress(back.data(), &backLen, packed.data(), static_cast<uint32_t>(packed.size())),
              CODEC_OK);
    ASSERT_EQ(backLen, raw.size());
    back.resize(backLen);
    EXPECT_EQ(back, raw);
  }
  // Empty input survives too.
  Bytes packed = ZlibCompress(s.entries, {}, 9);
  // A one-byte array gives a non-null dest while the capacity passed is 0.
  uint8_t dest[1] = {0x5A};
  uint32_t destLen = 0;
  EXPECT_EQ(s.entries.decompress(dest, &destLen, packed.data(), static_cast<uint32_t>(packed.size())), CODEC_OK);
  EXPECT_EQ(destLen, 0u);
}

TEST(CodecBindingsTest, SnappyRoundTrip) {
  CodecState s = BoundCodecs();
  // 65537 is one past 2^16. Seeding with the size gives each run different data.
  for (size_t size : {size_t{0}, size_t{1}, size_t{65537}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const Bytes raw = MakeCompressible(size, static_cast<uint32_t>(size));
    Bytes packed = SnappyCompress(s.entries, raw);
    // The all-ones sentinel exposes a success that leaves length unwritten.
    uint32_t length = 0xFFFFFFFF;
    ASSERT_EQ(s.entries.snappyUncompressedLength(packed.data(), static_cast<uint32_t>(packed.size()), &length),
              CODEC_OK);
    EXPECT_EQ(length, raw.size());
    // One spare byte, so the reported length must come from the data and not the capacity.
    Bytes back(raw.size() + 1);
    uint32_t backLen = static_cast<uint32_t>(back.size());
    ASSERT_EQ(s.entries.snappyUncompress(packed.data(), static_cast<uint32_t>(packed.size()), back.data(), &backLen),
              CODEC_OK);
    ASSERT_EQ(backLen, raw.size());
    back.resize(backLen);
    EXPECT_EQ(back, raw);
  }
}

TEST(CodecBindingsTest, PngWriteThenReadGivesTheSameBgraBytes) {
  CodecState s = BoundCodecs();
  struct Case {
    int w, h, writeStride, readPadding;
    bool alpha;
  };
  // The cases cover a padded write stride with padded read rows, a tight opaque image, and a 1x1
  // opaque image read into 8-byte rows.
  for (const Case& c : {Case{37, 21, 37 * 4, 0, true}, Case{37, 21, 37 * 4 + 12, 8, true},
                        Case{19, 33, 19 * 4, 0, false}, Case{1, 1, 4, 4, false}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " alpha " << c.alpha << " stride " << c.writeStride);
    const Bytes px = MakePixels(c.w, c.h, c.writeStride, c.alpha, 11u * c.w + c.h);
    PngDecoded d = DecodePng(s.entries, WritePng(s.entries, px, c.w, c.h, c.writeStride, c.alpha), c.readPadding);
    ASSERT_EQ(d.begin, CODEC_OK);
    ASSERT_EQ(d.read, CODEC_OK);
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
    // The reported flag is 0 for the images with alpha, which contain alpha 0, and 1 for those
    // written without alpha.
    EXPECT_EQ(d.opaque, c.alpha ? 0 : 1);
    const int rowBytes = c.w * 4 + c.readPadding;
    int mismatches = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* in = &px[static_cast<size_t>(y) * c.writeStride + x * 4];
        const uint8_t* out = &d.pixels[static_cast<size_t>(y) * rowBytes + x * 4];
        // Without alpha the read must report 255 regardless of the ignored fourth input byte,
        // which is never 255 here.
        uint8_t expectedAlpha = c.alpha ? in[3] : 255;
        if (out[0] != in[0] || out[1] != in[1] || out[2] != in[2] || out[3] != expectedAlpha) ++mismatches;
      }
      // Padding after w * 4 in each decoded row must still hold DecodePng's 0xEE fill.
      for (int i = c.w * 4; i < rowBytes; ++i) mismatches += d.pixels[static_cast<size_t>(y) * rowBytes + i] != 0xEE;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(CodecBindingsTest, PngSideLimitIsInclusive) {
  CodecState s = BoundCodecs();
  // 8192 on either side must be accepted. FailureCodes checks that 8193 is refused.
  for (auto [w, h] : {std::pair{8192u, 1u}, std::pair{1u, 8192u}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    PngDecoded d = DecodePng(s.entries, HandMadePng(w, h));
    ASSERT_EQ(d.begin, CODEC_OK);
    EXPECT_EQ(d.read, CODEC_OK);
    EXPECT_EQ(d.width, static_cast<int32_t>(w));
    EXPECT_EQ(d.height, static_cast<int32_t>(h));
    // Every hand-made pixel has alpha 0, so the image is reported as not opaque.
    EXPECT_EQ(d.opaque, 0);
    // For 8192x1 this is 32768 zero bytes: transparent black, with no premultiplied or altered
    // colour.
    EXPECT_EQ(d.pixels, Bytes(static_cast<size_t>(w) * h * 4, 0));
  }
}

TEST(CodecBindingsTest, WebpLosslessRoundTripIsExact) {
  CodecState s = BoundCodecs();
  const int w = 45, h = 29;
  const Bytes px = MakePixels(w, h, w * 4, true, 5);
  const Bytes file = WebpEncode(s.entries, px, w, h, -1);
  int32_t iw = 0, ih = 0;
  // webpInfo returns 0 on success and fills the width and height from the file alone.
  ASSERT_EQ(s.entries.webpInfo(file.data(), static_cast<uint32_t>(file.size()), &iw, &ih), 0);
  EXPECT_EQ(iw, w);
  EXPECT_EQ(ih, h);
  // Decode into rows wider than the image: the padding stays as it was.
  const int stride = w * 4 + 16;
  Bytes out(static_cast<size_t>(stride) * h, 0xEE);
  ASSERT_EQ(s.entries.webpDecode(file.data(), static_cast<uint32_t>(file.size()), out.data(),
                                 static_cast<uint32_t>(out.size()), stride),
            0);
  int mismatches = 0;
  for (int y = 0; y < h; ++y) {
    // Each decoded row is compared with the tightly packed source row at y * w * 4. A differing
    // row counts once.
    mismatches += std::memcmp(&out[static_cast<size_t>(y) * stride], &px[static_cast<size_t>(y) * w * 4], w * 4) != 0;
    for (int i = w * 4; i < stride; ++i) mismatches += out[static_cast<size_t>(y) * stride + i] != 0xEE;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CodecBindingsTest, WebpLossyEncodeDecodes) {
  CodecState s = BoundCodecs();
  const int w = 64, h = 48;
  const Bytes px = MakePixels(w, h, w * 4, false, 9);
  const Bytes file = WebpEncode(s.entries, px, w, h, 80);
  int32_t iw = 0, ih = 0;
  ASSERT_EQ(s.entries.webpInfo(file.data(), static_cast<uint32_t>(file.size()), &iw, &ih), 0);
  EXPECT_EQ(iw, w);
  EXPECT_EQ(ih, h);
  Bytes out(static_cast<size_t>(w) * h * 4, 0);
  ASSERT_EQ(s.entries.webpDecode(file.data(), static_cast<uint32_t>(file.size()), out.data(),
                                 static_cast<uint32_t>(out.size()), w * 4),
            0);
  // Lossy: close, not exact. The mean channel error of a plain gradient is small.
  long error = 0;
  for (size_t i = 0; i < out.size(); i += 4)
    for (int c = 0; c < 3; ++c) error += std::abs(out[i + c] - px[i + c]);
  // The mean is integer division over 64 * 48 * 3 = 9216 samples. The check passes while the total
  // error is below 147456.
  EXPECT_LT(error / static_cast<long>(w * h * 3), 16);
}

TEST(CodecBindingsTest, FailureCodes) {
  CodecState s = BoundCodecs();
  const CodecBindings& e = s.entries;
  const Bytes raw = MakeCompressible(5000, 3);
  const auto rawSize = static_cast<uint32_t>(raw.size());
  const Bytes zlib = ZlibCompress(e, raw, 6);
  const auto zlibSize = static_cast<uint32_t>(zlib.size());
  Bytes badHeader = zlib;
  // Flipping the low bit moves the 16-bit header off a multiple of 31.
  badHeader[1] ^= 1;  // header check fails
  Bytes badAdler = zlib;
  // The stream ends with the big-endian Adler-32, so this damages its low byte while the deflate
  // data stays intact.
  badAdler.back() ^= 0x40;
  const Bytes snappy = SnappyCompress(e, raw);
  const auto snappySize = static_cast<uint32_t>(snappy.size());
  const Bytes pxA = MakePixels(16, 12, 64, true, 1);
  const Bytes png = WritePng(e, pxA, 16, 12, 64, true);
  Bytes pngBadCrc = png;
  // 8 signature bytes, 8 bytes of IHDR length and type, and 13 data bytes put offset 29 at the
  // first IHDR CRC byte.
  pngBadCrc[8 + 8 + 13] ^= 1;  // the IHDR CRC
  // 33 bytes is the signature plus the whole 25-byte IHDR chunk, ending just before the next
  // chunk.
  const Bytes pngNoIdat(png.begin(), png.begin() + 8 + 25);
  Bytes pngShortIdat = HandMadePng(300, 300);
  // Removing 12 bytes drops IEND. The other 20 remove IDAT's 4-byte CRC and its last 16 data
  // bytes.
  pngShortIdat.resize(pngShortIdat.size() - 12 - 20);  // IEND and the end of IDAT gone
  const Bytes webp = WebpEncode(e, pxA, 16, 12, -1);
  const auto webpSize = static_cast<uint32_t>(webp.size());
  // Starts with the RIFF, WEBP and VP8L tags, followed by bytes 0 to 12. The same bytes are used
  // as a non-stream for zlib, snappy and PNG.
  const Bytes garbage = {'R', 'I', 'F', 'F',  0x30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0x20,
                         0,   0,   0,   0x00, 1,    2, 3, 4, 5,   6,   7,   8,   9,   10,  11,  12};
  // Large enough for any decode in these cases, so only the capacity argument limits an output.
  Bytes buffer(raw.size() * 2 + 65536);

  // capacity is what the entry sees as the destination size. The buffer itself is always larger.
  auto decompress = [&](const Bytes& in, uint32_t capacity) {
    uint32_t len = capacity;
    return e.decompress(buffer.data(), &len, in.data(), static_cast<uint32_t>(in.size()));
  };
  auto snappyUncompress = [&](const Bytes& in, uint32_t capacity) {
    uint32_t len = capacity;
    return e.snappyUncompress(in.data(), static_cast<uint32_t>(in.size()), buffer.data(), &len);
  };
  // pngEnd runs even after a failed begin, so no reader state carries over into the next case on
  // this thread.
  auto pngBegin = [&](const Bytes& in) {
    int32_t w = 0, h = 0;
    uint8_t opaque = 0;
    int r = e.pngBegin(in.data(), static_cast<uint32_t>(in.size()), &w, &h, &opaque);
    e.pngEnd();
    return r;
  };
  // begin must succeed; the result is the read's.
  auto pngRead = [&](const Bytes& in, int32_t heightDelta, int32_t rowBytesDelta) {
    int32_t w = 0, h = 0;
    uint8_t opaque = 0;
    // -1000 matches no expected code, so a begin failure makes the case fail instead of passing as
    // a read result.
    if (e.pngBegin(in.data(), static_cast<uint32_t>(in.size()), &w, &h, &opaque) != CODEC_OK) return -1000;
    // Rows have 64 spare bytes and there is one extra row, so reading h + 1 rows of w * 4 bytes
    // stays inside the buffer.
    Bytes pixels(static_cast<size_t>(w * 4 + 64) * (h + 1));
    int r = e.pngRead(pixels.data(), h + heightDelta, w * 4 + rowBytesDelta);
    e.pngEnd();
    return r;
  };
  auto webpDecode = [&](const Bytes& in, uint32_t size, uint32_t outputSize, int32_t stride) {
    return e.webpDecode(in.data(), size, buffer.data(), outputSize, stride);
  };

  struct Case {
    const char* name;
    // Each call is deferred and run by the loop below, so the cases run one after another in table
    // order.
    std::function<int()> call;
    int expected;
  };
  const Case cases[] = {
      {"zlib header damaged", [&] { return decompress(badHeader, rawSize); }, CODEC_Z_DATA_ERROR},
      {"zlib checksum damaged", [&] { return decompress(badAdler, rawSize); }, CODEC_Z_DATA_ERROR},
      {"zlib not a stream", [&] { return decompress(garbage, rawSize); }, CODEC_Z_DATA_ERROR},
      {"zlib truncated", [&] { return decompress(Bytes(zlib.begin(), zlib.begin() + zlibSize / 2), rawSize); },
       CODEC_Z_DATA_ERROR},
      {"zlib dest one byte short", [&] { return decompress(zlib, rawSize - 1); }, CODEC_Z_BUF_ERROR},
      {"zlib compress dest too small",
       [&] {
         // 16 bytes cannot hold any deflate output for 5000 input bytes.
         uint32_t len = 16;
         return e.compress(buffer.data(), &len, raw.data(), rawSize, 6);
       },
       CODEC_Z_BUF_ERROR},
      {"snappy not a stream", [&] { return snappyUncompress(garbage, rawSize); }, CODEC_SNAPPY_INVALID},
      {"snappy truncated",
       [&] { return snappyUncompress(Bytes(snappy.begin(), snappy.begin() + snappySize / 2), rawSize); },
       CODEC_SNAPPY_INVALID},
      {"snappy output one byte short", [&] { return snappyUncompress(snappy, rawSize - 1); }, CODEC_SNAPPY_TOO_SMALL},
      {"snappy length varint too long",
       [&] {
         // Every byte has its continuation bit set, so the length varint never ends within the
         // five bytes a 32-bit value can take.
         const uint8_t bad[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
         uint32_t len = 0;
         return e.snappyUncompressedLength(bad, sizeof bad, &len);
       },
       CODEC_SNAPPY_INVALID},
      {"snappy compress output below the bound",
       [&] {
         // One below the bound must be refused on capacity alone, though the real output of this
         // compressible input is far shorter.
         uint32_t len = e.snappyCompressedLength(rawSize) - 1;
         return e.snappyCompress(raw.data(), rawSize, buffer.data(), &len);
       },
       CODEC_SNAPPY_TOO_SMALL},
      {"png garbage", [&] { return pngBegin(garbage); }, CODEC_PNG_BAD},
      {"png empty", [&] { return pngBegin({}); }, CODEC_PNG_BAD},
      {"png IHDR CRC damaged", [&] { return pngBegin(pngBadCrc); }, CODEC_PNG_BAD},
      {"png ends before IDAT", [&] { return pngBegin(pngNoIdat); }, CODEC_PNG_BAD},
      {"png 8193 wide", [&] { return pngBegin(HandMadePng(8193, 1)); }, CODEC_PNG_TOO_LARGE},
      {"png 8193 high", [&] { return pngBegin(HandMadePng(1, 8193)); }, CODEC_PNG_TOO_LARGE},
      {"png pixel data cut short", [&] { return pngRead(pngShortIdat, 0, 0); }, CODEC_PNG_BAD},
      {"png read with another height", [&] { return pngRead(png, 1, 0); }, CODEC_PNG_BAD},
      {"png read with rows too narrow", [&] { return pngRead(png, 0, -1); }, CODEC_PNG_BAD},
      {"png read without begin",
       [&] {
         // Every earlier PNG case ended with pngEnd, so this thread has no begun image here.
         uint8_t pixels[64];
         return e.pngRead(pixels, 1, 64);
       },
       CODEC_PNG_BAD},
      {"png write without file", [&] { return e.pngWrite(nullptr, pxA.data(), 16, 12, 64, true, 6); }, -1},
      {"png write stride too small",
       [&] {
         // A real file, so the -1 can come only from the 63-byte stride being below 16 * 4.
         FILE* f = std::tmpfile();
         int r = e.pngWrite(f, pxA.data(), 16, 12, 63, true, 6);
         std::fclose(f);
         return r;
       },
       -1},
      {"webp info garbage",
       [&] {
         // The bytes have the WebP tags but no valid image data.
         int32_t w = 0, h = 0;
         return e.webpInfo(garbage.data(), static_cast<uint32_t>(garbage.size()), &w, &h);
       },
       -1},
      {"webp info of a png",
       [&] {
         int32_t w = 0, h = 0;
         // A well-formed PNG must still be refused as WebP.
         return e.webpInfo(png.data(), static_cast<uint32_t>(png.size()), &w, &h);
       },
       -1},
      {"webp decode garbage",
       [&] { return webpDecode(garbage, static_cast<uint32_t>(garbage.size()), 16 * 12 * 4, 64); }, -1},
      {"webp decode truncated", [&] { return webpDecode(webp, webpSize / 2, 16 * 12 * 4, 64); }, -1},
      {"webp decode output one byte short", [&] { return webpDecode(webp, webpSize, 16 * 12 * 4 - 1, 64); }, -1},
      {"webp decode stride below width", [&] { return webpDecode(webp, webpSize, 16 * 12 * 4, 60); }, -1},
      {"webp encode output too small",
       [&] { return static_cast<int>(e.webpEncode(pxA.data(), buffer.data(), 16, 16, 12, 6, -1)); }, 0},
  };
  // The case name goes into the failure message, so each mismatch names its case.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  // A failed read released its state: the next image on this thread decodes.
  PngDecoded d = DecodePng(e, png);
  EXPECT_EQ(d.begin, CODEC_OK);
  EXPECT_EQ(d.read, CODEC_OK);
}

TEST(CodecBindingsTest, UnboundEntriesRefuseWithoutTouchingOutputs) {
  CodecState s = BoundCodecs();
  const Bytes raw = MakeCompressible(4000, 1);
  const auto rawSize = static_cast<uint32_t>(raw.size());
  const Bytes zlib = ZlibCompress(s.entries, raw, 6);
  const Bytes snappy = SnappyCompress(s.entries, raw);
  const Bytes px = MakePixels(8, 8, 32, true, 2);
  const Bytes png = WritePng(s.entries, px, 8, 8, 32, true);
  const Bytes webp = WebpEncode(s.entries, px, 8, 8, -1);

  UnbindCodecs(&s);
  EXPECT_FALSE(s.zlibLoaded || s.pngLoaded || s.snappyLoaded || s.WebPAvailable);
  const CodecBindings& e = s.entries;
  // Every refused call below writes to out, and all must leave it equal to this 0x5A copy.
  Bytes out(rawSize * 2, 0x5A);
  const Bytes untouched = out;
  uint32_t len = rawSize * 2;
  EXPECT_EQ(e.decompress(out.data(), &len, zlib.data(), static_cast<uint32_t>(zlib.size())), CODEC_Z_DATA_ERROR);
  int r = e.compress(out.data(), &len, raw.data(), rawSize, 6);
  // Either refusal code is accepted for an unbound compress.
  EXPECT_TRUE(r == CODEC_Z_MEM_ERROR || r == CODEC_Z_BUF_ERROR) << r;
  EXPECT_EQ(e.snappyCompressedLength(rawSize), 0u);
  EXPECT_EQ(e.snappyCompress(raw.data(), rawSize, out.data(), &len), CODEC_SNAPPY_INVALID);
  // The 77 sentinel shows that a refused length query leaves its output alone.
  uint32_t length = 77;
  EXPECT_EQ(e.snappyUncompressedLength(snappy.data(), static_cast<uint32_t>(snappy.size()), &length),
            CODEC_SNAPPY_INVALID);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(e.snappyUncompress(snappy.data(), static_cast<uint32_t>(snappy.size()), out.data(), &len),
            CODEC_SNAPPY_INVALID);
  // The -7 and 9 sentinels catch writes by the refused pngBegin and webpInfo.
  int32_t w = -7, h = -7;
  uint8_t opaque = 9;
  EXPECT_EQ(e.pngBegin(png.data(), static_cast<uint32_t>(png.size()), &w, &h, &opaque), CODEC_PNG_BAD);
  EXPECT_EQ(e.pngRead(out.data(), 8, 32), CODEC_PNG_BAD);
  // pngEnd with nothing begun is called and must return normally.
  e.pngEnd();
  EXPECT_EQ(e.webpInfo(webp.data(), static_cast<uint32_t>(webp.size()), &w, &h), -1);
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
  EXPECT_EQ(opaque, 9);
  EXPECT_EQ(e.webpDecode(webp.data(), static_cast<uint32_t>(webp.size()), out.data(), 256, 32), -1);
  EXPECT_EQ(e.webpEncode(px.data(), out.data(), static_cast<uint32_t>(out.size()), 8, 8, 6, -1), 0u);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(e.pngWrite(f, px.data(), 8, 8, 32, true, 6), -1);
  // Position 0 means the refused pngWrite wrote nothing to the file.
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
  // len passed through decompress, compress and both snappy calls, and none of them changed it.
  EXPECT_EQ(len, rawSize * 2);
  EXPECT_EQ(out, untouched);

  // Binding one library fills only its own entries.
  ASSERT_EQ(BindZlibCodec(&s), 0);
  EXPECT_TRUE(s.zlibLoaded);
  EXPECT_FALSE(s.pngLoaded || s.snappyLoaded || s.WebPAvailable);
  // len still holds the capacity rawSize * 2, and the bound decompress replaces it with the real
  // length.
  EXPECT_EQ(e.decompress(out.data(), &len, zlib.data(), static_cast<uint32_t>(zlib.size())), CODEC_OK);
  EXPECT_EQ(len, rawSize);
  EXPECT_EQ(e.pngBegin(png.data(), static_cast<uint32_t>(png.size()), &w, &h, &opaque), CODEC_PNG_BAD);
}

// Two PNG decodes interleaved step by step on two threads: each thread's
// begin/read/end pair sees only its own image.
TEST(CodecBindingsTest, PngReaderStateIsPerThread) {
  CodecState s = BoundCodecs();
  const CodecBindings& e = s.entries;
  const Bytes pxA = MakePixels(17, 9, 17 * 4, true, 21);
  const Bytes pxB = MakePixels(5, 23, 5 * 4, true, 22);
  const Bytes pngA = WritePng(e, pxA, 17, 9, 17 * 4, true);
  const Bytes pngB = WritePng(e, pxB, 5, 23, 5 * 4, true);
  // Both threads arrive three times, giving three ordered phases.
  std::barrier sync(2);
  struct Result {
    int begin = -1, read = -1, readBeforeBegin = -1;
    int32_t w = 0, h = 0;
    Bytes pixels;
  } a, b;
  auto begin = [&](const Bytes& png, Result* r) {
    // Only written by pngBegin, never read.
    uint8_t opaque;
    r->begin = e.pngBegin(png.data(), static_cast<uint32_t>(png.size()), &r->w, &r->h, &opaque);
  };
  auto read = [&](Result* r) {
    // Sized from the w and h that this thread's begin reported.
    r->pixels.assign(static_cast<size_t>(r->w) * r->h * 4, 0);
    r->read = e.pngRead(r->pixels.data(), r->h, r->w * 4);
    e.pngEnd();
  };
  std::thread first([&] {
    begin(pngA, &a);
    sync.arrive_and_wait();  // 1: A has begun
    sync.arrive_and_wait();  // 2: B has begun
    read(&a);
    sync.arrive_and_wait();  // 3: A has been read
  });
  std::thread second([&] {
    // Waits until A has begun on the first thread.
    sync.arrive_and_wait();
    // The probe matches A's size and row stride, so a shared reader state would let this read
    // succeed.
    Bytes probe(17 * 4 * 9);
    b.readBeforeBegin = e.pngRead(probe.data(), 9, 17 * 4);  // A's state is not this thread's
    begin(pngB, &b);
    // Phase 2: B has begun.
    sync.arrive_and_wait();
    // Phase 3: A has been read and ended, so B's state must survive the other thread's pngEnd.
    sync.arrive_and_wait();
    read(&b);
  });
  first.join();
  second.join();
  EXPECT_EQ(b.readBeforeBegin, CODEC_PNG_BAD);
  EXPECT_EQ(a.begin, CODEC_OK);
  EXPECT_EQ(a.read, CODEC_OK);
  EXPECT_EQ(a.pixels, pxA);
  EXPECT_EQ(b.begin, CODEC_OK);
  EXPECT_EQ(b.read, CODEC_OK);
  EXPECT_EQ(b.pixels, pxB);
}

// The entries the worker threads call, on four threads at once, each
// decoding the same inputs into its own buffers.
TEST(CodecBindingsTest, ParallelDecodesGiveCorrectBytes) {
  CodecState s = BoundCodecs();
  const CodecBindings& e = s.entries;
  // 1 << 18 gives 262144 bytes, enough that each decode takes noticeable time on every thread.
  const Bytes raw = MakeCompressible(1 << 18, 77);
  const Bytes zlib = ZlibCompress(e, raw, 6);
  const Bytes snappy = SnappyCompress(e, raw);
  const int w = 96, h = 64;
  const Bytes px = MakePixels(w, h, w * 4, true, 78);
  const Bytes webp = WebpEncode(e, px, w, h, -1);
  const Bytes png = WritePng(e, px, w, h, w * 4, true);
  constexpr int kThreads = 4, kRounds = 6;
  // All four threads start decoding together instead of one after another.
  std::barrier start(kThreads);
  // Incremented from several threads and read once after every thread has joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // Per-thread outputs, so any corruption must come from shared state inside the entries.
      Bytes out(raw.size());
      Bytes image(px.size());
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        uint32_t len = static_cast<uint32_t>(out.size());
        // Zeroing before each decode keeps the previous round's correct bytes from hiding a decode
        // that wrote nothing.
        std::fill(out.begin(), out.end(), 0);
        if (e.decompress(out.data(), &len, zlib.data(), static_cast<uint32_t>(zlib.size())) != CODEC_OK ||
            len != raw.size() || out != raw)
          ++failures;
        len = static_cast<uint32_t>(out.size());
        std::fill(out.begin(), out.end(), 0);
        if (e.snappyUncompress(snappy.data(), static_cast<uint32_t>(snappy.size()), out.data(), &len) != CODEC_OK ||
            len != raw.size() || out != raw)
          ++failures;
        std::fill(image.begin(), image.end(), 0);
        // The stride is exactly w * 4, so the output must equal the packed source byte for byte.
        if (e.webpDecode(webp.data(), static_cast<uint32_t>(webp.size()), image.data(),
                         static_cast<uint32_t>(image.size()), w * 4) != 0 ||
            image != px)
          ++failures;
        // Each thread runs its own begin, read and end, relying on per-thread reader state.
        PngDecoded d = DecodePng(e, png);
        if (d.begin != CODEC_OK || d.read != CODEC_OK || d.pixels != px) ++failures;
      }
    });
  }
  // All threads must finish before failures is read.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace orv
