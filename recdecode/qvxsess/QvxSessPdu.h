// The two session PDUs only recorded session data carries; same framing
// and results as the session client's PDUs (MmSessionPdu.h).
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/MmSessionPdu.h"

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
