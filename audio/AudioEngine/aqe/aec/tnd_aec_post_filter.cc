/*
 * Combines the noise reducer, an echo suppressor driven by the error-to-microphone ratio, and a
 * spectral shaper into one gain per bin. CPostFilter::Process takes the powers from the frame's
 * spectra, keeps the smaller of the two suppressors' gains, lets CSpecCtrl lower it further and
 * smooths the result into m_G. It then measures the remaining noise and updates the gain floor,
 * the echo limiter and the comfort factor m_phi. These act on the next frame, so state carries
 * from call to call and the order of the steps matters.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_post_filter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTiny = 1e-26f;

float Power(const float* spec, int i) { return spec[2 * i] * spec[2 * i] + spec[2 * i + 1] * spec[2 * i + 1]; }
}  // namespace

// CNLP

CNLP::CNLP(int fs, int N) : m_K(fs == 16000 ? 116 : fs == 48000 ? 320 : 0) {
  // The gains start at 1, so where m_K is 0 or the stage has never run, SelectGain just takes the
  // noise reducer's gain.
  m_gain.assign(static_cast<size_t>(std::max(1, N / 2)), 1.0f);
  // The two bands need bins up to 115.
  if (static_cast<int>(m_gain.size()) <= m_high.last) m_K = 0;
  m_K = std::min(m_K, static_cast<int>(m_gain.size()));
}

// Sets one suppression ratio for the whole band from error over microphone power. Half the power
// left gives 2 * 0.25 = 0.5, and from about 0.71 on the ratio is 1.
void CNLP::UpdateBand(Band& b, const float* errPow, const float* micPow) {
  float sM = 0.0f, sE = 0.0f;
  for (int i = b.first; i <= b.last; ++i) {
    sM += micPow[i];
    sE += errPow[i];
  }
  const float rho = std::max(sE, 0.0f) / (sM > 0.0f ? sM + kTiny : kTiny);
  float c = std::min(2.0f * rho * rho, 1.0f);
  // While the microphone power falls or holds, the ratio moves by just 1% per frame, which carries
  // the suppression through an echo's tail. The test needs the two previous sums, so they are
  // shifted afterwards.
  b.falling = sM <= (b.sum1 + b.sum2) / 2.0f;
  if (b.falling) c = 0.01f * c + 0.99f * b.ratio;
  b.ratio = c;
  b.sum2 = b.sum1;
  b.sum1 = sM;
}

void CNLP::Process(const float* errPow, const float* micPow, const float*) {
  if (errPow == nullptr || micPow == nullptr || m_K == 0) return;
  UpdateBand(m_low, errPow, micPow);
  UpdateBand(m_high, errPow, micPow);
  for (int i = 0; i < m_K; ++i) {
    const float q = errPow[i] / (micPow[i] + kTiny);
    float l = std::min(2.0f * q * q, 1.0f);
    if ((i <= m_low.last && m_low.falling) || (i > m_low.last && m_high.falling))
      l = 0.01f * l + 0.99f * m_gain[static_cast<size_t>(i)];
    m_gain[static_cast<size_t>(i)] = l;
  }
  for (int i = 0; i < m_K; ++i) {
    const float c = i <= m_low.last ? m_low.ratio : m_high.ratio;
    float& g = m_gain[static_cast<size_t>(i)];
    // Ties each bin to its band within a factor of four: a band ratio of 0.1 allows 0.025, or the
    // floor if higher, up to 0.4. The limited gain is also the memory for the next frame.
    const float top = std::min(4.0f * c, 1.0f);
    const float bottom = std::max(c / 4.0f, m_floor);
    if (g > top)
      g = top;
    else if (g < bottom)
      g = bottom;
  }
}

// CSpecCtrl

CSpecCtrl::CSpecCtrl(int N, int fs, float aboveGain)
    : m_N(N), m_n(std::max(1, N / 2)), m_fs(std::max(1, fs)), m_aboveGain(aboveGain) {
  InitSpecCtrl();
}

void CSpecCtrl::InitSpecCtrl() {
  static constexpr int kBandHz[7] = {100, 500, 1000, 2000, 4000, 6000, 8000};
  m_B = m_fs <= 8000 ? 4 : 6;
  // With N = 256 at 16 kHz the edges are 2, 8, 16, 32, 64, 96 and 128.
  for (int k = 0; k <= m_B; ++k)
    m_edge[static_cast<size_t>(k)] = std::min(
        m_n,
        static_cast<int>(static_cast<float>(kBandHz[k]) * static_cast<float>(m_N) / static_cast<float>(m_fs) + 0.5f));
  m_th1 = {0.12f, 0.13f, 0.14f, 0.18f, 0.2f, 0.2f};
  m_th2 = {0.4f, 0.4f, 0.3f, 0.4f, 0.5f, 0.5f};
  m_O.assign(static_cast<size_t>(m_n), 0.0f);
  m_sigma.assign(static_cast<size_t>(m_n), 1.0f);
  m_v.fill(0.0f);
  m_mean.fill(0.0f);
  m_vMean = 0.0f;
}

// Measures per band how much power passes the gains and maps the share to 0 to 1 between two
// thresholds. In band 0 a share of 0.26 gives 0.14 / 0.28 = 0.5.
void CSpecCtrl::UpdateVAD(const float* errPow, const float* gains) {
  float sum = 0.0f;
  for (int b = 0; b < m_B; ++b) {
    const int lo = m_edge[static_cast<size_t>(b)], hi = m_edge[static_cast<size_t>(b + 1)];
    float o = 0.0f, p = 0.0f;
    for (int i = lo; i < hi; ++i) {
      m_O[static_cast<size_t>(i)] = gains[i] * gains[i] * errPow[i];
      o += m_O[static_cast<size_t>(i)];
      p += errPow[i];
    }
    const auto bi = static_cast<size_t>(b);
    m_mean[bi] = hi > lo ? o / static_cast<float>(hi - lo) : 0.0f;
    m_v[bi] = std::clamp((o / (p + kTiny) - m_th1[bi]) / (m_th2[bi] - m_th1[bi]), 0.0f, 1.0f);
    sum += m_v[bi];
  }
  m_vMean = sum / static_cast<float>(m_B);
}

// Bins above their band's mean output get the ratio mean / bin, the others 1; it uses m_O and
// m_mean from UpdateVAD.
void CSpecCtrl::UpdateSpcStru() {
  for (int b = 0; b < m_B; ++b) {
    const float m = m_mean[static_cast<size_t>(b)];
    for (int i = m_edge[static_cast<size_t>(b)]; i < m_edge[static_cast<size_t>(b + 1)]; ++i) {
      const float o = m_O[static_cast<size_t>(i)];
      m_sigma[static_cast<size_t>(i)] = m < o ? m / (o + kTiny) : 1.0f;
    }
  }
}

void CSpecCtrl::UpdateGain(float* gains, float speechProb) {
  // Bins above about 1.67 times the band mean are lowered. One at twice the mean has its gain
  // halved, which leaves a quarter of its power.
  auto treat = [&](int b) {
    for (int i = m_edge[static_cast<size_t>(b)]; i < m_edge[static_cast<size_t>(b + 1)]; ++i)
      if (m_sigma[static_cast<size_t>(i)] < 0.6f) gains[i] *= m_sigma[static_cast<size_t>(i)];
  };
  // The lower bands are spared when the lowest band is open, speech is likely and enough power
  // passes overall; otherwise bands that are clearly open can still be spared.
  if (m_v[0] < 0.7f || speechProb < 0.3f || m_vMean < 0.25f)
    for (int b = 0; b < m_B - 1; ++b)
      if (m_vMean < 0.3f || m_v[static_cast<size_t>(b)] < 0.8f) treat(b);
  treat(m_B - 1);
  // Bins past the last edge get a fixed gain whatever was computed for them, such as bins 128 to
  // 383 with N = 768 at 48 kHz.
  for (int i = m_edge[static_cast<size_t>(m_B)]; i < m_n; ++i) gains[i] = m_aboveGain;
}

void CSpecCtrl::Process(const float* errPow, float* gains, float speechProb) {
  if (errPow == nullptr || gains == nullptr) return;
  UpdateVAD(errPow, gains);
  UpdateSpcStru();
  UpdateGain(gains, speechProb);
}

// CPostFilter

CPostFilter::CPostFilter(int fs, int N) : m_n(std::max(2, N / 2)), m_nlp(fs, N), m_noise(fs, N), m_spec(N, fs, 0.05f) {
  for (std::vector<float>* a : {&m_E, &m_Y, &m_Ebar, &m_Mbar, &m_Ybar, &m_G, &m_S, &m_lambda, &m_w, &m_h})
    a->assign(static_cast<size_t>(m_n), 0.0f);
  Reset();
}

float CPostFilter::Window_Depreenhance(int i, float step) { return CNoiseRedu::Window(i, step); }

// Clears this class's own state; the noise tracker and the suppressor keep their history and just
// receive the new floor. m_lambda restarts at 0, so the gains fade in over the first frames.
void CPostFilter::Reset() {
  m_nlpFactor = 1.0f;
  m_nu = 1e-7f;
  SetGainMin(1e-7f);
  for (std::vector<float>* a : {&m_E, &m_Y, &m_Ebar, &m_Mbar, &m_Ybar, &m_G, &m_S, &m_lambda, &m_w, &m_h})
    std::fill(a->begin(), a->end(), 0.0f);
  std::fill(m_G.begin(), m_G.end(), 1.0f);
  m_win = {0.1f, 0.8f};
  m_lowBins = 0;
  m_L = -100.0f;
  m_phi = 1.0f;
  m_p = 0.0f;
  for (int i = 0; i < m_n; ++i)
    m_w[static_cast<size_t>(i)] = static_cast<float>(1.0 / (1.66015625 - 1.625 * std::cos(M_PI * i / m_n) + 1e-26));
  m_r = 1.0f;
  m_PM = m_PG = m_PF = 0.0f;
  m_taperStart = 80;
  m_taperEnd = 127;
  const int end = std::min(m_n, m_taperEnd);
  // The taper is 1 up to bin 80 and falls along a cosine towards 0.1 at bin 127.
  for (int i = 0; i < m_n; ++i) {
    float h = 0.1f;
    if (i < m_taperStart)
      h = 1.0f;
    else if (i < end)
      h = static_cast<float>(1.0 + 0.9 * std::cos((static_cast<double>(i - m_taperStart) / 47.0 + 1.0) * M_PI / 2.0));
    m_h[static_cast<size_t>(i)] = h;
  }
}

float CPostFilter::AllbandPwr(const float* spectrum, const float* gains) const {
  if (m_n <= 1 || spectrum == nullptr) return 0.0f;
  float s = 0.0f;
  for (int i = 1; i < m_n; ++i) s += m_w[static_cast<size_t>(i)] * (gains ? gains[i] : 1.0f) * Power(spectrum, i);
  return 0.125f * s;
}

void CPostFilter::UpdatePwr(aecdata* d, float alpha) {
  for (int i = 0; i < m_n; ++i) {
    const auto k = static_cast<size_t>(i);
    m_E[k] = d->pErrSpec ? Power(d->pErrSpec, i) : 0.0f;
    m_Y[k] = d->pEchoSpec ? Power(d->pEchoSpec, i) : 0.0f;
    const float mic = d->pMicSpec ? Power(d->pMicSpec, i) : 0.0f;
    m_Ebar[k] = alpha * m_E[k] + (1.0f - alpha) * m_Ebar[k];
    m_Mbar[k] = alpha * mic + (1.0f - alpha) * m_Mbar[k];
    m_Ybar[k] = alpha * m_Y[k] + (1.0f - alpha) * m_Ybar[k];
  }
  // Written after m_Ebar is updated, so just the noise reducer and the shaper see the total in bin
  // 0. It becomes the reducer's first band and enters the sums behind its smoothing factors.
  float total = 0.0f;
  for (int i = 2; i < m_n; ++i) total += m_E[static_cast<size_t>(i)];
  m_E[0] = total;
  float mic = 0.0f, far = 0.0f;
  for (int i = 1; i < m_n; ++i) {
    if (d->pMicSpec) mic += m_w[static_cast<size_t>(i)] * Power(d->pMicSpec, i);
    if (d->pFarSpec) far += m_w[static_cast<size_t>(i)] * Power(d->pFarSpec, i);
  }
  m_PM = 0.7f * m_PM + 0.3f * 0.125f * mic;
  // m_S still holds the previous frame's gains here, because SelectGain runs later.
  m_PG = 0.7f * m_PG + 0.3f * AllbandPwr(d->pErrSpec, m_S.data());
  m_PF = 0.7f * m_PF + 0.3f * 0.125f * far;
  d->farPowWeighted = m_PF;
}

void CPostFilter::SelectGain() {
  const float* nr = m_noise.GetGain();
  const float* nlp = m_nlp.GetGain();
  for (int i = 0; i < m_n; ++i) m_S[static_cast<size_t>(i)] = std::min(nr[i], nlp[i]);
}

void CPostFilter::UpdateGain() {
  // Starting at 1 and stopping before the last bin keeps both neighbours of the smoothing in
  // range; the bins left out get the floor.
  const int low = std::max(1, m_lowBins);
  for (int i = 0; i < std::min(low, m_n); ++i)
    m_G[static_cast<size_t>(i)] = m_gMin * m_phi * m_lambda[static_cast<size_t>(i)];
  for (int i = low; i < m_n - 1; ++i) {
    const auto k = static_cast<size_t>(i);
    const float smoothed = m_win[0] * m_S[k - 1] + m_win[1] * m_S[k] + m_win[0] * m_S[k + 1];
    m_G[k] = 0.2f * m_G[k] + 0.8f * m_phi * m_lambda[k] * smoothed;
  }
  m_G[static_cast<size_t>(m_n - 1)] = m_gMin * m_phi * m_lambda[static_cast<size_t>(m_n - 1)];
}

// Turns the noise power into the gain floor shared by both suppressors. The target is 0.8 up to
// 1e-7, falls to about 0.32 at 1e-6 and 0.1 at 1e-5, then rises again to at most 0.3.
void CPostFilter::SetGainMin(float noisePower) {
  double nu = m_nu;
  // Before the tracker has an estimate its noise is 1e26, and this test keeps such powers out of
  // the average.
  if (static_cast<double>(noisePower) < static_cast<double>(m_n)) nu = 0.75 * nu + 0.25 * noisePower;
  double t;
  if (nu > 1e-5)
    t = std::min(0.3, std::sqrt(nu * 0.01 / 1e-5));
  else if (nu > 1e-7)
    t = std::min(0.8, std::sqrt(1e-7 / nu));
  else
    t = 0.8;
  m_nu = static_cast<float>(nu);
  m_gMin = 0.5f * m_gMin + 0.5f * static_cast<float>(t);
  m_nlp.SetFloor(m_gMin);
  m_noise.Speech().SetMinGain(m_gMin);
}

void CPostFilter::Spe_Limiter(aecdata* d) {
  m_r = (m_PG + 2e-4f) / (m_PM + kTiny);
  const float Q = d->dtdWeight;
  const int v = d->farVad;
  // Without echo the limit closes half its distance to 1 on each frame: 0, 0.5, 0.75.
  if (Q < 0.1f || v == 0) {
    for (float& l : m_lambda) l = 0.5f * l + 0.5f;
    return;
  }
  if (v <= 0) return;
  // Falls from 1 at a far-end power of 0.001 to 0 at 0.03, so a loud far end limits more.
  const float a = 1.0f - (m_PF - 0.001f) / 0.029f;
  const float q = std::clamp(1.0f - 1.2f * Q, 0.005f, 1.0f);
  float e = 1.0f;
  if (a < 0.99f) e = std::max(0.6f, std::min(1.0f, m_PF / (m_PM + kTiny)));
  // With a = 0 and Q = 0.5, q is 0.4 and the target 0.12. When little of the microphone power gets
  // through, the taper lowers the upper bins further.
  const float t = 0.3f * std::max(std::min(a, e), q);
  for (int i = 0; i < m_n; ++i) {
    const auto k = static_cast<size_t>(i);
    m_lambda[k] = 0.5f * m_lambda[k] + 0.5f * t * (m_r > 0.1f ? 1.0f : m_h[k]);
  }
}

void CPostFilter::ResetGain(float g) { std::fill(m_G.begin(), m_G.end(), g); }

void CPostFilter::Process(aecdata* d) {
  if (d == nullptr) return;
  m_lowBins = d->binOffset / 2;
  UpdatePwr(d, 0.25f);
  m_noise.Process(m_E.data(), m_Y.data(), *d);
  if (d->pSwitches != nullptr && d->pSwitches[0] != 0) m_nlp.Process(m_Ebar.data(), m_Mbar.data(), m_Ybar.data());
  SelectGain();
  // m_p is still the previous frame's speech probability; it is renewed below.
  m_spec.Process(m_E.data(), m_S.data(), m_p);
  UpdateGain();
  // Has to precede NoisePwr_allband, which otherwise would use the reducer's own gains.
  m_noise.ReUpdateGain(m_S.data());
  m_p = m_noise.Speech().GetSpeechProb();
  m_L = m_noise.NoisePwr_allband(&m_Pn);
  SetGainMin(m_Pn);
  Spe_Limiter(d);
  // Likely speech lowers the reported level: a probability of 0.5 takes off 10 dB.
  m_L -= 40.0f * m_p * m_p;
  // In audible noise without speech the factor sinks by 1% per frame, reaching 0.5 after about 69
  // frames; otherwise it recovers by half the distance to 1.
  if (m_L > -65.0f && m_L < 0.0f && m_p < 0.08f)
    m_phi = std::max(0.99f * m_phi, 0.5f);
  else
    m_phi = 0.5f * m_phi + 0.5f;
}

// Any pointer may be null. The noise level includes the speech deduction made in Process.
void CPostFilter::UpdateAECinfo(float* meanSnr, float* noiseDb, float* speechLevel, float* gainFloorDb) {
  if (meanSnr) *meanSnr = m_noise.Speech().GetMeanSnr();
  if (noiseDb) *noiseDb = m_L;
  if (speechLevel) *speechLevel = m_p * m_noise.Speech().Update_allbandProb(0.0f, 0.0f);
  if (gainFloorDb) *gainFloorDb = m_Pn > kTiny ? 10.0f * std::log10(m_nu) : -260.0f;
}
