// A title that stacks layers with different blend modes, opacities and
// alpha, assembled with orvane-asm and run headless: the screenshot of its
// frame must equal the picture this test works out by itself from the blend
// formulas, pixel by pixel, without the engine's tables or kernels.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/image_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

constexpr int kW = 128, kH = 64;  // the smallest game screen is 128 wide

struct Pixel {
  int b, g, r, a;
};

struct Layer {
  const char* name;
  int w, h, x, y;
  int mode;     // blend mode number
  int opacity;  // 0-256
  bool alpha;   // the picture has an alpha channel
  Pixel (*paint)(int x, int y);
};

// Each picture varies over its area so that a misplaced or flipped layer
// shows. Alpha stays above 0: fully transparent pixels get the decoder's
// fill colour, which is another test's concern.
const Layer kLayers[] = {
    {"bg", kW, kH, 0, 0, 0, 256, false,
     [](int x, int y) {
       return Pixel{x * 2, y * 4, (x + y) & 255, 255};
     }},
    {"glass", 32, 24, 4, 6, 0, 200, true,
     [](int x, int y) {
       return Pixel{200, (x * 7) & 255, 50, 1 + ((x * 8 + y * 3) % 255)};
     }},
    {"mul", 20, 16, 30, 20, 3, 256, false,
     [](int x, int y) {
       return Pixel{255 - x * 9, 128 + y * 7, 90, 255};
     }},
    {"add", 24, 12, 36, 2, 1, 256, true,
     [](int x, int y) {
       return Pixel{x * 10, 60, y * 20, 1 + ((x * 11 + y * 17) % 255)};
     }},
    {"scr", 16, 16, 2, 28, 5, 128, false,
     [](int x, int y) {
       return Pixel{x * 16, 255 - y * 16, 77, 255};
     }},
    {"sub", 16, 14, 120, 52, 2, 180, true,
     [](int x, int y) {
       return Pixel{250 - x * 3, y * 18, 120, 40 + x * 13};
     }},
};

// F[s][d] of the modes the scene uses, straight from their definitions.
int Blend(int mode, int s, int d) {
  switch (mode) {
    case 0:
      return s;
    case 1:
      return std::min(255, s + d);
    case 2:
      return std::max(0, s - d);
    case 3:
      return s * d / 255;
    case 5:
      return s + d - s * d / 255;
  }
  ADD_FAILURE() << "mode " << mode;
  return 0;
}

// One channel of a layer pixel over the frame.
int Over(const Layer& l, int s, int d, int a) {
  const int o = l.opacity, f = Blend(l.mode, s, d);
  if (!l.alpha) return o == 256 ? f : d - ((o * (d - f) + 255) >> 8);
  if (o == 256) return d + (((f - d) * (a + 1)) >> 8);
  if (l.mode == 0) {
    const int fo = (o * a) >> 8;
    return ((d * (256 - fo)) >> 8) + (((fo + 1) * s) >> 8);
  }
  return d + (((f - d) * ((o * a + o) >> 8)) >> 8);
}

std::vector<Pixel> ExpectedFrame() {
  std::vector<Pixel> frame(kW * kH, Pixel{0, 0, 0, 0});
  for (const Layer& l : kLayers)
    for (int y = 0; y < l.h; ++y)
      for (int x = 0; x < l.w; ++x) {
        const int fx = l.x + x, fy = l.y + y;
        if (fx < 0 || fy < 0 || fx >= kW || fy >= kH) continue;
        const Pixel s = l.paint(x, y);
        Pixel& d = frame[fy * kW + fx];
        d = Pixel{Over(l, s.b, d.b, s.a), Over(l, s.g, d.g, s.a), Over(l, s.r, d.r, s.a), d.a};
      }
  return frame;
}

std::string Picture(const Layer& l) {
  std::vector<uint8_t> bgra(static_cast<size_t>(l.w) * l.h * 4);
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) {
      const Pixel p = l.paint(x, y);
      uint8_t* q = &bgra[(static_cast<size_t>(y) * l.w + x) * 4];
      q[0] = static_cast<uint8_t>(p.b);
      q[1] = static_cast<uint8_t>(p.g);
      q[2] = static_cast<uint8_t>(p.r);
      q[3] = static_cast<uint8_t>(p.a);
    }
  return test::EncodePng(bgra.data(), l.w, l.h, l.alpha);
}

TEST(EngineCompose, TheScreenshotIsTheSceneWorkedOutFromTheFormulas) {
  test::TempFolder folder;
  folder.Write("src/title.cfg", "title = \"compose\"\nwidth = 128\nheight = 64\nimage_order = 1\n");
  std::string script = "label SYSTEM_START\n";
  int priority = 1;
  for (const Layer& l : kLayers) {
    folder.Write(std::string("src/assets/cg/") + l.name + ".png", Picture(l));
    script += std::string("Layer name=\"") + l.name + "\" image=\"cg/" + l.name +
              "\" priority=" + std::to_string(priority++) + " x=" + std::to_string(l.x) + " y=" + std::to_string(l.y) +
              " opacity=" + std::to_string(l.opacity) + " blend_mode=" + std::to_string(l.mode) + "\n";
  }
  script += "Wait frames=2\nExit\n";
  folder.Write("src/scripts/main.ovs", script);
  const std::string out = folder.path() + "out";
  test::RunResult built = test::RunProgram(test::ProgramPath("orvane-asm"), {folder.path() + "src", out});
  ASSERT_EQ(built.status, 0) << built.err;

  const std::string shot = folder.path() + "shot.png";
  test::RunResult run = test::RunProgram(test::ProgramPath("orvane"), {"--game", out, "--headless", "--virtual-clock",
                                                                       "--max-frames", "30", "--screenshot", shot});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, shot.c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, static_cast<png_uint_32>(kW));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(kH));
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;

  const std::vector<Pixel> expected = ExpectedFrame();
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * kW + x) * 4];
      const Pixel& e = expected[y * kW + x];
      if (p[0] != e.r || p[1] != e.g || p[2] != e.b) {
        if (++wrong <= 5)
          ADD_FAILURE() << "(" << x << "," << y << ") is rgb(" << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                        << "), expected rgb(" << e.r << "," << e.g << "," << e.b << ")";
      }
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace orv
