/*
 * Tests the two tool box views, which stack collapsible panels that can also float in windows of
 * their own, through one fixture template. Calls and mouse events go in at the box, a panel or a
 * window; the tests then read panel heights, the event codes sent to a sink and the heights asked
 * of a fake window host. Work mode 0 shares out the height of the box, while work mode 1 asks the
 * host to resize and takes from other panels what the host cannot give. Heights in the tables are
 * totals that include the title and drag bars. Adding a panel lays out the box again, so many
 * tests hold panels at a maximum while adding them and lift it afterwards.
 */
#include "widgetkit/cukyr_tools_box_view.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "widgetkit/cukyr_tb_float_window.h"
#include "widgetkit/cukyr_tb_item_container.h"
#include "widgetkit/cukyr_tb_title_bar.h"

namespace {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::MouseEvent;
using widgetkit::ToolsBoxItemBase;

// The window holding the box: grows as asked up to max.
class FakeHost : public widgetkit::ToolboxWindowHost {
 public:
  // Just records the height and gives the preset answer. Nothing is resized, so a box keeps its
  // size even after a yes, and tests judge the request and not its effect.
  bool NeedSizeChangeForToolboxView(int32_t h) override {
    asked.push_back(h);
    return answer;
  }
  int32_t ToolboxViewMaxSize() override { return max; }
  int32_t MaxSizeCanIncreaseAtCurrentPosition() override { return can_grow; }
  std::vector<int32_t> asked;
  // By default the window has ample room for requests but none for drags, since the two limits are
  // asked for separately. Tests lower or raise them one at a time.
  int32_t max = 10000;
  int32_t can_grow = 0;
  bool answer = true;
};

// Keeps the event codes in order and drops the other arguments, for both kinds of box. In the
// tests below an added panel gives 0, a removal 1, a collapse 3, an expand 5, floating out 6, and
// docking back 0 and then 7.
struct Sink : CUKYRToolBoxEventSink, CUToolBoxEventSink {
  void OnToolBoxEvent(int32_t code, int32_t, int32_t, CUKYRToolsBoxViewItemContainer*) override { codes.push_back(code); }
  void OnToolBoxEvent(int32_t code, int32_t, int32_t, CUToolsBoxViewItemContainer*) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

// Shared by both box types. The window's content view owns the box, so box_ is valid only while
// window_ lives, and host_ and sink_ are members so that they outlive both.
template <typename Box, typename Item>
class ToolsBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock goes in before any view exists, so that timers started by the views run on
    // it.
    platform::RunLoop::Current().SetClock(&clock_);
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {400, 600});
    window_->SetScreenFrame(Rect(100, 100, 400, 600));  // top-left screen coordinates
    box_ = static_cast<Box*>(window_->content_view().AddSubview(std::make_unique<Box>(Rect(0, 0, 390, 300))));
    box_->SetWindowHost(&host_);
    box_->setEventSink(&sink_);
    box_->setCanFloat(true);
  }
  void TearDown() override {
    // The order matters: the window and its views go first, then the work they left in the run
    // loop is run, and only then is the clock removed, before the member it points to dies.
    window_.reset();
    platform::RunLoop::Current().RunUntilIdle();
    platform::RunLoop::Current().SetClock(nullptr);
  }
  // Height that the bars add to a canvas: 18 + 1 for the classic panel, 24 + 1 for the other one.
  int32_t Extra() const { return std::is_same_v<Item, CUToolsBoxViewItemContainer> ? 19 : 25; }
  // An item total high, with total limits (0: none).
  std::shared_ptr<Item> MakeItem(int32_t total, int32_t min = 0, int32_t max = 0, int32_t privilege = 0) {
    // The constructor takes the canvas size and adds the bars itself, so they are subtracted here.
    // A total of 150 gives a canvas of 125 and a panel of 150 again; the limits are converted the
    // same way.
    auto item = std::make_shared<Item>(Rect(0, 0, 390, total - Extra()));
    if (min) item->SetMinSize(Size{0, double(min - Extra())});
    if (max) item->SetMaxSize(Size{0, double(max - Extra())});
    item->SetPrivilege(privilege);
    return item;
  }
  // Adds items keeping their heights (a maximum of their own meanwhile).
  void AddKeeping(const std::vector<std::shared_ptr<Item>>& items, const std::vector<int32_t>& max_after) {
    // Each panel is held at its present height while it is added, because the layout that follows
    // would otherwise give the free height to a panel without a maximum. A panel that had no
    // maximum loses the temporary one again.
    for (auto& i : items) {
      const int32_t keep = i->maxSizeNeeded();
      i->SetMaxSize(Size{0, i->bounds().height() - Extra()});
      box_->AddItem(i, 2);
      if (keep == 0) i->SetMaxSize(Size{0, 0});
    }
    // An entry of 0 lifts the maximum, a negative one leaves it, and any other is a total, so 100
    // sets a canvas maximum of 75 on a panel with 25 of bars. Panels beyond the end of the list
    // keep what they have.
    for (size_t k = 0; k < max_after.size(); ++k)
      if (max_after[k] >= 0) items[k]->SetMaxSize(Size{0, max_after[k] ? double(max_after[k] - Extra()) : 0.0});
  }
  // The point is in the coordinates of the window that gets the event, with y running down from
  // the top. Pass a float window to press inside it; by default the event goes to the box's
  // window.
  void Mouse(MouseEvent::Type type, Point at, platform::ui::Window* w = nullptr) {
    MouseEvent e;
    e.type = type;
    e.location = at;
    (w ? w : window_.get())->DispatchMouseEvent(e);
  }
  // Total height with the bars, so a collapsed panel reads 24 or 18 and not 0.
  static int32_t H(const ToolsBoxItemBase& i) { return int32_t(i.bounds().height()); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
  Box* box_ = nullptr;
  FakeHost host_;
  Sink sink_;
};

using KYRTest = ToolsBoxTest<CUKYRToolsBoxView, CUKYRToolsBoxViewItemContainer>;
using ClassicTest = ToolsBoxTest<CUToolsBoxView, CUToolsBoxViewItemContainer>;

TEST_F(KYRTest, NewItemFramesAndLimits) {
  auto item = std::make_shared<CUKYRToolsBoxViewItemContainer>(Rect(30, 40, 200, 100));
  // The origin passed in is dropped and the height grows by the bars: 100 + 24 + 1 = 125. Inside
  // the panel y runs up, so the drag bar lies at the bottom, the canvas above it and the title bar
  // on top.
  EXPECT_EQ(item->frame(), Rect(0, 0, 200, 125));
  EXPECT_EQ(item->GetCanvasView()->frame(), Rect(0, 1, 200, 100));
  EXPECT_EQ(item->title_bar()->frame(), Rect(0, 101, 200, 24));
  EXPECT_EQ(item->drag_bar()->frame(), Rect(0, 0, 200, 1));
  // The bars alone need 25, so that is the smallest minimum even when 0 is set. A maximum of 0
  // means that there is none.
  EXPECT_EQ(item->minSizeNeeded(), 25);
  EXPECT_EQ(item->maxSizeNeeded(), 0);
  item->SetMinSize(Size{0, 0});
  EXPECT_EQ(item->minSizeNeeded(), 25);
  item->setFrame(Rect(0, 0, 200, 23));  // lower than the title bar: ignored
  EXPECT_EQ(item->frame().height(), 125);
  item->collapseSelf();
  EXPECT_EQ(item->frame().height(), 24);
  // A collapsed panel does not take on a new height; it stays at 24 until it is expanded.
  item->setFrame(Rect(0, 0, 200, 80));
  EXPECT_EQ(item->frame().height(), 24);
}

TEST_F(ClassicTest, ClassicHeightsAre18And19) {
  auto item = std::make_shared<CUToolsBoxViewItemContainer>(Rect(0, 0, 200, 100));
  EXPECT_EQ(item->frame().height(), 119);
  EXPECT_EQ(item->title_bar()->frame(), Rect(0, 101, 200, 18));
  EXPECT_EQ(item->minSizeNeeded(), 19);
  item->SetMaxSize(Size{0, 50});
  // Limits are given for the canvas and reported with the bars: 50 + 19 = 69 here, and 30 + 19 =
  // 49 for the minimum below.
  EXPECT_EQ(item->maxSizeNeeded(), 69);
  item->SetMinSize(Size{0, 30});
  EXPECT_EQ(item->minSizeNeeded(), 49);
  item->collapseSelf();
  EXPECT_EQ(item->frame().height(), 18);
  item->setFrame(Rect(0, 0, 200, 17));
  EXPECT_EQ(item->frame().height(), 18);
  auto* bar = static_cast<CUTBTitleBar*>(item->title_bar());
  EXPECT_EQ(bar->disCloseButton()->frame(), Rect(5, 5, 9, 9));
  EXPECT_EQ(bar->titleControl()->frame(), Rect(38, 4, 160, 12));
}

TEST_F(KYRTest, PrivilegeOrderKeepsEqualOnesInArrivalOrder) {
  box_->SetFrameSize(Size{390, 1000});
  std::vector<std::shared_ptr<CUKYRToolsBoxViewItemContainer>> items;
  // The maximum equals the height, so the layout cannot stretch a panel in the 1000-point box, and
  // the last of the four starts at exactly 3 x 100 = 300.
  for (int p : {5, 1, 5, 3}) items.push_back(MakeItem(100, 0, 100, p));
  for (auto& i : items) box_->AddItem(i, 0);
  ASSERT_EQ(box_->GetItemCount(), 4);
  const auto& list = box_->items();
  EXPECT_EQ(list[0].get(), items[1].get());
  EXPECT_EQ(list[1].get(), items[3].get());
  EXPECT_EQ(list[2].get(), items[0].get());
  EXPECT_EQ(list[3].get(), items[2].get());
  EXPECT_EQ(items[2]->frame().y(), 300);
  box_->AddItem(items[0], 0);  // already docked: not twice
  EXPECT_EQ(box_->GetItemCount(), 4);
  // Four events for five calls: adding a panel that is already docked reports nothing.
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{0, 0, 0, 0}));
  auto stranger = MakeItem(100);
  // Removing a panel the box does not hold still sends event 1, though the count stays at 4. A
  // sink must not count panels by these events alone.
  box_->RemoveItem(stranger.get());
  EXPECT_EQ(sink_.codes.back(), 1);
  EXPECT_EQ(box_->GetItemCount(), 4);
}

// Relayout: box height, items (total, min, max), work mode -> heights.
struct RelayoutCase {
  const char* name;
  int32_t box;
  std::vector<std::array<int32_t, 3>> items;
  int32_t mode;
  std::vector<int32_t> heights;
  std::vector<int32_t> ys;
};

// In the third case 100 points are free: the first panel takes 20 to reach its maximum of 120, the
// second has none and takes the other 80, and the third stays at 100. In a shortage panels shrink
// to their minimums and no further, so two of 140 in a box of 200 run 80 points past its end. In
// work mode 1 heights are kept even where there is spare height to take.
TEST_F(KYRTest, RelayoutTable) {
  const std::vector<RelayoutCase> cases = {
      {"no maximum takes all", 300, {{100, 0, 0}}, 0, {300}, {0}},
      {"maximum leaves the rest", 300, {{100, 0, 150}}, 0, {150}, {0}},
      {"first without maximum takes the rest", 400, {{100, 0, 120}, {100, 0, 0}, {100, 0, 0}}, 0, {120, 180, 100},
       {0, 120, 300}},
      {"shortage down to minimums", 200, {{150, 100, 0}, {150, 100, 0}}, 0, {100, 100}, {0, 100}},
      {"shortage overflows", 200, {{150, 140, 0}, {150, 140, 0}}, 0, {140, 140}, {0, 140}},
      {"toolbar keeps every height", 200, {{150, 100, 0}, {150, 100, 0}}, 1, {150, 150}, {0, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At 2000 high the box has room for every panel while they are added; the shortage or surplus
    // of the case begins with the later size change.
    CUKYRToolsBoxView box(Rect(0, 0, 390, 2000));
    window_->content_view().AddSubview(&box);
    box.SetWindowHost(&host_);
    box.setWorkMode(c.mode);
    std::vector<std::shared_ptr<CUKYRToolsBoxViewItemContainer>> items;
    for (const auto& [total, min, max] : c.items) {
      // The total is passed as the maximum as well, to pin the height during the add. The real
      // maximum of the case is set in the loop below.
      items.push_back(MakeItem(total, min, total));
      box.AddItem(items.back(), 0);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const int32_t max = c.items[i][2];
      items[i]->SetMaxSize(Size{0, max ? double(max - 25) : 0.0});
    }
    box.SetFrameSize(Size{390, double(c.box)});  // relayouts
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(H(*items[i]), c.heights[i]) << i;
      EXPECT_EQ(items[i]->frame().y(), c.ys[i]) << i;
    }
    // The box was added to the window by address and lives on the stack, so it is emptied before
    // it goes out of scope.
    box.cleanUp();
  }
}

// Panel-mode negotiation over A (asking), B, C of fixed heights, free 0.
struct NegotiationCase {
  const char* name;
  int32_t n;
  int32_t mode;
  int32_t answer;
  std::vector<int32_t> heights;   // B, C afterwards
  std::vector<bool> expanded;     // B, C afterwards
};

// B can give 110 - 90 = 20 and C 90 - 80 = 10. For 50 points both spares come to 30, so mode 2
// also collapses C, which frees 80 - 24 = 56 more. Mode 1 may not collapse and answers with the 30
// it found. For 10 points C, the lowest, is enough and B is left alone.
TEST_F(KYRTest, PanelRequestTable) {
  const std::vector<NegotiationCase> cases = {
      {"shrink both, collapse the lower", 50, 2, 50, {90, 24}, {true, false}},
      {"no collapsing in mode 1", 50, 1, 30, {90, 80}, {true, true}},
      {"lower alone is enough", 10, 2, 10, {110, 80}, {true, true}},
      {"nothing asked", 0, 2, 0, {110, 90}, {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUKYRToolsBoxView box(Rect(0, 0, 390, 300));
    window_->content_view().AddSubview(&box);
    auto a = MakeItem(100, 0, 100), b = MakeItem(110, 90, 110), cc = MakeItem(90, 80, 90);
    for (auto& i : {a, b, cc}) box.AddItem(i, 0);
    // The heights add up to 300, so the box is full, and lifting the maximums changes nothing yet.
    for (auto& i : {a, b, cc}) i->SetMaxSize(Size{0, 0});
    EXPECT_EQ(box.viewRequestSpaceIncrease(a.get(), c.n, c.mode), c.answer);
    EXPECT_EQ(H(*b), c.heights[0]);
    EXPECT_EQ(H(*cc), c.heights[1]);
    EXPECT_EQ(b->IsExpanded(), c.expanded[0]);
    EXPECT_EQ(cc->IsExpanded(), c.expanded[1]);
    // The request only makes room. Growing the asking panel is left to the caller.
    EXPECT_EQ(H(*a), 100);
    box.cleanUp();
  }
}

TEST_F(KYRTest, FreeSpaceAnswersAtOnce) {
  auto a = MakeItem(100, 0, 100), b = MakeItem(160, 100, 160);
  AddKeeping({a, b}, {});
  box_->SetFrameSize(Size{390, 300});
  EXPECT_EQ(box_->GetViewTotalHeight(), 260);
  // 300 - 260 leaves 40 free, which covers 30, so no other panel is touched.
  EXPECT_EQ(box_->viewRequestSpaceIncrease(a.get(), 30, 2), 30);
  EXPECT_EQ(H(*b), 160);
  // An expand whose need equals one candidate's spare: only it shrinks.
  EXPECT_TRUE(box_->viewNeedIncreaseSizeForExpand(a.get(), 100));
  EXPECT_EQ(H(*b), 100);
  EXPECT_TRUE(b->IsExpanded());
}

TEST_F(KYRTest, TheFocusedItemIsShrunkAndCollapsedLast) {
  box_->SetFrameSize(Size{390, 300});
  auto a = MakeItem(100, 0, 100), b = MakeItem(100, 50, 100), c = MakeItem(100, 50, 100);
  AddKeeping({a, b, c}, {});
  auto* field = new platform::ui::TextField(Rect(0, 0, 50, 20));
  // The canvas takes ownership; the raw pointer is kept for setting the focus. The focus is in a
  // child of the canvas, and the panel around it counts as focused.
  c->GetCanvasView()->AddSubview(std::unique_ptr<platform::ui::View>(field));
  ASSERT_TRUE(window_->MakeFirstResponder(field));
  EXPECT_TRUE(box_->IsKeyFocused(c.get()));
  EXPECT_FALSE(box_->IsKeyFocused(b.get()));
  // C is lowest but focused: B gives first.
  EXPECT_TRUE(box_->viewNeedIncreaseSizeForExpand(a.get(), 40));
  EXPECT_EQ(H(*b), 60);
  EXPECT_EQ(H(*c), 100);
  // Free 40 now; 61 more than both spares: B collapses, C only shrinks.
  EXPECT_TRUE(box_->viewNeedIncreaseSizeForExpand(a.get(), 101));
  EXPECT_FALSE(b->IsExpanded());
  EXPECT_TRUE(c->IsExpanded());
  EXPECT_EQ(H(*c), 50);
  std::vector<ToolsBoxItemBase*> list{a.get(), b.get(), c.get()};
  box_->SortSearchArray(&list);
  // The focused panel moves to the front and the others keep their order. Seen from the back this
  // is the order in which panels give way, B before C.
  EXPECT_EQ(list, (std::vector<ToolsBoxItemBase*>{c.get(), a.get(), b.get()}));
}

TEST_F(KYRTest, ToolbarNegotiationTable) {
  box_->setWorkMode(1);
  box_->SetFrameSize(Size{390, 200});
  auto a = MakeItem(100, 50, 100), b = MakeItem(100, 50, 100);
  AddKeeping({a, b}, {0, 0});
  // Adding panels in this mode may have asked the window for heights already, so the record is
  // cleared before the first check.
  host_.asked.clear();
  // The window can grow: nothing changes, its answer is the answer.
  host_.max = 500;
  host_.answer = false;
  EXPECT_FALSE(box_->viewNeedIncreaseSizeForExpand(a.get(), 60));
  // 200 in use plus 60 wanted makes 260, below the maximum of 500, so the window alone decides and
  // a no from it leaves the panels as they were.
  EXPECT_EQ(host_.asked, (std::vector<int32_t>{260}));
  EXPECT_EQ(H(*a), 100);
  EXPECT_EQ(H(*b), 100);
  host_.answer = true;
  // Beyond the maximum the rest comes from the others.
  host_.max = 220;
  host_.asked.clear();
  EXPECT_TRUE(box_->viewRequestSpaceIncreaseImpl_ToolbarMode(a.get(), 60));
  // 260 wanted against a maximum of 220 leaves 40 for B to give, 100 - 40 = 60, and the window is
  // asked for no more than its maximum.
  EXPECT_EQ(H(*b), 60);
  EXPECT_EQ(host_.asked, (std::vector<int32_t>{220}));
  // A collapse gives its points back to the window.
  host_.asked.clear();
  EXPECT_TRUE(b->collapse());
  // A at 100 and B collapsed to 24 make 124. B is already counted at its new height when the
  // window is asked.
  EXPECT_EQ(host_.asked, (std::vector<int32_t>{124}));
  // Drag growth is cut to what the window can still grow.
  host_.can_grow = 15;
  host_.asked.clear();
  EXPECT_EQ(box_->viewNeedIncreaseSizeForDrag(a.get(), 40), 15);
  // A granted drag also sets the height of the panel, 100 + 15, where the request above left A at
  // its old height.
  EXPECT_EQ(H(*a), 115);
  host_.can_grow = 0;
  EXPECT_EQ(box_->viewNeedIncreaseSizeForDrag(a.get(), 40), 0);
}

// Toolbar-mode negotiation for A over B and C: a 300-point box holding
// three 100-point panels with minimums of 50, the window's maximum given.
struct ToolbarCase {
  const char* name;
  enum Op { kExpand, kRequest, kCollapseRelease, kDragShrink } op;
  int32_t n;
  int32_t max;
  bool in_window;
  bool focus_c;
  bool answer;
  std::vector<int32_t> heights;  // A, B, C afterwards
  std::vector<bool> expanded;    // B, C afterwards
  std::vector<int32_t> asked;    // heights asked of the window
};

// The request is 300 + n, and what lies beyond the maximum comes from C, then B, or from B first
// when C has the focus. For 126 at a maximum of 300 the spares give 50 + 50 and collapsing one
// panel gives 50 - 24 = 26, which is just enough. For 200 both collapse and free 152, still 48
// short, so the window is asked for 348. Without a window the expand fails at once and nothing is
// asked.
TEST_F(KYRTest, ToolbarNegotiationCases) {
  using C = ToolbarCase;
  const std::vector<ToolbarCase> cases = {
      {"window can grow: its own answer", C::kExpand, 60, 400, true, false, false, {100, 100, 100}, {true, true},
       {360}},
      {"beyond the maximum: the lowest gives", C::kExpand, 60, 330, true, false, true, {100, 100, 70}, {true, true},
       {330}},
      {"the focused one gives last", C::kExpand, 60, 330, true, true, true, {100, 70, 100}, {true, true}, {330}},
      {"both shrink", C::kExpand, 60, 300, true, false, true, {100, 90, 50}, {true, true}, {300}},
      {"collapse both and still short", C::kExpand, 200, 300, true, false, false, {100, 24, 24}, {false, false},
       {348}},
      {"the lowest collapses", C::kExpand, 126, 300, true, false, true, {100, 50, 24}, {true, false}, {300}},
      {"the focused one collapses last", C::kExpand, 126, 300, true, true, true, {100, 24, 50}, {false, true},
       {300}},
      {"no window", C::kExpand, 60, 400, false, false, false, {100, 100, 100}, {true, true}, {}},
      {"request beyond the maximum ignores focus", C::kRequest, 60, 330, true, true, true, {100, 100, 70},
       {true, true}, {330}},
      {"request for nothing", C::kRequest, 0, 300, true, false, true, {100, 100, 100}, {true, true}, {}},
      {"collapse gives the total back", C::kCollapseRelease, 76, 300, true, false, false, {100, 100, 100},
       {true, true}, {300}},
      {"drag shrink tells the window first", C::kDragShrink, 30, 300, true, false, true, {70, 100, 100},
       {true, true}, {270}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUKYRToolsBoxView box(Rect(0, 0, 390, 300));
    // The case without a window leaves the box out of any view tree although its host is set, so
    // the host alone is not enough.
    if (c.in_window) window_->content_view().AddSubview(&box);
    box.SetWindowHost(&host_);
    std::vector<std::shared_ptr<CUKYRToolsBoxViewItemContainer>> items;
    for (int i = 0; i < 3; ++i) {
      items.push_back(MakeItem(100, 50, 100));  // kept 100 high while added
      box.AddItem(items.back(), 0);
    }
    for (auto& i : items) i->SetMaxSize(Size{0, 0});
    // Work mode 1 is set after the adds, so the panels go in by the rules of mode 0 and are not
    // negotiated with the window.
    box.setWorkMode(1);
    ASSERT_EQ(box.GetViewTotalHeight(), 300);
    if (c.focus_c) {
      auto* field = new platform::ui::TextField(Rect(0, 0, 50, 20));
      items[2]->GetCanvasView()->AddSubview(std::unique_ptr<platform::ui::View>(field));
      ASSERT_TRUE(window_->MakeFirstResponder(field));
    }
    host_.max = c.max;
    host_.answer = c.answer;  // the window's own answer, where it is the answer
    host_.asked.clear();
    ToolsBoxItemBase* a = items[0].get();
    bool got = false;
    switch (c.op) {
      case C::kExpand: got = box.viewNeedIncreaseSizeForExpand(a, c.n); break;
      // In work mode 1 even a request for 0 answers with something other than 0, and does so
      // without asking the window. In work mode 0 the same request answers 0.
      case C::kRequest: got = box.viewRequestSpaceIncrease(a, c.n, 2) != 0; break;
      // The window is asked for the total as it stands, 300 here, because nothing has shrunk A
      // yet; n is not subtracted. The caller has to reduce the panel before making this call.
      case C::kCollapseRelease: got = box.viewNeedDecreaseSizeForCollapse(a, c.n); break;
      // Dragging works the other way round: the window is asked for 300 - 30 = 270 first, and then
      // A is reduced to 70.
      case C::kDragShrink: got = box.viewNeedDecreaseSizeForDrag(a, c.n) == c.n; break;
    }
    EXPECT_EQ(got, c.answer);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(H(*items[i]), c.heights[i]) << i;
    EXPECT_EQ(items[1]->IsExpanded(), c.expanded[0]);
    EXPECT_EQ(items[2]->IsExpanded(), c.expanded[1]);
    EXPECT_EQ(host_.asked, c.asked);
    host_.answer = true;
    // The focus is taken off the text field before the panel that holds it goes away, so that the
    // next case starts without a focused view.
    window_->MakeFirstResponder(nullptr);
    box.cleanUp();
  }
}

// Panel-mode room for an added panel: A and B of 100 (minimum 50, maximum
// 100) in a 300-point box, so 100 points are free.
TEST_F(KYRTest, PanelAddCases) {
  struct Case {
    const char* name;
    int32_t h, mode;
    bool added_expanded;
    std::vector<int32_t> heights;  // A, B, the new one after relayout
  };
  const std::vector<Case> cases = {
      {"fits the free space", 100, 0, true, {100, 100, 100}},
      {"mode 0 takes free space only", 150, 0, false, {100, 100, 24}},
      {"mode 1 takes spare height", 150, 1, true, {100, 50, 150}},
      {"mode 1 does not collapse", 250, 1, false, {100, 100, 24}},
      {"mode 2 collapses the others", 250, 2, true, {24, 24, 252}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUKYRToolsBoxView box(Rect(0, 0, 390, 300));
    window_->content_view().AddSubview(&box);
    auto a = MakeItem(100, 50, 100), b = MakeItem(100, 50, 100);
    box.AddItem(a, 0);
    box.AddItem(b, 0);
    auto n = MakeItem(c.h);
    box.AddItem(n, c.mode);
    EXPECT_EQ(n->IsExpanded(), c.added_expanded);
    EXPECT_EQ(H(*a), c.heights[0]);
    EXPECT_EQ(H(*b), c.heights[1]);
    EXPECT_EQ(H(*n), c.heights[2]);
    box.cleanUp();
  }
}

TEST_F(KYRTest, ToolbarAddTallerThanTheRoomCollapsesTheOthers) {
  box_->setWorkMode(1);
  box_->SetFrameSize(Size{390, 200});
  auto a = MakeItem(100, 50, 100), b = MakeItem(100, 50, 100);
  AddKeeping({a, b}, {0, 0});
  // room = 148 - 2 x 24 = 100
  host_.max = 148;
  auto c = MakeItem(300);
  box_->AddItem(c, 1);
  // The panel is 300 high when added but is cut to the room of 100 and stays expanded. Its own
  // height is not a reason to refuse it.
  EXPECT_TRUE(c->IsExpanded());
  EXPECT_EQ(H(*c), 100);
  EXPECT_FALSE(a->IsExpanded());
  EXPECT_FALSE(b->IsExpanded());
  // room 24: refused, the new item is collapsed.
  host_.max = 72;
  auto d = MakeItem(300);
  box_->AddItem(d, 1);
  EXPECT_FALSE(d->IsExpanded());
}

TEST_F(KYRTest, CollapseAndExpandFrames) {
  platform::ui::View plain(Rect(0, 0, 400, 600));
  auto item = MakeItem(225);
  plain.AddSubview(item.get());
  item->SetFrameOrigin(Point{0, 100});
  EXPECT_TRUE(item->collapse());
  // The top edge stays where it was: 100 + 225 = 325, and 325 - 24 = 301. In this plain parent y
  // runs up, so the origin has to move.
  EXPECT_EQ(item->frame(), Rect(0, 301, 390, 24));
  EXPECT_TRUE(item->GetCanvasView()->IsHidden());
  // The item was added by address and plain is a local, so the item is detached before either is
  // destroyed.
  item->RemoveFromSuperview();

  // Canvas 50, minimum 125: asks for 101 and gets a 100-point canvas.
  box_->SetFrameSize(Size{390, 400});
  auto e = MakeItem(75, 0, 125);
  box_->AddItem(e, 0);
  e->collapseSelf();
  e->SetMinSize(Size{0, 100});
  EXPECT_EQ(e->minSizeNeeded(), 125);
  sink_.codes.clear();
  // A false answer does not mean that the panel stayed collapsed. The canvas is raised from 50 to
  // its new minimum, the height goes from 24 to 125, and event 5 is sent.
  EXPECT_FALSE(e->expand());
  EXPECT_EQ(e->GetCanvasView()->frame().height(), 100);
  EXPECT_EQ(H(*e), 125);
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{5}));
}

TEST_F(KYRTest, DragBarAsksForTheDragAndFollowsWhatItGot) {
  box_->SetFrameSize(Size{390, 300});
  auto a = MakeItem(150, 50, 150), b = MakeItem(150, 125, 150);
  AddKeeping({a, b}, {0, 0});
  // A's drag bar is its bottom line, window y 149.
  Mouse(MouseEvent::Type::kDown, {100, 149.5});
  const Point start = a->drag_bar()->drag_start();
  Mouse(MouseEvent::Type::kDragged, {100, 189.5});
  // The box is full, so the growth has to come from B, which can give 150 - 125 = 25.
  EXPECT_EQ(H(*a), 175);  // 25 granted of 40
  EXPECT_EQ(H(*b), 125);
  // The start point moves by the 25 points granted and not by the 40 the pointer travelled, so the
  // next move is measured from where the bar really is. Its y runs up, so a drag downwards makes
  // it smaller.
  EXPECT_EQ(a->drag_bar()->drag_start().y, start.y - 25);
  Mouse(MouseEvent::Type::kUp, {100, 189.5});
  // Upward past the minimum: down to it and no further.
  Mouse(MouseEvent::Type::kDown, {100, 174.5});
  Mouse(MouseEvent::Type::kDragged, {100, 0});
  EXPECT_EQ(H(*a), 50);
  Mouse(MouseEvent::Type::kDragged, {100, -50});
  EXPECT_EQ(H(*a), 50);
  Mouse(MouseEvent::Type::kUp, {100, -50});
}

// Title-bar drag thresholds: the pull, and whether the panel floats.
TEST_F(KYRTest, DragThresholds) {
  struct Case {
    double dx, dy;
    bool floats;
  };
  // Both limits are exclusive: 8 points vertically or 195 sideways leave the panel docked, and one
  // more point makes it float. The vertical limit holds in both directions.
  for (const Case& c : {Case{0, 8, false}, Case{0, 9, true}, Case{195, 0, false}, Case{196, 0, true},
                        Case{0, -9, true}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    CUKYRToolsBoxView box(Rect(0, 0, 390, 300));
    window_->content_view().AddSubview(&box);
    box.setCanFloat(true);
    auto item = MakeItem(150, 0, 150);
    box.AddItem(item, 0);
    Mouse(MouseEvent::Type::kDown, {100, 10});
    // The press alone starts the drag; floating waits until the pull is long enough.
    EXPECT_TRUE(box.drag_started());
    Mouse(MouseEvent::Type::kDragged, {100 + c.dx, 10 + c.dy});
    EXPECT_EQ(item->IsFloat(), c.floats);
    Mouse(MouseEvent::Type::kUp, {100 + c.dx, 10 + c.dy});
    EXPECT_FALSE(box.drag_started());
    box.cleanUp();
    // Emptying the box also ends the floating of a panel that was pulled out.
    EXPECT_FALSE(item->IsFloat());
  }
}

TEST_F(KYRTest, ADragOutsideAnyWindowStartsWhereThePointerIs) {
  CUKYRToolsBoxView box(Rect(0, 0, 390, 300));
  auto item = MakeItem(150, 0, 150);
  box.AddItem(item, 0);
  ASSERT_EQ(item->window(), nullptr);
  platform::ui::Screen::SetPointerLocation(Point{33, 44});
  MouseEvent e;
  e.location = {5, 5};
  box.MouseDownOnViewItemTitleBar(e, item.get());
  platform::ui::Screen::SetPointerLocation(Point{});
  EXPECT_TRUE(box.drag_started());
  // Without a window the location in the event cannot be converted, so the screen pointer is used
  // and its y is turned over: 1024 - 44 = 980.
  EXPECT_EQ(box.drag_start_point(), (Point{33, 1024 - 44}));  // y up
  box.cleanUp();
}

TEST_F(KYRTest, FloatOutByDragThenDockBack) {
  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  sink_.codes.clear();
  host_.asked.clear();
  // Main screen 1280 x 1024; the item's top-left is at (100, 924), y up.
  Mouse(MouseEvent::Type::kDown, {50, 10});
  Mouse(MouseEvent::Type::kDragged, {50, 19});
  ASSERT_TRUE(a->IsFloat());
  auto* fw = a->float_window();
  ASSERT_NE(fw, nullptr);
  // The panel's top-left at 924 moves down with the 9-point pull and the window hangs 150 below
  // it: 924 - 9 - 150 = 765.
  EXPECT_EQ(fw->frame(), Rect(100, 765, 390, 150));
  EXPECT_EQ(a->window(), &fw->window());
  EXPECT_FALSE(fw->isVisible());  // showing it is the owner's
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{6}));
  // A floating panel still belongs to the box, so the count stays 1, but it takes up no height
  // there and the host is asked for 0.
  EXPECT_EQ(host_.asked, (std::vector<int32_t>{0}));
  EXPECT_EQ(box_->GetItemCount(), 1);
  EXPECT_EQ(box_->GetViewTotalHeight(), 0);
  EXPECT_TRUE(a->drag_bar()->IsHidden());
  // The drag goes on from the box's window and moves the panel's window.
  Mouse(MouseEvent::Type::kDragged, {60, 39});
  // The pointer went 10 right and 20 down, so x becomes 110 and y, which runs up, 765 - 20 = 745.
  EXPECT_EQ(fw->frame(), Rect(110, 745, 390, 150));
  // Upward it stops with its top at the visible frame's top.
  Mouse(MouseEvent::Type::kDragged, {60, -500});
  EXPECT_EQ(fw->frame().max_y(), 1024);
  Mouse(MouseEvent::Type::kUp, {60, -500});
  // The monitor on the box's window has to be gone after the release, or later mouse events there
  // would still reach the finished drag.
  EXPECT_EQ(window_->mouse_monitor, nullptr);

  a->MakeFloat(false, 0, 0);
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(a->float_window(), nullptr);
  EXPECT_EQ(a->superview(), box_);
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{6, 0, 7}));
  EXPECT_EQ(a->GetLastCloseFrame().width(), 390);
  EXPECT_EQ(a->frame().width(), 390);
  EXPECT_FALSE(a->drag_bar()->IsHidden());
  EXPECT_EQ(box_->GetItemCount(), 1);
}

TEST_F(KYRTest, FloatOutByProgramSidesAndFree) {
  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  a->MakeFloat(true, 0, 0);  // left half: width + 30 to the right
  // The window starts at x 100 on a screen 1280 wide, so the panel opens on its right. At x 800 it
  // opens on the left instead.
  EXPECT_EQ(a->float_window()->frame().x(), 100 + 390 + 30);
  a->MakeFloat(false, 0, 0);
  window_->SetScreenFrame(Rect(800, 100, 400, 600));
  a->MakeFloat(true, 0, 0);  // right half: 350 to the left
  EXPECT_EQ(a->float_window()->frame().x(), 800 - 350);
  sink_.codes.clear();
  // Freeing a floating panel takes it out of the box without docking it first, so event 1 comes
  // alone, unlike Close, which sends 0 and 7 before it.
  EXPECT_TRUE(a->MakeFree());
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(box_->GetItemCount(), 0);
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{1}));
}

TEST_F(ClassicTest, FloatOut340WideAndDockBackByDrop) {
  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  sink_.codes.clear();
  Mouse(MouseEvent::Type::kDown, {50, 10});
  Mouse(MouseEvent::Type::kDragged, {50, 19});
  ASSERT_TRUE(a->IsFloat());
  auto* fw = static_cast<CUTBViewItemFloatWindow*>(a->float_window());
  // The window is the panel's height plus a 5-point margin on each side, 150 + 10 = 160, and 340
  // wide, which leaves 330 for the panel. The margins also raise the minimum height from 19 to 29.
  EXPECT_EQ(fw->frame(), Rect(100, 765, 340, 160));
  EXPECT_TRUE(fw->isVisible());  // brought to the front
  EXPECT_EQ(fw->window().title(), "tndmacdsmagic1234567890abcdefgh");
  EXPECT_EQ(a->frame(), Rect(5, 5, 330, 150));
  EXPECT_EQ(fw->minSize(), (Size{340, 29}));  // the item's minimum is 19
  Mouse(MouseEvent::Type::kUp, {50, 19});
  // Moved away and dropped over the box's window: not armed yet.
  fw->setFrameOrigin(Point{600, 500});
  fw->setFrameOrigin(Point{150, 500});
  EXPECT_TRUE(a->IsFloat());
  // A mouse-down on its title bar arms the dock-back.
  Mouse(MouseEvent::Type::kDown, {50, 10}, &fw->window());
  EXPECT_TRUE(a->ready_for_dock_back());
  Mouse(MouseEvent::Type::kUp, {50, 10}, &fw->window());
  // Once armed, the next move that ends over the box's window docks the panel. Its float window is
  // given up with that, so fw is not used from here on.
  fw->setFrameOrigin(Point{140, 500});
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(a->superview(), box_);
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{6, 0, 7}));
}

TEST_F(ClassicTest, CollapsingAFloatingPanelTellsTwiceAndTheGripFollowsLimits) {
  auto a = MakeItem(150, 100, 0);
  box_->AddItem(a, 0);
  box_->SetFrameSize(Size{390, 150});
  a->MakeFloat(true, 0, -20);
  auto* fw = static_cast<CUTBViewItemFloatWindow*>(a->float_window());
  ASSERT_NE(fw, nullptr);
  EXPECT_FALSE(fw->resize_grip()->IsHidden());
  // Away from the box's window: a resize arms the dock-back.
  fw->setFrameOrigin(Point{700, 300});
  const Rect f = fw->frame();
  // Grip drag past the minimum (340, 110): stops there, top edge kept.
  platform::ui::Window& w = fw->window();
  const Point grip = fw->resize_grip()->ConvertToWindow(Point{2, 2});
  Mouse(MouseEvent::Type::kDown, grip, &w);
  Mouse(MouseEvent::Type::kDragged, Point{grip.x - 200, grip.y - 200}, &w);
  // The window minimum is the panel's 100 plus the two 5-point margins. The top edge stays fixed,
  // so the origin moves up as the window gets lower.
  EXPECT_EQ(fw->frame().size, (Size{340, 110}));
  EXPECT_EQ(fw->frame().max_y(), f.max_y());
  Mouse(MouseEvent::Type::kUp, Point{grip.x - 200, grip.y - 200}, &w);
  sink_.codes.clear();
  EXPECT_TRUE(a->collapse());
  // The classic panel reports a collapse twice while it floats, so a sink must be able to take the
  // same code again.
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{3, 3}));
  // A collapsed panel has no height to adjust, so the window stops being resizable although the
  // panel itself has no maximum.
  EXPECT_FALSE(fw->bCanResize());
}

TEST_F(KYRTest, TitleBarLayoutAndLogoFlash) {
  CUKYRTBTitleBar bar(Rect(0, 0, 300, 24));
  EXPECT_EQ(bar.closeBox()->frame().x(), 280);
  // The button is centred in the height: (24 - 9) / 2 = 7.5. The logo beside it sits at (24 - 16)
  // / 2 = 4.
  EXPECT_EQ(bar.disCloseButton()->frame(), Rect(5, 7.5, 9, 9));
  EXPECT_EQ(bar.logoView()->frame(), Rect(20, 4, 21, 16));
  bar.SetFrameSize(Size{100, 24});
  // At this width the close box no longer keeps its distance of 20 from the right edge, which
  // would put it at 80. The title still follows the width: 100 - 42 - 2 = 56.
  EXPECT_EQ(bar.closeBox()->frame().x(), 120);
  EXPECT_EQ(bar.titleControl()->frame(), Rect(42, 0, 56, 24));
  EXPECT_EQ(bar.disclosure_tool_tip(), "Collapse the panel");

  // The flashing state is kept by the class and not by one view, so it is reset to keep other
  // tests out of the result.
  CUKYRTBImageView::ResetForTesting();
  auto normal = platform::ui::ViewImage::WithSize({4, 4}), alert = platform::ui::ViewImage::WithSize({4, 4});
  CUKYRTBImageView* logo = bar.logoView();
  window_->content_view().AddSubview(&bar);
  logo->SetImage_withAlertImage(normal, alert);
  logo->SetAlertState(true);
  std::vector<bool> alerts;
  for (int i = 0; i < 6; ++i) {
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
    alerts.push_back(logo->shown_image() == alert);
  }
  // The image changes every 500 ms. Flashing ends after the sixth change with the alert image
  // showing, and that stays until the alert state is cleared.
  EXPECT_EQ(alerts, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_FALSE(logo->IsFlashing());
  logo->SetAlertState(false);
  EXPECT_EQ(logo->shown_image(), normal);
}

TEST_F(KYRTest, NewMinimumKeepsThePanelInPanelModeAndShrinksItInToolbarMode) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CUKYRToolsBoxView box(Rect(0, 0, 390, 200));
    window_->content_view().AddSubview(&box);
    box.SetWindowHost(&host_);
    box.setWorkMode(mode);
    auto a = MakeItem(150, 100, 150);
    box.AddItem(a, 0);
    a->SetMinSize(Size{0, 50});  // 75 total, below the canvas
    EXPECT_EQ(a->minSizeNeeded(), 75);
    // The lower minimum only permits a smaller panel in work mode 0, so the height stays at 150.
    // In work mode 1 the panel goes down to it at once: 50 + 25 = 75.
    EXPECT_EQ(H(*a), mode == 0 ? 150 : 75);
    box.cleanUp();
  }
}

TEST_F(KYRTest, CloseDocksFirstAndRemoveDocksAFloatingPanel) {
  auto a = MakeItem(150, 0, 150), b = MakeItem(100, 0, 100);
  box_->AddItem(a, 0);
  box_->AddItem(b, 0);
  a->MakeFloat(true, 0, 0);
  sink_.codes.clear();
  EXPECT_TRUE(a->Close());
  // A floating panel is docked before it is closed, so the sink sees 0 and 7 ahead of the 1.
  // RemoveItem below gives the same three codes.
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{0, 7, 1}));
  EXPECT_EQ(a->superview(), nullptr);
  b->MakeFloat(true, 0, 0);
  sink_.codes.clear();
  box_->RemoveItem(b.get());
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{0, 7, 1}));
  EXPECT_EQ(box_->GetItemCount(), 0);
  EXPECT_FALSE(b->IsFloat());
}

TEST_F(KYRTest, FloatWindowLimitsAndItsCloseButtonFreesThePanel) {
  // The visible frame is set for the whole process, so it is put back at the end. Its height of
  // 1000 returns below as the largest height of the float window.
  platform::ui::Screen::SetVisibleFrameForTesting(Rect(0, 0, 1280, 1000));
  auto fixed = MakeItem(150, 150, 150), free = MakeItem(150, 0, 0);
  box_->AddItem(fixed, 0);
  box_->AddItem(free, 0);
  fixed->MakeFloat(true, 0, 0);
  // The setting is read when a float window is made, so the window that already exists keeps its
  // old behaviour.
  box_->SetSpaceSupport(true);  // windows made from now on join every desktop
  free->MakeFloat(true, 0, 0);
  EXPECT_FALSE(fixed->float_window()->window().on_all_desktops());
  EXPECT_TRUE(free->float_window()->window().on_all_desktops());
  using S = widgetkit::TBFloatWindowBase;
  // Equal minimum and maximum leave nothing to resize, so that window does not get the resizable
  // style.
  EXPECT_FALSE(fixed->float_window()->style_mask() & S::kResizable);
  EXPECT_TRUE(free->float_window()->style_mask() & S::kResizable);
  EXPECT_EQ(free->float_window()->minSize(), (Size{360, 25}));
  EXPECT_EQ(free->float_window()->maxSize(), (Size{640, 1000}));
  EXPECT_EQ(free->float_window()->level(), S::kPopUpMenuWindowLevel - 3);
  // The window keeps the panel at its content plus the title and drag bars.
  free->float_window()->setFrame_display(Rect(10, 10, 400, 300), true);
  // The window height of 300 goes to the canvas alone; the panel's own bars add 25 and lie outside
  // that area.
  EXPECT_EQ(free->frame().size, (Size{400, 325}));
  EXPECT_EQ(free->GetCanvasView()->frame(), Rect(0, 0, 400, 300));
  sink_.codes.clear();
  free->float_window()->window().BackendCloseRequested();
  // Closing from the window frees the panel without docking it, so only event 1 is sent and the
  // frame of the window is kept as the last one. The fixed panel stays in the box.
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{1}));
  EXPECT_FALSE(free->IsFloat());
  EXPECT_EQ(free->GetLastCloseFrame(), Rect(10, 10, 400, 300));
  EXPECT_EQ(box_->GetItemCount(), 1);
  platform::ui::Screen::SetVisibleFrameForTesting(Rect());
}

TEST_F(KYRTest, TitleMenuOnRightOrControlClickOnly) {
  platform::ui::Menu::ResetForTesting();
  int popped = 0;
  // The handler only counts and returns an empty choice. It refers to a local variable, so it has
  // to be removed before the test ends.
  platform::ui::Menu::SetContextHandlerForTesting([&](platform::ui::Menu&) {
    ++popped;
    return platform::ui::Menu::Choice{};
  });
  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  platform::ui::Menu menu;
  menu.AddItem("Pop out");
  auto click = [&](MouseEvent::Button button, uint32_t modifiers, int count) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = {100, 10};
    e.button = button;
    e.modifiers = modifiers;
    e.click_count = count;
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(e);
  };
  click(MouseEvent::Button::kSecondary, 0, 1);
  EXPECT_EQ(popped, 0);  // no menu yet
  a->SetAttachedMenu(&menu);
  click(MouseEvent::Button::kSecondary, 0, 1);
  click(MouseEvent::Button::kPrimary, platform::ui::kControl, 1);
  EXPECT_EQ(popped, 2);
  click(MouseEvent::Button::kPrimary, 0, 1);
  // Neither a plain primary click nor the second click of a secondary double click opens the menu,
  // so the count stays at 2.
  click(MouseEvent::Button::kSecondary, 0, 2);
  EXPECT_EQ(popped, 2);
  // The float window's own title bar.
  a->MakeFloat(true, 0, 0);
  auto* fw = static_cast<CUKYRTBViewItemFloatWindow*>(a->float_window());
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  e.button = MouseEvent::Button::kSecondary;
  EXPECT_TRUE(fw->sendEvent(e, true));
  // The same event is turned down when the second argument is false, so the count rises by one and
  // not by two.
  EXPECT_FALSE(fw->sendEvent(e, false));
  EXPECT_EQ(popped, 3);
  platform::ui::Menu::ResetForTesting();
}

TEST_F(KYRTest, SharedBoxFloatAtAPlaceTitleAndAlertPoint) {
  CUKYRToolsBoxView* shared = CUKYRToolsBoxView::sharedInstance();
  EXPECT_EQ(shared, CUKYRToolsBoxView::sharedInstance());
  EXPECT_EQ(shared->frame(), Rect(0, 0, 390, 0));
  // This ends the shared box, so the pointer taken above must not be used afterwards.
  CUKYRToolsBoxView::ResetSharedForTesting();

  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  auto* item = static_cast<CUKYRToolsBoxViewItemContainer*>(a.get());
  // Collapsed: the middle of the title bar's lower edge, on the screen
  // (window top-left (100, 100), main screen 1024 high, y up).
  a->collapse();
  EXPECT_EQ(item->GetPanelAlertPointInLockedRoom(), (Point{100 + 195, 1024 - 100 - 24}));
  a->expand();
  // An expanded panel has no such point and answers (0, 0), which callers have to tell apart from
  // a real position.
  EXPECT_EQ(item->GetPanelAlertPointInLockedRoom(), (Point{0, 0}));
  sink_.codes.clear();
  auto* fw = a->MakeFloat2(300, 200);
  ASSERT_NE(fw, nullptr);
  EXPECT_FALSE(fw->isVisible());
  EXPECT_EQ(fw->frame().origin, (Point{300, 200}));
  // Floating at a given place makes the window 340 wide, where dragging the same kind of panel out
  // keeps its 390. It is not shown either.
  EXPECT_EQ(fw->frame().width(), 340);
  EXPECT_EQ(sink_.codes, (std::vector<int32_t>{6}));
  const std::string title = "Chat";
  a->SetViewTitle(&title);
  EXPECT_EQ(fw->window().title(), "Chat");
  EXPECT_EQ(item->viewTitle(), "Chat");
  // A null title is allowed and clears the text.
  a->SetViewTitle(nullptr);
  EXPECT_EQ(item->viewTitle(), "");
  box_->cleanUp();
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(box_->GetItemCount(), 0);
  sink_.codes.clear();
  // Emptying the box also drops its sink, so a box that is used again needs setEventSink once more
  // before it reports anything.
  box_->AddItem(a, 0);
  EXPECT_TRUE(sink_.codes.empty());  // the sink is forgotten
}

TEST_F(KYRTest, PanelColours) {
  auto a = MakeItem(150, 0, 150);
  box_->AddItem(a, 0);
  platform::gfx::RecordingContext rec;
  window_->Draw(rec, Rect(0, 0, 400, 600));
  std::vector<platform::gfx::Color> fills;
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect) fills.push_back(op.color);
  // The shares are 212 / 256 and 100 / 256, which binary floating point holds exactly, so the
  // colours can be compared for equality.
  const platform::gfx::Color grey{0.828125, 0.828125, 0.828125, 1}, bar{0.390625, 0.390625, 0.390625, 1};
  ASSERT_GE(fills.size(), 4u);  // after the window's background
  EXPECT_EQ(fills[1], grey);  // the box
  EXPECT_EQ(fills[2], bar);   // the drag bar
  EXPECT_EQ(fills[3], grey);  // the canvas
}

}  // namespace
