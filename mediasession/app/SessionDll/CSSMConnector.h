// The one HTTP or HTTPS GET with which the session asks the streaming
// session manager for a streaming server: the session builds the URL, the
// connector opens the request channel, sends it when asked and hands the
// status and body back.
#pragma once

#include "outside/quorvan/cm_channel_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

class CSession;

class QVX_EXPORT CSSMConnector : public ICmChannelSink, public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CSSMConnector(CSession* aSession, CCmChannelManager* aChannelManager);
  ~CSSMConnector() override;
  // Deletes through the most derived type at the last release.
  void OnReferenceDestory() override { delete this; }

  int Connect(CCmHttpUrl* aUrl);
  // Sends the request (an empty block: the ticket travels in the URL).
  int SendData(unsigned char* aData, const unsigned& aLength);
  int Disconnect();

  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;
  void OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) override;

  // The URL as traced: without its query, which holds the ticket.
  static CCmString TraceableUrl(CCmHttpUrl* aUrl);

 private:
  CSession* m_pSession;
  CCmChannelManager* m_pChannelManager;
  CCmComAutoPtr<ICmChannelHttpClient> m_pChannel;
};
