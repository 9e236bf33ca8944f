/*
 * Builds a tab strip in which tabs_ holds the order, the subview list owns the tab views and
 * active_ points at the current one. Code that adds, removes or reorders tabs changes tabs_ first
 * and then calls layoutButtons, which recomputes widths, hides what does not fit and refills the
 * overflow menu. Activation goes through setActiveItem, which can call the delegate. A rename puts
 * one editor over the active tab, and clicks, closing, inserting, hiding and opening the menu
 * finish it first. Removed views are freed from the run loop, since the removal may start inside
 * their own callbacks.
 */
#include "widgetkit/cui_rovanta_tab_view.h"

#include <algorithm>
#include <cmath>

#include "outside/playercontract/trace_front.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using TndMeetingAdditions::colorWithRGB_alpha;

// A namespace-scope const is normally local to its file; the extern declaration in the header
// included above is what makes this one visible elsewhere.
const int EDITFIELD_TAG = -1;

namespace {

// Being a function-local static, the sink is constructed on first use. An empty sink means that
// nobody listens, so callers test it before calling.
std::function<void(const std::string&)>& TraceSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// Line breaks go everywhere, blanks before the first kept character, and
// the trailing run of tabs (with spaces too when asked) at the end.
std::string CleanTitle(const std::string& s, bool spaces_at_end) {
  // Example: "  My\nTab \t" becomes "MyTab " when spaces_at_end is false, because trimming stops
  // at the space once the tab is gone, and "MyTab" when it is true.
  std::string out;
  for (char c : s) {
    if (c == '\r' || c == '\n') continue;
    if (out.empty() && (c == ' ' || c == '\t')) continue;
    out += c;
  }
  while (!out.empty() && (out.back() == '\t' || (spaces_at_end && out.back() == ' '))) out.pop_back();
  return out;
}

// A view removed from inside one of its own callbacks goes once that
// callback is over.
void DropLater(std::unique_ptr<platform::ui::View> v) {
  // The posted task has an empty body: the view dies when the last copy of the lambda does. The
  // shared_ptr keeps that lambda copyable, which a captured unique_ptr would not.
  std::shared_ptr<platform::ui::View> gone(v.release());
  platform::RunLoop::Current().PostTask([gone] {});
}

}  // namespace

// ---- close button ----

TndRovantaTabCloseButton::TndRovantaTabCloseButton() : TndRovantaTabCloseButton(Rect()) {}

TndRovantaTabCloseButton::TndRovantaTabCloseButton(const Rect& frame) : CUFlatButton2(frame) { setDefaults(); }

void TndRovantaTabCloseButton::setDefaults() {
  SetAutoresizingMask(kMinXMargin);
  mDefaultImage = widgetkit::HostImage("tab_close_default_rovanta");
  mHoverDefaultImage = widgetkit::HostImage("tab_close_hover_rovanta");
  mPressedDefaultImage = widgetkit::HostImage("tab_close_pressed_rovanta");
  mInactiveImage = widgetkit::HostImage("tab_inactive_close_rovanta");
  mInactiveHoverImage = mHoverDefaultImage;
  mInactivePressedImage = mPressedDefaultImage;
  // Has to agree with the pictures installed below, because setInactive does nothing when the flag
  // already has the requested value.
  inactive_ = false;
  setButtonImage_MouseDownImage_DisabledImage(mDefaultImage, mPressedDefaultImage, nullptr);
  setMouseEnteredImage(mHoverDefaultImage);
}

void TndRovantaTabCloseButton::setInactive(bool on) {
  // The tab calls this from its Draw, so the early return also stops each paint from asking for
  // another one.
  if (on == inactive_) return;
  inactive_ = on;
  if (on) {
    setButtonImage_MouseDownImage_DisabledImage(mInactiveImage, mInactivePressedImage, nullptr);
    setMouseEnteredImage(mInactiveHoverImage);
  } else {
    setButtonImage_MouseDownImage_DisabledImage(mDefaultImage, mPressedDefaultImage, nullptr);
    setMouseEnteredImage(mHoverDefaultImage);
  }
  SetNeedsDisplay();
}

// ---- tab ----

CUIRovantaTabItem::CUIRovantaTabItem(const Rect& frame) : CUITabItem(frame) {
  // State 1 is an inactive tab and state 0 the active one; Draw and setActiveItem rely on these
  // two values.
  setTabState(1);
  SetCanEditable(false);
  updateTrackingAreas();
}

void CUIRovantaTabItem::updateTrackingAreas() {
  // The area is registered with the bounds of this moment, so it is replaced whenever the frame
  // changes. An area_ of 0 means that none is registered yet.
  if (area_) RemoveTrackingArea(area_);
  area_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

void CUIRovantaTabItem::FrameChanged(const Rect&) { updateTrackingAreas(); }

void CUIRovantaTabItem::SetBeDrawCloseButton(bool on) {
  close_flag_ = on;
  // The button is built once. Switching the flag off later records it in close_flag_ but leaves an
  // existing button in place.
  if (!on || close_) return;
  auto button = std::make_unique<TndRovantaTabCloseButton>();
  button->action = [this](platform::ui::Control&) { OnClickCloseButton(); };
  button->sizeToFit();
  const platform::gfx::Size s = button->frame().size;
  // The origin is at the bottom left, so this is 6 points in from the right and top edges: a 14 x
  // 14 button in a 120 x 30 tab lands at (100, 10).
  button->SetFrameOrigin({frame().width() - 6 - s.width, frame().height() - 6 - s.height});
  // Starts hidden; MouseEntered reveals it and MouseExited hides it again.
  button->SetHidden(true);
  // closeButton() casts close_ back with a static_cast, so the object stored here has to be a
  // TndRovantaTabCloseButton.
  close_ = static_cast<CUFlatButton*>(AddSubview(std::move(button)));
}

void CUIRovantaTabItem::DisableClose() {
  CUITabItem::DisableClose();
  if (close_) close_->SetHidden(true);
}

void CUIRovantaTabItem::OnClickCloseButton() {
  // This can remove the tab while its button's action is still on the stack, which is why closeTab
  // frees it through DropLater. A tab whose parent is not such a strip ignores the click.
  if (auto* strip = dynamic_cast<CUIRovantaTabView*>(superview())) strip->closeTabRequest(this);
}

Rect CUIRovantaTabItem::GetRectOfTitle(const platform::gfx::Font* font) const {
  const Rect b = bounds();
  if (!font) return Rect(15, 2, b.width() - 30, b.height() - 4);
  // The line box is the font size plus 4, centred vertically. For size 13 in a 100 x 30 tab, h is
  // 17 and the result is (15, 6.5, 70, 17).
  const double h = font->size + 4;
  return Rect(15, (b.height() - h) * 0.5, b.width() - 30, h);
}

Color CUIRovantaTabItem::inactivTtitleColorForTabItem() { return {127 / 255.f, 127 / 255.f, 127 / 255.f, 1}; }
Color CUIRovantaTabItem::activeTitleColorForTabItem() { return {4 / 255.f, 159 / 255.f, 217 / 255.f, 1}; }
Color CUIRovantaTabItem::hoverTitleColorForTabItem() { return {4 / 255.f, 159 / 255.f, 217 / 255.f, 1}; }
Color CUIRovantaTabItem::bgColorForTabItem() { return {127 / 255.f, 127 / 255.f, 127 / 255.f, 1}; }
Color CUIRovantaTabItem::bottomLineColor() { return colorWithRGB_alpha(0x049FD9, 1); }

void CUIRovantaTabItem::fillTabBackgroundColor(platform::gfx::Context& ctx, const Rect& r) {
  // The bottom row stays free for the strip's line.
  ctx.SetFillColor(colorWithRGB_alpha(0xFAFAFA, 1));
  ctx.FillRect(Rect(r.x(), r.y() + 1, r.width(), r.height() - 1));
}

void CUIRovantaTabItem::drawActiveTabBottomLine(platform::gfx::Context& ctx, const Rect& r) {
  // The path lies on the bottom edge and a stroke is centred on its path, so half of the 3-point
  // line, 1.5 points, falls inside the tab.
  ctx.BeginPath();
  ctx.MoveTo({r.x(), r.y()});
  ctx.LineTo({r.x() + r.width(), r.y()});
  ctx.ClosePath();
  ctx.SetLineWidth(bottomLineWidth());
  ctx.SetStrokeColor(bottomLineColor());
  ctx.StrokePath();
}

void CUIRovantaTabItem::drawTabItemTitleWithFontSize_andTextColor(platform::gfx::Context& ctx, unsigned size,
                                                                  const Color& color) {
  // While the tab is renamed the editor lies over this spot and draws the text itself.
  if (editing_ || title().empty()) return;
  const platform::gfx::Font font{.size = double(size)};
  widgetkit::DrawLineInRect(ctx, *this, title(), GetRectOfTitle(&font), font, color, true);
}

void CUIRovantaTabItem::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  fillTabBackgroundColor(ctx, b);
  Color color;
  bool inactive_set = false;
  if (tabState() != 0) {
    color = mouse_enter_ ? hoverTitleColorForTabItem() : inactivTtitleColorForTabItem();
    // The active tab keeps the default close pictures; a hovered inactive tab switches to the
    // inactive set.
    inactive_set = mouse_enter_;
  } else {
    color = activeTitleColorForTabItem();
    drawActiveTabBottomLine(ctx, b);
  }
  if (close_ && !close_->IsHidden()) closeButton()->setInactive(inactive_set);
  drawTabItemTitleWithFontSize_andTextColor(ctx, 13, color);
}

void CUIRovantaTabItem::MouseEntered(const platform::ui::MouseEvent&) {
  // A button that is not enabled stays hidden even under the pointer, though the title still takes
  // its hover colour.
  if (close_ && close_->IsEnabled()) close_->SetHidden(false);
  mouse_enter_ = true;
  SetNeedsDisplay();
}

void CUIRovantaTabItem::MouseExited(const platform::ui::MouseEvent& e) {
  if (close_) {
    close_->SetHidden(true);
    close_->MouseExited(e);  // it drops its hover picture
  }
  mouse_enter_ = false;
  SetNeedsDisplay();
}

// ---- rename editor ----

void TQTextFieldCell::setupDefaults() {
  select_area_ = colorWithRGB_alpha(0x00AFF5, 1);
  select_text_ = Color::White();
}

Rect TQTextFieldCell::drawingRectForBounds(const Rect& bounds, double h) const {
  Rect r = bounds;
  // Centres the line if it is lower than the box; a height of zero or one that fills the box
  // leaves y alone. Bounds of 90 x 26 with h = 16 give y + 5, and the inset below then gives x + 6
  // and a width of 78.
  if (r.height() - h > 0 && h > 0) r = Rect(r.x(), r.y() + (r.height() - h) * 0.5, r.width(), h);
  // A box of 24 points or less keeps its full width, as the two 6-point insets would take half of
  // it or more.
  if (r.width() > 24) r = Rect(r.x() + 6, r.y(), r.width() - 12, r.height());
  return r;
}

TndRovantaTabEditText::TndRovantaTabEditText(const Rect& frame) : TextField(frame) {
  SetBordered(true);
  setupDefaults();
}

void TndRovantaTabEditText::setupDefaults() { border_ = colorWithRGB_alpha(0x00AFF5, 1); }

void TndRovantaTabEditText::setCustomBorderColor(const Color& c) {
  border_ = c;
  SetNeedsDisplay();
}

bool TndRovantaTabEditText::isBeingEdited() const {
  // A field outside a window has none to ask, so it counts as not edited and Draw paints nothing.
  const platform::ui::Window* w = window();
  return w && w->first_responder() == this && w->IsActive();
}

void TndRovantaTabEditText::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!isBeingEdited()) return;
  const Rect b = bounds();
  ctx.SetFillColor(Color::White());
  ctx.FillRect(b);
  ctx.SetLineWidth(1.0);
  ctx.SetStrokeColor(border_);
  ctx.StrokeRect(b);
  const auto m = platform::gfx::TextMeasurer::Current().Metrics(font());
  const Rect text = cell_.drawingRectForBounds(b, m.ascent + m.descent);
  widgetkit::DrawLineInRect(ctx, *this, StringValue(), text, font(), Color::Black(), true);
}

// ---- the strip ----

void CUIRovantaTabView::SetTraceSinkForTesting(std::function<void(const std::string&)> sink) {
  TraceSink() = std::move(sink);
}

CUIRovantaTabView::CUIRovantaTabView(const Rect& frame) : View(frame) { formatter_.setMax(79); }

CUIRovantaTabView::~CUIRovantaTabView() {
  // Members are destroyed before the View base, which holds the subviews, so an open editor would
  // outlive formatter_ and could call back into a half-destroyed strip. All three links are cut
  // here first.
  if (editor_) {
    // Abandoned, not finished: nothing is told.
    editor_->on_change = nullptr;
    editor_->on_end_editing = nullptr;
    editor_->SetFormatter(nullptr);
  }
  active_ = nullptr;
}

CUIRovantaTabItem* CUIRovantaTabView::getItemWithTag(int tag) const {
  for (CUIRovantaTabItem* t : tabs_)
    if (t->tag() == tag) return t;
  return nullptr;
}

int CUIRovantaTabView::getIndexOfItem(const CUIRovantaTabItem* item) const {
  if (!item) return -1;
  // Matches by tag, not by pointer, so tags have to stay unique within the strip. The add and
  // insert methods keep this by ignoring a tag that is already present.
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->tag() == item->tag()) return int(i);
  return -1;
}

CUIRovantaTabItem* CUIRovantaTabView::getTabItemCloseToFlowButton() const {
  // Searches from the end, which gives the rightmost visible tab: the slot that selectTab hands to
  // a tab picked from the menu.
  for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it)
    if (!(*it)->IsHidden()) return *it;
  return nullptr;
}

CUIRovantaTabItem* CUIRovantaTabView::getTabItemBeforeItem(const CUIRovantaTabItem* item) const {
  const int i = getIndexOfItem(item);
  return i > 0 ? tabs_[size_t(i) - 1] : nullptr;
}

CUIRovantaTabItem* CUIRovantaTabView::getTabItemAfterItem(const CUIRovantaTabItem* item) const {
  const int i = getIndexOfItem(item);
  return i >= 0 && size_t(i) + 1 < tabs_.size() ? tabs_[size_t(i) + 1] : nullptr;
}

CUIRovantaTabItem* CUIRovantaTabView::tabItemAtPoint(Point p) const {
  for (CUIRovantaTabItem* t : tabs_)
    if (!t->IsHidden() && t->frame().Contains(p)) return t;
  return nullptr;
}

CUIRovantaTabItem* CUIRovantaTabView::GetTabItemAtPoint_exceptTag(Point p, int tag) const {
  for (CUIRovantaTabItem* t : tabs_)
    if (t->frame().Contains(p) && t->tag() != tag && !t->IsHidden()) return t;
  return nullptr;
}

void CUIRovantaTabView::SetAllowEditTabItem(bool on) {
  allow_edit_ = on;
  for (CUIRovantaTabItem* t : tabs_) t->SetCanEditable(on);
}

void CUIRovantaTabView::Insert(const std::string& title, int tag, bool close, int index, bool pass_edit_flag) {
  // The layout gives the real width.
  auto item = std::make_unique<CUIRovantaTabItem>(Rect(0, 0, 120, bounds().height()));
  item->setTitle(&title);
  item->setTag(tag);
  item->SetBeDrawCloseButton(close);
  // Without the flag the tab keeps the constructor's "not editable" until SetAllowEditTabItem next
  // runs over the tabs.
  if (pass_edit_flag) item->SetCanEditable(allow_edit_);
  auto* raw = static_cast<CUIRovantaTabItem*>(AddSubview(std::move(item)));
  // An index outside the current range, such as the -1 passed by
  // addTabItem_forTag_withCloseButton, appends the tab.
  if (index >= 0 && index < int(tabs_.size())) tabs_.insert(tabs_.begin() + index, raw);
  else tabs_.push_back(raw);
  setActiveItem(raw);
  layoutButtons();
  // Set here because setActiveItem returns early for the first tab of a strip, before it records
  // the tag.
  selected_tag_ = tag;
}

void CUIRovantaTabView::addTabItem_forTag_withCloseButton(const std::string& title, int tag, bool close) {
  if (getItemWithTag(tag)) return;
  Insert(title, tag, close, -1, false);
}

void CUIRovantaTabView::insertTabItemAfter_forTag_withCloseButton_atIndex(const std::string& title, int tag,
                                                                           bool close, int index) {
  if (getItemWithTag(tag)) return;
  // The rename is applied to active_, so it has to finish before Insert makes the new tab active.
  controlTextDidEndEditing();
  Insert(title, tag, close, index, true);
}

void CUIRovantaTabView::closeTabRequest(CUIRovantaTabItem* item) {
  if (!item) return;
  // Without a delegate, or with one that does not answer this operation, the tab closes unasked.
  // closeTab itself never asks.
  if (delegate_ && delegate_->responds(Delegate::Op::kTabWillClose) && !delegate_->tabWillClose(item->tag())) return;
  closeTab(item);
}

void CUIRovantaTabView::closeTab(CUIRovantaTabItem* item) {
  if (!item) return;
  const auto pos = std::find(tabs_.begin(), tabs_.end(), item);
  if (pos == tabs_.end()) return;
  // Must come before active_ changes, or the edited text would land on the neighbour that takes
  // over.
  controlTextDidEndEditing();
  if (item == active_) {
    // The right neighbour takes over, or the left one when the last tab closes. This is done
    // before the erase, because the neighbours are found by index and setActiveItem still writes
    // to the old active tab.
    CUIRovantaTabItem* next = pos + 1 == tabs_.end() ? getTabItemBeforeItem(item) : getTabItemAfterItem(item);
    // The only tab leaves no active tab behind.
    if (next) setActiveItem(next);
    else active_ = nullptr;
  }
  // Looked up afresh, since setActiveItem may have run the delegate, and a tab added there would
  // make pos stale.
  tabs_.erase(std::find(tabs_.begin(), tabs_.end(), item));
  DropLater(item->RemoveFromSuperview());
  layoutButtons();
  SetNeedsDisplay();
}

void CUIRovantaTabView::closeTabWithTag(int tag) { closeTab(getItemWithTag(tag)); }

void CUIRovantaTabView::resetDividerLineDrawingOption(CUIRovantaTabItem* now, CUIRovantaTabItem* before) {
  if (!now || !before) return;
  before->SetBeDrawDeviderLine(true);
  now->SetBeDrawDeviderLine(false);
  // A point 10 to the left of a tab's origin falls in its left neighbour. For the first tab, at x
  // = 0, it falls outside the strip and nothing is changed.
  if (CUIRovantaTabItem* t = tabItemAtPoint({now->frame().x() - 10, now->frame().y()})) t->SetBeDrawDeviderLine(false);
  if (CUIRovantaTabItem* t = tabItemAtPoint({before->frame().x() - 10, before->frame().y()}))
    t->SetBeDrawDeviderLine(true);
}

void CUIRovantaTabView::setActiveItem(CUIRovantaTabItem* item) {
  if (!item || item == active_) return;
  item->setTabState(0);
  item->SetHidden(false);
  // First activation: there is no old tab to reset, the delegate is not told and selected_tag_ is
  // left alone. Insert, MouseDown and resetSelectedItem therefore set the tag themselves.
  if (!active_) {
    active_ = item;
    SetNeedsDisplay();
    return;
  }
  CUIRovantaTabItem* old = active_;
  old->setTabState(1);
  resetDividerLineDrawingOption(item, old);
  active_ = item;
  SetNeedsDisplay();
  // Both active_ and the tag are up to date before the delegate runs, so it sees the new state if
  // it queries the strip.
  selected_tag_ = item->tag();
  if (delegate_ && delegate_->responds(Delegate::Op::kOnUITabActiveTabChanged))
    delegate_->OnUITabActiveTabChanged(item->tag());
  // The active tab draws over the others.
  SortSubviews([](const View* a, const View* b) { return CUITabView::CompareTabViews(a, b) < 0; });
}

void CUIRovantaTabView::setActiveItemWithTag(int tag) {
  if (CUIRovantaTabItem* t = getItemWithTag(tag)) setActiveItem(t);
}

void CUIRovantaTabView::resetSelectedItem(CUIRovantaTabItem* item) {
  if (!item) return;
  if (active_) {
    active_->setTabState(1);
    active_->SetNeedsDisplay();
  }
  setActiveItem(item);
  selected_tag_ = item->tag();
}

// Exchanges two places in the order without touching frames; the next layoutButtons moves the
// views.
void CUIRovantaTabView::Swap(CUIRovantaTabItem* a, CUIRovantaTabItem* b) {
  const int i = getIndexOfItem(a), j = getIndexOfItem(b);
  if (i >= 0 && j >= 0) std::swap(tabs_[size_t(i)], tabs_[size_t(j)]);
}

void CUIRovantaTabView::selectTab(int tag) {
  CUIRovantaTabItem* item = getItemWithTag(tag);
  if (!item) return;
  CUIRovantaTabItem* last = getTabItemCloseToFlowButton();
  if (!last) return;
  Swap(item, last);
  // Has to come before the layout. If the tab swapped out was the active one, it now sits among
  // the hidden tabs, and layoutButtons would activate the first tab instead.
  setActiveItem(item);
  layoutButtons();
}

void CUIRovantaTabView::selectTab2(int tag) {
  CUIRovantaTabItem* item = getItemWithTag(tag);
  if (!item) return;
  // Unlike selectTab, this goes on to activate the tab when no tab is visible.
  if (CUIRovantaTabItem* last = getTabItemCloseToFlowButton()) Swap(item, last);
  setActiveItem(item);
  layoutButtons();
}

void CUIRovantaTabView::setTabTitle_forTag(const std::string& title, int tag) {
  for (CUIRovantaTabItem* t : tabs_)
    if (t->tag() == tag) {
      t->setTitle(&title);
      t->SetNeedsDisplay();
    }
}

void CUIRovantaTabView::setTabCloseButtonToolTip_forTag(const std::string& tip, int tag) {
  if (CUIRovantaTabItem* t = getItemWithTag(tag); t && t->closeButton()) t->closeButton()->setToolTip(tip);
}

void CUIRovantaTabView::EnableClose(int tag) {
  if (CUIRovantaTabItem* t = getItemWithTag(tag)) t->EnableClose();
}

void CUIRovantaTabView::DisableClose(int tag) {
  if (CUIRovantaTabItem* t = getItemWithTag(tag)) t->DisableClose();
}

CUFlatButton2& CUIRovantaTabView::EnsureOverflowButton() {
  if (!overflow_button_) {
    overflow_button_ = std::make_unique<CUFlatButton2>(Rect());
    overflow_button_->setButtonImage_MouseDownImage_DisabledImage(widgetkit::HostImage("polling_arrow_normal"),
                                                                  widgetkit::HostImage("polling_arrow_pressed"),
                                                                  widgetkit::HostImage("polling_arrow_disabled"));
    overflow_button_->setMouseEnteredImage(widgetkit::HostImage("polling_arrow_hover"));
    overflow_button_->action = [this](platform::ui::Control&) { overflowMenu(); };
    overflow_button_->sizeToFit();
  }
  return *overflow_button_;
}

void CUIRovantaTabView::initOverflowMenu() {
  EnsureOverflowButton();
  if (!overflow_menu_) {
    overflow_menu_ = std::make_unique<TndRovantaMenu>();
    overflow_menu_->setMinimumWidth(80);
  }
  // The menu object is reused but emptied on each call; layoutButtons adds the hidden tabs right
  // after.
  overflow_menu_->removeAllItems();
}

void CUIRovantaTabView::layoutButtons() {
  if (tabs_.empty()) return;
  double A = frame().width() - 10;
  // The button is created even if everything fits, because its width is needed to work out the
  // overflow case.
  const platform::gfx::Size button = EnsureOverflowButton().frame().size;
  overflow_ = false;
  const size_t n = tabs_.size();
  double w;
  // Example with a frame 410 wide, so A = 400: 3 tabs get 120 each and 4 tabs get 100. With 6 tabs
  // 480 > 400, so they overflow; a 20-wide arrow leaves A = 370.
  if (A > double(n) * 120) {
    w = 120;
  } else if (double(n) * 80 > A) {
    overflow_ = true;
    A -= 10 + button.width;
    w = 80;
    // Finds the largest number of tabs that still get 80 points. With A = 370, five would get 74,
    // four get 92, so four stay visible and two go to the menu. If no count reaches 80, w ends as
    // the whole of A for one tab.
    for (size_t k = n - 1; k >= 1; --k) {
      w = std::floor(A / double(k));
      if (w >= 80) break;
    }
    w = std::max(0.0, w);  // a strip narrower than its button has no room at all
  } else {
    w = std::min(120.0, std::ceil(A / double(n)));
  }
  double x = 0;
  size_t placed = 0;
  for (CUIRovantaTabItem* t : tabs_) {
    if (overflow_ && x + w > A) break;
    t->SetHidden(false);
    t->SetFrameSize({w, t->frame().height()});
    t->SetFrameOrigin({x, 0});
    x += w;
    ++placed;
  }
  if (overflow_) {
    initOverflowMenu();
    bool active_hidden = false;
    for (size_t i = placed; i < n; ++i) {
      CUIRovantaTabItem* t = tabs_[i];
      t->SetHidden(true);
      const int index = overflow_menu_->AddItem(t->title());
      // Captures the tag rather than the pointer, so an entry whose tab has since been closed
      // finds nothing in selectTab and does nothing.
      overflow_menu_->SetItemAction(index, [this, tag = t->tag()] { selectTab(tag); });
      if (active_ && t->tag() == active_->tag()) active_hidden = true;
    }
    // The active tab must not stay hidden, so the first tab takes over, and the delegate hears of
    // it like any other change.
    if (active_hidden) setActiveItem(tabs_.front());
    if (!overflow_button_->superview()) AddSubview(overflow_button_.get());
    overflow_button_->SetFrameOrigin({frame().width() - button.width - 10, (bounds().height() - button.height) * 0.5});
  } else if (overflow_button_ && overflow_button_->superview()) {
    (void)overflow_button_->RemoveFromSuperview();  // kept for the next overflow
  }
  SetNeedsDisplay();
}

void CUIRovantaTabView::FrameChanged(const Rect&) { layoutButtons(); }

void CUIRovantaTabView::HiddenWillChange(bool hidden) {
  if (hidden) controlTextDidEndEditing();
}

void CUIRovantaTabView::overflowMenu() {
  controlTextDidEndEditing();
  if (!overflow_menu_ || !overflow_button_) return;
  const Rect b = overflow_button_->bounds();
  // Lines up the right edges of menu and button: with a minimum width of 80 and a button 20 wide,
  // the menu starts 60 points to the left of the button.
  const double w = std::max(double(overflow_menu_->minimumWidth()), b.width());
  const Point at = overflow_button_->ConvertToWindow({b.x() + b.width() - w, b.y()});
  const int chosen = overflow_menu_->PopUp(window(), at, -1);
  if (chosen < 0) return;
  // The action is copied before it runs. It calls selectTab, whose layout empties this very menu
  // and would destroy the function during its own call.
  if (auto act = overflow_menu_->item(chosen).action) act();
}

void CUIRovantaTabView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  ctx.SetFillColor(colorWithRGB_alpha(0xFAFAFA, 1));
  ctx.FillRect(b);
  // This 1-point line at the bottom shows through below the tabs, which leave that row unpainted.
  ctx.SetFillColor(colorWithRGB_alpha(0xD7D7D8, 1));
  ctx.FillRect(Rect(b.x(), 0, b.width(), 1.0));
}

bool CUIRovantaTabView::MouseDown(const platform::ui::MouseEvent& e) {
  // A press anywhere on the strip accepts an open rename, before the click can change the active
  // tab.
  controlTextDidEndEditing();
  const Point p = ConvertFromWindow(e.location);
  CUIRovantaTabItem* t = tabItemAtPoint(p);
  if (!t) return true;
  if (!active_) {
    setActiveItem(t);
    selected_tag_ = t->tag();
    SetNeedsDisplay();
  }
  if (e.button != platform::ui::MouseEvent::Button::kPrimary) return true;
  if (e.click_count <= 1) {
    // Dragging depends on the same setting as renaming. A drag moves active_, which the code below
    // makes the pressed tab.
    if (allow_edit_) dragging_ = true;
    last_drag_ = p;
    // active_ cannot be null here, as the block above has just filled it if it was.
    if (t->tag() == active_->tag()) return true;
    if (!t->IsHidden()) setActiveItem(t);
    selected_tag_ = t->tag();
    SetNeedsDisplay();
  } else {
    StartEditingInView(active_);
  }
  return true;
}

bool CUIRovantaTabView::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!dragging_) return false;
  if (platform::ui::Window* w = window(); w && !w->IsActive()) w->SetActive(true);
  const Point p = ConvertFromWindow(e.location);
  OffsetLocationByX_AndY(p.x - last_drag_.x, p.y - last_drag_.y);
  // OffsetLocationByX_AndY also advances last_drag_; this overwrites it with the exact pointer
  // position, so the next step is measured from there.
  last_drag_ = p;
  return true;
}

bool CUIRovantaTabView::MouseUp(const platform::ui::MouseEvent&) {
  dragging_ = false;
  layoutButtons();
  return true;
}

void CUIRovantaTabView::OffsetLocationByX_AndY(double dx, double dy) {
  if (!active_) return;
  active_->SetNeedsDisplay();
  last_drag_ = {last_drag_.x + dx, last_drag_.y + dy * (IsFlipped() ? -1 : 1)};
  const Rect f = active_->frame();
  const double x = f.x() + dx;
  // A step that would push the tab past the left end, over the arrow button or into the 10-point
  // right margin is dropped whole, not clamped.
  if (x < 0) return;
  if (overflow_ && overflow_button_ && x + f.width() > overflow_button_->frame().x()) return;
  if (x + f.width() > bounds().width() - 10) return;
  // The tab's new centre decides the swap. With 100-point tabs and the active one at 100, dx = 60
  // gives x = 160 and a centre of 210, which lies in the tab at 200.
  const Point probe{x + f.width() * 0.5, f.height() * 0.5};
  if (CUIRovantaTabItem* other = GetTabItemAtPoint_exceptTag(probe, active_->tag())) {
    Swap(active_, other);
    layoutButtons();
  }
  // Comes after the layout, which has put the dragged tab into its slot; this moves it back under
  // the pointer. MouseUp's layout finally snaps it into place.
  active_->SetFrameOrigin({x, active_->frame().y()});
  active_->SetNeedsDisplay();
}

void CUIRovantaTabView::StartEditingInView(CUIRovantaTabItem* item) {
  // The rename always concerns active_; item only supplies the frame to cover. An editor that is
  // already open is left alone.
  if (!active_ || !active_->GetEditableStatus() || editor_ || !item) return;
  active_->setIsEditing(true);
  active_->SetNeedsDisplay();
  const Rect f = item->frame();
  // Same insets as the title without a font: a tab at x = 200, 100 x 30, gets an editor at (215,
  // 2, 70, 26).
  const Rect r(f.x() + 15, 2, f.width() - 30, f.height() - 4);
  const std::string t = active_->title();
  if (!t.empty()) {
    TNDINFO2("widgetkit", "StartEditingInView %s", t.c_str());
    if (TraceSink()) TraceSink()("StartEditingInView " + t);
  } else {
    const std::string fallback = DEFAULT_TITLE;
    // The tab takes the default name while the editor still opens empty. Ending without typing
    // keeps that name, as FinishEditing ignores empty text.
    active_->setTitle(&fallback);
  }
  active_->SetNeedsDisplay();
  SetNeedsDisplay();
  auto editor = std::make_unique<TndRovantaTabEditText>(r);
  editor->setTag(EDITFIELD_TAG);
  editor->SetStringValue(t);
  editor->SetFormatter(&formatter_);
  editor->on_change = [this](platform::ui::TextField&) { controlTextDidChange(); };
  editor->on_end_editing = [this](platform::ui::TextField&) { controlTextDidEndEditing(); };
  editor_ = static_cast<TndRovantaTabEditText*>(AddSubview(std::move(editor)));
  // The editor paints itself only as first responder of an active window, so it needs the focus to
  // be seen.
  if (platform::ui::Window* w = window()) w->MakeFirstResponder(editor_);
  editor_->SetNeedsDisplay();
}

void CUIRovantaTabView::controlTextDidEndEditing() {
  if (!editor_) return;
  // Trailing spaces survive here, unlike when a line break ends the rename in
  // controlTextDidChange.
  editor_->SetStringValue(CleanTitle(editor_->StringValue(), false));
  FinishEditing();
}

void CUIRovantaTabView::controlTextDidChange() {
  if (!editor_) return;
  const std::string& s = editor_->StringValue();
  // Text over 78 bytes leaves before the line break is considered. Otherwise "Plan\n" is cut to
  // "Plan" and accepted.
  if (s.size() > 78 || s.empty() || s.find_first_of("\r\n") == std::string::npos) return;
  // A line break typed or pasted ends the rename at once.
  editor_->SetStringValue(CleanTitle(s, true));
  FinishEditing();
}

void CUIRovantaTabView::FinishEditing() {
  if (!editor_) return;
  TndRovantaTabEditText* editor = editor_;
  // Cleared first, so that an end-of-editing call set off by the steps below finds no editor and
  // returns.
  editor_ = nullptr;
  const std::string s = editor->StringValue();
  if (!s.empty() && active_) active_->setTitle(&s);
  editor->on_change = nullptr;
  editor->on_end_editing = nullptr;
  // The editor lives on until the posted task runs, and the strip with its formatter_ may be gone
  // by then.
  editor->SetFormatter(nullptr);
  DropLater(editor->RemoveFromSuperview());
  if (active_) active_->setIsEditing(false);
  SetNeedsDisplay();
  // Told last, when the rename is complete, and also when the text was empty; the delegate then
  // gets the title that was kept.
  if (active_ && delegate_ && delegate_->responds(Delegate::Op::kResetTabItemName))
    delegate_->ResetTabItemName(active_->tag(), active_->title());
}
