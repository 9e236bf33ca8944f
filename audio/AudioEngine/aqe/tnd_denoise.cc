/*
 * Supplies a denoiser that passes samples through, a residual echo estimate and a band filterbank,
 * which do not call one another. The echo object is initialised, filled by tnd_echo_cpydata and
 * then read by tnd_echo_get_residual, which windows a copy and so leaves the input intact. The
 * filterbank computes its weights once in filterbank_init, and the same weights then serve both
 * for gathering bins into bands and for spreading bands back over bins.
 */
#include "audio/AudioEngine/aqe/tnd_denoise.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Upper edges in Hz, rising; the 31 edges separate 32 bands.
constexpr float kBandEdges[] = {
    56.3646f,   112.8959f,  169.8022f,  227.2965f,  285.5995f,  344.943f,   405.5735f,  467.7563f,
    531.7802f,  597.9625f,  666.6555f,  738.2537f,  813.2024f,  892.0083f,  975.2515f,  1063.6011f,
    1157.8331f, 1258.8514f, 1367.7151f, 1485.6669f, 1614.1698f, 1754.9437f, 1910.0052f, 2081.6997f,
    2272.719f,  2486.0847f, 2725.0696f, 2993.0378f, 3293.1802f, 3628.1931f, 4001.0f};
constexpr int kEdgeCount = static_cast<int>(sizeof kBandEdges / sizeof kBandEdges[0]);

// Allocation failure comes back as a null pointer instead of an exception, which lets the init
// methods answer with an error code.
std::unique_ptr<float[]> ZeroedFloats(size_t n) {
  std::unique_ptr<float[]> p(new (std::nothrow) float[n]);
  if (p) std::memset(p.get(), 0, n * sizeof(float));
  return p;
}

// Zwicker's approximation of the Bark scale; 4000 Hz comes to about 17.26.
float Bark(float f) {
  return static_cast<float>(13.0 * std::atan(0.00076f * f) + 3.5 * std::atan(f * f * 1.7777777e-8f));
}

}  // namespace

int tnd_denoise_init(int, int) { return 0; }

// The caller owns the object and hands it back through DestroyITandorSSAmask. On failure *out is
// not written.
int CreateITandorSSAmask(ITandorSSAmask** out, int level) {
  if (out == nullptr) return 1;
  auto* nr = new (std::nothrow) CTnd_Denoise();
  if (nr == nullptr) return 1;
  tnd_denoise_init(128, 8000);
  nr->SetNRLevel(level);
  *out = nr;
  return 0;
}

int DestroyITandorSSAmask(ITandorSSAmask* nr) {
  if (nr == nullptr) return 1;
  if (auto* d = dynamic_cast<CTnd_Denoise*>(nr)) d->Release();
  else delete nr;
  return 0;
}

int CTnd_echo::tnd_echo_state_init(int n) {
  if (n <= 0) return -1;
  m_n = n;
  m_windowLen = 2 * n;
  const size_t len = static_cast<size_t>(m_windowLen);
  m_windowed = ZeroedFloats(len);
  m_input = ZeroedFloats(len);
  m_spectrum = ZeroedFloats(len);
  m_window = ZeroedFloats(len);
  if (!m_windowed || !m_input || !m_spectrum || !m_window) return -1;
  // Dividing by the full length gives the periodic Hann form: entry 0 is 0 and entry n is exactly
  // the peak of 1.
  for (int i = 0; i < m_windowLen; ++i)
    m_window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / m_windowLen));
  return 0;
}

void CTnd_echo::tnd_echo_cpydata(const short* a, const short* b, const short* c) {
  if (!m_input || a == nullptr || b == nullptr || c == nullptr) return;
  for (int i = 0; i < m_n; ++i) {
    m_input[static_cast<size_t>(i)] = b[i];
    const float d = std::trunc(static_cast<float>(a[i]) - m_level * static_cast<float>(c[i]));
    // Wrapped to 16 bits like a store into a short; the difference of two
    // scaled samples fits in 64 bits.
    const int64_t whole = std::isfinite(d) && std::fabs(d) < 9.0e18f ? static_cast<int64_t>(d) : 0;
    // A difference of 40000 is stored as -25536. A level that makes the difference infinite or not
    // a number stores 0, since converting such a float to an integer is undefined.
    const auto wrapped = static_cast<int16_t>(static_cast<uint16_t>(whole & 0xffff));
    m_input[static_cast<size_t>(m_n + i)] = wrapped;
  }
}

// out needs n + 1 entries. Before initialisation it is left unwritten, though the return value is
// still m_n.
int CTnd_echo::tnd_echo_get_residual(float* out) {
  if (!m_input || out == nullptr) return m_n;
  float* buf = m_windowed.get();
  for (int i = 0; i < m_windowLen; ++i)
    buf[static_cast<size_t>(i)] = m_input[static_cast<size_t>(i)] * m_window[static_cast<size_t>(i)];
  // frdft has an empty body, so buf still holds the windowed samples when the packed layout below
  // is applied to it.
  m_fft.frdft(m_windowLen, static_cast<float>(std::cos(kPi / m_windowLen)),
              static_cast<float>(std::sin(kPi / m_windowLen)), buf);
  const float scale = 1.0f / static_cast<float>(m_windowLen);
  float* spec = m_spectrum.get();
  for (int i = 0; i < m_windowLen; ++i) spec[i] = buf[i] * scale;
  // Packed real spectrum: [0] bin 0, [1] bin n, then re/im of bins 1 .. n-1.
  out[0] = std::trunc(spec[0] * spec[0]);
  out[m_n] = std::trunc(spec[1] * spec[1]);
  for (int k = 1; k < m_n; ++k) {
    const float re = spec[2 * k], im = spec[2 * k + 1];
    // Truncation turns any power below 1 into 0.
    out[k] = std::trunc(re * re + im * im);
  }
  return m_n;
}

// The old weights and counts go first, so after a failure m_bins is 0 and the compute methods find
// no bins to walk.
int CTnd_filterbank::filterbank_init(int banks, float sampleRate, int bins) {
  std::memset(m_bandCount, 0, sizeof m_bandCount);
  m_left.reset();
  m_right.reset();
  m_banks = banks;
  m_bins = 0;
  if (bins <= 0 || banks < 2) return -2;
  m_left = ZeroedFloats(static_cast<size_t>(bins));
  m_right = ZeroedFloats(static_cast<size_t>(bins));
  if (!m_left || !m_right) return -2;
  m_bins = bins;
  const float maxBark = Bark(sampleRate / 2);
  // The banks are the ends of banks - 1 equal Bark intervals.
  const float step = maxBark / static_cast<float>(banks - 1);
  int band = 0;
  for (int i = 0; i < bins; ++i) {
    const float f = static_cast<float>(i) * sampleRate / (2.0f * static_cast<float>(bins));
    // Moves up at most one band per bin, so bins have to be narrower than the bands for the counts
    // to follow the edges. At 8000 Hz with 128 bins the spacing is 31.25 Hz, and band 0 gets bins
    // 0 and 1. The limit keeps band at 31 or less.
    if (band < kEdgeCount && f >= kBandEdges[band]) ++band;
    ++m_bandCount[band];
    const float bark = Bark(f);
    if (bark > maxBark) break;
    const float id = std::floor(bark / step);
    // The position within the interval splits the bin: 1.5 steps up gives 0.5 to each side. Left
    // and right add up to 1.
    const float frac = id > static_cast<float>(banks - 2) ? 1.0f : (bark - id * step) / step;
    m_left[static_cast<size_t>(i)] = 1.0f - frac;
    m_right[static_cast<size_t>(i)] = frac;
  }
  return 0;
}

// Bins are taken in order, as many per band as filterbank_init counted. A power of 10 with a right
// weight of 0.25 puts 7.5 in its own band and 2.5 in the next.
void CTnd_filterbank::filterbank_compute_bank32(const float* ps, float* bank) const {
  if (ps == nullptr || bank == nullptr) return;
  std::memset(bank, 0, kBands * sizeof(float));
  int k = 0;
  for (int i = 0; i < kBands; ++i) {
    for (int j = 0; j < m_bandCount[i] && k < m_bins; ++j, ++k) {
      bank[i] += m_left[static_cast<size_t>(k)] * ps[k];
      if (i + 1 < kBands) bank[i + 1] += m_right[static_cast<size_t>(k)] * ps[k];
    }
  }
}

void CTnd_filterbank::filterbank_compute_psd16(const float* bank, float* psd) const {
  if (bank == nullptr || psd == nullptr) return;
  int k = 0;
  for (int i = 0; i < kBands; ++i) {
    const float next = i + 1 < kBands ? bank[i + 1] : 0.0f;
    for (int j = 0; j < m_bandCount[i] && k < m_bins; ++j, ++k)
      psd[k] = m_left[static_cast<size_t>(k)] * bank[i] + m_right[static_cast<size_t>(k)] * next;
  }
}
