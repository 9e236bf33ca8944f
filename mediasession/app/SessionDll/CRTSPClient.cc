/*
 * Drives the client side of the RTSP exchange: it builds the request that fits the current status,
 * sends it, and moves the status on when a good response is decoded. InitRTSPClientMsg must come
 * first, because it creates the message builder that the encoders and the decoder use. After that
 * the caller alternates SendRTSPRequest and RecvRTSPResponse until the status reaches
 * CMRGC_Playing; SendRequest, SendOptionRequest and Reject serve an established session. Requests
 * are encoded in the caller's buffer, and on tunnel transports they are turned into Base64 in that
 * same buffer. It must therefore hold kRtspBufferSize bytes.
 */
#include "mediasession/app/SessionDll/CRTSPClient.h"

#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_message_block.h"

namespace {

// Results handed to the caller. kBase64Failure and kTooLong are also passed through unchanged from
// Send, so they must stay distinct from the codes a transport can return.
constexpr std::uint32_t kFailure = 10001;
constexpr std::uint32_t kNoBuilder = 10002;
constexpr std::uint32_t kBase64Failure = 10004;
constexpr std::uint32_t kMissing = 10005;
constexpr std::uint32_t kTooLong = 10009;
constexpr std::uint32_t kBadType = 30000001;
constexpr std::uint32_t kNull = 30000005;
constexpr std::uint32_t kUdpClientPort = 2000;

// The mask 0xFC is the union of the HTTP bits 0x30 and the SSL bits 0xCC that the SETUP step
// tests, so a transport of either sort gets Base64 requests.
bool IsTunnel(std::uint32_t aKind) { return (aKind & 0xFC) != 0; }

}  // namespace

// m_pBase64 is a raw pointer owned by this object and deleted in the destructor. The session,
// connection manager and connector are only borrowed.
CRTSPClient::CRTSPClient(CSession* aSession, CCmConnectionManager* aConnectionManager, CWSSConnector* aConnectSink)
    : m_dwListenType(CSession::CMRGT_UDP),
      m_pSession(aSession),
      m_pConnectionManager(aConnectionManager),
      m_pConnectSink(aConnectSink),
      m_pBase64(new CMediaConfEncrypt()) {}

CRTSPClient::~CRTSPClient() { delete m_pBase64; }

// Replaces any earlier builder and starts the exchange over, with UDP as the listen type. Bad
// arguments leave the present state as it was.
std::uint32_t CRTSPClient::InitRTSPClientMsg(const char* aWssAddr, const unsigned char* aTicket,
                                             const std::uint32_t& aTicketLen) {
  if (aWssAddr == nullptr || aTicket == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::InitRTSPClientMsg(), pcszWSSAddr or lpcTicket is NULL" << " this=" << this);
    return kMissing;
  }
  m_pRtspMsg = std::make_unique<CRtspClientMessage>(aWssAddr, aTicket, aTicketLen);
  ResetRTSPStatus();
  m_dwListenType = CSession::CMRGT_UDP;
  return 0;
}

// Goes back to the first request with sequence number 1 and forgets the session id and any partly
// received response. The builder and the listen type are kept.
std::uint32_t CRTSPClient::ResetRTSPStatus() {
  m_rcStatus = CMRGC_Option;
  m_dwCSeq = 1;
  m_strSessionId.clear();
  m_dwSessionId = 0;
  m_dwBufLen = 0;
  return 0;
}

// Sends the first aLength bytes of aBuffer, which is overwritten when the transport is a tunnel.
// aKind is the value the caller read from the transport, and aWho only labels the log lines. A
// transport error comes back unchanged; the callers decide whether to pass it on.
std::uint32_t CRTSPClient::Send(char* aBuffer, std::uint32_t aLength, ICmTransport* aTransport, std::uint32_t aKind,
                                const char* aWho) {
  std::uint32_t length = aLength;
  if (IsTunnel(aKind)) {
    unsigned char* b64 = nullptr;
    std::uint32_t b64Len = 0;
    if (m_pBase64->Base64(reinterpret_cast<unsigned char*>(aBuffer), aLength, 1, b64, b64Len, 0) != 0 ||
        b64 == nullptr) {
      MS_ERROR_TRACE(aWho << ", Base64 encoding failed" << " this=" << this);
      return kBase64Failure;
    }
    // Base64 is about a third longer than its input, so a request that fitted when it was encoded
    // may not fit now. One byte is reserved for the terminator, and the 64-bit sum cannot wrap.
    if (static_cast<std::uint64_t>(b64Len) + 1 > kRtspBufferSize) {
      MS_ERROR_TRACE(aWho << ", request of " << b64Len << " Base64 bytes does not fit the buffer" << " this=" << this);
      return kTooLong;
    }
    std::memcpy(aBuffer, b64, b64Len);
    aBuffer[b64Len] = '\0';
    // The terminating zero is sent too: 40 Base64 characters go out as 41 bytes.
    length = b64Len + 1;
  }
  CCmMessageBlock block(aBuffer, length);
  const CmResult cmResult = aTransport->SendData(block, nullptr);
  if (cmResult != 0) {
    MS_ERROR_TRACE(aWho << ", SendData() Failed, " << "cmResult = " << cmResult << " this=" << this);
    return cmResult;
  }
  return 0;
}

// Sends the one request that belongs to the current status. The status itself does not change here
// but in RecvRTSPResponse, so calling again before a response arrives repeats the same method with
// the next sequence number.
std::uint32_t CRTSPClient::SendRTSPRequest(char*& aBuffer, ICmTransport* aTransport, const char* aLocalAddr) {
  if (!m_strSessionId.empty() && m_rcStatus == CMRGC_Playing) {
    MS_WARNING_TRACE("CRTSPClient::SendRTSPRequest(), Playing..." << " this=" << this);
    return kFailure;
  }
  if (aBuffer == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::SendRTSPRequest(), pData is NULL" << " this=" << this);
    return kNull;
  }
  if (aTransport == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::SendRTSPRequest(), pTransport is NULL" << " this=" << this);
    return kNull;
  }
  std::uint32_t kind = 0;
  // The transport's kind decides both the Base64 step and, for SETUP, the listen type.
  CmResult cmResult = aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CRTSPClient::SendRTSPRequest(), GetOption() Failed, " << "cmResult = " << cmResult
                                                                         << " this=" << this);
    return kFailure;
  }
  if (!m_pRtspMsg) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRtspMsg");
    return kFailure;
  }
  std::uint32_t length = 0;
  std::uint32_t rv = 0;
  switch (m_rcStatus) {
    case CMRGC_Option:
      MS_INFO_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Option" << " this=" << this);
      rv = m_pRtspMsg->EncodeOptions(aBuffer, length, m_dwCSeq, "*");
      break;
    case CMRGC_Describes: {
      MS_INFO_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Describes" << " this=" << this);
      CSession* session = m_pSession;
      if (session == nullptr) {
        MsAssertFailed(__FILE__, __LINE__, "m_pSession");
        return kBadType;
      }
      std::string sdp = "v=0\r\ns=Tandor_AB\r\n";
      // The audio line is offered for payload type 102 only; for other types the description ends
      // after its first two lines.
      if (session->GetPayloadType() == 102) sdp += "m=audio 49170 RTP/AVP 102\r\n";
      tag_ClientInfoEx info;
      info.dwRequiredVersion = session->GetRequiredVer();
      info.dwClientVersion = session->GetClientVer();
      info.dwFeatures = session->GetFeatureInfo();
      rv = m_pRtspMsg->EncodeDescribe(aBuffer, length, m_dwCSeq, info, session->GetConfIdVer() ? 1 : 0, sdp.c_str());
      break;
    }
    case CMRGC_Setup: {
      // The transport overrides the stored listen type: a kind of 0x10 selects HTTP and 0x04
      // selects SSL. SSL is tested last and so wins if both sorts of bits are set. With neither,
      // the stored type stands.
      if (kind & 0x30) m_dwListenType = CSession::CMRGT_HTTP;
      if (kind & 0xCC) m_dwListenType = CSession::CMRGT_SSL;
      const char* dest = aLocalAddr != nullptr ? aLocalAddr : "";
      switch (m_dwListenType) {
        case CSession::CMRGT_SSL:
        case CSession::CMRGT_HTTP:
        case CSession::CMRGT_TCP: {
          const char* name = m_dwListenType == CSession::CMRGT_SSL    ? "CMRGT_SSL"
                             : m_dwListenType == CSession::CMRGT_HTTP ? "CMRGT_HTTP"
                                                                      : "CMRGT_TCP";
          MS_INFO_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Setup, listen type = " << name << " this=" << this);
          // Audio for these types comes over the RTSP connection, so the client port is 0; the UDP
          // case below names a real port.
          rv = m_pRtspMsg->EncodeSetup(aBuffer, length, m_dwCSeq, 0, dest, nullptr, true, 0);
          break;
        }
        case CSession::CMRGT_UDP:
          MS_INFO_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Setup, listen type = CMRGT_UDP" << " this=" << this);
          rv = m_pRtspMsg->EncodeSetup(aBuffer, length, m_dwCSeq, kUdpClientPort, dest, nullptr, false, 0);
          break;
        default:
          MS_WARNING_TRACE("CRTSPClient::SendRTSPRequest(), ListenType = CSession::CMRGT_NONE" << " this=" << this);
          return kFailure;
      }
      break;
    }
    case CMRGC_Play:
      MS_INFO_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Play" << " this=" << this);
      // The id comes from the SETUP response, and PLAY cannot name its session without it.
      if (m_strSessionId.empty()) {
        MS_ERROR_TRACE("CRTSPClient::SendRTSPRequest(), CMRGC_Play, Session ID = 0" << " this=" << this);
        return kFailure;
      }
      rv = m_pRtspMsg->EncodePlay(aBuffer, length, m_dwCSeq, m_strSessionId);
      break;
    // Reached for instance at CMRGC_Playing, when no further request is due.
    default:
      MS_WARNING_TRACE("CRTSPClient::SendRTSPRequest(), nothing to send at rcStatus = " << m_rcStatus
                                                                                       << " this=" << this);
      return kFailure;
  }
  if (rv != 0) {
    MS_ERROR_TRACE("CRTSPClient::SendRTSPRequest(), Encode msg Failed, rcStatus = " << m_rcStatus << " this=" << this);
    // The builder has a too-long code of its own, which is translated to the one used by this
    // class.
    return rv == CRtspClientMessage::kTooLong ? kTooLong : kFailure;
  }
  rv = Send(aBuffer, length, aTransport, kind, "CRTSPClient::SendRTSPRequest()");
  // Encoding and size errors keep their codes, while a transport error is reduced to kFailure.
  if (rv == kBase64Failure || rv == kTooLong) return rv;
  if (rv != 0) return kFailure;
  // Counted only after a successful send, so a request that failed to go out does not use up its
  // number.
  ++m_dwCSeq;
  return 0;
}

// Sends an OPTIONS request with a ping and a delay report, whatever the status. It uses the
// current sequence number without advancing it, so the next regular request carries the same
// number.
std::uint32_t CRTSPClient::SendOptionRequest(char*& aBuffer, ICmTransport* aTransport, const char* aPing,
                                             const char* aDelayReport) {
  if (aBuffer == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::SendOptionRequest(), pData is NULL" << " this=" << this);
    return kNull;
  }
  if (aTransport == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::SendOptionRequest(), pTransport is NULL" << " this=" << this);
    return kNull;
  }
  std::uint32_t kind = 0;
  const CmResult cmResult = aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CRTSPClient::SendOptionRequest(), GetOption() Failed, " << "cmResult = " << cmResult
                                                                           << " this=" << this);
    return kFailure;
  }
  if (!m_pRtspMsg) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRtspMsg");
    return kNoBuilder;
  }
  std::uint32_t length = 0;
  // Each encoding error is reported as kTooLong here, not only the builder's too-long code.
  if (m_pRtspMsg->EncodeOptions(aBuffer, length, m_dwCSeq, "*", aPing, aDelayReport) != 0) {
    MsAssertFailed(__FILE__, __LINE__, "CM_SUCCEEDED(cmResult)");
    return kTooLong;
  }
  const std::uint32_t rv = Send(aBuffer, length, aTransport, kind, "CRTSPClient::SendOptionRequest()");
  if (rv == kBase64Failure || rv == kTooLong) return rv;
  return rv != 0 ? kFailure : 0;
}

// Sends PAUSE or PLAY outside the fixed sequence. It neither checks nor changes the status, so it
// also works at CMRGC_Playing, where SendRTSPRequest refuses.
std::uint32_t CRTSPClient::SendRequest(char*& aBuffer, ICmTransport* aTransport, std::uint32_t aType) {
  MS_INFO_TRACE("CRTSPClient::SendRequest, dwType = " << aType << " this=" << this);
  if (aType != CMRGC_PAUSE && aType != CMRGC_Play) {
    MsAssertFailed(__FILE__, __LINE__, "dwType == CMRGC_PAUSE || dwType == CMRGC_Play");
    return kBadType;
  }
  if (aBuffer == nullptr || aTransport == nullptr) {
    MS_ERROR_TRACE("CRTSPClient::SendRequest, pData = " << static_cast<void*>(aBuffer) << ", pTransport = "
                                                        << static_cast<void*>(aTransport) << " this=" << this);
    return kNull;
  }
  std::uint32_t kind = 0;
  const CmResult res = aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
  if (res != 0) {
    MS_ERROR_TRACE("CRTSPClient::SendRequest, Failed, res = " << res << " this=" << this);
    return kFailure;
  }
  if (!m_pRtspMsg) {
    MsAssertFailed(__FILE__, __LINE__, "m_pRtspMsg");
    return kNoBuilder;
  }
  std::uint32_t length = 0;
  const std::uint32_t enc = aType == CMRGC_PAUSE ? m_pRtspMsg->EncodePause(aBuffer, length, m_dwCSeq, m_strSessionId)
                                                 : m_pRtspMsg->EncodePlay(aBuffer, length, m_dwCSeq, m_strSessionId);
  if (enc != 0) {
    MsAssertFailed(__FILE__, __LINE__, "CM_SUCCEEDED(res)");
    return kTooLong;
  }
  const std::uint32_t rv = Send(aBuffer, length, aTransport, kind, "CRTSPClient::SendRequest()");
  // Unlike in SendRTSPRequest, a transport error is returned with its own code.
  if (rv != 0) {
    if (rv != kBase64Failure && rv != kTooLong) MS_ERROR_TRACE("CRTSPClient::SendRequest(), Failed, res = " << rv);
    return rv;
  }
  ++m_dwCSeq;
  return 0;
}

// Sends TEARDOWN for the current session and fails if SETUP has not yet supplied an id. The
// status, the id and the sequence number stay as they are; ResetRTSPStatus clears them.
std::uint32_t CRTSPClient::Reject(char*& aBuffer, ICmTransport* aTransport) {
  MS_INFO_TRACE("CRTSPClient::Reject()" << " this=" << this);
  if (aBuffer == nullptr || aTransport == nullptr) return kNull;
  if (m_strSessionId.empty()) {
    MS_ERROR_TRACE("CRTSPClient::Reject(), Session ID = 0" << " this=" << this);
    return kFailure;
  }
  std::uint32_t kind = 0;
  const CmResult cmResult = aTransport->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
  if (cmResult != 0) {
    MS_ERROR_TRACE("CRTSPClient::Reject(), GetOption() Failed, " << "cmResult = " << cmResult << " this=" << this);
    return kFailure;
  }
  std::uint32_t length = 0;
  // Without a builder this counts as an encoding failure, which keeps the error handling in one
  // place.
  const std::uint32_t enc = m_pRtspMsg ? m_pRtspMsg->EncodeTeardown(aBuffer, length, m_dwCSeq, m_strSessionId) : kFailure;
  if (enc != 0) {
    MS_ERROR_TRACE("CRTSPClient::Reject(), Encode msg Failed" << " this=" << this);
    return enc == CRtspClientMessage::kTooLong ? kTooLong : kFailure;
  }
  const std::uint32_t rv = Send(aBuffer, length, aTransport, kind, "CRTSPClient::Reject()");
  if (rv == kBase64Failure || rv == kTooLong) return rv;
  return rv != 0 ? kFailure : 0;
}

// Appends the block to the bytes kept from earlier calls and decodes as many responses as the
// buffer holds. Kept bytes live in aBuffer, so consecutive calls need the same buffer with its
// contents untouched. aConsumed counts from the buffer's start and so includes kept bytes: with 40
// kept and 100 new, one response of 140 bytes gives 140. aServerPort is written only by a good
// SETUP response.
std::uint32_t CRTSPClient::RecvRTSPResponse(CCmMessageBlock& aBlock, char*& aBuffer, std::uint32_t& aConsumed,
                                            std::uint16_t& aServerPort) {
  char* pBuf = aBuffer;
  MS_ASSERT_PTR_RETURN(pBuf, kFailure);
  MS_ASSERT_PTR_RETURN(m_pRtspMsg.get(), kFailure);
  aConsumed = 0;
  const std::uint32_t n = aBlock.GetTopLevelLength();
  if (static_cast<std::uint64_t>(m_dwBufLen) + n > kRtspBufferSize) {
    MS_ERROR_TRACE("RTSPClient::RecvRTSPResponse, Error, BuffLen: " << m_dwBufLen << ", DataLen: " << n
                                                                    << " this=" << this);
    // On overflow both the kept bytes and the new block are thrown away, so the next call starts
    // with an empty buffer.
    m_dwBufLen = 0;
    aBlock.AdvanceTopLevelReadPtr(n);
    return kFailure;
  }
  aBlock.Read(pBuf + m_dwBufLen, n, nullptr, true);
  std::uint32_t remaining = m_dwBufLen + n;
  std::uint32_t offset = 0;
  if (remaining == 0) return 0;
  while (remaining > 0) {
    std::uint32_t taken = 0;
    const std::uint32_t code = m_pRtspMsg->DecodeResponse(pBuf + offset, remaining, taken);
    // Success covers 200 up to and including 300.
    if (code >= 200 && code <= 300) {
      m_dwBufLen = 0;
      // Has to run before the status moves on, since the session id, its numeric form and the
      // server port are taken only while the status is still CMRGC_Setup.
      if (m_rcStatus == CMRGC_Setup) {
        m_strSessionId = m_pRtspMsg->GetSessionIdText();
        m_dwSessionId = m_pRtspMsg->GetSessionId();
        aServerPort = static_cast<std::uint16_t>(m_pRtspMsg->GetServerPort());
      }
      SwitchRTSPClientStatus();
      if (taken > remaining) {
        MS_ERROR_TRACE("CRTSPClient::RecvRTSPResponse, Error: DataLen: " << remaining << ", dwTmp: " << taken
                                                                         << " this=" << this);
        return 0;
      }
      aConsumed = offset + taken;
    } else if (code == 0) {
      MS_WARNING_TRACE("CRTSPClient::RecvRTSPResponse, Parse Error, " << code << ", RecvedLen: " << remaining
                                                                       << ", DecodeLen: " << aConsumed
                                                                       << " this=" << this);
      // Code 0 keeps the undecoded rest for the next call. With 300 bytes and a first response of
      // 180, the other 120 move to the front, m_dwBufLen becomes 120 and aConsumed stays 180. The
      // return is kFailure although the first response was handled, so the caller has to look at
      // aConsumed as well.
      m_dwBufLen = remaining;
      // The two ranges can overlap, which rules out memcpy.
      if (offset > 0) std::memmove(pBuf, pBuf + offset, remaining);
      return kFailure;
    } else {
      MS_WARNING_TRACE("CRTSPClient::RecvRTSPResponse, Parse Error, " << code << ", RecvedLen: " << remaining
                                                                       << ", DecodeLen: " << aConsumed
                                                                       << " this=" << this);
      m_dwBufLen = 0;
      if (taken > remaining) {
        MS_ERROR_TRACE("CRTSPClient::RecvRTSPResponse, Error, DataLen: " << remaining << ", dwTmp: " << taken
                                                                         << ", res: " << code << " this=" << this);
        return kFailure;
      }
      // An error response is consumed like a good one but leaves the status alone. Its code is
      // returned only if it ends the buffer; otherwise decoding goes on with the bytes behind it.
      aConsumed = offset + taken;
      if (taken == remaining) return code;
    }
    offset += taken;
    remaining -= taken;
  }
  return 0;
}

// Relies on the status values being consecutive in the order of the exchange. It stops at
// CMRGC_Playing, so responses to later pings or PAUSE requests do not push it further.
std::uint32_t CRTSPClient::SwitchRTSPClientStatus() {
  if (m_rcStatus < CMRGC_Playing) ++m_rcStatus;
  MS_INFO_TRACE("CRTSPClient::SwitchRTSPClientStatus(), m_rcStatus = " << m_rcStatus << " this=" << this);
  return 0;
}

// Steps down to the next lower listen type and stops at CMRGT_NONE, for which SETUP sends nothing.
// This relies on the numeric order of the CMRGT values.
std::uint32_t CRTSPClient::SwitchListenType() {
  if (m_dwListenType > CSession::CMRGT_NONE) --m_dwListenType;
  MS_INFO_TRACE("CRTSPClient::SwitchListenType(), ListenType = " << m_dwListenType << " this=" << this);
  return 0;
}

// Selects the type one below aType, not aType itself: the caller names the type to move away from.
std::uint32_t CRTSPClient::SwitchListenType(std::uint32_t aType) {
  m_dwListenType = aType;
  return SwitchListenType();
}

std::uint32_t CRTSPClient::TestListen(const char* aLocalAddr, const std::uint16_t& aPort) {
  MS_INFO_TRACE("CRTSPClient::TestListen(),local ip = " << (aLocalAddr ? aLocalAddr : "") << ",port = " << aPort
                                                        << " this=" << this);
  return kFailure;
}
