// Random packets with random header-extension elements into RTP monitors,
// through their manager, while monitors come and go. Every packet is
// copied into a buffer of exactly its size, so a read past it shows. Every
// compound packet the manager sends must split cleanly with the RTCP stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/video/rtpmonitor/vlx_rtp_monitor_fuzz_input.h"
#include "platform/base/process_clock.h"
#include "video/rtpmonitor/rtp_monitor_manager.h"

namespace {

using namespace vlx_monitor_fuzz;

// It stands on both sides of the check: the manager hands it a compound packet, it feeds that to
// its own RTCP stack with itself as the stack's sink, and the pieces come back through
// OnReceivedSingleRtcpData.
class CheckingSink : public IVlxRtpMonitorManagerSink, public IVlxRTCPStackSink {
 public:
  CheckingSink() { CreateVlxRTCPStack(&m_stack); }
  ~CheckingSink() override { DestroyVlxRTCPStack(m_stack); }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    if (data == nullptr || len <= 0 || len > CVlxRtpMonitorManager::kCompoundBufferSize) abort();
    if (m_stack->InputReceivedRtcpData(this, data, len) != 0) abort();
    return 0;
  }
  int OnReceivedSingleRtcpData(unsigned char* packet, int size) override {
    if (!m_stack->IsValidRtcpPacket(packet, size)) abort();
    return 0;
  }

 private:
  IVlxRTCPStack* m_stack = nullptr;
};

class Notes : public IVlxRtpMonitorNotifier {
 public:
  int OnParameterChanged(unsigned long type, unsigned long) override {
    if (type > 3) abort();
    return 0;
  }
};

// Built once per process and never freed, so the pointer given to SetProcessClock stays valid
// across inputs. This file never moves it past 100 s; packet arrival times come from the input
// instead.
platform::ManualClock* Clock() {
  static platform::ManualClock* clock = [] {
    auto* c = new platform::ManualClock();
    c->Set(std::chrono::seconds(100));
    platform::SetProcessClock(c);
    return c;
  }();
  return clock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Clock();
  // The sink and notifier are declared before the manager, so they are destroyed after it and
  // outlive its pointers to them.
  CheckingSink sink;
  Notes notes;
  CVlxRtpMonitorManager manager(&sink, (data[0] & 1) != 0, (data[0] & 2) != 0);
  manager.Initialize();
  IVlxRtpMonitor* monitors[kSources] = {};
  unsigned long now = 1000;
  size_t at = 1;
  while (at < size) {
    const uint8_t op = data[at++] & 3;
    if (op == kAdd || op == kRemove) {
      if (at >= size) break;
      const unsigned source = data[at++] % kSources;
      if (op == kAdd) {
        // A source that already has a monitor may be added again; that too must return 0 and leave
        // a usable pointer.
        if (manager.AddRtpMonitor(source + 1, &monitors[source]) != 0) abort();
        monitors[source]->SetNotifier(&notes);
      } else {
        manager.RemoveRtpMonitor(source + 1);
        // Clearing the slot makes later packets for this source skip the monitor until it is added
        // again.
        monitors[source] = nullptr;
      }
      continue;
    }
    if (size - at < 4) break;
    const unsigned source = data[at] % kSources;
    now += data[at + 1];
    // Octets 0x01 0x2C give 300; with only 200 octets left, the packet is cut to 200.
    size_t len = (size_t{data[at + 2]} << 8) | data[at + 3];
    at += 4;
    if (len > size - at) len = size - at;
    std::unique_ptr<unsigned char[]> packet(new unsigned char[len > 0 ? len : 1]);
    if (len > 0) std::memcpy(packet.get(), data + at, len);
    at += len;
    if (monitors[source] == nullptr) continue;
    monitors[source]->InputReceivedRtpData(len > 0 ? packet.get() : nullptr, static_cast<int>(len), now);
    _ReportBlock block;
    // A nonzero result means no report and is accepted; a report that is given must carry this
    // source's SSRC.
    if (op == 1 && monitors[source]->GetReportInfo(block) == 0 && block.ssrc != source + 1) abort();
  }
  return 0;
}
