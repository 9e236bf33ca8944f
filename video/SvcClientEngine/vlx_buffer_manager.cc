/*
 * Queues decoded PCM frames in pool blocks and decides at each pull whether the output gets a
 * frame or must wait. OnReceiveAudioData and GetDataFrombuf both move m_bBuffering: enough queued
 * frames or a long wait end buffering, and an empty queue starts it again. The pull,
 * OnPlayTimeStamp and OnAudioPlayerOpened set m_nStatus, which OnTimer reports when it differs
 * from m_nNotifiedStatus. Initialize creates the queue and clears the sink, so SetStatusNotifySink
 * has to follow it.
 */
#include "video/SvcClientEngine/vlx_buffer_manager.h"

#include <cstring>

#include "video/common/vlx_trace.h"

using Guard = CVlxMutexGuardT<CVlxMutex>;

CBufferManager::CBufferManager() { m_Timer.Schedule(this, VLX_::CCmTimeValue(0, 30000), 0); }

CBufferManager::~CBufferManager() {
  VLX_INFO_TRACE("CBufferManager::~CBufferManager delete instance");
  // Cancelled before the lock is taken, because OnTimer takes the same lock.
  m_Timer.Cancel();
  Guard guard(m_Mutex);
  if (m_pDataBuff) m_pDataBuff->ClearBuff();
  m_pDataBuff.reset();
}

int CBufferManager::Initialize(unsigned int sourceId, int frameBytes, unsigned int msPerFrame) {
  Guard guard(m_Mutex);
  m_uSource_id = sourceId;
  m_uLastAudioTs.store(0, std::memory_order_relaxed);
  m_uLastVideoTs.store(0, std::memory_order_relaxed);
  if (m_pDataBuff) m_pDataBuff->ClearBuff();
  m_pDataBuff = std::make_unique<CMmVlxDataBuff>(static_cast<unsigned long>(frameBytes > 0 ? frameBytes : 0),
                                                 kPoolBlocks, nullptr);
  m_pDataBuff->CreateMemPool();
  m_uFrameSize = static_cast<unsigned int>(frameBytes);
  m_uMsPerFrame = msPerFrame;
  m_bBuffering = true;
  m_nStatus = 0;
  m_nNotifiedStatus = 0;
  m_uBufferingWait = 0;
  m_pSink = nullptr;
  m_uFirstTimeStamp = 0;
  m_uLastTimeStamp = 0;
  return 0;
}

// The caller holds m_Mutex. A popped item still holds its block, which must go back here or the
// pool would shrink.
void CBufferManager::DropOldest() {
  CMmVlxDataBuff::DataItem item;
  if (m_pDataBuff->PopItem(item) == 1 && item.pBlock != nullptr) m_pDataBuff->FreeBlock(item.pBlock);
}

int CBufferManager::OnReceiveAudioData(unsigned int sourceId, void* data, int length, unsigned int ts) {
  Guard guard(m_Mutex);
  if (sourceId != m_uSource_id) {
    VLX_ERROR_TRACE("CBufferManager::OnReceiveAudioData  m_uSource_id=" << m_uSource_id);
    return -101;
  }
  // The exact match also bounds the copies below, since the pool blocks were made with this same
  // size.
  if (length < 0 || static_cast<unsigned int>(length) != m_uFrameSize) {
    VLX_ERROR_TRACE("CBufferManager::OnReceiveAudioData  m_uFrameSize=" << m_uFrameSize);
    return -102;
  }
  if (data == nullptr) {
    VLX_ERROR_TRACE("CBufferManager::OnReceiveAudioData  null data");
    return -201;
  }
  if (!m_pDataBuff) return 0;
  CMmVlxDataBuff& queue = *m_pDataBuff;
  if (queue.GetItemCount() > m_uMaxBufSize) {
    // The bound is worked out again after each drop, so slightly under a tenth goes: with a
    // maximum of 100 and 101 queued, 9 frames are dropped and 92 stay.
    for (unsigned long removed = 0; removed < queue.GetItemCount() / 10; ++removed) DropOldest();
  }
  CMmVlxDataBuff::DataItem item;
  item.wLength = static_cast<uint16_t>(length);
  item.dwTimeStamp = ts;
  item.pBlock = queue.AllocBlock();
  if (item.pBlock != nullptr) {
    std::memcpy(item.pBlock, data, static_cast<size_t>(length));
    queue.PushItem(item);
    if (m_bBuffering) {
      // Pulls report the first frame's time while they wait. Playback starts once the count
      // exceeds the minimum, so with 33 it starts on the 34th frame.
      if (queue.GetItemCount() == 1) {
        m_uFirstTimeStamp = ts;
      } else if (queue.GetItemCount() > m_uMInBufSize) {
        m_bBuffering = false;
        VLX_INFO_TRACE("CBufferManager::OnAudioPlayerOpened set startplay buffer size = " << queue.GetItemCount());
      }
    }
    return 0;
  }
  // No block was free, so old frames make room and the allocation is tried once more. With 198
  // queued, 39 are dropped. If this fails too, the new frame is lost and 0 is still returned.
  for (unsigned long removed = 0; removed < queue.GetItemCount() / 4; ++removed) DropOldest();
  item.pBlock = queue.AllocBlock();
  if (item.pBlock != nullptr) {
    std::memcpy(item.pBlock, data, static_cast<size_t>(length));
    queue.PushItem(item);
  }
  VLX_INFO_TRACE("CBufferManager::OnReceiveAudioData drop packets buffersize=" << queue.GetItemCount());
  return 0;
}

int CBufferManager::GetDataFrombuf(unsigned int sourceId, void* dest, int destLength, unsigned int& ts,
                                   int& noData) {
  Guard guard(m_Mutex);
  if (sourceId != m_uSource_id) return -101;
  const unsigned long n = m_pDataBuff ? m_pDataBuff->GetItemCount() : 0;
  // Status 2 needs 0 to be the last reported value as well, so a fall to 0 that the timer has not
  // yet reported is not overwritten here.
  if (n >= 1 && m_nStatus == 0 && m_nNotifiedStatus == 0) m_nStatus = 2;
  CMmVlxDataBuff::DataItem item;
  if (!m_bBuffering && m_pDataBuff && m_pDataBuff->PopItem(item) == 1) {
    m_uBufferingWait = 0;
    m_uLastTimeStamp = item.dwTimeStamp;
    ts = item.dwTimeStamp;
    noData = 0;
    if (item.wLength <= destLength && dest != nullptr) std::memcpy(dest, item.pBlock, item.wLength);
    m_pDataBuff->FreeBlock(item.pBlock);
    // Taking the last frame restarts buffering at once, so a single frame arriving before the next
    // pull does not resume playback.
    if (m_pDataBuff->GetItemCount() == 0) {
      m_bBuffering = true;
      VLX_INFO_TRACE("CBufferManager::GetDataFrombuf setrebuffer buffer size = " << 0);
    }
    return 0;
  }
  // Buffering (a queue found empty while playing starts buffering again).
  m_bBuffering = true;
  noData = 1;
  if (!m_pDataBuff) return 0;
  if (n > 0) {
    ts = m_uFirstTimeStamp;
    ++m_uBufferingWait;
  } else {
    ts = m_uLastTimeStamp;
  }
  // Ends the wait on a short queue. With a minimum of 33, the 66th pull that finds frames waiting
  // clears the flag but still returns noData 1; the next pull gets the first frame.
  if (m_uBufferingWait >= 2 * m_uMInBufSize) {
    if (n > 0) {
      m_bBuffering = false;
      VLX_INFO_TRACE("CBufferManager::GetDataFrombuf set startplay buffer size = " << n);
    }
    m_uBufferingWait = 0;
  }
  return 0;
}

int CBufferManager::OnPlayTimeStamp(unsigned int sourceId, unsigned int audioTs, unsigned int videoTs,
                                    bool noData) {
  m_uLastAudioTs.store(audioTs, std::memory_order_relaxed);
  m_uLastVideoTs.store(videoTs, std::memory_order_relaxed);
  Guard guard(m_Mutex);
  if (sourceId != m_uSource_id || !m_pDataBuff) return -101;
  if (noData) {
    if (m_nStatus == 1) m_nStatus = 0;
  } else {
    m_nStatus = 1;
  }
  const unsigned long n = m_pDataBuff->GetItemCount();
  if (videoTs > audioTs + m_uMsPerFrame * m_uMaxBufSize && n > m_uMInBufSize / 2) {
    VLX_INFO_TRACE("CBufferManager::OnPlayTimeStamp buffersize=" << n << "videotimestamp=" << videoTs
                                                                 << "audiotimestamp=" << audioTs);
  }
  return 0;
}

// Each branch leaves the two status values unequal, so the next tick reports the state even if the
// sink has heard it before.
int CBufferManager::OnAudioPlayerOpened(unsigned int, int, int) {
  Guard guard(m_Mutex);
  if (!m_pDataBuff) return 0;
  const unsigned long n = m_pDataBuff->GetItemCount();
  if (n == 0) {
    m_nNotifiedStatus = 1;
    m_nStatus = 0;
  } else if (n < m_uMInBufSize) {
    m_nNotifiedStatus = 1;
    m_nStatus = 2;
  } else {
    m_nNotifiedStatus = 2;
    m_nStatus = 1;
  }
  return 0;
}

int CBufferManager::SetBufSize(unsigned int, unsigned int minFrames, unsigned int maxFrames) {
  if (minFrames > kLargestBufSize || maxFrames > kLargestBufSize) return -2;
  Guard guard(m_Mutex);
  m_uMaxBufSize = maxFrames;
  // A minimum of 40 is stored as 33, while 51 and above are kept as given.
  m_uMInBufSize = minFrames >= 34 && minFrames <= 50 ? 33 : minFrames;
  VLX_INFO_TRACE("CBufferManager::SetBufSize, m_uMInBufSize = " << m_uMInBufSize << ", m_uMaxBufSize="
                                                                 << m_uMaxBufSize);
  return 0;
}

int CBufferManager::GetBufSize(unsigned int sourceId, unsigned int& minFrames, unsigned int& maxFrames) {
  Guard guard(m_Mutex);
  if (sourceId != m_uSource_id) {
    VLX_ERROR_TRACE("CBufferManager::GetBufSize,m_uSource_id=" << m_uSource_id);
    return -101;
  }
  minFrames = m_uMInBufSize;
  maxFrames = m_uMaxBufSize;
  return 0;
}

int CBufferManager::SetStatusNotifySink(IVlxAudioNotifySink* sink) {
  Guard guard(m_Mutex);
  m_pSink = sink;
  return 0;
}

int CBufferManager::ClearBuffer() {
  Guard guard(m_Mutex);
  if (m_pDataBuff) m_pDataBuff->DropAllPackets();
  m_bBuffering = true;
  VLX_INFO_TRACE("CBufferManager::ClearBuffer");
  return 0;
}

// A pull without data leaves 3 or 4 standing, as OnPlayTimeStamp turns only 1 into 0; a pull with
// data replaces them with 1.
int CBufferManager::OnAudioDefaultChange(bool flag) {
  Guard guard(m_Mutex);
  m_nStatus = 3 + (flag ? 1 : 0);
  return 0;
}

void CBufferManager::OnTimer(CVlxTimer*) {
  int status;
  IVlxAudioNotifySink* sink;
  unsigned int source;
  {
    Guard guard(m_Mutex);
    status = m_nStatus;
    sink = m_pSink;
    source = m_uSource_id;
    if (status == m_nNotifiedStatus) return;
  }
  // The lock is released by now, so the sink can call back into this object. Without a sink the
  // status still counts as reported.
  if (sink != nullptr) {
    VLX_INFO_TRACE("CBufferManager::OnTimer status change new = " << status);
    sink->OnStatusChange(source, static_cast<VlxAudioNotifyType>(status));
  }
  Guard guard(m_Mutex);
  // Stores the value that was reported, not the current one, so a change made during the callback
  // goes out on the next tick.
  m_nNotifiedStatus = status;
}

unsigned long CBufferManager::GetQueuedCount() {
  Guard guard(m_Mutex);
  return m_pDataBuff ? m_pDataBuff->GetItemCount() : 0;
}

bool CBufferManager::IsBuffering() {
  Guard guard(m_Mutex);
  return m_bBuffering;
}

int CBufferManager::GetStatus() {
  Guard guard(m_Mutex);
  return m_nStatus;
}

int CBufferManager::GetNotifiedStatus() {
  Guard guard(m_Mutex);
  return m_nNotifiedStatus;
}
