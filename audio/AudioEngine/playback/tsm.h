// Synchronous overlap-add engine in 32-bit integer arithmetic: frames of N
// samples advance by Ss = N - L in the output and by Sa = Ss x speed in the
// input, each placed at the lag that best matches the output tail and
// cross-faded over L samples with Q12 weights. Correlation and energy take
// every second sample, each product scaled down by a shift before it is
// summed; the energy of each further lag slides instead of being summed
// again. Works on the caller's arrays; owns only its windows.
#pragma once

#include <memory>

class CTSM {
 public:
  CTSM(double frameMs, double overlapMs, int sampleRate);
  CTSM(const CTSM&) = delete;
  CTSM& operator=(const CTSM&) = delete;

  // Sets up a run writing to out; copies the first L input samples there
  // as the initial tail. False (nothing copied) when the capacity check
  // refuses.
  bool TSMinit(short* in, short* out, int inLen, int outCap, float speed);
  // Synthesises frames from in[0..inLen) at out[outPos..). -1 when the
  // input is shorter than N + the lag range; else the end of the input span
  // the last frame used (0 when none), with used = the analysis position.
  int SpeedModify(short* in, int inLen, short* out, int outPos, float speed, int& used);
  // Concealment: searches lags 0, -2, ... > -N in in[] for the segment best
  // matching the L samples before out. The lag (0 or less), or 1 when the
  // capacity check refuses.
  int PLC_TSM_init(short* in, short* out, int inLen, int outCap);
  // Cross-fades the m samples before out with the m samples before
  // region[L], using the concealment window.
  void Overlap_PLC(short* out, const short* region) const;
  // dst[j] fades over the concealment window into src[j], j < PlcWinLen().
  void CrossFadePlc(short* dst, const short* src) const;
  int Reset();

  int SynthesisPos() const { return m_nOutPos; }
  int AnalysisPos() const { return m_nInPos; }
  int FrameLen() const { return m_nFrameLen; }
  int Overlap() const { return m_nOverlap; }
  int Shift() const { return m_nShift; }
  int SynthesisHop() const { return m_nSs; }
  int AnalysisHop() const { return m_nSa; }
  int PlcWinLen() const { return m_nPlcWinLen; }
  const short* Window() const { return m_pWindow.get(); }
  const short* PlcWindow() const { return m_pWindow.get() + m_nOverlap; }
  // The lag in 0, 2, ... < N at which in[0..inLen) best matches the L
  // samples before out.
  int LinkSearch(short* in, int inLen, short* out);

 private:
  void SetSpeed(float speed);
  bool CapacityFits() const;
  int SearchLag(short* in, int inLen, short* out, int step, int range);
  void Get_km();
  void OverlapFrame();
  float Score(int corr, int energy) const;

  int m_nSampleRate;
  short* m_pIn = nullptr;
  short* m_pOut = nullptr;
  int m_nInLen = 0;
  int m_nOutCap = 0;
  int m_nInPos = 0;
  int m_nOutPos = 0;
  int m_nCorr = 0;
  int m_nEnergy = 0;
  float m_fSpeed = 1.0f;
  int m_nSs;
  int m_nSa = 0;
  int m_nOverlap;
  int m_nCorrLen;
  int m_nShift;
  int m_nFrameLen;
  int m_nKm = 0;
  int m_nCorrStep = 0;
  int m_nLagStep = 0;
  int m_nMaxLag = 0;
  std::unique_ptr<short[]> m_pWindow;  // L fade-in weights, then the concealment window
  int m_nPlcWinLen;
};
