// The signal analysis core: a quick smoothed level for any block, and the
// full analysis of microphone input (level, quiet and saturation flags of
// each 10 ms part, then DC removal and high-pass through CPrePosAna).
// Samples are floats on the 16-bit scale; levels are relative to 32767.
//
// Also the exported fixed-point filters (16-bit samples, Q15 coefficients,
// results wrapping in 16 bits) with plain names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/export.h"

class CPrePosAna;

// The core's record, embedded in the module and read by the analog gain
// analysis; zeroed when the module is built.
struct CTNDSignalAnalysisstruct {
  float SNR;
  float audioLevel;  // dB, the last 10 ms part analysed
  float noiseLevel;
  int16_t VADfig;
  int16_t zeroFig;      // every part below -80 dB
  int16_t saturateFig;  // some part saturated
  float lowRatio;
  float clipRatio;
  int32_t sampRate;
  int32_t echoActivity;
  float aecFactor;
  int32_t reserved[8];  // cleared by InitializeSignalAnalysis
};

class CTNDSignalAnalysis {
 public:
  CTNDSignalAnalysis();
  ~CTNDSignalAnalysis();
  CTNDSignalAnalysis(const CTNDSignalAnalysis&) = delete;
  CTNDSignalAnalysis& operator=(const CTNDSignalAnalysis&) = delete;

  // Clears the record's figures (aecFactor stays), stores the rate and
  // builds the conditioner for 10 ms frames; nothing for a null record.
  void InitializeSignalAnalysis(CTNDSignalAnalysisstruct* rec, int sampRate);

  // Mean square of the first multiple of four samples over all n, relative
  // to full scale; -12800 for no samples.
  static float ComputePowerEnergy(float* x, int n);
  // Smoothed level in hundredths of a dB, never below -10000; -12800 when
  // no buffer can be had or n is 0 (the smoothed power is then kept).
  float ComputePowerLevel(float* x, unsigned short n);
  // Full analysis; in loses its DC, out receives the high-passed parts.
  // -1 (record untouched) for null arguments, a rate below 100 Hz, more
  // than five 10 ms parts or an uninitialised core.
  int SignalAnalysis(unsigned short nSamples, float* in, float* out, CTNDSignalAnalysisstruct* rec,
                     int preEmphasis);
  static int Overflow(float* x, unsigned short n);
  static int Zero_flag(float level);
  // Counts over the first min(n, 160) samples, divided by n.
  static float Computepeak(float* x, int n, CTNDSignalAnalysisstruct* rec);
  static void noiredHPfiltv(float* state, float* x, float* y, short n);

  CPrePosAna* GetPreAna() const { return m_pPreAna.get(); }
  float GetSmoothedPower() const { return m_power; }

 private:
  std::unique_ptr<CPrePosAna> m_pPreAna;
  std::vector<float> m_buffer;
  float m_power = 0.0f;
};

extern "C" {
// A section: a1, a2, b0, b1, b2, then four state words (cleared).
QVX_EXPORT int bqInit(short* rec, short a1, short a2, short b1, short b2, short b0);
QVX_EXPORT int bqProcess(short* rec, const short* x, short* y, unsigned short n);
QVX_EXPORT int iircas5(const short* x, const short* coefs, short* y, short* state, unsigned short nSections,
                       unsigned short n);
// Entries 0 through n: 1000 * log10(in) - 9333, 263 for 0.
QVX_EXPORT int log10_32(unsigned short n, const unsigned* in, short* out);
}
