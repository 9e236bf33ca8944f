// A movie object on an offscreen page plays a real clip headless: the
// picture, the time text and the sound all follow the manual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/movie/pd_movie_panels.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_file_server.h"
#include "platform/base/testing/pump.h"
#include "platform/gfx/context.h"
#include "platform/media/movie.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// A plain black ground for a reference picture: text drawn over it can be compared pixel by pixel
// with the strip on the page. It ignores the dirty rectangle and fills its whole bounds, so no
// pixel is left undefined.
struct BlackView : platform::ui::View {
  using View::View;
  void Draw(platform::gfx::Context& c, const platform::gfx::Rect&) override {
    c.SetFillColor(platform::gfx::Color::Black());
    c.FillRect(bounds());
  }
};

// Drives one object through its public entry points, then judges picture and text while it lives
// and the sound from the recorded file after it has gone.
TEST(MovieObjectPlayTest, PlaysThreeSecondsOfAFiveSecondClip) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_object_XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the writable buffer, and paths inside the
  // directory can be built only after it returns.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 5;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  // The process clock and the loop's clock must be the same object, or timers and movie time would
  // drift apart. Both keep a pointer to this local, hence the resets at the end.
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  const std::string wav = dir + "/out.wav";
  {
    // The backend lives only in this inner block, so it is destroyed, and its recording finished,
    // before the file is read back below.
    auto backend = platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{wav, "", 0});
    platform::media::SetMovieAudioOutput(backend.get(), &loop);

    inlay_testing::FakeContainer container;  // an attendee; the presenter is user 1
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    // Left, top, right, bottom in page coordinates: an object 600 wide and 400 high with its
    // corner at (50, 40).
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieReady());

    // The presenter starts it from the beginning.
    tagVideoStatus play;
    // Status 4 means playing, and pos is a movie time in milliseconds.
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    // The 1 is the sender, which matches the presenter's user id in the container.
    app->OnCommandData(record.data(), record.size(), 1, 0);
    loop.RunFor(std::chrono::seconds(3));

    CPDMovieContainerView* view = player->ContainerView();
    // The text is compared exactly, including the leading space and the two spaces before the
    // slash: position first, then the clip's length.
    EXPECT_EQ(view->TimeText(), " 00:00:03  / 00:00:05");
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const auto mv = view->MovieView()->frame();
    const auto at = view->frame().origin;
    // The movie view's frame is relative to the container view and that view's frame to the page,
    // so adding both origins and half the size gives the middle of the picture in the snapshot.
    const auto p = shot.PixelAt(static_cast<int>(at.x + mv.x() + mv.width() / 2),
                                static_cast<int>(at.y + mv.y() + mv.height() / 2));
    // Each clip frame is painted in a colour that encodes its number. At 25 frames a second, 3
    // seconds lead to frame 75, with one frame of slack for rounding at the boundary.
    const int frame = mkclip::FrameFromColour(p.r, p.g, p.b);
    EXPECT_NEAR(frame, 75, 1);

    app->Release();
    // The order matters: the object that plays goes first, then the global output pointer is
    // cleared, and only then does the closing brace destroy the backend it pointed to.
    platform::media::SetMovieAudioOutput(nullptr, nullptr);
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(wav, 64 << 20, bytes));
  platform::audio::WavData data;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, data));
  int changes = 0;
  size_t loud = 0;
  // Samples are interleaved and this loop assumes two channels: a step of 2 stays on the first
  // one, and starting at 2 keeps i - 2 in range.
  for (size_t i = 2; i < data.samples.size(); i += 2) {
    // Zero counts as positive here, so digital silence before or after the tone adds no sign
    // changes.
    if ((data.samples[i - 2] < 0) != (data.samples[i] < 0)) ++changes;
    // The threshold leaves out silence, so the count measures how long the tone sounded. The few
    // quiet samples around each zero crossing are lost too, which the tolerance below covers.
    if (std::abs(data.samples[i]) > 0.01f) ++loud;
  }
  const double played = double(loud) / data.format.sample_rate;
  EXPECT_NEAR(played, 3.0, 0.1);
  // A tone crosses zero twice in each cycle, so 880 changes a second stand for 440 Hz. A wrong
  // playing speed would shift this figure even if the duration were right.
  EXPECT_NEAR(changes / played, 880, 30);
  std::filesystem::remove_all(dir);
}

// The frame an object shows after the presenter's jump into the middle is
// the frame a straight play shows at the same movie time.
TEST(MovieObjectPlayTest, AJumpShowsTheSameFrameAsAStraightPlay) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_jump_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 5;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  // Without an output the movie plays silently; only the picture is judged here.
  platform::media::SetMovieAudioOutput(nullptr, nullptr);

  // Plays from start (ms) for run (ms); the frame number in the middle of the movie.
  auto frameAfter = [&](int start, int run) {
    // Each run gets its own container, page and object, so the second cannot inherit a position or
    // a decoded frame from the first.
    inlay_testing::FakeContainer container;
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function
    // and this lambda returns the frame number.
    EXPECT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = start;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    loop.RunFor(std::chrono::milliseconds(run));
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    CPDMovieContainerView* view = player->ContainerView();
    const auto mv = view->MovieView()->frame();
    const auto at = view->frame().origin;
    const auto p = shot.PixelAt(static_cast<int>(at.x + mv.x() + mv.width() / 2),
                                static_cast<int>(at.y + mv.y() + mv.height() / 2));
    app->Release();
    // Lets tasks still queued after the release run while the page and container exist; both are
    // destroyed when the lambda returns.
    loop.RunUntilIdle();
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  };
  const int straight = frameAfter(0, 3000);
  // Both runs end at the same movie time: 0 + 3000 ms and 2000 + 1000 ms. Comparing them with each
  // other catches a jump that lands on a nearby frame instead of the one asked for.
  const int jumped = frameAfter(2000, 1000);
  EXPECT_NEAR(straight, 75, 1);
  EXPECT_NEAR(jumped, straight, 1);

  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  std::filesystem::remove_all(dir);
}

// Five seconds into a 21-second clip the strip shows the time text of
// that place and draws it; a click at the middle of the volume pop-up's
// slider halves the object's sound from then on.
TEST(MovieObjectPlayTest, TheStripShowsTheTimeAndTheVolumeSliderHalvesTheSound) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_strip_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 21;
  o.width = 160;
  o.height = 120;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  const std::string wav = dir + "/out.wav";
  {
    auto backend = platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{wav, "", 0});
    platform::media::SetMovieAudioOutput(backend.get(), &loop);
    inlay_testing::FakeContainer container;
    // This test uses a real window instead of a bare view, since it converts rectangles to window
    // coordinates and opens a pop-up from the strip.
    auto host = platform::ui::Window::Create(platform::gfx::Size{800, 600}, "page");
    host->Show();
    platform::ui::View& page = host->content_view();
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieReady());
    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    loop.RunFor(std::chrono::seconds(5));

    CPDMovieContainerView* view = player->ContainerView();
    EXPECT_EQ(view->TimeText(), " 00:00:05  / 00:00:21");
    // What the page shows where the time text sits is that text drawn.
    platform::ui::Label* field = view->TimeTextField();
    // These window coordinates index the page's snapshot directly, which works because the page is
    // the window's content view and starts at its origin.
    const platform::gfx::Rect at = field->ConvertRectToWindow(field->bounds());
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    // The reference label comes from the strip's own factory and has the same size, so font,
    // colour and alignment match and only the content can differ.
    auto alone = MakeStripText(platform::gfx::Rect(0, 0, at.width(), at.height()));
    BlackView black{platform::gfx::Rect(0, 0, at.width(), at.height())};
    alone->SetStringValue(" 00:00:05  / 00:00:21");
    black.AddSubview(std::move(alone));
    const platform::gfx::Image want = platform::ui::SnapshotView(black);
    // Two counts are needed: two blank pictures would also agree, so bright pixels must show that
    // text was really drawn before a match means anything.
    int bright = 0, differ = 0;
    for (int y = 0; y < static_cast<int>(at.height()); ++y) {
      for (int x = 0; x < static_cast<int>(at.width()); ++x) {
        const auto p = shot.PixelAt(static_cast<int>(at.x()) + x, static_cast<int>(at.y()) + y);
        const auto q = want.PixelAt(x, y);
        if (p.r > 128) ++bright;
        // Only red is compared, with a tolerance of 8 levels: 250 against 255 passes, 240 against
        // 255 counts as a difference.
        if (std::abs(p.r - q.r) > 8) ++differ;
      }
    }
    EXPECT_GT(bright, 20);
    EXPECT_EQ(differ, 0);

    // The pop-up's slider, clicked at its middle.
    view->VolumeButton()->performClick();
    CPDMovieVolume* panel = view->VolumePanel();
    ASSERT_NE(panel, nullptr);
    // The slider starts at full volume, so the later halving is measured against 1.0.
    EXPECT_DOUBLE_EQ(panel->VolumeValue(), 1.0);
    // Despite its name this is the slider's whole rectangle, so its middle is the value 0.5
    // wherever the knob stands.
    const platform::gfx::Rect knob = panel->Slider()->ConvertRectToWindow(panel->Slider()->bounds());
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = {knob.x() + knob.width() / 2, knob.y() + knob.height() / 2};
    // The events go to the pop-up's own window, not the page's, and the location is in that
    // window's coordinates. Press and release share one point, so this is a click and not a drag.
    panel->window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    panel->window().DispatchMouseEvent(e);
    // The pop-up closes once the loop has run; from here on panel must not be used, only what view
    // reports.
    loop.RunUntilIdle();
    EXPECT_EQ(view->VolumePanel(), nullptr);
    EXPECT_FLOAT_EQ(player->Movie()->volume(), 0.5f);
    // The recording now has about five seconds at full volume followed by five at half, and the
    // text check shows that the volume change did not disturb the position.
    loop.RunFor(std::chrono::seconds(5));
    EXPECT_EQ(view->TimeText(), " 00:00:10  / 00:00:21");

    app->Release();
    platform::media::SetMovieAudioOutput(nullptr, nullptr);
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(wav, 64 << 20, bytes));
  platform::audio::WavData data;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, data));
  const size_t channels = data.format.channels;
  size_t first = 0;
  while (first < data.samples.size() && std::abs(data.samples[first]) <= 0.01f) ++first;
  // Rounds down to the start of a sample frame: with two channels, 1001 becomes 1000. Otherwise
  // the windows below would start on the wrong channel.
  first -= first % channels;
  const size_t rate = data.format.sample_rate;
  // Root mean square of one second of sound that starts `from` seconds in.
  auto level = [&](double from) {
    // The offset is cut to whole frames before it is multiplied by the channels, so it stays
    // aligned. At 48000 Hz in stereo, 1.0 would start 96000 samples after the first sound.
    const size_t begin = first + static_cast<size_t>(from * rate) * channels;
    double sum = 0;
    size_t n = 0;
    for (size_t i = begin; i < begin + rate * channels && i < data.samples.size(); ++i, ++n)
      sum += double(data.samples[i]) * data.samples[i];
    // A window cut short by the end of the recording yields 0, which fails the checks below
    // instead of passing on partial data.
    return n == rate * channels ? std::sqrt(sum / n) : 0.0;
  };
  // Seconds 1 to 2 and 7 to 8 lie well clear of the volume change at about second 5, so neither
  // window mixes both levels.
  const double full = level(1.0), half = level(7.0);
  EXPECT_GT(full, 0.05);
  // Root mean square grows linearly with amplitude, so half the volume gives a ratio of 0.5.
  EXPECT_NEAR(half / full, 0.5, 0.02);
  std::filesystem::remove_all(dir);
}

// A movie object named by a network address plays the movie streamed from
// its server.
TEST(MovieObjectPlayTest, AMovieNamedByAnAddressIsStreamed) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_url_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  mkclip::ClipOptions o;
  o.seconds = 4;
  o.width = 160;
  o.height = 120;
  ASSERT_TRUE(mkclip::WriteClip(dir + "/talk.mov", o));
  qvx_testing::LoopbackFileServer server(dir);
  ASSERT_GT(server.port(), 0);
  // The port is known only once the server is running, so the address is built after it.
  const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/talk.mov";

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  platform::media::SetMovieAudioOutput(nullptr, nullptr);
  {
    inlay_testing::FakeContainer container;
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    // The address goes in as the object's name and the local path is null, unlike the other tests.
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>(address.c_str()),
                                    nullptr, accepted);
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    ASSERT_NE(player, nullptr);
    // It opens on a thread of its own; the presenter's play meanwhile waits for it.
    EXPECT_TRUE(player->IsOpening());
    EXPECT_FALSE(player->IsMovieReady());
    CPDMovieContainerView* view = player->ContainerView();
    EXPECT_EQ(view->PlayState(), "Connecting server...");
    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    // Sent while the movie is still opening, so the object has to keep this command and carry it
    // out later.
    app->OnCommandData(record.data(), record.size(), 1, 0);
    // The opening thread works in real time, which the manual clock does not govern, so the test
    // pumps until it is done before advancing movie time.
    ASSERT_TRUE(qvx_testing::Pump([&] { return !player->IsOpening(); }));
    ASSERT_TRUE(player->IsMovieReady());
    EXPECT_EQ(player->Movie()->url(), address);
    EXPECT_NE(view->PlayState(), "Connecting server...");
    EXPECT_FALSE(view->CannotPlay());
    loop.RunFor(std::chrono::seconds(2));
    // Two seconds counted from the end of the opening, so waiting for the server used up no movie
    // time.
    EXPECT_EQ(view->TimeText(), " 00:00:02  / 00:00:04");
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const auto mv = view->MovieView()->frame();
    const auto at = view->frame().origin;
    const auto p = shot.PixelAt(static_cast<int>(at.x + mv.x() + mv.width() / 2),
                                static_cast<int>(at.y + mv.y() + mv.height() / 2));
    // Two seconds at 25 frames a second is frame 50.
    EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 50, 1);
    app->Release();
    loop.RunUntilIdle();
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
