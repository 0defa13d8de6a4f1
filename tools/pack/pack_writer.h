// Writing pack archives: every regular file under a folder, named as the
// engine asks for it, in name order, each entry's stored bytes followed by
// its repair record. The same folder always gives the same archive bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "storage/codec_bindings.h"

namespace orv::pack {

enum class CompressionChoice {
  Smaller,   // compress an entry only when that makes it smaller
  Store,     // every entry stored
  Compress,  // every entry zlib-compressed
};

struct CreateOptions {
  CompressionChoice compression = CompressionChoice::Smaller;
  int level = 9;       // zlib level 0-9
  bool repair = true;  // false: repair records with parity length 0
  // Kind bytes that differ from what the extension says, by entry name (as
  // PackEntryName gives it). The engine finds an image under its image name
  // (".png") but decodes it by the kind byte, so an .ocg image packed under
  // such a name needs KIND_OCG here. Every name must be an entry.
  std::map<std::string, uint8_t> kinds;
};

// The kind byte an entry gets: its override, else the extension's kind.
uint8_t EntryKind(const std::string& entryName, const CreateOptions& options);

using ProgressFn = std::function<void(size_t done, size_t total)>;

// Packs every regular file under folder into archivePath. The archive is
// written to a fresh temporary file beside it and renamed at the end, so a
// failed run leaves the old archive (or none) in place. Returns 0, or -1 with
// *error set; name problems are all collected, one per line. A link to a
// file is packed as that file when it stays inside folder, and refused as a
// problem when it points outside.
// Notes (skipped links and special files) go to *notes, one per line.
int CreateArchive(const std::string& folder, const std::string& archivePath, const CreateOptions& options,
                  const CodecBindings& codec, const ProgressFn& progress, std::string* notes, std::string* error);

}  // namespace orv::pack
