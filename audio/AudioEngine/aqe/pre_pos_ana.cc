/*
 * Removes a slowly tracked DC level from each channel's frame, then optionally high-passes and
 * pre-emphasises it; postpoecess undoes the emphasis on the first channel. Filter memories and DC
 * estimates carry over per channel, so frames must arrive in order.
 */
#include "audio/AudioEngine/aqe/pre_pos_ana.h"

#include <algorithm>

#include "audio/AudioEngine/aqe/aqe_high_pass.h"

namespace {
constexpr float kDcStep = 0.004f;
constexpr float kEmphasis = 0.8125f;
constexpr float kPreGain = 2.0f;
// Must stay the reciprocal of kPreGain: 0.5 * 2 * (v - 0.8125 * last) + 0.8125 * last gives v
// back.
constexpr float kDeGain = 0.5f;
}  // namespace

CPrePosAna::CPrePosAna(int sampRate, float frameMs, int channels)
    : m_frameLen(static_cast<int>(static_cast<float>(sampRate) * frameMs / 1000.0f)),
      m_channels(std::max(channels, 0)),
      m_state(static_cast<size_t>(m_channels)) {}

CPrePosAna::~CPrePosAna() = default;

void CPrePosAna::preprocess(float* in, float* out, int mode) {
  const int L = m_frameLen;
  if (in == nullptr || out == nullptr || L <= 0) return;
  for (int c = 0; c < m_channels; ++c) {
    Channel& ch = m_state[static_cast<size_t>(c)];
    float* x = in + static_cast<size_t>(c) * L;
    float* y = out + static_cast<size_t>(c) * L;

    // DC removal: the subtracted level ramps from the previous estimate to
    // the current one; the estimate then follows the frame's mean.
    double sum = 0.0;
    const float P = ch.dcPrevious;
    const float step = (ch.dcCurrent - P) / static_cast<float>(L);
    for (int n = 0; n < L; ++n) {
      sum += x[n];
      // Changes the caller's input, after the raw sample has entered the sum. With P = 0, a
      // current level of 4 and L = 160, the subtraction runs from 0.025 up to 4, where the next
      // frame's ramp starts.
      x[n] -= P + static_cast<float>(n + 1) * step;
    }
    const float mean = static_cast<float>(sum / L);
    ch.dcPrevious = ch.dcCurrent;
    ch.dcCurrent += kDcStep * (mean - ch.dcCurrent);

    if (mode == 1) {
      aqe::HighPass(ch.highPass, x, y, L);
    } else if (y != x) {
      std::copy(x, x + L, y);
    }

    if (m_preEmphasis == 1) {
      float last = ch.emphasisLast;
      for (int n = 0; n < L; ++n) {
        // Saved before y[n] is overwritten, because the next sample needs the value without
        // emphasis.
        const float v = y[n];
        y[n] = kPreGain * (v - kEmphasis * last);
        last = v;
      }
      ch.emphasisLast = last;
    }
  }
}

void CPrePosAna::postpoecess(float* frame) {
  if (frame == nullptr || m_preEmphasis != 1 || m_channels == 0 || m_frameLen <= 0) return;
  Channel& ch = m_state[0];
  float last = ch.deemphasisLast;
  for (int n = 0; n < m_frameLen; ++n) {
    last = kDeGain * frame[n] + kEmphasis * last;
    frame[n] = last;
  }
  ch.deemphasisLast = last;
}
