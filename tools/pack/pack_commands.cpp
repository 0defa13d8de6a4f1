// The pack tool's commands: create, list, extract, verify, append.
#include "tools/pack/pack_commands.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "format/file_kind.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/appended_data.h"
#include "tools/pack/pack_reader.h"

namespace orv::pack {
namespace {

namespace fs = std::filesystem;

// Progress lines only for archives this large, and at most two a second.
constexpr size_t kProgressThreshold = 2000;
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

class Progress {
 public:
  explicit Progress(const char* verb) : verb_(verb), last_(std::chrono::steady_clock::now()) {}
  void Step(size_t done, size_t total) {
    if (total <= kProgressThreshold) return;
    auto now = std::chrono::steady_clock::now();
    if (done != total && now - last_ < kProgressInterval) return;
    last_ = now;
    std::fprintf(stderr, "%s %zu/%zu\n", verb_, done, total);
  }

 private:
  const char* verb_;
  std::chrono::steady_clock::time_point last_;
};

void Error(const std::string& text) { platform::WriteProgramLines("orvane-pack", text); }

// An entry name for a line of output: UTF-8, control bytes shown as "?" so
// that a crafted name cannot break the one-line-per-entry form.
std::string Shown(const std::string& cp932Name) {
  std::string s = platform::Cp932ToUtf8(cp932Name);
  for (char& c : s)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

std::string KindName(uint8_t kind) {
  if (kind < std::size(kFileKindNames)) return kFileKindNames[kind];
  return "kind" + std::to_string(kind);
}

std::string CompressionName(uint8_t compression) {
  if (compression == PACK_STORED) return "stored";
  if (compression == PACK_ZLIB) return "zlib";
  return "code" + std::to_string(compression);
}

// Writes bytes to root/relative. No component under root may already be a
// symbolic link: one planted in the folder would carry the write elsewhere.
bool WriteExtracted(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes,
                    std::string* why) {
  fs::path target = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    target /= relative.substr(start, end - start);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      *why = "the path goes through a link: " + target.string();
      return false;
    }
    start = end + 1;
  }
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    *why = "cannot create the folder " + target.parent_path().string() + ": " + ec.message();
    return false;
  }
  platform::File out;
  if (!out.OpenWrite(target.string()) || !out.WriteAt(0, bytes.data(), bytes.size())) {
    *why = "cannot write " + target.string();
    return false;
  }
  return true;
}

}  // namespace

int CommandCreate(const std::string& folder, const std::string& archive, const CreateOptions& options) {
  Progress progress("packed");
  std::string notes, error;
  int result = CreateArchive(
      folder, archive, options, ZlibCodec(), [&progress](size_t done, size_t total) { progress.Step(done, total); },
      &notes, &error);
  Error(notes);
  if (result != 0) {
    Error(error);
    return 1;
  }
  return 0;
}

int CommandList(const std::string& archivePath) {
  OpenedArchive archive;
  std::string error;
  if (OpenArchive(archivePath, &archive, &error) != 0) {
    Error(error);
    return 1;
  }
  for (const PackDirEntry& e : archive.entries)
    std::printf("%s\t%s\t%s\t%u\t%u\n", Shown(e.name).c_str(), KindName(e.kind).c_str(),
                CompressionName(e.compression).c_str(), e.originalSize, e.storedSize);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int CommandExtract(const std::string& archivePath, const std::string& folder) {
  OpenedArchive archive;
  std::string error;
  if (OpenArchive(archivePath, &archive, &error) != 0) {
    Error(error);
    return 1;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    Error("cannot create the folder " + folder);
    return 1;
  }
  Progress progress("extracted");
  size_t failures = 0;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const PackDirEntry& e = archive.entries[i];
    std::string relative, why;
    if (!EntryRelativePath(e.name, &relative, &why)) {
      Error("refused entry \"" + Shown(e.name) + "\": " + why);
      ++failures;
      continue;
    }
    EntryCheck check = CheckEntry(archive, e, ZlibCodec(), true);
    if (check.state == EntryState::Damaged) {
      Error(Shown(e.name) + ": unrepairable (" + check.reason + "), skipped");
      ++failures;
      continue;
    }
    if (check.state == EntryState::Repaired) Error(Shown(e.name) + ": repaired in memory (" + check.reason + ")");
    if (!WriteExtracted(folder, relative, check.bytes, &why)) {
      Error(Shown(e.name) + ": " + why);
      ++failures;
      continue;
    }
    progress.Step(i + 1, archive.entries.size());
  }
  if (failures)
    Error(std::to_string(failures) + " of " + std::to_string(archive.entries.size()) + " entries not extracted");
  return failures ? 1 : 0;
}

int CommandVerify(const std::string& archivePath) {
  OpenedArchive archive;
  std::string error;
  if (OpenArchive(archivePath, &archive, &error) != 0) {
    Error(error);
    return 1;
  }
  Progress progress("verified");
  size_t damaged = 0, unrepairable = 0;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const PackDirEntry& e = archive.entries[i];
    EntryCheck check = CheckEntry(archive, e, ZlibCodec(), false);
    std::string relative, why;
    // Damage of the directory record itself cannot be rebuilt.
    if (!EntryRelativePath(e.name, &relative, &why)) {
      check.state = EntryState::Damaged;
      check.reason = "unsafe name: " + why;
    } else if (!NameHashMatches(e)) {
      check.state = EntryState::Damaged;
      check.reason = "name hash does not match the name, the engine cannot find it";
    }
    if (check.state != EntryState::Intact) {
      bool repairable = check.state == EntryState::Repaired;
      std::printf("%s: %s (%s)\n", Shown(e.name).c_str(), repairable ? "repairable" : "unrepairable",
                  check.reason.c_str());
      ++damaged;
      if (!repairable) ++unrepairable;
    }
    progress.Step(i + 1, archive.entries.size());
  }
  std::fflush(stdout);
  Error("verified " + std::to_string(archive.entries.size()) + " entries: " + std::to_string(damaged) + " damaged, " +
        std::to_string(unrepairable) + " unrepairable");
  return unrepairable ? 1 : 0;
}

int CommandAppend(const std::string& archivePath, const std::string& program) {
  OpenedArchive archive;
  std::string error;
  if (OpenArchive(archivePath, &archive, &error) != 0) {
    Error(error);
    return 1;
  }
  if (archive.base != 0) {
    Error("the archive is itself appended to a program; extract it or pack the folder again: " + archivePath);
    return 1;
  }
  archive.file.Close();
  if (AppendArchive(archivePath, program, &error) != 0) {
    Error(error);
    return 1;
  }
  if (!DetectAppendedData(program).present) {
    Error("the archive was appended but the program does not find it: " + program);
    return 1;
  }
  return 0;
}

}  // namespace orv::pack
