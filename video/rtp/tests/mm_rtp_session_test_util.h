// A recording sink and packet builders for the RTP session's tests.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "video/rtp/vlx_rtp_session.h"

// What the sink saw in one call. Header and payload are copied and outlive the packet; object is a
// bare address, meaningful only while the session still holds that packet.
struct SinkCall {
  std::vector<uint8_t> header;
  std::vector<uint8_t> payload;
  int kind;
  uint16_t seq;
  uint32_t ts;
  const CVlxRtpPacket* object;
};

class RecordingSink : public IVlxRTPSessionSink {
 public:
  void OnRTPReceivedIndication(CVlxRtpPacket& p) override {
    const uint8_t* b = p.get_buffer();
    // The values are given by position and must follow the field order of SinkCall.
    calls.push_back({std::vector<uint8_t>(b, b + p.get_header_size()),
                     std::vector<uint8_t>(p.get_payload_ptr(), p.get_payload_ptr() + p.get_payload_size()),
                     p.get_packet_type(), p.get_sequence_number(), p.get_timestamp(), &p});
  }
  std::vector<SinkCall> calls;
};

// An RTP packet of payload type pt with the given payload bytes.
inline std::vector<uint8_t> RtpPacket(uint8_t pt, uint16_t seq, uint32_t ts, const std::vector<uint8_t>& payload,
                                      bool marker = false) {
  // 0x80 means version 2 with no padding, extension or contributing sources, so the header is
  // exactly 12 bytes. Numbers go high byte first: time stamp 3000 becomes 00 00 0B B8. pt must
  // stay below 128, as its top bit would set the marker.
  std::vector<uint8_t> p = {0x80,
                            static_cast<uint8_t>((marker ? 0x80 : 0) | pt),
                            static_cast<uint8_t>(seq >> 8),
                            static_cast<uint8_t>(seq),
                            static_cast<uint8_t>(ts >> 24),
                            static_cast<uint8_t>(ts >> 16),
                            static_cast<uint8_t>(ts >> 8),
                            static_cast<uint8_t>(ts),
                            0x11,
                            0x22,
                            0x33,
                            0x44};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

inline std::vector<uint8_t> Filled(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  // Values wrap after 255: Filled(3, 254) gives 254, 255, 0.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

inline std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n packet objects of one capacity laid out one after another, as the send
// half takes them; the packet class has no default constructor.
class PacketArray {
 public:
  // Allocates raw storage and then builds each packet in place, which is why the destructor must
  // destroy them one by one before releasing the memory.
  PacketArray(int n, int capacity)
      : n_(n), p_(static_cast<CVlxRtpPacket*>(::operator new(sizeof(CVlxRtpPacket) * static_cast<size_t>(n)))) {
    for (int i = 0; i < n; ++i) new (&p_[i]) CVlxRtpPacket(capacity);
  }
  ~PacketArray() {
    for (int i = 0; i < n_; ++i) p_[i].~CVlxRtpPacket();
    ::operator delete(p_);
  }
  PacketArray(const PacketArray&) = delete;
  PacketArray& operator=(const PacketArray&) = delete;
  // The source is left with a count of 0 and a null pointer, so its destructor destroys nothing
  // and the packets are freed once, by the new owner.
  PacketArray(PacketArray&& o) noexcept : n_(o.n_), p_(o.p_) {
    o.n_ = 0;
    o.p_ = nullptr;
  }
  CVlxRtpPacket& operator[](int i) { return p_[i]; }
  CVlxRtpPacket* data() { return p_; }
  int size() const { return n_; }

 private:
  int n_;
  CVlxRtpPacket* p_;
};
