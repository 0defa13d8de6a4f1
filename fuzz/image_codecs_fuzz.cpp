// Fuzz target: one file through the decoders that stand on outside libraries
// (PNG and WebP through the codec entries, JPEG through libjpeg), and through
// the dispatch of the kind its signature shows.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_codecs.h"
#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::CodecState& codecs = orv::fuzz::AllCodecs();
  orv::DecodedImage image;
  orv::DecodePng(data, size, codecs, &image);
  orv::DecodeJpeg(data, size, &image);
  orv::DecodeWebp(data, size, codecs, &image);
  const orv::FileKind kind = orv::SniffImageKind(data, size);
  if (kind == orv::KIND_PNG || kind == orv::KIND_JPG || kind == orv::KIND_WEBP)
    orv::DecodeImage(kind, data, size, orv::ImageDecodeContext{&codecs, {}}, &image);
  return 0;
}
