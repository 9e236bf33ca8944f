// A new downstream half for a confirmed RTSP-over-HTTP tunnel: a second GET
// to the connector's GET URL (so the same tunnel id), the GET request once
// more, and at most 3 s for the server's answer. It reports exactly once to
// its connector, OnRebuild(1, channel) or OnRebuild(0, null), and does
// nothing after that: the connector ends it with Disconnect and deletes it,
// possibly inside the report. Session thread only.
#pragma once

#include "outside/quorvan/cm_channel_manager.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"

class CWSSConnector;

class CDataChannelRebuild : public ICmChannelSink, public CCmTimerWrapperIDSink {
 public:
  explicit CDataChannelRebuild(CWSSConnector* aUpper);
  ~CDataChannelRebuild() override;
  CDataChannelRebuild(const CDataChannelRebuild&) = delete;
  CDataChannelRebuild& operator=(const CDataChannelRebuild&) = delete;

  // 0 while the channel opens; else the failure, already reported.
  int Connect();
  // Forgets the owner and stops the timer; with the flag set the channel
  // is disconnected as well. The channel is let go either way.
  int Disconnect(signed char aDisconnectChannel);

  void OnReceive(CCmMessageBlock& aData, ICmTransport* aTrpt, void* aPara) override;
  void OnSend(ICmTransport* aTrpt, void* aPara) override;
  void OnDisconnect(CmResult aReason, ICmTransport* aTrpt) override;
  void OnConnect(CmResult aResult, ICmChannel* aChannel, long aErrId) override;
  void OnTimer(CCmTimerWrapperID* aId) override;

 private:
  // The one report; this object may be gone when it returns.
  void Report(unsigned aResult, ICmChannelHttpClient* aChannel);

  CWSSConnector* m_pUpper;
  CCmComAutoPtr<ICmChannelHttpClient> m_pHttpGetChannel;
  CCmTimerWrapperID m_timer;
};
