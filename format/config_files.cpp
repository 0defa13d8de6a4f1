// The configuration files ovcfg.obn and ovcfg.dat.
#include "format/config_files.h"

#include <cinttypes>
#include <cstring>

#include "base/byte_reader.h"
#include "format/compiled_files.h"

namespace orv {

int ParseCompiledConfig(const uint8_t* bytes, uint64_t size, CompiledConfig* out, std::string* reason) {
  // Every fixed field lies before offset 78, so this one check covers all reads up to the title
  // length at 76; on failure *out is left untouched.
  if (size < kConfigTitleOffset)
    return FormatFailure(reason, -1, "the file has %" PRIu64 " bytes, fewer than the 78 before the title", size);
  // The fields go into a local record that is moved into *out only after the title check passes.
  CompiledConfig c;
  c.width = static_cast<int32_t>(LoadLe32(bytes + 16));
  c.height = static_cast<int32_t>(LoadLe32(bytes + 20));
  // Each flag takes one byte at the start of its 4-byte slot; the other three bytes of the slot
  // are not read.
  c.showOnFirstFrame = bytes[24];
  std::memcpy(c.imageOrder, bytes + 28, 8);
  std::memcpy(c.soundOrder, bytes + 36, 4);
  c.threadedTick = static_cast<int32_t>(LoadLe32(bytes + 40));
  c.debugMode = bytes[44];
  c.soundMode = bytes[48];
  c.resizableFrame = bytes[52];
  c.captionShown = bytes[56];
  c.reserved = bytes[60];
  c.looseFirstDev = bytes[64];
  c.looseFirstRelease = bytes[68];
  uint16_t n = LoadLe16(bytes + 76);
  // The check compares against the bytes behind the title offset, without adding to size, so a
  // title length of 65535 in a 100-byte file fails because 22 bytes remain.
  if (size - kConfigTitleOffset < n)
    return FormatFailure(reason, -1, "offset 76: title length %u, the file has %" PRIu64 " bytes behind it", n,
                         size - kConfigTitleOffset);
  c.title.assign(reinterpret_cast<const char*>(bytes + kConfigTitleOffset), n);
  *out = std::move(c);
  return 0;
}

std::vector<uint8_t> BuildCompiledConfig(const CompiledConfig& c) {
  // The buffer starts zeroed, so every byte no field writes comes out 0: bytes 25-27, the three
  // after each later flag byte, and 72-75.
  std::vector<uint8_t> b(kConfigTitleOffset + c.title.size(), 0);
  // The kind tag is OVCF; the record count and the kind word are 0.
  StoreCompiledHeader(CompiledHeader{{'O', 'V', 'C', 'F'}, ENGINE_VERSION, 0, 0}, b.data());
  StoreLe32(b.data() + 16, static_cast<uint32_t>(c.width));
  StoreLe32(b.data() + 20, static_cast<uint32_t>(c.height));
  b[24] = c.showOnFirstFrame;
  std::memcpy(b.data() + 28, c.imageOrder, 8);
  std::memcpy(b.data() + 36, c.soundOrder, 4);
  StoreLe32(b.data() + 40, static_cast<uint32_t>(c.threadedTick));
  b[44] = c.debugMode;
  b[48] = c.soundMode;
  b[52] = c.resizableFrame;
  b[56] = c.captionShown;
  b[60] = c.reserved;
  b[64] = c.looseFirstDev;
  b[68] = c.looseFirstRelease;
  StoreLe16(b.data() + 76, static_cast<uint16_t>(c.title.size()));
  std::memcpy(b.data() + kConfigTitleOffset, c.title.data(), c.title.size());
  return b;
}

void ParseUserSettingsValues(const uint8_t* bytes, uint64_t size, int32_t values[32]) {
  for (int i = 0; i < 32; ++i) values[i] = 0;
  // Only whole 4-byte values are read, at most 32; a 10-byte image sets values 0 and 1, and bytes
  // 8-9 are ignored.
  uint64_t whole = size / 4 < 32 ? size / 4 : 32;  // a cut-off value stays 0
  for (uint64_t i = 0; i < whole; ++i) values[i] = static_cast<int32_t>(LoadLe32(bytes + i * 4));
}

std::vector<uint8_t> BuildUserSettingsFile(const int32_t values[32]) {
  // The file is always 128 bytes, holding the 32 values in index order.
  std::vector<uint8_t> b(128);
  for (int i = 0; i < 32; ++i) StoreLe32(b.data() + i * 4, static_cast<uint32_t>(values[i]));
  return b;
}

}  // namespace orv
