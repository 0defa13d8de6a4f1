// VariableInfo: a property of a variable or of one of its text elements — type,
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

constexpr int32_t kErrEmptyText = 101450;
constexpr int32_t kErrNotText = 108220;

// The text of the element the variable argument names; empty for an element
// outside the variable or a variable that holds numbers.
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
  int64_t from = ArgGiven(VariableInfoArg::from) ? ArgInteger(VariableInfoArg::from) : 0,
          to = int64_t{v.dimensions[0]} - 1;
  Clip(v, &from, &to);
  for (int64_t i = from; i <= to; ++i) {
    bool equal = false;
    if (v.type == VAR_INTEGER) {
      equal = v.integers[i] == ArgInteger(VariableInfoArg::int_value);
    } else if (v.type == VAR_REAL) {
      equal = v.reals[i] == static_cast<double>(ArgInteger(VariableInfoArg::real_value));
    } else if (v.type == VAR_TEXT) {
      const char* t = v.texts.Get(i);
      const size_t n = ArgTextLength(VariableInfoArg::text_value);
      equal = strlen(t) == n && memcmp(t, ArgText(VariableInfoArg::text_value), n) == 0;
    }
    if (equal) return i;
  }
  return -1;
}

// The first index of the smallest text among from..to; `from` itself when
// the range is empty or lies outside the variable.
int64_t Smallest(const Variable& v) {
  const int64_t s = ArgGiven(VariableInfoArg::from) ? ArgInteger(VariableInfoArg::from) : 0;
  int64_t from = s, to = ArgGiven(VariableInfoArg::to) ? ArgInteger(VariableInfoArg::to) : int64_t{v.dimensions[0]} - 1;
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
  const ArgumentSlot* source = ArgSlot(VariableInfoArg::variable);
  if (!source) return 0;
  const Variable* v = FindVariable(source->ResultVariable);
  if (!v || v->type == VAR_EMPTY) return 0;
  const ArgumentSlot* result = ArgSlot(VariableInfoArg::result);
  const bool writable = result && result->ResultVariable >= 0 && result->ResultVariable <= 0xFFFF;
  auto write = [&](int64_t value) {
    return writable ? SetElementNumber(static_cast<uint16_t>(result->ResultVariable), result->ResultElement, value) : 0;
  };
  const char* text = ElementText(*v, source->ResultElement);
  const uint8_t first = static_cast<uint8_t>(text[0]);

  // The first given of the single-value selectors decides.
  int selector = 0;
  for (int j = VariableInfoArg::type; j <= VariableInfoArg::length && !selector; ++j)
    if (ArgGiven(j)) selector = j;
  int rc = 0;
  if (selector == VariableInfoArg::type) {
    rc = write(v->type);
  } else if (selector == VariableInfoArg::char_width) {
    if (first == 0)
      return static_cast<int8_t>(ReportScriptError(
          kErrEmptyText, true,
          {GetCommandName(CurrentSlot()), GetArgumentName(CurrentSlot(), VariableInfoArg::char_width)}));
    rc = write(IsLeadByte(first) ? 2 : 1);
  } else if (selector == VariableInfoArg::dimensions) {
    rc = write(v->dimensionCount);
  } else if (selector >= VariableInfoArg::dim1 && selector <= VariableInfoArg::dim8) {
    rc = write(v->dimensions[selector - VariableInfoArg::dim1]);
  } else if (selector == VariableInfoArg::length) {
    if (v->type != VAR_TEXT) return static_cast<int8_t>(ReportScriptError(kErrNotText, true));
    rc = write(CharacterCount(text));
  }
  // Each of these, when given, writes in turn.
  if (rc == 0 && ArgGiven(VariableInfoArg::search)) rc = write(Search(*v));
  if (rc == 0 && ArgGiven(VariableInfoArg::min_index) && v->type == VAR_TEXT) rc = write(Smallest(*v));
  if (rc == 0 && ArgGiven(VariableInfoArg::char_code)) {
    int64_t code = first;
    if (IsLeadByte(first)) code = first * 256 + static_cast<uint8_t>(text[1]);
    rc = write(code);
  }
  return static_cast<int8_t>(rc);
}

}  // namespace orv
