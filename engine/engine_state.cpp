// The engine state block.
#include "engine/engine_state.h"

#include <memory>

#include "engine/command_handlers.h"
#include "engine/frame.h"
#include "engine/system_variables.h"

namespace orv {
namespace {

std::unique_ptr<EngineState> g_block;

void PointSections(EngineState* e) {
  g_runtimeSection = &e->runtime;
  g_storageSection = &e->storage;
  g_devtoolsSection = &e->devtools;
  g_interpreterSection = &e->interpreter;
  g_expressionSection = &e->expressions;
  g_variableSection = &e->variables;
  g_machineSection = &e->machine;
  g_layerSection = &e->layers;
  g_composeSection = &e->compose;
  g_textSection = &e->text;
  g_soundSection = &e->sound;
  g_persistenceSection = &e->persistence;
  g_windowSection = &e->windows;
  g_inputSection = &e->input;
  g_presentSection = &e->present;
}

std::unique_ptr<EngineState> MakeEngineState() {
  auto e = std::make_unique<EngineState>();
  UnbindCodecs(&e->storage.codecs);  // every codec entry refuses until start-up binds it
  InstallCommandHandlers(&e->interpreter);
  e->runtime.hooks.pumpMessages = PumpMessages;
  e->runtime.hooks.installSystemVariables = InstallSystemVariables;
  return e;
}

// The block exists before main, so that every accessor is valid from the
// first instruction of the program to its last.
const bool g_built = (ResetEngineState(), true);

}  // namespace

EngineState& Engine() { return *g_block; }

void ResetEngineState() {
  auto fresh = MakeEngineState();
  PointSections(fresh.get());
  g_block = std::move(fresh);  // the old block goes only after no accessor points at it
}

}  // namespace orv
