/*
 * Checks the E-model ratings against worked numbers. Each test calls init() first, which fills the
 * noise and delay terms that Calculate starts from. The table reuses one model for its cases,
 * which works because Calculate reads those terms without changing them.
 */
#include "audio/AudioEngine/qoe/tnd_qoe_g107.h"

#include <gtest/gtest.h>

namespace {

TEST(QoEG107, DefaultsGiveRoAndId) {
  TndQoE_G107 g;
  g.init();
  EXPECT_NEAR(g.Ro(), 110.139, 0.001);
  EXPECT_NEAR(g.Id(), 0.151, 0.001);
  // Arguments not above 0 take 8, 2, 35, 35.
  EXPECT_DOUBLE_EQ(g.GetRo(0, -1, 0, -5), g.Ro());
  EXPECT_NEAR(g.GetRo(0, 0, 0, 0), 110.139, 0.001);
}

TEST(QoEG107, RatingsTable) {
  struct Case {
    const char* name;
    int narrowband, effective, singlePlc, multi;
    float fastplay;
    double rNet, mosNet, r, mos;  // 0 = not checked
  } cases[] = {
      {"wideband clean", 0, 0, 0, 0, 1.0f, 82.94, 4.130, 69.76, 3.586},
      {"narrowband clean", 1, 0, 0, 0, 1.0f, 73.63, 3.762, 67.43, 3.474},
      {"wideband drop 5", 0, 5, 0, 0, 1.0f, 68.67, 3.534, 58.13, 3.003},
      {"wideband drop 10 burst 2", 0, 10, 1, 1, 1.0f, 54.41, 0, 46.50, 0},
      {"fastplay 1.2", 0, 0, 0, 0, 1.2f, 82.94, 4.130, 69.76 - 2.33, 0},
      {"fastplay 0.8", 0, 0, 0, 0, 0.8f, 82.94, 4.130, 69.76 - 2.33, 0},
  };
  TndQoE_G107 g;
  g.init();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TndQoESpkDataStat s;
    s.narrowband = c.narrowband;
    s.effectiveDropRate = c.effective;
    s.singlePlcRate = c.singlePlc;
    s.multiLossRate = c.multi;
    s.fastplayFactor = c.fastplay;
    g.Calculate(s);
    // Calculate truncates its ratings, so the table's fractions are cut the same way: 69.76 - 2.33
    // = 67.43 becomes 67.
    EXPECT_EQ(s.networkR, int(c.rNet));
    EXPECT_EQ(s.r, int(c.r));
    if (c.mosNet != 0) {
      EXPECT_NEAR(s.networkMos, c.mosNet, 0.001);
    }
    if (c.mos != 0) {
      EXPECT_NEAR(s.mos, c.mos, 0.001);
    }
  }
}

TEST(QoEG107, RatingsOutsideTheScale) {
  TndQoE_G107 g;
  g.init();
  // A much lower Ro (loud noise) gives negative ratings: MOS 1, R negative.
  g.GetRo(8, 2, 120, 120);
  TndQoESpkDataStat s;
  s.effectiveDropRate = 100;
  g.Calculate(s);
  EXPECT_LT(s.r, 0);
  EXPECT_FLOAT_EQ(s.mos, 1.0f);
  EXPECT_DOUBLE_EQ(g.MosOf(100.5), 4.5);
  EXPECT_DOUBLE_EQ(g.MosOf(-0.1), 1.0);
  // At exactly 100 the formula itself gives 1 + 3.5 + 0, so the curve meets the 4.5 cap without a
  // step.
  EXPECT_NEAR(g.MosOf(100), 4.5, 1e-9);
}

}  // namespace
