// A host control that keeps what the plug-in sends, and helpers that build
// the channel's records with the records' own writers.
#pragma once

#include <vector>

#include "mediachannels/appshare/as_index_entry.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"

// Each callback appends its arguments to a vector in call order, so a test can drive the plug-in
// and afterwards read what it asked for, which channels it reported as waiting or ready and which
// states it told. A request is kept twice: as its raw bytes and as the file ranges decoded from
// them.
struct FakeAsHost : IQVXCCPSECtl {
  struct Request {
    uint32_t requestId, channel, start, end, kind;
    std::vector<uint8_t> bytes;
    std::vector<tagReqFileInfo> ranges;
  };
  int RequestChannelData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind,
                         uint32_t length, const unsigned char* bytes) override {
    Request r{requestId, channel, start, end, kind, {}, {}};
    if (bytes != nullptr) r.bytes.assign(bytes, bytes + length);
    // A request without bytes skips the decoding. Ranges also stays empty when the bytes do not
    // read as a request, so a test that must tell the two apart looks at bytes.
    if (!r.bytes.empty()) {
      CRequestPSERawPDU pdu;
      if (QVXPduFromBytes(pdu, r.bytes.data(), r.bytes.size())) r.ranges = pdu.GetFiles();
    }
    requests.push_back(std::move(r));
    return answer;
  }
  int NeedWait4MoreData(uint32_t channel) override {
    waits.push_back(channel);
    return 0;
  }
  int OnPlayReady(uint32_t channel) override {
    ready.push_back(channel);
    return 0;
  }
  int NotifyChannelState(uint32_t a, uint32_t b, uint32_t c) override {
    states.push_back({a, b, c});
    return 0;
  }
  int answer = 0;  // what a data request returns (0: taken, else refused)
  std::vector<Request> requests;
  std::vector<uint32_t> waits;
  std::vector<uint32_t> ready;
  std::vector<std::vector<uint32_t>> states;
};

inline std::vector<uint8_t> AsEntry(uint32_t type, uint32_t offset, uint32_t time, uint32_t value,
                                    std::vector<uint8_t> data = {}) {
  AsIndexEntry e;
  e.type = type;
  e.offset = offset;
  e.time = time;
  e.value = value;
  e.data = std::move(data);
  return e.Write();
}

inline std::vector<uint8_t> AsIndexRecord(uint32_t fileId, const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> payload;
  for (const auto& e : entries) payload.insert(payload.end(), e.begin(), e.end());
  // These four bytes close the entry list and are written even when entries is empty.
  const uint8_t end[4] = {4, 0, 0, 0};
  payload.insert(payload.end(), end, end + 4);
  CPSESendInitPDU pdu;
  pdu.Set(1, fileId, false, payload);
  return QVXPduToBytes(pdu);
}

inline std::vector<uint8_t> AsSessionInfo(const std::vector<std::pair<uint32_t, uint32_t>>& spans) {
  std::vector<uint8_t> payload;
  for (auto [s, e] : spans) {
    for (uint32_t v : {s, e}) {
      // Low byte first whatever the machine: 0x01020304 goes in as 04 03 02 01, and a span takes
      // eight bytes.
      for (int i = 0; i < 4; ++i) payload.push_back(uint8_t(v >> (8 * i)));
    }
  }
  CPSESendSAInfoPDU pdu;
  pdu.Set(0, payload);
  return QVXPduToBytes(pdu);
}
