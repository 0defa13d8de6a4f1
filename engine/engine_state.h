// The engine state block: one process-wide record that owns every
// engine-wide value. Each subsystem's members live in its own section, which
// the subsystem reaches through its own accessor (Runtime(), Storage(),
// Machine(), Layers(), Windows(), ...); only the engine floor and the tests
// see the whole block.
#pragma once

#include <cstddef>
#include <thread>

#include "devtools/debug_log.h"
#include "graphics/compose.h"
#include "graphics/layers.h"
#include "graphics/text_state.h"
#include "persistence/config.h"
#include "platform/named_lock.h"
#include "runtime/runtime_state.h"
#include "script/expression_state.h"
#include "script/script_state.h"
#include "script/task.h"
#include "script/variables.h"
#include "sound/sound_state.h"
#include "storage/storage_state.h"
#include "window/input_state.h"
#include "window/present.h"
#include "window/windows.h"

namespace orv {

// The engine floor's own members: what only start-up, the main loop and the
// frame tick read.
struct EngineCoreState {
  // Instance locks: 0 the start-up lock, 1 the title's, 2 the folder's.
  platform::NamedLock InstanceLocks[3];
  size_t stepsRun = 0;  // start-up steps begun, undone last first by the shutdown
  bool TablesBuilt = false;
  bool FirstTickDone = false;
  bool SkipNextDraw = false, SkipThisDraw = false;
  bool ForceDraw = false;
  uint8_t PopupMenuRequest = 0;
  std::thread tickThread;
};

struct EngineState {
  EngineCoreState core;
  RuntimeState runtime;
  StorageState storage;
  DevtoolsState devtools;
  InterpreterState interpreter;
  ExpressionState expressions;
  VariableState variables;
  MachineState machine;
  LayerState layers;
  ComposeState compose;
  TextState text;
  SoundState sound;
  PersistenceState persistence;
  WindowSystem windows;
  InputState input;
  PresentState present;
};

// The live block. It exists from program entry to exit.
EngineState& Engine();
// Replaces the block with a fresh one and points every section accessor at
// its part of it (program entry, and tests).
void ResetEngineState();

}  // namespace orv
