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

// Converts in, replacing every byte iconv refuses with `replacement` and
// carrying on after it. Returns the number of replacements.
size_t Convert(Converter& c, std::string_view in, std::string_view replacement, std::string* out) {
  out->clear();
  if (!c.ok()) {
    // No converter: keep ASCII, replace the rest, so text stays readable.
    size_t bad = 0;
    for (char ch : in) {
      if (static_cast<unsigned char>(ch) < 0x80) {
        out->push_back(ch);
      } else {
        out->append(replacement);
        ++bad;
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
    // EILSEQ or EINVAL (a truncated character at the end): skip one byte.
    out->append(replacement);
    ++replaced;
    ++src;
    --srcLeft;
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
  Convert(ToUtf8(), cp932, "\xEF\xBF\xBD", &out);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  Convert(ToCp932(), utf8, "?", &out);
  return out;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string* out) {
  return Convert(ToCp932(), utf8, "?", out) == 0;
}

}  // namespace orv::platform
