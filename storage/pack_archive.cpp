// Pack archives: search, registration, index, lookup and entry reading.
#include "storage/pack_archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "base/sjis.h"
#include "format/file_kind.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "storage/storage_state.h"

namespace orv {
namespace {

StorageState& S() { return Storage(); }

// The most bytes one byte of a zlib stream can expand into.
constexpr uint64_t kZlibMaxExpansion = 1032;

// Archive n as it was opened at registration, with its length from rec.base
// to the end of the file; null when there is no such archive or the file has
// shrunk below its start.
const platform::File* HeldArchive(int32_t n, uint64_t* length) {
  StorageState& s = S();
  if (n < 0 || static_cast<size_t>(n) >= s.archives.size()) return nullptr;
  const PackArchiveRecord& rec = s.archives[n];
  if (!rec.file.IsOpen()) return nullptr;
  int64_t size = rec.file.Size();
  if (size < 0 || static_cast<uint64_t>(size) < rec.base) return nullptr;
  *length = static_cast<uint64_t>(size) - rec.base;
  return &rec.file;
}

bool ReadArchive(const platform::File& f, int32_t n, uint64_t offset, void* out, uint64_t count) {
  return f.ReadAt(S().archives[n].base + offset, out, count);
}

// "update1" ... "update9" as the archive's bare name: its number, else 0.
int UpdateNumber(std::string_view fileName) {
  std::string lower = AsciiLowerCp932(fileName);
  if (lower.size() == 11 && lower.compare(0, 6, "update") == 0 && lower[6] >= '1' && lower[6] <= '9' &&
      lower.compare(7, 4, ".opf") == 0)
    return lower[6] - '0';
  return 0;
}

// The archive search under the game folder: "." and its "pac" folder.
int SearchArchives() {
  RuntimeState& c = Runtime();
  StorageState& s = S();
  struct Folder {
    std::string identity;  // CP932 relative path, "." first
    std::string real;      // real path
    uint32_t depth;
  };
  std::vector<Folder> queue = {{".", c.GameFolderPath, 1}};
  for (size_t q = 0; q < queue.size(); ++q) {
    Folder folder = queue[q];
    for (const std::string& entry : platform::ListFolder(folder.real)) {
      std::string real = folder.real + (folder.real.back() == '/' ? "" : "/") + entry;
      std::string name = platform::Utf8ToCp932(entry);
      if (platform::IsFolder(real)) {
        if (folder.depth > PACK_SEARCH_DEPTH || AsciiLowerCp932(name) != "pac") continue;
        if (queue.size() >= PACK_MAX_FOLDERS) return ReportError(104110, true);
        if (folder.depth >= PACK_MAX_DEPTH) return ReportError(104111, true);
        queue.push_back({folder.identity + "\\" + name, real, folder.depth + 1});
        continue;
      }
      if (name.size() < 4 || !EndsWithNoCase(name, ".opf") || !platform::IsFile(real)) continue;
      std::string identity = AsciiLowerCp932(folder.identity + "\\" + name);
      if (int u = UpdateNumber(name); u != 0) {
        s.updateSlots[u - 1] = identity;
        s.updateSlotReal[u - 1] = real;
        continue;
      }
      if (RegisterPackArchive(identity, real) != 0) return -1;
    }
  }
  return 0;
}

// Finds names twice over all archives: an open-addressing table of index
// element numbers keyed by our own hash of the lower-cased name (never the
// archive's stored hash, which a damaged archive could make all equal).
class NameTable {
 public:
  explicit NameTable(uint64_t count) {
    uint64_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.assign(capacity, 0);
  }
  // The element already holding name, or -1 after recording element for it.
  int64_t FindOrAdd(std::string_view name, uint32_t element, const StorageState& s) {
    uint64_t* slot = Find(name, s);
    if (*slot != 0) return static_cast<int64_t>((*slot & 0xFFFFFFFFu) - 1);
    *slot = (uint64_t{MurmurHash2(name)} << 32) | (element + 1);
    return -1;
  }
  void Replace(std::string_view name, uint32_t element, const StorageState& s) {
    uint64_t* slot = Find(name, s);
    *slot = (*slot & ~uint64_t{0xFFFFFFFFu}) | (element + 1);
  }

 private:
  // The slot holding name, or the empty slot where it belongs. A slot keeps
  // the name's hash beside its element so most probes never touch the names.
  uint64_t* Find(std::string_view name, const StorageState& s) {
    uint32_t h = MurmurHash2(name);
    uint64_t mask = slots_.size() - 1;
    for (uint64_t i = h & mask;; i = (i + 1) & mask) {
      uint64_t held = slots_[i];
      if (held == 0) return &slots_[i];
      if (static_cast<uint32_t>(held >> 32) != h) continue;
      const PackIndexEntry& e = s.index[(held & 0xFFFFFFFFu) - 1];
      if (std::string_view(s.indexNames.data() + e.nameOffset, e.nameLength) == name) return &slots_[i];
    }
  }

  std::vector<uint64_t> slots_;
};

// Sorts (hash << 32 | element) keys by hash, keeping element order among
// equal hashes: two stable counting passes over 16 bits each.
void SortKeysByHash(std::vector<uint64_t>* keys) {
  std::vector<uint64_t> other(keys->size());
  for (int shift = 32; shift < 64; shift += 16) {
    std::vector<uint32_t> count(65537, 0);
    for (uint64_t k : *keys) ++count[((k >> shift) & 0xFFFF) + 1];
    for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    for (uint64_t k : *keys) other[count[(k >> shift) & 0xFFFF]++] = k;
    keys->swap(other);
  }
}

// A CP932 name or path as the UTF-8 of a report's detail.
std::string Shown(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

uint64_t SaturatedEnd(uint64_t start, uint64_t size) {
  uint64_t end;
  return CheckedAdd(start, size, &end) ? end : UINT64_MAX;
}

// True with *why naming the first two entries found sharing stored bytes.
bool FindOverlap(std::vector<PackDataRange> ranges, const StorageState& s, std::string* why) {
  const auto overlaps = FindPackOverlaps(std::move(ranges));
  if (overlaps.empty()) return false;
  auto named = [&](const PackDataRange& d) {
    const PackIndexEntry& e = s.index[d.entry];
    return Shown(std::string_view(s.indexNames.data() + e.nameOffset, e.nameLength)) + " (data offset " +
           std::to_string(d.start) + ", " + std::to_string(d.end - d.start) + " bytes)";
  };
  *why = "the stored bytes of " + named(overlaps[0].first) + " and " + named(overlaps[0].second) + " overlap";
  return true;
}

// Reads archive n's directory into the index.
int IndexArchive(int32_t n, NameTable* names) {
  StorageState& s = S();
  const PackArchiveRecord& rec = s.archives[n];
  uint64_t length;
  const platform::File* held = HeldArchive(n, &length);
  if (!held) return ReportError(901040, true, {rec.path});
  const platform::File& f = *held;
  auto refused = [&](const std::string& why) { return ReportErrorDetail(104120, true, {rec.path}, why); };
  uint8_t header[PACK_HEADER_SIZE];
  PackHeader h;
  std::string why;
  if (length < PACK_HEADER_SIZE)
    return refused("the archive has " + std::to_string(length) + " bytes, fewer than the 32 of its header");
  if (!ReadArchive(f, n, 0, header, sizeof header)) return refused("its header cannot be read");
  if (!ParsePackHeader(header, sizeof header, &h, &why)) return refused(why);
  // The directory must lie inside the archive and hold every entry it counts.
  if (CheckPackDirectory(h, length, &why) != 0) return refused(why);
  if (h.entryCount != rec.entryCount)
    return refused("offset 8: " + std::to_string(h.entryCount) + " entries, " + std::to_string(rec.entryCount) +
                   " when the archive was registered");
  std::vector<uint8_t> dir;
  try {
    dir.resize(h.directorySize);
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
  if (!ReadArchive(f, n, PACK_HEADER_SIZE, dir.data(), dir.size())) return refused("its directory cannot be read");

  // Names are lower-cased into the index's name pool as they come.
  int result = 0;
  std::vector<PackDataRange> ranges;  // entry: the index element
  ranges.reserve(h.entryCount);
  auto visit = [&](const PackDirEntry& e) {
    const uint32_t nameLength = static_cast<uint32_t>(e.name.size());
    uint32_t offset = static_cast<uint32_t>(s.indexNames.size());
    s.indexNames.append(e.name);  // capacity reserved: no reallocation
    char* name = s.indexNames.data() + offset;
    AsciiLowerCp932(name, nameLength);
    std::string_view lower(name, nameLength);
    if (lower == "ovbin\\ovcfg.obn") Runtime().ReleaseLayout = true;

    uint32_t element = static_cast<uint32_t>(s.index.size());
    // An entry that cannot be read at all (too large, or past the end) is
    // refused with its own reason when it is read.
    const uint64_t end = SaturatedEnd(e.dataOffset, e.storedSize);
    if (e.storedSize > 0 && e.storedSize <= PACK_MAX_ENTRY_SIZE && end <= length)
      ranges.push_back(PackDataRange{e.dataOffset, end, element});
    s.index.push_back(
        PackIndexEntry{e.nameHash, n, e.lengthBytePosition, offset, static_cast<uint16_t>(nameLength), e.kind, false});
    int64_t earlier = names->FindOrAdd(lower, element, s);
    if (earlier < 0) return true;
    if (!rec.isUpdate) {
      // The name as the archive spells it, and where it came first.
      const int32_t first = s.index[earlier].archive;
      result = ReportErrorDetail(104150, true, {e.name},
                                 first == n ? "twice in " + Shown(rec.path)
                                            : "in " + Shown(s.archives[first].path) + " and " + Shown(rec.path));
      return false;
    }
    s.index[earlier].retired = true;  // the update's copy wins
    names->Replace(lower, element, s);
    return true;
  };
  if (WalkPackDirectory(dir.data(), dir.size(), h.entryCount, visit, &why) != 0) return refused(why);
  if (result != 0) return result;
  if (FindOverlap(std::move(ranges), s, &why)) return refused(why);
  return 0;
}

}  // namespace

void ResetPackArchives() {
  StorageState& s = S();
  s.archives.clear();
  for (auto& u : s.updateSlots) u.clear();
  for (auto& u : s.updateSlotReal) u.clear();
  s.totalEntries = 0;
  s.index.clear();
  s.indexHashes.clear();
  s.indexNames.clear();
  s.mounted = false;
}

std::string PackArchivePath(int32_t archive) {
  const StorageState& s = S();
  if (archive < 0 || static_cast<size_t>(archive) >= s.archives.size()) return "";
  return s.archives[archive].path;
}

int RegisterPackArchive(const std::string& identity, const std::string& realPath, bool fatal) {
  StorageState& s = S();
  if (s.archives.size() >= PACK_MAX_ARCHIVES)
    return ReportErrorDetail(104130, fatal, {static_cast<int>(PACK_MAX_ARCHIVES)},
                             Shown(identity) + " is one too many");
  PackArchiveRecord rec;
  rec.path = identity;
  rec.realPath = realPath;
  if (Runtime().AppendedData && s.archives.empty() && identity == "<appended>") rec.base = s.appendedArchiveStart;
  std::string bare = identity.substr(identity.rfind('\\') == std::string::npos ? 0 : identity.rfind('\\') + 1);
  rec.isUpdate = UpdateNumber(bare) != 0;

  platform::File f;
  if (!f.OpenRead(realPath)) return ReportError(901040, fatal, {identity}), -2;
  uint8_t header[16];
  int64_t size = f.Size();
  PackHeader h;
  if (size < 0 || static_cast<uint64_t>(size) < rec.base + 16 || !f.ReadAt(rec.base, header, sizeof header) ||
      !ParsePackHeader(header, sizeof header, &h))
    return 0;  // not an archive: ignored
  if (h.version < PACK_OLDEST_VERSION)
    return ReportErrorDetail(104120, fatal, {identity},
                             "offset 4: format version " + std::to_string(h.version) + ", older than " +
                                 std::to_string(PACK_OLDEST_VERSION));
  if (s.totalEntries + h.entryCount > PACK_MAX_FILES)
    return ReportErrorDetail(104140, fatal, {static_cast<int>(PACK_MAX_FILES)},
                             Shown(identity) + " counts " + std::to_string(h.entryCount) + " entries, " +
                                 std::to_string(s.totalEntries) + " came before it");
  s.totalEntries += h.entryCount;
  rec.entryCount = h.entryCount;
  rec.file = std::move(f);
  s.archives.push_back(std::move(rec));
  return 0;
}

int MountPackArchives() {
  RuntimeState& c = Runtime();
  StorageState& s = S();
  ResetPackArchives();
  if (c.AppendedData) {
    RegisterPackArchive("<appended>", c.ModulePath, false);
  } else if (SearchArchives() != 0) {
    return -1;
  }
  for (int u = 0; u < 9; ++u) {
    if (s.updateSlots[u].empty()) continue;
    // A faulty update archive is left out; its message has been shown.
    RegisterPackArchive(s.updateSlots[u], s.updateSlotReal[u], false);
  }
  try {
    s.index.reserve(s.totalEntries);
    uint64_t names = 0;
    for (const auto& rec : s.archives) names += static_cast<uint64_t>(rec.entryCount) * 255;
    s.indexNames.reserve(std::min<uint64_t>(names, uint64_t{PACK_MAX_FILES} * 255));
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
  NameTable names(s.totalEntries);
  for (size_t n = 0; n < s.archives.size(); ++n)
    if (IndexArchive(static_cast<int32_t>(n), &names) != 0) return -1;
  // Sorted by hash; equal hashes keep their registration order. The sort
  // runs over 8-byte keys (hash, element) and then moves the elements once.
  std::vector<uint64_t> keys(s.index.size());
  for (size_t i = 0; i < s.index.size(); ++i) keys[i] = (uint64_t{s.index[i].hash} << 32) | i;
  SortKeysByHash(&keys);
  std::vector<PackIndexEntry> sorted(s.index.size());
  s.indexHashes.resize(s.index.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    sorted[i] = s.index[static_cast<uint32_t>(keys[i])];
    s.indexHashes[i] = sorted[i].hash;
  }
  s.index = std::move(sorted);
  s.mounted = true;
  return 0;
}

int FindPackEntry(FileLocator& loc, std::string_view name) {
  const StorageState& s = S();
  uint32_t h = MurmurHash2(name);
  auto first = std::lower_bound(s.indexHashes.begin(), s.indexHashes.end(), h);
  if (first == s.indexHashes.end() || *first != h) return 0;
  char lowered[kMaxNameLength + 1];
  if (name.size() > kMaxNameLength) return 0;
  std::memcpy(lowered, name.data(), name.size());
  AsciiLowerCp932(lowered, name.size());
  std::string_view wanted(lowered, name.size());
  for (size_t i = static_cast<size_t>(first - s.indexHashes.begin()); i < s.index.size() && s.indexHashes[i] == h;
       ++i) {
    const PackIndexEntry& e = s.index[i];
    if (e.retired || std::string_view(s.indexNames.data() + e.nameOffset, e.nameLength) != wanted) continue;
    loc.archiveNumber = e.archive;
    loc.packSlot = static_cast<int32_t>(i);
    loc.kind = e.kind;
    loc.entryPosition = static_cast<int64_t>(e.lengthBytePosition + 1 + e.nameLength + 1);
    loc.state = LOCATED_PACK;
    return LOCATED_PACK;
  }
  return 0;
}

int ReadPackEntry(FileLocator& loc, std::string_view name) {
  const std::string archivePath = PackArchivePath(loc.archiveNumber);
  uint64_t length;
  const platform::File* held = HeldArchive(loc.archiveNumber, &length);
  if (!held) return ReportError(901040, true, {archivePath}), -3;
  const platform::File& f = *held;
  auto damaged = [&](const std::string& why) { return ReportErrorDetail(104100, true, {archivePath, name}, why), -2; };
  const std::string fieldsAt = "offset " + std::to_string(loc.entryPosition);

  uint8_t raw[PACK_ENTRY_FIELDS_SIZE];
  if (loc.entryPosition < 0 ||
      !ReadArchive(f, loc.archiveNumber, static_cast<uint64_t>(loc.entryPosition), raw, sizeof raw))
    return damaged(fieldsAt + ": its directory fields cannot be read");
  PackEntryFields e = ParsePackEntryFields(raw);
  if (e.compression != PACK_STORED && e.compression != PACK_ZLIB)
    return ReportErrorDetail(901040, true, {archivePath},
                             Shown(name) + ", " + fieldsAt + ": compression code " + std::to_string(e.compression) +
                                 ", neither 0 (stored) nor 1 (zlib)"),
           -3;
  // Every size is bounded by what the archive holds. zlib expands a byte into
  // at most 1032, so a compressed entry that claims more cannot be intact; it
  // is refused before its claim is allocated (a few damaged bytes must not
  // cost gigabytes).
  const std::string sizes =
      fieldsAt + ": original size " + std::to_string(e.originalSize) + ", stored size " + std::to_string(e.storedSize);
  uint64_t end;
  if (e.originalSize > PACK_MAX_ENTRY_SIZE || e.storedSize > PACK_MAX_ENTRY_SIZE)
    return damaged(sizes + ", above 2^31 - 1");
  if (!CheckedAdd(e.dataOffset, e.storedSize, &end) || end > length)
    return damaged(sizes + " at data offset " + std::to_string(e.dataOffset) + ", past the archive's " +
                   std::to_string(length) + " bytes");
  if (e.compression == PACK_STORED && e.storedSize != e.originalSize) return damaged(sizes + ", stored uncompressed");
  if (e.compression == PACK_ZLIB && e.originalSize > uint64_t{e.storedSize} * kZlibMaxExpansion)
    return damaged(sizes + ", more than zlib can expand to");
  // The repair record follows the stored bytes; read what the archive has of it.
  uint64_t recordSize = std::min<uint64_t>(RepairRecordSize(e.storedSize, true), length - end);

  std::vector<uint8_t> out, stored, record;
  try {
    out.resize(e.originalSize);
    record.resize(recordSize);
    if (e.compression == PACK_ZLIB) stored.resize(e.storedSize);
  } catch (const std::bad_alloc&) {
    return ReportError(104030, true, {name}), -3;
  }
  const std::string dataAt = "data offset " + std::to_string(e.dataOffset);
  auto readRecord = [&]() { return ReadArchive(f, loc.archiveNumber, end, record.data(), record.size()); };
  // Checks the stored bytes and rebuilds a damaged block; Damaged with why set.
  std::string why;
  auto repair = [&](std::vector<uint8_t>* bytes) {
    if (!readRecord()) {
      why = "the stored bytes do not match their check value and their repair record cannot be read";
      return RepairResult::Damaged;
    }
    return VerifyOrRepairBytes(bytes->data(), bytes->size(), e.checkValue, record.data(), record.size(), &why);
  };

  if (e.compression == PACK_STORED) {
    if (!ReadArchive(f, loc.archiveNumber, e.dataOffset, out.data(), out.size()))
      return damaged(dataAt + ": its bytes cannot be read");
    if (MurmurHash2(out.data(), out.size()) != e.checkValue && repair(&out) == RepairResult::Damaged)
      return damaged(dataAt + ": " + why);
    loc.data = std::move(out);
    return 0;
  }

  if (!ReadArchive(f, loc.archiveNumber, e.dataOffset, stored.data(), stored.size()))
    return damaged(dataAt + ": its bytes cannot be read");
  const CodecBindings& codec = Storage().codecs.entries;
  RepairResult repaired = RepairResult::Intact;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t produced = e.originalSize;
    int r = codec.decompress(out.data(), &produced, stored.data(), e.storedSize);
    if (r == CODEC_OK) {
      if (produced != e.originalSize)  // fewer bytes than promised
        return damaged(dataAt + ": the zlib stream expands to " + std::to_string(produced) + " bytes, " +
                       std::to_string(e.originalSize) + " promised");
      loc.data = std::move(out);
      return 0;
    }
    if (r == CODEC_Z_BUF_ERROR)
      return ReportErrorDetail(900040, true, {name},
                               dataAt + ": the zlib stream expands to more than the " + std::to_string(e.originalSize) +
                                   " bytes promised"),
             -2;
    if (r != CODEC_Z_DATA_ERROR)
      return ReportErrorDetail(106010, true, {name}, dataAt + ": zlib answered " + std::to_string(r)), -2;
    if (attempt == 1) {
      why = repaired == RepairResult::Repaired ? "the zlib stream is damaged even with a block rebuilt"
                                               : "the zlib stream is damaged though its bytes match their check value";
      break;
    }
    if ((repaired = repair(&stored)) == RepairResult::Damaged) break;
  }
  return damaged(dataAt + ": " + why);
}

}  // namespace orv
