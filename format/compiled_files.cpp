// The common header of the compiled data files.
#include "format/compiled_files.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/byte_reader.h"

namespace orv {

namespace {

// Formats into a fixed 256-byte buffer, so vsnprintf cuts any longer reason to 255 bytes plus its
// terminator.
void StoreReason(std::string* reason, const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  *reason = text;
}

}  // namespace

// Without a reason string the format arguments are never read and the code comes back as given;
// otherwise the formatted text replaces whatever *reason held.
int FormatFailure(std::string* reason, int code, const char* format, ...) {
  if (!reason) return code;
  va_list args;
  va_start(args, format);
  StoreReason(reason, format, args);
  va_end(args);
  return code;
}

// FormatFailure with FORMAT_DAMAGED fixed as the result.
int FormatDamage(std::string* reason, const char* format, ...) {
  if (!reason) return FORMAT_DAMAGED;
  va_list args;
  va_start(args, format);
  StoreReason(reason, format, args);
  va_end(args);
  return FORMAT_DAMAGED;
}

int ParseCompiledHeader(const uint8_t* bytes, uint64_t size, CompiledHeader* out, std::string* reason) {
  // A null image reports a size of 0 whatever size was passed.
  if (!bytes || size < COMPILED_HEADER_SIZE)
    return FormatDamage(reason, "the file has %" PRIu64 " bytes, fewer than the 16 of its header", bytes ? size : 0);
  // The header is written only after the size check passes, so on failure *out keeps its old
  // values; the kind tag is copied raw and not compared.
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
