// Program entry.
#include "engine/entry.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/startup.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "storage/data_sources.h"
#include "window/window_proc.h"

namespace orv {
namespace {

// The program's own name: the wide-lead-byte build is a program of its own.
std::string ProgramName() { return CurrentLeadByteVariant() == LeadByteVariant::Wide ? "orvane-wide" : "orvane"; }

constexpr const char* kOptions =
    "engine options:\n"
    "  --game DIR          the game folder (default: the folder of the program)\n"
    "  --headless          no window and no sound device; message boxes go to standard error\n"
    "  --virtual-clock     the clock starts at 0 and advances one frame interval per frame\n"
    "  --max-frames N      end the run normally after N frames\n"
    "  --screenshot FILE   write window 0's last frame as a PNG file when the run ends\n"
    "  --script-key TEXT   build the script key from TEXT\n"
    "  --help, --version   print and exit\n";

std::string Usage() {
  return "usage: " + ProgramName() + " [engine options] [--] [arguments passed to scripts]\n" + kOptions;
}

int UsageError(const std::string& problem) {
  platform::WriteStderr(ProgramName() + ": " + problem + "\n" + Usage());
  return 2;
}

bool ParseCount(const std::string& text, uint64_t* out) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  *out = v;
  return true;
}

// Replaces every "\" with ":" (the form of instance names).
std::string Colonised(std::string s) {
  ReplaceByteCp932(&s, '\\', ':');
  return s;
}

bool WriteScreenshot(const std::string& path) {
  RuntimeState& c = Runtime();
  const int32_t w = c.GameScreenWidth, h = c.GameScreenHeight;
  if (w <= 0 || h <= 0 || w > MAX_IMAGE_WIDTH) return false;
  const uint64_t rowBytes = static_cast<uint64_t>(w) * 4;
  if (rowBytes * static_cast<uint64_t>(h) > MAX_LAYER_BUFFER_BYTES) return false;
  // Window 0's display set as last composed; what it does not cover is black.
  std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes * static_cast<uint64_t>(h)), 0);
  const LayerRecord* set = RecordOf(Layers().tree.displaySet[0]);
  if (set && set->pixels && set->bufferWidth > 0 && set->bufferHeight > 0 &&
      set->pixelBytes >= static_cast<uint64_t>(set->bufferWidth) * 4 * static_cast<uint64_t>(set->bufferHeight)) {
    const uint64_t stride = static_cast<uint64_t>(set->bufferWidth) * 4;
    const size_t copy = static_cast<size_t>(std::min<uint64_t>(stride, rowBytes));
    const int32_t rows = std::min(h, set->bufferHeight);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(pixels.data() + rowBytes * static_cast<uint64_t>(y), set->pixels.get() + stride * y, copy);
  }
  // The frame's alpha bytes are not part of what the screen shows.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  FILE* f = platform::OpenWriteStream(path);
  if (!f) return false;
  CodecState codecs;
  BindPngCodec(&codecs);
  int r = codecs.entries.pngWrite(f, pixels.data(), w, h, w * 4, true, 6);
  return platform::CloseWriteStream(f) && r == 0;
}

void ReleaseInstanceLocks() {
  for (auto& lock : Engine().core.InstanceLocks) platform::ReleaseNamedLock(&lock);
}

// Ends the run before start-up with a message and exit status 1.
int EarlyFailure(const std::string& problem) {
  platform::WriteStderr("orvane: error: " + problem + "\n");
  ReleaseInstanceLocks();
  platform::StopDisplay();
  return 1;
}

void Restart() {
  RuntimeState& c = Runtime();
  // The new process finds the same title the same way.
  std::vector<std::string> args = {"--game", c.GameFolderPath};
  if (c.options.headless) args.push_back("--headless");
  if (c.options.scriptKeyGiven) {
    args.push_back("--script-key");
    args.push_back(c.options.scriptKeyText);
  }
  platform::StartProgram(c.ModulePath, args);
}

}  // namespace

std::string FolderIdentity(const std::string& realFolder) {
  std::string id = platform::Utf8ToCp932(realFolder);
  ReplaceByteCp932(&id, '/', '\\');
  AsciiLowerCp932(id.data(), id.size());
  if (id.empty() || id.back() != '\\') id.push_back('\\');
  return id;
}

std::string FolderInstanceName(const std::string& folderIdentity) { return Colonised(folderIdentity); }

int ParseEngineOptions(const std::vector<std::string>& args, EngineOptions* out) {
  out->arguments.clear();
  out->arguments.push_back(args.empty() ? std::string("orvane") : args[0]);
  bool engineOptions = true;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!engineOptions || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      out->arguments.push_back(a);
      continue;
    }
    if (a == "--") {
      engineOptions = false;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    if (size_t eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    auto takeValue = [&](std::string* v) {
      if (inlineValue) {
        *v = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    auto noValue = [&]() { return !inlineValue; };
    if (name == "--help" && noValue()) {
      platform::WriteStdout(Usage());
      return 0;
    } else if (name == "--version" && noValue()) {
      platform::WriteStdout(ProgramName() + " " + ORVANE_VERSION_TEXT + "\n");
      return 0;
    } else if (name == "--headless" && noValue()) {
      out->headless = true;
    } else if (name == "--virtual-clock" && noValue()) {
      out->virtualClock = true;
    } else if (name == "--game") {
      if (!takeValue(&out->gameFolder) || out->gameFolder.empty()) return UsageError("--game needs a folder");
    } else if (name == "--max-frames") {
      std::string v;
      if (!takeValue(&v) || !ParseCount(v, &out->maxFrames) || out->maxFrames == 0)
        return UsageError("--max-frames needs a whole number of 1 or more");
    } else if (name == "--screenshot") {
      if (!takeValue(&out->screenshotPath) || out->screenshotPath.empty())
        return UsageError("--screenshot needs a file name");
    } else if (name == "--script-key") {
      if (!takeValue(&out->scriptKeyText)) return UsageError("--script-key needs a text");
      out->scriptKeyGiven = true;
    } else {
      return UsageError("unknown engine option " + a);
    }
  }
  return -1;
}

int ProgramEntry(int argc, char** argv, LeadByteVariant variant) {
  SelectLeadByteVariant(variant);
  ResetEngineState();
  RuntimeState& c = Runtime();

  std::vector<std::string> args(argv, argv + argc);
  if (int status = ParseEngineOptions(args, &c.options); status >= 0) return status;

  if (c.options.virtualClock) {
    platform::SetVirtualTime(0);
    platform::SelectClock(&platform::kVirtualClock);
  } else {
    platform::SelectClock(&platform::kRealClock);
  }

  // The screenshot is named relative to where the engine was started, not
  // to the game folder it moves into.
  if (!c.options.screenshotPath.empty() && c.options.screenshotPath[0] != '/') {
    const std::string cwd = platform::CurrentFolder();
    if (!cwd.empty()) c.options.screenshotPath = cwd + c.options.screenshotPath;
  }

  // Folders first: a wrong --game is an error of the command line.
  c.ModulePath = platform::ExecutablePath();
  c.GameFolderPath =
      platform::RealFolder(c.options.gameFolder.empty() ? platform::FolderOf(c.ModulePath) : c.options.gameFolder);
  if (c.GameFolderPath.empty() || !platform::IsFolder(c.GameFolderPath))
    return UsageError("no such game folder: " + c.options.gameFolder);
  c.GameFolder = FolderIdentity(c.GameFolderPath);
  c.FolderInstanceName = FolderInstanceName(c.GameFolder);
  // One copy per title: the program together with the game folder.
  c.InstanceName = Colonised(AsciiLowerCp932(platform::Utf8ToCp932(c.ModulePath))) + "|" + c.FolderInstanceName;
  c.AppDataFolder = platform::UserDataFolder();
  c.DocumentsFolder = platform::DocumentsFolder();

  platform::StartDisplay(c.options.headless);
  // The interpreter reads the quit request at every instruction.
  platform::InstallTerminationSignals(&c.QuitRequested);
  platform::ClearMessages();

  // Copies that start at the same moment take turns; the lock is held only
  // for the instant it takes to claim the title.
  // A lock that cannot even be tried is a fault of this machine, not
  // another copy: it ends the run as a failure.
  std::string why;
  platform::LockResult lock = platform::AcquireNamedLock("orvane1", 3000, &Engine().core.InstanceLocks[0], &why);
  if (lock != platform::LockResult::Acquired) {
    if (lock == platform::LockResult::Failed) return EarlyFailure("the engine's lock cannot be used: " + why);
    platform::WriteNote("another copy of the engine is starting; this one ends");
    platform::StopDisplay();
    return 0;
  }
  lock = platform::AcquireNamedLock(c.InstanceName, 0, &Engine().core.InstanceLocks[1], &why);
  if (lock != platform::LockResult::Acquired) {
    if (lock == platform::LockResult::Failed) return EarlyFailure("the title's lock cannot be used: " + why);
    platform::WriteNote("this title is already running");
    ReleaseInstanceLocks();
    platform::StopDisplay();
    return 0;
  }
  platform::ReleaseNamedLock(&Engine().core.InstanceLocks[0]);

  // Every relative name from here on is the game's own.
  if (!platform::ChangeFolder(c.GameFolderPath))
    return EarlyFailure("cannot change into the game folder " + c.GameFolderPath);
  // An archive appended to the program makes this a release layout.
  DetectProgramAppendedData(c.ModulePath);

  int status = 0;
  int r = InitializeSystem();
  if (r == STEP_OK) {
    RunMainLoop();
    status = QuitExitCode();
  } else {
    status = r == STEP_END_RUN ? 0 : 1;
  }
  // A screenshot asked for and not written is a failed run: whoever asked
  // for it (a test, a script) would otherwise read a stale or missing file.
  if (!c.options.screenshotPath.empty() && r == STEP_OK && !WriteScreenshot(c.options.screenshotPath)) {
    platform::WriteNote("the screenshot could not be written to " + c.options.screenshotPath);
    status = 1;
  }
  ShutdownSystem();
  if (c.FatalReported) status = 1;

  ReleaseInstanceLocks();
  platform::StopDisplay();
  if (c.RestartRequested) Restart();
  return status;
}

}  // namespace orv
