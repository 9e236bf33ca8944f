// Any bytes as the records the host hands the video plug-in: a run of
// entries, each a pick byte (bits 0-1 the record kind: index, user, raw or
// another; bits 2-3 the sub id: 2003, 2001, 2002 or none; bits 4-6 a play
// command, 0 for none; bit 7 a data request over the record's time range
// afterwards), a 16-bit little-endian length and the record. The RTP
// sessions deliver their frames to a sink that reads every byte of them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mediachannels/video/video_ctl.h"
#include "rtp/rtplib/rtp_packet.h"

namespace {

struct Host : IQVXCCPSECtl {
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t length,
                         const unsigned char* bytes) override {
    for (uint32_t i = 0; bytes != nullptr && i < length; ++i) sum += bytes[i];
    return 0;
  }
  int OnPlayReady(uint32_t) override { return 0; }
  uint32_t sum = 0;
};

struct Sink : IMMVideoCtlSink {
  void ShowIncomingFrame(CRTPPacket& packet) override {
    unsigned char ext[4];
    int n = 4;
    packet.get_extension(0, ext, &n);
    uint32_t s = 0;
    const unsigned char* p = packet.get_payload_ptr();
    for (int i = 0; i < packet.get_payload_size(); ++i) s += p[i];
    sum += s;
  }
  void ShowBlankFrame() override {}
  void WaitForKeyFrame(bool) override {}
  void SetPlayReady(bool) override {}
  void SetPlayDataType(uint32_t) override {}
  int RenderFrame(uint32_t, unsigned char*, int, video_frame_struct_*) override { return 0; }
  void SetPlayUserName(const unsigned char* b, int n) override {
    for (int i = 0; b != nullptr && i < n; ++i) sum += b[i];
  }
  std::atomic<uint32_t> sum{0};
};

constexpr uint32_t kKinds[] = {1001, 1003, 1004, 1002};
constexpr uint32_t kSubIds[] = {2003, 2001, 2002, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host host;
  Sink sink;
  {
    CVideoCtl ctl(&sink);
    ctl.Initialize(&host);
    size_t at = 0;
    uint32_t time = 0;
    while (at + 3 <= size) {
      const uint8_t pick = data[at];
      const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
      const std::vector<uint8_t> record(data + at + 3, data + at + 3 + length);
      at += 3 + length;
      ctl.OnDataIndication(kVideoChannel, kSubIds[(pick >> 2) & 3], kKinds[pick & 3],
                           static_cast<uint32_t>(record.size()), record.empty() ? nullptr : record.data());
      if (((pick >> 4) & 7) != 0) ctl.HandlePlayCmd((pick >> 4) & 7, time);
      if (pick & 0x80) ctl.NotifyRequestData(1, kVideoChannel, time, time + 5000, 0);
      time += 1000;
    }
  }
  return 0;
}
