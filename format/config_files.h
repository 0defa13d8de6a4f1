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

// Parses the file image. 0; -1 when it is too short for its fields and title
// (the record untouched, *reason saying where, as the compiled-file parsers
// do). Range checks are LoadCompiledConfig's.
int ParseCompiledConfig(const uint8_t* bytes, uint64_t size, CompiledConfig* out, std::string* reason = nullptr);
std::vector<uint8_t> BuildCompiledConfig(const CompiledConfig& c);

// Reads the values of an ovcfg.dat image: whole int32 values only, a partial
// trailing value counts as 0.
void ParseUserSettingsValues(const uint8_t* bytes, uint64_t size, int32_t values[32]);
std::vector<uint8_t> BuildUserSettingsFile(const int32_t values[32]);

}  // namespace orv
