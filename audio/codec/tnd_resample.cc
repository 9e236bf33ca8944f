#include "audio/codec/tnd_resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

#if defined(__x86_64__) || defined(__i386__)
#define QVX_RESAMPLE_X86 1
#include <emmintrin.h>
#else
#define QVX_RESAMPLE_X86 0
#endif

namespace {
constexpr double kPi = 3.14159265;  // the filter design's own constant
constexpr int kMaxHalfPhases = 320;
constexpr int kSurplus = 128;  // samples a block may compute beyond outCount
constexpr int kMaxTaps = 33;   // order 32
constexpr size_t kKeptFilters = 32;

// Four running sums side by side, so the additions do not wait on each other.
float Dot(const float* s, const float* h, int n) {
  float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    a0 += s[j] * h[j];
    a1 += s[j + 1] * h[j + 1];
    a2 += s[j + 2] * h[j + 2];
    a3 += s[j + 3] * h[j + 3];
  }
  for (; j < n; ++j) a0 += s[j] * h[j];
  return (a0 + a1) + (a2 + a3);
}

// kLanes floats; the baseline build splits each operation in two.
typedef float Lanes __attribute__((vector_size(8 * sizeof(float))));
constexpr int kSideLanes = 8;

// One block's sums. A window that starts before the block reads head, the
// history followed by the block's first samples, at head + taps + start.
struct SumJob {
  const float* in;
  const float* head;
  int taps;
  const int* starts;
  const float* const* filters;
  const int* groups;
  int groupCount;
  int step;
  const int* singles;
  int singleCount;
  float* out;
};

// A group's filter is broadcast against windows one sample apart, lane l
// summing for its own output exactly as Dot does: the same four partial
// sums by tap index, added in the same order, so every output keeps its
// bits. No fused multiply-add: it rounds once where Dot rounds twice.
template <int kTaps>
[[gnu::always_inline]] inline void SumAll(const SumJob& job) {
  const int n = kTaps;
  const auto window = [&job](int k0) { return k0 < 0 ? job.head + job.taps + k0 : job.in + k0; };
  for (int g = 0; g < job.groupCount; ++g) {
    const int i = job.groups[g];
    const float* s = window(job.starts[i]);
    const float* h = job.filters[i];
    Lanes a0 = {}, a1 = {}, a2 = {}, a3 = {};
    int j = 0;
    for (; j + 4 <= n; j += 4) {
      Lanes x0, x1, x2, x3;
      std::memcpy(&x0, s + j, sizeof x0);
      std::memcpy(&x1, s + j + 1, sizeof x1);
      std::memcpy(&x2, s + j + 2, sizeof x2);
      std::memcpy(&x3, s + j + 3, sizeof x3);
      a0 += x0 * h[j];
      a1 += x1 * h[j + 1];
      a2 += x2 * h[j + 2];
      a3 += x3 * h[j + 3];
    }
    for (; j < n; ++j) {
      Lanes x;
      std::memcpy(&x, s + j, sizeof x);
      a0 += x * h[j];
    }
    const Lanes r = (a0 + a1) + (a2 + a3);
    for (int l = 0; l < kSideLanes; ++l) job.out[i + l * job.step] = r[l];
  }
  for (int g = 0; g < job.singleCount; ++g) {
    const int i = job.singles[g];
    job.out[i] = Dot(window(job.starts[i]), job.filters[i], n);
  }
}

// Filters of order 31 and 32: the loops run a known number of times.
void SumBaseline(const SumJob& job) { job.taps == 32 ? SumAll<32>(job) : SumAll<33>(job); }
#if QVX_RESAMPLE_X86
[[gnu::target("avx")]] void SumAvx(const SumJob& job) { job.taps == 32 ? SumAll<32>(job) : SumAll<33>(job); }
#endif

// Clipped, then truncated toward zero.
void ToShorts(const float* in, short* out, int n) {
  int i = 0;
#if QVX_RESAMPLE_X86
  // Within the clip the saturating pack is exact.
  const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + i), lo), hi));
    const __m128i b = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + i + 4), lo), hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<short>(std::clamp(in[i], -32768.0f, 32767.0f));
}
}  // namespace

CtndResample::CtndResample() = default;

CtndResample::CtndResample(int inRate, int outRate)
    : m_inRate(0), m_outRate(0), m_order(0), m_ratio(0.0f), m_taps(0) {
  if (inRate > 0 && outRate > 0) init(inRate, outRate);
}

CtndResample::~CtndResample() = default;

float CtndResample::SinFilterInit(float x, float cutoff, int N) {
  float t = x / static_cast<float>(N);
  t = std::clamp(t, 0.0f, 1.0f);
  const float e = t - 0.5f;
  const float w = static_cast<float>(static_cast<double>(cutoff) * kPi);
  if (std::fabs(e) < 1e-9) return static_cast<float>(w / kPi);
  const float window = static_cast<float>(0.42 - 0.5 * std::cos(static_cast<double>(2.0f * t) * kPi) +
                                          0.08 * std::cos(static_cast<double>(4.0f * t) * kPi));
  const float arg = static_cast<float>(N) * w * e;
  return static_cast<float>(window * std::sin(arg) / (static_cast<double>(N) * kPi * e));
}

void CtndResample::init(int inRate, int outRate) {
  m_inRate = inRate;
  m_outRate = outRate;
  m_halfPhases = std::min(outRate, kMaxHalfPhases);
  m_ratio = static_cast<float>(static_cast<double>(inRate) / static_cast<double>(outRate));
  const double r = m_ratio;
  m_order = std::fabs(r - std::floor(r + 0.5)) < 0.0001 ? 32 : 31;
  m_taps = m_order + 1;
  m_history.assign(static_cast<size_t>(m_taps), 0.0f);
  m_timeOffset = 0.0f;
  m_sideBySide = 0;
  for (Walk& w : m_walks) w.inCount = -1;  // they point into the old tables
  m_phaseTables = Tables(m_halfPhases, m_order, static_cast<float>(std::min(1.0, 1.0 / r)));
}

namespace {
// The phase tables made so far, by filter: half phases, order and the
// cutoff's bits.
struct TableCache {
  std::mutex mu;
  std::map<std::tuple<int, int, uint32_t>, std::shared_ptr<const std::vector<std::vector<float>>>> tables;
};
TableCache& Cache() {
  static TableCache* cache = new TableCache;  // converters may outlive static destruction
  return *cache;
}
}  // namespace

auto CtndResample::Tables(int P, int order, float cutoff) -> std::shared_ptr<const PhaseTables> {
  uint32_t bits;
  std::memcpy(&bits, &cutoff, sizeof bits);
  const std::tuple<int, int, uint32_t> key{P, order, bits};
  TableCache& cache = Cache();
  {
    std::lock_guard<std::mutex> lock(cache.mu);
    if (auto it = cache.tables.find(key); it != cache.tables.end()) return it->second;
  }
  // Built outside the lock: a converter made on another render thread for
  // a kept filter does not wait for this one.
  auto tables = std::make_shared<PhaseTables>(static_cast<size_t>(2 * P + 1), std::vector<float>(static_cast<size_t>(order + 1)));
  for (int i = 0; i <= 2 * P; ++i) {
    const float frac = static_cast<float>((i - P) / (2.0 * P));
    std::vector<float>& h = (*tables)[static_cast<size_t>(i)];
    float sum = 0.0f;
    for (int j = 0; j <= order; ++j) {
      h[static_cast<size_t>(j)] = SinFilterInit(static_cast<float>(j) - frac, cutoff, order);
      sum += h[static_cast<size_t>(j)];
    }
    for (float& c : h) c /= sum;
  }
  // Rates come from codecs and devices, a handful of pairs; whatever goes
  // beyond that is not kept.
  std::lock_guard<std::mutex> lock(cache.mu);
  if (auto it = cache.tables.find(key); it != cache.tables.end()) return it->second;  // built meanwhile
  if (cache.tables.size() < kKeptFilters) cache.tables.emplace(key, tables);
  return tables;
}

void CtndResample::ResetTablesForTesting() {
  TableCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mu);
  cache.tables.clear();
}

bool CtndResample::HasAvx() {
#if QVX_RESAMPLE_X86
  // Initialised here too: a converter may be made before libgcc's own
  // initialiser has run.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return has;
#else
  return false;
#endif
}

void CtndResample::setSumsForTesting(Sums sums) {
  m_sums = sums == Sums::kSideBySideAvx && !HasAvx() ? Sums::kSideBySide : sums;
}

void CtndResample::setPlannedForTesting(bool planned) {
  m_planned = planned;
  for (Walk& w : m_walks) w.inCount = -1;
}

const CtndResample::Walk& CtndResample::WalkFor(int inCount, int outCount) {
  uint32_t bits;
  std::memcpy(&bits, &m_timeOffset, sizeof bits);
  if (m_planned) {
    for (const Walk& w : m_walks) {
      if (w.inCount == inCount && w.outCount == outCount && w.offsetBits == bits) return w;
    }
  }
  Walk& w = m_walks[static_cast<size_t>(m_nextWalk)];
  m_nextWalk = (m_nextWalk + 1) % kWalks;
  w.offsetBits = bits;
  w.inCount = inCount;
  w.outCount = outCount;
  w.starts.clear();
  w.filters.clear();
  const int N = m_order;
  const int half = N / 2;
  const int P = m_halfPhases;
  const int maxCompute = outCount + kSurplus;
  for (int i = 0;; ++i) {
    const float t = static_cast<float>(i) * m_ratio - m_timeOffset;
    const float af = std::floor(t);
    const int a = static_cast<int>(af);
    const float d = (N % 2 != 0) ? static_cast<float>(static_cast<double>(t) - (static_cast<double>(af) + 0.5))
                                 : static_cast<float>(static_cast<double>(t) - static_cast<double>(af));
    const float phase = std::floor(2.0f * d * static_cast<float>(P) + static_cast<float>(P) + 0.5f);
    const int k0 = a - half;
    w.endA = a;
    if (phase < 0.0f || phase > static_cast<float>(2 * P) || k0 + N >= inCount || k0 < -m_taps) break;
    w.starts.push_back(k0);
    w.filters.push_back((*m_phaseTables)[static_cast<size_t>(phase)].data());
    if (static_cast<int>(w.starts.size()) >= maxCompute) break;
  }
  // Outputs a whole input sample apart share a phase when the rates divide.
  const double perSample = 1.0 / static_cast<double>(m_ratio);
  Group(w, perSample >= 0.5 ? static_cast<int>(std::lround(perSample)) : 0);
  return w;
}

void CtndResample::Group(Walk& w, int step) {
  static_assert(kLanes == kSideLanes);
  const int count = static_cast<int>(w.starts.size());
  w.step = step;
  w.groups.clear();
  w.singles.clear();
  std::vector<char>& taken = m_grouped;
  taken.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (taken[static_cast<size_t>(i)]) continue;
    bool fits = step > 0 && i + (kLanes - 1) * step < count;
    for (int l = 1; fits && l < kLanes; ++l) {
      const size_t k = static_cast<size_t>(i + l * step);
      fits = !taken[k] && w.starts[k] == w.starts[static_cast<size_t>(i)] + l &&
             w.filters[k] == w.filters[static_cast<size_t>(i)];
    }
    if (!fits) {
      w.singles.push_back(i);
      continue;
    }
    for (int l = 0; l < kLanes; ++l) taken[static_cast<size_t>(i + l * step)] = 1;
    w.groups.push_back(i);
  }
}

int CtndResample::resample(float* in, int inCount, float* out, int outCount) {
  if (!configured()) return 0;
  if (in == nullptr || out == nullptr || inCount <= 0 || outCount <= 0) return 0;
  const int N = m_order;
  const int half = N / 2;
  const int maxCompute = outCount + kSurplus;
  const Walk* walk = nullptr;
  try {
    if (m_work.size() < static_cast<size_t>(maxCompute)) m_work.resize(static_cast<size_t>(maxCompute));
    walk = &WalkFor(inCount, outCount);
  } catch (const std::bad_alloc&) {
    for (Walk& w : m_walks) w.inCount = -1;
    return 0;
  }

  const int computed = static_cast<int>(walk->starts.size());
  const int endA = walk->endA;
  // Silence in and behind: every sum is zero (between a voice's words).
  const auto zero = [](const float* p, const float* end) {
    return std::all_of(p, end, [](float v) { return v == 0.0f; });
  };
  const bool silent = zero(in, in + inCount) && zero(m_history.data(), m_history.data() + m_history.size());
  if (silent) {
    std::fill(m_work.begin(), m_work.begin() + computed, 0.0f);
  } else {
    // Windows reaching back before the block read the history's tail and
    // the block's head in a row; one sample apart, kLanes of them at most.
    std::array<float, 2 * kMaxTaps + kLanes> head;
    std::copy(m_history.begin(), m_history.end(), head.begin());
    std::copy(in, in + std::min(inCount, m_taps + kLanes), head.begin() + m_taps);
    const float* h = head.data() + m_taps;
    if (m_sums == Sums::kOneByOne) {
      for (int i = 0; i < computed; ++i) {
        const int k0 = walk->starts[static_cast<size_t>(i)];
        m_work[static_cast<size_t>(i)] = Dot(k0 < 0 ? h + k0 : in + k0, walk->filters[static_cast<size_t>(i)], N + 1);
      }
    } else {
      const SumJob job{in,
                       head.data(),
                       m_taps,
                       walk->starts.data(),
                       walk->filters.data(),
                       walk->groups.data(),
                       static_cast<int>(walk->groups.size()),
                       walk->step,
                       walk->singles.data(),
                       static_cast<int>(walk->singles.size()),
                       m_work.data()};
#if QVX_RESAMPLE_X86
      (m_sums == Sums::kSideBySideAvx ? SumAvx : SumBaseline)(job);
#else
      SumBaseline(job);
#endif
      m_sideBySide += static_cast<int64_t>(walk->groups.size()) * kLanes;
    }
  }

  // What the block used up of its input, and the history before that point.
  const int used = std::clamp(endA + N - half, 0, inCount);
  m_timeOffset = m_timeOffset + static_cast<float>(used) - static_cast<float>(computed) * m_ratio;
  if (used < m_taps) {
    std::copy(m_history.begin() + used, m_history.end(), m_history.begin());
    std::copy(in, in + used, m_history.end() - used);
  } else {
    std::copy(in + (used - m_taps), in + used, m_history.begin());
  }

  if (computed >= outCount) {
    std::copy(m_work.begin(), m_work.begin() + outCount, out);
  } else {
    const int lead = outCount - computed;
    std::fill(out, out + lead, 0.0f);
    std::copy(m_work.begin(), m_work.begin() + computed, out + lead);
  }
  return outCount;
}

int CtndResample::resample(short* in, int inCount, short* out, int outCount) {
  if (in == nullptr || out == nullptr || inCount <= 0 || outCount <= 0) return 0;
  if (static_cast<int64_t>(inCount) * m_outRate != static_cast<int64_t>(outCount) * m_inRate) return 0;
  try {
    if (m_inScratch.size() < static_cast<size_t>(inCount)) m_inScratch.resize(static_cast<size_t>(inCount));
    if (m_outScratch.size() < static_cast<size_t>(outCount)) m_outScratch.resize(static_cast<size_t>(outCount));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int i = 0; i < inCount; ++i) m_inScratch[static_cast<size_t>(i)] = static_cast<float>(in[i]);
  const int k = resample(m_inScratch.data(), inCount, m_outScratch.data(), outCount);
  if (k == 0) {
    std::fill(out, out + outCount, static_cast<short>(0));
    return outCount;
  }
  ToShorts(m_outScratch.data(), out, outCount);
  return outCount;
}
