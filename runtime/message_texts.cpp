// The texts the engine carries itself: the numbers that must work before or
// without the title's message file, the fallbacks of the numbers the
// configuration raises, and the text of a number nobody defines. UTF-8 here;
// the reporter turns them into CP932.
#include "runtime/message_texts.h"

namespace orv {
namespace {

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
static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == 15, "fifteen numbers have built-in texts");

// Numbers the configuration raises before the message file is read: texts
// used only when the file has none.
constexpr BuiltInText kFallback[] = {
    {901000, "[ovbin\\ovcfg.obn]\n\nウィンドウタイトルが長すぎます。(128バイトまで)"},
    {901020, "[ovbin\\ovcfg.obn]\n\n設定値が範囲外です。\n(画面サイズ 128～8192 × 16～8192、スレッド設定 0 か 1)"},
};

constexpr const char* kInternalErrorText =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";

}  // namespace

const char* BuiltInMessageText(int32_t number) {
  for (const auto& b : kBuiltIn)
    if (b.number == number) return b.utf8;
  return nullptr;
}

const char* FallbackMessageText(int32_t number) {
  for (const auto& b : kFallback)
    if (b.number == number) return b.utf8;
  return nullptr;
}

const char* InternalErrorText() { return kInternalErrorText; }

}  // namespace orv
