#include "widgetkit/kyrn_action_text_field.h"

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::ui::MouseEvent;

class ActionTextFieldTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  // Text and alignment are set before the caller names the link, so its rectangle is worked out on
  // the final layout.
  KYRNActionTextField* Field(double width, const char* text, KYRNActionTextField::Alignment a) {
    auto* f = Add<KYRNActionTextField>(Rect(0, 0, width, 20));
    f->SetStringValue(text);
    f->setAlignment(a);
    return f;
  }
};

struct Clicks : KYRNActionTextFieldDelegate {
  void didClickActionField(KYRNActionTextField*) override { ++n; }
  int n = 0;
};

TEST_F(ActionTextFieldTest, TheRectangleFollowsTheAlignmentAndTheWidth) {
  struct Case {
    double width;
    KYRNActionTextField::Alignment alignment;
    // The eleven characters take 66 points. Right alignment starts the text at 200 - 66 = 134 and
    // the link at 182; centring starts them at 67 and 115. In the 60-point field the text starts
    // at 0, so the link would span 48 to 66 and is cut to 12 points.
    Rect want;
  } cases[] = {
      {200, KYRNActionTextField::kLeft, Rect(48, 0, 18, 12)},
      {200, KYRNActionTextField::kRight, Rect(200 - 66 + 48, 0, 18, 12)},
      {200, KYRNActionTextField::kCentered, Rect((200 - 66) / 2.0 + 48, 0, 18, 12)},
      {200, KYRNActionTextField::kNatural, Rect(48, 0, 18, 12)},
      {60, KYRNActionTextField::kRight, Rect(48, 0, 12, 12)},  // narrower than the text: cut at the width
      {40, KYRNActionTextField::kLeft, Rect()},                // starts beyond the visible width
  };
  for (const Case& c : cases) {
    // Runs the fixture's set-up once more for each case, on top of the run gtest makes before the
    // test body.
    SetUp();
    KYRNActionTextField* f = Field(c.width, "Call me now", c.alignment);
    f->setActionString("now");
    EXPECT_EQ(f->action_range(), (KYRNActionTextField::Range{8, 3}));
    EXPECT_EQ(f->action_rect(), c.want) << c.width << " " << c.alignment;
    EXPECT_EQ(f->tracking_areas().size(), c.want.IsEmpty() ? 0u : 1u);
  }
}

TEST_F(ActionTextFieldTest, OnlyAClickThatStartsAndEndsOnTheLinkIsTold) {
  KYRNActionTextField* f = Field(200, "Call me now", KYRNActionTextField::kLeft);
  f->setActionString("now");
  Clicks clicks;
  f->setDelegate(&clicks);
  // The link spans x 48 to 66, so 55 and 60 hit it and 10 misses.
  Mouse(MouseEvent::Type::kDown, {55, 5});
  Mouse(MouseEvent::Type::kUp, {60, 5});
  EXPECT_EQ(clicks.n, 1);
  Mouse(MouseEvent::Type::kDown, {10, 5});  // starts outside
  Mouse(MouseEvent::Type::kUp, {60, 5});
  Mouse(MouseEvent::Type::kDown, {55, 5});  // ends outside
  Mouse(MouseEvent::Type::kUp, {10, 5});
  EXPECT_EQ(clicks.n, 1);
  f->setEnabled(false);
  // Index 1 is the link, drawn after the plain "Call me ". Disabling turns it grey as well as
  // stopping the clicks; enabling brings the blue back.
  EXPECT_EQ(Ops(platform::gfx::RecordingContext::OpKind::kDrawText)[1].color, (platform::gfx::Color{0.5, 0.5, 0.5, 1}));
  Mouse(MouseEvent::Type::kDown, {55, 5});
  Mouse(MouseEvent::Type::kUp, {60, 5});
  EXPECT_EQ(clicks.n, 1);
  f->setEnabled(true);
  EXPECT_EQ(Ops(platform::gfx::RecordingContext::OpKind::kDrawText)[1].color, (platform::gfx::Color{0, 0, 1, 1}));
}

TEST_F(ActionTextFieldTest, RangesPastTheTextAreRefusedAndTheLinkIsDrawnApart) {
  KYRNActionTextField* f = Field(200, "Call me now", KYRNActionTextField::kLeft);
  // Characters 9 to 11 would end at 12, one past the eleven-character text. The range is refused
  // whole, not shortened.
  f->setActionRange({9, 3});
  EXPECT_EQ(f->action_range(), (KYRNActionTextField::Range{}));
  const platform::gfx::Color red{1, 0, 0, 1};
  f->setActionRange_hasUnderLine_withColor({0, 4}, false, &red);
  auto texts = Ops(platform::gfx::RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Call");
  EXPECT_EQ(texts[0].color, red);
  EXPECT_FALSE(texts[0].underline);
  EXPECT_EQ(texts[1].text, " me now");
  // The rest of the text starts where "Call" ends: 4 characters at 6 points.
  EXPECT_EQ(texts[1].points[0].x, 24);
  // A string that isn't found empties the range, but the rectangle of "Call" remains until
  // clearActionRect drops it together with its tracking area.
  f->setActionString("absent");
  EXPECT_EQ(f->action_range(), (KYRNActionTextField::Range{}));
  EXPECT_EQ(f->action_rect(), Rect(0, 0, 24, 12));  // the rectangle stays until it is reset
  f->clearActionRect();
  EXPECT_EQ(f->action_rect(), Rect());
  EXPECT_TRUE(f->tracking_areas().empty());
}

TEST_F(ActionTextFieldTest, HoverShowsTheHandAndTheUnderline) {
  KYRNActionTextField* f = Field(200, "Call me now", KYRNActionTextField::kLeft);
  // The underline is off for the link itself, so one seen below can only come from hovering.
  f->setActionRange_hasUnderLine_withColor({8, 3}, false, nullptr);
  f->setShowUnderlineWhenMouseEntered(true);
  Mouse(MouseEvent::Type::kMoved, {55, 5});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  EXPECT_TRUE(Ops(platform::gfx::RecordingContext::OpKind::kDrawText)[1].underline);
  Mouse(MouseEvent::Type::kMoved, {10, 5});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kArrow);
  EXPECT_FALSE(Ops(platform::gfx::RecordingContext::OpKind::kDrawText)[1].underline);
}

}  // namespace
