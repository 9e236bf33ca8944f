/*
 * Computes one suppression gain per frequency bin from the error and echo power of each frame.
 * CNoiseRedu::Process drives it: the error power is grouped into bands and smoothed, the noise
 * tracker reads those bands, the echo bands become the residual, and the speech estimator turns
 * all three into band gains that are copied back to bins. The smoother picks its factors from the
 * noise found one frame earlier, so the steps form a loop and their order matters. ReUpdateGain
 * and NoisePwr_allband come after Process, once the caller has settled its gains.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_noise_redu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTiny = 1e-26f;
constexpr float kHuge = 1e26f;
constexpr float kMinGain = 0.0316f;
// The longest kernel, of width 0.125, has taps up to t_15, so a peak in the last bin n - 1 reads
// up to index n + 14. A narrower width would need a larger mirror.
constexpr int kMirror = 15;

// Kernel widths of the stages with groups of 2, 4 and 8 bins.
constexpr float kWidths[3] = {0.5f, 0.25f, 0.125f};

// Samples the transform of a Hann window, a sinc plus two half-weight copies shifted by pi, and
// returns one side of the symmetric kernel. A width of 0.5 gives 4 values and the taps t_0 to t_3.
std::vector<float> MakeKernel(float x) {
  const int count = static_cast<int>(2.0f / x + 0.5f);  // K(0) .. K(2/x - 1)
  const auto pi = static_cast<float>(M_PI);
  std::vector<float> k(static_cast<size_t>(count));
  for (int m = 0; m < count; ++m) {
    const float mx = static_cast<float>(m) * pi * x;
    k[static_cast<size_t>(m)] = 0.5f * x * (sinc_fun(mx) + 0.5f * (sinc_fun(pi - mx) + sinc_fun(pi + mx)));
  }
  // k[0] counts three times in the sum because tap 1 repeats the centre value and FDsmooth_process
  // applies it on both sides.
  float sum = k[0];
  for (float v : k) sum += 2.0f * v;
  const int T = count - 1;
  std::vector<float> taps(static_cast<size_t>(T + 1));
  taps[0] = k[0] / sum;
  taps[1] = k[0] / sum;
  for (int j = 2; j <= T; ++j) taps[static_cast<size_t>(j)] = k[static_cast<size_t>(j - 1)] / sum;
  return taps;
}

}  // namespace

float sinc_fun(float y) {
  const double a = std::fabs(static_cast<double>(y));
  return static_cast<float>(a > 0.01 ? std::sin(a) / a : std::cos(a));
}

float expint(float x) {
  if (x > 10.0f) return 0.0f;
  // Catches zero before the logarithm below; UpdateGain passes 0 when the a-priori SNR is 0.
  if (x <= 1e-10f) return kHuge;
  // The continued fraction converges quickly for larger arguments and the series for small ones,
  // so each covers its own side of 1.
  if (x > 1.0f) {
    // Continued fraction, modified Lentz.
    float b = x + 1.0f;
    // Stands in for infinity: a / c vanishes in the first round and c becomes b.
    float c = 1e30f;
    float d = 1.0f / b;
    float h = d;
    for (int i = 1; i <= 100; ++i) {
      const auto a = -static_cast<float>(i) * static_cast<float>(i);
      b += 2.0f;
      d = 1.0f / (a * d + b);
      c = b + a / c;
      const float del = c * d;
      h *= del;
      if (std::fabs(del - 1.0f) < 1e-7f) break;
    }
    return h * std::exp(-x);
  }
  // Series.
  float sum = 0.0f;
  float fact = 1.0f;
  for (int i = 1; i <= 100; ++i) {
    fact *= -x / static_cast<float>(i);  // (-x)^i / i!
    const float term = fact / static_cast<float>(i);
    sum += term;
    if (std::fabs(term) < 1e-7f * std::fabs(sum)) break;
  }
  return -0.5772156649f - std::log(x) - sum;
}

float MD_interp(float d) {
  static constexpr float kD[14] = {1, 2, 5, 8, 10, 15, 20, 30, 40, 60, 80, 120, 140, 160};
  static constexpr float kM[14] = {0,      0.26f, 0.48f,  0.58f,  0.61f, 0.668f, 0.705f,
                                   0.762f, 0.8f,  0.841f, 0.865f, 0.89f, 0.9f,   0.91f};
  // The default window of 15 x 10 = 150 frames lies midway between the entries for 140 and 160 and
  // gives 0.905; a subwindow of 15 hits the entry 0.668.
  if (d <= 1.0f || d > 160.0f) return 0.0f;
  for (int i = 1; i < 14; ++i)
    if (d <= kD[i]) return kM[i - 1] + (kM[i] - kM[i - 1]) * (d - kD[i - 1]) / (kD[i] - kD[i - 1]);
  return 0.0f;
}

// CPSDsmooth

CPSDsmooth::CPSDsmooth(int N, int fs) : m_n(std::max(1, N / 2)) {
  const int safeFs = std::max(1, fs);
  const int half = safeFs / 2;
  m_B1 = std::min(m_n, static_cast<int>(1000.0f * static_cast<float>(N) / static_cast<float>(safeFs) + 0.5f));
  // Below 8 kHz of bandwidth two stages, from 4 kHz on a tail of 8 bins.
  m_stages = half > 7999 ? 3 : 2;
  const int F = m_stages == 3 ? 8000 : 4000;
  const int tail = std::max(
      0, static_cast<int>(static_cast<float>(half - F) * static_cast<float>(N) / static_cast<float>(safeFs) * 0.125f +
                          0.5f));
  // With N = 256 at 16 kHz, m_B1 is 16 and the tail is 0, so m_K = 16 + 8 * 3 = 40. At 48 kHz with
  // N = 768 the tail adds 32 bands, which makes 72.
  m_K = m_B1 + (m_B1 / 2) * m_stages + tail;
  for (int b = 0; b < m_B1; ++b) {
    m_first.push_back(b);
    m_width.push_back(1);
    m_kernelOf.push_back(0);
  }
  int bin = m_B1;
  for (int g = 1; g <= m_stages && static_cast<int>(m_first.size()) < m_K; ++g) {
    const int width = 1 << g;
    const int count = m_B1 * g / width;
    for (int c = 0; c < count && static_cast<int>(m_first.size()) < m_K; ++c) {
      m_first.push_back(bin);
      m_width.push_back(width);
      m_kernelOf.push_back(g);
      bin += width;
    }
  }
  // The stages can end short of m_K. In the 16 kHz case they give 16 + 8 + 8 + 6 = 38 bands up to
  // bin 112, and two more groups of 8 reach bin 128.
  while (static_cast<int>(m_first.size()) < m_K) {
    m_first.push_back(bin);
    m_width.push_back(8);
    m_kernelOf.push_back(3);
    bin += 8;
  }
  // Groups stay inside the n bins.
  for (size_t b = 0; b < m_first.size(); ++b) m_width[b] = std::max(0, std::min(m_width[b], m_n - m_first[b]));
  for (int s = 0; s < 3; ++s) m_kernel[static_cast<size_t>(s)] = MakeKernel(kWidths[s]);
  m_P.assign(static_cast<size_t>(m_K), 0.0f);
  m_Pbar.assign(static_cast<size_t>(m_K), 0.0f);
  m_in.assign(static_cast<size_t>(m_n + 1 + kMirror), 0.0f);
  m_alpha.assign(static_cast<size_t>(m_K), 0.2f);
}

// Pads the spectrum above its top so that the kernel needs no bounds check there: index n holds 0
// and n + j repeats bin n - j.
void CPSDsmooth::UpdateInBuf(const float* bins) {
  std::memcpy(m_in.data(), bins, static_cast<size_t>(m_n) * sizeof(float));
  m_in[static_cast<size_t>(m_n)] = 0.0f;
  for (int j = 1; j <= kMirror; ++j) m_in[static_cast<size_t>(m_n + j)] = m_n - j >= 0 ? bins[m_n - j] : 0.0f;
}

void CPSDsmooth::FDsmooth_process() {
  for (int b = 0; b < m_K; ++b) {
    const int first = m_first[static_cast<size_t>(b)];
    const int width = m_width[static_cast<size_t>(b)];
    const int stage = m_kernelOf[static_cast<size_t>(b)];
    // A group that starts at or past bin n was clipped to width 0 and has no bin to read.
    if (width <= 0) {
      m_P[static_cast<size_t>(b)] = 0.0f;
      continue;
    }
    if (stage == 0) {
      m_P[static_cast<size_t>(b)] = m_in[static_cast<size_t>(first)];
      continue;
    }
    // The kernel is centred on the strongest bin of the group, not on its middle, so a narrow peak
    // keeps its weight wherever it falls. A group of zeros uses its first bin.
    int peak = first;
    float best = 0.0f;
    for (int i = first; i < first + width; ++i) {
      if (m_in[static_cast<size_t>(i)] > best) {
        best = m_in[static_cast<size_t>(i)];
        peak = i;
      }
    }
    const std::vector<float>& t = m_kernel[static_cast<size_t>(stage - 1)];
    float v = t[0] * m_in[static_cast<size_t>(peak)];
    for (size_t j = 1; j < t.size(); ++j) {
      // Neighbours below bin 0 count as zero, unlike those above the top, which are mirrored.
      const int lo = peak - static_cast<int>(j);
      const float below = lo >= 0 ? m_in[static_cast<size_t>(lo)] : 0.0f;
      v += t[j] * (below + m_in[static_cast<size_t>(peak) + j]);
    }
    m_P[static_cast<size_t>(b)] = v;
  }
}

// Chooses each band's smoothing factor from how far the smoothed power lies from the noise. It
// must run before TDsmooth_process, since it compares the previous smoothed powers with the new
// frame.
void CPSDsmooth::UpdateTDpara_OSMS(const float* noise) {
  float sumBar = 0.0f, sum = 0.0f;
  for (int b = 0; b < m_K; ++b) {
    sumBar += m_Pbar[static_cast<size_t>(b)];
    sum += m_P[static_cast<size_t>(b)];
  }
  const float rho = sumBar / (sum + kTiny);
  // The correction drops when the smoothed total and the frame total disagree. A ratio of 2 gives
  // 1 / (1 + 1) = 0.5, which is raised to 0.7, so m_alphaC stays between 0.7 and 1.
  m_alphaC = 0.7f * m_alphaC + 0.3f * std::max(1.0f / ((rho - 1.0f) * (rho - 1.0f) + 1.0f), 0.7f);
  for (int b = 0; b < m_K; ++b) {
    // Power equal to the noise gives r = 0 and slow smoothing, up to 0.96. Power at three times
    // the noise gives r = 2 and 0.96 / 5 = 0.192, raised to 0.3, so speech is followed quickly.
    const float r = m_Pbar[static_cast<size_t>(b)] / (noise[b] + kTiny) - 1.0f;
    m_alpha[static_cast<size_t>(b)] = std::max(0.3f, 0.96f * m_alphaC / (r * r + 1.0f));
  }
}

void CPSDsmooth::TDsmooth_process() {
  for (int b = 0; b < m_K; ++b) {
    const float a = m_alpha[static_cast<size_t>(b)];
    m_Pbar[static_cast<size_t>(b)] = a * m_Pbar[static_cast<size_t>(b)] + (1.0f - a) * m_P[static_cast<size_t>(b)];
  }
}

// Without a noise estimate the time-smoothed powers and the factors stay as they are; the echo
// smoother is run this way because just its frequency-smoothed bands are used.
void CPSDsmooth::processing(const float* bins, const float* noise) {
  if (bins == nullptr) return;
  UpdateInBuf(bins);
  FDsmooth_process();
  if (noise != nullptr) {
    UpdateTDpara_OSMS(noise);
    TDsmooth_process();
  }
}

// Bins outside the bands keep their old value, so the caller's array has to be initialised.
void CPSDsmooth::CQSpread(const float* bands, float* bins) const {
  for (int b = 0; b < m_K; ++b) {
    const int first = m_first[static_cast<size_t>(b)];
    for (int i = first; i < first + m_width[static_cast<size_t>(b)]; ++i) bins[i] = bands[b];
  }
}

void CPSDsmooth::SetAlpha(float a) { std::fill(m_alpha.begin(), m_alpha.end(), a); }

void CPSDsmooth::SetInitFrame(const float* bands) {
  if (bands != nullptr) std::memcpy(m_Pbar.data(), bands, static_cast<size_t>(m_K) * sizeof(float));
}

// CNoiseEst

CNoiseEst::CNoiseEst(float, int K, int mode) : m_K(std::max(1, K)), m_usable(mode == 0) {
  m_MD = MD_interp(static_cast<float>(m_V * m_U));
  m_MV = MD_interp(static_cast<float>(m_V));
  // In other modes the arrays stay empty, which is why the methods that index them test m_usable
  // first.
  if (!m_usable) return;
  const auto k = static_cast<size_t>(m_K);
  m_m1.assign(k, 0.0f);
  m_m2.assign(k, 0.0f);
  m_CD.assign(k, 0.0f);
  m_CV.assign(k, 0.0f);
  m_actmin.assign(k, kHuge);
  m_actminSub.assign(k, kHuge);
  m_PminU.assign(k, 0.0f);
  m_sigma2.assign(k, kHuge);
  m_ring.assign(k * m_U, kHuge);
  m_minIndex.assign(k, 0);
  m_newMin.assign(k, 0);
  m_localMin.assign(k, 0);
  m_residual.assign(k, 0.0f);
}

void CNoiseEst::Process(const float* smoothedPow, const float* alpha) {
  if (!m_usable || smoothedPow == nullptr || alpha == nullptr) return;
  // m_startup works as a shift register: 15, 7 and 3 have bit 1 set, so three frames are skipped,
  // and it then rests at 1.
  if ((m_startup & 2) != 0) {
    m_startup >>= 1;
    return;
  }
  ++m_processed;
  UpdatePara(alpha, smoothedPow);
  NoiseTrack();
}

// Estimates the variance of the smoothed power from its first two moments and derives from it how
// far a minimum over D or V frames lies below the mean. The compensated powers land in m_CD and
// m_CV, which NoiseTrack reads next.
void CNoiseEst::UpdatePara(const float* alpha, const float* Pbar) {
  const float D = static_cast<float>(m_V * m_U);
  const float V = static_cast<float>(m_V);
  std::vector<float>& bminD = m_CD;  // hold the factors until the mean is known
  std::vector<float>& bminV = m_CV;
  float qSum = 0.0f;
  for (int b = 0; b < m_K; ++b) {
    const auto i = static_cast<size_t>(b);
    const float beta = std::min(alpha[b] * alpha[b], 0.8f);
    m_m1[i] = beta * m_m1[i] + (1.0f - beta) * Pbar[b];
    m_m2[i] = beta * m_m2[i] + (1.0f - beta) * Pbar[b] * Pbar[b];
    const float var = m_m2[i] - m_m1[i] * m_m1[i];
    // This is the inverse of the equivalent degrees of freedom, capped at 0.5. While the noise
    // still has its starting value of 1e26, its square overflows to infinity and the quotient is
    // 0.
    const float qinv = std::min(0.5f, (var > kTiny ? 0.5f * var : 5e-27f) / (m_sigma2[i] * m_sigma2[i] + kTiny));
    const float qeq = 1.0f / (qinv + kTiny);
    // Steady power gives a factor near 1. At the cap qeq is 2 and the formula reduces to the
    // window length: 150 here and 15 for the subwindow below.
    bminD[i] = 1.0f + 2.0f * (D - 1.0f) * (1.0f - m_MD) / (qeq - 2.0f * m_MD + kTiny);
    bminV[i] = 1.0f + 2.0f * (V - 1.0f) * (1.0f - m_MV) / (qeq - 2.0f * m_MV + kTiny);
    qSum += qinv;
  }
  // The mean needs all bands, hence the second pass. A mean of 0.25 gives m_Bc = 1 + 2 * 0.5 = 2.
  m_QinvMean = qSum / static_cast<float>(m_K);
  m_Bc = 1.0f + 2.0f * std::sqrt(m_QinvMean);
  for (int b = 0; b < m_K; ++b) {
    const auto i = static_cast<size_t>(b);
    m_CD[i] = m_Bc * bminD[i] * Pbar[b];
    m_CV[i] = m_Bc * bminV[i] * Pbar[b];
  }
}

// Keeps the minimum of the running subwindow and, when it ends, stores it in a ring of m_U minima
// whose smallest entry bounds the noise. With the defaults the search covers 150 frames.
void CNoiseEst::NoiseTrack() {
  for (size_t b = 0; b < static_cast<size_t>(m_K); ++b) {
    m_newMin[b] = 0;
    if (m_CD[b] < m_actmin[b]) {
      m_actmin[b] = m_CD[b];
      m_actminSub[b] = m_CV[b];
      m_newMin[b] = 1;
    }
  }
  // The counter starts at m_V, so the first processed frame closes a subwindow at once and gives
  // m_PminU a real value before the noise is first written.
  if (m_subCount == m_V) {
    // The steadier the power, the larger the rise of the noise floor accepted in one step.
    const float slope = m_QinvMean < 0.03f ? 2.0f : m_QinvMean < 0.05f ? 1.8f : m_QinvMean < 0.06f ? 1.5f : 1.2f;
    for (size_t b = 0; b < static_cast<size_t>(m_K); ++b) {
      float* ring = &m_ring[b * m_U];
      ring[m_ringPos] = m_actmin[b];
      // Overwriting the slot of the current minimum forces a rescan; otherwise comparing the new
      // entry with the minimum is enough.
      if (m_minIndex[b] == m_ringPos) {
        int best = 0;
        for (int u = 1; u < m_U; ++u)
          if (ring[u] < ring[best]) best = u;
        m_minIndex[b] = best;
      } else if (ring[m_ringPos] <= ring[m_minIndex[b]]) {
        m_minIndex[b] = m_ringPos;
      }
      float pmin = ring[m_minIndex[b]];
      // Lets the floor rise without waiting for old minima to leave the ring. The subwindow's
      // minimum must have come neither in its first nor in its last frame and must lie below slope
      // times the old one: with pmin = 1 and slope 2, 1.6 is taken and 2.4 is not. The whole ring
      // is overwritten, or the old minimum would win again.
      if (m_localMin[b] != 0 && m_newMin[b] == 0 && pmin < m_actminSub[b] && m_actminSub[b] < slope * pmin) {
        pmin = m_actminSub[b];
        for (int u = 0; u < m_U; ++u) ring[u] = pmin;
        m_minIndex[b] = 0;
      }
      m_localMin[b] = 0;
      m_PminU[b] = pmin;
      m_actmin[b] = kHuge;
      m_actminSub[b] = kHuge;
    }
    m_ringPos = (m_ringPos + 1) % m_U;
    m_subCount = 1;
    return;
  }
  // The first frame of a subwindow is left out because it follows a reset to 1e26 and would nearly
  // always count as a new minimum.
  if (m_subCount > 1) {
    for (size_t b = 0; b < static_cast<size_t>(m_K); ++b) {
      if (m_newMin[b] != 0) m_localMin[b] = 1;
      const float a = std::min(m_CV[b], m_PminU[b]);
      // A constant input a settles at 2a. From an estimate of 2, an input of 3 gives 3 + 1 = 4 and
      // then 6.
      m_sigma2[b] = a > m_sigma2[b] ? a + 0.5f * m_sigma2[b] : 2.0f * a;
      m_PminU[b] = a;
    }
  }
  ++m_subCount;
}

void CNoiseEst::SetWin(int V, int U) {
  if (!m_usable) return;
  m_V = std::max(1, V);
  m_U = std::max(1, U);
  m_MD = MD_interp(static_cast<float>(m_V * m_U));
  m_MV = MD_interp(static_cast<float>(m_V));
  m_ring.assign(static_cast<size_t>(m_K) * static_cast<size_t>(m_U), kHuge);
  std::fill(m_minIndex.begin(), m_minIndex.end(), 0);
  m_ringPos = 0;
  // Makes the next processed frame close a subwindow, as after construction, so the emptied ring
  // gets an entry immediately.
  m_subCount = m_V;
}

// With equal entries any index is a valid minimum; 0 also restores the match between index and
// ring.
void CNoiseEst::SetDelayline(int band, float v) {
  if (!m_usable || band < 0 || band >= m_K) return;
  float* ring = &m_ring[static_cast<size_t>(band) * static_cast<size_t>(m_U)];
  std::fill(ring, ring + m_U, v);
  m_minIndex[static_cast<size_t>(band)] = 0;
}

void CNoiseEst::SetInitFrame(const float* bands) {
  if (!m_usable || bands == nullptr) return;
  for (int b = 0; b < m_K; ++b) {
    m_sigma2[static_cast<size_t>(b)] = bands[b];
    SetDelayline(b, bands[b]);
  }
}

// CSpeechEst

CSpeechEst::CSpeechEst(float, int K) : m_K(std::max(0, K)) {
  const auto k = static_cast<size_t>(m_K);
  m_xi.assign(k, 0.0f);
  m_gamma.assign(k, 1.0f);
  m_q.assign(k, 0.96f);
  m_p.assign(k, 0.0f);
  m_G.assign(k, kMinGain);
  m_v.assign(k, 0.0f);
}

// Works from band m_first up; the lower bands keep their initial gain and probability. The three
// steps depend on each other in this order, and UpdateSNR also needs the gain of the previous
// frame.
void CSpeechEst::Porcess(const float* pow, const float* noise, const float* residual) {
  if (pow == nullptr || noise == nullptr || residual == nullptr || m_K <= m_first) return;
  UpdateSNR(pow, noise, residual);
  UpdateProb();
  UpdateGain();
}

// A-priori and a-posteriori SNR (decision directed).
void CSpeechEst::UpdateSNR(const float* pow, const float* noise, const float* residual) {
  float xiSum = 0.0f;
  for (int b = m_first; b < m_K; ++b) {
    const auto i = static_cast<size_t>(b);
    // Saved before it is overwritten: the decision-directed term pairs the previous SNR with the
    // previous gain still held in m_G.
    const float gammaPrev = m_gamma[i];
    m_gamma[i] = std::max(pow[b] / (noise[b] + residual[b] + kTiny), kTiny);
    const float ml = 0.3f * std::max(m_gamma[i] - 1.0f, 0.0f);
    // For m_gamma = 11, a previous SNR of 10, a previous gain of 1 and m_xi = 0, this gives 0.3 *
    // (3 + 7) = 3.
    m_xi[i] = 0.3f * (ml + 0.7f * m_G[i] * m_G[i] * gammaPrev) + 0.7f * m_xi[i];
    xiSum += m_xi[i];
  }
  m_xiMean = xiSum / static_cast<float>(m_K - m_first);
}

// Speech presence.
void CSpeechEst::UpdateProb() {
  // A mean SNR from 1 to 2 maps to 0 to 1, and a band's own SNR does so from 1.2 to 3. The larger
  // of the two lowers the absence probability m_q, which drifts back to 0.96 without speech.
  const float global = std::clamp(m_xiMean - 1.0f, 0.0f, 1.0f);
  for (int b = m_first; b < m_K; ++b) {
    const auto i = static_cast<size_t>(b);
    const float local = std::clamp((m_xi[i] - 1.2f) / 1.8f, 0.0f, 1.0f);
    m_q[i] = 0.82f * m_q[i] + 0.18f * 0.96f * (1.0f - std::max(global, local));
    m_v[i] = m_xi[i] * m_gamma[i] / (m_xi[i] + 1.0f);
    // With m_xi = 0 and m_q = 0.96 the presence is 0.04, and it nears 1 as m_v grows. The
    // denominator stays positive because m_q stays below 1.
    m_p[i] = (1.0f - m_q[i]) / (((m_xi[i] + 1.0f) * std::exp(-m_v[i]) - 1.0f) * m_q[i] + 1.0f);
  }
}

// Weights the speech gain and the floor geometrically by presence, so the result lies between
// m_Gmin and 1. With h1 = 1, a floor of 0.0316 and presence 0.5 it is about 0.178.
void CSpeechEst::UpdateGain() {
  for (int b = m_first; b < m_K; ++b) {
    const auto i = static_cast<size_t>(b);
    const float wiener = m_xi[i] / (m_xi[i] + 1.0f);
    // A zero ratio stays zero however large the exponential (no 0 x inf).
    const float h1 = wiener > 0.0f ? std::min(wiener * std::exp(0.5f * expint(m_v[i])), 1.0f) : 0.0f;
    m_G[i] = std::pow(std::max(m_Gmin, h1), m_p[i]) * std::pow(m_Gmin, 1.0f - m_p[i]);
  }
}

// Returns the third largest band probability, so one or two outlying bands cannot signal speech
// alone. It is 0 when fewer than three bands are above 0.
float CSpeechEst::GetSpeechProb() const {
  std::array<float, 5> top{};  // ascending
  for (int b = m_first; b < m_K; ++b) {
    const float p = m_p[static_cast<size_t>(b)];
    if (p <= top[0]) continue;
    top[0] = p;
    // The new value replaces the smallest of the five and moves up until the order holds again.
    for (size_t i = 0; i + 1 < top.size() && top[i] > top[i + 1]; ++i) std::swap(top[i], top[i + 1]);
  }
  return top[2];
}

// CNoiseRedu

CNoiseRedu::CNoiseRedu(int fs, int N)
    : m_N(N),
      m_n(std::max(1, N / 2)),
      m_errSmooth(N, fs),
      m_echoSmooth(N, fs),
      m_K(m_errSmooth.GetBandCount()),
      m_noiseEst(static_cast<float>(fs), m_K, 0),
      m_speech(static_cast<float>(fs), m_K) {
  // m_K is taken from m_errSmooth in the initialiser list, so the smoother has to stay declared
  // before m_K, and m_K before the two estimators.
  m_gain.assign(static_cast<size_t>(m_n), 0.0f);
  m_noisePerBin.assign(static_cast<size_t>(m_n), kTiny);
  m_w.resize(static_cast<size_t>(m_n));
  for (int i = 0; i < m_n; ++i)
    m_w[static_cast<size_t>(i)] = static_cast<float>(1.0 / (1.66015625 - 1.625 * std::cos(M_PI * i / m_n) + 1e-26));
  m_bandGain.assign(static_cast<size_t>(m_K), kMinGain);
}

// On null input the gains of the last frame remain. d is copied first because transientnois reads
// its coherence weight from m_data.
void CNoiseRedu::Process(const float* errPow, const float* echoPow, aecdata d) {
  if (errPow == nullptr || echoPow == nullptr) return;
  m_data = d;
  m_errSmooth.processing(errPow, m_noiseEst.GetNoise());
  m_echoSmooth.processing(echoPow, nullptr);
  m_noiseEst.Process(m_errSmooth.GetTimeSmoothed(), m_errSmooth.GetAlpha());
  transientnois();
  m_speech.Porcess(m_errSmooth.GetFreqSmoothed(), m_noiseEst.GetNoise(), m_noiseEst.Residual().data());
  m_errSmooth.CQSpread(m_speech.GetGain(), m_gain.data());
}

float CNoiseRedu::Window(int i, float step) {
  return static_cast<float>(1.0 / (1.66015625 - 1.625 * std::cos(i * static_cast<double>(step) * M_PI) + 1e-26));
}

// Both smoothers share N and fs, so echo band b covers the same bins as noise band b.
void CNoiseRedu::transientnois() {
  std::vector<float>& residual = m_noiseEst.Residual();
  const float* echo = m_echoSmooth.GetFreqSmoothed();
  for (int b = 0; b < m_K && static_cast<size_t>(b) < residual.size(); ++b)
    residual[static_cast<size_t>(b)] = m_data.dtdWeight * echo[b];
}

// Replaces the gains of Process, so that NoisePwr_allband measures the noise left by the gains the
// caller really chose.
void CNoiseRedu::ReUpdateGain(const float* gains) {
  if (gains != nullptr) std::memcpy(m_gain.data(), gains, static_cast<size_t>(m_n) * sizeof(float));
}

// Call it after ReUpdateGain. It refreshes the per-bin noise, then sums it with the de-emphasis
// weights from bin 1 up, before and after the squared gains.
float CNoiseRedu::NoisePwr_allband(float* noisePower) {
  m_errSmooth.CQSpread(m_noiseEst.GetNoise(), m_noisePerBin.data());
  if (m_N < 4) {
    if (noisePower != nullptr) *noisePower = 0.0f;
    return -260.0f;
  }
  float before = 0.0f, after = 0.0f;
  for (int i = 1; i < m_n; ++i) {
    const auto k = static_cast<size_t>(i);
    before += m_w[k] * m_noisePerBin[k];
    after += m_w[k] * m_noisePerBin[k] * m_gain[k] * m_gain[k];
  }
  if (noisePower != nullptr) *noisePower = 0.03125f * before;
  after *= 0.03125f;
  // Avoids the logarithm of zero; -260 dB is the level of kTiny itself.
  return after > kTiny ? 10.0f * std::log10(after) : -260.0f;
}
