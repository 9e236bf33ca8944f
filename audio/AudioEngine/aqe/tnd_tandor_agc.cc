/*
 * Scales blocks of float samples by one slowly moving gain and joins the blocks by overlap-add.
 * DoAgcProcess puts the last m_overlapLen input samples of the previous call before the new ones,
 * lets UpdateGain choose one gain for the whole stretch, fades both ends and adds the tail kept
 * from the previous output. SetAGCParameters must have allocated the tails and the window first.
 * Envelope, quiet count and the two hold counters live on between blocks, so blocks must come in
 * stream order.
 */
#include "audio/AudioEngine/aqe/tnd_tandor_agc.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kWorkFrames = 60;
constexpr int kEchoHoldBlocks = 10;
constexpr int kLimiterHoldBlocks = 200;
constexpr int kQuietPeak = 200;
constexpr int kQuietLongBlocks = 30;

std::unique_ptr<float[]> ZeroedFloats(size_t n) {
  std::unique_ptr<float[]> p(new (std::nothrow) float[n]);
  if (p) std::memset(p.get(), 0, n * sizeof(float));
  return p;
}

// Toward zero to a whole number.
float Truncate(float x) { return std::trunc(x); }

}  // namespace

CTandorAgc::~CTandorAgc() = default;

void CTandorAgc::FreeArrays() {
  m_inTail.reset();
  m_outTail.reset();
  m_window.reset();
  m_workA.reset();
  m_workB.reset();
  m_capA = m_capB = 0;
}

void CTandorAgc::Release() {
  FreeArrays();
  delete this;
}

int CTandorAgc::SetAGCParameters(tagAGCParameters params) {
  m_params.sampleRate = params.sampleRate;
  FreeArrays();
  const unsigned rate = static_cast<unsigned>(params.sampleRate);
  // At 16000 Hz a frame is 160 samples and the overlap below is 32.
  m_frameLen = static_cast<int>(rate * 10 / 1000);
  m_overlapLen = static_cast<int>(2 * rate / 1000);
  if (m_frameLen <= 0) return 1;
  const size_t frame = static_cast<size_t>(m_frameLen);
  m_inTail = ZeroedFloats(frame);
  m_outTail = ZeroedFloats(frame);
  m_window = ZeroedFloats(2 * frame);
  m_workA = ZeroedFloats(kWorkFrames * frame);
  m_workB = ZeroedFloats(kWorkFrames * frame);
  if (!m_inTail || !m_outTail || !m_window || !m_workA || !m_workB) {
    FreeArrays();
    return 1;
  }
  m_capA = m_capB = kWorkFrames * m_frameLen;
  // True once the overlap is at least one sample, so span is at least 2 and span - 1 is not zero.
  // The first half of the window rises and the second falls, and the halves add up to about 1.
  if (2 * rate >= 1000) {
    const int span = 2 * m_overlapLen;
    for (int i = 0; i < span; ++i)
      m_window[static_cast<size_t>(i)] =
          static_cast<float>((1.0 - std::cos(i * 6.283186 / (span - 1))) * 0.5);
  }
  return 1;
}

int CTandorAgc::DoAgcProcess(const float* in, float* out, int n, int flag) {
  if (in == nullptr || out == nullptr || n <= 0) return 1;
  const int ov = m_overlapLen;
  // Both work arrays are refilled from the start on each call, so growing them need not keep the
  // old contents.
  if (n + ov > m_capA || n + ov > m_capB) {
    std::unique_ptr<float[]> a = ZeroedFloats(static_cast<size_t>(n + ov));
    std::unique_ptr<float[]> b = ZeroedFloats(static_cast<size_t>(n + ov));
    m_workA = std::move(a);
    m_workB = std::move(b);
    m_capA = m_workA ? n + ov : 0;
    m_capB = m_workB ? n + ov : 0;
  }
  if (!m_workA || !m_workB || !m_inTail || !m_outTail || !m_window) return 0;
  // Tails and window hold the overlap; a core set up for a shorter frame
  // than the overlap cannot run.
  if (ov > m_frameLen || n < ov) return 0;

  float* a = m_workA.get();
  float* b = m_workB.get();
  std::memcpy(a, m_inTail.get(), static_cast<size_t>(ov) * sizeof(float));
  std::memcpy(a + ov, in, static_cast<size_t>(n) * sizeof(float));
  UpdateGain(a, ov + n, flag);
  for (int k = 0; k < ov + n; ++k) b[k] = Truncate(a[k] * m_gain);
  // With n = 160 and ov = 32, samples 0 to 31 fade in and 160 to 191 fade out. Those last 32 are
  // the input's tail, which the next call fades in again under its own gain and adds to m_outTail.
  for (int k = 0; k < ov; ++k) {
    b[k] *= m_window[static_cast<size_t>(k)];
    b[n + k] *= m_window[static_cast<size_t>(ov + k)];
  }
  for (int k = 0; k < ov; ++k) out[k] = b[k] + m_outTail[static_cast<size_t>(k)];
  for (int k = ov; k < n; ++k) out[k] = b[k];
  std::memcpy(m_inTail.get(), in + (n - ov), static_cast<size_t>(ov) * sizeof(float));
  std::memcpy(m_outTail.get(), b + n, static_cast<size_t>(ov) * sizeof(float));
  return 0;
}

void CTandorAgc::UpdateGain(const float* x, int m, int flag) {
  if (x == nullptr || m == 0) return;
  // After the last echo block the count runs 9, 8 and so on, so the gain may rise again at the
  // tenth block without echo.
  if (flag != 0) m_activityHold = kEchoHoldBlocks;
  else if (m_activityHold > 0) --m_activityHold;

  float peak = 0.0f;
  for (int k = 0; k < m; ++k) peak = std::fmax(peak, std::fabs(x[k]));
  m_quietCount = peak < kQuietPeak ? m_quietCount + 1 : 0;

  // A louder peak is taken at once; a softer one closes a tenth of the gap per block, or a fifth
  // after more than 30 quiet blocks.
  if (peak > m_envelope) m_envelope = peak;
  else if (m_quietCount <= kQuietLongBlocks) m_envelope = static_cast<float>(0.9 * m_envelope + 0.1 * peak);
  else m_envelope = static_cast<float>(0.8 * m_envelope + 0.2 * peak);

  float target = 1.0f;
  // The curve's pieces meet: an envelope of 200 gives a target of 1, 5000 gives 15000 / 5000 = 3,
  // and 25000 gives 1 again.
  if (m_envelope > kQuietPeak) {
    float curve;
    if (m_envelope <= 5000.0f) curve = m_slope1 * m_envelope + m_offset1;
    else if (m_envelope <= 25000.0f) curve = m_slope2 * m_envelope + m_offset2;
    else curve = 25000.0f;
    target = curve / m_envelope;
  }

  if (m_activityHold > 0 && target > m_gain) {
    // no rise while echo is active or just was
  } else if (m_limiterHold > 0 && target > m_gain) {
    m_gain = 0.95f * m_gain + 0.05f * target;
  } else {
    m_gain = 0.8f * m_gain + 0.2f * target;
  }

  // Applied without smoothing, so this very block stays under the limit: gain 2 at peak 20000
  // drops to about 1.39.
  if (m_gain * peak > m_outputLimit) {
    m_gain = m_outputLimit / peak;
    m_limiterHold = kLimiterHoldBlocks;
  } else if (m_limiterHold > 0) {
    --m_limiterHold;
  }
}

int CTandorAgc::ResetAgc() {
  m_gain = 1.0f;
  m_quietCount = 0;
  m_envelope = 0.0f;
  m_frameLen = 0;
  m_overlapLen = 0;
  m_limiterHold = 0;
  return 0;
}

int CTandorAgc::SetAGCLevel(short) {
  m_outputLimit = kOutputLimit;
  return 0;
}

// Leaves the core without arrays, so DoAgcProcess writes no output until SetAGCParameters runs
// again.
int CTandorAgc::InitAgc(short) {
  ResetAgc();
  m_outputLimit = kOutputLimit;
  FreeArrays();
  return 0;
}

short CTandorAgc::Agc(float x) const {
  const float y = m_gain * x;
  // Written as a negated test so that NaN also ends here and does not reach the cast, where it
  // would be undefined.
  if (!(y > -32768.0f)) return y < 0.0f ? -32768 : 0;  // NaN gives 0
  if (y > 32767.0f) return 32767;
  return static_cast<short>(y);
}

int CreateIClientTandorAgc(IClientTandorAgc** out, tagAGCParameters params) {
  if (out == nullptr) return 1;
  auto* agc = new (std::nothrow) CTandorAgc();
  if (agc == nullptr) return 1;
  agc->SetAGCParameters(params);
  *out = agc;
  return 0;
}

int DestroyIClientTandorAgc(IClientTandorAgc* agc) {
  if (agc == nullptr) return 1;
  if (auto* core = dynamic_cast<CTandorAgc*>(agc)) core->Release();
  else delete agc;
  return 0;
}
