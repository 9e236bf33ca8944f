// The player's connection to a real sound server after a user's jumps: a
// private PulseAudio server of the test's own, the sample played in a
// window on the real clock. A process of its own: the audio engine keeps
// its backend, connected to the first server it met, for the process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window_system.h"
#include "samples/tests/private_sound_server.h"

namespace {

using namespace std::chrono_literals;
using sampletest::PrivateSoundServer;

// The sound server's clients and playback streams, as pactl lists them.
struct ServerView {
  int clients = 0;  // pactl's own connection left out
  int streams = 0;
  int playing = 0;  // streams not corked
};

ServerView LookAt(const PrivateSoundServer& server) {
  ServerView v;
  std::istringstream clients(server.Pactl({"list", "short", "clients"}));
  for (std::string line; std::getline(clients, line);)
    if (!line.empty() && line.find("pactl") == std::string::npos) ++v.clients;
  std::istringstream inputs(server.Pactl({"list", "sink-inputs"}));
  for (std::string line; std::getline(inputs, line);) {
    if (line.rfind("Sink Input #", 0) == 0) ++v.streams;
    if (line.find("Corked: no") != std::string::npos) ++v.playing;
  }
  return v;
}

// The server's view once no stream of it plays, or after 30 s: the server
// may see a cork or a close a while after the player made it.
ServerView LookUntilNothingPlays(const PrivateSoundServer& server) {
  ServerView view = LookAt(server);
  for (int i = 0; i < 300 && view.playing != 0; ++i) {
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    view = LookAt(server);
  }
  return view;
}

// A user's jumps in a window, on the real clock, with the voices played to
// the sound server: into the voices, the media page's movie and sound clip,
// the shared screen and the streamed movie, forwards and back. Then the player holds one
// connection to the server, however many parts played sound; paused, no
// stream of it plays; playing again, one does; closed, none plays on.
TEST(SampleSoundConnection, AfterJumpsThePlayerHoldsOneConnectionAndPausedNoStreamPlays) {
  PrivateSoundServer server;
  std::string why;
  ASSERT_TRUE(server.Start("qvx_voices", &why)) << why;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  std::unique_ptr<qvxpfw::Player> player_;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = false;
    // A desktop's window where there is a display.
    if (platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())
      config.backend = platform::ui::WindowBackendKind::kGtk;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
  }
  const auto play_to = [&](uint32_t t) {
    for (int i = 0; i < 3000 && player_->PlayTime() < t; ++i) loop.RunFor(10ms);
    return player_->PlayTime() >= t;
  };
  player_->Play(4000);
  ASSERT_TRUE(play_to(5000));
  // Paused after some of them: where the voices speak, and on the media
  // page while its movie and sound clip play.
  const struct {
    uint32_t to;
    bool pause;
  } jumps[] = {{284000, false}, {24000, false}, {289000, true}, {343000, false}, {9000, false}, {293000, false},
               {305000, false}, {350000, true},  {287000, false}, {45000, true},  {345000, false}, {297000, false},
               {50000, false},  {286000, true},  {6000, true}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(testing::Message() << "after the jump to " << j.to << " ms");
    player_->Jump(j.to);
    ASSERT_TRUE(play_to(j.to + 700));
    const ServerView playing = LookAt(server);
    std::printf("at %u ms: connections %d, streams %d, playing %d\n", j.to + 700, playing.clients, playing.streams,
                playing.playing);
    EXPECT_EQ(playing.clients, 1);
    if (!j.pause) continue;
    player_->Pause();
    const ServerView paused = LookUntilNothingPlays(server);
    std::printf("  paused: connections %d, streams %d, playing %d\n", paused.clients, paused.streams, paused.playing);
    EXPECT_EQ(paused.clients, 1);
    EXPECT_EQ(paused.playing, 0);
    const uint32_t at = player_->PlayTime();
    player_->Play(at);
    ASSERT_TRUE(play_to(at + 500));
  }
  // Playing, the voices play through a stream again.
  EXPECT_GE(LookAt(server).playing, 1);
  player_.reset();
  const ServerView closed = LookUntilNothingPlays(server);
  std::printf("closed: connections %d, streams %d, playing %d\n", closed.clients, closed.streams, closed.playing);
  EXPECT_EQ(closed.playing, 0) << "a stream plays on after the player closed";
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
}

}  // namespace
