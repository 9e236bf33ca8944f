// Frame conditioning of the echo canceller's toolkit, also used by the
// signal analysis: tracked DC removal, an optional second-order high-pass,
// pre-emphasis, and the de-emphasis that undoes it after synthesis.
//
// Each call takes C consecutive frames of m_frameLen samples (one per
// channel). m_frameLen and m_preEmphasis are public: callers set them
// between calls. Any frame length works, odd ones included; nothing
// outside the frames is read or written. All state starts at 0.
#pragma once

#include <vector>

class CPrePosAna {
 public:
  CPrePosAna(int sampRate, float frameMs, int channels);
  ~CPrePosAna();
  CPrePosAna(const CPrePosAna&) = delete;
  CPrePosAna& operator=(const CPrePosAna&) = delete;

  // Removes DC from in (in place); mode 1 writes the high-passed frame to
  // out, any other mode copies it; then pre-emphasis on out when on.
  void preprocess(float* in, float* out, int mode);
  // In-place de-emphasis of one frame (channel 0) when emphasis is on.
  void postpoecess(float* frame);
  // Nothing calls it and it does nothing: the post filter is the engine's.
  void ecpostfilt(float* /*frame*/) {}

  int m_frameLen;
  int m_preEmphasis = 1;  // 1 on

 private:
  struct Channel {
    float emphasisLast = 0.0f;    // last input of the pre-emphasis
    float deemphasisLast = 0.0f;  // last output of the de-emphasis
    float dcCurrent = 0.0f;
    float dcPrevious = 0.0f;
    float highPass[2] = {0.0f, 0.0f};
  };
  int m_channels;
  std::vector<Channel> m_state;
};
