// Output-side stages of the echo canceller, one call each per 10 ms frame,
// on samples in the normalised scale (+-1.0 full scale):
// - CShell keeps the last 32 ms of the conditioned microphone signal and,
//   while the near end talks alone over a quiet background, hands part of
//   the output back to the delayed microphone signal (gain g);
// - CLmtr is a look-ahead peak limiter steered by the far end of 100 ms
//   earlier and the coherence weight, and keeps the inverse echo-return
//   estimate;
// - CTndAecQI judges from power averages whether residual echo is audible.
// Nothing allocates after construction.
#pragma once

#include <array>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"

class CShell {
 public:
  // msRate: samples per ms; levelBins: the far-level bins end there.
  CShell(int msRate, int levelBins, int N);

  void shell_input(const float* micFrame);
  // The gain of the frame.
  float shell_process(aecdata* d, const float* farSpec);
  void shell_output(float* outFrame);
  // level_i = 0.875 level_i + 0.0625 (|re| + |im|) over bins 4..levelBins-1;
  // returns the sum.
  float shell_lslevel(float* level, const float* farSpec);
  // level_i = 0.75 level_i + |X_i| / pi over the same bins; returns the sum.
  float UpdateLevel(const float* spec, float* level);

  float GetGain() const { return m_g; }
  float GetGainState() const { return m_h; }
  double GetFarInactivity() const { return m_phi; }
  int GetFrameLength() const { return m_F; }
  std::vector<float>& Level() { return m_level; }

 private:
  void shell_calcgain(aecdata* d, const float* farSpec);
  void shell_rampgain();

  int m_R;
  int m_F;
  int m_levelBins;
  std::vector<float> m_ring;
  int m_write = 0;
  int m_read;
  int m_ramp;
  float m_g = 0.0f;
  float m_gPrev = 0.0f;
  float m_h = 0.0f;
  double m_phi = 1.0;
  bool m_enabled = true;
  std::vector<float> m_level;
};

class CLmtr {
 public:
  CLmtr(int fs, int frameMs);

  // Limits outFrame (in place, delayed by D samples) by the far end of 10
  // frames ago, then stores farFrame.
  void lslimiter(const float* farFrame, float* outFrame, aecdata d);
  void InvAerl(float tapPeak, short farVad);
  float GetInvAerl() const { return m_A; }
  float GetLastGain() const { return m_lastGain; }
  // The smoothed gain before the far-activity rule.
  float GetGain() const { return m_gain; }
  int GetDelay() const { return m_D; }
  int GetHangover() const { return m_hang; }

 private:
  void LimiterProc(const float* hist, float* out, const aecdata& d);
  void LmtUpdateBuf(const float* farFrame);

  int m_L;
  int m_D;
  std::vector<float> m_delayed;
  std::vector<float> m_history;  // 50 frames
  int m_histWrite = 0;
  int m_histRead = 40;
  int m_holdLength;
  int m_hold = 0;
  float m_env = 0.0f;
  float m_gain = 1.0f;
  float m_lastGain = 1.0f;
  float m_attack;
  float m_release;
  float m_A = 0.0f;
  int m_hang = 0;
  std::vector<float> m_scratch;
  std::vector<float> m_applied;
};

class CTndAecQI {
 public:
  CTndAecQI() = default;
  virtual ~CTndAecQI() = default;

  // 1 when more than four of the last ten frames were flagged.
  int DoAecQI(float removedAvg, float outputAvg, float farAvg);
  int UpdateAecQI() const;
  float GetAecFePwr() const;
  float GetAecEoPwr() const;
  float GetAecOuPwr() const;

 private:
  struct Entry {
    int flag = 0;
    float far = 0.0f;
    float removed = 0.0f;
    float output = 0.0f;
    float erl = 0.0f;
    float erle = 0.0f;
  };
  std::array<Entry, 10> m_ring{};
  int m_pos = 0;
};
