// The framing of the channel-manager fuzz targets and their seeds: records
// of [op][length, 2 bytes little-endian][bytes]. Ops 0-3 hand the bytes to
// the manager's record sink as a version, roster, raw or common-cache
// record, op 5 as a piece of the event list; op 4 is the manager's own step
// (a pass of its timer, or a play time from the first four bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace mgrfuzz {

inline constexpr uint32_t kChannel = 5;
inline constexpr uint8_t kStep = 4;
inline constexpr uint8_t kEvents = 5;

inline uint32_t KindOf(uint8_t op) {
  switch (op) {
    case 0: return QVX_PSE_SEND_CC_RECORD_VERSION;
    case 1: return QVX_PSE_SEND_CC_USER_DATA;
    case 2: return QVX_PSE_SEND_CC_RAW_DATA;
    case 5: return QVX_PSE_SEND_CC_EVENT_DATA;
    default: return QVX_PSE_SEND_CC_COMMON_CACHE_DATA;
  }
}

// Calls record(kind, bytes, length) or step(bytes, length) for each frame.
template <class Record, class Step>
void ForEachFrame(const uint8_t* data, size_t size, Record&& record, Step&& step) {
  size_t at = 0;
  for (int frames = 0; at + 3 <= size && frames < 256; ++frames) {
    const uint8_t op = data[at] % 6;
    const size_t n = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
    const uint8_t* bytes = data + at + 3;
    at += 3 + n;
    if (op == kStep) {
      step(bytes, n);
    } else {
      // An exact heap copy, so any read past the record shows.
      const std::vector<uint8_t> copy(bytes, bytes + n);
      record(KindOf(op), copy.data(), n);
    }
  }
}

inline void AddFrame(std::vector<uint8_t>& out, uint8_t op, const std::vector<uint8_t>& bytes) {
  out.push_back(op);
  out.push_back(static_cast<uint8_t>(bytes.size()));
  out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace mgrfuzz
