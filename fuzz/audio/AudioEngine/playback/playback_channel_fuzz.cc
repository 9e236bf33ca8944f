// Received packets of any shape, RED and plain, through a playback channel,
// with mixer-frame pulls between them, on a manual clock. Input: records of
//   flags (bits 0-2 pulls after, bits 3-5 tens of ms the clock moves first),
//   length (2 bytes, network order), bytes.
// Every packet is copied to an exact-size buffer, so reads past it are caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/playback/tnd_ae_playback_channel.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/process_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  static platform::ManualClock clock;
  platform::SetProcessClock(&clock);
  clock.Set(platform::Duration(0));

  constexpr TNDWAVEFORMAT kFormat{20, 1, 1, 16000, 32000, 2, 16};
  constexpr unsigned kFrame = 320;
  CTndAePlaybackChannel channel(1, kFormat);
  size_t pos = 0;
  while (pos + 3 <= size) {
    const uint8_t flags = data[pos];
    const size_t len = (size_t{data[pos + 1]} << 8) | data[pos + 2];
    pos += 3;
    if (len > size - pos) break;
    std::vector<unsigned char> packet(data + pos, data + pos + len);
    pos += len;
    clock.Advance(std::chrono::milliseconds(10 * ((flags >> 3) & 7)));
    if (!packet.empty()) channel.InputRtpData(packet.data(), static_cast<unsigned>(packet.size()));
    for (int i = 0; i < (flags & 7); ++i) {
      channel.PrepareRawData(kFrame);
      unsigned char* pcm = nullptr;
      CTndAeMediaBlock* block = nullptr;
      channel.GetRawData(pcm, kFrame, block);
      if (block) block->Release();
    }
  }
  return 0;
}
