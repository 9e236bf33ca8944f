/*
 * Walks a byte run record by record, each size field giving the next start, and has the PDU class
 * for the kind decode every slice before accepting it.
 */
#include "outside/qvxpfw/stored_records.h"

#include <cstring>

#include "outside/playercontract/qvx_pdu.h"

namespace qvxpfw {
namespace {

// u16 version, u32 size: the head every stored record starts with.
constexpr size_t kRecordHead = 6;

bool ReadsAs(uint32_t kind, std::span<const uint8_t> bytes) {
  auto check = [&](CQVXPduObject& pdu) {
    // Decoding must succeed and the PDU's archive size must also equal the slice length.
    return QVXPduFromBytes(pdu, bytes.data(), bytes.size()) == 1 && pdu.GetArchiveSize() == bytes.size();
  };
  if (kind == QVX_PSE_SEND_CC_RAW_DATA) {
    CPSESendRawPDU raw;
    return check(raw);
  }
  if (kind == QVX_PSE_SEND_CC_CACHE_DATA) {
    CPSESendCachePDU cache;
    return check(cache);
  }
  return false;
}

}  // namespace

bool SplitStoredRecords(uint32_t kind, std::span<const uint8_t> bytes, std::vector<std::span<const uint8_t>>& out) {
  out.clear();
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kRecordHead) return false;
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 2, sizeof size);  // little-endian, as the stream writes it
    // Widened first, so a size near 0xFFFFFFFF cannot wrap; size 10 means 12 bytes.
    const uint64_t whole = uint64_t{size} + 2;
    if (whole < kRecordHead || whole > bytes.size() - at) return false;
    const auto record = bytes.subspan(at, static_cast<size_t>(whole));
    if (!ReadsAs(kind, record)) return false;
    // The spans view the caller's buffer, which must outlive them.
    out.push_back(record);
    at += static_cast<size_t>(whole);
  }
  // Empty input yields false.
  return !out.empty();
}

}  // namespace qvxpfw
