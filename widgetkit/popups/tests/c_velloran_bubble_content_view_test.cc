/*
 * Checks how the bubble's content view hosts a client view, draws its outline and builds its
 * ground picture. A client view is handed over by unique_ptr; an external one is given a frame,
 * while a built-in one is asked to lay itself out. Drawing is read back as a list of recorded
 * operations, and the ground picture as pixels of an image built from a file in the resource
 * folder.
 */
#include "widgetkit/popups/c_velloran_bubble_content_view.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "widgetkit/tests/widgetkit_test_util.h"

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
  // The raw pointer is taken before the move, as the content view owns the view afterwards. It
  // must not be followed once replaceClientView has dropped the view.
  platform::ui::View* client = view.get();
  content.setExternalClientView(std::move(view));
  EXPECT_EQ(content.clientView(), client);
  EXPECT_EQ(client->superview(), &content);
  // The client area is inset by 1 on each side: (1, 1, 101, 41) becomes (2, 2, 99, 39), so the
  // view does not keep its own 100 × 40 size.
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
    // Points to the test's own counter, since the view itself is moved into the content view.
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
  // 300 + 2 for the border is 302; 200 + 2 + 10 for the arrow's length is 212.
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
  // The outline has 12 elements, so n, which also counts the begin op, is 13. Fill and stroke each
  // take n ops plus one to paint: 2 + 2 × 14 = 30, with the fill at index 15.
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

// The library's ground picture, 39 x 39: 17-point corners, 5-point edges;
// each of its nine parts has a colour of its own (the middle one must not
// show: the description's fill takes its place).
TEST(BubbleContentViewTest, TheGroundImageIsDrawnInNineParts) {
  using Pixel = platform::gfx::Image::Pixel;
  widgetkit_testing::ScopedResourceFolder folder;
  auto d = CVelloranBubbleDescription::defaultDescription();
  // Full alpha lets the middle come out as exactly (0, 0, 255, 255); the default background has
  // alpha 0.9.
  d->setBgColor(platform::gfx::Color{0, 0, 1, 1});
  CVelloranBubbleContentView content(d);
  EXPECT_EQ(content.constructBgImageInRect(Rect(0, 0, 100, 60)), nullptr);  // no picture

  const Pixel topLeft{200, 0, 0, 255}, topRight{0, 200, 0, 255}, bottomLeft{200, 200, 0, 255},
      bottomRight{0, 200, 200, 255}, top{10, 20, 30, 255}, bottom{40, 50, 60, 255}, left{70, 80, 90, 255},
      right{100, 110, 120, 255}, middle{255, 255, 255, 255};
  platform::gfx::Image ground(39, 39);
  for (int y = 0; y < 39; ++y) {  // rows from the top
    for (int x = 0; x < 39; ++x) {
      const int col = x < 17 ? 0 : x < 22 ? 1 : 2, row = y < 17 ? 0 : y < 22 ? 1 : 2;
      const Pixel parts[3][3] = {{topLeft, top, topRight}, {left, middle, right}, {bottomLeft, bottom, bottomRight}};
      ground.SetPixel(x, y, parts[row][col]);
    }
  }
  ASSERT_TRUE(ground.WritePngFile(folder.path() + "/vel_rvshadow_dialog_bg.png"));

  // The same view found no picture before, so a miss must not be remembered. The origin (30, 40)
  // does not shift the pixels; just the size counts.
  platform::ui::ViewImage::Ptr image = content.constructBgImageInRect(Rect(30, 40, 100, 60));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (platform::gfx::Size{100, 60}));
  const platform::gfx::Image& px = image->pixels();
  ASSERT_EQ(px.width(), 100);
  ASSERT_EQ(px.height(), 60);
  // With 17-point corners, the right ones cover columns 83 to 99 and the bottom ones rows 43 to
  // 59, so 94 and 54 fall inside them.
  EXPECT_EQ(px.PixelAt(5, 5), topLeft);
  EXPECT_EQ(px.PixelAt(94, 5), topRight);
  EXPECT_EQ(px.PixelAt(5, 54), bottomLeft);
  EXPECT_EQ(px.PixelAt(94, 54), bottomRight);
  EXPECT_EQ(px.PixelAt(50, 5), top);
  EXPECT_EQ(px.PixelAt(50, 54), bottom);
  EXPECT_EQ(px.PixelAt(5, 30), left);
  EXPECT_EQ(px.PixelAt(94, 30), right);
  EXPECT_EQ(px.PixelAt(50, 30), (Pixel{0, 0, 255, 255}));
  // An empty rectangle gives an empty image.
  image = content.constructBgImageInRect(Rect(0, 0, 0, 10));
  // An empty rectangle differs from a missing picture, which gives null.
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size().width, 0);
}

}  // namespace
