/*
 * Finds how many frames the microphone lags behind the far end and replaces the far spectrum, in
 * place, with the one from that many frames ago. Far frames go into a ring, and for each lag a
 * smoothed cross-spectrum with the microphone is kept, whose size is the lag's score. A clear peak
 * that is confirmed moves the applied delay. The Return methods then read older frames from the
 * same ring, so that a caller can rebuild its own history after such a move.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_delay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The weight of a new frame in the averages, which gives them a memory of roughly 256 frames.
constexpr float kAlpha = 0.0039f;
constexpr float kSilentFarPower = 3.8147e-6f;
constexpr int kLagMargin = 15;  // lags stop this many frames short of the history
constexpr int kDefaultFirstBin = 5;
// The applied delay stays this many frames short of the detected one: a lag of 12 is applied as 7.
constexpr int kOffset = 5;
constexpr int kIgnoreBelow = -2;
constexpr int kIgnoreAbove = 3;
}  // namespace

// The frame length n is rounded to the nearest sample, so 16000 Hz and 16 ms give 256 floats.
// m_lags is computed from m_history, so m_history has to be declared before it in the class.
CDelay::CDelay(int fs, float windowMs, int historyLen, int bandBins, float bandLowHz, float bandHighHz)
    : m_n(std::max(2, static_cast<int>(static_cast<float>(fs) * windowMs / 1000.0f + 0.5f))),
      m_history(std::max(1, historyLen)),
      m_lags(std::max(1, m_history - kLagMargin)),
      m_firstBin(kDefaultFirstBin),
      m_bins(std::max(1, bandBins)) {
  if ((bandLowHz != 0.0f || bandHighHz != 0.0f) && fs > 0) {
    const float binHz = static_cast<float>(fs) / static_cast<float>(m_n);
    // With bins of 62.5 Hz a lower limit of 300 Hz gives 4.8, rounded to bin 5. The width of the
    // band comes from bandBins in either case.
    m_firstBin = std::max(1, static_cast<int>(bandLowHz / binHz + 0.5f));
  }
  // The band stays inside the carried bins.
  m_firstBin = std::min(m_firstBin, m_n / 2 - 1);
  // This keeps 2k + 1 below n for the highest bin, which the loops over the band rely on.
  m_bins = std::min(m_bins, m_n / 2 - m_firstBin);
  m_ring.assign(static_cast<size_t>(m_history) * static_cast<size_t>(m_n), 0.0f);
  m_cross.assign(static_cast<size_t>(m_lags) * static_cast<size_t>(m_bins) * 2, 0.0f);
  // One score per history slot, though only the first m_lags are ever written. The rest stay 0 and
  // so pass the shape test, which runs over the whole array.
  m_scores.assign(static_cast<size_t>(m_history), 0.0f);
}

void CDelay::Store(const float* far) {
  std::memcpy(&m_ring[static_cast<size_t>(m_write) * static_cast<size_t>(m_n)], far,
              static_cast<size_t>(m_n) * sizeof(float));
  m_current = m_write;
  m_write = (m_write + 1) % m_history;
}

const float* CDelay::Stored(int framesBack) const {
  // The second modulo handles negative positions: with a history of 100, slot 2 and 5 frames back,
  // -3 becomes 97. A distance of the history length or more wraps round to a newer frame.
  const int slot = ((m_current - framesBack) % m_history + m_history) % m_history;
  return &m_ring[static_cast<size_t>(slot) * static_cast<size_t>(m_n)];
}

void CDelay::ApplyDelay(float* far) { std::memcpy(far, Stored(m_applied), static_cast<size_t>(m_n) * sizeof(float)); }

// Returns the old applied delay minus the new one, so a growing delay gives a negative number, and
// 0 means there is nothing to report. The far frame has to be stored before ApplyDelay overwrites
// it.
int CDelay::DelayEstimation(float* mic, float* far) {
  if (mic == nullptr || far == nullptr) return 0;
  Store(far);
  const float* now = Stored(0);
  float band = 0.0f;
  for (int k = m_firstBin; k < m_firstBin + m_bins; ++k)
    band += now[2 * k] * now[2 * k] + now[2 * k + 1] * now[2 * k + 1];
  m_farPower = kAlpha * band + (1.0f - kAlpha) * m_farPower;

  for (int l = 0; l < m_lags; ++l) {
    const float* f = Stored(l);
    float* c = &m_cross[static_cast<size_t>(l) * static_cast<size_t>(m_bins) * 2];
    float score = 0.0f;
    for (int b = 0; b < m_bins; ++b) {
      const int k = m_firstBin + b;
      const float mr = mic[2 * k], mi = mic[2 * k + 1];
      const float fr = f[2 * k], fi = f[2 * k + 1];
      // mic times conj(far)
      c[2 * b] = kAlpha * (mr * fr + mi * fi) + (1.0f - kAlpha) * c[2 * b];
      c[2 * b + 1] = kAlpha * (mi * fr - mr * fi) + (1.0f - kAlpha) * c[2 * b + 1];
      score += std::fabs(c[2 * b]) + std::fabs(c[2 * b + 1]);
    }
    m_scores[static_cast<size_t>(l)] = score;
  }
  m_read = (m_read + 1) % m_history;

  m_peak = 0;
  float best = 0.0f;
  for (int l = 0; l < m_lags; ++l) {
    // The strict comparison gives ties to the shorter lag and leaves the peak at 0 when all scores
    // are 0.
    if (m_scores[static_cast<size_t>(l)] > best) {
      best = m_scores[static_cast<size_t>(l)];
      m_peak = l;
    }
  }
  int change = 0;
  if (m_farPower > kSilentFarPower && m_peak != 0 && PeakShapeOk(m_scores.data(), m_history, m_peak))
    change = Decide(m_peak);
  // Decide is only called with a nonzero peak, so an accepted lag of 0 can stand for none yet, and
  // the initial delay applies until then.
  if (m_accepted == 0) m_applied = static_cast<int>(m_initialDelay);
  ApplyDelay(far);
  return change;
}

// Walks outwards from the peak and wants the scores above half height to fall steadily on both
// sides. For 2, 7, 10, 8, 4 with the peak 10 the test passes. An 8 in place of the 7 fails, since
// on the short-lag side nothing may exceed 0.75 of the top.
bool CDelay::PeakShapeOk(const float* scores, int count, int peak) {
  if (scores == nullptr || peak < 0 || peak >= count) return false;
  const float top = scores[peak];
  const float half = 0.5f * top;
  for (int l = peak - 1; l >= 0; --l) {
    if (scores[l] <= half) continue;
    const float visited = scores[l + 1];
    // A visited score at or below half means the slope had already ended, so this one belongs to a
    // second bump.
    if (visited <= half || scores[l] > visited || scores[l] > 0.75f * top) return false;
  }
  for (int l = peak + 1; l < count; ++l) {
    if (scores[l] <= half) continue;
    const float visited = scores[l - 1];
    if (visited <= half || scores[l] > visited) return false;
  }
  return true;
}

// A new lag must come up in two successive calls that differ from the accepted lag before it is
// taken over.
int CDelay::Decide(int candidate) {
  if (candidate == m_accepted) return 0;
  if (candidate == m_lastCandidate) {
    m_confirmations = 1;
  } else {
    m_lastCandidate = candidate;
    m_confirmations = 0;
  }
  if (m_confirmations != 1) return 0;
  m_accepted = candidate;
  if (candidate < kOffset) {
    m_applied = 0;
    return 0;
  }
  const int old = m_applied;
  const int wanted = candidate - kOffset;
  // Small moves from -2 to 3 frames are ignored, as each move forces the caller to realign. With 7
  // applied, a lag of 15 wants 10 and changes nothing; a lag of 17 wants 12, which is applied and
  // returns -5.
  if (wanted - old < kIgnoreBelow || wanted - old > kIgnoreAbove) {
    m_applied = wanted;
    return old - wanted;
  }
  return 0;
}

// Stores and delays a frame with the delay found so far, without a microphone and without touching
// the estimate.
void CDelay::Process4SpeExtra(float* far) {
  if (far == nullptr) return;
  Store(far);
  m_read = (m_read + 1) % m_history;
  ApplyDelay(far);
}

void CDelay::ReturnIntermediaLsBuf(float* dst, int change, int i) {
  if (dst == nullptr) return;
  // change is old minus new, so adding it to the applied delay gives back the delay in force
  // before the move: 12 - 5 = 7.
  std::memcpy(dst, Stored(m_applied + change - i), static_cast<size_t>(m_n) * sizeof(float));
}

void CDelay::ReturnHisLsBufFiltBank(float* dst, const int* taps, int change, int i, int subbands, int offset) {
  if (dst == nullptr || taps == nullptr || offset < 0) return;
  for (int k = 0; k < subbands; ++k) {
    const int at = offset + 2 * k;
    if (at + 1 >= m_n) break;  // past the carried bins
    // Each subband reads one frame past the end of its own taps. With 34 taps, an old delay of 7
    // and i = 0 that is 42 frames back.
    const float* s = Stored(m_applied + change + i + taps[k] + 1);
    dst[2 * k] = s[at];
    dst[2 * k + 1] = s[at + 1];
  }
}

void CDelay::DelayEstimation_addDataToLsLine(const float* far) {
  if (far == nullptr) return;
  Store(far);
  m_read = (m_read + 1) % m_history;
}

// Copies one bin. Here lag counts from the newest stored frame and leaves the applied delay out,
// and offset is a float index, not a bin number.
void CDelay::ReturnHisLsBuf(float* dst, int lag, int offset) {
  if (dst == nullptr || offset < 0 || offset + 1 >= m_n) return;
  const float* s = Stored(lag);
  dst[0] = s[offset];
  dst[1] = s[offset + 1];
}
