// The frame queue between the thread that decodes audio and the output
// pull: whole PCM frames of one source in pooled blocks, the decision when
// playback may start after an underrun, the dropping of old frames when the
// queue grows too long, and a 30 ms report of the buffer state to a sink
// on the run loop of the creating thread.
//
// OnReceiveAudioData runs on the decoding thread, GetDataFrombuf and
// OnPlayTimeStamp on the output thread, the timer and the rest on the
// control thread. One mutex guards the queue, sizes, flags and status; the
// sink is called without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "video/SvcClientEngine/vlx_audio_render.h"
#include "video/SvcClientEngine/vlx_data_buff.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_timer.h"

class CBufferManager : public IBufferSink, public CVlxTimerSink {
 public:
  static constexpr unsigned int kPoolBlocks = 198;
  static constexpr unsigned int kLargestBufSize = 198;

  CBufferManager();
  ~CBufferManager() override;
  CBufferManager(const CBufferManager&) = delete;
  CBufferManager& operator=(const CBufferManager&) = delete;

  int Initialize(unsigned int sourceId, int frameBytes, unsigned int msPerFrame) override;
  int OnPlayTimeStamp(unsigned int sourceId, unsigned int audioTs, unsigned int videoTs, bool noData) override;
  int GetDataFrombuf(unsigned int sourceId, void* dest, int destLength, unsigned int& ts, int& noData) override;
  int OnAudioPlayerOpened(unsigned int sourceId, int sampleRate, int channels) override;
  int OnReceiveAudioData(unsigned int sourceId, void* data, int length, unsigned int ts) override;
  int SetBufSize(unsigned int sourceId, unsigned int minFrames, unsigned int maxFrames) override;
  int GetBufSize(unsigned int sourceId, unsigned int& minFrames, unsigned int& maxFrames) override;
  int SetStatusNotifySink(IVlxAudioNotifySink* sink) override;
  int ClearBuffer() override;
  int OnAudioDefaultChange(bool flag) override;
  void OnTimer(CVlxTimer* timer) override;

  // For tests and the renderer's owner.
  unsigned long GetQueuedCount();
  bool IsBuffering();
  int GetStatus();
  int GetNotifiedStatus();
  unsigned int GetLastAudioTimeStamp() const { return m_uLastAudioTs.load(std::memory_order_relaxed); }
  unsigned int GetLastVideoTimeStamp() const { return m_uLastVideoTs.load(std::memory_order_relaxed); }

 private:
  void DropOldest();

  CVlxMutex m_Mutex;
  int m_nStatus = 0;
  int m_nNotifiedStatus = 0;
  unsigned int m_uSource_id = 0;
  // Written by the pull without the lock, read only for traces.
  std::atomic<unsigned int> m_uLastAudioTs{0};
  std::atomic<unsigned int> m_uLastVideoTs{0};
  unsigned int m_uMInBufSize = 33;
  unsigned int m_uMaxBufSize = 198;
  std::unique_ptr<CMmVlxDataBuff> m_pDataBuff;
  unsigned int m_uFrameSize = 960;
  unsigned int m_uMsPerFrame = 30;
  bool m_bBuffering = true;
  unsigned int m_uBufferingWait = 0;
  unsigned int m_uFirstTimeStamp = 0;
  unsigned int m_uLastTimeStamp = 0;
  IVlxAudioNotifySink* m_pSink = nullptr;
  CVlxTimer m_Timer;
};
