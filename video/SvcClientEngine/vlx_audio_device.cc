/*
 * Keeps one process-wide backend and its run loop behind a single mutex, so that lookup, first-use
 * creation and replacement cannot interleave.
 */
#include "video/SvcClientEngine/vlx_audio_device.h"

#include <mutex>

#include "platform/base/run_loop.h"

namespace {

struct State {
  std::mutex mu;
  std::unique_ptr<platform::audio::Backend> backend;
  platform::RunLoop* loop = nullptr;
};

State& GetState() {
  // Allocated once and never deleted, so code that still runs during static destruction can reach
  // it.
  static State* state = new State;
  return *state;
}

}  // namespace

platform::audio::Backend& VlxAudioBackend() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.backend) {
    const platform::audio::WavBackendOptions wav = platform::audio::ProcessWavOutput();
    s.backend = wav.HasOutput() ? platform::audio::CreateWavBackend(wav)
                                : platform::audio::OpenBackend("vlxclientorvik", {});
  }
  // The lock ends here, so the reference is good only until VlxSetAudioBackend replaces the
  // object.
  return *s.backend;
}

platform::RunLoop* VlxAudioLoop() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.loop;
}

void VlxSetAudioBackend(std::unique_ptr<platform::audio::Backend> backend, platform::RunLoop* loop) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.backend = std::move(backend);
  s.loop = loop;
}
