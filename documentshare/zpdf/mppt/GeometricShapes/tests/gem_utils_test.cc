/*
 * Pins the number and geometry helpers: conversion to 32-bit integers, angles in degrees with y
 * growing downwards, inner and outer boxes, box rotation, and the start and sweep of arcs. Most
 * checks are tables of literal results, including NaN, infinite and oversized input. Helpers that
 * can refuse return false, and the tests check that outputs keep their earlier values.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pd_geometric {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Rounding, HalfAwayFromZeroNaNAndRange) {
  struct Case {
    double v;
    int32_t round, trunc;
  };
  // 0.49999999999999994 rounds to 1 because adding 0.5 already gives 1.0 in double precision;
  // std::round would give 0. Halves move away from zero on both sides, so -2.5 gives -3.
  const Case cases[] = {
      {2.5, 3, 2},   {-2.5, -3, -2},     {17.5, 18, 17},    {-0.4, 0, 0},       {0.49999999999999994, 1, 0},
      {std::nan(""), 0, 0}, {1e30, kMax, kMax}, {-1e30, kMin, kMin}, {2147483647.4, kMax, kMax},
      {-2147483648.6, kMin, kMin}, {INFINITY, kMax, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.v), c.round) << c.v;
    EXPECT_EQ(TruncToInt(c.v), c.trunc) << c.v;
  }
}

TEST(Geometry, AngleTable) {
  struct Case {
    const char* name;
    float got, want;
  };
  // A sweep is end minus start brought into 0 to 360: 0 - 270 = -270 gives 90, and 0 + 400 gives
  // 40, but a full 360 is not reduced to 0. CalculateAngle likewise gives 360, not 0, straight to
  // the right, and 90 for two equal points. In the ellipse row, (100, 100) is divided by the half
  // axes 100 and 50, giving atan(2 / 1).
  const Case cases[] = {
      {"sweep 270,0", GetSweepAngle(270, 0), 90},
      {"sweep 0,270", GetSweepAngle(0, 270), 270},
      {"sweep -90,0", GetSweepAngle(-90, 0), 90},
      {"sweep 30,30", GetSweepAngle(30, 30), 0},
      {"sweep -400,0", GetSweepAngle(-400, 0), 40},
      {"sweep 0,360", GetSweepAngle(0, 360), 360},
      {"angle (10,0)", CalculateAngle({10, 0}, {0, 0}), 360},
      {"angle (0,10)", CalculateAngle({0, 10}, {0, 0}), 90},
      {"angle (0,-10)", CalculateAngle({0, -10}, {0, 0}), 270},
      {"angle (-10,0)", CalculateAngle({-10, 0}, {0, 0}), 180},
      {"angle (10,10)", CalculateAngle({10, 10}, {0, 0}), 45},
      {"angle same point", CalculateAngle({3, 3}, {3, 3}), 90},
      {"angle (-10,-10)", CalculateAngle({-10, -10}, {0, 0}), 225},
      {"angle (10,-10)", CalculateAngle({10, -10}, {0, 0}), 315},
      {"ellipse 200x100", CalculateAngleInEllipse(Rect(0, 0, 200, 100), {100, 100}, {0, 0}),
       static_cast<float>(std::atan(2.0) * 180 / 3.141592653589793)},
      {"ellipse zero height", CalculateAngleInEllipse(Rect(0, 0, 200, 0), {100, 100}, {0, 0}), 0},
      {"radian to angle", RadianToAngle(3.14159265f), 180},
      {"angle to radian", AngleToRadian(90), 1.5707964f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4) << c.name;
}

TEST(Geometry, RectTable) {
  const float adj[2] = {0.25f, 0.0f};
  Rect outer, inner;
  ASSERT_TRUE(calculateDualRect(GeometricProperty(Rect(0, 0, 100, 60), {}, nullptr, 0), 0.25f, outer, inner));
  EXPECT_EQ(outer, Rect(0, 0, 100, 60));
  // The inset is 0.25 of the smaller side, 60, so 15 on each edge. Nothing clamps it: 0.75 gives
  // 45 and a height of 60 - 90 = -30. NaN counts as no inset.
  EXPECT_EQ(inner, Rect(15, 15, 70, 30));
  ASSERT_TRUE(calculateDualRect(GeometricProperty(Rect(0, 0, 100, 60), {}, nullptr, 0), 0.75f, outer, inner));
  EXPECT_EQ(inner, Rect(45, 45, 10, -30));
  ASSERT_TRUE(calculateDualRect(GeometricProperty(Rect(0, 0, 100, 60), {}, nullptr, 0), 1e30f, outer, inner));
  EXPECT_EQ(inner, Rect(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()));
  ASSERT_TRUE(calculateDualRect(GeometricProperty(Rect(0, 0, 100, 60), {}, nullptr, 0), std::nanf(""), outer, inner));
  EXPECT_EQ(inner, Rect(0, 0, 100, 60));

  // Here each axis has its own inset, 0.25 * 100 = 25 and 0.25 * 60 = 15. The adjust value decides
  // and the 9.0 passed has no effect; without adjust values the call refuses.
  ASSERT_TRUE(calculatePptDualRect(GeometricProperty(Rect(0, 0, 100, 60), {}, adj, 1), 9.0f, outer, inner));
  EXPECT_EQ(outer, Rect(0, 0, 100, 60));
  EXPECT_EQ(inner, Rect(25, 15, 50, 30));
  // Beyond 16 bits the boxes keep their place.
  ASSERT_TRUE(calculatePptDualRect(GeometricProperty(Rect(0, 0, 40000, 40000), {}, adj, 1), 0, outer, inner));
  EXPECT_EQ(outer, Rect(0, 0, 40000, 40000));
  EXPECT_EQ(inner, Rect(10000, 10000, 20000, 20000));
  Rect untouched(1, 1, 1, 1);
  EXPECT_FALSE(calculatePptDualRect(GeometricProperty(Rect(0, 0, 10, 10), {}, nullptr, 0), 0, untouched, untouched));
  EXPECT_EQ(untouched, Rect(1, 1, 1, 1));

  struct Turn {
    Rect in;
    float angle;
    Rect out;
  };
  // A quarter turn either way swaps the sides about the centre: 100 by 50 about (50, 25) becomes
  // 50 by 100, with left 50 - 25 = 25 and top 25 - 50 = -25.
  const Turn turns[] = {
      {Rect(0, 0, 100, 50), -1.5707964f, Rect(25, -25, 50, 100)},
      {Rect(0, 0, 100, 50), 1.5707964f, Rect(25, -25, 50, 100)},
      {Rect(3, 4, 100, 50), 0.0f, Rect(3, 4, 100, 50)},
      {Rect(0, 0, 100, 100), 3.14159265f, Rect(0, 0, 100, 100)},
  };
  for (const Turn& t : turns) {
    Rect r = t.in;
    RotateRect(r, t.angle);
    EXPECT_EQ(r, t.out) << t.angle;
  }
}

TEST(Geometry, ArcInfo) {
  const float adj[2] = {2.7f, 0.0f};
  float start = -1, sweep = -1;
  EXPECT_FALSE(GetArcInfo(start, sweep, GeometricProperty(Rect(), {}, adj, 1)));
  EXPECT_EQ(start, -1);
  // Adjust values count hundreds of degrees, so 2.7 is 270, and the sweep runs from there to 0.
  EXPECT_TRUE(GetArcInfo(start, sweep, GeometricProperty(Rect(), {}, adj, 2)));
  EXPECT_FLOAT_EQ(start, 270);
  EXPECT_FLOAT_EQ(sweep, 90);

  // A flat arc near the vertical axis lies on an ellipse far beyond 16 bits;
  // its box keeps its place. The sweep runs from the given start to 0.
  const float ppt[2] = {280.0f, 275.0f};
  Rect box(7, 7, 7, 7);
  start = 30;
  EXPECT_TRUE(GetPptArcInfo(box, start, sweep, GeometricProperty(Rect(0, 0, 6000, 6000), {}, ppt, 2)));
  EXPECT_EQ(start, 30);
  EXPECT_FLOAT_EQ(sweep, 330);
  // The half axes are 6000 / cos 280 = 34553 and 6000 / |sin 275| = 6023. The box has twice these
  // sizes and is centred on (0, 0).
  EXPECT_EQ(box, Rect(-34553, -6023, 69106, 12046));

  // Refusals leave the outputs as they were.
  const float nanAngles[2] = {std::nanf(""), 10.0f};
  box = Rect(7, 7, 7, 7);
  EXPECT_FALSE(GetPptArcInfo(box, start, sweep, GeometricProperty(Rect(0, 0, 100, 100), {}, nanAngles, 2)));
  EXPECT_FALSE(GetPptArcInfo(box, start, sweep, GeometricProperty(Rect(0, 0, 6000, 6000), {}, ppt, 1)));
  EXPECT_EQ(box, Rect(7, 7, 7, 7));
}

}  // namespace
}  // namespace pd_geometric
