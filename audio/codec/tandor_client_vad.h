// Frame-by-frame voice activity detection on 8000 Hz audio: six sub-bands
// from a tree of all-pass half-band splits, band levels against adaptive
// noise levels, two hangover stages. Frames are 240 samples; shorter input
// is completed with zeros. One stream, one thread at a time.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class QVX_EXPORT ITandorClientVad {
 public:
  virtual ~ITandorClientVad() = default;
  virtual void Reset() = 0;
  virtual void SetVadLevel(int level) = 0;
  virtual int GetVadType() = 0;
  virtual int GetVadFrame() = 0;
  // 1 voice, 0 silence. Samples on the 16-bit scale in both forms.
  virtual int Vad_Process(const short* samples, int count) = 0;
  virtual int Vad_Process(const float* samples, int count) = 0;
};

class QVX_EXPORT CTandorClientVad : public ITandorClientVad {
 public:
  static constexpr int kFrame = 240;
  static constexpr int kBands = 6;

  CTandorClientVad();
  void Reset() override;
  // 0..3 select aggressiveness 1..4; anything else 1.
  void SetVadLevel(int level) override;
  int GetVadType() override { return 0; }
  int GetVadFrame() override { return kFrame; }
  int Vad_Process(const short* samples, int count) override;
  int Vad_Process(const float* samples, int count) override;

  // What the last frame measured, for diagnostics and tests.
  float FrameEnergy() const { return m_energy; }
  float NoiseLevel(int band) const { return m_noise[band]; }
  int Aggressiveness() const { return m_level; }

 private:
  void ResetAnalysis();
  void HelpIn();
  int Vad_Decision();
  void DivideSignalTo6Bank();
  void ComputeLevel();
  void UpdateNoiseEstimation();
  int FinalDecision();

  int m_frameLength;
  int m_lastDecision;
  float m_energy;
  float m_distance;
  float m_meanNoise;
  int16_t m_lowEnergy;
  float m_threshold;
  float m_band[kFrame];
  float m_levels[kBands];
  float m_signal[2 * kFrame];  // previous filtered frame, then the current one
  float m_noise[kBands];
  float m_smoothed[kBands];
  float m_previous[kBands];
  float m_tails[kBands];
  float m_split[8];
  int32_t m_history;
  int16_t m_run;
  int16_t m_hang;
  int16_t m_hold = 0;
  int m_hangover;
  float m_hpIn[2];
  float m_hpOut[2];
  int m_level;
};

extern "C" {
QVX_EXPORT extern const float clientvad_hpi_zero_coefsTbl_vad[3];
QVX_EXPORT extern const float clientvad_hpi_pole_coefsTbl_vad[3];
QVX_EXPORT extern const float clientvad_five_filter_para[2];
QVX_EXPORT extern const float clientvad_third_filter_para[1];

// 1 for a null out pointer, else 0 with a reset detector at the level.
QVX_EXPORT int CreateITandorClientVad(ITandorClientVad** out, int level);
// 1 for null, else 0.
QVX_EXPORT int DestroyITandorClientVad(ITandorClientVad* vad);
}
