// The sample's voices through a real sound server: the test starts a
// private PulseAudio server of its own (a null sink, its own runtime
// folder), plays a stretch of the sample meeting in real time with no WAV
// output named, so that the audio engine plays to that server, and
// captures the sink's monitor meanwhile. The capture is not silent and
// lines up with the same stretch played headless into the WAV output.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr char kSink[] = "qvx_voices";
// Ann's first line, 5 s into the meeting, heard from 1 s on: the engine's
// stream to the server is running well before she speaks.
constexpr uint32_t kFromMs = 1000;
constexpr uint32_t kPlayMs = 8000;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv with extra environment entries and waits for it; its exit
// status, or -1.
int RunAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<std::string> strings = env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || mine.rfind(key, 0) == 0;
    if (!replaced) strings.push_back(entry);
  }
  std::vector<char*> envp, args;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A PulseAudio server of the test's own: started in a fresh folder (its
// home and runtime folder), with a null sink and an unauthenticated socket
// in that folder; stopped and its folder removed when this goes. Start
// returns once the server is ready: the starting process waits for the
// daemon to report that.
class PrivateSoundServer {
 public:
  bool Start(std::string* why) {
    char tmpl[] = "/tmp/qvx_pulse_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return Fail(why, "no folder");
    dir_ = tmpl;
    env_ = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "XDG_CONFIG_HOME=" + dir_ + "/config",
            "PULSE_RUNTIME_PATH=" + dir_ + "/pulse"};
    const int rc = RunAndWait({"pulseaudio", "-n", "--daemonize=yes", "--use-pid-file=yes", "--exit-idle-time=-1",
                               "--log-target=file:" + dir_ + "/log",
                               "-L", std::string("module-null-sink sink_name=") + kSink + " rate=48000",
                               "-L", "module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"},
                              env_);
    if (rc != 0) return Fail(why, "pulseaudio did not start (status " + std::to_string(rc) + "): " + ReadAll(dir_ + "/log"));
    std::ifstream pid_file(dir_ + "/pulse/pid");
    if (!(pid_file >> pid_) || pid_ <= 0) return Fail(why, "no pid file");
    return true;
  }
  std::string Address() const { return "unix:" + dir_ + "/native"; }
  ~PrivateSoundServer() {
    if (pid_ > 0) {
      // Told to end, then waited for through a descriptor of the process.
      const int fd = int(syscall(SYS_pidfd_open, pid_, 0));
      kill(pid_, SIGTERM);
      if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10000);
        close(fd);
      }
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

 private:
  static bool Fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
  }
  std::string dir_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
};

class SampleSoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = getenv("PULSE_SERVER");
    saved_server_ = was ? std::optional<std::string>(was) : std::nullopt;
    char tmpl[] = "/tmp/sample_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    if (saved_server_) {
      setenv("PULSE_SERVER", saved_server_->c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
    std::filesystem::remove_all(dir_);
  }

  void StartPlayer(platform::ManualClock* clock) {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = true;
    config.step_clock = clock;
    config.snapshot_times_ms = {kFromMs + kPlayMs + 10000};  // never reached: the test ends the play
    config.output_folder = dir_;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
    player_->Play(kFromMs);
  }

  // The stretch played headless on a stepped clock into the WAV output:
  // its first channel.
  std::vector<float> PlayIntoWav() {
    platform::RunLoop::ResetForTesting();
    platform::ManualClock clock;
    clock.Set(1700000000s);
    platform::RunLoop::Current().SetClock(&clock);
    platform::audio::SetProcessWavOutput({dir_ + "/meeting.wav", ""});
    StartPlayer(&clock);
    if (!player_) return {};
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayMs));
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    const std::string bytes = ReadAll(dir_ + "/meeting.wav");
    platform::audio::WavData wav;
    EXPECT_TRUE(platform::audio::ParseWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wav));
    EXPECT_EQ(wav.format.sample_rate, 48000u);
    std::vector<float> mono;
    const size_t channels = std::max<size_t>(wav.format.channels, 1);
    for (size_t i = 0; i < wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
    return mono;
  }

  std::optional<std::string> saved_server_;
  std::string dir_;
  std::unique_ptr<qvxpfw::Player> player_;
};

double Rms(std::span<const float> x) {
  double e = 0;
  for (float v : x) e += double(v) * v;
  return x.empty() ? 0 : std::sqrt(e / double(x.size()));
}

TEST_F(SampleSoundServerTest, ThePrivateServersSinkHearsTheVoicesAsTheWavHasThem) {
  PrivateSoundServer server;
  std::string why;
  ASSERT_TRUE(server.Start(&why)) << why;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);

  // The sink's monitor, captured from before the play starts.
  auto backend = platform::audio::CreatePulseBackend("qvx-sample-capture");
  ASSERT_TRUE(backend) << "the private server does not answer";
  std::mutex mu;
  std::condition_variable cv;
  std::vector<float> captured;
  // Bounded only against a runaway server: how long the player takes to
  // start (long on a loaded machine) must not cut the line short.
  const size_t cap = size_t(48) * 120000;
  auto in = backend->OpenInput(std::string(kSink) + ".monitor", {{48000, 1}, 480, nullptr},
                               [&](const float* buf, size_t n) {
                                 std::lock_guard lock(mu);
                                 for (size_t i = 0; i < n && captured.size() < cap; ++i) captured.push_back(buf[i]);
                                 cv.notify_all();
                               });
  ASSERT_TRUE(in && in->Start());

  // Real time: no stepped clock, no WAV output; the engine opens the
  // server PULSE_SERVER names.
  platform::RunLoop::ResetForTesting();
  ASSERT_NO_FATAL_FAILURE(StartPlayer(nullptr));
  size_t play_start = 0;  // what the monitor held when the play began
  {
    std::lock_guard lock(mu);
    play_start = captured.size();
  }

  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayMs));
  player_.reset();
  // The play's stretch and a second after it; the limit is for a server
  // that stopped delivering.
  const size_t want = play_start + size_t(48) * (kPlayMs + 1000);
  {
    std::unique_lock lock(mu);
    cv.wait_for(lock, 60s, [&] { return captured.size() >= want; });
  }
  in->Stop();
  in.reset();
  backend.reset();
  std::vector<float> heard;
  {
    std::lock_guard lock(mu);
    heard.assign(captured.begin() + std::ptrdiff_t(play_start), captured.begin() + std::ptrdiff_t(std::min(want, captured.size())));
  }
  ASSERT_GT(heard.size(), size_t(48) * kPlayMs);
  const std::vector<float> wav = PlayIntoWav();
  ASSERT_GT(wav.size(), size_t(48) * (kPlayMs - 500));

  // Ann's line in the WAV, from its first loud millisecond on; the capture
  // is taken from the play's start (the server's latency is unknown) and
  // the real-time engine may drain its jitter buffer during the line by
  // playing a little faster, so the first second of the line is matched.
  const std::vector<double> ref = audiotest::Envelope(wav, 48000);
  const std::vector<double> out = audiotest::Envelope(heard, 48000);
  const auto loud = std::find_if(ref.begin(), ref.end(), [](double v) { return v > 0.01; });
  ASSERT_NE(loud, ref.end()) << "the WAV output is silent";
  const int from = int(loud - ref.begin());
  const int to = std::min<int>(int(ref.size()), from + 1000);
  const audiotest::Alignment a = audiotest::Align(ref, out, from, to, 4000);

  const size_t at = size_t(std::max(0, from + a.lagMs)) * 48;
  ASSERT_LT(at + size_t(48) * 2000, heard.size());
  const double heard_rms = Rms(std::span(heard).subspan(at, size_t(48) * 2000));
  const double wav_rms = Rms(std::span(wav).subspan(size_t(from) * 48, size_t(48) * 2000));
  std::printf("monitor against the WAV output: lag %d ms, correlation %.3f, level %.1f dB of the WAV's\n", a.lagMs,
              a.correlation, 20 * std::log10(std::max(heard_rms, 1e-9) / wav_rms));
  EXPECT_GT(heard_rms, 0.1 * wav_rms) << "the monitor is (nearly) silent";
  EXPECT_GE(a.correlation, 0.9);
}

}  // namespace
