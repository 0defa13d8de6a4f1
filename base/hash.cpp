// MurmurHash2 and CRC-32.
#include "base/hash.h"

#include <zlib.h>

#include <cstring>

namespace orv {

uint32_t MurmurHash2(const void* data, size_t len, uint32_t seed) {
  constexpr uint32_t m = 0x5bd1e995;
  constexpr int r = 24;
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t h = seed ^ static_cast<uint32_t>(len);
  while (len >= 4) {
    uint32_t k;
    std::memcpy(&k, p, 4);  // x86 and every target here are little-endian
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    p += 4;
    len -= 4;
  }
  switch (len) {
    case 3:
      h ^= static_cast<uint32_t>(p[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<uint32_t>(p[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= p[0];
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

uint32_t Crc32(const void* data, size_t len, uint32_t crc) {
  // zlib answers a null buffer with the initial value, which would drop crc.
  if (len == 0) return crc;
  return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), len));
}

}  // namespace orv
