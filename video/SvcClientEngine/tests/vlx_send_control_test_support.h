// Packets and a sink for the send controller's tests.
#pragma once

#include <condition_variable>
#include <initializer_list>
#include <new>
#include <mutex>
#include <vector>

#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/common/rtp_extend.h"

namespace vlx_send_test {

// An RTP packet of size octets with a Priority element of four equal
// slots (none when priority < 0) and a Priority_Ext element.
inline CVlxRtpPacket PriorityPacket(int size, int priority, unsigned short seq = 1) {
  // size is the length of the finished packet, so the 12-octet RTP header and the extension are
  // taken off to get the payload: 100 octets with a priority leave 76, without one 88. With a
  // priority, size must therefore be at least 24.
  CVlxRtpPacket p(1600);
  p.set_payload_type(98);
  p.set_sequence_number(seq);
  p.set_sync_source(0x1234);
  const int ext = priority >= 0 ? 12 : 0;  // block header + 3 + 2 octets, padded
  p.set_payload_size(size - 12 - ext);
  if (priority >= 0) {
    unsigned char pr[3] = {};
    CRtpOneByteHeaderExtend_Priority::Init(pr);
    for (int s = 0; s < 4; ++s) CRtpOneByteHeaderExtend_Priority::SetPriority(pr, s, static_cast<unsigned char>(priority));
    unsigned char pe[2] = {};
    CRtpOneByteHeaderExtend_Priority_Ext::Init(pe);
    // Element ids 1 (Priority) and 5 (Priority_Ext) are the ones the controller tests look up in
    // the packets they receive.
    unsigned char ids[2] = {1, 5};
    unsigned char* elements[2] = {pr, pe};
    int lens[2] = {3, 2};
    p.add_onebyte_extension_elements(ids, elements, lens, 2);
  }
  return p;
}

// Consecutive packets, as a packer hands them over.
class PacketSet {
 public:
  struct Shape {
    int size, priority;
  };
  PacketSet(std::initializer_list<Shape> shapes) : n_(shapes.size()) {
    // Raw storage lets each packet be constructed with its own capacity argument while the packets
    // stay adjacent in memory. Sequence numbers start at 1 and follow the order of the shapes.
    raw_ = static_cast<CVlxRtpPacket*>(::operator new(sizeof(CVlxRtpPacket) * n_));
    size_t i = 0;
    for (const Shape& s : shapes) {
      new (&raw_[i]) CVlxRtpPacket(1600);
      raw_[i] = PriorityPacket(s.size, s.priority, static_cast<unsigned short>(i + 1));
      ++i;
    }
  }
  ~PacketSet() {
    // Packets made with placement new need their destructors called by hand before the storage is
    // released.
    for (size_t i = 0; i < n_; ++i) raw_[i].~CVlxRtpPacket();
    ::operator delete(raw_);
  }
  // The set owns raw_, so a copy would destroy the same packets twice.
  PacketSet(const PacketSet&) = delete;
  PacketSet& operator=(const PacketSet&) = delete;
  CVlxRtpPacket* data() { return raw_; }
  int size() const { return static_cast<int>(n_); }

 private:
  size_t n_;
  CVlxRtpPacket* raw_;
};

// Records what the controller sends and how it judged each set. The mutex is needed because the
// send thread may call in while a test waits on changed.
class SendSink : public IVlxSendingControlSink {
 public:
  void OnPacketSmoothed(unsigned long, unsigned char* data, int length) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Copies the octets, so checks do not depend on the caller's buffer after the callback.
    sent.emplace_back(data, data + length);
    changed.notify_all();
  }
  void OnPacketFiltered(unsigned long, VlxFilterType type, unsigned char priority, unsigned char*, int length) override {
    std::lock_guard<std::mutex> lock(mutex);
    verdicts.push_back({type, priority, length});
  }
  struct Verdict {
    VlxFilterType type;
    unsigned char priority;
    int length;
  };
  size_t SentBytes() {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (auto& s : sent) n += s.size();
    return n;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<unsigned char>> sent;
  std::vector<Verdict> verdicts;
};

}  // namespace vlx_send_test
