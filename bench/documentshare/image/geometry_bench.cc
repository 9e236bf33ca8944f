// Flattening arcs and Beziers against cairo's own flattening of the same
// curves at the same tolerance, and the curve fitter's cost per point.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_fit.h"

namespace {

// Three quarters of a circle of radius 1000 and an S-shaped cubic about
// 1000 units long.
constexpr int kRadius = 1000;
constexpr double kArcTolerance = 0.01;    // the integer arc functions' default
constexpr double kBezierTolerance = 0.1;  // BezierToPolyline2's
const tagPOINT kCubic[4] = {{0, 0}, {300, 900}, {700, -900}, {1000, 0}};

class Cairo {
 public:
  Cairo() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr_(cairo_create(surface_)) {}
  ~Cairo() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* get() { return cr_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

long FlatPoints(cairo_t* cr) {
  cairo_path_t* path = cairo_copy_path_flat(cr);
  long points = 0;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) points += path->data[i].header.length - 1;
  cairo_path_destroy(path);
  return points;
}

void Report(benchmark::State& state, long points) {
  state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  state.counters["points/curve"] = double(points) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_ArcToPolyline2(benchmark::State& state) {
  long points = 0;
  for (auto _ : state) {
    int n = 0;
    tagGemIntPoint* p = ArcToPolyline2(0, 0, 2 * kRadius, 2 * kRadius, 0, 270, 1, &n, kArcTolerance);
    benchmark::DoNotOptimize(p);
    std::free(p);
    points += n;
  }
  Report(state, points);
}
BENCHMARK(BM_ArcToPolyline2);

void BM_CairoArcFlat(benchmark::State& state) {
  Cairo c;
  cairo_set_tolerance(c.get(), kArcTolerance);
  long points = 0;
  for (auto _ : state) {
    cairo_new_path(c.get());
    cairo_arc(c.get(), kRadius, kRadius, kRadius, 0, 1.5 * M_PI);
    points += FlatPoints(c.get());
  }
  Report(state, points);
}
BENCHMARK(BM_CairoArcFlat);

void BM_BezierToPolyline2(benchmark::State& state) {
  long points = 0;
  for (auto _ : state) {
    int n = 0;
    tagGemIntPoint* p = BezierToPolyline2(kCubic, 4, &n, 0);
    benchmark::DoNotOptimize(p);
    std::free(p);
    points += n;
  }
  Report(state, points);
}
BENCHMARK(BM_BezierToPolyline2);

void BM_CairoBezierFlat(benchmark::State& state) {
  Cairo c;
  cairo_set_tolerance(c.get(), kBezierTolerance);
  long points = 0;
  for (auto _ : state) {
    cairo_new_path(c.get());
    cairo_move_to(c.get(), kCubic[0].x, kCubic[0].y);
    cairo_curve_to(c.get(), kCubic[1].x, kCubic[1].y, kCubic[2].x, kCubic[2].y, kCubic[3].x, kCubic[3].y);
    points += FlatPoints(c.get());
  }
  Report(state, points);
}
BENCHMARK(BM_CairoBezierFlat);

// A whole circle of radius 5,000 sampled at the given count: the same curve
// at ten times the points should cost about ten times as much.
void BM_FitCurve(benchmark::State& state) {
  tagGemPoint* samples = nullptr;
  int n = static_cast<int>(state.range(0));
  ArcToFloatPolyline2(-5000, -5000, 5000, 5000, 0, 360, 1, &samples, &n, 0);
  for (auto _ : state) {
    int count = 0;
    tagGemPoint* fit = FitCurve(samples, n, 4.0, &count);
    benchmark::DoNotOptimize(fit);
    std::free(fit);
  }
  std::free(samples);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FitCurve)->Arg(1000)->Arg(10000);

}  // namespace
