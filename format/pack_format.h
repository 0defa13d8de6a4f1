// The pack archive (.opf) format, shared by the engine and the pack tool so
// that what one writes the other reads: header, directory entries with their
// scrambled names, repair records (per-block CRC and parity), and the check
// and repair of an entry's stored bytes.
//
// Archive layout (little-endian; offsets from the archive start):
//   0   "OPF\0"
//   4   u32 format version (written: 555; read: 234 and up)
//   8   u32 entry count
//   12  u32 directory size in bytes
//   16  16 bytes, not read
//   32  directory: entry-count records of 27 + L bytes
//         u32 name hash (MurmurHash2 of the name as the engine asks for it)
//         u8  stored length byte b: L = NameLengthTable[255 - b]
//         L   name bytes, each stored as ~(c ^ K)
//         u8  file kind, u8 compression (0 stored, 1 zlib)
//         u32 original size, u32 stored size, u64 data offset, u32 check value
//   ... each entry's stored bytes at its data offset, followed by its repair
//       record: u32 parity length P (0: none), u32 block count N,
//       N x u16 low halves of each 1024-byte block's CRC-32, P parity bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/compiled_files.h"

namespace orv {

inline constexpr uint32_t PACK_FORMAT_VERSION = ENGINE_VERSION;
inline constexpr uint32_t PACK_OLDEST_VERSION = 234;
inline constexpr uint32_t PACK_HEADER_SIZE = 32;
inline constexpr uint32_t PACK_ENTRY_FIXED_SIZE = 27;
inline constexpr uint8_t PACK_NAME_KEY = 0x6C;
inline constexpr uint32_t PACK_BLOCK_SIZE = 1024;
inline constexpr uint32_t PACK_MAX_ARCHIVES = 100;
inline constexpr uint32_t PACK_MAX_FILES = 200000;
inline constexpr uint32_t PACK_MAX_FOLDERS = 1000;
inline constexpr uint32_t PACK_MAX_DEPTH = 32;
inline constexpr uint32_t PACK_SEARCH_DEPTH = 1;
// Sizes above this are refused: every size is a signed 32-bit value in use.
inline constexpr uint64_t PACK_MAX_ENTRY_SIZE = 0x7FFFFFFF;

enum : uint8_t { PACK_STORED = 0, PACK_ZLIB = 1 };

// The 256-entry permutation of name lengths (its own inverse).
const uint8_t* NameLengthTable();
inline uint8_t DecodeNameLength(uint8_t b) { return NameLengthTable()[255 - b]; }
inline uint8_t EncodeNameLength(uint8_t length) { return static_cast<uint8_t>(255 - NameLengthTable()[length]); }
inline uint8_t DecodeNameByte(uint8_t s) { return static_cast<uint8_t>(~s ^ PACK_NAME_KEY); }
inline uint8_t EncodeNameByte(uint8_t c) { return static_cast<uint8_t>(~(c ^ PACK_NAME_KEY)); }

struct PackHeader {
  uint32_t version = 0;
  uint32_t entryCount = 0;
  uint32_t directorySize = 0;
};

// Parses the 32-byte header; false when the magic is not "OPF\0" or the
// bytes are short (a file that is not an archive), with *reason (when asked
// for) saying which.
bool ParsePackHeader(const uint8_t* bytes, uint64_t size, PackHeader* out, std::string* reason = nullptr);
void WritePackHeader(const PackHeader& h, uint8_t out[PACK_HEADER_SIZE]);
// The directory a header describes must lie inside an archive of
// archiveSize bytes and have room for every entry it counts (27 bytes each
// at the least). 0, or -1 with *reason (when asked for) saying which.
int CheckPackDirectory(const PackHeader& h, uint64_t archiveSize, std::string* reason = nullptr);

struct PackDirEntry {
  uint32_t nameHash = 0;
  std::string name;  // decoded, exactly as stored (CP932)
  uint8_t kind = 0;
  uint8_t compression = 0;
  uint32_t originalSize = 0;
  uint32_t storedSize = 0;
  uint64_t dataOffset = 0;
  uint32_t checkValue = 0;
  uint64_t lengthBytePosition = 0;  // from the archive start
  // Position just behind the kind byte, where the fields ReadPackEntry reads begin.
  uint64_t FieldsPosition() const { return lengthBytePosition + 1 + name.size() + 1; }
};

// Walks a directory of entryCount records that starts at archive offset 32.
// Stops at the directory's end: a record that does not fit, or a count that
// does not match, is damage. Calls visit(entry) for each record (the same
// PackDirEntry, refilled, so that a long walk does not allocate per record);
// visit returns false to stop early. Returns 0, or -1 when the directory is
// damaged, with *reason (when asked for) naming the record, its archive
// offset and the field that does not fit.
template <typename Visit>
int WalkPackDirectory(const uint8_t* dir, uint64_t dirSize, uint32_t entryCount, Visit visit,
                      std::string* reason = nullptr);

// Parses one record at dir[pos]; false when it does not fit in dirSize, with
// *reason (when asked for) naming the field that runs past the end.
bool ParsePackDirEntry(const uint8_t* dir, uint64_t dirSize, uint64_t* pos, PackDirEntry* out,
                       std::string* reason = nullptr);
// Appends the encoded record of e (its name must be 0-255 bytes).
void AppendPackDirEntry(const PackDirEntry& e, std::vector<uint8_t>* out);

// The fields behind the kind byte: compression, sizes, offset, check value.
inline constexpr uint32_t PACK_ENTRY_FIELDS_SIZE = 21;
struct PackEntryFields {
  uint8_t compression;
  uint32_t originalSize, storedSize;
  uint64_t dataOffset;
  uint32_t checkValue;
};
PackEntryFields ParsePackEntryFields(const uint8_t bytes[PACK_ENTRY_FIELDS_SIZE]);

// Builds the repair record of stored bytes (parity length 1024), or the
// empty record (P = 0) when withParity is false.
std::vector<uint8_t> BuildRepairRecord(const uint8_t* data, uint64_t size, bool withParity);
// Size of a repair record built for size bytes.
uint64_t RepairRecordSize(uint64_t size, bool withParity);

enum class RepairResult { Intact = 0, Repaired = 1, Damaged = -1 };

// Checks data against check (MurmurHash2); on a mismatch rebuilds at most one
// damaged block from the repair record (record bytes as they follow the
// stored bytes; recordSize may be more than the record). A record whose block
// count is not the data's or whose parity is shorter than 1024 cannot repair.
// Repairs happen in data. Damaged comes with *reason (when asked for): why
// the record could not make the bytes whole.
RepairResult VerifyOrRepairBytes(uint8_t* data, uint64_t size, uint32_t check, const uint8_t* record,
                                 uint64_t recordSize, std::string* reason = nullptr);

// Which blocks of data no longer match the record's CRC halves (for
// reporting damage without repairing); empty when the record has none.
std::vector<uint32_t> DamagedBlocks(const uint8_t* data, uint64_t size, const uint8_t* record, uint64_t recordSize);

// Normalises a relative path the way the engine asks for names: ASCII
// letters lower-cased (two-byte characters left alone), "/" turned into "\".
std::string PackEntryName(std::string_view cp932RelativePath);

// ---------------------------------------------------------------------------

// Puts "entry i of n at offset o: " before a record's reason.
void PlacePackDirFault(std::string* reason, uint32_t index, uint32_t entryCount, uint64_t archiveOffset);

template <typename Visit>
int WalkPackDirectory(const uint8_t* dir, uint64_t dirSize, uint32_t entryCount, Visit visit, std::string* reason) {
  uint64_t pos = 0;
  PackDirEntry e;
  for (uint32_t i = 0; i < entryCount; ++i) {
    uint64_t start = pos;
    if (!ParsePackDirEntry(dir, dirSize, &pos, &e, reason)) {
      PlacePackDirFault(reason, i, entryCount, PACK_HEADER_SIZE + start);
      return -1;
    }
    e.lengthBytePosition = PACK_HEADER_SIZE + start + 4;
    if (!visit(static_cast<const PackDirEntry&>(e))) return 0;
  }
  return 0;
}

// The stored bytes [start, end) of one entry.
struct PackDataRange {
  uint64_t start, end;
  uint32_t entry;
};
// No writer lets two entries share stored bytes; an archive whose entries do
// is built to make a few bytes expand many times over. Sorts the ranges by
// start and gives each overlap found as {the range reaching furthest before
// it, the range}, in that order: empty for a sound archive.
std::vector<std::pair<PackDataRange, PackDataRange>> FindPackOverlaps(std::vector<PackDataRange> ranges);

}  // namespace orv
