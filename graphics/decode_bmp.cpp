// BMP decoder: uncompressed bottom-up files of 1, 4, 8, 16, 24 and 32 bits
// per pixel. Every read is bounded by the file: the headers, the palette
// (which starts after the information header's own size, so V4/V5 headers
// work) and every row.
#include <bit>
#include <cstring>

#include "base/byte_reader.h"
#include "graphics/image_decode.h"

namespace orv {
namespace {

constexpr uint64_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoSize = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;

// One channel of a 16-bit pixel: where its mask sits and how to widen it to
// 8 bits (rounded, so the largest value becomes 255).
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // mask >> shift

  explicit Channel(uint32_t m) : mask(m & 0xFFFF) {
    if (mask) {
      shift = std::countr_zero(mask);
      max = mask >> shift;
    }
  }
  uint8_t Expand(uint32_t pixel) const {
    if (!max) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

int DecodeBmp(const uint8_t* data, uint64_t size, DecodedImage* out) {
  ByteReader r(data, size);
  uint16_t signature = 0;
  uint32_t pixelOffset = 0, infoSize = 0, compression = 0, colorsUsed = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  r.U16(&signature);
  r.Skip(8);  // file size, reserved
  r.U32(&pixelOffset);
  r.U32(&infoSize);
  r.I32(&width);
  r.I32(&height);
  r.U16(&planes);
  r.U16(&bitCount);
  r.U32(&compression);
  r.Skip(12);  // image size, resolution
  r.U32(&colorsUsed);
  if (r.Failed() || signature != 0x4D42 || infoSize < kMinInfoSize) return IMAGE_ERR_BMP_SIGNATURE;
  if (pixelOffset < 11) return IMAGE_ERR_BMP_OFFSET;
  if (height < 0) return IMAGE_ERR_BMP_TOP_DOWN;
  if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return IMAGE_ERR_TOO_LARGE;

  // The palette follows the information header, whatever its size.
  uint32_t palette[256];
  uint32_t maxEntries = 0;
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
      if (bitCount != 1 && compression != kCompressionNone) return IMAGE_ERR_BMP_FORMAT;
      maxEntries = 1u << bitCount;
      break;
    case 16:
      if (compression != kCompressionNone && compression != kCompressionBitFields &&
          compression != kCompressionAlphaBitFields)
        return IMAGE_ERR_BMP_FORMAT;
      break;
    case 24:
    case 32:
      break;
    default:
      return IMAGE_ERR_BMP_FORMAT;
  }
  if (maxEntries) {
    // Indices beyond the stored entries show opaque black.
    for (uint32_t& c : palette) c = 0xFF000000u;
    const uint32_t count = colorsUsed == 0 || colorsUsed > maxEntries ? maxEntries : colorsUsed;
    ByteReader p(data, size);
    if (!p.Seek(kFileHeaderSize + infoSize)) return IMAGE_ERR_BMP_SIGNATURE;
    for (uint32_t i = 0; i < count; ++i) {
      if (!p.U32(&palette[i])) return IMAGE_ERR_BMP_SIGNATURE;
      palette[i] |= 0xFF000000u;
    }
  }

  // 16 bits: 5-5-5 without compression, else the masks. They sit at file
  // offset 54 both after a 40-byte header and inside the larger ones.
  Channel red(0x7C00), green(0x03E0), blue(0x001F), alpha(0);
  if (bitCount == 16 && compression != kCompressionNone) {
    ByteReader m(data, size);
    uint32_t rm = 0, gm = 0, bm = 0, am = 0;
    m.Seek(kFileHeaderSize + kMinInfoSize);
    m.U32(&rm);
    m.U32(&gm);
    m.U32(&bm);
    if (m.Failed()) return IMAGE_ERR_BMP_SIGNATURE;
    // An alpha mask comes with a header that holds it, or with the
    // compression that says so.
    if (compression == kCompressionAlphaBitFields || infoSize >= kMinInfoSize + 16) {
      if (!m.U32(&am)) return IMAGE_ERR_BMP_SIGNATURE;
    }
    red = Channel(rm);
    green = Channel(gm);
    blue = Channel(bm);
    alpha = Channel(am);
  }

  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height);
  if (pixelOffset > size || size - pixelOffset < pixelBytes) return IMAGE_ERR_BMP_OFFSET;

  DecodedImage image;
  if (int e = AllocImagePixels(&image, width, height, false)) return e;
  image.hasAlpha = bitCount == 32 || (bitCount == 16 && alpha.mask != 0);

  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = data + pixelOffset + rowBytes * static_cast<uint64_t>(height - 1 - y);
    uint8_t* dst = image.Row(y);
    switch (bitCount) {
      case 1:
      case 4:
      case 8: {
        const int perByte = 8 / bitCount;
        const uint32_t indexMask = (1u << bitCount) - 1;
        for (int32_t x = 0; x < width; ++x) {
          const int shift = 8 - bitCount * (x % perByte + 1);
          StoreLe32(dst + x * 4, palette[(src[x / perByte] >> shift) & indexMask]);
        }
        break;
      }
      case 16:
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t v = LoadLe16(src + x * 2);
          uint8_t* d = dst + x * 4;
          d[0] = blue.Expand(v);
          d[1] = green.Expand(v);
          d[2] = red.Expand(v);
          d[3] = alpha.mask ? alpha.Expand(v) : 255;
        }
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x) {
          uint8_t* d = dst + x * 4;
          d[0] = src[x * 3];
          d[1] = src[x * 3 + 1];
          d[2] = src[x * 3 + 2];
          d[3] = 255;
        }
        break;
      case 32:
        std::memcpy(dst, src, static_cast<size_t>(width) * 4);
        break;
    }
  }
  *out = std::move(image);
  return 0;
}

}  // namespace orv
