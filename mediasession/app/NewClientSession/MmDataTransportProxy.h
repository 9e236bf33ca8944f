// The data connection of one application data type, shared by the sessions
// of a transport pair. Underneath it owns one main connection and, for
// stream media of type 2 when the server allows it, three further TLS
// connections to the same server; it reports connects, drops and bind
// answers to the session manager, keeps the bound connections in the order
// their binds succeeded, spreads outgoing data over them in turn and
// re-creates lost ones on a 5 s timer.
//
// Everything runs on the transport thread except the send path
// (SendMultiMediaData, DispatchData), which may run on the sending thread.
// One lock covers what both use: the bound list, the poll counter, the mode
// flag, the connection slots and the chosen connection's Send. A connection
// leaves the list and is deleted only under the lock; one dropped from
// inside a send on the same thread is freed when that send returns. A
// sending thread allowed to may keep the lock across a run of sends; it
// gives way at its next send to any thread that waits for it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/IDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmMultipleDataTransport.h"
#include "mediasession/app/NewClientSession/MmRebuildEngine.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/common/ms_light_lock.h"
#include "mediasession/common/cm_result.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CCmConnectionManager;
class CCmMessageBlock;

namespace _NEWCS_ {

class CMmClientSessionManager;
class CMmDataTransport;
struct MmStConnInfo;

class QVX_EXPORT CMmDataTransportProxy : public CMmSessionTransport,
                                         public CCmTimerWrapperIDSink,
                                         public IDataTransportProxy {
 public:
  static constexpr int kExtendSlots = 3;

  CMmDataTransportProxy(CCmConnectionManager* aConnMgr, CMmClientSessionManager* aSessMgr, std::uint8_t aSessType,
                        std::uint32_t aAppDataType, std::uint32_t aServerType);
  ~CMmDataTransportProxy() override;

  // Session transport base.
  using CMmSessionTransport::Connect;
  using CMmSessionTransport::OnDisconnect;
  CmResult Disconnect(CmResult aReason) override;
  bool IsConnected() override;

  virtual CmResult Connect(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aGwTcp,
                           std::uint8_t enc_type, std::uint32_t force_con_type, signed char bDmz,
                           CCmString strGatewayHeader, std::uint8_t bytype, SPA_DATA_HEADER* pHeader);
  void Reset();
  void SendBindRequest(CCmMessageBlock& aBind);
  CmResult SendMultiMediaData(CCmMessageBlock* aData, std::uint32_t aUnused);
  void OnDataTptBindSucceed(std::uint32_t aSevId, std::uint64_t aConfId, CMmDataTransport* aConn);
  CmResult Rebuild(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aGwTcp, std::uint8_t enc_type,
                   std::uint32_t aConnType, std::uint32_t aValue, SPA_DATA_HEADER* pHeader,
                   const CsRebuildSessInfo& aInfo, signed char bDmz, CCmString strGatewayHeader);
  void SetDataCRCInfo(const CCmString& keyEn, const CCmString& ivEn, const CCmString& keyDe, const CCmString& ivDe);
  void SetEnabledCrcCheck(CMmDataTransport* aConn);
  void SetEnabledNewKeyCheck(const CCmString& aKey, CMmDataTransport* aConn);
  void SetInfo(unsigned int sev_id, unsigned long long conf_id, signed char bSupportMultiTCP, unsigned int dwUserID);
  void InitStunBind(CCmString aIcePwd, CCmString aIceUfrag, CCmString aPeerIcePwd, CCmString aPeerIceUfrag);

  // Queries.
  CMmDataTransport* GetConnectedDataTransport();
  bool HasBinded();
  std::uint32_t GetAppDataType() const { return m_dwAppDataType; }
  CmResult GetTransptType(std::uint8_t& aType);
  bool UdpConnType();
  bool TcpConnType();
  bool TheSameConnType(signed char bUdp);
  bool IsReceiveStunMessage();
  bool GetForceConnType(unsigned& aKind);
  bool RebuildingByProtChange();
  int GetStunCount();
  void GetConnInfoFlowType(MmStConnInfo& aInfo, std::uint32_t& aFlowType);
  bool IsSameDataTpt(CMmDataTransport* aConn);

  // From the owned connections.
  virtual void OnConnect(CmResult aResult, CMmDataTransport* aConn);
  virtual void OnDisconnect(CmResult aReason, CMmDataTransport* aConn);
  virtual void OnMCSBindDataChannel(CCmMessageBlock* aMsg, CMmDataTransport* aConn);
  virtual void OnMcsBindRespNew(CCmMessageBlock* aMsg, CMmDataTransport* aConn);
  virtual void OnMcsStunBindRespNew(CmResult aResult, CMmDataTransport* aConn);

  // From the multiple data transport.
  CmResult SetOption(std::uint32_t aId, void* aValue) override;
  CmResult GetOption(std::uint32_t aId, void* aValue) override;
  CmResult DispatchData(CCmMessageBlock* aData) final;
  CmResult DispatchCommand(CCmMessageBlock* aData) override;
  void OnMcsUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo) override;
  void OnMcsDownLinkStatus(std::uint32_t aFirst, std::uint32_t aSecond, std::uint32_t aThird) override;

  void OnTimer(CCmTimerWrapperID* aId) override;

  CMmMultipleDataTransport* GetMultipleDataTransport() const { return m_pMultipleDataTransport.Get(); }

  // State, read on the transport thread (written there under the lock).
  CMmDataTransport* m_dataTp = nullptr;
  CMmDataTransport* m_extendDataTp[kExtendSlots] = {nullptr, nullptr, nullptr};
  std::vector<CMmDataTransport*> m_vecBindDataTpt;
  bool m_bMultiSend = false;
  bool m_bRebuildTimerOn = false;
  int m_iNoEnoughTpCount = 0;
  std::uint32_t _sev_id = 0;
  std::uint64_t _conf_id = 0;
  bool bSupportMultiTCP = false;
  std::uint32_t dwUserID = 0;
  std::string m_strBindReq;
  CCmString keyEn, ivEn, keyDe, ivDe;
  CCmInetAddr m_udpAddr, m_tcpAddr, m_gatewayTcpAddr;
  std::uint8_t enc_type = 0;
  std::uint32_t force_con_type = 0;
  signed char m_cDmzFlag = 0;
  CCmString m_strGatewayHeader;
  std::uint8_t bytype = 0;
  SPA_DATA_HEADER m_header;
  CCmTimerWrapperID m_rebuildTimer;

  // Tests: the lock the sends take.
  const ms::LightRecursiveLock& LockForTesting() const { return m_mutex; }

 protected:
  // Makes one connection; tests put stand-ins here.
  virtual CMmDataTransport* NewDataTransport();

 private:
  void Prepare(CMmDataTransport* aConn);
  void BuildDataTp(CMmDataTransport*& aSlot);
  void Decide();
  void AddBindDataTpt(CMmDataTransport* aConn);
  void RemoveBindDataTpt(CMmDataTransport* aConn);
  void DeleteDataTransport(CMmDataTransport* aConn);
  // Disconnects, unlinks and frees one connection, emptying its slot.
  void Discard(CMmDataTransport*& aSlot, CmResult aReason);
  CMmDataTransport** SlotOf(CMmDataTransport* aConn);
  int ExtendIndex(CMmDataTransport* aConn) const;
  CMmDataTransport* GetPollTpt();
  void OnBindResult(CmResult aResult, CMmDataTransport* aConn, bool aStun);
  void SendStoredBind(CMmDataTransport* aConn);
  void FreeDoomed();

  CMmClientSessionManager* m_pClientSessionManager;
  CCmConnectionManager* m_pConnectionManager;
  std::uint8_t m_cSessType;
  std::uint32_t m_dwAppDataType;
  CCmComAutoPtr<CMmMultipleDataTransport> m_pMultipleDataTransport;

  ms::LightRecursiveLock m_mutex;
  // Under m_mutex.
  std::uint32_t m_dwPollCount = 0;
  int m_sendDepth = 0;
  std::vector<CMmDataTransport*> m_doomed;
};

}  // namespace _NEWCS_
