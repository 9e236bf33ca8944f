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

class CAnalysis {
 public:
  CAnalysis(int fs, float frameMs, float windowMs);

  // Consumes R samples of frame, writes N floats of packed spectrum.
  void analyse_process(const float* frame, float* spectrum);

  int GetHop() const { return m_R; }
  int GetWindow() const { return m_N; }
  int GetPrototypeLength() const { return m_K; }

 private:
  int m_fs;
  int m_R;
  int m_N;
  int m_q;
  int m_K;
  std::vector<float> m_h;  // the window, twice in a row
  std::vector<float> m_history;
  int m_pos = 0;  // the oldest sample after each frame
  std::vector<float> m_fold;
  std::vector<float> m_scratch;
};

class CSynthesis {
 public:
  CSynthesis(int fs, float frameMs, float windowMs);

  // Consumes N floats of packed spectrum, writes R samples.
  void Synth_process(const float* spectrum, float* frame);

  int GetHop() const { return m_R; }
  int GetWindow() const { return m_N; }
  int GetPrototypeLength() const { return m_K; }

 private:
  int m_fs;
  int m_R;
  int m_N;
  int m_q;
  int m_K;
  std::vector<float> m_g;
  std::vector<float> m_acc;
  int m_pos = 0;
  std::vector<float> m_re;
  std::vector<float> m_im;
};
