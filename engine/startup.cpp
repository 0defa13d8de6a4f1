// InitializeSystem: the ordered start-up steps, and their teardown.
#include "engine/startup.h"

#include <cstdio>
#include <new>

#include "base/sjis.h"
#include "devtools/debug_log.h"
#include "engine/engine_state.h"
#include "engine/frame.h"
#include "graphics/blend_tables.h"
#include "graphics/compose.h"
#include "graphics/compose_rows.h"
#include "graphics/layers.h"
#include "persistence/config.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "script/command_registry.h"
#include "script/task.h"
#include "storage/pack_archive.h"
#include "window/input.h"
#include "window/windows.h"

namespace orv {
namespace {

// The 4-byte build record the program carries (what its resource was).
constexpr uint8_t kBuildRecord[4] = {0x2B, 0x02, 0x00, 0x00};  // 555, the data format version

// A step whose subsystem is not part of the engine yet; see filledBy.
int StepFilledLater() { return STEP_OK; }

// The pixel kernels for this processor, as far as the user settings allow.
int SelectKernels() {
  // Runs after the "user settings" step in kSteps, so the two Allow flags are the loaded values; a
  // nonzero flag permits that kernel level.
  const UserSettings& u = Persistence().user;
  SelectPixelKernels(u.AllowPrimitiveLevel2 != 0, u.AllowPrimitiveLevel3 != 0);
  return STEP_OK;
}

// WorkerCount was set earlier by GatherSystemInformation. StartWorkers returns 0 on success.
// Shutdown runs in reverse table order, so StopWorkerThreads runs only after the later tick-thread
// step's StopTickThread.
int StartWorkerThreads() {
  return StartWorkers(&Runtime().workers, Runtime().WorkerCount, &Runtime().WorkerIdle) == 0 ? STEP_OK : STEP_FAILED;
}
// The shutdown partner of StartWorkerThreads, run by ShutdownSystem only when this step was
// reached.
void StopWorkerThreads() { StopWorkers(&Runtime().workers); }
// A step that had work only on the original platform.
int NothingToDoOnThisPlatform() { return STEP_OK; }

// options.arguments[0] is the program name that ParseEngineOptions always puts first. For "orvane
// --headless /info", arguments is {"orvane", "/info"}, so entry 1 holds "/info" in CP932 and
// entries 2 to 8 stay empty. Later switch steps read entry 1 only.
int CopyCommandArguments() {
  RuntimeState& c = Runtime();
  // Entry 0 is the program, 1-8 the first eight arguments; the rest are ignored.
  for (size_t i = 0; i < 9; ++i)
    c.CommandArguments[i] = i < c.options.arguments.size() ? Sjis(c.options.arguments[i]) : std::string();
  return STEP_OK;
}

// The save-folder choice (ovsfs.dat) joins the user settings with the save folders.
int ReadUserSettings() { return LoadUserSettings(); }
// LoadCompiledConfig returns 0 on success; any other value fails start-up.
int ReadCompiledConfig() { return LoadCompiledConfig() == 0 ? STEP_OK : STEP_FAILED; }

// The script machine: messages, commands, scripts, variables, labels, and
// the main task at "SYSTEM_START".
int StartScriptMachineStep() {
  // A failed script machine also sets QuitRequested before STEP_FAILED stops InitializeSystem.
  if (StartScriptMachine() != 0) {
    Runtime().QuitRequested = true;
    return STEP_FAILED;
  }
  return STEP_OK;
}

// The processor count is capped at 255 to fit a byte, then clamped to [WorkerFloor,
// WorkerCeiling]. With a floor of 2, a ceiling of 8 and 1 processor, WorkerCount is 2. With 300
// processors the count is 255, clamped to 8. A desktop refresh rate below 60 is stored as -1.
int GatherSystemInformation() {
  RuntimeState& c = Runtime();
  c.OsVersionCode = GetOsVersionCode();
  uint32_t processors = platform::ProcessorCount();
  c.ProcessorCount = static_cast<uint8_t>(processors > 255 ? 255 : processors);
  uint32_t workers = c.ProcessorCount < c.WorkerFloor ? c.WorkerFloor : c.ProcessorCount;
  if (workers > c.WorkerCeiling) workers = c.WorkerCeiling;
  c.WorkerCount = static_cast<uint8_t>(workers);
  platform::DesktopInfo d = platform::CurrentDisplay()->desktop();
  c.DesktopWidth = d.width;
  c.DesktopHeight = d.height;
  c.DesktopBits = d.bits;
  c.DesktopRefresh = d.refresh < 60 ? -1 : d.refresh;
  return STEP_OK;
}

// Runs after GatherSystemInformation, which set OsVersionCode. Codes 1 to 19 stop start-up with a
// message box. GetOsVersionCode returns 255, so this check passes.
int CheckOperatingSystem() {
  uint8_t code = Runtime().OsVersionCode;
  if (code >= 1 && code <= 19) {
    ShowMessageBox(Sjis("エラー").c_str(), Sjis("Windows95/NT3.5/NT4 では起動できません。"));
    return STEP_FAILED;
  }
  return STEP_OK;
}

// Only ASCII letters are lowered, so "/OVCFG" and "/ovcfg" both match.
bool ArgumentIs(const std::string& argument, const char* lowerSwitch) {
  return AsciiLowerCp932(argument) == lowerSwitch;
}

// The pack name-length table is a constant of the format; the script key
// comes from the build's identifier unless --script-key names another.
int BuildDecodingTables() {
  // A given --script-key text takes the place of DEFAULT_SCRIPT_IDENTIFIER. The key is stored in
  // the interpreter section for the script machine step that runs later.
  Interpreter().Key = BuildScriptKey(
      Runtime().options.scriptKeyGiven ? std::string_view(Runtime().options.scriptKeyText) : DEFAULT_SCRIPT_IDENTIFIER);
  return STEP_OK;
}

// Both outcomes return STEP_END_RUN, which ProgramEntry turns into exit status 0 without the main
// loop. ShutdownSystem still undoes the steps already run.
int HandleSettingsSwitch() {
  RuntimeState& c = Runtime();
  if (!ArgumentIs(c.CommandArguments[1], "/ovcfg")) return STEP_OK;
  // The settings program sits beside the engine.
  std::string program;
  if (platform::ResolvePath(platform::FolderOf(c.ModulePath), "orvane-config", &program) &&
      platform::StartProgram(program, {"/ovcfg"}))
    return STEP_END_RUN;
  platform::WriteNote("the settings program orvane-config could not be started");
  return STEP_END_RUN;
}

// ProgramEntry turns a set FatalReported into status 1. Clearing it after the report lets this run
// end with 0.
int HandleNoticeSwitch() {
  RuntimeState& c = Runtime();
  if (!ArgumentIs(c.CommandArguments[1], "/info")) return STEP_OK;
  Reports().ReportCaption = "License Information";
  ReportError(100000, true);
  c.FatalReported = false;  // showing the notice is the whole of this run
  return STEP_END_RUN;
}

int BindZlib() { return BindZlibCodec(&Storage().codecs) == 0 ? STEP_OK : STEP_OK; }
int BindPng() { return BindPngCodec(&Storage().codecs) == 0 ? STEP_OK : STEP_OK; }
// Snappy is bound only when a compression switch is on. RequireSnappy checks the result after the
// archives are mounted.
int BindSnappy() {
  if (AnyCompressionSwitch()) BindSnappyCodec(&Storage().codecs);
  return STEP_OK;
}
// ResetPackArchives is this step's shutdown, so it also runs when mounting fails partway.
int MountArchives() { return MountPackArchives() == 0 ? STEP_OK : STEP_FAILED; }
int RequireSnappy() {
  if (AnyCompressionSwitch() && !Storage().codecs.snappyLoaded) return STEP_FAILED;
  return STEP_OK;
}
int BindWebP() {
  BindWebPCodec(&Storage().codecs);
  return STEP_OK;
}
// This is the shutdown of the zlib step, the earliest codec step. Because undo runs in reverse, it
// runs after every later step's shutdown, and it unbinds the png, snappy and webp entries as well.
void UnbindAllCodecs() { UnbindCodecs(&Storage().codecs); }

// A release layout (AppendedData) skips the folder lock. Otherwise a refused lock releases all
// three instance locks: a busy lock ends the run with status 0, a lock that cannot be used ends it
// with 1. On success the title lock [1] is released and the folder lock [2] is held.
int TakeFolderInstance() {
  RuntimeState& c = Runtime();
  if (c.AppendedData) return STEP_OK;
  // Development mode: one engine per project folder, whatever its program.
  std::string why;
  platform::LockResult r = platform::AcquireNamedLock(c.FolderInstanceName, 0, &Engine().core.InstanceLocks[2], &why);
  if (r != platform::LockResult::Acquired) {
    for (auto& lock : Engine().core.InstanceLocks) platform::ReleaseNamedLock(&lock);
    if (r == platform::LockResult::Failed) {
      platform::WriteStderr("orvane: error: the folder's lock cannot be used: " + why + "\n");
      return STEP_FAILED;
    }
    platform::WriteNote("this title is already running from this folder");
    return STEP_END_RUN;
  }
  platform::ReleaseNamedLock(&Engine().core.InstanceLocks[1]);
  return STEP_OK;
}

int SetWorkFolder() {
  RuntimeState& c = Runtime();
  // In development mode the compiler link moves the work folder to the
  // project; without it the game folder serves.
  c.WorkFolder = c.GameFolder;
  c.WorkFolderPath = c.GameFolderPath;
  return STEP_OK;
}

// BuildEngineTables returns at once once TablesBuilt is set, so a second run of this step does no
// work.
int BuildTables() {
  BuildEngineTables();
  return STEP_OK;
}

// A report a previous GPU run may have left; only GPU drawing removes it.
int RemoveEnvironmentReportStep() {
  // The report is removed only when GPU drawing is enabled in the user settings.
  if (Persistence().user.GpuEnabled) RemoveEnvironmentReport();
  return STEP_OK;
}

int TestWorkFolderWritable() {
  RuntimeState& c = Runtime();
  // This only records the result; a read-only work folder does not fail start-up.
  c.WorkFolderReadOnly = !platform::FolderIsWritable(c.WorkFolderPath);
  return STEP_OK;
}

int CheckBuildRecord() {
  if (sizeof kBuildRecord > 4) {
    ShowMessageBox(nullptr, "IDR miss.");
    return STEP_FAILED;
  }
  return STEP_OK;
}

int SetDisplaySize() {
  RuntimeState& c = Runtime();
  // Uses the game screen size from the earlier "game screen size" step and the desktop size from
  // GatherSystemInformation.
  ComputeDisplaySize(c.GameScreenWidth, c.GameScreenHeight, c.DesktopWidth, c.DesktopHeight, &Windows().DisplayWidth,
                     &Windows().DisplayHeight);
  return STEP_OK;
}

// Widths above 8192 or non-positive sizes fail. The size is one extra row plus the full frame at 4
// bytes a pixel, plus 4 bytes: for 800x600 that is 3200 + 1,920,000 + 4 = 1,923,204. The
// arithmetic is done in 64 bits, and a failed allocation is reported instead of thrown.
int AllocateScreenBuffer() {
  if (Windows().DisplayWidth > 8192 || Windows().DisplayWidth <= 0 || Windows().DisplayHeight <= 0) {
    char text[128];
    snprintf(text, sizeof text, "%sX=%d, Y=%d", Sjis("ＣＧサイズが大きすぎます。").c_str(), Windows().DisplayWidth,
             Windows().DisplayHeight);
    ShowMessageBox("", text);
    Windows().ScreenBuffer.clear();
    return ReportError(100010, true) < 0 ? STEP_FAILED : STEP_FAILED;
  }
  uint64_t w = static_cast<uint64_t>(Windows().DisplayWidth), h = static_cast<uint64_t>(Windows().DisplayHeight);
  uint64_t bytes = w * 4 + w * 4 * h + 4;
  try {
    Windows().ScreenBuffer.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    std::string detail = FormatMessage(Sjis("メモリ確保エラーです。[%s](%d, %d)"),
                                       {"ScreenBuffer", Windows().DisplayWidth, Windows().DisplayHeight});
    ReportError(104030, true, {detail});
    return STEP_FAILED;
  }
  return STEP_OK;
}
// Swapping with an empty vector gives up the capacity, which clear() keeps.
void FreeScreenBuffer() { std::vector<uint8_t>().swap(Windows().ScreenBuffer); }

int ClearFrameStatistics() {
  RuntimeState& c = Runtime();
  // All five frame counters start at zero, whatever state earlier steps left.
  c.TickCounter = c.DrawCounter = c.TicksLastSecond = c.DrawsLastSecond = c.CounterSecond = 0;
  return STEP_OK;
}

int RecordStartTime() {
  Runtime().StartTime = platform::GetLocalTime();
  return STEP_OK;
}

// The layer tree, and the frame tick's composition and end-of-frame reset
// that work on it.
int CreateNamedTrees() {
  // The compose hooks are installed only over a tree that was created. A failing code is returned
  // as is, and stepsRun already counts this step.
  const int r = CreateLayerTree();
  if (r == STEP_OK) InstallComposeHooks();
  return r;
}

// The input hooks of the frame tick, and the joysticks.
int StartInput() {
  // The input hooks go in before StartJoysticks, whose result is the step's result; StopJoysticks
  // undoes the step.
  InstallInputHooks();
  return StartJoysticks();
}

int StartTickThreadStep() {
  // Without ThreadedTick no thread starts, and StopTickThread returns at once because the thread
  // object is not joinable.
  if (!Runtime().ThreadedTick) return STEP_OK;
  return StartTickThread() == 0 ? STEP_OK : STEP_FAILED;
}

int SetTimerBases() {
  RuntimeState& c = Runtime();
  // Every timer base, FrameReference and FrameTime share one reading of NowMs, taken near the end
  // of start-up.
  uint32_t now = platform::NowMs();
  for (auto& base : c.TimerBases) base = now;
  c.FrameReference = now;
  c.FrameTime = now;
  return STEP_OK;
}

// ORDER STARTUP: later steps read what earlier steps set.
const StartupStep kSteps[] = {
    {"command arguments", CopyCommandArguments, nullptr, nullptr},
    {"user settings", ReadUserSettings, nullptr, nullptr},
    {"processor primitives", SelectKernels, nullptr, nullptr},
    {"system information", GatherSystemInformation, nullptr, nullptr},
    {"operating-system check", CheckOperatingSystem, nullptr, nullptr},
    {"decoding tables", BuildDecodingTables, nullptr, nullptr},
    {"settings program switch", HandleSettingsSwitch, nullptr, nullptr},
    {"notice switch", HandleNoticeSwitch, nullptr, nullptr},
    {"zlib codec", BindZlib, UnbindAllCodecs, nullptr},
    {"png codec", BindPng, nullptr, nullptr},
    {"snappy codec", BindSnappy, nullptr, nullptr},
    {"pack archives", MountArchives, ResetPackArchives, nullptr},
    {"snappy required", RequireSnappy, nullptr, nullptr},
    {"folder instance", TakeFolderInstance, nullptr, nullptr},
    {"work folder", SetWorkFolder, nullptr, nullptr},
    {"engine tables", BuildTables, nullptr, nullptr},
    {"work folder writable", TestWorkFolderWritable, nullptr, nullptr},
    {"build record", CheckBuildRecord, nullptr, nullptr},
    {"common controls", NothingToDoOnThisPlatform, nullptr, nullptr},
    {"window records", StartWindowRecords, StopWindowRecords, nullptr},
    {"compiled configuration", ReadCompiledConfig, nullptr, nullptr},
    {"desktop composition", NothingToDoOnThisPlatform, nullptr, nullptr},
    {"game screen size", TakeGameScreenSize, nullptr, nullptr},
    {"display size", SetDisplaySize, nullptr, nullptr},
    {"screen buffer", AllocateScreenBuffer, FreeScreenBuffer, nullptr},
    {"window 0 record", InitMainWindowRecord, nullptr, nullptr},
    {"main window", CreateMainWindowStep, DestroyMainWindowStep, nullptr},
    {"cursor and input method", StepFilledLater, nullptr, "window: cursor count and input method"},
    {"timer resolution", ClearFrameStatistics, nullptr, nullptr},
    {"display modes and menu bar", DetermineDisplayModes, nullptr, "menus: the full-screen menu bar"},
    {"named trees", CreateNamedTrees, nullptr, "script, sound, window: the other tree roots"},
    {"sound output", StepFilledLater, nullptr, "sound: output device"},
    {"joysticks", StartInput, StopJoysticks, nullptr},
    {"start time", RecordStartTime, nullptr, nullptr},
    {"drawing library probe", StepFilledLater, nullptr, "movie: d3dx9_43.dll probe"},
    {"e-mote player", StepFilledLater, nullptr, "movie: the E-mote player"},
    {"touch library", StepFilledLater, nullptr, "window: touch gestures"},
    {"webp codec", BindWebP, nullptr, nullptr},
    {"environment report", RemoveEnvironmentReportStep, nullptr, nullptr},
    {"script machine", StartScriptMachineStep, nullptr, nullptr},
    {"worker threads", StartWorkerThreads, StopWorkerThreads, nullptr},
    {"sound thread", StepFilledLater, nullptr, "sound: the sound thread"},
    {"tick thread", StartTickThreadStep, StopTickThread, nullptr},
    {"initial display mode", ApplyInitialScreenMode, nullptr, nullptr},
    {"timer bases", SetTimerBases, nullptr, nullptr},
    {"gpu drawing", StepFilledLater, nullptr, "window: Direct3D stand-in while the E-mote player is loaded"},
};
// Adding or removing a step requires changing this count.
static_assert(sizeof kSteps / sizeof kSteps[0] == 46, "start-up has 46 steps");

}  // namespace

// Returns the same table InitializeSystem walks, with its length in *count.
const StartupStep* StartupSteps(size_t* count) {
  *count = sizeof kSteps / sizeof kSteps[0];
  return kSteps;
}

int InitializeSystem() {
  size_t& run = Engine().core.stepsRun;
  // stepsRun counts a step before its init runs, so a step that fails is undone too. If the fourth
  // step fails, run is 4 and ShutdownSystem calls the shutdowns of steps 4, 3, 2 and 1 in that
  // order. Any result other than STEP_OK stops the walk, including STEP_END_RUN.
  run = 0;
  for (const StartupStep& step : kSteps) {
    ++run;  // a failing step is undone too: it may have half-finished
    int r = step.init();
    if (r != STEP_OK) return r;
  }
  return STEP_OK;
}

void ShutdownSystem() {
  Runtime().QuitRequested = true;  // threads see it before anything waits for them
  size_t& run = Engine().core.stepsRun;
  // Steps are undone last first. run reaches 0, so a second call does nothing.
  while (run > 0) {
    const StartupStep& step = kSteps[--run];
    if (step.shutdown) step.shutdown();
  }
}

uint8_t OsVersionCodeForBuild(uint32_t build) {
  struct Row {
    uint16_t build;
    uint8_t code;
  };
  static constexpr Row kRows[] = {
      {950, 1},   {1111, 2},  {1212, 3},  {1214, 4},  {1057, 12}, {1381, 13}, {1998, 20}, {2222, 21},
      {3000, 30}, {2195, 40}, {2211, 45}, {2223, 45}, {2239, 45}, {2247, 45}, {2250, 45}, {2257, 45},
      {2600, 50}, {3790, 60}, {5219, 65}, {5260, 65}, {5270, 65}, {5381, 65}, {5384, 65}, {5536, 65},
      {5568, 65}, {5600, 65}, {5743, 65}, {6000, 70}, {6001, 70}, {6002, 70}, {6801, 80}, {7000, 80},
      {7100, 80}, {7600, 80}, {8158, 90}, {8250, 90}, {8375, 90}, {9200, 90}, {9374, 91}, {9600, 91},
  };
  // Only the low 16 bits are compared, and the first matching row wins. For build 70000 the low
  // bits are 4464, which no row holds, so the result is 255.
  uint16_t low = static_cast<uint16_t>(build & 0xFFFF);
  for (const Row& r : kRows)
    if (r.build == low) return r.code;
  return 255;
}

uint8_t GetOsVersionCode() { return 255; }  // a current system: every feature on

void ComputeDisplaySize(int32_t gameW, int32_t gameH, int32_t desktopW, int32_t desktopH, int32_t* displayW,
                        int32_t* displayH) {
  // If either game dimension exceeds the desktop, the result is half the desktop in both
  // dimensions, whatever the game's shape. A 1920x1080 game on a 1280x1024 desktop displays at
  // 640x512.
  if (gameW > desktopW || gameH > desktopH) {
    *displayW = desktopW / 2;
    *displayH = desktopH / 2;
  } else {
    *displayW = gameW;
    *displayH = gameH;
  }
}

void BuildEngineTables() {
  RuntimeState& c = Runtime();
  if (Engine().core.TablesBuilt) return;
  // The flag is set before the work, so any later call returns at once. The random generator is
  // seeded from NowMs, and every error-report switch starts at 1.
  Engine().core.TablesBuilt = true;
  c.Random.seed(platform::NowMs());
  // The product, scale and multiply tables are the composition's own.
  SharedBlendTables();
  for (auto& s : c.ErrorReportSwitches) s = 1;
  ProbeDirectXVersion();
}

}  // namespace orv
