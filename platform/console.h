// Standard error as the engine's outside contract: report, message and note
// lines, each block written whole so threads never interleave.
#pragma once

#include <string_view>

namespace orv::platform {

// Writes `header` (UTF-8) on a line of its own, then every line of `bodyCp932`
// converted to UTF-8 and indented by two spaces ("\r\n" and "\n" end lines).
void WriteStderrBlock(std::string_view header, std::string_view bodyCp932);

// Writes text (UTF-8) as it is to standard output or standard error.
void WriteStdout(std::string_view textUtf8);
void WriteStderr(std::string_view textUtf8);
// "orvane: note TEXT" for conditions the user should know about.
void WriteNote(std::string_view textUtf8);

// Writes "orvane: note TEXT" straight to the descriptor, with no lock
// another thread could hold, and ends the process with status at once: no
// destructor, no atexit handler, no buffered output.
[[noreturn]] void EndProcessAtOnce(int status, std::string_view noteUtf8);

// Each non-empty line of textUtf8 as "PROGRAM: LINE" (the tools' messages).
void WriteProgramLines(std::string_view program, std::string_view textUtf8);

}  // namespace orv::platform
