// Whole slide transitions at 1920 x 1080 on cairo, the clock delivering
// exactly one step a read, so a run draws every step once. The page copies
// each shown rectangle of the work context to a screen bitmap, as the
// page view does, and each shape under a clip to it with no edge blending,
// as the page does. A run within 25 ms keeps every step within half its
// share of the fastest transition (50 ms over the step count); a cover or
// uncover run within twice its step count of page image copies keeps each
// of its steps within two copies. BM_UncoverAndPageCopyAlternating times
// an uncover run and page copies in turns within one run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/median.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1920, kH = 1080;

class StepClock final : public pdtransit::TransitionClock {
 public:
  explicit StepClock(uint64_t tick) : m_tick(tick) {}
  uint64_t Now() override { return m_now += m_tick; }

 private:
  uint64_t m_now = 0, m_tick;
};

class ScreenPage final : public CPDTransitionPage {
 public:
  ScreenPage(gfx::BitmapContext* work, unsigned short code)
      : m_work(work), m_screen(kW, kH, gfx::BitmapContext::Origin::kTopLeft), m_cr(cairo_create(m_screen.surface())) {
    transition.wTransitionCode = code;
  }
  ~ScreenPage() override { cairo_destroy(m_cr); }
  const tagPDTransition* GetPageTransition() override { return &transition; }
  unsigned short GetPageWidth() override { return kW * 15; }
  unsigned short GetPageHeight() override { return kH * 15; }
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect* r, void*, unsigned long flags) override {
    if ((flags & 8) != 0 || r->right <= r->left || r->bottom <= r->top) return 1;
    cairo_surface_flush(m_work->surface());
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, m_work->surface(), 0, 0);
    cairo_rectangle(m_cr, r->left, r->top, r->right - r->left, r->bottom - r->top);
    cairo_fill(m_cr);
    return 1;
  }
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void*,
                                                 unsigned long) override {
    const tagPDRect& b = shape.box;
    cairo_save(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);  // the page clips to shapes without blending their edges
    cairo_new_path(m_cr);
    const double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
    if (rx <= 0 || ry <= 0) {
      cairo_restore(m_cr);
      return 1;
    }
    if (shape.ellipse) {
      cairo_translate(m_cr, b.left + rx, b.top + ry);
      cairo_scale(m_cr, rx, ry);
      cairo_arc(m_cr, 0, 0, 1, 0, 6.283185307179586);
      cairo_identity_matrix(m_cr);
    } else {
      for (const tagPOINT& p : shape.points) cairo_line_to(m_cr, p.x, p.y);
      cairo_close_path(m_cr);
    }
    cairo_clip(m_cr);
    cairo_rectangle(m_cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_clip(m_cr);
    cairo_surface_flush(m_work->surface());
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, m_work->surface(), 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    return 1;
  }
  tagPDTransition transition{};

 private:
  gfx::BitmapContext* m_work;
  gfx::BitmapContext m_screen;  // the view's bitmap, as the viewer makes it
  cairo_t* m_cr;
};

// The two contexts of a transition and its page, the next slide filled.
struct TransitRig {
  TransitRig(unsigned short code, double steps)
      : workBitmap(new gfx::BitmapContext(kW, kH, gfx::BitmapContext::Origin::kTopLeft)),
        nextBitmap(new gfx::BitmapContext(kW, kH, gfx::BitmapContext::Origin::kTopLeft)),
        work(workBitmap, PDFloatRect{0, 0, kW, kH}, 1),
        next(nextBitmap, PDFloatRect{0, 0, kW, kH}, 1),
        page(workBitmap, code),
        clock(static_cast<uint64_t>(50000.0 / steps) + 1) {
    nextBitmap->SetFillColor(gfx::Color::FromRgba8(0, 80, 200));
    nextBitmap->FillRect(gfx::Rect(0, 0, kW, kH));
    pdtransit::SetTransitionClock(&clock);
  }
  ~TransitRig() { pdtransit::ResetTransitionHooks(); }
  auto Run() { return TransitSlide(&workTarget, &nextTarget, 1, &page, nullptr); }

  gfx::BitmapContext* workBitmap;
  gfx::BitmapContext* nextBitmap;
  GraphicContext work, next;
  GraphicContext* workTarget = &work;
  GraphicContext* nextTarget = &next;
  ScreenPage page;
  StepClock clock;
};

// Codes and their step counts (speed 0: factor 0.5).
void BM_TransitRun(benchmark::State& state) {
  const double steps = static_cast<double>(state.range(1));
  TransitRig rig(static_cast<unsigned short>(state.range(0)), steps);
  for (auto _ : state) benchmark::DoNotOptimize(rig.Run());
  state.counters["steps"] = steps;
}

// The reference for cover and uncover: one image of a whole page drawn
// into another context, as staging does.
struct PageCopy {
  PageCopy() {
    from.SetFillColor(gfx::Color::FromRgba8(0, 80, 200));
    from.FillRect(gfx::Rect(0, 0, kW, kH));
    how.smooth = false;
  }
  void Run() {
    to.DrawImage(gfx::Rect(0, 0, kW, kH), from.Snapshot(), how);
    cairo_surface_flush(to.surface());
  }
  gfx::BitmapContext from{kW, kH, gfx::BitmapContext::Origin::kTopLeft};
  gfx::BitmapContext to{kW, kH, gfx::BitmapContext::Origin::kTopLeft};
  gfx::ImageDraw how;
};

void BM_PageImageCopy(benchmark::State& state) {
  PageCopy copy;
  for (auto _ : state) copy.Run();
}

// One run of the transition and a batch of page copies in turns, order
// swapped each turn; the median of the run's CPU time over one copy's. The
// pair rows take the two from runs seconds apart, while a busy machine's load
// changes between them.
void BM_UncoverAndPageCopyAlternating(benchmark::State& state) {
  const double steps = static_cast<double>(state.range(1));
  TransitRig rig(static_cast<unsigned short>(state.range(0)), steps);
  PageCopy copy;
  constexpr int kCopies = 16;
  // Both turns run on this thread alone, so each is timed by its CPU clock:
  // on a busy machine the waits for a core fall unevenly on the two turns.
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const auto transit = [&] {
    const double start = now();
    benchmark::DoNotOptimize(rig.Run());
    return now() - start;
  };
  const auto copies = [&] {
    const double start = now();
    for (int i = 0; i < kCopies; ++i) copy.Run();
    return (now() - start) / kCopies;
  };
  std::vector<double> runs, copied, ratios;
  for (auto _ : state) {
    double t = 0, c = 0;
    if (ratios.size() % 2 == 0) {
      t = transit();
      c = copies();
    } else {
      c = copies();
      t = transit();
    }
    runs.push_back(t);
    copied.push_back(c);
    ratios.push_back(c > 0 ? t / c : 0);
  }
  state.counters["ratio"] = qvxbench::Median(ratios);
  state.counters["run_ms"] = qvxbench::Median(runs);
  state.counters["copy_ms"] = qvxbench::Median(copied);
  state.counters["steps"] = steps;
}

}  // namespace

BENCHMARK(BM_PageImageCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransitRun)
    ->ArgNames({"code", "steps"})
    ->Args({0x0000, 1})   // none
    ->Args({0x0101, 1})   // cut
    ->Args({0x0102, 1})   // cut through black
    ->Args({0x0301, 9})   // blinds
    ->Args({0x0302, 9})
    ->Args({0x0C01, 28})  // box
    ->Args({0x0C02, 28})
    ->Args({0x0401, 17})  // checkerboard
    ->Args({0x0402, 17})
    ->Args({0x0601, 2074})  // dissolve: 61 x 34 cells
    ->Args({0x0901, 1080})  // random bars
    ->Args({0x0902, 1920})
    ->Args({0x0E01, 26})  // split
    ->Args({0x0E04, 26})
    ->Args({0x0A05, 20})  // strips
    ->Args({0x0B01, 50})  // wipe
    ->Args({0x0B04, 50})
    ->Args({0x0F07, 19})  // comb
    ->Args({0x0F08, 19})
    ->Args({0x0501, 22})  // cover
    ->Args({0x0505, 22})
    ->Args({0x0801, 15})  // uncover
    ->Args({0x0805, 15})
    ->Args({0x0F0B, 19})  // plus
    ->Args({0x0F05, 18})  // circle
    ->Args({0x0F06, 19})  // diamond
    ->Args({0x0F10, 26})  // wedge
    ->Args({0x0F15, 50})  // wheel of 8 spokes
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UncoverAndPageCopyAlternating)
    ->ArgNames({"code", "steps"})
    ->Args({0x0801, 15})  // uncover
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);
