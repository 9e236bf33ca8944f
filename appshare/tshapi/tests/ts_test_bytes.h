// Fixtures for the share record tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "platform/base/testing/hex_bytes.h"

namespace tstest {

using qvx_testing::Hex;

// The record's fixed part as its own writer writes it.
template <class R>
std::vector<uint8_t> Written(const R& record) {
  std::vector<uint8_t> out(R::kSize);
  TSMemArchive archive(out.data(), R::kSize);
  record.SerializeTo(archive);
  return out;
}

// a followed by b.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One packet of a send buffer: its type and its record's bytes.
struct SentPacket {
  uint8_t type = 0;
  std::vector<uint8_t> body;
};
// The packets in the bytes of a send buffer, stamped (buffers 1 to 3) or
// not; a packet whose length does not fit ends the list.
inline std::vector<SentPacket> SplitPackets(const std::vector<uint8_t>& bytes, bool stamped) {
  std::vector<SentPacket> out;
  const size_t stamp = stamped ? 4 : 0;
  for (size_t at = 0; at + stamp + 5 <= bytes.size();) {
    const uint8_t* p = bytes.data() + at + stamp;
    const uint32_t n = uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 24;
    if (n < 5 || n > bytes.size() - at - stamp) break;
    out.push_back({p[0], std::vector<uint8_t>(p + 5, p + n)});
    at += stamp + n;
  }
  return out;
}

// The bytes written so far into send buffer 1, 2, 3 or 4 of a context.
inline std::vector<uint8_t> SentBytes(tagTsAsce* context, int buffer) {
  uint8_t* a = nullptr;
  uint32_t used = 0, second = 0;
  switch (buffer) {
    case 1: TShareGetCommBuffer(context, &a, &used); break;
    case 2: TShareGetCommBufferP0(context, &a, &used); break;
    case 3: TShareGetCommBufferP1(context, &a, &used); break;
    default: TShareGetCommBufferEx(context, &a, &used, &second); break;
  }
  return a ? std::vector<uint8_t>(a, a + used) : std::vector<uint8_t>{};
}

}  // namespace tstest
