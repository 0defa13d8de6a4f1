// Numbered reports.
#include "script/report.h"

#include <cstdio>
#include <mutex>

#include "core/engine_state.h"
#include "platform/console.h"
#include "platform/text.h"

namespace orv {
namespace {

// Reports come from the tick, start-up and the sound thread; they serialise
// on a lock of their own so that a thread holding EngineLock can report.
std::recursive_mutex g_reportLock;
ReportState g_reports;

struct BuiltInText {
  int32_t number;
  const char* utf8;
};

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
    "[SDL2]\nCopyright (C) 1997-2023 Sam Lantinga.";

// Numbers that must work before or without the message file.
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
static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == 15, "fifteen numbers have built-in texts");

constexpr const char* kInternalErrorText =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

}  // namespace

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

ReportState& Reports() { return g_reports; }
void ResetReports() {
  std::lock_guard<std::recursive_mutex> hold(g_reportLock);
  g_reports = ReportState{};
}

std::string GetMessageText(int32_t number) {
  for (const auto& b : kBuiltIn)
    if (b.number == number) return Sjis(b.utf8);
  return Sjis(kInternalErrorText);
}

int ReportError(int32_t number, bool fatal, std::initializer_list<MessageArg> args) {
  std::lock_guard<std::recursive_mutex> hold(g_reportLock);
  std::string text = FormatMessage(GetMessageText(number), args);
  EngineState& e = Engine();
  if (fatal) {
    e.core.QuitRequested = true;
    e.core.FatalReported = true;
  }
  char header[64];
  snprintf(header, sizeof header, "orvane: error %06d %s", number, fatal ? "fatal" : "warning");
  platform::WriteStderrBlock(header, text);
  g_reports.LastNumber = number;
  g_reports.LastText = text;
  if (!g_reports.ErrorDialogShown) {
    g_reports.ErrorDialogShown = true;
    // Headless runs already carry the text on standard error.
    if (!platform::IsHeadless()) {
      if (g_reports.ReportCaption.empty()) g_reports.ReportCaption = "ORVANE Debug Info.";
      platform::CurrentDisplay()->messageBox(g_reports.ReportCaption.c_str(), text,
                                             platform::MB_OK | platform::MB_ICONERROR);
    }
  }
  return -1;
}

int32_t ShowMessageBox(const char* captionCp932, std::string_view textCp932, uint32_t style) {
  std::string text(textCp932);
  CutCp932(&text, 1023);
  return platform::CurrentDisplay()->messageBox(captionCp932, text, style);
}

}  // namespace orv
