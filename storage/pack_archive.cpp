// Pack archives: search, registration, index, lookup and entry reading.
#include "storage/pack_archive.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/byte_reader.h"
#include "core/engine_state.h"
#include "core/hash.h"
#include "core/sjis.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/text.h"
#include "script/report.h"
#include "storage/file_kind.h"

namespace orv {
namespace {

StorageState& S() { return Engine().storage; }

// The most bytes one byte of a zlib stream can expand into.
constexpr uint64_t kZlibMaxExpansion = 1032;

// Opens archive n; its archive offset 0 lies at rec.base in the file.
bool OpenArchive(int32_t n, platform::File* f, uint64_t* length) {
  StorageState& s = S();
  if (n < 0 || static_cast<size_t>(n) >= s.archives.size()) return false;
  const PackArchiveRecord& rec = s.archives[n];
  if (!f->OpenRead(rec.realPath)) return false;
  int64_t size = f->Size();
  if (size < 0 || static_cast<uint64_t>(size) < rec.base) return false;
  *length = static_cast<uint64_t>(size) - rec.base;
  return true;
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
  CoreState& c = Engine().core;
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

// Reads archive n's directory into the index.
int IndexArchive(int32_t n, std::unordered_map<std::string_view, uint32_t>* byName) {
  StorageState& s = S();
  const PackArchiveRecord& rec = s.archives[n];
  platform::File f;
  uint64_t length;
  if (!OpenArchive(n, &f, &length)) return ReportError(901040, true, {rec.path});
  uint8_t header[PACK_HEADER_SIZE];
  PackHeader h;
  if (length < PACK_HEADER_SIZE || !ReadArchive(f, n, 0, header, sizeof header) ||
      !ParsePackHeader(header, sizeof header, &h))
    return ReportError(104120, true, {rec.path});
  // The directory must lie inside the archive and hold every entry it counts.
  if (h.directorySize > length - PACK_HEADER_SIZE ||
      static_cast<uint64_t>(h.entryCount) * PACK_ENTRY_FIXED_SIZE > h.directorySize || h.entryCount != rec.entryCount)
    return ReportError(104120, true, {rec.path});
  std::vector<uint8_t> dir;
  try {
    dir.resize(h.directorySize);
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
  if (!ReadArchive(f, n, PACK_HEADER_SIZE, dir.data(), dir.size())) return ReportError(104120, true, {rec.path});

  int failure = 0;
  int r = WalkPackDirectory(dir.data(), dir.size(), h.entryCount, [&](const PackDirEntry& e) {
    std::string lower = AsciiLowerCp932(e.name);
    if (lower == "ovbin\\ovcfg.obn") Engine().core.ReleaseLayout = true;
    uint32_t offset = static_cast<uint32_t>(s.indexNames.size());
    s.indexNames += lower;  // capacity reserved: views into it stay valid
    std::string_view key(s.indexNames.data() + offset, lower.size());
    uint32_t element = static_cast<uint32_t>(s.index.size());
    s.index.push_back(PackIndexEntry{e.nameHash, n, e.lengthBytePosition, offset, static_cast<uint16_t>(lower.size()),
                                     e.kind, false});
    auto [it, inserted] = byName->emplace(key, element);
    if (!inserted) {
      if (!rec.isUpdate) {
        failure = ReportError(104150, true, {e.name});
        return false;
      }
      s.index[it->second].retired = true;  // the update's copy wins
      it->second = element;
    }
    return true;
  });
  if (failure) return -1;
  if (r != 0) return ReportError(104120, true, {rec.path});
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
  if (s.archives.size() >= PACK_MAX_ARCHIVES) return ReportError(104130, fatal, {static_cast<int>(PACK_MAX_ARCHIVES)});
  PackArchiveRecord rec;
  rec.path = identity;
  rec.realPath = realPath;
  if (Engine().core.AppendedData && s.archives.empty() && identity == "<appended>") rec.base = s.appendedArchiveStart;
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
  if (h.version < PACK_OLDEST_VERSION) return ReportError(104120, fatal, {identity});
  if (s.totalEntries + h.entryCount > PACK_MAX_FILES)
    return ReportError(104140, fatal, {static_cast<int>(PACK_MAX_FILES)});
  s.totalEntries += h.entryCount;
  rec.entryCount = h.entryCount;
  s.archives.push_back(std::move(rec));
  return 0;
}

int MountPackArchives() {
  CoreState& c = Engine().core;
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
  std::unordered_map<std::string_view, uint32_t> byName;
  byName.reserve(s.totalEntries);
  for (size_t n = 0; n < s.archives.size(); ++n)
    if (IndexArchive(static_cast<int32_t>(n), &byName) != 0) return -1;
  // Sorted by hash; equal hashes keep their registration order.
  std::stable_sort(s.index.begin(), s.index.end(),
                   [](const PackIndexEntry& a, const PackIndexEntry& b) { return a.hash < b.hash; });
  s.indexHashes.resize(s.index.size());
  for (size_t i = 0; i < s.index.size(); ++i) s.indexHashes[i] = s.index[i].hash;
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
  platform::File f;
  uint64_t length;
  if (!OpenArchive(loc.archiveNumber, &f, &length)) return ReportError(901040, true, {archivePath}), -3;
  auto damaged = [&]() { return ReportError(104100, true, {archivePath, name}), -2; };

  uint8_t raw[PACK_ENTRY_FIELDS_SIZE];
  if (loc.entryPosition < 0 ||
      !ReadArchive(f, loc.archiveNumber, static_cast<uint64_t>(loc.entryPosition), raw, sizeof raw))
    return damaged();
  PackEntryFields e = ParsePackEntryFields(raw);
  if (e.compression != PACK_STORED && e.compression != PACK_ZLIB) return ReportError(901040, true, {archivePath}), -3;
  // Every size is bounded by what the archive holds. zlib expands a byte into
  // at most 1032, so a compressed entry that claims more cannot be intact; it
  // is refused before its claim is allocated (a few damaged bytes must not
  // cost gigabytes).
  uint64_t end;
  if (e.originalSize > PACK_MAX_ENTRY_SIZE || e.storedSize > PACK_MAX_ENTRY_SIZE ||
      !CheckedAdd(e.dataOffset, e.storedSize, &end) || end > length ||
      (e.compression == PACK_STORED && e.storedSize != e.originalSize) ||
      (e.compression == PACK_ZLIB && e.originalSize > uint64_t{e.storedSize} * kZlibMaxExpansion))
    return damaged();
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
  auto readRecord = [&]() { return ReadArchive(f, loc.archiveNumber, end, record.data(), record.size()); };

  if (e.compression == PACK_STORED) {
    if (!ReadArchive(f, loc.archiveNumber, e.dataOffset, out.data(), out.size())) return damaged();
    if (MurmurHash2(out.data(), out.size()) != e.checkValue) {
      if (!readRecord() || VerifyOrRepairBytes(out.data(), out.size(), e.checkValue, record.data(), record.size()) ==
                               RepairResult::Damaged)
        return damaged();
    }
    loc.data = std::move(out);
    return 0;
  }

  if (!ReadArchive(f, loc.archiveNumber, e.dataOffset, stored.data(), stored.size())) return damaged();
  const CodecBindings& codec = Engine().codecs.entries;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t produced = e.originalSize;
    int r = codec.decompress(out.data(), &produced, stored.data(), e.storedSize);
    if (r == CODEC_OK) {
      if (produced != e.originalSize) return damaged();  // fewer bytes than promised
      loc.data = std::move(out);
      return 0;
    }
    if (r == CODEC_Z_BUF_ERROR) return ReportError(900040, true, {name}), -2;
    if (r != CODEC_Z_DATA_ERROR) return ReportError(106010, true, {name}), -2;
    if (attempt == 1 || !readRecord() ||
        VerifyOrRepairBytes(stored.data(), stored.size(), e.checkValue, record.data(), record.size()) ==
            RepairResult::Damaged)
      break;
  }
  return damaged();
}

}  // namespace orv
