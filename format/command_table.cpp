// The run-time library's error names, the default key map, and the writer
// of "ovbin\ovc.obn"; the command rows themselves are data in the header.
#include "format/command_table.h"

#include <cstring>

#include "base/byte_reader.h"

namespace orv {

// errno values of the Microsoft C run-time, numbered as its errno.h does.
const char* const kRuntimeErrorTexts[RUNTIME_ERROR_TEXT_COUNT] = {
    "No error",                             // 0
    "Operation not permitted",              // 1 EPERM
    "No such file or directory",            // 2 ENOENT
    "No such process",                      // 3 ESRCH
    "Interrupted function call",            // 4 EINTR
    "Input/output error",                   // 5 EIO
    "No such device or address",            // 6 ENXIO
    "Arg list too long",                    // 7 E2BIG
    "Exec format error",                    // 8 ENOEXEC
    "Bad file descriptor",                  // 9 EBADF
    "No child processes",                   // 10 ECHILD
    "Resource temporarily unavailable",     // 11 EAGAIN
    "Not enough space",                     // 12 ENOMEM
    "Permission denied",                    // 13 EACCES
    "Bad address",                          // 14 EFAULT
    "Unknown error",                        // 15
    "Resource device",                      // 16 EBUSY
    "File exists",                          // 17 EEXIST
    "Improper link",                        // 18 EXDEV
    "No such device",                       // 19 ENODEV
    "Not a directory",                      // 20 ENOTDIR
    "Is a directory",                       // 21 EISDIR
    "Invalid argument",                     // 22 EINVAL
    "Too many open files in system",        // 23 ENFILE
    "Too many open files",                  // 24 EMFILE
    "Inappropriate I/O control operation",  // 25 ENOTTY
    "Unknown error",                        // 26
    "File too large",                       // 27 EFBIG
    "No space left on device",              // 28 ENOSPC
    "Invalid seek",                         // 29 ESPIPE
    "Read-only file system",                // 30 EROFS
    "Too many links",                       // 31 EMLINK
    "Broken pipe",                          // 32 EPIPE
    "Domain error",                         // 33 EDOM
    "Result too large",                     // 34 ERANGE
    "Unknown error",                        // 35
    "Resource deadlock avoided",            // 36 EDEADLK
};

// The compiler fills the key map of a title; without one, key name number i
// is input slot i (0 any key, 1-7 mouse, 8-255 virtual-key codes).
const uint8_t kDefaultKeyMap[KEY_MAP_SIZE] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
    132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
    242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

namespace {

// Copies the text's bytes and then one NUL, so each name in ovc.obn ends where a NUL-terminated
// reading expects. A null pointer still yields that single NUL, so the number of texts written
// never drops. Example: "Layer" adds 6 bytes, 5 letters and the terminator.
void AppendText(std::vector<uint8_t>* out, const char* text) {
  if (text) out->insert(out->end(), text, text + std::strlen(text));
  out->push_back(0);
}

// Lowers only the 26 ASCII capitals. Every other byte passes through unchanged, including digits,
// '_' and bytes of multi-byte text, so 'Z' becomes 'z' while '_' stays '_'.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True only when b has exactly a's length and equal letters after folding. The loop fails on b's
// NUL if b is shorter, and the final test fails if b runs on. Example: "LAYER" against "Layer" is
// true. "Lay" against "Layer" passes the loop but fails the final test, because b[3] is 'e'. A
// null b is false without being read.
bool EqualIgnoringAsciiCase(std::string_view a, const char* b) {
  if (!b) return false;
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == '\0';
}

}  // namespace

// Builds the file in one pass. First a zeroed 16-byte header gets its tag, version and count, and
// bytes 12-15 stay 0. Then come the command records in span order, the 37 texts and the raw key
// map. Slot numbers are never written, so a record's position is its slot and the caller must pass
// rows ordered by slot. Example: a command with arguments "a" and "bc" adds its name, a count byte
// of 2, then argument records of 4 bytes (2 name bytes and two kinds) and 5 bytes.
std::vector<uint8_t> BuildCommandTableFile(std::span<const CommandSpec> commands,
                                           std::span<const char* const, RUNTIME_ERROR_TEXT_COUNT> errorTexts,
                                           std::span<const uint8_t, KEY_MAP_SIZE> keyMap) {
  std::vector<uint8_t> out(COMMAND_TABLE_HEADER_SIZE, 0);
  std::memcpy(out.data(), COMMAND_TABLE_KIND_TAG, 4);
  StoreLe32(out.data() + 4, COMMAND_TABLE_VERSION);
  StoreLe32(out.data() + 8, static_cast<uint32_t>(commands.size()));
  for (const CommandSpec& c : commands) {
    AppendText(&out, c.name);
    // A null list counts as zero arguments whatever argCount holds, so the loop below never reads
    // through a null pointer.
    const uint8_t count = c.args ? c.argCount : 0;
    out.push_back(count);
    for (uint8_t j = 0; j < count; ++j) {
      AppendText(&out, c.args[j].name);
      out.push_back(c.args[j].valueKind);
      out.push_back(c.args[j].rangeKind);
    }
  }
  // The texts follow the last command record with no count before them. The span's fixed extent
  // keeps their number at exactly 37, and a null entry still becomes one NUL byte.
  for (const char* text : errorTexts) AppendText(&out, text);
  // The key map is copied as 256 raw bytes with no terminator, and it ends the file.
  out.insert(out.end(), keyMap.begin(), keyMap.end());
  return out;
}

std::vector<uint8_t> BuildCommandTableFile() {
  return BuildCommandTableFile(kStandardCommands, kRuntimeErrorTexts, kDefaultKeyMap);
}

// Scans all 121 rows in slot order and returns the first row whose name matches without ASCII
// case. For example, FindCommand("assign") gives the row of slot 53, and an unknown name gives
// null after the full scan.
const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& c : kStandardCommands) {
    if (EqualIgnoringAsciiCase(name, c.name)) return &c;
  }
  return nullptr;
}

// Returns the list position, which is the argument number. Placeholders can be found too:
// FindArgument on Layer with "UNUSED11" gives 11. A command without a list gives -1 at once,
// before any name is read.
int FindArgument(const CommandSpec& command, std::string_view name) {
  if (!command.args) return -1;
  for (int j = 0; j < command.argCount; ++j) {
    if (EqualIgnoringAsciiCase(name, command.args[j].name)) return j;
  }
  return -1;
}

}  // namespace orv
