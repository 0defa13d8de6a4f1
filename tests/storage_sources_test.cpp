// Tests of the data sources: the order the preload cache, the hand-over
// list, the pack archives and loose files are tried in under every flag
// combination, the preload cache's eviction and re-adding, the hand-over
// block's parsing, and archives appended to the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "engine/engine_state.h"
#include "platform/file.h"
#include "platform/files.h"
#include "runtime/report.h"
#include "storage/appended_data.h"
#include "storage/data_sources.h"
#include "storage/pack_archive.h"
#include "tests/pack_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::Stored;

// The fixture matches the one in storage_resolve_test: a fresh game folder per test.
class SourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    game_ = std::make_unique<test::ScopedGameFolder>(dir_.path());
  }
  void TearDown() override { game_.reset(); }

  // A failed load is turned into "<failed N>" so comparisons show the error code. For example, a
  // missing name gives "<failed -1>".
  std::string Load(std::string_view name) const {
    std::string bytes;
    int r = test::LoadText(name, &bytes);
    return r == 0 ? bytes : "<failed " + std::to_string(r) + ">";
  }
  void Loose(const std::string& relative, const std::string& bytes) const {
    test::WriteFileAt(dir_.path(), relative, bytes);
  }
  // Concatenates the encoded records and passes their count, so the list built holds exactly these
  // records.
  void Handover(const std::vector<std::pair<std::string, std::string>>& records) const {
    std::string block;
    for (const auto& [name, bytes] : records) block += test::HandoverRecordBytes(name, bytes);
    ASSERT_EQ(
        BuildHandoverList(std::vector<uint8_t>(block.begin(), block.end()), static_cast<uint32_t>(records.size())), 0);
  }

  test::TempFolder dir_;
  std::unique_ptr<test::ScopedGameFolder> game_;
};

// ------------------------------------------------------------- search order

TEST_F(SourcesTest, SourceOrderUnderEveryFlagCombination) {
  // both.bin lives in the pack and loose, so it shows which of those two sources comes first.
  // all.bin and three.bin also sit in higher sources, which lets the test check that those sources
  // always win.
  test::WriteFileAt(dir_.path(), "data.opf",
                    test::BuildPackImage({Stored("both.bin", "packed"), Stored("all.bin", "all: pack"),
                                          Stored("three.bin", "three: pack"), Stored("pack-only.bin", "pack only")})
                        .bytes);
  Loose("both.bin", "loose");
  Loose("all.bin", "all: loose");
  Loose("three.bin", "three: loose");
  Loose("loose-only.bin", "loose only");
  Handover({{"all.bin", "all: handover"}, {"three.bin", "three: handover"}});
  ASSERT_EQ(MountPackArchives(), 0);
  Storage().preload[2].push_back(PreloadEntry{"all.bin", {'a', 'l', 'l', ':', ' ', 'p', 'r', 'e'}, 0});

  // looseFirst is the expected outcome of the row. Swapping the last two order slots to {0, 1, 3,
  // 2} is what puts loose files (3) ahead of packs (2), while preload (0) and hand-over (1) keep
  // their places.
  struct Row {
    bool appended, release;
    uint8_t looseFirstDev, looseFirstRelease;
    bool looseFirst;
  } rows[] = {
      // Development layout: the development switch decides.
      {false, false, 0, 0, false},
      {false, false, 0, 1, false},
      {false, false, 1, 0, true},
      {false, false, 1, 1, true},
      // Release layout: the release switch decides (a patched loose copy is
      // ignored while it is 0).
      {false, true, 0, 0, false},
      {false, true, 0, 1, true},
      {false, true, 1, 0, false},
      {false, true, 1, 1, true},
      // Appended data: always pack first.
      {true, false, 0, 0, false},
      {true, false, 0, 1, false},
      {true, false, 1, 0, false},
      {true, false, 1, 1, false},
      {true, true, 0, 0, false},
      {true, true, 0, 1, false},
      {true, true, 1, 0, false},
      {true, true, 1, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "appended " << row.appended << ", release " << row.release << ", dev "
                                    << int{row.looseFirstDev} << ", rel " << int{row.looseFirstRelease});
    Runtime().AppendedData = row.appended;
    Runtime().ReleaseLayout = row.release;
    Storage().LooseFirstDev = row.looseFirstDev;
    Storage().LooseFirstRelease = row.looseFirstRelease;

    // CurrentSourceOrder fills four slots, one per source, in search order.
    uint8_t order[4];
    CurrentSourceOrder(order);
    const std::vector<uint8_t> expected =
        row.looseFirst ? std::vector<uint8_t>{0, 1, 3, 2} : std::vector<uint8_t>{0, 1, 2, 3};
    EXPECT_EQ(std::vector<uint8_t>(order, order + 4), expected);

    FileLocator loc;
    // LocateFile reports which source answered, so both.bin flips between LOCATED_LOOSE and
    // LOCATED_PACK with the row.
    EXPECT_EQ(LocateFile(loc, "both.bin", false), row.looseFirst ? LOCATED_LOOSE : LOCATED_PACK);
    EXPECT_EQ(Load("both.bin"), row.looseFirst ? "loose" : "packed");
    EXPECT_EQ(Load("all.bin"), "all: pre");           // the preload cache wins over every source
    EXPECT_EQ(Load("three.bin"), "three: handover");  // then the hand-over list
    EXPECT_EQ(Load("pack-only.bin"), "pack only");
    EXPECT_EQ(Load("loose-only.bin"), "loose only");
  }
  EXPECT_EQ(Reports().LastNumber, 0);
}

// Directories named like files must not count as loose hits. dir.bin falls through to the pack
// even with loose files first. cg\folder.png, which exists only as a folder, is not found, and
// loading it raises report 104060.
TEST_F(SourcesTest, AFolderIsNotALooseFile) {
  // dir_.path() is joined without a separator, so it already ends in one.
  std::filesystem::create_directories(dir_.path() + "dir.bin");
  std::filesystem::create_directories(dir_.path() + "cg/Folder.png");
  test::WriteFileAt(dir_.path(), "data.opf", test::BuildPackImage({Stored("dir.bin", "packed")}).bytes);
  ASSERT_EQ(MountPackArchives(), 0);
  Storage().LooseFirstDev = 1;  // loose files first: the folder must not stop the search
  FileLocator loc;
  EXPECT_EQ(LocateFile(loc, "dir.bin", false), LOCATED_PACK);
  EXPECT_EQ(LocateFile(loc, "cg\\folder.png", false), 0);
  EXPECT_EQ(Load("cg\\folder.png"), "<failed -1>");
  EXPECT_EQ(Reports().LastNumber, 104060);
}

// ------------------------------------------------------------ preload cache

// The names of preload table t, oldest first.
std::vector<std::string> TableNames(int t) {
  std::vector<std::string> names;
  for (const auto& e : Storage().preload[t]) names.push_back(e.name);
  return names;
}

// A preload table holds 512 entries. Adding a 513th entry drops the oldest one, the front of the
// table.
TEST_F(SourcesTest, FullPreloadTableDropsItsOldestEntry) {
  Storage().ImageExtensionOrder[0] = 1;  // ".png"
  char name[16];
  for (int i = 0; i <= 512; ++i) {
    snprintf(name, sizeof name, "p%03d.png", i);
    Loose(name, name);
  }
  for (int i = 0; i < 512; ++i) {
    snprintf(name, sizeof name, "P%03d", i);
    // Names are added in upper case without an extension. They are stored resolved, as lower-case
    // names ending in .png.
    ASSERT_EQ(AddToPreload(1, name, 0), 0);
  }
  ASSERT_EQ(Storage().preload[1].size(), 512u);
  EXPECT_EQ(TableNames(1).front(), "p000.png");

  ASSERT_EQ(AddToPreload(1, "p512", 0), 0);
  const auto& table = Storage().preload[1];
  ASSERT_EQ(table.size(), 512u);
  EXPECT_EQ(table.front().name, "p001.png");
  EXPECT_EQ(table.back().name, "p512.png");
  EXPECT_EQ(table.back().kind, 2);  // png, from the loose file's extension
  // Only table 1 was filled, so the other tables must stay empty.
  for (int t : {0, 2, 3}) EXPECT_TRUE(Storage().preload[t].empty());

  FileLocator loc;
  // Once p000.png leaves the cache, the lookup falls through to the loose file, which is still on
  // disk.
  EXPECT_EQ(LocateFile(loc, "p000.png", false), LOCATED_LOOSE);  // dropped
  ASSERT_EQ(LocateFile(loc, "p001.png", false), LOCATED_PRELOAD);
  EXPECT_EQ(loc.preloadTable, 1);
  // p001.png is now the front of the table, so its entry index is 0.
  EXPECT_EQ(loc.preloadEntry, 0);
  EXPECT_EQ(loc.kind, 2);
}

// With a.png removed from disk, a successful re-add and the Load that follows show the bytes come
// from the cached entry. The entry moves to the back of the table.
TEST_F(SourcesTest, ReAddingACachedNameMovesItWithoutReadingAgain) {
  Storage().ImageExtensionOrder[0] = 1;
  for (const char* n : {"a", "b", "c"}) Loose(std::string(n) + ".png", std::string("bytes of ") + n);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(AddToPreload(0, n, 0), 0);
  // Gone from disk: only the cached copy can answer now.
  std::filesystem::remove(dir_.path() + "a.png");
  platform::ForgetListings();

  // "A" resolves to a.png through case folding and the .png order. It moves to the newest place in
  // the table instead of being added twice.
  ASSERT_EQ(AddToPreload(0, "A", 0), 0);
  EXPECT_EQ(TableNames(0), (std::vector<std::string>{"b.png", "c.png", "a.png"}));
  EXPECT_EQ(Load("a.png"), "bytes of a");

  // Another table gets its own copy of the cached bytes; the first keeps its order.
  ASSERT_EQ(AddToPreload(3, "a", 0), 0);
  EXPECT_EQ(TableNames(3), std::vector<std::string>{"a.png"});
  EXPECT_EQ(TableNames(0), (std::vector<std::string>{"b.png", "c.png", "a.png"}));

  // A name found nowhere adds nothing.
  EXPECT_EQ(AddToPreload(0, "missing", 0), 0);
  EXPECT_EQ(Storage().preload[0].size(), 3u);
  EXPECT_EQ(Reports().LastNumber, 0);
}

// In a full table, re-adding a name moves it to the back. The size stays 512, nothing is dropped,
// and the cached bytes stay the same.
TEST_F(SourcesTest, ReAddingInAFullTableEvictsNothing) {
  Storage().ImageExtensionOrder[0] = 1;
  char name[16];
  for (int i = 0; i < 512; ++i) {
    snprintf(name, sizeof name, "q%03d.png", i);
    Loose(name, name);
    ASSERT_EQ(AddToPreload(2, name, 0), 0);
  }
  ASSERT_EQ(AddToPreload(2, "q000", 0), 0);
  const auto& table = Storage().preload[2];
  ASSERT_EQ(table.size(), 512u);
  EXPECT_EQ(table.front().name, "q001.png");
  EXPECT_EQ(table.back().name, "q000.png");
  EXPECT_EQ(std::string(table.back().bytes.begin(), table.back().bytes.end()), "q000.png");
}

// --------------------------------------------------------- hand-over list

TEST_F(SourcesTest, HandoverListIsReadThroughLocateFile) {
  test::WriteFileAt(dir_.path(), "data.opf", test::BuildPackImage({Stored("ovbin\\ovc.obn", "packed")}).bytes);
  ASSERT_EQ(MountPackArchives(), 0);
  Handover({{"ovbin\\ovc.obn", "handed over"},
            {"empty.txt", ""},
            {"Cg\\Bg01.png", "picture"},
            {"\x83\x41\\A\x81", "a name ending in a lone lead byte"}});
  FileLocator loc;
  ASSERT_EQ(LocateFile(loc, "OVBIN\\ovc.OBN", true), LOCATED_HANDOVER);
  EXPECT_EQ(loc.handoverIndex, 0);
  EXPECT_EQ(loc.kind, 0);
  ASSERT_EQ(ReadLocatedFile(loc, "ovbin\\ovc.obn"), 0);
  EXPECT_EQ(std::string(loc.data.begin(), loc.data.end()), "handed over");
  EXPECT_EQ(Load("empty.txt"), "");
  ASSERT_EQ(LocateFile(loc, "cg\\bg01.png", true), LOCATED_HANDOVER);
  EXPECT_EQ(loc.handoverIndex, 2);
  EXPECT_EQ(loc.kind, 0);  // hand-over entries carry no kind
  EXPECT_EQ(Load("cg\\bg01.png"), "picture");
  // A trail byte is compared exactly, never case-folded.
  EXPECT_EQ(Load("\x83\x41\\a\x81"), "a name ending in a lone lead byte");
  // 0x61 and 0x41 differ only in case. Because they are trail bytes after 0x83, the names do not
  // match.
  EXPECT_EQ(LocateFile(loc, "\x83\x61\\a\x81", false), 0);
}

// A record is a little-endian 32-bit name length that includes the NUL, the name, a little-endian
// 32-bit size, then the bytes. For "a.txt" holding "alpha" that is 4 + 6 + 4 + 5 = 19 bytes, which
// is why a second record starts at offset 19. Fewer records counted than held is accepted, and
// only the counted ones are read.
TEST_F(SourcesTest, DamagedHandoverBlocksAreRefused) {
  const std::string good = test::HandoverRecordBytes("a.txt", "alpha");
  struct Row {
    const char* label;
    std::string block;
    uint32_t count;
    int result;
    size_t records;
    const char* reason;  // of a refused block: the record, its offset, the field
  } rows[] = {
      {"well formed", good + test::HandoverRecordBytes("b.txt", "beta"), 2, 0, 2, ""},
      {"fewer records counted than held", good + test::HandoverRecordBytes("b.txt", "beta"), 1, 0, 1, ""},
      {"more records counted than held", good, 2, -1, 0, "record 1 at offset 19: cut short"},
      {"cut inside a name length", good + std::string("\x06\x00", 2), 2, -1, 0, "record 1 at offset 19: cut short"},
      {"cut inside a name", good.substr(0, 7), 1, -1, 0,
       "record 0 at offset 0: its name runs past the end of the block"},
      {"cut inside a size", good.substr(0, 4 + 6 + 2), 1, -1, 0,
       "record 0 at offset 0: its size runs past the end of the block"},
      {"cut inside the bytes", good.substr(0, good.size() - 1), 1, -1, 0,
       "record 0 at offset 0: its 5 bytes run past the end of the block"},
      {"name length 0", test::Le32Bytes(0) + test::Le32Bytes(0), 1, -1, 0, "record 0 at offset 0: name length 0"},
      {"name without its NUL", test::Le32Bytes(5) + "a.txt" + test::Le32Bytes(0), 1, -1, 0,
       "record 0 at offset 0: its name does not end in a NUL"},
      {"NUL inside the name", test::Le32Bytes(6) + std::string("a\0txt\0", 6) + test::Le32Bytes(0), 1, -1, 0,
       "record 0 at offset 0: NUL inside its name"},
      {"name length beyond the block", test::Le32Bytes(0xFFFFFFFF) + "a.txt", 1, -1, 0,
       "record 0 at offset 0: its name runs past the end of the block"},
      {"size beyond the block", test::Le32Bytes(6) + std::string("a.txt\0", 6) + test::Le32Bytes(100) + "short", 1, -1,
       0, "record 0 at offset 0: its 100 bytes run past the end of the block"},
      {"size above the engine's limit", test::Le32Bytes(6) + std::string("a.txt\0", 6) + test::Le32Bytes(0x80000000), 1,
       -1, 0, "record 0 at offset 0: size 2147483648, above 2^31 - 1"},
      {"empty block, no records", "", 0, 0, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Handover({{"old.txt", "an earlier list"}});
    std::string reason;
    // On refusal, the reason names the record, its offset and the field at fault. It stays empty
    // on success.
    EXPECT_EQ(BuildHandoverList(std::vector<uint8_t>(row.block.begin(), row.block.end()), row.count, &reason),
              row.result);
    EXPECT_EQ(reason, row.reason);
    EXPECT_EQ(Storage().handover.size(), row.records);
    FileLocator loc;
    EXPECT_EQ(LocateFile(loc, "old.txt", false), 0) << "a new list replaces the old one, even when refused";
    if (row.records > 0) {
      EXPECT_EQ(Load("a.txt"), "alpha");
    }
  }
}

// ------------------------------------------------------------ appended data

TEST_F(SourcesTest, ArchiveAppendedToTheProgram) {
  // Each damage kind corrupts one part of the header written after the program's ELF image, or
  // leaves the archive off entirely.
  enum Damage { kNone, kNotAppended, kBadMarker, kOffsetAtEnd, kOffsetFarOutside };
  struct Row {
    const char* label;
    Damage damage;
    bool found;
  } rows[] = {
      {"appended", kNone, true},
      {"nothing appended: length equals the image size", kNotAppended, false},
      {"bad marker", kBadMarker, false},
      {"archive offset at the end of the file", kOffsetAtEnd, false},
      {"archive offset far outside the file", kOffsetFarOutside, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    test::TempFolder folder;
    test::ScopedGameFolder game(folder.path());
    const std::string program = folder.path() + "game";
    // The real program is copied so that ElfImageSize has an ELF image to measure.
    std::filesystem::copy_file(test::ProgramPath("orvane"), program);
    const std::string archive = test::WriteFileAt(folder.path(), "build/appended.pak",
                                                  test::BuildPackImage({Stored("ovbin\\ovc.obn", "appended")}).bytes);
    // A loose copy and an archive beside the program: both ignored while the
    // appended archive is in force.
    test::WriteFileAt(folder.path(), "ovbin/ovc.obn", "loose");
    test::WriteFileAt(folder.path(), "beside.opf", test::BuildPackImage({Stored("beside.bin", "beside")}).bytes);

    const uint64_t image = ElfImageSize(program);
    ASSERT_GT(image, 0u);
    if (row.damage != kNotAppended) {
      std::string error;
      ASSERT_EQ(AppendArchive(archive, program, &error), 0) << error;
    }
    // A program with an archive appended is its image plus APPENDED_HEADER_SIZE plus the archive's
    // bytes. Without one, it is just its image.
    ASSERT_EQ(std::filesystem::file_size(program),
              row.damage == kNotAppended ? image : image + APPENDED_HEADER_SIZE + std::filesystem::file_size(archive));
    {
      platform::File f;
      ASSERT_TRUE(f.OpenReadWrite(program));
      uint8_t v[4];
      const uint64_t size = std::filesystem::file_size(program);
      if (row.damage == kBadMarker) {
        // Overwrites a byte within the header's first four bytes, the part checked as the marker.
        ASSERT_TRUE(f.WriteAt(image + 3, "X", 1));
      }
      if (row.damage == kOffsetAtEnd) {
        // The 32-bit field at image + 4 counts from the image's end. Storing size - image
        // therefore points exactly at the end of the file.
        StoreLe32(v, static_cast<uint32_t>(size - image));
        ASSERT_TRUE(f.WriteAt(image + 4, v, 4));
      }
      if (row.damage == kOffsetFarOutside) {
        StoreLe32(v, 0xFFFFFFF0u);
        ASSERT_TRUE(f.WriteAt(image + 4, v, 4));
      }
    }

    Runtime().ModulePath = program;
    // Detection returns 1 when the appended archive is valid. It also sets both AppendedData and
    // ReleaseLayout.
    EXPECT_EQ(DetectProgramAppendedData(program), row.found ? 1 : 0);
    EXPECT_EQ(Runtime().AppendedData, row.found);
    EXPECT_EQ(Runtime().ReleaseLayout, row.found);
    // Both loose-first switches are on. Even so, a valid appended archive is the only archive
    // mounted and beats the loose copy, so beside.opf stays unread. When detection fails, the
    // loose copy and beside.opf answer instead.
    Storage().LooseFirstDev = Storage().LooseFirstRelease = 1;
    ASSERT_EQ(MountPackArchives(), 0);
    if (row.found) {
      EXPECT_EQ(Storage().archives.size(), 1u);
      EXPECT_EQ(Load("ovbin\\ovc.obn"), "appended");
      EXPECT_EQ(Load("beside.bin"), "<failed -1>");
    } else {
      EXPECT_EQ(Load("ovbin\\ovc.obn"), "loose");
      EXPECT_EQ(Load("beside.bin"), "beside");
    }
  }
}

}  // namespace
}  // namespace orv
