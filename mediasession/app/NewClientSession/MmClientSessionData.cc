// A client session's data transports (taken from the manager's pair list,
// connected, bound, told the CRC keys), the commands and media it sends and
// the data the manager routes to it.
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/CseTptManger.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmClientSessionUtil.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

// Application data type of a flow type on the send side; 0 for none.
unsigned int AppDataTypeOfFlow(unsigned char aFlowType) {
  // The results are single bits, so a caller can test them against the m_app_data_type mask. Flow
  // type 200 gives 4, which passes in a session whose mask has bit 4 and fails in one that has
  // only 8. 0 never passes such a test.
  switch (aFlowType) {
    case 1: return 2;
    case 200: return 4;
    case 201: return 8;
    case 202: return 16;
    default: return 0;
  }
}

// Flow type the application knows received media data by.
unsigned char FlowOfAppDataType(unsigned int aType) {
  // Undoes AppDataTypeOfFlow for 2, 4, 8 and 16. Type 1 comes out as flow type 8, which the send
  // side has no case for, so the two switches must not be treated as one table.
  switch (aType) {
    case 1: return 8;
    case 2: return 1;
    case 4: return 200;
    case 8: return 201;
    case 16: return 202;
    default: return 0;
  }
}

// Encodes a PDU into a new block of the given size; null on failure.
template <class Pdu>
std::unique_ptr<CCmMessageBlock> EncodeInto(Pdu& aPdu, std::uint32_t aSize) {
  auto block = std::make_unique<CCmMessageBlock>(aSize);
  // The size has to be enough for the whole encoded PDU. A failed encode frees the block here, so
  // a caller has only the null to deal with.
  if (aPdu.Encode(*block) != CM_RESULT_OK) return nullptr;
  return block;
}

}  // namespace

// Data transports -------------------------------------------------------------

CMmDataTransportProxy* CMmClientSession::GetDataTptByAppDataType(unsigned int aAppDataType) {
  // An empty list answers null without a trace, while a miss in a filled list is traced. The match
  // is equality, not a bit test: a transport of type 8 is found by 8 but not by 24, so callers
  // must pass one transport's exact type.
  if (m_DataTpts.empty()) return nullptr;
  for (CMmDataTransportProxy* p : m_DataTpts)
    if (p != nullptr && p->GetAppDataType() == aAppDataType) return p;
  MS_ERROR_TRACE("CMmClientSession::GetDataTpt, " << static_cast<unsigned long>(m_DataTpts.size())
                                                  << ", AppType: " << aAppDataType);
  return nullptr;
}

// Finds the proxy by identity, comparing it as its base class pointer because that is the form in
// which events name a transport. Null means that the transport is not one of this session's data
// transports. The result is borrowed, like the list's entries.
CMmDataTransportProxy* CMmClientSession::GetDataTptByIt(CMmSessionTransport* aTransport) {
  if (aTransport == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::GetDataTptByIt, Null");
    return nullptr;
  }
  for (CMmDataTransportProxy* p : m_DataTpts)
    if (p != nullptr && static_cast<CMmSessionTransport*>(p) == aTransport) return p;
  return nullptr;
}

// The same match as GetDataTptByIt, as a plain yes or no. A null transport is simply false here
// and leaves no error trace, so this is the one to use when null is an ordinary case.
bool CMmClientSession::IsSameDataTpt(CMmSessionTransport* aTransport) {
  if (aTransport == nullptr || m_DataTpts.empty()) return false;
  for (CMmDataTransportProxy* p : m_DataTpts)
    if (p != nullptr && static_cast<CMmSessionTransport*>(p) == aTransport) return true;
  return false;
}

// Runs one yes or no method of the proxy over the list and stops at the first false. An empty list
// fails too: otherwise a session that has no data transports yet would count as fully bound and be
// reported ready.
bool CMmClientSession::AllDataTpts(bool (CMmDataTransportProxy::*aTest)(), const char* aEmpty, const char* aNull) {
  if (m_DataTpts.empty()) {
    MS_ERROR_TRACE(aEmpty);
    return false;
  }
  for (CMmDataTransportProxy* p : m_DataTpts) {
    if (p == nullptr) {
      MS_ERROR_TRACE(aNull);
      return false;
    }
    if (!(p->*aTest)()) return false;
  }
  return true;
}

bool CMmClientSession::AllDataTptConned() {
  return AllDataTpts(&CMmDataTransportProxy::IsConnected, "CMmClientSession::AllDataTptConned, Empty",
                     "CMmClientSession::AllDataTptConned, Null");
}

bool CMmClientSession::AllDataTptBinded() {
  return AllDataTpts(&CMmDataTransportProxy::HasBinded, "CMmClientSession::AllDataTptBinded, Empty",
                     "CMmClientSession::AllDataTptBinded, Null");
}

// Returns 0 with aType filled by the proxy. For a null proxy aType keeps the caller's value, so
// the result must be looked at before the type.
int CMmClientSession::QueryDataTransptType(CMmDataTransportProxy* p_data_tpt, unsigned char& aType) {
  if (p_data_tpt == nullptr) return CM_RESULT_FAILURE;
  return static_cast<int>(p_data_tpt->GetTransptType(aType));
}

// Answers for the session's main data transport, which is the one of type 8 in a session of type
// 32 and the one matching m_app_data_type in the others. Because 0 is also a real type, aType
// means something only when the result is 0.
int CMmClientSession::GetDataTransportType(unsigned char& aType) {
  if (m_bySessionType == 16) return CM_RESULT_FAILURE;
  CMmDataTransportProxy* p = GetDataTptByAppDataType(m_bySessionType == 32 ? 8 : m_app_data_type);
  if (p == nullptr) {
    aType = 0;
    return CM_RESULT_FAILURE;
  }
  // This failure also keeps UpdateUdpStunCount from counting: it adds to dwUdpStunFail only when
  // this method returns 0.
  if (p->IsReceiveStunMessage()) return CM_RESULT_FAILURE;
  aType = 0;
  return static_cast<int>(p->GetTransptType(aType));
}

// Counts only in status 6, where the data transports are connected but not yet all bound, and only
// for transport type 0. The count has its effect in the next BuildDataTpt, which then forces a
// connection type, and OnBindSuccess clears it.
void CMmClientSession::UpdateUdpStunCount() {
  unsigned char type = 0;
  if (GetDataTransportType(type) == 0 && type == 0 && sess_status == 6) ++dwUdpStunFail;
}

// Adds up the request counts of the data transports and tells the server over the command
// transport when there are many. A sum of 30 is still silent and 31 is the first one reported.
void CMmClientSession::UpdateStunRequestCount() {
  if (m_DataTpts.empty()) return;
  int sum = 0;
  for (CMmDataTransportProxy* p : m_DataTpts)
    if (p != nullptr) sum += p->GetStunCount();
  if (sum < 31) return;
  const std::string text = "Current count of Stun request per 30s: " + std::to_string(sum) +
                           ", UserID: " + std::to_string(m_UserId.m_dwSessionID);
  CMmSVCClientInfoCollection info(m_UserId, text.data(), text.size(), 0);
  // This value stays when there is no command transport, so the trace below still shows why
  // nothing was sent.
  CmResult res = CM_RESULT_NULL_POINTER;
  if (m_pCmdTransport != nullptr) {
    CCmMessageBlock block(info.GetLength());
    res = info.Encode(block) ? m_pCmdTransport->Send(&block) : CM_RESULT_FAILURE;
  }
  MS_INFO_TRACE("CMmClientSession::UpdateStunRequestCount: " << text.c_str() << ", res = " << res);
}

// Takes the entries the pair list handed out. One with bCreated set is configured and connected;
// one with bCreated 0 exists already, so it is only appended, and ConnToDataTpt returns at once
// for it. The settings are made before the connect so that the proxy has them when Connect runs.
void CMmClientSession::AddDataTpts(const std::vector<DataTptAt>& aList, std::uint32_t aConnType, bool aStunAndCrc) {
  for (const DataTptAt& at : aList) {
    CMmDataTransportProxy* p = at.pDataTpt;
    if (p == nullptr) {
      MS_ERROR_TRACE("CMmClientSession::BuildDataTpt, Null");
      return;
    }
    if (at.bCreated != 0) {
      if (aStunAndCrc) {
        // In a session of type 32 the proxy of type 16 takes set 0 and the others take set 1, the
        // video section's credentials. In the other session types every proxy takes set 0.
        const IceSet& ice = m_IceSets[(m_bySessionType == 32 && p->GetAppDataType() != 16) ? 1 : 0];
        p->InitStunBind(ice.ownPwd, ice.ownUfrag, ice.peerPwd, ice.peerUfrag);
      }
      // The third argument is 1 from server version 0x03080200 on: 0x030801FF still gives 0.
      p->SetInfo(m_UserId.m_dwSessionID, m_qwConfId, m_dwServerVersion > 0x030801FF ? 1 : 0, m_UserId.m_dwSessionID);
      if (aStunAndCrc) p->SetDataCRCInfo(m_dataCRC_Key, m_dataCRC_IVEn, m_dataCRC_keyDe, m_dataCRC_IVDe);
    }
    ConnToDataTpt(p, at.bCreated, aConnType);
    m_DataTpts.push_back(p);
  }
  // Existing transports may be bound already, and then no bind answer will come to finish the
  // session, so success is handled here. Otherwise the status is 6 when all are connected and 5
  // when one is not. An empty list ends in 5, since both tests fail on it.
  if (AllDataTptBinded()) OnBindSuccess();
  else sess_status = AllDataTptConned() ? 6 : 5;
}

// Gets the session's data transports from the manager's pair list, settles the connection type and
// passes both to AddDataTpts. The list must be empty on entry: a second build would append further
// borrowed entries beside the old ones.
void CMmClientSession::BuildDataTpt() {
  MS_INFO_TRACE("CMmClientSession::BuildDataTpt, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                              << " this=" << this);
  if (!m_DataTpts.empty()) {
    MS_ERROR_TRACE("CMmClientSession::BuildDataTpt, Error, " << static_cast<unsigned long>(m_DataTpts.size()));
    return;
  }
  std::vector<DataTptAt> list;
  unsigned answered = 0;
  if (m_pSessMgr == nullptr ||
      m_pSessMgr->m_TptManager.GetDataTpt(m_bySessionType, m_pCmdTransport, m_wUdpPort, m_app_data_type, m_pSessMgr,
                                          list, answered, m_dwServerType) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSession::BuildDataTpt, Error");
    return;
  }
  // The type answered by the pair list is only the default handed to GetConnType, which has the
  // last word before the STUN count is looked at.
  std::uint32_t forced = GetConnType(answered);
  // After a counted STUN failure an open choice (0) becomes 3, while a type that is already forced
  // stays as it is. With dwUdpStunFail at 1, 0 turns into 3 and 2 remains 2.
  if (dwUdpStunFail != 0) {
    const std::uint32_t before = forced;
    if (forced == 0) forced = 3;
    MS_INFO_TRACE("CMmClientSession::BuildDataTpt, dwUdpStunFail" << dwUdpStunFail << ", forced_data_conn_type"
                                                                  << before << ", new_forced_data_conn_type"
                                                                  << forced);
  }
  AddDataTpts(list, forced, true);
}

// Works as BuildDataTpt does, but asks for type 16 and passes false, so the new entries get
// neither ICE credentials nor CRC keys. dwUdpStunFail plays no part: UpdateUdpStunCount does not
// count for type 16, because GetDataTransportType fails there.
void CMmClientSession::BuildPlayDataTpt() {
  if (!m_DataTpts.empty()) {
    MS_ERROR_TRACE("CMmClientSession::OnMCSSessionJoin, Error, " << static_cast<unsigned long>(m_DataTpts.size()));
    return;
  }
  std::vector<DataTptAt> list;
  unsigned answered = 0;
  if (m_pSessMgr == nullptr ||
      m_pSessMgr->m_TptManager.GetDataTpt(16, m_pCmdTransport, m_wUdpPort, m_app_data_type, m_pSessMgr, list,
                                          answered, m_dwServerType) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMmClientSession::OnMCSSessionJoin, Error");
    return;
  }
  AddDataTpts(list, GetConnType(answered), false);
}

// Starts from the direct addresses, with UDP on the port from the join response and both TCP
// addresses on the media server port. For a gateway kind it then replaces only the TCP address and
// fills the header, so the UDP and third addresses name the media server in either case.
bool CMmClientSession::DataTptAddrs(DataTptTarget& aOut, const char* aWho) {
  aOut.udp = CCmInetAddr(m_pszMCSAddr.c_str(), m_wUdpPort);
  aOut.tcp = CCmInetAddr(m_pszMCSAddr.c_str(), m_wMCSPort);
  aOut.third = CCmInetAddr(m_pszMCSAddr.c_str(), m_wMCSPort);
  aOut.gateway = m_byMediaServerKind == 1 || m_byMediaServerKind == 2;
  if (!aOut.gateway) return true;
  // Checked for gateways only, because the port becomes part of the header text: without this a
  // gateway would be told to go to "host:0".
  if (m_wMCSPort == 0) {
    MS_ERROR_TRACE(aWho << ", port=" << m_wMCSPort);
    return false;
  }
  aOut.header.strRedirectAddr = m_pszMCSAddr + ":" + std::to_string(m_wMCSPort);
  // A long conference id uses the gateway from the controller's answer with location "0". A short
  // one uses the SPA location and the host and port set through the proxy gateway option, and
  // fails when that text cannot be split.
  if (MmIsLongConfId(m_qwConfId, m_dwServerType)) {
    aOut.header.strLocationId = "0";
    aOut.tcp = CCmInetAddr(m_strGatewayAddr.c_str(), m_wGatewayPort);
    return true;
  }
  aOut.header.strLocationId = m_strSpaLocationId;
  CCmString host;
  // Stays 443 unless MmSplitHostPort writes another port.
  std::uint16_t port = 443;
  if (!MmSplitHostPort(m_strProxySslGateway.data(), static_cast<int>(m_strProxySslGateway.size()), host, port)) {
    MS_ERROR_TRACE(aWho << ", proxy gateway text unusable");
    return false;
  }
  aOut.tcp = CCmInetAddr(host.c_str(), port);
  return true;
}

void CMmClientSession::ConnToDataTpt(CMmDataTransportProxy* p_data_tpt, signed char aConnect,
                                     unsigned int aForcedConnType) {
  if (p_data_tpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "p_data_tpt");
    return;
  }
  // Leaves before the status is touched. AddDataTpts passes bCreated here, so a transport that
  // exists already is not connected a second time.
  if (aConnect == 0) return;
  sess_status = 5;
  DataTptTarget to;
  // The status is 5 by now even when no usable address comes out. This and a failing Connect are
  // only traced, as the method returns nothing to its caller.
  if (!DataTptAddrs(to, "CMmClientSession::ConnToDataTpt")) return;
  // The last argument points into the local target and is null without a gateway, which is how the
  // proxy can tell the two cases apart.
  const CmResult res = p_data_tpt->Connect(to.udp, to.tcp, to.third, encrypt_type, aForcedConnType, m_cDmzFlag,
                                           m_strGatewayHeader, m_byMediaServerKind, to.gateway ? &to.header : nullptr);
  if (res != 0) MS_ERROR_TRACE("CMmClientSession::ConnToDataTpt, Error");
}

void CMmClientSession::ReConnDataTpt(CMmSessionTransport* aTransport) {
  CMmDataTransportProxy* p = GetDataTptByIt(aTransport);
  if (p == nullptr) return;
  // A type forced for the session goes first. Only when there is none (0) does the proxy's own
  // state choose: 1 when TcpConnType holds, otherwise 2 when UdpConnType holds, otherwise still 0.
  // The 1 passed below is needed, since ConnToDataTpt does nothing for 0.
  std::uint32_t type = GetConnType(0);
  if (type == 0) type = p->TcpConnType() ? 1 : p->UdpConnType() ? 2 : 0;
  ConnToDataTpt(p, 1, type);
}

// Moves the data transports whose type is in aTypes to a new connection and returns the types it
// dealt with. With transports of type 8 and 16 and aTypes 8, only the first is handled and the
// answer is 8. No list, no common type or no usable address gives 0.
unsigned int CMmClientSession::RebuildImpl(unsigned int aTypes, signed char aProtocolChange, signed char aExpectedUdp) {
  if (m_DataTpts.empty() || (aTypes & m_app_data_type) == 0) return 0;
  MS_INFO_TRACE("CMmClientSession::RebuildImpl, data_type: " << aTypes << ", prot_change: "
                                                             << static_cast<int>(aProtocolChange) << ", expected_udp: "
                                                             << static_cast<int>(aExpectedUdp) << ", sess_type: "
                                                             << static_cast<unsigned>(m_bySessionType)
                                                             << ", data_tpts: " << m_DataTpts.size()
                                                             << ", this_app: " << m_app_data_type);
  // Names the existing binding by user, session and conference, so that a bound transport can be
  // rebuilt without a new join. The proxies in the loop share this one copy.
  CsRebuildSessInfo info;
  info.UserID = m_UserId;
  info.SecondID = m_SessionId;
  info.BindValue = m_qwSessConfId;
  info.ClientVersion = m_dwClientVersion;
  info.SessionType = m_bySessionType;
  info.bProtChange = static_cast<std::uint8_t>(aProtocolChange);
  // The same test by which SendBindChannelRequest picks its second form, so both must be changed
  // together.
  info.bVersion2 = m_ResvInfo.m_dwValue2 != 0 ? 1 : 0;
  DataTptTarget to;
  if (!DataTptAddrs(to, "CMmClientSession::RebuildImpl")) return 0;
  unsigned int rebuilt = 0;
  for (CMmDataTransportProxy* p : m_DataTpts) {
    if (p == nullptr) {
      MS_ERROR_TRACE("CMmClientSession::RebuildImpl, Null");
      continue;
    }
    if ((p->GetAppDataType() & aTypes) == 0) continue;
    // Added before the protocol test below, so a transport that is left alone because it already
    // has the expected connection type still shows in the returned mask.
    rebuilt |= p->GetAppDataType();
    if (aProtocolChange != 0 && p->TheSameConnType(aExpectedUdp)) {
      MS_WARNING_TRACE("CMmClientSession::RebuildImpl, tpt: " << static_cast<const void*>(p));
      continue;
    }
    // The session's forced type wins. When it is 0, the proxy may put in its own forced type.
    unsigned type = GetConnType(0);
    if (type == 0) p->GetForceConnType(type);
    // Only a bound transport has a binding to carry over, so only it gets the rebuild information.
    // One that never finished its bind is connected from the start.
    if (p->HasBinded())
      p->Rebuild(to.udp, to.tcp, to.third, encrypt_type, type, m_byMediaServerKind, to.gateway ? &to.header : nullptr,
                 info, m_cDmzFlag, m_strGatewayHeader);
    else
      p->Connect(to.udp, to.tcp, to.third, encrypt_type, type, m_cDmzFlag, m_strGatewayHeader, m_byMediaServerKind,
                 to.gateway ? &to.header : nullptr);
  }
  if (rebuilt == 0) MS_WARNING_TRACE("CMmClientSession::RebuildImpl, nothing");
  return rebuilt;
}

// Builds one of four requests. The session type decides between the short form (type 16) and the
// extended one, which adds the data type, client version and reserved bits. m_ResvInfo decides
// whether the conference id travels as a number or as text.
void CMmClientSession::SendBindChannelRequest(CMmDataTransportProxy* p_data_tpt) {
  if (p_data_tpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "p_data_tpt");
    return;
  }
  MS_INFO_TRACE("CMmClientSession::SendBind, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                          << ", sess_status: " << sess_status
                                                          << ", conf_id: " << m_qwSessConfId << ", cmd_tpt: "
                                                          << static_cast<const void*>(m_pCmdTransport)
                                                          << ", data_tpt: " << static_cast<const void*>(p_data_tpt)
                                                          << ", app_type: " << p_data_tpt->GetAppDataType());
  // The number forms carry the low 32 bits of the conference id, while the text forms carry all 64
  // bits in decimal.
  const bool second = m_ResvInfo.m_dwValue2 != 0;
  const CCmString confText = std::to_string(m_qwSessConfId);
  std::unique_ptr<CCmMessageBlock> block;
  if (m_bySessionType == 16) {
    if (!second) {
      CMmBindDataChannelRequest pdu;
      pdu.m_UserID = m_UserId;
      pdu.m_SessionID = m_SessionId;
      pdu.m_dwConfID = static_cast<std::uint32_t>(m_qwSessConfId);
      block = EncodeInto(pdu, 13);
    } else {
      CMmBindDataChannelRequestV2 pdu;
      pdu.m_UserID = m_UserId;
      pdu.m_SessionID = m_SessionId;
      pdu.m_strConfID = confText;
      // The size follows the text: an id of 10 digits needs 21 bytes.
      block = EncodeInto(pdu, static_cast<std::uint32_t>(confText.size()) + 11);
    }
  } else {
    // What the client announces about itself. It is separate from m_ResvInfo, which only chose the
    // form.
    StMmRevedInfo reserved;
    reserved.m_dwValue1 = 6;  // bits 1 and 2: the new key is understood
    MS_INFO_TRACE("CMmClientSession::SendBindChannelRequest, support new key");
    if (!second) {
      CMmBindRequestEx pdu;
      pdu.m_UserID = m_UserId;
      pdu.m_SessionID = m_SessionId;
      pdu.m_dwConfID = static_cast<std::uint32_t>(m_qwSessConfId);
      pdu.m_dwAppDataType = p_data_tpt->GetAppDataType();
      pdu.m_dwClientVersion = m_dwClientVersion;
      pdu.m_ResvInfo = reserved;
      block = EncodeInto(pdu, 33);
    } else {
      CMmBindRequestExV2 pdu(m_UserId, confText, m_SessionId, p_data_tpt->GetAppDataType(), m_dwClientVersion,
                             reserved);
      block = EncodeInto(pdu, pdu.GetLength());
    }
  }
  if (block == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  p_data_tpt->SendBindRequest(*block);
  if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_BIND_SENT);
}

// The common end of both bind answers; aStun changes only the trace texts. A non-zero code on a
// single transport ends the whole session through SilentLeave.
void CMmClientSession::OnBindResult(int aCode, CMmSessionTransport* aTransport, void* aContext, bool aStun) {
  MS_INFO_TRACE((aStun ? "CMmClientSession::OnMCSStunBindDataChannel, sess_type: "
                       : "CMmClientSession::OnMCSBindDataChannel, sess_type: ")
                << static_cast<unsigned>(m_bySessionType) << ", return_code: " << aCode
                << ", sess_status: " << sess_status);
  if (aCode != 0) {
    if (aStun) MS_ERROR_TRACE("CMmClientSession::OnMCSStunBindDataChannel, Error");
    else MS_ERROR_TRACE("CMmClientSession::OnMCSBindDataChannel, Error");
    SilentLeave(0);
    return;
  }
  if (aTransport != nullptr) {
    // The proxy hears of its bind before the test below, so that the test sees its state after
    // this answer. aContext is cast unchecked and must therefore be the CMmDataTransport the
    // answer came on. A transport outside the list is passed over.
    if (CMmDataTransportProxy* p = GetDataTptByIt(aTransport))
      p->OnDataTptBindSucceed(m_UserId.m_dwSessionID, m_qwConfId, static_cast<CMmDataTransport*>(aContext));
  }
  // With two transports the first answer normally finds the other unbound and nothing happens; the
  // second one completes the session. The status test keeps a late or repeated answer from
  // announcing a ready session again.
  if (sess_status != 7 && AllDataTptBinded()) OnBindSuccess();
}

void CMmClientSession::OnMCSBindDataChannel(CMmBindDataChannelResponse* aResponse, CMmSessionTransport* aTransport,
                                            void* aContext) {
  if (aResponse == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pResponse");
    return;
  }
  OnBindResult(static_cast<int>(aResponse->m_dwResult), aTransport, aContext, false);
}

void CMmClientSession::OnMCSStunBindDataChannel(int aResult, CMmSessionTransport* aTransport, void* aContext) {
  OnBindResult(aResult, aTransport, aContext, true);
}

// Makes the session ready. The response timer and the reconnect schedule are stopped first, so
// neither can fire for an attempt that has succeeded. A main transport without a known type is
// traced but does not hold the session back.
void CMmClientSession::OnBindSuccess() {
  CancelResponseTimer();
  StopReconnect();
  ExtTimes = 0;
  CMmDataTransportProxy* main = GetDataTptByAppDataType(m_bySessionType == 32 ? 8 : m_app_data_type);
  unsigned char type = 0;
  if (main != nullptr && main->GetTransptType(type) == 0) {
    MS_INFO_TRACE("CMmClientSession::OnBindSuccess: " << static_cast<unsigned>(type));
    // The status becomes 7 only further down, so a send made from inside this callback or
    // OnDataConnInfo still sees the earlier status.
    if (m_pSink != nullptr) m_pSink->OnNotifyDataTransptType(type);
  } else {
    MS_ERROR_TRACE("CMmClientSession::OnBindSuccess, error, sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                                         << ", sess_status: " << sess_status
                                                                         << ", data_tpt: "
                                                                         << static_cast<const void*>(main));
  }
  for (CMmDataTransportProxy* p : m_DataTpts) {
    if (p == nullptr) {
      MS_ERROR_TRACE("CMmClientSession::OnBindSuccess, Null");
      continue;
    }
    MmStConnInfo info;
    std::uint32_t flow = 0;
    p->GetConnInfoFlowType(info, flow);
    OnDataConnInfoToMcs(info, flow);
  }
  // AddDataTpts gave the keys only to entries it found newly created, and to none in a play
  // session. This pass brings them to the session's transports whatever way they joined the list.
  UpdateDataTransportCRCInfo();
  // Set before the sink hears that the session is ready, because the media sends refuse any status
  // but 7 and the application may start sending from inside that callback.
  sess_status = 7;
  if (m_pSink != nullptr) m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_READY);
  // The path has worked, so the next build is free again to leave the connection type open.
  dwUdpStunFail = 0;
}

void CMmClientSession::OnDataConnInfoToMcs(const MmStConnInfo& aInfo, unsigned int aFlowType) {
  if (m_pSink == nullptr) {
    MS_ERROR_TRACE("CMmClientSession::OnDataConnInfoToMcs, sink=null");
    return;
  }
  m_pSink->OnDataConnInfo(aInfo, aFlowType);
}

void CMmClientSession::UpdateDataTransportCRCInfo() {
  MS_INFO_TRACE("CMmClientSession::UpdateDataTransportCRCInfo()");
  // The keys go out as a full set of four or not at all, so a transport never gets a key without
  // its matching vector from here.
  if (m_dataCRC_Key.empty() || m_dataCRC_IVEn.empty() || m_dataCRC_keyDe.empty() || m_dataCRC_IVDe.empty()) return;
  const auto tell = [&](unsigned int aType) {
    if (CMmDataTransportProxy* p = GetDataTptByAppDataType(aType))
      p->SetDataCRCInfo(m_dataCRC_Key, m_dataCRC_IVEn, m_dataCRC_keyDe, m_dataCRC_IVDe);
  };
  // Type 32 has separate transports for 16 and 8, and the lookup wants the exact type, so each is
  // told by itself. One that is not there is skipped.
  if (m_bySessionType == 32) {
    tell(16);
    tell(8);
  } else {
    tell(m_app_data_type);
  }
}

// Sending ---------------------------------------------------------------------

// Inline: per packet, and only sends in this file use them.
inline CMmClientSession::SendBlock::~SendBlock() {
  // Only the holder of the session's block gives it back. A nested send on its own block, or one
  // around the caller's packet, must leave the flag alone, or the outer send's bytes could be
  // overwritten. With no block taken and none created yet both pointers are null, and the flag is
  // false anyway.
  if (m_pBlock == m_Session.m_pSendBlock.get()) m_Session.m_bSending = false;
}

inline CCmMessageBlock& CMmClientSession::SendBlock::Get(std::uint32_t aSize) {
  // Once a block is chosen aSize no longer matters, which is why SendDataIn can ask for Get(0) to
  // reach the PDU it has just encoded.
  if (m_pBlock != nullptr) return *m_pBlock;
  // The session's block serves up to 65599 bytes (65535 + 64). A larger request, or one made while
  // the block is in use, falls through to a block of its own.
  if (!m_Session.m_bSending && aSize <= kSendBlockSize) {
    if (!m_Session.m_pSendBlock) {
      // Room in front for a frame length and behind for a check trailer, so
      // a connection can send the PDU where it is.
      constexpr std::uint32_t kFront = 2, kBehind = kMmCrcTrailerSize;
      m_Session.m_pSendBlock = std::make_unique<CCmMessageBlock>(kFront + kSendBlockSize + kBehind);
      m_Session.m_pSendStart = m_Session.m_pSendBlock->m_pWritePtr + kFront;
    }
    m_Session.m_bSending = true;
    m_pBlock = m_Session.m_pSendBlock.get();
    // Empties the block by going back to the remembered start, since encoding and sending move
    // both pointers. The start lies 2 bytes in, so the room in front is there for every send.
    m_pBlock->m_pReadPtr = m_pBlock->m_pWritePtr = m_Session.m_pSendStart;
    return *m_pBlock;
  }
  m_pOwn = std::make_unique<CCmMessageBlock>(aSize);
  m_pBlock = m_pOwn.get();
  return *m_pBlock;
}

inline bool CMmClientSession::SendBlock::Around(CCmMessageBlock& aPacket, std::uint32_t aHead) {
  // A chained packet does not lie in one piece, and a locked one may not be written, so neither
  // can take the fields in front. On false the packet is unchanged and Get picks a block as usual.
  if (aPacket.GetNext() != nullptr || (aPacket.m_Flag & CCmMessageBlock::WRITE_LOCKED) != 0) return false;
  const std::uint32_t len = aPacket.GetTopLevelLength();
  // Capacity less the free space behind and the readable bytes leaves the room in front: 1500 -
  // 400 - 1000 = 100.
  const std::uint32_t front = aPacket.GetCapacity() - aPacket.GetChainedSpace() - len;
  if (front < aHead + 2) return false;
  // Both pointers go back by aHead, so the block counts as empty while the payload stays where it
  // was. After exactly aHead bytes of fields the write pointer meets the payload again.
  aPacket.m_pReadPtr = aPacket.m_pWritePtr = aPacket.m_pReadPtr - aHead;
  m_pBlock = &aPacket;
  return true;
}

int CMmClientSession::SendCommand(CMmSID aTarget, unsigned char aCommand, unsigned int aLength, unsigned char* aData,
                                  unsigned short aValue) {
  if (m_pCmdTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
    return CM_RESULT_NULL_POINTER;
  }
  CMmApplicationCommandPduT27 pdu;
  return SendCommandPdu(pdu, aTarget, aCommand, aLength, aData, aValue);
}

// Differs from SendCommand in the PDU type it fills. A missing command transport is noticed in
// SendCommandPdu, after the encoding.
int CMmClientSession::SendPlayCommand(CMmSID aTarget, unsigned char aCommand, unsigned int aLength,
                                      unsigned char* aData, unsigned short aValue) {
  CMmApplicationCommandPDUQVX2 pdu;
  return SendCommandPdu(pdu, aTarget, aCommand, aLength, aData, aValue);
}

int CMmClientSession::SendCommandPdu(CMmApplicationCommandPDUQVX2& aPdu, CMmSID aTarget, unsigned char aCommand,
                                     unsigned int aLength, const unsigned char* aData, unsigned short aValue) {
  // The command data travels with a 16-bit length.
  if (aLength > 0xFFFF || (aLength != 0 && aData == nullptr)) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return CM_RESULT_FAILURE;
  }
  aPdu.m_byCommand = aCommand;
  aPdu.m_TargetID = aTarget;
  aPdu.m_dwValue = 0;
  aPdu.m_wValue = aValue;
  aPdu.m_wDataLen = static_cast<std::uint16_t>(aLength);
  // The PDU only refers to the caller's bytes until Encode puts them into the block, so aData must
  // stay valid up to there.
  aPdu.m_pData = aData;
  aPdu.m_SessionID = m_SessionId;
  std::unique_ptr<CCmMessageBlock> block = EncodeInto(aPdu, aLength + 20);
  if (block == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return CM_RESULT_FAILURE;
  }
  if (m_pCmdTransport == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pCmdTransport");
    return CM_RESULT_NULL_POINTER;
  }
  // The block belongs to this method and is freed on return, whatever Send answers.
  return static_cast<int>(m_pCmdTransport->Send(block.get()));
}

int CMmClientSession::SendData(CMmSID aTarget, unsigned char aKind, unsigned char aFlowType, unsigned char aByte,
                               unsigned short aFirst, unsigned int aLength, unsigned char* aData,
                               unsigned short aSecond, unsigned short aThird) {
  if (sess_status != 7) return CM_RESULT_FAILURE;
  // The last 0 becomes the feed flag. aByte and aFirst are accepted for the interface, but
  // SendDataNew does not use them.
  return SendDataNew(aTarget, aKind, aFlowType, aByte, aFirst, aLength, aData, aSecond, aThird, 0);
}

// Inline: each send below gets its own copy, the direct one without the
// around case.
[[gnu::always_inline]] inline int CMmClientSession::SendDataIn(CMmSID aTarget, unsigned char aKind,
                                                               unsigned char aFlowType, unsigned int aLength,
                                                               unsigned char* aData, unsigned short aSecond,
                                                               unsigned short aThird, unsigned int aValue,
                                                               CCmMessageBlock* aAround) {
  // Repeated here because SendDataNew and SendDataNewAround come in without SendData's test.
  if (sess_status != 7) return CM_RESULT_FAILURE;
  const unsigned int type = AppDataTypeOfFlow(aFlowType);
  // The flow type must be known and belong to this session: with a mask of 4, flow type 200 passes
  // and 201 (type 8) is refused.
  if (type == 0 || (type & m_app_data_type) == 0) {
    MS_ERROR_TRACE("send_data, flow_type, " << static_cast<unsigned>(aFlowType) << ", sess_type: "
                                            << static_cast<unsigned>(m_bySessionType) << ", app_data_type: " << type
                                            << ", m_app_data_type: " << m_app_data_type);
    return CM_RESULT_FAILURE;
  }
  // The PDUs carry a 16-bit data length.
  if (aLength > 0xFFFF || (aLength != 0 && aData == nullptr)) {
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
    return CM_RESULT_FAILURE;
  }
  IntelNetFeedInfo feed;
  // Keeps the low 8 bits of the value: 0x102 gives 2.
  feed.m_byFeedFlag = static_cast<std::uint8_t>(aValue);
  // Must live until SendMultiMediaData has returned, as its destructor hands the session's block
  // back for the next send.
  SendBlock out(*this);
  CmResult res = CM_RESULT_FAILURE;
  unsigned int tptType = m_app_data_type;
  switch (m_bySessionType) {
    case 4: {
      // Data type 1 with its feed, written from the values straight into
      // the block: a send block always has the room.
      constexpr std::uint32_t kHead = CMmAppDataSvcEngine::kMediaHeadSize;
      // The answer can be ignored. If the packet does not fit, Get supplies another block and the
      // payload is copied below.
      if (aAround != nullptr) out.Around(*aAround, kHead);
      CCmMessageBlock& b = out.Get(kHead + aLength);
      // Leaving the switch here keeps res at failure, so nothing is sent from a block that cannot
      // take the head and the payload.
      if (b.GetNext() != nullptr || (b.m_Flag & CCmMessageBlock::WRITE_LOCKED) != 0 ||
          b.GetChainedSpace() < kHead + aLength)
        break;
      std::uint8_t* p = CMmAppDataSvcEngine::WriteFields(b.m_pWritePtr, 1, aSecond, m_UserId, aTarget, aKind,
                                                         m_SessionId, feed, aFlowType);
      p = CMmAppDataSvcEngine::WriteBig(p, static_cast<std::uint16_t>(aLength));
      // Made around, the payload is in place already.
      if (aLength != 0 && p != aData) std::memcpy(p, aData, aLength);
      // Takes in the payload in both cases, including the one where it was already in place and
      // not copied.
      b.m_pWritePtr = p + aLength;
      res = CM_RESULT_OK;
      break;
    }
    case 32: {
      AppMediaStreamingData pdu;
      pdu.m_byVersion = 0;
      pdu.m_byFlowType = aFlowType;
      pdu.m_wFlag = aSecond;
      pdu.m_SessionID = m_SessionId;
      pdu.m_SourceID = m_UserId;
      pdu.m_TargetID = aTarget;
      pdu.m_byDataKind = aKind;
      pdu.m_FeedInfo = feed;
      pdu.m_wDataLen = static_cast<std::uint16_t>(aLength);
      pdu.m_pData = aData;
      res = pdu.Encode(out.Get(pdu.GetLength()));
      // This session has a transport for each data type, so the flow's own type picks it instead
      // of the whole mask.
      tptType = type;
      break;
    }
    case 8: {
      const unsigned char* bytes = aData;
      std::uint32_t length = aLength;
      unsigned short flags = aSecond;
      // Without an encryptor the bytes go out as they came and the flag stays clear. A failed
      // encryption ends the send; it does not fall back to the plain bytes.
      if (m_pEncrypt != nullptr) {
        unsigned char* sealed = nullptr;
        std::uint32_t sealedLen = 0;
        if (m_pEncrypt->MultiMediaDataEncrypt(aData, aLength, sealed, sealedLen, 17) != 0) {
          MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
          return CM_RESULT_FAILURE;
        }
        bytes = sealed;
        length = sealedLen;
        flags |= MM_PDU_FLAG_ENCRYPTED;
      }
      CMmVOIPDataCombinedPDUT27 pdu;
      pdu.packet_num = 1;
      pdu.m_ChannelID = aTarget;
      pdu.m_byReserved = 0;
      pdu.m_wFlag = flags;
      pdu.m_wValue2 = aThird;
      // The packet area is the session's own string, kept between sends.
      pdu.m_strPacketArea.swap(m_strVoiceArea);
      pdu.m_strPacketArea.clear();
      // The packet is preceded by its length in four bytes, highest first, taken after encryption:
      // 300 is written as 00 00 01 2C.
      const char len[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                           static_cast<char>(length >> 8), static_cast<char>(length)};
      pdu.m_strPacketArea.append(len, 4);
      pdu.m_strPacketArea.append(reinterpret_cast<const char*>(bytes), length);
      res = pdu.Encode(out.Get(static_cast<std::uint32_t>(pdu.m_strPacketArea.size()) + 19));
      // Swapped back whether or not the encoding worked; otherwise the string's storage would go
      // away with the PDU and the next packet would have to allocate again.
      pdu.m_strPacketArea.swap(m_strVoiceArea);
      break;
    }
    default:
      MsAssertFailed(__FILE__, __LINE__, "FALSE");
      return CM_RESULT_FAILURE;
  }
  if (res != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
    return CM_RESULT_FAILURE;
  }
  CMmDataTransportProxy* p_data_tpt = GetDataTptByAppDataType(tptType);
  if (p_data_tpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "p_data_tpt");
    return CM_RESULT_NULL_POINTER;
  }
  if (p_data_tpt->SendMultiMediaData(&out.Get(0), m_bySessionType) != 0) {
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
    return CM_RESULT_FAILURE;
  }
  return 0;
}

int CMmClientSession::SendDataNew(CMmSID aTarget, unsigned char aKind, unsigned char aFlowType, unsigned char,
                                  unsigned short, unsigned int aLength, unsigned char* aData, unsigned short aSecond,
                                  unsigned short aThird, unsigned int aValue) {
  return SendDataIn(aTarget, aKind, aFlowType, aLength, aData, aSecond, aThird, aValue, nullptr);
}

int CMmClientSession::SendDataNewAround(CMmSID aTarget, unsigned char aKind, unsigned char aFlowType, unsigned char,
                                        unsigned short, CCmMessageBlock& aPacket, unsigned short aSecond,
                                        unsigned short aThird, unsigned int aValue) {
  // Length and payload address are read before SendDataIn can move the packet's pointers. It later
  // compares that address with its write position to see whether a copy is needed.
  return SendDataIn(aTarget, aKind, aFlowType, aPacket.GetTopLevelLength(), aPacket.m_pReadPtr, aSecond, aThird, aValue,
                    &aPacket);
}

int CMmClientSession::SendData(unsigned int aLength, unsigned char* aData, unsigned char aFlowType) {
  if (sess_status != 7) return CM_RESULT_FAILURE;
  if (aData == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpData");
    return CM_RESULT_NULL_POINTER;
  }
  if (aLength == 0) {
    MsAssertFailed(__FILE__, __LINE__, "dwLength > 0");
    return CM_RESULT_NULL_POINTER;
  }
  // Only type 32 looks at the flow type. An unknown one becomes type 0, for which a transport is
  // hardly found; the other session types use their own mask.
  const unsigned int type = m_bySessionType == 32 ? AppDataTypeOfFlow(aFlowType) : m_app_data_type;
  CMmDataTransportProxy* p_data_tpt = GetDataTptByAppDataType(type);
  if (p_data_tpt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "p_data_tpt");
    return CM_RESULT_NULL_POINTER;
  }
  // The bytes are ready-made, so they are copied into the block without PDU fields. Encryption and
  // the 16-bit length limit of the PDU sends do not apply here.
  SendBlock out(*this);
  CCmMessageBlock& block = out.Get(aLength);
  block.Write(aData, aLength);
  if (p_data_tpt->SendMultiMediaData(&block, m_bySessionType) == 0) {
    // One success on any session ends the run of failures for the whole process. Relaxed order is
    // enough, because the counter guards no other data.
    errorLogNum.store(0, std::memory_order_relaxed);
    return 0;
  }
  // A failure whose run count before it is a multiple of 200 is not
  // reported, so a dead link reports at most 199 of every 200.
  if (errorLogNum.fetch_add(1, std::memory_order_relaxed) % 200 != 0)
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
  return CM_RESULT_FAILURE;
}

int CMmClientSession::SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) { return 0; }

// Receiving -------------------------------------------------------------------

void CMmClientSession::OnMCSDataReceive(CMmAppDataPduT27* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnReceiveData(aPdu->m_SourceID, aPdu->m_byA, aPdu->m_byB, aPdu->m_wValue,
                         static_cast<unsigned int>(aPdu->m_Data.size()),
                         reinterpret_cast<unsigned char*>(aPdu->m_Data.data()));
}

void CMmClientSession::OnMcsRoomlkDataRecv(CMmPduRoomlkVideoData* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnReceiveData(aPdu->m_SourceID, aPdu->m_byB, 0, 0, static_cast<unsigned int>(aPdu->m_Data.size()),
                         reinterpret_cast<unsigned char*>(aPdu->m_Data.data()));
}

void CMmClientSession::OnMCSQVX2DataReceive(CMmApplicationDataPDUQVX2* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnReceiveData(aPdu->m_SessionID, 0, 0, 0, static_cast<unsigned int>(aPdu->m_Data.size()),
                         reinterpret_cast<unsigned char*>(aPdu->m_Data.data()));
}

void CMmClientSession::OnMCSVoipDataCombinedReceive(CMmSID aTargetId, signed char, unsigned int aFlags,
                                                    CCmString* aPacket, CMmSessionTransport*) {
  if (aPacket == nullptr || m_pSink == nullptr) return;
  // An encrypted packet is dropped when the session has no encryptor. The flag is the one
  // SendDataIn sets for session type 8.
  if ((aFlags & MM_PDU_FLAG_ENCRYPTED) != 0 && m_pEncrypt == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pDecryption");
    return;
  }
  m_pSink->OnReceiveData(aTargetId, 1, 2, 0, static_cast<unsigned int>(aPacket->size()),
                         reinterpret_cast<unsigned char*>(aPacket->data()));
}

void CMmClientSession::OnMCSRtcpDataReceive(CMmApplicationRTCPDataPDU* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnReceiveRTCPData(aPdu->m_ID, aPdu->m_byValue, aPdu->m_wValue,
                             reinterpret_cast<unsigned char*>(aPdu->m_Data.data()));
}

void CMmClientSession::OnMCSCommandReceive(CMmApplicationCommandPDUQVX2* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr || m_pSink == nullptr) return;
  m_pSink->OnReceiveCommand(aPdu->m_TargetID, static_cast<unsigned int>(aPdu->m_Data.size()),
                            reinterpret_cast<unsigned char*>(aPdu->m_Data.data()));
}

void CMmClientSession::OnMcsRecvSvcData(CMmAppDataSvcEngine* aPdu) {
  if (aPdu == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "svc_data");
    return;
  }
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  // Takes the target before the source, unlike the OnReceiveData calls here, which name one id
  // only.
  m_pSink->OnReceiveVideoData(aPdu->m_TargetID, aPdu->m_SourceID, 0, 0, 0,
                              static_cast<unsigned int>(aPdu->m_recved_data.size()),
                              reinterpret_cast<unsigned char*>(aPdu->m_recved_data.data()), 0);
}

void CMmClientSession::OnMcsRecvMediaStreamingData(AppMediaStreamingData* aPdu) {
  if (aPdu == nullptr) return;
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  // The flow type goes in the place of the kind, so the application can tell the streams of one
  // session apart.
  m_pSink->OnReceiveData(aPdu->m_SourceID, aPdu->m_byFlowType, 0, 0,
                         static_cast<unsigned int>(aPdu->m_recved_data.size()),
                         reinterpret_cast<unsigned char*>(aPdu->m_recved_data.data()));
}

void CMmClientSession::OnMcsQORDataRecv(unsigned int aLength, unsigned char* lpData, signed char aRtp,
                                        unsigned int aAppDataType) {
  if (lpData == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "lpData");
    return;
  }
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  // The application knows the stream by flow type, so the transport's data type is turned back
  // first: 8 arrives as 201.
  const unsigned char flow = FlowOfAppDataType(aAppDataType);
  if (aRtp != 0) m_pSink->OnReceiveRTPData(static_cast<unsigned short>(aLength), lpData, flow);
  else m_pSink->OnReceiveRTCPData(static_cast<unsigned short>(aLength), lpData, flow);
}

void CMmClientSession::OnMCSBandWidthAdjust(CMmRecvStausRptPDU* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pRecvStatPDU != __null");
    return;
  }
  if (m_pSink != nullptr) m_pSink->OnBandwidthAdjust(&aPdu->m_Report);
}

void CMmClientSession::OnMCSPerfRpt(CMmPerfReptPDU* aPdu, CMmSessionTransport*) {
  if (aPdu == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pPerfRptPdu != __null");
    return;
  }
  if (m_pSink != nullptr) m_pSink->OnPerfRept(&aPdu->m_Report);
}

void CMmClientSession::OnMcsDownLinkStatus(unsigned int aFirst, unsigned int aSecond, unsigned int aThird) {
  if (m_pSink == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSink");
    return;
  }
  m_pSink->OnDownLinkStatusEx(aFirst, aSecond, aThird);
}

void CMmClientSession::NotifyBadVideoData() {
  if (m_pSink == nullptr) return;
  // The first 100 reports are only counted; the 101st resets the count and tells the sink, so a
  // run of bad video gives one status per 101 reports. Without a sink nothing is counted.
  if (++m_dwBadVideoCount < 101) return;
  m_dwBadVideoCount = 0;
  m_pSink->OnSessionStatus(m_SessionId, MM_SESS_PROGRESS_BAD_VIDEO);
}

}  // namespace _NEWCS_
