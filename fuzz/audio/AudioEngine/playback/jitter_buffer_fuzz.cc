// Received packets in any order and shape through the jitter buffer, with
// pulls between them, on a manual clock. Input: records of
//   flags (bit 0 primary, bit 1 RTP header, bits 2-4 pulls after,
//          bits 5-7 tens of ms the clock moves first), length, bytes.
// Every packet is copied to an exact-size buffer, so reads past it are caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/AudioEngine/playback/audio_jitter_buffer.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/process_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  static platform::ManualClock clock;
  platform::SetProcessClock(&clock);
  clock.Set(platform::Duration(0));

  CAudioJitterBuffer buffer;
  size_t pos = 0;
  while (pos + 2 <= size) {
    const uint8_t flags = data[pos];
    const size_t len = data[pos + 1];
    pos += 2;
    if (len > size - pos) break;
    std::vector<unsigned char> packet(data + pos, data + pos + len);
    pos += len;
    clock.Advance(std::chrono::milliseconds(10 * (flags >> 5)));
    buffer.InputPacket(len == 0 ? nullptr : packet.data(), len, (flags & 2) != 0, (flags & 1) != 0);
    for (int i = 0; i < ((flags >> 2) & 7); ++i) {
      TNDAE_AJB_GET_FRAME_TYPE type = TNDAE_AJB_FRAME_NORMAL;
      CTndAERTPSample* s = buffer.GetOutputPacket(type);
      if ((s != nullptr) != (type == TNDAE_AJB_FRAME_NORMAL)) abort();
      if (s != nullptr && s->GetDataLen() > 0 && s->GetDataPtr() == nullptr) abort();
      delete s;
    }
    if (len >= 4) {
      tagTndAEFecRecoveStruct recs[2] = {};
      buffer.GetPacketDataCopy(static_cast<unsigned short>((packet[2] << 8) | packet[3]), recs, 2);
      for (auto& r : recs) delete[] r.pData;
    }
    buffer.GetEstimationDelay();
  }
  platform::SetProcessClock(nullptr);
  return 0;
}
