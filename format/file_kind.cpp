// File kinds by extension.
#include "format/file_kind.h"

namespace orv {

// Only ASCII A-Z is lowered, by adding 32 on both sides, so every other byte, CP932 bytes
// included, must match exactly.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  std::string_view tail = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = tail[i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

FileKind FileKindFromName(std::string_view name) {
  // Tested in this order; the first suffix that matches decides.
  static constexpr struct {
    const char* suffix;
    FileKind kind;
  } kTable[] = {{".bmp", KIND_BMP}, {".png", KIND_PNG}, {".jpg", KIND_JPG},   {".gif", KIND_GIF}, {".psd", KIND_PSD},
                {".ocg", KIND_OCG}, {".psb", KIND_PSB}, {".webp", KIND_WEBP}, {".wav", KIND_WAV}, {".ogg", KIND_OGG}};
  // A name shorter than every suffix, an empty name included, matches no row.
  for (const auto& row : kTable)
    if (EndsWithNoCase(name, row.suffix)) return row.kind;
  // Any name without a listed suffix gives KIND_UNKNOWN, the index of "other" in kFileKindNames.
  return KIND_UNKNOWN;
}

}  // namespace orv
