// Range, RTP-Info and Location header values of the RTSP stack. Range is
// read from received messages and written; the other two are written only.
#pragma once

#include <string>

#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

class QVX_EXPORT RtspRangeHdr : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  RtspRangeHdr() = default;
  RtspRangeHdr(double aStart, double aEnd) : m_dStart(aStart), m_dEnd(aEnd) {}
  RtspRangeHdr(const RtspRangeHdr& aOther) : CCmReferenceControlT(), m_dStart(aOther.m_dStart), m_dEnd(aOther.m_dEnd) {}
  RtspRangeHdr& operator=(const RtspRangeHdr& aOther) {
    m_dStart = aOther.m_dStart;
    m_dEnd = aOther.m_dEnd;
    return *this;
  }
  ~RtspRangeHdr() override = default;

  // A normal-play-time value "npt=start-[end]"; other units are refused.
  void ParseRangeHeader(CharDataParser& aParser);
  void ParseRange(const std::string& aText);
  // "npt=start-end" CR LF, three decimals each.
  std::string EncodeNPT() const;
  std::string Encode() const { return "Range: " + EncodeNPT(); }

  double m_dStart = 0;
  double m_dEnd = 0;
};

class QVX_EXPORT RtspRtpInfoHdr : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  explicit RtspRtpInfoHdr(std::string aUrl) : m_strUrl(std::move(aUrl)) {}
  RtspRtpInfoHdr(const RtspRtpInfoHdr& aOther)
      : CCmReferenceControlT(), m_iSeq(aOther.m_iSeq), m_iRtpTime(aOther.m_iRtpTime), m_strUrl(aOther.m_strUrl) {}
  RtspRtpInfoHdr& operator=(const RtspRtpInfoHdr& aOther) {
    m_iSeq = aOther.m_iSeq;
    m_iRtpTime = aOther.m_iRtpTime;
    m_strUrl = aOther.m_strUrl;
    return *this;
  }
  ~RtspRtpInfoHdr() override = default;

  std::string Encode() const;

  int m_iSeq = 0;
  int m_iRtpTime = 0;
  std::string m_strUrl;
};

class QVX_EXPORT RtspLocationHdr : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  // The URL without its scheme.
  explicit RtspLocationHdr(std::string aUrl) : m_strUrl(std::move(aUrl)) {}
  RtspLocationHdr(const RtspLocationHdr& aOther) : CCmReferenceControlT(), m_strUrl(aOther.m_strUrl) {}
  RtspLocationHdr& operator=(const RtspLocationHdr& aOther) {
    m_strUrl = aOther.m_strUrl;
    return *this;
  }
  ~RtspLocationHdr() override = default;

  std::string Encode() const { return "Location: rtsp://" + m_strUrl + "\r\n"; }

  std::string m_strUrl;
};
