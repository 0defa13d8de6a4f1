// The engine as a desktop program, on a virtual X server: a title opens its
// window, reacts to a click and to keys sent with xdotool (as the script's
// debug log shows), ends on Escape, and what the window showed (captured
// with xwd) is exactly the frame --screenshot writes; the demo title answers
// the same way. Without a display at all, the engine falls back to running
// headless with a note.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/image_fixture.h"
#include "tests/test_support.h"

namespace orv {
namespace {

using test::RunProgram;

constexpr int kW = 400, kH = 300;

bool Have(const char* program) { return access(program, X_OK) == 0; }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A virtual X server on a display number of its own, stopped with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int n = 90 + getpid() % 400, tries = 0; tries < 50; ++n, ++tries) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      name_ = ":" + std::to_string(n);
      server_ = test::StartProgramAsync("/usr/bin/Xvfb", {name_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
      for (int waited = 0; waited < 100; ++waited) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return;
        Sleep(100);
      }
      test::FinishProgram(server_, SIGTERM, 5000);
      server_ = {};
    }
    name_.clear();
  }
  ~VirtualDisplay() {
    if (server_.pid > 0) test::FinishProgram(server_, SIGTERM, 5000);
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  test::Started server_;
};

struct Rgb {
  std::vector<uint8_t> bytes;  // r, g, b per pixel
  int w = 0, h = 0;
};

uint32_t BigEndian32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

// A ZPixmap XWD of 32 bits per pixel (what a 24-bit X server writes).
bool ReadXwd(const std::string& file, Rgb* out, std::string* why) {
  if (file.size() < 100) return *why = "short file", false;
  const uint32_t headerSize = BigEndian32(file, 0), version = BigEndian32(file, 4), format = BigEndian32(file, 8);
  const uint32_t w = BigEndian32(file, 16), h = BigEndian32(file, 20), byteOrder = BigEndian32(file, 28);
  const uint32_t bpp = BigEndian32(file, 44), stride = BigEndian32(file, 48);
  const uint32_t redMask = BigEndian32(file, 56), greenMask = BigEndian32(file, 60), blueMask = BigEndian32(file, 64);
  const uint32_t colours = BigEndian32(file, 76);
  if (version != 7 || format != 2 || bpp != 32) return *why = "not a 32-bit ZPixmap", false;
  const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
  if (w > 10000 || h > 10000 || stride < w * 4 || start + uint64_t(stride) * h > file.size())
    return *why = "sizes do not fit the file", false;
  auto shiftOf = [](uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  out->w = int(w);
  out->h = int(h);
  out->bytes.resize(size_t(w) * h * 3);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const size_t at = start + size_t(y) * stride + size_t(x) * 4;
      const uint32_t v = byteOrder == 0
                             ? (uint32_t(uint8_t(file[at + 3])) << 24) | (uint32_t(uint8_t(file[at + 2])) << 16) |
                                   (uint32_t(uint8_t(file[at + 1])) << 8) | uint8_t(file[at])
                             : BigEndian32(file, at);
      uint8_t* p = &out->bytes[(size_t(y) * w + x) * 3];
      p[0] = uint8_t((v & redMask) >> shiftOf(redMask));
      p[1] = uint8_t((v & greenMask) >> shiftOf(greenMask));
      p[2] = uint8_t((v & blueMask) >> shiftOf(blueMask));
    }
  return true;
}

bool ReadPng(const std::string& path, Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->w = int(image.width);
  out->h = int(image.height);
  out->bytes.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->bytes.data(), 0, nullptr) != 0;
}

// A PNG of w x h pixels given as 0xAARRGGBB (BGRA bytes in memory).
std::string Png(int w, int h, bool alpha, uint32_t (*bgra)(int x, int y)) {
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = bgra(x, y);
  return test::EncodePng(reinterpret_cast<const uint8_t*>(pixels.data()), w, h, alpha);
}

// The X client, GL and D-Bus libraries SDL loads for a real window keep
// allocations until the process ends, and LeakSanitizer would count them
// against the engine in sanitizer builds. The engine's own leaks are looked
// for in the headless runs.
std::string WithoutLeakCheck() {
  const char* old = std::getenv("ASAN_OPTIONS");
  return std::string(old && *old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0";
}

// What a program started on the virtual display sees: that display, no
// Wayland, and no leak checking (above).
struct OnDisplay {
  explicit OnDisplay(const VirtualDisplay& d)
      : sanitizer(WithoutLeakCheck()),
        display("DISPLAY", d.name().c_str()),
        wayland("WAYLAND_DISPLAY", nullptr),
        leaks("ASAN_OPTIONS", sanitizer.c_str()) {}
  std::string sanitizer;
  test::ScopedEnv display, wayland, leaks;
};

// The first visible window whose name matches, given the keyboard focus;
// empty when none appears.
std::string FocusWindowNamed(const std::string& name) {
  test::RunResult found = RunProgram("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--name", name}, 20000);
  if (found.status != 0) return "";
  const std::string window = found.out.substr(0, found.out.find('\n'));
  RunProgram("/usr/bin/xdotool", {"windowfocus", window});
  Sleep(300);
  return window;
}

// Waits until the log holds text (the script wrote it).
bool LogShows(const std::string& log, const std::string& text, int timeoutMs = 20000) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (test::ReadFile(log).find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

// xdotool's key press, held long enough for a frame's snapshot to see it.
void PressKey(const std::string& key) {
  RunProgram("/usr/bin/xdotool", {"keydown", key});
  Sleep(150);
  RunProgram("/usr/bin/xdotool", {"keyup", key});
  Sleep(50);
}

TEST(WindowX11, ATitleInARealWindowTakesClicksAndKeysAndShowsItsFrame) {
  if (!Have("/usr/bin/Xvfb") || !Have("/usr/bin/xdotool") || !Have("/usr/bin/xwd"))
    GTEST_SKIP() << "Xvfb, xdotool and xwd come with the project's install script";
  test::TempFolder folder;
  folder.Write("src/title.cfg", "title = \"xwindow\"\nwidth = 400\nheight = 300\nimage_order = 1\n");
  folder.Write("src/scripts/main.ovs",
               "label SYSTEM_START\n"
               "Layer name=\"bg\" image=\"cg/bg\" priority=1\n"
               "Layer name=\"disc\" image=\"cg/disc\" priority=2 x=120 y=60 opacity=200\n"
               "System function=52 text1=\"ready\"\n"
               "repeat\n"
               "  if @var(148) == 1\n"
               "    System function=52 text1=\"click \" + str(@var(133)) + \",\" + str(@var(138))\n"
               "  end\n"
               "  if @var(179) == 1\n"
               "    System function=52 text1=\"space\"\n"
               "  end\n"
               "  if @var(174) > 0\n"
               "    break\n"
               "  end\n"
               "  Wait frames=1\n"
               "end\n"
               "System function=52 text1=\"bye\"\n"
               "Exit\n");
  folder.Write("src/assets/cg/bg.png", Png(kW, kH, false, [](int x, int y) {
                 return 0xFF000000u | uint32_t((x * 255 / kW) << 16) | uint32_t((y * 255 / kH) << 8) | 0x60u;
               }));
  folder.Write("src/assets/cg/disc.png", Png(100, 100, true, [](int x, int y) {
                 const int dx = x - 50, dy = y - 50;
                 return dx * dx + dy * dy < 45 * 45 ? 0xC0F0E040u : 0x00000000u;
               }));
  const std::string out = folder.path() + "out";
  test::RunResult built = RunProgram(test::ProgramPath("orvane-asm"), {folder.path() + "src", out});
  ASSERT_EQ(built.status, 0) << built.err;

  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  OnDisplay environment(display);
  const std::string log = out + "/debuglog.txt", shot = folder.path() + "shot.png";
  test::Started engine = test::StartProgramAsync(test::ProgramPath("orvane"), {"--game", out, "--screenshot", shot});
  ASSERT_TRUE(LogShows(log, "ready")) << test::FinishProgram(engine, SIGTERM).err;

  const std::string window = FocusWindowNamed("xwindow");
  ASSERT_FALSE(window.empty()) << "no window named after the title";

  RunProgram("/usr/bin/xdotool", {"mousemove", "--window", window, "150", "100", "click", "1"});
  EXPECT_TRUE(LogShows(log, "click 150,100")) << test::ReadFile(log);
  PressKey("space");
  EXPECT_TRUE(LogShows(log, "space")) << test::ReadFile(log);

  // The scene is still, so the window's picture is the frame the engine
  // writes when it ends.
  const std::string xwd = folder.path() + "window.xwd";
  test::RunResult captured = RunProgram("/usr/bin/xwd", {"-id", window, "-silent", "-out", xwd});
  EXPECT_EQ(captured.status, 0) << captured.err;

  PressKey("Escape");
  EXPECT_TRUE(LogShows(log, "bye")) << test::ReadFile(log);
  test::RunResult ended = test::FinishProgram(engine, 0, 20000);
  EXPECT_EQ(ended.status, 0) << ended.err;

  Rgb onScreen, frame;
  std::string why;
  ASSERT_TRUE(ReadXwd(test::ReadFile(xwd), &onScreen, &why)) << why;
  ASSERT_TRUE(ReadPng(shot, &frame));
  ASSERT_EQ(onScreen.w, kW);
  ASSERT_EQ(onScreen.h, kH);
  ASSERT_EQ(frame.w, kW);
  ASSERT_EQ(frame.h, kH);
  size_t differing = 0;
  for (size_t i = 0; i < frame.bytes.size(); ++i) differing += onScreen.bytes[i] != frame.bytes[i];
  EXPECT_EQ(differing, 0u) << "bytes that differ between the window and the frame";
}

TEST(WindowX11, TheDemoAnswersAClickAndKeysAndEndsOnEscape) {
  if (!Have("/usr/bin/Xvfb") || !Have("/usr/bin/xdotool"))
    GTEST_SKIP() << "Xvfb and xdotool come with the project's install script";
  // A copy of the built demo, so its debug log is written here.
  test::TempFolder folder;
  const std::string demo = folder.path() + "demo";
  std::filesystem::copy(std::string(ORVANE_BIN_DIR) + "/../demo", demo, std::filesystem::copy_options::recursive);
  std::filesystem::remove(demo + "/debuglog.txt");

  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  OnDisplay environment(display);
  const std::string log = demo + "/debuglog.txt";
  test::Started engine = test::StartProgramAsync(test::ProgramPath("orvane"), {"--game", demo});
  ASSERT_TRUE(LogShows(log, "demo: started")) << test::FinishProgram(engine, SIGTERM).err;
  const std::string window = FocusWindowNamed("orvane");
  ASSERT_FALSE(window.empty()) << "no window named after the demo";

  RunProgram("/usr/bin/xdotool", {"mousemove", "--window", window, "400", "300", "click", "1"});
  EXPECT_TRUE(LogShows(log, "demo: sun to 400,300")) << test::ReadFile(log);
  PressKey("space");
  EXPECT_TRUE(LogShows(log, "demo: pane mode 5")) << test::ReadFile(log);
  PressKey("space");
  EXPECT_TRUE(LogShows(log, "demo: pane mode 1")) << test::ReadFile(log);
  PressKey("Escape");
  EXPECT_TRUE(LogShows(log, " frames, ticker saw ")) << test::ReadFile(log);
  test::RunResult ended = test::FinishProgram(engine, 0, 20000);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

TEST(WindowX11, WithoutADisplayTheEngineRunsHeadlessWithANote) {
  test::TempFolder game;
  test::WriteMinimalTitle(game);
  test::ScopedEnv noX("DISPLAY", nullptr);
  test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  test::RunResult r =
      RunProgram(test::ProgramPath("orvane"), {"--game", game.path(), "--virtual-clock", "--max-frames", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("orvane: note no display, so the run is headless\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orv
