// Configuration files.
#include "persistence/config.h"

#include <cstring>

#include "core/byte_reader.h"
#include "core/engine_state.h"
#include "platform/file.h"
#include "platform/files.h"
#include "script/report.h"
#include "storage/compiled_files.h"
#include "storage/data_sources.h"

namespace orv {

int ParseCompiledConfig(const uint8_t* bytes, uint64_t size, CompiledConfig* out) {
  if (size < kConfigTitleOffset) return -1;
  CompiledConfig c;
  c.width = static_cast<int32_t>(LoadLe32(bytes + 16));
  c.height = static_cast<int32_t>(LoadLe32(bytes + 20));
  c.showOnFirstFrame = bytes[24];
  std::memcpy(c.imageOrder, bytes + 28, 8);
  std::memcpy(c.soundOrder, bytes + 36, 4);
  c.threadedTick = static_cast<int32_t>(LoadLe32(bytes + 40));
  c.debugMode = bytes[44];
  c.soundMode = bytes[48];
  c.resizableFrame = bytes[52];
  c.captionShown = bytes[56];
  c.reserved = bytes[60];
  c.looseFirstDev = bytes[64];
  c.looseFirstRelease = bytes[68];
  uint16_t n = LoadLe16(bytes + 76);
  if (size - kConfigTitleOffset < n) return -1;
  c.title.assign(reinterpret_cast<const char*>(bytes + kConfigTitleOffset), n);
  *out = std::move(c);
  return 0;
}

std::vector<uint8_t> BuildCompiledConfig(const CompiledConfig& c) {
  std::vector<uint8_t> b(kConfigTitleOffset + c.title.size(), 0);
  StoreCompiledHeader(CompiledHeader{{'O', 'V', 'C', 'F'}, ENGINE_VERSION, 0, 0}, b.data());
  StoreLe32(b.data() + 16, static_cast<uint32_t>(c.width));
  StoreLe32(b.data() + 20, static_cast<uint32_t>(c.height));
  b[24] = c.showOnFirstFrame;
  std::memcpy(b.data() + 28, c.imageOrder, 8);
  std::memcpy(b.data() + 36, c.soundOrder, 4);
  StoreLe32(b.data() + 40, static_cast<uint32_t>(c.threadedTick));
  b[44] = c.debugMode;
  b[48] = c.soundMode;
  b[52] = c.resizableFrame;
  b[56] = c.captionShown;
  b[60] = c.reserved;
  b[64] = c.looseFirstDev;
  b[68] = c.looseFirstRelease;
  StoreLe16(b.data() + 76, static_cast<uint16_t>(c.title.size()));
  std::memcpy(b.data() + kConfigTitleOffset, c.title.data(), c.title.size());
  return b;
}

void ParseUserSettingsValues(const uint8_t* bytes, uint64_t size, int32_t values[32]) {
  for (int i = 0; i < 32; ++i) values[i] = 0;
  uint64_t whole = size / 4 < 32 ? size / 4 : 32;  // a cut-off value stays 0
  for (uint64_t i = 0; i < whole; ++i) values[i] = static_cast<int32_t>(LoadLe32(bytes + i * 4));
}

std::vector<uint8_t> BuildUserSettingsFile(const int32_t values[32]) {
  std::vector<uint8_t> b(128);
  for (int i = 0; i < 32; ++i) StoreLe32(b.data() + i * 4, static_cast<uint32_t>(values[i]));
  return b;
}

void ApplyUserSettingsValues(const int32_t v[32], UserSettings* s, uint8_t* workerCeiling) {
  auto flag = [](int32_t value, uint8_t* target) {
    if (value == 0 || value == 1) *target = static_cast<uint8_t>(value);
  };
  flag(v[0], &s->MovieMethod);
  flag(v[22], &s->DesktopComposition);  // applied right after index 0
  flag(v[1], &s->UnreadSetting1);
  flag(v[2], &s->AllowPrimitiveLevel2);
  flag(v[3], &s->AllowPrimitiveLevel3);
  if (v[4] == 0) *workerCeiling = 1;
  flag(v[5], &s->UnreadSetting5);
  if (v[6] == 0 || v[6] == 1) s->FullScreenKeepsResolution = static_cast<uint8_t>(1 - v[6]);
  if (v[7] >= 0 && v[7] <= 3) s->ScaleVariant = static_cast<uint8_t>((v[7] + 1) % 4);
  switch (v[8]) {
    case 0:
      s->DrawingMode = 3;
      s->BilinearFamily = 1;
      break;
    case 1:
      s->DrawingMode = 2;
      s->BilinearFamily = 1;
      break;
    case 2:
      s->DrawingMode = 1;
      s->BilinearFamily = 1;
      s->GpuEnabled = false;
      break;
    case 3:
      s->DrawingMode = 0;
      s->BilinearFamily = 0;
      s->GpuEnabled = false;
      break;
    default:
      break;
  }
  flag(v[9], &s->MenuOption);
  flag(v[10], &s->SystemVariable121);
  flag(v[12], &s->SkipHardwareVertexProcessing);
  if (v[13] == 1) {
    s->SurfaceBits = 16;
    s->SurfaceFormatCode = 26;
  } else if (v[13] == 0) {
    s->SurfaceBits = 32;
    s->SurfaceFormatCode = 21;
  }
  flag(v[14], &s->DrawingOption14);
  if (v[15] >= 0 && v[15] <= 2) s->UnreadSetting15 = static_cast<uint8_t>(v[15]);
  s->SpriteTileWidth = 512;
  s->SpriteTileHeight = 256;
  s->SamplerFilters[0] = 1;
  s->SamplerFilters[1] = 1;
  s->SamplerFilters[2] = 0;
  s->DrawingOptionFixed = 0;
  s->fileRead = true;
}

int LoadUserSettings() {
  EngineState& e = Engine();
  std::string path;
  std::vector<uint8_t> bytes;
  if (!platform::ResolvePath(e.core.GameFolderPath, "ovcfg.dat", &path) ||
      !platform::ReadWholeFile(path, &bytes, 1 << 20))
    return 0;  // no file: every default stays
  int32_t values[32];
  ParseUserSettingsValues(bytes.data(), bytes.size(), values);
  ApplyUserSettingsValues(values, &e.config.user, &e.core.WorkerCeiling);
  return 0;
}

int LoadCompiledConfig() {
  EngineState& e = Engine();
  const char* name = "ovbin\\ovcfg.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  CompiledConfig c;
  if (ParseCompiledConfig(bytes.data(), bytes.size(), &c) != 0) return ReportError(104010, true, {name}), -1;

  StorageState& s = e.storage;
  std::memcpy(s.ImageExtensionOrder, c.imageOrder, sizeof s.ImageExtensionOrder);
  std::memcpy(s.SoundExtensionOrder, c.soundOrder, sizeof s.SoundExtensionOrder);
  if (c.width == 0 && c.height == 0) {
    c.width = e.core.DesktopWidth;
    c.height = e.core.DesktopHeight;
  } else if (c.width < 128 || c.width > 8192 || c.height < 16 || c.height > 8192) {
    return ReportError(901020, true), 1;
  }
  e.core.GameScreenWidth = c.width;
  e.core.GameScreenHeight = c.height;
  e.config.ShowOnFirstFrame = c.showOnFirstFrame;
  if (c.title.size() > kConfigMaxTitle) return ReportError(901000, true), 1;
  e.config.GameTitle = c.title.empty() ? std::string(" ") : c.title;
  if (c.threadedTick != 0 && c.threadedTick != 1) return ReportError(901020, true), 1;
  e.core.ThreadedTick = c.threadedTick == 1;
  e.core.DebugMode = c.debugMode != 0;
  e.config.SoundMode = c.soundMode;
  e.config.ResizableFrame = c.resizableFrame;
  e.config.CaptionShown = c.captionShown;
  e.config.Reserved = c.reserved;
  s.LooseFirstDev = c.looseFirstDev;
  s.LooseFirstRelease = c.looseFirstRelease;
  e.config.compiledLoaded = true;
  return 0;
}

}  // namespace orv
