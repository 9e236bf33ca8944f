// The capture front end's delay and device state, read by the echo
// cancellation stage.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_types.h"

class ITndAeAudioCaptureStatus {
 public:
  virtual ~ITndAeAudioCaptureStatus() = default;
  virtual int GetCaptureDelay(long& ms) = 0;
  virtual int GetCaptureStatus(CAPTUREPLAYBACKSTATUS& status) = 0;
};
