/*
 * Drives the CTNDAE_AQE audio pipeline through gtest, from loading and linking its modules to
 * block flow, levels, registrations and threaded use. The fixture gives a test a new pipeline
 * whose modules come from CountingFactory, so the g_ variables record what was built, destroyed
 * and offered to the head of a chain. A test normally calls Initial, then StartWork, then sends
 * tone blocks with Play and Capture or through a mixer timer, and reads what arrived from
 * receivers that keep a summary of the block. SetUp resets the g_ variables because they outlive a
 * single test, and TearDown stops the pipeline before unloading it, as unloading is refused while
 * it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tests/speech_fixture.h"
#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/aqe/tnd_ae_aec_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_analog_agc_decide.h"
#include "audio/AudioEngine/aqe/tnd_ae_aqe.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_digital_agc_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_nr_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_prepare_aec_data.h"
#include "audio/AudioEngine/aqe/tnd_ae_signal_analysis_module.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/i_unified_timer.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using Collector = aqe_test::NullCollector;
using aqe_test::Unread;

// A block of `ms` of a 1 kHz tone of amplitude 10000 in 16-bit samples.
CTndAeMediaBlock* ToneBlock(int rate, int ms) {
  // The division is done on whole numbers first, so the length is exact for rates that are whole
  // kHz: 16000 and 10 ms give 16 * 10 = 160 samples. The block is returned with one reference,
  // which the callers hand to a TndAeBlockRef.
  std::vector<short> s(static_cast<size_t>(rate / 1000 * ms));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<short>(10000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate));
  // A length of 0 ms ends here: the block gets a valid rate and sample width but no samples, so a
  // test can offer the pipeline an empty block that is otherwise well formed.
  if (s.empty()) {
    auto* b = new CTndAeMediaBlock(12000);
    aqe_test::SetFormat(b, rate, 2);
    return b;
  }
  return MakeBlock<short>(rate, s);
}

// What a receiver saw of one block.
struct Seen {
  int rate;
  int width;
  // The direction mark in the property record as it arrived: 1 on the capture chain, 0 on the
  // playback chain.
  int capture;
  // Unread samples, not bytes.
  size_t samples;
  // Level from the property record, in hundredths of a dB.
  float energy;
};

// Copies plain values out, so a Seen stays usable after the block is released. The sample count is
// the unread bytes divided by the sample width, 320 / 2 = 160 for 10 ms at 16 kHz; the lower bound
// of 1 avoids a division by zero when a block has no width set.
Seen SeenOf(CTndAeMediaBlock* b) {
  return Seen{static_cast<int>(b->m_WaveFormat.nSamplesPerSec), b->m_WaveFormat.nBlockAlign, b->GetProperty()->bCapture,
              static_cast<size_t>(b->GetLeftLength()) / std::max<size_t>(1, b->m_WaveFormat.nBlockAlign),
              b->GetProperty()->dwEnerge};
}

// End of the capture chain. A block is recorded before the answer is given, so it shows up in
// `seen` even when a test sets `result` to a non-zero code to play a refusing receiver.
struct CaptureReceiver : ICaptureReceiver {
  int OnCaptureData(int, CTndAeMediaBlock* b) override {
    seen.push_back(SeenOf(b));
    return result;
  }
  std::vector<Seen> seen;
  int result = 0;
};

// Counterpart of CaptureReceiver for the end of the playback chain, with the same
// record-then-answer order.
struct PlaybackReceiver : IPlaybackReceiver {
  int OnPlaybackData(CTndAeMediaBlock* b) override {
    seen.push_back(SeenOf(b));
    return result;
  }
  std::vector<Seen> seen;
  int result = 0;
};

// A timer that counts ticks and remembers its interval.
struct CountingTimer : IUnifiedTimer {
  int OnUnifiedTimer() override {
    ++ticks;
    return 0;
  }
  int SetTimerInterval(unsigned long ms) override {
    interval = ms;
    return 0;
  }
  int ticks = 0;
  // Stays 0 until the pipeline announces an interval, which lets a test tell "not told yet" from
  // any real interval.
  unsigned long interval = 0;
};

// The voice mixer: each tick mixes one 16 kHz tone block of its interval
// and hands it to the pipeline inside the call.
struct FakeMixer : IUnifiedTimer {
  int OnUnifiedTimer() override {
    ++ticks;
    // The reference is dropped when the tick ends, so nothing behind OnPlaybackData may rely on
    // the mixer to keep the block alive. An interval of 20 makes a block of 320 samples.
    TndAeBlockRef block(ToneBlock(16000, static_cast<int>(interval)));
    // The pipeline's answer is kept here and not returned, so a refusal further down the chain
    // does not show in the result of the tick itself.
    results.push_back(aqe->OnPlaybackData(block.get()));
    return 0;
  }
  int SetTimerInterval(unsigned long ms) override {
    interval = ms;
    return 0;
  }
  // Borrowed from the fixture, which sets it in SetUp; it must be set before the first tick.
  CTNDAE_AQE* aqe = nullptr;
  unsigned long interval = 10;
  int ticks = 0;
  std::vector<int> results;
};

using CaptureStatus = aqe_test::FakeCaptureStatus;
using PlayStatus = aqe_test::FakePlayStatus;

// Does no processing. The tests use it for its identity: they compare its address with what a
// module reports as attached.
struct Hook : ITndMediaProcess {
  int OnMediaData(int, unsigned char*, int, TNDWAVEFORMAT) override { return 0; }
};

// Module construction seen through the factory seam: the built-in classes,
// counted, and a first-module probe that records the property record of
// every block it is offered.
std::vector<std::pair<int, int>> g_built;
// Goes up once per destroyed Counted module, so 12 after an unload shows that the whole loaded set
// was freed.
std::atomic<int> g_destroyed{0};
// Copies of the records as they stood on entry to a chain. The vector has no lock, so it may be
// filled from one thread at a time.
std::vector<TNDAEAudioProperty> g_probed;
std::atomic<bool> g_probing{true};  // off while threads feed both chains
// A module type the factory refuses to build; -1 stands for no refusal.
int g_missingType = -1;

// Inherits the constructors of the wrapped class, so it can replace it anywhere. Counting works on
// deletion through a base pointer because the destructor overrides a virtual one.
template <class M>
struct Counted : M {
  using M::M;
  ~Counted() override { ++g_destroyed; }
};

struct Probe : Counted<CSignalAnalysis_Module> {
  using Counted::Counted;
  // The record is copied before the base class handles the block, since the tests want its state
  // at entry and not what the analysis writes into it. The using-declaration below keeps the
  // base's other OnInputData overloads visible, which this override would otherwise hide.
  int OnInputData(CTndAeMediaBlock* block, int len_ms) override {
    if (g_probing) g_probed.push_back(*block->GetProperty());
    return CSignalAnalysis_Module::OnInputData(block, len_ms);
  }
  using CSignalAnalysis_Module::OnInputData;
};

// Builds a module on the heap and gives it up to the pipeline, which destroys it on unload. A null
// answer makes the load fail.
CBaseModule* CountingFactory(ModuleType type, PlaceType place) {
  // Checked before the call is recorded, so a type refused this way leaves no trace in g_built. An
  // unknown type such as 8 is recorded first and gets null from the default branch, which is why
  // the graph test ends with 13 entries for 12 modules.
  if (type == g_missingType) return nullptr;
  g_built.emplace_back(type, place);
  switch (type) {
    case SA_MODULE:
      // Only the heads of the two chains get a probe, so an accepted block adds exactly one entry
      // to g_probed and one Play plus one Capture add two.
      if (place == PRE_PROC_BEFORE_AEC || place == POST_PROC_BEFORE_AEC) return new Probe(place);
      return new Counted<CSignalAnalysis_Module>(place);
    case NR_MODULE:
      return new Counted<CNR_Module>(place);
    case AEC_MODULE:
      return new Counted<CAEC_Module>(place);
    case DAGC_MODULE:
      return new Counted<CDigitalAGC_Module>(place);
    case AAGC_MODULE:
      return new Counted<CAnalogAGCDecide>(place);
    case BUFFER_MODULE:
      return new Counted<CBuffer_Module>(place);
    case PREPARE_AEC_MODULE:
      return new Counted<CPrepareAECData>(place);
    default:
      return nullptr;
  }
}

// The type and place pairs in the order the pipeline must load them. Plain int pairs allow a
// direct comparison with g_built; the test for a missing module also walks this list to find the
// modules that remain.
const std::vector<std::pair<int, int>> kTableOrder = {
    {SA_MODULE, POST_PROC_BEFORE_AEC},     {DAGC_MODULE, POST_PROC_BEFORE_AEC},
    {BUFFER_MODULE, POST_PROC_BEFORE_AEC}, {SA_MODULE, PRE_PROC_BEFORE_AEC},
    {AAGC_MODULE, PRE_PROC_AFTER_AEC},     {BUFFER_MODULE, PRE_PROC_BEFORE_AEC},
    {PREPARE_AEC_MODULE, BEFORE_AEC},      {AEC_MODULE, IN_AEC},
    {SA_MODULE, POST_PROC_AFTER_AEC},      {NR_MODULE, PRE_PROC_AFTER_AEC},
    {DAGC_MODULE, PRE_PROC_AFTER_AEC},     {SA_MODULE, PRE_PROC_AFTER_AEC},
};

// The pipeline is declared before the receivers, so by member order alone it would be destroyed
// after them. TearDown therefore stops and releases it while the mixer, receivers and collector it
// may point to still exist.
class AqePipelineTest : public AqeTest {
 protected:
  void SetUp() override {
    AqeTest::SetUp();
    g_built.clear();
    g_destroyed = 0;
    g_probed.clear();
    g_probing = true;
    g_missingType = -1;
    aqe = std::make_unique<CTNDAE_AQE>();
    // Must come before Initial, since that is when the modules are built.
    aqe->SetModuleFactoryForTesting(&CountingFactory);
    mixer.aqe = aqe.get();
  }
  void TearDown() override {
    // A test may already have destroyed the pipeline itself, in which case there is nothing to
    // stop or unload.
    if (aqe) {
      if (aqe->IsStarted()) aqe->StopWork();
      aqe->Unload();
      aqe.reset();
    }
    AqeTest::TearDown();
  }

  // Gives null when the table holds no module of that type at that place.
  CBaseModule* M(ModuleType t, PlaceType p) { return aqe->Get_Module(t, p); }
  // Gives null if the buffer is not loaded, and its callers use the result directly, so call it
  // only on a loaded pipeline. The same holds for Aec().
  CBuffer_Module* FarEnd() { return dynamic_cast<CBuffer_Module*>(M(BUFFER_MODULE, POST_PROC_BEFORE_AEC)); }
  CAEC_Module* Aec() { return dynamic_cast<CAEC_Module*>(M(AEC_MODULE, IN_AEC)); }
  // GetModulePara answers with a pointer to the value, which is read at once. If it sets no
  // pointer, the odd value -12345 makes the caller's comparison fail instead of dereferencing
  // null.
  int32_t IntPara(ModuleType t, ParaType p, PlaceType pl) {
    void* v = nullptr;
    EXPECT_EQ(aqe->GetModulePara(t, p, pl, v), 0);
    return v ? *static_cast<int32_t*>(v) : -12345;
  }
  // The status is stored as one signed char, so it needs its own reader; IntPara would read four
  // bytes where one is meant.
  signed char Status(ModuleType t, PlaceType pl) {
    void* v = nullptr;
    EXPECT_EQ(aqe->GetModulePara(t, STATUS, pl, v), 0);
    return v ? *static_cast<signed char*>(v) : -1;
  }
  // Sends one tone block into the playback chain and passes on the pipeline's own answer. The
  // local reference is released on return, as in Capture below.
  int Play(int ms, int rate = 16000) {
    TndAeBlockRef b(ToneBlock(rate, ms));
    return aqe->OnPlaybackData(b.get());
  }
  int Capture(int ms, int rate = 16000) {
    TndAeBlockRef b(ToneBlock(rate, ms));
    return aqe->OnCaptureData(0, b.get());
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void StartLinked() {
    ASSERT_EQ(aqe->Initial(), 0);
    ASSERT_EQ(aqe->StartWork(), 0);
  }

  std::unique_ptr<CTNDAE_AQE> aqe;
  FakeMixer mixer;
  CaptureReceiver record;
  PlaybackReceiver speaker;
  // The gain decision's thread reports to it until TearDown stops the
  // pipeline, also when a test ends early.
  Collector collector;
};

// Module graph.

TEST_F(AqePipelineTest, InitialLoadsTwelveModulesInTableOrderAndMakesTheEightLinks) {
  ASSERT_EQ(aqe->Initial(), 0);
  EXPECT_EQ(g_built, kTableOrder);
  EXPECT_EQ(aqe->GetModuleCount(), 12u);
  EXPECT_TRUE(aqe->IsLinked());

  CBaseModule* saPostBefore = M(SA_MODULE, POST_PROC_BEFORE_AEC);
  CBaseModule* dagcPostBefore = M(DAGC_MODULE, POST_PROC_BEFORE_AEC);
  CBaseModule* bufPostBefore = M(BUFFER_MODULE, POST_PROC_BEFORE_AEC);
  CBaseModule* saPostAfter = M(SA_MODULE, POST_PROC_AFTER_AEC);
  CBaseModule* saPreBefore = M(SA_MODULE, PRE_PROC_BEFORE_AEC);
  CBaseModule* aec = M(AEC_MODULE, IN_AEC);
  CBaseModule* nr = M(NR_MODULE, PRE_PROC_AFTER_AEC);
  CBaseModule* aagc = M(AAGC_MODULE, PRE_PROC_AFTER_AEC);
  CBaseModule* dagcPreAfter = M(DAGC_MODULE, PRE_PROC_AFTER_AEC);
  CBaseModule* saPreAfter = M(SA_MODULE, PRE_PROC_AFTER_AEC);
  // The expected outgoing links of one module. A null entry is checked too, so a link that should
  // not exist fails the test just like a missing one.
  struct Link {
    CBaseModule* from;
    CBaseModule* next;
    CBaseModule* extra;
    CBaseModule* single;
  };
  // Playback runs from the analysis to the gain stage, which feeds both the far-end buffer and the
  // output analysis. Capture runs from the analysis through echo canceller, noise reduction,
  // analog gain decision and digital gain to the last analysis. The echo canceller also holds the
  // far-end buffer, the point where the two chains meet. The last two rows belong to neither
  // chain.
  const Link links[] = {
      {saPostBefore, dagcPostBefore, nullptr, nullptr},
      {dagcPostBefore, bufPostBefore, saPostAfter, nullptr},
      {bufPostBefore, nullptr, nullptr, nullptr},
      {saPostAfter, nullptr, nullptr, nullptr},
      {saPreBefore, aec, nullptr, nullptr},
      {aec, nr, nullptr, bufPostBefore},
      {nr, aagc, nullptr, nullptr},
      {aagc, dagcPreAfter, nullptr, nullptr},
      {dagcPreAfter, saPreAfter, nullptr, nullptr},
      {saPreAfter, nullptr, nullptr, nullptr},
      {M(PREPARE_AEC_MODULE, BEFORE_AEC), nullptr, nullptr, nullptr},
      {M(BUFFER_MODULE, PRE_PROC_BEFORE_AEC), nullptr, nullptr, nullptr},
  };
  for (const Link& l : links) {
    ASSERT_NE(l.from, nullptr);
    EXPECT_EQ(l.from->GetNextModule(), l.next);
    EXPECT_EQ(l.from->GetExtraNextModule(), l.extra);
    EXPECT_EQ(l.from->GetSingleBuffer(), l.single);
  }
  // Addresses are compared, not contents: both modules must point at the pipeline's one shared
  // record, so that what one writes the other can read.
  EXPECT_EQ(aagc->GetModuleInfoShared(), &aqe->GetInfoShared());
  EXPECT_EQ(aec->GetModuleInfoShared(), &aqe->GetInfoShared());
  EXPECT_EQ(aqe->GetInfoShared().reserved, 8);
  EXPECT_EQ(aqe->GetInfoShared().micVolume, 65535);

  // A second load or link changes nothing; an unknown type loads nothing.
  EXPECT_EQ(aqe->LoadAllBasicModules(), 0);
  EXPECT_EQ(aqe->LinkModulesInAQE(), 0);
  EXPECT_EQ(aqe->LoadOneModule(static_cast<ModuleType>(8), POST_PROC_BEFORE_AEC), 20006);
  EXPECT_EQ(g_built.size(), 13u);  // the factory was asked for type 8 and had nothing
  EXPECT_EQ(aqe->GetModuleCount(), 12u);
  EXPECT_EQ(M(SA_MODULE, POST_PROC_BEFORE_AEC), saPostBefore);
  EXPECT_EQ(saPostBefore->GetNextModule(), dagcPostBefore);
  EXPECT_EQ(static_cast<int>(dagcPostBefore->referNum.load()), 2);  // table entry and one link
}

TEST_F(AqePipelineTest, UnknownTypeFromTheBuiltInClassesIsRefused) {
  CTNDAE_AQE plain;
  EXPECT_EQ(plain.LoadOneModule(static_cast<ModuleType>(8), POST_PROC_BEFORE_AEC), 20006);
  // AQE_MODULE at IN_AQE addresses the pipeline itself in SetModulePara and GetModulePara, but it
  // is not a module that can be loaded.
  EXPECT_EQ(plain.LoadOneModule(AQE_MODULE, IN_AQE), 20006);
  EXPECT_EQ(plain.GetModuleCount(), 0u);
  EXPECT_TRUE(HasLine("[AE AQE] LoadOneModule() Failed!  moduOptType = 8"));
}

TEST_F(AqePipelineTest, OneModuleMissingLinksNothing) {
  ASSERT_EQ(aqe->LoadAllBasicModules(), 0);
  // Takes one module out of the middle of the capture chain, leaving the playback chain complete.
  ASSERT_EQ(aqe->UnloadOneModule(NR_MODULE, PRE_PROC_AFTER_AEC), 0);
  EXPECT_EQ(aqe->GetModuleCount(), 11u);
  EXPECT_EQ(aqe->LinkModulesInAQE(), 20015);
  EXPECT_FALSE(aqe->IsLinked());
  // Linking is all or nothing: even the playback modules, none of which is missing, must have
  // stayed without links.
  for (const auto& [type, place] : kTableOrder) {
    CBaseModule* m = M(static_cast<ModuleType>(type), static_cast<PlaceType>(place));
    // The removed noise reduction is still in the list and yields null here.
    if (m == nullptr) continue;
    EXPECT_EQ(m->GetNextModule(), nullptr);
    EXPECT_EQ(m->GetExtraNextModule(), nullptr);
    EXPECT_EQ(m->GetSingleBuffer(), nullptr);
  }
  EXPECT_EQ(aqe->StartWork(), 20022);
}

TEST_F(AqePipelineTest, InitialAnswersTheCodeOfTheFailedStep) {
  // Must be set before Initial, because the factory reads it while the modules load.
  g_missingType = AAGC_MODULE;
  EXPECT_EQ(aqe->Initial(), 20008);
  EXPECT_EQ(aqe->GetModuleCount(), 11u);  // what loaded stays
  EXPECT_FALSE(aqe->IsLinked());
  // The same missing module gives a different code at each step: 20008 from the load inside
  // Initial, 20009 when it is initialised alone and 20011 when the whole set is. A caller can thus
  // tell which step failed.
  EXPECT_EQ(aqe->InitialOneModule(AAGC_MODULE, PRE_PROC_AFTER_AEC), 20009);
  EXPECT_EQ(aqe->InitialBasicModulesDefault(), 20011);
}

TEST_F(AqePipelineTest, DefaultsAfterInitial) {
  ASSERT_EQ(aqe->Initial(), 0);
  // The stages ahead of the echo canceller on the playback side start switched off, while those
  // behind it on the capture side start switched on.
  EXPECT_EQ(Status(DAGC_MODULE, POST_PROC_BEFORE_AEC), 0);
  EXPECT_EQ(Status(SA_MODULE, POST_PROC_BEFORE_AEC), 0);
  EXPECT_EQ(Status(DAGC_MODULE, PRE_PROC_AFTER_AEC), 1);
  EXPECT_EQ(Status(SA_MODULE, PRE_PROC_AFTER_AEC), 1);
  EXPECT_EQ(IntPara(SA_MODULE, SAMPLERATE, POST_PROC_AFTER_AEC), 48000);
  EXPECT_EQ(IntPara(SA_MODULE, SAMPLERATE, PRE_PROC_BEFORE_AEC), 16000);
  // The stand-in echo canceller's parameters.
  EXPECT_EQ(IntPara(AEC_MODULE, SUBLEVEL, IN_AEC), 2);
  EXPECT_EQ(IntPara(AEC_MODULE, CAPTURE_DELAY, IN_AEC), 0);
  EXPECT_EQ(IntPara(AEC_MODULE, PLAYBACK_DELAY, IN_AEC), 0);
  EXPECT_EQ(IntPara(AEC_MODULE, INTERVALTIME, IN_AEC), 10);
  EXPECT_EQ(IntPara(AEC_MODULE, LEVEL, IN_AEC), 2);
  EXPECT_EQ(IntPara(AEC_MODULE, PLACE, IN_AEC), IN_AEC);
  EXPECT_EQ(IntPara(AAGC_MODULE, PLACE, PRE_PROC_AFTER_AEC), PRE_PROC_AFTER_AEC);
  auto* aagc = dynamic_cast<CAnalogAGCDecide*>(M(AAGC_MODULE, PRE_PROC_AFTER_AEC));
  ASSERT_NE(aagc, nullptr);
  // The same value the shared record holds as microphone volume after Initial.
  EXPECT_EQ(aagc->GetMicroVolume(), 65535);
  EXPECT_EQ(aagc->GetAdjustedMicroVolume(), 65535);
}

// Parameters.

TEST_F(AqePipelineTest, PipelineParametersRouteToTheirModules) {
  ASSERT_EQ(aqe->Initial(), 0);
  struct Case {
    ParaType para;
    int32_t value;
    int result;
    PlaceType place;  // where the rate lands
    int32_t stored;
  };
  // The first row is the special one: a microphone rate of 96000 is accepted with 0 but stored as
  // 48000, so a caller has to read the rate back to learn what is in force. The other rows are
  // stored as given, each in the analysis module at the place named in the row.
  const Case cases[] = {
      {MIC_IN_SAMPRATE, 96000, 0, PRE_PROC_BEFORE_AEC, 48000},  {MIC_IN_SAMPRATE, 48000, 0, PRE_PROC_BEFORE_AEC, 48000},
      {MIC_IN_SAMPRATE, 32000, 0, PRE_PROC_BEFORE_AEC, 32000},  {NET_IN_SAMPRATE, 8000, 0, POST_PROC_BEFORE_AEC, 8000},
      {SPK_OUT_SAMPRATE, 44100, 0, POST_PROC_AFTER_AEC, 44100}, {NET_OUT_SAMPRATE, 32000, 0, PRE_PROC_AFTER_AEC, 32000},
  };
  for (const Case& c : cases) {
    int32_t v = c.value;
    EXPECT_EQ(aqe->SetModulePara(AQE_MODULE, c.para, IN_AQE, &v), c.result) << c.para << " " << c.value;
    // Read once from the analysis module and once through the pipeline's own parameter, so the two
    // views cannot drift apart.
    EXPECT_EQ(IntPara(SA_MODULE, SAMPLERATE, c.place), c.stored) << c.para << " " << c.value;
    EXPECT_EQ(IntPara(AQE_MODULE, c.para, IN_AQE), c.stored) << c.para;
  }

  // Intervals: 10, 20, 30 taken; the rest refused, keeping the last.
  const std::pair<int32_t, int> intervals[] = {{20, 0},      {0, 20001}, {15, 20001}, {40, 20001},
                                               {-10, 20001}, {30, 0},    {10, 0},     {25, 20001}};
  // Starts at the interval in force after Initial. Through the list, 20 is taken, then 0, 15, 40
  // and -10 leave it at 20; 30 and 10 are taken, and 25 leaves it at 10.
  int32_t expected = 10;
  for (const auto& [ms, result] : intervals) {
    int32_t v = ms;
    EXPECT_EQ(aqe->SetModulePara(AQE_MODULE, INTERVALTIME, IN_AQE, &v), result) << ms;
    if (result == 0) expected = ms;
    EXPECT_EQ(IntPara(AQE_MODULE, INTERVALTIME, IN_AQE), expected) << ms;
  }

  int32_t v = 1;
  EXPECT_EQ(aqe->SetModulePara(AQE_MODULE, STATUS, IN_AQE, &v), 20013);
  EXPECT_EQ(aqe->SetModulePara(AQE_MODULE, CAPTURE_DELAY, IN_AQE, &v), 20013);
  // The pipeline answers to AQE_MODULE only together with IN_AQE. With another place the pair is
  // treated like any module that is not there, which gives 20009 and not the 20013 of an
  // unsupported parameter.
  EXPECT_EQ(aqe->SetModulePara(AQE_MODULE, INTERVALTIME, IN_AEC, &v), 20009);
  EXPECT_EQ(aqe->SetModulePara(NR_MODULE, LEVEL, POST_PROC_BEFORE_AEC, &v), 20009);
  // Points at a known variable, so a failing read that overwrote the caller's pointer would be
  // noticed below.
  void* out = &v;
  EXPECT_EQ(aqe->GetModulePara(AQE_MODULE, STATUS, IN_AQE, out), 20033);
  EXPECT_EQ(aqe->GetModulePara(NR_MODULE, LEVEL, POST_PROC_BEFORE_AEC, out), 20033);
  EXPECT_EQ(out, &v);  // left unchanged
  EXPECT_EQ(aqe->GetModuleInfo(NR_MODULE, INFO_SNR, POST_PROC_BEFORE_AEC, out), 20034);
  EXPECT_EQ(aqe->SetModuleInfo(NR_MODULE, INFO_SNR, POST_PROC_BEFORE_AEC, &v), 20001);
  EXPECT_EQ(aqe->SetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_AFTER_AEC, nullptr), 20002);
  EXPECT_TRUE(HasLine("Assert failed: NULL != lpValue"));
  EXPECT_EQ(aqe->SetAQEPara(INTERVALTIME, nullptr), 20002);
  EXPECT_EQ(aqe->SetModuleInfo(SA_MODULE, INFO_SNR, POST_PROC_AFTER_AEC, nullptr), 20002);
  EXPECT_EQ(CTNDAE_AQE::GetLocTime(), 20001);
}

TEST_F(AqePipelineTest, NoiseReductionLevelIsMirroredToTheEchoCanceller) {
  ASSERT_EQ(aqe->Initial(), 0);
  int32_t level = 5;
  EXPECT_EQ(aqe->SetModulePara(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC, &level), 0);
  EXPECT_EQ(IntPara(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC), 5);
  EXPECT_EQ(IntPara(AEC_MODULE, LEVEL, IN_AEC), 5);

  // Only the level is mirrored. Switching the noise reduction off must leave the echo canceller
  // on, or echo would come through whenever noise reduction is disabled.
  signed char off = 0;
  EXPECT_EQ(aqe->SetModulePara(NR_MODULE, STATUS, PRE_PROC_AFTER_AEC, &off), 0);
  EXPECT_EQ(Status(NR_MODULE, PRE_PROC_AFTER_AEC), 0);
  EXPECT_EQ(Status(AEC_MODULE, IN_AEC), 1);

  // The echo canceller's own level is not copied back.
  int32_t mode = 3;
  EXPECT_EQ(aqe->SetModulePara(AEC_MODULE, LEVEL, IN_AEC, &mode), 0);
  EXPECT_EQ(IntPara(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC), 5);

  // The mirror runs even when the noise reduction is missing.
  ASSERT_EQ(aqe->StartWork(), 0);
  ASSERT_EQ(aqe->StopWork(), 0);
  ASSERT_EQ(aqe->Unload(), 0);
  // With the echo canceller as the sole module, the call reports the missing noise reduction with
  // 20009 and still writes level 7 to the canceller. An error code here does not mean that nothing
  // changed.
  ASSERT_EQ(aqe->LoadOneModule(AEC_MODULE, IN_AEC), 0);
  level = 7;
  EXPECT_EQ(aqe->SetModulePara(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC, &level), 20009);
  EXPECT_EQ(IntPara(AEC_MODULE, LEVEL, IN_AEC), 7);
}

// Unloading.

TEST_F(AqePipelineTest, UnloadWhileStartedUndoesNothingAndAfterStopFreesAllTwelve) {
  StartLinked();
  // Taken before the refused unload so the links can be compared with the same pointers
  // afterwards.
  CBaseModule* aec = M(AEC_MODULE, IN_AEC);
  CBaseModule* farEnd = M(BUFFER_MODULE, POST_PROC_BEFORE_AEC);

  EXPECT_EQ(aqe->Unload(), 20016);
  EXPECT_TRUE(aqe->IsLinked());
  EXPECT_EQ(aqe->GetModuleCount(), 12u);
  EXPECT_EQ(aec->GetSingleBuffer(), farEnd);  // the far-end link is still there
  EXPECT_EQ(aec->GetNextModule(), M(NR_MODULE, PRE_PROC_AFTER_AEC));
  // The single steps behind Unload refuse on their own as well, each with its code, so calling
  // them directly cannot take the graph apart under running chains.
  EXPECT_EQ(aqe->UnloadAllBasicModules(), 20052);
  EXPECT_EQ(aqe->UnlinkModulesInAQE(), 20016);
  EXPECT_EQ(g_destroyed, 0);

  ASSERT_EQ(aqe->StopWork(), 0);
  EXPECT_EQ(aqe->Unload(), 0);
  EXPECT_FALSE(aqe->IsLinked());
  EXPECT_EQ(aqe->GetModuleCount(), 0u);
  EXPECT_EQ(g_destroyed, 12);
  // False, because there is no echo canceller left to receive the setting.
  EXPECT_FALSE(aqe->SetWriteDebugInfo(1));
  EXPECT_EQ(aqe->Unload(), 0);  // nothing left to do
}

TEST_F(AqePipelineTest, UnlinkAfterTheFarEndLinkWasUndoneGoesThrough) {
  ASSERT_EQ(aqe->Initial(), 0);
  CBaseModule* aec = M(AEC_MODULE, IN_AEC);
  // Cuts one link by hand first. Unlinking must then skip what is already gone and still undo the
  // rest, so that a half-cut graph can be unloaded.
  ASSERT_EQ(aec->UnConnectSingleBuffer(M(BUFFER_MODULE, POST_PROC_BEFORE_AEC)), 0);
  EXPECT_EQ(aqe->UnlinkModulesInAQE(), 0);
  EXPECT_FALSE(aqe->IsLinked());
  EXPECT_EQ(aec->GetNextModule(), nullptr);
  EXPECT_EQ(aqe->UnloadAllBasicModules(), 0);
  EXPECT_EQ(g_destroyed, 12);
}

TEST_F(AqePipelineTest, DestroyingWithoutUnloadFreesTheModules) {
  StartLinked();
  ASSERT_EQ(aqe->StopWork(), 0);
  // Runs the destructor on a stopped pipeline whose modules are still loaded and linked; TearDown
  // afterwards finds an empty pointer.
  aqe.reset();
  EXPECT_EQ(g_destroyed, 12);
}

// Start and stop.

TEST_F(AqePipelineTest, StartAndStopRules) {
  // Nothing is loaded yet, so there is nothing to start. The answer is the same 20022 that a
  // loaded but unlinked pipeline gives.
  EXPECT_EQ(aqe->StartWork(), 20022);
  EXPECT_EQ(aqe->StopWork(), 20036);
  ASSERT_EQ(aqe->Initial(), 0);
  CountingTimer capture;
  aqe->AddCaptureTimer(&capture);
  aqe->AddPlaybackTimer(&mixer);
  int32_t ms = 20;
  ASSERT_EQ(aqe->SetModulePara(AQE_MODULE, INTERVALTIME, IN_AQE, &ms), 0);
  EXPECT_EQ(capture.interval, 0u);  // only the next start tells the timers
  ASSERT_EQ(aqe->StartWork(), 0);
  EXPECT_EQ(capture.interval, 20u);
  EXPECT_EQ(mixer.interval, 20u);
  EXPECT_TRUE(M(NR_MODULE, PRE_PROC_AFTER_AEC)->IsStarted());
  // The data preparation has no links to other modules, so this shows that starting goes over the
  // module table and not along the chains.
  EXPECT_TRUE(M(PREPARE_AEC_MODULE, BEFORE_AEC)->IsStarted());
  EXPECT_EQ(aqe->StartWork(), 20023);
  ASSERT_EQ(aqe->StopWork(), 0);
  EXPECT_FALSE(M(NR_MODULE, PRE_PROC_AFTER_AEC)->IsStarted());
  EXPECT_EQ(aqe->StopWork(), 20036);
}

TEST_F(AqePipelineTest, RegisteredObjectsReachTheModulesWhileStarted) {
  ASSERT_EQ(aqe->Initial(), 0);
  CaptureStatus cs;
  PlayStatus ps;
  ASSERT_EQ(aqe->SetSinkCaptureStatus(&cs), 0);
  ASSERT_EQ(aqe->SetSinkPlaybackStatus(&ps), 0);
  auto* prepare = dynamic_cast<CPrepareAECData*>(M(PREPARE_AEC_MODULE, BEFORE_AEC));
  ASSERT_NE(prepare, nullptr);
  // Registering on an initialised pipeline passes the object on to the modules at once; no start
  // is needed.
  EXPECT_EQ(Aec()->GetCaptureStatus(), &cs);
  EXPECT_EQ(Aec()->GetPlaybackStatus(), &ps);

  ASSERT_EQ(aqe->StartWork(), 0);
  ASSERT_EQ(aqe->StopWork(), 0);
  // Stopping takes them back from the modules; the pipeline keeps them.
  EXPECT_EQ(Aec()->GetCaptureStatus(), nullptr);
  EXPECT_EQ(Aec()->GetPlaybackStatus(), nullptr);
  EXPECT_EQ(prepare->RmvCaptureStatus(&cs), 0);
  EXPECT_EQ(aqe->SetSinkCaptureStatus(&cs), 0);  // the same one again
  CaptureStatus other;
  // The refusal shows that the pipeline still holds the first object although its modules have let
  // go of it.
  EXPECT_EQ(aqe->SetSinkCaptureStatus(&other), 20005);

  // A new start hands the kept objects out again, so the caller need not register them after each
  // stop.
  ASSERT_EQ(aqe->StartWork(), 0);
  EXPECT_EQ(Aec()->GetCaptureStatus(), &cs);
  EXPECT_EQ(Aec()->GetPlaybackStatus(), &ps);
  // The data preparation holds them too: a different one is refused.
  EXPECT_EQ(prepare->SetCaptureStatus(&other), 20001);
  EXPECT_EQ(prepare->SetPlaybackStatus(&ps), 0);

  EXPECT_EQ(aqe->RemoveSinkCaptureStatus(&cs), 0);
  EXPECT_EQ(Aec()->GetCaptureStatus(), nullptr);
  // Accepting a different object proves that the removal reached this module too and freed its
  // place.
  EXPECT_EQ(prepare->SetCaptureStatus(&other), 0);
}

// Blocks.

TEST_F(AqePipelineTest, OnlyBlocksOf10To30MsEnterTheChains) {
  StartLinked();
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  const std::pair<int, bool> lengths[] = {{10, true},  {20, true},  {30, true}, {0, false},
                                          {15, false}, {25, false}, {40, false}};
  for (const auto& [ms, passes] : lengths) {
    g_probed.clear();
    speaker.seen.clear();
    record.seen.clear();
    // A refused length answers 20031 on the playback side and 20032 on the capture side, so the
    // two entries stay distinguishable in a log.
    EXPECT_EQ(Play(ms), passes ? 0 : 20031) << ms;
    EXPECT_EQ(Capture(ms), passes ? 0 : 20032) << ms;
    // Zero means the refusal happens in the pipeline, before the first module is offered the
    // block.
    EXPECT_EQ(g_probed.size(), passes ? 2u : 0u) << ms;
    ASSERT_EQ(speaker.seen.size(), passes ? 1u : 0u) << ms;
    ASSERT_EQ(record.seen.size(), passes ? 1u : 0u) << ms;
    if (passes) {
      // Input is 16 kHz but playback leaves at 48 kHz, so 10 ms become 480 samples. Capture stays
      // at 16 kHz and gives 160.
      EXPECT_EQ(speaker.seen[0].samples, static_cast<size_t>(48 * ms)) << ms;
      EXPECT_EQ(record.seen[0].samples, static_cast<size_t>(16 * ms)) << ms;
    }
  }
}

// A chain is entered at the first module the table holds now: none once
// it is unloaded, the new one once it is loaded again.
TEST_F(AqePipelineTest, BlocksEnterTheFirstModuleTheTableHoldsNow) {
  StartLinked();
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(g_probed.size(), 2u);
  // Unlike the unload of the whole set, removing a single module is accepted while the pipeline
  // runs.
  ASSERT_EQ(aqe->UnloadOneModule(SA_MODULE, POST_PROC_BEFORE_AEC), 0);
  EXPECT_EQ(Play(10), 20031);
  EXPECT_EQ(g_probed.size(), 2u);
  // The capture chain has its own first module and goes on working while playback has none.
  EXPECT_EQ(Capture(10), 0);
  EXPECT_EQ(g_probed.size(), 3u);
  ASSERT_EQ(aqe->LoadOneModule(SA_MODULE, POST_PROC_BEFORE_AEC), 0);
  EXPECT_EQ(Play(10), 20001);  // the new module is offered it and, not started, refuses
  EXPECT_EQ(g_probed.size(), 4u);
  // Only the two blocks sent before the unload arrived; neither refused one got through.
  EXPECT_EQ(speaker.seen.size(), 2u);
}

TEST_F(AqePipelineTest, BlocksAreRefusedUntouchedBeforeStart) {
  ASSERT_EQ(aqe->Initial(), 0);
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  TndAeBlockRef b(ToneBlock(16000, 10));
  // The pipeline marks blocks with 0 or 1, so a leftover 7 shows that the record was not touched.
  b->GetProperty()->bCapture = 7;
  EXPECT_EQ(aqe->OnCaptureData(0, b.get()), 20032);
  EXPECT_EQ(aqe->OnPlaybackData(b.get()), 20031);
  EXPECT_EQ(b->GetProperty()->bCapture, 7);
  // 160 samples of two bytes, all still unread.
  EXPECT_EQ(b->GetLeftLength(), 320);
  EXPECT_EQ(b->AddRef(), 2);  // the pipeline kept no reference
  // Gives back the reference taken only to read the count in the check before.
  b->Release();
  EXPECT_TRUE(g_probed.empty());
  // The counters go up on entry, so refused blocks are counted as well.
  EXPECT_EQ(aqe->GetCaptureCount(), 1);
  EXPECT_EQ(aqe->GetPlaybackCount(), 1);
  EXPECT_EQ(aqe->OnCaptureData(0, nullptr), 20002);
  EXPECT_EQ(aqe->OnPlaybackData(nullptr), 20002);
  EXPECT_TRUE(HasLine("Assert failed: NULL != pDataBlock"));
}

TEST_F(AqePipelineTest, BlocksEnterWithAResetAndMarkedPropertyRecord) {
  StartLinked();
  for (bool capture : {true, false}) {
    g_probed.clear();
    TndAeBlockRef b(ToneBlock(16000, 10));
    TNDAEAudioProperty* p = b->GetProperty();
    // Fills the record with values that differ from what the pipeline should write, so a field it
    // forgets to reset shows up.
    p->dwSize = 1;
    p->dwEnerge = 5.0f;
    p->bZero = 1;
    p->bVAD = 1;
    // The opposite of the expected mark, so a mark that is merely left alone fails the check.
    p->bCapture = capture ? 0 : 1;
    p->nEchoPresent = 3;
    p->fGainFloorDb = 2.0f;
    EXPECT_EQ(capture ? aqe->OnCaptureData(0, b.get()) : aqe->OnPlaybackData(b.get()), 0);
    ASSERT_EQ(g_probed.size(), 1u);
    const TNDAEAudioProperty& seen = g_probed[0];
    EXPECT_EQ(seen.bCapture, capture ? 1 : 0);
    EXPECT_EQ(seen.dwSize, 148u);
    EXPECT_EQ(seen.dataType, AE_SHORT_16_TYPE);
    EXPECT_EQ(seen.dwEnerge, 0.0f);
    EXPECT_EQ(seen.bZero, 0);
    EXPECT_EQ(seen.bVAD, 0);
    EXPECT_EQ(seen.nEchoPresent, 0);
    EXPECT_EQ(seen.fGainFloorDb, 0.0f);
  }
}

TEST_F(AqePipelineTest, DetailedLinesFollowTheEngineTraceLevel) {
  StartLinked();
  EXPECT_EQ(Capture(10), 0);
  EXPECT_FALSE(HasLine("OnCaptureData() % Begin!"));
  g_AETraceLevel = 200;
  EXPECT_EQ(Capture(10), 0);
  EXPECT_EQ(Play(20), 0);
  // The count is 2 because the capture made before the level was raised was counted, though it
  // wrote no detailed line.
  EXPECT_TRUE(HasLine("[AE AQE] OnCaptureData() % Begin!  m_count_capt = 2, Last Time = 20 ms"));
  EXPECT_TRUE(HasLine("[AE AQE] OnPlaybackData() Input Data Para, dwSize = 20"));
  // 20 ms at 16 samples per ms and two bytes per sample: 20 * 16 * 2 = 640.
  EXPECT_TRUE(HasLine("Data Len = 640"));
  EXPECT_TRUE(HasLine("[AE AQE] OnPlaybackData() End.    Success! len_ms = 20"));
  ASSERT_EQ(aqe->StopWork(), 0);
  EXPECT_EQ(aqe->Unload(), 0);
  EXPECT_TRUE(HasLine("After Unlink  referNum = "));
}

TEST_F(AqePipelineTest, InitPropertyWritesTheFourteenLeadingFields) {
  TNDAEAudioProperty p;
  // A fill that makes unwritten bytes recognisable, both in the padding and behind the leading
  // fields.
  std::memset(&p, 0xAB, sizeof p);
  ASSERT_EQ(CTNDAE_AQE::InitProperty(&p), 0);
  // size 148, every leading field 0 except dataType 16 at offset 32; the
  // padding bytes of the leading part are left as they were.
  const unsigned char expected[52] = {
      0x94, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB, 0xAB, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB,
      0xAB, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB, 0xAB, 0x10, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  // Compares raw bytes, so a change in the order, size or alignment of the leading fields fails
  // here even if all the names stay the same.
  EXPECT_EQ(std::memcmp(&p, expected, sizeof expected), 0);
  const auto* rest = reinterpret_cast<const unsigned char*>(&p) + 52;
  // Everything from offset 52 on must keep its fill: callers cannot count on InitProperty to clear
  // the later fields. ASSERT ends the loop at the first wrong byte.
  for (size_t i = 0; i < sizeof p - 52; ++i) ASSERT_EQ(rest[i], 0xAB) << i;
  EXPECT_EQ(CTNDAE_AQE::InitProperty(nullptr), 20002);
  EXPECT_TRUE(HasLine("Assert failed: NULL != pProperty_set"));
}

TEST_F(AqePipelineTest, FirstCaptureAfterRegisteringTheRecordChannelEmptiesTheFarEnd) {
  StartLinked();
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  // Without a capture receiver the far end keeps nothing.
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);

  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(Play(20), 0);
  // The two blocks add up, 10 + 20 ms, as nothing has been captured to use them.
  EXPECT_EQ(FarEnd()->GetBufferLen(), 30);
  EXPECT_EQ(Capture(10), 0);
  // All 30 ms are gone although only 10 ms were captured. Far-end sound saved before the first
  // capture would otherwise be matched against a later microphone block.
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);
  EXPECT_EQ(Play(20), 0);
  EXPECT_EQ(Capture(10), 0);  // the echo canceller takes 10 ms of the 20
  EXPECT_EQ(FarEnd()->GetBufferLen(), 10);

  // Registering the same receiver again asks for another clear.
  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  EXPECT_EQ(Capture(10), 0);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);

  // Removing it stops the saving.
  EXPECT_EQ(Play(10), 0);
  ASSERT_EQ(aqe->RemoveSinkCaptureData(&record), 0);
  // Removal also drops the 10 ms that were already saved, not just those that would follow.
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);
  EXPECT_EQ(Play(10), 0);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);
  // The three captures made while the receiver was registered.
  EXPECT_EQ(record.seen.size(), 3u);
  EXPECT_EQ(Capture(10), 0);  // dropped at the end of the chain
  EXPECT_EQ(record.seen.size(), 3u);
}

TEST_F(AqePipelineTest, RequestDataTicksTheMixerOncePer10Ms) {
  CountingTimer timer;
  aqe->AddPlaybackTimer(&timer);
  struct Case {
    long ms;
    int ticks;
    int result;
  };
  // A tick stands for 10 ms, so 30 gives 3. Zero and negative lengths are accepted without a tick,
  // 5 is refused as no multiple of 10, and 110 lies above the limit of ten ticks, which 100 just
  // meets. A refused request ticks nothing, not even the part that would fit.
  const Case cases[] = {{30, 3, 0}, {0, 0, 0}, {-10, 0, 0}, {5, 0, 20003}, {110, 0, 20003}, {100, 10, 0}, {10, 1, 0}};
  for (const Case& c : cases) {
    timer.ticks = 0;
    EXPECT_EQ(aqe->RequestData(c.ms), c.result) << c.ms;
    EXPECT_EQ(timer.ticks, c.ticks) << c.ms;
  }
  EXPECT_TRUE(HasLine("Assert failed: len_ms%AQE_LOW_INTERVAL_TIMER == 0 && len_ms <= AQE_LOW_INTERVAL_TIMER*10"));

  aqe->SetPlaybackMuteStatus(1);
  timer.ticks = 0;
  // While muted, the request succeeds without ticking, so the mixer is not asked for sound at all.
  // Having no timer registered gives the same quiet success below.
  EXPECT_EQ(aqe->RequestData(30), 0);
  EXPECT_EQ(timer.ticks, 0);
  aqe->SetPlaybackMuteStatus(0);
  aqe->RmvPlaybackTimer(&timer);
  EXPECT_EQ(aqe->RequestData(30), 0);
  EXPECT_EQ(timer.ticks, 0);
}

TEST_F(AqePipelineTest, PlaybackMuteReachesTheEchoCanceller) {
  ASSERT_EQ(aqe->Initial(), 0);
  aqe->SetPlaybackMuteStatus(1);
  EXPECT_TRUE(aqe->GetPlaybackMuteStatus());
  EXPECT_EQ(Aec()->GetPlaybackMuteStatus(), 1);
  aqe->SetPlaybackMuteStatus(0);
  EXPECT_EQ(Aec()->GetPlaybackMuteStatus(), 0);
  aqe->SetCaputreMuteStatus(1);
  EXPECT_TRUE(aqe->GetCaptureMuteStatus());
  // In contrast to the playback state, the capture mute state stays in the pipeline and is not
  // passed to the echo canceller.
  EXPECT_EQ(Aec()->GetCaptureMuteStatus(), 0);
}

// End to end.

TEST_F(AqePipelineTest, MixedBlockFromRequestDataReachesTheSpeakerAt48kHz) {
  ASSERT_EQ(aqe->Initial(), 0);
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  aqe->AddPlaybackTimer(&mixer);
  ASSERT_EQ(aqe->StartWork(), 0);
  EXPECT_EQ(mixer.interval, 10u);

  EXPECT_EQ(aqe->RequestData(10), 0);
  ASSERT_EQ(mixer.ticks, 1);
  EXPECT_EQ(mixer.results, std::vector<int>{0});
  ASSERT_EQ(speaker.seen.size(), 1u);
  const Seen& s = speaker.seen[0];
  // The mixer made 160 samples at 16 kHz; three times as many arrive after conversion to 48 kHz.
  EXPECT_EQ(s.samples, 480u);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.rate, 48000);
  EXPECT_EQ(s.capture, 0);
  // A tone of amplitude 10000: about -13 dB in hundredths of a dB.
  EXPECT_GT(s.energy, -2000.0f);
  EXPECT_LT(s.energy, -500.0f);
  EXPECT_GT(aqe->GetOutputLevel(), 60);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);  // no capture receiver yet

  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  EXPECT_EQ(aqe->RequestData(20), 0);
  // One block from the first request and two from this one, because 20 ms are asked for as two
  // ticks of 10 ms.
  EXPECT_EQ(speaker.seen.size(), 3u);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 20);
  ASSERT_EQ(aqe->RemoveSinkCaptureData(&record), 0);
  EXPECT_EQ(aqe->RequestData(10), 0);
  EXPECT_EQ(FarEnd()->GetBufferLen(), 0);

  // The receiver's refusal comes back up the chain.
  speaker.result = -1;
  // RequestData still answers 0 because the tick does; the refusal can be seen only in what the
  // mixer got back from OnPlaybackData.
  EXPECT_EQ(aqe->RequestData(10), 0);
  EXPECT_NE(mixer.results.back(), 0);
}

TEST_F(AqePipelineTest, CapturedBlockReachesTheRecordChannelAtTheNetworkRate) {
  ASSERT_EQ(aqe->Initial(), 0);
  int32_t mic = 48000;
  int32_t net = 16000;
  ASSERT_EQ(aqe->SetModulePara(AQE_MODULE, MIC_IN_SAMPRATE, IN_AQE, &mic), 0);
  ASSERT_EQ(aqe->SetModulePara(AQE_MODULE, NET_OUT_SAMPRATE, IN_AQE, &net), 0);
  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  ASSERT_EQ(aqe->StartWork(), 0);

  EXPECT_EQ(Capture(10, 48000), 0);
  EXPECT_EQ(Capture(20, 48000), 0);
  ASSERT_EQ(record.seen.size(), 2u);
  // 480 samples at 48 kHz come out as 160 at 16 kHz, so the length in time is kept.
  EXPECT_EQ(record.seen[0].samples, 160u);
  EXPECT_EQ(record.seen[1].samples, 320u);
  for (const Seen& s : record.seen) {
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.rate, 16000);
    EXPECT_EQ(s.capture, 1);
  }
  EXPECT_EQ(Aec()->GetLastMicVolume(), 65535);
  EXPECT_GT(aqe->GetInputLevel(), 0);

  // A refusal behind the echo canceller is traced where it happens; the
  // canceller's entry answers 0 once it has offered the block on.
  record.result = 10003;
  EXPECT_EQ(Capture(10, 48000), 0);
  EXPECT_TRUE(HasLine("[AE AQE DAGC] SendToNext Error!"));
}

// The whole capture chain with the real echo canceller and analog gain
// decision: the far end is played through the playback chain, its echo
// (40 ms later, through a decaying response) is captured with noise, and
// the record channel gets it with the echo taken out.
TEST_F(AqePipelineTest, CapturedEchoReachesTheRecordChannelReduced) {
  // CaptureReceiver keeps only a summary of a block, while this test has to compare the sample
  // values.
  struct SampleReceiver : ICaptureReceiver {
    int OnCaptureData(int, CTndAeMediaBlock* b) override {
      // Anything but two-byte samples is left out, as it could not be read as short; the length
      // check after the loop would then fail.
      if (b->m_WaveFormat.nBlockAlign == 2) {
        const std::vector<short> s = Unread<short>(b);
        samples.insert(samples.end(), s.begin(), s.end());
      }
      return 0;
    }
    std::vector<short> samples;
  } channel;
  // The run sends 1800 blocks down each chain, and their property records are of no interest here.
  g_probing = false;
  ASSERT_EQ(aqe->Initial(), 0);
  ASSERT_EQ(aqe->SetSinkInfoCollector(&collector), 0);
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  ASSERT_EQ(aqe->SetSinkCaptureData(&channel), 0);
  // Only the stages under test change the samples.
  signed char off = 0;
  ASSERT_EQ(aqe->SetModulePara(DAGC_MODULE, STATUS, PRE_PROC_AFTER_AEC, &off), 0);
  ASSERT_EQ(aqe->StartWork(), 0);
  ASSERT_NE(dynamic_cast<CAEC_Module*>(Aec()), nullptr);
  ASSERT_NE(dynamic_cast<CAnalogAGCDecide*>(M(AAGC_MODULE, PRE_PROC_AFTER_AEC)), nullptr);

  // Of the 18 seconds, the echo canceller is on for the first 16 and off for the last two. A block
  // is 160 samples, 10 ms at 16 kHz.
  constexpr int kRate = 16000, kBlock = 160, kSeconds = 18, kOn = 16;
  const size_t n = size_t(kRate) * kSeconds;
  std::vector<float> voice = Speech(kRate, n);
  float peak = 0;
  for (float v : voice) peak = std::max(peak, std::fabs(v));
  std::vector<short> far(n);
  // Scales the speech so that its loudest sample becomes 12000, well inside the range of short.
  for (size_t t = 0; t < n; ++t) far[t] = static_cast<short>(std::lround(voice[t] * 12000.0f / peak));
  // A fixed seed, so that repeated runs of one build use the same response and noise.
  std::mt19937 rng(3);
  std::normal_distribution<float> g(0, 1);
  // In samples, the echo starts after 640 and its response lasts 960.
  const size_t delay = size_t(kRate) * 40 / 1000, tail = size_t(kRate) * 60 / 1000;
  std::vector<float> h(tail);
  // Random values under a decay that falls to about 37 percent every 192 samples (12 ms), which
  // resembles the fading reflections of a room.
  for (size_t k = 0; k < tail; ++k) h[k] = 0.08f * std::exp(-float(k) / (0.012f * kRate)) * g(rng);
  std::vector<short> mic(n);
  for (size_t t = 0; t < n; ++t) {
    float e = 2.0f * g(rng);
    // The condition on t keeps the unsigned index t - delay - k from wrapping below zero; before
    // sample 640 there is no echo, only noise.
    for (size_t k = 0; k < tail && k + delay <= t; ++k) e += h[k] * float(far[t - delay - k]);
    // Limited before rounding, since a sum outside the range of short would not survive the cast.
    mic[t] = static_cast<short>(std::lround(std::clamp(e, -32768.0f, 32767.0f)));
  }
  for (size_t at = 0; at + kBlock <= n; at += kBlock) {
    // 16 seconds are 256000 samples, exactly 1600 blocks, so the loop does reach this value. The
    // switch happens while the pipeline runs.
    if (at == size_t(kRate) * kOn) {
      ASSERT_EQ(aqe->SetModulePara(AEC_MODULE, STATUS, IN_AEC, &off), 0);
    }
    TndAeBlockRef played(MakeBlock<short>(kRate, std::vector<short>(far.begin() + long(at), far.begin() + long(at + kBlock))));
    // Playback comes first in each round, so the far-end buffer holds the matching 10 ms when the
    // echo canceller asks for them during the capture.
    ASSERT_EQ(aqe->OnPlaybackData(played.get()), 0);
    TndAeBlockRef captured(MakeBlock<short>(kRate, std::vector<short>(mic.begin() + long(at), mic.begin() + long(at + kBlock))));
    ASSERT_EQ(aqe->OnCaptureData(0, captured.get()), 0);
  }
  // Each captured sample must give one recorded sample; only then do the same index ranges in
  // `mic` and `channel.samples` cover the same time.
  ASSERT_EQ(channel.samples.size(), n);
  // Mean power of a range in dB. The tiny addend keeps the logarithm finite if the range is pure
  // silence.
  const auto powerDb = [](const std::vector<short>& v, size_t from, size_t to) {
    double e = 0;
    for (size_t t = from; t < to; ++t) e += double(v[t]) * v[t];
    return 10 * std::log10(e / double(to - from) + 1e-20);
  };
  // Measures seconds 11 to 16, which gives the canceller eleven seconds to adapt and stops where
  // it is switched off.
  const size_t on = size_t(kRate) * kOn, from = on - size_t(kRate) * 5;
  const double reduced = powerDb(mic, from, on) - powerDb(channel.samples, from, on);
  std::printf("echo reduced by %.1f dB over the last 5 s (captured %.1f dB)\n", reduced, powerDb(mic, from, on));
  EXPECT_GE(reduced, 15.0);
  // Switched off, the stage passes the microphone on as it came.
  const double passed = powerDb(mic, on + 800, n) - powerDb(channel.samples, on + 800, n);
  // The first 800 samples (50 ms) after the switch are left out of this figure, so that sound
  // still on its way from the time before does not count.
  std::printf("with the canceller off: %.1f dB\n", passed);
  EXPECT_LT(std::fabs(passed), 1.0);
}

// Levels and delays.

TEST_F(AqePipelineTest, ChangeDbToIntScale) {
  // The expected values follow two slopes. From -45 dB up they fit 2 * (db + 50): -30 gives 40,
  // and -42.3 gives 15.4, kept as 15. Below that they fit two thirds of (db + 60): -51 gives 6. At
  // -60 and under the level is 0. Values above 0 dB and NaN are refused with 20001.
  const std::pair<float, int> cases[] = {{-70.0f, 0},  {-60.5f, 0},  {-60.0f, 0},   {-51.0f, 6},  {-45.0f, 10},
                                         {-42.3f, 15}, {-40.0f, 20}, {-30.0f, 40},  {-12.5f, 75}, {-5.0f, 90},
                                         {-0.4f, 99},  {0.0f, 100},  {0.5f, 20001}, {NAN, 20001}};
  for (const auto& [db, level] : cases) EXPECT_EQ(CTNDAE_AQE::ChangeDbToInt(db), level) << db;
  EXPECT_TRUE(HasLine("Assert failed: db <= 0"));
}

TEST_F(AqePipelineTest, LevelsStayOnTheirScale) {
  ASSERT_EQ(aqe->Initial(), 0);
  float db = -30.0f;
  ASSERT_EQ(aqe->SetModuleInfo(SA_MODULE, INFO_AUDIO_LEVEL, PRE_PROC_AFTER_AEC, &db), 0);
  EXPECT_EQ(aqe->GetInputLevel(), 0);  // stopped
  ASSERT_EQ(aqe->StartWork(), 0);
  EXPECT_EQ(aqe->GetOutputLevel(), 0);  // -100 dB at start
  // The level getters never pass on the 20001 that ChangeDbToInt answers for bad input: 3 dB is
  // held at 100 and NaN becomes 0, so a caller can use the result as a meter value directly.
  const std::pair<float, int> cases[] = {{-30.0f, 40}, {3.0f, 100}, {NAN, 0}, {0.0f, 100}, {-100.0f, 0}};
  for (const auto& [value, level] : cases) {
    db = value;
    ASSERT_EQ(aqe->SetModuleInfo(SA_MODULE, INFO_AUDIO_LEVEL, PRE_PROC_AFTER_AEC, &db), 0);
    ASSERT_EQ(aqe->SetModuleInfo(SA_MODULE, INFO_AUDIO_LEVEL, POST_PROC_AFTER_AEC, &db), 0);
    EXPECT_EQ(aqe->GetInputLevel(), level) << value;
    EXPECT_EQ(aqe->GetOutputLevel(), level) << value;
  }
}

TEST_F(AqePipelineTest, PlaybackDelayIsTheFarEndPlusTheEchoCancellersDelay) {
  ASSERT_EQ(aqe->Initial(), 0);
  // Without a capture receiver the far-end buffer saves nothing and the playback delay would lack
  // its share.
  ASSERT_EQ(aqe->SetSinkCaptureData(&record), 0);
  int32_t playback = 25;
  int32_t capture = 7;
  ASSERT_EQ(aqe->SetModulePara(AEC_MODULE, PLAYBACK_DELAY, IN_AEC, &playback), 0);
  ASSERT_EQ(aqe->SetModulePara(AEC_MODULE, CAPTURE_DELAY, IN_AEC, &capture), 0);
  EXPECT_EQ(aqe->GetPlaybackDelay(), 0);  // stopped
  EXPECT_EQ(aqe->GetCaptureDelay(), 0);
  ASSERT_EQ(aqe->StartWork(), 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Play(10), 0);
  ASSERT_EQ(FarEnd()->GetBufferLen(), 40);
  // The 40 ms waiting in the far-end buffer plus the canceller's own 25 ms. The capture delay has
  // no buffer to add and stays at 7.
  EXPECT_EQ(aqe->GetPlaybackDelay(), 65);
  EXPECT_EQ(aqe->GetCaptureDelay(), 7);
}

TEST_F(AqePipelineTest, WriteDebugInfoReachesTheEchoCanceller) {
  // False says that no echo canceller got the setting, yet the pipeline remembers it, as the next
  // check shows.
  EXPECT_FALSE(aqe->SetWriteDebugInfo(1));
  EXPECT_TRUE(aqe->GetWriteDebugInfo());
  ASSERT_EQ(aqe->Initial(), 0);
  EXPECT_TRUE(aqe->SetWriteDebugInfo(1));
  EXPECT_EQ(Aec()->GetWriteDebugInfo(), 1);
  EXPECT_TRUE(aqe->SetWriteDebugInfo(0));
  EXPECT_EQ(Aec()->GetWriteDebugInfo(), 0);
  EXPECT_TRUE(HasLine("[AE AQE] SetWriteDebugInfo  to   enabled  =0"));
}

// Registrations: each row on a new, initialised pipeline.

struct Fakes {
  // Two of most kinds, so that a case can offer a second object where the first is already
  // registered.
  CaptureReceiver a, b;
  PlaybackReceiver pa, pb;
  CaptureStatus cs, cs2;
  PlayStatus ps, ps2;
  CountingTimer t1, t2;
  Collector c;
  Hook hook;
};

TEST_F(AqePipelineTest, RegistrationCases) {
  using Check = std::function<bool(CTNDAE_AQE&, Fakes&)>;
  struct Case {
    // Readable name of the row, shown with a failure.
    const char* name;
    // Makes the registrations and returns the answer of the call being judged; answers of calls
    // that only prepare the scene are dropped.
    std::function<int(CTNDAE_AQE&, Fakes&)> act;
    int result;
    // Looks at the lasting effect afterwards. It may be empty when the answer alone settles the
    // case.
    Check check;
  };
  auto farEndSaves = [](CTNDAE_AQE& q, bool saves) {
    TndAeBlockRef blk(ToneBlock(16000, 10));
    // Starts and stops the pipeline itself, so it expects a stopped one and leaves it stopped.
    // "Saved" means exactly the 10 ms of this one block, which needs an empty far end before the
    // call.
    q.StartWork();
    q.OnPlaybackData(blk.get());
    auto* buf = dynamic_cast<CBuffer_Module*>(q.Get_Module(BUFFER_MODULE, POST_PROC_BEFORE_AEC));
    const bool saved = buf->GetBufferLen() == 10;
    q.StopWork();
    return saved == saves;
  };
  auto captureReaches = [](CTNDAE_AQE& q, CaptureReceiver& r) {
    TndAeBlockRef blk(ToneBlock(16000, 10));
    // Compares with the count before the block, so the check can be used on a receiver that has
    // already seen some.
    const size_t before = r.seen.size();
    q.StartWork();
    q.OnCaptureData(0, blk.get());
    q.StopWork();
    return r.seen.size() == before + 1;
  };
  const Case cases[] = {
      {"capture receiver: a second one is refused, the first kept",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkCaptureData(&f.a);
         return q.SetSinkCaptureData(&f.b);
       },
       20005, [&](CTNDAE_AQE& q, Fakes& f) { return captureReaches(q, f.a) && f.b.seen.empty(); }},
      {"capture receiver: the same one twice",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkCaptureData(&f.a);
         return q.SetSinkCaptureData(&f.a);
       },
       0, [&](CTNDAE_AQE& q, Fakes&) { return farEndSaves(q, true); }},
      {"capture receiver: null", [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkCaptureData(nullptr); }, 20002,
       [&](CTNDAE_AQE& q, Fakes&) { return farEndSaves(q, false); }},
      {"capture receiver: removing another one keeps it",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkCaptureData(&f.a);
         return q.RemoveSinkCaptureData(&f.b);
       },
       20049, [&](CTNDAE_AQE& q, Fakes& f) { return captureReaches(q, f.a) && farEndSaves(q, true); }},
      {"capture receiver: removing with none registered leaves the saving as it was",
       [](CTNDAE_AQE& q, Fakes& f) {
         auto* buf = dynamic_cast<CBuffer_Module*>(q.Get_Module(BUFFER_MODULE, POST_PROC_BEFORE_AEC));
         // Saving is switched on by hand, with no receiver registered. Were it off, a removal that
         // wrongly switched it off could not be noticed.
         buf->EnableSaveData(1);
         return q.RemoveSinkCaptureData(&f.b);
       },
       0, [&](CTNDAE_AQE& q, Fakes&) { return farEndSaves(q, true); }},
      {"capture receiver: removed, the far end stops saving",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkCaptureData(&f.a);
         return q.RemoveSinkCaptureData(&f.a);
       },
       0, [&](CTNDAE_AQE& q, Fakes& f) { return farEndSaves(q, false) && !captureReaches(q, f.a); }},
      {"playback receiver: a second one is refused",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkPlaybackData(&f.pa);
         return q.SetSinkPlaybackData(&f.pb);
       },
       20005,
       [](CTNDAE_AQE& q, Fakes& f) {
         // The order of the terms matters, and && keeps it: the stranger is refused while `pa` is
         // registered, then `pa` is removed, and removing it again answers 0 because nothing is
         // registered any more.
         return q.RemoveSinkPlaybackData(&f.pb) == 20049 && q.RemoveSinkPlaybackData(&f.pa) == 0 &&
                q.RemoveSinkPlaybackData(&f.pa) == 0;
       }},
      {"playback receiver: null", [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkPlaybackData(nullptr); }, 20002, nullptr},
      {"capture status: removing with none registered",
       [](CTNDAE_AQE& q, Fakes& f) { return q.RemoveSinkCaptureStatus(&f.cs); }, 0, nullptr},
      {"capture status: removing another one keeps it",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkCaptureStatus(&f.cs);
         // Removing a stranger answers 20001 for the status objects but 20049 for the data
         // receivers.
         return q.RemoveSinkCaptureStatus(&f.cs2);
       },
       20001,
       [](CTNDAE_AQE& q, Fakes& f) {
         // Checked from both sides: the module still has the first object, and the pipeline still
         // refuses a second one.
         return dynamic_cast<CAEC_Module*>(q.Get_Module(AEC_MODULE, IN_AEC))->GetCaptureStatus() == &f.cs &&
                q.SetSinkCaptureStatus(&f.cs2) == 20005;
       }},
      {"capture status: null", [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkCaptureStatus(nullptr); }, 20002,
       [](CTNDAE_AQE& q, Fakes&) {
         return dynamic_cast<CAEC_Module*>(q.Get_Module(AEC_MODULE, IN_AEC))->GetCaptureStatus() == nullptr;
       }},
      {"playback status: a second one is refused",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkPlaybackStatus(&f.ps);
         return q.SetSinkPlaybackStatus(&f.ps2);
       },
       20005,
       [](CTNDAE_AQE& q, Fakes& f) {
         return q.RemoveSinkPlaybackStatus(&f.ps2) == 20001 && q.RemoveSinkPlaybackStatus(&f.ps) == 0 &&
                dynamic_cast<CAEC_Module*>(q.Get_Module(AEC_MODULE, IN_AEC))->GetPlaybackStatus() == nullptr;
       }},
      {"playback status: null", [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkPlaybackStatus(nullptr); }, 20002, nullptr},
      {"media hook: null",
       [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkMediaProcess(1, nullptr, SA_MODULE, PRE_PROC_BEFORE_AEC, 1); },
       20002, nullptr},
      {"media hook: no module there",
       [](CTNDAE_AQE& q, Fakes& f) { return q.SetSinkMediaProcess(1, &f.hook, NR_MODULE, POST_PROC_BEFORE_AEC, 1); },
       20018,
       [](CTNDAE_AQE& q, Fakes& f) {
         return q.RemoveMediaProcess(&f.hook, NR_MODULE, POST_PROC_BEFORE_AEC, 1) == 20048 &&
                q.RemoveMediaProcess(nullptr, SA_MODULE, PRE_PROC_BEFORE_AEC, 1) == 20002;
       }},
      {"media hook: attached at the microphone analysis with the channel",
       [](CTNDAE_AQE& q, Fakes& f) { return q.SetSinkMediaProcess(4, &f.hook, SA_MODULE, PRE_PROC_BEFORE_AEC, 1); }, 0,
       [](CTNDAE_AQE& q, Fakes& f) {
         CBaseModule* sa = q.Get_Module(SA_MODULE, PRE_PROC_BEFORE_AEC);
         const bool attached = sa->GetProcessIn() == &f.hook && sa->GetChannelID() == 4;
         const bool removed = q.RemoveMediaProcess(&f.hook, SA_MODULE, PRE_PROC_BEFORE_AEC, 1) == 0 &&
                              sa->GetProcessIn() == nullptr && sa->GetChannelID() == -1;
         // Attached once more so that RemoveMediaProcessAll has something to take away.
         q.SetSinkMediaProcess(4, &f.hook, SA_MODULE, PRE_PROC_BEFORE_AEC, 1);
         return attached && removed && q.RemoveMediaProcessAll() == 0 && sa->GetProcessIn() == nullptr;
       }},
      {"timers: removing another one keeps the stored one",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.AddCaptureTimer(&f.t1);
         q.RmvCaptureTimer(&f.t2);
         q.AddPlaybackTimer(&f.t1);
         q.RmvPlaybackTimer(&f.t2);
         return 0;
       },
       0,
       [](CTNDAE_AQE& q, Fakes& f) {
         q.StartWork();
         q.RequestData(20);
         q.StopWork();
         // The timer is stored for both directions, but RequestData ticks only the playback one:
         // 20 ms make two ticks, not four.
         return f.t1.interval == 10 && f.t1.ticks == 2;
       }},
      {"collector: refused by one module, kept by the others",
       [](CTNDAE_AQE& q, Fakes& f) {
         Collector other;
         // Occupies the place in one module beforehand, so the registration through the pipeline
         // meets a refusal there and succeeds in the others.
         q.Get_Module(NR_MODULE, PRE_PROC_AFTER_AEC)->SetInfoCollect(&other);
         const int r = q.SetSinkInfoCollector(&f.c);
         // `other` ends with this lambda, so the module has to let go of it first.
         q.Get_Module(NR_MODULE, PRE_PROC_AFTER_AEC)->RmvInfoCollect(&other);
         return r;
       },
       20017,
       [](CTNDAE_AQE& q, Fakes& f) {
         // The answer 20017 does not undo the registration: modules that accepted the collector
         // keep it, and a later removal through the pipeline succeeds and clears them.
         return q.Get_Module(SA_MODULE, PRE_PROC_AFTER_AEC)->GetInfoCollect() == &f.c &&
                q.Get_Module(NR_MODULE, PRE_PROC_AFTER_AEC)->GetInfoCollect() == nullptr &&
                q.RemoveSinkInfoCollector(&f.c) == 0 &&
                q.Get_Module(SA_MODULE, PRE_PROC_AFTER_AEC)->GetInfoCollect() == nullptr;
       }},
      {"collector: null", [](CTNDAE_AQE& q, Fakes&) { return q.SetSinkInfoCollector(nullptr); }, 20002, nullptr},
      {"collector: removing another one is refused",
       [](CTNDAE_AQE& q, Fakes& f) {
         q.SetSinkInfoCollector(&f.c);
         Collector other;
         return q.RemoveSinkInfoCollector(&other);
       },
       20043, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTNDAE_AQE q;
    // Declared after the pipeline and so destroyed before it, which is why the loop body stops and
    // unloads the pipeline at its end.
    Fakes f;
    ASSERT_EQ(q.Initial(), 0);
    EXPECT_EQ(c.act(q, f), c.result);
    if (c.check) {
      EXPECT_TRUE(c.check(q, f));
    }
    // A check may leave the pipeline running, and Unload would then be refused.
    if (q.IsStarted()) q.StopWork();
    // The answers are ignored on purpose: in many rows nothing, or another object, is registered
    // by now.
    q.RemoveSinkCaptureData(&f.a);
    q.RemoveSinkInfoCollector(&f.c);
    ASSERT_EQ(q.Unload(), 0);
  }
}

// Threads: blocks flow on two threads while the API thread registers and
// removes the record channel and flips the mute state.
TEST_F(AqePipelineTest, RegistrationsWhileBlocksFlow) {
  // Both chains run on their own threads here, and the probe's vector has no lock.
  g_probing = false;
  ASSERT_EQ(aqe->Initial(), 0);
  ASSERT_EQ(aqe->SetSinkPlaybackData(&speaker), 0);
  aqe->AddPlaybackTimer(&mixer);
  ASSERT_EQ(aqe->StartWork(), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> captured{0};
  // Called on the capture thread while the test reads the count, so it touches nothing but an
  // atomic that lives outside it.
  struct Counter : ICaptureReceiver {
    explicit Counter(std::atomic<int>& n) : n(n) {}
    int OnCaptureData(int, CTndAeMediaBlock* b) override {
      // 320 bytes are 10 ms at 16 kHz, so only complete blocks count.
      if (b->GetLeftLength() == 320) ++n;
      return 0;
    }
    std::atomic<int>& n;
  } counter(captured);
  // The answer is not checked, because a block may arrive while the receiver is being exchanged.
  std::thread capture([&] {
    while (!stop) {
      TndAeBlockRef b(ToneBlock(16000, 10));
      aqe->OnCaptureData(0, b.get());
    }
  });
  std::thread playback([&] {
    while (!stop) aqe->RequestData(10);
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(aqe->SetSinkCaptureData(&counter), 0);
    // Odd rounds mute and even ones unmute. The last round, 199, leaves playback muted, so from
    // then on requests no longer tick the mixer.
    aqe->SetPlaybackMuteStatus(static_cast<signed char>(i % 2));
    EXPECT_EQ(aqe->RemoveSinkCaptureData(&counter), 0);
  }
  // The loop ends with no receiver registered; without this one the wait below would not see the
  // count grow any further.
  EXPECT_EQ(aqe->SetSinkCaptureData(&counter), 0);
  while (captured.load() < 5) std::this_thread::yield();
  // Both threads use local variables of this test by reference and must have ended before it
  // returns.
  stop = true;
  capture.join();
  playback.join();
  // The threads are not paced against each other, so the exact fill is open and only its upper
  // bound is checked.
  EXPECT_LE(FarEnd()->GetBufferLen(), 80);
  // `counter` is a local, so the pipeline must give it up here and not in TearDown, which runs
  // after it is gone.
  EXPECT_EQ(aqe->RemoveSinkCaptureData(&counter), 0);
}

}  // namespace
