// The two checksums the engine's files and tables rely on: MurmurHash2
// (32-bit, names hash tables and checks pack entries) and CRC-32 in zlib's
// form (repair blocks, the script key).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv {

// MurmurHash2 over len bytes; the 1-3 tail bytes are taken as unsigned.
uint32_t MurmurHash2(const void* data, size_t len, uint32_t seed = 0);
inline uint32_t MurmurHash2(std::string_view s, uint32_t seed = 0) { return MurmurHash2(s.data(), s.size(), seed); }

// CRC-32 as zlib computes it; pass a previous result as crc to continue.
uint32_t Crc32(const void* data, size_t len, uint32_t crc = 0);
inline uint32_t Crc32(std::string_view s, uint32_t crc = 0) { return Crc32(s.data(), s.size(), crc); }

}  // namespace orv
