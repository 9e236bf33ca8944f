/*
 * Checks how CBuffer_Module stores audio blocks, keeps count of their duration and hands them out
 * again. OnInputData adds a block, or drops it depending on how much is stored already, and trims
 * the oldest audio down to 80 ms. GetData takes audio from the front, in steps of 10 ms, and the
 * caller then advances the block it received. The sample values in a block count upwards, so a
 * test can tell which samples were trimmed, repeated or out of order. The last test runs both
 * sides at once on two threads.
 */
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

constexpr int kRate = 16000;
constexpr int kPerMs = kRate / 1000;

using BufferPtr = CCmComAutoPtr<CBuffer_Module>;
using BlockPtr = CAeComAutoPtr<CTndAeMediaBlock>;

BufferPtr MakeBuffer() {
  BufferPtr m(new CBuffer_Module(POST_PROC_BEFORE_AEC));
  m->InitPara();
  m->Start();
  return m;
}

// A float block of len_ms whose samples count on from first.
BlockPtr Block(int len_ms, float first, float energy = -3000.0f, int vad = 1, int zero = 0) {
  // Whole numbers stay exact in a float up to 2^24; the largest value used here is 480 * 400 - 1 =
  // 191999, so samples can be compared with ==.
  std::vector<float> s(static_cast<size_t>(len_ms * kPerMs));
  for (size_t i = 0; i < s.size(); ++i) s[i] = first + static_cast<float>(i);
  BlockPtr b(MakeBlock(kRate, s));
  b->GetProperty()->dwEnerge = energy;
  b->GetProperty()->bVAD = static_cast<int8_t>(vad);
  b->GetProperty()->bZero = static_cast<int8_t>(zero);
  return b;
}

class BufferModuleTest : public AqeTest {};

// One block offered to a store that already holds some audio. energy is in hundredths of a dB, so
// -4500 stands for -45 dB.
struct KeepCase {
  const char* name;
  int stored;  // ms of loud voice stored before, in 10 ms blocks
  int len;
  float energy;
  int vad;
  int zero;
  int expected;
};

TEST_F(BufferModuleTest, KeepDropAndTrimFollowTheStoredDuration) {
  // The duration before the new block decides: 20 quiet ms offered at 40 go in and give 60. At 50
  // the block must be louder than -65 dB, and at 60 it must be voiced, not zero-marked and louder
  // than -45 dB. A limit met exactly counts as too quiet.
  const KeepCase cases[] = {
      {"quiet block kept below 50", 40, 20, -7000.0f, 0, 0, 60},
      {"voice above -45 kept at 60", 60, 10, -4400.0f, 1, 0, 70},
      {"-70 dB voice dropped at 60", 60, 10, -7000.0f, 1, 0, 60},
      {"unvoiced dropped at 60", 60, 10, -3000.0f, 0, 0, 60},
      {"zero-marked dropped at 60", 60, 10, -3000.0f, 1, 1, 60},
      {"exactly -45 dropped at 60", 60, 10, -4500.0f, 1, 0, 60},
      {"exactly -65.0 dropped at 50", 50, 10, -6500.0f, 0, 0, 50},
      {"-64.9 kept at 50", 50, 10, -6490.0f, 0, 0, 60},
      {"30 ms at 70 trimmed to 80", 70, 30, -3000.0f, 1, 0, 80},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    BufferPtr m = MakeBuffer();
    for (int t = 0; t < c.stored; t += 10) ASSERT_EQ(m->OnInputData(Block(10, 0.0f).Get(), 10), 0);
    ASSERT_EQ(m->GetBufferLen(), c.stored);
    // A dropped block also answers 0; only the duration shows that it was not stored.
    EXPECT_EQ(m->OnInputData(Block(c.len, 0.0f, c.energy, c.vad, c.zero).Get(), c.len), 0);
    EXPECT_EQ(m->GetBufferLen(), c.expected);
  }
}

TEST_F(BufferModuleTest, TrimTakesTheOldestAudio) {
  BufferPtr m = MakeBuffer();
  for (int i = 0; i < 7; ++i) ASSERT_EQ(m->OnInputData(Block(10, 1000.0f * i).Get(), 10), 0);
  // 70 + 30 = 100 ms is 20 over the cap, which takes two 10 ms blocks. The log line gives the 160
  // * 4 = 640 bytes of one block, not the 1280 of both.
  ASSERT_EQ(m->OnInputData(Block(30, 7000.0f).Get(), 30), 0);
  EXPECT_EQ(m->GetBufferLen(), 80);
  EXPECT_TRUE(HasLine("Throw data: 640 bytes!"));
  BlockPtr out;
  ASSERT_EQ(m->GetData(out, 10), 0);
  EXPECT_EQ(Unread<float>(out.Get()).front(), 2000.0f);  // blocks 0 and 1 trimmed
}

TEST_F(BufferModuleTest, GetDataHandsOutExactlyTheRequestedAudio) {
  BufferPtr m = MakeBuffer();
  BlockPtr stored = Block(30, 0.0f);
  ASSERT_EQ(m->OnInputData(stored.Get(), 30), 0);

  BlockPtr out;
  ASSERT_EQ(m->GetData(out, 20), 0);
  ASSERT_TRUE(out);
  EXPECT_NE(out.Get(), stored.Get());  // a copy: the caller's advance consumes only it
  std::vector<float> first = Unread<float>(out.Get());
  ASSERT_EQ(first.size(), 20u * kPerMs);
  EXPECT_EQ(first.front(), 0.0f);
  EXPECT_EQ(first.back(), 319.0f);
  EXPECT_EQ(out->m_WaveFormat.nSamplesPerSec, 16000u);
  EXPECT_EQ(m->GetBufferLen(), 10);
  EXPECT_EQ(m->GetBlockCount(), 1u);
  out->AdvanceReadPtr(static_cast<unsigned long>(out->GetLeftLength()));

  ASSERT_EQ(m->GetData(out, 10), 0);
  EXPECT_EQ(out.Get(), stored.Get());  // the rest of the block itself, removed
  EXPECT_EQ(Unread<float>(out.Get()).front(), 320.0f);
  EXPECT_EQ(m->GetBufferLen(), 0);
  EXPECT_EQ(m->GetBlockCount(), 0u);
}

TEST_F(BufferModuleTest, GetDataGathersAndRefuses) {
  BufferPtr m = MakeBuffer();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(m->OnInputData(Block(10, 160.0f * i).Get(), 10), 0);
  BlockPtr out;
  ASSERT_EQ(m->GetData(out, 30), 0);
  std::vector<float> all = Unread<float>(out.Get());
  ASSERT_EQ(all.size(), 480u);
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<float>(i));
  EXPECT_EQ(m->GetBlockCount(), 0u);
  EXPECT_EQ(m->GetBufferLen(), 0);

  for (int i = 0; i < 2; ++i) ASSERT_EQ(m->OnInputData(Block(10, 0.0f).Get(), 10), 0);
  // out still holds the 30 ms from before, so the check below shows that a failed take empties it.
  // The 20 ms in the store stay.
  EXPECT_EQ(m->GetData(out, 30), TNDAE_AQE_ERR_FAILED);
  EXPECT_FALSE(out);
  EXPECT_EQ(m->GetBufferLen(), 20);
  // 25 is also more than the 20 stored; the interval error shows that the step check comes first.
  EXPECT_EQ(m->GetData(out, 25), TNDAE_AQE_ERR_INTERVAL);
  EXPECT_TRUE(HasLine("Assert failed: len_ms%AQE_LOW_INTERVAL_TIMER==0"));
}

TEST_F(BufferModuleTest, SetBufferLenRefusesBadValues) {
  BufferPtr m = MakeBuffer();
  ASSERT_EQ(m->SetBufferLen(40), 0);
  // -10 is a multiple of 10 and fails on its sign alone; 15 fails on the step alone.
  for (int bad : {-10, 15}) {
    EXPECT_EQ(m->SetBufferLen(bad), TNDAE_AQE_ERR_INTERVAL);
    EXPECT_EQ(m->GetBufferLen(), 40);
  }
  EXPECT_TRUE(HasLine("len_ms%AQE_LOW_INTERVAL_TIMER==0 && len_ms>=0"));
  EXPECT_EQ(m->UpdateBufferLen(-40), 0);
  EXPECT_EQ(m->GetBufferLen(), 0);
}

// A trim on the playback side between a consumer's GetData and its advance
// takes none of the audio handed out, and the stored duration stays equal
// to the audio left in the store.
TEST_F(BufferModuleTest, TrimBetweenGetDataAndAdvanceTakesNothingTwice) {
  BufferPtr m = MakeBuffer();
  ASSERT_EQ(m->OnInputData(Block(30, 0.0f).Get(), 30), 0);
  BlockPtr handed;
  ASSERT_EQ(m->GetData(handed, 20), 0);  // consumer: 20 of the 30 ms

  // Playback: 80 more ms arrive, 90 stored, one 10 ms trim.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(m->OnInputData(Block(10, 1000.0f + 160.0f * i).Get(), 10), 0);
  EXPECT_EQ(m->GetBufferLen(), 80);

  std::vector<float> seen = Unread<float>(handed.Get());
  handed->AdvanceReadPtr(static_cast<unsigned long>(handed->GetLeftLength()));  // the consumer's advance
  int drained = 0;
  BlockPtr out;
  while (m->GetData(out, 10) == 0) {
    std::vector<float> s = Unread<float>(out.Get());
    seen.insert(seen.end(), s.begin(), s.end());
    drained += 10;
  }
  EXPECT_EQ(drained, 80);
  EXPECT_EQ(m->GetBufferLen(), 0);
  // A sample handed out twice would be merged by the set and make it smaller. The values expected
  // are 0 to 319 and 1000 to 2279; 320 to 479 were trimmed.
  std::set<float> unique(seen.begin(), seen.end());
  EXPECT_EQ(unique.size(), seen.size());
  // The 20 ms handed out, then the trimmed 10 ms are gone, then the rest in order.
  ASSERT_EQ(seen.size(), 100u * kPerMs);
  EXPECT_EQ(seen[319], 319.0f);
  EXPECT_EQ(seen[320], 1000.0f);
}

TEST_F(BufferModuleTest, SavingOffEmptiesAndStoresNothing) {
  BufferPtr m = MakeBuffer();
  ASSERT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 20), 0);
  EXPECT_EQ(m->EnableSaveData(0), 1);
  EXPECT_EQ(m->GetBufferLen(), 0);
  EXPECT_EQ(m->GetBlockCount(), 0u);
  // With saving off the block is accepted with 0 and dropped, so the caller sees no error.
  EXPECT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 20), 0);
  EXPECT_EQ(m->GetBufferLen(), 0);
  m->EnableSaveData(1);
  EXPECT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 20), 0);
  EXPECT_EQ(m->GetBufferLen(), 20);
  EXPECT_EQ(m->Clear(), 0);
  EXPECT_EQ(m->GetBufferLen(), 0);
}

TEST_F(BufferModuleTest, RefusedBlocks) {
  BufferPtr m = MakeBuffer();
  EXPECT_EQ(m->OnInputData(nullptr, 10), TNDAE_AQE_ERR_NULL_POINTER);
  // 25 breaks the 10 ms step; the next call keeps the step but names 10 ms for a block of 20.
  EXPECT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 25), TNDAE_AQE_ERR_INTERVAL);
  EXPECT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 10), TNDAE_AQE_ERR_FAILED);
  EXPECT_TRUE(HasLine("Error, Wrong lens!"));
  m->Stop();
  EXPECT_EQ(m->OnInputData(Block(10, 0.0f).Get(), 10), TNDAE_AQE_ERR_FAILED);
  EXPECT_TRUE(HasLine("OnInputData Error! result = 20001"));
  EXPECT_EQ(m->GetBufferLen(), 0);
}

TEST_F(BufferModuleTest, ParametersAndBufferLenInfo) {
  BufferPtr m = MakeBuffer();
  ASSERT_EQ(m->OnInputData(Block(20, 0.0f).Get(), 20), 0);
  void* p = nullptr;
  ASSERT_EQ(m->GetPara(INFO_BUFFER_LEN, p), 0);
  EXPECT_EQ(*static_cast<int32_t*>(p), 20);
  EXPECT_EQ(m->GetPara(INFO_SNR, p), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(m->SetPara(STATUS, nullptr), TNDAE_AQE_ERR_NULL_POINTER);
  EXPECT_EQ(m->GetSupportSampRate(), 16000);
  m->ParaTrace();
  EXPECT_TRUE(HasLine("AQE:  ParaTrace: CBuffer_Para: m_status=1 m_place=0 m_sampRate=16000 m_bufferLen=20"));
}

// Playback stores and trims while the capture side takes and advances:
// every sample is handed out at most once, in order.
TEST_F(BufferModuleTest, ConcurrentStoreAndTakeHandOutEachSampleOnce) {
  BufferPtr m = MakeBuffer();
  constexpr int kBlocks = 400;
  std::atomic<bool> done{false};
  std::vector<float> taken;
  std::thread capture([&] {
    BlockPtr out;
    // Once the producer is done, less than 20 ms may remain, which a 20 ms take could not fetch;
    // the second condition ends the loop then instead of spinning.
    while (!done.load() || m->GetBufferLen() >= 20) {
      if (m->GetData(out, 20) != 0) {
        std::this_thread::yield();
        continue;
      }
      std::vector<float> s = Unread<float>(out.Get());
      taken.insert(taken.end(), s.begin(), s.end());
      out->AdvanceReadPtr(static_cast<unsigned long>(out->GetLeftLength()));
    }
  });
  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(m->OnInputData(Block(30, 480.0f * i).Get(), 30), 0);
  done.store(true);
  capture.join();
  // taken is written by the capture thread alone and read after join, so it needs no lock.
  // Strictly rising values rule out repeats and wrong order but allow the gaps left by trimmed or
  // dropped blocks.
  for (size_t i = 1; i < taken.size(); ++i) ASSERT_LT(taken[i - 1], taken[i]) << i;
  // Whatever is left is exactly what the stored duration says.
  int left = 0;
  BlockPtr out;
  while (m->GetData(out, 10) == 0) left += 10;
  EXPECT_EQ(m->GetBufferLen(), 0);
  EXPECT_EQ(m->GetBlockCount(), 0u);
  EXPECT_LE(left, 80);
}

}  // namespace
