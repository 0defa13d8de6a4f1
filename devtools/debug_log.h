// The debug log that scripts keep through the system command ("debuglog.txt"
// in the work folder), the start-up removal of "info.txt", and the DirectX
// version that system variable 3 reads.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

inline constexpr uint32_t kDebugLogBudget = 10485760;  // bytes per run before every entry warns

struct DevtoolsState {
  uint8_t DebugLogFirstWrite = 1;  // the next entry is the run's first: it starts a new file
  uint32_t DebugLogBytes = 0;      // entry bytes appended in this run (saturates)
  uint32_t DebugLogBudget = kDebugLogBudget;
  uint32_t DirectXVersion = 0;  // major version found at start-up
};

// The log's real path: an existing file of that name in the work folder
// whatever its case, else the work folder + "debuglog.txt".
std::string DebugLogPath();

// Appends one formatted entry and "\n". The run's first entry removes the
// previous log and writes the dated header first; once the run's entries
// have used up the budget, every entry is followed by the warning line and a
// message box. 0, or -1 when the file could not be written (not reported:
// the log is a development aid). Takes EngineLock.
int AppendDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Removes the log file. The run's first-entry state is left alone, so the
// next entry starts a file without a header. Takes EngineLock.
void DeleteDebugLog();

// Start-up, with the engine tables: sets DirectXVersion.
void ProbeDirectXVersion();

// Start-up, while GPU drawing is on: removes "info.txt" from the current
// folder.
void RemoveEnvironmentReport();

// The development tools' section of the engine state block.
extern DevtoolsState* g_devtoolsSection;
inline DevtoolsState& Devtools() { return *g_devtoolsSection; }

}  // namespace orv
