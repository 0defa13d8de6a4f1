// Data sources: lookup order, readers, preload cache, hand-over list.
#include "storage/data_sources.h"

#include <cstring>
#include <mutex>
#include <new>

#include "base/byte_reader.h"
#include "base/sjis.h"
#include "format/file_kind.h"
#include "platform/file.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "storage/appended_data.h"
#include "storage/pack_archive.h"
#include "storage/resolve.h"
#include "storage/storage_state.h"

namespace orv {

StorageState* g_storageSection = nullptr;
namespace {

// Names of different byte lengths never match. Otherwise, only ASCII letters are compared without
// regard to case.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    // Both bytes of a two-byte character compare exactly; a lead byte that
    // ends the name stands alone and compares as itself.
    if (IsLeadByte(x) && i + 1 < a.size()) {
      // A trail byte may fall in the ASCII letter range. Comparing it exactly keeps it from being
      // case-folded as if it were a letter.
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    // Adding 32 maps A-Z to a-z. Bytes outside that range, including those above 0x7F, compare
    // unchanged.
    if (x >= 'A' && x <= 'Z') x = static_cast<uint8_t>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<uint8_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A preload hit is copied while the lock is held, so an eviction by the
// script thread can never free bytes another thread is still copying.
int LocatePreload(FileLocator& loc, std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  // Tables are searched in index order, and the first match wins. A name cached in two tables is
  // found in the lower-numbered one.
  for (int32_t t = 0; t < static_cast<int32_t>(StorageState::kPreloadTables); ++t) {
    const auto& table = Storage().preload[t];
    for (size_t i = 0; i < table.size(); ++i) {
      if (!SameNameNoCase(table[i].name, name)) continue;
      try {
        loc.data = table[i].bytes;
      } catch (const std::bad_alloc&) {
        loc.data.clear();
      }
      // The table and entry are recorded so that AddToPreload can move this entry instead of
      // reading the file again.
      loc.state = LOCATED_PRELOAD;
      loc.preloadTable = t;
      loc.preloadEntry = static_cast<int32_t>(i);
      loc.kind = table[i].kind;
      return LOCATED_PRELOAD;
    }
  }
  return 0;
}

int LocateHandover(FileLocator& loc, std::string_view name) {
  const auto& list = Storage().handover;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!SameNameNoCase(list[i].name, name)) continue;
    // Only the index is recorded; ReadHandover copies the bytes later. The kind is 0 because
    // hand-over records carry no kind.
    loc.state = LOCATED_HANDOVER;
    loc.handoverIndex = static_cast<int32_t>(i);
    loc.kind = 0;
    return LOCATED_HANDOVER;
  }
  return 0;
}

int LocateLoose(FileLocator& loc, std::string_view name, bool detectKind) {
  std::string real;
  // Relative to the current folder: the game folder, or the project folder
  // the compiler link made current.
  if (!platform::ResolvePath(".", name, &real) || !platform::IsFile(real)) return 0;
  loc.state = LOCATED_LOOSE;
  loc.realPath = std::move(real);
  // Without detectKind, kind stays at the 0 that LocateFile set.
  if (detectKind) loc.kind = FileKindFromName(name);
  return LOCATED_LOOSE;
}

int ReadLoose(FileLocator& loc, std::string_view name) {
  platform::File f;
  if (!f.OpenRead(loc.realPath)) return ReportError(104010, true, {name}), -3;
  int64_t size = f.Size();
  // A negative size, or one above PACK_MAX_ENTRY_SIZE, gets the same out-of-memory message 104030
  // as a failed allocation.
  if (size < 0 || static_cast<uint64_t>(size) > PACK_MAX_ENTRY_SIZE) return ReportError(104030, true, {name}), -3;
  try {
    loc.data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return ReportError(104030, true, {name}), -3;
  }
  // A zero-length file yields empty data and success without any read.
  if (size > 0 && !f.ReadAt(0, loc.data.data(), static_cast<uint64_t>(size))) {
    loc.data.clear();
    return -3;  // a short read: the file changed under us
  }
  return 0;
}

int ReadHandover(FileLocator& loc, std::string_view name) {
  const StorageState& s = Storage();
  // BuildHandoverList can rebuild the list between lookup and read, so the index is checked again.
  // The offset and size need no check, because only records that lie inside the block were stored.
  if (loc.handoverIndex < 0 || static_cast<size_t>(loc.handoverIndex) >= s.handover.size()) return -3;
  const HandoverRecord& r = s.handover[loc.handoverIndex];
  try {
    loc.data.assign(s.handoverBlock.begin() + static_cast<std::ptrdiff_t>(r.offset),
                    s.handoverBlock.begin() + static_cast<std::ptrdiff_t>(r.offset + r.size));
  } catch (const std::bad_alloc&) {
    return ReportError(104030, true, {name}), -3;
  }
  return 0;
}

}  // namespace

void CurrentSourceOrder(uint8_t order[4]) {
  const RuntimeState& c = Runtime();
  const StorageState& s = Storage();
  bool looseFirst =
      !c.AppendedData && ((!c.ReleaseLayout && s.LooseFirstDev) || (c.ReleaseLayout && s.LooseFirstRelease));
  order[0] = SEARCH_PRELOAD;
  order[1] = SEARCH_HANDOVER;
  order[2] = looseFirst ? SEARCH_LOOSE : SEARCH_PACK;
  order[3] = looseFirst ? SEARCH_PACK : SEARCH_LOOSE;
}

int LocateFile(FileLocator& loc, std::string_view name, bool detectKind) {
  // The state, kind and data are reset so that a reused locator keeps nothing from an earlier
  // lookup.
  loc.state = LOCATED_NONE;
  loc.kind = 0;
  loc.data.clear();
  // An empty name, or one longer than 260 bytes, is simply not found and returns 0.
  if (name.empty() || name.size() > kMaxNameLength) return 0;
  uint8_t order[4];
  CurrentSourceOrder(order);
  for (uint8_t code : order) {
    int r = 0;
    switch (code) {
      case SEARCH_PRELOAD:
        r = LocatePreload(loc, name);
        break;
      case SEARCH_HANDOVER:
        r = LocateHandover(loc, name);
        break;
      case SEARCH_PACK:
        r = FindPackEntry(loc, name);
        break;
      case SEARCH_LOOSE:
        r = LocateLoose(loc, name, detectKind);
        break;
    }
    // Any nonzero result stops the search, so later sources are not tried.
    if (r != 0) return r;
  }
  return 0;
}

int ReadLocatedFile(FileLocator& loc, std::string_view name) {
  switch (loc.state) {
    case LOCATED_LOOSE:
      return ReadLoose(loc, name);
    case LOCATED_PACK:
      return ReadPackEntry(loc, name);
    case LOCATED_HANDOVER:
      return ReadHandover(loc, name);
    case LOCATED_PRELOAD:
      return 0;  // copied by the lookup
    // LOCATED_NONE, or any unknown state, gives -3.
    default:
      return -3;
  }
}

int LoadDataFile(std::string_view name, std::vector<uint8_t>* out, uint8_t* kind) {
  FileLocator loc;
  int r = LocateFile(loc, name, false);
  // Each locate result gets its own loader message: 0 is not found (104060), -1 is not openable
  // (104010), and -2 names the archive rather than the file.
  if (r == 0) return ReportError(104060, true, {name}), -1;
  if (r == -1) return ReportError(104010, true, {name}), -1;
  if (r == -2) return ReportError(901040, true, {PackArchivePath(loc.archiveNumber)}), -2;
  if (r < 0) return r;
  // A failed read has already shown its message, so only its code is passed on.
  if (int read = ReadLocatedFile(loc, name); read != 0) return read;
  *out = std::move(loc.data);
  if (kind) *kind = loc.kind;
  return 0;
}

int AddToPreload(int32_t table, std::string_view name, int mode) {
  if (table < 0 || table >= static_cast<int32_t>(StorageState::kPreloadTables)) return -1;
  std::string work(name);
  std::string resolved;
  FileLocator loc;
  // Mode 1 resolves as a sound, and any other mode as an image.
  int r = ResolveResourceName(loc, &resolved, &work, mode == 1 ? RESOLVE_SOUND : RESOLVE_IMAGE);
  if (r < 0) return -1;
  if (r == 1) return 0;  // not found: nothing added

  // The lock is held for the rest of the update, so that LocatePreload on other threads never sees
  // a half-changed table.
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  auto& entries = Storage().preload[table];
  if (loc.state == LOCATED_PRELOAD && loc.preloadTable == table && loc.preloadEntry >= 0 &&
      static_cast<size_t>(loc.preloadEntry) < entries.size()) {
    // Already cached here: it becomes the newest entry without a new read.
    PreloadEntry moved = std::move(entries[loc.preloadEntry]);
    // The entry is erased and appended again so that it lands at the newest end. Eviction takes
    // from the front, which keeps each table ordered from oldest to newest.
    entries.erase(entries.begin() + loc.preloadEntry);
    moved.name = resolved;
    entries.push_back(std::move(moved));
    return 0;
  }
  // A preload hit from another table already had its bytes copied by the lookup, so this read
  // returns 0 and that copy is added here.
  if (ReadLocatedFile(loc, resolved) != 0) return -1;
  // A full table drops its first entry, the oldest one.
  if (entries.size() >= StorageState::kPreloadCapacity) entries.erase(entries.begin());
  entries.push_back(PreloadEntry{resolved, std::move(loc.data), loc.kind});
  return 0;
}

int BuildHandoverList(std::vector<uint8_t> block, uint32_t count, std::string* reason) {
  StorageState& s = Storage();
  // The list and block are cleared first, so any refusal below leaves the list empty.
  s.handover.clear();
  s.handoverBlock.clear();
  std::vector<HandoverRecord> list;
  ByteReader r(block.data(), block.size());
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = r.Position();
    auto refused = [&](const std::string& what) {
      if (reason) *reason = "record " + std::to_string(i) + " at offset " + std::to_string(at) + ": " + what;
      return -1;
    };
    uint32_t nameLength, size;
    const uint8_t* name;
    if (!r.U32(&nameLength)) return refused("cut short");
    // A name length of 0 cannot include the required NUL.
    if (nameLength == 0) return refused("name length 0");
    if (!r.Take(nameLength, &name)) return refused("its name runs past the end of the block");
    // The name's length counts its NUL, which must be there and be the only one.
    if (name[nameLength - 1] != 0) return refused("its name does not end in a NUL");
    // For example, "a.txt" is stored with length 6. Byte 5 must be the NUL, and bytes 0-4 must
    // contain none.
    if (std::memchr(name, 0, nameLength - 1) != nullptr) return refused("NUL inside its name");
    if (!r.U32(&size)) return refused("its size runs past the end of the block");
    if (size > PACK_MAX_ENTRY_SIZE) return refused("size " + std::to_string(size) + ", above 2^31 - 1");
    // The data starts right after the size field. Skip then confirms that all of its bytes lie
    // inside the block.
    uint64_t offset = r.Position();
    if (!r.Skip(size)) return refused("its " + std::to_string(size) + " bytes run past the end of the block");
    list.push_back(HandoverRecord{std::string(reinterpret_cast<const char*>(name), nameLength - 1), offset, size});
  }
  // The block and list are installed only after all count records have parsed. Bytes beyond the
  // last record are not examined.
  s.handoverBlock = std::move(block);
  s.handover = std::move(list);
  return 0;
}

int DetectProgramAppendedData(const std::string& programPath) {
  AppendedData d = DetectAppendedData(programPath);
  StorageState& s = Storage();
  RuntimeState& c = Runtime();
  // Without appended data, neither state is touched.
  if (!d.present) return 0;
  s.appendedArchiveStart = d.archiveStart;
  s.appendedPreviewLength = d.previewLength;
  c.AppendedData = true;
  // ReleaseLayout is forced on together with AppendedData. AppendedData alone already makes
  // CurrentSourceOrder put the pack before loose files.
  c.ReleaseLayout = true;
  return 1;
}

}  // namespace orv
