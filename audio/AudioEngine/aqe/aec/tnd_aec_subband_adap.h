// The echo canceller's subband adaptive filters: per adapted FFT bin an
// adaptive complex FIR filter on the delay-aligned far end (second-order
// affine projection with a decaying step profile) and a fixed copy of the
// last good one; per group of bins the better filter wins, a diverged one
// is reset, and both residuals are mixed into the error spectrum. The step
// profile is re-estimated from the fixed filters one step per frame.
//
// Spectra are packed; subband i is bin i + 1, read from float index offset.
#pragma once

#include <complex>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"

namespace tndaec {
using cfloat = std::complex<float>;
// Group sizes at 16000 and 48000 Hz.
inline constexpr int group16[4] = {27, 28, 31, 34};
inline constexpr int group48[8] = {27, 28, 31, 34, 39, 45, 57, 59};
inline constexpr int kMaxSubbands = 320;
struct TapTable {
  int v[kMaxSubbands];
};
struct DecayTable {
  float v[kMaxSubbands];
};
// Taps per subband: 34 for 0-7, then one less after runs of alternately 16
// and 8 subbands, down to 11 from subband 272.
constexpr TapTable MakeTaps() {
  TapTable t{};
  int at = 0, value = 34, run = 8;
  bool sixteen = true;
  while (at < kMaxSubbands) {
    for (int k = 0; k < run && at < kMaxSubbands; ++k) t.v[at++] = value;
    --value;
    run = value == 11 ? kMaxSubbands : sixteen ? 16 : 8;
    sixteen = !sixteen;
  }
  return t;
}
// Default decay per subband: 0.95 for 0-15, then 0.01 less after runs of
// alternately 8 and 16 subbands, down to 0.69.
constexpr DecayTable MakeDecay() {
  DecayTable t{};
  int at = 0, hundredths = 95, run = 16;
  bool eight = true;
  while (at < kMaxSubbands) {
    for (int k = 0; k < run && at < kMaxSubbands; ++k) t.v[at++] = float(hundredths) / 100.0f;
    --hundredths;
    run = eight ? 8 : 16;
    eight = !eight;
  }
  return t;
}
inline constexpr TapTable kTapTable = MakeTaps();
inline constexpr DecayTable kDecayTable = MakeDecay();
inline constexpr const int (&FILTLEN_TAPS48)[kMaxSubbands] = kTapTable.v;
inline constexpr const float (&DECAY_DEFAULT)[kMaxSubbands] = kDecayTable.v;
inline constexpr float DECAY_ATTACK_TAPS_DEFAULT[10] = {0.2f, 0.5f, 3.0f, 3.0f, 3.0f,
                                                       2.8125f, 2.6367f, 2.4719f, 2.3174f, 2.1725f};
}  // namespace tndaec

class CAdapFilterGroup {
 public:
  CAdapFilterGroup(const int* taps, int subbands);

  // One frame over all subbands; far and mic from float offset (bin 1);
  // errors out per subband. adapt: the far end's voice activity.
  void process(const float* far, const float* mic, tndaec::cfloat* adaptiveErr, tndaec::cfloat* fixedErr,
               int adapt, int offset);
  // Code 1 copies adaptive into fixed, -1 fixed into adaptive, -3 resets
  // the adaptive filters; over subbands [first, end).
  void reset_process(int first, int end, int code, const float* mic, int offset);
  // The largest squared adaptive tap; per subband into peaks when given.
  float GetMaxAdW(float* peaks);
  // Step weights of subband i from an attack profile of m values and decay d, scaled by N.
  void UpdateDecay(int i, int m, const float* profile, float d, float N);
  void SetMinMaxDelta(float minimum, float maximum) { m_deltaMin = minimum, m_deltaMax = maximum; }
  void Resetfilter(int first, int end);

  // Alignment: one far-end spectrum enters every line as its newest frame
  // (no output, no update); taps move n later, the first n zero (a subband
  // with n >= L is cleared).
  void MoveLineForward(const float* spectrum, int offset);
  void MoveTapsForward(int n);
  // One spectrum's values enter at each line's old end; taps move n
  // earlier, the last n zero (n >= L clears the subband).
  void MoveLineBackward(const float* spectrum, int offset);
  void MoveTapsBackward(int n);

  int taps(int i) const { return m_taps[size_t(i)]; }
  int subbands() const { return m_subbands; }
  const tndaec::cfloat* adaptive(int i) const { return &m_A[m_lineOff[size_t(i)]]; }
  const tndaec::cfloat* fixed(int i) const { return &m_F[m_lineOff[size_t(i)]]; }
  const tndaec::cfloat* line(int i) const { return &m_X[m_lineOff[size_t(i)]]; }
  const float* weights(int i) const { return &m_v[m_lineOff[size_t(i)]]; }
  int updates() const { return m_updates; }

 private:
  void Update(int first, int end);
  void Correlate(int i);
  void ClearSubband(int i);

  int m_subbands;
  std::vector<int> m_taps;
  std::vector<size_t> m_lineOff;  // L + 1 values per subband
  std::vector<size_t> m_qOff;     // L values per subband
  std::vector<tndaec::cfloat> m_X, m_Q, m_A, m_F;
  std::vector<float> m_P, m_v;
  struct Sub {
    float R0 = 0, R1 = 0;
    tndaec::cfloat R{0, 0};
    float delta = 5e-6f;
    tndaec::cfloat c{0, 0};
    tndaec::cfloat correction{0, 0};
    tndaec::cfloat ya{0, 0}, ea{0, 0}, eaPrev{0, 0}, yf{0, 0}, ef{0, 0};
    float maxTap = 0;
    int attack = 7;
  };
  std::vector<Sub> m_sub;
  float m_mu = 1.0f;
  float m_deltaMin = 5e-6f, m_deltaMax = 0.02f;
  int m_hold = 0;
  int m_updates = 0;  // frames that ran the update (for tests)
};

class CSubbandAdap {
 public:
  explicit CSubbandAdap(int fs);

  // err and echo written from offset for the adapted subbands (the caller
  // zeroed them). Bit 0 of the result: some group copied adaptive into fixed.
  int process(const float* far, const float* mic, float* err, float* echo, int offset, aecdata& data);

  // Alignment moves of the engine (the line moves once per frame moved).
  void moveDelay_UpdatedelylineForward(const float* spectrum, int offset) { m_filters.MoveLineForward(spectrum, offset); }
  void moveDelay_UpdateTapsForward(int n) { m_filters.MoveTapsForward(n); }
  void moveDelay_UpdatedelylineBackward(const float* spectrum, int offset) {
    m_filters.MoveLineBackward(spectrum, offset);
  }
  void moveDelay_UpdateTapsBackward(int n) { m_filters.MoveTapsBackward(n); }

  int subbands() const { return m_subbands; }
  int lastCode(int group) const { return m_code[size_t(group)]; }
  float mixWeight(int group) const { return m_mix[size_t(group)]; }
  float errorGain() const { return m_g; }
  float maxTap() const { return m_maxTap; }
  int cursor() const { return m_cursor; }
  float decay(int i) const { return m_decay[size_t(i)]; }
  float normaliser(int i) const { return m_norm[size_t(i)]; }
  const float* attackProfile() const { return m_attack; }
  int attackLength() const { return m_attackLen; }
  CAdapFilterGroup& filters() { return m_filters; }

 private:
  int findbest_APA(int group, const aecdata& data);
  void find_decay();
  void Update_decay_power(int i);
  void Update_dacay_taps(int i);
  void Updae_upperband();

  int m_subbands;
  int m_boundary;  // the upper-band boundary rounded down to a multiple of 8
  std::vector<int> m_groups;
  CAdapFilterGroup m_filters;
  std::vector<float> m_gMic, m_gA, m_gF, m_mix;
  std::vector<int> m_code;
  std::vector<tndaec::cfloat> m_ea, m_ef;
  float m_g = 0;
  float m_maxTap = 0, m_maxTapRoot = 0;
  float m_attack[10], m_attackPrev[10];
  int m_attackLen = 7, m_attackLenPrev = 7;
  float m_attackSum = 0, m_attackSumPrev = 0;
  std::vector<float> m_decay, m_decayDefault, m_norm;
  std::vector<float> m_tapAccum;
  float m_pow1 = 0, m_pow2 = 0;
  int m_cursor = 0;
  int m_phase = 0;
};
