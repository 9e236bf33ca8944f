// The framework's proxy calls. The network layer reads the environment's
// proxies unless a proxy list was given, for its own requests and for the
// framework's HTTP channels; log-in details go to the proxy only. This
// build shows no log-in dialog of its own.
#pragma once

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
// build never go through a proxy).
QVX_EXPORT int SetSPAHostFlag(const CCmString& aHost, int aFlag);
QVX_EXPORT bool IsAuthDialogPopup();
