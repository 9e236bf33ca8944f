/*
 * Runs and draws a strip of tabs. The subview list owns the tabs and is sorted for drawing, while
 * tabs_ holds plain pointers in left-to-right order. Changes to that order take effect on screen
 * through layoutButtons, which places the tabs, hides those that do not fit and rebuilds the
 * overflow menu. Presses on the strip activate, drag or rename a tab; the close and overflow
 * buttons find the strip through superview(). An open title editor writes into the active tab, so
 * it has to be finished before another tab becomes active.
 */
#include "widgetkit/cui_tab_view.h"

#include <algorithm>
#include <cmath>

#include "outside/playercontract/trace_front.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/beep.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/window.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

// Stands in for an empty title once a rename starts; it stays if the rename ends with empty text,
// because FinishEditing ignores that.
const char* const DEFAULT_TITLE = "title";

namespace {

// Unset means the application's own Resources folder. HostImage reads this at each lookup, so a
// change affects later lookups and not pictures already handed to a button.
std::optional<std::string> g_host_folder;
const platform::gfx::Font kTitleFont{};  // the default text attributes

// Uses the font the title is drawn with, so tab widths and the cut in ShownTitle agree with what
// appears.
double Measure(const std::string& s) { return platform::gfx::TextMeasurer::Current().Width(s, kTitleFont); }

void DrawPicture(platform::gfx::Context& ctx, const std::string& name, const Rect& r) {
  ViewImage::Ptr image = widgetkit::HostImage(name);
  if (image->IsValid()) image->Draw(ctx, r, {}, ViewImage::Operation::kSourceOver, 1);
}

// Line breaks go everywhere; blanks go before the first kept character and
// the trailing ones (tabs only, or spaces and tabs) after the last.
std::string Clean(const std::string& s, bool spaces_at_end) {
  std::string out;
  for (char c : s) {
    if (c == '\r' || c == '\n') continue;
    // Blanks are dropped while nothing has been kept yet, so inner ones survive. For a space, a
    // tab, "a b", a space, a tab and a line feed, the result is "a b" with spaces_at_end, and "a
    // b" plus one space without it.
    if (out.empty() && (c == ' ' || c == '\t')) continue;
    out += c;
  }
  while (!out.empty() && (out.back() == '\t' || (spaces_at_end && out.back() == ' '))) out.pop_back();
  return out;
}

}  // namespace

namespace widgetkit {

void SetHostResourceFolder(std::string folder) { g_host_folder = std::move(folder); }

ViewImage::Ptr HostImage(const std::string& name) {
  const std::string folder = g_host_folder ? *g_host_folder : platform::paths::ApplicationFolder() + "/Resources";
  return ViewImage::ByReferencingFile(folder + "/" + name + ".png");
}

}  // namespace widgetkit

bool TabMaxFilter::isPartialStringValid_newEditingString_errorDescription(const std::string& partial,
                                                                          std::string* proposed) const {
  // A negative maximum counts as 0 before the cast; cast directly it would become a huge limit.
  // With 0, the empty string alone passes.
  if (partial.size() <= size_t(std::max(0, max_))) return true;
  platform::ui::Beep();
  if (max_ > 0 && proposed) *proposed = partial.substr(0, size_t(max_));
  return false;
}

// Refuses a text that is too long but hands back its cut form with *replaced set, pulling the
// caret in. With a maximum of 79, an 85-letter text with the caret at 85 becomes 79 letters with
// the caret at 79. With a maximum of 0 there is nothing to offer, so the edit is just refused.
bool TabMaxFilter::JudgeEdit(std::string* partial, size_t* caret, const std::string&, size_t, size_t,
                             bool* replaced) const {
  std::string proposed;
  *replaced = false;
  if (isPartialStringValid_newEditingString_errorDescription(*partial, &proposed)) return true;
  if (max_ > 0) {
    *partial = proposed;
    *caret = std::min(*caret, partial->size());
    *replaced = true;
  }
  return false;
}

CUITabItem::CUITabItem(const Rect& frame) : View(frame) {}

void CUITabItem::setTabState(unsigned s) {
  state_ = s;
  SetNeedsDisplay();
}

// Does not change the tab's width; a longer title is cut when drawn.
void CUITabItem::setTitle(const std::string* title) {
  if (!title || title->empty()) return;
  title_ = *title;
  SetNeedsDisplay();
}

void CUITabItem::SetBeDrawDeviderLine(bool on) {
  divider_ = on;
  SetNeedsDisplay();
}

void CUITabItem::SetBeDrawCloseButton(bool on) {
  close_flag_ = on;
  // The button is built once, at the first call with true. The flag set above is what
  // GetRectOfTitle reads to leave room for it.
  if (!on || close_) return;
  auto button = std::make_unique<CUFlatButton>(Rect(5, 6, 12, 13));
  button->setButtonImage_MouseDownImage_DisabledImage(widgetkit::HostImage("tabview_close"),
                                                      widgetkit::HostImage("tabview_close_pressed"), nullptr);
  button->setMouseEnteredImage(widgetkit::HostImage("tabview_close_hover"));
  button->SetAutoresizingMask(platform::ui::View::kMinXMargin);
  button->action = [this](platform::ui::Control&) { OnClickCloseButton(); };
  close_ = static_cast<CUFlatButton*>(AddSubview(std::move(button)));
}

void CUITabItem::EnableClose() {
  if (close_) close_->SetEnabled(true);
}

void CUITabItem::DisableClose() {
  if (close_) close_->SetEnabled(false);
}

void CUITabItem::OnClickCloseButton() {
  // Goes through closeTabRequest rather than closeTab so that the delegate is asked first. A tab
  // that is not directly inside a strip does nothing.
  if (auto* strip = dynamic_cast<CUITabView*>(superview())) strip->closeTabRequest(this);
}

std::string CUITabItem::ShownTitle() const {
  const double bw = bounds().width();
  // The title has the tab's width less 20. If it is wider, characters are dropped from the end
  // until it measures under the width less 32, which leaves 12 for the dots. In a tab 100 wide, a
  // title of 80 is drawn whole and one of 81 is cut to below 68. In a very narrow tab just the
  // dots remain.
  if (std::trunc(Measure(title_)) <= bw - 20) return title_;
  std::u16string u = platform::ui::StyledText::FromUtf8(title_);
  auto utf8 = [](const std::u16string& s) {
    platform::ui::StyledText t;
    t.Append(s, {});
    return t.Utf8();
  };
  while (!u.empty() && std::trunc(Measure(utf8(u))) >= bw - 32) u.pop_back();
  return utf8(u) + "...";
}

std::string CUITabItem::ToolTip() const {
  // The exact opposite of the fit test in ShownTitle, so the tip appears just when the drawn title
  // is cut. Change both together.
  return std::trunc(Measure(title_)) > bounds().width() - 20 ? title_ : std::string();
}

void CUITabItem::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  // State 0 is the active tab, which gets its two end pictures; other states may get a divider on
  // the right edge instead.
  if (state_ != 0) {
    DrawPicture(ctx, "tabview_unactive_bk", b);
    if (divider_) {
      ViewImage::Ptr line = widgetkit::HostImage("tabview_divideline");
      if (line->IsValid()) {
        const double w = line->size().width;
        line->Draw(ctx, Rect(b.max_x() - w, b.y(), w, b.height()), {}, ViewImage::Operation::kSourceOver, 1);
      }
    }
  } else {
    DrawPicture(ctx, "tabview_active_bk", b);
    ViewImage::Ptr left = widgetkit::HostImage("tabview_left"), right = widgetkit::HostImage("tabview_right");
    if (left->IsValid())
      left->Draw(ctx, Rect(b.x(), b.y(), left->size().width, b.height()), {}, ViewImage::Operation::kSourceOver, 1);
    if (right->IsValid())
      right->Draw(ctx, Rect(b.max_x() - right->size().width, b.y(), right->size().width, b.height()), {},
                  ViewImage::Operation::kSourceOver, 1);
  }
  const double ascent = platform::gfx::TextMeasurer::Current().Metrics(kTitleFont).ascent;
  // Starts 20 from the left edge, the same 20 that ShownTitle takes off the width.
  ctx.DrawText(ShownTitle(), {b.x() + 20, b.y() + 4 + ascent}, kTitleFont, platform::gfx::Color::Black());
}

bool CTabOverflowButton::MouseDown(const platform::ui::MouseEvent& e) {
  if (bounds().Contains(ConvertFromWindow(e.location)))
    if (auto* strip = dynamic_cast<CUITabView*>(superview())) strip->overflowMenu();
  return true;
}

void CTabOverflowButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  DrawPicture(ctx, "tabview_overflow_pressed", bounds());
}

CUITabView::CUITabView(const Rect& frame) : View(frame) { formatter_.setMax(79); }

// The editor holds a plain pointer to formatter_. Members are destroyed before the View base that
// owns the subviews, so the editor would otherwise outlive its formatter.
CUITabView::~CUITabView() {
  if (editor_) editor_->SetFormatter(nullptr);
}

CUITabItem* CUITabView::getItemWithTag(int tag) const {
  for (CUITabItem* i : tabs_)
    if (i->tag() == tag) return i;
  return nullptr;
}

// Matches by tag, not by address; the add methods keep tags unique by turning away a tag already
// in the strip.
int CUITabView::getIndexOfItem(const CUITabItem* item) const {
  if (!item) return -1;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->tag() == item->tag()) return int(i);
  return -1;
}

CUITabItem* CUITabView::tabItemAtPoint(platform::gfx::Point p) const { return GetTabItemAtPoint(p, INT32_MIN); }

// Searches from the right, so the later tab wins where frames overlap. Hidden tabs are found too,
// and callers that care must test IsHidden.
CUITabItem* CUITabView::GetTabItemAtPoint(platform::gfx::Point p, int excluded) const {
  for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it) {
    // INT32_MIN means that nothing is excluded.
    if ((*it)->tag() == excluded && excluded != INT32_MIN) continue;
    if ((*it)->frame().Contains(p)) return *it;
  }
  return nullptr;
}

// The title's area in the strip's coordinates, where the editor is placed. A tab at (5, 0) sized
// 100 by 24 gives (25, 4) sized 70 by 18 with a close button, and (15, 4) sized 80 by 18 without.
Rect CUITabView::GetRectOfTitle(const CUITabItem* item) {
  if (!item) return {};
  const Rect f = item->frame();
  return item->BeDrawCloseButton() ? Rect(f.x() + 20, f.y() + 4, f.width() - 30, f.height() - 6)
                                   : Rect(f.x() + 10, f.y() + 4, f.width() - 20, f.height() - 6);
}

void CUITabView::Add(std::unique_ptr<CUITabItem> item, int index, int tag) {
  CUITabItem* raw = static_cast<CUITabItem*>(AddSubview(std::move(item)));
  // An index outside the current tabs, such as -1, appends.
  if (index >= 0 && index < int(tabs_.size())) tabs_.insert(tabs_.begin() + index, raw);
  else tabs_.push_back(raw);
  // Activation comes before the layout, which reads the tab states to place dividers. For the
  // first tab setActiveItem returns early without setting selected_tag_, so it is set here at the
  // end.
  setActiveItem(raw);
  layoutButtons();
  selected_tag_ = tag;
}

void CUITabView::addTabItem_forTag_withCloseButton(const std::string& title, int tag, bool close) {
  // A tag already in use leaves the strip unchanged; the existing tab is not activated or renamed.
  if (getItemWithTag(tag)) return;
  auto item = std::make_unique<CUITabItem>(Rect(0, 0, std::trunc(Measure(title) + 60), 24));
  item->setTitle(&title);
  item->setTag(tag);
  item->SetBeDrawCloseButton(close);
  Add(std::move(item), -1, tag);
}

void CUITabView::insertTabItemAfter_forTag_withCloseButton_atIndex(const std::string& title, int tag, bool close,
                                                                    int index) {
  if (getItemWithTag(tag)) return;
  // Must come before Add: finishing the edit writes to the active tab, and Add makes the new tab
  // active, which would then receive the typed name.
  controlTextDidEndEditing();
  const double w = Measure(title);
  // Titles wider than 40 get a fixed width of 100; shorter ones get their own width plus 60, so
  // 25.5 gives 85.
  auto item = std::make_unique<CUITabItem>(Rect(0, 0, w > 40 ? 100 : std::trunc(w + 60), 24));
  item->setTitle(&title);
  item->setTag(tag);
  item->SetBeDrawCloseButton(close);
  item->SetCanEditable(allow_edit_);
  Add(std::move(item), index, tag);
}

void CUITabView::setTabTitle_forTag(const std::string& title, int tag) {
  for (CUITabItem* i : tabs_)
    if (i->tag() == tag) i->setTitle(&title);
}

// Sorts the active tab to the end of the subview list and leaves two inactive tabs as equals.
int CUITabView::CompareTabViews(const platform::ui::View* a, const platform::ui::View* b) {
  const auto* x = dynamic_cast<const CUITabItem*>(a);
  const auto* y = dynamic_cast<const CUITabItem*>(b);
  if (!x || !y) return 0;
  if (x->tabState() == 0) return 1;
  if (y->tabState() == 0) return -1;
  return 0;
}

// A divider sits on a tab's right edge, so the line at its left belongs to the neighbour there,
// found by probing 10 points to the left. The new active tab loses the lines on both sides and the
// previous one regains them.
void CUITabView::resetDividerLineDrawingOption(CUITabItem* now, CUITabItem* before) {
  if (!now || !before) return;
  before->SetBeDrawDeviderLine(true);
  now->SetBeDrawDeviderLine(false);
  if (CUITabItem* left = tabItemAtPoint({now->frame().x() - 10, now->frame().y()})) left->SetBeDrawDeviderLine(false);
  if (CUITabItem* left = tabItemAtPoint({before->frame().x() - 10, before->frame().y()}))
    left->SetBeDrawDeviderLine(true);
}

void CUITabView::setActiveItem(CUITabItem* item) {
  if (!item || item == active_) return;
  item->setTabState(0);
  item->SetHidden(false);
  // The first activation ends here: there is no old tab to reset, and the delegate is not told.
  if (!active_) {
    active_ = item;
    SetNeedsDisplay();
    return;
  }
  CUITabItem* old = active_;
  old->setTabState(1);
  resetDividerLineDrawingOption(item, old);
  active_ = item;
  SetNeedsDisplay();
  selected_tag_ = item->tag();
  // active_ and selected_tag_ are already updated, so a delegate that asks the strip sees the new
  // tab.
  if (delegate_) delegate_->OnUITabActiveTabChanged(item->tag());
  // The active tab is drawn over its neighbours.
  SortSubviews([](const View* a, const View* b) { return CompareTabViews(a, b) < 0; });
}

void CUITabView::setActiveItemWithTag(unsigned tag) {
  if (CUITabItem* i = getItemWithTag(int(tag))) setActiveItem(i);
}

void CUITabView::resetSelectedItem(CUITabItem* item) {
  if (!item) return;
  if (active_) active_->setTabState(1);
  setActiveItem(item);
  selected_tag_ = item->tag();
}

// Lays the tabs end to end from x = 5 in the order of tabs_, hidden ones included. Call it after a
// change to the order, the widths or the strip's size.
void CUITabView::layoutButtons() {
  const double W = std::floor(frame().width());
  double x = 5;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    CUITabItem* item = tabs_[i];
    item->SetFrameOrigin({x, item->frame().y()});
    if (item->tabState() != 0) {
      item->SetBeDrawDeviderLine(true);
    } else {
      item->SetBeDrawDeviderLine(false);
      // Takes back the divider that the previous pass of the loop gave the left neighbour, which
      // is why the loop must run left to right.
      if (i > 0 && !item->IsHidden()) tabs_[i - 1]->SetBeDrawDeviderLine(false);
    }
    x += item->frame().width();
  }
  // In a strip 300 wide, three tabs of 100 end at 105, 205 and 305. The last passes 300, so the
  // strip overflows; it also passes 280, so it is hidden and listed in the menu, and the button
  // goes to x = 205.
  if (x > W) {
    overflow_ = true;
    if (!overflow_button_)
      overflow_button_ = static_cast<CTabOverflowButton*>(AddSubview(std::make_unique<CTabOverflowButton>(Rect(0, 0, 30, 20))));
    if (!overflow_menu_) overflow_menu_ = std::make_shared<platform::ui::Menu>();
    overflow_menu_->RemoveAllItems();
    for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it) {
      CUITabItem* item = *it;
      if (item->frame().max_x() > W - 20) {
        const int index = overflow_menu_->AddItem(item->title());
        // Captures the tag, not the tab, so an entry whose tab has since closed finds nothing in
        // selectTab.
        overflow_menu_->SetItemAction(index, [this, tag = item->tag()] { selectTab(tag); });
        item->SetHidden(true);
      } else {
        item->SetHidden(false);
      }
    }
    const Rect b = bounds();
    // Fallback when no tab ends before W - 20: the button, 30 wide, sits at the right edge.
    double bx = b.x() + b.width() - 30;
    for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it)
      if ((*it)->frame().max_x() < W - 20) {
        bx = (*it)->frame().max_x();
        break;
      }
    bx = std::trunc(bx);
    overflow_button_->SetFrameOrigin({bx, b.y()});
    if (CUITabItem* covered = tabItemAtPoint({bx, b.y()})) covered->SetHidden(true);
  } else {
    overflow_ = false;
    for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it) (*it)->SetHidden(false);
    if (overflow_button_) {
      (void)overflow_button_->RemoveFromSuperview();
      // The pointer must be cleared with the button, because getTabItemCloseToFlowButton and
      // MouseDown test it.
      overflow_button_ = nullptr;
    }
  }
  SetNeedsDisplay();
}

void CUITabView::FrameChanged(const Rect&) { layoutButtons(); }

// Finds the rightmost tab that ends at or before the overflow button. Without a button the limit
// is 0, and tabs laid out from x = 5 end beyond it, so the result is null.
CUITabItem* CUITabView::getTabItemCloseToFlowButton() const {
  const double bx = overflow_button_ ? std::trunc(overflow_button_->frame().x()) : 0;
  for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it)
    if (std::trunc((*it)->frame().max_x()) <= bx) return *it;
  return nullptr;
}

// Changes the order only; the frames follow at the next layoutButtons.
void CUITabView::Swap(CUITabItem* a, CUITabItem* b) {
  const int i = getIndexOfItem(a), j = getIndexOfItem(b);
  if (i >= 0 && j >= 0) std::swap(tabs_[size_t(i)], tabs_[size_t(j)]);
}

// Brings a tab from the overflow menu into view by trading places with the last one before the
// button. With A, B, C, D and B next to the button, choosing D gives A, D, C, B. Without such a
// partner nothing happens, whereas selectTab2 still activates the tab.
void CUITabView::selectTab(int sender_tag) {
  CUITabItem* item = getItemWithTag(sender_tag);
  if (!item) return;
  CUITabItem* partner = getTabItemCloseToFlowButton();
  if (!partner) return;
  Swap(item, partner);
  setActiveItem(item);
  layoutButtons();
}

void CUITabView::selectTab2(int tag) {
  CUITabItem* item = getItemWithTag(tag);
  if (!item) return;
  if (CUITabItem* partner = getTabItemCloseToFlowButton()) Swap(item, partner);
  setActiveItem(item);
  layoutButtons();
}

void CUITabView::overflowMenu() {
  controlTextDidEndEditing();
  if (!overflow_menu_) return;
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  e.location = overflow_button_ ? overflow_button_->ConvertToWindow({0, 0}) : ConvertToWindow({0, 0});
  // This reference keeps the menu alive until the pop-up call returns, even if the strip goes
  // meanwhile.
  std::shared_ptr<platform::ui::Menu> keep = overflow_menu_;
  keep->PopUpContextMenu(this, e);
}

// The path for a user's click. closeTab and closeTabWithTag do not ask the delegate.
void CUITabView::closeTabRequest(CUITabItem* item) {
  if (!item) return;
  if (delegate_ && !delegate_->tabWillClose(item->tag())) return;
  closeTab(item);
}

void CUITabView::closeTab(CUITabItem* item) {
  if (!item || getIndexOfItem(item) < 0) return;
  // Ends a rename while its tab is still in the strip and active, so the name reaches the right
  // tab.
  controlTextDidEndEditing();
  if (item == active_) {
    const int i = getIndexOfItem(item);
    // The right neighbour takes over, or the left one when the last tab closes: of tabs 1, 2, 3,
    // closing active 2 activates 3, and closing active 3 activates 2. It is activated before the
    // removal because setActiveItem still works on the old tab.
    CUITabItem* next = size_t(i) + 1 == tabs_.size() ? (i > 0 ? tabs_[size_t(i) - 1] : nullptr) : tabs_[size_t(i) + 1];
    if (next) setActiveItem(next);
    else active_ = nullptr;
  }
  tabs_.erase(std::find(tabs_.begin(), tabs_.end(), item));
  // The click that closes a tab may come from its own close button: the
  // tab goes once that click is over.
  std::shared_ptr<platform::ui::View> gone(item->RemoveFromSuperview().release());
  // The empty task holds the last reference, so the tab is destroyed when the run loop is done
  // with the task.
  platform::RunLoop::Current().PostTask([gone] {});
  layoutButtons();
  SetNeedsDisplay();
}

void CUITabView::closeTabWithTag(unsigned tag) {
  if (CUITabItem* i = getItemWithTag(int(tag))) closeTab(i);
}

void CUITabView::EnableClose(int tag) {
  if (CUITabItem* i = getItemWithTag(tag)) i->EnableClose();
}

void CUITabView::DisableClose(int tag) {
  if (CUITabItem* i = getItemWithTag(tag)) i->DisableClose();
}

// Also decides whether tabs can be dragged, since MouseDown starts a drag only when this is on.
void CUITabView::SetAllowEditTabItem(bool on) {
  allow_edit_ = on;
  for (CUITabItem* i : tabs_) i->SetCanEditable(on);
}

void CUITabView::Draw(platform::gfx::Context& ctx, const Rect&) { DrawPicture(ctx, "tabview_bk", bounds()); }

bool CUITabView::MouseDown(const platform::ui::MouseEvent& e) {
  controlTextDidEndEditing();
  const platform::gfx::Point p = ConvertFromWindow(e.location);
  // A press to the right of the overflow button clears the selected tag, while the active tab
  // stays as it is.
  if (overflow_button_ && !overflow_button_->IsHidden() &&
      p.x > std::trunc(overflow_button_->frame().x() + overflow_button_->frame().width())) {
    selected_tag_ = -1;
    return true;
  }
  CUITabItem* item = tabItemAtPoint(p);
  if (!item) return true;
  // With no active tab, a press of whichever button activates the tab; this also ensures that
  // active_ is set for the code below.
  if (!active_) {
    setActiveItem(item);
    selected_tag_ = item->tag();
    SetNeedsDisplay();
  }
  if (e.button != platform::ui::MouseEvent::Button::kPrimary) return true;
  if (e.click_count <= 1) {
    if (allow_edit_) {
      dragging_ = true;
      last_drag_ = p;
    }
    if (item->tag() == active_->tag()) return true;
    // The hit test finds hidden tabs as well, so this check keeps them from being activated here.
    if (!item->IsHidden()) setActiveItem(item);
    selected_tag_ = item->tag();
    SetNeedsDisplay();
  } else {
    // The first click of the pair has already activated the tab, so the active one is renamed.
    StartEditingInView(active_);
  }
  return true;
}

bool CUITabView::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!dragging_) return false;
  const platform::gfx::Point p = ConvertFromWindow(e.location);
  OffsetLocationByX_AndY(p.x - last_drag_.x, p.y - last_drag_.y);
  last_drag_ = p;
  return true;
}

bool CUITabView::MouseUp(const platform::ui::MouseEvent&) {
  dragging_ = false;
  // Snaps the dragged tab from the pointer's position into its slot.
  layoutButtons();
  return true;
}

void CUITabView::OffsetLocationByX_AndY(double dx, double dy) {
  (void)dy;  // tabs move along the strip only
  if (!active_) return;
  active_->SetNeedsDisplay();
  const platform::gfx::Point moved{active_->frame().x() + dx, active_->frame().y()};
  active_->SetFrameOrigin(moved);
  // Tests the middle of the moved tab, leaving out the tab itself, which would otherwise be found.
  // A tab 100 wide dragged from x = 105 to 165 has its middle at 215; a neighbour at 205 to 305
  // trades places and moves to 105, while the dragged tab goes back to 165.
  const platform::gfx::Point probe{moved.x + active_->frame().width() * 0.5, moved.y};
  if (CUITabItem* other = GetTabItemAtPoint(probe, active_->tag())) {
    Swap(active_, other);
    layoutButtons();
    active_->SetFrameOrigin(moved);  // it stays under the pointer
  }
  SetNeedsDisplay();
}

void CUITabView::StartEditingInView(CUITabItem* item) {
  // One editor at a time: a second request is ignored while one is open.
  if (!active_ || !active_->GetEditableStatus() || editor_) return;
  const Rect r = GetRectOfTitle(item);
  const std::string before = active_->title();
  if (!before.empty()) {
    TNDINFO2("widgetkit", "StartEditingInView %s", before.c_str());
  } else {
    const std::string d = DEFAULT_TITLE;
    active_->setTitle(&d);
  }
  active_->SetNeedsDisplay();
  SetNeedsDisplay();
  editor_ = static_cast<platform::ui::TextField*>(AddSubview(std::make_unique<platform::ui::TextField>(r)));
  editor_->SetBordered(false);
  editor_->SetStringValue(before);
  editor_->SetFormatter(&formatter_);
  editor_->on_change = [this](platform::ui::TextField& f) {
    // A line break typed or pasted commits the edit.
    const std::string& s = f.StringValue();
    // Ordinary typing passes through here without effect; a line break in a text of 1 to 78 bytes
    // commits it, so "abc" plus a line feed becomes "abc".
    if (s.size() > 78 || s.empty() || s.find_first_of("\r\n") == std::string::npos) return;
    f.SetStringValue(Clean(s, true));
    FinishEditing();
  };
  if (platform::ui::Window* w = window()) w->MakeFirstResponder(editor_);
}

void CUITabView::controlTextDidEndEditing() {
  if (!editor_) return;
  // Unlike a commit by line break, this keeps trailing spaces and removes trailing tabs.
  editor_->SetStringValue(Clean(editor_->StringValue(), false));
  FinishEditing();
}

void CUITabView::FinishEditing() {
  if (!editor_) return;
  const std::string s = editor_->StringValue();
  if (!s.empty() && active_) active_->setTitle(&s);
  // The editor lives on until the posted task has run, and the strip with its formatter_ may be
  // gone by then.
  editor_->SetFormatter(nullptr);
  // Finishing can come from inside the editor's own change callback.
  std::shared_ptr<platform::ui::View> gone(editor_->RemoveFromSuperview().release());
  platform::RunLoop::Current().PostTask([gone] {});
  // Cleared before the delegate is called, so a delegate that ends editing again finds nothing to
  // do. The delegate hears of the title even if it did not change.
  editor_ = nullptr;
  SetNeedsDisplay();
  if (delegate_ && active_) delegate_->ResetTabItemName(active_->tag(), active_->title());
}
