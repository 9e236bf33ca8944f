/*
 * Keeps the scroll position, the scrollers' knobs and the document's size in step. The wheel, a
 * scroller's action and callers end in ScrollToPoint, which asks the hook, clamps and then
 * reflects. Changes of frame or scrollers go through Tile, which lays out the subviews and
 * reflects too. With autohiding on, a reflect may first choose other scrollers and tile again, and
 * choosing_ stops that from recursing.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/ui/scroller.h"

namespace platform::ui {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  // The clip view comes first because Tile uses clip_ unchecked. Called from the constructor, Tile
  // and ScrollerWidth are this class's own, not a subclass's overrides.
  clip_ = AddSubview(std::make_unique<View>());
  Tile();
}

ScrollView::~ScrollView() = default;

void ScrollView::SetDocumentView(View* view) {
  // Asking document_view() and not document_ makes a previous view that was destroyed read as
  // null, so it is not touched.
  View* old = document_view();
  if (old == view) return;
  if (old) old->RemoveFromSuperview();
  document_ = view;
  if (view) {
    clip_->AddSubview(view);
    view->SetFrameOrigin(Point{0, 0});
  }
  // A new document starts at its top left; the adjust hook is not asked.
  clip_->SetBoundsOrigin(Point{0, 0});
  ReflectScrolledClipView();
}

View* ScrollView::document_view() const {
  // A borrowed document view that was destroyed has left the clip view.
  const auto& subs = clip_->subviews();
  // Only the address is compared: document_ may dangle and must not be dereferenced before this
  // check.
  return std::find(subs.begin(), subs.end(), document_) != subs.end() ? document_ : nullptr;
}

Scroller* ScrollView::horizontal_scroller() {
  if (!horizontal_) return nullptr;
  if (!horizontal_object_) SetHorizontalScroller(std::make_unique<Scroller>());
  return horizontal_object_;
}

Scroller* ScrollView::vertical_scroller() {
  if (!vertical_) return nullptr;
  if (!vertical_object_) SetVerticalScroller(std::make_unique<Scroller>());
  return vertical_object_;
}

void ScrollView::SetHorizontalScroller(std::unique_ptr<Scroller> scroller) {
  Install(horizontal_object_, std::move(scroller), true);
}

void ScrollView::SetVerticalScroller(std::unique_ptr<Scroller> scroller) {
  Install(vertical_object_, std::move(scroller), false);
}

// slot refers to the member itself, so it is up to date when Tile reads it. A null scroller
// empties it, and Draw goes back to its plain bar.
void ScrollView::Install(Scroller*& slot, std::unique_ptr<Scroller> scroller, bool horizontal) {
  if (slot) (void)slot->RemoveFromSuperview();  // and destroyed
  // Taken before ownership moves to the subview list, which leaves scroller null.
  slot = scroller.get();
  if (!scroller) return Tile();
  // Overwrites an action set on the scroller before it was installed.
  scroller->action = [this](Control& c) { ScrollerMoved(static_cast<const Scroller&>(c)); };
  scroller->SetHorizontal(horizontal);
  AddSubview(std::move(scroller));
  Tile();
}

void ScrollView::ScrollerMoved(const Scroller& s) {
  const View* doc = document_view();
  if (!doc) return;
  const Size clip = clip_->bounds().size;
  Point p = clip_->bounds().origin;
  // The value is a fraction of the hidden length, not of the document: 1000 high in a clip 200
  // high, value 0.5 gives y 0.5 * 800 = 400.
  if (&s == horizontal_object_) p.x = s.value() * std::max(0.0, doc->frame().width() - clip.width);
  else p.y = s.value() * std::max(0.0, doc->frame().height() - clip.height);
  ScrollToPoint(p);
}

void ScrollView::UpdateScrollers() {
  const View* doc = document_view();
  const Size doc_size = doc ? doc->frame().size : Size{0, 0};
  const Rect visible = clip_->bounds();
  // The inverse of ScrollerMoved: at 400 of 1000 with 200 shown, the proportion is 0.2 and the
  // value 400 / 800 = 0.5. An empty document gets a full knob and value 0, with no division by
  // zero.
  auto update = [](Scroller* s, double shown, double whole, double at) {
    if (!s) return;
    const double hidden = whole - shown;
    s->SetKnobProportion(whole > 0 ? shown / whole : 1);
    s->SetValue(hidden > 0 ? at / hidden : 0);
  };
  update(horizontal_object_, visible.width(), doc_size.width, visible.x());
  update(vertical_object_, visible.height(), doc_size.height, visible.y());
}

void ScrollView::SetHasHorizontalScroller(bool on) {
  if (horizontal_ == on) return;
  horizontal_ = on;
  Tile();
}

void ScrollView::SetHasVerticalScroller(bool on) {
  if (vertical_ == on) return;
  vertical_ = on;
  Tile();
}

Size ScrollView::content_size() const {
  const double w = ScrollerWidth();
  // The vertical scroller takes width and the horizontal one height; a frame smaller than a
  // scroller gives 0, not a negative size.
  return Size{std::max(0.0, frame().width() - (vertical_ ? w : 0)),
              std::max(0.0, frame().height() - (horizontal_ ? w : 0))};
}

Rect ScrollView::DocumentVisibleRect() const { return clip_->bounds(); }

Point ScrollView::Clamp(Point p) const {
  const View* doc = document_view();
  const Size doc_size = doc ? doc->frame().size : Size{0, 0};
  const Size clip = clip_->bounds().size;
  // A document smaller than the clip leaves 0 here and so stays at the top left. Without the max,
  // std::clamp could get an upper bound below its lower one, which is undefined.
  const double max_x = std::max(0.0, doc_size.width - clip.width);
  const double max_y = std::max(0.0, doc_size.height - clip.height);
  return Point{std::clamp(p.x, 0.0, max_x), std::clamp(p.y, 0.0, max_y)};
}

void ScrollView::ScrollToPoint(Point p) {
  // Clamped to the room the document's size now leaves.
  ChooseScrollers();
  // The size is read after the scroller choice, which may have resized the clip view.
  Rect proposed(p, clip_->bounds().size);
  if (on_adjust_scroll) proposed = on_adjust_scroll(proposed);
  // Only the origin of the hook's answer counts, and clamping comes after the hook, so it cannot
  // scroll past the document.
  clip_->SetBoundsOrigin(Clamp(proposed.origin));
  ReflectScrolledClipView();
}

void ScrollView::SetAutohidesScrollers(bool on) {
  if (autohide_ == on) return;
  autohide_ = on;
  ReflectScrolledClipView();
}

bool ScrollView::ChooseScrollers() {
  if (!autohide_ || choosing_) return false;
  const View* doc = document_view();
  const Size doc_size = doc ? doc->frame().size : Size{0, 0};
  const Size whole = frame().size;
  // Measured against the whole frame, so the answer does not depend on the scrollers now shown and
  // cannot flip back and forth. A document 100 wide in a frame 100 wide gets no horizontal
  // scroller, even with the vertical one covering 15 of it.
  const bool h = doc_size.width > whole.width, v = doc_size.height > whole.height;
  if (h == horizontal_ && v == vertical_) return false;
  horizontal_ = h;
  vertical_ = v;
  // Tiling reflects once more, with this choice.
  choosing_ = true;
  Tile();
  choosing_ = false;
  return true;
}

void ScrollView::ReflectScrolledClipView() {
  // True means the nested Tile has already reflected with the new choice; going on would run
  // on_did_scroll twice.
  if (ChooseScrollers()) return;
  clip_->SetBoundsOrigin(Clamp(clip_->bounds().origin));
  UpdateScrollers();
  SetNeedsDisplay();
  if (on_did_scroll) on_did_scroll();
}

void ScrollView::SetBackgroundColor(const gfx::Color& c) {
  background_ = c;
  SetNeedsDisplay();
}

void ScrollView::Draw(gfx::Context& context, const Rect&) {
  context.SetFillColor(background_);
  context.FillRect(bounds());
  const Size content = content_size();
  const View* doc = document_view();
  const Size doc_size = doc ? doc->frame().size : Size{0, 0};
  const Rect visible = clip_->bounds();
  context.SetFillColor(gfx::Color{0.85, 0.85, 0.85, 1});
  if (vertical_ && !vertical_object_) {
    const Rect track(content.width, 0, kScrollerWidth, content.height);
    context.FillRect(track);
    if (doc_size.height > content.height && content.height > 0) {
      context.SetFillColor(gfx::Color{0.55, 0.55, 0.55, 1});
      // Turns document lengths into track lengths: 200 shown of 1000 gives 0.2, so a scroll
      // position of 400 puts a knob 40 long at 80.
      const double scale = content.height / doc_size.height;
      context.FillRect(Rect(track.x() + 3, visible.y() * scale, kScrollerWidth - 6, content.height * scale));
      context.SetFillColor(gfx::Color{0.85, 0.85, 0.85, 1});
    }
  }
  if (horizontal_ && !horizontal_object_) {
    const Rect track(0, content.height, content.width, kScrollerWidth);
    context.FillRect(track);
    if (doc_size.width > content.width && content.width > 0) {
      context.SetFillColor(gfx::Color{0.55, 0.55, 0.55, 1});
      const double scale = content.width / doc_size.width;
      context.FillRect(Rect(visible.x() * scale, track.y() + 3, content.width * scale, kScrollerWidth - 6));
    }
  }
}

bool ScrollView::ScrollWheel(const ScrollEvent& e) {
  const Point origin = clip_->bounds().origin;
  // A positive delta lowers the origin: from y 100, a delta_y of 30 leads to 70.
  ScrollToPoint(Point{origin.x - e.delta_x, origin.y - e.delta_y});
  return true;
}

void ScrollView::FrameChanged(const Rect&) { Tile(); }

void ScrollView::Tile() {
  const Size content = content_size();
  clip_->SetFrame(Rect(Point{0, 0}, content));
  if (horizontal_object_) {
    // A scroller that is turned off is hidden, not destroyed, so turning it on again brings back
    // the same object.
    horizontal_object_->SetHidden(!horizontal_);
    horizontal_object_->SetFrame(Rect(0, content.height, content.width, ScrollerWidth()));
  }
  if (vertical_object_) {
    vertical_object_->SetHidden(!vertical_);
    vertical_object_->SetFrame(Rect(content.width, 0, ScrollerWidth(), content.height));
  }
  ReflectScrolledClipView();
}

}  // namespace platform::ui
