/*
 * Measures capture blocks and conditions them, and offers integer biquad filters and a log table
 * function that stand apart from the class. InitializeSignalAnalysis has to run first, since it
 * builds the conditioner that SignalAnalysis requires. SignalAnalysis then measures each 10 ms
 * part and passes it to the conditioner, leaving its figures in the caller's record.
 * ComputePowerLevel needs no such setup and carries only its smoothed power from call to call.
 */
#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "audio/AudioEngine/aqe/aqe_high_pass.h"
#include "audio/AudioEngine/aqe/pre_pos_ana.h"

namespace {
constexpr float kNoSamples = -12800.0f;
constexpr size_t kInitialBuffer = 1440;
constexpr int kMaxParts = 5;
constexpr float kQuietDb = -80.0f;
constexpr float kFullScale = 32767.0f;
}  // namespace

CTNDSignalAnalysis::CTNDSignalAnalysis() : m_buffer(kInitialBuffer) {}

CTNDSignalAnalysis::~CTNDSignalAnalysis() = default;

void CTNDSignalAnalysis::InitializeSignalAnalysis(CTNDSignalAnalysisstruct* rec, int sampRate) {
  if (rec == nullptr) return;
  // Saved around the memset, which clears the whole record.
  const float aecFactor = rec->aecFactor;
  std::memset(rec, 0, sizeof *rec);
  rec->aecFactor = aecFactor;
  rec->sampRate = sampRate;
  m_pPreAna = std::make_unique<CPrePosAna>(sampRate, 10.0f, 1);
}

float CTNDSignalAnalysis::ComputePowerEnergy(float* x, int n) {
  if (x == nullptr || n <= 0) return kNoSamples;
  // Four lanes, as the vector form sums them.
  float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Up to three trailing samples are left out of the sum but still counted in the divisor: 441
  // samples sum 440, and fewer than four give 0.
  const int whole = 4 * (n / 4);
  for (int i = 0; i < whole; i += 4) {
    for (int j = 0; j < 4; ++j) lane[j] += x[i + j] * x[i + j];
  }
  const float sum = (lane[0] + lane[1]) + (lane[2] + lane[3]);
  return sum / static_cast<float>(n) / kFullScale / kFullScale;
}

float CTNDSignalAnalysis::ComputePowerLevel(float* x, unsigned short n) {
  if (x == nullptr || n == 0) return kNoSamples;
  if (m_buffer.size() < n) {
    try {
      // The larger vector is built before the swap, so a failed allocation leaves the old buffer
      // in place.
      std::vector<float>(n).swap(m_buffer);
    } catch (const std::bad_alloc&) {
      return kNoSamples;
    }
  }
  std::copy(x, x + n, m_buffer.begin());
  const double e = ComputePowerEnergy(m_buffer.data(), n);
  double P = m_power;
  // Rises follow 90% of the new energy at once, while falls take 17.5% per call, or half once the
  // power is down to 0.0001. From 0, an energy of 0.01 gives 0.009, and silence after it gives
  // 0.007425.
  if (e > P) {
    P = (1.0 - 0.9) * P + 0.9 * e;
  } else if (P > 0.0001) {
    P = 0.825 * P + 0.175 * e;
  } else {
    P = 0.5 * P + 0.5 * e;
  }
  m_power = static_cast<float>(P);
  // The small offset keeps the logarithm finite and sets the floor of -10000. A power of 0.009
  // reads about -2046.
  return static_cast<float>(1000.0 * std::log10(P + 1e-10));
}

int CTNDSignalAnalysis::SignalAnalysis(unsigned short nSamples, float* in, float* out,
                                       CTNDSignalAnalysisstruct* rec, int preEmphasis) {
  if (in == nullptr || out == nullptr || rec == nullptr || m_pPreAna == nullptr) return -1;
  // Keeps frame at 1 or more, so the division below is defined.
  if (rec->sampRate < 100) return -1;
  const int frame = rec->sampRate / 100;
  // Samples after the last whole part are neither measured nor written to out. At 48000 Hz, 960
  // samples make two parts of 480.
  const int parts = nSamples / frame;
  if (parts > kMaxParts) return -1;
  int saturated = 0;
  int quiet = 0;
  for (int k = 0; k < parts; ++k) {
    float* part = in + static_cast<size_t>(k) * frame;
    // Level and saturation are taken before preprocess, which alters the part in place.
    const float e = ComputePowerEnergy(part, frame);
    const float level = e > 0.0f ? static_cast<float>(10.0 * std::log10(e)) : -90.0f;
    rec->audioLevel = level;
    saturated += Overflow(part, static_cast<unsigned short>(frame));
    m_pPreAna->m_frameLen = frame;
    m_pPreAna->m_preEmphasis = preEmphasis;
    m_pPreAna->preprocess(part, out + static_cast<size_t>(k) * frame, 1);
    if (level < kQuietDb) ++quiet;
  }
  rec->saturateFig = saturated > 0 ? 1 : 0;
  // With no whole part, 0 equals 0 and the block counts as quiet, while audioLevel keeps its
  // earlier value.
  rec->zeroFig = quiet == parts ? 1 : 0;
  return 0;
}

// Samples near the limit weigh 1 and those at 32000 or beyond weigh 5. For 480 samples the score
// has to pass 38.4, so eight of the heavier ones are enough and seven are not.
int CTNDSignalAnalysis::Overflow(float* x, unsigned short n) {
  if (n == 0 || x == nullptr) return 0;
  int count = 0;
  for (unsigned i = 0; i < n; ++i) {
    const float v = x[i];
    if (v >= 32000.0f || v <= -32000.0f) {
      count += 5;
    } else if (v >= 31000.0f || v <= -31000.0f) {
      count += 1;
    }
  }
  return static_cast<double>(count) / n > 0.08 ? 1 : 0;
}

int CTNDSignalAnalysis::Zero_flag(float level) { return level < kQuietDb ? 1 : 0; }

float CTNDSignalAnalysis::Computepeak(float* x, int n, CTNDSignalAnalysisstruct* rec) {
  if (x == nullptr || rec == nullptr || n <= 0) return 0.0f;
  const int looked = std::min(n, 160);
  int clipped = 0;
  int low = 0;
  float peak = 0.0f;
  for (int i = 0; i < looked; ++i) {
    const float m = std::fabs(x[i]);
    if (m > 25000.0f) ++clipped;
    if (m < 400.0f) ++low;
    peak = std::max(peak, m);
  }
  rec->clipRatio = static_cast<float>(clipped) / static_cast<float>(n);
  rec->lowRatio = static_cast<float>(low) / static_cast<float>(n);
  return peak;
}

void CTNDSignalAnalysis::noiredHPfiltv(float* state, float* x, float* y, short n) {
  if (state == nullptr || x == nullptr || y == nullptr || n <= 0) return;
  aqe::HighPass(state, x, y, n);
}

// Fixed-point filters.

namespace {

// 2 * a * b in 32 bits; the one product that overflows (both -32768) is
// taken as 0x7ffffff.
int32_t DoubledProduct(short a, short b) {
  if (a == -32768 && b == -32768) return 0x7ffffff;
  return 2 * static_cast<int32_t>(a) * static_cast<int32_t>(b);
}

short Wrap16(int32_t v) { return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xffffu)); }

}  // namespace

extern "C" {

// Arguments come as b1, b2, b0 but are stored as b0, b1, b2, the order iircas5 reads. rec needs
// room for nine values.
int bqInit(short* rec, short a1, short a2, short b1, short b2, short b0) {
  if (rec == nullptr) return 0;
  rec[0] = a1;
  rec[1] = a2;
  rec[2] = b0;
  rec[3] = b1;
  rec[4] = b2;
  std::fill(rec + 5, rec + 9, static_cast<short>(0));
  return 0;
}

// Direct form II sections in cascade, each feeding the next. state takes five values per section,
// of which two are used, and carries over between calls so a stream can be split into blocks.
int iircas5(const short* x, const short* coefs, short* y, short* state, unsigned short nSections,
            unsigned short n) {
  if (x == nullptr || coefs == nullptr || y == nullptr || state == nullptr) return 0;
  for (unsigned i = 0; i < n; ++i) {
    short v = x[i];
    for (unsigned s = 0; s < nSections; ++s) {
      const short* c = coefs + 5 * s;
      short* w = state + 5 * s;  // w[0] = w1, w[1] = w2
      const short a1 = c[0], a2 = c[1], b0 = c[2], b1 = c[3], b2 = c[4];
      // Feedback is subtracted, so a1 and a2 keep the signs of the denominator. The doubled
      // product shifted by 16 is a Q15 multiply: 16384 times 1000 gives 500.
      const short wn = Wrap16(static_cast<int32_t>(v) - (DoubledProduct(a1, w[0]) >> 16) -
                              (DoubledProduct(a2, w[1]) >> 16));
      const uint32_t b0term = static_cast<uint32_t>(DoubledProduct(b0, wn)) & 0xffff0000u;
      const uint32_t b1term = static_cast<uint32_t>(DoubledProduct(b1, w[0]));
      // Added as unsigned, so an overflow wraps instead of being undefined.
      const int32_t sum = static_cast<int32_t>(b0term + b1term);
      const int32_t b2term = (static_cast<int32_t>(b2) * static_cast<int32_t>(w[1])) >> 15;
      v = Wrap16((sum >> 16) + b2term);
      // The older value has to move along before the newest one replaces it.
      w[1] = w[0];
      w[0] = wn;
    }
    y[i] = v;
  }
  return 0;
}

int bqProcess(short* rec, const short* x, short* y, unsigned short n) {
  if (rec == nullptr) return 0;
  return iircas5(x, rec, y, rec + 5, 1, n);
}

int log10_32(unsigned short n, const unsigned* in, short* out) {
  if (in == nullptr || out == nullptr) return 0;
  // The bound is inclusive, so both arrays need n + 1 entries.
  for (unsigned i = 0; i <= n; ++i) {
    // An input of 1 gives -9333 and the largest 32-bit value gives 299, so results fit in a short.
    out[i] = in[i] == 0 ? 263 : static_cast<short>(std::trunc(1000.0 * std::log10(static_cast<double>(in[i])) - 9333.0));
  }
  return 0;
}

}  // extern "C"
