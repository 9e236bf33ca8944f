/*
 * Turns the client's RTSP requests into text and reads back the few values the session needs from
 * the answers. Each encoder makes a request object with NewRequest, adds the CSeq header first and
 * then its own, and hands it to Put, which copies the text into the caller's buffer. Two decoders
 * share Decode, which parses one message and, when it is a complete response, replaces the stored
 * session id, CSeq and transport values that the getters return.
 */
#include "mediasession/app/SessionDll/CRtspClientMessage.h"

#include <cstring>

#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"
#include "outside/util/cm_com_auto_ptr.h"

namespace {

constexpr const char* kModule = "RTSP";

// The request's text into the buffer with a zero byte: 0, 30000001 for no
// text, 10009 when the text and its zero byte do not fit.
std::uint32_t Put(RtspRequest& aRequest, char*& aBuffer, std::uint32_t& aLength, std::uint32_t aCapacity) {
  // The length handed back leaves the zero byte out while the capacity check counts it: with 8192
  // bytes a text of 8191 fits and one of 8192 gives kTooLong. Neither failure touches aBuffer or
  // aLength.
  const std::string text = aRequest.Encode();
  if (text.empty()) return CRtspClientMessage::kEmpty;
  if (aBuffer == nullptr || text.size() + 1 > aCapacity) {
    MS_ERROR_TRACE("RtspClientMessage, request of " << static_cast<unsigned>(text.size())
                                                   << " bytes does not fit the buffer of " << aCapacity);
    return CRtspClientMessage::kTooLong;
  }
  std::memcpy(aBuffer, text.data(), text.size());
  aBuffer[text.size()] = '\0';
  aLength = static_cast<std::uint32_t>(text.size());
  return 0;
}

// The decimal number at the start of a value, blanks skipped; 0 for none.
std::uint32_t LeadingNumber(const std::string& aValue) {
  // A value such as " 12 x" gives 12. For an empty or blank value the search returns npos, which
  // the loop test catches before it indexes.
  std::size_t i = aValue.find_first_not_of(" \t");
  std::uint32_t v = 0;
  for (; i != std::string::npos && i < aValue.size() && aValue[i] >= '0' && aValue[i] <= '9'; ++i)
    v = v * 10u + static_cast<std::uint32_t>(aValue[i] - '0');
  return v;
}

// The Session header without its parameters (";timeout=...").
std::string SessionIdOf(const std::string& aValue) {
  // " 4711 ;timeout=60" becomes "4711". Without a semicolon find returns npos and substr keeps the
  // whole value.
  std::string id = aValue.substr(0, aValue.find(';'));
  const std::size_t b = id.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return id.substr(b, id.find_last_not_of(" \t") - b + 1);
}

// A session id that is a decimal number of 32 bits, else 0.
std::uint32_t DecimalId(const std::string& aId) {
  // The digit test and the limit of 10 characters keep std::stoull from throwing, so they must
  // come first. "4294967295" is accepted; "4294967296" also has 10 digits but exceeds 32 bits and
  // gives 0.
  if (aId.empty() || aId.size() > 10 || aId.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long long v = std::stoull(aId);
  return v > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(v);
}

// Msg is the concrete request class, so an encoder can append the headers of that class before Put
// sees it as a plain RtspRequest. The returned pointer keeps the message alive until the encoder
// is done.
template <class Msg>
CCmComAutoPtr<Msg> NewRequest(int aMethod, const std::string& aHost, const std::string& aPath) {
  CCmComAutoPtr<Msg> m(new Msg());
  m->m_method = aMethod;
  m->m_host = aHost;
  m->m_filePath = aPath;
  return m;
}

}  // namespace

CRtspClientMessage::CRtspClientMessage(const char* aHost, const unsigned char* aUrl, std::uint32_t aUrlLen) {
  SetHostAddr(aHost);
  SetUrl(aUrl, aUrlLen);
}

void CRtspClientMessage::SetHostAddr(const char* aHost) {
  CCmT120FuncTracer tracer(kModule, "CRtspClientMessage::SetHostAddr");
  m_strHost = aHost != nullptr ? aHost : "";
}

void CRtspClientMessage::SetUrl(const unsigned char* aUrl, std::uint32_t aUrlLen) {
  CCmT120FuncTracer tracer(kModule, "CRtspClientMessage::SetUrl");
  // The length comes from the caller, so the bytes need no zero byte at their end.
  m_strUrl = aUrl != nullptr ? std::string(reinterpret_cast<const char*>(aUrl), aUrlLen) : std::string();
}

// Null picks the stored URL; an empty override is taken as it stands and gives an empty path.
std::string CRtspClientMessage::Path(const char* aOverride) const { return aOverride != nullptr ? aOverride : m_strUrl; }

std::uint32_t CRtspClientMessage::EncodeOptions(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                                const char* aUrl, const char* aPing, const char* aDelayReport,
                                                std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodeOptions");
  // The host is aUrl as passed, not the stored m_strHost, and the path is empty, so this request
  // does not depend on SetHostAddr or SetUrl.
  auto m = NewRequest<RtspOptionsMsg>(RTSP_OPTIONS_METHOD, aUrl != nullptr ? aUrl : "", "");
  m->AppendCSeqHdr(aCSeq);
  if (aPing != nullptr) m->AppendPingHdr(aPing);
  if (aDelayReport != nullptr) m->AppendDelayReportHdr(aDelayReport);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::EncodeDescribe(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                                 const tag_ClientInfoEx& aInfo, std::uint32_t aConfIdVer,
                                                 const char* aSdp, const char* aPath, std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodeDescribes");
  auto m = NewRequest<RtspDescribeMsg>(RTSP_DESCRIBE_METHOD, m_strHost, Path(aPath));
  m->AppendCSeqHdr(aCSeq);
  m->AppendRequiredVersionHdr(aInfo.dwRequiredVersion);
  m->AppendClientVersionHdr(aInfo.dwClientVersion);
  m->AppendFeaturesHdr(aInfo.dwFeatures);
  m->AppendConfIdVerHdr(aConfIdVer);
  m->AppendAcceptHdr("application/sdp");
  if (aSdp != nullptr) m->AppendSdpData(aSdp);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::EncodeSetup(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                              std::uint32_t aClientPort, const char* aDestination, const char* aPath,
                                              bool aTcp, std::uint32_t aTcpPort, std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodeSetup");
  // With neither a UDP port nor TCP the Transport header would have nothing in it, so this returns
  // before a request is made.
  if (aClientPort == 0 && !aTcp) return kNothingToOffer;
  auto m = NewRequest<RtspSetupMsg>(RTSP_SETUP_METHOD, m_strHost, Path(aPath));
  m->AppendCSeqHdr(aCSeq);
  RtspTransportSpec spec;
  if (aDestination != nullptr) spec.m_strDestination = aDestination;
  // A client port of 5000 offers the UDP pair 5000-5001. Without aTcp that is the whole offer.
  // With it the UDP spec is added first, then the same object is refilled for TCP and keeps its
  // destination. A port of 0 leaves TCP as the sole offer.
  if (aClientPort != 0) {
    spec.m_dwClientPortLow = aClientPort;
    spec.m_dwClientPortHigh = aClientPort + 1;
    if (!aTcp) {
      m->AppendTransportHdr(&spec);
      return Put(*m, aBuffer, aLength, aCapacity);
    }
    m->AppendTransportSpec(&spec);
  }
  spec.m_bTcp = true;
  spec.m_dwClientPortLow = aTcpPort;
  spec.m_dwClientPortHigh = 0;
  m->AppendTransportHdr(&spec);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::EncodePlay(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                             const std::string& aSessionId, const char* aPath, std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodePlay");
  auto m = NewRequest<RtspPlayMsg>(RTSP_PLAY_METHOD, m_strHost, Path(aPath));
  m->AppendCSeqHdr(aCSeq);
  m->AppendSessionId(aSessionId);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::EncodeTeardown(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                                 const std::string& aSessionId, std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodeTeardown");
  auto m = NewRequest<RtspTeardownMsg>(RTSP_TEARDOWN_METHOD, m_strHost, m_strUrl);
  m->AppendCSeqHdr(aCSeq);
  m->AppendSessionId(aSessionId);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::EncodePause(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                                              const std::string& aSessionId, std::uint32_t aCapacity) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::EncodePause");
  auto m = NewRequest<RtspPauseMsg>(RTSP_PAUSE_METHOD, m_strHost, m_strUrl);
  m->AppendCSeqHdr(aCSeq);
  m->AppendSessionId(aSessionId);
  return Put(*m, aBuffer, aLength, aCapacity);
}

std::uint32_t CRtspClientMessage::DecodeResponse(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::DecodeResponse");
  return Decode(aData, aLength, aTaken, nullptr);
}

std::uint32_t CRtspClientMessage::DecodePingResponse(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken,
                                                     std::string& aPing) {
  CCmT120FuncTracer tracer(kModule, "RtspClientMessage::DecodeResponse");
  return Decode(aData, aLength, aTaken, &aPing);
}

std::uint32_t CRtspClientMessage::Decode(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken,
                                         std::string* aPing) {
  aTaken = 0;
  RtspMsg* msg = nullptr;
  unsigned consumed = 0;
  RtspMsgParser::PreParse(aData, aLength, consumed, nullptr, msg);
  // Set before the message is judged, so the caller learns how much the parser used even when the
  // result is 0.
  aTaken = consumed;
  CCmComAutoPtr<RtspMsg> held(msg);
  msg->ReleaseReference();  // the parser's reference; `held` keeps one
  auto* response = dynamic_cast<RtspResponse*>(msg);
  // Anything but a complete, well-formed response leaves here before a member or aPing is written,
  // so an answer still in pieces does not disturb the values of the one before.
  if (msg->m_parseState != RtspMsg::kComplete || msg->m_bBadMsg || response == nullptr || !msg->IsResponse())
    return 0;
  const std::uint32_t status = response->GetStatusCode();
  // An answer without a Session header empties the stored id, and the numeric id then becomes 0. A
  // caller that needs the id later must copy it after the answer that carried it.
  m_strSessionId = SessionIdOf(msg->GetSessionId());
  m_dwSessionId = DecimalId(m_strSessionId);
  m_dwCSeq = LeadingNumber(msg->GetCSeq());
  // Without a UDP transport in the answer m_bUdp turns false while m_dwServerPort keeps its
  // earlier value. After a decoded answer IsTransportUdp therefore tells whether the port belongs
  // to that answer.
  if (RtspTransportSpec* udp = msg->GetTransport(TRANSPORT_TYPE_UDP)) {
    m_dwServerPort = udp->m_dwServerPortLow;
    m_bUdp = true;
  } else {
    m_bUdp = false;
  }
  if (aPing != nullptr) *aPing = msg->GetPing();
  return status;
}
