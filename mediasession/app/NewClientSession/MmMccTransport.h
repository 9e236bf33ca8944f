// The request a client session makes to the media connection controller
// before it joins: the controller URL with the ticket query, one HTTP(S)
// channel to it (two racing ones, each with a redirection header, for a
// Pellas deployment), and the reports to the session: the channel is up,
// the answer (body and HTTP status), a drop, or a refused certificate.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "platform/base/export.h"

namespace _NEWCS_ {

class QVX_EXPORT CMmMccTransport : public ICmChannelSink, public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CMmMccTransport(CCmChannelManager* aChannelMgr, CMmClientSession* aSession);
  ~CMmMccTransport() override;

  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrptId, void* aPara) override;
  void OnSend(ICmTransport* aTrptId, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrptId) override;
  void OnConnect(CmResult aResult, ICmChannel* aChannel, long aCertificateId) override;

  // aMccAddr is host text, perhaps with a colon and the port already.
  CmResult Connect(const char* aMccAddr, std::uint16_t aPort, std::uint8_t aSessType, const std::uint8_t* aTicket,
                   std::uint32_t aTicketLen, const void* aLocationId, std::uint32_t aLocationIdLen,
                   const CCmString* aMcsAddr, const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen);
  // The same for a break-out session; aHost marks the break-out host.
  CmResult Connect(signed char aHost, std::uint16_t aSequence, const char* aMccAddr, std::uint16_t aPort,
                   std::uint8_t aSessType, const std::uint8_t* aTicket, std::uint32_t aTicketLen,
                   const void* aLocationId, std::uint32_t aLocationIdLen, const CCmString* aMcsAddr,
                   const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen);

  // Append the page and the query to aUrl: 0, or 30000001 for a session
  // type without a page.
  CmResult FormatTicket(CCmString& aUrl, std::uint8_t aSessType, const std::uint8_t* aTicket,
                        std::uint32_t aTicketLen, const CCmString* aMcsAddr, const void* aLocationId,
                        std::uint32_t aLocationIdLen, const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen);
  CmResult FormatBOTicket(CCmString& aUrl, std::uint8_t aSessType, const std::uint8_t* aTicket,
                          std::uint32_t aTicketLen, const CCmString* aMcsAddr, signed char aHost,
                          std::uint16_t aSequence, const void* aLocationId, std::uint32_t aLocationIdLen,
                          const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen);

  CmResult Send(CCmMessageBlock* aMsg);
  CmResult Disconnect(CmResult aReason);

  bool IsReconnect() const { return m_bReconnect; }
  void IsReconnect(signed char aOn) { m_bReconnect = aOn != 0; }
  void NeetToConnectAnotherMCC(signed char aOn) { m_bReleased = aOn != 0; }
  static bool IsSSLCertification(CmResult aResult);

  // The HTTPS port is 443; tests on loopback choose another.
  static void SetHttpsPortForTesting(std::uint16_t aPort);
  static void ResetForTesting();

  // The data-centre mark, set by the session (NeetToConnectAnotherMCC) and
  // never cleared by it: while set, requests name no location and no media
  // server.
  bool m_bReleased = false;

  // The answer body is gathered up to this size; more fails the request.
  static constexpr std::size_t kMaxResponseBody = 64 * 1024;
  // Seconds a request that is up waits for its whole answer; then it ends
  // as a drop with the framework's time-out. Past the session's own 120 s,
  // so a session gives up on a silent controller in its own way first.
  static constexpr long kAnswerSeconds = 130;

 private:
  CmResult Open(bool aBreakOut, signed char aHost, std::uint16_t aSequence, const char* aMccAddr,
                std::uint16_t aPort, std::uint8_t aSessType, const std::uint8_t* aTicket, std::uint32_t aTicketLen,
                const void* aLocationId, std::uint32_t aLocationIdLen, const CCmString* aMcsAddr,
                const std::uint8_t* aCbToken, std::uint32_t aCbTokenLen);
  CmResult CreateChannel(CCmHttpUrl* aUrl, ICmChannelHttpClient*& aChannel, const char* aFailTrace);
  bool IsPellas() const;
  static void Drop(ICmChannelHttpClient*& aChannel);
  void OnAnswerTimeout();

  struct AnswerTimerSink : CCmTimerWrapperIDSink {
    explicit AnswerTimerSink(CMmMccTransport* aOwner) : owner(aOwner) {}
    void OnTimer(CCmTimerWrapperID*) override { owner->OnAnswerTimeout(); }
    CMmMccTransport* owner;
  };

  CMmClientSession* m_pSession;
  bool m_bReconnect = false;
  CCmChannelManager* m_pChannelMgr;
  ICmChannelHttpClient* m_pMainChannel = nullptr;
  ICmChannelHttpClient* m_pFirstChannel = nullptr;
  ICmChannelHttpClient* m_pSecondChannel = nullptr;
  std::map<ICmChannel*, CmResult> m_ConnectResults;
  std::string m_body;  // the answer so far, of the main channel
  AnswerTimerSink m_answerSink{this};
  CCmTimerWrapperID m_answerTimer;  // from the channel's coming up to its answer
};

}  // namespace _NEWCS_
