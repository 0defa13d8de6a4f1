// The runtime's section of the engine state block: what every subsystem
// shares and none defines. The engine lock, the engine options, folders and
// system information, the game screen size, the run flags, the frame clock
// and its statistics, the worker pool, the reports, the random generator, and
// the hooks through which the engine's frame tick reaches subsystems and
// subsystems reach what lies above them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "runtime/report.h"
#include "runtime/workers.h"

namespace orv {

inline constexpr int32_t kScriptTimers = 4;

// What the engine was asked on its command line (outside the title's own
// arguments).
struct EngineOptions {
  std::vector<std::string> arguments;  // the program, then the title's own arguments (UTF-8)
  std::string gameFolder;              // --game; empty: the executable's folder
  bool headless = false;               // --headless
  bool virtualClock = false;
  uint64_t maxFrames = 0;  // 0: no limit
  std::string screenshotPath;
  std::string scriptKeyText;
  bool scriptKeyGiven = false;
};

// Places in the frame tick where subsystems plug in. A null hook is a step
// whose subsystem is not present; the tick skips it.
struct FrameHooks {
  void (*movieStep)() = nullptr;               // decode the layer movie's frame
  void (*inputStep)() = nullptr;               // per-frame input table
  bool (*walkTasks)() = nullptr;               // one pass over the task tree
  bool (*drawingBlockedByMovie)() = nullptr;   // a window movie covers the screen
  int (*composeWindow)(int window) = nullptr;  // 0 ok, negative: failure
  void (*showOnFirstFrame)() = nullptr;
  void (*emoteRedrawStep)() = nullptr;
  void (*emotePaceStep)(uint32_t elapsed) = nullptr;
  void (*menuBarStep)() = nullptr;
  int (*presentWindow)(int window) = nullptr;  // 0 ok, negative: failure
  void (*resetChangedRegions)() = nullptr;
  void (*popupMenuStep)() = nullptr;
  void (*takeInputSnapshot)() = nullptr;
  // Upward: drains the window messages as the main loop does; false once
  // the quit message was taken. Scripts waiting out a suspension pump
  // through it.
  bool (*pumpMessages)() = nullptr;
  // Upward: points the variable table at the system variables' readers and
  // stores, once the script machine has loaded its files.
  void (*installSystemVariables)() = nullptr;
};

struct RuntimeState {
  // The one process-wide lock. It guards what the sound, tick and worker
  // threads share with the script thread; nothing else takes a lock of the
  // engine's own.
  std::recursive_mutex EngineLock;

  EngineOptions options;

  // Folders. The CP932 forms (lower-cased, "\" separated, ending in "\") are
  // the engine's identities; the real paths (UTF-8, "/") are what is opened.
  std::string ModulePath;          // real path of the executable
  std::string GameFolder;          // CP932 identity
  std::string GameFolderPath;      // real, ends in "/"
  std::string WorkFolder;          // CP932 identity
  std::string WorkFolderPath;      // real, ends in "/"
  std::string InstanceName;        // per title: executable and game folder
  std::string FolderInstanceName;  // per game folder (development mode)
  std::string AppDataFolder;       // real, ends in "/"
  std::string DocumentsFolder;     // real, ends in "/"
  std::string CommandArguments[9];
  bool WorkFolderReadOnly = false;

  // System information.
  uint8_t OsVersionCode = 255;
  uint8_t ProcessorCount = 1;
  uint8_t WorkerCount = 1;
  uint8_t WorkerFloor = 1;
  uint8_t WorkerCeiling = 4;
  int32_t DesktopWidth = 0, DesktopHeight = 0, DesktopBits = 0, DesktopRefresh = 0;

  // Game screen (window 0's configured size) and how it is shown.
  int32_t GameScreenWidth = 800, GameScreenHeight = 600;

  bool AppendedData = false;
  bool ReleaseLayout = false;
  bool DebugMode = false;

  // Run flags.
  std::atomic<bool> QuitRequested{false};
  std::atomic<bool> EngineRunning{true};
  uint8_t RestartRequested = 0;
  std::atomic<bool> FatalReported{false};  // the run failed: exit status 1
  platform::LocalTime StartTime{};
  // Script timers 1-4 count from their bases on the engine clock; while a
  // run switch is off the timer reads its frozen time instead of the clock.
  uint32_t TimerBases[kScriptTimers] = {};
  bool TimerRunning[kScriptTimers] = {true, true, true, true};
  uint32_t TimerFrozen[kScriptTimers] = {};

  // Frame tick.
  std::atomic<bool> TickPaused{false};
  // Suspended while the window is inactive (scripts wait in their paused
  // handlers) unless the title runs in the background, which it does until
  // a script says otherwise: a window hidden until its first frame has
  // never had the focus and must not suspend the frame that shows it.
  std::atomic<bool> Paused{false};
  bool RunInBackground = true;
  bool ThreadedTick = false;
  uint64_t FrameCount = 0;
  uint64_t PassCount = 0;
  uint32_t RerunRequest[2] = {};
  uint32_t FrameInterval = 0;  // 16.16 fixed point
  uint32_t FrameReference = 0;
  uint32_t FrameTime = 0;
  int32_t FramesPerSecond = 60;
  int32_t FrameSkipEnabled = 1;
  uint32_t TickCounter = 0, DrawCounter = 0, TicksLastSecond = 0, DrawsLastSecond = 0, CounterSecond = 0;

  // Cross-thread words of the threaded tick, each written by one thread.
  std::atomic<int32_t> InsidePacingWait{0};
  std::atomic<int32_t> InWindowProcedure{1};
  std::atomic<int32_t> WorkerIdle{1};
  // -1 never started, 0 running, 9 finished (written under EngineLock).
  std::atomic<int8_t> TickThreadState{-1};
  // -1 never started, 0 running, 1 finished (written under EngineLock).
  int8_t SoundThreadState = -1;

  // Engine tables.
  std::mt19937 Random;
  uint8_t ErrorReportSwitches[128] = {};

  WorkerPool workers;
  ReportState reports;

  FrameHooks hooks;
};

// The runtime's section. Each subsystem reaches its own section of the block
// through an accessor like this one; engine/engine_state.h aggregates the
// sections and points every accessor at its own when it builds the block.
extern RuntimeState* g_runtimeSection;
inline RuntimeState& Runtime() { return *g_runtimeSection; }

}  // namespace orv
