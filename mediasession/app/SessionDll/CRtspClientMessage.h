// The streaming client's requests as texts, and the few values it reads
// from the server's answers. Every encoder writes its text and a zero byte
// into the caller's buffer of the capacity given (the client's buffer
// holds kRtspBufferSize bytes) and never past it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/export.h"

constexpr std::uint32_t kRtspBufferSize = 8192;

struct tag_ClientInfoEx {
  std::uint32_t dwRequiredVersion = 0;
  std::uint32_t dwClientVersion = 0;
  std::uint32_t dwFeatures = 0;
};

class QVX_EXPORT CRtspClientMessage {
 public:
  // Results besides 0.
  static constexpr std::uint32_t kEmpty = 30000001;
  static constexpr std::uint32_t kNothingToOffer = 30000008;
  static constexpr std::uint32_t kTooLong = 10009;

  CRtspClientMessage() = default;
  CRtspClientMessage(const char* aHost, const unsigned char* aUrl, std::uint32_t aUrlLen);

  void SetHostAddr(const char* aHost);
  void SetUrl(const unsigned char* aUrl, std::uint32_t aUrlLen);

  std::uint32_t EncodeOptions(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq, const char* aUrl,
                              const char* aPing = nullptr, const char* aDelayReport = nullptr,
                              std::uint32_t aCapacity = kRtspBufferSize);
  std::uint32_t EncodeDescribe(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                               const tag_ClientInfoEx& aInfo, std::uint32_t aConfIdVer, const char* aSdp = nullptr,
                               const char* aPath = nullptr, std::uint32_t aCapacity = kRtspBufferSize);
  std::uint32_t EncodeSetup(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                            std::uint32_t aClientPort, const char* aDestination, const char* aPath, bool aTcp,
                            std::uint32_t aTcpPort, std::uint32_t aCapacity = kRtspBufferSize);
  // Session ids are the text of the server's Session header.
  std::uint32_t EncodePlay(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                           const std::string& aSessionId, const char* aPath = nullptr,
                           std::uint32_t aCapacity = kRtspBufferSize);
  std::uint32_t EncodeTeardown(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                               const std::string& aSessionId, std::uint32_t aCapacity = kRtspBufferSize);
  std::uint32_t EncodePause(char*& aBuffer, std::uint32_t& aLength, const std::uint32_t& aCSeq,
                            const std::string& aSessionId, std::uint32_t aCapacity = kRtspBufferSize);

  // The status code of a complete response, else 0 (kept values unchanged).
  std::uint32_t DecodeResponse(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken);
  std::uint32_t DecodePingResponse(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken,
                                   std::string& aPing);

  std::uint32_t GetServerPort() const { return m_dwServerPort; }
  // The id without its parameters ("" without a Session header); RTSP
  // allows any token. GetSessionId is its value when it is a decimal
  // number of 32 bits (our own servers' ids), else 0.
  const std::string& GetSessionIdText() const { return m_strSessionId; }
  std::uint32_t GetSessionId() const { return m_dwSessionId; }
  std::uint32_t GetCseq() const { return m_dwCSeq; }
  bool IsTransportUdp() const { return m_bUdp; }

 private:
  std::uint32_t Decode(const char* aData, std::uint32_t aLength, std::uint32_t& aTaken, std::string* aPing);
  std::string Path(const char* aOverride) const;

  std::string m_strHost;
  std::string m_strUrl;
  std::uint32_t m_dwServerPort = 0;
  std::string m_strSessionId;
  std::uint32_t m_dwSessionId = 0;
  std::uint32_t m_dwCSeq = 0;
  bool m_bUdp = true;
};
