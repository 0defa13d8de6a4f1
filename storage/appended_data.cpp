// Appended archives: the ELF image size, detection, and appending.
#include "storage/appended_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_reader.h"
#include "platform/file.h"
#include "platform/files.h"

namespace orv {
namespace {

constexpr uint32_t kShtNobits = 8;

// Largest end of a table of count entries of entrySize bytes at offset, and
// of the ranges its entries describe. False when the file cannot hold it.
bool ElfTableEnd(const platform::File& f, bool is64, uint64_t offset, uint64_t count, uint64_t entrySize, bool sections,
                 uint64_t fileSize, uint64_t* end) {
  if (count == 0) return true;
  uint64_t tableSize, tableEnd;
  if (!CheckedMul(count, entrySize, &tableSize) || !CheckedAdd(offset, tableSize, &tableEnd) || tableEnd > fileSize)
    return false;
  if (tableEnd > *end) *end = tableEnd;
  std::vector<uint8_t> table(static_cast<size_t>(tableSize));
  if (!f.ReadAt(offset, table.data(), tableSize)) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = table.data() + i * entrySize;
    uint64_t start, size;
    uint32_t type;
    if (sections) {  // section header: type, then offset and size
      if (entrySize < (is64 ? 40u : 24u)) return false;
      type = LoadLe32(e + 4);
      start = is64 ? LoadLe64(e + 24) : LoadLe32(e + 16);
      size = is64 ? LoadLe64(e + 32) : LoadLe32(e + 20);
      if (type == kShtNobits) continue;  // occupies no file bytes
    } else {                             // program header: offset and file size
      if (entrySize < (is64 ? 40u : 20u)) return false;
      start = is64 ? LoadLe64(e + 8) : LoadLe32(e + 4);
      size = is64 ? LoadLe64(e + 32) : LoadLe32(e + 16);
    }
    uint64_t rangeEnd;
    if (!CheckedAdd(start, size, &rangeEnd)) return false;
    if (rangeEnd <= fileSize && rangeEnd > *end) *end = rangeEnd;
  }
  return true;
}

}  // namespace

uint64_t ElfImageSize(const std::string& programPath) {
  platform::File f;
  if (!f.OpenRead(programPath)) return 0;
  int64_t fileSize = f.Size();
  uint8_t h[64];
  if (fileSize < 52 || !f.ReadAt(0, h, fileSize < 64 ? 52 : 64)) return 0;
  if (std::memcmp(h,
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      h[5] != 1 /* little-endian */)
    return 0;
  bool is64 = h[4] == 2;
  if (!is64 && h[4] != 1) return 0;
  if (is64 && fileSize < 64) return 0;
  uint64_t phoff = is64 ? LoadLe64(h + 32) : LoadLe32(h + 28);
  uint64_t shoff = is64 ? LoadLe64(h + 40) : LoadLe32(h + 32);
  uint64_t headerSize = LoadLe16(h + (is64 ? 52 : 40));
  uint64_t phentsize = LoadLe16(h + (is64 ? 54 : 42)), phnum = LoadLe16(h + (is64 ? 56 : 44));
  uint64_t shentsize = LoadLe16(h + (is64 ? 58 : 46)), shnum = LoadLe16(h + (is64 ? 60 : 48));
  uint64_t end = headerSize;
  uint64_t size = static_cast<uint64_t>(fileSize);
  if (!ElfTableEnd(f, is64, phoff, phnum, phentsize, false, size, &end)) return 0;
  if (!ElfTableEnd(f, is64, shoff, shnum, shentsize, true, size, &end)) return 0;
  return end;
}

AppendedData DetectAppendedData(const std::string& programPath) {
  AppendedData d;
  d.imageSize = ElfImageSize(programPath);
  platform::File f;
  if (d.imageSize == 0 || !f.OpenRead(programPath)) return d;
  int64_t length = f.Size();
  d.fileSize = length > 0 ? static_cast<uint64_t>(length) : 0;
  uint8_t h[APPENDED_HEADER_SIZE];
  if (d.imageSize == 4 || d.fileSize == 0 || d.fileSize == d.imageSize) return d;
  if (d.fileSize - d.imageSize < APPENDED_HEADER_SIZE || !f.ReadAt(d.imageSize, h, sizeof h)) return d;
  if (std::memcmp(h, "OVER", 4) != 0) return d;
  uint64_t start = d.imageSize + LoadLe32(h + 4);
  // The archive must begin inside the file, behind the header.
  if (LoadLe32(h + 4) < APPENDED_HEADER_SIZE || start >= d.fileSize) return d;
  d.archiveStart = start;
  d.previewLength = LoadLe32(h + 8);
  d.present = true;
  return d;
}

int AppendArchive(const std::string& archivePath, const std::string& programPath, std::string* error) {
  uint64_t image = ElfImageSize(programPath);
  if (image == 0) {
    *error = "not an ELF program: " + programPath;
    return -1;
  }
  platform::File archive;
  if (!archive.OpenRead(archivePath)) {
    *error = "cannot read " + archivePath;
    return -1;
  }
  int64_t archiveSize = archive.Size();
  uint8_t magic[4];
  if (archiveSize < 32 || !archive.ReadAt(0, magic, 4) || std::memcmp(magic, "OPF\0", 4) != 0) {
    *error = "not a pack archive: " + archivePath;
    return -1;
  }
  platform::File program;
  // Kept as an access check: a program the user may not write is refused,
  // as it was when the archive was written into the file itself.
  if (!program.OpenReadWrite(programPath) || program.Size() < static_cast<int64_t>(image)) {
    *error = "cannot write " + programPath;
    return -1;
  }
  // The program is copied with its new tail into a temporary that replaces
  // it only once whole: cut short (a full disk, a file-size limit), the old
  // program is still there and still starts.
  uint8_t header[APPENDED_HEADER_SIZE] = {'O', 'V', 'E', 'R'};
  StoreLe32(header + 4, APPENDED_HEADER_SIZE);
  std::vector<uint8_t> chunk(1 << 20);
  auto copy = [&](const platform::File& from, uint64_t size, platform::FileWriter& to, uint64_t at) {
    for (uint64_t done = 0; done < size;) {
      uint64_t n = std::min<uint64_t>(chunk.size(), size - done);
      if (!from.ReadAt(done, chunk.data(), n) || !to.WriteAt(at + done, chunk.data(), n)) return false;
      done += n;
    }
    return true;
  };
  std::string failure;
  auto write = [&](platform::FileWriter& out) {
    if (!copy(program, image, out, 0) || !out.WriteAt(image, header, sizeof header)) {
      failure = "cannot write " + programPath;
      return false;
    }
    if (!copy(archive, static_cast<uint64_t>(archiveSize), out, image + APPENDED_HEADER_SIZE)) {
      failure = "cannot copy the archive into " + programPath;
      return false;
    }
    return true;
  };
  if (!platform::ReplaceFileAtomically(programPath, write, &failure)) {
    *error = failure;
    return -1;
  }
  return 0;
}

}  // namespace orv
