/*
 * Checks the RTSP client's request sequence, from OPTIONS through DESCRIBE and SETUP to PLAY, by
 * sending into a recording transport and feeding answers back as bytes. A successful answer moves
 * the status on from 65 towards 69, and the status decides what the next send produces. The
 * transport's kind decides whether the text goes out plain or as Base64. The last test runs the
 * same sequence over a real socket against a small Python server that checks the session id.
 */
#include "mediasession/app/SessionDll/CRTSPClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "mediasession/app/SessionDll/CSession.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/python_peer.h"

namespace {

// Stands in for a connection by recording what is sent. The reference counts are constant and
// nothing deletes the object, so tests can keep it on the stack.
class FakeTransport : public ICmTransport {
 public:
  explicit FakeTransport(std::uint32_t kind) : kind(kind) {}
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& b, void*) override {
    // Tested before recording, so a refused send leaves the list unchanged.
    if (refuse) return 31000003;
    // A message may be a chain of blocks; flattening makes each accepted send one string that can
    // be compared whole.
    sent.push_back(b.FlattenChained());
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    // With noKind set, the client cannot learn the transport's kind, which it needs in order to
    // choose plain text or Base64.
    if (id != CM_OPT_TRANSPORT_TRAN_TYPE || noKind) return 30000001;
    *static_cast<std::uint32_t*>(arg) = kind;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }
  std::uint32_t kind;
  bool refuse = false, noKind = false;
  std::vector<std::string> sent;
};

// EVP_EncodeBlock writes four characters for every three bytes or part of them, then a zero byte.
// The 31-byte OPTIONS text needs 4 * 11 + 1 = 45 bytes; the call returns 44, and the resize drops
// the zero.
std::string Base64(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

const std::string kOk1 = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
const std::string kOk2 = "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n";
const std::string kSetupOk =
    "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\n"
    "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n";

class RtspClient : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    session = new CSession(nullptr);
    client = std::make_unique<CRTSPClient>(session, nullptr, nullptr);
    const unsigned char ticket[] = "TKT";
    // The array holds four bytes with its terminating zero, but the ticket is three long.
    const std::uint32_t len = 3;
    ASSERT_EQ(client->InitRTSPClientMsg("10.0.0.5:554", ticket, len), 0u);
  }
  void TearDown() override {
    // The client was built on the session pointer, so it goes first.
    client.reset();
    session->Destroy();
  }
  // Hands over one block as if it had just arrived. 0 means that the last answer in it succeeded,
  // 10001 that more bytes are needed, and another value is the failing RTSP code. The port is
  // written through a reference, so a caller that passes none gets a throwaway variable.
  std::uint32_t Feed(const std::string& bytes, std::uint16_t* port = nullptr) {
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::uint32_t consumed = 0;
    std::uint16_t p = 0;
    char* buf = recv.data();
    const std::uint32_t rv = client->RecvRTSPResponse(block, buf, consumed, port ? *port : p);
    lastConsumed = consumed;
    return rv;
  }
  std::uint32_t Status() const {
    std::uint32_t s = 0;
    client->GetRTSPClientStatus(s);
    return s;
  }
  std::uint32_t Send(FakeTransport& t, const char* local = "192.168.1.7") {
    char* b = request.data();
    return client->SendRTSPRequest(b, &t, local);
  }

  CSession* session = nullptr;
  std::unique_ptr<CRTSPClient> client;
  std::vector<char> request = std::vector<char>(kRtspBufferSize);
  std::vector<char> recv = std::vector<char>(16384);
  std::uint32_t lastConsumed = 0;
};

TEST_F(RtspClient, AWholeExchangeOverPlainTcp) {
  std::uint32_t payload = 102;
  // The payload number set here returns at the end of the m=audio line in the DESCRIBE body.
  ASSERT_EQ(session->SetOpt(2, &payload), 0);
  FakeTransport t(CM_TRANSPORT_KIND_TCP);
  ASSERT_EQ(Send(t), 0u);
  EXPECT_EQ(t.sent.back(), "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
  EXPECT_EQ(Feed(kOk1), 0u);
  // 65 is the starting status, and each good answer adds one: 66 after OPTIONS, 67 after DESCRIBE,
  // 68 after SETUP and 69 after PLAY.
  EXPECT_EQ(Status(), 66u);
  ASSERT_EQ(Send(t), 0u);
  EXPECT_EQ(t.sent.back(),
            "DESCRIBE rtsp://10.0.0.5:554/TKT RTSP/1.0\r\nCSeq: 2\r\nRequiredVersion: 50594304\r\n"
            "ClientVersion: 1769472\r\nFeatures: 0\r\nConfIdVer: 0\r\nAccept: application/sdp\r\n"
            "Content-Type: application/sdp\r\nContent-Length: 45\r\n\r\n"
            "v=0\r\ns=Tandor_AB\r\nm=audio 49170 RTP/AVP 102\r\n");
  EXPECT_EQ(Feed(kOk2), 0u);
  ASSERT_EQ(Send(t), 0u);
  EXPECT_EQ(t.sent.back(),
            "SETUP rtsp://10.0.0.5:554/TKT RTSP/1.0\r\nCSeq: 3\r\n"
            "Transport: RTP/AVP;unicast;destination=192.168.1.7;client_port=2000-2001;mode=\"PLAY\"\r\n\r\n");
  std::uint16_t port = 0;
  EXPECT_EQ(Feed(kSetupOk, &port), 0u);
  // The first port of the server_port pair 6970-6971 is the one reported.
  EXPECT_EQ(port, 6970);
  EXPECT_EQ(client->GetRTSPSessionId(), 4711u);
  ASSERT_EQ(Send(t), 0u);
  EXPECT_EQ(t.sent.back(), "PLAY rtsp://10.0.0.5:554/TKT RTSP/1.0\r\nCSeq: 4\r\nSession: 4711\r\n\r\n");
  EXPECT_EQ(Feed("RTSP/1.0 200 OK\r\nCSeq: 4\r\n\r\n"), 0u);
  EXPECT_EQ(Status(), 69u);
  EXPECT_EQ(Send(t), 10001u);  // playing: nothing more
  // Keep-alive while playing: status and CSeq stay.
  char* b = request.data();
  ASSERT_EQ(client->SendOptionRequest(b, &t), 0u);
  EXPECT_EQ(t.sent.back(), "OPTIONS * RTSP/1.0\r\nCSeq: 5\r\n\r\n");
  EXPECT_EQ(Feed("RTSP/1.0 200 OK\r\nCSeq: 5\r\n\r\n"), 0u);
  EXPECT_EQ(Status(), 69u);
  // Four counted requests took numbers 1 to 4, so 5 is the next one. The keep-alive borrows it
  // without using it up, and the TEARDOWN below therefore carries 5 as well.
  EXPECT_EQ(client->GetCSeq(), 5u);
  ASSERT_EQ(client->Reject(b, &t), 0u);
  EXPECT_EQ(t.sent.back(), "TEARDOWN rtsp://10.0.0.5:554/TKT RTSP/1.0\r\nCSeq: 5\r\nSession: 4711\r\n\r\n");
}

TEST_F(RtspClient, TunnelsCarryBase64AndOneZeroByte) {
  for (std::uint32_t kind : {0x10u, 0x20u, static_cast<std::uint32_t>(CM_TRANSPORT_KIND_TLS), 0x40u}) {
    SCOPED_TRACE(kind);
    // The reset also takes CSeq back to 1, without which the second pass would not match the fixed
    // text.
    client->ResetRTSPStatus();
    FakeTransport t(kind);
    ASSERT_EQ(Send(t), 0u);
    const std::string text = "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    // The zero byte is built with an explicit length, because appending the literal "\0" would add
    // nothing.
    EXPECT_EQ(t.sent.back(), Base64(text) + std::string(1, '\0'));
  }
  FakeTransport udp(CM_TRANSPORT_KIND_UDP);
  client->ResetRTSPStatus();
  ASSERT_EQ(Send(udp), 0u);
  EXPECT_EQ(udp.sent.back(), "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
}

TEST_F(RtspClient, SetupOverATunnelOffersTheInterleavedForm) {
  FakeTransport t(0x10);
  // Answers alone move the status, so the client reaches SETUP without having sent anything. That
  // is why the request below still carries CSeq 1, though the second answer named 2.
  ASSERT_EQ(Feed(kOk1), 0u);
  ASSERT_EQ(Feed(kOk2), 0u);
  ASSERT_EQ(Status(), 67u);
  ASSERT_EQ(Send(t), 0u);
  std::uint32_t listen = 0;
  client->GetListenType(listen);
  // Sending SETUP over this kind of transport also changes the listen type to HTTP, and the offer
  // then has no client_port.
  EXPECT_EQ(listen, static_cast<std::uint32_t>(CSession::CMRGT_HTTP));
  EXPECT_EQ(t.sent.back(),
            Base64("SETUP rtsp://10.0.0.5:554/TKT RTSP/1.0\r\nCSeq: 1\r\n"
                   "Transport: RTP/AVP/TCP;unicast;destination=192.168.1.7;mode=\"PLAY\"\r\n\r\n") +
                std::string(1, '\0'));
}

TEST_F(RtspClient, RequestsThatDoNotFitAreNotSent) {
  // Fits as text, not as Base64 with its zero byte.
  const std::string ticket(6000, 'T');
  const std::uint32_t len = static_cast<std::uint32_t>(ticket.size());
  ASSERT_EQ(client->InitRTSPClientMsg("h", reinterpret_cast<const unsigned char*>(ticket.data()), len), 0u);
  ASSERT_EQ(Feed(kOk1), 0u);  // now DESCRIBE, which carries the ticket
  FakeTransport tunnel(CM_TRANSPORT_KIND_TLS);
  EXPECT_EQ(Send(tunnel), 10009u);
  EXPECT_TRUE(tunnel.sent.empty());
  FakeTransport plain(CM_TRANSPORT_KIND_TCP);
  EXPECT_EQ(Send(plain), 0u);
  // The refused tunnel request took no number; the plain one used 1, which leaves 2 as the next.
  EXPECT_EQ(client->GetCSeq(), 2u);  // only the sent one counts
  // Too long even as plain text, so this time the plain transport gets nothing new and its list
  // stays at one entry.
  const std::string huge(9000, 'T');
  const std::uint32_t hugeLen = static_cast<std::uint32_t>(huge.size());
  ASSERT_EQ(client->InitRTSPClientMsg("h", reinterpret_cast<const unsigned char*>(huge.data()), hugeLen), 0u);
  ASSERT_EQ(Feed(kOk1), 0u);
  EXPECT_EQ(Send(plain), 10009u);
  EXPECT_EQ(plain.sent.size(), 1u);
}

TEST_F(RtspClient, AnswersInPiecesAndInOneBlock) {
  // An incomplete answer is kept inside the client: ten bytes are buffered and the status waits at
  // 65 until the rest arrives.
  EXPECT_EQ(Feed(kOk1.substr(0, 10)), 10001u);
  EXPECT_EQ(client->GetBufferedLength(), 10u);
  EXPECT_EQ(Status(), 65u);
  EXPECT_EQ(Feed(kOk1.substr(10)), 0u);
  EXPECT_EQ(Status(), 66u);
  EXPECT_EQ(client->GetBufferedLength(), 0u);
  // Both answers in the block are processed, each moving the status by one from 66 to 68, and the
  // consumed count covers them both.
  EXPECT_EQ(Feed(kOk2 + kOk1), 0u);
  EXPECT_EQ(Status(), 68u);
  EXPECT_EQ(lastConsumed, kOk2.size() + kOk1.size());
  // With nothing buffered and nothing new, the call succeeds and changes nothing.
  EXPECT_EQ(Feed(""), 0u);
  EXPECT_EQ(Status(), 68u);
}

TEST_F(RtspClient, WhichCodesCountAsSuccess) {
  struct Row {
    const char* code;
    std::uint32_t result;
    std::uint32_t status;
  };
  // Both ends of the success range are included: 200 and 300 advance, 199 and 301 do not and are
  // returned as they are. The 200 row stands last because the checks after the loop start from
  // status 66.
  for (const Row& r : {Row{"300", 0, 66}, Row{"199", 199, 65}, Row{"301", 301, 65}, Row{"200", 0, 66}}) {
    SCOPED_TRACE(r.code);
    client->ResetRTSPStatus();
    EXPECT_EQ(Feed(std::string("RTSP/1.0 ") + r.code + " X\r\nCSeq: 1\r\n\r\n"), r.result);
    EXPECT_EQ(Status(), r.status);
  }
  ASSERT_EQ(Status(), 66u);
  EXPECT_EQ(Feed("RTSP/1.0 501 Not Implemented\r\nCSeq: 2\r\n\r\n"), 501u);
  EXPECT_EQ(Status(), 66u);
  // A failed answer followed by another counts only at the end.
  EXPECT_EQ(Feed("RTSP/1.0 501 Not Implemented\r\nCSeq: 2\r\n\r\n" + kOk2), 0u);
  EXPECT_EQ(Status(), 67u);
}

TEST_F(RtspClient, GatheredBytesStopAtTheBuffer) {
  const std::string junk(4096, 'j');
  EXPECT_EQ(Feed(junk), 10001u);
  // 4096 + 4096 = 8192 still fits. One byte more empties the buffer, the new byte included, so the
  // complete answer fed afterwards is parsed from a fresh start.
  EXPECT_EQ(Feed(junk), 10001u);  // 8192 kept
  EXPECT_EQ(client->GetBufferedLength(), 8192u);
  EXPECT_EQ(Feed("j"), 10001u);  // 8193: all dropped
  EXPECT_EQ(client->GetBufferedLength(), 0u);
  EXPECT_EQ(Feed(kOk1), 0u);
  EXPECT_EQ(Status(), 66u);
}

TEST_F(RtspClient, PlayWithoutASessionAndOtherRefusals) {
  FakeTransport t(CM_TRANSPORT_KIND_TCP);
  // Stepping the status by hand reaches PLAY without a SETUP answer, so no session id exists and
  // the request is refused before the transport sees it.
  client->SwitchRTSPClientStatus();
  client->SwitchRTSPClientStatus();
  client->SwitchRTSPClientStatus();
  ASSERT_EQ(Status(), 68u);
  EXPECT_EQ(Send(t), 10001u);
  EXPECT_TRUE(t.sent.empty());
  char* b = request.data();
  EXPECT_EQ(client->SendRequest(b, &t, 3), 30000001u);
  EXPECT_EQ(client->Reject(b, &t), 10001u);  // no session
  t.noKind = true;
  client->ResetRTSPStatus();
  EXPECT_EQ(Send(t), 10001u);
  t.noKind = false;
  t.refuse = true;
  EXPECT_EQ(Send(t), 10001u);
  // None of the failed sends used up a sequence number.
  EXPECT_EQ(client->GetCSeq(), 1u);
  char* none = nullptr;
  // A null buffer has its own code, unlike the general 10001.
  EXPECT_EQ(client->SendRTSPRequest(none, &t, "x"), 30000005u);
  EXPECT_EQ(client->InitRTSPClientMsg(nullptr, nullptr, 0), 10005u);
  std::uint16_t port = 1;
  EXPECT_EQ(client->TestListen("1.2.3.4", port), 10001u);
}

TEST_F(RtspClient, TheListenLadder) {
  std::uint32_t type = 0;
  client->GetListenType(type);
  EXPECT_EQ(type, 37u);
  client->SwitchListenType();
  client->GetListenType(type);
  EXPECT_EQ(type, 36u);
  // With an argument, the step is taken from the given type and not from the current one: 34 leads
  // to 33, although the client stood at 36.
  client->SwitchListenType(34);
  client->GetListenType(type);
  EXPECT_EQ(type, 33u);
  // 33 is the bottom of the ladder, and a further step stays there. SETUP then has nothing to
  // offer, so the send at the end fails.
  client->SwitchListenType();
  client->GetListenType(type);
  EXPECT_EQ(type, 33u);
  FakeTransport t(CM_TRANSPORT_KIND_TCP);
  ASSERT_EQ(Feed(kOk1), 0u);
  ASSERT_EQ(Feed(kOk2), 0u);
  EXPECT_EQ(Send(t), 10001u);  // no listen type left
  EXPECT_TRUE(t.sent.empty());
}

// An RTSP server on loopback, in Python, that names its session with the
// id it is given and answers 454 to any request whose Session differs.
const char kRtspStub[] = R"PY(
import socket, sys
sid = sys.argv[1]
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
conn, _ = srv.accept()
buf = b""
while True:
    while b"\r\n\r\n" not in buf:
        more = conn.recv(4096)
        if not more:
            sys.exit(0)
        buf += more
    head, buf = buf.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    method = lines[0].split(" ")[0]
    hdrs = {}
    for l in lines[1:]:
        k, _, v = l.partition(":")
        hdrs[k.strip().lower()] = v.strip()
    n = int(hdrs.get("content-length", "0"))
    while len(buf) < n:
        buf += conn.recv(4096)
    buf = buf[n:]
    out = "CSeq: " + hdrs.get("cseq", "0") + "\r\n"
    status = "200 OK"
    if method == "DESCRIBE":
        out += "Content-Length: 0\r\n"
    elif method == "SETUP":
        out += "Session: " + sid + ";timeout=60\r\n"
        out += "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n"
    elif method in ("PLAY", "PAUSE", "TEARDOWN"):
        if hdrs.get("session") != sid:
            status = "454 Session Not Found"
    conn.sendall(("RTSP/1.0 " + status + "\r\n" + out + "\r\n").encode("latin-1"))
)PY";

// A plain TCP connection as the client's transport.
class SocketTransport : public FakeTransport {
 public:
  // The TCP kind makes the client send plain text, which the Python server can parse.
  explicit SocketTransport(int aFd) : FakeTransport(CM_TRANSPORT_KIND_TCP), fd(aFd) {}
  CmResult SendData(CCmMessageBlock& b, void* p) override {
    // The base class records the bytes first, and sent.back() is then this message; this relies on
    // refuse staying false. A partial write counts as failure, and MSG_NOSIGNAL turns a closed
    // connection into an error instead of a SIGPIPE.
    FakeTransport::SendData(b, p);
    const std::string& bytes = sent.back();
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()) ? 0 : 31000003;
  }
  // One answer (the stub's have no body), or "" when none comes.
  std::string Answer() {
    std::string got;
    char c;
    // Reading one byte at a time stops exactly at the blank line, so nothing of a later answer is
    // swallowed. The size test keeps the offset from going below zero, and each byte may take up
    // to 30 seconds.
    while (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 30000) != 1 || ::recv(fd, &c, 1, 0) != 1) return std::string();
      got += c;
    }
    return got;
  }
  int fd;
};

// Ids are tokens: the PLAY and TEARDOWN carry the server's text, whatever
// it is, and a decimal id past 32 bits does not wrap.
TEST_F(RtspClient, ARealServerFindsItsSessionByTheIdItSent) {
  // The ids are a token with punctuation, a decimal number too large for 32 bits and a small
  // number.
  for (const std::string id : {"xK9-fG.2_a$b+Q", "98765432109876", "4711"}) {
    SCOPED_TRACE(id);
    // The stub accepts a single connection and names one session, so every id gets its own server.
    qvx_testing::PythonPeer server(kRtspStub, {id});
    ASSERT_NE(server.port, 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    SocketTransport t(fd);
    client->ResetRTSPStatus();
    std::string answer;
    for (int step = 0; step < 4; ++step) {  // OPTIONS, DESCRIBE, SETUP, PLAY
      ASSERT_EQ(Send(t), 0u) << step;
      answer = t.Answer();
      ASSERT_FALSE(answer.empty()) << step;
      ASSERT_EQ(Feed(answer), 0u) << answer;
    }
    EXPECT_EQ(answer.find("RTSP/1.0 200 OK\r\n"), 0u);
    EXPECT_EQ(Status(), 69u);  // playing
    EXPECT_EQ(client->GetRTSPSessionIdText(), id);
    // The line breaks on both sides make the whole header line match; an id cut short or extended
    // would fail.
    EXPECT_NE(t.sent.back().find("\r\nSession: " + id + "\r\n"), std::string::npos);
    char* b = request.data();
    ASSERT_EQ(client->Reject(b, &t), 0u);
    // The stub answers 454 when the Session header differs from its id, so a 200 shows that the
    // TEARDOWN carried it unchanged.
    EXPECT_EQ(t.Answer().find("RTSP/1.0 200 OK\r\n"), 0u);
    ::close(fd);
  }
}

}  // namespace
