// The engine's own texts are written in UTF-8 in the source and shown,
// logged and compared in CP932, as every text of a title is.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace orv {

// CP932 bytes of a UTF-8 text written in the source.
inline std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace orv
