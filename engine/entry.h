// The program entry: engine options, folders, the arbitration between
// copies, start-up, the main loop, shutdown and restart.
#pragma once

#include <string>
#include <vector>

#include "base/sjis.h"

namespace orv {

// Runs the engine; returns the process exit status (0 normal or intended
// early end, 1 failed start-up or fatal report, 2 wrong engine options).
int ProgramEntry(int argc, char** argv, LeadByteVariant variant);

struct EngineOptions;
// Parses the command line into options. Returns -1 to go on, or the exit
// status when the command line alone ends the run (help, version, errors).
int ParseEngineOptions(const std::vector<std::string>& args, EngineOptions* out);

// The engine's CP932 identity of a real folder path: lower-cased ASCII, "\"
// separators, ending in "\".
std::string FolderIdentity(const std::string& realFolder);
// The name of the per-folder lock of development mode for a folder identity.
std::string FolderInstanceName(const std::string& folderIdentity);

}  // namespace orv
