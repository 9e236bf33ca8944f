// Paces a video channel's packets onto the network. Each packet set is
// offered to the send adaptor; accepted sets wait in the media queue and
// leave through the sink from a 10 ms tick on the process-wide send thread,
// at the pacing rate: at most 40 ms worth per tick, an overdraft paid back
// by waiting. The queue is bounded by the bandwidth (400 ms of 800-octet
// packets) and sheds its least important packets first. With padding on,
// discardable copies of the newest set fill the link up to the target.
//
// Locks: the controller mutex guards the queues and the pacing state (the
// tick sends under it, so the sink must not call back in); a second lock
// serialises the calls into the adaptor. The send thread runs its own
// run loop; a controller's timer is added and killed by tasks on it, and
// a kill returns only after a tick in progress has finished.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_data_buff.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_send_adaptor.h"
#include "video/common/vlx_mutex.h"
#include "video/rtp/vlx_rtp_packet.h"

// The source channel's padding request: with padding on, the controller
// fills the link up to the target with copies of sent packets.
struct tagPaddingStat {
  bool bPadding;
  int32_t nPaddingState;        // 1 while padding, 3 otherwise; not read here
  uint32_t dwTargetBandwidth;  // bit/s
};
static_assert(sizeof(tagPaddingStat) == 12);

class IVlxSendingControlSink {
 public:
  // One packet leaves now; the bytes are valid during the call only.
  virtual void OnPacketSmoothed(unsigned long, unsigned char*, int) {}
  // The verdict on one packet set.
  virtual void OnPacketFiltered(unsigned long, VlxFilterType, unsigned char, unsigned char*, int) {}
  virtual ~IVlxSendingControlSink() = default;
};

class IVlxSendingControl {
 public:
  virtual int SetOption(unsigned long option, void* value) = 0;
  virtual int Initalize(unsigned long bandwidth, unsigned long unused) = 0;
  virtual void QueueData(unsigned long time, CVlxRtpPacket* packets, int count, VlxFilterType& type) = 0;
  virtual int SetPaddingStat(tagPaddingStat* stat) = 0;
  virtual int Process(unsigned long time, unsigned char* data, unsigned long length) = 0;
  virtual void SetSink(IVlxSendingControlSink* sink) = 0;
  virtual bool IsBandwidthEnough() = 0;
  virtual void UnInitalize() = 0;
  virtual ~IVlxSendingControl() = default;

  static IVlxSendingControl* CreateSendingController();
};

class CMmVlxSendController : public IVlxSendingControl {
 public:
  static constexpr unsigned long EMM_MEMSIZE = 1536;
  static constexpr unsigned long kBlocks = 800;

  CMmVlxSendController();
  ~CMmVlxSendController() override;

  int SetOption(unsigned long option, void* value) override;
  int Initalize(unsigned long bandwidth, unsigned long unused) override;
  void QueueData(unsigned long time, CVlxRtpPacket* packets, int count, VlxFilterType& type) override;
  int SetPaddingStat(tagPaddingStat* stat) override;
  int Process(unsigned long time, unsigned char* data, unsigned long length) override;
  void SetSink(IVlxSendingControlSink* sink) override;
  bool IsBandwidthEnough() override { return m_bBandwidthEnough.load(); }
  void UnInitalize() override;

  void RateUpdate(unsigned long bandwidth);
  void SmoothDelivery(unsigned long time, unsigned char* data, int length);
  // One pacing tick; the send thread calls it every 10 ms.
  void DeliveryData();

  // For the tests.
  unsigned long QueueLimit() const { return m_DataBuff.GetLimit(); }
  unsigned long QueuedPackets() const { return m_DataBuff.GetItemCount(); }
  unsigned long PaddingPackets() const { return m_PaddingDataBuff.GetItemCount(); }
  uint32_t Wait() const { return m_dwWait; }
  uint32_t PacingRate() const { return m_dwPacingRate; }
  bool HasTimer() const { return m_Timer != 0; }
  // Start without a timer: the test calls DeliveryData itself.
  static void SetManualTickForTesting(bool manual);
  // Whether the send thread runs now.
  static bool SendThreadRunningForTesting();

 private:
  int AddDataToDataBuffer(unsigned long time, CVlxRtpPacket* packets, int count, unsigned char priority);
  static platform::RunLoop::TimerId AddSendTimer(CMmVlxSendController* controller);
  static void KillSendTimer(platform::RunLoop::TimerId timer);

  CVlxMutex m_Mutex;
  uint32_t m_dwBandWidth = 0;
  uint32_t m_dwPacingRate = 0;
  uint32_t m_dwWindowStart = 0;
  uint32_t m_dwWindowBits = 0;
  std::atomic<bool> m_bBandwidthEnough{false};
  uint32_t m_dwLastDropTime = 0;
  platform::RunLoop::TimerId m_Timer = 0;
  IVlxSendingControlSink* m_pSink = nullptr;
  bool m_bStarted = false;
  CMmVlxDataBuff m_DataBuff;
  bool m_bPadding = false;
  uint32_t m_dwPaddingRate = 0;
  CMmVlxPaddingDataBuff m_PaddingDataBuff;
  uint32_t m_dwWait = 0;
  uint32_t m_dwLastDeliveryTime = 0;
  uint32_t m_dwLastTickTime = 0;
  CVlxMutex m_AdaptorLock;
  CVlxSendAdaptor m_SendAdaptor;
};
