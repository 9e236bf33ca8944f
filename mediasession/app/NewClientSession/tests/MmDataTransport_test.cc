/*
 * Checks a single data transport and its rebuild engine: binding, framing, sorting of received
 * packets, the CRC trailer, drops and the change to a new connection. Make() hands the transport a
 * recording wire as if its connect had succeeded; a test then sends through the transport, feeds
 * bytes in with Wire::Deliver() or runs the manual clock, and reads the outcome from the wire,
 * Manager and Proxy. Session type 8 is the newer kind, which binds through STUN, and 16 the
 * classic kind, which sends its bind PDU as it is. StartRebuild() adds a second wire, which either
 * replaces the first or is dropped while the first goes on.
 */
#include "mediasession/app/NewClientSession/MmDataTransport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using namespace std::chrono_literals;
using _NEWCS_::CMmDataTransport;
using _NEWCS_::CMmRebuildEngine;

// Passwords and name fragments as the transport sees them: its own pair, then the server's.
// StunServer is set up with the pairs exchanged.
const char* kPwd = "own-pwd";
const char* kUfrag = "ou";
const char* kPeerPwd = "srv-pwd";
const char* kPeerUfrag = "su";

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

std::string Bytes(const char* hex) {
  const std::vector<uint8_t> b = qvx_testing::Hex(hex);
  return std::string(b.begin(), b.end());
}

// One connection: records what is sent and the options set.
class Wire final : public ICmTransport {
 public:
  explicit Wire(std::uint32_t kind) : kind(kind) {}
  std::uint32_t AddReference() override { return ++count; }
  // The count starts at 0 and the wire deletes itself when it comes back to 0, so a new wire needs
  // a holder at once. The result is copied first because the members are gone after the delete.
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  CmResult SendData(CCmMessageBlock& d, void*) override {
    // Copies the whole chain during the call. That matters because the transport may build the
    // frame inside the caller's block and restore the block afterwards.
    sent.push_back(d.FlattenChained());
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    // This answer decides which kind of connection the transport takes the wire for, and with it
    // framing, repeats and conntype.
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = kind;
    if (id == CM_OPT_TRANSPORT_LOCAL_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("127.0.0.1", 40123);
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("127.0.0.1", 5000);
    return 0;
  }
  CmResult SetOption(std::uint32_t id, void* arg) override {
    // The type behind arg depends on the id: a bool for the switch, strings for the two keys. The
    // keys are recorded apart, so a test can see which one was set.
    if (id == CM_OPT_TRANSPORT_DATA_CHECK) dataCheck = *static_cast<bool*>(arg);
    if (id == CM_OPT_TRANSPORT_DATA_CHECK_KEY) key1 = *static_cast<CCmString*>(arg);
    if (id == CM_OPT_TRANSPORT_DATA_CHECK_KEY2) key2 = *static_cast<CCmString*>(arg);
    options.push_back(id);
    return 0;
  }
  CmResult Disconnect(CmResult) override {
    // Only counted; the sink is not called back, so a disconnect by the transport never looks like
    // a loss from outside.
    ++disconnects;
    return 0;
  }
  // Goes to whatever sink the wire was opened with last, which is the engine during a rebuild and
  // the transport after the takeover. Without a sink the bytes are dropped.
  void Deliver(const std::string& bytes) {
    CCmMessageBlock b(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (sink) sink->OnReceive(b, this, nullptr);
  }
  std::uint32_t count = 0;
  std::uint32_t kind;
  ICmTransportSink* sink = nullptr;
  std::vector<std::string> sent;
  std::vector<std::uint32_t> options;
  bool dataCheck = false;
  CCmString key1, key2;
  int disconnects = 0;
};

// The server end of a STUN bind: answers requests.
class StunServer final : public ICmTransport {
 public:
  // The server's own password and fragment are the client's peer values, so the pairs are
  // exchanged here; otherwise neither side would accept the other's messages.
  explicit StunServer(bool udp) : op(STUN_BIND_MODE_ANSWER) { op.Initialize(kPeerPwd, kPeerUfrag, kPwd, kUfrag, udp); }
  // Fixed counts: the server lives on the test's stack and must not delete itself.
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& d, void*) override {
    out.push_back(d.FlattenChained());
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("127.0.0.1", 40123);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }
  CMmStunBindOperator op;
  std::vector<std::string> out;
};

// One received media packet as the manager got it: rtp is 1 for RTP and 0 for RTCP, app is the
// transport's data type.
struct Qor {
  std::string bytes;
  int rtp;
  unsigned int app;
};

// Records the calls instead of acting on them. The text entries in pdus start with the PDU type in
// decimal, so 39 stands for a first byte of 0x27.
class Manager final : public _NEWCS_::CMmClientSessionManager {
 public:
  using _NEWCS_::CMmClientSessionManager::OnMcsDownLinkReport;
  void OnDataConnInfoToMcs(const _NEWCS_::MmStConnInfo& i, unsigned int flow, _NEWCS_::CMmSessionTransport*) override {
    infos.push_back({i.wPort, flow});
  }
  void OnSendData(_NEWCS_::CMmSessionTransport*, unsigned int flow) override { sendData.push_back(flow); }
  void OnRebuildResult(CMmSID id, int result, unsigned char type, _NEWCS_::CMmSessionTransport*) override {
    rebuilds.push_back({id.m_dwSessionID, result, type});
  }
  void OnMcsQORDataRecv(unsigned int len, unsigned char* bytes, signed char rtp, _NEWCS_::CMmSessionTransport*,
                        unsigned int app) override {
    qor.push_back({std::string(reinterpret_cast<char*>(bytes), len), rtp, app});
  }
  void OnMCSQVX2DataReceive(CCmMessageBlock* b, _NEWCS_::CMmSessionTransport*) override {
    // The block arrives without its type byte: 27 aabb on the wire gives "39:aabb".
    pdus.push_back("39:" + Hex(b->FlattenChained()));
  }
  void OnMcsSvcCmdRecv(CCmMessageBlock* b, _NEWCS_::CMmSessionTransport*) override {
    pdus.push_back("76:" + Hex(b->FlattenChained()));
  }
  void OnMcsDownLinkReport(CCmMessageBlock*, unsigned int flow, _NEWCS_::CMmSessionTransport*) override {
    // Keeps the flow type and not the bytes, because the flow is what the transport adds by
    // itself.
    pdus.push_back("212:" + std::to_string(flow));
  }
  std::vector<std::pair<std::uint16_t, unsigned int>> infos;
  std::vector<unsigned int> sendData;
  std::vector<Qor> qor;
  std::vector<std::string> pdus;
  struct Rebuilt {
    std::uint32_t id;
    int result;
    unsigned char type;
    // Lets a test compare the whole list at once, which also proves that a result was reported
    // exactly once.
    bool operator==(const Rebuilt& o) const { return id == o.id && result == o.result && type == o.type; }
  };
  std::vector<Rebuilt> rebuilds;
};

// A race that never reports by itself.
class Race final : public ICmDetectionConnector {
 public:
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink*, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {}
  void CancelConnect(CmResult) override { ++cancels; }
  CmResult AddConnection(std::uint32_t, const CCmInetAddr&, CCmTimeValue*, int) override { return 0; }
  void StartDetectionConnect(ICmAcceptorConnectorSink*, CCmTimeValue*) override {}
  std::uint32_t count = 0;
  int cancels = 0;
};

// A connector that never connects by itself.
class Connector final : public ICmConnector {
 public:
  // SetUp() installs this as the factory's product, so a Connect() or Rebuild() touches no network
  // and stays pending until a test gives the connect indication itself.
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink*, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {}
  void CancelConnect(CmResult) override {}
  std::uint32_t count = 0;
};

class Proxy final : public _NEWCS_::CMmDataTransportProxy {
 public:
  // The overrides note what the transport reports and do nothing else. A STUN success therefore
  // does not bind the transport; the tests call OnDataTptBindSucceed() themselves, as its owner
  // would.
  Proxy() : _NEWCS_::CMmDataTransportProxy(nullptr, nullptr, 8, 2, 0) {}
  using _NEWCS_::CMmDataTransportProxy::OnDisconnect;
  void OnConnect(CmResult r, CMmDataTransport*) override { connects.push_back(r); }
  void OnDisconnect(CmResult r, CMmDataTransport*) override { drops.push_back(r); }
  void OnMCSBindDataChannel(CCmMessageBlock* b, CMmDataTransport*) override {
    bindResponses.push_back(Hex(b->FlattenChained()));
  }
  void OnMcsStunBindRespNew(CmResult r, CMmDataTransport*) override { stunBinds.push_back(r); }
  std::vector<CmResult> connects, drops, stunBinds;
  std::vector<std::string> bindResponses;
};

class DataTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::RunLoop::Current().SetClock(&clock);
    platform::SetProcessClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
    CCmConnectionManager::SetConnectorFactoryForTesting([](std::uint32_t) { return new Connector(); });
  }
  void TearDown() override {
    // The transport goes first, since it points to the proxy and the manager; queued work then
    // runs before the thread is detached and the globals are reset.
    tpt.reset();
    kept.clear();
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // A transport whose connect indication brought this wire.
  Wire* Make(std::uint8_t sessionType, std::uint32_t kind, unsigned int appType = 2) {
    // Replaces the transport of an earlier call, so a wire from that call may be gone unless the
    // test holds a reference to it.
    tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, sessionType, appType, 0);
    tpt->m_pProxy = &proxy;
    // More than 32 bits wide, so a test can tell where the full id is used and where only its low
    // half, 00000005.
    tpt->m_qwCrcConfId = 0x100000005ull;
    tpt->m_dwCrcUserId = 7;
    tpt->InitStunBind(kPwd, kUfrag, kPeerPwd, kPeerUfrag);
    // Set by hand because Connect() is skipped, and the indication below is meant for a transport
    // that is connecting.
    tpt->status = CMmDataTransport::kConnecting;
    auto* w = new Wire(kind);
    // Keeps the new wire alive until the transport has taken its own reference. After the return
    // only the transport holds it.
    CCmComAutoPtr<ICmTransport> hold(w);
    tpt->OnConnectIndication(0, w, nullptr);
    return w;
  }
  // A rebuild whose new connection came up on this wire.
  Wire* StartRebuild(std::uint32_t kind, std::uint32_t userId = 7, bool v2 = false, bool protChange = false) {
    _NEWCS_::CsRebuildSessInfo info;
    info.UserID = CMmSID(userId);
    info.SecondID = CMmSID(9);
    // The classic PDU carries only the low 32 bits of this, 5; the version 2 forms carry the whole
    // number as text.
    info.BindValue = 0x100000005ull;
    info.ClientVersion = 11;
    info.bVersion2 = v2 ? 1 : 0;
    info.bProtChange = protChange ? 1 : 0;
    EXPECT_EQ(tpt->Rebuild(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 5005), CCmInetAddr(), 0, 0, 0,
                           nullptr, info, 0, ""),
              0u);
    EXPECT_NE(tpt->m_pEngine, nullptr);
    // ASSERT cannot be used in a function that returns a value, so a missing engine gives null and
    // the callers check for it.
    if (tpt->m_pEngine == nullptr) return nullptr;
    tpt->m_pEngine->m_pConnector->CancelConnect(0);
    auto* w = new Wire(kind);
    kept.emplace_back(w);  // seen after a failure has let it go
    // The engine sends its bind within this call. If it cannot, it is already gone on return, so a
    // caller must not assume that m_pEngine is still set.
    tpt->m_pEngine->OnConnectIndication(0, w, nullptr);
    return w;
  }
  bool Traced(const std::string& needle) const {
    for (const auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }

  platform::ManualClock clock;
  Manager manager;
  Proxy proxy;
  std::unique_ptr<CMmDataTransport> tpt;
  std::vector<CCmComAutoPtr<ICmTransport>> kept;
  std::vector<std::string> lines;
};

// Follows one bind from the first request to the bound state. The request is taken apart by hand
// rather than by the project's own STUN code, so a mistake shared by both ends would show.
TEST_F(DataTransportTest, NewerKindOverUdpBindsThroughStunAndRepeats) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_UDP);
  EXPECT_EQ(tpt->conntype, 1u);
  EXPECT_EQ(proxy.connects, std::vector<CmResult>{0});
  CCmMessageBlock bind(Bytes("d2 00000007").data(), 5);
  // The PDU is only stored; over the newer kind a STUN request goes out in its place.
  tpt->SendBindRequest(bind);
  EXPECT_EQ(tpt->status, CMmDataTransport::kBindSent);
  ASSERT_EQ(w->sent.size(), 1u);
  const std::string& req = w->sent[0];
  // RFC 5389: binding request, length of the attributes, magic cookie.
  ASSERT_GE(req.size(), 20u);
  EXPECT_EQ(Hex(req.substr(0, 2)), "0001");
  // The length field leaves out the 20-byte header.
  EXPECT_EQ(static_cast<std::size_t>((static_cast<unsigned char>(req[2]) << 8) | static_cast<unsigned char>(req[3])),
            req.size() - 20);
  EXPECT_EQ(Hex(req.substr(4, 4)), "2112a442");
  std::vector<std::pair<std::string, std::size_t>> attrs;  // type, offset
  // Each attribute has two bytes of type, two of length and a value padded to a multiple of four.
  // The five-byte user name takes 4 + 8 = 12 bytes.
  for (std::size_t at = 20; at + 4 <= req.size();) {
    attrs.emplace_back(Hex(req.substr(at, 2)), at);
    const std::size_t len = (static_cast<unsigned char>(req[at + 2]) << 8) | static_cast<unsigned char>(req[at + 3]);
    at += 4 + ((len + 3) / 4) * 4;
  }
  ASSERT_GE(attrs.size(), 3u);
  bool user = false;
  for (const auto& a : attrs)
    if (a.first == "0006") user = Hex(req.substr(a.second, 9)) == Hex(Bytes("0006 0005 73753a6f75"));
  EXPECT_TRUE(user);  // "su:ou": the peer's fragment first
  // MESSAGE-INTEGRITY: HMAC-SHA1 with the peer's password over the message
  // up to it, the length counting through it.
  const auto& mi = attrs[attrs.size() - 2];
  ASSERT_EQ(mi.first, "0008");
  EXPECT_EQ(Hex(req.substr(mi.second + 2, 2)), "0014");
  std::string signedPart = req.substr(0, mi.second);
  // FINGERPRINT was added later, so the length in the packet is too large for this check. It is
  // set to end with MESSAGE-INTEGRITY: its offset plus 24 (4 of header, 20 of HMAC) minus the
  // 20-byte message header.
  signedPart[2] = static_cast<char>((mi.second + 24 - 20) >> 8);
  signedPart[3] = static_cast<char>((mi.second + 24 - 20) & 0xff);
  unsigned char mac[20];
  unsigned int macLen = 0;
  HMAC(EVP_sha1(), kPeerPwd, 7, reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), mac,
       &macLen);
  EXPECT_EQ(Hex(req.substr(mi.second + 4, 20)), Hex(std::string(reinterpret_cast<char*>(mac), macLen)));
  // FINGERPRINT last: CRC-32 of everything before it, XOR 5354554e.
  const auto& fp = attrs.back();
  ASSERT_EQ(fp.first, "8028");
  EXPECT_EQ(fp.second + 8, req.size());
  // Computed over the packet as sent, because here the length field has to include FINGERPRINT
  // already.
  const std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(req.data()), static_cast<uInt>(fp.second))) ^
      0x5354554eu;
  const std::string crcBytes = {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16),
                                static_cast<char>(crc >> 8), static_cast<char>(crc)};
  EXPECT_EQ(Hex(req.substr(fp.second, 8)), "80280004" + Hex(crcBytes));
  // The bind PDU itself never goes out.
  for (const auto& s : w->sent) EXPECT_NE(static_cast<unsigned char>(s[0]), 0xd2);

  // 199 ms bring nothing and one more brings the second request, so the repeat interval is exactly
  // 200 ms.
  Run(199ms);
  EXPECT_EQ(w->sent.size(), 1u);
  Run(1ms);
  EXPECT_EQ(w->sent.size(), 2u);
  Run(5s);
  // One request and ten repeats. Five seconds have room for 25 more, so the repeats stop by
  // themselves.
  EXPECT_EQ(w->sent.size(), 11u);

  StunServer server(true);
  CCmMessageBlock last(w->sent.back().data(), static_cast<std::uint32_t>(w->sent.back().size()));
  server.op.ProcessStunMessage(last, &server);
  ASSERT_FALSE(server.out.empty());
  for (const auto& r : server.out) w->Deliver(r);
  // The answer is reported to the proxy, but the transport counts as bound only after
  // OnDataTptBindSucceed() below.
  EXPECT_EQ(proxy.stunBinds, std::vector<CmResult>{0});

  tpt->crc_enabled = true;
  tpt->OnDataTptBindSucceed(1, 0x1234567890ull);
  EXPECT_EQ(tpt->status, CMmDataTransport::kBound);
  EXPECT_TRUE(tpt->m_strBindRequest.empty());
  EXPECT_TRUE(w->dataCheck);
  // Without key strings the key comes from the conference id: the low 32 bits, high byte first,
  // then zero bytes up to 24. 0x1234567890 does not fit and loses its top byte, leaving 34567890.
  EXPECT_EQ(Hex(w->key1), "34567890" + std::string(40, '0'));
}

// The same bind over a real UDP socket, to show that the request is accepted by a peer that is
// reached through the system.
TEST_F(DataTransportTest, NewerKindBindsAgainstLoopbackStunServer) {
  namespace tt = transport_testing;
  tt::UdpServer server(tt::Answer::kAnswer);
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(server.port);
  // Connecting a UDP socket fixes its peer, so the transport can send without giving an address.
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  CCmComAutoPtr<ICmTransport> t(CreateSocketTransportForFd(fd, CM_TRANSPORT_KIND_UDP));
  tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, 8, 2, 0);
  tpt->m_pProxy = &proxy;
  tpt->InitStunBind(tt::kPwd, tt::kUfrag, tt::kPeerPwd, tt::kPeerUfrag);
  tpt->status = CMmDataTransport::kConnecting;
  tpt->OnConnectIndication(0, t.Get(), nullptr);
  EXPECT_EQ(tpt->conntype, 1u);
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  // Packets on a real socket arrive in real time, so this waits by pumping; moving the manual
  // clock alone would not bring them.
  ASSERT_TRUE(tt::PumpUntil([&] { return !proxy.stunBinds.empty(); }));
  EXPECT_EQ(proxy.stunBinds, std::vector<CmResult>{0});
  ASSERT_TRUE(server.peer);
  EXPECT_EQ(Hex(std::string(server.peer->bytes.begin(), server.peer->bytes.begin() + 8)).substr(0, 4), "0001");
  EXPECT_EQ(Hex(std::string(server.peer->bytes.begin() + 4, server.peer->bytes.begin() + 8)), "2112a442");
  tpt->OnDataTptBindSucceed(0, 5);
  EXPECT_EQ(tpt->status, CMmDataTransport::kBound);
  EXPECT_TRUE(tpt->m_strBindRequest.empty());
  const int seen = server.peer->received;
  // No repeat at 0.2 s steps; keep-alives start after 1 s.
  Run(900ms);
  // A condition that is never true makes the pump run its full time, so a repeat that was sent
  // would have arrived before the count is compared.
  tt::PumpUntil([] { return false; }, 20);
  EXPECT_EQ(server.peer->received, seen);
  tpt.reset();
}

TEST_F(DataTransportTest, BindTimerStopsOnBindSuccess) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_UDP);
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  Run(400ms);
  // The first request and the repeats at 200 and 400 ms.
  EXPECT_EQ(w->sent.size(), 3u);
  tpt->OnDataTptBindSucceed(0, 5);
  Run(5s);
  EXPECT_EQ(w->sent.size(), 3u);
}

TEST_F(DataTransportTest, ClassicKindOverTcpBindsByPduAndDispatches) {
  Wire* w = Make(16, CM_TRANSPORT_KIND_TCP);
  EXPECT_EQ(tpt->conntype, 2u);
  const std::string pdu = Bytes("15 00000007 00000009 00000005");
  CCmMessageBlock bind(pdu.data(), static_cast<std::uint32_t>(pdu.size()));
  tpt->SendBindRequest(bind);
  ASSERT_EQ(w->sent.size(), 1u);
  // No STUN message and no length in front: the classic kind sends the PDU byte for byte, even
  // over TCP.
  EXPECT_EQ(Hex(w->sent[0]), Hex(pdu));  // unframed
  Run(5s);
  EXPECT_EQ(w->sent.size(), 1u);  // no repeat over TCP

  w->Deliver(Bytes("16 00000000 00000007 00000009 00000005"));
  ASSERT_EQ(proxy.bindResponses.size(), 1u);
  // The proxy gets the answer without its type byte 0x16, which is 22.
  EXPECT_EQ(proxy.bindResponses[0], "00000000000000070000000900000005");
  tpt->OnDataTptBindSucceed(0, 5);
  EXPECT_EQ(tpt->status, CMmDataTransport::kBound);

  w->Deliver(Bytes("27 aabb"));
  w->Deliver(Bytes("4c 01"));
  w->Deliver(Bytes("d4 00"));
  // 0x27, 0x4c and 0xd4 are types 39, 76 and 212. Each goes to a manager method of its own; the
  // last also gets flow type 1, which belongs to data type 2.
  EXPECT_EQ(manager.pdus, (std::vector<std::string>{"39:aabb", "76:01", "212:1"}));
  lines.clear();
  // Type 66 is known and passes without the complaint, though nothing is recorded for it. Type 100
  // is not known and is traced.
  w->Deliver(Bytes("42 00"));
  EXPECT_TRUE(lines.empty() || !Traced("unknow type"));
  w->Deliver(Bytes("64 00"));
  EXPECT_TRUE(Traced("CMmDataTransport::OnReceive(), unknow type = 100"));
}

TEST_F(DataTransportTest, BindRequestOnlyWhenConnectedAndConferenceChecked) {
  tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, 16, 2, 0);
  tpt->status = CMmDataTransport::kConnecting;
  CCmMessageBlock bind(Bytes("15").data(), 1);
  // Before the connection is up a bind is refused without a trace of it in the state: the status
  // stays as it was and nothing is stored to be sent later.
  tpt->SendBindRequest(bind);
  EXPECT_EQ(tpt->status, CMmDataTransport::kConnecting);
  EXPECT_TRUE(tpt->m_strBindRequest.empty());
  EXPECT_TRUE(Traced("CMmDataTransport::SendBindRequest, 1"));

  Wire* w = Make(16, CM_TRANSPORT_KIND_TCP);
  tpt->SendBindRequest(bind);
  tpt->OnDataTptBindSucceed(0, 77);
  // Once bound, a further bind is refused too; the wire still shows one packet.
  tpt->SendBindRequest(bind);
  EXPECT_EQ(w->sent.size(), 1u);
  EXPECT_TRUE(Traced("CMmDataTransport::SendBindRequest, 4"));
  tpt->OnDataTptBindSucceed(0, 77);
  EXPECT_EQ(tpt->mconf, 77u);
  EXPECT_FALSE(Traced("mconf=77, confid=78"));
  // The first success fixes the conference id at 77. A later one with another id is traced and
  // does not replace it.
  tpt->OnDataTptBindSucceed(0, 78);
  EXPECT_EQ(tpt->mconf, 77u);
  EXPECT_TRUE(Traced("CMmDataTransport::OnDataTptBindSucceed, mconf=77, confid=78"));
}

// When the bind succeeds, the data check is switched on either with the key made from the
// conference id or with the two strings packed in strNewKey.
TEST_F(DataTransportTest, DataCheckKeys) {
  struct Row {
    const char* name;
    bool newKey;
    const char* key;  // hex of strNewKey
    bool on;
    const char* key1;
    const char* key2;
  };
  // strNewKey is two strings with a two-byte length each: 0003 616263 0002 7879 gives "abc" and
  // "xy". Both must fit and use up the block exactly. In the bad rows neither key is set and the
  // check stays off, even where the first string was readable.
  const Row rows[] = {
      {"default block", false, "", true, "00000005" "0000000000000000000000000000000000000000", ""},
      {"new key strings", true, "0003 616263 0002 7879", true, "616263", "7879"},
      {"empty strings", true, "0000 0000", true, "", ""},
      {"first runs past the end", true, "0005 616263", false, "", ""},
      {"second runs past the end", true, "0001 61 0003 78", false, "", ""},
      {"prefix cut", true, "0001 61 00", false, "", ""},
      {"bytes left over", true, "0001 61 0001 62 63", false, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Wire* w = Make(8, CM_TRANSPORT_KIND_TCP);
    CCmMessageBlock bind(Bytes("d2").data(), 1);
    tpt->SendBindRequest(bind);
    tpt->crc_enabled = true;
    tpt->newkey_enabled = r.newKey;
    tpt->strNewKey = Bytes(r.key);
    lines.clear();
    // The low 32 bits of this id give the 00000005 in the first row.
    tpt->OnDataTptBindSucceed(0, 0x100000005ull);
    EXPECT_EQ(w->dataCheck, r.on);
    EXPECT_EQ(Hex(w->key1), r.key1);
    EXPECT_EQ(Hex(w->key2), r.key2);
    if (!r.on) {
      // A refused block is traced by its length only, not by its bytes.
      EXPECT_TRUE(Traced("len=" + std::to_string(tpt->strNewKey.size())));
    }
    // Key bytes never reach a trace.
    if (r.newKey && r.on) {
      // "abc" is the first key of the second row, the bytes 616263.
      EXPECT_FALSE(Traced("abc"));
    }
  }
}

// The check needs both the newer kind and crc_enabled. Type 8 runs without the flag and type 16
// with it, so each pass lacks exactly one of the two.
TEST_F(DataTransportTest, NoDataCheckWithoutCrcOrForClassic) {
  for (std::uint8_t type : {8, 16}) {
    Wire* w = Make(type, CM_TRANSPORT_KIND_TCP);
    CCmMessageBlock bind(Bytes("d2").data(), 1);
    tpt->SendBindRequest(bind);
    tpt->crc_enabled = type == 16;
    tpt->OnDataTptBindSucceed(0, 5);
    EXPECT_FALSE(w->dataCheck);
  }
}

TEST_F(DataTransportTest, CrcModuleNeedsAllFourStrings) {
  Make(8, CM_TRANSPORT_KIND_UDP);
  const CCmString key(24, 'k'), iv(16, 'i');
  // One empty string out of four is enough for no module to be made; the other three are not used
  // on their own.
  tpt->SetDataCRCInfo(key, iv, key, "");
  EXPECT_FALSE(tpt->m_pCrcModule);
  tpt->SetDataCRCInfo(key, iv, key, iv);
  EXPECT_TRUE(tpt->m_pCrcModule);
  EXPECT_FALSE(Traced("kkkk"));
}

TEST_F(DataTransportTest, FramedSendAndReceive) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_TCP);
  std::string packet(100, '\x80');
  CCmMessageBlock out(packet.data(), 100);
  EXPECT_EQ(tpt->Send(&out), 0u);
  ASSERT_EQ(w->sent.size(), 1u);
  // A stream has no packet borders, so each packet gets its length in front, two bytes with the
  // high one first: 100 is 0064, and the frame is 102 bytes long.
  EXPECT_EQ(w->sent[0].size(), 102u);
  EXPECT_EQ(Hex(w->sent[0].substr(0, 2)), "0064");
  EXPECT_EQ(out.GetChainedLength(), 100u);  // the caller's block is kept

  // The largest packet fits; one byte more is refused, nothing sent.
  std::string big(65535, '\x80');
  // 65535 is the most a two-byte length can say. A longer packet has to be refused as a whole,
  // since a cut length would make the receiver lose the frame borders.
  CCmMessageBlock fits(big.data(), 65535);
  EXPECT_EQ(tpt->Send(&fits), 0u);
  EXPECT_EQ(Hex(w->sent.back().substr(0, 2)), "ffff");
  big.push_back('\x80');
  CCmMessageBlock tooBig(big.data(), 65536);
  EXPECT_EQ(tpt->Send(&tooBig), 30000001u);
  EXPECT_EQ(w->sent.size(), 2u);

  const std::string rtp = Bytes("80 60 0001 00000010 00000020");
  // The frame of 12 bytes comes in two pieces, 5 and 7. The first must be held back, and the
  // packet is handed on once, when it is complete.
  w->Deliver(Bytes("000c") + rtp.substr(0, 5));
  w->Deliver(rtp.substr(5));
  ASSERT_EQ(manager.qor.size(), 1u);
  EXPECT_EQ(Hex(manager.qor[0].bytes), Hex(rtp));
  EXPECT_EQ(manager.qor[0].rtp, 1);
  EXPECT_EQ(manager.qor[0].app, 2u);
}

// The top two bits of the first byte choose the route: 10 is media, 00 is STUN, and the others are
// dropped.
TEST_F(DataTransportTest, UdpReceiveRoutesByFirstByte) {
  struct Row {
    const char* hex;
    int qor;  // -1 nothing, else expected is-RTP
    bool stun;
  };
  // For media, the low seven bits of the second byte tell RTP from RTCP: 64 to 95 is RTCP. c8 is
  // 200 and 200 - 128 = 72, so RTCP; e0 gives 96 and bf gives 63, both RTP with the marker bit
  // set. A single byte has no second one to look at and is dropped.
  const Row rows[] = {
      {"80 60 0000", 1, false},   // pt 96
      {"80 c8 0000", 0, false},   // sender report
      {"81 c9 0000", 0, false},   // receiver report
      {"80 03 0000", 1, false},   // pt 3
      {"80 1a 0000", 1, false},   // pt 26
      {"80 a1 0000", 1, false},   // pt 33, marker
      {"80 df 0000", 0, false},   // packet type 223
      {"80 e0 0000", 1, false},   // pt 96, marker
      {"80 bf 0000", 1, false},   // pt 63
      {"80 40 0000", 0, false},   // pt 64
      {"bf 00", 1, false},
      {"00 01 0000 2112a442 000000000000000000000000", -1, true},
      {"01 01 0000", -1, true},
      {"40 00 0000", -1, false},
      {"c0 60 0000", -1, false},
      {"80", -1, false},
  };
  Wire* w = Make(8, CM_TRANSPORT_KIND_UDP);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hex);
    manager.qor.clear();
    lines.clear();
    w->Deliver(Bytes(r.hex));
    if (r.qor < 0) {
      EXPECT_TRUE(manager.qor.empty());
    } else {
      ASSERT_EQ(manager.qor.size(), 1u);
      EXPECT_EQ(manager.qor[0].rtp, r.qor);
    }
    // STUN messages leave no mark in the manager, so the trace of the STUN code shows that they
    // got there.
    EXPECT_EQ(Traced("CMmClientStun::ProcessMessage"), r.stun);
  }
}

TEST_F(DataTransportTest, FailedCrcCheckDrops) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_UDP);
  const CCmString key(24, 'k'), iv(16, 'i'), other(24, 'o');
  tpt->SetDataCRCInfo(key, iv, key, iv);
  // The peer's ids, session type, key and vector must equal those Make() and the test gave the
  // transport, or its trailer would not match.
  CMmCrcModule peer(CrcModuleParam{0x100000005ull, 7, 8});
  peer.SetEncryptKey(key, iv);
  const std::string rtp = Bytes("80 60 0001 00000010 00000020 00000030");
  auto* protectedBlock = new CCmMessageBlock(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  peer.GenerateCrcCipher(protectedBlock);
  const std::string good = protectedBlock->FlattenChained();
  delete protectedBlock;
  w->Deliver(good);
  ASSERT_EQ(manager.qor.size(), 1u);
  EXPECT_EQ(Hex(manager.qor[0].bytes), Hex(rtp));  // trailer cut off
  std::string bad = good;
  // One changed bit in the trailer is enough: the packet is dropped without reaching the manager.
  bad.back() ^= 1;
  w->Deliver(bad);
  EXPECT_EQ(manager.qor.size(), 1u);
  // Outgoing packets get the trailer.
  CCmMessageBlock out(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  tpt->Send(&out);
  // The transport's output equals the peer's byte for byte, so the trailer depends only on the
  // packet, the ids and the keys.
  EXPECT_EQ(Hex(w->sent.back()), Hex(good));
}

TEST_F(DataTransportTest, FramedSendCountsTheTrailer) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_TCP);
  const CCmString key(24, 'k'), iv(16, 'i');
  tpt->SetDataCRCInfo(key, iv, key, iv);
  const std::string rtp = Bytes("80 60 0001 00000010 00000020 00000030");
  CCmMessageBlock out(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  ASSERT_EQ(tpt->Send(&out), 0u);
  ASSERT_EQ(w->sent.size(), 1u);
  // The trailer has to be added before the length is written: 16 + 16 = 32, which is 0020. With
  // the length of the bare packet the receiver would take the trailer for the next frame.
  EXPECT_EQ(Hex(w->sent[0].substr(0, 2)), "0020");  // 16 bytes and the 16-byte trailer
  EXPECT_EQ(Hex(w->sent[0].substr(2, 16)), Hex(rtp));
  // Its own frames come back through the check.
  w->Deliver(w->sent[0]);
  ASSERT_EQ(manager.qor.size(), 1u);
  EXPECT_EQ(Hex(manager.qor[0].bytes), Hex(rtp));
}

TEST_F(DataTransportTest, ABlockWithRoomIsSentInPlaceAndGivenBackAsItWas) {
  // Framed over TCP with the trailer, from a block with lead and tail
  // bytes around its packet: the same frame as from an exact-size block,
  // and the block's bytes and pointers unchanged after.
  Wire* w = Make(8, CM_TRANSPORT_KIND_TCP);
  const CCmString key(24, 'k'), iv(16, 'i');
  tpt->SetDataCRCInfo(key, iv, key, iv);
  const std::string rtp = Bytes("80 60 0001 00000010 00000020 00000030 40");
  CCmMessageBlock exact(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  ASSERT_EQ(tpt->Send(&exact), 0u);
  ASSERT_EQ(w->sent.size(), 1u);
  const std::string expected = w->sent[0];
  // 2 bytes of length, 17 of packet and 16 of trailer: 35. The packet's odd size shows that
  // nothing is padded.
  ASSERT_EQ(expected.size(), 2 + rtp.size() + 16);

  const std::string lead = "LEAD", after(20, 'T');
  // 16 is exactly the trailer's size, the smallest tail that allows sending in place; 20 leaves
  // four bytes that must not be touched.
  for (const std::size_t room : {std::size_t{16}, std::size_t{20}}) {
    CCmMessageBlock roomy(static_cast<std::uint32_t>(lead.size() + rtp.size() + room));
    roomy.Write(lead.data(), static_cast<std::uint32_t>(lead.size()));
    roomy.Write(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
    roomy.Write(after.data(), static_cast<std::uint32_t>(room));
    // The T bytes were written and are now taken back, so they lie behind the write pointer as
    // free room with known content. Trailer bytes left there after the send would show.
    roomy.RetreatTopLevelWritePtr(static_cast<std::uint32_t>(room));
    // Moves past LEAD, which gives four bytes in front of the packet, more than the two the length
    // needs.
    roomy.AdvanceTopLevelReadPtr(static_cast<std::uint32_t>(lead.size()));
    std::uint8_t* const read = roomy.m_pReadPtr;
    std::uint8_t* const write = roomy.m_pWritePtr;
    ASSERT_EQ(tpt->Send(&roomy), 0u);
    EXPECT_EQ(Hex(w->sent.back()), Hex(expected)) << room;
    EXPECT_EQ(roomy.m_pReadPtr, read);
    EXPECT_EQ(roomy.m_pWritePtr, write);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read - lead.size()), lead.size()), lead);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), rtp.size()), rtp);
    // The room behind the packet belongs to the caller too: it may hold data of a larger buffer,
    // so it has to be put back after the send.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(write), room), after.substr(0, room));
  }
  // One byte short of the trailer's room: copied, the same frame.
  CCmMessageBlock tight(static_cast<std::uint32_t>(2 + rtp.size() + 15));
  tight.Write("\0\0", 2);
  tight.AdvanceTopLevelReadPtr(2);
  tight.Write(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  ASSERT_EQ(tpt->Send(&tight), 0u);
  // The tail is 34 - 2 - 17 = 15 bytes. The receiver must not be able to tell which way the frame
  // was built.
  EXPECT_EQ(Hex(w->sent.back()), Hex(expected));
  EXPECT_EQ(tight.GetTopLevelLength(), rtp.size());
}

// For the newer kind a lost connection is not the end: the transport stays bound and waits for a
// new connection to be adopted. Until then a send fails with a result of its own, 30000005.
TEST_F(DataTransportTest, NewerKindDropKeepsStateAndSendFails) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_TCP);
  // The transport lets go of the wire when it drops; this reference keeps the pointer usable until
  // the test gives it back.
  w->AddReference();
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  tpt->OnDataTptBindSucceed(0, 5);
  tpt->OnDisconnect(31000011, w);
  EXPECT_TRUE(proxy.drops.empty());
  EXPECT_EQ(tpt->status, CMmDataTransport::kBound);
  EXPECT_TRUE(tpt->m_bConnected);
  EXPECT_EQ(tpt->conntype, 2u);
  std::string packet(10, '\x80');
  CCmMessageBlock out(packet.data(), 10);
  EXPECT_EQ(tpt->Send(&out), 30000005u);
  w->ReleaseReference();
}

// The classic kind has no such adoption, so the same event resets the transport and goes to the
// proxy.
TEST_F(DataTransportTest, ClassicDropIsReported) {
  Wire* w = Make(16, CM_TRANSPORT_KIND_TCP);
  w->AddReference();
  tpt->OnDisconnect(31000011, w);
  EXPECT_EQ(proxy.drops, std::vector<CmResult>{31000011});
  EXPECT_EQ(tpt->status, CMmDataTransport::kIdle);
  EXPECT_FALSE(tpt->m_bConnected);
  w->ReleaseReference();
}

TEST_F(DataTransportTest, OnSendReportsFlowType) {
  struct Row {
    unsigned int app;
    unsigned int flow;
    bool sendData;
  };
  // The flow type follows from the data type: 1 gives 8, 2 gives 1, and 4, 8 and 16 give 200 to
  // 202. A type outside the list, here 3, gives flow 0 and no send notice, but the connection's
  // address is still reported.
  for (const Row& r : {Row{1, 8, true}, Row{2, 1, true}, Row{4, 200, true}, Row{8, 201, true}, Row{16, 202, true},
                       Row{3, 0, false}}) {
    SCOPED_TRACE(r.app);
    manager.sendData.clear();
    manager.infos.clear();
    Wire* w = Make(8, CM_TRANSPORT_KIND_UDP, r.app);
    tpt->OnSend(w, nullptr);
    EXPECT_EQ(manager.sendData, r.sendData ? std::vector<unsigned int>{r.flow} : std::vector<unsigned int>{});
    ASSERT_EQ(manager.infos.size(), 1u);
    EXPECT_EQ(manager.infos[0].first, 40123);
    EXPECT_EQ(manager.infos[0].second, r.flow);
  }
}

TEST_F(DataTransportTest, TransportTypes) {
  struct Row {
    std::uint32_t kind;
    std::uint32_t conntype;
    unsigned char type;
  };
  // Two numberings for the same thing: conntype uses 1, 2 and 4, GetTransptType() 0, 1 and 3. A
  // gateway connection counts as TLS in both.
  for (const Row& r : {Row{CM_TRANSPORT_KIND_UDP, 1, 0}, Row{CM_TRANSPORT_KIND_TCP, 2, 1},
                       Row{CM_TRANSPORT_KIND_TLS, 4, 3}, Row{CM_TRANSPORT_KIND_GATEWAY, 4, 3}}) {
    Make(8, r.kind);
    EXPECT_EQ(tpt->conntype, r.conntype);
    unsigned char t = 99;
    EXPECT_EQ(tpt->GetTransptType(t), 0u);
    EXPECT_EQ(t, r.type);
  }
  tpt->Disconnect(0);
  unsigned char t = 99;
  // Without a connection the call fails and leaves the argument as it was.
  EXPECT_EQ(tpt->GetTransptType(t), 30000001u);
  EXPECT_EQ(t, 99);
}

TEST_F(DataTransportTest, StunRequestCountRestarts) {
  Wire* w = Make(8, CM_TRANSPORT_KIND_UDP);
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  Run(200ms);
  EXPECT_EQ(w->sent.size(), 2u);
  EXPECT_EQ(tpt->GetStunRequestCount(), 2);
  // Reading the count sets it back to 0, so two readers would take each other's numbers.
  EXPECT_EQ(tpt->GetStunRequestCount(), 0);
}

// The rebuild bind is a PDU for both kinds, the newer one included, and goes out unframed and only
// on the new wire.
TEST_F(DataTransportTest, RebuildBindPdus) {
  struct Row {
    std::uint8_t session;
    bool v2;
    const char* hex;
  };
  // All four start with the user id 7 and the second id 9. The first and third then carry the low
  // half of the bind value, 5; version 2 sends the whole as decimal text, ten digits of
  // "4294967301". The newer kind adds more fields, among them the data type 4 and the client
  // version 11 (0b).
  const Row rows[] = {
      {16, false, "15 00000007 00000009 00000005"},
      {16, true, "c4 00000007 00000009 000a 34323934393637333031"},
      {8, false, "d2 00000007 00000009 00000005 00000004 0000000b 00000007 00000000 0000 0000"},
      {8, true, "d8 00000007 00000009 000a 34323934393637333031 00000004 0000000b 00000007 00000000 0000 0000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hex);
    Wire* old = Make(r.session, CM_TRANSPORT_KIND_TCP, 4);
    Wire* w = StartRebuild(CM_TRANSPORT_KIND_TCP, 7, r.v2);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->sent.size(), 1u);
    EXPECT_EQ(Hex(w->sent[0]), Hex(Bytes(r.hex)));
    EXPECT_TRUE(old->sent.empty());
  }
}

TEST_F(DataTransportTest, RebuildOverUdpGivesUpAfterThousandBinds) {
  Make(16, CM_TRANSPORT_KIND_UDP);
  Wire* w = StartRebuild(CM_TRANSPORT_KIND_UDP);
  ASSERT_NE(w, nullptr);
  w->AddReference();
  // The first bind goes out at once and one more every 200 ms, so 998 periods give 999.
  Run(200ms * 998);
  EXPECT_EQ(w->sent.size(), 999u);
  EXPECT_TRUE(manager.rebuilds.empty());
  Run(200ms);
  EXPECT_EQ(w->sent.size(), 1000u);
  EXPECT_TRUE(manager.rebuilds.empty());
  // The tick after the thousandth bind sends nothing and gives up instead, so the whole attempt
  // lasts 1000 x 0.2 s = 200 s.
  Run(200ms);
  EXPECT_EQ(w->sent.size(), 1000u);
  // User id, failure, and 255 as the connection type, the value reported when the rebuild was not
  // for a change of protocol.
  EXPECT_EQ(manager.rebuilds, (std::vector<Manager::Rebuilt>{{7, 30000001, 255}}));
  EXPECT_EQ(tpt->m_pEngine, nullptr);
  EXPECT_EQ(w->disconnects, 1);
  EXPECT_EQ(tpt->status, CMmDataTransport::kConnected);  // the old connection goes on
  w->ReleaseReference();
}

// Over TCP the bind is sent once, since the stream delivers it, and one timer limits the wait. The
// failure comes at 15 s exactly and not a millisecond before.
TEST_F(DataTransportTest, RebuildOverTcpWaitsFifteenSeconds) {
  Make(16, CM_TRANSPORT_KIND_TCP);
  Wire* w = StartRebuild(CM_TRANSPORT_KIND_TCP);
  ASSERT_NE(w, nullptr);
  w->AddReference();
  Run(14999ms);
  EXPECT_TRUE(manager.rebuilds.empty());
  Run(1ms);
  EXPECT_EQ(w->sent.size(), 1u);
  EXPECT_EQ(manager.rebuilds, (std::vector<Manager::Rebuilt>{{7, 30000001, 255}}));
  w->ReleaseReference();
}

TEST_F(DataTransportTest, RebuildResponseWithNewKeyTakesOver) {
  Wire* old = Make(8, CM_TRANSPORT_KIND_TCP);
  old->AddReference();
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  tpt->OnDataTptBindSucceed(0, 5);
  Wire* w = StartRebuild(CM_TRANSPORT_KIND_TCP);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(tpt->RebuildingByProtChange() == false);
  // Result 0, two ids, a value, then flags 5, 0 and the key block.
  w->Deliver(Bytes("d7 00000000 00000007 00000009 00000005 00000005 00000000 0009 0003616263 00027879 0000"));
  EXPECT_TRUE(tpt->crc_enabled);
  EXPECT_TRUE(tpt->newkey_enabled);
  // The length 0009 covers the packed keys: 2 + 3 and 2 + 2 bytes. The transport stores these nine
  // without the outer length, in the form it splits when it switches the check on.
  EXPECT_EQ(Hex(tpt->strNewKey), "0003616263" "00027879");
  // The change is complete when Deliver() returns: the new wire is the transport's, the engine is
  // gone and the old wire has been disconnected once.
  EXPECT_EQ(tpt->m_pTransport.Get(), w);
  EXPECT_EQ(tpt->m_pEngine, nullptr);
  EXPECT_EQ(old->disconnects, 1);
  EXPECT_TRUE(w->dataCheck);
  EXPECT_EQ(Hex(w->key1), "616263");
  EXPECT_EQ(Hex(w->key2), "7879");
  EXPECT_EQ(manager.rebuilds, (std::vector<Manager::Rebuilt>{{7, 0, 255}}));
  EXPECT_EQ(w->disconnects, 0);
  // The new connection is this transport's now.
  std::string packet(4, '\x80');
  CCmMessageBlock out(packet.data(), 4);
  EXPECT_EQ(tpt->Send(&out), 0u);
  // Sends now take the new wire, with the framing the newer kind uses over a stream.
  EXPECT_EQ(Hex(w->sent.back()), "000480808080");
  old->ReleaseReference();
}

TEST_F(DataTransportTest, RebuildClassicResponseAndEarlyData) {
  Make(16, CM_TRANSPORT_KIND_TCP);
  Wire* w = StartRebuild(CM_TRANSPORT_KIND_UDP, 7, false, true);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(tpt->RebuildingByProtChange());
  w->Deliver(Bytes("27 aabb"));
  // Data may arrive on the new connection before the bind answer. The engine passes it on to the
  // manager, so nothing is lost during the change.
  EXPECT_EQ(manager.pdus, std::vector<std::string>{"39:aabb"});
  EXPECT_TRUE(Traced("CMmRebuildEngine::OnReceive, 39"));
  w->Deliver(Bytes("16 00000000 00000007 00000009 00000005"));
  EXPECT_FALSE(tpt->crc_enabled);
  EXPECT_EQ(tpt->m_pTransport.Get(), w);
  // The transport was on TCP, conntype 2, and takes the type of the UDP wire that replaced it.
  EXPECT_EQ(tpt->conntype, 1u);  // by protocol change: the new type
  // With a change of protocol the report names the new connection type, 0 for UDP, where the other
  // rebuilds say 255.
  EXPECT_EQ(manager.rebuilds, (std::vector<Manager::Rebuilt>{{7, 0, 0}}));
}

TEST_F(DataTransportTest, RebuildFailures) {
  struct Row {
    const char* name;
    const char* answer;
  };
  // A result other than 0, an answer cut inside the result and one cut inside the flags end the
  // same way: failure is reported once, the new wire is closed and the old one stays in use.
  const Row rows[] = {
      {"refused", "16 00000001 00000007 00000009 00000005"},
      {"short response", "16 000000"},
      {"short new response", "d7 00000000 00000007 00000009 00000005 0000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    manager.rebuilds.clear();
    Wire* old = Make(16, CM_TRANSPORT_KIND_TCP);
    Wire* w = StartRebuild(CM_TRANSPORT_KIND_TCP);
    ASSERT_NE(w, nullptr);
    w->AddReference();
    w->Deliver(Bytes(r.answer));
    EXPECT_EQ(manager.rebuilds, (std::vector<Manager::Rebuilt>{{7, 30000001, 255}}));
    EXPECT_EQ(tpt->m_pTransport.Get(), old);
    EXPECT_EQ(w->disconnects, 1);
    w->ReleaseReference();
  }
}

TEST_F(DataTransportTest, SecondRebuildWarnsAndUserZeroReportsNothing) {
  Make(16, CM_TRANSPORT_KIND_TCP);
  ASSERT_NE(StartRebuild(CM_TRANSPORT_KIND_TCP), nullptr);
  CMmRebuildEngine* first = tpt->m_pEngine;
  _NEWCS_::CsRebuildSessInfo info;
  info.UserID = CMmSID(8);
  // Returns success although nothing is started: the first engine goes on with its own user, and
  // the 8 given here is ignored.
  EXPECT_EQ(tpt->Rebuild(CCmInetAddr(), CCmInetAddr(), CCmInetAddr(), 0, 0, 0, nullptr, info, 0, ""), 0u);
  EXPECT_EQ(tpt->m_pEngine, first);
  EXPECT_TRUE(Traced("CMmDataTransport::Rebuild, IntelEngine: "));
  // Ends the running rebuild from outside, which clears the way for a new one.
  tpt->IntelDisc(1, CMmSID());
  EXPECT_EQ(tpt->m_pEngine, nullptr);

  // User id 0 cannot be bound. The engine sends nothing and ends within the connect indication; no
  // result is reported, as there is no user to report it for.
  Wire* w = StartRebuild(CM_TRANSPORT_KIND_TCP, 0);
  EXPECT_EQ(w->sent.size(), 0u);
  EXPECT_TRUE(Traced("CMmRebuildEngine::IntelSendBind, Error"));
  EXPECT_EQ(tpt->m_pEngine, nullptr);
  EXPECT_TRUE(manager.rebuilds.empty());
}

TEST_F(DataTransportTest, ConnectMakesTheKindsConnector) {
  // Classic: the connection manager's detection connector; none given fails.
  tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, 16, 2, 0);
  // The classic kind gets its connector from the connection manager. Without one the call fails
  // and the status stays idle, so a later attempt is possible.
  EXPECT_EQ(tpt->Connect(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 5005), CCmInetAddr(), 0, 0, 0, "",
                         0, nullptr),
            30000001u);
  EXPECT_EQ(tpt->status, CMmDataTransport::kIdle);
  tpt = std::make_unique<CMmDataTransport>(CCmConnectionManager::Instance(), &manager, 16, 2, 0);
  EXPECT_EQ(tpt->Connect(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 5005), CCmInetAddr(), 0, 2, 0, "",
                         0, nullptr),
            0u);
  // The forced type is traced as an error here, but the connect goes on and returns 0.
  EXPECT_TRUE(Traced("CMmDataTransport::Connect, Error, ForceConnType: 2"));
  EXPECT_EQ(tpt->status, CMmDataTransport::kConnecting);
  EXPECT_TRUE(tpt->m_pConnector);
  EXPECT_EQ(tpt->m_pStunConnector, nullptr);
  // Newer kinds: a STUN detection connector.
  tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, 8, 2, 0);
  tpt->InitStunBind(kPwd, kUfrag, kPeerPwd, kPeerUfrag);
  // No connection manager is given and it still works: the newer kind makes its STUN connector
  // itself, held both as the general connector and by its special type.
  EXPECT_EQ(tpt->Connect(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 5005), CCmInetAddr(), 0, 0, 0, "",
                         0, nullptr),
            0u);
  EXPECT_NE(tpt->m_pStunConnector, nullptr);
  EXPECT_TRUE(tpt->m_pConnector);
  // Disconnecting while still connecting has to give up the connector, or its late result would
  // reach a transport that is done with it.
  tpt->Disconnect(0);
  EXPECT_FALSE(tpt->m_pConnector);
}

TEST_F(DataTransportTest, FailedConnectResetsAndIsReported) {
  tpt = std::make_unique<CMmDataTransport>(nullptr, &manager, 16, 2, 0);
  tpt->m_pProxy = &proxy;
  tpt->status = CMmDataTransport::kConnecting;
  // This code gets a trace about the certificate of its own but is otherwise a failure like
  // others: back to idle, and the same number goes to the proxy.
  tpt->OnConnectIndication(12037, nullptr, nullptr);
  EXPECT_TRUE(Traced("data transport don't need ssl cerification"));
  EXPECT_EQ(tpt->status, CMmDataTransport::kIdle);
  EXPECT_EQ(proxy.connects, std::vector<CmResult>{12037});
}

// The other half of a drop on the newer kind: a STUN connector has found a new path, and the
// transport moves to it while staying bound.
TEST_F(DataTransportTest, ReconnectedConnectionIsAdopted) {
  Wire* old = Make(8, CM_TRANSPORT_KIND_UDP);
  old->AddReference();
  CCmMessageBlock bind(Bytes("d2").data(), 1);
  tpt->SendBindRequest(bind);
  tpt->OnDataTptBindSucceed(0, 5);
  manager.infos.clear();
  auto* fresh = new Wire(CM_TRANSPORT_KIND_UDP);
  kept.emplace_back(fresh);
  CCmComAutoPtr<Race> race(new Race());
  // The same transport again, or none without a connector: refused.
  tpt->OnStunBindFinish(race.Get(), old);
  EXPECT_EQ(tpt->m_pTransport.Get(), old);
  tpt->OnStunBindFinish(nullptr, fresh);
  EXPECT_EQ(tpt->m_pTransport.Get(), old);
  tpt->OnStunBindFinish(race.Get(), fresh);
  EXPECT_EQ(tpt->m_pTransport.Get(), fresh);
  // The transport becomes the new wire's sink, or packets arriving there would go nowhere.
  EXPECT_EQ(fresh->sink, tpt.get());
  EXPECT_EQ(old->disconnects, 1);
  EXPECT_EQ(tpt->status, CMmDataTransport::kBound);  // no new bind
  EXPECT_TRUE(proxy.stunBinds.empty());
  // The manager is told about the connection again, because its local address can differ from the
  // old one's.
  ASSERT_EQ(manager.infos.size(), 1u);
  EXPECT_EQ(manager.infos[0].second, 1u);
  std::string packet(4, '\x80');
  CCmMessageBlock out(packet.data(), 4);
  EXPECT_EQ(tpt->Send(&out), 0u);
  EXPECT_EQ(fresh->sent.size(), 1u);
  old->ReleaseReference();
}

TEST_F(DataTransportTest, ClientStunGiveUpEndsTheConnection) {
  Make(8, CM_TRANSPORT_KIND_UDP);
  // Unlike a drop of the wire, this is the STUN side giving up for good. The newer kind then does
  // reset itself, lets go of the wire and reports the loss with the given reason.
  tpt->OnDataTptDisconnect(30000014);
  EXPECT_EQ(proxy.drops, std::vector<CmResult>{30000014});
  EXPECT_EQ(tpt->status, CMmDataTransport::kIdle);
  EXPECT_FALSE(tpt->m_pTransport);
}

TEST(MmSplitNewKey, RefusesWhole) {
  CCmString a = "x", b = "y";
  EXPECT_FALSE(_NEWCS_::MmSplitNewKey(Bytes("0002 61"), a, b));
  // The length promises two bytes and one is there. Both results are emptied, so a caller that
  // ignores the return value finds no old or half-read key in them.
  EXPECT_TRUE(a.empty() && b.empty());
  EXPECT_TRUE(_NEWCS_::MmSplitNewKey(Bytes("0001 61 0002 6263"), a, b));
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "bc");
}

}  // namespace
