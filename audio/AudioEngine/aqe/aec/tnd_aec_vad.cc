/*
 * Decides for each far-end spectrum whether it holds speech, by weighing twelve band levels
 * against a noise estimate kept per band. Aec_vad builds the levels, JudgeVad puts its decision
 * into a history register, the noise estimate adapts according to that register, and
 * InsertHangover turns register and counters into the answer. EstimateSpeech runs last, so its
 * change reaches the threshold only in the next frame. State carries over between calls, so frames
 * must come in order.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_vad.h"

#include <algorithm>
#include <cmath>

namespace {

// Exclusive upper bins of the twelve bands.
constexpr std::array<int, CAecVad::kBands> kBandEnd = {4, 7, 11, 14, 20, 27, 33, 39, 52, 72, 104, 128};
constexpr double kPowerScale = 274877906944.0;  // 2^38
constexpr double kToneClearPower = 686080.0;
constexpr double kLowPower = 1280000.0;
constexpr float kTwoPow31 = 2147483648.0f;

// Saturates, since a burst count wrapped to negative would fall below the length that arms the
// hangover.
int16_t Increment(int16_t c) { return c < INT16_MAX ? static_cast<int16_t>(c + 1) : c; }

}  // namespace

CAecVad::CAecVad(int n) : m_n(n) {
  m_noise.fill(150.0f);
  m_average.fill(150.0f);
  m_previous.fill(150.0f);
}

short CAecVad::Aec_vad(const float* farFrame, const float* farSpectrum) {
  if (m_n <= 0 || farSpectrum == nullptr) return -1;
  if (farFrame == nullptr) return -2;

  double sum = 0.0;
  for (int k = 2; k < m_n; ++k) sum += static_cast<double>(farSpectrum[k]) * farSpectrum[k];
  const double power = kPowerScale * sum;
  const double both = power + m_prevPower;
  if (both < kToneClearPower) m_tone = static_cast<int16_t>(m_tone & 0x1fff);
  m_prevPower = power;

  std::array<float, kBands> level{};
  const int bins = m_n / 2;
  int begin = 0;
  for (int i = 0; i < kBands; ++i) {
    float s = 0.0f;
    for (int b = begin; b < kBandEnd[static_cast<size_t>(i)] && b < bins; ++b)
      s += std::hypot(farSpectrum[2 * b], farSpectrum[2 * b + 1]);
    level[static_cast<size_t>(i)] = 32767.0f * s;
    begin = kBandEnd[static_cast<size_t>(i)];
  }
  m_current = level;
  const short result = JudgeVad(level, both);
  EstimateSpeech(level);
  return result;
}

short CAecVad::JudgeVad(const std::array<float, kBands>& level, double power) {
  float snr = 0.0f;
  for (int i = 0; i < kBands; ++i) {
    const float r = level[static_cast<size_t>(i)] / m_noise[static_cast<size_t>(i)];
    snr += r * r;
  }
  float n = 0.0f;
  for (int i = 1; i < kBands; ++i) n += m_noise[static_cast<size_t>(i)];
  n *= 0.0625f;
  float nPrime = n;
  if (n > m_speechLevel) {
    m_speechLevel = n;
    nPrime = n - 1e-8f;
  }
  // Both logs are negated, so more noise lowers the threshold and a wider gap between speech and
  // noise raises it. Starting values give n = 103.125 against a speech level of 2050: a threshold
  // near 437, and a sum to beat of about 41.
  const float ln = -1024.0f * std::log2(n / kTwoPow31);
  const float ld = -1024.0f * std::log2((m_speechLevel - nPrime) / kTwoPow31);
  const float tilt = std::clamp((ld - 22527.0f) * -0.040894568f - 96.0f, -96.0f, 96.0f);
  const float thr = std::max(204.8f, (ln - 31744.0f) * 0.046027765f + 768.0f + tilt);

  auto reg = static_cast<uint16_t>(m_vadreg);
  // The newest decision enters at bit 14 and older ones move down, so bit 15 stays clear and the
  // signed value is never negative.
  reg = static_cast<uint16_t>(reg >> 1);
  if (snr > 12.0f * thr / 128.0f) reg |= 0x4000;
  m_vadreg = static_cast<int16_t>(reg);

  EstimateNoise(level);
  return InsertHangover(power, thr);
}

void CAecVad::UpdateControl(const std::array<float, kBands>& level) {
  float alpha;
  if ((m_tone & 0x7c00) == 0x7c00 || (m_vadreg & 0x7f80) == 0) {
    m_statCount = 20;
    alpha = 1.0f;
  } else {
    float r = 0.0f;
    for (int i = 0; i < kBands; ++i) {
      const float l = level[static_cast<size_t>(i)], a = m_average[static_cast<size_t>(i)];
      r += 64.0f * std::max(184.0f, std::max(l, a)) / std::max(184.0f, std::min(l, a));
    }
    // Twelve unchanged bands give 12 * 64 = 768, so 1000 stands for a mean ratio of about 1.3.
    if (r > 1000.0f) {
      m_statCount = 20;
      alpha = 1.0f;
    } else {
      if ((m_vadreg & 0x4000) != 0 && m_statCount != 0) --m_statCount;
      alpha = m_statCount == 20 ? 1.0f : ((m_vadreg & 0x4000) != 0 ? 0.1f : 0.5f);
    }
  }
  for (int i = 0; i < kBands; ++i)
    m_average[static_cast<size_t>(i)] += alpha * (level[static_cast<size_t>(i)] - m_average[static_cast<size_t>(i)]);
}

void CAecVad::EstimateNoise(const std::array<float, kBands>& level) {
  UpdateControl(level);
  float down, up, add;
  if ((m_vadreg & 0x7800) == 0) {
    down = 0.064f;
    up = 0.05f;
    add = 2.0f;
  } else if (m_statCount == 0) {
    // The counter runs down from 20 on steady frames flagged as speech; at zero the noise may
    // climb again, or a lasting rise in background could hold the decision at speech.
    down = 0.057f;
    up = 0.015f;
    add = 2.0f;
  } else {
    down = 0.05f;
    up = 0.0f;
    add = 0.0f;
  }
  for (int i = 0; i < kBands; ++i) {
    float& noise = m_noise[static_cast<size_t>(i)];
    // The noise follows the level of the frame before: from 150 towards 100 at 0.064 it goes to
    // 144.8. Its floor of 40 keeps JudgeVad from dividing by zero.
    const float p = m_previous[static_cast<size_t>(i)];
    if (noise > p)
      noise = std::max(40.0f, noise + (p - noise) * down - 2.0f);
    else
      noise = std::min(20000.0f, noise + (p - noise) * up + add);
  }
  m_previous = level;
}

short CAecVad::InsertHangover(double power, float thr) {
  if (power < kLowPower) {
    m_burstCount = 0;
    m_hangCount = 0;
    return static_cast<uint16_t>(m_vadreg) > 15 ? 1 : 0;
  }
  // At the lowest threshold, 204.8, a burst of 3 frames arms 12 frames of hangover; near 437 it
  // takes 5 frames to arm 5.
  const int hang = std::max(2, static_cast<int>((thr - 217.6f) * -0.03396739f - 0.5f) + 12);
  if ((m_vadreg & 0x4000) != 0) {
    const int burst = static_cast<int>((thr - 768.0f) * 0.009084302f - 0.5f) + 8;
    m_burstCount = Increment(m_burstCount);
    if (m_burstCount >= burst) m_hangCount = static_cast<int16_t>(hang);
    return 1;
  }
  m_burstCount = 0;
  if (m_hangCount > 0) {
    --m_hangCount;
    return 1;
  }
  return 0;
}

void CAecVad::EstimateSpeech(const std::array<float, kBands>& level) {
  float x = 0.0f;
  for (int i = 1; i < kBands; ++i) x += level[static_cast<size_t>(i)];
  x *= 0.0625f;
  // Restarts the window once more than 55 of its frames did not count as speech, so scattered ones
  // do not add up to the 25 needed.
  if (m_speechMaxCount - m_speechEstCount < -55) {
    m_speechMaxCount = 0;
    m_speechEstCount = 0;
    m_runMax = 0.0f;
  }
  m_speechEstCount = Increment(m_speechEstCount);
  if (((m_vadreg & 0x4000) != 0 || x > m_speechLevel) && x > 129.15f) {
    m_runMax = std::max(m_runMax, x);
    m_speechMaxCount = Increment(m_speechMaxCount);
    if (m_speechMaxCount > 24) {
      const float half = 0.5f * m_runMax;
      // A peak of 6000 halves to 3000 and moves the level from 2050 to 2192.5.
      if (half > 410.0f) m_speechLevel += 0.15f * (half - m_speechLevel);
      m_runMax = 0.0f;
      m_speechMaxCount = 0;
      m_speechEstCount = 0;
    }
  }
}
