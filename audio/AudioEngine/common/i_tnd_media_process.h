// The external media-processing hook a caller attaches to a channel, the
// mixer or the pipeline. The engine calls only OnMediaData: the channel id
// (-1 from the mixer), the samples, their length in bytes and their format.
#pragma once

#include "audio/AudioEngine/common/tnd_wave_format.h"

class ITndMediaProcess {
 public:
  virtual ~ITndMediaProcess() = default;
  virtual int OnMediaData(int channel, unsigned char* data, int length, TNDWAVEFORMAT format) = 0;
};
