/*
 * Encodes and decodes the session protocol's messages, one class for each message. Encode of a
 * message writes the type byte first, but Decode starts behind it, so the caller must already have
 * read that byte to choose the class. Nested records have no type byte and work on the stream of
 * the message around them. The fields go through a stream whose state is checked at the end, or
 * earlier where a count, a length or a kind decides what comes next. Data messages either borrow
 * their payload by pointer for sending or own it as a string, and a received payload is always
 * owned.
 */
#include "mediasession/common/h/MmSessionPDU.h"

#include <cstring>
#include <new>

#include "mediasession/common/ms_trace.h"

namespace {

// A zero-length string on the wire leaves the destination as it was, so
// decoders start from new objects.
void WriteBytes(CMmByteStream& s, const void* p, std::uint32_t n) {
  if (n != 0) s.Write(p, n);
}

// A u16-length string from a borrowed pointer; a length without bytes
// fails the write rather than reading from null.
void WriteSpan(CMmByteStream& s, const std::uint8_t* p, std::uint16_t n) {
  // A length of 0 with a null pointer is accepted and writes an empty string.
  if (n != 0 && p == nullptr) {
    MmFailWrite(s);
    return;
  }
  s.WriteString(reinterpret_cast<const char*>(p), n);
}

// Opens the stream, runs the field code and turns the final stream state into the result. The
// field code needs no check after each field, because a stream that has failed stays failed.
template <class F>
CmResult WithStream(CCmMessageBlock& mb, F&& f) {
  CMmByteStream s(mb);
  f(s);
  return MmStreamResult(s.IsGood());
}

// The payload of a data PDU: a u16 length that must equal the bytes left,
// then the bytes. The payload string must be empty (a new object).
CmResult ReadCountedPayload(CMmByteStream& s, CCmMessageBlock& mb, std::uint16_t& len, CCmString& data,
                            const char* assertion) {
  // Stream and block share one read position: after this read the block's length is exactly what
  // lies behind the length field.
  s >> len;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The payload has to be the last thing in the block. A length of 10 with 12 bytes left is
  // refused, just as one with 8 left is.
  if (len != mb.GetTopLevelLength()) {
    MsAssertFailed(__FILE__, __LINE__, assertion);
    return CM_RESULT_FAILURE;
  }
  if (len == 0) return CM_RESULT_OK;
  // One copy straight from the block: the length was checked against the
  // bytes there.
  const std::uint8_t* p = mb.GetTopLevelReadPtr();
  if (p == nullptr) return CM_RESULT_FAILURE;
  // Into the string itself: moving a temporary in reloaded its length and
  // room in one load just after they were stored apart.
  data.assign(reinterpret_cast<const char*>(p), len);
  // The copy went around the stream, so the position has to be moved by hand; otherwise the block
  // would still show the payload as unread.
  mb.AdvanceTopLevelReadPtr(len);
  return CM_RESULT_OK;
}

// Big-endian fields of a header already read in one piece.
struct BigEndian {
  // There is no bounds check here: the caller must have read enough bytes into the array first.
  // Each call moves p, so the calls have to stand in wire order, each in its own statement. Bytes
  // 0x13 0x88 give 5000.
  const std::uint8_t* p;
  std::uint8_t U8() { return *p++; }
  std::uint16_t U16() {
    const auto v = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    p += 2;
    return v;
  }
  std::uint32_t U32() {
    // Each byte is widened before the shift; as an int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    const std::uint32_t v = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    p += 4;
    return v;
  }
};

// The payload to send: the borrowed pointer when set, else the string.
void WriteCountedPayload(CMmByteStream& s, const std::uint8_t* p, std::uint16_t len, const CCmString& data) {
  // The pointer decides, not the length: when it is null, len is ignored and the string's own size
  // is sent.
  if (p != nullptr) {
    s << len;
    WriteBytes(s, p, len);
    return;
  }
  // Fails instead of cutting the size to 16 bits, where 65536 bytes would be announced as 0.
  if (data.size() > 0xFFFF) {
    MmFailWrite(s);
    return;
  }
  s << static_cast<std::uint16_t>(data.size());
  WriteBytes(s, data.data(), static_cast<std::uint32_t>(data.size()));
}

}  // namespace

CMmSessionPDUBase::~CMmSessionPDUBase() = default;

// Nested records ---------------------------------------------------------------

CmResult IntelNetFeedInfo::Decode(CCmMessageBlock& mb) {
  // Message code that already has a stream calls the stream overload instead; these wrappers serve
  // callers that have only the block.
  return WithStream(mb, [&](CMmByteStream& s) { Decode(s); });
}
CmResult IntelNetFeedInfo::Encode(CCmMessageBlock& mb) const {
  return WithStream(mb, [&](CMmByteStream& s) { Encode(s); });
}
CmResult StMmRevedInfo::Encode(CCmMessageBlock& mb) const {
  return WithStream(mb, [&](CMmByteStream& s) { Encode(s); });
}
CmResult StMmRevedInfo::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { Decode(s); });
}

// Session, channel and role ----------------------------------------------------

CMmSessionJoinFields& CMmSessionJoinFields::operator=(const CMmSessionJoinFields& o) {
  if (this == &o) return *this;
  m_byEncryptType = o.m_byEncryptType;
  m_bySessionType = o.m_bySessionType;
  m_wSequence = o.m_wSequence;
  m_wTicketLen = o.m_wTicketLen;
  m_dwJoinTag = o.m_dwJoinTag;
  m_dwUserInfoFlag = o.m_dwUserInfoFlag;
  m_wUserInfoLen = o.m_wUserInfoLen;
  m_strTicket = o.m_strTicket;
  m_strUserInfo = o.m_strUserInfo;
  // Each pointer either borrows outside memory or points into the object's own string, as after
  // Decode. In the second case it is moved to this object's string, since the source's bytes go
  // away with the source. A borrowed pointer is copied as it is, and its memory has to outlive
  // both objects.
  const auto* ownTicket = reinterpret_cast<const std::uint8_t*>(o.m_strTicket.data());
  const auto* ownUser = reinterpret_cast<const std::uint8_t*>(o.m_strUserInfo.data());
  m_pTicket = o.m_pTicket == ownTicket ? reinterpret_cast<const std::uint8_t*>(m_strTicket.data()) : o.m_pTicket;
  m_pUserInfo = o.m_pUserInfo == ownUser ? reinterpret_cast<const std::uint8_t*>(m_strUserInfo.data()) : o.m_pUserInfo;
  return *this;
}

void CMmSessionJoinFields::Encode(CMmByteStream& s) {
  s << m_byEncryptType << m_bySessionType << m_wSequence;
  WriteSpan(s, m_pTicket, m_wTicketLen);
  s << m_dwJoinTag;
  // The pointer decides whether user information is sent, and the flag is set to match. A pointer
  // with a length of 0 still sends flag 1 and an empty string.
  if (m_pUserInfo != nullptr) {
    m_dwUserInfoFlag = 1;
    s << m_dwUserInfoFlag;
    WriteSpan(s, m_pUserInfo, m_wUserInfoLen);
  } else {
    m_dwUserInfoFlag = 0;
    s << m_dwUserInfoFlag;
  }
}

void CMmSessionJoinFields::Decode(CMmByteStream& s) {
  s >> m_byEncryptType >> m_bySessionType >> m_wSequence >> m_strTicket >> m_dwJoinTag >> m_dwUserInfoFlag;
  // Pointing at the owned string makes a decoded object ready for Encode without further setup.
  m_pTicket = reinterpret_cast<const std::uint8_t*>(m_strTicket.data());
  m_wTicketLen = static_cast<std::uint16_t>(m_strTicket.size());
  // The stream is checked as well, because after a failed read the flag may still hold a 1 from
  // earlier.
  if (m_dwUserInfoFlag == 1 && s.IsGood()) {
    s >> m_strUserInfo;
    m_pUserInfo = reinterpret_cast<const std::uint8_t*>(m_strUserInfo.data());
    m_wUserInfoLen = static_cast<std::uint16_t>(m_strUserInfo.size());
  }
}

// The join fields are the same in both join requests; CMmCommPduJoinSessRequest only puts its
// version and feature fields ahead of them.
CmResult CMmSessionJoinPDURequest::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_Join.Encode(s);
  });
}

CmResult CMmSessionJoinPDURequest::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { m_Join.Decode(s); });
}

CmResult CMmCommPduJoinSessRequest::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_dwRequiredVersion << m_dwClientVersion << m_dwFeatures;
    // The reserved information sits in the middle of the message, so it has to go through the same
    // stream, before the two extra bytes.
    m_ResvInfo.Encode(s);
    s << m_byExtra1 << m_byExtra2;
    m_Join.Encode(s);
  });
}

CmResult CMmCommPduJoinSessRequest::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwRequiredVersion >> m_dwClientVersion >> m_dwFeatures;
    m_ResvInfo.Decode(s);
    s >> m_byExtra1 >> m_byExtra2;
    m_Join.Decode(s);
  });
}

CmResult CMmSessionLeavePDU::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    s << m_dwValue << m_dwReason;
  });
}

CmResult CMmSessionLeavePDU::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    s >> m_dwValue >> m_dwReason;
  });
}

// The result comes first, ahead of the session ID, and the base's m_dwReason is not sent. The
// layout is thus not the base message with something added, and the base's Encode cannot be
// reused.
CmResult CMmSessionLeavePDUResponse::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << CMmSessionLeavePDU::m_byType << m_dwResult;
    m_SessionID.Encode(s);
    s << m_dwValue;
  });
}

CmResult CMmSessionLeavePDUResponse::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwResult;
    m_SessionID.Decode(s);
    s >> m_dwValue;
  });
}

// The part shared by the join and leave messages, without a type byte. Derived messages put their
// own fields in front of it or behind it.
void CMmChannelJoinAndLeavePDU::Encode(CMmByteStream& s) const {
  m_SessionID.Encode(s);
  m_ChannelID.Encode(s);
  m_UserID.Encode(s);
  s << m_dwConfValue;
}

void CMmChannelJoinAndLeavePDU::Decode(CMmByteStream& s) {
  m_SessionID.Decode(s);
  m_ChannelID.Decode(s);
  m_UserID.Decode(s);
  s >> m_dwConfValue;
}

CmResult CMmChannelJoinAndLeavePDU::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    Encode(s);
  });
}

CmResult CMmChannelJoinAndLeavePDU::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { Decode(s); });
}

CmResult CMmChannelJoinPDURequest::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    // The qualified name is needed: the block overload declared in this class hides the base's
    // stream overload.
    CMmChannelJoinAndLeavePDU::Encode(s);
    // Goes through a signed 32-bit type so that the sign is kept: -1 is sent as 0xFFFFFFFF, and
    // Decode's cast back to a signed char gives -1 again.
    s << static_cast<std::uint32_t>(static_cast<std::int32_t>(m_cJoinOption));
  });
}

CmResult CMmChannelJoinPDURequest::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    CMmChannelJoinAndLeavePDU::Decode(s);
    std::uint32_t option = 0;
    s >> option;
    m_cJoinOption = static_cast<signed char>(option);
  });
}

CmResult CMmChannelLeavePDURequest::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    CMmChannelJoinAndLeavePDU::Encode(s);
    s << m_dwReason;
  });
}

CmResult CMmChannelLeavePDURequest::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    CMmChannelJoinAndLeavePDU::Decode(s);
    s >> m_dwReason;
  });
}

CmResult CMmChannelJoinPDUResponse::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    // The result stands between the type byte and the shared fields, whereas the two requests put
    // their extra field at the end.
    s << CMmChannelJoinAndLeavePDU::m_byType << m_dwResult;
    CMmChannelJoinAndLeavePDU::Encode(s);
  });
}

CmResult CMmChannelJoinPDUResponse::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwResult;
    CMmChannelJoinAndLeavePDU::Decode(s);
  });
}

CmResult CMmChangeRolePDU::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    m_TargetUser.Encode(s);
    s << m_dwValue << m_dwRole;
  });
}

CmResult CMmChangeRolePDU::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    m_TargetUser.Decode(s);
    s >> m_dwValue >> m_dwRole;
  });
}

CmResult CMmSessionJoinPDUResponse::Decode(CCmMessageBlock& mb, signed char withServerVersion) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwResult;
    m_SessionID.Decode(s);
    m_UserID.Decode(s);
    s >> m_byUnused >> m_dwConfID >> m_wUdpPort >> m_dwJoinTag;
    // The version is optional even when it is asked for: with fewer than 4 bytes left it is
    // skipped, the message still decodes, and m_dwServerVersion keeps its earlier value. The
    // length is read after the fields before it, so it counts only what is left.
    if (withServerVersion != 0 && s.IsGood() && mb.GetTopLevelLength() >= 4) s >> m_dwServerVersion;
  });
}

CmResult CMmSessionJoinPDUResponse::Encode(CCmMessageBlock& mb, signed char withServerVersion) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_dwResult;
    m_SessionID.Encode(s);
    m_UserID.Encode(s);
    s << m_byUnused << m_dwConfID << m_wUdpPort << m_dwJoinTag;
    // Sender and receiver have to agree on withServerVersion only in one direction: a receiver
    // that passes 0 leaves the version unread at the end.
    if (withServerVersion != 0) s << m_dwServerVersion;
  });
}

// Differs from CMmSessionJoinPDUResponse in the conference ID, which is a string here instead of a
// 32-bit number; the bytes behind it therefore have no fixed offset.
CmResult CMmSessionJoinPDUResponseV2::Decode(CCmMessageBlock& mb, signed char withServerVersion) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwResult;
    m_SessionID.Decode(s);
    m_UserID.Decode(s);
    s >> m_byUnused >> m_strConfID >> m_wUdpPort >> m_dwJoinTag;
    if (withServerVersion != 0 && s.IsGood() && mb.GetTopLevelLength() >= 4) s >> m_dwServerVersion;
  });
}

CmResult CMmSessionJoinPDUResponseV2::Encode(CCmMessageBlock& mb, signed char withServerVersion) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_dwResult;
    m_SessionID.Encode(s);
    m_UserID.Encode(s);
    s << m_byUnused << m_strConfID << m_wUdpPort << m_dwJoinTag;
    if (withServerVersion != 0) s << m_dwServerVersion;
  });
}

CmResult CMmSessionStatusPUDResponse::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    s << m_dwValue << m_byStatus;
  });
}

CmResult CMmSessionStatusPUDResponse::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    s >> m_dwValue >> m_byStatus;
  });
}

// The array is deleted only when this object allocated it. An array set from outside for sending
// stays with its owner.
CMmChannelChangePDUResponse::~CMmChannelChangePDUResponse() {
  if (m_bOwnEntries) delete[] m_pChannels;
}

CmResult CMmChannelChangePDUResponse::Decode(CCmMessageBlock& mb) {
  m_bOwnEntries = true;
  CMmByteStream s(mb);
  m_SessionID.Decode(s);
  s >> m_dwValue >> m_byChangeType >> m_dwCount;
  // Checked before the count is used, since a failed read may leave an old value in it.
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The count is bounded by what the bytes left can hold before anything
  // is allocated.
  if (m_dwCount > mb.GetTopLevelLength() / kMmChannelInfoMinLength) {
    MS_ERROR_TRACE("CMmChannelChangePDUResponse::Decode, count " << m_dwCount << " over " << mb.GetTopLevelLength()
                                                                 << " bytes");
    return CM_RESULT_FAILURE;
  }
  delete[] m_pChannels;
  // Cleared at once, so that the return for a count of 0 does not leave a deleted array for the
  // destructor.
  m_pChannels = nullptr;
  if (m_dwCount == 0) return CM_RESULT_OK;
  m_pChannels = new (std::nothrow) CMmChannelInfo[m_dwCount];
  if (m_pChannels == nullptr) return CM_RESULT_FAILURE;
  for (std::uint32_t i = 0; i < m_dwCount; ++i)
    if (m_pChannels[i].Decode(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  return CM_RESULT_OK;
}

CmResult CMmChannelChangePDUResponse::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType;
  m_SessionID.Encode(s);
  s << m_dwValue << m_byChangeType << m_dwCount;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The entries come from an array set from outside or left by Decode. A count without an array is
  // refused before the loop would go through a null pointer.
  if (m_dwCount != 0 && m_pChannels == nullptr) return CM_RESULT_FAILURE;
  for (std::uint32_t i = 0; i < m_dwCount; ++i)
    if (m_pChannels[i].Encode(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  return CM_RESULT_OK;
}

CmResult CMmChannelSubscribePDUResponse::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    m_ChannelID.Encode(s);
    s << m_dwValue << m_dwSubscribe;
  });
}

CmResult CMmChannelSubscribePDUResponse::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    m_ChannelID.Decode(s);
    s >> m_dwValue >> m_dwSubscribe;
  });
}

CMmRosterChangePDUResponse::~CMmRosterChangePDUResponse() {
  if (m_bOwnEntries) delete[] m_pRosters;
}

// Reads the change kind ahead of the session ID, unlike the channel-change message, where the
// change type follows it. Entries use CMmRosterInfo::Decode2, so each may bring its media along.
CmResult CMmRosterChangePDUResponse::Decode2(CCmMessageBlock& mb) {
  m_bOwnEntries = true;
  CMmByteStream s(mb);
  s >> m_byChangeKind;
  m_SessionID.Decode(s);
  s >> m_dwValue >> m_dwCount;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // Dividing the bytes left avoids a product of count and entry size that could wrap in 32 bits
  // and let a huge count through. This bounds only the allocation; an entry may be longer than the
  // minimum, so each one still checks its own reads.
  if (m_dwCount > mb.GetTopLevelLength() / kMmRosterInfo2MinLength) {
    MS_ERROR_TRACE("CMmRosterChangePDUResponse::Decode2, count " << m_dwCount << " over " << mb.GetTopLevelLength()
                                                                 << " bytes");
    return CM_RESULT_FAILURE;
  }
  delete[] m_pRosters;
  m_pRosters = nullptr;
  if (m_dwCount == 0) return CM_RESULT_OK;
  m_pRosters = new (std::nothrow) CMmRosterInfo[m_dwCount];
  if (m_pRosters == nullptr) return CM_RESULT_FAILURE;
  for (std::uint32_t i = 0; i < m_dwCount; ++i)
    if (m_pRosters[i].Decode2(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  return CM_RESULT_OK;
}

// Entries are written with Encode2, to match the form that Decode2 of this class reads.
CmResult CMmRosterChangePDUResponse::Encode2(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType << m_byChangeKind;
  m_SessionID.Encode(s);
  s << m_dwValue << m_dwCount;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  if (m_dwCount != 0 && m_pRosters == nullptr) return CM_RESULT_FAILURE;
  for (std::uint32_t i = 0; i < m_dwCount; ++i)
    if (m_pRosters[i].Encode2(mb) != CM_RESULT_OK) return CM_RESULT_FAILURE;
  return CM_RESULT_OK;
}

// The detail kind selects what follows it: nothing for 0, a 32-bit number for 1, a string for 2.
// Other kinds fail, but only after the fields before them have been written, so the block is not
// usable after a failure.
CmResult CMmSessionRejectUserPDU::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType;
  m_SessionID.Encode(s);
  m_UserID.Encode(s);
  s << m_dwReason << m_byDetailKind;
  if (m_byDetailKind == 1)
    s << m_dwDetail;
  else if (m_byDetailKind == 2)
    s << m_strDetail;
  else if (m_byDetailKind != 0)
    return CM_RESULT_FAILURE;
  return MmStreamResult(s.IsGood());
}

CmResult CMmSessionRejectUserPDU::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  m_SessionID.Decode(s);
  m_UserID.Decode(s);
  s >> m_dwReason >> m_byDetailKind;
  // Without this check an old detail kind could choose the branch when the message ends early.
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  if (m_byDetailKind == 1) {
    s >> m_dwDetail;
  } else if (m_byDetailKind == 2) {
    s >> m_strDetail;
  } else if (m_byDetailKind != 0) {
    MsAssertFailed(__FILE__, __LINE__, "FALSE");
    return CM_RESULT_FAILURE;
  }
  return MmStreamResult(s.IsGood());
}

// Bind, CRC, encryption, negotiation -------------------------------------------

CmResult CMmBindDataChannelRequest::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    // The bind messages put the user ID ahead of the session ID, the reverse of the join, reject
    // and role messages. Both are the same type, so swapping them would compile without complaint.
    m_UserID.Encode(s);
    m_SessionID.Encode(s);
    s << m_dwConfID;
  });
}

CmResult CMmBindDataChannelRequest::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_UserID.Decode(s);
    m_SessionID.Decode(s);
    s >> m_dwConfID;
  });
}

// The same message as CMmBindDataChannelRequest, but with the conference ID as a string.
CmResult CMmBindDataChannelRequestV2::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_UserID.Encode(s);
    m_SessionID.Encode(s);
    s << m_strConfID;
  });
}

CmResult CMmBindDataChannelRequestV2::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_UserID.Decode(s);
    m_SessionID.Decode(s);
    s >> m_strConfID;
  });
}

CmResult CMmBindRequestEx::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType;
  m_UserID.Encode(s);
  m_SessionID.Encode(s);
  s << m_dwConfID << m_dwAppDataType << m_dwClientVersion;
  if (!s.IsGood()) {
    MS_ERROR_TRACE("CMmBindRequestEx::Encode, failed");
    return CM_RESULT_FAILURE;
  }
  // Opens a second stream on the block, behind the fields above. Decode reads the same bytes with
  // one stream, which works because the position belongs to the block.
  const CmResult r = m_ResvInfo.Encode(mb);
  if (r != CM_RESULT_OK) MS_ERROR_TRACE("CMmBindRequestEx::Encode, encode resvinfo failed");
  return r;
}

CmResult CMmBindRequestEx::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_UserID.Decode(s);
    m_SessionID.Decode(s);
    s >> m_dwConfID >> m_dwAppDataType >> m_dwClientVersion;
    m_ResvInfo.Decode(s);
  });
}

CMmBindRequestExV2::CMmBindRequestExV2(CMmSID user, CCmString const& confText, CMmSID session, unsigned int appDataType,
                                       unsigned int clientVersion, StMmRevedInfo const& reserved)
    : m_UserID(user),
      m_SessionID(session),
      m_strConfID(confText),
      m_dwAppDataType(appDataType),
      m_dwClientVersion(clientVersion),
      m_ResvInfo(reserved) {
  // Set in the body because the member comes from the base class, which an initialiser list cannot
  // name.
  m_byType = MM_SESSION_PDU_TYPE_BIND_REQUEST_EX_V2;
}

CmResult CMmBindRequestExV2::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType;
  m_UserID.Encode(s);
  m_SessionID.Encode(s);
  s << m_strConfID << m_dwAppDataType << m_dwClientVersion;
  if (!s.IsGood()) {
    MS_ERROR_TRACE("CMmBindRequestEx::Encode, failed");
    return CM_RESULT_FAILURE;
  }
  const CmResult r = m_ResvInfo.Encode(mb);
  if (r != CM_RESULT_OK) MS_ERROR_TRACE("CMmBindRequestEx::Encode, encode resvinfo failed");
  return r;
}

CmResult CMmBindRequestExV2::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_UserID.Decode(s);
    m_SessionID.Decode(s);
    s >> m_strConfID >> m_dwAppDataType >> m_dwClientVersion;
    m_ResvInfo.Decode(s);
  });
}

CmResult CMmBindDataChannelResponse::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_dwResult;
    m_ID1.Encode(s);
    m_ID2.Encode(s);
    s << m_dwValue;
  });
}

CmResult CMmBindDataChannelResponse::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_dwResult;
    m_ID1.Decode(s);
    m_ID2.Decode(s);
    s >> m_dwValue;
  });
}

CmResult CMmBindDataTptResponseNew::Encode(CCmMessageBlock& mb) {
  // The base's Encode also writes the type byte, so none is written here; the reserved information
  // simply follows the base message.
  const CmResult r = CMmBindDataChannelResponse::Encode(mb);
  if (r != CM_RESULT_OK) return r;
  return m_ResvInfo.Encode(mb);
}

CmResult CMmBindDataTptResponseNew::Decode(CCmMessageBlock& mb) {
  // On failure the reserved information is not touched, because its start is only known once the
  // base message has been read in full.
  CmResult r = CMmBindDataChannelResponse::Decode(mb);
  if (r != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmBindDataTptResponseNew::Decode, decode base failed");
    return r;
  }
  r = m_ResvInfo.Decode(mb);
  if (r != CM_RESULT_OK) MS_ERROR_TRACE("CMmBindDataTptResponseNew::Decode, decode resvinfo failed");
  return r;
}

// Request and response share one layout and differ in the members that hold the last two strings.
// An empty string on the wire leaves such a member as it was, so a reused object could show an old
// value.
CmResult CMmPduSessionDataCRCNegotiateRqst::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_wSessionType << m_dwEnable << m_wReserved << m_dataCRC_IVEn << m_dataCRC_Key;
  });
}

CmResult CMmPduSessionDataCRCNegotiateRqst::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_wSessionType >> m_dwEnable >> m_wReserved >> m_dataCRC_IVEn >> m_dataCRC_Key;
  });
}

CmResult CMmPduSessionDataCRCNegotiateRspn::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_wSessionType << m_dwEnable << m_wReserved << m_dataCRC_IVDe << m_dataCRC_keyDe;
  });
}

CmResult CMmPduSessionDataCRCNegotiateRspn::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_wSessionType >> m_dwEnable >> m_wReserved >> m_dataCRC_IVDe >> m_dataCRC_keyDe;
  });
}

// The SDP travels as one length-prefixed string behind the session type and is not looked into
// here.
CmResult CMmPduSessionMediaNegotiateRqst::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s << m_byType << m_wSessionType << m_strSdp; });
}

CmResult CMmPduSessionMediaNegotiateRqst::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s >> m_wSessionType >> m_strSdp; });
}

CmResult CMmPduSessionMediaNegotiateRspn::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s << m_byType << m_wSessionType << m_strSdp; });
}

CmResult CMmPduSessionMediaNegotiateRspn::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s >> m_wSessionType >> m_strSdp; });
}

CmResult CMmSessionServerEncryptInfoExPdu::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    // The two strings are separated by a fixed field, so m_dwValue3 has no fixed offset and can
    // only be reached by reading in order.
    s << m_dwValue1 << m_wKeyVersion << m_dwValue2 << m_strRandom << m_dwValue3 << m_strIV;
  });
}

CmResult CMmSessionServerEncryptInfoExPdu::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    s >> m_dwValue1 >> m_wKeyVersion >> m_dwValue2 >> m_strRandom >> m_dwValue3 >> m_strIV;
  });
}

IStreamDataPacket::~IStreamDataPacket() {
  // The packet owns its block, and the whole chain behind the block goes with it.
  if (m_pBlock != nullptr) m_pBlock->DestroyChained();
}

CMmSVCClientInfoCollection::CMmSVCClientInfoCollection(CMmSID id, char const* text, unsigned long length,
                                                       unsigned long value)
    : m_ID(id), m_dwValue(static_cast<std::uint32_t>(value)) {
  // The wire length is 32 bits and counts the terminating zero.
  if (text != nullptr && length != 0 && length < 0xFFFFFFFFul) {
    // The text is copied with a terminating zero, so it need not be terminated by the caller:
    // "abc" with length 3 is stored as 4 bytes, and m_dwTextLen is 4.
    m_pText = std::make_unique<char[]>(length + 1);
    std::memcpy(m_pText.get(), text, length);
    m_pText[length] = '\0';
    m_dwTextLen = static_cast<std::uint32_t>(length + 1);
  }
}

CMmSVCClientInfoCollection::~CMmSVCClientInfoCollection() = default;

bool CMmSVCClientInfoCollection::Encode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s << m_byType;
  m_ID.Encode(s);
  if (!s.IsGood()) return false;
  // The length goes out as a full 32 bits, unlike the 16-bit lengths of the string fields
  // elsewhere.
  s << m_dwTextLen;
  if (m_dwTextLen != 0 && m_pText) s.Write(m_pText.get(), m_dwTextLen);
  s << m_dwValue;
  return s.IsGood();
}

bool CMmSVCClientInfoCollection::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  m_ID.Decode(s);
  s >> m_dwTextLen;
  if (!s.IsGood()) return false;
  // The length comes from the message, so it is held against the bytes that are left before that
  // much memory is allocated.
  if (m_dwTextLen > mb.GetTopLevelLength()) return false;
  m_pText.reset();
  if (m_dwTextLen != 0) {
    m_pText = std::make_unique<char[]>(m_dwTextLen);
    s.Read(m_pText.get(), m_dwTextLen);
  }
  s >> m_dwValue;
  return s.IsGood();
}

// Application data -------------------------------------------------------------

std::uint32_t CMmAppDataSvcEngine::BadTypeLength() const {
  // An unknown data type has no layout and so no length. 0 tells the caller, since a valid message
  // always has at least its fixed fields.
  MS_ERROR_TRACE("CMmAppDataSvcEngine, GetLength, Data Type Errror, " << static_cast<unsigned>(m_byDataType));
  return 0;
}

CmResult CMmAppDataSvcEngine::Encode(CCmMessageBlock& mb) {
  // Only types 0 and 1 have a layout; type 1 adds the feed fields and the flow type, 8 bytes in
  // all.
  if (m_byDataType > 1) {
    MS_ERROR_TRACE("CMmAppDataSvcEngine, Encode, Data Type Errror, " << static_cast<unsigned>(m_byDataType));
    return CM_RESULT_FAILURE;
  }
  // Media data, per packet. With the payload borrowed and room in a lone
  // block, the fields and the payload go straight into it.
  const std::uint32_t headLen = m_byDataType == 1 ? kMediaHeadSize : 19;
  // Writing through the raw pointer has no checks of its own, so all conditions have to hold
  // first: one block without a successor, not write-locked, with room for the head and the whole
  // payload. A type 0 message with 100 payload bytes needs 119.
  if (m_pData != nullptr && mb.GetNext() == nullptr && (mb.m_Flag & CCmMessageBlock::WRITE_LOCKED) == 0 &&
      mb.GetChainedSpace() >= headLen + m_wDataLen) {
    std::uint8_t* p = WriteFields(mb.m_pWritePtr, m_byDataType, m_wFlag, m_SourceID, m_TargetID, m_byDataKind,
                                  m_SessionID, m_FeedInfo, m_byFlowType);
    p = WriteBig(p, m_wDataLen);
    // The payload may be in place already, made around.
    if (m_wDataLen != 0 && p != m_pData) std::memcpy(p, m_pData, m_wDataLen);
    // The write position moves only once everything is in place, in one step over head and
    // payload.
    mb.m_pWritePtr = p + m_wDataLen;
    return CM_RESULT_OK;
  }
  // Otherwise the fixed fields go in one write.
  std::uint8_t head[25];
  const std::uint8_t* end = WriteFields(head, m_byDataType, m_wFlag, m_SourceID, m_TargetID, m_byDataKind,
                                        m_SessionID, m_FeedInfo, m_byFlowType);
  CMmByteStream s(mb);
  // Sends only the part of the array that was filled, which is 8 bytes shorter for type 0. The
  // payload length is not in it; WriteCountedPayload adds that.
  s.Write(head, static_cast<std::uint32_t>(end - head));
  WriteCountedPayload(s, m_pData, m_wDataLen, m_recved_data);
  return MmStreamResult(s.IsGood());
}

CmResult CMmAppDataSvcEngine::Decode(CCmMessageBlock& mb) {
  // A zero-length payload would leave old bytes in the string, so an object that already holds a
  // payload is refused.
  MS_ASSERT_RETURN(m_recved_data.empty(), CM_RESULT_FAILURE);
  CMmByteStream s(mb);
  // Media data: the fixed fields in one read when they are all there; a
  // short message is read field by field, so those before its end are kept.
  if (mb.GetTopLevelLength() >= 24) {
    std::uint8_t head[24];
    // The first 16 bytes are common to both types. Only then is it known whether 8 more belong to
    // the head; for type 0 they would be the payload's length and its first bytes.
    s.Read(head, 16);
    BigEndian r{head};
    m_byDataType = r.U8();
    m_wFlag = r.U16();
    m_SourceID.m_dwSessionID = r.U32();
    m_TargetID.m_dwSessionID = r.U32();
    m_byDataKind = r.U8();
    m_SessionID.m_dwSessionID = r.U32();
    if (m_byDataType == 1) {
      s.Read(head + 16, 8);
      // r goes on at head + 16, right where the second read put its bytes, so no new reader is
      // needed.
      m_FeedInfo.m_wFeedType = r.U16();
      m_FeedInfo.m_dwFeedID = r.U32();
      m_FeedInfo.m_byFeedFlag = r.U8();
      m_byFlowType = r.U8();
    }
  } else {
    s >> m_byDataType >> m_wFlag;
    m_SourceID.Decode(s);
    m_TargetID.Decode(s);
    s >> m_byDataKind;
    m_SessionID.Decode(s);
    // The stream is checked because the data type may be left over from before when the message
    // ended early.
    if (s.IsGood() && m_byDataType == 1) {
      m_FeedInfo.Decode(s);
      s >> m_byFlowType;
    }
  }
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  if (m_byDataType > 1) {
    MS_ERROR_TRACE("CMmAppDataSvcEngine, Decode, Data Type Errror, " << static_cast<unsigned>(m_byDataType));
    return CM_RESULT_FAILURE;
  }
  return ReadCountedPayload(s, mb, m_wDataLen, m_recved_data, "m_wDataLen == m_block.GetChainedLength()");
}

std::uint32_t AppMediaStreamingData::GetLength() const {
  // 27 is the type byte, the 24 bytes of fixed fields that Decode reads and the 2-byte payload
  // length. With 100 payload bytes the message has 127.
  if (m_byVersion == 0) return m_wDataLen + 27u;
  MS_ERROR_TRACE("GetLen, Error: " << static_cast<unsigned>(m_byVersion) << ", len " << 0);
  return 0;
}

CmResult AppMediaStreamingData::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_byVersion << m_byFlowType << m_wFlag;
    m_SessionID.Encode(s);
    m_SourceID.Encode(s);
    m_TargetID.Encode(s);
    s << m_byDataKind;
    m_FeedInfo.Encode(s);
    WriteCountedPayload(s, m_pData, m_wDataLen, m_recved_data);
  });
}

CmResult AppMediaStreamingData::Decode(CCmMessageBlock& mb) {
  MS_ASSERT_RETURN(m_recved_data.empty(), CM_RESULT_FAILURE);
  CMmByteStream s(mb);
  // All 24 bytes are fixed fields here, so one read is enough. A shorter message cannot be
  // complete and takes the slow path, which keeps the fields ahead of the break.
  if (mb.GetTopLevelLength() >= 24) {
    std::uint8_t head[24];
    s.Read(head, 24);
    BigEndian r{head};
    m_byVersion = r.U8();
    m_byFlowType = r.U8();
    m_wFlag = r.U16();
    m_SessionID.m_dwSessionID = r.U32();
    m_SourceID.m_dwSessionID = r.U32();
    m_TargetID.m_dwSessionID = r.U32();
    m_byDataKind = r.U8();
    m_FeedInfo.m_wFeedType = r.U16();
    m_FeedInfo.m_dwFeedID = r.U32();
    m_FeedInfo.m_byFeedFlag = r.U8();
  } else {
    s >> m_byVersion >> m_byFlowType >> m_wFlag;
    m_SessionID.Decode(s);
    m_SourceID.Decode(s);
    m_TargetID.Decode(s);
    s >> m_byDataKind;
    m_FeedInfo.Decode(s);
  }
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The length check inside also means that nothing may follow the payload in the block.
  return ReadCountedPayload(s, mb, m_wDataLen, m_recved_data, "m_wDataLen == msg_block.GetChainedLength()");
}

// Builds the form that GetPacket takes apart: a 4-byte big-endian length, then the bytes. A packet
// of 300 bytes gets the prefix 00 00 01 2C.
void MmAppendLengthPrefixed(CCmString& area, const CCmString& packet) {
  const auto n = static_cast<std::uint32_t>(packet.size());
  const char len[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
  area.append(len, 4);
  area.append(packet);
}

CmResult CMmVOIPDataCombinedPDUT27::Encode(CCmMessageBlock& mb) {
  // The marker shares the byte with the packet count, in its top bit: 3 packets with the marker
  // set are sent as 0x83. The member itself is changed, not just the byte on the wire.
  if (m_byMarker != 0) packet_num |= 0x80;
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << packet_num;
    m_ChannelID.Encode(s);
    s << m_byReserved << m_wFlag << m_wValue2 << m_wValue3 << m_wValue4 << m_dwValue;
    WriteBytes(s, m_strPacketArea.data(), static_cast<std::uint32_t>(m_strPacketArea.size()));
  });
}

CmResult CMmVOIPDataCombinedPDUT27::Decode(CCmMessageBlock& mb) {
  CMmByteStream s(mb);
  s >> packet_num;
  m_ChannelID.Decode(s);
  s >> m_byReserved >> m_wFlag >> m_wValue2 >> m_wValue3 >> m_wValue4 >> m_dwValue;
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The packet area has no length field of its own; it is whatever is left in the block.
  const std::uint32_t dwChanLen = mb.GetTopLevelLength();
  if (dwChanLen <= 4) {
    MS_ERROR_TRACE("CMmVOIPDataCombinedPDUT27, Decode Error, dwChanLen = " << dwChanLen);
    return CM_RESULT_FAILURE;
  }
  m_strPacketArea.resize(dwChanLen);
  s.Read(m_strPacketArea.data(), dwChanLen);
  // GetPacket starts four bytes into the area, which is why an area of 4 bytes or fewer was
  // refused above.
  m_dwIndex = 4;
  return MmStreamResult(s.IsGood());
}

// Hands out one packet for each call and moves m_dwIndex behind it, so packets come in area order.
// On failure neither packet nor remaining is written. In an area of 308 bytes with the index at 4,
// a length of 300 moves the index to 8, fits exactly and ends at 308.
CmResult CMmVOIPDataCombinedPDUT27::GetPacket(CCmString& packet, unsigned char* remaining) {
  if (packet_num == 0) {
    MS_ERROR_TRACE("CMmVOIPDataCombinedPDUT27, GetPacket, packet_num=0"
                   << ", index=" << m_dwIndex);
    return CM_RESULT_FAILURE;
  }
  m_dwPacketLen = 0;
  // Sums in 64 bits, so neither the index nor a huge length wraps past the
  // area.
  const std::uint64_t area = m_strPacketArea.size();
  if (std::uint64_t{m_dwIndex} + 4 > area) {
    MS_ERROR_TRACE("CMmVOIPDataCombinedPDUT27, GetPacket, m_dwIndex = " << m_dwIndex << ", packet_num = "
                                                                        << static_cast<unsigned>(packet_num));
    return CM_RESULT_FAILURE;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(m_strPacketArea.data()) + m_dwIndex;
  const std::uint32_t len = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  m_dwIndex += 4;
  m_dwPacketLen = len;
  // The check before it ensures that the index is not past the area, so the subtraction cannot
  // wrap.
  if (len > area - m_dwIndex) {
    MS_ERROR_TRACE("CMmVOIPDataCombinedPDUT27, GetPacket, m_dwIndex = "
                   << m_dwIndex << ", packet len = " << len << ", packet num = " << static_cast<unsigned>(packet_num));
    return CM_RESULT_FAILURE;
  }
  packet.assign(m_strPacketArea.data() + m_dwIndex, len);
  // Counted down only after the packet was copied; at 0 further calls fail.
  --packet_num;
  if (remaining != nullptr) *remaining = packet_num;
  m_dwIndex += len;
  return CM_RESULT_OK;
}

CmResult CMmAppDataPduT27::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_byFirst << m_dwValue;
    m_SourceID.Encode(s);
    s << m_byA << m_byB << m_wValue << m_wFlag << m_wValue2 << m_dwValue2;
    m_SessionID.Encode(s);
    // The data is the last field but goes as an ordinary string, so bytes behind it are not
    // refused, unlike in the messages that use ReadCountedPayload.
    s << m_Data;
  });
}

CmResult CMmAppDataPduT27::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_byFirst >> m_dwValue;
    m_SourceID.Decode(s);
    s >> m_byA >> m_byB >> m_wValue >> m_wFlag >> m_wValue2 >> m_dwValue2;
    m_SessionID.Decode(s);
    s >> m_Data;
  });
}

CmResult CMmApplicationCommandPDUQVX2::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_byCommand;
    m_TargetID.Encode(s);
    s << m_dwValue << m_wValue;
    // A borrowed payload wins over the string. Both branches produce the same bytes for the same
    // data, so Decode need not know which was used.
    if (m_pData != nullptr)
      WriteSpan(s, m_pData, m_wDataLen);
    else
      s << m_Data;
    m_SessionID.Encode(s);
  });
}

CmResult CMmApplicationCommandPDUQVX2::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_byCommand;
    m_TargetID.Decode(s);
    // The session ID follows the data, so the data cannot be checked against the end of the block
    // and is read as a string.
    s >> m_dwValue >> m_wValue >> m_Data;
    m_wDataLen = static_cast<std::uint16_t>(m_Data.size());
    m_SessionID.Decode(s);
  });
}

CmResult CMmApplicationDataPDUQVX2::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    s << m_Data;
  });
}

// Sends the payload with its last n bytes taken from tail, without changing m_Data. With
// m_wDataLen 100 and n 16, 84 bytes come from m_Data and 16 from tail, under a length of 100. The
// bytes have the form of the plain Encode, so the same Decode reads them. m_wDataLen has to be set
// before the call.
CmResult CMmApplicationDataPDUQVX2::Encode(CCmMessageBlock& mb, unsigned int n, unsigned char* tail) {
  // Neither part may reach past what it is taken from.
  if (n > m_wDataLen || m_wDataLen - n > m_Data.size() || (n != 0 && tail == nullptr)) return CM_RESULT_FAILURE;
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType;
    m_SessionID.Encode(s);
    s << m_wDataLen;
    WriteBytes(s, m_Data.data(), m_wDataLen - n);
    WriteBytes(s, tail, n);
  });
}

CmResult CMmApplicationDataPDUQVX2::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    m_SessionID.Decode(s);
    s >> m_Data;
    // Keeps the length in step with the data, which the tail form of Encode relies on.
    m_wDataLen = static_cast<std::uint16_t>(m_Data.size());
  });
}

CmResult CMmPduRoomlkVideoData::Encode(CCmMessageBlock& mb) {
  // Refused before anything is written, so the block is unchanged on this failure.
  if (proce_flag > 1) return CM_RESULT_FAILURE;
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << proce_flag;
    m_SessionID.Encode(s);
    m_SourceID.Encode(s);
    s << m_byA << m_byB << m_wValue1 << m_wValue2 << m_dwValue;
    m_ThirdID.Encode(s);
    if (proce_flag == 1) s << m_byFlag;
    // There is no borrowed payload in this message: the null pointer makes the string's own size
    // count, and m_wDataLen plays no part in sending.
    WriteCountedPayload(s, nullptr, 0, m_Data);
  });
}

CmResult CMmPduRoomlkVideoData::Decode(CCmMessageBlock& mb) {
  MS_ASSERT_RETURN(m_Data.empty(), CM_RESULT_FAILURE);
  CMmByteStream s(mb);
  s >> proce_flag;
  m_SessionID.Decode(s);
  m_SourceID.Decode(s);
  s >> m_byA >> m_byB >> m_wValue1 >> m_wValue2 >> m_dwValue;
  m_ThirdID.Decode(s);
  if (!s.IsGood()) return CM_RESULT_FAILURE;
  // The extra byte exists only for 1. Reading it for 0 would take the first byte of the payload
  // length.
  if (proce_flag == 1) {
    s >> m_byFlag;
  } else if (proce_flag != 0) {
    MS_ERROR_TRACE("CMmPduRoomlkVideoData::Decode, proce_flag: " << static_cast<unsigned>(proce_flag));
    return CM_RESULT_FAILURE;
  }
  return ReadCountedPayload(s, mb, m_wDataLen, m_Data, "m_wDataLen == m_block.GetChainedLength()");
}

// QoS, status, reports ---------------------------------------------------------

CmResult CMmRecvStausRptPDU::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_byFirst;
    m_ID1.Encode(s);
    m_ID2.Encode(s);
    m_ID3.Encode(s);
    s << m_Report.dwUserID;
    // The count of values is not sent: the array's size is part of the wire format, so changing it
    // breaks the exchange with the other side.
    for (auto v : m_Report.wValues) s << v;
  });
}

CmResult CMmRecvStausRptPDU::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s >> m_byFirst;
    m_ID1.Decode(s);
    m_ID2.Decode(s);
    m_ID3.Decode(s);
    s >> m_Report.dwUserID;
    // By reference, so that the values reach the report and not a copy.
    for (auto& v : m_Report.wValues) s >> v;
  });
}

CmResult CMmPerfReptPDU::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s << m_byType << m_Report.wValue1 << m_Report.wValue2; });
}

CmResult CMmPerfReptPDU::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s >> m_Report.wValue1 >> m_Report.wValue2; });
}

CmResult CMmQosDownLinkReportPdu::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    s << m_byType << m_byVersion;
    for (int i = 0; i < 5; ++i) s << m_dwValues[i];
    // The version decides about the tail: five values always, one byte and two more values for
    // version 1 only.
    if (m_byVersion == 1) s << m_byExtra << m_dwValues[5] << m_dwValues[6];
  });
}

CmResult CMmQosDownLinkReportPdu::Decode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) {
    // Read first because it decides whether the tail is read. For versions other than 1 any bytes
    // behind the five values stay unread in the block, and the message still decodes.
    s >> m_byVersion;
    for (int i = 0; i < 5; ++i) s >> m_dwValues[i];
    if (m_byVersion == 1) s >> m_byExtra >> m_dwValues[5] >> m_dwValues[6];
  });
}

CmResult CMmQosControlPdu::Encode(CCmMessageBlock& mb) {
  return WithStream(mb, [&](CMmByteStream& s) { s << m_byType << m_byFirst << m_dwAppType << m_strText; });
}

CmResult CMmQosControlPdu::Decode(CCmMessageBlock& mb) {
  // An empty text on the wire leaves m_strText as it was, so a new object is needed for each
  // message.
  return WithStream(mb, [&](CMmByteStream& s) { s >> m_byFirst >> m_dwAppType >> m_strText; });
}
