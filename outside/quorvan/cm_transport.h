// The transport framework's connection interfaces: counted transports with
// a sink for receive, send-ready and loss; connectors that make one
// connection and report it once; detection connectors that race several.
// Every indication arrives on the thread that started the connector or
// opened the transport.
#pragma once

#include <cstdint>

class CCmMessageBlock;
class CCmInetAddr;
class CCmTimeValue;

using CmResult = std::uint32_t;

// Option ids of GetOption and SetOption.
enum : std::uint32_t {
  CM_OPT_TRANSPORT_LOCAL_ADDR = 104,     // CCmInetAddr
  CM_OPT_TRANSPORT_PEER_ADDR = 105,      // CCmInetAddr
  CM_OPT_TRANSPORT_TCP_KEEPALIVE = 106,  // signed char: still open
  CM_OPT_TRANSPORT_TRAN_TYPE = 107,      // std::uint32_t, one of CM_TRANSPORT_KIND_*
  // Stored and read back: 132 a 32-bit value (1048576 on TCP transports
  // and request channels), 311, 312 and 315 one byte each (tunnel halves).
  CM_OPT_TRANSPORT_RCV_BUF_LEN = 132,
  CM_OPT_TRANSPORT_TUNNEL_311 = 311,
  CM_OPT_TRANSPORT_TUNNEL_312 = 312,
  CM_OPT_TRANSPORT_TUNNEL_315 = 315,
  // Set only: the data check on or off (bool), its first and second key
  // string (CCmString).
  CM_OPT_TRANSPORT_DATA_CHECK = 143,
  CM_OPT_TRANSPORT_DATA_CHECK_KEY = 144,
  CM_OPT_TRANSPORT_DATA_CHECK_KEY2 = 145,
};

// What option 107 answers, as bits of its low byte: bit 0 plain TCP, bit 1
// UDP, 0x30 the HTTP tunnel kinds, 0xCC the TLS kinds (a direct TLS
// connection and one through a secure gateway).
enum : std::uint32_t {
  CM_TRANSPORT_KIND_TCP = 0x01,
  CM_TRANSPORT_KIND_UDP = 0x02,
  CM_TRANSPORT_KIND_TLS = 0x04,
  CM_TRANSPORT_KIND_GATEWAY = 0x08,
  CM_TRANSPORT_KINDS_HTTP_TUNNEL = 0x30,
  CM_TRANSPORT_KINDS_TLS = 0xCC,
};

// The stored options of a transport or channel (132, 311, 312, 315): Set
// keeps the value, Get gives it back; 30000001 for any other id or one not
// set yet, 30000005 for a null value.
class CmStoredTransportOptions {
 public:
  CmResult Set(std::uint32_t aCommand, const void* aArg) {
    if (aArg == nullptr) return 30000005;
    switch (aCommand) {
      case CM_OPT_TRANSPORT_RCV_BUF_LEN:
        m_rcvBufLen = *static_cast<const std::uint32_t*>(aArg);
        m_set |= 1;
        return 0;
      case CM_OPT_TRANSPORT_TUNNEL_311:
      case CM_OPT_TRANSPORT_TUNNEL_312:
      case CM_OPT_TRANSPORT_TUNNEL_315:
        m_flags[Slot(aCommand)] = *static_cast<const std::uint8_t*>(aArg);
        m_set |= 2u << Slot(aCommand);
        return 0;
      default:
        return 30000001;
    }
  }
  CmResult Get(std::uint32_t aCommand, void* aArg) const {
    if (aArg == nullptr) return 30000005;
    switch (aCommand) {
      case CM_OPT_TRANSPORT_RCV_BUF_LEN:
        if (!(m_set & 1)) return 30000001;
        *static_cast<std::uint32_t*>(aArg) = m_rcvBufLen;
        return 0;
      case CM_OPT_TRANSPORT_TUNNEL_311:
      case CM_OPT_TRANSPORT_TUNNEL_312:
      case CM_OPT_TRANSPORT_TUNNEL_315:
        if (!(m_set & (2u << Slot(aCommand)))) return 30000001;
        *static_cast<std::uint8_t*>(aArg) = m_flags[Slot(aCommand)];
        return 0;
      default:
        return 30000001;
    }
  }

 private:
  static int Slot(std::uint32_t aCommand) {
    return aCommand == CM_OPT_TRANSPORT_TUNNEL_311 ? 0 : aCommand == CM_OPT_TRANSPORT_TUNNEL_312 ? 1 : 2;
  }
  std::uint32_t m_rcvBufLen = 0;
  std::uint8_t m_flags[3] = {};
  std::uint32_t m_set = 0;
};

class ICmReferenceControl {
 public:
  virtual std::uint32_t AddReference() = 0;
  virtual std::uint32_t ReleaseReference() = 0;

 protected:
  virtual ~ICmReferenceControl() = default;
};

class ICmTransport;

class ICmTransportSink {
 public:
  virtual void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) = 0;
  virtual void OnSend(ICmTransport* aTrptId, void* aPara) = 0;
  virtual void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) = 0;

 protected:
  virtual ~ICmTransportSink() = default;
};

class ICmTransport : public ICmReferenceControl {
 public:
  // Indications go to the sink from now on; the sink is borrowed and must
  // stay until Disconnect or OnDisconnect. Null stops them (nothing is read
  // meanwhile).
  virtual CmResult OpenWithSink(ICmTransportSink* aSink) = 0;
  // 0 when taken; the caller keeps its message.
  virtual CmResult SendData(CCmMessageBlock& aData, void* aPara) = 0;
  virtual CmResult GetOption(std::uint32_t aCommand, void* aArg) = 0;
  virtual CmResult SetOption(std::uint32_t aCommand, void* aArg) = 0;
  // Closes without telling the sink.
  virtual CmResult Disconnect(CmResult aReason) = 0;
};

class ICmAcceptorConnectorId : public ICmReferenceControl {
 public:
  virtual bool IsConnector() = 0;
};

class ICmAcceptorConnectorSink {
 public:
  // Reason 0 with the new transport (the receiver takes its own reference),
  // otherwise a failure code and null.
  virtual void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId* aRequestId) = 0;

 protected:
  virtual ~ICmAcceptorConnectorSink() = default;
};

class ICmConnector : public ICmAcceptorConnectorId {
 public:
  virtual ICmConnector* getExtId() { return this; }
  virtual void setExtId(ICmConnector*) {}
  virtual CmResult SetOption(std::uint32_t, void*) { return 0; }
  // Exactly one OnConnectIndication follows on the calling thread unless
  // CancelConnect comes first. A null time-out means none.
  virtual void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr& aAddrPeer,
                           CCmTimeValue* aTimeout = nullptr, CCmInetAddr* aAddrLocal = nullptr) = 0;
  virtual void CancelConnect(CmResult aReason) = 0;
};

class ICmDetectionConnector : public ICmConnector {
 public:
  // aDelay: null or zero starts at once; positive is the grace period of an
  // attempt that is not the first; negative delays the start.
  virtual CmResult AddConnection(std::uint32_t aType, const CCmInetAddr& aAddrPeer, CCmTimeValue* aDelay,
                                 int aUnused = 1) = 0;
  virtual void StartDetectionConnect(ICmAcceptorConnectorSink* aSink, CCmTimeValue* aTimeout) = 0;
};
