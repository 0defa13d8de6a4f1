// Tests of the pack tool, run as a user runs it: create / list / extract
// round trips with the names the engine asks for, the stored-or-compressed
// choice, damage found and repaired by verify and extract, hostile archives
// refused, refused folders, identical output for the same folder, an
// archive appended to an engine program; entries sharing stored bytes
// refused by the tool and the engine alike, the output cap, files replaced
// whole through fresh temporaries, extraction that writes only new files,
// and the links create follows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/sjis.h"
#include "format/file_kind.h"
#include "format/pack_format.h"
#include "platform/text.h"
#include "runtime/report.h"
#include "storage/appended_data.h"
#include "storage/pack_archive.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"
#include "tools/pack/pack_reader.h"
#include "tools/pack/pack_writer.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunResult;
using test::TempFolder;

// Runs the built tool as a separate process, the way a user runs it. RunResult carries the exit
// status and the captured standard output and standard error.
RunResult Pack(const std::vector<std::string>& args) {
  return test::RunProgram(test::ProgramPath("orvane-pack"), args);
}

// Truncates the file, so writing a shorter archive over an older one leaves no stale tail.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The header and directory of an archive image (empty when it does not parse).
struct Parsed {
  PackHeader header;
  std::vector<PackDirEntry> entries;
  // Compares the raw name bytes, so callers pass the CP932 form of an entry name with backslash
  // separators.
  const PackDirEntry* Find(const std::string& name) const {
    for (const PackDirEntry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
};

// The directory size is checked against the file length before WalkPackDirectory runs, so the walk
// never reads past the string. Widening to uint64_t keeps the sum from overflowing. Any failure
// returns an empty Parsed, discarding entries the walk had already collected.
Parsed ParseArchive(const std::string& bytes) {
  Parsed p;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!ParsePackHeader(b, bytes.size(), &p.header) ||
      PACK_HEADER_SIZE + uint64_t{p.header.directorySize} > bytes.size())
    return Parsed{};
  // The callback returns true to keep walking, so every entry is collected. A nonzero result from
  // the walk means the directory did not parse.
  if (WalkPackDirectory(b + PACK_HEADER_SIZE, p.header.directorySize, p.header.entryCount, [&](const PackDirEntry& e) {
        p.entries.push_back(e);
        return true;
      }) != 0)
    return Parsed{};
  return p;
}

// An archive image built by hand: stored entries with repair records, laid
// out as the tool lays them out; tweak may then falsify any directory field
// except the name.
std::string CraftArchive(const std::vector<std::pair<std::string, std::string>>& files,
                         const std::function<void(size_t, PackDirEntry*)>& tweak = {}) {
  // The first data offset is computed as BuildPackImage computes it: header size plus, for each
  // entry, the fixed record size and the name length.
  uint64_t offset = PACK_HEADER_SIZE;
  for (const auto& f : files) offset += PACK_ENTRY_FIXED_SIZE + f.first.size();
  std::vector<PackDirEntry> dir(files.size());
  std::string body;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& data = files[i].second;
    PackDirEntry& e = dir[i];
    e.name = files[i].first;
    // The hash covers the ASCII-lowercased CP932 name. For names already in lower case, such as
    // "x.txt", this equals MurmurHash2 of the name itself.
    e.nameHash = MurmurHash2(AsciiLowerCp932(e.name));
    e.compression = PACK_STORED;
    e.originalSize = e.storedSize = static_cast<uint32_t>(data.size());
    e.dataOffset = offset;
    e.checkValue = MurmurHash2(data);
    // Each entry gets a repair record with parity. The offset then moves past both the data and
    // the record, so the next entry's dataOffset follows them exactly.
    std::vector<uint8_t> record =
        BuildRepairRecord(reinterpret_cast<const uint8_t*>(data.data()), data.size(), /*withParity=*/true);
    body += data + std::string(record.begin(), record.end());
    offset += data.size() + record.size();
  }
  std::vector<uint8_t> encoded;
  for (size_t i = 0; i < dir.size(); ++i) {
    // The tweak runs only after every offset and every data byte is fixed, so a falsified field
    // describes the archive without moving anything in it. Only the name sets a record's length,
    // so the directory size still matches.
    if (tweak) tweak(i, &dir[i]);
    AppendPackDirEntry(dir[i], &encoded);
  }
  PackHeader h;
  h.version = PACK_FORMAT_VERSION;
  h.entryCount = static_cast<uint32_t>(dir.size());
  h.directorySize = static_cast<uint32_t>(encoded.size());
  uint8_t head[PACK_HEADER_SIZE];
  WritePackHeader(h, head);
  return std::string(head, head + sizeof head) + std::string(encoded.begin(), encoded.end()) + body;
}

// Bytes from a fixed-seed generator: random, or text-like (compressible).
std::string MakeBytes(std::mt19937& rng, size_t size, bool compressible) {
  // Each row holds a word of up to 7 characters plus its NUL. The reserve of size + 8 covers the
  // last word overshooting before the resize.
  static const char kWords[][8] = {"the ", "pack ", "entry ", "name ", "block ", "\n", "repair ", "data "};
  std::string s;
  s.reserve(size + 8);
  while (s.size() < size) {
    if (compressible)
      s += kWords[rng() % 8];
    else
      s.push_back(static_cast<char>(rng() & 0xFF));
  }
  s.resize(size);
  return s;
}

// Every regular file under root: relative path -> bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
  return files;
}

// The lines of `list` by name: kind, method, original size, stored size.
std::map<std::string, std::vector<std::string>> ListRows(const std::string& out) {
  std::map<std::string, std::vector<std::string>> rows;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::vector<std::string> cells;
    size_t cell = start;
    // The loop runs while cell <= end, so it also takes the last cell. When tab is set to end,
    // cell becomes end + 1 and the loop stops.
    while (cell <= end) {
      size_t tab = out.find('\t', cell);
      if (tab == std::string::npos || tab > end) tab = end;
      cells.push_back(out.substr(cell, tab - cell));
      cell = tab + 1;
    }
    std::string name = cells[0];
    cells.erase(cells.begin());
    rows[name] = cells;
    start = end + 1;
  }
  return rows;
}

// Flips byte `at` of a file.
void FlipByte(const std::string& path, uint64_t at) {
  std::string bytes = ReadFile(path);
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  WriteBytes(path, bytes);
}

std::string Cp932(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

// ------------------------------------------------------------ round trips

TEST(PackToolTest, RoundTripKeepsEngineNamesBytesAndKinds) {
  TempFolder t;
  // 表 and ソ end in the byte 0x5C, which must stay part of the character.
  const std::map<std::string, std::pair<std::string, std::string>> tree = {
      // on disk -> (entry name as UTF-8, kind)
      {"Data/Image.PNG", {"data\\image.png", "png"}}, {"日本語/テキスト.TXT", {"日本語\\テキスト.txt", "other"}},
      {"表/ソース.Ogg", {"表\\ソース.ogg", "ogg"}},   {"ovbin/OVC.obn", {"ovbin\\ovc.obn", "other"}},
      {"empty.bin", {"empty.bin", "other"}},
  };
  std::mt19937 rng(7);
  std::map<std::string, std::string> contents;
  for (const auto& [path, expected] : tree) {
    // Whether a file is compressible depends on the parity of its UTF-8 path length.
    // "Data/Image.PNG" has 14 bytes, so it gets text, and both methods can appear in the archive.
    // empty.bin stays at zero bytes.
    contents[path] = path == "empty.bin" ? std::string() : MakeBytes(rng, 3000, path.size() % 2 == 0);
    t.Write("src/" + path, contents[path]);
  }
  std::string archive = t.path() + "game.opf";
  RunResult created = Pack({"create", t.path() + "src", archive});
  ASSERT_EQ(created.status, 0) << created.err;

  RunResult listed = Pack({"list", archive});
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (const auto& [path, expected] : tree) {
    // Matching "name\tkind\t" fixes list's column order and checks the lowercased,
    // backslash-separated entry name without depending on the method chosen.
    std::string line = expected.first + "\t" + expected.second + "\t";
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << " missing in\n" << listed.out;
  }

  // The directory holds the CP932 names and the hashes the engine looks up.
  Parsed parsed = ParseArchive(ReadFile(archive));
  ASSERT_EQ(parsed.entries.size(), tree.size());
  EXPECT_EQ(parsed.header.version, 555u);
  for (const auto& [path, expected] : tree) {
    const PackDirEntry* e = parsed.Find(Cp932(expected.first));
    ASSERT_NE(e, nullptr) << expected.first;
    // The engine-facing hash is MurmurHash2 of the CP932 entry name, which is already lower case
    // here.
    EXPECT_EQ(e->nameHash, MurmurHash2(Cp932(expected.first)));
    EXPECT_EQ(e->originalSize, contents[path].size());
  }
  // Names are strictly increasing in byte order, so the directory is sorted and holds no
  // duplicates.
  for (size_t i = 1; i < parsed.entries.size(); ++i) EXPECT_LT(parsed.entries[i - 1].name, parsed.entries[i].name);

  RunResult verified = Pack({"verify", archive});
  EXPECT_EQ(verified.status, 0) << verified.err;
  // An intact archive makes verify print nothing, so any line on its output reports damage.
  EXPECT_EQ(verified.out, "");

  RunResult extracted = Pack({"extract", archive, t.path() + "out"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  std::map<std::string, std::string> want;
  for (const auto& [path, expected] : tree) {
    std::string relative = expected.first;
    // Extract writes under the lowercased entry names with '/' as separator, not under the
    // original on-disk case, so the expected tree is built from the entry names.
    for (char& c : relative)
      if (c == '\\') c = '/';
    want[relative] = contents[path];
  }
  EXPECT_EQ(FilesUnder(t.path() + "out"), want);
}

TEST(PackToolTest, StoredOrCompressedByOption) {
  std::mt19937 rng(11);
  const std::string text = MakeBytes(rng, 5000, true), noise = MakeBytes(rng, 5000, false);
  // Each case lists create's options and the method list must show for the text, noise and empty
  // files.
  const struct {
    std::vector<std::string> options;
    const char *text, *noise, *empty;  // the method listed for each file
  } kCases[] = {
      {{}, "zlib", "stored", "stored"},  // compressed only where smaller
      {{"--store"}, "stored", "stored", "stored"},
      {{"--compress"}, "zlib", "zlib", "zlib"},
      {{"--compress", "--level", "1"}, "zlib", "zlib", "zlib"},
  };
  for (const auto& c : kCases) {
    // The trace shows only the first option, so the two --compress cases share a label.
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
    TempFolder t;
    t.Write("src/text.txt", text);
    t.Write("src/noise.bin", noise);
    t.Write("src/empty.txt", "");
    std::vector<std::string> args = {"create"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {t.path() + "src", t.path() + "a.opf"});
    RunResult created = Pack(args);
    ASSERT_EQ(created.status, 0) << created.err;
    RunResult listed = Pack({"list", t.path() + "a.opf"});
    std::map<std::string, std::vector<std::string>> rows = ListRows(listed.out);
    ASSERT_EQ(rows.size(), 3u) << listed.out;
    const std::pair<const char*, const char*> kWant[] = {
        {"text.txt", c.text}, {"noise.bin", c.noise}, {"empty.txt", c.empty}};
    for (const auto& [name, method] : kWant) {
      const std::vector<std::string>& row = rows[name];
      ASSERT_EQ(row.size(), 4u) << name;
      EXPECT_EQ(row[1], method) << name;
      // The third cell is the original size, which every method keeps: 5000 for the two filled
      // files and 0 for the empty one.
      EXPECT_EQ(row[2], name == std::string("empty.txt") ? "0" : "5000") << name;
      if (std::string(method) == "stored") {
        // A stored entry's stored size must equal its original size.
        EXPECT_EQ(row[3], row[2]) << name;
      }
    }
    if (c.text == std::string("zlib")) {
      // Where text is compressed, the 5000 bytes of repeated words are expected to shrink to below
      // half.
      EXPECT_LT(std::stoul(rows["text.txt"][3]), 2500u);
    }
    RunResult extracted = Pack({"extract", t.path() + "a.opf", t.path() + "out"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // Every method must extract the exact original bytes, including the empty file.
    EXPECT_EQ(FilesUnder(t.path() + "out"),
              (std::map<std::string, std::string>{{"empty.txt", ""}, {"noise.bin", noise}, {"text.txt", text}}));
  }
}

TEST(PackToolTest, SameFolderGivesIdenticalArchives) {
  TempFolder t;
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i)
    t.Write("src/f" + std::to_string(i % 5) + "/N" + std::to_string(i) + ".dat", MakeBytes(rng, rng() % 4000, i % 2));
  ASSERT_EQ(Pack({"create", t.path() + "src", t.path() + "one.opf"}).status, 0);
  ASSERT_EQ(Pack({"create", t.path() + "src", t.path() + "two.opf"}).status, 0);
  std::string one = ReadFile(t.path() + "one.opf");
  EXPECT_EQ(ParseArchive(one).entries.size(), 40u);
  // Two runs over the same folder must give byte-identical archives, so nothing in the output may
  // depend on the run.
  EXPECT_EQ(one, ReadFile(t.path() + "two.opf"));
  // No temporary file is left beside the archives.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 3);
}

// ------------------------------------------------- damage and repair

// ~3000 files of 0 B to 20 KB, one archive of them, made once for the suite.
// zlib level 1 keeps the set-up quick; the level plays no part in the damage.
class PackToolLargeTreeTest : public ::testing::Test {
 protected:
  // Builds the tree and the archive once for the whole suite. The static pointers keep them alive
  // across tests until TearDownTestSuite frees them.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    std::mt19937 rng(20240601);
    for (int i = 0; i < 3000; ++i) {
      static const char* const kExt[] = {".png", ".ogg", ".txt", ".obn"};
      // Every 50th file is empty, the rest are 0 to 20480 bytes, and two in three are text-like.
      // The fixed seed keeps the same tree on every run.
      size_t size = i % 50 == 0 ? 0 : rng() % 20481;
      std::string rel = "src/dir" + std::to_string(i % 37) + "/File" + std::to_string(i) + kExt[i % 4];
      std::string bytes = MakeBytes(rng, size, i % 3 != 0);
      folder_->Write(rel, bytes);
      // The originals are keyed by path under src, with the "src/" prefix removed by substr(4).
      originals_[rel.substr(4)] = bytes;
    }
    // The create result is kept rather than asserted here, so a failed set-up shows up as a
    // failure in every test that checks created_.
    created_ = new RunResult(Pack({"create", "--level", "1", folder_->path() + "src", Archive()}));
  }
  static void TearDownTestSuite() {
    delete created_;
    delete folder_;
    originals_.clear();
  }
  static std::string Archive() { return folder_->path() + "big.opf"; }

  // A copy of the archive to damage, and the directory.
  std::string Copy(const std::string& name) {
    // Each test gets its own scratch_ folder, so damage is done to a copy and never to the shared
    // archive.
    std::string path = scratch_.path() + name;
    fs::copy_file(Archive(), path);
    return path;
  }
  // The first entry with the method and at least `blocks` blocks of stored bytes.
  static const PackDirEntry* Pick(const Parsed& p, uint8_t compression, uint32_t blocks) {
    // Requires more than (blocks - 1) blocks plus 100 bytes of stored data. With blocks = 3, block
    // 3 exists and holds at least 100 bytes.
    for (const PackDirEntry& e : p.entries)
      if (e.compression == compression && e.storedSize > (blocks - 1) * PACK_BLOCK_SIZE + 100) return &e;
    return nullptr;
  }
  // Converts the CP932 entry name to UTF-8 with '/' separators, giving the path extract writes
  // under its output folder.
  static std::string Utf8Path(const PackDirEntry& e) {
    std::string s = platform::Cp932ToUtf8(e.name);
    for (char& c : s)
      if (c == '\\') c = '/';
    return s;
  }

  static TempFolder* folder_;
  static RunResult* created_;
  static std::map<std::string, std::string> originals_;
  TempFolder scratch_;
};
// Out-of-class definitions of the suite's shared static members.
TempFolder* PackToolLargeTreeTest::folder_ = nullptr;
RunResult* PackToolLargeTreeTest::created_ = nullptr;
std::map<std::string, std::string> PackToolLargeTreeTest::originals_;

TEST_F(PackToolLargeTreeTest, CleanArchiveVerifiesAndReportsProgress) {
  ASSERT_EQ(created_->status, 0) << created_->err;
  // Progress goes to standard error and must reach the full count.
  EXPECT_NE(created_->err.find("packed 3000/3000"), std::string::npos) << created_->err;
  Parsed p = ParseArchive(ReadFile(Archive()));
  EXPECT_EQ(p.entries.size(), 3000u);
  // Both methods must have an entry of at least three blocks, which the damage tests below rely
  // on.
  ASSERT_NE(Pick(p, PACK_STORED, 3), nullptr);
  ASSERT_NE(Pick(p, PACK_ZLIB, 3), nullptr);
  RunResult verified = Pack({"verify", Archive()});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(verified.out, "");
}

TEST_F(PackToolLargeTreeTest, OneDamagedBlockIsRepairedByVerifyAndExtract) {
  ASSERT_EQ(created_->status, 0) << created_->err;
  Parsed p = ParseArchive(ReadFile(Archive()));
  for (uint8_t compression : {uint8_t{PACK_STORED}, uint8_t{PACK_ZLIB}}) {
    SCOPED_TRACE(int{compression});
    const PackDirEntry* e = Pick(p, compression, 3);
    ASSERT_NE(e, nullptr);
    std::string copy = Copy("repairable" + std::to_string(compression) + ".opf");
    // Offset PACK_BLOCK_SIZE + 17 from the start of the stored bytes falls in block 2, and Pick
    // guaranteed that block exists.
    FlipByte(copy, e->dataOffset + PACK_BLOCK_SIZE + 17);  // inside block 2

    RunResult verified = Pack({"verify", copy});
    EXPECT_EQ(verified.status, 0) << verified.err;
    std::string name = platform::Cp932ToUtf8(e->name);
    // rfind at position 0 checks that the output starts with the entry's line, and the single
    // newline shows no other entry was reported.
    EXPECT_EQ(verified.out.rfind(name + ": repairable", 0), 0u) << verified.out;
    EXPECT_EQ(std::count(verified.out.begin(), verified.out.end(), '\n'), 1) << verified.out;

    std::string out = scratch_.path() + "out" + std::to_string(compression);
    RunResult extracted = Pack({"extract", copy, out});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    // The repair is named on standard error, yet extract still exits with 0.
    EXPECT_NE(extracted.err.find(name), std::string::npos);
    // The original file: entry names are the lower-cased paths.
    const std::string* original = nullptr;
    // Scans all originals for the path whose lowercased form matches the entry, because entry
    // names lose the original case.
    for (const auto& [rel, bytes] : originals_)
      if (AsciiLowerCp932(rel) == Utf8Path(*e)) original = &bytes;
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(ReadFile(out + "/" + Utf8Path(*e)), *original);
    // All 3000 files are written, including the repaired one.
    EXPECT_EQ(FilesUnder(out).size(), 3000u);
  }
}

TEST_F(PackToolLargeTreeTest, TwoDamagedBlocksAreUnrepairable) {
  ASSERT_EQ(created_->status, 0) << created_->err;
  Parsed p = ParseArchive(ReadFile(Archive()));
  const PackDirEntry* e = Pick(p, PACK_ZLIB, 3);
  ASSERT_NE(e, nullptr);
  std::string copy = Copy("unrepairable.opf");
  // Block 1 and block 3 of one entry are each damaged. The repair data mends a single damaged
  // block, as the test above shows, but not two.
  FlipByte(copy, e->dataOffset + 5);                        // block 1
  FlipByte(copy, e->dataOffset + 2 * PACK_BLOCK_SIZE + 9);  // block 3

  RunResult verified = Pack({"verify", copy});
  EXPECT_EQ(verified.status, 1);
  std::string name = platform::Cp932ToUtf8(e->name);
  EXPECT_EQ(verified.out.rfind(name + ": unrepairable", 0), 0u) << verified.out;
  EXPECT_EQ(std::count(verified.out.begin(), verified.out.end(), '\n'), 1) << verified.out;

  // Extract skips that entry only.
  std::string out = scratch_.path() + "out";
  RunResult extracted = Pack({"extract", copy, out});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_NE(extracted.err.find(name), std::string::npos) << extracted.err;
  EXPECT_FALSE(fs::exists(out + "/" + Utf8Path(*e)));
  // Extract skips only the damaged entry and writes the other 2999.
  EXPECT_EQ(FilesUnder(out).size(), 2999u);
}

// Without repair records, one flipped byte is enough to make the entry unrepairable.
TEST(PackToolTest, DamageWithoutRepairDataIsUnrepairable) {
  TempFolder t;
  std::mt19937 rng(5);
  t.Write("src/a.bin", MakeBytes(rng, 3000, false));
  ASSERT_EQ(Pack({"create", "--no-repair", t.path() + "src", t.path() + "a.opf"}).status, 0);
  Parsed p = ParseArchive(ReadFile(t.path() + "a.opf"));
  ASSERT_EQ(p.entries.size(), 1u);
  FlipByte(t.path() + "a.opf", p.entries[0].dataOffset + 1500);
  RunResult verified = Pack({"verify", t.path() + "a.opf"});
  EXPECT_EQ(verified.status, 1);
  EXPECT_EQ(verified.out.rfind("a.bin: unrepairable", 0), 0u) << verified.out;
}

// ------------------------------------------------- hostile archives

TEST(PackToolTest, HostileEntriesAreRefusedByVerifyAndExtract) {
  const std::string good = "good.txt", data = "payload";
  const struct {
    const char* what;
    std::string name;
    std::function<void(size_t, PackDirEntry*)> tweak;
  } kCases[] = {
      {"data beyond the file", "x.txt", [](size_t, PackDirEntry* e) { e->dataOffset = uint64_t{1} << 40; }},
      {"offset + size overflows", "x.txt", [](size_t, PackDirEntry* e) { e->dataOffset = ~uint64_t{0} - 2; }},
      {"size above 2^31-1", "x.txt", [](size_t, PackDirEntry* e) { e->storedSize = e->originalSize = 0x80000000u; }},
      {"stored size differs", "x.txt", [](size_t, PackDirEntry* e) { e->originalSize += 1; }},
      {"compression code 2", "x.txt", [](size_t, PackDirEntry* e) { e->compression = 2; }},
      {"zlib claiming a huge size", "x.txt",
       [](size_t, PackDirEntry* e) {
         e->compression = PACK_ZLIB;
         e->originalSize = 0x7FFFFFFF;
       }},
      {"parent folder", "..\\evil.txt", {}},
      {"parent folder inside", "a\\..\\..\\evil.txt", {}},
      {"absolute", "\\tmp\\evil.txt", {}},
      {"empty component", "a\\\\evil.txt", {}},
      {"NUL byte", std::string("evil\0.txt", 9), {}},
      {"not CP932", "\x81", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    // Only the second entry is falsified, so the first stays intact and must still be extracted.
    auto tweak = [&](size_t i, PackDirEntry* e) {
      if (i == 1 && c.tweak) c.tweak(i, e);
    };
    WriteBytes(t.path() + "bad.opf", CraftArchive({{good, data}, {c.name, data}}, tweak));

    RunResult verified = Pack({"verify", t.path() + "bad.opf"});
    EXPECT_EQ(verified.status, 1);
    EXPECT_NE(verified.out.find(": unrepairable ("), std::string::npos) << verified.out;
    EXPECT_EQ(std::count(verified.out.begin(), verified.out.end(), '\n'), 1) << verified.out;

    // Extracting two folders deep gives names with ".." somewhere inside the temporary folder to
    // land, so counting every file under it catches any escape.
    fs::create_directories(t.path() + "deep/inside");
    RunResult extracted = Pack({"extract", t.path() + "bad.opf", t.path() + "deep/inside/out"});
    EXPECT_EQ(extracted.status, 1);
    EXPECT_FALSE(extracted.err.empty());
    // Only the good entry is written, and nothing lands outside the folder.
    EXPECT_EQ(FilesUnder(t.path()).size(), 2u);  // bad.opf and the good entry
    EXPECT_EQ(ReadFile(t.path() + "deep/inside/out/good.txt"), data);
  }
}

TEST(PackToolTest, NonArchivesAndDamagedDirectoriesAreRefused) {
  std::string valid = CraftArchive({{"one.txt", "1"}, {"two.txt", "22"}});
  // Replaces only the header and keeps valid's directory and data, so each case falsifies exactly
  // the header fields it names.
  auto withHeader = [&](uint32_t version, uint32_t count, uint32_t dirSize) {
    PackHeader h{version, count, dirSize};
    uint8_t head[PACK_HEADER_SIZE];
    WritePackHeader(h, head);
    return std::string(head, head + sizeof head) + valid.substr(PACK_HEADER_SIZE);
  };
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"text", "this is not an archive, only some text"},
      {"empty", ""},
      {"header alone, cut", valid.substr(0, 20)},
      {"directory past the end", withHeader(555, 2, 1u << 30)},
      {"count too large for the directory", withHeader(555, 1000000, 70)},
      {"directory cut inside an entry", withHeader(555, 3, 2 * PACK_ENTRY_FIXED_SIZE + 14)},
      {"version 233", withHeader(233, 2, 2 * PACK_ENTRY_FIXED_SIZE + 14)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    WriteBytes(t.path() + "x.opf", c.bytes);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list", t.path() + "x.opf"},
                                               {"verify", t.path() + "x.opf"},
                                               {"extract", t.path() + "x.opf", t.path() + "o"}}) {
      RunResult r = Pack(args);
      EXPECT_EQ(r.status, 1) << args[0];
      EXPECT_EQ(r.out, "") << args[0];
      EXPECT_NE(r.err.find("orvane-pack: "), std::string::npos) << args[0];
    }
  }
  // The untouched header does list.
  TempFolder t;
  // The same header with version 234 is accepted, while version 233 is refused above.
  WriteBytes(t.path() + "ok.opf", withHeader(234, 2, 2 * PACK_ENTRY_FIXED_SIZE + 14));
  RunResult listed = Pack({"list", t.path() + "ok.opf"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // List prints one line per entry: name, kind, method, original size and stored size.
  EXPECT_EQ(listed.out, "one.txt\tother\tstored\t1\t1\ntwo.txt\tother\tstored\t2\t2\n");
}

TEST(PackToolTest, ExtractDoesNotWriteThroughLinks) {
  TempFolder t;
  WriteBytes(t.path() + "a.opf", CraftArchive({{"data\\x.txt", "x"}}));
  fs::create_directories(t.path() + "elsewhere");
  fs::create_directories(t.path() + "out");
  // The entry data\x.txt would land in elsewhere if extract followed the planted folder link.
  fs::create_directory_symlink(t.path() + "elsewhere", t.path() + "out/data");
  RunResult extracted = Pack({"extract", t.path() + "a.opf", t.path() + "out"});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_FALSE(fs::exists(t.path() + "elsewhere/x.txt"));
}

// ------------------------------------------------- refused folders

TEST(PackToolTest, CreateRefusesNamesTheEngineCannotUse) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> named;  // each must appear in the message
  } kCases[] = {
      {"same name but case", {"img/A.png", "img/a.png", "b.txt"}, {"img/A.png", "img/a.png"}},
      {"longer than 255 bytes", {std::string(200, 'd') + "/" + std::string(60, 'f')}, {std::string(60, 'f')}},
      {"no CP932 form", {"ok.txt", "😀.txt"}, {"😀.txt"}},
      {"yen sign becomes a backslash", {"¥.txt"}, {"¥.txt"}},
      {"backslash in a file name", {"a\\b.txt"}, {"a\\b.txt"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    for (const std::string& f : c.files) t.Write("src/" + f, "x");
    fs::create_directories(t.path() + "out");
    RunResult r = Pack({"create", t.path() + "src", t.path() + "out/a.opf"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& n : c.named) EXPECT_NE(r.err.find(n), std::string::npos) << n << " not in " << r.err;
    // The out folder must stay empty: a refused create leaves neither an archive nor a temporary
    // file.
    EXPECT_TRUE(fs::is_empty(t.path() + "out"));  // neither an archive nor a temporary file
  }
}

TEST(PackToolTest, CreateRefusesFilesOf2GiB) {
  TempFolder t;
  t.Write("src/small.txt", "x");
  { std::ofstream big(t.path() + "src/huge.bin", std::ios::binary); }
  // The size is 1 << 31 bytes, one byte more than the 2^31 - 1 limit that the hostile-archive
  // cases test.
  fs::resize_file(t.path() + "src/huge.bin", uint64_t{1} << 31);  // sparse: no disk used
  RunResult r = Pack({"create", t.path() + "src", t.path() + "a.opf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("huge.bin"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(t.path() + "a.opf"));
}

TEST(PackToolTest, WrongCommandLinesExitWith2) {
  // Every malformed command line exits with 2 and prints the usage, while --help and --version
  // exit with 0.
  const std::vector<std::vector<std::string>> kCases = {
      {},
      {"bogus"},
      {"list"},
      {"list", "a", "b"},
      {"create", "dir"},
      {"create", "--level", "x", "dir", "a.opf"},
      {"create", "--level"},
      {"create", "--store", "--compress", "dir", "a.opf"},
      {"list", "--store", "a.opf"},
      {"verify", "--frobnicate", "a.opf"},
  };
  for (const auto& args : kCases) {
    RunResult r = Pack(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage: orvane-pack"), std::string::npos);
  }
  EXPECT_EQ(Pack({"--help"}).status, 0);
  RunResult version = Pack({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("orvane-pack ", 0), 0u);
}

// A run that has nothing to do, or finds the archive cut short, fails
// with the reason: a script that packs or lists would otherwise go on with
// an empty or unreadable title.
TEST(PackToolTest, NothingToPackAndCutArchivesFail) {
  const std::string whole = CraftArchive({{"one.txt", "first entry"}, {"two.txt", "second entry"}});
  const struct {
    const char* what;
    std::string archive;              // written as in.opf, unless empty
    std::vector<std::string> folder;  // files made under src/
    std::vector<std::string> args;    // "@" stands for the temporary folder
    int status;
    const char* inErr;
  } kRows[] = {
      {"create of an empty folder", "", {}, {"create", "@src", "@out.opf"}, 1, "no files to pack under "},
      {"create of a folder of empty folders", "", {"a/", "b/c/"}, {"create", "@src", "@out.opf"}, 1, "no files"},
      {"list of an archive cut in its last entry",
       whole.substr(0, whole.find("second entry") + 5),
       {},
       {"list", "@in.opf"},
       1,
       "the archive is cut short: the bytes of 1 of 2 entries (the first \"two.txt\")"},
      {"list of an archive cut in its first entry",
       whole.substr(0, whole.find("first entry") + 3),
       {},
       {"list", "@in.opf"},
       1,
       "the bytes of 2 of 2 entries (the first \"one.txt\")"},
      {"list of the whole archive", whole, {}, {"list", "@in.opf"}, 0, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder t;
    fs::create_directories(t.path() + "src");
    // Entries in folder stand for folders only, so these rows make empty subfolders and no files.
    for (const std::string& f : row.folder) fs::create_directories(t.path() + "src/" + f);
    if (!row.archive.empty()) WriteBytes(t.path() + "in.opf", row.archive);
    std::vector<std::string> args;
    // Expands a leading "@" to the temporary folder. Every row has a non-empty argument list, so
    // a[0] exists.
    for (const std::string& a : row.args) args.push_back(a[0] == '@' ? t.path() + a.substr(1) : a);
    RunResult r = Pack(args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.inErr), std::string::npos) << r.err;
    // No row may leave out.opf behind, since both create rows fail.
    EXPECT_FALSE(fs::exists(t.path() + "out.opf"));
    // list names every entry it read, cut or not.
    if (args[0] == "list") {
      // The directory survives both cuts, so list still prints both entries before it reports the
      // short bytes.
      EXPECT_EQ(r.out, "one.txt\tother\tstored\t11\t11\ntwo.txt\tother\tstored\t12\t12\n");
    }
  }
}

// ------------------------------------------------- appending

TEST(PackToolTest, AppendPlacesTheArchiveAndReplacesAnEarlierOne) {
  TempFolder t;
  // Uses orvane-wide when it was built and falls back to orvane otherwise.
  std::string engine = test::ProgramPath("orvane-wide");
  if (!fs::exists(engine)) engine = test::ProgramPath("orvane");
  std::string program = t.path() + "game";
  fs::copy_file(engine, program);
  // The image size is the program's own length without appended data, and every check below
  // measures from it.
  uint64_t image = ElfImageSize(program);
  ASSERT_GT(image, 0u);

  t.Write("one/ovbin/ovc.obn", std::string(5000, 'c'));
  t.Write("one/bg.png", "png bytes");
  t.Write("two/x.txt", "x");
  ASSERT_EQ(Pack({"create", t.path() + "one", t.path() + "one.opf"}).status, 0);
  ASSERT_EQ(Pack({"create", t.path() + "two", t.path() + "two.opf"}).status, 0);

  // one.opf is appended first and two.opf second, so the second pass checks that an earlier
  // archive is replaced.
  for (const char* name : {"one.opf", "two.opf"}) {
    SCOPED_TRACE(name);
    std::string archive = ReadFile(t.path() + name);
    RunResult r = Pack({"append", t.path() + name, program});
    ASSERT_EQ(r.status, 0) << r.err;
    AppendedData d = DetectAppendedData(program);
    ASSERT_TRUE(d.present);
    EXPECT_EQ(d.imageSize, image);
    // The archive begins right after the image and an appended header of APPENDED_HEADER_SIZE
    // bytes.
    EXPECT_EQ(d.archiveStart, image + APPENDED_HEADER_SIZE);
    std::string bytes = ReadFile(program);
    // The file holds exactly one image, one header and the current archive, so the earlier archive
    // is gone.
    EXPECT_EQ(bytes.size(), image + APPENDED_HEADER_SIZE + archive.size());  // replaced, not stacked
    EXPECT_EQ(bytes.substr(d.archiveStart), archive);
    EXPECT_EQ(bytes.substr(0, image), ReadFile(engine).substr(0, image));
    // The program's archive reads like the archive itself.
    EXPECT_EQ(Pack({"list", program}).out, Pack({"list", t.path() + name}).out);
  }
  // A PNG file is not an archive, so append must refuse it.
  RunResult refused = Pack({"append", t.path() + "one/bg.png", program});
  EXPECT_EQ(refused.status, 1);
}

// ------------------------------------------------- kinds by name

// A kind given by entry name replaces the extension's (the assembler packs
// .ocg images under image names this way); a kind for a name that is not
// packed is refused, so a misspelt name cannot go unnoticed.
TEST(PackToolTest, KindsGivenByNameReplaceTheExtensionsKind) {
  TempFolder t;
  t.Write("src/cg/Photo.png", "an ocg image");
  t.Write("src/cg/other.png", "a png");
  // Calls the writer in-process so that options.kinds can be set. Keys are entry names, lowercased
  // with backslashes, so Photo.png is matched as "cg\\photo.png".
  pack::CreateOptions options;
  options.kinds["cg\\photo.png"] = KIND_OCG;
  std::string notes, error;
  ASSERT_EQ(pack::CreateArchive(t.path() + "src", t.path() + "a.opf", options, pack::ZlibCodec(), {}, &notes, &error),
            0)
      << error;
  Parsed parsed = ParseArchive(ReadFile(t.path() + "a.opf"));
  ASSERT_NE(parsed.Find("cg\\photo.png"), nullptr);
  EXPECT_EQ(parsed.Find("cg\\photo.png")->kind, KIND_OCG);
  EXPECT_EQ(parsed.Find("cg\\other.png")->kind, KIND_PNG);
  RunResult listed = Pack({"list", t.path() + "a.opf"});
  EXPECT_NE(listed.out.find("cg\\photo.png\tocg\t"), std::string::npos) << listed.out;

  // The earlier kind stays in options, so only the unpacked name can cause the -1, and b.opf must
  // not be created.
  options.kinds["cg\\missing.png"] = KIND_OCG;
  EXPECT_EQ(pack::CreateArchive(t.path() + "src", t.path() + "b.opf", options, pack::ZlibCodec(), {}, &notes, &error),
            -1);
  EXPECT_NE(error.find("cg\\missing.png"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(t.path() + "b.opf"));
}

// ------------------------------------------------- entries sharing stored bytes

// Each archive goes to verify, to extract and to the engine's mount. Entries
// whose stored bytes overlap are how a few kilobytes are made to expand into
// gigabytes: all three refuse them and name them. An empty entry overlaps
// nothing, wherever it points.
TEST(PackToolTest, EntriesSharingStoredBytesAreRefusedByTheToolAndTheMount) {
  // A megabyte of zeros compresses to a small stream, so each of sixteen entries pointing at one
  // stream would expand to a full megabyte.
  const std::string zeros(1 << 20, '\0');
  const struct {
    const char* what;
    std::function<test::PackImage()> build;
    std::vector<std::string> named;  // the entries refused; none: the archive is accepted
  } kRows[] = {
      {"sixteen entries share one zlib stream",
       [&] {
         std::vector<test::PackFixtureEntry> entries;
         for (int i = 0; i < 16; ++i)
           entries.push_back(test::Compressed("b" + std::to_string(100 + i) + ".bin", zeros));
         test::PackImage image = test::BuildPackImage(entries);
         // Entries 1 to 15 are pointed at entry 0's data. The first, second and last names are
         // expected in the messages.
         for (size_t i = 1; i < entries.size(); ++i) image.SetDataOffset(i, image.places[0].dataOffset);
         return image;
       },
       {"b100.bin", "b101.bin", "b115.bin"}},
      {"one entry's bytes inside another's",
       [] {
         test::PackImage image = test::BuildPackImage({test::Stored("outer.bin", test::NoiseBytes(4000, 1)),
                                                       test::Stored("inner.bin", test::NoiseBytes(100, 2))});
         // inner.bin's 100 bytes are placed at offset 1000 inside outer.bin's 4000, covering
         // [1000, 1100) of them.
         image.SetDataOffset(1, image.places[0].dataOffset + 1000);
         return image;
       },
       {"outer.bin", "inner.bin"}},
      {"an empty entry inside another's bytes",
       [] {
         test::PackImage image =
             test::BuildPackImage({test::Stored("a.bin", test::NoiseBytes(300, 3)), test::Stored("empty.bin", ""),
                                   test::Stored("b.bin", test::NoiseBytes(200, 4))});
         // The zero-length entry points 7 bytes into a.bin's 300 bytes. An empty range overlaps
         // nothing, so the archive is accepted.
         image.SetDataOffset(1, image.places[0].dataOffset + 7);
         return image;
       },
       {}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder t;
    const test::PackImage image = row.build();
    WriteBytes(t.path() + "a.opf", image.bytes);
    const bool refused = !row.named.empty();

    RunResult verified = Pack({"verify", t.path() + "a.opf"});
    EXPECT_EQ(verified.status, refused ? 1 : 0) << verified.err;
    RunResult extracted = Pack({"extract", t.path() + "a.opf", t.path() + "out"});
    EXPECT_EQ(extracted.status, refused ? 1 : 0) << extracted.err;
    for (const std::string& name : row.named) {
      EXPECT_NE(verified.out.find(name + ": unrepairable (its stored bytes overlap those of "), std::string::npos)
          << verified.out;
      EXPECT_NE(extracted.err.find("refused entry \"" + name + "\": its stored bytes overlap"), std::string::npos)
          << extracted.err;
    }
    // Every entry involved overlaps another, so nothing is written at all.
    EXPECT_EQ(FilesUnder(t.path() + "out").size(), refused ? 0u : image.places.size());

    // Makes the temporary folder the game folder, so the mount finds the a.opf written there.
    test::ScopedGameFolder game(t.path());
    EXPECT_EQ(MountPackArchives(), refused ? -1 : 0);
    EXPECT_EQ(Reports().LastNumber, refused ? 104120 : 0);
    if (refused) {
      const std::string& shown = Reports().LastText;
      EXPECT_NE(shown.find("overlap"), std::string::npos) << shown;
      // The mount's report must name at least the first two refused entries.
      EXPECT_NE(shown.find(row.named[0]), std::string::npos) << shown;
      EXPECT_NE(shown.find(row.named[1]), std::string::npos) << shown;
    }
  }
}

// Verify and extract take each entry's output from one budget before any
// work on it, so that an archive of any shape stops at the cap (and the
// message says what the cap is).
TEST(PackToolTest, OutputBudgetIsTakenBeforeAnEntryIsExpandedOrRead) {
  TempFolder t;
  const std::string zeros(1 << 20, '\0'), noise = test::NoiseBytes(100, 5);
  WriteBytes(t.path() + "a.opf",
             test::BuildPackImage({test::Compressed("z.bin", zeros), test::Stored("s.bin", noise)}).bytes);
  pack::OpenedArchive archive;
  std::string error;
  // The archive is opened in-process so that CheckEntry can be called with a budget chosen per
  // row.
  ASSERT_EQ(pack::OpenArchive(t.path() + "a.opf", &archive, &error), 0) << error;
  const struct {
    const char* what;
    size_t entry;
    bool wantBytes;  // extract's form: the bytes are produced, stored or not
    uint64_t budget;
    bool overCap;
    uint64_t left;
  } kRows[] = {
      {"expanding one byte more than the budget", 0, false, zeros.size() - 1, true, zeros.size() - 1},
      {"expanding exactly the budget", 0, false, zeros.size(), false, 0},
      {"a stored entry verified produces nothing", 1, false, 0, false, 0},
      {"a stored entry extracted past the budget", 1, true, noise.size() - 1, true, noise.size() - 1},
      {"a stored entry extracted within it", 1, true, noise.size() + 5, false, 5},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    uint64_t budget = row.budget;
    pack::EntryCheck check =
        pack::CheckEntry(archive, archive.entries[row.entry], pack::ZlibCodec(), row.wantBytes, &budget);
    EXPECT_EQ(check.overCap, row.overCap);
    // An entry over the cap counts as Damaged, and no bytes are returned for it.
    EXPECT_EQ(check.state, row.overCap ? pack::EntryState::Damaged : pack::EntryState::Intact) << check.reason;
    EXPECT_EQ(budget, row.left);
    if (row.overCap) {
      EXPECT_TRUE(check.bytes.empty());
    }
  }
  // The cap: the archive's size plus 16 GiB, never above 1032 times it.
  EXPECT_EQ(pack::OutputCap(1000), 1032000u);
  EXPECT_EQ(pack::OutputCap(uint64_t{1} << 30), uint64_t{17} << 30);
  EXPECT_NE(pack::OutputCapText(1032000).find("1032000 bytes"), std::string::npos);
}

// ------------------------------------------------- files replaced whole

// The names in a folder: "file", or "-> target" for a link.
std::map<std::string, std::string> Listing(const std::string& folder) {
  // Uses symlink_status, so a link is reported with its target rather than followed.
  std::map<std::string, std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names[e.path().filename().string()] =
        fs::is_symlink(e.symlink_status()) ? "-> " + fs::read_symlink(e.path()).string() : "file";
  return names;
}

// A copy of a built engine program at path.
void CopyEngine(const std::string& path) {
  std::string engine = test::ProgramPath("orvane-wide");
  if (!fs::exists(engine)) engine = test::ProgramPath("orvane");
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(engine, path);
}

// Runs orvane-pack under a file-size limit, with SIGXFSZ ignored so that a
// write past the limit fails instead of killing the program: a full disk
// without filling one. Its exit status, 128 + signal, or -1.
int PackUnderFileSizeLimit(const std::vector<std::string>& args, uint64_t limit) {
  // The argv pointers point into all, which stays alive through execv. a.data() gives the
  // non-const char* that execv takes.
  std::vector<std::string> all = {test::ProgramPath("orvane-pack")};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // With O_CLOEXEC, the child keeps /dev/null only as the descriptor 2 made by dup2, which does
  // not inherit the close-on-exec flag.
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    if (quiet >= 0) dup2(quiet, 2);
    // An ignored signal stays ignored across execv, so a write past the limit fails inside the
    // tool instead of killing it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r;
    r.rlim_cur = r.rlim_max = limit;
    setrlimit(RLIMIT_FSIZE, &r);
    execv(argv[0], argv.data());
    // _exit runs only if execv failed, so the child never returns into the test framework's code.
    // 127 marks that case.
    _exit(127);
  }
  if (quiet >= 0) close(quiet);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A normal exit gives the exit code, and death by a signal gives 128 plus the signal number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every file the tools write in place of another is written whole beside it
// under a fresh name and renamed over it: a link planted at a name the tool
// would have used, or at the file's own name, never carries the write to its
// target; a write cut short leaves the old file as it was, with no temporary
// behind; the file's mode is kept.
TEST(PackToolTest, FilesAreReplacedWholeAndNeverWrittenThroughLinks) {
  const struct {
    const char* what;
    std::function<void(const std::string& root)> run;
  } kRows[] = {
      {"create, a link planted at the temporary name it once used",
       [](const std::string& root) {
         test::WriteFileAt(root, "src/a.txt", "a");
         const std::string victim = test::WriteFileAt(root, "victim", "keep");
         fs::create_directories(root + "out");
         // CreateArchive runs in-process, so getpid() is the pid of the process doing the write.
         // The link must survive, the victim must be unchanged, and a.opf must be the only new
         // name.
         fs::create_symlink(victim, root + "out/a.opf.tmp" + std::to_string(getpid()));
         std::map<std::string, std::string> before = Listing(root + "out");
         std::string notes, error;
         ASSERT_EQ(
             pack::CreateArchive(root + "src", root + "out/a.opf", {}, pack::ZlibCodec(), nullptr, &notes, &error), 0)
             << error;
         EXPECT_EQ(ReadFile(victim), "keep");
         before["a.opf"] = "file";
         EXPECT_EQ(Listing(root + "out"), before);
         EXPECT_NE(ParseArchive(ReadFile(root + "out/a.opf")).Find("a.txt"), nullptr);
       }},
      {"create, the archive's own name is a link",
       [](const std::string& root) {
         test::WriteFileAt(root, "src/a.txt", "a");
         const std::string victim = test::WriteFileAt(root, "victim", "keep");
         fs::create_directories(root + "out");
         // The archive's own path is a link to the victim. Afterwards a.opf must be a regular file
         // and the victim must still read "keep".
         fs::create_symlink(victim, root + "out/a.opf");
         RunResult r = Pack({"create", root + "src", root + "out/a.opf"});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(ReadFile(victim), "keep");
         EXPECT_EQ(Listing(root + "out"), (std::map<std::string, std::string>{{"a.opf", "file"}}));
       }},
      {"the settings program, its settings file a link",
       [](const std::string& root) {
         const std::string victim = test::WriteFileAt(root, "victim", "keep");
         fs::create_directories(root + "game");
         // The settings file is a link, and setting a value must replace the link with a regular
         // file.
         fs::create_symlink(victim, root + "game/ovcfg.dat");
         RunResult r =
             test::RunProgram(test::ProgramPath("orvane-config"), {"--game", root + "game/", "set", "scale=stretch"});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(ReadFile(victim), "keep");
         EXPECT_EQ(Listing(root + "game"), (std::map<std::string, std::string>{{"ovcfg.dat", "file"}}));
       }},
      {"append cut short by the file-size limit",
       [](const std::string& root) {
         const std::string program = root + "bin/game";
         CopyEngine(program);
         test::WriteFileAt(root, "src/x.bin", test::NoiseBytes(4000, 6));
         ASSERT_EQ(Pack({"create", root + "src", root + "a.opf"}).status, 0);
         const std::string before = ReadFile(program);
         const std::map<std::string, std::string> listing = Listing(root + "bin");
         const uint64_t image = ElfImageSize(program);
         ASSERT_GT(image, 0u);
         // Room for the program's image and its header, not for the archive.
         EXPECT_EQ(PackUnderFileSizeLimit({"append", root + "a.opf", program}, image + APPENDED_HEADER_SIZE + 100), 1);
         EXPECT_TRUE(ReadFile(program) == before) << "the program was changed";
         EXPECT_EQ(Listing(root + "bin"), listing);
       }},
      {"append keeps the program's mode",
       [](const std::string& root) {
         const std::string program = root + "bin/game";
         CopyEngine(program);
         // An unusual mode of 0751 shows that append copies the mode rather than applying a
         // default.
         fs::permissions(program, static_cast<fs::perms>(0751));
         test::WriteFileAt(root, "src/x.bin", "x");
         ASSERT_EQ(Pack({"create", root + "src", root + "a.opf"}).status, 0);
         RunResult r = Pack({"append", root + "a.opf", program});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, static_cast<fs::perms>(0751));
         EXPECT_TRUE(DetectAppendedData(program).present);
       }},
      {"append, the program's name a link",
       [](const std::string& root) {
         const std::string engine = root + "bin/engine";
         CopyEngine(engine);
         const std::string before = ReadFile(engine);
         // game is a link to engine. After the append, game must be a regular file with engine's
         // permissions, and engine must be unchanged.
         fs::create_symlink(engine, root + "bin/game");
         test::WriteFileAt(root, "src/x.bin", "x");
         ASSERT_EQ(Pack({"create", root + "src", root + "a.opf"}).status, 0);
         RunResult r = Pack({"append", root + "a.opf", root + "bin/game"});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_TRUE(ReadFile(engine) == before) << "the link's target was written";
         EXPECT_EQ(Listing(root + "bin"), (std::map<std::string, std::string>{{"engine", "file"}, {"game", "file"}}));
         EXPECT_EQ(fs::status(root + "bin/game").permissions(), fs::status(engine).permissions());
       }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder t;
    row.run(t.path());
  }
}

// ------------------------------------------------- what extract refuses

// Extract writes only files that do not exist yet, and makes its folders
// without following links: a file, a hard link or a link already in the
// folder is left as it is, and so is whatever a link points at.
TEST(PackToolTest, ExtractWritesOnlyNewFilesAndFollowsNoLinks) {
  using Plant = std::function<void(const std::string& root, const std::string& out)>;
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    Plant plant;
    std::string message;                      // in standard error
    std::map<std::string, std::string> kept;  // path under the root -> its bytes afterwards
    std::string absent;                       // a path under the root that must not appear
  } kRows[] = {
      {"an existing file",
       {{"x.txt", "new"}},
       [](const std::string&, const std::string& out) { WriteBytes(out + "x.txt", "old"); },
       "out/x.txt already exists",
       {{"out/x.txt", "old"}},
       ""},
      {"a hard link to a file elsewhere",
       {{"x.txt", "new"}},
       [](const std::string& root, const std::string& out) {
         WriteBytes(root + "victim", "keep");
         // Writing through the hard link would change the victim, since both names share one file.
         fs::create_hard_link(root + "victim", out + "x.txt");
       },
       "out/x.txt already exists",
       {{"victim", "keep"}},
       ""},
      {"a link in the file's place",
       {{"x.txt", "new"}},
       [](const std::string& root, const std::string& out) {
         WriteBytes(root + "victim", "keep");
         fs::create_symlink(root + "victim", out + "x.txt");
       },
       "out/x.txt already exists",
       {{"victim", "keep"}},
       ""},
      {"a dangling link in the file's place",
       {{"x.txt", "new"}},
       [](const std::string& root, const std::string& out) { fs::create_symlink(root + "missing", out + "x.txt"); },
       "out/x.txt already exists",
       {},
       "missing"},
      {"a link in a folder's place",
       {{"data\\x.txt", "new"}},
       [](const std::string& root, const std::string& out) {
         // The data folder is a link to elsewhere, so extract must not create x.txt through it.
         fs::create_directories(root + "elsewhere");
         fs::create_directory_symlink(root + "elsewhere", out + "data");
       },
       "out/data is a link",
       {},
       "elsewhere/x.txt"},
      {"the same name twice",
       {{"x.txt", "first"}, {"x.txt", "second"}},
       {},
       "out/x.txt already exists",
       {{"out/x.txt", "first"}},
       ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder t;
    const std::string out = t.path() + "out/";
    fs::create_directories(out);
    if (row.plant) row.plant(t.path(), out);
    WriteBytes(t.path() + "a.opf", CraftArchive(row.entries));
    RunResult r = Pack({"extract", t.path() + "a.opf", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    for (const auto& [path, bytes] : row.kept) EXPECT_EQ(ReadFile(t.path() + path), bytes) << path;
    if (!row.absent.empty()) {
      std::error_code ec;
      // Uses symlink_status, so a dangling link at the path also counts as present.
      EXPECT_FALSE(fs::exists(fs::symlink_status(t.path() + row.absent, ec))) << row.absent;
    }
  }
}

// ------------------------------------------------- links met by create

// A link to a file inside the folder is packed as that file; one pointing
// outside is refused, since it would ship a file from elsewhere with the
// title unseen. Links to folders and broken links (loops among them) are
// skipped with a note.
TEST(PackToolTest, CreatePacksLinksOnlyWhenTheyStayInsideTheFolder) {
  const struct {
    const char* what;
    std::function<void(const std::string& root)> plant;
    int status;
    std::string message;  // in standard error
    std::string packed;   // an entry the archive holds (status 0)
  } kRows[] = {
      {"a link to a file outside",
       [](const std::string& root) {
         WriteBytes(root + "secret", "key");
         // An absolute link to a file outside src must be refused, and no archive is written.
         fs::create_symlink(root + "secret", root + "src/key.txt");
       },
       1, "link points outside the folder: key.txt", ""},
      {"a relative link to a file inside",
       [](const std::string& root) { fs::create_symlink("plain.txt", root + "src/alias.txt"); }, 0, "", "alias.txt"},
      {"a link loop",
       [](const std::string& root) {
         // Links a and b point at each other and resolve to nothing. Each is skipped with a note
         // while plain.txt is still packed.
         fs::create_symlink(root + "src/b", root + "src/a");
         fs::create_symlink(root + "src/a", root + "src/b");
       },
       0, "skipped link a (broken)", "plain.txt"},
      {"a link to a folder outside",
       [](const std::string& root) {
         fs::create_directories(root + "folder");
         fs::create_directory_symlink(root + "folder", root + "src/linked");
       },
       0, "skipped link linked (to a folder)", "plain.txt"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder t;
    t.Write("src/plain.txt", "plain");
    row.plant(t.path());
    RunResult r = Pack({"create", t.path() + "src", t.path() + "a.opf"});
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // The archive exists only when create succeeded.
    EXPECT_EQ(fs::exists(t.path() + "a.opf"), row.status == 0);
    if (!row.packed.empty()) {
      EXPECT_NE(ParseArchive(ReadFile(t.path() + "a.opf")).Find(row.packed), nullptr);
    }
  }
}

}  // namespace
}  // namespace orv
