// The common header of the compiled data files.
#include "format/compiled_files.h"

#include <cstring>

#include "base/byte_reader.h"

namespace orv {

int ParseCompiledHeader(const uint8_t* bytes, uint64_t size, CompiledHeader* out, const char** reason) {
  if (!bytes || size < COMPILED_HEADER_SIZE)
    return FormatFailure(reason, FORMAT_DAMAGED, "shorter than the 16-byte header");
  std::memcpy(out->kindTag, bytes, 4);
  out->version = LoadLe32(bytes + 4);
  out->recordCount = LoadLe32(bytes + 8);
  out->kindWord = LoadLe32(bytes + 12);
  return FORMAT_OK;
}

void StoreCompiledHeader(const CompiledHeader& h, uint8_t out[COMPILED_HEADER_SIZE]) {
  std::memcpy(out, h.kindTag, 4);
  StoreLe32(out + 4, h.version);
  StoreLe32(out + 8, h.recordCount);
  StoreLe32(out + 12, h.kindWord);
}

}  // namespace orv
