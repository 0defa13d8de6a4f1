// The message file ove.obn.
#include "format/message_file.h"

#include "base/byte_reader.h"
#include "format/compiled_files.h"

namespace orv {

int ParseMessageFile(const uint8_t* bytes, uint64_t size, MessageTable* out) {
  ByteReader r(bytes, size);
  uint32_t count;
  if (!r.Seek(8) || !r.U32(&count) || !r.Seek(16)) return -1;
  MessageTable table;
  for (uint32_t i = 0; i < count && table.size() < kMaxMessages; ++i) {
    int32_t number;
    std::string_view text;
    if (!r.I32(&number) || !r.CString(&text, r.Remaining())) return -1;
    table.emplace_back(number, std::string(text));
  }
  *out = std::move(table);
  return 0;
}

std::vector<uint8_t> BuildMessageFile(const MessageTable& messages) {
  std::vector<uint8_t> b(COMPILED_HEADER_SIZE, 0);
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
