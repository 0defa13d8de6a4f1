// Resource name resolution by extension lists.
#include "storage/resolve.h"

#include <vector>

#include "base/sjis.h"
#include "format/file_kind.h"
#include "storage/storage_state.h"

namespace orv {
namespace {

// A name ending in one of these, in any letter case, is looked up as given and no other extension
// is tried.
constexpr const char* kImageExtensions[] = {".bmp", ".png", ".jpg", ".gif", ".psb", ".webp"};
constexpr const char* kSoundExtensions[] = {".wav", ".ogg"};
// Search-order codes 1-6 and 1-2; other codes are skipped.
constexpr const char* kImageOrderExtensions[] = {nullptr, ".png", ".bmp", ".jpg", ".gif", ".psb", ".webp"};
// Indexed by the configured code, so sound code 1 means ".ogg" and 2 means ".wav"; slot 0 is never
// read because code 0 is skipped.
constexpr const char* kSoundOrderExtensions[] = {nullptr, ".ogg", ".wav"};

bool HasExtensionOf(std::string_view name, int mode) {
  if (mode == RESOLVE_IMAGE) {
    for (const char* ext : kImageExtensions)
      if (EndsWithNoCase(name, ext)) return true;
    return false;
  }
  if (mode == RESOLVE_SOUND) {
    for (const char* ext : kSoundExtensions)
      if (EndsWithNoCase(name, ext)) return true;
    return false;
  }
  // Any other mode, RESOLVE_ANY included, counts every name as already having its extension.
  return true;
}

}  // namespace

std::string NormalizeResourceName(std::string_view name) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < name.size() && name[i] == ':') ++i;  // an absolute marker means nothing here
  // The bound is <= so the last component, or an empty one after a trailing separator, is still
  // taken; e.g. "a//b/./../c" gives parts "a", "b", then ".." drops "b", leaving "a\c".
  while (i <= name.size()) {
    size_t j = i;
    while (j < name.size() && name[j] != '/' && name[j] != '\\') {
      // A lead byte takes its trail byte with it, so a trail byte equal to '\' does not split; a
      // lead byte that ends the name stands alone.
      if (IsLeadByte(static_cast<uint8_t>(name[j])) && j + 1 < name.size()) ++j;
      ++j;
    }
    std::string_view part = name.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out.push_back('\\');
    out += parts[k];
  }
  AsciiLowerCp932(out.data(), out.size());
  return out;
}

int ResolveResourceName(FileLocator& loc, std::string* outName, std::string* name, int mode) {
  // This changes the caller's string, and it happens before the lookup on every call.
  ReplaceByteCp932(name, '\\', '/');
  std::string base = NormalizeResourceName(*name);
  if (HasExtensionOf(base, mode)) {
    int r = LocateFile(loc, base, true);
    if (r < 0) return -1;
    *outName = base;
    // LocateFile's 0 means not found, so it becomes 1, and *outName holds the name even then.
    return r == 0 ? 1 : 0;
  }
  const StorageState& s = Storage();
  const uint8_t* order = mode == RESOLVE_SOUND ? s.SoundExtensionOrder : s.ImageExtensionOrder;
  size_t count = mode == RESOLVE_SOUND ? 2 : 7;
  const char* const* table = mode == RESOLVE_SOUND ? kSoundOrderExtensions : kImageOrderExtensions;
  size_t tableSize = mode == RESOLVE_SOUND ? 3 : 7;
  for (size_t k = 0; k < count; ++k) {
    uint8_t code = order[k];
    if (code == 0 || code >= tableSize) continue;
    std::string candidate = base + table[code];
    if (candidate.size() > kMaxNameLength) return 1;  // cannot exist: too long for any source
    int r = LocateFile(loc, candidate, true);
    if (r < 0) return -1;
    // The first extension found, in configured order, wins; a sound order of {2, 1} tries ".wav"
    // before ".ogg".
    if (r > 0) {
      *outName = std::move(candidate);
      return 0;
    }
  }
  return 1;
}

}  // namespace orv
