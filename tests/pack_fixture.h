// Pack archives built in memory for tests, fuzz seeds and benchmarks: entries
// stored or zlib-compressed, with or without repair records, any kind byte,
// and setters that damage a built image in the ways archives get damaged.
// Also a game folder that a test makes current and points the engine at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/pack_format.h"

namespace orv::test {

struct PackFixtureEntry {
  std::string name;   // as stored (CP932); its hash is MurmurHash2 of these bytes
  std::string bytes;  // the original bytes
  uint8_t kind = 0;
  bool compressed = false;  // zlib (compress2, level 9) instead of stored
  bool repair = true;       // false: a repair record with parity length 0
};

PackFixtureEntry Stored(std::string name, std::string bytes, uint8_t kind = 0);
PackFixtureEntry Compressed(std::string name, std::string bytes, uint8_t kind = 0);

// Where an entry landed, in bytes from the archive start.
struct PackFixturePlace {
  uint64_t lengthBytePosition = 0;
  uint64_t fieldsPosition = 0;  // just behind the kind byte: compression, sizes, offset, check
  uint64_t dataOffset = 0;
  uint64_t storedSize = 0;
  uint64_t recordOffset = 0;  // the repair record, behind the stored bytes
};

// A built archive and the places of its entries, with damage setters.
struct PackImage {
  std::string bytes;
  std::vector<PackFixturePlace> places;

  void PutU8(uint64_t pos, uint8_t v);
  void PutU32(uint64_t pos, uint32_t v);
  void PutU64(uint64_t pos, uint64_t v);

  // Header fields.
  void SetVersion(uint32_t v) { PutU32(4, v); }
  void SetEntryCount(uint32_t v) { PutU32(8, v); }
  void SetDirectorySize(uint32_t v) { PutU32(12, v); }
  // Directory fields of entry i.
  void SetCompression(size_t i, uint8_t code) { PutU8(places[i].fieldsPosition, code); }
  void SetOriginalSize(size_t i, uint32_t v) { PutU32(places[i].fieldsPosition + 1, v); }
  void SetStoredSize(size_t i, uint32_t v) { PutU32(places[i].fieldsPosition + 5, v); }
  void SetDataOffset(size_t i, uint64_t v) { PutU64(places[i].fieldsPosition + 9, v); }
  void SetCheckValue(size_t i, uint32_t v) { PutU32(places[i].fieldsPosition + 17, v); }
  // Inverts byte k of entry i's stored bytes.
  void FlipStoredByte(size_t i, uint64_t k);
  // The repair record's parity length of entry i.
  void SetParityLength(size_t i, uint32_t v) { PutU32(places[i].recordOffset, v); }
};

// Lays the entries out as the pack tool does: header, directory, then each
// entry's stored bytes followed by its repair record.
PackImage BuildPackImage(const std::vector<PackFixtureEntry>& entries, uint32_t version = PACK_FORMAT_VERSION);

// Writes bytes to folder + relative (folder ends in "/"; missing folders are
// made) and returns the full path.
std::string WriteFileAt(const std::string& folder, const std::string& relative, const std::string& bytes);

// One record of the script compiler's hand-over block: u32 name length
// with its NUL, the name and NUL, u32 size, the bytes.
std::string HandoverRecordBytes(const std::string& name, const std::string& bytes);
// Four little-endian bytes.
std::string Le32Bytes(uint32_t v);

// Deterministic filler: random-looking (incompressible) or text-like bytes.
std::string NoiseBytes(size_t size, uint32_t seed);
std::string TextBytes(size_t size, uint32_t seed);

// LoadDataFile into a string: its result, and the bytes when it is 0.
int LoadText(std::string_view name, std::string* out);

// Makes folder (ending in "/") the engine's game folder and the current
// folder, with a fresh engine state (zlib bound) and no reports; puts the old
// current folder back and resets the engine state again when it ends.
class ScopedGameFolder {
 public:
  explicit ScopedGameFolder(const std::string& folder);
  ~ScopedGameFolder();
  ScopedGameFolder(const ScopedGameFolder&) = delete;
  ScopedGameFolder& operator=(const ScopedGameFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace orv::test
