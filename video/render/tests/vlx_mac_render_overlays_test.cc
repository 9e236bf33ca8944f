#include "video/render/vlx_mac_render_overlays.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::Size;

// Every code point is half the size wide; a line is the size tall.
class FixedMeasurerTest : public testing::Test {
 protected:
  void SetUp() override { platform::gfx::TextMeasurer::SetCurrent(&measurer_); }
  void TearDown() override { platform::gfx::TextMeasurer::SetCurrent(nullptr); }
  platform::gfx::FixedTextMeasurer measurer_{0.5, 0.75, 0.25};
};

TEST(TranslateRenderRect, FractionsAndPointsFromEachEdge) {
  struct Case {
    VlxRenderRect rect;
    Size bounds;
    Rect expected;
  };
  const Case cases[] = {
      {{0x10, 0.25f, 0.25f, 0.75f, 0.75f}, {640, 480}, Rect(0.25, 0.25, 0.5, 0.5)},
      // Left and right measured from the right edge.
      {{0x13, 0.75f, 0.0f, 0.25f, 0.5f}, {640, 480}, Rect(0.25, 0.5, 0.5, 0.5)},
      // Top and bottom measured from the bottom edge.
      {{0x1C, 0.1f, 0.9f, 0.6f, 0.3f}, {640, 480}, Rect(0.1, 0.3, 0.5, 0.6)},
      // Points from the top left, in a 200 x 100 view.
      {{0x00, 10, 20, 110, 70}, {200, 100}, Rect(0.05, 0.3, 0.5, 0.5)},
      {{0x0F, 10, 20, 110, 70}, {200, 100}, Rect(0.95, 0.7, -0.5, -0.5)},
      // Points in a view without a size: empty instead of a division by zero.
      {{0x00, 10, 20, 110, 70}, {0, 0}, Rect()},
      {{0x00, 10, 20, 110, 70}, {200, 0}, Rect()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << k.rect.flags << " left " << k.rect.left);
    const Rect r = VlxTranslateRenderRect(k.rect, k.bounds);
    EXPECT_NEAR(r.origin.x, k.expected.origin.x, 1e-6);
    EXPECT_NEAR(r.origin.y, k.expected.origin.y, 1e-6);
    EXPECT_NEAR(r.size.width, k.expected.size.width, 1e-6);
    EXPECT_NEAR(r.size.height, k.expected.size.height, 1e-6);
  }
}

TEST_F(FixedMeasurerTest, DrawStringsFitTheirBoxWithThreeDots) {
  struct Case {
    std::string text;
    float max_width, max_height;
    std::string fitted;
    double size;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"Hello", 100, 10, "Hello", 10},
      {"Hello", 100, 10.5f, "Hello", 10},
      {"Hello world", 40, 10, "Hello...", 10},  // 5 a character, 15 for the dots
      {"Hello world", 20, 10, "H...", 10},      // one character is all that is kept
      {"Hello world", 1, 10, "H...", 10},
      {"W", 2, 10, "...", 10},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 20, 10, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 10},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 20, 10, "\xc3\xa9...", 10},
      // Too low for size 1: the default size.
      {"Hi", 100, 0.5f, "Hi", platform::gfx::kUserInterfaceFontSize},
      {"Hi", inf, inf, "Hi", 4096},
  };
  const platform::ui::TextAttributes red{.color = {1, 0, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text + " in " + std::to_string(k.max_width) + " x " + std::to_string(k.max_height));
    const VlxDrawString got = GetDrawString(k.text, &red, k.max_width, k.max_height);
    EXPECT_EQ(got.text, k.fitted);
    EXPECT_EQ(got.font.size, k.size);
    EXPECT_EQ(got.font.family, platform::gfx::UserInterfaceFont().family);
    EXPECT_TRUE(got.has_attributes);
    EXPECT_EQ(got.color, red.color);
  }
  const VlxDrawString empty = GetDrawString("", &red, 100, 10);
  EXPECT_EQ(empty.text, "");
  EXPECT_FALSE(empty.has_attributes);
  EXPECT_FALSE(GetDrawString("Hi", nullptr, 100, 10).has_attributes);
}

TEST_F(FixedMeasurerTest, ATextIsDrawnAboveThePictureOfTheSameIdAtItsNaturalSize) {
  VlxMacRenderOverlays overlays;
  const Size view{200, 100};
  const std::string text = "Hi";
  const platform::ui::TextAttributes attributes;
  const platform::gfx::Image picture(8, 4);
  ASSERT_EQ(overlays.AddText(&text, &attributes, 3, {0x10, 0.5f, 0.5f, 1.0f, 0.6f}, view), 0);
  ASSERT_EQ(overlays.AddPicture(&picture, 3, {0x10, 0.0f, 0.0f, 0.5f, 0.5f}, view), 0);
  EXPECT_EQ(overlays.records().size(), 2u);
  EXPECT_EQ(overlays.records().count(1003), 1u);
  EXPECT_EQ(overlays.records().count(2003), 1u);

  overlays.UpdateImages(view);
  platform::gfx::RecordingContext rec;
  overlays.Draw(rec, view);
  // The box is 100 x 10: size 10, two characters 10 wide; the placed
  // rectangle shrinks to that and keeps its origin (0.5, 0.4).
  EXPECT_EQ(rec.Log(),
            "image (0,0 100x50) 8x4\n"
            "image (100,50 10x10) 10x10\n");
}

TEST_F(FixedMeasurerTest, AReplacementKeepsItsRecordAndIsRebuiltAtTheNextDraw) {
  VlxMacRenderOverlays overlays;
  const Size view{100, 100};
  const platform::gfx::Image small(2, 2), large(4, 3);
  const VlxRenderRect rect = {0x10, 0, 0, 1, 1};
  ASSERT_EQ(overlays.AddPicture(&small, 3, rect, view), 0);
  overlays.UpdateImages(view);
  EXPECT_FALSE(overlays.records().at(1003).dirty);
  EXPECT_EQ(overlays.records().at(1003).image.width(), 2);

  ASSERT_EQ(overlays.AddPicture(&large, 3, {0x10, 0.5f, 0.5f, 1, 1}, view), 0);
  ASSERT_EQ(overlays.records().size(), 1u);
  const VlxMacRenderTextPictureInfo& info = overlays.records().at(1003);
  EXPECT_TRUE(info.dirty);
  EXPECT_EQ(info.image.width(), 2);  // the old image until the next draw
  EXPECT_EQ(info.placed, Rect(0.5, 0, 0.5, 0.5));
  overlays.UpdateImages(view);
  EXPECT_EQ(info.image.width(), 4);

  // Picture id 1003 is text id 3's key: the picture takes the record over.
  const std::string text = "Hi";
  ASSERT_EQ(overlays.AddText(&text, nullptr, 3, rect, view), 0);
  ASSERT_EQ(overlays.AddPicture(&small, 1003, rect, view), 0);
  EXPECT_FALSE(overlays.records().at(2003).text.has_value());
  EXPECT_TRUE(overlays.records().at(2003).picture.has_value());

  EXPECT_EQ(overlays.AddPicture(nullptr, 4, rect, view), -1);
  const std::string none;
  EXPECT_EQ(overlays.AddText(&none, nullptr, 4, rect, view), -1);
  EXPECT_EQ(overlays.AddText(nullptr, nullptr, 4, rect, view), -1);
  EXPECT_EQ(overlays.records().size(), 2u);
  EXPECT_TRUE(overlays.Remove(1003));
  EXPECT_FALSE(overlays.Remove(1003));
  EXPECT_EQ(overlays.records().size(), 1u);
}

}  // namespace
