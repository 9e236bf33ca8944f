// The command connection of the client sessions to one media server: it
// starts the candidate connections (TLS, plain TCP after 5 s, TLS on 443
// only, or the two gateway forms that send a header block first), turns
// the framework's connect and disconnect indications into calls on the
// session manager (with a branch for refused certificates), and hands each
// received PDU to the manager's handler for its type byte.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "platform/base/export.h"

class CCmConnectionManager;

// Candidate types of the command connection.
enum : std::uint32_t {
  MM_CMD_CONN_TYPE_TLS = 0x74040008,
  MM_CMD_CONN_TYPE_TCP = 0x74000001,
};

namespace _NEWCS_ {

// The record behind Connect's last argument for the gateway kinds.
struct MmCmdGatewayParam {
  CCmString strRedirectAddr;  // the server behind the gateway: host, colon, port
  CCmString strLocationId;    // may be empty
};

class QVX_EXPORT CMmCommandTransport : public CMmSessionTransport {
 public:
  CMmCommandTransport(CCmConnectionManager* aConnMgr, CMmClientSessionManager* aSessMgr, std::uint32_t aServerType);
  ~CMmCommandTransport() override;

  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  using CMmSessionTransport::Connect;
  CmResult Disconnect(CmResult aReason) override;
  CmResult Send(CCmMessageBlock* aMsg) override;
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  // aGatewayKind: 0 direct, 1 and 2 the two gateways (built alike).
  // aParam points to an MmCmdGatewayParam for the gateways.
  virtual CmResult Connect(const CCmInetAddr& aAddr, std::uint8_t aOptions, std::uint32_t aConnType,
                           signed char bUseEncAddr, CCmString strEncAddr, std::uint8_t aGatewayKind, void* aParam);

  void NotifySessJoined() {}
  void SetSessType(unsigned int) {}

  // The plain-TCP candidate of a direct connect carries the join and the
  // key material in the clear; it can be switched off for the process.
  static void SetPlainTcpCandidate(bool aOn);
  static void ResetForTesting();

 private:
  void OnRecvQosControlPdu(CCmMessageBlock& aData);

  CCmConnectionManager* m_pConnMgr;
  CMmClientSessionManager* m_pSessMgr;
};

}  // namespace _NEWCS_
