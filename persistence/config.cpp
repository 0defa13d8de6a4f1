// Configuration files.
#include "persistence/config.h"

#include <cstring>

#include "base/byte_reader.h"
#include "format/config_files.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "storage/data_sources.h"
#include "storage/storage_state.h"

namespace orv {

// Persistence() dereferences this pointer with no check, so it must point at the state block
// before either loader below runs.
PersistenceState* g_persistenceSection = nullptr;

// Each row of kUserSettings reads its own slot of v and looks it up among its listed choices. Only
// a listed choice changes the field. The fixed values after the loop are set whatever the file
// held.
void ApplyUserSettingsValues(const int32_t v[32], UserSettings* s, uint8_t* workerCeiling) {
  for (const SettingRow& row : kUserSettings) {
    const SettingChoice* choice = SettingChoiceOf(row, v[row.index]);
    if (!choice) continue;  // a value outside the listed ones leaves the setting as it was
    const int32_t c = choice->value;
    const uint8_t value = static_cast<uint8_t>(c);
    switch (static_cast<UserSettingIndex>(row.index)) {
      case USER_SETTING_MOVIE_METHOD:
        s->MovieMethod = value;
        break;
      case USER_SETTING_UNREAD_1:
        s->UnreadSetting1 = value;
        break;
      case USER_SETTING_PRIMITIVE_LEVEL2:
        s->AllowPrimitiveLevel2 = value;
        break;
      case USER_SETTING_PRIMITIVE_LEVEL3:
        s->AllowPrimitiveLevel3 = value;
        break;
      case USER_SETTING_WORKER_THREADS:
        // Only choice 0 lowers the ceiling to 1; any other listed choice leaves the ceiling as the
        // caller had it.
        if (c == 0) *workerCeiling = 1;
        break;
      case USER_SETTING_UNREAD_5:
        s->UnreadSetting5 = value;
        break;
      case USER_SETTING_FULLSCREEN_RESOLUTION:
        // The stored value is inverted: choice 0 gives 1 (keep the resolution), and choice 1 gives
        // 0.
        s->FullScreenKeepsResolution = static_cast<uint8_t>(1 - c);
        break;
      case USER_SETTING_SCALE:
        // The index is shifted by one modulo 4, so choice 0 gives variant 1, 2 gives 3, and 3
        // wraps to 0.
        s->ScaleVariant = static_cast<uint8_t>((c + 1) % 4);
        break;
      case USER_SETTING_DRAWING:  // 0-3: drawing codes 3-0
        // For example, choice 1 gives drawing code 2 with family 1. Choice 3 gives code 0 with
        // family 0 and turns the GPU off.
        s->DrawingMode = static_cast<uint8_t>(3 - c);
        s->BilinearFamily = c == 3 ? 0 : 1;
        if (c >= 2) s->GpuEnabled = false;  // the CPU methods
        break;
      case USER_SETTING_MENU_OPTION:
        s->MenuOption = value;
        break;
      case USER_SETTING_SCRIPT_VALUE:
        s->SystemVariable121 = value;
        break;
      case USER_SETTING_HARDWARE_VERTEX_PROCESSING:
        s->SkipHardwareVertexProcessing = value;
        break;
      case USER_SETTING_SURFACE_DEPTH:
        // Choice 1 picks 16 bits with format code 26. Any other listed choice picks 32 bits with
        // code 21, the struct's defaults.
        s->SurfaceBits = c == 1 ? 16 : 32;
        s->SurfaceFormatCode = c == 1 ? 26 : 21;
        break;
      case USER_SETTING_GPU_OPTION:
        s->DrawingOption14 = value;
        break;
      case USER_SETTING_UNREAD_15:
        s->UnreadSetting15 = value;
        break;
      case USER_SETTING_DESKTOP_COMPOSITION:
        s->DesktopComposition = value;
        break;
    }
  }
  // These are set only here, so without a readable file the tile size stays 0 and the filters stay
  // all zero.
  s->SpriteTileWidth = 512;
  s->SpriteTileHeight = 256;
  s->SamplerFilters[0] = 1;
  s->SamplerFilters[1] = 1;
  s->SamplerFilters[2] = 0;
  s->DrawingOptionFixed = 0;
  s->fileRead = true;
}

// Every path returns 0. A missing file keeps the defaults silently, and an unreadable one does so
// with a note.
int LoadUserSettings() {
  std::string path;
  std::vector<uint8_t> bytes;
  if (!platform::ResolvePath(Runtime().GameFolderPath, "ovcfg.dat", &path)) return 0;  // no file: every default stays
  // A plain file only, and not through a symlink: a FIFO or device at this
  // name would hold start-up, and the name is the engine's own.
  if (!platform::ReadWholeFile(path, &bytes, 1 << 20, false)) {
    platform::WriteNote("the settings file " + path + " cannot be read; the default settings are used");
    return 0;
  }
  int32_t values[32];
  ParseUserSettingsValues(bytes.data(), bytes.size(), values);
  // The worker ceiling lives in the runtime state, so it is passed in separately for index 4 to
  // lower.
  ApplyUserSettingsValues(values, &Persistence().user, &Runtime().WorkerCeiling);
  return 0;
}

int LoadCompiledConfig() {
  const char* name = "ovbin\\ovcfg.obn";
  std::vector<uint8_t> bytes;
  // A failed load returns -1 with no report from this function.
  if (LoadDataFile(name, &bytes) != 0) return -1;
  CompiledConfig c;
  std::string reason;
  if (ParseCompiledConfig(bytes.data(), bytes.size(), &c, &reason) != 0)
    return ReportErrorDetail(104010, true, {name}, reason), -1;

  StorageState& s = Storage();
  // The copy size is taken from the destination arrays, so the compiled record must hold at least
  // that many bytes.
  std::memcpy(s.ImageExtensionOrder, c.imageOrder, sizeof s.ImageExtensionOrder);
  std::memcpy(s.SoundExtensionOrder, c.soundOrder, sizeof s.SoundExtensionOrder);
  // A size of 0 x 0 means the desktop's size. Otherwise the width must be 128-8192 and the height
  // 16-8192, so 640 x 8 returns 1. Early returns from here on leave the fields already stored in
  // place.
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
  // A title over kConfigMaxTitle bytes fails. An empty one becomes a single space, so GameTitle is
  // never empty after a load.
  if (c.title.size() > kConfigMaxTitle)
    return ReportErrorDetail(901000, true, {}, "offset 76: the title has " + std::to_string(c.title.size()) + " bytes"),
           1;
  Persistence().GameTitle = c.title.empty() ? std::string(" ") : c.title;
  // Only 0 and 1 are accepted here, unlike debugMode, where any nonzero value means on.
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
  // This is set only when every check above has passed.
  Persistence().compiledLoaded = true;
  return 0;
}

}  // namespace orv
