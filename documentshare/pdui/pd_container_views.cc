/*
 * Builds the page view and the thumbnail strip and connects them to the CPDBundle singleton, which
 * paints the strip and receives its clicks, keys and scroll positions. CPdWbContainerView places
 * the two scroll views side by side, with m_bIsSortView deciding whether the strip takes part in
 * the layout. Its timer calls the engine until a tick reports nothing to do, then sleeps until
 * WakeTimer sets it going again. CPDContainerControl owns the top views and puts the page
 * container into a host.
 */
#include "documentshare/pdui/pd_container_views.h"

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "platform/ui/window.h"

using GPoint = platform::gfx::Point;
using GRect = platform::gfx::Rect;
using platform::ui::View;

namespace {
// The frame the container is made with before it is attached.
constexpr GRect kInitialFrame(0, 0, 800, 600);
constexpr platform::gfx::Color kLightGray{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
}  // namespace

CPDWbScrollView::CPDWbScrollView(const GRect& frame) : ScrollView(frame) {
  on_did_scroll = [] { CPDBundle::GetInstance()->OnPDWbSize(); };
}

void CPdSortCanvasView::Draw(platform::gfx::Context& context, const GRect&) {
  context.SetFillColor(kBackground);
  context.FillRect(bounds());
  // The height goes in before the width: a strip 200 wide and 600 high gives {0, 0, 600, 200}. The
  // whole frame is passed, not the dirty part.
  const LongRect rect{0, 0, static_cast<int32_t>(frame().height()), static_cast<int32_t>(frame().width())};
  CPDBundle::GetInstance()->PDWbSortCanvasPaint(&context, rect);
}

bool CPdSortCanvasView::MouseDown(const platform::ui::MouseEvent& e) {
  if (window()) window()->MakeFirstResponder(this);
  const GPoint p = ConvertFromWindow(e.location);
  CPDBundle::GetInstance()->PDWbSortCanvasMouseDown(static_cast<int>(p.x), static_cast<int>(p.y));
  return true;
}

bool CPdSortCanvasView::KeyDown(const platform::ui::KeyEvent& e) {
  const unsigned short code = GetPDKeyfromUniChar(PDUniCharFromKeyEvent(e));
  if (code == 0) return false;
  CPDBundle::GetInstance()->OnSortViewKeyDown(code);
  return true;
}

// Only reports the position: the proposed rectangle goes back unchanged, while the engine gets
// whole numbers cut toward zero, 10.9 as 10.
GRect CPdSortCanvasView::adjustScroll(const GRect& proposed) {
  CPDBundle::GetInstance()->OnWbSortViewScrollAdjust(static_cast<int>(proposed.x()),
                                                     static_cast<int>(proposed.y()));
  return proposed;
}

CPdWbContainerView::CPdWbContainerView(const GRect& frame) : View(frame) {
  const GRect inside(0, 0, frame.width(), frame.height());
  m_pCanvasView = std::make_unique<CPdCanvasView>(inside);
  m_pSortCanvasView = std::make_unique<CPdSortCanvasView>(GRect(0, 0, kSortWidth, frame.height()));
  m_pPDView = std::make_unique<CPDWbScrollView>(inside);
  m_pSortView = std::make_unique<CPDSortView>(GRect(kSortX, 0, kSortWidth, frame.height()));
  m_pPDView->SetBackgroundColor(kLightGray);
  m_pPDView->SetDocumentView(m_pCanvasView.get());
  // The callbacks hold raw canvas pointers. The canvases are declared before the scroll views, so
  // they are destroyed after them and outlive the callbacks.
  CPdCanvasView* canvas = m_pCanvasView.get();
  m_pPDView->on_adjust_scroll = [canvas](const GRect& r) { return canvas->adjustScroll(r); };
  m_pSortView->SetDocumentView(m_pSortCanvasView.get());
  CPdSortCanvasView* sortCanvas = m_pSortCanvasView.get();
  m_pSortView->on_adjust_scroll = [sortCanvas](const GRect& r) { return sortCanvas->adjustScroll(r); };
  m_pSortView->SetHidden(true);
  AddSubview(m_pSortView.get());
  AddSubview(m_pPDView.get());
  m_timerOrigin = platform::RunLoop::Current().Now();
  ArmTimer(kTimerPeriod);
}

// The timer's callback captures this, so the timer must be cancelled before the members go.
CPdWbContainerView::~CPdWbContainerView() { cleanUp(); }

void CPdWbContainerView::ArmTimer(platform::Duration delay) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  mpTimer = platform::ScopedTimer(loop, delay, kTimerPeriod, [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
  loop.SetLeeway(mpTimer.id(), kTimerLeeway);
}

void CPdWbContainerView::OnTimer() {
  // Cleared before the engine is called, so that a WakeTimer from inside the tick shows up
  // afterwards. WakeTimer changes nothing else while the timer is awake, so without this flag such
  // a request would be lost and the timer would go to sleep.
  m_bWokenInTick = false;
  // A wake asked for during the tick holds.
  if (!CPDBundle::GetInstance()->OnWbViewOnTimer() || m_bWokenInTick) return;
  // Asleep, the timer stays the one it was: among timers due at the same
  // time it keeps its place when it wakes.
  platform::RunLoop::Current().SetNextFire(mpTimer.id(), platform::Duration::max());
  m_bTimerAsleep = true;
}

void CPdWbContainerView::WakeTimer() {
  m_bWokenInTick = true;
  if (!m_bTimerAsleep) return;
  m_bTimerAsleep = false;
  // The first date on the grid of ticks after now.
  platform::RunLoop& loop = platform::RunLoop::Current();
  const platform::Duration since = loop.Now() - m_timerOrigin;
  // Rounds up to the next multiple of the period: 120 ms after the origin gives 50 * (2 + 1) - 120
  // = 30 ms. Exactly on a tick, at 100 ms, it gives 50, so the delay is never zero.
  const platform::Duration delay = kTimerPeriod * (since / kTimerPeriod + 1) - since;
  if (!loop.SetNextFire(mpTimer.id(), delay)) ArmTimer(delay);
}

void CPdWbContainerView::cleanUp() {
  mpTimer.Cancel();
  // With the flag down, a later WakeTimer returns early and does not arm the cancelled timer
  // again.
  m_bTimerAsleep = false;
}

void CPdWbContainerView::FrameChanged(const GRect&) { LayoutView(); }

void CPdWbContainerView::LayoutView() {
  // While the page scroll view sits in another parent, its frame is not this view's to set.
  if (m_pPDView->superview() != this) return;
  // Sizes are cut to whole points. With the strip shown, a width of 800.6 becomes 800, and the
  // page starts at 200 and is 600 wide.
  double width = static_cast<int>(bounds().width());
  const double height = static_cast<int>(bounds().height());
  double x = 0;
  if (m_bIsSortView) {
    m_pSortView->SetFrame(GRect(kSortX, 0, kSortWidth, height));
    x = kSortWidth;
    width -= kSortWidth;
  }
  m_pPDView->SetFrame(GRect(x, 0, width, height));
}

bool CPdWbContainerView::sortView() {
  // A second pass would take 200 points off the page width again, since the new width is derived
  // from the current one.
  if (m_bIsSortView) return true;
  const GRect page = m_pPDView->bounds();
  m_pSortView->SetHidden(false);
  m_bIsSortView = true;
  m_pSortView->SetFrame(GRect(kSortX, 0, kSortWidth, page.height()));
  m_pPDView->SetFrame(GRect(kSortWidth, page.y(), page.width() - kSortWidth, page.height()));
  m_pPDView->SetNeedsDisplay();
  SetNeedsDisplay();
  CPDBundle::GetInstance()->OnPDWbSize();
  return true;
}

bool CPdWbContainerView::normalView() {
  if (!m_bIsSortView) return true;
  const GRect page = m_pPDView->bounds();
  m_pSortView->SetHidden(true);
  m_bIsSortView = false;
  // The width comes from the container, because the page's own bounds are still short by the
  // strip's width.
  m_pPDView->SetFrame(GRect(kSortX, page.y(), bounds().width(), page.height()));
  m_pPDView->SetNeedsDisplay();
  SetNeedsDisplay();
  CPDBundle::GetInstance()->OnPDWbSize();
  return true;
}

CPDSortContainerView::CPDSortContainerView(const GRect& frame) : View(frame) {
  m_pSortView = static_cast<CPDSortView*>(AddSubview(std::make_unique<CPDSortView>(GRect(0, 0, frame.width(), frame.height()))));
  m_sortCanvasOwner = std::make_unique<CPdSortCanvasView>(GRect(0, 0, frame.width(), frame.height()));
  m_pSortCanvas = m_sortCanvasOwner.get();
  m_pSortView->SetDocumentView(m_pSortCanvas);
}

void CPDSortContainerView::FrameChanged(const GRect&) {
  m_pSortView->SetFrame(GRect(0, 0, bounds().width(), bounds().height()));
  // Read after the scroll view has its new frame, so the canvas is sized from the new content
  // size.
  const platform::gfx::Size content = m_pSortView->content_size();
  m_pSortCanvas->SetFrame(GRect(0, 0, content.width, content.height));
}

CPDContainerControl::CPDContainerControl()
    : mPDContainerView(std::make_unique<CPdWbContainerView>(kInitialFrame)),
      mPDSortContainerView(std::make_unique<CPDSortContainerView>(kInitialFrame)) {}

CPDContainerControl::~CPDContainerControl() = default;

void CPDContainerControl::AttachPDContainer(View* host) {
  if (!host) return;
  host->AddSubview(mPDContainerView.get());
  mPDContainerView->SetFrame(GRect(0, 0, host->bounds().width(), host->bounds().height()));
  mPDContainerView->SetHidden(true);
  host->SetNeedsDisplay();
}

void CPDContainerControl::enterQVXMode() {
  // Follows the host's size exactly (with flexible margins too, this
  // layer would share the growth with them).
  mPDContainerView->SetAutoresizingMask(View::kFillSuperview);
  // Scrollers only while the page (zoomed) is larger than the view: they
  // show where the presenter's scroll has it.
  mPDContainerView->getWbView()->SetAutohidesScrollers(true);
}

CPDAdvancePanel* CPDContainerControl::GetPDAdvancePanel() {
  if (!mPDAdvancePanel) mPDAdvancePanel = std::make_unique<CPDAdvancePanel>();
  return mPDAdvancePanel.get();
}
