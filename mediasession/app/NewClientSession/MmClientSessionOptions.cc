// The session's channel and role requests, the server's channel answers,
// its options, the CRC key negotiation and the SDP offer and answer with
// the ICE credentials taken from the answer.
#include <algorithm>
#include <cstring>
#include <string>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

// Failure codes are non-zero.
inline bool CM_SUCCEEDED(CmResult aResult) { return aResult == 0; }

// The text with the value of every "a=ice-pwd:" line left out.
std::string WithoutIcePwd(const char* aText) {
  static const char kPwd[] = "a=ice-pwd:";
  std::string out(aText);
  std::size_t at = 0;
  // The search resumes at the point of the erase, behind the marker just handled, so the loop
  // moves forward and ends. "a=ice-pwd:abc" with its line end becomes "a=ice-pwd:" with the same
  // line end; a last line without one is erased to the end of the text.
  while ((at = out.find(kPwd, at)) != std::string::npos) {
    const std::size_t from = at + sizeof(kPwd) - 1;
    const std::size_t end = out.find("\r\n", from);
    out.erase(from, end == std::string::npos ? std::string::npos : end - from);
    at = from;
  }
  return out;
}

}  // namespace

int CMmClientSession::JoinChannel(CMmSID aUserId, CMmSID aChannelId, signed char aFlag) {
  MS_INFO_TRACE("CMmClientSession::JoinChannel(), SessionType = "
                << static_cast<unsigned>(m_bySessionType) << ", Conf id = " << m_qwConfId
                << ", UserID = " << aUserId.m_dwSessionID << ", ChannelID = " << aChannelId.m_dwSessionID);
  return JoinChannelImpl(aUserId, aChannelId, aFlag);
}

// A session may join channels only for its own user; another id is refused with 30000001 before a
// request is built. A zero result means the request was handed to the transport. The server's
// verdict comes later through OnMCSChannelJoin.
int CMmClientSession::JoinChannelImpl(CMmSID aUserId, CMmSID aChannelId, signed char aFlag) {
  if (!(aUserId == m_UserId)) {
    MsAssertFailed(__FILE__, __LINE__, "UserID == m_UserID");
    return 30000001;
  }
  MS_ASSERT_PTR_RETURN(m_pCmdTransport, 30000005);
  CMmChannelJoinPDURequest pdu;
  pdu.m_SessionID = m_SessionId;
  pdu.m_ChannelID = aChannelId;
  pdu.m_UserID = aUserId;
  pdu.m_dwConfValue = 0;
  pdu.m_cJoinOption = aFlag;
  CCmMessageBlock block(21);
  // Encode writes into a block of fixed size, so a field added to this request needs a larger
  // block as well. A failed encode returns its own code and nothing is sent.
  const CmResult cmResult = pdu.Encode(block);
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), cmResult);
  return m_pCmdTransport->Send(&block);
}

int CMmClientSession::LeaveChannel(CMmSID aUserId, CMmSID aChannelId, unsigned int aReason) {
  MS_INFO_TRACE("CMmClientSession::LeaveChannel(), SessionType = "
                << static_cast<unsigned>(m_bySessionType) << ", Conf id = " << m_qwConfId
                << ", UserID = " << aUserId.m_dwSessionID << ", ChannelID = " << aChannelId.m_dwSessionID);
  return LeaveChannelImpl(aUserId, aChannelId, aReason);
}

int CMmClientSession::LeaveChannelImpl(CMmSID aUserId, CMmSID aChannelId, unsigned int aReason) {
  if (!(aUserId == m_UserId)) {
    MsAssertFailed(__FILE__, __LINE__, "UserID == m_UserID");
    return 30000001;
  }
  MS_ASSERT_PTR_RETURN(m_pCmdTransport, 30000005);
  CMmChannelLeavePDURequest pdu;
  pdu.m_SessionID = m_SessionId;
  pdu.m_ChannelID = aChannelId;
  pdu.m_UserID = aUserId;
  // The cast keeps the low 32 bits of the conference value, so 0x100000005 would go out as 5.
  // ReSet puts the field back to zero, and a leave sent after that carries zero.
  pdu.m_dwConfValue = static_cast<std::uint32_t>(m_qwSessConfId);
  pdu.m_dwReason = aReason;
  CCmMessageBlock block(21);
  const CmResult cmResult = pdu.Encode(block);
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), cmResult);
  return m_pCmdTransport->Send(&block);
}

// Unlike the channel requests, this one does not compare the user with m_UserId: the id names the
// target of the change, which may be another user. The missing transport is the one condition
// checked before encoding.
int CMmClientSession::ChangeRole(CMmSID aUserId, unsigned int aRole) {
  MS_INFO_TRACE("CMmClientSession::ChangeRole(), SessionType = " << static_cast<unsigned>(m_bySessionType)
                                                                  << ", UserID = " << aUserId.m_dwSessionID);
  MS_ASSERT_PTR_RETURN(m_pCmdTransport, 30000005);
  CMmChangeRoleRequest pdu;
  pdu.m_SessionID = m_SessionId;
  pdu.m_TargetUser = aUserId;
  pdu.m_dwValue = 0;
  pdu.m_dwRole = aRole;
  CCmMessageBlock block(17);
  const CmResult cmResult = pdu.Encode(block);
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), cmResult);
  return m_pCmdTransport->Send(&block);
}

// Failures reach the sink as well as successes, with the server's code unchanged, so the sink has
// to look at the result before it uses the channel. Without a sink the answer is dropped without a
// trace.
void CMmClientSession::OnMCSChannelJoin(CMmChannelJoinPDUResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  MS_INFO_TRACE("CMmClientSession::OnMCSChannelJoin(), Return code = "
                << aPdu->m_dwResult << ", SessionType = " << static_cast<unsigned>(m_bySessionType)
                << ", conf id = " << m_qwConfId << ", m_ChannelID = " << aPdu->m_ChannelID.m_dwSessionID);
  m_pSink->OnChannelJoinConfirm(static_cast<int>(aPdu->m_dwResult), aPdu->m_ChannelID);
}

void CMmClientSession::OnMCSChannelChange(CMmChannelChangePDUResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  MS_INFO_TRACE("CMmClientSession::OnMCSChannelChange, Session type = "
                << static_cast<unsigned>(m_bySessionType) << ", ChangeType = "
                << static_cast<unsigned>(aPdu->m_byChangeType) << ", SessionID = " << aPdu->m_SessionID.m_dwSessionID
                << ", ChannelNum = " << aPdu->m_dwCount);
  // The sink is handed the PDU's own array pointer together with its count, so the two must be
  // used as a pair.
  m_pSink->OnChannelChanged(aPdu->m_byChangeType, aPdu->m_SessionID, aPdu->m_pChannels, aPdu->m_dwCount);
}

void CMmClientSession::OnMCSChannelSubscribe(CMmChannelSubscribePDUResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  MS_INFO_TRACE("CMmClientSession::OnMCSChannelSubscribe, SessionType = "
                << static_cast<unsigned>(m_bySessionType) << ", channel id = " << aPdu->m_ChannelID.m_dwSessionID);
  // Narrowing to signed char keeps the low eight bits of the server's value; 1 stays 1, but 256
  // would arrive as 0.
  m_pSink->OnChannelSubscribe(aPdu->m_ChannelID, static_cast<signed char>(aPdu->m_dwSubscribe));
}

void CMmClientSession::OnMCSRosterChange(CMmRosterChangePDUResponse* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnRosterChanged(aPdu->m_byChangeKind, aPdu->m_pRosters, aPdu->m_dwCount);
}

// An option passes through up to four stages: a null check that fails the call, a first switch, a
// table of options for which null is logged and accepted, and a second switch that may then read
// the pointer freely. A new option that dereferences its value must be covered by one of the two
// null checks. The pointer carries no type, so the caller must pass exactly the type that the
// option's case casts to.
int CMmClientSession::SetOpt(unsigned int aOption, void* aValue) {
  MS_INFO_TRACE("CMmClientSession::SetOpt(), SessionType = " << static_cast<unsigned>(m_bySessionType)
                                                              << ", Conf id = " << m_qwConfId
                                                              << ", Opt type = " << aOption);
  // Options read through the pointer whatever they point at.
  switch (aOption) {
    // These literal numbers must stay in step with the MM_SESS_OPT_ constants of the options
    // dereferenced in the next switch. An option missing here would read through a null pointer
    // there.
    case 3: case 10: case 14: case 15:
      if (aValue == nullptr) {
        MS_ERROR_TRACE("CMmClientSession::SetOpt(), option value is NULL, Opt type = " << aOption);
        return 30000001;
      }
      break;
    default: break;
  }
  switch (aOption) {
    case MM_SESS_OPT_CONNECT_MODE: m_dwConnectMode = *static_cast<std::uint32_t*>(aValue); return 0;
    case MM_SESS_OPT_PLAIN_HTTP:
      m_nPlainHttp = *static_cast<int*>(aValue);
      if (m_nPlainHttp != 0)
        MS_WARNING_TRACE("CMmClientSession::SetOpt(), plain HTTP to the controller: the ticket travels unencrypted");
      return 0;
    case MM_SESS_OPT_MCS_HINT:
      // Null is a legal value for this option. It is replaced before the assignment because a
      // string cannot be assigned from a null character pointer.
      m_strMcsHint = aValue != nullptr ? static_cast<const char*>(aValue) : "";
      return 0;
    case MM_SESS_OPT_HYBRID_AUDIO: m_byHybridAudio = *static_cast<unsigned char*>(aValue); return 0;
    case MM_SESS_OPT_BO_SEQUENCE: m_dwBOSequenceId = *static_cast<std::uint32_t*>(aValue); return 0;
    case MM_SESS_OPT_LOCATION: {
      if (aValue == nullptr) return 30000001;
      const char* text = static_cast<const char*>(aValue);
      // The characters are copied without the terminating zero, so the length has to travel with
      // the data, as it does in the calls to NormalConnect.
      m_Location.assign(text, text + std::strlen(text));
      return 0;
    }
    default: break;
  }
  static const struct {
    unsigned int id;
    const char* text;
  } kNullTraces[] = {
      {18, "CMmClientSession::SetOpt(), option spa_location_id value is NULL"},
      {19, "CMmClientSession::SetOpt(), option proxy_ssl_gateway value is NULL"},
      {22, "CMmClientSession::SetOpt Required VerInfo: Null"},
      {23, "CMmClientSession::SetOpt Client VerInfo: Null"},
      {24, "CMmClientSession::SetOpt FeatrueInfo: Null"},
      {25, "CMmClientSession::SetOpt RevedInfo: Null"},
      {29, "cs_setopt: bo_sequ_id, null"},
      {36, "cs_setopt: fjardell flag, null"},
      {42, "cs_setopt: certification flag, null"},
  };
  // A null for one of these options is logged and answered with 0, and the value stored earlier
  // stays in place. The caller therefore cannot tell from the result that nothing was set. The
  // early return also protects the casts in the switch below.
  for (const auto& n : kNullTraces) {
    if (n.id == aOption && aValue == nullptr) {
      MS_ERROR_TRACE(n.text);
      return 0;
    }
  }
  switch (aOption) {
    case MM_SESS_OPT_SPA_LOCATION: m_strSpaLocationId = static_cast<const char*>(aValue); return 0;
    case MM_SESS_OPT_PROXY_SSL_GATEWAY: {
      const std::string text = static_cast<const char*>(aValue);
      const std::size_t at = text.find("//");
      m_strProxySslGateway = at == std::string::npos ? text : text.substr(at + 2);
      return 0;
    }
    case MM_SESS_OPT_REQUIRED_VERSION: m_dwRequiredServerVersion = *static_cast<std::uint32_t*>(aValue); return 0;
    case MM_SESS_OPT_CLIENT_VERSION:
      m_dwClientVersion = 0x001F0001;
      MS_INFO_TRACE("CMmClientSession::SetOpt Client VerInfo: " << m_dwClientVersion);
      return 0;
    // Bits are added to those already present: setting 1 and later 4 leaves 5. A feature cannot be
    // switched off through this option.
    case MM_SESS_OPT_FEATURES: m_dwFeatures |= *static_cast<std::uint32_t*>(aValue); return 0;
    case MM_SESS_OPT_RESERVED_INFO: m_ResvInfo = *static_cast<StMmRevedInfo*>(aValue); return 0;
    // This writes the same field as MM_SESS_OPT_BO_SEQUENCE, so the later of the two calls wins.
    // LeaveSession sets the field back to zero.
    case MM_SESS_OPT_BO_SEQU_ID: m_dwBOSequenceId = *static_cast<std::uint32_t*>(aValue); return 0;
    case MM_SESS_OPT_FJORDEL: m_byFjordel = *static_cast<unsigned char*>(aValue); return 0;
    case MM_SESS_OPT_CERTIFICATION: return OnCertificateDecision(*static_cast<unsigned char*>(aValue));
    default:
      MS_ERROR_TRACE("CMmClientSession::SetOpt(), Unknow option type");
      return 30000001;
  }
}

// The application's answer to the question raised by OnSSLCertification, which has already torn
// the connection down and set bit 0 of dwCerPendingStatus. A flag of 1 cancels the join; another
// value is recorded for the certificate and, if a question was pending, starts a new connection.
int CMmClientSession::OnCertificateDecision(unsigned char aFlag) {
  MS_INFO_TRACE("CMmClientSession::SetOpt(), certification flag, aFlag="
                << static_cast<unsigned>(aFlag) << ", bConnectMCC=" << bConnectMCC << ", bReconnect=" << m_bReconnect
                << ", dwCerPendingStatus=" << dwCerPendingStatus);
  if (aFlag == 1) {
    // The pending mark goes before the sink is called, so a sink that calls back into the session
    // finds no open question.
    dwCerPendingStatus = 0;
    MS_INFO_TRACE("CMmClientSession::SetOpt(), user cancel, aFlag=" << static_cast<unsigned>(aFlag));
    MS_ASSERT_PTR_RETURN(m_pSink, 30000005);
    m_pSink->OnSessionJoin(65006, 65006, CMmSID(0), CMmSID(0));
    return 0;
  }
  // The decision is recorded for the stored certificate before the pending bit is tested, so it is
  // passed on even when no connection is waiting for it.
  SetActionForCert(m_strCertificate, aFlag);
  MS_INFO_TRACE("CMmClientSession::SetOpt(), SetActionForCert");
  if ((dwCerPendingStatus & 1) == 0) {
    MS_ERROR_TRACE("CMmClientSession::SetOpt(), certification flag, dwCerPendingStatus=" << dwCerPendingStatus);
    return 0;
  }
  dwCerPendingStatus = 0;
  // A running reconnect schedule makes its own NormalConnect call on the next tick, so no second
  // connection is started here.
  if (m_bReconnect) {
    MS_ERROR_TRACE("CMmClientSession::SetOpt(), bReconnect=" << m_bReconnect);
    return 0;
  }
  const char* existing = nullptr;
  // IsMCSExist receives the pointer by reference and may fill in an address, which goes to
  // NormalConnect along with the 0 or 1. The controller address, port, ticket and location are
  // those kept from before; ReSet leaves them alone so that they can be used again here.
  const bool exists = m_pSessMgr != nullptr && m_pSessMgr->IsMCSExist(this, existing);
  const CmResult cmResult =
      NormalConnect(exists ? 1 : 0, existing, m_pszMCCAddr.c_str(), m_wMCCPort, m_bySessionType, m_Ticket.data(),
                    static_cast<std::uint32_t>(m_Ticket.size()), m_Location.data(),
                    static_cast<std::uint32_t>(m_Location.size()));
  // The precise connect error is replaced by 30000001, so a caller of SetOpt cannot learn the
  // cause from the result.
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), 30000001);
  return 0;
}

// The parameter has two uses. For most options it is pure output and receives a pointer into the
// session, valid no longer than the session and open to writes. For the server address and the
// certificate it is also input: it must point to a caller's buffer of MM_SESS_OPT_TEXT_BUFFER_SIZE
// bytes or be null, so it must be initialised before the call.
int CMmClientSession::GetOpt(unsigned int aOption, void*& aOut) {
  switch (aOption) {
    case MM_SESS_OPT_CONNECT_MODE: aOut = &m_dwConnectMode; return 0;
    case MM_SESS_OPT_PLAIN_HTTP: aOut = &m_nPlainHttp; return 0;
    case MM_SESS_OPT_HYBRID_AUDIO: aOut = &m_byHybridAudio; return 0;
    case MM_SESS_OPT_BO_SEQUENCE: aOut = &m_dwBOSequenceId; return 0;
    case MM_SESS_OPT_LOCATION: aOut = m_Location.empty() ? nullptr : m_Location.data(); return 0;
    case MM_SESS_OPT_RESERVED_INFO: aOut = &m_ResvInfo; return 0;
    case MM_SESS_OPT_MCS_ADDR: {
      // An address the buffer cannot hold whole is not handed out cut short.
      if (m_pszMCSAddr.empty() || m_pszMCSAddr.size() + 1 > MM_SESS_OPT_TEXT_BUFFER_SIZE || aOut == nullptr) {
        // The caller's pointer itself is overwritten on failure. A caller that allocated the
        // buffer must keep a second copy of the pointer to be able to free it.
        aOut = nullptr;
        return 30000001;
      }
      char* buffer = static_cast<char*>(aOut);
      std::memset(buffer, 0, m_pszMCSAddr.size() + 1);
      std::memcpy(buffer, m_pszMCSAddr.data(), m_pszMCSAddr.size());
      return 0;
    }
    case MM_SESS_OPT_CERTIFICATION: {
      char* pCerKey = static_cast<char*>(aOut);
      MS_ASSERT_PTR_RETURN(pCerKey, 0);
      // One byte is reserved for the terminator, and a longer certificate text is cut to fit,
      // unlike the server address, which is refused.
      const std::size_t dwLen = std::min<std::size_t>(m_strCertificate.size(), MM_SESS_OPT_TEXT_BUFFER_SIZE - 1);
      std::memcpy(pCerKey, m_strCertificate.data(), dwLen);
      pCerKey[dwLen] = '\0';
      MS_INFO_TRACE("CMmClientSession::GetOpt, Opt: " << aOption << ", dwLen=" << dwLen);
      // Success is reported as the number of characters copied, not as 0. A zero means an empty
      // certificate or a missing buffer.
      return static_cast<int>(dwLen);
    }
    default: aOut = nullptr; return 30000001;
  }
}

// Prepares the sending half of the CRC keys and forgets the receiving half, which stays empty
// until OnMCSDataCRCAnswer delivers it. A key pair made earlier is kept, so repeated offers send
// the same one; its IV being empty is the sign that a new pair is needed.
void CMmClientSession::InitCRCKey() {
  m_dwCRCEnabled = 1;
  m_dataCRC_keyDe.clear();
  m_dataCRC_IVDe.clear();
  if (m_dataCRC_IVEn.empty()) CMmCrcModule::GenerateCrcKey(m_dataCRC_Key, m_dataCRC_IVEn);
  UpdateDataTransportCRCInfo();
}

int CMmClientSession::NegotiateCRCInfo() {
  InitCRCKey();
  MS_INFO_TRACE("CMmClientSession::NegotiateCRCInfo()");
  MS_ASSERT_PTR_RETURN(m_pCmdTransport, 30000005);
  CMmPduSessionDataCRCNegotiateRqst pdu;
  pdu.m_wSessionType = m_bySessionType;
  pdu.m_dwEnable = 1;
  pdu.m_wReserved = 0;
  pdu.m_dataCRC_IVEn = m_dataCRC_IVEn;
  pdu.m_dataCRC_Key = m_dataCRC_Key;
  // The block is sized from the PDU itself, so the key and IV must be assigned before this line.
  CCmMessageBlock block(pdu.GetLength());
  const CmResult cmResult = pdu.Encode(block);
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), cmResult);
  return m_pCmdTransport->Send(&block);
}

// The server's key and IV serve the receiving direction, while the sending pair stays as
// InitCRCKey made it. If the server declines, all four values are dropped, and the empty sending
// IV makes the next InitCRCKey generate a fresh pair.
void CMmClientSession::OnMCSDataCRCAnswer(std::uint32_t aEnable, const CCmString& aKey, const CCmString& aIv) {
  m_dwCRCEnabled = aEnable;
  if (aEnable != 0) {
    m_dataCRC_keyDe = aKey;
    m_dataCRC_IVDe = aIv;
    UpdateDataTransportCRCInfo();
    return;
  }
  m_dataCRC_Key.clear();
  m_dataCRC_IVEn.clear();
  m_dataCRC_keyDe.clear();
  m_dataCRC_IVDe.clear();
}

int CMmClientSession::SendSDPOffer(const char* pszSDPOffer) {
  // The CRC request goes out ahead of the offer, on the same command transport. Its result is not
  // examined, so a failed CRC request does not hold back the offer.
  NegotiateCRCInfo();
  MS_ASSERT_PTR_RETURN(pszSDPOffer, 30000005);
  MS_INFO_TRACE("CMmClientSession::SendSDPOffer(), strSDP=" << WithoutIcePwd(pszSDPOffer).c_str());
  MS_INFO_TRACE("CMmClientSession::SendSDPOffer(), m_pCmdTransport=" << static_cast<const void*>(m_pCmdTransport));
  MS_ASSERT_PTR_RETURN(m_pCmdTransport, 30000005);
  CMmPduSessionMediaNegotiateRqst pdu;
  pdu.m_wSessionType = m_bySessionType;
  pdu.m_strSdp = pszSDPOffer;
  // Five bytes are reserved beyond the SDP text, so an offer of 1000 characters gets a block of
  // 1005.
  CCmMessageBlock block(static_cast<std::uint32_t>(pdu.m_strSdp.size() + 5));
  const CmResult cmResult = pdu.Encode(block);
  MS_ASSERT_RETURN(CM_SUCCEEDED(cmResult), cmResult);
  return m_pCmdTransport->Send(&block);
}

void CMmClientSession::OnMCSSDPAnswer(const CCmString& aSdp) {
  const char* pszSDPAnswer = aSdp.c_str();
  // The sink sees the answer before the credentials are looked up, so it also receives an answer
  // that makes the session leave a moment later.
  if (m_pSink != nullptr) m_pSink->OnSDPAnswer(pszSDPAnswer);
  bool ok = false;
  // Session type 32 needs two credential sets, the first from the audio section and the second
  // from the video section, and failing either one fails the answer. Other types fill set 0 from
  // the first credentials found anywhere in the text.
  if (m_bySessionType == 32) {
    if (PickICEKey(pszSDPAnswer, m_IceSets[0].ownPwd, m_IceSets[0].ownUfrag, m_IceSets[0].peerPwd,
                   m_IceSets[0].peerUfrag, "m=audio") != 0) {
      MS_ERROR_TRACE("CMmClientSession::OnMCSSDPAnswer, can't get Audio ice-uflag/ice-pwd");
    } else {
      MS_INFO_TRACE("CMmClientSession::OnMCSSDPAnswer, get SVS Audio  ice-uflag/ice-pwd");
      ok = PickICEKey(pszSDPAnswer, m_IceSets[1].ownPwd, m_IceSets[1].ownUfrag, m_IceSets[1].peerPwd,
                      m_IceSets[1].peerUfrag, "m=video") == 0;
      if (ok) MS_INFO_TRACE("CMmClientSession::OnMCSSDPAnswer, get SVS video  ice-uflag/ice-pwd");
    }
  } else {
    ok = PickICEKey(pszSDPAnswer, m_IceSets[0].ownPwd, m_IceSets[0].ownUfrag, m_IceSets[0].peerPwd,
                    m_IceSets[0].peerUfrag, nullptr) == 0;
  }
  if (!ok) {
    MS_ERROR_TRACE("CMmClientSession::OnMCSSDPAnswer, can't get ice-uflag/ice-pwd, pszSDPAnswer="
                   << WithoutIcePwd(pszSDPAnswer).c_str());
    // Without credentials the session gives up its transports, which also clears a half-filled
    // set, and SilentLeave schedules a reconnect.
    SilentLeave(0);
    return;
  }
  // In status 4 the data transports have been waiting for these credentials. In another status the
  // credentials are just stored.
  if (sess_status == 4) BuildDataTpt();
}

// Both values are read into locals first, so the four outputs change together or, on failure, not
// at all.
int CMmClientSession::PickICEKey(const char* pSDPAnswer, CCmString& aOwnPwd, CCmString& aOwnUfrag,
                                 CCmString& aPeerPwd, CCmString& aPeerUfrag, const char* aMarker) {
  MS_ASSERT_PTR_RETURN(pSDPAnswer, 30000005);
  std::string text(pSDPAnswer);
  if (aMarker != nullptr) {
    const std::size_t found = text.find(aMarker);
    if (found == std::string::npos) {
      MsAssertFailed(__FILE__, __LINE__, "found != string::npos");
      return 30000011;
    }
    // Text is cut only in front of the marker. Credentials at session level, above the first media
    // line, are therefore not seen, and the search runs on to the end of the text rather than
    // stopping at the next section.
    text.erase(0, found);
  }
  // The value after a marker up to the next line end, which must lie past
  // the marker.
  const auto value = [&text](const std::string& key, CCmString& out) {
    std::size_t found = text.find(key);
    if (found == std::string::npos) {
      MsAssertFailed(__FILE__, __LINE__, "found != string::npos");
      return false;
    }
    const std::string rest = text.substr(found);
    found = rest.find("\r\n");
    if (found == std::string::npos) {
      MsAssertFailed(__FILE__, __LINE__, "found != string::npos");
      return false;
    }
    // The line end's position is also the length of key plus value. In "a=ice-ufrag:abcd" the key
    // takes 12 and the line end is at 16, leaving 4 characters; a position of 12 would mean an
    // empty value, which is refused.
    if (found <= key.length()) {
      MsAssertFailed(__FILE__, __LINE__, key.size() == 12 ? "found > strICEFlagKey.length()" : "found > strICEPwdKey.length()");
      return false;
    }
    out = rest.substr(key.length(), found - key.length());
    return true;
  };
  CCmString ufrag;
  CCmString pwd;
  if (!value("a=ice-ufrag:", ufrag) || !value("a=ice-pwd:", pwd)) return 30000011;
  aPeerPwd = pwd;
  aPeerUfrag = ufrag;
  // The own credentials are set to the same pair as the peer's; both come from the answer and none
  // from the offer.
  aOwnPwd = aPeerPwd;
  aOwnUfrag = aPeerUfrag;
  MS_INFO_TRACE("CMmClientSession::PickICEKey, m_strPeer_IceUfrag=[" << ufrag.c_str() << "], sess_status=" << sess_status);
  return 0;
}

}  // namespace _NEWCS_
