/*
 * Feeds captured blocks to the stage that decides on a microphone volume and has it set from the
 * stage's thread. VolumeCollector stands in for the system: it reports a volume and records each
 * one it is told to set, behind a mutex, because the stage's thread calls it while the test reads.
 * Feed sends a block and then waits with Flush until that thread has run what was posted, so the
 * checks after it see finished settings. Each test starts with a fresh stage and may call Build
 * for another.
 */
#include "audio/AudioEngine/aqe/tnd_ae_analog_agc_decide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_thread.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

// The engine's side of the volume: what the system reports and every
// volume the stage set. A closed gate holds every setting until opened.
class VolumeCollector : public aqe_test::NullCollector {
 public:
  int AdjustMicVolume(unsigned int volume) override {
    std::unique_lock<std::mutex> lock(mu);
    // Waiting releases mu, so the system volume can still be read and the gate opened while a
    // setting is held here.
    opened.wait(lock, [&] { return open; });
    set.push_back(volume);
    if (follows) system = volume;
    return 0;
  }
  int GetMicVolume(unsigned int& volume) override {
    std::lock_guard<std::mutex> lock(mu);
    ++reads;
    volume = system;
    return 0;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu);
    open = true;
    opened.notify_all();
  }
  std::vector<unsigned> Set() {
    // The copy is made under the lock, so a test can go through it while the stage's thread adds
    // more.
    std::lock_guard<std::mutex> lock(mu);
    return set;
  }
  void SetSystem(unsigned v) {
    std::lock_guard<std::mutex> lock(mu);
    system = v;
  }
  int Reads() {
    std::lock_guard<std::mutex> lock(mu);
    return reads;
  }

  std::mutex mu;
  std::condition_variable opened;
  bool open = true;
  bool follows = true;  // a set volume is what the system reports next
  unsigned system = 30000;
  std::vector<unsigned> set;
  int reads = 0;
};

// Float blocks of ms at rate: quiet noise, or silence (on which the
// algorithm proposes no change).
CTndAeMediaBlock* Block(int rate, int ms, float amplitude) {
  std::vector<float> s(size_t(rate / 1000 * ms));
  unsigned x = 12345;
  for (float& v : s) {
    x = x * 1103515245u + 12345u;
    // Takes 15 bits of x and maps them to -1 up to just under 1: 0 gives -1, 32767 gives about
    // 0.9999. Unsigned x wraps by definition, so the samples are the same on every run. Amplitude
    // 0 gives silence.
    v = amplitude * (static_cast<float>(x >> 16 & 0x7fff) / 16384.0f - 1.0f);
  }
  CTndAeMediaBlock* b = MakeBlock(rate, s);
  b->GetProperty()->bCapture = 1;
  b->GetProperty()->dwEnerge = -40.0f;
  b->GetProperty()->fNoiseLevel = -70.0f;
  return b;
}

class AnalogAgcDecideTest : public AqeTest {
 protected:
  void SetUp() override {
    AqeTest::SetUp();
    Build();
  }
  void TearDown() override {
    // Dropping the stage here ends its thread while collector still lives, since that thread calls
    // into it.
    agc = nullptr;
    AqeTest::TearDown();
  }
  void Build() {
    agc = CCmComAutoPtr<CAnalogAGCDecide>(new CAnalogAGCDecide(PRE_PROC_AFTER_AEC));
    next = CCmComAutoPtr<aqe_test::FloatSink>(new aqe_test::FloatSink);
    ASSERT_EQ(agc->Connect(next.Get()), 0);
    agc->SetInfoCollect(&collector);
    agc->Start();
  }
  // Waits until the stage's thread has handled what was posted so far.
  void Flush() {
    ASSERT_NE(agc->GetThread(), nullptr);
    struct Nothing : ICmEvent {
      int OnEventFire() override { return 0; }
    };
    // Relies on SendEvent returning after the event has run and on events running in the order
    // posted, so earlier ones are done by then. Needs a stage with a thread.
    ASSERT_EQ(agc->GetThread()->GetEventQueue()->SendEvent(new Nothing), 0);
  }
  int Feed(int rate, int ms, float amplitude = 0.0f) {
    TndAeBlockRef b(Block(rate, ms, amplitude));
    const int r = agc->OnInputData(b.get(), ms);
    Flush();
    return r;
  }

  VolumeCollector collector;
  CCmComAutoPtr<CAnalogAGCDecide> agc;
  CCmComAutoPtr<aqe_test::FloatSink> next;
};

TEST_F(AnalogAgcDecideTest, ABlockIsConvertedDecidedOnAndPassedOn) {
  EXPECT_NE(agc->GetThread(), nullptr);
  EXPECT_EQ(Feed(48000, 20, 300.0f), 0);
  ASSERT_EQ(next->blocks.size(), 1u);
  EXPECT_EQ(next->rates[0], 16000);
  EXPECT_EQ(next->blocks[0].size(), 320u);
  EXPECT_EQ(agc->GetDecisionCount(), 1);
  // The first decision starts from the system's volume, and setting it
  // changes nothing.
  EXPECT_EQ(agc->GetMicroVolume(), 30000u);
  EXPECT_EQ(agc->GetAdjustedMicroVolume(), 30000u);
  for (unsigned v : collector.Set()) EXPECT_EQ(v, 30000u);
}

TEST_F(AnalogAgcDecideTest, ADisabledStagePassesTheBlockWithoutDeciding) {
  signed char off = 0;
  ASSERT_EQ(agc->SetPara(STATUS, &off), 0);
  TndAeBlockRef b(Block(48000, 20, 300.0f));
  const std::vector<float> before = Unread<float>(b.get());
  EXPECT_EQ(agc->OnInputData(b.get(), 20), 0);
  Flush();
  ASSERT_EQ(next->blocks.size(), 1u);
  EXPECT_EQ(next->blocks[0], before);
  EXPECT_EQ(next->rates[0], 48000);
  EXPECT_EQ(agc->GetDecisionCount(), 0);
  EXPECT_EQ(collector.Reads(), 0);
  EXPECT_TRUE(collector.Set().empty());
}

TEST_F(AnalogAgcDecideTest, DecisionsStayBetween3276And65535) {
  struct Case {
    unsigned system;
    unsigned decided;
  } cases[] = {{3000, 3276}, {3276, 3276}, {3277, 3277}, {70000, 65535}};
  // Silence makes the algorithm propose no change, so only the limits move the volume: 3000 rises
  // to 3276, 70000 falls to 65535, and 3277 stays. A new stage per case makes each first decision
  // start from the system volume set just before.
  for (const Case& c : cases) {
    collector.SetSystem(c.system);
    Build();
    EXPECT_EQ(Feed(16000, 10), 0);
    EXPECT_EQ(agc->GetAdjustedMicroVolume(), c.decided) << c.system;
    ASSERT_FALSE(collector.Set().empty());
    EXPECT_EQ(collector.Set().back(), c.decided) << c.system;
  }
}

TEST_F(AnalogAgcDecideTest, AVolumeTheUserChangedIsTakenWithin30Blocks) {
  ASSERT_EQ(Feed(16000, 10), 0);
  ASSERT_EQ(agc->GetAdjustedMicroVolume(), 30000u);
  collector.SetSystem(21000);  // the user's slider
  const size_t setBefore = collector.Set().size();
  int blocks = 0;
  // The bound of 40 ends the loop if the volume is never picked up; the limit under test is the 30
  // checked below.
  while (agc->GetMicroVolume() != 21000u && blocks < 40) {
    ASSERT_EQ(Feed(16000, 10), 0);
    ++blocks;
  }
  EXPECT_LE(blocks, 30);
  // Read and decided on in the same block: the user's volume stays.
  EXPECT_EQ(agc->GetAdjustedMicroVolume(), 21000u);
  ASSERT_EQ(Feed(16000, 10), 0);
  EXPECT_EQ(agc->GetMicroVolume(), 21000u);
  EXPECT_EQ(agc->GetAdjustedMicroVolume(), 21000u);
  const std::vector<unsigned> set = collector.Set();
  // Settings made since the slider moved must be the user's value; a 30000 among them would mean
  // the stage had overridden it.
  for (size_t i = setBefore; i < set.size(); ++i) EXPECT_EQ(set[i], 21000u) << "the old decision set back";
}

TEST_F(AnalogAgcDecideTest, RefusedBlocksAreNotPassedOn) {
  TndAeBlockRef b(Block(16000, 40, 100.0f)), shorts(MakeBlock<short>(16000, {1, 2}));
  EXPECT_EQ(agc->OnInputData(b.get(), 15), 20003);
  EXPECT_EQ(agc->OnInputData(b.get(), 40), 20003);
  EXPECT_EQ(agc->OnInputData(nullptr, 10), 20002);
  EXPECT_EQ(agc->OnInputData(shorts.get(), 10), 20004);
  EXPECT_TRUE(HasLine("len_ms%AQE_LOW_INTERVAL_TIMER==0"));
  agc->Stop();
  EXPECT_EQ(agc->OnInputData(b.get(), 10), 20001);
  EXPECT_TRUE(next->blocks.empty());
  EXPECT_EQ(agc->DoAnalogAGC(nullptr, 10), 20002);
  EXPECT_EQ(agc->DoAnalogAGC(shorts.get(), 10), 20004);
  // A block holding less than it is said to last is not read.
  TndAeBlockRef little(Block(16000, 10, 100.0f));
  EXPECT_EQ(agc->DoAnalogAGC(little.get(), 20), 20001);
  EXPECT_EQ(agc->GetDecisionCount(), 0);
}

TEST_F(AnalogAgcDecideTest, TheEndEventRunsAfterQueuedAdjustments) {
  collector.follows = false;  // every event finds the decision unset
  collector.SetSystem(10000);
  ASSERT_EQ(Feed(16000, 10), 0);
  collector.SetSystem(12000);  // the system keeps reporting another volume
  ASSERT_EQ(agc->UpdateSystemVolume(), 0);
  const size_t before = collector.Set().size();
  {
    std::lock_guard<std::mutex> lock(collector.mu);
    collector.open = false;
  }
  constexpr int kQueued = 5;
  for (int i = 0; i < kQueued; ++i)
    ASSERT_EQ(agc->GetThread()->GetEventQueue()->PostEvent(new CDoAnalogAGCEvent(agc.Get()), 1), 0);
  std::atomic<bool> destroyed{false};
  // Runs on a second thread because dropping the stage waits for the queue, and the first
  // adjustment is held at the closed gate; the test thread has to be free to open it. Whichever
  // comes first, gate or end event, all five adjustments must be counted.
  std::thread destroyer([&] {
    agc = nullptr;
    destroyed = true;
  });
  collector.Open();
  destroyer.join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(collector.Set().size(), before + kQueued);
  EXPECT_TRUE(HasLine("DestroyAAGCThread, call SendEvent"));
}

TEST_F(AnalogAgcDecideTest, WithoutAMainThreadTheStageDecidesButNeverSetsTheVolume) {
  // Feed cannot be used here: its Flush needs the thread this stage never got. The decision is
  // still made and limited, 3000 to 3276, but nothing applies it. The main thread is learned again
  // right after Build so that later tests find it.
  CCmThreadManager::ForgetMainThreadForTesting();
  std::thread([&] { Build(); }).join();  // built where the main thread is unknown
  CCmThreadManager::LearnMainThreadForTesting();
  EXPECT_EQ(agc->GetThread(), nullptr);
  EXPECT_TRUE(HasLine("cant get main thread"));
  collector.SetSystem(3000);
  TndAeBlockRef b(Block(16000, 10, 0.0f));
  EXPECT_EQ(agc->OnInputData(b.get(), 10), 0);
  EXPECT_EQ(next->blocks.size(), 1u);
  EXPECT_EQ(agc->GetAdjustedMicroVolume(), 3276u);
  EXPECT_TRUE(collector.Set().empty());
}

TEST_F(AnalogAgcDecideTest, ParametersAndTheSharedRecord) {
  int32_t v = 42;
  EXPECT_EQ(agc->SetPara(INFO_ANA_AGC_REV_VAL, &v), 0);
  void* out = nullptr;
  EXPECT_EQ(agc->GetPara(INFO_ANA_AGC_REV_VAL, out), 0);
  EXPECT_EQ(*static_cast<int32_t*>(out), 42);
  EXPECT_EQ(agc->SetPara(LEVEL, &v), 20001);
  EXPECT_EQ(agc->SetPara(INFO_SNR, &v), 20001);
  EXPECT_EQ(agc->SetPara(STATUS, nullptr), 20002);
  EXPECT_EQ(agc->InitPara(), 0);
  EXPECT_EQ(agc->GetPara(INFO_ANA_AGC_REV_VAL, out), 0);
  EXPECT_EQ(*static_cast<int32_t*>(out), 0);
  EXPECT_EQ(agc->GetSupportSampRate(), 16000);
  ModuleInfoShared shared{8, 0};
  // The stage writes the volume into this local record, so both the record and the collector are
  // withdrawn before the end; without a collector UpdateSystemVolume answers 20010.
  agc->SetModuleInfoShared(&shared);
  ASSERT_EQ(Feed(16000, 10), 0);
  EXPECT_EQ(shared.micVolume, 30000);
  agc->RmvModuleInfoShared(&shared);
  agc->RmvInfoCollect(&collector);
  EXPECT_EQ(agc->UpdateSystemVolume(), 20010);
}

}  // namespace
