/*
 * Exercises CBaseModule through a small subclass that serves both as the module under test and as
 * the successor that records what it is sent. Blocks are built with known samples, pushed through
 * linking, forwarding, resampling and type conversion, and then checked by their bytes, their read
 * and write offsets and the returned codes. Links have to be made before a block can be forwarded,
 * and forwarding also needs the module started. Reference counts are checked as well, since a link
 * keeps its successor alive. Refusals are tested as closely as successes: several cases verify
 * that a refused call leaves the block or the link as it was.
 */
#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/common/i_info_collector.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/codec/tnd_resample.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::ReadOffset;
using aqe_test::Unread;
using aqe_test::WriteOffset;

// A successor that records what reaches it.
class RecordingModule : public CBaseModule {
 public:
  explicit RecordingModule(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~RecordingModule() override {
    // The flag belongs to the test and must outlive the module, whose last count may be dropped in
    // the middle of a call.
    if (m_destroyed) *m_destroyed = true;
  }
  int OnInputData(CTndAeMediaBlock* block, int len_ms) override {
    // Only the address is kept here, for identity checks; the block may be gone when the test
    // looks at it. Content, format and properties are therefore copied, and copied before onInput
    // runs, so a callback that alters the block does not change the record.
    received.push_back(block);
    bytes.push_back(Unread<unsigned char>(block));
    formats.push_back(block->m_WaveFormat);
    properties.push_back(*block->GetProperty());
    if (onInput) onInput(block);
    (void)len_ms;
    // This reads a member after onInput has returned, so the module must survive a callback that
    // unlinks it.
    return result;
  }
  using CBaseModule::OnInputData;
  // Exposes the base class's converter so that a test can tell by its address whether it was
  // reused or rebuilt.
  CtndResample* Converter() const { return m_resampler.get(); }

  std::vector<CTndAeMediaBlock*> received;
  std::vector<std::vector<unsigned char>> bytes;
  std::vector<TNDWAVEFORMAT> formats;
  std::vector<TNDAEAudioProperty> properties;
  std::function<void(CTndAeMediaBlock*)> onInput;
  int result = 0;

 private:
  bool* m_destroyed;
};

// Holds the test's own count on a module.
template <class T = RecordingModule, class... Args>
CCmComAutoPtr<T> Make(Args... args) {
  // A new module starts without a count and the smart pointer adds the first, so referNum is 1
  // while nothing links to it. Arguments are passed by value.
  return CCmComAutoPtr<T>(new T(args...));
}

// Neighbouring samples differ by one, so a lost, repeated or shifted sample shows up in a
// comparison. Ramp(160) runs from -100 to 59.
std::vector<short> Ramp(size_t n, short start = -100) {
  std::vector<short> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<short>(start + static_cast<short>(i));
  return v;
}

class BaseModuleTest : public AqeTest {};

TEST_F(BaseModuleTest, DurationsOtherThan10To30AreRefusedEverywhere) {
  auto m = Make();
  auto next = Make();
  m->Connect(next.Get());
  // The module is linked and started so that the refusals below can only come from the duration; a
  // stopped module would answer 20001 instead.
  m->Start();
  // 480 samples at 16000 Hz are 30 ms, enough for the longest accepted duration.
  TndAeBlockRef src(MakeBlock(16000, Ramp(480)));
  TndAeBlockRef dst(new CTndAeMediaBlock(12000));
  struct Hook : ITndMediaProcess {
    int OnMediaData(int, unsigned char*, int, TNDWAVEFORMAT) override { return 0; }
  } hook;
  for (int ms : {10, 20, 30}) {
    // The qualified call is needed to reach the base version, because RecordingModule overrides
    // this overload.
    EXPECT_EQ(m->CBaseModule::OnInputData(src.get(), ms), 0) << ms;
    EXPECT_EQ(m->CBaseModule::OnInputData(src.get(), ms, src.get(), ms), 0) << ms;
    EXPECT_EQ(m->OutputProcessData(&hook, src.get(), ms), 0) << ms;
  }
  // Each bound is hit on its own: 5, 15 and 25 are not multiples of 10, while 0, -10 and 40 are
  // multiples that fall outside 10 to 30.
  for (int ms : {0, 5, 15, 25, 40, -10}) {
    const long before = cm_assertion_report_count();
    EXPECT_EQ(m->SendToNext(src.get(), ms), 20003) << ms;
    EXPECT_EQ(m->ResampleEx(src.get(), dst.get(), ms), 20003) << ms;
    EXPECT_EQ(m->OutputProcessData(&hook, src.get(), ms), 20003) << ms;
    EXPECT_EQ(m->CBaseModule::OnInputData(src.get(), ms), 20003) << ms;
    // The first pair is valid here, which proves that the second duration is checked too.
    EXPECT_EQ(m->CBaseModule::OnInputData(src.get(), 10, src.get(), ms), 20003) << ms;
    // Each of the five refused calls must report exactly one assertion.
    EXPECT_EQ(cm_assertion_report_count(), before + 5) << ms;
  }
  // The accepted OnInputData calls above also left the successor empty: the base versions do not
  // forward a block by themselves.
  EXPECT_TRUE(next->received.empty());
  EXPECT_TRUE(HasLine("AudioEngine/src/aqe/TndAeBaseModule:"));
  EXPECT_TRUE(HasLine("Assert failed: len_ms%AQE_LOW_INTERVAL_TIMER==0 && len_ms>=AQE_LOW_INTERVAL_TIMER && "
                      "len_ms<=AQE_MAX_INTERVAL_TIMER"));
  EXPECT_EQ(m->CBaseModule::OnInputData(nullptr, 10), 20002);
  EXPECT_EQ(m->CBaseModule::OnInputData(src.get(), 10, nullptr, 10), 20002);
}

TEST_F(BaseModuleTest, LinksFollowTheirRules) {
  auto m = Make();
  auto a = Make();
  auto b = Make();
  EXPECT_EQ(m->Connect(nullptr), 20002);
  EXPECT_EQ(m->Connect(a.Get()), 0);
  EXPECT_EQ(a->referNum.load(), 2);  // the test's and the link's
  // There is one main slot, and a second Connect is refused rather than replacing the link.
  EXPECT_EQ(m->Connect(b.Get()), 20001);
  EXPECT_EQ(m->GetNextModule(), a.Get());
  m->Start();
  EXPECT_EQ(m->UnConnect(a.Get()), 20001);  // started: kept
  EXPECT_EQ(m->GetNextModule(), a.Get());
  m->Stop();
  EXPECT_EQ(m->UnConnect(b.Get()), 20001);  // not the held one
  EXPECT_EQ(m->UnConnect(a.Get()), 0);
  EXPECT_EQ(m->IsConnected(), 0);
  // Back to the test's own count: undoing the link released the one it had taken.
  EXPECT_EQ(a->referNum.load(), 1);
  EXPECT_EQ(m->UnConnect(a.Get()), 20001);  // not connected

  // Both successors: the second argument is the main one.
  EXPECT_EQ(m->Connect(a.Get(), b.Get()), 0);
  EXPECT_EQ(m->GetNextModule(), b.Get());
  EXPECT_EQ(m->GetExtraNextModule(), a.Get());
  // The pair must be given in the order used to connect it; swapped arguments are refused and both
  // links stay.
  EXPECT_EQ(m->UnConnect(b.Get(), a.Get()), 20001);
  EXPECT_EQ(m->UnConnect(a.Get(), b.Get()), 0);
  EXPECT_EQ(m->GetExtraNextModule(), nullptr);

  // The buffer pair and the single buffer.
  EXPECT_EQ(m->ConnectBuffer(a.Get(), nullptr), 20002);
  EXPECT_EQ(m->ConnectBuffer(a.Get(), b.Get()), 0);
  EXPECT_EQ(m->ConnectBuffer(a.Get(), b.Get()), 20001);
  m->Start();
  EXPECT_EQ(m->UnConnectBuffer(a.Get(), b.Get()), 20001);
  // The single buffer is a slot of its own: it can be filled while the module runs and while the
  // same module is already part of the buffer pair.
  EXPECT_EQ(m->ConnectSingleBuffer(a.Get()), 0);
  EXPECT_EQ(m->UnConnectSingleBuffer(b.Get()), 20001);
  EXPECT_EQ(m->UnConnectSingleBuffer(a.Get()), 0);  // allowed while started
  EXPECT_EQ(m->GetSingleBuffer(), nullptr);
  EXPECT_EQ(m->UnConnectSingleBuffer(a.Get()), 0);  // already undone
  // With the slot empty the argument no longer matters, whereas the same call with b was refused
  // while a was held.
  EXPECT_EQ(m->UnConnectSingleBuffer(b.Get()), 0);
  m->Stop();
  EXPECT_EQ(m->UnConnectBuffer(b.Get(), a.Get()), 20001);
  EXPECT_EQ(m->UnConnectBuffer(a.Get(), b.Get()), 0);
  // Both counts are back to 1, so no refused or repeated call above took or dropped a count of its
  // own.
  EXPECT_EQ(a->referNum.load(), 1);
  EXPECT_EQ(b->referNum.load(), 1);
}

TEST_F(BaseModuleTest, SendToNextGivesTheMainSuccessorTheBlockAndTheExtraOneACopy) {
  auto m = Make();
  auto extra = Make();
  auto main = Make();
  ASSERT_EQ(m->Connect(extra.Get(), main.Get()), 0);
  TndAeBlockRef block(MakeBlock(16000, Ramp(160)));
  // 160 samples are 320 bytes, and 20 of them read leave 300. That is less than a full 10 ms, yet
  // SendToNext still passes the block on.
  block->AdvanceReadPtr(20);  // part already read: the copy carries the unread part only
  // Distinct values make the property comparison below fail if the copy were left with its initial
  // ones.
  block->GetProperty()->dwEnerge = -1234.5f;
  block->GetProperty()->nEchoIndicator = 7;

  EXPECT_EQ(m->SendToNext(block.get(), 10), 20001);  // stopped: nobody runs
  EXPECT_TRUE(main->received.empty());
  EXPECT_TRUE(extra->received.empty());

  m->Start();
  // Two different results show which branch's code comes back.
  main->result = 11;
  extra->result = 22;
  EXPECT_EQ(m->SendToNext(block.get(), 10), 22);  // the extra branch's result wins
  ASSERT_EQ(main->received.size(), 1u);
  ASSERT_EQ(extra->received.size(), 1u);
  EXPECT_EQ(main->received[0], block.get());
  // The extra branch must get its own block, so that work done in place on one branch cannot reach
  // the other.
  EXPECT_NE(extra->received[0], block.get());
  EXPECT_EQ(extra->bytes[0], Unread<unsigned char>(block.get()));
  EXPECT_EQ(extra->bytes[0].size(), 300u);
  EXPECT_EQ(std::memcmp(&extra->formats[0], &block->m_WaveFormat, sizeof(TNDWAVEFORMAT)), 0);
  EXPECT_EQ(std::memcmp(&extra->properties[0], block->GetProperty(), sizeof(TNDAEAudioProperty)), 0);
  EXPECT_EQ(ReadOffset(block.get()), 20u);  // the source is not consumed

  // Main successor only: its result.
  auto m2 = Make();
  // main is now linked from two modules at once; a successor does not refuse a second predecessor.
  m2->Connect(main.Get());
  m2->Start();
  EXPECT_EQ(m2->SendToNext(block.get(), 10), 11);
  EXPECT_EQ(m2->SendToNext(nullptr, 10), 20002);
}

// The main successor may hand the block to another thread's chain that
// works on it in place (a buffer's far end): the extra branch's copy is
// taken before, and holds what was sent.
TEST_F(BaseModuleTest, TheExtraCopyIsTakenBeforeTheMainSuccessorSeesTheBlock) {
  auto m = Make();
  auto extra = Make();
  auto main = Make();
  ASSERT_EQ(m->Connect(extra.Get(), main.Get()), 0);
  m->Start();
  TndAeBlockRef block(MakeBlock(16000, Ramp(160)));
  // Saved before sending, because the callback below wipes the block itself. A copy taken after
  // the main successor had run would hold zeros.
  const std::vector<unsigned char> sent = Unread<unsigned char>(block.get());
  main->onInput = [](CTndAeMediaBlock* b) {
    std::memset(b->GetReadPtr(), 0, static_cast<size_t>(b->GetLeftLength()));
  };
  m->SendToNext(block.get(), 10);
  ASSERT_EQ(extra->received.size(), 1u);
  EXPECT_EQ(extra->bytes[0], sent);
}

TEST_F(BaseModuleTest, ASuccessorUnlinkedInsideItsOwnInputLivesUntilSendToNextReturns) {
  bool destroyed = false;
  auto m = Make();
  // No smart pointer is used here: a count held by the test would keep the module alive and hide
  // what is being tested.
  CBaseModule* raw = new RecordingModule(&destroyed);
  auto* next = static_cast<RecordingModule*>(raw);
  ASSERT_EQ(m->Connect(next), 0);  // the link is its only count
  // Both start at values that fail the checks below, so a callback that never runs cannot pass
  // unnoticed.
  int countInside = -1;
  bool destroyedInside = true;
  next->onInput = [&](CTndAeMediaBlock*) {
    // Stop has to come first, since UnConnect is refused while the module is started.
    m->Stop();
    EXPECT_EQ(m->UnConnect(next), 0);
    countInside = next->referNum.load();
    destroyedInside = destroyed;
  };
  m->Start();
  TndAeBlockRef block(MakeBlock(16000, Ramp(160)));
  EXPECT_EQ(m->SendToNext(block.get(), 10), 0);
  EXPECT_EQ(countInside, 1);  // the call's own count
  EXPECT_FALSE(destroyedInside);
  // The module is deleted by now, so next and raw must not be used after SendToNext returns.
  EXPECT_TRUE(destroyed);
}

TEST_F(BaseModuleTest, ResampleExConvertsAndKeepsTheConverterWhileTheRatesStay) {
  auto m = Make();  // works at 16000 Hz
  TndAeBlockRef src(MakeBlock(48000, Ramp(2 * 960)));  // two 20 ms blocks
  TndAeBlockRef dst(new CTndAeMediaBlock(12000));
  // 20 ms are 960 samples, or 1920 bytes, at 48000 Hz and become 320 samples, or 640 bytes, at
  // 16000 Hz. The source advances by exactly that much, leaving the second block for the next
  // call.
  ASSERT_EQ(m->ResampleEx(src.get(), dst.get(), 20), 0);
  EXPECT_EQ(ReadOffset(src.get()), 1920u);
  EXPECT_EQ(dst->GetLeftLength(), 640);
  EXPECT_EQ(dst->m_WaveFormat.nSamplesPerSec, 16000u);
  EXPECT_EQ(dst->m_WaveFormat.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(dst->m_WaveFormat.nBlockAlign, 2);
  CtndResample* first = m->Converter();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getInputSampRate(), 48000);
  EXPECT_EQ(first->getOutputSampRate(), 16000);

  ASSERT_EQ(m->ResampleEx(src.get(), dst.get(), 20), 0);
  EXPECT_EQ(m->Converter(), first);  // reused
  // Output is appended after what dst already holds: 640 bytes more with each 20 ms, so 1920 after
  // the third call.
  EXPECT_EQ(dst->GetLeftLength(), 1280);

  TndAeBlockRef src32(MakeBlock(32000, Ramp(640)));
  ASSERT_EQ(m->ResampleEx(src32.get(), dst.get(), 20), 0);
  EXPECT_EQ(m->Converter()->getInputSampRate(), 32000);  // rebuilt for the new pair
  EXPECT_EQ(dst->GetLeftLength(), 1920);

  // The converted block matches a converter run on its own.
  CtndResample reference(48000, 16000);
  std::vector<short> in = Ramp(2 * 960), out(2 * 320);
  // The reference gets the same two 960-sample pieces in the same order, so state carried from one
  // call to the next would match as well.
  reference.resample(in.data(), 960, out.data(), 320);
  reference.resample(in.data() + 960, 960, out.data() + 320, 320);
  std::vector<short> got = Unread<short>(dst.get());
  // dst holds 960 samples, but the last 320 came from the 32000 Hz block and are not part of this
  // comparison.
  got.resize(640);
  EXPECT_EQ(got, out);

  EXPECT_EQ(m->ResampleEx(nullptr, dst.get(), 20), 20002);
  // A null destination has its own code, unlike a null source.
  EXPECT_EQ(m->ResampleEx(src.get(), nullptr, 20), 20044);
}

TEST_F(BaseModuleTest, ResampleRefusesWithoutMovingAnything) {
  auto m = Make();
  struct Case {
    const char* what;
    int width;
    size_t samples;
    int inRate;
    unsigned dstRoom;  // destination bytes free
  } cases[] = {
      {"width 1", 1, 320, 16000, 12000},
      {"width 3", 3, 320, 16000, 12000},
      {"short source", 2, 319, 16000, 12000},
      {"input rate 0", 2, 320, 0, 12000},
      {"no room", 2, 320, 16000, 959},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TndAeBlockRef src(MakeBlock(16000, std::vector<unsigned char>(c.samples * static_cast<size_t>(c.width), 1)));
    // MakeBlock has tagged the block with width 1, the size of its element type, so the width of
    // the case is set afterwards over the same bytes.
    aqe_test::SetFormat(src.get(), 16000, c.width);
    TndAeBlockRef dst(new CTndAeMediaBlock(12000));
    // Moving the write pointer uses up the destination until only dstRoom bytes are free.
    dst->AdvanceWritePtr(12000 - c.dstRoom);
    const size_t dstWrite = WriteOffset(dst.get());
    EXPECT_EQ(m->Resample(src.get(), static_cast<TNDAE_SAMPLE_RATE>(c.inRate), dst.get(),
                          static_cast<TNDAE_SAMPLE_RATE>(48000), 20),
              20045);
    // The checks must come before the first conversion step: a refused call leaves both the read
    // and the write position alone.
    EXPECT_EQ(ReadOffset(src.get()), 0u);
    EXPECT_EQ(WriteOffset(dst.get()), dstWrite);
  }
  // Float samples convert in place of 16-bit ones.
  TndAeBlockRef fsrc(MakeBlock(16000, std::vector<float>(160, 1000.0f)));
  TndAeBlockRef fdst(new CTndAeMediaBlock(12000));
  EXPECT_EQ(m->Resample(fsrc.get(), static_cast<TNDAE_SAMPLE_RATE>(16000), fdst.get(),
                        static_cast<TNDAE_SAMPLE_RATE>(48000), 10),
            0);
  EXPECT_EQ(fdst->GetLeftLength(), 480 * 4);
}

TEST_F(BaseModuleTest, ChangeDataTypeRoundTripsExactlyWithPartAlreadyRead) {
  auto m = Make();
  std::vector<short> samples = Ramp(320, -160);  // -160 .. 159, negatives included
  samples[0] = -3;
  samples[1] = 32767;
  samples[2] = -32768;
  TndAeBlockRef b(MakeBlock(16000, samples));
  // 320 bytes are 160 samples. The read position has to stay on the same sample, so it doubles to
  // 640 as samples grow from two bytes to four, and halves again on the way back.
  b->AdvanceReadPtr(320);
  ASSERT_EQ(m->ChangeDataType(b.get(), AE_FLOAT_32_TYPE), 0);
  EXPECT_EQ(WriteOffset(b.get()), 1280u);
  EXPECT_EQ(ReadOffset(b.get()), 640u);
  EXPECT_EQ(b->m_WaveFormat.nBlockAlign, 4);
  EXPECT_EQ(b->m_WaveFormat.wBitsPerSample, 32);
  EXPECT_EQ(b->m_WaveFormat.nAvgBytesPerSec, 64000u);
  EXPECT_EQ(b->GetProperty()->dataType, AE_FLOAT_32_TYPE);
  float first;
  std::memcpy(&first, b->GetBeginPtr(), sizeof first);
  EXPECT_EQ(first, -3.0f);  // the exact value
  EXPECT_EQ(m->ChangeDataType(b.get(), AE_FLOAT_32_TYPE), 0);  // already float: nothing
  EXPECT_EQ(WriteOffset(b.get()), 1280u);

  ASSERT_EQ(m->ChangeDataType(b.get(), AE_SHORT_16_TYPE), 0);
  EXPECT_EQ(WriteOffset(b.get()), 640u);
  EXPECT_EQ(ReadOffset(b.get()), 320u);
  EXPECT_EQ(b->m_WaveFormat.nBlockAlign, 2);
  EXPECT_EQ(b->m_WaveFormat.nAvgBytesPerSec, 32000u);
  std::vector<short> back(320);
  // Reading from the start of the block, not from the read pointer, checks that the part already
  // read was converted too.
  std::memcpy(back.data(), b->GetBeginPtr(), 640);
  // An exact match is possible because a float represents each 16-bit integer without rounding.
  EXPECT_EQ(back, samples);
}

TEST_F(BaseModuleTest, ChangeDataTypeClipsTruncatesAndRefuses) {
  auto m = Make();
  TndAeBlockRef f(MakeBlock(16000, std::vector<float>{40000.0f, -40000.0f, -2.7f, 2.7f, NAN, 32767.0f}));
  ASSERT_EQ(m->ChangeDataType(f.get(), AE_SHORT_16_TYPE), 0);
  // Values beyond the range are clipped, fractions are cut toward zero (-2.7 gives -2, not -3),
  // and NaN becomes 0.
  EXPECT_EQ(Unread<short>(f.get()), (std::vector<short>{32767, -32768, -2, 2, 0, 32767}));

  // Each edge at every position of an eight-sample group and of the tail
  // after the groups.
  const std::vector<std::pair<float, short>> edges = {
      {NAN, 0},           {-NAN, 0},           {INFINITY, 32767},  {-INFINITY, -32768}, {32767.0f, 32767},
      {32767.9f, 32767},  {32768.0f, 32767},   {1e9f, 32767},      {-32768.0f, -32768}, {-32768.9f, -32768},
      {-32769.0f, -32768}, {-1e9f, -32768},    {-0.0f, 0},         {0.99f, 0},          {-0.99f, 0},
      {1.0f, 1},          {-1.0f, -1},         {12345.67f, 12345}, {-12345.67f, -12345}, {32766.5f, 32766}};
  // The filler moves the 20 edges along by one each time, which also changes the length of the
  // tail. With shift 3 there are 23 samples, two groups and a tail of seven; with shift 4 there
  // are 24 and no tail.
  for (size_t shift = 0; shift < 9; ++shift) {
    std::vector<float> in(shift, 7.5f);
    std::vector<short> want(shift, 7);
    for (const auto& [x, s] : edges) {
      in.push_back(x);
      want.push_back(s);
    }
    TndAeBlockRef e(MakeBlock(16000, in));
    ASSERT_EQ(m->ChangeDataType(e.get(), AE_SHORT_16_TYPE), 0);
    EXPECT_EQ(Unread<short>(e.get()), want) << "shifted by " << shift;
  }

  // 16 to 32 needs as much write space again as the block holds.
  TndAeBlockRef full(MakeBlock(16000, Ramp(3200), 12000));  // 6400 bytes, 5600 free
  EXPECT_EQ(m->ChangeDataType(full.get(), AE_FLOAT_32_TYPE), 20001);
  // The refusal must come before the first sample is widened: write position, type and samples are
  // all as before.
  EXPECT_EQ(WriteOffset(full.get()), 6400u);
  EXPECT_EQ(full->GetProperty()->dataType, AE_SHORT_16_TYPE);
  EXPECT_EQ(Unread<short>(full.get()), Ramp(3200));

  TndAeBlockRef fresh(new CTndAeMediaBlock(100));  // type 0: no pair
  EXPECT_EQ(m->ChangeDataType(fresh.get(), AE_FLOAT_32_TYPE), 20001);
  // A null block gets the same code as an unsupported pair of types here, not the 20002 that many
  // other calls return.
  EXPECT_EQ(m->ChangeDataType(nullptr, AE_FLOAT_32_TYPE), 20001);
}

TEST_F(BaseModuleTest, CopyMediaBlockNeedsRoomForTheWholeContent) {
  auto m = Make();
  TndAeBlockRef src(MakeBlock(16000, Ramp(100)));
  TndAeBlockRef dst(new CTndAeMediaBlock(12000));
  dst->AdvanceWritePtr(12000 - 199);  // one byte short of 200
  EXPECT_EQ(m->CopyMediaBlock(dst.get(), src.get()), 20001);
  EXPECT_EQ(dst->GetWriteSpace(), 199u);
  // The format is not copied either when the samples do not fit, so the destination is not left
  // describing content it lacks.
  EXPECT_EQ(dst->m_WaveFormat.nSamplesPerSec, 0u);
  TndAeBlockRef roomy(new CTndAeMediaBlock(12000));
  EXPECT_EQ(m->CopyMediaBlock(roomy.get(), src.get()), 0);
  EXPECT_EQ(Unread<short>(roomy.get()), Ramp(100));
  EXPECT_EQ(roomy->m_WaveFormat.nSamplesPerSec, 16000u);
  EXPECT_EQ(m->CopyMediaBlock(roomy.get(), nullptr), 20002);
  EXPECT_EQ(m->CopyMediaBlock(nullptr, src.get()), 20002);
  EXPECT_EQ(m->CopyMediaBlockInfo(nullptr, src.get()), 20002);
}

TEST_F(BaseModuleTest, UnitsOfBlocks) {
  auto m = Make();
  TndAeBlockRef b(MakeBlock(16000, Ramp(480)));  // 960 bytes
  EXPECT_EQ(m->GetSampRate(b.get()), 16000);
  EXPECT_EQ(m->GetBytesPerSamp(b.get()), 2);
  EXPECT_EQ(m->ChangeMsLenToSamples(b.get(), 20), 320u);
  EXPECT_EQ(m->ChangeMsLenToBytes(b.get(), 30), 960u);
  // Time is worked back from the content: 960 bytes at width 2 are 480 samples, and 16 samples
  // make a millisecond.
  EXPECT_EQ(m->GetMeidiaBlockTime(b.get()), 30);
  EXPECT_EQ(m->DecideResample(b.get()), 0);
  b->m_WaveFormat.nSamplesPerSec = 44100;
  EXPECT_EQ(m->ChangeMsLenToBytes(b.get(), 10), 882u);  // 441 samples, then the width
  // The answer depends on the module's own rate, which is 16000 here, so 44100 needs conversion
  // and 16000 above did not.
  EXPECT_EQ(m->DecideResample(b.get()), 1);
  b->m_WaveFormat.nBlockAlign = 0;
  // With a zero sample width there is nothing to divide by, and the time comes back as 0.
  EXPECT_EQ(m->GetMeidiaBlockTime(b.get()), 0);
  // A null block yields a usable rate here, while the next calls return an error code in place of
  // the length, so callers must tell the two apart by value.
  EXPECT_EQ(m->GetSampRate(nullptr), 48000);
  EXPECT_EQ(m->GetBytesPerSamp(nullptr), 20002);
  EXPECT_EQ(m->ChangeMsLenToSamples(nullptr, 10), 20002u);
  EXPECT_EQ(m->ChangeMsLenToBytes(b.get(), 15), 20003u);
  EXPECT_NE(m->DecideResample(nullptr), 0);
}

TEST_F(BaseModuleTest, HooksAndCollector) {
  auto m = Make();
  struct Hook : ITndMediaProcess {
    int OnMediaData(int channel, unsigned char* data, int length, TNDWAVEFORMAT format) override {
      calls++;
      lastChannel = channel;
      lastData = data;
      lastLength = length;
      lastRate = format.nSamplesPerSec;
      // This value must not surface: OutputProcessData below still returns 0, so a hook's result
      // is not passed on.
      return 99;
    }
    int calls = 0, lastChannel = 0, lastLength = 0;
    unsigned char* lastData = nullptr;
    uint32_t lastRate = 0;
  } in, out;
  // When setting, 1 selects the input hook and 0 the output hook; other values such as 2 are
  // refused.
  EXPECT_EQ(m->SetTndMediaProc(&in, 2), 20001);
  EXPECT_EQ(m->SetTndMediaProc(nullptr, 1), 20002);
  EXPECT_EQ(m->SetTndMediaProc(&in, 1), 0);
  EXPECT_EQ(m->SetTndMediaProc(&out, 0), 0);
  EXPECT_EQ(m->RmvTndMediaProc(&in, 2), 20001);  // 2 addresses the output hook
  EXPECT_EQ(m->RmvTndMediaProc(&out, 2), 0);
  EXPECT_EQ(m->GetProcessOut(), nullptr);
  EXPECT_EQ(m->GetProcessIn(), &in);
  EXPECT_EQ(m->RmvTndMediaProc(&out, 0), 0);  // empty slot

  m->SetChannelID(4);
  TndAeBlockRef b(MakeBlock(16000, Ramp(200)));
  b->AdvanceReadPtr(40);
  EXPECT_EQ(m->OutputProcessData(&in, b.get(), 10), 0);
  EXPECT_EQ(in.calls, 1);
  EXPECT_EQ(in.lastChannel, 4);
  // The hook gets the block's own memory at the read position, not a copy, and the block is not
  // consumed by the call.
  EXPECT_EQ(in.lastData, b->GetReadPtr());
  EXPECT_EQ(in.lastLength, 320);
  EXPECT_EQ(in.lastRate, 16000u);
  EXPECT_EQ(ReadOffset(b.get()), 40u);
  EXPECT_EQ(m->OutputProcessData(&in, b.get(), 20), 20046);  // 360 unread, 640 needed
  // The length is checked before the hook is called, so it never sees a partial block.
  EXPECT_EQ(in.calls, 1);
  // The hooks are locals declared after m and so are destroyed before it; clearing both slots
  // leaves no dangling pointer.
  m->RmvTndMediaProcAll();
  EXPECT_EQ(m->GetProcessIn(), nullptr);

  aqe_test::NullCollector c1, c2;
  EXPECT_EQ(m->RmvInfoCollect(&c1), 0);  // none held
  EXPECT_EQ(m->SetInfoCollect(nullptr), 20002);
  EXPECT_EQ(m->SetInfoCollect(&c1), 0);
  // One collector is held at a time, and it must be removed before another can be set.
  EXPECT_EQ(m->SetInfoCollect(&c2), 20001);
  EXPECT_EQ(m->RmvInfoCollect(&c2), 20001);
  EXPECT_EQ(m->GetInfoCollect(), &c1);
  EXPECT_EQ(m->RmvInfoCollect(&c1), 0);
  EXPECT_EQ(m->GetInfoCollect(), nullptr);

  ModuleInfoShared shared{8, 65535}, other{8, 1};
  m->SetModuleInfoShared(nullptr);
  EXPECT_EQ(m->GetModuleInfoShared(), nullptr);
  m->SetModuleInfoShared(&shared);
  // Removing an object that is not the held one changes nothing, and there is no return code to
  // tell.
  m->RmvModuleInfoShared(&other);
  EXPECT_EQ(m->GetModuleInfoShared(), &shared);
  m->RmvModuleInfoShared(&shared);
  EXPECT_EQ(m->GetModuleInfoShared(), nullptr);
}

TEST_F(BaseModuleTest, DefaultParametersAndRecords) {
  auto m = Make();
  void* out = nullptr;
  // GetPara redirects the caller's pointer to the value instead of filling a buffer, and the test
  // does not free what it gets.
  EXPECT_EQ(m->GetPara(SAMPLERATE, out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(out), 16000);
  int32_t rate = 48000, level = 3;
  EXPECT_EQ(m->SetPara(SAMPLERATE, &rate), 0);
  EXPECT_EQ(m->GetSupportSampRate(), 48000);
  EXPECT_EQ(m->SetPara(LEVEL, &level), 0);  // ignored by the plain object
  EXPECT_EQ(m->SetPara(STATUS, nullptr), 20002);
  EXPECT_EQ(m->SetPara(INFO_SNR, nullptr), 20002);
  // InitPara discards the 48000 set above and restores the default rate.
  EXPECT_EQ(m->InitPara(), 0);
  EXPECT_EQ(m->GetSupportSampRate(), 16000);
  EXPECT_EQ(m->SetWriteDebugInfo(1), 0);

  TNDWAVEFORMAT wf{};
  EXPECT_EQ(m->SetWaveFormat(&wf, 20, 1, 1, 16000, 32000, 2, 16), 0);
  const unsigned char wfBytes[] = {0x14, 0, 0, 0, 0x01, 0, 0x01, 0, 0x80, 0x3e, 0, 0,
                                   0x00, 0x7d, 0, 0, 0x02, 0, 0x10, 0};
  // Comparing raw bytes pins the order, width and packing of the fields, which a comparison of
  // single members would not notice.
  EXPECT_EQ(std::memcmp(&wf, wfBytes, sizeof wfBytes), 0);
  EXPECT_EQ(m->SetWaveFormat(nullptr, 0, 0, 0, 0, 0, 0, 0), 20002);

  TNDAEAudioProperty p{};
  EXPECT_EQ(m->SetProperty(&p, 148, -10000.0f, 1, 0.0f, 0, -10000.0f, -10000.0f, 0, 1, AE_FLOAT_32_TYPE, 0, 5,
                           0.0f, 0.0f),
            0);
  // size, -10000.0f, bZero 1 at 8, bCapture 1 at 29, dataType 32 at 32, EchoIndicator 5 at 40.
  const unsigned char head[] = {0x94, 0, 0, 0, 0x00, 0x40, 0x1c, 0xc6, 0x01};
  EXPECT_EQ(std::memcmp(&p, head, sizeof head), 0);
  const auto* raw = reinterpret_cast<const unsigned char*>(&p);
  // Fixed offsets catch a shift in the middle of the structure that the comparison of its first
  // nine bytes would miss.
  EXPECT_EQ(raw[29], 1);
  EXPECT_EQ(raw[32], 32);
  EXPECT_EQ(raw[40], 5);
  EXPECT_EQ(m->SetProperty(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, AE_SHORT_16_TYPE, 0, 0, 0, 0), 20002);
}

}  // namespace
