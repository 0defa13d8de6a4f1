// The two configuration files: the compiled configuration "ovbin\ovcfg.obn"
// that travels with the title, and the player's settings "ovcfg.dat" in the
// game folder. Each has a parser into plain values and a writer of the exact
// bytes; the engine, the title tools and the settings program share them.
//
// ovcfg.obn (int32 little-endian unless said):
//   0-15 compiled-file header   16 width   20 height   24 show on first frame
//   28 image extension order (8 bytes, 7 used)   36 sound order (4 bytes, 2 used)
//   40 threaded tick (0/1)   44 debug mode   48 sound mode   52 resizable frame
//   56 caption shown   60 reserved   64 loose first (development)
//   68 loose first (release)   72 not read   76 u16 title length n   78 title
// ovcfg.dat: up to 32 int32 values, the player's settings; kUserSettings
// below says which index holds which setting and the values each takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct CompiledConfig {
  int32_t width = 0, height = 0;  // both 0: the desktop size
  uint8_t showOnFirstFrame = 0;
  uint8_t imageOrder[8] = {};
  uint8_t soundOrder[4] = {};
  int32_t threadedTick = 0;
  uint8_t debugMode = 0, soundMode = 0, resizableFrame = 0, captionShown = 0, reserved = 0;
  uint8_t looseFirstDev = 0, looseFirstRelease = 0;
  std::string title;  // CP932, at most 128 bytes
};

inline constexpr uint32_t kConfigTitleOffset = 78;
inline constexpr uint32_t kConfigMaxTitle = 128;

// Parses the file image. 0; -1 when it is too short for its fields and title
// (the record untouched, *reason saying where, as the compiled-file parsers
// do). Range checks are LoadCompiledConfig's.
int ParseCompiledConfig(const uint8_t* bytes, uint64_t size, CompiledConfig* out, std::string* reason = nullptr);
std::vector<uint8_t> BuildCompiledConfig(const CompiledConfig& c);

// Reads the values of an ovcfg.dat image: whole int32 values only, a partial
// trailing value counts as 0.
void ParseUserSettingsValues(const uint8_t* bytes, uint64_t size, int32_t values[32]);
std::vector<uint8_t> BuildUserSettingsFile(const int32_t values[32]);

// ---- The settings of ovcfg.dat -----------------------------------------------
// One table for the engine, which applies the values it lists, and the
// settings program, which shows and writes them by name.

inline constexpr int USER_SETTINGS_VALUE_COUNT = 32;

// The indexes of ovcfg.dat the engine reads. The others (11, 16-21, 23-31)
// are kept by the settings program and read by nobody.
enum UserSettingIndex : uint8_t {
  USER_SETTING_MOVIE_METHOD = 0,
  USER_SETTING_UNREAD_1 = 1,
  USER_SETTING_PRIMITIVE_LEVEL2 = 2,
  USER_SETTING_PRIMITIVE_LEVEL3 = 3,
  USER_SETTING_WORKER_THREADS = 4,
  USER_SETTING_UNREAD_5 = 5,
  USER_SETTING_FULLSCREEN_RESOLUTION = 6,
  USER_SETTING_SCALE = 7,
  USER_SETTING_DRAWING = 8,
  USER_SETTING_MENU_OPTION = 9,
  USER_SETTING_SCRIPT_VALUE = 10,
  USER_SETTING_HARDWARE_VERTEX_PROCESSING = 12,
  USER_SETTING_SURFACE_DEPTH = 13,
  USER_SETTING_GPU_OPTION = 14,
  USER_SETTING_UNREAD_15 = 15,
  USER_SETTING_DESKTOP_COMPOSITION = 22,
};

// One value a setting takes: its name for the settings program and what
// the engine does with it.
struct SettingChoice {
  const char* name = nullptr;  // null ends the list
  int32_t value = 0;
  const char* meaning = nullptr;
};

// One setting: where it is stored, the values it takes, the one that
// matches the engine without the file, and (for settings the engine reads
// as "zero or anything else") the choice every unlisted value means.
struct SettingRow {
  uint8_t index;
  const char* name;  // null: the engine keeps the value but nothing uses it;
                     // the settings program neither shows nor sets it
  const char* subject;
  int8_t defaultChoice;
  int8_t otherValuesChoice;  // -1: an unlisted value leaves the engine's setting as it was
  SettingChoice choices[4];
};

// ORDER INDEX: ascending; the settings program lists the named rows in this order.
inline constexpr SettingRow kUserSettings[] = {
    {USER_SETTING_MOVIE_METHOD,
     "movie-method",
     "how window movies are played",
     0,
     -1,
     {{"directshow", 1, "window movies play through the DirectShow player"},
      {"mci", 0, "window movies play through the MCI player"}}},
    {USER_SETTING_UNREAD_1, nullptr, nullptr, 0, -1, {{"0", 0, nullptr}, {"1", 1, nullptr}}},
    {USER_SETTING_PRIMITIVE_LEVEL2,
     "primitive-level2",
     "whether the SSE processor routines may be used",
     0,
     -1,
     {{"on", 1, "SSE routines are used when the processor has SSE"}, {"off", 0, "SSE routines are never used"}}},
    {USER_SETTING_PRIMITIVE_LEVEL3,
     "primitive-level3",
     "whether the SSE2 processor routines may be used",
     0,
     -1,
     {{"on", 1, "SSE2 routines are used when the processor has SSE2"}, {"off", 0, "SSE2 routines are never used"}}},
    {USER_SETTING_WORKER_THREADS,
     "worker-threads",
     "how many worker threads share the drawing work",
     0,
     0,
     {{"auto", 1, "one worker per processor, at most 4"}, {"one", 0, "a single worker thread"}}},
    {USER_SETTING_UNREAD_5, nullptr, nullptr, 0, -1, {{"0", 0, nullptr}, {"1", 1, nullptr}}},
    {USER_SETTING_FULLSCREEN_RESOLUTION,
     "fullscreen-resolution",
     "the display resolution in full screen",
     0,
     -1,
     {{"change", 0, "full screen switches the display to a mode that fits the game screen"},
      {"desktop", 1, "full screen keeps the desktop resolution and scales the picture"}}},
    {USER_SETTING_SCALE,
     "scale",
     "how the picture fills the screen in full screen",
     0,
     -1,
     {{"fit", 0, "the whole picture fits inside the screen, keeping its shape"},
      {"fill", 1, "the picture covers the screen, keeping its shape; the edges are cut"},
      {"stretch", 2, "the picture is stretched to the screen size"},
      {"center", 3, "the picture is shown unscaled in the middle of the screen"}}},
    {USER_SETTING_DRAWING,
     "drawing",
     "the drawing method",
     2,
     -1,
     {{"gpu-tex8", 0, "GPU drawing with eight texture-coordinate sets per vertex; bilinear CPU scaling"},
      {"gpu-tex4", 1, "GPU drawing with four texture-coordinate sets per vertex; bilinear CPU scaling"},
      {"cpu-bilinear", 2, "CPU drawing with bilinear scaling"},
      {"cpu-nearest", 3, "CPU drawing with nearest-neighbour scaling"}}},
    {USER_SETTING_MENU_OPTION,
     "menu-option",
     "an option of the window-menu handling",
     0,
     -1,
     {{"off", 0, "the menu option is off"}, {"on", 1, "the menu option is on"}}},
    {USER_SETTING_SCRIPT_VALUE,
     "script-value",
     "a value the title's scripts read (system variable 121)",
     0,
     -1,
     {{"0", 0, "scripts read 0"}, {"1", 1, "scripts read 1"}}},
    {USER_SETTING_HARDWARE_VERTEX_PROCESSING,
     "hardware-vertex-processing",
     "how the GPU device is created",
     0,
     -1,
     {{"try", 0, "hardware vertex processing is tried first, then mixed, then software"},
      {"skip", 1, "mixed vertex processing is tried first, then software"}}},
    {USER_SETTING_SURFACE_DEPTH,
     "surface-depth",
     "the colour depth of GPU surfaces",
     0,
     -1,
     {{"32", 0, "32-bit surfaces (A8R8G8B8)"}, {"16", 1, "16-bit surfaces (A4R4G4B4)"}}},
    {USER_SETTING_GPU_OPTION,
     "gpu-option",
     "a drawing option of the GPU sprite layers",
     0,
     -1,
     {{"on", 1, "the GPU drawing option is on"}, {"off", 0, "the GPU drawing option is off"}}},
    {USER_SETTING_UNREAD_15, nullptr, nullptr, 0, -1, {{"0", 0, nullptr}, {"1", 1, nullptr}, {"2", 2, nullptr}}},
    {USER_SETTING_DESKTOP_COMPOSITION,
     "desktop-composition",
     "the desktop compositor while the game runs",
     0,
     -1,
     {{"keep", 0, "the desktop compositor is left as it is"},
      {"off", 1, "the game switches desktop composition off when it starts"}}},
};

constexpr int SettingChoiceCount(const SettingRow& row) {
  int n = 0;
  while (n < 4 && row.choices[n].name) ++n;
  return n;
}

// The choice a stored value means; null when the engine leaves the setting
// as it was.
constexpr const SettingChoice* SettingChoiceOf(const SettingRow& row, int32_t value) {
  for (int i = 0; i < SettingChoiceCount(row); ++i)
    if (row.choices[i].value == value) return &row.choices[i];
  return row.otherValuesChoice >= 0 ? &row.choices[row.otherValuesChoice] : nullptr;
}

constexpr bool UserSettingsInOrder() {
  int last = -1;
  for (const SettingRow& row : kUserSettings) {
    const int count = SettingChoiceCount(row);
    if (row.index <= last || row.index >= USER_SETTINGS_VALUE_COUNT || count == 0) return false;
    if (row.defaultChoice < 0 || row.defaultChoice >= count || row.otherValuesChoice >= count) return false;
    last = row.index;
  }
  return true;
}
static_assert(UserSettingsInOrder(),
              "settings ascend by index below 32, each with its choices and a default among them");

}  // namespace orv
