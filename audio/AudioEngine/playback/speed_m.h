// The play-speed processor behind ISpeedM. One allocation holds the input
// (120 ms), output (240 ms) and concealment (50 ms) regions. The output
// region always begins with 120 ms already handed out, so the synthesis
// engine can look back; its last 5 ms stay back because a following frame
// may still cross-fade them. Output leaves in whole 10 ms granules. The
// output region slides through twice its length as output leaves and is
// moved back to the start only when its end would pass that.
#pragma once

#include <memory>

#include "audio/AudioEngine/playback/i_speed_m.h"
#include "audio/AudioEngine/playback/tsm.h"

struct CSpeedMPeer;

class CSpeedM : public ISpeedM {
 public:
  // Rates from 8000 to 96000 Hz.
  static bool SupportedRate(int sampleRate) { return sampleRate >= 8000 && sampleRate <= 96000; }

  explicit CSpeedM(int sampleRate);
  ~CSpeedM() override;

  int Reset() override;
  // -1 for an unsupported rate (the current one stays).
  int ResetTSM(int sampleRate) override;
  void SetInBufferLen(int samples) override { m_nInBufLenWanted = samples; }
  void SetOutBufferLen(int samples) override { m_nOutBufLenWanted = samples; }
  void SetInsideVAD(bool inside) override { m_bInsideVAD = inside; }
  int Process(short* samples, int count, float speed, int vad) override;
  int GetData(short* out, int ms) override;
  int GetOutDataLen() override;
  int GetOutDataLen_Byte() override;
  int GetOutPLCLen() override;
  int PLC(int ms) override;
  int PLC_Mix(short* samples, int count, int vad, int mode) override;
  int PLC_reset() override;

 private:
  friend struct CSpeedMPeer;

  int Ms(int ms) const { return m_nSampleRate * ms / 1000; }
  void Allocate();
  void DropInput(int n);
  void UpdateVad(int vad);
  int PLC_Link(int count, int mode);
  void AttenuatePlc();

  int m_nSampleRate;
  std::unique_ptr<short[]> m_pRegions;
  short* m_pInBuf = nullptr;
  short* m_pOutBase = nullptr;  // where the output region may slide, m_nOutSpan samples
  int m_nOutSpan = 0;
  short* m_pOutBuf = nullptr;
  short* m_pPlcBuf = nullptr;
  int m_nTailGuard = 0;
  int m_nInCount = 0;
  int m_nOutCount = 0;
  int m_nHistory = 0;
  int m_nPending = 0;
  int m_nInBufLen = 0;
  int m_nOutBufLen = 0;
  int m_nPlcBufLen = 0;
  int m_nFrameLen = 0;
  bool m_bInsideVAD = false;
  int m_nVad = 0;
  int m_nPrevVad = 0;
  bool m_bNeedInit = true;
  float m_fMaxSpeed = 1.5f;
  std::unique_ptr<CTSM> m_pTSM;
  int m_nReserve = 0;
  bool m_bPlcFirst = true;
  int m_nPlcOut = 0;
  short m_sPlcAtten = 0;
  int m_nPlcPos = 0;
  int m_nPlcLen = 0;
  int m_nPlcStep = 0;
  // Sizes asked for the next allocation; the regions are never smaller
  // than the lengths Reset sets.
  int m_nInBufLenWanted = 0;
  int m_nOutBufLenWanted = 0;
};
