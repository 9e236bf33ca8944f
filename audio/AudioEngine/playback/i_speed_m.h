// The play-speed processor of one playback channel: a FIFO of 16-bit mono
// samples that plays its input up to 1.5 times faster without changing the
// pitch, and can conceal lost audio by repeating the last pitch period.
// Decoded blocks go in with Process, one mixer frame comes out per GetData.
#pragma once

#include "platform/base/export.h"

class ISpeedM {
 public:
  virtual ~ISpeedM() = default;
  virtual int Reset() = 0;
  virtual int ResetTSM(int sampleRate) = 0;
  // Kept for the next allocation of the regions (a new sample rate).
  virtual void SetInBufferLen(int samples) = 0;
  virtual void SetOutBufferLen(int samples) = 0;
  virtual void SetInsideVAD(bool inside) = 0;
  // 1 taken, 2 taken and the input nearly full, 0 taken but too little
  // input to synthesise yet, 3 not taken (empty block or no room).
  virtual int Process(short* samples, int count, float speed, int vad) = 0;
  // Whole 10 ms granules, up to ms milliseconds; the number of samples.
  virtual int GetData(short* out, int ms) = 0;
  virtual int GetOutDataLen() = 0;
  virtual int GetOutDataLen_Byte() = 0;
  virtual int GetOutPLCLen() = 0;
  virtual int PLC(int ms) = 0;
  virtual int PLC_Mix(short* samples, int count, int vad, int mode) = 0;
  virtual int PLC_reset() = 0;
};

QVX_EXPORT ISpeedM* CreateISpeedMInst(int sampleRate);
QVX_EXPORT int DeleteISpeedMInst(ISpeedM* speed);
