/*
 * Shows a tools-box panel in a window of its own while it floats. The base class owns the platform
 * window but only borrows the panel. Sizes travel both ways: a resized window changes its content
 * view, which fits the panel through ReLayout or PlaceItem, while expand and collapse size the
 * window from the panel. Frame changes made through setFrame_display are reported to the delegate,
 * which may dock the panel in the middle of a call, so the layout methods first check that the
 * panel is still inside. One window type fills its content with the panel; the other adds a
 * 5-point border and a resize grip.
 */
#include "widgetkit/cukyr_tb_float_window.h"

#include "platform/ui/modifiers.h"
#include "widgetkit/cukyr_tb_item_container.h"
#include "widgetkit/cukyr_tb_title_bar.h"
#include "widgetkit/cukyr_tools_box_view.h"
#include "widgetkit/tnd_ns_menu.h"
#include "widgetkit/tnd_opengl_notification.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

namespace widgetkit {

namespace {

int32_t Trunc(double v) { return int32_t(v); }

const platform::gfx::Color kPanelGrey{0.828125, 0.828125, 0.828125, 1.0};

// The classic window's content: keeps the panel 5 points inside it.
class ClassicContentView : public platform::ui::View {
 public:
  explicit ClassicContentView(CUTBViewItemFloatWindow* w) : window_(w) { SetFlipped(false); }

 protected:
  void FrameChanged(const Rect& old_frame) override {
    // A pure move needs no new layout, so just a change of size passes on.
    if (old_frame.size != frame().size) window_->PlaceItem();
  }

 private:
  CUTBViewItemFloatWindow* window_;
};

}  // namespace

TBFloatWindowBase::TBFloatWindowBase(ToolsBoxItemBase* item, Size content_size, uint32_t style, int level,
                                     const std::string& title)
    : item_(item), window_(platform::ui::Window::Create(content_size, title)), style_(style), level_(level) {
  ToolsBoxViewBase* box = item->GetToolsBoxView();
  // A panel without a tools box counts as not supporting all desktops.
  all_spaces_ = box && box->GetSpaceSupport();
  if (all_spaces_) window_->SetOnAllDesktops(true);
  // The same bits as the view layer's style mask.
  window_->SetStyleMask(style);
  window_->SetLevel(level);
}

TBFloatWindowBase::~TBFloatWindowBase() { Detach(); }

// Removes the panel only if it still sits in this window; one that has been docked elsewhere stays
// there. Clearing item_ makes a second call, such as the destructor's, do nothing.
void TBFloatWindowBase::Detach() {
  // The panel is not ours: it leaves before the window goes.
  if (item_ && item_->superview() && item_->superview()->IsDescendantOf(&window_->content_view()))
    item_->RemoveFromSuperview();
  item_ = nullptr;
}

void TBFloatWindowBase::SetContent(std::unique_ptr<platform::ui::View> content) {
  content->SetFrame(Rect(Point{0, 0}, window_->size()));
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  // The window's view tree owns the content; content_ is a plain pointer into it, and ReLayout and
  // PlaceItem return while it is null.
  content_ = window_->content_view().AddSubview(std::move(content));
}

Rect TBFloatWindowBase::frame() const { return WindowScreenFrame(*window_); }

void TBFloatWindowBase::setFrame_display(const Rect& r, bool display) {
  const Rect old = frame();
  SetWindowScreenFrame(*window_, r);
  if (display) window_->DisplayIfNeeded();
  // Read back rather than taken from r, so the delegate hears of the change that really took
  // place.
  const Rect now = frame();
  // The delegate may dock the panel and drop this window (released later).
  if (TBWindowDelegate* d = delegate_) {
    if (now.size != old.size) d->windowDidResize();
    // delegate_ is read again because windowDidResize may have cleared it.
    if (delegate_ && now.origin != old.origin) delegate_->windowDidMove();
  }
}

void TBFloatWindowBase::setFrameOrigin(Point origin) { setFrame_display(Rect(origin, frame().size), false); }

void TBFloatWindowBase::makeKeyAndOrderFront() {
  window_->Show();
  key_ = true;
}

void TBFloatWindowBase::orderOut() {
  window_->Hide();
  key_ = false;
}

void TBFloatWindowBase::close() {
  // The callback and the delegate go first, so hiding the window reports nothing. The panel stays
  // attached until Detach.
  window_->on_close_request = nullptr;
  delegate_ = nullptr;
  window_->Hide();
  key_ = false;
}

// The panel changes size first and the window is then fitted around it.
void TBFloatWindowBase::expand() {
  if (!item_) return;
  if (!item_->IsExpanded()) item_->expandSelf();
  const Rect f = frame();
  const Size extra = FrameAroundItem();
  const Size s{item_->bounds().width() + extra.width, item_->bounds().height() + extra.height};
  // Screen y grows upwards, so y is lowered by the growth to keep the top edge in place. At y =
  // 400 and height 30, a new height of 200 gives y = 230, and the top stays at 430.
  setFrame_display(Rect(f.x(), f.y() + f.height() - s.height, s.width, s.height), true);
}

void TBFloatWindowBase::collapse() {
  if (!item_) return;
  if (item_->IsExpanded()) item_->collapseSelf();
  const Rect f = frame();
  const Size extra = FrameAroundItem();
  const Size s{item_->bounds().width() + extra.width, item_->bounds().height() + extra.height};
  // The same sum in reverse: from y = 230 and height 200 down to 30 gives y = 400, with the top
  // again at 430.
  setFrame_display(Rect(f.x(), f.y() + f.height() - s.height, s.width, s.height), true);
}

// Canvas.

void TBCanvasBase::SetMinSize(Size size) {
  // Works only when the canvas sits directly in a tools-box item; otherwise the size is dropped.
  if (auto* item = dynamic_cast<ToolsBoxItemBase*>(superview())) item->SetMinSize(size);
}

void TBCanvasBase::SetMaxSize(Size size) {
  if (auto* item = dynamic_cast<ToolsBoxItemBase*>(superview())) item->SetMaxSize(size);
}

void TBCanvasBase::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(kPanelGrey);
  ctx.FillRect(bounds());
}

// Runs before the state changes, so listeners hear of it while the canvas still has its old
// visibility.
void TBCanvasBase::HiddenWillChange(bool hidden) {
  if (hidden)
    CheckNeedPostOpenGLSuperviewWillHide(this);
  else
    CheckNeedPostOpenGLSuperviewWillShow(this);
}

void TBCanvasBase::WindowWillChange(platform::ui::Window* new_window) {
  // Leaving a window counts, whether for another one or for none; being added to a first window
  // does not.
  if (window() && new_window != window()) CheckNeedPostOpenGLSuperviewWillBeRemoved(this);
}

}  // namespace widgetkit

// The newer design's window.

CUKYRTBViewItemFloatWindowContentView::CUKYRTBViewItemFloatWindowContentView(CUKYRTBViewItemFloatWindow* window)
    : window_(window) {
  SetFlipped(false);
}

void CUKYRTBViewItemFloatWindowContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(widgetkit::kPanelGrey);
  ctx.FillRect(bounds());
}

void CUKYRTBViewItemFloatWindowContentView::FrameChanged(const Rect& old_frame) {
  // Filters out moves; ReLayout is needed for a new size alone.
  if (old_frame.size != frame().size) window_->ReLayout();
}

namespace {
uint32_t KYRStyle(const widgetkit::ToolsBoxItemBase* item) {
  using S = widgetkit::TBFloatWindowBase;
  uint32_t style = S::kTitled | S::kClosable | S::kResizable | S::kUtility | S::kNonactivatingPanel;
  // Equal limits above 0 mean a fixed height, so the window cannot be resized. Both at 0 mean that
  // no limits are set, and it stays resizable.
  if (item->minSizeNeeded() == item->maxSizeNeeded() && item->minSizeNeeded() > 0) style &= ~S::kResizable;
  return style;
}
std::string TitleOf(widgetkit::ToolsBoxItemBase* item) {
  // The cast is unchecked: the item given to this window type must be a
  // CUKYRToolsBoxViewItemContainer.
  return static_cast<CUKYRToolsBoxViewItemContainer*>(item)->viewTitle();
}
}  // namespace

CUKYRTBViewItemFloatWindow::CUKYRTBViewItemFloatWindow(widgetkit::ToolsBoxItemBase* item)
    : TBFloatWindowBase(item, item->bounds().size, KYRStyle(item), kPopUpMenuWindowLevel - 3, TitleOf(item)) {
  // The window is its own delegate, so it receives the move and resize reports from
  // setFrame_display.
  delegate_ = this;
  SetContent(std::make_unique<CUKYRTBViewItemFloatWindowContentView>(this));
  content_->AddSubview(item);
  item->SetFrameOrigin(Point{0, 0});
  // The platform's close button leads to windowShouldClose, which frees the panel instead of
  // closing the window directly.
  window_->on_close_request = [this] { windowShouldClose(); };
}

Size CUKYRTBViewItemFloatWindow::minSize() const { return Size{360, item_ ? double(item_->minSizeNeeded()) : 0.0}; }

Size CUKYRTBViewItemFloatWindow::maxSize() const {
  const Rect v = widgetkit::MainScreenVisibleFrame();
  return Size{v.width() * 0.5, v.height()};
}

void CUKYRTBViewItemFloatWindow::ReLayout() {
  // Skips a panel that has been docked elsewhere, whose frame is no longer this window's to set.
  if (!content_ || !item_ || item_->superview() != content_) return;
  const Rect c = content_->frame();
  // The panel takes the content's width and its height plus the design's frame_extra, and keeps
  // its origin.
  item_->setFrame(Rect(item_->frame().origin, Size{c.width(), c.height() + item_->design().frame_extra}));
}

void CUKYRTBViewItemFloatWindow::orderOut() {
  if (item_)
  static_cast<CUKYRToolsBoxViewItemContainer*>(item_)->RememberLastCloseFrame(frame());
  // Hiding comes after the frame has been stored with the panel.
  TBFloatWindowBase::orderOut();
}

bool CUKYRTBViewItemFloatWindow::windowShouldClose() {
  if (!item_) return false;
  static_cast<CUKYRToolsBoxViewItemContainer*>(item_)->RememberLastCloseFrame(frame());
  // Cleared before MakeFree, so frame changes during the release are not reported. The frame was
  // stored first, while the panel still belonged to this window.
  delegate_ = nullptr;
  item_->MakeFree();
  return false;
}

bool CUKYRTBViewItemFloatWindow::sendEvent(const platform::ui::MouseEvent& e, bool on_title_bar) {
  using T = platform::ui::MouseEvent::Type;
  const bool right = e.type == T::kDown && e.button == platform::ui::MouseEvent::Button::kSecondary;
  const bool control = e.type == T::kDown && e.button == platform::ui::MouseEvent::Button::kPrimary &&
                       (e.modifiers & platform::ui::kControl);
  // A secondary press, or a primary press with Control held, opens the panel's menu when it lands
  // on the title bar. True means that the event has been used up.
  if ((right || control) && on_title_bar && item_) {
    TNDNSMenu::popUpContextMenu_withEvent_forView(item_->attachedMenu(), e, content_);
    return true;
  }
  return false;
}

Size CUKYRTBViewItemFloatWindow::FrameAroundItem() const { return Size{0, 0}; }

// The classic window.

CUTBViewItemFloatWindow::CUTBViewItemFloatWindow(widgetkit::ToolsBoxItemBase* item)
    : TBFloatWindowBase(item, Size{item->bounds().width() + 10, item->bounds().height() + 10},
                        kTextured | kNonactivatingPanel, kPopUpMenuWindowLevel - 2, kMarkerTitle) {
  window_->SetBorderless(true);
  window_->SetBackgroundColor(platform::gfx::Color{0.296875, 0.296875, 0.296875, 1.0});
  SetContent(std::make_unique<widgetkit::ClassicContentView>(this));
  content_->AddSubview(item);
  item->SetFrameOrigin(Point{5, 5});
  const double w = item->bounds().width();
  // With the origin at the bottom left, this is the corner of the border at the lower right: for a
  // panel 340 wide the grip covers x = 345 to 350. The flexible left and top margins keep it there
  // on resize.
  auto grip = std::make_unique<CUResizeButton>(Rect(w + 5, 0, 5, 5));
  grip->SetAutoresizingMask(platform::ui::View::kMinXMargin | platform::ui::View::kMaxYMargin);
  grip->SetFloatWindow(this);
  // The same fixed-height test as in KYRStyle; this window has no resizable style bit, so the grip
  // is hidden instead.
  grip->SetHidden(item->minSizeNeeded() == item->maxSizeNeeded() && item->minSizeNeeded() > 0);
  grip_ = static_cast<widgetkit::TBResizeButtonBase*>(content_->AddSubview(std::move(grip)));
}

void CUTBViewItemFloatWindow::PlaceItem() {
  if (!content_ || !item_ || item_->superview() != content_) return;  // docked back meanwhile
  const Rect c = content_->frame();
  // The reverse of the constructor's sum: content of 350 by 210 gives a panel of 340 by 200.
  item_->setFrame(Rect(5, 5, c.width() - 10, c.height() - 10));
}

void CUTBViewItemFloatWindow::setFrame_display(const Rect& frame, bool) {
  Rect r = frame;
  const Rect v = widgetkit::MainScreenVisibleFrame();
  // How far the top edge would rise above the visible screen. With the visible top at 875, a frame
  // at y = 700 and 200 high is 25 over and moves down to y = 675.
  const double over = r.y() + r.height() - (v.y() + v.height());
  if (over > 0) r.origin.y -= widgetkit::Trunc(over);
  TBFloatWindowBase::setFrame_display(r, true);
  // Runs after the delegate has been told, and does nothing if that docked the panel.
  PlaceItem();
}

Size CUTBViewItemFloatWindow::minSize() const { return Size{340, item_ ? double(item_->minSizeNeeded() + 10) : 0.0}; }

Size CUTBViewItemFloatWindow::maxSize() const {
  const Rect v = widgetkit::MainScreenVisibleFrame();
  const int32_t max = item_ ? item_->maxSizeNeeded() : 0;
  // A maximum of 0 means no limit of the panel's own, so the visible screen height is used.
  return Size{double(widgetkit::Trunc(v.width())), double(max ? max : widgetkit::Trunc(v.height()))};
}

// A collapsed panel has no height to adjust, so resizing needs an expanded one.
bool CUTBViewItemFloatWindow::bCanResize() const { return item_ && item_->IsExpanded(); }

// Must match the border used in the constructor and PlaceItem, because expand and collapse add it
// to the panel's size.
Size CUTBViewItemFloatWindow::FrameAroundItem() const { return Size{10, 10}; }
