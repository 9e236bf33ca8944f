/*
 * Moves media session PDUs between objects and a message block, field by field in wire order, so
 * an Encode must list the same fields in the same order as its Decode. The stream keeps its first
 * failure, which lets a method run through a series of fields and check once before it relies on
 * them. Nested ids and feed info read and write through the caller's stream and share that state.
 * Combined voice packets take two steps: Decode stores the raw tail and GetPacket then walks it,
 * while AddPacket builds that tail ahead of Encode. A failed call can leave fields partly filled
 * or the block partly written.
 */
#include "mediasession/app/NewClientSession/MmSessionPdu.h"

#include "mediasession/common/ms_trace.h"

namespace {

// Reads a u16 payload length that must equal the bytes left, then the
// payload. False (nothing read into data) when the length disagrees.
bool ReadCountedPayload(CMmByteStream& s, CCmMessageBlock& mb, std::uint16_t& len, CCmString& data) {
  s >> len;
  // Compared after the length itself was consumed, so the block now holds only the payload. A
  // length of 10 with 9 or 11 bytes left is refused, and data stays as it was.
  if (!s.IsGood() || len != mb.GetTopLevelLength()) return false;
  // Sized first because Read writes straight into the string's storage. A length of 0 is valid and
  // gives an empty payload.
  data.assign(len, '\0');
  if (len != 0) s.Read(data.data(), len);
  return s.IsGood();
}

bool WriteCountedPayload(CMmByteStream& s, const CCmString& data) {
  // The count is a u16: 65535 bytes still fit, while 65536 would be cast to 0. Fields the caller
  // wrote earlier stay in the block on refusal.
  if (data.size() > 0xFFFF) return false;
  s << static_cast<std::uint16_t>(data.size());
  if (!data.empty()) s.Write(data.data(), static_cast<std::uint32_t>(data.size()));
  return s.IsGood();
}

// A PDU part read or written alone, over a stream of its own.
template <class Part>
CmResult DecodePart(Part& part, CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  part.Decode(s);
  return MmStreamResult(s.IsGood());
}

template <class Part>
CmResult EncodePart(const Part& part, CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  part.Encode(s);
  return MmStreamResult(s.IsGood());
}

}  // namespace

bool MmTakeLengthPrefixed(const CCmString& buf, std::size_t& pos, CCmString& packet) {
  // The first test keeps the unsigned subtraction from wrapping when pos lies past the end.
  if (pos > buf.size() || buf.size() - pos < 4) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(buf.data()) + pos;
  // Read as unsigned bytes so that values from 0x80 up are not sign-extended: 00 00 01 02 gives
  // 258.
  const std::uint32_t len = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                            static_cast<std::uint32_t>(p[2]) << 8 | p[3];
  // Subtracting, rather than adding len to pos, means a huge length cannot overflow and pass the
  // test.
  if (buf.size() - pos - 4 < len) return false;
  packet.assign(reinterpret_cast<const char*>(p + 4), len);
  pos += 4 + static_cast<std::size_t>(len);
  return true;
}

void MmAppendLengthPrefixed(CCmString& buf, const CCmString& packet) {
  const auto n = static_cast<std::uint32_t>(packet.size());
  const char len[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
  buf.append(len, 4);
  buf.append(packet);
}

CmResult CMmSID::Decode(CCmMessageBlock& mb) { return DecodePart(*this, mb); }
CmResult CMmSID::Encode(CCmMessageBlock& mb) const { return EncodePart(*this, mb); }
CmResult IntelNetFeedInfo::Decode(CCmMessageBlock& mb) { return DecodePart(*this, mb); }
CmResult IntelNetFeedInfo::Encode(CCmMessageBlock& mb) const { return EncodePart(*this, mb); }

void CMmAppDataHeader::Decode(CMmByteStream& s) {
  s >> m_byDataType >> m_dwSequence;
  m_SessionID.Decode(s);
  s >> m_bySubType >> m_byPriority >> m_wAppType >> m_wFlag;
}

void CMmAppDataHeader::Encode(CMmByteStream& s) const {
  s << m_byDataType << m_dwSequence;
  m_SessionID.Encode(s);
  s << m_bySubType << m_byPriority << m_wAppType << m_wFlag;
}

CmResult CMmAppDataPduT27::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  // Qualified because this class's own Decode hides the header's. It runs on the same stream, so a
  // short header still shows in the final check.
  CMmAppDataHeader::Decode(s);
  s >> m_wReserved >> m_dwTimeStamp;
  m_SourceID.Decode(s);
  s >> m_Data;
  return MmStreamResult(s.IsGood());
}

CmResult CMmAppDataPduT27::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  CMmAppDataHeader::Encode(s);
  s << m_wReserved << m_dwTimeStamp;
  m_SourceID.Encode(s);
  s << m_Data;
  return MmStreamResult(s.IsGood());
}

CmResult CMmVOIPDataCombinedPDUT27::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> m_byCount;
  m_SessionID.Decode(s);
  s >> m_byCodec >> m_wFlag >> m_wSequence >> m_wReserved1 >> m_wReserved2 >> m_dwTimeStamp;
  // Checked here because the size of the tail means something only once all the fixed fields were
  // read.
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  const std::uint32_t rest = mb.GetTopLevelLength();
  if (rest <= kLeadBytes) {
    MS_ERROR_TRACE("CMmVOIPDataCombinedPDUT27::Decode, no packets, len=" << rest);
    return CM_RESULT_FAILURE;
  }
  // Copied past the stream, so the block's read pointer is advanced by hand. The lead bytes are
  // kept in m_Rest, which lets Encode write them back unchanged; reading starts behind them.
  m_Rest.assign(reinterpret_cast<const char*>(mb.GetTopLevelReadPtr()), rest);
  mb.AdvanceTopLevelReadPtr(rest);
  m_ReadPos = kLeadBytes;
  return CM_RESULT_OK;
}

CmResult CMmVOIPDataCombinedPDUT27::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  s << m_byCount;
  m_SessionID.Encode(s);
  s << m_byCodec << m_wFlag << m_wSequence << m_wReserved1 << m_wReserved2 << m_dwTimeStamp;
  if (!m_Rest.empty() && s.IsGood()) s.Write(m_Rest.data(), static_cast<std::uint32_t>(m_Rest.size()));
  return MmStreamResult(s.IsGood());
}

CmResult CMmVOIPDataCombinedPDUT27::GetPacket(CCmString& packet, std::uint8_t* remaining) {
  // With a count of 2 and packets of 3 and 5 bytes, m_ReadPos goes 4, 11, 20 and *remaining gets
  // 1, then 0. A failure changes neither the count nor the position.
  if (m_byCount == 0 || !MmTakeLengthPrefixed(m_Rest, m_ReadPos, packet)) return CM_RESULT_FAILURE;
  --m_byCount;
  if (remaining != nullptr) *remaining = m_byCount;
  return CM_RESULT_OK;
}

void CMmVOIPDataCombinedPDUT27::AddPacket(const CCmString& packet) {
  // Only the first packet adds the lead bytes. m_byCount is not raised here, so the writer sets it
  // separately.
  if (m_Rest.empty()) m_Rest.assign(kLeadBytes, '\0');
  MmAppendLengthPrefixed(m_Rest, packet);
}

CmResult CMmAppDataSvcEngine::Decode(CCmMessageBlock& mb) {
  // Tested before any byte is read, so the block is untouched on this refusal.
  if (!m_Data.empty()) return CM_RESULT_FAILURE;
  CMmByteStream s(mb);
  s >> m_byVersion;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The version decides the layout that follows, so it is settled before further fields are read.
  if (m_byVersion > 1) {
    MS_ERROR_TRACE("CMmAppDataSvcEngine, Decode, Data Type Errror, " << static_cast<unsigned>(m_byVersion));
    return CM_RESULT_FAILURE;
  }
  s >> m_wFlag;
  m_SessionID.Decode(s);
  m_SourceID.Decode(s);
  s >> m_byDataType;
  m_DestID.Decode(s);
  // For version 0 the feed fields are not on the wire and keep the values they had.
  if (m_byVersion == 1) {
    m_FeedInfo.Decode(s);
    s >> m_byFeedType;
  }
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  return MmStreamResult(ReadCountedPayload(s, mb, m_wDataLen, m_Data));
}

CmResult CMmAppDataSvcEngine::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  s << m_byVersion << m_wFlag;
  m_SessionID.Encode(s);
  m_SourceID.Encode(s);
  s << m_byDataType;
  m_DestID.Encode(s);
  if (m_byVersion == 1) {
    m_FeedInfo.Encode(s);
    s << m_byFeedType;
  }
  // The length written comes from m_Data's size; m_wDataLen is set by Decode and not consulted
  // here.
  return MmStreamResult(WriteCountedPayload(s, m_Data));
}

CmResult AppMediaStreamingData::Decode(CCmMessageBlock& mb) {
  if (!m_Data.empty()) return CM_RESULT_FAILURE;
  CMmByteStream s(mb);
  s >> m_byType >> m_bySubType >> m_wSequence;
  m_SessionID.Decode(s);
  m_SourceID.Decode(s);
  m_DestID.Decode(s);
  s >> m_byFlag;
  m_FeedInfo.Decode(s);
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  if (!ReadCountedPayload(s, mb, m_wDataLen, m_Data)) {
    MS_ERROR_TRACE("m_wDataLen == msg_block.GetChainedLength()");
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

CmResult AppMediaStreamingData::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  s << m_byType << m_bySubType << m_wSequence;
  m_SessionID.Encode(s);
  m_SourceID.Encode(s);
  m_DestID.Encode(s);
  s << m_byFlag;
  m_FeedInfo.Encode(s);
  return MmStreamResult(WriteCountedPayload(s, m_Data));
}

CmResult CMmApplicationCommandPDUQVX2::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> m_byCommand;
  m_SessionID.Decode(s);
  // The source id follows this string, so its length cannot be matched against the bytes left as
  // the counted payloads are.
  s >> m_dwSequence >> m_wCommandType >> m_Data;
  m_SourceID.Decode(s);
  return MmStreamResult(s.IsGood());
}

CmResult CMmApplicationCommandPDUQVX2::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  s << m_byCommand;
  m_SessionID.Encode(s);
  s << m_dwSequence << m_wCommandType << m_Data;
  m_SourceID.Encode(s);
  return MmStreamResult(s.IsGood());
}
