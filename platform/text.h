// Conversion between the engine's Shift-JIS (CP932) bytes and the UTF-8 the
// operating system speaks. Used only at the boundary: file names, standard
// error, message boxes, window titles.
#pragma once

#include <string>
#include <string_view>

namespace orv::platform {

// Invalid or unmappable bytes become U+FFFD (to UTF-8) or '?' (to CP932);
// the conversion never fails and never stops early. Safe on any thread.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// True when the whole text converts without a replacement.
bool Utf8ToCp932Exact(std::string_view utf8, std::string* out);

}  // namespace orv::platform
