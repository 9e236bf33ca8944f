// The capture chain's denoiser behind ITandorSSAmask, and the spectral
// helpers of the same family. The denoiser is empty: processing leaves the
// samples as they are, and so do the transforms of CTndFft.
#pragma once

#include <memory>

#include "platform/base/export.h"

class ITandorSSAmask {
 public:
  virtual int Reset() = 0;
  virtual int SetNRLevel(int level) = 0;
  virtual int NR_Process(short* samples, int n) = 0;
  virtual int NR_Process(float* samples, int n) = 0;
  virtual ~ITandorSSAmask() = default;
};

class CTnd_Denoise : public ITandorSSAmask {
 public:
  int Reset() override { return 0; }
  int SetNRLevel(int) override { return 0; }
  int NR_Process(short*, int) override { return 0; }
  int NR_Process(float*, int) override { return 0; }
  void Release() { delete this; }
};

int tnd_denoise_init(int frameLength, int sampleRate);

extern "C" {
// 1 when out is null; otherwise a new denoiser at level, and 0.
QVX_EXPORT int CreateITandorSSAmask(ITandorSSAmask** out, int level);
// 1 when null; otherwise frees it and answers 0.
QVX_EXPORT int DestroyITandorSSAmask(ITandorSSAmask* nr);
}

// Transforms that leave their data as it is.
class CTndFft {
 public:
  void fcdft(int, float, float, float*) {}
  void frdft(int, float, float, float*) {}
  void fddct(int, float, float, float*) {}
  void fddst(int, float, float, float*) {}
  void fdfct(int, float, float, float*) {}
  void fdfst(int, float, float, float*) {}
  void cdft(int, double, double, double*) {}
  void rdft(int, double, double, double*) {}
  void ddct(int, double, double, double*) {}
  void ddst(int, double, double, double*) {}
  void dfct(int, double, double, double*) {}
  void dfst(int, double, double, double*) {}
};

// Residual echo estimate over frames of n samples, windowed over 2n.
class CTnd_echo {
 public:
  // -1 when an array cannot be had; arrays zeroed, window Hann.
  int tnd_echo_state_init(int n);
  void tnd_echo_setlevel(float level) { m_level = level; }
  // First half b; second half a - level * c, toward zero, wrapped to 16 bits.
  void tnd_echo_cpydata(const short* a, const short* b, const short* c);
  // n + 1 bin powers of the windowed input into out; answers n.
  int tnd_echo_get_residual(float* out);

  float GetLevel() const { return m_level; }
  const float* GetInput() const { return m_input.get(); }
  const float* GetWindow() const { return m_window.get(); }

 private:
  float m_level = 1.0f;
  int m_n = 0;
  int m_windowLen = 0;
  std::unique_ptr<float[]> m_windowed;
  std::unique_ptr<float[]> m_input;
  std::unique_ptr<float[]> m_spectrum;
  std::unique_ptr<float[]> m_window;
  CTndFft m_fft;
};

// Critical-band weights of spectrum bins; up to 32 bands.
class CTnd_filterbank {
 public:
  static constexpr int kBands = 32;

  // -2 when an array cannot be had, else 0.
  int filterbank_init(int banks, float sampleRate, int bins);
  // bank holds kBands values; a weight past the last band is dropped.
  void filterbank_compute_bank32(const float* ps, float* bank) const;
  // psd holds one value per bin.
  void filterbank_compute_psd16(const float* bank, float* psd) const;

  int GetBandCount(int band) const { return band >= 0 && band < kBands ? m_bandCount[band] : 0; }
  int GetBins() const { return m_bins; }
  float GetLeft(int bin) const { return m_left[static_cast<size_t>(bin)]; }
  float GetRight(int bin) const { return m_right[static_cast<size_t>(bin)]; }

 private:
  int m_bandCount[kBands] = {};
  int m_banks = 0;
  int m_bins = 0;
  std::unique_ptr<float[]> m_left;
  std::unique_ptr<float[]> m_right;
};
