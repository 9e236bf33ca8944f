/*
 * Stacks panels from the top down in one view and settles who gets how much height. An item enters
 * through AddItem, which asks for room, inserts it by privilege and ends in ReLayout; expand, drag
 * and collapse requests come in through the viewNeed and viewRequest dispatchers, which pick a
 * variant by work mode. In panel mode height comes from free space and then from other docked,
 * expanded items; in toolbar mode the window host is asked to resize as well. Floating items stay
 * in the list but are left out of totals and layout. Changes are reported through ForwardEvent,
 * which each design's box sends to its own sink.
 */
#include "widgetkit/cukyr_tools_box_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/base/run_loop.h"
#include "platform/ui/screen.h"
#include "widgetkit/cukyr_tb_float_window.h"
#include "widgetkit/cukyr_tb_item_container.h"
#include "widgetkit/tnd_opengl_notification.h"

// A const at namespace scope has internal linkage by default; the extern declarations in the
// header are what let other files link to these names. The two sets hold equal text.
const char* const KYRTOOLBOX_TIPTABLE_NAME = "widgetkittips";
const char* const KYRTOOLBOX_TIP_EXPAND_KEY = "Expand the panel";
const char* const KYRTOOLBOX_TIP_COLLAPSE_KEY = "Collapse the panel";
const char* const KYRTOOLBOX_TIP_MINIMIZE_KEY = "Minimize the panel";
const char* const TOOLBOX_TIPTABLE_NAME = "widgetkittips";
const char* const TOOLBOX_TIP_EXPAND_KEY = "Expand the panel";
const char* const TOOLBOX_TIP_COLLAPSE_KEY = "Collapse the panel";
const char* const TOOLBOX_TIP_MINIMIZE_KEY = "Minimize the panel";

namespace widgetkit {

using platform::gfx::Point;
using platform::gfx::Rect;

namespace {

// Rounds toward zero, so 99.9 gives 99 and -0.5 gives 0: a box overfilled by half a point counts
// as exactly full.
int32_t Trunc(double v) { return int32_t(v); }

}  // namespace

// Adds the window's origin before the flip to y up, because both the point and the frame are still
// in the platform's own coordinates at that stage. Flipping the point alone first would mix two
// systems.
Point ScreenPointFromWindow(const platform::ui::Window& window, Point p) {
  const Rect f = window.screen_frame();
  return platform::ui::Screen::PointToYUp(Point{f.x() + p.x, f.y() + p.y});
}

Rect WindowScreenFrame(const platform::ui::Window& window) {
  return platform::ui::Screen::RectToYUp(window.screen_frame());
}

// The counterpart of WindowScreenFrame: a frame read there can be adjusted in y-up coordinates and
// handed back here.
void SetWindowScreenFrame(platform::ui::Window& window, const Rect& r) {
  window.SetScreenFrame(platform::ui::Screen::RectFromYUp(r));
}

Rect MainScreenVisibleFrame() { return platform::ui::Screen::RectToYUp(platform::ui::Screen::MainVisibleFrame()); }

Point CurrentMouseLocation() { return platform::ui::Screen::PointToYUp(platform::ui::Screen::PointerLocation()); }

std::string ToolsBoxTip(const char* key) { return key; }

ToolsBoxViewBase::ToolsBoxViewBase(const Rect& frame, const ToolsBoxDesign& design)
    : View(frame), design_(design) {
  items_.reserve(20);
}

// The drag monitor captures this, so it has to leave the window before the box is gone. The
// derived destructors have already emptied the list, so the call here normally finds nothing to
// do.
ToolsBoxViewBase::~ToolsBoxViewBase() {
  StopFollowingDrag();
  DropAllItems();
}

void ToolsBoxViewBase::DropAllItems() {
  // The list stays whole while items dock (docking re-adds to it).
  for (size_t i = 0; i < items_.size(); ++i) {
    // A counted copy keeps the item alive through the three calls, whatever they do to other
    // references.
    ItemPtr item = items_[i];
    item->MakeFloat(false, 0, 0);
    item->RemoveFromSuperview();
    // Items may outlive the box through other shared pointers, so the link back is cut last, after
    // docking has used it.
    item->SetToolsBoxView(nullptr);
  }
  items_.clear();
}

void ToolsBoxViewBase::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(platform::gfx::Color{0.828125, 0.828125, 0.828125, 1.0});
  ctx.FillRect(bounds());
}

void ToolsBoxViewBase::FrameChanged(const Rect& old_frame) {
  // A move without a resize leaves the panels' places within the box unchanged, so only a new size
  // triggers layout.
  if (old_frame.size != frame().size) ReLayout();
}

void ToolsBoxViewBase::HiddenWillChange(bool hidden) {
  if (hidden)
    CheckNeedPostOpenGLSuperviewWillHide(this);
  else
    CheckNeedPostOpenGLSuperviewWillShow(this);
}

void ToolsBoxViewBase::WindowWillChange(platform::ui::Window* new_window) {
  // Acts only when leaving a window, not on first entry. The drag monitor sits on the old window
  // and has to be taken off while that window is still known.
  if (window() && new_window != window()) {
    CheckNeedPostOpenGLSuperviewWillBeRemoved(this);
    StopFollowingDrag();
  }
}

int32_t ToolsBoxViewBase::Height() const { return Trunc(bounds().height()); }

// Truncates each height before adding, so 100.7 and 50.6 make 150, not 151. Layout and negotiation
// both build on this sum and so agree on it.
int32_t ToolsBoxViewBase::GetViewTotalHeight() const {
  int32_t total = 0;
  for (const auto& item : items_)
    if (!item->IsFloat()) total += Trunc(item->bounds().height());
  return total;
}

// Goes negative when docked panels need more than the box has. Callers subtract it from their
// request, so the overflow is recovered too: with 300 points, 320 in use and 10 wanted, the
// shortage is 10 + 20 = 30.
int32_t ToolsBoxViewBase::Free() const { return Trunc(bounds().height() - GetViewTotalHeight()); }

// Serves both new items and floating ones docking back. It returns without an event for a null
// item, one of the other design, one docked in another window, or one already docked here.
void ToolsBoxViewBase::AddItem(const ItemPtr& item, int32_t mode) {
  if (!item || item->design().classic != design_.classic) return;
  if (design_.classic && window()) CheckNeedPostOpenGLRecoverBackground(&window()->content_view());
  if (item->window() && item->window() != window() && !item->IsFloat()) return;
  const int32_t h = Trunc(item->bounds().height());
  const int32_t p = item->privilege();
  bool listed = false;
  for (const auto& it : items_) {
    if (it.get() != item.get()) continue;
    if (!item->IsFloat()) return;
    // A floating item kept its place in the list, so docking back must not insert it a second
    // time.
    listed = true;
  }
  item->SetToolsBoxView(this);
  // Lack of room does not refuse the item: it comes in collapsed instead.
  if (!viewNeedAllocateSpaceForAddItem(h, mode, item.get())) item->collapseSelf();
  AddSubview(item.get());
  if (work_mode_ == 1) {
    item->SetDragbarOnTop(true);
    if (item->IsStandAlone())
      item->HideCloseButton();
    else
      item->ShowCloseButton();
  } else {
    item->HideCloseButton();
    item->SetFloatable(false);
    item->SetDragbarOnTop(false);
  }
  // Sent before a new item is inserted, so a sink that reads the item count here does not see it
  // counted yet.
  sendToolBoxEvent(0, 0, 0, item.get());
  if (!listed) {
    // Inserts before the first larger privilege, which keeps the list ordered and equal privileges
    // in order of arrival. Into 1, 3, 3 a new 2 goes second and a new 3 goes last.
    auto at = std::find_if(items_.begin(), items_.end(), [p](const ItemPtr& i) { return i->privilege() > p; });
    items_.insert(at, item);
  }
  ReLayout();
}

// Docks a floating item first, so that the removal below deals with one state only. The search
// comes after that step because docking runs through the list again.
void ToolsBoxViewBase::RemoveItem(ToolsBoxItemBase* item) {
  if (item && item->IsFloat()) item->MakeFloat(false, 0, 0);
  auto it = std::find_if(items_.begin(), items_.end(), [item](const ItemPtr& i) { return i.get() == item; });
  if (item && it != items_.end()) {
    // The caller may be the item itself: it goes when the current task ends.
    ItemPtr keep = *it;
    item->RemoveFromSuperview();
    items_.erase(it);
    // The item has left the list by now, so the total passed to the host no longer includes it.
    if (work_mode_ == 1)
      if (ToolboxWindowHost* host = WindowHost()) host->NeedSizeChangeForToolboxView(GetViewTotalHeight());
    ReLayout();
    platform::RunLoop::Current().PostTask([keep] {});
  }
  // Goes out even when the item was not in the list or is null. For a removed item the pointer is
  // still valid here, since the posted task holds a reference.
  sendToolBoxEvent(1, 0, 0, item);
}

void ToolsBoxViewBase::ResortItems() {
  std::stable_sort(items_.begin(), items_.end(), [](const ItemPtr& a, const ItemPtr& b) {
    // Testing for below zero gives a valid strict ordering even though the function answers 1 for
    // equals; the stable sort then keeps equal privileges in their present order.
    return SortByPrivilegeFunction(a.get(), b.get(), nullptr) < 0;
  });
  ReLayout();
}

ToolsBoxItemBase* ToolsBoxViewBase::FindItemWithTag(int32_t tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item.get();
  return nullptr;
}

// Places docked items top down and, outside toolbar mode, hands out surplus or recovers shortage
// from expanded items in list order. With 300 points and two panels of 100, the first limited to
// 150 and the second unlimited, the surplus of 100 splits 50 and 50, and both end at 150.
void ToolsBoxViewBase::ReLayout() {
  const int32_t w = Trunc(bounds().width());
  int32_t extra = Trunc(bounds().height() - GetViewTotalHeight());
  int32_t y = 0;
  // A copy: setting a frame may not change the list, but be safe with it.
  const std::vector<ItemPtr> items = items_;
  for (const auto& item : items) {
    if (item->IsFloat()) continue;
    const int32_t h = Trunc(item->bounds().height());
    int32_t n = h;
    if (work_mode_ != 1 && item->IsExpanded()) {
      if (extra > 0) {
        const int32_t max = item->maxSizeNeeded();
        // A maximum of 0 means no limit, so this item takes the whole surplus and later ones get
        // none.
        if (max == 0) {
          n = h + extra;
          extra = 0;
        } else if (const int32_t d = max - h; d > 0) {
          const int32_t take = std::min(d, extra);
          n += take;
          extra -= take;
        }
      }
      if (extra < 0) {
        // Shortage is taken only down to the item's minimum. Whatever is left passes to the next
        // expanded item, and panels run past the bottom edge if none can give more.
        if (const int32_t d = h - item->minSizeNeeded(); d > 0) {
          const int32_t give = std::min(d, -extra);
          n -= give;
          extra += give;
        }
      }
    }
    item->setFrame(Rect(0, y, w, n));
    y = Trunc(y + n);
  }
  SetNeedsDisplay();
}

void ToolsBoxViewBase::sendToolBoxEvent(int32_t code, int32_t a, int32_t b, ToolsBoxItemBase* item) {
  ForwardEvent(code, a, b, item);
}

void ToolsBoxViewBase::OnClickItemCloseButton(ToolsBoxItemBase* item) {
  if (item) RemoveItem(item);
}

// The title-bar drag.

Point ToolsBoxViewBase::EventScreenLocation(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item) const {
  // A drag that floats a panel out keeps coming from the box's window.
  if (window()) return ScreenPointFromWindow(*window(), e.location);
  if (item && item->window()) return ScreenPointFromWindow(*item->window(), e.location);
  return CurrentMouseLocation();
}

void ToolsBoxViewBase::MouseDownOnViewItemTitleBar(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item) {
  if (!item) return;
  // Dragging from the box is for docked panels only; a panel that already floats at the press
  // clears the flag, so later drags are ignored here.
  if (item->IsFloat()) {
    drag_started_ = false;
    return;
  }
  drag_started_ = true;
  drag_start_ = EventScreenLocation(e, item);
}

void ToolsBoxViewBase::MouseUpOnViewItemTitleBar(const platform::ui::MouseEvent&, ToolsBoxItemBase*) {
  drag_started_ = false;
  StopFollowingDrag();
}

// Works in two phases: a docked panel stays put until the pointer has gone far enough, then floats
// out; from then on each event moves its window by the distance since the last one.
void ToolsBoxViewBase::MouseDraggedOnViewItemTitleBar(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item) {
  if (!drag_started_ || !can_float_ || !item) return;
  Point l = EventScreenLocation(e, item);
  const Point s = drag_start_;
  if (!item->IsFloat()) {
    // Up or down counts alike, and 9 whole points are needed. Sideways takes more than half the
    // panel's width, so a 390-wide panel has to be pulled at least 196 points.
    const bool down = Trunc(std::fabs(l.y - s.y)) > 8;
    const bool sideways = Trunc(std::fabs(l.x - s.x)) > item->bounds().width() * 0.5;
    if (!down && !sideways) return;
    item->MakeFloat(true, float(l.x - s.x), float(l.y - s.y));
    // The distance so far was passed to MakeFloat, so the next event has to measure from here or
    // it would be applied twice.
    drag_start_ = l;
    FollowDrag(item);
    // The floated panel no longer counts as docked, so the remaining ones close the gap.
    ReLayout();
    return;
  }
  TBFloatWindowBase* fw = item->float_window();
  if (!fw) return;
  const Rect v = MainScreenVisibleFrame();
  const Rect f = fw->frame();
  // Keeps the window's top edge within the visible screen by cutting the pointer's movement. With
  // the visible top at 800, a 200-high window at y 590 and a pull of 30 up, only 10 is applied and
  // the window stops at 600.
  if (v.y() + v.height() - f.height() < f.y() + l.y - s.y) l.y = v.y() + v.height() - f.y() - f.height() + s.y;
  fw->setFrameOrigin(Point{f.x() + l.x - s.x, f.y() + l.y - s.y});
  // Stores the cut position, not the real one, so the window does not come down until the pointer
  // returns to the spot where it was stopped.
  drag_start_ = l;
}

void ToolsBoxViewBase::FollowDrag(ToolsBoxItemBase* item) {
  platform::ui::Window* w = window();
  // One drag at a time: a second call would save the box's own monitor as the one to restore.
  if (!w || followed_window_) return;
  followed_window_ = w;
  saved_monitor_ = w->mouse_monitor;
  // A weak reference, so the monitor does not keep the panel alive; once the panel is gone, events
  // are answered with false.
  std::weak_ptr<ToolsBoxItemBase> weak = item->weak_from_this();
  // The panel left this window with the button still down: its drags and
  // release still arrive here, and are the panel's.
  w->mouse_monitor = [this, weak](const platform::ui::MouseEvent& e) {
    using T = platform::ui::MouseEvent::Type;
    auto it = weak.lock();
    if (!it) return false;
    if (e.type == T::kDragged) {
      it->MouseDraggedOnTitleBar(e);
      return true;
    }
    if (e.type == T::kUp) {
      it->MouseUpOnTitleBar(e);  // ends the following
      return true;
    }
    return false;
  };
}

void ToolsBoxViewBase::StopFollowingDrag() {
  if (!followed_window_) return;
  platform::ui::Window* w = followed_window_;
  // Cleared first, so that a repeated call returns at once.
  followed_window_ = nullptr;
  // The monitor may be running now: it is replaced once this task ends.
  auto saved = std::move(saved_monitor_);
  saved_monitor_ = nullptr;
  // Puts the earlier monitor back and leaves the box's own in the local variable. Destroying a
  // function object while it runs would destroy its captures under it, hence the posted task.
  std::swap(w->mouse_monitor, saved);
  platform::RunLoop::Current().PostTask([old = std::move(saved)] {});
}

// Focus.

bool ToolsBoxViewBase::IsKeyFocused(const ToolsBoxItemBase* item) const {
  if (!item || !item->window()) return false;
  const platform::ui::View* fr = item->window()->first_responder();
  return fr && fr->IsDescendantOf(item);
}

// Moves at most one entry and keeps the order of the rest. Returning right after the move means
// the changed list is not walked further.
void ToolsBoxViewBase::SortSearchArray(std::vector<ToolsBoxItemBase*>* list) const {
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    ToolsBoxItemBase* it = (*list)[i];
    if (it && !it->IsFloat() && it->IsExpanded() && IsKeyFocused(it)) {
      list->erase(list->begin() + i);
      list->insert(list->begin(), it);
      return;
    }
  }
}

// Negotiation.

std::vector<ToolsBoxItemBase*> ToolsBoxViewBase::Candidates(const ToolsBoxItemBase* asking, Order order) const {
  std::vector<ToolsBoxItemBase*> list;
  for (const auto& i : items_) list.push_back(i.get());
  // With items A, B, C and the focus in B, the sorted list is B, A, C and the result C, A, B, so
  // the panel in use gives way last.
  if (order == Order::kSorted) SortSearchArray(&list);
  // Bottom up: the front of the sorted list (the focused item) comes last.
  std::vector<ToolsBoxItemBase*> out;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it != asking && !(*it)->IsFloat() && (*it)->IsExpanded()) out.push_back(*it);
  return out;
}

void ToolsBoxViewBase::SetItemHeight(ToolsBoxItemBase* item, int32_t height) {
  Rect b = item->bounds();
  Rect f = item->frame();
  item->setFrame(Rect(f.x(), f.y(), b.width(), height));
}

// The first pass shrinks candidates to their minimum, the second collapses them to the title bar.
// For k = 50 with 30 and 40 to spare, the first gives 30, the second the other 20, and nothing
// collapses. On false, heights already given stay given.
bool ToolsBoxViewBase::TwoPassSearch(const std::vector<ToolsBoxItemBase*>& candidates, int32_t k,
                                     bool allow_collapse) {
  for (ToolsBoxItemBase* c : candidates) {
    const int32_t h = Trunc(c->bounds().height());
    const int32_t s = Trunc(h - c->minSizeNeeded());
    if (k <= s) {
      SetItemHeight(c, h - k);
      return true;
    }
    SetItemHeight(c, h - s);
    k -= s;
  }
  if (!allow_collapse) return false;
  for (ToolsBoxItemBase* c : candidates) {
    // Checked again because the list was gathered before any collapse.
    if (!c->IsExpanded()) continue;
    // Measured before collapsing, since the height is gone afterwards.
    const int32_t g = Trunc(c->bounds().height() - design_.collapsed_height);
    c->collapseSelf();
    if (k <= g) return true;
    k -= g;
  }
  return false;
}

int32_t ToolsBoxViewBase::viewRequestSpaceIncrease(ToolsBoxItemBase* item, int32_t n, int32_t mode) {
  if (work_mode_ == 1) return viewRequestSpaceIncreaseImpl_ToolbarMode(item, n);
  return viewRequestSpaceIncreaseImpl(item, n, mode);
}

bool ToolsBoxViewBase::viewNeedIncreaseSizeForExpand(ToolsBoxItemBase* item, int32_t n) {
  if (work_mode_ == 1) return viewNeedIncreaseSizeForExpandImpl_ToolbarMode(item, n);
  return viewNeedIncreaseSizeForExpandImpl(item, n);
}

bool ToolsBoxViewBase::viewNeedDecreaseSizeForCollapse(ToolsBoxItemBase* item, int32_t n) {
  if (work_mode_ == 1) return viewNeedDecreaseSizeForCollapseImpl_ToolbarMode(item, n);
  return viewNeedDecreaseSizeForCollapseImpl(item, n);
}

bool ToolsBoxViewBase::viewNeedAllocateSpaceForAddItem(int32_t n, int32_t mode, ToolsBoxItemBase* item) {
  if (work_mode_ != 0) return viewNeedAllocateSpaceForAddItemImpl_ToolbarMode(n, mode, item);
  return viewNeedAllocateSpaceForAddItemImpl(n, mode, item);
}

// In panel mode only items below the dragged one give height, nearest first, and the answer is how
// much was found. Asked for 30 with 10 free and 5 to spare below, it answers 15. The dragged
// item's own height is left to the caller.
int32_t ToolsBoxViewBase::viewNeedIncreaseSizeForDrag(ToolsBoxItemBase* item, int32_t n) {
  if (work_mode_ == 1) return viewNeedIncreaseSizeForDrag_TOOLBARMODE(item, n);
  const int32_t free = Free();
  if (free >= n) return n;
  int32_t k = n - free;
  auto at = std::find_if(items_.begin(), items_.end(), [item](const ItemPtr& i) { return i.get() == item; });
  if (at != items_.end()) {
    for (auto it = at + 1; it != items_.end(); ++it) {
      ToolsBoxItemBase* c = it->get();
      if (c->IsFloat() || !c->IsExpanded()) continue;
      const int32_t h = Trunc(c->bounds().height());
      const int32_t s = Trunc(h - c->minSizeNeeded());
      if (s <= 0) continue;
      SetItemHeight(c, h - std::min(s, k));
      k -= s;
      if (k <= 0) return n;
    }
  }
  return n - k;
}

// Offers the released height to expanded items below, nearest first, up to their maximum. Of 40
// points, an item 15 short of its limit takes 15 and the next can take 25; what nobody takes stays
// free.
int32_t ToolsBoxViewBase::viewNeedDecreaseSizeForDrag(ToolsBoxItemBase* item, int32_t n) {
  if (work_mode_ == 1) return viewNeedDecreaseSizeForDrag_TOOLBARMODE(item, n);
  int32_t left = n;
  auto at = std::find_if(items_.begin(), items_.end(), [item](const ItemPtr& i) { return i.get() == item; });
  if (at != items_.end()) {
    for (auto it = at + 1; it != items_.end() && left > 0; ++it) {
      ToolsBoxItemBase* c = it->get();
      if (c->IsFloat() || !c->IsExpanded()) continue;
      const int32_t h = Trunc(c->bounds().height());
      const int32_t max = c->maxSizeNeeded();
      if (max == 0) {
        SetItemHeight(c, h + left);
        left = 0;
      } else if (const int32_t d = Trunc(max - h); d > 0) {
        SetItemHeight(c, h + std::min(d, left));
        // May drop below zero when the item had room for more than was left; the loop condition
        // then ends the search.
        left -= d;
      }
    }
  }
  return n;
}

// Unlike the yes-or-no searches, this reports a partial result. For 100 points with 20 free and 50
// to spare elsewhere it answers 70, unless mode 2 lets it collapse panels for the rest.
int32_t ToolsBoxViewBase::viewRequestSpaceIncreaseImpl(ToolsBoxItemBase* item, int32_t n, int32_t mode) {
  const int32_t free = Free();
  if (free >= n) return n;
  int32_t k = n - free;
  const auto candidates = Candidates(item, Order::kBottomUp);
  for (ToolsBoxItemBase* c : candidates) {
    const int32_t h = Trunc(c->bounds().height());
    const int32_t s = Trunc(h - c->minSizeNeeded());
    if (s <= 0) continue;
    SetItemHeight(c, h - std::min(s, k));
    k -= s;
    if (k <= 0) return n;
  }
  if (k > 0 && mode == 2) {
    for (ToolsBoxItemBase* c : candidates) {
      if (!c->IsExpanded()) continue;
      const int32_t g = Trunc(c->bounds().height() - design_.collapsed_height);
      c->collapseSelf();
      k -= g;
      if (k <= 0) return n;
    }
  }
  return n - k;
}

bool ToolsBoxViewBase::viewRequestSpaceIncreaseImpl_ToolbarMode(ToolsBoxItemBase* item, int32_t n) {
  if (n == 0) return true;
  ToolboxWindowHost* host = WindowHost();
  if (!host) return false;
  const int32_t max = host->ToolboxViewMaxSize();
  // The window can still grow enough, so no other panel is touched.
  if (max >= n + Height()) return host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  const int32_t k = Trunc(n + bounds().height() - max);
  const bool ok = TwoPassSearch(Candidates(item, Order::kBottomUp), k, true);
  host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  return ok;
}

// Takes free space first and asks other panels only for the difference, the focused one last.
bool ToolsBoxViewBase::viewNeedIncreaseSizeForExpandImpl(ToolsBoxItemBase* item, int32_t n) {
  const int32_t free = Free();
  if (n <= 0 || free >= n) return true;
  if (!item) return false;
  return TwoPassSearch(Candidates(item, Order::kSorted), n - free, true);
}

bool ToolsBoxViewBase::viewNeedIncreaseSizeForExpandImpl_ToolbarMode(ToolsBoxItemBase* item, int32_t n) {
  if (n == 0) return true;
  ToolboxWindowHost* host = WindowHost();
  if (!host) return false;
  const int32_t max = host->ToolboxViewMaxSize();
  if (max >= n + Height()) return host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  // Only what the window cannot grow by is taken from others. With a maximum of 400, a full box of
  // 350 and 80 wanted, they give 30; the total is then 320, and 320 + 80 asks the host for exactly
  // 400. The total therefore has to be read after the search.
  const int32_t k = Trunc(n + bounds().height() - max);
  const bool ok = TwoPassSearch(Candidates(item, Order::kSorted), k, true);
  host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  return ok;
}

// The box keeps its height in panel mode, so a collapse needs no negotiation.
bool ToolsBoxViewBase::viewNeedDecreaseSizeForCollapseImpl(ToolsBoxItemBase*, int32_t) { return true; }

bool ToolsBoxViewBase::viewNeedDecreaseSizeForCollapseImpl_ToolbarMode(ToolsBoxItemBase*, int32_t) {
  ToolboxWindowHost* host = WindowHost();
  if (!host) return false;
  // Uses the heights as they stand at the call and does not subtract the amount passed in.
  return host->NeedSizeChangeForToolboxView(GetViewTotalHeight());
}

bool ToolsBoxViewBase::viewNeedAllocateSpaceForAddItemImpl(int32_t n, int32_t mode, ToolsBoxItemBase* item) {
  const int32_t free = Free();
  if (n <= 0 || free >= n) return true;
  if (mode == 0) return false;
  return TwoPassSearch(Candidates(item, Order::kSorted), n - free, mode == 2);
}

bool ToolsBoxViewBase::viewNeedAllocateSpaceForAddItemImpl_ToolbarMode(int32_t n, int32_t mode,
                                                                       ToolsBoxItemBase* item) {
  ToolboxWindowHost* host = WindowHost();
  if (!host) return false;
  const int32_t max = host->ToolboxViewMaxSize();
  if (max >= n + Height()) return host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  if (mode == 0) return false;
  // The most the new item could get if every other docked panel were down to its title bar.
  int32_t room = max;
  for (const auto& i : items_)
    if (i.get() != item && !i->IsFloat()) room -= design_.collapsed_height;
  if (room >= n) {
    const int32_t k = Trunc(n + bounds().height() - max);
    const bool ok = TwoPassSearch(Candidates(item, Order::kSorted), k, mode == 2);
    host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
    return ok;
  }
  // Room for no more than a title bar is not worth rearranging the others for; the answer is false
  // before anything has changed.
  if (room <= design_.collapsed_height) return false;
  // Fits the item to the room instead of refusing it. With a maximum of 300, three other panels
  // and 24-point title bars, a 250-high item becomes 228, and 3 * 24 + 228 fills the 300.
  SetItemHeight(item, room);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->get() != item && !(*it)->IsFloat()) (*it)->collapseSelf();
  return host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + room);
}

// Grants no more than the window can grow where it stands, and sets the item's height itself,
// unlike the panel-mode path.
int32_t ToolsBoxViewBase::viewNeedIncreaseSizeForDrag_TOOLBARMODE(ToolsBoxItemBase* item, int32_t n) {
  ToolboxWindowHost* host = WindowHost();
  if (!host) return 0;
  const int32_t m = host->MaxSizeCanIncreaseAtCurrentPosition();
  if (m <= 0) return 0;
  n = std::min(n, m);
  // The host is asked while the item still has its old height; after the change the total would
  // already contain n and it would count twice.
  host->NeedSizeChangeForToolboxView(GetViewTotalHeight() + n);
  SetItemHeight(item, Trunc(item->bounds().height()) + n);
  return n;
}

int32_t ToolsBoxViewBase::viewNeedDecreaseSizeForDrag_TOOLBARMODE(ToolsBoxItemBase* item, int32_t n) {
  ToolboxWindowHost* host = WindowHost();
  if (!host || n <= 0) return 0;
  // As with growing, the total is read before the item shrinks, so n is subtracted once.
  host->NeedSizeChangeForToolboxView(GetViewTotalHeight() - n);
  SetItemHeight(item, Trunc(item->bounds().height()) - n);
  return n;
}

int32_t SortByPrivilegeFunction(const ToolsBoxItemBase* a, const ToolsBoxItemBase* b, void*) {
  return a->privilege() < b->privilege() ? -1 : 1;
}

int32_t SortByTempPrivilegeFunction(const ToolsBoxItemBase* a, const ToolsBoxItemBase* b, void*) {
  return a->tempPrivilege() < b->tempPrivilege() ? -1 : 1;
}

}  // namespace widgetkit

namespace {
// A function-local static behind a reference, so that callers can both read and replace the
// pointer.
CUKYRToolsBoxView*& Shared() {
  static CUKYRToolsBoxView* box = nullptr;
  return box;
}
}  // namespace

CUKYRToolsBoxView::CUKYRToolsBoxView(const platform::gfx::Rect& frame)
    : ToolsBoxViewBase(frame, widgetkit::kKYRToolsBoxDesign) {}

// Has to happen here and not only in the base: docking a floating panel sends events through
// ForwardEvent, which is pure virtual once this part of the object is destroyed.
CUKYRToolsBoxView::~CUKYRToolsBoxView() { DropAllItems(); }

// Created on demand and owned by no one else; it lives until ResetSharedForTesting. Its height
// starts at 0, so panels have no free space until the box is resized.
CUKYRToolsBoxView* CUKYRToolsBoxView::sharedInstance() {
  if (!Shared()) Shared() = new CUKYRToolsBoxView(platform::gfx::Rect(0, 0, 390, 0));
  return Shared();
}

void CUKYRToolsBoxView::ResetSharedForTesting() {
  delete Shared();
  // Set to null so the next sharedInstance call builds a new box. Pointers obtained earlier are
  // invalid from here on.
  Shared() = nullptr;
}

void CUKYRToolsBoxView::cleanUp() {
  // Items go first, so events sent while floating panels dock still reach the sink.
  DropAllItems();
  sink_ = nullptr;
}

void CUKYRToolsBoxView::ForwardEvent(int32_t code, int32_t a, int32_t b, widgetkit::ToolsBoxItemBase* item) {
  // The downcast relies on AddItem admitting only items of this design; a null item stays null.
  if (sink_) sink_->OnToolBoxEvent(code, a, b, static_cast<CUKYRToolsBoxViewItemContainer*>(item));
}

CUToolsBoxView::CUToolsBoxView(const platform::gfx::Rect& frame)
    : ToolsBoxViewBase(frame, widgetkit::kClassicToolsBoxDesign) {}

// Empties the list while this class's ForwardEvent can still be called, as in the other design.
CUToolsBoxView::~CUToolsBoxView() { DropAllItems(); }

void CUToolsBoxView::ForwardEvent(int32_t code, int32_t a, int32_t b, widgetkit::ToolsBoxItemBase* item) {
  if (sink_) sink_->OnToolBoxEvent(code, a, b, static_cast<CUToolsBoxViewItemContainer*>(item));
}
