// Captured PCM brought to the coding format: the channel count reduced to
// one or two 16-bit channels, then the sample rate converted by a
// windowed-sinc converter that reads and writes every s-th sample, so that
// one converter serves one channel of an interleaved buffer. Consecutive
// blocks of a stream join without a seam.
#pragma once

#include <vector>

#include "video/SvcClientEngine/vlx_audio_render.h"

namespace vlx_engine {

// The engine's converter: the codec library's kernel with a channel stride.
class CtndResample {
 public:
  CtndResample() = default;
  // Ignored unless both rates are at least 1.
  void init(int inRate, int outRate);
  // 1 or 2; -1 (unchanged) otherwise.
  int SetChannels(int stride);
  // count input samples of this channel (at every stride-th position) into
  // out; the number of output samples, always even (an odd last one is held
  // for the next call). capacity bounds the output.
  int resample(short* in, int count, short* out, int capacity);
  int resample(float* in, int count, float* out, int capacity);

  int GetTaps() const { return m_nOrder + 1; }
  int GetPhaseCount() const { return m_nPhases; }

 private:
  int Run(const float* in, int count, float* out, int capacity);

  int m_nInRate = 0;
  int m_nOutRate = 0;
  float m_fRatio = 1.0f;
  int m_nOrder = 31;
  int m_nPhases = 0;
  std::vector<std::vector<float>> m_Coefficients;  // 2P + 1 phases
  std::vector<float> m_History;                    // last N + 1 inputs
  double m_dCarry = 0;
  int m_nStride = 1;
  bool m_bHeld = false;
  float m_fHeld = 0;
  std::vector<float> m_Work;
  std::vector<float> m_Out;
};

}  // namespace vlx_engine

class IVlxAudioPreprocessSink {
 public:
  virtual int SetFormat(audio_sample_struct_* in, audio_sample_struct_* out) = 0;
  virtual int DoProcess(void* in, int frames, void** out, int& outFrames) = 0;
  virtual ~IVlxAudioPreprocessSink() = default;
};

class CSamplePreProcess : public IVlxAudioPreprocessSink {
 public:
  // -2 for missing formats, input channels <= 0, output channels other than
  // 1 or 2 or more than the input's, a format other than linear PCM, or
  // input samples other than 8, 16 or 32 bits; the set-up stays.
  int SetFormat(audio_sample_struct_* in, audio_sample_struct_* out) override;
  // The output is the pre-processor's own buffer of interleaved 16-bit
  // frames, valid until the next call. -2 without a format or for 0 frames.
  int DoProcess(void* in, int frames, void** out, int& outFrames) override;
  int EstimateOutLen(int frames, int& outFrames);

 private:
  int m_nInBits = 0;
  int m_nInChannels = 0;
  int m_nInRate = 0;
  audio_sample_struct_ m_OutFormat = {};
  vlx_engine::CtndResample m_Resample[2];
  std::vector<short> m_Out;
  std::vector<short> m_Scratch;
};
