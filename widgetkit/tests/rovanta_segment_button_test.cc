/*
 * Checks segment buttons and the bar that holds them: sizes, order and place in the bar, then the
 * title colour, icon and background names picked for each state. The bar owns its segments, sorts
 * them by priority and gives each a place number, which in turn decides the background pieces.
 * Most tests set a state in one go and query the button, while the icon and flash tests read a
 * recorded drawing. The flash test runs on a manual clock and depends on the order of drawing and
 * ticking.
 */
#include "widgetkit/rovanta_segment_button.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using widgetkit_testing::MakeImage;
using Image = RovantaSegmentButton::Image;

// Pictures told apart by their width in the recording.
Image Icon(int w) { return MakeImage(w, 10, [](int, int) { return widgetkit_testing::kRed; }); }

// Makes a segment with a normal icon and no other picture, owned by the caller until it is moved
// into a bar. The default tag of -1 is also what a new segment carries.
std::unique_ptr<RovantaSegmentButton> Segment(long priority, long tag = -1) {
  auto b = RovantaSegmentButton::
      InitFixWidthButtonWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
          "S", Icon(20), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  b->SetPriority(priority);
  b->SetTag(tag);
  return b;
}

Color RGB(uint32_t rgb) { return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f); }

// What one drawing of the segment shows: the icon's width and the title's
// colour.
struct Shown {
  int icon = 0;
  Color title;
};
// Later operations overwrite earlier ones, so the icon reported is the last image drawn and a
// background drawn before it does not count. An icon of 0 means no image was drawn. While a
// warning flashes, calling this has a side effect: it moves on to the next flash image.
Shown Draw(RovantaSegmentButton& b) {
  RecordingContext rec;
  b.Draw(rec, b.bounds());
  Shown out;
  for (const auto& op : rec.ops()) {
    if (op.kind == RecordingContext::OpKind::kDrawImage) out.icon = op.image_width;
    if (op.kind == RecordingContext::OpKind::kDrawText) out.title = op.color;
  }
  return out;
}

class RovantaSegmentTest : public widgetkit_testing::FixedTextWindowTest {};

TEST_F(RovantaSegmentTest, WidthFollowsTheTitleAndTheIconBetween48And63) {
  // 6 points a character.
  auto wide = RovantaSegmentButton::
      InitWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
          "A rather long title", Icon(20), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The 19 characters measure 114 points and are held to 63. "Mute" measures 24 and is raised to
  // 48.
  EXPECT_EQ(wide->frame(), Rect(0, 0, 63, 48));
  Image normal = Icon(20), press = Icon(21);
  auto small = RovantaSegmentButton::
      InitWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
          "Mute", normal, press, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(small->frame(), Rect(0, 0, 48, 48));
  // The missing ones come from the normal images.
  EXPECT_EQ(small->GetNormalEnterImage(), normal);
  EXPECT_EQ(small->GetOpenImage(), normal);
  // A missing open-press image is filled from the normal press image, not from the plain normal
  // one.
  EXPECT_EQ(small->GetOpenPressImage(), press);
  EXPECT_EQ(small->GetOpenEnterImage(), normal);
  EXPECT_EQ(small->GetTag(), -1);
  EXPECT_EQ(small->GetPriority(), 0);
  EXPECT_TRUE(small->GetBeDrawBackground());
}

// The first segment starts at 1 and each next one 64 further on, so three give 1, 65 and 129 and a
// bar width of 1 + 3 * 64 = 193. The height given to the bar stays, while its width of 10 is
// replaced.
TEST_F(RovantaSegmentTest, TheBarRunsByPriorityAtAPitchOf64) {
  RovantaSegmentView bar(Rect(0, 0, 10, 48));
  // Added out of order on purpose. Priority 5 gets tag 7 and the other two share tag 9, ready for
  // the removal by tag.
  for (long p : {5, 1, 3}) bar.AddSegment(Segment(p, p == 5 ? 7 : 9));
  std::vector<long> order;
  std::vector<double> xs;
  for (auto* v : bar.subviews()) {
    order.push_back(static_cast<RovantaSegmentButton*>(v)->GetPriority());
    xs.push_back(v->frame().x());
  }
  EXPECT_EQ(order, (std::vector<long>{1, 3, 5}));
  EXPECT_EQ(xs, (std::vector<double>{1, 65, 129}));
  EXPECT_EQ(bar.frame().size, (platform::gfx::Size{193, 48}));
  std::vector<int> positions;
  for (auto* v : bar.subviews()) positions.push_back(static_cast<RovantaSegmentButton*>(v)->GetButtonPosition());
  // Place numbers do not run from left to right: 1 is the first segment, 3 a middle one, 2 the
  // last. A segment alone in the bar has 4, and one outside the bar has 0.
  EXPECT_EQ(positions, (std::vector<int>{1, 3, 2}));

  bar.RemoveSegmentWithTag(9);  // both segments with the tag
  ASSERT_EQ(bar.GetCount(), 1);
  auto* only = static_cast<RovantaSegmentButton*>(bar.subviews()[0]);
  EXPECT_EQ(only->GetPriority(), 5);
  EXPECT_EQ(only->GetButtonPosition(), 4);
  EXPECT_EQ(only->frame().x(), 1);
  EXPECT_EQ(bar.frame().width(), 65);
  // Priority 0 sorts ahead of the remaining 5, so the segment that stood alone changes its place
  // from 4 to 2. Places are worked out again when the bar's contents change.
  bar.AddSegment(Segment(0));
  EXPECT_EQ(static_cast<RovantaSegmentButton*>(bar.subviews()[0])->GetButtonPosition(), 1);
  EXPECT_EQ(only->GetButtonPosition(), 2);
  RovantaSegmentButton loose(Rect(0, 0, 63, 48));
  EXPECT_EQ(loose.GetButtonPosition(), 0);
  EXPECT_EQ(bar.GetButtonPosition(&loose), 0);
  // A null view sorts before a segment, and a view that is not a segment compares as equal to one.
  EXPECT_EQ(RovantaCompareSubViews(nullptr, only, nullptr), -1);
  platform::ui::View plain;
  EXPECT_EQ(RovantaCompareSubViews(&plain, only, nullptr), 0);
}

// A segment of a three-segment bar in a given state.
struct State {
  // The defaults describe an enabled segment at rest. The warning image starts as present, so a
  // warning case has it unless the case turns it off.
  bool open = false, pressed = false, hovered = false, enabled = true, warning = false, warning_image = true,
       disabled_image = false, mute = false, panel = false, colours = false;
};

// Most fields are written both ways, so a segment can be reused for the next state. Hover and the
// two custom colours are exceptions: they are switched on but not off again. A caller that reuses
// a segment must send the mouse exit itself, or use a fresh segment for each case.
void Apply(RovantaSegmentButton& b, const State& s) {
  b.SetKind(platform::ui::Button::Kind::kCheckBox);
  b.SetState(s.open);
  b.SetHighlighted(s.pressed);
  b.SetEnabled(s.enabled);
  if (s.hovered) b.MouseEntered({});
  // Sets the warning without starting the flash, so the colours and icons under test do not depend
  // on time.
  b.SetBeWarningNoFlash(s.warning);
  b.SetWarningImage(s.warning_image ? Icon(30) : nullptr);
  b.SetDisabledImage(s.disabled_image ? Icon(31) : nullptr);
  b.SetBeMuteSelf(s.mute);
  b.SetBePanelButton(s.panel);
  if (s.colours) {
    b.setNormalColor(RGB(0x111111));
    b.setPressColor(RGB(0x222222));
  }
}

// Custom colours come before the warning row: pressed, warning and colours together give 0x222222,
// not 0x8F4000. A warning without its image turns the title white. Muting changes the colours of
// an open segment, while a closed one keeps the ordinary row, apart from the pale 0xD4D4D4 when
// disabled. That same pale colour otherwise needs a disabled image, without which a disabled
// segment in warning keeps its warning colour.
TEST_F(RovantaSegmentTest, TitleColoursByState) {
  struct Case {
    State state;
    uint32_t rgb;
  } cases[] = {
      {{}, 0x666666},
      {{.hovered = true}, 0x049FD9},
      {{.pressed = true}, 0x049FD9},
      {{.open = true, .panel = true}, 0x049FD9},
      {{.open = true, .hovered = true, .panel = true}, 0x037FAD},
      {{.open = true, .pressed = true, .panel = true}, 0x025F82},
      {{.warning = true}, 0xF36D00},
      {{.hovered = true, .warning = true}, 0xD97100},
      {{.pressed = true, .warning = true}, 0x8F4000},
      {{.warning = true, .warning_image = false}, 0xFFFFFF},
      {{.enabled = false, .disabled_image = true}, 0xD4D4D4},
      {{.enabled = false, .warning = true}, 0xF36D00},  // no disabled image: the warning row
      {{.mute = true}, 0x666666},
      {{.hovered = true, .mute = true}, 0x049FD9},
      {{.enabled = false, .mute = true}, 0xD4D4D4},
      {{.open = true, .mute = true}, 0xED4132},
      {{.open = true, .hovered = true, .mute = true}, 0xC9372A},
      {{.open = true, .pressed = true, .mute = true}, 0xA52D22},
      {{.open = true, .enabled = false, .mute = true}, 0xF6A098},
      {{.colours = true}, 0x111111},
      {{.pressed = true, .colours = true}, 0x222222},
      {{.pressed = true, .warning = true, .colours = true}, 0x222222},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A new segment for each case keeps hover and custom colours from leaking into the next one.
    auto* b = Add<RovantaSegmentButton>(Rect(0, 0, 63, 48));
    Apply(*b, cases[i].state);
    EXPECT_EQ(b->GetSegmentTitleColor(), RGB(cases[i].rgb)) << "case " << i;
    (void)b->RemoveFromSuperview();
  }
}

// The names are the left, centre and right pieces. The first segment has a rounded left piece name
// and takes the centre name for its right; the middle and last ones begin with the "devide" piece,
// so a boundary between two segments belongs to the segment on its right. The state picks the
// family: normal, open_press or alert.
TEST_F(RovantaSegmentTest, BackgroundPieceNamesByPlaceAndState) {
  using Names = std::array<std::string, 3>;
  RovantaSegmentView bar(Rect(0, 0, 10, 48));
  for (long p : {1, 2, 3}) bar.AddSegment(Segment(p));
  auto* first = static_cast<RovantaSegmentButton*>(bar.subviews()[0]);
  auto* middle = static_cast<RovantaSegmentButton*>(bar.subviews()[1]);
  auto* last = static_cast<RovantaSegmentButton*>(bar.subviews()[2]);
  EXPECT_EQ(first->GetBackgroundImageNames(),
            (Names{"NF_btnbg_normal_left.png", "NF_btnbg_normal_center.png", "NF_btnbg_normal_center.png"}));
  Apply(*middle, {.open = true, .pressed = true});
  EXPECT_EQ(middle->GetBackgroundImageNames(),
            (Names{"NF_btnbg_open_press_center_devide.png", "NF_btnbg_open_press_center.png",
                   "NF_btnbg_open_press_center.png"}));
  Apply(*last, {.warning = true});
  EXPECT_EQ(last->GetBackgroundImageNames(),
            (Names{"NF_btnbg_alert_center_devide.png", "NF_btnbg_alert_center.png", "NF_btnbg_alert_right.png"}));
  last->SetBeDrawBackground(false);
  EXPECT_EQ(last->GetBackgroundImageNames(), std::nullopt);
  // Real pictures go in, so that being cleared and being left alone give different results.
  Image l = Icon(1), c = Icon(1), r = Icon(1);
  last->GetBackgroundImage(&l, &c, &r);  // no background: all cleared
  EXPECT_FALSE(l || c || r);
  l = Icon(1);
  RovantaSegmentButton loose(Rect(0, 0, 63, 48));
  loose.GetBackgroundImage(&l, &c, &r);  // no place: left as they were
  EXPECT_TRUE(l);

  // With a single picture the open state alone picks the "_press" name of the place, even when the
  // segment is pressed as well. Pressed without open has its own name on the left and in the
  // centre, while the right place keeps the normal one.
  struct Single {
    RovantaSegmentButton* segment;
    State state;
    const char* name;
  } singles[] = {
      {first, {}, "NF_btnbg_normal_left.png"},
      {first, {.pressed = true}, "NF_btnbg_normal_press_left.png"},
      {first, {.open = true}, "NF_btnbg_left_press.png"},
      {middle, {.pressed = true}, "NF_btnbg_normal_press_center.png"},
      {middle, {.open = true, .pressed = true}, "NF_btnbg_center_press.png"},
      {last, {.pressed = true}, "NF_btnbg_normal_right.png"},
      {last, {.open = true}, "NF_btnbg_right_press.png"},
  };
  for (const Single& s : singles) {
    // Segments are reused between these cases, which works because none of them sets hover or
    // custom colours.
    Apply(*s.segment, s.state);
    EXPECT_EQ(s.segment->GetSingleBackgroundImageName(), s.name) << s.name;
  }
  EXPECT_EQ(loose.GetSingleBackgroundImageName(), "");
  (void)bar.RemoveSegment(first);
  (void)bar.RemoveSegment(last);
  // With both neighbours removed the middle segment stands alone, and place 4 picks the round
  // pictures.
  Apply(*middle, {});
  EXPECT_EQ(middle->GetSingleBackgroundImageName(), "NF_btnbg_round_normal.png");
  Apply(*middle, {.pressed = true});
  EXPECT_EQ(middle->GetSingleBackgroundImageName(), "NF_btnbg_round_press.png");
}

TEST_F(RovantaSegmentTest, IconsByState) {
  auto* b = Add<RovantaSegmentButton>(Rect(0, 0, 63, 48));
  // This constructor does not fill in missing images from the normal ones. That is why the open
  // and pressed case below shows 13, the open image, and not 11.
  b->SetNormalImage(Icon(10));
  b->SetNormalPressImage(Icon(11));
  b->SetNormalEnterImage(Icon(12));
  b->SetOpenImage(Icon(13));
  b->SetOpenEnterImage(Icon(15));
  b->SetWarningPressImage(Icon(32));
  b->SetTitle("T");
  struct Case {
    State state;
    int icon;
  } cases[] = {
      {{.warning_image = false}, 10},
      {{.pressed = true, .warning_image = false}, 11},
      {{.hovered = true, .warning_image = false}, 12},
      {{.open = true, .warning_image = false}, 13},
      {{.open = true, .pressed = true, .warning_image = false}, 13},  // no open-press image
      {{.open = true, .hovered = true, .warning_image = false}, 15},
      {{.warning = true}, 30},
      {{.pressed = true, .warning = true}, 32},
      {{.warning = true, .warning_image = false}, 10},  // the normal icon, and a white title
      {{.enabled = false, .warning = true, .disabled_image = true}, 31},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Ends the hover left by an earlier case, which applying the next state would not undo.
    b->MouseExited({});
    Apply(*b, cases[i].state);
    // The disabled image wins over the warning image, so the last case gives 31 and not 30.
    EXPECT_EQ(Draw(*b).icon, cases[i].icon) << "case " << i;
  }
  Apply(*b, {.warning = true, .warning_image = false});
  EXPECT_EQ(Draw(*b).title, Color::White());
}

// A warning set this way flashes for six ticks of half a second, counted while the window is
// visible, and stays set afterwards. Two clocks are at work: each drawing changes the icon, while
// each tick changes the background family.
TEST_F(RovantaSegmentTest, AWarningFlashesSixVisibleTicks) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  auto* bar = Add<RovantaSegmentView>(Rect(0, 0, 65, 48));
  auto owned = Segment(1);
  // The plain pointer is taken before ownership moves to the bar, and it is good until the window
  // that holds the bar is destroyed.
  RovantaSegmentButton* b = owned.get();
  bar->AddSegment(std::move(owned));
  b->SetFlashImage(Icon(41), Icon(42));
  b->SetBeWarning(true);
  EXPECT_TRUE(b->IsFlashing());
  EXPECT_EQ(b->flash_count(), 6);
  // Two seconds would be four ticks at half a second each, yet the count stays at 6.
  platform::RunLoop::Current().RunFor(std::chrono::seconds(2));  // the window is hidden: nothing counts
  EXPECT_EQ(b->flash_count(), 6);
  window_->Show();
  // Each drawing hands the next image out; the title's colour is asked for
  // after the icon.
  Shown one = Draw(*b), two = Draw(*b);
  EXPECT_EQ(one.icon, 41);
  // The title's colour goes with the picture just handed out: white with 41, 0xFC481F with 42.
  EXPECT_EQ(one.title, Color::White());
  EXPECT_EQ(two.icon, 42);
  EXPECT_EQ(two.title, RGB(0xFC481F));
  std::vector<std::string> families;
  for (int i = 0; i < 5; ++i) {
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
    // Index 1 is the centre piece, whose name tells the family without regard to the segment's
    // place.
    families.push_back((*b->GetBackgroundImageNames())[1]);
  }
  EXPECT_EQ(families, (std::vector<std::string>{"NF_btnbg_alert_center.png", "NF_btnbg_normal_center.png",
                                                "NF_btnbg_alert_center.png", "NF_btnbg_normal_center.png",
                                                "NF_btnbg_alert_center.png"}));
  EXPECT_TRUE(b->IsFlashing());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
  EXPECT_FALSE(b->IsFlashing());  // the sixth tick ends it
  EXPECT_TRUE(b->GetBeWarning());
  EXPECT_EQ(Draw(*b).icon, 20);  // no warning image: the normal icon
  b->StartFlash();
  // Ten seconds are twenty ticks, well past six: a flash started directly has no count to run down
  // and lasts until the warning is cleared or it is stopped.
  platform::RunLoop::Current().RunFor(std::chrono::seconds(10));
  EXPECT_TRUE(b->IsFlashing());  // unlimited
  b->SetBeWarning(false);
  EXPECT_FALSE(b->IsFlashing());
  // The window and its segment go first, while the clock is still installed; the local clock is
  // then detached before it leaves scope.
  window_.reset();
  platform::RunLoop::Current().SetClock(nullptr);
}

}  // namespace
