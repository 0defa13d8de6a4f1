#!/usr/bin/env python3
"""Generates core/cp932_tables.cpp: the CP932 width and case correspondences
that CmdArray uses, taken from the C library's iconv CP932 mapping.

Run once from the repository root and commit the result:
    python3 scripts/gen-cp932-tables.py > core/cp932_tables.cpp
    clang-format -i core/cp932_tables.cpp

Every CP932 code is decoded with iconv; the Unicode width relations
(ASCII <-> U+FF01-FF5E, space <-> U+3000, half-width katakana <-> their
full-width forms) and the full-width Latin letter case pairs are then
encoded back with iconv, so the tables hold exactly what the platform's
CP932 conversion holds.
"""
import ctypes
import ctypes.util
import sys
import unicodedata

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]
ICONV_FAILED = ctypes.c_size_t(-1).value


def converter(to_code, from_code):
    handle = libc.iconv_open(to_code.encode(), from_code.encode())
    if handle is None or handle == ctypes.c_void_p(-1).value:
        sys.exit("iconv cannot convert %s to %s" % (from_code, to_code))

    def convert(data):
        libc.iconv(handle, None, None, None, None)  # reset the shift state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(64)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(64)
        rc = libc.iconv(handle, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft))
        if rc == ICONV_FAILED or inleft.value != 0:
            return None
        return outbuf.raw[:64 - outleft.value]

    return convert


to_unicode = converter("UTF-32BE", "CP932")
from_unicode = converter("CP932", "UTF-32BE")


def decode(code_bytes):
    """The one Unicode character of a CP932 code, or None."""
    out = to_unicode(code_bytes)
    if out is None or len(out) != 4:
        return None
    return int.from_bytes(out, "big")


def encode(u):
    """The CP932 code of Unicode character u as an integer, or None."""
    out = from_unicode(u.to_bytes(4, "big"))
    if out is None or len(out) not in (1, 2):
        return None
    return int.from_bytes(out, "big")


def wide_form(u):
    """The full-width character whose narrow form is u, or None."""
    if u == 0x20:
        return 0x3000
    if 0x21 <= u <= 0x7E:
        return u + 0xFEE0
    decomposition = unicodedata.decomposition(chr(u)).split()
    if len(decomposition) == 2 and decomposition[0] == "<narrow>":
        w = int(decomposition[1], 16)
        # The half-width sound marks decompose to the combining marks, which
        # CP932 lacks; it holds the spacing ones.
        return {0x3099: 0x309B, 0x309A: 0x309C}.get(w, w)
    return None


def double_byte_codes():
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            yield lead << 8 | trail


def main():
    full_width = [0] * 256
    narrow_of = {}  # wide Unicode character -> single byte
    for b in range(0x20, 0x100):
        u = decode(bytes([b]))
        if u is None:
            continue
        w = wide_form(u)
        code = encode(w) if w is not None else None
        if code is None or code < 0x100:
            continue
        full_width[b] = code
        narrow_of[w] = b

    half_width = []  # (double-byte code, single byte): every code of a wide form, duplicates included
    upper_of = []  # (lower-case code, upper-case code)
    lower_of = []
    for code in double_byte_codes():
        u = decode(code.to_bytes(2, "big"))
        if u is None:
            continue
        if u in narrow_of:
            half_width.append((code, narrow_of[u]))
        if 0xFF41 <= u <= 0xFF5A:
            upper = encode(u - 0x20)
            if upper is not None:
                upper_of.append((code, upper))
        if 0xFF21 <= u <= 0xFF3A:
            lower = encode(u + 0x20)
            if lower is not None:
                lower_of.append((code, lower))

    def rows(pairs, fmt):
        return "\n".join("    {%s}," % fmt(a, b) for a, b in pairs)

    full_rows = []
    for start in range(0, 256, 8):
        full_rows.append("    " + " ".join("0x%04X," % full_width[b] for b in range(start, start + 8)) +
                         "  // 0x%02X" % start)

    out = TEMPLATE
    out = out.replace("@FULL_WIDTH@", "\n".join(full_rows))
    out = out.replace("@HALF_WIDTH@", rows(sorted(half_width), lambda a, b: "0x%04X, 0x%02X" % (a, b)))
    out = out.replace("@UPPER@", rows(sorted(upper_of), lambda a, b: "0x%04X, 0x%04X" % (a, b)))
    out = out.replace("@LOWER@", rows(sorted(lower_of), lambda a, b: "0x%04X, 0x%04X" % (a, b)))
    out = out.replace("@HALF_COUNT@", str(len(half_width)))
    out = out.replace("@CASE_COUNT@", str(len(upper_of)))
    sys.stdout.write(out)


TEMPLATE = """// CP932 width and case correspondences for the text utilities of CmdArray.
// Generated by scripts/gen-cp932-tables.py from iconv's CP932 mapping; edit
// the generator, not the tables.
#include "core/cp932_tables.h"

#include <algorithm>
#include <iterator>

#include "core/sjis.h"

namespace orv {
namespace {

// The full-width double-byte code of each single byte; 0 where none exists.
constexpr uint16_t kFullWidth[256] = {
@FULL_WIDTH@
};

struct CodePair {
  uint16_t from;
  uint16_t to;
};

// Every double-byte code whose character is the full-width form of a single
// byte, with that byte, by code. Two codes can share a character (CP932's
// duplicated extensions), so this is not simply kFullWidth reversed.
constexpr CodePair kHalfWidth[] = {
@HALF_WIDTH@
};
static_assert(std::size(kHalfWidth) == @HALF_COUNT@);

// Full-width Latin letters: lower-case code to upper-case code, and back.
constexpr CodePair kFullWidthUpper[] = {
@UPPER@
};
constexpr CodePair kFullWidthLower[] = {
@LOWER@
};
static_assert(std::size(kFullWidthUpper) == @CASE_COUNT@ && std::size(kFullWidthLower) == @CASE_COUNT@);

// The pair whose `from` is code, or null; the tables are sorted by `from`.
template <size_t N>
const CodePair* Find(const CodePair (&table)[N], uint16_t code) {
  const CodePair* p = std::lower_bound(table, table + N, code, [](const CodePair& e, uint16_t c) { return e.from < c; });
  return p != table + N && p->from == code ? p : nullptr;
}

// Walks text character by character, letting `map` write each one; stops
// before the first character that does not fit in capacity - 1 bytes and
// terminates the output. A lead byte without its trail byte is a character
// of its own.
template <typename Map>
size_t Convert(const char* text, size_t length, char* out, size_t capacity, Map map) {
  if (capacity == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const bool lead = IsLeadByte(b);
    const bool pair = lead && i + 1 < length;
    const uint16_t code = pair ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i + 1])) : b;
    // Every code of a pair is above 0xFF, every single byte below.
    const uint16_t mapped = lead && !pair ? code : map(code, pair);
    const size_t width = mapped > 0xFF ? 2 : 1;
    if (n + width > capacity - 1) break;
    if (width == 2) out[n++] = static_cast<char>(mapped >> 8);
    out[n++] = static_cast<char>(mapped & 0xFF);
    i += pair ? 2 : 1;
  }
  out[n] = 0;
  return n;
}

uint16_t AsciiUpper(uint16_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }
uint16_t AsciiLower(uint16_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

}  // namespace

uint16_t FullWidthCode(uint8_t b) { return kFullWidth[b]; }

uint8_t HalfWidthByte(uint16_t code) {
  const CodePair* p = Find(kHalfWidth, code);
  return p ? static_cast<uint8_t>(p->to) : 0;
}

uint16_t FullWidthUpperCode(uint16_t code) {
  const CodePair* p = Find(kFullWidthUpper, code);
  return p ? p->to : code;
}

uint16_t FullWidthLowerCode(uint16_t code) {
  const CodePair* p = Find(kFullWidthLower, code);
  return p ? p->to : code;
}

size_t ToFullWidth(const char* text, size_t length, char* out, size_t capacity) {
  return Convert(text, length, out, capacity, [](uint16_t c, bool pair) -> uint16_t {
    if (pair) return c;
    const uint16_t wide = kFullWidth[c];
    return wide ? wide : c;
  });
}

size_t ToHalfWidth(const char* text, size_t length, char* out, size_t capacity) {
  return Convert(text, length, out, capacity, [](uint16_t c, bool pair) -> uint16_t {
    if (!pair) return c;
    // Under the wide lead-byte table a half-width katakana byte would lead a
    // pair and swallow the next character: such characters stay full-width.
    const uint8_t narrow = HalfWidthByte(c);
    return narrow && !IsLeadByte(narrow) ? narrow : c;
  });
}

size_t ToUpper(const char* text, size_t length, char* out, size_t capacity, CaseRange range) {
  return Convert(text, length, out, capacity, [range](uint16_t c, bool pair) -> uint16_t {
    if (!pair) return AsciiUpper(c);
    return range == CaseRange::FullWidthToo ? FullWidthUpperCode(c) : c;
  });
}

size_t ToLower(const char* text, size_t length, char* out, size_t capacity, CaseRange range) {
  return Convert(text, length, out, capacity, [range](uint16_t c, bool pair) -> uint16_t {
    if (!pair) return AsciiLower(c);
    return range == CaseRange::FullWidthToo ? FullWidthLowerCode(c) : c;
  });
}

}  // namespace orv
"""

if __name__ == "__main__":
    main()
