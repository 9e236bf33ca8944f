// The caller's error sink; the engine calls only OnErrorMessage, with the
// channel concerned or -1.
#pragma once

class ITndAudioEngineSink {
 public:
  virtual ~ITndAudioEngineSink() = default;
  virtual int OnErrorMessage(int code, const char* text, int channel) = 0;
};
