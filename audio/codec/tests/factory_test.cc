/*
 * Checks the codec table, the factory that picks a codec from a descriptor, and the create and
 * destroy pairs of the single codecs. Kind turns a created object into an enum value, so that a
 * test can compare what was made, including nothing at all. Return code and created object are
 * checked separately, since the factory can answer 0 without making a codec.
 */
#include "audio/codec/tnd_ae_codec_factory.h"

#include <gtest/gtest.h>

#include "audio/codec/tnd_ae_codec_g711.h"
#include "audio/codec/tnd_ae_codec_ilbc.h"
#include "audio/codec/tnd_ae_codec_isac.h"
#include "audio/codec/tnd_ae_codec_opus.h"

namespace {

TEST(CodecTableTest, EnumeratesTheTenRows) {
  int count = 0;
  EXPECT_EQ(TndAEGetSupportedCodecNum(&count), 0);
  EXPECT_EQ(count, 10);
  struct Row {
    int pltype;
    const char* plname;
    int plfreq, pacsize, channels, rate;
  };
  const Row rows[] = {
      {0, "TNDAE_G711_ULAW", 8000, 160, 1, 64000},    {8, "TNDAE_G711_ALAW", 8000, 160, 1, 64000},
      {102, "TNDAE_iLBC", 8000, 240, 1, 133000},      {101, "TNDAE_OPUS", 48000, 960, 1, 25000},
      {103, "WebRTC_ISAC_WB", 16000, 480, 1, 32000},  {104, "WebRTC_ISAC_SWB", 32000, 960, 1, 56000},
      {13, "WebRTC_CNG_RFC3389", 8000, 240, 1, 32000}, {98, "WebRTC_CNG_16K", 16000, 480, 1, 32000},
      {99, "WebRTC_CNG_32K", 32000, 960, 1, 56000},   {127, "WebRTC_Redundancy", 8000, 0, 1, 0},
  };
  // Index i has to come back as codecIndex, because the factory later uses that field to find the
  // row.
  for (unsigned i = 0; i < 10; ++i) {
    tagTndAECodecInst inst;
    ASSERT_EQ(EnumerateTndAECodec(&inst, i), 0);
    EXPECT_EQ(inst.pltype, rows[i].pltype) << i;
    EXPECT_EQ(inst.plname, rows[i].plname) << i;
    EXPECT_EQ(inst.plfreq, rows[i].plfreq) << i;
    EXPECT_EQ(inst.pacsize, rows[i].pacsize) << i;
    EXPECT_EQ(inst.channels, rows[i].channels) << i;
    EXPECT_EQ(inst.rate, rows[i].rate) << i;
    EXPECT_EQ(inst.codecIndex, static_cast<int>(i));
  }
}

TEST(CodecTableTest, IndexOutOfRangeLeavesAnEmptyDescriptor) {
  // 10 is the first index past the table, and 0xFFFFFFFF is what -1 becomes as unsigned.
  for (unsigned index : {10u, 0xFFFFFFFFu}) {
    // Filled with a full Opus row first, so that a field the call fails to clear shows up.
    // codecIndex is the exception: it must keep its 7.
    tagTndAECodecInst inst{101, "TNDAE_OPUS", 48000, 960, 1, 25000, 7};
    EXPECT_EQ(EnumerateTndAECodec(&inst, index), -1);
    EXPECT_EQ(inst.pltype, -1);
    EXPECT_EQ(inst.plname, "");
    EXPECT_EQ(inst.plfreq, 0);
    EXPECT_EQ(inst.pacsize, 0);
    EXPECT_EQ(inst.channels, 0);
    EXPECT_EQ(inst.rate, 0);
    EXPECT_EQ(inst.codecIndex, 7);
  }
}

enum class Made { kNothing, kUlaw, kAlaw, kOpus, kIlbc, kIsacWide, kIsacSuper };

// Tells the codecs apart by their dynamic type. One class serves both G.711 laws and one serves
// both iSAC bands, so those two are asked for their law or decoder rate as well.
Made Kind(ITndAeCodec* codec) {
  if (codec == nullptr) return Made::kNothing;
  if (auto* g711 = dynamic_cast<CTndAeCodecG711*>(codec)) {
    return g711->law() == TNDAE_G711_ULAW ? Made::kUlaw : Made::kAlaw;
  }
  if (dynamic_cast<CTndAeCodecOpus*>(codec) != nullptr) return Made::kOpus;
  if (dynamic_cast<CTndAeCodeciLBC*>(codec) != nullptr) return Made::kIlbc;
  if (auto* isac = dynamic_cast<CTndAeCodeciSAC*>(codec)) {
    return isac->DecoderRate() == 32000 ? Made::kIsacSuper : Made::kIsacWide;
  }
  // An object of a further class fails the test here, rather than passing for "nothing made".
  ADD_FAILURE() << "unknown codec object";
  return Made::kNothing;
}

// The name must equal the one in the row that codecIndex selects, while the payload type picks the
// codec. So type 8 with the mu-law name at index 0 makes A-law, but type 0 with the mu-law name at
// index 1 makes nothing. Only an index outside the table is refused; other mismatches answer 0 and
// leave the pointer null.
TEST(CodecFactoryTest, SelectsByPayloadTypeAndTheRowsName) {
  struct Case {
    const char* what;
    int codecIndex;
    int pltype;
    const char* plname;
    int pacsize;
    int result;
    Made made;
  };
  const Case cases[] = {
      {"mu-law", 0, 0, "TNDAE_G711_ULAW", 160, 0, Made::kUlaw},
      {"A-law", 1, 8, "TNDAE_G711_ALAW", 160, 0, Made::kAlaw},
      {"type 8 with the mu-law name", 0, 8, "TNDAE_G711_ULAW", 160, 0, Made::kAlaw},
      {"Opus", 3, 101, "TNDAE_OPUS", 960, 0, Made::kOpus},
      {"index 10", 10, 0, "TNDAE_G711_ULAW", 160, TNDAE_CODEC_REFUSED, Made::kNothing},
      {"index -1", -1, 0, "TNDAE_G711_ULAW", 160, TNDAE_CODEC_REFUSED, Made::kNothing},
      {"RED", 9, 127, "WebRTC_Redundancy", 0, 0, Made::kNothing},
      {"comfort noise", 6, 13, "WebRTC_CNG_RFC3389", 240, 0, Made::kNothing},
      {"iLBC at 480 samples", 2, 102, "TNDAE_iLBC", 480, 0, Made::kNothing},
      {"iLBC at 160 samples", 2, 102, "TNDAE_iLBC", 160, 0, Made::kIlbc},
      {"iLBC at 240 samples", 2, 102, "TNDAE_iLBC", 240, 0, Made::kIlbc},
      {"iSAC wideband", 4, 103, "WebRTC_ISAC_WB", 480, 0, Made::kIsacWide},
      {"iSAC super-wideband", 5, 104, "WebRTC_ISAC_SWB", 960, 0, Made::kIsacSuper},
      {"name with a trailing blank", 0, 0, "TNDAE_G711_ULAW ", 160, 0, Made::kNothing},
      {"name of another row", 1, 0, "TNDAE_G711_ULAW", 160, 0, Made::kNothing},
      {"unknown payload type", 0, 96, "TNDAE_G711_ULAW", 160, 0, Made::kNothing},
  };
  for (const Case& c : cases) {
    // Frequency, channels and rate are the same in every case, even for Opus and iSAC, so the
    // choice cannot depend on them.
    tagTndAECodecInst inst{c.pltype, c.plname, 8000, c.pacsize, 1, 64000, c.codecIndex};
    ITndAeCodec* codec = nullptr;
    EXPECT_EQ(CreateTndAECodecInstance(&codec, inst), c.result) << c.what;
    EXPECT_EQ(Kind(codec), c.made) << c.what;
    // Runs for the cases without an object too, as this function accepts null and answers 0.
    EXPECT_EQ(DestroyTndAECodecInstance(codec), 0);
  }
}

TEST(CodecFactoryTest, PerCodecFactoriesRefuseNull) {
  EXPECT_EQ(CreateG711Codec(nullptr, true), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(CreateOpusCodec(nullptr), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(DestroyG711Codec(nullptr), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(DestroyOpusCodec(nullptr), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(CreateiLBCodec(nullptr), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(DestroyiLBCCodec(nullptr), TNDAE_CODEC_REFUSED);
  // Unlike the destroy functions of the single codecs, the general one takes null as success.
  EXPECT_EQ(DestroyTndAECodecInstance(nullptr), 0);
  ITndAeCodec* codec = nullptr;
  // The flag false selects A-law here; for iSAC below, true selects super-wideband. Creation is
  // asserted because the same pointer is reused, and after a failure Kind would read an object
  // already destroyed.
  ASSERT_EQ(CreateG711Codec(&codec, false), 0);
  EXPECT_EQ(Kind(codec), Made::kAlaw);
  EXPECT_EQ(DestroyG711Codec(codec), 0);
  ASSERT_EQ(CreateOpusCodec(&codec), 0);
  EXPECT_EQ(Kind(codec), Made::kOpus);
  EXPECT_EQ(DestroyOpusCodec(codec), 0);
  ASSERT_EQ(CreateiLBCodec(&codec), 0);
  EXPECT_EQ(Kind(codec), Made::kIlbc);
  EXPECT_EQ(DestroyiLBCCodec(codec), 0);
  EXPECT_EQ(CreateISACCodec(nullptr, true), TNDAE_CODEC_REFUSED);
  EXPECT_EQ(DestroyISACCodec(nullptr), TNDAE_CODEC_REFUSED);
  ASSERT_EQ(CreateISACCodec(&codec, true), 0);
  EXPECT_EQ(Kind(codec), Made::kIsacSuper);
  EXPECT_EQ(DestroyISACCodec(codec), 0);
}

}  // namespace
