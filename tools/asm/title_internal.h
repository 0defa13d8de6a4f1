// Line scanning shared by the title assembler's compiler and disassembler:
// trimming, comments, top-level splitting (outside texts and brackets), the
// assignment operators and the argument list of a command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::assembler::detail {

// Strips spaces, tabs and carriage returns from both ends; an all-blank input gives an empty view.
inline std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The value of one hex digit in either letter case, or -1.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Two hex digits as a byte from 0 to 255, or -1 if either is not a hex digit.
inline int HexByte(char hi, char lo) {
  int a = HexDigit(hi), b = HexDigit(lo);
  return a < 0 || b < 0 ? -1 : a * 16 + b;
}

// s starts with '"': the index just behind the closing quote, or npos.
inline size_t QuotedEnd(std::string_view s) {
  // Starts after the opening quote and skips the character after every backslash, so an escaped
  // quote does not end the text. Example: for "a\"b" (six characters) it returns 6.
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Calls f(i) for every position of s outside texts at bracket depth 0; f
// returns false to stop. Returns the stopping position or npos.
template <typename F>
size_t ScanTopLevel(std::string_view s, F f) {
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A whole text is skipped without calling f. An unterminated one ends the scan with npos, the
    // same result as finding nothing.
    if (c == '"') {
      size_t q = QuotedEnd(s.substr(i));
      if (q == std::string_view::npos) return std::string_view::npos;
      i += q - 1;
      continue;
    }
    // Opening brackets raise the depth without calling f, so callers never see them.
    if (c == '(' || c == '[') {
      ++depth;
      continue;
    }
    // A closing bracket with no open one leaves the depth at 0 and is passed to f.
    if ((c == ')' || c == ']') && depth > 0) {
      --depth;
      continue;
    }
    if (depth == 0 && !f(i)) return i;
  }
  return std::string_view::npos;
}

// Cuts s at the first "//" outside texts and brackets; a "//" inside a quoted text or a bracketed
// list is kept.
inline std::string_view StripComment(std::string_view s) {
  size_t at = ScanTopLevel(s, [&](size_t i) { return !(s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/'); });
  return at == std::string_view::npos ? s : s.substr(0, at);
}

// The position of the first top-level occurrence of what, or npos.
inline size_t FindTopLevel(std::string_view s, std::string_view what) {
  return ScanTopLevel(s, [&](size_t i) { return s.substr(i, what.size()) != what; });
}

// Splits at every top-level sep and trims each part. n separators give n + 1 parts, so an empty s
// gives one empty part.
inline std::vector<std::string_view> ArgSplit(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  ScanTopLevel(s, [&](size_t i) {
    if (s[i] == sep) {
      parts.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
    return true;
  });
  parts.push_back(Trim(s.substr(start)));
  return parts;
}

// The assignment operator of s at the top level: "=" 0, "+=" 1, "-=" 2,
// "*=" 3, "/=" 4, "%=" 5, "&=" 6, "|=" 7, "^=" 8 (the ArgOperator numbers).
inline bool FindAssignment(std::string_view s, size_t* pos, size_t* len, uint8_t* op) {
  static constexpr std::string_view kCompound = "+-*/%&|^";
  bool found = false;
  // Takes the first top-level '=' that is not part of ==, !=, <= or >=. A preceding character from
  // kCompound makes a two-character operator numbered by its index plus one. For "a += 1", pos is
  // 2, len is 2 and op is 1; for "a %= 2", op is 5.
  ScanTopLevel(s, [&](size_t i) {
    if (s[i] != '=') return true;
    if (i + 1 < s.size() && s[i + 1] == '=') return true;
    char prev = i > 0 ? s[i - 1] : ' ';
    if (prev == '=' || prev == '!' || prev == '<' || prev == '>') return true;
    size_t k = kCompound.find(prev);
    if (i > 0 && k != std::string_view::npos) {
      *pos = i - 1;
      *len = 2;
      *op = static_cast<uint8_t>(k + 1);
    } else {
      *pos = i;
      *len = 1;
      *op = 0;
    }
    found = true;
    return false;
  });
  return found;
}

struct CommandArg {
  std::string_view name;  // argument name, "@N" or "@extra"
  int type = -1;          // explicit expression type (name:T), or -1
  uint8_t op = 0;         // ArgOperator 0-4
  std::string_view value;
};

// Bytes of 0x80 and above count as name characters, so UTF-8 names pass whole.
inline bool IsArgNameChar(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  return u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

// At s[i], "name[:T]op" where op is one of = += -= *= /= (not ==): its parts.
inline bool ArgStartAt(std::string_view s, size_t i, CommandArg* a, size_t* valueStart) {
  // An argument starts only at the beginning of s or after a space or tab, so "a=b=c" gives one
  // argument a with value "b=c". Example: "x:3+=5" gives name "x", type 3, op 1 and a value
  // starting at '5'.
  if (i > 0 && s[i - 1] != ' ' && s[i - 1] != '\t') return false;
  size_t j = i;
  if (j < s.size() && s[j] == '@') ++j;
  size_t nameStart = j;
  while (j < s.size() && IsArgNameChar(s[j])) ++j;
  if (j == nameStart) return false;
  CommandArg r;
  r.name = s.substr(i, j - i);
  if (j + 1 < s.size() && s[j] == ':' && s[j + 1] >= '0' && s[j + 1] <= '9') {
    int t = 0;
    ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && t < 1000) t = t * 10 + (s[j++] - '0');
    if (t > 255) return false;
    r.type = t;
  }
  static constexpr std::string_view kOps = "+-*/";
  // Only + - * / combine with '=' here, giving op 1 to 4. "==" is refused so that comparisons are
  // not taken as arguments.
  if (j < s.size() && kOps.find(s[j]) != std::string_view::npos && j + 1 < s.size() && s[j + 1] == '=') {
    r.op = static_cast<uint8_t>(kOps.find(s[j]) + 1);
    j += 2;
  } else if (j < s.size() && s[j] == '=') {
    ++j;
  } else {
    return false;
  }
  if (j < s.size() && s[j] == '=') return false;
  *a = r;
  *valueStart = j;
  return true;
}

// Finds every top-level argument start, then gives each argument the trimmed text up to the next
// start. Example: "a=1 b+=x y" gives a with "1" and b with "x y". s must begin with an argument
// and no value may be empty; an all-blank s gives an empty list.
inline bool SplitCommandArgs(std::string_view s, std::vector<CommandArg>* out, std::string* why) {
  s = Trim(s);
  std::vector<std::pair<size_t, size_t>> starts;  // (arg start, value start)
  std::vector<CommandArg> found;
  ScanTopLevel(s, [&](size_t i) {
    CommandArg a;
    size_t v;
    if (ArgStartAt(s, i, &a, &v)) {
      starts.emplace_back(i, v);
      found.push_back(a);
    }
    return true;
  });
  if (!s.empty() && (starts.empty() || starts[0].first != 0)) {
    *why = "'name=value' expected at \"" + std::string(s.substr(0, 40)) + "\"";
    return false;
  }
  for (size_t k = 0; k < found.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1].first : s.size();
    found[k].value = Trim(s.substr(starts[k].second, end - starts[k].second));
    if (found[k].value.empty()) {
      *why = "argument '" + std::string(found[k].name) + "' has no value";
      return false;
    }
  }
  *out = std::move(found);
  return true;
}

}  // namespace orv::assembler::detail
