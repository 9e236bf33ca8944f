// What the output platform asks for samples; answers the bytes delivered.
#pragma once

class ITndAeAudioPlaybackDataSink {
 public:
  virtual int OnNeedData(unsigned char* buffer, int length) = 0;
};
