// The byte format of "ovsfs.dat", the save-folder choice the settings program
// leaves in the game folder: up to 32 little-endian int32 values, of which
// index 21 is the save-folder mode (0 "save\", 1 application data, 2
// documents, 3 documents\My Games). Conventions as the compiled files
// (format/compiled_files.h), except that every image parses: missing values
// and a cut-off last value read as 0, values past the 32nd are ignored.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

inline constexpr uint32_t SAVE_FOLDER_VALUE_COUNT = 32;
inline constexpr uint32_t SAVE_FOLDER_MODE_INDEX = 21;
inline constexpr int32_t SAVE_FOLDER_MODE_COUNT = 4;

struct SaveFolderFile {
  int32_t values[SAVE_FOLDER_VALUE_COUNT] = {};
  bool operator==(const SaveFolderFile&) const = default;
};

// Always 0 (FORMAT_OK); bytes may be null when size is 0.
int ParseSaveFolderFile(const uint8_t* bytes, uint64_t size, SaveFolderFile* out, const char** reason = nullptr);
// Writes all 32 values (128 bytes). Always 0.
int BuildSaveFolderFile(const SaveFolderFile& file, std::vector<uint8_t>* out, const char** reason = nullptr);

// The mode the file chooses, 0-3; -1 when index 21 holds no mode (the engine
// then keeps the mode it had).
int SaveFolderModeOf(const SaveFolderFile& file);

}  // namespace orv
