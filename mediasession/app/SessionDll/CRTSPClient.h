// The client side of the RTSP exchange with the streaming server: builds
// each request (OPTIONS, DESCRIBE, SETUP, PLAY), sends it on the
// streaming-server transport (as Base64 with a zero byte over a tunnel),
// collects and decodes the answers and moves its status forward. It keeps
// the listen type that says how the audio is to arrive and steps it down
// when the session asks. Session thread only; nothing is timed here.
#pragma once

#include <cstdint>
#include <memory>

#include "mediasession/app/SessionDll/CRtspClientMessage.h"
#include "platform/base/export.h"

class CCmConnectionManager;
class CCmMessageBlock;
class CMediaConfEncrypt;
class CSession;
class CWSSConnector;
class ICmTransport;

class QVX_EXPORT CRTSPClient {
 public:
  enum : std::uint32_t {
    CMRGC_PAUSE = 15,
    CMRGC_Option = 65,
    CMRGC_Describes = 66,
    CMRGC_Setup = 67,
    CMRGC_Play = 68,
    CMRGC_Playing = 69,
  };

  CRTSPClient(CSession* aSession, CCmConnectionManager* aConnectionManager, CWSSConnector* aConnectSink);
  ~CRTSPClient();
  CRTSPClient(const CRTSPClient&) = delete;
  CRTSPClient& operator=(const CRTSPClient&) = delete;

  std::uint32_t InitRTSPClientMsg(const char* aWssAddr, const unsigned char* aTicket, const std::uint32_t& aTicketLen);
  std::uint32_t ResetRTSPStatus();
  // The buffer holds kRtspBufferSize bytes: the request, and over a tunnel
  // its Base64 form with a zero byte, must fit (10009 otherwise, nothing
  // sent).
  std::uint32_t SendRTSPRequest(char*& aBuffer, ICmTransport* aTransport, const char* aLocalAddr);
  std::uint32_t SendOptionRequest(char*& aBuffer, ICmTransport* aTransport, const char* aPing = nullptr,
                                  const char* aDelayReport = nullptr);
  std::uint32_t SendRequest(char*& aBuffer, ICmTransport* aTransport, std::uint32_t aType);
  std::uint32_t Reject(char*& aBuffer, ICmTransport* aTransport);
  // The receive buffer holds at least kRtspBufferSize bytes.
  std::uint32_t RecvRTSPResponse(CCmMessageBlock& aBlock, char*& aBuffer, std::uint32_t& aConsumed,
                                 std::uint16_t& aServerPort);

  std::uint32_t GetRTSPClientStatus(std::uint32_t& aStatus) const {
    aStatus = m_rcStatus;
    return 0;
  }
  std::uint32_t SwitchRTSPClientStatus();
  std::uint32_t GetListenType(std::uint32_t& aType) const {
    aType = m_dwListenType;
    return 0;
  }
  std::uint32_t SwitchListenType();
  std::uint32_t SwitchListenType(std::uint32_t aType);
  std::uint32_t TestListen(const char* aLocalAddr, const std::uint16_t& aPort);

  // The id of the SETUP answer as the server sent it ("" = none), and its
  // value where our own servers' UDP packets need it as a number (0 for
  // an id that is no 32-bit decimal number).
  const std::string& GetRTSPSessionIdText() const { return m_strSessionId; }
  std::uint32_t GetRTSPSessionId() const { return m_dwSessionId; }
  std::uint32_t GetCSeq() const { return m_dwCSeq; }
  std::uint32_t GetBufferedLength() const { return m_dwBufLen; }
  // Forgets an incomplete response kept in the caller's receive buffer.
  void DropPartialResponse() { m_dwBufLen = 0; }

 private:
  // Sends the request text of aLength bytes at the start of the buffer.
  std::uint32_t Send(char* aBuffer, std::uint32_t aLength, ICmTransport* aTransport, std::uint32_t aKind,
                     const char* aWho);

  std::unique_ptr<CRtspClientMessage> m_pRtspMsg;
  std::uint32_t m_dwBufLen = 0;
  std::uint32_t m_rcStatus = CMRGC_Option;
  std::string m_strSessionId;
  std::uint32_t m_dwSessionId = 0;
  std::uint32_t m_dwCSeq = 1;
  std::uint32_t m_dwListenType;
  CSession* m_pSession;
  [[maybe_unused]] CCmConnectionManager* m_pConnectionManager;
  [[maybe_unused]] CWSSConnector* m_pConnectSink;
  CMediaConfEncrypt* m_pBase64;
};
