// The threaded engine channel's command list and entry queue: one writer
// and one reader each, no lock. The writer stores an item before it
// publishes the write count (release), the reader takes it before it
// publishes the read count; each reads the other's count with acquire.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class MultiThreadFunctionCallList {
 public:
  static constexpr int kSize = 1024;
  // 0, or -1 when 1024 commands wait (the command is not stored).
  int AppendFunctionIntoList(int command);
  // 0 with the oldest command, -1 when none waits.
  int GetFunctionFromList(int& command);

 private:
  int m_ring[kSize] = {};
  std::atomic<uint64_t> m_readCount{0};
  std::atomic<uint64_t> m_writeCount{0};
};

class MultiThreadedNonLockedFIFO {
 public:
  // Counts outside 1..8191 or sizes outside 1..1023 give 8192 entries of 128 bytes.
  MultiThreadedNonLockedFIFO(int entries, int size);
  MultiThreadedNonLockedFIFO(const MultiThreadedNonLockedFIFO&) = delete;
  MultiThreadedNonLockedFIFO& operator=(const MultiThreadedNonLockedFIFO&) = delete;

  // Writer side. 0 when stored (length becomes the bytes stored), -1 when refused.
  int WriteAudioDataToBuffer(const void* data, int& length, int tag, unsigned long time);
  // Reader side. length in: the buffer's capacity. 0 with the oldest entry, -1 when nothing was read.
  int ReadAudioDataFromBuffer(void* buffer, int& length, int& tag, unsigned long& time);
  // Asks both sides to empty the queue at their next call: the reader drops
  // what waits, the writer refuses its next entry.
  void ReSetBuffer();
  // Reader side: entries waiting.
  int GetRecordDataCount();

  int entry_count() const { return m_entryCount; }
  int entry_size() const { return m_entrySize; }

 private:
  struct Entry {
    int state = -1;  // 0 once written
    int tag = 0;
    unsigned long time = 0;
    int length = 0;
  };
  std::vector<Entry> m_entries;
  // Every entry's bytes in one block, entry i's at i * m_entrySize: one
  // allocation for the queue, not one an entry.
  std::vector<uint8_t> m_bytes;
  int m_entryCount;
  int m_entrySize;
  std::atomic<uint64_t> m_readCount{0};
  std::atomic<uint64_t> m_writeCount{0};
  std::atomic<bool> m_writerResetPending{false};
  std::atomic<bool> m_readerResetPending{false};
};
