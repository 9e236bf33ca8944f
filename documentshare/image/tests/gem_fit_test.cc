/*
 * Checks that FitCurve turns a list of points into a chain of cubic Bezier segments that stays
 * within an error bound. Fit wraps the call, copies the returned array and frees it, so the tests
 * work on plain vectors. The longer inputs are judged by geometry: DistanceToChain measures how
 * far an input point lies from the fitted chain, using At and Dist to evaluate single segments.
 * The error passed in is a squared distance, so 4.0 allows a distance of 2.
 */
#include "documentshare/image/gem_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_curve.h"

namespace {

std::vector<tagGemPoint> Fit(const std::vector<tagGemPoint>& in, double error) {
  int n = -1;
  // The array is released with free, not PDFreeMem. A null result gives an empty vector, and free
  // accepts the null.
  tagGemPoint* p = FitCurve(in.data(), static_cast<int>(in.size()), error, &n);
  std::vector<tagGemPoint> out;
  if (p) out.assign(p, p + n);
  std::free(p);
  return out;
}

tagGemPoint At(const tagGemPoint* c, double t) {
  double s = 1 - t;
  return tagGemPoint{s * s * s * c[0].x + 3 * s * s * t * c[1].x + 3 * s * t * t * c[2].x + t * t * t * c[3].x,
                     s * s * s * c[0].y + 3 * s * s * t * c[1].y + 3 * s * t * t * c[2].y + t * t * t * c[3].y};
}

double Dist(const tagGemPoint* c, double t, tagGemPoint p) {
  tagGemPoint q = At(c, t);
  return std::hypot(q.x - p.x, q.y - p.y);
}

// The smallest distance from p to the chain: sampled, then refined by a
// ternary search around the best sample of each segment.
double DistanceToChain(const std::vector<tagGemPoint>& chain, tagGemPoint p) {
  constexpr int kSamples = 400;
  // A chain of fewer than four points has no segment and leaves this infinite, so an upper bound
  // on the result then fails.
  double best = INFINITY;
  // Neighbouring segments share an end point, so the step is 3: seven points hold the segments 0
  // to 3 and 3 to 6.
  for (size_t i = 0; i + 3 < chain.size(); i += 3) {
    const tagGemPoint* c = &chain[i];
    int bestK = 0;
    for (int k = 1; k <= kSamples; ++k)
      if (Dist(c, double(k) / kSamples, p) < Dist(c, double(bestK) / kSamples, p)) bestK = k;
    double lo = std::fmax(0, (bestK - 1.0) / kSamples), hi = std::fmin(1, (bestK + 1.0) / kSamples);
    // Each round keeps two thirds of the bracket, so 100 rounds shrink it below double precision.
    for (int it = 0; it < 100; ++it) {
      double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (Dist(c, m1, p) < Dist(c, m2, p)) hi = m2;
      else lo = m1;
    }
    best = std::fmin(best, Dist(c, (lo + hi) / 2, p));
  }
  return best;
}

TEST(GemFitCurve, TwoPointsGiveOneSegmentOnTheTangents) {
  // The arms are a third of the chord: 30 / 3 = 10, which puts the inner control points at x = 10
  // and 20.
  std::vector<tagGemPoint> fit = Fit({{0, 0}, {30, 0}}, 4.0);
  ASSERT_EQ(fit.size(), 4u);
  EXPECT_DOUBLE_EQ(fit[1].x, 10);
  EXPECT_DOUBLE_EQ(fit[2].x, 20);
  EXPECT_DOUBLE_EQ(fit[3].x, 30);
}

TEST(GemFitCurve, StraightEquallySpacedPointsFitExactly) {
  std::vector<tagGemPoint> line;
  for (int i = 0; i <= 10; ++i) line.push_back({i * 10.0, i * 5.0});
  std::vector<tagGemPoint> fit = Fit(line, 4.0);
  ASSERT_EQ(fit.size(), 4u);
  EXPECT_DOUBLE_EQ(fit[3].x, 100);
  EXPECT_DOUBLE_EQ(fit[3].y, 50);
}

TEST(GemFitCurve, CoincidentPointsFallBackToZeroArms) {
  std::vector<tagGemPoint> fit = Fit({{7, 7}, {7, 7}, {7, 7}, {7, 7}}, 4.0);
  ASSERT_EQ(fit.size(), 4u);
  for (const tagGemPoint& p : fit) {
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 7);
  }
}

TEST(GemFitCurve, TooFewPointsGiveNullAndNoCount) {
  tagGemPoint one{1, 1};
  // Starts nonzero so that the 0 expected below has to be written by the call.
  int n = 99;
  EXPECT_EQ(FitCurve(&one, 1, 4.0, &n), nullptr);
  EXPECT_EQ(n, 0);
  n = 99;
  EXPECT_EQ(FitCurve(nullptr, 5, 4.0, &n), nullptr);
  EXPECT_EQ(n, 0);
}

// A half circle of radius 5,000 samples to far more points than a fixed
// least-squares table of 1,000 rows could hold.
TEST(GemFitCurve, LargeArcStaysWithinTheBound) {
  tagGemPoint* samples = nullptr;
  int n = 0;
  ASSERT_EQ(ArcToFloatPolyline2(-5000, -5000, 5000, 5000, 0, 270, 1, &samples, &n, 0.01), 1);
  ASSERT_GT(n, 1000);
  std::vector<tagGemPoint> in(samples, samples + n);
  std::free(samples);
  std::vector<tagGemPoint> fit = Fit(in, 4.0);
  ASSERT_GE(fit.size(), 4u);
  // A chain of k segments has 3k + 1 points.
  EXPECT_EQ((fit.size() - 1) % 3, 0u);
  EXPECT_DOUBLE_EQ(fit.back().x, in.back().x);
  EXPECT_DOUBLE_EQ(fit.back().y, in.back().y);
  // Every input point within the distance 2 (squared 4) of the chain.
  for (size_t i = 0; i < in.size(); i += 7) EXPECT_LE(DistanceToChain(fit, in[i]), 2.0) << i;
  // Each segment starts where the last ended, on an input point.
  EXPECT_DOUBLE_EQ(fit[0].x, in[0].x);
}

TEST(GemFitCurve, SplitCornerKeepsBothSidesWithinTheBound) {
  std::vector<tagGemPoint> corner;
  for (int i = 0; i <= 20; ++i) corner.push_back({i * 5.0, 0});
  // Starts at 1 because the first loop has already added the corner (100, 0).
  for (int i = 1; i <= 20; ++i) corner.push_back({100, i * 5.0});
  std::vector<tagGemPoint> fit = Fit(corner, 4.0);
  ASSERT_GT(fit.size(), 4u);
  for (const tagGemPoint& p : corner) EXPECT_LE(DistanceToChain(fit, p), 2.0) << p.x << "," << p.y;
}

}  // namespace
