// What an output or input unit calls on the platform object that owns it:
// an output unit reads the samples it plays, an input unit hands over what
// it captured. The last two operations carry no behaviour here.
#pragma once

class CAUCommandHandle {
 public:
  virtual ~CAUCommandHandle() = default;
  // Points buffer at bytes of samples and answers bytes, or 0 for none.
  virtual int ReadInputAudioData(void*& buffer, unsigned long) {
    buffer = nullptr;
    return 0;
  }
  virtual int WriteRecordedAudioData(void*, unsigned long) { return 0; }
  virtual void SendVOIPData(const void*, int, int, int) {}
  virtual void ObeyCommand(int, void*) {}
};

// One buffer of a unit's callback: mono float samples of one channel.
struct TndAeAudioBuffer {
  unsigned mNumberChannels;
  unsigned mDataByteSize;
  void* mData;
};
