// The message file "ovbin\ove.obn": the title's texts of the numbered
// reports. Shared by the engine's loader and the title assembler.
//
// Layout: the compiled-file header (record count M at offset 8), then from
// offset 16 M records of {int32 message number, NUL-terminated text}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv {

inline constexpr size_t kMaxMessages = 256;

using MessageTable = std::vector<std::pair<int32_t, std::string>>;

// Parses an ove.obn image: at most 256 records are kept. 0, or -1 when the
// header or a record runs past the end of the file (the table untouched,
// *reason saying where, as the compiled-file parsers do).
int ParseMessageFile(const uint8_t* bytes, uint64_t size, MessageTable* out, std::string* reason = nullptr);
std::vector<uint8_t> BuildMessageFile(const MessageTable& messages);

}  // namespace orv
