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
};

// Checks one entry as the engine would read it, and more strictly: its
// fields against the file, the check value of the stored bytes (repairing a
// copy in memory when they differ), and for a compressed entry that it
// expands to exactly its original size. Nothing is written to the archive.
EntryCheck CheckEntry(const OpenedArchive& archive, const PackDirEntry& entry, const CodecBindings& codec,
                      bool wantBytes);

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
