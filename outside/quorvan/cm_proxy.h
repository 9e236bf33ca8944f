// The framework's proxy calls. The network layer reads the environment's
// proxies unless a proxy list was given, for its own requests and for the
// framework's HTTP channels; log-in details go to the proxy only. This
// build shows no log-in dialog of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "outside/util/cm_string.h"
#include "platform/base/export.h"

// Loads the proxy settings: the network layer reads them afresh for each
// request, so there is nothing to keep. CM_OK.
QVX_EXPORT int InitProxy(int aFlag);
// The pointer is kept for callers and not called.
QVX_EXPORT int RegisterProxyNotifaction(void* aObserver);
QVX_EXPORT int SetProxyUsernameAndPassword(const CCmString& aUser, const CCmString& aPassword);
// aProxies: the first entry of a list separated by ';', ',' or spaces is
// used ("host:port" or a URL); empty gives the environment back.
QVX_EXPORT int SetProxyList(const CCmString& aHost, const CCmString& aProxies);
// Marks a gateway host; kept for callers (gateway connections of this
// build never go through a proxy). Marks are counted: a flag of 1 adds
// one, 0 takes one away, and the host is no longer marked when none is
// left. A caller takes back what it marked (CCmSPAHostFlags does).
QVX_EXPORT int SetSPAHostFlag(const CCmString& aHost, int aFlag);
// Tests: how many hosts are marked.
QVX_EXPORT std::size_t SPAHostCountForTesting();

// The gateway hosts one session marked, each once, unmarked together when
// the session leaves or goes.
class QVX_EXPORT CCmSPAHostFlags {
 public:
  CCmSPAHostFlags() = default;
  CCmSPAHostFlags(const CCmSPAHostFlags&) = delete;
  CCmSPAHostFlags& operator=(const CCmSPAHostFlags&) = delete;
  ~CCmSPAHostFlags() { Clear(); }

  // Marks the host unless this owner marked it already.
  void Flag(const CCmString& aHost);
  void Clear();

 private:
  std::vector<CCmString> m_hosts;
};
QVX_EXPORT bool IsAuthDialogPopup();
