// What every compiled data file (.obn) shares: the 16-byte common header, the
// engine version it carries, and the result convention of the parsers and
// writers of each kind. The kinds have headers of their own:
//   format/script_file_format.h    ovt.obn, ovt_list.obn, ovt%05d.obn
//   format/label_file_format.h     ovl.obn
//   format/variable_file_format.h  ovv.obn
//   format/save_folder_file.h ovsfs.dat (not an .obn, same conventions)
//
// Common header (little-endian):
//   0   4 bytes kind tag (written by the compiler; never tested)
//   4   u32 format version, ENGINE_VERSION
//   8   u32 record count of the body (its meaning depends on the kind)
//   12  u32 kind-specific word
//   16  body (numbered script files have a 32-byte header of their own)
//
// Conventions of every ParseX / BuildX pair here:
// - ParseX(bytes, size, &record, &reason) reads an untrusted image: it never
//   reads past size, does its size arithmetic in 64 bits, checks every count
//   against what the remaining bytes can hold before it reserves anything, and
//   returns 0 or FORMAT_DAMAGED. On failure the record is untouched and
//   *reason (when asked for) names the fault in a few words: which record or
//   field, at which offset from the start of the image, and the value found
//   there. Loaders pass it on as the detail of their report. (ParseLabelFile
//   still names the fault without its place.)
// - Bytes behind the last record are ignored, as the engine ignores them; the
//   writers never produce any.
// - BuildX(record, &bytes, &reason) writes the exact image, or returns
//   FORMAT_REFUSED (bytes untouched) when the record breaks a limit of the
//   format; nothing is ever cut to fit. A refusal's reason is a fixed text:
//   a record has no offset to point at. Every limit a writer enforces is also
//   one its parser enforces, so whatever parses builds again unchanged.
// - Values the layouts leave free (script numbers, depths, opcodes of the
//   compiled expressions) are kept as stored; checking them is the loaders'.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

inline constexpr uint32_t ENGINE_VERSION = 555;
inline constexpr uint32_t COMPILED_HEADER_SIZE = 16;

// Results of the parsers and writers of the compiled files.
inline constexpr int FORMAT_OK = 0;
inline constexpr int FORMAT_REFUSED = -1;  // a writer was given what the format cannot hold
inline constexpr int FORMAT_DAMAGED = -2;  // a parser met bytes that do not form the layout

// The leading 16 bytes of a compiled file.
struct CompiledHeader {
  char kindTag[4] = {};
  uint32_t version = ENGINE_VERSION;
  uint32_t recordCount = 0;
  uint32_t kindWord = 0;
  bool operator==(const CompiledHeader&) const = default;
};

// Stores text into *reason (when the caller asked for one) and returns code.
inline int FormatFailure(const char** reason, int code, const char* text) {
  if (reason) *reason = text;
  return code;
}
// The parsers' form: formats the reason (printf-style) only when the caller
// asked for one, and returns code.
int FormatFailure(std::string* reason, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with FORMAT_DAMAGED, the parsers' usual result.
int FormatDamage(std::string* reason, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads the common header; FORMAT_DAMAGED when fewer than 16 bytes.
int ParseCompiledHeader(const uint8_t* bytes, uint64_t size, CompiledHeader* out, std::string* reason = nullptr);
// Writes the 16 header bytes.
void StoreCompiledHeader(const CompiledHeader& h, uint8_t out[COMPILED_HEADER_SIZE]);

}  // namespace orv
