// Received audio packets through the engine's listen channel into a
// renderer that checks what it is given: each packet is a 16-bit length
// (11 bits, the top bit asks for a timer tick after it) and that many bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"

namespace {

// Stands in for the audio device: RenderFrame checks the frames it is handed, and the other calls
// just report success.
class CheckingRender : public IVlxAudioRender {
 public:
  int RenderFrame(unsigned int, unsigned char* data, int length, audio_sample_struct_*, unsigned long) override {
    if (data == nullptr || length <= 0 || length > CAudioListenChannel::kMaxFrameBytes) std::abort();
    // The volatile read makes the access to the last byte really happen, so a length that reaches
    // past the buffer shows up under a memory checker.
    volatile unsigned char last = data[length - 1];
    (void)last;
    return 0;
  }
  int SetPlaySilence(bool) override { return 0; }
  int SetAVSyncListenController(IAVSyncListenController*) override { return 0; }
  int SetStatusNotifySink(IVlxAudioNotifySink*) override { return 0; }
  int ClearOldData() override { return 0; }
  int SetBufferSize(unsigned int, unsigned int, unsigned int) override { return 0; }
  int StartRender(int, int, unsigned int, int, unsigned int, unsigned int) override { return 0; }
  int StopRender() override { return 0; }
  int PauseRender(bool) override { return 0; }
  int SetVolume(int) override { return 0; }
  int Getvolume(int& v) override {
    v = 100;
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  // Declared outside the block so that it outlives the channel, which is given its address.
  CheckingRender render;
  {
    CAudioListenChannel channel(nullptr, 77);
    channel.SetExternalRender(&render);
    size_t at = 0;
    while (at + 2 <= size) {
      // The length is the low 11 bits, 0 to 2047, low byte first: bytes 0x40, 0x81 give 0x140 =
      // 320 and, through the top bit, a tick.
      const size_t n = (data[at] | (data[at + 1] << 8)) & 0x7FF;
      const bool tick = (data[at + 1] & 0x80) != 0;
      at += 2;
      // A packet cut off by the end of the input ends the loop instead of being delivered short.
      if (n > size - at) break;
      std::vector<uint8_t> packet(data + at, data + at + n);
      at += n;
      channel.InputPacket(packet.data(), static_cast<int>(packet.size()), 0, 0);
      if (tick) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(30));
    }
    // Runs the loop for a further 150 ms, as long as five ticks, while the channel still exists,
    // so timers due in that time fire before it is destroyed.
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(150));
  }
  return 0;
}
