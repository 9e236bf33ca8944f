// Movie objects over clips that cannot be read: a notice in the object's
// frame, one trace line, and the object and its page go on; and a sweep of
// truncated and corrupted clips and object records that must neither
// crash nor hang.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/media/movie.h"
#include "platform/ui/view.h"
#include "tools/mkclip/clip_writer.h"

using std::chrono::milliseconds;

namespace {

// Gives each test a fresh directory, a manual clock and a list of trace lines. Clock, audio output
// and trace sink are process-wide, so TearDown must detach the ones that point into the fixture.
class MovieSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_sweep_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    clock.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock);
    loop().SetClock(&clock);
    // No sound device: the movie plays silently.
    platform::media::SetMovieAudioOutput(nullptr, nullptr);
    // The sink captures this, so it has to be removed before the fixture is destroyed.
    SetInlayTraceSinkForTesting([this](int level, const std::string& text) { traces.push_back({level, text}); });
  }
  void TearDown() override {
    SetInlayTraceSinkForTesting(nullptr);
    loop().SetClock(nullptr);
    platform::SetProcessClock(nullptr);
    std::filesystem::remove_all(dir);
  }
  platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  // The stream closes when the function returns, so the file is complete on disk before an object
  // opens it. An existing file is overwritten.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Returns an empty string if the file cannot be opened; callers check the size.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sends a record as user 1, the presenter. Status 4 plays from pos and 3 pauses there, with pos
  // in milliseconds.
  void Scene(CInlayPlayerApp* app, int status, int pos) {
    tagVideoStatus s;
    s.nStatus = status;
    s.pos = pos;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(s);
    app->OnCommandData(record.data(), record.size(), 1, 0);
  }
  // An attendee's object on a page plays, seeks, pauses and goes.
  void PlayThrough(const std::string& clip, const char* type = "TandorVdo") {
    inlay_testing::FakeContainer container;
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, type, HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 450, 340};
    // A fatal failure here leaves only this helper; the calling test goes on with its next clip.
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    Scene(app, 4, 0);
    loop().RunFor(milliseconds(1500));
    // A backward seek during play: the movie has reached about 1500 ms, returns to 500, runs to
    // about 1000 and is then paused at 700.
    Scene(app, 4, 500);
    loop().RunFor(milliseconds(500));
    Scene(app, 3, 700);
    platform::gfx::RecordingContext rec;
    // Drawing the whole page takes the painting code through the damaged clip's state too, not
    // just the playback code.
    page.DisplayTree(rec, platform::gfx::Rect(0, 0, 800, 600));
    shown = rec.Texts();
    app->Release();
    loop().RunUntilIdle();
  }

  platform::ManualClock clock;
  std::string dir;
  // Level and text of each trace line, in the order they arrived.
  std::vector<std::pair<int, std::string>> traces;
  std::vector<std::string> shown;
};

TEST_F(MovieSweepTest, AClipThatCannotBeOpenedShowsANoticeAndIsTracedOnce) {
  const std::string clip = dir + "/clip.mov";
  // A file of reasonable size with one repeated byte, so opening fails on its content and not
  // because it is missing or empty.
  Put(clip, std::string(4096, '\x5a'));
  inlay_testing::FakeContainer container;
  platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
  bool accepted = false;
  auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                  const_cast<char*>(clip.c_str()), accepted);
  tagHMFRect r{50, 40, 450, 340};
  ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
  auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
  ASSERT_NE(player, nullptr);
  // True straight after creation without running the loop: a local file is opened during the call,
  // unlike a network address.
  EXPECT_TRUE(player->ContainerView()->CannotPlay());
  // Play and pause must also be harmless for an object without a movie, and must add no trace of
  // their own.
  Scene(app, 4, 0);
  loop().RunFor(milliseconds(1000));
  Scene(app, 3, 0);
  // A re-attach of the same file (full screen in and out) traces nothing more.
  player->AttachMovieFromFileURL(("file://" + clip).c_str());
  // Fatal, because the next lines index the first entry.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].first, 4);
  EXPECT_NE(traces[0].second.find(clip), std::string::npos);

  // Records drawing operations instead of pixels, so the notice can be found by its text and its
  // place on the page checked.
  platform::gfx::RecordingContext rec;
  page.DisplayTree(rec, platform::gfx::Rect(0, 0, 800, 600));
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  auto it = std::find_if(texts.begin(), texts.end(),
                         [](const auto& op) { return op.text == "This clip cannot be played"; });
  ASSERT_NE(it, texts.end());
  // Inside the object's frame on the page.
  EXPECT_GE(it->DeviceOrigin().x, 50);
  EXPECT_LT(it->DeviceOrigin().x, 450);
  EXPECT_GT(it->DeviceOrigin().y, 40);
  EXPECT_LT(it->DeviceOrigin().y, 340);
  app->Release();
  loop().RunUntilIdle();
}

TEST_F(MovieSweepTest, TruncatedAndCorruptedClipsNeitherCrashNorHang) {
  const std::string whole = dir + "/whole.mov";
  mkclip::ClipOptions o;
  o.seconds = 2;
  o.width = 160;
  o.height = 120;
  ASSERT_TRUE(mkclip::WriteClip(whole, o));
  const std::string bytes = Get(whole);
  // Keeps the unsigned subtractions below from wrapping around, and n / 4 above the fixed cut of
  // 512.
  ASSERT_GT(bytes.size(), 4096u);
  const size_t n = bytes.size();
  std::vector<std::string> variants;
  // From an empty file, through cuts in the first few hundred bytes and in the middle, to one that
  // lacks just its last byte.
  for (size_t cut : {size_t(0), size_t(8), size_t(64), size_t(512), n / 4, n / 2, n - 256, n - 1}) {
    variants.push_back(bytes.substr(0, cut));
  }
  for (size_t at : {size_t(16), size_t(200), n / 3, n / 2, n - 512}) {
    std::string bad = bytes;
    // XOR with a nonzero value changes every byte of the 64-byte run while the file keeps its
    // length; min stops at the end of the file.
    for (size_t i = at; i < std::min(n, at + 64); ++i) bad[i] = static_cast<char>(bad[i] ^ 0xA5);
    variants.push_back(bad);
  }
  for (size_t i = 0; i < variants.size(); ++i) {
    // Adds the variant's number to any failure message raised inside the loop body.
    SCOPED_TRACE("variant " + std::to_string(i));
    const std::string clip = dir + "/clip" + std::to_string(i) + ".mov";
    Put(clip, variants[i]);
    PlayThrough(clip);
    // The same bytes again under the other object type, which makes two objects for each variant.
    PlayThrough(clip, "TandorAud");
  }
  // Some opened and played, some did not open (one trace each).
  EXPECT_GT(traces.size(), 0u);
  // Eight cuts and five corruptions make 13 variants and 26 objects. With one trace for each
  // failed opening, fewer than 26 means that at least one clip still opened.
  EXPECT_LT(traces.size(), 2 * variants.size());
}

TEST_F(MovieSweepTest, TruncatedObjectRecordsAreIgnored) {
  const std::string clip = dir + "/whole.mov";
  mkclip::ClipOptions o;
  o.seconds = 1;
  o.width = 160;
  o.height = 120;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));
  inlay_testing::FakeContainer container;
  platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
  bool accepted = false;
  auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                  const_cast<char*>(clip.c_str()), accepted);
  tagHMFRect r{50, 40, 450, 340};
  ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
  tagVideoStatus s;
  s.nStatus = 4;
  s.pos = 0;
  const std::vector<uint8_t> record = CSceneRecord::BuildScene(s);
  // Covers each proper prefix, from no bytes to all but the last; the complete, undamaged record
  // is not sent.
  for (size_t len = 0; len < record.size(); ++len) {
    std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<long>(len));
    // For length 0 a null pointer is passed explicitly, since data() of an empty vector need not
    // be null.
    app->OnCommandData(cut.empty() ? nullptr : cut.data(), cut.size(), 1, 0);
    for (size_t i = 0; i < cut.size(); ++i) {
      // A fresh copy each time, so exactly one byte is wrong per record. A 4-byte record would
      // give 4 prefixes and 0 + 1 + 2 + 3 = 6 damaged ones.
      std::vector<uint8_t> bad = cut;
      bad[i] ^= 0xFF;
      app->OnCommandData(bad.data(), bad.size(), 1, 0);
    }
  }
  // Gives whatever the records may have started time to run while the object still exists.
  loop().RunFor(milliseconds(500));
  app->Release();
  loop().RunUntilIdle();
}

}  // namespace
