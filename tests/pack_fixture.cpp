// Pack archives built in memory, and a current game folder for tests.
#include "tests/pack_fixture.h"

#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "engine/engine_state.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "storage/codec_bindings.h"
#include "storage/data_sources.h"

namespace orv::test {

// Makes an entry that BuildPackImage copies byte for byte: compressed is false and repair is true,
// so the stored size equals the original size and a repair record with parity follows the bytes.
PackFixtureEntry Stored(std::string name, std::string bytes, uint8_t kind) {
  return PackFixtureEntry{std::move(name), std::move(bytes), kind, false, true};
}

// Makes an entry that BuildPackImage runs through compress2 at level 9, so its stored size is the
// zlib output length and its checkValue covers the compressed bytes rather than the original ones.
PackFixtureEntry Compressed(std::string name, std::string bytes, uint8_t kind) {
  return PackFixtureEntry{std::move(name), std::move(bytes), kind, true, true};
}

// Each Put setter aborts instead of writing out of range, so a damage position computed wrongly
// stops the test at once rather than growing or quietly altering the image.
void PackImage::PutU8(uint64_t pos, uint8_t v) {
  if (pos >= bytes.size()) std::abort();
  bytes[pos] = static_cast<char>(v);
}

// The check needs all four bytes inside the image: in a 100-byte image, pos 96 is the last
// position accepted and pos 97 aborts.
void PackImage::PutU32(uint64_t pos, uint32_t v) {
  if (pos + 4 > bytes.size()) std::abort();
  StoreLe32(reinterpret_cast<uint8_t*>(bytes.data() + pos), v);
}

void PackImage::PutU64(uint64_t pos, uint64_t v) {
  if (pos + 8 > bytes.size()) std::abort();
  StoreLe64(reinterpret_cast<uint8_t*>(bytes.data() + pos), v);
}

// k counts from the start of entry i's stored bytes and must be below storedSize, so the flip
// never lands in the repair record or in the next entry. Every byte differs from its complement,
// so the byte always changes.
void PackImage::FlipStoredByte(size_t i, uint64_t k) {
  if (k >= places[i].storedSize) std::abort();
  uint64_t pos = places[i].dataOffset + k;
  bytes[pos] = static_cast<char>(~static_cast<uint8_t>(bytes[pos]));
}

// Builds the image in two passes: every payload is compressed first, and only then is the layout
// computed, because each directory record needs the stored size and check of its payload.
PackImage BuildPackImage(const std::vector<PackFixtureEntry>& entries, uint32_t version) {
  // Stored bytes first: the directory records need their sizes and checks.
  std::vector<std::string> stored;
  for (const auto& e : entries) {
    if (!e.compressed) {
      stored.push_back(e.bytes);
      continue;
    }
    // compressBound gives zlib's worst-case output size, so compress2 cannot run out of room.
    // compress2 writes the real length back into n, which the resize below uses to trim the
    // buffer.
    uLongf n = compressBound(static_cast<uLong>(e.bytes.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(e.bytes.data()),
                  static_cast<uLong>(e.bytes.size()), 9) != Z_OK)
      std::abort();
    out.resize(n);
    stored.push_back(std::move(out));
  }

  // The directory size must be known before any offset can be computed. For two entries named
  // "a.bin", it is 2 * (PACK_ENTRY_FIXED_SIZE + 5).
  uint64_t directorySize = 0;
  for (const auto& e : entries) directorySize += PACK_ENTRY_FIXED_SIZE + e.name.size();
  PackImage image;
  std::vector<uint8_t> directory;
  std::string data;
  // The data area starts right after the header and the full directory, so the first entry's bytes
  // are at PACK_HEADER_SIZE + directorySize.
  uint64_t dataStart = PACK_HEADER_SIZE + directorySize;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackFixtureEntry& e = entries[i];
    const std::string& s = stored[i];
    PackDirEntry d;
    d.nameHash = MurmurHash2(e.name);
    d.name = e.name;
    d.kind = e.kind;
    d.compression = e.compressed ? PACK_ZLIB : PACK_STORED;
    d.originalSize = static_cast<uint32_t>(e.bytes.size());
    d.storedSize = static_cast<uint32_t>(s.size());
    // The offset counts from the start of the archive and already includes every earlier entry's
    // stored bytes and repair record, because both are appended to data.
    d.dataOffset = dataStart + data.size();
    d.checkValue = MurmurHash2(s);

    PackFixturePlace place;
    // The record holds 4 bytes before the name-length byte, then the name and the kind byte, then
    // the fields. For a first entry named "a.bin", the length byte is at PACK_HEADER_SIZE + 4 and
    // fieldsPosition is PACK_HEADER_SIZE + 11. The setters' offsets of +1, +5, +9 and +17 depend
    // on this layout matching AppendPackDirEntry.
    place.lengthBytePosition = PACK_HEADER_SIZE + directory.size() + 4;
    place.fieldsPosition = place.lengthBytePosition + 1 + e.name.size() + 1;
    place.dataOffset = d.dataOffset;
    place.storedSize = s.size();
    // The repair record starts right behind the stored bytes, and SetParityLength overwrites the
    // u32 that opens it.
    place.recordOffset = d.dataOffset + s.size();
    image.places.push_back(place);

    AppendPackDirEntry(d, &directory);
    data += s;
    // When e.repair is false, the record is built without parity instead of being left out, so the
    // layout and every offset stay the same.
    std::vector<uint8_t> record = BuildRepairRecord(reinterpret_cast<const uint8_t*>(s.data()), s.size(), e.repair);
    data.append(record.begin(), record.end());
  }

  // The header is written last because it needs the entry count and the directory size, both
  // stored as uint32.
  uint8_t header[PACK_HEADER_SIZE];
  WritePackHeader(PackHeader{version, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(directorySize)},
                  header);
  image.bytes.assign(reinterpret_cast<const char*>(header), sizeof header);
  image.bytes.append(directory.begin(), directory.end());
  image.bytes += data;
  return image;
}

// Missing parent folders are created and an existing file is truncated. The returned path is
// folder joined with relative, which lets tests point symlinks at the file.
std::string WriteFileAt(const std::string& folder, const std::string& relative, const std::string& bytes) {
  std::filesystem::path p = std::filesystem::path(folder) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string Le32Bytes(uint32_t v) {
  std::string out(4, '\0');
  StoreLe32(reinterpret_cast<uint8_t*>(out.data()), v);
  return out;
}

// For name "ab" and bytes "xyz", the result is the u32 3, then "ab" and a NUL, then the u32 3 and
// "xyz": 14 bytes in all.
std::string HandoverRecordBytes(const std::string& name, const std::string& bytes) {
  return Le32Bytes(static_cast<uint32_t>(name.size() + 1)) + name + std::string(1, '\0') +
         Le32Bytes(static_cast<uint32_t>(bytes.size())) + bytes;
}

namespace {

// Advances the state as a linear congruential step, with unsigned arithmetic wrapping modulo 2^32.
// It drops the low 8 bits, whose periods are short in a power-of-two generator.
uint32_t NextLcg(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

}  // namespace

// The char cast keeps only bits 8 to 15 of the state. The same size and seed always give the same
// bytes.
std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(NextLcg(&seed));
  return out;
}

std::string TextBytes(size_t size, uint32_t seed) {
  // The loop appends whole words chosen by NextLcg % 7, which can overshoot the size by up to one
  // word before the resize cuts it. With size 4, a first pick of "layer " is cut to "laye".
  static const char* const kWords[] = {"layer ", "sound ", "bg ", "\x82\xa0\x82\xa2", "wait ", "01 ", "\r\n"};
  std::string out;
  while (out.size() < size) out += kWords[NextLcg(&seed) % 7];
  out.resize(size);
  return out;
}

// out is overwritten with the vector's contents whatever r is, so callers should use out only when
// r is 0.
int LoadText(std::string_view name, std::string* out) {
  std::vector<uint8_t> bytes;
  int r = LoadDataFile(name, &bytes);
  out->assign(bytes.begin(), bytes.end());
  return r;
}

// The old folder is remembered before anything changes. If getcwd fails, previous_ stays empty and
// the destructor does not change folders. The zlib codec is bound into the freshly reset storage,
// and an unreachable folder aborts so that no test runs against the wrong folder.
ScopedGameFolder::ScopedGameFolder(const std::string& folder) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
  ResetEngineState();
  BindZlibCodec(&Storage().codecs);
  Runtime().GameFolderPath = folder;
  platform::ForgetListings();
  if (!platform::ChangeFolder(folder)) std::abort();
}

// Runs the constructor's steps in reverse. It returns to the old folder first, then drops cached
// listings and resets the engine state, so the next test starts with no mounts or reports left
// over.
ScopedGameFolder::~ScopedGameFolder() {
  if (!previous_.empty()) platform::ChangeFolder(previous_);
  platform::ForgetListings();
  ResetEngineState();
}

}  // namespace orv::test
