// Tests of the title assembler: the layout of compiled statements, the
// assemble -> disassemble -> assemble round trip over tests/asm_corpus, the
// compile errors with their FILE:LINE, and the program's folder output and
// its errors for folders it cannot read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "format/expression_code.h"
#include "format/label_file_format.h"
#include "format/script_file_format.h"
#include "format/variable_file_format.h"
#include "persistence/config.h"
#include "tests/test_support.h"
#include "tools/asm/title_assembler.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;
using namespace orv::assembler;

// Every compile, parse and disassemble in these tests uses this key. The byte check below XORs
// each plain byte with kKey[(k - sectionStart) % 4], so the key is used four bytes at a time.
const ScriptKey kKey = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);

// Reads in binary mode so that line endings and any leading mark reach the assembler byte for
// byte.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TitleSources Corpus() {
  fs::path root = fs::path(ORVANE_SOURCE_DIR) / "tests" / "asm_corpus";
  TitleSources src;
  src.hasConfig = true;
  src.config.text = ReadText(root / "title.cfg");
  src.hasGlobals = true;
  src.globals.text = ReadText(root / "globals.ovs");
  // Only direct children are read, in whatever order the directory gives them.
  for (const auto& e : fs::directory_iterator(root / "scripts"))
    src.scripts.push_back({"scripts/" + e.path().filename().string(), ReadText(e.path())});
  return src;
}

// Returns a title with one script, scripts/main.ovs, and hasConfig and hasGlobals left at their
// defaults.
TitleSources OneScript(const std::string& text) {
  TitleSources src;
  src.scripts.push_back({"scripts/main.ovs", text});
  return src;
}

// Copying into a std::map sorts the outputs by name, so whole results compare equal whatever order
// r.files holds. at() on a name the compiler did not produce throws, which fails the test.
std::map<std::string, std::vector<uint8_t>> Files(const CompileResult& r) { return {r.files.begin(), r.files.end()}; }

// The parse status is only an EXPECT, so on failure the test goes on with whatever ParseScriptFile
// left in f.
ScriptFile ParsedScript(const CompileResult& r, const std::string& name) {
  auto files = Files(r);
  ScriptFile f;
  const auto& b = files.at(name);
  EXPECT_EQ(ParseScriptFile(b.data(), b.size(), kKey, &f), FORMAT_OK);
  return f;
}

// The header is 32 bytes and the four sections total 4 + 12 + 4 + 4 = 24, which gives the 56 bytes
// checked below. The version 555 is 0x022B, stored low byte first as 0x2B, 2.
TEST(AsmCompile, TinyScriptHasTheHandCheckedBytes) {
  CompileResult r;
  std::string error;
  ASSERT_EQ(CompileTitle(OneScript("label SYSTEM_START\nWait frames=1\n"), kKey, &r, &error), 0) << error;
  const auto files = Files(r);
  const std::vector<uint8_t>& b = files.at("ovbin/ovt00000.obn");
  // Header: tag, version 555, 1 instruction, sections of 4, 12, 4 and 4 bytes.
  const uint8_t header[32] = {'O', 'V', 'T', 'S', 0x2B, 2, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                              12,  0,   0,   0,   4,    0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  // Sections before the key: Wait (slot 104) with 1 argument; descriptor
  // {argument 0, type 1, operator 0, length 4, offset 0}; "B" 1; line 2.
  const uint8_t plain[24] = {104, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, EXPR_INT8, 1, 0, 1, 2, 0, 0, 0};
  // These are the running sums of the section sizes 4, 12, 4 and 4. The key restarts at each
  // section's start: plain byte 5 is the second byte of the descriptor section, so it is XORed
  // with kKey[1].
  const uint32_t sectionStart[4] = {0, 4, 16, 20};
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 32), std::vector<uint8_t>(header, header + 32));
  for (int s = 0; s < 4; ++s) {
    // The last section ends at 24, the total of the plain sections.
    uint32_t end = s < 3 ? sectionStart[s + 1] : 24;
    for (uint32_t k = sectionStart[s]; k < end; ++k)
      EXPECT_EQ(b[32 + k], plain[k] ^ kKey[(k - sectionStart[s]) % 4]) << "section " << s << " byte " << k;
  }
  // ParseLabelFile takes no key. A label emits no instruction, so SYSTEM_START points at the Wait,
  // instruction 0.
  LabelFile labels;
  const auto& lb = files.at("ovbin/ovl.obn");
  ASSERT_EQ(ParseLabelFile(lb.data(), lb.size(), &labels), FORMAT_OK);
  ASSERT_EQ(labels.labels.size(), 1u);
  EXPECT_EQ(labels.labels[0].name, "SYSTEM_START");
  EXPECT_EQ(labels.labels[0].instructionIndex, 0);
}

// With no order given, the image and sound orders take the listed defaults. A given list fills the
// slots in the order written and zeroes the rest: "sound_order = 2 1" gives {2, 1, 0, 0}.
TEST(AsmCompile, SearchOrdersDefaultToEveryKindAndCanBeGiven) {
  const struct {
    const char* config;
    std::vector<uint8_t> images, sounds;
  } cases[] = {
      {"", {1, 6, 3, 2, 4, 5, 0, 0}, {1, 2, 0, 0}},
      {"image_order = 2\nsound_order = 2 1\n", {2, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    TitleSources src = OneScript("label SYSTEM_START\nWait frames=1\n");
    src.hasConfig = true;
    // Each case starts from a config holding a title, then appends the order lines under test.
    src.config.text = std::string("title = \"t\"\n") + c.config;
    CompileResult r;
    std::string error;
    ASSERT_EQ(CompileTitle(src, kKey, &r, &error), 0) << error;
    const auto files = Files(r);
    const auto& b = files.at("ovbin/ovcfg.obn");
    CompiledConfig cfg;
    // This parser reports success as 0, not FORMAT_OK.
    ASSERT_EQ(ParseCompiledConfig(b.data(), b.size(), &cfg), 0) << c.config;
    EXPECT_EQ(std::vector<uint8_t>(cfg.imageOrder, cfg.imageOrder + 8), c.images) << c.config;
    EXPECT_EQ(std::vector<uint8_t>(cfg.soundOrder, cfg.soundOrder + 4), c.sounds) << c.config;
  }
}

// The instruction numbers in the source comments are indices into f.instructions. The label and
// the int declaration emit none. An elif or else emits a BlockExit for the branch before it and a
// BlockElse of its own.
TEST(AsmCompile, ControlFlowJumpsAndCallWordFollowTheInterpreter) {
  CompileResult r;
  std::string error;
  const char* src =
      "label SYSTEM_START\n"                        // 1
      "int n = 0\n"                                 // 2
      "if n == 1\n"                                 // 3  #0 BlockBegin
      "  n = 2\n"                                   // 4  #1
      "elif n == 2\n"                               // 5  #2 BlockExit, #3 BlockElse
      "  n = 3\n"                                   // 6  #4
      "else\n"                                      // 7  #5 BlockExit, #6 BlockElse
      "end\n"                                       // 8  #7 BlockEnd
      "repeat 2\n"                                  // 9  #8 RepeatBegin
      "  label inner\n"                             // 10
      "  break\n"                                   // 11 #9 RepeatBreak
      "end\n"                                       // 12 #10 RepeatEnd
      "call SYSTEM_START(1, 2, 0.5, \"t\") -> n\n"  // 13 #11 Call, #12 Assign
      "return 1, 2.0\n";                            // 14 #13 Return
  ASSERT_EQ(CompileTitle(OneScript(src), kKey, &r, &error), 0) << error;
  ScriptFile f = ParsedScript(r, "ovbin/ovt00000.obn");
  std::vector<uint8_t> slots;
  for (const auto& i : f.instructions) slots.push_back(i.commandSlot);
  // Read with the numbering above: BlockBegin is 44, Assign 53, BlockExit 45, BlockElse 11,
  // BlockEnd 48, RepeatBegin 55, RepeatBreak 56, RepeatEnd 58, Call 43 and Return 79.
  EXPECT_EQ(slots, (std::vector<uint8_t>{44, 53, 45, 11, 53, 45, 11, 48, 55, 56, 58, 43, 53, 79}));
  EXPECT_EQ(f.lines, (std::vector<int32_t>{3, 4, 5, 5, 6, 7, 7, 8, 9, 11, 12, 13, 13, 14}));
  // BlockBegin: next branch #3, end #7; the elif's next branch is the else (#6).
  EXPECT_EQ(f.arguments[1].expressionLength, 3u);
  // Instruction #0's arguments come first in f.arguments. Its jump targets sit in expressionLength
  // as instruction indices: argument 1 holds 3 and argument 2 holds 7.
  EXPECT_EQ(f.arguments[2].expressionLength, 7u);
  // Arguments of all instructions lie back to back in instruction order. Summing the counts of #0
  // to #2 therefore gives the index of the first argument of #3, the elif's BlockElse.
  size_t d = 0;
  for (size_t i = 0; i < 3; ++i) d += f.instructions[i].argumentCount;
  EXPECT_EQ(f.arguments[d + 1].argumentNumber, 1);
  EXPECT_EQ(f.arguments[d + 1].expressionLength, 6u);
  // The repeat's end target is its RepeatEnd (#10); the else has no arguments.
  EXPECT_EQ(f.instructions[6].argumentCount, 0);
  // Same walk as above, this time to the first argument of #8, the RepeatBegin. Its argument 1
  // holds the RepeatEnd's index, 10.
  d = 0;
  for (size_t i = 0; i < 8; ++i) d += f.instructions[i].argumentCount;
  EXPECT_EQ(f.arguments[d + 1].expressionLength, 10u);
  // Call: 2 integers (bits 3-7), 1 real (bits 0-2 x 4 + bits 14-15), 1 text (bits 9-13).
  EXPECT_EQ(f.instructions[11].extraWord, (2 << 3) | (1 << 9) | (1 << 14));
  // Return 1, 2.0 has one integer and one real: 8 + 16384 = 16392.
  EXPECT_EQ(f.instructions[13].extraWord, (1 << 3) | (1 << 14));
  // Sums the counts of #0 to #10 to find the Call's first argument.
  d = 0;
  for (size_t i = 0; i < 11; ++i) d += f.instructions[i].argumentCount;
  std::vector<int> numbers, types;
  for (int k = 0; k < f.instructions[11].argumentCount; ++k) {
    numbers.push_back(f.arguments[d + k].argumentNumber);
    types.push_back(f.arguments[d + k].expressionType);
  }
  // Argument 0 has type 3, as the text value does. The integers get numbers 1 and 2 with type 1,
  // the real gets 17 with type 2, and the text gets 33.
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 17, 33}));
  EXPECT_EQ(types, (std::vector<int>{3, 1, 1, 2, 3}));
  const auto files = Files(r);
  LabelFile labels;
  const auto& lb = files.at("ovbin/ovl.obn");
  ASSERT_EQ(ParseLabelFile(lb.data(), lb.size(), &labels), FORMAT_OK);
  // "inner" binds to the next instruction, the break at #9. It sits one repeat deep, and at block
  // depth 0 because the if closed before the repeat.
  for (const auto& l : labels.labels)
    if (l.name == "inner") {
      EXPECT_EQ(l.instructionIndex, 9);
      EXPECT_EQ(l.repeatDepth, 1);
      EXPECT_EQ(l.blockDepth, 0);
    }
  // Only n is declared, so it is the only definition: script scope, number 1000.
  VariableFile vars;
  const auto& vb = files.at("ovbin/ovv.obn");
  ASSERT_EQ(ParseVariableFile(vb.data(), vb.size(), &vars), FORMAT_OK);
  ASSERT_EQ(vars.definitions.size(), 1u);
  EXPECT_EQ(vars.definitions[0].scope, SCOPE_SCRIPT);
  EXPECT_EQ(vars.definitions[0].variableNumber, 1000);
}

// Compiles the corpus, disassembles it back to sources from that output alone, compiles again, and
// requires the same file names with identical bytes.
TEST(AsmRoundTrip, CorpusAssemblesDisassemblesAndAssemblesToTheSameBytes) {
  CompileResult first;
  std::string error;
  ASSERT_EQ(CompileTitle(Corpus(), kKey, &first, &error), 0) << error;
  auto files = Files(first);
  TitleSources back;
  std::string notes;
  ASSERT_EQ(DisassembleTitle(
                [&](const std::string& name, std::vector<uint8_t>* b) {
                  auto it = files.find(name);
                  if (it == files.end()) return false;
                  *b = it->second;
                  return true;
                },
                kKey, &back, &notes, &error),
            0)
      << error;
  // An empty notes string means the disassembler reported nothing while rebuilding the sources.
  EXPECT_EQ(notes, "");
  CompileResult second;
  ASSERT_EQ(CompileTitle(back, kKey, &second, &error), 0) << error;
  EXPECT_EQ(Files(second), files);
}

// Each source must fail with status 1 and an error beginning with the expected text. Cases that
// give only "file:line: " pin the position but not the wording.
TEST(AsmErrors, EachFaultNamesItsFileAndLine) {
  const std::string big(5000, 'a');
  std::string many = "label SYSTEM_START\nLayer";
  // This gives one Layer line with arguments @0=1 through @99=1, which is 100 arguments, one over
  // the 99 allowed.
  for (int i = 0; i < 100; ++i) many += " @" + std::to_string(i) + "=1";
  std::string manyParams = "label SYSTEM_START\ncall SYSTEM_START(";
  // Builds "1,1,...,1" with 17 integer values, one over the 16 allowed.
  for (int i = 0; i < 17; ++i) manyParams += (i ? ",1" : "1");
  manyParams += ")\n";
  std::string deep = "label SYSTEM_START\n";
  for (int i = 0; i < 64; ++i) deep += "if 1\n";
  const struct {
    std::string source;
    std::string expected;
  } kCases[] = {
      {"label SYSTEM_START\nNoSuchCommand x=1\n", "scripts/main.ovs:2: unknown statement or command"},
      {"label SYSTEM_START\nLayer colour=1\n", "scripts/main.ovs:2: command Layer has no argument 'colour'"},
      {"label SYSTEM_START\nLayer x=1 X=2\n", "scripts/main.ovs:2: argument 'X' given twice"},
      {"label SYSTEM_START\nx = 1\n", "scripts/main.ovs:2: "},
      {"label SYSTEM_START\nif 1\n", "scripts/main.ovs:2: 'if' without 'end'"},
      {"label SYSTEM_START\nend\n", "scripts/main.ovs:2: 'end' without 'if' or 'repeat'"},
      {"label SYSTEM_START\nelse\n", "scripts/main.ovs:2: 'else' without 'if'"},
      {"label SYSTEM_START\nif 1\nelse\nelse\nend\n", "scripts/main.ovs:4: 'else' after 'else'"},
      {"label SYSTEM_START\nbreak\n", "scripts/main.ovs:2: 'break' outside 'repeat'"},
      {"label SYSTEM_START\ngoto nowhere\n", "scripts/main.ovs:2: no label 'nowhere' in the title"},
      {"label SYSTEM_START\nlabel SYSTEM_START\n", "scripts/main.ovs:2: label 'SYSTEM_START' already defined"},
      {"label SYSTEM_START\nint a = 1\nint a = 2\n", "scripts/main.ovs:3: 'a' is already declared"},
      {"label SYSTEM_START\nint a = 1 + 2\n", "scripts/main.ovs:2: the initial value must be one number literal"},
      {"label SYSTEM_START\nint a[1,2,3,4,5,6,7,8,9] = 0\n", "scripts/main.ovs:2: more than 8 dimensions"},
      {"label SYSTEM_START\nText text=\"" + big + "\"\n", "scripts/main.ovs:2: "},
      {many, "scripts/main.ovs:2: more than 99 arguments"},
      {manyParams, "scripts/main.ovs:2: more than 16 integer values"},
      {deep, "scripts/main.ovs:65: blocks nested deeper than 63"},
      {"label SYSTEM_START\nint @65535 a = 0\nint b = 0\n", "scripts/main.ovs:3: more than 65535 variables"},
      {"Wait frames=1\n", "title.cfg:1: the title has no label SYSTEM_START"},
      {"label SYSTEM_START\n\xff\n", "scripts/main.ovs:2: the source is not valid UTF-8"},
      {"label SYSTEM_START\nint d = 0\ncall SYSTEM_START(1) d\n",
       "scripts/main.ovs:3: expected '->' before the result variables, found 'd'"},
      {"label SYSTEM_START\ntext t = \"\xF0\x9F\x98\x80\"\n",
       "scripts/main.ovs:2: the character '\xF0\x9F\x98\x80' has no Shift-JIS (CP932) form"},
  };
  for (const auto& c : kCases) {
    CompileResult r;
    std::string error;
    EXPECT_EQ(CompileTitle(OneScript(c.source), kKey, &r, &error), 1) << c.expected;
    // substr on a shorter error returns the whole error, which then cannot match, so short errors
    // fail too.
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << "got: " << error;
  }
}

// The first fault is the second width line, whose value is not a number. The second is a script
// line naming a file absent from the sources; that error text is checked in full.
TEST(AsmErrors, ConfigFaultsNameTheConfigLine) {
  TitleSources src = OneScript("label SYSTEM_START\n");
  src.hasConfig = true;
  src.config.text = "width = 640\nwidth = lots\n";
  CompileResult r;
  std::string error;
  EXPECT_EQ(CompileTitle(src, kKey, &r, &error), 1);
  EXPECT_EQ(error.substr(0, 12), "title.cfg:2:");
  src.config.text = "script missing.ovs\n";
  EXPECT_EQ(CompileTitle(src, kKey, &r, &error), 1);
  EXPECT_EQ(error, "title.cfg:1: no source scripts/missing.ovs");
}

TEST(AsmProgram, BuildsLooseFilesAndThePackFromAFolder) {
  // The process id keeps concurrent test binaries apart. remove_all clears anything left by an
  // earlier run with the same id.
  fs::path tmp = fs::temp_directory_path() / ("orvane_asm_test_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "src" / "scripts");
  fs::create_directories(tmp / "src" / "assets" / "cg");
  std::ofstream(tmp / "src" / "scripts" / "main.ovs") << "label SYSTEM_START\nWait frames=1\n";
  std::ofstream(tmp / "src" / "title.cfg") << "pack = \"game.opf\"\ntitle = \"T\"\n";
  std::ofstream(tmp / "src" / "assets" / "cg" / "bg.png") << "png";
  std::string src = (tmp / "src").string(), out = (tmp / "out").string(), loose = (tmp / "loose").string();
  std::vector<std::string> a1 = {"orvane-asm", src, out};
  std::vector<std::string> a2 = {"orvane-asm", "--no-pack", src, loose};
  // AssemblerMain runs in-process. It needs mutable char* pointers, so the strings are taken by
  // non-const reference and must outlive the call.
  auto run = [](std::vector<std::string>& a) {
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    return AssemblerMain(static_cast<int>(argv.size()), argv.data());
  };
  // The packed build writes the pack named by the config's pack line, writes ovbin/ovt00000.obn
  // beside it, and leaves no entry whose name starts with .orvane-asm-stage.
  EXPECT_EQ(run(a1), 0);
  EXPECT_TRUE(fs::exists(tmp / "out" / "game.opf"));
  EXPECT_TRUE(fs::exists(tmp / "out" / "ovbin" / "ovt00000.obn"));
  EXPECT_TRUE(test::NamesStartingWith((tmp / "out").string(), ".orvane-asm-stage").empty());
  // With --no-pack, assets/cg/bg.png lands at loose/cg/bg.png, without the assets folder, and all
  // seven tables are written as loose files.
  EXPECT_EQ(run(a2), 0);
  EXPECT_TRUE(fs::exists(tmp / "loose" / "cg" / "bg.png"));
  for (const char* f : {"ovc", "ovt", "ovt_list", "ovl", "ovv", "ove", "ovcfg"})
    EXPECT_TRUE(fs::exists(tmp / "loose" / "ovbin" / (std::string(f) + ".obn"))) << f;
  fs::remove_all(tmp);
}

// A link loop among the scripts is an error naming the path, with exit
// status 1, as for any file that cannot be read; the program never aborts.
TEST(AsmProgram, LinkLoopsUnderScriptsAreToolErrors) {
  // Each row makes symbolic links under scripts/ that never reach a file. The run must end with
  // status 1 and an error that names the path.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target, under scripts/
    std::string named;
  } kRows[] = {
      {"a link to itself", {{"loop.ovs", "loop.ovs"}}, "scripts/loop.ovs"},
      {"two links to each other in a subfolder", {{"sub/a.ovs", "b.ovs"}, {"sub/b.ovs", "a.ovs"}}, "scripts/sub/"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    test::TempFolder t;
    t.Write("src/scripts/main.ovs", "label SYSTEM_START\nWait frames=1\n");
    for (const auto& [link, target] : row.links) {
      // The parent folder must exist before a link in sub/ can be made. A relative target resolves
      // from the link's own folder, so "b.ovs" in sub/a.ovs means sub/b.ovs.
      fs::create_directories(fs::path(t.path() + "src/scripts/" + link).parent_path());
      fs::create_symlink(target, t.path() + "src/scripts/" + link);
    }
    // Runs the built program as a child process with packing on, so the exit status and stderr are
    // seen as a user sees them.
    test::RunResult r = test::RunProgram(test::ProgramPath("orvane-asm"), {t.path() + "src", t.path() + "out"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The two-link row names only the folder, since either link may be the one reported.
    EXPECT_NE(r.err.find("cannot read " + row.named), std::string::npos) << r.err;
  }
}

// Editors on some systems start a UTF-8 file with a byte-order mark: in
// any source file the assembler reads it is skipped, and it counts for no
// line or column.
TEST(AsmProgram, AByteOrderMarkStartingASourceIsSkipped) {
  // The first three rows put the mark on one file each, and the last puts it on all three. That
  // row also writes its label as *SYSTEM_START, which must compile too.
  const std::string kBom = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string config, globals, script;
  } kRows[] = {
      {"script", "title = \"T\"\n", "int g = 0\n", kBom + "label SYSTEM_START\nWait frames=1\n"},
      {"title.cfg", kBom + "title = \"T\"\n", "int g = 0\n", "label SYSTEM_START\nWait frames=1\n"},
      {"globals.ovs", "title = \"T\"\n", kBom + "int g = 0\n", "label SYSTEM_START\nWait frames=1\n"},
      {"every file", kBom + "title = \"T\"\n", kBom + "int g = 0\n", kBom + "*SYSTEM_START\nWait frames=1\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    test::TempFolder t;
    t.Write("src/title.cfg", row.config);
    t.Write("src/globals.ovs", row.globals);
    t.Write("src/scripts/main.ovs", row.script);
    test::RunResult r =
        test::RunProgram(test::ProgramPath("orvane-asm"), {"--no-pack", t.path() + "src", t.path() + "out"});
    // Status 0 with empty stderr means the mark caused neither an error nor any message.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  // A mark anywhere but at the start is still a character of the text.
  test::TempFolder t;
  t.Write("src/scripts/main.ovs", "label SYSTEM_START\n" + kBom + "Wait frames=1\n");
  test::RunResult r = test::RunProgram(test::ProgramPath("orvane-asm"), {t.path() + "src", t.path() + "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("scripts/main.ovs:2: "), std::string::npos) << r.err;
}

}  // namespace
