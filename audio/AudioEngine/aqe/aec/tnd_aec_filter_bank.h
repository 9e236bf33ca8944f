// The echo canceller's subband filter bank: a weighted overlap-add bank on
// an asymmetric low-delay prototype pair (16 ms window, 10 ms hop, 22 ms
// through analysis and synthesis). CAnalysis turns each frame of R samples
// into a packed spectrum of N floats; CSynthesis turns spectra back into
// frames. The prototypes are tables at 48 kHz, decimated for lower rates;
// tools/aecbank/aec_bank_design writes them. Nothing allocates after
// construction.
#pragma once

#include <vector>

// Natural order, 4608 taps; peak near the newest samples.
extern const float ANALYSIS_FILTER_ASYMD1536_TAPS_48[4608];
// 3360 taps stored as 480 rows of 7: tap k is at (k mod 480) * 7 + k / 480.
extern const float SYNTH48_FILTER_ASYMD1536_TAPS[3360];

// The sizes both banks share: hop R = 10 ms, window N = 16 ms (also the
// transform size), decimation q = 48000 / fs and the prototype length.
class CAecBankSizes {
 public:
  int GetHop() const { return m_R; }
  int GetWindow() const { return m_N; }
  int GetPrototypeLength() const { return m_K; }

 protected:
  CAecBankSizes(int fs, float frameMs, float windowMs, int taps48);

  int m_fs;
  int m_R;
  int m_N;
  int m_q;
  int m_K;
};

class CAnalysis : public CAecBankSizes {
 public:
  CAnalysis(int fs, float frameMs, float windowMs);

  // Consumes R samples of frame, writes N floats of packed spectrum.
  void analyse_process(const float* frame, float* spectrum);
  // Nothing calls these. SetFramShift sets the hop (1 to the prototype
  // length; other values are ignored). UpdateFirStart has nothing to do: the
  // coefficient run's start follows the write position on every frame.
  void SetFramShift(int shift);
  void UpdateFirStart() {}

 private:
  std::vector<float> m_h;  // the window, twice in a row
  std::vector<float> m_history;
  int m_pos = 0;  // the oldest sample after each frame
  std::vector<float> m_fold;
  std::vector<float> m_scratch;
};

class CSynthesis : public CAecBankSizes {
 public:
  CSynthesis(int fs, float frameMs, float windowMs);

  // Consumes N floats of packed spectrum, writes R samples.
  void Synth_process(const float* spectrum, float* frame);
  // Nothing calls it: the overlap-add starts again from silence.
  void reset();

 private:
  std::vector<float> m_g;
  std::vector<float> m_acc;
  int m_pos = 0;
  std::vector<float> m_re;
  std::vector<float> m_im;
};
