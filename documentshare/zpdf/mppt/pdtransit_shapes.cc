// The transitions that reveal the new page through a shape growing from the
// page centre: plus, circle, diamond, wedge and wheels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"

using pdtransit::Frame;
using pdtransit::Run;
using pdtransit::RunSteps;

namespace {

long Truncated(double x) { return static_cast<long>(x); }

tagPDRect Box(long l, long t, long r, long b) {
  return tagPDRect{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                   static_cast<int32_t>(b)};
}

// 362 points: the centre, then the circle of the page diagonal's radius at
// whole degrees from the top, turning towards the right (361 repeats 1).
std::vector<tagPOINT> CircleTable(const Frame& f) {
  const long cx = f.left + f.w / 2, cy = f.top + f.h / 2;
  // The radius is the whole diagonal, twice the distance from centre to corner: a 300 x 400 page
  // gives 500 where 250 would just touch the corners. The surplus leaves room for the straight
  // edges between neighbouring degrees.
  const double R = static_cast<double>(Truncated(std::sqrt(static_cast<double>(f.w) * f.w +
                                                          static_cast<double>(f.h) * f.h)));
  std::vector<tagPOINT> p(362);
  p[0] = {static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
  auto at = [](double v) { return static_cast<int32_t>(v); };
  // One pass fills the first quarter from both ends, 1 + i from the top and 91 - i from the right,
  // meeting at 46. The vertical term is subtracted because y grows downwards.
  for (int i = 0; i <= 45; ++i) {
    const double phi = (90 - i) * 0.0174532928;
    p[1 + i] = {at(cx + R * std::cos(phi)), at(cy - R * std::sin(phi))};
    p[91 - i] = {at(cx + R * std::sin(phi)), at(cy - R * std::cos(phi))};
  }
  for (int i = 0; i <= 90; ++i) {
    // A copy, since at i = 90 the next line overwrites p[91], the very point being mirrored.
    const tagPOINT q = p[1 + i];
    p[181 - i] = {q.x, static_cast<int32_t>(2 * cy - q.y)};
    p[181 + i] = {static_cast<int32_t>(2 * cx - q.x), static_cast<int32_t>(2 * cy - q.y)};
    p[361 - i] = {static_cast<int32_t>(2 * cx - q.x), q.y};
  }
  return p;
}

// Takes over the points and works out their bounding box, whose right and bottom are the largest
// coordinates themselves. An empty list returns early because the box starts from the first point.
tagPDTransitionShape Polygon(std::vector<tagPOINT> points) {
  tagPDTransitionShape s;
  s.points = std::move(points);
  if (s.points.empty()) return s;
  tagPDRect b{s.points[0].x, s.points[0].y, s.points[0].x, s.points[0].y};
  for (const tagPOINT& q : s.points) {
    b.left = std::min(b.left, q.x);
    b.top = std::min(b.top, q.y);
    b.right = std::max(b.right, q.x);
    b.bottom = std::max(b.bottom, q.y);
  }
  s.box = b;
  return s;
}

// Stages, runs the clock and shows shape(t) each step; 1. The shapes' whole
// pixels can fall short of the page's corners (the circle's radii and the
// table's points are truncated), so the page is shown whole before the
// finish.
template <class Shape>
unsigned char RevealThrough(const Run& run, float steps, float limit, Shape shape) {
  // Staging must precede the first step: the steps draw nothing themselves, they only name the
  // part of the work context to show. The lambdas hold copies because a stepped transition runs
  // them after this function has returned.
  run.Stage();
  return RunSteps(
      run.factor, steps, limit,
      [run, shape](float, float t) { run.page->OnAfterTransitingOneStepCallback(shape(t), run.view, kTransitShow); },
      [run] {
        run.ShowPage(kTransitShow);
        run.ShowPage(kTransitFinish);
      });
}

}  // namespace

// Two bars crossing at the centre make the plus: one of full height widening sideways, one of full
// width growing up and down. Being plain rectangles they go through Show, so staging and the clock
// are handled here and not by RevealThrough.
unsigned char TransitPlusOut(void* workContext, void* newPageContext, unsigned long, unsigned short,
                             unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  const Frame& f = run.frame;
  const long cx = f.left + f.w / 2, cy = f.top + f.h / 2;
  return RunSteps(run.factor, 19, 20, [=](float, float t) {
    // a is measured from the centre to each side, so the bars cover the page half way through: a
    // width of 720 at t = 9 gives 360. One clock read can carry t past 19, hence the fixed size
    // from there on.
    const long a = t >= 19 ? f.w : Truncated(f.w * static_cast<double>(t) / 18);
    const long b = t >= 19 ? f.h : Truncated(f.h * static_cast<double>(t) / 18);
    run.Show(Box(cx - a, f.top, cx + a, f.bottom));
    run.Show(Box(f.left, cy - b, f.right, cy + b));
  }, [run] { run.ShowPage(kTransitFinish); });
}

unsigned char TransitCircleOut(void* workContext, void* newPageContext, unsigned long, unsigned short,
                               unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  const Frame& f = run.frame;
  const long cx = f.left + f.w / 2, cy = f.top + f.h / 2;
  // Half axes a little over w / sqrt(2) and h / sqrt(2), where the ellipse would pass through the
  // page's corners. A width of 1000 gives 707, and t = 8.5 then gives x = 353.
  const long rx = Truncated(f.w * 1.4143 * 0.5), ry = Truncated(f.h * 1.4143 * 0.5);
  return RevealThrough(run, 18, 19, [=](float t) {
    const long x = t >= 18 ? rx : Truncated(rx * static_cast<double>(t) / 17);
    const long y = t >= 18 ? ry : Truncated(ry * static_cast<double>(t) / 17);
    tagPDTransitionShape s;
    s.ellipse = true;
    s.box = Box(cx - x, cy - y, cx + x, cy + y);
    return s;
  });
}

unsigned char TransitDiamondOut(void* workContext, void* newPageContext, unsigned long, unsigned short,
                                unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  const Frame& f = run.frame;
  const long cx = f.left + f.w / 2, cy = f.top + f.h / 2;
  return RevealThrough(run, 19, 20, [=](float t) {
    // The half diagonals end at twice the page's size. At t = 9 they equal f.w and f.h, which
    // already puts the page's corners on the diamond's edges.
    const long a = t >= 19 ? 2 * f.w : Truncated(2.0 * f.w * static_cast<double>(t) / 18);
    const long b = t >= 19 ? 2 * f.h : Truncated(2.0 * f.h * static_cast<double>(t) / 18);
    auto P = [](long x, long y) { return tagPOINT{static_cast<int32_t>(x), static_cast<int32_t>(y)}; };
    return Polygon({P(cx - a, cy), P(cx, cy - b), P(cx + a, cy), P(cx, cy + b)});
  });
}

unsigned char TransitWedge(void* workContext, void* newPageContext, unsigned long, unsigned short,
                           unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  const std::vector<tagPOINT> table = CircleTable(run.frame);
  return RevealThrough(run, 26, 27, [=](float t) {
    // A is the sweep in degrees to each side of the top; point i stands at i - 1 degrees. At t =
    // 12.5 A is 90 and the outline runs from 271 to 361, then 1 to 91: the upper half.
    const long A = t >= 25 ? 180 : Truncated(180 * static_cast<double>(t) / 25);
    std::vector<tagPOINT> points{table[0]};
    for (long i = 361 - A; i <= 361; ++i) points.push_back(table[i]);
    for (long i = 1; i <= A + 1; ++i) points.push_back(table[i]);
    return Polygon(std::move(points));
  });
}

unsigned char TransitWheelSpoke(void* workContext, void* newPageContext, unsigned long, unsigned short,
                                unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view,
                                unsigned char steps, unsigned char spokes) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  // Keeps both divisors below, steps - 1 and spokes, from being zero. Such a call still shows the
  // new page, finishes at once and answers 1.
  if (steps < 2 || spokes == 0) {
    run.Stage();
    run.ShowPage(kTransitFinish);
    return 1;
  }
  const std::vector<tagPOINT> table = CircleTable(run.frame);
  // Whole degrees, so 7 spokes get 51 each and leave 3 degrees to the closing full page. The
  // highest index used is 1 + spokes * each, at most 361, the table's last.
  const long each = 360 / spokes;
  return RevealThrough(run, steps, steps + 1.0f, [=](float t) {
    // With 4 spokes and 38 steps, t = 18.5 gives c = 45, so spoke 1 covers points 91 to 136.
    const long c = t >= steps - 1 ? each : Truncated(360.0 / spokes * static_cast<double>(t) / (steps - 1));
    std::vector<tagPOINT> points{table[0]};
    for (long k = 0; k < spokes; ++k) {
      for (long i = 1 + k * each; i <= 1 + k * each + c; ++i) points.push_back(table[i]);
      // Returning to the centre closes the sector; without it an edge would run on to the next
      // spoke's start and the shape would fill the gap between them.
      points.push_back(table[0]);
    }
    return Polygon(std::move(points));
  });
}

// More steps make the turn finer, not longer, since the clock divides the same time by them. Here
// the single spoke turns 20 degrees per step.
unsigned char TransitWheel1Spoke(void* workContext, void* newPageContext, unsigned long image, unsigned short code,
                   unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  return TransitWheelSpoke(workContext, newPageContext, image, code, speed, rect, page, view, 19, 1);
}
unsigned char TransitWheel2Spoke(void* workContext, void* newPageContext, unsigned long image, unsigned short code,
                   unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  return TransitWheelSpoke(workContext, newPageContext, image, code, speed, rect, page, view, 26, 2);
}
unsigned char TransitWheel3Spoke(void* workContext, void* newPageContext, unsigned long image, unsigned short code,
                   unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  return TransitWheelSpoke(workContext, newPageContext, image, code, speed, rect, page, view, 32, 3);
}
unsigned char TransitWheel4Spoke(void* workContext, void* newPageContext, unsigned long image, unsigned short code,
                   unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  return TransitWheelSpoke(workContext, newPageContext, image, code, speed, rect, page, view, 38, 4);
}
// 45 degrees over 49 steps is under one degree a step, so some steps repeat a size: t = 1 still
// gives c = 0.
unsigned char TransitWheel8Spoke(void* workContext, void* newPageContext, unsigned long image, unsigned short code,
                   unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  return TransitWheelSpoke(workContext, newPageContext, image, code, speed, rect, page, view, 50, 8);
}
