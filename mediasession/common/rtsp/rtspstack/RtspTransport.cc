#include "mediasession/common/rtsp/rtspstack/RtspTransport.h"

#include <cstdio>

#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/common/ms_trace.h"

namespace {

constexpr const char* kModule = "RTSP";

CharData Word(CharDataParser& aParser) {
  CharData w;
  aParser.ParseUntil(&w, CharDataParser::s_MaskNonWord);
  return w;
}

bool Is(const CharData& aWord, const char* aText) {
  return aWord.IsEqualNoCase(aText, static_cast<unsigned>(std::char_traits<char>::length(aText)));
}

void SkipOne(CharDataParser& aParser) { aParser.GetThruLength(nullptr, 1); }

// Up to a blank or line end; one trailing ";" goes, a "," stays.
std::string ValueText(CharDataParser& aParser) {
  CharData v;
  aParser.ParseUntil(&v, CharDataParser::s_MaskEolSpace);
  std::string text(v.GetData() ? v.GetData() : "", static_cast<std::size_t>(v.GetLength()));
  if (!text.empty() && text.back() == ';') text.pop_back();
  return text;
}

// "low[-high]": false when no low number could be read.
bool PortPair(CharDataParser& aParser, std::uint32_t& aLow, std::uint32_t& aHigh) {
  SkipOne(aParser);
  unsigned low = 0;
  if (!aParser.GetNextInteger(low)) return false;
  aLow = low;
  SkipOne(aParser);
  unsigned high = 0;
  if (aParser.GetNextInteger(high)) aHigh = high;
  return true;
}

std::string Pair(const char* aName, std::uint32_t aLow, std::uint32_t aHigh) {
  char text[64];
  if (aHigh != 0)
    std::snprintf(text, sizeof text, "%s=%d-%d;", aName, static_cast<int>(aLow), static_cast<int>(aHigh));
  else
    std::snprintf(text, sizeof text, "%s=%d;", aName, static_cast<int>(aLow));
  return text;
}

}  // namespace

RtspTransportSpec::RtspTransportSpec() { CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::RtspTransportSpec"); }

RtspTransportSpec::RtspTransportSpec(const RtspTransportSpec& aOther) : CCmReferenceControlT() {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::RtspTransportSpec");
  CopyFields(aOther);
}

RtspTransportSpec& RtspTransportSpec::operator=(const RtspTransportSpec& aOther) {
  if (&aOther != this) CopyFields(aOther);
  return *this;
}

void RtspTransportSpec::CopyFields(const RtspTransportSpec& o) {
  m_bTcp = o.m_bTcp;
  m_bMulticast = o.m_bMulticast;
  m_bRecord = o.m_bRecord;
  m_bAppend = o.m_bAppend;
  m_strDestination = o.m_strDestination;
  m_strSource = o.m_strSource;
  m_dwClientPortLow = o.m_dwClientPortLow;
  m_dwClientPortHigh = o.m_dwClientPortHigh;
  m_dwServerPortLow = o.m_dwServerPortLow;
  m_dwServerPortHigh = o.m_dwServerPortHigh;
  m_bInterleaved = o.m_bInterleaved;
  m_dwChannelLow = o.m_dwChannelLow;
  m_dwChannelHigh = o.m_dwChannelHigh;
  m_strSsrc = o.m_strSsrc;
}

bool RtspTransportSpec::operator==(const RtspTransportSpec& o) const {
  return m_bTcp == o.m_bTcp && m_bMulticast == o.m_bMulticast && m_bRecord == o.m_bRecord &&
         m_bAppend == o.m_bAppend && m_strDestination == o.m_strDestination && m_strSource == o.m_strSource &&
         m_dwClientPortLow == o.m_dwClientPortLow && m_dwClientPortHigh == o.m_dwClientPortHigh &&
         m_dwServerPortLow == o.m_dwServerPortLow && m_dwServerPortHigh == o.m_dwServerPortHigh &&
         m_bInterleaved == o.m_bInterleaved && m_dwChannelLow == o.m_dwChannelLow &&
         m_dwChannelHigh == o.m_dwChannelHigh && m_strSsrc == o.m_strSsrc;
}

void RtspTransportSpec::Reset() {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::Reset");
  CopyFields(RtspTransportSpec());
}

void RtspTransportSpec::Parse(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::Parse");
  bool first = true;
  while (!aParser.AtEnd()) {
    if (!first) aParser.ParseUntil(nullptr, CharDataParser::s_MaskNonSpace);
    first = false;
    CharData param;
    aParser.ParseThru(&param, ';');
    if (param.IsEmpty()) continue;
    CharDataParser sub(param.GetData(), param.GetData() + param.GetLength());
    ParseParameter(sub);
  }
}

void RtspTransportSpec::ParseParameter(CharDataParser& aParser) {
  switch (CharData::s_CaseInsensitiveArray[static_cast<unsigned char>(*aParser.GetCurrent())]) {
    case 'a': ParseAppend(aParser); break;
    case 'c': ParseClientPort(aParser); break;
    case 'd': ParseDestination(aParser); break;
    case 'i': ParseInterleave(aParser); break;
    case 'm': ParseMulticastOrMode(aParser); break;
    case 'r': ParseProtocol(aParser); break;
    case 's': ParseSourceOrServerPort(aParser); break;
    case 'u': ParseUnicast(aParser); break;
    default: break;
  }
}

void RtspTransportSpec::ParseAppend(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseAppend");
  if (Is(Word(aParser), "append"))
    m_bAppend = true;
  else
    MS_ERROR_TRACE("Transport Header: unknown a parameter");
}

void RtspTransportSpec::ParseClientPort(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseClientPort");
  if (!Is(Word(aParser), "client_port")) {
    MS_ERROR_TRACE("Transport Header: unknown c parameter");
    return;
  }
  if (!PortPair(aParser, m_dwClientPortLow, m_dwClientPortHigh))
    MS_ERROR_TRACE("Transport Header: error read client port");
}

void RtspTransportSpec::ParseDestination(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseDestination");
  if (!Is(Word(aParser), "destination")) {
    MS_ERROR_TRACE("Transport Header: unknown d parameter");
    return;
  }
  SkipOne(aParser);
  m_strDestination = ValueText(aParser);
}

void RtspTransportSpec::ParseInterleave(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseInterleave");
  if (!Is(Word(aParser), "interleaved")) {
    MS_ERROR_TRACE("Transport Header: unknown i parameter");
    return;
  }
  if (!PortPair(aParser, m_dwChannelLow, m_dwChannelHigh)) {
    MS_ERROR_TRACE("Transport Header: error read interleave number");
    return;
  }
  m_bInterleaved = true;
}

void RtspTransportSpec::ParseMulticastOrMode(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseMulticastOrMode");
  const CharData w = Word(aParser);
  if (Is(w, "multicast")) {
    m_bMulticast = true;
  } else if (Is(w, "mode")) {
    aParser.ParseThru(nullptr, CharDataParser::s_MaskNonWord);
    if (Is(Word(aParser), "RECORD")) m_bRecord = true;
  } else {
    MS_ERROR_TRACE("Transport Header: unknown m parameter");
  }
}

void RtspTransportSpec::ParseProtocol(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseProtocol");
  if (!Is(Word(aParser), "RTP")) {
    MS_ERROR_TRACE("Transport Header: The protocol is not RTP");
    return;
  }
  SkipOne(aParser);
  if (!Is(Word(aParser), "AVP")) {
    MS_ERROR_TRACE("Transport Header: The profile is not AVP");
    return;
  }
  SkipOne(aParser);
  CharData lower;
  if (aParser.ParseUntil(&lower, CharDataParser::s_MaskNonWord) && Is(lower, "TCP")) m_bTcp = true;
}

void RtspTransportSpec::ParseSourceOrServerPort(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseSourceOrServerPort");
  const CharData w = Word(aParser);
  if (Is(w, "source")) {
    SkipOne(aParser);
    m_strSource = ValueText(aParser);
  } else if (Is(w, "server_port")) {
    if (!PortPair(aParser, m_dwServerPortLow, m_dwServerPortHigh))
      MS_ERROR_TRACE("Transport Header: error read server port");
  } else if (Is(w, "ssrc")) {
    SkipOne(aParser);
    m_strSsrc = ValueText(aParser);
  } else {
    MS_ERROR_TRACE("Transport Header: unknown s paramter");
  }
}

void RtspTransportSpec::ParseUnicast(CharDataParser& aParser) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::ParseUnicast");
  if (!Is(Word(aParser), "unicast")) MS_ERROR_TRACE("Transport Header: unknown u parameter");
}

std::string RtspTransportSpec::Encode() const {
  CCmT120FuncTracer tracer(kModule, "RtspTransportSpec::Encode");
  std::string out = m_bTcp ? "RTP/AVP/TCP;unicast;" : m_bMulticast ? "RTP/AVP;multicast;" : "RTP/AVP;unicast;";
  if (!m_strDestination.empty()) out += "destination=" + m_strDestination + ";";
  if (!m_strSource.empty()) out += "source=" + m_strSource + ";";
  if (m_bAppend) out += "append;";
  if (m_dwClientPortLow != 0) out += Pair("client_port", m_dwClientPortLow, m_dwClientPortHigh);
  if (m_dwServerPortLow != 0) out += Pair("server_port", m_dwServerPortLow, m_dwServerPortHigh);
  if (m_bTcp && m_bInterleaved) out += Pair("interleaved", m_dwChannelLow, m_dwChannelHigh);
  out += m_bRecord ? "mode=\"RECORD\"" : "mode=\"PLAY\"";
  return out;
}

void RtspTransportHdr::AppendTransportSpec(RtspTransportSpec* aSpec) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportHdr::AppendTransportSpec");
  if (aSpec == nullptr) return;
  m_strHeader += m_strHeader.empty() ? "Transport: " : ",";
  m_strHeader += aSpec->Encode();
}

bool RtspTransportHdr::IsSuitableSpec(RtspTransportSpec* aSpec, TRANSPORT_TYPE aType) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportHdr::IsSuitableSpec");
  if (aSpec == nullptr) return false;
  if (aType == TRANSPORT_TYPE_TCP) return aSpec->m_bTcp;
  if (aType == TRANSPORT_TYPE_UDP) return !aSpec->m_bTcp && aSpec->m_dwClientPortLow != 0;
  return false;
}

bool RtspTransportHdr::ParseTransportHeader(CharDataParser& aParser, RtspTransportSpec*& aSpec, TRANSPORT_TYPE aType) {
  CCmT120FuncTracer tracer(kModule, "RtspTransportHdr::ParseTransportHeader");
  auto* spec = new RtspTransportSpec();
  aSpec = spec;
  bool first = true;
  for (;;) {
    CharData part;
    const bool comma = aParser.ParseThru(&part, ',');
    if (!first || !comma) spec->Reset();
    first = false;
    CharDataParser sub(part.GetData(), part.GetData() + part.GetLength());
    spec->Parse(sub);
    if (IsSuitableSpec(spec, aType)) {
      spec->AddReference();
      return true;
    }
    if (!comma) break;
    aParser.ParseUntil(nullptr, CharDataParser::s_MaskNonSpace);
  }
  delete spec;
  aSpec = nullptr;
  return true;
}
