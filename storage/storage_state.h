// Storage's members of the engine state block: the data-source flags, the
// preload cache, the hand-over list, the mounted pack archives and their
// index, and the extension orders of name resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "platform/file.h"
#include "storage/codec_bindings.h"

namespace orv {

struct PreloadEntry {
  std::string name;  // resolved name (CP932, lower case, "\")
  std::vector<uint8_t> bytes;
  uint8_t kind = 0;
};

struct HandoverRecord {
  std::string name;
  uint64_t offset = 0;  // into the hand-over block
  uint32_t size = 0;
};

struct PackArchiveRecord {
  std::string path;      // recorded identity: CP932, lower case, relative ("pac\\data.opf")
  std::string realPath;  // what was opened
  // Held open from registration until the archives are reset: every read
  // goes to the file that was mounted, even when another one has since been
  // put in its place.
  platform::File file;
  uint64_t base = 0;  // archive offset 0 within the file (appended archives)
  uint32_t entryCount = 0;
  bool isUpdate = false;
};

// One element of the name index, sorted by hash. Names stay in memory so a
// lookup never touches the disk.
struct PackIndexEntry {
  uint32_t hash;
  int32_t archive;
  uint64_t lengthBytePosition;  // within the archive
  uint32_t nameOffset;          // into PackIndex names (lower-cased)
  uint16_t nameLength;
  uint8_t kind;
  bool retired;  // replaced by an update archive
};

struct StorageState {
  // The compression and image codecs, bound by start-up.
  CodecState codecs;

  // Source order switches of the compiled configuration.
  uint8_t LooseFirstDev = 0;
  uint8_t LooseFirstRelease = 0;
  uint8_t ImageExtensionOrder[7] = {};
  uint8_t SoundExtensionOrder[2] = {};

  // Preload cache: four tables of at most 512 entries, oldest first.
  static constexpr uint32_t kPreloadTables = 4;
  static constexpr uint32_t kPreloadCapacity = 512;
  std::vector<PreloadEntry> preload[kPreloadTables];

  // Files handed over by the script compiler (development mode).
  std::vector<uint8_t> handoverBlock;
  std::vector<HandoverRecord> handover;

  // Pack archives.
  std::vector<PackArchiveRecord> archives;
  std::string updateSlots[9];     // recorded identities
  std::string updateSlotReal[9];  // real paths
  uint64_t totalEntries = 0;
  std::vector<PackIndexEntry> index;
  std::vector<uint32_t> indexHashes;  // index[i].hash, for the search
  std::string indexNames;
  bool mounted = false;

  // Appended archive.
  uint64_t appendedArchiveStart = 0;
  uint32_t appendedPreviewLength = 0;
};

// Storage's section of the engine state block.
extern StorageState* g_storageSection;
inline StorageState& Storage() { return *g_storageSection; }

}  // namespace orv
