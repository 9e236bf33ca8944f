// The media-stream plug-in's two players. Each follows one recorded RTP
// stream at a time (the source id is the packets' SSRC), keeps an engine
// listen channel for it with the controller's cipher hook and the sync
// controller, and keeps the host's renderers by doc id. The video player
// also shows a paused stream's still picture through a second channel and
// pushes the engine to process what it holds when packets stop.
//
// DeliverImage and OnStatusChange come on engine threads: the render
// tables and the source ids are read and changed under each player's lock,
// and no lock is held while a channel is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "mediachannels/mstream/media_stream_play.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_render.h"
#include "video/SvcClientEngine/vlx_deliverer.h"

class IVlxAudioListenChannel;
class IVlxVideoListenChannel;

class CMediaStreamAudioPlay : public IMediaStreamPlay, public IVlxAudioNotifySink {
 public:
  explicit CMediaStreamAudioPlay(IMediaStreamPlaySink* sink,
                                 MsEngineFunctions engine = MsDefaultEngineFunctions());
  ~CMediaStreamAudioPlay() override;
  CMediaStreamAudioPlay(const CMediaStreamAudioPlay&) = delete;
  CMediaStreamAudioPlay& operator=(const CMediaStreamAudioPlay&) = delete;

  int SetPlaySink(IMediaStreamPlaySink* sink) override;
  int SetPlayReady(signed char ready) override;
  int SetPlayPause(signed char pause) override;
  int ResetPlaySource() override;
  int InputPlayData(unsigned char* packet, int length) override;
  int InputPauseData(unsigned sourceId, signed char pause, unsigned char* data, int length) override;
  int CreatePlayRender(const tagMSRenderInfo* info) override;
  int DestroyPlayRender(const tagMSRenderInfo* info) override;
  int SetPlayInfo(IMSPlayInfoType type, uintptr_t value) override;
  int GetPlayInfo(IMSPlayInfoType type, unsigned& value) override;
  int OnStatusChange(unsigned int sourceId, VlxAudioNotifyType status) override;

  uint32_t CurrentSource() const { return m_dwSourceId; }
  IVlxAudioListenChannel* ListenChannel() const { return m_pListenChannel; }
  int Volume() const { return m_nVolume; }
  bool PausedByCommand() const { return m_bPausedByCommand; }

 private:
  int ResetListenChannel();
  void DetachListenChannel();
  IVlxAudioRender* RendererOf(uint32_t docId);

  IMediaStreamPlaySink* m_pSink;
  MsEngineFunctions m_engineFns;
  signed char m_bReady = 0;
  signed char m_bPause = 0;
  int m_nVolume = 0;
  uint32_t m_dwSourceId = 0;
  bool m_bPausedByCommand = false;
  IVlxEngine* m_pEngine = nullptr;
  IVlxAudioListenChannel* m_pListenChannel = nullptr;
  std::mutex m_lock;  // the render table
  std::map<uint32_t, IVlxAudioRender*> m_renders;
};

class CMediaStreamVideoPlay : public IMediaStreamPlay, public IVlxVideoDeliverer {
 public:
  static constexpr uint64_t kCheckIntervalMs = 500;

  explicit CMediaStreamVideoPlay(IMediaStreamPlaySink* sink,
                                 MsEngineFunctions engine = MsDefaultEngineFunctions());
  ~CMediaStreamVideoPlay() override;
  CMediaStreamVideoPlay(const CMediaStreamVideoPlay&) = delete;
  CMediaStreamVideoPlay& operator=(const CMediaStreamVideoPlay&) = delete;

  int SetPlaySink(IMediaStreamPlaySink* sink) override;
  int SetPlayReady(signed char ready) override;
  // The host's pause: while it stands no picture of a later time shows.
  int SetPlayPause(signed char pause) override;
  // While a jump's data is to come (SetTakingJumpData first), the views
  // keep the picture on show until the jump's due one is drawn; a stop
  // clears them.
  int ResetPlaySource() override;
  int InputPlayData(unsigned char* packet, int length) override;
  int InputPauseData(unsigned sourceId, signed char pause, unsigned char* data, int length) override;
  // A renderer made for the source whose picture is on show gets that
  // picture at once.
  int CreatePlayRender(const tagMSRenderInfo* info) override;
  int DestroyPlayRender(const tagMSRenderInfo* info) override;
  int SetPlayInfo(IMSPlayInfoType type, uintptr_t value) override;
  int GetPlayInfo(IMSPlayInfoType, unsigned&) override { return 0; }
  // While a jump's data comes, the pictures decoded from it (those from a
  // key frame up to the due one) are kept, not drawn; the last of them is
  // drawn when it has all come.
  int SetTakingJumpData(bool taking) override;

  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;
  int32_t DeliverImage(IVlxVideoSample* sample) override;

  void CheckPlayStatus();

  uint32_t CurrentSource();
  bool Paused();
  IVlxVideoListenChannel* ListenChannel() const { return m_pListenChannel; }
  IVlxVideoListenChannel* PauseChannel() const { return m_pPauseChannel; }
  bool TimerRunning() const { return m_timer != 0; }

 private:
  int ResetListenChannel();
  int ResetPauseChannel();
  void DetachListenChannel();
  void StopTimer();
  // Hands the renderer the picture held back during a pause, if any.
  void DeliverHeld();
  // The picture of before a jump is no longer needed. Under m_lock.
  void DropBefore();
  IAVSyncListenController* ListenBase();
  static void OnCheckTimer(platform::RunLoop::TimerId id, void* self);

  struct Render {
    uintptr_t superView = 0;
    uint32_t docId = 0;
    IVlxVideoRenderer* renderer = nullptr;
  };

  IMediaStreamPlaySink* m_pSink;
  MsEngineFunctions m_engineFns;
  std::atomic<signed char> m_bRenderEnabled{0};
  IVlxVideoListenChannel* m_pPauseChannel = nullptr;
  IVlxEngine* m_pEngine = nullptr;
  IVlxVideoListenChannel* m_pListenChannel = nullptr;
  std::mutex m_lock;  // the render table, the current and the paused source
  uint32_t m_dwSourceId = 0;
  uint32_t m_dwPausedSourceId = 0;
  bool m_bPaused = false;
  std::map<uint32_t, Render> m_renders;
  // The last picture handed to a renderer, or decoded while its source had
  // none, and that source; until the stream is reset.
  IVlxVideoSample* m_pShown = nullptr;
  uint32_t m_dwShownSource = 0;
  std::atomic<bool> m_bTakingJumpData{false};
  bool m_bShownKept = false;  // m_pShown was kept while a jump's data came
  // After a jump, until its due picture is drawn: the picture on show
  // before it, for a view made again meanwhile (the renderers keep theirs).
  IVlxVideoSample* m_pBefore = nullptr;
  uint32_t m_dwBeforeSource = 0;
  std::atomic<bool> m_bHostPaused{false};
  // A picture the engine pushed out while the host paused, shown when play
  // goes on; the input of a packet is under way.
  IVlxVideoSample* m_pHeld = nullptr;
  std::atomic<bool> m_bTakingPacket{false};
  platform::RunLoop* m_pLoop = nullptr;
  platform::RunLoop::TimerId m_timer = 0;
  uint32_t m_dwWatchedSource = 0;
  uint32_t m_dwPacketCount = 0;
  uint32_t m_dwPreviousCount = 0;
};
