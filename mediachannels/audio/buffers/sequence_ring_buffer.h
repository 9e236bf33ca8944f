// A ring of slots that puts audio packets back in sequence order, waiting a
// bounded number of reads for a missing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TNDAudioSequenceRingBuffer {
 public:
  // Slot counts outside 1..8191 give no slots; sizes outside 1..1023 give
  // slots without data buffers.
  TNDAudioSequenceRingBuffer(int slots, int size, int maxWait, int lowWatermark, int highWatermark);

  // 0 stored; -1 no slots or no data; -2 span larger than the slot count;
  // -3 sequence outside the window.
  int WriteAudioDataToBuffer(const void* data, int& length, int sequence, unsigned long tag);
  // 0 read; 1 waiting for a missing packet; 3 waiting across a sequence gap;
  // -2 empty, -3 nothing to read, -1 no slots or no buffer. Without data the
  // buffer is zeroed for its whole capacity and length becomes 0.
  int ReadAudioDataFromBuffer(void* buffer, int& length, unsigned long& tag);
  // Writes, then drops reads (at most two) while the span is above the high watermark; 0.
  int KeepBufferingAudioDataToBuffer(const void* data, int& length, int sequence, unsigned long tag);
  bool IsBufferReady() const { return !m_buffering; }
  void ReSetBuffer() {}

  int span() const { return m_span; }
  int filled() const { return m_filled; }
  double refused_writes() const { return m_refusedWrites; }
  // Gaps waited across by every buffer of the process.
  static int gap_count();

 private:
  struct Slot {
    int state = -1;  // -1 empty, 0 data, >= 1 missing for that many reads
    int sequence = 0;
    unsigned long tag = 0;
    int length = 0;
    std::vector<uint8_t> data;
  };
  void Store(Slot& slot, const void* data, int& length, int sequence, unsigned long tag);
  void Restart(const void* data, int& length, int sequence, unsigned long tag);
  void UpdateBuffering();
  Slot& At(int offset) { return m_slots[size_t((m_base + offset) % m_slotCount)]; }

  int m_slotCount;
  int m_base = 0;
  int m_span = 0;
  int m_filled = 0;
  int m_maxWait;
  int m_lowWatermark;
  int m_highWatermark;
  bool m_buffering;
  int m_slotSize;
  double m_writeAttempts = 0;
  double m_refusedWrites = 0;
  int m_outOfWindow = 0;
  std::vector<Slot> m_slots;
  std::vector<uint8_t> m_scratch;
};
