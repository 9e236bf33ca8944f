// The two session PDUs only recorded session data carries; same framing
// and results as the session client's PDUs (MmSessionPDU.h). Encode writes
// the body only; the record's type byte comes first.
#pragma once

#include <cstdint>

#include "mediasession/common/h/MmSessionPDU.h"

// The fields the recorded application data begins with, up to its flag
// word.
class CMmAppDataHeader {
 public:
  void Decode(CMmByteStream& s);
  void Encode(CMmByteStream& s) const;
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }

  std::uint8_t m_byDataType = 0;
  std::uint32_t m_dwSequence = 0;
  CMmSID m_SessionID;
  std::uint8_t m_bySubType = 0;
  std::uint8_t m_byPriority = 0;
  std::uint16_t m_wAppType = 0;
  std::uint16_t m_wFlag = 0;
};

// Packets of a packet area: a u32 big-endian length and the bytes. False,
// with pos unchanged, when buf holds no whole length and packet at pos.
bool MmTakeLengthPrefixed(const CCmString& buf, std::size_t& pos, CCmString& packet);

// Application data: the application-data header, the string payload, the
// source.
class CMmApplicationDataPDUT22 : public CMmAppDataHeader {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;

  CCmString m_Data;
  CMmSID m_SourceID;
};

// Voice packets combined in one PDU: a header, then packets to the end of
// the block, each a u32 length and its bytes.
class CMmVOIPDataCombinedPDUQVX2 {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;

  // The next packet: CM_RESULT_FAILURE when the rest holds no whole length
  // and packet; else the packet's bytes and the count decremented (it
  // wraps below 0) and stored in *remaining (when given).
  CmResult GetPacket(CCmString& packet, std::uint8_t* remaining);
  void AddPacket(const CCmString& packet);

  std::uint8_t m_byCount = 0;
  CMmSID m_SessionID;
  std::uint8_t m_byCodec = 0;
  std::uint16_t m_wSequence = 0;
  CCmString m_Packets;

 private:
  std::size_t m_ReadPos = 0;
};
