// The framework's HTTP(S) request channels: our HTTP/1.1 request writer
// and bounded answer reader over the framework's TCP and TLS connections,
// on the caller's run loop.
//
// AsyncOpen connects to the URL's host and port (TLS for https, checked
// against that host); the connection is OnConnect(0, channel, -1), in the
// turn its request head goes out, before any answer. GET: the answer's body follows in
// OnReceive pieces, in order, and its end is OnDisconnect(0); SendData
// adds nothing. POST: each SendData is one chunk of the body; Disconnect(0)
// ends the body, and the answer follows as for a GET. A connection that
// cannot be made is OnConnect(code, channel, id): for a refused
// certificate the code is the certificate's and id is what GetCertificate
// takes, else id is -1. An answer that breaks off, does not parse or
// passes the reader's limits is OnDisconnect with a failure code.
// OpenWithSink on a connected channel sends its answer and its end to
// another sink from then on.
// A channel of kind 0 or 4 whose method was not set before it connected
// sends its head with its first SendData instead (an empty block for a
// GET); a POST that sets its own Content-length then streams each block
// as it is, without chunks, and Disconnect closes it.
// Channels take the network layer's proxy as its requests do: HTTPS
// through the proxy's CONNECT tunnel, plain HTTP as requests naming the
// whole URL; the credentials go to the proxy only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

// An answer that does not parse, passes a limit or breaks off.
constexpr CmResult CM_ERROR_HTTP_BAD_RESPONSE = 31000010;

// Options of a channel.
enum : std::uint32_t {
  CM_OPT_CHANNEL_HTTP_STATUS = 200,  // GetOption: long, the answer's status (0 before one)
};

class QVX_EXPORT CCmHttpUrl {
 public:
  // Null unless the text is an absolute http:// or https:// URL with a host.
  static CCmHttpUrl* Parse(const CCmString& aText);

  std::uint32_t AddReference() { return ++m_count; }
  std::uint32_t ReleaseReference();

  const CCmString& GetScheme() const { return m_scheme; }
  const CCmString& GetHost() const { return m_host; }
  const CCmString& GetHostName() const { return m_host; }
  std::uint16_t GetPort() const { return m_port; }
  void SetPort(std::uint16_t aPort) { m_port = aPort; }
  // Replaces the host; a "host:port" text sets the port as well. A text
  // that is no host (empty, or holding a space, '/', '?', '#', '@' or a
  // line break) changes nothing.
  void SetNameAndPort(const CCmString& aHost);
  // The path and query, "/" at least.
  const CCmString& GetPath() const { return m_path; }
  // The URL as it is requested, with the port.
  CCmString ToText() const;
  CCmString GetAsciiSpec() const { return ToText(); }

 private:
  CCmHttpUrl() = default;
  std::uint32_t m_count = 0;
  CCmString m_scheme, m_host, m_path;
  std::uint16_t m_port = 0;
};

class ICmChannel;

class ICmChannelSink : public ICmTransportSink {
 public:
  virtual void OnConnect(CmResult aReason, ICmChannel* aChannel, long aCertificateId) = 0;
};

class ICmChannel : public ICmTransport {
 public:
  virtual CmResult AsyncOpen(ICmChannelSink* aSink) = 0;
};

class ICmChannelHttpClient : public ICmChannel {
 public:
  virtual CmResult SetRequestMethod(const CCmString& aMethod) = 0;
  // Values holding CR, LF or NUL are refused, so no text can add a header.
  virtual CmResult SetRequestHeader(const CCmString& aName, const CCmString& aValue) = 0;
  virtual CmResult GetResponseStatus(long& aStatus) = 0;
};

class QVX_EXPORT CCmChannelManager {
 public:
  static CCmChannelManager* Instance();

  // 0 with a new URL (one reference, the caller's), or 30000001.
  CmResult CreateUrl(CCmHttpUrl*& aUrl, const CCmString& aText);
  // 0 with a new channel (one reference, the caller's). The flag is one of
  // the framework's channel kinds 0, 2 and 4, which all make the same
  // request channel here; any other flag is 30000001.
  CmResult CreateChannelHttpClient(ICmChannelHttpClient*& aChannel, CCmHttpUrl* aUrl, std::uint32_t aFlag = 4);

  // Tests: channels opened from now on connect with connectors made by
  // the function, given the connection kind (CM_TRANSPORT_KIND_TCP or
  // _TLS), whatever the proxy; null restores the framework's sockets. A
  // null connector fails the open.
  using ConnectorFactory = std::function<ICmConnector*(std::uint32_t aKind)>;
  static void SetConnectorFactoryForTesting(ConnectorFactory aFactory);

 private:
  CCmChannelManager() = default;
};
