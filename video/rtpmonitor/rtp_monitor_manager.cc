/*
 * Keeps one monitor per SSRC and turns what the monitors report into RTCP packets for the
 * transport sink. No timer or thread runs here: the calls that announce received RTP packets also
 * check the intervals and start the passes, so nothing periodic goes out while no media arrives. A
 * pass walks the whole map, gathers entries in stack buffers and sends them in batches. One mutex
 * guards the map, the RTCP stack and the times, and it stays held while the sink is called.
 */
#include "video/rtpmonitor/rtp_monitor_manager.h"

#include "video/common/vlx_app_message.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "common/RtpMonitorManager";
constexpr unsigned char kGccFeedbackFmt = 2;

// The cast keeps the low 32 bits, so the value wraps; compare two of them by unsigned subtraction,
// not by size.
uint32_t TickMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

}  // namespace

CVlxRtpMonitorManager::CVlxRtpMonitorManager(IVlxRtpMonitorManagerSink* sink, bool sendReceiverReports,
                                             bool sendGccFeedback)
    : m_pTransportSink(sink),
      m_dwReceiverId(TickMs()),
      m_bSendReceiverReports(sendReceiverReports),
      m_bSendGccFeedback(sendGccFeedback) {}

// Harmless after an explicit UnInitialize, which leaves a null stack and an empty map behind.
CVlxRtpMonitorManager::~CVlxRtpMonitorManager() { UnInitialize(); }

// A repeated call keeps the existing RTCP stack but destroys the monitors, so pointers handed out
// by AddRtpMonitor are dead afterwards.
int CVlxRtpMonitorManager::Initialize() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  if (m_pRtcpStack == nullptr) CreateVlxRTCPStack(&m_pRtcpStack);
  for (auto& entry : m_Monitors) VlxDestroyRtpMonitor(entry.second);
  m_Monitors.clear();
  return VLX_S_OK;
}

// Without the stack, later report and feedback passes stop in CanSend and CreateAppPacket returns
// VLX_E_POINTER, until Initialize makes a new one.
int CVlxRtpMonitorManager::UnInitialize() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  if (m_pRtcpStack != nullptr) {
    DestroyVlxRTCPStack(m_pRtcpStack);
    m_pRtcpStack = nullptr;
  }
  for (auto& entry : m_Monitors) VlxDestroyRtpMonitor(entry.second);
  m_Monitors.clear();
  return VLX_S_OK;
}

// The manager owns the monitor it returns: the pointer holds until the SSRC is removed or added
// again, or the manager is initialised again or shut down.
int CVlxRtpMonitorManager::AddRtpMonitor(unsigned int ssrc, IVlxRtpMonitor** out) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppMonitor)");
    return VLX_E_INVALIDARG;
  }
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  auto found = m_Monitors.find(ssrc);
  // The old monitor goes before the new one is made, so when creation fails the SSRC is left with
  // no monitor at all.
  if (found != m_Monitors.end()) {
    VLX_WARNING_TRACE("the rtp monitor for ssrc =" << ssrc << " is already exit!, and remove it first");
    VlxDestroyRtpMonitor(found->second);
    m_Monitors.erase(found);
  }
  const int rv = VlxCreateRtpMonitor(ssrc, this, out, this);
  if (rv != VLX_S_OK || *out == nullptr) {
    VLX_ERROR_TRACE("create rtp monitor failed,*ppMonitor=" << static_cast<void*>(*out) << ",hr=" << rv
                                                             << ",this=" << static_cast<void*>(this));
    return -1;
  }
  // Only this manager's monitors are made by VlxCreateRtpMonitor.
  static_cast<CVlxRtpMonitor*>(*out)->SetLock(&m_Mutex);
  VLX_INFO_TRACE("AddRtpMonitor for ssrc=" << ssrc << "this=" << static_cast<void*>(this));
  m_Monitors[ssrc] = *out;
  return VLX_S_OK;
}

int CVlxRtpMonitorManager::RemoveRtpMonitor(unsigned int ssrc) {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  auto found = m_Monitors.find(ssrc);
  if (found == m_Monitors.end()) {
    VLX_WARNING_TRACE("can not find the monitor to be removed " << ssrc);
    return -1;
  }
  VlxDestroyRtpMonitor(found->second);
  m_Monitors.erase(found);
  VLX_INFO_TRACE("RemoveRtpMonitor for ssrc=" << ssrc);
  return VLX_S_OK;
}

// The packet's bytes are not read here; data and len are only checked. The call serves as the
// clock for the periodic passes, which cover all monitors, while the monitor argument matters for
// the congestion check alone.
int CVlxRtpMonitorManager::InputReceivedRtpData(IVlxRtpMonitor* monitor, unsigned char* data, int len,
                                                unsigned long now) {
  if (monitor == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pMonitor)");
    return VLX_E_INVALIDARG;
  }
  if (data == nullptr || len <= 0) return VLX_E_INVALIDARG;
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  const auto t = static_cast<uint32_t>(now);

  if (m_bSendReceiverReports) {
    // Zero means not started: the first packet only sets the start time, so a report needs a later
    // packet more than one interval after it. Unsigned subtraction keeps the age right over a
    // wrap: from 0xFFFFFFF0 to 0x10 is 32.
    if (m_dwLastReportTime == 0) m_dwLastReportTime = t;
    if (t - m_dwLastReportTime > m_dwReportInterval) {
      // The time moves on even when the pass sends nothing, so a missing sink or stack is tried
      // again after a full interval, not on the next packet.
      m_dwLastReportTime = t;
      RunReceiverReportPass();
    }
  }
  if (m_bSendGccFeedback) {
    if (m_dwLastGccTime == 0) {
      m_dwLastGccTime = t;
      m_dwLastCongestCheckTime = t;
    }
    if (t - m_dwLastGccTime > m_dwGccInterval) {
      RunGccPass();
      m_dwLastGccTime = t;
      m_dwLastCongestCheckTime = t;
    }
  }
  // Only acts without regular GCC feedback: with it, the step above has
  // just moved the check time.
  if (m_dwLastCongestCheckTime == 0) m_dwLastCongestCheckTime = t;
  // The age is tested first, so the monitor is asked only once the interval has passed. A status
  // other than 2 leaves the check time alone, and the following packets ask again until feedback
  // goes out.
  if (t - m_dwLastCongestCheckTime > m_dwCongestGccInterval && monitor->GetCongestStatus() == 2) {
    VLX_WARNING_TRACE("possible congested, create a RTCP RR at once");
    RunGccPass();
    m_dwLastGccTime = t;
    m_dwLastCongestCheckTime = t;
  }
  return VLX_S_OK;
}

int CVlxRtpMonitorManager::GetRecvID() { return static_cast<int>(m_dwReceiverId); }

int CVlxRtpMonitorManager::CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name,
                                           unsigned char* data, int len) {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  if (m_pRtcpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpStack)");
    return VLX_E_POINTER;
  }
  if (m_pTransportSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pTransportSink)");
    return VLX_E_POINTER;
  }
  unsigned char buf[kCompoundBufferSize];
  // Goes in as the buffer's capacity and comes back as the packet's length, which is what the sink
  // gets.
  int size = kCompoundBufferSize;
  const int lret = m_pRtcpStack->CreateAppPacket(ssrc, subtype, name, data, len, buf, size);
  if (lret != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(lret==VLX_S_OK)");
    return VLX_E_FAIL;
  }
  // buf lives on this call's stack, so a sink that sends later must copy the bytes before it
  // returns.
  m_pTransportSink->SendRtcpPacket(buf, size, true);
  return VLX_S_OK;
}

size_t CVlxRtpMonitorManager::MonitorCount() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  return m_Monitors.size();
}

// Both passes call this first, because the send helpers use the sink and the stack without a check
// of their own.
bool CVlxRtpMonitorManager::CanSend() {
  if (m_pTransportSink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pTransportSink)");
    return false;
  }
  if (m_pRtcpStack == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pRtcpStack)");
    return false;
  }
  return true;
}

// Builds one feedback packet for each monitor that has received something since its last report
// and sends them in compounds. With a maximum of N per compound, N + 2 ready monitors give two
// compounds, of N and of 2.
void CVlxRtpMonitorManager::RunGccPass() {
  if (!CanSend()) return;
  const uint32_t t = TickMs();
  unsigned char packets[kMaxPacketsPerCompound][kFeedbackBufferSize];
  int sizes[kMaxPacketsPerCompound] = {};
  int count = 0;
  for (auto& entry : m_Monitors) {
    IVlxRtpMonitor* monitor = entry.second;
    if (monitor->GetPacketNumSincLastReport() <= 0) continue;
    unsigned long ssrc = 0;
    unsigned char fci[CVlxFBMsgGCC::kSize];
    int fciLen = 0;
    if (monitor->GetGCCFBInfo(ssrc, fci, fciLen, t) != VLX_S_OK) continue;
    // Set anew for each monitor, since the call below replaces the capacity with the length
    // written.
    int size = kFeedbackBufferSize;
    if (m_pRtcpStack->CreateRTPFBPacket(m_dwReceiverId, static_cast<unsigned int>(ssrc), kGccFeedbackFmt, fci,
                                        fciLen, packets[count], size) != VLX_S_OK)
      continue;
    // count moves only on success, so a failed monitor's row is used again by the next one and the
    // filled rows stay contiguous.
    sizes[count++] = size;
    // Flushing as soon as the rows are full keeps packets[count] in range for the next monitor.
    if (count == kMaxPacketsPerCompound) {
      SendCompound(packets, sizes, count);
      count = 0;
    }
  }
  if (count > 0) SendCompound(packets, sizes, count);
}

void CVlxRtpMonitorManager::SendCompound(unsigned char (*packets)[kFeedbackBufferSize], int* sizes, int count) {
  unsigned char* parts[kMaxPacketsPerCompound];
  // The rows have a fixed stride of kFeedbackBufferSize, so the stack gets a pointer to each row
  // and takes the used length from sizes.
  for (int i = 0; i < count; ++i) parts[i] = packets[i];
  unsigned char buf[kCompoundBufferSize];
  int size = kCompoundBufferSize;
  // When the compound cannot be built, this batch is dropped without a trace and the pass goes on.
  if (m_pRtcpStack->CreateCompoundPacket(parts, sizes, count, buf, size) == VLX_S_OK)
    m_pTransportSink->SendRtcpPacket(buf, size, false);
}

// Fills report blocks straight from the monitors and sends a report whenever the array is full,
// then one for the rest. With no block to report, no packet goes out.
void CVlxRtpMonitorManager::RunReceiverReportPass() {
  if (!CanSend()) return;
  VLX_INFO_TRACE("Create a RTCP RR report receiver_id=" << m_dwReceiverId
                                                        << ", monitor_list_size=" << m_Monitors.size());
  _ReportBlock blocks[kMaxPacketsPerCompound];
  int count = 0;
  for (auto& entry : m_Monitors) {
    // A monitor that refuses leaves count unchanged, so the next one overwrites whatever it put in
    // the block.
    if (entry.second->GetReportInfo(blocks[count]) != 0) continue;
    VLX_INFO_TRACE("blk " << count << ": ssrc_id=" << blocks[count].ssrc << ",jitter=" << blocks[count].jitter);
    if (++count == kMaxPacketsPerCompound) {
      SendReceiverReport(blocks, count);
      count = 0;
    }
  }
  if (count > 0) SendReceiverReport(blocks, count);
}

// Expects CanSend to have passed and count to be 1 to kMaxPacketsPerCompound. A failure loses
// these blocks only; the caller starts its next batch regardless.
void CVlxRtpMonitorManager::SendReceiverReport(_ReportBlock* blocks, int count) {
  VLX_INFO_TRACE("CreateReceiverReportPacket, pos=" << count << ", len=" << kCompoundBufferSize);
  unsigned char buf[kCompoundBufferSize];
  int size = kCompoundBufferSize;
  const int rv = m_pRtcpStack->CreateReceiverReportPacket(m_dwReceiverId, blocks, count, buf, size);
  if (rv != VLX_S_OK) {
    VLX_WARNING_TRACE("CreateReceiverReportPacket failed, return " << rv);
    return;
  }
  VLX_INFO_TRACE("SendRtcpPacket RR report, packet=" << static_cast<void*>(buf) << ", len=" << size);
  m_pTransportSink->SendRtcpPacket(buf, size, true);
}

// Hands back a manager whose RTCP stack has already been requested, so the caller need not call
// Initialize, and must release it with VlxDestroyRtpMonitorManager.
int VlxCreateRtpMonitorManager(IVlxRtpMonitorManagerSink* sink, IVlxRtpMonitorManager** out) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppManager)");
    return VLX_E_INVALIDARG;
  }
  auto* manager = new CVlxRtpMonitorManager(sink);
  manager->Initialize();
  *out = manager;
  return VLX_S_OK;
}

int VlxDestroyRtpMonitorManager(IVlxRtpMonitorManager* manager) {
  if (manager == nullptr) return VLX_S_OK;
  // Another implementation of the interface fails the cast and is simply deleted; for this class
  // the destructor's second UnInitialize finds nothing left to release.
  if (auto* own = dynamic_cast<CVlxRtpMonitorManager*>(manager)) own->UnInitialize();
  delete manager;
  return VLX_S_OK;
}
