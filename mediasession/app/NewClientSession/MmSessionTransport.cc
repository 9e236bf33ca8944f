#include "mediasession/app/NewClientSession/MmSessionTransport.h"

#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_message_block.h"

namespace _NEWCS_ {

namespace {

// A text that would end its header line early, or the header, never goes
// to the gateway: no control byte at all.
bool FitsOnOneLine(const CCmString& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

CMmSessionTransport::CMmSessionTransport() = default;

CMmSessionTransport::~CMmSessionTransport() { CMmSessionTransport::Disconnect(0); }

CmResult CMmSessionTransport::Connect(const CCmInetAddr&) { return CM_RESULT_OK; }

CmResult CMmSessionTransport::Disconnect(CmResult aReason) {
  MS_INFO_TRACE("CMmSessionTransport::Disconnect(), m_pTransport=" << static_cast<const void*>(m_pTransport.Get()));
  if (m_pTransport) {
    m_pTransport->Disconnect(0);
    m_pTransport = nullptr;
  }
  if (m_pConnector) {
    m_pConnector->CancelConnect(aReason);
    m_pConnector = nullptr;
  }
  m_pStunConnector = nullptr;
  return CM_RESULT_OK;
}

CmResult CMmSessionTransport::Send(CCmMessageBlock* aMsg) {
  if (!m_pTransport || aMsg == nullptr) return CM_RESULT_NULL_POINTER;
  return m_pTransport->SendData(*aMsg, nullptr);
}

bool CMmSessionTransport::IsConnected() {
  MS_INFO_TRACE("CMmSessionTransport::IsConnected(), " << (m_bConnected ? 1 : 0));
  return m_bConnected;
}

bool CMmSessionTransport::IsCmdTransport() {
  MS_INFO_TRACE("CMmSessionTransport::IsCmdTransport(), " << (bIsCmdTransport ? 1 : 0));
  return bIsCmdTransport;
}

CmResult CMmSessionTransport::GetTransport(ICmTransport*& aTransport) {
  if (!m_pTransport) return CM_RESULT_NULL_POINTER;
  aTransport = m_pTransport.Get();
  return CM_RESULT_OK;
}

bool CMmSessionTransport::IsSSLCertification(CmResult aReason) {
  switch (aReason) {
    case CM_ERROR_CERT_EXPIRED:
    case CM_ERROR_CERT_NAME:
    case CM_ERROR_CERT_UNKNOWN_ISSUER:
    case CM_ERROR_CERT_REVOCATION_UNKNOWN:
    case CM_ERROR_CERT_INVALID:
    case CM_ERROR_CERT_REVOKED:
      return true;
    default:
      return false;
  }
}

void CMmSessionTransport::InitStunBind(const CCmString& aIcePwd, const CCmString& aIceUfrag,
                                       const CCmString& aPeerIcePwd, const CCmString& aPeerIceUfrag) {
  str_IcePwd = aIcePwd;
  str_IceUfrag = aIceUfrag;
  strPeer_IcePwd = aPeerIcePwd;
  strPeer_IceUfrag = aPeerIceUfrag;
}

void CMmSessionTransport::OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId*) {
  if (aReason != 0) {
    m_pTransport = nullptr;
    MS_WARNING_TRACE("CMmSessionTransport::OnConnectIndication()" << ", Connect Failed, cmResult = " << aReason);
    return;
  }
  if (aTrpt == nullptr) return;
  const CmResult rv = aTrpt->OpenWithSink(this);
  if (rv != 0) {
    MS_WARNING_TRACE("CMmSessionTransport::OnConnectIndication()" << ", OpenWithSink Failed, cmResult = " << rv);
    return;
  }
  m_pTransport = aTrpt;
}

void CMmSessionTransport::OnReceive(CCmMessageBlock&, ICmTransport*, void*) {}

void CMmSessionTransport::OnSend(ICmTransport*, void*) { MS_INFO_TRACE("CMmSessionTransport::OnSend()"); }

void CMmSessionTransport::OnDisconnect(CmResult, ICmTransport*) { Disconnect(0); }

void CMmSessionTransport::InConnDataTpt(const CCmInetAddr& aUdpAddr, const CCmInetAddr& aTcpAddr,
                                        const CCmInetAddr& aGwTcpAddr, signed char bSslOnly, signed char bIsType16,
                                        signed char, std::uint8_t force_con_type, std::uint8_t bytype,
                                        SPA_DATA_HEADER* pHeader, signed char bOption, const CCmString& strOption) {
  CCmTimeValue grace(2, 0);
  CCmTimeValue none(0, 0);
  const bool gateway = bytype == 1 || bytype == 2;
  const bool sslFirst = force_con_type == 3 || bSslOnly;
  if (!gateway && bIsType16) {
    if (sslFirst) {
      InConnDataTptBySSL(aTcpAddr, none);
    } else {
      InConnDataTptByTcp(aTcpAddr, grace, 0);
      InConnDataTptBySSL(aTcpAddr, grace);
    }
  } else if (!gateway) {
    switch (force_con_type) {
      case 0:
        InConnDataTptByUdp(aUdpAddr, none);
        InConnDataTptByTcp(aTcpAddr, grace, bSslOnly);
        InConnDataTptBySSL(aTcpAddr, grace);
        break;
      case 1:
        InConnDataTptByUdp(aUdpAddr, none);
        break;
      case 2:
        InConnDataTptByTcp(aTcpAddr, grace, bSslOnly);
        InConnDataTptBySSL(aTcpAddr, grace);
        break;
      case 3:
        InConnDataTptBySSL(aTcpAddr, none);
        break;
      default:
        break;
    }
  } else if (bIsType16) {
    if (sslFirst) {
      SpaConnDataTptBySSL(aTcpAddr, pHeader, none, bOption, strOption);
    } else if (!bOption) {
      InConnDataTptByTcp(aGwTcpAddr, grace, 0);
      SpaConnDataTptBySSL(aTcpAddr, pHeader, grace, 0, strOption);
    } else {
      SpaConnDataTptBySSL(aTcpAddr, pHeader, grace, bOption, strOption);
    }
  } else if (force_con_type == 3) {
    SpaConnDataTptBySSL(aTcpAddr, pHeader, none, bOption, strOption);
  } else if (force_con_type == 1) {
    if (!bOption)
      InConnDataTptByUdp(aUdpAddr, none);
    else
      MS_ERROR_TRACE("CMmSessionTransport::InConnDataTpt FORCE_CONNTYPE_UDP, but in DMZ mode");
  } else if (force_con_type == 0 || force_con_type == 2) {
    if (bOption) {
      SpaConnDataTptBySSL(aTcpAddr, pHeader, grace, bOption, strOption);
    } else {
      if (force_con_type == 0) InConnDataTptByUdp(aUdpAddr, none);
      InConnDataTptByTcp(aGwTcpAddr, grace, bSslOnly);
      SpaConnDataTptBySSL(aTcpAddr, pHeader, grace, 0, strOption);
    }
  }
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  CCmTimeValue timeout(15, 0);
  m_bConnected = false;
  m_pConnector->StartDetectionConnect(this, &timeout);
}

void CMmSessionTransport::InConnDataTptByUdp(const CCmInetAddr& aAddr, CCmTimeValue& aDelay) {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  m_pConnector->AddConnection(m_bySessionType == 16 ? MM_CONN_TYPE_UDP_16 : MM_CONN_TYPE_UDP, aAddr, &aDelay, 1);
}

void CMmSessionTransport::InConnDataTptByTcp(const CCmInetAddr& aAddr, CCmTimeValue& aDelay, signed char bSslOnly) {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  if (bSslOnly) return;
  m_pConnector->AddConnection(m_bySessionType == 16 ? MM_CONN_TYPE_TCP_16 : MM_CONN_TYPE_TCP, aAddr, &aDelay, 1);
}

void CMmSessionTransport::InConnDataTptBySSL(const CCmInetAddr& aAddr, CCmTimeValue& aDelay) {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  CCmInetAddr ssl;
  ssl.Set(aAddr.GetIpDisplayName().c_str(), 443, true);
  m_pConnector->AddConnection(m_bySessionType == 16 ? MM_CONN_TYPE_SSL_16 : MM_CONN_TYPE_SSL, ssl, &aDelay, 1);
}

bool CMmSessionTransport::BuildGatewayRequest(const SPA_DATA_HEADER& aHeader, signed char bOption,
                                              const CCmString& strOption, bool bPlain, CCmString& aText) const {
  const bool x = !bPlain && m_dwServerType == 1;
  if (!FitsOnOneLine(aHeader.strRedirectAddr) || !FitsOnOneLine(aHeader.strLocationId) ||
      (bOption && !FitsOnOneLine(strOption)))
    return false;
  aText = "GET /\r\nHTTP/1.1\r\nExpires: Mon, 18 May 1974 00:00:00 GMT\r\nPragma: no-cache\r\n"
          "Accept: application/tandor-ssl-gateway, */*\r\n";
  if (bOption && !bPlain)
    aText += "X-Tnd-Redirection-Enc-Addr: " + strOption + "\r\n";
  else
    aText += (x ? "X-TND-Redirection-Address: " : "TND-Redirection-Address: ") + CCmString("tcp://") +
             aHeader.strRedirectAddr + "\r\n";
  if (!aHeader.strLocationId.empty())
    aText += (x ? "X-TND-Location-ID: " : "TND-Location-ID: ") + aHeader.strLocationId + "\r\n";
  aText += x ? "X-TND-Redirection-Option: 1\r\n" : "TND-Redirection-Option: 1\r\n";
  if (x && m_dwMediaDataType >= 1 && m_dwMediaDataType <= 4)
    aText += (m_dwMediaDataType % 2 == 0) ? "TND-MediaType: 2\r\n" : "TND-MediaType: 1\r\n";
  aText += "\r\n";
  return true;
}

void CMmSessionTransport::SpaConnDataTptBySSL(const CCmInetAddr& aGwAddr, SPA_DATA_HEADER* pHeader,
                                              CCmTimeValue& aDelay, signed char bOption, const CCmString& strOption) {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  if (pHeader == nullptr) {
    MS_ERROR_TRACE("CMmSessionTransport::SpaConnDataTptBySSL, spa_header: Null");
    return;
  }
  CCmString text;
  if (!BuildGatewayRequest(*pHeader, bOption, strOption, false, text)) {
    MS_ERROR_TRACE("CMmSessionTransport::SpaConnDataTptBySSL, gateway text holds a control byte");
    return;
  }
  MS_INFO_TRACE("CMmSessionTransport::SpaConnDataTptBySSL, media_data_type=" << m_dwMediaDataType
                                                                             << ", http_header=" << text.c_str());
  CCmInetAddr addr(aGwAddr);
  addr.SetHttpHeader(text);
  m_pConnector->AddConnection(MM_CONN_TYPE_SSL_GATEWAY, addr, &aDelay, 1);
  m_pConnector->AddConnection(MM_CONN_TYPE_SSL_GATEWAY_2, addr, &aDelay, 1);
}

void CMmSessionTransport::PellasConnDataTptByTcp(const CCmInetAddr& aGwAddr, SPA_DATA_HEADER* pHeader,
                                                 CCmTimeValue& aDelay, signed char bOption) {
  if (!m_pConnector) {
    MsAssertFailed(__FILE__, __LINE__, "m_pConnector.Get()");
    return;
  }
  if (pHeader == nullptr) {
    MS_ERROR_TRACE("CMmSessionTransport::PellasConnDataTptByTcp, sslgw_header: Null");
    return;
  }
  if (bOption) return;
  CCmString text;
  if (!BuildGatewayRequest(*pHeader, 0, CCmString(), true, text)) {
    MS_ERROR_TRACE("CMmSessionTransport::PellasConnDataTptByTcp, gateway text holds a control byte");
    return;
  }
  MS_INFO_TRACE("httpheadr=" << text.c_str());
  CCmInetAddr addr(aGwAddr);
  addr.SetHttpHeader(text);
  m_pConnector->AddConnection(MM_CONN_TYPE_TCP_GATEWAY, addr, &aDelay, 1);
}

}  // namespace _NEWCS_
