/*
 * Measures what share of the data to be sent gets past the filters. CVlxFilterStat adds up packet
 * bytes and hands a report to the encode controller when a window closes or a top-priority packet
 * is dropped. CVlxFilterStatistcs keeps reports in a ring and averages them with falling weights,
 * and CVlxPassRateCalc holds one ring per direction and multiplies their rates into a percentage.
 */
#include "video/SvcClientEngine/vlx_filter_stat.h"

#include <cmath>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxFilterStat";
constexpr uint32_t kWindowMs = 500;
constexpr uint32_t kLossReportGapMs = 400;
constexpr unsigned char kTopPriority = 0;
constexpr unsigned char kUncountedPriority = 15;

int32_t Add(int32_t a, int b) {
  // Wraps like the u32 fields the counters are reported in.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// Constructor and destructor are private, so this pair is the way to make and free the object. The
// controller is neither owned nor released here and must outlive it.
CVlxFilterStat* CVlxFilterStat::xCreate(IVlxEncodeControllerForEngine* controller) {
  return new CVlxFilterStat(controller);
}

int32_t CVlxFilterStat::xDestroy(CVlxFilterStat*& stat) {
  delete stat;
  stat = nullptr;
  return VLX_S_OK;
}

// Windows close only when a packet arrives, so they may run longer than 500 ms. Opened at 1000,
// with packets at 1200 and 1510, the window is reported at 1510 with the last packet included, and
// the next one starts there.
int32_t CVlxFilterStat::xUpdateStat(unsigned long timeMs, VlxFilterType type, int length, unsigned char priority,
                                    bool isFec) {
  if (type == VLX_PACKET_NOUSE || length <= 0) {
    VLX_ASSERT_TRACE(kModule, "(VLX_PACKET_NOUSE!=sType && nLen>0)");
    return VLX_E_INVALIDARG;
  }
  if (m_pEncodeController == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pEncodeController)");
    return VLX_E_POINTER;
  }
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  const uint32_t now = static_cast<uint32_t>(timeMs);
  uint32_t elapsed = 0;
  if (m_dwWindowStart == 0) {
    m_dwWindowStart = now;
    m_nTotal = 0;
    m_nPassed = 0;
  } else {
    elapsed = now - m_dwWindowStart;
  }

  // A dropped top-priority packet is reported at once with 1 in the second field, but at most
  // every 400 ms: of drops at 1000, 1300 and 1450, the first and third are reported. That path
  // returns before the window test; the totals stay and a later packet closes the window.
  if (type == VLX_PACKET_DROP && priority == kTopPriority) {
    m_nTotal = Add(m_nTotal, length);
    if (now - m_dwLastLossReport >= kLossReportGapMs) {
      tagVlxFilterInfo loss{now, 1, 0, 0, 0, 0};
      m_pEncodeController->UpdateFilterInfo(1, &loss);
      m_dwLastLossReport = now;
      return VLX_S_OK;
    }
  } else if (priority != kUncountedPriority && !isFec) {
    // A drop raises the total alone: 1500 octets sent and 500 dropped give 2000 and 1500. FEC is
    // left out, so added redundancy does not shift the rate.
    m_nTotal = Add(m_nTotal, length);
    if (type == VLX_PACKET_SEND) m_nPassed = Add(m_nPassed, length);
  }

  if (elapsed >= kWindowMs) {
    tagVlxFilterInfo window{now, 0, static_cast<uint32_t>(m_nTotal), static_cast<uint32_t>(m_nPassed), 0, 0};
    m_pEncodeController->UpdateFilterInfo(1, &window);
    m_dwWindowStart = now;
    m_nTotal = 0;
    m_nPassed = 0;
  }
  return VLX_S_OK;
}

// The array is sized from the parameter because m_pEntries is declared, and so initialized, before
// m_dwCapacity. A capacity of at least 1 keeps the modulo operations from dividing by zero.
CVlxFilterStatistcs::CVlxFilterStatistcs(uint32_t capacity, uint32_t intervalMs, float decay)
    : m_pEntries(new Entry[capacity < 2 ? 1 : capacity]()),
      m_dwCapacity(capacity < 2 ? 1 : capacity),
      m_dwInterval(intervalMs),
      m_fDecay(decay) {}

CVlxFilterStatistcs::~CVlxFilterStatistcs() { ResetFilterStatistcs(); }

int32_t CVlxFilterStatistcs::UpdateFilterInfo(const tagVlxFilterInfo* info) {
  if (info == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFilterInfo)");
    return VLX_E_POINTER;
  }
  // Moving on before writing leaves m_dwIndex at the newest report, where CalcFilterPassRate
  // starts.
  m_dwIndex = (m_dwIndex + 1) % m_dwCapacity;
  m_pEntries[m_dwIndex] = Entry{info->dwTotal, info->dwPassed, info->dwTime};
  if (m_dwCount < m_dwCapacity) ++m_dwCount;
  return VLX_S_OK;
}

// The codes differ on purpose: CalcDataPassRate tells an empty ring (VLX_E_POINTER) from a history
// that is too short (VLX_E_FAIL).
int32_t CVlxFilterStatistcs::CalcFilterPassRate(float* rate, unsigned int windowMs) const {
  if (rate == nullptr) return VLX_E_POINTER;
  *rate = 1.0f;
  if (m_dwCount == 0 || !m_pEntries) return VLX_E_POINTER;
  // Without an interval every history is long enough.
  const uint32_t needed = m_dwInterval == 0 ? 0 : windowMs / m_dwInterval;
  // A 5000 ms window at a 500 ms interval needs ten reports. The count stops at the capacity, so a
  // ring smaller than that can never answer.
  if (m_dwCount < needed) return VLX_E_FAIL;

  const uint32_t newest = m_pEntries[m_dwIndex].dwTime;
  float weight = 1.0f;
  float passed = 0.0f;
  float total = 0.0f;
  // Walks back from the newest report and stops at the first one too old; adding the capacity
  // keeps the unsigned index from going below zero. With decay 0.8, a newest report of 900 of 1000
  // and an older one of 500 of 1000 give 1301 / 1801, about 0.72. The added ones make windows
  // without data count as a full pass instead of 0 / 0.
  for (uint32_t k = 0; k < m_dwCount; ++k) {
    const Entry& e = m_pEntries[(m_dwIndex + m_dwCapacity - k) % m_dwCapacity];
    if (newest - e.dwTime > windowMs) break;
    passed += weight * static_cast<float>(e.dwPassed);
    total += weight * static_cast<float>(e.dwTotal);
    weight *= m_fDecay;
  }
  *rate = (1.0f + passed) / (1.0f + total);
  return VLX_S_OK;
}

int32_t CVlxFilterStatistcs::ResetFilterStatistcs() {
  for (uint32_t i = 0; i < m_dwCapacity; ++i) m_pEntries[i] = Entry{0, 0, 0};
  m_dwIndex = 0;
  m_dwCount = 0;
  return VLX_S_OK;
}

// Half as many slots at twice the interval make both rings span the same time: size 20 gives 20 x
// 500 ms and 10 x 1000 ms, 10 seconds each.
CVlxPassRateCalc::CVlxPassRateCalc(uint32_t size)
    : m_pUplink(new CVlxFilterStatistcs(size < 2 ? 1 : size, 500, 0.8f)),
      m_pDownlink(new CVlxFilterStatistcs(size / 2 < 2 ? 1 : size / 2, 1000, 0.8f)) {
  ResetRassRateCalc();
}

int32_t CVlxPassRateCalc::ResetRassRateCalc() {
  m_pUplink->ResetFilterStatistcs();
  m_pDownlink->ResetFilterStatistcs();
  return VLX_S_OK;
}

int32_t CVlxPassRateCalc::UpdateFilterInfo(long filterId, const tagVlxFilterInfo* info) {
  if (info == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pFilterInfo)");
    return VLX_E_INVALIDARG;
  }
  if (filterId == 1) return m_pUplink->UpdateFilterInfo(info), VLX_S_OK;
  if (filterId == 0) return m_pDownlink->UpdateFilterInfo(info), VLX_S_OK;
  VLX_ERROR_TRACE("[Encode Control] CVlxPassRateCalc::UpdateFilterInfo()"
                  << ", SourceType = " << m_nSourceType << ", error filter ID");
  return 1;
}

// On failure the percentage is left untouched. Too short a downlink history fails the call, but an
// empty one counts as 1.0, so a peer that has reported nothing does not block the result. Rates of
// 0.9 and 0.8 give 72.
int32_t CVlxPassRateCalc::CalcDataPassRate(int* percent, unsigned int windowMs) {
  if (percent == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pCombinedRate)");
    return 1;
  }
  float up = 1.0f;
  float down = 1.0f;
  const int32_t rv = m_pUplink->CalcFilterPassRate(&up, windowMs);
  if (rv != VLX_S_OK) return rv;
  if (m_nSourceType == SourceType_Meeting_P2P) {
    const int32_t dv = m_pDownlink->CalcFilterPassRate(&down, windowMs);
    if (dv == VLX_E_FAIL) return dv;
    if (dv != VLX_S_OK) down = 1.0f;
  }
  const float scaled = up * down * 100.0f + 0.5f;
  int combined = 0;
  if (scaled >= 100.0f)
    combined = 100;
  else if (scaled > 0.0f)  // false for NaN too
    combined = static_cast<int>(scaled);
  *percent = combined;
  VLX_INFO_TRACE("[Encode Control] CVlxEncodeController::xCalcDataPassRate()"
                 << ", SourceType = " << m_nSourceType << ", fUplinkPassRate = " << up
                 << ", fDownlinkPassRate = " << down << ", combinedPassRate = " << combined
                 << ", nInterval = " << windowMs);
  return VLX_S_OK;
}
