// The sample played in-process, on the real clock, through a private sound
// server with two null sinks, for the tests of which sink its sound goes
// to. Each test is a binary of its own: the audio engine keeps its
// connection, and what the environment named at its start, for the process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/run_loop.h"
#include "samples/tests/private_sound_server.h"

namespace sampletest {

// The server's first sink, the default, and a second one.
inline constexpr char kFirstSink[] = "qvx_first";
inline constexpr char kSecondSink[] = "qvx_second";

class SoundSinkPlay {
 public:
  // The server started with both sinks; false (and why) when it did not.
  bool StartServer(std::string* why) {
    if (!server_.Start(kFirstSink, why)) return false;
    if (server_.Pactl({"load-module", "module-null-sink", std::string("sink_name=") + kSecondSink, "rate=48000"})
            .empty()) {
      *why = "the second sink did not load";
      return false;
    }
    setenv("PULSE_SERVER", server_.Address().c_str(), 1);
    return true;
  }
  const PrivateSoundServer& server() const { return server_; }
  // The sink's index on the server, or -1.
  long SinkIndex(const std::string& name) const {
    std::istringstream sinks(server_.Pactl({"list", "short", "sinks"}));
    for (std::string line; std::getline(sinks, line);) {
      std::istringstream fields(line);
      long index = -1;
      std::string sink;
      if (fields >> index >> sink && sink == name) return index;
    }
    return -1;
  }
  // The sinks this process's playback streams are on, as pactl lists them
  // ("Sink Input #N", its "Sink: I" and its application.process.id).
  std::multiset<long> SinksOfOurStreams() const {
    std::multiset<long> sinks;
    std::istringstream inputs(server_.Pactl({"list", "sink-inputs"}));
    long sink = -1;
    const std::string ours = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    for (std::string line; std::getline(inputs, line);) {
      const size_t at = line.find_first_not_of(" \t");
      const std::string text = at == std::string::npos ? "" : line.substr(at);
      if (text.rfind("Sink Input #", 0) == 0) sink = -1;
      if (text.rfind("Sink: ", 0) == 0) sink = std::stol(text.substr(6));
      if (text == ours && sink >= 0) sinks.insert(sink);
    }
    return sinks;
  }
  // The sample played from 4 s (the voices), in an offscreen window.
  void Play() {
    platform::RunLoop::ResetForTesting();
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = false;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
    player_->Play(4000);
  }
  // Runs the loop until ready() or the bound (only a hang reaches it).
  bool RunUntil(const std::function<bool()>& ready, std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > until) return false;
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Every stream of ours on the sink, and at least one.
  bool AllOn(long sink) const {
    const std::multiset<long> sinks = SinksOfOurStreams();
    return !sinks.empty() && sinks.count(sink) == sinks.size();
  }
  ~SoundSinkPlay() {
    player_.reset();
    platform::RunLoop::ResetForTesting();
  }

 private:
  PrivateSoundServer server_;
  std::unique_ptr<qvxpfw::Player> player_;
};

}  // namespace sampletest
