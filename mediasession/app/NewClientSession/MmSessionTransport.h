// The common base of every connection a client session keeps to its media
// server. It owns the connected transport and, for a data connection, the
// detection connector that races the connection attempts; InConnDataTpt
// turns the server addresses and connection options into those attempts
// (UDP, plain TCP, TLS to port 443, TLS through a gateway that is told
// where to relay) and starts the race.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/export.h"

class CCmStunDetectionConnector;

// Connection types of the race.
enum : std::uint32_t {
  MM_CONN_TYPE_UDP = 0x00020002,
  MM_CONN_TYPE_TCP = 0x00020001,
  MM_CONN_TYPE_SSL = 0x00060008,
  MM_CONN_TYPE_UDP_16 = 0x74020002,
  MM_CONN_TYPE_TCP_16 = 0x74020001,
  MM_CONN_TYPE_SSL_16 = 0x74060008,
  MM_CONN_TYPE_SSL_GATEWAY = 0x74040108,
  MM_CONN_TYPE_SSL_GATEWAY_2 = 0x74000104,
  MM_CONN_TYPE_TCP_GATEWAY = 0x74000101,
};

// Certificate failures of a TLS connect.
constexpr CmResult CM_ERROR_CERT_EXPIRED = 12037;
constexpr CmResult CM_ERROR_CERT_NAME = 12038;
constexpr CmResult CM_ERROR_CERT_UNKNOWN_ISSUER = 12045;
constexpr CmResult CM_ERROR_CERT_REVOCATION_UNKNOWN = 12057;
constexpr CmResult CM_ERROR_CERT_INVALID = 12169;
constexpr CmResult CM_ERROR_CERT_REVOKED = 12170;

namespace _NEWCS_ {

// One TLS-gateway hop.
struct SPA_DATA_HEADER {
  CCmString strRedirectAddr;  // "ip:port" of the media server behind the gateway
  CCmString strLocationId;    // may be empty
  std::uint16_t wValue = 0;   // carried along
};

class QVX_EXPORT CMmSessionTransport : public ICmAcceptorConnectorSink, public ICmTransportSink {
 public:
  CMmSessionTransport();

  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) override;
  ~CMmSessionTransport() override;
  virtual CmResult Connect(const CCmInetAddr& aAddr);
  virtual CmResult Disconnect(CmResult aReason);
  virtual CmResult Send(CCmMessageBlock* aMsg);
  virtual bool IsConnected();
  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport* aTrptId, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;

  bool IsCmdTransport();
  CmResult GetTransport(ICmTransport*& aTransport);
  static bool IsSSLCertification(CmResult aReason);
  void InitStunBind(const CCmString& aIcePwd, const CCmString& aIceUfrag, const CCmString& aPeerIcePwd,
                    const CCmString& aPeerIceUfrag);

  // Starts the race of a data connection; a connector must be stored.
  void InConnDataTpt(const CCmInetAddr& aUdpAddr, const CCmInetAddr& aTcpAddr, const CCmInetAddr& aGwTcpAddr,
                     signed char bSslOnly, signed char bIsType16, signed char bUnused, std::uint8_t force_con_type,
                     std::uint8_t bytype, SPA_DATA_HEADER* pHeader, signed char bOption, const CCmString& strOption);
  void InConnDataTptByUdp(const CCmInetAddr& aAddr, CCmTimeValue& aDelay);
  void InConnDataTptByTcp(const CCmInetAddr& aAddr, CCmTimeValue& aDelay, signed char bSslOnly);
  void InConnDataTptBySSL(const CCmInetAddr& aAddr, CCmTimeValue& aDelay);
  void SpaConnDataTptBySSL(const CCmInetAddr& aGwAddr, SPA_DATA_HEADER* pHeader, CCmTimeValue& aDelay,
                           signed char bOption, const CCmString& strOption);
  void PellasConnDataTptByTcp(const CCmInetAddr& aGwAddr, SPA_DATA_HEADER* pHeader, CCmTimeValue& aDelay,
                              signed char bOption);

  // The gateway request of SpaConnDataTptBySSL (plain names only when
  // bPlain is set); false when a text holds a control byte (CR, LF, NUL,
  // any other), which could end its line or add one.
  bool BuildGatewayRequest(const SPA_DATA_HEADER& aHeader, signed char bOption, const CCmString& strOption,
                           bool bPlain, CCmString& aText) const;

  CCmComAutoPtr<ICmDetectionConnector> m_pConnector;
  CCmComAutoPtr<ICmTransport> m_pTransport;
  CCmStunDetectionConnector* m_pStunConnector = nullptr;
  bool bIsCmdTransport = false;
  bool m_bConnected = false;
  std::uint32_t m_dwMediaDataType = 0;
  std::uint32_t m_dwServerType = 0;
  std::uint8_t m_bySessionType = 0;
  CCmString str_IcePwd;
  CCmString str_IceUfrag;
  CCmString strPeer_IcePwd;
  CCmString strPeer_IceUfrag;
};

}  // namespace _NEWCS_
