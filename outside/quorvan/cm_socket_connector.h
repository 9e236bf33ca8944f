// The framework's own connections: non-blocking sockets that are sources
// of the run loop of the thread that connects them. UDP sockets are
// connected to their peer, so each send is one datagram to it; stream
// connections queue what the kernel does not take and tell the sink
// OnSend once the queue has drained. TLS kinds run the network layer's TLS
// stream, checked against the host that was meant; a refused certificate
// is the connect result. A gateway connection sends the address's attached
// header text before anything else (after the handshake). Host names are
// resolved on a thread of their own.
#pragma once

#include <cstdint>
#include <string>

#include "outside/quorvan/cm_transport.h"
#include "platform/base/export.h"

// A refused, unreachable or failed connect.
constexpr CmResult CM_ERROR_NETWORK_CONNECT_ERROR = 31000001;
// No connection within the connect time-out.
constexpr CmResult CM_ERROR_NETWORK_CONNECT_TIMEOUT = 31000002;
// The peer closed or the connection broke.
constexpr CmResult CM_ERROR_NETWORK_SOCKET_CLOSE = 31000003;
// A host name that does not resolve.
constexpr CmResult CM_ERROR_NETWORK_DNS_FAILURE = 31000004;

// Null for a kind this build cannot make.
QVX_EXPORT ICmConnector* CreateSocketConnector(std::uint32_t aType, std::uint32_t aKind);
// A TCP or TLS connection to host:port through an HTTP proxy's tunnel: the
// peer given to AsycConnect is the proxy; the certificate is checked
// against host. A tunnel the proxy refuses is the connect result
// (platform::net's kProxyAuthRefused for 407, else kProxyTunnelRefused).
QVX_EXPORT ICmConnector* CreateSocketConnectorThroughProxy(std::uint32_t aType, std::uint32_t aKind,
                                                           const std::string& aHost, std::uint16_t aPort,
                                                           const std::string& aAuthorization);

// A transport over a connected socket, which it owns from now on (tests
// wrap what their servers accept). kind is CM_TRANSPORT_KIND_UDP or _TCP.
QVX_EXPORT ICmTransport* CreateSocketTransportForFd(int aFd, std::uint32_t aKind);

// Tests: connections to (host, port) go to (toHost, toPort) instead, so a
// test server on a free loopback port stands for port 443.
QVX_EXPORT void SetSocketRedirectForTesting(const char* aHost, std::uint16_t aPort, const char* aToHost,
                                            std::uint16_t aToPort);
QVX_EXPORT void ResetSocketRedirectsForTesting();
