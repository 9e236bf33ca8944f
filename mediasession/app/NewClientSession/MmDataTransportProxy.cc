/*
 * Presents one data channel to the session manager while holding a main connection and, in multi
 * mode, a row of extra ones. Connect opens the main connection; its result goes to the manager and
 * then to Decide, which opens the extras for a suitable stream connection. Extras bind with a
 * stored copy of the main bind request, and bound connections are listed so that sends can take
 * them in turn. The recursive m_mutex guards the slots, the list and the multi flag, and is held
 * through a whole send so that no other thread can free the connection in use. Discard is where
 * connections leave their slots, and it puts off the freeing while a send is on the stack.
 */
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"

#include <algorithm>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {
constexpr const char* kSource = "harbrook/src/app/NewClientSession/MmDataTransportProxy";
#define PROXY_ASSERT(expr) MsAssertFailed(kSource, __LINE__, expr)

// Accepts null, so a slot can be passed without checking whether it is filled.
bool Bound(const CMmDataTransport* c) { return c != nullptr && c->status == CMmDataTransport::kBound; }
// A connection can be connected and not yet bound: this answers queries and option calls, while
// Bound decides whether a polled send may use it.
bool Connected(const CMmDataTransport* c) { return c != nullptr && c->m_bConnected; }
}  // namespace

CMmDataTransportProxy::CMmDataTransportProxy(CCmConnectionManager* aConnMgr, CMmClientSessionManager* aSessMgr,
                                             std::uint8_t aSessType, std::uint32_t aAppDataType,
                                             std::uint32_t aServerType)
    : m_pClientSessionManager(aSessMgr),
      m_pConnectionManager(aConnMgr),
      m_cSessType(aSessType),
      m_dwAppDataType(aAppDataType) {
  m_bySessionType = aSessType;
  m_dwServerType = aServerType;
  // The multiple transport keeps a pointer back to this proxy, which the destructor clears before
  // it lets go of the object.
  m_pMultipleDataTransport = new CMmMultipleDataTransport(this, aAppDataType);
}

// Disconnect comes first because it still uses the multiple transport and empties the slots.
// Connections that a send had left parked in m_doomed are freed last, under the lock that
// FreeDoomed expects its caller to hold.
CMmDataTransportProxy::~CMmDataTransportProxy() {
  CMmDataTransportProxy::Disconnect(0);
  m_rebuildTimer.Cancel();
  if (m_pMultipleDataTransport) m_pMultipleDataTransport->ClearProxy();
  m_pMultipleDataTransport = nullptr;
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  FreeDoomed();
}

// The result belongs to the caller until it is put in a slot; from then on Discard is what deletes
// it. It still needs Prepare before it can connect.
CMmDataTransport* CMmDataTransportProxy::NewDataTransport() {
  return new CMmDataTransport(m_pConnectionManager, m_pClientSessionManager, m_cSessType, m_dwAppDataType,
                              m_dwServerType);
}

// Has to run before the connection's Connect, since the connection binds with these credentials
// and ids and reports back through m_pProxy. BuildDataTp also runs it on a connection it reuses,
// so values changed since the last attempt are picked up.
void CMmDataTransportProxy::Prepare(CMmDataTransport* aConn) {
  aConn->InitStunBind(str_IcePwd, str_IceUfrag, strPeer_IcePwd, strPeer_IceUfrag);
  aConn->m_dwCrcUserId = dwUserID;
  aConn->m_qwCrcConfId = _conf_id;
  aConn->SetDataCRCInfo(keyEn, ivEn, keyDe, ivDe);
  aConn->m_pProxy = this;
}

// Only stores the values. Connections that already exist keep theirs; the ids reach a connection
// at its next Prepare or bind, and the multi flag is read when Decide runs.
void CMmDataTransportProxy::SetInfo(unsigned int sev_id, unsigned long long conf_id, signed char bMulti,
                                    unsigned int aUserId) {
  MS_INFO_TRACE("CMmDataTransportProxy::SetInfo(), _sev_id=" << sev_id << ", _conf_id="
                                                            << static_cast<unsigned long>(conf_id)
                                                            << ", bSupportMultiTCP=" << static_cast<int>(bMulti)
                                                            << ", dwUserID=" << aUserId << " this=" << this);
  _sev_id = sev_id;
  _conf_id = conf_id;
  bSupportMultiTCP = bMulti != 0;
  dwUserID = aUserId;
}

// Kept for Prepare, which gives the same four strings to the main connection and to every extra,
// so this must come before Connect to have an effect on the first bind.
void CMmDataTransportProxy::InitStunBind(CCmString aIcePwd, CCmString aIceUfrag, CCmString aPeerIcePwd,
                                         CCmString aPeerIceUfrag) {
  str_IcePwd = std::move(aIcePwd);
  str_IceUfrag = std::move(aIceUfrag);
  strPeer_IcePwd = std::move(aPeerIcePwd);
  strPeer_IceUfrag = std::move(aPeerIceUfrag);
}

// Connect and rebuild ----------------------------------------------------

CmResult CMmDataTransportProxy::Connect(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aGwTcp,
                                        std::uint8_t aEncType, std::uint32_t aForce, signed char bDmz,
                                        CCmString strGatewayHeader, std::uint8_t aByType, SPA_DATA_HEADER* pHeader) {
  MS_INFO_TRACE("CMmDataTransportProxy::Connect, enc_type: " << static_cast<unsigned>(aEncType) << ", force_con_type: "
                                                             << aForce << ", bytype=" << static_cast<unsigned>(aByType)
                                                             << ", m_dataTp=" << static_cast<const void*>(m_dataTp)
                                                             << " this=" << this);
  // Must come before the assignments below: it calls Reset, which would wipe the encryption type,
  // the gateway header and the other settings just stored.
  Disconnect(0);
  // The parameters are kept because BuildDataTp needs them later, when it opens extra connections
  // or replaces lost ones without a new call from above.
  m_udpAddr = aUdp;
  m_tcpAddr = aTcp;
  m_gatewayTcpAddr = aGwTcp;
  enc_type = aEncType;
  force_con_type = aForce;
  m_cDmzFlag = bDmz;
  m_strGatewayHeader = strGatewayHeader;
  bytype = aByType;
  // Copied by value, so later connections can be given a pointer to the member and don't depend on
  // the caller's header still existing.
  m_header = pHeader != nullptr ? *pHeader : SPA_DATA_HEADER();
  // A server id given to SetInfo earlier is dropped here; the successful bind of the main
  // connection supplies the one that later binds use.
  _sev_id = 0;
  CMmDataTransport* conn = NewDataTransport();
  Prepare(conn);
  {
    // The slot is filled under the lock because DispatchData reads it on the sending thread. The
    // lock is released again before connecting.
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    m_dataTp = conn;
  }
  return conn->Connect(aUdp, aTcp, aGwTcp, aEncType, aForce, bDmz, std::move(strGatewayHeader), aByType, pHeader);
}

// Fills an empty slot or restarts the connection already in it. The slot is taken by reference so
// that the new pointer lands in m_dataTp or in the right element of the extras.
void CMmDataTransportProxy::BuildDataTp(CMmDataTransport*& aSlot) {
  CMmDataTransport* conn = aSlot;
  if (conn != nullptr) {
    // Held so that the connection isn't closed while another thread is inside its Send.
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    conn->Disconnect(0);
  } else {
    conn = NewDataTransport();
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    aSlot = conn;
  }
  MS_INFO_TRACE("CMmDataTransportProxy::BuildDataTp create Data channel, pDataTpt="
                << static_cast<const void*>(conn) << ", bMultiSend=" << (m_bMultiSend ? 1 : 0) << " this=" << this);
  Prepare(conn);
  // Reuses what Connect stored except the forced type, where a fixed 3 is passed. The return value
  // isn't used: the outcome is handled in OnConnect.
  conn->Connect(m_udpAddr, m_tcpAddr, m_gatewayTcpAddr, enc_type, 3, m_cDmzFlag, m_strGatewayHeader, bytype,
                &m_header);
}

// Works on the single connection only. In multi mode a lost connection is replaced by OnTimer
// instead, so the call is refused. The parameters go straight to the connection and aren't stored,
// so BuildDataTp would still use those of the last Connect.
CmResult CMmDataTransportProxy::Rebuild(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aGwTcp,
                                        std::uint8_t aEncType, std::uint32_t aConnType, std::uint32_t aValue,
                                        SPA_DATA_HEADER* pHeader, const CsRebuildSessInfo& aInfo, signed char bDmz,
                                        CCmString strGatewayHeader) {
  if (m_bMultiSend) {
    MS_INFO_TRACE("CMmDataTransportProxy::Rebuild create Data channel, when multiple tcp, don't need rebuild this="
                  << this);
    return CM_RESULT_FAILURE;
  }
  MS_INFO_TRACE("CMmDataTransportProxy::Rebuild create Data channel, bMultiSend=" << (m_bMultiSend ? 1 : 0)
                                                                                  << ", app_data_type="
                                                                                  << m_dwAppDataType << " this=" << this);
  if (m_dataTp == nullptr) {
    PROXY_ASSERT("m_dataTp");
    return CM_RESULT_FAILURE;
  }
  return m_dataTp->Rebuild(aUdp, aTcp, aGwTcp, aEncType, aConnType, aValue, pHeader, aInfo, bDmz,
                           std::move(strGatewayHeader));
}

// Connect results ----------------------------------------------------------

int CMmDataTransportProxy::ExtendIndex(CMmDataTransport* aConn) const {
  // Null has to be turned away first: empty slots hold null, so the search would otherwise report
  // the first empty one as a match.
  if (aConn == nullptr) return -1;
  for (int i = 0; i < kExtendSlots; ++i)
    if (m_extendDataTp[i] == aConn) return i;
  return -1;
}

// Gives the address of the slot rather than the connection, so that Discard can clear it. The
// pointer is only compared, never followed, and an unknown one gives null.
CMmDataTransport** CMmDataTransportProxy::SlotOf(CMmDataTransport* aConn) {
  if (aConn == nullptr) return nullptr;
  if (aConn == m_dataTp) return &m_dataTp;
  const int i = ExtendIndex(aConn);
  return i >= 0 ? &m_extendDataTp[i] : nullptr;
}

// Replays the bytes kept by SendBindRequest, so the main connection's bind must have been
// requested before this is of use. Reset empties them.
void CMmDataTransportProxy::SendStoredBind(CMmDataTransport* aConn) {
  CCmMessageBlock block(m_strBindReq.data(), static_cast<std::uint32_t>(m_strBindReq.size()));
  aConn->SendBindRequest(block);
}

void CMmDataTransportProxy::OnConnect(CmResult aResult, CMmDataTransport* aConn) {
  if (aConn == nullptr) return;
  // The flag is set once a bind handled by OnBindResult has succeeded. Before that, a result for
  // the main connection is the first connect of the session and belongs to the manager. After that
  // it is a replacement, which binds further down without the manager hearing of it.
  if (aConn == m_dataTp && !m_bRebuildTimerOn) {
    if (m_pClientSessionManager != nullptr) {
      m_pClientSessionManager->OnConnect(aResult, 0, this);
      if (aResult != 0) return;
      // The manager may have disconnected the proxy meanwhile.
      if (m_dataTp == nullptr) {
        PROXY_ASSERT("m_dataTp");
        return;
      }
    }
    Decide();
    return;
  }
  // An extra that fails just leaves its slot empty, which is what OnTimer looks for when it
  // refills; one that connects binds at once with the stored request.
  const int i = ExtendIndex(aConn);
  if (i >= 0) {
    MS_INFO_TRACE("CMmDataTransportProxy::OnConnect, res=" << aResult << ", m_bMultiSend=" << (m_bMultiSend ? 1 : 0)
                                                           << " this=" << this);
    if (aResult != 0)
      Discard(m_extendDataTp[i], 0);
    else
      SendStoredBind(aConn);
    return;
  }
  if (aConn == m_dataTp) {
    MS_INFO_TRACE("CMmDataTransportProxy::OnConnect, reconnect for main DataTp this=" << this);
    if (aResult != 0)
      Discard(m_dataTp, 0);
    else
      SendStoredBind(aConn);
  }
}

// Multi mode needs a connected main connection that isn't UDP, application data type 2 and the
// support flag from SetInfo. With conntype 1, for example, stream is false and everything stays on
// the main connection, whatever the other two say.
void CMmDataTransportProxy::Decide() {
  const bool stream = Connected(m_dataTp) && m_dataTp->conntype != 1;
  MS_INFO_TRACE("CMmDataTransportProxy::OnConnect, connect_type=" << (stream ? 1 : 0) << ", app_data_type="
                                                                  << m_dwAppDataType << ", bSupportMultiTCP="
                                                                  << (bSupportMultiTCP ? 1 : 0) << " this=" << this);
  const bool multi = stream && m_dwAppDataType == 2 && bSupportMultiTCP;
  {
    // The sending thread chooses its connection by this flag. Once it is on, sends go only to
    // listed connections, so they fail until the first bind has succeeded.
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    m_bMultiSend = multi;
  }
  if (!multi) return;
  MS_INFO_TRACE("CMmDataTransportProxy::OnConnect create multiple Data channel Default" << kExtendSlots
                                                                                         << " this=" << this);
  for (int i = 0; i < kExtendSlots; ++i) BuildDataTp(m_extendDataTp[i]);
}

// Bind ---------------------------------------------------------------------

void CMmDataTransportProxy::SendBindRequest(CCmMessageBlock& aBind) {
  // Flattened and kept before the send, so the copy doesn't depend on what the send does to the
  // block. Extras and a replaced main connection bind with it later.
  m_strBindReq = aBind.FlattenChained();
  if (m_dataTp != nullptr) m_dataTp->SendBindRequest(aBind);
  MS_INFO_TRACE("CMmDataTransportProxy::SendBindRequest(), size=" << static_cast<unsigned long>(m_strBindReq.size())
                                                                  << " this=" << this);
}

// Completes the bind of the main connection. The ids are kept because OnBindResult passes the same
// pair to the connections that bind afterwards.
void CMmDataTransportProxy::OnDataTptBindSucceed(std::uint32_t aSevId, std::uint64_t aConfId,
                                                 CMmDataTransport* aConn) {
  _sev_id = aSevId;
  _conf_id = aConfId;
  // Listed and marked bound in one step: a send may pick it at once.
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  // Listing comes before marking: AddBindDataTpt asserts that the connection isn't bound yet. It
  // takes the mutex again, which works because the lock is recursive.
  AddBindDataTpt(aConn);
  if (aConn != nullptr && aConn == m_dataTp) {
    aConn->OnDataTptBindSucceed(aSevId, aConfId);
    if (m_pMultipleDataTransport) m_pMultipleDataTransport->OnDataTptBindSucceed(aSevId, aConfId, aConn->conntype);
    return;
  }
  MS_ERROR_TRACE("CMmDataTransportProxy::OnDataTptBindSucceed(), m_dataTp=" << static_cast<const void*>(m_dataTp)
                                                                           << " this=" << this);
}

// The list decides who takes part in polling. The assertion on an already bound connection only
// reports; the call goes on to the duplicate check.
void CMmDataTransportProxy::AddBindDataTpt(CMmDataTransport* aConn) {
  if (aConn == nullptr) {
    PROXY_ASSERT("__null != pDataTpt");
    return;
  }
  if (Bound(aConn)) PROXY_ASSERT("!pDataTpt->HasBinded()");
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  // A connection listed twice would get two turns in each round of GetPollTpt, and a single
  // removal would leave a pointer to it behind.
  if (std::find(m_vecBindDataTpt.begin(), m_vecBindDataTpt.end(), aConn) != m_vecBindDataTpt.end()) {
    MS_ERROR_TRACE("CMmDataTransportProxy::AddBindDataTpt(), add same data tpt, size="
                   << static_cast<unsigned long>(m_vecBindDataTpt.size()) << " this=" << this);
    return;
  }
  m_vecBindDataTpt.push_back(aConn);
  MS_INFO_TRACE("CMmDataTransportProxy::AddBindDataTpt(), size=" << static_cast<unsigned long>(m_vecBindDataTpt.size())
                                                                 << " this=" << this);
}

// Does nothing but trace when the connection isn't listed, so it can be called for one that never
// got as far as binding.
void CMmDataTransportProxy::RemoveBindDataTpt(CMmDataTransport* aConn) {
  if (aConn == nullptr) {
    PROXY_ASSERT("__null != pDataTpt");
    return;
  }
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  auto it = std::find(m_vecBindDataTpt.begin(), m_vecBindDataTpt.end(), aConn);
  if (it != m_vecBindDataTpt.end()) m_vecBindDataTpt.erase(it);
  MS_INFO_TRACE("CMmDataTransportProxy::RemoveBindDataTpt(), data tpt size="
                << static_cast<unsigned long>(m_vecBindDataTpt.size()) << " this=" << this);
}

void CMmDataTransportProxy::OnMCSBindDataChannel(CCmMessageBlock* aMsg, CMmDataTransport* aConn) {
  if (aMsg == nullptr) {
    PROXY_ASSERT("pmbBlock");
    return;
  }
  if (aConn == nullptr) {
    PROXY_ASSERT("pDataTpt");
    return;
  }
  // The manager decodes every reply of this kind for the main connection, even while the rebuild
  // timer runs. Only replies for extras are decoded below.
  if (aConn == m_dataTp) {
    if (m_pClientSessionManager != nullptr) m_pClientSessionManager->OnMCSBindDataChannel(aMsg, this, aConn);
    return;
  }
  if (ExtendIndex(aConn) < 0) {
    MS_ERROR_TRACE("CMmDataTransportProxy::OnMCSBindDataChannel, not found, pDataTpt="
                   << static_cast<const void*>(aConn) << " this=" << this);
    return;
  }
  CMmBindDataChannelResponse response;
  // Preset to an error code, so a result that decoding leaves untouched isn't taken for success.
  response.m_dwResult = CM_RESULT_NOT_INITIALIZED;
  if (response.Decode(*aMsg) != 0) {
    PROXY_ASSERT("res == 0");
    return;
  }
  OnBindResult(response.m_dwResult, aConn, false);
}

void CMmDataTransportProxy::OnMcsBindRespNew(CCmMessageBlock* aMsg, CMmDataTransport* aConn) {
  if (aMsg == nullptr) {
    PROXY_ASSERT("pmsg");
    return;
  }
  if (aConn == nullptr) {
    PROXY_ASSERT("pDataTpt");
    return;
  }
  // Unlike in OnMCSBindDataChannel, the main connection goes to the manager only until the rebuild
  // timer is on. A replacement's reply is decoded here like that of an extra.
  if (aConn == m_dataTp && !m_bRebuildTimerOn) {
    if (m_pClientSessionManager != nullptr) m_pClientSessionManager->OnMcsBindRespNew(aMsg, this, aConn);
    return;
  }
  if (aConn != m_dataTp && ExtendIndex(aConn) < 0) {
    MS_ERROR_TRACE("CMmDataTransportProxy::OnMcsBindRespNew, not found, pDataTpt=" << static_cast<const void*>(aConn)
                                                                                  << " this=" << this);
    return;
  }
  CMmBindDataTptResponseNew response;
  response.m_dwResult = CM_RESULT_NOT_INITIALIZED;
  if (response.Decode(*aMsg) != 0) {
    MS_ERROR_TRACE("CMmDataTransportProxy::OnMcsBindRespNew, decode failed this=" << this);
    return;
  }
  // The bits are independent: a value of 5 turns on both the CRC check and the new key, 4 only the
  // new key, 1 only the CRC check. They are stored before OnBindResult because that marks the
  // connection bound, which is when its data check is turned on.
  if (response.m_ResvInfo.m_dwValue1 & 1) aConn->crc_enabled = true;
  if (response.m_ResvInfo.m_dwValue1 & 4) {
    aConn->strNewKey = response.m_ResvInfo.m_strText1;
    aConn->newkey_enabled = true;
  }
  OnBindResult(response.m_dwResult, aConn, false);
}

// Routes as OnMcsBindRespNew does, but the result arrives ready, so there is nothing to decode and
// no check flags to take over.
void CMmDataTransportProxy::OnMcsStunBindRespNew(CmResult aResult, CMmDataTransport* aConn) {
  if (aConn == nullptr) {
    PROXY_ASSERT("pDataTpt");
    return;
  }
  if (aConn == m_dataTp && !m_bRebuildTimerOn) {
    if (m_pClientSessionManager != nullptr) m_pClientSessionManager->OnMcsStunBindRespNew(aResult, this, aConn);
    return;
  }
  if (aConn != m_dataTp && ExtendIndex(aConn) < 0) {
    MS_ERROR_TRACE("CMmDataTransportProxy::OnMcsStunBindRespNew, not found, pDataTpt="
                   << static_cast<const void*>(aConn) << " this=" << this);
    return;
  }
  OnBindResult(aResult, aConn, true);
}

void CMmDataTransportProxy::OnBindResult(CmResult aResult, CMmDataTransport* aConn, bool aStun) {
  MS_INFO_TRACE((aStun ? "CMmDataTransportProxy::OnMCSStunBindDataChannel" : "CMmDataTransportProxy::OnMCSBindDataChannel")
                << ", app_data_type: " << m_dwAppDataType << ", return_code: " << aResult << " this=" << this);
  // A failed bind costs only this connection. Its slot becomes empty, the manager isn't told, and
  // OnTimer can fill the slot again.
  if (aResult != 0) {
    if (aStun)
      MS_ERROR_TRACE("CMmDataTransportProxy::OnMCSStunBindDataChannel, Error this=" << this);
    else
      MS_ERROR_TRACE("CMmDataTransportProxy::OnMCSBindDataChannel, Error this=" << this);
    DeleteDataTransport(aConn);
    return;
  }
  {
    // Both steps sit under one hold: a send between them would find the connection listed but not
    // bound, and GetPollTpt would fail that send.
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    AddBindDataTpt(aConn);
    aConn->OnDataTptBindSucceed(_sev_id, _conf_id);
  }
  // The first success here starts the timer, later ones leave it running. From then on, connect
  // results for the main connection are handled by the proxy as well.
  if (m_bRebuildTimerOn) return;
  m_bRebuildTimerOn = true;
  if (aStun)
    MS_INFO_TRACE("CMmDataTransportProxy::OnMCSStunBindDataChannel, create rebuild connection Timer this=" << this);
  else
    MS_INFO_TRACE("CMmDataTransportProxy::OnMCSBindDataChannel, create rebuild connection Timer this=" << this);
  // Five seconds to a tick; OnTimer acts on the fourth short one, so a missing connection is
  // normally replaced after about twenty seconds.
  m_rebuildTimer.Schedule(this, CCmTimeValue(5, 0), 0);
}

// Sending ------------------------------------------------------------------

CmResult CMmDataTransportProxy::SendMultiMediaData(CCmMessageBlock* aData, std::uint32_t) {
  CMmMultipleDataTransport* multi = m_pMultipleDataTransport.Get();
  if (multi == nullptr) {
    PROXY_ASSERT("m_pMultipleDataTransport.Get()");
    return CM_RESULT_FAILURE;
  }
  // The multiple transport hands a send straight back to its proxy, this
  // one while it lives: that hop is skipped. A cleared proxy or no data
  // takes the multiple transport's own refusal.
  if (aData == nullptr || multi->DataTransportProxy() != this) return multi->SendData(aData);
  return DispatchData(aData);
}

// Picks the next bound connection in turn. The caller must hold m_mutex, as DispatchData does,
// because the list and the counter are used without locking here.
CMmDataTransport* CMmDataTransportProxy::GetPollTpt() {
  const std::size_t n = m_vecBindDataTpt.size();
  if (n == 0) {
    PROXY_ASSERT("iCount > 0");
    return nullptr;
  }
  // With three connections and a count of 7 this takes index 1, and the next send index 2. The
  // modulo keeps the index in range when the list has shrunk since the last send.
  CMmDataTransport* conn = m_vecBindDataTpt[m_dwPollCount % n];
  // Moved on before the checks below, so a connection that can't be used fails one send and the
  // next send tries its neighbour.
  ++m_dwPollCount;
  if (conn == nullptr) {
    PROXY_ASSERT("NULL != pDataTpt");
    return nullptr;
  }
  if (!Bound(conn)) {
    MS_ERROR_TRACE("CMmDataTransportProxy::GetPollTpt, bBind=0, pDataTpt=" << static_cast<const void*>(conn)
                                                                           << " this=" << this);
    return nullptr;
  }
  return conn;
}

namespace {
// The lock for one of a run of sends: a thread that may keeps it past them.
class RunHold {
 public:
  explicit RunHold(ms::LightRecursiveLock& aLock) : m_lock(aLock) { m_lock.LockForRun(); }
  ~RunHold() { m_lock.unlock(); }
  // A copy would unlock the mutex a second time for a single lock.
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;

 private:
  ms::LightRecursiveLock& m_lock;
};
}  // namespace

CmResult CMmDataTransportProxy::DispatchData(CCmMessageBlock* aData) {
  // Kept until the function returns, so another thread can't discard the connection between the
  // choice and the end of its Send.
  const RunHold hold(m_mutex);
  CMmDataTransport* conn = m_bMultiSend ? GetPollTpt() : m_dataTp;
  if (conn == nullptr) return CM_RESULT_FAILURE;
  // Sends can nest on one thread because the lock is recursive. The depth changes only under the
  // lock, so when Discard sees it above zero, the send in progress is that thread's own.
  ++m_sendDepth;
  const CmResult rv = conn->Send(aData);
  // Only the outermost send frees. At depth 2 the inner return brings it to 1 and leaves the
  // parked connections alone, since the outer Send may still be running on one of them.
  if (--m_sendDepth == 0 && !m_doomed.empty()) FreeDoomed();
  return rv;
}

// Commands don't use the data connections: the manager looks up the command transport that belongs
// to this proxy, and the block goes out there.
CmResult CMmDataTransportProxy::DispatchCommand(CCmMessageBlock* aData) {
  if (m_pClientSessionManager == nullptr) {
    PROXY_ASSERT("NULL != m_pClientSessionManager");
    return CM_RESULT_FAILURE;
  }
  CMmCommandTransport* cmd = m_pClientSessionManager->find_corresponding_cmd_tpt(this);
  if (cmd == nullptr) {
    PROXY_ASSERT("NULL != cmd_tpt");
    return CM_RESULT_FAILURE;
  }
  return cmd->Send(aData);
}

void CMmDataTransportProxy::OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo) {
  if (m_pClientSessionManager == nullptr) {
    PROXY_ASSERT("__null != m_pClientSessionManager");
    return;
  }
  m_pClientSessionManager->OnMcsUplinkNetFeedBack(aInfo, this);
}

void CMmDataTransportProxy::OnMcsDownLinkStatus(std::uint32_t aFirst, std::uint32_t aSecond, std::uint32_t aThird) {
  if (m_pClientSessionManager == nullptr) {
    PROXY_ASSERT("__null != m_pClientSessionManager");
    return;
  }
  m_pClientSessionManager->OnMcsDownLinkStatus(aFirst, aSecond, aThird, this);
}

// Disconnecting ------------------------------------------------------------

void CMmDataTransportProxy::FreeDoomed() {
  std::vector<CMmDataTransport*> doomed;
  // The list is swapped out first, so the loop never walks m_doomed itself while the calls made
  // inside it are running.
  doomed.swap(m_doomed);
  for (CMmDataTransport* c : doomed) {
    c->Disconnect(0);
    delete c;
  }
}

// Takes a connection out of use and frees it. An empty slot is accepted, so callers needn't check.
// If freeing is put off, the connection is closed later with reason 0 instead of aReason.
void CMmDataTransportProxy::Discard(CMmDataTransport*& aSlot, CmResult aReason) {
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  CMmDataTransport* conn = aSlot;
  if (conn == nullptr) return;
  // Unlisted before anything else, or GetPollTpt could hand out a pointer to a deleted connection.
  auto it = std::find(m_vecBindDataTpt.begin(), m_vecBindDataTpt.end(), conn);
  if (it != m_vecBindDataTpt.end()) m_vecBindDataTpt.erase(it);
  // Slot and back pointer are cleared before the connection is closed, so nothing that happens
  // during its Disconnect finds it through the proxy, or the proxy through it.
  aSlot = nullptr;
  conn->m_pProxy = nullptr;
  // A drop reported from inside this thread's own send: the connection's
  // Send, and its transport's, are still on the stack. It is closed and
  // freed when that send returns.
  if (m_sendDepth > 0) {
    m_doomed.push_back(conn);
    return;
  }
  conn->Disconnect(aReason);
  delete conn;
}

void CMmDataTransportProxy::DeleteDataTransport(CMmDataTransport* aConn) {
  MS_INFO_TRACE("CMmDataTransportProxy::DeleteDataTransport, pDataTpt=" << static_cast<const void*>(aConn)
                                                                        << " this=" << this);
  CMmDataTransport** slot = SlotOf(aConn);
  // A pointer that is in no slot, for instance one already discarded, is ignored.
  if (slot != nullptr) Discard(*slot, 0);
}

// Clears what belongs to one connection attempt. Addresses, ids, keys and STUN credentials stay,
// and they must: Connect comes through here first and then prepares the new connection from them.
void CMmDataTransportProxy::Reset() {
  enc_type = 0;
  force_con_type = 0;
  m_cDmzFlag = 0;
  m_strGatewayHeader.clear();
  bytype = 0;
  m_header = SPA_DATA_HEADER();
  m_strBindReq.clear();
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  m_bMultiSend = false;
  m_dwPollCount = 0;
}

// May be called with nothing open, and reports success in every case. It ends with the proxy ready
// for another Connect.
CmResult CMmDataTransportProxy::Disconnect(CmResult aReason) {
  if (m_pMultipleDataTransport) m_pMultipleDataTransport->Disconnect(aReason);
  Reset();
  {
    // One hold covers the list and all slots, so another thread can't send halfway through. A send
    // that comes afterwards finds m_dataTp null and fails.
    std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
    m_vecBindDataTpt.clear();
    Discard(m_dataTp, aReason);
    for (auto& slot : m_extendDataTp) Discard(slot, aReason);
  }
  // With the flag off, the next main connection counts as a first connect again and its result
  // goes to the manager.
  m_bRebuildTimerOn = false;
  m_rebuildTimer.Cancel();
  return CM_RESULT_OK;
}

void CMmDataTransportProxy::OnDisconnect(CmResult aReason, CMmDataTransport* aConn) {
  if (m_pClientSessionManager == nullptr) {
    PROXY_ASSERT("m_pClientSessionManager");
    return;
  }
  MS_INFO_TRACE("CMmDataTransportProxy::OnDisconnect, pTpt=" << static_cast<const void*>(aConn) << ", aReason="
                                                             << aReason << ", bMultiSend=" << (m_bMultiSend ? 1 : 0)
                                                             << " this=" << this);
  // With a single connection, its loss is the loss of the channel, so everything is closed and the
  // manager is told.
  if (!m_bMultiSend) {
    // Closed before the manager is called, so the manager finds the proxy already reset. No member
    // is touched after that call.
    Disconnect(0);
    m_pClientSessionManager->OnDisconnect(aReason, 0, this);
    return;
  }
  // In multi mode the channel lives as long as one bound connection remains: with three bound, the
  // first two losses stay inside the proxy and the third is reported. Connections still connecting
  // or binding don't count, and Disconnect drops them too.
  RemoveBindDataTpt(aConn);
  DeleteDataTransport(aConn);
  const bool empty = m_vecBindDataTpt.empty();
  MS_INFO_TRACE("CMmDataTransportProxy::OnDisconnect, notify up, emtpy=" << (empty ? 1 : 0) << " this=" << this);
  if (!empty) return;
  Disconnect(0);
  m_pClientSessionManager->OnDisconnect(aReason, 0, this);
}

// Rebuild timer ------------------------------------------------------------

void CMmDataTransportProxy::OnTimer(CCmTimerWrapperID* aId) {
  if (aId != &m_rebuildTimer || !m_bMultiSend || !m_bRebuildTimerOn) return;
  const std::size_t bound = m_vecBindDataTpt.size();
  // The target is the main connection plus every extra, all bound.
  if (bound >= 1 + kExtendSlots) return;
  ++m_iNoEnoughTpCount;
  MS_INFO_TRACE("CMmDataTransportProxy::OnTimer, bMultiSend=" << (m_bMultiSend ? 1 : 0) << " validTpNum="
                                                              << static_cast<unsigned long>(bound)
                                                              << " m_iNoEnoughTpCount=" << m_iNoEnoughTpCount
                                                              << " this=" << this);
  // Short ticks 1 to 3 are only counted, which gives connections still being set up time to bind.
  // The fourth starts one replacement.
  if (m_iNoEnoughTpCount < 4) return;
  // The main connection is replaced before any extra. Its connect result then takes the
  // stored-bind path in OnConnect, because the timer flag is on.
  if (m_dataTp == nullptr) {
    MS_INFO_TRACE("CMmDataTransportProxy::OnTimer, rebuild for main data Tp this=" << this);
    m_iNoEnoughTpCount = 0;
    BuildDataTp(m_dataTp);
    return;
  }
  for (int i = 0; i < kExtendSlots; ++i) {
    // Only an empty slot is refilled; an occupied one may still be connecting. One is built per
    // round and the count starts over, so a second gap waits for four more ticks. If no slot is
    // empty the count stays, and the first gap to appear is filled at the next short tick.
    if (m_extendDataTp[i] != nullptr) continue;
    MS_INFO_TRACE("CMmDataTransportProxy::OnTimer, rebuild for Extend data Tp i=" << i << " this=" << this);
    m_iNoEnoughTpCount = 0;
    BuildDataTp(m_extendDataTp[i]);
    return;
  }
}

// Options and CRC ----------------------------------------------------------

CmResult CMmDataTransportProxy::SetOption(std::uint32_t aId, void* aValue) {
  // Reaches only connections that are connected now. The option isn't stored, so connections
  // opened later don't get it, and the individual results are dropped.
  auto apply = [&](CMmDataTransport* c) {
    ICmTransport* t = nullptr;
    if (Connected(c) && c->GetTransport(t) == 0 && t != nullptr) t->SetOption(aId, aValue);
  };
  apply(m_dataTp);
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp) apply(c);
  return CM_RESULT_OK;
}

CmResult CMmDataTransportProxy::GetOption(std::uint32_t aId, void* aValue) {
  // True means a transport was asked, not that it succeeded: the first one reached gives the
  // answer, even an error, and the rest aren't tried.
  auto ask = [&](CMmDataTransport* c, CmResult& rv) {
    ICmTransport* t = nullptr;
    if (!Connected(c) || c->GetTransport(t) != 0 || t == nullptr) return false;
    rv = t->GetOption(aId, aValue);
    return true;
  };
  CmResult rv = CM_RESULT_FAILURE;
  if (ask(m_dataTp, rv)) return rv;
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (ask(c, rv)) return rv;
  return CM_RESULT_FAILURE;
}

void CMmDataTransportProxy::SetDataCRCInfo(const CCmString& aKeyEn, const CCmString& aIvEn, const CCmString& aKeyDe,
                                           const CCmString& aIvDe) {
  // Stored first for Prepare, so that extras and replacements opened later use the same keys as
  // the connections updated below.
  keyEn = aKeyEn;
  ivEn = aIvEn;
  keyDe = aKeyDe;
  ivDe = aIvDe;
  // A connection makes its check module on the first keys, which a send
  // on another thread reads: under the lock its sends hold.
  std::lock_guard<ms::LightRecursiveLock> hold(m_mutex);
  if (m_dataTp != nullptr) m_dataTp->SetDataCRCInfo(keyEn, ivEn, keyDe, ivDe);
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (c != nullptr) c->SetDataCRCInfo(keyEn, ivEn, keyDe, ivDe);
}

void CMmDataTransportProxy::SetEnabledCrcCheck(CMmDataTransport* aConn) {
  if (aConn == nullptr) return;
  // An extra counts only in multi mode; a connection that isn't in a slot is left unchanged.
  if (aConn == m_dataTp || (m_bMultiSend && ExtendIndex(aConn) >= 0)) aConn->crc_enabled = true;
}

void CMmDataTransportProxy::SetEnabledNewKeyCheck(const CCmString& aKey, CMmDataTransport* aConn) {
  if (aConn == nullptr) return;
  if (aConn == m_dataTp || (m_bMultiSend && ExtendIndex(aConn) >= 0)) {
    aConn->strNewKey = aKey;
    aConn->newkey_enabled = true;
  }
}

// Queries ------------------------------------------------------------------

CMmDataTransport* CMmDataTransportProxy::GetConnectedDataTransport() {
  // The main connection is preferred, so the queries built on this describe an extra only while
  // the main one isn't connected.
  if (Connected(m_dataTp)) return m_dataTp;
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (Connected(c)) return c;
  return nullptr;
}

// True as soon as a connection is up, even if none has bound; HasBinded is the stricter question.
bool CMmDataTransportProxy::IsConnected() { return GetConnectedDataTransport() != nullptr; }

bool CMmDataTransportProxy::HasBinded() {
  if (Bound(m_dataTp)) return true;
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (Bound(c)) return true;
  return false;
}

CmResult CMmDataTransportProxy::GetTransptType(std::uint8_t& aType) {
  // A local takes the answer, so aType stays as it was when no connection can give one.
  std::uint8_t t = 0;
  if (Connected(m_dataTp) && m_dataTp->GetTransptType(t) == 0) {
    aType = t;
    return CM_RESULT_OK;
  }
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (Connected(c) && c->GetTransptType(t) == 0) {
        aType = t;
        return CM_RESULT_OK;
      }
  return CM_RESULT_FAILURE;
}

bool CMmDataTransportProxy::UdpConnType() {
  // conntype 1 is UDP and any other value counts as TCP here and in TcpConnType.
  CMmDataTransport* c = GetConnectedDataTransport();
  if (c == nullptr) {
    PROXY_ASSERT("FALSE");
    return false;
  }
  return c->conntype == 1;
}

bool CMmDataTransportProxy::TcpConnType() {
  // With nothing connected both this and UdpConnType return false, so a false from one doesn't
  // prove the other kind.
  CMmDataTransport* c = GetConnectedDataTransport();
  if (c == nullptr) {
    PROXY_ASSERT("FALSE");
    return false;
  }
  return c->conntype != 1;
}

bool CMmDataTransportProxy::TheSameConnType(signed char bUdp) { return bUdp ? UdpConnType() : TcpConnType(); }

bool CMmDataTransportProxy::IsReceiveStunMessage() {
  CMmDataTransport* c = GetConnectedDataTransport();
  if (c == nullptr) {
    PROXY_ASSERT("FALSE");
    return false;
  }
  return c->m_ClientStun.StunReceived();
}

bool CMmDataTransportProxy::GetForceConnType(unsigned& aKind) {
  // Asks for a bound connection, not just a connected one. conntype 1 gives 1 and everything else
  // gives 2, so a conntype of 3 also comes out as 2. aKind is left alone when the result is false.
  auto take = [&](CMmDataTransport* c) {
    if (!Bound(c)) return false;
    aKind = c->conntype == 1 ? 1 : 2;
    return true;
  };
  if (take(m_dataTp)) return true;
  if (m_bMultiSend)
    for (CMmDataTransport* c : m_extendDataTp)
      if (take(c)) return true;
  return false;
}

bool CMmDataTransportProxy::RebuildingByProtChange() {
  // Rebuild refuses to run in multi mode, so no such rebuild is reported there.
  if (m_bMultiSend) return false;
  return m_dataTp != nullptr && m_dataTp->RebuildingByProtChange();
}

// Counts for the main connection only; extras aren't added, and without a main connection the
// result is 0.
int CMmDataTransportProxy::GetStunCount() { return m_dataTp != nullptr ? m_dataTp->GetStunRequestCount() : 0; }

void CMmDataTransportProxy::GetConnInfoFlowType(MmStConnInfo& aInfo, std::uint32_t& aFlowType) {
  CMmDataTransport* c = GetConnectedDataTransport();
  // Neither output is written in this case, so callers should set both beforehand.
  if (c == nullptr) {
    PROXY_ASSERT("0");
    return;
  }
  unsigned int flow = 0;
  c->GetConnInfoFlowType(aInfo, flow);
  aFlowType = flow;
}

// True only for an extra connection in multi mode. The main connection gives false, as does null.
bool CMmDataTransportProxy::IsSameDataTpt(CMmDataTransport* aConn) { return m_bMultiSend && ExtendIndex(aConn) >= 0; }

}  // namespace _NEWCS_
