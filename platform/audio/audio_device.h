// Sound devices, output and input units and volume controls, over one of
// several backends: a sound server, a WAV file or a null device.
//
// Samples cross the interface as interleaved 32-bit floats in -1..1. An
// output unit calls its render callback for every block it plays, an input
// unit its input callback for every block it captured, both on the
// backend's I/O thread (for the paced file and null units: the thread of
// the run loop they pace on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RunLoop;
}

namespace platform::audio {

struct StreamFormat {
  uint32_t sample_rate = 48000;
  uint32_t channels = 2;
  bool operator==(const StreamFormat&) const = default;
};

struct DeviceInfo {
  std::string uid;   // stable name the backend opens the device by
  std::string name;  // what a user sees
  uint32_t index = 0;  // the backend's number for it, unique per direction
  bool has_output = false;
  bool has_input = false;
};

// Fills frames × channels floats; the buffer holds silence on entry.
using RenderCallback = std::function<void(float* interleaved, size_t frames)>;
using InputCallback = std::function<void(const float* interleaved, size_t frames)>;

class AudioUnit {
 public:
  virtual ~AudioUnit() = default;
  virtual bool Start() = 0;
  // Once Stop() returns, no callback runs any more.
  virtual void Stop() = 0;
  // Stops and releases the device (a file backend finishes its file here).
  // False when finishing failed.
  virtual bool Close() = 0;
  virtual bool IsRunning() const = 0;
  // The format the device delivers or takes, which may differ from the one
  // asked for (an input file has its own rate).
  virtual StreamFormat format() const = 0;
  // For an output: how long after the render callback returned its sound
  // is heard, as last measured (any thread). 0 for the file and null
  // units, which play on their own timeline, and before a measure.
  virtual uint32_t OutputLatencyUs() const { return 0; }
};

enum class VolumeSide { kLeft, kRight };

// A device's volume: a scalar 0..1 per side and a mute switch.
class VolumeControl {
 public:
  virtual ~VolumeControl() = default;
  virtual float Volume(VolumeSide side) const = 0;
  virtual bool SetVolume(VolumeSide side, float scalar) = 0;
  virtual bool Muted() const = 0;
  virtual bool SetMuted(bool muted) = 0;
  // Called after the volume or mute changed, by anyone. The server backend
  // calls it on its own thread, where it must not call into the backend
  // (post to a run loop instead); the stored controls call it on the thread
  // that made the change.
  virtual void SetChangeCallback(std::function<void()> fn) = 0;
};

struct UnitOptions {
  StreamFormat format;
  // Frames per callback for the paced units; a server picks its own.
  size_t block_frames = 480;
  // Run loop the paced units time themselves on (a test's, with a manual
  // clock). Null: a thread of their own.
  RunLoop* loop = nullptr;
};

// Units and volume controls must be gone before their backend.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Name() const = 0;
  virtual std::vector<DeviceInfo> Devices() = 0;
  // Empty when there is none.
  virtual std::string DefaultOutputUid() = 0;
  virtual std::string DefaultInputUid() = 0;
  // Called after a device came, went or became the default (on the server
  // backend's thread, as the volume change callback).
  virtual void SetDevicesChangedCallback(std::function<void()> fn) = 0;
  // Empty uid: the default device. Null when the device cannot be opened.
  virtual std::unique_ptr<AudioUnit> OpenOutput(const std::string& uid, const UnitOptions& options,
                                                RenderCallback render) = 0;
  virtual std::unique_ptr<AudioUnit> OpenInput(const std::string& uid, const UnitOptions& options,
                                               InputCallback input) = 0;
  // Null for an unknown device; the control lives as long as the backend.
  virtual VolumeControl* Volume(const std::string& uid, bool input) = 0;
};

// A device that plays into nothing and captures silence.
std::unique_ptr<Backend> CreateNullBackend();

// Output is written to output_path (a temporary file beside it, renamed
// over it at Close); input is read from input_path.
struct WavBackendOptions {
  std::string output_path;
  std::string input_path;
  // The first milliseconds of output are left out of the file (a player
  // takes its playout delay off, so the file follows its play timeline).
  uint32_t output_skip_ms = 0;
  // The latency its output units report, as a sound server's stream
  // would: what they write is taken to be heard that much later (for
  // tests of what keeps step with the sound; 0: none).
  uint32_t reported_latency_us = 0;
  // Output is made as for a file, on the units' clock, and thrown away;
  // output_path is not used. A headless play that keeps no sound still
  // plays it in step with its pictures.
  bool discard_output = false;
  // The file holds exactly this much sound (after what is left out of its
  // start), to the frame at its rate whatever the block size: what comes
  // later is left out, and silence fills what the units did not play. None:
  // as much as they played.
  std::optional<uint32_t> output_length_ms = std::nullopt;
  bool HasOutput() const { return discard_output || !output_path.empty(); }
};
std::unique_ptr<Backend> CreateWavBackend(const WavBackendOptions& options);

}  // namespace platform::audio

namespace platform::audio {

// The sound server when one answers; otherwise the WAV device when a file
// is named, else the null device.
std::unique_ptr<Backend> OpenBackend(const std::string& client_name, const WavBackendOptions& fallback);

// The WAV files a headless host wants every engine of the process to play
// into (and record from) instead of a sound device, whatever server
// answers; empty paths: none named. Set before the engines start. The
// engine's owner acts on it (it knows the loop to pace the files on).
void SetProcessWavOutput(const WavBackendOptions& options);
WavBackendOptions ProcessWavOutput();
// A process-long backend whose output units play into the process's WAV
// output: the unit writing that file (one at a time) renders them once a
// block, on its own clock, and adds their sound to its own, taken to its
// rate and channels and as late as it leaves out of the file's start, so
// it lines up with its play timeline. With no such unit they play into
// nothing. Units have no volume control of their own.
Backend& ProcessWavMixBackend();

// What became of the process's WAV output file since it was named: whether
// a unit opened it, and why it could not be written ("" when nothing failed).
struct WavOutputReport {
  bool opened = false;
  std::string failure;
  // A unit has played the whole output_length_ms into the file (the rest
  // of the play's sound is still to come before that).
  bool complete = false;
};
WavOutputReport ProcessWavOutputReport();
// The play was cut short: the units writing the process's output file drop
// their temporary file when they close, and what was at its path stays.
void DiscardProcessWavOutput();

// A WAV of that many frames of silence at path, written as the WAV device
// writes its files; false with error set (the system's reason) when it
// cannot be.
bool WriteSilentWav(const std::string& path, const StreamFormat& format, uint64_t frames, std::string* error);
// Removes the temporary files the WAV device left beside path for
// processes that no longer run; how many.
size_t ClearStaleWavTemporaries(const std::string& path);

}  // namespace platform::audio
