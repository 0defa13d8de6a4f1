// The four data sources every relative name is looked up in — the preload
// cache, the files handed over by the script compiler, the pack archives and
// plain files under the game folder — the order they are tried in, and the
// readers that turn a found file into bytes the caller owns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum LocatedState : int8_t {
  LOCATED_NONE = 0,
  LOCATED_LOOSE = 1,
  LOCATED_PACK = 2,
  LOCATED_HANDOVER = 3,
  LOCATED_PRELOAD = 4,
};

enum SearchCode : uint8_t { SEARCH_PRELOAD = 0, SEARCH_HANDOVER = 1, SEARCH_PACK = 2, SEARCH_LOOSE = 3 };

// What a lookup found; lives on the caller's stack.
struct FileLocator {
  std::vector<uint8_t> data;  // set by the reader (a preload hit is copied at once)
  int8_t state = LOCATED_NONE;
  uint8_t kind = 0;
  int32_t packSlot = -1;
  int32_t archiveNumber = -1;
  int64_t entryPosition = 0;  // within the archive, just behind the kind byte
  int32_t handoverIndex = -1;
  int32_t preloadTable = -1;
  int32_t preloadEntry = -1;
  std::string realPath;  // loose file: the path on disk

  int32_t size() const { return static_cast<int32_t>(data.size()); }
};

// Names longer than this are never found (the engine's name buffers).
inline constexpr size_t kMaxNameLength = 260;

// The source order now in force (pack first, or loose first).
void CurrentSourceOrder(uint8_t order[4]);

// Tries the sources in order. Returns 0 not found, the located state 1-4, or
// -2 when the archive holding the entry cannot be opened. With detectKind a
// loose hit also gets its kind from the extension. The name is used exactly
// as given (lower case, "\" separators).
int LocateFile(FileLocator& loc, std::string_view name, bool detectKind);

// Reads what LocateFile found into loc.data. 0; -3 unreadable or out of
// memory; -2 a pack entry damaged beyond repair. Every failure has shown
// its message; name is used in messages.
int ReadLocatedFile(FileLocator& loc, std::string_view name);

// Locate and read with the messages of the compiled-file loaders. 0 and the
// bytes, or a negative value after the message.
int LoadDataFile(std::string_view name, std::vector<uint8_t>* out, uint8_t* kind = nullptr);

// Adds a resolved image (mode 0) or sound (mode 1) to preload table t;
// evict drops the oldest entry of a full table. 0 done or not found, -1 failed.
int AddToPreload(int32_t table, std::string_view name, int mode);

// Builds the hand-over list from the compiler's block of count records:
// u32 name length n (with its NUL), n bytes, u32 size s, s bytes. 0, or -1
// when the block is damaged (the list is then empty), with *reason (when
// asked for) naming the record, its offset in the block and the field.
int BuildHandoverList(std::vector<uint8_t> block, uint32_t count, std::string* reason = nullptr);

// Detects an archive appended to the program; sets AppendedData and
// ReleaseLayout when one is in force. Returns 1 in force, 0 not.
int DetectProgramAppendedData(const std::string& programPath);

}  // namespace orv
