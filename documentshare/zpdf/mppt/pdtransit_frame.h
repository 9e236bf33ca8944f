// What every slide-transition routine shares: its contexts, the page
// rectangle, staging the new page, showing rectangles, the step clock and
// the rounding rule.
#pragma once

#include <cstdint>
#include <functional>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "platform/gfx/retained.h"

class GraphicContext;

namespace pdtransit {

// Half away from zero, in double precision.
inline long Rounded(double x) { return x > 0 ? static_cast<long>(x + 0.5) : -static_cast<long>(0.5 - x); }

// The generator behind every random choice.
int Random();

// One run of a routine: its two contexts, rectangle, page and view.
struct Run {
  GraphicContext* work;
  GraphicContext* newPage;
  Frame frame;
  CPDTransitionPage* page;
  void* view;
  float factor;

  Run(void* workContext, void* newPageContext, const tagPDRect* rect, CPDTransitionPage* p, void* v,
      unsigned char speed);

  // Copies the new page into the work context without showing it.
  void Stage() const;
  unsigned long Show(long x, long y, long width, long height, unsigned long flags = kTransitShow) const;
  unsigned long Show(tagPDRect box, unsigned long flags = kTransitShow) const;
  // The page rectangle; with kTransitFinish or kTransitShowFinish the
  // finishing call.
  void ShowPage(unsigned long flags) const;
};

// An image of a context's whole picture; empty when it has no bitmap.
platform::gfx::RetainedImage PictureOf(const GraphicContext* gc);
// The new page's picture for a whole run. A new-page context holding its
// bitmap alone is its caller's private picture of the page: a run draws
// only into the work context and the page's own contexts, so its pixels are
// used in place. A borrowed bitmap (the screen, when no page picture could
// be made) or the work context's own may change under the steps: a copy.
platform::gfx::RetainedImage NewPagePictureOf(const Run& run);
// True when every pixel of the context's bitmap is opaque: drawn over
// anything, its pixels replace what is there, so copying them gives the
// same frame as blending them, at a fraction of the cost.
bool IsOpaque(const GraphicContext* gc);

// The step clock: per-step ticks = factor x 100,000 / steps; Advance adds
// the whole time passed since the last step (partial time accumulates).
// While a transition is rushed to its end every read brings the rest.
class StepClock {
 public:
  StepClock(float factor, float steps);
  // Reads the clock once; true when target moved.
  bool Advance();
  // Between reads that brought nothing.
  void Pause();
  float target = 0;

 private:
  float m_perStep;
  uint64_t m_start;
};

// Runs a routine's loop: poll reads the clock once and draws what is due,
// until it answers kDone; then comes after. Called plainly, it runs in
// place, pausing between reads that bring nothing. While a stepped
// transition is being started, the loop and its end are handed to it and
// run from its steps. 1.
unsigned char Drive(std::function<Poll()> poll, std::function<void()> after);

// Steps until done reaches limit; draw(done, target) per step, then after.
// draw and after are kept beyond the call: they capture by value.
template <class Draw, class After>
unsigned char RunSteps(float factor, float steps, float limit, Draw draw, After after) {
  return Drive(
      [clock = StepClock(factor, steps), done = 0.0f, limit, draw]() mutable {
        if (done >= limit) return Poll::kDone;
        clock.Advance();
        if (clock.target <= done) return Poll::kIdle;
        draw(done, clock.target);
        done = clock.target;
        return done >= limit ? Poll::kDone : Poll::kDrew;
      },
      after);
}

}  // namespace pdtransit
