/*
 * Keeps a volume for each side and a mute flag under one mutex. A setter stores its value, lets
 * the lock go, then runs the change callback on the caller's thread.
 */
#include "platform/audio/stored_volume.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::audio {

float StoredVolume::Volume(VolumeSide side) const {
  std::lock_guard lock(mu_);
  return volume_[static_cast<int>(side)];
}

bool StoredVolume::SetVolume(VolumeSide side, float scalar) {
  // std::clamp would let a NaN through, since its comparisons are all false; 1.5 is merely stored
  // as 1.
  if (std::isnan(scalar)) return false;
  {
    std::lock_guard lock(mu_);
    volume_[static_cast<int>(side)] = std::clamp(scalar, 0.0f, 1.0f);
  }
  Changed();
  return true;
}

bool StoredVolume::Muted() const {
  std::lock_guard lock(mu_);
  return muted_;
}

bool StoredVolume::SetMuted(bool muted) {
  {
    std::lock_guard lock(mu_);
    muted_ = muted;
  }
  Changed();
  return true;
}

void StoredVolume::SetChangeCallback(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  changed_ = std::move(fn);
}

float StoredVolume::Gain(VolumeSide side) const {
  std::lock_guard lock(mu_);
  return muted_ ? 0.0f : volume_[static_cast<int>(side)];
}

void StoredVolume::Changed() {
  // Called from a copy with mu_ released, so the callback can read the volume without deadlock.
  std::function<void()> fn;
  {
    std::lock_guard lock(mu_);
    fn = changed_;
  }
  if (fn) fn();
}

}  // namespace platform::audio
