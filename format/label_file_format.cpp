// Parser and writer of the label table ovl.obn.
#include "format/label_file_format.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"
#include "base/hash.h"

namespace orv {
namespace {

int Damaged(const char** reason, const char* text) { return FormatFailure(reason, FORMAT_DAMAGED, text); }
int Refused(const char** reason, const char* text) { return FormatFailure(reason, FORMAT_REFUSED, text); }

// The first bucket entry outside 0..count, or 0 when every one lies inside
// (entry 0 is the kind word and never checked).
uint32_t BucketOutside(const int32_t* buckets, uint64_t count) {
  for (uint32_t b = 1; b < LABEL_BUCKET_COUNT; ++b)
    if (buckets[b] < 0 || static_cast<uint64_t>(buckets[b]) > count) return b;
  return 0;
}

// These offsets only place faults in the report; the reader itself advances sequentially.
constexpr uint64_t kCountOffset = 8;
constexpr uint64_t kBucketsOffset = 12;

}  // namespace

// MurmurHash2 with seed 0 over the name bytes; PrepareLabelIndex stores it in each record and
// orders the records by it.
uint32_t LabelHash(std::string_view name) { return MurmurHash2(name, 0); }

int ParseLabelFile(const uint8_t* bytes, uint64_t size, LabelFile* out, const char** reason, LabelFileFault* fault) {
  ByteReader r(bytes, size);
  LabelFile f;
  uint32_t count;
  // Damage at `offset`, in label record `label` when it is one.
  auto damaged = [&](const char* text, uint64_t offset, int64_t label = -1) {
    // When the caller asks for it, the fault's place is stored as the image offset and, for a
    // record, the label's index; the reason stays a fixed text.
    if (fault) *fault = {offset, label};
    return Damaged(reason, text);
  };
  if (!r.ReadBytes(f.kindTag, 4) || !r.U32(&f.version) || !r.U32(&count))
    return damaged("shorter than the label header", 0);
  for (uint32_t b = 0; b < LABEL_BUCKET_COUNT; ++b)
    if (!r.I32(&f.labelBuckets[b])) return damaged("bucket table cut short", kBucketsOffset + 4 * b);
  // The 2^28 limit is tested first, then the count against the bytes left: each record needs at
  // least LABEL_RECORD_FIXED_SIZE bytes, so a count of 2^28 in a small file fails before reserve
  // allocates anything.
  if (count > MAX_LABEL_COUNT) return damaged("more than 2^28 labels", kCountOffset);
  if (count > r.Remaining() / LABEL_RECORD_FIXED_SIZE)
    return damaged("more labels than the bytes can hold", kCountOffset);
  // Buckets are tested only after the count is known to fit, since they are compared against it.
  if (const uint32_t b = BucketOutside(f.labelBuckets, count); b != 0)
    return damaged("bucket entry outside the label count", kBucketsOffset + 4 * b);
  f.labels.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    LabelRecord l;
    uint8_t length;
    const uint8_t* name;
    // The start of the record is kept so that any fault inside it reports where the record begins.
    const uint64_t at = r.Position();
    if (!r.U8(&length) || !r.Take(length, &name)) return damaged("label name cut short", at, i);
    // The writer refuses the same names, so whatever parses builds again unchanged.
    if (std::memchr(name, 0, length)) return damaged("NUL inside a label name", at, i);
    l.name.assign(reinterpret_cast<const char*>(name), length);
    if (!r.U32(&l.hash) || !r.I32(&l.instructionIndex) || !r.I16(&l.scriptNumber) || !r.I8(&l.blockDepth) ||
        !r.I8(&l.repeatDepth))
      return damaged("label record cut short", at, i);
    f.labels.push_back(std::move(l));
  }
  *out = std::move(f);
  return FORMAT_OK;
}

int BuildLabelFile(const LabelFile& file, std::vector<uint8_t>* out, const char** reason) {
  // Every limit is tested before the buffer is sized or allocated, so a refusal leaves *out
  // untouched.
  const uint64_t count = file.labels.size();
  if (count > MAX_LABEL_COUNT) return Refused(reason, "more than 2^28 labels");
  if (BucketOutside(file.labelBuckets, count) != 0) return Refused(reason, "bucket entry outside the label count");
  uint64_t total = LABEL_RECORDS_OFFSET;
  for (const LabelRecord& l : file.labels) {
    // The length is stored in one byte, so a longer name is refused rather than cut.
    if (l.name.size() > MAX_LABEL_NAME_LENGTH) return Refused(reason, "label name longer than 255 bytes");
    if (l.name.find('\0') != std::string::npos) return Refused(reason, "NUL inside a label name");
    // Each record costs its fixed size plus its name, so the buffer is sized exactly and nothing
    // trails the last record.
    total += LABEL_RECORD_FIXED_SIZE + l.name.size();
  }
  std::vector<uint8_t> b(total);
  uint8_t* p = b.data();
  std::memcpy(p, file.kindTag, 4);
  StoreLe32(p + 4, file.version);
  StoreLe32(p + 8, static_cast<uint32_t>(count));
  for (uint32_t k = 0; k < LABEL_BUCKET_COUNT; ++k)
    StoreLe32(p + 12 + 4 * k, static_cast<uint32_t>(file.labelBuckets[k]));
  p += LABEL_RECORDS_OFFSET;
  for (const LabelRecord& l : file.labels) {
    *p++ = static_cast<uint8_t>(l.name.size());
    if (!l.name.empty()) std::memcpy(p, l.name.data(), l.name.size());
    p += l.name.size();
    StoreLe32(p, l.hash);
    StoreLe32(p + 4, static_cast<uint32_t>(l.instructionIndex));
    StoreLe16(p + 8, static_cast<uint16_t>(l.scriptNumber));
    p[10] = static_cast<uint8_t>(l.blockDepth);
    p[11] = static_cast<uint8_t>(l.repeatDepth);
    // Each record ends with 12 fixed bytes: hash, instruction index, script number and the two
    // depth bytes, in the order the parser reads them.
    p += 12;
  }
  *out = std::move(b);
  return FORMAT_OK;
}

// Hashes are recomputed from the names, then the records are stable-sorted by hash, so labels with
// equal hashes keep their order.
void PrepareLabelIndex(LabelFile* file) {
  for (LabelRecord& l : file->labels) l.hash = LabelHash(l.name);
  std::stable_sort(file->labels.begin(), file->labels.end(),
                   [](const LabelRecord& a, const LabelRecord& b) { return a.hash < b.hash; });
  // Entry b counts the labels whose top byte is below b.
  uint64_t topCount[LABEL_BUCKET_COUNT] = {};
  for (const LabelRecord& l : file->labels) ++topCount[l.hash >> 24];
  // Each entry receives the running count before its own top byte is added; with hashes whose top
  // bytes are 0x01, 0x01 and 0x05, entries 0-1 are 0, entries 2-5 are 2, and entries 6 and up are
  // 3.
  uint64_t below = 0;
  for (uint32_t b = 0; b < LABEL_BUCKET_COUNT; ++b) {
    file->labelBuckets[b] = static_cast<int32_t>(below);
    below += topCount[b];
  }
}

}  // namespace orv
