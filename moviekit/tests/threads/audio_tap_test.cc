// The sound tap: conversion of each slice, its set-up on the movie's
// sound path, and its queue and deliver thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/avprovider/av_stream_keys.h"
#include "moviekit/avprovider/qt_audio_data_provider.h"
#include "moviekit/avprovider/qt_av_stream_provider.h"
#include "moviekit/tnd_movie_kit_session.h"
#include "moviekit/common/av_slider.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/tests/fake_movie.h"
#include "moviekit/util/tnd_log.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

namespace {

using platform::audio::AudioBuffer;
using platform::audio::AudioBufferList;
using platform::audio::AudioStreamBasicDescription;

// Stands in for the movie's sound path. It only records the inserts and never calls them, so
// slices reach the provider solely through the fixture's Slice, and finalize has to be called by
// the fixture.
class Context : public platform::media::MovieAudioContext {
 public:
  double sampleRate() const override { return 44100; }
  int32_t registerInsert(platform::media::MovieAudioInsert* insert) override {
    inserts.push_back(insert);
    return 0;
  }
  std::vector<platform::media::MovieAudioInsert*> inserts;
};

// Records each delivered slice and can hold the deliver thread inside the callback, which lets a
// test build up a queue of known length. The fields are shared between that thread and the test,
// so they are read and written under mutex_.
class Receiver : public AVStreamDataListener {
 public:
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(void*, const AudioBufferList* list,
                                                                     uint32_t frames,
                                                                     const AudioStreamBasicDescription* asbd,
                                                                     uint32_t stamp) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_EQ(list->mNumberBuffers, 1u);
    const auto* s = static_cast<const int16_t*>(list->mBuffers[0].mData);
    // The samples are copied because the provider uses its buffers again after delivery. The byte
    // size is halved to count 16-bit samples: 3 stereo frames are 12 bytes and so 6 samples.
    samples.emplace_back(s, s + list->mBuffers[0].mDataByteSize / 2);
    channels.push_back(list->mBuffers[0].mNumberChannels);
    // The parameter has the same name as the member and hides it, hence the explicit this.
    this->frames.push_back(frames);
    stamps.push_back(stamp);
    asbds.push_back(*asbd);
    inside_ = true;
    // The gate closes before the wait below, so the entry with this stamp is itself the one that
    // is held.
    if (stamp == close_at_) open_ = false;
    cv_.notify_all();
    // With the gate open this returns without giving up the lock. With it closed the lock is
    // released while waiting, so the test can still read the records and call Open.
    cv_.wait(lock, [&] { return open_; });
    inside_ = false;
  }
  // Takes effect at the next entry. Nobody waits for the gate to close, so there is nothing to
  // notify.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  // Opens, to close again at the next entry with this stamp.
  void Open(uint32_t close_at = kNever) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
      close_at_ = close_at;
    }
    cv_.notify_all();
  }
  // The limit turns a deliverer that never comes into a failed check instead of a hang. The
  // callback pushes to every vector under one hold of the lock, so once the count is seen the
  // stamps, channels and formats are there as well.
  bool WaitCount(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return samples.size() >= n; });
  }
  // An unheld call sets and clears inside_ without releasing the lock, so a waiter can see it true
  // only when the gate has held the call.
  bool WaitInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return inside_; });
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = true;
  bool inside_ = false;
  // The largest stamp means that no entry closes the gate; the slices in these tests use small
  // stamps.
  static constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
  uint32_t close_at_ = kNever;
  std::vector<std::vector<int16_t>> samples;
  std::vector<uint32_t> channels, frames, stamps;
  std::vector<AudioStreamBasicDescription> asbds;
};

class AudioTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    // Log lines can come from the deliver thread as well as from the test, so the list has its own
    // mutex, which the counting helpers take too.
    moviekit::SetTraceSinkForTesting([this](int, const std::string&, const std::string& text) {
      std::lock_guard<std::mutex> lock(log_mutex_);
      log_.push_back(text);
    });
    // The movie gets its track, sound flag and context before the player and provider see it, as
    // creating the provider already looks for the sound path. Tests that need another movie change
    // these fields before calling Make.
    movie_.tracks_ = {moviekit_testing::SoundTrack()};
    movie_.audio_ = true;
    movie_.context_ = &context_;
    player_ = QTVideoPlayer::newInstance();
    player_->setPlayerType(1);
    player_->setMovie(&movie_);
    // Half volume gives the local output a factor of 0.5, which the expected local values rely on.
    player_->volumeSlider()->setDoubleValue(50);
  }
  void TearDown() override {
    // The callback writes to busy_ through this fixture, so the observer goes first.
    busy_observer_.reset();
    if (provider_) {
      // The deliver thread is ended before the receiver is detached and the provider dropped, so
      // no delivery is under way when they go.
      provider_->cancelDeliverAudioThread();
      provider_->setReceiver(nullptr);
      // A provider registered as an insert would be finalized by the sound path; the context here
      // never does that, so it is done by hand before the last reference in the fixture is
      // dropped.
      if (provider_->ownedByInsert()) provider_->finalize();
      provider_.reset();
    }
    player_->willDie();
    player_.reset();
    // The sink captured this fixture, so it must be gone before the fixture is.
    moviekit::SetTraceSinkForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
    QTVideoPlayer::ResetGlobalsForTesting();
    MovieStatics::ResetForTesting();
  }
  QTAudioDataProvider& Make() {
    // If Create throws, the assignment does not happen and provider_ stays empty, which is why
    // TearDown tests it.
    provider_ = QTAudioDataProvider::Create(&receiver_, &movie_, player_.get());
    return *provider_;
  }
  // A provider whose deliverer is inside the receiver with a first slice
  // (stamp 1) and stays there until it opens; busy_ counts the warnings to
  // the picture renderer.
  QTAudioDataProvider& MakeHeld() {
    QTAudioDataProvider& p = Make();
    p.reset(44100, 512, nullptr, nullptr);
    // The comparison adds 1 for a warning about this movie and 0 for one about another object.
    busy_observer_ = std::make_unique<platform::ScopedObserver>(
        platform::NotificationCenter::Default(), kAVAuioDeliverThreadTooBusy,
        [this](const platform::Notification& n) { busy_ += n.object == &movie_; });
    // Closed before the slice is sent, so that even a very quick deliverer is caught on it.
    receiver_.Close();
    Slice({0.1f}, {0.1f}, 1);
    return p;
  }
  size_t LogCount(const std::string& text) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    return size_t(std::count(log_.begin(), log_.end(), text));
  }
  size_t LogPrefixCount(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the whole text.
    return size_t(std::count_if(log_.begin(), log_.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
  }
  // One slice through the insert; returns what the output holds.
  std::vector<float> Slice(std::vector<float> left, std::vector<float> right, int64_t time_ms = 0) {
    const uint32_t frames = uint32_t(left.size());
    std::vector<float> out_l(frames), out_r(frames);
    AudioBufferList in, out;
    in.mNumberBuffers = out.mNumberBuffers = 2;
    // One float channel per buffer, 4 bytes a sample; right must be as long as left. The vectors
    // are the helper's own copies, so a conversion that scales its input in place does not reach
    // the caller's data.
    in.mBuffers[0] = AudioBuffer{1, frames * 4, left.data()};
    in.mBuffers[1] = AudioBuffer{1, frames * 4, right.data()};
    out.mBuffers[0] = AudioBuffer{1, frames * 4, out_l.data()};
    out.mBuffers[1] = AudioBuffer{1, frames * 4, out_r.data()};
    EXPECT_EQ(provider_->process(frames, time_ms, in, out), 0);
    // The left output comes first and the right follows it, so in a slice of 9 frames index 9 is
    // the first right sample.
    std::vector<float> both = out_l;
    both.insert(both.end(), out_r.begin(), out_r.end());
    return both;
  }

  platform::ManualClock clock_;
  // Declared before the player and the provider, which are given its address, so it is destroyed
  // after both.
  moviekit_testing::FakeMovie movie_{{320, 240}};
  Context context_;
  Receiver receiver_;
  std::unique_ptr<QTVideoPlayer> player_;
  std::shared_ptr<QTAudioDataProvider> provider_;
  std::unique_ptr<platform::ScopedObserver> busy_observer_;
  int busy_ = 0;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// A slice long enough for the vector loop, with a sample that is not a
// number: it goes out, and plays locally, as full scale.
TEST_F(AudioTapTest, ANotANumberSampleIsFullScale) {
  QTAudioDataProvider& p = Make();
  p.reset(44100, 512, nullptr, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> local =
      Slice({0.5f, -1.0f, nan, 2.0f, 0.25f, -0.5f, 1.0f, -4.0f, 0.0f}, {nan, 0, 0, 0, 0, 0, 0, 0, 0}, 7);
  ASSERT_TRUE(receiver_.WaitCount(1));
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  // Left and right alternate. 0.5 * 32767 = 16383.5 is cut to 16383, 2.0 is limited to 1.0 and
  // becomes 32767, and -4.0 becomes -32767, not -32768.
  const std::vector<int16_t> left_right = {16383, 32767, -32767, 0, 32767, 0,  32767, 0,  8191,
                                           0,     -16383, 0,     32767, 0, -32767, 0, 0, 0};
  EXPECT_EQ(receiver_.samples[0], left_right);
  // Full scale 1.0 times the volume factor 0.5.
  EXPECT_EQ(local[2], 0.5f);
  EXPECT_EQ(local[9], 0.5f);
}

TEST_F(AudioTapTest, FloatSlicesGoOutAtFullLevelWhileTheLocalOutputFollowsTheVolume) {
  QTAudioDataProvider& p = Make();
  p.reset(44100, 512, nullptr, nullptr);
  // Creating the provider registers it on the sound path exactly once, and the reset adds no
  // second entry.
  ASSERT_EQ(context_.inserts, std::vector<platform::media::MovieAudioInsert*>{&p});
  const std::vector<float> local = Slice({0.8f, 1.5f, -0.25f}, {-3.0f, 0.0f, 1.0f}, 1234);
  ASSERT_TRUE(receiver_.WaitCount(1));
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  // The volume is not applied here: 0.8 goes out as 26213, where half volume would give 13106. The
  // out-of-range 1.5 and -3.0 are limited to full scale.
  EXPECT_EQ(receiver_.samples[0], (std::vector<int16_t>{26213, -32767, 32767, 0, -8191, 32767}));
  EXPECT_EQ(receiver_.channels[0], 2u);
  EXPECT_EQ(receiver_.frames[0], 3u);
  EXPECT_EQ(receiver_.stamps[0], 1234u);
  // Limiting comes before the volume: 1.5 becomes 1.0 and then 0.5, not 0.75.
  EXPECT_EQ(local, (std::vector<float>{0.4f, 0.5f, -0.125f, -0.5f, 0.0f, 0.5f}));
  const AudioStreamBasicDescription& d = receiver_.asbds[0];
  EXPECT_EQ(d.mSampleRate, 44100);
  EXPECT_EQ(d.mFormatID, platform::audio::kAudioFormatLinearPCM);
  const uint32_t fields[] = {d.mFormatFlags, d.mBytesPerPacket, d.mFramesPerPacket,
                             d.mBytesPerFrame, d.mChannelsPerFrame, d.mBitsPerChannel};
  EXPECT_EQ(std::vector<uint32_t>(std::begin(fields), std::end(fields)), (std::vector<uint32_t>{12, 2, 1, 2, 2, 16}));
  EXPECT_EQ(d.mReserved, 0u);
}

// Delivered slices' buffers are used again: each slice still goes out with
// its own samples only, longer and shorter ones in turn.
TEST_F(AudioTapTest, SlicesInReusedBuffersCarryOnlyTheirOwnSamples) {
  QTAudioDataProvider& p = Make();
  p.reset(44100, 512, nullptr, nullptr);
  const std::vector<std::vector<float>> lefts = {{0.5f, 0.5f, 0.5f, 0.5f}, {-0.5f}, {0.25f, 0.25f, 0.25f}, {1.0f, 1.0f}};
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < lefts.size(); ++i) {
      Slice(lefts[i], std::vector<float>(lefts[i].size(), 0.0f), int64_t(i));
      // Waiting after each slice lets its buffer come back before the next slice needs one. In
      // round 1 with i at 2 the count is 1 * 4 + 2 + 1 = 7.
      ASSERT_TRUE(receiver_.WaitCount(round * lefts.size() + i + 1));
    }
  }
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  ASSERT_EQ(receiver_.samples.size(), 3 * lefts.size());
  // The inputs repeat every four slices, so k % 4 finds the one that made this output. A sample
  // left over from a longer slice would make the sizes or values differ.
  for (size_t k = 0; k < receiver_.samples.size(); ++k) {
    const std::vector<float>& left = lefts[k % lefts.size()];
    std::vector<int16_t> want;
    for (float v : left) {
      want.push_back(int16_t(v * 32767));
      want.push_back(0);
    }
    EXPECT_EQ(receiver_.samples[k], want) << k;
  }
}

// Bursts of slices, shorter and longer than what calls the deliverer and
// what it takes at a time, while it hands earlier ones on: each slice goes
// out once, in order.
TEST_F(AudioTapTest, BurstsOfSlicesGoOutOnceEachInOrder) {
  QTAudioDataProvider& p = Make();
  p.reset(44100, 512, nullptr, nullptr);
  const size_t bursts[] = {1, 15, 16, 17, 33, 3, 40, 2};
  uint32_t stamp = 0;
  for (size_t n : bursts)
    for (size_t i = 0; i < n; ++i, ++stamp) {
      // Dividing by 128 is exact in a float and the result stays below 1, so nothing is rounded or
      // limited on the way in. Stamp 64 gives 0.5, and from stamp 100 on the values start again at
      // 0.
      const float v = float(stamp % 100) / 128.0f;
      Slice({v, -v}, {v, v}, stamp);
    }
  // After the loops stamp holds the total, 127 slices with stamps 0 to 126.
  ASSERT_TRUE(receiver_.WaitCount(stamp));
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  ASSERT_EQ(receiver_.stamps.size(), size_t(stamp));
  for (uint32_t k = 0; k < stamp; ++k) {
    ASSERT_EQ(receiver_.stamps[k], k);
    const auto s = int16_t(float(k % 100) / 128.0f * 32767);
    // The order is left, right for each frame, so only the third value is negative. The conversion
    // cuts towards zero, so negating s matches converting -v: stamp 64 gives 16383 and -16383.
    ASSERT_EQ(receiver_.samples[k], (std::vector<int16_t>{s, s, int16_t(-s), s})) << k;
  }
}

// Without sound the deliverer stops looking on its own; the next slice
// wakes it.
TEST_F(AudioTapTest, AfterAPauseTheDelivererSleepsUntilTheNextSliceWakesIt) {
  QTAudioDataProvider& p = Make();
  p.reset(44100, 512, nullptr, nullptr);
  // Several rounds, because waking has to work again after each sleep and not just the first time.
  for (int round = 0; round < 3; ++round) {
    Slice({0.5f}, {0.5f}, round);
    ASSERT_TRUE(receiver_.WaitCount(size_t(round) + 1));
    // The deliverer runs on a real thread, so this polls against real time and not the fixture's
    // manual clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!p.delivererIdle() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(p.delivererIdle()) << round;
  }
}

TEST_F(AudioTapTest, ConversionOfOtherBufferListsQueuesNothing) {
  QTAudioDataProvider& p = Make();
  // With the deliverer stopped, a queue count of 0 at the end means that nothing was queued, not
  // that it had already been emptied.
  p.cancelDeliverAudioThread();
  // 16-bit samples are copied unchanged; the input is scaled, truncated.
  std::vector<int16_t> l16 = {1001, -32768}, r16 = {-7, 32767};
  AudioBufferList shorts;
  shorts.mNumberBuffers = 2;
  shorts.mBuffers[0] = AudioBuffer{1, 4, l16.data()};
  shorts.mBuffers[1] = AudioBuffer{1, 4, r16.data()};
  // Two frames of two channels at 2 bytes each make 8 bytes.
  ASSERT_EQ(p.mergeMultiChanel_AudioBufferList_frameCount(2, &shorts, 2), 8u);
  // Halving cuts towards zero, so 1001 becomes 500 and -7 becomes -3.
  EXPECT_EQ(l16, (std::vector<int16_t>{500, -16384}));
  EXPECT_EQ(r16, (std::vector<int16_t>{-3, 16383}));

  struct Case {
    const char* what;
    uint32_t buffers;
    uint32_t left_bytes;
    uint32_t right_bytes;
  } cases[] = {
      {"three-byte samples", 2, 6, 6},
      {"one buffer", 1, 8, 8},
      {"right buffer too short", 2, 8, 4},
      {"three buffers", 3, 8, 8},
  };
  for (const Case& c : cases) {
    std::vector<float> left(2, 0.5f), right(2, 0.5f);
    AudioBufferList list;
    // The list itself never claims more than two buffers; the row with three passes that number
    // only as the argument of the call.
    list.mNumberBuffers = std::min(c.buffers, 2u);
    list.mBuffers[0] = AudioBuffer{1, c.left_bytes, left.data()};
    if (c.buffers >= 2) list.mBuffers[1] = AudioBuffer{1, c.right_bytes, right.data()};
    EXPECT_EQ(p.mergeMultiChanel_AudioBufferList_frameCount(c.buffers, &list, 2), 0u) << c.what;
    // A refused list must be left unscaled, so the format has to be checked before the input is
    // touched.
    EXPECT_EQ(left, (std::vector<float>{0.5f, 0.5f})) << c.what;
  }
  EXPECT_EQ(LogCount("- (long) mergeMultiChanel:... error, no this type audio format"), 4u);
  // Through the insert a one-buffer slice still plays, and queues nothing.
  std::vector<float> mono(4, 0.25f), out(4);
  AudioBufferList in, o;
  in.mNumberBuffers = o.mNumberBuffers = 1;
  in.mBuffers[0] = AudioBuffer{1, 16, mono.data()};
  o.mBuffers[0] = AudioBuffer{1, 16, out.data()};
  p.reset(44100, 512, nullptr, nullptr);
  EXPECT_EQ(p.process(4, 0, in, o), 0);
  // The single buffer comes through at 0.25 and not 0.125, so the volume factor is not applied on
  // this path.
  EXPECT_EQ(out, mono);
  EXPECT_EQ(p.queuedCount(), 0u);
}

TEST_F(AudioTapTest, ResetsReinitialiseOnlyWhenRateOrFramesChange) {
  QTAudioDataProvider& p = Make();
  double latency = -1, tail = -1;
  ASSERT_EQ(p.reset(44100, 256, &latency, &tail), 0);
  // A request for 256 is kept as 512.
  EXPECT_EQ(p.maxFrames(), 512u);
  EXPECT_EQ(p.audioUnit().MaximumFramesPerSlice(), 512u);
  EXPECT_EQ(latency, 0);
  EXPECT_EQ(tail, 0);
  // 256 is not the 512 kept: set up again.
  p.audioUnit().SetMaximumFramesPerSlice(999);
  ASSERT_EQ(p.reset(44100, 256, nullptr, nullptr), 0);
  EXPECT_EQ(p.audioUnit().MaximumFramesPerSlice(), 512u);
  // The same rate and frames: a plain reset, still reporting.
  p.audioUnit().SetMaximumFramesPerSlice(999);
  // Values that reset would not report, so that the zeros below prove that it wrote to both.
  latency = tail = -1;
  ASSERT_EQ(p.reset(44100, 512, &latency, &tail), 0);
  EXPECT_EQ(p.audioUnit().MaximumFramesPerSlice(), 999u);
  EXPECT_EQ(latency, 0);
  EXPECT_EQ(tail, 0);
  // A new rate reaches both descriptions and the unit.
  ASSERT_EQ(p.reset(48000, 512, nullptr, nullptr), 0);
  EXPECT_EQ(p.inputASBD().mSampleRate, 48000);
  EXPECT_EQ(p.audioUnit().StreamFormat(platform::audio::UnitScope::kOutput).mSampleRate, 48000);
  EXPECT_TRUE(p.audioUnit().initialized());
}

TEST_F(AudioTapTest, AMovieWithoutSoundRegistersNoInsertAndRaisesNothing) {
  // The missing context alone would raise after the waits of the next test; with no sound in the
  // movie the provider does not ask for one.
  movie_.audio_ = false;
  movie_.tracks_.clear();
  movie_.context_ = nullptr;
  QTAudioDataProvider& p = Make();
  EXPECT_FALSE(p.ownedByInsert());
  EXPECT_TRUE(context_.inserts.empty());
}

TEST_F(AudioTapTest, NoSoundPathAfter51WaitsOfAFifthOfASecondRaises) {
  // Only the context is taken away, so the movie still claims sound and the provider keeps waiting
  // for its sound path.
  movie_.context_ = nullptr;
  const auto start = clock_.Now();
  try {
    Make();
    FAIL() << "no exception";
  } catch (const AVRegisterAudioRenderFailedException& e) {
    EXPECT_EQ(e.name(), "AVRegisterAudioRenderFailedException");
    EXPECT_EQ(e.reason(), "- (OSStatus) registerCallbacks, create audioContext failed.");
  }
  // 51 * 200 ms = 10.2 seconds, measured on the manual clock.
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(51 * 200));
}

TEST_F(AudioTapTest, CancellingTwiceOnlyLogsTheSecondTime) {
  QTAudioDataProvider& p = Make();
  p.cancelDeliverAudioThread();
  p.cancelDeliverAudioThread();
  // The thread leaves once, and its line must be in the log as soon as the calls return, so
  // cancelling has to wait for the thread to end. The second call finds no thread and adds only
  // its own line.
  EXPECT_EQ(LogPrefixCount("- (void) threadEntryToDeliverAudios exit"), 1u);
  EXPECT_EQ(LogPrefixCount("- (void) cancelDeliverAudioThread exit"), 2u);
}

TEST_F(AudioTapTest, AMovieVolumeOfZeroGoesBackToOne) {
  Make();
  provider_->reset(44100, 512, nullptr, nullptr);
  movie_.setVolume(0);
  Slice({0.1f}, {0.1f});
  // The correction is checked after the run loop has run whatever the slice left for it, not
  // straight after the slice.
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(movie_.volume(), 1.0f);
  EXPECT_EQ(LogCount("error when insertProcessDataCallback, current movie's volume is 0, set it to 1.0"), 1u);
}

TEST_F(AudioTapTest, ALongQueueWarnsThePictureRendererAndIsCapped) {
  QTAudioDataProvider& p = MakeHeld();
  // Until the first slice is inside the receiver it could still count as waiting, which would put
  // the numbers below off by one.
  ASSERT_TRUE(receiver_.WaitInside());
  for (int i = 0; i < 49; ++i) Slice({0.1f}, {0.1f}, 2);
  EXPECT_EQ(busy_, 0);
  // The slice held in the receiver does not count, so this is the 50th one waiting and the first
  // to warn.
  Slice({0.1f}, {0.1f}, 3);
  EXPECT_EQ(busy_, 1);
  for (int i = 0; i < 455; ++i) Slice({0.1f}, {0.1f}, 4);
  EXPECT_EQ(p.queuedCount(), QTAudioDataProvider::kAudioQueueCap);
  // Each slice from the 50th on warns: 1 + 455 = 456, including those that push older ones out.
  EXPECT_EQ(busy_, 456);
  receiver_.Open();
  ASSERT_TRUE(receiver_.WaitCount(1 + QTAudioDataProvider::kAudioQueueCap));
  // 49 + 1 + 455 = 505 slices were queued against a cap of 500. One log line covers the five
  // drops.
  EXPECT_EQ(LogCount("audio queue is full, dropped the 5 oldest packages"), 1u);
  // The oldest waiting entries were the ones dropped; the last ones went in
  // their buffers, and each goes out whole.
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  // The five dropped came from the 49 stamped 2, so that stamp still follows the first slice.
  EXPECT_EQ(receiver_.stamps[1], 2u);
  for (const std::vector<int16_t>& s : receiver_.samples) ASSERT_EQ(s, (std::vector<int16_t>{3276, 3276}));
}

// Entries the deliverer has taken from the queue but not yet handed on
// still count as waiting.
TEST_F(AudioTapTest, TakenEntriesStillCountTowardsTheWarning) {
  QTAudioDataProvider& p = MakeHeld();
  ASSERT_TRUE(receiver_.WaitInside());
  // More than the deliverer takes at a time: it holds a full batch, stuck
  // on the first, and the rest stay queued.
  constexpr size_t kQueued = QTAudioDataProvider::kDeliverBatch + 4;
  for (size_t i = 0; i < kQueued; ++i) Slice({0.1f}, {0.1f}, 2);
  // Lets stamp 1 go and closes again on the first entry stamped 2, by which time the deliverer has
  // taken its batch.
  receiver_.Open(2);
  ASSERT_TRUE(receiver_.WaitCount(2));
  EXPECT_EQ(p.queuedCount(), kQueued - QTAudioDataProvider::kDeliverBatch);
  // The entry in the receiver is no longer waiting, so the count starts at the rest of the batch
  // plus the four queued, which is kQueued - 1. The loop stops one short of the limit, and the
  // next slice reaches it.
  for (size_t waiting = kQueued - 1; waiting + 1 < QTAudioDataProvider::kMaxAudioPackages; ++waiting)
    Slice({0.1f}, {0.1f}, 3);
  EXPECT_EQ(busy_, 0);
  Slice({0.1f}, {0.1f}, 4);
  EXPECT_EQ(busy_, 1);
  // The default stamp replaces 2; otherwise the next entry stamped 2 would close the gate again.
  receiver_.Open();
  // The first slice, the one that was held and kMaxAudioPackages waiting ones.
  ASSERT_TRUE(receiver_.WaitCount(2 + QTAudioDataProvider::kMaxAudioPackages));
  std::lock_guard<std::mutex> lock(receiver_.mutex_);
  EXPECT_TRUE(std::is_sorted(receiver_.stamps.begin(), receiver_.stamps.end()));
  EXPECT_EQ(receiver_.stamps.back(), 4u);
}

}  // namespace

namespace {

TEST_F(AudioTapTest, ASessionOnASilentPlayerTapsItsPicturesAndGoesCleanly) {
  movie_.audio_ = false;
  movie_.tracks_.clear();
  movie_.context_ = nullptr;
  AVStreamDataListener listener;
  // Weak and outside the block, so it keeps nothing alive and can still be asked after the session
  // has gone.
  std::weak_ptr<QTAudioDataProvider> audio;
  {
    TNDMovieKitSession session({{kAVStreamListenerKey, &listener},
                                {kMovieKitSessionTypeKey, int64_t(1)},
                                {kQuickTimeQTVideoPlayerKey, player_.get()}});
    QTAVStreamProvider* stream = session.streamProvider();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(player_->getQTVideoDataProvider(), stream->videoProvider());
    // Nothing holds the silent movie's sound provider but the stream.
    audio = stream->audioProvider();
    ASSERT_FALSE(audio.expired());
    EXPECT_FALSE(audio.lock()->ownedByInsert());
    platform::media::MoviePicture hd;
    hd.width = 1920;
    hd.height = 1080;
    hd.words.assign(size_t(1920) * 1080, 0xFF000000);
    stream->videoProvider()->view_willDisplayImage(&hd);
    ASSERT_NE(stream->videoProvider()->renderer(), nullptr);
    // 1920 by 1080 is brought down to a third on both sides, which keeps the shape.
    EXPECT_EQ(stream->videoProvider()->renderer()->outSize().width, 640);
    EXPECT_EQ(stream->videoProvider()->renderer()->outSize().height, 360);
    session.stopAudioDeliverThreadIfNeed();
    player_->willDie();
    // Stopping again must work after the first stop and after the player has shut down, and it
    // must not release the sound provider, which the stream holds until the session ends.
    session.stopAudioDeliverThreadIfNeed();
    EXPECT_FALSE(audio.expired());
  }
  // The player outlives the session, so the session's end has to clear the player's link to the
  // video provider.
  EXPECT_EQ(player_->getQTVideoDataProvider(), nullptr);
  EXPECT_TRUE(audio.expired());
}

}  // namespace
