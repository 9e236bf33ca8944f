// Received packets of any shape on any channel id, through the engine's
// ReceivedRTPPacket, with render pulls (the playback front end asking the
// pipeline, which drives the mixer and the channels) between them, on a
// manual clock. Input: records of
//   channel (one byte: value % 12 - 1, so -1..10),
//   flags (bits 0-2 render pulls of 10 ms after, bits 3-5 tens of ms the
//   clock moves first, bit 6 stop and restart the channel),
//   length (2 bytes, network order), bytes.
// Every packet is copied to an exact-size buffer, so reads past it are caught.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/audio/audio_device.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  static platform::ManualClock clock;
  static CTndAudioEngineImpl* engine = [] {
    platform::SetProcessClock(&clock);
    platform::RunLoop::Current().SetClock(&clock);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
    TndAeSetAudioBackend(platform::audio::CreateNullBackend(), &platform::RunLoop::Current());
    auto* e = new CTndAudioEngineImpl();
    e->Init();
    return e;
  }();
  for (int id = 0; id < MAX_PLAYBACK_CHANNEL_NUM; ++id) {
    engine->CreatePlaybackChannel();
    engine->StartPlayback(id);
  }
  std::vector<unsigned char> pcm(1920);
  size_t pos = 0;
  while (pos + 4 <= size) {
    const int id = data[pos] % 12 - 1;
    const uint8_t flags = data[pos + 1];
    const size_t len = (size_t{data[pos + 2]} << 8) | data[pos + 3];
    pos += 4;
    if (len > size - pos) break;
    std::vector<unsigned char> packet(data + pos, data + pos + len);
    pos += len;
    clock.Advance(std::chrono::milliseconds(10 * ((flags >> 3) & 7)));
    if (flags & 0x40) {
      engine->StopPlayback(id);
      engine->StartPlayback(id);
    }
    engine->ReceivedRTPPacket(id, packet.empty() ? nullptr : packet.data(), static_cast<unsigned>(packet.size()));
    for (int i = 0; i < (flags & 7); ++i)
      engine->GetPlaybackEngine()->OnNeedData(pcm.data(), static_cast<int>(pcm.size()));
  }
  for (int id = 0; id < MAX_PLAYBACK_CHANNEL_NUM; ++id) engine->DeletePlaybackChannel(id);
  return 0;
}
