/*
 * Keeps a panel's three parts, its own frame and its float window in step while it is resized,
 * collapsed, floated and docked. Inside a box, a height change first settles the room with the
 * box, then sets the panel's frame, then has the box lay out again. The canvas keeps its height
 * while hidden, and that height is what a collapsed panel opens to. floating_, expanded_ and the
 * box's work mode choose how the parts are stacked. The two containers at the end supply the parts
 * and the kind of float window, and must install the parts in their constructors, since most calls
 * use them unchecked.
 */
#include "widgetkit/cukyr_tb_item_container.h"

#include <algorithm>

#include "platform/base/run_loop.h"
#include "widgetkit/cukyr_tb_title_bar.h"
#include "widgetkit/tnd_opengl_notification.h"

namespace widgetkit {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

namespace {
// Cuts toward zero: 10.7 gives 10 and -10.7 gives -10. The box is asked for room in whole points.
int32_t Trunc(double v) { return int32_t(v); }
}  // namespace

// The origin is dropped and the height grows by the extra: 200 x 100 with an extra of 25 makes a
// 200 x 125 item. The parts do not exist yet. The minimum starts at the extra alone, which stands
// for content of no height.
ToolsBoxItemBase::ToolsBoxItemBase(const Rect& frame, const ToolsBoxDesign& design)
    : View(Rect(0, 0, frame.width(), frame.height() + design.frame_extra)), design_(design) {
  SetFlipped(false);
  min_size_ = Size{0, double(design.frame_extra)};
  prefered_size_ = min_size_;
}

// The window holds a plain pointer to this item, so it is closed and detached before it is
// released.
ToolsBoxItemBase::~ToolsBoxItemBase() {
  if (float_window_) {
    float_window_->close();
    float_window_->Detach();
  }
  float_window_.reset();
}

// The view tree owns the parts; the three members only borrow them. title_bar_ is set last, so
// once it is non-null the other two are as well, which is what RepositionSubview's single check
// relies on.
void ToolsBoxItemBase::InstallParts(std::unique_ptr<TBTitleBarBase> title_bar, std::unique_ptr<TBCanvasBase> canvas,
                                    std::unique_ptr<TBDragBarBase> drag_bar) {
  drag_bar->SetDragView(this);
  drag_bar_ = static_cast<TBDragBarBase*>(AddSubview(std::move(drag_bar)));
  canvas_ = static_cast<TBCanvasBase*>(AddSubview(std::move(canvas)));
  title_bar_ = static_cast<TBTitleBarBase*>(AddSubview(std::move(title_bar)));
  canvas_->SetFlipped(false);
}

// A panel without a box uses the mode 0 stacking, with the drag bar at the bottom.
bool ToolsBoxItemBase::ToolbarLayout() const { return box_ && box_->GetWorkMode() != 0; }

ToolsBoxViewBase* ToolsBoxItemBase::GetToolsBoxView() { return box_; }

void ToolsBoxItemBase::HiddenWillChange(bool hidden) {
  if (hidden)
    CheckNeedPostOpenGLSuperviewWillHide(this);
  else
    CheckNeedPostOpenGLSuperviewWillShow(this);
}

void ToolsBoxItemBase::WindowWillChange(platform::ui::Window* new_window) {
  // Posts only when the item leaves a window it is in; a first placement or the same window again
  // posts nothing.
  if (window() && new_window != window()) CheckNeedPostOpenGLSuperviewWillBeRemoved(this);
}

void ToolsBoxItemBase::RemoveFromHierarchy() {
  if (superview()) RemoveFromSuperview();
}

// Frames.

void ToolsBoxItemBase::setFrame(const Rect& r) {
  const int32_t hc = design_.collapsed_height;
  if (r.height() < hc) return;
  Rect taken = r;
  // Only the item's own frame is cut down. RepositionSubview still gets the height asked for, so
  // in mode 0 the hidden canvas takes it on for the next expand: 125 asked with an extra of 25
  // makes it 100.
  if (!expanded_) taken.size.height = hc;
  // Stops FrameChanged from placing the parts by the shortened frame; they are placed from r
  // below.
  in_set_frame_ = true;
  SetFrame(taken);
  in_set_frame_ = false;
  RepositionSubview(r);
}

// Catches size changes made on the view directly, not through setFrame. A pure move needs nothing,
// as the parts sit in the item's own coordinates.
void ToolsBoxItemBase::FrameChanged(const Rect& old_frame) {
  if (!in_set_frame_ && old_frame.size != frame().size) RepositionSubview(frame());
}

void ToolsBoxItemBase::RepositionSubview(const Rect& r) {
  if (!title_bar_) return;
  const double w = frame().width();
  const int32_t hc = design_.collapsed_height, extra = design_.frame_extra;
  const bool canvas_shown = !canvas_->IsHidden();
  // Canvas at the bottom, title bar above it, drag bar on top. With height 125, extra 25 and a
  // 24-point title bar: canvas 0 to 100, title bar 100 to 124, drag bar 124 to 125.
  if (ToolbarLayout()) {
    const double f = frame().height();
    if (canvas_shown || f - extra > 0) canvas_->SetFrame(Rect(0, 0, w, f - extra));
    const double t = canvas_shown ? Trunc(f - extra) : 0;
    title_bar_->SetFrame(Rect(0, t, w, hc));
    if (!floating_ && canvas_shown) drag_bar_->SetFrame(Rect(0, Trunc(t + hc), w, 1));
    return;
  }
  // The height comes from r, not from the frame, because the two differ while collapsed. Docked at
  // 125 the drag bar takes 0 to 1, the canvas 1 to 101 and the title bar 101 to 125.
  const double h = r.height();
  if (canvas_shown) {
    if (!floating_) {
      drag_bar_->SetFrame(Rect(0, 0, w, 1));
      canvas_->SetFrame(Rect(0, 1, w, h - extra));
    } else {
      canvas_->SetFrame(Rect(0, 0, w, h - extra));
    }
  } else if (h - extra > 0) {
    // A hidden canvas is sized only when there is content height to remember. A collapsed height
    // of 24 gives 24 - 25 = -1, so the remembered height survives.
    canvas_->SetFrame(Rect(0, 1, w, h - extra));
  }
  title_bar_->SetFrame(Rect(0, h - hc, w, hc));
}

// The lower edge stays and the top moves, y being up. Going through setFrame keeps its rules for
// low heights and collapsed items.
void ToolsBoxItemBase::SetHeightKeepingOrigin(double height) {
  setFrame(Rect(frame().origin, Size{bounds().width(), height}));
}

// Sizes.

void ToolsBoxItemBase::SetMinSize(Size size) {
  const double h = size.height;
  const int32_t extra = design_.frame_extra;
  if (h < 0) return;
  // The newer design skips an unchanged minimum; the classic one goes through the sizing below
  // again.
  if (!design_.classic && h + extra == min_size_.height) return;
  min_size_ = Size{size.width, h + extra};
  if (prefered_size_.height < min_size_.height) prefered_size_.height = min_size_.height;
  const double c = canvas_->frame().height();
  if (floating_) {
    if (!expanded_) {
      canvas_->SetFrameSize(Size{canvas_->frame().width(), h});
    } else if (h > c && float_window_) {
      // The classic window has a 5-point border above and below the panel.
      const double wh = design_.classic ? h + design_.collapsed_height + 1 + 10 : h + extra;
      const Rect f = float_window_->frame();
      // The window's top edge stays put: with y 300 and height 125 the top is 425, so a new height
      // of 175 puts y at 250.
      float_window_->setFrame_display(Rect(f.x(), Trunc(f.y() + f.height()) - wh, f.width(), wh), true);
    }
    return;
  }
  // Docked, a larger minimum grows the panel to it. A smaller one changes the height only in work
  // mode 1. While collapsed, just the canvas takes the new height and the box is not asked.
  if (h > c) {
    if (expanded_)
      GrowForNewMinimum(Trunc(h - c), h);
    else
      canvas_->SetFrameSize(Size{canvas_->frame().width(), h});
  } else if (h < c && box_ && box_->GetWorkMode() == 1) {
    if (expanded_)
      GrowForNewMinimum(Trunc(h - c), h);
    else
      canvas_->SetFrameSize(Size{canvas_->frame().width(), h});
  }
}

// change is negative when work mode 1 lowers the height. The item takes the new height whatever
// the box answers: content from 100 to 150 asks for 50 and, with an extra of 25, makes the item
// 175.
void ToolsBoxItemBase::GrowForNewMinimum(int32_t change, double h) {
  if (IsInUse() && box_) box_->viewRequestSpaceIncrease(this, change, 2);
  SetHeightKeepingOrigin(h + design_.frame_extra);
  if (box_) box_->ReLayout();
}

void ToolsBoxItemBase::SetMaxSize(Size size) {
  max_size_ = size;
  // Zero stays zero and does not become the bare extra, so maxSizeNeeded gives 0 for it.
  if (size.height != 0) max_size_.height = size.height + design_.frame_extra;
}

void ToolsBoxItemBase::SetPreferedSize(Size size) {
  prefered_size_ = Size{size.width, size.height + design_.frame_extra};
}

// Collapse and expand.

void ToolsBoxItemBase::expandSelf() {
  // Asks no one for room; expand does that first. The early return also keeps event 5 from going
  // out for a panel already open.
  if (expanded_) return;
  expanded_ = true;
  title_bar_->disclosure().SetState(true);
  if (!floating_) drag_bar_->SetHidden(false);
  canvas_->SetHidden(false);
  const double c = canvas_->frame().height();
  const int32_t hc = design_.collapsed_height;
  if (ToolbarLayout()) {
    canvas_->SetFrameOrigin(Point{0, 0});
    title_bar_->SetFrameOrigin(Point{0, double(Trunc(c))});
    drag_bar_->SetFrameOrigin(Point{0, double(Trunc(Trunc(c) + hc))});
  } else {
    drag_bar_->SetFrameOrigin(Point{0, 0});
    canvas_->SetFrameOrigin(Point{0, 1});
    title_bar_->SetFrameOrigin(Point{0, double(Trunc(c + 1))});
  }
  in_set_frame_ = true;  // the parts are placed already
  // The origin stays, so the item grows upward from its title bar.
  SetFrameSize(Size{frame().width(), c + design_.frame_extra});
  in_set_frame_ = false;
  title_bar_->SetDisclosureToolTip(ToolsBoxTip(KYRTOOLBOX_TIP_COLLAPSE_KEY));
  if (box_) box_->sendToolBoxEvent(5, 0, 0, this);
}

void ToolsBoxItemBase::collapseSelf() {
  if (!expanded_) return;
  expanded_ = false;
  title_bar_->disclosure().SetState(false);
  // Hidden but not resized: its height is what expandSelf and expand read later.
  canvas_->SetHidden(true);
  drag_bar_->SetHidden(true);
  title_bar_->SetFrameOrigin(Point{0, 0});
  in_set_frame_ = true;
  SetFrameSize(Size{frame().width(), double(design_.collapsed_height)});
  in_set_frame_ = false;
  title_bar_->SetDisclosureToolTip(ToolsBoxTip(KYRTOOLBOX_TIP_EXPAND_KEY));
  if (box_) box_->sendToolBoxEvent(3, 0, 0, this);
}

// The result is true only for a docked panel that was open already; a call that opens it returns
// false.
bool ToolsBoxItemBase::expand() {
  if (floating_) {
    if (design_.classic && float_window_) float_window_->expand();
    return false;
  }
  if (expanded_) return true;
  if (!IsInUse()) {
    expandSelf();
    return false;
  }
  const int32_t hc = design_.collapsed_height, extra = design_.frame_extra;
  const double c = canvas_->frame().height();
  const int32_t min = minSizeNeeded();
  // The height to gain over the bare title bar: canvas plus drag bar, but at least what the
  // minimum needs. With a minimum of 125 and a title bar of 24, a canvas of 60 gives 101 and one
  // of 200 gives 201.
  const int32_t d = min - extra > c ? Trunc(min - hc) : Trunc(c + 1);
  if (d <= 0) return false;
  if (box_) {
    // When granted, one point of d is the drag bar's and the rest the canvas's. When refused, the
    // smaller minimum is asked for if d was above it, and the panel opens either way.
    if (box_->viewNeedIncreaseSizeForExpand(this, d)) {
      canvas_->SetFrameSize(Size{canvas_->frame().width(), double(d - 1)});
    } else if (d > min - hc) {
      box_->viewNeedIncreaseSizeForExpand(this, Trunc(min - hc));  // the canvas keeps its height
    }
  }
  expandSelf();
  if (box_) box_->ReLayout();
  return false;
}

bool ToolsBoxItemBase::collapse() {
  if (floating_) {
    if (!design_.classic) return false;
    if (float_window_) float_window_->collapse();
    if (box_) box_->sendToolBoxEvent(3, 0, 0, this);
    return true;
  }
  if (!expanded_) return true;
  collapseSelf();
  const double c = canvas_->frame().height();
  const Rect f = frame();
  // Keeps the top edge where it was. A panel at y 50 with a canvas of 100 reached 175; it now
  // starts at 151 and is 24 high. collapseSelf left the origin and the canvas height alone, so
  // both can still be read here.
  const Rect r(f.x(), f.y() + c + 1, f.width(), design_.collapsed_height);
  if (IsInUse()) {
    if (box_) box_->viewNeedDecreaseSizeForCollapse(this, Trunc(Trunc(c) + 1));
    setFrame(r);
    if (box_) box_->ReLayout();
  }
  return true;
}

void ToolsBoxItemBase::OnClickDiscloseButton(int32_t state) {
  if (state == 0)
    collapse();
  else if (state == 1)
    expand();
}

// Resizing by the drag bar.

int32_t ToolsBoxItemBase::AdjustHeight(int32_t d) {
  if (d == 0) return 0;
  if (!design_.classic && box_ && box_->window()) CheckNeedPostOpenGLRecoverBackground(&box_->window()->content_view());
  if (!box_) return 0;
  const Rect b = bounds();
  int32_t result = 0;
  double height = b.height();
  if (d < 0) {
    // The box is given a positive amount in both directions and may allow less. With d = -30 and
    // 20 allowed, a height of 125 becomes 105 and the result is -20.
    const int32_t r = box_->viewNeedDecreaseSizeForDrag(this, -d);
    height = b.height() - r;
    result = -r;
  } else {
    const int32_t r = box_->viewNeedIncreaseSizeForDrag(this, d);
    height = b.height() + r;
    result = r;
  }
  if (result == 0) return 0;
  SetHeightKeepingOrigin(height);
  box_->ReLayout();
  return result;
}

// Floating.

TBFloatWindowBase* ToolsBoxItemBase::MakeFloat(bool floating, float dx, float dy) {
  if (floating) {
    if (floating_) return float_window_.get();
    floating_ = true;
    // The top left corner is taken before expandSelf changes the height. Subtracting the expanded
    // height later keeps that corner: a top of 500 and a height of 125 give y 375.
    Point p = ConvertToWindow(Point{0, frame().height()});
    if (window()) p = ScreenPointFromWindow(*window(), p);
    if (!IsInUse() && expanded_ && box_) box_->sendToolBoxEvent(5, 0, 0, this);
    expandSelf();
    p.x += dx;
    p.y += dy;
    Rect r(p.x, p.y - frame().height(), 0, 0);
    if (box_ && box_->window()) box_->window()->MakeFirstResponder(nullptr);
    if (!float_window_) float_window_ = CreateFloatWindow();
    // Without an offset the window is put beside the panel, toward the roomier half of the screen.
    // On a 1440-point screen, a panel 300 wide at x 1000 has its middle at 1150 and goes to 650;
    // one at x 100 goes to 430.
    if (dx == 0 && dy == 0) {
      const Rect v = MainScreenVisibleFrame();
      const double w = frame().width();
      if (r.x() + w * 0.5 > v.width() * 0.5)
        r.origin.x -= 350;
      else
        r.origin.x += w + 30;
    }
    r.size = Size{double(design_.float_width), float_window_->frame().height()};
    float_window_->setFrame_display(r, true);
    if (design_.classic) {
      if (!stand_alone_) float_window_->makeKeyAndOrderFront();
      // Set after the placement, so placing a new window does not reach attemptDockbackWindow
      // through this delegate.
      float_window_->setDelegate(this);
    }
    drag_bar_->SetHidden(true);
    if (box_) {
      if (ToolboxWindowHost* host = box_->WindowHost()) host->NeedSizeChangeForToolboxView(box_->GetViewTotalHeight());
      box_->sendToolBoxEvent(6, 0, 0, this);
      box_->ReLayout();
    }
    return float_window_.get();
  }
  if (!floating_) return nullptr;
  auto self = shared_from_this();  // docking may take the last other reference
  drag_bar_->SetHidden(false);
  // A stand-alone panel, or one without a box, is only taken out of its window and ends up with no
  // superview. Either way this happens before the window is dropped.
  if (!stand_alone_ && box_)
    box_->AddItem(self, 2);
  else
    RemoveFromHierarchy();
  DropFloatWindow();
  floating_ = false;
  if (box_) {
    box_->sendToolBoxEvent(7, 0, 0, this);
    box_->ReLayout();
  }
  return nullptr;
}

// Here x and y are the window's lower left corner, with no shift to the side. The window is
// ordered out first and not brought to the front here; that is left to the caller.
TBFloatWindowBase* ToolsBoxItemBase::MakeFloat2(float x, float y) {
  if (floating_) return float_window_.get();
  floating_ = true;
  if (!IsInUse() && expanded_ && box_) box_->sendToolBoxEvent(5, 0, 0, this);
  expandSelf();
  if (box_ && box_->window()) box_->window()->MakeFirstResponder(nullptr);
  if (!float_window_) float_window_ = CreateFloatWindow();
  float_window_->orderOut();
  float_window_->setFrame_display(Rect(x, y, 340, float_window_->frame().height()), true);
  if (design_.classic) float_window_->setDelegate(this);
  drag_bar_->SetHidden(true);
  if (box_) {
    if (ToolboxWindowHost* host = box_->WindowHost()) host->NeedSizeChangeForToolboxView(box_->GetViewTotalHeight());
    box_->sendToolBoxEvent(6, 0, 0, this);
    box_->ReLayout();
  }
  return float_window_.get();
}

void ToolsBoxItemBase::DropFloatWindow() {
  if (!float_window_) return;
  if (!design_.classic) last_close_frame_ = float_window_->frame();
  // Cleared first, so that closing cannot call back into this item.
  float_window_->setDelegate(nullptr);
  float_window_->close();
  float_window_->Detach();
  // This may run inside one of the window's own calls.
  std::shared_ptr<TBFloatWindowBase> gone(std::move(float_window_));
  // The task's copy keeps the window alive until the task is done, while float_window_ is already
  // null.
  platform::RunLoop::Current().PostTask([gone] {});
}

void ToolsBoxItemBase::attemptDockbackWindow() {
  if (!float_window_ || !box_ || stand_alone_ || !ready_for_dock_back_) return;
  if (!box_->window()) return;
  const Rect f = float_window_->frame();
  const Rect t = WindowScreenFrame(*box_->window());
  if (!f.Intersects(t)) return;
  const Rect i = f.Intersection(t);
  // Only the width of the overlap counts; any shared height will do. Over a box window 340 wide,
  // an overlap of 190 docks and one of 140 does not, unless it spans the whole float window.
  if (i.width() > t.width() * 0.5 || i.width() >= f.width()) MakeFloat(false, 0, 0);
}

void ToolsBoxItemBase::windowDidMove() { attemptDockbackWindow(); }

void ToolsBoxItemBase::windowDidResize() {
  // Docking back is armed here and by a press on the title bar. A move alone does not arm it.
  ready_for_dock_back_ = floating_;
  attemptDockbackWindow();
}

bool ToolsBoxItemBase::MakeFree() {
  // Removal from the box may drop the last other reference, so this one keeps the item alive to
  // the end. The item must already be owned by a shared pointer.
  auto self = shared_from_this();
  if (!design_.classic && window()) CheckNeedPostOpenGLRecoverBackground(&window()->content_view());
  // A newer panel in a window that is not visible is taken out of it just like a floating one.
  const bool hidden_window = !design_.classic && window() && !window()->IsVisible();
  if (floating_ || hidden_window) {
    drag_bar_->SetHidden(false);
    RemoveFromHierarchy();
    DropFloatWindow();
    floating_ = false;
  }
  if (box_) {
    // Copied so that the layout reaches the same box even if the removal clears the link.
    ToolsBoxViewBase* box = box_;
    box->RemoveItem(this);
    box->ReLayout();
  }
  return true;
}

bool ToolsBoxItemBase::Close() {
  auto self = shared_from_this();
  // Docks first, so a floating panel is back in its box before being removed from it. A
  // stand-alone one has no superview by then and skips the removal.
  if (floating_) MakeFloat(false, 0, 0);
  if (box_ && superview() == box_) box_->RemoveItem(this);
  return true;
}

// Title bar.

void ToolsBoxItemBase::SetViewTitle(const std::string* title) {
  // A null title counts as empty. Only the newer design's float window shows it; the classic
  // window's title is left alone.
  const std::string t = title ? *title : std::string();
  if (!design_.classic && floating_ && float_window_) float_window_->setTitle(t);
  title_bar_->setViewTitle(t);
}

void ToolsBoxItemBase::SetLogoImage(platform::ui::ViewImage::Ptr image) { title_bar_->setLogoImage(std::move(image)); }

void ToolsBoxItemBase::SetToolTip(const std::string& tip) { title_bar_->SetToolTip(tip); }

void ToolsBoxItemBase::SetAttachedMenu(platform::ui::Menu* menu) {
  // Borrowed, not owned: the menu must outlive its use here and in the title bar.
  menu_ = menu;
  title_bar_->setAttachedMenu(menu);
}

void ToolsBoxItemBase::SetAlertState(bool alert) {
  // The classic design does not record the state, so GetAlertState stays false there. The cast
  // below relies on every non-classic design being installed with a CUKYRTBTitleBar.
  if (!design_.classic) alert_ = alert;
  title_bar_->SetDisclosureAlert(alert);
  if (!design_.classic) static_cast<CUKYRTBTitleBar*>(title_bar_)->logoView()->SetAlertState(alert);
}

void ToolsBoxItemBase::ShowCloseButton() { title_bar_->closeButton().SetHidden(false); }
void ToolsBoxItemBase::HideCloseButton() { title_bar_->closeButton().SetHidden(true); }
void ToolsBoxItemBase::SetDragEnabled(bool enabled) { drag_bar_->SetHidden(!enabled); }

void ToolsBoxItemBase::MouseDownOnTitleBar(const platform::ui::MouseEvent& e) {
  ready_for_dock_back_ = floating_;
  // Asked through the virtual getter, not box_, so that a classic panel can refresh its link
  // first.
  if (ToolsBoxViewBase* box = GetToolsBoxView()) box->MouseDownOnViewItemTitleBar(e, this);
}

void ToolsBoxItemBase::MouseDraggedOnTitleBar(const platform::ui::MouseEvent& e) {
  if (ToolsBoxViewBase* box = GetToolsBoxView()) box->MouseDraggedOnViewItemTitleBar(e, this);
}

void ToolsBoxItemBase::MouseUpOnTitleBar(const platform::ui::MouseEvent& e) {
  if (ToolsBoxViewBase* box = GetToolsBoxView()) box->MouseUpOnViewItemTitleBar(e, this);
}

}  // namespace widgetkit

// The newer design.

CUKYRToolsBoxViewItemContainer::CUKYRToolsBoxViewItemContainer(const platform::gfx::Rect& frame)
    : ToolsBoxItemBase(frame, widgetkit::kKYRToolsBoxDesign) {
  // Laid out for the grown item: content 100 high gives a drag bar at 0 to 1, a canvas at 1 to 101
  // and a title bar at 101 to 125.
  const double w = frame.width(), h = frame.height();
  InstallParts(std::make_unique<CUKYRTBTitleBar>(platform::gfx::Rect(0, h + 1, w, 24)),
               std::make_unique<CUKYRTBContainerCanvasView>(platform::gfx::Rect(0, 1, w, h)),
               std::make_unique<CUKYRTBDragBar>(platform::gfx::Rect(0, 0, w, 1)));
}

CUKYRToolsBoxViewItemContainer::~CUKYRToolsBoxViewItemContainer() = default;

std::string CUKYRToolsBoxViewItemContainer::viewTitle() const {
  return title_bar() ? title_bar()->viewTitle() : std::string();
}

void CUKYRToolsBoxViewItemContainer::SetImage_withAlertImage(platform::ui::ViewImage::Ptr normal,
                                                             platform::ui::ViewImage::Ptr alert) {
  static_cast<CUKYRTBTitleBar*>(title_bar())->SetImage_withAlertImage(std::move(normal), std::move(alert));
}

bool CUKYRToolsBoxViewItemContainer::IsHideInClearMode() const { return window() && !window()->IsVisible(); }

platform::gfx::Point CUKYRToolsBoxViewItemContainer::GetPanelAlertPointInLockedRoom() const {
  auto* bar = static_cast<CUKYRTBTitleBar*>(title_bar());
  if (bar->disCloseButton()->state()) return {0, 0};
  const platform::gfx::Rect t = bar->frame();
  // The title bar's frame is in the item's coordinates, hence the item's own conversion. Without a
  // window the point is returned without the step to the screen.
  const platform::gfx::Point p = ConvertToWindow(platform::gfx::Point{t.x() + t.width() * 0.5, t.y()});
  return window() ? widgetkit::ScreenPointFromWindow(*window(), p) : p;
}

std::unique_ptr<widgetkit::TBFloatWindowBase> CUKYRToolsBoxViewItemContainer::CreateFloatWindow() {
  return std::make_unique<CUKYRTBViewItemFloatWindow>(this);
}

// The classic design.

CUToolsBoxViewItemContainer::CUToolsBoxViewItemContainer(const platform::gfx::Rect& frame)
    : ToolsBoxItemBase(frame, widgetkit::kClassicToolsBoxDesign) {
  const double w = frame.width(), h = frame.height();
  InstallParts(std::make_unique<CUTBTitleBar>(platform::gfx::Rect(0, h + 1, w, 18)),
               std::make_unique<CUTBContainerCanvasView>(platform::gfx::Rect(0, 1, w, h)),
               std::make_unique<CUTBDragBar>(platform::gfx::Rect(0, 0, w, 1)));
}

CUToolsBoxViewItemContainer::~CUToolsBoxViewItemContainer() = default;

widgetkit::ToolsBoxViewBase* CUToolsBoxViewItemContainer::GetToolsBoxView() {
  // Any other superview, such as a float window's content, leaves the link alone, so a floating
  // panel still knows its box.
  if (window())
    if (auto* box = dynamic_cast<CUToolsBoxView*>(superview()); box && box != ToolsBoxItemBase::GetToolsBoxView())
      SetToolsBoxView(box);
  return ToolsBoxItemBase::GetToolsBoxView();
}

std::unique_ptr<widgetkit::TBFloatWindowBase> CUToolsBoxViewItemContainer::CreateFloatWindow() {
  return std::make_unique<CUTBViewItemFloatWindow>(this);
}
