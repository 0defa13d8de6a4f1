// Turning a script's resource name into the file that exists: the name is
// normalised, and when it has no extension of its kind the configured
// extensions are tried in order, each through every data source.
#pragma once

#include <string>
#include <string_view>

#include "storage/data_sources.h"

namespace orv {

enum ResolveMode { RESOLVE_IMAGE = 0, RESOLVE_SOUND = 1, RESOLVE_ANY = 9 };

// Normalises a relative path: "\" and "/" separate (a trail byte is never a
// separator), repeated separators collapse, "." vanishes, ".." removes the
// component before it (and nothing at the start), a leading ":" is dropped;
// the result is lower-cased with "\" separators.
std::string NormalizeResourceName(std::string_view name);

// 0 found (loc filled as by LocateFile, *outName the resolved name), 1 not
// found, -1 a source failed. Every "\" of *name becomes "/" first, as
// callers expect of their own buffer.
int ResolveResourceName(FileLocator& loc, std::string* outName, std::string* name, int mode);

}  // namespace orv
