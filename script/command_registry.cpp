// The loaded command table and the argument range check.
#include "script/command_registry.h"

#include <cerrno>
#include <cinttypes>

#include "base/byte_reader.h"
#include "format/compiled_files.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/script_state.h"
#include "storage/data_sources.h"

namespace orv {
namespace {

// The table lives in the interpreter state that LoadCommandTable fills. Before that the command
// list is empty, and every name lookup gives an empty view.
const CommandTableData& Table() { return Interpreter().commands; }

// Bounds of range kinds 3-23, compared on the low 32 bits of the value.
struct Bounds {
  // Both bounds are inclusive.
  int64_t low, high;
};
// The row is kind - RANGE_0_1: kind 3 reads row 0, {0, 1}, and kind 23 reads row 20, {128, 8192}.
constexpr Bounds kBoundedKinds[] = {
    /* 3 */ {0, 1},     {0, 2},    {0, 3},    {1, 3},     {0, 4},      {0, 8},    {1, 8},      {0, 15},
    /* 11 */ {0, 18},   {0, 256},  {1, 256},  {0, 512},   {0, 1024},   {1, 1024}, {128, 1024}, {0, 2048},
    /* 19 */ {1, 2048}, {0, 8192}, {1, 8192}, {16, 8192}, {128, 8192},
};
static_assert(sizeof kBoundedKinds / sizeof kBoundedKinds[0] == 21, "range kinds 3-23");

// The low 32 bits of v lie in [low, high]: an unsigned difference from low.
bool LowHalfWithin(int64_t v, int64_t low, int64_t high) {
  // Subtracting low in 32 bits wraps values below it to large offsets, so one unsigned compare
  // tests both ends. For example, v = -1 against [-1, 0xFFFFFF] gives offset 0 and passes.
  // 0x100000005 against [0, 8] passes as 5, since the high half is ignored.
  uint32_t offset = static_cast<uint32_t>(static_cast<uint64_t>(v)) - static_cast<uint32_t>(low);
  return offset <= static_cast<uint32_t>(high - low);
}

}  // namespace

int ParseCommandTable(std::vector<uint8_t> image, CommandTableData* out, std::string* reason) {
  // The table is built in a local and moved into *out only on success, so a failed parse leaves
  // *out as it was. The names are views into t.image, whose buffer moves along with it.
  CommandTableData t;
  t.image = std::move(image);
  ByteReader r(t.image.data(), t.image.size());
  uint32_t count;
  // The command count sits at offset 8; the records start after the header.
  if (!r.Seek(8) || !r.U32(&count) || !r.Seek(COMPILED_HEADER_SIZE))
    return FormatFailure(reason, -1, "the file has %zu bytes, fewer than the 16 of its header", t.image.size());
  // Each command takes at least two bytes; a count the file cannot hold is damage.
  if (count > r.Remaining() / 2)
    return FormatFailure(reason, -1,
                         "offset 8: %u commands, more than the %" PRIu64 " bytes behind the header can hold", count,
                         r.Remaining());
  // Reserving only after the check bounds the allocation by the file size: a 1000-byte body allows
  // at most 500 commands.
  t.commands.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    const uint64_t at = r.Position();
    LoadedCommand c;
    uint8_t argCount;
    // Each name must end with a NUL inside the file, and the argument count byte follows it.
    if (!r.CString(&c.name, r.Remaining()) || !r.U8(&argCount))
      return FormatFailure(reason, -1, "command %u at offset %" PRIu64 ": cut short", k, at);
    if (argCount > MAX_ARGUMENT_NUMBERS)
      return FormatFailure(reason, -1, "command %u at offset %" PRIu64 ": %u arguments, more than 128", k, at,
                           argCount);
    c.args.reserve(argCount);
    for (uint8_t j = 0; j < argCount; ++j) {
      const uint64_t argAt = r.Position();
      LoadedArgument a;
      if (!r.CString(&a.name, r.Remaining()) || !r.U8(&a.valueKind) || !r.U8(&a.rangeKind))
        return FormatFailure(reason, -1, "argument %u of command %u at offset %" PRIu64 ": cut short", j, k, argAt);
      if (a.valueKind > VALUE_RAW)
        return FormatFailure(reason, -1, "argument %u of command %u at offset %" PRIu64 ": value kind %u, above 2", j,
                             k, argAt, a.valueKind);
      if (a.rangeKind >= RANGE_KIND_COUNT)
        return FormatFailure(reason, -1, "argument %u of command %u at offset %" PRIu64 ": range kind %u, above 28", j,
                             k, argAt, a.rangeKind);
      c.args.push_back(a);
    }
    t.commands.push_back(std::move(c));
  }
  // The error texts follow the commands, each ending in a NUL, and the KeyMap bytes come after
  // them. Bytes after the KeyMap are not read.
  for (int n = 0; n < RUNTIME_ERROR_TEXT_COUNT; ++n) {
    const uint64_t at = r.Position();
    if (!r.CString(&t.tableTexts[n], r.Remaining()))
      return FormatFailure(reason, -1, "error text %d at offset %" PRIu64 ": no NUL before the end", n, at);
  }
  if (!r.ReadBytes(t.KeyMap, KEY_MAP_SIZE))
    return FormatFailure(reason, -1, "key map at offset %" PRIu64 ": only %" PRIu64 " of its %d bytes are there",
                         r.Position(), r.Remaining(), static_cast<int>(KEY_MAP_SIZE));
  t.loaded = true;
  *out = std::move(t);
  return 0;
}

int LoadCommandTable() {
  const char* name = "ovbin\\ovc.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  std::string reason;
  // Every command the count names takes a record larger than its two bytes
  // in the file.
  try {
    // The parser fills the interpreter's table only when it succeeds. An allocation failure while
    // reserving or adding records is caught and reported as 100010.
    if (ParseCommandTable(std::move(bytes), &Interpreter().commands, &reason) != 0)
      return ReportErrorDetail(104010, true, {name}, reason);
  } catch (const std::bad_alloc&) {
    return ReportError(100010, true);
  }
  return 0;
}

std::string_view GetCommandName(int slot) {
  const auto& c = Table().commands;
  return slot >= 0 && static_cast<size_t>(slot) < c.size() ? c[slot].name : std::string_view();
}

std::string_view GetArgumentName(int slot, int argument) {
  const auto& c = Table().commands;
  if (slot < 0 || static_cast<size_t>(slot) >= c.size()) return {};
  const auto& args = c[slot].args;
  return argument >= 0 && static_cast<size_t>(argument) < args.size() ? args[argument].name : std::string_view();
}

std::string_view GetTableText(int n) {
  return n >= 0 && n < RUNTIME_ERROR_TEXT_COUNT ? Table().tableTexts[n] : std::string_view();
}

int RuntimeErrorNumber(int systemErrno) {
  // The table numbers errors as the Windows C run-time does. This system
  // shares numbers 1-34 with it except where it has errors of its own.
  switch (systemErrno) {
    case 0:
      return 0;
    case ENOTBLK:  // 15: no run-time equivalent
    case ETXTBSY:  // 26: no run-time equivalent
      return 0;
    case EDEADLK:
      return 36;
    // Any other errno outside 1-34 maps to 0.
    default:
      return systemErrno >= 1 && systemErrno <= 34 ? systemErrno : 0;
  }
}

int CheckArgumentRange(int slot, int argument, uint8_t kind, int64_t v) {
  std::string_view command = GetCommandName(slot), name = GetArgumentName(slot, argument);
  const RuntimeState& c = Runtime();
  switch (kind) {
    case RANGE_ANY:
      return 0;
    case RANGE_NON_NEGATIVE:
    case RANGE_POSITIVE: {
      // These two kinds compare the full 64-bit value, unlike the colour, screen and bounded
      // kinds.
      int64_t low = kind == RANGE_POSITIVE ? 1 : 0;
      if (v >= low) return 0;
      return ReportScriptError(101010, true, {command, name, v, low});
    }
    case RANGE_COLOUR_OR_NONE:
      // -1 is accepted as well as 0 through 0xFFFFFF.
      if (LowHalfWithin(v, -1, 0xFFFFFF)) return 0;
      return ReportScriptError(101020, true, {command, name, v});
    case RANGE_COLOUR:
      if (LowHalfWithin(v, 0, 0xFFFFFF)) return 0;
      return ReportScriptError(101030, true, {command, name, v});
    case RANGE_SCREEN_X:
    case RANGE_SCREEN_Y: {
      // The bound comes from the screen size at check time: a width of 640 allows x from 0 to 639.
      int64_t high = (kind == RANGE_SCREEN_X ? c.GameScreenWidth : c.GameScreenHeight) - 1;
      if (LowHalfWithin(v, 0, high)) return 0;
      return ReportScriptError(101000, true, {command, name, v, 0, high});
    }
    case RANGE_WINDOW:
      // Checked on the full value, with a separate message for each side.
      if (v < 0) return ReportScriptError(101220, true, {command, name, v});
      if (v > 3) return ReportScriptError(101210, true, {command, name, v, 3});
      return 0;
    default: {
      // Kinds that neither the switch nor the table covers are accepted.
      if (kind < RANGE_0_1 || kind > RANGE_128_8192) return 0;
      const Bounds& b = kBoundedKinds[kind - RANGE_0_1];
      if (LowHalfWithin(v, b.low, b.high)) return 0;
      return ReportScriptError(101000, true, {command, name, v, b.low, b.high});
    }
  }
}

int8_t CmdUnbound() {
  // Reports the instruction's slot as a fatal script error and returns -1.
  ReportScriptError(900050, true, {static_cast<int>(Interpreter().instruction.slot)});
  return -1;
}

int8_t CmdNoOp() { return 0; }

// Prepares the arguments, which range-checks each value, and passes on the result.
int8_t CmdArgumentsOnly() { return static_cast<int8_t>(PrepareArguments()); }

}  // namespace orv
