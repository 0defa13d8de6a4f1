// Rules shared by the expression compiler and decompiler.
#include "tools/asm/expression_syntax.h"

#include "format/system_variables.h"

namespace orv::assembler::syntax {

size_t Utf8SequenceLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = at(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t min;
  uint32_t cp;
  // The lead-byte ranges leave out C0, C1 and F5 and above. min then rejects overlong forms: E0 80
  // 80 decodes to 0, which is below 0x800.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  // This catches a sequence cut off by the end of s.
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool IsValidUtf8(std::string_view s, size_t* badOffset) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      if (badOffset) *badOffset = i;
      return false;
    }
    i += n;
  }
  return true;
}

bool IsPlainName(std::string_view name) {
  // The byte checks admit any byte at 0x80 or above, so the final UTF-8 check is what rejects
  // malformed names.
  if (name.empty() || !IsNameStart(static_cast<uint8_t>(name[0]))) return false;
  for (char c : name) {
    if (!IsNameChar(static_cast<uint8_t>(c))) return false;
  }
  return IsValidUtf8(name, nullptr);
}

// For example, 127 and -128 give B, and 200 gives W.
uint8_t NarrowestIntegerOpcode(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) return EXPR_INT8;
  if (value >= INT16_MIN && value <= INT16_MAX) return EXPR_INT16;
  if (value >= INT32_MIN && value <= INT32_MAX) return EXPR_INT32;
  return EXPR_INT64;
}

const BinaryOperator* FindBinaryOpcode(uint8_t opcode) {
  for (const auto& op : kBinaryOperators) {
    if (op.opcode == opcode) return &op;
  }
  return nullptr;
}

const BinaryOperator* FindBinarySpelling(std::string_view spelling) {
  for (const auto& op : kBinaryOperators) {
    if (op.spelling == spelling) return &op;
  }
  return nullptr;
}

bool IndexCountFits(const VariableInfo& info, size_t count) {
  // For every other variable, a dimensions of 0 accepts any count, including none.
  if (ReadsThroughReference(info.number)) return count == 1 || count == 2;
  return info.dimensions == 0 || count == info.dimensions;
}

}  // namespace orv::assembler::syntax
