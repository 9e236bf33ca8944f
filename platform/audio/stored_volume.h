// A volume control that only keeps its values, for devices with no mixer of
// their own (the file and null devices); their output applies it.
#pragma once

#include <functional>
#include <mutex>

#include "platform/audio/audio_device.h"

namespace platform::audio {

class StoredVolume : public VolumeControl {
 public:
  float Volume(VolumeSide side) const override;
  bool SetVolume(VolumeSide side, float scalar) override;
  bool Muted() const override;
  bool SetMuted(bool muted) override;
  void SetChangeCallback(std::function<void()> fn) override;
  // The factor a sample of side is played with (0 when muted).
  float Gain(VolumeSide side) const;

 private:
  void Changed();
  mutable std::mutex mu_;
  float volume_[2] = {1.0f, 1.0f};
  bool muted_ = false;
  std::function<void()> changed_;
};

}  // namespace platform::audio
