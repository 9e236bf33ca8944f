/*
 * Turns frames into packed spectra and back with long prototype windows. Analysis weights a
 * history ring, folds it to N points and transforms it; synthesis repeats the inverse transform
 * under its own window and overlap-adds it. Both keep a ring position between calls, so frames
 * must arrive in order, with one instance per signal.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_filter_bank.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioEngine/aqe/aec/tnd_fft.h"

namespace {
constexpr int kAnalysisTaps = 4608;
constexpr int kSynthesisTaps = 3360;
constexpr int kSynthesisRows = 480;
constexpr int kSynthesisColumns = 7;

// Step through the 48 kHz tables: 1 at 48 kHz, 3 at 16 kHz. The rate should divide 48000, since
// the division truncates.
int Decimation(int fs) { return std::max(1, 48000 / std::max(1, fs)); }
}  // namespace

CAecBankSizes::CAecBankSizes(int fs, float frameMs, float windowMs, int taps48)
    : m_fs(fs),
      m_R(std::max(1, static_cast<int>(frameMs * static_cast<float>(fs) / 1000.0f))),
      m_N(std::max(2, static_cast<int>(static_cast<float>(fs) * windowMs / 1000.0f))),
      m_q(Decimation(fs)),
      m_K(taps48 / m_q) {}

CAnalysis::CAnalysis(int fs, float frameMs, float windowMs) : CAecBankSizes(fs, frameMs, windowMs, kAnalysisTaps) {
  // Stored twice so that a read of K coefficients can start anywhere from 1 to K without wrapping.
  m_h.resize(2 * static_cast<size_t>(m_K));
  // Makes up for the skipped taps: at 16 kHz every third is used and the scale is 768 / 256 = 3.
  const float scale = 768.0f / static_cast<float>(m_N);
  for (int t = 0; t < m_K; ++t) {
    const float c = scale * ANALYSIS_FILTER_ASYMD1536_TAPS_48[t * m_q];
    m_h[static_cast<size_t>(t)] = c;
    m_h[static_cast<size_t>(t + m_K)] = c;
  }
  m_history.assign(static_cast<size_t>(m_K), 0.0f);
  m_fold.assign(static_cast<size_t>(m_N), 0.0f);
  m_scratch.assign(static_cast<size_t>(m_N), 0.0f);
}

void CAnalysis::analyse_process(const float* frame, float* spectrum) {
  if (frame == nullptr || spectrum == nullptr) return;
  for (int i = 0; i < m_R; ++i) {
    m_history[static_cast<size_t>(m_pos)] = frame[i];
    m_pos = (m_pos + 1) % m_K;
  }
  // History slot j holds sample s = j - pos (mod K) counted from the
  // oldest; its coefficient is h[s], read from the doubled table.
  std::fill(m_fold.begin(), m_fold.end(), 0.0f);
  const float* h = m_h.data() + (m_K - m_pos);
  // With K = 1536, N = 256 and pos = 160 this is 1376 mod 256 = 96. The index may run on past the
  // ring's wrap only because K is a multiple of N.
  int k = (m_K - m_pos) % m_N;  // fold index of slot 0
  for (int j = 0; j < m_K; ++j) {
    m_fold[static_cast<size_t>(k)] += h[j] * m_history[static_cast<size_t>(j)];
    if (++k == m_N) k = 0;
  }
  tndFFT(m_fold.data(), m_scratch.data(), m_N);
  std::memcpy(spectrum, m_fold.data(), static_cast<size_t>(m_N) * sizeof(float));
}

void CAnalysis::SetFramShift(int shift) {
  // A shift beyond K would overwrite samples of the same frame in the ring, so values out of range
  // are ignored.
  if (shift >= 1 && shift <= m_K) m_R = shift;
}

CSynthesis::CSynthesis(int fs, float frameMs, float windowMs) : CAecBankSizes(fs, frameMs, windowMs, kSynthesisTaps) {
  m_g.resize(static_cast<size_t>(m_K));
  for (int t = 0; t < m_K; ++t) {
    const int u = t * m_q;
    // The table runs along its 7 columns first: u = 483 is row 3, column 1, so index 22.
    m_g[static_cast<size_t>(t)] =
        static_cast<float>(m_N) *
        SYNTH48_FILTER_ASYMD1536_TAPS[(u % kSynthesisRows) * kSynthesisColumns + u / kSynthesisRows];
  }
  m_acc.assign(static_cast<size_t>(m_K), 0.0f);
  m_re.assign(static_cast<size_t>(m_N), 0.0f);
  m_im.assign(static_cast<size_t>(m_N), 0.0f);
}

void CSynthesis::Synth_process(const float* spectrum, float* frame) {
  if (spectrum == nullptr || frame == nullptr) return;
  const int half = m_N / 2;
  for (int k = 0; k < half; ++k) {
    m_re[static_cast<size_t>(k)] = spectrum[2 * k];
    m_im[static_cast<size_t>(k)] = spectrum[2 * k + 1];
  }
  m_re[static_cast<size_t>(half)] = 0.0f;
  m_im[static_cast<size_t>(half)] = 0.0f;
  // Conjugate symmetry makes the inverse transform real, which is why only m_re is used below.
  for (int k = half + 1; k < m_N; ++k) {
    m_re[static_cast<size_t>(k)] = m_re[static_cast<size_t>(m_N - k)];
    m_im[static_cast<size_t>(k)] = -m_im[static_cast<size_t>(m_N - k)];
  }
  tndInvFFT(m_re.data(), m_im.data(), m_N);
  // These slots went out in the last call. Cleared before the position moves, they become the
  // empty tail of the new window.
  for (int i = 0; i < m_R; ++i) m_acc[static_cast<size_t>((m_pos + i) % m_K)] = 0.0f;
  m_pos = (m_pos + m_R) % m_K;
  int a = m_pos;
  int z = 0;
  for (int t = 0; t < m_K; ++t) {
    m_acc[static_cast<size_t>(a)] += m_g[static_cast<size_t>(t)] * m_re[static_cast<size_t>(z)];
    if (++a == m_K) a = 0;
    if (++z == m_N) z = 0;
  }
  // Later calls start R samples further on, so these sums are complete.
  for (int i = 0; i < m_R; ++i) frame[i] = m_acc[static_cast<size_t>((m_pos + i) % m_K)];
}

void CSynthesis::reset() {
  std::fill(m_acc.begin(), m_acc.end(), 0.0f);
  m_pos = 0;
}
