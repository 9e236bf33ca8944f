// Random packets into a listen channel in thread mode 0 on a ManualClock,
// with clock steps, timer ticks and forced decoding between them. The
// decoder double reads every octet it is given and answers with pictures
// and loss reports, so frame assembly, delivery and the feedback paths all
// run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/video/SvcClientEngine/listen_channel_input.h"
#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"

namespace {

using listen_channel_fuzz::kSsrc;

// It calls the sink from inside DecodeFrame, so the channel must cope with loss reports and
// pictures arriving before its own decode call returns.
class DecoderDouble : public IVlxDecoder {
 public:
  DecoderDouble(IVlxVideoDecoderSink* sink, IVlxVideoSampleAllocator* allocator)
      : m_pSink(sink), m_pAlloc(allocator) {}
  int32_t Init(VlxVideoType, VlxVideoCodecType) override { return 0; }
  int32_t Unint() override { return 0; }
  int32_t SetOption(int, void*) override { return 0; }
  int32_t GetOption(int, void*) override { return 0; }
  int32_t SetP2Pmode(bool) override { return 0; }
  int32_t DecodeFrame(unsigned long timestamp, unsigned char* data, int len) override {
    if (data == nullptr || len <= 0) abort();
    unsigned sum = 0;
    for (int i = 0; i < len; ++i) sum += data[i];
    // The octet sum steers the answer, so the input alone decides it. A sum of 10 reports a lost
    // key frame (10 % 5 == 0) and then hands over a picture 16 wide (8 + 10 % 3 * 8); widths vary
    // between 8, 16 and 24.
    if (sum % 5 == 0) m_pSink->OnKeyFrameLost();
    IVlxVideoSample* sample = nullptr;
    if (m_pAlloc->GetSample(64, &sample) == 0 && sample != nullptr) {
      m_pSink->OnDecoded(23, timestamp, 8 + static_cast<int>(sum % 3) * 8, 4, sample);
      // Drops the reference GetSample gave; a receiver that keeps the picture needs one of its
      // own.
      sample->Release();
    }
    return 0;
  }

 private:
  IVlxVideoDecoderSink* m_pSink;
  IVlxVideoSampleAllocator* m_pAlloc;
};

class FuzzChannel : public CVlxVideoListenChannel {
 public:
  FuzzChannel(IVlxEngine* engine, IVlxVideoSampleAllocator* allocator)
      : CVlxVideoListenChannel(engine, kSsrc, nullptr, allocator), m_pAlloc(allocator) {}

 protected:
  // The channel is itself the decoder's sink, so the double's reports go straight back into the
  // code under test.
  IVlxDecoder* CreateDecoder() override { return new DecoderDouble(this, m_pAlloc); }

 private:
  IVlxVideoSampleAllocator* m_pAlloc;
};

// Lives on the target's stack, so AddRef and Release return a constant and never delete it.
class CountingDeliverer : public IVlxVideoDeliverer {
 public:
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void** out) override {
    *out = nullptr;
    return VLX_E_NOINTERFACE;
  }
  int32_t DeliverImage(IVlxVideoSample* sample) override {
    if (sample == nullptr) abort();
    ++delivered;
    return 0;
  }
  int delivered = 0;
};

struct World {
  // The manual clock is set and installed before the engine is created, so no process-clock
  // reading during creation sees real time.
  World() {
    clock.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock);
    VlxCreateEngine(&engine);
    CreateVideoSampleAllocator(8, &allocator);
  }
  platform::ManualClock clock;
  IVlxEngine* engine = nullptr;
  IVlxVideoSampleAllocator* allocator = nullptr;
};

// Made on the first input and never destroyed, so the installed clock pointer stays valid. Clock
// time also carries over from one input to the next.
World& Shared() {
  static World* world = new World;
  return *world;
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = Shared();
  auto* channel = new FuzzChannel(world.engine, world.allocator);
  channel->AddRef();
  if (channel->Initialize(7, 1, 0) != 0) abort();
  CountingDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  // The parity of the input's size picks smooth play, which costs no input byte.
  channel->EnableSmoothPlay(size % 2 == 1);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    // The step comes before the op, so a timer tick or packet sees the new time. One step is at
    // most 65535 ms.
    world.clock.Advance(std::chrono::milliseconds(Get16(data + at + 1)));
    at += 3;
    switch (op & 3) {
      case 1:
        channel->OnTimer(channel->DecodeTimer());
        continue;
      case 2:
        channel->OnTimer(channel->StatisticsTimer());
        continue;
      case 3:
        channel->ForceProcessPendingData();
        continue;
      default:
        break;
    }
    if (at + 2 > size) break;
    size_t length = Get16(data + at);
    at += 2;
    // A length beyond the input is cut to what is left, so a truncated last record still delivers
    // a packet.
    if (length > size - at) length = size - at;
    // Exactly its size, so a read past it shows.
    std::unique_ptr<unsigned char[]> packet(new unsigned char[length > 0 ? length : 1]());
    if (length > 0) std::memcpy(packet.get(), data + at, length);
    at += length;
    // Octets 8 to 11 of the 12-octet RTP header hold the SSRC. Writing the channel's own there
    // keeps random packets from being foreign to it; shorter packets go in unchanged.
    if (length >= 12) {
      packet[8] = static_cast<unsigned char>(kSsrc >> 24);
      packet[9] = static_cast<unsigned char>(kSsrc >> 16);
      packet[10] = static_cast<unsigned char>(kSsrc >> 8);
      packet[11] = static_cast<unsigned char>(kSsrc);
    }
    channel->InputPacket(packet.get(), static_cast<int>(length), channel->Now(), 0);
  }
  // Pending data is forced through while the deliverer is still attached, before the two counts
  // are compared.
  channel->ForceProcessPendingData();
  if (channel->GetRenderFrameCount() != static_cast<unsigned long>(deliverer.delivered)) abort();
  // The deliverer is about to go out of scope, so it is detached before the channel's reference is
  // dropped.
  channel->RemoveVideoDeliverer(&deliverer);
  channel->Release();
  return 0;
}
