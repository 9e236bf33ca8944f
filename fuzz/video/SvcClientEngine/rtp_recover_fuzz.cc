// Random packets and clock steps into the RTP wait list, with timer ticks
// between them. The sink checks that every released packet is whole and
// that sequence numbers only move forward.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/rtp_recover.h"

namespace {

class CheckingSink : public CRTPRecoverSink {
 public:
  void OnOutput(unsigned long, unsigned long, unsigned char* data, unsigned long length) override {
    if (data == nullptr || length == 0) abort();
    volatile unsigned char touch = data[length - 1];  // the whole packet is readable
    (void)touch;
    if (length < 4) abort();
    const auto seq = static_cast<uint16_t>(data[2] << 8 | data[3]);
    // At or after the one expected next, in 16-bit order.
    if (m_bAny && static_cast<int16_t>(seq - static_cast<uint16_t>(m_wLast + 1)) < 0) abort();
    m_bAny = true;
    m_wLast = seq;
  }
  bool m_bAny = false;
  uint16_t m_wLast = 0;
};

platform::ManualClock& Clock() {
  static platform::ManualClock* clock = [] {
    auto* c = new platform::ManualClock;
    c->Set(std::chrono::seconds(1000));
    platform::SetProcessClock(c);
    return c;
  }();
  return *clock;
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ManualClock& clock = Clock();
  CheckingSink sink;
  CRTPRecover recover(&sink, 20, 500);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    clock.Advance(std::chrono::milliseconds(Get16(data + at + 1)));
    at += 3;
    if (op & 1) {
      recover.OnTimer();
      continue;
    }
    if (at + 8 > size) break;
    const uint16_t seq = Get16(data + at);
    const uint32_t ts = static_cast<uint32_t>(Get16(data + at + 2)) << 16 | Get16(data + at + 4);
    const int codec = data[at + 6];
    size_t length = data[at + 7];
    at += 8;
    if (length > size - at) length = size - at;
    const size_t taken = length;
    // Every packet held carries its sequence number for the sink to check.
    if (length > 0 && length < 4) length = 4;
    // Exactly its size, so a read past it shows.
    std::unique_ptr<unsigned char[]> packet(new unsigned char[length > 0 ? length : 1]());
    if (taken > 0) std::memcpy(packet.get(), data + at, taken);
    at += taken;
    // The packet's own header decides what the sink sees; the sequence
    // argument decides the order.
    if (length >= 4) {
      packet[2] = static_cast<unsigned char>(seq >> 8);
      packet[3] = static_cast<unsigned char>(seq);
    }
    recover.SortRTPPacket(ts, seq, length > 0 ? packet.get() : nullptr, length, 0, 0, codec);
  }
  recover.OnTimer();
  return 0;
}
