/*
 * Checks the layout and the two looks of a strip with an icon and a text, whose height follows the
 * text, and then looks up the real pictures in an application folder. The fixed measurer makes the
 * expected sizes computable by hand. The last test changes the process-wide resource folder and
 * sets the old one again at its end.
 */
#include "widgetkit/popups/rovaanta_warning_view.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/tnd_host_strings.h"

namespace {

using platform::gfx::Rect;

// Lines 13 high, 6.5 points a character.
class WarningViewTest : public ::testing::Test {
 protected:
  // Has to be in place before a view is built or given text, as the heights below rest on its
  // character and line sizes.
  void SetUp() override { platform::gfx::TextMeasurer::SetCurrent(&fixed_); }
  void TearDown() override { platform::gfx::TextMeasurer::SetCurrent(nullptr); }
  platform::gfx::FixedTextMeasurer fixed_;
};

TEST_F(WarningViewTest, BuildsIconAndTextFromTheBounds) {
  RovaantaWarningView v(Rect(0, 0, 300, 50));
  // The icon lies 10 from the left and 10 below the top: 50 - 10 - 16 = 24. The text starts 8
  // after it at 34 and ends 10 before the right edge: 300 - 34 - 10 = 256.
  EXPECT_EQ(v.warningImageView()->frame(), Rect(10, 24, 16, 16));
  EXPECT_EQ(v.warningTextField()->frame(), Rect(34, 10, 256, 30));
  EXPECT_FALSE(v.warningTextField()->IsEditable());
  EXPECT_EQ(v.iconName(), "rovanta_warningview_warning.png");
}

TEST_F(WarningViewTest, HeightFollowsTheTextKeepingTheTopEdge) {
  struct Case {
    bool flipped;
    const char* text;
    double y, height;
  };
  // From a 50-high strip at y 100: empty 36; one line 13 + 20 = 33; a line
  // wrapped at 252 points (39 characters of 6.5) twice: 39 + 20 = 59.
  const std::string long_text(80, 'x');
  // The 80 characters are 520 points long, more than two lines of 252 can hold, so they take three
  // lines: 3 x 13 = 39.
  const Case cases[] = {
      {false, "", 114, 36},
      {false, "One line", 117, 33},
      {false, long_text.c_str(), 91, 59},
      {true, "", 100, 36},
      {true, "One line", 100, 33},
      {true, long_text.c_str(), 100, 59},
  };
  for (const Case& c : cases) {
    RovaantaWarningView v(Rect(20, 100, 300, 50));
    // The flag goes in before the text, so the resize already knows which edge to hold.
    v.setMFilppe(c.flipped);
    v.setWarningText(c.text);
    // Unflipped, the top at 100 + 50 = 150 stays: 114 + 36, 117 + 33 and 91 + 59 all give 150.
    // Flipped, the origin itself is the top and stays at 100.
    EXPECT_EQ(v.frame(), Rect(20, c.y, 300, c.height)) << c.flipped << " " << c.text;
    // The icon stays at the top, the text takes the height less 20.
    EXPECT_EQ(v.warningImageView()->frame().y(), c.height - 26);
    EXPECT_EQ(v.warningTextField()->frame().height(), c.height - 20);
  }
}

TEST_F(WarningViewTest, ErrorLookSwapsIconAndBackground) {
  RovaantaWarningView v(Rect(0, 0, 200, 40));
  EXPECT_EQ(v.BackgroundColor(), platform::gfx::Color::FromRgba8(0xFB, 0xF3, 0xDC));
  v.setIsError(true);
  EXPECT_EQ(v.iconName(), "rovanta_warningview_error.png");
  EXPECT_EQ(v.BackgroundColor(), platform::gfx::Color::FromRgba8(0xFC, 0xE2, 0xE0));
  // The look has to go back as well, since one strip can show an error and later a warning.
  v.setIsError(false);
  EXPECT_EQ(v.iconName(), "rovanta_warningview_warning.png");
  platform::gfx::RecordingContext rec;
  // Drawing code that asks for the current context, instead of using the one passed in, then
  // reaches the same recording.
  platform::ui::ScopedCurrentContext current(&rec);
  v.Draw(rec, v.bounds());
  EXPECT_FALSE(rec.ops().empty());
}

}  // namespace

namespace {

TEST(PopupArtTest, TheBuiltIconsAreFound) {
  const char* app = std::getenv("QVX_APP_DIR");
  // Without the variable there are no built pictures to look for, so the test is skipped and does
  // not fail.
  if (!app) GTEST_SKIP() << "no application folder";
  const std::string before = CountrySourceData::ResourceFolder();
  CountrySourceData::SetResourceFolder(std::string(app) + "/widgetkit.resources");
  struct Case {
    const char* name;
    int side;
  };
  for (const Case& c : {Case{"warninglogo.png", 64}, Case{"dialog_logo_TandorBall.png", 64},
                        Case{"rovanta_warningview_warning.png", 16}, Case{"rovanta_warningview_error.png", 16}}) {
    const auto image = widgetkit::LibraryImageNamed(c.name);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->width(), c.side) << c.name;
  }
  // The path leads back to a picture found just above, so the refusal comes from the form of the
  // name and not from a missing file.
  EXPECT_FALSE(widgetkit::LibraryImageNamed("../widgetkit.resources/warninglogo.png"));
  // Built while the folder is still set, so that its icon can be found.
  RovaantaWarningView v(Rect(0, 0, 200, 40));
  EXPECT_TRUE(v.warningImageView()->image());
  CountrySourceData::SetResourceFolder(before);
}

}  // namespace
