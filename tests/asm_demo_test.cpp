// The demo title through the assembler's command line: built from source,
// disassembled from its pack, and built again to the same compiled files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace orv {
namespace {

TEST(AsmDemo, PackedTitleDisassemblesAndRebuildsToTheSameBytes) {
  test::TempFolder work;
  std::string demoSource = std::string(ORVANE_SOURCE_DIR) + "/demo/src";
  std::string asmProgram = test::ProgramPath("orvane-asm");
  auto built = test::RunProgram(asmProgram, {demoSource, work.path() + "built"});
  ASSERT_EQ(built.status, 0) << built.err;

  // Only the pack: the compiled files must come out of it.
  std::filesystem::create_directories(work.path() + "packonly");
  std::filesystem::copy_file(work.path() + "built/demo.opf", work.path() + "packonly/demo.opf");
  auto dis = test::RunProgram(asmProgram, {"--disassemble", work.path() + "packonly", work.path() + "src"});
  ASSERT_EQ(dis.status, 0) << dis.err;
  auto again = test::RunProgram(asmProgram, {"--no-pack", work.path() + "src", work.path() + "again"});
  ASSERT_EQ(again.status, 0) << again.err;

  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(work.path() + "built/ovbin")) {
    std::string name = e.path().filename().string();
    EXPECT_EQ(test::ReadFile(e.path().string()), test::ReadFile(work.path() + "again/ovbin/" + name)) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 8);  // ovc ovcfg ove ovl ovt ovt00000 ovt_list ovv
}

TEST(AsmDemo, NoCompiledFilesIsAClearError) {
  test::TempFolder empty;
  auto r = test::RunProgram(test::ProgramPath("orvane-asm"), {"--disassemble", empty.path(), empty.path() + "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no ovbin folder and no pack archive"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orv
