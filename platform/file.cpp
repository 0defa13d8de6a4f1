// Files through POSIX descriptors.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv::platform {

// The destructor closes the descriptor, so a File owns its descriptor for its whole life.
File::~File() { Close(); }

// The moved-from object is left at -1, so its destructor and Close() do nothing and the descriptor
// is closed only once.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this check a self-move would close the descriptor and then keep its now-closed number.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

namespace {

// Opens a plain file only. O_NONBLOCK keeps the open itself from waiting (a
// FIFO or a device at the name would hold it until a writer came); it is
// cleared again once fstat has shown a regular file, so reads and writes
// behave as usual. Anything else is closed and refused.
int OpenRegular(const std::string& path, int flags, mode_t mode = 0) {
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st;
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close(fd);
    // Refusals report EINVAL regardless of which check failed, so a caller sees one reason for "no
    // plain file".
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

bool File::OpenRead(const std::string& path, bool followLinks) {
  Close();
  // O_NOFOLLOW makes the open fail when the last component is a symlink.
  fd_ = OpenRegular(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW));
  return fd_ >= 0;
}

bool File::OpenWrite(const std::string& path) {
  Close();
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

bool File::OpenReadWrite(const std::string& path) {
  Close();
  fd_ = OpenRegular(path, O_RDWR);
  return fd_ >= 0;
}

void File::Close() {
  // Resetting to -1 makes Close safe to call repeatedly, as every Open* does first.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int64_t File::Size() const {
  struct stat st;
  // -1 stands both for a closed File and for a failed fstat.
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::ReadAt(uint64_t offset, void* out, uint64_t n) const {
  if (fd_ < 0) return false;
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    // Each pread asks for at most 1 GiB: a 3 GiB read takes at least three calls.
    size_t chunk = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
    ssize_t got = pread(fd_, p, chunk, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 is end of file before n bytes arrived, so a short file fails the whole read.
    if (got <= 0) return false;
    p += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
  return true;
}

bool WriteAllAt(int fd, uint64_t offset, const void* data, uint64_t n) {
  if (fd < 0) return false;
  auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    size_t chunk = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
    ssize_t put = pwrite(fd, p, chunk, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes is treated as failure, which keeps the loop from spinning forever.
    if (put <= 0) return false;
    p += put;
    offset += static_cast<uint64_t>(put);
    n -= static_cast<uint64_t>(put);
  }
  return true;
}

bool File::WriteAt(uint64_t offset, const void* data, uint64_t n) { return WriteAllAt(fd_, offset, data, n); }

bool File::Truncate(uint64_t size) { return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize, bool followLinks) {
  File f;
  if (!f.OpenRead(path, followLinks)) return false;
  int64_t size = f.Size();
  // The limit is checked before allocating, so an oversized file costs no memory.
  if (size < 0 || static_cast<uint64_t>(size) > maxSize) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read and yields an empty vector.
  if (size > 0 && !f.ReadAt(0, bytes.data(), static_cast<uint64_t>(size))) return false;
  *out = std::move(bytes);
  return true;
}

bool AppendToFile(const std::string& path, const void* data, uint64_t n) {
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bool ok = true;
  while (ok && n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) {
      p += w;
      n -= static_cast<uint64_t>(w);
    }
  }
  // The file is closed on every path, and a failing close fails the append even after all writes
  // succeeded.
  return close(fd) == 0 && ok;
}

bool WriteWholeFile(const std::string& path, const void* data, uint64_t n) {
  File f;
  if (!f.OpenWrite(path)) return false;
  // With n of 0 this leaves an empty file and returns true.
  return f.WriteAt(0, data, n);
}

FILE* OpenWriteStream(const std::string& path) { return fopen(path.c_str(), "wb"); }

// A null stream returns false without calling fclose.
bool CloseWriteStream(FILE* stream) { return stream && fclose(stream) == 0; }

}  // namespace orv::platform
