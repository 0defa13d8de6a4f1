// Shift-JIS (code page 932) character walking. Every walk over engine text
// asks IsLeadByte, so the second build's wider lead-byte range applies
// everywhere at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

enum class LeadByteVariant : uint8_t {
  Standard,  // 0x81-0x9F and 0xE0-0xFC lead a two-byte character
  Wide,      // every byte 0x81-0xFE leads (the second build)
};

// Chosen once at program entry, before any text is walked.
void SelectLeadByteVariant(LeadByteVariant v);
LeadByteVariant CurrentLeadByteVariant();

extern const bool* g_leadByteTable;
inline bool IsLeadByte(uint8_t b) { return g_leadByteTable[b]; }

// Replaces every single-byte `from` with `to` in place; the second byte of a
// two-byte character is never taken for it (0x5C is a common trail byte).
void ReplaceByteCp932(char* text, size_t length, char from, char to);
inline void ReplaceByteCp932(std::string* text, char from, char to) {
  ReplaceByteCp932(text->data(), text->size(), from, to);
}

// Lower-cases the ASCII letters A-Z in place; a lead byte carries the byte
// after it unchanged.
void AsciiLowerCp932(char* text, size_t length);
std::string AsciiLowerCp932(std::string_view text);

}  // namespace orv
