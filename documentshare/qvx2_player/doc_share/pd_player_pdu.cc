/*
 * Writes one playback record to a byte stream, reads it back, and manages the data block that
 * hangs off it. SerializeTo and SerializeFrom walk the fields in the same order, so a change to
 * one needs the same change in the other. FreeData relies on m_bOwnData to tell a borrowed block
 * from an allocated one.
 */
#include "documentshare/qvx2_player/doc_share/pd_player_pdu.h"

#include <cstring>
#include <new>

#include "documentshare/include/hmf/kq/byte_stream.h"

// The copy borrows the block, so its data must not be read once the source has freed or replaced a
// block it owns.
CPlayerPdu::CPlayerPdu(const CPlayerPdu& o)
    : m_nPduType(o.m_nPduType), m_nDataLen(o.m_nDataLen), m_nOpCmd(o.m_nOpCmd), m_nKFrame(o.m_nKFrame),
      m_nPrevFrame(o.m_nPrevFrame), m_nFullScreenState(o.m_nFullScreenState), m_nCurrentTime(o.m_nCurrentTime),
      m_nPlayStatus(o.m_nPlayStatus), m_nPacketID(o.m_nPacketID), m_nTimeStamp(o.m_nTimeStamp),
      m_nOffset(o.m_nOffset), m_pData(o.m_pData), m_bOwnData(false) {}

CPlayerPdu::~CPlayerPdu() { FreeData(); }

void CPlayerPdu::FreeData() {
  if (m_bOwnData) delete[] m_pData;
  m_pData = nullptr;
  m_bOwnData = false;
}

void CPlayerPdu::SetData(const unsigned char* bytes, int32_t length) {
  FreeData();
  m_pData = bytes;
  m_nDataLen = bytes != nullptr && length > 0 ? length : 0;
}

void CPlayerPdu::SerializeTo(CByteStream& s) {
  s << m_nPduType << m_nOpCmd << m_nCurrentTime << m_nPlayStatus << m_nPacketID << m_nKFrame << m_nPrevFrame
    << m_nDataLen << m_nFullScreenState << m_nTimeStamp << m_nOffset;
  if (m_pData != nullptr && m_nDataLen > 0) s.Write(m_pData, static_cast<uint32_t>(m_nDataLen));
  // The record no longer refers to the block (an owned one is freed).
  FreeData();
}

bool CPlayerPdu::SerializeFrom(CByteStream& s) {
  const int32_t start = s.Tell();
  int16_t type = 0;
  s >> type;
  if (s.ReadFailed() || type < 0 || type > 2) {
    s.Seek(start);
    return false;
  }
  int32_t op = 0, kFrame = 0, prevFrame = 0, dataLen = 0, fullScreen = 0;
  uint32_t current = 0, status = 0, packet = 0, stamp = 0, offset = 0;
  s >> op >> current >> status >> packet >> kFrame >> prevFrame >> dataLen >> fullScreen >> stamp >> offset;
  // Tested before allocating, so a damaged length cannot ask for more than the stream holds: 10
  // announced with 9 left is refused.
  if (s.ReadFailed() || dataLen < 0 || dataLen > s.Available()) {
    s.Seek(start);
    return false;
  }
  unsigned char* data = nullptr;
  if (dataLen > 0) {
    data = new (std::nothrow) unsigned char[static_cast<size_t>(dataLen)];
    if (data == nullptr || s.Read(data, static_cast<uint32_t>(dataLen)) == nullptr) {
      delete[] data;
      s.Seek(start);
      return false;
    }
  }
  // The old block and fields go only now, with the new data fully read.
  FreeData();
  m_nPduType = type;
  m_nOpCmd = op;
  m_nCurrentTime = current;
  m_nPlayStatus = status;
  m_nPacketID = packet;
  m_nKFrame = kFrame;
  m_nPrevFrame = prevFrame;
  m_nDataLen = dataLen;
  m_nFullScreenState = fullScreen;
  m_nTimeStamp = stamp;
  m_nOffset = offset;
  m_pData = data;
  m_bOwnData = data != nullptr;
  return true;
}
