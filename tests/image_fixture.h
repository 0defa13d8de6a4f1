// Pictures for the tests and benchmarks: every codec bound once, and a JPEG
// encoder over libjpeg for fixtures the engine's decoder must read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "storage/codec_bindings.h"

namespace orv::test {

// The engine's codec table with every library bound, built on first use.
const CodecState& AllCodecs();

struct JpegOptions {
  int quality = 85;
  bool progressive = false;
  bool fullChroma = false;  // no chroma subsampling
};

// Encodes w x h samples (rows tightly packed, `components` bytes per pixel
// in colour space `space`) as a JPEG file.
std::vector<uint8_t> EncodeJpeg(const uint8_t* samples, int w, int h, int components, J_COLOR_SPACE space,
                                const JpegOptions& options = {});

// w x h BGRA pixels (rows tightly packed) as PNG file bytes, written by the
// engine's PNG binding: RGBA with alpha, else RGB.
std::string EncodePng(const uint8_t* bgra, int32_t w, int32_t h, bool alpha);

// Decodes a PNG file into BGRA rows of `stride` bytes with libpng's own
// simplified reader, the reference the engine's decoding is compared with.
// False when libpng refuses it.
bool DecodePngWithLibpng(const uint8_t* file, size_t size, uint8_t* out, int32_t stride);

}  // namespace orv::test
