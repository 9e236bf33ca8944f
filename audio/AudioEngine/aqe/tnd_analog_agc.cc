/*
 * Picks a volume step for each 10 ms frame, limits it, and adds the block's average step to a
 * running change. A quiet block nudges a low volume up, a saturated one takes the overflow step,
 * and otherwise speech peaks start slow runs towards a bound. AnalogAGC_energy_adjust starts these
 * runs and AnalogAGC_slowadjust carries them out, so the two share the bounds, the reference and
 * the accumulators. Steps are worked out from m_micLevel, which only SetCurtMicLev writes, so the
 * caller has to hand in the volume before the first block and whenever it moves.
 */
#include "audio/AudioEngine/aqe/tnd_analog_agc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMaxVolume = 65535;
constexpr int kSpeechFrames = 12;
constexpr int kWindowFrames = 200;
// This and the next limit are compared with <= against counters that start at 0, so rises are
// blocked for 500 frames (5 s) and 1000 frames (10 s), the arming frame included.
constexpr int kNoRiseFrames = 499;
constexpr int kOverflowHoldFrames = 999;
constexpr double kRunDb = 1.7;
constexpr double kFullScale = 1.0 / 32768.0;

uint32_t ClampVolume(unsigned long v) { return v > kMaxVolume ? kMaxVolume : static_cast<uint32_t>(v); }

}  // namespace

// m_curLevel is declared ahead of the bounds, so it is set by the time they are derived from it:
// 30000 gives bounds of 21000 and 30000. m_micLevel stays 0 until SetCurtMicLev is called.
CTNDAnalogAGC::CTNDAnalogAGC(unsigned long volume, int sampleRate)
    : m_curLevel(ClampVolume(volume)),
      m_lowerBound(static_cast<int>(0.7 * m_curLevel)),
      m_upperBound(static_cast<int>(m_curLevel)),
      m_sampleRate(sampleRate) {}

void CTNDAnalogAGC::SetCurtMicLev(unsigned long volume) { m_curLevel = m_micLevel = ClampVolume(volume); }

int CTNDAnalogAGC::AnalogAGC(CTNDSignalAnalysisstruct* analysis, int* change, unsigned short count,
                             float* samples) {
  if (m_sampleRate <= 0 || analysis == nullptr || samples == nullptr || change == nullptr) return -1;
  const int frameLen = m_sampleRate / 100;
  const int frames = frameLen > 0 ? count / frameLen : 0;
  if (frames == 0) return -1;

  int blockSum = 0;
  for (int f = 0; f < frames; ++f) {
    const float* x = samples + static_cast<int64_t>(m_sampleRate) * f / 100;
    const float e = ComputePowerEnergy(x, frameLen) + 0.00001f;
    const int16_t v = VADprocess_frame(e);
    if (e <= 0.0f) return -1;
    const double frameDb = 10.0 * std::log10(static_cast<double>(e) * kFullScale * kFullScale);

    int step;
    // Quiet is tested before saturation. It lifts an overflow hold at once and restarts the run
    // accumulators, yet leaves the flag of a slow run set.
    if (analysis->zeroFig != 0) {
      m_accRise = m_accFall = 0;
      step = m_micLevel < 13108 ? 10 : 0;
      m_overflowHold = m_overflowHoldCount = 0;
    } else if (analysis->saturateFig != 0) {
      step = AnalogAGC_overflow();
    } else {
      short speech = v;
      // A second way to count as speech, for soft talkers the energy detector misses: the block is
      // below -30 dB, aecFactor is exactly 1 and the frame stands more than 15 dB above the noise.
      if (analysis->audioLevel < -30.0f && analysis->aecFactor == 1.0f && frameDb > analysis->noiseLevel + 15.0)
        speech = 1;
      const float peak = Computepeak(x, frameLen);
      // The peak has to enter the history first, because AnalogAGC_energy_adjust judges
      // m_historyMax and should see the current frame.
      AddPeak(peak);
      m_maxPeak = std::max(m_maxPeak, peak);
      AnalogAGC_energy_adjust(speech, 0.0f, 0.0f);
      step = AnalogAGC_slowadjust();
    }

    // Both holds cancel rises only; a step down still passes.
    if (m_noRise != 0 && m_noRiseCount <= kNoRiseFrames) {
      if (step > 0) step = 0;
      ++m_noRiseCount;
    } else {
      m_noRise = m_noRiseCount = 0;
    }
    if (m_overflowHold != 0 && m_overflowHoldCount <= kOverflowHoldFrames) {
      if (step > 0) step = 0;
      ++m_overflowHoldCount;
    } else {
      m_overflowHold = m_overflowHoldCount = 0;
    }
    if (analysis->echoActivity == 1 && step > 0) step = 0;

    const int64_t level = static_cast<int64_t>(m_micLevel) + step;
    // The step is cut to what the range allows, so the reported change matches the level: 65530
    // with a step of 10 reports 5.
    if (level > static_cast<int64_t>(kMaxVolume)) {
      step -= static_cast<int>(level - kMaxVolume);
      m_curLevel = kMaxVolume;
    } else if (level < 0) {
      step += static_cast<int>(-level);
      m_curLevel = 0;
    } else {
      m_curLevel = static_cast<uint32_t>(level);
    }
    blockSum += step;
  }

  // Every frame of the block started from the same m_micLevel, so the steps are averaged, not
  // summed. Ten blocks averaging 10 report 100.
  m_accChange += blockSum / frames;
  if (++m_blockCount >= 10) {
    *change = m_accChange;
    m_accChange = 0;
    m_blockCount = 0;
  } else {
    *change = 0;
  }
  return 0;
}

void CTNDAnalogAGC::AddPeak(float peak) {
  if (m_peakCount < kHistory) {
    m_peaks[m_peakCount++] = peak;
    m_historyMax = std::max(m_historyMax, peak);
    return;
  }
  // The cached maximum is a copy of some entry, so exact comparison works, and a rescan is needed
  // only when the entry about to drop out equals it.
  if (m_historyMax == m_peaks[0]) {
    m_historyMax = 0.0f;
    for (int i = 1; i < kHistory; ++i) m_historyMax = std::max(m_historyMax, m_peaks[i]);
  }
  std::copy(m_peaks + 1, m_peaks + kHistory, m_peaks);
  m_peaks[kHistory - 1] = peak;
  m_historyMax = std::max(m_historyMax, peak);
}

float CTNDAnalogAGC::ComputePowerEnergy(const float* x, int n) const {
  if (x == nullptr) return -12800.0f;
  if (n <= 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += x[i] * x[i];
  return sum / static_cast<float>(n);
}

// The noise floor falls to a quieter frame at once but rises by 1% of the gap, so speech barely
// lifts it. With a floor of 100000 and e of 1000000 the floor becomes 109000, the thresholds
// 542929 and 324929, and the frame is voice. Between the thresholds the previous answer stands.
int16_t CTNDAnalogAGC::VADprocess_frame(float e) {
  if (e > m_noiseFloor) m_noiseFloor = static_cast<float>(0.99 * m_noiseFloor + 0.01 * e);
  else m_noiseFloor = e;
  const float upper = 4.0f * m_noiseFloor + 106929.0f;
  const float lower = 2.0f * m_noiseFloor + 106929.0f;
  if (e > upper) m_voice = 1;
  else if (e < lower) m_voice = 0;
  return static_cast<int16_t>(m_voice);
}

float CTNDAnalogAGC::Computepeak(const float* x, int n) {
  if (x == nullptr || n <= 0) return 0.0f;
  float peak = 0.0f;
  int low = 0, high = 0;
  for (int i = 0; i < n; ++i) {
    const float a = std::fabs(x[i]);
    peak = std::max(peak, a);
    if (a < 10000.0f) ++low;
    if (a > 25000.0f) ++high;
  }
  m_lowFraction = static_cast<float>(low) / static_cast<float>(n);
  m_highFraction = static_cast<float>(high) / static_cast<float>(n);
  return peak;
}

int CTNDAnalogAGC::AnalogAGC_overflow() {
  m_accRise = m_accFall = 0;
  const int m = static_cast<int>(m_micLevel);
  if (m == 0) return -1;
  int change = 0;
  // The step never crosses the lower bound: from 20010 with a bound of 20000 the step of -20 is
  // cut to -10. At or below the bound nothing moves, but the hold is still armed.
  if (m > m_lowerBound) {
    int step;
    if (m >= 26215) step = static_cast<int>(m * -0.005);
    else if (m >= 1000) step = static_cast<int>(m * -0.001);
    else step = -5;
    change = m + step < m_lowerBound ? m_lowerBound - m : step;
  }
  m_overflowHold = 1;
  m_overflowHoldCount = 0;
  return change;
}

// Twelve speech frames, not necessarily adjacent, trigger a verdict on the history's peak. Other
// frames advance the window, and when it fills first the speech count starts again. A peak from
// 10000 to 25000 changes no run or bound.
void CTNDAnalogAGC::AnalogAGC_energy_adjust(short speech, float, float) {
  if (m_windowCount >= kWindowFrames) return;
  if (speech == 1 && m_speechCount <= kSpeechFrames - 1) {
    if (++m_speechCount == kSpeechFrames) {
      const float x = m_historyMax;
      const float m = static_cast<float>(m_micLevel);
      if (x > 25000.0f) {
        m_slowFall = 1;
        m_slowRise = 0;
        // Scales the volume so that the peak would land on 25000: 40000 with a peak of 31250 gives
        // 32000.
        m_lowerBound = static_cast<int>(m * 25000.0f / x);
        m_reference = m_micLevel;
        m_accFall = 0;
        m_noRise = 1;
        m_noRiseCount = 0;
      } else if (x < 10000.0f) {
        m_slowRise = 1;
        m_slowFall = 0;
        // A history of silent frames has no peak to scale by: the top.
        m_upperBound = x <= 0.0f ? static_cast<int>(kMaxVolume)
                                 : std::min(static_cast<int>(m * 25000.0f / x), static_cast<int>(kMaxVolume));
        m_reference = m_micLevel;
        m_accRise = 0;
      }
      m_speechCount = 0;
      m_maxPeak = 0.0f;
      m_windowCount = 1;
    }
    return;
  }
  if (++m_windowCount == kWindowFrames) {
    m_windowCount = 0;
    m_speechCount = 0;
    m_maxPeak = 0.0f;
  }
}

int CTNDAnalogAGC::AnalogAGC_slowadjust() {
  const int m = static_cast<int>(m_micLevel);
  const double ref = static_cast<double>(m_reference);
  int result = 0;
  // A run ends once its accumulated steps amount to 1.7 dB against the reference, a factor of
  // about 1.216, and the step that gets there is dropped. From 10000 with steps of 20 that is the
  // 109th frame.
  if (m_slowRise != 0) {
    int change = 0;
    if (m < m_upperBound) {
      int step;
      if (m >= 26214) step = static_cast<int>(m * 0.0002);
      else if (m >= 1000) step = static_cast<int>(m * 0.002);
      else step = 10;
      change = m + step > m_upperBound ? m_upperBound - m : step;
    }
    m_accRise += change;
    if (ref <= 0.0) {
      m_slowRise = 0;  // no reference to measure the run against: it ends after this step
    } else if (20.0 * std::log10((m_accRise + ref) / ref) >= kRunDb) {
      m_slowRise = 0;
      change = 0;
    }
    result = change;
  }
  if (m_slowFall != 0) {
    int change = 0;
    if (m > m_lowerBound) {
      int step;
      if (m >= 26215) step = static_cast<int>(m * -0.002);
      else if (m >= 10000) step = static_cast<int>(m * -0.0002);
      else step = -3;
      change = m + step < m_lowerBound ? m_lowerBound - m : step;
    }
    m_accFall += change;
    const double left = m_accFall + ref;
    if (ref <= 0.0 || left <= 0.0) {
      m_slowFall = 0;  // nothing left to fall from: the run ends after this step
    } else if (20.0 * std::log10(ref / left) >= kRunDb) {
      m_slowFall = 0;
      change = 0;
    }
    result = change;
  }
  return result;
}

int CTNDAnalogAGC::AnalogAGC_lowlevel() {
  m_accRise = m_accFall = 0;
  return m_micLevel < 13108 ? 10 : 0;
}

// The tenth root flattens the ratio before the clamp to 6%: a peak of 5000 gives 3.28, then 0.126,
// then 0.06. A zero peak leaves before the division.
float CTNDAnalogAGC::Compute_speed(float a, float b) {
  double base;
  if (a > 25000.0f) {
    base = 1.0 / std::max(2.0 * a / 27000.0, 2.0 * b / 0.1);
  } else if (a < 10000.0f) {
    if (a == 0.0f) return -1.0f;
    base = 16384.0 / a;
  } else {
    base = 1.0;
  }
  const double speed = std::pow(base, 0.1) - 1.0;
  return static_cast<float>(std::clamp(speed, -0.06, 0.06));
}

int CTNDAnalogAGC::AnalogAGC_energy() {
  if (!(m_highFraction > 0.05f || m_lowFraction > 0.05f)) return 0;
  return static_cast<int>((65535.0f - static_cast<float>(m_micLevel)) * Compute_speed(m_maxPeak, m_highFraction));
}

int CTNDAnalogAGC::AnalogAGC_lowlevelsignal(float x) {
  if (x <= 0.0f) return -1;
  return 10.0 * std::log10(x * kFullScale * kFullScale) < -50.0 ? 1 : 0;
}
