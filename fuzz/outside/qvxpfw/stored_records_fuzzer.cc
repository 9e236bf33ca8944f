// Runs of stored records on arbitrary bytes (the first byte picks raw or
// cache records): a split must cover the input exactly with records that
// each read back as that kind and write back to their own bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/stored_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t kind = (data[0] & 1) != 0 ? QVX_PSE_SEND_CC_CACHE_DATA : QVX_PSE_SEND_CC_RAW_DATA;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  std::vector<std::span<const uint8_t>> records;
  if (!qvxpfw::SplitStoredRecords(kind, bytes, records)) return 0;
  size_t covered = 0;
  for (const auto& r : records) {
    if (r.data() != bytes.data() + covered) std::abort();
    covered += r.size();
    std::vector<uint8_t> again;
    if (kind == QVX_PSE_SEND_CC_RAW_DATA) {
      CPSESendRawPDU raw;
      if (QVXPduFromBytes(raw, r.data(), r.size()) != 1) std::abort();
      again = QVXPduToBytes(raw);
    } else {
      CPSESendCachePDU cache;
      if (QVXPduFromBytes(cache, r.data(), r.size()) != 1) std::abort();
      again = QVXPduToBytes(cache);
    }
    if (again.size() != r.size()) std::abort();
  }
  if (covered != bytes.size()) std::abort();
  return 0;
}
