// A title that loads one image of every kind the engine decodes — BMP (24
// and 8 bits), GIF, PNG, JPEG, WebP and .ocg in each of its methods — from
// its pack into layers, assembled with orvane-asm and run headless: the run
// ends normally, the script got past every load, and the screenshot shows
// each image at its place, the right way up and exactly its size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "storage/codec_bindings.h"
#include "tests/image_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::RunProgram;
using test::TempFolder;

const CodecState& Codecs() { return test::AllCodecs(); }

// Every fixture is two-toned: the top half (rows below h / 2) one colour,
// the rest another, so a flipped image shows in its corners.
struct Picture {
  int32_t w, h;
  uint32_t top, bottom;  // 0xRRGGBB
  uint32_t At(int32_t y) const { return y < h / 2 ? top : bottom; }
};

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A bottom-up BMP of 24 bits, or of 8 bits with a two-colour palette.
std::string MakeBmp(const Picture& p, int bits) {
  const uint32_t rowBytes = (static_cast<uint32_t>(p.w) * bits / 8 + 3) & ~3u;
  const uint32_t paletteBytes = bits == 8 ? 8 : 0;
  const uint32_t offset = 54 + paletteBytes;
  std::string s = "BM";
  Put32(&s, offset + rowBytes * p.h);
  Put32(&s, 0);
  Put32(&s, offset);
  Put32(&s, 40);
  Put32(&s, static_cast<uint32_t>(p.w));
  Put32(&s, static_cast<uint32_t>(p.h));
  Put16(&s, 1);
  Put16(&s, static_cast<uint32_t>(bits));
  Put32(&s, 0);
  Put32(&s, rowBytes * p.h);
  Put32(&s, 2835);
  Put32(&s, 2835);
  Put32(&s, bits == 8 ? 2 : 0);
  Put32(&s, 0);
  if (bits == 8) {
    Put32(&s, p.top);
    Put32(&s, p.bottom);
  }
  for (int32_t y = p.h - 1; y >= 0; --y) {
    std::string row;
    for (int32_t x = 0; x < p.w; ++x) {
      if (bits == 8) {
        row.push_back(static_cast<char>(y < p.h / 2 ? 0 : 1));
      } else {
        const uint32_t c = p.At(y);
        row.push_back(static_cast<char>(c & 0xFF));
        row.push_back(static_cast<char>((c >> 8) & 0xFF));
        row.push_back(static_cast<char>((c >> 16) & 0xFF));
      }
    }
    row.resize(rowBytes, '\0');
    s += row;
  }
  return s;
}

// A GIF with a two-colour global table. The LZW stream sends a clear code
// before every second index, so the code width stays at 3 bits.
std::string MakeGif(const Picture& p) {
  std::string s = "GIF89a";
  Put16(&s, static_cast<uint32_t>(p.w));
  Put16(&s, static_cast<uint32_t>(p.h));
  s.push_back(static_cast<char>(0x80));  // global table of 2 entries
  s.push_back(0);
  s.push_back(0);
  for (uint32_t c : {p.top, p.bottom}) {
    s.push_back(static_cast<char>((c >> 16) & 0xFF));
    s.push_back(static_cast<char>((c >> 8) & 0xFF));
    s.push_back(static_cast<char>(c & 0xFF));
  }
  s.push_back(',');
  Put16(&s, 0);
  Put16(&s, 0);
  Put16(&s, static_cast<uint32_t>(p.w));
  Put16(&s, static_cast<uint32_t>(p.h));
  s.push_back(0);
  s.push_back(2);  // minimum code size
  std::string data;
  uint32_t bits = 0, count = 0;
  auto code = [&](uint32_t c) {
    bits |= c << count;
    count += 3;
    while (count >= 8) {
      data.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  int sinceClear = 2;
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      if (sinceClear == 2) {
        code(4);
        sinceClear = 0;
      }
      code(y < p.h / 2 ? 0 : 1);
      ++sinceClear;
    }
  code(5);
  if (count) data.push_back(static_cast<char>(bits & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    s.push_back(static_cast<char>(n));
    s += data.substr(at, n);
  }
  s.push_back(0);
  s.push_back(';');
  return s;
}

std::vector<uint8_t> Bgra(const Picture& p) {
  std::vector<uint8_t> px(static_cast<size_t>(p.w) * p.h * 4);
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      const uint32_t c = 0xFF000000u | p.At(y);
      std::memcpy(&px[(static_cast<size_t>(y) * p.w + x) * 4], &c, 4);
    }
  return px;
}

std::string MakePng(const Picture& p) {
  const std::vector<uint8_t> px = Bgra(p);
  const std::string bytes = test::EncodePng(px.data(), p.w, p.h, false);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// Full-resolution colour (no subsampling) at a high quality: the two halves
// meet on a block edge and come back within a few levels.
std::string MakeJpeg(const Picture& p) {
  std::vector<uint8_t> rgb(static_cast<size_t>(p.w) * p.h * 3);
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      const uint32_t colour = p.At(y);
      uint8_t* q = &rgb[(static_cast<size_t>(y) * p.w + x) * 3];
      q[0] = static_cast<uint8_t>(colour >> 16);
      q[1] = static_cast<uint8_t>(colour >> 8);
      q[2] = static_cast<uint8_t>(colour);
    }
  test::JpegOptions options;
  options.quality = 95;
  options.fullChroma = true;
  const std::vector<uint8_t> file = test::EncodeJpeg(rgb.data(), p.w, p.h, 3, JCS_RGB, options);
  return std::string(file.begin(), file.end());
}

std::string MakeWebp(const Picture& p) {
  const std::vector<uint8_t> px = Bgra(p);
  std::vector<uint8_t> out(px.size() + 4096);
  const uint32_t n =
      Codecs().entries.webpEncode(px.data(), out.data(), static_cast<uint32_t>(out.size()), p.w, p.h, 4, -1);
  EXPECT_GT(n, 0u);
  return std::string(out.begin(), out.begin() + n);
}

enum class Format { Bmp24, Bmp8, Gif, Png, Jpeg, Webp };

std::string Make(Format f, const Picture& p) {
  switch (f) {
    case Format::Bmp24:
      return MakeBmp(p, 24);
    case Format::Bmp8:
      return MakeBmp(p, 8);
    case Format::Gif:
      return MakeGif(p);
    case Format::Png:
      return MakePng(p);
    case Format::Jpeg:
      return MakeJpeg(p);
    case Format::Webp:
      return MakeWebp(p);
  }
  return {};
}

struct Shot {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> bgra;
  uint32_t At(int32_t x, int32_t y) const {
    uint32_t v;
    std::memcpy(&v, &bgra[(static_cast<size_t>(y) * w + x) * 4], 4);
    return v & 0xFFFFFF;
  }
};

bool ReadShot(const std::string& png, Shot* shot) {
  const CodecBindings& c = Codecs().entries;
  uint8_t opaque = 0;
  if (c.pngBegin(reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), &shot->w, &shot->h,
                 &opaque) != 0)
    return false;
  shot->bgra.resize(static_cast<size_t>(shot->w) * shot->h * 4);
  const int r = c.pngRead(shot->bgra.data(), shot->h, shot->w * 4);
  c.pngEnd();
  return r == 0;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST(EngineImages, ATitleLoadsEveryImageKindFromItsPack) {
  const struct {
    const char* name;  // the image name and the layer name
    const char* asset;
    Format format;
    Picture picture;
    int tolerance;
  } kImages[] = {
      {"bmp24", "img/bmp24.bmp", Format::Bmp24, {7, 5, 0xE02010, 0x10E020}, 0},  // odd width: padded rows
      {"bmp8", "img/bmp8.bmp", Format::Bmp8, {9, 6, 0x2040F0, 0xF0F020}, 0},
      {"gif", "img/gif.gif", Format::Gif, {10, 7, 0xF020F0, 0x20F0F0}, 0},
      {"png", "img/png.png", Format::Png, {11, 8, 0xC08040, 0x4080C0}, 0},
      {"jpg", "img/jpg.jpg", Format::Jpeg, {16, 16, 0xF04040, 0x40F040}, 12},
      {"webp", "img/webp.webp", Format::Webp, {12, 9, 0x4040F0, 0xF0A020}, 0},
      {"ocgraw", "img/ocgraw.ocg-raw.png", Format::Png, {13, 10, 0xA0F040, 0x40A0F0}, 0},
      {"ocgzlib", "img/ocgzlib.ocg-zlib.png", Format::Png, {14, 11, 0xF0A0A0, 0xA0A0F0}, 0},
      {"ocgsnappy", "img/ocgsnappy.ocg-snappy.png", Format::Png, {15, 12, 0x60F0C0, 0xC060F0}, 0},
      {"ocgwebp", "img/ocgwebp.ocg-webp.webp", Format::Webp, {6, 13, 0xF0C060, 0x60C0F0}, 0},
  };
  constexpr int kLeft = 8, kStep = 24, kTop = 16;

  TempFolder t;
  t.Write("src/title.cfg",
          "title = \"images\"\nwidth = 320\nheight = 240\npack = \"images.opf\"\n"
          "image_order = 1 2 3 4 6\n");
  std::string script = "label SYSTEM_START\n";
  int i = 0;
  for (const auto& im : kImages) {
    t.Write(std::string("src/assets/") + im.asset, Make(im.format, im.picture));
    script += std::string("Layer name=\"") + im.name + "\" image=\"img/" + im.name +
              "\" priority=" + std::to_string(i + 1) + " x=" + std::to_string(kLeft + kStep * i) +
              " y=" + std::to_string(kTop) + "\n";
    script += std::string("System function=52 text1=\"loaded ") + im.name + "\"\n";
    ++i;
  }
  script += "Wait frames=2\nExit\n";
  t.Write("src/scripts/main.ovs", script);

  const std::string game = t.path() + "game";
  auto built = RunProgram(test::ProgramPath("orvane-asm"), {t.path() + "src", game});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string shotPath = t.path() + "shot.png";
  auto run = RunProgram(test::ProgramPath("orvane"), {"--game", game, "--headless", "--virtual-clock", "--max-frames",
                                                      "60", "--screenshot", shotPath});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string expectedLog;
  for (const auto& im : kImages) expectedLog += std::string("loaded ") + im.name + "\n";
  const std::string log = test::ReadFile(game + "/debuglog.txt");
  EXPECT_NE(log.find(expectedLog), std::string::npos) << log;

  Shot shot;
  ASSERT_TRUE(ReadShot(test::ReadFile(shotPath), &shot));
  ASSERT_EQ(shot.w, 320);
  ASSERT_EQ(shot.h, 240);
  const uint32_t background = shot.At(300, 200);
  i = 0;
  for (const auto& im : kImages) {
    const Picture& p = im.picture;
    const int32_t x0 = kLeft + kStep * i++, y0 = kTop;
    const int32_t x1 = x0 + p.w - 1, y1 = y0 + p.h - 1;
    ASSERT_FALSE(Near(p.top, background, 32)) << im.name;
    // The corners of the image: the top colour above, the bottom one below.
    EXPECT_TRUE(Near(shot.At(x0, y0), p.top, im.tolerance)) << im.name << std::hex << " " << shot.At(x0, y0);
    EXPECT_TRUE(Near(shot.At(x1, y0), p.top, im.tolerance)) << im.name << std::hex << " " << shot.At(x1, y0);
    EXPECT_TRUE(Near(shot.At(x0, y1), p.bottom, im.tolerance)) << im.name << std::hex << " " << shot.At(x0, y1);
    EXPECT_TRUE(Near(shot.At(x1, y1), p.bottom, im.tolerance)) << im.name << std::hex << " " << shot.At(x1, y1);
    // One pixel further on each side is the background: the layer has
    // exactly the image's size.
    EXPECT_EQ(shot.At(x1 + 1, y0), background) << im.name;
    EXPECT_EQ(shot.At(x0, y1 + 1), background) << im.name;
    EXPECT_EQ(shot.At(x0 - 1, y0), background) << im.name;
    EXPECT_EQ(shot.At(x0, y0 - 1), background) << im.name;
  }
}

}  // namespace
}  // namespace orv
