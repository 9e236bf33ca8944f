// Changing one recorded record for the sample sweeps.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/recording.h"

namespace sampletest {

// The payload of a raw record changed by f, the record written again; any
// other record is left as it is.
inline void ChangePayload(qvxpfw::RecordedRecord& r, const std::function<void(std::vector<uint8_t>&)>& f) {
  constexpr uint32_t kRawKind = 1004;
  CPSESendRawPDU raw;
  if (r.kind != kRawKind || QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) != 1) return;
  std::vector<uint8_t> data(raw.GetData(), raw.GetData() + raw.GetDataLen());
  f(data);
  raw.Set(raw.GetLeadWord(), raw.GetTimeStamp(), raw.GetFlags(), data);
  r.bytes = QVXPduToBytes(raw);
}

}  // namespace sampletest
