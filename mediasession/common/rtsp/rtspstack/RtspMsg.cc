/*
 * Holds an RTSP message as a start line, one string of header lines and a body, and reads or
 * writes it through these. m_index gives the offset and length of a header's value inside
 * m_headers; getters find the text there, parse it on demand and mostly cache the result. Append
 * methods add finished lines to the end of m_headers, which leaves earlier offsets valid but makes
 * no index entry. Encode joins the parts, so headers go in before it, and the body after the other
 * headers. Requests build their start line from method, host and path, or read these out of it;
 * responses build theirs from the status type and repeat the request's CSeq and Session.
 */
#include "mediasession/common/rtsp/rtspstack/RtspMsg.h"

#include <cstdio>
#include <cstdlib>

#include "mediasession/common/ms_trace.h"

namespace {

// Guards the indexing of m_index by a caller's number; RTSP_UNKNOWN_HDR itself is already outside.
bool HeaderInRange(int aHeader) {
  if (aHeader >= RTSP_ACCEPT_HDR && aHeader < RTSP_UNKNOWN_HDR) return true;
  MsAssertFailed(__FILE__, __LINE__, "( header >= RTSP_ACCEPT_HDR && header < RTSP_UNKNOWN_HDR)");
  return false;
}

// A default CharData has a null pointer, which std::string must not be given, so an empty literal
// stands in for it.
std::string Text(const CharData& d) { return std::string(d.GetData() ? d.GetData() : "", d.GetLength()); }

}  // namespace

RtspMsg::RtspMsg() = default;

RtspMsg::~RtspMsg() = default;

// The reference control base is constructed anew, so the copy does not take over the source's
// references.
RtspMsg::RtspMsg(const RtspMsg& aOther) : CCmReferenceControlT() { CopyFrom(aOther); }

RtspMsg& RtspMsg::operator=(const RtspMsg& aOther) {
  if (&aOther != this) CopyFrom(aOther);
  return *this;
}

void RtspMsg::CopyFrom(const RtspMsg& o) {
  m_startLine = o.m_startLine;
  m_headers = o.m_headers;
  // Entries are offsets into m_headers and not pointers, so they hold for the copied string as
  // well.
  for (int i = 0; i < RtspUtil::kHeaderCount; ++i) m_index[i] = o.m_index[i];
  m_body = o.m_body;
  m_bHasBody = o.m_bHasBody;
  m_parseState = o.m_parseState;
  m_pendingLen = o.m_pendingLen;
  m_bBadMsg = o.m_bBadMsg;
  m_iContentLength = o.m_iContentLength;
  m_strSession = o.m_strSession;
  m_strCSeq = o.m_strCSeq;
  m_strContentBase = o.m_strContentBase;
  m_strContentType = o.m_strContentType;
  // Each copy holds objects of its own.
  m_pUdpSpec = o.m_pUdpSpec ? new RtspTransportSpec(*o.m_pUdpSpec) : nullptr;
  m_pTcpSpec = o.m_pTcpSpec ? new RtspTransportSpec(*o.m_pTcpSpec) : nullptr;
  m_pRange = o.m_pRange ? new RtspRangeHdr(*o.m_pRange) : nullptr;
}

// The first word of a response is "RTSP", as the scan stops at the "/" before the version; other
// first words are taken as methods. An empty start line counts as a request.
bool RtspMsg::IsRequest() const {
  if (m_startLine.empty()) return true;
  CharDataParser p(m_startLine.data(), m_startLine.data() + m_startLine.size());
  CharData word;
  p.ParseUntil(&word, CharDataParser::s_MaskNonWord);
  return !word.IsEqualNoCase("RTSP", 4);
}

std::string RtspMsg::Encode() {
  // The blank line that closes the headers. With a body, AppendSdpData has already written it.
  if (!m_bHasBody) m_headers += "\r\n";
  if (m_startLine.empty()) return std::string();
  return m_bHasBody ? m_startLine + m_headers + m_body : m_startLine + m_headers;
}

std::uint32_t RtspMsg::GetHdrBodyValue(int aHeader) const {
  if (!HeaderInRange(aHeader)) return 0;
  const IndexEntry& e = m_index[aHeader];
  // A negative offset marks a header that is not present. The sum is checked against m_headers
  // before pointers are formed from it.
  if (e.offset < 0 || static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) > m_headers.size())
    return 0;
  CharDataParser p(m_headers.data() + e.offset, m_headers.data() + e.offset + e.length);
  unsigned v = 0;
  // The indexed stretch has to include a byte after the digits, such as the CR of "42" CR LF,
  // because GetNextInteger refuses digits that touch the end. A result of 0 can mean absent,
  // unreadable or a real 0.
  if (!p.GetNextInteger(v)) {
    MS_WARNING_TRACE("Reading Header Body value error:" << aHeader);
    return 0;
  }
  return v;
}

std::string RtspMsg::GetHdrBodyData(int aHeader, signed char aWholeLine) const {
  if (!HeaderInRange(aHeader)) return std::string();
  const IndexEntry& e = m_index[aHeader];
  if (e.offset < 0 || static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) > m_headers.size())
    return std::string();
  CharDataParser p(m_headers.data() + e.offset, m_headers.data() + e.offset + e.length);
  CharData out;
  // For the value "a b" CR LF the whole line gives "a b" and the token form gives "a". The
  // terminator must lie inside the indexed stretch, otherwise the result is empty.
  if (!p.ParseUntil(&out, aWholeLine ? CharDataParser::s_MaskEol : CharDataParser::s_MaskEolSpace)) {
    MS_WARNING_TRACE("Reading Header Body error:" << aHeader);
    return std::string();
  }
  return Text(out);
}

// Fills the cache on first use. An empty result is not remembered, so the lookup runs again at the
// next call; the getters below ignore the returned copy and hand out a reference to the cache.
std::string RtspMsg::Token(int aHeader, std::string& aCache, bool aWholeLine) {
  if (aCache.empty()) aCache = GetHdrBodyData(aHeader, aWholeLine ? 1 : 0);
  return aCache;
}

const std::string& RtspMsg::GetCSeq() {
  Token(RTSP_CSEQ_HDR, m_strCSeq, false);
  return m_strCSeq;
}
const std::string& RtspMsg::GetSessionId() {
  Token(RTSP_SESSION_HDR, m_strSession, false);
  return m_strSession;
}
const std::string& RtspMsg::GetContentBase() {
  Token(RTSP_CONTENT_BASE_HDR, m_strContentBase, false);
  return m_strContentBase;
}
const std::string& RtspMsg::GetContentType() {
  Token(RTSP_CONTENT_TYPE_HDR, m_strContentType, true);
  return m_strContentType;
}
const std::string& RtspMsg::GetPing() {
  Token(RTSP_PING_HDR, m_strPing, false);
  return m_strPing;
}
const std::string& RtspMsg::GetDelayReprot() {
  Token(RTSP_DELAY_REPORT_HDR, m_strDelayReport, false);
  return m_strDelayReport;
}

int RtspMsg::GetContentLength() {
  // 0 doubles as "not read yet", so an absent or zero length is looked up at each call.
  if (m_iContentLength == 0) m_iContentLength = static_cast<std::int32_t>(GetHdrBodyValue(RTSP_CONTENT_LENGTH_HDR));
  return m_iContentLength;
}

// Counterpart of AppendNumber, which writes values from 2^31 up as negative: "-1" reads back as
// 4294967295. GetNextInteger takes no sign, hence strtol. A missing header gives an empty token
// and so 0.
std::uint32_t RtspMsg::SignedNumber(int aHeader) const {
  const std::string token = GetHdrBodyData(aHeader, 0);
  return static_cast<std::uint32_t>(std::strtol(token.c_str(), nullptr, 10));
}

// These four read the header anew at each call; the members just keep the latest result.
std::uint32_t RtspMsg::GetRequiredVersion() { return m_dwRequiredVersion = SignedNumber(RTSP_REQUIRED_VERSION_HDR); }
std::uint32_t RtspMsg::GetClientVersion() { return m_dwClientVersion = SignedNumber(RTSP_CLIENT_VERSION_HDR); }
std::uint32_t RtspMsg::GetFeatures() { return m_dwFeatures = SignedNumber(RTSP_FEATURES_HDR); }
std::uint32_t RtspMsg::GetConfIdVer() { return m_dwConfIdVer = SignedNumber(RTSP_CONF_ID_VER_HDR); }

// Each transport type has its own slot, parsed from the same header when first asked for. The
// message holds the reference to the returned object, so a caller that outlives the message must
// take one too. Null means an unknown type, no Transport header or no spec from the parser.
RtspTransportSpec* RtspMsg::GetTransport(TRANSPORT_TYPE aType) {
  CCmComAutoPtr<RtspTransportSpec>* held =
      aType == TRANSPORT_TYPE_TCP ? &m_pTcpSpec : aType == TRANSPORT_TYPE_UDP ? &m_pUdpSpec : nullptr;
  if (held == nullptr) {
    MS_INFO_TRACE("Unknown Transport type" << " this=" << this);
    return nullptr;
  }
  if (*held) return held->Get();
  const IndexEntry& e = m_index[RTSP_TRANSPORT_HDR];
  if (e.offset < 0 || static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) > m_headers.size())
    return nullptr;
  CharDataParser p(m_headers.data() + e.offset, m_headers.data() + e.offset + e.length);
  // Starts null so that the slot stays empty if the parser supplies nothing; the next call then
  // parses again.
  RtspTransportSpec* spec = nullptr;
  RtspTransportHdr::ParseTransportHeader(p, spec, aType);
  *held = spec;
  if (spec != nullptr) spec->ReleaseReference();  // the parser's reference; `held` keeps one
  return held->Get();
}

// Null only when the header is absent. A value in a unit other than npt still gives an object,
// with start and end both 0, and it is kept and not parsed again.
RtspRangeHdr* RtspMsg::GetRange() {
  if (m_pRange) return m_pRange.Get();
  const IndexEntry& e = m_index[RTSP_RANGE_HDR];
  if (e.offset < 0 || static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) > m_headers.size())
    return nullptr;
  m_pRange = new RtspRangeHdr();
  CharDataParser p(m_headers.data() + e.offset, m_headers.data() + e.offset + e.length);
  m_pRange->ParseRangeHeader(p);
  return m_pRange.Get();
}

// aName brings its own colon and space; the line end is added here.
void RtspMsg::AppendLine(const char* aName, const std::string& aValue) {
  m_headers += aName;
  m_headers += aValue;
  m_headers += "\r\n";
}

void RtspMsg::AppendNumber(const char* aName, unsigned aValue) {
  char text[16];
  // Printed as signed, so 4294967295 becomes "-1". The longest result is 11 characters and fits
  // the buffer with its terminator.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(aValue));
  AppendLine(aName, text);
}

void RtspMsg::AppendCSeqHdr(unsigned aCSeq) { AppendNumber("CSeq: ", aCSeq); }
void RtspMsg::AppendSessionId(unsigned aSession) { AppendNumber("Session: ", aSession); }
void RtspMsg::AppendSessionId(const std::string& aSession) { AppendLine("Session: ", aSession); }
void RtspMsg::AppendAcceptHdr(const std::string& aText) { AppendLine("Accept: ", aText); }
void RtspMsg::AppendBlocksizeHdr(unsigned aSize) { AppendNumber("Blocksize: ", aSize); }
void RtspMsg::AppendPingHdr(const std::string& aText) { AppendLine("Ping: ", aText); }
void RtspMsg::AppendDelayReportHdr(const std::string& aText) { AppendLine("DelayReport: ", aText); }
void RtspMsg::AppendRequiredVersionHdr(unsigned aValue) { AppendNumber("RequiredVersion: ", aValue); }
void RtspMsg::AppendClientVersionHdr(unsigned aValue) { AppendNumber("ClientVersion: ", aValue); }
void RtspMsg::AppendFeaturesHdr(unsigned aValue) { AppendNumber("Features: ", aValue); }
void RtspMsg::AppendConfIdVerHdr(unsigned aValue) { AppendNumber("ConfIdVer: ", aValue); }
// Only collects the spec; no header text is written until AppendTransportHdr. To offer several,
// add all but the last here and pass the last one there.
void RtspMsg::AppendTransportSpec(RtspTransportSpec* aSpec) { m_transportHdr.AppendTransportSpec(aSpec); }

void RtspMsg::AppendTransportHdr(RtspTransportSpec* aSpec) {
  m_transportHdr.AppendTransportSpec(aSpec);
  m_headers += m_transportHdr.Encode();
}

// Call it after the other appends, since the blank line written here ends the headers and later
// lines would fall behind it. Empty text leaves the message without a body.
void RtspMsg::AppendSdpData(const std::string& aSdp) {
  if (aSdp.empty()) return;
  m_headers += "Content-Type: application/sdp\r\n";
  // The length counts bytes of the text, not characters: 120 bytes give "Content-Length: 120".
  AppendNumber("Content-Length: ", static_cast<unsigned>(aSdp.size()));
  m_headers += "\r\n";
  m_body = aSdp;
  // Tells Encode to add the body and to leave out its own blank line.
  m_bHasBody = true;
}

// Requests ---------------------------------------------------------------------

std::string RtspRequest::Encode() {
  // Replaces the start line at each call, a received one too, using m_method, m_host and
  // m_filePath. For a received request GetMethod has to run first, as it fills these from the
  // text.
  SetMethodLine();
  return RtspMsg::Encode();
}

void RtspRequest::SetMethodLine() {
  // A method number outside the table uses the unknown entry, so s_Methods is not read past its
  // ends.
  const int method = m_method >= 0 && m_method < RtspUtil::kMethodCount ? m_method : RTSP_UNKNOWN_METHOD;
  m_startLine = Text(RtspUtil::s_Methods[method]) + " ";
  if (!m_host.empty()) {
    // The target "*" addresses no single resource and goes out without scheme; the host "cam" with
    // path "a/b" is written as the scheme, then "cam/a/b".
    if (m_host != "*") m_startLine += "rtsp://";
    m_startLine += m_host;
  }
  if (!m_filePath.empty()) {
    m_startLine += '/';
    m_startLine += m_filePath;
  }
  m_startLine += ' ';
  m_startLine.append(RtspUtil::s_Version.GetData(), static_cast<std::size_t>(RtspUtil::s_Version.GetLength()));
  m_startLine += "\r\n";
}

// Parses the whole request line once and fills m_host and m_filePath along the way. A method that
// is already set returns at once and leaves both untouched.
int RtspRequest::GetMethod() {
  if (m_method != 0) return m_method;
  if (m_startLine.empty()) return 0;
  CharDataParser p(m_startLine.data(), m_startLine.data() + m_startLine.size());
  CharData word;
  p.ParseUntil(&word, CharDataParser::s_MaskNonWord);
  m_method = RtspUtil::GetMethodInNumber(word);
  p.ParseUntil(nullptr, CharDataParser::s_MaskNonSpace);
  // A "*" target has no host or path to read, so parsing ends here.
  if (!p.AtEnd() && *p.GetCurrent() == '*') {
    m_host.assign(1, '*');
    return m_method;
  }
  // The scheme is a run of letters, so this stops at its ":" and the next step skips the three
  // bytes "://".
  p.ParseUntil(nullptr, CharDataParser::s_MaskNonWord);
  p.GetThruLength(nullptr, 3);
  CharData host;
  if (!p.ParseUntil(&host, '/')) {
    MS_ERROR_TRACE("Error read Rtsp Host" << " this=" << this);
  } else {
    m_host = Text(host);
  }
  // The host scan stopped on the "/", so this passes just that byte and the path is stored without
  // it; SetMethodLine puts it back. If no "/" was found, the cursor is at the end and the path
  // read fails too.
  p.ParseThru(nullptr, '/');
  CharData path;
  if (!p.ParseUntil(&path, CharDataParser::s_MaskEolSpace))
    MS_ERROR_TRACE("Error read Rtsp FilePath" << " this=" << this);
  else
    m_filePath = Text(path);
  return m_method;
}

const std::string& RtspRequest::GetAccept() {
  Token(RTSP_ACCEPT_HDR, m_strAccept, true);
  return m_strAccept;
}

std::uint32_t RtspRequest::GetBlocksize() {
  // 0 stands for "not read yet", as with the content length.
  if (m_dwBlocksize == 0) m_dwBlocksize = GetHdrBodyValue(RTSP_BLOCKSIZE_HDR);
  return m_dwBlocksize;
}

// Responses --------------------------------------------------------------------

RtspResponse::RtspResponse(RtspRequest* aRequest, RtspStatusCodesType aType) : m_pRequest(aRequest), m_statusType(aType) {
  SetStatusLine();
  // RTSP clients match a reply to its request by CSeq, so it is repeated here, with the session if
  // there is one. A null request adds neither line.
  AppendCSeqHdr(aRequest);
  AppendSessionHdr(aRequest);
}

// The assignment copies the base a second time and then the members of this class.
RtspResponse::RtspResponse(const RtspResponse& aOther) : RtspMsg(aOther) { *this = aOther; }

RtspResponse& RtspResponse::operator=(const RtspResponse& aOther) {
  if (&aOther == this) return *this;
  RtspMsg::operator=(aOther);
  m_statusType = aOther.m_statusType;
  m_dwStatusCode = aOther.m_dwStatusCode;
  // The copy gets a request of its own, because AppendTransHdr changes the transport spec held by
  // a request.
  m_pRequest = aOther.m_pRequest ? new RtspRequest(*aOther.m_pRequest) : nullptr;
  m_pLocation = aOther.m_pLocation ? new RtspLocationHdr(aOther.m_pLocation->m_strUrl) : nullptr;
  return *this;
}

void RtspResponse::SetStatusLine() {
  // A type outside the tables falls back to entry 0, for the code and the phrase alike.
  const int t = m_statusType >= 0 && m_statusType < RtspUtil::kStatusCount ? m_statusType : 0;
  m_startLine = Text(RtspUtil::s_Version) + " " + Text(RtspUtil::s_StatusCodeStrings[t]) + " " +
                Text(RtspUtil::s_StatusStrings[t]) + "\r\n";
}

void RtspResponse::SetStatusCodeType(RtspStatusCodesType aType) {
  MS_INFO_TRACE("RtspResponse::SetStatusCode" << " this=" << this);
  m_statusType = aType;
  // RtspMsg::Encode sends m_startLine as it stands, so a new type takes effect only through this
  // rebuild.
  SetStatusLine();
}

void RtspResponse::AppendCSeqHdr(RtspRequest* aRequest) {
  if (aRequest != nullptr && !aRequest->GetCSeq().empty()) AppendLine("CSeq: ", aRequest->GetCSeq());
}

void RtspResponse::AppendSessionHdr(RtspRequest* aRequest) {
  if (aRequest != nullptr && !aRequest->GetSessionId().empty()) AppendLine("Session: ", aRequest->GetSessionId());
}

void RtspResponse::AppendPublicHdr(const char* aMethods) { AppendLine("Public: ", aMethods ? aMethods : ""); }

void RtspResponse::AppendTransHdr(RtspRequest* aRequest, unsigned aServerPortLow, unsigned aServerPortHigh,
                                  TRANSPORT_TYPE aType) {
  // The spec belongs to the request and is cached there, so the server ports set below stay
  // visible through the request afterwards. If it has no transport of this type, no line is added.
  RtspTransportSpec* spec = aRequest != nullptr ? aRequest->GetTransport(aType) : nullptr;
  if (spec == nullptr) return;
  spec->m_dwServerPortLow = aServerPortLow;
  spec->m_dwServerPortHigh = aServerPortHigh;
  // Comes after the ports are set, since the header text is produced in this call.
  AppendTransportHdr(spec);
}

void RtspResponse::AppendNPTRangeHdr(double aStart, double aEnd) { m_headers += RtspRangeHdr(aStart, aEnd).Encode(); }

void RtspResponse::AppendLocationHdr(RtspLocationHdr* aHdr) {
  if (aHdr == nullptr) return;
  // Kept so that assignment can build the copy's own object from the URL. The line below is text
  // taken now; later changes to aHdr do not reach it.
  m_pLocation = aHdr;
  m_headers += aHdr->Encode();
}

void RtspResponse::AppendRtpInfoHdr(RtspRtpInfoHdr* aHdr) {
  if (aHdr == nullptr) return;
  m_pRtpInfo = aHdr;
  m_headers += aHdr->Encode();
}

// Reads "RTSP/1.0 200 OK" by skipping the 8 bytes of the version, then the spaces, and taking 200
// up to the next space. Failures return 0 and are not cached, so each further call parses and
// traces again.
std::uint32_t RtspResponse::GetStatusCode() {
  if (m_dwStatusCode != 0) return m_dwStatusCode;
  if (m_startLine.empty()) return 0;
  CharDataParser p(m_startLine.data(), m_startLine.data() + m_startLine.size());
  // Checks only that 8 bytes are there, not what they say.
  if (!p.GetThruLength(nullptr, 8)) {
    MS_ERROR_TRACE("Bad Rtsp Version" << " this=" << this);
    return 0;
  }
  p.ParseUntil(nullptr, CharDataParser::s_MaskNonSpace);
  unsigned code = 0;
  if (!p.GetNextInteger(code)) {
    MS_ERROR_TRACE("Error read status code number" << " this=" << this);
    return 0;
  }
  m_dwStatusCode = code;
  return code;
}
