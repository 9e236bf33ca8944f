// Runs against the server PULSE_SERVER names, which must have a null sink
// called "qvx_null" (scripts/test starts a private one); skips otherwise.
#include "platform/audio/pulse_backend.h"
#include "platform/audio/playback_stream.h"
#include "platform/audio/tests/pulse/tone_analysis.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform::audio {
namespace {

constexpr char kSink[] = "qvx_null";
constexpr char kMonitor[] = "qvx_null.monitor";

class PulseBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = CreatePulseBackend("qvx-tests");
    if (!backend_) GTEST_SKIP() << "no sound server answers";
    bool found = false;
    for (const DeviceInfo& d : backend_->Devices()) found |= d.uid == kSink;
    if (!found) GTEST_SKIP() << "the server has no " << kSink << " sink";
  }
  std::unique_ptr<Backend> backend_;
};

TEST_F(PulseBackendTest, ListsTheNullSinkAndItsMonitorWithDefaults) {
  std::vector<DeviceInfo> devices = backend_->Devices();
  const DeviceInfo* sink = nullptr;
  const DeviceInfo* monitor = nullptr;
  for (const DeviceInfo& d : devices) {
    if (d.uid == kSink) sink = &d;
    if (d.uid == kMonitor) monitor = &d;
  }
  ASSERT_TRUE(sink && monitor);
  EXPECT_TRUE(sink->has_output && !sink->has_input);
  EXPECT_TRUE(monitor->has_input && !monitor->has_output);
  EXPECT_FALSE(backend_->DefaultOutputUid().empty());
  EXPECT_FALSE(backend_->DefaultInputUid().empty());
  EXPECT_EQ(backend_->Volume("no-such-sink", false), nullptr);
}

TEST_F(PulseBackendTest, VolumeAndMuteGoThroughTheServer) {
  VolumeControl* volume = backend_->Volume(kSink, false);
  ASSERT_NE(volume, nullptr);
  std::mutex mu;
  std::condition_variable cv;
  int changes = 0;
  volume->SetChangeCallback([&] {
    std::lock_guard lock(mu);
    ++changes;
    cv.notify_all();
  });
  ASSERT_TRUE(volume->SetVolume(VolumeSide::kLeft, 0.5f));
  ASSERT_TRUE(volume->SetVolume(VolumeSide::kRight, 1.0f));
  EXPECT_NEAR(volume->Volume(VolumeSide::kLeft), 0.5f, 1e-4);
  EXPECT_NEAR(volume->Volume(VolumeSide::kRight), 1.0f, 1e-4);
  ASSERT_TRUE(volume->SetMuted(true));
  EXPECT_TRUE(volume->Muted());
  ASSERT_TRUE(volume->SetMuted(false));
  EXPECT_FALSE(volume->Muted());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return changes > 0; });
  }
  volume->SetChangeCallback(nullptr);
  volume->SetVolume(VolumeSide::kLeft, 1.0f);
}

// With blocks of 10 ms and of 100 ms: four of the latter outgrow the
// library's largest buffer, and a request goes out in several.
TEST_F(PulseBackendTest, ToneComesBackFromTheMonitorAtItsFrequencyAndLevel) {
  VolumeControl* volume = backend_->Volume(kSink, false);
  ASSERT_TRUE(volume && volume->SetVolume(VolumeSide::kLeft, 1.0f) && volume->SetVolume(VolumeSide::kRight, 1.0f) &&
              volume->SetMuted(false));
  for (const size_t block : {size_t{480}, size_t{4800}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block) + " frames");
    constexpr double kRate = 48000, kFreq = 1000, kAmp = 0.5;
    uint64_t phase = 0;
    auto out = backend_->OpenOutput(kSink, {{48000, 2}, block, nullptr}, [&](float* buf, size_t n) {
      for (size_t i = 0; i < n; ++i, ++phase)
        buf[2 * i] = buf[2 * i + 1] = static_cast<float>(kAmp * std::sin(2 * M_PI * kFreq * phase / kRate));
    });
    std::mutex mu;
    std::condition_variable cv;
    std::vector<float> left;
    constexpr size_t kWant = 48000;  // skip the first half second, keep the next
    auto in = backend_->OpenInput(kMonitor, {{48000, 2}, 480, nullptr}, [&](const float* buf, size_t n) {
      std::lock_guard lock(mu);
      for (size_t i = 0; i < n && left.size() < kWant; ++i) left.push_back(buf[2 * i]);
      cv.notify_all();
    });
    ASSERT_TRUE(out && in);
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(in->Start());
    {
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return left.size() >= kWant; });
    }
    in->Stop();
    out->Stop();
    std::vector<float> tail(left.begin() + kWant / 2, left.end());  // past the start-up
    const tone_test::ToneReading tone = tone_test::ReadTone(tail, 1.0);
    ASSERT_GE(tone.counted, tail.size() / 2) << "less than half of the tail carried sound";
    EXPECT_NEAR(20 * std::log10(tone.rms / (kAmp / std::sqrt(2.0))), 0.0, 1.0);
    ASSERT_GE(tone.crossings, 200u);
    EXPECT_EQ(tone.period, 48u);  // 1 kHz at 48 kHz
  }
}

// Playback is asked for four blocks or more at a time (the server's own
// choice asks four times as often), and never runs dry.
TEST_F(PulseBackendTest, PlaybackIsAskedForFourBlocksAtATimeAndNeverRunsDry) {
  using Clock = std::chrono::steady_clock;
  struct Burst {
    Clock::time_point end;
    size_t frames = 0;
    uint64_t total = 0;  // rendered up to its end
  };
  std::mutex mu;
  std::vector<Burst> bursts;
  uint64_t total = 0;
  Clock::time_point first{};
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [&](float*, size_t n) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mu);
    if (total == 0) first = now;
    total += n;
    // Calls less than 2 ms apart answer one request of the server.
    if (bursts.empty() || now - bursts.back().end > std::chrono::milliseconds(2)) bursts.push_back({now, 0, 0});
    bursts.back().end = now;
    bursts.back().frames += n;
    bursts.back().total = total;
  });
  ASSERT_TRUE(out && out->Start());
  // The test server's null sink asks for nothing for about 2 s after the
  // first fill.
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  out->Stop();
  std::lock_guard lock(mu);
  std::vector<size_t> sizes;
  std::vector<double> ahead_ms;
  for (const Burst& b : bursts) {
    if (b.end - first < std::chrono::milliseconds(500)) continue;  // past the start-up
    sizes.push_back(b.frames);
    const double played = std::chrono::duration<double>(b.end - first).count() * 48000;
    ahead_ms.push_back((double(b.total) - played) / 48.0);
  }
  ASSERT_GE(sizes.size(), 20u);
  std::sort(sizes.begin(), sizes.end());
  std::sort(ahead_ms.begin(), ahead_ms.end());
  EXPECT_GE(sizes[sizes.size() / 2], 4 * 480u);
  // How far rendering runs ahead of the clock swings by one request (40 ms)
  // at most; a stream that ran dry falls behind for good.
  EXPECT_LE(ahead_ms.back() - ahead_ms.front(), 65.0);
}

// A playing stream reports its latency: after a write, the quarter second
// it keeps queued between its buffer and the sink's, less what was played
// meanwhile; before it plays, none. The file and null units report none.
TEST_F(PulseBackendTest, APlayingStreamReportsItsLatency) {
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->OutputLatencyUs(), 0u);
  ASSERT_TRUE(out->Start());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (out->OutputLatencyUs() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const uint32_t latency = out->OutputLatencyUs();
  out->Stop();
  EXPECT_GE(latency, 20000u);
  EXPECT_LE(latency, 500000u);
  auto null_backend = CreateNullBackend();
  auto silent = null_backend->OpenOutput("", {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->OutputLatencyUs(), 0u);
}

// A new stream reports its latency from its first write on, before the
// server has told it any timing (a fresh stream's next write can be seconds
// away): each of its first writes is heard after what it has queued, and
// what renders the first write is told as much.
TEST_F(PulseBackendTest, ANewStreamReportsItsLatencyFromItsFirstWrite) {
  constexpr size_t kWrites = 3;
  std::mutex mu;
  std::condition_variable cv;
  const void* stream = nullptr;  // the first one the tap sees
  std::vector<uint32_t> latencies;
  SetPulseWriteTapForTesting([&](const void* s, const float*, size_t, uint32_t, uint32_t latency_us) {
    std::lock_guard lock(mu);
    if (stream == nullptr) stream = s;
    if (s != stream || latencies.size() >= kWrites) return;
    latencies.push_back(latency_us);
    cv.notify_all();
  });
  AudioUnit* unit = nullptr;
  std::atomic<bool> rendered{false};
  std::atomic<uint32_t> told_first_render{0};
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [&](float*, size_t) {
    if (!rendered.exchange(true)) told_first_render = unit->OutputLatencyUs();
  });
  ASSERT_TRUE(out);
  unit = out.get();
  ASSERT_TRUE(out->Start());
  {
    // The bound is one only a server that stopped asking reaches.
    std::unique_lock lock(mu);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return latencies.size() >= kWrites; });
  }
  out->Stop();
  SetPulseWriteTapForTesting({});
  std::lock_guard lock(mu);
  ASSERT_EQ(latencies.size(), kWrites);
  for (size_t i = 0; i < kWrites; ++i) {
    SCOPED_TRACE("write " + std::to_string(i + 1));
    EXPECT_GE(latencies[i], 20000u);
    EXPECT_LE(latencies[i], 500000u);
  }
  EXPECT_GE(told_first_render.load(), 20000u);
  EXPECT_LE(told_first_render.load(), 500000u);
}

// What the server says of its sinks (empty without pactl).
std::string Sinks() {
  std::string out;
  if (FILE* p = popen("pactl list sinks 2>/dev/null", "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The latency the server runs the test's sink at (us), as pactl shows it
// ("Latency: N usec, configured M usec"); -1 when it shows none.
long long ConfiguredSinkLatencyUs() {
  const std::string sinks = Sinks();
  const size_t name = sinks.find(std::string("Name: ") + kSink + "\n");
  if (name == std::string::npos) return -1;
  const size_t at = sinks.find("configured ", name);
  if (at == std::string::npos || sinks.find("Name: ", name + 1) < at) return -1;
  return std::atoll(sinks.c_str() + at + std::strlen("configured "));
}

// The stream leaves the sink a buffer of its own, playing and corked: a
// sink at its floor (half a millisecond) wakes the server thousands of
// times a second. The queue is a quarter second, the sink's share of it
// the larger part of what remains past two requests.
TEST_F(PulseBackendTest, APlaybackStreamLetsTheSinkRunWithABufferOfItsOwn) {
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(out && out->Start());
  const long long playing = ConfiguredSinkLatencyUs();
  if (playing < 0) {
    out->Stop();
    GTEST_SKIP() << "no pactl to ask the server";
  }
  SetPlaybackPaused(true);
  const long long corked = ConfiguredSinkLatencyUs();
  SetPlaybackPaused(false);
  out->Stop();
  ResetPlaybackSettings();
  EXPECT_GE(playing, 50000);
  EXPECT_LE(playing, 250000);
  EXPECT_GE(corked, 50000);
}

// A new stream's first fill: the server asks for its whole queue at once,
// and the engine is asked for one request (four blocks) of it, written
// last, behind silence; its reported latency covers both.
TEST_F(PulseBackendTest, ANewStreamsFirstFillIsSilenceAheadOfOneRequestRendered) {
  std::mutex mu;
  std::condition_variable cv;
  size_t rendered = 0;
  std::vector<float> first;  // the first write's left channel
  size_t rendered_by_first = 0;
  SetPulseWriteTapForTesting([&](const void*, const float* buf, size_t frames, uint32_t channels, uint32_t) {
    std::lock_guard lock(mu);
    if (!first.empty()) return;
    for (size_t i = 0; i < frames; ++i) first.push_back(buf[i * channels]);
    rendered_by_first = rendered;
    cv.notify_all();
  });
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [&](float* buf, size_t n) {
    std::lock_guard lock(mu);
    std::fill_n(buf, 2 * n, 0.5f);
    rendered += n;
  });
  ASSERT_TRUE(out && out->Start());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return !first.empty(); });
  }
  out->Stop();
  SetPulseWriteTapForTesting({});
  std::lock_guard lock(mu);
  ASSERT_EQ(rendered_by_first, 4 * 480u);
  ASSERT_GE(first.size(), 48000u / 10) << "the server asked for less than 100 ms first";
  const size_t silent = first.size() - rendered_by_first;
  EXPECT_EQ(std::count(first.begin(), first.begin() + silent, 0.0f), std::ptrdiff_t(silent));
  EXPECT_EQ(std::count(first.begin() + silent, first.end(), 0.5f), std::ptrdiff_t(rendered_by_first));
}

// The voluntary context switches of one of this process's threads.
long long VoluntarySwitches(pid_t tid) {
  long long n = -1;
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/status";
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) std::sscanf(line, "voluntary_ctxt_switches: %lld", &n);
    std::fclose(f);
  }
  return n;
}

// The lines of this process's memory map that are pulse's shared memory.
std::string MappedPulseMemory() {
  std::string out;
  if (FILE* f = std::fopen("/proc/self/maps", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, f))
      if (std::strstr(line, "pulse-shm") || std::strstr(line, "memfd:pulseaudio")) out += line;
    std::fclose(f);
  }
  return out;
}

// Each request of the server wakes the thread that renders once: the
// written sound brings no message of its own back (a block handed through
// shared memory would, when the server lets it go).
TEST_F(PulseBackendTest, EachRequestWakesTheRenderingThreadOnce) {
  using Clock = std::chrono::steady_clock;
  std::atomic<pid_t> tid{0};
  std::atomic<int> requests{0};
  std::atomic<bool> counting{false};
  std::mutex counted_mutex;
  std::condition_variable counted_more;
  Clock::time_point last{};  // on the rendering thread only
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [&](float*, size_t) {
    tid = static_cast<pid_t>(syscall(SYS_gettid));
    const Clock::time_point now = Clock::now();
    if (counting && now - last > std::chrono::milliseconds(2)) {  // one request's calls come together
      std::lock_guard<std::mutex> lock(counted_mutex);
      ++requests;
      counted_more.notify_all();
    }
    last = now;
  });
  ASSERT_TRUE(out && out->Start());
  // Past the start-up: the null sink asks for nothing for a while after the
  // first fill, then at the stream's pace.
  counting = true;
  {
    // The bound is one only a server that stopped asking reaches.
    std::unique_lock<std::mutex> lock(counted_mutex);
    counted_more.wait_for(lock, std::chrono::seconds(60), [&] { return requests >= 3; });
  }
  counting = false;
  ASSERT_GE(requests.load(), 3);
  ASSERT_NE(tid.load(), 0);
  // No block of shared memory is mapped for the sound.
  EXPECT_EQ(MappedPulseMemory(), "");
  // Up to three 2 s windows, until one holds: a loaded machine may add a
  // wake of its own (a server message, a full socket) to any one of them.
  long long over = 0;
  int counted = 0;
  for (int window = 0; window < 3; ++window) {
    requests = 0;
    const long long before = VoluntarySwitches(tid);
    counting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    counting = false;
    const long long after = VoluntarySwitches(tid);
    ASSERT_GE(before, 0);
    counted = requests;
    ASSERT_GE(counted, 10);
    over = (after - before) - counted * 3 / 2;
    if (over <= 0) break;
  }
  out->Stop();
  EXPECT_LE(over, 0) << counted << " requests";
}

// What the server says of its playback streams.
std::string SinkInputs() {
  std::string out;
  if (FILE* p = popen("pactl list sink-inputs 2>/dev/null", "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The player's stream shows under its name and role, and a pause corks it.
TEST_F(PulseBackendTest, APlaybackStreamCarriesThePlayersNameRoleAndCork) {
  if (SinkInputs().find("Sink Input") != std::string::npos) GTEST_SKIP() << "another stream plays on the server";
  SetPlaybackIdentity("QVX2 Player", "video");
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(out && out->Start());
  std::string inputs = SinkInputs();
  if (inputs.find("media.name") == std::string::npos) GTEST_SKIP() << "no pactl to ask the server";
  EXPECT_NE(inputs.find("media.name = \"QVX2 Player\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("application.name = \"QVX2 Player\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("media.role = \"video\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("Corked: no"), std::string::npos) << inputs;
  SetPlaybackPaused(true);
  EXPECT_NE(SinkInputs().find("Corked: yes"), std::string::npos);
  SetPlaybackPaused(false);
  EXPECT_NE(SinkInputs().find("Corked: no"), std::string::npos);
  // A stream started while paused starts corked.
  out->Stop();
  SetPlaybackPaused(true);
  ASSERT_TRUE(out->Start());
  EXPECT_NE(SinkInputs().find("Corked: yes"), std::string::npos);
  out->Stop();
  ResetPlaybackSettings();
}

// The application names the server lists for this process's connections.
std::vector<std::string> OwnClientNames() {
  std::string out;
  if (FILE* p = popen("pactl list clients 2>/dev/null", "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  std::vector<std::string> names;
  const std::string pid = "application.process.id = \"" + std::to_string(getpid()) + "\"";
  for (size_t at = out.find("Client #"); at != std::string::npos;) {
    const size_t next = out.find("Client #", at + 1);
    const std::string block = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const size_t name = block.find("application.name = \"");
    if (block.find(pid) != std::string::npos && name != std::string::npos) {
      const size_t from = name + std::strlen("application.name = \"");
      names.push_back(block.substr(from, block.find('"', from) - from));
    }
    at = next;
  }
  return names;
}

// The process has one connection to the server, whichever libraries open
// backends, and it goes with the last of them. Made once the process's
// playback has a name, it shows under that name, whatever the library that
// opens it calls itself; before, under the library's own.
TEST_F(PulseBackendTest, TheProcessHasOneConnectionShownUnderThePlaybacksName) {
  using Names = std::vector<std::string>;
  const Names before = OwnClientNames();
  if (before.empty()) GTEST_SKIP() << "no pactl to ask the server";
  EXPECT_EQ(before, Names{"qvx-tests"}) << "the fixture's own";
  auto engine = CreatePulseBackend("tndae");
  auto other = CreatePulseBackend("sound");
  ASSERT_TRUE(engine && other);
  EXPECT_EQ(OwnClientNames(), Names{"qvx-tests"});
  // A stream of each goes through it.
  auto a = engine->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  auto b = other->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(a && a->Start() && b && b->Start());
  EXPECT_EQ(OwnClientNames(), Names{"qvx-tests"});
  a.reset();
  b.reset();
  engine.reset();
  other.reset();
  backend_.reset();
  // Until the server has seen it go.
  Names names = OwnClientNames();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!names.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    names = OwnClientNames();
  }
  EXPECT_TRUE(names.empty()) << "the connection outlived its last backend";
  SetPlaybackIdentity("QVX2 Player", "video");
  engine = CreatePulseBackend("tndae");
  other = CreatePulseBackend("sound");
  ASSERT_TRUE(engine && other);
  EXPECT_EQ(OwnClientNames(), Names{"QVX2 Player"});
  engine.reset();
  other.reset();
  ResetPlaybackSettings();
}

// Starting a stream while another thread pauses and plays takes the two
// locks in the order the pause does, which a playing stream follows: the
// two threads never wait on each other for good.
TEST_F(PulseBackendTest, StartingWhileAnotherThreadPausesNeverDeadlocks) {
  auto playing = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  auto out = backend_->OpenOutput(kSink, {{48000, 2}, 480, nullptr}, [](float*, size_t) {});
  ASSERT_TRUE(playing && out && playing->Start());
  std::atomic<bool> done{false};
  std::thread pauser([&] {
    for (bool paused = true; !done; paused = !paused) SetPlaybackPaused(paused);
  });
  std::mutex mu;
  std::condition_variable cv;
  bool finished = false;
  std::thread starter([&] {
    for (int i = 0; i < 100; ++i) {
      out->Start();
      out->Stop();
    }
    std::lock_guard lock(mu);
    finished = true;
    cv.notify_all();
  });
  bool in_time;
  {
    std::unique_lock lock(mu);
    in_time = cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; });
  }
  if (!in_time) {
    std::fprintf(stderr, "starting and pausing deadlocked\n");
    std::_Exit(1);  // the threads cannot be joined
  }
  done = true;
  pauser.join();
  starter.join();
  playing->Stop();
  ResetPlaybackSettings();
}

}  // namespace
}  // namespace platform::audio
