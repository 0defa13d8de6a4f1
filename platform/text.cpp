// CP932 <-> UTF-8 through iconv, with one converter pair per thread.
#include "platform/text.h"

#include <errno.h>
#include <iconv.h>

namespace orv::platform {
namespace {

struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter(const char* to, const char* from) { cd = iconv_open(to, from); }
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// How many input bytes the character iconv refused at p spans (left > 0), so
// one replacement stands for one character and reading resumes at the next.
using RefusedSpan = size_t (*)(const unsigned char* p, size_t left);

// A lead byte with a trail byte is one character even when unassigned;
// skipping only the lead would read its trail byte as a lead of its own
// and swallow the character after it.
size_t Cp932RefusedSpan(const unsigned char* p, size_t left) {
  bool lead = (p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC);
  if (lead && left >= 2 && p[1] >= 0x40 && p[1] <= 0xFC && p[1] != 0x7F) return 2;
  return 1;
}

// A complete UTF-8 sequence CP932 lacks (an emoji, a euro sign) is one
// character, so it becomes one '?'; stray bytes are replaced one by one.
size_t Utf8RefusedSpan(const unsigned char* p, size_t left) {
  size_t n = 1;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2;
  if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3;
  if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4;
  if (n > left) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Converts in, replacing every character iconv refuses with `replacement`
// and carrying on after it. Returns the number of replacements.
size_t Convert(Converter& c, std::string_view in, RefusedSpan span, std::string_view replacement, std::string* out) {
  out->clear();
  if (!c.ok()) {
    // No converter: keep ASCII, replace the rest, so text stays readable.
    size_t bad = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    for (size_t i = 0; i < in.size();) {
      if (p[i] < 0x80) {
        out->push_back(static_cast<char>(p[i++]));
      } else {
        out->append(replacement);
        ++bad;
        i += span(p + i, in.size() - i);
      }
    }
    return bad;
  }
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  size_t replaced = 0;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
    out->append(buffer, dst - buffer);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a truncated character at the end).
    size_t skip = span(reinterpret_cast<const unsigned char*>(src), srcLeft);
    out->append(replacement);
    ++replaced;
    src += skip;
    srcLeft -= skip;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  iconv(c.cd, nullptr, nullptr, &dst, &dstLeft);
  out->append(buffer, dst - buffer);
  return replaced;
}

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  Convert(ToUtf8(), cp932, Cp932RefusedSpan, "\xEF\xBF\xBD", &out);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  Convert(ToCp932(), utf8, Utf8RefusedSpan, "?", &out);
  return out;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string* out) {
  return Convert(ToCp932(), utf8, Utf8RefusedSpan, "?", out) == 0;
}

}  // namespace orv::platform
