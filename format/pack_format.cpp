// Pack archive format: names, directory records, repair records.
#include "format/pack_format.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "base/sjis.h"

namespace orv {
namespace {

// Starts from the identity and swaps twelve disjoint pairs of positions, so looking a value up
// twice gives it back; DecodeNameLength and EncodeNameLength rely on that to share one table.
constexpr std::array<uint8_t, 256> MakeNameLengthTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  constexpr uint8_t kPairs[12][2] = {{3, 72},  {6, 53},  {9, 11},  {12, 16}, {13, 19}, {17, 25},
                                     {21, 27}, {28, 30}, {32, 35}, {38, 41}, {44, 47}, {46, 50}};
  for (const auto& p : kPairs) {
    uint8_t a = t[p[0]];
    t[p[0]] = t[p[1]];
    t[p[1]] = a;
  }
  return t;
}

// Built at compile time, so the pointer NameLengthTable hands out stays valid for the whole run.
constexpr std::array<uint8_t, 256> kNameLengthTable = MakeNameLengthTable();

// Pointers into the caller's record bytes, valid only while those bytes are; crcHalves holds
// blockCount little-endian u16 values and parity holds parityLength bytes.
struct RecordView {
  uint32_t parityLength = 0;
  uint32_t blockCount = 0;
  const uint8_t* crcHalves = nullptr;
  const uint8_t* parity = nullptr;
};

// Reads a repair record; false when it is cut short.
bool ParseRecord(const uint8_t* record, uint64_t recordSize, RecordView* v) {
  ByteReader r(record, recordSize);
  // A parity length of 0 is what BuildRepairRecord writes without parity, so it reads as no usable
  // record.
  if (!r.U32(&v->parityLength) || v->parityLength == 0) return false;
  if (!r.U32(&v->blockCount)) return false;
  // The count is widened before doubling, so a block count near 2^32 cannot wrap and let Take
  // accept too few bytes.
  if (!r.Take(static_cast<uint64_t>(v->blockCount) * 2, &v->crcHalves)) return false;
  return r.Take(v->parityLength, &v->parity);
}

// Rounds up: 0 bytes give 0 blocks, 1024 give 1, 1025 give 2.
uint64_t BlockCount(uint64_t size) { return (size + PACK_BLOCK_SIZE - 1) / PACK_BLOCK_SIZE; }

uint16_t BlockCrcHalf(const uint8_t* data, uint64_t size, uint64_t block) {
  uint64_t start = block * PACK_BLOCK_SIZE;
  // The last block may be short: for 2500 bytes, block 2 starts at 2048 and covers 452 bytes.
  uint64_t n = size - start < PACK_BLOCK_SIZE ? size - start : PACK_BLOCK_SIZE;
  return static_cast<uint16_t>(Crc32(data + start, static_cast<size_t>(n)) & 0xFFFF);
}

// Byte k of the parity is the XOR of byte k of every block; a short last block adds only the bytes
// it has, as if padded with zeros. All 1024 bytes are always written, all zero for empty data.
void ComputeParity(const uint8_t* data, uint64_t size, uint8_t parity[PACK_BLOCK_SIZE]) {
  std::memset(parity, 0, PACK_BLOCK_SIZE);
  for (uint64_t start = 0; start < size; start += PACK_BLOCK_SIZE) {
    uint64_t n = size - start < PACK_BLOCK_SIZE ? size - start : PACK_BLOCK_SIZE;
    for (uint64_t k = 0; k < n; ++k) parity[k] ^= data[start + k];
  }
}

}  // namespace

const uint8_t* NameLengthTable() { return kNameLengthTable.data(); }

// Only the first 16 bytes are read, so 16 is enough here although the header takes 32; the version
// is stored as found and not compared with any limit in this function.
bool ParsePackHeader(const uint8_t* bytes, uint64_t size, PackHeader* out, std::string* reason) {
  if (size < 16) {
    FormatDamage(reason, "%" PRIu64 " bytes, fewer than the 16 that begin an archive", size);
    return false;
  }
  // The four bytes compared include the NUL.
  if (std::memcmp(bytes, "OPF\0", 4) != 0) {
    FormatDamage(reason, "offset 0: no \"OPF\" mark");
    return false;
  }
  out->version = LoadLe32(bytes + 4);
  out->entryCount = LoadLe32(bytes + 8);
  out->directorySize = LoadLe32(bytes + 12);
  return true;
}

int CheckPackDirectory(const PackHeader& h, uint64_t archiveSize, std::string* reason) {
  // Clamped so that an archive shorter than its header leaves no room instead of wrapping.
  const uint64_t room = archiveSize < PACK_HEADER_SIZE ? 0 : archiveSize - PACK_HEADER_SIZE;
  if (h.directorySize > room)
    return FormatFailure(reason, -1,
                         "offset 12: a directory of %u bytes, the archive has %" PRIu64 " behind its header",
                         h.directorySize, room);
  // Widened to 64 bits so a large count cannot wrap the product; at 27 bytes each, 10 entries need
  // a directory of at least 270 bytes.
  if (static_cast<uint64_t>(h.entryCount) * PACK_ENTRY_FIXED_SIZE > h.directorySize)
    return FormatFailure(reason, -1, "offset 8: %u entries, more than a directory of %u bytes can hold", h.entryCount,
                         h.directorySize);
  return 0;
}

void WritePackHeader(const PackHeader& h, uint8_t out[PACK_HEADER_SIZE]) {
  std::memset(out, 0, PACK_HEADER_SIZE);
  std::memcpy(out, "OPF\0", 4);
  StoreLe32(out + 4, h.version);
  StoreLe32(out + 8, h.entryCount);
  StoreLe32(out + 12, h.directorySize);
}

bool ParsePackDirEntry(const uint8_t* dir, uint64_t dirSize, uint64_t* pos, PackDirEntry* out, std::string* reason) {
  auto pastTheEnd = [&](const char* what) {
    FormatDamage(reason, "%s past the end of the %" PRIu64 "-byte directory", what, dirSize);
    return false;
  };
  // A position exactly at dirSize is let through, so that the reader below names the hash as the
  // field that runs past.
  if (*pos > dirSize) return pastTheEnd("it starts");
  ByteReader r(dir + *pos, dirSize - *pos);
  uint8_t lengthByte;
  if (!r.U32(&out->nameHash) || !r.U8(&lengthByte)) return pastTheEnd("its name hash and length run");
  // The stored byte is not the length; it is decoded through the table before the name bytes are
  // taken.
  uint8_t length = DecodeNameLength(lengthByte);
  const uint8_t* name;
  if (!r.Take(length, &name)) {
    FormatDamage(reason, "its name of %u bytes runs past the end of the %" PRIu64 "-byte directory", length, dirSize);
    return false;
  }
  out->name.resize(length);
  // Each byte is unscrambled on its own, so the decoded name may hold any byte value.
  for (uint8_t i = 0; i < length; ++i) out->name[i] = static_cast<char>(DecodeNameByte(name[i]));
  if (!r.U8(&out->kind) || !r.U8(&out->compression) || !r.U32(&out->originalSize) || !r.U32(&out->storedSize) ||
      !r.U64(&out->dataOffset) || !r.U32(&out->checkValue))
    return pastTheEnd("its kind, sizes, data offset and check value run");
  *pos += r.Position();
  return true;
}

// The record's own reason is moved aside first, then the prefix is written and the old text
// appended, so the result reads prefix first; with no reason asked for, nothing happens.
void PlacePackDirFault(std::string* reason, uint32_t index, uint32_t entryCount, uint64_t archiveOffset) {
  if (!reason) return;
  std::string fault = std::move(*reason);
  FormatDamage(reason, "entry %u of %u at offset %" PRIu64 ": ", index, entryCount, archiveOffset);
  *reason += fault;
}

// Writes the 27 + L bytes ParsePackDirEntry reads, in the same order; the name's length is cast to
// one byte, hence its limit of 255.
void AppendPackDirEntry(const PackDirEntry& e, std::vector<uint8_t>* out) {
  // One 8-byte scratch buffer serves every 4- and 8-byte field; only the bytes just stored are
  // copied out.
  uint8_t fixed[8];
  StoreLe32(fixed, e.nameHash);
  out->insert(out->end(), fixed, fixed + 4);
  out->push_back(EncodeNameLength(static_cast<uint8_t>(e.name.size())));
  for (char c : e.name) out->push_back(EncodeNameByte(static_cast<uint8_t>(c)));
  out->push_back(e.kind);
  out->push_back(e.compression);
  StoreLe32(fixed, e.originalSize);
  out->insert(out->end(), fixed, fixed + 4);
  StoreLe32(fixed, e.storedSize);
  out->insert(out->end(), fixed, fixed + 4);
  StoreLe64(fixed, e.dataOffset);
  out->insert(out->end(), fixed, fixed + 8);
  StoreLe32(fixed, e.checkValue);
  out->insert(out->end(), fixed, fixed + 4);
}

// Offsets 0, 1, 5, 9 and 17 with widths 1, 4, 4, 8 and 4 add up to the 21 bytes; the kind byte is
// not among them.
PackEntryFields ParsePackEntryFields(const uint8_t bytes[PACK_ENTRY_FIELDS_SIZE]) {
  return PackEntryFields{bytes[0], LoadLe32(bytes + 1), LoadLe32(bytes + 5), LoadLe64(bytes + 9), LoadLe32(bytes + 17)};
}

// For 2500 bytes with parity: 8 + 3 x 2 + 1024 = 1038 bytes; without parity only the two zero
// words.
uint64_t RepairRecordSize(uint64_t size, bool withParity) {
  return withParity ? 8 + BlockCount(size) * 2 + PACK_BLOCK_SIZE : 8;
}

std::vector<uint8_t> BuildRepairRecord(const uint8_t* data, uint64_t size, bool withParity) {
  std::vector<uint8_t> out(RepairRecordSize(size, withParity), 0);
  // The vector is zero-filled, so the early return already holds P = 0 and N = 0.
  if (!withParity) return out;  // P = 0 and N = 0: no repair data
  uint64_t blocks = BlockCount(size);
  StoreLe32(out.data(), PACK_BLOCK_SIZE);
  StoreLe32(out.data() + 4, static_cast<uint32_t>(blocks));
  for (uint64_t b = 0; b < blocks; ++b) StoreLe16(out.data() + 8 + b * 2, BlockCrcHalf(data, size, b));
  // The parity goes right behind the N CRC halves, where ParseRecord looks for it.
  ComputeParity(data, size, out.data() + 8 + blocks * 2);
  return out;
}

RepairResult VerifyOrRepairBytes(uint8_t* data, uint64_t size, uint32_t check, const uint8_t* record,
                                 uint64_t recordSize, std::string* reason) {
  // An image that matches its check value is never touched, whatever the record holds.
  if (MurmurHash2(data, static_cast<size_t>(size)) == check) return RepairResult::Intact;
  RecordView v;
  if (!ParseRecord(record, recordSize, &v)) {
    // Tells a record whose first word is 0, written without parity, from one that is cut short;
    // this only changes the wording of *reason.
    if (recordSize >= 4 && LoadLe32(record) == 0)
      FormatDamage(reason, "the stored bytes do not match their check value and have no repair data");
    else
      FormatDamage(reason, "the stored bytes do not match their check value and their repair record is cut short");
    return RepairResult::Damaged;
  }
  // A record for other bytes, or too little parity, cannot rebuild a block.
  if (v.parityLength < PACK_BLOCK_SIZE) {
    FormatDamage(reason, "the stored bytes do not match their check value; the repair record has %u parity bytes of %u",
                 v.parityLength, PACK_BLOCK_SIZE);
    return RepairResult::Damaged;
  }
  if (v.blockCount != BlockCount(size)) {
    FormatDamage(reason,
                 "the stored bytes do not match their check value; the repair record covers %u blocks, not %" PRIu64,
                 v.blockCount, BlockCount(size));
    return RepairResult::Damaged;
  }

  uint8_t computed[PACK_BLOCK_SIZE];
  ComputeParity(data, size, computed);
  uint32_t rebuilt = 0;
  // Only blocks whose CRC half differs are rewritten, and inside them only the bytes whose column
  // parity differs from the stored one.
  for (uint64_t j = 0; j < v.blockCount; ++j) {
    if (BlockCrcHalf(data, size, j) == LoadLe16(v.crcHalves + j * 2)) continue;
    ++rebuilt;
    uint64_t start = j * PACK_BLOCK_SIZE;
    uint64_t n = size - start < PACK_BLOCK_SIZE ? size - start : PACK_BLOCK_SIZE;
    for (uint64_t k = 0; k < n; ++k) {
      if (computed[k] == v.parity[k]) continue;
      // The stored parity without every other block's byte is this block's byte.
      uint8_t byte = v.parity[k];
      // Walks column k across every block, skipping the damaged one: with 3 blocks and damage in
      // block 1 at k = 5, the byte is parity[5] ^ data[5] ^ data[2053].
      for (uint64_t other = k; other < size; other += PACK_BLOCK_SIZE)
        if (other != start + k) byte ^= data[other];
      data[start + k] = byte;
    }
  }
  // The final hash is the only proof of success: two damaged blocks, or a damaged block whose CRC
  // half still matches, leave the hash wrong and give Damaged, and any bytes rewritten on the way
  // stay rewritten in data.
  if (MurmurHash2(data, static_cast<size_t>(size)) == check) return RepairResult::Repaired;
  FormatDamage(reason,
               "the stored bytes do not match their check value; %u of their %u blocks differ from the repair record, "
               "one can be rebuilt",
               rebuilt, v.blockCount);
  return RepairResult::Damaged;
}

// The same block test as the repair, without touching data; a record that cannot be read, has no
// parity or covers another block count gives an empty list.
std::vector<uint32_t> DamagedBlocks(const uint8_t* data, uint64_t size, const uint8_t* record, uint64_t recordSize) {
  std::vector<uint32_t> damaged;
  RecordView v;
  if (!ParseRecord(record, recordSize, &v) || v.blockCount != BlockCount(size)) return damaged;
  for (uint64_t j = 0; j < v.blockCount; ++j)
    if (BlockCrcHalf(data, size, j) != LoadLe16(v.crcHalves + j * 2)) damaged.push_back(static_cast<uint32_t>(j));
  return damaged;
}

std::string PackEntryName(std::string_view cp932RelativePath) {
  std::string s(cp932RelativePath);
  ReplaceByteCp932(&s, '/', '\\');
  AsciiLowerCp932(s.data(), s.size());
  return s;
}

// Sorts its own copy of the ranges; ties on start are ordered by entry, so the result does not
// depend on the input order.
std::vector<std::pair<PackDataRange, PackDataRange>> FindPackOverlaps(std::vector<PackDataRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const PackDataRange& a, const PackDataRange& b) {
    return a.start != b.start ? a.start < b.start : a.entry < b.entry;
  });
  std::vector<std::pair<PackDataRange, PackDataRange>> found;
  // Points into the sorted copy, which is not resized inside the loop, so the pointer stays valid.
  const PackDataRange* furthest = nullptr;
  for (const PackDataRange& r : ranges) {
    // Compares with the range reaching furthest so far, not just the previous one: for A [0,100),
    // B [50,60), C [70,120) both (A,B) and (A,C) are reported, and C then becomes the furthest.
    if (furthest && r.start < furthest->end) found.emplace_back(*furthest, r);
    if (!furthest || r.end > furthest->end) furthest = &r;
  }
  return found;
}

}  // namespace orv
