// orvane-config: the settings program of a title. It shows and changes the
// player's settings "ovcfg.dat" and the save-folder choice "ovsfs.dat" in the
// game folder by name. The engine starts it with "/ovcfg" from the game
// folder; there is no dialog, so that form prints the settings and how to
// change them.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "format/config_files.h"
#include "format/save_folder_file.h"
#include "platform/file.h"
#include "platform/files.h"

namespace {

// Which of the two value files a setting is stored in.
enum class Store { kSettings, kSaveFolder };

using orv::SettingChoice;
using orv::SettingRow;
using Choice = SettingChoice;

// The settings of ovcfg.dat are the engine's own table (format/config_files.h);
// the save-folder choice of ovsfs.dat is this program's row of the same form.
// Everything else (help, show, set, the values of a new file) is derived
// from them. Rows without a name, and the indexes no row lists, are kept as
// they are.
constexpr SettingRow kSaveFolder = {
    static_cast<uint8_t>(orv::SAVE_FOLDER_MODE_INDEX),
    "save-folder",
    "where save files are written",
    0,
    -1,
    {{"game", 0, "saves go to the folder \"save\" in the game folder"},
     {"data", 1, "saves go to the user's data folder: PUBLISHER_SaveData/TITLE/save/"},
     {"documents", 2, "saves go to the documents folder: PUBLISHER_SaveData/TITLE/save/"},
     {"my-games", 3, "saves go to the documents folder: My Games/PUBLISHER_SaveData/TITLE/save/"}}};
// Keeps this row in step with the save-folder format: the build fails if the choice count and the
// mode count differ.
static_assert(orv::SettingChoiceCount(kSaveFolder) == orv::SAVE_FOLDER_MODE_COUNT, "one choice per save-folder mode");

// One named setting and the file it lives in.
struct Setting : SettingRow {
  // Chooses the file the row's index refers to: ovcfg.dat or ovsfs.dat.
  Store store;
};

// One entry for the save folder plus one per named row of the engine table; unnamed rows get no
// entry.
constexpr size_t NamedSettingCount() {
  size_t n = 1;  // the save folder
  for (const SettingRow& row : orv::kUserSettings) n += row.name != nullptr;
  return n;
}

// The named settings of ovcfg.dat in table order, then the save folder.
constexpr std::array<Setting, NamedSettingCount()> MakeSettings() {
  // Filled in table order, so help and show list the settings as the engine table does, with the
  // save folder last.
  std::array<Setting, NamedSettingCount()> settings{};
  size_t n = 0;
  for (const SettingRow& row : orv::kUserSettings)
    if (row.name) settings[n++] = Setting{row, Store::kSettings};
  settings[n] = Setting{kSaveFolder, Store::kSaveFolder};
  return settings;
}
constexpr std::array<Setting, NamedSettingCount()> kSettings = MakeSettings();

constexpr const char* kSettingsName = "ovcfg.dat";
constexpr const char* kSaveFolderName = "ovsfs.dat";
constexpr int kValueCount = 32;
// Both files hold 32 int32 values, so ValueFile and the index lookups serve either one.
static_assert(orv::SAVE_FOLDER_VALUE_COUNT == kValueCount && orv::USER_SETTINGS_VALUE_COUNT == kValueCount);
// 1 << 20 is 1048576 bytes.
constexpr uint64_t kMaxFileSize = 1 << 20;  // the engine reads nothing larger

int ChoiceCount(const Setting& s) { return orv::SettingChoiceCount(s); }

// Exact, case-sensitive match on the setting name; null when none matches.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : kSettings)
    if (name == s.name) return &s;
  return nullptr;
}

// Exact match on a choice's name, such as the text after '=' in set; null when none matches.
const Choice* FindChoice(const Setting& s, std::string_view name) {
  for (int i = 0; i < ChoiceCount(s); ++i)
    if (name == s.choices[i].name) return &s.choices[i];
  return nullptr;
}

// The choice a stored value means, or null when the engine ignores it.
const Choice* ChoiceOfValue(const Setting& s, int32_t value) { return orv::SettingChoiceOf(s, value); }

// The choice names joined by '|' in table order, for error messages.
std::string AllowedValues(const Setting& s) {
  std::string text;
  for (int i = 0; i < ChoiceCount(s); ++i) text += std::string(i ? "|" : "") + s.choices[i].name;
  return text;
}

constexpr const char* kCommandUsage =
    "usage: orvane-config [--game DIR] show                 every setting, its value and meaning\n"
    "       orvane-config [--game DIR] set NAME=VALUE ...   change settings in ovcfg.dat\n"
    "       orvane-config [--game DIR] save-folder MODE     choose the save folder (ovsfs.dat)\n"
    "       orvane-config [--game DIR] reset                remove ovcfg.dat: every setting back to its default\n"
    "       orvane-config /ovcfg                            what the game starts: show, in the current folder\n"
    "       orvane-config --help | --version\n"
    "  --game DIR   the game folder holding ovcfg.dat and ovsfs.dat (default: the current folder)\n";

// The full help: the commands, then every setting and save-folder mode.
std::string Usage() {
  // The ovcfg.dat settings come first, each choice on its own line with the default marked by '*'.
  // The save-folder modes follow in a separate list.
  std::string u = std::string(kCommandUsage) + "\nsettings (NAME=VALUE; * marks the default):\n";
  for (const Setting& s : kSettings) {
    if (s.store != Store::kSettings) continue;
    u += "  " + std::string(s.name) + ": " + s.subject + "\n";
    for (int i = 0; i < ChoiceCount(s); ++i) {
      std::string value = std::string(s.choices[i].name) + (i == s.defaultChoice ? "*" : "");
      char line[256];
      std::snprintf(line, sizeof line, "      %-14s %s\n", value.c_str(), s.choices[i].meaning);
      u += line;
    }
  }
  u += "\nsave-folder modes (* marks the default):\n";
  for (const Setting& s : kSettings) {
    if (s.store != Store::kSaveFolder) continue;
    for (int i = 0; i < ChoiceCount(s); ++i) {
      std::string value = std::string(s.choices[i].name) + (i == s.defaultChoice ? "*" : "");
      char line[256];
      std::snprintf(line, sizeof line, "      %-14s %s\n", value.c_str(), s.choices[i].meaning);
      u += line;
    }
  }
  u += "  PUBLISHER and TITLE are the identifiers built into the game; the user's data folder is\n"
       "  $XDG_DATA_HOME (else ~/.local/share), the documents folder the XDG documents folder.\n";
  return u;
}

// Exit code 2 marks a usage error; Failure below returns 1.
int UsageError(const std::string& why) {
  std::fprintf(stderr, "orvane-config: %s\n%s(orvane-config --help lists every setting and value)\n", why.c_str(),
               kCommandUsage);
  return 2;
}

int Failure(const std::string& why) {
  std::fprintf(stderr, "orvane-config: %s\n", why.c_str());
  return 1;
}

// One of the two value files of the game folder.
struct ValueFile {
  std::string path;  // the real path (an existing file of another letter case is used as it is)
  bool exists = false;
  // Values not present in the file stay 0.
  int32_t values[kValueCount] = {};
};

// Reads the file the way the engine does: whole int32 values, the missing
// ones 0. False (with a message) when it exists but cannot be read.
bool LoadValueFile(const std::string& folder, Store store, ValueFile* out) {
  // A missing file is not an error. exists stays false, values stay 0, and path becomes the folder
  // plus the plain name, where a later write creates the file.
  const char* name = store == Store::kSettings ? kSettingsName : kSaveFolderName;
  std::string real;
  if (!orv::platform::ResolvePath(folder, name, &real) || !orv::platform::IsFile(real)) {
    out->path = folder + name;
    return true;
  }
  out->path = real;
  std::vector<uint8_t> bytes;
  if (!orv::platform::ReadWholeFile(real, &bytes, kMaxFileSize)) {
    std::fprintf(stderr, "orvane-config: cannot read %s (unreadable, or larger than %llu bytes)\n", real.c_str(),
                 static_cast<unsigned long long>(kMaxFileSize));
    return false;
  }
  out->exists = true;
  if (store == Store::kSettings) {
    orv::ParseUserSettingsValues(bytes.data(), bytes.size(), out->values);
  } else {
    // The save-folder file is parsed into its own struct and copied across, so both stores share
    // the same 32-value array.
    orv::SaveFolderFile parsed;
    orv::ParseSaveFolderFile(bytes.data(), bytes.size(), &parsed);
    for (int i = 0; i < kValueCount; ++i) out->values[i] = parsed.values[i];
  }
  return true;
}

// Writes bytes into a fresh temporary beside the target and renames it over
// the target, so that a reader sees either the old file or the whole new one.
bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  // The error text is discarded; callers report the path they failed to write.
  return orv::platform::ReplaceFileAtomically(
      path, [&](orv::platform::FileWriter& out) { return out.WriteAt(0, bytes.data(), bytes.size()); }, &error);
}

// Handles three cases. With no file, the default choice is shown. A stored value that no choice
// lists is shown as a number together with the default the game falls back on. Otherwise the
// choice is named, and marked when it is the default.
std::string ShowLine(const Setting& s, bool fileExists, int32_t value) {
  std::string line = "  " + std::string(s.name) + " = ";
  if (!fileExists) {
    const Choice& c = s.choices[s.defaultChoice];
    return line + c.name + " (no file): " + c.meaning + "\n";
  }
  const Choice* c = ChoiceOfValue(s, value);
  if (!c) {
    const Choice& keep = s.choices[s.defaultChoice];
    return line + std::to_string(value) + " (not a known value; the game keeps " + keep.name + "): " + keep.meaning +
           "\n";
  }
  bool isDefault = c == &s.choices[s.defaultChoice];
  return line + c->name + (isDefault ? " (default)" : "") + ": " + c->meaning + "\n";
}

// True when some setting of that store names the index; used to find the file's other values.
bool IsNamedIndex(Store store, int index) {
  for (const Setting& s : kSettings)
    if (s.store == store && s.index == index) return true;
  return false;
}

// Both files are read first, so an unreadable one returns 1 before anything is printed.
int Show(const std::string& folder) {
  ValueFile settings, saveFolder;
  if (!LoadValueFile(folder, Store::kSettings, &settings) || !LoadValueFile(folder, Store::kSaveFolder, &saveFolder))
    return 1;
  std::string out = "settings file " + settings.path +
                    (settings.exists ? "\n" : " does not exist: every setting has its built-in default\n");
  for (const Setting& s : kSettings)
    if (s.store == Store::kSettings) out += ShowLine(s, settings.exists, settings.values[s.index]);
  // Nonzero values at indexes no setting names are listed, because set and save-folder write them
  // back unchanged.
  if (settings.exists)
    for (int i = 0; i < kValueCount; ++i)
      if (!IsNamedIndex(Store::kSettings, i) && settings.values[i] != 0)
        out += "  value " + std::to_string(i) + " = " + std::to_string(settings.values[i]) +
               " (kept; the game does not read it)\n";
  out += "save-folder file " + saveFolder.path +
         (saveFolder.exists ? "\n" : " does not exist: saves go to the default folder\n");
  for (const Setting& s : kSettings)
    if (s.store == Store::kSaveFolder) out += ShowLine(s, saveFolder.exists, saveFolder.values[s.index]);
  std::fputs(out.c_str(), stdout);
  return 0;
}

// The values of a new settings file: each setting at its default, the rest 0.
void DefaultValues(Store store, int32_t values[kValueCount]) {
  // Indexes that no setting names stay 0.
  for (int i = 0; i < kValueCount; ++i) values[i] = 0;
  for (const Setting& s : kSettings)
    if (s.store == store) values[s.index] = s.choices[s.defaultChoice].value;
}

// Every assignment is checked before the file is read, so one bad NAME=VALUE leaves the file
// unchanged. Changes apply in order, so a setting named twice takes the last value.
int Set(const std::string& folder, const std::vector<std::string>& assignments) {
  if (assignments.empty()) return UsageError("set needs at least one NAME=VALUE");
  struct Change {
    int index;
    int32_t value;
  };
  std::vector<Change> changes;
  for (const std::string& a : assignments) {
    size_t equals = a.find('=');
    // With no '=', find gives npos and the whole argument is taken as the name; an unknown name is
    // reported before a missing value.
    std::string name = a.substr(0, equals);
    const Setting* s = FindSetting(name);
    if (!s || s->store != Store::kSettings) {
      std::string names;
      for (const Setting& t : kSettings)
        if (t.store == Store::kSettings) names += std::string(names.empty() ? "" : ", ") + t.name;
      // save-folder is a known setting stored in the other file, so the error points to its own
      // command.
      if (s) return UsageError("\"" + name + "\" is chosen with: orvane-config save-folder MODE");
      return UsageError("unknown setting \"" + name + "\"; the settings are: " + names);
    }
    if (equals == std::string::npos) return UsageError("\"" + a + "\" has no value; " + name + "=" + AllowedValues(*s));
    std::string value = a.substr(equals + 1);
    const Choice* c = FindChoice(*s, value);
    if (!c) return UsageError("unknown value \"" + value + "\" for " + name + "; allowed: " + AllowedValues(*s));
    changes.push_back({s->index, c->value});
  }
  ValueFile file;
  if (!LoadValueFile(folder, Store::kSettings, &file)) return 1;
  // A new file starts from the defaults. An existing one keeps every value not changed, including
  // indexes no setting names.
  if (!file.exists) DefaultValues(Store::kSettings, file.values);
  for (const Change& c : changes) file.values[c.index] = c.value;
  if (!WriteAtomically(file.path, orv::BuildUserSettingsFile(file.values))) return Failure("cannot write " + file.path);
  return 0;
}

int SetSaveFolder(const std::string& folder, const std::vector<std::string>& operands) {
  // The lookup cannot fail, because kSettings always ends with the save-folder row.
  const Setting& s = *FindSetting("save-folder");
  if (operands.size() != 1) return UsageError("save-folder needs one MODE: " + AllowedValues(s));
  const Choice* c = FindChoice(s, operands[0]);
  if (!c) return UsageError("unknown save-folder mode \"" + operands[0] + "\"; allowed: " + AllowedValues(s));
  ValueFile file;
  // When ovsfs.dat does not exist, the other values written are the 0s from ValueFile.
  if (!LoadValueFile(folder, Store::kSaveFolder, &file)) return 1;
  orv::SaveFolderFile data;
  for (int i = 0; i < kValueCount; ++i) data.values[i] = file.values[i];
  data.values[s.index] = c->value;
  std::vector<uint8_t> bytes;
  orv::BuildSaveFolderFile(data, &bytes);
  if (!WriteAtomically(file.path, bytes)) return Failure("cannot write " + file.path);
  return 0;
}

// A missing settings file counts as success, since every setting is then at its default.
int Reset(const std::string& folder) {
  std::string real;
  if (!orv::platform::ResolvePath(folder, kSettingsName, &real) || !orv::platform::IsFile(real)) {
    std::printf("no settings file in %s: every setting already has its default\n", folder.c_str());
    return 0;
  }
  std::error_code error;
  // remove returning false means nothing was removed; either that or an error code counts as
  // failure.
  if (!std::filesystem::remove(real, error) || error) return Failure("cannot remove " + real);
  return 0;
}

// ASCII-only case folding; bytes outside A-Z are compared as they are.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are recognised only as the sole argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("orvane-config %s\n", ORVANE_VERSION_TEXT);
    return 0;
  }
  std::string folder = "./";
  size_t next = 0;
  // --game must come before the command. A trailing '/' is added because paths are built by
  // appending the file name, so "game" becomes "game/" and the file is "game/ovcfg.dat".
  if (next < args.size() && args[next] == "--game") {
    if (next + 1 >= args.size()) return UsageError("--game needs a folder");
    folder = args[next + 1];
    if (folder.empty()) return UsageError("--game needs a folder");
    if (folder.back() != '/') folder += '/';
    next += 2;
  }
  if (next >= args.size()) return UsageError("no command");
  std::string command = args[next];
  std::vector<std::string> operands(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
  // "/ovcfg" matches in any letter case; the other commands match only exactly. The command is
  // checked before the folder, so an unknown command is a usage error even when the folder is
  // missing.
  bool known = EqualsNoCase(command, "/ovcfg") || command == "show" || command == "set" || command == "save-folder" ||
               command == "reset";
  if (!known) return UsageError("unknown command \"" + command + "\"");
  if (!orv::platform::IsFolder(folder)) return Failure("no game folder " + folder);

  if (EqualsNoCase(command, "/ovcfg")) {
    if (!operands.empty()) return UsageError("/ovcfg takes no operands");
    // The hints are printed even when Show fails, and Show's result is returned.
    int result = Show(folder);
    std::puts(
        "\nThis settings program has no window. To change a setting, run in the game folder:\n"
        "  orvane-config set NAME=VALUE ...      (orvane-config --help lists every name and value)\n"
        "  orvane-config save-folder MODE\n"
        "  orvane-config reset");
    return result;
  }
  if (command == "show") {
    if (!operands.empty()) return UsageError("show takes no operands");
    return Show(folder);
  }
  if (command == "set") return Set(folder, operands);
  if (command == "save-folder") return SetSaveFolder(folder, operands);
  // Only reset is left at this point.
  if (!operands.empty()) return UsageError("reset takes no operands");
  return Reset(folder);
}
