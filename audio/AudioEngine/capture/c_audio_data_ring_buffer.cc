/*
 * Moves bytes through one heap array with two raw pointers and a separate length, splitting a copy
 * in two where it crosses the end. Store and fetch both bring a pointer that lands on the end back
 * to the start. GetDataLengthOfBuffer checks that pointers and length agree, and a mismatch there
 * costs the contents.
 */
#include "audio/AudioEngine/capture/c_audio_data_ring_buffer.h"

#include <algorithm>
#include <cstring>

CAudioDataRingBuffer::CAudioDataRingBuffer(unsigned long size)
    : m_pBuffer(new unsigned char[std::min(size, kMaxSize)]),
      m_nCapacity(static_cast<uint32_t>(std::min(size, kMaxSize))) {
  m_pWrite = m_pRead = m_pBuffer.get();
}

void CAudioDataRingBuffer::CleanBuffer() {
  m_nLength = 0;
  m_pWrite = m_pRead = m_pBuffer.get();
}

int CAudioDataRingBuffer::StoreAudioData(const unsigned char* src, unsigned long len) {
  if (!src || !m_pBuffer || !m_pWrite || !m_pRead) return -1;
  // With capacity 8 and 5 bytes held, 2 more fit but 3 are refused, since a full ring would look
  // empty by its pointers.
  if (static_cast<unsigned long>(m_nLength) + len >= m_nCapacity) return 1;
  unsigned char* const end = m_pBuffer.get() + m_nCapacity;
  const unsigned long first = std::min<unsigned long>(len, static_cast<unsigned long>(end - m_pWrite));
  std::memcpy(m_pWrite, src, first);
  std::memcpy(m_pBuffer.get(), src + first, len - first);
  // With capacity 8 and the write position at 6, 5 bytes split into 2 and 3, and writing goes on
  // at 3.
  m_pWrite = len - first > 0 ? m_pBuffer.get() + (len - first) : m_pWrite + first;
  if (m_pWrite == end) m_pWrite = m_pBuffer.get();
  m_nLength += static_cast<uint32_t>(len);
  return 0;
}

int CAudioDataRingBuffer::FetchAudioData(unsigned char* dst, unsigned long& len) {
  if (!m_pBuffer || !m_pRead || m_nLength == 0) {
    len = 0;
    return -1;
  }
  const unsigned long n = std::min<unsigned long>(len, m_nLength);
  len = n;
  unsigned char* const end = m_pBuffer.get() + m_nCapacity;
  const unsigned long first = std::min<unsigned long>(n, static_cast<unsigned long>(end - m_pRead));
  if (dst) {
    std::memcpy(dst, m_pRead, first);
    std::memcpy(dst + first, m_pBuffer.get(), n - first);
  }
  m_pRead = n - first > 0 ? m_pBuffer.get() + (n - first) : m_pRead + first;
  if (m_pRead == end) m_pRead = m_pBuffer.get();
  m_nLength -= static_cast<uint32_t>(n);
  return 0;
}

uint32_t CAudioDataRingBuffer::GetDataLengthOfBuffer() {
  if (CheckBufferValid()) return m_nLength;
  ResetBuffer();
  return 0;
}

bool CAudioDataRingBuffer::CheckBufferValid() const {
  const unsigned char* start = m_pBuffer.get();
  if (!start || !m_pWrite || !m_pRead) return false;
  const unsigned char* end = start + m_nCapacity;
  if (m_pWrite < start || m_pWrite > end || m_pRead < start || m_pRead > end) return false;
  if (m_pWrite == m_pRead) return m_nLength == 0;
  if (m_pWrite > m_pRead) return m_pWrite == m_pRead + m_nLength;
  // The wrapped case: read at 6, write at 3 and length 5 in a ring of 8 give 3 + 8 = 6 + 5.
  return m_pWrite + m_nCapacity == m_pRead + m_nLength;
}

void CAudioDataRingBuffer::ResetBuffer() {
  m_nLength = 0;
  // Must change together with the array, as the end of the ring is worked out from it.
  m_nCapacity = kMaxSize;
  m_pBuffer.reset(new unsigned char[kMaxSize]);
  m_pWrite = m_pRead = m_pBuffer.get();
}
