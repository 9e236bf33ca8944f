// Slide transitions: the dispatcher that reads a page's transition code and
// speed and runs its routine, the routines themselves, and two small pixel
// helpers of the drawing layer.
//
// A routine builds each frame in the page's work context (on entry it holds
// the old page, as the screen does) and shows it through the page's step
// callback, rectangle by rectangle; every routine that completes ends with
// exactly one finishing call for the page rectangle. TransitSlide runs the
// whole transition in one call, paced by a step clock; StartTransitSlide
// draws what is due at its start and leaves the rest to the returned
// transition's steps, on the main run loop's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDWbPage;

// Step-callback flags.
enum : unsigned long {
  kTransitShow = 0,         // copy the rectangle of the work context to the screen
  kTransitShowRestore = 1,  // the same, then the snapshot context back into the work context
  kTransitShowFinish = 6,   // copy, then the work context becomes the page's snapshot
  kTransitFinish = 14,      // finish without copying
};

// The page's side of a slide transition: its transition record, its size
// in twips and the step callback. A page (CPDWbPage) reaches the
// transitions through an adapter of this interface.
// A shape the new page shows through: an ellipse inscribed in a box, or a
// closed polygon.
struct tagPDTransitionShape {
  bool ellipse = false;
  tagPDRect box{};  // the ellipse's box; the polygon's bounds
  std::vector<tagPOINT> points;
};

class CPDTransitionPage {
 public:
  virtual ~CPDTransitionPage() = default;
  // Null without a header.
  virtual const tagPDTransition* GetPageTransition() = 0;
  virtual unsigned short GetPageWidth() = 0;
  virtual unsigned short GetPageHeight() = 0;
  virtual unsigned long OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) = 0;
  // The rectangle (x, y, x + width, y + height).
  unsigned long OnAfterTransitingOneStepCallback(long x, long y, long width, long height, void* view,
                                                 unsigned long flags);
  // Copies the shape's bounding box of the work context to the screen
  // under a clip to the shape (flags as for rectangles, without finishing).
  virtual unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void* view,
                                                         unsigned long flags) = 0;
};

namespace pdtransit {

// The step clock's time source, 1,000,000 ticks a second. Without one set,
// a transition run in one call reads the monotonic clock (processor time
// would count every thread) and a stepped one the main run loop's clock.
class TransitionClock {
 public:
  virtual ~TransitionClock() = default;
  virtual uint64_t Now() = 0;
  // Called between reads that brought no step; the product sleeps 1 ms.
  virtual void Pause() {}
};

// What one clock read of a routine's loop did.
enum class Poll { kIdle, kDrew, kDone };

// Process-wide hooks: the clock (null: the monotonic clock) and the
// generator behind the random pick and the dissolve and bar draws (empty:
// the C library's rand()). Reset restores both.
void SetTransitionClock(TransitionClock* clock);
void SetTransitionRandom(std::function<int()> generator);
void ResetTransitionHooks();

// The routine each effect code runs.
enum class Routine : uint8_t {
  kNone,
  kCut,
  kCutThroughBlack,
  kRandom,  // 0x0201, replaced before dispatch
  kBlinds,
  kCheckerboard,
  kCover,
  kDissolve,
  kFade,
  kUnCover,
  kRandomBars,
  kStrips,
  kWipe,
  kBox,
  kSplit,
  kCircleOut,
  kDiamondOut,
  kCombOut,
  kNewsFlash,
  kPlusOut,
  kWedge,
  kWheel1Spoke,
  kWheel2Spoke,
  kWheel3Spoke,
  kWheel4Spoke,
  kWheel8Spoke,
};
Routine RoutineOf(unsigned short code);
const char* RoutineName(Routine routine);

// 1: 0.9, 2: 0.7, anything else 0.5.
float SpeedFactor(unsigned char speed);

// The page rectangle a routine was given and its size.
struct Frame {
  long left, top, right, bottom, w, h;
};

}  // namespace pdtransit

namespace pdtransit {

// A slide transition under way. Its frames follow the clock, not the
// number of steps: a step draws everything due by now, so a late step
// makes one larger jump. Main thread only; the work context and the page
// must outlive it (the new-page context is read only at the start).
class Transition {
 public:
  Transition();
  ~Transition();  // an unfinished transition ends without its finishing call
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  // Draws the frames due now; false once the transition has ended.
  bool Step();
  // Draws the rest at once, as a step after the transition's end would.
  void Finish();
  bool Finished() const { return m_finished; }

 private:
  friend struct Starting;
  std::function<Poll()> m_poll;
  std::vector<std::function<void()>> m_after;
  std::unique_ptr<CPDTransitionPage> m_page;  // the adapter the routines talk to
  bool m_finished = false;
};

}  // namespace pdtransit

// The codes a random transition picks from.
extern const unsigned short aTransitionEntryEffect[53];

// 1 when a routine was run (whatever it answered); 0 when a context, the
// new-page image or the page is missing.
unsigned char TransitSlide(void* workContext, void* newPageContext, unsigned long newPageImage, CPDWbPage* page,
                           void* view);
// The same on the page's transition side.
unsigned char TransitSlide(void* workContext, void* newPageContext, unsigned long newPageImage,
                           CPDTransitionPage* page, void* view);
// As TransitSlide, but only what is due at the start is drawn: the
// transition returned goes on with its steps. Null where TransitSlide
// answers 0. page must outlive the transition.
// since: when the transition counts from, in microseconds of the main
// run loop's clock (the page switch it belongs to); none: now.
std::unique_ptr<pdtransit::Transition> StartTransitSlide(void* workContext, void* newPageContext,
                                                         unsigned long newPageImage, CPDWbPage* page, void* view,
                                                         std::optional<uint64_t> since = std::nullopt);
std::unique_ptr<pdtransit::Transition> StartTransitSlide(void* workContext, void* newPageContext,
                                                         unsigned long newPageImage, CPDTransitionPage* page,
                                                         void* view, std::optional<uint64_t> since = std::nullopt);

// Transition routines: work context and new-page context (each a pointer
// to a GraphicContext*), the new-page image, the effect code, the speed,
// the page rectangle in pixels, the page and the view. 1 ran, 0 failed.
using TransitionRoutine = unsigned char(void* workContext, void* newPageContext, unsigned long newPageImage,
                                         unsigned short code, unsigned char speed, tagPDRect* rect,
                                         CPDTransitionPage* page, void* view);
TransitionRoutine TransitNone;
TransitionRoutine TransitCut;
TransitionRoutine TransitCutThroughBlack;
TransitionRoutine TransitFade;
TransitionRoutine TransitNewsFlash;
TransitionRoutine TransitBlinds;
TransitionRoutine TransitBox;
TransitionRoutine TransitCheckerboard;
TransitionRoutine TransitDissolve;
TransitionRoutine TransitRandomBars;
TransitionRoutine TransitSplit;
TransitionRoutine TransitStrips;
TransitionRoutine TransitWipe;
TransitionRoutine TransitCombOut;
TransitionRoutine TransitCover;
TransitionRoutine TransitUnCover;
TransitionRoutine TransitPlusOut;
TransitionRoutine TransitCircleOut;
TransitionRoutine TransitDiamondOut;
TransitionRoutine TransitWedge;
TransitionRoutine TransitWheel1Spoke;
TransitionRoutine TransitWheel2Spoke;
TransitionRoutine TransitWheel3Spoke;
TransitionRoutine TransitWheel4Spoke;
TransitionRoutine TransitWheel8Spoke;
// A wheel of the given spokes over the given steps.
unsigned char TransitWheelSpoke(void* workContext, void* newPageContext, unsigned long newPageImage,
                                unsigned short code, unsigned char speed, tagPDRect* rect, CPDTransitionPage* page,
                                void* view, unsigned char steps, unsigned char spokes);

// toRect non-zero: rect gets pdRect's values cut to 16 bits; zero: pdRect
// gets rect's values sign-extended.
void PDRect2Rect(tagPDRect& pdRect, Rect& rect, unsigned char toRect);
// Leaves the pixels as they are. 0.
int Comb32PixMap(unsigned long width, unsigned long height, unsigned char* pixels);
// With invert 1 complements every byte of a 1-bit mask of height rows of
// ((width + 15) / 16) x 2 bytes; nothing else changes it. 0.
int Comb16PixMap(unsigned long width, unsigned long height, unsigned char* mask, unsigned char invert);
