// What the input platform hands captured samples to.
#pragma once

class ITndAeAudioDataSink {
 public:
  virtual int OnData(unsigned char* samples, int length) = 0;
};
