// The send side of one video source: one SSRC, one H.264 SVC encoder, one
// RTP packer, one send controller and one congestion policy. The host
// delivers pictures; a DataSwitch task thread encodes the newest one (a
// queue of one), every encoded layer is packed into RTP packets with FEC
// and header extensions, paced out by the send controller through the
// host's transport sink, and the uplink reports set the FEC level, the
// padding and the rate. A 30 ms timer on the run loop that initialised
// the channel reports statistics to the notify sink.
//
// Locks: the channel mutex (recursive) guards set-up, the encoder, the
// pending picture, the policy and the FEC and padding state; the encoding
// of a picture runs inside it. The encode-configuration mutex guards the
// refresh flag and the swap of the encode parameters. The send thread's
// callbacks take neither: their counters are atomic or have a lock of
// their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "video/SvcClientEngine/svc_rtp_packer.h"
#include "video/SvcClientEngine/vlx_congest_policy.h"
#include "video/SvcClientEngine/vlx_encode_control_types.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"
#include "video/SvcClientEngine/vlx_key_frame_gate.h"
#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/SvcClientEngine/vlx_source_fec_thresold.h"
#include "video/SvcClientEngine/vlx_source_send_stat.h"
#include "video/SvcClientEngine/vlx_source_traffic.h"
#include "video/SvcClientEngine/vlx_source_unit_encrypter.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_congest_control.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_task_thread.h"
#include "video/common/vlx_timer.h"
#include "video/common/vlx_unknown.h"

class CVlxEngineImp;
class IVlxEncodeController;

typedef int NetworkCongestControlType;  // 0: the engine's own estimate

// Implemented by the host.
class IVlxVideoSourceChannelNotifySink {
 public:
  virtual int OnSourceKeyFrameLost(unsigned long ssrc) = 0;
  // Kinds: 0 send rate (octets/s), 2 delay, 3 loss, 4 height * 65536 +
  // width, 5 encode frame rate, 8 input frame rate, 10 the address of the
  // channel's tagVlxEncodeParam.
  virtual int OnSourceStatistic(unsigned long ssrc, int kind, uintptr_t value) = 0;
  virtual int OnSendBitrate(unsigned long kbps) = 0;
  virtual int OnRequiredBandwidth(unsigned long minimum, unsigned long maximum) = 0;  // octets/s

 protected:
  ~IVlxVideoSourceChannelNotifySink() = default;
};

// Stage 1: a raw picture (info: its video_frame_struct_); stage 2: one
// encoded NAL unit (info: the channel's tagVlxEncodeParam).
class IVlxVideoProcessStageSink {
 public:
  virtual int OnProcessStageData(unsigned long stage, unsigned char* data, int len, void* info,
                                 unsigned long timeStamp) = 0;

 protected:
  ~IVlxVideoProcessStageSink() = default;
};

class IVlxVideoSourceChannel : public IYwUnknown {
 public:
  virtual int DeliverImage(IVlxVideoSample* sample) = 0;
  virtual unsigned long GetSourceID() = 0;
  virtual int SetSourceID(unsigned long ssrc) = 0;
  virtual int GetPayloadType(unsigned long& payloadType, unsigned long& fecPayloadType) = 0;
  virtual int SetPayloadType(unsigned long payloadType, unsigned long fecPayloadType) = 0;
  virtual int SetRtpTransportSink(IVlxTransportSink* sink) = 0;
  virtual int SetNotifySink(IVlxVideoSourceChannelNotifySink* sink) = 0;
  virtual int SetNetworkOption(StNetworkSetting& setting) = 0;
  virtual int SetEncodeParam(tagVlxEncodeParam* param) = 0;
  virtual int SetSpecialWorkingType(long type) = 0;
  virtual int SetFecMode(int mode) = 0;
  virtual int GetFecMode() = 0;
  virtual int GetFecLevel() = 0;
  virtual int SetFecLevel(int level, bool fixed) = 0;
  virtual int EnableEncrypt(bool enable) = 0;
  virtual int SetExternalEncrypt(IVlxEncryptSink* sink) = 0;
  virtual int EncodeFrame(video_frame_struct_& format, unsigned char* data, unsigned int len, unsigned char** out,
                          unsigned int& outLen) = 0;
  virtual int InputMediaFrame(video_frame_struct_& format, unsigned char* data, unsigned int len) = 0;
  virtual int InputEncodedFrame(unsigned long timeStamp, unsigned char* data, unsigned int len) = 0;
  virtual int StartSend() = 0;
  virtual int StopSend() = 0;
  virtual int ForceKeyFrame() = 0;
  virtual unsigned long GetDelay() = 0;
  virtual int SetSupportedSubscription(int count, video_subscription_struct_* list) = 0;
  virtual int SetAVSyncSourceController(IAVSyncSourceController* controller) = 0;
  virtual int UpdateUpLinkNetStat(tagUpLinkNetStat& stat) = 0;
  virtual int SetNetworkCongestControlType(NetworkCongestControlType type) = 0;
  virtual int SetVideoProcessStage(unsigned long stageMask) = 0;
  virtual int SetVideoProcessStageSink(unsigned long sinkStageMask, IVlxVideoProcessStageSink* sink) = 0;
  virtual int SetEncodeController(IVlxEncodeController* controller) = 0;
  virtual int SetFlag(unsigned long bits) = 0;
  virtual bool IsFlagSet(unsigned long bits) = 0;
  virtual int EnableEncoderCrop(bool enable) = 0;
  virtual int SetSourceInfo(tagVideoSourceInfo* info) = 0;
  virtual int GetSenderDropFlag(int& flag, bool reset) = 0;
  virtual int SetP2Pmode(bool p2p) = 0;

 protected:
  ~IVlxVideoSourceChannel() = default;
};

class CVlxVideoSourceChannel : public IVlxVideoSourceChannel,
                               public IVlxEncoderSink,
                               public IVlxRtpPackerSink,
                               public IVlxSendingControlSink,
                               public IVlxCongestControlSink,
                               public VlxSimpleCongestPolicySink,
                               public CVlxTimerSink,
                               public IVlxEncodeUpdateParamSink,
                               private CYwUnknown {
 public:
  static constexpr uint32_t kFlagKeepTimeStamps = 0x1;

  CVlxVideoSourceChannel(unsigned long ssrc, IVlxEngine* engine);
  ~CVlxVideoSourceChannel() override;
  CVlxVideoSourceChannel(const CVlxVideoSourceChannel&) = delete;
  CVlxVideoSourceChannel& operator=(const CVlxVideoSourceChannel&) = delete;

  int32_t AddRef() override;
  int32_t Release() override;
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int Initialize(unsigned long codecType);
  int Uninitialize();

  // IVlxVideoSourceChannel
  int DeliverImage(IVlxVideoSample* sample) override;
  unsigned long GetSourceID() override { return m_ulSourceId; }
  int SetSourceID(unsigned long ssrc) override;
  int GetPayloadType(unsigned long& payloadType, unsigned long& fecPayloadType) override;
  int SetPayloadType(unsigned long payloadType, unsigned long fecPayloadType) override;
  int SetRtpTransportSink(IVlxTransportSink* sink) override;
  int SetNotifySink(IVlxVideoSourceChannelNotifySink* sink) override;
  int SetNetworkOption(StNetworkSetting& setting) override;
  int SetEncodeParam(tagVlxEncodeParam* param) override;
  int SetSpecialWorkingType(long type) override;
  int SetFecMode(int mode) override;
  int GetFecMode() override { return m_nFecMode; }
  int GetFecLevel() override;
  int SetFecLevel(int level, bool fixed) override;
  int EnableEncrypt(bool enable) override;
  int SetExternalEncrypt(IVlxEncryptSink* sink) override;
  int EncodeFrame(video_frame_struct_& format, unsigned char* data, unsigned int len, unsigned char** out,
                  unsigned int& outLen) override;
  int InputMediaFrame(video_frame_struct_& format, unsigned char* data, unsigned int len) override;
  int InputEncodedFrame(unsigned long timeStamp, unsigned char* data, unsigned int len) override;
  int StartSend() override;
  int StopSend() override;
  int ForceKeyFrame() override;
  unsigned long GetDelay() override;
  int SetSupportedSubscription(int count, video_subscription_struct_* list) override;
  int SetAVSyncSourceController(IAVSyncSourceController* controller) override;
  int UpdateUpLinkNetStat(tagUpLinkNetStat& stat) override;
  int SetNetworkCongestControlType(NetworkCongestControlType type) override;
  int SetVideoProcessStage(unsigned long stageMask) override;
  int SetVideoProcessStageSink(unsigned long sinkStageMask, IVlxVideoProcessStageSink* sink) override;
  int SetEncodeController(IVlxEncodeController* controller) override;
  int SetFlag(unsigned long bits) override;
  bool IsFlagSet(unsigned long bits) override;
  int EnableEncoderCrop(bool enable) override;
  int SetSourceInfo(tagVideoSourceInfo* info) override;
  int GetSenderDropFlag(int& flag, bool reset) override;
  int SetP2Pmode(bool p2p) override;

  // Called by the engine on its RTCP path.
  int HandleKeyFrameLost();
  int HandleLTRrecoveryRequest(void* request);
  int HandleLTRMarking(void* feedback);
  int GetCodecType();

  // IVlxEncoderSink
  int32_t OnFrameEncoded(unsigned long timeStamp, unsigned char* data, int* lengths, int count, bool frameEnd) override;
  int32_t OnEncodeParamChanged(SVCEncodingParam* param) override;
  int32_t OnInputFrameRateChanged(float fps) override;
  int32_t OnFramePacked(unsigned long timeStamp) override;
  // IVlxRtpPackerSink
  int OnRtpPacked(unsigned long timeStamp, CVlxRtpPacket* packets, int count) override;
  // IVlxSendingControlSink (send thread)
  void OnPacketSmoothed(unsigned long now, unsigned char* data, int len) override;
  void OnPacketFiltered(unsigned long time, VlxFilterType type, unsigned char priority, unsigned char* data,
                        int setSize) override;
  // IVlxCongestControlSink
  void OnCongestChange(unsigned long bandwidth) override;
  void OnDelayChange(unsigned long delay) override;
  void OnLossrateChange(unsigned long loss) override;
  // VlxSimpleCongestPolicySink
  void NotifyRate(int rate) override;
  void EnableSwitchMode(bool) override {}
  void EnableModeDown(bool allow) override;
  void EnableModeUp(bool) override {}
  // CVlxTimerSink
  void OnTimer(CVlxTimer* timer) override;
  // IVlxEncodeUpdateParamSink
  int32_t OnEncodeParamModified() override;

  // The DataSwitch thread's work: encode the pending picture, if any.
  int DataSwitch_Thread_Func();
  int SetRequriedMinMaxBw();

  // For the tests.
  IVlxTransportSink* TransportSink() const { return m_pRtpTransportSink; }
  IVlxEngine* Engine() const { return m_pEngine; }
  bool IsInitialized() const { return m_bInitialized; }
  bool KeyFrameLostPending() const { return m_bKeyFrameLostPending; }
  tagUpLinkNetStat UpLinkStat();
  int UpLinkReports() {
    CVlxMutexGuardT<CVlxMutex> g(m_mutex);
    return m_nUpLinkReports;
  }
  int FecThresold() const { return m_nFecThresoldShared.load(); }
  int PaddingFecLevel() const { return m_nPaddingFecLevel; }
  uint32_t SmoothedLoss() const { return m_FecThresold.Smoothed(); }
  tagPaddingStat PaddingStat() {
    CVlxMutexGuardT<CVlxMutex> g(m_mutex);
    return m_PaddingStat;
  }
  uint32_t SendRate() const { return m_dwSendRate; }
  float FecRedundancy() const { return m_FecRendunancy; }
  CVlxRtpPacker* Packer() { return m_pRtpPacker; }
  IVlxSendingControl* SendControl() { return m_pSendControl; }
  IVlxEncoder* Encoder() { return m_pEncoder; }
  const tagVlxEncodeParam& EncodeParam() const { return m_EncodeParam; }
  size_t PendingPictures();
  uint32_t LastTimeStamp() const { return m_dwLastTimeStamp; }
  uint16_t TransportSequence() const { return m_wTransportSeq.load(); }
  // The next channel makes this encoder instead of its own (not owned;
  // one reference is taken).
  static void UseEncoderForTesting(IVlxEncoder* encoder);
  // The next Initialize fails as if the send controller could not be made.
  static void FailNextInitializeForTesting();
  static std::atomic<int> s_live;
  VLX_::ComTaskThread* DataSwitchThreadForTesting() { return m_pDataSwitchThread; }

 private:
  void SetPaddingStatLocked();
  void UpdateFecThresold();
  void GiveFecLevelToPacker();
  bool UpdateParamStatus(const tagVlxEncodeParam& oldParam, const tagVlxEncodeParam& newParam);
  int SendControlMaxMode();

  IVlxEngine* m_pEngine;
  IVlxEncoder* m_pEncoder = nullptr;
  CVlxRtpPacker* m_pRtpPacker = nullptr;
  std::atomic<IVlxTransportSink*> m_pRtpTransportSink{nullptr};
  std::atomic<IVlxVideoSourceChannelNotifySink*> m_pSourceChannelNotifySink{nullptr};
  IVlxSendingControl* m_pSendControl = nullptr;
  std::atomic<unsigned long> m_ulSourceId;
  tagVlxEncodeParam m_EncodeParam{};
  std::atomic<uint16_t> m_wTransportSeq{0};
  bool m_bInitialized = false;
  CVlxMutex m_mutex;
  int m_nFecMode = 2;
  bool m_bIsTcpLink = false;
  IVlxEncryptSink* m_pEncryptSink = nullptr;
  bool m_bEncryptEnabled = false;
  std::atomic<bool> m_bStartSend{false};
  tagUpLinkNetStat m_UpLinkStat{};
  int m_nUpLinkReports = 0;
  // The report's RTT and loss and the policy's bandwidth, for the send thread.
  std::atomic<uint32_t> m_dwUplinkRtt{0};
  std::atomic<uint32_t> m_dwUplinkLoss{0};
  std::atomic<int> m_nPolicyBandwidth{0};
  // The statistics window: the send thread counts sent packets, the
  // encoding thread dropped sets.
  CVlxMutex m_StatMutex;
  CVlxSourceSendStat m_SendStat;
  std::atomic<float> m_FecRendunancy{0};
  CVlxSourceFecThresold m_FecThresold;
  std::atomic<int> m_nFecThresoldShared{0};  // its threshold, for the send thread
  tagPaddingStat m_PaddingStat{false, 3, 0};
  std::atomic<bool> m_bPaddingOn{false};
  std::atomic<int> m_nPaddingFecLevel{-1};
  IVlxCongestPolicy* m_pCongestPolicy = nullptr;
  IAVSyncSourceController* m_pAVSyncController = nullptr;
  CVlxTimer* m_pTimer = nullptr;
  int32_t m_nReportedSendRate = -1;
  std::atomic<int32_t> m_nReportedDelay{-1};
  std::atomic<int32_t> m_nCurDelay{-1};
  std::atomic<int32_t> m_nReportedLoss{-1};
  std::atomic<int32_t> m_nCurLoss{-1};
  std::atomic<int32_t> m_nReportedResolution{-1};
  CVlxSourceUnitEncrypter m_Encrypter;
  bool m_bFixedFecLevel = false;
  unsigned long m_ulPayloadType = 98;
  unsigned long m_ulFecPayloadType = 111;
  CVlxMutex m_EncodeParamMutex;
  std::atomic<IVlxEncodeControllerForEngine*> m_pEncodeController{nullptr};
  bool m_bNewEncodeConfiguration = true;
  float m_fInitCaptureFrameRate = 24.0f;
  std::atomic<int32_t> m_nSenderDropFlag{0};
  std::atomic<uint32_t> m_dwFlags{0};
  std::atomic<int32_t> m_nEncodeFrameRate{-1};
  std::atomic<int32_t> m_nReportedEncodeFrameRate{-1};
  bool m_bEncoderCrop = true;
  std::atomic<int32_t> m_nInputFrameRate{-1};
  std::atomic<int32_t> m_nReportedInputFrameRate{-1};
  std::atomic<bool> m_bKeyFrameLostPending{false};
  CVlxKeyFrameGate m_KeyFrameGate;
  unsigned long m_ulCodecType = 1;
  uint32_t m_dwLastTimeStamp = 0xFFFFFFFF;
  IVlxVideoProcessStageSink* m_pStageSink = nullptr;
  unsigned long m_ulProcessStage = 0xFFFFFFFF;
  unsigned long m_ulSinkStage = 0;
  std::atomic<uint32_t> m_dwSendRate{0};
  VLX_::ComTaskThread* m_pDataSwitchThread = nullptr;
  std::list<IVlxVideoSample*> m_PendingPictures;
  CVlxSourceTraffic m_Traffic;
};
