// Sessions on the library's own task sets (real pool threads). Nothing is
// timed: the tests wait on events with a generous bound.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <vector>

#include "platform/base/process_clock.h"
#include "rtp/rtplib/rtp_exports.h"
#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/rtp_sync.h"
#include "rtp/rtplib/rtp_thread_pool.h"

namespace {

constexpr int kPatienceMs = 20000;

class SignallingSink : public IMMRTPSessionSink {
 public:
  int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t type, unsigned int) override {
    rtcp_type = type;
    rtcp.signal();
    return 0;
  }
  int OnRTPFrameSendIndicate(CRTPPacket& packet) override {
    std::lock_guard<std::mutex> lock(mutex);
    sent.emplace_back(packet.get_buffer(), packet.get_buffer() + packet.get_packet_size());
    return 0;
  }
  int OnRTPFrameRecvIndicate(CRTPPacket& packet, int) override {
    thread = pthread_self();
    kind = packet.get_packet_type();
    size = packet.get_packet_size();
    received.signal();
    return 0;
  }
  int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }

  _event_t received, rtcp;
  std::atomic<int> rtcp_type{0}, kind{-1}, size{0};
  pthread_t thread{};
  std::mutex mutex;
  std::vector<std::vector<unsigned char>> sent;
};

TEST(RTPSessionPoolTest, FramesArriveOnAPoolThreadAndReportsFollow) {
  SignallingSink sink;
  IMMRTPSession* session = nullptr;
  CreateMMRTPSession(&sink, 1, &session, 0, false, 0, false, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_GE(_task_set_t::get_recv_instance(10, 50)->get_task_count(), 1);
  EXPECT_GE(_task_set_t::get_instance(10, 50)->get_task_count(), 1);
  session->SetReady();
  unsigned char packet[] = {0x80, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 1, 2, 3, 4};
  session->InputReceivedRtpData(packet, sizeof packet, 0);
  ASSERT_EQ(sink.received.wait(kPatienceMs), 0);
  EXPECT_FALSE(pthread_equal(sink.thread, pthread_self()));
  EXPECT_EQ(sink.kind.load(), 0);
  EXPECT_EQ(sink.size.load(), static_cast<int>(sizeof packet));
  // The first receiver report follows within the first interval.
  ASSERT_EQ(sink.rtcp.wait(kPatienceMs), 0);
  EXPECT_EQ(sink.rtcp_type.load(), RTCP_RR);
  DestroyMMRTPSession(session);
}

TEST(RTPSessionPoolTest, VoipSessionKeepsItsRtpProcessor) {
  // ctest runs every test in a process of its own: the sets start empty.
  SignallingSink sink;
  const int before = _task_set_t::get_recv_instance(10, 50)->get_task_count();
  {
    CRTPSession voip(&sink, 1, 0x99, false, 0, true);
    EXPECT_EQ(_task_set_t::get_recv_instance(10, 50)->get_task_count(), before);
    EXPECT_GE(_task_set_t::get_instance(10, 50)->get_task_count(), 1);
  }
  // The RTP processor went with the session (the leak check at exit would
  // see it otherwise); the RTCP one goes on the task's next pass.
  CRTPSession mcs(&sink, 1, 0x98, true, 0, false);
  EXPECT_EQ(_task_set_t::get_recv_instance(10, 50)->get_task_count(), before);
}

// The caller's thread receives from two senders while another thread drops
// their sources and the timeout pass runs: no record may be freed while the
// receive path works on it (the address sanitizer would see it).
TEST(RTPSessionPoolTest, SourcesRemovedWhileReceiving) {
  SignallingSink sink;
  CRTPSession session(&sink, 1, 0x77, true, 0, false);  // MCS: nothing registered
  std::atomic<bool> stop{false};
  pthread_t remover;
  struct Arg {
    CRTPSession* session;
    std::atomic<bool>* stop;
  } arg{&session, &stop};
  pthread_create(
      &remover, nullptr,
      [](void* p) -> void* {
        auto* a = static_cast<Arg*>(p);
        __session_data& d = a->session->GetSessionData();
        while (!a->stop->load()) {
          a->session->RemoveRtpSource(0x1111);
          a->session->RemoveRtpSource(0x2222);
          d.sources.Update(0, 0x1111, 0x77, nullptr);
        }
        return nullptr;
      },
      &arg);
  unsigned char packet[] = {0x80, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11, 1};
  for (int i = 0; i < 20000; ++i) {
    packet[3] = static_cast<unsigned char>(i);
    packet[10] = packet[11] = (i & 1) != 0 ? 0x11 : 0x22;
    session.InputReceivedRtpData(packet, sizeof packet, 0);
  }
  stop = true;
  pthread_join(remover, nullptr);
  EXPECT_EQ(session.GetSessionData().invalid_rtp, 0u);
}

// A sink whose RTCP report, once asked to, holds the RTCP pass where it
// stands until the test lets it go.
class HoldingSink : public SignallingSink {
 public:
  int OnRtcpSendIndicate(unsigned char* data, int length, _rtcp_type_t type, unsigned int local) override {
    if (hold.load()) {
      hold = false;
      held.signal();
      release.wait(kPatienceMs);
    }
    return SignallingSink::OnRtcpSendIndicate(data, length, type, local);
  }
  std::atomic<bool> hold{false};
  _event_t held, release;
};

// The session goes while its RTCP pass is in the middle of a report whose
// pass then reads the RTP processor (the membership update, once a second
// of the session's clock has passed). The receive pool deletes the RTP
// processor once it is done; the RTCP pass must have let go first.
TEST(RTPSessionPoolTest, ASessionThatGoesDuringAnRtcpPassLeavesItNothingFreed) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  HoldingSink sink;
  IMMRTPSession* session = nullptr;
  CreateMMRTPSession(&sink, 1, &session, 0, false, 0, false, 0);
  ASSERT_NE(session, nullptr);
  session->SetReady();
  unsigned char packet[] = {0x80, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 1, 2, 3, 4};
  session->InputReceivedRtpData(packet, sizeof packet, 0);
  ASSERT_EQ(sink.received.wait(kPatienceMs), 0);
  // Past every interval and the membership second: the next pass reports
  // and then updates the membership.
  sink.hold = true;
  clock.Advance(std::chrono::seconds(60));
  ASSERT_EQ(sink.held.wait(kPatienceMs), 0);
  _event_t gone;
  std::thread destroyer([&] {
    DestroyMMRTPSession(session);
    gone.signal();
  });
  // Time for the receive pool to pass over a processor marked done (it
  // deletes it on that pass); the session cannot go before the RTCP pass
  // has ended either way.
  EXPECT_NE(gone.wait(300), 0);
  sink.release.signal();
  EXPECT_EQ(gone.wait(kPatienceMs), 0);
  destroyer.join();
  platform::SetProcessClock(nullptr);
}

}  // namespace
