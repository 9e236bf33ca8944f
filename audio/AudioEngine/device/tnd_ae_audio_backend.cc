#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"

#include <mutex>

namespace {

struct State {
  std::mutex mu;
  std::unique_ptr<platform::audio::Backend> backend;
  platform::RunLoop* loop = nullptr;
  platform::audio::WavBackendOptions fallback;
};

State& GetState() {
  static State* state = new State;
  return *state;
}

}  // namespace

platform::audio::Backend& TndAeAudioBackend() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.backend) s.backend = platform::audio::OpenBackend("tndae", s.fallback);
  return *s.backend;
}

platform::RunLoop* TndAeAudioLoop() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.loop;
}

void TndAeSetAudioFallback(const platform::audio::WavBackendOptions& options) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.fallback = options;
}

void TndAeSetAudioBackend(std::unique_ptr<platform::audio::Backend> backend, platform::RunLoop* loop) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  s.backend = std::move(backend);
  s.loop = loop;
}
