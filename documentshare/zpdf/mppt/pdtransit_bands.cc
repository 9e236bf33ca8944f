// The transitions that reveal the staged new page in place, one set of
// rectangles a step: blinds, box, checkerboard, dissolve, random bars,
// split, strips, wipe and comb.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"

using pdtransit::Frame;
using pdtransit::Poll;
using pdtransit::Rounded;
using pdtransit::Run;
using pdtransit::RunSteps;

namespace {

// Cuts toward zero. The callers here add 1 before cutting, so even a tiny advance of the clock
// gives a band at least one pixel wide.
long Truncated(double x) { return static_cast<long>(x); }

// Shows n units in random order, one a clock read once their time has
// come; show(k) shows unit k; then after. False when the markers cannot be
// had.
template <class ShowUnit, class After>
bool RevealInRandomOrder(const Run& run, size_t n, ShowUnit show, After after) {
  // One byte a unit: 0 while the unit still shows the old page, 1 once it has been shown.
  unsigned char* markers = static_cast<unsigned char*>(PDAllocMem(n));
  if (markers == nullptr) return false;
  std::fill(markers, markers + n, 0);
  // The poll closure can outlive this call when the transition is stepped, and a std::function
  // needs it copyable, so the markers are held by a shared pointer. The deleter pairs PDFreeMem
  // with PDAllocMem.
  std::shared_ptr<unsigned char> marked(markers, [](unsigned char* p) { PDFreeMem(p); });
  pdtransit::Drive(
      [clock = pdtransit::StepClock(run.factor, static_cast<float>(n)), shown = size_t{0}, n, marked,
       show]() mutable {
        // With n zero this ends the run on the first poll, before the modulo below could divide by
        // zero.
        if (shown >= n) return Poll::kDone;
        clock.Advance();
        // At a target of 3.4 with 3 units shown, the fourth is drawn now; with 4 shown the poll is
        // idle. A late run catches up over several polls, one unit in each.
        if (clock.target <= static_cast<float>(shown)) return Poll::kIdle;
        size_t k;
        // Draws again until it hits an unmarked unit. One is left because shown < n here, but the
        // last few can take many draws, about n on average for the final one.
        do {
          k = static_cast<unsigned>(pdtransit::Random()) % n;
        } while (marked.get()[k] != 0);
        marked.get()[k] = 1;
        show(k);
        ++shown;
        // The poll that shows the last unit reports the end itself, so no further clock read is
        // needed.
        return shown >= n ? Poll::kDone : Poll::kDrew;
      },
      after);
  // Says only that the markers were had; in a stepped transition most units may still be waiting.
  return true;
}

}  // namespace

// Cuts the page into six blinds that open together, downward for 0x0301 and rightward for 0x0302.
unsigned char TransitBlinds(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                            unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  // Show copies from the work context, so the new page has to be staged before the first step. An
  // unknown code returns 0 after staging, without a finishing call.
  run.Stage();
  if (code != 0x0301 && code != 0x0302) return 0;
  const Frame& f = run.frame;
  const bool across = code == 0x0301;
  const long extent = across ? f.h : f.w;
  // A height of 540 gives blinds of 90 pixels and a unit of 11; the 54 is six blinds times nine
  // steps.
  const float pitch = static_cast<float>(extent) / 6.0f;
  const long unit = Rounded(static_cast<double>(extent) / 54.0) + 1;
  uint32_t offset = 0;
  // The closure keeps offset between steps. Capturing the reference f by value copies the Frame
  // itself, so later steps do not depend on this function's locals.
  return RunSteps(run.factor, 9, 9, [=](float done, float target) mutable {
    long size = Truncated(static_cast<double>(target - done) * unit + 1);
    if (size > pitch) size = Truncated(pitch + 1.0);
    // Trims the last band to the blind's end plus one pixel. With a pitch of 90, eight whole steps
    // bring offset to 88; the ninth would be 12 pixels and is cut to 3. The finishing call copies
    // nothing, so the bands alone must cover the blind.
    if (size + static_cast<double>(offset) > pitch) size = Truncated(pitch - static_cast<double>(offset) + 1.0);
    for (int i = 0; i < 6; ++i) {
      const double at = static_cast<double>(offset) + i * static_cast<double>(pitch);
      if (across)
        run.Show(f.left, Rounded(f.top + at), f.w, size);
      else
        run.Show(Rounded(f.left + at), f.top, size, f.h);
    }
    // Advances one pixel less than was shown, so successive bands overlap and rounding leaves no
    // seam.
    offset += static_cast<uint32_t>(size - 1);
  }, [run] { run.ShowPage(kTransitFinish); });
}

// 0x0C01 grows a box from the centre; 0x0C02 closes in from all four edges.
unsigned char TransitBox(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                         unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code != 0x0C01 && code != 0x0C02) return 0;
  const Frame& f = run.frame;
  const long halfW = f.w >> 1, halfH = f.h >> 1;
  if (code == 0x0C01) {
    // A half height of 270 gives a unit of 10, so 28 steps of it cover at least the half.
    const long uW = halfW / 28 + 1, uH = halfH / 28 + 1;
    long x0 = f.left + halfW, x1 = x0, y0 = f.top + halfH, y1 = y0;
    return RunSteps(run.factor, 28, 28, [=](float done, float target) mutable {
      const double delta = static_cast<double>(target - done);
      // The last bound is the distance left to the top edge plus one. It lets the box pass the
      // edge by a pixel and then holds the growth at zero, however far a late step jumps.
      const long sH = std::min({Truncated(delta * uH + 1), halfH + 1, y0 - f.top + 1});
      const long sW = std::min({Truncated(delta * uW + 1), halfW + 1, x0 - f.left + 1});
      x0 -= sW;
      y0 -= sH;
      x1 += sW;
      y1 += sH;
      // Shows the whole box again each step, not just the ring that was added.
      run.Show(tagPDRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                         static_cast<int32_t>(y1)});
    }, [run] { run.ShowPage(kTransitFinish); });
  }
  {
    const long uW = (f.w / 28) / 2 + 1, uH = (f.h / 28) / 2 + 1;
    long xl = f.left, xr = f.right, yt = f.top, yb = f.bottom;
    return RunSteps(run.factor, 28, 28, [=](float done, float target) mutable {
      const double delta = static_cast<double>(target - done);
      long sH = std::min(Truncated(delta * uH + 1), halfH + 1);
      if (sH + yt > halfH) sH = halfH - yt + 1;
      long sW = std::min(Truncated(delta * uW + 1), halfW + 1);
      if (sW + xl > halfW) sW = halfW - xl + 1;
      // Each band spans the full page height or width, so the corners are shown twice.
      run.Show(xl, f.top, sW, f.h);
      xl += sW - 1;
      run.Show(xr - sW - 1, f.top, sW, f.h);
      xr -= sW;
      run.Show(f.left, yt, f.w, sH);
      yt += sH - 1;
      run.Show(f.left, yb - sH - 1, f.w, sH);
      yb -= sH;
    }, [run] {
      // The right and bottom bands start a pixel inside the edge, so the
      // last column and row would keep the old page until a repaint.
      run.ShowPage(kTransitShow);
      // This flag copies nothing, which is why the page is shown separately first.
      run.ShowPage(kTransitFinish);
    });
  }
}

unsigned char TransitCheckerboard(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                                  unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code != 0x0401 && code != 0x0402) return 0;
  const Frame& f = run.frame;
  const bool across = code == 0x0401;
  // A width of 960 gives 60 + 1 = 61 pixels; the extra one keeps sixteen cells from falling short
  // of the page.
  long cellW = Rounded(f.w / 16.0) + 1;
  long cellH = Rounded(f.h / 11.0) + 1;
  if (across)
    cellW = static_cast<uint16_t>(cellW);
  else
    cellH = static_cast<uint16_t>(cellH);
  const long cell = across ? cellW : cellH;
  return RunSteps(run.factor, 17, 17, [=](float, float t) {
    // Each piece grows to two cells: first its own square, then the gap before the next piece in
    // its row or column. For a cell of 61, t = 8 gives 62 and t = 16 gives 122. The size comes
    // from t alone, so skipped steps leave no holes.
    const long g = t >= 16 ? 2 * cell : Rounded(static_cast<double>(t) * cell / 8.0) + 1;
    if (across) {
      // Starts one cell left of the page so that the even rows also fill from the edge. Odd
      // columns sit one row lower, which makes the checker pattern.
      for (long i = 0; i <= 16; ++i) {
        const long x = f.left - cellW + i * cellW;
        for (long j = 0; j < 6; ++j) run.Show(x, f.top + (i % 2 != 0 ? cellH : 0) + 2 * j * cellH, g, cellH);
      }
    } else {
      for (long i = 0; i < 6; ++i)
        for (long j = 0; j < 16; ++j)
          run.Show(f.left + j * cellW, f.top + 2 * i * cellH - (j % 2 != 0 ? cellH : 0), cellW, g);
    }
  }, [run] { run.ShowPage(kTransitFinish); });
}

unsigned char TransitDissolve(void* workContext, void* newPageContext, unsigned long, unsigned short,
                              unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  const Frame& f = run.frame;
  // For 960 x 540 the squares are 540 / 40 + 5 = 18 pixels, giving 54 columns and 31 rows. The
  // added column and row cover any remainder and may reach past the page.
  const long d = std::min(f.w, f.h) / 40 + 5;
  const long columns = f.w / d + 1, rows = f.h / d + 1;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const bool ran = RevealInRandomOrder(
      run, cells,
      [=](size_t k) {
        // Units run row by row: with 54 columns, k = 100 is column 46 of row 1, at left + 828, top
        // + 18.
        run.Show(f.left + static_cast<long>(k % columns) * d, f.top + static_cast<long>(k / columns) * d, d, d);
      },
      [run] { run.ShowPage(kTransitFinish); });
  // 0 means the markers could not be had; nothing was shown and no finishing call was made.
  return ran ? 1 : 0;
}

unsigned char TransitRandomBars(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                                unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code != 0x0901 && code != 0x0902) return 0;
  const Frame& f = run.frame;
  const bool across = code == 0x0901;
  // A negative size would turn into a huge count when cast to size_t, so it is held at zero.
  const long bars = std::max(across ? f.h : f.w, 0L);
  const bool ran = RevealInRandomOrder(
      run, static_cast<size_t>(bars),
      [=](size_t k) {
        const long at = static_cast<long>(k);
        if (across)
          run.Show(f.left, f.top + at, f.w, 1);
        else
          run.Show(f.left + at, f.top, 1, f.h);
      },
      [run] { run.ShowPage(kTransitFinish); });
  return ran ? 1 : 0;
}

// Codes up to 0x0E02 move horizontal bands, the other two vertical ones. One step size serves both
// bands, which keeps them symmetric about the centre.
unsigned char TransitSplit(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                           unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code < 0x0E01 || code > 0x0E04) return 0;
  const Frame& f = run.frame;
  const bool horizontal = code <= 0x0E02;
  const long unit = horizontal ? Rounded(f.h / 52.0) + 1 : Rounded(f.w / 52.0) + 1;
  const long half = horizontal ? (f.h >> 1) + 1 : (f.w >> 1) + 1;
  // Out: the two bands leave the centre line; in: they leave both edges.
  const bool out = code == 0x0E01 || code == 0x0E03;
  const long start = horizontal ? f.top : f.left;
  const long extent = horizontal ? f.h : f.w;
  const long end = horizontal ? f.bottom : f.right;
  long a = out ? start + (extent >> 1) : start;
  long b = out ? a : start + extent;
  auto band = [=](long at, long s) {
    if (horizontal)
      run.Show(f.left, at, f.w + 1, s);
    else
      run.Show(at, f.top, s, f.h + 1);
  };
  return RunSteps(run.factor, 26, 26, [=](float done, float target) mutable {
    long s = Truncated(static_cast<double>(target - done) * unit + 1);
    if (s > half) s = half + 1;
    if (out) {
      // a runs up from the centre, b down.
      if (b + s > end) s = end - b + 1;
      // A band is given by its near edge, so a moves before it is drawn and b after. Swapping
      // either order would leave a gap or show the same strip twice.
      a -= s;
      band(a, s);
      band(b, s);
      b += s;
    } else {
      // Stops the pair just past the middle. For a height of 540, with a at 264 from the top, a
      // step of 12 is cut to 8: the bands cover 264 to 271 and 268 to 275, overlapping at the
      // centre.
      if (a + s > start + half) s = start + half - a + 1;
      band(a, s);
      b -= s;
      band(b, s);
      a += s;
    }
  }, [run] { run.ShowPage(kTransitFinish); });
}

unsigned char TransitStrips(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                            unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code < 0x0A01 || code > 0x0A08) return 0;
  const Frame& f = run.frame;
  // The last four codes repeat the corners of the first four: 0x0A06 gives 5 % 4 = 1, bottom-left.
  const int corner = (code - 0x0A01) % 4;  // bottom-right, bottom-left, top-right, top-left
  // For 960 x 540 the squares are 1500 / 20 + 1 = 76 pixels and a staircase has 540 / 76 + 1 = 8
  // of them, one for each row.
  const long m = (f.w + f.h) / 20 + 1;
  const long n = f.h / m + 1;
  const bool fromRight = corner == 0 || corner == 2;
  const bool fromBottom = corner < 2;
  return pdtransit::Drive(
      [=, clock = pdtransit::StepClock(run.factor, 20), v = uint8_t{0}, u = 0L]() mutable {
        if (u > 20) return Poll::kDone;
        if (!clock.Advance()) return Poll::kIdle;
        // Draws each staircase that has come due, not just the newest: at a target of 4.5 with u =
        // 3, both 3 and 4. Every staircase is shown once and the finishing call copies nothing, so
        // a skipped one would stay as old page.
        while (clock.target > static_cast<float>(u) && u <= 20) {
          long x = fromRight ? f.left + f.w - m * v : f.left + m * v;
          long y = fromBottom ? f.top + f.h - m : f.top;
          for (long cell = 0; cell < n; ++cell) {
            run.Show(x, y, m, m);
            x += fromRight ? m : -m;
            y += fromBottom ? -m : m;
          }
          ++v;
          ++u;
        }
        return u > 20 ? Poll::kDone : Poll::kDrew;
      },
      [run] { run.ShowPage(kTransitFinish); });
}

// One band sweeps the page in 50 steps: from the right, bottom, left or top for 0x0B01 to 0x0B04.
unsigned char TransitWipe(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                          unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  if (code < 0x0B01 || code > 0x0B04) return 0;
  const Frame& f = run.frame;
  const bool vertical = code == 0x0B01 || code == 0x0B03;  // a band of columns
  const long unit = vertical ? Rounded(f.w / 50.0) + 1 : Rounded(f.h / 50.0) + 1;
  const long most = vertical ? f.w : f.h;
  const long start = vertical ? f.left : f.top;
  const long end = vertical ? f.right : f.bottom;
  const bool fromFar = code == 0x0B01 || code == 0x0B02;  // from right or bottom
  long edge = fromFar ? start + most : start;
  return RunSteps(run.factor, 50, 50, [=](float done, float target) mutable {
    // A width of 960 gives a unit of 20, so a whole step shows 21 pixels; a late one is capped at
    // the page's extent.
    long s = std::min(Truncated(static_cast<double>(target - done) * unit + 1), most);
    long at;
    if (fromFar) {
      // The far sweep moves edge before drawing and the near one after, since Show takes the left
      // or top side. Both may pass the page by one pixel, after which s stays zero.
      if (s + start > edge) s = edge - start + 1;
      edge -= s;
      at = edge;
    } else {
      if (edge + s > end) s = end - edge + 1;
      at = edge;
      edge += s;
    }
    if (vertical)
      run.Show(at, f.top, s, f.h + 1);
    else
      run.Show(f.left, at, f.w + 1, s);
  }, [run] { run.ShowPage(kTransitFinish); });
}

unsigned char TransitCombOut(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                             unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  const Frame& f = run.frame;
  if (code == 0x0F07 || code == 0x0F08) {
    const bool horizontal = code == 0x0F07;
    // Twenty lanes cover the page: a height of 540 gives 28 pixels a lane, 560 in all.
    const long c = horizontal ? f.h / 20 + 1 : f.w / 20 + 1;
    const long full = horizontal ? f.w : f.h;
    return RunSteps(run.factor, 19, 19, [=](float, float t) {
      // Length of every tooth, measured afresh from t: half the page at t = 9, and exactly all of
      // it from t = 18, without rounding.
      const long r = t >= 18 ? full : Rounded(static_cast<double>(t) * full / 18.0);
      for (long i = 0; i < 10; ++i) {
        if (horizontal)
          run.Show(f.left, f.top + c + 2 * i * c, r, c);
        else
          run.Show(f.left + c + 2 * i * c, f.top, c, r);
      }
      // The even lanes grow from the right or bottom edge, against the odd lanes above.
      for (long j = 0; j < 10; ++j) {
        if (horizontal)
          run.Show(f.right - r, f.top + 2 * j * c, r, c);
        else
          run.Show(f.left + 2 * j * c, f.bottom - r, c, r);
      }
    }, [run] { run.ShowPage(kTransitFinish); });
  }
  // Any other code takes no steps: it makes the finishing call at once and still counts as run.
  run.ShowPage(kTransitFinish);
  return 1;
}
