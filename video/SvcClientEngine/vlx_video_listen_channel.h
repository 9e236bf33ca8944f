// A video listen channel: takes the RTP stream of one source (or whole
// encoded frames), puts it back into H.264 SVC access units through the SVC
// RTP session, has them decoded and hands the pictures to its deliverers.
//
// Thread modes: 0 processes and decodes in the thread that calls
// InputPacket (which must be the one that called Initialize: its run loop
// drives the 15 ms decode timer); 1 moves items through a ring to the
// data-pump thread and puts RTP packets through the reorder wait list; 2
// does the same without the wait list and queues the pictures, releasing
// one per 15 ms pump tick with pacing. Times are Now(): engine-clock
// milliseconds, compared modulo 2^32.
//
// Locks: the buffer lock (rings, reading blocks) before the A/V sync lock
// (controller, pacing decisions) and before the render lock (last render
// time, block status, frame-rate monitor); the last two are never held
// together. The frame list, the decoder calls and the picture lists belong
// to the decoding thread alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "video/SvcClientEngine/rtp_recover.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/common/vlx_circle_buffer.h"
#include "video/common/vlx_mutex.h"
#include "video/rtpmonitor/vlx_rtp_monitor.h"
#include "video/common/vlx_sample.h"
#include "video/common/vlx_task_thread.h"
#include "video/common/vlx_timer.h"
#include "video/common/vlx_unknown.h"
#include "video/rtp/vlx_rtp_session.h"

class CEncodedFrame;
class CFrameRateMonitor;
class CVlxSmoothPlayControl;

typedef int VlxDecodeMode;  // 0 or 1

// The host's cipher; the listen side uses Decrypt and FreeBlock.
class IVlxEncryptSink {
 public:
  virtual int Encrypt(unsigned char* in, int len, unsigned char** out, int& outLen) = 0;
  virtual int Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) = 0;
  virtual int FreeBlock(unsigned char* block) = 0;

 protected:
  ~IVlxEncryptSink() = default;
};

// Implemented by the channel's owner; results are ignored.
class IVlxVideoListenChannelNotifySink {
 public:
  virtual int OnKeyFrameRequested(unsigned long sourceId) = 0;
  virtual int OnRenderBlocked(unsigned long sourceId, bool blocked) = 0;
  // Kinds: 0 received octets/s, 1 send-time jitter (ms), 2 queuing delay
  // (ms), 3 loss (1/1000), 4 height * 65536 + width, 5 whole pictures/s.
  virtual int OnListenStatistic(unsigned long sourceId, unsigned long kind, unsigned long value) = 0;

 protected:
  ~IVlxVideoListenChannelNotifySink() = default;
};

class IVlxVideoListenChannel : public IVlxVideoProvider {
 public:
  // A frame with none after it is decoded only this long after the last
  // frame was taken (packets of it may still come), or with the next
  // frame's first packet, or by ForceProcessPendingData.
  static constexpr uint32_t kLoneFrameWaitMs = 1001;

  virtual unsigned long GetSourceID() = 0;
  virtual int SetSourceID(unsigned long id) = 0;
  virtual int GetPayloadType(unsigned long& media, unsigned long& fec) = 0;
  virtual int SetPayloadType(unsigned long media, unsigned long fec) = 0;
  virtual int Initialize(VlxVideoType type, VlxVideoCodecType codec, VlxListenChannelThreadMode mode) = 0;
  virtual int Uninitialize() = 0;
  virtual int SetNotifySink(IVlxVideoListenChannelNotifySink* sink) = 0;
  virtual int SetRenderFormat(VlxVideoType type) = 0;
  // kind: VLX_RTP or VLX_ENCODED_FRAME; receiveTime in Now() milliseconds.
  virtual int InputPacket(unsigned char* data, int length, unsigned long receiveTime, unsigned long kind) = 0;
  virtual int EnableEncrypt(bool on) = 0;
  virtual int SetExternalEncrypt(IVlxEncryptSink* cipher) = 0;
  virtual int EnableDecode(bool on) = 0;
  virtual int ClearOldData() = 0;
  virtual unsigned long GetRenderFrameCount() = 0;
  virtual unsigned long Now() = 0;
  virtual int SetMaxRtpBufferSize(unsigned long count) = 0;
  virtual int SetTransMode(unsigned long mode) = 0;
  virtual int SetAVSyncListenController(IAVSyncListenController* controller, unsigned long parameter) = 0;
  virtual int EnableSmoothPlay(bool on) = 0;
  virtual int ResetBlockStatus() = 0;
  virtual int SetRenderAspectRatio(int numerator, int denominator) = 0;
  virtual int SetBlockThreshold(unsigned long ms) = 0;
  virtual unsigned long GetBlockThreshold() = 0;
  virtual unsigned long GetCurrentRenderFrameTimeStamp() = 0;
  virtual int ForceProcessPendingData() = 0;
  virtual int SetP2Pmode(bool on) = 0;
  virtual bool GetP2Pmode() = 0;
  virtual int SetDecoderMode(VlxDecodeMode mode) = 0;

 protected:
  ~IVlxVideoListenChannel() = default;
};

// The channel's identity: nothing but the reference operations.
class IVlxVideoListenChannel_Internal : public IYwUnknown {
 protected:
  ~IVlxVideoListenChannel_Internal() = default;
};

class CVlxVideoListenChannel : public IVlxVideoListenChannel,
                               public IVlxRTPSessionSink,
                               public IVlxVideoDecoderSink,
                               public VLX_::ITimerHandler,
                               public CVlxTimerSink,
                               public IVlxRtpMonitorNotifier,
                               private CYwUnknown,
                               private CDelivererMgr,
                               public IVlxVideoListenChannel_Internal,
                               public CRTPRecoverSink {
 public:
  // The engine, the monitor and the allocator are borrowed; the allocator
  // gets one reference until destruction.
  CVlxVideoListenChannel(IVlxEngine* engine, unsigned long sourceId, IVlxRtpMonitor* monitor,
                         IVlxVideoSampleAllocator* allocator);
  ~CVlxVideoListenChannel() override;
  CVlxVideoListenChannel(const CVlxVideoListenChannel&) = delete;
  CVlxVideoListenChannel& operator=(const CVlxVideoListenChannel&) = delete;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) override;
  int32_t EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) override;

  unsigned long GetSourceID() override { return m_uSourceId; }
  int SetSourceID(unsigned long id) override;
  int GetPayloadType(unsigned long& media, unsigned long& fec) override;
  int SetPayloadType(unsigned long media, unsigned long fec) override;
  int Initialize(VlxVideoType type, VlxVideoCodecType codec, VlxListenChannelThreadMode mode) override;
  int Uninitialize() override;
  int SetNotifySink(IVlxVideoListenChannelNotifySink* sink) override;
  int SetRenderFormat(VlxVideoType type) override;
  int InputPacket(unsigned char* data, int length, unsigned long receiveTime, unsigned long kind) override;
  int EnableEncrypt(bool on) override;
  int SetExternalEncrypt(IVlxEncryptSink* cipher) override;
  int EnableDecode(bool on) override;
  int ClearOldData() override;
  unsigned long GetRenderFrameCount() override { return m_dwRenderFrameCount; }
  unsigned long Now() override;
  int SetMaxRtpBufferSize(unsigned long count) override;
  int SetTransMode(unsigned long mode) override;
  int SetAVSyncListenController(IAVSyncListenController* controller, unsigned long parameter) override;
  int EnableSmoothPlay(bool on) override;
  int ResetBlockStatus() override;
  int SetRenderAspectRatio(int numerator, int denominator) override;
  int SetBlockThreshold(unsigned long ms) override;
  unsigned long GetBlockThreshold() override { return m_dwBlockThreshold; }
  unsigned long GetCurrentRenderFrameTimeStamp() override { return m_dwCurRenderTimeStamp; }
  int ForceProcessPendingData() override;
  int SetP2Pmode(bool on) override;
  bool GetP2Pmode() override { return m_bP2P; }
  int SetDecoderMode(VlxDecodeMode mode) override;

  // The RTP session's callback: one NAL unit in byte-stream form.
  void OnRTPReceivedIndication(CVlxRtpPacket& packet) override;
  int32_t OnDecoded(int colourSpace, unsigned long timestamp, int width, int height, void* sample) override;
  int32_t DecideDecodeMode() override { return m_DecoderMode != 1 ? 1 : 0; }
  int32_t OnKeyFrameLost() override;
  int32_t OnLTRrecoveryRequest(void* request) override;
  int32_t OnLTRMarking(void* feedback) override;
  // The data-pump thread's 15 ms tick.
  int32_t OnTimeout(const VLX_::CCmTimeValue& now, void* argument) override;
  // The run-loop timers: 30 ms statistics (ticking only while a notify
  // sink is set) and (mode 0) 15 ms decode.
  void OnTimer(CVlxTimer* timer) override;
  int OnParameterChanged(unsigned long type, unsigned long value) override;
  // A packet released by the wait list.
  void OnOutput(unsigned long kind, unsigned long receiveTime, unsigned char* data, unsigned long length) override;

  int OnKeyFrameReArrived(int) { return VLX_E_NOTIMPL; }

  // One step of the data pump: at most one RTP packet and one frame.
  int DataPump_Thread_Func();
  bool IsStopped() const { return m_bStop.load(std::memory_order_acquire); }

  // Where the channel's encoded frames keep their NAL units.
  CVlxSampleAllocator* GetLayerSamplePool() { return &m_LayerSamplePool; }
  unsigned long GetSourceId() const { return m_uSourceId; }

  // For the engine and tests.
  IVlxEngine* Engine() const { return m_pEngine; }
  unsigned long Ssrc() const { return m_uSourceId; }
  IVlxRtpMonitor* Monitor() const { return m_pRtpMonitor; }
  IVlxVideoSampleAllocator* Allocator() const { return m_pPictureAllocator; }
  bool IsInitialized() const { return m_bInitialized; }
  VlxListenChannelThreadMode ThreadMode() const { return m_lctm; }
  CDirectArrayBase* ReceivingBuffer() const { return m_pReceivingRTPBuffer; }
  CDirectArrayBase* PausedFrameBuffer() const { return m_pPausedFrameBuffer; }
  CVlxTimer* StatisticsTimer() const { return m_pStatTimer; }
  CVlxTimer* DecodeTimer() const { return m_pDecodeTimer; }
  size_t FrameCount() const { return m_FrameList.size(); }
  bool IsFastReading() const { return m_bFastReading.load(); }
  bool DropT1() const { return m_bDropT1; }
  bool DropT2() const { return m_bDropT2; }
  void SetDropFlagsForTesting(bool t1, bool t2) {
    m_bDropT1 = t1;
    m_bDropT2 = t2;
  }
  int BlockStatus() const { return m_iBlockStatus; }
  int AspectNumerator() const { return m_iAspectNum; }
  int AspectDenominator() const { return m_iAspectDen; }
  VlxDecodeMode DecoderMode() const { return m_DecoderMode; }
  const video_frame_struct_& VideoFormat() const { return m_VideoFormat; }
  IVlxDecoder* Decoder() const { return m_pDecoder; }
  // Tests: holding it keeps the data pump from reading.
  CVlxMutex& BufferLockForTesting() { return m_BufferLock; }
  CEncodedFrame* OldestFrameForTesting() { return m_FrameList.empty() ? nullptr : m_FrameList.back(); }

  // Live channels in the process.
  static std::atomic<int> s_live;

 protected:
  // The decoder Initialize makes: the H.264 SVC wrapper with this channel
  // as its sink and the picture allocator.
  virtual IVlxDecoder* CreateDecoder();

 private:
  struct PictureEntry {
    video_frame_struct_ format{};
    unsigned long timestamp = 0;
    IVlxVideoSample* sample = nullptr;
    uint32_t playTime = 0;
    bool playTimeKnown = false;
  };

  int CreateCircleBuffer(CDirectArrayBase*& buffer, unsigned long blockSize, unsigned long maximum);
  int InputReceivedData(unsigned long kind, unsigned long reserved, unsigned char* data, unsigned long length);
  int DeliverToBuffer(unsigned char* data, int length, unsigned long receiveTime, unsigned long kind);
  int AnalyzeRtpPacket(unsigned char* data, int length, unsigned long receiveTime);
  void PostReadSingal();
  void InputJitterBuffer(unsigned long length);
  bool IsDataEncrypted(unsigned char* data, unsigned long length) const;
  void CheckOverTimeData(tagPacketElemNode* element);
  static long GetNodeDeltaTime(tagPacketElemNode* a, tagPacketElemNode* b);
  CEncodedFrame* GetFrameInList(unsigned long timestamp);
  CEncodedFrame* GetFirstReadyFrame(signed char force);
  void DecodeAndRender(signed char force);
  void Render();
  void ClearTooOldFrame();
  void Deliver(unsigned long timestamp, IVlxVideoSample* sample);
  // 0 go on, 1 hold; the A/V sync lock is taken here.
  int DecideHold(unsigned long timestamp, uint32_t& playTime, bool& known);
  int HandleKeyFrameLost(unsigned long now);
  int HandleLTRrecoveryRequest(unsigned long reserved, void* request);
  int HandleLTRMarking(void* feedback);
  void ReportTraffic();

  std::list<PictureEntry> m_ImmediateList;
  std::list<PictureEntry> m_PacedList;
  bool m_bPacedDecode = true;
  IVlxEngine* m_pEngine;
  IVlxEncryptSink* m_pCipher = nullptr;
  unsigned long m_uSourceId;
  IVlxRtpMonitor* m_pRtpMonitor;
  IVlxDecoder* m_pDecoder = nullptr;
  IVlxRTPSession* m_pRtpStack = nullptr;
  IVlxVideoListenChannelNotifySink* m_pNotifySink = nullptr;
  CVlxSmoothPlayControl* m_pPlayControl = nullptr;
  bool m_bSmoothPlay = false;
  video_frame_struct_ m_VideoFormat{};
  std::list<CEncodedFrame*> m_FrameList;  // newest first
  unsigned char* m_pFrameBlock = nullptr;
  uint32_t m_FrameBlockSize = 0;
  bool m_bInitialized = false;
  uint32_t m_dwLastKeyFrameRequest = 0;
  uint32_t m_dwLastLTRRequest = 0;
  CVlxSampleAllocator m_LayerSamplePool;
  VLX_::ComTaskThread* m_pDataPumpThread = nullptr;
  CDirectArrayBase* m_pReceivingRTPBuffer = nullptr;
  CDirectArrayBase* m_pPausedFrameBuffer = nullptr;
  tagPacketElemNode m_ReadingBlock;
  tagPacketElemNode m_ReadingPauseBlock;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bFastReading{false};
  std::atomic<bool> m_bDropT2{false};
  std::atomic<bool> m_bDropT1{false};
  uint32_t m_dwOverTimeStart = 0;
  uint32_t m_dwUnderTimeStart = 0;
  uint32_t m_dwContinueTime = 0;
  CVlxMutex m_BufferLock;
  CVlxMutex m_AVSyncLock;
  bool m_bEncrypt = false;
  bool m_bDecode = true;
  std::atomic<uint32_t> m_dwRenderFrameCount{0};
  VlxListenChannelThreadMode m_lctm = 2;
  unsigned long m_dwTransMode = 0;
  IAVSyncListenController* m_pAVSync = nullptr;
  unsigned long m_dwAVSyncParam = 0;
  bool m_bPumpTickScheduled = false;
  CVlxTimer* m_pStatTimer = nullptr;
  CVlxTimer* m_pDecodeTimer = nullptr;
  std::atomic<bool> m_bKeyFrameNotify{false};
  std::atomic<bool> m_bSizeChanged{false};
  CFrameRateMonitor* m_pFrameRateMonitor = nullptr;
  std::atomic<bool> m_bFrameRateUpdated{false};
  std::atomic<float> m_fRenderFrameRate{0};
  uint32_t m_dwDecryptCapacity = 0;
  unsigned char* m_pDecryptBuffer = nullptr;
  uint32_t m_dwLastRenderTime = 0;
  CVlxMutex m_RenderLock;
  int32_t m_iBlockStatus = -1;
  bool m_bBlockStatusChanged = false;
  unsigned long m_dwMediaPayloadType = 98;
  unsigned long m_dwFecPayloadType = 111;
  int32_t m_iAspectNum = 16;
  int32_t m_iAspectDen = 9;
  float m_fAspect = 16.0f / 9.0f;
  bool m_bAspectSet = false;
  unsigned long m_dwBlockThreshold = 5000;
  std::atomic<uint32_t> m_dwCurRenderTimeStamp{0};
  // Monitor parameters 0..3 and their last reported values.
  std::atomic<int32_t> m_iParam[4] = {-1, -1, -1, -1};
  int32_t m_iReported[4] = {-1, -1, -1, -1};
  VlxVideoCodecType m_CodecType = 1;
  uint32_t m_dwLastFrameTakeTime = 0xFFFFFFFFu;
  IVlxVideoSampleAllocator* m_pPictureAllocator;
  bool m_bP2P = false;
  VlxDecodeMode m_DecoderMode = 0;
  uint32_t m_ulTrafficStartingStatTime[5] = {};
  std::atomic<uint32_t> m_ulTrafficBytes[5] = {};
  std::atomic<uint32_t> m_ulCurTrafficIndex{0};
  uint32_t m_ulLastReportedRate = 0;
  CRTPRecover m_RtpRecover;
};
