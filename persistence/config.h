// The two configuration files: the compiled configuration "ovbin\ovcfg.obn"
// that travels with the title, and the player's settings "ovcfg.dat" in the
// game folder. Each has a parser into plain values and a writer of the exact
// bytes (the title tools and the settings program use the writers).
//
// ovcfg.obn (int32 little-endian unless said):
//   0-15 compiled-file header   16 width   20 height   24 show on first frame
//   28 image extension order (8 bytes, 7 used)   36 sound order (4 bytes, 2 used)
//   40 threaded tick (0/1)   44 debug mode   48 sound mode   52 resizable frame
//   56 caption shown   60 reserved   64 loose first (development)
//   68 loose first (release)   72 not read   76 u16 title length n   78 title
// ovcfg.dat: up to 32 int32 values.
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

// Parses the file image. 0; -1 when it is too short for its fields and title.
// Range checks are LoadCompiledConfig's.
int ParseCompiledConfig(const uint8_t* bytes, uint64_t size, CompiledConfig* out);
std::vector<uint8_t> BuildCompiledConfig(const CompiledConfig& c);

// The player's settings as the engine keeps them.
struct UserSettings {
  uint8_t MovieMethod = 1;
  uint8_t UnreadSetting1 = 0;
  uint8_t AllowPrimitiveLevel2 = 1;
  uint8_t AllowPrimitiveLevel3 = 1;
  uint8_t UnreadSetting5 = 0;
  uint8_t FullScreenKeepsResolution = 1;
  uint8_t ScaleVariant = 1;
  uint8_t DrawingMode = 0;
  uint8_t BilinearFamily = 1;
  bool GpuEnabled = false;
  uint8_t MenuOption = 0;
  uint8_t SystemVariable121 = 0;
  uint8_t SkipHardwareVertexProcessing = 0;
  uint8_t SurfaceBits = 32;
  uint8_t SurfaceFormatCode = 21;
  uint8_t DrawingOption14 = 1;
  uint8_t UnreadSetting15 = 0;
  uint8_t DesktopComposition = 0;
  // Fixed values that loading the file sets (0: no limit without it).
  int32_t SpriteTileWidth = 0, SpriteTileHeight = 0;
  uint8_t SamplerFilters[3] = {};
  uint8_t DrawingOptionFixed = 0;
  bool fileRead = false;
};

// Applies the values of ovcfg.dat (missing values are 0; a value outside its
// listed ones leaves the setting as it was). workerCeiling is lowered to 1 by
// index 4 = 0.
void ApplyUserSettingsValues(const int32_t values[32], UserSettings* s, uint8_t* workerCeiling);
// Reads the values of an ovcfg.dat image: whole int32 values only, a partial
// trailing value counts as 0.
void ParseUserSettingsValues(const uint8_t* bytes, uint64_t size, int32_t values[32]);
std::vector<uint8_t> BuildUserSettingsFile(const int32_t values[32]);

struct ConfigState {
  UserSettings user;
  std::string GameTitle;  // CP932
  uint8_t ShowOnFirstFrame = 0;
  uint8_t SoundMode = 0;
  uint8_t ResizableFrame = 0;
  uint8_t CaptionShown = 0;
  uint8_t Reserved = 0;
  bool compiledLoaded = false;
};

// Start-up: reads ovcfg.dat in the game folder. Always 0.
int LoadUserSettings();
// Start-up: reads ovbin\ovcfg.obn. 0; 1 a value out of range (reported);
// -1 the file could not be located, read, or is too short (reported).
int LoadCompiledConfig();

}  // namespace orv
