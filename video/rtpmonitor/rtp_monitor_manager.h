// The RTP monitor manager: one RTP monitor per received video source, and
// the RTCP those monitors' measurements turn into, sent back towards the
// senders through the engine. It has no timer: each monitor calls
// InputReceivedRtpData after digesting a packet, and the manager decides
// there whether to send. GCC feedback (one RTPFB per monitor that received
// packets, up to 16 in a compound packet) goes out every more than 200 ms
// of arrivals; receiver reports, every more than 5000 ms, are off.
//
// Locking: one recursive mutex. Adding and removing a monitor, every pass
// and every monitor's packet path hold it, so a pass never sees a monitor
// being deleted or half through a packet. It is the innermost lock but for
// the sink's SendRtcpPacket, which is called under it and must take no lock
// that is held while a monitor is added (the engine's listen mutex) or a
// packet is fed.
#pragma once

#include <cstdint>
#include <map>

#include "video/common/vlx_mutex.h"
#include "video/rtpmonitor/vlx_rtp_monitor.h"
#include "video/rtp/vlx_rtcp_stack.h"

// Implemented by the engine. flag is true with receiver reports and
// application packets, false with GCC feedback. The packet is valid only
// during the call.
class IVlxRtpMonitorManagerSink {
 public:
  virtual int SendRtcpPacket(unsigned char* data, int len, bool flag) = 0;
  virtual ~IVlxRtpMonitorManagerSink() = default;
};

class CVlxRtpMonitorManager : public IVlxRtpMonitorManager, public IVlxRtpMonitorSink {
 public:
  static constexpr int kMaxPacketsPerCompound = 16;
  static constexpr int kFeedbackBufferSize = 100;
  static constexpr int kCompoundBufferSize = 2048;

  // The switches are fixed here; the engine's manager sends GCC feedback
  // and no receiver reports.
  explicit CVlxRtpMonitorManager(IVlxRtpMonitorManagerSink* sink, bool sendReceiverReports = false,
                                 bool sendGccFeedback = true);
  ~CVlxRtpMonitorManager() override;

  // Creates the RTCP stack when there is none and empties the map.
  int Initialize();
  // Destroys the stack and every monitor.
  int UnInitialize();

  int AddRtpMonitor(unsigned int ssrc, IVlxRtpMonitor** out) override;
  int RemoveRtpMonitor(unsigned int ssrc) override;
  int InputReceivedRtpData(IVlxRtpMonitor* monitor, unsigned char* data, int len, unsigned long now) override;
  int GetRecvID() override;
  int CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name, unsigned char* data,
                      int len) override;

  int onFeedbackRtpStreamInfo(unsigned int, unsigned int) override { return 0; }

  int InputReceivedRtcpData(unsigned char*, int) { return 0; }
  int GetCongestStatus(int loss, int delay) { return VlxCongestStatus(loss, delay); }

  size_t MonitorCount();

 private:
  void RunGccPass();
  void RunReceiverReportPass();
  // Joins count feedback packets into one compound packet and sends it.
  void SendCompound(unsigned char (*packets)[kFeedbackBufferSize], int* sizes, int count);
  void SendReceiverReport(_ReportBlock* blocks, int count);
  bool CanSend();

  // Send times, 0 until the first packet; intervals in ms.
  uint32_t m_dwLastReportTime = 0;
  uint32_t m_dwLastGccTime = 0;
  uint32_t m_dwLastCongestCheckTime = 0;
  const uint32_t m_dwReportInterval = 5000;
  const uint32_t m_dwGccInterval = 200;
  const uint32_t m_dwCongestGccInterval = 300;

  std::map<unsigned long, IVlxRtpMonitor*> m_Monitors;  // owned
  IVlxRtpMonitorManagerSink* m_pTransportSink;
  IVlxRTCPStack* m_pRtcpStack = nullptr;
  // The sender SSRC of everything the manager sends.
  uint32_t m_dwReceiverId;
  const bool m_bSendReceiverReports;
  const bool m_bSendGccFeedback;

  CVlxMutex m_Mutex;
};

// Makes and initialises a manager; 0x80000003 for a null out.
int VlxCreateRtpMonitorManager(IVlxRtpMonitorManagerSink* sink, IVlxRtpMonitorManager** out);
int VlxDestroyRtpMonitorManager(IVlxRtpMonitorManager* manager);
