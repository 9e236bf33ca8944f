/*
 * Each subband's echo is estimated by two complex filters over the same far-end history: an
 * adaptive one updated by a second-order affine projection, and a fixed one that changes only when
 * taps are copied, shifted or cleared. For each frame, CSubbandAdap advances a slow measurement of
 * the echo decay, refreshes the tap weights, runs the filters, and then compares smoothed error
 * magnitudes per group to pick a copy or reset and to crossfade the two errors. The decay is
 * measured on the fixed filter and shapes the adaptive filter's steps, so the two classes feed
 * each other.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_subband_adap.h"

#include <algorithm>
#include <cmath>

using tndaec::cfloat;

namespace {

cfloat Bin(const float* spectrum, int offset, int i) {
  return {spectrum[offset + 2 * i], spectrum[offset + 2 * i + 1]};
}

float L1(cfloat z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

}  // namespace

// ---- The filters of all subbands

CAdapFilterGroup::CAdapFilterGroup(const int* taps, int subbands)
    : m_subbands(subbands), m_taps(taps, taps + subbands), m_sub(size_t(subbands)) {
  // Filter lengths differ by subband, so all lines lie end to end in flat arrays found through
  // offsets. A line has L + 1 entries because the projection also needs the previous frame's input
  // vector, which is the same line read from index 1; Q holds products of neighbours and needs
  // only L.
  size_t line = 0, q = 0;
  for (int L : m_taps) {
    m_lineOff.push_back(line);
    m_qOff.push_back(q);
    line += size_t(L) + 1;
    q += size_t(L);
  }
  m_X.assign(line, {0, 0});
  m_A.assign(line, {0, 0});
  m_F.assign(line, {0, 0});
  m_P.assign(line, 0);
  m_v.assign(line, 0);
  m_Q.assign(q, {0, 0});
}

// Builds the 2x2 weighted correlation of the current and previous input vectors: R0 and R1 are
// their energies, R their cross term. The products come ready-made from P and Q, so those must
// shift in step with X. delta on the diagonal keeps the system solvable when the input is near
// zero.
void CAdapFilterGroup::Correlate(int i) {
  const int L = m_taps[size_t(i)];
  const cfloat* x = &m_X[m_lineOff[size_t(i)]];
  const float* p = &m_P[m_lineOff[size_t(i)]];
  const float* v = &m_v[m_lineOff[size_t(i)]];
  const cfloat* q = &m_Q[m_qOff[size_t(i)]];
  (void)x;
  Sub& s = m_sub[size_t(i)];
  float r0 = 0, r1 = 0;
  cfloat r{0, 0};
  for (int j = 0; j < L; ++j) {
    r0 += v[j] * p[j];
    r1 += v[j] * p[j + 1];
    r += v[j] * q[j];
  }
  s.R0 = r0 + s.delta;
  s.R1 = r1 + s.delta;
  s.R = r;
}

void CAdapFilterGroup::process(const float* far, const float* mic, cfloat* adaptiveErr, cfloat* fixedErr, int adapt,
                               int offset) {
  for (int i = 0; i < m_subbands; ++i) {
    Sub& s = m_sub[size_t(i)];
    const int L = m_taps[size_t(i)];
    const cfloat X = Bin(far, offset, i), D = Bin(mic, offset, i);
    // This must run before ea is overwritten, as it follows the last frame's error: a steady error
    // settles at 0.2 |ea|^2, within the limits.
    s.delta = std::clamp(0.97f * s.delta + 0.03f * 0.2f * std::norm(s.ea), m_deltaMin, m_deltaMax);
    cfloat* x = &m_X[m_lineOff[size_t(i)]];
    float* p = &m_P[m_lineOff[size_t(i)]];
    cfloat* q = &m_Q[m_qOff[size_t(i)]];
    // The ranges overlap towards higher indices, so they are moved from the end. Afterwards x[1]
    // is the previous frame's input, which q[0] needs.
    std::move_backward(x, x + L, x + L + 1);
    std::move_backward(p, p + L, p + L + 1);
    std::move_backward(q, q + L - 1, q + L);
    x[0] = X;
    p[0] = std::norm(X);
    q[0] = X * std::conj(x[1]);
    Correlate(i);
    // The coefficient of the newest input vector is not yet in the taps when a frame ends. It
    // waits in s.c, and this term adds its effect to the output.
    s.correction = m_mu * s.c * s.R;
    const cfloat* A = &m_A[m_lineOff[size_t(i)]];
    const cfloat* F = &m_F[m_lineOff[size_t(i)]];
    cfloat ya{0, 0}, yf{0, 0};
    for (int j = 0; j < L; ++j) {
      ya += A[j] * x[j];
      yf += F[j] * x[j];
    }
    s.ya = ya + s.correction;
    s.yf = yf;
    s.eaPrev = s.ea;
    s.ea = D - s.ya;
    s.ef = D - s.yf;
  }
  bool update;
  if (adapt == 1) {
    m_hold = 20;
    update = true;
  } else {
    // Adaptation goes on for 19 more frames after far-end activity ends, as the count runs from 20
    // down to 2.
    update = m_hold >= 2;
    --m_hold;
    if (m_hold < 0) m_hold = 0;
  }
  if (update) Update(0, m_subbands);
  for (int i = 0; i < m_subbands; ++i) {
    adaptiveErr[i] = m_sub[size_t(i)].ea;
    fixedErr[i] = m_sub[size_t(i)].ef;
  }
}

// Solves the 2x2 system for the right-hand side (ea, 0). The share of the previous vector joins
// the coefficient waiting in s.c and goes into the taps; the share of the current vector becomes
// the new s.c. With R0 = R1 = 2, R = 1 and ea = 3, det is 3, the shares are -1 and 2.
void CAdapFilterGroup::Update(int first, int end) {
  ++m_updates;
  for (int i = first; i < end; ++i) {
    Sub& s = m_sub[size_t(i)];
    const int L = m_taps[size_t(i)];
    const float det = s.R0 * s.R1 - std::norm(s.R);
    // A zero, infinite or NaN determinant skips the subband, leaving its taps and s.c as they
    // were.
    if (!(det != 0) || !std::isfinite(det)) continue;
    const float t = 1.0f / det;
    const cfloat c1 = s.c - std::conj(s.R) * s.ea * t;
    s.c = s.R1 * s.ea * t;
    cfloat* A = &m_A[m_lineOff[size_t(i)]];
    const cfloat* x = &m_X[m_lineOff[size_t(i)]];
    const float* v = &m_v[m_lineOff[size_t(i)]];
    for (int k = 0; k < L; ++k) A[k] += v[k] * c1 * std::conj(x[k + 1]);
  }
}

// Code 1 copies the adaptive filter to the fixed one, -1 copies it back, and -3 clears the
// adaptive filter so that its error becomes the microphone bin itself. Other codes do nothing.
void CAdapFilterGroup::reset_process(int first, int end, int code, const float* mic, int offset) {
  if (code != 1 && code != -1 && code != -3) return;
  for (int i = first; i < end; ++i) {
    Sub& s = m_sub[size_t(i)];
    const int L = m_taps[size_t(i)];
    cfloat* A = &m_A[m_lineOff[size_t(i)]];
    cfloat* F = &m_F[m_lineOff[size_t(i)]];
    const cfloat* x = &m_X[m_lineOff[size_t(i)]];
    const float* v = &m_v[m_lineOff[size_t(i)]];
    if (code == 1) {
      for (int k = 0; k < L; ++k) F[k] = A[k] + m_mu * v[k] * s.c * std::conj(x[k + 1]);
      // The last tap is copied apart from the loop because x[k + 1] already reaches the end of the
      // line at k = L - 1.
      F[L] = A[L];
      s.ef = s.ea;
      s.yf = s.ya;
    } else if (code == -1) {
      for (int k = 0; k < L; ++k) A[k] = F[k] + m_mu * v[k] * s.c * std::conj(x[k + 1]);
      A[L] = F[L];
      s.ea = s.ef;
      s.ya = s.yf;
      s.c = {0, 0};
    } else {
      std::fill(A, A + L + 1, cfloat{0, 0});
      s.c = {0, 0};
      s.ya = {0, 0};
      s.ea = Bin(mic, offset, i);
    }
  }
  if (code != 1) Update(first, end);
}

float CAdapFilterGroup::GetMaxAdW(float* peaks) {
  float best = 0;
  for (int i = 0; i < m_subbands; ++i) {
    const cfloat* A = &m_A[m_lineOff[size_t(i)]];
    float m = 0;
    for (int k = 0; k <= m_taps[size_t(i)]; ++k) m = std::max(m, std::norm(A[k]));
    m_sub[size_t(i)].maxTap = m;
    if (peaks != nullptr) peaks[i] = m;
    best = std::max(best, m);
  }
  return best;
}

// The first m weights follow the profile and later ones shrink by d per tap, so m must be at least
// 1 for v[t - 1] to exist. N scales the weights to an average of 1 when it was computed for this
// profile, decay and length.
void CAdapFilterGroup::UpdateDecay(int i, int m, const float* profile, float d, float N) {
  const int L = m_taps[size_t(i)];
  float* v = &m_v[m_lineOff[size_t(i)]];
  for (int t = 0; t < L; ++t) v[t] = t < m ? N * profile[t] : v[t - 1] * d;
  v[L] = 0;
  m_sub[size_t(i)].attack = m;
}

void CAdapFilterGroup::ClearSubband(int i) {
  const size_t a = m_lineOff[size_t(i)], n = size_t(m_taps[size_t(i)]) + 1;
  std::fill_n(m_X.begin() + ptrdiff_t(a), n, cfloat{0, 0});
  std::fill_n(m_A.begin() + ptrdiff_t(a), n, cfloat{0, 0});
  std::fill_n(m_F.begin() + ptrdiff_t(a), n, cfloat{0, 0});
  std::fill_n(m_P.begin() + ptrdiff_t(a), n, 0.0f);
  std::fill_n(m_Q.begin() + ptrdiff_t(m_qOff[size_t(i)]), n - 1, cfloat{0, 0});
}

void CAdapFilterGroup::Resetfilter(int first, int end) {
  for (int i = first; i < end; ++i) {
    const size_t a = m_lineOff[size_t(i)], n = size_t(m_taps[size_t(i)]) + 1;
    std::fill_n(m_A.begin() + ptrdiff_t(a), n, cfloat{0, 0});
    std::fill_n(m_F.begin() + ptrdiff_t(a), n, cfloat{0, 0});
    m_sub[size_t(i)].c = {0, 0};
  }
}

// Shifts in one frame without filtering or adapting, keeping P and Q consistent with X, since
// Correlate relies on them without checking.
void CAdapFilterGroup::MoveLineForward(const float* spectrum, int offset) {
  for (int i = 0; i < m_subbands; ++i) {
    const int L = m_taps[size_t(i)];
    cfloat* x = &m_X[m_lineOff[size_t(i)]];
    float* p = &m_P[m_lineOff[size_t(i)]];
    cfloat* q = &m_Q[m_qOff[size_t(i)]];
    std::move_backward(x, x + L, x + L + 1);
    std::move_backward(p, p + L, p + L + 1);
    std::move_backward(q, q + L - 1, q + L);
    x[0] = Bin(spectrum, offset, i);
    p[0] = std::norm(x[0]);
    q[0] = x[0] * std::conj(x[1]);
  }
}

// Moves both filters n taps towards longer delay; the last n taps drop out and zeros enter in
// front. A shift of L or more clears the subband, including its far-end history.
void CAdapFilterGroup::MoveTapsForward(int n) {
  if (n <= 0) return;
  for (int i = 0; i < m_subbands; ++i) {
    const int L = m_taps[size_t(i)];
    if (n >= L) {
      ClearSubband(i);
      continue;
    }
    for (cfloat* w : {&m_A[m_lineOff[size_t(i)]], &m_F[m_lineOff[size_t(i)]]}) {
      std::move_backward(w, w + L + 1 - n, w + L + 1);
      std::fill(w, w + n, cfloat{0, 0});
    }
  }
}

// The reverse of MoveLineForward: the newest entry is dropped and the given spectrum enters at the
// oldest end, so it must be the frame just before the oldest one held.
void CAdapFilterGroup::MoveLineBackward(const float* spectrum, int offset) {
  for (int i = 0; i < m_subbands; ++i) {
    const int L = m_taps[size_t(i)];
    cfloat* x = &m_X[m_lineOff[size_t(i)]];
    float* p = &m_P[m_lineOff[size_t(i)]];
    cfloat* q = &m_Q[m_qOff[size_t(i)]];
    std::move(x + 1, x + L + 1, x);
    std::move(p + 1, p + L + 1, p);
    std::move(q + 1, q + L, q);
    x[L] = Bin(spectrum, offset, i);
    p[L] = std::norm(x[L]);
    q[L - 1] = x[L - 1] * std::conj(x[L]);
  }
}

void CAdapFilterGroup::MoveTapsBackward(int n) {
  if (n <= 0) return;
  for (int i = 0; i < m_subbands; ++i) {
    const int L = m_taps[size_t(i)];
    if (n >= L) {
      ClearSubband(i);
      continue;
    }
    for (cfloat* w : {&m_A[m_lineOff[size_t(i)]], &m_F[m_lineOff[size_t(i)]]}) {
      std::move(w + n, w + L + 1, w);
      std::fill(w + L + 1 - n, w + L + 1, cfloat{0, 0});
    }
  }
}

// ---- The bank

namespace {

int SubbandsFor(int fs) { return fs == 48000 ? 320 : 120; }

std::vector<int> GroupsFor(int fs) {
  if (fs == 48000) return std::vector<int>(std::begin(tndaec::group48), std::end(tndaec::group48));
  return std::vector<int>(std::begin(tndaec::group16), std::end(tndaec::group16));
}

}  // namespace

CSubbandAdap::CSubbandAdap(int fs)
    : m_subbands(SubbandsFor(fs)),
      m_boundary(fs == 48000 ? 152 : 112),
      m_groups(GroupsFor(fs)),
      m_filters(tndaec::FILTLEN_TAPS48, SubbandsFor(fs)),
      m_gMic(m_groups.size(), 0),
      m_gA(m_groups.size(), 0),
      m_gF(m_groups.size(), 0),
      m_mix(m_groups.size(), 0),
      m_code(m_groups.size(), 0),
      m_ea(size_t(m_subbands)),
      m_ef(size_t(m_subbands)),
      m_decay(tndaec::DECAY_DEFAULT, tndaec::DECAY_DEFAULT + m_subbands),
      m_decayDefault(m_decay),
      m_norm(size_t(m_subbands), 0),
      m_tapAccum(64, 0) {
  std::copy(std::begin(tndaec::DECAY_ATTACK_TAPS_DEFAULT), std::end(tndaec::DECAY_ATTACK_TAPS_DEFAULT), m_attack);
  std::copy(std::begin(tndaec::DECAY_ATTACK_TAPS_DEFAULT), std::end(tndaec::DECAY_ATTACK_TAPS_DEFAULT), m_attackPrev);
  for (int t = 0; t < 7; ++t) m_attackSum += m_attack[t];
  m_attackSumPrev = m_attackSum;
  for (int i = 0; i < m_subbands; ++i) {
    const int L = tndaec::FILTLEN_TAPS48[i];
    const double d = m_decay[size_t(i)];
    double sum = 0;
    for (int t = 0; t <= 6; ++t) sum += m_attack[t];
    for (int k = 7; k <= L - 1; ++k) sum += m_attack[6] * std::pow(d, k - 6);
    // Scaling by L over the sum makes the weights average 1, so the shape of the profile does not
    // change the overall step size.
    m_norm[size_t(i)] = float(L / sum);
    m_filters.UpdateDecay(i, m_attackLen, m_attack, m_decay[size_t(i)], m_norm[size_t(i)]);
  }
}

// Compares the group's smoothed microphone, adaptive and fixed error levels, returns the code for
// reset_process and moves the mix c, where 0 means the adaptive error and 1 the fixed one. Steps
// of 1/8 make a crossfade of about eight frames. m_g is shared by all groups and recovers towards
// 1 on each call.
int CSubbandAdap::findbest_APA(int j, const aecdata& data) {
  m_g = 0.75f * m_g + 0.25f;
  float& gm = m_gMic[size_t(j)];
  float& ga = m_gA[size_t(j)];
  float& gf = m_gF[size_t(j)];
  float& c = m_mix[size_t(j)];
  if (ga > (4.0f / 3.0f) * gm) {
    if (data.farVad == 1) m_g = 1 - 0.75f * data.dtdWeight;
    if (gm > gf) {
      c = 1;
    } else if (c < 0.875f) {
      c += 0.125f;
    }
    // Levels are made equal along with the filters; otherwise the slow averages would keep asking
    // for the same action.
    ga = gm;
    return -3;
  }
  if (gf > ga) {
    c = c <= 0.125f ? 0 : c - 0.125f;
    // The worse the adaptive filter does against the microphone, the larger the lead it needs.
    // With gm = 10 and ga = 4 the factor is 0.8, so gf must exceed 5; with ga = 9 it is 0.55 and
    // gf must exceed about 16.4.
    const float ratio = gm > 0 ? 1 - 0.5f * ga / gm : 1;
    if (ga < std::min(0.875f, ratio) * gf) {
      gf = ga;
      return 1;
    }
    return 0;
  }
  if (c < 0.875f) {
    c += 0.125f;
  } else {
    c = 1;
  }
  if (ga > (4.0f / 3.0f) * gf) {
    ga = gf;
    return -1;
  }
  return 0;
}

// Sums tap powers in two windows eight taps apart for the decay estimate, and tap magnitudes for
// the attack profile. The magnitudes build up over the whole sweep, while the powers are cleared
// after each block of eight subbands.
void CSubbandAdap::Update_decay_power(int i) {
  const cfloat* F = m_filters.fixed(i);
  const int L = m_filters.taps(i);
  for (int k = 0; k < L; ++k) {
    const float mag = std::abs(F[k]);
    if (mag != 0) m_tapAccum[size_t(k)] += mag;
    const float pw = std::norm(F[k]);
    if (k >= 4 && k < 12) m_pow1 += pw;
    if (k >= 12 && k < 20) m_pow2 += pw;
  }
}

void CSubbandAdap::Update_dacay_taps(int i) {
  float d;
  if (m_pow1 <= 1e-26f) {
    d = m_decayDefault[size_t(i)];
  } else {
    const float b = std::clamp(m_pow2 / m_pow1, 0.0100225955f, 0.7772652f);
    // Amplitude falling by d per tap makes power fall by d^16 over eight taps, so d is the 16th
    // root of the ratio: 0.028 gives about 0.8. The limits on b keep d between 0.75 and 0.984, so
    // d - 1 below is not zero. A Newton step then refines the root.
    d = std::sqrt(std::sqrt(std::sqrt(std::sqrt(b))));
    d = d - (std::pow(d, 16.0f) - b) / (16 * std::pow(d, 15.0f));
  }
  const int m = m_attackLen;
  const float am = m_attack[m - 1];
  const int L = m_filters.taps(i);
  const float n = float(L) / (m_attackSum + am * (std::pow(d, float(L - m + 1)) - d) / (d - 1));
  for (int k = std::max(0, i - 7); k <= i; ++k) {
    m_decay[size_t(k)] = d;
    m_norm[size_t(k)] = n;
  }
  m_pow1 = m_pow2 = 0;
}

void CSubbandAdap::Updae_upperband() {
  const int below = m_boundary - 1;
  for (int i = m_boundary; i < m_subbands; ++i) {
    m_decay[size_t(i)] = m_decay[size_t(below)];
    m_norm[size_t(i)] = m_norm[size_t(below)];
  }
  // The old profile is kept because the subbands' norms were computed with it; process uses it
  // until the new sweep reaches them.
  std::copy(m_attack, m_attack + 10, m_attackPrev);
  m_attackLenPrev = m_attackLen;
  m_attackSumPrev = m_attackSum;
  float profile[10];
  for (int t = 0; t < 10; ++t) profile[t] = std::max(1e-26f, m_tapAccum[size_t(t)]);
  int p = 0;
  for (size_t t = 1; t < m_tapAccum.size(); ++t) {
    if (m_tapAccum[t] > m_tapAccum[size_t(p)]) p = int(t);
  }
  std::fill(m_tapAccum.begin(), m_tapAccum.end(), 0.0f);
  // The peak must be at most 7 so that the profile length p + 3 fits the ten entries.
  if (p < 2 || p > 7) {
    std::copy(std::begin(tndaec::DECAY_ATTACK_TAPS_DEFAULT), std::end(tndaec::DECAY_ATTACK_TAPS_DEFAULT), profile);
    p = 2;
  }
  const float floor = 0.001f * profile[p];
  // Before the peak the profile may not rise away from it, nor drop below a tenth of its
  // neighbour. With a peak of 1 at tap 3, values 0.5 and 0.02 at taps 1 and 2 both become 0.1.
  for (int t = p - 1; t >= 0; --t) profile[t] = std::clamp(profile[t], std::max(floor, 0.1f * profile[t + 1]), profile[t + 1]);
  for (int t = p + 1; t <= p + 2 && t < 10; ++t) profile[t] = std::max(profile[t], std::max(floor, 0.1f * profile[t - 1]));
  std::copy(profile, profile + 10, m_attack);
  m_attackLen = p + 3;
  m_attackSum = 0;
  for (int t = 0; t <= p + 2; ++t) m_attackSum += m_attack[t];
}

// Does one small step per call to spread the cost. A block of eight subbands takes eight measuring
// calls and one that sets their decay; after the last block below m_boundary, the cursor goes to
// -1 for the upper band. A boundary of 112 gives 14 * 9 + 1 = 127 calls per sweep.
void CSubbandAdap::find_decay() {
  const int cursor = m_cursor;
  if (cursor >= 0 && m_phase == 0) {
    Update_decay_power(cursor);
  } else if (cursor >= 0) {
    Update_dacay_taps(cursor);
  } else {
    Updae_upperband();
  }
  const int n = cursor + 1;
  if (m_phase == 0) {
    if (n % 8 != 0) {
      m_cursor = n;
    } else {
      m_phase = 1;
    }
  } else if (n == m_boundary) {
    m_cursor = -1;
  } else {
    m_phase = 0;
    m_cursor = n;
  }
}

int CSubbandAdap::process(const float* far, const float* mic, float* err, float* echo, int offset, aecdata& data) {
  bool stepped = false;
  int s = 0;
  for (size_t j = 0; j < m_groups.size(); ++j) {
    const int e = s + m_groups[j];
    if (!stepped && ((m_cursor >= s && m_cursor < e) || (m_cursor == -1 && j == 0))) {
      find_decay();
      stepped = true;
    }
    const int c = m_cursor;
    if (c >= 0 && (c % 8 == 0 || c == 1)) {
      // Subbands below this index already have norms for the new profile; the others must keep the
      // previous profile, or norm and profile would not match.
      const int done = c / 8 * 8;
      for (int i = s; i < e; ++i) {
        if (i < done) {
          m_filters.UpdateDecay(i, m_attackLen, m_attack, m_decay[size_t(i)], m_norm[size_t(i)]);
        } else {
          m_filters.UpdateDecay(i, m_attackLenPrev, m_attackPrev, m_decay[size_t(i)], m_norm[size_t(i)]);
        }
      }
    }
    s = e;
  }
  m_filters.process(far, mic, m_ea.data(), m_ef.data(), data.farVad, offset);
  int result = 0;
  s = 0;
  for (size_t j = 0; j < m_groups.size(); ++j) {
    const int e = s + m_groups[j];
    float sm = 0, sa = 0, sf = 0;
    for (int i = s; i < e; ++i) {
      sm += L1(Bin(mic, offset, i));
      sa += L1(m_ea[size_t(i)]);
      sf += L1(m_ef[size_t(i)]);
    }
    m_gMic[j] += (sm - m_gMic[j]) / 16;
    m_gA[j] += (sa - m_gA[j]) / 16;
    m_gF[j] += (sf - m_gF[j]) / 16;
    const int code = findbest_APA(int(j), data);
    m_code[j] = code;
    // m_ea and m_ef were filled before this call, so a reset does not change the errors mixed
    // below for this frame.
    if (code != 0) m_filters.reset_process(s, e, code, mic, offset);
    if (code == 1) result |= 1;
    const float cg = m_mix[j];
    for (int i = s; i < e; ++i) {
      const cfloat mixed = m_g * ((1 - cg) * m_ea[size_t(i)] + cg * m_ef[size_t(i)]);
      const cfloat d = Bin(mic, offset, i);
      // The echo estimate is taken from the mixed error, so err and echo add up to the microphone
      // bin.
      const cfloat ec = d - mixed;
      err[offset + 2 * i] = mixed.real();
      err[offset + 2 * i + 1] = mixed.imag();
      echo[offset + 2 * i] = ec.real();
      echo[offset + 2 * i + 1] = ec.imag();
    }
    s = e;
  }
  m_maxTap = m_filters.GetMaxAdW(data.pTapPeak);
  // The root is refreshed only in frames where at least one group copied its adaptive filter to
  // the fixed one.
  if (result & 1) m_maxTapRoot = std::sqrt(m_maxTap);
  return result;
}
