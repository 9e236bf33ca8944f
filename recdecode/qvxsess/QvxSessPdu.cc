/*
 * Moves two recorded PDU bodies field by field between members and a byte stream over the caller's
 * message block, so a Decode and its Encode must name the fields in the same order. Success is
 * judged from the stream's state after the last field, except that the voice PDU's Decode checks
 * right after its header, before it takes the rest of the block as raw packet bytes. GetPacket
 * later splits those bytes one packet per call, from a read position that Decode rewinds.
 */
#include "recdecode/qvxsess/QvxSessPdu.h"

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

bool MmTakeLengthPrefixed(const CCmString& buf, std::size_t& pos, CCmString& packet) {
  if (pos > buf.size() || buf.size() - pos < 4) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(buf.data()) + pos;
  const std::uint32_t len = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                            static_cast<std::uint32_t>(p[2]) << 8 | p[3];
  // Subtracting on the left avoids pos + 4 + len, which could wrap where size_t has 32 bits. With
  // 9 bytes and pos 0, a length of 5 is taken and a length of 6 is refused.
  if (buf.size() - pos - 4 < len) return false;
  packet.assign(reinterpret_cast<const char*>(p + 4), len);
  pos += 4 + static_cast<std::size_t>(len);
  return true;
}

CmResult CMmApplicationDataPDUT22::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  CMmAppDataHeader::Decode(s);
  s >> m_Data;
  m_SourceID.Decode(s);
  return MmStreamResult(s.IsGood());
}

CmResult CMmApplicationDataPDUT22::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  CMmAppDataHeader::Encode(s);
  s << m_Data;
  m_SourceID.Encode(s);
  return MmStreamResult(s.IsGood());
}

CmResult CMmVOIPDataCombinedPDUQVX2::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> m_byCount;
  m_SessionID.Decode(s);
  s >> m_byCodec >> m_wSequence;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  const std::uint32_t rest = mb.GetTopLevelLength();
  m_Packets.assign(reinterpret_cast<const char*>(mb.GetTopLevelReadPtr()), rest);
  mb.AdvanceTopLevelReadPtr(rest);
  m_ReadPos = 0;
  return CM_RESULT_OK;
}

CmResult CMmVOIPDataCombinedPDUQVX2::Encode(CCmMessageBlock& mb) const {
  CMmByteStream s(mb);
  s << m_byCount;
  m_SessionID.Encode(s);
  s << m_byCodec << m_wSequence;
  if (!m_Packets.empty() && s.IsGood()) s.Write(m_Packets.data(), static_cast<std::uint32_t>(m_Packets.size()));
  return MmStreamResult(s.IsGood());
}

CmResult CMmVOIPDataCombinedPDUQVX2::GetPacket(CCmString& packet, std::uint8_t* remaining) {
  if (!MmTakeLengthPrefixed(m_Packets, m_ReadPos, packet)) return CM_RESULT_FAILURE;
  // Reached after a packet was taken, so a failed call leaves the count as it was.
  --m_byCount;
  if (remaining != nullptr) *remaining = m_byCount;
  return CM_RESULT_OK;
}

void CMmVOIPDataCombinedPDUQVX2::AddPacket(const CCmString& packet) { MmAppendLengthPrefixed(m_Packets, packet); }
