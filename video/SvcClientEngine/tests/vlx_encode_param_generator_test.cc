/*
 * Builds encode parameter generators through the factory and compares their level ladders with
 * worked numbers. Make supplies a fresh generator and Level reads one level's record out of it;
 * the tests then check bit rates, frame rates, caps and range handling. A generator keeps a
 * performance level that lowers the maximum level of each mode, so checks of the maxima depend on
 * which status call came before. The shared-video kind has no levels until it is told its source
 * resolution.
 */
#include "video/SvcClientEngine/vlx_encode_param_generator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "video/common/vlx_result.h"

namespace {

using Generator = std::unique_ptr<IVlxEncodeParamGenerator>;

// The unique_ptr owns the generator and deletes it through the interface. A fresh one for each use
// matters because SetPerformanceStatus and SetSourceResolution change the object's later answers.
Generator Make(int source, int controller) {
  return Generator(CVlxEncodeParamFactory::Create(source, controller));
}

// A refused level is reported with its number but does not stop the caller, which then goes on
// with whatever the zeroed record holds.
tagSvcEncodeParam Level(IVlxEncodeParamGenerator& g, unsigned int level) {
  tagSvcEncodeParam p{};
  EXPECT_EQ(g.GetEncodeParam(&p, level), VLX_S_OK) << level;
  return p;
}

TEST(EncodeParamGenerator, LaddersOfTheFourCameraKinds) {
  // Both arrays are indexed by mode, 0 to 3. The last maximum is the top of the ladder, so it
  // equals levels - 1: 37 for 38 levels, 43 for 44.
  struct Case {
    const char* name;
    int source, controller;
    uint32_t levels;
    uint32_t defaults[4];
    uint32_t maxima[4];
  } cases[] = {
      {"SVC", SourceType_Meeting_SVC, 0, 38, {1, 5, 16, 31}, {1, 5, 19, 37}},
      {"P2P", SourceType_Meeting_P2P, 0, 44, {1, 6, 17, 37}, {1, 6, 20, 43}},
      {"15-fps P2P", SourceType_Meeting_P2P, 4, 39, {2, 5, 17, 37}, {2, 5, 18, 38}},
      {"15-fps SVC", SourceType_Meeting_SVC, 4, 44, {2, 5, 18, 42}, {2, 5, 19, 43}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generator g = Make(c.source, c.controller);
    // These answers belong to a new generator, which starts at performance level 2; they have to
    // be read before SetPerformanceStatus below raises it.
    EXPECT_EQ(g->GetTotalLevelNum(), c.levels);
    EXPECT_EQ(g->GetModeNum(), 4u);
    EXPECT_EQ(g->GetPerformanceLevel(), 2u);
    EXPECT_FALSE(g->CheckPerformanceSupportHD());
    for (unsigned int m = 0; m < 4; ++m) EXPECT_EQ(g->GetDefaultLevel(m), c.defaults[m]) << m;
    // At performance level 2 the mode-2 maximum caps every mode.
    EXPECT_EQ(g->GetMaxLevel(3), c.maxima[2]);
    EXPECT_EQ(g->GetMaxLevel(1), c.maxima[1]);
    // Type 0 raises the performance level from 2 to 3, which lifts the cap. For the SVC row
    // GetMaxLevel(3) was 19 before this call and is 37 after it.
    ASSERT_EQ(g->SetPerformanceStatus(0, 0), VLX_S_OK);
    EXPECT_EQ(g->GetPerformanceLevel(), 3u);
    EXPECT_TRUE(g->CheckPerformanceSupportHD());
    for (unsigned int m = 0; m < 4; ++m) EXPECT_EQ(g->GetMaxLevel(m), c.maxima[m]) << m;
    // A mode past the last one gives 0, which a caller cannot tell from a real level 0.
    EXPECT_EQ(g->GetMaxLevel(4), 0u);
    EXPECT_EQ(g->GetDefaultLevel(4), 0u);
    // Levels rise in total bit rate and every layer present is flagged.
    for (uint32_t l = 0; l < c.levels; ++l) {
      const tagSvcEncodeParam p = Level(*g, l);
      ASSERT_GE(p.nModeNum, 1);
      ASSERT_LE(p.nModeNum, 4);
      EXPECT_EQ(p.nRateControlMode, 1);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(p.nLayerFlag[i], i < p.nModeNum ? 1 : 0);
      if (l > 0) {
        // Not strictly greater, since neighbouring levels may share a total: SVC levels 12 and 13
        // both carry 644000 bit/s.
        EXPECT_GE(g->GetLevelBitRate(l, 255), g->GetLevelBitRate(l - 1, 255)) << l;
      }
    }
  }
}

TEST(EncodeParamGenerator, SvcLevelsAndSpatialConfigurations) {
  Generator g = Make(SourceType_Meeting_SVC, 0);
  auto* base = static_cast<CVlxBaseEncodeParamGenerator*>(g.get());
  // The last level of each spatial configuration. A configuration starts one past the previous
  // maximum, so they cover levels 0-2, 3-7, 8-12, 13-19, 20-26 and 27-37.
  const uint32_t maxima[6] = {2, 7, 12, 19, 26, 37};
  ASSERT_EQ(base->SpatialNum(), 6u);
  for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(base->SpatialLevelMax(i), maxima[i]) << i;
  // 255 selects all layers and so gives the total; 1 and 2 further down select a single layer.
  // Level 4 adds up to 64000 + 150000 = 214000.
  EXPECT_EQ(g->GetLevelBitRate(0, 255), 44000u);
  EXPECT_EQ(g->GetLevelBitRate(1, 255), 64000u);
  EXPECT_EQ(g->GetLevelBitRate(2, 255), 84000u);
  EXPECT_EQ(g->GetLevelBitRate(12, 255), 644000u);
  EXPECT_EQ(g->GetLevelBitRate(13, 255), 644000u);
  EXPECT_EQ(g->GetLevelBitRate(99, 255), 2734000u);  // clamped to the last level
  EXPECT_EQ(g->GetLevelBitRate(4, 1), 64000u);        // the lower layer only
  EXPECT_EQ(g->GetLevelBitRate(4, 2), 150000u);       // the top layer only

  // The match is the highest level whose total fits in the bit rate: 63999 misses level 1 by one
  // bit and stays at 0. A rate below the ladder also gives 0, and of the equal totals at 12 and 13
  // the lower level is taken.
  struct Match {
    unsigned long bitRate;
    uint32_t level;
  } matches[] = {{644000, 12}, {10000, 0}, {10000000, 37}, {44000, 0}, {63999, 0}, {64000, 1}, {2733999, 36}};
  for (const Match& m : matches) EXPECT_EQ(g->GetMatchLevel(m.bitRate), m.level) << m.bitRate;

  // Top layers of 320 x 180 levels against the 320 x 180 anchor at 12 fps
  // and 180000 bit/s: 12 x (top / 180000)^2, limited to 6..18.
  const float fps[5] = {6.0f, 12.0f * 150.0f * 150.0f / (180.0f * 180.0f), 12.0f,
                        12.0f * 210.0f * 210.0f / (180.0f * 180.0f), 18.0f};
  // Levels 3 to 7 are the whole second configuration. Level 3 has a top layer of 120000, so 12 x
  // (120 / 180)^2 = 5.33 is raised to 6, and level 7 is held at 18.
  for (unsigned int l = 3; l <= 7; ++l) {
    const tagSvcEncodeParam p = Level(*g, l);
    ASSERT_EQ(p.nModeNum, 2);
    EXPECT_EQ(p.nWidth[1], 320);
    EXPECT_EQ(p.nHeight[1], 180);
    EXPECT_EQ(p.nBitRate[0], 64000);
    EXPECT_EQ(p.fFrameRate[0], 6.0f);
    EXPECT_NEAR(p.fFrameRate[1], fps[l - 3], 1e-4) << l;
  }
  // Plain figures beside the computed ones above, so that a slip in the expected formula itself
  // would show: 12 x 25 / 36 = 8.33 and 12 x 49 / 36 = 16.33.
  EXPECT_NEAR(Level(*g, 4).fFrameRate[1], 8.33f, 0.005f);
  EXPECT_NEAR(Level(*g, 6).fFrameRate[1], 16.33f, 0.005f);

  // The first 960 x 540 level carries three lower layers, the anchors.
  const tagSvcEncodeParam p = Level(*g, 20);
  ASSERT_EQ(p.nModeNum, 4);
  EXPECT_EQ(p.nWidth[2], 640);
  EXPECT_EQ(p.nBitRate[2], 520000);
  EXPECT_EQ(p.nWidth[3], 960);
  // The top layer gets what the level's total leaves after the lower three: 1514000 - 764000 =
  // 750000.
  EXPECT_EQ(p.nBitRate[3], 1514000 - 64000 - 180000 - 520000);
}

// Pins the record byte for byte, so a field that is moved, resized or inserted fails here. The
// expected bytes are little-endian: 64000 is 00 FA 00 00 and 120000 is C0 D4 01 00.
TEST(EncodeParamGenerator, LevelRecordLayout) {
  Generator g = Make(SourceType_Meeting_SVC, 0);
  const tagSvcEncodeParam p = Level(*g, 3);
  const unsigned char want[104] = {
      0x02, 0x00, 0x00, 0x00,                                                          // two layers
      0xA0, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // widths
      0x5A, 0x00, 0x00, 0x00, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // heights
      0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 6.0 fps
      0x00, 0xFA, 0x00, 0x00, 0xC0, 0xD4, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // bit rates
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // flags
      0x01, 0x00, 0x00, 0x00,                                                          // rate control
      0x00, 0x00, 0x00, 0x00,                                                          // padding
      0x00, 0x00, 0x00, 0x00,                                                          // intra coding
      0x00, 0x00, 0x00, 0x00,                                                          // long-term reference
      0x00, 0x00, 0x00, 0x00};                                                         // slices
  // Has to hold before the comparisons, which would otherwise read the wrong fields or run past
  // the end of one side.
  ASSERT_EQ(sizeof(p), sizeof(want));
  // The bytes after each one-byte flag are the compiler's padding, whatever
  // a copy left there: only the fields' own bytes are compared.
  ASSERT_EQ(offsetof(tagSvcEncodeParam, bPeriodicIntra), 92u);
  ASSERT_EQ(offsetof(tagSvcEncodeParam, nLongTermRef), 96u);
  ASSERT_EQ(offsetof(tagSvcEncodeParam, bMultipleSlices), 100u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  // 93 bytes reach from the start through the one-byte flag at offset 92. The next call takes the
  // four bytes at 96 and the flag at 100, so 93-95 and 101-103 are left out.
  EXPECT_EQ(std::memcmp(bytes, want, 93), 0);
  EXPECT_EQ(std::memcmp(bytes + 96, want + 96, 5), 0);
}

TEST(EncodeParamGenerator, LevelQueriesRefuseOutOfRange) {
  Generator g = Make(SourceType_Meeting_SVC, 0);
  tagSvcEncodeParam p{};
  EXPECT_EQ(g->GetEncodeParam(&p, 38), VLX_E_INVALIDARG);
  EXPECT_EQ(g->GetEncodeParam(nullptr, 0), VLX_E_INVALIDARG);

  // The answer is the index of the spatial configuration holding the level: 12 ends configuration
  // 2 and 13 opens configuration 3. Level 38 is past the end.
  struct Perf {
    unsigned int level;
    int32_t answer;
    unsigned int performance;
  } perfs[] = {{0, VLX_S_OK, 0}, {2, VLX_S_OK, 0}, {3, VLX_S_OK, 1}, {12, VLX_S_OK, 2},
               {13, VLX_S_OK, 3}, {37, VLX_S_OK, 5}, {38, VLX_E_INVALIDARG, 99}};
  for (const Perf& c : perfs) {
    // Reset for each row, so the 99 expected for level 38 proves that a refused query leaves the
    // output as it was.
    unsigned int performance = 99;
    EXPECT_EQ(g->GetPerformanceFromEncodeLevel(performance, c.level), c.answer) << c.level;
    EXPECT_EQ(performance, c.performance) << c.level;
  }
  EXPECT_TRUE(g->IsSpatialMaxLevel(2));
  EXPECT_TRUE(g->IsSpatialMaxLevel(37));
  EXPECT_FALSE(g->IsSpatialMaxLevel(3));
  EXPECT_FALSE(g->IsSpatialMaxLevel(38));
  // Levels 3 and 7 are the two ends of one configuration, so moving between them changes bit rate
  // and frame rate but not the layers.
  EXPECT_FALSE(g->IsSpatialSwitch(3, 7));
  EXPECT_TRUE(g->IsSpatialSwitch(2, 3));
  EXPECT_TRUE(g->IsSpatialSwitch(12, 13));  // equal totals, other layer structure
  // With one level outside the ladder the answer is no switch, not an error.
  EXPECT_FALSE(g->IsSpatialSwitch(0, 38));
}

// The steps run on one generator, so each starts from the level the step before it left, the first
// from 2. Reordering the rows changes the expected results. A refused step keeps the level: type 1
// fails at 3 and leaves 3.
TEST(EncodeParamGenerator, PerformanceStatusMovesTheLevel) {
  struct Step {
    int type;
    unsigned int level;
    int32_t answer;
    uint32_t after;
  } steps[] = {
      {0, 9, VLX_S_OK, 3},   {1, 9, VLX_E_FAIL, 3}, {3, 3, VLX_S_OK, 2},    {3, 0, VLX_S_OK, 0},
      {3, 1, VLX_E_FAIL, 0}, {-1, 0, VLX_S_OK, 2},  {-1, 5, VLX_E_FAIL, 2}, {2, 1, VLX_S_OK, 1},
      {5, 7, VLX_S_OK, 7},
  };
  Generator g = Make(SourceType_Meeting_SVC, 0);
  for (const Step& s : steps) {
    EXPECT_EQ(g->SetPerformanceStatus(s.type, s.level), s.answer) << s.type << "," << s.level;
    EXPECT_EQ(g->GetPerformanceLevel(), s.after) << s.type << "," << s.level;
  }
}

TEST(EncodeParamGenerator, APerformanceLevelAboveThreeCapsLikeThree) {
  Generator g = Make(SourceType_Meeting_SVC, 0);
  // Level 7 is accepted and reported as it is, but there are only four modes to cap, so the maxima
  // equal those seen at level 3.
  ASSERT_EQ(g->SetPerformanceStatus(5, 7), VLX_S_OK);
  EXPECT_EQ(g->GetPerformanceLevel(), 7u);
  const uint32_t maxima[4] = {1, 5, 19, 37};
  for (unsigned int m = 0; m < 4; ++m) EXPECT_EQ(g->GetMaxLevel(m), maxima[m]) << m;
}

TEST(EncodeParamGenerator, FifteenFpsFrameRateModel) {
  struct Case {
    int width, height, bitRate;
    float fps;
  } cases[] = {
      {640, 360, 100000, 15.0f},   {640, 360, 117999, 15.0f}, {1280, 720, 2092000, 30.0f},
      {1280, 720, 2100000, 30.0f}, {640, 360, 500000, 25.0f},
      // d 250: 45.941 d - 0.0416 d^2 - 3474.2 = 5411.05; x 256 / 320 / 180 = 24.05
      {320, 180, 250000, 24.0f},
      // d 1500: 0.0305 d^2 - 0.696 d + 12124 = 79705; x 256 / 1280 / 720 = 22.14
      {1280, 720, 1500000, 22.0f},
  };
  // Exact float comparison works here because the model returns whole frame rates: 24.05 comes
  // back as 24 and 22.14 as 22.
  for (const Case& c : cases)
    EXPECT_EQ(VlxCalcFrameRate15Fps(c.width, c.height, c.bitRate), c.fps) << c.width << "x" << c.height << " " << c.bitRate;

  // The 15-fps kinds limit the model to 15..30.
  Generator g = Make(SourceType_Meeting_P2P, 4);
  for (uint32_t l = 0; l < g->GetTotalLevelNum(); ++l) {
    const tagSvcEncodeParam p = Level(*g, l);
    EXPECT_GE(p.fFrameRate[0], 15.0f);
    EXPECT_LE(p.fFrameRate[0], 30.0f);
  }
}

TEST(EncodeParamGenerator, SharedVideoSourceLadder) {
  Generator g = Make(SourceType_Video_Sharing, 0);
  EXPECT_EQ(g->GetTotalLevelNum(), 0u);
  EXPECT_EQ(g->GetPerformanceLevel(), 1u);
  // A zero width, height or frame rate is refused, each tried with the other two valid.
  EXPECT_EQ(g->SetSourceResolution(0, 120, 24.0f), VLX_E_INVALIDARG);
  EXPECT_EQ(g->SetSourceResolution(160, 0, 24.0f), VLX_E_INVALIDARG);
  EXPECT_EQ(g->SetSourceResolution(160, 120, 0.0f), VLX_E_INVALIDARG);

  // One layer: 96000 bit/s like the reference; 48000 to 120000 in 15000 steps.
  ASSERT_EQ(g->SetSourceResolution(160, 120, 24.0f), VLX_S_OK);
  EXPECT_EQ(g->GetModeNum(), 1u);
  // Half to one and a quarter of 96000 is 48000 to 120000. Steps of 15000 give 48000, 63000,
  // 78000, 93000 and 108000; the next, 123000, is over the limit, hence five levels.
  EXPECT_EQ(g->GetTotalLevelNum(), 5u);
  for (uint32_t l = 0; l < 5; ++l) {
    const tagSvcEncodeParam p = Level(*g, l);
    EXPECT_EQ(p.nModeNum, 1);
    EXPECT_EQ(p.nWidth[0], 160);
    EXPECT_EQ(p.nHeight[0], 120);
    EXPECT_EQ(p.nBitRate[0], static_cast<int32_t>(48000 + 15000 * l));
  }

  // A second resolution on the same generator replaces the ladder built for the first. The 30 fps
  // source is then treated as 24 fps.
  ASSERT_EQ(g->SetSourceResolution(1280, 720, 30.0f), VLX_S_OK);
  auto* svs = static_cast<CVlxEncodeParamSVS*>(g.get());
  EXPECT_EQ(svs->SourceFrameRate(), 24.0f);
  EXPECT_EQ(g->GetModeNum(), 2u);
  // Guards the loop below: without it a ladder holding single-layer levels alone would pass.
  bool sawTwoLayers = false;
  for (uint32_t l = 0; l < g->GetTotalLevelNum(); ++l) {
    const tagSvcEncodeParam p = Level(*g, l);
    if (p.nModeNum == 1) {
      EXPECT_EQ(p.nWidth[0], 640);
      EXPECT_EQ(p.nHeight[0], 360);
    } else {
      ASSERT_EQ(p.nModeNum, 2);
      sawTwoLayers = true;
      EXPECT_EQ(p.nWidth[0], 640);
      EXPECT_EQ(p.nHeight[0], 360);
      EXPECT_EQ(p.fFrameRate[0], 24.0f);
      EXPECT_EQ(p.nWidth[1], 1280);
      EXPECT_EQ(p.nHeight[1], 720);
    }
    // The range applies to the top layer, the one at index nModeNum - 1; in two-layer levels the
    // lower layer stays at the full 24 fps.
    EXPECT_GE(p.fFrameRate[p.nModeNum - 1], 12.0f);
    EXPECT_LE(p.fFrameRate[p.nModeNum - 1], 24.0f);
  }
  EXPECT_TRUE(sawTwoLayers);
  EXPECT_FALSE(g->CheckPerformanceSupportHD());

  // The step between levels grows with the picture size; the first value is the 15000 used in the
  // five-level ladder above.
  EXPECT_EQ(CVlxEncodeParamSVS::xGetBitrateGap(160, 120), 15000u);
  EXPECT_EQ(CVlxEncodeParamSVS::xGetBitrateGap(320, 240), 20000u);
  EXPECT_EQ(CVlxEncodeParamSVS::xGetBitrateGap(640, 480), 25000u);
}

TEST(EncodeParamGenerator, FactoryKinds) {
  // A source type the factory has no own kind for gets the shared-video generator. Its ladder is
  // still empty, so the match and bit rate queries have to answer 0 without reading a level.
  Generator other = Make(7, 0);
  EXPECT_EQ(other->GetTotalLevelNum(), 0u);
  EXPECT_EQ(static_cast<CVlxBaseEncodeParamGenerator*>(other.get())->SourceType(), SourceType_Video_Sharing);
  EXPECT_EQ(other->GetMatchLevel(100000), 0u);
  EXPECT_EQ(other->GetLevelBitRate(0, 255), 0u);
  // Held as a raw pointer because Destroy frees the generator itself; a unique_ptr would delete it
  // a second time. Destroy also clears the caller's pointer, which makes the repeated call
  // harmless.
  IVlxEncodeParamGenerator* g = CVlxEncodeParamFactory::Create(SourceType_Meeting_P2P, 0);
  EXPECT_EQ(static_cast<CVlxBaseEncodeParamGenerator*>(g)->SourceType(), SourceType_Meeting_P2P);
  EXPECT_EQ(CVlxEncodeParamFactory::Destroy(g), VLX_S_OK);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(CVlxEncodeParamFactory::Destroy(g), VLX_S_OK);
}

}  // namespace
