// A backend for the engine's device tests: devices as listed, volume
// controls that store what they are given and call their change callback
// only when the test says so, and units that remember their options and
// run their callbacks when the test calls them.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "platform/audio/audio_device.h"

namespace tndae_test {

// A zero-filled descriptor of that UID and kind.
inline TndAEdeviceID Device(const char* uid, char kind) {
  TndAEdeviceID id{};
  // snprintf cuts a UID that is too long and still terminates it.
  std::snprintf(id.szDeviceUID, sizeof id.szDeviceUID, "%s", uid);
  id.cDeviceKind = kind;
  return id;
}

// Keeps the scalars exactly as given, with no rounding, so tests can compare floats for equality.
// Setters do not fire the change callback; a test calls the stored function itself.
class FakeVolume : public platform::audio::VolumeControl {
 public:
  float Volume(platform::audio::VolumeSide side) const override {
    return side == platform::audio::VolumeSide::kLeft ? left : right;
  }
  bool SetVolume(platform::audio::VolumeSide side, float scalar) override {
    (side == platform::audio::VolumeSide::kLeft ? left : right) = scalar;
    // Counts calls per channel, so setting left and right once adds 2.
    ++sets;
    return true;
  }
  bool Muted() const override { return muted; }
  bool SetMuted(bool m) override {
    muted = m;
    ++mute_sets;
    return true;
  }
  void SetChangeCallback(std::function<void()> fn) override { changed = std::move(fn); }

  float left = 1.0f;
  float right = 1.0f;
  bool muted = false;
  int sets = 0;
  int mute_sets = 0;
  std::function<void()> changed;
};

// Has no thread: its state follows the last Start, Stop or Close, and audio flows only when a test
// calls the callbacks kept in FakeBackend.
class FakeUnit : public platform::audio::AudioUnit {
 public:
  // Inside the initializers uid means the parameter, which is moved into the member of the same
  // name.
  FakeUnit(platform::audio::StreamFormat f, std::string uid) : format_(f), uid(std::move(uid)) {}
  bool Start() override {
    running = true;
    ++starts;
    // The unit already counts as running here, so a hook that asks IsRunning gets true although
    // Start has not returned.
    if (on_start) on_start();
    // A test clears start_ok to have Start report failure; the attempt is still counted in starts.
    return start_ok;
  }
  void Stop() override { running = false; }
  bool Close() override {
    running = false;
    closed = true;
    return true;
  }
  bool IsRunning() const override { return running; }
  platform::audio::StreamFormat format() const override { return format_; }

  platform::audio::StreamFormat format_;
  std::string uid;
  bool running = false;
  bool closed = false;
  bool start_ok = true;
  int starts = 0;
  // Runs inside each Start, before it returns (a sound server's first
  // request, answered before the start is).
  std::function<void()> on_start;
};

// Settings such as the input format or the default UIDs have to be in place before the engine
// opens a unit, since they are read at that moment. Units belong to whoever opened them; output
// and input point to the latest ones and may be used only while that owner keeps them alive.
class FakeBackend : public platform::audio::Backend {
 public:
  std::string Name() const override { return "fake"; }
  std::vector<platform::audio::DeviceInfo> Devices() override { return devices; }
  std::string DefaultOutputUid() override { return default_output; }
  std::string DefaultInputUid() override { return default_input; }
  void SetDevicesChangedCallback(std::function<void()> fn) override { devices_changed = std::move(fn); }
  std::unique_ptr<platform::audio::AudioUnit> OpenOutput(const std::string& uid,
                                                         const platform::audio::UnitOptions& options,
                                                         platform::audio::RenderCallback r) override {
    // Noted before the device is looked up, so failed attempts are listed too. An empty UID is
    // listed under the default's name, whereas the unit itself keeps the empty string.
    opened_outputs.push_back(uid.empty() ? default_output : uid);
    if (!Has(uid.empty() ? default_output : uid, false)) return nullptr;
    auto unit = std::make_unique<FakeUnit>(options.format, uid);
    // Copied when the unit is opened; a later change to output_start does not reach units that
    // already exist.
    unit->on_start = output_start;
    output = unit.get();
    // The callback stays with the backend, not the unit, and the next OpenOutput replaces it.
    render = std::move(r);
    output_options = options;
    return unit;
  }
  std::unique_ptr<platform::audio::AudioUnit> OpenInput(const std::string& uid,
                                                        const platform::audio::UnitOptions& options,
                                                        platform::audio::InputCallback i) override {
    opened_inputs.push_back(uid.empty() ? default_input : uid);
    if (!Has(uid.empty() ? default_input : uid, true)) return nullptr;
    platform::audio::StreamFormat f = options.format;
    // Mimics a device that does not follow the request: asked for 48000 with input_rate 44100, the
    // unit's format() says 44100 while input_options keeps 48000.
    if (input_rate != 0) f.sample_rate = input_rate;
    if (input_channels != 0) f.channels = input_channels;
    auto unit = std::make_unique<FakeUnit>(f, uid);
    input = unit.get();
    capture = std::move(i);
    input_options = options;
    return unit;
  }
  platform::audio::VolumeControl* Volume(const std::string& uid, bool in) override {
    if (!Has(uid, in)) return nullptr;
    // The entry is made on the first request, at full volume and unmuted. Its address stays the
    // same as the map grows, so the returned pointer lasts as long as the backend.
    return &volumes[{uid, in}];
  }

  // The side counts as well as the name: "speaker" has no input, so OpenInput and Volume return
  // null for it there.
  bool Has(const std::string& uid, bool in) const {
    for (const auto& d : devices) {
      if (d.uid == uid && (in ? d.has_input : d.has_output)) return true;
    }
    return false;
  }

  // The two flags are output, then input. The indexes 7, 3 and 9 differ from the positions in the
  // list, so code that mixed up the two would fail its test.
  std::vector<platform::audio::DeviceInfo> devices = {
      {"speaker", "Speaker", 7, true, false},
      {"mic", "Microphone", 3, false, true},
      {"duplex", "Headset", 9, true, true},
  };
  // Has to name a listed device with an output, otherwise opening the empty UID returns null.
  std::string default_output = "speaker";
  std::string default_input = "mic";
  std::map<std::pair<std::string, bool>, FakeVolume> volumes;
  std::function<void()> devices_changed;
  // The device's own format for input units (0: as asked).
  uint32_t input_rate = 0;
  uint32_t input_channels = 0;

  std::vector<std::string> opened_outputs;
  std::vector<std::string> opened_inputs;
  FakeUnit* output = nullptr;
  FakeUnit* input = nullptr;
  // Given to each output unit opened from now on.
  std::function<void()> output_start;
  platform::audio::RenderCallback render;
  platform::audio::InputCallback capture;
  platform::audio::UnitOptions output_options;
  platform::audio::UnitOptions input_options;
};

}  // namespace tndae_test
