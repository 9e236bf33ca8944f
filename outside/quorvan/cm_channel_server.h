// The framework's HTTP server channels, as far as a receiver of one needs
// them: a channel that a listener accepted is handed to the listener's
// server sink, which reads its peer address (CM_OPT_TRANSPORT_PEER_ADDR)
// and either opens it with a transport sink or leaves it. Indications
// arrive on the thread that accepted the channel. This build has no HTTP
// listener of its own.
#pragma once

#include "outside/quorvan/cm_transport.h"

// An accepted HTTP connection, already up: OpenWithSink starts its
// indications, Disconnect ends it without telling the sink.
class ICmChannelHttpServer : public ICmTransport {};

class ICmChannelServerSink {
 public:
  // A new channel; the receiver takes its own reference to keep it.
  virtual void OnServerCreation(ICmChannelHttpServer* aServer) = 0;

 protected:
  virtual ~ICmChannelServerSink() = default;
};
