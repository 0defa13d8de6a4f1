// Writing pack archives: collect and name the files, check the names the
// way the engine will look them up, then write the entries behind a
// directory whose size is known from the names alone.
#include "tools/pack/pack_writer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/hash.h"
#include "base/sjis.h"
#include "format/file_kind.h"
#include "format/pack_format.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/text.h"

namespace orv::pack {
namespace {

namespace fs = std::filesystem;

// Problems listed in one error; the rest are counted.
constexpr size_t kMaxProblemsShown = 20;

struct Source {
  std::string realPath;  // what is opened
  std::string shown;     // the UTF-8 path relative to the folder, for messages
  std::string name;      // the entry name: CP932, normalised
};

// A CP932 file name holding a "\" outside a two-byte character (a backslash,
// or a yen sign, which CP932 writes as the same byte) would read as a folder
// separator.
bool HoldsSeparator(const std::string& cp932) {
  for (size_t i = 0; i < cp932.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(cp932[i])))
      ++i;
    else if (cp932[i] == '\\')
      return true;
  }
  return false;
}

// True when path lies inside folder (both in their canonical form).
bool Inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return true;
}

class Collector {
 public:
  Collector(const std::string& top, const std::string& archivePath, std::string* notes)
      : archivePath_(archivePath), notes_(notes) {
    std::error_code ec;
    top_ = fs::canonical(top, ec);
  }

  // Adds every regular file under realFolder; shown and cp932 are the
  // folder's relative path ("" at the top).
  void Walk(const std::string& realFolder, const std::string& shown, const std::string& cp932) {
    for (const std::string& entry : platform::ListFolder(realFolder)) {
      std::string real = realFolder + "/" + entry;
      std::string entryShown = shown.empty() ? entry : shown + "/" + entry;
      std::error_code ec;
      fs::file_status st = fs::symlink_status(real, ec);
      if (ec) {
        problems_.push_back("cannot read " + entryShown);
        continue;
      }
      if (fs::is_symlink(st)) {
        st = fs::status(real, ec);
        // A linked folder is not followed: links can form cycles.
        if (ec || fs::is_directory(st)) {
          Note("skipped link " + entryShown + (ec ? " (broken)" : " (to a folder)"));
          continue;
        }
        // A link to a file elsewhere would ship that file with the title
        // (a key, another project's data) without anyone seeing it.
        fs::path target = fs::canonical(real, ec);
        if (ec || top_.empty() || !Inside(target, top_)) {
          problems_.push_back("link points outside the folder: " + entryShown + " -> " +
                              (ec ? "(unreadable)" : target.string()));
          continue;
        }
      }
      bool folder = fs::is_directory(st);
      if (!folder && !fs::is_regular_file(st)) {
        Note("skipped special file " + entryShown);
        continue;
      }
      std::string component;
      if (!platform::Utf8ToCp932Exact(entry, &component)) {
        problems_.push_back("file name has no CP932 form: " + entryShown);
        continue;
      }
      if (HoldsSeparator(component)) {
        problems_.push_back("file name holds a character that CP932 writes as \"\\\": " + entryShown);
        continue;
      }
      std::string entryCp932 = cp932.empty() ? component : cp932 + "\\" + component;
      if (folder) {
        Walk(real, entryShown, entryCp932);
        continue;
      }
      if (fs::equivalent(real, archivePath_, ec)) {
        Note("skipped the archive being written: " + entryShown);
        continue;
      }
      uintmax_t size = fs::file_size(real, ec);
      if (ec) {
        problems_.push_back("cannot read " + entryShown);
        continue;
      }
      std::string name = PackEntryName(entryCp932);
      if (name.size() > 255) {
        problems_.push_back("entry name longer than 255 bytes (" + std::to_string(name.size()) + "): " + entryShown);
        continue;
      }
      if (size > PACK_MAX_ENTRY_SIZE) {
        problems_.push_back("file of 2^31 bytes or more: " + entryShown);
        continue;
      }
      files_.push_back(Source{real, entryShown, std::move(name)});
    }
  }

  // Sorts by entry name and reports names that the engine could not tell apart.
  void SortAndCheck() {
    std::sort(files_.begin(), files_.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
    for (size_t i = 1; i < files_.size(); ++i)
      if (files_[i].name == files_[i - 1].name)
        problems_.push_back("same entry name \"" + platform::Cp932ToUtf8(files_[i].name) + "\" for " +
                            files_[i - 1].shown + " and " + files_[i].shown);
    if (files_.size() > PACK_MAX_FILES)
      problems_.push_back(std::to_string(files_.size()) + " files: the engine reads at most " +
                          std::to_string(PACK_MAX_FILES));
  }

  // A kind given for a name that is not packed would silently do nothing.
  // files_ is sorted by name here.
  void CheckKinds(const std::map<std::string, uint8_t>& kinds) {
    for (const auto& entry : kinds) {
      auto it = std::lower_bound(files_.begin(), files_.end(), entry.first,
                                 [](const Source& s, const std::string& name) { return s.name < name; });
      if (it == files_.end() || it->name != entry.first)
        problems_.push_back("a kind is given for \"" + platform::Cp932ToUtf8(entry.first) + "\", which is no file");
    }
  }

  const std::vector<Source>& files() const { return files_; }

  std::string ProblemText() const {
    std::string text;
    for (size_t i = 0; i < problems_.size() && i < kMaxProblemsShown; ++i) text += (i ? "\n" : "") + problems_[i];
    if (problems_.size() > kMaxProblemsShown)
      text += "\n... and " + std::to_string(problems_.size() - kMaxProblemsShown) + " more";
    return text;
  }
  bool HasProblems() const { return !problems_.empty(); }

 private:
  void Note(const std::string& text) { *notes_ += text + "\n"; }

  std::string archivePath_;
  fs::path top_;  // canonical; empty when it cannot be resolved
  std::string* notes_;
  std::vector<Source> files_;
  std::vector<std::string> problems_;
};

// The bytes to store for data under the options: *compression is set, and
// *out filled only when compressed. 0, or -1 when zlib fails.
int ChooseStoredBytes(const std::vector<uint8_t>& data, const CreateOptions& o, const CodecBindings& codec,
                      uint8_t* compression, std::vector<uint8_t>* out) {
  *compression = PACK_STORED;
  if (o.compression == CompressionChoice::Store) return 0;
  if (o.compression == CompressionChoice::Smaller && data.empty()) return 0;
  // Smaller: a result that does not fit below the original size is not kept.
  uint64_t capacity = o.compression == CompressionChoice::Smaller ? data.size() - 1 : compressBound(data.size());
  capacity = std::min<uint64_t>(capacity, PACK_MAX_ENTRY_SIZE);
  out->resize(std::max<uint64_t>(capacity, 1));
  uint32_t length = static_cast<uint32_t>(capacity);
  int result = codec.compress(out->data(), &length, data.data(), static_cast<uint32_t>(data.size()), o.level);
  if (result == CODEC_Z_BUF_ERROR && o.compression == CompressionChoice::Smaller) {
    out->clear();
    return 0;
  }
  if (result != CODEC_OK) return -1;
  out->resize(length);
  *compression = PACK_ZLIB;
  return 0;
}

}  // namespace

uint8_t EntryKind(const std::string& entryName, const CreateOptions& options) {
  auto it = options.kinds.find(entryName);
  return it != options.kinds.end() ? it->second : static_cast<uint8_t>(FileKindFromName(entryName));
}

int CreateArchive(const std::string& folder, const std::string& archivePath, const CreateOptions& options,
                  const CodecBindings& codec, const ProgressFn& progress, std::string* notes, std::string* error) {
  if (!platform::IsFolder(folder)) {
    *error = "not a folder: " + folder;
    return -1;
  }
  std::string top = folder;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  Collector collector(top, archivePath, notes);
  collector.Walk(top, "", "");
  collector.SortAndCheck();
  collector.CheckKinds(options.kinds);
  if (collector.HasProblems()) {
    *error = collector.ProblemText();
    return -1;
  }
  const std::vector<Source>& files = collector.files();
  // An archive of nothing is almost always a mistyped folder name.
  if (files.empty()) {
    *error = "no files to pack under " + folder;
    return -1;
  }

  uint64_t directorySize = 0;
  for (const Source& s : files) directorySize += PACK_ENTRY_FIXED_SIZE + s.name.size();

  std::string failure;
  auto write = [&](platform::FileWriter& out) {
    auto fail = [&](const std::string& message) {
      failure = message;
      return false;
    };
    std::vector<uint8_t> directory;
    directory.reserve(static_cast<size_t>(directorySize));
    uint64_t offset = PACK_HEADER_SIZE + directorySize;
    std::vector<uint8_t> data, packed;
    for (size_t i = 0; i < files.size(); ++i) {
      const Source& s = files[i];
      // Re-checked here: the file may have grown since it was listed.
      if (!platform::ReadWholeFile(s.realPath, &data, PACK_MAX_ENTRY_SIZE))
        return fail("cannot read " + s.shown + " (or it has grown to 2^31 bytes)");
      PackDirEntry e;
      if (ChooseStoredBytes(data, options, codec, &e.compression, &packed) != 0)
        return fail("cannot compress " + s.shown);
      const std::vector<uint8_t>& stored = e.compression == PACK_ZLIB ? packed : data;
      e.nameHash = MurmurHash2(s.name);
      e.name = s.name;
      e.kind = EntryKind(s.name, options);
      e.originalSize = static_cast<uint32_t>(data.size());
      e.storedSize = static_cast<uint32_t>(stored.size());
      e.dataOffset = offset;
      e.checkValue = MurmurHash2(stored.data(), stored.size());
      std::vector<uint8_t> record = BuildRepairRecord(stored.data(), stored.size(), options.repair);
      if (!out.WriteAt(offset, stored.data(), stored.size()) ||
          !out.WriteAt(offset + stored.size(), record.data(), record.size()))
        return fail("cannot write " + archivePath);
      offset += stored.size() + record.size();
      AppendPackDirEntry(e, &directory);
      if (progress) progress(i + 1, files.size());
    }
    PackHeader header;
    header.version = PACK_FORMAT_VERSION;
    header.entryCount = static_cast<uint32_t>(files.size());
    header.directorySize = static_cast<uint32_t>(directory.size());
    uint8_t headerBytes[PACK_HEADER_SIZE];
    WritePackHeader(header, headerBytes);
    if (!out.WriteAt(0, headerBytes, sizeof headerBytes) ||
        !out.WriteAt(PACK_HEADER_SIZE, directory.data(), directory.size()))
      return fail("cannot write " + archivePath);
    return true;
  };
  // A fresh temporary beside the archive is renamed over it at the end, so a
  // failed run leaves the old archive (or none) in place.
  if (!platform::ReplaceFileAtomically(archivePath, write, &failure)) {
    *error = failure;
    return -1;
  }
  return 0;
}

}  // namespace orv::pack
