/*
 * Tests the audio renderer at three depths: on a device pulled by hand, on the byte ring alone,
 * and through a WAV device whose file is read back. Frames given to RenderFrame wait in the buffer
 * manager until more than 33 are queued by default; after that a device pull takes whole frames,
 * scaled to floats, by way of the ring. That is why tests push 34 frames or more before they
 * expect sound. The backend and the run loop are global, so the fixtures install them in SetUp and
 * undo that in TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_audio_test_support.h"
#include "video/SvcClientEngine/vlx_audio_device.h"
#include "video/SvcClientEngine/vlx_mac_audio_player.h"
#include "video/SvcClientEngine/vlx_main.h"

namespace {

using namespace std::chrono_literals;
using vlx_audio_test::Frame;
using vlx_audio_test::HandBackend;
using vlx_audio_test::RecordingNotify;
using vlx_audio_test::RecordingSync;
namespace pa = platform::audio;

constexpr unsigned int kSource = 7;
constexpr unsigned int kFrameBytes = 960;  // 30 ms of mono at 16 kHz

class AudioRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    auto backend = std::make_unique<HandBackend>();
    // Ownership moves to VlxSetAudioBackend on the next line. The raw pointer stays usable until
    // TearDown replaces the backend.
    backend_ = backend.get();
    VlxSetAudioBackend(std::move(backend), &platform::RunLoop::Current());
  }
  void TearDown() override {
    // The player goes first because its output was opened on the backend that the next line takes
    // away.
    player_.reset();
    VlxSetAudioBackend(nullptr, nullptr);
    platform::RunLoop::ResetForTesting();
  }
  // Made on first use, so the player comes after the backend, and a test can reset player_ to get
  // a new one with its settings at their defaults.
  CVlxMacAudioPlayer& Player() {
    if (!player_) player_ = std::make_unique<CVlxMacAudioPlayer>();
    return *player_;
  }
  void StartMono(int device = 0) { ASSERT_EQ(Player().StartRender(16000, 1, kSource, device, kFrameBytes, 30), 0); }
  // count frames of value first + i.
  void Push(int count, int16_t first, unsigned int ts = 0) {
    // Every sample of a frame has the same value, so one sample of the output tells which frame it
    // came from: Push(34, 100) sends frames of 100 to 133, stamped 30 ms apart.
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> f = Frame(kFrameBytes, static_cast<int16_t>(first + i));
      ASSERT_EQ(Player().RenderFrame(kSource, f.data(), kFrameBytes, nullptr, ts + 30u * static_cast<unsigned>(i)), 0);
    }
  }

  platform::ManualClock clock_;
  HandBackend* backend_ = nullptr;
  std::unique_ptr<CVlxMacAudioPlayer> player_;
};

// The mono unit's own pull, into two planes of exactly frames floats (a
// pull that wrote more would overrun them).
struct Planes {
  std::vector<float> left, right;
  pa::AudioBufferList list;
  // The fill of -9 lies outside the -1 to 1 range of audio, so a float that was not written stands
  // out. The buffer sizes are in bytes, 4 to a float.
  explicit Planes(size_t frames) : left(frames, -9.0f), right(frames, -9.0f) {
    list.mNumberBuffers = 2;
    list.mBuffers[0] = {1, static_cast<uint32_t>(frames * 4), left.data()};
    list.mBuffers[1] = {1, static_cast<uint32_t>(frames * 4), right.data()};
  }
};

TEST_F(AudioRendererTest, PcmBytesBecomeScaledFloats) {
  // Little-endian 16-bit samples: 0x4000, 0xC000, 0x7FFF, 0x8000, 0x0001.
  const uint8_t pcm[] = {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00};
  int16_t in[5];
  std::memcpy(in, pcm, sizeof pcm);
  float out[5];
  // Samples are divided by 32768, so the most negative one becomes exactly -1 while the largest
  // stays just below 1.
  VlxAudioPlayChannel::Convert_Int16_Float32(in, out, 5, 1.0f);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], -0.5f);
  EXPECT_FLOAT_EQ(out[2], 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(out[3], -1.0f);
  EXPECT_FLOAT_EQ(out[4], 1.0f / 32768.0f);
  VlxAudioPlayChannel::Convert_Int16_Float32(in, out, 5, 0.5f);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
}

TEST_F(AudioRendererTest, StreamDescriptionFollowsTheChannelCount) {
  struct Row {
    int channels;
    uint32_t flags, per_frame, bytes_per_frame;
  };
  // Mono is described per plane, with 0x20 added to the flags: 4 bytes a frame although two
  // channels are opened. The others are interleaved, so a frame holds all channels: 2 x 4 = 8 and
  // 6 x 4 = 24 bytes.
  const Row rows[] = {{1, 0x29, 2, 4}, {2, 9, 2, 8}, {6, 9, 6, 24}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.channels);
    ASSERT_EQ(Player().StartRender(44100, r.channels, kSource, 0, 1764, 10), 0);
    const pa::AudioStreamBasicDescription& f = Player().GetPlayChannel()->GetOutputUnit()->GetFormat();
    EXPECT_EQ(f.mFormatID, 0x6c70636du);
    EXPECT_EQ(f.mFormatFlags, r.flags);
    EXPECT_EQ(f.mChannelsPerFrame, r.per_frame);
    EXPECT_EQ(f.mBytesPerFrame, r.bytes_per_frame);
    EXPECT_EQ(f.mBytesPerPacket, r.bytes_per_frame);
    EXPECT_EQ(f.mBitsPerChannel, 32u);
    EXPECT_EQ(f.mSampleRate, 44100.0);
    // The unit opens at the renderer's rate with that many float channels.
    EXPECT_EQ(backend_->Last()->options.format, (pa::StreamFormat{44100, r.per_frame}));
  }
}

TEST_F(AudioRendererTest, APullWhileBufferingDeliversNothing) {
  StartMono();
  Push(10, 100);
  Planes p(512);
  CVlxAudioUnitPlayChannel* unit = Player().GetPlayChannel()->GetOutputUnit();
  // Ten frames are short of the 34 that start playback. The pull reports this by setting both byte
  // sizes to 0, and the device then plays silence.
  CVlxAudioUnitPlayChannel::OutputProc(unit, 512, &p.list);
  EXPECT_EQ(p.list.mBuffers[0].mDataByteSize, 0u);
  EXPECT_EQ(p.list.mBuffers[1].mDataByteSize, 0u);
  EXPECT_FALSE(Player().GetPlayChannel()->GetVolumeFlag());
  for (float v : backend_->Pull(512)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioRendererTest, MonoFillsBothPlanesWithoutOverrunningTheFirst) {
  StartMono();
  Push(34, 100);
  Planes p(512);
  CVlxAudioUnitPlayChannel::OutputProc(Player().GetPlayChannel()->GetOutputUnit(), 512, &p.list);
  // 512 frames of one plane, not 512 x 2 channels.
  ASSERT_EQ(p.list.mBuffers[0].mDataByteSize, 512u * 4);
  // Both planes must be reported full: 512 samples are the 480 of frame 0 and 32 of frame 1.
  ASSERT_EQ(p.list.mBuffers[1].mDataByteSize, 512u * 4);
  // Frame 0 holds 480 samples of 100, frame 1 those of 101.
  EXPECT_FLOAT_EQ(p.left[0], 100.0f / 32768);
  EXPECT_FLOAT_EQ(p.left[479], 100.0f / 32768);
  EXPECT_FLOAT_EQ(p.left[480], 101.0f / 32768);
  EXPECT_EQ(p.left, p.right);
  EXPECT_TRUE(Player().GetPlayChannel()->GetVolumeFlag());

  // Through the device: both sides of every interleaved frame.
  std::vector<float> block = backend_->Pull(100);
  // Frame 1 still has 480 - 32 = 448 samples staged, so these 100 come from it as well. The device
  // interleaves the two planes, hence 200 floats.
  ASSERT_EQ(block.size(), 200u);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(block[2 * i], block[2 * i + 1]);
    ASSERT_FLOAT_EQ(block[2 * i], 101.0f / 32768);
  }
}

TEST_F(AudioRendererTest, StereoPlaysInterleaved) {
  ASSERT_EQ(Player().StartRender(16000, 2, kSource, 0, 1920, 30), 0);
  std::vector<uint8_t> f(1920);
  for (size_t i = 0; i < 960; ++i) {
    // Different values left and right, so swapped channels or a copied plane would show.
    const int16_t v = (i % 2 == 0) ? 1000 : -2000;
    std::memcpy(&f[2 * i], &v, 2);
  }
  for (int i = 0; i < 34; ++i) Player().RenderFrame(kSource, f.data(), 1920, nullptr, 0);
  std::vector<float> block = backend_->Pull(480);
  for (size_t i = 0; i < 480; ++i) {
    ASSERT_FLOAT_EQ(block[2 * i], 1000.0f / 32768);
    ASSERT_FLOAT_EQ(block[2 * i + 1], -2000.0f / 32768);
  }
}

TEST_F(AudioRendererTest, VolumeScalesFramesConvertedAfterIt) {
  struct Row {
    int volume;
    float gain;
  };
  // The gain is limited to 0 to 1, but Getvolume returns the number as it was set: 150 plays at
  // full gain and still reads back as 150.
  const Row rows[] = {{100, 1.0f}, {50, 0.5f}, {150, 1.0f}, {-10, 0.0f}, {0, 0.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.volume);
    player_.reset();
    // Set before StartRender, while there is no play channel yet, so the start has to pass the
    // remembered volume on.
    ASSERT_EQ(Player().SetVolume(r.volume), 0);
    StartMono();
    Push(34, 20000);
    std::vector<float> block = backend_->Pull(480);
    ASSERT_FLOAT_EQ(block[0], r.gain * 20000.0f / 32768);
    int stored = 0;
    ASSERT_EQ(Player().Getvolume(stored), 0);
    EXPECT_EQ(stored, r.volume);
  }
  // A change reaches a running play channel for frames converted later.
  Player().SetVolume(50);
  // The pull of 480 used up exactly frame 0, so nothing scaled with the old gain is left staged.
  // Frame 1 was pushed while the volume was 0 and still plays at half: the gain applies when a
  // frame is taken, not when it is pushed.
  std::vector<float> block = backend_->Pull(480);
  EXPECT_FLOAT_EQ(block[0], 0.5f * 20001.0f / 32768);
}

TEST_F(AudioRendererTest, PauseAndResumeComeBackWithAnEmptyRing) {
  StartMono();
  Push(40, 1);
  // 256 frames take frame 0 (480 samples) into the ring; 224 stay staged.
  std::vector<float> first = backend_->Pull(256);
  EXPECT_FLOAT_EQ(first[0], 1.0f / 32768);
  const std::shared_ptr<vlx_audio_test::Output> out = backend_->Last();
  ASSERT_EQ(Player().PauseRender(true), 0);
  EXPECT_FALSE(out->running);
  for (float v : backend_->Pull(64)) ASSERT_EQ(v, 0.0f);  // a paused unit plays nothing
  ASSERT_EQ(Player().PauseRender(false), 0);
  EXPECT_TRUE(out->running);
  // The same output was started again; resuming opens no new one.
  EXPECT_EQ(out->starts, 2);
  // The staged rest of frame 0 is gone: frame 1 plays next.
  std::vector<float> next = backend_->Pull(256);
  EXPECT_FLOAT_EQ(next[0], 2.0f / 32768);
  // Index 510 is the left sample of the last of the 256 frames. They all fit into frame 1, which
  // has 480.
  EXPECT_FLOAT_EQ(next[2 * 255], 2.0f / 32768);
}

TEST_F(AudioRendererTest, ClearOldDataEmptiesRingAndQueue) {
  StartMono();
  Push(40, 1);
  backend_->Pull(256);
  ASSERT_EQ(Player().ClearOldData(), 0);
  EXPECT_EQ(Player().GetBufferManager()->GetQueuedCount(), 0u);
  for (float v : backend_->Pull(256)) ASSERT_EQ(v, 0.0f);  // nothing staged survives
  // Clearing also puts the renderer back to buffering, so it takes another 34 frames before sound
  // returns.
  Push(34, 50);
  EXPECT_FLOAT_EQ(backend_->Pull(16)[0], 50.0f / 32768);
  // Silence clears the same way and pauses the output.
  ASSERT_EQ(Player().SetPlaySilence(true), 0);
  EXPECT_FALSE(backend_->Last()->running);
  EXPECT_EQ(Player().GetBufferManager()->GetQueuedCount(), 0u);
}

TEST_F(AudioRendererTest, SizesAboveTheLimitAreRefusedAndAppliedAgainAtStart) {
  // The manager belongs to the player and outlives a StartRender, so this pointer stays good
  // across both starts below.
  CBufferManager* m = Player().GetBufferManager();
  EXPECT_EQ(Player().SetBufferSize(kSource, 10, 199), -2);
  StartMono();
  unsigned int lo = 0, hi = 0;
  ASSERT_EQ(m->GetBufSize(kSource, lo, hi), 0);
  // The refused call changed nothing: the lower size is the default 33, not 10.
  EXPECT_EQ(lo, 33u);
  EXPECT_EQ(hi, 198u);

  EXPECT_EQ(Player().SetBufferSize(kSource, 60, 120), 0);
  // The renderer remembers 60 and 120 by itself, and StartRender writes them over these values.
  m->SetBufSize(kSource, 20, 80);  // changed behind the renderer's back
  StartMono();
  ASSERT_EQ(m->GetBufSize(kSource, lo, hi), 0);
  EXPECT_EQ(lo, 60u);
  EXPECT_EQ(hi, 120u);
}

TEST_F(AudioRendererTest, ASecondStartKeepsTheBufferManagersSetUp) {
  RecordingNotify sink;
  Player().SetStatusNotifySink(&sink);
  StartMono();
  Push(5, 1);
  // 5760 bytes are 30 ms at 48 kHz in stereo: 1440 frames of 2 channels and 2 bytes. The output
  // follows the new format, but the manager keeps the source and frame size of the first start.
  ASSERT_EQ(Player().StartRender(48000, 2, 9, 0, 5760, 30), 0);
  // A new channel on a new output (the old one's memory may be reused, so
  // its address tells nothing).
  EXPECT_NE(Player().GetPlayChannel(), nullptr);
  ASSERT_EQ(backend_->outputs.size(), 2u);
  EXPECT_TRUE(backend_->outputs[0]->closed);
  EXPECT_FALSE(backend_->outputs[1]->closed);
  CBufferManager* m = Player().GetBufferManager();
  EXPECT_EQ(m->GetQueuedCount(), 0u);  // cleared
  // Still source 7 and 960-byte frames.
  std::vector<uint8_t> f = Frame(5760, 1);
  // The source is checked before the size: a wrong source gives -101, and the right source with a
  // wrong size gives -102. The third call offers just the first 960 bytes of the same buffer.
  EXPECT_EQ(m->OnReceiveAudioData(9, f.data(), 5760, 0), -101);
  EXPECT_EQ(m->OnReceiveAudioData(kSource, f.data(), 5760, 0), -102);
  EXPECT_EQ(m->OnReceiveAudioData(kSource, f.data(), kFrameBytes, 0), 0);
  // The remembered sink was given again after the clear.
  m->OnAudioDefaultChange(false);
  // The report is looked for only after the loop has run for 30 ms; it carries the source from the
  // first start.
  platform::RunLoop::Current().RunFor(30ms);
  ASSERT_FALSE(sink.reports.empty());
  EXPECT_EQ(sink.reports.back(), std::make_pair(kSource, 3));
}

TEST_F(AudioRendererTest, UnknownDevicesPlayOnTheDefaultOne) {
  struct Row {
    int device;
    const char* uid;
  };
  // 7 and 9 are outputs; 3 is an input only; 11 does not open; 42 is none.
  const Row rows[] = {{0, "speaker"}, {9, "headset"}, {7, "speaker"}, {3, "speaker"},
                      {42, "speaker"}, {11, "speaker"}, {-5, "speaker"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.device);
    // StartMono expects 0 for every row, so falling back to the default device counts as success.
    // The player is kept between rows, which means that each start also has to replace the output
    // before it.
    StartMono(r.device);
    ASSERT_NE(backend_->Last(), nullptr);
    EXPECT_EQ(backend_->Last()->uid, r.uid);
    EXPECT_TRUE(backend_->Last()->running);
  }
}

TEST_F(AudioRendererTest, StartStopPauseAndResumeMapOntoTheUnit) {
  StartMono();
  const std::shared_ptr<vlx_audio_test::Output> out = backend_->Last();
  EXPECT_TRUE(out->running);
  Player().PauseRender(true);
  Player().PauseRender(true);
  EXPECT_FALSE(out->running);
  // The second pause finds the unit already stopped and does not stop it again.
  EXPECT_EQ(out->stops, 1);
  Player().PauseRender(false);
  EXPECT_TRUE(out->running);
  ASSERT_EQ(Player().StopRender(), 0);
  EXPECT_TRUE(out->closed);
  EXPECT_EQ(Player().GetPlayChannel(), nullptr);
  EXPECT_EQ(Player().PauseRender(true), 0);  // nothing to pause
}

TEST_F(AudioRendererTest, EveryFrameTakenIsReportedToTheSyncController) {
  RecordingSync sync;
  sync.video_lead = 250;
  StartMono();
  // Attached after the start, so it has to reach the play channel that is already running.
  Player().SetAVSyncListenController(&sync);
  Push(34, 1, 1000);  // time stamps 1000, 1030, ...
  backend_->Pull(1000);  // 1000 frames: three frames taken
  // Two frames give 960 samples, so 1000 need a third. Each frame taken makes two calls, first
  // setting the audio time stamp and then asking for the video one.
  ASSERT_EQ(sync.calls.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    const vlx_audio_test::SyncCall& set = sync.calls[2 * i];
    const vlx_audio_test::SyncCall& get = sync.calls[2 * i + 1];
    EXPECT_EQ(set.op, 0);
    EXPECT_EQ(set.media, AV_SYNC_MEDIA_TYPE_AUDIO);
    EXPECT_EQ(set.idType, AV_SYNC_ID_TYPE_SOURCE);
    EXPECT_EQ(set.id, kSource);
    EXPECT_EQ(set.ts, 1000u + 30 * i);
    EXPECT_EQ(get.op, 1);
    EXPECT_EQ(get.media, AV_SYNC_MEDIA_TYPE_AUDIO);
    EXPECT_EQ(get.id, kSource);
    // For a query the recorder keeps the second media type asked about in the ts field.
    EXPECT_EQ(get.ts, AV_SYNC_MEDIA_TYPE_VIDEO);
  }
  // The controller's answer reached the buffer manager.
  CBufferManager* m = Player().GetBufferManager();
  EXPECT_EQ(m->GetLastAudioTimeStamp(), 1060u);
  // The last frame taken is stamped 1000 + 2 x 30 = 1060, and the controller answers with its lead
  // of 250 added.
  EXPECT_EQ(m->GetLastVideoTimeStamp(), 1310u);
  EXPECT_EQ(m->GetStatus(), 1);

  // Detached: no more reports.
  Player().SetAVSyncListenController(nullptr);
  // 440 samples are still staged, so this pull has to take two more frames, and they go
  // unreported.
  backend_->Pull(1000);
  EXPECT_EQ(sync.calls.size(), 6u);
}

TEST_F(AudioRendererTest, TheFactoryMakesAPlayer) {
  IVlxAudioRender* r = nullptr;
  ASSERT_EQ(VlxCreateAudioRenderer(&r), 0);
  ASSERT_NE(dynamic_cast<CVlxMacAudioPlayer*>(r), nullptr);
  EXPECT_EQ(r->StartRender(16000, 1, kSource, 0, kFrameBytes, 30), 0);
  // The renderer goes back through the matching destroy function, which also closes an output that
  // was never stopped.
  EXPECT_EQ(VlxDestroyAudioRenderer(r), 0);
  EXPECT_TRUE(backend_->Last()->closed);
}

// ---- the byte ring -----------------------------------------------------

class DamageableRing : public CVlxMacAudioDataRingBuffer {
 public:
  using CVlxMacAudioDataRingBuffer::CVlxMacAudioDataRingBuffer;
  // Changes the count without moving the pointers, which breaks the rule that the count equals the
  // distance from the read to the write position.
  void Damage(unsigned long stored) { m_uStored = stored; }
  void MoveWrite(long by) { m_pWrite += by; }
};

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

TEST(AudioRingTest, AFullRingRefuses) {
  CVlxMacAudioDataRingBuffer ring(100);
  std::vector<uint8_t> b = Bytes(100, 0);
  EXPECT_EQ(ring.StoreAudioData(b.data(), 100), 1);  // filling it exactly is refused too
  // The ring holds at most one byte less than its capacity. A store that does not fit is refused
  // whole, so the failed 100 left nothing behind and 99 still go in.
  EXPECT_EQ(ring.StoreAudioData(b.data(), 99), 0);
  EXPECT_EQ(ring.StoreAudioData(b.data(), 1), 1);
  EXPECT_EQ(ring.GetDataLengthOfBuffer(), 99u);
  EXPECT_EQ(ring.StoreAudioData(nullptr, 1), -1);
}

TEST(AudioRingTest, TheWriteWrapsAndBytesComeOutInOrder) {
  CVlxMacAudioDataRingBuffer ring(100);
  std::vector<uint8_t> a = Bytes(60, 0);
  ASSERT_EQ(ring.StoreAudioData(a.data(), 60), 0);
  // The length goes in as the number of bytes wanted and comes back as the number delivered.
  unsigned long n = 50;
  std::vector<uint8_t> out(100);
  ASSERT_EQ(ring.FetchAudioData(out.data(), n), 0);
  ASSERT_EQ(n, 50u);
  std::vector<uint8_t> b = Bytes(70, 60);  // 40 to the end, 30 from the start
  ASSERT_EQ(ring.StoreAudioData(b.data(), 70), 0);
  EXPECT_TRUE(ring.CheckBufferValid());
  // 10 bytes were left after the fetch, and 70 are added.
  EXPECT_EQ(ring.GetDataLengthOfBuffer(), 80u);
  n = 100;
  ASSERT_EQ(ring.FetchAudioData(out.data(), n), 0);
  ASSERT_EQ(n, 80u);
  // The first 50 values were fetched before, so what remains runs from 50 to 129 across the wrap.
  for (size_t i = 0; i < 80; ++i) ASSERT_EQ(out[i], 50 + i) << i;
}

TEST(AudioRingTest, AFetchComesUpShortOrEmpty) {
  CVlxMacAudioDataRingBuffer ring(64);
  std::vector<uint8_t> a = Bytes(10, 7);
  ring.StoreAudioData(a.data(), 10);
  unsigned long n = 4;
  // Without a destination the bytes are dropped. Of 7, 8, 9 and so on, the first four go, and the
  // next fetch starts at 11 with 6 left.
  ASSERT_EQ(ring.FetchAudioData(nullptr, n), 0);  // skipped, not copied
  EXPECT_EQ(n, 4u);
  std::vector<uint8_t> out(20, 0);
  n = 20;
  ASSERT_EQ(ring.FetchAudioData(out.data(), n), 0);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(out[0], 11);
  n = 20;
  // An empty ring is an error with length 0, unlike a short fetch, which succeeds.
  EXPECT_EQ(ring.FetchAudioData(out.data(), n), -1);
  EXPECT_EQ(n, 0u);
}

TEST(AudioRingTest, ADamagedRingIsReplaced) {
  DamageableRing ring(64);
  std::vector<uint8_t> a = Bytes(10, 0);
  ring.StoreAudioData(a.data(), 10);
  ring.Damage(12);  // the count no longer matches the pointers
  EXPECT_FALSE(ring.CheckBufferValid());
  // CheckBufferValid only reports damage; asking for the length repairs it. The ring is swapped
  // for an empty one of the maximum capacity, so the 10 stored bytes are lost.
  EXPECT_EQ(ring.GetDataLengthOfBuffer(), 0u);
  EXPECT_TRUE(ring.CheckBufferValid());
  EXPECT_EQ(ring.GetCapacity(), CVlxMacAudioDataRingBuffer::kMaxCapacity);

  DamageableRing out_of_range(64);
  // One byte past the end of the 64-byte buffer, so the pointer itself is out of range.
  out_of_range.MoveWrite(65);
  EXPECT_FALSE(out_of_range.CheckBufferValid());
  EXPECT_EQ(out_of_range.GetDataLengthOfBuffer(), 0u);
  EXPECT_TRUE(out_of_range.CheckBufferValid());
}

TEST(AudioRingTest, CapacityIsCappedAtFourMebibytes) {
  CVlxMacAudioDataRingBuffer ring(0x400001);
  EXPECT_EQ(ring.GetCapacity(), 0x400000u);
  CVlxMacAudioDataRingBuffer none(0);
  uint8_t b = 0;
  // A ring without capacity accepts nothing, and answers with the error -1 rather than the 1 that
  // means full.
  EXPECT_EQ(none.StoreAudioData(&b, 1), -1);
  EXPECT_EQ(none.GetDataLengthOfBuffer(), 0u);
}

// ---- heard, end to end -------------------------------------------------

class AudioRendererWavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    std::string tmpl = ::testing::TempDir() + "vlxaudioXXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ is taken from it
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Dropping the backend closes a file that may still be open, before its directory is removed.
    VlxSetAudioBackend(nullptr, nullptr);
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  // Plays frames of a 1 kHz tone (amplitude 0.5, starting at its peak), one
  // every 30 ms as a decoder would, through the WAV device.
  pa::WavData Play(int volume, int frames, std::vector<int16_t>* sent) {
    const std::string path = dir_ + "/out" + std::to_string(volume) + ".wav";
    VlxSetAudioBackend(pa::CreateWavBackend({path, "", 0}), &platform::RunLoop::Current());
    {
      // The inner scope ends the player's life before the backend is taken away.
      CVlxMacAudioPlayer player;
      player.SetVolume(volume);
      EXPECT_EQ(player.StartRender(16000, 1, kSource, 0, kFrameBytes, 30), 0);
      for (int k = 0; k < frames; ++k) {
        std::vector<int16_t> pcm(kFrameBytes / 2);
        for (size_t i = 0; i < pcm.size(); ++i) {
          // Time comes from the count of samples already sent, so the tone runs on across frame
          // borders without a jump.
          const double t = static_cast<double>(sent->size()) / 16000.0;
          // The cosine starts at 16384, not 0, so the first sample that is not zero in the file
          // marks the start of the tone. One period is 16 samples.
          pcm[i] = static_cast<int16_t>(std::lround(16384.0 * std::cos(2 * M_PI * 1000.0 * t)));
          sent->push_back(pcm[i]);
        }
        player.RenderFrame(kSource, reinterpret_cast<unsigned char*>(pcm.data()), kFrameBytes, nullptr,
                           30u * static_cast<unsigned>(k));
        // Advancing the clock lets the device pull its blocks while frames keep arriving at the
        // pace of real playback.
        platform::RunLoop::Current().RunFor(30ms);
      }
      // 60 frames are 1.8 s of sound, so 3 s drain everything queued and leave silence at the end
      // to check.
      platform::RunLoop::Current().RunFor(3s);  // plays out
      player.StopRender();
    }
    VlxSetAudioBackend(nullptr, nullptr);  // closes the file
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::ReadFile(path, uint64_t{1} << 26, bytes));
    pa::WavData wav;
    EXPECT_TRUE(pa::ParseWav(bytes, wav));
    return wav;
  }

  platform::ManualClock clock_;
  std::string dir_;
};

double Db(double rms, double ref) { return 20.0 * std::log10(rms / ref); }

TEST_F(AudioRendererWavTest, AToneIsHeardWholeAfterBufferingAtFullAndHalfVolume) {
  constexpr int kFrames = 60;
  double level[2] = {};
  const int volumes[2] = {100, 50};
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE(volumes[v]);
    std::vector<int16_t> sent;
    pa::WavData wav = Play(volumes[v], kFrames, &sent);
    // Mono input still comes out as two channels.
    ASSERT_EQ(wav.format, (pa::StreamFormat{16000, 2}));
    const size_t frames = wav.samples.size() / 2;
    size_t start = 0;
    while (start < frames && wav.samples[2 * start] == 0.0f) ++start;
    // Playback starts once 34 frames have arrived (33 x 30 ms in), in the
    // first 512-frame block pulled after that (a block is pulled when its
    // time has passed).
    const size_t threshold = 33 * 480;
    // The threshold is 33 x 480 = 15840. The 512-frame block around it begins at 30 x 512 = 15360,
    // which meets both bounds.
    EXPECT_GE(start + 512, threshold);
    EXPECT_LT(start, threshold);
    ASSERT_GE(frames, start + sent.size());
    const double gain = volumes[v] / 100.0;
    double sum = 0;
    for (size_t k = 0; k < sent.size(); ++k) {
      const float l = wav.samples[2 * (start + k)];
      const float r = wav.samples[2 * (start + k) + 1];
      ASSERT_EQ(l, r) << k;
      // Every sample sent, in order, without a gap.
      ASSERT_NEAR(l, gain * sent[k] / 32768.0, 1.5 / 32768) << k;
      // Left and right were just found equal, so one side is enough for the level.
      sum += static_cast<double>(l) * l;
    }
    level[v] = std::sqrt(sum / static_cast<double>(sent.size()));
    // Then silence.
    for (size_t k = start + sent.size(); k < frames; ++k) ASSERT_EQ(wav.samples[2 * k], 0.0f) << k;
  }
  // A cosine of amplitude 0.5: -9.03 dB below full scale.
  EXPECT_NEAR(Db(level[0], 1.0), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
  // Half the amplitude is 20 x log10(0.5) = -6.02 dB.
  EXPECT_NEAR(Db(level[1], level[0]), -6.02, 0.1);
}

}  // namespace
