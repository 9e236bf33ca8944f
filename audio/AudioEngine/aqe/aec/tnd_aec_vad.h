// Far-end voice activity for the echo canceller: a floating-point form of
// a wideband speech codec's band-energy detector, with its filter bank
// replaced by twelve bands of FFT bins (62.5 Hz each, up to bin 127). It
// tracks a background noise level and a speech level per frame and keeps
// a hangover after speech bursts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CAecVad {
 public:
  static constexpr int kBands = 12;

  // n: the packed spectrum length (floats); 0 or less leaves it unusable.
  explicit CAecVad(int n);

  // 1 speech, 0 none; -1 unusable, -2 for a null frame (whose samples are
  // not otherwise used).
  short Aec_vad(const float* farFrame, const float* farSpectrum);

  float GetSpeechLevel() const { return m_speechLevel; }
  float GetNoise(int band) const { return m_noise[static_cast<size_t>(band)]; }
  int16_t GetDecisionRegister() const { return m_vadreg; }
  int16_t GetHangoverCount() const { return m_hangCount; }
  int16_t GetToneRegister() const { return m_tone; }

 private:
  short JudgeVad(const std::array<float, kBands>& level, double power);
  void EstimateNoise(const std::array<float, kBands>& level);
  void UpdateControl(const std::array<float, kBands>& level);
  short InsertHangover(double power, float thr);
  void EstimateSpeech(const std::array<float, kBands>& level);

  int m_n;
  std::array<float, kBands> m_noise;
  std::array<float, kBands> m_average;
  std::array<float, kBands> m_previous;
  std::array<float, kBands> m_current{};
  double m_prevPower = 0.0;
  float m_speechLevel = 2050.0f;
  float m_runMax = 0.0f;
  int16_t m_burstCount = 0;
  int16_t m_hangCount = 0;
  int16_t m_statCount = 0;
  int16_t m_speechEstCount = 0;
  int16_t m_speechMaxCount = 0;
  int16_t m_vadreg = 0;
  int16_t m_tone = 0;
};
