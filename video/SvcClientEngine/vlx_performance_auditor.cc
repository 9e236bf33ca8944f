/*
 * Samples processor and memory load through VlxHostFacts and turns the figures into statistics and
 * alert calls on a sink. start_audit puts a timer on the current run loop; its callback finds the
 * auditor through the global g_CpuPer_aud and calls CalculateUsage. Processor load is a difference
 * between two readings, so hostinfo_prev carries the tick counters from one sample to the next,
 * and the first sample only sets that baseline. Both globals are shared by the whole process and
 * have no lock.
 */
#include "video/SvcClientEngine/vlx_performance_auditor.h"

#include <chrono>

#include "video/SvcClientEngine/vlx_host_facts.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

// Set by the constructor when null and cleared by the destructor. The timer callback captures
// nothing and reads this pointer, so a tick that finds it null does nothing.
Dynamic_performance_audit_Mac* g_CpuPer_aud = nullptr;

struct HostTicks {
  uint32_t user, system, idle, nice;
};
// Replaced only after a successful read, so a failed one leaves the old baseline in place.
HostTicks hostinfo_prev = {0, 0, 0, 0};

void VlxAuditorCheckTimerProc() {
  Dynamic_performance_audit_Mac* a = g_CpuPer_aud;
  if (a == nullptr) return;
  a->CalculateUsage();
  VLX_INFO_TRACE("Dynamic_performance_audit::VlxAuditorCheckTimerProc(), m_dwAveCPUusage = "
                 << a->AverageUsage() << " memory usage = " << a->MemoryRecord().v[2]);
}

}  // namespace

int Start_count() {
  HostTicks t{};
  if (VlxHostFacts().CpuTicks(t.user, t.system, t.idle, t.nice) != 0) return 1;
  hostinfo_prev = t;
  return 0;
}

int Stop_count() { return 0; }

// Gives the load since the stored reading as a whole percent, fraction dropped: 30 busy and 90
// idle ticks give 30 * 100 / 120 = 25. Nice ticks are read but not counted. On failure it returns
// 1 and leaves usage unwritten.
int Get_CPU_usage(unsigned int& usage) {
  HostTicks t{};
  if (VlxHostFacts().CpuTicks(t.user, t.system, t.idle, t.nice) != 0) return 1;
  // Unsigned subtraction stays right when a counter wraps once between readings: from 4294967290
  // to 10 gives 16.
  const uint32_t busy = (t.user + t.system) - (hostinfo_prev.user + hostinfo_prev.system);
  const uint32_t idle = t.idle - hostinfo_prev.idle;
  const float total = static_cast<float>(busy) + static_cast<float>(idle);
  // Two readings with no ticks between them give a total of zero, which must not become a divisor.
  usage = total > 0.000001f ? static_cast<unsigned int>(static_cast<float>(busy) * 100.0f / total) : 0;
  hostinfo_prev = t;
  return 0;
}

int Get_memory_usage(unsigned int& percent, unsigned int& usedKB, unsigned int& totalKB) {
  unsigned int total = 0, free = 0;
  if (VlxHostFacts().MemoryKb(total, free) != 0) return 1;
  // Free above total counts as nothing used instead of wrapping. The 64-bit type is needed because
  // used * 100 no longer fits 32 bits from 42949673 KB up.
  const uint64_t used = free <= total ? uint64_t{total} - free : 0;
  usedKB = static_cast<unsigned int>(used);
  totalKB = total;
  percent = total == 0 ? 0 : static_cast<unsigned int>(used * 100 / total);
  return 0;
}

void VlxResetPerformanceAuditForTesting() {
  g_CpuPer_aud = nullptr;
  hostinfo_prev = HostTicks{0, 0, 0, 0};
}

Dynamic_performance_audit_Mac::Dynamic_performance_audit_Mac() {
  if (g_CpuPer_aud == nullptr) g_CpuPer_aud = this;
}

Dynamic_performance_audit_Mac::~Dynamic_performance_audit_Mac() {
  stop_audit();
  Stop_count();
  g_CpuPer_aud = nullptr;
}

int32_t Dynamic_performance_audit_Mac::SetPerformanceAuditorSink(IVlxPerformanceAuditorSink* sink) {
  // Kept as a bare pointer that is never deleted here, so the sink must stay alive until it is
  // replaced or set to null.
  m_pPerformanceAudior_sink = sink;
  VLX_INFO_TRACE("[Dynamic_performance_audit]Dynamic_performance_audit::SetPerformanceAuditorSink. pSink = "
                 << static_cast<const void*>(sink));
  return VLX_S_OK;
}

unsigned int Dynamic_performance_audit_Mac::UsageByMode() const {
  if (m_nAuditMode == 2) return m_dwAveCPUusage;
  if (m_nAuditMode == 1) return m_dwLastCPUusage;
  return 0;
}

unsigned int Dynamic_performance_audit_Mac::CalculateUsage() {
  // There is no earlier reading to compare with yet, so this call only stores the baseline: no
  // average, no statistics, no alert.
  if (m_bFirstSample) {
    m_dwLastCPUusage = 0;
    m_bFirstSample = false;
    Start_count();
    return 0;
  }
  // When the read fails, m_dwLastCPUusage keeps its old value, which is then averaged in again.
  Get_CPU_usage(m_dwLastCPUusage);
  VLX_INFO_TRACE("Dynamic_performance_audit::CalculateUsage(), m_dwLastCPUusage = " << m_dwLastCPUusage);
  if (m_bFirstAverage) {
    m_dwAveCPUusage = m_dwLastCPUusage;
    m_bFirstAverage = false;
  } else {
    // Half the old average plus half the new sample, rounded to nearest: 40 and 61 give 50.5 + 0.5
    // = 51. Older samples fade by half each time.
    m_dwAveCPUusage = static_cast<unsigned int>((m_dwAveCPUusage + m_dwLastCPUusage) * 0.5 + 0.5);
  }
  m_cpu.v[0] = m_dwAveCPUusage;
  m_cpu.v[3] = 0;
  Get_memory_usage(m_memory.v[2], m_memory.v[1], m_memory.v[0]);
  if (m_pPerformanceAudior_sink != nullptr) m_pPerformanceAudior_sink->OnPerformanceStatistics(&m_cpu, &m_memory);

  if (m_dwAveCPUusage >= 90) {
    // The test sees the count before the increment, so the light turns on the 20th counted sample;
    // the count is then 20 and the alert block below runs.
    if (m_nSampleCount++ >= 19) m_nAlertLight = 3;
  } else if (m_dwAveCPUusage >= 60) {
    // The middle band changes the light at once, but with the count at zero the alert block is not
    // entered.
    m_nSampleCount = 0;
    if (m_nAlertLight != 2) {
      m_nAlertLight = 2;
      VLX_INFO_TRACE("m_pPerformanceAudior_sink->CalculateUsage()----recover alert to yellow, alert = "
                     << m_nAlertLight << " System CPU usage = " << m_dwAveCPUusage);
    }
  } else {
    if (m_nSampleCount++ >= 19) m_nAlertLight = 1;
  }
  if (m_nSampleCount >= 20) {
    if (m_pPerformanceAudior_sink != nullptr) {
      const unsigned int usage = UsageByMode();
      m_pPerformanceAudior_sink->OnPerformanceAlert(static_cast<int>(usage), 0, m_nAlertLight);
      VLX_INFO_TRACE("m_pPerformanceAudior_sink->CalculateUsage()----performance alert = "
                     << m_nAlertLight << " System CPU usage = " << usage);
    }
    m_nSampleCount = 0;
  }
  return m_dwLastCPUusage;
}

int32_t Dynamic_performance_audit_Mac::start_audit() {
  VLX_INFO_TRACE("[Dynamic_performance_audit]Dynamic_performance_audit::start_audit()");
  // A second start while the timer is active must not add another one, or every period would be
  // sampled twice.
  if (m_pLoop != nullptr && m_pLoop->IsTimerActive(m_checkTimer)) return VLX_S_OK;
  m_pLoop = &platform::RunLoop::Current();
  const auto period = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(m_dInterval));
  m_checkTimer = m_pLoop->AddTimer(platform::Duration::zero(), period, [] { VlxAuditorCheckTimerProc(); },
                                   platform::RunLoopMode::kCommon);
  VLX_INFO_TRACE("[Dynamic_performance_audit]Dynamic_performance_audit::start_audit(),m_checkTimer = "
                 << static_cast<unsigned long>(m_checkTimer) << " frequency = " << m_dInterval);
  return VLX_S_OK;
}

int32_t Dynamic_performance_audit_Mac::stop_audit() {
  VLX_INFO_TRACE("[Dynamic_performance_audit]Dynamic_performance_audit::stop_audit()");
  if (m_pLoop != nullptr && m_checkTimer != 0) m_pLoop->CancelTimer(m_checkTimer);
  // Clearing both fields makes a repeated stop harmless, which matters because the destructor
  // calls this too.
  m_pLoop = nullptr;
  m_checkTimer = 0;
  return VLX_S_OK;
}

// Zero or the present value changes nothing and answers the present interval. Other values are
// clamped, so 10 becomes 300 and 6000 becomes 5000, and the answer is the new value while the
// timer is active, else 0. start_audit reads the interval when it adds a timer.
int32_t Dynamic_performance_audit_Mac::SetAuditInterval(int seconds) {
  if (seconds == 0 || static_cast<double>(seconds) == m_dInterval) return static_cast<int32_t>(m_dInterval);
  int v = seconds < 300 ? 300 : seconds > 5000 ? 5000 : seconds;
  m_dInterval = v;
  const bool running = m_pLoop != nullptr && m_pLoop->IsTimerActive(m_checkTimer);
  return running ? v : 0;
}

int Dynamic_performance_audit_Mac::SetAuditMode(int mode) {
  // The cast turns negative modes into large numbers, so one comparison refuses both ends. The
  // answer is the mode in force.
  if (static_cast<unsigned int>(mode) > 2) return m_nAuditMode;
  m_nAuditMode = mode;
  return mode;
}

void Dynamic_performance_audit_Mac::TryEncodingTopLevel(bool top) {
  VLX_INFO_TRACE("Dynamic_performance_audit::TryEncodingTopLevel, topflag = " << (top ? 1 : 0));
  if (!top || m_pPerformanceAudior_sink == nullptr) return;
  const unsigned int usage = UsageByMode();
  // A load of 30 percent or more declines the request. In mode 0 UsageByMode answers 0 and the
  // load is not considered.
  if ((m_nAuditMode == 1 || m_nAuditMode == 2) && usage > 29) {
    VLX_INFO_TRACE("m_pPerformanceAudior_sink->TryEncodingTopLevel----Green_Jmp is declined, System CPU usage = "
                   << usage);
    return;
  }
  m_nAlertLight = 0;
  m_pPerformanceAudior_sink->OnPerformanceAlert(static_cast<int>(usage), 0, 0);
  VLX_INFO_TRACE("m_pPerformanceAudior_sink->TryEncodingTopLevel----Green_Jmp, Alert_light = "
                 << m_nAlertLight << " System CPU usage = " << usage);
}

int CreatePerformanceAuditor(IVlxPerformanceAuditor** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* a = new Dynamic_performance_audit_Mac();
  a->AddRef();
  *out = a;
  return VLX_S_OK;
}
