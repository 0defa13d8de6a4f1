// Tests of the pack archives: which archives mount (search folders, update
// overrides, duplicates, header refusals, the archive limit), lookups of
// names whose hashes collide, and reading entries with check and repair.
// Also the fuzz seed corpora, which are built from the same fixture.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/hash.h"
#include "engine/engine_state.h"
#include "runtime/report.h"
#include "storage/data_sources.h"
#include "storage/pack_archive.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"

// The test build compiles only *_test.cpp files; the fixture is built here.

namespace orv {
namespace {

using test::Compressed;
using test::PackImage;
using test::Stored;

// Fixture that makes a temporary folder the game folder for the length of a test; the table-driven
// tests make a fresh folder for each row instead, so that one mount never sees the archives of an
// earlier row.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test if no temporary folder was made; otherwise the files would be written
    // relative to the current directory.
    ASSERT_FALSE(dir_.path().empty());
    game_ = std::make_unique<test::ScopedGameFolder>(dir_.path());
  }
  // The game-folder scope ends here, before dir_ is destroyed with the fixture, so the game folder
  // is switched back while its folder still exists.
  void TearDown() override { game_.reset(); }

  void Put(const std::string& relative, const PackImage& image) const {
    test::WriteFileAt(dir_.path(), relative, image.bytes);
  }
  void Put(const std::string& relative, const std::vector<test::PackFixtureEntry>& entries) const {
    Put(relative, test::BuildPackImage(entries));
  }
  // A failed load returns "<failed N>" instead of an empty string, so a lookup failure cannot pass
  // as an empty entry, and the failure message shows the result code.
  std::string Load(std::string_view name) const {
    std::string bytes;
    int r = test::LoadText(name, &bytes);
    return r == 0 ? bytes : "<failed " + std::to_string(r) + ">";
  }

  test::TempFolder dir_;
  std::unique_ptr<test::ScopedGameFolder> game_;
};

// ------------------------------------------------------------------ mounting

TEST_F(PackTest, UpdateArchivesOverrideByNumber) {
  // An archive path and the texts of its successive "ovbin\ovc.obn" entries; the row says which
  // text must win.
  struct Archive {
    const char* path;
    std::vector<const char*> contents;  // successive entries named "ovbin\ovc.obn"
  };
  struct Row {
    const char* label;
    std::vector<Archive> archives;
    const char* expected;
  } rows[] = {
      {"base only", {{"data.opf", {"base"}}}, "base"},
      {"update1 over base", {{"data.opf", {"base"}}, {"pac/update1.opf", {"u1"}}}, "u1"},
      {"update2 over update1 over base",
       {{"data.opf", {"base"}}, {"pac/update1.opf", {"u1"}}, {"pac/update2.opf", {"u2"}}},
       "u2"},
      // The number decides, not the folder or the listing order.
      {"update2 beside, update1 in pac",
       {{"update2.opf", {"u2"}}, {"data.opf", {"base"}}, {"PAC/Update1.OPF", {"u1"}}},
       "u2"},
      {"base in pac", {{"pac/base.opf", {"base"}}, {"update1.opf", {"u1"}}}, "u1"},
      {"an update repeating a name keeps the later entry",
       {{"data.opf", {"base"}}, {"pac/update1.opf", {"u1-first", "u1-later"}}},
       "u1-later"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    for (const Archive& a : row.archives) {
      std::vector<test::PackFixtureEntry> entries;
      for (const char* c : a.contents) entries.push_back(Stored("ovbin\\ovc.obn", c));
      // Each archive also holds an entry named after its own path, which is used below to prove
      // that every archive was mounted.
      entries.push_back(Stored(std::string("only\\") + a.path + ".bin", a.path));
      test::WriteFileAt(folder.path(), a.path, test::BuildPackImage(entries).bytes);
    }
    // Each row mounts into a fresh folder, so the listing of the archives is exactly the set in
    // that row.
    ASSERT_EQ(MountPackArchives(), 0);
    EXPECT_EQ(Load("ovbin\\ovc.obn"), row.expected);
    // Every archive's other entries stay reachable.
    for (const Archive& a : row.archives) EXPECT_EQ(Load(std::string("only\\") + a.path + ".bin"), a.path);
    // Overriding by update number is normal operation and must leave no report.
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

TEST_F(PackTest, SameNameInTwoBaseArchivesStopsMountNamingTheFile) {
  struct Row {
    const char* label;
    const char* first;
    const char* second;
    const char* detail;  // where the name came first and again
  } rows[] = {
      {"two archives beside the program", "a.opf", "b.opf", "in .\\a.opf and .\\b.opf"},
      {"one beside, one in pac", "a.opf", "pac/b.opf", "in .\\a.opf and .\\pac\\b.opf"},
      {"twice in one archive", "a.opf", nullptr, "twice in .\\a.opf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    // A null second archive means that both entries with the same name go into one archive.
    if (row.second) {
      test::WriteFileAt(folder.path(), row.first, test::BuildPackImage({Stored("ovbin\\ovc.obn", "one")}).bytes);
      test::WriteFileAt(folder.path(), row.second, test::BuildPackImage({Stored("ovbin\\ovc.obn", "two")}).bytes);
    } else {
      test::WriteFileAt(folder.path(), row.first,
                        test::BuildPackImage({Stored("ovbin\\ovc.obn", "one"), Stored("ovbin\\ovc.obn", "two")}).bytes);
    }
    // A duplicate name across base archives, or inside one of them, is fatal: the mount returns -1
    // with report 104150, and the text names the entry and the place where it came twice.
    EXPECT_EQ(MountPackArchives(), -1);
    EXPECT_EQ(Reports().LastNumber, 104150);
    EXPECT_NE(Reports().LastText.find("[ovbin\\ovc.obn]"), std::string::npos) << Reports().LastText;
    EXPECT_NE(Reports().LastText.find(std::string("\n\n") + row.detail), std::string::npos) << Reports().LastText;
    EXPECT_TRUE(Runtime().FatalReported);
  }
}

// Only archives beside the program and in a pac folder directly below it (matched in any letter
// case) are mounted; PAC/pac and other/ are not searched.
TEST_F(PackTest, OnlyThePacFolderDirectlyBelowIsSearchedInAnyCase) {
  Put("top.opf", {Stored("top.bin", "top")});
  Put("PAC/a.opf", {Stored("x.bin", "x")});
  Put("PAC/pac/b.opf", {Stored("nested.bin", "nested")});
  Put("other/c.opf", {Stored("other.bin", "other")});
  ASSERT_EQ(MountPackArchives(), 0);
  EXPECT_EQ(Load("top.bin"), "top");
  EXPECT_EQ(Load("x.bin"), "x");
  FileLocator loc;
  // Returning 0 here rather than LOCATED_PACK shows that the name is in no mounted archive.
  EXPECT_EQ(LocateFile(loc, "nested.bin", false), 0);
  EXPECT_EQ(LocateFile(loc, "other.bin", false), 0);
  // Exactly top.opf and PAC/a.opf were mounted.
  EXPECT_EQ(Storage().archives.size(), 2u);
}

// Text files, short or empty files and a folder that merely end in .opf are skipped with no
// report; only data.opf counts.
TEST_F(PackTest, OpfFilesThatAreNotArchivesAreIgnoredSilently) {
  test::WriteFileAt(dir_.path(), "junk.opf", "this is not an archive at all, just text");
  test::WriteFileAt(dir_.path(), "short.opf", "OPF");
  test::WriteFileAt(dir_.path(), "empty.opf", "");
  test::WriteFileAt(dir_.path(), "pac/update3.opf", "no archive here either");
  std::filesystem::create_directories(dir_.path() + "folder.opf");
  Put("data.opf", {Stored("a.bin", "a")});
  ASSERT_EQ(MountPackArchives(), 0);
  EXPECT_EQ(Reports().LastNumber, 0);
  EXPECT_FALSE(Runtime().FatalReported);
  EXPECT_EQ(Storage().archives.size(), 1u);
  EXPECT_EQ(Load("a.bin"), "a");
}

// Versions below 234 are refused with report 104120; 234, 555 and 0xFFFFFFFF all mount, so there
// is no upper limit.
TEST_F(PackTest, OldestAcceptedVersionIs234) {
  struct Row {
    uint32_t version;
    int mount;
    int32_t report;
    const char* detail;
  } rows[] = {{0, -1, 104120, "offset 4: format version 0, older than 234"},
              {233, -1, 104120, "offset 4: format version 233, older than 234"},
              {234, 0, 0, ""},
              {555, 0, 0, ""},
              {0xFFFFFFFF, 0, 0, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    test::WriteFileAt(folder.path(), "data.opf", test::BuildPackImage({Stored("a.bin", "a")}, row.version).bytes);
    EXPECT_EQ(MountPackArchives(), row.mount);
    EXPECT_EQ(Reports().LastNumber, row.report);
    // For the accepted rows the detail is the empty string, which find always matches, so this
    // check only has force for the refused rows.
    EXPECT_NE(Reports().LastText.find(row.detail), std::string::npos) << Reports().LastText;
    if (row.mount == 0) {
      EXPECT_EQ(Load("a.bin"), "a");
    }
  }
}

// 100 archives is the most that mounts, and both the first and the last of them must be readable.
TEST_F(PackTest, HundredArchivesMountAndTheHundredFirstIsRefused) {
  char name[32], entry[32];
  for (int i = 0; i < 100; ++i) {
    snprintf(name, sizeof name, "a%03d.opf", i);
    snprintf(entry, sizeof entry, "f%03d.bin", i);
    Put(name, {Stored(entry, name)});
  }
  ASSERT_EQ(MountPackArchives(), 0);
  EXPECT_EQ(Storage().archives.size(), 100u);
  EXPECT_EQ(Load("f000.bin"), "a000.opf");
  EXPECT_EQ(Load("f099.bin"), "a099.opf");

  // Mounting the same folder a second time finds 101 archives and is refused with 104130, and the
  // text names the limit of 100.
  Put("a100.opf", {Stored("f100.bin", "a100.opf")});
  EXPECT_EQ(MountPackArchives(), -1);
  EXPECT_EQ(Reports().LastNumber, 104130);
  EXPECT_NE(Reports().LastText.find("100"), std::string::npos);
}

// A faulty update archive is left out with a warning; the title goes on
// with what the other archives hold.
TEST_F(PackTest, RefusedUpdateArchivesAreLeftOutWithAWarning) {
  // Unlike a refused base archive, a refused update makes the mount still return 0 and sets a
  // report number without FatalReported, and the base entry stays the one that is read.
  struct Row {
    const char* label;
    int baseArchives;
    uint32_t updateVersion;
    int32_t report;
    const char* detail;
  } rows[] = {
      {"update of version 233", 1, 233, 104120, "offset 4: format version 233, older than 234"},
      {"update as the 101st archive", 100, PACK_FORMAT_VERSION, 104130, ".\\pac\\update1.opf is one too many"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    char name[32];
    for (int i = 0; i < row.baseArchives; ++i) {
      snprintf(name, sizeof name, "a%03d.opf", i);
      test::WriteFileAt(folder.path(), name,
                        test::BuildPackImage({Stored("f" + std::to_string(i) + ".bin", "x")}).bytes);
    }
    test::WriteFileAt(folder.path(), "pac/base.opf", test::BuildPackImage({Stored("ovbin\\ovc.obn", "base")}).bytes);
    // With a099 removed there are 99 base archives, pac/base.opf makes 100, and update1 is the
    // 101st.
    if (row.baseArchives == 100) std::filesystem::remove(folder.path() + "a099.opf");  // base.opf is the 100th
    test::WriteFileAt(folder.path(), "pac/update1.opf",
                      test::BuildPackImage({Stored("ovbin\\ovc.obn", "update")}, row.updateVersion).bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    EXPECT_EQ(Reports().LastNumber, row.report);
    EXPECT_NE(Reports().LastText.find(row.detail), std::string::npos) << Reports().LastText;
    EXPECT_FALSE(Runtime().FatalReported);
    EXPECT_EQ(Load("ovbin\\ovc.obn"), "base");
  }
}

// The count is one above PACK_MAX_FILES; the expected text "200001 entries" shows that the limit
// is 200000.
TEST_F(PackTest, TooManyEntriesInTotalAreRefused) {
  PackImage image = test::BuildPackImage({Stored("a.bin", "a")});
  image.SetEntryCount(PACK_MAX_FILES + 1);
  Put("data.opf", image);
  EXPECT_EQ(MountPackArchives(), -1);
  EXPECT_EQ(Reports().LastNumber, 104140);
  EXPECT_NE(Reports().LastText.find(".\\data.opf counts 200001 entries, 0 came before it"), std::string::npos)
      << Reports().LastText;
}

// Release layout is set only by the exact path ovbin\ovcfg.obn in any letter case; a suffix, a
// missing folder or a different name does not set it.
TEST_F(PackTest, ConfigurationEntrySetsReleaseLayout) {
  struct Row {
    const char* name;
    bool release;
  } rows[] = {{"ovbin\\ovcfg.obn", true},
              {"OVBIN\\OvCfg.OBN", true},
              {"ovbin\\ovcfg.obn.bak", false},
              {"ovcfg.obn", false},
              {"ovbin\\ovc.obn", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    test::WriteFileAt(folder.path(), "data.opf", test::BuildPackImage({Stored(row.name, "cfg")}).bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    EXPECT_EQ(Runtime().ReleaseLayout, row.release);
  }
}

// Each row damages one field of an otherwise valid three-entry archive; all of them must be
// refused at mount with 104120 and FatalReported set.
TEST_F(PackTest, DamagedDirectoriesAreRefusedAtMount) {
  const std::vector<test::PackFixtureEntry> entries = {Stored("one.bin", "1"), Stored("two.bin", "22"),
                                                       Stored("three.bin", "333")};
  // The directory runs from the end of the 32-byte header to the first entry's data; the row texts
  // show that it is 104 bytes for these three names, and 101 after the cut of 3.
  const uint32_t directorySize = static_cast<uint32_t>(test::BuildPackImage(entries).places[0].dataOffset) - 32;
  struct Row {
    const char* label;
    // Captureless lambdas convert to this function pointer, which lets each row carry its own
    // damage.
    void (*damage)(PackImage*, uint32_t directorySize);
    const char* detail;
  } rows[] = {
      {"one more entry than the directory holds", [](PackImage* p, uint32_t) { p->SetEntryCount(4); },
       "offset 8: 4 entries, more than a directory of 104 bytes can hold"},
      {"many more entries than the directory holds", [](PackImage* p, uint32_t) { p->SetEntryCount(1000); },
       "offset 8: 1000 entries"},
      {"directory cut inside its last record", [](PackImage* p, uint32_t size) { p->SetDirectorySize(size - 3); },
       "entry 2 of 3 at offset 100: its kind, sizes, data offset and check value run past the end of the 101-byte "
       "directory"},
      {"a name running past the directory",
       [](PackImage* p, uint32_t) { p->PutU8(p->places[2].lengthBytePosition, EncodeNameLength(200)); },
       "entry 2 of 3 at offset 100: its name of 200 bytes runs past the end of the 104-byte directory"},
      {"directory larger than the archive", [](PackImage* p, uint32_t) { p->SetDirectorySize(0x7FFFFFF0); },
       "offset 12: a directory of 2147483632 bytes"},
      {"header cut short", [](PackImage* p, uint32_t) { p->bytes.resize(20); },
       "the archive has 20 bytes, fewer than the 32 of its header"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    PackImage image = test::BuildPackImage(entries);
    row.damage(&image, directorySize);
    test::WriteFileAt(folder.path(), "data.opf", image.bytes);
    EXPECT_EQ(MountPackArchives(), -1);
    EXPECT_EQ(Reports().LastNumber, 104120);
    // The text opens with the archive's path in brackets, then a blank line, then the detail.
    EXPECT_NE(Reports().LastText.find(std::string("[.\\data.opf]\n\n") + row.detail), std::string::npos)
        << Reports().LastText;
    EXPECT_TRUE(Runtime().FatalReported);
  }
}

// ------------------------------------------------------------------- lookups

TEST_F(PackTest, NamesWithTheSameHashAreEachFound) {
  // The pair is asserted to share a MurmurHash2 value, so if the hash changes the test fails here
  // instead of passing without a collision to test.
  const std::string a = "cg\\c0076876.png", b = "cg\\c0107268.png";
  ASSERT_EQ(MurmurHash2(a), MurmurHash2(b));
  struct Row {
    const char* label;
    bool separate;
    bool reversed;
  } rows[] = {{"one archive", false, false}, {"one archive, other order", false, true}, {"two archives", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    // The third argument is the entry's kind byte (2 and 9), and b is compressed, so both storage
    // forms are read through a colliding lookup.
    auto ea = Stored(a, "bytes of a", 2), eb = Compressed(b, "bytes of b", 9);
    if (row.separate) {
      test::WriteFileAt(folder.path(), "a.opf", test::BuildPackImage({ea}).bytes);
      test::WriteFileAt(folder.path(), "b.opf", test::BuildPackImage({eb}).bytes);
    } else {
      test::WriteFileAt(folder.path(), "a.opf",
                        test::BuildPackImage(row.reversed ? std::vector{eb, ea} : std::vector{ea, eb}).bytes);
    }
    ASSERT_EQ(MountPackArchives(), 0);
    EXPECT_EQ(Load(a), "bytes of a");
    EXPECT_EQ(Load(b), "bytes of b");
    FileLocator loc;
    ASSERT_EQ(LocateFile(loc, b, true), LOCATED_PACK);
    EXPECT_EQ(loc.kind, 9);  // the entry's own kind byte, not the extension's
  }
}

// -------------------------------------------------------------------- reading

// Reads name through LocateFile and ReadLocatedFile; the bytes, or the result.
struct ReadOutcome {
  // 0 on success, a negative read result, or 100 plus the LocateFile result when the name was not
  // found in a pack; any value from 100 up therefore marks a lookup failure, not a read failure.
  int result;
  std::string bytes;
};
ReadOutcome ReadEntry(std::string_view name) {
  FileLocator loc;
  int found = LocateFile(loc, name, false);
  if (found != LOCATED_PACK) return {100 + found, ""};
  // ReadLocatedFile puts the entry's bytes into loc.data, which is copied into the outcome.
  int r = ReadLocatedFile(loc, name);
  return {r, std::string(loc.data.begin(), loc.data.end())};
}

// One flipped byte per entry is within what the repair data can rebuild, so the reads must succeed
// silently.
TEST_F(PackTest, OneDamagedBlockIsRepairedOnEveryRead) {
  // Entries of several 1024-byte blocks and a short last one, stored and
  // compressed; the damage lies in the stored (for compressed: compressed) bytes.
  const std::string stored = test::NoiseBytes(4600, 1);
  const std::string text = test::TextBytes(40000, 2);
  enum Where { kFirst, kMiddle, kLast };
  struct Row {
    const char* label;
    bool compressed;
    Where where;
  } rows[] = {{"stored, first block", false, kFirst},      {"stored, middle block", false, kMiddle},
              {"stored, short last block", false, kLast},  {"compressed, first block", true, kFirst},
              {"compressed, middle block", true, kMiddle}, {"compressed, short last block", true, kLast}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    const std::string& original = row.compressed ? text : stored;
    PackImage image =
        test::BuildPackImage({row.compressed ? Compressed("ev\\e01.png", original) : Stored("ev\\e01.png", original),
                              Stored("ok.bin", "ok")});
    // storedSize is the size of the bytes in the archive (compressed bytes for the compressed
    // row); these asserts make sure that the first, middle and last blocks are distinct and that
    // the last one is short.
    const uint64_t size = image.places[0].storedSize;
    ASSERT_GE(size, 3 * PACK_BLOCK_SIZE);
    ASSERT_NE(size % PACK_BLOCK_SIZE, 0u) << "the last block must be short";
    // With 1024-byte blocks, offset 7 lies in block 0, 1024 + 500 = 1524 in block 1, and size - 1
    // is the final byte of the short last block.
    const uint64_t k = row.where == kFirst ? 7 : row.where == kMiddle ? PACK_BLOCK_SIZE + 500 : size - 1;
    image.FlipStoredByte(0, k);
    const std::string path = test::WriteFileAt(folder.path(), "data.opf", image.bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    // The entry is read twice, and each read must rebuild the damaged block on its own and return
    // the original bytes.
    for (int read = 0; read < 2; ++read) {
      SCOPED_TRACE(read == 0 ? "first read" : "second read");
      ReadOutcome got = ReadEntry("ev\\e01.png");
      ASSERT_EQ(got.result, 0);
      EXPECT_TRUE(got.bytes == original);
    }
    EXPECT_EQ(test::ReadFile(path), image.bytes) << "repairs are never written back";
    // Repairing is silent: no report number is set.
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

// Caps the address space a little above what the process uses now, so that
// an allocation of a damaged entry's claimed size fails instead of quietly
// taking gigabytes. Not under AddressSanitizer, which reserves far more.
class ScopedAddressSpaceCap {
 public:
  // Under AddressSanitizer the headroom is ignored and no cap is set; otherwise Apply sets it.
  explicit ScopedAddressSpaceCap(uint64_t headroom) {
#if defined(__SANITIZE_ADDRESS__)
    (void)headroom;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)headroom;
#else
    Apply(headroom);
#endif
#else
    Apply(headroom);
#endif
  }
  // The old limit is restored only if the cap was actually applied.
  ~ScopedAddressSpaceCap() {
    if (applied_) setrlimit(RLIMIT_AS, &old_);
  }
  // Not copyable, so that the saved limit is restored exactly once.
  ScopedAddressSpaceCap(const ScopedAddressSpaceCap&) = delete;
  ScopedAddressSpaceCap& operator=(const ScopedAddressSpaceCap&) = delete;

 private:
  // Reads VmSize (in kB) from /proc/self/status and caps the soft address-space limit at that size
  // plus headroom; for example, 200000 kB with 512 MiB of headroom gives 204800000 + 536870912
  // bytes.
  void Apply(uint64_t headroom) {
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t vmKb = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) vmKb = std::strtoull(line.c_str() + 7, nullptr, 10);
    // With no VmSize line, or when the current limit cannot be read, nothing is changed.
    if (vmKb == 0 || getrlimit(RLIMIT_AS, &old_) != 0) return;
    rlimit cap = old_;
    cap.rlim_cur = vmKb * 1024 + headroom;
    // A limit that is already lower than the cap is kept, since the cap is only meant to lower the
    // limit.
    if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur < cap.rlim_cur) return;
    applied_ = setrlimit(RLIMIT_AS, &cap) == 0;
  }

  rlimit old_{};
  bool applied_ = false;
};

// Each row damages one entry, either its bytes beyond repair or one of its directory fields; the
// mount still succeeds, the read fails with -2 or -3, and the report becomes fatal.
TEST_F(PackTest, DamageBeyondRepairAndBadFieldsAreRefused) {
  const std::string stored = test::NoiseBytes(4600, 3);
  const std::string text = test::TextBytes(40000, 4);
  struct Row {
    const char* label;
    bool compressed;
    bool repair;
    void (*damage)(PackImage*);
    int result;
    int32_t report;
    const char* detail;  // what the check found, behind the message
  } rows[] = {
      {"stored, two damaged blocks", false, true,
       [](PackImage* p) {
         // 4600 bytes make 5 blocks (4 × 1024 + 504); flipping bytes in blocks 0 and 2 damages two
         // of them, and only one can be rebuilt.
         p->FlipStoredByte(0, 10);
         p->FlipStoredByte(0, 2 * PACK_BLOCK_SIZE + 10);
       },
       -2, 104100, "2 of their 5 blocks differ from the repair record, one can be rebuilt"},
      {"compressed, two damaged blocks", true, true,
       [](PackImage* p) {
         p->FlipStoredByte(0, 100);
         p->FlipStoredByte(0, PACK_BLOCK_SIZE + 100);
       },
       -2, 104100, ": the stored bytes do not match their check value; 2 of their"},
      {"stored, no parity (P = 0)", false, false, [](PackImage* p) { p->FlipStoredByte(0, 10); }, -2, 104100,
       "the stored bytes do not match their check value and have no repair data"},
      {"compressed, no parity (P = 0)", true, false, [](PackImage* p) { p->FlipStoredByte(0, 100); }, -2, 104100,
       "have no repair data"},
      {"stored, parity length shorter than a block", false, true,
       [](PackImage* p) {
         // A parity length of 1023, one short of a block, must be refused even though only one
         // block is damaged.
         p->FlipStoredByte(0, 10);
         p->SetParityLength(0, 1023);
       },
       -2, 104100, "the repair record has 1023 parity bytes of 1024"},
      {"compression code 2", false, true, [](PackImage* p) { p->SetCompression(0, 2); }, -3, 901040,
       "ev\\bad.png, offset "},
      {"compression code 255", true, true, [](PackImage* p) { p->SetCompression(0, 255); }, -3, 901040,
       ": compression code 255, neither 0 (stored) nor 1 (zlib)"},
      {"stored size differs from original size", false, true,
       [](PackImage* p) { p->SetStoredSize(0, static_cast<uint32_t>(p->places[0].storedSize - 1)); }, -2, 104100,
       ": original size 4600, stored size 4599, stored uncompressed"},
      {"data offset past the end", false, true, [](PackImage* p) { p->SetDataOffset(0, p->bytes.size() - 100); }, -2,
       104100, ", past the archive's "},
      {"data offset far beyond the archive", true, true,
       [](PackImage* p) { p->SetDataOffset(0, 0xFFFFFFFFFFFFFFF0ull); }, -2, 104100,
       " at data offset 18446744073709551600, past the archive's "},
      {"compressed, original size larger than the data expands to", true, true,
       [](PackImage* p) { p->SetOriginalSize(0, 40001); }, -2, 104100,
       ": the zlib stream expands to 40000 bytes, 40001 promised"},
      {"compressed, original size smaller than the data expands to", true, true,
       [](PackImage* p) { p->SetOriginalSize(0, 39999); }, -2, 900040,
       ": the zlib stream expands to more than the 39999 bytes promised"},
      {"compressed, original size beyond what zlib can expand to", true, true,
       [](PackImage* p) { p->SetOriginalSize(0, 0x7FFFFFFF); }, -2, 104100, ": original size 2147483647, stored size "},
      {"size above the engine's limit", false, true,
       [](PackImage* p) {
         // 2^31 in both sizes is one above the engine's limit of 2^31 - 1.
         p->SetOriginalSize(0, 0x80000000u);
         p->SetStoredSize(0, 0x80000000u);
       },
       -2, 104100, ": original size 2147483648, stored size 2147483648, above 2^31 - 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    const std::string& original = row.compressed ? text : stored;
    test::PackFixtureEntry victim =
        row.compressed ? Compressed("ev\\bad.png", original) : Stored("ev\\bad.png", original);
    // repair false builds the entry without parity, which is what the "P = 0" rows test.
    victim.repair = row.repair;
    PackImage image = test::BuildPackImage({victim, Stored("ok.bin", "still fine")});
    ASSERT_GE(image.places[0].storedSize, 3 * PACK_BLOCK_SIZE);
    row.damage(&image);
    test::WriteFileAt(folder.path(), "data.opf", image.bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    {
      // 512u << 20 is 512 MiB of headroom; the cap covers only the read, so that an entry claiming
      // a size near 2^31 fails its allocation instead of taking that much memory.
      ScopedAddressSpaceCap cap(512u << 20);
      EXPECT_EQ(ReadEntry("ev\\bad.png").result, row.result);
    }
    EXPECT_EQ(Reports().LastNumber, row.report);
    // The -3 rows, which report 901040, also set FatalReported.
    EXPECT_TRUE(Runtime().FatalReported);
    const std::string& shown = Reports().LastText;
    const size_t detail = shown.find(row.detail);
    EXPECT_NE(detail, std::string::npos) << shown;
    // A blank line must come somewhere before the detail, so that it stands as its own paragraph
    // after the message.
    EXPECT_NE(shown.rfind("\n\n", detail), std::string::npos) << shown;
    // The archive stays mounted; other entries read as before.
    EXPECT_EQ(Load("ok.bin"), "still fine");
  }
}

// An archive is read through the file mounted, even after another has taken
// its name: a new build renamed over it, or the file removed.
TEST_F(PackTest, ReadsComeFromTheArchiveAsMounted) {
  // After the mount, data.opf is either renamed over by an archive with a different layout or
  // deleted outright.
  const struct {
    const char* what;
    bool replaced;  // else removed
  } kRows[] = {{"replaced by rename", true}, {"removed", false}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    test::WriteFileAt(folder.path(), "data.opf",
                      test::BuildPackImage({Stored("ovbin\\ovc.obn", "as mounted"), Stored("x.bin", "x")}).bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    const std::string path = folder.path() + "data.opf";
    if (row.replaced) {
      // Another layout: the entry lies elsewhere in the new file.
      test::WriteFileAt(folder.path(), "next.opf",
                        test::BuildPackImage({Stored("a\\longer\\first\\name.bin", test::NoiseBytes(500, 7)),
                                              Stored("ovbin\\ovc.obn", "the next build")})
                            .bytes);
      // The rename replaces the mounted path while it is in use; in the new file the wanted entry
      // comes after a 500-byte one, so its offset has changed.
      ASSERT_EQ(std::rename((folder.path() + "next.opf").c_str(), path.c_str()), 0);
    } else {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }
    // The read must still return the bytes of the file as it was when mounted, with no report.
    ReadOutcome got = ReadEntry("ovbin\\ovc.obn");
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.bytes, "as mounted");
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

// Entry sizes at and around one and two 1024-byte blocks, including an empty entry.
TEST_F(PackTest, EntriesAtBlockBoundaries) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{2048}}) {
    SCOPED_TRACE(size);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    const std::string original = test::NoiseBytes(size, static_cast<uint32_t>(size) + 7);
    PackImage image = test::BuildPackImage(
        {Stored("damaged.bin", original), Stored("intact.bin", original), Compressed("packed.bin", original)});
    if (size > 0) image.FlipStoredByte(0, size - 1);  // the last byte of the last block
    test::WriteFileAt(folder.path(), "data.opf", image.bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    for (const char* name : {"damaged.bin", "intact.bin", "packed.bin"}) {
      SCOPED_TRACE(name);
      ReadOutcome got = ReadEntry(name);
      ASSERT_EQ(got.result, 0);
      EXPECT_TRUE(got.bytes == original);
    }
    EXPECT_EQ(Reports().LastNumber, 0);
  }
}

// ------------------------------------------------------------ fuzz seed corpora

// The seeds are small inputs of the two fuzz targets. The valid ones must
// mount (or build) and read without a report, the refused ones be refused;
// with ORVANE_WRITE_FUZZ_SEEDS=1 in the environment they are (re)written into
// fuzz/corpus.
std::vector<std::pair<std::string, std::string>> PackSeeds() {
  // One byte is flipped in each of the two entries, once each, so both entries stay repairable.
  PackImage repairable = test::BuildPackImage(
      {Stored("ovbin\\ovc.obn", test::NoiseBytes(2100, 5)), Compressed("ev\\e01.png", test::TextBytes(9000, 6), 2)});
  repairable.FlipStoredByte(0, 1500);
  repairable.FlipStoredByte(1, 7);
  // A stored entry with kind 6 and no repair data.
  test::PackFixtureEntry plain = Stored("se\\s01.ogg", test::NoiseBytes(40, 8), 6);
  plain.repair = false;
  // Valid seeds: stored entries (one of them the configuration path, which sets release layout),
  // compressed entries, repairable damage, the colliding pair, and an archive with no entries.
  return {
      {"stored.opf", test::BuildPackImage({Stored("ovbin\\ovcfg.obn", test::TextBytes(300, 1)),
                                           Stored("cg\\bg01.png", test::NoiseBytes(200, 2), 2), Stored("a", "x", 0xAB)})
                         .bytes},
      {"compressed.opf",
       test::BuildPackImage({Compressed("ovbin\\ovt.obn", test::TextBytes(3000, 3)), Compressed("one.bin", "1"), plain})
           .bytes},
      {"repairable.opf", repairable.bytes},
      {"collision.opf", test::BuildPackImage({Stored("cg\\c0076876.png", "a"), Stored("cg\\c0107268.png", "b")}).bytes},
      {"empty.opf", test::BuildPackImage({}).bytes},
  };
}

// Seeds the mount refuses as damaged (104120), having read only the
// directory: a small copy of the archive whose entries all point at one
// zlib stream.
std::vector<std::pair<std::string, std::string>> RefusedPackSeeds() {
  // Eight compressed entries of 65536 'z' bytes each, built without repair data.
  std::vector<test::PackFixtureEntry> entries;
  for (int i = 0; i < 8; ++i) {
    entries.push_back(Compressed("b" + std::to_string(i) + ".bin", std::string(1 << 16, 'z')));
    entries.back().repair = false;
  }
  PackImage bomb = test::BuildPackImage(entries);
  // Entries 1 to 7 are pointed at entry 0's data offset, so all eight share one stream; the test
  // expects the mount to refuse this at once.
  for (size_t i = 1; i < entries.size(); ++i) bomb.SetDataOffset(i, bomb.places[0].dataOffset);
  return {{"overlap_bomb.opf", bomb.bytes}};
}

// Each seed is a little-endian 32-bit record count followed by that many handover records.
std::vector<std::pair<std::string, std::string>> HandoverSeeds() {
  return {
      {"three.bin", test::Le32Bytes(3) + test::HandoverRecordBytes("ovbin\\ovc.obn", test::TextBytes(200, 9)) +
                        test::HandoverRecordBytes("ovbin\\ovt.obn", test::NoiseBytes(64, 10)) +
                        test::HandoverRecordBytes("empty.txt", "")},
      {"one.bin", test::Le32Bytes(1) + test::HandoverRecordBytes("cg\\bg01.png", "png")},
      {"none.bin", test::Le32Bytes(0)},
      // Names ending in a lone lead byte are found by their own bytes.
      {"lone_lead_byte.bin", test::Le32Bytes(2) + test::HandoverRecordBytes("ovbin\\ovt.ob\xee", "x") +
                                 test::HandoverRecordBytes("A\x81", "")},
  };
}

TEST(FuzzSeeds, ReadCleanlyAndAreWrittenOnRequest) {
  const char* write = std::getenv("ORVANE_WRITE_FUZZ_SEEDS");
  // The seeds are written only when the variable is exactly "1"; unset or any other value just
  // runs the checks.
  const bool writing = write && std::string(write) == "1";
  const std::string corpus = std::string(ORVANE_SOURCE_DIR) + "/fuzz/corpus/";
  size_t total = 0;
  for (const auto& [name, bytes] : PackSeeds()) {
    SCOPED_TRACE(name);
    total += bytes.size();
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    test::WriteFileAt(folder.path(), "data.opf", bytes);
    ASSERT_EQ(MountPackArchives(), 0);
    // Every mounted name is cut out of indexNames by its offset and length, and each must read
    // with result 0.
    for (const PackIndexEntry& e : Storage().index) {
      std::string entry(Storage().indexNames, e.nameOffset, e.nameLength);
      EXPECT_EQ(ReadEntry(entry).result, 0) << entry;
    }
    EXPECT_EQ(Reports().LastNumber, 0);
    if (writing) test::WriteFileAt(corpus, "pack_mount/" + name, bytes);
  }
  for (const auto& [name, bytes] : RefusedPackSeeds()) {
    SCOPED_TRACE(name);
    total += bytes.size();
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    test::WriteFileAt(folder.path(), "data.opf", bytes);
    EXPECT_EQ(MountPackArchives(), -1);
    EXPECT_EQ(Reports().LastNumber, 104120);
    if (writing) test::WriteFileAt(corpus, "pack_mount/" + name, bytes);
  }
  for (const auto& [name, bytes] : HandoverSeeds()) {
    SCOPED_TRACE(name);
    total += bytes.size();
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    // The first 4 bytes are split off as the count and the rest is passed as the records.
    EXPECT_EQ(BuildHandoverList(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()),
                                LoadLe32(reinterpret_cast<const uint8_t*>(bytes.data()))),
              0);
    if (writing) test::WriteFileAt(corpus, "handover/" + name, bytes);
  }
  // The total size of all seeds written by this test must stay under 64 KiB.
  EXPECT_LT(total, 64u * 1024) << "keep the seed corpora small";
}

}  // namespace
}  // namespace orv
