#include "video/render/vlx_mac_normal_render_view.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "video/render/vlx_mac_video_raw_renderer.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using Op = RecordingContext::OpKind;

std::vector<RecordingContext::Op> Ops(VlxMacNormalRenderView& view, Op kind) {
  RecordingContext recorder;
  view.Draw(recorder, view.bounds());
  std::vector<RecordingContext::Op> out;
  for (const auto& op : recorder.ops())
    if (op.kind == kind) out.push_back(op);
  return out;
}

class PlainViewTest : public testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::ResetForTesting(); }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  VlxMacNormalRenderView view_{Rect(0, 0, 200, 100)};
};

TEST_F(PlainViewTest, ReadsRectanglesWithItsOwnEdgeBits) {
  struct Case {
    VlxRenderRect rect;
    Rect expected;
  } cases[] = {
      // With the edge bits, edges from the left and the bottom.
      {{0x10 | 0x01 | 0x02 | 0x04 | 0x08, 0.25f, 0.25f, 0.75f, 0.75f}, Rect(0.25, 0.25, 0.5, 0.5)},
      {{0x10 | 0x01 | 0x02, 0.1f, 0.2f, 0.6f, 0.3f}, Rect(0.1, 0.3, 0.5, -0.1)},
      // Without them, from the other edges.
      {{0x10, 0.25f, 0.75f, 0.75f, 0.25f}, Rect(0.75, 0.25, -0.5, 0.5)},
      // Points, in the 200 x 100 view.
      {{0x01 | 0x02 | 0x04 | 0x08, 10, 30, 110, 80}, Rect(0.05, 0.2, 0.5, 0.5)},
  };
  for (const Case& c : cases) {
    const Rect r = view_.translateRenderRect(c.rect);
    EXPECT_NEAR(r.x(), c.expected.x(), 1e-6) << c.rect.flags;
    EXPECT_NEAR(r.y(), c.expected.y(), 1e-6) << c.rect.flags;
    EXPECT_NEAR(r.width(), c.expected.width(), 1e-6) << c.rect.flags;
    EXPECT_NEAR(r.height(), c.expected.height(), 1e-6) << c.rect.flags;
  }
  EXPECT_EQ(VlxNormalTranslateRenderRect({0x01, 10, 30, 110, 80}, {0, 0}), Rect());
}

TEST_F(PlainViewTest, RefusesYuy2AndBadSizesAndKeepsThePicture) {
  std::vector<char> red(((24 * 10 + 31) / 32) * 4 * 2, 0);
  for (size_t i = 0; i < red.size(); i += 3) red[i] = char(255);
  ASSERT_EQ(view_.renderFrame_Length_Width_Height_ColorSpace(red.data(), red.size(), 10, 2, 0), 0);
  std::vector<char> other(4096, 0);
  struct Case {
    int width, height, colorSpace;
    size_t length;
  } cases[] = {
      {10, 2, 1, other.size()},  // YUY2
      {10, 2, 2, other.size()},
      {0, 2, 0, other.size()},
      {10, -2, 0, other.size()},
      {8193, 1, 0, other.size()},
      {10, 2, 0, 63},  // two rows of 32 bytes, the last one's padding included
  };
  for (const Case& c : cases)
    EXPECT_EQ(view_.renderFrame_Length_Width_Height_ColorSpace(other.data(), c.length, c.width,
                                                               c.height, c.colorSpace),
              -1)
        << c.width << "x" << c.height << " cs" << c.colorSpace << " length " << c.length;
  EXPECT_EQ(view_.renderFrame_Length_Width_Height_ColorSpace(other.data(), 64, 10, 2, 0), 0);
  EXPECT_EQ(view_.renderFrame_Length_Width_Height_ColorSpace(nullptr, 64, 10, 2, 0), -1);
}

// 10 x 2: rows of 30 bytes padded to 32; the second row starts at 32.
TEST_F(PlainViewTest, DrawsTheStretchedPictureFromPaddedRows) {
  std::vector<char> bytes(64, 0);
  for (int x = 0; x < 10; ++x) {
    bytes[3 * x] = char(200);           // row 0 red
    bytes[32 + 3 * x + 2] = char(100);  // row 1 blue
  }
  bytes[30] = bytes[31] = char(255);  // padding, never drawn
  VlxMacNormalRenderView view(Rect(0, 0, 10, 2));
  view.setAspectRadioMode(1);  // kept, but this view stretches
  EXPECT_EQ(view.aspect_ratio_mode(), 1);
  ASSERT_EQ(view.renderFrame_Length_Width_Height_ColorSpace(bytes.data(), bytes.size(), 10, 2, 0), 0);
  platform::gfx::BitmapContext bitmap(10, 2, platform::gfx::BitmapContext::Origin::kTopLeft);
  view.Draw(bitmap, view.bounds());
  const Image image = bitmap.ToImage();
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(image.PixelAt(x, 0), (Image::Pixel{200, 0, 0, 255})) << x;
    EXPECT_EQ(image.PixelAt(x, 1), (Image::Pixel{0, 0, 100, 255})) << x;
  }

  const auto images = Ops(view_, Op::kDrawImage);
  EXPECT_TRUE(images.empty());  // view_ has no picture
  VlxMacNormalRenderView wide(Rect(0, 0, 200, 100));
  ASSERT_EQ(wide.renderFrame_Length_Width_Height_ColorSpace(bytes.data(), bytes.size(), 10, 2, 0), 0);
  const auto drawn = Ops(wide, Op::kDrawImage);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].rect, Rect(0, 0, 200, 100));
}

TEST_F(PlainViewTest, WithoutABackgroundColourNothingElseIsPainted) {
  EXPECT_TRUE(Ops(view_, Op::kFillRect).empty());
  EXPECT_EQ(view_.setRenderBackgroundColor(nullptr), -1);
  const Color grey = Color::FromRgba8(50, 50, 50);
  ASSERT_EQ(view_.setRenderBackgroundColor(&grey), 0);
  const auto fills = Ops(view_, Op::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, Rect(0, 0, 200, 100));
  EXPECT_EQ(fills[0].color, grey);
}

TEST_F(PlainViewTest, OverlayPicturesThenTextsInIdOrder) {
  platform::gfx::FixedTextMeasurer fixed{0.5, 0.75, 0.25};
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  Image a(4, 4), b(2, 2);
  // With every edge bit: x = left, y = 1 - bottom, right and 1 - top as
  // the far edges (from the bottom left): the bottom-right quarter.
  const VlxRenderRect all_edges = {0x1F, 0.5f, 0.5f, 1.0f, 1.0f};
  ASSERT_EQ(view_.addPicture_withID_withRect(&a, 7, all_edges), 0);
  ASSERT_EQ(view_.addPicture_withID_withRect(&b, 2, {0x1F, 0.0f, 0.0f, 0.5f, 0.5f}), 0);
  EXPECT_EQ(view_.addPicture_withID_withRect(nullptr, 3, all_edges), -1);
  const std::string caption = "Caption";
  platform::ui::TextAttributes attributes;
  attributes.color = Color::FromRgba8(255, 0, 0);
  ASSERT_EQ(view_.addText_withAttributes_withID_withRect(&caption, &attributes, 1,
                                                         {0x10, 0.0f, 0.0f, 1.0f, 1.0f}),
            0);
  const std::string empty;
  EXPECT_EQ(view_.addText_withAttributes_withID_withRect(&empty, &attributes, 2, all_edges), -1);
  EXPECT_EQ(view_.addText_withAttributes_withID_withRect(nullptr, &attributes, 2, all_edges), -1);

  RecordingContext recorder;
  view_.Draw(recorder, view_.bounds());
  std::vector<std::string> order;
  for (const auto& op : recorder.ops()) {
    if (op.kind == Op::kDrawImage) order.push_back("picture " + std::to_string(op.image_width));
    if (op.kind == Op::kDrawText) {
      order.push_back("text");
      // Fitted to the whole view: the largest size, cut with dots.
      EXPECT_EQ(op.text.substr(0, 1), "C");
      EXPECT_EQ(op.text.substr(op.text.size() - 3), "...");
      EXPECT_EQ(op.color, attributes.color);
    }
    if (op.kind == Op::kDrawImage && op.image_width == 4) {
      EXPECT_EQ(op.rect, Rect(100, 50, 100, 50));
    }
    if (op.kind == Op::kDrawImage && op.image_width == 2) {
      EXPECT_EQ(op.rect, Rect(0, 0, 100, 50));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"picture 2", "picture 4", "text"}));

  // Removing what is not there changes nothing and asks for no redraw.
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(view_.removePictureWithID(99), 0);
  EXPECT_EQ(view_.removeTextWithID(99), 0);
  EXPECT_FALSE(platform::RunLoop::Current().HasPendingTasks());
  EXPECT_EQ(view_.removePictureWithID(7), 0);
  EXPECT_EQ(view_.removeTextWithID(1), 0);
  EXPECT_EQ(Ops(view_, Op::kDrawImage).size(), 1u);
  EXPECT_TRUE(Ops(view_, Op::kDrawText).empty());
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

TEST_F(PlainViewTest, ClearFrameForgetsThePictureAndAsksForARedraw) {
  auto window = platform::ui::Window::Create({200, 100});
  auto* view = new VlxMacNormalRenderView(Rect(0, 0, 200, 100));
  window->content_view().AddSubview(std::unique_ptr<platform::ui::View>(view));
  (void)window->Snapshot();
  std::vector<char> bytes(64, 0);
  ASSERT_EQ(view->renderFrame_Length_Width_Height_ColorSpace(bytes.data(), 64, 10, 2, 0), 0);
  EXPECT_FALSE(window->NeedsDisplay());  // the redraw is posted to the main loop
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(window->NeedsDisplay());
  (void)window->Snapshot();
  ASSERT_EQ(view->clearFrame(), 0);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(window->NeedsDisplay());
  EXPECT_TRUE(Ops(*view, Op::kDrawImage).empty());
}

TEST_F(PlainViewTest, TheRendererMakesItForOtherRenderTypes) {
  SetVlxRenderViewMaker(nullptr);
  CVlxMacVideoRawRenderer renderer;
  renderer.AddRef();
  platform::ui::View host(Rect(0, 0, 320, 240));
  ASSERT_EQ(renderer.Init(0, &host), 1);
  ASSERT_EQ(host.subviews().size(), 1u);
  EXPECT_NE(dynamic_cast<VlxMacNormalRenderView*>(host.subviews().front()), nullptr);
  renderer.Uninit();
  EXPECT_TRUE(host.subviews().empty());
}

}  // namespace
