// Numbered reports: message texts, composition, the close decision and the
// standard-error line.
#include "runtime/report.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "platform/text.h"

namespace orv {
namespace {

// Fixture that resets the shared engine state before and after every test, because reports write
// the last number and text, the position fields and the fatal and quit flags into Reports() and
// Runtime(), and those would otherwise carry over from one test into the next.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineState(); }
  void TearDown() override { ResetEngineState(); }
  // Reports and returns what went to standard error.
  static std::string Capture(int32_t number, bool fatal, std::initializer_list<MessageArg> args, bool script = false) {
    // Capturing starts before the report is made and GetCapturedStderr ends it, so each call
    // returns only the output of its own report.
    testing::internal::CaptureStderr();
    // script sends the report through ReportScriptError, the form the position test uses to get
    // its script-and-line header.
    if (script) {
      ReportScriptError(number, fatal, args);
    } else {
      ReportError(number, fatal, args);
    }
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(ReportTest, TextPrecedenceBuiltInThenFileThenFallbackThenInternal) {
  // Number 123456 is defined twice, so the parser has to keep a choice; the case list below
  // expects the first definition.
  MessageTable table = {{100010, "file text"},
                        {123456, "from the file %d"},
                        {901020, "title's own range text"},
                        {123456, "second definition"}};
  std::vector<uint8_t> file = BuildMessageFile(table);
  MessageTable parsed;
  // The table goes through BuildMessageFile and ParseMessageFile, so the lookups test what a real
  // message file yields.
  ASSERT_EQ(ParseMessageFile(file.data(), file.size(), &parsed), 0);
  Reports().messages = parsed;
  struct Case {
    int32_t number;
    std::string text;
  };
  // Cases in precedence order: 100010 keeps its built-in text even though the file defines it,
  // 901000 is missing from the file and falls to the engine's fallback, and 555555 is in neither,
  // so it gets the internal-error text.
  const Case cases[] = {
      {100010, Sjis("メモリ不足です。")},  // built in, even though the file defines it
      {123456, "from the file %d"},        // the first definition wins
      {901020, "title's own range text"},  // the file before the engine's fallback
      {901000, Sjis("[ovbin\\ovcfg.obn]\n\nウィンドウタイトルが長すぎます。(128バイトまで)")},
      {555555, Sjis("[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。")},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMessageText(c.number), c.text) << c.number;
}

TEST_F(ReportTest, MessageFileWriterGivesTheExactLayout) {
  // Layout: an 8-byte header (tag, then the little-endian version 0x022B = 555), two 32-bit words
  // (the count, then zero), and then each record as a little-endian int32 number followed by its
  // NUL-terminated text.
  const uint8_t expected[] = {
      'O',  'V',  'E',  '0',  0x2B, 0x02, 0, 0,  // kind tag, version 555
      2,    0,    0,    0,    0,    0,    0, 0,  // two records, kind word
      0xAA, 0x86, 0x01, 0,                       // 100010 = 0x186AA
      'a',  0,                                   // its text
      0xFF, 0xFF, 0xFF, 0xFF,                    // -1
      0x82, 0xA0, '%',  'd',  0,                 // "あ%d"
  };
  std::vector<uint8_t> bytes = BuildMessageFile({{100010, "a"}, {-1, "\x82\xA0%d"}});
  EXPECT_EQ(bytes, std::vector<uint8_t>(expected, expected + sizeof expected));
}

TEST_F(ReportTest, MessageFileKeeps256RecordsAndRefusesTruncation) {
  MessageTable many;
  // 300 records are written but only 256 survive parsing, so the last one kept is index 255,
  // "m255".
  for (int i = 0; i < 300; ++i) many.emplace_back(200000 + i, "m" + std::to_string(i));
  std::vector<uint8_t> file = BuildMessageFile(many);
  MessageTable parsed;
  ASSERT_EQ(ParseMessageFile(file.data(), file.size(), &parsed), 0);
  ASSERT_EQ(parsed.size(), 256u);
  EXPECT_EQ(parsed.back().second, "m255");

  MessageTable few = {{1, "abc"}, {2, "def"}};
  file = BuildMessageFile(few);
  // Cuts at no bytes, inside the header, right after the 16-byte header, inside the first record's
  // number (bytes 16 to 19), and one byte short of the final NUL; each must be refused with -1.
  for (size_t cut : {size_t{0}, size_t{10}, size_t{16}, size_t{19}, file.size() - 1}) {
    EXPECT_EQ(ParseMessageFile(file.data(), cut, &parsed), -1) << cut;
  }
  std::vector<uint8_t> lying = file;
  // Byte 8 is the low byte of the record count, so the file now promises a third record that its
  // bytes do not hold.
  lying[8] = 3;  // claims a third record
  EXPECT_EQ(ParseMessageFile(lying.data(), lying.size(), &parsed), -1);
}

TEST_F(ReportTest, FormattingOfMessageTexts) {
  // %% gives a single percent sign and %I64d takes a 64-bit value (INT64_MIN here); a missing
  // argument gives empty text ("only and "), and the double 2.9 passed to %d prints as 2, giving
  // "123".
  Reports().messages = {{300001, "a %% b %I64d c %s"}, {300002, "%s and %d"}, {300003, "%d%d%d"}};
  std::string err = Capture(300001, false, {INT64_MIN, "x"});
  EXPECT_EQ(Reports().LastText, "a % b -9223372036854775808 c x");
  Capture(300002, false, {42, 7});
  EXPECT_EQ(Reports().LastText, "42 and 7");
  Capture(300002, false, {"only"});
  EXPECT_EQ(Reports().LastText, "only and ");
  Capture(300003, false, {1, 2.9, 3});
  EXPECT_EQ(Reports().LastText, "123");
}

TEST_F(ReportTest, ScriptPositionHeadsTheTextAndTheStandardErrorLine) {
  Reports().messages = {{300010, "value %d"}};
  // The callback reports a script name containing %s and %n, and it must come out verbatim in both
  // the text and the standard-error line.
  Reports().currentPosition = [](std::string* script, int32_t* line) {
    *script = "scene%s%n.ovs";  // a script name is never read as a format
    *line = 12;
    return true;
  };
  std::string err = Capture(300010, true, {5}, true);
  std::string expectedText = Sjis("[対象ファイル]\nscene%s%n.ovs\n\n[場所]\n12 行目\n\n[内容]\n\n") + "value 5";
  EXPECT_EQ(Reports().LastText, expectedText);
  // Only the first standard-error line is compared: the number, the word fatal, and then
  // script:line.
  EXPECT_EQ(err.substr(0, err.find('\n')), "orvane: error 300010 fatal at scene%s%n.ovs:12");
  EXPECT_EQ(Reports().ErrorPositionScript, "scene%s%n.ovs");
  EXPECT_EQ(Reports().ErrorPositionLine, 12);
  // Without position the same report has no header.
  Capture(300010, false, {6});
  EXPECT_EQ(Reports().LastText, "value 6");
  // A report without a position also clears the position stored by the previous report.
  EXPECT_EQ(Reports().ErrorPositionScript, "");
}

TEST_F(ReportTest, ADetailFollowsTheMessageAsItsOwnParagraph) {
  Reports().messages = {{300030, "[%s] damaged"}};
  testing::internal::CaptureStderr();
  // The detail contains %s but is appended unformatted, after a blank line; on standard error
  // every line of the text, including the blank one, is indented by two spaces.
  ReportErrorDetail(300030, true, {"ovbin\\ovl.obn"}, "label 3 at offset 1049: its name runs past the end %s");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Reports().LastText, "[ovbin\\ovl.obn] damaged\n\nlabel 3 at offset 1049: its name runs past the end %s");
  EXPECT_EQ(err,
            "orvane: error 300030 fatal\n  [ovbin\\ovl.obn] damaged\n  \n  label 3 at offset 1049: its name runs past "
            "the end %s\n");
}

TEST_F(ReportTest, TheTextIsCutAt1023BytesOnACharacterBoundary) {
  // 1022 bytes plus a two-byte character would make 1024; a cut at 1023 would split the character,
  // so the whole character goes and 1022 bytes remain.
  std::string text(1022, 'a');
  text += "\x82\xA0";  // あ would end at byte 1024
  Reports().messages = {{300020, text}};
  Capture(300020, false, {});
  EXPECT_EQ(Reports().LastText.size(), 1022u);
}

TEST_F(ReportTest, FatalAndWarningAndTheFirstDialog) {
  // The counter is static so that the captureless lambda given to showDialog can reach it; it is
  // reset because a static keeps its value across repeated test runs.
  static int dialogs = 0;
  dialogs = 0;
  Reports().showDialog = [](std::string_view) { ++dialogs; };
  RuntimeState& c = Runtime();
  // A warning sets neither flag; the fatal report that follows sets both.
  Capture(100010, false, {});
  EXPECT_FALSE(c.QuitRequested);
  EXPECT_FALSE(c.FatalReported);
  Capture(100010, true, {});
  EXPECT_TRUE(c.QuitRequested);
  EXPECT_TRUE(c.FatalReported);
  // A warning after a fatal report leaves the close requested.
  std::string err = Capture(100010, false, {});
  EXPECT_TRUE(c.QuitRequested);
  // The standard-error copy of the text is converted from CP932 to UTF-8.
  EXPECT_EQ(err, "orvane: error 100010 warning\n  " + platform::Cp932ToUtf8(Sjis("メモリ不足です。")) + "\n");
  // Three reports were made but only one dialog was shown.
  EXPECT_EQ(dialogs, 1);  // only the first report reaches the dialog
}

}  // namespace
}  // namespace orv
