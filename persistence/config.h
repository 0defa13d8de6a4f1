// Persistence's section of the engine state block (the player's settings,
// the title's configuration values that belong to no other subsystem), and
// the start-up steps that read the two configuration files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/config_files.h"

namespace orv {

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

struct PersistenceState {
  UserSettings user;
  std::string GameTitle;  // CP932
  uint8_t ShowOnFirstFrame = 0;
  uint8_t SoundMode = 0;
  uint8_t ResizableFrame = 0;
  uint8_t CaptionShown = 0;
  uint8_t Reserved = 0;
  bool compiledLoaded = false;
  std::string saveFolder;  // the save folder in use, CP932 (variable 105)
  uint8_t SaveFolderMode = 0;
};

// Start-up: reads ovcfg.dat in the game folder. Always 0.
int LoadUserSettings();
// Start-up: reads ovbin\ovcfg.obn. 0; 1 a value out of range (reported);
// -1 the file could not be located, read, or is too short (reported).
int LoadCompiledConfig();

// Persistence's section of the engine state block.
extern PersistenceState* g_persistenceSection;
inline PersistenceState& Persistence() { return *g_persistenceSection; }

}  // namespace orv
