// The text state's section of the engine state block: what the text output
// collects for scripts to read and write.
#pragma once

#include <string>

namespace orv {

struct TextState {
  // The collected text and one code per character (variables 122, 123).
  std::string textBuffer;
  std::string codeBuffer;
};

// The text state's section of the engine state block.
extern TextState* g_textSection;
inline TextState& TextOutput() { return *g_textSection; }

}  // namespace orv
