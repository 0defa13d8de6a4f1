// Typed message formatting.
#include "runtime/message_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/sjis.h"

namespace orv {

void CutCp932(std::string* text, size_t maxLength) {
  if (text->size() <= maxLength) return;
  size_t i = 0;
  while (i < maxLength) {
    size_t step = (IsLeadByte(static_cast<uint8_t>((*text)[i])) && i + 1 < text->size()) ? 2 : 1;
    if (i + step > maxLength) break;
    i += step;
  }
  text->resize(i);
}

std::string FormatMessage(std::string_view format, std::initializer_list<MessageArg> args, size_t maxLength) {
  return FormatMessage(format, args.begin(), args.size(), maxLength);
}

namespace {

// A real printed by an integer conversion: truncated toward zero, saturated
// at the ends, NaN as 0 (casting an out-of-range double is undefined).
int64_t RealToInteger(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return INT64_MAX;
  if (v < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Appends piece cut to precision bytes (whole characters only) and padded
// with spaces to width, on the left unless leftAlign.
void AppendText(std::string* out, std::string_view piece, int width, int precision, bool leftAlign) {
  std::string text(piece);
  if (precision >= 0) CutCp932(&text, static_cast<size_t>(precision));
  size_t pad = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
  if (!leftAlign) out->append(pad, ' ');
  out->append(text);
  if (leftAlign) out->append(pad, ' ');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatMessage(std::string_view format, const MessageArg* args, size_t count, size_t maxLength) {
  // One byte past maxLength is enough for the final cut to see whether the
  // last character fits; no piece needs more.
  const size_t pieceLimit = maxLength < std::string_view::npos ? maxLength + 1 : maxLength;
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size() && out.size() <= maxLength) {
    char c = format[i];
    if (IsLeadByte(static_cast<uint8_t>(c)) && i + 1 < format.size()) {
      out.append(format.substr(i, 2));
      i += 2;
      continue;
    }
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // Flags, width and precision: at most 7 flags and 3 digits each, so every
    // rendering fits the buffer below.
    std::string spec = "%";
    bool leftAlign = false;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos &&
           spec.size() < 8) {
      leftAlign |= format[i] == '-';
      spec.push_back(format[i++]);
    }
    int width = 0;
    for (int digits = 0; i < format.size() && IsDigit(format[i]) && digits < 3; ++digits) {
      width = width * 10 + (format[i] - '0');
      spec.push_back(format[i++]);
    }
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      spec.push_back(format[i++]);
      precision = 0;
      for (int digits = 0; i < format.size() && IsDigit(format[i]) && digits < 3; ++digits) {
        precision = precision * 10 + (format[i] - '0');
        spec.push_back(format[i++]);
      }
    }
    // Length prefixes: every integer is 64-bit already.
    if (format.substr(i, 3) == "I64") {
      i += 3;
    } else {
      while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L')) ++i;
    }
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char conv = format[i++];
    if (std::string_view("diuxXcsfeEgG").find(conv) == std::string_view::npos) {
      out.append(format.substr(start, i - start));
      continue;
    }
    if (next >= count) continue;  // missing argument: renders as nothing
    const MessageArg& a = args[next++];
    // Widest rendering: "%-+ #0999.999f" of -1.8e308 is 1 + 309 + 1 + 999 bytes.
    char buffer[2048];
    int n = 0;
    if (a.kind == MessageArg::Text) {
      // A text prints as text whatever the conversion asks for.
      AppendText(&out, a.text.substr(0, pieceLimit), width, precision, leftAlign);
      continue;
    }
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'c': {
        int64_t v = a.kind == MessageArg::Integer ? a.integer : RealToInteger(a.real);
        if (conv == 'c') {
          buffer[0] = static_cast<char>(v);
          n = 1;
        } else {
          std::string f = spec + (conv == 'd' || conv == 'i' ? "lld"
                                  : conv == 'u'              ? "llu"
                                  : conv == 'x'              ? "llx"
                                                             : "llX");
          n = snprintf(buffer, sizeof buffer, f.c_str(), static_cast<long long>(v));
        }
        break;
      }
      case 's':
        if (a.kind == MessageArg::Integer)
          n = snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(a.integer));
        else
          n = snprintf(buffer, sizeof buffer, "%f", a.real);
        if (n > 0)
          AppendText(&out, std::string_view(buffer, std::min<size_t>(n, sizeof buffer - 1)), width, precision,
                     leftAlign);
        n = 0;
        break;
      default: {  // f e E g G
        double v = a.kind == MessageArg::Real ? a.real : static_cast<double>(a.integer);
        std::string f = spec + conv;
        n = snprintf(buffer, sizeof buffer, f.c_str(), v);
        break;
      }
    }
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  }
  CutCp932(&out, maxLength);
  return out;
}

}  // namespace orv
