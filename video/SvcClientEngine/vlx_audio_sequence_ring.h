// A jitter buffer for audio packets by 16-bit sequence number, and the
// critical-section style lock it uses. Each packet goes to the slot of its
// sequence number; a read waits a bounded number of reads for a missing
// packet, notes discontinuities, and a buffering flag follows low and high
// water marks. One writer and one reader on different threads: every
// operation runs under the lock, which is a plain (non-recursive) mutex.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/base/export.h"

class CVlxVoIPCriticalSection {
 public:
  explicit CVlxVoIPCriticalSection(bool create = true);
  virtual ~CVlxVoIPCriticalSection();  // Destroy
  CVlxVoIPCriticalSection(const CVlxVoIPCriticalSection&) = delete;
  CVlxVoIPCriticalSection& operator=(const CVlxVoIPCriticalSection&) = delete;

  // Destroys an existing mutex first; the pthread result.
  int Create();
  // Unlocks a held lock, then destroys the mutex; the last pthread result.
  int Destroy();
  int Lock();
  int UnLock();
  bool IsCreated() const { return m_bCreated; }
  bool IsLocked() const { return m_bLocked; }

 private:
  bool m_bCreated = false;
  bool m_bLocked = false;
  pthread_mutex_t m_Mutex;
  pthread_mutexattr_t m_Attr;
};

extern "C" {
// Each does nothing for a null pointer.
QVX_EXPORT void InitializeCriticalSection(CVlxVoIPCriticalSection* cs);
QVX_EXPORT void EnterCriticalSection(CVlxVoIPCriticalSection* cs);
QVX_EXPORT void LeaveCriticalSection(CVlxVoIPCriticalSection* cs);
QVX_EXPORT void DeleteCriticalSection(CVlxVoIPCriticalSection* cs);
}

class CVoIPMutex {
 public:
  CVoIPMutex() { InitializeCriticalSection(&m_cs); }
  ~CVoIPMutex() { DeleteCriticalSection(&m_cs); }
  CVoIPMutex(const CVoIPMutex&) = delete;
  CVoIPMutex& operator=(const CVoIPMutex&) = delete;
  void Lock() { EnterCriticalSection(&m_cs); }
  void UnLock() { LeaveCriticalSection(&m_cs); }

 private:
  CVlxVoIPCriticalSection m_cs{false};
};

class CVlxTNDAudioSequenceRingBuffer {
 public:
  static constexpr int kMaxSlots = 8191;
  static constexpr int kMaxSlotSize = 4095;

  // A slot count outside 1..8191 leaves the buffer without slots; a slot
  // size outside 1..4095 gives slots without storage.
  CVlxTNDAudioSequenceRingBuffer(int slotCount, int slotSize, int maxWait, int lowWater, int highWater);
  ~CVlxTNDAudioSequenceRingBuffer();
  CVlxTNDAudioSequenceRingBuffer(const CVlxTNDAudioSequenceRingBuffer&) = delete;
  CVlxTNDAudioSequenceRingBuffer& operator=(const CVlxTNDAudioSequenceRingBuffer&) = delete;

  // 0 stored (length: the bytes kept, at most the slot size); -1 no slots
  // or null data; -2 window larger than the slots; -3 outside the window.
  int WriteAudioDataToBuffer(void* data, int& length, int sequence, unsigned long timestamp);
  // 0 a packet copied (length limited to the caller's); 1 still waiting for
  // a missing packet; 3 a discontinuity noted; -1, -2, -3 nothing to play.
  // For all but 0, dest is zero-filled for the caller's length and length
  // becomes 0.
  int ReadAudioDataFromBuffer(void* dest, int& length, unsigned long& timestamp);
  // Writes; past the high water mark one packet is dropped (two when still
  // past it) and buffering ends. 0.
  int KeepBufferingAudioDataToBuffer(void* data, int& length, int sequence, unsigned long timestamp);
  bool IsBufferReady();
  void ReSetBuffer() {}

  int GetSlotCount() const { return m_nSlotCount; }
  int GetWindowSize();
  int GetFilledCount();
  double GetWriteCount();
  double GetFailedWriteCount();
  static long GetDiscontinuityCount() { return s_nDiscontinuity.load(); }

 private:
  struct Slot {
    int state = -1;  // -1 empty, 0 filled, n > 0 waited for during n reads
    int sequence = 0;
    uint32_t timestamp = 0;
    int length = 0;
    std::vector<uint8_t> data;
  };

  int Write(void* data, int& length, int sequence, unsigned long timestamp);
  int Read(void* dest, int& length, unsigned long& timestamp);
  void Fill(Slot& slot, const void* data, int& length, int sequence, unsigned long timestamp);
  void Restart(const void* data, int& length, int sequence, unsigned long timestamp);
  void Skip();
  void UpdateBuffering();
  int Index(int offset) const { return (m_nReadIndex + offset) % m_nSlotCount; }

  int m_nSlotCount = 0;
  std::vector<Slot> m_Slots;
  int m_nReadIndex = 0;
  int m_nWindow = 0;
  int m_nFilled = 0;
  int m_nMaxWait;
  int m_nLowWater;
  int m_nHighWater;
  bool m_bBuffering;
  int m_nSlotSize = 0;
  std::vector<uint8_t> m_Scratch;
  double m_dWrites = 0;
  double m_dFailedWrites = 0;
  int m_nOutOfRange = 0;
  static std::atomic<long> s_nDiscontinuity;
  CVlxVoIPCriticalSection m_Lock;
};
