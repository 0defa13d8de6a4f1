// Fuzz target: the script compiler's hand-over block. The first four input
// bytes are the record count (little-endian), the rest is the block. Every
// record of a list that builds is looked up by name and read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/byte_reader.h"
#include "engine/engine_state.h"
#include "storage/data_sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (orv::ResetEngineState(), true);
  (void)ready;
  if (size < 4) return 0;
  const uint32_t count = orv::LoadLe32(data);
  if (orv::BuildHandoverList(std::vector<uint8_t>(data + 4, data + size), count) != 0) {
    if (!orv::Storage().handover.empty()) std::abort();  // a refused block leaves no list
    return 0;
  }
  const orv::StorageState& s = orv::Storage();
  if (s.handover.size() != count) std::abort();
  for (size_t i = 0; i < s.handover.size(); ++i) {
    const orv::HandoverRecord& r = s.handover[i];
    orv::FileLocator loc;
    loc.state = orv::LOCATED_HANDOVER;
    loc.handoverIndex = static_cast<int32_t>(i);
    if (orv::ReadLocatedFile(loc, r.name) != 0 || loc.data.size() != r.size) std::abort();
    if (r.size && std::memcmp(loc.data.data(), s.handoverBlock.data() + r.offset, r.size) != 0) std::abort();
    // By name: an earlier record of the same name (any case) answers first;
    // names the lookup cannot take are skipped rather than searched on disk.
    if (r.name.empty() || r.name.size() > orv::kMaxNameLength) continue;
    if (orv::LocateFile(loc, r.name, false) != orv::LOCATED_HANDOVER || loc.handoverIndex > static_cast<int32_t>(i))
      std::abort();
  }
  return 0;
}
