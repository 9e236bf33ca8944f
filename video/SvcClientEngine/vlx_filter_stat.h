// Send statistics for the encode controller: per-packet byte accounting in
// half-second windows, a ring of window reports with a decaying weighted
// pass rate, and the combination of the uplink and the peer's downlink
// rates into a percentage. Only CVlxFilterStat locks; the others are used
// under the controller's lock.
#pragma once

#include <cstdint>
#include <memory>

#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/common/vlx_mutex.h"

class CVlxFilterStat {
 public:
  static CVlxFilterStat* xCreate(IVlxEncodeControllerForEngine* controller);
  static int32_t xDestroy(CVlxFilterStat*& stat);

  // One packet; reports go to the controller's UpdateFilterInfo(1, ...)
  // while the statistic's lock is held.
  int32_t xUpdateStat(unsigned long timeMs, VlxFilterType type, int length, unsigned char priority, bool isFec);

 private:
  explicit CVlxFilterStat(IVlxEncodeControllerForEngine* controller) : m_pEncodeController(controller) {}
  ~CVlxFilterStat() = default;

  IVlxEncodeControllerForEngine* m_pEncodeController;
  uint32_t m_dwWindowStart = 0;  // 0: no window yet
  uint32_t m_dwLastLossReport = 0;
  int32_t m_nTotal = 0;
  int32_t m_nPassed = 0;
  CVlxMutex m_mutex;
};

class CVlxFilterStatistcs {
 public:
  CVlxFilterStatistcs(uint32_t capacity, uint32_t intervalMs, float decay);
  ~CVlxFilterStatistcs();
  CVlxFilterStatistcs(const CVlxFilterStatistcs&) = delete;
  CVlxFilterStatistcs& operator=(const CVlxFilterStatistcs&) = delete;

  int32_t UpdateFilterInfo(const tagVlxFilterInfo* info);
  // Rate over the reports no older than windowMs before the newest one.
  int32_t CalcFilterPassRate(float* rate, unsigned int windowMs) const;
  int32_t ResetFilterStatistcs();

  uint32_t Capacity() const { return m_dwCapacity; }
  uint32_t Count() const { return m_dwCount; }

 private:
  struct Entry {
    uint32_t dwTotal;
    uint32_t dwPassed;
    uint32_t dwTime;
  };
  std::unique_ptr<Entry[]> m_pEntries;
  uint32_t m_dwIndex = 0;
  uint32_t m_dwCount = 0;
  uint32_t m_dwCapacity;
  uint32_t m_dwInterval;
  float m_fDecay;
};

class CVlxPassRateCalc {
 public:
  explicit CVlxPassRateCalc(uint32_t size);
  ~CVlxPassRateCalc() = default;

  int32_t ResetRassRateCalc();
  // Filter 1 is the local uplink, filter 0 the peer's downlink.
  int32_t UpdateFilterInfo(long filterId, const tagVlxFilterInfo* info);
  // Percent 0 to 100; the downlink counts only for peer-to-peer calls.
  int32_t CalcDataPassRate(int* percent, unsigned int windowMs);

  void SetSourceType(int sourceType) { m_nSourceType = sourceType; }
  int SourceType() const { return m_nSourceType; }
  const CVlxFilterStatistcs& Uplink() const { return *m_pUplink; }
  const CVlxFilterStatistcs& Downlink() const { return *m_pDownlink; }

 private:
  int m_nSourceType = SourceType_Meeting_SVC;
  std::unique_ptr<CVlxFilterStatistcs> m_pUplink;
  std::unique_ptr<CVlxFilterStatistcs> m_pDownlink;
};
