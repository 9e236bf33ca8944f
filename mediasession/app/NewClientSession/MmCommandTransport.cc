/*
 * Connect checks its input, picks the candidates and starts a race between them, and the result
 * arrives later in OnConnectIndication. There the base class handles it first and the session
 * manager is told afterwards. Once connected, OnReceive reads one type byte per PDU and calls the
 * matching manager handler on the same call stack. The plain-TCP switch is shared by the whole
 * process and read at each direct connect, so changing it leaves a running race as it is.
 */
#include "mediasession/app/NewClientSession/MmCommandTransport.h"

#include <atomic>

#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

// Atomic because the static setter has no tie to the thread that runs Connect.
std::atomic<bool> g_plainTcp{true};

}  // namespace

// Both pointers are borrowed and may be null; they are tested before use.
CMmCommandTransport::CMmCommandTransport(CCmConnectionManager* aConnMgr, CMmClientSessionManager* aSessMgr,
                                         std::uint32_t aServerType)
    : m_pConnMgr(aConnMgr), m_pSessMgr(aSessMgr) {
  bIsCmdTransport = true;
  m_dwServerType = aServerType;
}

// Virtual dispatch in a destructor stops at this class, and the qualified name makes that plain.
CMmCommandTransport::~CMmCommandTransport() { CMmCommandTransport::Disconnect(0); }

void CMmCommandTransport::SetPlainTcpCandidate(bool aOn) { g_plainTcp.store(aOn); }

void CMmCommandTransport::ResetForTesting() { g_plainTcp.store(true); }

// The gateway checks come before the connector is made, so refused input leaves no new connector
// and starts nothing.
CmResult CMmCommandTransport::Connect(const CCmInetAddr& aAddr, std::uint8_t aOptions, std::uint32_t aConnType,
                                      signed char bUseEncAddr, CCmString strEncAddr, std::uint8_t aGatewayKind,
                                      void* aParam) {
  const bool gateway = aGatewayKind == 1 || aGatewayKind == 2;
  CCmString header;
  if (gateway) {
    if (aParam == nullptr) {
      MS_ERROR_TRACE("CMmCommandTransport::Connect(),Param is needed for SPA or sslgateway.");
      return CM_RESULT_FAILURE;
    }
    // The cast is unchecked: for kinds 1 and 2 the caller must pass an MmCmdGatewayParam that
    // lives for the length of this call.
    const auto* param = static_cast<const MmCmdGatewayParam*>(aParam);
    SPA_DATA_HEADER hop{param->strRedirectAddr, param->strLocationId, 0};
    if (!BuildGatewayRequest(hop, bUseEncAddr, strEncAddr, false, header)) {
      MS_ERROR_TRACE("CMmCommandTransport::Connect(), gateway text holds a control byte");
      return CM_RESULT_FAILURE;
    }
  }
  // Made once and kept, so a later Connect on the same object reuses the held connector.
  if (!m_pConnector) {
    ICmDetectionConnector* made = nullptr;
    if (m_pConnMgr == nullptr || m_pConnMgr->CreateDetectionConnectionClient(made) != 0 || made == nullptr) {
      MS_ERROR_TRACE("CMmCommandTransport::Connect(),create dectection client failed.");
      return CM_RESULT_FAILURE;
    }
    m_pConnector = made;
    // Creation hands over one reference and the holder has taken its own; without this release the
    // connector would never be freed.
    made->ReleaseReference();  // the holder keeps it
  }
  CCmTimeValue none(0, 0);
  // Our race reads a negative delay as a start delay.
  CCmTimeValue tcpLater(-5, 0);
  // Counted from the start of the race, this leaves plain TCP about 10 s after its 5 s delay.
  CCmTimeValue timeout(15, 0);
  // A gateway kind wins over everything else: connection type, options and the plain-TCP switch
  // are not looked at.
  if (gateway) {
    // The header goes on a copy because aAddr is const; both gateway candidates carry the same
    // header and start without delay.
    CCmInetAddr hop(aAddr);
    hop.SetHttpHeader(header);
    m_pConnector->AddConnection(MM_CONN_TYPE_SSL_GATEWAY, hop, &none, 1);
    m_pConnector->AddConnection(MM_CONN_TYPE_SSL_GATEWAY_2, hop, &none, 1);
  } else if (aConnType == 3 || (aOptions & 2) || !g_plainTcp.load()) {
    CCmInetAddr tls;
    // Keeps the host but replaces the caller's port with 443, unlike the TLS candidate below,
    // which uses aAddr as given.
    tls.Set(aAddr.GetIpDisplayName().c_str(), 443, true);
    m_pConnector->AddConnection(MM_CMD_CONN_TYPE_TLS, tls, &none, 1);
  } else {
    // With the 5 s delay, TLS to the same address wins whenever it comes up sooner, and plain TCP
    // serves as the fallback.
    m_pConnector->AddConnection(MM_CMD_CONN_TYPE_TCP, aAddr, &tcpLater, 1);
    m_pConnector->AddConnection(MM_CMD_CONN_TYPE_TLS, aAddr, &none, 1);
  }
  m_pConnector->StartDetectionConnect(this, &timeout);
  m_bConnected = false;
  return CM_RESULT_OK;
}

CmResult CMmCommandTransport::Disconnect(CmResult aReason) {
  m_bConnected = false;
  return CMmSessionTransport::Disconnect(aReason);
}

CmResult CMmCommandTransport::Send(CCmMessageBlock* aMsg) { return CMmSessionTransport::Send(aMsg); }

void CMmCommandTransport::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aId) {
  m_bConnected = aReason == 0;
  // Runs before the manager is called, so the base class has dealt with the transport when the
  // manager uses this object.
  CMmSessionTransport::OnConnectIndication(aReason, aTrpt, aId);
  if (m_pSessMgr == nullptr) return;
  // A certificate refusal goes to its own handler and returns, so OnConnect is not called for it.
  // Success and other failures share OnConnect, told apart by aReason.
  if (IsSSLCertification(aReason)) {
    // The refusal's code is the id of its certificate.
    if (aId == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "aRequestId");
      return;
    }
    const long id = static_cast<long>(aReason);
    MS_INFO_TRACE("CMmCommandTransport::OnConnectIndication(), MCS ssl certification, id=" << id);
    const char* certificate = GetCertificate(id);
    if (certificate == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "szCert");
      return;
    }
    m_pSessMgr->OnMCSConnectCertification(aReason, CCmString(certificate), this);
    return;
  }
  m_pSessMgr->OnConnect(aReason, 1, this);
}

void CMmCommandTransport::OnDisconnect(CmResult aReason, ICmTransport*) {
  if (m_pSessMgr != nullptr) m_pSessMgr->OnDisconnect(aReason, 1, this);
}

void CMmCommandTransport::OnReceive(CCmMessageBlock& aData, ICmTransport*, void*) {
  std::uint8_t type = 0;
  // An empty block fails here and is dropped, leaving the connection up.
  if (aData.Read(&type, 1) != 0) {
    MS_ERROR_TRACE("CMmCommandTransport::OnReceive(), read type failed");
    return;
  }
  CMmClientSessionManager* m = m_pSessMgr;
  if (m == nullptr) return;
  CCmMessageBlock* b = &aData;
  switch (type) {
    // Types 12 and 195 share one handler, which tells them apart by the second argument.
    case 12: m->OnMCSSessionJoin(b, 0, this); break;
    case 195: m->OnMCSSessionJoin(b, 1, this); break;
    case 14: m->OnMCSSessionLeave(b, this); break;
    case 16: m->OnMCSChannelJoin(b, this); break;
    case 18: m->OnMCSChannelLeave(b, this); break;
    case 21:
      MS_ERROR_TRACE("CMmCommandTransport::OnReceive(), MM_SESSION_PDU_TYPE_BIND_DATA_CHANNEL_RQST");
      m->OnMCSBindDataChannel(b, nullptr, nullptr);
      break;
    case 23: m->OnMCSChannelChange(b, this); break;
    case 24: m->OnMCSChannelSubscribe(b, this); break;
    case 25: m->OnMCSRosterChange(b, this); break;
    case 26: m->OnMCSSessionStatus(b, this); break;
    // Accepted without action, which keeps it out of the warning for unknown types.
    case 31: break;
    case 51:
    case 76: m->OnMCSCommandReceive(b, this); break;
    case 68: m->OnMCSPerfRpt(b, this); break;
    case 69: m->OnMcsRejectUser(b, this); break;
    case 70: m->OnMCSBandWidthAdjust(b, this); break;
    case 81: m->OnMcsEncryptInfo(b, this); break;
    // Unlike most handlers here, this one gets a fixed number in place of this transport.
    case 212: m->OnMcsDownLinkReport(b, 200); break;
    case 213: OnRecvQosControlPdu(aData); break;
    case 221: m->OnMCSDataCRCAnswer(b, this); break;
    case 253: m->OnMCSMediaSDPAnswer(b, this); break;
    // An unknown type is logged and skipped, so a peer that sends newer PDUs does not lose the
    // connection.
    default:
      MS_WARNING_TRACE("CMmCommandTransport::OnReceive(), Unknow head type = " << static_cast<unsigned>(type));
      break;
  }
}

// Uses m_pSessMgr without a test and relies on OnReceive, its only caller, having returned early
// for null.
void CMmCommandTransport::OnRecvQosControlPdu(CCmMessageBlock& aData) {
  CMmQosControlPdu pdu;
  if (pdu.Decode(aData) != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "QosControlPdu.Decode");
    return;
  }
  // Only looked up: the PDU has no further effect on this side.
  if (m_pSessMgr->find_its_data_tpt(this, pdu.m_dwAppType) == nullptr)
    MS_ERROR_TRACE("CMmCommandTransport::OnRecvQosControlPdu, app_type: " << pdu.m_dwAppType);
}

}  // namespace _NEWCS_
