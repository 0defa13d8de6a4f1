// The runtime section's accessor.
#include "runtime/runtime_state.h"

namespace orv {

RuntimeState* g_runtimeSection = nullptr;

}  // namespace orv
