/*
 * Runs the client side of a connection rebuild as a small state machine driven by transport and
 * timer callbacks. DoConn starts the connector (state 1), OnConnectIndication sends the bind and
 * arms the timer (state 2), and a bind answer reaches IntelOnBindResp, which gives connector and
 * transport to the owner through OnRebuild. Failures go through NotifyFailed to the owner's
 * IntelDisc. Since the owner may delete the engine in either call, no member may be touched
 * afterwards.
 */
#include "mediasession/app/NewClientSession/MmRebuildEngine.h"

#include <string>

#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

StMmRevedInfo NewKeyReserved() {
  StMmRevedInfo r;
  r.m_dwValue1 = 7;  // data check, new key support, new key block
  return r;
}

}  // namespace

CMmRebuildEngine::CMmRebuildEngine(CCmConnectionManager*, CMmDataTransport* aOwner, unsigned char aSessionType)
    : m_pUpper(aOwner), m_dwSessionType(aSessionType) {
  // Without an owner the media and server types keep the values the base class gave them.
  if (aOwner != nullptr) {
    m_dwMediaDataType = aOwner->m_dwMediaDataType;
    m_dwServerType = aOwner->m_dwServerType;
  }
  MS_INFO_TRACE("CMmRebuildEngine::CMmRebuildEngine");
  MS_INFO_TRACE("CMmRebuildEngine::CMmRebuildEngine, session_type=" << m_dwSessionType
                                                                    << ", media_data_type=" << m_dwMediaDataType);
}

CMmRebuildEngine::~CMmRebuildEngine() {
  MS_INFO_TRACE("CMmRebuildEngine::~CMmRebuildEngine");
  // The timer holds this object as its sink, so it must not fire once the engine is gone.
  m_BindTimer.Cancel();
}

CmResult CMmRebuildEngine::DoConn(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird,
                                  unsigned char enc_type, unsigned int force_con_type, unsigned int bytype,
                                  signed char bOption, CCmString strOption, SPA_DATA_HEADER* pHeader,
                                  const CsRebuildSessInfo& aInfo) {
  CCmConnectionManager* manager = CCmConnectionManager::Instance();
  if (manager == nullptr) {
    MS_ERROR_TRACE("CMmRebuildEngine::DoConn, ConnManger, Null");
    return CM_RESULT_NULL_POINTER;
  }
  // A repeated DoConn drops the earlier attempt first, so only one connector is pending.
  if (m_pConnector) {
    m_pConnector->CancelConnect(0);
    m_pConnector = nullptr;
  }
  ICmDetectionConnector* connector = nullptr;
  if (manager->CreateDetectionConnectionClient(connector) != 0 || connector == nullptr) {
    MS_ERROR_TRACE("CMmRebuildEngine::DoConn, Error");
    return CM_RESULT_FAILURE;
  }
  m_pConnector = connector;
  connector->ReleaseReference();  // the holder keeps it
  // Of enc_type only bit 2 is passed on: 3 gives 2, while 1 gives 0. Session type 16 sets the
  // argument after it to 1.
  InConnDataTpt(aUdp, aTcp, aThird, static_cast<signed char>(enc_type & 2), m_dwSessionType == 16 ? 1 : 0, 0,
                static_cast<std::uint8_t>(force_con_type), static_cast<std::uint8_t>(bytype), pHeader, bOption,
                strOption);
  m_nState = 1;
  m_UserID = aInfo.UserID;
  m_SecondID = aInfo.SecondID;
  m_qwBindValue = aInfo.BindValue;
  m_dwClientVersion = aInfo.ClientVersion;
  m_bProtChange = aInfo.bProtChange != 0;
  m_bVersion2 = aInfo.bVersion2 != 0;
  m_bConnected = false;
  return CM_RESULT_OK;
}

// Back to the initial values, and detached from the owner: with m_pUpper null, NotifyFailed no
// longer reports anything. The ids and version flags from DoConn stay.
void CMmRebuildEngine::ClearFields() {
  m_dwConnMode = 3;
  intimes = 0;
  m_pUpper = nullptr;
  m_bConnected = false;
  m_nState = 0;
  istcp = false;
}

// Nonzero aFailed disconnects through the base class. Zero means the owner has taken over the
// connection, so the engine only lets go of its pointers; a Disconnect here would act on the
// transport the owner now uses.
CmResult CMmRebuildEngine::Intel_DisConn(signed char aFailed) {
  MS_INFO_TRACE("CMmRebuildEngine::Intel_DisConn, " << static_cast<int>(aFailed));
  m_BindTimer.Cancel();
  ClearFields();
  if (aFailed) {
    CMmSessionTransport::Disconnect(0);
  } else {
    // The owner holds them now.
    m_pTransport = nullptr;
    m_pConnector = nullptr;
    m_pStunConnector = nullptr;
  }
  return CM_RESULT_OK;
}

int CMmRebuildEngine::ReSetIntel() {
  const int rv = m_BindTimer.Cancel();
  ClearFields();
  return rv;
}

// Gives 1 for UDP and 0 for any other kind. On failure aOut is left untouched, so the caller's
// initial value survives.
CmResult CMmRebuildEngine::GetTransptType(unsigned char& aOut) {
  std::uint32_t kind = 0;
  if (!m_pTransport || m_pTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind) != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::GetTransptType, Error");
    return CM_RESULT_FAILURE;
  }
  aOut = kind == CM_TRANSPORT_KIND_UDP ? 1 : 0;
  return CM_RESULT_OK;
}

// Encodes and sends one bind; the first send, the UDP repeats and OnSend all come through here. It
// needs a nonzero user session id and a transport. Session type 16 uses the data channel request,
// other types the extended one with the new key flags, and m_bVersion2 picks the form of each.
CmResult CMmRebuildEngine::IntelSendBind() {
  if (m_UserID.m_dwSessionID == 0 || !m_pTransport) {
    MS_ERROR_TRACE("CMmRebuildEngine::IntelSendBind, Error");
    return CM_RESULT_FAILURE;
  }
  CCmMessageBlock mb(512);
  CmResult res;
  const std::uint32_t appType = m_pUpper != nullptr ? m_pUpper->app_type : 0;
  if (m_dwSessionType == 16) {
    if (!m_bVersion2) {
      CMmBindDataChannelRequest pdu;
      pdu.m_UserID = m_UserID;
      pdu.m_SessionID = m_SecondID;
      // This form has a 32-bit field and takes the low half of the bind value; the V2 form sends
      // the whole value as decimal text, so 4294967297 goes out there as "4294967297".
      pdu.m_dwConfID = static_cast<std::uint32_t>(m_qwBindValue);
      res = pdu.Encode(mb);
    } else {
      CMmBindDataChannelRequestV2 pdu;
      pdu.m_UserID = m_UserID;
      pdu.m_SessionID = m_SecondID;
      pdu.m_strConfID = std::to_string(m_qwBindValue);
      res = pdu.Encode(mb);
    }
  } else {
    MS_INFO_TRACE("CMmRebuildEngine::IntelSendBind, support new key");
    if (!m_bVersion2) {
      CMmBindRequestEx pdu;
      pdu.m_UserID = m_UserID;
      pdu.m_SessionID = m_SecondID;
      pdu.m_dwConfID = static_cast<std::uint32_t>(m_qwBindValue);
      pdu.m_dwAppDataType = appType;
      pdu.m_dwClientVersion = m_dwClientVersion;
      pdu.m_ResvInfo = NewKeyReserved();
      res = pdu.Encode(mb);
    } else {
      CMmBindRequestExV2 pdu(m_UserID, std::to_string(m_qwBindValue), m_SecondID, appType, m_dwClientVersion,
                             NewKeyReserved());
      res = pdu.Encode(mb);
    }
  }
  if (res != CM_RESULT_OK) {
    MsAssertFailed(__FILE__, __LINE__, "res == CM_OK");
    return CM_RESULT_FAILURE;
  }
  const CmResult rv = CMmSessionTransport::Send(&mb);
  if (rv != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::IntelSendBind, res: " << rv);
    return rv;
  }
  return CM_RESULT_OK;
}

void CMmRebuildEngine::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aId) {
  MS_INFO_TRACE("CMmRebuildEngine::OnConnectIndication, pTpt: " << static_cast<const void*>(aTrpt)
                                                                << ", result: " << aReason);
  if (aReason != 0) {
    if (IsSSLCertification(aReason))
      MS_ERROR_TRACE("CMmRebuildEngine::OnConnectIndication, data transport don't need ssl cerification");
    m_bConnected = false;
  } else {
    m_bConnected = true;
    std::uint32_t zero = 0;
    if (aTrpt != nullptr) aTrpt->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LIMIT, &zero);
  }
  // Has to come before the bind: IntelSendBind fails while m_pTransport is empty, and this class
  // itself only ever clears that pointer.
  CMmSessionTransport::OnConnectIndication(aReason, aTrpt, aId);
  if (aReason != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::IntelOnConn, Conn Error: " << aReason);
    NotifyFailed();
    return;
  }
  if (IntelSendBind() != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::IntelOnConn, SendBind Error");
    NotifyFailed();
    return;
  }
  m_nState = 2;
  // Starts at 1 so that a failed type query counts as UDP and gets the repeated binds. The call on
  // the left fills udp before the right side compares it.
  unsigned char udp = 1;
  istcp = GetTransptType(udp) == 0 && udp == 0;
  MS_INFO_TRACE("CMmRebuildEngine::IntelOnConn, istcp=" << (istcp ? 1 : 0));
  intimes = 0;
  // A stream delivers the bind itself, so one 15 s wait is enough; a UDP datagram can be lost, so
  // the bind is repeated every 200 ms.
  if (istcp)
    m_BindTimer.Schedule(this, CCmTimeValue(15, 0), 1);
  else
    m_BindTimer.Schedule(this, CCmTimeValue(0, 200000), kMmRebuildUdpBinds);
}

void CMmRebuildEngine::OnTimer(CCmTimerWrapperID* aId) {
  if (aId == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "aId != __null");
    return;
  }
  MS_INFO_TRACE("CMmRebuildEngine::OnTimer, intimes=" << intimes << ", istcp=" << (istcp ? 1 : 0));
  if (aId != &m_BindTimer) return;
  // On a stream the single tick is the deadline, not a cue to resend.
  if (istcp) {
    MS_WARNING_TRACE("CMmRebuildEngine::OnTimer, inteltimes=" << intimes);
    NotifyFailed();
    return;
  }
  // The bind sent on connect is the first. Ticks 1 to 999 send one each, making 1000, and tick
  // 1000 gives up, about 200 s after the connect. A failed send is only traced, as the next tick
  // tries again.
  ++intimes;
  if (intimes < kMmRebuildUdpBinds) {
    if (IntelSendBind() != 0) MS_WARNING_TRACE("CMmRebuildEngine::OnTimer, Send Error");
    return;
  }
  MS_WARNING_TRACE("CMmRebuildEngine::OnTimer, inteltimes=" << intimes);
  NotifyFailed();
}

void CMmRebuildEngine::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void*) {
  std::uint8_t type = 0;
  // Peek leaves the type byte in place, so a message that is not a bind answer reaches the owner
  // whole. For 215 and 22 the byte is then read off, because Decode starts after it.
  if (aData.Peek(&type, 1) != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::OnReceive, Peek Error");
    NotifyFailed();
    return;
  }
  if (type == 215 || type == 22) {
    aData.Read(&type, 1);
    if (type == 215) {
      CMmBindDataTptResponseNew rsp;
      if (rsp.Decode(aData) != CM_RESULT_OK) {
        MS_ERROR_TRACE("CMmRebuildEngine::OnReceive, decode new response failed");
        NotifyFailed();
        return;
      }
      // Bit 1 reports the data check and bit 4 the new key: flags of 5 turn on both, 1 only the
      // check. Answer 22 is passed on with both off and an empty key.
      const std::uint32_t flags = rsp.m_ResvInfo.m_dwValue1;
      IntelOnBindResp(rsp.m_dwResult, (flags & 1) ? 1 : 0, (flags & 4) ? 1 : 0, rsp.m_ResvInfo.m_strText1);
      return;
    }
    CMmBindDataChannelResponse rsp;
    if (rsp.Decode(aData) != CM_RESULT_OK) {
      MS_ERROR_TRACE("CMmRebuildEngine::OnReceive, decode response failed");
      NotifyFailed();
      return;
    }
    IntelOnBindResp(rsp.m_dwResult, 0, 0, CCmString());
    return;
  }
  MS_WARNING_TRACE("CMmRebuildEngine::OnReceive, " << static_cast<unsigned>(type));
  if (m_pUpper == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pUpper");
    return;
  }
  m_pUpper->OnReceive(aData, aTrptId, nullptr);
}

void CMmRebuildEngine::IntelOnBindResp(CmResult aResult, signed char aCrc, signed char aNewKey,
                                       const CCmString& aKey) {
  MS_INFO_TRACE("CMmRebuildEngine::IntelBindChanResp, crcenabled=" << static_cast<int>(aCrc) << ", newkey="
                                                                   << static_cast<int>(aNewKey)
                                                                   << ", key len=" << aKey.size());
  // Stopped before anything else, so no later tick repeats the bind or reports a failure after the
  // answer.
  m_BindTimer.Cancel();
  if (aResult != 0) {
    MS_ERROR_TRACE("CMmRebuildEngine::IntelBindChanResp, failed, retcode=" << aResult);
    NotifyFailed();
    return;
  }
  if (m_pUpper == nullptr) {
    MS_ERROR_TRACE("CMmRebuildEngine::OnBindResp, upper null");
    return;
  }
  // The owner's fields are set before OnRebuild, so they are in place when it takes the
  // connection. They are only switched on here; an answer without a flag leaves the owner's
  // earlier value.
  if (aCrc) m_pUpper->crc_enabled = true;
  if (aNewKey) {
    m_pUpper->strNewKey = aKey;
    m_pUpper->newkey_enabled = true;
  }
  m_pUpper->OnRebuild(m_pConnector.Get(), m_pTransport.Get(), m_UserID);
}

// A bind sent from here is not counted in intimes, so it does not move the timer's deadline.
void CMmRebuildEngine::OnSend(ICmTransport*, void*) {
  MS_INFO_TRACE("CMmRebuildEngine::OnSend");
  IntelSendBind();
}

void CMmRebuildEngine::OnDisconnect(CmResult aReason, ICmTransport* aTrptId) {
  MS_INFO_TRACE("CMmRebuildEngine::OnDisconnect, pTransport: " << static_cast<const void*>(aTrptId)
                                                               << ", res: " << aReason);
  NotifyFailed();
}

// The state is reset before the call, because IntelDisc may delete this object. For the same
// reason callers return at once.
void CMmRebuildEngine::NotifyFailed() {
  m_nState = 0;
  if (m_pUpper != nullptr) m_pUpper->IntelDisc(1, m_UserID);
}

}  // namespace _NEWCS_
