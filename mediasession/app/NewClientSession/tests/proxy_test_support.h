// Stand-ins for the data transport proxy's tests: a connection wire that
// records what is sent, connections whose connect only records its
// arguments, a proxy that makes those, and a session manager stand-in that
// records the proxy's reports and, like a session, sends the bind request on
// a connect and confirms the main's STUN bind.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_message_block.h"

namespace proxy_testing {

using _NEWCS_::CMmDataTransport;
using _NEWCS_::CMmDataTransportProxy;

// Counts its own references from zero and deletes itself when the last is released. It therefore
// has to be created with new, and a holder takes a reference before anyone releases one.
class Wire final : public ICmTransport {
 public:
  explicit Wire(std::uint32_t kind) : kind(kind) {}
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    // The new count is kept in a local because count is gone once the object has deleted itself.
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  // The onSend hook runs first, so it sees the counters and the sent list without the current
  // block. With record off the block is still counted but no copy is kept, which suits long runs.
  CmResult SendData(CCmMessageBlock& d, void*) override {
    if (onSend) onSend();
    if (record) sent.push_back(d.FlattenChained());
    ++sends;
    // A block counts as data when its third byte is 0x80. The length test makes that byte
    // readable: a first part of two bytes is never counted, even if more parts are chained to it.
    if (d.GetTopLevelLength() > 2 && d.m_pReadPtr[2] == 0x80) ++dataSends;
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    // Ids other than these two leave arg as it was and still return 0.
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = kind;
    if (id == 7777) *static_cast<int*>(arg) = 42;
    return 0;
  }
  CmResult SetOption(std::uint32_t id, void*) override {
    options.push_back(id);
    return 0;
  }
  // The sink is not told and stays set, so a test that wants a disconnect reported calls the sink
  // itself.
  CmResult Disconnect(CmResult) override { return 0; }
  std::atomic<std::uint32_t> count{0};
  std::uint32_t kind;
  ICmTransportSink* sink = nullptr;
  bool record = true;
  std::function<void()> onSend;
  std::vector<std::string> sent;
  long sends = 0;
  long dataSends = 0;
  std::vector<std::uint32_t> options;
};

// Connect records what it was asked and leaves the rest to the test.
class FakeConn final : public CMmDataTransport {
 public:
  using CMmDataTransport::CMmDataTransport;
  using CMmDataTransport::Connect;
  CmResult Connect(const CCmInetAddr&, const CCmInetAddr& aTcp, const CCmInetAddr&, unsigned char, unsigned int force,
                   signed char, CCmString, unsigned char, _NEWCS_::SPA_DATA_HEADER* pHeader) override {
    // The old connection is dropped before the status is set, so kConnecting is what remains
    // afterwards.
    Disconnect(0);
    status = kConnecting;
    forced = force;
    tcpPort = aTcp.GetPort();
    // The text "(none)" keeps a missing header apart from one whose redirect address is empty.
    header = pHeader != nullptr ? pHeader->strRedirectAddr : "(none)";
    return 0;
  }
  // Holds 99 until Connect runs, so a recorded 0 means that 0 was really passed.
  unsigned forced = 99;
  std::uint16_t tcpPort = 0;
  CCmString header;
};

class Manager final : public _NEWCS_::CMmClientSessionManager {
 public:
  void OnConnect(CmResult r, signed char cmd, _NEWCS_::CMmSessionTransport* t) override {
    calls.push_back("connect " + std::to_string(r) + " " + std::to_string(cmd));
    // The bind goes out from inside the connect report. The cast is unchecked, so the transport
    // reported here has to be a data transport proxy.
    if (r == 0 && sendBind) {
      CCmMessageBlock bind("BIND", 4);
      static_cast<CMmDataTransportProxy*>(t)->SendBindRequest(bind);
    }
    // Runs after a failed connect too, and after the bind on a successful one.
    if (onConnect) onConnect();
  }
  void OnDisconnect(CmResult r, signed char cmd, _NEWCS_::CMmSessionTransport*) override {
    calls.push_back("disconnect " + std::to_string(r) + " " + std::to_string(cmd));
  }
  void OnMCSBindDataChannel(CCmMessageBlock* b, CMmDataTransportProxy*, void*) override {
    calls.push_back("bind22 " + std::to_string(b->GetChainedLength()));
  }
  void OnMcsBindRespNew(CCmMessageBlock* b, CMmDataTransportProxy*, CMmDataTransport*) override {
    calls.push_back("bind215 " + std::to_string(b->GetChainedLength()));
  }
  void OnMcsStunBindRespNew(CmResult r, CMmDataTransportProxy* p, CMmDataTransport* c) override {
    calls.push_back("stunbind " + std::to_string(r));
    // Calls back into the proxy while it is still reporting. With confirm off, the test has to
    // confirm the bind itself.
    if (r == 0 && confirm) p->OnDataTptBindSucceed(7, 5, c);
  }
  void OnMcsUplinkNetFeedBack(const _NEWCS_::UpLinkNetFeedBackInfo& i, _NEWCS_::CMmSessionTransport*) override {
    calls.push_back("uplink " + std::to_string(i.dwValue1));
  }
  void OnMcsDownLinkStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c, _NEWCS_::CMmSessionTransport*) override {
    // The numbers are joined without separators: 1, 0 and 2 read "downlink 102".
    calls.push_back("downlink " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  bool sendBind = true;
  bool confirm = true;
  std::function<void()> onConnect;
  std::vector<std::string> calls;
};

class TestProxy final : public CMmDataTransportProxy {
 public:
  TestProxy(_NEWCS_::CMmClientSessionManager* m, std::uint32_t appType, std::uint8_t sessType = 8)
      : CMmDataTransportProxy(nullptr, m, sessType, appType, 0), m_pMgr(m), m_app(appType), m_sess(sessType) {}
  // Disconnects while this class is still whole. From the base destructor, virtual calls would no
  // longer reach the overrides here.
  ~TestProxy() override { Disconnect(0); }
  // In order of creation and not owned. Entries are not removed, so a pointer is good only while
  // its connection lives.
  std::vector<FakeConn*> made;

 protected:
  CMmDataTransport* NewDataTransport() override {
    auto* c = new FakeConn(nullptr, m_pMgr, m_sess, m_app, 0);
    made.push_back(c);
    return c;
  }

 private:
  _NEWCS_::CMmClientSessionManager* m_pMgr;
  std::uint32_t m_app;
  std::uint8_t m_sess;
};

}  // namespace proxy_testing
