// Bulk delay estimation of the echo canceller: keeps the last far-end
// spectra, correlates the microphone with each of them over a band of
// bins, and hands back the far-end spectrum delayed by the accepted bulk
// delay. A new delay is taken only after the same lag wins twice, with a
// clean single peak, and only when it moves the delay out of a -2..+3
// frame window; the change is reported so that the adaptive filters can
// be shifted.
//
// Spectra are packed (N floats: bins 0..N/2-1 as re, im). Everything is
// allocated at construction.
#pragma once

#include <vector>

class CDelay {
 public:
  // fs in Hz; a window of windowMs gives N = fs * windowMs / 1000 floats;
  // historyLen spectra are kept; the band has bandBins complex bins from
  // bin 5 (bandLowHz and bandHighHz both 0) or from the bin of bandLowHz.
  CDelay(int fs, float windowMs, int historyLen, int bandBins, float bandLowHz, float bandHighHz);

  // One frame: returns the change of the applied delay (old - new, in
  // frames) decided now, else 0; far becomes the delayed far-end spectrum.
  int DelayEstimation(float* mic, float* far);
  // Stores a far-end frame and replaces far by the delayed one, without
  // correlating.
  void Process4SpeExtra(float* far);
  // The stored spectrum (current - applied - change + i).
  void ReturnIntermediaLsBuf(float* dst, int change, int i);
  // For subband k: bin (offset + 2k) of the spectrum (current - applied -
  // change - i - taps[k] - 1) into dst[2k], dst[2k + 1].
  void ReturnHisLsBufFiltBank(float* dst, const int* taps, int change, int i, int subbands, int offset);

  // Nothing calls these. The initial delay (used until a lag is accepted)
  // becomes x / 10 frames; a far-end frame stored without correlating or
  // replacing it; the complex value at float index offset of the spectrum
  // lag frames back into dst[0], dst[1].
  void SetWindowsDelay(float x) { m_initialDelay = x / 10.0f; }
  void DelayEstimation_addDataToLsLine(const float* far);
  void ReturnHisLsBuf(float* dst, int lag, int offset);

  // Whether the above-half scores form one run falling away from the peak.
  static bool PeakShapeOk(const float* scores, int count, int peak);

  int GetAppliedDelay() const { return m_applied; }
  int GetAcceptedLag() const { return m_accepted; }
  int GetPeakLag() const { return m_peak; }
  float GetFarPower() const { return m_farPower; }
  int GetSpectrumLength() const { return m_n; }
  int GetLagCount() const { return m_lags; }
  const std::vector<float>& GetScores() const { return m_scores; }

 private:
  void Store(const float* far);
  const float* Stored(int framesBack) const;
  void ApplyDelay(float* far);
  int Decide(int candidate);

  int m_n;
  int m_history;
  int m_lags;
  int m_firstBin;
  int m_bins;
  std::vector<float> m_ring;  // m_history spectra of m_n floats
  int m_write = 0;
  int m_read = 0;
  int m_current = 0;            // the ring slot of the newest spectrum
  std::vector<float> m_cross;   // per lag, m_bins complex values
  std::vector<float> m_scores;  // per ring slot of lag; lags past m_lags stay 0
  int m_peak = 0;
  float m_farPower = 0.0f;
  int m_applied = 0;
  int m_accepted = 0;
  int m_lastCandidate = 0;
  int m_confirmations = 0;
  float m_initialDelay = 3.0f;
};
