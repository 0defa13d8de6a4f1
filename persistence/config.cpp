// Configuration files.
#include "persistence/config.h"

#include <cstring>

#include "base/byte_reader.h"
#include "format/config_files.h"
#include "platform/file.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "storage/data_sources.h"
#include "storage/storage_state.h"

namespace orv {

PersistenceState* g_persistenceSection = nullptr;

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
  std::string path;
  std::vector<uint8_t> bytes;
  if (!platform::ResolvePath(Runtime().GameFolderPath, "ovcfg.dat", &path) ||
      !platform::ReadWholeFile(path, &bytes, 1 << 20))
    return 0;  // no file: every default stays
  int32_t values[32];
  ParseUserSettingsValues(bytes.data(), bytes.size(), values);
  ApplyUserSettingsValues(values, &Persistence().user, &Runtime().WorkerCeiling);
  return 0;
}

int LoadCompiledConfig() {
  const char* name = "ovbin\\ovcfg.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  CompiledConfig c;
  std::string reason;
  if (ParseCompiledConfig(bytes.data(), bytes.size(), &c, &reason) != 0)
    return ReportErrorDetail(104010, true, {name}, reason), -1;

  StorageState& s = Storage();
  std::memcpy(s.ImageExtensionOrder, c.imageOrder, sizeof s.ImageExtensionOrder);
  std::memcpy(s.SoundExtensionOrder, c.soundOrder, sizeof s.SoundExtensionOrder);
  if (c.width == 0 && c.height == 0) {
    c.width = Runtime().DesktopWidth;
    c.height = Runtime().DesktopHeight;
  } else if (c.width < 128 || c.width > 8192 || c.height < 16 || c.height > 8192) {
    return ReportErrorDetail(901020, true, {},
                             "offset 16: the screen is " + std::to_string(c.width) + " x " + std::to_string(c.height)),
           1;
  }
  Runtime().GameScreenWidth = c.width;
  Runtime().GameScreenHeight = c.height;
  Persistence().ShowOnFirstFrame = c.showOnFirstFrame;
  if (c.title.size() > kConfigMaxTitle)
    return ReportErrorDetail(901000, true, {}, "offset 76: the title has " + std::to_string(c.title.size()) + " bytes"),
           1;
  Persistence().GameTitle = c.title.empty() ? std::string(" ") : c.title;
  if (c.threadedTick != 0 && c.threadedTick != 1)
    return ReportErrorDetail(901020, true, {}, "offset 40: the thread setting is " + std::to_string(c.threadedTick)), 1;
  Runtime().ThreadedTick = c.threadedTick == 1;
  Runtime().DebugMode = c.debugMode != 0;
  Persistence().SoundMode = c.soundMode;
  Persistence().ResizableFrame = c.resizableFrame;
  Persistence().CaptionShown = c.captionShown;
  Persistence().Reserved = c.reserved;
  s.LooseFirstDev = c.looseFirstDev;
  s.LooseFirstRelease = c.looseFirstRelease;
  Persistence().compiledLoaded = true;
  return 0;
}

}  // namespace orv
