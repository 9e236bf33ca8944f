// Any bytes as the records the host hands the media-stream plug-in: a run
// of entries, each a pick byte (bits 0-1 the record kind: index, user, raw
// or another; bits 2-3 the sub id: 2003, 2001, 2002 or none; bits 4-6 a
// play command, 0 for none; bit 7 a data request over the next five
// seconds afterwards), a 16-bit little-endian length and the record. The
// players run on the video engine; the first entry's record, when it has
// four bytes, names a source that gets an audio renderer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mediachannels/mstream/media_stream_ctl.h"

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

constexpr uint32_t kKinds[] = {1001, 1003, 1004, 1002};
constexpr uint32_t kSubIds[] = {2003, 2001, 2002, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host host;
  CMediaStreamCtl ctl;
  ctl.SetHost(&host);
  if (size >= 4) {
    tagMSRenderInfo render{0, static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
                                  static_cast<uint32_t>(data[2]) << 8 | data[3]};
    ctl.HandleCtlInfo(20, 1, sizeof render, reinterpret_cast<const unsigned char*>(&render));
  }
  size_t at = 0;
  uint32_t time = 0;
  while (at + 3 <= size) {
    const uint8_t pick = data[at];
    const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
    const std::vector<uint8_t> record(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    ctl.OnDataIndication(kMediaStreamChannel, kSubIds[(pick >> 2) & 3], kKinds[pick & 3],
                         static_cast<uint32_t>(record.size()), record.empty() ? nullptr : record.data());
    if (((pick >> 4) & 7) != 0) ctl.HandlePlayCmd((pick >> 4) & 7, time);
    if (pick & 0x80) ctl.NotifyRequestData(1, kMediaStreamChannel, time, time + 5000, 0);
    time += 1000;
  }
  return 0;
}
