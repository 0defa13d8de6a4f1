// The message file ove.obn.
#include "format/message_file.h"

#include <cinttypes>

#include "base/byte_reader.h"
#include "format/compiled_files.h"

namespace orv {

int ParseMessageFile(const uint8_t* bytes, uint64_t size, MessageTable* out, std::string* reason) {
  ByteReader r(bytes, size);
  uint32_t count;
  // Seeks past the kind tag and version to the count, then to offset 16, so an image shorter than
  // the 16-byte header fails here; the words at offsets 4 and 12 are never read.
  if (!r.Seek(8) || !r.U32(&count) || !r.Seek(16))
    return FormatFailure(reason, -1, "the file has %" PRIu64 " bytes, fewer than the 16 of its header", r.Size());
  // The table is built apart and moved into *out only after every record is read, so a failure
  // leaves *out as it was.
  MessageTable table;
  // Records past the 256th are never looked at, so damage in them goes unreported.
  for (uint32_t i = 0; i < count && table.size() < kMaxMessages; ++i) {
    const uint64_t at = r.Position();
    int32_t number;
    std::string_view text;
    if (!r.I32(&number)) return FormatFailure(reason, -1, "message %u at offset %" PRIu64 ": cut short", i, at);
    if (!r.CString(&text, r.Remaining()))
      return FormatFailure(reason, -1, "message %u at offset %" PRIu64 ": its text has no NUL before the end", i, at);
    table.emplace_back(number, std::string(text));
  }
  *out = std::move(table);
  return 0;
}

std::vector<uint8_t> BuildMessageFile(const MessageTable& messages) {
  std::vector<uint8_t> b(COMPILED_HEADER_SIZE, 0);
  // The count is the table's size cast to 32 bits and the kind word is 0; each record then gets
  // its number little-endian and its text with one NUL appended, the layout the parser reads back.
  StoreCompiledHeader(CompiledHeader{{'O', 'V', 'E', '0'}, ENGINE_VERSION, static_cast<uint32_t>(messages.size()), 0},
                      b.data());
  for (const auto& [number, text] : messages) {
    uint8_t n[4];
    StoreLe32(n, static_cast<uint32_t>(number));
    b.insert(b.end(), n, n + 4);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
  }
  return b;
}

}  // namespace orv
