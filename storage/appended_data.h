// An archive appended to the engine program. The program's own image ends
// where its ELF headers, sections and segments end (E); behind it a 16-byte
// header: "OVER", u32 archive offset counted from E, u32 preview-block
// length (nonzero also marks a screen saver), 4 bytes not read; then the
// preview block and the archive.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

inline constexpr uint32_t APPENDED_HEADER_SIZE = 16;

// The ELF image size of an executable file (0 when it is not a readable ELF
// file; then no data can be appended to it).
uint64_t ElfImageSize(const std::string& programPath);

struct AppendedData {
  bool present = false;
  uint64_t imageSize = 0;      // E
  uint64_t archiveStart = 0;   // E + the archive offset: where archive offset 0 is
  uint32_t previewLength = 0;  // nonzero: the program is a screen saver
  uint64_t fileSize = 0;
};

// Detects appended data on programPath. Appended data is in force only when
// E is not 4, the file is not empty, its length differs from E, the marker
// is there, and the archive starts inside the file.
AppendedData DetectAppendedData(const std::string& programPath);

// Appends archivePath to programPath behind the header, replacing data an
// earlier append left there. The new program is written beside the old one
// and renamed over it (its mode kept), so a failure leaves the old program
// as it was. 0, or -1 with *error set.
int AppendArchive(const std::string& archivePath, const std::string& programPath, std::string* error);

}  // namespace orv
