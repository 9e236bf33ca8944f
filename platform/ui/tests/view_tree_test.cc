#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/view.h"
#include "platform/ui/view_tree_generation.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

using gfx::Point;
using gfx::Rect;

// A view that logs what happens to it.
class Probe : public View {
 public:
  Probe(std::string name, const Rect& frame, std::vector<std::string>* log)
      : View(frame), name_(std::move(name)), log_(log) {}

  bool accepts_focus = false;
  bool handles_mouse = true;
  bool handles_keys = false;
  bool logs_will_display = false;
  bool opaque = false;
  std::optional<Cursor> cursor;

  bool IsOpaque() const override { return opaque; }

  void WillDisplay() override {
    if (logs_will_display) log_->push_back("will " + name_);
  }

  void Draw(gfx::Context& ctx, const Rect&) override {
    log_->push_back("draw " + name_);
    ctx.FillRect(Rect(0, 0, 1, 1));
  }
  bool MouseDown(const MouseEvent& e) override {
    const Point p = ConvertFromWindow(e.location);
    log_->push_back("down " + name_ + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    return handles_mouse;
  }
  bool MouseDragged(const MouseEvent&) override {
    log_->push_back("drag " + name_);
    return true;
  }
  bool MouseUp(const MouseEvent&) override {
    log_->push_back("up " + name_);
    return true;
  }
  void MouseEntered(const MouseEvent& e) override {
    log_->push_back("enter " + name_ + " " + std::to_string(e.tracking_area));
  }
  void MouseExited(const MouseEvent& e) override {
    log_->push_back("exit " + name_ + " " + std::to_string(e.tracking_area));
  }
  void MouseMoved(const MouseEvent&) override { log_->push_back("move " + name_); }
  bool ScrollWheel(const ScrollEvent&) override {
    log_->push_back("wheel " + name_);
    return handles_mouse;
  }
  bool KeyDown(const KeyEvent& e) override {
    log_->push_back("key " + name_ + " " + e.text);
    return handles_keys;
  }
  bool AcceptsFirstResponder() const override { return accepts_focus; }
  std::optional<Cursor> CursorAt(Point) override { return cursor; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

MouseEvent Mouse(MouseEvent::Type t, double x, double y) {
  MouseEvent e;
  e.type = t;
  e.location = {x, y};
  return e;
}

class ViewTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {200, 100});
    // outer at (10,10) 100x80; inner at (20,30) inside it; sibling on the right.
    outer_ = Add(&window_->content_view(), "outer", Rect(10, 10, 100, 80));
    inner_ = Add(outer_, "inner", Rect(20, 30, 40, 20));
    right_ = Add(&window_->content_view(), "right", Rect(120, 10, 60, 60));
    window_->DisplayIfNeeded();
    log_.clear();
  }
  void TearDown() override {
    Menu::ResetForTesting();
    Clipboard::ResetForTesting();
  }
  Probe* Add(View* parent, std::string name, const Rect& frame) {
    return static_cast<Probe*>(parent->AddSubview(std::make_unique<Probe>(name, frame, &log_)));
  }

  std::vector<std::string> log_;
  std::unique_ptr<Window> window_;
  Probe* outer_;
  Probe* inner_;
  Probe* right_;
};

TEST_F(ViewTreeTest, HitTestingGoesThroughNestedFrames) {
  EXPECT_EQ(window_->content_view().HitTest({35, 45}), inner_);   // 10+20+5, 10+30+5
  EXPECT_EQ(window_->content_view().HitTest({29, 45}), outer_);   // left of inner
  EXPECT_EQ(window_->content_view().HitTest({130, 20}), right_);
  EXPECT_EQ(window_->content_view().HitTest({5, 5}), &window_->content_view());
  EXPECT_EQ(window_->content_view().HitTest({300, 5}), nullptr);

  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 35, 45));
  EXPECT_EQ(log_, std::vector<std::string>{"down inner 5,5"});

  // A bottom-left view: its own y runs up from its bottom edge.
  inner_->SetFlipped(false);
  log_.clear();
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 35, 45));
  EXPECT_EQ(log_, std::vector<std::string>{"down inner 5,15"});
  EXPECT_EQ(inner_->ConvertToWindow({0, 0}), (Point{30, 60}));
  // Scrolled bounds shift what is under a point.
  outer_->SetBoundsOrigin({0, 10});
  EXPECT_EQ(outer_->ConvertFromWindow({10, 10}), (Point{0, 10}));
}

TEST_F(ViewTreeTest, UnhandledEventsGoUpTheChainAndDragsFollowThePress) {
  inner_->handles_mouse = false;
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 35, 45));
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDragged, 150, 20));
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kUp, 150, 20));
  EXPECT_EQ(log_, (std::vector<std::string>{"down inner 5,5", "down outer 25,35", "drag outer",
                                            "up outer"}));
  log_.clear();
  ScrollEvent wheel;
  wheel.location = {35, 45};
  window_->DispatchScrollEvent(wheel);
  EXPECT_EQ(log_, (std::vector<std::string>{"wheel inner", "wheel outer"}));
}

TEST_F(ViewTreeTest, HiddenViewsNeitherDrawNorGetEvents) {
  outer_->SetHidden(true);
  EXPECT_TRUE(inner_->IsHiddenOrHasHiddenAncestor());
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 35, 45));
  EXPECT_EQ(log_, std::vector<std::string>{});  // the content view ignores it
  gfx::RecordingContext rec;
  window_->Draw(rec, Rect(0, 0, 200, 100));
  EXPECT_EQ(log_, std::vector<std::string>{"draw right"});

  outer_->SetHidden(false);
  log_.clear();
  window_->Draw(rec, Rect(0, 0, 200, 100));
  EXPECT_EQ(log_, (std::vector<std::string>{"draw outer", "draw inner", "draw right"}));
}

TEST_F(ViewTreeTest, InvalidationCollectsWindowRectsAndDrawsOnlyThere) {
  EXPECT_FALSE(window_->NeedsDisplay());
  inner_->SetNeedsDisplayInRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(window_->dirty_rect(), Rect(30, 40, 10, 10));
  right_->SetNeedsDisplay();
  EXPECT_EQ(window_->dirty_rect(), Rect(30, 10, 150, 60));
  window_->DisplayIfNeeded();
  EXPECT_FALSE(window_->NeedsDisplay());
  EXPECT_EQ(log_, (std::vector<std::string>{"draw outer", "draw inner", "draw right"}));

  log_.clear();
  inner_->SetNeedsDisplay();
  gfx::RecordingContext rec;
  window_->Draw(rec, window_->dirty_rect());
  EXPECT_EQ(log_, (std::vector<std::string>{"draw outer", "draw inner"}));
  // Each view draws in its own coordinates: inner's (0,0) is window (30,40).
  const auto fills = rec.OpsOfKind(gfx::RecordingContext::OpKind::kFillRect);
  ASSERT_EQ(fills.size(), 3u);  // background, outer, inner
  EXPECT_EQ(fills[2].transform.Apply(Point{0, 0}), (Point{30, 40}));

  // Hidden views and views outside a window invalidate nothing.
  outer_->SetHidden(true);
  window_->DisplayIfNeeded();
  inner_->SetNeedsDisplay();
  EXPECT_FALSE(window_->NeedsDisplay());
}

// A redraw of an area an opaque view covers whole starts at it: the views
// under it (its superviews, and those before it) are not drawn; those
// after it are. An area it does not cover whole, one it covers only on a
// part of a pixel, an area not of whole pixels, or a hidden opaque view
// draws everything as before.
TEST_F(ViewTreeTest, ARedrawInsideAnOpaqueViewStartsAtIt) {
  // top: after outer, over inner's right half (window 50..70 x 40..60).
  Probe* top = Add(&window_->content_view(), "top", Rect(50, 40, 30, 30));
  const struct {
    bool opaque, hidden;
    Rect frame;  // inner's, in outer (outer is at 10,10)
    Rect dirty;  // window
    std::vector<std::string> drawn;
  } cases[] = {
      {true, false, Rect(20, 30, 40, 20), Rect(31, 41, 10, 10), {"draw inner"}},
      {false, false, Rect(20, 30, 40, 20), Rect(31, 41, 10, 10), {"draw outer", "draw inner"}},
      {true, false, Rect(20, 30, 40, 20), Rect(25, 41, 10, 10), {"draw outer", "draw inner"}},
      {true, false, Rect(20, 30, 40, 20), Rect(45, 41, 10, 10), {"draw inner", "draw top"}},
      {true, true, Rect(20, 30, 40, 20), Rect(31, 41, 10, 10), {"draw outer"}},
      {true, false, Rect(20.5, 30, 40, 20), Rect(30, 41, 10, 10), {"draw outer", "draw inner"}},
      {true, false, Rect(20.5, 30, 40, 20), Rect(31, 41, 10, 10), {"draw inner"}},
      {true, false, Rect(20, 30, 40, 20), Rect(31.5, 41, 10, 10), {"draw outer", "draw inner"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opaque << c.hidden << " " << c.frame.x() << " " << c.dirty.x());
    inner_->opaque = c.opaque;
    inner_->SetHidden(c.hidden);
    inner_->SetFrame(c.frame);
    log_.clear();
    gfx::RecordingContext rec;
    window_->content_view().DisplayTree(rec, c.dirty);
    EXPECT_EQ(log_, c.drawn);
  }
  (void)top;
}

// What the redraw from an opaque view leaves is what drawing everything
// does.
TEST(OpaqueRedraw, LeavesThePixelsOfAWholeRedraw) {
  struct Fill : View {
    Fill(const Rect& frame, gfx::Color colour, bool opaque) : View(frame), colour(colour), opaque(opaque) {}
    void Draw(gfx::Context& ctx, const Rect&) override {
      ctx.SetFillColor(colour);
      ctx.FillRect(bounds());
    }
    bool IsOpaque() const override { return opaque; }
    gfx::Color colour;
    bool opaque;
  };
  View root(Rect(0, 0, 60, 40));
  View* under = root.AddSubview(std::make_unique<Fill>(Rect(0, 0, 60, 40), gfx::Color{0, 0, 1, 1}, false));
  View* cover = under->AddSubview(std::make_unique<Fill>(Rect(10, 5, 30, 20), gfx::Color{1, 0, 0, 1}, true));
  cover->AddSubview(std::make_unique<Fill>(Rect(5, 5, 10, 10), gfx::Color{0, 1, 0, 0.5}, false));
  gfx::BitmapContext whole(60, 40, gfx::BitmapContext::Origin::kTopLeft);
  root.DisplayTree(whole, Rect(0, 0, 60, 40));
  // The same bitmap, made transparent where the cover lies, redrawn there.
  gfx::BitmapContext part(60, 40, gfx::BitmapContext::Origin::kTopLeft);
  root.DisplayTree(part, Rect(0, 0, 60, 40));
  part.SetBlendMode(gfx::BlendMode::kCopy);
  part.SetFillColor(gfx::Color::Clear());
  part.FillRect(Rect(12, 7, 20, 15));
  part.SetBlendMode(gfx::BlendMode::kNormal);
  root.DisplayTree(part, Rect(12, 7, 20, 15));
  EXPECT_EQ(part.PremultipliedRgba(), whole.PremultipliedRgba());
}

// Before a window draws any part, each of its shown views is told, before
// any view draws; hidden ones are not.
TEST_F(ViewTreeTest, ShownViewsAreToldBeforeTheWindowDraws) {
  for (Probe* p : {outer_, inner_, right_}) p->logs_will_display = true;
  inner_->SetNeedsDisplay();
  window_->DisplayIfNeeded();
  EXPECT_EQ(log_, (std::vector<std::string>{"will outer", "will inner", "will right", "draw outer", "draw inner"}));

  log_.clear();
  outer_->SetHidden(true);
  right_->SetNeedsDisplay();
  window_->DisplayIfNeeded();
  EXPECT_EQ(log_, (std::vector<std::string>{"will right", "draw right"}));

  // Nothing to draw, nothing told.
  log_.clear();
  window_->DisplayIfNeeded();
  EXPECT_EQ(log_, std::vector<std::string>{});
}

// Held, the asks to draw wait: the last release draws what they covered,
// once; a release with nothing asked draws nothing.
TEST_F(ViewTreeTest, HeldDisplayDrawsOnceAtTheLastRelease) {
  window_->HoldDisplay();
  window_->HoldDisplay();
  inner_->SetNeedsDisplay();
  window_->DisplayIfNeeded();
  right_->SetNeedsDisplay();
  window_->DisplayIfNeeded();
  EXPECT_EQ(log_, std::vector<std::string>{});
  EXPECT_TRUE(window_->NeedsDisplay());
  window_->ReleaseDisplay();
  EXPECT_EQ(log_, std::vector<std::string>{});
  window_->ReleaseDisplay();
  EXPECT_FALSE(window_->NeedsDisplay());
  EXPECT_EQ(log_, (std::vector<std::string>{"draw outer", "draw inner", "draw right"}));

  log_.clear();
  window_->HoldDisplay();
  inner_->SetNeedsDisplay();
  window_->ReleaseDisplay();
  EXPECT_EQ(log_, std::vector<std::string>{});  // left for whoever draws next
  EXPECT_TRUE(window_->NeedsDisplay());
  window_->ReleaseDisplay();  // an extra release holds nothing back later
  window_->DisplayIfNeeded();
  EXPECT_EQ(log_, (std::vector<std::string>{"draw outer", "draw inner"}));
}

// A view of one colour, which can change.
class Swatch : public View {
 public:
  explicit Swatch(const Rect& frame) : View(frame) {}
  gfx::Color colour = gfx::Color::FromRgba8(255, 0, 0);
  void Draw(gfx::Context& ctx, const Rect&) override {
    ctx.SetFillColor(colour);
    ctx.FillRect(bounds());
  }
};

// A redraw asked for a rectangle with fractional edges covers the whole
// pixels it touches: no row is left half old, half new (a grey seam across
// a picture that only a later full redraw takes away).
TEST(WindowRedraw, AFractionalRectRedrawsWholePixels) {
  auto window = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {40, 40});
  auto owned = std::make_unique<Swatch>(Rect(0, 0, 40, 40));
  Swatch* swatch = owned.get();
  window->content_view().AddSubview(std::move(owned));
  ASSERT_EQ(window->Snapshot().PixelAt(5, 5).r, 255);
  swatch->colour = gfx::Color::FromRgba8(0, 0, 255);
  swatch->SetNeedsDisplayInRect(Rect(0, 10.5, 40, 10.25));
  const gfx::Image after = window->Snapshot();
  for (int x : {0, 20, 39}) {
    SCOPED_TRACE(x);
    for (int y : {10, 20}) {
      EXPECT_EQ(after.PixelAt(x, y).b, 255) << y;
      EXPECT_EQ(after.PixelAt(x, y).r, 0) << y;
    }
    for (int y : {9, 21}) EXPECT_EQ(after.PixelAt(x, y).r, 255) << y;
  }
}

TEST_F(ViewTreeTest, FocusAndKeyRouting) {
  inner_->accepts_focus = true;
  right_->accepts_focus = true;
  KeyEvent a = KeyEvent::Character("a");
  window_->DispatchKeyEvent(a);  // no focus: nobody but the content view
  EXPECT_TRUE(log_.empty());

  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 35, 45));
  EXPECT_EQ(window_->first_responder(), inner_);
  log_.clear();
  window_->DispatchKeyEvent(a);
  EXPECT_EQ(log_, (std::vector<std::string>{"key inner a", "key outer a"}));

  // Tab nobody handles moves the focus along the key views, Shift+Tab back.
  window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kTab));
  EXPECT_EQ(window_->first_responder(), right_);
  window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kTab));
  EXPECT_EQ(window_->first_responder(), inner_);
  window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kTab, kShift));
  EXPECT_EQ(window_->first_responder(), right_);

  // A view that does not accept, or is hidden, cannot take it; hiding or
  // removing the focused view clears it.
  EXPECT_FALSE(window_->MakeFirstResponder(outer_));
  right_->SetHidden(true);
  EXPECT_EQ(window_->first_responder(), nullptr);
  EXPECT_FALSE(window_->MakeFirstResponder(right_));
  EXPECT_TRUE(window_->MakeFirstResponder(inner_));
  std::unique_ptr<View> gone = inner_->RemoveFromSuperview();
  EXPECT_EQ(window_->first_responder(), nullptr);
}

TEST_F(ViewTreeTest, TrackingAreasReportCrossingsAndSetCursors) {
  const int link = inner_->AddTrackingArea(Rect(0, 0, 20, 20), TrackingArea::kEnteredAndExited,
                                           Cursor::kPointingHand);
  const int text = outer_->AddTrackingArea(Rect(0, 0, 100, 80),
                                           TrackingArea::kEnteredAndExited | TrackingArea::kMouseMoved,
                                           Cursor::kIBeam);
  auto move = [&](double x, double y) {
    window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kMoved, x, y));
  };
  move(15, 15);
  EXPECT_EQ(log_, (std::vector<std::string>{"enter outer " + std::to_string(text), "move outer"}));
  EXPECT_EQ(window_->cursor(), Cursor::kIBeam);
  log_.clear();
  move(35, 45);  // into inner's area, which lies on top
  EXPECT_EQ(log_, (std::vector<std::string>{"enter inner " + std::to_string(link), "move outer"}));
  EXPECT_EQ(window_->cursor(), Cursor::kPointingHand);
  log_.clear();
  move(150, 20);
  EXPECT_EQ(log_, (std::vector<std::string>{"exit outer " + std::to_string(text),
                                            "exit inner " + std::to_string(link)}));
  EXPECT_EQ(window_->cursor(), Cursor::kArrow);

  // A view's own answer wins over its areas.
  right_->cursor = Cursor::kIBeam;
  move(151, 20);
  EXPECT_EQ(window_->cursor(), Cursor::kIBeam);

  // Hidden views' areas do not count.
  log_.clear();
  move(35, 45);
  inner_->SetHidden(true);
  log_.clear();
  move(36, 45);
  EXPECT_EQ(log_, (std::vector<std::string>{"exit inner " + std::to_string(link), "move outer"}));
  EXPECT_EQ(window_->cursor(), Cursor::kIBeam);
  // Leaving the window exits everything.
  log_.clear();
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kExited, -1, -1));
  EXPECT_EQ(log_, (std::vector<std::string>{"exit outer " + std::to_string(text)}));
}

TEST_F(ViewTreeTest, OwnershipBorrowedAndOwnedSubviews) {
  auto borrowed = std::make_unique<Probe>("b", Rect(0, 0, 5, 5), &log_);
  outer_->AddSubview(borrowed.get());
  EXPECT_EQ(borrowed->window(), window_.get());
  EXPECT_EQ(outer_->subviews().size(), 2u);
  borrowed.reset();  // the maker deletes it: it leaves the tree
  EXPECT_EQ(outer_->subviews().size(), 1u);

  auto keep = std::make_unique<Probe>("k", Rect(0, 0, 5, 5), &log_);
  inner_->AddSubview(keep.get());
  window_.reset();  // destroys the owned views; the borrowed one is let go
  EXPECT_EQ(keep->superview(), nullptr);
  EXPECT_EQ(keep->window(), nullptr);
  outer_ = inner_ = right_ = nullptr;
}

// Whoever caches a search of a tree is told by the count when any tree
// gained, lost or reordered subviews, and only then.
TEST(ViewTreeGeneration, MovesWithEveryChangeOfSubviewsAndOnlyThen) {
  View root(Rect(0, 0, 50, 50));
  auto* a = root.AddSubview(std::make_unique<View>(Rect(0, 0, 10, 10)));
  auto* b = root.AddSubview(std::make_unique<View>(Rect(10, 0, 10, 10)));
  View loose(Rect(0, 0, 5, 5));
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
  };
  const Step steps[] = {
      {"add borrowed", [&] { a->AddSubview(&loose); }, true},
      {"move to another parent", [&] { b->AddSubview(&loose); }, true},
      {"add below others", [&] { root.AddSubviewBelowOthers(&loose); }, true},
      {"remove", [&] { (void)loose.RemoveFromSuperview(); }, true},
      {"remove when not in a tree", [&] { (void)loose.RemoveFromSuperview(); }, false},
      {"sort", [&] { root.SortSubviews([](const View* x, const View* y) { return x->frame().origin.x > y->frame().origin.x; }); }, true},
      {"add owned", [&] { a->AddSubview(std::make_unique<View>(Rect(0, 0, 2, 2))); }, true},
      {"destroy a subview", [&] { delete a->subviews().front(); }, true},
      {"destroy a view with subviews only", [&] {
         auto lone = std::make_unique<View>(Rect(0, 0, 2, 2));
         View child(Rect(0, 0, 1, 1));
         lone->AddSubview(&child);
         const uint64_t before = ViewTreeGeneration();
         lone.reset();
         EXPECT_NE(ViewTreeGeneration(), before);
       }, true},
      {"a cycle refused", [&] { a->AddSubview(&root); }, false},
      {"frame, hidden, redraw", [&] {
         b->SetFrame(Rect(20, 0, 10, 10));
         b->SetHidden(true);
         b->SetHidden(false);
         root.SetNeedsDisplay();
       }, false},
  };
  for (const Step& step : steps) {
    const uint64_t before = ViewTreeGeneration();
    step.run();
    EXPECT_EQ(ViewTreeGeneration() != before, step.changes) << step.what;
  }
}

TEST_F(ViewTreeTest, ASubviewAddedBelowOthersDrawsFirstAndIsHitLast) {
  auto under = std::make_unique<Probe>("under", outer_->bounds(), &log_);
  outer_->AddSubviewBelowOthers(under.get());
  ASSERT_FALSE(outer_->subviews().empty());
  EXPECT_EQ(outer_->subviews().front(), under.get());
  EXPECT_EQ(under->window(), window_.get());
  // Moving it again keeps one entry.
  const size_t count = outer_->subviews().size();
  outer_->AddSubviewBelowOthers(under.get());
  EXPECT_EQ(outer_->subviews().size(), count);
  EXPECT_EQ(outer_->subviews().front(), under.get());
}

// Logs the hooks a view gets about its window, hidden state and resizes.
class HookProbe : public View {
 public:
  HookProbe(const Rect& frame, std::vector<std::string>* log) : View(frame), log_(log) {}
  void WindowWillChange(Window* w) override { log_->push_back(w ? "will-move window" : "will-move none"); }
  void WindowChanged() override { log_->push_back(window() ? "moved window" : "moved none"); }
  void HiddenWillChange(bool hidden) override {
    log_->push_back(std::string("will-hide ") + (hidden ? "1" : "0") + (IsHidden() ? " was1" : " was0"));
  }
  void HiddenChanged() override { log_->push_back(std::string("hidden ") + (IsHidden() ? "1" : "0")); }
  void LiveResizeWillStart() override {
    log_->push_back(std::string("resize-start ") + (InLiveResize() ? "in" : "out"));
  }
  void LiveResizeDidEnd() override {
    log_->push_back(std::string("resize-end ") + (InLiveResize() ? "in" : "out"));
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(ViewTreeTest, HooksForWindowMovesHiddenStateAndLiveResizes) {
  HookProbe probe(Rect(0, 0, 10, 10), &log_);
  outer_->AddSubview(&probe);
  probe.SetHidden(true);
  probe.SetHidden(true);  // no change, no hooks
  probe.SetHidden(false);
  window_->BeginLiveResize();
  window_->BeginLiveResize();
  window_->EndLiveResize();
  (void)probe.RemoveFromSuperview();
  const std::vector<std::string> expected = {
      "will-move window", "moved window", "will-hide 1 was0", "hidden 1",
      "will-hide 0 was1", "hidden 0",     "resize-start in",  "resize-end out",
      "will-move none",   "moved none",
  };
  std::vector<std::string> hooks;
  for (const std::string& line : log_)
    if (line.find(' ') != std::string::npos && line.rfind("draw", 0) != 0) hooks.push_back(line);
  EXPECT_EQ(hooks, expected);

  EXPECT_TRUE(window_->IsOpaque());
  EXPECT_EQ(window_->alpha_value(), 1);
  window_->SetOpaque(false);
  window_->SetAlphaValue(0.5);
  EXPECT_FALSE(window_->IsOpaque());
  EXPECT_EQ(window_->alpha_value(), 0.5);
}

// Handlers may take views out of the tree, their own included.
class SelfRemover : public View {
 public:
  SelfRemover(const Rect& frame, std::unique_ptr<View>* holder) : View(frame), holder_(holder) {}
  bool MouseDown(const MouseEvent&) override {
    *holder_ = RemoveFromSuperview();
    return false;  // and the chain above it is not walked any more
  }
  void MouseEntered(const MouseEvent&) override { *holder_ = RemoveFromSuperview(); }

 private:
  std::unique_ptr<View>* holder_;
};

TEST_F(ViewTreeTest, ViewsLeavingTheTreeInsideTheirHandlers) {
  std::unique_ptr<View> removed;
  View* gone = inner_->AddSubview(std::make_unique<SelfRemover>(Rect(0, 0, 10, 10), &removed));
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 32, 42));
  ASSERT_EQ(removed.get(), gone);
  EXPECT_EQ(gone->window(), nullptr);
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDragged, 33, 43));
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kUp, 33, 43));
  EXPECT_EQ(log_, std::vector<std::string>{});

  std::unique_ptr<View> left;
  View* leaver = right_->AddSubview(std::make_unique<SelfRemover>(Rect(0, 0, 10, 10), &left));
  leaver->AddTrackingArea(Rect(0, 0, 10, 10), TrackingArea::kEnteredAndExited);
  right_->AddTrackingArea(Rect(0, 0, 60, 60), TrackingArea::kEnteredAndExited);
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kMoved, 125, 15));
  ASSERT_EQ(left.get(), leaver);
  left.reset();
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kMoved, 170, 65));
  EXPECT_EQ(log_, (std::vector<std::string>{"enter right 1"}));
}

TEST_F(ViewTreeTest, AutoresizingFollowsTheSuperview) {
  auto* fill = window_->content_view().AddSubview(std::make_unique<View>(Rect(5, 5, 190, 90)));
  fill->SetAutoresizingMask(View::kFillSuperview);
  right_->SetAutoresizingMask(View::kMinXMargin);
  window_->SetSize({300, 150});
  EXPECT_EQ(fill->frame(), Rect(5, 5, 290, 140));
  EXPECT_EQ(right_->frame(), Rect(220, 10, 60, 60));
  EXPECT_EQ(outer_->frame(), Rect(10, 10, 100, 80));
}

TEST_F(ViewTreeTest, PopUpMenuAndClipboard) {
  Menu menu;
  menu.AddItem("Copy");
  menu.AddSeparator();
  menu.AddItem("Select All");
  menu.SetItemEnabled(0, false);
  EXPECT_EQ(menu.PopUp(window_.get(), {10, 10}), -1);  // no user: dismissed
  Point seen;
  Menu::SetPopUpHandlerForTesting([&](const Menu& m, Point at) {
    seen = at;
    return m.IsItemEnabled(0) ? 0 : 2;
  });
  EXPECT_EQ(menu.PopUp(window_.get(), {10, 12}), 2);
  EXPECT_EQ(seen, (Point{10, 12}));
  Menu::SetPopUpHandlerForTesting([](const Menu&, Point) { return 0; });
  EXPECT_EQ(menu.PopUp(window_.get(), {10, 12}), -1);  // disabled items cannot be chosen

  Clipboard& cb = Clipboard::Get();
  EXPECT_FALSE(cb.HasText());
  cb.SetText("hello");
  EXPECT_EQ(cb.Text(), "hello");
  const uint64_t n = cb.change_count();
  cb.Clear();
  EXPECT_FALSE(cb.Text());
  EXPECT_GT(cb.change_count(), n);
}

}  // namespace
}  // namespace platform::ui
