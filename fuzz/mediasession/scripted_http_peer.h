// For fuzz targets whose code waits on a server's HTTP answer: every
// request channel connects, in process, to a scripted peer that records
// what the channel wrote, so the target can find a request by its first
// line and answer it with the input's bytes (head and body), piece by
// piece, and end the connection. The channel's own answer reader runs on
// those bytes, then its sink's receive handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/mediasession/loopback_fuzz.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"

namespace loopback_fuzz {

class ScriptedPeer final : public ICmTransport {
 public:
  explicit ScriptedPeer(std::uint32_t aKind) : kind_(aKind) {}
  std::uint32_t AddReference() override { return ++refs_; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  CmResult OpenWithSink(ICmTransportSink* aSink) override {
    sink_ = aSink;
    return 0;
  }
  CmResult SendData(CCmMessageBlock& aData, void*) override {
    if (sink_ == nullptr) return CM_ERROR_NETWORK_SOCKET_CLOSE;
    written += aData.FlattenChained();
    return 0;
  }
  CmResult GetOption(std::uint32_t aId, void* aArg) override {
    if (aArg == nullptr) return 30000005;
    if (aId == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(aArg) = CCmInetAddr("10.1.2.3", 80);
    if (aId == CM_OPT_TRANSPORT_LOCAL_ADDR) *static_cast<CCmInetAddr*>(aArg) = CCmInetAddr("10.0.0.5", 2000);
    if (aId == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(aArg) = kind_;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override {
    sink_ = nullptr;
    return 0;
  }

  // The server's next bytes, in a block of exactly their size so that a
  // read past them is caught.
  void Answer(const std::uint8_t* aData, std::size_t aLen) {
    if (sink_ == nullptr) return;
    std::vector<std::uint8_t> bytes(aData, aData + aLen);
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    sink_->OnReceive(block, this, nullptr);
  }
  void Answer(const std::string& aText) {
    Answer(reinterpret_cast<const std::uint8_t*>(aText.data()), aText.size());
  }
  // The server closes the connection.
  void Close() {
    ICmTransportSink* sink = sink_;
    sink_ = nullptr;
    if (sink != nullptr) sink->OnDisconnect(CM_ERROR_NETWORK_SOCKET_CLOSE, this);
  }
  bool IsOpen() const { return sink_ != nullptr; }

  std::string written;  // everything the channel sent

 private:
  std::uint32_t refs_ = 0;
  std::uint32_t kind_;
  ICmTransportSink* sink_ = nullptr;
};

// The peers of every channel connected since the last Clear, in order.
class ScriptedPeers {
 public:
  static ScriptedPeers& Get() {
    static ScriptedPeers peers;
    return peers;
  }
  // Once per process: channels connect to new peers from now on.
  void Install() {
    CCmChannelManager::SetConnectorFactoryForTesting([this](std::uint32_t aKind) -> ICmConnector* {
      auto* peer = new ScriptedPeer(aKind);
      peer->AddReference();  // the list's
      peers_.push_back(peer);
      return new ScriptedConnector(0, peer);
    });
  }
  // The nth peer (from 0) whose request starts with aStart, or null.
  ScriptedPeer* Find(const std::string& aStart, int aNth = 0) const {
    for (ScriptedPeer* p : peers_)
      if (p->written.rfind(aStart, 0) == 0 && aNth-- == 0) return p;
    return nullptr;
  }
  void Clear() {
    for (ScriptedPeer* p : peers_) p->ReleaseReference();
    peers_.clear();
  }

 private:
  std::vector<ScriptedPeer*> peers_;
};

}  // namespace loopback_fuzz
