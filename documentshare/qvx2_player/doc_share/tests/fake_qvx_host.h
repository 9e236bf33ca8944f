// Fakes around the playback adapter: the host's control and sink, a
// player that logs what it is asked, and a shared-data sink.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/arm/arm_interface.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_player_seam.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"

namespace docsharetest {

// Each request is kept in call order and answered with 0, so a test looks at the requests list
// rather than at return values.
class FakeHostCtl : public IQVXCCPSECtl {
 public:
  struct Request {
    uint32_t id, channel, start, end, kind;
    std::vector<uint8_t> bytes;
    // Tells a null pointer from a record of length 0, as the bytes vector is empty in both cases.
    bool hasBytes;
    // The decoded record (empty without bytes).
    std::vector<tagReqFileInfo> entries;
    // Read out of the record itself, unlike channel, which is the call's argument. It stays 0 when
    // there are no bytes or they do not decode.
    uint32_t recordChannel = 0;
  };
  std::vector<Request> requests;
  int playReady = 0;
  int waits = 0;
  // Ids count up from 500, so a test can name them beforehand: the first NewRequestId gives 500,
  // the next 501, whatever argument is passed.
  uint32_t nextId = 500;

  int RequestChannelData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind,
                         uint32_t length, const unsigned char* bytes) override {
    Request r{requestId, channel, start, end, kind, {}, bytes != nullptr, {}, 0};
    if (bytes != nullptr) {
      r.bytes.assign(bytes, bytes + length);
      CRequestPSERawPDU pdu(1);
      // The raw bytes are already stored at this point, so a record that does not decode still
      // shows in the request, with no entries.
      if (QVXPduFromBytes(pdu, bytes, length) == 1) {
        r.entries = pdu.GetFiles();
        r.recordChannel = pdu.GetSessionId();
      }
    }
    requests.push_back(std::move(r));
    return 0;
  }
  int OnPlayReady(uint32_t channel) override {
    // Only channel 6 is counted, here and in NeedWait4MoreData; a call for another channel also
    // returns 0 but leaves no trace.
    if (channel == 6) ++playReady;
    return 0;
  }
  int NeedWait4MoreData(uint32_t channel) override {
    if (channel == 6) ++waits;
    return 0;
  }
  uint32_t NewRequestId(uint32_t) override { return nextId++; }
};

class FakeHostSink : public IQVXPlayCCSink {
 public:
  struct Notice {
    uint32_t kind, type, size, command, param;
    std::vector<uint8_t> info;
  };
  std::vector<Notice> notices;
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* r) override {
    // The data is copied because the record belongs to the caller. A null pointer gives an empty
    // info, whatever dataLength says.
    const auto* p = static_cast<const uint8_t*>(r->data);
    notices.push_back({kind, r->type, r->size, r->command, r->param,
                       p ? std::vector<uint8_t>(p, p + r->dataLength) : std::vector<uint8_t>{}});
    return 0;
  }
};

// Logs every call as "Name t" and answers what the test set.
class FakePlayer : public IPDQvxPlayer {
 public:
  // Kept outside the player so that a test can still read the log and set answers once the player
  // itself has been handed away. The player holds only a reference, so this must outlive it.
  struct Shared {
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<CPDPduIntp>> intps;
    std::vector<unsigned long> windowIds;
    std::vector<unsigned long> objectIds;
    std::vector<std::vector<unsigned char>> received;
    int status = 0;
  };
  explicit FakePlayer(Shared& s) : m(s) {}
  bool Initialize(IQVXDocView&) override { return Note("Initialize"); }
  bool Clear() override {
    // Destroys the records, so a pointer a test took from intps is dangling after a Clear.
    m.intps.clear();
    return Note("Clear");
  }
  // Takes ownership into the shared list and, unlike the playback calls, adds nothing to calls;
  // tests look at intps instead.
  bool AddPduIntp(std::unique_ptr<CPDPduIntp> intp) override {
    m.intps.push_back(std::move(intp));
    return true;
  }
  bool Play(unsigned long t) override { return Note("Play", t); }
  bool Jump(unsigned long t) override { return Note("Jump", t); }
  bool Pause(unsigned long t) override { return Note("Pause", t); }
  bool Resume(unsigned long t) override { return Note("Resume", t); }
  bool Stop(unsigned long t) override { return Note("Stop", t); }
  bool PauseEx(unsigned long t) override { return Note("PauseEx", t); }
  bool ResumeEx(unsigned long t) override { return Note("ResumeEx", t); }
  bool ResumeEx1(unsigned long t) override { return Note("ResumeEx1", t); }
  bool HandlePlayCmd(unsigned long c, unsigned long t) override {
    // The command number is joined to the name and the time follows a space: command 3 at 500 is
    // logged as "HandlePlayCmd3 500".
    return Note("HandlePlayCmd" + std::to_string(c), t);
  }
  int GetRealStatus() override { return m.status; }
  bool PreRequestShareData(unsigned long, unsigned long, std::vector<unsigned long>& ids) override {
    ids = m.windowIds;
    return true;
  }
  bool GetHMFObjectDataIDs(unsigned long, unsigned long, unsigned long, std::vector<unsigned long>& ids) override {
    ids = m.objectIds;
    return true;
  }
  int OnReceivePdu(const unsigned char* data, unsigned long length, short, unsigned long) override {
    m.received.emplace_back(data, data + length);
    return 1;
  }

 private:
  // The default of -1 means a call without a time, logged by its name alone, while time 0 is
  // logged as "Play 0". A value that turns negative as a long also loses its number.
  bool Note(const std::string& name, long t = -1) {
    m.calls.push_back(t < 0 ? name : name + " " + std::to_string(t));
    return true;
  }
  Shared& m;
};

// Copies what it receives; onReceive runs inside the delivery.
class FakeDataSink : public IArmSharedDataSink {
 public:
  struct Got {
    unsigned long id;
    std::vector<unsigned char> bytes;
  };
  std::vector<Got> got;
  std::function<void()> onReceive;
  int SharedDataReceived(unsigned long, unsigned long entityId, unsigned long handle, short) override {
    CPDDataBlock block;
    block.FromHandle(handle);
    std::vector<unsigned char> bytes(block.GetSize());
    // Skipped for an empty block, where the vector may have no storage to read into.
    if (!bytes.empty()) block.Read(0, bytes.data(), static_cast<unsigned long>(bytes.size()));
    got.push_back({entityId, std::move(bytes)});
    // Runs after the delivery has been stored, so the callback finds it as the last entry of got.
    // The check is needed because calling an empty std::function throws.
    if (onReceive) onReceive();
    return 0;
  }
};

}  // namespace docsharetest
