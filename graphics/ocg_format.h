// The engine's own image file (.ocg): a 56-byte header and the pixels, raw
// or as two independently compressed parts (zlib, Snappy or WebP) that a
// decoder can expand on two threads at once. Read by DecodeOcg; written by
// WriteOcg for the tools and the tests.
//
// Header (little-endian):
//   0  "OCG\0"           16 method (OcgMethod)       36 part 1 compressed size
//   4  width (i32)       20 reserved (12 bytes)      40 reserved (8 bytes)
//   8  height (i32)      32 part 1 decoded size      48 part 2 decoded size
//   12 reserved (4)                                  52 part 2 compressed size
// Part 1 starts at byte 56 and decodes to the first bytes of the BGRA
// pixels; part 2 follows it and decodes to the bytes after those.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/codec_bindings.h"

namespace orv {

inline constexpr uint32_t OCG_HEADER_SIZE = 56;

enum OcgMethod : int32_t {
  OCG_RAW = 0,
  OCG_ZLIB = 1,
  OCG_SNAPPY = 2,
  OCG_WEBP = 3,
};

struct OcgHeader {
  int32_t width = 0;
  int32_t height = 0;
  int32_t method = OCG_RAW;
  int32_t decoded1 = 0, compressed1 = 0;
  int32_t decoded2 = 0, compressed2 = 0;
};

// Reads the header fields as they stand (no range checks). False when the
// image is shorter than the header or the magic is not "OCG\0".
bool ReadOcgHeader(const uint8_t* data, uint64_t size, OcgHeader* header);
// The 56 header bytes, reserved bytes zero.
void WriteOcgHeader(const OcgHeader& header, uint8_t* out);

// Builds an .ocg file of width x height BGRA pixels (width * 4 bytes a row).
// The compressed methods split the image after its first (height + 1) / 2
// rows; WebP parts are lossless unless webpQuality is 0-100. 0, or -1 when a
// side is out of 1..8192 or a codec fails.
int WriteOcg(const CodecBindings& codecs, const uint8_t* pixels, int32_t width, int32_t height, OcgMethod method,
             std::vector<uint8_t>* out, int32_t webpQuality = -1);

}  // namespace orv
