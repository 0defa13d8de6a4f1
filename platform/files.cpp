// Folders, case-insensitive name resolution, files written in place of
// others, and process start.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <unordered_map>

#include "base/sjis.h"
#include "platform/file.h"
#include "platform/text.h"

extern char** environ;

namespace orv::platform {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  return "/tmp";
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

// A folder's listing keyed by the CP932 lower-cased name.
struct Listing {
  timespec mtime{};
  // Read within kRacySeconds of the folder's last change: a change in the
  // same tick of the file system's clock would leave mtime as it is, so the
  // listing cannot be trusted and is read again next time.
  bool racy = true;
  std::unordered_map<std::string, std::string> byKey;  // key -> real name
};

// Covers coarse file-system clocks (a kernel tick, FAT's two seconds).
constexpr int64_t kRacySeconds = 2;

std::mutex g_listingLock;
std::unordered_map<std::string, Listing> g_listings;

// False for names CP932 cannot spell: no engine name can ask for them, and
// their '?' stand-ins would otherwise match one another.
bool KeyOf(std::string_view utf8Name, std::string* key) {
  if (!Utf8ToCp932Exact(utf8Name, key)) return false;
  AsciiLowerCp932(key->data(), key->size());
  return true;
}

// Finds the real name in folder matching the CP932 component; false if none.
bool MatchComponent(const std::string& folder, const std::string& component, std::string* realName) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::string key = AsciiLowerCp932(component);
  std::lock_guard<std::mutex> hold(g_listingLock);
  Listing& listing = g_listings[folder];
  if (listing.racy || listing.mtime.tv_sec != st.st_mtim.tv_sec || listing.mtime.tv_nsec != st.st_mtim.tv_nsec ||
      listing.byKey.empty()) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    listing.byKey.clear();
    listing.mtime = st.st_mtim;
    listing.racy = static_cast<int64_t>(now.tv_sec) - static_cast<int64_t>(st.st_mtim.tv_sec) < kRacySeconds;
    // Sorted, so when two spellings differ only in case the same one wins every time.
    std::string nameKey;
    for (const std::string& name : ListFolder(folder)) {
      if (KeyOf(name, &nameKey)) listing.byKey.emplace(nameKey, name);
    }
  }
  auto it = listing.byKey.find(key);
  if (it == listing.byKey.end()) return false;
  *realName = it->second;
  return true;
}

std::string ErrorText(int error) { return std::strerror(error); }

// A name no one can guess in advance, for a temporary file.
std::string RandomTag() {
  std::random_device random;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int i = 0; i < 12; ++i) tag += kDigits[random() % 36];
  return tag;
}

// One component that names something inside a folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::string ExecutablePath() {
  char buffer[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

std::string UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return WithSlash(data);
  return HomeFolder() + "/.local/share/";
}

std::string DocumentsFolder() {
  std::string home = HomeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string dirs = (config && *config == '/') ? std::string(config) : home + "/.config";
  std::ifstream in(dirs + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    size_t end = line.rfind('"');
    if (end == std::string::npos || end < prefix.size()) break;
    std::string value = line.substr(prefix.size(), end - prefix.size());
    // Only "$HOME" itself or "$HOME/..." stands for the home folder ("$HOMEX" does not).
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return WithSlash(value);
    break;
  }
  return home + "/Documents/";
}

bool ResolvePath(std::string_view baseDir, std::string_view cp932Name, std::string* realPath) {
  std::string base(baseDir.empty() ? "." : baseDir);
  if (!cp932Name.empty() && cp932Name[0] == '/') base = "/";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<std::string> parts;  // real names below base
  size_t i = 0;
  while (i <= cp932Name.size()) {
    // Split on "\" and "/"; a "\" that is the trail byte of a character is not a separator.
    size_t j = i;
    while (j < cp932Name.size() && cp932Name[j] != '\\' && cp932Name[j] != '/') {
      if (IsLeadByte(static_cast<uint8_t>(cp932Name[j])) && j + 1 < cp932Name.size()) ++j;
      ++j;
    }
    std::string component(cp932Name.substr(i, j - i));
    i = j + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    std::string folder = base;
    for (const auto& p : parts) folder += "/" + p;
    std::string real;
    if (!MatchComponent(folder, component, &real)) return false;
    parts.push_back(real);
  }
  std::string out = base;
  for (const auto& p : parts) {
    if (out.size() > 1 || out != "/") out += "/";
    out += p;
  }
  struct stat st;
  if (stat(out.c_str(), &st) != 0) return false;
  *realPath = out;
  return true;
}

void ForgetListings() {
  std::lock_guard<std::mutex> hold(g_listingLock);
  g_listings.clear();
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string RealFolder(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return "";
  return WithSlash(resolved);
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return "";
  return WithSlash(cwd);
}

bool FolderIsWritable(const std::string& folder) {
  std::string pattern = WithSlash(folder) + "iniXXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = close(fd) == 0;
  return unlink(pattern.c_str()) == 0 && ok;
}

bool RemoveFile(const std::string& path) { return IsFile(path) && unlink(path.c_str()) == 0; }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

bool FileWriter::WriteAt(uint64_t offset, const void* data, uint64_t n) { return WriteAllAt(fd_, offset, data, n); }

bool ReplaceFileAtomically(const std::string& path, const std::function<bool(FileWriter&)>& write, std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string folder = FolderOf(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!IsPlainName(name)) {
    *error = "not a file name: " + path;
    return false;
  }
  // The permission bits of the file replaced: of the link's target when path
  // is a link (the link itself is replaced, its target never written).
  struct stat st;
  bool keepMode = false;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *error = path + " is a folder";
      return false;
    }
    keepMode = S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  }
  // Short enough that the temporary's name stays within the file system's limit.
  const std::string stem = "." + name.substr(0, 64) + ".";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + stem + RandomTag() + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = "cannot create a temporary file beside " + path + ": " + ErrorText(errno);
    return false;
  }
  auto discard = [&](const std::string& why) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    if (!why.empty()) *error = why;
    return false;
  };
  if (keepMode && fchmod(fd, st.st_mode & 07777) != 0)
    return discard("cannot give " + temp + " the mode of " + path + ": " + ErrorText(errno));
  FileWriter writer(fd);
  if (!write(writer)) return discard("");
  if (fsync(fd) != 0) return discard("cannot write " + path + ": " + ErrorText(errno));
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return discard("cannot write " + path + ": " + ErrorText(errno));
  if (rename(temp.c_str(), path.c_str()) != 0) return discard("cannot replace " + path + ": " + ErrorText(errno));
  // The rename itself reaches the disk with the folder.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string CreateTemporaryFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = WithSlash(parent) + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FolderHandle::Open(const std::string& path) {
  if (fd_ >= 0) close(fd_);
  fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ >= 0;
}

bool FolderHandle::OpenChild(const std::string& name, FolderHandle* child, std::string* why) const {
  if (!IsPlainName(name)) {
    *why = "is not a plain name";
    return false;
  }
  if (mkdirat(fd_, name.c_str(), 0755) != 0 && errno != EEXIST) {
    *why = "cannot be made: " + ErrorText(errno);
    return false;
  }
  int fd = openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      *why = "is a link, which is not followed";
    else if (e == ENOTDIR)
      *why = "is not a folder";
    else
      *why = "cannot be opened: " + ErrorText(e);
    return false;
  }
  if (child->fd_ >= 0) close(child->fd_);
  child->fd_ = fd;
  return true;
}

bool FolderHandle::CreateFile(const std::string& name, const void* data, uint64_t n, std::string* why) const {
  if (!IsPlainName(name)) {
    *why = "is not a plain name";
    return false;
  }
  int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = errno == EEXIST ? "already exists (nothing is replaced)" : "cannot be created: " + ErrorText(errno);
    return false;
  }
  bool ok = WriteAllAt(fd, 0, data, n);
  int e = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    unlinkat(fd_, name.c_str(), 0);
    *why = "cannot be written: " + ErrorText(e);
  }
  return ok;
}

uint32_t ProcessorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // The new program gets standard input, output and error only: the
  // descriptors this process holds (locks, archives, logs) are not its own.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool started = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                 posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace orv::platform
