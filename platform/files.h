// Paths and folders at the operating-system boundary. Engine names are CP932
// with "\" separators; real paths are UTF-8 with "/". Linux is
// case-sensitive, so each component of an engine name is matched against the
// folder's listing without regard to ASCII case; the real spelling is what
// gets opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform {

// Full real path of the running program ("" when it cannot be read).
std::string ExecutablePath();
// The user's data folder ($XDG_DATA_HOME, else ~/.local/share) and documents
// folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents); each ends in "/".
std::string UserDataFolder();
std::string DocumentsFolder();

// Resolves cp932Name ("\" or "/" separated, relative to baseDir, a real
// folder path) to the real path of an existing file or folder, matching each
// component case-insensitively. "." is skipped; ".." goes up one component
// but never above baseDir. Returns false when nothing matches.
bool ResolvePath(std::string_view baseDir, std::string_view cp932Name, std::string* realPath);

// Forgets cached folder listings (they are also refreshed when a folder's
// modification time changes).
void ForgetListings();

// The names in a folder (UTF-8), sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);
bool ChangeFolder(const std::string& path);
// The real, absolute form of an existing folder, ending in "/"; "" when it
// does not exist.
std::string RealFolder(const std::string& path);
// The folder the process was started in, ending in "/" ("" when unknown).
std::string CurrentFolder();
// True when a file can be created in the folder (a temporary file is made
// and removed again).
bool FolderIsWritable(const std::string& folder);
// Removes a plain file; a folder of that name stays. False when nothing was
// removed.
bool RemoveFile(const std::string& path);
// The folder part of a path, ending in "/".
std::string FolderOf(const std::string& path);

// A file being written by ReplaceFileAtomically, before it takes the place
// of the old one.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) {}
  // Writes exactly n bytes at offset; false on an error (a full disk, the
  // file-size limit).
  bool WriteAt(uint64_t offset, const void* data, uint64_t n);

 private:
  int fd_;
};

// Writes a new version of path. write fills a temporary file made beside it
// (a fresh name, created exclusively, never through a link); the temporary is
// flushed to disk and renamed over path, and the folder is flushed. Readers
// see the old file or the whole new one, and a failed or interrupted write
// leaves path as it was with no temporary behind. The new file keeps the
// permission bits of the regular file it replaces (0644 less the umask when
// there is none). A link at path is itself replaced, never written through;
// the new file takes the bits of the file the link pointed at.
// False when write returns false (its own message stands) or with *error set.
bool ReplaceFileAtomically(const std::string& path, const std::function<bool(FileWriter&)>& write, std::string* error);

// Makes a new folder in parent under a fresh name that begins with prefix
// (mkdtemp: created exclusively, mode 0700). Its path, or "" when it cannot
// be made.
std::string CreateTemporaryFolder(const std::string& parent, const std::string& prefix);

// A folder held open by its descriptor. What is made inside it is made
// relative to the descriptor, so no name on the way is looked up twice and
// no link planted inside is followed.
class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens an existing folder by its path; links on the path are followed
  // (the caller named it).
  bool Open(const std::string& path);
  // Opens the subfolder name (one component), making it when it is missing.
  // False with *why when it is a link, not a folder, or cannot be made.
  bool OpenChild(const std::string& name, FolderHandle* child, std::string* why) const;
  // Creates the file name (one component), which must not exist yet, not
  // even as a link, and writes bytes into it. False with *why; a file left
  // part-written is removed again.
  bool CreateFile(const std::string& name, const void* data, uint64_t n, std::string* why) const;

 private:
  int fd_ = -1;
};

uint32_t ProcessorCount();

// Starts program with args (no shell) and does not wait. False when it could
// not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace orv::platform
