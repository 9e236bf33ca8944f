#include "recdecode/qvxsess/QvxSessPdu.h"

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
  --m_byCount;
  if (remaining != nullptr) *remaining = m_byCount;
  return CM_RESULT_OK;
}

void CMmVOIPDataCombinedPDUQVX2::AddPacket(const CCmString& packet) { MmAppendLengthPrefixed(m_Packets, packet); }
