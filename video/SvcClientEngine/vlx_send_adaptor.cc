/*
 * Each packet set is admitted or refused by comparing a simulated queue fill, in bytes, with the
 * limit for its priority. adaptFrame first drains the fill for the time passed, then feeds the
 * byte statistics, and finally decides and charges the set if it is sent. The limits come from
 * cumulative byte shares, either measured by the statistics object or computed from the encoder's
 * layers, and both routes end in OnUpdateSendBpsStat. Until shares exist, a fixed descending
 * ladder is used. A change of bandwidth resizes the limits and may cut the fill.
 */
#include "video/SvcClientEngine/vlx_send_adaptor.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "video/common/rtp_extend.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_trace.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

constexpr int kPriorities = 15;
// Passed to ResetLevelThreshold to rebuild the limits without changing the rate.
constexpr unsigned long kKeepRate = 0xFFFFFFFFul;

// The smallest priority of the packet's Priority element, or 15 without one.
int PacketPriority(unsigned char* data, int length, bool& found) {
  unsigned char* element = nullptr;
  int len = 0;
  found = data != nullptr && CVlxRtpPacket::get_onebyte_extension_element(data, length, 1, element, len) &&
          element != nullptr && len >= CRtpOneByteHeaderExtend_Priority::kSize;
  if (!found) return 15;
  int p = 15;
  // The most important of the four slots decides, so a set needed by one receiver at priority 2 is
  // judged as 2 even if the others rate it 9.
  for (int slot = 0; slot < 4; ++slot) p = std::min<int>(p, CRtpOneByteHeaderExtend_Priority::GetPriority(element, slot));
  return p;
}

int32_t ClampOccupancy(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Statistics.

void CVlxSendBpsStat::Reset() {
  std::memset(m_nBytes, 0, sizeof(m_nBytes));
  std::memset(m_nShares, 0, sizeof(m_nShares));
  m_dwWindowStart = 0;
}

// Bytes are counted before the send decision, so dropped sets weigh in too. The sink is called
// from inside this method when a window ends, which means the limits can change just before the
// current set is judged.
void CVlxSendBpsStat::UpdateInput(unsigned long time, int bytes, unsigned char priority) {
  if (priority > 14) return;
  const auto t = static_cast<uint32_t>(time);
  // A start of 0 means no window is open; the first counted set opens one.
  if (m_dwWindowStart == 0) m_dwWindowStart = t;
  m_nBytes[priority] += bytes;
  // Unsigned 32-bit subtraction keeps the window length right when the time value wraps.
  if (t - m_dwWindowStart < 501) return;
  int64_t total = 0;
  for (int32_t b : m_nBytes) total += b;
  // With nothing but zero-length input, equal counts avoid a division by zero and spread the
  // shares evenly.
  if (total == 0) {
    for (int32_t& b : m_nBytes) b = 1;
    total = kPriorities;
  }
  int present[kPriorities];
  int64_t cumulative = 0;
  for (int i = 0; i < kPriorities; ++i) {
    present[i] = m_nBytes[i] != 0;
    cumulative += m_nBytes[i];
    const auto pct = static_cast<int32_t>(cumulative * 100 / total);
    // A first value is taken as it is; later ones move a quarter of the way: 40 followed by 60
    // gives (60 + 120) / 4 = 45.
    m_nShares[i] = m_nShares[i] == 0 ? pct : (pct + 3 * m_nShares[i]) / 4;
  }
  if (m_pSink != nullptr) m_pSink->OnUpdateSendBpsStat(m_nShares, present, TUPDATE_DATA_MEASURED);
  std::memset(m_nBytes, 0, sizeof(m_nBytes));
  m_dwWindowStart = t;
}

// Adaptor.

CVlxSendAdaptor::CVlxSendAdaptor() : m_llStartTime(vlx_timer_policy::now()), m_Stat(this) { SetBandwidth(0x200000); }

// The bucket is the rate in bytes per millisecond times the buffer time. The time falls linearly
// from 1200 to 600 between 100000 and 200000 bit/s, so 150000 gives 900. The starting rate of
// 2097152 gives 262 * 600 = 157200 bytes.
void CVlxSendAdaptor::SetBandwidth(int rate) {
  const auto r = static_cast<uint32_t>(rate);
  if (r == m_dwRate) return;
  m_dwRate = r;
  VLX_INFO_TRACE("[NET CONTROL]CVlxSendAdaptor::SetBandwidth()" << ", m_dwRate = " << m_dwRate << ", bandwidth = "
                                                                << rate << ", m_nMaxMode = " << m_nMaxMode
                                                                << ", this= " << static_cast<const void*>(this));
  if (r <= 100000)
    m_nBufferTime = 1200;
  else if (r > 200000)
    m_nBufferTime = 600;
  else
    m_nBufferTime = static_cast<int32_t>(
        ((static_cast<float>(r) - 100000.0f) / -100000.0f + 2.0f) * 600.0f);
  if (m_bParamSet) {
    GenerateBitrateRatio();
  } else if (m_nLevelThreshold[0] != 0) {
    // Without encoder parameters the limits keep their proportions and scale to the new bucket.
    // The old top limit is saved first because the loop overwrites it.
    const double old0 = m_nLevelThreshold[0];
    const double bucket = static_cast<double>(Bucket());
    for (int i = kPriorities - 1; i >= 0; --i)
      m_nLevelThreshold[i] = static_cast<int32_t>(m_nLevelThreshold[i] / old0 * bucket);
  } else {
    ResetLevelThreshold(kKeepRate);
  }
  // A smaller bucket also cuts the fill, so that a backlog from the faster rate does not block
  // traffic for long.
  m_lPreOcc = std::min(m_lPreOcc, m_nLevelThreshold[0]);
}

void CVlxSendAdaptor::ResetLevelThreshold(unsigned long rate) {
  if (rate != kKeepRate) m_dwRate = static_cast<uint32_t>(rate);
  const int64_t bucket = Bucket();
  // Rates below 8000 bit/s give 0 bytes per millisecond, hence an empty bucket and zero limits.
  if (bucket == 0) {
    std::fill(std::begin(m_nLevelThreshold), std::end(m_nLevelThreshold), 0);
    return;
  }
  if (m_bParamSet) {
    GenerateBitrateRatio();
  } else {
    m_nLevelThreshold[0] = static_cast<int32_t>(bucket);
    // Priority 1 gets 14 / 22.5, about 62 percent of the bucket, and priority 14 about 4 percent.
    for (int k = 1; k < kPriorities; ++k)
      m_nLevelThreshold[k] = static_cast<int32_t>(static_cast<double>(bucket) / 22.5 * (15 - k));
  }
  m_bP0Drop = false;
}

void CVlxSendAdaptor::SetMaxMode(int mode) {
  if (mode > 3 || mode == m_nMaxMode) return;
  m_nMaxMode = mode;
  m_Stat.Reset();
  VLX_INFO_TRACE("[MODE EST] SetmaxMode, m_nMaxMode=" << m_nMaxMode << ", m_lPreOcc=" << m_lPreOcc
                                                      << ", threshold[0]=" << m_nLevelThreshold[0]);
}

void CVlxSendAdaptor::EnableDropP0(bool enable) {
  if (enable == m_bEnableDropP0) return;
  VLX_INFO_TRACE("[NET CONTROL] CVlxSendAdaptor::EnableDropP0 = " << (enable ? 1 : 0)
                                                                   << ", this=" << static_cast<const void*>(this));
  m_bEnableDropP0 = enable;
}

// Acts in congestion mode 1 alone. It can lower the fill, to three quarters or half of the bucket,
// but not raise it, which lets sets through sooner.
void CVlxSendAdaptor::SetCongestStatus(unsigned long status) {
  if (m_nCongestMode != 1) return;
  if (status == 4)
    m_lPreOcc = std::min<int32_t>(m_lPreOcc, static_cast<int32_t>(static_cast<int64_t>(m_nLevelThreshold[0]) * 3 / 4));
  else if (status == 2)
    m_lPreOcc = std::min<int32_t>(m_lPreOcc, m_nLevelThreshold[0] / 2);
  VLX_INFO_TRACE("[NET CONTROL] CVlxSendAdaptor::SetCongestStatus  Congest Status is "
                 << status << "m_lPreOcc is " << m_lPreOcc << ", this=" << static_cast<const void*>(this));
}

// From here on, changes of bandwidth derive the limits from these layers instead of scaling the
// old ones.
void CVlxSendAdaptor::SetEncoderParameter(SVCEncodingParam param) {
  m_Param = param;
  m_bParamSet = true;
  if (svc_encoding_param::KeepSendStatistics(&m_Param) == 0) GenerateBitrateRatio();
}

VlxFilterType CVlxSendAdaptor::adaptFrame(unsigned char* data, int length, unsigned long setLength,
                                          unsigned long time, unsigned char& priority) {
  const int64_t now = vlx_timer_policy::now();
  // If the clock reads less than the start time, it is taken to have wrapped at the 64-bit
  // maximum.
  int64_t elapsed = now >= m_llStartTime ? now - m_llStartTime
                                         : now + (std::numeric_limits<int64_t>::max() - m_llStartTime);
  int64_t pending = elapsed - m_llAccounted;
  if (pending < 0) {
    // The clock went back: start accounting again from here.
    m_llAccounted = vlx_timer_policy::now() - m_llStartTime;
    pending = 0;
  }
  // Time is counted in thousandths of a millisecond: 10000 units at 2097152 bit/s drain 10 * 262 =
  // 2620 bytes.
  const int64_t drained = std::max<int64_t>(0, (pending / 1000) * (m_dwRate / 8000));
  m_llAccounted += pending;
  const int64_t newOcc = std::max<int64_t>(0, m_lPreOcc - drained);

  bool found = false;
  const int p = PacketPriority(data, length, found);
  if (found) priority = static_cast<unsigned char>(p);
  m_Stat.UpdateInput(time, static_cast<int>(setLength), static_cast<unsigned char>(p));
  // A set of unknown priority still lets the drain take effect, but its own bytes are not charged.
  if (p == 15) {
    m_lPreOcc = ClampOccupancy(newOcc);
    return VLX_PACKET_NOUSE;
  }
  const int64_t need = newOcc + static_cast<int64_t>(setLength);
  VlxFilterType result = VLX_PACKET_SEND;
  // Lesser priorities need room below their own limit and no priority-0 drop in force. Priority 0
  // passes even over the full bucket unless dropping it is enabled or the maximum mode is 0; the
  // overfill then holds back the others until it drains.
  if (p > 0) {
    result = need >= m_nLevelThreshold[p] || m_bP0Drop ? VLX_PACKET_DROP : VLX_PACKET_SEND;
  } else if (need < m_nLevelThreshold[0] || (!m_bEnableDropP0 && m_nMaxMode != 0)) {
    m_bP0Drop = false;
  } else {
    m_bP0Drop = true;
    result = VLX_PACKET_DROP;
    VLX_INFO_TRACE("[Send Adaptor] CVlxSendAdaptor::adaptFrame, lNewOcc = "
                   << newOcc << ", lPacketLen = " << setLength << ", threshold[0] = " << m_nLevelThreshold[0]
                   << ", m_bEnableDropP0 = " << (m_bEnableDropP0 ? 1 : 0) << ", m_nMaxMode = " << m_nMaxMode);
  }
  m_ucLastPriority = static_cast<uint8_t>(p);
  if (data != nullptr && length >= 8) m_dwLastTimestamp = CVlxRtpPacket::get_timestamp(data);
  m_eLastResult = result;
  // A dropped set costs nothing; the fill then reflects the drain alone.
  m_lPreOcc = ClampOccupancy(result == VLX_PACKET_SEND ? need : newOcc);
  return result;
}

int CVlxSendAdaptor::OnUpdateSendBpsStat(int* shares, int* present, TUPDATE_DATA_TYPE type) {
  // Measured shares must not replace limits derived from the encoder unless its parameters ask for
  // statistics. Calls from GenerateBitrateRatio carry the encoder type and so pass.
  if (type == TUPDATE_DATA_MEASURED && m_bParamSet && svc_encoding_param::KeepSendStatistics(&m_Param) == 0)
    return 0;
  int out[kPriorities] = {};
  LinearConversion(shares, present, out);
  const int64_t bucket = Bucket();
  // out[i] is the percentage reserved for more important traffic: 40 leaves priority i 60 percent
  // of the bucket.
  for (int i = 0; i < kPriorities; ++i) m_nLevelThreshold[i] = static_cast<int32_t>((100 - out[i]) * bucket / 100);
  return 0;
}

// Gives each present priority the cumulative share of those before it and interpolates between
// them. With priorities 0, 5 and 10 at cumulative 40, 70 and 100, out is 0 at 0, 40 at 5, 70 at 10
// and 94 at 14.
void CVlxSendAdaptor::LinearConversion(int* shares, int* present, int* out) {
  // Without priority 0 the caller's zeros stay, and every priority may use the whole bucket.
  if (!present[0]) return;
  int q[kPriorities];
  int m = 0;
  q[0] = 0;
  for (int i = 1; i < kPriorities; ++i)
    if (present[i]) q[++m] = i;
  if (m == 0) {
    for (int k = 0; k < kPriorities; ++k) out[k] = 100 * k / 15;
    return;
  }
  for (int k = 0; k <= q[1]; ++k) out[k] = shares[0] * k / q[1];
  auto line = [&](int from, int to, int k, int span) {
    return static_cast<int>(static_cast<float>(shares[from]) +
                            static_cast<float>(shares[to] - shares[from]) * static_cast<float>(k - to) /
                                static_cast<float>(span));
  };
  for (int j = 1; j < m; ++j)
    for (int k = q[j] + 1; k <= q[j + 1]; ++k) out[k] = line(q[j - 1], q[j], k, q[j + 1] - q[j]);
  // Past the last present priority the line heads for its cumulative share at the imaginary index
  // 15, so priority 14 keeps a little room.
  for (int k = q[m] + 1; k < kPriorities; ++k) out[k] = line(q[m - 1], q[m], k, 15 - q[m]);
}

// Spreads each spatial layer's bit rate over its temporal levels and adds up the layers by
// priority. One layer of 1000000 bit/s with 3 levels puts 400000, 300000 and 300000 at priorities
// 0, 5 and 10.
int CVlxSendAdaptor::GenerateBitrateRatio() {
  static const double kWeights[4][3] = {{0, 0, 0}, {1.0, 0, 0}, {0.6, 0.4, 0}, {0.4, 0.3, 0.3}};
  int64_t level[kPriorities] = {};
  const int n = svc_encoding_param::TemporalLevels(&m_Param);
  // The record holds four spatial layers.
  const int layers = std::clamp(svc_encoding_param::SpatialLayers(&m_Param), 0, svc_encoding_param::kMaxSpatialLayers);
  const float streamRate = svc_encoding_param::StreamFrameRate(&m_Param);
  for (int i = 0; i < layers; ++i) {
    const float ratio = streamRate > 0 ? svc_encoding_param::LayerFrameRate(&m_Param, i) / streamRate : 0.0f;
    // The level count follows the layer's share of the stream frame rate, rounded: 3 levels at 15
    // of 30 frames give 3 * 0.5 + 0.5 = 2. The clamp keeps the priority index below 15.
    const double levels = std::clamp<double>(n * static_cast<double>(ratio) + 0.5, 0.0, kPriorities);
    const int a = static_cast<int>(levels);
    if (a - 1 >= 3) VLX_ERROR_TRACE("CVlxSendAdaptor::GenerateBitrateRatio, priority error, iMaxPriority = " << a - 1);
    const int32_t rate = svc_encoding_param::LayerBitRate(&m_Param, i);
    for (int j = 0; j < a; ++j) {
      // Levels are spaced evenly over the 15 priorities: two land on 0 and 7, four on 0, 3, 7 and
      // 11.
      const int slot = a == 1 ? 0 : j * 15 / a;
      // Four or more levels have no weight row: they share the rate equally.
      const double w = a <= 3 ? kWeights[a][j] : 1.0 / a;
      level[slot] += static_cast<int64_t>(w * rate);
    }
  }
  int64_t total = 0;
  for (int64_t v : level) total += v;
  int pct[kPriorities], present[kPriorities];
  int64_t cumulative = 0;
  for (int j = 0; j < kPriorities; ++j) {
    cumulative += level[j];
    pct[j] = total != 0 ? static_cast<int>(cumulative * 100 / total) : j * 100 / 14;
    present[j] = level[j] != 0;
  }
  OnUpdateSendBpsStat(pct, present, TUPDATE_DATA_ENCODER);
  return 0;
}
