// The playback front end's delay and device state, read by the echo
// cancellation stage.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_types.h"

class ITndAeAudioPlayStatus {
 public:
  virtual ~ITndAeAudioPlayStatus() = default;
  virtual int GetPlaybackDelay(long& ms) = 0;
  virtual int GetPlaybackStatus(CAPTUREPLAYBACKSTATUS& status) = 0;
};
