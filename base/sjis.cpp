// Lead-byte tables and CP932-aware lower-casing.
#include "base/sjis.h"

#include <array>

namespace orv {
namespace {

constexpr std::array<bool, 256> MakeTable(LeadByteVariant v) {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (v == LeadByteVariant::Wide)
      t[b] = b >= 0x81 && b <= 0xFE;
    else
      t[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  return t;
}

constexpr std::array<bool, 256> kStandard = MakeTable(LeadByteVariant::Standard);
constexpr std::array<bool, 256> kWide = MakeTable(LeadByteVariant::Wide);

}  // namespace

// Not engine state: the build variant's table, chosen once at program entry.
const bool* g_leadByteTable = kStandard.data();

void SelectLeadByteVariant(LeadByteVariant v) {
  g_leadByteTable = v == LeadByteVariant::Wide ? kWide.data() : kStandard.data();
}

LeadByteVariant CurrentLeadByteVariant() {
  return g_leadByteTable == kWide.data() ? LeadByteVariant::Wide : LeadByteVariant::Standard;
}

void ReplaceByteCp932(char* text, size_t length, char from, char to) {
  for (size_t i = 0; i < length; ++i) {
    if (IsLeadByte(static_cast<uint8_t>(text[i]))) {
      ++i;
    } else if (text[i] == from) {
      text[i] = to;
    }
  }
}

void AsciiLowerCp932(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (IsLeadByte(c)) {
      ++i;  // the trail byte is never a letter of its own
    } else if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
}

std::string AsciiLowerCp932(std::string_view text) {
  std::string s(text);
  AsciiLowerCp932(s.data(), s.size());
  return s;
}

}  // namespace orv
