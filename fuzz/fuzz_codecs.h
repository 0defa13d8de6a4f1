// The codec table the image fuzz targets decode with: every library bound,
// once per process.
#pragma once

#include "storage/codec_bindings.h"

namespace orv::fuzz {

inline const CodecState& AllCodecs() {
  static const CodecState codecs = [] {
    CodecState s{};
    BindAllCodecs(&s);
    return s;
  }();
  return codecs;
}

}  // namespace orv::fuzz
