// The engine state block.
#include "core/engine_state.h"

#include <memory>

namespace orv {
namespace {

std::unique_ptr<EngineState> MakeEngineState() {
  auto e = std::make_unique<EngineState>();
  UnbindCodecs(&e->codecs);  // every codec entry refuses until start-up binds it
  return e;
}

std::unique_ptr<EngineState> g_engine = MakeEngineState();

}  // namespace

EngineState& Engine() { return *g_engine; }

void ResetEngineState() {
  g_engine.reset();
  g_engine = MakeEngineState();
}

}  // namespace orv
