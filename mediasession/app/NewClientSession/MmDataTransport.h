// One data connection of a live media session: connects through a
// detection connector, binds (a bind PDU for the classic session kind,
// STUN through the client STUN for the newer kinds, repeated over UDP),
// turns the connection's data check on once bound, frames and checks
// outgoing packets and routes received ones: session data PDUs by type for
// the classic kind, RTP/RTCP media or STUN for the newer kinds.
// Single-threaded: every call on the session task thread.
#pragma once

#include <cstdint>
#include <memory>

#include "mediasession/app/NewClientSession/MmClientStun.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/app/NewClientSession/MmRebuildEngine.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/app/NewClientSession/RawTcpDataProcessor.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CCmConnectionManager;

// A transport option the data connection sets besides the data check's.
enum : std::uint32_t {
  CM_OPT_TRANSPORT_RCV_BUF_LIMIT = 132,  // std::uint32_t
};

namespace _NEWCS_ {

class CMmClientSessionManager;
class CMmDataTransportProxy;

struct MmStConnInfo {
  std::uint16_t wPort = 0;
  std::uint32_t dwValue = 0;
};

// Largest packet a two-byte frame length can carry.
constexpr std::uint32_t kMmMaxFramedPacket = 65535;
// Default key block of the data check.
constexpr std::uint32_t kMmDataCheckDefaultKeySize = 24;

// Splits a key block of two length-prefixed strings; false (both left
// empty) when a prefix runs past the end or bytes are left over.
QVX_EXPORT bool MmSplitNewKey(const CCmString& block, CCmString& first, CCmString& second);
// RTCP when the second byte's payload type is 64 to 95 (packet types 192
// to 223), RTP otherwise.
QVX_EXPORT bool MmIsRtp(std::uint8_t second);

class QVX_EXPORT CMmDataTransport : public CMmSessionTransport,
                                    public CCmTimerWrapperIDSink,
                                    public IClientStunMessage,
                                    public IRawTcpDataProcessorSink {
 public:
  enum : std::uint32_t { kIdle = 0, kConnecting = 1, kConnected = 2, kBindSent = 3, kBound = 4 };

  CMmDataTransport(CCmConnectionManager* aManager, CMmClientSessionManager* aSessionManager, unsigned char aSessionType,
                   unsigned int aAppType, unsigned int aServerType);
  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  ~CMmDataTransport() override;
  using CMmSessionTransport::Connect;
  CmResult Disconnect(CmResult aReason) override;
  CmResult Send(CCmMessageBlock* aMsg) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport* aTrptId, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  virtual CmResult Connect(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird,
                           unsigned char enc_type, unsigned int force_con_type, signed char bOption,
                           CCmString strOption, unsigned char bytype, SPA_DATA_HEADER* pHeader);
  virtual void OnReceiveSingleData(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara);
  void OnStunBindFinish(ICmDetectionConnector* aConnector, ICmTransport* aTransport) override;
  void OnDataTptDisconnect(CmResult aReason) override;
  void OnStunKeepLiveTimeout() override;
  void OnDataReceivedIndication(CCmMessageBlock& aData, ICmTransport* aTrpt) override;
  void OnTimer(CCmTimerWrapperID* aId) override;

  void SendBindRequest(CCmMessageBlock& aBind);
  void SetDataCRCInfo(const CCmString& keyEn, const CCmString& ivEn, const CCmString& keyDe, const CCmString& ivDe);
  void OnDataTptBindSucceed(unsigned int, unsigned long long aConfId);
  void EnableCrcFeatureToTp();
  CmResult GetTransptType(unsigned char& aOut);
  void GetConnInfoFlowType(MmStConnInfo& aInfo, unsigned int& aFlowType);
  void ReptConnInfoForUpper();
  int GetStunRequestCount();
  CmResult AssignConnType(ICmTransport* aTransport);
  void ReSetStatus();

  CmResult Rebuild(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird, unsigned char enc_type,
                   unsigned int force_con_type, unsigned int bytype, SPA_DATA_HEADER* pHeader,
                   const CsRebuildSessInfo& aInfo, signed char bOption, CCmString strOption);
  bool RebuildingByProtChange();
  void OnRebuild(ICmDetectionConnector* aConnector, ICmTransport* aTransport, CMmSID aUserId);
  void OnRebuildFailed(CMmSID aUserId);
  // Ends a running rebuild; reports it for a non-empty user id.
  void IntelDisc(signed char aFailed, CMmSID aUserId);

  // The flow type the session manager knows the application data type
  // by; 0 for an unknown one.
  static unsigned int FlowTypeOf(unsigned int aAppType, bool& aKnown);
  bool IsClassic() const { return m_bySessionType == 16; }

  CCmConnectionManager* m_pConnMgr;
  CMmClientSessionManager* m_pSessionMgr;
  CMmDataTransportProxy* m_pProxy = nullptr;
  std::uint32_t conn_mode = 3;
  std::uint32_t status = kIdle;
  CMmRebuildEngine* m_pEngine = nullptr;
  std::uint32_t app_type;
  std::uint32_t conntype = 0;
  std::uint64_t mconf = 0;
  std::uint32_t m_dwCrcUserId = 0;
  std::uint64_t m_qwCrcConfId = 0;
  bool crc_enabled = false;
  bool newkey_enabled = false;
  CCmString strNewKey;
  CCmString m_strBindRequest;
  CCmTimerWrapperID m_BindTimer;
  CMmClientStun m_ClientStun;
  CRawTcpDataProcessor m_RawTcp;
  std::unique_ptr<CMmCrcModule> m_pCrcModule;

 private:
  // Sends without a trailer reuse one block; a send from inside a send
  // makes its own.
  std::unique_ptr<CCmMessageBlock> m_pSendBlock;
  std::uint8_t* m_pSendStart = nullptr;
  bool m_bSending = false;

  bool IntelSendBindByTimeOut();
};

}  // namespace _NEWCS_
