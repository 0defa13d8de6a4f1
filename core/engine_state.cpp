// The engine state block.
#include "core/engine_state.h"

#include <memory>

#include "devtools/debug_log.h"

namespace orv {
namespace {

std::unique_ptr<EngineState> MakeEngineState() {
  auto e = std::make_unique<EngineState>();
  UnbindCodecs(&e->codecs);  // every codec entry refuses until start-up binds it
  return e;
}

std::unique_ptr<EngineState> g_owner = MakeEngineState();

}  // namespace

EngineState* g_engineState = g_owner.get();

void ResetEngineState() {
  g_engineState = nullptr;
  g_owner.reset();
  g_owner = MakeEngineState();
  g_engineState = g_owner.get();
  ResetDevtools();
}

}  // namespace orv
