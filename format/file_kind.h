// File-kind codes of the data sources: what a name's extension says it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

enum FileKind : uint8_t {
  KIND_UNKNOWN = 0,
  KIND_BMP = 1,
  KIND_PNG = 2,
  KIND_JPG = 3,
  KIND_GIF = 4,
  KIND_WAV = 5,
  KIND_OGG = 6,
  KIND_PSD = 7,
  KIND_OCG = 8,
  KIND_PSB = 9,
  KIND_WEBP = 10,
};

// ORDER FileKind: the short name of each kind, as the pack tool lists it.
inline constexpr const char* kFileKindNames[] = {"other", "bmp", "png", "jpg", "gif", "wav",
                                                 "ogg",   "psd", "ocg", "psb", "webp"};
static_assert(sizeof kFileKindNames / sizeof kFileKindNames[0] == KIND_WEBP + 1, "one name per file kind");

// The kind of a name by its extension (ASCII case ignored); 0 for others.
FileKind FileKindFromName(std::string_view name);

// True when name ends in suffix, ASCII case ignored.
bool EndsWithNoCase(std::string_view name, std::string_view suffix);

}  // namespace orv
