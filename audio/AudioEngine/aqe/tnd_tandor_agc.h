// The automatic gain core of the capture chain: follows the speech level
// with a compressor curve, limits the peaks and cross-fades gain changes
// over 2 ms. Its output is its input delayed by those 2 ms.
#pragma once

#include <memory>

#include "platform/base/export.h"

struct tagAGCParameters {
  int sampleRate;
  int frameMs;      // not used by the core
  int frameLength;  // not used by the core
};

class IClientTandorAgc {
 public:
  // n float samples from in to out; flag non-zero while echo is active.
  virtual int DoAgcProcess(const float* in, float* out, int n, int flag) = 0;
  virtual int ResetAgc() = 0;
  virtual int SetAGCLevel(short level) = 0;
  virtual ~IClientTandorAgc() = default;
};

class CTandorAgc : public IClientTandorAgc {
 public:
  static constexpr float kOutputLimit = 27851.949f;

  CTandorAgc() = default;
  ~CTandorAgc() override;

  int DoAgcProcess(const float* in, float* out, int n, int flag) override;
  int ResetAgc() override;
  int SetAGCLevel(short level) override;

  int SetAGCParameters(tagAGCParameters params);
  int InitAgc(short level);
  short Agc(float x) const;
  void Release();

  float GetGain() const { return m_gain; }
  int GetLimiterHold() const { return m_limiterHold; }
  int GetActivityHold() const { return m_activityHold; }
  int GetOverlapLength() const { return m_overlapLen; }

 private:
  void UpdateGain(const float* x, int m, int flag);
  void FreeArrays();

  float m_gain = 1.0f;
  int m_quietCount = 0;
  float m_outputLimit = kOutputLimit;
  float m_envelope = 0.0f;
  tagAGCParameters m_params{16000, 10, 160};
  std::unique_ptr<float[]> m_inTail;
  std::unique_ptr<float[]> m_outTail;
  std::unique_ptr<float[]> m_window;
  int m_frameLen = 0;
  int m_overlapLen = 0;
  int m_limiterHold = 0;
  std::unique_ptr<float[]> m_workA;
  int m_capA = 0;
  std::unique_ptr<float[]> m_workB;
  int m_capB = 0;
  float m_slope1 = 3.0833333f;
  float m_offset1 = -416.66666f;
  float m_slope2 = 0.5f;
  float m_offset2 = 12500.0f;
  int m_activityHold = 0;
};

extern "C" {
// 1 when out is null; otherwise a new core set up with params, and 0.
QVX_EXPORT int CreateIClientTandorAgc(IClientTandorAgc** out, tagAGCParameters params);
// 1 when null; otherwise frees the core and answers 0.
QVX_EXPORT int DestroyIClientTandorAgc(IClientTandorAgc* agc);
}
