// Every program's --help and --version against the program itself: the help
// names the program, lists each documented option and command, and each
// option it lists is one the program takes.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace orv {
namespace {

using test::ProgramPath;
using test::RunProgram;
using test::RunResult;

struct ProgramRow {
  const char* program;
  // The options and commands of the programs' documented command lines.
  std::vector<std::string> documented;
  // Arguments that make an accepted option end the run at once (an empty
  // game folder, too few operands): an option goes in front of them, with
  // "1" after it as its value or as one more operand.
  std::vector<std::string> around;
  // What the help must not show.
  std::vector<std::string> absent;
};

TEST(ProgramHelp, EachProgramsHelpMatchesWhatItTakes) {
  test::TempFolder empty;
  const std::vector<std::string> engineDocumented = {"--game",       "--headless",   "--virtual-clock", "--max-frames",
                                                     "--screenshot", "--script-key", "--help",          "--version"};
  const ProgramRow kRows[] = {
      {"orvane", engineDocumented, {"--headless", "--game", empty.path()}, {}},
      {"orvane-wide", engineDocumented, {"--headless", "--game", empty.path()}, {"usage: orvane "}},
      {"orvane-pack",
       {"create", "list", "extract", "verify", "append", "--store", "--compress", "--level", "--no-repair", "--help",
        "--version"},
       {"create"},
       {}},
      {"orvane-asm",
       {"SRC OUT", "--disassemble", "--no-pack", "--script-key", "--help", "--version"},
       {},
       // Slots and arguments nothing is bound to, and the one-letter kind names.
       {"Unused", " unused", "/i", "/t", "/r"}},
      {"orvane-config",
       {"show", "set NAME=VALUE", "save-folder MODE", "reset", "--game", "--help", "--version"},
       {},
       {}},
  };
  for (const ProgramRow& row : kRows) {
    SCOPED_TRACE(row.program);
    const std::string path = ProgramPath(row.program);
    RunResult help = RunProgram(path, {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + row.program + " ", 0), 0u) << help.out.substr(0, 80);
    for (const std::string& d : row.documented) EXPECT_NE(help.out.find(d), std::string::npos) << "help lacks " << d;
    for (const std::string& a : row.absent) EXPECT_EQ(help.out.find(a), std::string::npos) << "help shows " << a;

    RunResult version = RunProgram(path, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(row.program) + " " + ORVANE_VERSION_TEXT + "\n");
    EXPECT_EQ(version.err, "");

    std::set<std::string> listed;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
      listed.insert(it->str());
    EXPECT_FALSE(listed.empty());
    // --help and --version stand alone, and were run so above.
    listed.erase("--help");
    listed.erase("--version");
    for (const std::string& o : listed) {
      std::vector<std::string> args = row.around;
      args.insert(args.begin() + (args.empty() ? 0 : 1), {o, "1"});
      RunResult r = RunProgram(path, args);
      EXPECT_EQ(r.err.find("unknown"), std::string::npos) << o << ": " << r.err;
    }
  }
}

}  // namespace
}  // namespace orv
