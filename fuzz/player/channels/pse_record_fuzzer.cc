// Drives one record reader (QVX_FUZZ_RECORD) over arbitrary bytes; a record
// that reads must write back to the bytes it came from (its size field aside).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/player/channels/records.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_cc_mgr.h"

namespace {

class FuzzMgr : public IQVXCCMgr {
 public:
  using IQVXCCMgr::IQVXCCMgr;
  int ParseMessage() override {
    for (int i = 0; i < GetMergedCount(); ++i) {
      MergedData* e = GetMergedData(i);
      if (e->GetPdu() && e->GetPdu()->GetDataLen()) sum_ += e->GetPdu()->GetData()[0];
    }
    ClearMergedData();
    return 1;
  }
  unsigned sum_ = 0;
};

std::unique_ptr<CQVXPduObject> Reader(int which) {
  switch (which) {
    case kFuzzInit: return std::make_unique<CPSESendInitPDU>();
    case kFuzzUser: return std::make_unique<CPSESendUserPDU>();
    case kFuzzRaw: return std::make_unique<CPSESendRawPDU>();
    case kFuzzSync: return std::make_unique<CPSESendSyncPDU>();
    case kFuzzCache: return std::make_unique<CPSESendCachePDU>();
    case kFuzzAsp: return std::make_unique<CPSESendASPPDU>();
    case kFuzzSaInfo: return std::make_unique<CPSESendSAInfoPDU>();
    case kFuzzCommonCache: return std::make_unique<CPSESendCommonCachePDU>();
    case kFuzzRecordVersion: return std::make_unique<CPSESendRecordVersionPDU>();
    case kFuzzRequest: return std::make_unique<CRequestPSERawPDU>();
    default: return nullptr;
  }
}

void Intake(const uint8_t* data, size_t size) {
  static platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  IQVXUICtrl ui;
  FuzzMgr mgr(&ui);
  // Each chunk: u16 kind offset from 1000, u16 sub code offset from 2000, u16 length, bytes.
  size_t pos = 0;
  while (size - pos >= 6) {
    uint32_t kind = 1000 + (data[pos] | data[pos + 1] << 8) % 16;
    uint32_t sub = 2000 + (data[pos + 2] | data[pos + 3] << 8) % 8;
    size_t len = data[pos + 4] | data[pos + 5] << 8;
    pos += 6;
    len = std::min(len, size - pos);
    mgr.OnDataIndication(0, sub, kind, static_cast<uint32_t>(len), data + pos);
    pos += len;
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200));
  }
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (QVX_FUZZ_RECORD == kFuzzMgrIntake) {
    Intake(data, size);
    return 0;
  }
  if (QVX_FUZZ_RECORD == kFuzzEventList) {
    std::vector<QVXEvent> events;
    if (ParseFixedEvents(std::span<const uint8_t>(data, size), events)) {
      size_t total = 0;
      for (const auto& e : events) total += e.header.length;
      if (total != size) abort();
    }
    return 0;
  }
  auto pdu = Reader(QVX_FUZZ_RECORD);
  TNDMemoryInputStream in(data, size);
  TNDDataStream stream(&in);
  if (pdu->SerializeFrom(stream) == 1 && stream.IsOK()) {
    // What was read writes back as the same leading bytes (size field aside).
    std::vector<uint8_t> out = QVXPduToBytes(*pdu);
    size_t used = size - in.Available();
    // A version text that is not UTF-8 is stored converted; it must then
    // read back to itself.
    if (QVX_FUZZ_RECORD == kFuzzRecordVersion) {
      auto again = Reader(QVX_FUZZ_RECORD);
      if (QVXPduFromBytes(*again, out.data(), out.size()) != 1 || QVXPduToBytes(*again) != out) abort();
      return 0;
    }
    if (out.size() != used || (used > 6 && !std::equal(out.begin() + 6, out.end(), data + 6))) abort();
  }
  return 0;
}
