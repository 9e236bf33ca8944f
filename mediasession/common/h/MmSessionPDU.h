// The session PDUs between the client and the media conference server,
// which recordings also keep. Each PDU is one type byte and a body of
// big-endian numbers and u16-length strings. Encode writes the type byte
// and the body; Decode reads the body from the block's read position (the
// dispatcher has taken the type byte). Both answer CM_RESULT_OK, or
// CM_RESULT_FAILURE when the block has no room, runs short, or a field is
// refused. A nested record that fails fails the PDU around it. Decoders
// start from new objects: a zero-length string leaves a field as it was.
#pragma once

#include <cstdint>

#include "mediasession/common/h/MmSessionApiDefines.h"

// Bit of a PDU's flag word that marks its payload enciphered.
constexpr std::uint16_t MM_PDU_FLAG_ENCRYPTED = 0x0100;

enum : std::uint8_t {
  MM_SESSION_PDU_TYPE_JOIN_SESSION_RQST = 10,
  MM_SESSION_PDU_TYPE_JOIN_SESSION_RSPN = 12,
  MM_SESSION_PDU_TYPE_LEAVE_SESSION_RQST = 13,
  MM_SESSION_PDU_TYPE_LEAVE_SESSION_RSPN = 14,
  MM_SESSION_PDU_TYPE_JOIN_CHANNEL_RQST = 15,
  MM_SESSION_PDU_TYPE_JOIN_CHANNEL_RSPN = 16,
  MM_SESSION_PDU_TYPE_LEAVE_CHANNEL_RQST = 17,
  MM_SESSION_PDU_TYPE_LEAVE_CHANNEL_RSPN = 18,
  MM_SESSION_PDU_TYPE_CHANGE_ROLE_RQST = 19,
  MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RQST = 21,
  MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RSPN = 22,
  MM_SESSION_PDU_TYPE_CHANNEL_CHANGED = 23,
  MM_SESSION_PDU_TYPE_CHANNEL_SUBSCRIBE = 24,
  MM_SESSION_PDU_TYPE_ROSTER_CHANGED = 25,
  MM_SESSION_PDU_TYPE_SESSION_STATUS = 26,
  MM_SESSION_PDU_TYPE_APP_DATA_QVX2 = 39,
  MM_SESSION_PDU_TYPE_JOIN_SESSION_QVX2_PLAY = 49,
  MM_SESSION_PDU_TYPE_APP_COMMAND_QVX2 = 51,
  MM_SESSION_PDU_TYPE_PERF_REPT = 68,
  MM_SESSION_PDU_TYPE_REJECT_USER = 69,
  MM_SESSION_PDU_TYPE_RECV_STATUS_RPT = 70,
  MM_SESSION_PDU_TYPE_CLIENT_INFO = 70,
  MM_SESSION_PDU_TYPE_APP_DATA_T27 = 71,
  MM_SESSION_PDU_TYPE_VOIP_COMBINED_T27 = 72,
  MM_SESSION_PDU_TYPE_APP_COMMAND_T27 = 76,
  MM_SESSION_PDU_TYPE_SVC_ENGINE_DATA = 80,
  MM_SESSION_PDU_TYPE_SERVER_ENCRYPT_INFO = 81,
  MM_SESSION_PDU_TYPE_JOIN_SESSION_RSPN_V2 = 195,
  MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RQST_V2 = 196,
  MM_SESSION_PDU_TYPE_ROOMLK_VIDEO_DATA = 201,
  MM_SESSION_PDU_TYPE_STD_JOIN_SESSION_RQST = 206,
  MM_SESSION_PDU_TYPE_MEDIA_STREAMING_DATA = 209,
  MM_SESSION_PDU_TYPE_BIND_REQUEST_EX = 210,
  MM_SESSION_PDU_DOWNLINK_REPT_NETSTATUE = 212,
  MM_SESSION_PDU_TYPE_QOS_CONTROL = 213,
  MM_SESSION_PDU_TYPE_BIND_RESPONSE_NEW = 215,
  MM_SESSION_PDU_TYPE_BIND_REQUEST_EX_V2 = 216,
  MM_SESSION_PDU_TYPE_DATA_CRC_NEGOTIATE_RQST = 220,
  MM_SESSION_PDU_TYPE_DATA_CRC_NEGOTIATE_RSPN = 221,
  MM_SESSION_PDU_TYPE_MEDIA_NEGOTIATE_RQST = 252,
  MM_SESSION_PDU_TYPE_MEDIA_NEGOTIATE_RSPN = 253,
};

class QVX_EXPORT CMmSessionPDUBase {
 public:
  CMmSessionPDUBase() = default;
  virtual ~CMmSessionPDUBase();
  std::uint8_t m_byType = 10;
};

class QVX_EXPORT CMmSessionPDUResponse : public CMmSessionPDUBase {
 public:
  std::uint32_t m_dwResult = 0;
};

// Nested records -----------------------------------------------------------

class QVX_EXPORT IntelNetFeedInfo {
 public:
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  void Decode(CMmByteStream& s) { s >> m_wFeedType >> m_dwFeedID >> m_byFeedFlag; }
  void Encode(CMmByteStream& s) const { s << m_wFeedType << m_dwFeedID << m_byFeedFlag; }

  std::uint16_t m_wFeedType = 0;
  std::uint32_t m_dwFeedID = 0;
  std::uint8_t m_byFeedFlag = 0;
};

// Reserved information: two numbers and two texts.
class QVX_EXPORT StMmRevedInfo {
 public:
  CmResult Encode(CCmMessageBlock& mb) const;
  CmResult Decode(CCmMessageBlock& mb);
  void Encode(CMmByteStream& s) const { s << m_dwValue1 << m_dwValue2 << m_strText1 << m_strText2; }
  void Decode(CMmByteStream& s) { s >> m_dwValue1 >> m_dwValue2 >> m_strText1 >> m_strText2; }
  std::uint32_t GetLength() const {
    return 12 + static_cast<std::uint32_t>(m_strText1.size()) + static_cast<std::uint32_t>(m_strText2.size());
  }

  std::uint32_t m_dwValue1 = 0;
  std::uint32_t m_dwValue2 = 0;
  CCmString m_strText1;
  CCmString m_strText2;
};

// Session, channel and role ------------------------------------------------

// The fields every join form sends, from the encryption type on.
class QVX_EXPORT CMmSessionJoinFields {
 public:
  CMmSessionJoinFields() = default;
  // A copy's pointers into decoded text point into its own copies of it.
  CMmSessionJoinFields(const CMmSessionJoinFields& o) { *this = o; }
  CMmSessionJoinFields& operator=(const CMmSessionJoinFields& o);

  // Sets the flag from whether user information is given.
  void Encode(CMmByteStream& s);
  void Decode(CMmByteStream& s);
  std::uint32_t GetLength() const { return 14u + m_wTicketLen + (m_pUserInfo != nullptr ? 2u + m_wUserInfoLen : 0u); }

  std::uint8_t m_byEncryptType = 0;
  std::uint8_t m_bySessionType = 0;
  std::uint16_t m_wSequence = 0;
  const std::uint8_t* m_pTicket = nullptr;  // borrowed
  std::uint16_t m_wTicketLen = 0;
  std::uint32_t m_dwJoinTag = 0;
  std::uint32_t m_dwUserInfoFlag = 0;
  const std::uint8_t* m_pUserInfo = nullptr;  // borrowed
  std::uint16_t m_wUserInfoLen = 0;
  // What Decode read; the pointers above point into them after a decode.
  CCmString m_strTicket;
  CCmString m_strUserInfo;
};

class QVX_EXPORT CMmSessionJoinPDURequest : public CMmSessionPDUBase {
 public:
  CMmSessionJoinPDURequest() { m_byType = MM_SESSION_PDU_TYPE_JOIN_SESSION_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  std::uint32_t GetLength() const { return 1 + m_Join.GetLength(); }

  CMmSessionJoinFields m_Join;
  CCmString m_strUnsent1;
  CCmString m_strUnsent2;
};

class QVX_EXPORT CMmSessionJoinPDURequestQVX2Play : public CMmSessionJoinPDURequest {
 public:
  CMmSessionJoinPDURequestQVX2Play() { m_byType = MM_SESSION_PDU_TYPE_JOIN_SESSION_QVX2_PLAY; }
};

class QVX_EXPORT CMmCommPduJoinSessRequest : public CMmSessionPDUBase {
 public:
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  std::uint32_t GetLength() const { return 1 + 12 + m_ResvInfo.GetLength() + 2 + m_Join.GetLength(); }

  std::uint32_t m_dwRequiredVersion = 0;
  std::uint32_t m_dwClientVersion = 0;
  std::uint32_t m_dwFeatures = 0;
  StMmRevedInfo m_ResvInfo;
  // 0 and 0 for a normal join; a breakout join fills them.
  std::uint8_t m_byExtra1 = 0;
  std::uint8_t m_byExtra2 = 0;
  CMmSessionJoinFields m_Join;
  CCmString m_strUnsent1;
  CCmString m_strUnsent2;
};

class QVX_EXPORT CMmCommPduStdJoinSessRequest : public CMmCommPduJoinSessRequest {
 public:
  CMmCommPduStdJoinSessRequest() { m_byType = MM_SESSION_PDU_TYPE_STD_JOIN_SESSION_RQST; }
};

class QVX_EXPORT CMmSessionLeavePDU : public CMmSessionPDUBase {
 public:
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  std::uint32_t m_dwValue = 0;
  std::uint32_t m_dwReason = 0;
};

class QVX_EXPORT CMmSessionLeavePDURequest : public CMmSessionLeavePDU {
 public:
  CMmSessionLeavePDURequest() { m_byType = MM_SESSION_PDU_TYPE_LEAVE_SESSION_RQST; }
};

// Result code, session id, value.
class QVX_EXPORT CMmSessionLeavePDUResponse : public CMmSessionLeavePDU, public CMmSessionPDUResponse {
 public:
  CMmSessionLeavePDUResponse() {
    CMmSessionLeavePDU::m_byType = MM_SESSION_PDU_TYPE_LEAVE_SESSION_RSPN;
    CMmSessionPDUResponse::m_byType = MM_SESSION_PDU_TYPE_LEAVE_SESSION_RSPN;
  }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
};

class QVX_EXPORT CMmChannelJoinAndLeavePDU : public CMmSessionPDUBase {
 public:
  // The type byte and the four shared fields.
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  void Encode(CMmByteStream& s) const;
  void Decode(CMmByteStream& s);

  CMmSID m_SessionID;
  CMmSID m_ChannelID;
  CMmSID m_UserID;
  std::uint32_t m_dwConfValue = 0;
};

class QVX_EXPORT CMmChannelJoinPDURequest : public CMmChannelJoinAndLeavePDU {
 public:
  CMmChannelJoinPDURequest() { m_byType = MM_SESSION_PDU_TYPE_JOIN_CHANNEL_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  signed char m_cJoinOption = 0;  // sent sign-extended to 32 bits
};

class QVX_EXPORT CMmChannelLeavePDURequest : public CMmChannelJoinAndLeavePDU {
 public:
  CMmChannelLeavePDURequest() { m_byType = MM_SESSION_PDU_TYPE_LEAVE_CHANNEL_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint32_t m_dwReason = 0;
};

// Result code, then the four shared channel fields.
class QVX_EXPORT CMmChannelJoinPDUResponse : public CMmChannelJoinAndLeavePDU, public CMmSessionPDUResponse {
 public:
  CMmChannelJoinPDUResponse() {
    CMmChannelJoinAndLeavePDU::m_byType = MM_SESSION_PDU_TYPE_JOIN_CHANNEL_RSPN;
    CMmSessionPDUResponse::m_byType = MM_SESSION_PDU_TYPE_JOIN_CHANNEL_RSPN;
  }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
};

class QVX_EXPORT CMmChangeRolePDU : public CMmSessionPDUBase {
 public:
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  CMmSID m_TargetUser;
  std::uint32_t m_dwValue = 0;
  std::uint32_t m_dwRole = 0;
};

class QVX_EXPORT CMmChangeRoleRequest : public CMmChangeRolePDU {
 public:
  CMmChangeRoleRequest() { m_byType = MM_SESSION_PDU_TYPE_CHANGE_ROLE_RQST; }
};

class QVX_EXPORT CMmSessionJoinPDUResponse : public CMmSessionPDUResponse {
 public:
  CMmSessionJoinPDUResponse() { m_byType = MM_SESSION_PDU_TYPE_JOIN_SESSION_RSPN; }
  // The server version is read when withServerVersion is nonzero and 4
  // bytes are left; else it stays 0.
  CmResult Decode(CCmMessageBlock& mb, signed char withServerVersion);
  CmResult Encode(CCmMessageBlock& mb, signed char withServerVersion);

  CMmSID m_SessionID;
  CMmSID m_UserID;
  std::uint8_t m_byUnused = 0;
  std::uint32_t m_dwConfID = 0;
  std::uint16_t m_wUdpPort = 0;
  std::uint32_t m_dwJoinTag = 0;
  std::uint32_t m_dwServerVersion = 0;
};

class QVX_EXPORT CMmSessionJoinPDUResponseV2 : public CMmSessionPDUResponse {
 public:
  CMmSessionJoinPDUResponseV2() { m_byType = MM_SESSION_PDU_TYPE_JOIN_SESSION_RSPN_V2; }
  CmResult Decode(CCmMessageBlock& mb, signed char withServerVersion);
  CmResult Encode(CCmMessageBlock& mb, signed char withServerVersion);

  CMmSID m_SessionID;
  CMmSID m_UserID;
  std::uint8_t m_byUnused = 0;
  CCmString m_strConfID;
  std::uint16_t m_wUdpPort = 0;
  std::uint32_t m_dwJoinTag = 0;
  std::uint32_t m_dwServerVersion = 0;
};

class QVX_EXPORT CMmSessionStatusPUDResponse : public CMmSessionPDUBase {
 public:
  CMmSessionStatusPUDResponse() { m_byType = MM_SESSION_PDU_TYPE_SESSION_STATUS; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  std::uint32_t m_dwValue = 0;
  std::uint8_t m_byStatus = 0;
};

// The entry array is released by the destructor when the object owns it.
class QVX_EXPORT CMmChannelChangePDUResponse : public CMmSessionPDUBase {
 public:
  CMmChannelChangePDUResponse() { m_byType = MM_SESSION_PDU_TYPE_CHANNEL_CHANGED; }
  CMmChannelChangePDUResponse(const CMmChannelChangePDUResponse&) = delete;
  CMmChannelChangePDUResponse& operator=(const CMmChannelChangePDUResponse&) = delete;
  ~CMmChannelChangePDUResponse() override;
  // Refuses a count the bytes left cannot hold and an entry that runs short.
  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  std::uint32_t m_dwValue = 0;
  std::uint8_t m_byChangeType = 0;
  std::uint32_t m_dwCount = 0;
  CMmChannelInfo* m_pChannels = nullptr;
  bool m_bOwnEntries = false;
};

class QVX_EXPORT CMmChannelSubscribePDUResponse : public CMmSessionPDUBase {
 public:
  CMmChannelSubscribePDUResponse() { m_byType = MM_SESSION_PDU_TYPE_CHANNEL_SUBSCRIBE; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  CMmSID m_ChannelID;
  std::uint32_t m_dwValue = 0;
  std::uint32_t m_dwSubscribe = 0;
};

class QVX_EXPORT CMmRosterChangePDUResponse : public CMmSessionPDUBase {
 public:
  CMmRosterChangePDUResponse() { m_byType = MM_SESSION_PDU_TYPE_ROSTER_CHANGED; }
  CMmRosterChangePDUResponse(const CMmRosterChangePDUResponse&) = delete;
  CMmRosterChangePDUResponse& operator=(const CMmRosterChangePDUResponse&) = delete;
  ~CMmRosterChangePDUResponse() override;
  // Refuses a count the bytes left cannot hold and an entry that runs short.
  CmResult Decode2(CCmMessageBlock& mb);
  CmResult Encode2(CCmMessageBlock& mb);

  std::uint8_t m_byChangeKind = 0;
  CMmSID m_SessionID;
  std::uint32_t m_dwValue = 0;
  std::uint32_t m_dwCount = 0;
  CMmRosterInfo* m_pRosters = nullptr;
  bool m_bOwnEntries = false;
};

class QVX_EXPORT CMmSessionRejectUserPDU : public CMmSessionPDUBase {
 public:
  CMmSessionRejectUserPDU() { m_byType = MM_SESSION_PDU_TYPE_REJECT_USER; }
  CmResult Encode(CCmMessageBlock& mb);
  // Detail kinds 0 (nothing), 1 (a u32) and 2 (a text); others fail.
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  CMmSID m_UserID;
  std::uint32_t m_dwReason = 0;
  std::uint8_t m_byDetailKind = 0;
  std::uint32_t m_dwDetail = 0;
  CCmString m_strDetail;
};

// Bind, CRC, encryption, negotiation ---------------------------------------

class QVX_EXPORT CMmBindDataChannelRequest : public CMmSessionPDUBase {
 public:
  CMmBindDataChannelRequest() { m_byType = MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_UserID;
  CMmSID m_SessionID;
  std::uint32_t m_dwConfID = 0;  // low 32 bits
};

class QVX_EXPORT CMmBindDataChannelRequestV2 : public CMmSessionPDUBase {
 public:
  CMmBindDataChannelRequestV2() { m_byType = MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RQST_V2; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_UserID;
  CMmSID m_SessionID;
  CCmString m_strConfID;  // the full 64-bit id in decimal
};

class QVX_EXPORT CMmBindRequestEx : public CMmSessionPDUBase {
 public:
  CMmBindRequestEx() { m_byType = MM_SESSION_PDU_TYPE_BIND_REQUEST_EX; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_UserID;
  CMmSID m_SessionID;
  std::uint32_t m_dwConfID = 0;
  std::uint32_t m_dwAppDataType = 0;
  std::uint32_t m_dwClientVersion = 0;
  StMmRevedInfo m_ResvInfo;
};

class QVX_EXPORT CMmBindRequestExV2 : public CMmSessionPDUBase {
 public:
  CMmBindRequestExV2() { m_byType = MM_SESSION_PDU_TYPE_BIND_REQUEST_EX_V2; }
  CMmBindRequestExV2(CMmSID user, CCmString const& confText, CMmSID session, unsigned int appDataType,
                     unsigned int clientVersion, StMmRevedInfo const& reserved);
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  std::uint32_t GetLength() const {
    return 19 + static_cast<std::uint32_t>(m_strConfID.size()) + m_ResvInfo.GetLength();
  }

  CMmSID m_UserID;
  CMmSID m_SessionID;
  CCmString m_strConfID;
  std::uint32_t m_dwAppDataType = 0;
  std::uint32_t m_dwClientVersion = 0;
  StMmRevedInfo m_ResvInfo;
};

class QVX_EXPORT CMmBindDataChannelResponse : public CMmSessionPDUResponse {
 public:
  CMmBindDataChannelResponse() { m_byType = MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RSPN; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_ID1;
  CMmSID m_ID2;
  std::uint32_t m_dwValue = 0;
};

class QVX_EXPORT CMmBindDataTptResponseNew : public CMmBindDataChannelResponse {
 public:
  CMmBindDataTptResponseNew() { m_byType = MM_SESSION_PDU_TYPE_BIND_RESPONSE_NEW; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  StMmRevedInfo m_ResvInfo;
};

// Key material: never traced.
class QVX_EXPORT CMmPduSessionDataCRCNegotiateRqst : public CMmSessionPDUBase {
 public:
  CMmPduSessionDataCRCNegotiateRqst() { m_byType = MM_SESSION_PDU_TYPE_DATA_CRC_NEGOTIATE_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  std::uint32_t GetLength() const {
    return 13 + static_cast<std::uint32_t>(m_dataCRC_IVEn.size() + m_dataCRC_Key.size());
  }

  std::uint16_t m_wSessionType = 0;
  std::uint32_t m_dwEnable = 1;
  std::uint16_t m_wReserved = 0;
  CCmString m_dataCRC_IVEn;
  CCmString m_dataCRC_Key;
};

class QVX_EXPORT CMmPduSessionDataCRCNegotiateRspn : public CMmSessionPDUBase {
 public:
  CMmPduSessionDataCRCNegotiateRspn() { m_byType = MM_SESSION_PDU_TYPE_DATA_CRC_NEGOTIATE_RSPN; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint16_t m_wSessionType = 0;
  std::uint32_t m_dwEnable = 0;
  std::uint16_t m_wReserved = 0;
  CCmString m_dataCRC_IVDe;
  CCmString m_dataCRC_keyDe;
};

class QVX_EXPORT CMmPduSessionMediaNegotiateRqst : public CMmSessionPDUBase {
 public:
  CMmPduSessionMediaNegotiateRqst() { m_byType = MM_SESSION_PDU_TYPE_MEDIA_NEGOTIATE_RQST; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint16_t m_wSessionType = 0;
  CCmString m_strSdp;
};

class QVX_EXPORT CMmPduSessionMediaNegotiateRspn : public CMmSessionPDUBase {
 public:
  CMmPduSessionMediaNegotiateRspn() { m_byType = MM_SESSION_PDU_TYPE_MEDIA_NEGOTIATE_RSPN; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint16_t m_wSessionType = 0;
  CCmString m_strSdp;
};

class QVX_EXPORT CMmSessionServerEncryptInfoExPdu : public CMmSessionPDUBase {
 public:
  CMmSessionServerEncryptInfoExPdu() { m_byType = MM_SESSION_PDU_TYPE_SERVER_ENCRYPT_INFO; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  std::uint32_t m_dwValue1 = 0;
  std::uint16_t m_wKeyVersion = 0;
  std::uint32_t m_dwValue2 = 0;
  CCmString m_strRandom;
  std::uint32_t m_dwValue3 = 0;
  CCmString m_strIV;
};

// A packet that owns an optional message block, released with it.
class QVX_EXPORT IStreamDataPacket {
 public:
  IStreamDataPacket() = default;
  IStreamDataPacket(const IStreamDataPacket&) = delete;
  IStreamDataPacket& operator=(const IStreamDataPacket&) = delete;
  virtual ~IStreamDataPacket();
  CCmMessageBlock* m_pBlock = nullptr;
};

// The client-information text: its length on the wire counts a
// terminating zero byte.
class QVX_EXPORT CMmSVCClientInfoCollection : public IStreamDataPacket {
 public:
  CMmSVCClientInfoCollection() = default;
  CMmSVCClientInfoCollection(CMmSID id, char const* text, unsigned long length, unsigned long value);
  ~CMmSVCClientInfoCollection() override;
  bool Encode(CCmMessageBlock& mb);
  // The text length is checked against the bytes left first.
  bool Decode(CCmMessageBlock& mb);
  std::uint32_t GetLength() const { return 13 + m_dwTextLen; }

  std::uint8_t m_byType = MM_SESSION_PDU_TYPE_CLIENT_INFO;
  CMmSID m_ID;
  std::uint32_t m_dwTextLen = 0;  // with its terminating zero; 0 without text
  std::unique_ptr<char[]> m_pText;
  std::uint32_t m_dwValue = 0;
};

// Application data ---------------------------------------------------------

// Scalable-video engine data; data type 1 adds a feed and a flow type. The
// payload is exactly the bytes left.
class QVX_EXPORT CMmAppDataSvcEngine : public CMmSessionPDUBase {
 public:
  // Bytes ahead of the payload with data type 1 (19 with 0).
  static constexpr std::uint32_t kMediaHeadSize = 27;
  CMmAppDataSvcEngine() { m_byType = MM_SESSION_PDU_TYPE_SVC_ENGINE_DATA; }
  // Inline: asked once per media packet.
  std::uint32_t GetLength() const {
    if (m_byDataType <= 1) return m_wDataLen + (m_byDataType == 1 ? kMediaHeadSize : 19u);
    return BadTypeLength();
  }
  // Sends m_pData (m_wDataLen bytes) when set, else m_recved_data.
  CmResult Encode(CCmMessageBlock& mb);
  // Refuses an object that already holds a payload.
  CmResult Decode(CCmMessageBlock& mb);
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }
  // The fields ahead of the payload's length (15 bytes, 25 with data type
  // 1's feed and flow type), big-endian, at p; the end. Encode writes them
  // so; inline and static for a media send, which writes them straight
  // from its values without an object.
  static std::uint8_t* WriteFields(std::uint8_t* p, std::uint8_t aDataType, std::uint16_t aFlag, CMmSID aSource,
                                   CMmSID aTarget, std::uint8_t aKind, CMmSID aSession, const IntelNetFeedInfo& aFeed,
                                   std::uint8_t aFlowType) {
    *p++ = MM_SESSION_PDU_TYPE_SVC_ENGINE_DATA;
    *p++ = aDataType;
    p = WriteBig(p, aFlag);
    p = WriteBig(p, aSource.m_dwSessionID);
    p = WriteBig(p, aTarget.m_dwSessionID);
    *p++ = aKind;
    p = WriteBig(p, aSession.m_dwSessionID);
    if (aDataType == 1) {
      p = WriteBig(p, aFeed.m_wFeedType);
      p = WriteBig(p, aFeed.m_dwFeedID);
      *p++ = aFeed.m_byFeedFlag;
      *p++ = aFlowType;
    }
    return p;
  }
  // One 16- or 32-bit number, big-endian, at p; the end. One swap and one
  // store: byte by byte, the compiler merges the fields in registers with
  // a shift and an OR a byte.
  template <typename T>
  static std::uint8_t* WriteBig(std::uint8_t* p, T v) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "a 16- or 32-bit field");
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if constexpr (sizeof(T) == 2) v = __builtin_bswap16(v);
    else v = __builtin_bswap32(v);
#endif
    __builtin_memcpy(p, &v, sizeof v);
    return p + sizeof v;
  }

  std::uint8_t m_byDataType = 0;
  std::uint16_t m_wFlag = 0;
  CMmSID m_SourceID;
  CMmSID m_TargetID;
  std::uint8_t m_byDataKind = 0;
  CMmSID m_SessionID;
  IntelNetFeedInfo m_FeedInfo;    // data type 1 only
  std::uint8_t m_byFlowType = 0;  // data type 1 only
  std::uint16_t m_wDataLen = 0;
  const std::uint8_t* m_pData = nullptr;  // borrowed for Encode
  CCmString m_recved_data;

 private:
  // Traces the unknown data type; 0.
  std::uint32_t BadTypeLength() const;
};

// Media-streaming data; version 0. The payload is exactly the bytes left.
class QVX_EXPORT AppMediaStreamingData : public CMmSessionPDUBase {
 public:
  AppMediaStreamingData() { m_byType = MM_SESSION_PDU_TYPE_MEDIA_STREAMING_DATA; }
  std::uint32_t GetLength() const;
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t m_byVersion = 0;
  std::uint8_t m_byFlowType = 0;
  std::uint16_t m_wFlag = 0;
  CMmSID m_SessionID;
  CMmSID m_SourceID;
  CMmSID m_TargetID;
  std::uint8_t m_byDataKind = 0;
  IntelNetFeedInfo m_FeedInfo;
  std::uint16_t m_wDataLen = 0;
  const std::uint8_t* m_pData = nullptr;  // borrowed for Encode
  CCmString m_recved_data;
};

// Combined voice packets. The area as the client sends it is packets, each
// a u32 length and its bytes; as it is read, 4 lead bytes come first.
class QVX_EXPORT CMmVOIPDataCombinedPDUT27 : public CMmSessionPDUBase {
 public:
  CMmVOIPDataCombinedPDUT27() { m_byType = MM_SESSION_PDU_TYPE_VOIP_COMBINED_T27; }
  CmResult Encode(CCmMessageBlock& mb);
  // The area must hold more than its 4 lead bytes.
  CmResult Decode(CCmMessageBlock& mb);
  // The next packet; the count left in *remaining when given.
  CmResult GetPacket(CCmString& packet, unsigned char* remaining);
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }

  std::uint8_t packet_num = 0;  // low 7 bits the count, bit 7 a marker
  CMmSID m_ChannelID;
  std::uint8_t m_byReserved = 0;
  std::uint16_t m_wFlag = 0;
  std::uint16_t m_wValue2 = 0;
  std::uint16_t m_wValue3 = 0;
  std::uint16_t m_wValue4 = 0;
  std::uint32_t m_dwValue = 0;
  CCmString m_strPacketArea;
  std::uint32_t m_dwPacketLen = 0;
  std::uint32_t m_dwIndex = 0;
  std::uint8_t m_byMarker = 0;
};

// Packets of a packet area: a u32 big-endian length and the bytes.
QVX_EXPORT void MmAppendLengthPrefixed(CCmString& area, const CCmString& packet);

class QVX_EXPORT CMmAppDataPduT27 : public CMmSessionPDUBase {
 public:
  CMmAppDataPduT27() { m_byType = MM_SESSION_PDU_TYPE_APP_DATA_T27; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  bool IsEncrypted() const { return (m_wFlag & MM_PDU_FLAG_ENCRYPTED) != 0; }

  std::uint8_t m_byFirst = 0;
  std::uint32_t m_dwValue = 0;
  CMmSID m_SourceID;
  std::uint8_t m_byA = 0;
  std::uint8_t m_byB = 0;
  std::uint16_t m_wValue = 0;
  std::uint16_t m_wFlag = 0;
  std::uint16_t m_wValue2 = 0;
  std::uint32_t m_dwValue2 = 0;
  CMmSID m_SessionID;
  CCmString m_Data;
};

// RTCP data from the server for a session: the id it names, a byte, a
// 16-bit value and the RTCP bytes.
class QVX_EXPORT CMmApplicationRTCPDataPDU : public CMmSessionPDUBase {
 public:
  CMmSID m_ID;
  std::uint8_t m_byValue = 0;
  std::uint16_t m_wValue = 0;
  CCmString m_Data;
};

class QVX_EXPORT CMmApplicationCommandPDUQVX2 : public CMmSessionPDUBase {
 public:
  CMmApplicationCommandPDUQVX2() { m_byType = MM_SESSION_PDU_TYPE_APP_COMMAND_QVX2; }
  // Sends m_pData (m_wDataLen bytes) when set, else m_Data.
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t m_byCommand = 0;
  CMmSID m_TargetID;
  std::uint32_t m_dwValue = 0;
  std::uint16_t m_wValue = 0;
  std::uint16_t m_wDataLen = 0;
  const std::uint8_t* m_pData = nullptr;  // borrowed for Encode
  CCmString m_Data;
  CMmSID m_SessionID;
};

class QVX_EXPORT CMmApplicationCommandPduT27 : public CMmApplicationCommandPDUQVX2 {
 public:
  CMmApplicationCommandPduT27() { m_byType = MM_SESSION_PDU_TYPE_APP_COMMAND_T27; }
};

class QVX_EXPORT CMmApplicationDataPDUQVX2 : public CMmSessionPDUBase {
 public:
  CMmApplicationDataPDUQVX2() { m_byType = MM_SESSION_PDU_TYPE_APP_DATA_QVX2; }
  virtual CmResult Encode(CCmMessageBlock& mb);
  // The first m_wDataLen − n bytes of m_Data, then n bytes of tail.
  virtual CmResult Encode(CCmMessageBlock& mb, unsigned int n, unsigned char* tail);
  virtual CmResult Decode(CCmMessageBlock& mb);

  CMmSID m_SessionID;
  std::uint16_t m_wDataLen = 0;
  CCmString m_Data;
};

class QVX_EXPORT CMmPduRoomlkVideoData : public CMmSessionPDUBase {
 public:
  CMmPduRoomlkVideoData() { m_byType = MM_SESSION_PDU_TYPE_ROOMLK_VIDEO_DATA; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t proce_flag = 0;
  CMmSID m_SessionID;
  CMmSID m_SourceID;
  std::uint8_t m_byA = 0;
  std::uint8_t m_byB = 0;
  std::uint16_t m_wValue1 = 0;
  std::uint16_t m_wValue2 = 0;
  std::uint32_t m_dwValue = 0;
  CMmSID m_ThirdID;
  std::uint8_t m_byFlag = 0;  // processing flag 1 only
  std::uint16_t m_wDataLen = 0;
  CCmString m_Data;
};

// QoS, status, reports -----------------------------------------------------

// What the bandwidth sink receives by pointer, in wire order.
struct MmRecvStatusReport {
  std::uint32_t dwUserID = 0;
  std::uint16_t wValues[6] = {};
};

class QVX_EXPORT CMmRecvStausRptPDU : public CMmSessionPDUBase {
 public:
  CMmRecvStausRptPDU() { m_byType = MM_SESSION_PDU_TYPE_RECV_STATUS_RPT; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t m_byFirst = 0;
  CMmSID m_ID1;
  CMmSID m_ID2;
  CMmSID m_ID3;
  MmRecvStatusReport m_Report;
};
// The names the session sink knows these records by.
using StRecvStatus = MmRecvStatusReport;

struct MmPerfReport {
  std::uint16_t wValue1 = 0;
  std::uint16_t wValue2 = 0;
};

class QVX_EXPORT CMmPerfReptPDU : public CMmSessionPDUBase {
 public:
  CMmPerfReptPDU() { m_byType = MM_SESSION_PDU_TYPE_PERF_REPT; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  MmPerfReport m_Report;
};
using StPerfRept = MmPerfReport;

class QVX_EXPORT CMmQosDownLinkReportPdu : public CMmSessionPDUBase {
 public:
  CMmQosDownLinkReportPdu() { m_byType = MM_SESSION_PDU_DOWNLINK_REPT_NETSTATUE; }
  CmResult Encode(CCmMessageBlock& mb);
  // Version 1 adds the extra byte and two values.
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t m_byVersion = 0;
  std::uint32_t m_dwValues[7] = {};  // five, and two more for version 1
  std::uint8_t m_byExtra = 0;
};

class QVX_EXPORT CMmQosControlPdu : public CMmSessionPDUBase {
 public:
  CMmQosControlPdu() { m_byType = MM_SESSION_PDU_TYPE_QOS_CONTROL; }
  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);

  std::uint8_t m_byFirst = 0;
  std::uint32_t m_dwAppType = 0;
  CCmString m_strText;
};
