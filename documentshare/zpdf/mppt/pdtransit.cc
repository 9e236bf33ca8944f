/*
 * Plays the change from one slide to the next by turning a page's transition code into a drawing
 * routine and running it on the work context. TransitSlide runs the routine to its end in one
 * call; StartTransitSlide keeps the routine's loop in a Transition that the caller advances with
 * Step or Finish. Both go through Dispatch, which sets the mapping modes, picks the routine and
 * falls back to TransitNone. Routines build a Run, draw into the work context and report through
 * the page's callback, while Drive decides whether a loop runs at once or is kept. The clock, the
 * random source and the start in progress are plain globals without locks, so everything here
 * belongs on one thread.
 */
#include "documentshare/zpdf/mppt/pdtransit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"

namespace gfx = platform::gfx;

// The codes a random transition draws from: high byte the kind, low byte the variant. The random
// code 0x0201 must stay out, as Dispatch looks up only once. Dispatch takes the index modulo 53,
// so that number has to change together with the table.
const unsigned short aTransitionEntryEffect[53] = {
    0x0301, 0x0302, 0x0C01, 0x0C02, 0x0401, 0x0402, 0x0501, 0x0502, 0x0503, 0x0504, 0x0505,
    0x0506, 0x0507, 0x0508, 0x0101, 0x0102, 0x0601, 0x0F09, 0x0701, 0x0901, 0x0902, 0x0E01,
    0x0E02, 0x0E03, 0x0E04, 0x0A05, 0x0A06, 0x0A07, 0x0A08, 0x0801, 0x0802, 0x0803, 0x0804,
    0x0805, 0x0806, 0x0807, 0x0808, 0x0B01, 0x0B02, 0x0B03, 0x0B04, 0x0F05, 0x0F06, 0x0F07,
    0x0F08, 0x0F0A, 0x0F0B, 0x0F10, 0x0F11, 0x0F12, 0x0F13, 0x0F14, 0x0F15,
};

// Turns corner and extent into edges for the overload that takes a box: x 10 with width 30 gives
// left 10 and right 40. The box lives only for the duration of the call.
unsigned long CPDTransitionPage::OnAfterTransitingOneStepCallback(long x, long y, long width, long height,
                                                                  void* view, unsigned long flags) {
  tagPDRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                 static_cast<int32_t>(y + height)};
  return OnAfterTransitingOneStepCallback(&rect, view, flags);
}

namespace pdtransit {
namespace {

// Time for transitions run in one call. A steady clock does not jump when the system time is set,
// so elapsed time cannot turn negative.
class MonotonicClock final : public TransitionClock {
 public:
  uint64_t Now() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }
  // Sleeping 1 ms between idle polls keeps a blocking loop from using a whole processor core while
  // it waits for its next step.
  void Pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

// The clock timers and animations follow: a manual one in tests and
// headless plays. Never paused: a stepped transition does not wait.
class RunLoopClock final : public TransitionClock {
 public:
  uint64_t Now() override {
    const auto now = platform::RunLoop::Main().Now();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }
};

MonotonicClock g_monotonic;
RunLoopClock g_runLoop;
// Null lets Clock() choose by g_stepped; a clock set here wins over both built-in ones.
TransitionClock* g_clock = nullptr;
std::function<int()> g_random;
// Set while a stepped transition starts or steps.
bool g_stepped = false;
// Set while a transition is finished at once.
bool g_rushed = false;
// While a stepped transition starts: the time its clocks count from.
std::optional<uint64_t> g_since;

// StepClock must read the same clock when it is built and when it advances, since it subtracts the
// two times. That is why g_stepped has to be set both while a stepped transition starts and during
// each later Step.
TransitionClock& Clock() {
  if (g_clock != nullptr) return *g_clock;
  return g_stepped ? static_cast<TransitionClock&>(g_runLoop) : g_monotonic;
}

// Sets g_stepped for a scope and puts the former value back, not false, so that a step nested in
// another leaves the outer one on the run loop's clock.
class Stepped {
 public:
  Stepped() : m_before(g_stepped) { g_stepped = true; }
  ~Stepped() { g_stepped = m_before; }
  Stepped(const Stepped&) = delete;
  Stepped& operator=(const Stepped&) = delete;

 private:
  bool m_before;
};

// The routines receive their contexts as a pointer to a GraphicContext pointer, hence the extra
// dereference. A null handle gives a null context.
GraphicContext* ContextOf(void* target) {
  return target != nullptr ? *static_cast<GraphicContext**>(target) : nullptr;
}

}  // namespace

// The clock is not owned: it has to stay alive until another one is set or ResetTransitionHooks is
// called.
void SetTransitionClock(TransitionClock* clock) { g_clock = clock; }
void SetTransitionRandom(std::function<int()> generator) { g_random = std::move(generator); }
void ResetTransitionHooks() {
  g_clock = nullptr;
  g_random = nullptr;
}

int Random() { return g_random ? g_random() : std::rand(); }

// Scales the step time in StepClock, so a smaller factor plays faster. With 10 steps, speed 1
// gives 9000 microseconds a step, speed 2 gives 7000 and other values, 0 included, give 5000.
float SpeedFactor(unsigned char speed) {
  if (speed == 1) return 0.9f;
  if (speed == 2) return 0.7f;
  return 0.5f;
}

// Splits the code into kind and variant and checks the variant's range: 0x0503 is kind 5, variant
// 3, thus kCover, while 0x0509 is out of range and gives kNone. The routine gets the full code as
// well, so variants that share a routine can still be told apart there.
Routine RoutineOf(unsigned short code) {
  const unsigned kind = code >> 8, variant = code & 0xFF;
  auto in = [variant](unsigned first, unsigned last) { return variant >= first && variant <= last; };
  switch (kind) {
    case 0x01:
      return variant == 1 ? Routine::kCut : variant == 2 ? Routine::kCutThroughBlack : Routine::kNone;
    case 0x02: return variant == 1 ? Routine::kRandom : Routine::kNone;
    case 0x03: return in(1, 2) ? Routine::kBlinds : Routine::kNone;
    case 0x04: return in(1, 2) ? Routine::kCheckerboard : Routine::kNone;
    case 0x05: return in(1, 8) ? Routine::kCover : Routine::kNone;
    case 0x06: return variant == 1 ? Routine::kDissolve : Routine::kNone;
    case 0x07: return variant == 1 ? Routine::kFade : Routine::kNone;
    case 0x08: return in(1, 8) ? Routine::kUnCover : Routine::kNone;
    case 0x09: return in(1, 2) ? Routine::kRandomBars : Routine::kNone;
    case 0x0A: return in(5, 8) ? Routine::kStrips : Routine::kNone;
    case 0x0B: return in(1, 4) ? Routine::kWipe : Routine::kNone;
    case 0x0C: return in(1, 2) ? Routine::kBox : Routine::kNone;
    case 0x0E: return in(1, 4) ? Routine::kSplit : Routine::kNone;
    case 0x0F:
      switch (variant) {
        case 0x05: return Routine::kCircleOut;
        case 0x06: return Routine::kDiamondOut;
        case 0x07:
        case 0x08: return Routine::kCombOut;
        case 0x09: return Routine::kFade;
        case 0x0A: return Routine::kNewsFlash;
        case 0x0B: return Routine::kPlusOut;
        case 0x10: return Routine::kWedge;
        case 0x11: return Routine::kWheel1Spoke;
        case 0x12: return Routine::kWheel2Spoke;
        case 0x13: return Routine::kWheel3Spoke;
        case 0x14: return Routine::kWheel4Spoke;
        case 0x15: return Routine::kWheel8Spoke;
        default: return Routine::kNone;
      }
    default: return Routine::kNone;
  }
}

const char* RoutineName(Routine routine) {
  switch (routine) {
    case Routine::kNone: return "TransitNone";
    case Routine::kCut: return "TransitCut";
    case Routine::kCutThroughBlack: return "TransitCutThroughBlack";
    case Routine::kRandom: return "random";
    case Routine::kBlinds: return "TransitBlinds";
    case Routine::kCheckerboard: return "TransitCheckerboard";
    case Routine::kCover: return "TransitCover";
    case Routine::kDissolve: return "TransitDissolve";
    case Routine::kFade: return "TransitFade";
    case Routine::kUnCover: return "TransitUnCover";
    case Routine::kRandomBars: return "TransitRandomBars";
    case Routine::kStrips: return "TransitStrips";
    case Routine::kWipe: return "TransitWipe";
    case Routine::kBox: return "TransitBox";
    case Routine::kSplit: return "TransitSplit";
    case Routine::kCircleOut: return "TransitCircleOut";
    case Routine::kDiamondOut: return "TransitDiamondOut";
    case Routine::kCombOut: return "TransitCombOut";
    case Routine::kNewsFlash: return "TransitNewsFlash";
    case Routine::kPlusOut: return "TransitPlusOut";
    case Routine::kWedge: return "TransitWedge";
    case Routine::kWheel1Spoke: return "TransitWheel1Spoke";
    case Routine::kWheel2Spoke: return "TransitWheel2Spoke";
    case Routine::kWheel3Spoke: return "TransitWheel3Spoke";
    case Routine::kWheel4Spoke: return "TransitWheel4Spoke";
    case Routine::kWheel8Spoke: return "TransitWheel8Spoke";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so that a compiler
  // can warn when a new routine lacks its name.
  return "";
}

Run::Run(void* workContext, void* newPageContext, const tagPDRect* rect, CPDTransitionPage* p, void* v,
         unsigned char speed)
    : work(ContextOf(workContext)), newPage(ContextOf(newPageContext)), page(p), view(v),
      factor(SpeedFactor(speed)) {
  // The box is copied into frame because Dispatch passes the address of a local, which is gone by
  // the time a kept loop is stepped. A null box gives an empty frame.
  const tagPDRect r = rect != nullptr ? *rect : tagPDRect{};
  frame = Frame{r.left, r.top, r.right, r.bottom, static_cast<long>(r.right) - r.left,
                static_cast<long>(r.bottom) - r.top};
}

// Only a bitmap context can give a picture; a null context, or one of another kind, gives an empty
// image, which callers must test for.
gfx::RetainedImage PictureOf(const GraphicContext* gc) {
  if (gc == nullptr) return {};
  const auto* bitmap = dynamic_cast<const gfx::BitmapContext*>(gc->GetCurrentGC());
  return bitmap != nullptr ? bitmap->Snapshot() : gfx::RetainedImage();
}

gfx::RetainedImage NewPagePictureOf(const Run& run) {
  if (run.newPage == nullptr) return {};
  const auto* bitmap = dynamic_cast<const gfx::BitmapContext*>(run.newPage->GetCurrentGC());
  if (bitmap == nullptr) return {};
  const gfx::Context* work = run.work != nullptr ? run.work->GetCurrentGC() : nullptr;
  // A view is taken only if the new page owns its bitmap and that bitmap is not the one being
  // drawn to. In the other cases a snapshot is used, so that drawing into the work context cannot
  // alter the picture while it is still being read.
  if (run.newPage->GetOwnsBitmap() != 0 && bitmap != work) return gfx::RetainedImage::ViewOf(*bitmap);
  return bitmap->Snapshot();
}

// True only when the top byte of each pixel word is 0xFF. A context without readable pixels counts
// as not opaque, so callers take the careful path in doubt.
bool IsOpaque(const GraphicContext* gc) {
  const auto* bitmap = gc != nullptr ? dynamic_cast<const gfx::BitmapContext*>(gc->GetCurrentGC()) : nullptr;
  if (bitmap == nullptr) return false;
  const uint32_t* words = bitmap->Words();
  if (words == nullptr) return false;
  const size_t width = static_cast<size_t>(bitmap->width()), stride = bitmap->words_per_row();
  for (int y = 0; y < bitmap->height(); ++y) {
    const uint32_t* row = words + static_cast<size_t>(y) * stride;
    uint32_t all = 0xFF000000u;
    // ANDing a row leaves a top byte of 0xFF only if each pixel had it: a single 0x80 among them
    // turns the result to 0x80. Only width words are read, as the rest of the stride is not part
    // of the picture.
    for (size_t x = 0; x < width; ++x) all &= row[x];
    if ((all & 0xFF000000u) != 0xFF000000u) return false;
  }
  return true;
}

// Draws the whole new page into the work context without showing it; the screen follows only with
// a later Show or ShowPage. Does nothing when there is no target or no picture.
void Run::Stage() const {
  if (work == nullptr) return;
  work->SetCurrentGC();
  gfx::Context* target = work->GetCurrentGC();
  const gfx::RetainedImage picture = NewPagePictureOf(*this);
  if (target == nullptr || picture.empty()) return;
  target->Save();
  // Smoothing is off so that the page's pixels are not blended with their neighbours when they are
  // copied.
  gfx::ImageDraw how;
  how.smooth = false;
  target->DrawImage(gfx::Rect(0, 0, static_cast<double>(frame.right), static_cast<double>(frame.bottom)),
                    picture, how);
  target->Restore();
}

unsigned long Run::Show(long x, long y, long width, long height, unsigned long flags) const {
  return page->OnAfterTransitingOneStepCallback(x, y, width, height, view, flags);
}

// The box comes by value because the callback takes a pointer it may write through; the caller's
// box stays as it was.
unsigned long Run::Show(tagPDRect box, unsigned long flags) const {
  return page->OnAfterTransitingOneStepCallback(&box, view, flags);
}

void Run::ShowPage(unsigned long flags) const {
  tagPDRect whole{static_cast<int32_t>(frame.left), static_cast<int32_t>(frame.top),
                  static_cast<int32_t>(frame.right), static_cast<int32_t>(frame.bottom)};
  page->OnAfterTransitingOneStepCallback(&whole, view, flags);
}

// The step time is in microseconds: factor 0.5 and 20 steps give 2500. steps must not be zero.
// During a stepped start g_since replaces the present time, so a transition that should have begun
// earlier catches up at its first Advance.
StepClock::StepClock(float factor, float steps)
    : m_perStep(factor * 100000.0f / steps), m_start(g_since.value_or(Clock().Now())) {}

// Moves target on by the steps that have come due and returns false while less than one step has
// passed. With 5000 microseconds a step, an elapsed 12500 adds 2.5, so a late call skips ahead
// instead of slowing the transition down.
bool StepClock::Advance() {
  if (g_rushed) {
    // Far past every routine's limit and unit count.
    target += 1e9f;
    return true;
  }
  const uint64_t now = Clock().Now();
  // The difference is cut to 32 bits, which holds about 71 minutes of microseconds; calls must
  // come closer together than that for elapsed to be true.
  const float elapsed = static_cast<float>(static_cast<uint32_t>(now - m_start));
  // m_start stays as it is here, so the waiting time adds up over several calls and is not lost.
  if (elapsed < m_perStep) return false;
  target += elapsed / m_perStep;
  m_start = now;
  return true;
}

void StepClock::Pause() { Clock().Pause(); }

// The transition a stepped start is filling in; null for a run in one call.
struct Starting {
  static inline Transition* current = nullptr;
  // The routine's own closing work goes in first; whatever After adds later runs behind it, in the
  // order added.
  static void Keep(Transition& t, std::function<Poll()> poll, std::function<void()> after) {
    t.m_poll = std::move(poll);
    t.m_after.push_back(std::move(after));
  }
  static bool Loops(const Transition& t) { return static_cast<bool>(t.m_poll); }
  static void After(Transition& t, std::function<void()> after) { t.m_after.push_back(std::move(after)); }
  // Hands the page adapter to the transition, because the kept loop goes on calling the page after
  // the starting function has returned.
  static void Own(Transition& t, std::unique_ptr<CPDTransitionPage> page) { t.m_page = std::move(page); }
};

// During a stepped start the first loop is stored and 1 is returned before anything is polled, so
// poll and after must not refer to the routine's locals. Otherwise the loop runs here to its end,
// pausing only when a poll was idle, and after follows.
unsigned char Drive(std::function<Poll()> poll, std::function<void()> after) {
  Transition* starting = Starting::current;
  if (starting != nullptr && !Starting::Loops(*starting)) {
    Starting::Keep(*starting, std::move(poll), std::move(after));
    return 1;
  }
  for (Poll p = poll(); p != Poll::kDone; p = poll()) {
    if (p == Poll::kIdle) Clock().Pause();
  }
  after();
  return 1;
}

Transition::Transition() = default;
Transition::~Transition() = default;

// Polls until the loop is idle or done and returns true as long as there is more to come. Polls
// that made progress are followed by the next one at once, so one call catches up with all steps
// due.
bool Transition::Step() {
  if (m_finished) return false;
  const Stepped stepped;
  if (m_poll) {
    for (Poll p = m_poll(); p != Poll::kDone; p = m_poll()) {
      if (p == Poll::kIdle) return true;
    }
  }
  // Marked finished before the closing calls, so that a callback which steps this transition again
  // gets false and does not run them twice.
  m_finished = true;
  m_poll = nullptr;
  // The list is moved to a local first, so the loop below does not walk a member that a callback
  // could change.
  std::vector<std::function<void()>> after = std::move(m_after);
  m_after.clear();
  for (auto& a : after) a();
  return false;
}

// With g_rushed set, Advance no longer waits but throws target far ahead, so the single Step can
// take the loop to its end and run the closing calls. The former value is put back for the case of
// one Finish inside another.
void Transition::Finish() {
  const bool before = g_rushed;
  g_rushed = true;
  Step();
  g_rushed = before;
}

}  // namespace pdtransit

using pdtransit::Routine;
using pdtransit::Run;

unsigned char TransitNone(void* workContext, void* newPageContext, unsigned long, unsigned short,
                          unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  // Showing and finishing are two separate callbacks here, in this order; TransitCut does both
  // with one.
  run.Show(0, 0, run.frame.right, run.frame.bottom, kTransitShow);
  run.ShowPage(kTransitFinish);
  return 1;
}

unsigned char TransitCut(void* workContext, void* newPageContext, unsigned long, unsigned short,
                         unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  run.Stage();
  run.ShowPage(kTransitShowFinish);
  return 1;
}

unsigned char TransitCutThroughBlack(void* workContext, void* newPageContext, unsigned long, unsigned short,
                                     unsigned char speed, tagPDRect* rect, CPDTransitionPage* page,
                                     void* view) {
  const Run run(workContext, newPageContext, rect, page, view, speed);
  if (run.work != nullptr && run.work->GetCurrentGC() != nullptr) {
    gfx::Context* target = run.work->GetCurrentGC();
    const pdtransit::Frame& f = run.frame;
    // Save and Restore keep the black fill colour from leaking into what Stage draws next.
    target->Save();
    target->SetFillColor(gfx::Color::Black());
    target->FillRect(gfx::Rect(static_cast<double>(f.left), static_cast<double>(f.top),
                               static_cast<double>(f.w), static_cast<double>(f.h)));
    target->Restore();
  }
  run.ShowPage(kTransitShow);
  // The new page may only be staged after the black frame was shown, as both are drawn into the
  // same work context.
  run.Stage();
  run.ShowPage(kTransitShowFinish);
  return 1;
}

unsigned char TransitFade(void*, void*, unsigned long, unsigned short, unsigned char, tagPDRect*,
                          CPDTransitionPage*, void*) {
  return 1;
}

unsigned char TransitNewsFlash(void*, void*, unsigned long, unsigned short, unsigned char, tagPDRect*,
                               CPDTransitionPage*, void*) {
  return 1;
}

namespace {

using RoutineFn = TransitionRoutine*;

// Fade and news flash draw nothing and never finish, which would leave the
// old page on the screen and as the page's snapshot: they run as none.
RoutineFn RoutineFnOf(Routine routine) {
  switch (routine) {
    case Routine::kCut: return TransitCut;
    case Routine::kCutThroughBlack: return TransitCutThroughBlack;
    case Routine::kBlinds: return TransitBlinds;
    case Routine::kCheckerboard: return TransitCheckerboard;
    case Routine::kDissolve: return TransitDissolve;
    case Routine::kRandomBars: return TransitRandomBars;
    case Routine::kStrips: return TransitStrips;
    case Routine::kWipe: return TransitWipe;
    case Routine::kBox: return TransitBox;
    case Routine::kSplit: return TransitSplit;
    case Routine::kCombOut: return TransitCombOut;
    case Routine::kCover: return TransitCover;
    case Routine::kUnCover: return TransitUnCover;
    case Routine::kPlusOut: return TransitPlusOut;
    case Routine::kCircleOut: return TransitCircleOut;
    case Routine::kDiamondOut: return TransitDiamondOut;
    case Routine::kWedge: return TransitWedge;
    case Routine::kWheel1Spoke: return TransitWheel1Spoke;
    case Routine::kWheel2Spoke: return TransitWheel2Spoke;
    case Routine::kWheel3Spoke: return TransitWheel3Spoke;
    case Routine::kWheel4Spoke: return TransitWheel4Spoke;
    case Routine::kWheel8Spoke: return TransitWheel8Spoke;
    default: return TransitNone;
  }
}

}  // namespace

namespace {

// Runs the page's routine; while a stepped start fills in a transition,
// the routine's loop goes to it and the work context's mapping mode is
// put back when the transition ends.
unsigned char Dispatch(void* workContext, void* newPageContext, unsigned long newPageImage, CPDTransitionPage* page,
                       void* view) {
  GraphicContext* work = workContext != nullptr ? *static_cast<GraphicContext**>(workContext) : nullptr;
  GraphicContext* newPage =
      newPageContext != nullptr ? *static_cast<GraphicContext**>(newPageContext) : nullptr;
  // The only refusal: it comes before any mapping mode is changed, so a result of 0 leaves nothing
  // to put back.
  if (workContext == nullptr || newPageContext == nullptr || newPageImage == 0 || page == nullptr) return 0;
  if (newPage != nullptr) newPage->SetCurrentGC();
  const tagPOINT size = ConvertTwipToPixel(page->GetPageWidth(), page->GetPageHeight(), 0);
  tagPDRect rect{0, 0, size.x, size.y};
  // The page size was converted to pixels above, so both contexts must count in pixels while the
  // routine draws.
  if (work != nullptr) work->SetMapMode(GraphicContext::kMapPixels);
  if (newPage != nullptr) newPage->SetMapMode(GraphicContext::kMapPixels);

  const tagPDTransition* transition = page->GetPageTransition();
  unsigned short code = transition != nullptr ? transition->wTransitionCode : 0;
  // The cast to unsigned keeps the index within 0..52 even if the random source returns a negative
  // number.
  if (code == 0x0201) code = aTransitionEntryEffect[static_cast<unsigned>(pdtransit::Random()) % 53];
  // A page without a transition record runs with code 0, which RoutineOf maps to kNone, and with
  // speed 0.
  const unsigned char speed = transition != nullptr ? transition->bySpeed : 0;

  const RoutineFn routine = RoutineFnOf(pdtransit::RoutineOf(code));
  // A routine that stops unfinished (no memory for its work) would leave
  // the old page on the screen and as the snapshot: none finishes instead.
  if (routine(workContext, newPageContext, newPageImage, code, speed, &rect, page, view) == 0 &&
      routine != TransitNone)
    TransitNone(workContext, newPageContext, newPageImage, code, speed, &rect, page, view);

  if (newPage != nullptr) newPage->SetMapMode(GraphicContext::kMapTwips);
  // Captures the pointer by value, since the closure may run long after this function has
  // returned. The work context must therefore outlive a stepped transition.
  auto restore = [work] {
    if (work != nullptr) work->SetMapMode(GraphicContext::kMapTwips);
  };
  if (pdtransit::Starting::current != nullptr) {
    // Added after the routine has run, so it comes behind the routine's own closing call, which
    // still draws in pixels.
    pdtransit::Starting::After(*pdtransit::Starting::current, restore);
  } else {
    restore();
  }
  return 1;
}

}  // namespace

unsigned char TransitSlide(void* workContext, void* newPageContext, unsigned long newPageImage,
                           CPDTransitionPage* page, void* view) {
  pdtransit::Transition* before = pdtransit::Starting::current;
  // Without a current transition Drive runs loops in place, so this call finishes before it
  // returns even when it is made while a stepped one is starting.
  pdtransit::Starting::current = nullptr;
  const unsigned char ran = Dispatch(workContext, newPageContext, newPageImage, page, view);
  pdtransit::Starting::current = before;
  return ran;
}

std::unique_ptr<pdtransit::Transition> StartTransitSlide(void* workContext, void* newPageContext,
                                                         unsigned long newPageImage, CPDTransitionPage* page,
                                                         void* view, std::optional<uint64_t> since) {
  auto transition = std::make_unique<pdtransit::Transition>();
  pdtransit::Transition* before = pdtransit::Starting::current;
  pdtransit::Starting::current = transition.get();
  unsigned char ran = 0;
  {
    // Must come before Clock() is read, so that since is compared with the run loop's clock, the
    // one StepClock will use.
    const pdtransit::Stepped stepped;
    // Never later than now: the step clock's differences stay positive.
    if (since) pdtransit::g_since = std::min(*since, pdtransit::Clock().Now());
    ran = Dispatch(workContext, newPageContext, newPageImage, page, view);
    pdtransit::g_since.reset();
  }
  pdtransit::Starting::current = before;
  // Dispatch gives 0 only for missing arguments. Null tells the caller that nothing was drawn and
  // there is nothing to step.
  if (ran == 0) return nullptr;
  // A routine without a loop has drawn everything: its end comes now.
  transition->Step();
  return transition;
}

namespace {

// The page's transition side: the header's transition record and size,
// and the page's own step callbacks.
class TransitionPageOf final : public CPDTransitionPage {
 public:
  // The page is not owned and must outlive the adapter, and with it a stepped transition that
  // holds the adapter.
  explicit TransitionPageOf(CPDWbPage* page) : m_pPage(page) {}
  const tagPDTransition* GetPageTransition() override;
  unsigned short GetPageWidth() override;
  unsigned short GetPageHeight() override;
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) override;
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void* view,
                                                 unsigned long flags) override;

 private:
  CPDWbPage* m_pPage;
};

// Points into the page's header, without a copy. Null for a page without a header, which Dispatch
// plays as TransitNone.
const tagPDTransition* TransitionPageOf::GetPageTransition() {
  CPDWbPageHeader* header = m_pPage->GetPDPageHeader();
  return header != nullptr ? &header->GetPageTransition() : nullptr;
}
unsigned short TransitionPageOf::GetPageWidth() { return m_pPage->GetPageWidth(); }
unsigned short TransitionPageOf::GetPageHeight() { return m_pPage->GetPageHeight(); }
unsigned long TransitionPageOf::OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags) {
  return m_pPage->OnAfterTransitingOneStepCallback(rect, view, flags);
}
unsigned long TransitionPageOf::OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void* view,
                                                                 unsigned long flags) {
  // The points are passed as a pointer into the shape's own list, valid only during the call.
  return m_pPage->OnAfterTransitingOneStepCallback(shape.ellipse, shape.box, shape.points.data(),
                                                   shape.points.size(), view, flags);
}
}  // namespace

std::unique_ptr<pdtransit::Transition> StartTransitSlide(void* workContext, void* newPageContext,
                                                         unsigned long newPageImage, CPDWbPage* page, void* view,
                                                         std::optional<uint64_t> since) {
  if (page == nullptr) return nullptr;
  auto adapter = std::make_unique<TransitionPageOf>(page);
  std::unique_ptr<pdtransit::Transition> transition =
      StartTransitSlide(workContext, newPageContext, newPageImage, adapter.get(), view, since);
  // The routine keeps a raw pointer to the adapter, so the adapter has to live as long as the
  // transition. If the start was refused, it ends with this function.
  if (transition != nullptr) pdtransit::Starting::Own(*transition, std::move(adapter));
  return transition;
}

unsigned char TransitSlide(void* workContext, void* newPageContext, unsigned long newPageImage, CPDWbPage* page,
                           void* view) {
  if (page == nullptr) return 0;
  // The adapter can be a local here, because the call below returns only after the whole
  // transition has played.
  TransitionPageOf adapter(page);
  return TransitSlide(workContext, newPageContext, newPageImage, &adapter, view);
}

void PDRect2Rect(tagPDRect& pdRect, Rect& rect, unsigned char toRect) {
  if (toRect != 0) {
    rect.left = static_cast<int16_t>(pdRect.left);
    rect.top = static_cast<int16_t>(pdRect.top);
    rect.right = static_cast<int16_t>(pdRect.right);
    rect.bottom = static_cast<int16_t>(pdRect.bottom);
  } else {
    pdRect = tagPDRect{rect.left, rect.top, rect.right, rect.bottom};
  }
}

int Comb32PixMap(unsigned long, unsigned long, unsigned char*) { return 0; }

// Inverts a one-bit mask in place, and only when invert is 1. Calling it twice brings the first
// mask back. The result is 0 on each path, so it does not tell whether anything was changed.
int Comb16PixMap(unsigned long width, unsigned long height, unsigned char* mask, unsigned char invert) {
  if (width == 0 || height == 0 || mask == nullptr || invert != 1) return 0;
  // Rows are padded to whole 16-bit units: a width of 17 takes 4 bytes, so 3 rows are 12 bytes,
  // and the mask must be at least that long. The padding bits are inverted too.
  const size_t rowBytes = ((static_cast<size_t>(width) + 15) / 16) * 2;
  const size_t bytes = rowBytes * static_cast<size_t>(height);
  for (size_t i = 0; i < bytes; ++i) mask[i] = static_cast<unsigned char>(255 - mask[i]);
  return 0;
}
