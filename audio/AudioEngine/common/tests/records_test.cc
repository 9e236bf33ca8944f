/*
 * Fixes the binary layout of the engine's records and the vtable order of its interfaces, so that
 * a change in either fails here. Records are filled from raw bytes and read back through their
 * fields, which catches a field that has moved or changed size. Interface functions are checked by
 * slot number, and two small tests cover the collector pointer and the global counters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "audio/AudioEngine/common/c_set_ic.h"
#include "audio/AudioEngine/common/i_tnd_ae_aqe_base.h"
#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/AudioEngine/common/tnd_ae_audio_property.h"
#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_snoop.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"

namespace {

// The vtable slot a virtual member function is called through (Itanium
// C++ ABI: a member pointer to a virtual function holds 1 + its byte offset).
template <class F>
long Slot(F f) {
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  // A member pointer of another size would mean a different ABI, where the arithmetic below has no
  // meaning.
  static_assert(sizeof raw == sizeof f);
  std::memcpy(&raw, &f, sizeof raw);
  // For example, byte offset 16 is stored as 17, and (17 - 1) / 8 gives slot 2 with 8-byte
  // pointers.
  return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

TEST(EngineRecordsTest, WaveFormatBytes) {
  // 16 kHz mono 16-bit PCM, as the bytes lie in memory (little-endian host).
  const unsigned char bytes[20] = {0x14, 0, 0, 0,  0x01, 0,    0x01, 0,    0x80, 0x3E,
                                   0,    0, 0x00, 0x7D, 0, 0, 0x02, 0, 0x10, 0};
  TNDWAVEFORMAT f;
  // The low byte comes first: 0x80 0x3E reads as 0x3E80, 16000 samples, and 0x00 0x7D as 0x7D00,
  // 32000 bytes a second at 2 bytes a sample.
  std::memcpy(&f, bytes, sizeof f);
  EXPECT_EQ(f.dwSize, 20u);
  EXPECT_EQ(f.wFormatTag, 1);
  EXPECT_EQ(f.nChannels, 1);
  EXPECT_EQ(f.nSamplesPerSec, 16000u);
  EXPECT_EQ(f.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(f.nBlockAlign, 2);
  EXPECT_EQ(f.wBitsPerSample, 16);
}

TEST(EngineRecordsTest, DeviceIdAndPropertyPlaces) {
  static unsigned char raw[sizeof(TndAEdeviceID)];
  std::memset(raw, 0, sizeof raw);
  // Copies 21 bytes, the 20 characters and the terminating zero.
  std::memcpy(raw + 2056, "BuiltInSpeakerDevice", 21);
  raw[4104] = 's';
  TndAEdeviceID id;
  std::memcpy(&id, raw, sizeof id);
  EXPECT_STREQ(id.szDeviceUID, "BuiltInSpeakerDevice");
  EXPECT_EQ(id.cDeviceKind, 's');

  unsigned char prop[148] = {};
  prop[0] = 148;
  prop[29] = 1;   // bCapture
  prop[32] = 32;  // dataType
  TNDAEAudioProperty p;
  std::memcpy(&p, prop, sizeof p);
  EXPECT_EQ(p.dwSize, 148u);
  EXPECT_EQ(p.bCapture, 1);
  EXPECT_EQ(p.dataType, AE_FLOAT_32_TYPE);
}

// Slots follow declaration order, so a virtual function added, removed or moved shifts those
// behind it, and callers built against the old order would reach the wrong function. The cast in
// the table picks one overload of OnFlowMediaSnoop by its signature.
TEST(EngineRecordsTest, EngineInterfaceSlots) {
  struct Case {
    long slot, expected;
  } cases[] = {
      {Slot(&ITndAudioEngine::GetDeviceEnumeratorInst), 2},
      {Slot(&ITndAudioEngine::Init), 5},
      {Slot(&ITndAudioEngine::SetRecordDevice), 9},
      {Slot(&ITndAudioEngine::CreateRecordChannel), 12},
      {Slot(&ITndAudioEngine::CreatePlaybackChannel), 17},
      {Slot(&ITndAudioEngine::StartPlayback), 22},
      {Slot(&ITndAudioEngine::ReceivedRTPPacket), 26},
      {Slot(&ITndAudioEngine::SetVADStatus), 30},
      {Slot(&ITndAudioEngine::GetMicAGCStatus), 32},
      {Slot(&ITndAudioEngine::GetVersion), 39},
      {Slot(&ITndAudioEngine::GetCodec), 46},
      {Slot(&ITndAudioEngine::SetEncryptor), 51},
      {Slot(&ITndAudioEngine::QoECtl), 55},
      {Slot(&ITndAudioEngine::PrintProberInfo), 61},
      {Slot(&ITndAudioEngine::PrintAvgMaxQoeStat), 64},
      {Slot(&ITndAudioEngine::SetWriteDebugInfo), 67},
      {Slot(&ITndAudioEngine::GetPlayoutHold), 68},
      {Slot(&ITndAeAQEBase::RequestData), 2},
      {Slot(&TndAeMediaSnoop::AddRef), 2},
      {Slot(&TndAeMediaSnoop::Release), 3},
      {Slot(static_cast<int (TndAeMediaSnoop::*)(int, char*, int, tagTndAECodecInst*, unsigned long)>(
           &TndAeMediaSnoop::OnFlowMediaSnoop)),
       6},
      {Slot(&TndAeMediaSnoop::OnFlowMediaChannelCtl), 7},
      {Slot(&TndAeMediaSnoop::OnPlayFeedBack), 8},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].slot, cases[i].expected) << "case " << i;
  }
}

TEST(EngineRecordsTest, SetIcClearsOnlyItsOwn) {
  // Deriving from CSetIC gives the test a way to read m_pIC.
  struct Holder : CSetIC {
    IInfoCollector* ic() const { return m_pIC; }
  } h;
  // Made-up addresses are enough, since the test only compares them.
  auto* a = reinterpret_cast<IInfoCollector*>(0x1000);
  auto* b = reinterpret_cast<IInfoCollector*>(0x2000);
  EXPECT_EQ(h.ic(), nullptr);
  EXPECT_EQ(h.SetIC(a), a);
  // Removing a collector that is not the current one must leave the current one set.
  h.RemoveIC(b);
  EXPECT_EQ(h.ic(), a);
  h.RemoveIC(a);
  EXPECT_EQ(h.ic(), nullptr);
}

TEST(EngineRecordsTest, GlobalsStartAtZero) {
  // Other tests in the same process may have changed the globals, so the reset has to come first.
  TndAeResetGlobalsForTesting();
  EXPECT_EQ(g_AEInstNum, 0);
  EXPECT_EQ(g_AETraceLevel, 0);
  EXPECT_FALSE(g_bNeedCallCleanup);
}

}  // namespace
