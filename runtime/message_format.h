// printf-style formatting of message texts that come from data files. The
// text is data: each conversion takes the next argument of the typed list and
// renders it by the argument's real type, so a text with the wrong, missing
// or extra conversions prints something harmless instead of reading memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orv {

struct MessageArg {
  enum Kind : uint8_t { Integer, Real, Text } kind;
  int64_t integer = 0;
  double real = 0;
  std::string_view text;

  MessageArg(int v) : kind(Integer), integer(v) {}
  MessageArg(unsigned v) : kind(Integer), integer(v) {}
  MessageArg(long v) : kind(Integer), integer(v) {}
  MessageArg(long long v) : kind(Integer), integer(v) {}
  MessageArg(unsigned long v) : kind(Integer), integer(static_cast<int64_t>(v)) {}
  MessageArg(double v) : kind(Real), real(v) {}
  MessageArg(std::string_view v) : kind(Text), text(v) {}
  MessageArg(const char* v) : kind(Text), text(v ? v : "") {}
  MessageArg(const std::string& v) : kind(Text), text(v) {}
};

// Formats `format` with args. Conversions: d i u x X c s f e g, with flags,
// width and precision; the length prefixes h l ll I64 are accepted and
// ignored (every integer is 64-bit); "%%" is one "%". A conversion without an
// argument renders as nothing; an unknown conversion is copied as written.
// The result is cut at maxLength bytes (never inside a two-byte character).
std::string FormatMessage(std::string_view format, std::initializer_list<MessageArg> args, size_t maxLength = 1023);
std::string FormatMessage(std::string_view format, const MessageArg* args, size_t count, size_t maxLength = 1023);

// Cuts text to at most maxLength bytes without splitting a two-byte character.
void CutCp932(std::string* text, size_t maxLength);

}  // namespace orv
