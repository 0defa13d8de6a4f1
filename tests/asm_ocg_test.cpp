// The assembler's .ocg assets: pictures marked NAME.ocg[-METHOD].EXT are
// packed as NAME.EXT with the OCG kind byte and decode to the source picture
// pixel for pixel; the other assets keep their extension's kind; broken or
// ambiguous marked pictures stop the build with the file named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/ocg_format.h"
#include "storage/codec_bindings.h"
#include "tests/image_fixture.h"
#include "tests/test_support.h"
#include "tools/pack/pack_reader.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::TempFolder;

// All codecs the tests register, shared by every decode below.
const CodecState& Codecs() { return test::AllCodecs(); }

// A PNG with alpha whose pixels differ in every channel, with some fully
// and some partly transparent pixels.
std::string MakePng(int32_t w, int32_t h) {
  // BGRA bytes, four per pixel. Alpha is 0 where (x + y) % 5 == 0, otherwise 128 on columns
  // divisible by 3, else 255.
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 19 + y * 3);
      p[1] = static_cast<uint8_t>(y * 37 + 5);
      p[2] = static_cast<uint8_t>(x * y + 200);
      p[3] = static_cast<uint8_t>((x + y) % 5 == 0 ? 0 : (x % 3 == 0 ? 128 : 255));
    }
  // Encoded with alpha kept, so the OCG output must carry the transparency too.
  const std::string bytes = test::EncodePng(bgra.data(), w, h, true);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// Decodes bytes of the given kind; a failure is recorded but the result is still returned.
DecodedImage Decode(FileKind kind, const std::string& bytes) {
  DecodedImage image;
  ImageDecodeContext context;
  context.codecs = &Codecs();
  EXPECT_EQ(DecodeImage(kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), context, &image), 0);
  return image;
}

// The lines of `orvane-pack list`: name -> "kind\tmethod\t...".
std::map<std::string, std::string> Listed(const std::string& archive) {
  // Splits stdout into lines and keys each by the text before its first tab. Lines without a tab
  // are skipped, and a repeated name keeps its last row.
  auto r = RunProgram(test::ProgramPath("orvane-pack"), {"list", archive});
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> rows;
  size_t start = 0;
  while (start < r.out.size()) {
    size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    std::string line = r.out.substr(start, end - start);
    size_t tab = line.find('\t');
    if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
    start = end + 1;
  }
  return rows;
}

// The smallest title that builds: a config naming the pack, plus a script that exits at its start
// label.
void WriteTitle(const TempFolder& t) {
  t.Write("src/title.cfg", "title = \"ocg\"\nwidth = 160\nheight = 120\npack = \"ocg.opf\"\n");
  t.Write("src/scripts/main.ovs", "label SYSTEM_START\nExit\n");
}

TEST(AsmOcg, MarkedPicturesArePackedAsOcgAndDecodeToTheSourcePixels) {
  TempFolder t;
  WriteTitle(t);
  const std::string png = MakePng(13, 7);  // odd height: the two parts split unevenly
  const struct {
    const char* asset;
    const char* entry;
    int32_t method;
  } kMarked[] = {
      {"cg/raw.ocg-raw.png", "cg\\raw.png", OCG_RAW},
      {"cg/zlib.ocg.png", "cg\\zlib.png", OCG_ZLIB},
      {"cg/snappy.OCG-Snappy.png", "cg\\snappy.png", OCG_SNAPPY},
      {"cg/webp.ocg-webp.png", "cg\\webp.png", OCG_WEBP},
  };
  // The same picture goes under every mark, so each method can be checked against one source.
  for (const auto& m : kMarked) t.Write(std::string("src/assets/") + m.asset, png);
  t.Write("src/assets/cg/plain.png", png);
  t.Write("src/assets/readme.txt", "not an image");

  auto built = RunProgram(test::ProgramPath("orvane-asm"), {t.path() + "src", t.path() + "out"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string archive = t.path() + "out/ocg.opf";
  std::map<std::string, std::string> rows = Listed(archive);
  // rfind with position 0 tests for the prefix: the kind column must read ocg, and the pack keeps
  // backslash names.
  for (const auto& m : kMarked) EXPECT_EQ(rows[m.entry].rfind("ocg\t", 0), 0u) << m.entry << ": " << rows[m.entry];
  EXPECT_EQ(rows["cg\\plain.png"].rfind("png\t", 0), 0u) << rows["cg\\plain.png"];
  EXPECT_EQ(rows["readme.txt"].rfind("other\t", 0), 0u) << rows["readme.txt"];
  EXPECT_EQ(rows["ovbin\\ovc.obn"].rfind("other\t", 0), 0u);
  // 4 marked pictures, plain.png, readme.txt and 8 compiled files make 14 entries.
  EXPECT_EQ(rows.size(), 4u + 2u + 8u);  // marked, plain, compiled files
  // The build must leave no staging folder behind in the output.
  EXPECT_TRUE(test::NamesStartingWith(t.path() + "out", ".orvane-asm-stage").empty());

  const DecodedImage source = Decode(KIND_PNG, png);
  pack::OpenedArchive opened;
  std::string error;
  ASSERT_EQ(pack::OpenArchive(archive, &opened, &error), 0) << error;
  int checked = 0;
  for (const PackDirEntry& e : opened.entries) {
    const auto* m =
        std::find_if(std::begin(kMarked), std::end(kMarked), [&](const auto& k) { return e.name == k.entry; });
    if (m == std::end(kMarked)) continue;
    EXPECT_EQ(e.kind, KIND_OCG);
    // Reads and checks the entry, returning its stored bytes, which hold an OCG header and image
    // data.
    pack::EntryCheck check = pack::CheckEntry(opened, e, pack::ZlibCodec(), true);
    ASSERT_EQ(check.state, pack::EntryState::Intact) << e.name;
    OcgHeader header;
    ASSERT_TRUE(ReadOcgHeader(check.bytes.data(), check.bytes.size(), &header)) << e.name;
    EXPECT_EQ(header.method, m->method) << e.name;
    const DecodedImage ocg = Decode(KIND_OCG, std::string(check.bytes.begin(), check.bytes.end()));
    ASSERT_EQ(ocg.width, source.width) << e.name;
    ASSERT_EQ(ocg.height, source.height) << e.name;
    int differing = 0;
    // Counts the pixels that differ, so every method, WebP included, must be exact.
    for (int32_t y = 0; y < source.height; ++y)
      for (int32_t x = 0; x < source.width; ++x) differing += ocg.Pixel(x, y) != source.Pixel(x, y);
    EXPECT_EQ(differing, 0) << e.name;
    ++checked;
  }
  EXPECT_EQ(checked, 4);

  // Without a pack nothing can carry the kind: the picture goes out unchanged
  // under its image name, and the build says so.
  auto loose = RunProgram(test::ProgramPath("orvane-asm"), {"--no-pack", t.path() + "src", t.path() + "loose"});
  ASSERT_EQ(loose.status, 0) << loose.err;
  EXPECT_EQ(test::ReadFile(t.path() + "loose/cg/raw.png"), png);
  EXPECT_FALSE(fs::exists(t.path() + "loose/cg/raw.ocg-raw.png"));
  EXPECT_NE(loose.err.find("assets/cg/raw.ocg-raw.png: written unchanged as cg/raw.png"), std::string::npos)
      << loose.err;
}

// Each case is built with and without a pack. Both builds must exit with status 1 and name the
// asset and the reason. There must be no archive and no staging folder left.
TEST(AsmOcg, BrokenOrAmbiguousMarkedPicturesStopTheBuild) {
  const std::string png = MakePng(6, 5);
  const struct {
    const char* name;
    std::map<std::string, std::string> assets;
    std::vector<std::string> inError;
  } kCases[] = {
      {"cut short", {{"cg/cut.ocg.png", png.substr(0, png.size() / 2)}}, {"assets/cg/cut.ocg.png", "cannot read"}},
      {"not a picture", {{"cg/text.ocg-raw.bmp", "hello"}}, {"assets/cg/text.ocg-raw.bmp", "cannot read"}},
      {"unknown method", {{"cg/a.ocg-lzma.png", png}}, {"assets/cg/a.ocg-lzma.png", "\"lzma\""}},
      {"not a picture kind", {{"cg/a.ocg.txt", png}}, {"assets/cg/a.ocg.txt", ".png"}},
      {"lands on another asset",
       {{"cg/a.ocg.png", png}, {"cg/a.png", png}},
       {"assets/cg/a.ocg.png", "assets/cg/a.png"}},
  };
  for (const auto& c : kCases) {
    TempFolder t;
    WriteTitle(t);
    for (const auto& [path, bytes] : c.assets) t.Write("src/assets/" + path, bytes);
    // The --no-pack flag goes before the two folders.
    for (bool pack : {true, false}) {
      std::vector<std::string> args = {t.path() + "src", t.path() + "out"};
      if (!pack) args.insert(args.begin(), "--no-pack");
      auto r = RunProgram(test::ProgramPath("orvane-asm"), args);
      EXPECT_EQ(r.status, 1) << c.name;
      for (const std::string& part : c.inError)
        EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(t.path() + "out/ocg.opf")) << c.name;
    EXPECT_TRUE(test::NamesStartingWith(t.path() + "out", ".orvane-asm-stage").empty()) << c.name;
  }
}

}  // namespace
}  // namespace orv
