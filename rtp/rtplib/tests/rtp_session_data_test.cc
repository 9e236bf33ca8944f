/*
 * Pins the binary layout that the RTP library shares with separately built callers: vtable
 * positions of the session, sink and processor interfaces, and the byte offsets of two statistics
 * records. The slot test turns member pointers into indexes, while the record test copies
 * handwritten bytes over the structs and reads the fields back. A last test holds a fresh session
 * record to its zero state and fixes three RTCP type numbers.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtp_session_data.h"
#include "rtp/rtplib/rtp_thread_pool.h"

namespace {

// The vtable slot a virtual member function is called through (Itanium
// C++ ABI: a member pointer to a virtual function holds 1 + its byte offset).
template <class F>
long Slot(F f) {
  // Mirrors the two words of an Itanium member pointer. For a virtual function at byte offset 16,
  // ptr is 17, and (17 - 1) / 8 gives slot 2 on a 64-bit host.
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof raw == sizeof f);
  std::memcpy(&raw, &f, sizeof raw);
  return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

// Reordering or inserting a virtual function shifts every later slot and fails here. The Plc
// sink's overload with a priority must come after the four inherited slots, hence 4.
TEST(RTPSessionRecordsTest, InterfaceSlots) {
  struct {
    long slot, expected;
  } cases[] = {
      {Slot(&IMMRTPSession::SetReady), 0},
      {Slot(&IMMRTPSession::AddRtpHeaderForSend), 1},
      {Slot(&IMMRTPSession::InputReceivedRtpData), 2},
      {Slot(&IMMRTPSession::InputReceivedRtcpData), 3},
      {Slot(&IMMRTPSession::ModifyReceivedSRNtpTime), 4},
      {Slot(&IMMRTPSession::RemoveRtpSource), 5},
      {Slot(&IMMRTPSessionSink::OnRtcpSendIndicate), 0},
      {Slot(static_cast<int (IMMRTPSessionSink::*)(CRTPPacket&)>(
           &IMMRTPSessionSink::OnRTPFrameSendIndicate)),
       1},
      {Slot(&IMMRTPSessionSink::OnRTPFrameRecvIndicate), 2},
      {Slot(&IMMRTPSessionSink::OnNetStatusIndicate), 3},
      {Slot(static_cast<int (IMmRtpSessionSinkPlc::*)(CRTPPacket&, unsigned char)>(
           &IMmRtpSessionSinkPlc::OnRTPFrameSendIndicate)),
       4},
      {Slot(&CProcessor::do_process), 0},
      {Slot(&CProcessor::is_done), 1},
      {Slot(&CProcessor::destroy), 2},
      {Slot(&CProcessor::GetType), 5},
      {Slot(&CProcessor::OnRecvData), 6},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].slot, cases[i].expected) << "case " << i;
  }
  // No destructor slots in the sink.
  EXPECT_EQ(sizeof(void*), sizeof(IMMRTPSessionSink));
}

TEST(RTPSessionRecordsTest, StatisticsRecordBytes) {
  // loss 0.25, fraction 0.5, rate 64, bandwidth 128, lost since 3,
  // cumulative 7, jitter 0x01020304 (little-endian host).
  const unsigned char stat[48] = {
      0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0x50, 0x40,
      0, 0, 0, 0, 0, 0, 0x60, 0x40, 3, 0, 0, 0, 7, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0};
  static_assert(sizeof(tagRTCPStatInfo) == 48);
  tagRTCPStatInfo s;
  // Four doubles fill bytes 0 to 31 and three 32-bit fields bytes 32 to 43; the last four bytes
  // bring the size to 48. All the doubles are exact in binary, so plain equality holds.
  std::memcpy(&s, stat, sizeof s);
  EXPECT_EQ(s.loss_ratio, 0.25);
  EXPECT_EQ(s.fraction_lost, 0.5);
  EXPECT_EQ(s.delivered_rate, 64.0);
  EXPECT_EQ(s.session_bandwidth, 128.0);
  EXPECT_EQ(s.lost_since_previous, 3);
  EXPECT_EQ(s.cumulative_lost, 7);
  EXPECT_EQ(s.jitter, 0x01020304u);

  const unsigned char net[24] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x24, 0x40,
                                 0x2A, 0, 0, 0, 0, 0, 0, 0};
  static_assert(sizeof(NetStatusInfo) == 24);
  NetStatusInfo n;
  std::memcpy(&n, net, sizeof n);
  EXPECT_EQ(n.fraction_lost, 1.0);
  EXPECT_EQ(n.jitter, 10.0);
  EXPECT_EQ(n.rtt_ms, 42);
}

// These are the values before a session fills the record in: constructing a CRTPSession turns
// remote_ssrc into 0xFFFFFFFF and avg_rtcp_size into -1.
TEST(RTPSessionRecordsTest, SessionDataStartsZeroed) {
  __session_data d;
  EXPECT_EQ(d.local_source, nullptr);
  EXPECT_EQ(d.invalid_rtp, 0u);
  EXPECT_EQ(d.avg_rtcp_size, 0.0);
  EXPECT_EQ(d.remote_ssrc, 0u);
  EXPECT_EQ(d.creation_time.getsecond(), 0u);
  EXPECT_EQ(d.sink, nullptr);
  EXPECT_EQ(d.media_type, 0);
  EXPECT_EQ(RTCP_SR, 200);
  EXPECT_EQ(RTCP_RR, 201);
  EXPECT_EQ(RTCP_APP, 204);
}

}  // namespace
