// Mounting the pack archives (search, registration, the name index with its
// update overrides) and reading their entries with check and repair.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_sources.h"

namespace orv {

// Finds and registers the archives and builds the index. 0, or -1 after
// its message (start-up then stops).
int MountPackArchives();

// Registers one archive by its recorded identity and real path. 0
// registered or ignored (not an archive); -1 refused; -2 cannot be opened.
// A refusal of an update or appended archive is a warning (fatal = false):
// the archive is left out and the title goes on.
int RegisterPackArchive(const std::string& identity, const std::string& realPath, bool fatal = true);

// Looks a name up in the index. 2 found (locator filled), 0 not found. No
// file is touched.
int FindPackEntry(FileLocator& loc, std::string_view name);

// Reads the entry the locator names: 0, -2 damaged or not expandable, -3
// cannot open, bad compression code, or out of memory.
int ReadPackEntry(FileLocator& loc, std::string_view name);

// Forgets every archive (start of mounting, and tests).
void ResetPackArchives();

// The recorded path of archive n ("" when there is none).
std::string PackArchivePath(int32_t archive);

}  // namespace orv
