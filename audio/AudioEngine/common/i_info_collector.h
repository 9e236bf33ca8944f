// What the engine offers its components: error reports, QoS data and the
// microphone and speaker volume. Each answers 0 except AdjustDSpeakerVolume,
// which answers the speaker volume scale setter's result.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_types.h"

class IInfoCollector {
 public:
  virtual int SetErrorMessage(int code, const char* text, int channel) = 0;
  virtual int SetQosInfo(TNDAE_QosType type, void* data) = 0;
  virtual int AdjustMicVolume(unsigned int volume) = 0;
  virtual int GetMicVolume(unsigned int& volume) = 0;
  virtual int AdjustDSpeakerVolume(int scale) = 0;
};
