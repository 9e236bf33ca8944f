/*
 * Keeps rings of recent far-end and microphone frames over one band of bins, with running power
 * sums, and turns them into one slowly moving coherence figure. process stores each frame pair and
 * updates the sums first, because Coherence divides by them. It then puts the new value into the
 * window before SortCorr ranks it, since a refill searches that window. While the far end is
 * silent, frames are still stored but no value is added, so the result holds.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_dtd.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kMinPowerPerFrame = 2e-4f;
// The activity counter stops here, past -1, so a long silence clears the history once and not on
// each frame.
constexpr int kMinActivity = -5;
}  // namespace

CDTDetector::CDTDetector(int, int frames, int firstBin, int lastBin, int lags, float frameMs)
    : m_frames(std::max(1, frames)),
      m_firstBin(std::max(0, firstBin)),
      m_bins(std::max(1, lastBin - firstBin + 1)),
      m_lags(std::max(1, lags)),
      m_window(std::max(1, static_cast<int>(5000.0f / (frameMs > 0.0f ? frameMs : 10.0f)))) {
  // Coherence reaches (F - 1) + (K - 1) frames back: with F = 15 and K = 10 that is 23, inside the
  // 25 slots.
  const size_t farFrames = static_cast<size_t>(m_frames + m_lags);
  m_far.assign(farFrames * static_cast<size_t>(m_bins) * 2, 0.0f);
  m_farPow.assign(farFrames, 0.0f);
  m_mic.assign(static_cast<size_t>(m_frames) * static_cast<size_t>(m_bins) * 2, 0.0f);
  m_micPow.assign(static_cast<size_t>(m_frames), 0.0f);
  m_farSum.assign(static_cast<size_t>(m_lags), 0.0f);
  m_values.assign(static_cast<size_t>(m_window), -1.0f);
}

float* CDTDetector::FarFrame(int framesBack) {
  const int n = m_frames + m_lags;
  const int slot = ((m_farPos - framesBack) % n + n) % n;
  return &m_far[static_cast<size_t>(slot) * static_cast<size_t>(m_bins) * 2];
}

const float* CDTDetector::FarFrame(int framesBack) const {
  return const_cast<CDTDetector*>(this)->FarFrame(framesBack);
}

// The kept values and the top five survive, so the result outlasts a pause. Powers and sums must
// be zeroed together, or process would later subtract powers that no sum contains.
void CDTDetector::ClearHistory() {
  std::fill(m_far.begin(), m_far.end(), 0.0f);
  std::fill(m_farPow.begin(), m_farPow.end(), 0.0f);
  std::fill(m_mic.begin(), m_mic.end(), 0.0f);
  std::fill(m_micPow.begin(), m_micPow.end(), 0.0f);
  std::fill(m_farSum.begin(), m_farSum.end(), 0.0f);
  m_micSum = 0.0f;
}

float CDTDetector::process(const float* farSpectrum, const float* micSpectrum, int farVad) {
  if (farSpectrum == nullptr || micSpectrum == nullptr) return m_top[2];
  if (farVad <= 0)
    m_activity = std::max(kMinActivity, m_activity - 1);
  else
    m_activity = 1;

  // The per-lag sums move one lag older.
  for (int k = m_lags - 1; k > 0; --k) m_farSum[static_cast<size_t>(k)] = m_farSum[static_cast<size_t>(k - 1)];

  const int farFrames = m_frames + m_lags;
  m_farPos = (m_farPos + 1) % farFrames;
  m_micPos = (m_micPos + 1) % m_frames;
  float* far = FarFrame(0);
  float* mic = &m_mic[static_cast<size_t>(m_micPos) * static_cast<size_t>(m_bins) * 2];
  float farPow = 0.0f, micPow = 0.0f;
  for (int b = 0; b < m_bins; ++b) {
    const int k = m_firstBin + b;
    far[2 * b] = farSpectrum[2 * k];
    far[2 * b + 1] = farSpectrum[2 * k + 1];
    mic[2 * b] = micSpectrum[2 * k];
    mic[2 * b + 1] = micSpectrum[2 * k + 1];
    farPow += far[2 * b] * far[2 * b] + far[2 * b + 1] * far[2 * b + 1];
    micPow += mic[2 * b] * mic[2 * b] + mic[2 * b + 1] * mic[2 * b + 1];
  }
  // The frame F back leaves the window: for the far end it is still in the
  // ring; for the microphone it is the slot just overwritten.
  const int leaving = ((m_farPos - m_frames) % farFrames + farFrames) % farFrames;
  // Entry 0 still holds the previous frame's sum, so one addition and one subtraction bring it up
  // to date.
  m_farSum[0] += farPow - m_farPow[static_cast<size_t>(leaving)];
  m_farPow[static_cast<size_t>(m_farPos)] = farPow;
  m_micSum += micPow - m_micPow[static_cast<size_t>(m_micPos)];
  m_micPow[static_cast<size_t>(m_micPos)] = micPow;

  if (m_activity > 0) {
    m_last = Coherence();
    m_valuePos = (m_valuePos + 1) % m_window;
    m_values[static_cast<size_t>(m_valuePos)] = m_last;
    SortCorr(m_last);
  } else if (m_activity == -1) {
    // After far-end activity this is the second silent frame, as the counter goes 1, 0, -1.
    ClearHistory();
  }
  return m_top[2];
}

// Squared magnitude of the cross-correlation over the product of both powers, so about 0 to 1
// whatever the levels. Input at or below the power floor gives 0, which also avoids a division by
// zero.
float CDTDetector::Coherence() const {
  const float floor = static_cast<float>(m_frames) * kMinPowerPerFrame;
  if (m_micSum <= floor) return 0.0f;
  float best = 0.0f;
  for (int k = 1; k < m_lags; ++k) {
    const float farSum = m_farSum[static_cast<size_t>(k)];
    if (farSum <= floor) continue;
    double re = 0.0, im = 0.0;
    for (int f = 0; f < m_frames; ++f) {
      // Microphone frame f back, far-end frame f + k back.
      const int micSlot = ((m_micPos - f) % m_frames + m_frames) % m_frames;
      const float* m = &m_mic[static_cast<size_t>(micSlot) * static_cast<size_t>(m_bins) * 2];
      const float* x = FarFrame(f + k);
      for (int b = 0; b < m_bins; ++b) {
        // Microphone times conjugate far end: a steady phase difference adds up over the frames, a
        // random one cancels.
        re += static_cast<double>(m[2 * b]) * x[2 * b] + static_cast<double>(m[2 * b + 1]) * x[2 * b + 1];
        im += static_cast<double>(m[2 * b + 1]) * x[2 * b] - static_cast<double>(m[2 * b]) * x[2 * b + 1];
      }
    }
    const auto c = static_cast<float>((re * re + im * im) / (static_cast<double>(farSum) * m_micSum));
    best = std::max(best, c);
  }
  return best;
}

void CDTDetector::SortCorr(float value) {
  if (value > m_top[0]) {
    m_top[0] = value;
    m_life[0] = m_window;
    for (size_t i = 0; i + 1 < m_top.size() && m_top[i] > m_top[i + 1]; ++i) {
      std::swap(m_top[i], m_top[i + 1]);
      std::swap(m_life[i], m_life[i + 1]);
    }
  }
  // Entries below i have already aged in this pass, so moving them up does not age them twice. If
  // 0.5 expires from 0.2, 0.3, 0.4, 0.5, 0.6, the upper four become 0.2, 0.3, 0.4, 0.6.
  for (size_t i = 0; i < m_top.size(); ++i) {
    if (m_life[i] <= 0 || --m_life[i] > 0) continue;
    // Expired: the smaller entries move up and the bottom is refilled with
    // the largest value of the window below the new second entry.
    for (size_t j = i; j > 0; --j) {
      m_top[j] = m_top[j - 1];
      m_life[j] = m_life[j - 1];
    }
    m_top[0] = -1.0f;
    m_life[0] = 0;
    for (int age = 0; age < m_window; ++age) {
      const int slot = ((m_valuePos - age) % m_window + m_window) % m_window;
      const float v = m_values[static_cast<size_t>(slot)];
      // The scan runs from newest to oldest, so among equal values the one with the longest
      // remaining life is taken.
      if (v > -1.0f && v < m_top[1] && v > m_top[0]) {
        m_top[0] = v;
        m_life[0] = m_window - age;
      }
    }
  }
}
