/*
 * Orders audio packets for playback in a circular window that starts at the read index. A write
 * finds its slot by the distance of its sequence number from that of the read slot, and marks the
 * numbers it jumps over as awaited; a read ages these, then plays, waits or skips. Write, Read and
 * their helpers expect the lock to be held already, and the public calls that touch the slots take
 * it once through Held.
 */
#include "video/SvcClientEngine/vlx_audio_sequence_ring.h"

#include <algorithm>
#include <cstring>

// ---- lock ---------------------------------------------------------------

CVlxVoIPCriticalSection::CVlxVoIPCriticalSection(bool create) {
  if (create) Create();
}

CVlxVoIPCriticalSection::~CVlxVoIPCriticalSection() { Destroy(); }

int CVlxVoIPCriticalSection::Create() {
  // Initialising a live mutex again is undefined in POSIX, so an existing one is destroyed first.
  if (m_bCreated) Destroy();
  pthread_mutexattr_init(&m_Attr);
  const int rv = pthread_mutex_init(&m_Mutex, &m_Attr);
  m_bCreated = rv == 0;
  // Destroy frees the attributes only along with a created mutex, so a failed creation has to free
  // them here.
  if (!m_bCreated) pthread_mutexattr_destroy(&m_Attr);
  return rv;
}

int CVlxVoIPCriticalSection::Destroy() {
  int rv = 0;
  // Destroying a locked mutex is undefined. Clearing m_bCreated below turns a second call into a
  // no-op, as when CVoIPMutex deletes its section and the member's own destructor follows.
  if (m_bLocked && m_bCreated) rv = UnLock();
  if (m_bCreated) {
    rv = pthread_mutex_destroy(&m_Mutex);
    const int attr = pthread_mutexattr_destroy(&m_Attr);
    if (rv == 0) rv = attr;
    m_bCreated = false;
  }
  return rv;
}

int CVlxVoIPCriticalSection::Lock() {
  const int rv = pthread_mutex_lock(&m_Mutex);
  if (rv == 0) m_bLocked = true;
  return rv;
}

int CVlxVoIPCriticalSection::UnLock() {
  // Cleared while the mutex is still held; after the unlock another thread may already have set
  // the flag for its own lock.
  m_bLocked = false;
  return pthread_mutex_unlock(&m_Mutex);
}

void InitializeCriticalSection(CVlxVoIPCriticalSection* cs) {
  if (cs != nullptr) cs->Create();
}

void EnterCriticalSection(CVlxVoIPCriticalSection* cs) {
  if (cs != nullptr) cs->Lock();
}

void LeaveCriticalSection(CVlxVoIPCriticalSection* cs) {
  if (cs != nullptr) cs->UnLock();
}

void DeleteCriticalSection(CVlxVoIPCriticalSection* cs) {
  if (cs != nullptr) cs->Destroy();
}

// ---- ring ---------------------------------------------------------------

std::atomic<long> CVlxTNDAudioSequenceRingBuffer::s_nDiscontinuity{0};

namespace {

class Held {
 public:
  explicit Held(CVlxVoIPCriticalSection& cs) : cs_(cs) { cs_.Lock(); }
  ~Held() { cs_.UnLock(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  CVlxVoIPCriticalSection& cs_;
};

}  // namespace

CVlxTNDAudioSequenceRingBuffer::CVlxTNDAudioSequenceRingBuffer(int slotCount, int slotSize, int maxWait, int lowWater,
                                                               int highWater)
    : m_nMaxWait(maxWait), m_nLowWater(lowWater), m_nHighWater(highWater), m_bBuffering(lowWater > 0) {
  if (slotCount >= 1 && slotCount <= kMaxSlots) {
    m_nSlotCount = slotCount;
    m_Slots.resize(static_cast<size_t>(slotCount));
    if (slotSize >= 1 && slotSize <= kMaxSlotSize) {
      m_nSlotSize = slotSize;
      for (Slot& s : m_Slots) s.data.assign(static_cast<size_t>(slotSize), 0);
    }
  }
  // Never empty, so KeepBufferingAudioDataToBuffer has somewhere to read to even when the slots
  // have no storage.
  m_Scratch.assign(static_cast<size_t>(2 * std::max(m_nSlotSize, 1)), 0);
}

CVlxTNDAudioSequenceRingBuffer::~CVlxTNDAudioSequenceRingBuffer() = default;

void CVlxTNDAudioSequenceRingBuffer::Fill(Slot& slot, const void* data, int& length, int sequence,
                                          unsigned long timestamp) {
  // A longer packet is cut to the slot size and a negative length counts as 0; the caller gets the
  // kept length back.
  const int n = std::clamp(length, 0, m_nSlotSize);
  if (n > 0) std::memcpy(slot.data.data(), data, static_cast<size_t>(n));
  slot.state = 0;
  slot.sequence = sequence & 0xFFFF;
  slot.timestamp = static_cast<uint32_t>(timestamp);
  slot.length = n;
  length = n;
}

void CVlxTNDAudioSequenceRingBuffer::Restart(const void* data, int& length, int sequence, unsigned long timestamp) {
  for (Slot& s : m_Slots) s.state = -1;
  m_nReadIndex = 0;
  Fill(m_Slots[0], data, length, sequence, timestamp);
  m_nWindow = 1;
  m_nFilled = 1;
}

void CVlxTNDAudioSequenceRingBuffer::UpdateBuffering() {
  // With marks 3 and 6, buffering ends once the window reaches 6 and starts again below 3; in
  // between the flag keeps its value. The window includes awaited slots, not just filled ones.
  if (m_bBuffering) {
    if (m_nWindow >= m_nHighWater) m_bBuffering = false;
  } else if (m_nWindow < m_nLowWater) {
    m_bBuffering = true;
  }
}

int CVlxTNDAudioSequenceRingBuffer::Write(void* data, int& length, int sequence, unsigned long timestamp) {
  m_dWrites += 1;
  if (m_nSlotCount == 0 || data == nullptr) {
    m_dFailedWrites += 1;
    return -1;
  }
  if (m_nWindow == 0) {
    Restart(data, length, sequence, timestamp);
    UpdateBuffering();
    return 0;
  }
  if (m_nWindow > m_nSlotCount) {
    m_dFailedWrites += 1;
    return -2;
  }
  const int readSeq = m_Slots[static_cast<size_t>(m_nReadIndex)].sequence;
  int offset = (sequence & 0xFFFF) - readSeq;
  // Carries the distance across the 16-bit wrap: with the read slot at 65534 and packet 3, -65531
  // + 65536 gives offset 5.
  if ((sequence & 0xFFFF) <= 99 && readSeq >= 30001 && offset + 65536 < m_nSlotCount) offset += 65536;
  if (offset < 0 || offset >= m_nSlotCount) {
    m_dFailedWrites += 1;
    // Six packets outside the window are only counted; the next one, with none in range between,
    // is taken as a new stream and restarts the ring. That call still returns -3 and counts as
    // failed, although its packet is stored.
    if (m_nOutOfRange >= 6) {
      Restart(data, length, sequence, timestamp);
      m_nOutOfRange = 0;
      UpdateBuffering();
    } else {
      ++m_nOutOfRange;
    }
    return -3;
  }
  m_nOutOfRange = 0;
  Slot& target = m_Slots[static_cast<size_t>(Index(offset))];
  // A packet already held is stored again but counted once.
  const bool was_filled = target.state == 0;
  Fill(target, data, length, sequence, timestamp);
  // Skipped slots need their numbers because one of them can become the read slot, from which
  // later offsets are measured. With the read slot at 10 and packet 13 arriving, slots 11 and 12
  // are numbered, then marked awaited, and the window grows to 4.
  for (int i = 1; i < offset; ++i) m_Slots[static_cast<size_t>(Index(i))].sequence = (readSeq + i) & 0xFFFF;
  if (offset >= m_nWindow) {
    m_nWindow = offset + 1;
    for (int i = 0; i < m_nWindow; ++i) {
      Slot& s = m_Slots[static_cast<size_t>(Index(i))];
      if (s.state == -1) s.state = 1;
    }
  }
  if (!was_filled) ++m_nFilled;
  UpdateBuffering();
  return 0;
}

void CVlxTNDAudioSequenceRingBuffer::Skip() {
  Slot& s = m_Slots[static_cast<size_t>(m_nReadIndex)];
  if (s.state == 0) --m_nFilled;
  // The sequence number stays in the slot, since Read compares a lone packet with the slot before
  // it.
  s.state = -1;
  --m_nWindow;
  m_nReadIndex = (m_nReadIndex + 1) % m_nSlotCount;
}

int CVlxTNDAudioSequenceRingBuffer::Read(void* dest, int& length, unsigned long& timestamp) {
  if (m_nSlotCount == 0) return -1;
  if (m_nWindow <= 0) return -2;
  for (int i = 0; i < m_nWindow; ++i) {
    Slot& s = m_Slots[static_cast<size_t>(Index(i))];
    if (s.state > 0) ++s.state;
  }
  Slot* read = &m_Slots[static_cast<size_t>(m_nReadIndex)];
  // A lone packet that does not follow the number in the slot before it is held back while that
  // number is moved closer, one step a read. With a maximum wait of 4, packet 100 after 90 sets it
  // to 96, 97, 98 and 99 in four reads that return 3; the fifth plays it. The counter rises with
  // each such read, not once for the gap.
  if (m_nWindow == 1 && read->state == 0) {
    Slot& prev = m_Slots[static_cast<size_t>((m_nReadIndex + m_nSlotCount - 1) % m_nSlotCount)];
    if (prev.sequence != ((read->sequence - 1) & 0xFFFF)) {
      const int gap = (read->sequence - prev.sequence) & 0xFFFF;
      prev.sequence = gap <= m_nMaxWait + 1 ? (prev.sequence + 1) & 0xFFFF : (read->sequence - m_nMaxWait) & 0xFFFF;
      s_nDiscontinuity.fetch_add(1);
      return 3;
    }
  }
  while (m_nWindow > 1 && m_Slots[static_cast<size_t>(m_nReadIndex)].state == -1) Skip();
  read = &m_Slots[static_cast<size_t>(m_nReadIndex)];
  if (read->state > 0) {
    while (m_nWindow > 1 && m_Slots[static_cast<size_t>(m_nReadIndex)].state > m_nMaxWait) Skip();
    read = &m_Slots[static_cast<size_t>(m_nReadIndex)];
    // Waiting pays only while little is held: with a maximum wait of 4, one filled slot waits but
    // two do not. Otherwise the loop below goes on to the next filled slot, which exists because
    // the window's last slot is the packet that extended it.
    if (read->state > 0 && 2 * m_nFilled < m_nMaxWait && m_nWindow < 2 * m_nMaxWait) return 1;
    while (m_nWindow > 0 && m_Slots[static_cast<size_t>(m_nReadIndex)].state != 0) Skip();
    if (m_nWindow == 0) return -3;
    read = &m_Slots[static_cast<size_t>(m_nReadIndex)];
  }
  if (read->state != 0) return -3;
  // What does not fit the caller's buffer is lost, as the slot is released below.
  const int n = std::min(length, read->length);
  if (n > 0 && dest != nullptr) std::memcpy(dest, read->data.data(), static_cast<size_t>(n));
  length = std::max(n, 0);
  timestamp = read->timestamp;
  Skip();
  return 0;
}

int CVlxTNDAudioSequenceRingBuffer::WriteAudioDataToBuffer(void* data, int& length, int sequence,
                                                           unsigned long timestamp) {
  Held held(m_Lock);
  return Write(data, length, sequence, timestamp);
}

int CVlxTNDAudioSequenceRingBuffer::ReadAudioDataFromBuffer(void* dest, int& length, unsigned long& timestamp) {
  Held held(m_Lock);
  const int want = length;
  const int rv = dest == nullptr ? -1 : Read(dest, length, timestamp);
  if (m_nSlotCount > 0) UpdateBuffering();
  if (rv != 0) {
    // Leaves zeros for a caller that plays the buffer whatever the result.
    if (dest != nullptr && want > 0) std::memset(dest, 0, static_cast<size_t>(want));
    length = 0;
  }
  return rv;
}

int CVlxTNDAudioSequenceRingBuffer::KeepBufferingAudioDataToBuffer(void* data, int& length, int sequence,
                                                                   unsigned long timestamp) {
  Held held(m_Lock);
  // Uses the inner Write and Read because the lock is already held and a second Lock on it would
  // block.
  Write(data, length, sequence, timestamp);
  for (int dropped = 0; dropped < 2 && m_nWindow > m_nHighWater; ++dropped) {
    int n = static_cast<int>(m_Scratch.size());
    unsigned long ts = 0;
    Read(m_Scratch.data(), n, ts);
    m_bBuffering = false;
  }
  return 0;
}

bool CVlxTNDAudioSequenceRingBuffer::IsBufferReady() {
  Held held(m_Lock);
  return !m_bBuffering;
}

int CVlxTNDAudioSequenceRingBuffer::GetWindowSize() {
  Held held(m_Lock);
  return m_nWindow;
}

int CVlxTNDAudioSequenceRingBuffer::GetFilledCount() {
  Held held(m_Lock);
  return m_nFilled;
}

double CVlxTNDAudioSequenceRingBuffer::GetWriteCount() {
  Held held(m_Lock);
  return m_dWrites;
}

double CVlxTNDAudioSequenceRingBuffer::GetFailedWriteCount() {
  Held held(m_Lock);
  return m_dFailedWrites;
}
