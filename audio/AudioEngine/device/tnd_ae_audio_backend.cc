/*
 * Keeps one process-wide slot for the backend, its run loop and the fallback files, and passes
 * device events on to the listeners. The slot and the listener list have separate locks, so an
 * event can be delivered while another thread holds the slot. Listeners belong to the slot and not
 * to a backend, so they outlast a replacement.
 */
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"

#include <map>
#include <mutex>

namespace {

struct State {
  std::mutex mu;
  std::unique_ptr<platform::audio::Backend> backend;
  platform::RunLoop* loop = nullptr;
  platform::audio::WavBackendOptions fallback;
  std::mutex listeners_mu;
  std::map<int, std::function<void()>> listeners;
  int next_listener = 1;
};

State& GetState() {
  // Never deleted, so threads still running at process exit do not find it destroyed.
  static State* state = new State;
  return *state;
}

// The backend has one device callback; it is shared out to the listeners.
void InstallFanOut(platform::audio::Backend& backend) {
  backend.SetDevicesChangedCallback([] {
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.listeners_mu);
    // Called with the lock held, which is what makes removal final. A listener must therefore not
    // add or remove listeners itself, as std::mutex is not recursive.
    for (auto& [id, listener] : s.listeners) listener();
  });
}

}  // namespace

platform::audio::Backend& TndAeAudioBackend() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.backend) {
    s.backend = platform::audio::OpenBackend("tndae", s.fallback);
    InstallFanOut(*s.backend);
  }
  return *s.backend;
}

int TndAeAddDevicesListener(std::function<void()> listener) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.listeners_mu);
  // Ids rise from 1 and are not reused, so removing an old id cannot hit a newer listener.
  const int id = s.next_listener++;
  s.listeners[id] = std::move(listener);
  return id;
}

void TndAeRemoveDevicesListener(int id) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.listeners_mu);
  s.listeners.erase(id);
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
  if (s.backend) InstallFanOut(*s.backend);
}
