// Moves a bound data connection to a new connection: connects through a
// detection connector, sends the bind PDU on it (repeated every 200 ms
// over UDP, up to 1000 in all; one with a 15 s wait over streams) and on
// the server's answer hands the new connection to its owner, which keeps
// using the old one until then. Every end is the owner's call, which
// deletes the engine: nothing here runs after it.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/common/h/MmSessionApiDefines.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class CCmConnectionManager;

namespace _NEWCS_ {

class CMmDataTransport;

struct CsRebuildSessInfo {
  CMmSID UserID;
  CMmSID SecondID;
  std::uint64_t BindValue = 0;
  std::uint32_t ClientVersion = 0;
  std::uint32_t SessionType = 0;
  std::uint8_t bProtChange = 0;
  std::uint8_t bVersion2 = 0;
};

// Over UDP the bind goes out this many times before the rebuild fails.
constexpr std::uint32_t kMmRebuildUdpBinds = 1000;

class QVX_EXPORT CMmRebuildEngine : public CMmSessionTransport, public CCmTimerWrapperIDSink {
 public:
  CMmRebuildEngine(CCmConnectionManager* aManager, CMmDataTransport* aOwner, unsigned char aSessionType);
  ~CMmRebuildEngine() override;

  CmResult DoConn(const CCmInetAddr& aUdp, const CCmInetAddr& aTcp, const CCmInetAddr& aThird,
                  unsigned char enc_type, unsigned int force_con_type, unsigned int bytype, signed char bOption,
                  CCmString strOption, SPA_DATA_HEADER* pHeader, const CsRebuildSessInfo& aInfo);
  CmResult Intel_DisConn(signed char aFailed);
  CmResult GetTransptType(unsigned char& aOut);
  CmResult IntelSendBind();
  void IntelOnBindResp(CmResult aResult, signed char aCrc, signed char aNewKey, const CCmString& aKey);
  void NotifyFailed();
  CmResult SetConnectionMode(unsigned int aMode) {
    m_dwConnMode = aMode;
    return 0;
  }
  int ReSetIntel();

  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport* aTrptId, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  void OnTimer(CCmTimerWrapperID* aId) override;

  bool ProtChange() const { return m_bProtChange; }
  int State() const { return m_nState; }

  CMmDataTransport* m_pUpper;
  CMmSID m_UserID;
  CMmSID m_SecondID;
  std::uint64_t m_qwBindValue = 0;
  std::uint32_t m_dwClientVersion = 0;
  std::uint32_t m_dwSessionType;
  bool m_bProtChange = false;
  bool m_bVersion2 = false;
  CCmTimerWrapperID m_BindTimer;
  std::uint32_t intimes = 0;
  std::uint32_t m_dwConnMode = 3;
  int m_nState = 0;
  bool istcp = false;

 private:
  void ClearFields();
};

}  // namespace _NEWCS_
