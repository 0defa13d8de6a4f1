// Paths and folders at the operating-system boundary. Engine names are CP932
// with "\" separators; real paths are UTF-8 with "/". Linux is
// case-sensitive, so each component of an engine name is matched against the
// folder's listing without regard to ASCII case; the real spelling is what
// gets opened.
#pragma once

#include <cstdint>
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

uint32_t ProcessorCount();

// Starts program with args (no shell) and does not wait. False when it could
// not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace orv::platform
