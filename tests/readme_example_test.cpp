// The README's example title, taken from its fenced blocks as they stand,
// builds with orvane-asm and runs in the engine without a report: the
// README cannot drift from what the tools accept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace orv {
namespace {

struct Block {
  std::string file;  // from the block's first line, "// FILE"
  std::string text;
};

// The fenced blocks of markdown whose first line names a source file.
std::vector<Block> SourceBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  bool inside = false;
  Block current;
  bool first = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inside && !current.file.empty()) blocks.push_back(current);
      inside = !inside;
      current = {};
      first = true;
      continue;
    }
    if (!inside) continue;
    if (first) {
      first = false;
      const std::string prefix = "// ";
      if (line.rfind(prefix, 0) == 0 && line.find(' ', prefix.size()) == std::string::npos) {
        current.file = line.substr(prefix.size());
        continue;
      }
    }
    current.text += line + "\n";
  }
  return blocks;
}

TEST(ReadmeExample, TheExampleTitleBuildsAndRuns) {
  const std::string readme = test::ReadFile(std::string(ORVANE_SOURCE_DIR) + "/README.md");
  const std::vector<Block> blocks = SourceBlocks(readme);
  test::TempFolder t;
  bool script = false;
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.file);
    ASSERT_EQ(b.file.find(".."), std::string::npos);
    t.Write("src/" + b.file, b.text);
    script = script || b.file.rfind("scripts/", 0) == 0;
  }
  ASSERT_TRUE(script) << "the README shows no script block beginning with its file name";

  test::RunResult built = test::RunProgram(test::ProgramPath("orvane-asm"), {t.path() + "src", t.path() + "game"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  test::RunResult ran = test::RunProgram(test::ProgramPath("orvane"), {"--game", t.path() + "game", "--headless",
                                                                       "--virtual-clock", "--max-frames", "30"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
}

}  // namespace
}  // namespace orv
