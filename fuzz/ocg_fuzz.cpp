// Fuzz target: one .ocg file through the .ocg decoder with every codec bound,
// the parts run in order or on two threads as the last input byte says.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_codecs.h"
#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::ImageDecodeContext context{&orv::fuzz::AllCodecs(), {}};
  if (size > 0 && (data[size - 1] & 1)) context.runTwo = orv::RunJobsOnTwoThreads;
  orv::DecodedImage image;
  if (orv::DecodeOcg(data, size, context, &image) == 0) orv::ApplyTransparentFill(&image);
  return 0;
}
