// The sound subsystem's section pointer.
#include "sound/sound_state.h"

namespace orv {

SoundState* g_soundSection = nullptr;

}  // namespace orv
