/*
 * Tests the two halves of audio playback, with fakes on the far side of each. The front end is
 * pulled through OnNeedData, turns a shortage into RequestData calls on FakeAQE, and gets blocks
 * back through OnPlaybackData, sometimes from inside that same pull; queue sizes in bytes are the
 * main evidence. The output platform is then driven from the device side: a render callback
 * becomes a 16-bit pull from RampSink, and the answer is spread as floats over both channels. In
 * both halves a device is set before playback starts, and result codes, recorded calls and opened
 * device names show how control went.
 */
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_ae_aqe_base.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/playback/i_tnd_ae_audio_play_platform.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback_platform_mac.h"
#include "platform/base/run_loop.h"

namespace {

using Samples = std::vector<int16_t>;

// 48000 samples of 2 bytes make 96000 bytes a second, so 10 ms of mono is 960 bytes. Most byte
// counts in the front end tests are built on that figure.
constexpr TNDWAVEFORMAT kMono48k{20, 1, 1, 48000, 96000, 2, 16};
constexpr TNDWAVEFORMAT kStereo48k{20, 1, 2, 48000, 192000, 4, 16};

TndAEdeviceID Device(const char* uid) { return tndae_test::Device(uid, 's'); }

// A platform whose every answer the test sets; it records the calls.
class FakePlatform : public ITndAeAudioPlayPlatform {
 public:
  bool IsFormatSupport(const TNDWAVEFORMAT&) override { return supported; }
  // On failure *f stays untouched, so the caller can't pick up a format by accident.
  int GetDefaultFormat(TNDWAVEFORMAT* f) override {
    if (default_rv == 0) *f = kMono48k;
    return default_rv;
  }
  // The comma operator logs first and then yields the code, so a call that is told to fail still
  // appears in the record. The order of calls can therefore be checked on error paths too.
  int OpenDevice(const TNDWAVEFORMAT*) override { return log("open"), open_rv; }
  int CloseDevice() override { return log("close"), close_rv; }
  int StartPlayback() override { return log("start"), start_rv; }
  int StopPlayback() override { return log("stop"), stop_rv; }
  int SetDevice(const TndAEdeviceID* d) override {
    // The UID is stored even when set_rv reports a failure, so IsDeviceSet on this fake reflects
    // the last device asked for, not the last one accepted.
    uid = d->szDeviceUID;
    return log("set"), set_rv;
  }
  bool IsDeviceSet(const TndAEdeviceID* d) override { return uid == d->szDeviceUID; }
  int SetSink(ITndAeAudioPlaybackDataSink* s) override {
    sink = s;
    return 0;
  }
  int AddCaptureTimer(IUnifiedTimer*) override { return 0; }
  int RmvCaptureTimer(IUnifiedTimer*) override { return 0; }

  // Joins the names with single spaces and no leading one, giving strings such as "set open start
  // close" that a test can compare whole.
  void log(const char* what) { calls += std::string(calls.empty() ? "" : " ") + what; }

  bool supported = true;
  int default_rv = 0, open_rv = 0, close_rv = 0, start_rv = 0, stop_rv = 0, set_rv = 0;
  std::string uid;
  std::string calls;
  ITndAeAudioPlaybackDataSink* sink = nullptr;
};

// Counts requests; feeds a block per request when asked to.
class FakeAQE : public ITndAeAQEBase {
 public:
  // Answers synchronously: OnPlaybackData is entered while the front end is still inside the
  // OnNeedData that made this request. The front end must therefore accept a block in the middle
  // of its own pull. With feed_bytes at 0 the request is counted and nothing arrives.
  int RequestData(long ms) override {
    EXPECT_EQ(ms, 10);
    ++requests;
    if (front && feed_bytes > 0) {
      CTndAeMediaBlock* b = MakeBlock(Samples(feed_bytes / 2, 100));
      front->OnPlaybackData(b);
      b->Release();
    }
    return 0;
  }
  // Samples are interleaved when channels is 2, and any count other than 1 is labelled stereo. The
  // AddRef is the caller's reference, so each caller pairs this with one Release once the block
  // has been handed over.
  static CTndAeMediaBlock* MakeBlock(const Samples& s, unsigned channels = 1, float energy = 0) {
    auto* b = new CTndAeMediaBlock(static_cast<unsigned>(s.size() * 2));
    b->AddRef();
    std::memcpy(b->GetWritePtr(), s.data(), s.size() * 2);
    b->AdvanceWritePtr(s.size() * 2);
    b->m_WaveFormat = channels == 1 ? kMono48k : kStereo48k;
    b->GetProperty()->dwEnerge = energy;
    return b;
  }
  int requests = 0;
  // Not owned. It follows the front end most recently made by Started(), so blocks go to that one
  // even while an older one is alive.
  CTndAeAudioPlayback* front = nullptr;
  size_t feed_bytes = 0;
};

// aqe_ belongs to the fixture and so outlives the front ends that the test bodies hold in locals
// and that keep being given its address.
class AudioPlaybackTest : public ::testing::Test {
 protected:
  // A started front end on a fake platform with the device format given.
  std::unique_ptr<CTndAeAudioPlayback> Started(TNDWAVEFORMAT format = kMono48k) {
    // Replaced on each call, so platform_ refers to the newest front end's platform only. The
    // pointer is handed to the front end and not deleted here.
    platform_ = new FakePlatform;
    auto front = std::make_unique<CTndAeAudioPlayback>(platform_);
    TndAEdeviceID d = Device("speaker");
    EXPECT_EQ(front->SetDevice(&d, &format), 0);
    // Must follow SetDevice: without a device StartRender returns 30005. The pipeline is attached
    // only after the start, so the request count begins with the test's own pulls.
    EXPECT_EQ(front->StartRender(), 0);
    front->SetAQE(&aqe_);
    aqe_.front = front.get();
    return front;
  }
  // The result doesn't tell whether the block was kept: a block dropped because the queue is too
  // long also gives 0. Tests look at GetDelayBytes for that; -1 is the answer of a stopped front
  // end.
  static int Queue(CTndAeAudioPlayback& front, size_t bytes, float energy = 0, int16_t value = 1) {
    CTndAeMediaBlock* b = FakeAQE::MakeBlock(Samples(bytes / 2, value), 1, energy);
    const int rv = front.OnPlaybackData(b);
    b->Release();
    return rv;
  }
  FakePlatform* platform_ = nullptr;
  FakeAQE aqe_;
};

TEST_F(AudioPlaybackTest, PullOnAnEmptyQueueAsksThePipelineInTenMillisecondSteps) {
  struct Case {
    int length;
    int requests;  // ceil(length x 1000 / 960000)
  };
  // The lengths sit around the 960-byte step: 960 needs one request, 961 already needs two, and
  // 1920 is exactly two. Nothing is fed, so all of them return 0.
  for (const Case& c : {Case{1024, 2}, Case{960, 1}, Case{961, 2}, Case{1920, 2}, Case{80, 1}}) {
    auto front = Started();
    // The non-zero fill proves that a pull without data writes silence over the whole buffer and
    // doesn't just leave it alone.
    std::vector<unsigned char> buf(static_cast<size_t>(c.length), 0xEE);
    EXPECT_EQ(front->OnNeedData(buf.data(), c.length), 0) << c.length;
    EXPECT_EQ(aqe_.requests, c.requests) << c.length;
    EXPECT_EQ(buf, std::vector<unsigned char>(buf.size(), 0)) << c.length;
    // The front end is new for each case but the counter is shared, so it has to be cleared by
    // hand.
    aqe_.requests = 0;
  }
}

TEST_F(AudioPlaybackTest, PipelineAnswersArriveWithinThePull) {
  auto front = Started();
  // Two requests bring 2 x 600 = 1200 bytes; the pull takes 1024 and 176 stay queued for the next
  // one.
  aqe_.feed_bytes = 600;
  std::vector<unsigned char> buf(1024);
  EXPECT_EQ(front->OnNeedData(buf.data(), 1024), 1024);
  EXPECT_EQ(aqe_.requests, 2);
  EXPECT_EQ(front->GetDelayBytes(), 176);
  EXPECT_EQ(buf[0], 100);

  // Two requests is all one pull of 1024 bytes makes: 2 x 480 bytes are
  // not enough, so the cycle is silent and the audio waits for the next.
  auto second = Started();
  aqe_.requests = 0;
  aqe_.feed_bytes = 480;
  EXPECT_EQ(second->OnNeedData(buf.data(), 1024), 0);
  EXPECT_EQ(aqe_.requests, 2);
  EXPECT_EQ(second->GetDelayBytes(), 960);
  // buf still held the 100s of the first pull, so a zero here shows that the failed pull cleared
  // it. The 960 bytes that did arrive are kept whole: a pull is served in full or not at all.
  EXPECT_EQ(buf[0], 0);
}

TEST_F(AudioPlaybackTest, LastRequestBoundsTheQueue) {
  auto front = Started();
  std::vector<unsigned char> buf(1024);
  // A pull this short is remembered as 960 bytes, not 80, which sets the queue limit used below to
  // 5 x 960 = 4800.
  front->OnNeedData(buf.data(), 80);
  EXPECT_EQ(front->GetLastRequest(), 960);
  for (int i = 0; i < 5; ++i) Queue(*front, 960);
  EXPECT_EQ(front->GetDelayBytes(), 4800);
  // 5 x 960 queued: still accepted; one byte above: dropped.
  Queue(*front, 2);
  EXPECT_EQ(front->GetDelayBytes(), 4802);
  // The limit is compared with what is already queued, before the new block is added. At 4800 a
  // block still enters, whatever its size; at 4802 it is dropped, yet the call reports success.
  EXPECT_EQ(Queue(*front, 960), 0);
  EXPECT_EQ(front->GetDelayBytes(), 4802);
  front->OnNeedData(buf.data(), 1024);
  EXPECT_EQ(front->GetLastRequest(), 1024);
}

// No pull is made here, so the limit comes from the starting value of the last request, which acts
// as 960: 4 x 960 = 3840. At 3838 a quiet block stays, at 3840 it goes. An energy of -6000 isn't
// quiet enough to be dropped, -6500 is. At 4800 a louder block would still be accepted, so the
// last case fails on its energy alone.
TEST_F(AudioPlaybackTest, QuietBlocksDropFromFourTimesTheLastRequest) {
  struct Case {
    int queued;
    float energy;
    bool kept;
  };
  const Case cases[] = {
      {3838, -6500, true}, {3840, -6500, false}, {3840, -6000, true}, {3840, 0, true}, {4800, -6500, false},
  };
  for (const Case& c : cases) {
    auto front = Started();
    Queue(*front, static_cast<size_t>(c.queued));
    Queue(*front, 320, c.energy);
    EXPECT_EQ(front->GetDelayBytes(), c.queued + (c.kept ? 320 : 0)) << c.queued << " " << c.energy;
  }
}

TEST_F(AudioPlaybackTest, ExactDrainLeavesAnEmptyFrontBlockForTheNextPull) {
  auto front = Started();
  Queue(*front, 960, 0, 5);
  std::vector<unsigned char> buf(960);
  EXPECT_EQ(front->OnNeedData(buf.data(), 960), 960);
  // The drained block stays at the front with no bytes in it, so the block count can be 1 while
  // the delay is 0. Code that asks whether audio is waiting must use the bytes, not the blocks.
  EXPECT_EQ(front->GetQueuedBlocks(), 1u);
  EXPECT_EQ(front->GetDelayBytes(), 0);
  Queue(*front, 960, 0, 6);
  EXPECT_EQ(front->GetQueuedBlocks(), 2u);
  // This pull has to step over the empty block first and then take all of the second, which in
  // turn stays behind empty.
  EXPECT_EQ(front->OnNeedData(buf.data(), 960), 960);
  EXPECT_EQ(buf[0], 6);
  EXPECT_EQ(front->GetQueuedBlocks(), 1u);
  // Across blocks: 600 of one and 360 of the next.
  Queue(*front, 600, 0, 7);
  Queue(*front, 600, 0, 8);
  EXPECT_EQ(front->OnNeedData(buf.data(), 960), 960);
  // Bytes 598 and 600 are the low bytes of samples 299 and 300, the last of the first block and
  // the first of the second. 1200 - 960 leaves 240 bytes.
  EXPECT_EQ(buf[598], 7);
  EXPECT_EQ(buf[600], 8);
  EXPECT_EQ(front->GetDelayBytes(), 240);
}

// Mono is copied into every device channel. Stereo to mono averages each pair and rounds toward
// zero: (-3 + 0) / 2 gives -1 and (5 + 6) / 2 gives 5. For 9 channels nothing is queued, although
// the call still returns 0.
TEST_F(AudioPlaybackTest, BlocksAreConvertedToTheDeviceChannels) {
  struct Case {
    uint16_t device_channels;
    unsigned block_channels;
    Samples in;
    Samples out;
  };
  const Case cases[] = {
      {2, 1, {1, -2}, {1, 1, -2, -2}},
      {1, 2, {-3, 0, 5, 6}, {-1, 5}},
      {4, 1, {7, -7}, {7, 7, 7, 7, -7, -7, -7, -7}},
      {1, 1, {9, 8}, {9, 8}},
      {9, 1, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    TNDWAVEFORMAT f = kMono48k;
    f.nChannels = c.device_channels;
    auto front = Started(f);
    CTndAeMediaBlock* b = FakeAQE::MakeBlock(c.in, c.block_channels);
    EXPECT_EQ(front->OnPlaybackData(b), 0);
    b->Release();
    ASSERT_EQ(front->GetDelayBytes(), static_cast<int32_t>(c.out.size() * 2)) << c.device_channels;
    if (c.out.empty()) continue;
    Samples got(c.out.size());
    // A pull long enough to take it all at once (below 81 bytes counts as 960).
    ASSERT_EQ(front->OnNeedData(reinterpret_cast<unsigned char*>(got.data()), static_cast<int>(got.size() * 2)),
              static_cast<int>(got.size() * 2));
    EXPECT_EQ(got, c.out) << c.device_channels;
  }
}

// Each case gets its own platform and front end, so the failure codes set in one can't reach
// another. The format f and device d are shared by reference. A code isn't unique to one cause:
// 30003 stands for both a failed start and a failed close, and 30004 for three kinds of SetDevice
// call.
TEST_F(AudioPlaybackTest, ResultCodes) {
  struct Case {
    const char* name;
    std::function<int(CTndAeAudioPlayback&, FakePlatform&)> act;
    int rv;
  };
  TNDWAVEFORMAT f = kMono48k;
  TndAEdeviceID d = Device("speaker");
  const Case cases[] = {
      {"start without device", [](CTndAeAudioPlayback& p, FakePlatform&) { return p.StartRender(); }, 30005},
      {"stop while stopped", [](CTndAeAudioPlayback& p, FakePlatform&) { return p.StopRender(); }, 30008},
      {"null device",
       [&](CTndAeAudioPlayback& p, FakePlatform&) { return p.SetDevice(nullptr, &f); }, 30004},
      {"open fails",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         p.SetDevice(&d, &f);
         pl.open_rv = -1;
         return p.StartRender();
       },
       30002},
      {"start fails",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         p.SetDevice(&d, &f);
         pl.start_rv = -1;
         const int rv = p.StartRender();
         // A failed start must close the device that was opened just before it, otherwise the
         // platform would stay open with nothing playing.
         EXPECT_EQ(pl.calls, "set open start close");
         return rv;
       },
       30003},
      {"stop fails",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         p.SetDevice(&d, &f);
         p.StartRender();
         pl.stop_rv = -1;
         return p.StopRender();
       },
       30006},
      {"close fails",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         p.SetDevice(&d, &f);
         p.StartRender();
         pl.close_rv = -1;
         return p.StopRender();
       },
       30003},
      {"already set while running",
       [&](CTndAeAudioPlayback& p, FakePlatform&) {
         p.SetDevice(&d, &f);
         p.StartRender();
         TNDWAVEFORMAT asked = kStereo48k;
         const int rv = p.SetDevice(&d, &asked);
         // Setting the same device again while running changes nothing, but the caller's format is
         // overwritten with the one in use. The stereo request comes back as mono.
         EXPECT_EQ(std::memcmp(&asked, &kMono48k, sizeof asked), 0);
         return rv;
       },
       30004},
      {"no usable format",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         pl.supported = false;
         // Both ways out are shut: the asked format is refused and the platform offers no default.
         // The device must then not count as set.
         pl.default_rv = -1;
         const int rv = p.SetDevice(&d, &f);
         EXPECT_FALSE(p.IsDeviceSet());
         return rv;
       },
       30001},
      {"platform refuses the device while running",
       [&](CTndAeAudioPlayback& p, FakePlatform& pl) {
         p.SetDevice(&d, &f);
         p.StartRender();
         // The platform's own code is passed through unchanged, and the front end forgets its
         // earlier device as well.
         pl.set_rv = 77;
         TndAEdeviceID other = Device("other");
         const int rv = p.SetDevice(&other, &f);
         EXPECT_FALSE(p.IsDeviceSet());
         return rv;
       },
       77},
  };
  for (const Case& c : cases) {
    auto* pl = new FakePlatform;
    CTndAeAudioPlayback front(pl);
    EXPECT_EQ(c.act(front, *pl), c.rv) << c.name;
  }
  // A front end without a platform accepts the calls and answers with codes: SetDevice as for a
  // null device, StopRender as for one already stopped.
  CTndAeAudioPlayback none(nullptr);
  EXPECT_EQ(none.SetDevice(&d, &f), 30004);
  EXPECT_EQ(none.StopRender(), 30008);
}

TEST_F(AudioPlaybackTest, DelayAndStatus) {
  auto front = Started();
  // One block of 9600 bytes passes the length limit because the queue is empty when it arrives.
  // 9600 of 96000 bytes a second is 100 ms.
  Queue(*front, 9600);
  long ms = -1;
  front->GetPlaybackDelay(ms);
  EXPECT_EQ(ms, 100);
  CAPTUREPLAYBACKSTATUS status = -1;
  front->GetPlaybackStatus(status);
  EXPECT_EQ(status, 0);
  // Stopping also empties the queue, so the delay falls to 0 and no old audio is left for a later
  // start.
  EXPECT_EQ(front->StopRender(), 0);
  front->GetPlaybackStatus(status);
  EXPECT_EQ(status, 1);
  front->GetPlaybackDelay(ms);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(front->GetQueuedBlocks(), 0u);
  // Stopped: blocks are refused.
  EXPECT_EQ(Queue(*front, 10), -1);
}

// Keeps the channel, the length and the first byte of each call, which is enough to tell silence
// from a queued block.
class RecordingHook : public ITndMediaProcess {
 public:
  int OnMediaData(int channel, unsigned char* data, int length, TNDWAVEFORMAT) override {
    seen.push_back({channel, length, data[0]});
    return 0;
  }
  std::vector<std::vector<int>> seen;
};

// The hook runs on silent cycles too: the first record has the byte 0, the second the queued value
// 3. Once it is unregistered, a further pull adds no record.
TEST_F(AudioPlaybackTest, HookSeesEveryPull) {
  auto front = Started();
  RecordingHook hook;
  front->SetExternalMediaProcess(TNDAE_ProcessingTypes{}, true, &hook);
  std::vector<unsigned char> buf(960);
  front->OnNeedData(buf.data(), 960);  // silence
  Queue(*front, 960, 0, 3);
  front->OnNeedData(buf.data(), 960);
  EXPECT_EQ(hook.seen, (std::vector<std::vector<int>>{{0, 960, 0}, {0, 960, 3}}));
  front->SetExternalMediaProcess(TNDAE_ProcessingTypes{}, false, &hook);
  front->OnNeedData(buf.data(), 960);
  EXPECT_EQ(hook.seen.size(), 2u);
}

// The output platform over the fake backend.
class PlaybackPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<tndae_test::FakeBackend>();
    // The raw pointer must be taken before the move empties b. It is valid only while the backend
    // stays installed, that is until TearDown.
    backend_ = b.get();
    TndAeSetAudioBackend(std::move(b), nullptr);
  }
  void TearDown() override { TndAeSetAudioBackend(nullptr, nullptr); }
  tndae_test::FakeBackend* backend_ = nullptr;
};

// Answers every pull with a ramp, or with fewer bytes when told.
class RampSink : public ITndAeAudioPlaybackDataSink {
 public:
  // The ramp starts at -16384 and rises by 64 a sample, so a lost, repeated or swapped frame shows
  // up as a wrong value. With short_answer the buffer is filled all the same; only the returned
  // count is 2 bytes short.
  int OnNeedData(unsigned char* buffer, int length) override {
    asked.push_back(length);
    auto* s = reinterpret_cast<int16_t*>(buffer);
    for (int i = 0; i < length / 2; ++i) s[i] = static_cast<int16_t>(i * 64 - 16384);
    return short_answer ? length - 2 : length;
  }
  std::vector<int> asked;
  bool short_answer = false;
};

TEST_F(PlaybackPlatformTest, RenderOf512FramesFillsBothChannelsFromOneInt16Pull) {
  TndAeAudioPlaybackPlatformMac platform;
  RampSink sink;
  platform.SetSink(&sink);
  TndAEdeviceID d = Device("speaker");
  platform.SetDevice(&d);
  ASSERT_EQ(platform.OpenDevice(&kMono48k), 0);
  ASSERT_EQ(platform.StartPlayback(), 0);
  ASSERT_NE(backend_->output, nullptr);
  EXPECT_EQ(backend_->opened_outputs, (std::vector<std::string>{"speaker"}));
  // The unit is opened with two channels although the device format is mono; the platform does the
  // spreading itself.
  EXPECT_EQ(backend_->output_options.format, (platform::audio::StreamFormat{48000, 2}));
  EXPECT_EQ(backend_->output_options.block_frames, 512u);

  // 9.0 lies outside the range the ramp can produce, so a sample that was not written can't pass
  // for a correct one.
  std::vector<float> left(512, 9.0f), right(512, 9.0f);
  TndAeAudioBuffer buffers[2] = {{1, 2048, left.data()}, {1, 2048, right.data()}};
  EXPECT_EQ(CAudioUnitPlayChannel::OutputProc(platform.GetPlayChannel(), 512, buffers, 2), 0);
  // 512 frames are asked for once, as 512 x 2 = 1024 bytes of 16-bit mono. Each channel then holds
  // 512 floats, or 2048 bytes.
  EXPECT_EQ(sink.asked, (std::vector<int>{1024}));
  EXPECT_EQ(buffers[0].mDataByteSize, 2048u);
  EXPECT_EQ(buffers[1].mDataByteSize, 2048u);
  for (int i = 0; i < 512; ++i) {
    const float want = static_cast<float>(i * 64 - 16384) / 32768.0f;
    ASSERT_EQ(left[i], want) << i;
    ASSERT_EQ(right[i], want) << i;
  }

  // Through the unit's own interleaved callback.
  std::vector<float> out(1024, 0.0f);
  backend_->render(out.data(), 512);
  EXPECT_EQ(out[0], -0.5f);
  EXPECT_EQ(out[1], -0.5f);
  // The last frame is 511 x 64 - 16384 = 16320, divided by 32768. Indexes 1022 and 1023 are its
  // left and right samples.
  EXPECT_EQ(out[1022], static_cast<float>(511 * 64 - 16384) / 32768.0f);
  EXPECT_EQ(out[1023], out[1022]);
  // Every frame, in both channels, in order: another pull's ramp.
  sink.asked.clear();
  std::fill(out.begin(), out.end(), 0.0f);
  // A request shorter than the block size of 512 is passed on as it is: 300 frames become a pull
  // of 600 bytes.
  backend_->render(out.data(), 300);
  EXPECT_EQ(sink.asked, (std::vector<int>{600}));
  for (int i = 0; i < 300; ++i) {
    const float want = static_cast<float>(i * 64 - 16384) / 32768.0f;
    ASSERT_EQ(out[2 * i], want) << i;
    ASSERT_EQ(out[2 * i + 1], want) << i;
  }
  EXPECT_EQ(out[600], 0.0f) << "nothing past the frames asked for";
}

TEST_F(PlaybackPlatformTest, ShortAnswerGivesSilenceForThatCycle) {
  TndAeAudioPlaybackPlatformMac platform;
  RampSink sink;
  // The sink reports 1022 bytes of the 1024 asked for. A partial answer isn't played: both buffers
  // come back with a byte size of 0.
  sink.short_answer = true;
  platform.SetSink(&sink);
  TndAEdeviceID d = Device("speaker");
  platform.SetDevice(&d);
  platform.OpenDevice(&kMono48k);
  platform.StartPlayback();
  std::vector<float> left(512, 9.0f), right(512, 9.0f);
  TndAeAudioBuffer buffers[2] = {{1, 2048, left.data()}, {1, 2048, right.data()}};
  CAudioUnitPlayChannel::OutputProc(platform.GetPlayChannel(), 512, buffers, 2);
  EXPECT_EQ(buffers[0].mDataByteSize, 0u);
  EXPECT_EQ(buffers[1].mDataByteSize, 0u);
  std::vector<float> out(1024, 0.0f);
  backend_->render(out.data(), 512);
  EXPECT_EQ(out, std::vector<float>(1024, 0.0f));
  // Stopped: no pull at all.
  platform.StopPlayback();
  sink.asked.clear();
  CAudioUnitPlayChannel::OutputProc(platform.GetPlayChannel(), 512, buffers, 2);
  EXPECT_TRUE(sink.asked.empty());
}

TEST_F(PlaybackPlatformTest, LongRequestsGrowTheScratchOnce) {
  TndAeAudioPlaybackPlatformMac platform;
  RampSink sink;
  platform.SetSink(&sink);
  // Capacity counts bytes of 16-bit samples, half the float size. 4096 bytes of floats are 1024
  // samples, which need 2048 bytes, so the scratch grows; the later 2048-byte request needs only
  // 1024 and leaves it as it is.
  EXPECT_EQ(platform.GetScratchCapacity(), 1024u);
  std::vector<float> buf(2048);
  void* p = buf.data();
  EXPECT_EQ(platform.ReadInputAudioData(p, 4096), 4096);  // 1024 floats
  EXPECT_EQ(platform.GetScratchCapacity(), 2048u);
  EXPECT_EQ(platform.ReadInputAudioData(p, 2048), 2048);
  EXPECT_EQ(platform.GetScratchCapacity(), 2048u);
  EXPECT_EQ(sink.asked, (std::vector<int>{2048, 1024}));
}

TEST_F(PlaybackPlatformTest, DeviceSelection) {
  TndAeAudioPlaybackPlatformMac platform;
  TndAEdeviceID speaker = Device("speaker");
  TndAEdeviceID duplex = Device("duplex");
  EXPECT_FALSE(platform.IsDeviceSet(&speaker));
  EXPECT_FALSE(platform.IsDeviceSet(nullptr));
  platform.SetDevice(&speaker);
  EXPECT_TRUE(platform.IsDeviceSet(&speaker));
  EXPECT_FALSE(platform.IsDeviceSet(&duplex));

  // A second start does not start the unit again.
  platform.OpenDevice(&kMono48k);
  ASSERT_EQ(platform.StartPlayback(), 0);
  // The channel reports success when it already runs, and the count of starts on the unit stays at
  // 1.
  EXPECT_EQ(platform.GetPlayChannel()->StartPlayChannel(), 0);
  EXPECT_EQ(backend_->output->starts, 1);

  // A device change while playing moves the unit to the new device.
  platform.SetDevice(&duplex);
  // The change needs no stop or start from the caller: SetDevice alone opens the new output and
  // leaves it running.
  EXPECT_EQ(backend_->opened_outputs, (std::vector<std::string>{"speaker", "duplex"}));
  EXPECT_TRUE(backend_->output->running);

  // Opening again discards the channel; the next start builds one at the new rate.
  TNDWAVEFORMAT f = kMono48k;
  f.nSamplesPerSec = 16000;
  platform.OpenDevice(&f);
  EXPECT_EQ(platform.GetPlayChannel(), nullptr);
  ASSERT_EQ(platform.StartPlayback(), 0);
  EXPECT_EQ(backend_->output_options.format.sample_rate, 16000u);

  // A UID that names no device opens nothing.
  TndAeAudioPlaybackPlatformMac other;
  TndAEdeviceID gone = Device("gone");
  other.SetDevice(&gone);
  other.OpenDevice(&kMono48k);
  // The missing device shows up as a failed start, so callers must check the result of
  // StartPlayback.
  EXPECT_NE(other.StartPlayback(), 0);
}

TEST_F(PlaybackPlatformTest, DeviceEventsReopenTheUnit) {
  // Device events go through the run loop of this thread, so it is cleared before and after to
  // keep posted tasks from crossing between tests.
  platform::RunLoop::ResetForTesting();
  {
    TndAeAudioPlaybackPlatformMac platform;
    TndAEdeviceID speaker = Device("speaker");
    platform.SetDevice(&speaker);
    platform.OpenDevice(&kMono48k);
    ASSERT_EQ(platform.StartPlayback(), 0);
    ASSERT_TRUE(backend_->devices_changed);
    // Another device's arrival changes nothing.
    backend_->devices.push_back({"other", "Other", 12, true, false});
    // The callback only posts a task, and RunUntilIdle carries it out. A new device that isn't the
    // chosen one must not interrupt the running unit.
    backend_->devices_changed();
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(backend_->opened_outputs.size(), 1u);
    // The device goes: the unit moves to the default, and back when it returns.
    const auto gone = backend_->devices[0];
    backend_->devices.erase(backend_->devices.begin());
    backend_->default_output = "duplex";
    backend_->devices_changed();
    EXPECT_EQ(backend_->opened_outputs.size(), 1u);  // only posted so far
    platform::RunLoop::Current().RunUntilIdle();
    // The second "speaker" is the attempt to reopen the chosen device, which is gone; only then
    // does the unit fall back to the default, "duplex". The choice itself is kept, which is why
    // the return of the device brings the unit back.
    EXPECT_EQ(backend_->opened_outputs, (std::vector<std::string>{"speaker", "speaker", "duplex"}));
    EXPECT_TRUE(backend_->output->running);
    backend_->devices.push_back(gone);
    backend_->devices_changed();
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(backend_->opened_outputs.back(), "speaker");
    EXPECT_TRUE(platform.GetPlayChannel()->IsStarted());
    // An event posted just before the channel goes finds nobody.
    backend_->devices.erase(backend_->devices.end() - 1);
    backend_->devices_changed();
  }
  platform::RunLoop::Current().RunUntilIdle();
  // Still the four entries from before: speaker, speaker, duplex, speaker. A task that reached the
  // destroyed channel would have tried to open again.
  EXPECT_EQ(backend_->opened_outputs.size(), 4u);
  platform::RunLoop::ResetForTesting();
}

// No backend is installed, since none of these calls starts playback. A null format is accepted by
// GetDefaultFormat with 0 but gives 10003 from OpenDevice.
TEST(PlaybackPlatformFormat, DefaultFormatAndConversion) {
  TndAeAudioPlaybackPlatformMac platform;
  TNDWAVEFORMAT f{};
  EXPECT_EQ(platform.GetDefaultFormat(&f), 0);
  const TNDWAVEFORMAT want{20, 1, 1, 16000, 32000, 2, 16};
  EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0);
  EXPECT_EQ(platform.GetDefaultFormat(nullptr), 0);
  EXPECT_TRUE(platform.IsFormatSupport(kStereo48k));
  EXPECT_FALSE(platform.IsSupportCoreAudio());
  EXPECT_EQ(platform.OpenDevice(nullptr), 10003);
  const short in[] = {-32768, 0, 16384, 32767};
  float out[4];
  // Each sample is divided by 32768 and multiplied by the last argument: 16384 becomes 0.5 and
  // then 0.25. The negative end reaches exactly -0.5, while 32767 stays just below 0.5.
  TndAeAudioPlaybackPlatformMac::Convert_Int16_Float32(in, out, 4, 0.5f);
  EXPECT_EQ(out[0], -0.5f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.25f);
  EXPECT_EQ(out[3], 0.5f * 32767.0f / 32768.0f);
}

}  // namespace
