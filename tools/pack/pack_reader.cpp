// Reading pack archives for the pack tool. Every field of the archive is
// untrusted: sizes and offsets are checked against the file in 64 bits
// before anything is allocated or read.
#include "tools/pack/pack_reader.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "base/sjis.h"
#include "platform/text.h"
#include "storage/appended_data.h"

namespace orv::pack {
namespace {

// Deflate never expands more than 1032 to 1 (a 258-byte match coded in two
// bits); a larger claimed size cannot be true, so it is refused before the
// output buffer is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

// The repair record behind an entry's stored bytes at archive offset
// `start`, as far as the file holds it. A record that claims more than the
// file holds is returned cut short, which the repair refuses.
std::vector<uint8_t> ReadRepairRecord(const OpenedArchive& a, uint64_t start) {
  std::vector<uint8_t> record;
  uint64_t left = a.size - start;
  uint8_t head[8];
  if (left < sizeof head || !a.file.ReadAt(a.base + start, head, sizeof head)) return record;
  uint64_t need = 8 + static_cast<uint64_t>(LoadLe32(head + 4)) * 2 + LoadLe32(head);
  if (need > left) return std::vector<uint8_t>(head, head + sizeof head);
  record.resize(static_cast<size_t>(need));
  if (!a.file.ReadAt(a.base + start, record.data(), need)) record.assign(head, head + sizeof head);
  return record;
}

std::string DescribeBlocks(const std::vector<uint32_t>& blocks, uint64_t storedSize) {
  uint64_t total = (storedSize + PACK_BLOCK_SIZE - 1) / PACK_BLOCK_SIZE;
  std::string s = blocks.size() == 1 ? "block " : "blocks ";
  for (size_t i = 0; i < blocks.size() && i < 8; ++i) s += (i ? ", " : "") + std::to_string(blocks[i] + 1);
  if (blocks.size() > 8) s += ", ...";
  return s + " of " + std::to_string(total);
}

}  // namespace

int OpenArchive(const std::string& path, OpenedArchive* out, std::string* error) {
  if (!out->file.OpenRead(path)) {
    *error = "cannot open " + path;
    return -1;
  }
  int64_t fileSize = out->file.Size();
  if (fileSize < 0) {
    *error = "cannot read " + path;
    return -1;
  }
  uint8_t head[PACK_HEADER_SIZE];
  out->base = 0;
  out->size = static_cast<uint64_t>(fileSize);
  bool isArchive = out->size >= PACK_HEADER_SIZE && out->file.ReadAt(0, head, sizeof head) &&
                   ParsePackHeader(head, sizeof head, &out->header);
  if (!isArchive) {
    // A program carrying an appended archive is read like the archive itself.
    AppendedData appended = DetectAppendedData(path);
    if (appended.present && appended.fileSize == out->size && out->size - appended.archiveStart >= PACK_HEADER_SIZE &&
        out->file.ReadAt(appended.archiveStart, head, sizeof head) &&
        ParsePackHeader(head, sizeof head, &out->header)) {
      out->base = appended.archiveStart;
      out->size -= appended.archiveStart;
      isArchive = true;
    }
  }
  if (!isArchive) {
    *error = "not a pack archive: " + path;
    return -1;
  }
  const PackHeader& h = out->header;
  if (h.version < PACK_OLDEST_VERSION) {
    *error = "archive format version " + std::to_string(h.version) + " is older than the engine reads: " + path;
    return -1;
  }
  uint64_t directoryEnd = PACK_HEADER_SIZE + static_cast<uint64_t>(h.directorySize);
  if (directoryEnd > out->size) {
    *error = "damaged directory (it runs past the end of the file): " + path;
    return -1;
  }
  if (static_cast<uint64_t>(h.entryCount) * PACK_ENTRY_FIXED_SIZE > h.directorySize) {
    *error = "damaged directory (" + std::to_string(h.entryCount) + " entries cannot fit in " +
             std::to_string(h.directorySize) + " bytes): " + path;
    return -1;
  }
  std::vector<uint8_t> directory(h.directorySize);
  if (h.directorySize > 0 && !out->file.ReadAt(out->base + PACK_HEADER_SIZE, directory.data(), h.directorySize)) {
    *error = "cannot read the directory of " + path;
    return -1;
  }
  out->entries.clear();
  out->entries.reserve(h.entryCount);
  if (WalkPackDirectory(directory.data(), directory.size(), h.entryCount, [&](const PackDirEntry& e) {
        out->entries.push_back(e);
        return true;
      }) != 0) {
    *error = "damaged directory (entry " + std::to_string(out->entries.size() + 1) + " of " +
             std::to_string(h.entryCount) + " does not parse): " + path;
    return -1;
  }
  return 0;
}

uint64_t OutputCap(uint64_t archiveSize) {
  uint64_t headroom, ratio;
  if (!CheckedAdd(archiveSize, kOutputCapHeadroom, &headroom)) headroom = UINT64_MAX;
  if (!CheckedMul(archiveSize, kOutputCapRatio, &ratio)) ratio = UINT64_MAX;
  return std::min(headroom, ratio);
}

std::string OutputCapText(uint64_t cap) {
  return "the output cap of " + std::to_string(cap) + " bytes (the archive's size plus " +
         std::to_string(kOutputCapHeadroom >> 30) + " GiB, never above " + std::to_string(kOutputCapRatio) +
         " times its size)";
}

std::vector<int64_t> OverlappingEntries(const OpenedArchive& a) {
  std::vector<PackDataRange> ranges;
  ranges.reserve(a.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const PackDirEntry& e = a.entries[i];
    // An entry that cannot be read at all (too large, or past the end) is
    // refused with its own reason by CheckEntry.
    uint64_t end;
    if (e.storedSize == 0 || e.storedSize > PACK_MAX_ENTRY_SIZE || !CheckedAdd(e.dataOffset, e.storedSize, &end) ||
        end > a.size)
      continue;
    ranges.push_back({e.dataOffset, end, static_cast<uint32_t>(i)});
  }
  // Every entry that overlaps another is marked with one it overlaps.
  std::vector<int64_t> other(a.entries.size(), -1);
  for (const auto& [furthest, r] : FindPackOverlaps(std::move(ranges))) {
    other[r.entry] = furthest.entry;
    if (other[furthest.entry] < 0) other[furthest.entry] = r.entry;
  }
  return other;
}

EntryCheck CheckEntry(const OpenedArchive& a, const PackDirEntry& e, const CodecBindings& codec, bool wantBytes,
                      uint64_t* budget) {
  EntryCheck r;
  auto damaged = [&r](std::string why) {
    r.state = EntryState::Damaged;
    r.reason = std::move(why);
    r.bytes.clear();
    return r;
  };
  bool zlib = e.compression == PACK_ZLIB;
  if (!zlib && e.compression != PACK_STORED)
    return damaged("unknown compression code " + std::to_string(e.compression));
  if (e.originalSize > PACK_MAX_ENTRY_SIZE || e.storedSize > PACK_MAX_ENTRY_SIZE)
    return damaged("size above 2^31-1 bytes");
  if (!zlib && e.storedSize != e.originalSize)
    return damaged("stored size " + std::to_string(e.storedSize) + " differs from original size " +
                   std::to_string(e.originalSize));
  uint64_t dataEnd;
  if (!CheckedAdd(e.dataOffset, e.storedSize, &dataEnd) || dataEnd > a.size)
    return damaged("data lies outside the file");
  if (zlib && e.originalSize > static_cast<uint64_t>(e.storedSize) * kMaxInflateRatio + PACK_BLOCK_SIZE)
    return damaged("original size cannot come from " + std::to_string(e.storedSize) + " compressed bytes");
  if (budget && (zlib || wantBytes)) {
    if (e.originalSize > *budget) {
      damaged("its " + std::to_string(e.originalSize) + " bytes would pass the output cap");
      r.overCap = true;
      return r;
    }
    *budget -= e.originalSize;
  }

  std::vector<uint8_t> stored(e.storedSize);
  if (e.storedSize > 0 && !a.file.ReadAt(a.base + e.dataOffset, stored.data(), e.storedSize))
    return damaged("cannot read its data");

  r.state = EntryState::Intact;
  if (MurmurHash2(stored.data(), stored.size()) != e.checkValue) {
    std::vector<uint8_t> record = ReadRepairRecord(a, dataEnd);
    std::vector<uint32_t> blocks = DamagedBlocks(stored.data(), stored.size(), record.data(), record.size());
    if (VerifyOrRepairBytes(stored.data(), stored.size(), e.checkValue, record.data(), record.size()) !=
        RepairResult::Repaired) {
      if (record.size() < 4 || LoadLe32(record.data()) == 0) return damaged("check value differs, no repair data");
      uint64_t blockCount = (stored.size() + PACK_BLOCK_SIZE - 1) / PACK_BLOCK_SIZE;
      if (record.size() < 8 || LoadLe32(record.data() + 4) != blockCount ||
          record.size() < RepairRecordSize(stored.size(), true))
        return damaged("check value differs, repair record cut short or not for this data");
      if (blocks.empty()) return damaged("check value differs, but no block fails its own check");
      return damaged("check value differs, damaged " + DescribeBlocks(blocks, stored.size()) +
                     (blocks.size() == 1 ? " (repair failed)" : ""));
    }
    r.state = EntryState::Repaired;
    r.reason = "rebuilt " + DescribeBlocks(blocks, stored.size());
  }

  if (zlib) {
    // One spare byte, so that output beyond the original size shows as an error.
    std::vector<uint8_t> expanded(static_cast<size_t>(e.originalSize) + 1);
    uint32_t length = e.originalSize + 1;
    int result = codec.decompress(expanded.data(), &length, stored.data(), e.storedSize);
    if (result != CODEC_OK || length != e.originalSize)
      return damaged(r.state == EntryState::Repaired ? "repaired data does not expand to its original size"
                                                     : "data does not expand to its original size");
    if (wantBytes) {
      expanded.resize(e.originalSize);
      r.bytes = std::move(expanded);
    }
  } else if (wantBytes) {
    r.bytes = std::move(stored);
  }
  return r;
}

// The engine hashes the name as asked for, which matches the stored name
// without regard to ASCII case.
bool NameHashMatches(const PackDirEntry& e) { return MurmurHash2(AsciiLowerCp932(e.name)) == e.nameHash; }

bool EntryRelativePath(const std::string& cp932Name, std::string* path, std::string* error) {
  if (cp932Name.empty()) {
    *error = "empty name";
    return false;
  }
  if (cp932Name.find('\0') != std::string::npos) {
    *error = "NUL byte in the name";
    return false;
  }
  // Converted first: the trail byte of a two-byte character may be 0x5C,
  // which is no separator; in UTF-8 no multi-byte character holds an ASCII byte.
  std::string utf8 = platform::Cp932ToUtf8(cp932Name);
  if (utf8.find("\xEF\xBF\xBD") != std::string::npos) {
    *error = "the name is not CP932 text";
    return false;
  }
  std::string out;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find_first_of("\\/", start);
    if (end == std::string::npos) end = utf8.size();
    std::string_view part(utf8.data() + start, end - start);
    if (part.empty()) {
      *error = start == 0 ? "absolute name" : "empty path component";
      return false;
    }
    if (part == "." || part == "..") {
      *error = "\"" + std::string(part) + "\" path component";
      return false;
    }
    if (!out.empty()) out += '/';
    out += part;
    start = end + 1;
  }
  *path = std::move(out);
  return true;
}

const CodecBindings& ZlibCodec() {
  static const CodecState state = [] {
    CodecState s;
    UnbindCodecs(&s);
    BindZlibCodec(&s);
    return s;
  }();
  return state.entries;
}

}  // namespace orv::pack
