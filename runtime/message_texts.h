// The engine's own message texts (UTF-8): built-in texts win over the
// title's message file, fallbacks are used only when the file has none.
#pragma once

#include <cstdint>

namespace orv {

// The built-in text of a number, or null.
const char* BuiltInMessageText(int32_t number);
// The fallback text of a number the configuration raises, or null.
const char* FallbackMessageText(int32_t number);
// The text of a number that has none anywhere.
const char* InternalErrorText();

}  // namespace orv
