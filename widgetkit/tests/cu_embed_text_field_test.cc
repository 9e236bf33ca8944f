/*
 * Checks the drawing of three small views: a text field with an engraved look, an image clipped to
 * a circle, and a button made of two caps and a stretched middle. Each test adds a view to the
 * fixture's window, sets its content, and reads the recorded operations for exact rectangles and
 * colours. Where clipping, fallback or orientation matters, it samples pixels from a snapshot
 * instead.
 */
#include "widgetkit/cu_embed_text_field.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/window.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using namespace widgetkit_testing;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using Op = RecordingContext::OpKind;

using SmallViewsTest = WindowTest;

TEST_F(SmallViewsTest, EngravedTextHasALightCopyOnePointBelowTheBlackOne) {
  platform::gfx::FixedTextMeasurer fixed;
  // The fixed measurer makes the text positions below the same on any machine.
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  auto* field = Add<CUEmbedTextField>(Rect(10, 10, 100, 20));
  field->SetStringValue("Hello");
  field->awakeFromNib();
  EXPECT_EQ(field->StringValue(), "Hello");
  auto texts = Ops(Op::kDrawText);
  // The measurer is a local, so the global pointer is cleared before the ASSERT, which could leave
  // the test early and let it dangle.
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Hello");
  EXPECT_EQ(texts[0].color, (Color{0.9, 0.9, 0.9, 1}));
  EXPECT_EQ(texts[1].color, Color::Black());
  // In the flipped field y runs down: the light copy is one point lower.
  EXPECT_EQ(texts[0].points[0].y - texts[1].points[0].y, 1);
  EXPECT_EQ(texts[0].points[0], (platform::gfx::Point{0, 9}));  // one ascent (0.75 x 12) down
  EXPECT_EQ(texts[0].points[0].x, texts[1].points[0].x);
}

TEST_F(SmallViewsTest, RoundImageIsClippedToACircleOnePointIn) {
  auto* v = Add<RovantaBorderImageView>(Rect(0, 0, 40, 60));
  EXPECT_TRUE(Ops(Op::kDrawImage).empty());  // nothing without an image
  v->setBorderRdius(7);
  EXPECT_EQ(v->borderRdius(), 7);
  v->setRoundImage(MakeImage(8, 8, [](int, int) { return kRed; }));
  auto images = Ops(Op::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The largest square in 40 by 60 has side 40 and starts at y = (60 - 40) / 2 = 10. One point in
  // from each edge gives (1, 11, 38, 38).
  EXPECT_EQ(images[0].rect, Rect(1, 11, 38, 38));
  auto strokes = Ops(Op::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color, (Color{187 / 255.0, 187 / 255.0, 187 / 255.0, 1}));
  EXPECT_EQ(strokes[0].line_width, 1);
  // By pixels: red inside the circle, nothing at the square's corners.
  const auto shot = window_->Snapshot();
  // (20, 30) is the centre of a circle of radius 19. (2, 12) is about 25 points away: inside the
  // image's square but outside the circle.
  EXPECT_EQ(shot.PixelAt(20, 30), kRed);
  EXPECT_EQ(shot.PixelAt(2, 12), kWhite);  // the window's background
}

TEST_F(SmallViewsTest, ThreePieceButtonStretchesTheMiddleBetweenItsCaps) {
  auto* b = Add<CUImageCompositeButton>(Rect(0, 0, 100, 20));
  b->setImages(MakeImage(10, 4, [](int, int) { return kRed; }), MakeImage(3, 4, [](int, int) { return kGreen; }),
               MakeImage(12, 4, [](int, int) { return kBlue; }));
  auto images = Ops(Op::kDrawImage);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].rect, Rect(0, 0, 10, 20));
  // The caps keep their own widths, 10 and 12, and the middle takes the rest: 100 - 10 - 12 = 78,
  // whatever its image's width. The 4 point height is stretched to 20.
  EXPECT_EQ(images[1].rect, Rect(10, 0, 78, 20));
  EXPECT_EQ(images[2].rect, Rect(88, 0, 12, 20));
  EXPECT_TRUE(Ops(Op::kDrawText).empty());  // no title, no bezel

  // Pressed with only a pressed left cap: only the left cap changes.
  b->setAltImages(MakeImage(10, 4, [](int, int) { return kBlack; }), nullptr, nullptr);
  platform::ui::MouseEvent down;
  down.type = platform::ui::MouseEvent::Type::kDown;
  down.location = {50, 10};
  window_->DispatchMouseEvent(down);
  const auto shot = window_->Snapshot();
  EXPECT_EQ(shot.PixelAt(5, 10), kBlack);
  EXPECT_EQ(shot.PixelAt(50, 10), kGreen);
  EXPECT_EQ(shot.PixelAt(95, 10), kBlue);
}

TEST_F(SmallViewsTest, ThreePieceButtonDrawsItsImagesUprightInItsFlippedSpace) {
  auto* b = Add<CUImageCompositeButton>(Rect(0, 0, 30, 20));
  // Row 1 is red and row 0 blue. A symmetric image would look the same upside down, so two colours
  // are needed to show that the flipped space does not turn it over.
  auto two_tone = [] { return MakeImage(10, 2, [](int, int y) { return y == 1 ? kRed : kBlue; }); };
  b->setImages(two_tone(), two_tone(), two_tone());
  const auto shot = window_->Snapshot();
  EXPECT_EQ(shot.PixelAt(15, 2), kRed);    // the image's top row on top
  EXPECT_EQ(shot.PixelAt(15, 17), kBlue);
  EXPECT_TRUE(b->IsFlipped());
}

}  // namespace
