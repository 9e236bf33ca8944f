/*
 * Checks the parameter objects through their common base, CComPara: which setting and measurement
 * types a class answers, which codes it gives for the rest, and how values travel. Setters copy
 * from a void pointer whose width depends on the type, while getters hand back the address of the
 * live member. One test walks a table of classes over both type ranges; the others pin down
 * defaults, init, copy widths and trace text.
 */
#include "audio/AudioEngine/aqe/tnd_ae_parameter_class.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"

namespace {

using aqe_test::AqeTest;

struct Own {
  int type;
  bool info;
  int expectedDefault;  // as int32 (bytes and floats compared separately)
};

// One row per class. A type missing from ownPara or ownInfo is expected to be foreign to the
// class, so a class that gains a setting needs it added here too.
struct ClassCase {
  const char* name;
  std::function<std::unique_ptr<CComPara>()> make;
  // True for the base class alone: it answers 0 for types it does not keep, where the derived
  // classes answer 20001.
  bool plain;
  std::vector<ParaType> ownPara;  // 32-bit each
  std::vector<InfoType> ownInfo;
};

std::vector<ClassCase> Classes() {
  return {
      {"CComPara", [] { return std::make_unique<CComPara>(); }, true, {}, {}},
      {"CSA_Info",
       [] { return std::make_unique<CSA_Info>(); },
       false,
       {},
       {INFO_SNR, INFO_NOISE_LEVEL, INFO_AUDIO_LEVEL, INFO_VAD_FIG, INFO_ZERO_FIG, INFO_SATURATE_FIG}},
      {"CNR_Para", [] { return std::make_unique<CNR_Para>(); }, false, {LEVEL, SUBLEVEL},
       {INFO_SRC_NOISE_LEV, INFO_RES_NOISE_LEV}},
      {"CDigAGC_Para", [] { return std::make_unique<CDigAGC_Para>(); }, false, {LEVEL},
       {INFO_INPUT_LEVEL, INFO_OUTPUT_LEVEL, INFO_CUR_GAIN}},
      {"CBuffer_Para", [] { return std::make_unique<CBuffer_Para>(); }, false, {}, {INFO_BUFFER_LEN}},
      {"CAnaAGC_Para", [] { return std::make_unique<CAnaAGC_Para>(); }, false, {}, {INFO_ANA_AGC_REV_VAL}},
      {"CAEC_Para",
       [] { return std::make_unique<CAEC_Para>(); },
       false,
       {SUBLEVEL, CAPTURE_DELAY, PLAYBACK_DELAY, INTERVALTIME, LEVEL},
       {INFO_SRC_ECHO_LEV, INFO_RES_ECHO_LEV}},
  };
}

bool Contains(const std::vector<ParaType>& v, int t) {
  for (ParaType p : v)
    if (p == t) return true;
  return false;
}
bool Contains(const std::vector<InfoType>& v, int t) {
  for (InfoType p : v)
    if (p == t) return true;
  return false;
}

class ParameterClassTest : public AqeTest {};

TEST_F(ParameterClassTest, EveryClassAnswersItsOwnTypesAndRefusesForeignOnes) {
  for (const ClassCase& c : Classes()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CComPara> p = c.make();
    // Common settings and their defaults.
    EXPECT_EQ(p->m_status, 1);
    EXPECT_EQ(p->m_place, 6);
    EXPECT_EQ(p->m_sampRate, 16000);
    for (int t = 0; t <= 11; ++t) {
      const auto type = static_cast<ParaType>(t);
      // The variable's own address is a value no getter can hand out, so a changed out means a
      // member address was written.
      void* out = &out;  // a marker: "untouched"
      const int got = p->GetOpt(type, out);
      const bool common = t <= SAMPLERATE;
      if (common || Contains(c.ownPara, t)) {
        EXPECT_EQ(got, 0) << "para " << t;
        EXPECT_NE(out, static_cast<void*>(&out)) << "para " << t;
      } else {
        // The base class reports success here yet writes nothing, so a caller cannot take 0 as
        // proof that out was set.
        EXPECT_EQ(got, c.plain ? 0 : 20001) << "para " << t;
        EXPECT_EQ(out, static_cast<void*>(&out)) << "para " << t;
      }
      int32_t value = 777;
      // Common types are skipped because 777 would overwrite status, place and rate; they are set
      // with fitting values further down.
      if (!common) {
        // The || binds tighter than ?:, so this reads (own or plain) ? 0 : 20001.
        EXPECT_EQ(p->SetOpt(type, &value), Contains(c.ownPara, t) || c.plain ? 0 : 20001) << "para " << t;
      }
    }
    for (int t = 0; t <= 16; ++t) {
      const auto type = static_cast<InfoType>(t);
      void* out = &out;
      const bool own = Contains(c.ownInfo, t);
      EXPECT_EQ(p->GetOpt(type, out), own || c.plain ? 0 : 20001) << "info " << t;
      EXPECT_EQ(out != static_cast<void*>(&out), own) << "info " << t;
      int32_t value = 5;
      EXPECT_EQ(p->SetOpt(type, &value), own || c.plain ? 0 : 20001) << "info " << t;
    }
    // Null pointers: an assertion and 20002 from every setter.
    const long before = cm_assertion_report_count();
    EXPECT_EQ(p->SetOpt(STATUS, nullptr), 20002);
    EXPECT_EQ(p->SetOpt(INFO_SNR, nullptr), 20002);
    EXPECT_EQ(p->SetOpt_com(PLACE, nullptr), 20002);
    EXPECT_EQ(cm_assertion_report_count(), before + 3);
    EXPECT_TRUE(HasLine("AudioEngine/src/aqe/TndAeParameterClass:"));
    EXPECT_TRUE(HasLine(" Assert failed: NULL != lpValue"));
    // init restores status and rate and keeps the place.
    int32_t place = 3, rate = 48000;
    signed char off = 0;
    EXPECT_EQ(p->SetOpt_com(PLACE, &place), 0);
    EXPECT_EQ(p->SetOpt(SAMPLERATE, &rate), 0);
    // STATUS is one byte wide, so it gets a signed char, unlike the int32 place and rate. Status,
    // place and rate now stand at 0, 3 and 48000; after init they must be 1, 3 and 16000.
    EXPECT_EQ(p->SetOpt(STATUS, &off), 0);
    EXPECT_EQ(p->init(), 0);
    EXPECT_EQ(p->m_status, 1);
    EXPECT_EQ(p->m_place, 3);
    EXPECT_EQ(p->m_sampRate, 16000);
  }
}

TEST_F(ParameterClassTest, DerivedDefaultsAndInitRestoresThem) {
  CSA_Info sa;
  CNR_Para nr;
  CDigAGC_Para dagc;
  CBuffer_Para buf;
  CAnaAGC_Para ana;
  CAEC_Para aec;
  // Captures by reference, so the same list checks the constructors' values first and those put
  // back by init later.
  const auto check = [&] {
    EXPECT_EQ(sa.m_SNR, 0.0f);
    EXPECT_EQ(sa.m_noiseLevel, -100.0f);
    EXPECT_EQ(sa.m_audioLevel, -100.0f);
    EXPECT_EQ(sa.m_VADfig + sa.m_zeroFig + sa.m_saturateFig, 0);
    EXPECT_EQ(nr.m_level, 2);
    EXPECT_EQ(nr.m_subLevel, 2);
    EXPECT_EQ(nr.m_srcNoiseLev + nr.m_resNoiseLev, 0);
    EXPECT_EQ(dagc.m_level, 100);
    EXPECT_EQ(dagc.m_inputLevel + dagc.m_outputLevel, 0);
    EXPECT_EQ(dagc.m_curGain, 1.0f);
    EXPECT_EQ(buf.m_bufferLen, 0);
    EXPECT_EQ(ana.m_AnaAGCRevVal, 0);
    EXPECT_EQ(aec.m_param4, 2);
    EXPECT_EQ(aec.m_captureDelay + aec.m_playbackDelay, 0);
    EXPECT_EQ(aec.m_param5, 10);
    EXPECT_EQ(aec.m_ecMode, 2);
    EXPECT_EQ(aec.m_srcEchoLev + aec.m_resEchoLev, 0.0f);
  };
  check();
  // A setter sees just an address, so each variable must have the member's type: float for levels
  // and gain, int32 for settings and lengths, one byte for flags.
  float f = 7.5f;
  int32_t v = 9;
  signed char one = 1;
  sa.SetOpt(INFO_NOISE_LEVEL, &f);
  sa.SetOpt(INFO_ZERO_FIG, &one);
  nr.SetOpt(LEVEL, &v);
  nr.SetOpt(INFO_RES_NOISE_LEV, &v);
  dagc.SetOpt(INFO_CUR_GAIN, &f);
  buf.SetOpt(INFO_BUFFER_LEN, &v);
  ana.SetOpt(INFO_ANA_AGC_REV_VAL, &v);
  aec.SetOpt(INTERVALTIME, &v);
  aec.SetOpt(CAPTURE_DELAY, &v);
  aec.SetOpt(INFO_SRC_ECHO_LEV, &f);
  // Shows that values really left their defaults; otherwise the second check could pass without
  // init doing any work. INTERVALTIME lands in m_param5.
  EXPECT_EQ(sa.m_noiseLevel, 7.5f);
  EXPECT_EQ(sa.m_zeroFig, 1);
  EXPECT_EQ(nr.m_level, 9);
  EXPECT_EQ(dagc.m_curGain, 7.5f);
  EXPECT_EQ(aec.m_param5, 9);
  EXPECT_EQ(aec.m_srcEchoLev, 7.5f);
  for (CComPara* p : std::initializer_list<CComPara*>{&sa, &nr, &dagc, &buf, &ana, &aec}) p->init();
  check();
}

TEST_F(ParameterClassTest, StatusReadsOneByteAndAddressesStayLive) {
  CComPara p;
  // In memory the bytes are 00 33 22 11, so reading the first one gives status 0 although the word
  // is not zero.
  const uint32_t word = 0x11223300;  // first byte 0x00 on this little-endian machine
  EXPECT_EQ(p.SetOpt_com(STATUS, const_cast<uint32_t*>(&word)), 0);
  EXPECT_EQ(p.m_status, 0);
  void* rate = nullptr;
  EXPECT_EQ(p.GetOpt(SAMPLERATE, rate), 0);
  // The getter gave the member's address, not a copy, so the later 32000 shows through it; the
  // pointer is good only while p lives.
  ASSERT_EQ(rate, &p.m_sampRate);
  int32_t r = 32000;
  p.SetOpt(SAMPLERATE, &r);
  EXPECT_EQ(*static_cast<int32_t*>(rate), 32000);
  // A plain object ignores a setting it does not keep.
  int32_t level = 5;
  EXPECT_EQ(p.SetOpt(LEVEL, &level), 0);
  CNR_Para nr;
  EXPECT_EQ(nr.SetOpt(LEVEL, &level), 0);
  EXPECT_EQ(nr.m_level, 5);
  EXPECT_EQ(nr.SetOpt(INTERVALTIME, &level), 20001);
  // Byte-wide measured values copy one byte.
  CSA_Info sa;
  // Stored as 01 7f 7f 7f: copying one byte gives 1, and the flag checked beside it must stay 0.
  const uint32_t flags = 0x7f7f7f01;
  sa.SetOpt(INFO_VAD_FIG, const_cast<uint32_t*>(&flags));
  EXPECT_EQ(sa.m_VADfig, 1);
  EXPECT_EQ(sa.m_zeroFig, 0);
}

TEST_F(ParameterClassTest, TraceLines) {
  CComPara p;
  int32_t place = 2;
  lines.clear();
  p.SetOpt_com(PLACE, &place);
  p.paraTrace();
  ASSERT_EQ(lines.size(), 2u);
  // With start 0, rfind matches only at the beginning, which makes it a prefix test; the object
  // address after this= varies from run to run and is left out.
  EXPECT_EQ(lines[0].rfind("[UTIL] INFO: [AQE common:] CComPara::SetOpt_com, PLACE before is   6, after is  m_place:2 this=", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("[UTIL] INFO: AQE:  ParaTrace: CComPara: m_status=1 m_place=2 m_sampRate=16000 this=", 0), 0u)
      << lines[1];
  CSA_Info sa;
  lines.clear();
  sa.paraTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("CSA_Info: m_status=1 m_place=6 m_sampRate=16000 m_SNR=0 m_noiseLevel=-100 "
                          "m_audioLevel=-100 m_VADfig=0 m_zeroFig=0 m_saturateFig=0 this="),
            std::string::npos)
      << lines[0];
  g_AETraceLevel = -1;  // information lines need the engine's level at 0
  lines.clear();
  sa.paraTrace();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
