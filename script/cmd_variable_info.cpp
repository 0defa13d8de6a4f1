// Slot 103: a property of a variable or of one of its text elements — type,
// dimensions, character width, length and code, a search and the smallest
// text — written into another variable's element.
#include <algorithm>
#include <cstring>

#include "base/sjis.h"
#include "runtime/report.h"
#include "script/arguments.h"
#include "script/command_registry.h"
#include "script/commands.h"
#include "script/variables.h"

namespace orv {
namespace {

constexpr int kSource = 0, kResult = 1;
constexpr int kType = 2, kCharWidth = 3, kDimensionCount = 4, kFirstDimension = 5, kLastDimension = 12, kLength = 13;
constexpr int kSearch = 14, kSmallest = 15, kCharCode = 16;
constexpr int kIntValue = 17, kRealValue = 18, kTextValue = 19, kFrom = 20, kTo = 21;
constexpr int32_t kErrEmptyText = 101450;
constexpr int32_t kErrNotText = 108220;

// The text of the element argument 0 names; empty for an element outside
// the variable or a variable that holds numbers.
const char* ElementText(const Variable& v, int64_t element) {
  return v.type == VAR_TEXT && element >= 0 && element < v.count ? v.texts.Get(element) : "";
}

int64_t CharacterCount(const char* t) {
  int64_t n = 0;
  for (size_t i = 0; t[i]; ++n) i += IsLeadByte(static_cast<uint8_t>(t[i])) && t[i + 1] ? 2 : 1;
  return n;
}

// Index range [from, to] of the first dimension clipped to the elements the
// variable has.
void Clip(const Variable& v, int64_t* from, int64_t* to) {
  *from = std::max<int64_t>(*from, 0);
  *to = std::min<int64_t>(*to, v.count - 1);
}

int64_t Search(const Variable& v) {
  int64_t from = ArgGiven(kFrom) ? ArgInteger(kFrom) : 0, to = int64_t{v.dimensions[0]} - 1;
  Clip(v, &from, &to);
  for (int64_t i = from; i <= to; ++i) {
    bool equal = false;
    if (v.type == VAR_INTEGER) {
      equal = v.integers[i] == ArgInteger(kIntValue);
    } else if (v.type == VAR_REAL) {
      equal = v.reals[i] == static_cast<double>(ArgInteger(kRealValue));
    } else if (v.type == VAR_TEXT) {
      const char* t = v.texts.Get(i);
      const size_t n = ArgTextLength(kTextValue);
      equal = strlen(t) == n && memcmp(t, ArgText(kTextValue), n) == 0;
    }
    if (equal) return i;
  }
  return -1;
}

// The first index of the smallest text among from..to; `from` itself when
// the range is empty or lies outside the variable.
int64_t Smallest(const Variable& v) {
  const int64_t s = ArgGiven(kFrom) ? ArgInteger(kFrom) : 0;
  int64_t from = s, to = ArgGiven(kTo) ? ArgInteger(kTo) : int64_t{v.dimensions[0]} - 1;
  if (s > to) return s;
  Clip(v, &from, &to);
  int64_t best = s;
  const char* smallest = nullptr;
  for (int64_t i = from; i <= to; ++i) {
    const char* t = v.texts.Get(i);
    if (!smallest || strcmp(t, smallest) < 0) {  // strcmp compares bytes as unsigned
      smallest = t;
      best = i;
    }
  }
  return best;
}

}  // namespace

int8_t CmdVariableInfo() {
  if (PrepareArguments() != 0) return -1;
  const ArgumentSlot* source = ArgSlot(kSource);
  if (!source) return 0;
  const Variable* v = FindVariable(source->ResultVariable);
  if (!v || v->type == VAR_EMPTY) return 0;
  const ArgumentSlot* result = ArgSlot(kResult);
  const bool writable = result && result->ResultVariable >= 0 && result->ResultVariable <= 0xFFFF;
  auto write = [&](int64_t value) {
    return writable ? SetElementNumber(static_cast<uint16_t>(result->ResultVariable), result->ResultElement, value) : 0;
  };
  const char* text = ElementText(*v, source->ResultElement);
  const uint8_t first = static_cast<uint8_t>(text[0]);

  // The first given of the single-value selectors decides.
  int selector = 0;
  for (int j = kType; j <= kLength && !selector; ++j)
    if (ArgGiven(j)) selector = j;
  int rc = 0;
  if (selector == kType) {
    rc = write(v->type);
  } else if (selector == kCharWidth) {
    if (first == 0)
      return static_cast<int8_t>(ReportScriptError(
          kErrEmptyText, true, {GetCommandName(CurrentSlot()), GetArgumentName(CurrentSlot(), kCharWidth)}));
    rc = write(IsLeadByte(first) ? 2 : 1);
  } else if (selector == kDimensionCount) {
    rc = write(v->dimensionCount);
  } else if (selector >= kFirstDimension && selector <= kLastDimension) {
    rc = write(v->dimensions[selector - kFirstDimension]);
  } else if (selector == kLength) {
    if (v->type != VAR_TEXT) return static_cast<int8_t>(ReportScriptError(kErrNotText, true));
    rc = write(CharacterCount(text));
  }
  // Each of these, when given, writes in turn.
  if (rc == 0 && ArgGiven(kSearch)) rc = write(Search(*v));
  if (rc == 0 && ArgGiven(kSmallest) && v->type == VAR_TEXT) rc = write(Smallest(*v));
  if (rc == 0 && ArgGiven(kCharCode)) {
    int64_t code = first;
    if (IsLeadByte(first)) code = first * 256 + static_cast<uint8_t>(text[1]);
    rc = write(code);
  }
  return static_cast<int8_t>(rc);
}

}  // namespace orv
