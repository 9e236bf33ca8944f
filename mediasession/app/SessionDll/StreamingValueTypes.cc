/*
 * Copies and frees a jitter report that owns a heap array, and builds a small tagged message from
 * two integers.
 */
#include <cstring>

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "mediasession/common/cm_byte_stream.h"
#include "outside/util/cm_message_block.h"

CJitterStatusInfo::CJitterStatusInfo(const CJitterStatusInfo& aOther) {
  if (&aOther != this) DeepCopy(aOther);
}

CJitterStatusInfo::~CJitterStatusInfo() { delete[] m_pEntries; }

// The current array is deleted first, so m_pEntries must be null or owned on entry.
void CJitterStatusInfo::DeepCopy(const CJitterStatusInfo& aOther) {
  if (&aOther == this) return;
  delete[] m_pEntries;
  m_pEntries = nullptr;
  m_byValue1 = aOther.m_byValue1;
  m_byValue2 = aOther.m_byValue2;
  std::memcpy(m_dwValues1, aOther.m_dwValues1, sizeof m_dwValues1);
  std::memcpy(m_dwValues2, aOther.m_dwValues2, sizeof m_dwValues2);
  m_strText = aOther.m_strText;
  m_dwEntryCount = aOther.m_dwEntryCount;
  if (m_dwEntryCount != 0) {
    const std::size_t bytes = static_cast<std::size_t>(m_dwEntryCount) * kEntrySize;
    m_pEntries = new std::uint8_t[bytes];
    // A count without an array still gives a full, zeroed array, so count and storage agree in the
    // copy.
    if (aOther.m_pEntries != nullptr)
      std::memcpy(m_pEntries, aOther.m_pEntries, bytes);
    else
      std::memset(m_pEntries, 0, bytes);
  }
}

CStreamingClientUdpConnection::CStreamingClientUdpConnection(unsigned int aFirst, unsigned int aSecond) {
  m_byValue = 0;
  m_dwPacketLen = kLength;
  auto* block = new CCmMessageBlock(kLength);
  CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> os(*block);
  const std::uint8_t tag = 0x64;
  // Swapped by hand before the raw bytes are written: on a little-endian machine 0x01020304 goes
  // out as 01 02 03 04.
  const std::uint32_t first = __builtin_bswap32(aFirst);
  const std::uint32_t second = __builtin_bswap32(aSecond);
  os.Write(&tag, 1).Write(&first, 4).Write(&second, 4);
  // The block is kept only when the stream reports no error; otherwise it is freed here.
  if (os.m_ResultWrite == 0)
    m_pBlock = block;
  else
    delete block;
}

CStreamingClientUdpConnection::~CStreamingClientUdpConnection() = default;
