// The echo canceller's post filter: one real gain per bin and frame for
// the error spectrum, from three suppressors (the residual-echo NLP, the
// noise and residual-echo suppressor, the spectral-structure control),
// smoothed across bins, with a floor that follows the noise, a slow
// attenuation over noise-only passages and a broadband limiter while the
// far end talks into a coherent microphone. All storage is allocated at
// construction.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_noise_redu.h"

class CNLP {
 public:
  CNLP(int fs, int N);
  // Gains from the smoothed error, microphone and echo-estimate powers.
  void Process(const float* errPow, const float* micPow, const float* echoPow);
  void SetFloor(float floor) { m_floor = floor; }
  const float* GetGain() const { return m_gain.data(); }
  int GetBinCount() const { return m_K; }

 private:
  struct Band {
    int first, last;  // bins
    float ratio = 1.0f;
    float sum1 = 0.0f, sum2 = 0.0f;  // microphone sums of the two previous frames
    bool falling = false;
  };
  void UpdateBand(Band& b, const float* errPow, const float* micPow);

  int m_K;
  float m_floor = 0.03f;
  std::vector<float> m_gain;
  Band m_low{5, 52};
  Band m_high{53, 115};
};

class CSpecCtrl {
 public:
  CSpecCtrl(int N, int fs, float aboveGain);
  void InitSpecCtrl();
  // Changes the gains in place.
  void Process(const float* errPow, float* gains, float speechProb);

  int GetBandCount() const { return m_B; }
  int GetEdge(int k) const { return m_edge[static_cast<size_t>(k)]; }
  float GetActivity(int b) const { return m_v[static_cast<size_t>(b)]; }
  float GetMeanActivity() const { return m_vMean; }

 private:
  void UpdateVAD(const float* errPow, const float* gains);
  void UpdateSpcStru();
  void UpdateGain(float* gains, float speechProb);

  int m_N;
  int m_n;
  int m_fs;
  int m_B = 6;
  float m_aboveGain;
  std::array<int, 7> m_edge{};
  std::array<float, 6> m_th1{};
  std::array<float, 6> m_th2{};
  std::vector<float> m_O;
  std::vector<float> m_sigma;
  std::array<float, 6> m_v{};
  std::array<float, 6> m_mean{};
  float m_vMean = 0.0f;
};

class CPostFilter {
 public:
  CPostFilter(int fs, int N);

  void Reset();
  void Process(aecdata* d);
  void UpdateAECinfo(float* meanSnr, float* noiseDb, float* speechLevel, float* gainFloorDb);

  void UpdatePwr(aecdata* d, float alpha);
  void SelectGain();
  void UpdateGain();
  void Spe_Limiter(aecdata* d);
  void SetGainMin(float noisePower);
  float AllbandPwr(const float* spectrum, const float* gains) const;
  void ResetGain(float g);
  static float Window_Depreenhance(int i, float step);

  // The final gains (the frame context's pGain) and the engine's smoothed
  // powers.
  float* GetGain() { return m_G.data(); }
  float* GetMicPowSmooth() { return m_Mbar.data(); }
  float* GetErrPowSmooth() { return m_Ebar.data(); }
  const float* GetSelectedGain() const { return m_S.data(); }
  const float* GetLimiterGain() const { return m_lambda.data(); }
  const float* GetShape() const { return m_h.data(); }
  float GetGainMin() const { return m_gMin; }
  float GetNoiseOnlyFactor() const { return m_phi; }
  float GetNlpFactor() const { return m_nlpFactor; }
  CNLP& Nlp() { return m_nlp; }
  CNoiseRedu& NoiseRedu() { return m_noise; }
  CSpecCtrl& SpecCtrl() { return m_spec; }

 private:
  int m_n;
  int m_lowBins = 0;
  float m_gMin = 0.05f;
  std::vector<float> m_E, m_Y, m_Ebar, m_Mbar, m_Ybar, m_G, m_S, m_lambda, m_w, m_h;
  std::array<float, 2> m_win{0.1f, 0.8f};
  float m_L = -100.0f;
  float m_Pn = 0.0f;
  float m_nu = 1e-7f;
  float m_phi = 1.0f;
  float m_p = 0.0f;
  float m_r = 1.0f;
  float m_PM = 0.0f, m_PG = 0.0f, m_PF = 0.0f;
  int m_taperStart = 80;
  int m_taperEnd = 127;
  float m_nlpFactor = 1.0f;
  CNLP m_nlp;
  CNoiseRedu m_noise;
  CSpecCtrl m_spec;
};
