// .ocg decoder: the header checked field by field against the file and the
// pixel buffer, then raw pixels copied or the two compressed parts expanded,
// one after the other or on two threads as the caller's runner decides.
#include <cstring>

#include "base/byte_reader.h"
#include "graphics/image_decode.h"
#include "graphics/ocg_format.h"

namespace orv {
namespace {

// One compressed part and where it goes.
struct OcgPart {
  const uint8_t* source = nullptr;
  uint32_t sourceBytes = 0;
  uint8_t* dest = nullptr;
  uint32_t destBytes = 0;
  uint32_t produced = 0;  // bytes written at dest
  bool ok = false;
};

void DecodePart(const CodecBindings& codecs, int32_t method, OcgPart* part) {
  if (part->destBytes == 0) {
    part->ok = true;
    return;
  }
  uint32_t length = part->destBytes;
  switch (method) {
    case OCG_ZLIB:
      part->ok = codecs.decompress(part->dest, &length, part->source, part->sourceBytes) == CODEC_OK;
      break;
    case OCG_SNAPPY:
      part->ok = codecs.snappyUncompress(part->source, part->sourceBytes, part->dest, &length) == CODEC_OK;
      break;
    case OCG_WEBP: {
      // A WebP image of whole rows; it must fit the part.
      int32_t w = 0, h = 0;
      if (codecs.webpInfo(part->source, part->sourceBytes, &w, &h) != 0 || w < 1 || h < 1) return;
      const uint64_t bytes = static_cast<uint64_t>(w) * 4 * static_cast<uint64_t>(h);
      if (bytes > part->destBytes) return;
      part->ok = codecs.webpDecode(part->source, part->sourceBytes, part->dest, part->destBytes, w * 4) == 0;
      length = static_cast<uint32_t>(bytes);
      break;
    }
  }
  if (part->ok) part->produced = length <= part->destBytes ? length : part->destBytes;
}

}  // namespace

int DecodeOcg(const uint8_t* data, uint64_t size, const ImageDecodeContext& context, DecodedImage* out) {
  OcgHeader h;
  if (!ReadOcgHeader(data, size, &h)) return IMAGE_FAIL_FILE_CHECK;
  if (h.width > IMAGE_MAX_SIDE || h.height > IMAGE_MAX_SIDE) return IMAGE_ERR_TOO_LARGE;
  if (h.width < 1 || h.height < 1) return IMAGE_FAIL_FILE_CHECK;
  const uint64_t total = static_cast<uint64_t>(h.width) * 4 * static_cast<uint64_t>(h.height);
  const uint64_t payload = size - OCG_HEADER_SIZE;
  const uint8_t* body = data + OCG_HEADER_SIZE;

  if (h.method == OCG_RAW) {
    if (payload < total) return IMAGE_FAIL_FILE_CHECK;
    DecodedImage image;
    if (int e = AllocImagePixels(&image, h.width, h.height, false)) return e;
    std::memcpy(image.pixels.get(), body, total);
    image.hasAlpha = true;
    *out = std::move(image);
    return 0;
  }
  if (h.method != OCG_ZLIB && h.method != OCG_SNAPPY && h.method != OCG_WEBP) return IMAGE_FAIL_FILE_CHECK;
  if (h.decoded1 < 0 || h.compressed1 < 0 || h.decoded2 < 0 || h.compressed2 < 0) return IMAGE_FAIL_FILE_CHECK;
  const uint64_t c1 = static_cast<uint32_t>(h.compressed1), c2 = static_cast<uint32_t>(h.compressed2);
  const uint64_t d1 = static_cast<uint32_t>(h.decoded1), d2 = static_cast<uint32_t>(h.decoded2);
  if (c1 + c2 > payload || d1 + d2 > total) return IMAGE_FAIL_FILE_CHECK;
  const CodecState* codecs = context.codecs;
  if (!codecs) return h.method == OCG_WEBP ? IMAGE_FAIL_WEBP_UNSUPPORTED : IMAGE_FAIL_UNCOMPRESS_1;

  DecodedImage image;
  if (int e = AllocImagePixels(&image, h.width, h.height, false)) return e;
  image.hasAlpha = true;
  uint8_t* pixels = image.pixels.get();
  OcgPart first{body, static_cast<uint32_t>(c1), pixels, static_cast<uint32_t>(d1)};
  OcgPart second{body + c1, static_cast<uint32_t>(c2), pixels + d1, static_cast<uint32_t>(d2)};
  const int32_t method = h.method;
  const CodecBindings& entries = codecs->entries;
  std::function<void()> jobFirst = [&] { DecodePart(entries, method, &first); };
  std::function<void()> jobSecond = [&] { DecodePart(entries, method, &second); };
  if (context.runTwo) {
    context.runTwo(jobFirst, jobSecond);
  } else {
    jobFirst();
    jobSecond();
  }
  if (!first.ok) return IMAGE_FAIL_UNCOMPRESS_1;
  if (!second.ok) return IMAGE_FAIL_UNCOMPRESS_2;
  // Bytes no part wrote are cleared rather than left as they were allocated.
  std::memset(pixels + first.produced, 0, d1 - first.produced);
  std::memset(pixels + d1 + second.produced, 0, total - d1 - second.produced);
  *out = std::move(image);
  return 0;
}

}  // namespace orv
