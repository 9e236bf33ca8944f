/*
 * Checks the volume control, the device enumerator and the shared backend slot without sound
 * hardware. The fixture installs a FakeBackend and keeps a raw pointer to it; the tests change its
 * devices and volumes directly and read the outcome through the engine's classes, or the other way
 * round. Change reports travel over the current run loop, so the fixture resets that loop around
 * each test and the tests pump it by hand. One test leaves the fixture aside and runs the same
 * classes on the null and WAV backends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "audio/AudioEngine/device/tnd_volume_control_mac.h"
#include "platform/base/run_loop.h"

namespace {

using tndae_test::FakeBackend;
using platform::audio::VolumeSide;

constexpr TndAEVolumeCtrlType kType{};

using tndae_test::Device;

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    auto b = std::make_unique<FakeBackend>();
    // Ownership moves to the engine's backend slot on the next line, so this pointer is good until
    // TearDown empties the slot.
    backend_ = b.get();
    TndAeSetAudioBackend(std::move(b), nullptr);
  }
  void TearDown() override {
    TndAeSetAudioBackend(nullptr, nullptr);
    platform::RunLoop::ResetForTesting();
  }
  FakeBackend* backend_ = nullptr;
};

TEST_F(DeviceTest, VolumeScaleBothWays) {
  TNDVolumeControlMac speaker(Device("speaker", 's'));
  // The key is the UID plus true for input, the same one FakeBackend::Volume uses, so this is the
  // very object the control works on. References into a std::map stay valid when entries are
  // added.
  auto& out = backend_->volumes[{"speaker", false}];
  struct Case {
    unsigned value;
    float scalar;
  };
  for (const Case& c : {Case{65535, 1.0f}, Case{32768, static_cast<float>(32768 / 65535.0)}, Case{0, 0.0f}}) {
    speaker.SetVolume(c.value, kType);
    EXPECT_EQ(out.left, c.scalar) << c.value;
    EXPECT_EQ(out.right, c.scalar) << c.value;
  }
  EXPECT_NEAR(out.left, 0.0f, 0.0f);
  speaker.SetVolume(32768, kType);
  EXPECT_NEAR(out.left, 0.500008f, 1e-6f);
  struct Read {
    float scalar;
    int value;
  };
  // Reading back truncates: 0.5 * 65535 is 32767.5 and gives 32767, 0.25 * 65535 is 16383.75 and
  // gives 16383.
  for (const Read& r : {Read{0.5f, 32767}, Read{1.0f, 65535}, Read{0.0f, 0}, Read{0.25f, 16383}}) {
    out.left = r.scalar;
    EXPECT_EQ(speaker.GetVolume(kType), r.value) << r.scalar;
  }
}

TEST_F(DeviceTest, KindsChooseTheSides) {
  struct Case {
    const char* uid;
    char kind;
    bool input;
    bool output;
  };
  // Kind 'm' asks for the input side alone and 's' for the output side alone. With 'x' the control
  // takes whichever sides the device has, so "mic" yields only an input.
  const Case cases[] = {
      {"duplex", 'm', true, false}, {"duplex", 's', false, true}, {"duplex", 'x', true, true},
      {"mic", 'x', true, false},    {"speaker", 'x', false, true}, {"gone", 's', false, false},
  };
  for (const Case& c : cases) {
    TNDVolumeControlMac control(Device(c.uid, c.kind));
    EXPECT_EQ(control.HasInput(), c.input) << c.uid << " " << c.kind;
    EXPECT_EQ(control.HasOutput(), c.output) << c.uid << " " << c.kind;
  }
}

TEST_F(DeviceTest, MicrophoneControlSetsOnlyInputAndIgnoresMute) {
  TNDVolumeControlMac mic(Device("duplex", 'm'));
  auto& in = backend_->volumes[{"duplex", true}];
  auto& out = backend_->volumes[{"duplex", false}];
  mic.SetVolume(0, kType);
  EXPECT_EQ(in.left, 0.0f);
  EXPECT_EQ(in.right, 0.0f);
  // The output's counter stays at 0, which shows that the setter was not called at all, not merely
  // called with the old value.
  EXPECT_EQ(out.sets, 0);
  // Mute reports success on a microphone control although nothing is muted; the two mute counters
  // below prove that neither side was touched.
  EXPECT_EQ(mic.Mute(kType), 0);
  EXPECT_FALSE(mic.IsMute(kType));
  EXPECT_EQ(out.mute_sets, 0);
  EXPECT_EQ(in.mute_sets, 0);

  TNDVolumeControlMac speaker(Device("duplex", 's'));
  EXPECT_EQ(speaker.Mute(kType), 0);
  EXPECT_TRUE(speaker.IsMute(kType));
  EXPECT_EQ(speaker.UnMute(kType), 0);
  EXPECT_FALSE(speaker.IsMute(kType));
  EXPECT_EQ(in.mute_sets, 0);

  // A UID that names no device: a control without sides.
  TNDVolumeControlMac none(Device("gone", 's'));
  EXPECT_EQ(none.GetVolume(kType), 0);
  EXPECT_EQ(none.SetVolume(100, kType), 0);
  EXPECT_FALSE(none.IsMute(kType));
}

TEST_F(DeviceTest, DeviceIdsAreTheBackendsOutputIndexes) {
  // The lookup never writes the kind, so finding 'k' again afterwards shows that only the UID was
  // replaced.
  TndAEdeviceID id = Device("stale", 'k');
  EXPECT_TRUE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, 9));
  EXPECT_STREQ(id.szDeviceUID, "duplex");
  EXPECT_EQ(id.cDeviceKind, 'k');
  EXPECT_TRUE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, 7));
  EXPECT_STREQ(id.szDeviceUID, "speaker");
  // Index 3 is an input only; 5 is nobody.
  for (unsigned long device : {3ul, 5ul}) {
    EXPECT_FALSE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, device));
    // The previous lookup left "speaker" in the descriptor; a failed one must clear it, so that no
    // caller goes on with a stale device.
    EXPECT_STREQ(id.szDeviceUID, "");
  }
  // A UID longer than the field is cut with its terminator.
  backend_->devices.push_back({std::string(2000, 'u'), "Long", 11, true, false});
  EXPECT_TRUE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, 11));
  // The field holds 1024 bytes, so 1023 of the 2000 characters fit beside the terminator.
  EXPECT_EQ(std::strlen(id.szDeviceUID), 1023u);
}

TEST_F(DeviceTest, DefaultDevicesOnTheFakeBackend) {
  ITNDDeviceEnumerator* e = nullptr;
  ASSERT_EQ(CreateDeviceEnumerator(&e), 0);
  TndAEdeviceID id = Device("x", 'k');
  EXPECT_EQ(e->GetSysDefaultSpeaker(id, 0), 0);
  EXPECT_STREQ(id.szDeviceUID, "speaker");
  EXPECT_EQ(id.cDeviceKind, 's');
  EXPECT_EQ(e->GetSysDefaultMicrophone(id, 0), 0);
  EXPECT_STREQ(id.szDeviceUID, "mic");
  EXPECT_EQ(id.cDeviceKind, 'm');
  // No default: an empty UID, the kind left alone.
  backend_->default_output.clear();
  id = Device("x", 'k');
  EXPECT_EQ(e->GetSysDefaultSpeaker(id, 0), 0);
  EXPECT_STREQ(id.szDeviceUID, "");
  EXPECT_EQ(id.cDeviceKind, 'k');

  // The fake lists two devices with an output and two with an input, so the expected 1 is not a
  // count of its list.
  EXPECT_EQ(e->GetNumOfSpeakers(), 1);
  EXPECT_EQ(e->GetNumOfMicrophones(), 1);
  TndAEdeviceID a = Device("a", 's');
  TndAEdeviceID b = Device("b", 'm');
  EXPECT_EQ(e->GetFirstUSBPair(a, b), 1);
  EXPECT_STREQ(a.szDeviceUID, "a");
  EXPECT_STREQ(b.szDeviceUID, "b");
  ITNDVolumeControl* v = nullptr;
  EXPECT_EQ(e->CreateVolumeControl(Device("speaker", 's'), v, 0), 0);
  TndAEdeviceID got{};
  v->GetDeviceID(got);
  EXPECT_STREQ(got.szDeviceUID, "speaker");
  // The control belongs to the caller and has to go before TearDown replaces the backend.
  delete v;
  DestroyDeviceEnumerator(e);
}

TEST(DeviceBackends, DefaultDevicesOnTheNullAndFileBackends) {
  // A writable array, because mkdtemp puts the final name in place of the X characters.
  char dir[] = "/tmp/tndae-devXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  struct Case {
    std::unique_ptr<platform::audio::Backend> backend;
    const char* speaker;
    const char* mic;
  };
  Case cases[] = {
      {platform::audio::CreateNullBackend(), "null-output", "null-input"},
      {platform::audio::CreateWavBackend({std::string(dir) + "/out.wav", std::string(dir) + "/in.wav"}), "wav-output",
       "wav-input"},
  };
  for (Case& c : cases) {
    // Installing a backend destroys the one before it. The control is local to the loop body, so
    // it is already gone when the next pass gets here.
    TndAeSetAudioBackend(std::move(c.backend), nullptr);
    TNDDeviceEnumeratorMac e;
    TndAEdeviceID id{};
    EXPECT_EQ(e.GetSysDefaultSpeaker(id, 0), 0);
    EXPECT_STREQ(id.szDeviceUID, c.speaker);
    EXPECT_EQ(e.GetSysDefaultMicrophone(id, 0), 0);
    EXPECT_STREQ(id.szDeviceUID, c.mic);
    EXPECT_TRUE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, 0));
    EXPECT_STREQ(id.szDeviceUID, c.speaker);
    // The stored volumes of these devices; 32768 / 65535 as a float scalar
    // reads back one below, as the scale truncates.
    TNDVolumeControlMac speaker(Device(c.speaker, 's'));
    speaker.SetVolume(32768, kType);
    EXPECT_EQ(speaker.GetVolume(kType), 32767);
    speaker.SetVolume(65535, kType);
    EXPECT_EQ(speaker.GetVolume(kType), 65535);
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  rmdir(dir);
}

// Keeps each report in order, so that tests can check how many came as well as their values. The
// vectors need no lock because the reports arrive while the test's own thread pumps the loop.
class RecordingSink : public ITNDVolumeControlSink {
 public:
  void OnDeviceVolumeChanged(const TndAEdeviceID& d, int volume, int reserved) override {
    volumes.push_back(volume);
    uid = d.szDeviceUID;
    EXPECT_EQ(reserved, 1);
  }
  void OnDeviceMuteChanged(const TndAEdeviceID&, bool muted, int) override { mutes.push_back(muted); }
  std::vector<int> volumes;
  std::vector<bool> mutes;
  std::string uid;
};

TEST_F(DeviceTest, ChangesReachTheSinkOnTheRegisteringLoop) {
  RecordingSink sink;
  auto control = std::make_unique<TNDVolumeControlMac>(Device("duplex", 'x'));
  ASSERT_EQ(control->RegisterNotification(&sink), 0);
  auto& in = backend_->volumes[{"duplex", true}];
  auto& out = backend_->volumes[{"duplex", false}];
  // Kind 'x' on a duplex device has both sides, and one registration must put a callback on each
  // of them.
  ASSERT_TRUE(in.changed);
  ASSERT_TRUE(out.changed);

  // The callback only posts: nothing reaches the sink before the loop runs.
  in.left = 0.5f;
  in.changed();
  EXPECT_TRUE(sink.volumes.empty());
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.volumes, (std::vector<int>{32767}));
  EXPECT_EQ(sink.uid, "duplex");

  out.muted = true;
  out.changed();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.mutes, (std::vector<bool>{true}));
  // Only the mute state differed this time, so the report must not bring a second volume entry.
  EXPECT_EQ(sink.volumes.size(), 1u);

  // Unregistering with another pointer still clears the sink.
  RecordingSink other;
  EXPECT_EQ(control->UnregisterNotification(&other), 0);
  // An empty std::function tests false: unregistering took the callback off the backend's control
  // too.
  EXPECT_FALSE(in.changed);
  ASSERT_EQ(control->RegisterNotification(&sink), 0);

  // A report already posted when the control goes finds nobody.
  auto pending = in.changed;
  in.left = 0.25f;
  pending();
  // Destroyed after the report was posted and before the loop runs it. The queued task must notice
  // that the control is gone; were it delivered, 16383 would follow 32767 in the sink.
  control.reset();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.volumes, (std::vector<int>{32767}));
}

}  // namespace
