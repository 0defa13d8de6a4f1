// Numbered reports.
#include "script/report.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/byte_reader.h"
#include "core/engine_state.h"
#include "platform/console.h"
#include "platform/text.h"
#include "storage/compiled_files.h"
#include "storage/data_sources.h"

namespace orv {
namespace {

// Reports come from the tick, start-up and the sound thread; they serialise
// on a lock of their own, never EngineLock, so a thread holding EngineLock
// can report.
std::recursive_mutex g_reportLock;
// Report, ResetReports, GetMessageText and LoadErrorMessages all read or write this state under
// g_reportLock.
ReportState g_reports;

struct BuiltInText {
  int32_t number;
  const char* utf8;
};

// The text of number 100000.
constexpr const char* kLicenceNotice =
    "このプログラムは次のライブラリを使用しています。\n"
    "\n"
    "[zlib]\nCopyright (C) 1995-2022 Jean-loup Gailly and Mark Adler.\n"
    "\n"
    "[libpng]\nCopyright (c) 1995-2022 The PNG Reference Library Authors.\n"
    "\n"
    "[Ogg Vorbis]\nCopyright (c) 2002-2020 Xiph.org Foundation.\n"
    "\n"
    "[libjpeg-turbo]\nThis software is based in part on the work of the Independent JPEG Group.\n"
    "\n"
    "[libwebp]\nCopyright (c) 2010, Google Inc. All rights reserved.\n"
    "\n"
    "[Snappy]\nCopyright 2011, Google Inc. All rights reserved.\n"
    "\n"
    "[FreeType]\nPortions of this software are copyright (C) The FreeType Project (www.freetype.org).\n"
    "\n"
    "[fontconfig]\nCopyright (C) 2000-2007 Keith Packard; 2005 Patrick Lam; 2009 Roozbeh Pournader; "
    "2008-2009 Red Hat, Inc.\n"
    "\n"
    "[SDL2]\nCopyright (C) 1997-2023 Sam Lantinga.";

// Numbers that must work before or without the message file; they win over
// the file's texts.
constexpr BuiltInText kBuiltIn[] = {
    {100000, kLicenceNotice},
    {100010, "メモリ不足です。"},
    {104010, "[%s]ファイルを\n読み込めませんでした。"},
    {104030, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
    {104060, "[%s]ファイルが\n存在しません。"},
    {104100, "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s"},
    {104110, "フォルダの数が多すぎます。"},
    {104111, "フォルダの階層が深すぎます。"},
    {104120, "パックファイル仕様が現在の仕様と一致しません。\n\n[%s]"},
    {104130, "パックファイルを同時に扱えるのは %d 個までです。"},
    {104140, "パックファイル内に含まれるファイルが、合計 %d 個を超えました。"},
    {104150, "パックファイル内のファイル\n[%s]が\n重複しています。"},
    {106010, "メモリ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {900040, "[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {901040, "[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。"},
};
// The count guards the table against an entry being dropped or added unnoticed.
static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == 15, "fifteen numbers have built-in texts");

// Numbers the configuration raises before the message file is read: texts
// used only when the file has none.
constexpr BuiltInText kFallback[] = {
    {901000, "[ovbin\\ovcfg.obn]\n\nウィンドウタイトルが長すぎます。(128バイトまで)"},
    {901020, "[ovbin\\ovcfg.obn]\n\n設定値が範囲外です。\n(画面サイズ 128～8192 × 16～8192、スレッド設定 0 か 1)"},
};

// The text for any number that has no text anywhere.
constexpr const char* kInternalErrorText =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

// Composes the text, writes it to standard error, sets the close flags for a fatal report, and
// shows the first report of the run. It always returns -1.
int Report(int32_t number, bool fatal, bool withPosition, std::initializer_list<MessageArg> args) {
  std::lock_guard<std::recursive_mutex> hold(g_reportLock);
  g_reports.ErrorPositionScript.clear();
  g_reports.ErrorPositionLine = 1;
  std::string script;
  int32_t line = 0;
  // The header is used only when the caller asks for it and the interpreter's callback is
  // installed and reports a running script.
  bool positioned = withPosition && g_reports.currentPosition && g_reports.currentPosition(&script, &line);

  // The header and the message are formatted apart: a script name is never
  // read as a format.
  std::string text;
  if (positioned) {
    text = FormatMessage(Sjis("[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n"), {script, line},
                         kReportBufferSize - 1);
    g_reports.ErrorPositionScript = script;
    g_reports.ErrorPositionLine = line;
  }
  // The header and the message together may pass the buffer, so the whole text is cut once more.
  text += FormatMessage(GetMessageText(number), args, kReportBufferSize - 1);
  CutCp932(&text, kReportBufferSize - 1);

  EngineState& e = Engine();
  if (fatal) {
    // A warning leaves a close that is already asked for in place.
    e.core.QuitRequested = true;
    e.core.FatalReported = true;
  }
  char header[64];
  // %06d pads the number: 42 gives "orvane: error 000042 warning".
  snprintf(header, sizeof header, "orvane: error %06d %s", number, fatal ? "fatal" : "warning");
  std::string headerLine = header;
  if (positioned) headerLine += " at " + platform::Cp932ToUtf8(script) + ":" + std::to_string(line);
  platform::WriteStderrBlock(headerLine, text);
  g_reports.LastNumber = number;
  g_reports.LastText = text;

  // Only the first report after start or ResetReports reaches the user; later ones go only to
  // standard error.
  if (!g_reports.ErrorDialogShown) {
    g_reports.ErrorDialogShown = true;
    if (g_reports.showDialog) {
      g_reports.showDialog(text);
    } else if (!platform::IsHeadless()) {  // headless runs carry the text on standard error already
      if (g_reports.ReportCaption.empty()) g_reports.ReportCaption = "ORVANE Debug Info.";
      platform::CurrentDisplay()->messageBox(g_reports.ReportCaption.c_str(), text,
                                             platform::MB_OK | platform::MB_ICONERROR);
    }
  }
  return -1;
}

}  // namespace

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

ReportState& Reports() { return g_reports; }
// Replaces the whole state, including the loaded messages and both callbacks.
void ResetReports() {
  std::lock_guard<std::recursive_mutex> hold(g_reportLock);
  g_reports = ReportState{};
}

// Built-in texts win, so their numbers work before the message file is loaded. Among file entries
// that share a number, the first one wins.
std::string GetMessageText(int32_t number) {
  for (const auto& b : kBuiltIn)
    if (b.number == number) return Sjis(b.utf8);
  {
    std::lock_guard<std::recursive_mutex> hold(g_reportLock);
    for (const auto& [n, text] : g_reports.messages)
      if (n == number) return text;
  }
  for (const auto& b : kFallback)
    if (b.number == number) return Sjis(b.utf8);
  return Sjis(kInternalErrorText);
}

int ReportError(int32_t number, bool fatal, std::initializer_list<MessageArg> args) {
  return Report(number, fatal, false, args);
}

int ReportScriptError(int32_t number, bool fatal, std::initializer_list<MessageArg> args) {
  return Report(number, fatal, true, args);
}

// The text is cut to the report buffer and handed over as text, never as a format.
int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932, uint32_t style) {
  std::string text(textCp932);
  CutCp932(&text, kReportBufferSize - 1);
  return platform::CurrentDisplay()->messageBox(captionCp932, text, style);
}

// The count at offset 8 is not trusted: reading also stops after 256 records, and later records
// are ignored. Every record needs a NUL before the end of the image, or the result is -1 and out
// is left unchanged.
int ParseMessageFile(const uint8_t* bytes, uint64_t size, MessageTable* out) {
  ByteReader r(bytes, size);
  uint32_t count;
  if (!r.Seek(8) || !r.U32(&count) || !r.Seek(16)) return -1;
  MessageTable table;
  for (uint32_t i = 0; i < count && table.size() < kMaxMessages; ++i) {
    int32_t number;
    std::string_view text;
    if (!r.I32(&number) || !r.CString(&text, r.Remaining())) return -1;
    table.emplace_back(number, std::string(text));
  }
  *out = std::move(table);
  return 0;
}

// Writes the layout that ParseMessageFile reads: the header with the record count, then each
// number as 4 little-endian bytes followed by the text and a NUL. Every message is written, even
// though the parser keeps only 256.
std::vector<uint8_t> BuildMessageFile(const MessageTable& messages) {
  std::vector<uint8_t> b(COMPILED_HEADER_SIZE, 0);
  StoreCompiledHeader(CompiledHeader{{'O', 'V', 'E', '0'}, ENGINE_VERSION, static_cast<uint32_t>(messages.size()), 0},
                      b.data());
  for (const auto& [number, text] : messages) {
    uint8_t n[4];
    StoreLe32(n, static_cast<uint32_t>(number));
    b.insert(b.end(), n, n + 4);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
  }
  return b;
}

int LoadErrorMessages() {
  const char* name = "ovbin\\ove.obn";
  std::vector<uint8_t> bytes;
  if (LoadDataFile(name, &bytes) != 0) return -1;
  MessageTable table;
  // 104010 has a built-in text, so this report works before any message table exists.
  if (ParseMessageFile(bytes.data(), bytes.size(), &table) != 0) return ReportError(104010, true, {name});
  // The table is parsed outside the lock and is then only moved in while the lock is held.
  std::lock_guard<std::recursive_mutex> hold(g_reportLock);
  g_reports.messages = std::move(table);
  return 0;
}

}  // namespace orv
