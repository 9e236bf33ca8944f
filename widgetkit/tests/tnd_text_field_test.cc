/*
 * Checks a text field in an offscreen window by snapshot pixels, by recorded drawing ops and by
 * what reaches the clipboard. Border and Inside sample two fixed points from a new snapshot at
 * every call, so they show the state at that moment. Mouse events go through the window, which is
 * how the field gets hover, first responder and selection. The tests switch the window's active
 * state themselves, for the editing look depends on it.
 */
#include "widgetkit/tnd_text_field.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modifiers.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using widgetkit_testing::Pixel;

class TndTextFieldTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  void SetUp() override {
    FixedTextWindowTest::SetUp();
    window_->SetBackgroundColor(platform::gfx::Color::Black());
    window_->Show();
    field_ = Add<TndTextField>(Rect(20, 20, 120, 40));
  }
  // The outermost ring of the field and a point well inside it.
  Pixel Border() { return window_->Snapshot().PixelAt(70, 20); }
  Pixel Inside() { return window_->Snapshot().PixelAt(70, 40); }
  TndTextField* field_ = nullptr;
};

TEST_F(TndTextFieldTest, TheBorderShowsRestHoverAndEditingInTheKeyWindow) {
  window_->SetActive(false);
  EXPECT_EQ(Border(), (Pixel{0xD7, 0xD7, 0xD8, 255}));
  EXPECT_EQ(Inside(), widgetkit_testing::kWhite);
  EXPECT_EQ(window_->Snapshot().PixelAt(70, 21), widgetkit_testing::kWhite);  // one point wide
  Mouse(platform::ui::MouseEvent::Type::kMoved, {70, 40});
  EXPECT_TRUE(field_->hovered());
  EXPECT_EQ(Border(), (Pixel{0xAE, 0xAE, 0xAF, 255}));
  // Clicked into while the window is not key: still only hovered.
  Mouse(platform::ui::MouseEvent::Type::kDown, {70, 40});
  Mouse(platform::ui::MouseEvent::Type::kUp, {70, 40});
  EXPECT_EQ(window_->first_responder(), field_);
  // Focus takes two things, being first responder and an active window; the click gave the first.
  // SetActive(true) below completes it without another click.
  EXPECT_FALSE(field_->isFocused());
  EXPECT_EQ(Border(), (Pixel{0xAE, 0xAE, 0xAF, 255}));
  window_->SetActive(true);
  EXPECT_TRUE(field_->isFocused());
  // The pointer is still over the field, so hover and editing both apply and the editing colour
  // wins.
  EXPECT_EQ(Border(), (Pixel{0x85, 0x86, 0x88, 255}));
  Mouse(platform::ui::MouseEvent::Type::kMoved, {190, 90});
  EXPECT_EQ(Border(), (Pixel{0x85, 0x86, 0x88, 255}));  // focus before hover
  window_->MakeFirstResponder(nullptr);
  EXPECT_EQ(Border(), (Pixel{0xD7, 0xD7, 0xD8, 255}));
}

// Its text is selected where it is drawn, inside the insets, and copied.
TEST_F(TndTextFieldTest, ADragSelectsTheTextUnderItAndShortcutCCopiesIt) {
  // The clipboard is shared by the process; text left by another test must not satisfy the check
  // below.
  platform::ui::Clipboard::ResetForTesting();
  window_->SetActive(true);
  field_->SetStringValue("abcdef");
  const double step = field_->font().size * 0.5;  // the fixed measurer's advance
  // The field's x 20, the text rectangle's 9 and 3 more before the first character make 32. At
  // font size 14 a step is 7, so the drag runs from 46 to 67, over the characters at index 2, 3
  // and 4.
  const double left = 20 + field_->cell().textRectForFrame(field_->bounds()).x() + 3;
  Mouse(platform::ui::MouseEvent::Type::kDown, {left + 2 * step, 40});
  Mouse(platform::ui::MouseEvent::Type::kDragged, {left + 5 * step, 40});
  Mouse(platform::ui::MouseEvent::Type::kUp, {left + 5 * step, 40});
  EXPECT_EQ(field_->SelectedText(), "cde");
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("c", platform::ui::kShortcut));
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "cde");
}

TEST_F(TndTextFieldTest, TextIsInsetNineAndTenAndInsetsBelowThreeGiveNone) {
  // The cell takes 3 off the field's insets, 12 - 3 = 9 and 13 - 3 = 10, and applies them on both
  // sides: 120 - 18 = 102 and 40 - 20 = 20.
  EXPECT_EQ(field_->cell().textRectForFrame(field_->bounds()), Rect(9, 10, 102, 20));
  EXPECT_EQ(field_->x_textinset(), 12u);
  EXPECT_EQ(field_->y_textinset(), 13u);
  field_->SetStringValue("abc");
  RecordingContext rec;
  field_->Draw(rec, field_->bounds());
  const auto clips = rec.OpsOfKind(RecordingContext::OpKind::kClipToRect);
  ASSERT_FALSE(clips.empty());
  EXPECT_EQ(clips.back().rect, Rect(9, 10, 102, 20));
  const auto texts = rec.OpsOfKind(RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].color, TndMeetingAdditions::colorWithRGB_alpha(0x6A6B6C, 1.0f));
  EXPECT_EQ(texts[0].font.size, 14);

  // One value below 3 and one equal to it; both end at zero, and the text gets the full bounds.
  field_->setX_textinset(2);
  field_->setY_textinset(3);
  EXPECT_EQ(field_->cell().x_textinset(), 0u);  // not the wrap-around of 2 - 3
  EXPECT_EQ(field_->cell().y_textinset(), 0u);
  EXPECT_EQ(field_->cell().textRectForFrame(field_->bounds()), Rect(0, 0, 120, 40));
}

TEST_F(TndTextFieldTest, ThePlaceholderKeepsItsOwnColourAndANullOneChangesNothing) {
  const std::string hint = "Meeting number";
  field_->setPlaceholderString(&hint);
  field_->setPlaceholderString(nullptr);
  EXPECT_EQ(field_->placeholderString(), hint);
  field_->setPlaceholder_color(platform::gfx::Color::Black());  // kept only
  RecordingContext rec;
  field_->Draw(rec, field_->bounds());
  EXPECT_EQ(rec.Texts(), std::vector<std::string>{hint});
  EXPECT_EQ(rec.OpsOfKind(RecordingContext::OpKind::kDrawText)[0].color,
            TndMeetingAdditions::colorWithRGB_alpha(0xAEAEAF, 1.0f));
  field_->SetStringValue("1");
  RecordingContext typed;
  field_->Draw(typed, field_->bounds());
  EXPECT_EQ(typed.Texts(), std::vector<std::string>{"1"});
}

TEST_F(TndTextFieldTest, ColourSettersShowAtTheNextRedrawOnly) {
  (void)window_->Snapshot();
  field_->setNormal_color(platform::gfx::Color{1, 0, 0, 1});
  // Rounding reaches 8 points in from the corners, so the border sample at x 70 is still on the
  // straight top edge.
  field_->setX_radius(8);
  // The snapshot above drew what was pending, so a dirty window here could come from the setters
  // alone.
  EXPECT_FALSE(window_->NeedsDisplay());
  field_->SetNeedsDisplay();
  EXPECT_EQ(Border(), widgetkit_testing::kRed);
}

}  // namespace
