// Fuzz target: one GIF stream through the GIF decoder; every kept image's
// indices are read back so a short allocation shows.
#include <cstddef>
#include <cstdint>

#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::DecodedImage image;
  if (orv::DecodeGif(data, size, &image) != 0) return 0;
  unsigned sum = 0;
  for (const orv::GifFrame& f : image.gifFrames) {
    const uint64_t n = static_cast<uint64_t>(f.width) * static_cast<uint64_t>(f.height);
    if (n) sum += f.indices[0] + f.indices[n - 1];
  }
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
