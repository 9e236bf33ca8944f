/*
 * Passes commands and tagged byte entries from one thread to another through fixed rings indexed
 * by counts that only grow. A count modulo the capacity picks the slot, and write count minus read
 * count is the number waiting, so a full ring and an empty one can't be confused. The entry queue
 * adds a reset in two flags: each side clears its own, and until both are clear neither reads nor
 * writes go through.
 */
#include "mediachannels/audio/buffers/function_call_list.h"

#include <algorithm>
#include <cstring>

int MultiThreadFunctionCallList::AppendFunctionIntoList(int command) {
  // Relaxed is enough here, as the writer alone changes this count.
  const uint64_t w = m_writeCount.load(std::memory_order_relaxed);
  // With 1024 written and none read the difference is 1024, over 1023, so the command is refused;
  // at 1023 one slot is still free.
  if (w - m_readCount.load(std::memory_order_acquire) > kSize - 1) return -1;
  m_ring[w % kSize] = command;
  m_writeCount.store(w + 1, std::memory_order_release);
  return 0;
}

int MultiThreadFunctionCallList::GetFunctionFromList(int& command) {
  const uint64_t r = m_readCount.load(std::memory_order_relaxed);
  if (r >= m_writeCount.load(std::memory_order_acquire)) return -1;
  command = m_ring[r % kSize];
  m_readCount.store(r + 1, std::memory_order_release);
  return 0;
}

MultiThreadedNonLockedFIFO::MultiThreadedNonLockedFIFO(int entries, int size) {
  // One bad argument replaces both: 16 entries of 1024 bytes become 8192 of 128.
  if (entries < 1 || entries > 8191 || size < 1 || size > 1023) entries = 8192, size = 128;
  m_entryCount = entries;
  m_entrySize = size;
  m_entries.resize(size_t(entries));
  m_bytes.resize(size_t(entries) * size_t(size));
}

int MultiThreadedNonLockedFIFO::WriteAudioDataToBuffer(const void* data, int& length, int tag, unsigned long time) {
  // The reader's half empties the queue; the writer's half only refuses
  // this one entry. (Moving the write count back to the read count could
  // cross the reader's own half and leave read ahead of write: a queue
  // that refuses every write from then on.)
  if (m_writerResetPending.load(std::memory_order_acquire)) {
    m_writerResetPending.store(false, std::memory_order_release);
    return -1;
  }
  // An entry stored now would be dropped when the reader jumps to the write count, so writes wait
  // for the reader's half.
  if (m_readerResetPending.load(std::memory_order_acquire)) return -1;
  const uint64_t w = m_writeCount.load(std::memory_order_relaxed);
  if (w - m_readCount.load(std::memory_order_acquire) >= uint64_t(m_entryCount)) return -1;
  const size_t at = size_t(w % uint64_t(m_entryCount));
  Entry& e = m_entries[at];
  // Null data still queues an entry, with its tag and time and length 0.
  const int n = data == nullptr ? 0 : std::clamp(length, 0, m_entrySize);
  e.state = 0;
  e.tag = tag;
  e.time = time;
  if (n > 0) std::memcpy(m_bytes.data() + at * size_t(m_entrySize), data, size_t(n));
  e.length = n;
  length = n;
  m_writeCount.store(w + 1, std::memory_order_release);
  return 0;
}

int MultiThreadedNonLockedFIFO::ReadAudioDataFromBuffer(void* buffer, int& length, int& tag, unsigned long& time) {
  if (m_readerResetPending.load(std::memory_order_acquire)) {
    m_readCount.store(m_writeCount.load(std::memory_order_acquire), std::memory_order_release);
    m_readerResetPending.store(false, std::memory_order_release);
    return -1;
  }
  if (m_writerResetPending.load(std::memory_order_acquire)) return -1;
  const uint64_t r = m_readCount.load(std::memory_order_relaxed);
  if (r >= m_writeCount.load(std::memory_order_acquire)) return -1;
  const size_t at = size_t(r % uint64_t(m_entryCount));
  const Entry& e = m_entries[at];
  const int n = buffer == nullptr ? 0 : std::clamp(std::min(length, e.length), 0, m_entrySize);
  if (n > 0) std::memcpy(buffer, m_bytes.data() + at * size_t(m_entrySize), size_t(n));
  // The entry is used up even when the buffer took only part of it.
  length = n;
  tag = e.tag;
  time = e.time;
  m_readCount.store(r + 1, std::memory_order_release);
  return 0;
}

void MultiThreadedNonLockedFIFO::ReSetBuffer() {
  m_writerResetPending.store(true, std::memory_order_release);
  m_readerResetPending.store(true, std::memory_order_release);
}

int MultiThreadedNonLockedFIFO::GetRecordDataCount() {
  // This may move the read count, so only the reader's thread may call it.
  if (m_readerResetPending.load(std::memory_order_acquire)) {
    m_readCount.store(m_writeCount.load(std::memory_order_acquire), std::memory_order_release);
    m_readerResetPending.store(false, std::memory_order_release);
    return 0;
  }
  if (m_writerResetPending.load(std::memory_order_acquire)) return 0;
  return int(m_writeCount.load(std::memory_order_acquire) - m_readCount.load(std::memory_order_relaxed));
}
