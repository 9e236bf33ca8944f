// Plays files of recorded RTP packets through the audio engine, one
// playback channel per file, each packet handed in when its arrival time
// comes: to the sound server's default speaker, or with --wav into a WAV
// file (48 kHz) as fast as the engine renders it, on a stepped clock.
//   tndae_play [--wav OUT.wav] FILE.aepk...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "outside/util/cm_time_value.h"
#include "platform/audio/audio_device.h"
#include "platform/base/run_loop.h"
#include "tools/aeplay/packet_file.h"

int main(int argc, char** argv) {
  std::string wav;
  std::vector<std::vector<aeplay::RecordedPacket>> streams;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc) {
      wav = argv[++i];
      continue;
    }
    std::string why;
    streams.emplace_back();
    if (!aeplay::LoadPacketFile(argv[i], streams.back(), &why)) {
      std::fprintf(stderr, "tndae_play: %s: %s\n", argv[i], why.c_str());
      return 2;
    }
  }
  if (streams.empty() || streams.size() > MAX_PLAYBACK_CHANNEL_NUM) {
    std::fprintf(stderr, "usage: tndae_play [--wav OUT.wav] FILE.aepk... (1 to 10 files)\n");
    return 1;
  }

  platform::RunLoop& loop = platform::RunLoop::Current();
  platform::ManualClock clock;
  if (!wav.empty()) {
    clock.Set(std::chrono::seconds(1));
    loop.SetClock(&clock);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
    TndAeSetAudioBackend(platform::audio::CreateWavBackend({wav, ""}), &loop);
  }
  int rc = 0;
  {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    if (engine->Init() != 0) {
      std::fprintf(stderr, "tndae_play: the engine did not start (%d)\n", engine->GetLastError());
      rc = 3;
    }
    for (size_t c = 0; rc == 0 && c < streams.size(); ++c) {
      const int id = engine->CreatePlaybackChannel();
      if (id < 0 || engine->StartPlayback(id) != 0) {
        std::fprintf(stderr, "tndae_play: no playback channel for stream %zu\n", c);
        rc = 3;
      }
    }
    uint32_t end = 0;
    for (const auto& s : streams) end = std::max(end, s.empty() ? 0 : s.back().arrivalMs);
    std::vector<size_t> next(streams.size(), 0);
    size_t refused = 0;
    // Packets in 10 ms steps, and one second after the last for the buffers to drain.
    for (uint32_t t = 0; rc == 0 && t <= end + 1000; t += 10) {
      for (size_t c = 0; c < streams.size(); ++c) {
        while (next[c] < streams[c].size() && streams[c][next[c]].arrivalMs <= t) {
          const auto& p = streams[c][next[c]++].bytes;
          if (engine->ReceivedRTPPacket(static_cast<int>(c), p.data(), static_cast<unsigned>(p.size())) != 0)
            ++refused;
        }
      }
      loop.RunFor(std::chrono::milliseconds(10));
    }
    if (refused) std::fprintf(stderr, "tndae_play: %zu packets refused\n", refused);
  }
  if (!wav.empty()) {
    TndAeSetAudioBackend(nullptr, nullptr);  // closes the file
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    loop.SetClock(nullptr);
  }
  return rc;
}
