// What the RTP library's tests share: a sink that records every call, a
// ManualClock installed as the process clock, and byte helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/memutil.h"
#include "rtp/rtplib/rtcp_processor.h"
#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/rtp_source.h"

namespace rtp_test {

using Bytes = std::vector<uint8_t>;

using qvx_testing::Hex;

// Reads a big-endian value: 00 00 03 E8 gives 1000. Widening before the shift matters, because a
// byte of 0x80 or more shifted by 24 as an int would run into the sign bit. Four readable bytes
// are required.
inline uint32_t Get32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Holds a copy of the packet, so a test can compare it after the packet object and its pool memory
// are gone.
struct Delivered {
  Bytes bytes;  // the whole packet
  int kind;
  int media_type;
};
struct Rtcp {
  Bytes bytes;
  int type;
  unsigned int local;
};
struct NetStatus {
  NetStatusInfo info;
  unsigned int reporter;
};

// Parameterised on the interface so that the plain sink and the one with priorities share the same
// recording. Callbacks append under the mutex, but tests read the vectors directly, so they should
// do so only while no callback can be running. Every callback returns 0.
template <class Base>
class RecordingSinkOf : public Base {
 public:
  int OnRtcpSendIndicate(unsigned char* data, int length, _rtcp_type_t type,
                         unsigned int local) override {
    std::lock_guard<std::mutex> lock(mutex);
    rtcp.push_back({Bytes(data, data + length), type, local});
    return 0;
  }
  int OnRTPFrameSendIndicate(CRTPPacket& packet) override {
    std::lock_guard<std::mutex> lock(mutex);
    sent.emplace_back(packet.get_buffer(), packet.get_buffer() + packet.get_packet_size());
    return 0;
  }
  int OnRTPFrameRecvIndicate(CRTPPacket& packet, int mediaType) override {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back({Bytes(packet.get_buffer(), packet.get_buffer() + packet.get_packet_size()),
                        packet.get_packet_type(), mediaType});
    return 0;
  }
  int OnNetStatusIndicate(NetStatusInfo* info, unsigned int reporter) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Copies the record out of the pointer, which must not be null.
    status.push_back({*info, reporter});
    return 0;
  }

  std::mutex mutex;
  std::vector<Bytes> sent;
  std::vector<Delivered> received;
  std::vector<Rtcp> rtcp;
  std::vector<NetStatus> status;
};

using RecordingSink = RecordingSinkOf<IMMRTPSessionSink>;

// The FEC session's sink: packets sent with a priority are recorded too.
class PlcRecordingSink : public RecordingSinkOf<IMmRtpSessionSinkPlc> {
 public:
  using RecordingSinkOf<IMmRtpSessionSinkPlc>::OnRTPFrameSendIndicate;
  // Notes the priority and then records the packet through the base. priorities lines up with sent
  // only if every packet came with a priority, as the overload without one adds to sent alone.
  int OnRTPFrameSendIndicate(CRTPPacket& packet, unsigned char priority) override {
    priorities.push_back(priority);
    return RecordingSinkOf<IMmRtpSessionSinkPlc>::OnRTPFrameSendIndicate(packet);
  }
  std::vector<unsigned char> priorities;
};

// A fixed seed, a manual process clock, processors stepped by the test and
// the built-in configuration.
class RtpTest : public ::testing::Test {
 protected:
  // Runs before the test body builds a session, because the constructor already draws random
  // numbers and takes up the configuration and the processing mode. Starting at 1000 s keeps the
  // clock well away from zero.
  void SetUp() override {
    clock.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock);
    CRTPConfig::reset_for_testing();
    CRTPConfig::getInstance("/nonexistent/RtpConfig.ini");
    CRTPSource::seed_for_testing(12345);
    CRTPSession::SetManualProcessingForTesting(true);
    CRTCPProcessor::SetStepPauseForTesting(0);
  }
  // Sessions that are locals of a test body are gone by now, so any pool block still in use was
  // leaked by that test. The process clock is unset here because it points at a member of this
  // fixture.
  void TearDown() override {
    CRTPSession::SetManualProcessingForTesting(false);
    CRTCPProcessor::SetStepPauseForTesting(5);
    platform::SetProcessClock(nullptr);
    CRTPConfig::reset_for_testing();
    EXPECT_EQ(memutil::get_instance()->blocks_in_use(), 0) << "packet memory left in use";
    // Comes after the check, so that a leak is reported once and does not carry over into the next
    // test.
    memutil::get_instance()->reset_for_testing();
  }
  // Takes microseconds, to which seconds and milliseconds convert implicitly and exactly.
  void Advance(std::chrono::microseconds d) { clock.Advance(d); }

  platform::ManualClock clock;
};

// An RTP packet: version 2, no CSRC; ext (4 bytes) as a profile-0
// extension when given.
inline Bytes RtpPacket(uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc, const Bytes& payload,
                       const Bytes& ext = {}, bool marker = false) {
  // 0x80 is version 2 and 0x90 adds the extension bit. The payload type is not masked, so pt must
  // stay below 128 or it would set the marker; type 96 with the marker gives 0xE0.
  Bytes b = {static_cast<uint8_t>(ext.empty() ? 0x80 : 0x90),
             static_cast<uint8_t>((marker ? 0x80 : 0) | pt),
             static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
             static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16),
             static_cast<uint8_t>(ts >> 8), static_cast<uint8_t>(ts),
             static_cast<uint8_t>(ssrc >> 24), static_cast<uint8_t>(ssrc >> 16),
             static_cast<uint8_t>(ssrc >> 8), static_cast<uint8_t>(ssrc)};
  if (!ext.empty()) {
    // The extension length counts whole 32-bit words, rounded up: 5 bytes take 2 words. Only the
    // low length byte is written, which limits the extension to 255 words.
    const size_t words = (ext.size() + 3) / 4;
    b.insert(b.end(), {0, 0, 0, static_cast<uint8_t>(words)});
    b.insert(b.end(), ext.begin(), ext.end());
    // Pads with zeros to the announced length, 3 bytes in the case of 5, so that the payload
    // starts where a parser expects it.
    b.resize(b.size() + words * 4 - ext.size(), 0);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

}  // namespace rtp_test
