// Typed message formatting.
#include "script/message_format.h"

#include <cstdio>

#include "core/sjis.h"

namespace orv {

// Shortens text to at most maxLength bytes without splitting a two-byte character. It walks from
// the start, taking two bytes at a lead byte when a byte follows, and stops before any step that
// would pass the limit. Example: maxLength 3 and text lead, trail, lead, trail: i goes 0 to 2, the
// next step would reach 4 > 3, so two bytes are kept.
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

// Each conversion takes the next argument and renders it by the argument's own kind, so a format
// that does not match its arguments never misreads them. The loop stops once out passes maxLength,
// and the final cut brings the text back to the limit.
std::string FormatMessage(std::string_view format, const MessageArg* args, size_t count, size_t maxLength) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size() && out.size() <= maxLength) {
    char c = format[i];
    // A lead byte and its trail byte are copied as a pair, so the trail byte is never read as a
    // character of its own.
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
    // "%%" writes one '%' and uses no argument.
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // flags, width, precision: only digits and these characters, bounded.
    std::string spec = "%";
    // The spec is rebuilt from at most seven flags, three width digits and three precision digits.
    // A character past these limits is left unread and is then taken as the conversion. Example:
    // "%1234d" reads width "123", then takes '4' as the conversion, which is unknown, so "%1234"
    // is copied as written and "d" follows as plain text.
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos && spec.size() < 8)
      spec.push_back(format[i++]);
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 3) spec.push_back(format[i++]), ++digits;
    if (i < format.size() && format[i] == '.') {
      spec.push_back(format[i++]);
      digits = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 3) spec.push_back(format[i++]), ++digits;
    }
    // length prefixes
    if (format.substr(i, 3) == "I64") {
      i += 3;
    } else {
      while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L')) ++i;
    }
    // A format that ends inside a spec is copied from its '%' onward as written.
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char conv = format[i++];
    // An unknown conversion is copied as written and uses no argument.
    if (std::string_view("diuxXcsfeEgG").find(conv) == std::string_view::npos) {
      out.append(format.substr(start, i - start));
      continue;
    }
    if (next >= count) continue;  // missing argument: renders as nothing
    const MessageArg& a = args[next++];
    char buffer[512];
    int n = 0;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'c': {
        // A real is truncated to an integer. A text argument is printed as text, up to 480 bytes,
        // whatever the conversion, and the spec is ignored.
        int64_t v = a.kind == MessageArg::Integer ? a.integer
                    : a.kind == MessageArg::Real  ? static_cast<int64_t>(a.real)
                                                  : 0;
        if (a.kind == MessageArg::Text) {
          n = snprintf(buffer, sizeof buffer, "%.*s", static_cast<int>(std::min<size_t>(a.text.size(), 480)),
                       a.text.data());
        } else if (conv == 'c') {
          // %c writes only the low byte of the value.
          buffer[0] = static_cast<char>(v);
          n = 1;
        } else {
          std::string f = spec + (conv == 'd' || conv == 'i' ? "lld" : conv == 'u' ? "llu" : conv == 'x' ? "llx" : "llX");
          n = snprintf(buffer, sizeof buffer, f.c_str(), static_cast<long long>(v));
        }
        break;
      }
      case 's':
        if (a.kind == MessageArg::Text) {
          // A text for %s is appended directly, without its spec. Keeping maxLength + 1 bytes
          // still lets the final cut do the shortening.
          out.append(a.text.substr(0, maxLength + 1));
          n = 0;
        } else if (a.kind == MessageArg::Integer) {
          n = snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(a.integer));
        } else {
          n = snprintf(buffer, sizeof buffer, "%f", a.real);
        }
        break;
      default: {  // f e E g G
        // A text argument to a real conversion prints 0.0.
        double v = a.kind == MessageArg::Real ? a.real : a.kind == MessageArg::Integer ? static_cast<double>(a.integer) : 0.0;
        std::string f = spec + conv;
        n = snprintf(buffer, sizeof buffer, f.c_str(), v);
        break;
      }
    }
    // snprintf returns the length the text would have had; only the bytes that fit in the buffer
    // are appended.
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  }
  // The loop can pass the limit by one whole piece, so the cut happens here.
  CutCp932(&out, maxLength);
  return out;
}

}  // namespace orv
