// The null and WAV-file devices: no sound server, their units paced on a
// run loop timer.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/block_pacer.h"
#include "platform/audio/playback_stream.h"
#include "platform/audio/process_wav.h"
#include "platform/audio/stored_volume.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"

namespace platform::audio {
namespace {

constexpr uint64_t kMaxInputFileBytes = 1ull << 30;

StreamFormat Sane(StreamFormat f) {
  if (f.sample_rate == 0) f.sample_rate = 48000;
  if (f.channels == 0) f.channels = 2;
  return f;
}

class PacedUnit : public AudioUnit {
 public:
  PacedUnit(const UnitOptions& options, StreamFormat format)
      : format_(format),
        block_frames_(std::max<size_t>(options.block_frames, 1)),
        buffer_(block_frames_ * format.channels),
        pacer_(options.loop, format.sample_rate, block_frames_, [this] { Tick(); }) {}

  bool Start() override {
    if (closed_) return false;
    pacer_.Start();
    return true;
  }
  void Stop() override { pacer_.Stop(); }
  bool Close() override {
    pacer_.Stop();
    if (closed_) return ok_;
    closed_ = true;
    ok_ = Finish();
    return ok_;
  }
  bool IsRunning() const override { return pacer_.running(); }
  StreamFormat format() const override { return format_; }

 protected:
  virtual void Tick() = 0;
  virtual bool Finish() { return true; }
  void Hold(bool held) { pacer_.SetHeld(held); }

  StreamFormat format_;
  size_t block_frames_;
  std::vector<float> buffer_;

 private:
  BlockPacer pacer_;
  bool closed_ = false;
  bool ok_ = true;
};

class NullOutput : public PacedUnit {
 public:
  // Paused, it plays nothing and so keeps no timer, as a corked server
  // stream stops asking; the file device plays on, so headless output is
  // the same whatever the window shows.
  NullOutput(const UnitOptions& o, RenderCallback render) : PacedUnit(o, Sane(o.format)), render_(std::move(render)) {
    listener_ = AddPlaybackListener([this](const PlaybackSettings& s) { Hold(s.paused); });
    Hold(CurrentPlaybackSettings().paused);
  }
  ~NullOutput() override {
    RemovePlaybackListener(listener_);
    Close();
  }

 private:
  void Tick() override {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    if (render_) render_(buffer_.data(), block_frames_);
  }
  RenderCallback render_;
  int listener_ = 0;
};

// Delivers samples (silence once they run out, or throughout when empty).
class SampleInput : public PacedUnit {
 public:
  SampleInput(const UnitOptions& o, StreamFormat format, std::vector<float> samples, InputCallback input)
      : PacedUnit(o, format), samples_(std::move(samples)), input_(std::move(input)) {}
  ~SampleInput() override { Close(); }

 private:
  void Tick() override {
    size_t n = std::min(buffer_.size(), samples_.size() - pos_);
    std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(pos_), n, buffer_.begin());
    std::fill(buffer_.begin() + static_cast<ptrdiff_t>(n), buffer_.end(), 0.0f);
    pos_ += n;
    if (input_) input_(buffer_.data(), block_frames_);
  }
  std::vector<float> samples_;
  size_t pos_ = 0;
  InputCallback input_;
};

// A 16-bit WAV written through an atomic save: a temporary file beside its
// path, renamed over the path when finished.
class WavFile {
 public:
  explicit WavFile(std::string path) : path_(std::move(path)) {}

  bool Open(const StreamFormat& format) {
    format_ = format;
    save_ = std::make_unique<platform::AtomicSave>(path_);
    if (!save_->ok()) {
      const int e = errno;
      save_.reset();
      return Failed(e);
    }
    std::vector<uint8_t> header = Pcm16WavHeader(format_, 0);
    return Append(header.data(), header.size(), false);
  }
  // False once the file is full (what comes later is lost) or failed. The
  // samples are written in blocks of some size: a device's block at a time
  // was a system call every few milliseconds of sound.
  bool Append(const void* data, size_t size, bool samples = true) {
    if (!save_ || !failure_.empty()) return false;
    if (!samples) return WriteOut(data, size);
    if (data_bytes_ + size > kMaxPcm16WavDataBytes) {
      // Never cut short silently: the file is not written.
      if (failure_.empty()) failure_ = "the sound is longer than a WAV file holds (4 GiB)";
      return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    pending_.insert(pending_.end(), p, p + size);
    data_bytes_ += size;
    return pending_.size() < kWriteBytes || Flush();
  }
  // The header, then the rename; false (failure() says why) when the file
  // could not be written whole.
  bool Finish() {
    if (!save_) return false;
    Flush();
    std::vector<uint8_t> header = Pcm16WavHeader(format_, static_cast<uint32_t>(data_bytes_));
    if (failure_.empty() &&
        pwrite(save_->fd(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
      Failed(errno);
    }
    if (failure_.empty() && !save_->Commit(0600)) Failed(errno);
    save_.reset();  // a file not saved leaves no temporary
    return failure_.empty();
  }
  // The temporary file goes; what is at the path stays.
  void Drop() {
    pending_.clear();
    save_.reset();
  }
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  static constexpr size_t kWriteBytes = size_t{64} << 10;

  bool Failed(int error_number) {
    if (failure_.empty()) failure_ = std::strerror(error_number);
    return false;
  }
  bool WriteOut(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t left = size; left > 0;) {
      ssize_t n = write(save_->fd(), p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failed(n < 0 ? errno : ENOSPC);
      p += n;
      left -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Flush() {
    const bool ok = failure_.empty() && WriteOut(pending_.data(), pending_.size());
    pending_.clear();
    return ok;
  }
  std::string path_;
  StreamFormat format_;
  std::unique_ptr<platform::AtomicSave> save_;
  std::string failure_;
  uint64_t data_bytes_ = 0;
  std::vector<uint8_t> pending_;  // samples not yet written
};

class WavOutput : public PacedUnit {
 public:
  // discard: the samples are made and the mix taken as for the file, and
  // nothing is written.
  WavOutput(const UnitOptions& o, std::string path, bool discard, uint32_t skip_ms, std::optional<uint32_t> length_ms,
            uint32_t latency_us, StoredVolume* volume, RenderCallback render)
      : PacedUnit(o, Sane(o.format)), file_(std::move(path)), discard_(discard), volume_(volume),
        render_(std::move(render)), pcm_(buffer_.size() * 2),
        skip_frames_(uint64_t{format_.sample_rate} * skip_ms / 1000), latency_us_(latency_us) {
    if (length_ms) length_frames_ = uint64_t{format_.sample_rate} * *length_ms / 1000;
  }
  ~WavOutput() override { Close(); }
  uint32_t OutputLatencyUs() const override { return latency_us_; }

  bool Open() {
    opened_ = discard_ || file_.Open(format_);
    const bool process_output = discard_ || NoteProcessWavOutput(file_.path(), opened_, file_.failure());
    if (opened_ && process_output && ClaimProcessMix(this)) {
      mixing_ = true;
      // The mixed units sound at once, so they come as late as the file's
      // start is left out.
      mix_delay_.assign(size_t(skip_frames_) * format_.channels, 0.0f);
    }
    return opened_;
  }

 private:
  void Tick() override {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    if (render_) render_(buffer_.data(), block_frames_);
    if (mixing_) Mix();
    if (discard_) return;
    const float left = volume_->Gain(VolumeSide::kLeft), right = volume_->Gain(VolumeSide::kRight);
    if (format_.channels == 2) {
      GainedToPcm16Le(buffer_, 2, left, right, pcm_.data());
    } else {
      GainedToPcm16Le(buffer_, 1, std::min(left, right), std::min(left, right), pcm_.data());
    }
    const size_t skip = static_cast<size_t>(std::min<uint64_t>(skip_frames_, block_frames_));
    skip_frames_ -= skip;
    size_t frames = block_frames_ - skip;
    if (length_frames_) frames = static_cast<size_t>(std::min<uint64_t>(frames, *length_frames_ - frames_));
    if (frames > 0) file_.Append(pcm_.data() + skip * format_.channels * 2, frames * format_.channels * 2);
    frames_ += frames;  // a full file loses later blocks
    if (length_frames_ && frames_ == *length_frames_ && !told_complete_) {
      told_complete_ = true;
      NoteProcessWavOutputComplete(file_.path());
    }
  }

  // What the mixed units play, after the delay line.
  void Mix() {
    mix_.assign(buffer_.size(), 0.0f);
    const bool any = AddProcessMix(this, mix_.data(), block_frames_, format_);
    if (mix_delay_.empty()) {
      if (any) for (size_t i = 0; i < buffer_.size(); ++i) buffer_[i] += mix_[i];
      return;
    }
    // Only what is not all silence is added, so a block with nothing mixed
    // keeps its samples as they were.
    const size_t n = mix_.size();
    const bool sounding = any || delayed_sound_ > 0;
    if (!sounding) return;
    mix_delay_.insert(mix_delay_.end(), mix_.begin(), mix_.end());
    for (size_t i = 0; i < n; ++i) buffer_[i] += mix_delay_[i];
    mix_delay_.erase(mix_delay_.begin(), mix_delay_.begin() + ptrdiff_t(n));
    delayed_sound_ = any ? mix_delay_.size() : delayed_sound_ > n ? delayed_sound_ - n : 0;
  }

  bool Finish() override {
    if (mixing_) {
      ReleaseProcessMix(this);
      mixing_ = false;
    }
    if (discard_) return true;
    // A play cut short keeps what was at the path, and so does one that
    // lost part of its sound to an earlier unit's failure.
    if (ProcessWavOutputDiscarded(file_.path()) || ProcessWavOutputFailed(file_.path())) {
      file_.Drop();
      return false;
    }
    if (!opened_) return false;
    // The units stopped before the length asked for: silence to it.
    if (length_frames_ && frames_ < *length_frames_) {
      const std::vector<uint8_t> zeros(size_t{format_.channels} * 2 * 4800, 0);
      while (frames_ < *length_frames_ && file_.failure().empty()) {
        const uint64_t n = std::min<uint64_t>(*length_frames_ - frames_, 4800);
        if (!file_.Append(zeros.data(), static_cast<size_t>(n) * format_.channels * 2)) break;
        frames_ += n;
      }
    }
    const bool ok = file_.Finish();
    NoteProcessWavOutput(file_.path(), true, file_.failure());
    return ok;
  }

  WavFile file_;
  bool discard_;
  bool opened_ = false;
  StoredVolume* volume_;
  RenderCallback render_;
  std::vector<uint8_t> pcm_;  // two bytes a sample
  uint64_t skip_frames_;  // still to be left out
  std::optional<uint64_t> length_frames_;  // the file's whole length
  uint64_t frames_ = 0;                    // in the file so far
  bool told_complete_ = false;
  uint32_t latency_us_;
  bool mixing_ = false;   // holds the process's mix
  std::vector<float> mix_;
  std::vector<float> mix_delay_;  // skip frames long: the mix's lateness
  size_t delayed_sound_ = 0;      // samples of the delay line that may hold sound
};

// One output and one input device, each with a stored volume.
class PacedBackend : public Backend {
 public:
  PacedBackend(std::string name, DeviceInfo output, DeviceInfo input)
      : name_(std::move(name)), output_(std::move(output)), input_(std::move(input)) {}

  std::string Name() const override { return name_; }
  std::vector<DeviceInfo> Devices() override {
    std::vector<DeviceInfo> out;
    if (!output_.uid.empty()) out.push_back(output_);
    if (!input_.uid.empty()) out.push_back(input_);
    return out;
  }
  std::string DefaultOutputUid() override { return output_.uid; }
  std::string DefaultInputUid() override { return input_.uid; }
  void SetDevicesChangedCallback(std::function<void()>) override {}  // its devices never change
  VolumeControl* Volume(const std::string& uid, bool input) override {
    const DeviceInfo& d = input ? input_ : output_;
    if (d.uid.empty() || uid != d.uid) return nullptr;
    return input ? &input_volume_ : &output_volume_;
  }

 protected:
  bool IsOutput(const std::string& uid) const { return !output_.uid.empty() && (uid.empty() || uid == output_.uid); }
  bool IsInput(const std::string& uid) const { return !input_.uid.empty() && (uid.empty() || uid == input_.uid); }

  std::string name_;
  DeviceInfo output_, input_;
  StoredVolume output_volume_, input_volume_;
};

class NullBackend : public PacedBackend {
 public:
  NullBackend()
      : PacedBackend("null", {"null-output", "No output", 0, true, false}, {"null-input", "No input", 0, false, true}) {}
  std::unique_ptr<AudioUnit> OpenOutput(const std::string& uid, const UnitOptions& o, RenderCallback render) override {
    if (!IsOutput(uid)) return nullptr;
    return std::make_unique<NullOutput>(o, std::move(render));
  }
  std::unique_ptr<AudioUnit> OpenInput(const std::string& uid, const UnitOptions& o, InputCallback input) override {
    if (!IsInput(uid)) return nullptr;
    return std::make_unique<SampleInput>(o, Sane(o.format), std::vector<float>{}, std::move(input));
  }
};

class WavBackend : public PacedBackend {
 public:
  explicit WavBackend(const WavBackendOptions& o)
      : PacedBackend("wav", !o.HasOutput() ? DeviceInfo{} : DeviceInfo{"wav-output", o.output_path, 0, true, false},
                     o.input_path.empty() ? DeviceInfo{} : DeviceInfo{"wav-input", o.input_path, 0, false, true}),
        discard_(o.discard_output), skip_ms_(o.output_skip_ms), length_ms_(o.output_length_ms),
        latency_us_(o.reported_latency_us) {}

  std::unique_ptr<AudioUnit> OpenOutput(const std::string& uid, const UnitOptions& o, RenderCallback render) override {
    if (!IsOutput(uid)) return nullptr;
    auto unit = std::make_unique<WavOutput>(o, output_.name, discard_, skip_ms_, length_ms_, latency_us_,
                                            &output_volume_, std::move(render));
    if (!unit->Open()) return nullptr;
    return unit;
  }
  // The unit delivers the file's own rate and channels.
  std::unique_ptr<AudioUnit> OpenInput(const std::string& uid, const UnitOptions& o, InputCallback input) override {
    if (!IsInput(uid)) return nullptr;
    std::vector<uint8_t> bytes;
    WavData wav;
    if (!ReadFile(input_.name, kMaxInputFileBytes, bytes) || !ParseWav(bytes, wav)) return nullptr;
    return std::make_unique<SampleInput>(o, wav.format, std::move(wav.samples), std::move(input));
  }

 private:
  bool discard_;
  uint32_t skip_ms_;
  std::optional<uint32_t> length_ms_;
  uint32_t latency_us_;
};

}  // namespace

std::unique_ptr<Backend> CreateNullBackend() { return std::make_unique<NullBackend>(); }
std::unique_ptr<Backend> CreateWavBackend(const WavBackendOptions& options) {
  return std::make_unique<WavBackend>(options);
}

bool WriteSilentWav(const std::string& path, const StreamFormat& format, uint64_t frames, std::string* error) {
  WavFile file(path);
  const std::vector<uint8_t> zeros(size_t{64} << 10, 0);
  uint64_t left = frames * format.channels * 2;
  bool ok = file.Open(format);
  while (ok && left > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    ok = file.Append(zeros.data(), n);
    left -= n;
  }
  ok = ok && file.Finish();
  if (!ok && error != nullptr) *error = file.failure().empty() ? "the file would be too large" : file.failure();
  return ok;
}

size_t ClearStaleWavTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string stem = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  size_t removed = 0;
  while (const dirent* e = readdir(dir)) {
    // STEM.PID.XXXXXX
    const std::string name = e->d_name;
    if (name.size() <= stem.size() + 8 || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string rest = name.substr(stem.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.size() - dot - 1 != 6) continue;
    if (rest.find_first_not_of("0123456789") != dot || dot > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
    // Only a writer that no longer runs (a pid that is someone else's now
    // keeps its file: it may be a play of another user's).
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string full = folder + "/" + name;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlink(full.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform::audio
