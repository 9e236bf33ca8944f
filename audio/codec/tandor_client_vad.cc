/*
 * Decides for each 240-sample frame whether it holds voice. Both Vad_Process forms fill the second
 * half of m_signal, HelpIn filters it in place, and Vad_Decision then measures energy, splits the
 * frame into six bands and compares their levels with running noise levels. The frame is moved to
 * the first half at the end, because the next energy window reaches back into it. Filter states,
 * band tails, noise levels and counters carry over between calls, so frames must arrive in stream
 * order.
 */
#include "audio/codec/tandor_client_vad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

extern "C" {
const float clientvad_hpi_zero_coefsTbl_vad[3] = {0.92724609375f, -1.8544940948486328f, 0.9272469282150269f};
const float clientvad_hpi_pole_coefsTbl_vad[3] = {1.0f, -1.906005859375f, 0.911376953125f};
const float clientvad_five_filter_para[2] = {0.6700130105018616f, 0.19500699639320374f};
const float clientvad_third_filter_para[1] = {0.40780600905418396f};
}

namespace {

// m_history shifts right once per frame, so the newest frame is at bit 14 and older ones sit below
// it.
constexpr int32_t kThisFrame = 1 << 14;
constexpr int32_t kLastEightFrames = 0x7F80;  // bits 7..14
constexpr int32_t kLastFourFrames = 0x7800;   // bits 11..14

// First-order all-pass step of the half-band splits.
inline float AllPass(float c, float& state, float u) {
  // The stored w gives the response (c + z^-1) / (1 + c z^-1). Every branch needs its own state
  // slot, since the value carries over to the next sample and frame.
  const float w = u - c * state;
  const float y = c * w + state;
  state = w;
  return y;
}

}  // namespace

CTandorClientVad::CTandorClientVad() { ResetAnalysis(); }

void CTandorClientVad::ResetAnalysis() {
  m_frameLength = kFrame;
  m_lastDecision = 0;
  m_energy = 0.0f;
  m_distance = 0.0f;
  m_meanNoise = 0.0f;
  m_lowEnergy = 0;
  m_threshold = 0.0f;
  std::fill(std::begin(m_band), std::end(m_band), 0.0f);
  std::fill(std::begin(m_levels), std::end(m_levels), 0.0f);
  std::fill(std::begin(m_signal), std::end(m_signal), 0.0f);
  // The noise levels are divisors in Vad_Decision, so they must start above zero.
  std::fill(std::begin(m_noise), std::end(m_noise), 250.0f);
  std::fill(std::begin(m_smoothed), std::end(m_smoothed), 250.0f);
  std::fill(std::begin(m_previous), std::end(m_previous), 250.0f);
  std::fill(std::begin(m_tails), std::end(m_tails), 0.0f);
  std::fill(std::begin(m_split), std::end(m_split), 0.0f);
  m_history = 0;
  m_run = 0;
  m_hang = 0;
  m_hangover = 0;
  m_hpIn[0] = m_hpIn[1] = 0.0f;
  m_hpOut[0] = m_hpOut[1] = 0.0f;
  m_level = 1;
}

// The hold count survives a reset.
void CTandorClientVad::Reset() { ResetAnalysis(); }

void CTandorClientVad::SetVadLevel(int level) { m_level = (level >= 0 && level <= 3) ? level + 1 : 1; }

int CTandorClientVad::Vad_Process(const short* samples, int count) {
  float* frame = m_signal + kFrame;
  const int n = samples == nullptr ? 0 : std::clamp(count, 0, kFrame);
  for (int i = 0; i < n; ++i) frame[i] = static_cast<float>(samples[i]);
  std::fill(frame + n, frame + kFrame, 0.0f);
  HelpIn();
  return Vad_Decision();
}

int CTandorClientVad::Vad_Process(const float* samples, int count) {
  float* frame = m_signal + kFrame;
  const int n = samples == nullptr ? 0 : std::clamp(count, 0, kFrame);
  // HelpIn is recursive: one NaN or infinity would stay in its state and spoil the frames after
  // it.
  for (int i = 0; i < n; ++i) frame[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
  std::fill(frame + n, frame + kFrame, 0.0f);
  HelpIn();
  return Vad_Decision();
}

void CTandorClientVad::HelpIn() {
  const float* b = clientvad_hpi_zero_coefsTbl_vad;
  const float* a = clientvad_hpi_pole_coefsTbl_vad;
  float* x = m_signal + kFrame;
  for (int n = 0; n < kFrame; ++n) {
    const float in = x[n];
    // The zero coefficients sum to almost 0, so a constant offset in the input dies away. a[0] is
    // 1 and is left out.
    const float y = b[0] * in + b[1] * m_hpIn[0] + b[2] * m_hpIn[1] - a[1] * m_hpOut[0] - a[2] * m_hpOut[1];
    m_hpIn[1] = m_hpIn[0];
    m_hpIn[0] = in;
    m_hpOut[1] = m_hpOut[0];
    m_hpOut[0] = y;
    x[n] = y;
  }
}

// Splits in place, as a tree: sums stay at the lower index and differences go to the higher one.
// The first pass separates even and odd positions, the second splits both halves, and the third
// splits only the even positions again. That leaves four bands of 30 values and two of 60.
void CTandorClientVad::DivideSignalTo6Bank() {
  const float c0 = clientvad_five_filter_para[0];
  const float c1 = clientvad_five_filter_para[1];
  const float c3 = clientvad_third_filter_para[0];
  const float* x = m_signal + kFrame;
  float* v = m_band;
  for (int m = 0; m < kFrame / 2; ++m) {
    const float A = AllPass(c0, m_split[0], 0.25f * x[2 * m]);
    const float B = AllPass(c1, m_split[1], 0.25f * x[2 * m + 1]);
    v[2 * m] = A + B;
    v[2 * m + 1] = A - B;
  }
  for (int m = 0; m < kFrame / 4; ++m) {
    float* q = v + 4 * m;
    float A = AllPass(c0, m_split[2], q[0]);
    float B = AllPass(c1, m_split[3], q[2]);
    q[0] = 0.5f * (A + B);
    q[2] = 0.5f * (A - B);
    A = AllPass(c0, m_split[4], q[1]);
    B = AllPass(c1, m_split[5], q[3]);
    q[1] = 0.5f * (A + B);
    q[3] = 0.5f * (A - B);
  }
  for (int m = 0; m < kFrame / 8; ++m) {
    float* q = v + 8 * m;
    const float A = AllPass(c3, m_split[6], q[4]);
    // The difference is written first because the next line overwrites q[0], which both need.
    q[4] = 0.5f * (q[0] - A);
    q[0] = 0.5f * (q[0] + A);
    const float B = AllPass(c3, m_split[7], q[6]);
    q[6] = 0.5f * (q[2] - B);
    q[2] = 0.5f * (q[2] + B);
  }
}

void CTandorClientVad::ComputeLevel() {
  struct Band {
    int first, stride, count, tail;
  };
  // Positions follow the interleaving left by DivideSignalTo6Bank; 4 * 30 + 2 * 60 covers all 240
  // values once.
  static constexpr Band kLayout[kBands] = {
      {0, 8, 30, 4}, {4, 8, 30, 4}, {2, 8, 30, 4}, {6, 8, 30, 4}, {1, 4, 60, 8}, {3, 4, 60, 8},
  };
  for (int b = 0; b < kBands; ++b) {
    const Band& layout = kLayout[b];
    double all = 0.0;
    double tail = 0.0;
    for (int k = 0; k < layout.count; ++k) {
      const double mag = std::fabs(m_band[layout.first + k * layout.stride]);
      all += mag;
      if (k >= layout.count - layout.tail) tail += mag;
    }
    // The stored tail was already doubled, so old and new magnitudes both end up with weight 4. A
    // 30-value band thus spans 34 values: the last 4 of the previous frame and all of this one.
    m_levels[b] = static_cast<float>(2.0 * (m_tails[b] + 2.0 * all));
    m_tails[b] = static_cast<float>(2.0 * tail);
  }
}

int CTandorClientVad::Vad_Decision() {
  float energy = 0.0f;
  // Covers samples 180 to 419: the last 60 of the previous frame and the first 180 of this one.
  for (int i = kFrame - 60; i < 2 * kFrame - 60; ++i) energy += m_signal[i] * m_signal[i];
  m_energy = energy;

  DivideSignalTo6Bank();
  ComputeLevel();

  float distance = 0.0f;
  float noiseSum = 0.0f;
  for (int b = 0; b < kBands; ++b) {
    const float r = m_levels[b] / m_noise[b];
    distance += r * r;
    noiseSum += m_noise[b];
  }
  // When all six levels equal their noise the sum is 6 and the distance about 512. At level 1 with
  // noise at 250 the threshold is about 785.7, so such a frame stays below it.
  m_distance = 85.33335f * distance;
  m_meanNoise = 0.166667f * noiseSum;
  const float level = static_cast<float>(m_level);
  m_threshold = std::max(100.0f * level + 400.0f, 200.0f * level + 600.0f - 0.0571429f * m_meanNoise);
  m_history = (m_history >> 1) | (m_distance > m_threshold ? kThisFrame : 0);
  // Equals a root mean square below 10 * level over the 240 samples, for example 40 at level 4.
  m_lowEnergy = m_energy < 24000.0f * level * level ? 1 : 0;

  bool voice;
  // A root mean square above 160 is voice outright. Such a frame leaves the noise levels, m_run
  // and m_hang untouched.
  if (m_energy > 6144000.0f) {
    voice = true;
  } else {
    UpdateNoiseEstimation();
    voice = FinalDecision() == 1;
  }
  std::memcpy(m_signal, m_signal + kFrame, sizeof(float) * kFrame);

  int result;
  if (voice) {
    m_hangover = 0;
    result = 1;
  } else {
    // The first 12 frames without voice still answer 1 and the 13th answers 0. At the integer
    // limit the count drops to 13, which is still past the hangover.
    m_hangover = m_hangover == INT32_MAX ? 13 : m_hangover + 1;
    result = m_hangover <= 12 ? 1 : 0;
  }
  m_lastDecision = result;
  return result;
}

void CTandorClientVad::UpdateNoiseEstimation() {
  const bool thisFrame = (m_history & kThisFrame) != 0;
  float alpha;
  if ((m_history & kLastEightFrames) != 0) {
    float sum = 0.0f;
    for (int b = 0; b < kBands; ++b) {
      const float hi = std::max({184.0f, m_levels[b], m_smoothed[b]});
      const float lo = std::max(184.0f, std::min(m_levels[b], m_smoothed[b]));
      // A band whose level matches its smoothed value adds 64, so a steady spectrum gives 384.
      // Passing 1500 takes an average ratio of about 3.9, which restarts the hold.
      sum += 64.0f * hi / lo;
    }
    if (sum > 1500.0f) {
      m_hold = 20;
      alpha = 1.0f;
    } else {
      if (thisFrame && m_hold > 0) --m_hold;
      alpha = m_hold == 20 ? 1.0f : (thisFrame ? 0.1f : 0.5f);
    }
  } else {
    m_hold = 20;
    alpha = 1.0f;
  }
  for (int b = 0; b < kBands; ++b) m_smoothed[b] += alpha * (m_levels[b] - m_smoothed[b]);

  float down, up;
  if ((m_history & kLastFourFrames) == 0) {
    down = 0.064f;
    up = 0.05f;
  } else if (m_hold > 0) {
    // While the hold runs, noise levels may fall but not rise, so the start of speech is not
    // learned as noise.
    down = 0.05f;
    up = 0.0f;
  } else {
    down = 0.057f;
    up = 0.015f;
  }
  for (int b = 0; b < kBands; ++b) {
    // Uses the levels from the last call that got here, not the current ones. With noise 250,
    // previous level 350 and four quiet frames, the noise rises by 0.05 * 100 to 255.
    const float d = m_previous[b] - m_noise[b];
    if (d < 0.0f) {
      m_noise[b] = std::max(m_noise[b] + down * d, 80.0f);
    } else {
      m_noise[b] = std::min(m_noise[b] + up * d, 31000.0f);
    }
    m_previous[b] = m_levels[b];
  }
}

int CTandorClientVad::FinalDecision() {
  if (m_lowEnergy != 0) {
    m_run = 0;
    m_hang = 0;
    return 0;
  }
  if ((m_history & kThisFrame) != 0) {
    if (m_run < INT16_MAX) ++m_run;  // a long voiced stretch must not wrap the run
    const bool noisy = m_meanNoise > 125.0f;
    // Noisy surroundings need a run of 4 frames and earn 7 held frames; otherwise 5 frames earn 4.
    // The 12-frame hangover in Vad_Decision comes on top.
    if (m_run >= (noisy ? 4 : 5)) m_hang = noisy ? 7 : 4;
    return 1;
  }
  m_run = 0;
  if (m_hang > 0) {
    --m_hang;
    return 1;
  }
  return 0;
}

extern "C" {

int CreateITandorClientVad(ITandorClientVad** out, int level) {
  if (out == nullptr) return 1;
  CTandorClientVad* vad = new (std::nothrow) CTandorClientVad();
  if (vad == nullptr) return 1;
  vad->Reset();
  // Reset puts the level back to 1, so the requested level has to be set after it.
  vad->SetVadLevel(level);
  *out = vad;
  return 0;
}

int DestroyITandorClientVad(ITandorClientVad* vad) {
  if (vad == nullptr) return 1;
  delete vad;
  return 0;
}

}  // extern "C"
