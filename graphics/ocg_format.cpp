// Reading and writing the .ocg header, and the .ocg writer.
#include "graphics/ocg_format.h"

#include <cstring>

#include "base/byte_reader.h"

namespace orv {

// A null, short or wrongly signed buffer gives false and leaves header untouched. Each field is a
// little-endian 32-bit value at a fixed offset, and no value is range-checked here.
bool ReadOcgHeader(const uint8_t* data, uint64_t size, OcgHeader* header) {
  if (!data || size < OCG_HEADER_SIZE || std::memcmp(data, "OCG\0", 4) != 0) return false;
  auto field = [&](size_t at) { return static_cast<int32_t>(LoadLe32(data + at)); };
  header->width = field(4);
  header->height = field(8);
  header->method = field(16);
  header->decoded1 = field(32);
  header->compressed1 = field(36);
  header->decoded2 = field(48);
  header->compressed2 = field(52);
  return true;
}

void WriteOcgHeader(const OcgHeader& header, uint8_t* out) {
  // The header is zeroed first, so the gaps between fields are written as zero; out must hold
  // OCG_HEADER_SIZE bytes.
  std::memset(out, 0, OCG_HEADER_SIZE);
  std::memcpy(out, "OCG\0", 4);
  auto field = [&](size_t at, int32_t v) { StoreLe32(out + at, static_cast<uint32_t>(v)); };
  field(4, header.width);
  field(8, header.height);
  field(16, header.method);
  field(32, header.decoded1);
  field(36, header.compressed1);
  field(48, header.decoded2);
  field(52, header.compressed2);
}

namespace {

// Compresses one part; appends it to out. False when the codec fails.
bool CompressPart(const CodecBindings& codecs, OcgMethod method, const uint8_t* part, uint32_t bytes, int32_t width,
                  int32_t webpQuality, std::vector<uint8_t>* out, int32_t* compressedSize) {
  *compressedSize = 0;
  // An empty part appends nothing and records a compressed size of 0.
  if (bytes == 0) return true;
  const size_t at = out->size();
  uint32_t capacity = 0;
  switch (method) {
    case OCG_ZLIB:
      // compressBound, written out: the library's header is not needed here.
      capacity = bytes + (bytes >> 12) + (bytes >> 14) + (bytes >> 25) + 13;
      out->resize(at + capacity);
      if (codecs.compress(out->data() + at, &capacity, part, bytes, 9) != 0) return false;
      break;
    case OCG_SNAPPY:
      capacity = codecs.snappyCompressedLength(bytes);
      if (capacity == 0) return false;
      out->resize(at + capacity);
      if (codecs.snappyCompress(part, bytes, out->data() + at, &capacity) != 0) return false;
      break;
    case OCG_WEBP: {
      // Parts always hold whole rows, so this division is exact.
      const int32_t rows = static_cast<int32_t>(bytes / (static_cast<uint32_t>(width) * 4));
      capacity = bytes * 2 + 4096;  // a lossless stream of noise can exceed the raw size
      out->resize(at + capacity);
      capacity = codecs.webpEncode(part, out->data() + at, capacity, width, rows, 4, webpQuality);
      if (capacity == 0) return false;
      break;
    }
    default:
      return false;
  }
  // The vector is cut back to the bytes the codec actually wrote.
  out->resize(at + capacity);
  *compressedSize = static_cast<int32_t>(capacity);
  return true;
}

}  // namespace

int WriteOcg(const CodecBindings& codecs, const uint8_t* pixels, int32_t width, int32_t height, OcgMethod method,
             std::vector<uint8_t>* out, int32_t webpQuality) {
  // At 8192x8192 the total is 2^28 bytes, so the uint32 sizes below cannot wrap.
  if (!pixels || width < 1 || height < 1 || width > 8192 || height > 8192) return -1;
  const uint32_t rowBytes = static_cast<uint32_t>(width) * 4;
  const uint32_t total = rowBytes * static_cast<uint32_t>(height);
  OcgHeader h;
  h.width = width;
  h.height = height;
  h.method = method;
  std::vector<uint8_t> file(OCG_HEADER_SIZE);
  if (method == OCG_RAW) {
    h.decoded1 = h.compressed1 = static_cast<int32_t>(total);
    file.insert(file.end(), pixels, pixels + total);
  } else {
    // The first part takes the extra row when the height is odd: height 5 gives 3 rows, then 2.
    // Both parts follow the header in that order.
    const uint32_t first = rowBytes * static_cast<uint32_t>((height + 1) / 2);
    h.decoded1 = static_cast<int32_t>(first);
    h.decoded2 = static_cast<int32_t>(total - first);
    if (!CompressPart(codecs, method, pixels, first, width, webpQuality, &file, &h.compressed1) ||
        !CompressPart(codecs, method, pixels + first, total - first, width, webpQuality, &file, &h.compressed2))
      return -1;
  }
  // The header is written last because the compressed sizes are known only once both parts are in;
  // *out is replaced only on success.
  WriteOcgHeader(h, file.data());
  *out = std::move(file);
  return 0;
}

}  // namespace orv
