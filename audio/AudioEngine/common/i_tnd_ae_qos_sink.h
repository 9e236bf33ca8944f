// The caller's QoS sink; the engine calls only OnQosInfo, with -1 last.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_types.h"

class ITndAeQosSink {
 public:
  virtual ~ITndAeQosSink() = default;
  virtual int OnQosInfo(TNDAE_QosType type, void* data, int reserved) = 0;
};
