// The engine state block: one process-wide record that owns every
// engine-wide value. Each subsystem's members live in its own section.
#pragma once

#include <mutex>

#include "core/core_state.h"
#include "core/workers.h"
#include "graphics/layers.h"
#include "persistence/config.h"
#include "script/expression_state.h"
#include "script/script_state.h"
#include "script/system_state.h"
#include "script/task.h"
#include "script/variables.h"
#include "storage/codec_bindings.h"
#include "storage/storage_state.h"

namespace orv {

struct EngineState {
  // The one process-wide lock. It guards what the sound, tick and worker
  // threads share with the script thread; nothing else takes a lock of the
  // engine's own.
  std::recursive_mutex EngineLock;

  CoreState core;
  WorkerPool workers;
  CodecState codecs;
  StorageState storage;
  ConfigState config;
  ScriptState script;
  ExpressionState expr;
  VariableState vars;
  MachineState machine;
  SystemState system;
  LayerState layers;
};

// The live block. It exists from program entry to exit; every handler reads
// it, so the accessor is inline.
extern EngineState* g_engineState;
inline EngineState& Engine() { return *g_engineState; }
// Replaces the block with a fresh one (program entry, and tests).
void ResetEngineState();

}  // namespace orv
