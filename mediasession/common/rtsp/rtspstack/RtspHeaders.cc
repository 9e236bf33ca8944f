/*
 * Turns normal-play-time text into start and end seconds, and writes Range and RTP-Info lines with
 * their CR LF.
 */
#include "mediasession/common/rtsp/rtspstack/RtspHeaders.h"

#include <cstdio>

#include "mediasession/common/ms_trace.h"

void RtspRangeHdr::ParseRangeHeader(CharDataParser& aParser) {
  CharData unit;
  aParser.ParseUntil(&unit, CharDataParser::s_MaskNonWord);
  if (!unit.IsEqualNoCase("npt", 3)) {
    MS_ERROR_TRACE("Range Header: only suuport ntp time right now." << " this=" << this);
    return;
  }
  // Steps over the "=" at which the unit scan stopped.
  aParser.GetThruLength(nullptr, 1);
  double start = 0;
  if (!aParser.GetNextDouble(start)) {
    m_dStart = 0;
    MS_ERROR_TRACE("Range Header: error read start time" << " this=" << this);
    return;
  }
  m_dStart = start;
  aParser.GetThruLength(nullptr, 1);
  if (aParser.AtEnd()) return;
  const char c = *aParser.GetCurrent();
  // An open range such as "npt=10.5-" CR LF stops here, and m_dEnd keeps its earlier value.
  if ((c >= '0' && c <= '9') || c == '.') {
    double end = 0;
    aParser.GetNextDouble(end);
    m_dEnd = end;
  }
}

void RtspRangeHdr::ParseRange(const std::string& aText) {
  CharDataParser parser(aText.data(), aText.data() + aText.size());
  ParseRangeHeader(parser);
}

std::string RtspRangeHdr::EncodeNPT() const {
  char text[128];
  std::snprintf(text, sizeof text, "npt=%3.3f-%3.3f\r\n", m_dStart, m_dEnd);
  return text;
}

std::string RtspRtpInfoHdr::Encode() const {
  char numbers[64];
  // Two 11-character numbers, 16 fixed characters and the terminator need 39 of the 64 bytes.
  std::snprintf(numbers, sizeof numbers, ";seq=%d;rtptime=%d\r\n", m_iSeq, m_iRtpTime);
  return "RTP-Info: url=" + m_strUrl + numbers;
}
