// Fuzz target: one BMP file through the BMP decoder, then the transparent
// fill over whatever it produced.
#include <cstddef>
#include <cstdint>

#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::DecodedImage image;
  if (orv::DecodeBmp(data, size, &image) == 0) orv::ApplyTransparentFill(&image);
  return 0;
}
