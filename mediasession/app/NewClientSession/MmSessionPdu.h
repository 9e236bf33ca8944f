// Readers and writers of the media session PDUs that recorded session data
// carries. Every field is big-endian; strings are a u16 length and the
// bytes. Decode reads the body that follows the PDU's type byte and answers
// CM_RESULT_OK, or CM_RESULT_FAILURE when the block ran short or a field is
// refused; Encode writes the same body (CM_RESULT_FAILURE when the block has
// no room or a length does not fit its field). Only the fields the readers
// act on are interpreted; the others travel as they are.
#pragma once

#include <cstdint>

#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_result.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_string.h"

using CMmByteStream = CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>;

// Bit of a PDU's flag word that marks its payload encrypted.
constexpr std::uint16_t MM_PDU_FLAG_ENCRYPTED = 0x0100;

class CMmSID {
 public:
  CMmSID() = default;
  explicit CMmSID(std::uint32_t id) : m_dwSessionID(id) {}

  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  // Inside a PDU: the stream keeps the first failure.
  void Decode(CMmByteStream& s) { s >> m_dwSessionID; }
  void Encode(CMmByteStream& s) const { s << m_dwSessionID; }

  std::uint32_t m_dwSessionID = 0;
};

class IntelNetFeedInfo {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  void Decode(CMmByteStream& s) { s >> m_wFeedType >> m_dwFeedID >> m_byFeedFlag; }
  void Encode(CMmByteStream& s) const { s << m_wFeedType << m_dwFeedID << m_byFeedFlag; }

  std::uint16_t m_wFeedType = 0;
  std::uint32_t m_dwFeedID = 0;
  std::uint8_t m_byFeedFlag = 0;
};

// The fields application-data PDUs begin with, up to their flag word.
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

// Application data: the header, more fields, a string payload.
class CMmAppDataPduT27 : public CMmAppDataHeader {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;

  std::uint16_t m_wReserved = 0;
  std::uint32_t m_dwTimeStamp = 0;
  CMmSID m_SourceID;
  CCmString m_Data;
};

// Voice packets combined in one PDU. After the header comes the rest of the
// block: 4 lead bytes, then packets, each a u32 length and its bytes.
class CMmVOIPDataCombinedPDUT27 {
 public:
  // The rest must hold more than its 4 lead bytes.
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }

  // The next packet: CM_RESULT_FAILURE when the count is already 0 or the
  // rest holds no whole length and packet; else the packet's bytes, the
  // count decremented and stored in *remaining (when given).
  CmResult GetPacket(CCmString& packet, std::uint8_t* remaining);
  // Writer: appends one packet to the rest (the lead bytes first, zero).
  void AddPacket(const CCmString& packet);

  std::uint8_t m_byCount = 0;
  CMmSID m_SessionID;
  std::uint8_t m_byCodec = 0;
  std::uint16_t m_wFlag = 0;
  std::uint16_t m_wSequence = 0;
  std::uint16_t m_wReserved1 = 0;
  std::uint16_t m_wReserved2 = 0;
  std::uint32_t m_dwTimeStamp = 0;
  CCmString m_Rest;

 private:
  static constexpr std::size_t kLeadBytes = 4;
  std::size_t m_ReadPos = kLeadBytes;
};

// Application data of the service engine: version 0 or 1, version 1 with a
// feed; the payload length must equal the bytes left.
class CMmAppDataSvcEngine {
 public:
  // Refuses an object that already holds a payload.
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }

  std::uint8_t m_byVersion = 0;
  std::uint16_t m_wFlag = 0;
  CMmSID m_SessionID;
  CMmSID m_SourceID;
  std::uint8_t m_byDataType = 0;
  CMmSID m_DestID;
  IntelNetFeedInfo m_FeedInfo;  // version 1 only
  std::uint8_t m_byFeedType = 0;  // version 1 only
  std::uint16_t m_wDataLen = 0;
  CCmString m_Data;
};

// Media-streaming data; the payload length must equal the bytes left.
class AppMediaStreamingData {
 public:
  // Refuses an object that already holds a payload.
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;

  std::uint8_t m_byType = 0;
  std::uint8_t m_bySubType = 0;
  std::uint16_t m_wSequence = 0;
  CMmSID m_SessionID;
  CMmSID m_SourceID;
  CMmSID m_DestID;
  std::uint8_t m_byFlag = 0;
  IntelNetFeedInfo m_FeedInfo;
  std::uint16_t m_wDataLen = 0;
  CCmString m_Data;
};

// An application command: a header, a string payload, the source.
class CMmApplicationCommandPDUQVX2 {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;

  std::uint8_t m_byCommand = 0;
  CMmSID m_SessionID;
  std::uint32_t m_dwSequence = 0;
  std::uint16_t m_wCommandType = 0;
  CCmString m_Data;
  CMmSID m_SourceID;
};

// Packets inside a combined voice PDU: a u32 big-endian length and the
// bytes. Take answers false, with pos unchanged, when buf holds no whole
// length and packet at pos.
bool MmTakeLengthPrefixed(const CCmString& buf, std::size_t& pos, CCmString& packet);
void MmAppendLengthPrefixed(CCmString& buf, const CCmString& packet);

// A stream's outcome as a PDU result.
inline CmResult MmStreamResult(bool good) { return good ? CM_RESULT_OK : CM_RESULT_FAILURE; }
