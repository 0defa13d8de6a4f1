// Reading pack archives for the pack tool: the header and directory checked
// against the file's real size, each entry's stored bytes checked (and
// repaired in memory) and expanded, and the mapping of an untrusted entry
// name to a path that stays inside an extraction folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "platform/file.h"
#include "storage/codec_bindings.h"

namespace orv::pack {

struct OpenedArchive {
  platform::File file;
  uint64_t base = 0;  // where archive offset 0 is in the file (nonzero for an archive appended to a program)
  uint64_t size = 0;  // bytes from base to the end of the file
  PackHeader header;
  std::vector<PackDirEntry> entries;
};

// Opens path (an archive, or a program with an archive appended) and reads
// its directory. Returns 0, or -1 with *error set for a file that is not an
// archive, a version older than the engine accepts, and a directory that
// does not fit the file or whose records do not parse.
int OpenArchive(const std::string& path, OpenedArchive* out, std::string* error);

enum class EntryState {
  Intact,    // the stored bytes match the check value
  Repaired,  // they did not, and the repair record rebuilt them
  Damaged,   // unreadable: see reason
};

struct EntryCheck {
  EntryState state = EntryState::Damaged;
  std::string reason;          // for Repaired and Damaged: what was wrong
  std::vector<uint8_t> bytes;  // the original bytes, when asked for and not Damaged
  bool overCap = false;        // Damaged because its bytes would pass the output budget
};

// Checks one entry as the engine would read it, and more strictly: its
// fields against the file, the check value of the stored bytes (repairing a
// copy in memory when they differ), and for a compressed entry that it
// expands to exactly its original size. Nothing is written to the archive.
// With a budget, the original size of each entry whose bytes are produced
// (expanded, or returned for wantBytes) is taken from it first; an entry
// that does not fit is refused with overCap set, before any work.
EntryCheck CheckEntry(const OpenedArchive& archive, const PackDirEntry& entry, const CodecBindings& codec,
                      bool wantBytes, uint64_t* budget = nullptr);

// The most bytes one run of verify may expand, or of extract may write: the
// archive's own size plus 16 GiB, and never more than deflate's utmost
// 1032-fold expansion of the whole archive. An intact archive written by
// any writer stays far below it; an archive built to expand without end
// is stopped by it, whatever its shape.
inline constexpr uint64_t kOutputCapHeadroom = uint64_t{16} << 30;
inline constexpr uint64_t kOutputCapRatio = 1032;
uint64_t OutputCap(uint64_t archiveSize);
// "the output cap of N bytes (...)": the cap and how it is made, for messages.
std::string OutputCapText(uint64_t cap);

// For each entry, by its position in archive.entries, the position of an
// entry whose stored bytes overlap its own, or -1. No writer lets two entries
// share bytes; an archive that does is built to expand a few bytes many times
// over. Empty entries overlap nothing, and entries that cannot be read at all
// (too large, past the end) are left to CheckEntry. Sorted by start:
// O(n log n).
std::vector<int64_t> OverlappingEntries(const OpenedArchive& archive);

// The zlib entries the tools compress and expand with.
const CodecBindings& ZlibCodec();

// True when the entry's name hash is the one the engine looks the name up by.
bool NameHashMatches(const PackDirEntry& entry);

// The relative UTF-8 path ("/" separated) an entry name extracts to, or
// false with *error set when the name could leave the extraction folder or
// has no clean UTF-8 form: empty, absolute, empty / "." / ".." components,
// NUL bytes, bytes that are not CP932 text.
bool EntryRelativePath(const std::string& cp932Name, std::string* path, std::string* error);

}  // namespace orv::pack
