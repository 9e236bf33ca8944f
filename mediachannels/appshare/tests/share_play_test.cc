// End to end: the recording tool writes the shared-desktop script, the
// player plays it headless through qvxas and the decoder bundle, and its
// snapshot shows the share: fills, region clips, the screen copy and the
// line where the script puts them, aspect-fitted in the share view.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

extern char** environ;

namespace {

using platform::gfx::Image;

// Runs a program with its own folders under home, so nothing of the user's
// is touched.
int Spawn(const std::vector<std::string>& args, const std::string& home) {
  std::vector<std::string> env{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                               "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (kv.rfind("HOME=", 0) != 0 && kv.rfind("XDG_CONFIG_HOME=", 0) != 0 && kv.rfind("XDG_DATA_HOME=", 0) != 0 &&
        kv.rfind("XDG_CACHE_HOME=", 0) != 0) {
      env.push_back(kv);
    }
  }
  std::vector<char*> envp;
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Rgb(const Image& image, int x, int y) {
  const Image::Pixel p = image.PixelAt(x, y);
  return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom inclusive
};

// Red over at least half of a pixel, on the desktop's teal: a scaled
// share averages what each pixel covers, so edges are part red.
bool MostlyRed(const Image& image, int x, int y) {
  const Image::Pixel p = image.PixelAt(x, y);
  return p.r >= 128 && p.g <= 64 && p.b <= 64;
}

Box RedBox(const Image& image) {
  Box b;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!MostlyRed(image, x, y)) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

class SharePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvxas_play_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(SharePlayTest, HeadlessSnapshotShowsTheShare) {
  const std::string recording = dir_ + "/share.qvxrec";
  ASSERT_EQ(Spawn({QVXREC_TOOL, QVXREC_SHARE_SCRIPT, recording}, dir_), 0);
  ASSERT_EQ(Spawn({QVXPLAYER_TOOL, "--headless", "--snapshots=0.5", "--output=" + dir_, recording}, dir_), 0);
  const std::optional<Image> shot = Image::FromPngFile(dir_ + "/snapshot-500ms.png");
  ASSERT_TRUE(shot);

  // The red rectangle at (10, 10), 100 x 50, gives the image's place and
  // scale: its top-left pixel, and the red along a row through it (its
  // edges' pixels red for the part of them it covers).
  const Box red = RedBox(*shot);
  ASSERT_GE(red.right, 0) << "no share drawn";
  double run = 0;
  for (int x = std::max(0, red.left - 2); x < std::min(shot->width(), red.left + 400); ++x) {
    const Image::Pixel p = shot->PixelAt(x, red.top + 5);
    if (p.g <= 64) run += p.r / 255.0;
  }
  const double scale = run / 100.0;
  ASSERT_GT(scale, 0.2);
  const double x0 = red.left - 10 * scale, y0 = red.top - 10 * scale;
  // The line at y 300 from x 10 to 109 is the lowest red.
  EXPECT_NEAR((red.bottom - y0) / scale, 300, 2);
  auto at = [&](double x, double y) { return Rgb(*shot, int(x0 + x * scale), int(y0 + y * scale)); };

  const struct {
    const char* what;
    double x, y;
    uint32_t colour;
  } expected[] = {
      {"red rectangle", 60, 35, 0xFF0000},
      {"screen copy", 60, 125, 0xFF0000},
      {"between them", 60, 80, 0x007F7F},
      {"blue in the first square", 410, 20, 0x0000FF},
      {"blue in the second square", 440, 20, 0x0000FF},
      {"clipped between the squares", 425, 20, 0x007F7F},
      {"below the squares", 410, 40, 0x007F7F},
      {"desktop under the text", 600, 450, 0x007F7F},
  };
  for (const auto& e : expected) EXPECT_EQ(at(e.x, e.y), e.colour) << e.what;
  // Aspect-fitted: the 640 x 480 desktop keeps its shape.
  EXPECT_EQ(at(639, 479), 0x007F7Fu);
}

}  // namespace
