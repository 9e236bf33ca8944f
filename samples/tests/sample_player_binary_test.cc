// The built player on the built sample, as a user runs it: headless
// snapshots of the whole window, and clear refusals of broken recordings.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/recording.h"
#include "samples/tests/share_layout.h"
#include "samples/tests/video_shots.h"
#include "samples/tests/window_shots.h"
#include "tools/qvxcams/camera_sample.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/mkswf/swf_writer.h"
#include "tools/qvxshare/share_scene.h"
#include "tools/qvxrec/rec_script.h"
#include "platform/gfx/image.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;
using sampletest::SentPicture;

struct PlayRun {
  bool exited = false;  // false: killed by a signal
  int status = -1;
  // Bytes: the highest resident size the player or any process it waited
  // for (its web processes among them) reached, kept by the kernel.
  uint64_t largest_resident = 0;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SamplePlayerBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    app_ = app;
    std::string t = (std::filesystem::temp_directory_path() / "sample-player-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs qvxplayer headless on one document; snapshots go to dir_/out.
  // while_running is called with the player's pid before it is waited for.
  PlayRun Play(const std::string& document, const std::string& snapshots = "", std::vector<std::string> more_env = {},
               const std::function<void(pid_t)>& while_running = {}) {
    std::vector<std::string> args = wrapper_;
    args.insert(args.end(), {app_ + "/qvxplayer", document});
    std::vector<std::string> env = {"QVXPFW_HEADLESS=1", "QVXPFW_OUTPUT=" + dir_ + "/out",
                                    "HOME=" + dir_, "XDG_CONFIG_HOME=" + dir_,
                                    "XDG_DATA_HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_,
                                    "TMPDIR=" + dir_, "TZ=UTC"};
    if (!snapshots.empty()) env.push_back("QVXPFW_SNAPSHOTS=" + snapshots);
    // A setting given takes the place of the one above.
    for (const std::string& more : more_env) {
      const std::string name = more.substr(0, more.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    }
    env.insert(env.end(), more_env.begin(), more_env.end());
    // Sanitizer settings of the test run reach the player too; in a
    // sanitized build the font stack's own process-long blocks are not
    // the player's leaks.
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + QVX_LSAN_SUPPRESSIONS);
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v(*e);
      if (v.rfind("ASAN_", 0) == 0 || v.rfind("UBSAN_", 0) == 0) env.push_back(v);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out_path = dir_ + "/stdout.txt";
    const std::string err_path = dir_ + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    PlayRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    if (rc != 0) return run;
    if (while_running) while_running(pid);
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    run.largest_resident = uint64_t(usage.ru_maxrss) << 10;
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out_path);
    run.err = ReadAll(err_path);
    return run;
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string app_;
  std::string dir_;
  std::vector<std::string> wrapper_;  // what the player runs under, if anything
};

// Dark (text) pixels in [x0, x1) x [y0, y1) of the image.
int DarkPixels(const platform::gfx::Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = img.PixelAt(x, y);
      n += (p.r < 120 && p.g < 120 && p.b < 160) ? 1 : 0;
    }
  }
  return n;
}

// Pixels of r within tolerance of one colour, in each channel.
int PixelsNear(const platform::gfx::Image& img, const platform::gfx::Rect& r, uint32_t rgb, int tolerance) {
  const int red = int(rgb >> 16), green = int(rgb >> 8 & 0xFF), blue = int(rgb & 0xFF);
  int n = 0;
  auto near = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.origin.y + r.size.height); ++y) {
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.origin.x + r.size.width); ++x) {
      const auto p = img.PixelAt(x, y);
      n += near(p.r, red) && near(p.g, green) && near(p.b, blue) ? 1 : 0;
    }
  }
  return n;
}

// The sample's channel policies and its video channel, for the window's
// layout.
struct VideoLayout {
  std::vector<qvxpfw::PluginPolicy> policies;
  size_t video = 0;  // policies.size(): none
};
VideoLayout SampleVideoLayout() {
  VideoLayout out;
  qvxpfw::Recording recording;
  std::string error;
  EXPECT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  out.video = recording.channels().size();
  for (size_t i = 0; i < recording.channels().size(); ++i) {
    out.policies.push_back(qvxpfw::PolicyFor(recording.channels()[i].bundle));
    if (recording.channels()[i].bundle == "qvxvideo") out.video = i;
  }
  return out;
}

// The video panel of a snapshot.
platform::gfx::Rect VideoPanel(const platform::gfx::Image& img, const VideoLayout& layout) {
  return qvxpfw::PlayerWindow::PanelsInWindow(layout.policies,
                                              {double(img.width()), double(img.height())})[layout.video];
}

// How many pixels of one colour the document view shows: at least, at
// most.
struct Ink {
  const char* what;
  uint32_t rgb;
  int tolerance;
  int at_least;
  int at_most;
};

TEST_F(SamplePlayerBinary, SixSnapshotsShowEveryChannelWithContentByThen) {
  // Play times; per text channel view (chat, list, files, notes, Q&A,
  // poll) whether the script has put something there by then; and what
  // the document view shows then: the page turned to (told by colours of
  // its own) with the presenter's marks on it, and the marks of other
  // pages gone.
  constexpr int kAny = 1 << 30;
  const Ink band{"the title page's band", 0x1F3A93, 16, 0, 0};
  const Ink ring{"the pen ring", 0xD02020, 8, 0, 0};
  const Ink highlight{"the highlight", 0xF0E020, 8, 0, 0};
  const Ink frame{"the frame", 0x2040D0, 8, 0, 0};
  const Ink note{"the note", 0xC02020, 8, 0, 0};
  auto at_least = [](Ink i, int n) { return i.at_least = n, i.at_most = kAny, i; };
  auto none = [](Ink i) { return i.at_least = 0, i.at_most = 20, i; };
  struct Stop {
    int ms;
    bool has[6];
    std::vector<Ink> document;
    // The text panels with nothing in them yet (the file comes at 100 s, the
    // notes at 25 s, the first question at 130 s, the poll at 190 s).
    bool nothing[6];
  };
  const Stop stops[] = {
      {10000, {true, true, false, false, false, false}, {at_least(band, 50000), none(ring), none(highlight)},
       {false, false, true, true, true, true}},
      {45000,
       {true, true, false, true, false, false},
       {at_least({"the donut", 0x8040C0, 16, 0, 0}, 5000), none(band), none(highlight), none(frame)},
       {false, false, true, false, true, true}},
      {90000,
       {true, true, false, true, false, false},
       {at_least({"the photo's sky", 0x4888D8, 16, 0, 0}, 30000), at_least(ring, 1000), at_least(highlight, 500),
        none(band)},
       {false, false, true, false, true, true}},
      {150000,
       {true, true, true, true, true, false},
       {at_least({"the bullets", 0x203040, 12, 0, 0}, 2000), at_least(frame, 1000), none(ring), none(highlight)},
       {false, false, false, false, false, true}},
      {200000,
       {true, true, true, true, true, false},
       {at_least({"the handout's teal", 0x189888, 16, 0, 0}, 100000), at_least(note, 200), none(frame)},
       {false, false, false, false, false, false}},
      {260000,
       {true, true, true, true, true, true},
       {Ink{"\"Thank you\"", 0x1F3A93, 16, 1000, 20000}, none(note), none(frame)},
       {false, false, false, false, false, false}},
  };
  std::string times;
  for (const Stop& s : stops) times += (times.empty() ? "" : ",") + std::to_string(s.ms / 1000);
  const std::string wav = dir_ + "/meeting.wav";
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_AUDIO=" + wav});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;

  // The panels as the window lays them out: the document in the main area.
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  // The play runs past the last snapshot to the end of the recording, and
  // the WAV with it (48 kHz, two channels of 16 bits; the engine's playout
  // lead, a few tens of ms, is left out of the file).
  ASSERT_LT(stops[std::size(stops) - 1].ms, recording.LastRecordTime());
  const double wav_seconds = double(std::filesystem::file_size(wav) - 44) / (48000 * 4);
  EXPECT_GT(wav_seconds, recording.LastRecordTime() / 1000.0 - 0.2);
  EXPECT_LT(wav_seconds, recording.LastRecordTime() / 1000.0 + 0.2);
  std::vector<qvxpfw::PluginPolicy> policies;
  for (const qvxpfw::RecordedChannel& c : recording.channels()) policies.push_back(qvxpfw::PolicyFor(c.bundle));
  ASSERT_GE(policies.size(), 7u);
  ASSERT_TRUE(policies[0].main_area) << "the document channel comes first";

  std::vector<std::string> seen;
  for (const Stop& s : stops) {
    const std::string path = dir_ + "/out/snapshot-" + std::to_string(s.ms) + "ms.png";
    auto img = platform::gfx::Image::FromPngFile(path);
    ASSERT_TRUE(img) << path;
    // Each channel's panel below its title; a margin keeps a neighbour's
    // edge out.
    std::vector<bool> empty(policies.size(), false);
    for (int c = 0; c < 6; ++c) empty[static_cast<size_t>(c) + 1] = s.nothing[c];
    const std::vector<platform::gfx::Rect> panels =
        qvxpfw::PlayerWindow::PanelsInWindow(policies, {double(img->width()), double(img->height())}, {}, {}, empty);
    auto body = [&](size_t i) {
      const platform::gfx::Rect& r = panels[i];
      return platform::gfx::Rect(r.origin.x + 2, r.origin.y + qvxpfw::PlayerWindow::kTitleHeight + 2,
                                 r.size.width - 4, r.size.height - qvxpfw::PlayerWindow::kTitleHeight - 4);
    };
    for (int c = 0; c < 6; ++c) {
      const platform::gfx::Rect r = body(static_cast<size_t>(c) + 1);
      const int dark = DarkPixels(*img, static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                                  static_cast<int>(r.origin.x + r.size.width),
                                  static_cast<int>(r.origin.y + r.size.height));
      if (s.has[c]) {
        EXPECT_GT(dark, 20) << "view " << c << " at " << s.ms << " ms";
      }
    }
    const platform::gfx::Rect doc = body(0);
    for (const Ink& ink : s.document) {
      const int n = PixelsNear(*img, doc, ink.rgb, ink.tolerance);
      EXPECT_GE(n, ink.at_least) << ink.what << " at " << s.ms << " ms";
      EXPECT_LE(n, ink.at_most) << ink.what << " at " << s.ms << " ms";
    }
    const std::string bytes = ReadAll(path);
    for (const std::string& other : seen) EXPECT_TRUE(bytes != other) << "same image again at " << s.ms << " ms";
    seen.push_back(bytes);
  }
}

// After the slides the presenter shares an application. In a window where
// the share view shows the shared desktop at scale 1, the snapshots inside
// the share show the reference screen qvxshare drew directly, pixel for
// pixel (the typed text and the lossy photo within the tolerance), with the pointer at its recorded place in its recorded shape (an
// arrow at the first time, an inverting text beam at the second); before
// the share the document has the main area alone.
TEST_F(SamplePlayerBinary, TheSharedScreenShowsItsReferenceScreenBesideTheDocument) {
  constexpr int kShareWidth = 1280, kShareHeight = 800;
  // The share body the desktop's size, the document beside it, a side
  // column of 1104.
  constexpr double kWindowWidth = 3680, kWindowHeight = kShareHeight + qvxpfw::PlayerWindow::kMenuBarHeight +
                                                        qvxpfw::PlayerWindow::kControlBarHeight +
                                                        qvxpfw::PlayerWindow::kTitleHeight;
  constexpr int kStops[] = {QVX_SAMPLE_SHARE_FIRST_MS, QVX_SAMPLE_SHARE_SECOND_MS};
  constexpr int kBefore = QVX_SAMPLE_SHARE_START_MS - 5000;
  const std::string times = std::to_string(kBefore / 1000) + "," + std::to_string(kStops[0] / 1000) + "," +
                            std::to_string(kStops[1] / 1000);
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, times,
                           {"QVXPFW_WINDOW=" + std::to_string(int(kWindowWidth)) + "x" +
                            std::to_string(int(kWindowHeight))});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;

  sampletest::ShareLayout layout;
  std::string error;
  ASSERT_TRUE(sampletest::LoadShareLayout(QVX_SAMPLE_RECORDING, layout, &error)) << error;
  const std::vector<qvxpfw::PluginPolicy>& policies = layout.policies;
  const size_t share = layout.share;
  ASSERT_LT(share, policies.size());
  const platform::gfx::Size window{kWindowWidth, kWindowHeight};
  std::vector<bool> shown(policies.size(), false);
  const platform::gfx::Rect document_alone = qvxpfw::PlayerWindow::PanelsInWindow(policies, window)[0];
  EXPECT_TRUE(qvxpfw::PlayerWindow::PanelsInWindow(policies, window)[share].IsEmpty());
  shown[share] = true;
  std::vector<double> aspects(policies.size(), 0);
  aspects[share] = double(kShareWidth) / kShareHeight;
  const std::vector<platform::gfx::Rect> beside = qvxpfw::PlayerWindow::PanelsInWindow(policies, window, shown, aspects);
  // The share at the left, the desktop's shape at full height; the
  // document beside it.
  EXPECT_EQ(beside[share].size.height - qvxpfw::PlayerWindow::kTitleHeight, kShareHeight);
  EXPECT_EQ(beside[0].origin.x, beside[share].max_x());
  EXPECT_EQ(beside[0].max_x(), document_alone.max_x());
  const int left = int(beside[share].origin.x), top = int(beside[share].origin.y + qvxpfw::PlayerWindow::kTitleHeight);
  ASSERT_GE(beside[share].size.width - 1, kShareWidth);

  // Before the share: no share panel; the document's page reaches over
  // where it will be.
  auto before = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-" + std::to_string(kBefore) + "ms.png");
  ASSERT_TRUE(before);
  EXPECT_EQ(PixelsNear(*before, platform::gfx::Rect(left, top, kShareWidth, kShareHeight), 0x007F7F, 4), 0);
  EXPECT_EQ(PixelsNear(*before, platform::gfx::Rect(left, top, kShareWidth, kShareHeight), 0x2E5A88, 4), 0);

  for (const int ms : kStops) {
    SCOPED_TRACE(ms);
    auto shot = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png");
    auto reference = platform::gfx::Image::FromPngFile(std::string(QVX_SAMPLE_SHARE_REFERENCES) +
                                                       "/share-reference-" + std::to_string(ms) + "ms.png");
    ASSERT_TRUE(shot && reference);
    ASSERT_EQ(reference->width(), kShareWidth);
    ASSERT_EQ(reference->height(), kShareHeight);
    // Exact but for the typed text's glyph edges and the lossy photo,
    // which come within the tolerance.
    const auto steps = qvxshare::SampleShareScene();
    const std::vector<uint8_t> zones = qvxshare::ToleranceZones(steps, uint32_t(ms - QVX_SAMPLE_SHARE_START_MS));
    const qvxshare::Closeness c = qvxshare::Compare(*shot, left, top, *reference, zones);
    EXPECT_EQ(c.inexact, 0);
    EXPECT_EQ(c.far, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(c.mean[k], qvxshare::kMeanMost) << k;
      EXPECT_LE(c.glyph_mean[k], qvxshare::kMeanMost) << k;
    }
    // The second time shows both.
    if (ms == kStops[1]) {
      EXPECT_GT(c.glyph_pixels, 1000);
      EXPECT_EQ(c.near_pixels, 320 * 192);
    }
  }
}

// The video panel shows the camera of whoever speaks, in its own colours
// and upright: the head of that speaker (no other's), the white field of
// its frame-number code along the bottom, not the top, and the frame of
// the play time in that code.
TEST_F(SamplePlayerBinary, TheVideoPanelShowsTheSpeakersCameraUpright) {
  struct Stop {
    int ms;
    const char* who;
  } stops[] = {{24000, "Bob"}, {50000, "Cleo"}, {62000, "Ann"}};
  const std::pair<const char*, uint32_t> heads[] = {{"Ann", 0xE0A060}, {"Bob", 0x60B0E0}, {"Cleo", 0xC070C0}};
  std::string times;
  for (const Stop& s : stops) times += (times.empty() ? "" : ",") + std::to_string(s.ms / 1000);
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_UNTIL=63"});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const VideoLayout layout = SampleVideoLayout();
  ASSERT_LT(layout.video, layout.policies.size()) << "the sample has a video channel";
  for (const Stop& s : stops) {
    SCOPED_TRACE(std::to_string(s.ms) + " ms");
    const std::string path = dir_ + "/out/snapshot-" + std::to_string(s.ms) + "ms.png";
    auto img = platform::gfx::Image::FromPngFile(path);
    ASSERT_TRUE(img) << path;
    const platform::gfx::Rect r = VideoPanel(*img, layout);
    const platform::gfx::Rect picture = sampletest::CameraPicture(*img, r);
    ASSERT_GT(picture.size.height, 40);
    EXPECT_NEAR(picture.size.width / picture.size.height, 640.0 / 360, 0.02 * 640 / 360) << "the camera's shape";
    for (const auto& [name, rgb] : heads) {
      const int n = PixelsNear(*img, picture, rgb, 24);
      if (std::string(name) == s.who) {
        EXPECT_GT(n, 1000) << name << "'s head";
      } else {
        EXPECT_LT(n, 100) << name << "'s head";
      }
    }
    // The code's field: the bottom 2/15 of the picture, 7/15 of its width
    // from the left; the same strip along the top holds only the name.
    const double strip_h = picture.size.height * 2 / 15, strip_w = picture.size.width * 7 / 15;
    const platform::gfx::Rect bottom(picture.origin.x, picture.origin.y + picture.size.height - strip_h, strip_w,
                                     strip_h);
    const platform::gfx::Rect top(picture.origin.x, picture.origin.y, strip_w, strip_h);
    const int white_bottom = PixelsNear(*img, bottom, 0xF0F0F0, 15);
    const int white_top = PixelsNear(*img, top, 0xF0F0F0, 15);
    EXPECT_GT(white_bottom, 2 * white_top + 100) << white_bottom << " against " << white_top;
    // The picture back at the size it was sent, its frame code read: the
    // play time's frame or the one before, never a later one. Each stop is
    // on a frame's start, where that frame is decoded, so the snapshot
    // still shows the one before.
    const std::optional<uint32_t> frame = qvxcams::ReadFrameCode(SentPicture(*img, picture));
    ASSERT_TRUE(frame.has_value());
    const int64_t expected = qvxcams::FrameAt(uint32_t(s.ms));
    EXPECT_LE(int64_t(*frame), expected) << "frame " << *frame << " at " << s.ms << " ms";
    EXPECT_GE(int64_t(*frame), expected - 1) << "frame " << *frame << " at " << s.ms << " ms";
  }
}

// Lip sync: each clap's white frame shows in the headless snapshots within
// 40 ms of its click in the WAV of the play (both on the play timeline).
TEST_F(SamplePlayerBinary, EachClapsFlashShowsWithItsClick) {
  struct Clap {
    uint32_t ms;
    std::string who;
  };
  std::vector<Clap> claps;
  {
    std::istringstream in(ReadAll(QVX_SAMPLE_VOICES_FILE));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word;
      Clap c;
      if (words >> word && word == "clap" && words >> c.ms >> c.who) claps.push_back(c);
    }
  }
  ASSERT_FALSE(claps.empty()) << "the sample's voices file has claps";
  // Snapshots every 10 ms from just before each clap to well past the
  // picture's decoding delay.
  constexpr uint32_t kFrom = 20, kTo = 300, kStep = 10;
  std::string times;
  char t[32];
  for (const Clap& c : claps)
    for (uint32_t ms = c.ms - kFrom; ms <= c.ms + kTo; ms += kStep) {
      std::snprintf(t, sizeof t, "%s%u.%03u", times.empty() ? "" : ",", ms / 1000, ms % 1000);
      times += t;
    }
  const std::string wav = dir_ + "/meeting.wav";
  const uint32_t until = claps.back().ms / 1000 + 2;
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_AUDIO=" + wav, "QVXPFW_UNTIL=" + std::to_string(until)});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  // 48 kHz stereo 16-bit after a 44-byte head.
  const std::string pcm = ReadAll(wav);
  ASSERT_GT(pcm.size(), 44u);
  auto sample = [&](size_t frame) {
    const size_t at = 44 + frame * 4;
    return at + 1 < pcm.size() ? int16_t(uint8_t(pcm[at]) | uint8_t(pcm[at + 1]) << 8) : int16_t(0);
  };
  const VideoLayout layout = SampleVideoLayout();
  ASSERT_LT(layout.video, layout.policies.size());
  for (const Clap& c : claps) {
    SCOPED_TRACE(c.who + "'s clap at " + std::to_string(c.ms) + " ms");
    // The click: the first sample past half the loudest within 300 ms.
    int peak = 0;
    for (size_t f = size_t(c.ms - 300) * 48; f < size_t(c.ms + 300) * 48; ++f) peak = std::max(peak, std::abs(int(sample(f))));
    ASSERT_GT(peak, 4000) << "no click";
    double click_ms = -1;
    for (size_t f = size_t(c.ms - 300) * 48; f < size_t(c.ms + 300) * 48 && click_ms < 0; ++f)
      if (2 * std::abs(int(sample(f))) > peak) click_ms = double(f) / 48;
    // The flash: the first snapshot whose picture is nearly all white, its
    // code the clap's frame.
    double flash_ms = -1;
    for (uint32_t ms = c.ms - kFrom; ms <= c.ms + kTo && flash_ms < 0; ms += kStep) {
      const std::string path = dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png";
      auto img = platform::gfx::Image::FromPngFile(path);
      ASSERT_TRUE(img) << path;
      const platform::gfx::Rect r = VideoPanel(*img, layout);
      const platform::gfx::Rect picture = sampletest::CameraPicture(*img, r);
      const double area = picture.size.width * picture.size.height;
      if (area < 1000 || PixelsNear(*img, picture, 0xFFFFFF, 12) < 0.85 * area) continue;
      flash_ms = ms;
      EXPECT_EQ(qvxcams::ReadFrameCode(SentPicture(*img, picture)), qvxcams::FrameAt(c.ms));
    }
    ASSERT_GE(flash_ms, 0) << "no flash";
    EXPECT_GE(flash_ms, click_ms - 40) << "flash at " << flash_ms << " ms, click at " << click_ms << " ms";
    EXPECT_LE(flash_ms, click_ms + 40) << "flash at " << flash_ms << " ms, click at " << click_ms << " ms";
  }
}

// The snapshots asked for leave the sound alone: the WAV of a play is the
// same, byte for byte, with none, a few or 75 dense ones (every 10 ms over
// Ann's clap).
TEST_F(SamplePlayerBinary, TheWavIsTheSameWhateverSnapshotsAreAsked) {
  std::string dense;
  char t[32];
  for (int i = 0; i < 75; ++i) {
    const int ms = 9580 + 10 * i;
    std::snprintf(t, sizeof t, "%s%d.%03d", dense.empty() ? "" : ",", ms / 1000, ms % 1000);
    dense += t;
  }
  std::string first;
  for (const std::string& times : {std::string(), std::string("3,6,9.6,11"), dense}) {
    SCOPED_TRACE(times.empty() ? "no snapshots" : times.substr(0, 20));
    const std::string wav = dir_ + "/meeting.wav";
    const PlayRun run = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_AUDIO=" + wav, "QVXPFW_UNTIL=12"});
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pcm = ReadAll(wav);
    ASSERT_GT(pcm.size(), 44u + 48000u * 4 * 11);
    if (first.empty()) {
      first = pcm;
      continue;
    }
    ASSERT_EQ(pcm.size(), first.size());
    size_t differ = 0;
    while (differ < pcm.size() && pcm[differ] == first[differ]) ++differ;
    EXPECT_EQ(differ, pcm.size()) << "first difference at byte " << differ << " (about "
                                  << (differ > 44 ? (differ - 44) / 4 / 48 : 0) << " ms)";
  }
}

// The WAV is as long as the play, to the sample at 48 kHz, whatever the
// engine's blocks: to --until, or to the last snapshot when that is past
// the last record (the sample's ends near 356 s). Read from the file's
// own chunks.
struct WavLength {
  std::vector<std::string> env;
  uint64_t frames;
};
class SampleWavLength : public SamplePlayerBinary, public ::testing::WithParamInterface<WavLength> {};

TEST_P(SampleWavLength, TheWavIsAsLongAsThePlay) {
  const std::string wav = dir_ + "/meeting.wav";
  std::vector<std::string> env = GetParam().env;
  env.push_back("QVXPFW_AUDIO=" + wav);
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, "", env);
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string b = ReadAll(wav);
  const auto u16 = [&](size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_GE(b.size(), 12u);
  ASSERT_EQ(b.substr(0, 4), "RIFF");
  ASSERT_EQ(b.substr(8, 4), "WAVE");
  uint32_t channels = 0, rate = 0, bits = 0;
  uint64_t data = 0;
  bool found = false;
  for (size_t at = 12; at + 8 <= b.size() && !found; at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
    if (b.substr(at, 4) == "fmt ") {
      channels = u16(at + 10);
      rate = u32(at + 12);
      bits = u16(at + 22);
    } else if (b.substr(at, 4) == "data") {
      data = u32(at + 4);
      found = true;
      EXPECT_EQ(b.size(), at + 8 + data) << "the data chunk runs to the end of the file";
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(rate, 48000u);
  EXPECT_EQ(channels, 2u);
  EXPECT_EQ(bits, 16u);
  EXPECT_EQ(data % 4, 0u);
  EXPECT_EQ(data / 4, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Ends, SampleWavLength,
                         ::testing::Values(WavLength{{"QVXPFW_UNTIL=100"}, 4800000},
                                           WavLength{{"QVXPFW_UNTIL=10.005"}, 480240},
                                           WavLength{{"QVXPFW_UNTIL=10"}, 480000},
                                           WavLength{{"QVXPFW_UNTIL=0.017"}, 816},
                                           WavLength{{"QVXPFW_UNTIL=33.333"}, 1599984},
                                           WavLength{{"QVXPFW_UNTIL=20", "QVXPFW_SNAPSHOTS=5,19.999"}, 960000},
                                           WavLength{{"QVXPFW_SNAPSHOTS=400"}, 19200000},
                                           WavLength{{"QVXPFW_SNAPSHOTS=360.001"}, 17280048}),
                         [](const ::testing::TestParamInfo<WavLength>& info) {
                           return std::to_string(info.param.frames) + "Frames";
                         });

// A headless play is a function of the recording and its options alone:
// the whole sample, played with each set of snapshot times of the table
// (none; one off the tick's grid; forty 17 ms apart over Ann's clap; those
// and thirty-five across the meeting; the README's eighteen; two alone, the
// window not drawn before them: the animated page's circle on its path and
// the movie paused), writes one
// WAV, byte for byte, and a snapshot's PNG is the same whichever set asks
// for its time (each is compared with a play asking for all the times at
// once). Without a WAV the voices still lead the cameras: the README's
// snapshots are the same PNGs, the clap's white flash at 9.64 s and the
// frame due at 10 s among them. Whole plays are slow under the
// sanitizers: the optimised build runs this.
TEST_F(SamplePlayerBinary, HeadlessOutputDependsOnlyOnTheRecordingAndTheTimesAsked) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  const auto at = [](uint32_t ms) {
    char t[32];
    std::snprintf(t, sizeof t, "%u.%03u", ms / 1000, ms % 1000);
    return std::string(t);
  };
  std::vector<uint32_t> dense, across;
  for (uint32_t i = 0; i < 40; ++i) dense.push_back(9500 + 17 * i);
  across = dense;
  for (uint32_t ms = 60000; ms <= 298000; ms += 7000) across.push_back(ms);
  ASSERT_EQ(across.size(), 75u);
  const std::vector<uint32_t> readme = {9640,   10000,  24640,  45000,  50440,  90000,  150000, 200000, 260000,
                                        266000, 271000, 284000, 287000, 289000, 293000, 297000, 325000, 357000};
  const std::vector<std::vector<uint32_t>> sets = {{}, {1630}, dense, across, readme, {271000, 289000}};
  std::vector<uint32_t> all;
  for (const auto& set : sets) all.insert(all.end(), set.begin(), set.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  const auto list = [&](const std::vector<uint32_t>& times) {
    std::string out;
    for (uint32_t ms : times) {
      if (!out.empty()) out += ',';
      out += at(ms);
    }
    return out;
  };
  const auto png = [&](const std::string& folder, uint32_t ms) {
    return ReadAll(folder + "/snapshot-" + std::to_string(ms) + "ms.png");
  };
  // Every play ends at the last snapshot time of the table, so the WAVs are
  // of one length.
  const std::string until = "QVXPFW_UNTIL=" + at(readme.back());
  const std::string wav = dir_ + "/meeting.wav";
  const auto play = [&](const std::vector<uint32_t>& times, const std::string& folder, bool sound) {
    std::vector<std::string> env = {until};
    if (sound) env.push_back("QVXPFW_AUDIO=" + wav);
    std::filesystem::remove_all(dir_ + "/out");
    const PlayRun run = Play(QVX_SAMPLE_RECORDING, list(times), env);
    EXPECT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    std::filesystem::remove_all(folder);
    if (!times.empty()) std::filesystem::rename(dir_ + "/out", folder);
  };

  const std::string every = dir_ + "/every";
  play(all, every, true);
  const std::string first = ReadAll(wav);
  ASSERT_GT(first.size(), 44u + size_t{48000} * 4 * 350);
  for (const auto& set : sets) {
    SCOPED_TRACE(set.empty() ? "no snapshots" : std::to_string(set.size()) + " from " + at(set.front()));
    const std::string folder = dir_ + "/set";
    std::filesystem::remove(wav);
    play(set, folder, true);
    const std::string pcm = ReadAll(wav);
    ASSERT_EQ(pcm.size(), first.size());
    size_t differ = 0;
    while (differ < pcm.size() && pcm[differ] == first[differ]) ++differ;
    EXPECT_EQ(differ, pcm.size()) << "first difference at byte " << differ << " (about "
                                  << (differ > 44 ? (differ - 44) / 4 / 48 : 0) << " ms)";
    for (uint32_t ms : set) {
      const std::string bytes = png(folder, ms);
      ASSERT_FALSE(bytes.empty()) << at(ms) << " s not written";
      EXPECT_TRUE(bytes == png(every, ms)) << "the snapshot at " << at(ms) << " s differs";
    }
  }

  const std::string silent = dir_ + "/silent";
  play(readme, silent, false);
  for (uint32_t ms : readme) EXPECT_TRUE(png(silent, ms) == png(every, ms)) << "without --audio at " << at(ms) << " s";
  const VideoLayout layout = SampleVideoLayout();
  ASSERT_LT(layout.video, layout.policies.size());
  for (uint32_t ms : {9640u, 10000u}) {
    SCOPED_TRACE(at(ms) + " s without --audio");
    auto img = platform::gfx::Image::FromPngFile(silent + "/snapshot-" + std::to_string(ms) + "ms.png");
    ASSERT_TRUE(img);
    const platform::gfx::Rect picture = sampletest::CameraPicture(*img, VideoPanel(*img, layout));
    const double area = picture.size.width * picture.size.height;
    ASSERT_GT(area, 1000);
    if (ms == 9640) {
      EXPECT_GE(PixelsNear(*img, picture, 0xFFFFFF, 12), 0.85 * area) << "not the clap's flash";
    }
    const std::optional<uint32_t> frame = qvxcams::ReadFrameCode(SentPicture(*img, picture));
    ASSERT_TRUE(frame.has_value());
    EXPECT_LE(*frame, qvxcams::FrameAt(ms));
    EXPECT_GE(*frame + 1, qvxcams::FrameAt(ms));
  }
}

// A snapshot shows its own time whatever other times are asked: times less
// than a frame of the streamed movie apart (the second on one of its
// records, the recording's last among them) each give the picture the
// same time gives asked alone.
TEST_F(SamplePlayerBinary, ASnapshotCloseAfterAnotherShowsItsOwnTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"355.857", "355.867"}, {"348.594", "348.595"}, {"355.866", "355.867"}};
  const auto png = [&](const std::string& folder, const std::string& at) {
    const std::string ms = std::to_string(std::lround(std::stod(at) * 1000));
    return ReadAll(folder + "/snapshot-" + ms + "ms.png");
  };
  const auto play = [&](const std::string& times, const std::string& folder) {
    std::filesystem::remove_all(dir_ + "/out");
    const PlayRun run = Play(QVX_SAMPLE_RECORDING, times);
    EXPECT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    std::filesystem::remove_all(folder);
    std::filesystem::rename(dir_ + "/out", folder);
  };
  std::map<std::string, std::string> alone;
  for (const auto& [first, second] : pairs) {
    for (const std::string& at : {first, second}) {
      if (alone.count(at)) continue;
      play(at, dir_ + "/alone");
      alone[at] = png(dir_ + "/alone", at);
      ASSERT_FALSE(alone[at].empty()) << at << " s not written";
    }
  }
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first + "," + second);
    play(first + "," + second, dir_ + "/pair");
    for (const std::string& at : {first, second}) {
      const std::string bytes = png(dir_ + "/pair", at);
      ASSERT_FALSE(bytes.empty()) << at << " s not written";
      EXPECT_TRUE(bytes == alone[at]) << "the snapshot at " << at << " s differs from the one asked alone";
    }
  }
}

// A sound file that cannot be made fails the run before anything plays:
// no snapshot is written.
TEST_F(SamplePlayerBinary, ASoundFileThatCannotBeMadeFailsBeforeThePlay) {
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, "1,2", {"QVXPFW_AUDIO=/proc/meeting.wav"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("qvxplayer: cannot play: cannot create a file beside /proc/meeting.wav: "));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/snapshot-1000ms.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/snapshot-2000ms.png"));
}

// Loss: the frame that lost a packet FEC rebuilds and the one whose packets
// came out of order both show, as does every frame before the lost one;
// after it the picture stays on the last good frame, no picture of the
// frames that cannot be decoded shows, and the key frame brings the camera
// back. Every picture shown carries a code that was sent.
TEST_F(SamplePlayerBinary, ThePictureFreezesAtAnUnrecoverableLossUntilTheKeyFrame) {
  const qvxcams::TurnLosses& losses = qvxcams::kSampleLosses;
  const uint32_t from = qvxcams::FrameTime(losses.rebuilt - 4), to = qvxcams::FrameTime(losses.key_frame + 6);
  constexpr uint32_t kStep = 20;
  std::string times;
  char t[32];
  for (uint32_t ms = from; ms <= to; ms += kStep) {
    std::snprintf(t, sizeof t, "%s%u.%03u", times.empty() ? "" : ",", ms / 1000, ms % 1000);
    times += t;
  }
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_UNTIL=" + std::to_string(to / 1000 + 1)});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const VideoLayout layout = SampleVideoLayout();
  ASSERT_LT(layout.video, layout.policies.size());
  std::set<uint32_t> shown;
  uint32_t last = 0;
  for (uint32_t ms = from; ms <= to; ms += kStep) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    const std::string path = dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png";
    auto img = platform::gfx::Image::FromPngFile(path);
    ASSERT_TRUE(img) << path;
    const std::optional<uint32_t> frame =
        qvxcams::ReadFrameCode(SentPicture(*img, sampletest::CameraPicture(*img, VideoPanel(*img, layout))));
    ASSERT_TRUE(frame.has_value()) << "a picture that was not sent";
    EXPECT_LE(*frame, qvxcams::FrameAt(ms));
    EXPECT_GE(*frame, last) << "back in time";
    last = *frame;
    shown.insert(*frame);
  }
  for (uint32_t n = losses.rebuilt - 2; n < losses.lost; ++n) EXPECT_TRUE(shown.count(n)) << "frame " << n;
  for (uint32_t n = losses.lost; n < losses.key_frame; ++n) EXPECT_FALSE(shown.count(n)) << "frame " << n;
  EXPECT_TRUE(shown.count(losses.key_frame));
  EXPECT_GE(last, losses.key_frame + 3);
}

TEST_F(SamplePlayerBinary, BrokenRecordingsAreRefusedWithAMessage) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  ASSERT_GT(sample.size(), 100u);
  std::string missing_bundle = sample;
  // The first channel's bundle name "qvxchat" becomes one that is not there.
  const size_t at = missing_bundle.find("qvxchat");
  ASSERT_NE(at, std::string::npos);
  missing_bundle.replace(at, 7, "qvxnone");
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"header.qvxrec", sample.substr(0, 6), "header.qvxrec is cut short after 6 bytes: nothing in it can be played"},
      {"nobundle.qvxrec", missing_bundle, "qvxnone"},
  };
  for (const Case& c : cases) {
    const PlayRun run = Play(WriteFile(c.name, c.bytes));
    ASSERT_TRUE(run.exited) << c.name << ": " << run.err;
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_THAT(run.err, HasSubstr("qvxplayer: cannot play:")) << c.name;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
  }
  // Cut short later, what is whole plays; one line says where it was cut.
  // Up to 20 s every channel kept has what it needs (the status of a play
  // that reaches what the cut left out: SampleStatus); the media stream,
  // whose header lies past the cut, is counted lost.
  const PlayRun cut = Play(WriteFile("cut.qvxrec", sample.substr(0, sample.size() / 2)), "", {"QVXPFW_UNTIL=20"});
  ASSERT_TRUE(cut.exited) << cut.err;
  EXPECT_EQ(cut.status, 1) << cut.err;
  EXPECT_THAT(cut.err, HasSubstr(": truncated recording: "));
  EXPECT_THAT(cut.err, HasSubstr(" is cut short: playing what is whole"));
  EXPECT_THAT(cut.err, HasSubstr(": 1 channel after the cut lost\n"));
  EXPECT_THAT(cut.err, ::testing::Not(HasSubstr("failed"))) << cut.err;
}

// A recording of a shared application alone, its share from 5 s: before
// the share starts the window shows the share's heading over an empty area
// in the grey of an empty main view, nowhere the white of a bare window.
TEST_F(SamplePlayerBinary, BeforeItsShareStartsAShareOnlyRecordingShowsNoWhite) {
  const PlayRun run = Play(QVX_SHARE_ONLY_RECORDING, "0.5,1,6", {"QVXPFW_UNTIL=7"});
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  constexpr platform::gfx::Color kEmpty = qvxpfw::PlayerWindow::kEmptyMainView;
  for (const int ms : {500, 1000}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    const auto shot = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png");
    ASSERT_TRUE(shot);
    int white = 0;
    for (int y = 0; y < shot->height(); ++y)
      for (int x = 0; x < shot->width(); ++x) {
        const auto p = shot->PixelAt(x, y);
        white += p.r == 255 && p.g == 255 && p.b == 255;
      }
    EXPECT_EQ(white, 0);
    // The main area under its heading, from the menu strip and the
    // heading to the control bar: every pixel the empty grey.
    const int top = int(qvxpfw::PlayerWindow::kMenuBarHeight + qvxpfw::PlayerWindow::kTitleHeight);
    const int bottom = shot->height() - int(qvxpfw::PlayerWindow::kControlBarHeight);
    int other = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x + 1 < shot->width(); ++x) {
        const auto p = shot->PixelAt(x, y);
        other += std::abs(p.r - int(kEmpty.r * 255 + 0.5)) > 1 || std::abs(p.g - int(kEmpty.g * 255 + 0.5)) > 1 ||
                 std::abs(p.b - int(kEmpty.b * 255 + 0.5)) > 1;
      }
    EXPECT_EQ(other, 0);
    // The heading's text in its strip.
    EXPECT_GT(DarkPixels(*shot, 0, int(qvxpfw::PlayerWindow::kMenuBarHeight), 120, top), 20);
  }
  // Once it starts, the shared screen covers it.
  const auto shared = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-6000ms.png");
  ASSERT_TRUE(shared);
  const auto middle = shared->PixelAt(shared->width() / 2, shared->height() / 2);
  EXPECT_FALSE(std::abs(middle.r - 170) <= 1 && std::abs(middle.g - 170) <= 1 && std::abs(middle.b - 170) <= 1);
}

// Files a user may give the player that hold nothing it can play: the
// first line on stderr says why in words the user knows, naming the file,
// with nothing of the format's own terms in it; those follow on a line of
// their own.
TEST_F(SamplePlayerBinary, FilesThatCannotPlaySayWhyInAUsersWords) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  ASSERT_GT(sample.size(), 1000u);
  const std::string folder = dir_ + "/folder.qvxrec";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string locked = WriteFile("locked.qvxrec", sample);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  const struct Case {
    std::string path;
    std::string first_line;  // after "qvxplayer: cannot play: "
    std::string detail;      // in the line after it; "" for none
  } cases[] = {
      {WriteFile("empty.qvxrec", ""), dir_ + "/empty.qvxrec is not a meeting recording", "it is empty"},
      {WriteFile("slides.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n"),
       dir_ + "/slides.pdf is not a meeting recording", "QVXR magic"},
      // 31 bytes: the header, the document channel's name and record count.
      {WriteFile("cut31.qvxrec", sample.substr(0, 31)),
       dir_ + "/cut31.qvxrec is cut short after 31 bytes: nothing in it can be played", "at byte 31"},
      {WriteFile("cut1000.qvxrec", sample.substr(0, 1000)),
       dir_ + "/cut1000.qvxrec is cut short after 1000 bytes: nothing in it can be played", "record 0"},
      {folder, folder + " is a folder, not a meeting recording", ""},
      {locked, "cannot open " + locked + ": Permission denied", ""},
  };
  // A superuser reads any file: the player runs without that right.
  if (geteuid() == 0) wrapper_ = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                  "--inh-caps=-dac_override,-dac_read_search"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PlayRun run = Play(c.path);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    std::istringstream lines(run.err);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "qvxplayer: cannot play: " + c.first_line);
    for (const char* word : {"magic", "record", "byte"})
      EXPECT_FALSE(std::regex_search(first, std::regex(std::string("\\b") + word + "\\b"))) << word;
    if (c.detail.empty()) {
      EXPECT_EQ(second, "");
    } else {
      EXPECT_EQ(second.rfind("qvxplayer: in detail: ", 0), 0u) << second;
      EXPECT_THAT(second, HasSubstr(c.detail));
    }
  }
}

// Where record k of a channel starts and the first byte of each data file,
// walking the layout (header; per channel id, name length and name, record
// count; per record time, sub code, kind, length and bytes; per data file
// id, length and bytes).
struct SampleBytes {
  size_t record = 0;
  std::vector<std::pair<uint32_t, size_t>> files;  // id, first byte of its header
};
SampleBytes Locate(const std::string& b, uint32_t channel, size_t k) {
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  SampleBytes out;
  size_t p = qvxpfw::Recording::kHeaderSize;
  for (uint32_t c = 0, count = u32(8); c < count; ++c) {
    const uint32_t id = u32(p);
    p += 6 + static_cast<size_t>(static_cast<uint8_t>(b[p + 4]) | static_cast<uint8_t>(b[p + 5]) << 8);
    const uint32_t records = u32(p);
    p += 4;
    for (uint32_t i = 0; i < records; ++i) {
      if (id == channel && i == k) out.record = p;
      p += 16 + u32(p + 12);
    }
  }
  for (uint32_t f = 0, count = u32(12); f < count; ++f) {
    out.files.emplace_back(u32(p), p);
    p += 8 + u32(p + 4);
  }
  return out;
}

// The sample with the first channel header under id `from` given id `to`
// (its id field, the header's first four bytes, walking the layout).
std::string WithChannelId(std::string b, uint32_t from, uint32_t to) {
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  size_t p = qvxpfw::Recording::kHeaderSize;
  for (uint32_t c = 0, count = u32(8); c < count; ++c) {
    if (u32(p) == from) {
      std::memcpy(b.data() + p, &to, 4);
      return b;
    }
    p += 6 + static_cast<size_t>(static_cast<uint8_t>(b[p + 4]) | static_cast<uint8_t>(b[p + 5]) << 8);
    const uint32_t records = u32(p);
    p += 4;
    for (uint32_t i = 0; i < records; ++i) p += 16 + u32(p + 12);
  }
  ADD_FAILURE() << "no channel " << from;
  return b;
}

// A channel under an id its plug-in does not take would play nothing: it
// is named, the others play, and the run ends with status 1 counting it
// lost. An id another channel has loses that one too, named as well.
TEST_F(SamplePlayerBinary, AChannelUnderAnIdItsPlugInDoesNotTakeIsNamed) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const struct {
    uint32_t from, to;
    std::vector<std::string> named;
    const char* lost;
  } cases[] = {
      {6, 0, {"channel 0 (qvxpd) is not played: its plug-in takes channel 6 only"}, "1 channel lost"},
      {6, 1,
       {"channel id 1 appears twice: the channel at byte ", "channel 1 (qvxpd) is not played: its plug-in takes channel 6 only"},
       "2 channels lost"},
      {20, 0xFFFFFFFF, {"channel 4294967295 (qvxaudio) is not played: its plug-in takes channels 5 and 20 only"},
       "1 channel lost"},
      {20, 21,
       {"channel id 21 appears twice: the channel at byte ",
        "channel 21 (qvxaudio) is not played: its plug-in takes channels 5 and 20 only"},
       "2 channels lost"},
      {21, 22, {"channel 22 (qvxvideo) is not played: its plug-in takes channel 21 only"}, "1 channel lost"},
      {21, 0, {"channel 0 (qvxvideo) is not played: its plug-in takes channel 21 only"}, "1 channel lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " as " + std::to_string(c.to));
    const std::string path = WriteFile("ids.qvxrec", WithChannelId(sample, c.from, c.to));
    const PlayRun run = Play(path, "", {"QVXPFW_UNTIL=2"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    for (const std::string& named : c.named) EXPECT_THAT(run.err, HasSubstr("qvxpfw: " + path + ": " + named));
    EXPECT_THAT(run.err, HasSubstr("qvxplayer: " + path + ": " + c.lost + "\n"));
  }
}

// A bundle named with its suffix is the same plug-in: the voices of the
// telephony channel as "qvxaudio.bundle" (the VoIP channel's as written)
// share the one instance, and the document as "qvxpd.bundle" takes the
// main area; the WAV and the snapshots are the sample's.
TEST_F(SamplePlayerBinary, BundlesNamedWithTheirSuffixPlayAsTheSample) {
  qvxpfw::Recording r;
  std::string error;
  ASSERT_TRUE(r.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  int renamed = 0;
  for (qvxpfw::RecordedChannel& ch : r.channels()) {
    if ((ch.id == 5 && ch.bundle == "qvxaudio") || (ch.id == 6 && ch.bundle == "qvxpd")) {
      ch.bundle += ".bundle";
      ++renamed;
    }
  }
  ASSERT_EQ(renamed, 2);
  const std::string named = dir_ + "/named.qvxrec";
  ASSERT_TRUE(r.Save(named, &error)) << error;
  const std::vector<std::string> times = {"10", "30", "37", "40"};
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  const auto play = [&](const std::string& path, const std::string& folder) {
    const PlayRun run = Play(path, list, {"QVXPFW_AUDIO=" + folder + ".wav", "QVXPFW_UNTIL=40"});
    EXPECT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    std::filesystem::rename(dir_ + "/out", folder);
  };
  play(QVX_SAMPLE_RECORDING, dir_ + "/sample");
  play(named, dir_ + "/named");
  const std::string wav = ReadAll(dir_ + "/sample.wav"), pcm = ReadAll(dir_ + "/named.wav");
  ASSERT_GT(wav.size(), 44u + size_t{48000} * 4 * 39);
  ASSERT_EQ(pcm.size(), wav.size());
  size_t differ = 0;
  while (differ < pcm.size() && pcm[differ] == wav[differ]) ++differ;
  EXPECT_EQ(differ, pcm.size()) << "first difference at byte " << differ << " (about "
                                << (differ > 44 ? (differ - 44) / 4 / 48 : 0) << " ms)";
  for (const std::string& t : times) {
    const std::string file = "/snapshot-" + std::to_string(std::stoi(t) * 1000) + "ms.png";
    const std::string bytes = ReadAll(dir_ + "/named" + file);
    ASSERT_FALSE(bytes.empty()) << t << " s not written";
    EXPECT_TRUE(bytes == ReadAll(dir_ + "/sample" + file)) << "the snapshot at " << t << " s differs";
  }
}

// Two chat channels: the chat's plug-in keeps one instance, so it plays
// the first; the second is named and counted lost (status 1), and no
// instance is left behind (a sanitized player checks for leaks on exit).
TEST_F(SamplePlayerBinary, ASecondChatChannelIsNamedAndCountsLost) {
  qvxpfw::Recording r;
  std::string error;
  // The writer refuses two chat channels: the second is written as notes
  // and renamed.
  ASSERT_TRUE(qvxrec::ParseRecScript("channel 1 qvxchat\nchannel 11 qvxnote\n"
                                     "at 0 1 version text=4.2\nat 0 11 version text=4.2\n"
                                     "at 1000 1 chat_names sender=ann receiver=\nat 1000 1 chat_message text=one\n"
                                     "at 2000 11 chat_names sender=bob receiver=\nat 2000 11 chat_message text=eleven\n",
                                     qvxrec::RecordBuilderTable::Default(), r, &error))
      << error;
  r.channels()[1].bundle = "qvxchat";
  const std::string path = dir_ + "/chats.qvxrec";
  ASSERT_TRUE(r.Save(path, &error)) << error;
  const PlayRun run = Play(path, "2.5");
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("qvxpfw: " + path +
                                 ": channel 11 (qvxchat) is not played: its plug-in plays one channel of a recording, "
                                 "and channel 1 has it\n"));
  EXPECT_THAT(run.err, HasSubstr("qvxplayer: " + path + ": 1 channel lost\n"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/snapshot-2500ms.png"));
}

// The sample cut short at points from its file header to its last data
// file: a cut before anything whole is refused; otherwise every channel
// whose header the cut leaves out, against the whole sample's channels, is
// named (the one whose record count is cut, by id and bundle) or counted,
// the end counts them lost and the status is 1. A cut that leaves every
// channel header says nothing lost.
TEST_F(SamplePlayerBinary, EveryChannelACutCostsIsNamedOrCounted) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, sample.data() + at, 4);
    return v;
  };
  struct Header {
    uint32_t id;
    std::string bundle;
    size_t start, name_end, end;  // the header's first byte, its name's end, its record count's end
  };
  std::vector<Header> headers;
  size_t p = qvxpfw::Recording::kHeaderSize;
  for (uint32_t c = 0, count = u32(8); c < count; ++c) {
    const size_t name = static_cast<uint8_t>(sample[p + 4]) | static_cast<uint8_t>(sample[p + 5]) << 8;
    headers.push_back({u32(p), sample.substr(p + 6, name), p, p + 6 + name, p + 10 + name});
    p += 10 + name;
    for (uint32_t i = 0, records = u32(p - 4); i < records; ++i) p += 16 + u32(p + 12);
  }
  ASSERT_EQ(headers.size(), 12u);
  std::vector<size_t> files;
  for (uint32_t f = 0, count = u32(12); f < count; ++f) {
    files.push_back(p);
    p += 8 + u32(p + 4);
  }
  ASSERT_EQ(p, sample.size());
  const auto of = [&](uint32_t id) {
    for (const Header& h : headers) {
      if (h.id == id) return h;
    }
    ADD_FAILURE() << "no channel " << id;
    return headers[0];
  };
  const Header& voip = of(20);
  // Nothing is whole before the first record's end.
  const size_t first_record_end = headers[0].end + 16 + u32(headers[0].end + 12);
  const std::vector<size_t> cuts = {
      12,                                  // inside the file's header
      qvxpfw::Recording::kHeaderSize,      // before the first channel header
      headers[0].name_end + 2,             // inside the first channel's record count
      first_record_end + 1000,             // inside the first channel's records
      headers[1].start,                    // where the second channel's header starts
      voip.start + 3,                      // inside a channel's id
      voip.name_end + 1,                   // inside its record count
      505059,                              // inside its records
      (of(21).end + of(51).start) / 2,     // inside the cameras' records
      of(51).end + 100,                    // inside the last channel's records
      files[0],                            // where the data files start
      (files[1] + files[2]) / 2,           // inside the document's data file
      (files.back() + sample.size()) / 2,  // inside the last data file
  };
  for (const size_t at : cuts) {
    SCOPED_TRACE("cut at byte " + std::to_string(at));
    std::vector<const Header*> missing;
    for (const Header& h : headers) {
      if (h.end > at) missing.push_back(&h);
    }
    const std::string path = WriteFile("cut.qvxrec", sample.substr(0, at));
    const PlayRun run = Play(path, "", {"QVXPFW_UNTIL=1"});
    ASSERT_TRUE(run.exited) << run.err;
    if (at < first_record_end) {
      EXPECT_NE(run.status, 0) << run.err;
      EXPECT_THAT(run.err, HasSubstr(path + " is cut short after " + std::to_string(at) +
                                     " bytes: nothing in it can be played"));
      continue;
    }
    if (missing.empty()) {
      EXPECT_THAT(run.err, ::testing::Not(HasSubstr("lost"))) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.err;
    size_t counted = missing.size();
    if (missing[0]->name_end <= at) {
      EXPECT_THAT(run.err, HasSubstr("qvxpfw: " + path + ": channel " + std::to_string(missing[0]->id) + " (" +
                                     missing[0]->bundle + ") is lost: the cut leaves none of its records\n"));
      --counted;
    }
    if (counted > 0) {
      EXPECT_THAT(run.err, HasSubstr("qvxpfw: " + path + ": " + std::to_string(counted) +
                                     (counted == 1 ? " channel" : " channels") + " after the cut lost\n"));
    }
    EXPECT_THAT(run.err, HasSubstr("qvxplayer: " + path + ": " + std::to_string(missing.size()) +
                                   (missing.size() == 1 ? " channel lost\n" : " channels lost\n")));
  }
}

// A WAV holds 2^32 - 37 bytes of sound, 22369.621 s at 48 kHz stereo: a
// play asked for past that is refused before it starts (status 2, no file),
// whether the end is asked or a snapshot lies there (milliseconds typed as
// seconds).
TEST_F(SamplePlayerBinary, AWavPastWhatTheFormatHoldsIsRefusedAtOnce) {
  const std::string wav = dir_ + "/long.wav";
  const struct {
    std::string snapshots;
    std::vector<std::string> env;
    const char* said;
  } cases[] = {
      {"", {"QVXPFW_UNTIL=22369.622"}, "the play to 22369.622 s would pass the 4 GiB a WAV file holds"},
      {"286500,291000", {}, "the play to 291000 s would pass the 4 GiB a WAV file holds"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("QVXPFW_AUDIO=" + wav);
    const PlayRun run = Play(QVX_SAMPLE_RECORDING, c.snapshots, env);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("qvxplayer: cannot write " + wav + ": " + c.said + " (its sound up to 22369.621 s)\n"));
    EXPECT_FALSE(std::filesystem::exists(wav));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out"));
  }
}

// Damage inside one camera record (bytes cut out of it, its length grown,
// a burst over its end and the next header) loses the camera's framing
// there: its records from that one on are dropped and named, the channels
// and data files after it read whole, and the play ends where the sample
// does. A cut-out inside the document's data file drops that file: the
// document channel fails, named, and the others play.
TEST_F(SamplePlayerBinary, DamagedFramingIsFoundAgainAndThePlayEndsWithTheSample) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  qvxpfw::Recording whole;
  std::string error;
  ASSERT_TRUE(whole.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  const qvxpfw::RecordedChannel* video = whole.FindChannel(21);
  ASSERT_NE(video, nullptr);
  ASSERT_GT(video->records.size(), 3001u);
  const size_t record = Locate(sample, 21, 3000).record;
  const size_t length = video->records[3000].bytes.size();
  ASSERT_GT(length, 40u);
  std::string grown = sample;
  const uint32_t more = static_cast<uint32_t>(length + 2);
  std::memcpy(grown.data() + record + 12, &more, 4);
  std::string burst = sample;
  for (size_t i = 0; i < 17; ++i) burst[record + 16 + length - 5 + i] = static_cast<char>(0xa5 ^ (i * 37));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"2 bytes cut out", sample.substr(0, record + 16 + length / 2) + sample.substr(record + 16 + length / 2 + 2)},
      {"length grown by 2", grown},
      {"a 17-byte burst", burst},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvxpfw::Recording r;
    std::string cut;
    ASSERT_TRUE(r.Parse(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), &error, &cut))
        << error;
    EXPECT_EQ(cut, "");
    EXPECT_EQ(r.LastRecordTime(), whole.LastRecordTime());
    ASSERT_EQ(r.channels().size(), whole.channels().size());
    for (size_t i = 0; i < r.channels().size(); ++i) {
      const auto& got = r.channels()[i];
      if (got.id == 21) {
        EXPECT_EQ(got.records.size(), 3000u);
        EXPECT_THAT(got.damage, HasSubstr("records from byte " + std::to_string(record) + " on dropped"));
      } else {
        EXPECT_EQ(got.records.size(), whole.channels()[i].records.size()) << got.id;
        EXPECT_EQ(got.damage, "") << got.id;
      }
    }
    ASSERT_EQ(r.data_files().size(), whole.data_files().size());
    for (size_t i = 0; i < r.data_files().size(); ++i) EXPECT_EQ(r.data_files()[i].bytes, whole.data_files()[i].bytes);
    const PlayRun run = Play(WriteFile("camera.qvxrec", c.bytes), "", {"QVXPFW_UNTIL=2"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("channel 21: records from byte " + std::to_string(record) + " on dropped: "));
  }

  const SampleBytes at = Locate(sample, 21, 0);
  size_t document = 0;
  for (const auto& [id, first] : at.files) {
    if (id == 6) document = first;
  }
  ASSERT_NE(document, 0u);
  const size_t inside = document + 8 + whole.FindDataFile(6)->bytes.size() / 3;
  const std::string cut_out = sample.substr(0, inside) + sample.substr(inside + 16);
  qvxpfw::Recording r;
  std::string cut;
  ASSERT_TRUE(r.Parse(std::span(reinterpret_cast<const uint8_t*>(cut_out.data()), cut_out.size()), &error, &cut))
      << error;
  EXPECT_EQ(r.FindDataFile(6), nullptr);
  ASSERT_EQ(r.data_files().size(), whole.data_files().size() - 1);
  for (const qvxpfw::DataFile& f : r.data_files()) EXPECT_EQ(f.bytes, whole.FindDataFile(f.id)->bytes) << f.id;
  ASSERT_EQ(r.notes().size(), 1u);
  EXPECT_THAT(r.notes()[0], HasSubstr("data file 6 at byte " + std::to_string(document) + " dropped"));
  const PlayRun run = Play(WriteFile("document.qvxrec", cut_out), "", {"QVXPFW_UNTIL=45"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("data file 6 at byte " + std::to_string(document) + " dropped"));
  EXPECT_THAT(run.err, HasSubstr("qvxpfw: channel 6 failed: "));
  EXPECT_THAT(run.err, ::testing::Not(::testing::ContainsRegex("channel ([0-57-9]|[0-9][0-9]+) failed")));
}

// Where the first record of kind on channel starts, walking the layout as
// Locate does; 0 when there is none.
size_t FirstRecordOf(const std::string& b, uint32_t channel, uint32_t kind) {
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  size_t p = qvxpfw::Recording::kHeaderSize;
  for (uint32_t c = 0, count = u32(8); c < count; ++c) {
    const uint32_t id = u32(p);
    p += 6 + static_cast<size_t>(static_cast<uint8_t>(b[p + 4]) | static_cast<uint8_t>(b[p + 5]) << 8);
    const uint32_t records = u32(p);
    p += 4;
    for (uint32_t i = 0; i < records; ++i) {
      if (id == channel && u32(p + 8) == kind) return p;
      p += 16 + u32(p + 12);
    }
  }
  return 0;
}

// The bytes written over the payload of the first record of kind on
// channel from its byte offset on, as qvxpatch does.
std::string Patched(std::string b, uint32_t channel, uint32_t kind, size_t offset, const std::string& bytes) {
  const size_t at = FirstRecordOf(b, channel, kind);
  EXPECT_NE(at, 0u) << "no record " << kind << " on channel " << channel;
  if (at != 0) b.replace(at + 16 + offset, bytes.size(), bytes);
  return b;
}

// The exit status against the channels that failed, a whole headless play
// each: 0 when every channel played what it needs, 1 when any failed,
// whatever found it (a cut, a damaged record, a data file the recording
// lacks); each failed channel named at its failure, all of them once at
// the end. The sample's layout: the channels' records (the document first,
// the cameras from 1.1 to 4.4 MB, the media stream's to 4.79 MB), then the
// media stream's, the document's (5.1 to 8.69 MB) and the share's data
// files; the share fails without its data file, which its index names.
// Only a cut in the share's data file past the pieces it reads leaves every
// channel whole.
struct StatusCase {
  const char* what;
  std::function<std::string(const std::string& sample)> make;
  std::vector<uint32_t> failed;
  const char* named_at_end;  // "": none
  // A channel that may fail as well, and the end's line then: the share
  // cut inside its own records asks for its data file or not by how far it
  // got when the play ends, which a loaded machine moves.
  uint32_t may_fail = 0;
  const char* named_at_end_with_it = "";
};
const StatusCase kStatusCases[] = {
    {"cut at 2 MB", [](const std::string& s) { return s.substr(0, 2000000); }, {6, 9}, "channels 6 and 9 failed"},
    {"cut at 4 MB", [](const std::string& s) { return s.substr(0, 4000000); }, {6, 9}, "channels 6 and 9 failed"},
    {"cut at 6 MB, in the document's data file", [](const std::string& s) { return s.substr(0, 6000000); }, {6, 9},
     "channels 6 and 9 failed"},
    {"cut in the share's records", [](const std::string& s) { return s.substr(0, 1105000); }, {6},
     "channel 6 failed", 9, "channels 6 and 9 failed"},
    {"cut after the last channel's last record",
     [](const std::string& s) { return s.substr(0, Locate(s, 0, 0).files.at(0).second); }, {6, 9},
     "channels 6 and 9 failed"},
    {"cut after the document's data file",
     [](const std::string& s) { return s.substr(0, Locate(s, 0, 0).files.at(2).second); }, {9}, "channel 9 failed"},
    {"cut a byte short", [](const std::string& s) { return s.substr(0, s.size() - 1); }, {}, ""},
    {"whole", [](const std::string& s) { return s; }, {}, ""},
    {"the camera index damaged",
     [](const std::string& s) { return Patched(s, 21, 1001, 16, std::string(4, '\xff')); }, {21},
     "channel 21 failed"},
    {"the share's session table damaged",
     [](const std::string& s) { return Patched(s, 9, 1008, 10, std::string(4, '\xff')); }, {9}, "channel 9 failed"},
    {"16 bytes cut out of the document's data file",
     [](const std::string& s) {
       const size_t inside = Locate(s, 0, 0).files.at(1).second + 8 + 1000000;
       return s.substr(0, inside) + s.substr(inside + 16);
     },
     {6}, "channel 6 failed"},
    {"the camera index damaged, cut at 6 MB",
     [](const std::string& s) { return Patched(s, 21, 1001, 16, std::string(4, '\xff')).substr(0, 6000000); },
     {6, 9, 21}, "channels 6, 9 and 21 failed"},
};

class SampleStatus : public SamplePlayerBinary, public ::testing::WithParamInterface<size_t> {};

TEST_P(SampleStatus, TheStatusTellsWhetherAChannelFailed) {
  const StatusCase& c = kStatusCases[GetParam()];
  SCOPED_TRACE(c.what);
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  ASSERT_GT(sample.size(), 8000000u);
  ASSERT_EQ(Locate(sample, 0, 0).files.size(), 3u);
  ASSERT_EQ(Locate(sample, 0, 0).files[1].first, 6u) << "the document's data file is the second";
  const std::string path = WriteFile("status.qvxrec", c.make(sample));
  const PlayRun run = Play(path);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, c.failed.empty() ? 0 : 1) << run.err;
  std::set<uint32_t> failed;
  const std::regex line("qvxpfw: channel ([0-9]+) failed: ");
  for (auto m = std::sregex_iterator(run.err.begin(), run.err.end(), line); m != std::sregex_iterator(); ++m) {
    failed.insert(static_cast<uint32_t>(std::stoul((*m)[1].str())));
  }
  const bool extra = c.may_fail != 0 && failed.erase(c.may_fail) == 1;
  EXPECT_EQ(failed, std::set<uint32_t>(c.failed.begin(), c.failed.end())) << run.err;
  if (*c.named_at_end != '\0') {
    const std::string named = extra ? c.named_at_end_with_it : c.named_at_end;
    EXPECT_THAT(run.err, HasSubstr("qvxplayer: " + path + ": " + named + "\n"));
  } else {
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("qvxplayer: "))) << "nothing failed";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleStatus, ::testing::Range(size_t{0}, std::size(kStatusCases)));

// A damaged time on records that carry none of their own (the roster's,
// the document's index and sync records) lies far past the channel's
// records before it and the others' end: those records are dropped and
// named, and the play ends where the sample does.
TEST_F(SamplePlayerBinary, TimesFarPastTheirChannelAndTheOthersAreDroppedAndNamed) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  qvxpfw::Recording whole;
  std::string error;
  ASSERT_TRUE(whole.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  const qvxpfw::RecordedChannel* roster = whole.FindChannel(2);
  const qvxpfw::RecordedChannel* document = whole.FindChannel(6);
  ASSERT_NE(roster, nullptr);
  ASSERT_NE(document, nullptr);
  // The document's records, the media page's Flash movie's among them.
  ASSERT_EQ(document->records.size(), 172u);
  const size_t last_document = document->records.size() - 1;
  const size_t last_roster = roster->records.size() - 1;
  ASSERT_EQ(roster->records[last_roster].kind, 1003u);
  const auto set_byte = [&](size_t k, size_t byte, uint8_t v) {
    std::string b = sample;
    b[Locate(sample, 2, k).record + byte] = static_cast<char>(v);
    return b;
  };
  const auto move_on = [&](uint32_t channel, size_t from, size_t to, uint32_t ms) {
    std::string b = sample;
    for (size_t k = from; k <= to; ++k) {
      const size_t at = Locate(sample, channel, k).record;
      uint32_t t = 0;
      std::memcpy(&t, b.data() + at, 4);
      t += ms;
      std::memcpy(b.data() + at, &t, 4);
    }
    return b;
  };
  const struct {
    std::string what;
    std::string bytes;
    uint32_t channel;
    size_t kept;
  } cases[] = {
      {"the roster's last time, its third byte 0x39", set_byte(last_roster, 2, 0x39), 2, last_roster},
      {"the roster's last time, its third byte 0x10", set_byte(last_roster, 2, 0x10), 2, last_roster},
      {"the document's records from 100 on an hour on", move_on(6, 100, last_document, 3600000), 6, 100},
      {"the document's records from 140 on 1000 hours on", move_on(6, 140, last_document, 3600000000u), 6, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvxpfw::Recording r;
    std::string cut;
    ASSERT_TRUE(r.Parse(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), &error, &cut))
        << error;
    EXPECT_EQ(cut, "");
    EXPECT_EQ(r.LastRecordTime(), whole.LastRecordTime());
    ASSERT_EQ(r.channels().size(), whole.channels().size());
    for (size_t i = 0; i < r.channels().size(); ++i) {
      const auto& got = r.channels()[i];
      if (got.id == c.channel) {
        EXPECT_EQ(got.records.size(), c.kept);
        EXPECT_THAT(got.damage, HasSubstr(" past the recording's end dropped (the first: record " +
                                          std::to_string(c.kept) + " at "));
      } else {
        EXPECT_EQ(got.records.size(), whole.channels()[i].records.size()) << got.id;
        EXPECT_EQ(got.damage, "") << got.id;
      }
    }
    const PlayRun run = Play(WriteFile("late.qvxrec", c.bytes), "", {"QVXPFW_UNTIL=2"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("channel " + std::to_string(c.channel) + ": " +
                                   std::to_string(whole.FindChannel(c.channel)->records.size() - c.kept)));
    EXPECT_THAT(run.err, HasSubstr(" past the recording's end dropped"));
  }
}

// Waits (without polling) until an entry whose name starts with prefix is
// made in folder; false when none is within 120 s.
bool WaitForEntry(const std::string& folder, const std::string& prefix) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0 || inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) return false;
  bool seen = false;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    seen = seen || e.path().filename().string().rfind(prefix, 0) == 0;
  }
  alignas(inotify_event) char buf[4096];
  while (!seen) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 120000) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      if (ev->len > 0 && std::string(ev->name).rfind(prefix, 0) == 0) seen = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
  close(fd);
  return seen;
}

// The web processes a process runs (its children of the web engine's
// name).
std::vector<pid_t> WebProcessesOf(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t pid = 0; children >> pid;) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name.rfind("WebKitWebProces", 0) == 0) out.push_back(pid);
    }
  }
  return out;
}

// SIGTERM in the middle of a play: the WAV being written goes, the old
// one stays, and the run fails (its asked-for outputs are not written).
TEST_F(SamplePlayerBinary, ASignalDuringThePlayKeepsTheOldWavAndFails) {
  const std::string wav = dir_ + "/meeting.wav";
  std::ofstream(wav) << "old";
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, "", {"QVXPFW_AUDIO=" + wav}, [&](pid_t pid) {
    // The sound channel has begun the file beside it.
    EXPECT_TRUE(WaitForEntry(dir_, "meeting.wav."));
    kill(pid, SIGTERM);
  });
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("cut short"));
  EXPECT_THAT(run.err, HasSubstr(wav + " not written"));
  EXPECT_EQ(ReadAll(wav), "old");
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().rfind("meeting.wav.", 0), std::string::npos) << e.path();
  }
}

// This process's children, with their names, whichever thread started them.
std::vector<std::pair<pid_t, std::string>> OwnChildren(pid_t of = getpid()) {
  std::vector<std::pair<pid_t, std::string>> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(of) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t pid = 0; children >> pid;) {
      std::string name;
      std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
      out.emplace_back(pid, name);
    }
  }
  return out;
}

// No process of the player's outlives it, whether its play ends or a
// signal ends it once its web pages run: the test process is made the
// subreaper of the player's processes, so that any the player left behind
// (its web process, its network process, its private display) would be
// handed to it at the player's exit, alive or not yet reaped.
TEST_F(SamplePlayerBinary, NoProcessOfThePlayerOutlivesIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  const auto before = OwnChildren();
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
  const struct {
    const char* how;
    int signal;  // sent once the player's web process runs; 0: the play ends
    const char* until;
  } cases[] = {{"its play ends", 0, "QVXPFW_UNTIL=287"},
               {"SIGTERM", SIGTERM, "QVXPFW_UNTIL=357"},
               {"SIGINT", SIGINT, "QVXPFW_UNTIL=357"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::set<std::string> ran;  // the names of the player's children
    bool signalled = false;
    const PlayRun run = Play(QVX_SAMPLE_RECORDING, "286.500", {c.until}, [&](pid_t pid) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      siginfo_t info{};
      while (std::chrono::steady_clock::now() < end) {
        info.si_pid = 0;
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid) return;
        for (const auto& [child, name] : OwnChildren(pid)) ran.insert(name);
        if (c.signal != 0 && !signalled && ran.count("WebKitWebProces") != 0) {
          kill(pid, c.signal);
          signalled = true;
        }
        usleep(5000);
      }
    });
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(ran.count("WebKitWebProces"), 1u) << "the player's web process was not seen";
    if (c.signal != 0) {
      EXPECT_TRUE(signalled) << "the play ended before its web process was seen";
    }
    // What the player left is this process's now: it is named, then reaped.
    for (const auto& [pid, name] : OwnChildren()) {
      if (std::find(before.begin(), before.end(), std::pair(pid, name)) != before.end()) continue;
      ADD_FAILURE() << name << " (" << pid << ") outlived the player";
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

// The sweep: the sample cut short at seeded places and corrupted in seeded
// bytes, each played briefly by the built (sanitized) player. Every case is
// a clean message or a play, never a crash or a hang (the play is bounded
// by --until, the run by the test's time limit); a cut plays what precedes
// it. Ten shards of five cuts and ten corruptions, so ctest runs them side
// by side.
class SampleSweep : public SamplePlayerBinary, public ::testing::WithParamInterface<int> {
 protected:
  void ExpectCleanEnd(const PlayRun& run, const std::string& what) {
    ASSERT_TRUE(run.exited) << what << ": killed; stderr: " << run.err;
    EXPECT_THAT(run.status, ::testing::AnyOf(0, 1)) << what << ": " << run.err;
    // A failure is told: the play could not go on, a channel failed on
    // its damaged data while the others played, or channels whose framing
    // the damage broke were lost.
    if (run.status == 1) {
      EXPECT_THAT(run.err, ::testing::AnyOf(HasSubstr("qvxplayer: cannot play:"),
                                            ::testing::ContainsRegex("qvxpfw: channel [0-9]+ failed: "),
                                            ::testing::ContainsRegex("qvxplayer: .*: [0-9]+ channels? lost")))
          << what;
    }
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("runtime error"))) << what;
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("Sanitizer"))) << what;
  }
};

TEST_P(SampleSweep, CutsAndCorruptionsEndCleanly) {
  constexpr int kCuts = 5, kCorruptions = 10;
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  ASSERT_GT(sample.size(), 1000u);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(sample.data()), sample.size());
  qvxpfw::Recording whole;
  std::string error;
  ASSERT_TRUE(whole.Parse(bytes, &error)) << error;
  std::mt19937 random(0x5eed0000u + static_cast<uint32_t>(GetParam()));
  const std::vector<std::string> until = {"QVXPFW_UNTIL=8"};
  for (int k = 0; k < kCuts; ++k) {
    const size_t cut = std::uniform_int_distribution<size_t>(1, sample.size() - 1)(random);
    const std::string what = "cut at " + std::to_string(cut);
    // What precedes the cut is what is read: each channel's first records.
    qvxpfw::Recording part;
    std::string cut_text;
    const bool taken = part.Parse(bytes.first(cut), &error, &cut_text);
    size_t kept = 0;
    if (taken) {
      EXPECT_THAT(cut_text, HasSubstr("truncated recording")) << what;
      ASSERT_LE(part.channels().size(), whole.channels().size()) << what;
      for (size_t i = 0; i < part.channels().size(); ++i) {
        const auto& got = part.channels()[i].records;
        const auto& want = whole.channels()[i].records;
        ASSERT_LE(got.size(), want.size()) << what;
        for (size_t r = 0; r < got.size(); ++r) EXPECT_EQ(got[r].bytes, want[r].bytes) << what;
        // Only the channel being read when the bytes ended may lack records.
        if (i + 1 < part.channels().size()) {
          EXPECT_EQ(got.size(), want.size()) << what;
        }
        kept += got.size();
      }
    }
    const PlayRun run = Play(WriteFile("cut.qvxrec", sample.substr(0, cut)), "", until);
    ExpectCleanEnd(run, what);
    // A cut that leaves a channel without what it needs fails that channel,
    // and the run with it; so does one that leaves out a channel's header.
    const bool channel_failed = std::regex_search(run.err, std::regex("qvxpfw: channel [0-9]+ failed: ")) ||
                                std::regex_search(run.err, std::regex("qvxplayer: .*: [0-9]+ channels? lost\n"));
    EXPECT_EQ(run.status, !taken || channel_failed ? 1 : 0) << what << ": " << run.err;
    if (taken) EXPECT_EQ(part.lost_channels(), whole.channels().size() - part.channels().size()) << what;
    EXPECT_THAT(run.err, HasSubstr(taken ? "playing what is whole" : cut < 4 ? "not a meeting recording"
                                                                          : "nothing in it can be played"))
        << what;
    EXPECT_TRUE(taken || kept == 0) << what;
  }
  for (int k = 0; k < kCorruptions; ++k) {
    std::string damaged = sample;
    const int n = std::uniform_int_distribution<int>(1, 4)(random);
    std::string what = "bytes";
    for (int b = 0; b < n; ++b) {
      const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random);
      damaged[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      what += " " + std::to_string(at);
    }
    ExpectCleanEnd(Play(WriteFile("damaged.qvxrec", damaged), "", until), what);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SampleSweep, ::testing::Range(0, 10));

// The video channel's records cut short and corrupted, its index record
// among them, the other channels whole: each variant plays the first
// camera turn (to 12 s) and ends cleanly.
using VideoSweep = SampleSweep;
TEST_F(VideoSweep, CutAndCorruptedCameraRecordsEndCleanly) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  qvxpfw::Recording whole;
  std::string error;
  ASSERT_TRUE(whole.Parse(std::span(reinterpret_cast<const uint8_t*>(sample.data()), sample.size()), &error))
      << error;
  size_t video = whole.channels().size();
  for (size_t i = 0; i < whole.channels().size(); ++i)
    if (whole.channels()[i].bundle == "qvxvideo") video = i;
  ASSERT_LT(video, whole.channels().size());
  using Bytes = std::vector<uint8_t>;
  struct Variant {
    const char* name;
    bool index;  // the index record (time 0) too
    std::function<void(Bytes&, size_t)> change;  // bytes, record number
  };
  const auto cut = [](double f) { return [f](Bytes& b, size_t) { b.resize(size_t(double(b.size()) * f)); }; };
  // A bit of each record's last quarter: the packet's payload.
  const auto flip = [](size_t seed) {
    return [seed](Bytes& b, size_t n) {
      if (b.size() > 4) b[b.size() * 3 / 4 + (seed * 7919 + n * 104729) % (b.size() / 4)] ^= uint8_t(1u << (seed % 8));
    };
  };
  const Variant variants[] = {
      {"records cut to a quarter", false, cut(0.25)},
      {"records cut to a half", false, cut(0.5)},
      {"records one byte short", false, [](Bytes& b, size_t) { if (!b.empty()) b.pop_back(); }},
      {"records one byte long", false, [](Bytes& b, size_t n) { b.push_back(uint8_t(n)); }},
      {"a payload bit flipped", false, flip(1)},
      {"another payload bit flipped", false, flip(6)},
      {"every tenth record's middle byte changed", false,
       [](Bytes& b, size_t n) { if (n % 10 == 0 && !b.empty()) b[b.size() / 2] ^= uint8_t(n | 1); }},
      {"the index cut to a half", true, [](Bytes& b, size_t n) { if (n == 0) b.resize(b.size() / 2); }},
      {"the index flipped", true, [](Bytes& b, size_t n) { if (n == 0 && b.size() > 40) b[40] ^= 0xff; }},
      {"size fields flipped", true, [](Bytes& b, size_t) { for (size_t i = 0; i < std::min<size_t>(b.size(), 8); ++i) b[i] ^= 0xff; }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    qvxpfw::Recording r = whole;
    size_t n = 0;
    for (qvxpfw::RecordedRecord& rec : r.channels()[video].records) {
      if (rec.time == 0 && !v.index) continue;
      if (rec.time > 12000) break;
      v.change(rec.bytes, n++);
    }
    Bytes out;
    ASSERT_TRUE(r.Serialize(out, &error)) << error;
    const PlayRun run = Play(WriteFile("video.qvxrec", std::string(out.begin(), out.end())), "", {"QVXPFW_UNTIL=12"});
    ExpectCleanEnd(run, v.name);
  }
}

// Headless, with no display at all, the media page's Flash movie shows in
// every snapshot the frame due on the play clock: the presenter plays it
// from its first frame at 286 s and pauses it at 289.5 s, at 12 frames a
// second (the attendee's copy starts a little after the presenter's). Every
// play gives the same pictures. Each frame shows its marker at the stage's
// foot, 6 of its 320 px a frame; the stage is told by its dark blue.
TEST_F(SamplePlayerBinary, TheFlashMovieShowsItsDueFrameInEverySnapshot) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  const std::vector<uint32_t> times = {286250, 286600, 287000, 287400, 288000,
                                       288500, 289000, 289400, 290000, 293000};
  std::string list;
  for (uint32_t ms : times) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%u.%03u", list.empty() ? "" : ",", ms / 1000, ms % 1000);
    list += t;
  }
  auto due = [](uint32_t ms) { return int((std::min(ms, 289500u) - 286000) * 12 / 1000); };
  // The frame a snapshot shows, -1 when it shows no stage.
  auto shown = [](const platform::gfx::Image& img) {
    return sampletest::FlashFrameShown(img, platform::gfx::Rect(0, 0, img.width(), img.height()));
  };
  std::vector<std::string> first;
  // The third play with a display named that no server answers: the same
  // pictures, drawn on the private display as without one.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("play " + std::to_string(run + 1));
    std::filesystem::remove_all(dir_ + "/out");
    std::vector<std::string> env = {"QVXPFW_UNTIL=293.5"};
    if (run == 2) env.push_back("DISPLAY=:65011");
    const PlayRun r = Play(QVX_SAMPLE_RECORDING, list, env);
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    int last = -1;
    for (size_t i = 0; i < times.size(); ++i) {
      const std::string path = dir_ + "/out/snapshot-" + std::to_string(times[i]) + "ms.png";
      const std::string bytes = ReadAll(path);
      ASSERT_FALSE(bytes.empty()) << path;
      if (run == 0) first.push_back(bytes);
      else EXPECT_EQ(bytes, first[i]) << "the snapshot at " << times[i] << " ms differs between plays";
      auto img = platform::gfx::Image::FromPngFile(path);
      ASSERT_TRUE(img) << path;
      const int frame = shown(*img);
      EXPECT_GE(frame, due(times[i]) - 2) << "at " << times[i] << " ms";
      EXPECT_LE(frame, due(times[i])) << "at " << times[i] << " ms";
      EXPECT_GE(frame, last) << "at " << times[i] << " ms";
      last = frame;
    }
  }
}

// On a frame's boundary the snapshot shows the frame that begins there:
// played from the recorded 286 s at 12 a second, frame 6 at 286.5 s, 12
// at 287 s and so on to 36 at 289 s, the same bytes in two plays.
TEST_F(SamplePlayerBinary, TheFlashMovieShowsTheFrameThatBeginsOnItsBoundary) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  struct Row {
    uint32_t ms;
    int frame;
  };
  const std::vector<Row> rows = {{286500, 6}, {287000, 12}, {287500, 18}, {288000, 24}, {288500, 30}, {289000, 36}};
  std::string list;
  for (const Row& row : rows) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%u.%03u", list.empty() ? "" : ",", row.ms / 1000, row.ms % 1000);
    list += t;
  }
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("play " + std::to_string(run + 1));
    std::filesystem::remove_all(dir_ + "/out");
    const PlayRun r = Play(QVX_SAMPLE_RECORDING, list, {"QVXPFW_UNTIL=289.2"});
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string path = dir_ + "/out/snapshot-" + std::to_string(rows[i].ms) + "ms.png";
      const std::string bytes = ReadAll(path);
      ASSERT_FALSE(bytes.empty()) << path;
      if (run == 0)
        first.push_back(bytes);
      else
        EXPECT_EQ(bytes, first[i]) << "the snapshot at " << rows[i].ms << " ms differs between plays";
      auto img = platform::gfx::Image::FromPngFile(path);
      ASSERT_TRUE(img) << path;
      EXPECT_EQ(sampletest::FlashFrameShown(*img, platform::gfx::Rect(0, 0, img->width(), img->height())),
                rows[i].frame)
          << "at " << rows[i].ms << " ms";
    }
  }
}

// The Flash object's record in the stored document: its file's name (a
// 32-bit length, then the name) runs past the record when its length is
// damaged, or the fields after it are read from the name's bytes. The
// object cannot be read, and the document's channel names it.
TEST_F(SamplePlayerBinary, AFlashObjectWhoseNameRunsPastItsRecordIsNamed) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  // The object's type, then (after its own id, frame and source flag) the
  // name of its file.
  const size_t type = sample.find(std::string("\x09\x00\x00\x00" "TandorFlh", 13));
  ASSERT_NE(type, std::string::npos);
  const size_t name = sample.find(std::string("\x09\x00\x00\x00" "count.swf", 13), type);
  ASSERT_NE(name, std::string::npos);
  ASSERT_LT(name - type, 64u);
  for (const uint32_t length : {200u, 0xffffffffu, 0u}) {
    SCOPED_TRACE(length);
    std::string bytes = sample;
    std::memcpy(bytes.data() + name, &length, 4);
    const PlayRun run = Play(WriteFile("name.qvxrec", bytes), "287", {"QVXPFW_UNTIL=288"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("channel 6: an object of its document's pages does not read")) << run.err;
  }
}

// The record of the Flash movie's file that the document's channel passes
// to the embedded object: its size, the byte count of its name, then the
// name (16-bit units, high byte first, zero-padded). Set to 0 the size
// cannot hold the blocks of the file that follow: the channel names it
// instead of the movie showing its placeholder unsaid.
TEST_F(SamplePlayerBinary, AMovieFileWhoseRecordGivesNoBytesIsNamed) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  // The movie's own length, from its header.
  const size_t movie = sample.find("FWS");
  ASSERT_NE(movie, std::string::npos);
  uint32_t length = 0;
  std::memcpy(&length, sample.data() + movie + 4, 4);
  ASSERT_GT(length, 0u);
  const size_t dot = sample.find(std::string("\0.\0s\0w\0f\0\0", 10));
  ASSERT_NE(dot, std::string::npos);
  // The name starts where the byte count before it matches: six units for
  // each of its characters and the end.
  size_t name = std::string::npos;
  for (size_t at = dot; at >= 8 && at + 512 > dot && name == std::string::npos; at -= 2) {
    uint32_t bytes = 0;
    std::memcpy(&bytes, sample.data() + at - 4, 4);
    if (bytes == 12 * ((dot + 8 - at) / 2 + 1)) name = at;
  }
  ASSERT_NE(name, std::string::npos);
  uint32_t size = 0;
  std::memcpy(&size, sample.data() + name - 8, 4);
  ASSERT_EQ(size, length);
  std::string bytes = sample;
  const uint32_t zero = 0;
  std::memcpy(bytes.data() + name - 8, &zero, 4);
  const PlayRun run = Play(WriteFile("size.qvxrec", bytes), "287", {"QVXPFW_UNTIL=288"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("channel 6: an object of its document's pages does not read")) << run.err;
}

// The rows of two snapshots of one size in which any pixel differs: the
// first and one past the last (0, 0 when none does).
std::pair<int, int> RowsThatDiffer(const platform::gfx::Image& a, const platform::gfx::Image& b) {
  int first = -1, last = -1;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const auto p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  return first < 0 ? std::make_pair(0, 0) : std::make_pair(first, last + 1);
}

// After the Flash movie's name in its object record come the record's last
// two 32-bit fields (its empty text's length and its property count), then
// the header of the page's next object table (its size 23, a 32-bit object
// count, table size and set, 16-bit flag, id and page, the 32-bit offset of
// the table after it): the media page's title. Each damaged, the object or
// table does not read: the document's channel names it on stderr (status
// 1) and plays on: the page before it as it was, the media page with its
// movie, clip and Flash movie, the page after it whole; only the document
// panel's title bar (where the loss is said) and what did not read differ.
TEST_F(SamplePlayerBinary, AnObjectRecordThatDoesNotReadIsNamedAndTheDocumentPlaysOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const std::string name = std::string("\x09\0\0\0c\0o\0u\0n\0t\0.\0s\0w\0f\0", 22);
  const size_t at = sample.find(name);
  ASSERT_NE(at, std::string::npos);
  const size_t end = at + name.size();
  const auto u32 = [&](const std::string& b, size_t p) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + p, 4);
    return v;
  };
  ASSERT_EQ(u32(sample, end), 0u);
  ASSERT_EQ(u32(sample, end + 4), 0u);
  ASSERT_EQ(static_cast<uint8_t>(sample[end + 8]), 23u) << "the next table's header";
  ASSERT_EQ(u32(sample, end + 9), 3u) << "its object count";
  ASSERT_EQ(u32(sample, end + 13), 100u) << "its size";
  const struct {
    size_t offset;
    uint32_t value;
  } cases[] = {
      {8, 0x30000317},                           // the object count's high byte
      {13, 0xb70064},                            // the table's size
      {0, 0x30000000},                           // the text's length
      {4, 0x30000000},                           // the property count
      {9, 0x30000003},                           // the object count
      {13, 0x30000064},                          // the table's size
      {27, u32(sample, end + 27) | 0x30000000},  // the next table's offset
  };
  const std::string times = "280,288,345";
  const auto shot = [&](const std::string& folder, int s) {
    auto img = platform::gfx::Image::FromPngFile(folder + "/snapshot-" + std::to_string(s * 1000) + "ms.png");
    EXPECT_TRUE(img) << folder << " at " << s << " s";
    return img;
  };
  const PlayRun clean = Play(QVX_SAMPLE_RECORDING, times, {"QVXPFW_UNTIL=345"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  std::filesystem::rename(dir_ + "/out", dir_ + "/clean");
  for (const auto& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.offset) + " after the name set to " + std::to_string(c.value));
    std::string bytes = sample;
    std::memcpy(bytes.data() + end + c.offset, &c.value, 4);
    std::filesystem::remove_all(dir_ + "/out");
    const PlayRun run = Play(WriteFile("object.qvxrec", bytes), times, {"QVXPFW_UNTIL=345"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("qvxpfw: channel 6: an object of its document's pages does not read\n"));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("failed"))) << run.err;
    for (const int s : {280, 288, 345}) {
      const auto before = shot(dir_ + "/clean", s), after = shot(dir_ + "/out", s);
      ASSERT_TRUE(before && after);
      const auto [first, last] = RowsThatDiffer(*before, *after);
      if (s == 280) {
        EXPECT_EQ(last, 0) << "the page before differs from row " << first;
      } else if (s == 288) {
        // The media page's title stands above its movie, at a third of the
        // page's height from its top; what is under it is there.
        EXPECT_LT(last, before->height() / 5) << "differs from row " << first << " to " << last << " at 288 s";
      } else {
        EXPECT_LE(last - first, int(qvxpfw::PlayerWindow::kTitleHeight) + 2)
            << "differs from row " << first << " to " << last << " at 345 s";
      }
    }
  }
}

// The same record with its name ending ".swx": a name the record may give,
// under which no format plays. The movie shows the notice, and that is
// said once with the name; nothing was lost.
TEST_F(SamplePlayerBinary, AMovieFileNamedForNoFormatIsSaidOnce) {
  std::string bytes = ReadAll(QVX_SAMPLE_RECORDING);
  const size_t dot = bytes.find(std::string("\0.\0s\0w\0f\0\0", 10));
  ASSERT_NE(dot, std::string::npos);
  bytes[dot + 7] = 'x';
  const PlayRun run = Play(WriteFile("name.qvxrec", bytes), "287", {"QVXPFW_UNTIL=288"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string said = ".swx of the document channel: no format it plays goes by that name; a notice is shown instead";
  const size_t at = run.err.find(said);
  EXPECT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(said, at + 1), std::string::npos) << run.err;
}

// Without its temporary folder the player says so, and the movie is named
// with the notice it shows instead; headless, the run ends with status 1.
TEST_F(SamplePlayerBinary, AMissingTemporaryFolderIsSaidWithTheMovie) {
  const PlayRun run = Play(QVX_SAMPLE_RECORDING, "287", {"TMPDIR=" + dir_ + "/missing", "QVXPFW_UNTIL=288"});
  ASSERT_TRUE(run.exited) << run.err;
  // The movie is not shown as recorded: status 1, as for a bound passed.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("no private folder for one in " + dir_ + "/missing (No such file or directory)"));
  EXPECT_THAT(run.err, HasSubstr(".swf: no web view can show it here; a notice is shown instead"));
  EXPECT_THAT(run.err, HasSubstr(".swf: no web view could show it; it is not shown as recorded"));
  // The notice's dark grey fills the movie's box, where its stage is no more.
  auto img = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-287000ms.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(sampletest::FlashFrameShown(*img, platform::gfx::Rect(0, 0, img->width(), img->height())), -1);
  EXPECT_GT(PixelsNear(*img, platform::gfx::Rect(0, 0, img->width(), img->height()), 0x262626, 2), 30000);
}

// A play killed during the Flash movie (its page's process runs) leaves
// its display's folder (with its cookie) and its files; the next play
// clears both.
TEST_F(SamplePlayerBinary, WhatAKilledPlayLeftIsClearedByTheNext) {
  const std::string files = dir_ + "/qvxplayer-" + std::to_string(geteuid());
  const auto left = [&](const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
  };
  const PlayRun killed = Play(QVX_SAMPLE_RECORDING, "287", {"QVXPFW_UNTIL=288"}, [&](pid_t pid) {
    // Its display's cookie written, and a file of its own.
    EXPECT_TRUE(WaitForEntry(dir_, "qvx-display-"));
    const std::vector<std::string> display = left("qvx-display-");
    EXPECT_TRUE(!display.empty() && WaitForEntry(dir_ + "/" + display.front(), "authority"));
    EXPECT_TRUE(WaitForEntry(files, ""));
    // With the Flash runtime, the movie's page runs.
    if (std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js")) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (WebProcessesOf(pid).empty() && std::chrono::steady_clock::now() < end) usleep(5000);
      EXPECT_FALSE(WebProcessesOf(pid).empty()) << "the movie's page did not start";
    }
    kill(pid, SIGKILL);
  });
  ASSERT_FALSE(killed.exited);
  ASSERT_EQ(left("qvx-display-").size(), 1u);
  ASSERT_FALSE(std::filesystem::is_empty(files));
  const std::vector<std::string> before = left("qvx-display-");
  const PlayRun next = Play(QVX_SAMPLE_RECORDING, "287", {"QVXPFW_UNTIL=288"});
  ASSERT_TRUE(next.exited) << next.err;
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(left("qvx-display-").empty()) << before.front();
  EXPECT_TRUE(std::filesystem::is_empty(files));
}

// The sample with its Flash movie replaced by one of the same length
// (the rest a tag no player reads) whose given frame runs a script that
// never ends (ActionJump onto itself).
std::string WithEndlessFrame(const std::string& sample, int frame) {
  const size_t at = sample.find("FWS\x06");
  if (at == std::string::npos) return {};
  uint32_t length = 0;
  std::memcpy(&length, sample.data() + at + 4, 4);
  const auto movie = [&](size_t pad) {
    mkswf::SwfWriter w(6, 320, 240, 12);
    for (int f = 1; f <= 48; ++f) {
      if (f == frame) w.DoAction(std::vector<uint8_t>{0x99, 0x02, 0x00, 0xfb, 0xff});
      w.ShowFrame();
    }
    w.Tag(253, std::vector<uint8_t>(pad, 0));
    return w.Finish();
  };
  const size_t bare = movie(64).size() - 64;
  if (bare + 64 > length) return {};
  const std::vector<uint8_t> bytes = movie(length - bare);
  if (bytes.size() != length) return {};
  std::string out = sample;
  std::memcpy(out.data() + at, bytes.data(), length);
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A movie whose script never ends, in its first frame (its page never
// loads, or loads and then never answers, as the runtime starts the frame
// before or after the page's end) or in a later one (its page stops
// answering): said once, with the movie's name, though its page asks for
// it again; the play goes on, and ends with status 1.
TEST_F(SamplePlayerBinary, AMovieWhoseScriptNeverEndsIsSaidOnceWithItsName) {
  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const std::string not_loaded = ": its page does not load (a script that does not end?); it is ended";
  const std::string not_answering = ": the page does not answer (a script that does not end?); it is ended";
  const struct {
    int frame;
    std::vector<std::string> said;
    std::vector<std::string> bound;
  } cases[] = {{1, {not_loaded, not_answering}, {"its page did not load", "the movie did not say it was loaded"}},
               {30, {not_answering}, {"its page did not answer"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const std::string bytes = WithEndlessFrame(sample, c.frame);
    ASSERT_FALSE(bytes.empty());
    const PlayRun run = Play(WriteFile("endless.qvxrec", bytes), "287,293", {"QVXPFW_UNTIL=294"});
    ASSERT_TRUE(run.exited) << run.err;
    // Its output would be another on a machine that reaches the bound
    // later: status 1, the movie named.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(std::any_of(c.bound.begin(), c.bound.end(), [&](const std::string& b) {
      return run.err.find(".swf: " + b + " within its bound; the output may differ on another run") !=
             std::string::npos;
    })) << run.err;
    EXPECT_EQ(Count(run.err, "a script that does not end"), 1u) << run.err;
    // The line names the movie's file.
    const auto one =
        std::find_if(c.said.begin(), c.said.end(), [&](const std::string& s) { return Count(run.err, s) == 1; });
    ASSERT_NE(one, c.said.end()) << run.err;
    const size_t said = run.err.find(*one);
    ASSERT_NE(said, std::string::npos);
    const size_t line = run.err.rfind('\n', said) == std::string::npos ? 0 : run.err.rfind('\n', said) + 1;
    EXPECT_EQ(run.err.compare(line, 19, "Flash movie file://"), 0) << run.err;
    EXPECT_EQ(run.err.compare(said - 4, 4, ".swf"), 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/snapshot-293000ms.png"));
  }
}

// The movie's box in a snapshot of the plain play: the pixels that are
// not the page's white joined to its stage (the stage and its controls).
platform::gfx::Rect MovieBox(const platform::gfx::Image& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const auto p = img.PixelAt(x, y);
      if (p.r < 10 && p.g < 10 && p.b > 110 && p.b < 145)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (x1 < 0) return {};
  auto white = [&](int x, int y) {
    const auto p = img.PixelAt(x, y);
    return p.r > 240 && p.g > 240 && p.b > 240;
  };
  // Grown while a side has a pixel of the box beside it.
  for (bool grew = true; grew;) {
    grew = false;
    auto row = [&](int y) {
      for (int x = x0; x <= x1; ++x)
        if (!white(x, y)) return true;
      return false;
    };
    auto column = [&](int x) {
      for (int y = y0; y <= y1; ++y)
        if (!white(x, y)) return true;
      return false;
    };
    if (y0 > 0 && row(y0 - 1)) --y0, grew = true;
    if (y1 + 1 < img.height() && row(y1 + 1)) ++y1, grew = true;
    if (x0 > 0 && column(x0 - 1)) --x0, grew = true;
    if (x1 + 1 < img.width() && column(x1 + 1)) ++x1, grew = true;
  }
  return platform::gfx::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Hostile movies in place of the media page's: scripts that take memory
// without end (the newer machine's while the movie loads, the older
// machine's a little more every frame from frame 6, and without end in
// frame 30), that would have the page evaluate a script replacing the
// player's tick or posting a forged status and state, and a compressed
// movie whose header claims 4 GB. Each: its web process ends below the
// memory bound (measured), the frames shown are the plain play's (those
// of the clock) until the movie is ended and the notice after, nothing
// forged is said, what is said names the movie, and the snapshots outside
// the movie's box and the WAV are the plain play's.
TEST_F(SamplePlayerBinary, HostileMoviesStayInTheirBox) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  constexpr uint64_t kBound = uint64_t{1536} << 20;
  const std::string memory = ": its page took more than the 1536 MB a page may have; it is ended";
  const char* const refused = ": its script asked its page to call eval, which a movie may not; it is refused";
  const struct {
    const char* name;
    mkswf::Hostile kind;
    const char* said;   // what is said of it
    uint32_t stage_ms;  // the snapshots before this time show the stage
    bool takes;         // it takes memory without end
  } rows[] = {
      {"lists while loading", mkswf::Hostile::kListsWhileLoading, memory.c_str(), 0, true},
      {"lists every frame from frame 6", mkswf::Hostile::kListsEachFrame, memory.c_str(), 286300, true},
      {"a growing array in frame 30", mkswf::Hostile::kGrowingArray, memory.c_str(), 288300, true},
      {"an evaluation replacing the tick", mkswf::Hostile::kEvalTick, refused, 1u << 31, false},
      {"an evaluation posting a forged status and state", mkswf::Hostile::kForgedPosts, refused, 1u << 31, false},
      {"a compressed header claiming 4 GB", mkswf::Hostile::kHugeCompressedHeader,
       ": its header claims 4294967295 bytes, more than the 256 MB a movie may have; it is not played", 0, false},
  };
  const std::vector<uint32_t> times = {286250, 287000, 288000, 289000, 290000};
  const std::string list = "286.25,287,288,289,290";
  const std::vector<std::string> env = {"QVXPFW_UNTIL=290.5", "QVXPFW_AUDIO=" + dir_ + "/meeting.wav"};
  auto snapshot = [&](uint32_t ms) { return dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png"; };

  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const size_t at = sample.find("FWS\x06");
  ASSERT_NE(at, std::string::npos);
  uint32_t length = 0;
  std::memcpy(&length, sample.data() + at + 4, 4);
  const PlayRun plain = Play(QVX_SAMPLE_RECORDING, list, env);
  ASSERT_TRUE(plain.exited) << plain.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string plain_wav = ReadAll(dir_ + "/meeting.wav");
  ASSERT_FALSE(plain_wav.empty());
  std::vector<platform::gfx::Image> plain_shots;
  std::vector<int> plain_frames;
  for (const uint32_t ms : times) {
    auto img = platform::gfx::Image::FromPngFile(snapshot(ms));
    ASSERT_TRUE(img) << ms;
    plain_frames.push_back(sampletest::FlashFrameShown(*img, platform::gfx::Rect(0, 0, img->width(), img->height())));
    const int due = int((std::min(ms, 289500u) - 286000) * 12 / 1000);
    ASSERT_GE(plain_frames.back(), due - 2) << ms;
    ASSERT_LE(plain_frames.back(), due) << ms;
    plain_shots.push_back(std::move(*img));
  }
  const platform::gfx::Rect box = MovieBox(plain_shots.front());
  ASSERT_GT(box.size.width, 200);
  ASSERT_LT(box.size.width, plain_shots.front().width() / 2);

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> movie = mkswf::HostileMovie(row.kind, length);
    ASSERT_EQ(movie.size(), length);
    std::string bytes = sample;
    std::memcpy(bytes.data() + at, movie.data(), length);
    std::filesystem::remove_all(dir_ + "/out");
    std::filesystem::remove(dir_ + "/meeting.wav");
    const PlayRun run = Play(WriteFile("hostile.qvxrec", bytes), list, env);
    ASSERT_TRUE(run.exited) << run.err;
    // The web processes' peak, whenever it came: the player (far below it)
    // reaped them all.
    const uint64_t peak = run.largest_resident;
    EXPECT_LT(peak, kBound) << run.err;
    EXPECT_EQ(run.err.find("forged"), std::string::npos) << run.err;
    // A script that takes memory passes the bound, unless it is ended
    // sooner as one that does not end (a slower machine's play, said with
    // status 1).
    const bool stuck = run.err.find("within its bound; the output may differ on another run") != std::string::npos;
    // A movie ended for its memory is not shown as recorded: status 1 too.
    EXPECT_EQ(run.status, stuck || row.takes ? 1 : 0) << run.err;
    if (row.takes && !stuck) {
      EXPECT_GT(peak, kBound / 2) << "the script took no memory";
      EXPECT_NE(run.err.find(".swf: ended for its memory bound; it is not shown as recorded"), std::string::npos)
          << run.err;
    }
    const std::string said = stuck ? std::string(" (a script that does not end?); it is ended") : row.said;
    const size_t found = run.err.find(said);
    ASSERT_NE(found, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(said, found + 1), std::string::npos) << run.err;
    // The line names the movie's file.
    const size_t line = run.err.rfind('\n', found) == std::string::npos ? 0 : run.err.rfind('\n', found) + 1;
    EXPECT_EQ(run.err.compare(line, 19, "Flash movie file://"), 0) << run.err;
    if (!stuck) {
      EXPECT_EQ(run.err.compare(found - 4, 4, ".swf"), 0) << run.err;
    }
    EXPECT_TRUE(ReadAll(dir_ + "/meeting.wav") == plain_wav) << "the WAV differs from the plain play's";
    for (size_t i = 0; i < times.size(); ++i) {
      auto img = platform::gfx::Image::FromPngFile(snapshot(times[i]));
      ASSERT_TRUE(img) << times[i];
      const int frame = sampletest::FlashFrameShown(*img, box);
      if (times[i] < row.stage_ms) {
        EXPECT_EQ(frame, plain_frames[i]) << "at " << times[i] << " ms";
      } else if (i + 1 == times.size()) {
        EXPECT_EQ(frame, -1) << "the ended movie's box shows a stage at " << times[i] << " ms, not the notice";
      } else if (frame != -1) {
        EXPECT_EQ(frame, plain_frames[i]) << "at " << times[i] << " ms";
      }
      // Outside the movie's box, the plain play's pixels.
      const platform::gfx::Image& p = plain_shots[i];
      ASSERT_EQ(img->width(), p.width());
      ASSERT_EQ(img->height(), p.height());
      int differ = 0;
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
          if (box.Contains(platform::gfx::Point(x, y))) continue;
          const auto a = img->PixelAt(x, y), b = p.PixelAt(x, y);
          differ += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
      EXPECT_EQ(differ, 0) << "pixels outside the movie's box differ at " << times[i] << " ms";
    }
  }
}

// The movie's own calls and errors, in place of the media page's movie:
// SetFrame given values outside its box (below 0, 1e308, 2^31-1, a text
// of 1 MB), frame scripts that chain GotoFrame(f + 5) from frame 0, a
// frame script that throws (of either script machine: the newer one's a
// document class whose frame handler throws in the sixth frame) and a
// script that throws as the movie starts.
// Each row's frames, what is said and the status: values outside the box
// are refused and said once, the frames are the plain play's; the chain
// gives the same output every run; the thrown frame script leaves the
// timeline playing, or the movie counting on, the newer machine's error
// said once as the movie's own; the script thrown at start is named as
// the movie's own error, and the box shows the notice.
TEST_F(SamplePlayerBinary, TheMoviesOwnCallsAndErrorsStayTheMovies) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  const std::string refused =
      ": its script asked its page to call SetFrame with values outside its box, which a movie may not; it is refused";
  const std::string failed = ": failed: its script failed as the movie started (an error of its own script)";
  const std::string uncaught = ": an error of its own script was not caught; the movie goes on as it can";
  enum class Frames { kPlain, kNotice, kSameEachRun };
  const struct {
    const char* name;
    mkswf::Hostile kind;
    std::string said;  // what is said of it, once ("" for nothing)
    Frames frames;
    int runs;
    const char* file = nullptr;  // the movie, when not the kind's
  } rows[] = {
      {"SetFrame(-1, -1)", mkswf::Hostile::kSetFrameNegative, refused, Frames::kPlain, 1},
      {"SetFrame(1e308, 1e308)", mkswf::Hostile::kSetFrameHuge, refused, Frames::kPlain, 1},
      {"SetFrame(2^31-1, 2^31-1)", mkswf::Hostile::kSetFrameIntMax, refused, Frames::kPlain, 1},
      {"SetFrame of a 1 MB text", mkswf::Hostile::kSetFrameLongText, refused, Frames::kPlain, 1},
      {"GotoFrame(f + 5) from frame 0", mkswf::Hostile::kGotoChain, "", Frames::kSameEachRun, 10},
      {"a frame script that throws", mkswf::Hostile::kThrowingFrame, "", Frames::kPlain, 1},
      {"a document class whose frame handler throws", mkswf::Hostile::kThrowingFrame, uncaught, Frames::kPlain, 1,
       QVX_SAMPLE_THROWING_SCRIPT3_MOVIE},
      {"a script that throws at start", mkswf::Hostile::kThrowingAtStart, failed, Frames::kNotice, 1},
  };
  const std::vector<uint32_t> times = {286250, 287000, 288000, 289000, 290000};
  const std::string list = "286.25,287,288,289,290";
  const std::vector<std::string> env = {"QVXPFW_UNTIL=290.5"};
  auto snapshot = [&](uint32_t ms) { return dir_ + "/out/snapshot-" + std::to_string(ms) + "ms.png"; };

  const std::string sample = ReadAll(QVX_SAMPLE_RECORDING);
  const size_t at = sample.find("FWS\x06");
  ASSERT_NE(at, std::string::npos);
  uint32_t length = 0;
  std::memcpy(&length, sample.data() + at + 4, 4);
  const PlayRun plain = Play(QVX_SAMPLE_RECORDING, list, env);
  ASSERT_TRUE(plain.exited) << plain.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<int> plain_frames;
  platform::gfx::Rect box;
  for (const uint32_t ms : times) {
    auto img = platform::gfx::Image::FromPngFile(snapshot(ms));
    ASSERT_TRUE(img) << ms;
    if (plain_frames.empty()) box = MovieBox(*img);
    plain_frames.push_back(sampletest::FlashFrameShown(*img, box));
  }
  ASSERT_GT(box.size.width, 200);

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.file != nullptr && !std::filesystem::exists(row.file)) {
      std::printf("%s: not played, no haxe to make its movie (scripts/setup installs it)\n", row.name);
      continue;
    }
    std::vector<uint8_t> movie;
    if (row.file != nullptr) {
      const std::string made = ReadAll(row.file);
      movie = mkswf::PaddedMovie(std::vector<uint8_t>(made.begin(), made.end()), length);
    } else {
      movie = mkswf::HostileMovie(row.kind, length);
    }
    ASSERT_EQ(movie.size(), length);
    std::string bytes = sample;
    std::memcpy(bytes.data() + at, movie.data(), length);
    const std::string path = WriteFile("own.qvxrec", bytes);
    std::vector<std::string> first_pngs;
    int first_status = -1;
    for (int run = 0; run < row.runs; ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      std::filesystem::remove_all(dir_ + "/out");
      const PlayRun r = Play(path, list, env);
      ASSERT_TRUE(r.exited) << r.err;
      std::vector<std::string> pngs;
      std::vector<int> frames;
      for (const uint32_t ms : times) {
        pngs.push_back(ReadAll(snapshot(ms)));
        auto img = platform::gfx::Image::FromPngFile(snapshot(ms));
        ASSERT_TRUE(img) << ms;
        frames.push_back(sampletest::FlashFrameShown(*img, box));
      }
      if (run == 0) {
        std::string shown;
        for (const int f : frames) shown += " " + std::to_string(f);
        std::printf("%s: frames%s, status %d, peak %llu MB (plain %llu MB), said: %s\n", row.name, shown.c_str(),
                    r.status, static_cast<unsigned long long>(r.largest_resident >> 20),
                    static_cast<unsigned long long>(plain.largest_resident >> 20),
                    row.said.empty() ? "-" : row.said.c_str());
        first_pngs = pngs;
        first_status = r.status;
      }
      // No stage made past the box's size: the web processes take what
      // the plain play's do (a stage of 2^31-1 or of a 1 MB text's number
      // took 300 and 400 MB more).
      EXPECT_LT(r.largest_resident, plain.largest_resident + (uint64_t{128} << 20));
      // A bound passed says why and ends with status 1; else status 0.
      const bool bound = r.err.find("within its bound; the output may differ on another run") != std::string::npos;
      EXPECT_EQ(r.status, bound ? 1 : 0) << r.err;
      if (bound) continue;
      if (!row.said.empty()) {
        EXPECT_EQ(Count(r.err, row.said), 1u) << r.err;
      }
      EXPECT_EQ(r.err.find("the page does not answer"), std::string::npos) << r.err;
      switch (row.frames) {
        case Frames::kPlain: EXPECT_EQ(frames, plain_frames) << r.err; break;
        case Frames::kNotice:
          for (const int f : frames) EXPECT_EQ(f, -1);
          break;
        case Frames::kSameEachRun:
          EXPECT_EQ(r.status, first_status);
          EXPECT_TRUE(pngs == first_pngs) << "another output than the first run's";
          break;
      }
    }
  }
}

// Once the shared screen takes the main area the document's, and with it
// the held Flash movie's box, is smaller: the movie is drawn again at that
// size (its stage's dark blue shows), not left an empty box.
TEST_F(SamplePlayerBinary, AHeldFlashMovieIsDrawnAgainInItsSmallerBox) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "whole plays of the sample run in the optimised build";
#endif
  if (!std::filesystem::exists(app_ + "/inlayplayer.bundle/Resources/awayfl-player.umd.js"))
    GTEST_SKIP() << "no Flash runtime (scripts/setup installs it)";
  const PlayRun r = Play(QVX_SAMPLE_RECORDING, "325", {"QVXPFW_UNTIL=325.5"});
  ASSERT_TRUE(r.exited) << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  auto img = platform::gfx::Image::FromPngFile(dir_ + "/out/snapshot-325000ms.png");
  ASSERT_TRUE(img);
  int stage = 0;
  for (int y = 0; y < img->height(); ++y)
    for (int x = 0; x < img->width(); ++x) {
      const auto p = img->PixelAt(x, y);
      if (p.r < 10 && p.g < 10 && p.b > 110 && p.b < 145) ++stage;
    }
  EXPECT_GT(stage, 400) << "the movie's box shows no stage";
}

}  // namespace
