// Parser and writer of the save-folder choice ovsfs.dat.
#include "format/save_folder_file.h"

#include "base/byte_reader.h"
#include "format/compiled_files.h"

namespace orv {

int ParseSaveFolderFile(const uint8_t* bytes, uint64_t size, SaveFolderFile* out, const char** /*reason*/) {
  SaveFolderFile f;
  ByteReader r(bytes, size);
  // Stops at the first value that does not fit: a 90-byte image fills values 0-21, drops its last
  // 2 bytes, and the rest keep their 0.
  for (uint32_t i = 0; i < SAVE_FOLDER_VALUE_COUNT; ++i)
    if (!r.I32(&f.values[i])) break;
  *out = f;
  return FORMAT_OK;
}

int BuildSaveFolderFile(const SaveFolderFile& file, std::vector<uint8_t>* out, const char** /*reason*/) {
  // Sized up front, so each value lands at 4 times its index and the image is always 128 bytes.
  std::vector<uint8_t> b(SAVE_FOLDER_VALUE_COUNT * 4);
  for (uint32_t i = 0; i < SAVE_FOLDER_VALUE_COUNT; ++i)
    StoreLe32(b.data() + 4 * i, static_cast<uint32_t>(file.values[i]));
  *out = std::move(b);
  return FORMAT_OK;
}

int SaveFolderModeOf(const SaveFolderFile& file) {
  int32_t mode = file.values[SAVE_FOLDER_MODE_INDEX];
  return mode >= 0 && mode < SAVE_FOLDER_MODE_COUNT ? mode : -1;
}

}  // namespace orv
