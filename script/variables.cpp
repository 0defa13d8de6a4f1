// The variable table: storage, limits, initial values and the element
// setters every command uses.
#include "script/variables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "format/system_variables.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/expression_eval.h"
#include "script/script_state.h"
#include "storage/data_sources.h"

namespace orv {

// Every access in this file goes through Variables(), which dereferences this pointer, so it has
// to point at the section before any function here is called.
VariableState* g_variableSection = nullptr;
namespace {

constexpr int32_t kErrNoMemory = 100010;
constexpr int32_t kErrTooManyElements = 101100;
constexpr int32_t kErrNoElements = 101110;
constexpr int32_t kErrWrongKind = 101140;
constexpr int32_t kErrDefinitionNumber = 900070;
// Smallest block TextElements allocates; a single request larger than this gets a block of exactly
// its own size.
constexpr size_t kTextBlock = size_t{1} << 20;
// Set compacts only when wasted bytes pass this amount and are also more than half of all block
// bytes, so small arrays are never rebuilt.
constexpr uint64_t kCompactAbove = uint64_t{16} << 20;

VariableState& Vars() { return Variables(); }

template <typename T>
std::unique_ptr<T[]> NewArray(int64_t count) {
  // The nothrow form gives an empty pointer on failure instead of throwing; callers turn that into
  // the 100010 report.
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}

// Element count of a dimension list, step by step in 64 bits so that no
// product can wrap: each factor is at least 1 and the running product stays
// at most 4,000,000 before the next multiplication.
int CountElements(uint8_t dimensionCount, const int64_t* dimensions, int64_t* count) {
  // No dimensions at all, or more than kMaxDimensions, counts as having no elements.
  if (dimensionCount < 1 || dimensionCount > kMaxDimensions) return ReportScriptError(kErrNoElements, true);
  int64_t n = 1;
  for (uint8_t j = 0; j < dimensionCount; ++j) {
    if (dimensions[j] <= 0) return ReportScriptError(kErrNoElements, true);
    // Example: dimensions 2000 and 3000 give n = 2000, then 2000 * 3000 = 6,000,000, which is
    // above kMaxElements, so 101100 is reported with the limit as its argument.
    if (dimensions[j] > kMaxElements || n * dimensions[j] > kMaxElements)
      return ReportScriptError(kErrTooManyElements, true, {static_cast<long long>(kMaxElements)});
    n *= dimensions[j];
  }
  *count = n;
  return 0;
}

// Called only after the storage is in place, so a failed definition leaves the old shape
// describing the old storage. Unused dimension slots are zeroed, so AccessDimensions reports 0
// beyond dimensionCount.
void Commit(Variable& v, uint8_t type, uint8_t dimensionCount, const int64_t* dimensions, int64_t count) {
  v.type = type;
  v.dimensionCount = dimensionCount;
  for (uint32_t j = 0; j < kMaxDimensions; ++j)
    v.dimensions[j] = j < dimensionCount ? static_cast<int32_t>(dimensions[j]) : 0;
  v.count = count;
}

// The variable being defined, or null (900070, fatal) beyond the table.
Variable* DefinitionTarget(uint16_t number) {
  Variable* v = FindVariable(number);
  // The report's result is dropped; callers test the null pointer instead.
  if (!v) ReportScriptError(kErrDefinitionNumber, true, {static_cast<int>(number)});
  return v;
}

template <typename T>
int DefineNumbers(uint16_t number, uint8_t type, std::unique_ptr<T[]> Variable::*storage, uint8_t dimensionCount,
                  const int64_t* dimensions, T value) {
  Variable* v = DefinitionTarget(number);
  if (!v) return -1;
  int64_t count;
  if (CountElements(dimensionCount, dimensions, &count) != 0) return -1;
  // The same shape keeps its storage: a whole assignment is then one fill.
  if (!(v->type == type && v->count == count && v->*storage)) {
    // The new array is obtained before anything is freed, so on failure the variable keeps its old
    // storage and shape. On success the other two kinds are dropped so that only one storage is
    // live.
    auto fresh = NewArray<T>(count);
    if (!fresh) return ReportScriptError(kErrNoMemory, true);
    v->integers.reset();
    v->reals.reset();
    v->texts.Clear();
    v->*storage = std::move(fresh);
  }
  // A value whose bytes are all alike (0, -1, 0.0) is a memset, which for
  // large arrays uses wider stores than a typed fill.
  unsigned char bytes[sizeof(T)];
  memcpy(bytes, &value, sizeof(T));
  // Example: the int64 value -1 is eight 0xFF bytes and is set with memset, while 1 (bytes 01 00
  // ...) is set with fill_n; the double -0.0 differs in its sign byte, so it also uses fill_n.
  if (std::all_of(bytes, bytes + sizeof(T), [&](unsigned char b) { return b == bytes[0]; })) {
    memset((v->*storage).get(), bytes[0], static_cast<size_t>(count) * sizeof(T));
  } else {
    std::fill_n((v->*storage).get(), count, value);
  }
  Commit(*v, type, dimensionCount, dimensions, count);
  return 0;
}

// ---- the evaluator's view -------------------------------------------------

uint8_t AccessType(void*, uint16_t number) {
  Variable* v = FindVariable(number);
  // Numbers beyond the table, including any above 0xFFFF, report VAR_OUTSIDE.
  if (!v) return VAR_OUTSIDE;
  // A system variable the title's definitions leave out has the type its
  // reader gives.
  if (v->type == VAR_EMPTY && number < kFirstUserVariable) {
    if (const ReferenceVariableKind* k = FindReferenceVariableKind(number)) return k->type;  // read here, 50-52
    const uint8_t type = SystemVariableType(number);
    // A system variable for which neither the reference kinds nor the system table give a type is
    // read as an integer.
    return type == VAR_EMPTY ? static_cast<uint8_t>(VAR_INTEGER) : type;
  }
  return v->type;
}

uint32_t AccessDimensions(void*, uint16_t number, int64_t sizes[kMaxDimensions]) {
  Variable* v = FindVariable(number);
  if (!v) return 0;
  // All slots are copied, so sizes beyond the returned count are 0.
  for (uint32_t j = 0; j < kMaxDimensions; ++j) sizes[j] = v->dimensions[j];
  return v->dimensionCount;
}

// Reads through a reference number record the element they name as the
// last reference, except while it is an assignment's target.
Variable* ReadReference(int64_t reference, uint16_t* number, int64_t* element) {
  // Referenced decodes and bounds-checks the reference and overwrites number and element with the
  // target's, which the callers then read.
  Variable* v = Referenced(reference, number, element);
  if (v && !Vars().evaluatingTarget) RecordVariableReference(*number, *element);
  return v;
}

int64_t AccessInteger(void*, uint16_t number, int64_t element) {
  // Numbers below the user range other than 50 go to the installed reader and read 0 without one.
  // Number 50 is a reference read as an integer.
  if (number < kFirstUserVariable && number != 50) {
    const SystemVariableReaders& r = Vars().systemReaders;
    return r.readInteger ? r.readInteger(r.context, number, element) : 0;
  }
  if (number == 50) {
    Variable* v = ReadReference(element, &number, &element);
    if (!v) return 0;
    // A real target is truncated here. An integer target falls through to the normal read with the
    // rewritten number and element, and a text target reads 0 through the type test below.
    if (v->type == VAR_REAL) return TruncateToInteger(v->reals[element]);
  }
  Variable* v = ElementOf(number, element);
  return v && v->type == VAR_INTEGER ? v->integers[element] : 0;
}

double AccessReal(void*, uint16_t number, int64_t element) {
  if (number < kFirstUserVariable && number != 51) {
    const SystemVariableReaders& r = Vars().systemReaders;
    return r.readReal ? r.readReal(r.context, number, element) : 0.0;
  }
  if (number == 51) {
    Variable* v = ReadReference(element, &number, &element);
    if (!v) return 0.0;
    // Same pattern as the integer reader: an integer target is widened here, and a real target
    // falls through.
    if (v->type == VAR_INTEGER) return static_cast<double>(v->integers[element]);
  }
  Variable* v = ElementOf(number, element);
  return v && v->type == VAR_REAL ? v->reals[element] : 0.0;
}

size_t AccessText(void*, uint16_t number, int64_t element, char* out) {
  if (number < kFirstUserVariable && number != 52) {
    const SystemVariableReaders& r = Vars().systemReaders;
    if (r.readText) return r.readText(r.context, number, element, out);
    out[0] = 0;
    return 0;
  }
  // Once the reference resolves, number and element name its target, so GetElementText reads that
  // element; a target that is not text yields the empty text.
  if (number == 52 && !ReadReference(element, &number, &element)) {
    out[0] = 0;
    return 0;
  }
  return GetElementText(number, element, out);
}

int WriterReal(void*, uint16_t number, int64_t element, double value) { return SetElementReal(number, element, value); }
int WriterNumber(void*, uint16_t number, int64_t element, int64_t value) {
  return SetElementNumber(number, element, value);
}

// True only when the quit request was raised during the evaluation just made, not when it was
// already pending before.
bool Failed(bool quitBefore) { return !quitBefore && Runtime().QuitRequested; }

// ---- initial values -----------------------------------------------------------

int ApplyOne(const VariableDefinition& def) {
  Variable* v = DefinitionTarget(def.variableNumber);
  if (!v) return -1;
  int64_t dims[kMaxDimensions] = {};
  // Definitions with more dimensions than kMaxDimensions are cut to that many; none at all gives
  // dc = 0, which CountElements rejects with 101110.
  size_t d = std::min<size_t>(def.dimensions.size(), kMaxDimensions);
  for (size_t j = 0; j < d; ++j) dims[j] = def.dimensions[j];
  const uint8_t dc = static_cast<uint8_t>(d);
  int rc;
  if (def.type == VARIABLE_INTEGER) {
    rc = DefineInteger(def.variableNumber, dc, dims, def.initialInteger);
  } else if (def.type == VARIABLE_REAL) {
    rc = DefineReal(def.variableNumber, dc, dims, def.initialReal);
  } else {
    char buffer[kTextBufferSize];
    const bool quit = Runtime().QuitRequested;
    // A text initial value is an expression evaluated into a local buffer. If that evaluation
    // raised the quit request, the definition is not applied.
    size_t n = EvalText(EVAL_TEXT_INTEGER, buffer, def.initialText.data(), def.initialText.size());
    rc = Failed(quit) ? -1 : DefineText(def.variableNumber, dc, dims, buffer, n);
  }
  // The category changes only with a successful definition, so a failure leaves the old category.
  if (rc == 0) v->category = def.category;
  return rc;
}

}  // namespace

Variable* ElementOf(uint16_t number, int64_t element) {
  Variable* v = FindVariable(number);
  // Rejects never-defined entries and elements outside 0 to count - 1.
  return v && v->type != VAR_EMPTY && element >= 0 && element < v->count ? v : nullptr;
}

Variable* Referenced(int64_t reference, uint16_t* number, int64_t* element) {
  // Example: a reference of 0x00000400_00000007 gives high = 1024 and element 7, valid only if
  // 1024 is a user variable. A negative reference has a negative high half and is rejected.
  int64_t high = reference >> 32;
  if (high < kFirstUserVariable || high > 0xFFFF) return nullptr;
  *number = static_cast<uint16_t>(high);
  *element = reference & 0xFFFFFFFF;
  return ElementOf(*number, *element);
}

int64_t CombineInteger(uint8_t op, int64_t a, int64_t b) {
  // Arithmetic is done on unsigned copies so that overflow wraps instead of being undefined; for
  // example INT64_MAX + 1 gives INT64_MIN.
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (op) {
    case 0:
      return b;
    case 1:
      return static_cast<int64_t>(ua + ub);
    case 2:
      return static_cast<int64_t>(ua - ub);
    case 3:
      return static_cast<int64_t>(ua * ub);
    case 4:
      // Division by -1 is computed as an unsigned negation, so INT64_MIN / -1 gives INT64_MIN
      // instead of trapping; the remainder by -1 is always 0.
      return b == 0 ? a : b == -1 ? static_cast<int64_t>(0 - ua) : a / b;
    case 5:
      return b == 0 ? a : b == -1 ? 0 : a % b;
    case 6:
      return a & b;
    case 7:
      return a | b;
    // Op 8 and any higher op code are xor.
    default:
      return a ^ b;
  }
}

// ---- TextElements ---------------------------------------------------------------

char* TextElements::Allocate(size_t bytes) {
  // When the request does not fit in the tail of the current block, that unused tail is counted as
  // wasted. Example: with 100 bytes free, a 200-byte request abandons those 100 bytes and starts a
  // fresh block of 1 MiB.
  if (bytes > blockFree_) {
    size_t size = std::max(bytes, kTextBlock);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block) return nullptr;
    wasted_ += blockFree_;
    blockNext_ = block.get();
    blockFree_ = size;
    blockBytes_ += size;
    blocks_.push_back(std::move(block));
  }
  char* p = blockNext_;
  blockNext_ += bytes;
  blockFree_ -= bytes;
  return p;
}

bool TextElements::Fill(int64_t count, const char* text, size_t length) {
  // The clamp keeps length + 1 at or below 65535, so it fits the 16-bit capacity.
  length = std::min(length, kMaxElementText);
  // The new texts are built in a separate object and swapped in only on success, so a failure
  // leaves this object unchanged and fresh frees whatever it got.
  TextElements fresh;
  fresh.texts_ = NewArray<char*>(count);
  fresh.capacities_ = NewArray<uint16_t>(count);
  const size_t each = length + 1;
  if (!fresh.texts_ || !fresh.capacities_) return false;
  fresh.count_ = count;
  // All elements share one allocation of count * (length + 1) bytes. Example: 1,000,000 copies of
  // "ab" take 3,000,000 bytes in a single block of that size.
  char* p = fresh.Allocate(each * static_cast<uint64_t>(count));
  if (!p) return false;
  for (int64_t i = 0; i < count; ++i, p += each) {
    memcpy(p, text, length);
    p[length] = 0;
    fresh.texts_[i] = p;
    fresh.capacities_[i] = static_cast<uint16_t>(each);
  }
  Swap(fresh);
  return true;
}

bool TextElements::Compact() {
  TextElements fresh;
  // The live bytes equal the sum of all capacities. The minimum of 1 matters: with no blocks,
  // Allocate(0) would return the null blockNext_, which would be taken as a failure.
  uint64_t live = blockBytes_ - wasted_ - blockFree_;
  // Only the arrays move into fresh; the blocks stay here, so on failure they are moved back and
  // every element pointer is still valid.
  fresh.texts_ = std::move(texts_);
  fresh.capacities_ = std::move(capacities_);
  fresh.count_ = count_;
  char* p = fresh.Allocate(static_cast<size_t>(std::max<uint64_t>(live, 1)));
  if (!p) {
    texts_ = std::move(fresh.texts_);
    capacities_ = std::move(fresh.capacities_);
    return false;
  }
  for (int64_t i = 0; i < count_; ++i) {
    // The whole capacity is copied, not just the text, so each element keeps its space and the
    // live total computed above is exactly enough.
    memcpy(p, fresh.texts_[i], fresh.capacities_[i]);
    fresh.texts_[i] = p;
    p += fresh.capacities_[i];
  }
  // After the swap, fresh holds the old blocks and frees them when it goes out of scope.
  Swap(fresh);
  return true;
}

bool TextElements::Set(int64_t element, const char* text, size_t length) {
  length = std::min(length, kMaxElementText);
  const size_t i = static_cast<size_t>(element);
  // Space only grows; a shorter text stays in its larger space. When an element moves, its old
  // capacity is counted as wasted.
  if (length + 1 > capacities_[i]) {
    char* p = Allocate(length + 1);
    if (!p) return false;
    wasted_ += capacities_[i];
    texts_[i] = p;
    capacities_[i] = static_cast<uint16_t>(length + 1);
  }
  // memmove, because text may overlap the element's own current space.
  memmove(texts_[i], text, length);
  texts_[i][length] = 0;
  // Only after the copy: text may point into the blocks that compaction frees.
  if (wasted_ > kCompactAbove && wasted_ > blockBytes_ / 2) Compact();
  return true;
}

void TextElements::Clear() {
  // The current storage goes to the empty object, which frees it at the end of this scope.
  TextElements empty;
  Swap(empty);
}

void TextElements::Swap(TextElements& o) noexcept {
  std::swap(texts_, o.texts_);
  std::swap(capacities_, o.capacities_);
  std::swap(count_, o.count_);
  std::swap(blocks_, o.blocks_);
  std::swap(blockFree_, o.blockFree_);
  std::swap(blockNext_, o.blockNext_);
  std::swap(blockBytes_, o.blockBytes_);
  std::swap(wasted_, o.wasted_);
}

// ---- table --------------------------------------------------------------------

void ResetVariableTable(uint32_t highest) {
  VariableState& s = Vars();
  s.table.clear();
  // Clearing before resize makes every entry a fresh empty Variable. The highest number is clamped
  // to 0xFFFF because variable numbers are 16-bit.
  s.table.resize(std::min<uint32_t>(highest, 0xFFFF) + 1);
  VariableAccess a;
  a.type = AccessType;
  a.dimensions = AccessDimensions;
  a.readInteger = AccessInteger;
  a.readReal = AccessReal;
  a.readText = AccessText;
  SetVariableAccess(a);
  // The writer gets a null context; its functions reach the table through Variables().
  Interpreter().writer = {nullptr, WriterReal, WriterNumber};
}

Variable* FindVariable(int64_t number) {
  auto& t = Vars().table;
  // Negative numbers and numbers at or beyond the table size give null.
  return number >= 0 && static_cast<uint64_t>(number) < t.size() ? &t[static_cast<size_t>(number)] : nullptr;
}

int LoadVariableDefinitions() {
  const char* name = "ovbin\\ovv.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  std::string reason;
  VariableFile file;
  // Parsing may throw bad_alloc, which is reported as 100010 instead of escaping.
  try {
    if (ParseVariableFile(bytes.data(), bytes.size(), &file, &reason) != 0)
      return ReportErrorDetail(104010, true, {name}, reason);
  } catch (const std::bad_alloc&) {
    return ReportError(kErrNoMemory, true);
  }
  // The definitions are replaced only after a successful parse, so a failed load keeps the ones
  // already held.
  Vars().definitions = std::move(file);
  return 0;
}

int ApplyDefinitions(int key) {
  for (const VariableDefinition& def : Vars().definitions.definitions) {
    // A negative key selects the two global scopes; any other key selects the script-scope
    // definitions of that script number.
    bool match = key < 0 ? def.scope == SCOPE_GLOBAL || def.scope == SCOPE_GLOBAL_ALSO
                         : def.scope == SCOPE_SCRIPT && def.scriptNumber == key;
    if (match && ApplyOne(def) != 0) return -1;
  }
  return 0;
}

int ResetGlobalVariables(uint32_t mask) {
  for (const VariableDefinition& def : Vars().definitions.definitions) {
    if (def.scope != SCOPE_GLOBAL || def.category < 1 || def.category > 4) continue;
    // Example: type 2, category 3 selects bit (1 * 4) + 2 = 6, so mask 0x40 resets only those.
    // Definitions outside categories 1 to 4, and those of the global-also scope, are never reset.
    if (!(mask >> ((def.type - 1) * 4 + (def.category - 1)) & 1)) continue;
    if (ApplyOne(def) != 0) return -1;
  }
  return 0;
}

int DefineInteger(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, int64_t value) {
  // The pointer-to-member picks which array DefineNumbers fills and reuses.
  return DefineNumbers<int64_t>(number, VAR_INTEGER, &Variable::integers, dimensionCount, dimensions, value);
}

int DefineReal(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, double value) {
  return DefineNumbers<double>(number, VAR_REAL, &Variable::reals, dimensionCount, dimensions, value);
}

int DefineText(uint16_t number, uint8_t dimensionCount, const int64_t* dimensions, const char* text, size_t length) {
  Variable* v = DefinitionTarget(number);
  if (!v) return -1;
  int64_t count;
  if (CountElements(dimensionCount, dimensions, &count) != 0) return -1;
  TextElements fresh;
  // The filled texts are built before the variable is touched, so an allocation failure leaves its
  // old contents and shape.
  if (!fresh.Fill(count, text, length)) return ReportScriptError(kErrNoMemory, true);
  v->integers.reset();
  v->reals.reset();
  v->texts.Swap(fresh);
  Commit(*v, VAR_TEXT, dimensionCount, dimensions, count);
  return 0;
}

namespace {
// A never-defined variable has dimensionCount 0, so the SetWhole functions that use this then fail
// with 101110.
uint8_t OwnDimensions(const Variable& v, int64_t dims[kMaxDimensions]) {
  for (uint32_t j = 0; j < kMaxDimensions; ++j) dims[j] = v.dimensions[j];
  return v.dimensionCount;
}
}  // namespace

int SetWholeInteger(uint16_t number, int64_t value) {
  Variable* v = DefinitionTarget(number);
  if (!v) return -1;
  int64_t dims[kMaxDimensions];
  uint8_t d = OwnDimensions(*v, dims);
  // This goes through DefineInteger, so a real variable assigned as a whole this way becomes an
  // integer variable of the same shape.
  return DefineInteger(number, d, dims, value);
}

int SetWholeReal(uint16_t number, double value) {
  Variable* v = DefinitionTarget(number);
  if (!v) return -1;
  int64_t dims[kMaxDimensions];
  uint8_t d = OwnDimensions(*v, dims);
  return DefineReal(number, d, dims, value);
}

int SetWholeText(uint16_t number, const char* text, size_t length) {
  Variable* v = DefinitionTarget(number);
  if (!v) return -1;
  int64_t dims[kMaxDimensions];
  uint8_t d = OwnDimensions(*v, dims);
  return DefineText(number, d, dims, text, length);
}

int SetElementNumber(uint16_t number, int64_t element, int64_t value) {
  Variable* v = ElementOf(number, element);
  // An element outside the variable is ignored and counts as success.
  if (!v) return 0;
  if (v->type == VAR_INTEGER) {
    v->integers[element] = value;
  } else if (v->type == VAR_REAL) {
    v->reals[element] = static_cast<double>(value);
  } else {
    return ReportScriptError(kErrWrongKind, true);
  }
  return 0;
}

int SetElementReal(uint16_t number, int64_t element, double value) {
  Variable* v = ElementOf(number, element);
  if (!v) return 0;
  if (v->type == VAR_INTEGER) {
    // A real stored into an integer element goes through TruncateToInteger.
    v->integers[element] = TruncateToInteger(value);
  } else if (v->type == VAR_REAL) {
    v->reals[element] = value;
  } else {
    return ReportScriptError(kErrWrongKind, true);
  }
  return 0;
}

int SetElementText(uint16_t number, int64_t element, const char* text, size_t length) {
  Variable* v = ElementOf(number, element);
  if (!v) return 0;
  if (v->type != VAR_TEXT) return ReportScriptError(kErrWrongKind, true);
  if (!v->texts.Set(element, text, length)) return ReportScriptError(kErrNoMemory, true);
  return 0;
}

size_t GetElementText(uint16_t number, int64_t element, char* out) {
  Variable* v = ElementOf(number, element);
  if (!v || v->type != VAR_TEXT) {
    out[0] = 0;
    return 0;
  }
  const char* t = v->texts.Get(element);
  // Reading stops at kMaxTextLength, so a longer stored text is cut short here and also when read
  // through AccessText.
  size_t n = strnlen(t, kMaxTextLength);
  memcpy(out, t, n);
  out[n] = 0;
  return n;
}

}  // namespace orv
