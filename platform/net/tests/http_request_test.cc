#include "platform/base/testing/pump.h"
#include "platform/net/http_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using platform::net::HttpRequest;

class Recorder : public HttpRequest::Sink {
 public:
  void OnStatus(long s) override { statuses.push_back(s); }
  void OnBody(const std::uint8_t* d, std::size_t n) override { pieces.emplace_back(reinterpret_cast<const char*>(d), n); }
  void OnDone(std::uint32_t r, long s) override {
    results.push_back(r);
    doneStatus = s;
  }
  std::string Body() const {
    std::string all;
    for (const auto& p : pieces) all += p;
    return all;
  }
  std::vector<long> statuses;
  std::vector<std::string> pieces;
  std::vector<std::uint32_t> results;
  long doneStatus = -1;
};

using qvx_testing::Pump;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    // Loopback never goes through a proxy of the environment.
    platform::net::SetProxy("");
    setenv("no_proxy", "*", 1);
  }
  void TearDown() override {
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }
  std::string Url(const net_testing::TlsServer& s, const char* path) {
    return "https://localhost:" + std::to_string(s.port) + path;
  }
  net_testing::TestPki pki;
};

TEST_F(HttpTest, GetGivesStatusAndBodyInOrder) {
  for (long status : {200L, 600L, 625L}) {
    SCOPED_TRACE(status);
    net_testing::TlsServer controller(*pki.valid);
    const std::string body = "first piece|second piece|third";
    controller.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos || got.find("GET /ticket?x=1 HTTP/1.1\r\n") != 0) return std::string();
      return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\nfirst piece|";
    };
    Recorder r;
    auto req = HttpRequest::Get(Url(controller, "/ticket?x=1"), &r);
    ASSERT_TRUE(req);
    ASSERT_TRUE(Pump([&] { return !r.pieces.empty(); }));
    controller.reply = nullptr;
    controller.Send("second piece|");
    ASSERT_TRUE(Pump([&] { return r.pieces.size() >= 2; }));
    controller.Send("third");
    ASSERT_TRUE(Pump([&] { return !r.results.empty(); }));
    EXPECT_EQ(r.statuses, std::vector<long>{status});
    EXPECT_EQ(r.results, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(r.doneStatus, status);
    EXPECT_EQ(r.pieces.front(), "first piece|");
    EXPECT_EQ(r.Body(), body);
  }
}

TEST_F(HttpTest, BadCertificatesEndTheRequestWithTheirCodes) {
  struct Case {
    const net_testing::KeyPair* kp;
    std::uint32_t want;
  };
  // The host only in the subject's common name, without subjectAltName.
  const auto cnOnly = net_testing::Make("localhost", pki.ca.get(), -3600, 86400, nullptr, false);
  const Case cases[] = {{pki.expired.get(), 12037},
                        {pki.wrongHost.get(), 12038},
                        {cnOnly.get(), 12038},
                        {pki.unknownIssuer.get(), 12045}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    net_testing::TlsServer controller(*c.kp);
    Recorder r;
    auto req = HttpRequest::Get(Url(controller, "/"), &r);
    ASSERT_TRUE(Pump([&] { return !r.results.empty(); }));
    EXPECT_EQ(r.results, std::vector<std::uint32_t>{c.want});
    EXPECT_TRUE(r.pieces.empty());
  }
}

TEST_F(HttpTest, PostBodyGrowsAsTheCallerSends) {
  net_testing::TlsServer controller(*pki.valid);
  Recorder r;
  auto req = HttpRequest::Post(Url(controller, "/mcc"), "application/octet-stream", &r);
  ASSERT_TRUE(req);
  ASSERT_TRUE(Pump([&] { return controller.read().find("\r\n\r\n") != std::string::npos; }));
  EXPECT_EQ(controller.read().find("POST /mcc HTTP/1.1\r\n"), 0u);
  EXPECT_NE(controller.read().find("Transfer-Encoding: chunked\r\n"), std::string::npos);
  req->AppendBody(reinterpret_cast<const std::uint8_t*>("abc"), 3);
  ASSERT_TRUE(Pump([&] { return controller.read().find("3\r\nabc\r\n") != std::string::npos; }));
  req->AppendBody(reinterpret_cast<const std::uint8_t*>("defgh"), 5);
  ASSERT_TRUE(Pump([&] { return controller.read().find("5\r\ndefgh\r\n") != std::string::npos; }));
  EXPECT_TRUE(r.results.empty());
  controller.reply = [](const std::string& got) {
    return got.find("\r\n0\r\n\r\n") != std::string::npos ? std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                                           : std::string();
  };
  req->FinishBody();
  ASSERT_TRUE(Pump([&] { return !r.results.empty(); }));
  EXPECT_EQ(r.results, std::vector<std::uint32_t>{0u});
  EXPECT_EQ(r.Body(), "ok");
  EXPECT_LT(controller.read().find("abc"), controller.read().find("defgh"));
}

// Each answer is sent whole and the connection closed, so a reader that
// takes the end of the connection for the end of the body sees success.
TEST_F(HttpTest, LengthsThatDoNotParseOrDisagreeAreNoAnswer) {
  struct Case {
    const char* name;
    std::string answer;
    std::uint32_t want;
    std::string body;
  } cases[] = {
      {"one length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", 0, "abc"},
      {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3, 3\r\n\r\nabc", 0,
       "abc"},
      {"past 64 bits, short body",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc", platform::net::kHttpFailed, ""},
      {"past 63 bits", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nabc",
       platform::net::kHttpFailed, ""},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde",
       platform::net::kHttpFailed, ""},
      {"two lengths in one header", "HTTP/1.1 200 OK\r\nContent-Length: 5, 3\r\n\r\nabcde",
       platform::net::kHttpFailed, ""},
      {"no digits", "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\nabc", platform::net::kHttpFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer server(*pki.valid);
    server.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return c.answer;
    };
    Recorder r;
    auto req = HttpRequest::Get(Url(server, "/"), &r);
    ASSERT_TRUE(Pump([&] {
      if (!server.conns.empty() && server.conns.back()->read.find("\r\n\r\n") != std::string::npos)
        server.CloseAll();
      return !r.results.empty();
    }));
    EXPECT_EQ(r.results, std::vector<std::uint32_t>{c.want});
    if (c.want == 0) {
      EXPECT_EQ(r.Body(), c.body);
    }
  }
}

TEST_F(HttpTest, BodyLimitRefusesAnnouncedAndReceivedBytes) {
  struct Case {
    const char* name;
    std::string answer;
    std::uint32_t want;
  } cases[] = {
      {"announced within", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n12345678", 0},
      {"announced past", "HTTP/1.1 200 OK\r\nContent-Length: 2300000000\r\n\r\n12345678",
       platform::net::kHttpTooLarge},
      {"to the close, within", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n12345678", 0},
      {"to the close, past", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n123456789", platform::net::kHttpTooLarge},
      {"chunks past", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n4\r\n6789\r\n0\r\n\r\n",
       platform::net::kHttpTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer server(*pki.valid);
    server.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return c.answer;
    };
    Recorder r;
    platform::net::HttpGetOptions options;
    options.maxBodyBytes = 8;
    auto req = HttpRequest::Get(Url(server, "/"), &r, options);
    ASSERT_TRUE(Pump([&] {
      if (!server.conns.empty() && server.conns.back()->read.find("\r\n\r\n") != std::string::npos)
        server.CloseAll();
      return !r.results.empty();
    }));
    EXPECT_EQ(r.results, std::vector<std::uint32_t>{c.want});
    EXPECT_LE(r.Body().size(), 8u);
  }
}

TEST_F(HttpTest, CancelledRequestTellsNothing) {
  net_testing::TlsServer controller(*pki.valid);
  Recorder r;
  auto req = HttpRequest::Get(Url(controller, "/"), &r);
  ASSERT_TRUE(Pump([&] { return controller.read().find("\r\n\r\n") != std::string::npos; }));
  req->Cancel();
  controller.Send("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  for (int i = 0; i < 200; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(r.results.empty());
  EXPECT_TRUE(r.pieces.empty());
}

}  // namespace

namespace {

// A plain HTTP proxy on loopback that answers every CONNECT with one status.
class RefusingProxy {
 public:
  explicit RefusingProxy(int status) : m_status(status) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 4);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) {
      const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
      if (c >= 0) m_conns.push_back(c);
      if (c >= 0)
        m_srcs.push_back(platform::RunLoop::Current().AddFdSource(c, platform::RunLoop::kReadable, [this, c](int) {
          char buf[2048];
          const ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) return;
          request.append(buf, static_cast<size_t>(n));
          if (request.find("\r\n\r\n") == std::string::npos) return;
          const std::string answer = "HTTP/1.1 " + std::to_string(m_status) + " No\r\nContent-Length: 0\r\n\r\n";
          ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        }));
    });
  }
  ~RefusingProxy() {
    for (auto s : m_srcs) platform::RunLoop::Current().RemoveFdSource(s);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    for (int c : m_conns) ::close(c);
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::string request;

 private:
  int m_status;
  int m_fd;
  platform::RunLoop::SourceId m_src;
  std::vector<int> m_conns;
  std::vector<platform::RunLoop::SourceId> m_srcs;
};

TEST_F(HttpTest, ProxyRefusalsHaveTheirOwnCodes) {
  unsetenv("no_proxy");
  struct Case {
    int status;
    std::uint32_t want;
  } cases[] = {{407, platform::net::kProxyAuthRefused}, {403, platform::net::kProxyTunnelRefused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    RefusingProxy proxy(c.status);
    platform::net::SetProxy("http://127.0.0.1:" + std::to_string(proxy.port));
    platform::net::SetProxyCredentials("user", "secret");
    Recorder r;
    auto req = HttpRequest::Get("https://mcc.example/ticket", &r);
    ASSERT_TRUE(Pump([&] { return !r.results.empty(); }));
    EXPECT_EQ(r.results, std::vector<std::uint32_t>{c.want});
    EXPECT_EQ(proxy.request.find("CONNECT mcc.example:443 HTTP/1.1\r\n"), 0u);
    // The credentials go to the proxy, not in the clear anywhere else.
    EXPECT_NE(proxy.request.find("Proxy-Authorization: Basic "), std::string::npos);
  }
  setenv("no_proxy", "*", 1);
}


TEST_F(HttpTest, GetOptionsSendUserAgentAndNoCache) {
  net_testing::TlsServer controller(*pki.valid);
  controller.reply = [](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  };
  Recorder r;
  platform::net::HttpGetOptions o;
  o.userAgent = "Agent/1.0";
  o.noCache = true;
  auto req = HttpRequest::Get(Url(controller, "/m"), &r, o);
  ASSERT_TRUE(req);
  ASSERT_TRUE(Pump([&] { return !r.results.empty(); }));
  EXPECT_EQ(r.Body(), "ok");
  EXPECT_NE(controller.read().find("\r\nUser-Agent: Agent/1.0\r\n"), std::string::npos);
  EXPECT_NE(controller.read().find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
  EXPECT_NE(controller.read().find("\r\nPragma: no-cache\r\n"), std::string::npos);
  // A user agent that would end the header line is refused.
  o.userAgent = "a\r\nX-Evil: 1";
  EXPECT_FALSE(HttpRequest::Get(Url(controller, "/m"), &r, o));
}

TEST_F(HttpTest, RedirectsAreFollowedWhenAsked) {
  net_testing::TlsServer controller(*pki.valid);
  controller.reply = [&](const std::string& got) {
    // Each connection sees its own bytes; answer by the last request line.
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    const std::size_t last = got.rfind("GET ");
    if (got.compare(last, 7, "GET /a ") == 0)
      return "HTTP/1.1 302 Found\r\nLocation: " + Url(controller, "/b") + "\r\nContent-Length: 0\r\n\r\n";
    if (got.compare(last, 7, "GET /b ") == 0) return std::string("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    return std::string();
  };
  Recorder plain;
  auto first = HttpRequest::Get(Url(controller, "/a"), &plain);
  ASSERT_TRUE(Pump([&] { return !plain.results.empty(); }));
  EXPECT_EQ(plain.doneStatus, 302);
  Recorder followed;
  platform::net::HttpGetOptions o;
  o.followRedirects = true;
  auto second = HttpRequest::Get(Url(controller, "/a"), &followed, o);
  ASSERT_TRUE(Pump([&] { return !followed.results.empty(); }));
  EXPECT_EQ(followed.doneStatus, 200);
  EXPECT_EQ(followed.Body(), "body");
}

TEST_F(HttpTest, OneAcceptedLeafOpensOnlyThatHostAndPort) {
  auto self = net_testing::Make("localhost", nullptr, -3600, 86400, "DNS:localhost,IP:127.0.0.1", false);
  net_testing::TlsServer a(*self);
  net_testing::TlsServer b(*self);
  auto answer = [](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  };
  a.reply = answer;
  b.reply = answer;
  Recorder refused;
  auto req = HttpRequest::Get(Url(a, "/"), &refused);
  ASSERT_TRUE(Pump([&] { return !refused.results.empty(); }));
  ASSERT_EQ(refused.results.front(), platform::net::kCertUnknownIssuer);
  EXPECT_EQ(platform::net::TrustResultOf(refused.results.front()), 5);
  platform::net::CertificateInfo info;
  ASSERT_TRUE(req->RefusedCertificate(info));
  EXPECT_EQ(info.sha256.size(), 64u);
  EXPECT_EQ(req->Host(), "localhost");
  EXPECT_EQ(req->Port(), a.port);

  platform::net::HttpGetOptions o;
  o.acceptLeafSha256 = info.sha256;
  Recorder taken;
  auto again = HttpRequest::Get(Url(a, "/"), &taken, o);
  ASSERT_TRUE(Pump([&] { return !taken.results.empty(); }));
  EXPECT_EQ(taken.results.front(), 0u);
  EXPECT_EQ(taken.Body(), "x");
  // A redirect to another port does not carry the acceptance along.
  a.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return "HTTP/1.1 302 Found\r\nLocation: " + Url(b, "/") + "\r\nContent-Length: 0\r\n\r\n";
  };
  o.followRedirects = true;
  Recorder moved;
  auto redirected = HttpRequest::Get(Url(a, "/"), &moved, o);
  ASSERT_TRUE(Pump([&] { return !moved.results.empty(); }));
  EXPECT_EQ(moved.results.front(), platform::net::kCertUnknownIssuer);
  EXPECT_TRUE(moved.pieces.empty());
  // Another fingerprint opens nothing.
  o = {};
  o.acceptLeafSha256 = std::string(64, 'a');
  Recorder wrong;
  auto wrongPin = HttpRequest::Get(Url(b, "/"), &wrong, o);
  ASSERT_TRUE(Pump([&] { return !wrong.results.empty(); }));
  EXPECT_EQ(wrong.results.front(), platform::net::kCertUnknownIssuer);
}

// Which proxy a connection of our own takes: the one set here, else the
// environment's for the URL's scheme, unless no_proxy names the host.
TEST(HttpProxyRoute, TheSetProxyOrTheEnvironmentsUnlessTheHostGoesDirect) {
  struct Case {
    const char* name;
    const char* set;  // SetProxy
    const char *http, *https, *all, *none;  // the environment; null: unset
    const char* url;
    const char* want;  // "host:port|authorization", "" for direct
  } const cases[] = {
      {"nothing", "", nullptr, nullptr, nullptr, nullptr, "https://a.example/", ""},
      {"set", "proxy.example:3128", nullptr, nullptr, nullptr, nullptr, "https://a.example/", "proxy.example:3128|"},
      {"set with scheme, no port", "http://p.example", nullptr, nullptr, nullptr, nullptr, "http://a.example/",
       "p.example:1080|"},
      {"https by scheme", "", "h.example:1", "s.example:2", nullptr, nullptr, "https://a.example/", "s.example:2|"},
      {"http by scheme", "", "h.example:1", "s.example:2", nullptr, nullptr, "http://a.example/", "h.example:1|"},
      {"all_proxy last", "", nullptr, nullptr, "all.example:3", nullptr, "https://a.example/", "all.example:3|"},
      {"credentials in the URL", "", nullptr, "http://u%40x:p%3Aw@s.example:2", nullptr, nullptr, "https://a.example/",
       "s.example:2|Basic dUB4OnA6dw=="},
      {"no_proxy star", "proxy.example:3128", nullptr, nullptr, nullptr, "*", "https://a.example/", ""},
      {"no_proxy domain", "", nullptr, "s.example:2", nullptr, "other.example, .example", "https://a.b.example/", ""},
      {"no_proxy other", "", nullptr, "s.example:2", nullptr, "example.org", "https://a.example/", "s.example:2|"},
      {"no_proxy not a suffix of a name", "", nullptr, "s.example:2", nullptr, "ample", "https://a.example/",
       "s.example:2|"},
      {"socks is not used", "", nullptr, "socks5://s.example:2", nullptr, nullptr, "https://a.example/", ""},
  };
  const char* names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* n : names) unsetenv(n);
    if (c.http) setenv("http_proxy", c.http, 1);
    if (c.https) setenv("https_proxy", c.https, 1);
    if (c.all) setenv("all_proxy", c.all, 1);
    if (c.none) setenv("no_proxy", c.none, 1);
    platform::net::ResetProxyForTesting();
    platform::net::SetProxy(c.set);
    platform::net::ProxyRoute route;
    const bool via = platform::net::ProxyForUrl(c.url, route);
    EXPECT_EQ(via ? route.host + ":" + std::to_string(route.port) + "|" + route.authorization : std::string(), c.want);
  }
  platform::net::ResetProxyForTesting();
  platform::net::SetProxyCredentials("user", "secret");
  platform::net::SetProxy("proxy.example:3128");
  platform::net::ProxyRoute route;
  ASSERT_TRUE(platform::net::ProxyForUrl("https://a.example/", route));
  EXPECT_EQ(route.authorization, "Basic dXNlcjpzZWNyZXQ=");
  for (const char* n : names) unsetenv(n);
  setenv("no_proxy", "*", 1);
  platform::net::ResetProxyForTesting();
}

TEST(HttpTrustResult, CodesMapToTrustResults) {
  using namespace platform::net;
  struct Case {
    std::uint32_t code;
    int want;
  } cases[] = {{0, 4},  {kHttpFailed, 4},      {kCertUnknownIssuer, 5}, {kCertExpired, 5},
               {kCertNameMismatch, 5}, {kCertRevoked, 6}, {kCertInvalid, 6}, {kCertRevocationUnknown, 6}};
  for (const Case& c : cases) EXPECT_EQ(TrustResultOf(c.code), c.want) << c.code;
}

}  // namespace
