// Writes the demo title's compiled files into the folder given on the
// command line: its configuration and its message texts. The title's
// scripts join it as the script machine grows.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/config.h"
#include "platform/file.h"
#include "platform/text.h"
#include "script/report.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  orv::platform::File f;
  return f.OpenWrite(path.string()) && f.WriteAt(0, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: orvane-demo-title OUT\n");
    return 2;
  }
  std::filesystem::path out = argv[1];

  orv::CompiledConfig config;
  config.width = 800;
  config.height = 600;
  config.showOnFirstFrame = 1;
  const uint8_t imageOrder[8] = {1, 6, 3, 2, 4, 5, 0, 0};  // png, webp, jpg, bmp, gif, psb
  const uint8_t soundOrder[4] = {1, 2, 0, 0};             // ogg, wav
  std::copy(imageOrder, imageOrder + 8, config.imageOrder);
  std::copy(soundOrder, soundOrder + 4, config.soundOrder);
  config.soundMode = 1;
  config.captionShown = 1;
  config.title = orv::platform::Utf8ToCp932("orvane デモ");

  orv::MessageTable messages = {
      {101000, orv::platform::Utf8ToCp932("[%s] の引数 [%s] の値 %I64d が範囲 %I64d～%I64d の外です。")},
  };

  if (!WriteFile(out / "ovbin" / "ovcfg.obn", orv::BuildCompiledConfig(config)) ||
      !WriteFile(out / "ovbin" / "ove.obn", orv::BuildMessageFile(messages))) {
    fprintf(stderr, "orvane-demo-title: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
