// The byte formats of the script machine's compiled files (ovt.obn,
// ovt_list.obn, ovt%05d.obn, ovl.obn, ovv.obn) and of ovsfs.dat: each writer
// against a fixture written out field by field, round trips, damaged inputs
// each parser must refuse, and records each writer must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/hash.h"
#include "format/expression_code.h"
#include "format/label_file_format.h"
#include "format/save_folder_file.h"
#include "format/script_file_format.h"
#include "format/variable_file_format.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields one at a time, independently of the code under
// test, so each fixture reads like its layout.
class Fx {
 public:
  // Tag takes exactly four characters and does not stop at a NUL. Each wider writer is built from
  // two halves, low half first, which gives little-endian order.
  Fx& Tag(const char* t) { return Raw(std::string_view(t, 4)); }
  Fx& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Fx& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Fx& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // The cast keeps the two's complement bits, so -5 is written as FB FF FF FF.
  Fx& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Fx& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
  Fx& Raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Fx& Fill(size_t n, uint8_t v) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Bytes b;
};

// The default key, written out: CRC-32("orvane") = 0x0A95222A, high byte first.
constexpr uint8_t kOrvaneKey[4] = {0x0A, 0x95, 0x22, 0x2A};

// ---- Script key ----------------------------------------------------------------

TEST(ScriptKeyTest, BuiltFromTheCrcOfTheIdentifierHighByteFirst) {
  // The key is the identifier's CRC-32 with its bytes stored high byte first, not in memory order.
  EXPECT_EQ(Crc32(DEFAULT_SCRIPT_IDENTIFIER), 0x0A95222Au);
  EXPECT_EQ(BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER), (ScriptKey{0x0A, 0x95, 0x22, 0x2A}));
  // CRC-32("abc") = 0x352441C2, as CmdMath's CRC selector documents.
  EXPECT_EQ(BuildScriptKey("abc"), (ScriptKey{0x35, 0x24, 0x41, 0xC2}));
  EXPECT_EQ(BuildScriptKey(""), (ScriptKey{0, 0, 0, 0}));
}

TEST(ScriptKeyTest, FileNamesHaveFiveDigitsAtLeast) {
  // Numbers are zero-padded to five digits but never cut, so 123456 keeps all six digits. The path
  // separator is a backslash.
  EXPECT_EQ(ScriptFileName(7), "ovbin\\ovt00007.obn");
  EXPECT_EQ(ScriptFileName(99999), "ovbin\\ovt99999.obn");
  EXPECT_EQ(ScriptFileName(123456), "ovbin\\ovt123456.obn");
}

// ---- Numbered script file ---------------------------------------------------------

// A two-instruction script: goto "main"; assign variable 1000 += 5.
struct ScriptSections {
  // The header is kept plain and the sections separate so Scramble can restart the key at each
  // section.
  Bytes header, instructions, arguments, expressions, lines;
};

ScriptSections PlainScriptFixture() {
  // The header is eight 32-bit fields, 32 bytes in all. The four section lengths must agree with
  // the counts: 2 instructions give 8 bytes, and 3 descriptors of 12 bytes give 36.
  ScriptSections s;
  Fx h;
  h.Tag("OVTS");  // kind tag
  h.U32(555);     // version
  h.U32(2);       // instruction count I
  h.U32(8);       // instruction section: 2 x 4
  h.U32(36);      // argument section: 3 descriptors x 12
  h.U32(19);      // expression section: 9 + 6 + 4
  h.U32(8);       // line section: 2 x 4
  h.U32(0);       // not used
  s.header = h.b;
  Fx i;
  // An instruction is 4 bytes: a command slot, an argument count and a 16-bit extra word.
  i.U8(42).U8(1).U16(0);       // slot 42 (goto), 1 argument, extra word 0
  i.U8(53).U8(2).U16(0x1234);  // slot 53 (assign), 2 arguments, extra word 0x1234
  s.instructions = i.b;
  // The descriptors' offsets of 0, 9 and 15 and lengths of 9, 6 and 4 tile the 19-byte expression
  // section with no gaps.
  Fx a;                                         // argument number, not used, expression type, operator, length, offset
  a.U8(0).U8(0).U8(3).U8(0).U32(9).U32(0);      // goto: the label text
  a.U8(0).U8(0).U8(1).U8(1).U32(6).U32(9);      // assign: the target, operator 1 (add)
  a.U8(1).U8(0x5A).U8(1).U8(0).U32(4).U32(15);  // assign: the value
  s.arguments = a.b;
  Fx e;                                      // opcode, operand length, operand
  // Each record is 1 opcode byte, 2 length bytes and the operand, so 1 + 2 + 6 = 9, 1 + 2 + 3 = 6
  // and 1 + 2 + 1 = 4.
  e.U8(EXPR_TEXT).U16(6).Raw("\"main\"");    // text literal "main", delimiter '"'
  e.U8(EXPR_TARGET).U16(3).U8(0).U16(1000);  // assignment target: prefix 0, variable 1000
  e.U8(EXPR_INT8).U16(1).U8(5);              // the number 5
  s.expressions = e.b;
  // One signed line number per instruction; 40000 needs more than 16 bits, so it tests the full
  // 32-bit field.
  s.lines = Fx().I32(12).I32(40000).b;  // source line of each instruction
  return s;
}

// Each section XOR-ed from its own first byte with the key (independent of
// the code under test).
Bytes Scramble(const ScriptSections& s, const uint8_t key[4]) {
  // The header is copied as it is. Byte k of each section is XORed with key[k % 4], and k starts
  // again at 0 for every section.
  Bytes out = s.header;
  for (const Bytes* section : {&s.instructions, &s.arguments, &s.expressions, &s.lines})
    for (size_t k = 0; k < section->size(); ++k) out.push_back((*section)[k] ^ key[k % 4]);
  return out;
}

ScriptFile ExpectedScript() {
  ScriptFile f;
  // The expression section is kept as raw bytes, so the expected value reuses the fixture's bytes
  // unchanged.
  f.instructions = {{42, 1, 0}, {53, 2, 0x1234}};
  f.arguments = {{0, 0, 3, 0, 9, 0}, {0, 0, 1, 1, 6, 9}, {1, 0x5A, 1, 0, 4, 15}};
  f.expressions = PlainScriptFixture().expressions;
  f.lines = {12, 40000};
  return f;
}

TEST(ScriptFileTest, WriterMatchesTheFixtureAndParserReadsIt) {
  const Bytes golden = Scramble(PlainScriptFixture(), kOrvaneKey);
  // 32 header bytes plus 8 + 36 + 19 + 8 section bytes give 103.
  ASSERT_EQ(golden.size(), 103u);
  // Spot checks of the scrambling: each section restarts the key.
  // Sections: instructions at 32, arguments at 40, expressions at 76, lines at 95.
  EXPECT_EQ(golden[32], 42 ^ 0x0A);      // first instruction byte, key[0]
  EXPECT_EQ(golden[40], 0 ^ 0x0A);       // first argument byte, key[0] again
  // 76 + 18 = 94, and 18 % 4 = 2 selects key byte 0x22.
  EXPECT_EQ(golden[76 + 18], 5 ^ 0x22);  // expression byte 18 (the 5 of 'B'), key[18 mod 4]
  EXPECT_EQ(golden[95], 12 ^ 0x0A);      // first line byte: key[0], not key[63 mod 4]
  const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);

  std::vector<uint8_t> built;
  // The writer must give exactly the independently scrambled fixture.
  ASSERT_EQ(BuildScriptFile(ExpectedScript(), key, &built), FORMAT_OK);
  EXPECT_EQ(built, golden);

  ScriptFile parsed;
  std::string reason;
  // The parser's output type has equality, so the whole parsed file is compared with the expected
  // file at once.
  ASSERT_EQ(ParseScriptFile(golden.data(), golden.size(), key, &parsed, &reason), FORMAT_OK) << reason;
  EXPECT_EQ(parsed, ExpectedScript());

  // Trailing bytes are ignored.
  Bytes longer = golden;
  // Bytes after the last section are not part of any section and do not change the result.
  longer.push_back(0xEE);
  ASSERT_EQ(ParseScriptFile(longer.data(), longer.size(), key, &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, ExpectedScript());

  // Under another key the same bytes do not read as the same script.
  ScriptFile other;
  // Under another key, either the parse fails or its result differs; either outcome is accepted.
  EXPECT_FALSE(ParseScriptFile(golden.data(), golden.size(), BuildScriptKey("abc"), &other) == FORMAT_OK &&
               other == ExpectedScript());
}

TEST(ScriptFileTest, ExpressionOfStaysInsideTheSection) {
  const ScriptFile f = ExpectedScript();
  const uint8_t* code = nullptr;
  uint32_t length = 0;
  // For descriptor 2, at offset 15 with length 4, ExpressionOf points at the INT8 record; code[3]
  // is its operand after the opcode and the two length bytes.
  ASSERT_TRUE(ExpressionOf(f, f.arguments[2], &code, &length));
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(code[0], EXPR_INT8);
  EXPECT_EQ(code[3], 5);
  // An empty expression at offset 19 sits exactly at the end and is accepted, while one byte there
  // is refused. Offset 0xFFFFFFFF with length 2 sums to 1 in 32 bits and must still be refused, so
  // the bounds test cannot rely on a 32-bit sum.
  EXPECT_TRUE(ExpressionOf(f, {0, 0, 1, 0, 0, 19}, &code, &length));   // empty, at the end
  EXPECT_FALSE(ExpressionOf(f, {0, 0, 1, 0, 1, 19}, &code, &length));  // one byte past
  EXPECT_FALSE(ExpressionOf(f, {0, 0, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}, &code, &length));
  EXPECT_FALSE(ExpressionOf(f, {0, 0, 1, 0, 2, 0xFFFFFFFF}, &code, &length));  // wraps in 32 bits
}

TEST(ScriptFileTest, RoundTripOfAGeneratedScriptUnderAnotherKey) {
  // A fixed seed makes the generated script the same on every run. Argument counts stay below 100
  // and argument numbers below 128, the writer's limits tested further down.
  std::mt19937 rng(555);
  ScriptFile f;
  // The tag, version and unused word are set to values that are not the defaults, to show that the
  // header fields round trip.
  f.kindTag[3] = 'x';
  f.version = 123;
  f.unusedWord = 0xDEADBEEF;
  for (int i = 0; i < 300; ++i) {
    ScriptInstruction in{static_cast<uint8_t>(rng() % 121), static_cast<uint8_t>(rng() % 100),
                         static_cast<uint16_t>(rng())};
    f.instructions.push_back(in);
    for (int a = 0; a < in.argumentCount; ++a)
      f.arguments.push_back({static_cast<uint8_t>(rng() % 128), static_cast<uint8_t>(rng()),
                             static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint32_t>(rng()),
                             static_cast<uint32_t>(rng())});
    f.lines.push_back(static_cast<int32_t>(rng()));
  }
  // Descriptor offsets and lengths are random and need not fit these 1001 bytes. The round trip
  // still passes, so neither the writer nor the parser checks them; ExpressionOf does. The odd
  // length also ends the section partway through a key cycle.
  for (int i = 0; i < 1001; ++i) f.expressions.push_back(static_cast<uint8_t>(rng()));
  const ScriptKey key = BuildScriptKey("another title");
  Bytes b;
  ASSERT_EQ(BuildScriptFile(f, key, &b), FORMAT_OK);
  ScriptFile back;
  ASSERT_EQ(ParseScriptFile(b.data(), b.size(), key, &back), FORMAT_OK);
  EXPECT_EQ(back, f);

  ScriptFile empty;
  ASSERT_EQ(BuildScriptFile(empty, key, &b), FORMAT_OK);
  // A file with no instructions is only the header, with all four sections empty.
  EXPECT_EQ(b.size(), SCRIPT_FILE_HEADER_SIZE);
  ASSERT_EQ(ParseScriptFile(b.data(), b.size(), key, &back), FORMAT_OK);
  EXPECT_EQ(back, empty);
}

TEST(ScriptFileTest, DamagedImagesAreRefused) {
  const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  // Damage is applied to the plain sections before scrambling, so each edit changes the decoded
  // value. The header is never scrambled, so its bytes are edited directly.
  struct Case {
    const char* name;
    std::function<void(ScriptSections*)> damage;
    const char* reason;  // a part of the reason: the place and the value found
  };
  const Case cases[] = {
      {"instruction length not 4 I", [](ScriptSections* s) { s->header[12] = 12; },
       "offset 12: instruction section length 12, not 4 x 2"},
      {"line length not 4 I", [](ScriptSections* s) { s->header[24] = 4; }, "offset 24: line section length 4"},
      {"argument length not whole descriptors", [](ScriptSections* s) { s->header[16] = 35; },
       "offset 16: argument section length 35"},
      {"expression section past the end", [](ScriptSections* s) { s->header[20] = 20; },
       "offset 32: the sections take"},
      {"expression length 2^32 - 1", [](ScriptSections* s) { std::memset(&s->header[20], 0xFF, 4); },
       "offset 32: the sections take"},
      {"2^30 - 1 instructions, lengths consistent",
       [](ScriptSections* s) {
         // 0x3FFFFFFF instructions need 0xFFFFFFFC bytes at 4 bytes each, so the count and the
         // lengths agree. Summed in 32 bits, the lengths would wrap, and the parser must still
         // find that they run past the end.
         const uint8_t count[4] = {0xFF, 0xFF, 0xFF, 0x3F}, length[4] = {0xFC, 0xFF, 0xFF, 0xFF};
         std::memcpy(&s->header[8], count, 4);
         std::memcpy(&s->header[12], length, 4);
         std::memcpy(&s->header[24], length, 4);
       },
       "offset 32: the sections take"},
      {"100 arguments", [](ScriptSections* s) { s->instructions[1] = 100; },
       "instruction 0 at offset 32: 100 arguments"},
      {"counts name fewer descriptors", [](ScriptSections* s) { s->instructions[5] = 1; },
       "the instructions count 2 arguments, the argument section at offset 40 holds 3"},
      {"counts name more descriptors", [](ScriptSections* s) { s->instructions[5] = 3; },
       "the instructions count 4 arguments"},
      {"argument number 128", [](ScriptSections* s) { s->arguments[12] = 128; },
       "argument descriptor 1 at offset 52: argument number 128"},
      {"argument number 255", [](ScriptSections* s) { s->arguments[24] = 255; },
       "argument descriptor 2 at offset 64: argument number 255"},
  };
  for (const Case& c : cases) {
    ScriptSections s = PlainScriptFixture();
    c.damage(&s);
    Bytes bytes = Scramble(s, kOrvaneKey);
    ScriptFile out = ExpectedScript();
    // The version sentinel shows that the parser writes its output only when it succeeds.
    out.version = 1;  // sentinel: must stay untouched
    std::string reason;
    EXPECT_EQ(ParseScriptFile(bytes.data(), bytes.size(), key, &out, &reason), FORMAT_DAMAGED) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    EXPECT_EQ(out.version, 1u) << c.name;
  }
  const Bytes golden = Scramble(PlainScriptFixture(), kOrvaneKey);
  // Every shorter length is refused, from an empty buffer to one byte short.
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    ScriptFile out;
    EXPECT_EQ(ParseScriptFile(golden.data(), cut, key, &out), FORMAT_DAMAGED) << "cut at " << cut;
  }
  ScriptFile out;
  EXPECT_EQ(ParseScriptFile(nullptr, 0, key, &out), FORMAT_DAMAGED);
}

TEST(ScriptFileTest, WriterRefusesWhatTheFormatCannotHold) {
  const ScriptKey key = BuildScriptKey(DEFAULT_SCRIPT_IDENTIFIER);
  // Each descriptor uses argument number 127, the highest the writer accepts, so only the count
  // decides the result.
  auto withArguments = [](int count) {
    ScriptFile f;
    f.instructions = {{1, static_cast<uint8_t>(count), 0}};
    f.arguments.assign(count, ArgumentDescriptor{127, 0, 1, 0, 0, 0});
    f.lines = {1};
    return f;
  };
  struct Case {
    const char* name;
    ScriptFile file;
    int result;
  };
  ScriptFile fewerLines = ExpectedScript();
  fewerLines.lines.pop_back();
  ScriptFile moreDescriptors = ExpectedScript();
  moreDescriptors.arguments.push_back({});
  ScriptFile moreCounted = ExpectedScript();
  moreCounted.instructions[0].argumentCount = 2;
  ScriptFile number128 = ExpectedScript();
  number128.arguments[1].argumentNumber = 128;
  const Case cases[] = {
      {"99 arguments", withArguments(99), FORMAT_OK},
      {"100 arguments", withArguments(100), FORMAT_REFUSED},
      {"255 arguments", withArguments(255), FORMAT_REFUSED},
      {"a line missing", fewerLines, FORMAT_REFUSED},
      {"a descriptor no instruction counts", moreDescriptors, FORMAT_REFUSED},
      {"a count without its descriptor", moreCounted, FORMAT_REFUSED},
      {"argument number 128", number128, FORMAT_REFUSED},
  };
  for (const Case& c : cases) {
    // The output starts as {1, 2, 3}; a refusal must set a reason and leave it untouched, and a
    // success is read back and compared.
    Bytes out = {1, 2, 3};
    const char* reason = nullptr;
    ASSERT_EQ(BuildScriptFile(c.file, key, &out, &reason), c.result) << c.name;
    if (c.result == FORMAT_OK) {
      ScriptFile back;
      ASSERT_EQ(ParseScriptFile(out.data(), out.size(), key, &back), FORMAT_OK) << c.name;
      EXPECT_EQ(back, c.file) << c.name;
    } else {
      EXPECT_NE(reason, nullptr) << c.name;
      EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.name;
    }
  }
}

// ---- ovt.obn ------------------------------------------------------------------

Bytes ScriptIndexFixture() {
  // The header is 16 bytes; the bytes after it are kept as the body but are not interpreted.
  Fx f;
  f.Tag("OVT0");  // kind tag
  f.U32(555);     // version
  f.U32(1200);    // highest variable number V
  f.I32(-5);      // the word scripts read as system variable 124
  f.Raw("abc");   // body, never read
  return f.b;
}

TEST(ScriptIndexTest, GoldenRoundTripAndLimits) {
  const Bytes golden = ScriptIndexFixture();
  ScriptIndexFile expected;
  expected.highestVariable = 1200;
  expected.compiledWord = -5;
  expected.body = {'a', 'b', 'c'};
  Bytes built;
  ASSERT_EQ(BuildScriptIndex(expected, &built), FORMAT_OK);
  EXPECT_EQ(built, golden);
  ScriptIndexFile parsed;
  ASSERT_EQ(ParseScriptIndex(golden.data(), golden.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, expected);

  // Any image of 16 bytes or more is a header and a body.
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    ScriptIndexFile out;
    EXPECT_EQ(ParseScriptIndex(golden.data(), cut, &out), cut < 16 ? FORMAT_DAMAGED : FORMAT_OK) << cut;
  }

  // Variable numbers are 16-bit: V = 65535 is the highest.
  ScriptIndexFile limit = expected;
  // 65535 is accepted both ways, and 65536 is refused by the writer with a reason.
  limit.highestVariable = 65535;
  ASSERT_EQ(BuildScriptIndex(limit, &built), FORMAT_OK);
  ASSERT_EQ(ParseScriptIndex(built.data(), built.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, limit);
  limit.highestVariable = 65536;
  const char* reason = nullptr;
  EXPECT_EQ(BuildScriptIndex(limit, &built, &reason), FORMAT_REFUSED);
  EXPECT_NE(reason, nullptr);
  Bytes tooMany = golden;
  // 1200 is 0x4B0, so setting byte 10 of V makes 0x104B0 = 66736, which the parser refuses like
  // the writer.
  tooMany[10] = 1;  // V = 0x104B0
  EXPECT_EQ(ParseScriptIndex(tooMany.data(), tooMany.size(), &parsed), FORMAT_DAMAGED);
}

// ---- ovt_list.obn ---------------------------------------------------------------

Bytes ScriptListFixture() {
  Fx f;
  // A record is a script number, a name length, the name bytes, 16 unused bytes and a script
  // value. Record 0 takes 4 + 4 + 9 + 16 + 4 = 37 bytes.
  f.Tag("OVTL").U32(555);  // kind tag, version
  f.U32(2).U32(0);         // script count S, kind word
  f.I32(0).I32(9);         // record 0: script number, name length
  f.Raw("start.txt");      //   name
  f.Fill(16, 0xCC);        //   not used
  f.I32(7);                //   script value
  f.I32(1).I32(0);         // record 1: script number, an empty name
  f.Fill(16, 0);           //   not used
  f.I32(-1);               //   script value
  return f.b;
}

ScriptListFile ExpectedScriptList() {
  ScriptListFile f;
  ScriptListEntry a;
  a.scriptNumber = 0;
  a.name = "start.txt";
  // The unused bytes are kept as they are, so 0xCC must come back from a parse and be written
  // again.
  std::memset(a.unused, 0xCC, sizeof a.unused);
  a.scriptValue = 7;
  ScriptListEntry b;
  b.scriptNumber = 1;
  b.scriptValue = -1;
  f.entries = {a, b};
  return f;
}

TEST(ScriptListTest, GoldenAndRoundTrip) {
  const Bytes golden = ScriptListFixture();
  Bytes built;
  ASSERT_EQ(BuildScriptList(ExpectedScriptList(), &built), FORMAT_OK);
  EXPECT_EQ(built, golden);
  ScriptListFile parsed;
  ASSERT_EQ(ParseScriptList(golden.data(), golden.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, ExpectedScriptList());

  // Script numbers are the loader's to check; the format keeps any value.
  ScriptListFile odd = ExpectedScriptList();
  odd.entries[0].scriptNumber = -3;
  odd.entries[1].scriptNumber = 1000;
  // A name of the full allowed length made of non-ASCII bytes is kept exactly.
  odd.entries[1].name = std::string(MAX_SCRIPT_NAME_LENGTH, '\x82');
  ASSERT_EQ(BuildScriptList(odd, &built), FORMAT_OK);
  ASSERT_EQ(ParseScriptList(built.data(), built.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, odd);
}

TEST(ScriptListTest, DamagedImagesAndRefusedRecords) {
  auto with = [](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = ScriptListFixture();
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } damaged[] = {
      {"count beyond the bytes", with(8, {3}), "offset 8: 3 scripts"},
      {"count 2^32 - 1", with(8, {0xFF, 0xFF, 0xFF, 0xFF}), "offset 8: 4294967295 scripts"},
      {"negative name length", with(20, {0xFF, 0xFF, 0xFF, 0xFF}), "script record 0 at offset 16: name length -1"},
      {"name length 4096", with(20, {0x00, 0x10, 0x00, 0x00}), "script record 0 at offset 16: name length 4096"},
      {"name length past the end", with(20, {0x40, 0x00, 0x00, 0x00}),
       "script record 0 at offset 16: its name of 64 bytes runs past the end"},
      {"NUL inside a name", with(26, {0x00}), "script record 0 at offset 16: NUL inside its name"},
  };
  for (const auto& c : damaged) {
    ScriptListFile out = ExpectedScriptList();
    std::string reason;
    EXPECT_EQ(ParseScriptList(c.bytes.data(), c.bytes.size(), &out, &reason), FORMAT_DAMAGED) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    // On every failure the output must keep its earlier contents.
    EXPECT_EQ(out, ExpectedScriptList()) << c.name;
  }
  const Bytes golden = ScriptListFixture();
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    ScriptListFile out;
    EXPECT_EQ(ParseScriptList(golden.data(), cut, &out), FORMAT_DAMAGED) << "cut at " << cut;
  }

  ScriptListFile longName = ExpectedScriptList();
  longName.entries[0].name.assign(MAX_SCRIPT_NAME_LENGTH + 1, 'a');
  ScriptListFile nulName = ExpectedScriptList();
  nulName.entries[0].name = std::string("a\0b", 3);
  // A name one byte too long and a name with a NUL inside are both refused, and the output stays
  // empty.
  for (const ScriptListFile* f : {&longName, &nulName}) {
    Bytes out;
    EXPECT_EQ(BuildScriptList(*f, &out), FORMAT_REFUSED);
    EXPECT_TRUE(out.empty());
  }
}

// ---- ovl.obn ------------------------------------------------------------------

// MurmurHash2 (seed 0) of the two names, worked out by hand beforehand.
constexpr uint32_t kHashSystemStart = 0x674E0092;  // top byte 0x67
constexpr uint32_t kHashMain = 0xBEF639D5;         // top byte 0xBE

// Entry b counts the labels whose top hash byte is below b.
int32_t FixtureBucket(uint32_t b) { return b <= 0x67 ? 0 : b <= 0xBE ? 1 : 2; }

Bytes LabelFixture() {
  Fx f;
  // The 256 bucket words start at offset 12, so the header is 12 + 1024 = 1036 bytes. A record is
  // a length byte, the name, a 32-bit hash, a 32-bit instruction, a 16-bit script number and two
  // depth bytes, which gives 25 bytes for SYSTEM_START and 17 for main.
  f.Tag("OVL0").U32(555).U32(2);                               // kind tag, version, label count N
  for (uint32_t b = 0; b < 256; ++b) f.I32(FixtureBucket(b));  // LabelBuckets, entry 0 = kind word
  f.U8(12).Raw("SYSTEM_START");                                // name length, name
  f.U32(kHashSystemStart);                                     // hash
  f.I32(0).U16(0);                                             // instruction index 0, script number 0
  f.U8(0).U8(0);                                               // block depth, repeat depth
  f.U8(4).Raw("main");
  f.U32(kHashMain);
  f.I32(17).U16(3);  // instruction 17 of script 3
  // The repeat depth is signed in the record, so the 0xFF stored here reads back as -1.
  f.U8(2).U8(0xFF);  // block depth 2, repeat depth -1
  return f.b;
}

LabelFile ExpectedLabels() {
  LabelFile f;
  for (uint32_t b = 0; b < 256; ++b) f.labelBuckets[b] = FixtureBucket(b);
  // The records are in ascending hash order, so SYSTEM_START, with the smaller hash, comes first.
  f.labels = {{"SYSTEM_START", kHashSystemStart, 0, 0, 0, 0}, {"main", kHashMain, 17, 3, 2, -1}};
  return f;
}

TEST(LabelFileTest, GoldenAndTheIndexAWriterPrepares) {
  EXPECT_EQ(LabelHash("SYSTEM_START"), kHashSystemStart);
  EXPECT_EQ(LabelHash("main"), kHashMain);
  const Bytes golden = LabelFixture();
  ASSERT_EQ(golden.size(), 1036u + 25 + 17);
  Bytes built;
  ASSERT_EQ(BuildLabelFile(ExpectedLabels(), &built), FORMAT_OK);
  EXPECT_EQ(built, golden);
  LabelFile parsed;
  ASSERT_EQ(ParseLabelFile(golden.data(), golden.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, ExpectedLabels());

  // Labels given out of order, without hashes or buckets, come out as above.
  LabelFile fromAssembler;
  // PrepareLabelIndex fills in each hash, sorts the records by hash and rebuilds every bucket.
  // That includes entry 0, so the 99 placed there becomes 0.
  fromAssembler.labels = {{"main", 0, 17, 3, 2, -1}, {"SYSTEM_START", 0, 0, 0, 0, 0}};
  fromAssembler.labelBuckets[0] = 99;
  PrepareLabelIndex(&fromAssembler);
  EXPECT_EQ(fromAssembler, ExpectedLabels());

  // Entry 0 is the header's kind word and is kept as stored.
  Bytes word = golden;
  // Byte 12 is bucket entry 0. The parser keeps whatever is stored there, and the writer writes it
  // back unchanged.
  word[12] = 0x2A;
  ASSERT_EQ(ParseLabelFile(word.data(), word.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed.labelBuckets[0], 0x2A);
  ASSERT_EQ(BuildLabelFile(parsed, &built), FORMAT_OK);
  EXPECT_EQ(built, word);
}

TEST(LabelFileTest, PreparedIndexOfManyLabelsRoundTrips) {
  LabelFile f;
  // The list adds an empty name and a 255-byte non-ASCII name, the longest one; 256 bytes is
  // refused below.
  for (int i = 0; i < 600; ++i) f.labels.push_back({"L" + std::to_string(i), 0, i, static_cast<int16_t>(i % 7), 0, 0});
  f.labels.push_back({"", 0, 1, 1, 1, 1});
  f.labels.push_back({std::string(255, '\x81'), 0, 2, 2, 2, 2});
  PrepareLabelIndex(&f);
  for (size_t i = 1; i < f.labels.size(); ++i) ASSERT_LE(f.labels[i - 1].hash, f.labels[i].hash);
  for (uint32_t b = 0; b < 256; ++b) {
    int32_t below = 0;
    // Each entry b must equal the number of labels whose top hash byte is below b.
    for (const LabelRecord& l : f.labels) below += (l.hash >> 24) < b;
    ASSERT_EQ(f.labelBuckets[b], below) << b;
  }
  Bytes b;
  ASSERT_EQ(BuildLabelFile(f, &b), FORMAT_OK);
  LabelFile back;
  ASSERT_EQ(ParseLabelFile(b.data(), b.size(), &back), FORMAT_OK);
  EXPECT_EQ(back, f);
}

TEST(LabelFileTest, DamagedImagesAndRefusedRecords) {
  auto with = [](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = LabelFixture();
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // bucket1 is at 12 + 4, bucket255 at 12 + 4 × 255 = 1032, record0 at 1036 and record1 at 1036 +
  // 25 = 1061.
  const size_t bucket1 = 16, bucket255 = 12 + 4 * 255, record0 = 1036, record1 = 1036 + 25;
  const struct {
    const char* name;
    Bytes bytes;
  } damaged[] = {
      {"count beyond the bytes", with(8, {7})},
      {"count above 2^28", with(8, {0x01, 0x00, 0x00, 0x10})},
      {"negative bucket", with(bucket1, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"bucket above the count", with(bucket255, {3})},
      {"name running past the end", with(record1, {200})},
      {"NUL inside a name", with(record0 + 3, {0})},
  };
  for (const auto& c : damaged) {
    LabelFile out = ExpectedLabels();
    const char* reason = nullptr;
    EXPECT_EQ(ParseLabelFile(c.bytes.data(), c.bytes.size(), &out, &reason), FORMAT_DAMAGED) << c.name;
    EXPECT_NE(reason, nullptr) << c.name;
    EXPECT_EQ(out, ExpectedLabels()) << c.name;
  }
  const Bytes golden = LabelFixture();
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    LabelFile out;
    EXPECT_EQ(ParseLabelFile(golden.data(), cut, &out), FORMAT_DAMAGED) << "cut at " << cut;
  }

  struct Refusal {
    const char* name;
    std::function<void(LabelFile*)> change;
  };
  // The writer refuses the same bad names and buckets as the parser, and leaves its output empty.
  const Refusal refusals[] = {
      {"name of 256 bytes", [](LabelFile* f) { f->labels[0].name.assign(256, 'a'); }},
      {"NUL inside a name", [](LabelFile* f) { f->labels[1].name = std::string("ma\0n", 4); }},
      {"negative bucket", [](LabelFile* f) { f->labelBuckets[1] = -1; }},
      {"bucket above the count", [](LabelFile* f) { f->labelBuckets[255] = 3; }},
  };
  for (const Refusal& r : refusals) {
    LabelFile f = ExpectedLabels();
    r.change(&f);
    Bytes out;
    const char* reason = nullptr;
    EXPECT_EQ(BuildLabelFile(f, &out, &reason), FORMAT_REFUSED) << r.name;
    EXPECT_NE(reason, nullptr) << r.name;
    EXPECT_TRUE(out.empty()) << r.name;
  }
}

// ---- ovv.obn ------------------------------------------------------------------

Bytes VariableFixture() {
  // A definition is scope, category, a 16-bit script number, a 16-bit variable number, type,
  // dimension count, one 32-bit word per dimension, and then the value. Integers and reals take 8
  // bytes; text takes a 16-bit length and expression bytes. The three definitions take 20, 24 and
  // 16 bytes.
  Fx f;
  f.Tag("OVV0").U32(555);  // kind tag, version
  f.U16(3);                // definition count D
  // scope, category, script number, variable number, type, dimension count
  f.U8(1).U8(2).U16(0).U16(1000).U8(1).U8(1);  // global integer 1000, category 2
  f.I32(10);                                   //   dimension: 10
  // -2 is written as its 64-bit two's complement.
  f.U64(static_cast<uint64_t>(-2));            //   initial value -2
  f.U8(2).U8(1).U16(3).U16(1001).U8(2).U8(2);  // script 3's real 1001
  f.I32(2).I32(3);                             //   dimensions: 2 x 3
  f.U64(0x3FF8000000000000);                   //   initial value 1.5
  f.U8(3).U8(4).U16(0).U16(1002).U8(3).U8(0);  // scope-3 text 1002, no dimensions
  f.U16(6);                                    //   expression length m
  f.U8(EXPR_TEXT).U16(3).Raw("\"x\"");         //   the text literal "x"
  return f.b;
}

VariableFile ExpectedVariables() {
  VariableFile f;
  VariableDefinition a;
  a.scope = SCOPE_GLOBAL;
  a.category = 2;
  a.variableNumber = 1000;
  a.type = VARIABLE_INTEGER;
  a.dimensions = {10};
  a.initialInteger = -2;
  VariableDefinition b;
  b.scope = SCOPE_SCRIPT;
  b.category = 1;
  b.scriptNumber = 3;
  b.variableNumber = 1001;
  b.type = VARIABLE_REAL;
  b.dimensions = {2, 3};
  b.initialReal = 1.5;
  VariableDefinition c;
  c.scope = SCOPE_GLOBAL_ALSO;
  c.category = 4;
  c.variableNumber = 1002;
  c.type = VARIABLE_TEXT;
  // A text initial value is raw expression bytes: the opcode, a little-endian length of 3 as 3 and
  // 0, and then the quoted text.
  c.initialText = {EXPR_TEXT, 3, 0, '"', 'x', '"'};
  f.definitions = {a, b, c};
  return f;
}

TEST(VariableFileTest, GoldenAndRoundTrip) {
  const Bytes golden = VariableFixture();
  Bytes built;
  ASSERT_EQ(BuildVariableFile(ExpectedVariables(), &built), FORMAT_OK);
  EXPECT_EQ(built, golden);
  VariableFile parsed;
  ASSERT_EQ(ParseVariableFile(golden.data(), golden.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, ExpectedVariables());

  // Reals keep their exact bits: -0.0 and a NaN payload survive.
  VariableFile reals;
  // Each real has eight dimensions, the most allowed. The values -0.0, NaN and infinity only
  // survive if the bits are copied exactly.
  for (double v : {-0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    VariableDefinition d;
    d.type = VARIABLE_REAL;
    d.dimensions = {1, 1, 1, 1, 1, 1, 1, 1};
    d.initialReal = v;
    reals.definitions.push_back(d);
  }
  ASSERT_EQ(BuildVariableFile(reals, &built), FORMAT_OK);
  ASSERT_EQ(ParseVariableFile(built.data(), built.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, reals);
  // Equality on a NaN would fail if it were numeric, so the round trip above already shows bitwise
  // comparison; signbit confirms that -0.0 kept its sign.
  EXPECT_TRUE(std::signbit(parsed.definitions[0].initialReal));
  // The bitwise equality tells -0.0 from 0.0.
  VariableFile zero = reals;
  zero.definitions[0].initialReal = 0.0;
  EXPECT_FALSE(zero == reals);
}

TEST(VariableFileTest, DamagedImagesAndRefusedRecords) {
  auto with = [](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = VariableFixture();
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // The header is 4 + 4 + 2 = 10 bytes. In each record, byte 6 is the type and byte 7 the
  // dimension count.
  const size_t def0 = 10, def1 = 10 + 20, def2 = 10 + 20 + 24;
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } damaged[] = {
      {"count beyond the bytes", with(8, {9}), "offset 8: 9 definitions"},
      {"count 65535", with(8, {0xFF, 0xFF}), "offset 8: 65535 definitions"},
      {"type 0", with(def0 + 6, {0}), "definition 0 at offset 10: type 0, not 1-3"},
      {"type 4", with(def1 + 6, {4}), "definition 1 at offset 30: type 4, not 1-3"},
      {"9 dimensions", with(def0 + 7, {9}), "definition 0 at offset 10: 9 dimensions"},
      {"dimensions running into the end", with(def2 + 7, {8}),
       "definition 2 at offset 54: its dimensions run past the end"},
      {"text expression past the end", with(def2 + 8, {7}),
       "definition 2 at offset 54: its initial value runs past the end"},
  };
  for (const auto& c : damaged) {
    VariableFile out = ExpectedVariables();
    std::string reason;
    EXPECT_EQ(ParseVariableFile(c.bytes.data(), c.bytes.size(), &out, &reason), FORMAT_DAMAGED) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    EXPECT_EQ(out, ExpectedVariables()) << c.name;
  }
  const Bytes golden = VariableFixture();
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    VariableFile out;
    EXPECT_EQ(ParseVariableFile(golden.data(), cut, &out), FORMAT_DAMAGED) << "cut at " << cut;
  }

  struct Limit {
    const char* name;
    std::function<void(VariableFile*)> change;
    int result;
  };
  // The writer's limits come from its field sizes: a 16-bit count and a 16-bit expression length
  // accept 65535 and refuse 65536, and eight dimensions are accepted but nine are refused.
  const Limit limits[] = {
      {"type 0", [](VariableFile* f) { f->definitions[0].type = 0; }, FORMAT_REFUSED},
      {"type 4", [](VariableFile* f) { f->definitions[0].type = 4; }, FORMAT_REFUSED},
      {"8 dimensions", [](VariableFile* f) { f->definitions[1].dimensions.assign(8, 2); }, FORMAT_OK},
      {"9 dimensions", [](VariableFile* f) { f->definitions[1].dimensions.assign(9, 2); }, FORMAT_REFUSED},
      {"text expression of 65535 bytes", [](VariableFile* f) { f->definitions[2].initialText.assign(65535, 'M'); },
       FORMAT_OK},
      {"text expression of 65536 bytes", [](VariableFile* f) { f->definitions[2].initialText.assign(65536, 'M'); },
       FORMAT_REFUSED},
      {"65535 definitions", [](VariableFile* f) { f->definitions.resize(65535); }, FORMAT_OK},
      {"65536 definitions", [](VariableFile* f) { f->definitions.resize(65536); }, FORMAT_REFUSED},
  };
  for (const Limit& l : limits) {
    VariableFile f = ExpectedVariables();
    l.change(&f);
    Bytes out;
    const char* reason = nullptr;
    ASSERT_EQ(BuildVariableFile(f, &out, &reason), l.result) << l.name;
    if (l.result == FORMAT_OK) {
      VariableFile back;
      ASSERT_EQ(ParseVariableFile(out.data(), out.size(), &back), FORMAT_OK) << l.name;
      EXPECT_EQ(back, f) << l.name;
    } else {
      EXPECT_NE(reason, nullptr) << l.name;
      EXPECT_TRUE(out.empty()) << l.name;
    }
  }
}

// ---- ovsfs.dat -----------------------------------------------------------------

TEST(SaveFolderFileTest, GoldenShortImagesAndTheMode) {
  SaveFolderFile f;
  f.values[0] = -1;
  f.values[SAVE_FOLDER_MODE_INDEX] = 2;
  Fx golden;
  // The file is 32 32-bit values, 128 bytes, and the mode is value 21.
  golden.I32(-1).Fill(20 * 4, 0).I32(2).Fill(10 * 4, 0);  // values 0, 1-20, 21 (the mode), 22-31
  Bytes built;
  ASSERT_EQ(BuildSaveFolderFile(f, &built), FORMAT_OK);
  EXPECT_EQ(built, golden.b);
  SaveFolderFile parsed;
  ASSERT_EQ(ParseSaveFolderFile(built.data(), built.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, f);
  EXPECT_EQ(SaveFolderModeOf(parsed), 2);

  // Missing values read as 0; a cut-off value is missing; bytes past 128 are ignored.
  ASSERT_EQ(ParseSaveFolderFile(nullptr, 0, &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, SaveFolderFile{});
  EXPECT_EQ(SaveFolderModeOf(parsed), 0);
  ASSERT_EQ(ParseSaveFolderFile(built.data(), 21 * 4 + 3, &parsed), FORMAT_OK);
  EXPECT_EQ(parsed.values[0], -1);
  EXPECT_EQ(parsed.values[SAVE_FOLDER_MODE_INDEX], 0);
  Bytes longer = built;
  longer.insert(longer.end(), 8, 0x11);
  ASSERT_EQ(ParseSaveFolderFile(longer.data(), longer.size(), &parsed), FORMAT_OK);
  EXPECT_EQ(parsed, f);

  // SaveFolderModeOf gives -1 for the stored values -1, 4 and 7, and passes 0, 2 and 3 through.
  for (int32_t mode : {-1, 4, 7}) {
    f.values[SAVE_FOLDER_MODE_INDEX] = mode;
    EXPECT_EQ(SaveFolderModeOf(f), -1) << mode;
  }
  f.values[SAVE_FOLDER_MODE_INDEX] = 3;
  EXPECT_EQ(SaveFolderModeOf(f), 3);
}

}  // namespace
}  // namespace orv
