/*
 * Plays a parsed WAV file through a unit opened by each Play(), on a backend shared by the whole
 * process. The unit's callback copies samples out of State and moves frame on; at the last one it
 * posts a task to the run loop that called Play(), which ends in Finish(true). Stop() goes through
 * Finish(false), so both ways close the unit in one place. The posted task holds State weakly and
 * so finds out whether the sound is still there.
 */
#include "platform/audio/sound.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"

namespace platform::audio {

namespace {

// Interface sounds are short; a longer file is refused unread.
constexpr uint64_t kMaxSoundFileBytes = 64u << 20;

struct Device {
  std::mutex mu;
  std::unique_ptr<Backend> backend;
  RunLoop* loop = nullptr;
};

Device& TheDevice() {
  static Device* d = new Device;
  return *d;
}

}  // namespace

struct Sound::State {
  WavData data;
  std::unique_ptr<AudioUnit> unit;
  std::atomic<size_t> frame{0};
  std::atomic<bool> ended{false};
  RunLoop* owner = nullptr;
  Sound* sound = nullptr;  // cleared when the sound goes
};

std::unique_ptr<Sound> Sound::FromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, kMaxSoundFileBytes, bytes)) return nullptr;
  auto state = std::make_shared<State>();
  if (!ParseWav(bytes, state->data) || state->data.format.channels == 0) return nullptr;
  std::unique_ptr<Sound> s(new Sound());
  state->sound = s.get();
  s->state_ = std::move(state);
  return s;
}

Sound::~Sound() {
  on_finish = nullptr;  // nobody to tell
  Stop();
  state_->sound = nullptr;
}

// 96000 samples in 2 channels at 48000 Hz make 1 second. FromFile refused 0 channels, so the
// division holds.
double Sound::duration() const {
  const StreamFormat& f = state_->data.format;
  return f.sample_rate ? double(state_->data.samples.size() / f.channels) / f.sample_rate : 0;
}

bool Sound::IsPlaying() const { return state_->unit != nullptr; }

bool Sound::Play() {
  if (state_->unit) return false;
  Device& d = TheDevice();
  // Held until the unit has started, so that SetBackend cannot replace the backend in between.
  std::lock_guard<std::mutex> lock(d.mu);
  if (!d.backend) d.backend = OpenBackend("sound", {});
  UnitOptions options;
  options.format = state_->data.format;
  options.loop = d.loop;
  state_->frame = 0;
  state_->ended = false;
  state_->owner = &RunLoop::Current();
  std::weak_ptr<State> weak = state_;
  State* raw = state_.get();
  const uint32_t channels = state_->data.format.channels;
  state_->unit = d.backend->OpenOutput("", options, [raw, weak, channels](float* out, size_t frames) {
    // The unit stops before the state goes, so raw is alive here.
    const std::vector<float>& in = raw->data.samples;
    const size_t total = in.size() / channels;
    // With 1000 frames in all, 960 played and 480 asked for, n is 40 and the end is posted. Later
    // calls copy nothing, and ended keeps them from posting again.
    const size_t at = raw->frame.load();
    // The unit plays the file's own format (Play refuses any other).
    const size_t n = std::min(frames, total - std::min(at, total));
    std::copy(in.begin() + ptrdiff_t(at * channels), in.begin() + ptrdiff_t((at + n) * channels), out);
    raw->frame = at + n;
    if (at + n >= total && !raw->ended.exchange(true))
      raw->owner->PostTask([weak] {
        if (auto s = weak.lock(); s && s->sound) s->sound->Finish(true);
      });
  });
  if (!state_->unit) return false;
  if (state_->unit->format() != options.format || !state_->unit->Start()) {
    state_->unit.reset();
    return false;
  }
  return true;
}

void Sound::Finish(bool finished) {
  if (!state_->unit) return;
  // Taken out first, so that on_finish finds IsPlaying() false and can call Play().
  std::unique_ptr<AudioUnit> unit = std::move(state_->unit);
  unit->Stop();
  unit->Close();
  unit.reset();
  if (on_finish) on_finish(*this, finished);  // may destroy this sound
}

void Sound::Stop() { Finish(false); }

void Sound::SetBackend(std::unique_ptr<Backend> backend, RunLoop* pace_loop) {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> lock(d.mu);
  d.backend = std::move(backend);
  d.loop = pace_loop;
}

}  // namespace platform::audio
