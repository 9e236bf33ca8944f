// Decides how the system microphone volume (0 .. 65535) should move so that
// captured speech peaks settle between 10000 and 25000 on the 16-bit scale.
// Reads float capture blocks with their measurements, works on 10 ms
// frames and reports the summed change once every ten blocks.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"

class CTNDAnalogAGC {
 public:
  static constexpr int kHistory = 200;

  CTNDAnalogAGC(unsigned long volume, int sampleRate);

  void SetCurtMicLev(unsigned long volume);
  // count float samples of whole 10 ms frames; the change goes to *change.
  // -1 (and *change as it was) for a rate of 0, null arguments, fewer
  // samples than one frame, or a frame whose energy is not positive.
  int AnalogAGC(CTNDSignalAnalysisstruct* analysis, int* change, unsigned short count, float* samples);

  float ComputePowerEnergy(const float* x, int n) const;
  int16_t VADprocess_frame(float e);
  float Computepeak(const float* x, int n);
  int AnalogAGC_overflow();
  void AnalogAGC_energy_adjust(short speech, float unused1, float unused2);
  int AnalogAGC_slowadjust();
  int AnalogAGC_lowlevel();
  int AnalogAGC_energy();
  float Compute_speed(float peak, float highFraction);
  int AnalogAGC_lowlevelsignal(float x);

  uint32_t GetCurrentLevel() const { return m_curLevel; }
  int GetLowerBound() const { return m_lowerBound; }
  int GetUpperBound() const { return m_upperBound; }
  bool IsSlowRise() const { return m_slowRise != 0; }
  bool IsSlowFall() const { return m_slowFall != 0; }
  bool IsOverflowHold() const { return m_overflowHold != 0; }
  bool IsNoRiseWindow() const { return m_noRise != 0; }
  float GetHistoryMax() const { return m_historyMax; }
  float GetLowFraction() const { return m_lowFraction; }
  float GetHighFraction() const { return m_highFraction; }

 private:
  void AddPeak(float peak);

  uint32_t m_curLevel;
  uint16_t m_overflowHold = 0;
  uint16_t m_overflowHoldCount = 0;
  uint16_t m_speechCount = 0;
  int m_lowerBound;
  int m_upperBound;
  int m_windowCount = 0;
  int m_peakCount = 0;
  float m_historyMax = 0.0f;
  float m_peaks[kHistory] = {};
  float m_lowFraction = 0.0f;
  float m_highFraction = 0.0f;
  float m_maxPeak = 0.0f;
  int m_sampleRate;
  uint32_t m_micLevel = 0;
  int m_noRise = 0;
  int m_noRiseCount = 0;
  int m_slowRise = 0;
  int m_slowFall = 0;
  int m_blockCount = 0;
  int m_accChange = 0;
  int m_accRise = 0;
  int m_accFall = 0;
  uint32_t m_reference = 0;
  float m_noiseFloor = 0.0f;
  uint16_t m_voice = 0;
};
