#include "platform/audio/playback_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace platform::audio {
namespace {

// Taken in the order asked for. A thread changing the settings holds the
// registry across each listener's round trip to the sound server and asks
// again at once; under a plain mutex it wins every time, and a unit
// starting or stopping on another thread could wait for as long as the
// changes go on.
class TurnLock {
 public:
  void lock() {
    std::unique_lock l(mu_);
    const uint64_t mine = next_++;
    if (serving_ != mine) queued_.notify_all();
    turn_.wait(l, [&] { return serving_ == mine; });
  }
  void unlock() {
    {
      std::lock_guard l(mu_);
      ++serving_;
    }
    turn_.notify_all();
  }
  // Threads waiting for their turn.
  size_t waiting() {
    std::lock_guard l(mu_);
    return next_ - serving_ - (next_ != serving_ ? 1 : 0);
  }
  // Until a thread waits for its turn, at most limit.
  bool WaitForWaiter(std::chrono::milliseconds limit) {
    std::unique_lock l(mu_);
    return queued_.wait_for(l, limit, [&] { return next_ - serving_ >= 2; });
  }

 private:
  std::mutex mu_;
  std::condition_variable turn_;
  std::condition_variable queued_;  // a thread came to wait
  uint64_t next_ = 0;
  uint64_t serving_ = 0;
};

struct Registry {
  TurnLock mu;
  PlaybackSettings settings;
  std::map<int, std::function<void(const PlaybackSettings&)>> listeners;
  int next_id = 1;
};

// Written on every render: kept apart from the settings, whose listeners
// hear only of their changes.
std::atomic<uint32_t> g_latency_us{0};
std::atomic<uint32_t> g_voice_hold_ms{0};

Registry& Get() {
  static auto* r = new Registry;  // units may stop during exit
  return *r;
}

template <typename F>
void Change(F&& change) {
  Registry& r = Get();
  std::lock_guard lock(r.mu);
  const PlaybackSettings before = r.settings;
  change(r.settings);
  // The player says where it stands on every tick: only news is told.
  if (r.settings == before) return;
  for (auto& [id, listener] : r.listeners) listener(r.settings);
}

}  // namespace

PlaybackSettings CurrentPlaybackSettings() {
  Registry& r = Get();
  std::lock_guard lock(r.mu);
  return r.settings;
}

void SetPlaybackIdentity(const std::string& name, const std::string& role) {
  Change([&](PlaybackSettings& s) {
    s.name = name.empty() ? PlaybackSettings().name : name;
    s.role = role;
  });
}

void SetPlaybackVolume(float volume) {
  // NaN falls to silence rather than through the clamp.
  const float v = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
  Change([v](PlaybackSettings& s) { s.volume = v; });
}

void SetPlaybackMuted(bool muted) {
  Change([muted](PlaybackSettings& s) { s.muted = muted; });
}

void SetPlaybackPaused(bool paused) {
  Change([paused](PlaybackSettings& s) { s.paused = paused; });
}

void ResetPlaybackSettings() {
  Change([](PlaybackSettings& s) { s = PlaybackSettings(); });
  g_latency_us.store(0, std::memory_order_relaxed);
  g_voice_hold_ms.store(0, std::memory_order_relaxed);
}

void NotePlaybackLatencyUs(uint32_t us) { g_latency_us.store(us, std::memory_order_relaxed); }

uint32_t PlaybackLatencyUs() { return g_latency_us.load(std::memory_order_relaxed); }

uint32_t PlaybackLatencyMs() { return (PlaybackLatencyUs() + 500) / 1000; }

void NoteVoiceHoldMs(uint32_t ms) { g_voice_hold_ms.store(ms, std::memory_order_relaxed); }

uint32_t VoiceHoldMs() { return g_voice_hold_ms.load(std::memory_order_relaxed); }

uint32_t HeardLagMs() { return PlaybackLatencyMs() + VoiceHoldMs(); }

void ApplyGain(float* samples, size_t count, float gain) {
  if (gain == 1.0f) return;
  for (size_t i = 0; i < count; ++i) samples[i] *= gain;
}

size_t PlaybackRegistryWaitersForTesting() { return Get().mu.waiting(); }

bool WaitForPlaybackRegistryWaiterForTesting(std::chrono::milliseconds limit) {
  return Get().mu.WaitForWaiter(limit);
}

int AddPlaybackListener(std::function<void(const PlaybackSettings&)> listener) {
  Registry& r = Get();
  std::lock_guard lock(r.mu);
  const int id = r.next_id++;
  r.listeners.emplace(id, std::move(listener));
  return id;
}

void RemovePlaybackListener(int id) {
  Registry& r = Get();
  std::lock_guard lock(r.mu);
  r.listeners.erase(id);
}

}  // namespace platform::audio
