/*
 * Three separate stages carry state from one call to the next. The first feeds microphone samples
 * back into the output through a ring whose write, ramp and read positions each advance one frame
 * per call, so its input, process and output calls must run equally often or the positions drift
 * apart. The second derives a gain from far-end samples stored ten calls earlier and applies it to
 * output held back by half a frame, with a threshold set by the estimate that InvAerl tracks. The
 * third keeps ten frames of power averages and votes over their flags.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kTiny = 1e-26f;
constexpr int kFirstLevelBin = 4;
constexpr float kRampStep = 1.0f / 480.0f;
constexpr int kHistoryFrames = 50;
constexpr float kClip = 1.0f;
}  // namespace

// CShell

CShell::CShell(int msRate, int levelBins, int N)
    : m_R(std::max(1, 32 * msRate)),
      m_F(std::min(std::max(1, 10 * msRate), m_R)),
      m_levelBins(std::max(0, levelBins)),
      m_ring(static_cast<size_t>(m_R), 0.0f),
      m_read(m_F % m_R),
      m_ramp(((N % m_R) + m_R) % m_R),
      m_level(static_cast<size_t>(m_levelBins), 0.0f) {}

void CShell::shell_input(const float* micFrame) {
  if (micFrame == nullptr) return;
  for (int i = 0; i < m_F; ++i) m_ring[static_cast<size_t>((m_write + i) % m_R)] = micFrame[i];
  m_write = (m_write + m_F) % m_R;
}

float CShell::shell_lslevel(float* level, const float* farSpec) {
  float sum = 0.0f;
  for (int i = kFirstLevelBin; i < m_levelBins; ++i) {
    // A steady bin settles at 0.0625 / 0.125, half of |re| + |im|: 3 + 4i gives 3.5.
    level[i] = 0.875f * level[i] + 0.0625f * (std::fabs(farSpec[2 * i]) + std::fabs(farSpec[2 * i + 1]));
    sum += level[i];
  }
  return sum;
}

float CShell::UpdateLevel(const float* spec, float* level) {
  float sum = 0.0f;
  for (int i = kFirstLevelBin; i < m_levelBins; ++i) {
    level[i] = 0.75f * level[i] + std::hypot(spec[2 * i], spec[2 * i + 1]) / static_cast<float>(M_PI);
    sum += level[i];
  }
  return sum;
}

void CShell::shell_calcgain(aecdata* d, const float* farSpec) {
  // Starting at kTiny keeps the divisions below finite when no bins are summed or the powers are
  // null.
  float noise = 0.0f, mic = kTiny, err = kTiny;
  if (m_levelBins >= kFirstLevelBin + 1) {
    for (int i = kFirstLevelBin; i < m_levelBins; ++i) {
      if (d->pNoisePerBin != nullptr) noise += 1.2732395f * d->pNoisePerBin[i];
      if (d->pMicPowSmooth != nullptr) mic += d->pMicPowSmooth[i];
      if (d->pErrPowSmooth != nullptr) err += d->pErrPowSmooth[i];
    }
  }
  const float far = farSpec != nullptr ? shell_lslevel(m_level.data(), farSpec) : 0.0f;
  // The score is 1 up to noise / mic = 0.3 and 0 from 0.8.
  const float sSnr = std::clamp(1.6f * (1.0f - 1.25f * noise / mic), 0.0f, 1.0f);
  // A floor of -60 dB scores 0, -65 dB about 0.71, and -70 dB or lower 1.
  const float sFloor = std::sqrt(std::clamp((-60.0f - d->gainFloorDb) / 10.0f, 0.0f, 1.0f));
  const float sFar = std::clamp(1.1f * (1.0f - 3.0f * std::max(far, 0.0f) / err), 0.0f, 1.0f);
  // Far-end activity zeroes this at once; afterwards it climbs back towards 1, reaching about 0.57
  // after ten inactive frames.
  m_phi = d->farVad == 1 ? 0.0 : 0.92 * m_phi + 0.08;
  const float l = std::max(0.0f, sSnr * sFloor * sFar * std::min(1.0f, d->nlpFactor * static_cast<float>(m_phi)));
  const float m = l >= m_h ? 0.2f : 0.5f;
  // The state falls faster than it rises and may leave 0..1. With l at 0 it sinks towards -0.46,
  // so even a full score of 1 opens the gain only on the third frame (-0.24, -0.04, 0.13).
  m_h = std::min(1.33f, 1.1f * (m * l + (1.0f - m) * m_h - 0.05f));
  m_g = m_enabled ? std::clamp(m_h, 0.0f, 1.0f) : 0.0f;
}

void CShell::shell_rampgain() {
  for (int i = 0; i < m_F; ++i) {
    m_ring[static_cast<size_t>(m_ramp)] *= m_gPrev + (m_g - m_gPrev) * static_cast<float>(i) * kRampStep;
    m_ramp = (m_ramp + 1) % m_R;
  }
  m_gPrev = m_g;
}

float CShell::shell_process(aecdata* d, const float* farSpec) {
  if (d == nullptr) return m_g;
  shell_calcgain(d, farSpec);
  shell_rampgain();
  return m_g;
}

// Reading starts one frame ahead of writing, so the samples added are R - F old: with 16 samples
// per ms, 512 - 160 = 352 samples or 22 ms.
void CShell::shell_output(float* outFrame) {
  if (outFrame == nullptr) return;
  for (int i = 0; i < m_F; ++i) {
    outFrame[i] += m_g * m_ring[static_cast<size_t>(m_read)];
    m_read = (m_read + 1) % m_R;
  }
}

// CLmtr

CLmtr::CLmtr(int fs, int frameMs)
    : m_L(std::max(2, fs * frameMs / 1000)),
      m_D(m_L / 2),
      m_delayed(static_cast<size_t>(m_D), 0.0f),
      m_history(static_cast<size_t>(kHistoryFrames) * static_cast<size_t>(m_L), 0.0f),
      m_holdLength(5 * m_D),
      m_attack(3.1415f / static_cast<float>(m_D)),
      m_release(1.0f / (0.05f * static_cast<float>(std::max(1, fs)))),
      m_scratch(static_cast<size_t>(m_L), 0.0f),
      m_applied(static_cast<size_t>(m_L), 1.0f) {}

void CLmtr::LimiterProc(const float* hist, float* out, const aecdata& d) {
  // The threshold stays at 0.89 until m_A exceeds about 0.67; m_A = 2 lowers it to 0.3.
  const float T = std::min(m_A > 1e-35f ? 0.6f / m_A : 0.6e35f, 0.89f);
  for (int i = 0; i < m_L; ++i) {
    const float x = std::fabs(hist[i]);
    // Peaks are taken at once, held for 5 D samples, then released with a 50 ms time constant.
    if (x > m_env) {
      m_env = x;
      m_hold = m_holdLength;
    } else if (m_hold > 0) {
      --m_hold;
    } else {
      m_env = (1.0f - m_release) * m_env + m_release * x;
    }
    const float target = m_env > T ? T / m_env : 1.0f;
    // An attack step of about pi / D leaves some 4% of a gain drop after D samples, which is the
    // delay of the output.
    m_gain += (target - m_gain) * (m_gain < target ? m_release : m_attack);
    float applied = 1.0f;
    if (m_hang > 0) {
      const float open = 1.0f - d.dtdWeight;
      applied = open >= 0.9f ? std::max(m_gain, 0.8f) : std::min(open, m_gain);
    }
    m_applied[static_cast<size_t>(i)] = applied;
  }
  std::memcpy(m_scratch.data(), out, static_cast<size_t>(m_L) * sizeof(float));
  for (int i = 0; i < m_L; ++i) {
    // Gain i meets the output sample D earlier, so the gain starts to fall before the peak
    // arrives. The copy in m_scratch is needed because out is overwritten in place.
    const float x = i < m_D ? m_delayed[static_cast<size_t>(i)] : m_scratch[static_cast<size_t>(i - m_D)];
    out[i] = std::clamp(m_applied[static_cast<size_t>(i)] * x, -kClip, kClip);
  }
  std::memcpy(m_delayed.data(), m_scratch.data() + (m_L - m_D), static_cast<size_t>(m_D) * sizeof(float));
  m_lastGain = m_applied[static_cast<size_t>(m_L - 1)];
}

void CLmtr::LmtUpdateBuf(const float* farFrame) {
  std::memcpy(&m_history[static_cast<size_t>(m_histWrite) * static_cast<size_t>(m_L)], farFrame,
              static_cast<size_t>(m_L) * sizeof(float));
  // Both indices move together, keeping the read slot ten frames behind the write slot; the first
  // ten calls read zeros.
  m_histWrite = (m_histWrite + 1) % kHistoryFrames;
  m_histRead = (m_histRead + 1) % kHistoryFrames;
}

void CLmtr::lslimiter(const float* farFrame, float* outFrame, aecdata d) {
  if (farFrame == nullptr || outFrame == nullptr) return;
  LimiterProc(&m_history[static_cast<size_t>(m_histRead) * static_cast<size_t>(m_L)], outFrame, d);
  LmtUpdateBuf(farFrame);
}

void CLmtr::InvAerl(float tapPeak, short farVad) {
  // The limiter gain takes effect only while this count is above 0, and the tenth inactive call in
  // a row brings it to 0.
  m_hang = farVad > 0 ? 10 : std::max(0, m_hang - 1);
  const float x = std::min(tapPeak, 100.0f) - m_A;
  if (farVad == 1)
    m_A += x > 0.0f ? 0.08f * x : 0.02f * x;
  else
    m_A *= 0.9f;
}

// CTndAecQI

int CTndAecQI::DoAecQI(float removedAvg, float outputAvg, float farAvg) {
  const double erl = 10.0 * std::log((farAvg + 1e-7) / (removedAvg + 1e-7));
  const double erle = 10.0 * std::log((removedAvg + 1e-7) / (outputAvg + 1e-7));
  Entry& e = m_ring[static_cast<size_t>(m_pos)];
  // The logarithm is natural, so erle below 10 means that removedAvg is less than about 2.72 times
  // outputAvg.
  e.flag = erle > 0.0 && erle < 10.0 && erl > 0.0 && farAvg > 1.0f ? 1 : 0;
  e.far = farAvg;
  e.removed = removedAvg;
  e.output = outputAvg;
  e.erl = static_cast<float>(erl);
  e.erle = static_cast<float>(erle);
  const int result = UpdateAecQI();
  m_pos = (m_pos + 1) % static_cast<int>(m_ring.size());
  return result;
}

int CTndAecQI::UpdateAecQI() const {
  int flagged = 0;
  for (const Entry& e : m_ring) flagged += e.flag;
  return flagged > 4 ? 1 : 0;
}

float CTndAecQI::GetAecFePwr() const {
  float s = 0.0f;
  for (const Entry& e : m_ring) s += e.far;
  // The divisor is the full ring size, so entries not yet filled count as zero.
  return s / static_cast<float>(m_ring.size());
}

float CTndAecQI::GetAecEoPwr() const {
  float s = 0.0f;
  for (const Entry& e : m_ring) s += e.removed;
  return s / static_cast<float>(m_ring.size());
}

float CTndAecQI::GetAecOuPwr() const {
  float s = 0.0f;
  for (const Entry& e : m_ring) s += e.output;
  return s / static_cast<float>(m_ring.size());
}
