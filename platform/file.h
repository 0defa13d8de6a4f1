// Plain files by real path: whole reads, positional reads and writes. The
// engine opens through this so that every read is bounded and positional
// (safe from several threads on one handle).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv::platform {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The opens of existing files take plain files only: a folder, FIFO,
  // device or socket at the name is refused at once, never waited on.
  // Opens for reading; false when it cannot be opened or is no plain file.
  // Without followLinks a symlink at the name is refused too (for names the
  // engine fixes itself).
  bool OpenRead(const std::string& path, bool followLinks = true);
  // Opens for writing, created and truncated (mode 0644).
  bool OpenWrite(const std::string& path);
  // Opens an existing file for reading and writing.
  bool OpenReadWrite(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Size in bytes, or -1.
  int64_t Size() const;
  // Reads exactly n bytes at offset; false on a short read or error.
  bool ReadAt(uint64_t offset, void* out, uint64_t n) const;
  // Writes exactly n bytes at offset.
  bool WriteAt(uint64_t offset, const void* data, uint64_t n);
  bool Truncate(uint64_t size);

 private:
  int fd_ = -1;
};

// Appends bytes to a file, creating it (mode 0644); the file is opened and
// closed around the write. False when it could not be written whole or the
// name is no plain file.
bool AppendToFile(const std::string& path, const void* data, uint64_t n);

// Writes exactly n bytes at offset on a descriptor, through interruptions;
// the one write loop of the platform's file classes.
bool WriteAllAt(int fd, uint64_t offset, const void* data, uint64_t n);
// Creates or truncates a file and writes bytes into it.
bool WriteWholeFile(const std::string& path, const void* data, uint64_t n);
// A stdio stream for a library that writes through one (libpng), created
// and truncated; null when it cannot be opened. CloseWriteStream closes it
// and tells whether everything reached the file.
FILE* OpenWriteStream(const std::string& path);
bool CloseWriteStream(FILE* stream);

// Reads a whole file; false when it cannot be read or is larger than maxSize.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize = UINT64_MAX,
                   bool followLinks = true);

}  // namespace orv::platform
