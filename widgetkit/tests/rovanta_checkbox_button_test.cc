/*
 * Checks a checkbox button and its cell: the height that fits a wrapped title, the choice among
 * eight box pictures, the source of the hover state, and title truncation. Drawing goes into a
 * recording context, and the tests read back which images and texts were issued. Pictures differ
 * only in width, so a recorded image width identifies the state drawn. The cell behaves
 * differently in a button, where its own tracking area reports hovering, and in a table, where the
 * table sets it.
 */
#include "widgetkit/rovanta_checkbox_button.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/table_view.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using widgetkit_testing::MakeImage;

// Eight box pictures told apart by their width.
RovantaCheckboxButtonCell::Images Boxes() {
  RovantaCheckboxButtonCell::Images images;
  // The key order fixes the widths the tests rely on: 1 to 4 are unchecked normal, disabled, hover
  // and pressed, and 5 to 8 are the same four checked.
  int w = 1;
  for (const char* key :
       {RovantaCheckboxButtonCellUncheckedImage, RovantaCheckboxButtonCellUncheckedDisabledImage,
        RovantaCheckboxButtonCellUncheckedHoverImage, RovantaCheckboxButtonCellUncheckedPressedImage,
        RovantaCheckboxButtonCellCheckedImage, RovantaCheckboxButtonCellCheckedDisabledImage,
        RovantaCheckboxButtonCellCheckedHoverImage, RovantaCheckboxButtonCellCheckedPressedImage})
    images[key] = MakeImage(w++, 18, [](int, int) { return widgetkit_testing::kBlue; });
  return images;
}

class RovantaCheckboxTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  // The box's picture width in one drawing, 0 for none.
  int BoxShown(RovantaCheckboxButton& b) {
    RecordingContext rec;
    b.Draw(rec, b.bounds());
    // Returns on the first image drawn, so the loop body runs at most once.
    for (const auto& op : rec.OpsOfKind(RecordingContext::OpKind::kDrawImage)) return op.image_width;
    return 0;
  }
};

TEST_F(RovantaCheckboxTest, TheHeightFitsTheWrappedTitle) {
  auto* b = Add<RovantaCheckboxButton>(Rect(10, 10, 84, 30));
  // The font is set before the title because setting the title is what resizes the frame.
  b->cell().setFont({"Lucida Grande", 12});  // 6 points a character, lines 12 high
  // 60 points for the title: ten characters a line.
  const std::string three_lines = "aaaaaaaa bbbbbbbb cccccccc";
  b->setTitle(&three_lines);
  // Two eight-letter words don't fit in ten characters, so each word gets its own line: 3 × 12 =
  // 36. Origin and width stay as they were.
  EXPECT_EQ(b->frame(), Rect(10, 10, 84, 36));
  EXPECT_FLOAT_EQ(b->getPreferedHeight(), 36);
  const std::string empty;
  b->setTitle(&empty);
  EXPECT_EQ(b->frame().height(), 18);
  b->setTitle(nullptr);
  EXPECT_EQ(b->cell().text(), "");
  EXPECT_EQ(b->frame().height(), 18);
  const std::string one = "short";
  b->setTitle(&one);
  EXPECT_EQ(b->frame().height(), 18);  // one 12-point line: the minimum
  EXPECT_FLOAT_EQ(b->maxWidth(), 84);
  // At size 10 a character takes 5 points, so four fit in 24 and the text breaks into two lines of
  // 10. The width returned is the limit of 24, not the 20 points the words use.
  EXPECT_EQ(RovantaCheckboxButton::getTextLayoutByWidthAndFont_Width_Font("aaaa bbbb", 24, {"x", 10}),
            (platform::gfx::Size{24, 20}));
}

TEST_F(RovantaCheckboxTest, TheBoxFollowsStateHoverPressAndEnabled) {
  auto* b = Add<RovantaCheckboxButton>(Rect(0, 0, 100, 18));
  const auto boxes = Boxes();
  b->cell().setImages(&boxes);
  // Disabled outranks both pressed and hover, and pressed outranks hover: {0, true, true, true}
  // gives 4, the pressed picture, not 3.
  struct Case {
    int state;
    bool enabled, hover, pressed;
    int box;
  } cases[] = {
      {0, true, false, false, 1},  {0, true, true, false, 3},   {0, true, true, true, 4},
      {1, true, false, false, 5},  {1, true, true, false, 7},   {1, true, false, true, 8},
      {0, false, true, false, 2},  {1, false, false, true, 6},
      {-1, true, false, false, 1},  // mixed shows unchecked
      {-1, false, false, false, 2},
  };
  for (const Case& c : cases) {
    b->cell().setState(c.state);
    b->SetEnabled(c.enabled);
    b->cell().setHover2(c.hover);
    b->SetHighlighted(c.pressed);
    EXPECT_EQ(BoxShown(*b), c.box) << c.state << c.enabled << c.hover << c.pressed;
  }
}

TEST_F(RovantaCheckboxTest, HoverComesFromItsOwnAreaInAButtonAndFromTheTableInATable) {
  auto* b = Add<RovantaCheckboxButton>(Rect(20, 20, 100, 18));
  const auto boxes = Boxes();
  b->cell().setImages(&boxes);
  // This drawing is a needed step as well as a check: without the area it installs, the mouse move
  // below would not set the hover state.
  EXPECT_EQ(BoxShown(*b), 1);  // the first drawing installs the area
  EXPECT_NE(b->cell().trackingArea(), 0);
  // The button covers x 20 to 120 and y 20 to 38, so this point is inside and {150, 80} is
  // outside.
  Mouse(platform::ui::MouseEvent::Type::kMoved, {30, 25});
  EXPECT_TRUE(b->cell().isHover());
  EXPECT_EQ(BoxShown(*b), 3);
  b->cell().setHover(false);  // only a table says so
  EXPECT_TRUE(b->cell().isHover());
  Mouse(platform::ui::MouseEvent::Type::kMoved, {150, 80});
  EXPECT_FALSE(b->cell().isHover());

  platform::ui::TableView table(Rect(0, 0, 200, 100));
  RovantaCheckboxButtonCell cell("in a row");
  cell.setImages(&boxes);
  // Having a table as control view switches the cell to the other mode: drawing installs no area,
  // mouseEntered has no effect, and setHover does.
  cell.setControlView(&table);
  RecordingContext rec;
  cell.drawInteriorWithFrame_inView(rec, Rect(0, 0, 100, 18), table);
  EXPECT_EQ(cell.trackingArea(), 0);
  EXPECT_TRUE(table.tracking_areas().empty());
  cell.mouseEntered();  // no area of its own: ignored
  EXPECT_FALSE(cell.isHover());
  cell.setHover(true);
  EXPECT_TRUE(cell.isHover());
  cell.setPressed(true);
  EXPECT_TRUE(cell.isPressed());
  // Hover is still set here, yet the picture is 4, unchecked pressed, by the same ranking as in a
  // button.
  EXPECT_EQ(cell.getImage()->size().width, 4);
}

TEST_F(RovantaCheckboxTest, ATruncatedTitleIsOneLeftAlignedLineEndingInAnEllipsis) {
  auto* b = Add<RovantaCheckboxButton>(Rect(0, 0, 84, 18));
  b->cell().setFont({"Lucida Grande", 12});
  // Twenty characters at 6 points need 120, twice the 60 left beside the box.
  const std::string title = "a title far too wide";
  b->setTitle(&title);
  b->cell().setIsLineBreakByTruncatingTail(true);
  RecordingContext rec;
  b->Draw(rec, b->bounds());
  const auto texts = rec.OpsOfKind(RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
  EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), "\xE2\x80\xA6");
  EXPECT_LE(platform::gfx::TextMeasurer::Current().Width(texts[0].text, texts[0].font), 60);
  EXPECT_EQ(texts[0].points[0].x, 24);  // left-aligned at the title's start
  EXPECT_EQ(texts[0].color, TndMeetingAdditions::colorWithRGB_alpha(0x333333, 1.0f));

  b->cell().setIsLineBreakByTruncatingTail(false);
  // A second context keeps the truncated drawing's text out of the count. More than one text means
  // that the title wraps again.
  RecordingContext wrapped;
  b->Draw(wrapped, b->bounds());
  EXPECT_GT(wrapped.OpsOfKind(RecordingContext::OpKind::kDrawText).size(), 1u);
}

TEST_F(RovantaCheckboxTest, DefaultPicturesAreTheLibrarysAndAMissingOneDrawsNoBox) {
  auto* b = Add<RovantaCheckboxButton>(Rect(0, 0, 100, 18));
  // The test's resource folder has none of the pictures.
  const std::string before = CountrySourceData::ResourceFolder();
  // The folder is shared state outside the fixture, so it is changed before the first drawing
  // looks for pictures and put back at the end for the tests that follow.
  CountrySourceData::SetResourceFolder("/nonexistent");
  EXPECT_EQ(BoxShown(*b), 0);
  ASSERT_TRUE(b->cell().images());
  // The picture set exists but holds nothing, which is how missing files show up; the button then
  // draws without a box.
  EXPECT_TRUE(b->cell().images()->empty());
  CountrySourceData::SetResourceFolder(before);
}

}  // namespace
