/*
 * Incoming frames are widened or narrowed to 16-bit samples, averaged down to one or two channels
 * in a scratch buffer, and then copied or rate-converted into the buffer handed to the caller.
 * SetFormat must succeed before DoProcess, because it sets up one converter per output channel
 * with that channel count as its stride. Each converter interpolates with a table of filter rows
 * and carries its recent input, its fractional read position and possibly one finished sample from
 * call to call. Blocks of one stream must therefore arrive in order, and a new SetFormat starts
 * the stream afresh.
 */
#include "video/SvcClientEngine/vlx_sample_preprocess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/codec/tnd_resample.h"
#include "video/common/vlx_trace.h"

namespace vlx_engine {

// Builds the filter table and clears the stream state, but leaves the stride alone. With rates
// below 1 the table stays as it was, and Run yields nothing while it is empty.
void CtndResample::init(int inRate, int outRate) {
  if (inRate < 1 || outRate < 1) return;
  m_nInRate = inRate;
  m_nOutRate = outRate;
  m_nPhases = std::min(outRate, 320);
  m_fRatio = static_cast<float>(inRate) / static_cast<float>(outRate);
  // A whole-number ratio such as 48000 to 16000 (3.0) gets order 32, so 33 taps with one in the
  // centre. Other ratios, such as 44100 to 16000 (2.75625), get 32 taps whose centre lies between
  // two samples.
  m_nOrder = std::fabs(m_fRatio - std::round(m_fRatio)) < 0.0001f ? 32 : 31;
  // When the rate goes down the cutoff shrinks with it, to 1/3 for a ratio of 3, so that content
  // above the new band does not alias.
  const float cutoff = std::min(1.0f, 1.0f / m_fRatio);
  m_Coefficients.assign(static_cast<size_t>(2 * m_nPhases + 1), std::vector<float>(static_cast<size_t>(m_nOrder + 1)));
  for (int i = 0; i <= 2 * m_nPhases; ++i) {
    std::vector<float>& c = m_Coefficients[static_cast<size_t>(i)];
    // Rows cover shifts from -0.5 to +0.5 of an input sample, with row m_nPhases at zero shift.
    const float shift = static_cast<float>(i - m_nPhases) / static_cast<float>(2 * m_nPhases);
    float sum = 0;
    for (int j = 0; j <= m_nOrder; ++j) {
      c[static_cast<size_t>(j)] = ::CtndResample::SinFilterInit(static_cast<float>(j) - shift, cutoff, m_nOrder);
      sum += c[static_cast<size_t>(j)];
    }
    // Scaling each row to a sum of 1 keeps the level of a constant signal equal in all phases; a
    // sum near zero is left alone to avoid a huge quotient.
    if (std::fabs(sum) > 1e-6f) {
      for (float& v : c) v /= sum;
    }
  }
  m_History.assign(static_cast<size_t>(m_nOrder + 1), 0.0f);
  m_dCarry = 0;
  m_bHeld = false;
}

int CtndResample::SetChannels(int stride) {
  if (stride != 1 && stride != 2) return -1;
  m_nStride = stride;
  return 0;
}

// Example for 48000 to 16000 in blocks of 480: the first call computes 155 samples, returns 154
// and holds one, and leaves a carry of 480 - 155 * 3 = 15. The second starts at x = -15, computes
// 160, puts the held one in front and again returns an even 160.
int CtndResample::Run(const float* in, int count, float* out, int capacity) {
  if (m_Coefficients.empty() || capacity <= 0) return 0;
  const int n1 = m_nOrder + 1;
  const int half = m_nOrder / 2;
  // History, then the block.
  const size_t need = static_cast<size_t>(n1 + std::max(count, 0));
  if (m_Work.size() < need) m_Work.resize(need);
  std::copy(m_History.begin(), m_History.end(), m_Work.begin());
  for (int k = 0; k < count; ++k) m_Work[static_cast<size_t>(n1 + k)] = in[k];
  const float* base = m_Work.data() + n1;  // base[-n1 .. count-1]

  int produced = 0;
  if (m_bHeld) {
    out[produced++] = m_fHeld;
    m_bHeld = false;
  }
  // The even tap count has its centre half a sample past b, so the fraction is shifted from 0..1
  // to -0.5..0.5 before a row is chosen.
  const double offset = 0.5 * (m_nOrder % 2);
  const int phases = 2 * m_nPhases;
  int k = 0;
  for (; produced < capacity; ++k) {
    const double x = k * static_cast<double>(m_fRatio) - m_dCarry;
    const int b = static_cast<int>(std::floor(x));
    if (b + m_nOrder - half >= count) break;  // needs input beyond the block
    // Rounds to the nearest row; the clamp keeps a rounding error at either end inside the table.
    int phase = static_cast<int>(std::floor((x - b - offset) * phases + m_nPhases + 0.5));
    phase = std::clamp(phase, 0, phases);
    const std::vector<float>& c = m_Coefficients[static_cast<size_t>(phase)];
    float acc = 0;
    const int first = b - half;
    for (int j = 0; j <= m_nOrder; ++j) {
      const int idx = first + j;
      // Positions older than the kept history count as silence, which also covers a large carry
      // left when capacity ended the loop early.
      acc += (idx >= -n1 ? base[idx] : 0.0f) * c[static_cast<size_t>(j)];
    }
    out[produced++] = acc;
  }
  // Next block: positions continue where this one stopped.
  m_dCarry = static_cast<double>(count) - (k * static_cast<double>(m_fRatio) - m_dCarry);
  // For a block shorter than the history this reaches back into the old history at the front of
  // m_Work, so short blocks still shift it correctly.
  for (int j = 0; j < n1; ++j) m_History[static_cast<size_t>(j)] = base[count - n1 + j];
  if (produced % 2 == 1) {
    m_fHeld = out[--produced];
    m_bHeld = true;
  }
  return produced;
}

int CtndResample::resample(float* in, int count, float* out, int capacity) {
  if (in == nullptr || out == nullptr || count < 0) return 0;
  const size_t room = static_cast<size_t>(std::max(capacity, 0));
  if (m_Out.size() < static_cast<size_t>(count) + room) m_Out.resize(static_cast<size_t>(count) + room);
  // The de-strided input lies behind the first capacity slots, so Run can write its output at the
  // front without overwriting samples it has yet to read.
  float* plain = m_Out.data() + room;
  for (int k = 0; k < count; ++k) plain[k] = in[k * m_nStride];
  const int n = Run(plain, count, m_Out.data(), capacity);
  for (int k = 0; k < n; ++k) out[k * m_nStride] = m_Out[static_cast<size_t>(k)];
  return n;
}

int CtndResample::resample(short* in, int count, short* out, int capacity) {
  if (in == nullptr || out == nullptr || count < 0) return 0;
  const size_t c = static_cast<size_t>(count);
  if (m_Out.size() < c + static_cast<size_t>(std::max(capacity, 0)))
    m_Out.resize(c + static_cast<size_t>(std::max(capacity, 0)));
  float* plain = m_Out.data() + std::max(capacity, 0);
  for (int k = 0; k < count; ++k) plain[k] = in[k * m_nStride];
  const int n = Run(plain, count, m_Out.data(), capacity);
  for (int k = 0; k < n; ++k) {
    const float v = m_Out[static_cast<size_t>(k)];
    out[k * m_nStride] = static_cast<short>(std::clamp(static_cast<int>(v), -32768, 32767));
  }
  return n;
}

}  // namespace vlx_engine

int CSamplePreProcess::SetFormat(audio_sample_struct_* in, audio_sample_struct_* out) {
  // All checks come before the first assignment, so a refused format leaves the running set-up
  // intact.
  if (in == nullptr || out == nullptr || in->nChannels <= 0 || (out->nChannels != 1 && out->nChannels != 2) ||
      out->nChannels > in->nChannels || in->nFormatTag != 1 || out->nFormatTag != 1 ||
      (in->nBitsPerSample != 8 && in->nBitsPerSample != 16 && in->nBitsPerSample != 32) || in->nSampleRate < 1 ||
      out->nSampleRate < 1)
    return -2;
  m_nInBits = in->nBitsPerSample;
  m_nInChannels = in->nChannels;
  m_nInRate = in->nSampleRate;
  m_OutFormat = *out;
  for (vlx_engine::CtndResample& r : m_Resample) {
    // A fresh object drops history, carry and held sample of the former stream; init and
    // SetChannels must follow, as the new one has no table and stride 1.
    r = vlx_engine::CtndResample();
    r.init(m_nInRate, m_OutFormat.nSampleRate);
    r.SetChannels(m_OutFormat.nChannels);
  }
  VLX_INFO_TRACE("CSamplePreProcess::SetFormat, channels = " << in->nChannels << ", nSamplerate=" << in->nSampleRate
                                                             << ",outformat, channels = " << out->nChannels
                                                             << ",samplerate=" << out->nSampleRate
                                                             << ",bitpersample = " << out->nBitsPerSample);
  return 0;
}

int CSamplePreProcess::EstimateOutLen(int frames, int& outFrames) {
  if (m_nInRate < 1) return -2;
  // Twice the expected length plus slack, multiplied in 64 bits: 480 frames from 48000 to 16000
  // give 160 * 2 + 1024 = 1344.
  outFrames = static_cast<int>(static_cast<long long>(frames) * m_OutFormat.nSampleRate / m_nInRate * 2 + 1024);
  return 0;
}

namespace {

short Sample(const void* in, int bits, size_t index) {
  switch (bits) {
    case 8:
      // Unsigned 8-bit samples are recentred: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      return static_cast<short>(static_cast<const unsigned char*>(in)[index] * 256 - 32768);
    case 16:
      return static_cast<const short*>(in)[index];
    default: {
      // 32-bit samples are read as floats already on the 16-bit scale; NaN becomes 0 and the rest
      // is clamped before the cast.
      const float v = static_cast<const float*>(in)[index];
      if (!(v == v)) return 0;
      return static_cast<short>(std::clamp(v, -32768.0f, 32767.0f));
    }
  }
}

}  // namespace

int CSamplePreProcess::DoProcess(void* in, int frames, void** out, int& outFrames) {
  if (m_nInRate < 1 || m_nInChannels < 1 || in == nullptr) {
    VLX_INFO_TRACE("CSamplePreProcess::DoProcess error parameter");
    return -2;
  }
  // Short blocks are merely traced and still processed; zero or fewer frames end in the branch
  // below.
  if (frames < 16) VLX_INFO_TRACE("CSamplePreProcess::DoProcess error length = " << frames);
  if (frames <= 0) {
    if (out != nullptr) *out = m_Out.data();
    outFrames = 0;
    return -2;
  }
  const int och = m_OutFormat.nChannels;
  int capacity = 0;
  EstimateOutLen(frames, capacity);
  const size_t values = static_cast<size_t>(och) * static_cast<size_t>(capacity) + 128;
  if (m_Out.size() < values) m_Out.resize(values, 0);
  const size_t n = static_cast<size_t>(frames);
  if (m_Scratch.size() < n * static_cast<size_t>(m_nInChannels)) m_Scratch.resize(n * static_cast<size_t>(m_nInChannels));

  // Channel reduction into the scratch buffer.
  const int ich = m_nInChannels;
  for (size_t f = 0; f < n; ++f) {
    const size_t at = f * static_cast<size_t>(ich);
    if (och == ich) {
      for (int c = 0; c < ich; ++c) m_Scratch[f * static_cast<size_t>(och) + static_cast<size_t>(c)] = Sample(in, m_nInBits, at + static_cast<size_t>(c));
      continue;
    }
    // For mono all channels are averaged. For stereo the first half makes the left channel and the
    // rest the right: with 5 inputs, channels 0 and 1 go left and 2 to 4 go right. SetFormat
    // guarantees at least 3 inputs here for stereo, so neither divisor is zero.
    const int split = och == 1 ? ich : ich / 2;
    int sum = 0;
    for (int c = 0; c < split; ++c) sum += Sample(in, m_nInBits, at + static_cast<size_t>(c));
    m_Scratch[f * static_cast<size_t>(och)] = static_cast<short>(sum / split);
    if (och == 2) {
      int rest = 0;
      for (int c = split; c < ich; ++c) rest += Sample(in, m_nInBits, at + static_cast<size_t>(c));
      m_Scratch[f * 2 + 1] = static_cast<short>(rest / (ich - split));
    }
  }

  // Equal rates bypass the converters, so no sample is held back and the frame count is unchanged.
  if (m_nInRate == m_OutFormat.nSampleRate) {
    std::copy(m_Scratch.begin(), m_Scratch.begin() + static_cast<std::ptrdiff_t>(n * static_cast<size_t>(och)),
              m_Out.begin());
    outFrames = frames;
  } else {
    outFrames = m_Resample[0].resample(m_Scratch.data(), frames, m_Out.data(), capacity);
    // The second converter starts one sample later and steps by 2, filling the odd positions. It
    // has seen the same counts as the first, so its result length is the same and needs no check.
    if (och == 2) m_Resample[1].resample(m_Scratch.data() + 1, frames, m_Out.data() + 1, capacity);
  }
  if (out != nullptr) *out = m_Out.data();
  return 0;
}
