#include "widgetkit/popups/c_velloran_bubble_content_view.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Rect;
using Rec = platform::gfx::RecordingContext;
using Kind = Rec::OpKind;

TEST(BubbleContentViewTest, ExternalClientSitsInsideTheBorder) {
  // A 100 × 40 view makes a client area of 101 × 41 (set by the bubble).
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBExternalClientView(true);
  d->setClientSize({101, 41});
  CVelloranBubbleContentView content(d);
  auto view = std::make_unique<platform::ui::View>(Rect(0, 0, 100, 40));
  platform::ui::View* client = view.get();
  content.setExternalClientView(std::move(view));
  EXPECT_EQ(content.clientView(), client);
  EXPECT_EQ(client->superview(), &content);
  EXPECT_EQ(client->frame(), Rect(2, 2, 99, 39));
  EXPECT_EQ(d->clientRect(), Rect(1, 1, 101, 41));

  // Replacing drops the old view.
  content.replaceClientView(nullptr);
  EXPECT_EQ(content.clientView(), nullptr);
  EXPECT_TRUE(content.subviews().empty());
}

TEST(BubbleContentViewTest, BuiltInClientLaysItselfOut) {
  struct Client : VelloranBubbleLayoutView {
    explicit Client(int* n) : VelloranBubbleLayoutView(Rect(0, 0, 5, 5)), count(n) {}
    void reLayout() override { ++*count; }
    int* count;
  };
  int layouts = 0;
  CVelloranBubbleContentView content(CVelloranBubbleDescription::defaultDescription());
  content.setInternalClientView(std::make_unique<Client>(&layouts));
  EXPECT_EQ(layouts, 1);
  content.reLayout();
  EXPECT_EQ(layouts, 2);
  EXPECT_EQ(content.clientView()->frame(), Rect(0, 0, 5, 5));
}

TEST(BubbleContentViewTest, DrawsTheOutlineFilledThenStroked) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBHasArrow(true);
  d->setBExternalClientView(true);
  d->reCaculateLayoutInfo();
  CVelloranBubbleContentView content(d);
  EXPECT_EQ(content.frame(), Rect(0, 0, 302, 212));
  Rec rec;
  content.Draw(rec, content.bounds());
  const auto& ops = rec.ops();
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, Kind::kSetStrokeColor);
  EXPECT_EQ(ops[0].color, d->borderColor());
  EXPECT_EQ(ops[1].kind, Kind::kSetFillColor);
  EXPECT_EQ(ops[1].color, d->bgColor());
  // Path ops as the outline has them: begin, move, 10 lines, close.
  const size_t n = d->caculateBorderPath().elements().size() + 1;
  ASSERT_EQ(ops.size(), 2 + 2 * (n + 1));
  EXPECT_EQ(ops[2].kind, Kind::kBeginPath);
  EXPECT_EQ(ops[3].kind, Kind::kMoveTo);
  EXPECT_EQ(ops[3].points[0], (platform::gfx::Point{1.5, 200.5}));
  EXPECT_EQ(ops[2 + n].kind, Kind::kFillPath);
  EXPECT_EQ(ops[2 + n + 1].kind, Kind::kBeginPath);
  EXPECT_EQ(ops.back().kind, Kind::kStrokePath);
  EXPECT_DOUBLE_EQ(ops.back().line_width, 1);
  // The tip is part of both.
  EXPECT_EQ(ops[n - 1].points[0], (platform::gfx::Point{39.5, 210.5}));

  CVelloranBubbleContentView empty(nullptr);
  Rec none;
  empty.Draw(none, empty.bounds());
  EXPECT_TRUE(none.ops().empty());
}

}  // namespace
