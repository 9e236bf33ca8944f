// The threaded engine channel and its play channels against an engine that
// records what it is asked: slot binding, packet delivery, volumes, start
// and stop through the worker, and the instance's life across threads.
// The worker is stepped on a manual clock except where threads race.
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mediachannels/audio/enginechannel/mm_audio_gips_play_channel.h"
#include "mediachannels/audio/enginechannel/tests/fake_engine.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/process_clock.h"
#include "mediachannels/audio/testing/audio_test_support.h"

namespace {

using namespace std::chrono_literals;

// The engines the worker made, how many live at once and at most.
struct Engines {
  std::mutex mu;
  std::vector<FakeEngine*> made;
  int alive = 0, most = 0;
  int init_result = 0;
};

class EngineChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traces_ = std::make_unique<audiotest::TraceFile>(MC_FAKE_APP_DIR);
    clock_.Set(1700000000s);
    platform::SetProcessClock(&clock_);
    ThreadedAudioEngineChannel::SetEngineFactoryForTesting(
        [this]() -> ITndAudioEngine* {
          auto* e = new FakeEngine;
          std::lock_guard<std::mutex> lock(engines_.mu);
          e->init_result = engines_.init_result;
          engines_.made.push_back(e);
          engines_.most = std::max(engines_.most, ++engines_.alive);
          return e;
        },
        [this](ITndAudioEngine* e) {
          std::lock_guard<std::mutex> lock(engines_.mu);
          --engines_.alive;
          delete e;
        });
  }
  void TearDown() override {
    stepper_.reset();
    ThreadedAudioEngineChannel::SetEngineFactoryForTesting(nullptr, nullptr);
    platform::ResetProcessClockForTesting();
    traces_.reset();
  }
  void Stepped() { stepper_ = std::make_unique<platform::TickThreadStepper>(clock_); }
  void Step(platform::Duration d = 1ms) { stepper_->RunFor(d); }
  // The one engine made while the channel lived (deleted with it).
  FakeEngine& Engine() {
    std::lock_guard<std::mutex> lock(engines_.mu);
    return *engines_.made.back();
  }
  std::string Traces() const { return traces_->Text(); }
  static ThreadedAudioEngineChannel& Channel() { return *ThreadedAudioEngineChannel::InstanceForTesting(); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::TickThreadStepper> stepper_;
  Engines engines_;
  std::unique_ptr<audiotest::TraceFile> traces_;
};

std::vector<uint8_t> Packet(size_t length) { return std::vector<uint8_t>(length, 0x80); }

TEST_F(EngineChannelTest, PlayChannelsTakeSlotsInOrderAndTheTenthIsNotBound) {
  Stepped();
  std::vector<std::unique_ptr<MMAudioGIPSPlayChannel>> channels;
  for (int i = 0; i < 9; ++i) channels.push_back(std::make_unique<MMAudioGIPSPlayChannel>());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(channels[i]->slot(), i + 1);
  EXPECT_EQ(ThreadedAudioEngineChannel::RefCountForTesting(), 9);
  EXPECT_EQ(Channel().CreatePlayChannel(), 10);
  Step();
  EXPECT_EQ(Engine().created, 9);  // command 1 refuses slot 10
  EXPECT_EQ(Channel().SlotsInUse(), 10);
  for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ(Channel().EngineChannelId(slot), slot - 1);
  channels.clear();
  EXPECT_EQ(ThreadedAudioEngineChannel::InstanceForTesting(), nullptr);
  EXPECT_EQ(engines_.alive, 0);
}

TEST_F(EngineChannelTest, PacketsOfTwentyOneBytesOrLessAreDroppedWithAWarning) {
  Stepped();
  MMAudioGIPSPlayChannel a, b;
  Step();
  struct Case {
    int slot;
    size_t length;
    bool delivered;
    const char* trace;
  };
  const Case cases[] = {
      {1, 21, false, "4|qvxvoip|ThreadedAudioEngineChannel::OnRecvData SILENCE_PACKET_LEN \n"},
      {1, 22, true, nullptr},
      {2, 200, true, nullptr},
      {0, 22, false, nullptr},  // the record slot, not sending: dropped silently
      {3, 22, false, "4|qvxvoip|ThreadedAudioEngineChannel::OnRecvData index=3 error\n"},
      {-1, 22, false, "4|qvxvoip|ThreadedAudioEngineChannel::OnRecvData index=-1 error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " length " << c.length);
    const size_t before = Engine().packets.size();
    const std::string tracesBefore = Traces();
    const auto bytes = Packet(c.length);
    Channel().OnRecvData(bytes.data(), static_cast<int>(bytes.size()), c.slot);
    ASSERT_EQ(Engine().packets.size(), before + (c.delivered ? 1 : 0));
    if (c.delivered) {
      EXPECT_EQ(Engine().packets.back().channel, c.slot - 1);
      EXPECT_EQ(Engine().packets.back().length, c.length);
    }
    const std::string added = Traces().substr(tracesBefore.size());
    if (c.trace) {
      EXPECT_NE(added.find(c.trace), std::string::npos) << added;
    }
  }
}

// A play channel tells how long the engine holds its last packet while it
// plays to a stream that is heard (it reports a latency); not before its
// slot plays, while paused, when the engine cannot tell, while no latency
// is reported (a null output), nor for the process's WAV file (which
// leaves the engine's lead out of what it writes).
TEST_F(EngineChannelTest, TheEnginesHoldOfTheLastPacketIsToldForAHeardStreamOnly) {
  struct Latency {
    Latency() { platform::audio::NotePlaybackLatencyUs(85000); }
    ~Latency() { platform::audio::NotePlaybackLatencyUs(0); }
  } latency;
  Stepped();
  MMAudioGIPSPlayChannel a, b;
  Step();
  uint32_t ms = 99;
  EXPECT_FALSE(a.PlayoutHoldMs(ms)) << "nothing played yet";
  EXPECT_EQ(ms, 0u);
  Engine().hold_ms = 47;
  const auto bytes = Packet(40);
  b.ReceiveData(bytes.data(), static_cast<int>(bytes.size()), 0);
  ASSERT_TRUE(b.PlayoutHoldMs(ms));
  EXPECT_EQ(ms, 47u);
  EXPECT_EQ(Engine().hold_asked.back(), Channel().EngineChannelId(b.slot()));
  EXPECT_FALSE(a.PlayoutHoldMs(ms)) << "a's slot never played";
  platform::audio::NotePlaybackLatencyUs(0);
  EXPECT_FALSE(b.PlayoutHoldMs(ms)) << "no latency reported";
  platform::audio::NotePlaybackLatencyUs(85000);
  Engine().hold_result = 10022;
  EXPECT_FALSE(b.PlayoutHoldMs(ms));
  EXPECT_EQ(ms, 0u);
  Engine().hold_result = 0;
  b.PausePlay(true);
  EXPECT_FALSE(b.PlayoutHoldMs(ms)) << "paused";
}

TEST_F(EngineChannelTest, NoHoldIsToldWhileTheSoundGoesToTheProcesssWavFile) {
  struct Latency {
    Latency() { platform::audio::NotePlaybackLatencyUs(85000); }
    ~Latency() { platform::audio::NotePlaybackLatencyUs(0); }
  } latency;  // as a WAV output told to report one does
  std::string dir = (std::filesystem::temp_directory_path() / "hold_wav-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  platform::audio::SetProcessWavOutput({dir + "/out.wav", ""});
  {
    Stepped();
    MMAudioGIPSPlayChannel a;
    Step();
    Engine().hold_ms = 47;
    const auto bytes = Packet(40);
    a.ReceiveData(bytes.data(), static_cast<int>(bytes.size()), 0);
    ASSERT_EQ(Engine().packets.size(), 1u);
    uint32_t ms = 99;
    EXPECT_FALSE(a.PlayoutHoldMs(ms));
    EXPECT_EQ(ms, 0u);
  }
  platform::audio::SetProcessWavOutput({});
  std::filesystem::remove_all(dir);
}

TEST_F(EngineChannelTest, TheSpeakerScaleFollowsTheHighestPlayingSlot) {
  Stepped();
  MMAudioGIPSPlayChannel a, b;
  a.StartPlay();
  b.StartPlay();
  Step();
  ASSERT_TRUE(Channel().IsPlaying(1) && Channel().IsPlaying(2));
  a.SetPlaybackVolume(80);
  b.SetPlaybackVolume(50);
  Step();
  EXPECT_EQ(Engine().scales.back(), 50u);
  b.StopPlay();
  Step();
  a.SetPlaybackVolume(80);
  Step();
  EXPECT_EQ(Engine().scales.back(), 80u);
  // The volume is one value for all play channels: b unmuted takes a's.
  b.StartPlay();
  a.SetPlaybackVolume(40);
  b.SetMuted(true);
  Step();
  EXPECT_EQ(Engine().scales.back(), 0u);
  b.SetMuted(false);
  Step();
  EXPECT_EQ(Engine().scales.back(), 40u);
  EXPECT_FLOAT_EQ(MMAudioGIPSPlayChannel::m_Volume, 0.4f);
  // Slots 0 and 10 are not volume slots: nothing is queued.
  const size_t before = Engine().scales.size();
  Channel().SetPlaybackVolume(0, 0.5f);
  Channel().SetPlaybackVolume(10, 0.5f);
  Step();
  EXPECT_EQ(Engine().scales.size(), before);
}

TEST_F(EngineChannelTest, AnEngineThatFailsToInitialiseDropsEverything) {
  engines_.init_result = 10027;
  Stepped();
  MMAudioGIPSPlayChannel a;
  a.StartPlay();
  Step(5ms);
  EXPECT_FALSE(Channel().HasEngine());
  EXPECT_EQ(engines_.alive, 0);  // deleted at once
  EXPECT_EQ(Channel().SlotsInUse(), 0);
  const auto bytes = Packet(100);
  EXPECT_EQ(a.ReceiveData(bytes.data(), 100, 0), 0);
  EXPECT_NE(Traces().find("8|qvxvoip|ThreadedAudioEngineChannel::Real_Initialize m_pEngine->Init() failed"),
            std::string::npos);
  EXPECT_NE(Traces().find("index=1 error"), std::string::npos);
}

// Stops and starts asked of a playing slot within one tick: the slot ends
// as the last one asked, and a stop followed by a start restarts it.
TEST_F(EngineChannelTest, StopsAndStartsWithinOneTickRunInTheOrderAsked) {
  enum Ask { kStop, kStart, kRestart };
  struct Case {
    const char* what;
    std::vector<Ask> asks;
    bool playing;
    size_t stops, starts;  // starts counted after the first
  };
  const Case cases[] = {
      {"restart", {kRestart}, true, 1, 1},
      {"stop, start", {kStop, kStart}, true, 1, 1},
      {"start, stop", {kStart, kStop}, false, 1, 0},
      {"start, stop, start", {kStart, kStop, kStart}, true, 1, 1},
      {"stop, start, stop", {kStop, kStart, kStop}, false, 1, 0},
      {"start", {kStart}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stepped();
    {
      MMAudioGIPSPlayChannel a;
      a.StartPlay();
      Step();
      ASSERT_TRUE(Channel().IsPlaying(1));
      for (Ask ask : c.asks) {
        if (ask == kStop) a.StopPlay();
        if (ask == kStart) a.StartPlay();
        if (ask == kRestart) a.RestartChannel();
      }
      Step();
      EXPECT_EQ(Channel().IsPlaying(1), c.playing);
      EXPECT_EQ(Engine().stops.size(), c.stops);
      EXPECT_EQ(Engine().starts.size(), 1 + c.starts);
      // Nothing is left pending for a later command.
      MMAudioGIPSPlayChannel b;
      b.StartPlay();
      Step();
      EXPECT_EQ(Channel().IsPlaying(1), c.playing);
    }
    stepper_.reset();
  }
}

// The packets that follow a restart (the first of a new talkspurt) are
// not cleared by a stop that the worker carries out after them.
TEST_F(EngineChannelTest, PacketsAfterARestartComeAfterItsStop) {
  Stepped();
  MMAudioGIPSPlayChannel a;
  a.StartPlay();
  Step();
  a.RestartChannel();
  const auto bytes = Packet(60);
  a.ReceiveData(bytes.data(), 60, 0);
  EXPECT_EQ(Engine().stops, std::vector<int>{0});
  EXPECT_EQ(Engine().starts, (std::vector<int>{0, 0}));
  EXPECT_EQ(Engine().packets.size(), 1u);
  Step();
  EXPECT_EQ(Engine().stops, std::vector<int>{0});
  EXPECT_TRUE(Channel().IsPlaying(1));
  // A stop alone still waits for the worker.
  a.StopPlay();
  a.ReceiveData(bytes.data(), 60, 0);
  EXPECT_EQ(Engine().stops, std::vector<int>{0});
  EXPECT_EQ(Engine().packets.size(), 2u);
  Step();
  EXPECT_EQ(Engine().stops, (std::vector<int>{0, 0}));
  EXPECT_FALSE(Channel().IsPlaying(1));
}

TEST_F(EngineChannelTest, AfterStopPlayTheNextPacketStartsTheSlotAgain) {
  Stepped();
  MMAudioGIPSPlayChannel a;
  a.StartPlay();
  Step();
  a.StopPlay();
  EXPECT_TRUE(Channel().IsPlaying(1));  // the stop waits for the worker
  Step();
  EXPECT_FALSE(Channel().IsPlaying(1));
  EXPECT_EQ(Engine().stops, std::vector<int>{0});
  const auto bytes = Packet(60);
  a.ReceiveData(bytes.data(), 60, 0);
  EXPECT_TRUE(Channel().IsPlaying(1));
  EXPECT_EQ(Engine().starts, (std::vector<int>{0, 0}));
  EXPECT_EQ(Engine().packets.size(), 1u);
  // Paused, packets stop at the play channel.
  a.PausePlay(true);
  a.ReceiveData(bytes.data(), 60, 0);
  EXPECT_EQ(Engine().packets.size(), 1u);
}

// While packets flow to a playing slot, what is asked of it still takes
// effect on the next packet as it would on the first: a restart runs before
// it, a stop carried out by the worker is undone by it, a lone stop waits
// for the worker.
TEST_F(EngineChannelTest, PacketsFlowingToASlotSeeEveryChangeAskedOfIt) {
  enum Ask { kRestart, kStopDone, kStopAllDone, kLoneStop, kStartAgain };
  struct Case {
    const char* what;
    Ask ask;
    std::vector<int> stopsBefore;  // the engine's stops when the packet arrives
    size_t startsAfter;            // the engine's starts once it was delivered
    bool playingAfter;
    int channelOfB;                // where b's next packet goes
  };
  const Case cases[] = {
      {"restart", kRestart, {0}, 2, true, 1},
      {"stop carried out", kStopDone, {0}, 2, true, 1},
      {"stop of all carried out", kStopAllDone, {0, 1}, 2, true, 1},
      {"lone stop pending", kLoneStop, {}, 1, true, 1},
      {"start while playing", kStartAgain, {}, 1, true, 1},
  };
  const auto bytes = Packet(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stepped();
    {
      MMAudioGIPSPlayChannel a, b;
      a.StartPlay();
      b.StartPlay();
      Step();
      for (int i = 0; i < 3; ++i) {
        a.ReceiveData(bytes.data(), 60, 0);
        b.ReceiveData(bytes.data(), 60, 0);
      }
      ASSERT_EQ(Engine().packets.size(), 6u);
      const size_t bStarts = 1;  // b's own start, counted apart
      switch (c.ask) {
        case kRestart:
          a.RestartChannel();
          break;
        case kStopDone:
          a.StopPlay();
          Step();
          ASSERT_FALSE(Channel().IsPlaying(1));
          break;
        case kStopAllDone:
          Channel().StopPlayBack();
          Step(20ms);  // its countdown
          ASSERT_FALSE(Channel().IsPlaying(1));
          ASSERT_FALSE(Channel().IsActive(1));
          break;
        case kLoneStop:
          a.StopPlay();
          break;
        case kStartAgain:
          a.StartPlay();
          break;
      }
      a.ReceiveData(bytes.data(), 60, 0);
      EXPECT_EQ(Engine().stops, c.stopsBefore);
      ASSERT_EQ(Engine().packets.size(), 7u);
      EXPECT_EQ(Engine().packets.back().channel, 0);
      size_t aStarts = 0;
      for (int id : Engine().starts) aStarts += id == 0;
      EXPECT_EQ(aStarts, c.startsAfter);
      EXPECT_EQ(Channel().IsPlaying(1), c.playingAfter);
      EXPECT_TRUE(Channel().IsActive(1));
      if (c.ask == kStopAllDone) {
        // b was stopped with a; its next packet starts it again too.
        b.ReceiveData(bytes.data(), 60, 0);
        EXPECT_TRUE(Channel().IsPlaying(2));
        EXPECT_EQ(Engine().starts.size(), aStarts + bStarts + 1);
      } else {
        b.ReceiveData(bytes.data(), 60, 0);
        EXPECT_EQ(Engine().starts.size(), aStarts + bStarts);
      }
      EXPECT_EQ(Engine().packets.back().channel, c.channelOfB);
      if (c.ask == kLoneStop) {
        Step();
        EXPECT_EQ(Engine().stops, std::vector<int>{0});
        EXPECT_FALSE(Channel().IsPlaying(1));
        a.ReceiveData(bytes.data(), 60, 0);
        EXPECT_TRUE(Channel().IsPlaying(1));
      }
    }
    stepper_.reset();
  }
}

// One count for every play channel, paused or not: whatever it stood at,
// 1,200 calls trace it twice.
TEST_F(EngineChannelTest, EverySixHundredthReceiveDataOfAnyPlayChannelIsTraced) {
  Stepped();
  MMAudioGIPSPlayChannel a, b;
  b.PausePlay(true);
  Step();
  const size_t before = Traces().size();
  const auto bytes = Packet(40);
  for (int i = 0; i < 600; ++i) {
    a.ReceiveData(bytes.data(), 40, 0);
    b.ReceiveData(bytes.data(), 40, 0);
  }
  const std::string added = Traces().substr(before);
  const std::string line = "MMAudioGIPSPlayChannel::ReceiveData for receiveing 600 sound data (18000ms) elapse";
  size_t lines = 0;
  for (size_t at = added.find(line); at != std::string::npos; at = added.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << added.substr(0, 2000);
}

TEST_F(EngineChannelTest, TheEndIsNeverLostAndRefusedCommandsAreTraced) {
  Stepped();
  auto a = std::make_unique<MMAudioGIPSPlayChannel>();
  // Nothing runs: the list fills (the construction queued 0 and 1).
  for (int i = 0; i < 1030; ++i) a->engine_channel()->SetAudioCodec(14);
  EXPECT_NE(Traces().find("4|qvxvoip|ThreadedAudioEngineChannel::QueueCommand command 10 refused"),
            std::string::npos);
  a.reset();  // joins although the end command found no room
  EXPECT_EQ(ThreadedAudioEngineChannel::InstanceForTesting(), nullptr);
  EXPECT_EQ(ThreadedAudioEngineChannel::LiveWorkersForTesting(), 0);
  EXPECT_EQ(engines_.alive, 0);
}

// The output level is read every 100 ms while packets come and for a
// second after the last one: by the worker, or, while a rider carries the
// level clock, on the rider's ticks with the worker asleep (a command it
// runs meanwhile included); a rider that leaves hands the readings still
// due back to the worker.
TEST_F(EngineChannelTest, TheOutputLevelIsReadEveryTenthOfASecondWhileVoicesComeByTheWorkerOrARider) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  const auto us = [](platform::Duration d) { return duration_cast<microseconds>(d).count(); };
  struct Case {
    const char* what;
    bool rider;
    platform::Duration riding;  // after the last packet
  };
  const Case cases[] = {
      {"worker", false, 0ms},
      {"rider throughout", true, 2s},
      {"rider leaving", true, 500ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stepped();
    {
      MMAudioGIPSPlayChannel a;
      ThreadedAudioEngineChannel& channel = *a.engine_channel();
      a.StartPlay();
      Step(200ms);  // well past the reading made at the first command
      const auto reads = [&] {
        std::lock_guard<std::mutex> lock(Engine().mu);
        return Engine().level_reads;
      };
      {
        std::lock_guard<std::mutex> lock(Engine().mu);
        Engine().output_level = 54;
        Engine().level_reads.clear();
      }
      if (c.rider) channel.AddLevelRider();
      const auto bytes = Packet(60);
      platform::Duration last{};
      int64_t next = 0;
      // A packet every 40 ms for 400 ms; a rider ticks at each.
      for (int i = 0; i < 10; ++i) {
        a.ReceiveData(bytes.data(), 60, 0);
        last = clock_.Now();
        if (c.rider) {
          next = channel.RideLevelClock(us(clock_.Now()));
          EXPECT_EQ(next, us(reads().back().at) + 100000);
          if (i == 5) a.SetPlaybackVolume(70);
          Step();
          EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());  // the worker sleeps
          Step(39ms);
        } else {
          Step(40ms);
        }
      }
      if (c.rider) {
        // The rider wakes for the readings it is told of.
        while (next != INT64_MAX && clock_.Now() < last + c.riding) {
          Step(std::chrono::microseconds(next) - clock_.Now());
          next = channel.RideLevelClock(us(clock_.Now()));
          EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());
        }
        for (const auto& r : reads()) EXPECT_EQ(r.loop, &platform::RunLoop::Current());
        channel.RemoveLevelRider();
        if (next != INT64_MAX) {
          EXPECT_LE(stepper_->NextDue(), clock_.Now() + 100ms);
        }
      }
      Step(1500ms);
      EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());
      const auto got = reads();
      ASSERT_GE(got.size(), 12u);
      // At the first packet (the worker at its next tick).
      EXPECT_GE(got.front().at, last - 360ms);
      EXPECT_LE(got.front().at, last - 359ms);
      for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_GE(got[i].at - got[i - 1].at, 100ms) << i;
        EXPECT_LE(got[i].at - got[i - 1].at, 100ms + microseconds(ThreadedAudioEngineChannel::kLevelRideUs)) << i;
      }
      EXPECT_GE(got.back().at, last + 1s);
      EXPECT_LT(got.back().at, last + 1100ms);
      const bool workerEnded = !c.rider || c.riding < 1s;
      EXPECT_EQ(got.back().loop != &platform::RunLoop::Current(), workerEnded);
      EXPECT_EQ(a.GetPlaybackVolume(), 5u);  // (54 + 10) / 11, taken once
      EXPECT_EQ(a.GetPlaybackVolume(), 0u);
    }
    stepper_.reset();
  }
}

// Free-running: the host thread makes and deletes the channel while a
// controller thread delivers packets; each delete joins the worker, so no
// two engines ever live at once.
TEST_F(EngineChannelTest, CreatedAndDeletedAThousandTimesBesideAControllerThread) {
  platform::ResetProcessClockForTesting();
  for (int i = 0; i < 1000; ++i) {
    auto a = std::make_unique<MMAudioGIPSPlayChannel>();
    auto b = std::make_unique<MMAudioGIPSPlayChannel>();
    a->StartPlay();
    b->StartPlay();
    std::atomic<bool> stop{false};
    std::thread controller([&] {
      const auto bytes = Packet(40);
      while (!stop.load()) {
        a->ReceiveData(bytes.data(), 40, 0);
        b->ReceiveData(bytes.data(), 40, 0);
      }
    });
    a->SetPlaybackVolume(70);
    stop = true;
    controller.join();
    a.reset();
    b.reset();
    ASSERT_EQ(ThreadedAudioEngineChannel::InstanceForTesting(), nullptr);
    ASSERT_EQ(ThreadedAudioEngineChannel::LiveWorkersForTesting(), 0);
    // The very next instance starts after the old worker ended.
    ASSERT_EQ(engines_.alive, 0);
  }
  EXPECT_EQ(engines_.most, 1);
  EXPECT_GE(engines_.made.size(), 1u);
}

// Stops and starts, of the slot and of all, carried out by the worker (a
// step of the clock after each change) while a controller thread delivers
// packets to the slot. The last asked is a start, so the slot ends playing.
TEST_F(EngineChannelTest, StopsAndStartsBesideAControllerThreadDeliveringPackets) {
  Stepped();
  MMAudioGIPSPlayChannel a;
  a.StartPlay();
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread controller([&] {
    const auto bytes = Packet(40);
    while (!stop.load()) {
      a.ReceiveData(bytes.data(), 40, 0);
      sent.fetch_add(1);
    }
  });
  for (int i = 0; i < 200; ++i) {
    if (i < 100 && i % 20 == 0) Channel().StopPlayBack();
    if (i < 100 && i % 20 == 10) Channel().StartPlayBack();
    a.StopPlay();
    a.StartPlay();
    Step();
    // Some packets between the changes.
    const int now = sent.load();
    while (sent.load() < now + 3) std::this_thread::yield();
  }
  stop = true;
  controller.join();
  Step(20ms);  // past a stop of all's countdown
  EXPECT_TRUE(Channel().IsPlaying(1));
  const size_t before = Engine().packets.size();
  const auto bytes = Packet(40);
  a.ReceiveData(bytes.data(), 40, 0);
  ASSERT_EQ(Engine().packets.size(), before + 1);
  EXPECT_EQ(Engine().packets.back().channel, 0);
  EXPECT_GE(Engine().stops.size(), 1u);
}

}  // namespace
