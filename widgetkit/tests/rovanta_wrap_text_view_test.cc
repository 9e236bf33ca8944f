/*
 * Checks two wrapping text views: one that extracts the last line of its text, and one that acts
 * as a link over its text. With 6 points a character, "join the call" breaks in a 60-point view
 * before "call", so the second line is short and leaves empty space beside it. Link tests send
 * mouse events and read the look, the delegate's count and the stored text attributes.
 */
#include "widgetkit/rovanta_wrap_text_view.h"

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;

using WrapTextTest = widgetkit_testing::FixedTextWindowTest;

TEST_F(WrapTextTest, TheLastLineIsItsOneWord) {
  auto* v = Add<RovantaWrapTextView>(Rect(0, 0, 60, 24));
  platform::ui::TextAttributes bold;
  bold.bold = true;
  v->SetText("join the call", bold);  // "join the " fits 60, "call" wraps
  // The last line is worked out on request, so the call is repeated after the text changes.
  v->extractLastLineString();
  EXPECT_EQ(v->numberOfLines(), 2);
  EXPECT_EQ(v->lastLineString().Utf8(), "call");
  EXPECT_TRUE(v->lastLineString().AttributesAt(0).bold);
  // The rectangle is that of the whole line, 60 wide, although "call" itself takes 24.
  EXPECT_EQ(v->lastRect(), Rect(0, 12, 60, 12));
  v->SetText("", bold);
  v->extractLastLineString();
  EXPECT_EQ(v->numberOfLines(), 0);
}

struct Starts : VelloranWrapTextView::Delegate {
  void onAlwaysStartVideo() override { ++n; }
  int n = 0;
};

// The empty part of the last line does not belong to the link, so x = 20 hits and x = 40 misses at
// the same height.
TEST_F(WrapTextTest, TheLinkIsOnlyOverItsText) {
  auto* v = Add<VelloranWrapTextView>(Rect(0, 0, 60, 24));
  v->SetText("join the call", {});
  EXPECT_TRUE(v->isMouseInsideView({55, 5}));   // anywhere on the first line
  EXPECT_TRUE(v->isMouseInsideView({20, 18}));  // on "call"
  EXPECT_FALSE(v->isMouseInsideView({40, 18})); // after its end (24 + 5)
  Starts starts;
  v->setDelegate(&starts);
  Mouse(platform::ui::MouseEvent::Type::kMoved, {20, 18});
  EXPECT_EQ(v->look(), VelloranWrapTextView::Look::kHover);
  Mouse(platform::ui::MouseEvent::Type::kDown, {20, 18});
  // The delegate hears of the click on the press, before the button is released.
  EXPECT_EQ(starts.n, 1);
  EXPECT_EQ(v->look(), VelloranWrapTextView::Look::kPressed);
  EXPECT_EQ(v->storage().AttributesAt(0).color, VelloranWrapTextView::ColorOf(VelloranWrapTextView::Look::kPressed));
  Mouse(platform::ui::MouseEvent::Type::kUp, {40, 18});
  EXPECT_EQ(v->look(), VelloranWrapTextView::Look::kNormal);
  EXPECT_EQ(VelloranWrapTextView::ColorOf(VelloranWrapTextView::Look::kHover),
            (platform::gfx::Color{0x03 / 255.0, 0x93 / 255.0, 0xC9 / 255.0, 1}));
}

TEST_F(WrapTextTest, AnAttributeSetReplacesTheWholeTextsAttributes) {
  auto* v = Add<VelloranWrapTextView>(Rect(0, 0, 60, 24));
  platform::ui::TextAttributes bold;
  bold.bold = true;
  bold.size = 20;
  v->SetText("join the call", bold);
  v->modifyTextAttribute(nullptr);  // nothing changes
  EXPECT_TRUE(v->storage().AttributesAt(0).bold);
  EXPECT_EQ(v->storage().AttributesAt(0).size, 20);
  // The normal set: 12 points in the link's normal blue, over every character.
  const platform::ui::TextAttributes normal = v->normalTextAttribute();
  EXPECT_EQ(normal.size, 12);
  EXPECT_EQ(normal.color, VelloranWrapTextView::ColorOf(VelloranWrapTextView::Look::kNormal));
  // The set replaces the old attributes outright, so bold and size 20 do not survive; index 12 is
  // the last of the 13 characters.
  v->modifyTextAttribute(&normal);
  for (size_t at : {size_t{0}, size_t{12}}) EXPECT_EQ(v->storage().AttributesAt(at), normal) << at;
  // A set given in its place is what leaving the link shows.
  platform::ui::TextAttributes red;
  red.color = platform::gfx::Color{1, 0, 0, 1};
  v->setNormalTextAttribute(red);
  platform::ui::MouseEvent e{};
  // Leaving applies the stored normal set, even without an earlier enter event.
  v->MouseExited(e);
  EXPECT_EQ(v->storage().AttributesAt(5), red);
}

}  // namespace
