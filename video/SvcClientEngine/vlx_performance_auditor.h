// Watches the host's processor and memory load on a repeating timer of the
// calling thread's run loop: keeps a rounded running average of the
// processor usage, sends statistics at every sample and a coloured alert
// after 20 consecutive samples in the same band. Used on one thread.
#pragma once

#include <cstdint>

#include "platform/base/run_loop.h"
#include "video/common/vlx_unknown.h"

struct VlxCpuUsageRecord {
  uint32_t v[7];  // [0] average usage in percent, [3] cleared at each sample
};
struct VlxMemoryUsageRecord {
  uint32_t v[7];  // total KB, used KB, used percent, then unused
};

class IVlxPerformanceAuditorSink {
 public:
  virtual void OnPerformanceAlert(int usage, int reserved, int alertLight) = 0;
  virtual void OnPerformanceStatistics(const VlxCpuUsageRecord* cpu, const VlxMemoryUsageRecord* memory) = 0;

 protected:
  ~IVlxPerformanceAuditorSink() = default;
};

class IVlxPerformanceAuditor : public IYwUnknown {
 public:
  virtual int32_t start_audit() = 0;
  virtual int32_t stop_audit() = 0;
  virtual int32_t SetAuditInterval(int seconds) = 0;
  virtual void TryEncodingTopLevel(bool top) = 0;
  virtual int32_t SetMonitorThreadID(unsigned int id) = 0;
  virtual int32_t SetPerformanceAuditorSink(IVlxPerformanceAuditorSink* sink) = 0;

 protected:
  ~IVlxPerformanceAuditor() = default;
};

class Dynamic_performance_audit_Mac : public IVlxPerformanceAuditor, public CYwUnknown {
 public:
  Dynamic_performance_audit_Mac();
  ~Dynamic_performance_audit_Mac() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int32_t start_audit() override;
  int32_t stop_audit() override;
  int32_t SetAuditInterval(int seconds) override;
  void TryEncodingTopLevel(bool top) override;
  int32_t SetMonitorThreadID(unsigned int) override { return 0; }
  int32_t SetPerformanceAuditorSink(IVlxPerformanceAuditorSink* sink) override;

  int SetAuditMode(int mode);
  int Init() { return 1; }
  // One sample; answers the last usage.
  unsigned int CalculateUsage();

  unsigned int AverageUsage() const { return m_dwAveCPUusage; }
  unsigned int LastUsage() const { return m_dwLastCPUusage; }
  int AlertLight() const { return m_nAlertLight; }
  double Interval() const { return m_dInterval; }
  const VlxMemoryUsageRecord& MemoryRecord() const { return m_memory; }

 private:
  unsigned int UsageByMode() const;

  bool m_bFirstSample = true;
  bool m_bFirstAverage = true;
  IVlxPerformanceAuditorSink* m_pPerformanceAudior_sink = nullptr;
  unsigned int m_dwAveCPUusage = 0;
  unsigned int m_dwLastCPUusage = 0;
  int m_nAuditMode = 2;
  double m_dInterval = 1.0;
  platform::RunLoop* m_pLoop = nullptr;
  platform::RunLoop::TimerId m_checkTimer = 0;
  int m_nSampleCount = 0;
  int m_nAlertLight = 2;
  VlxCpuUsageRecord m_cpu = {};
  VlxMemoryUsageRecord m_memory = {};
};

int Start_count();
int Stop_count();
int Get_CPU_usage(unsigned int& usage);
int Get_memory_usage(unsigned int& percent, unsigned int& usedKB, unsigned int& totalKB);

// VLX_E_INVALIDARG for a null out; else an auditor with one reference.
int CreatePerformanceAuditor(IVlxPerformanceAuditor** out);
// Forgets the process-wide auditor and the previous tick counters.
void VlxResetPerformanceAuditForTesting();
