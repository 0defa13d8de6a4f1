// The byte format of the label table "ovbin\ovl.obn": every label of every
// script with its hash index. Shared by the engine's loader and the title
// assembler; conventions of the parser and writer are in
// format/compiled_files.h.
//
// Layout (little-endian):
//   0     4 bytes kind tag          4  u32 version
//   8     u32 label count N (at most 2^28; a larger count is refused)
//   12    256 x i32 LabelBuckets; entry b is the number of labels whose hash
//         has a top byte below b, i.e. the index of the first label of bucket
//         b. Entry 0 is the header's kind word: the engine reads it as 0, and
//         it is kept here as stored. Entries 1-255 lie in 0..N.
//   1036  N label records in hash order, 13 + n bytes each:
//           u8 name length n, n bytes name (CP932, not terminated, no NUL),
//           u32 hash (MurmurHash2 of the name, seed 0),
//           i32 instruction index, i16 script number,
//           i8 block depth, i8 repeat depth
// Hashes, order and buckets are kept as stored; PrepareLabelIndex computes
// them for a writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/compiled_files.h"

namespace orv {

inline constexpr char LABEL_FILE_KIND_TAG[5] = "OVL0";
inline constexpr uint32_t LABEL_BUCKET_COUNT = 256;
inline constexpr uint32_t LABEL_RECORDS_OFFSET = 12 + LABEL_BUCKET_COUNT * 4;  // 1036
inline constexpr uint32_t LABEL_RECORD_FIXED_SIZE = 13;
inline constexpr uint32_t MAX_LABEL_NAME_LENGTH = 255;
inline constexpr uint32_t MAX_LABEL_COUNT = 0x10000000;

struct LabelRecord {
  std::string name;  // CP932, no NUL
  uint32_t hash = 0;
  int32_t instructionIndex = 0;
  int16_t scriptNumber = 0;
  int8_t blockDepth = 0;
  int8_t repeatDepth = 0;
  bool operator==(const LabelRecord&) const = default;
};

struct LabelFile {
  char kindTag[4] = {'O', 'V', 'L', '0'};
  uint32_t version = ENGINE_VERSION;
  int32_t labelBuckets[LABEL_BUCKET_COUNT] = {};  // [0] is the header's kind word
  std::vector<LabelRecord> labels;                // N = labels.size()
  bool operator==(const LabelFile&) const = default;
};

// The hash the label index uses: MurmurHash2 of the name bytes, seed 0.
uint32_t LabelHash(std::string_view name);

// Where ParseLabelFile found damage: the byte offset of the field or record
// it could not take, and the number of the label record it was reading (-1
// in the header and the bucket table).
struct LabelFileFault {
  uint64_t offset = 0;
  int64_t label = -1;
};

int ParseLabelFile(const uint8_t* bytes, uint64_t size, LabelFile* out, const char** reason = nullptr,
                   LabelFileFault* fault = nullptr);
// Refused: more than 2^28 labels, a name longer than 255 bytes or holding a
// NUL, a bucket entry 1-255 outside 0..N.
int BuildLabelFile(const LabelFile& file, std::vector<uint8_t>* out, const char** reason = nullptr);

// For a writer: sets every label's hash from its name, orders the labels by
// hash (stable: equal hashes keep their order) and computes the buckets, with
// entry 0 = 0. Label numbers are positions after this ordering.
void PrepareLabelIndex(LabelFile* file);

}  // namespace orv
