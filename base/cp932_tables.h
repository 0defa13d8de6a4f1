// CP932 width and case correspondences: single-byte characters and their
// full-width double-byte forms, and the case of ASCII and full-width Latin
// letters. The tables in cp932_tables.cpp are generated from iconv's CP932
// mapping by scripts/gen-cp932-tables.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// Double-byte codes are lead byte * 256 + trail byte.

// The full-width code of single byte b (ASCII 0x20-0x7E, half-width
// katakana 0xA1-0xDF); 0 when it has none.
uint16_t FullWidthCode(uint8_t b);
// The single byte whose full-width form is code; 0 when there is none.
uint8_t HalfWidthByte(uint16_t code);
// The other case of a full-width Latin letter; other codes come back as
// they are.
uint16_t FullWidthUpperCode(uint16_t code);
uint16_t FullWidthLowerCode(uint16_t code);

enum class CaseRange : uint8_t {
  Ascii,         // only a-z / A-Z; double-byte characters untouched
  FullWidthToo,  // also the full-width Latin letters (the multibyte rules)
};

// Text conversions. Each walks text (length bytes, lead-byte aware through
// IsLeadByte) and writes the converted text into out with a NUL, keeping
// only whole characters within capacity - 1 bytes; returns the bytes
// written. Characters without a counterpart are copied as they are; a lead
// byte that ends the text without its trail byte is copied alone.
size_t ToFullWidth(const char* text, size_t length, char* out, size_t capacity);
size_t ToHalfWidth(const char* text, size_t length, char* out, size_t capacity);
size_t ToUpper(const char* text, size_t length, char* out, size_t capacity, CaseRange range);
size_t ToLower(const char* text, size_t length, char* out, size_t capacity, CaseRange range);

}  // namespace orv
