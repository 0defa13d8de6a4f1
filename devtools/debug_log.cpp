// The debug log file, the removal of the environment report, and the DirectX
// version probe.
#include "devtools/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"

namespace orv {
namespace {

constexpr const char* kLogName = "debuglog.txt";

// The real path of name in folder: an existing entry whatever its case,
// else folder + name.
std::string PathInFolder(const std::string& folder, const char* name) {
  std::string base = folder.empty() ? std::string("./") : folder;
  std::string real;
  if (platform::ResolvePath(base, name, &real) && platform::IsFile(real)) return real;
  return base + name;
}

// One append of text and its line end, under EngineLock: the file is opened
// and closed around it so that a deletion in between takes effect.
bool AppendLine(const std::string& path, std::string_view text) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  std::string line(text);
  line.push_back('\n');
  return platform::AppendToFile(path, line.data(), line.size());
}

// Removes a file; a folder of that name stays, as DeleteFile would leave it.
void RemoveFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  platform::RemoveFile(path);
}

std::string Header() {
  platform::LocalTime t = platform::GetLocalTime();
  char line[256];
  snprintf(line, sizeof line, "%s%02d/%02d/%02d time=%02d:%02d:%02d%s",
           Sjis("//----------------------------------------------------------------------------\n//■").c_str(),
           t.year % 100, t.month, t.day, t.hour, t.minute, t.second,
           "\n//----------------------------------------------------------------------------");
  return line;
}

std::string Warning(const std::string& path) {
  // The path is shown in the engine's code page like every other text.
  return Sjis(
             "log が 10MB を超えました。\n\nこのまま続けていくと動作が遅くなっていく可能性があります。\n\n"
             "\t\t\t\t\t\t\t\t\t") +
         platform::Utf8ToCp932(path) + Sjis(" を削除していただくか、\n別の場所に待避させてください。");
}

}  // namespace

DevtoolsState* g_devtoolsSection = nullptr;

std::string DebugLogPath() { return PathInFolder(Runtime().WorkFolderPath, kLogName); }

int AppendDebugLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string entry;
  if (length > 0) {
    entry.resize(static_cast<size_t>(length) + 1);
    vsnprintf(entry.data(), entry.size(), format, again);
    entry.resize(static_cast<size_t>(length));
  }
  va_end(again);
  if (length < 0) return -1;

  DevtoolsState& d = Devtools();
  const std::string path = DebugLogPath();
  if (d.DebugLogFirstWrite) {
    // Each run's log starts afresh.
    RemoveFile(path);
    AppendLine(path, Header());
    d.DebugLogFirstWrite = 0;
  }
  const bool written = AppendLine(path, entry);
  // The budget is checked before this entry is counted: the entry that
  // crosses it is the last one without the warning.
  if (static_cast<int64_t>(d.DebugLogBudget) - static_cast<int64_t>(d.DebugLogBytes) <= 0) {
    std::string warning = Warning(path);
    AppendLine(path, warning);
    ShowMessageBox("", warning);
  }
  if (written) {
    uint64_t total = static_cast<uint64_t>(d.DebugLogBytes) + entry.size() + 1;
    d.DebugLogBytes = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  }
  return written ? 0 : -1;
}

void DeleteDebugLog() { RemoveFile(DebugLogPath()); }

void ProbeDirectXVersion() {
  // There is no DirectX here. The drawing stand-in does what Direct3D 9 did,
  // so scripts see the version of a current system, as the probe's last row
  // (a readable d3d9.dll) would find.
  Devtools().DirectXVersion = 9;
}

void RemoveEnvironmentReport() { RemoveFile(PathInFolder("./", "info.txt")); }

}  // namespace orv
