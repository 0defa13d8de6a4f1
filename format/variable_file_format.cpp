// Parser and writer of the variable definitions ovv.obn.
#include "format/variable_file_format.h"

#include <bit>
#include <cinttypes>
#include <cstring>

#include "base/byte_reader.h"

namespace orv {
namespace {

// Every refusal of the builder goes through here: the text becomes the reason and the result is
// FORMAT_REFUSED.
int Refused(const char** reason, const char* text) { return FormatFailure(reason, FORMAT_REFUSED, text); }

// The smallest definition: no dimensions and an empty text expression.
constexpr uint32_t kSmallestDefinition = VARIABLE_DEFINITION_FIXED_SIZE + 2;

// Appends n raw bytes at the end of out; the little-endian helpers below each store into a small
// buffer and append it.
void Append(std::vector<uint8_t>* out, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  out->insert(out->end(), b, b + n);
}
void AppendLe16(std::vector<uint8_t>* out, uint16_t v) {
  uint8_t b[2];
  StoreLe16(b, v);
  Append(out, b, 2);
}
void AppendLe32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  StoreLe32(b, v);
  Append(out, b, 4);
}
void AppendLe64(std::vector<uint8_t>* out, uint64_t v) {
  uint8_t b[8];
  StoreLe64(b, v);
  Append(out, b, 8);
}

}  // namespace

// Only the initial value that the type selects is compared, so stale values in the other two
// fields do not matter. Reals are compared by bit pattern, so a NaN equals itself while 0.0 and
// -0.0 differ. A type outside 1-3 compares all three fields.
bool VariableDefinition::operator==(const VariableDefinition& o) const {
  if (scope != o.scope || category != o.category || scriptNumber != o.scriptNumber ||
      variableNumber != o.variableNumber || type != o.type || dimensions != o.dimensions)
    return false;
  switch (type) {
    case VARIABLE_INTEGER:
      return initialInteger == o.initialInteger;
    case VARIABLE_REAL:
      return std::bit_cast<uint64_t>(initialReal) == std::bit_cast<uint64_t>(o.initialReal);
    case VARIABLE_TEXT:
      return initialText == o.initialText;
    default:
      return initialInteger == o.initialInteger &&
             std::bit_cast<uint64_t>(initialReal) == std::bit_cast<uint64_t>(o.initialReal) &&
             initialText == o.initialText;
  }
}

// Everything is built in the local f and moved into *out only after the last definition is read,
// so on any damage *out is left as it was.
int ParseVariableFile(const uint8_t* bytes, uint64_t size, VariableFile* out, std::string* reason) {
  ByteReader r(bytes, size);
  VariableFile f;
  uint16_t count;
  if (!r.ReadBytes(f.kindTag, 4) || !r.U32(&f.version) || !r.U16(&count))
    return FormatDamage(reason, "the file has %" PRIu64 " bytes, fewer than the 10 of the variable header", r.Size());
  // Each definition takes at least kSmallestDefinition bytes, so a count that cannot fit in what
  // remains is refused before reserve allocates for it. Dividing instead of multiplying keeps the
  // test free of overflow.
  if (count > r.Remaining() / kSmallestDefinition)
    return FormatDamage(reason, "offset 8: %u definitions, more than the %" PRIu64 " bytes behind the header can hold",
                        count, r.Remaining());
  f.definitions.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = r.Position();
    VariableDefinition d;
    uint8_t dimensionCount;
    if (!r.I8(&d.scope) || !r.U8(&d.category) || !r.U16(&d.scriptNumber) || !r.U16(&d.variableNumber) ||
        !r.U8(&d.type) || !r.U8(&dimensionCount))
      return FormatDamage(reason, "definition %u at offset %" PRIu64 ": cut short", i, at);
    // The type is checked before anything else is read, because it decides the form of the initial
    // value: an 8-byte integer, an 8-byte real, or a text.
    if (d.type < VARIABLE_INTEGER || d.type > VARIABLE_TEXT)
      return FormatDamage(reason, "definition %u at offset %" PRIu64 ": type %u, not 1-3", i, at, d.type);
    if (dimensionCount > MAX_VARIABLE_DIMENSIONS)
      return FormatDamage(reason, "definition %u at offset %" PRIu64 ": %u dimensions, more than 8", i, at,
                          dimensionCount);
    d.dimensions.resize(dimensionCount);
    // Dimensions are signed 32-bit values taken as stored; neither their sign nor their size is
    // checked.
    for (int32_t& n : d.dimensions)
      if (!r.I32(&n))
        return FormatDamage(reason, "definition %u at offset %" PRIu64 ": its dimensions run past the end", i, at);
    bool ok;
    if (d.type == VARIABLE_INTEGER) {
      ok = r.I64(&d.initialInteger);
    } else if (d.type == VARIABLE_REAL) {
      ok = r.F64(&d.initialReal);
    } else {
      uint16_t length;
      const uint8_t* code = nullptr;
      // A text is a u16 length and then that many bytes of expression code; Take fails when fewer
      // bytes remain.
      ok = r.U16(&length) && r.Take(length, &code);
      if (ok) d.initialText.assign(code, code + length);
    }
    if (!ok)
      return FormatDamage(reason, "definition %u at offset %" PRIu64 ": its initial value runs past the end", i, at);
    f.definitions.push_back(std::move(d));
  }
  *out = std::move(f);
  return FORMAT_OK;
}

int BuildVariableFile(const VariableFile& file, std::vector<uint8_t>* out, const char** reason) {
  // Every limit is checked before any byte is written, so a refusal leaves *out untouched. The
  // count is stored in 16 bits, which is why more than 65535 definitions is refused.
  if (file.definitions.size() > MAX_VARIABLE_DEFINITIONS) return Refused(reason, "more than 65535 definitions");
  for (const VariableDefinition& d : file.definitions) {
    if (d.type < VARIABLE_INTEGER || d.type > VARIABLE_TEXT) return Refused(reason, "variable type not 1-3");
    if (d.dimensions.size() > MAX_VARIABLE_DIMENSIONS) return Refused(reason, "more than 8 dimensions");
    // The text length is stored as a u16, so anything longer than 65535 bytes would wrap.
    if (d.type == VARIABLE_TEXT && d.initialText.size() > MAX_INITIAL_TEXT_EXPRESSION)
      return Refused(reason, "text expression longer than 65535 bytes");
  }
  std::vector<uint8_t> b;
  Append(&b, file.kindTag, 4);
  AppendLe32(&b, file.version);
  AppendLe16(&b, static_cast<uint16_t>(file.definitions.size()));
  for (const VariableDefinition& d : file.definitions) {
    // The signed scope is written as its two's-complement byte, which the parser's I8 reads back
    // unchanged, for example -1 as 0xFF.
    b.push_back(static_cast<uint8_t>(d.scope));
    b.push_back(d.category);
    AppendLe16(&b, d.scriptNumber);
    AppendLe16(&b, d.variableNumber);
    b.push_back(d.type);
    b.push_back(static_cast<uint8_t>(d.dimensions.size()));
    // Each dimension is written as its 32-bit pattern, which I32 reads back as the same signed
    // value.
    for (int32_t n : d.dimensions) AppendLe32(&b, static_cast<uint32_t>(n));
    if (d.type == VARIABLE_INTEGER) {
      AppendLe64(&b, static_cast<uint64_t>(d.initialInteger));
    } else if (d.type == VARIABLE_REAL) {
      AppendLe64(&b, std::bit_cast<uint64_t>(d.initialReal));
    } else {
      AppendLe16(&b, static_cast<uint16_t>(d.initialText.size()));
      Append(&b, d.initialText.data(), d.initialText.size());
    }
  }
  *out = std::move(b);
  return FORMAT_OK;
}

}  // namespace orv
