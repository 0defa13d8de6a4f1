// The pack tool's commands: create, list, extract, verify, append.
#include "tools/pack/pack_commands.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "base/byte_reader.h"
#include "format/file_kind.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "storage/appended_data.h"
#include "tools/pack/pack_reader.h"

namespace orv::pack {
namespace {

namespace fs = std::filesystem;

// Progress lines only for archives this large, and at most two a second.
constexpr size_t kProgressThreshold = 2000;
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Progress lines are printed only when there are more than kProgressThreshold entries, and at most
// one per interval. The last step (done == total) always prints. last_ starts at construction, so
// the first line comes no sooner than one interval after the command starts.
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
  // Kinds past the end of the name table are shown by number, for example 200 as "kind200".
  if (kind < std::size(kFileKindNames)) return kFileKindNames[kind];
  return "kind" + std::to_string(kind);
}

std::string CompressionName(uint8_t compression) {
  if (compression == PACK_STORED) return "stored";
  if (compression == PACK_ZLIB) return "zlib";
  return "code" + std::to_string(compression);
}

// Writes bytes to a new file root/relative. Every folder on the way is made
// or opened relative to the one before it, never through a link, and the
// file must not exist yet: a link or a hard link planted in the folder cannot
// carry the write elsewhere, and nothing already there is overwritten.
bool WriteExtracted(const platform::FolderHandle& root, const std::string& rootPath, const std::string& relative,
                    const std::vector<uint8_t>& bytes, std::string* why) {
  // owned holds the current child folder, and folder points at it, or at root before the first
  // step. Each step opens the next child from folder into a separate handle before it replaces
  // owned, so the folder being read from stays valid until the open has finished.
  platform::FolderHandle owned;
  const platform::FolderHandle* folder = &root;
  std::string shown = rootPath;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string reason;
  for (size_t start = 0;;) {
    size_t slash = relative.find('/', start);
    // For example, for "a/b.txt", slash is 1 and part is "a", a folder to open. Then start is 2,
    // no slash is left, and "b.txt" is created as the file.
    std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    shown += "/" + part;
    if (slash == std::string::npos) {
      if (folder->CreateFile(part, bytes.data(), bytes.size(), &reason)) return true;
      *why = shown + " " + reason;
      return false;
    }
    platform::FolderHandle child;
    if (!folder->OpenChild(part, &child, &reason)) {
      *why = shown + " " + reason;
      return false;
    }
    owned = std::move(child);
    folder = &owned;
    start = slash + 1;
  }
}

// The line for an entry whose stored bytes overlap another's.
std::string OverlapReason(const OpenedArchive& archive, int64_t other) {
  // other is an index set by OverlappingEntries. The callers pass it only when it is 0 or more.
  return "its stored bytes overlap those of \"" + Shown(archive.entries[static_cast<size_t>(other)].name) + "\"";
}

}  // namespace

int CommandCreate(const std::string& folder, const std::string& archive, const CreateOptions& options) {
  Progress progress("packed");
  std::string notes, error;
  int result = CreateArchive(
      folder, archive, options, ZlibCodec(), [&progress](size_t done, size_t total) { progress.Step(done, total); },
      &notes, &error);
  // Notes are reported whether or not the archive was made, and before any error.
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
  // list reads no entry's bytes, but an entry whose bytes lie past the end
  // of the file is a cut archive the engine cannot read: it fails the run.
  size_t outside = 0;
  std::string firstOutside;
  for (const PackDirEntry& e : archive.entries) {
    std::printf("%s\t%s\t%s\t%u\t%u\n", Shown(e.name).c_str(), KindName(e.kind).c_str(),
                CompressionName(e.compression).c_str(), e.originalSize, e.storedSize);
    uint64_t end;
    // An offset plus size that overflows 64 bits counts as outside. For example, offset 100 with
    // 50 stored bytes in a 120-byte archive ends at 150 and counts.
    if (!CheckedAdd(e.dataOffset, e.storedSize, &end) || end > archive.size) {
      if (outside++ == 0) firstOutside = Shown(e.name);
    }
  }
  // A failed write of the listing ends the run with 1 before the report of a cut archive.
  if (std::fflush(stdout) != 0) return 1;
  if (outside) {
    Error("the archive is cut short: the bytes of " + std::to_string(outside) + " of " +
          std::to_string(archive.entries.size()) + " entries (the first \"" + firstOutside +
          "\") lie past its end at " + std::to_string(archive.size) + " bytes");
    return 1;
  }
  return 0;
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
  platform::FolderHandle root;
  // A file that already stands at the folder path passes create_directories only by failing
  // is_directory, so both checks are needed.
  if (ec || !fs::is_directory(folder, ec) || !root.Open(folder)) {
    Error("cannot create the folder " + folder);
    return 1;
  }
  const std::vector<int64_t> overlaps = OverlappingEntries(archive);
  const uint64_t cap = OutputCap(archive.size);
  // One budget is shared by every entry, and CheckEntry takes each charged entry's original size
  // from it. Running out stops the whole extraction rather than skipping the entry.
  uint64_t budget = cap;
  Progress progress("extracted");
  size_t failures = 0;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const PackDirEntry& e = archive.entries[i];
    std::string relative, why;
    // The name is checked before any bytes are read, so a refused name costs no read or expansion.
    if (!EntryRelativePath(e.name, &relative, &why)) {
      Error("refused entry \"" + Shown(e.name) + "\": " + why);
      ++failures;
      continue;
    }
    // Overlapping entries are refused before CheckEntry, so their shared bytes are never expanded
    // or charged against the budget.
    if (overlaps[i] >= 0) {
      Error("refused entry \"" + Shown(e.name) + "\": " + OverlapReason(archive, overlaps[i]));
      ++failures;
      continue;
    }
    EntryCheck check = CheckEntry(archive, e, ZlibCodec(), true, &budget);
    if (check.overCap) {
      Error("stopped at \"" + Shown(e.name) + "\": extracting it would write more than " + OutputCapText(cap));
      return 1;
    }
    if (check.state == EntryState::Damaged) {
      Error(Shown(e.name) + ": unrepairable (" + check.reason + "), skipped");
      ++failures;
      continue;
    }
    // Only the bytes written out are rebuilt; the archive itself is not changed.
    if (check.state == EntryState::Repaired) Error(Shown(e.name) + ": repaired in memory (" + check.reason + ")");
    if (!WriteExtracted(root, folder, relative, check.bytes, &why)) {
      Error(Shown(e.name) + ": " + why);
      ++failures;
      continue;
    }
    // Only written entries step the progress, but each step passes its index, so skipped entries
    // still count once a later entry is written.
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
  const std::vector<int64_t> overlaps = OverlappingEntries(archive);
  const uint64_t cap = OutputCap(archive.size);
  uint64_t budget = cap;
  Progress progress("verified");
  size_t damaged = 0, unrepairable = 0;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const PackDirEntry& e = archive.entries[i];
    EntryCheck check;
    // Entries sharing bytes are never expanded: that is how a small archive
    // is made to cost gigabytes.
    if (overlaps[i] >= 0) {
      check.reason = OverlapReason(archive, overlaps[i]);
    } else {
      // With wantBytes false, CheckEntry charges only zlib entries against the budget. Stored
      // entries are checked without using any of it.
      check = CheckEntry(archive, e, ZlibCodec(), false, &budget);
      if (check.overCap) {
        // Standard output is flushed before the message on standard error, so the damage lines
        // already printed come first.
        std::fflush(stdout);
        Error("stopped at \"" + Shown(e.name) + "\": verifying it would expand more than " + OutputCapText(cap));
        return 1;
      }
    }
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
  // Repairable damage alone still gives status 0; only unrepairable entries fail the run.
  return unrepairable ? 1 : 0;
}

int CommandAppend(const std::string& archivePath, const std::string& program) {
  OpenedArchive archive;
  std::string error;
  if (OpenArchive(archivePath, &archive, &error) != 0) {
    Error(error);
    return 1;
  }
  // A nonzero base means OpenArchive found the archive behind a program, and such a file is
  // refused here.
  if (archive.base != 0) {
    Error("the archive is itself appended to a program; extract it or pack the folder again: " + archivePath);
    return 1;
  }
  // The archive's handle is released before AppendArchive opens the same path.
  archive.file.Close();
  if (AppendArchive(archivePath, program, &error) != 0) {
    Error(error);
    return 1;
  }
  // The append is confirmed by finding the archive in the program, as OpenArchive would.
  if (!DetectAppendedData(program).present) {
    Error("the archive was appended but the program does not find it: " + program);
    return 1;
  }
  return 0;
}

}  // namespace orv::pack
