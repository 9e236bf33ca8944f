// The echo canceller's noise and residual-echo suppressor: the error power
// is smoothed over frequency (in bands that widen with frequency) and
// time, the noise floor is tracked with minimum statistics (optimal
// smoothing, bias compensation, subwindow minima), the coherence-weighted
// echo estimate counts as extra interference, and a log-spectral amplitude
// gain with a speech-presence probability is computed per band and spread
// back to bins. All storage is allocated at construction.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"

// E1(x): 0 above 10, 1e26 at or below 1e-10.
float expint(float x);
// sin|y| / |y|, cos|y| for |y| <= 0.01.
float sinc_fun(float y);
// The bias-compensation table M(d), interpolated; 0 for d <= 1 or d > 160.
float MD_interp(float d);

class CPSDsmooth {
 public:
  CPSDsmooth(int N, int fs);

  // Frequency smoothing of n bins into bands; with noise (per band), also
  // the optimal time smoothing.
  void processing(const float* bins, const float* noise);
  // Every bin of a band gets the band's value.
  void CQSpread(const float* bands, float* bins) const;

  int GetBandCount() const { return m_K; }
  int GetFirstBin(int band) const { return m_first[static_cast<size_t>(band)]; }
  int GetBinCountOf(int band) const { return m_width[static_cast<size_t>(band)]; }
  // The normalised taps t_0..t_T of the kernel of stage 1..3.
  const std::vector<float>& GetKernel(int stage) const { return m_kernel[static_cast<size_t>(stage - 1)]; }
  const float* GetFreqSmoothed() const { return m_P.data(); }
  const float* GetTimeSmoothed() const { return m_Pbar.data(); }
  const float* GetAlpha() const { return m_alpha.data(); }

  // Nothing calls these: every smoothing factor set to a; the time-smoothed
  // powers set to one frame of band powers; the factors updated against a
  // noise estimate as processing does.
  void SetAlpha(float a);
  void SetInitFrame(const float* bands);
  void UpdateTDpara(const float* noise) {
    if (noise != nullptr) UpdateTDpara_OSMS(noise);
  }

 private:
  void UpdateInBuf(const float* bins);
  void FDsmooth_process();
  void UpdateTDpara_OSMS(const float* noise);
  void TDsmooth_process();

  int m_n;
  int m_B1;
  int m_stages;
  int m_K;
  std::vector<int> m_first;     // per band: first bin
  std::vector<int> m_width;     // per band: bins
  std::vector<int> m_kernelOf;  // per band: 0 none (one bin), else the stage 1..3
  std::array<std::vector<float>, 3> m_kernel;
  std::vector<float> m_P;
  std::vector<float> m_Pbar;
  std::vector<float> m_in;  // n bins, a 0, 15 mirrored
  std::vector<float> m_alpha;
  float m_alphaC = 1.0f;
};

class CNoiseEst {
 public:
  static constexpr int kSubwindow = 15;   // V
  static constexpr int kSubwindows = 10;  // U

  // mode 0 is the only one that is processed.
  CNoiseEst(float fs, int K, int mode);

  void Process(const float* smoothedPow, const float* alpha);

  const float* GetNoise() const { return m_sigma2.data(); }
  float GetQinvMean() const { return m_QinvMean; }
  float GetBc() const { return m_Bc; }
  float GetMD() const { return m_MD; }
  float GetMV() const { return m_MV; }
  float GetCompensated(int band) const { return m_CD[static_cast<size_t>(band)]; }
  int GetSubwindowCounter() const { return m_subCount; }
  int GetFramesProcessed() const { return m_processed; }
  std::vector<float>& Residual() { return m_residual; }

  // Nothing calls these. SetWin sets the subwindow length V and count U
  // (both at least 1) and restarts the minima; SetDelayline fills one band's
  // ring of subwindow minima with v; SetInitFrame takes one frame of band
  // powers as the noise and as every band's minima.
  void SetWin(int V, int U);
  void SetDelayline(int band, float v);
  void SetInitFrame(const float* bands);

 private:
  void UpdatePara(const float* alpha, const float* Pbar);
  void NoiseTrack();

  int m_K;
  bool m_usable;
  float m_MD;
  float m_MV;
  std::vector<float> m_m1, m_m2, m_CD, m_CV, m_actmin, m_actminSub, m_PminU, m_sigma2;
  std::vector<float> m_ring;  // per band, U minima
  std::vector<int> m_minIndex;
  std::vector<unsigned char> m_newMin, m_localMin;
  std::vector<float> m_residual;
  int m_V = kSubwindow;
  int m_U = kSubwindows;
  int m_startup = 15;
  int m_subCount = kSubwindow;
  int m_ringPos = 0;
  float m_QinvMean = 0.0f;
  float m_Bc = 1.0f;
  int m_processed = 0;
};

class CSpeechEst {
 public:
  CSpeechEst(float fs, int K);

  void Porcess(const float* pow, const float* noise, const float* residual);
  float GetSpeechProb() const;
  float Update_allbandProb(float, float) const { return m_allbandProb; }
  void SetMinGain(float g) { m_Gmin = g; }
  float GetMinGain() const { return m_Gmin; }
  float GetMeanSnr() const { return m_xiMean; }
  const float* GetGain() const { return m_G.data(); }
  const float* GetProb() const { return m_p.data(); }
  // For tests: the presence probabilities of the bands.
  void SetProbForTesting(int band, float p) { m_p[static_cast<size_t>(band)] = p; }

 private:
  void UpdateSNR(const float* pow, const float* noise, const float* residual);
  void UpdateProb();
  void UpdateGain();

  int m_K;
  int m_first = 2;
  float m_Gmin = 0.0316f;
  std::vector<float> m_xi, m_gamma, m_q, m_p, m_G, m_v;
  float m_xiMean = 0.0f;
  float m_allbandProb = 0.0f;
};

class CNoiseRedu {
 public:
  CNoiseRedu(int fs, int N);

  void Process(const float* errPow, const float* echoPow, aecdata d);
  void ReUpdateGain(const float* gains);
  // The noise level after the gains in dB; writes the noise power before
  // them.
  float NoisePwr_allband(float* noisePower);

  const float* GetGain() const { return m_gain.data(); }
  float* GetNoisePerBin() { return m_noisePerBin.data(); }
  const std::vector<float>& GetWeights() const { return m_w; }
  int GetBandCount() const { return m_K; }
  CSpeechEst& Speech() { return m_speech; }
  CNoiseEst& Noise() { return m_noiseEst; }
  CPSDsmooth& ErrorSmoother() { return m_errSmooth; }

  // The post filter's weight of bin i at step (pi * i * step, the
  // de-emphasis response); nothing calls it.
  static float Window(int i, float step);
  // The residual store: the frame's echo bands times its coherence weight.
  void transientnois();

 private:
  int m_N;
  int m_n;
  CPSDsmooth m_errSmooth;
  CPSDsmooth m_echoSmooth;
  int m_K;
  CNoiseEst m_noiseEst;
  CSpeechEst m_speech;
  std::vector<float> m_gain;
  std::vector<float> m_noisePerBin;
  std::vector<float> m_w;
  std::vector<float> m_bandGain;
  aecdata m_data;
};
