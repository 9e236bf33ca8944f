/*
 * Drives HTTP request channels, the connectors beneath them, URL parsing, proxy settings and
 * stored options against peers the tests set up themselves: scripted plain and TLS servers, a
 * Python proxy and socket pairs. A channel test turns a URL into a channel, sets the method and
 * headers, opens it with a recording sink and pumps the run loop until the sink or the server
 * holds what is awaited. Results are then compared as whole lists, so a callback that came twice
 * fails as surely as one that never came. Loop, proxy, trust and connector factory are
 * process-wide state, which is why the fixtures reset them around each test and the tests without
 * a fixture tidy up after themselves.
 */
#include "outside/quorvan/cm_channel_manager.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_certificate.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/pump.h"
#include "platform/base/testing/python_peer.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"
#include "platform/base/testing/scripted_http_server.h"

namespace {

using qvx_testing::Pump;

// Records callbacks in the order they arrive instead of judging them. The tests declare it on
// their stack and hand its address to AsyncOpen, so it has to stay in scope while the loop can
// still deliver to it.
class ChannelSink : public ICmChannelSink {
 public:
  // The result is stored before onUp runs, and onUp runs only on success. Whatever onUp sends is
  // therefore sent from inside the callback, before the channel gets control back.
  void OnConnect(CmResult r, ICmChannel* c, long id) override {
    connects.push_back(r);
    certId = id;
    if (r == 0 && onUp) onUp(c);
  }
  // Lets a test act at the very moment the channel comes up; an empty function is skipped.
  std::function<void(ICmChannel*)> onUp;
  // Keeps one string per callback, so a test can check where deliveries were split as well as the
  // joined text from Body.
  void OnReceive(CCmMessageBlock& d, ICmTransport*, void*) override { pieces.push_back(d.FlattenChained()); }
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult r, ICmTransport*) override { disconnects.push_back(r); }
  std::string Body() const {
    std::string all;
    for (auto& p : pieces) all += p;
    return all;
  }
  std::vector<CmResult> connects, disconnects;
  std::vector<std::string> pieces;
  // Starts at -2 because -1 is a real answer, given when a connect fails without a certificate; a
  // sink that was never called stays distinguishable from that.
  long certId = -2;
};

// Gives each test a clean process-wide state, its own CA and direct connections.
class QuorvanNet : public ::testing::Test {
 protected:
  // The trust reset comes before the CA file is added, so the test CA is put on top of a fresh
  // state. Setting no_proxy to * keeps a proxy configured on the machine out of these tests; the
  // proxy fixture undoes this after calling here.
  void SetUp() override {
    util_reset_for_testing();
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    setenv("no_proxy", "*", 1);
  }
  // Also runs when an ASSERT has left the test early. That matters for the connector factory: the
  // one installed below captures locals of its test by reference, and it must not remain installed
  // once they are gone.
  void TearDown() override {
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    CCmConnectionManager::ResetForTesting();
    CCmChannelManager::SetConnectorFactoryForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Returns a channel whose one reference the caller must release, or null when the URL was
  // refused. It uses EXPECT because gtest's ASSERT macros can only be used in functions returning
  // void; callers check for null where they need to.
  ICmChannelHttpClient* Channel(const std::string& url) {
    CCmHttpUrl* u = nullptr;
    EXPECT_EQ(CCmChannelManager::Instance()->CreateUrl(u, url), 0u);
    if (u == nullptr) return nullptr;
    ICmChannelHttpClient* c = nullptr;
    EXPECT_EQ(CCmChannelManager::Instance()->CreateChannelHttpClient(c, u, 4), 0u);
    // The URL is given up before the channel is ever opened, so the channel may not count on the
    // caller to keep it alive.
    u->ReleaseReference();
    return c;
  }
  // Built with the fixture object, before SetUp runs, so caFile is already there when SetUp reads
  // it.
  net_testing::TestPki pki;
};

// 600 and 625 lie outside the usual HTTP status range; they must still count as an answer, with
// the body delivered and the number handed back unchanged.
TEST_F(QuorvanNet, HttpsGetToAFakeControllerGivesStatusAndBody) {
  for (long status : {200L, 600L, 625L}) {
    SCOPED_TRACE(status);
    net_testing::TlsServer controller(*pki.valid);
    std::string request;
    // The callback is given the text read so far and returns an empty string until the head is
    // complete, so the answer goes out only for a whole request.
    controller.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      request = got;
      // The length says 9 but only 3 bytes follow. The channel has to hand over abc at once and
      // stay open until def and ghi bring the total to 3 + 3 + 3 = 9.
      return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 9\r\n\r\nabc";
    };
    ICmChannelHttpClient* ch = Channel("https://localhost:" + std::to_string(controller.port) + "/tndms.smi?ticket=T");
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(ch->SetRequestMethod("GET"), 0u);
    ASSERT_EQ(ch->SetRequestHeader("X-TND-Redirection-Address", "http://mcc:443"), 0u);
    ChannelSink sink;
    ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
    // Waiting for the first piece before sending more keeps abc from merging with def, which the
    // check on pieces[0] depends on.
    ASSERT_TRUE(Pump([&] { return !sink.pieces.empty(); }));
    EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
    controller.reply = nullptr;
    controller.Send("def");
    ASSERT_TRUE(Pump([&] { return sink.pieces.size() >= 2; }));
    controller.Send("ghi");
    ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty(); }));
    EXPECT_EQ(sink.disconnects, std::vector<CmResult>{0u});
    EXPECT_EQ(sink.pieces[0], "abc");
    EXPECT_EQ(sink.Body(), "abcdefghi");
    long got = 0;
    ch->GetResponseStatus(got);
    EXPECT_EQ(got, status);
    EXPECT_EQ(request.find("GET /tndms.smi?ticket=T HTTP/1.1\r\n"), 0u);
    // The line breaks on both sides pin the header to a line of its own, so a changed name or a
    // longer value would not match.
    EXPECT_NE(request.find("\r\nX-TND-Redirection-Address: http://mcc:443\r\n"), std::string::npos);
    ch->ReleaseReference();
  }
}

// A certificate problem is reported through OnConnect, not OnDisconnect, and the reason comes with
// an id under which the certificate's text can be fetched.
TEST_F(QuorvanNet, ARefusedCertificateIsAConnectFailureWithItsId) {
  net_testing::TlsServer controller(*pki.unknownIssuer);
  ICmChannelHttpClient* ch = Channel("https://localhost:" + std::to_string(controller.port) + "/");
  ChannelSink sink;
  ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
  ASSERT_TRUE(Pump([&] { return !sink.connects.empty(); }));
  EXPECT_EQ(sink.connects, std::vector<CmResult>{12045u});
  ASSERT_EQ(sink.certId, 12045);
  // Looked up after the connect has already failed, so the text has to outlast the attempt that
  // met the certificate.
  const char* text = GetCertificate(sink.certId);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text).find("CN=localhost"), std::string::npos);
  ch->ReleaseReference();
}

// Nothing is opened here, so port 1 is never contacted; the checks concern only what the setters
// and the URL parser accept.
TEST_F(QuorvanNet, HeadersAndUrlsCannotSmuggleText) {
  ICmChannelHttpClient* ch = Channel("https://localhost:1/");
  // Written out as it stands, this value would end its own line and start a second header, X-B.
  EXPECT_NE(ch->SetRequestHeader("X-A", "v\r\nX-B: w"), 0u);
  EXPECT_NE(ch->SetRequestHeader("X-A\n", "v"), 0u);
  // The explicit length 3 is needed: built from the literal alone, the string would stop at the
  // NUL and hold just v.
  EXPECT_NE(ch->SetRequestHeader("X-A", std::string("v\0w", 3)), 0u);
  // A method with a space and a line break would supply its own target and version and so replace
  // the rest of the request line.
  EXPECT_NE(ch->SetRequestMethod("GET /x HTTP/1.0\r\n"), 0u);
  ch->ReleaseReference();
  // Accepted rows also show the defaults being filled in: no port on https gives 443, no path
  // gives /, and h?x=1 becomes host h with path /?x=1. An IPv6 host keeps its brackets. The
  // refused rows have another scheme, user information, a port above 65535, a space in the path
  // and an empty host.
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"https://mcc.example/tndms.smi?ticket=1", true, "mcc.example", 443, "/tndms.smi?ticket=1"},
      {"http://10.0.0.1:8080", true, "10.0.0.1", 8080, "/"},
      {"https://[2001:db8::1]:444/a", true, "[2001:db8::1]", 444, "/a"},
      {"https://h?x=1", true, "h", 443, "/?x=1"},
      {"ftp://h/", false, "", 0, ""},
      {"https://user:pw@h/", false, "", 0, ""},
      {"https://h:99999/", false, "", 0, ""},
      {"https://h/a b", false, "", 0, ""},
      {"https:///x", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CCmHttpUrl* u = nullptr;
    const CmResult rv = CCmChannelManager::Instance()->CreateUrl(u, c.text);
    EXPECT_EQ(rv == 0, c.ok);
    // A refused text leaves u null, so the filler host, port and path in those rows are never
    // compared.
    if (u == nullptr) continue;
    EXPECT_EQ(u->GetHost(), c.host);
    EXPECT_EQ(u->GetPort(), c.port);
    EXPECT_EQ(u->GetPath(), c.path);
    u->ReleaseReference();
  }
}

TEST_F(QuorvanNet, PostChannelBodyGrowsWithEachSend) {
  net_testing::TlsServer controller(*pki.valid);
  ICmChannelHttpClient* ch = Channel("https://localhost:" + std::to_string(controller.port) + "/mcc");
  ASSERT_EQ(ch->SetRequestMethod("POST"), 0u);
  ChannelSink sink;
  ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
  ASSERT_TRUE(Pump([&] { return !sink.connects.empty(); }));
  CCmMessageBlock one("pdu-1", 5);
  ASSERT_EQ(ch->SendData(one, nullptr), 0u);
  // The second block is not sent until the first has reached the server. This proves that a block
  // leaves when it is sent and is not held back until the body ends.
  ASSERT_TRUE(Pump([&] { return controller.read().find("pdu-1") != std::string::npos; }));
  CCmMessageBlock two("pdu-2", 5);
  ASSERT_EQ(ch->SendData(two, nullptr), 0u);
  ASSERT_TRUE(Pump([&] { return controller.read().find("pdu-2") != std::string::npos; }));
  // The server stays silent until it sees the zero-length chunk that closes a chunked body. Only
  // Disconnect causes that chunk to be written, so getting ok back shows that Disconnect ended the
  // request without dropping the answer.
  controller.reply = [](const std::string& got) {
    return got.find("\r\n0\r\n\r\n") != std::string::npos ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                                           : std::string();
  };
  ch->Disconnect(0);  // the body ends; the answer still comes
  ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty(); }));
  EXPECT_EQ(sink.Body(), "ok");
  EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
  ch->ReleaseReference();
}

// A TLS connection to port 443 through the redirect hook, with the
// certificate checked against the host that was meant.
TEST_F(QuorvanNet, TlsConnectorChecksTheHostThatWasMeant) {
  // Each row pairs the certificate the server shows with the reason the connector must report;
  // only the valid one may yield a transport.
  struct Case {
    const net_testing::KeyPair* kp;
    CmResult want;
  } cases[] = {{pki.valid.get(), 0}, {pki.expired.get(), 12037}, {pki.wrongHost.get(), 12038},
               {pki.unknownIssuer.get(), 12045}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    net_testing::TlsServer server(*c.kp);
    // Lets the connector be asked for port 443 while the server listens on whatever port it was
    // given. The address passed to AsycConnect remains the one that was meant.
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", server.port);
    ICmConnector* conn = nullptr;
    ASSERT_EQ(CCmConnectionManager::Instance()->CreateConnectionClient(0x00020008, conn), 0u);
    struct Sink : ICmAcceptorConnectorSink {
      void OnConnectIndication(CmResult r, ICmTransport* t, ICmAcceptorConnectorId*) override {
        reasons.push_back(r);
        // No reference is taken, so the transport may be used only inside this callback; that is
        // why its kind is read here and not after the pump.
        if (t) {
          std::uint32_t kind = 0;
          t->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
          kinds.push_back(kind);
        }
      }
      std::vector<CmResult> reasons;
      std::vector<std::uint32_t> kinds;
    } sink;
    CCmTimeValue timeout(15, 0);
    conn->AsycConnect(&sink, CCmInetAddr("127.0.0.1", 443), &timeout, nullptr);
    ASSERT_TRUE(Pump([&] { return !sink.reasons.empty(); }));
    // Comparing the whole list also checks that the indication came exactly once.
    EXPECT_EQ(sink.reasons, std::vector<CmResult>{c.want});
    if (c.want == 0) {
      EXPECT_EQ(sink.kinds, std::vector<std::uint32_t>{CM_TRANSPORT_KIND_TLS});
    }
    conn->ReleaseReference();
  }
}

using PlainServer = qvx_testing::ScriptedHttpServer;

// The blank line ends an HTTP head. The plain servers' reply callbacks return an empty string
// until this holds, so that they do not answer half a request.
bool HasHeadEnd(const std::string& s) { return s.find("\r\n\r\n") != std::string::npos; }

// Compares every byte of the request, so adding, reordering or respelling a default header breaks
// this test.
TEST_F(QuorvanNet, RequestsGoOutAsWrittenHere) {
  PlainServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.port);
  server.reply = [](const std::string& got) {
    return HasHeadEnd(got) ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") : std::string();
  };
  ICmChannelHttpClient* ch = Channel("http://" + host + "/tndms.smi?ticket=T");
  ASSERT_EQ(ch->SetRequestHeader("X-TND-Redirection-Address", "http://mcc:443"), 0u);
  ChannelSink sink;
  // What a caller sends on a GET once it is up adds nothing to the request.
  CmResult sent = 1;
  // sent starts at 1, so a callback that never ran would fail the later check for 0.
  sink.onUp = [&](ICmChannel* c) {
    CCmMessageBlock block("Waker", 5);
    sent = c->SendData(block, nullptr);
  };
  ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
  ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty(); }));
  EXPECT_EQ(sent, 0u);
  // No method was set, and the request goes out as GET. Host comes first, then the caller's
  // header, then the defaults.
  EXPECT_EQ(server.read,
            "GET /tndms.smi?ticket=T HTTP/1.1\r\n"
            "Host: " + host + "\r\n"
            "X-TND-Redirection-Address: http://mcc:443\r\n"
            "Accept: */*\r\n"
            "Connection: close\r\n"
            "\r\n");
  EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
  EXPECT_EQ(sink.disconnects, std::vector<CmResult>{0u});
  ch->ReleaseReference();

  // A Host the caller sets replaces ours; a POST body goes in chunks.
  server.read.clear();
  // An HTTP 204 answer has no body by definition, so the channel can finish although no
  // Content-Length is given.
  server.reply = [](const std::string& got) {
    return got.find("\r\n0\r\n\r\n") != std::string::npos ? std::string("HTTP/1.1 204 No\r\n\r\n") : std::string();
  };
  // A channel carries a single request, so the POST needs a new one.
  ch = Channel("http://" + host + "/mcc");
  ASSERT_EQ(ch->SetRequestMethod("POST"), 0u);
  ASSERT_EQ(ch->SetRequestHeader("Host", "mcc:80"), 0u);
  ChannelSink post;
  CCmMessageBlock one("pdu-1", 5), none("", 0), two("pdu-22", 6);
  // A chunk sent as the channel comes up follows the head.
  CmResult first = 1;
  post.onUp = [&](ICmChannel* c) { first = c->SendData(one, nullptr); };
  ASSERT_EQ(ch->AsyncOpen(&post), 0u);
  ASSERT_TRUE(Pump([&] { return !post.connects.empty(); }));
  ASSERT_EQ(first, 0u);
  // An empty block must be accepted yet write nothing. Framed as a chunk it would read 0 and a
  // blank line, which ends the body, and pdu-22 would fall outside the request.
  ASSERT_EQ(ch->SendData(none, nullptr), 0u);
  ASSERT_EQ(ch->SendData(two, nullptr), 0u);
  ch->Disconnect(0);
  EXPECT_NE(ch->SendData(one, nullptr), 0u);  // the body has ended
  ASSERT_TRUE(Pump([&] { return !post.disconnects.empty(); }));
  // Each block becomes one chunk headed by its size, 5 for pdu-1 and 6 for pdu-22, and Disconnect
  // adds the closing 0. The caller's Host stands in place of the default, not beside it.
  EXPECT_EQ(server.read,
            "POST /mcc HTTP/1.1\r\n"
            "Host: mcc:80\r\n"
            "Accept: */*\r\n"
            "Connection: close\r\n"
            "Content-Type: application/octet-stream\r\n"
            "Transfer-Encoding: chunked\r\n"
            "\r\n"
            "5\r\npdu-1\r\n"
            "6\r\npdu-22\r\n"
            "0\r\n\r\n");
  EXPECT_EQ(post.disconnects, std::vector<CmResult>{0u});
  long status = 0;
  ch->GetResponseStatus(status);
  EXPECT_EQ(status, 204);
  ch->ReleaseReference();
}

TEST_F(QuorvanNet, AnswersAreReadWithinBounds) {
  // In the length row the five bytes of EXTRA after the declared 3 must not reach the sink. In the
  // row cut short, 3 of 10 bytes are still delivered before the failure, so a caller can hold part
  // of a body when the error arrives.
  struct Case {
    const char* name;
    std::string answer;  // then the server closes
    CmResult end;
    const char* body;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcEXTRA", 0, "abc"},
      {"chunked", "HTTP/1.1 600 Full\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 0, "abcde"},
      {"to the end", "HTTP/1.0 200 OK\r\n\r\nto the end", 0, "to the end"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", CM_ERROR_HTTP_BAD_RESPONSE, "abc"},
      {"long header", "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x') + "\r\n\r\n", CM_ERROR_HTTP_BAD_RESPONSE, ""},
      {"long body", "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n", CM_ERROR_HTTP_BAD_RESPONSE, ""},
      {"not http", "SSH-2.0-x\r\n\r\n", CM_ERROR_HTTP_BAD_RESPONSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainServer server;
    server.reply = [&](const std::string& got) { return HasHeadEnd(got) ? c.answer : std::string(); };
    ICmChannelHttpClient* ch = Channel("http://127.0.0.1:" + std::to_string(server.port) + "/");
    ASSERT_EQ(ch->SetRequestMethod("GET"), 0u);  // chosen first: the head goes out as it connects
    ChannelSink sink;
    ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
    ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty(); }));
    // The extra turns give a late second OnDisconnect or surplus body bytes the chance to show up
    // before the lists are compared.
    for (int i = 0; i < 20; ++i) platform::RunLoop::Current().RunUntilIdle();
    // Even a malformed answer leaves the connect a success, since the connection itself was made;
    // the failure comes as the reason of OnDisconnect.
    EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
    EXPECT_EQ(sink.disconnects, std::vector<CmResult>{c.end});
    EXPECT_EQ(sink.Body(), c.body);
    ch->ReleaseReference();
  }
}

TEST_F(QuorvanNet, NoConnectionIsAConnectFailure) {
  // A bound socket that does not listen refuses.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the kernel for any free one, and getsockname reads back which it chose.
  // The socket stays open until the end so that the port remains taken and nothing else can start
  // listening there.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ICmChannelHttpClient* ch = Channel("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
  ChannelSink sink;
  ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
  EXPECT_NE(ch->AsyncOpen(&sink), 0u);  // one request per channel
  ASSERT_TRUE(Pump([&] { return !sink.connects.empty(); }));
  // A channel that never came up ends with its OnConnect failure alone; no OnDisconnect follows.
  // Code that waits only for OnDisconnect would wait in vain.
  EXPECT_EQ(sink.connects, std::vector<CmResult>{CM_ERROR_NETWORK_CONNECT_ERROR});
  // -1 means that no certificate was involved.
  EXPECT_EQ(sink.certId, -1);
  EXPECT_TRUE(sink.disconnects.empty());
  ch->ReleaseReference();
  ::close(s);
}

// An HTTP proxy on loopback, in Python: CONNECT opens a tunnel, a request
// naming a whole http URL is passed on; each request head's first line
// and its Proxy-Authorization go to the log file. Without the expected
// authorization it answers 407.
const char kProxyStub[] = R"PY(
import socket, sys, threading
log, auth = sys.argv[1], sys.argv[2]
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.bind(("127.0.0.1", 0))
srv.listen(8)
print(srv.getsockname()[1], flush=True)

def pipe(a, b):
    try:
        while True:
            d = a.recv(65536)
            if not d:
                break
            b.sendall(d)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def serve(c):
    head = b""
    while b"\r\n\r\n" not in head:
        d = c.recv(1)
        if not d:
            return
        head += d
    lines = head.decode("latin-1").split("\r\n")
    got = ""
    for l in lines[1:]:
        if l.lower().startswith("proxy-authorization:"):
            got = l.split(":", 1)[1].strip()
    with open(log, "a") as f:
        f.write(lines[0] + "|" + got + "\n")
    if got != auth:
        c.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n")
        c.close()
        return
    method, target, _ = lines[0].split(" ")
    if method == "CONNECT":
        host, port = target.rsplit(":", 1)
        up = socket.create_connection((host, int(port)))
        c.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    else:
        rest = target[len("http://"):]
        hostport, path = rest.split("/", 1)
        host, port = hostport.rsplit(":", 1)
        up = socket.create_connection((host, int(port)))
        kept = [l for l in lines[1:] if l and not l.lower().startswith("proxy-")]
        up.sendall((method + " /" + path + " HTTP/1.1\r\n" + "\r\n".join(kept) + "\r\n\r\n").encode("latin-1"))
    threading.Thread(target=pipe, args=(c, up), daemon=True).start()
    threading.Thread(target=pipe, args=(up, c), daemon=True).start()

while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)PY";

// Same set-up, but with the proxy bypass lifted and a log file in which the Python stub notes what
// it was asked.
class QuorvanThroughProxy : public QuorvanNet {
 protected:
  // The base SetUp sets no_proxy, so it must run before the variable is removed. The process id
  // keeps the logs of test processes running side by side apart, and a leftover file is deleted
  // because the stub only appends.
  void SetUp() override {
    QuorvanNet::SetUp();
    unsetenv("no_proxy");
    const char* tmp = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    log = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvx-proxy-log-" + std::to_string(getpid());
    ::unlink(log.c_str());
  }
  void TearDown() override {
    ::unlink(log.c_str());
    QuorvanNet::TearDown();
  }
  // Reads the whole file anew at each call; when no request has been logged there is no file and
  // the result is empty.
  std::string Log() const {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string log;
};

// The proxy set through the framework carries its requests: HTTPS through
// the proxy's tunnel (the server's certificate still checked against the
// host that was meant), plain HTTP as a request naming the whole URL; the
// credentials go to the proxy only.
TEST_F(QuorvanThroughProxy, RequestsGoThroughTheProxySetHere) {
  const std::string basic = "Basic dXNlcjpzZWNyZXQ=";  // user:secret
  // The stub takes the log path as its first argument and the exact authorization it accepts as
  // its second.
  qvx_testing::PythonPeer proxy(kProxyStub, {log, basic});
  ASSERT_NE(proxy.port, 0);
  ASSERT_EQ(SetProxyList("", "127.0.0.1:" + std::to_string(proxy.port)), 0);
  ASSERT_EQ(SetProxyUsernameAndPassword("user", "secret"), 0);

  net_testing::TlsServer controller(*pki.valid);
  std::string request;
  controller.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    request = got;
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
  };
  ICmChannelHttpClient* ch = Channel("https://localhost:" + std::to_string(controller.port) + "/tndms.smi?ticket=T");
  ASSERT_NE(ch, nullptr);
  ASSERT_EQ(ch->SetRequestMethod("GET"), 0u);
  ChannelSink sink;
  ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
  // The wait also ends on a failed connect, because such a channel never reports OnDisconnect and
  // the pump would otherwise run on for nothing.
  ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty() || (!sink.connects.empty() && sink.connects[0] != 0); }));
  EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
  EXPECT_EQ(sink.Body(), "abc");
  EXPECT_EQ(request.find("GET /tndms.smi?ticket=T HTTP/1.1\r\n"), 0u);
  // The credentials belong in the CONNECT request; what travels inside the tunnel to the server
  // must not repeat them.
  EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos);
  ch->ReleaseReference();
  // The log holds exactly one line, so the credentials went along with the first CONNECT and not
  // only after a 407.
  EXPECT_EQ(Log(), "CONNECT localhost:" + std::to_string(controller.port) + " HTTP/1.1|" + basic + "\n");

  ::unlink(log.c_str());
  // The stub opens its log for each request, so after the unlink the next request starts a new
  // file and Log shows that one alone.
  PlainServer plain;
  plain.reply = [](const std::string& got) {
    return HasHeadEnd(got) ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") : std::string();
  };
  ICmChannelHttpClient* hc = Channel("http://127.0.0.1:" + std::to_string(plain.port) + "/tndsa.smi?ticket=T");
  ASSERT_NE(hc, nullptr);
  ASSERT_EQ(hc->SetRequestMethod("GET"), 0u);
  ChannelSink plainSink;
  ASSERT_EQ(hc->AsyncOpen(&plainSink), 0u);
  ASSERT_TRUE(Pump([&] { return !plainSink.disconnects.empty() || (!plainSink.connects.empty() && plainSink.connects[0] != 0); }));
  EXPECT_EQ(plainSink.connects, std::vector<CmResult>{0u});
  EXPECT_EQ(plainSink.Body(), "ok");
  hc->ReleaseReference();
  EXPECT_EQ(Log(), "GET http://127.0.0.1:" + std::to_string(plain.port) + "/tndsa.smi?ticket=T HTTP/1.1|" + basic + "\n");
  // The stub cuts the whole URL down to its path before passing the request on, so the server sees
  // an ordinary request line.
  EXPECT_EQ(plain.read.find("GET /tndsa.smi?ticket=T HTTP/1.1\r\n"), 0u);
  EXPECT_EQ(plain.read.find("Proxy-Authorization"), std::string::npos);

  // Refused credentials end the HTTPS connect with their own code.
  ASSERT_EQ(SetProxyUsernameAndPassword("user", "wrong"), 0);
  // The wrong password encodes to a different authorization, so the stub answers CONNECT with 407
  // and no tunnel to the server is opened.
  ICmChannelHttpClient* refused = Channel("https://localhost:" + std::to_string(controller.port) + "/x");
  ASSERT_NE(refused, nullptr);
  ChannelSink refusedSink;
  ASSERT_EQ(refused->AsyncOpen(&refusedSink), 0u);
  ASSERT_TRUE(Pump([&] { return !refusedSink.connects.empty(); }));
  EXPECT_EQ(refusedSink.connects, std::vector<CmResult>{platform::net::kProxyAuthRefused});
  refused->ReleaseReference();
}

// Checks only that every setting is accepted. The gateway mark is set and taken back, so it leaves
// no count behind for other tests.
TEST(QuorvanProxy, ListAndCredentialsReachTheNetworkLayer) {
  EXPECT_FALSE(IsAuthDialogPopup());
  EXPECT_EQ(InitProxy(1), 0);
  EXPECT_EQ(SetProxyList("mcc.example", "proxy.example:3128;other:8080"), 0);
  EXPECT_EQ(SetProxyUsernameAndPassword("user", "secret"), 0);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 1), 0);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 0), 0);
  // There is no fixture here to clear the proxy, and later tests in the process would otherwise
  // inherit it.
  platform::net::ResetProxyForTesting();
}

// Gateway marks are counted per host: a host stays marked until every
// mark is taken back, and one owner's marks go together.
TEST(QuorvanProxy, GatewayHostMarksAreCountedAndTakenBack) {
  // Marks are process-wide, so the checks count from whatever is there already instead of from
  // zero.
  const std::size_t before = SPAHostCountForTesting();
  EXPECT_EQ(SetSPAHostFlag("gw.example", 1), 0);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 1), 0);
  EXPECT_EQ(SPAHostCountForTesting(), before + 1);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 0), 0);
  EXPECT_EQ(SPAHostCountForTesting(), before + 1);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 0), 0);
  EXPECT_EQ(SetSPAHostFlag("gw.example", 0), 0);  // none left: nothing to take
  EXPECT_EQ(SPAHostCountForTesting(), before);
  {
    // Three marks on two hosts raise the count by 2. Clear must then take back gw1.example twice;
    // taking back one mark per host would leave it marked.
    CCmSPAHostFlags owner;
    owner.Flag("gw1.example");
    owner.Flag("gw2.example");
    owner.Flag("gw1.example");
    EXPECT_EQ(SPAHostCountForTesting(), before + 2);
    owner.Clear();
    EXPECT_EQ(SPAHostCountForTesting(), before);
    // The owner can be used again after Clear. This mark is deliberately not cleared: the check
    // after the block shows that the destructor takes it back.
    owner.Flag("gw1.example");
    EXPECT_EQ(SPAHostCountForTesting(), before + 1);
  }
  EXPECT_EQ(SPAHostCountForTesting(), before);
}

}  // namespace

namespace {

// A host name goes to the resolver on a thread of its own; the loop stays free.
TEST(QuorvanConnector, ANameIsResolvedOffTheLoopThread) {
  const int l = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(l, 1);
  // No accept is ever called. The kernel completes the handshake for a listening socket on its
  // own, which is enough for the connector to succeed.
  socklen_t len = sizeof a;
  getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  ICmConnector* conn = nullptr;
  ASSERT_EQ(CCmConnectionManager::Instance()->CreateConnectionClient(0x00020001, conn), 0u);
  // The smart pointer keeps a reference of its own, so the transport outlives the callback and its
  // addresses can be read afterwards.
  struct Sink : ICmAcceptorConnectorSink {
    void OnConnectIndication(CmResult r, ICmTransport* t, ICmAcceptorConnectorId*) override {
      reasons.push_back(r);
      transport = t;
    }
    std::vector<CmResult> reasons;
    CCmComAutoPtr<ICmTransport> transport;
  } sink;
  CCmInetAddr byName;
  // Set answers 0 for a name it has not looked up; IsResolved tells whether there is an address
  // yet.
  ASSERT_EQ(byName.Set("localhost", ntohs(a.sin_port)), 0);
  EXPECT_FALSE(byName.IsResolved());
  conn->AsycConnect(&sink, byName, nullptr, nullptr);
  // Checked before the loop has turned: AsycConnect must return without calling the sink, even for
  // a name that resolves quickly.
  EXPECT_TRUE(sink.reasons.empty());
  ASSERT_TRUE(Pump([&] { return !sink.reasons.empty(); }));
  EXPECT_EQ(sink.reasons, std::vector<CmResult>{0u});
  ASSERT_TRUE(sink.transport);
  CCmInetAddr local, peer;
  ASSERT_EQ(sink.transport->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &local), 0u);
  ASSERT_EQ(sink.transport->GetOption(CM_OPT_TRANSPORT_PEER_ADDR, &peer), 0u);
  EXPECT_EQ(peer.GetPort(), ntohs(a.sin_port));
  EXPECT_NE(local.GetPort(), peer.GetPort());
  EXPECT_EQ(local.GetIpDisplayName(), "127.0.0.1");
  // Dropped by hand because the sink would otherwise let go of it only at the end of the function,
  // after the loop has been reset.
  sink.transport = nullptr;
  conn->ReleaseReference();
  ::close(l);
  platform::RunLoop::ResetForTesting();
}

// The connector is cancelled and released while the lookup may still be running on its own thread,
// so a late result has to cope with both the caller's reference and its interest being gone.
TEST(QuorvanConnector, CancellingWhileTheNameResolvesTellsNothing) {
  ICmConnector* conn = nullptr;
  ASSERT_EQ(CCmConnectionManager::Instance()->CreateConnectionClient(0x00020001, conn), 0u);
  struct Sink : ICmAcceptorConnectorSink {
    void OnConnectIndication(CmResult r, ICmTransport*, ICmAcceptorConnectorId*) override { reasons.push_back(r); }
    std::vector<CmResult> reasons;
  } sink;
  CCmInetAddr byName;
  byName.Set("localhost", 9);
  conn->AsycConnect(&sink, byName, nullptr, nullptr);
  conn->CancelConnect(0);
  conn->ReleaseReference();
  // Silence cannot be waited for, so the loop is turned many times to let a late lookup result
  // arrive and be dropped.
  for (int i = 0; i < 2000; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(sink.reasons.empty());
  platform::RunLoop::ResetForTesting();
}

}  // namespace

namespace {

TEST(QuorvanUrl, HostAndPortCanBeReplacedButNotWithAnythingElse) {
  CCmHttpUrl* u = nullptr;
  ASSERT_EQ(CCmChannelManager::Instance()->CreateUrl(u, "http://10.0.0.1:554/x?y=1"), 0u);
  EXPECT_EQ(u->GetHostName(), "10.0.0.1");
  EXPECT_EQ(u->GetAsciiSpec(), "http://10.0.0.1:554/x?y=1");
  // A name without a port keeps the port that was there, here 554; path and query are never
  // touched.
  u->SetNameAndPort("10.9.9.9");
  EXPECT_EQ(u->GetAsciiSpec(), "http://10.9.9.9:554/x?y=1");
  u->SetNameAndPort("gw.example:8443");
  EXPECT_EQ(u->GetAsciiSpec(), "http://gw.example:8443/x?y=1");
  // Each of these is empty or would spill into another part of the URL or onto a new line. The
  // setter's result is not looked at here, so a refusal is visible only in the spec staying at the
  // last accepted host and port.
  for (const char* bad : {"", "a b", "h/evil", "h?q", "u@h", "h\r\nX: 1"}) {
    SCOPED_TRACE(bad);
    u->SetNameAndPort(bad);
    EXPECT_EQ(u->GetAsciiSpec(), "http://gw.example:8443/x?y=1");
  }
  u->ReleaseReference();
}

TEST(QuorvanChannel, OnlyTheFrameworksChannelFlagsMakeAChannel) {
  CCmHttpUrl* u = nullptr;
  ASSERT_EQ(CCmChannelManager::Instance()->CreateUrl(u, "https://127.0.0.1:1/"), 0u);
  for (std::uint32_t flag : {0u, 2u, 4u}) {
    ICmChannelHttpClient* c = nullptr;
    EXPECT_EQ(CCmChannelManager::Instance()->CreateChannelHttpClient(c, u, flag), 0u);
    ASSERT_NE(c, nullptr);
    std::uint32_t kind = 0;
    // The kind is known before the channel is opened. For an https URL it has a bit within the
    // 0xCC mask and neither the plain TCP nor the UDP bit, so callers can tell the kinds apart by
    // masking.
    EXPECT_EQ(c->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind), 0u);
    EXPECT_NE(kind & CM_TRANSPORT_KINDS_TLS, 0u);
    EXPECT_EQ(kind & (CM_TRANSPORT_KIND_TCP | CM_TRANSPORT_KIND_UDP), 0u);
    CCmInetAddr a;
    EXPECT_NE(c->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &a), 0u);  // not connected
    c->ReleaseReference();
  }
  for (std::uint32_t flag : {1u, 3u, 5u, 8u}) {
    // Starts as a non-null pointer that is never followed, so finding null afterwards proves that
    // the refused call cleared it. Flag 5 is refused although 4 is accepted.
    ICmChannelHttpClient* c = reinterpret_cast<ICmChannelHttpClient*>(1);
    EXPECT_EQ(CCmChannelManager::Instance()->CreateChannelHttpClient(c, u, flag), 30000001u);
    EXPECT_EQ(c, nullptr);
  }
  u->ReleaseReference();
}

TEST(QuorvanChannel, StoredOptionsComeBackAsSet) {
  CCmHttpUrl* u = nullptr;
  ASSERT_EQ(CCmChannelManager::Instance()->CreateUrl(u, "http://127.0.0.1:1/"), 0u);
  ICmChannelHttpClient* c = nullptr;
  ASSERT_EQ(CCmChannelManager::Instance()->CreateChannelHttpClient(c, u, 4), 0u);
  u->ReleaseReference();
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0);
  // The transport takes over fds[0]; the test closes only the other end.
  ICmTransport* t = CreateSocketTransportForFd(fds[0], CM_TRANSPORT_KIND_UDP);
  // The test takes its own reference before using the transport and gives it back at the end.
  t->AddReference();
  // A request channel and a socket transport must treat these options alike, so both go through
  // the same checks by way of their common base.
  for (ICmTransport* x : {static_cast<ICmTransport*>(c), t}) {
    std::uint32_t got = 0;
    EXPECT_EQ(x->GetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &got), 30000001u);  // not set yet
    std::uint32_t big = 1048576;
    EXPECT_EQ(x->SetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &big), 0u);
    EXPECT_EQ(x->GetOption(CM_OPT_TRANSPORT_RCV_BUF_LEN, &got), 0u);
    EXPECT_EQ(got, 1048576u);
    std::uint8_t on = 1, off = 0;
    EXPECT_EQ(x->SetOption(CM_OPT_TRANSPORT_TUNNEL_311, &on), 0u);
    EXPECT_EQ(x->SetOption(CM_OPT_TRANSPORT_TUNNEL_315, &off), 0u);
    // Starts at 9, so reading 1 and then 0 shows that the value was written each time, including
    // an option stored as 0.
    std::uint8_t b = 9;
    EXPECT_EQ(x->GetOption(CM_OPT_TRANSPORT_TUNNEL_311, &b), 0u);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(x->GetOption(CM_OPT_TRANSPORT_TUNNEL_315, &b), 0u);
    EXPECT_EQ(b, 0);
    // Each option remembers on its own whether it was set. In CmStoredTransportOptions the marks
    // are now 1 for 132, 2 for 311 and 8 for 315, together 11; the mark 4 for 312 is missing, so
    // it is refused.
    EXPECT_EQ(x->GetOption(CM_OPT_TRANSPORT_TUNNEL_312, &b), 30000001u);
    EXPECT_EQ(x->SetOption(999, &on), 30000001u);
    // A null value gets its own code, different from the one for an unknown id.
    EXPECT_EQ(x->SetOption(CM_OPT_TRANSPORT_TUNNEL_312, nullptr), 30000005u);
  }
  std::uint32_t kind = 0;
  EXPECT_EQ(t->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind), 0u);
  EXPECT_EQ(kind, 0x02u);  // bit 1: UDP
  EXPECT_EQ(c->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind), 0u);
  EXPECT_EQ(kind, 0x01u);  // bit 0: plain TCP
  t->ReleaseReference();
  c->ReleaseReference();
  ::close(fds[1]);
}

}  // namespace

namespace {

TEST_F(QuorvanNet, AHeadWhoseMethodComesLateLeavesWithTheFirstBlockAndACallerFramedBodyGoesUnchunked) {
  PlainServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.port);
  ICmChannelHttpClient* ch = Channel("http://" + host + "/tunnel");
  ChannelSink post;
  CmResult first = 1, second = 1;
  CCmMessageBlock line("id\r\n", 4), request("abc", 3);
  // With no method chosen before the open, the head is held back when the connection comes up, so
  // method and headers can still be set here. The first SendData then releases the head and its
  // block together.
  post.onUp = [&](ICmChannel*) {
    EXPECT_TRUE(server.read.empty());
    ch->SetRequestMethod("POST");
    ch->SetRequestHeader("Accept", "x/y");
    // A length given by the caller turns chunking off: the blocks follow the head as raw bytes,
    // and the name keeps the caller's spelling. The Connection and Content-Type lines of the
    // earlier POST are absent as well.
    ch->SetRequestHeader("Content-length", "6720000");
    first = ch->SendData(line, nullptr);
  };
  ASSERT_EQ(ch->AsyncOpen(&post), 0u);
  ASSERT_TRUE(Pump([&] { return !post.connects.empty(); }));
  ASSERT_EQ(first, 0u);
  second = ch->SendData(request, nullptr);
  ASSERT_EQ(second, 0u);
  const std::string expected = "POST /tunnel HTTP/1.1\r\nHost: " + host +
                               "\r\nAccept: x/y\r\nContent-length: 6720000\r\n\r\n"
                               "id\r\nabc";
  // Only 7 of the 6720000 announced body bytes are ever sent, so the request never completes and
  // the wait goes by the number of bytes expected.
  ASSERT_TRUE(Pump([&] { return server.read.size() >= expected.size(); }));
  EXPECT_EQ(server.read, expected);
  ch->Disconnect(0);
  ch->ReleaseReference();
}

}  // namespace

namespace {

// Connects at once, on the loop, to one end of a socket pair; the test
// keeps the other end as the server's.
class PairConnector final : public ICmConnector {
 public:
  explicit PairConnector(int aFd) : fd_(aFd) {}
  std::uint32_t AddReference() override { return ++refs_; }
  // Deletes the object at zero, so it has to live on the heap. The count is copied first because
  // the member is gone after the delete.
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  // Posting a task keeps the promise that the indication does not come from within this call. The
  // extra reference keeps the connector alive until the task has run, even if its owner lets go
  // earlier, and the task gives it back.
  void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {
    sink_ = aSink;
    AddReference();
    platform::RunLoop::Current().PostTask([this] {
      // The sink is cleared before it is called, so a connector that has reported cannot do so
      // again. After CancelConnect it is already null, and the task merely drops its reference.
      ICmAcceptorConnectorSink* sink = sink_;
      sink_ = nullptr;
      if (sink != nullptr) sink->OnConnectIndication(0, CreateSocketTransportForFd(fd_, CM_TRANSPORT_KIND_TCP), this);
      ReleaseReference();
    });
  }
  void CancelConnect(CmResult) override { sink_ = nullptr; }

 private:
  // Starts at 0, so the object belongs to nobody until the receiver adds the first reference.
  std::uint32_t refs_ = 0;
  int fd_;
  ICmAcceptorConnectorSink* sink_ = nullptr;
};

// A test's connectors carry every channel, plain or TLS, with or without a
// proxy: the request reaches the test's end as the channel writes it, and
// the answer comes back through the channel's reader. A factory that makes
// none fails the open; a null factory brings the sockets back.
TEST_F(QuorvanNet, AConnectorFactoryForTestingCarriesEveryChannel) {
  // Through a proxy, plain http names the whole URL in its request line, while https keeps the
  // bare path. The factory is asked for the TLS kind in both https rows, and the request still
  // arrives as readable text because the pair carries no encryption.
  struct Row {
    const char* url;
    bool proxy;
    std::uint32_t kind;
    const char* requestLine;
  };
  const Row rows[] = {
      {"http://10.1.2.3/a?b=1", false, CM_TRANSPORT_KIND_TCP, "GET /a?b=1 HTTP/1.1\r\n"},
      {"https://10.1.2.3/a", false, CM_TRANSPORT_KIND_TLS, "GET /a HTTP/1.1\r\n"},
      {"http://10.1.2.3:8080/a", true, CM_TRANSPORT_KIND_TCP, "GET http://10.1.2.3:8080/a HTTP/1.1\r\n"},
      {"https://10.1.2.3/a", true, CM_TRANSPORT_KIND_TLS, "GET /a HTTP/1.1\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    if (row.proxy) {
      unsetenv("no_proxy");
      // Nothing needs to listen at this address, since the pair carries the bytes; it only makes
      // the channel write its request as it would for a proxy.
      platform::net::SetProxy("http://127.0.0.1:9");
    } else {
      setenv("no_proxy", "*", 1);
      platform::net::ResetProxyForTesting();
    }
    int fds[2];
    // The non-blocking ends matter: the test reads its end inside the pump on the loop's own
    // thread, and a blocking read would stop the channel from ever writing.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    std::vector<std::uint32_t> kinds;
    // Captures this round's locals by reference and is replaced in the next round, so each channel
    // has to be finished with before its round ends.
    CCmChannelManager::SetConnectorFactoryForTesting([&](std::uint32_t aKind) -> ICmConnector* {
      kinds.push_back(aKind);
      return new PairConnector(fds[0]);
    });
    ICmChannelHttpClient* ch = Channel(row.url);
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(ch->SetRequestMethod("GET"), 0u);
    ChannelSink sink;
    ASSERT_EQ(ch->AsyncOpen(&sink), 0u);
    std::string request;
    ASSERT_TRUE(Pump([&] {
      char buf[1024];
      ssize_t n;
      while ((n = ::read(fds[1], buf, sizeof buf)) > 0) request.append(buf, static_cast<std::size_t>(n));
      return request.find("\r\n\r\n") != std::string::npos;
    }));
    // One entry means that the factory was asked exactly once for the channel, with the kind
    // matching the URL's scheme.
    EXPECT_EQ(kinds, std::vector<std::uint32_t>{row.kind});
    // A match searched from position 0 only, which makes it a test for the beginning of the
    // request.
    EXPECT_EQ(request.rfind(row.requestLine, 0), 0u) << request;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    ASSERT_EQ(::write(fds[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ASSERT_TRUE(Pump([&] { return !sink.disconnects.empty(); }));
    EXPECT_EQ(sink.connects, std::vector<CmResult>{0u});
    EXPECT_EQ(sink.disconnects, std::vector<CmResult>{0u});
    EXPECT_EQ(sink.Body(), "ok");
    long status = 0;
    EXPECT_EQ(ch->GetResponseStatus(status), 0u);
    EXPECT_EQ(status, 200);
    ch->ReleaseReference();
    ::close(fds[1]);
  }

  // The channel can still be created; the missing connector shows only as the direct result of
  // AsyncOpen.
  CCmChannelManager::SetConnectorFactoryForTesting([](std::uint32_t) -> ICmConnector* { return nullptr; });
  ICmChannelHttpClient* none = Channel("http://10.1.2.3/");
  ASSERT_NE(none, nullptr);
  ChannelSink noneSink;
  EXPECT_EQ(none->AsyncOpen(&noneSink), 30000001u);
  none->ReleaseReference();

  // Without the factory the framework's own sockets connect again: to a
  // closed loopback port, which refuses.
  CCmChannelManager::SetConnectorFactoryForTesting(nullptr);
  // The last row left a proxy set and no_proxy removed. Both are undone so that the next channel
  // connects straight to the loopback port.
  setenv("no_proxy", "*", 1);
  platform::net::ResetProxyForTesting();
  // Bound but never listening, so connections are refused while the port stays reserved until the
  // close at the end.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ICmChannelHttpClient* real = Channel("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
  ASSERT_NE(real, nullptr);
  ChannelSink realSink;
  ASSERT_EQ(real->AsyncOpen(&realSink), 0u);
  ASSERT_TRUE(Pump([&] { return !realSink.connects.empty(); }));
  EXPECT_NE(realSink.connects[0], 0u);
  real->ReleaseReference();
  ::close(probe);
}

}  // namespace
