/*
 * Reorders packets by writing each at its sequence distance from the oldest slot, so a late packet
 * can still fill its place before the reads get there. Slots skipped over count as missing and age
 * with the reads until they are passed. Writes lengthen the span, reads advance the base, and both
 * update the buffering flag that IsBufferReady reports. No lock guards this state, so callers must
 * keep writes and reads of one buffer from overlapping.
 */
#include "mediachannels/audio/buffers/sequence_ring_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_gapCount{0};
}

int TNDAudioSequenceRingBuffer::gap_count() { return g_gapCount.load(); }

TNDAudioSequenceRingBuffer::TNDAudioSequenceRingBuffer(int slots, int size, int maxWait, int lowWatermark,
                                                       int highWatermark)
    : m_slotCount(slots >= 1 && slots <= 8191 ? slots : 0),
      m_maxWait(maxWait),
      m_lowWatermark(lowWatermark),
      m_highWatermark(highWatermark),
      m_buffering(lowWatermark > 0),
      m_slotSize(size >= 1 && size <= 1023 ? size : 0) {
  m_slots.resize(size_t(m_slotCount));
  if (m_slotSize > 0) {
    for (Slot& s : m_slots) s.data.resize(size_t(m_slotSize));
    m_scratch.resize(2 * size_t(m_slotSize));
  }
}

void TNDAudioSequenceRingBuffer::Store(Slot& slot, const void* data, int& length, int sequence, unsigned long tag) {
  const int n = slot.data.empty() ? 0 : std::clamp(length, 0, m_slotSize);
  if (n > 0) std::memcpy(slot.data.data(), data, size_t(n));
  slot.state = 0;
  slot.sequence = sequence;
  slot.tag = tag;
  slot.length = n;
  length = n;
}

void TNDAudioSequenceRingBuffer::Restart(const void* data, int& length, int sequence, unsigned long tag) {
  for (Slot& s : m_slots) s.state = -1;
  m_base = 0;
  Store(m_slots[0], data, length, sequence, tag);
  m_span = 1;
  m_filled = 1;
  m_outOfWindow = 0;
}

void TNDAudioSequenceRingBuffer::UpdateBuffering() {
  if (m_buffering) {
    // With watermarks 2 and 5, buffering ends at span 5 and resumes only once the span falls to 1,
    // so small swings don't toggle it.
    if (m_span >= m_highWatermark) m_buffering = false;
  } else if (m_span < m_lowWatermark) {
    m_buffering = true;
  }
}

int TNDAudioSequenceRingBuffer::WriteAudioDataToBuffer(const void* data, int& length, int sequence,
                                                       unsigned long tag) {
  m_writeAttempts += 1;
  int result = 0;
  if (m_slotCount == 0 || data == nullptr) {
    m_refusedWrites += 1;
    return -1;
  }
  if (m_span == 0) {
    Restart(data, length, sequence, tag);
  } else if (m_span > m_slotCount) {
    m_refusedWrites += 1;
    result = -2;
  } else {
    const int baseSequence = At(0).sequence;
    int d = sequence - baseSequence;
    // Sequence numbers wrap at 65536: base 65530 and sequence 4 give distance 10, accepted when
    // there are more than 10 slots.
    if (sequence < 100 && baseSequence > 30000 && sequence + 65536 - baseSequence < m_slotCount) {
      d = sequence + 65536 - baseSequence;
    }
    if (d < 0 || d >= m_slotCount) {
      m_refusedWrites += 1;
      // The count is tested before it grows, so six packets in a row outside the window are
      // refused and the seventh restarts the ring at its own number, still answering -3.
      const bool restart = m_outOfWindow >= 6;
      ++m_outOfWindow;
      result = -3;
      if (restart) Restart(data, length, sequence, tag);
    } else {
      m_outOfWindow = 0;
      Store(At(d), data, length, sequence, tag);
      // Missing slots need their numbers too, since one may become the base that later distances
      // are measured from.
      for (int i = 1; i < d; ++i) At(i).sequence = (baseSequence + i) % 65536;
      if (d >= m_span) {
        m_span = d + 1;
        for (int i = 0; i < m_span; ++i) {
          // Base 10 and a first jump to 13 mark 11 and 12 as missing, ageing from 1.
          if (At(i).state == -1) At(i).state = 1;
        }
      }
      ++m_filled;
    }
  }
  UpdateBuffering();
  return result;
}

int TNDAudioSequenceRingBuffer::ReadAudioDataFromBuffer(void* buffer, int& length, unsigned long& tag) {
  const int capacity = length;
  auto none = [&](int answer) {
    if (buffer != nullptr && capacity > 0) std::memset(buffer, 0, size_t(capacity));
    length = 0;
    UpdateBuffering();
    return answer;
  };
  if (m_slotCount == 0 || m_base < 0 || m_base >= m_slotCount || buffer == nullptr) {
    length = 0;
    return -1;
  }
  if (m_span == 0) return none(-2);
  for (int i = 0; i < m_span; ++i) {
    if (At(i).state >= 1) ++At(i).state;
  }
  if (m_span == 1 && At(0).state == 0) {
    Slot& previous = m_slots[size_t((m_base + m_slotCount - 1) % m_slotCount)];
    const int sequence = At(0).sequence;
    const int gap = sequence - previous.sequence;
    // A lone packet is held back while its number doesn't follow the previous slot's. With
    // m_maxWait 5, previous number 40 and packet 50, the first read sets 45, the next four step to
    // 49, and the sixth delivers.
    if (gap != 1) {
      if (gap > m_maxWait + 1 || gap < 0) {
        previous.sequence = sequence - m_maxWait;
      } else {
        previous.sequence = previous.sequence + 1;
      }
      g_gapCount.fetch_add(1);
      return none(3);
    }
  }
  // Empty slots at the base, and missing ones that waited too long, are passed.
  auto advance = [&] {
    m_base = (m_base + 1) % m_slotCount;
    --m_span;
  };
  while (m_span > 0 && (At(0).state == -1 || At(0).state > m_maxWait)) {
    At(0).state = -1;
    advance();
  }
  if (m_span == 0) return none(-3);
  if (At(0).state >= 1) {
    // With m_maxWait 6, the missing packet is waited for while m_filled is below 3 and the span is
    // under 12; otherwise the read skips to the next stored one.
    if (m_filled < m_maxWait / 2 && m_span < 2 * m_maxWait) return none(1);
    while (m_span > 0 && At(0).state != 0) {
      At(0).state = -1;
      advance();
    }
    if (m_span == 0) return none(-3);
  }
  Slot& slot = At(0);
  const int n = std::clamp(std::min(capacity, slot.length), 0, m_slotSize);
  if (n > 0) std::memcpy(buffer, slot.data.data(), size_t(n));
  if (capacity > n) std::memset(static_cast<uint8_t*>(buffer) + n, 0, size_t(capacity - n));
  length = n;
  tag = slot.tag;
  slot.state = -1;
  // The slot keeps its sequence number: the next read compares with it.
  advance();
  --m_filled;
  UpdateBuffering();
  return 0;
}

int TNDAudioSequenceRingBuffer::KeepBufferingAudioDataToBuffer(const void* data, int& length, int sequence,
                                                               unsigned long tag) {
  WriteAudioDataToBuffer(data, length, sequence, tag);
  // Waiting reads drop nothing, so the span can still be above the mark afterwards.
  for (int i = 0; i < 2 && m_span > m_highWatermark && !m_scratch.empty(); ++i) {
    int n = int(m_scratch.size());
    unsigned long t = 0;
    ReadAudioDataFromBuffer(m_scratch.data(), n, t);
  }
  return 0;
}
