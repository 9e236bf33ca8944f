// Any bytes as the records the host hands the audio plug-in on its
// telephony and VoIP channels: the first byte picks the channel, the record
// kind and the sub code, and whether a jump or a pause comes first (each
// followed by a resume), the rest is the record. Two controllers: one with
// a clear recording, one whose index carries a session key, so VoIP
// payloads go through the decryptor before they are unpacked. The worker
// threads are stepped, so what is queued also plays.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mediachannels/audio/audio_ctrl.h"
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/process_clock.h"
#include "platform/base/tick_thread.h"

namespace {

// An engine that takes every packet and does nothing with it.
ITndAudioEngine* NullEngine();

struct Host : IQVXCCPSECtl, IQVXPlayCCSink {
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const unsigned char*) override {
    return 0;
  }
  int OnPlayReady(uint32_t) override { return 0; }
  int NotifyCommand(uint32_t, const tagQVXNotifyRecord*) override { return 0; }
};

void Le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> KeyIndex() {
  const std::vector<uint8_t> key = {0x01, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 7, 0, 0, 0, 9, 0, 4, 0xde, 0xad, 0xbe, 0xef};
  std::vector<uint8_t> item(23, 0);
  Le32(item, 19, uint32_t(key.size()));
  item.insert(item.end(), key.begin(), key.end());
  Le32(item, 0, uint32_t(item.size()));
  Le32(item, 4, 72);
  Le32(item, 14, uint32_t(item.size() - 14));
  item[18] = 0x13;
  std::vector<uint8_t> plain(23, 0);
  Le32(plain, 0, 23);
  Le32(plain, 4, 72);
  Le32(plain, 14, 9);
  item.insert(item.end(), plain.begin(), plain.end());
  CPSESendInitPDU init;
  init.Set(1, 1000, false, item);
  return QVXPduToBytes(init);
}

struct World {
  World() {
    clock.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock);
    stepper = std::make_unique<platform::TickThreadStepper>(clock);
    ThreadedAudioEngineChannel::SetEngineFactoryForTesting([] { return NullEngine(); },
                                                           [](ITndAudioEngine* e) { delete e; });
    for (auto& c : ctrls) {
      c = std::make_unique<CAudioCtrl>(0);
      c->InitQVXInterface(&host, &host);
      c->HandlePlayCmd(1, 0);
    }
    const std::vector<uint8_t> index = KeyIndex();
    ctrls[1]->OnDataIndication(20, 0, 1001, uint32_t(index.size()), index.data());
    ctrls[1]->NotifyRequestData(1, 20, 0, 1000, 0);
    stepper->RunFor(std::chrono::milliseconds(1));
  }
  platform::ManualClock clock;
  std::unique_ptr<platform::TickThreadStepper> stepper;
  Host host;
  std::unique_ptr<CAudioCtrl> ctrls[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World;
  if (size < 1 || size > (1u << 16)) return 0;
  static const uint32_t kKinds[] = {1001, 1003, 1004, 1005, 1008, 1004, 1004, 1004};
  const uint8_t pick = data[0];
  const uint32_t channel = (pick & 1) ? 20 : 5;
  const uint32_t kind = kKinds[(pick >> 1) & 7];
  const uint32_t sub = (pick & 0x10) ? 2006 : 0;
  CAudioCtrl& ctrl = *world->ctrls[(pick >> 5) & 1];
  if ((pick >> 6) == 1 || (pick >> 6) == 2) {
    ctrl.HandlePlayCmd((pick >> 6) == 1 ? 5 : 2, 0);
    ctrl.HandlePlayCmd(3, 0);
  }
  ctrl.OnDataIndication(channel, sub, kind, uint32_t(size - 1), data + 1);
  ctrl.NotifyRequestData(2, channel, 0, 60000, 0);
  world->stepper->RunFor(std::chrono::milliseconds(2));
  return 0;
}

#include "mediachannels/audio/enginechannel/tests/fake_engine.h"

namespace {
ITndAudioEngine* NullEngine() { return new FakeEngine; }
}  // namespace
