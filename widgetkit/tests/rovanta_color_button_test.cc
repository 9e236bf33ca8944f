/*
 * Checks the colour button and its icon cell: where icon and title are placed, how a disabled
 * button is drawn, and when choosing a colour set resets the text colours. Positions are asked of
 * the cell's layout and then compared with what a recording context received. A measurer giving
 * half the font size per character makes the widths exact, and it has to be current for as long as
 * the window and its buttons exist.
 */
#include "widgetkit/rovanta_color_button.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;

// Titles 8 points a character at 16 points.
class RovantaColorButtonTest : public widgetkit_testing::WindowTest {
 protected:
  // The measurer is installed before the base set-up creates anything that might measure text.
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    WindowTest::SetUp();
  }
  void TearDown() override {
    // The window goes while the measurer is still current. The global pointer is cleared
    // afterwards, because measurer_ dies with the fixture and later tests must not reach it.
    window_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  RovantaColorButton* IconButton(double width) {
    auto* b = Add<RovantaColorButton>(Rect(0, 0, width, 30));
    auto cell = std::make_unique<RovantaIconImageButtonCell>();
    cell->setFont({"Lucida Grande", 16});
    cell->setImage(widgetkit_testing::MakeImage(16, 16, [](int, int) { return widgetkit_testing::kRed; }));
    // The button owns the cell from here on; the tests reach it again through b->cell().
    b->setCell(std::move(cell));
    b->SetTitle("abcdefghij");  // 80 points
    return b;
  }
  platform::gfx::FixedTextMeasurer measurer_{0.5};
};

TEST_F(RovantaColorButtonTest, IconAndTitleAreCentredAsAGroupOrStartAtTheMargin) {
  // In 200 points, icon 16, gap 10 and title 72 make a group of 98, so it starts at (200 - 98) / 2
  // = 51 and the title at 51 + 16 + 10 = 77. In 100 points the group doesn't fit between margins
  // of 15, so the icon starts at 15 and the title gets what remains: 100 - 15 - 41 = 44.
  struct Case {
    double width, icon_x, title_x, title_w;
  } cases[] = {{200, 51, 77, 72}, {100, 15, 41, 44}};
  for (const Case& c : cases) {
    RovantaColorButton* b = IconButton(c.width);
    // The cast holds because IconButton installed a cell of exactly this type.
    auto& cell = static_cast<RovantaIconImageButtonCell&>(b->cell());
    const auto l = cell.IconLayout(b->bounds(), {16, 16}, b->title());
    EXPECT_EQ(l.icon, Rect(c.icon_x, 7, 16, 16)) << c.width;
    EXPECT_EQ(l.title, Rect(c.title_x, 5, c.title_w, 20)) << c.width;
    // Drawn: the title once, at the title's place, then the icon.
    RecordingContext rec;
    b->Draw(rec, b->bounds());
    ASSERT_EQ(rec.Texts().size(), 1u);
    const auto images = rec.OpsOfKind(RecordingContext::OpKind::kDrawImage);
    ASSERT_FALSE(images.empty());
    // The icon is drawn last, so back() finds it even if other pictures were drawn before it.
    EXPECT_EQ(images.back().image_width, 16);
    EXPECT_EQ(rec.OpsOfKind(RecordingContext::OpKind::kDrawText)[0].points[0].x, c.title_x);
    (void)b->RemoveFromSuperview();
  }
}

TEST_F(RovantaColorButtonTest, ADisabledIconIsHalfOpaqueWithTheDisabledTextColour) {
  RovantaColorButton* b = IconButton(200);
  auto& cell = b->cell();
  cell.setNormalTextRGB(0x112233);
  cell.setDisabledTextRGB(0x445566);
  // Each call draws into a new context, so the second result reflects the disabled state and
  // nothing left from the first.
  auto drawn = [&] {
    RecordingContext rec;
    b->Draw(rec, b->bounds());
    const auto images = rec.OpsOfKind(RecordingContext::OpKind::kDrawImage);
    const auto texts = rec.OpsOfKind(RecordingContext::OpKind::kDrawText);
    return std::pair{images.back().paint.alpha, texts.at(0).color};
  };
  auto [alpha, colour] = drawn();
  EXPECT_EQ(alpha, 1.0);
  EXPECT_EQ(colour, TndMeetingAdditions::colorWithRGB_alpha(0x112233, 1));
  b->SetEnabled(false);
  std::tie(alpha, colour) = drawn();
  EXPECT_EQ(alpha, 0.5);
  EXPECT_EQ(colour, TndMeetingAdditions::colorWithRGB_alpha(0x445566, 1));
}

TEST_F(RovantaColorButtonTest, TheColourSetAndItsTextColours) {
  auto* b = Add<RovantaColorButton>(Rect(0, 0, 80, 24));
  b->setColorCellType(2);
  EXPECT_EQ(b->rovantaCell().cellImageType(), 2u);
  // A custom colour makes a reset visible: it survives choosing set 2 again, and changing to set 1
  // replaces it with white.
  b->rovantaCell().setNormalTextRGB(0x123456);
  b->setColorCellType(2);  // the same set: nothing is reset
  EXPECT_EQ(b->rovantaCell().normalTextRGB(), 0x123456u);
  b->setColorCellType(1);
  EXPECT_EQ(b->rovantaCell().normalTextRGB(), 0xFFFFFFu);
  RovantaGreenIconImageButtonCell green;
  // This cell starts with colour set 2 without setColorCellType being called.
  EXPECT_EQ(green.cellImageType(), 2u);
  // Without an icon the title is the base cell's.
  auto plain = std::make_unique<RovantaIconImageButtonCell>();
  b->setCell(std::move(plain));
  b->SetTitle("Go");
  RecordingContext rec;
  b->Draw(rec, b->bounds());
  EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Go"});
}

}  // namespace
