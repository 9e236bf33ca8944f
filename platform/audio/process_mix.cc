// Output units that play into the process's WAV output: the unit writing
// that file calls them once per block, on its own clock, and adds what
// they render to its block.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/process_wav.h"

namespace platform::audio {
namespace {

class MixUnit;

struct Mix {
  std::mutex mu;
  const void* host = nullptr;
  std::vector<MixUnit*> units;
};
Mix& TheMix() {
  static Mix* mix = new Mix;
  return *mix;
}

class MixUnit : public AudioUnit {
 public:
  MixUnit(StreamFormat format, RenderCallback render) : format_(format), render_(std::move(render)) {
    if (format_.sample_rate == 0) format_.sample_rate = 48000;
    if (format_.channels == 0) format_.channels = 2;
    Mix& m = TheMix();
    std::lock_guard<std::mutex> lock(m.mu);
    m.units.push_back(this);
  }
  ~MixUnit() override { Close(); }

  bool Start() override {
    std::lock_guard<std::mutex> lock(TheMix().mu);
    if (closed_) return false;
    running_ = true;
    history_.clear();
    pos_ = 0;
    return true;
  }
  // Under the mix's lock: once it returns, the host calls no more.
  void Stop() override {
    std::lock_guard<std::mutex> lock(TheMix().mu);
    running_ = false;
  }
  bool Close() override {
    Mix& m = TheMix();
    std::lock_guard<std::mutex> lock(m.mu);
    running_ = false;
    closed_ = true;
    m.units.erase(std::remove(m.units.begin(), m.units.end(), this), m.units.end());
    return true;
  }
  bool IsRunning() const override {
    std::lock_guard<std::mutex> lock(TheMix().mu);
    return running_;
  }
  StreamFormat format() const override { return format_; }
  bool running_locked() const { return running_; }

  // Under the mix's lock, on the host's thread: adds frames frames at the
  // host's rate and channels. At another rate the unit's sound is taken to
  // the host's by linear steps between its samples.
  void AddTo(float* out, size_t frames, StreamFormat host) {
    if (!running_ || frames == 0) return;
    const size_t ch = format_.channels;
    if (format_.sample_rate == host.sample_rate) {
      Render(frames);
      for (size_t i = 0; i < frames; ++i) Put(out + i * host.channels, host.channels, &block_[i * ch]);
      return;
    }
    const double step = double(format_.sample_rate) / host.sample_rate;
    // history_ holds the unit's frames from the one at pos_ (rounded down)
    // on; this block reaches the one after its last position, and the next
    // block starts at end.
    const double end = pos_ + step * double(frames);
    const size_t want = std::max(size_t(pos_ + step * double(frames - 1)) + 2, size_t(end) + 1);
    const size_t have = history_.size() / ch;
    if (want > have) {
      Render(want - have);
      history_.insert(history_.end(), block_.begin(), block_.end());
    }
    const std::vector<float>& h = history_;
    frame_.resize(ch);
    for (size_t i = 0; i < frames; ++i) {
      const double p = pos_ + step * double(i);
      const size_t k = size_t(p);
      const float f = float(p - double(k));
      for (size_t c = 0; c < ch; ++c) frame_[c] = h[k * ch + c] * (1 - f) + h[(k + 1) * ch + c] * f;
      Put(out + i * host.channels, host.channels, frame_.data());
    }
    const size_t used = size_t(end);
    history_.erase(history_.begin(), history_.begin() + ptrdiff_t(used * ch));
    pos_ = end - double(used);
  }

 private:
  void Render(size_t frames) {
    block_.assign(frames * format_.channels, 0.0f);
    if (render_) render_(block_.data(), frames);
  }
  // One frame of the unit's channels added to one of the host's: stereo to
  // mono is their mean, mono to stereo both sides.
  void Put(float* out, size_t out_ch, const float* in) const {
    const size_t ch = format_.channels;
    if (ch == out_ch) {
      for (size_t c = 0; c < ch; ++c) out[c] += in[c];
    } else if (out_ch == 1) {
      float sum = 0;
      for (size_t c = 0; c < ch; ++c) sum += in[c];
      out[0] += sum / float(ch);
    } else {
      for (size_t c = 0; c < out_ch; ++c) out[c] += in[std::min(c, ch - 1)];
    }
  }

  StreamFormat format_;
  RenderCallback render_;
  bool running_ = false;  // under the mix's lock
  bool closed_ = false;
  std::vector<float> block_;
  std::vector<float> history_;
  std::vector<float> frame_;
  double pos_ = 0;
};

class MixBackend : public Backend {
 public:
  std::string Name() const override { return "process-wav-mix"; }
  std::vector<DeviceInfo> Devices() override { return {{"process-wav-mix", "Process WAV output", 0, true, false}}; }
  std::string DefaultOutputUid() override { return "process-wav-mix"; }
  std::string DefaultInputUid() override { return ""; }
  void SetDevicesChangedCallback(std::function<void()>) override {}
  std::unique_ptr<AudioUnit> OpenOutput(const std::string& uid, const UnitOptions& o, RenderCallback render) override {
    if (!uid.empty() && uid != "process-wav-mix") return nullptr;
    return std::make_unique<MixUnit>(o.format, std::move(render));
  }
  std::unique_ptr<AudioUnit> OpenInput(const std::string&, const UnitOptions&, InputCallback) override {
    return nullptr;
  }
  VolumeControl* Volume(const std::string&, bool) override { return nullptr; }
};

}  // namespace

Backend& ProcessWavMixBackend() {
  static MixBackend* backend = new MixBackend;
  return *backend;
}

bool ClaimProcessMix(const void* host) {
  Mix& m = TheMix();
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.host != nullptr && m.host != host) return false;
  m.host = host;
  return true;
}

void ReleaseProcessMix(const void* host) {
  Mix& m = TheMix();
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.host == host) m.host = nullptr;
}

bool AddProcessMix(const void* host, float* interleaved, size_t frames, StreamFormat format) {
  Mix& m = TheMix();
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.host != host) return false;
  bool any = false;
  for (MixUnit* unit : m.units) {
    if (!unit->running_locked()) continue;
    unit->AddTo(interleaved, frames, format);
    any = true;
  }
  return any;
}

}  // namespace platform::audio
