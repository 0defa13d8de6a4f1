// The system-variable tables: one row per defined number or range of
// numbers, with its reader and, for the writable integers and texts, the
// store a write goes to. Rows are indexed by number at compile time.
#include "engine/system_variables.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "format/compiled_files.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "runtime/report.h"

namespace orv {
namespace {

constexpr int32_t kErrWrongKind = 101140;
constexpr int32_t kErrReadOnly = 101150;
constexpr int32_t kErrIndexOutside = 107010;

InputKeyTable& Keys() { return Input().keys; }

// Copies at most 4095 bytes of text and a NUL into out.
size_t Put(char* out, std::string_view text) {
  size_t n = text.size() < kMaxTextLength ? text.size() : kMaxTextLength;
  if (n > 0) memcpy(out, text.data(), n);  // an empty view may have no data at all
  out[n] = 0;
  return n;
}

// ---- clock -------------------------------------------------------------------

// Field e (0-7) of a calendar time, in the order scripts number them.
int64_t DateField(const platform::LocalTime& t, int64_t field) {
  switch (field) {
    case 0:
      return t.year;
    case 1:
      return t.month;
    case 2:
      return t.day;
    case 3:
      return t.dayOfWeek;  // 0 Sunday
    case 4:
      return t.hour;
    case 5:
      return t.minute;
    case 6:
      return t.second;
    default:
      return t.milliseconds;
  }
}

int64_t ReadDate(uint16_t, int64_t e) {
  if (e >= 0 && e < 8) return DateField(platform::GetLocalTime(), e);
  if (e >= 8 && e < 16) return DateField(Runtime().StartTime, e - 8);
  return 0;
}

// Script timer k (1-4): milliseconds since its base on the wrapping clock,
// frozen while its run switch is off.
int64_t ScriptTimer(int k) {
  const RuntimeState& c = Runtime();
  uint32_t now = c.TimerRunning[k - 1] ? platform::NowMs() : c.TimerFrozen[k - 1];
  return static_cast<uint32_t>(now - c.TimerBases[k - 1]);
}

int64_t ReadClock(uint16_t, int64_t e) {
  if (e == 0) return platform::NowMs();
  if (e >= 1 && e <= kScriptTimers) return ScriptTimer(static_cast<int>(e));
  return 0;
}

int64_t ReadTimer1(uint16_t, int64_t) { return ScriptTimer(1); }

// ---- engine figures ------------------------------------------------------------

int64_t ReadOsVersion(uint16_t, int64_t) { return Runtime().OsVersionCode; }
int64_t ReadDirectX(uint16_t, int64_t) { return Devtools().DirectXVersion; }
int64_t ReadSoundOn(uint16_t, int64_t) { return Persistence().SoundMode > 0 ? 1 : 0; }
int64_t ReadMemoryTotal(uint16_t, int64_t) { return platform::GetMemoryStatus().totalPhysical; }
int64_t ReadMemoryLoad(uint16_t, int64_t) { return platform::GetMemoryStatus().loadPercent; }
int64_t ReadMemoryAvailable(uint16_t, int64_t) { return platform::GetMemoryStatus().availablePhysical; }
int64_t ReadWorkReadOnly(uint16_t, int64_t) { return Runtime().WorkFolderReadOnly ? 1 : 0; }
int64_t ReadDebugMode(uint16_t, int64_t) { return Runtime().DebugMode ? 1 : 0; }
int64_t ReadAlways999(uint16_t, int64_t) { return 999; }
int64_t ReadAlways0(uint16_t, int64_t) { return 0; }
int64_t ReadEngineVersion(uint16_t, int64_t) { return ENGINE_VERSION; }
int64_t ReadFrameCount(uint16_t, int64_t) { return static_cast<int64_t>(Runtime().FrameCount); }
int64_t ReadPassCount(uint16_t, int64_t) { return static_cast<int64_t>(Runtime().PassCount); }
int64_t ReadSaveFolderMode(uint16_t, int64_t) { return Persistence().SaveFolderMode; }
int64_t ReadGpuEnabled(uint16_t, int64_t) { return Persistence().user.GpuEnabled ? 1 : 0; }
int64_t ReadDesktopBits(uint16_t, int64_t) { return Runtime().DesktopBits; }
int64_t ReadDesktopWidth(uint16_t, int64_t) { return Runtime().DesktopWidth; }
int64_t ReadDesktopHeight(uint16_t, int64_t) { return Runtime().DesktopHeight; }
int64_t ReadUserSetting10(uint16_t, int64_t) { return Persistence().user.SystemVariable121; }
int64_t ReadCompiledWord(uint16_t, int64_t) { return Machine().compiledWord; }

// Arguments after the program name, at most 8.
int64_t ReadArgumentCount(uint16_t, int64_t) {
  size_t n = Runtime().options.arguments.size();
  return n <= 1 ? 0 : n - 1 > 8 ? 8 : static_cast<int64_t>(n - 1);
}

// The type of the user variable a reference number names (1 integer, 2 real,
// 3 text), 0 when there is none.
int64_t ReadReferenceType(uint16_t, int64_t reference) {
  int64_t high = reference >> 32;
  if (high < kFirstUserVariable) return 0;
  const Variable* v = FindVariable(high);
  return v && v->type >= VAR_INTEGER && v->type <= VAR_TEXT ? v->type : 0;
}

// ---- windows, keys, menus ----------------------------------------------------------

// 117-120: maximise, minimise, close, caption double-click.
uint8_t* WindowRequest(uint16_t number) {
  WindowSystem& ws = Windows();
  uint8_t* requests[] = {&ws.maximiseRequest, &ws.minimiseRequest, &ws.closeRequest, &ws.captionRequest};
  return requests[number - 117];
}
int64_t ReadWindowRequest(uint16_t number, int64_t) { return *WindowRequest(number); }
void StoreWindowRequest(uint16_t number, int64_t, int64_t value) {
  *WindowRequest(number) = static_cast<uint8_t>(value);  // the low byte
}

int64_t ReadMenuCommand(uint16_t, int64_t) { return Windows().menuCommand; }
void StoreMenuCommand(uint16_t, int64_t, int64_t value) { Windows().menuCommand = value; }
int64_t ReadLastKey(uint16_t, int64_t) { return Input().lastKey; }
void StoreLastKey(uint16_t, int64_t, int64_t value) { Input().lastKey = value; }
int64_t ReadLastButton(uint16_t, int64_t) { return Input().lastButton; }
void StoreLastButton(uint16_t, int64_t, int64_t value) { Input().lastButton = value; }

// 133-142: x of window 0 (twice), x of windows 1-3, y of window 0 (twice),
// y of windows 1-3.
int64_t ReadMouse(uint16_t number, int64_t) {
  if (number <= 137) return Input().mouseX[number <= 134 ? 0 : number - 134];
  return Input().mouseY[number <= 139 ? 0 : number - 139];
}

// The count scripts see and may replace; the list itself is the input's.
int64_t ReadDroppedCount(uint16_t, int64_t) {
  std::lock_guard<std::recursive_mutex> lock(Runtime().EngineLock);
  return Input().droppedFileCount;
}
void StoreDroppedCount(uint16_t, int64_t, int64_t value) {
  std::lock_guard<std::recursive_mutex> lock(Runtime().EngineLock);
  Input().droppedFileCount = value;
}

// ---- tasks and call frames ----------------------------------------------------------

ScriptTask* Task() { return Machine().currentTask; }

int64_t ReadRepeatCounter(uint16_t, int64_t) {
  const ScriptTask* t = Task();
  if (!t || t->repeatDepth <= 0 || t->repeatDepth > kStackDepth) return 0;
  const RepeatFrame* r = t->repeats[static_cast<size_t>(t->repeatDepth - 1)].get();
  return r ? r->counter : 0;
}

int64_t ReadTopLevelTasks(uint16_t, int64_t) { return Machine().tasks.root.childCount; }

// Call value e (1-16) is entry e - 1.
bool CallIndex(int64_t e, size_t* index) {
  if (e < 1 || e > kCallValues) return false;
  *index = static_cast<size_t>(e - 1);
  return true;
}
// The same, only when the frame holds at least e values of that kind.
bool CountedIndex(const CallValueCounts& c, int kind, int64_t e, size_t* index) {
  return CallIndex(e, index) && e <= c.count[kind];
}
// Task parameter e (0-15).
bool TaskIndex(int64_t e, size_t* index) {
  if (e < 0 || e >= kTaskValues) return false;
  *index = static_cast<size_t>(e);
  return true;
}

int64_t ReadCallInteger(uint16_t, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return f && CountedIndex(f->parameters, 0, e, &i) ? f->integerParameters[i] : 0;
}
void StoreCallInteger(uint16_t, int64_t e, int64_t value) {
  CallFrame* f = CurrentCallFrame();
  size_t i;
  if (f && CountedIndex(f->parameters, 0, e, &i)) f->integerParameters[i] = value;
}

// Whether value e was given: of one kind (0 integer, 1 real, 2 text), or of
// any kind when kind is -1.
int64_t Given(const CallValueCounts& c, int kind, int64_t e) {
  size_t i;
  if (!CallIndex(e, &i)) return 0;
  if (kind >= 0) return c.given[kind][i] != 0;
  return c.given[0][i] != 0 || c.given[1][i] != 0 || c.given[2][i] != 0;
}
int64_t ReadParameterGiven(uint16_t number, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  return f ? Given(f->parameters, number == 56 ? -1 : number - 57, e) : 0;
}
int64_t ReadReturnGiven(uint16_t number, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  return f ? Given(f->returns, number == 63 ? -1 : number - 64, e) : 0;
}
int64_t ReadReturnInteger(uint16_t, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return f && CountedIndex(f->returns, 0, e, &i) ? f->integerReturns[i] : 0;
}
int64_t ReadTaskInteger(uint16_t, int64_t e) {
  const ScriptTask* t = Task();
  size_t i;
  return t && TaskIndex(e, &i) ? t->integerParameters[i] : 0;
}

// ---- the input table -------------------------------------------------------------------

bool InTable(int64_t slot) { return slot >= 0 && slot < kInputSlots; }

// The slot of item k of joystick j: 384 + 36 × j + k. The joystick number is
// not limited to 0-15; one far outside gives -1, outside the table.
int64_t JoystickSlot(int64_t joystick, int64_t k) {
  if (joystick < -kInputSlots || joystick > kInputSlots) return -1;
  return kJoystickFirstSlot + kJoystickSlots * joystick + k;
}
// Button e: 32 per joystick, buttons from item 4.
int64_t JoystickButtonSlot(int64_t e) { return JoystickSlot(e / 32, 4 + e % 32); }

// The input slot a counter variable names; -1 when it names none.
int64_t CounterSlot(uint16_t number, int64_t e) {
  const uint8_t* keyMap = Interpreter().commands.KeyMap;
  if (number == 144) return e >= 1 ? e : -1;
  if (number >= 147 && number <= 275) return keyMap[number - 147];
  if (number >= 276 && number <= 279) return JoystickSlot(e, number - 276);
  if (number == 280) return JoystickButtonSlot(e);
  if (number >= 281 && number <= 409) return keyMap[number - 281];
  if (number >= 410 && number <= 413) return JoystickSlot(e, number - 410);
  if (number == 414) return JoystickButtonSlot(e);
  return -1;
}

int64_t ReadFrameCounter(uint16_t number, int64_t e) {
  int64_t slot = CounterSlot(number, e);
  return InTable(slot) ? Keys().frames[slot] : 0;
}
// A counter keeps a new value only when its sign matches the key: positive
// while down, negative while up; anything else (and 0) gives 0.
void StoreFrameCounter(uint16_t number, int64_t e, int64_t value) {
  int64_t slot = CounterSlot(number, e);
  if (!InTable(slot)) return;
  const bool down = Keys().state[slot] == KEY_DOWN;
  Keys().frames[slot] = (down && value > 0) || (!down && value < 0) ? value : 0;
}

int64_t ReadPressCount(uint16_t number, int64_t e) {
  if (number == 409) return 0;  // writable, but reads nothing
  int64_t slot = CounterSlot(number, e);
  return InTable(slot) ? static_cast<int64_t>(Keys().presses[slot]) : 0;
}
void StorePressCount(uint16_t number, int64_t e, int64_t value) {
  int64_t slot = CounterSlot(number, e);
  if (InTable(slot)) Keys().presses[slot] = static_cast<uint64_t>(value);
}

// 415-547: the slot numbers themselves, by the formulas as they stand
// (wrapping, never overflowing).
int64_t ReadKeySlot(uint16_t number, int64_t) { return Interpreter().commands.KeyMap[number - 415]; }
int64_t ReadJoystickDirectionSlot(uint16_t number, int64_t e) {
  return static_cast<int64_t>(uint64_t{kJoystickFirstSlot} + uint64_t{kJoystickSlots} * static_cast<uint64_t>(e) +
                              (number - 543u));
}
int64_t ReadJoystickButtonSlot(uint16_t, int64_t e) {
  return static_cast<int64_t>(uint64_t{kJoystickFirstSlot} + 4u +
                              uint64_t{kJoystickSlots} * static_cast<uint64_t>(e / 32) + static_cast<uint64_t>(e % 32));
}

// ---- reals ---------------------------------------------------------------------------------

double ReadPi(uint16_t, int64_t) { return 3.141592653589793; }
double ReadCallReal(uint16_t, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return f && CountedIndex(f->parameters, 1, e, &i) ? f->realParameters[i] : 0.0;
}
double ReadReturnReal(uint16_t, int64_t e) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return f && CountedIndex(f->returns, 1, e, &i) ? f->realReturns[i] : 0.0;
}
double ReadTaskReal(uint16_t, int64_t e) {
  const ScriptTask* t = Task();
  size_t i;
  return t && TaskIndex(e, &i) ? t->realParameters[i] : 0.0;
}

// ---- texts ----------------------------------------------------------------------------------

size_t ReadCommandArgument(uint16_t, int64_t e, char* out) {
  return Put(out, e >= 0 && e <= 8 ? std::string_view(Runtime().CommandArguments[e]) : std::string_view());
}

size_t ReadDroppedFile(uint16_t, int64_t e, char* out) {
  std::lock_guard<std::recursive_mutex> lock(Runtime().EngineLock);
  const InputState& s = Input();
  if (e < 0) return Put(out, {});
  if (e >= s.droppedFileCount) {
    ReportScriptError(kErrIndexOutside, true, {static_cast<long long>(e), static_cast<long long>(s.droppedFileCount)});
    return Put(out, {});
  }
  // A count raised by a script beyond the list reads empty names.
  return Put(out, static_cast<uint64_t>(e) < s.droppedFiles.size() ? s.droppedFiles[static_cast<size_t>(e)] : "");
}

size_t ReadCallText(uint16_t, int64_t e, char* out) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return Put(out, f && CountedIndex(f->parameters, 2, e, &i) ? std::string_view(f->textParameters[i]) : "");
}
size_t ReadReturnText(uint16_t, int64_t e, char* out) {
  const CallFrame* f = CurrentCallFrame();
  size_t i;
  return Put(out, f && CountedIndex(f->returns, 2, e, &i) ? std::string_view(f->textReturns[i]) : "");
}
size_t ReadTaskText(uint16_t, int64_t e, char* out) {
  const ScriptTask* t = Task();
  size_t i;
  return Put(out, t && TaskIndex(e, &i) ? std::string_view(t->textParameters[i]) : "");
}

size_t ReadGameFolder(uint16_t, int64_t, char* out) { return Put(out, Runtime().GameFolder); }
size_t ReadWorkFolder(uint16_t, int64_t, char* out) { return Put(out, Runtime().WorkFolder); }

// A real folder of the system, in the engine's own spelling: CP932 with "\".
size_t PutRealFolder(const std::string& real, char* out) {
  std::string text = platform::Utf8ToCp932(real);
  for (char& c : text)
    if (c == '/') c = '\\';
  return Put(out, text);
}
size_t ReadAppDataFolder(uint16_t, int64_t, char* out) { return PutRealFolder(Runtime().AppDataFolder, out); }
size_t ReadDocumentsFolder(uint16_t, int64_t, char* out) { return PutRealFolder(Runtime().DocumentsFolder, out); }

size_t ReadTaskName(uint16_t, int64_t, char* out) {
  const NameNode* node = Machine().currentNode;
  return Put(out, node ? std::string_view(node->name) : "");
}
size_t ReadTaskPath(uint16_t, int64_t, char* out) { return Put(out, Machine().tasks.currentPath); }

// The low byte of e as a one-byte text; a 0 byte ends the text at once.
size_t ReadOneByte(uint16_t, int64_t e, char* out) {
  out[0] = static_cast<char>(e & 0xFF);
  out[1] = 0;
  return out[0] != 0 ? 1 : 0;
}

// Texts a variable reads and writes as they are.
std::string& TextBuffer() { return TextOutput().textBuffer; }
std::string& CodeBuffer() { return TextOutput().codeBuffer; }
std::string& LayerPath() { return Layers().tree.currentPath; }
std::string& SoundPath() { return Sound().soundPath; }
std::string& MenuPath() { return Windows().menuPath; }
std::string& SaveFolder() { return Persistence().saveFolder; }

// ---- the tables --------------------------------------------------------------------------------

using IntegerRead = int64_t (*)(uint16_t number, int64_t element);
using IntegerStore = void (*)(uint16_t number, int64_t element, int64_t value);
using RealRead = double (*)(uint16_t number, int64_t element);
using TextRead = size_t (*)(uint16_t number, int64_t element, char* out);
using TextPlace = std::string& (*)();

struct IntegerRow {
  uint16_t first, last;
  IntegerRead read;
  IntegerStore store;  // null: read-only
};
struct RealRow {
  uint16_t first, last;
  RealRead read;
};
// A text row reads through `read`, or else the text at `place`; `writable`
// rows take assignments into `place`.
struct TextRow {
  uint16_t first, last;
  TextRead read;
  TextPlace place;
  bool writable;
};

// 50 is read by the variable table itself; 8, 10, 12, 14, ... are reals or
// texts; every number not listed reads 0.
constexpr IntegerRow kIntegerRows[] = {
    {0, 0, ReadDate, nullptr},   // local date and time; e 8-15 the start time
    {1, 1, ReadClock, nullptr},  // e 0 the clock, 1-4 the script timers
    {2, 2, ReadOsVersion, nullptr},
    {3, 3, ReadDirectX, nullptr},
    {4, 4, ReadSoundOn, nullptr},          // SoundMode above 0
    {5, 5, ReadMemoryTotal, nullptr},      // bytes, unsigned 32-bit
    {6, 6, ReadMemoryLoad, nullptr},       // percent
    {7, 7, ReadMemoryAvailable, nullptr},  // bytes, unsigned 32-bit
    {9, 9, ReadWorkReadOnly, nullptr},
    {11, 11, ReadDebugMode, nullptr},
    {13, 13, ReadArgumentCount, nullptr},  // after the program name, at most 8
    {15, 15, ReadDroppedCount, StoreDroppedCount},
    {48, 48, ReadRepeatCounter, nullptr},  // innermost counted loop of the task
    {49, 49, ReadAlways999, nullptr},
    {53, 53, ReadCallInteger, StoreCallInteger},  // call parameter e
    {56, 59, ReadParameterGiven, nullptr},        // any kind, integer, real, text
    {60, 60, ReadReturnInteger, nullptr},         // return value e
    {63, 66, ReadReturnGiven, nullptr},           // any kind, integer, real, text
    {67, 67, ReadTaskInteger, nullptr},           // task parameter e
    {70, 70, ReadReferenceType, nullptr},         // type of the variable a reference names
    {108, 108, ReadEngineVersion, nullptr},
    {109, 109, ReadFrameCount, nullptr},
    {110, 110, ReadPassCount, nullptr},
    {111, 111, ReadTimer1, nullptr},
    {112, 112, ReadSaveFolderMode, nullptr},
    {113, 113, ReadGpuEnabled, nullptr},
    {114, 114, ReadDesktopBits, nullptr},
    {115, 115, ReadDesktopWidth, nullptr},
    {116, 116, ReadDesktopHeight, nullptr},
    {117, 120, ReadWindowRequest, StoreWindowRequest},  // maximise, minimise, close, caption
    {121, 121, ReadUserSetting10, nullptr},             // ovcfg.dat index 10
    {124, 124, ReadCompiledWord, nullptr},              // ovt.obn offset 12
    {126, 126, ReadTopLevelTasks, nullptr},
    {132, 132, ReadMenuCommand, StoreMenuCommand},
    {133, 142, ReadMouse, nullptr},  // x of windows 0, 0, 1-3; y the same
    {143, 143, ReadAlways0, nullptr},
    {144, 144, ReadFrameCounter, StoreFrameCounter},  // slot e, from 1
    {145, 145, ReadLastKey, StoreLastKey},
    {146, 146, ReadLastButton, StoreLastButton},
    {147, 275, ReadFrameCounter, StoreFrameCounter},  // KeyMap[n - 147]
    {276, 279, ReadFrameCounter, StoreFrameCounter},  // joystick e: up, down, left, right
    {280, 280, ReadFrameCounter, StoreFrameCounter},  // joystick button e
    {281, 409, ReadPressCount, StorePressCount},      // KeyMap[n - 281]; 409 reads 0
    {410, 413, ReadPressCount, StorePressCount},      // joystick e: up, down, left, right
    {414, 414, ReadPressCount, StorePressCount},      // joystick button e
    {415, 542, ReadKeySlot, nullptr},                 // KeyMap[n - 415]
    {543, 546, ReadJoystickDirectionSlot, nullptr},
    {547, 547, ReadJoystickButtonSlot, nullptr},
};

// 51 is read by the variable table itself.
constexpr RealRow kRealRows[] = {
    {10, 10, ReadPi},
    {54, 54, ReadCallReal},    // call parameter e
    {61, 61, ReadReturnReal},  // return value e
    {68, 68, ReadTaskReal},    // task parameter e
};

// 52 is read by the variable table itself.
constexpr TextRow kTextRows[] = {
    {12, 12, ReadCommandArgument, nullptr, false},  // 0 the program, 1-8 the arguments
    {14, 14, ReadDroppedFile, nullptr, false},     {55, 55, ReadCallText, nullptr, false},  // call parameter e
    {62, 62, ReadReturnText, nullptr, false},                                               // return value e
    {69, 69, ReadTaskText, nullptr, false},                                                 // task parameter e
    {103, 103, ReadGameFolder, nullptr, false},    {104, 104, ReadWorkFolder, nullptr, false},
    {105, 105, nullptr, SaveFolder, false},  // the save folder in use
    {106, 106, ReadAppDataFolder, nullptr, false}, {107, 107, ReadDocumentsFolder, nullptr, false},
    {122, 122, nullptr, TextBuffer, true},     // the text state's text
    {123, 123, nullptr, CodeBuffer, true},     // and its character codes
    {125, 125, ReadTaskName, nullptr, false},  // the current task
    {127, 127, ReadOneByte, nullptr, false},       {128, 128, nullptr, LayerPath, true},
    {129, 129, nullptr, SoundPath, false},         {130, 130, ReadTaskPath, nullptr, false},
    {131, 131, nullptr, MenuPath, true},
};

constexpr bool RowWritable(const IntegerRow& r) { return r.store != nullptr; }
constexpr bool RowWritable(const RealRow&) { return false; }
constexpr bool RowWritable(const TextRow& r) { return r.writable; }

template <typename Row, size_t N>
constexpr bool RowsInOrder(const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].first > rows[i].last || rows[i].last >= kSystemVariableCount) return false;
    if (i > 0 && rows[i].first <= rows[i - 1].last) return false;
  }
  return true;
}
static_assert(RowsInOrder(kIntegerRows), "integer rows must ascend without overlap below 548");
static_assert(RowsInOrder(kRealRows), "real rows must ascend without overlap below 548");
static_assert(RowsInOrder(kTextRows), "text rows must ascend without overlap below 548");
// Every row has the type and writability the shared table gives its numbers,
// and every number the shared table defines has a row here.
template <typename Row, size_t N>
constexpr bool RowsMatchKinds(const Row (&rows)[N], uint8_t type) {
  for (const Row& r : rows) {
    for (uint32_t n = r.first; n <= r.last; ++n) {
      const int i = SystemVariableKindIndex(static_cast<uint16_t>(n));
      if (i < 0 || kSystemVariableKinds[i].type != type || kSystemVariableKinds[i].writable != RowWritable(r))
        return false;
    }
  }
  return true;
}
static_assert(RowsMatchKinds(kIntegerRows, VARIABLE_INTEGER) && RowsMatchKinds(kRealRows, VARIABLE_REAL) &&
                  RowsMatchKinds(kTextRows, VARIABLE_TEXT),
              "the readers agree with the shared system-variable table");
constexpr bool EveryKindHasRows() {
  size_t numbers = 0, rowNumbers = 0;
  for (const SystemVariableKind& k : kSystemVariableKinds) numbers += k.last - k.first + 1u;
  for (const auto& r : kIntegerRows) rowNumbers += r.last - r.first + 1u;
  for (const auto& r : kRealRows) rowNumbers += r.last - r.first + 1u;
  for (const auto& r : kTextRows) rowNumbers += r.last - r.first + 1u;
  return numbers == rowNumbers;
}
static_assert(EveryKindHasRows(), "every number of the shared table has a reader");
static_assert(std::size(kIntegerRows) < 128 && std::size(kTextRows) < 128, "row numbers fit the index");

// Row of each number, -1 for none.
template <typename Row, size_t N>
constexpr std::array<int8_t, kSystemVariableCount> IndexRows(const Row (&rows)[N]) {
  std::array<int8_t, kSystemVariableCount> index{};
  for (auto& i : index) i = -1;
  for (size_t r = 0; r < N; ++r)
    for (uint32_t n = rows[r].first; n <= rows[r].last; ++n) index[n] = static_cast<int8_t>(r);
  return index;
}
constexpr auto kIntegerIndex = IndexRows(kIntegerRows);
constexpr auto kRealIndex = IndexRows(kRealRows);
constexpr auto kTextIndex = IndexRows(kTextRows);

template <typename Row, size_t N>
const Row* RowOf(const Row (&rows)[N], const std::array<int8_t, kSystemVariableCount>& index, uint16_t number) {
  return number < kSystemVariableCount && index[number] >= 0 ? &rows[index[number]] : nullptr;
}

// The reader interface of the variable table.
int64_t TableReadInteger(void*, uint16_t number, int64_t element) { return ReadSystemInteger(number, element); }
double TableReadReal(void*, uint16_t number, int64_t element) { return ReadSystemReal(number, element); }
size_t TableReadText(void*, uint16_t number, int64_t element, char* out) {
  return ReadSystemText(number, element, out);
}
int TableWriteInteger(void*, uint16_t number, int64_t element, uint8_t op, int64_t value) {
  return WriteSystemInteger(number, element, op, value);
}
int TableWriteText(void*, uint16_t number, int64_t element, uint8_t op, const char* text, size_t length) {
  return WriteSystemText(number, element, op, text, length);
}

}  // namespace

int64_t ReadSystemInteger(uint16_t number, int64_t element) {
  const IntegerRow* row = RowOf(kIntegerRows, kIntegerIndex, number);
  return row ? row->read(number, element) : 0;
}

double ReadSystemReal(uint16_t number, int64_t element) {
  const RealRow* row = RowOf(kRealRows, kRealIndex, number);
  return row ? row->read(number, element) : 0.0;
}

size_t ReadSystemText(uint16_t number, int64_t element, char* out) {
  const TextRow* row = RowOf(kTextRows, kTextIndex, number);
  if (!row) return Put(out, {});
  return row->read ? row->read(number, element, out) : Put(out, row->place());
}

int WriteSystemInteger(uint16_t number, int64_t element, uint8_t op, int64_t value) {
  const IntegerRow* row = RowOf(kIntegerRows, kIntegerIndex, number);
  if (!row || !row->store) return ReportScriptError(kErrReadOnly, true, {static_cast<int>(number)});
  // The dropped-file count is shared with the window side: read and replace it in one hold.
  std::unique_lock<std::recursive_mutex> lock(Runtime().EngineLock, std::defer_lock);
  if (number == 15) lock.lock();
  row->store(number, element, CombineInteger(op, row->read(number, element), value));
  return 0;
}

int WriteSystemText(uint16_t number, int64_t element, uint8_t op, const char* text, size_t length) {
  (void)element;  // each writable text is a single value
  const TextRow* row = RowOf(kTextRows, kTextIndex, number);
  if (!row || !row->writable) return ReportScriptError(kErrReadOnly, true, {static_cast<int>(number)});
  if (length > kMaxTextLength) length = kMaxTextLength;
  std::string& place = row->place();
  if (op == 0) {
    place.assign(text, length);
  } else if (op == 1) {
    if (place.size() + length < kTextBufferSize) place.append(text, length);  // else unchanged
  } else {
    return ReportScriptError(kErrWrongKind, true);
  }
  return 0;
}

void InstallSystemVariables() {
  VariableState& v = Variables();
  v.systemReaders = {nullptr, TableReadInteger, TableReadReal, TableReadText};
  v.systemWriters = {nullptr, TableWriteInteger, TableWriteText};
}

}  // namespace orv
