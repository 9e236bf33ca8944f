/*
 * Runs one data connection of a client session from connecting through binding to sending,
 * receiving and rebuilding. In classic mode packets start with a type byte and go out through the
 * base class; otherwise the bind goes by STUN, packets may carry the CRC trailer, and on stream
 * transports they get a two-byte prefix. status moves from idle through connecting, connected and
 * bind sent to bound, and ReSetStatus takes it back. A replacement transport, from STUN or from
 * the rebuild engine, is swapped in through the base class's Disconnect, which leaves that state
 * alone.
 */
#include "mediasession/app/NewClientSession/MmDataTransport.h"

#include <cstring>
#include <string>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

// The block is two parts, each a big-endian 16-bit length and that many bytes: 00 02 61 62 00 01
// 63 gives "ab" and "c". On failure both outputs stay empty, because the parts are kept in locals
// until the whole block has been checked.
bool MmSplitNewKey(const CCmString& block, CCmString& first, CCmString& second) {
  first.clear();
  second.clear();
  const auto* p = reinterpret_cast<const std::uint8_t*>(block.data());
  const std::size_t n = block.size();
  std::size_t at = 0;
  CCmString parts[2];
  for (auto& part : parts) {
    // at never passes n, so these unsigned subtractions cannot wrap.
    if (n - at < 2) return false;
    const std::size_t len = (static_cast<std::size_t>(p[at]) << 8) | p[at + 1];
    at += 2;
    if (n - at < len) return false;
    part.assign(block.data() + at, len);
    at += len;
  }
  // Bytes left over after the second part make the whole block invalid.
  if (at != n) return false;
  first = std::move(parts[0]);
  second = std::move(parts[1]);
  return true;
}

// Tells RTP from RTCP by the second byte with the marker bit masked off. RTCP types fall into 64
// to 95: a sender report, 200, becomes 72 and gives false, while 0xE0, payload type 96 with the
// marker set, gives true.
bool MmIsRtp(std::uint8_t second) {
  const std::uint8_t pt = second & 0x7F;
  return pt < 64 || pt > 95;
}

// Unknown application types return 0, so callers have to look at aKnown to tell a failed lookup
// from a flow type.
unsigned int CMmDataTransport::FlowTypeOf(unsigned int aAppType, bool& aKnown) {
  aKnown = true;
  switch (aAppType) {
    case 1: return 8;
    case 2: return 1;
    case 4: return 200;
    case 8: return 201;
    case 16: return 202;
    default: aKnown = false; return 0;
  }
}

CMmDataTransport::CMmDataTransport(CCmConnectionManager* aManager, CMmClientSessionManager* aSessionManager,
                                   unsigned char aSessionType, unsigned int aAppType, unsigned int aServerType)
    : m_pConnMgr(aManager), m_pSessionMgr(aSessionManager), app_type(aAppType), m_ClientStun(this, aSessionType) {
  m_bySessionType = aSessionType;
  m_dwServerType = aServerType;
  bIsCmdTransport = false;
  // On stream transports OnReceive feeds this splitter, and its frames come back through
  // OnDataReceivedIndication, so the sink must be set before data arrives.
  m_RawTcp.SetSink(this);
  if (aServerType == 1) {
    std::int32_t media = -1;
    if (aSessionType == 8) {
      media = 1;
    } else if (aSessionType == 4) {
      media = 2;
    } else if (aSessionType == 32) {
      if (aAppType == 2)
        media = 3;
      else if (aAppType == 8)
        media = 4;
      else
        MS_ERROR_TRACE("CMmDataTransport::CMmDataTransport, app_type=" << aAppType);
    }
    // Combinations without a match keep -1, which is stored as 0xFFFFFFFF in the unsigned field.
    m_dwMediaDataType = static_cast<std::uint32_t>(media);
  }
}

CMmDataTransport::~CMmDataTransport() {
  MS_INFO_TRACE("CMmDataTransport::~CMmDataTransport()");
  // Ends a running rebuild, the bind timer and the transport while the CRC module still exists.
  // The class is named because virtual dispatch does not reach a derived override from a
  // destructor.
  CMmDataTransport::Disconnect(0);
  m_pCrcModule.reset();
}

// Closes what was there, picks the connector for the mode and starts connecting. CM_RESULT_OK
// means that the attempt was started; its outcome arrives in OnConnectIndication.
CmResult CMmDataTransport::Connect(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird,
                                   unsigned char enc_type, unsigned int force_con_type, signed char bOption,
                                   CCmString strOption, unsigned char bytype, SPA_DATA_HEADER* pHeader) {
  MS_INFO_TRACE("CMmDataTransport::Connect, enc_type: " << static_cast<unsigned>(enc_type) << ", force_con_type: "
                                                        << force_con_type << ", conn_mode: " << conn_mode
                                                        << ", sess_type: " << static_cast<unsigned>(m_bySessionType)
                                                        << ", bytype=" << static_cast<unsigned>(bytype));
  if (!IsClassic())
    m_ClientStun.Initialize(aUdp, aTcp, aThird, enc_type, force_con_type, bOption, strOption, bytype, pHeader);
  // This also runs ReSetStatus, which clears crc_enabled, newkey_enabled and strNewKey, so values
  // set for the new connection before this point are lost. m_pCrcModule and mconf are not touched
  // by that reset.
  Disconnect(0);
  if (IsClassic() && force_con_type != 0)
    MS_ERROR_TRACE("CMmDataTransport::Connect, Error, ForceConnType: " << force_con_type);
  if (IsClassic()) {
    ICmDetectionConnector* connector = nullptr;
    const CmResult res =
        m_pConnMgr != nullptr ? m_pConnMgr->CreateDetectionConnectionClient(connector) : CM_RESULT_FAILURE;
    if (res != 0 || connector == nullptr) {
      MsAssertFailed(__FILE__, __LINE__, "CM_SUCCEEDED(res)");
      return CM_RESULT_FAILURE;
    }
    m_pConnector = connector;
    connector->ReleaseReference();  // the holder keeps it
  } else {
    auto* race = new CCmStunDetectionConnector();
    race->InitStunBind(str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag);
    m_pConnector = race;
    // Kept under its own type as well, because GetStunRequestCount asks it for the requests sent
    // while connecting.
    m_pStunConnector = race;
  }
  // Set after Disconnect, which resets status to idle, and before the attempt starts, so that an
  // indication raised inside the call below is not overwritten.
  status = kConnecting;
  conntype = 0;
  // Just bit 1 of enc_type is passed on: 3 becomes 2, and 1 becomes 0.
  InConnDataTpt(aUdp, aTcp, aThird, static_cast<signed char>(enc_type & 2), IsClassic() ? 1 : 0, 0,
                static_cast<std::uint8_t>(force_con_type), bytype, pHeader, bOption, strOption);
  return CM_RESULT_OK;
}

void CMmDataTransport::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aId) {
  if (aReason != 0) {
    if (IsSSLCertification(aReason))
      MS_ERROR_TRACE("CMmDataTransport::OnConnectIndication(), data transport don't need ssl cerification");
    m_bConnected = false;
    ReSetStatus();
  } else {
    m_bConnected = true;
    status = kConnected;
    if (aTrpt != nullptr) {
      std::uint32_t zero = 0;
      aTrpt->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LIMIT, &zero);
      // conntype has to be known before the client STUN is initialised below, which is told
      // whether the transport is UDP.
      AssignConnType(aTrpt);
    }
    if (!IsClassic())
      m_ClientStun.Initialize(str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag, conntype == 1 ? 1 : 0);
  }
  MS_INFO_TRACE("CMmDataTransport::OnConnectIndication, pTpt: " << static_cast<const void*>(aTrpt)
                                                                << ", res: " << aReason << ", TptType: " << conntype);
  CMmSessionTransport::OnConnectIndication(aReason, aTrpt, aId);
  // The proxy hears last, when status, conntype and the base class already reflect the result, so
  // it can start the bind from inside this call.
  if (m_pProxy != nullptr) m_pProxy->OnConnect(aReason, this);
}

// Maps the transport's kind to conntype: 1 for UDP, 4 for TLS or gateway, 2 for the rest. If the
// kind cannot be read, conntype keeps its value. Framing, bind repeats and receive parsing depend
// on whether it is 1.
CmResult CMmDataTransport::AssignConnType(ICmTransport* aTransport) {
  std::uint32_t kind = 0;
  const CmResult rv = aTransport != nullptr ? aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind)
                                            : CM_RESULT_NULL_POINTER;
  if (rv != 0) {
    MS_ERROR_TRACE("CMmDataTransport::AssignConnType, Error");
    return rv;
  }
  switch (kind) {
    case CM_TRANSPORT_KIND_UDP: conntype = 1; break;
    case CM_TRANSPORT_KIND_TLS:
    case CM_TRANSPORT_KIND_GATEWAY: conntype = 4; break;
    default: conntype = 2; break;
  }
  return CM_RESULT_OK;
}

// The reported value is one below conntype, so TLS, 4, is reported as 3. With no type assigned the
// call fails and leaves aOut untouched, which IntelDisc relies on to keep its 255.
CmResult CMmDataTransport::GetTransptType(unsigned char& aOut) {
  switch (conntype) {
    case 1: aOut = 0; return CM_RESULT_OK;
    case 2: aOut = 1; return CM_RESULT_OK;
    case 3: aOut = 2; return CM_RESULT_OK;
    case 4: aOut = 3; return CM_RESULT_OK;
    default:
      MS_ERROR_TRACE("CMmDataTransport::GetTransptType, Error, " << conntype);
      return CM_RESULT_FAILURE;
  }
}

CmResult CMmDataTransport::Disconnect(CmResult aReason) {
  // The rebuild engine goes first, so that it cannot deliver a new transport into a connection
  // being closed.
  IntelDisc(1, CMmSID());
  m_bConnected = false;
  ReSetStatus();
  return CMmSessionTransport::Disconnect(aReason);
}

// Forgets what was negotiated for one connection. Cancelling the timer and emptying the stored
// request together stop the bind from being repeated on a later connection.
void CMmDataTransport::ReSetStatus() {
  conntype = 0;
  crc_enabled = false;
  newkey_enabled = false;
  strNewKey.clear();
  status = kIdle;
  m_BindTimer.Cancel();
  m_strBindRequest.clear();
}

// Accepted only in kConnected, so a second call while a bind is under way does nothing; repeats go
// through IntelSendBindByTimeOut.
void CMmDataTransport::SendBindRequest(CCmMessageBlock& aBind) {
  if (status != kConnected) {
    MS_INFO_TRACE("CMmDataTransport::SendBindRequest, " << status);
    return;
  }
  if (!m_strBindRequest.empty()) MS_ERROR_TRACE("CMmDataTransport::SendBindRequest, Error");
  // The flat copy outlives the caller's block. Classic mode resends these bytes; in STUN mode the
  // request is built by m_ClientStun, and a non-empty string just marks the bind as pending.
  m_strBindRequest = aBind.FlattenChained();
  // Set before sending, because OnDataTptBindSucceed turns on the data check only from this state
  // and the response could arrive during the send.
  status = kBindSent;
  CmResult rv = 0;
  if (IsClassic()) {
    MS_INFO_TRACE("CMmDataTransport::SendBindRequest(), session type = " << static_cast<unsigned>(m_bySessionType));
    rv = Send(&aBind);
  } else {
    MS_INFO_TRACE("CMmDataTransport::SendBindRequest(), new session type = "
                  << static_cast<unsigned>(m_bySessionType));
    rv = m_ClientStun.SendStunBindRequest(m_pTransport.Get());
  }
  if (rv != 0) {
    MS_ERROR_TRACE("CMmDataTransport::SendBindRequest, send bind failed");
    return;
  }
  MS_INFO_TRACE("CMmDataTransport::SendBindRequest, conntype=" << conntype);
  // Only UDP needs the repeat timer, since a datagram may be lost; stream transports retransmit by
  // themselves.
  if (conntype == 1) m_BindTimer.Schedule(this, CCmTimeValue(0, 200000), 10);
}

// Repeats the pending bind for OnTimer and OnSend. False means either that nothing is pending or
// that the send failed; only the failed send is traced here.
bool CMmDataTransport::IntelSendBindByTimeOut() {
  if (m_strBindRequest.empty()) return false;
  CmResult rv;
  if (IsClassic()) {
    CCmMessageBlock block(m_strBindRequest.data(), static_cast<std::uint32_t>(m_strBindRequest.size()));
    rv = Send(&block);
  } else {
    rv = m_ClientStun.SendStunBindRequest(m_pTransport.Get());
  }
  if (rv == 0) return true;
  MS_WARNING_TRACE("CMmDataTransport::IntelSendBindByTimeOut, " << rv);
  return false;
}

void CMmDataTransport::OnTimer(CCmTimerWrapperID* aId) {
  if (aId != &m_BindTimer) {
    MsAssertFailed(__FILE__, __LINE__, "0");
    return;
  }
  MS_INFO_TRACE("CMmDataTransport::OnTimer, send_bind, " << status);
  if (!IntelSendBindByTimeOut()) MS_WARNING_TRACE("CMmDataTransport::OnTimer, send_bind, error");
}

void CMmDataTransport::OnSend(ICmTransport*, void*) {
  if (!m_pTransport) {
    MS_ERROR_TRACE("CMmDataTransport::OnSend, datatpt=null");
    return;
  }
  // A pending bind goes out again before the manager is notified, so data the manager sends in
  // response follows it.
  IntelSendBindByTimeOut();
  bool known = false;
  const unsigned int flow = FlowTypeOf(app_type, known);
  if (!known)
    MS_ERROR_TRACE("CMmDataTransport::OnSend, app_type=" << app_type);
  else if (m_pSessionMgr != nullptr)
    m_pSessionMgr->OnSendData(m_pProxy, flow);
  // The connection info is reported even for an unknown application type, then with flow 0; only
  // OnSendData is skipped in that case. The flow from this call is ignored because the same lookup
  // was made above.
  MmStConnInfo info;
  unsigned int ignored = 0;
  GetConnInfoFlowType(info, ignored);
  if (m_pSessionMgr != nullptr) m_pSessionMgr->OnDataConnInfoToMcs(info, flow, m_pProxy);
}

// Without a transport neither output is written, so callers initialise them first. If the local
// address cannot be read, the port is given as 0.
void CMmDataTransport::GetConnInfoFlowType(MmStConnInfo& aInfo, unsigned int& aFlowType) {
  if (!m_pTransport) {
    MS_ERROR_TRACE("CMmDataTransport::GetConnInfoFlowType, datatpt=null");
    return;
  }
  bool known = false;
  aFlowType = FlowTypeOf(app_type, known);
  if (!known) MS_ERROR_TRACE("CMmDataTransport::GetConnInfoFlowType, app_type=" << app_type);
  CCmInetAddr local;
  aInfo.wPort = m_pTransport->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &local) == 0 ? local.GetPort() : 0;
  aInfo.dwValue = 0;
}

// Called after a transport swap, since the new transport can have another local port.
void CMmDataTransport::ReptConnInfoForUpper() {
  MmStConnInfo info;
  unsigned int flow = 0;
  GetConnInfoFlowType(info, flow);
  if (m_pSessionMgr != nullptr) m_pSessionMgr->OnDataConnInfoToMcs(info, flow, m_pProxy);
}

int CMmDataTransport::GetStunRequestCount() {
  int n = m_ClientStun.GetStunRequestCount();
  if (m_pStunConnector != nullptr) n += m_pStunConnector->GetStunRequestCount();
  return n;
}

void CMmDataTransport::OnDataTptBindSucceed(unsigned int, unsigned long long aConfId) {
  // mconf of 0 means that no conference is known yet. Once one is stored, a response for another
  // is ignored, also after a reconnect, because ReSetStatus keeps mconf.
  if (mconf != 0 && mconf != aConfId) {
    MS_ERROR_TRACE("CMmDataTransport::OnDataTptBindSucceed, mconf=" << static_cast<unsigned long>(mconf)
                                                                  << ", confid=" << static_cast<unsigned long>(aConfId));
    return;
  }
  MS_INFO_TRACE("CMmDataTransport::OnDataTptBindSucceed, status=" << status << ", sess_type="
                                                                   << static_cast<unsigned>(m_bySessionType)
                                                                   << ", crc_enabled=" << (crc_enabled ? 1 : 0)
                                                                   << ", newkey_enabled=" << (newkey_enabled ? 1 : 0));
  // Must be stored before the data check is enabled, which refuses 0 and may derive its key from
  // this value.
  mconf = aConfId;
  // Repeated requests can bring repeated responses; the first moves status to kBound, so later
  // ones do not set the transport options again.
  if (status == kBindSent && !IsClassic()) EnableCrcFeatureToTp();
  status = kBound;
  m_BindTimer.Cancel();
  // An empty request is what keeps OnSend from sending the bind again.
  m_strBindRequest.clear();
}

// Switches on the transport's own data check, which is separate from m_pCrcModule. The options
// belong to one transport, so this runs after a bind and again when OnRebuild brings in a new one.
void CMmDataTransport::EnableCrcFeatureToTp() {
  if (IsClassic() || !crc_enabled) return;
  if (!m_pTransport || mconf == 0) {
    MS_ERROR_TRACE("CMmDataTransport::EnableCrcFeatureToTp, confid=" << static_cast<unsigned long>(mconf));
    return;
  }
  CCmString first, second;
  // Split before an option is set, so a malformed key block leaves the transport unchanged rather
  // than checking without its key.
  if (newkey_enabled && !MmSplitNewKey(strNewKey, first, second)) {
    MS_ERROR_TRACE("CMmDataTransport::EnableCrcFeatureToTp, bad strNewKey, len=" << strNewKey.size());
    return;
  }
  bool on = true;
  m_pTransport->SetOption(CM_OPT_TRANSPORT_DATA_CHECK, &on);
  if (newkey_enabled) {
    m_pTransport->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY, &first);
    m_pTransport->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY2, &second);
  } else {
    // The low 32 bits of mconf fill the first four bytes, high byte first, and the rest stay zero:
    // 0x0000000112345678 starts the key with 12 34 56 78, its upper half dropped.
    CCmString key(kMmDataCheckDefaultKeySize, '\0');
    const auto low = static_cast<std::uint32_t>(mconf);
    key[0] = static_cast<char>(low >> 24);
    key[1] = static_cast<char>(low >> 16);
    key[2] = static_cast<char>(low >> 8);
    key[3] = static_cast<char>(low);
    m_pTransport->SetOption(CM_OPT_TRANSPORT_DATA_CHECK_KEY, &key);
  }
  MS_INFO_TRACE("CMmDataTransport::EnableCrcFeatureToTp, status=" << status << ", sess_type="
                                                                   << static_cast<unsigned>(m_bySessionType)
                                                                   << ", crc_enabled=" << (crc_enabled ? 1 : 0)
                                                                   << ", newkey_enabled=" << (newkey_enabled ? 1 : 0)
                                                                   << ", strNewKey len=" << strNewKey.size());
}

// Needs all four strings; if one is empty, an existing module keeps its present keys. The module
// is made once and re-keyed afterwards, so Send and the receive path can go on using the same
// object while keys change.
void CMmDataTransport::SetDataCRCInfo(const CCmString& keyEn, const CCmString& ivEn, const CCmString& keyDe,
                                      const CCmString& ivDe) {
  MS_INFO_TRACE("CMmDataTransport::SetDataCRCInfo, lengths " << keyEn.size() << "/" << ivEn.size() << "/"
                                                             << keyDe.size() << "/" << ivDe.size());
  if (keyEn.empty() || ivEn.empty() || keyDe.empty() || ivDe.empty()) return;
  if (!m_pCrcModule) m_pCrcModule = std::make_unique<CMmCrcModule>(CrcModuleParam{m_qwCrcConfId, m_dwCrcUserId,
                                                                                   m_bySessionType});
  // With the receiving key set first, incoming trailers can be checked before this side starts
  // sending its own.
  m_pCrcModule->SetDecryptKey(keyDe, ivDe);
  m_pCrcModule->SetEncryptKey(keyEn, ivEn);
}

// In classic mode the connection is closed fully and the proxy told at once. Otherwise just the
// transport is dropped and the client STUN is informed; the proxy hears of a final loss through
// OnDataTptDisconnect.
void CMmDataTransport::OnDisconnect(CmResult aReason, ICmTransport* aTrptId) {
  MS_INFO_TRACE("CMmDataTransport::OnDisconnect(),pTransport = " << static_cast<const void*>(aTrptId)
                                                                 << ",reason = " << aReason);
  if (IsClassic()) {
    Disconnect(0);
    if (m_pProxy != nullptr) m_pProxy->OnDisconnect(aReason, this);
    return;
  }
  // Held while the client STUN sees it: the base lets it go.
  CCmComAutoPtr<ICmTransport> keep(aTrptId);
  // The base version is named on purpose: this class's Disconnect would also end a running rebuild
  // and reset status, conntype and the negotiated check settings.
  CMmSessionTransport::Disconnect(0);
  m_ClientStun.OnDisconnect(aReason, aTrptId);
}

// A null transport means that the bind succeeded on the present connection, and the proxy is told.
// Otherwise the connector and transport passed in replace the present ones.
void CMmDataTransport::OnStunBindFinish(ICmDetectionConnector* aConnector, ICmTransport* aTransport) {
  MS_INFO_TRACE("CMmDataTransport::OnStunBindFinish(), pConnector=" << static_cast<const void*>(aConnector)
                                                                    << ", pTranter="
                                                                    << static_cast<const void*>(aTransport));
  if (aTransport == nullptr) {
    MS_INFO_TRACE("CMmDataTransport::OnStunBindFinish, success");
    if (m_pProxy != nullptr) m_pProxy->OnMcsStunBindRespNew(0, this);
    return;
  }
  if (aConnector == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "pConnector");
    return;
  }
  if (aTransport == m_pTransport.Get()) {
    MsAssertFailed(__FILE__, __LINE__, "pTranter != m_pTransport.Get()");
    return;
  }
  // Opened before the old transport is dropped, so a failure here leaves the present connection
  // working.
  if (aTransport->OpenWithSink(this) != 0) {
    MsAssertFailed(__FILE__, __LINE__, "(res == 0)");
    return;
  }
  // These references keep the new pair alive across the base Disconnect, until the members hold
  // them.
  CCmComAutoPtr<ICmDetectionConnector> connector(aConnector);
  CCmComAutoPtr<ICmTransport> transport(aTransport);
  CMmSessionTransport::Disconnect(0);
  m_pConnector = connector.Get();
  m_pTransport = transport.Get();
  ReptConnInfoForUpper();
}

void CMmDataTransport::OnDataTptDisconnect(CmResult aReason) {
  MS_INFO_TRACE("CMmDataTransport::OnDataTptDisconnect, aReason=" << aReason);
  Disconnect(0);
  if (m_pProxy != nullptr) m_pProxy->OnDisconnect(aReason, this);
}

void CMmDataTransport::OnStunKeepLiveTimeout() {
  if (!IsClassic()) m_ClientStun.SendKeepAlive(m_pTransport.Get());
}

// Sends a packet in one of three ways, cheapest first: in the caller's own block, through the
// reused m_pSendBlock, or through a fresh copy. In each the CRC trailer goes on before the length
// prefix, so the CRC covers the packet without the prefix. The caller keeps its block.
CmResult CMmDataTransport::Send(CCmMessageBlock* aMsg) {
  if (aMsg == nullptr) return 0;
  if (IsClassic()) return CMmSessionTransport::Send(aMsg);
  ICmTransport* const wire = m_pTransport.Get();
  if (wire == nullptr) return CM_RESULT_NULL_POINTER;
  m_ClientStun.NoteSent();
  // One copy, with room in front for the frame length and behind for the
  // trailer; the caller keeps its block.
  const bool framed = conntype != 1 && m_bConnected;
  const std::uint32_t head = framed ? 2 : 0;
  CMmCrcModule* const crc = m_pCrcModule.get();
  // A chained block is not contiguous, and a write-locked one must not be altered, so both take a
  // copying path.
  if (aMsg->GetNext() == nullptr && (aMsg->m_Flag & CCmMessageBlock::WRITE_LOCKED) == 0) {
    // A lone block with room in front for the frame length and behind for
    // the trailer is sent where it is; the bytes it lends are put back
    // after, so the caller finds its block as it was.
    CCmMessageBlock& m = *aMsg;
    const std::uint32_t len = m.GetTopLevelLength();
    const std::uint32_t room = m.GetChainedSpace();
    // What is neither free room nor data lies in front: capacity 1500 with 1000 bytes of data and
    // 400 free leaves 100.
    const std::uint32_t front = m.GetCapacity() - room - len;
    if (len <= kMmMaxFramedPacket && front >= head && room >= (crc != nullptr ? kMmCrcTrailerSize : 0)) {
      std::uint8_t* const read = m.m_pReadPtr;
      std::uint8_t* const write = m.m_pWritePtr;
      std::uint8_t savedHead[2];
      std::uint8_t savedTail[kMmCrcTrailerSize];
      // The bytes around the packet may belong to the caller, for instance a header it has already
      // stepped over, so they are saved before being overwritten.
      if (framed) std::memcpy(savedHead, read - 2, 2);
      if (crc != nullptr) {
        std::memcpy(savedTail, write, kMmCrcTrailerSize);
        // GenerateCrcCipher may replace the block it is given through this pointer; the room check
        // above rules that out, so m stays the block to send.
        CCmMessageBlock* sealed = &m;
        crc->GenerateCrcCipher(sealed);  // in the room behind: the block stays
      }
      const std::uint32_t n = m.GetTopLevelLength();
      CmResult rv = CM_RESULT_FAILURE;
      // Checked again because the trailer adds 16 bytes to a length that fitted before. There is
      // no early return, since the borrowed bytes below must be restored on failure too.
      if (framed && n > kMmMaxFramedPacket) {
        MS_ERROR_TRACE("CMmDataTransport::Send, too long for a frame, len=" << n);
      } else {
        if (framed) {
          // The length passed includes the prefix itself: a 100-byte packet with its trailer is
          // 116 bytes, so 118 is passed.
          CMmStunBindOperator::RtpOverTcpFormat(read - 2, n + 2);
          m.m_pReadPtr = read - 2;
        }
        // SendData has to be done with the bytes when it returns, because the prefix, trailer and
        // pointers are put back right after.
        rv = wire->SendData(m, nullptr);
      }
      if (framed) std::memcpy(read - 2, savedHead, 2);
      if (crc != nullptr) std::memcpy(write, savedTail, kMmCrcTrailerSize);
      m.m_pReadPtr = read;
      m.m_pWritePtr = write;
      return rv;
    }
  }
  const std::uint32_t len = aMsg->GetChainedLength();
  // m_bSending is set while SendData uses the shared block. A Send made from inside that call must
  // not overwrite it and falls through to the fresh copy below.
  if (!m_bSending && len <= kMmMaxFramedPacket) {
    // The connection's own block, with room for the frame length, the
    // largest packet and its trailer, so neither the copy nor the trailer
    // allocates.
    if (!m_pSendBlock) {
      m_pSendBlock = std::make_unique<CCmMessageBlock>(2 + kMmMaxFramedPacket + kMmCrcTrailerSize);
      m_pSendStart = m_pSendBlock->m_pWritePtr;
    }
    CCmMessageBlock& out = *m_pSendBlock;
    // Rewinds the block from the previous packet and leaves the two prefix bytes free when framed.
    out.m_pReadPtr = out.m_pWritePtr = m_pSendStart + head;
    for (const CCmMessageBlock* b = aMsg; b != nullptr; b = b->GetNext())
      out.Write(b->m_pReadPtr, b->GetTopLevelLength());
    if (m_pCrcModule) {
      // The trailer fits behind the packet, so the block stays this one.
      CCmMessageBlock* sealed = &out;
      m_pCrcModule->GenerateCrcCipher(sealed);
    }
    const std::uint32_t n = out.GetTopLevelLength();
    if (framed) {
      if (n > kMmMaxFramedPacket) {
        MS_ERROR_TRACE("CMmDataTransport::Send, too long for a frame, len=" << n);
        return CM_RESULT_FAILURE;
      }
      // Written at the remembered start, directly in front of the packet, so prefix and packet go
      // out as one contiguous block.
      CMmStunBindOperator::RtpOverTcpFormat(m_pSendStart, n + 2);
      out.m_pReadPtr = m_pSendStart;
    }
    m_bSending = true;
    const CmResult rv = m_pTransport->SendData(out, nullptr);
    m_bSending = false;
    return rv;
  }
  auto* copy = new CCmMessageBlock(head + len + (m_pCrcModule ? kMmCrcTrailerSize : 0));
  std::uint8_t* const start = copy->m_pWritePtr;
  copy->m_pWritePtr += head;
  copy->m_pReadPtr = copy->m_pWritePtr;
  for (const CCmMessageBlock* b = aMsg; b != nullptr; b = b->GetNext())
    copy->Write(b->m_pReadPtr, b->GetTopLevelLength());
  // start points into this block and is valid only while copy is still the same one; the
  // comparison below detects a replacement by GenerateCrcCipher.
  CCmMessageBlock* const before = copy;
  if (m_pCrcModule) m_pCrcModule->GenerateCrcCipher(copy);
  CmResult rv;
  if (!framed) {
    rv = m_pTransport->SendData(*copy, nullptr);
  } else {
    const std::uint32_t n = copy->GetChainedLength();
    if (n > kMmMaxFramedPacket) {
      MS_ERROR_TRACE("CMmDataTransport::Send, too long for a frame, len=" << n);
      copy->DestroyChained();
      return CM_RESULT_FAILURE;
    }
    if (copy == before && copy->GetNext() == nullptr) {
      CMmStunBindOperator::RtpOverTcpFormat(start, n + 2);
      copy->m_pReadPtr = start;
      rv = m_pTransport->SendData(*copy, nullptr);
    } else {
      // With the reserved front gone, prefix and packet are put together in a new block.
      CCmMessageBlock whole(n + 2);
      std::uint8_t header[2];
      CMmStunBindOperator::RtpOverTcpFormat(header, n + 2);
      whole.Write(header, 2);
      for (const CCmMessageBlock* b = copy; b != nullptr; b = b->GetNext())
        whole.Write(b->m_pReadPtr, b->GetTopLevelLength());
      rv = m_pTransport->SendData(whole, nullptr);
    }
  }
  copy->DestroyChained();
  return rv;
}

// UDP and classic data is handled as it arrives, one packet per call. A stream keeps no packet
// borders, so its bytes go to m_RawTcp to be cut into frames first.
void CMmDataTransport::OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) {
  if (conntype == 1 || !m_bConnected || IsClassic()) {
    OnReceiveSingleData(aData, aTrptId, aPara);
    return;
  }
  m_RawTcp.InputReceivedData(aData, aTrptId);
}

void CMmDataTransport::OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) {
  OnReceiveSingleData(aData, aTrpt, nullptr);
}

// Sorts one received packet. Classic packets are dispatched by their type byte; the others by
// their first byte after any prefix, as media for the session manager or STUN for the client STUN,
// and other values are dropped.
void CMmDataTransport::OnReceiveSingleData(CCmMessageBlock& aData, ICmTransport*, void*) {
  if (IsClassic()) {
    std::uint8_t type = 0;
    if (aData.Peek(&type, 1) != 0) {
      MS_ERROR_TRACE("CMmDataTransport::OnReceive(), empty");
      return;
    }
    if (aData.GetNext() == nullptr) {
      // A lone block just has its read pointer moved; Read handles a chain, whose first byte need
      // not lie in the top block.
      aData.AdvanceTopLevelReadPtr(1);
    } else {
      std::uint8_t ignored;
      aData.Read(&ignored, 1);
    }
    CMmSessionTransport* proxy = m_pProxy;
    CMmClientSessionManager* m = m_pSessionMgr;
    // The proxy's transport face sees some PDUs first; held for the call.
    CCmComAutoPtr<CMmMultipleDataTransport> multi(m_pProxy != nullptr ? m_pProxy->GetMultipleDataTransport()
                                                                      : nullptr);
    // These four types go to the proxy's transport first and then also through the switch to the
    // manager.
    if (multi && (type == 72 || type == 80 || type == 201 || type == 209)) multi->OnRecvAppDataNew(&aData);
    switch (type) {
      case 22:
        MS_INFO_TRACE("CMmDataTransport::OnRecve, Bind Response, ");
        if (m_pProxy != nullptr) m_pProxy->OnMCSBindDataChannel(&aData, this);
        break;
      case 39: if (m) m->OnMCSQVX2DataReceive(&aData, proxy); break;
      // Known but not used here; without this case it would be traced as an unknown type.
      case 66: break;
      case 72: if (m) m->OnMCSVoipDataCombinedReceive(&aData, proxy, this); break;
      case 76: if (m) m->OnMcsSvcCmdRecv(&aData, proxy); break;
      case 80: if (m) m->OnMcsSvcEngineDataRecv(&aData, proxy); break;
      case 201: if (m) m->OnMcsRoomlkDataRecv(&aData, proxy); break;
      case 209: if (m) m->OnMcsMediaStreamingDataRecv(&aData, proxy); break;
      case 211:
        if (multi) multi->OnRecvQosRept(&aData);
        break;
      case 213:
        if (multi) multi->OnRecvQosControlPdu(&aData);
        break;
      case 212: {
        bool known = false;
        const unsigned int flow = FlowTypeOf(app_type, known);
        if (!known) MS_ERROR_TRACE("CMmDataTransport::OnReceive, app_type=" << app_type);
        if (m) m->OnMcsDownLinkReport(&aData, flow, proxy);
        break;
      }
      case 215:
        MS_INFO_TRACE("CMmDataTransport::OnRecve, New Bind Response, status=" << status);
        if (m_pProxy != nullptr) m_pProxy->OnMcsBindRespNew(&aData, this);
        break;
      default: MS_ERROR_TRACE("CMmDataTransport::OnReceive(), unknow type = " << static_cast<unsigned>(type));
    }
    return;
  }

  // One contiguous block: received frames are; a chained datagram is
  // copied once.
  std::unique_ptr<CCmMessageBlock> flat;
  CCmMessageBlock* b = &aData;
  if (aData.GetNext() != nullptr) {
    const std::string all = aData.FlattenChained();
    flat = std::make_unique<CCmMessageBlock>(all.data(), static_cast<std::uint32_t>(all.size()));
    b = flat.get();
  }
  const std::uint32_t nRead = b->GetTopLevelLength();
  if (nRead == 0) {
    MsAssertFailed(__FILE__, __LINE__, "nRead > 0");
    return;
  }
  // Frames still carry their two prefix bytes. The condition must match framed in Send, or parsing
  // would start at the wrong byte.
  const std::uint32_t skip = (conntype != 1 && m_bConnected) ? 2 : 0;
  if (nRead <= skip) {
    MsAssertFailed(__FILE__, __LINE__, "nRead > 2");
    return;
  }
  m_ClientStun.NoteReceived();
  const std::uint8_t b0 = b->m_pReadPtr[skip];
  // The top two bits are 10, which is version 2 of RTP and RTCP; 0x80 is the plain case without
  // padding, extension or counts.
  if (b0 >= 0x80 && b0 <= 0xBF) {
    if (nRead - skip < 2) {
      MsAssertFailed(__FILE__, __LINE__, "nRead >= 2");
      return;
    }
    // The block is borrowed: its pointers go back as they were.
    std::uint8_t* const start = b->m_pReadPtr;
    std::uint8_t* const end = b->m_pWritePtr;
    b->m_pReadPtr += skip;
    // The prefix is skipped first because the sender's CRC does not include it. Once a module
    // exists, a nonzero result drops the packet, also when no decrypt key is set. A failed check
    // leaves the write pointer alone, so only the read pointer needs restoring.
    if (m_pCrcModule && m_pCrcModule->VerifyCrcCipher(*b) != 0) {
      b->m_pReadPtr = start;
      return;
    }
    const std::uint32_t len = b->GetTopLevelLength();
    const bool rtp = MmIsRtp(b->m_pReadPtr[1]);
    if (m_pSessionMgr != nullptr)
      m_pSessionMgr->OnMcsQORDataRecv(len, b->m_pReadPtr, rtp ? 1 : 0, m_pProxy, app_type);
    // The check moved the write pointer back over the trailer, so both ends are restored.
    b->m_pReadPtr = start;
    b->m_pWritePtr = end;
    return;
  }
  // STUN messages start with two zero bits, and the request and response types used have 0x00 or
  // 0x01 here. The original block is passed on, with prefix and chain intact.
  if (b0 == 0x00 || b0 == 0x01) {
    m_ClientStun.ProcessMessage(aData, m_pTransport.Get());
    return;
  }
}

// Builds a second connection through the engine while the present one goes on working; the outcome
// comes back in OnRebuild or OnRebuildFailed. While an engine exists, a further call returns
// CM_RESULT_OK without starting another.
CmResult CMmDataTransport::Rebuild(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird,
                                   unsigned char enc_type, unsigned int force_con_type, unsigned int bytype,
                                   SPA_DATA_HEADER* pHeader, const CsRebuildSessInfo& aInfo, signed char bOption,
                                   CCmString strOption) {
  if (m_pEngine != nullptr) {
    MS_WARNING_TRACE("CMmDataTransport::Rebuild, IntelEngine: " << static_cast<const void*>(m_pEngine));
    return CM_RESULT_OK;
  }
  MS_INFO_TRACE("CMmDataTransport::Rebuild, conn_type: " << force_con_type
                                                         << ", sess_type: " << static_cast<unsigned>(m_bySessionType));
  m_pEngine = new CMmRebuildEngine(nullptr, this, m_bySessionType);
  m_pEngine->SetConnectionMode(conn_mode);
  const CmResult rv = m_pEngine->DoConn(aUdp, aTcp, aThird, enc_type, force_con_type, bytype, bOption,
                                        std::move(strOption), pHeader, aInfo);
  if (rv != 0) {
    MS_ERROR_TRACE("CMmDataTransport, Rebuild Error: " << rv);
    // Frees the engine, so a later Rebuild can start, and reports the failure for this user.
    IntelDisc(1, aInfo.UserID);
    return rv;
  }
  return CM_RESULT_OK;
}

bool CMmDataTransport::RebuildingByProtChange() { return m_pEngine != nullptr && m_pEngine->ProtChange(); }

// Puts the rebuilt transport in place of the old one. Status and negotiated settings survive,
// because only the base Disconnect runs.
void CMmDataTransport::OnRebuild(ICmDetectionConnector* aConnector, ICmTransport* aTransport, CMmSID aUserId) {
  if (aTransport == nullptr || aTransport->OpenWithSink(this) != 0) {
    MS_ERROR_TRACE("CMmDataTransport::IntelBindChanResp, OpenWithSink Error");
    IntelDisc(1, aUserId);
    return;
  }
  CCmComAutoPtr<ICmDetectionConnector> connector(aConnector);
  CCmComAutoPtr<ICmTransport> transport(aTransport);
  CMmSessionTransport::Disconnect(0);
  m_pConnector = connector.Get();
  m_pTransport = transport.Get();
  // Has to come before IntelDisc, which deletes the engine that knows whether the protocol changed
  // and which reports the new type from conntype.
  if (RebuildingByProtChange()) AssignConnType(aTransport);
  // The new transport starts without the data check options the old one was given.
  EnableCrcFeatureToTp();
  IntelDisc(0, aUserId);
  ReptConnInfoForUpper();
}

void CMmDataTransport::OnRebuildFailed(CMmSID aUserId) { IntelDisc(1, aUserId); }

// Ends a rebuild, successful or not, and reports the result for the user. Session id 0 means that
// there is nobody to report to, and just the engine is cleaned up.
void CMmDataTransport::IntelDisc(signed char aFailed, CMmSID aUserId) {
  bool protChange = false;
  if (m_pEngine != nullptr) {
    // Read before the engine is deleted; the report below still needs it.
    protChange = m_pEngine->ProtChange();
    CMmRebuildEngine* engine = m_pEngine;
    // Cleared before the engine is called, so that a nested Disconnect finds no engine and does
    // not delete it twice.
    m_pEngine = nullptr;
    engine->Intel_DisConn(aFailed);
    delete engine;
  }
  if (aUserId.m_dwSessionID == 0) return;
  const CmResult result = aFailed ? CM_RESULT_FAILURE : CM_RESULT_OK;
  // 255 stays unless a successful rebuild changed the protocol; then conntype 2, for example, is
  // reported as 1.
  unsigned char type = 255;
  if (!aFailed && protChange) GetTransptType(type);
  if (m_pSessionMgr != nullptr) m_pSessionMgr->OnRebuildResult(aUserId, static_cast<int>(result), type, m_pProxy);
  // A failed rebuild normally leaves the old connection running; if it was to change the protocol,
  // the old connection is given up as well.
  if (aFailed && protChange) {
    MS_ERROR_TRACE("CMmDataTransport::IntelDisc, error, disconnect");
    OnDisconnect(0, m_pTransport.Get());
  }
}

}  // namespace _NEWCS_
