/*
 * Checks the player's geometry and status table as pure functions, with y counted upwards. Sizes
 * go in and frames come out, or no value when a side is zero. The control bar tests instead change
 * a layout struct in place, and there the hidden flags make a repeated call harmless. Halves left
 * over from centring are rounded down.
 */
#include "moviekit/player/player_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace moviekit;
using platform::gfx::Rect;
using platform::gfx::Size;

// The columns are independent of each other: 0 and 8 allow importing without a bar, and 201 and
// 202 allow the fit button without forwarding pictures.
TEST(PlayerStatusTableTest, WhatEachCodeAllows) {
  struct Case {
    int code;
    bool bar, import, pictures, fit;
  } cases[] = {
      {0, false, true, false, false},   {1, true, true, true, true},      {2, true, true, false, false},
      {3, true, true, true, true},      {4, false, false, false, false},  {8, false, true, false, false},
      {100, true, true, true, true},    {103, false, false, false, false}, {200, true, true, false, false},
      {201, true, true, false, true},   {202, true, true, false, true},   {203, false, false, false, false},
      {204, false, false, false, false}, {205, false, true, false, false}, {206, false, true, false, false},
  };
  for (const Case& c : cases) {
    const PlayerStatusRule r = StatusRule(c.code);
    EXPECT_EQ(r.control_bar, c.bar) << c.code;
    EXPECT_EQ(r.importing_success, c.import) << c.code;
    EXPECT_EQ(r.pictures_forwarded, c.pictures) << c.code;
    EXPECT_EQ(r.fit_button, c.fit) << c.code;
  }
  // Pictures go on only in 1, 3 and 100.
  int forwarding = 0;
  // The sweep takes in codes that the table above does not list, so a permissive default would
  // raise the count.
  for (int code = 0; code < 300; ++code) forwarding += StatusRule(code).pictures_forwarded;
  EXPECT_EQ(forwarding, 3);
}

// A picture is put in a 4:3 box and the bar's height is added. In the first case, 980 wide (1000
// less 10 a side) gives 735, plus 30 is 765, and (800 - 765) / 2 = 17.5 becomes 17. At natural
// size the same picture takes 640 x 510, centred at (180, 145).
TEST(MovieBoxTest, FitModesAndMargins) {
  struct Case {
    Size picture, space;
    double bar;
    int fit;
    Rect frame;
  } cases[] = {
      {{640, 360}, {1000, 800}, 30, 0, Rect(10, 17, 980, 765)},
      {{640, 360}, {1000, 800}, 30, 1, Rect(180, 145, 640, 510)},
      // Audio only lays out the default picture.
      {kDefaultPictureSize, {1000, 800}, 30, 1, Rect(260, 205, 480, 390)},
      // A space smaller than the box fits whatever the mode.
      {{640, 480}, {320, 300}, 0, 1, Rect(10, 37, 300, 225)},
      // A space wider than the box's aspect: scaled by the height (1.25) to
      // 800 x 630 at (400, 0), cut by the bar's 30 to the height (760 wide at
      // 420), then 20 off for the bottom margin (26.7 off the width, 13.3
      // further right).
      {{640, 480}, {1600, 600}, 30, 0, Rect(433, 10, 733, 580)},
      // The same at natural size: 640 x 510, centred both ways.
      {{640, 480}, {1600, 600}, 30, 1, Rect(480, 45, 640, 510)},
  };
  for (const Case& c : cases) {
    const auto r = MovieBoxFrame(c.picture, c.space, c.bar, c.fit);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.frame) << c.picture.width << "x" << c.picture.height << " in " << c.space.width << " fit "
                           << c.fit;
  }
  // A zero side in either the picture or the space gives no frame.
  EXPECT_FALSE(MovieBoxFrame({0, 360}, {1000, 800}, 30, 0).has_value());
  EXPECT_FALSE(MovieBoxFrame({640, 360}, {1000, 0}, 30, 0).has_value());
}

// The box encloses the picture, so only the side that is too short grows: 640 x 360 gains height,
// 300 x 400 gains width, and a 4:3 picture is unchanged.
TEST(MovieBoxTest, FourThreeBox) {
  EXPECT_EQ(FourThreeBox({640, 360}), (Size{640, 480}));
  EXPECT_EQ(FourThreeBox({300, 400}), (Size{400 * 4.0 / 3, 400}));
  EXPECT_EQ(FourThreeBox({640, 480}), (Size{640, 480}));
}

// Both the status and the room must agree. Statuses 2 and 101 refuse although 640 x 480 fits well
// inside the space.
TEST(FitButtonTest, EnabledByStatusAndRoom) {
  const Size box{640, 480}, natural{640, 360}, space{1000, 800};
  EXPECT_TRUE(FitButtonEnabled(1, box, natural, space, 30, 1));
  EXPECT_FALSE(FitButtonEnabled(2, box, natural, space, 30, 1));
  EXPECT_FALSE(FitButtonEnabled(101, box, natural, space, 30, 1));
  EXPECT_TRUE(FitButtonEnabled(202, box, natural, space, 30, 1));
  // No room for the box: only fit mode 0 with a natural size that fits.
  EXPECT_FALSE(FitButtonEnabled(1, {980, 765}, natural, space, 30, 1));
  // Mode 0 is the filled one, so a box that already takes the space can still go back to the
  // natural 640 x 360.
  EXPECT_TRUE(FitButtonEnabled(1, {980, 765}, natural, space, 30, 0));
}

// Odd remainders round down: (640 - 321) / 2 = 159.5 gives 159. Mode 0 or a true flag fills the
// whole box instead. A picture 480 wide gets no frame here, although the box is wider.
TEST(SmallPictureTest, CentredAtItsSizeOrFilling) {
  EXPECT_EQ(SmallPictureFrame({320, 240}, {640, 480}, false, 1), Rect(160, 120, 320, 240));
  EXPECT_EQ(SmallPictureFrame({321, 241}, {640, 480}, false, 1), Rect(159, 119, 321, 241));
  EXPECT_EQ(SmallPictureFrame({320, 240}, {640, 480}, false, 0), Rect(0, 0, 640, 480));
  EXPECT_EQ(SmallPictureFrame({320, 240}, {640, 480}, true, 1), Rect(0, 0, 640, 480));
  EXPECT_FALSE(SmallPictureFrame({480, 240}, {640, 480}, false, 1).has_value());
  EXPECT_FALSE(SmallPictureFrame({0, 240}, {640, 480}, false, 1).has_value());
}

// The extra width is shared by both sides, (252 - 200) / 2 = 26, and the extra height goes below,
// 32 - 20 = 12. The result is then pushed inside the enclosing view: 850 - 26 + 252 = 1076 passes
// the right edge at 1000, so x becomes 748.
TEST(EmbedControlbarTest, AtLeastTheMinimumAndInsideTheEnclosingView) {
  EXPECT_EQ(AVMinEmbedControlbarWidth, 252);
  EXPECT_EQ(AVMinEmbedControlbarHeight, 32);
  // 200 x 20 visible: 252 wide, 26 to the left, 12 lower.
  EXPECT_EQ(EmbedControlbarFrame(Rect(300, 100, 200, 20), {200, 20}, Rect(0, 0, 1000, 800), false),
            Rect(274, 88, 252, 32));
  // Cut off below: the bar stays at the visible part's bottom.
  EXPECT_EQ(EmbedControlbarFrame(Rect(300, 100, 200, 20), {200, 60}, Rect(0, 0, 1000, 800), true),
            Rect(274, 100, 252, 32));
  // Against the enclosing view's right and left edges.
  EXPECT_EQ(EmbedControlbarFrame(Rect(850, 100, 200, 20), {200, 20}, Rect(100, 0, 900, 800), false),
            Rect(748, 88, 252, 32));
  // Centring would put x at 84, left of the enclosing view's 100, so it moves to 100.
  EXPECT_EQ(EmbedControlbarFrame(Rect(110, 100, 200, 20), {200, 20}, Rect(100, 0, 900, 800), false),
            Rect(100, 88, 252, 32));
  // A wide, wholly visible player: its own width, 32 high.
  EXPECT_EQ(EmbedControlbarFrame(Rect(0, 0, 400, 300), {400, 300}, Rect(0, 0, 1000, 800), false),
            Rect(0, 0, 400, 32));
  // An empty player frame gives no bar frame.
  EXPECT_FALSE(EmbedControlbarFrame(Rect(0, 0, 0, 20), {200, 20}, Rect(0, 0, 1000, 800), false).has_value());
}

// The controls touch each other in one row from 0 to 485, so a gap or an overlap after a move
// shows up as a wrong x.
ControlBarLayout Bar() {
  ControlBarLayout b;
  b.start.frame = Rect(0, 0, 29, 30);
  b.slider.frame = Rect(29, 0, 200, 30);
  b.time.frame = Rect(229, 0, 80, 30);
  b.mute.frame = Rect(309, 0, 29, 30);
  b.volume.frame = Rect(338, 0, 60, 30);
  b.unmute.frame = Rect(398, 0, 29, 30);
  b.fit.frame = Rect(427, 0, 29, 30);
  b.full.frame = Rect(456, 0, 29, 30);
  return b;
}

// Hiding the full screen button also hides the fit button, but only one slot of 29 is closed: the
// fit button itself moves into the free place. The start button stays, and the slider takes up the
// 29 points.
TEST(ControlBarMovesTest, HidingControlsMovesTheNamedOnes29Points) {
  ControlBarLayout b = Bar();
  HideFullscreenButton(b);
  EXPECT_TRUE(b.full.hidden);
  EXPECT_TRUE(b.fit.hidden);
  EXPECT_EQ(b.fit.frame.x(), 456);
  EXPECT_EQ(b.unmute.frame.x(), 427);
  EXPECT_EQ(b.volume.frame.x(), 367);
  EXPECT_EQ(b.mute.frame.x(), 338);
  EXPECT_EQ(b.time.frame.x(), 258);
  EXPECT_EQ(b.slider.frame.width(), 229);
  EXPECT_EQ(b.start.frame.x(), 0);
  HideFullscreenButton(b);  // once only
  EXPECT_EQ(b.slider.frame.width(), 229);

  // Hiding the fit button can be undone, and each direction acts only on a change of state;
  // otherwise a second call would widen the slider again.
  ControlBarLayout f = Bar();
  SetFitButtonHidden(f, true);
  EXPECT_EQ(f.time.frame.x(), 258);
  EXPECT_EQ(f.unmute.frame.x(), 427);
  EXPECT_EQ(f.slider.frame.width(), 229);
  SetFitButtonHidden(f, true);
  EXPECT_EQ(f.slider.frame.width(), 229);
  SetFitButtonHidden(f, false);
  EXPECT_FALSE(f.fit.hidden);
  EXPECT_EQ(f.time.frame.x(), 229);
  EXPECT_EQ(f.slider.frame.width(), 200);

  // Three controls go at once: 29 + 60 + 29 = 118 points, which move the time label and widen the
  // slider.
  ControlBarLayout v = Bar();
  SetVolumeUIHidden(v);
  EXPECT_TRUE(v.mute.hidden && v.volume.hidden && v.unmute.hidden);
  EXPECT_EQ(v.time.frame.x(), 229 + 118);
  EXPECT_EQ(v.slider.frame.width(), 318);

  // The slider now runs from its own x of 29 to 4 points before the mute button at 309, which
  // makes 276.
  ControlBarLayout t = Bar();
  SetTimeDisplayUIHidden(t);
  EXPECT_TRUE(t.time.hidden);
  EXPECT_EQ(t.slider.frame.width(), 309 - 29 - 4);
}

}  // namespace
