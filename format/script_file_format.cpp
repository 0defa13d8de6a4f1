// Parsers and writers of ovt.obn, ovt_list.obn and the numbered script files.
#include "format/script_file_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "format/command_table.h"

namespace orv {

// The argument block's limits, as the command table states them.
static_assert(MAX_DESCRIPTORS_PER_INSTRUCTION == static_cast<uint32_t>(MAX_INSTRUCTION_ARGUMENTS));
// Both asserts tie the file format's limits to the command table's, so a change on one side stops
// the build instead of letting files carry arguments the table cannot take.
static_assert(ARGUMENT_NUMBER_LIMIT == static_cast<uint32_t>(MAX_ARGUMENT_NUMBERS));

namespace {

// Writers report refusals as FORMAT_REFUSED, while the parsers report damage through FormatDamage.
int Refused(const char** reason, const char* text) { return FormatFailure(reason, FORMAT_REFUSED, text); }

void AppendLe32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  StoreLe32(b, v);
  out->insert(out->end(), b, b + 4);
}

// A decoded copy of one scrambled section.
std::vector<uint8_t> Unscramble(const uint8_t* section, uint64_t length, const ScriptKey& key) {
  // The XOR works on a copy, so the caller's file bytes stay scrambled.
  std::vector<uint8_t> plain(section, section + length);
  XorWithScriptKey(plain.data(), plain.size(), key);
  return plain;
}

}  // namespace

// The CRC-32 of the identifier is split most significant byte first: a CRC of 0x12345678 gives the
// key {0x12, 0x34, 0x56, 0x78}.
ScriptKey BuildScriptKey(std::string_view identifier) {
  uint32_t crc = Crc32(identifier);
  return {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
          static_cast<uint8_t>(crc)};
}

void XorWithScriptKey(uint8_t* section, uint64_t length, const ScriptKey& key) {
  // The key repeats every 4 bytes counted from the section's own start, since each section is
  // passed in on its own; XOR with the same key twice gives the input back, so the writer
  // scrambles with this same function.
  for (uint64_t k = 0; k < length; ++k) section[k] ^= key[k & 3];
}

// ---- ovt.obn -----------------------------------------------------------------

int ParseScriptIndex(const uint8_t* bytes, uint64_t size, ScriptIndexFile* out, std::string* reason) {
  CompiledHeader h;
  if (int rc = ParseCompiledHeader(bytes, size, &h, reason)) return rc;
  // In this file the record-count field holds the highest variable number, limited to 65535.
  if (h.recordCount > MAX_VARIABLE_NUMBER)
    return FormatDamage(reason, "offset 8: highest variable number %u, above 65535", h.recordCount);
  ScriptIndexFile f;
  std::memcpy(f.kindTag, h.kindTag, 4);
  f.version = h.version;
  f.highestVariable = h.recordCount;
  f.compiledWord = static_cast<int32_t>(h.kindWord);
  // Everything behind the compiled header is kept byte for byte, uninterpreted.
  f.body.assign(bytes + COMPILED_HEADER_SIZE, bytes + size);
  *out = std::move(f);
  return FORMAT_OK;
}

int BuildScriptIndex(const ScriptIndexFile& file, std::vector<uint8_t>* out, const char** reason) {
  // The same limit as the parser, so every index built parses again.
  if (file.highestVariable > MAX_VARIABLE_NUMBER) return Refused(reason, "highest variable number above 65535");
  CompiledHeader h;
  std::memcpy(h.kindTag, file.kindTag, 4);
  h.version = file.version;
  h.recordCount = file.highestVariable;
  h.kindWord = static_cast<uint32_t>(file.compiledWord);
  std::vector<uint8_t> b(COMPILED_HEADER_SIZE);
  StoreCompiledHeader(h, b.data());
  b.insert(b.end(), file.body.begin(), file.body.end());
  *out = std::move(b);
  return FORMAT_OK;
}

// ---- ovt_list.obn ------------------------------------------------------------

int ParseScriptList(const uint8_t* bytes, uint64_t size, ScriptListFile* out, std::string* reason) {
  CompiledHeader h;
  if (int rc = ParseCompiledHeader(bytes, size, &h, reason)) return rc;
  // Dividing instead of multiplying keeps the test free of overflow, and it runs before reserve,
  // so a forged count cannot ask for more memory than the file's bytes could fill.
  if (h.recordCount > (size - COMPILED_HEADER_SIZE) / SCRIPT_LIST_RECORD_FIXED_SIZE)
    return FormatDamage(reason, "offset 8: %u scripts, more than the %" PRIu64 " bytes behind the header can hold",
                        h.recordCount, size - COMPILED_HEADER_SIZE);
  ScriptListFile f;
  std::memcpy(f.kindTag, h.kindTag, 4);
  f.version = h.version;
  f.kindWord = h.kindWord;
  f.entries.reserve(h.recordCount);
  ByteReader r(bytes, size);
  r.Seek(COMPILED_HEADER_SIZE);
  for (uint32_t i = 0; i < h.recordCount; ++i) {
    const uint64_t at = r.Position();
    ScriptListEntry e;
    int32_t length;
    if (!r.I32(&e.scriptNumber) || !r.I32(&length))
      return FormatDamage(reason, "script record %u at offset %" PRIu64 ": cut short", i, at);
    // A negative length is refused before the cast to unsigned, which would turn it into a huge
    // size.
    if (length < 0 || static_cast<uint32_t>(length) > MAX_SCRIPT_NAME_LENGTH)
      return FormatDamage(reason, "script record %u at offset %" PRIu64 ": name length %d, not 0-4095", i, at, length);
    const uint8_t* name;
    if (!r.Take(static_cast<uint32_t>(length), &name))
      return FormatDamage(reason, "script record %u at offset %" PRIu64 ": its name of %d bytes runs past the end", i,
                          at, length);
    // The writer refuses the same, so names pass through a parse and build unchanged.
    if (std::memchr(name, 0, static_cast<uint32_t>(length)))
      return FormatDamage(reason, "script record %u at offset %" PRIu64 ": NUL inside its name", i, at);
    e.name.assign(reinterpret_cast<const char*>(name), static_cast<uint32_t>(length));
    // The unused bytes are kept as read, and BuildScriptList writes them back unchanged.
    if (!r.ReadBytes(e.unused, sizeof e.unused) || !r.I32(&e.scriptValue))
      return FormatDamage(reason, "script record %u at offset %" PRIu64 ": cut short", i, at);
    f.entries.push_back(std::move(e));
  }
  *out = std::move(f);
  return FORMAT_OK;
}

int BuildScriptList(const ScriptListFile& file, std::vector<uint8_t>* out, const char** reason) {
  // The count has to fit the 32-bit record-count field of the header.
  if (file.entries.size() > UINT32_MAX) return Refused(reason, "more than 2^32 - 1 scripts");
  for (const ScriptListEntry& e : file.entries) {
    // These checks mirror the parser's, so every list built parses again.
    if (e.name.size() > MAX_SCRIPT_NAME_LENGTH) return Refused(reason, "script name longer than 4095 bytes");
    if (e.name.find('\0') != std::string::npos) return Refused(reason, "NUL inside a script name");
  }
  CompiledHeader h;
  std::memcpy(h.kindTag, file.kindTag, 4);
  h.version = file.version;
  h.recordCount = static_cast<uint32_t>(file.entries.size());
  h.kindWord = file.kindWord;
  std::vector<uint8_t> b(COMPILED_HEADER_SIZE);
  StoreCompiledHeader(h, b.data());
  for (const ScriptListEntry& e : file.entries) {
    // Negative numbers are stored as their two's-complement bits through the unsigned cast; the
    // parser reads them back as the same int32.
    AppendLe32(&b, static_cast<uint32_t>(e.scriptNumber));
    AppendLe32(&b, static_cast<uint32_t>(e.name.size()));
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.insert(b.end(), e.unused, e.unused + sizeof e.unused);
    AppendLe32(&b, static_cast<uint32_t>(e.scriptValue));
  }
  *out = std::move(b);
  return FORMAT_OK;
}

// ---- ovt%05d.obn -------------------------------------------------------------

int ParseScriptFileHeader(const uint8_t* bytes, uint64_t size, ScriptFileHeader* out, std::string* reason) {
  ByteReader r(bytes, size);
  ScriptFileHeader h;
  if (!r.ReadBytes(h.kindTag, 4) || !r.U32(&h.version) || !r.U32(&h.instructionCount) || !r.U32(&h.instructionLength) ||
      !r.U32(&h.argumentLength) || !r.U32(&h.expressionLength) || !r.U32(&h.lineLength) || !r.U32(&h.unusedWord))
    return FormatDamage(reason, "the file has %" PRIu64 " bytes, fewer than the 32 of the script header", r.Size());
  // A 64-bit product, compared exactly: with 10 instructions the instruction section must be 40
  // bytes, and the line section below 40 as well.
  const uint64_t perInstruction = static_cast<uint64_t>(h.instructionCount) * SCRIPT_INSTRUCTION_SIZE;
  if (h.instructionLength != perInstruction)
    return FormatDamage(reason, "offset 12: instruction section length %u, not 4 x %u instructions",
                        h.instructionLength, h.instructionCount);
  if (h.lineLength != static_cast<uint64_t>(h.instructionCount) * SCRIPT_LINE_SIZE)
    return FormatDamage(reason, "offset 24: line section length %u, not 4 x %u instructions", h.lineLength,
                        h.instructionCount);
  // Descriptors are 12 bytes each, so 3 arguments need exactly 36 bytes.
  if (h.argumentLength % ARGUMENT_DESCRIPTOR_SIZE != 0)
    return FormatDamage(reason, "offset 16: argument section length %u, not a multiple of 12", h.argumentLength);
  // Four lengths below 2^32 each: the sum cannot overflow 64 bits.
  const uint64_t sections =
      static_cast<uint64_t>(h.instructionLength) + h.argumentLength + h.expressionLength + h.lineLength;
  // The sections may end before the file does; trailing bytes are not refused.
  if (sections > r.Remaining())
    return FormatDamage(reason,
                        "offset 32: the sections take %" PRIu64 " bytes, the file has %" PRIu64 " behind the header",
                        sections, r.Remaining());
  *out = h;
  return FORMAT_OK;
}

int ParseScriptFile(const uint8_t* bytes, uint64_t size, const ScriptKey& key, ScriptFile* out, std::string* reason) {
  ScriptFileHeader h;
  // Once the header passes, every section lies inside the image, so the pointer arithmetic below
  // stays in bounds.
  if (int rc = ParseScriptFileHeader(bytes, size, &h, reason)) return rc;
  // Filled apart and moved into *out only at the end, so every early return leaves *out as it was.
  ScriptFile f;
  std::memcpy(f.kindTag, h.kindTag, 4);
  f.version = h.version;
  f.unusedWord = h.unusedWord;
  const uint32_t count = h.instructionCount;
  const uint32_t instructionLength = h.instructionLength, argumentLength = h.argumentLength,
                 expressionLength = h.expressionLength, lineLength = h.lineLength;

  // The sections follow the header in a fixed order, instructions, arguments, expressions, lines,
  // and each is unscrambled with the key restarting at its own first byte.
  const uint8_t* at = bytes + SCRIPT_FILE_HEADER_SIZE;
  std::vector<uint8_t> instructions = Unscramble(at, instructionLength, key);
  at += instructionLength;
  std::vector<uint8_t> arguments = Unscramble(at, argumentLength, key);
  at += argumentLength;
  f.expressions = Unscramble(at, expressionLength, key);
  at += expressionLength;
  std::vector<uint8_t> lines = Unscramble(at, lineLength, key);

  const uint64_t descriptorCount = argumentLength / ARGUMENT_DESCRIPTOR_SIZE;
  uint64_t descriptorsNamed = 0;
  f.instructions.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = instructions.data() + static_cast<uint64_t>(i) * SCRIPT_INSTRUCTION_SIZE;
    ScriptInstruction& in = f.instructions[i];
    in.commandSlot = p[0];
    in.argumentCount = p[1];
    in.extraWord = LoadLe16(p + 2);
    if (in.argumentCount > MAX_DESCRIPTORS_PER_INSTRUCTION)
      return FormatDamage(reason, "instruction %u at offset %" PRIu64 ": %u arguments, more than 99", i,
                          SCRIPT_FILE_HEADER_SIZE + static_cast<uint64_t>(i) * SCRIPT_INSTRUCTION_SIZE,
                          in.argumentCount);
    // The counts must add up to exactly argumentLength / 12: instructions with 2, 0 and 1
    // arguments need 36 bytes of descriptors.
    descriptorsNamed += in.argumentCount;
  }
  if (descriptorsNamed != descriptorCount)
    return FormatDamage(reason,
                        "the instructions count %" PRIu64 " arguments, the argument section at offset %" PRIu64
                        " holds %" PRIu64,
                        descriptorsNamed, SCRIPT_FILE_HEADER_SIZE + uint64_t{instructionLength}, descriptorCount);

  f.arguments.resize(descriptorCount);
  for (uint64_t j = 0; j < descriptorCount; ++j) {
    const uint8_t* p = arguments.data() + j * ARGUMENT_DESCRIPTOR_SIZE;
    ArgumentDescriptor& d = f.arguments[j];
    d.argumentNumber = p[0];
    d.unused = p[1];
    d.expressionType = p[2];
    d.argOperator = p[3];
    d.expressionLength = LoadLe32(p + 4);
    d.expressionOffset = LoadLe32(p + 8);
    // Expression offsets and lengths are not checked here; ExpressionOf checks them against the
    // expression section when one is asked for.
    if (d.argumentNumber >= ARGUMENT_NUMBER_LIMIT)
      return FormatDamage(
          reason, "argument descriptor %" PRIu64 " at offset %" PRIu64 ": argument number %u, 128 or more", j,
          SCRIPT_FILE_HEADER_SIZE + uint64_t{instructionLength} + j * ARGUMENT_DESCRIPTOR_SIZE, d.argumentNumber);
  }

  // One little-endian int32 per instruction, the lines section having been checked to hold exactly
  // that many.
  f.lines.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    f.lines[i] = static_cast<int32_t>(LoadLe32(lines.data() + static_cast<uint64_t>(i) * SCRIPT_LINE_SIZE));

  *out = std::move(f);
  return FORMAT_OK;
}

int BuildScriptFile(const ScriptFile& file, const ScriptKey& key, std::vector<uint8_t>* out, const char** reason) {
  const uint64_t count = file.instructions.size();
  // Each refusal mirrors a check of the parser, so every image built parses again with the same
  // key.
  if (file.lines.size() != count) return Refused(reason, "line count differs from the instruction count");
  uint64_t descriptorsNamed = 0;
  for (const ScriptInstruction& in : file.instructions) {
    if (in.argumentCount > MAX_DESCRIPTORS_PER_INSTRUCTION)
      return Refused(reason, "more than 99 arguments in one instruction");
    descriptorsNamed += in.argumentCount;
  }
  if (descriptorsNamed != file.arguments.size())
    return Refused(reason, "argument counts do not add up to the descriptors");
  for (const ArgumentDescriptor& d : file.arguments)
    if (d.argumentNumber >= ARGUMENT_NUMBER_LIMIT) return Refused(reason, "argument number of 128 or more");
  const uint64_t instructionLength = count * SCRIPT_INSTRUCTION_SIZE;
  const uint64_t argumentLength = descriptorsNamed * ARGUMENT_DESCRIPTOR_SIZE;
  const uint64_t expressionLength = file.expressions.size();
  const uint64_t lineLength = count * SCRIPT_LINE_SIZE;
  // Each length has to fit its 32-bit header field.
  if (instructionLength > UINT32_MAX || argumentLength > UINT32_MAX || expressionLength > UINT32_MAX ||
      lineLength > UINT32_MAX)
    return Refused(reason, "a section longer than 4 GiB - 1");

  // A zero-filled buffer of the exact total size; every section is written in place at its final
  // offset.
  std::vector<uint8_t> b(SCRIPT_FILE_HEADER_SIZE + instructionLength + argumentLength + expressionLength + lineLength);
  uint8_t* p = b.data();
  std::memcpy(p, file.kindTag, 4);
  StoreLe32(p + 4, file.version);
  StoreLe32(p + 8, static_cast<uint32_t>(count));
  StoreLe32(p + 12, static_cast<uint32_t>(instructionLength));
  StoreLe32(p + 16, static_cast<uint32_t>(argumentLength));
  StoreLe32(p + 20, static_cast<uint32_t>(expressionLength));
  StoreLe32(p + 24, static_cast<uint32_t>(lineLength));
  StoreLe32(p + 28, file.unusedWord);

  uint8_t* section = p + SCRIPT_FILE_HEADER_SIZE;
  for (uint64_t i = 0; i < count; ++i) {
    const ScriptInstruction& in = file.instructions[i];
    uint8_t* q = section + i * SCRIPT_INSTRUCTION_SIZE;
    q[0] = in.commandSlot;
    q[1] = in.argumentCount;
    StoreLe16(q + 2, in.extraWord);
  }
  // Each section is scrambled right after it is filled, the key restarting at its own start, as
  // the parser expects.
  XorWithScriptKey(section, instructionLength, key);

  section += instructionLength;
  for (uint64_t j = 0; j < descriptorsNamed; ++j) {
    const ArgumentDescriptor& d = file.arguments[j];
    uint8_t* q = section + j * ARGUMENT_DESCRIPTOR_SIZE;
    q[0] = d.argumentNumber;
    q[1] = d.unused;
    q[2] = d.expressionType;
    q[3] = d.argOperator;
    StoreLe32(q + 4, d.expressionLength);
    StoreLe32(q + 8, d.expressionOffset);
  }
  XorWithScriptKey(section, argumentLength, key);

  section += argumentLength;
  // The copy is skipped for an empty expression section, because data() of an empty vector may be
  // null and passing null to memcpy is undefined even with a length of 0.
  if (expressionLength) std::memcpy(section, file.expressions.data(), expressionLength);
  XorWithScriptKey(section, expressionLength, key);

  section += expressionLength;
  for (uint64_t i = 0; i < count; ++i) StoreLe32(section + i * SCRIPT_LINE_SIZE, static_cast<uint32_t>(file.lines[i]));
  XorWithScriptKey(section, lineLength, key);

  *out = std::move(b);
  return FORMAT_OK;
}

bool ExpressionOf(const ScriptFile& file, const ArgumentDescriptor& d, const uint8_t** code, uint32_t* length) {
  // Summed in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and pass;
  // here it is 0x100000010 and is refused, leaving *code and *length untouched.
  uint64_t end = static_cast<uint64_t>(d.expressionOffset) + d.expressionLength;
  if (end > file.expressions.size()) return false;
  *code = file.expressions.data() + d.expressionOffset;
  *length = d.expressionLength;
  return true;
}

std::string ScriptFileName(uint32_t number) {
  char name[32];
  // %05u pads to at least five digits, so 42 gives "ovbin\ovt00042.obn"; numbers above 99999 take
  // more digits, and even ten digits fit the 32-byte buffer.
  std::snprintf(name, sizeof name, "ovbin\\ovt%05u.obn", number);
  return name;
}

}  // namespace orv
