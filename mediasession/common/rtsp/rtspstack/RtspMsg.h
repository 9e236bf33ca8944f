// RTSP messages: the start line, the header block with an index of the
// known headers in it, and the body. Outgoing requests are built with the
// Append operations and Encode; received messages are filled by the
// message parser and read with the Get operations, which parse on demand
// and keep what they found.
#pragma once

#include <cstdint>
#include <string>

#include "mediasession/common/rtsp/rtspstack/RtspHeaders.h"
#include "mediasession/common/rtsp/rtspstack/RtspTransport.h"
#include "mediasession/common/rtsp/rtspstack/RtspUtil.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

using RtspStatusCodesType = int;

class QVX_EXPORT RtspMsg : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  enum ParseState { kStartLine = 0, kHeaders = 1, kBody = 2, kComplete = 3 };

  RtspMsg();
  RtspMsg(const RtspMsg& aOther);
  RtspMsg& operator=(const RtspMsg& aOther);
  ~RtspMsg() override;

  virtual bool IsRequest() const;
  virtual bool IsResponse() const { return !IsRequest(); }
  virtual std::string Encode();

  bool IsValid() const { return m_index[RTSP_CSEQ_HDR].offset >= 0; }

  const std::string& GetCSeq();
  const std::string& GetSessionId();
  const std::string& GetContentBase();
  const std::string& GetContentType();
  int GetContentLength();
  const std::string& GetPing();
  const std::string& GetDelayReprot();
  std::uint32_t GetRequiredVersion();
  std::uint32_t GetClientVersion();
  std::uint32_t GetFeatures();
  std::uint32_t GetConfIdVer();
  // The held transport entry of the type; the caller gets no reference.
  RtspTransportSpec* GetTransport(TRANSPORT_TYPE aType);
  RtspRangeHdr* GetRange();

  std::uint32_t GetHdrBodyValue(int aHeader) const;
  std::string GetHdrBodyData(int aHeader, signed char aWholeLine) const;

  void AppendCSeqHdr(unsigned aCSeq);
  void AppendSessionId(unsigned aSession);
  // The id as the server sent it: any token, not only a number.
  void AppendSessionId(const std::string& aSession);
  void AppendAcceptHdr(const std::string& aText);
  void AppendBlocksizeHdr(unsigned aSize);
  void AppendPingHdr(const std::string& aText);
  void AppendDelayReportHdr(const std::string& aText);
  void AppendRequiredVersionHdr(unsigned aValue);
  void AppendClientVersionHdr(unsigned aValue);
  void AppendFeaturesHdr(unsigned aValue);
  void AppendConfIdVerHdr(unsigned aValue);
  void AppendTransportSpec(RtspTransportSpec* aSpec);
  void AppendTransportHdr(RtspTransportSpec* aSpec);
  void AppendSdpData(const std::string& aSdp);

  struct IndexEntry {
    std::int32_t offset = -1;
    std::int32_t length = 0;
  };

  std::string m_startLine;
  std::string m_headers;
  IndexEntry m_index[RtspUtil::kHeaderCount];
  std::string m_body;
  bool m_bHasBody = false;
  std::int32_t m_parseState = kStartLine;
  // The bytes at the end of m_headers that begin a header line not ended
  // yet.
  std::uint32_t m_pendingLen = 0;
  bool m_bBadMsg = false;

 protected:
  std::string Token(int aHeader, std::string& aCache, bool aWholeLine);
  void AppendLine(const char* aName, const std::string& aValue);
  void AppendNumber(const char* aName, unsigned aValue);

  std::int32_t m_iContentLength = 0;
  std::string m_strSession, m_strCSeq, m_strContentBase, m_strContentType, m_strPing, m_strDelayReport;
  std::uint32_t m_dwRequiredVersion = 0, m_dwClientVersion = 0, m_dwFeatures = 0, m_dwConfIdVer = 0;
  CCmComAutoPtr<RtspTransportSpec> m_pUdpSpec, m_pTcpSpec;
  CCmComAutoPtr<RtspRangeHdr> m_pRange;
  RtspTransportHdr m_transportHdr;

 private:
  friend class RtspMsgParser;
  void CopyFrom(const RtspMsg& aOther);
  std::uint32_t SignedNumber(int aHeader) const;
};

class QVX_EXPORT RtspRequest : public RtspMsg {
 public:
  RtspRequest() = default;
  RtspRequest(const RtspRequest& aOther) = default;
  RtspRequest& operator=(const RtspRequest& aOther) = default;
  ~RtspRequest() override = default;

  std::string Encode() override;
  virtual int GetMethod();

  void SetMethodLine();
  const std::string& GetAccept();
  std::uint32_t GetBlocksize();

  std::int32_t m_method = 0;
  std::string m_host;
  std::string m_filePath;

 private:
  std::uint32_t m_dwBlocksize = 0;
  std::string m_strAccept;
};

template <int N>
class RtspMethodMsg : public RtspRequest {
 public:
  explicit RtspMethodMsg(const std::string& = std::string()) {}
  virtual int GetMethod() const { return N; }
  using RtspRequest::GetMethod;
};

class QVX_EXPORT RtspAnnounceMsg final : public RtspMethodMsg<RTSP_ANNOUNCE_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspDescribeMsg final : public RtspMethodMsg<RTSP_DESCRIBE_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspPlayMsg final : public RtspMethodMsg<RTSP_PLAY_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspRecordMsg final : public RtspMethodMsg<RTSP_RECORD_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspSetupMsg final : public RtspMethodMsg<RTSP_SETUP_METHOD> {
 public:
  using RtspMethodMsg::RtspMethodMsg;
  int GetStreamId() const { return 0; }
};
class QVX_EXPORT RtspTeardownMsg final : public RtspMethodMsg<RTSP_TEARDOWN_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspPauseMsg final : public RtspMethodMsg<RTSP_PAUSE_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspOptionsMsg final : public RtspMethodMsg<RTSP_OPTIONS_METHOD> { using RtspMethodMsg::RtspMethodMsg; };
class QVX_EXPORT RtspSetParameterMsg final : public RtspMethodMsg<RTSP_SET_PARAMETER_METHOD> {
  using RtspMethodMsg::RtspMethodMsg;
};

class QVX_EXPORT RtspResponse : public RtspMsg {
 public:
  RtspResponse() = default;
  RtspResponse(RtspRequest* aRequest, RtspStatusCodesType aType);
  RtspResponse(const RtspResponse& aOther);
  RtspResponse& operator=(const RtspResponse& aOther);
  ~RtspResponse() override = default;

  void SetStatusLine();
  void SetStatusCodeType(RtspStatusCodesType aType);
  void AppendCSeqHdr(RtspRequest* aRequest);
  void AppendSessionHdr(RtspRequest* aRequest);
  void AppendPublicHdr(const char* aMethods);
  void AppendTransHdr(RtspRequest* aRequest, unsigned aServerPortLow, unsigned aServerPortHigh, TRANSPORT_TYPE aType);
  void AppendNPTRangeHdr(double aStart, double aEnd);
  void AppendLocationHdr(RtspLocationHdr* aHdr);
  void AppendRtpInfoHdr(RtspRtpInfoHdr* aHdr);
  void AppendConnectionCloseHdr() { m_headers += "Connection: close\r\n"; }
  std::uint32_t GetStatusCode();
  using RtspMsg::AppendCSeqHdr;

  RtspStatusCodesType GetStatusCodeType() const { return m_statusType; }

 private:
  CCmComAutoPtr<RtspRequest> m_pRequest;
  RtspStatusCodesType m_statusType = 0;
  std::uint32_t m_dwStatusCode = 0;
  CCmComAutoPtr<RtspLocationHdr> m_pLocation;
  CCmComAutoPtr<RtspRtpInfoHdr> m_pRtpInfo;
};
