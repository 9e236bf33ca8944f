/*
 * Checks scroll views and their scrollers, then view snapshots, tooltips and image cursors, using
 * offscreen windows or views with no window at all. The scroll tests resize or scroll a document
 * and compare the visible rectangle with hand-worked numbers; a scroller takes 15 off the side it
 * stands on. A scroll view borrows its document through a raw pointer, so each test keeps the
 * document as a local. That local is declared after the scroll view or its window and is therefore
 * destroyed first, which relies on the scroll view forgetting a destroyed document.
 */
#include "platform/ui/scroll_view.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/scroller.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

TEST(ScrollViewTest, ScrollersShrinkTheClipAndHidingThemGivesItBack) {
  ScrollView s(Rect(0, 0, 300, 200));
  EXPECT_EQ(s.content_size(), (Size{285, 185}));
  s.SetHasHorizontalScroller(false);
  EXPECT_EQ(s.content_size(), (Size{285, 200}));
  s.SetHasVerticalScroller(false);
  EXPECT_EQ(s.content_size(), (Size{300, 200}));
  EXPECT_EQ(s.clip_view().frame(), Rect(0, 0, 300, 200));
  s.SetFrame(Rect(0, 0, 120, 80));
  EXPECT_EQ(s.clip_view().frame(), Rect(0, 0, 120, 80));
}

// Autohiding: a scroller along an edge only while the document is longer
// than the whole view that way, each way judged alone. Each case from a
// fresh document size.
TEST(ScrollViewTest, AutohidingScrollersShowWhileTheDocumentIsLarger) {
  struct Case {
    Size doc;
    bool horizontal, vertical;
  };
  // The close cases show that a scroller's own 15 does not call for the other one: 190 is more
  // than the 185 left above a horizontal scroller but less than the full 200, so no vertical one
  // appears. Likewise 298 passes the 285 left beside a vertical scroller but not 300.
  const Case cases[] = {
      {{300, 200}, false, false},  // the view's own size
      {{301, 100}, true, false},   // wider only
      {{100, 201}, false, true},   // taller only
      {{301, 190}, true, false},   // wider; under the scroller only, not taller
      {{298, 201}, false, true},   // taller; a view's width less a border
      {{301, 201}, true, true},
      {{600, 400}, true, true},
      {{10, 10}, false, false},
  };
  ScrollView s(Rect(0, 0, 300, 200));
  View doc(Rect(0, 0, 10, 10));
  s.SetDocumentView(&doc);
  s.SetAutohidesScrollers(true);
  int did = 0;
  s.on_did_scroll = [&] { ++did; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.doc.width << " x " << c.doc.height);
    doc.SetFrameSize(c.doc);
    // Cleared after the resize, so that only calls made by the reflect are counted.
    did = 0;
    s.ReflectScrolledClipView();
    EXPECT_EQ(s.has_horizontal_scroller(), c.horizontal);
    EXPECT_EQ(s.has_vertical_scroller(), c.vertical);
    EXPECT_EQ(s.clip_view().frame().size, s.content_size());
    EXPECT_EQ(did, 1) << "one reflect tells once";
  }
  // Scrolled to the end of a large document; the document shrinks to the
  // view: no scrollers, and the position back at the origin.
  doc.SetFrameSize(Size{600, 400});
  // The last case left both scrollers hidden. The end reached here is 600 - 285 = 315 and 400 -
  // 185 = 215, so both are back by the time the position is clamped; with them still hidden it
  // would be 300 and 200.
  s.ScrollToPoint({1000, 1000});
  EXPECT_EQ(s.DocumentVisibleRect().origin, (Point{315, 215}));
  doc.SetFrameSize(Size{300, 200});
  s.ReflectScrolledClipView();
  EXPECT_FALSE(s.has_horizontal_scroller());
  EXPECT_FALSE(s.has_vertical_scroller());
  EXPECT_EQ(s.DocumentVisibleRect(), Rect(0, 0, 300, 200));
}

TEST(ScrollViewTest, ScrollToPointGoesThroughTheHookAndIsClamped) {
  ScrollView s(Rect(0, 0, 100, 100));
  s.SetHasHorizontalScroller(false);
  s.SetHasVerticalScroller(false);
  View doc(Rect(0, 0, 400, 250));
  s.SetDocumentView(&doc);
  std::vector<Rect> proposals;
  int did = 0;
  // The hook is given the rectangle as asked for, before any clamping, and its answer is what gets
  // clamped: 500 is proposed unchanged, becomes 505 here and ends at 400 - 100 = 300.
  s.on_adjust_scroll = [&](const Rect& r) {
    proposals.push_back(r);
    return r.Offset(5, 0);
  };
  s.on_did_scroll = [&] { ++did; };
  struct Case {
    Point asked;
    Point shown;
  };
  const Case cases[] = {
      {{10, 20}, {15, 20}},    // the hook moves it
      {{500, 500}, {300, 150}},  // clamped to the document's end
      {{-50, -5}, {0, 0}},     // and to its start
  };
  for (const Case& c : cases) {
    s.ScrollToPoint(c.asked);
    EXPECT_EQ(s.DocumentVisibleRect().origin, c.shown);
    EXPECT_EQ(proposals.back(), Rect(c.asked, Size{100, 100}));
  }
  EXPECT_EQ(did, 3);
  // A shorter document pulls the position back on the next reflect.
  s.ScrollToPoint({200, 100});
  // The largest position is now 150 - 100 = 50 across and 120 - 100 = 20 down.
  doc.SetFrameSize(Size{150, 120});
  s.ReflectScrolledClipView();
  EXPECT_EQ(s.DocumentVisibleRect().origin, (Point{50, 20}));
}

TEST(ScrollViewTest, WheelScrollsAndDrawingFollowsTheScroll) {
  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, Size{100, 100});
  auto* s = static_cast<ScrollView*>(w->content_view().AddSubview(std::make_unique<ScrollView>(Rect(0, 0, 100, 100))));
  s->SetHasHorizontalScroller(false);
  s->SetHasVerticalScroller(false);
  View doc(Rect(0, 0, 100, 300));
  s->SetDocumentView(&doc);
  ScrollEvent e;
  e.location = {50, 50};
  e.delta_y = -40;  // towards the end
  w->DispatchScrollEvent(e);
  EXPECT_EQ(s->DocumentVisibleRect().origin, (Point{0, 40}));
  // Scrolling shifts the document's coordinates against the window, so the document point 40 down
  // now lies at the window's top.
  EXPECT_EQ(doc.ConvertToWindow(Point{0, 40}), (Point{0, 0}));
  EXPECT_EQ(doc.VisibleRect(), Rect(0, 40, 100, 100));
}

TEST(ScrollViewTest, DestroyedDocumentViewIsForgotten) {
  ScrollView s(Rect(0, 0, 100, 100));
  {
    View doc(Rect(0, 0, 400, 400));
    s.SetDocumentView(&doc);
    EXPECT_EQ(s.document_view(), &doc);
  }
  EXPECT_EQ(s.document_view(), nullptr);
  // With no document there is nothing to scroll over, so the position stays at the origin.
  s.ScrollToPoint({30, 30});
  EXPECT_EQ(s.DocumentVisibleRect().origin, (Point{0, 0}));
}

}  // namespace
}  // namespace platform::ui

#include "platform/ui/view_snapshot.h"

namespace platform::ui {
namespace {

// Fills its whole bounds in one colour, whatever area it is asked to redraw, so a pixel's colour
// tells which view painted it.
class Filled : public View {
 public:
  Filled(const gfx::Rect& frame, gfx::Color c) : View(frame), color(c) {}
  void Draw(gfx::Context& ctx, const gfx::Rect&) override {
    ctx.SetFillColor(color);
    ctx.FillRect(bounds());
  }
  gfx::Color color;
};

TEST(ViewSnapshotTest, ShowsTheViewAndItsSubviewsAtItsOwnOrigin) {
  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, Size{200, 200});
  auto* outer = w->content_view().AddSubview(std::make_unique<Filled>(Rect(50, 40, 100, 80), gfx::Color{1, 0, 0, 1}));
  outer->AddSubview(std::make_unique<Filled>(Rect(10, 20, 30, 30), gfx::Color{0, 0, 1, 1}));
  const gfx::Image img = SnapshotView(*outer);
  ASSERT_EQ(img.width(), 100);
  ASSERT_EQ(img.height(), 80);
  // The view lies at (50, 40) in its window, yet its own corner is pixel (0, 0). The blue subview
  // covers 10 to 40 across and 20 to 50 down, so (15, 25) falls inside it and the last pixel, (99,
  // 79), is red again.
  EXPECT_EQ(img.PixelAt(0, 0), (gfx::Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(15, 25), (gfx::Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(img.PixelAt(99, 79), (gfx::Image::Pixel{255, 0, 0, 255}));
  View empty;
  EXPECT_TRUE(SnapshotView(empty).empty());
}

}  // namespace
}  // namespace platform::ui

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/tooltip.h"

namespace platform::ui {
namespace {

TEST(TooltipTest, ShowsBelowTheLocationInsideTheWindowAndHidesCleanly) {
  gfx::FixedTextMeasurer fixed;
  gfx::TextMeasurer::SetCurrent(&fixed);
  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, Size{200, 100});
  View* owner = w->content_view().AddSubview(std::make_unique<View>(Rect(0, 0, 200, 100)));
  Tooltip::Show(*owner, "Page 2", Point{10, 10});  // 6 x 5.5 + 8 wide, 11 + 8 high
  ASSERT_EQ(Tooltip::TextFor(*owner), std::optional<std::string>("Page 2"));
  EXPECT_EQ(Tooltip::FrameFor(*owner), std::optional<Rect>(Rect(10, 30, 41, 19)));
  // Near the right and bottom edges it stays inside.
  Tooltip::Show(*owner, "Page 2", Point{190, 95});
  // Across, it slides left to 200 - 41 = 159. Down, it goes above the location instead: 72 + 19 =
  // 91 ends 4 short of 95, while sliding up to 81 would have covered the point.
  EXPECT_EQ(Tooltip::FrameFor(*owner), std::optional<Rect>(Rect(159, 72, 41, 19)));
  // Clicks go through it.
  EXPECT_EQ(w->content_view().HitTest(Point{170, 80}), owner);
  const size_t before = w->content_view().subviews().size();
  Tooltip::Hide(*owner);
  EXPECT_FALSE(Tooltip::TextFor(*owner));
  EXPECT_EQ(w->content_view().subviews().size(), before - 1);
  Tooltip::Hide(*owner);  // twice: nothing
  // This view is in no window, so there is nowhere to put a tooltip and the call leaves none.
  View loose;
  Tooltip::Show(loose, "x", Point{});
  EXPECT_FALSE(Tooltip::TextFor(loose));
  // A window that goes takes its tags.
  Tooltip::Show(*owner, "again", Point{});
  w.reset();
  // The current measurer is shared by the whole process and points at a local here, so it is unset
  // before that local is destroyed.
  gfx::TextMeasurer::SetCurrent(nullptr);
}

}  // namespace
}  // namespace platform::ui

#include "platform/ui/image_cursor.h"
#include "platform/ui/mouse_event.h"

namespace platform::ui {
namespace {

TEST(ImageCursorTest, ShownWhileTheMouseIsInItsRectangle) {
  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, Size{200, 100});
  View* v = w->content_view().AddSubview(std::make_unique<View>(Rect(50, 0, 150, 100)));
  ImageCursor finger{gfx::Image(16, 16), Point{3, 3}};
  // The rectangle is in the view's coordinates: 0 to 100 there is 50 to 150 across the window.
  ImageCursors::Set(*v, Rect(0, 0, 100, 100), finger);
  auto move = [&](double x, double y) {
    MouseEvent e;
    e.type = MouseEvent::Type::kMoved;
    e.location = {x, y};
    w->DispatchMouseEvent(e);
  };
  move(60, 50);  // (10, 50) in the view
  ASSERT_NE(ImageCursors::ShownIn(*w), nullptr);
  EXPECT_EQ(ImageCursors::ShownIn(*w)->hot_spot, (Point{3, 3}));
  EXPECT_EQ(ImageCursors::ShownIn(*w)->image.width(), 16);
  move(170, 50);  // in the view, outside the rectangle
  EXPECT_EQ(ImageCursors::ShownIn(*w), nullptr);
  EXPECT_EQ(w->cursor(), Cursor::kArrow);
  move(60, 50);
  ASSERT_NE(ImageCursors::ShownIn(*w), nullptr);
  ImageCursors::Clear(*v);
  // Another move is sent after the clear, so the cursor is looked up again before the check.
  move(61, 50);
  EXPECT_EQ(ImageCursors::ShownIn(*w), nullptr);
  EXPECT_EQ(ImageCursors::At(*v, Point{10, 50}), nullptr);
}

TEST(ScrollViewTest, ScrollerObjectsFollowTheScrollAndScrollTheView) {
  ScrollView sv(gfx::Rect(0, 0, 100, 100));
  View doc(gfx::Rect(0, 0, 400, 170));
  sv.SetDocumentView(&doc);
  sv.SetHasHorizontalScroller(false);
  EXPECT_EQ(sv.horizontal_scroller(), nullptr);  // none along that edge
  Scroller* v = sv.vertical_scroller();
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->IsHorizontal());
  // With no horizontal scroller the vertical one runs the full height of 100.
  EXPECT_EQ(v->frame(), gfx::Rect(85, 0, 15, 100));
  EXPECT_DOUBLE_EQ(v->knob_proportion(), 100.0 / 170);
  EXPECT_DOUBLE_EQ(v->value(), 0);
  sv.ScrollToPoint({0, 35});
  // The document can scroll by 170 - 100 = 70, so 35 is halfway, and a value of 1 below puts the
  // top at 70.
  EXPECT_DOUBLE_EQ(v->value(), 0.5);
  v->SetValue(1);
  v->SendAction();  // as a drag does
  EXPECT_EQ(sv.DocumentVisibleRect().y(), 70);
  auto mine = std::make_unique<Scroller>();
  Scroller* raw = mine.get();
  sv.SetVerticalScroller(std::move(mine));
  EXPECT_EQ(sv.vertical_scroller(), raw);
  // The replacement takes over the current position at once, without waiting for another scroll.
  EXPECT_DOUBLE_EQ(raw->value(), 1);
  EXPECT_EQ(raw->superview(), &sv);
}

}  // namespace
}  // namespace platform::ui
