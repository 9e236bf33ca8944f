#include "widgetkit/cu_draw_tool.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/tooltip.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::ui::MouseEvent;
using namespace widgetkit_testing;

TEST(DrawToolTest, PaletteColoursAndIndexes) {
  CUDrawToolColorButton b(Rect(0, 0, 20, 20));
  b.setColorIndex(15);
  EXPECT_EQ(b.colorIndex(), 15);
  EXPECT_EQ(CUDrawToolColorButton::PaletteColor(15), (platform::gfx::Color{0x1C00 / 65535.0, 0x6D00 / 65535.0, 0xC800 / 65535.0, 1}));
  for (int bad : {16, -1}) {
    b.setColorIndex(bad);
    EXPECT_EQ(b.colorIndex(), 0);
  }
  EXPECT_EQ(CUDrawToolColorButton::PaletteColor(0), (platform::gfx::Color{0xFF00 / 65535.0, 0, 0, 1}));
  EXPECT_EQ(CUDrawToolColorButton::PaletteColor(13), (platform::gfx::Color{0xC000 / 65535.0, 0xC000 / 65535.0, 0xC000 / 65535.0, 1}));
  EXPECT_EQ(kColorItemWidth, 18.0f);
}

TEST(DrawToolTest, TheRadioGroupKeepsOneOn) {
  CUDrawToolButton a(Rect(0, 0, 18, 27)), b(Rect(0, 0, 18, 27)), c(Rect(0, 0, 18, 27));
  CUButtonStateGroup g;
  for (auto* x : {&a, &b, &c}) g.AddButton(x);
  a.setToolState(true);
  b.setToolState(true);
  g.UpdateState(&c);  // off: nothing changes
  EXPECT_TRUE(a.toolState() && b.toolState());
  g.UpdateState(&b);
  EXPECT_FALSE(a.toolState());
  EXPECT_TRUE(b.toolState());
  g.ClearAllState();
  EXPECT_FALSE(b.toolState());
}

TEST(DrawToolTest, ThePanelGrowsBy18AToolAndEmptiesAfterAPick) {
  CUDrawToolChoosePanel panel;
  EXPECT_EQ(panel.frame(), Rect(0, 0, 4, 31));
  std::vector<int> picked;
  panel.setEventDelegate([&](CUDrawToolButton& b) { picked.push_back(b.tag()); });
  for (int t : {7, 8, 9}) panel.AddTool(t, MakeImage(10, 10, [](int, int) { return kRed; }));
  EXPECT_EQ(panel.frame(), Rect(0, 0, 58, 31));
  std::vector<double> xs;
  for (int i = 0; i < panel.toolCount(); ++i) xs.push_back(panel.tool(i)->frame().x());
  EXPECT_EQ(xs, (std::vector<double>{2, 20, 38}));
  EXPECT_EQ(panel.FindButtonUnderMouse({25, 10}), panel.tool(1));
  panel.tool(1)->PerformClick();
  EXPECT_EQ(picked, (std::vector<int>{8}));
  EXPECT_EQ(panel.frame(), Rect(0, 0, 4, 31));
  EXPECT_EQ(panel.toolCount(), 0);
  platform::RunLoop::Current().RunUntilIdle();
}

TEST(DrawToolTest, APopPressReleasedOffThePopPartSendsNothing) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {100, 60});
  auto* b = static_cast<CUDrawToolPopButton*>(
      window->content_view().AddSubview(std::make_unique<CUDrawToolPopButton>(Rect(10, 10, 99, 99))));
  EXPECT_EQ(b->frame(), Rect(10, 10, 40, 27));  // always 40 x 27
  int pops = 0, actions = 0;
  b->OnPopupButtonAction = [&](CUDrawToolPopButton&) { ++pops; };
  b->action = [&](platform::ui::Control&) { ++actions; };
  auto at = [&](MouseEvent::Type t, platform::gfx::Point p) {
    MouseEvent e;
    e.type = t;
    e.location = p;
    window->DispatchMouseEvent(e);
  };
  // The button is unflipped: window y 20 is 17 up from its bottom.
  at(MouseEvent::Type::kDown, {40, 20});  // the pop part (x 18..36)
  EXPECT_TRUE(b->popPressed());
  at(MouseEvent::Type::kUp, {40, 20});
  EXPECT_EQ(pops, 1);
  at(MouseEvent::Type::kDown, {40, 20});
  at(MouseEvent::Type::kUp, {15, 20});  // released over the main part
  EXPECT_EQ(pops, 1);
  EXPECT_FALSE(b->popPressed());
  at(MouseEvent::Type::kDown, {15, 20});  // the main part: a plain click
  at(MouseEvent::Type::kUp, {15, 20});
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(pops, 1);
}

TEST(DrawToolTest, ADisabledToolDrawsItsImageAtHalfOpacity) {
  CUDrawToolButton b(Rect(0, 0, 18, 27));
  b.setToolImage(MakeImage(10, 10, [](int, int) { return kRed; }));
  b.SetEnabled(false);
  platform::gfx::RecordingContext rec;
  b.Draw(rec, b.bounds());
  bool found = false;
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawImage) {
      EXPECT_EQ(op.rect, Rect(4, 8.5, 10, 10));
      EXPECT_DOUBLE_EQ(op.paint.alpha, 0.5);
      found = true;
    }
  EXPECT_TRUE(found);
}

// The pop button's two tips lie over (0, 0, 18, 27) and (18, 0, 18, 27);
// elsewhere the button's own tip answers.
TEST(DrawToolTest, ThePopButtonHasATipForEachPart) {
  CUDrawToolPopButton b(Rect(0, 0, 40, 27));
  b.SetToolTip("Pen", "More pens");
  b.SetOrdinaryToolTip("Pens");
  ASSERT_EQ(b.toolTipRects().size(), 2u);
  EXPECT_EQ(b.toolTipRects()[0].rect, Rect(0, 0, 18, 27));
  EXPECT_EQ(b.toolTipRects()[1].rect, Rect(18, 0, 18, 27));
  EXPECT_EQ(b.ToolTipAt({5, 10}), "Pen");
  EXPECT_EQ(b.ToolTipAt({25, 10}), "More pens");
  EXPECT_EQ(b.ToolTipAt({38, 10}), "Pens");
  // Set again: still the two rectangles, made anew; the tags the button
  // keeps are the new rectangles' and answer the new tips.
  b.SetToolTip("Marker", "More markers");
  ASSERT_EQ(b.toolTipRects().size(), 2u);
  EXPECT_EQ(b.toolTipRects()[0].rect, Rect(0, 0, 18, 27));
  EXPECT_EQ(b.toolTipRects()[1].rect, Rect(18, 0, 18, 27));
  const int left = b.leftToolTipTag(), right = b.popToolTipTag();
  EXPECT_EQ(b.toolTipRects()[0].tag, left);
  EXPECT_EQ(b.toolTipRects()[1].tag, right);
  EXPECT_EQ(b.stringForToolTip(left), "Marker");
  EXPECT_EQ(b.stringForToolTip(right), "More markers");
  EXPECT_EQ(b.stringForToolTip(99), "Pens");
  EXPECT_EQ(b.stringForToolTip(0), "Pens");
}

// Hovering shows the tip of the part under the pointer and nothing
// outside the two parts.
TEST(DrawToolTest, HoverShowsThePopButtonsTipForEachPart) {
  platform::gfx::FixedTextMeasurer fixed;
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {120, 80});
  auto* b = static_cast<CUDrawToolPopButton*>(
      window->content_view().AddSubview(std::make_unique<CUDrawToolPopButton>(Rect(10, 10, 40, 27))));
  // Made on entering the window, before any tip is set.
  EXPECT_NE(b->leftToolTipTag(), 0);
  EXPECT_NE(b->popToolTipTag(), 0);
  b->SetToolTip("Pen", "More pens");
  // Where the window keeps the rectangles it watches for the button.
  std::vector<Rect> watched;
  for (const platform::ui::TrackingArea& a : b->tracking_areas())
    if (a.id == b->leftToolTipTag() || a.id == b->popToolTipTag()) watched.push_back(a.rect);
  EXPECT_EQ(watched, (std::vector<Rect>{Rect(0, 0, 18, 27), Rect(18, 0, 18, 27)}));

  auto move = [&](platform::gfx::Point p) {
    MouseEvent e;
    e.type = MouseEvent::Type::kMoved;
    e.location = p;
    window->DispatchMouseEvent(e);
  };
  auto tip = [&] { return platform::ui::Tooltip::TextFor(*b); };
  // Window x 10 is the button's left edge; window y 20 is 17 up from its
  // bottom (the button is unflipped).
  struct Case {
    const char* where;
    platform::gfx::Point at;
    std::optional<std::string> tip;
  };
  const Case cases[] = {
      {"main part, left edge", {10, 20}, "Pen"},
      {"main part, last point", {27.5, 20}, "Pen"},
      {"pop part, first point", {28, 20}, "More pens"},
      {"pop part, near its end", {45.5, 12}, "More pens"},
      {"right of the pop part, on the button", {47, 20}, std::nullopt},
      {"back on the main part", {15, 30}, "Pen"},
      {"outside, below", {15, 60}, std::nullopt},
      {"outside, right", {100, 20}, std::nullopt},
      {"pop part from outside", {30, 11}, "More pens"},
  };
  for (const Case& c : cases) {
    move(c.at);
    EXPECT_EQ(tip(), c.tip) << c.where;
  }
  // Shown beside the pointer, over the button's window.
  ASSERT_TRUE(platform::ui::Tooltip::FrameFor(*b));
  EXPECT_EQ(platform::ui::Tooltip::FrameFor(*b)->origin, (platform::gfx::Point{30, 31}));
  // New tips take a tip shown away; the next entry shows the new one.
  b->SetToolTip("Marker", "More markers");
  EXPECT_FALSE(tip());
  move({100, 20});
  move({20, 20});
  EXPECT_EQ(tip(), std::optional<std::string>("Marker"));
  // Leaving the window takes the tip with the button.
  auto owned = b->RemoveFromSuperview();
  EXPECT_FALSE(tip());
  window->content_view().AddSubview(std::move(owned));
  move({100, 20});
  move({20, 20});
  EXPECT_EQ(tip(), std::optional<std::string>("Marker"));
  // Made afresh, the button has no tips and no rectangles until they are
  // made again.
  b->awakeFromNib();
  EXPECT_FALSE(tip());
  EXPECT_EQ(b->leftToolTipTag(), 0);
  EXPECT_EQ(b->popToolTipTag(), 0);
  EXPECT_TRUE(b->toolTipRects().empty());
  EXPECT_EQ(b->stringForToolTip(0), "");
  move({100, 20});
  move({20, 20});
  EXPECT_FALSE(tip());
  b->resetCursorRects();
  b->SetToolTip("Pen", "More pens");
  move({100, 20});
  move({20, 20});
  EXPECT_EQ(tip(), std::optional<std::string>("Pen"));
  // A window that closes with a tip up takes both.
  window.reset();
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

}  // namespace
