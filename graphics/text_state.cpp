// The text state's section pointer.
#include "graphics/text_state.h"

namespace orv {

TextState* g_textSection = nullptr;

}  // namespace orv
