// Array: the variable utility command — number/text conversion,
// substrings, width and case conversion of texts, resizing, inserting and
// deleting elements of one-dimensional arrays, and resetting global
// variables to their initial values by type and category.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/cp932_tables.h"
#include "base/sjis.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/variables.h"

namespace orv {
namespace {

constexpr int32_t kErrNoMemory = 100010;
constexpr int32_t kErrTooManyElements = 101100;
constexpr int32_t kErrConvertTypes = 108200;
constexpr int32_t kErrNotANumber = 108210;
constexpr int32_t kErrNotText = 108220;
constexpr int32_t kErrSubstringStart = 120010, kErrSubstringLength = 120020;
constexpr int32_t kErrRemoveStart = 120110, kErrRemoveLength = 120120;

// What each step gives back: go on, yield (a notice was shown), or a fatal
// report was made.
constexpr int kContinue = 0, kYield = 1, kFailed = -1;

// The notices for arrays that cannot be reshaped (shown without a caption).
constexpr const char* kResizeNot1D = "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。";
constexpr const char* kInsertNot1D = "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。";
constexpr const char* kDeleteNot1D = "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。";
constexpr const char* kBadNewSize = "変更後の配列サイズが不正です。";

// The variable element an argument names. `given` false: the argument is
// absent. `v` null: it is given but names no variable that exists.
struct Named {
  bool given = false;
  uint16_t number = 0;
  int64_t element = 0;
  Variable* v = nullptr;
  uint8_t type() const { return v ? v->type : uint8_t{VAR_EMPTY}; }
};

Named NamedBy(int j) {
  Named n;
  const ArgumentSlot* s = ArgSlot(j);
  if (!s) return n;
  n.given = true;
  if (s->ResultVariable < 0 || s->ResultVariable > 0xFFFF) return n;
  n.number = static_cast<uint16_t>(s->ResultVariable);
  n.element = s->ResultElement;
  Variable* v = FindVariable(n.number);
  if (v && v->type != VAR_EMPTY) n.v = v;
  return n;
}

int Fatal(int32_t number, std::initializer_list<MessageArg> args = {}) { return ReportScriptError(number, true, args); }

// Shows a notice and ends the task's run for this frame.
int Notice(const char* utf8) {
  ShowMessageBox("", Sjis(utf8));
  return kYield;
}

// ---- conversion ---------------------------------------------------------------

int ConvertElement(const Named& from, const Named& to) {
  const bool fromNumber = from.type() == VAR_INTEGER || from.type() == VAR_REAL;
  const bool toNumber = to.type() == VAR_INTEGER || to.type() == VAR_REAL;
  char text[kTextBufferSize];
  if (fromNumber && to.type() == VAR_TEXT) {
    size_t n = 0;
    if (from.element >= 0 && from.element < from.v->count) {
      n = from.type() == VAR_INTEGER ? IntegerToText(from.v->integers[from.element], text)
                                     : RealToText(from.v->reals[from.element], text);
    }
    return SetElementText(to.number, to.element, text, n);
  }
  if (from.type() != VAR_TEXT || !toNumber) return Fatal(kErrConvertTypes);
  const size_t n = GetElementText(from.number, from.element, text);
  int64_t integer = 0;
  double real = 0.0;
  switch (TextToNumber(text, n, &integer, &real)) {
    case TextNumber::BadHex:
      return kContinue;  // no result and no message
    case TextNumber::NotANumber:
      return Fatal(kErrNotANumber, {std::string_view(text, n)});
    case TextNumber::Integer:
      return SetElementNumber(to.number, to.element, integer);
    case TextNumber::Real:
      return SetElementReal(to.number, to.element, real);
  }
  return kContinue;
}

// ---- substrings and removal ---------------------------------------------------

// Byte offset of character `index` in text (index at most the character
// count); a lead byte without its trail byte counts as a character.
size_t ByteOffset(const char* text, size_t length, int64_t index) {
  size_t i = 0;
  for (int64_t k = 0; k < index && i < length; ++k)
    i += IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
  return i;
}

int64_t CharacterCount(const char* text, size_t length) {
  int64_t count = 0;
  for (size_t i = 0; i < length; ++count) i += IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
  return count;
}

// Takes (remove false) or cuts out (remove true) characters start to
// start + length of the source text.
int Substring(bool remove) {
  const Named source = NamedBy(ArrayArg::source), given = NamedBy(ArrayArg::result);
  if (!source.given) return kContinue;
  const Named& result = given.given ? given : source;
  if (source.type() != VAR_TEXT || result.type() != VAR_TEXT) return Fatal(kErrNotText);
  char text[kTextBufferSize];
  const size_t n = GetElementText(source.number, source.element, text);
  const int64_t count = CharacterCount(text, n);
  const int64_t start = ArgInteger(ArrayArg::start), length = ArgInteger(ArrayArg::length);
  // Negative values would count back from nowhere: they run past the text too.
  if (start < 0 || start > count) return Fatal(remove ? kErrRemoveStart : kErrSubstringStart);
  if (length < 0 || length > count - start) return Fatal(remove ? kErrRemoveLength : kErrSubstringLength);
  const size_t from = ByteOffset(text, n, start);
  const size_t to = from + ByteOffset(text + from, n - from, length);
  if (!remove) return SetElementText(result.number, result.element, text + from, to - from);
  memmove(text + from, text + to, n - to);
  return SetElementText(result.number, result.element, text, n - (to - from));
}

// ---- width and case -----------------------------------------------------------

using TextConversion = size_t (*)(const char* text, size_t length, char* out, size_t capacity);

int ConvertText(TextConversion convert) {
  const Named source = NamedBy(ArrayArg::source), result = NamedBy(ArrayArg::result);
  if (!source.given || !result.given) return kContinue;
  if (source.type() != VAR_TEXT || result.type() != VAR_TEXT) return Fatal(kErrNotText);
  char text[kTextBufferSize], out[kTextBufferSize];
  const size_t n = GetElementText(source.number, source.element, text);
  // The result is a script text: whole characters up to 4095 bytes.
  const size_t m = convert(text, n, out, sizeof out);
  return SetElementText(result.number, result.element, out, m);
}

size_t UpperAscii(const char* t, size_t n, char* out, size_t cap) { return ToUpper(t, n, out, cap, CaseRange::Ascii); }
size_t UpperMultibyte(const char* t, size_t n, char* out, size_t cap) {
  return ToUpper(t, n, out, cap, CaseRange::FullWidthToo);
}
size_t LowerAscii(const char* t, size_t n, char* out, size_t cap) { return ToLower(t, n, out, cap, CaseRange::Ascii); }
size_t LowerMultibyte(const char* t, size_t n, char* out, size_t cap) {
  return ToLower(t, n, out, cap, CaseRange::FullWidthToo);
}

// ---- array shape --------------------------------------------------------------

// Gives number storage a new size: the first elements kept, new ones zero.
// False: out of memory, the storage unchanged.
template <typename T>
bool Regrow(std::unique_ptr<T[]>& storage, int64_t kept, int64_t count) {
  std::unique_ptr<T[]> fresh(new (std::nothrow) T[static_cast<size_t>(count)]);
  if (!fresh) return false;
  std::copy_n(storage.get(), kept, fresh.get());
  std::fill(fresh.get() + kept, fresh.get() + count, T{});
  storage = std::move(fresh);
  return true;
}

// A one-dimensional variable in a new size: the first elements kept, new
// ones 0, 0.0 or the empty text. False: out of memory, the variable
// unchanged.
bool Reallocate(Variable& v, int64_t count) {
  const int64_t kept = std::min(count, v.count);
  if (v.type == VAR_INTEGER) {
    if (!Regrow(v.integers, kept, count)) return false;
  } else if (v.type == VAR_REAL) {
    if (!Regrow(v.reals, kept, count)) return false;
  } else {
    TextElements fresh;
    if (!fresh.Fill(count, "", 0)) return false;
    for (int64_t i = 0; i < kept; ++i) {
      const char* t = v.texts.Get(i);
      if (t[0] && !fresh.Set(i, t, strlen(t))) return false;
    }
    v.texts.Swap(fresh);
  }
  v.dimensions[0] = static_cast<int32_t>(count);
  v.count = count;
  return true;
}

int Resize(Variable& v) {
  if (v.dimensionCount != 1) return Notice(kResizeNot1D);
  // 128 bits hold every combination of a size up to 4,000,000 with any
  // 64-bit operand, so no operator can wrap before the limits are checked.
  const __int128 size = v.count, operand = ArgInteger(ArrayArg::resize);
  __int128 wanted;
  switch (ArgOperator(ArrayArg::resize)) {
    case 1:
      wanted = size + operand;
      break;
    case 2:
      wanted = size - operand;
      break;
    case 3:
      wanted = size * operand;
      break;
    case 4:
      wanted = operand == 0 ? size : size / operand;
      break;
    default:  // 0 (set); the compiler writes no other operator here
      wanted = operand;
      break;
  }
  if (wanted <= 0) return Notice(kBadNewSize);
  if (wanted > kMaxElements) return Fatal(kErrTooManyElements, {static_cast<long long>(kMaxElements)});
  if (!Reallocate(v, static_cast<int64_t>(wanted))) return Fatal(kErrNoMemory);
  return kContinue;
}

// Moves element `from` to element `to` of a text variable.
bool MoveText(Variable& v, int64_t to, int64_t from) {
  const char* t = v.texts.Get(from);
  return v.texts.Set(to, t, strlen(t));
}

template <typename T>
void ShiftNumbers(T* a, int64_t n, int64_t index, bool insert) {
  if (insert) {
    std::copy_backward(a + index, a + n - 1, a + n);
    a[index] = T{};
  } else {
    std::copy(a + index + 1, a + n, a + index);
    a[n - 1] = T{};
  }
}

// Opens a gap at index (insert) or closes the one at index (remove); the
// element that falls in is 0, 0.0 or the empty text. An index outside the
// array changes nothing.
int Shift(Variable& v, int argument, bool insert) {
  if (v.dimensionCount != 1) return Notice(insert ? kInsertNot1D : kDeleteNot1D);
  const int64_t index = ArgInteger(argument), n = v.count;
  if (index < 0 || index >= n) return kContinue;
  if (v.type == VAR_INTEGER) {
    ShiftNumbers(v.integers.get(), n, index, insert);
    return kContinue;
  }
  if (v.type == VAR_REAL) {
    ShiftNumbers(v.reals.get(), n, index, insert);
    return kContinue;
  }
  bool ok = true;
  if (insert) {
    for (int64_t i = n - 1; ok && i > index; --i) ok = MoveText(v, i, i - 1);
  } else {
    for (int64_t i = index; ok && i < n - 1; ++i) ok = MoveText(v, i, i + 1);
  }
  if (!ok || !v.texts.Set(insert ? index : n - 1, "", 0)) return Fatal(kErrNoMemory);
  return kContinue;
}

// ---- reset of global variables -----------------------------------------------

int ResetGlobals() {
  // Argument int_class1 + (type - 1) * 4 + (category - 1) selects one type and
  // category: integer, real, text by categories 1-4.
  uint32_t mask = 0;
  for (int j = ArrayArg::int_class1; j <= ArrayArg::text_class4; ++j)
    if (ArgGiven(j)) mask |= uint32_t{1} << (j - ArrayArg::int_class1);
  return ResetGlobalVariables(mask) == 0 ? kContinue : kFailed;
}

}  // namespace

int8_t CmdArray() {
  if (PrepareArguments() != 0) return -1;
  if (ArgGiven(ArrayArg::convert)) {
    const Named from = NamedBy(ArrayArg::source), to = NamedBy(ArrayArg::result);
    if (!from.given || !to.given) return 0;
    return static_cast<int8_t>(ConvertElement(from, to));
  }
  if (ArgGiven(ArrayArg::substring)) return static_cast<int8_t>(Substring(false));
  if (ArgGiven(ArrayArg::remove)) return static_cast<int8_t>(Substring(true));

  // Every other given operation, in this order; a notice or a fatal report
  // ends the command.
  static constexpr struct {
    int argument;
    TextConversion convert;
  } kTextSteps[] = {
      {ArrayArg::full_width, ToFullWidth},  {ArrayArg::half_width, ToHalfWidth}, {ArrayArg::upper, UpperAscii},
      {ArrayArg::upper_mb, UpperMultibyte}, {ArrayArg::lower, LowerAscii},       {ArrayArg::lower_mb, LowerMultibyte},
  };
  for (const auto& step : kTextSteps) {
    if (!ArgGiven(step.argument)) continue;
    if (int rc = ConvertText(step.convert); rc != kContinue) return static_cast<int8_t>(rc);
  }
  const Named array = NamedBy(ArrayArg::source);
  for (int j : {ArrayArg::resize, ArrayArg::insert, ArrayArg::delete_}) {
    if (!ArgGiven(j) || !array.v) continue;
    const int rc = j == ArrayArg::resize ? Resize(*array.v) : Shift(*array.v, j, j == ArrayArg::insert);
    if (rc != kContinue) return static_cast<int8_t>(rc);
  }
  if (ArgGiven(ArrayArg::reset_globals)) return static_cast<int8_t>(ResetGlobals());
  return 0;
}

}  // namespace orv
