// Coherence between the microphone and the delay-aligned far end over a
// range of bins, for the echo canceller's double-talk judgement: per
// frame, the largest normalised cross-correlation over 15 frames at lags
// of 1 to 9 frames while the far end talks, and as result the middle of
// the five largest values of the last 500 such frames.
//
// Spectra are packed (re, im per bin). Everything is allocated at
// construction.
#pragma once

#include <array>
#include <vector>

class CDTDetector {
 public:
  // frames: the correlation window F; bins firstBin..lastBin; lags: K
  // (lags 1..K-1 are searched); frameMs: the frame length (the value
  // window is 5000 ms of frames).
  CDTDetector(int fs, int frames, int firstBin, int lastBin, int lags, float frameMs);

  float process(const float* farSpectrum, const float* micSpectrum, int farVad);

  int GetActivity() const { return m_activity; }
  int GetBinCount() const { return m_bins; }
  int GetWindow() const { return m_window; }
  // The five kept values, ascending.
  const std::array<float, 5>& GetTop() const { return m_top; }
  float GetLastCoherence() const { return m_last; }

 private:
  float Coherence() const;
  void SortCorr(float value);
  void ClearHistory();
  float* FarFrame(int framesBack);
  const float* FarFrame(int framesBack) const;

  int m_frames;
  int m_firstBin;
  int m_bins;
  int m_lags;
  int m_window;
  std::vector<float> m_far;  // (F + K) frames of B complex bins
  std::vector<float> m_mic;  // F frames
  int m_farPos = 0;          // slot of the newest far-end frame
  int m_micPos = 0;
  std::vector<float> m_farPow;  // power of each stored far-end frame
  std::vector<float> m_micPow;
  float m_micSum = 0.0f;
  std::vector<float> m_farSum;  // per lag: the F-frame far-end sum k frames ago
  std::vector<float> m_values;  // the last W coherence values; -1 unused
  int m_valuePos = 0;           // slot of the newest value
  std::array<float, 5> m_top{};
  std::array<int, 5> m_life{};
  int m_activity = 0;
  float m_last = 0.0f;
};
