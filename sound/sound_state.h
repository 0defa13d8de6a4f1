// The sound subsystem's section of the engine state block.
#pragma once

#include <string>

namespace orv {

struct SoundState {
  std::string soundPath;  // the sound tree's current path (variable 129)
};

// The sound subsystem's section of the engine state block.
extern SoundState* g_soundSection;
inline SoundState& Sound() { return *g_soundSection; }

}  // namespace orv
