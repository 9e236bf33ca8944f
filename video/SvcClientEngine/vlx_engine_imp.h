// The video engine object: a registry of listen and source channels keyed
// by SSRC and the hub of the engine's RTCP. It owns the RTCP controller
// (received RTCP in, the engine's own feedback out) and the RTP monitor
// manager (one monitor per listen channel); everything either sends leaves
// through the host's RTCP transport sink.
//
// Locks: the listen mutex guards the listen map, the source mutex the
// source map and is held while a source channel's operation runs (engine
// first, then the channel's own locks). Creating a listen channel takes the
// manager's lock inside the listen mutex. The RTCP, BYE, key-frame and LTR
// paths take no engine lock; SendSdesPacket takes none either (a source
// channel calls it holding its own lock) and gates with one atomic step.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "video/SvcClientEngine/client_rtcp_controller.h"
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"
#include "video/SvcClientEngine/vlx_audio_source_channel.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/SvcClientEngine/vlx_video_source_channel.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/rtpmonitor/rtp_monitor_manager.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_timer.h"
#include "video/common/vlx_unknown.h"

class CVlxEngineImp : public IVlxEngine,
                      public IVlxRtpMonitorManagerSink,
                      public CVlxTimerSink,
                      private CYwUnknown {
 public:
  static constexpr uint32_t kSdesIntervalMs = 5000;

  CVlxEngineImp();
  ~CVlxEngineImp() override;

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  const char* GetVersion() override;
  int SetRtcpTransportSink(IVlxTransportSink* sink) override;
  IVlxTransportSink* GetRtcpTransportSink() override;
  int SetEngineStatusSink(IVlxEngineStatusSink* sink) override;
  int EnableRTCP(bool enable) override;
  bool IsRTCPEnabled() override;
  int InputRTCPPacket(unsigned char* data, int len, unsigned long time) override;
  int CreateVideoListenChannel(unsigned long ssrc, VlxListenChannelThreadMode threadMode, VlxVideoType videoType,
                               VlxVideoCodecType codecType, IVlxVideoSampleAllocator* allocator,
                               IVlxVideoListenChannel** out) override;
  int DestroyVideoListenChannel(unsigned long ssrc) override;
  int CreateVideoSourceChannel(unsigned long ssrc, VlxVideoCodecType codecType, IVlxTransportSink* sink,
                               IVlxVideoSourceChannel** out) override;
  int DestroyVideoSourceChannel(unsigned long ssrc) override;
  IVlxAudioListenChannel* CreateAudioListenChannel(unsigned long ssrc) override;
  int DestroyAudioListenChannel(IVlxAudioListenChannel* channel) override;
  IVlxAudioSourceChannel* CreateAudioSourceChannel(unsigned long ssrc) override;
  int DestroyAudioSourceChannel(IVlxAudioSourceChannel* channel) override;
  int UpdateNetStat(unsigned long ssrc, tagNetStat& stat) override;
  int KeyFrameLostIndication(unsigned long ssrc) override;
  int LTRRecoveryRequestIndication(unsigned long ssrc, void* request) override;
  int LTRMarkingFeedbackIndication(unsigned long ssrc, void* feedback) override;

  // The monitor manager's sink.
  int SendRtcpPacket(unsigned char* data, int len, bool flag) override;
  // Every 30 ms while packets come; nothing to do. A tick after which
  // none came stops the timer, and the next one starts it again on the
  // same 30 ms grid, so an idle engine does not wake its thread.
  void OnTimer(CVlxTimer* timer) override;
  // A packet handed in or a channel made: the tick runs again. Any thread.
  void NoteActivity();

  // Called by the listen channels.
  int OnKeyFrameLost(int ssrc);
  int OnLTRrecoveryRequest(int ssrc, void* request);
  int OnLTRMarking(int ssrc, void* feedback);
  // A listen channel going away: its map entry goes when it is this one.
  void RemoveListenChannel(unsigned long ssrc, IVlxVideoListenChannel* channel);
  // Called by the source channels: now is the frame's time stamp in ms.
  int SendSdesPacket(unsigned long now, unsigned long ssrc);
  int SendByePacket(unsigned long ssrc);

  // 0, 1 or 2 from the loss (1/1000) and the round-trip time (ms); the loss
  // rule wins.
  static int CalcCongestStatus(int loss, int rtt);
  int GetCongestStatus() const { return m_nCongestStatus; }

  int Initialize();
  int Uninitialize();
  int DelAllChannels();

  // Tests: an engine whose monitor manager could not be made.
  void DestroyMonitorManagerForTesting();
  IVlxRtpMonitorManager* GetMonitorManagerForTesting() { return m_pRtpMonitorMnanger; }
  CVlxTimer* GetTimerForTesting() { return m_pTimer.load(); }

 private:
  std::map<unsigned long, CVlxVideoSourceChannel*> m_mapSrcChannels;
  // Read from the host's RTCP thread and the channels' threads, released
  // by Uninitialize: taken under the mutex with a reference of its own.
  IVlxClientRtcpController* m_pRtcpController = nullptr;
  CVlxMutex m_RtcpMutex;
  class RtcpHold;
  IVlxRtpMonitorManager* m_pRtpMonitorMnanger = nullptr;
  std::atomic<IVlxTransportSink*> m_pRTCPTransportSink{nullptr};
  std::atomic<IVlxEngineStatusSink*> m_pStatusSink{nullptr};
  std::map<unsigned long, IVlxVideoListenChannel*> m_mapListenChannels;
  CVlxMutex m_ListenMutex;
  CVlxMutex m_SourceMutex;
  std::atomic<int> m_nCongestStatus{0};
  bool m_bInitialized = false;
  std::atomic<bool> m_bRtcpEnabled{false};
  std::atomic<uint32_t> m_dwLastSdesTime{0};
  // Read by NoteActivity on any thread: it resumes the timer holding the
  // timer mutex, and Uninitialize takes the timer away under it.
  std::atomic<CVlxTimer*> m_pTimer{nullptr};
  CVlxMutex m_TimerMutex;
  std::atomic<bool> m_bActive{false};
};
