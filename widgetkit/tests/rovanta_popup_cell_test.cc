/*
 * Draws pop-up buttons with two custom cells and checks which face, arrow and item picture each
 * state brings up. The fixture writes art whose colour or size identifies it. A recording context
 * then lists the arrows, item pictures and texts of one drawing, while a window snapshot gives the
 * colour of the face. Drawing is also a step in its own right here, since it installs and renews
 * the cell's tracking area.
 */
#include "widgetkit/rovanta_popup_cell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/popup_button.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::PopUpButton;
using widgetkit_testing::kBlue;
using widgetkit_testing::kGreen;
using widgetkit_testing::kWhite;
using widgetkit_testing::MakeImage;
using widgetkit_testing::Pixel;

// Faces of one colour each (green at rest, blue pressed) and arrows told
// apart by their width: 10 at rest, 11 hovered, 12 pressed, 13 disabled.
class RovantaPopupCellTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  void SetUp() override {
    FixedTextWindowTest::SetUp();
    ASSERT_TRUE(art_.Put("btn_white_default", 30, 30, kGreen));
    ASSERT_TRUE(art_.Put("btn_white_hover", 30, 30, kBlue));
    // The width grows by one with each name, so the order of this list is what ties 10, 11, 12 and
    // 13 to the four states.
    int w = 10;
    for (const char* n : {"country_code_default", "country_code_hover", "country_code_pressed",
                          "country_code_disabled"})
      ASSERT_TRUE(art_.Put(n, w++, 8, Pixel{90, 90, 90, 255}));
    window_->SetBackgroundColor(platform::gfx::Color::White());
  }
  template <typename Cell>
  PopUpButton* Button(const Rect& frame) {
    auto* b = Add<PopUpButton>(frame);
    b->SetCell(std::make_unique<Cell>());
    b->menu().AddItem("Item");
    // The item picture is 11 high and the arrows are 8, which lets the recording tell them apart
    // whatever their widths.
    b->menu().SetItemImage(0, MakeImage(16, 11, [](int, int) { return widgetkit_testing::kRed; }));
    b->SelectItemAtIndex(0);
    return b;
  }
  // The widths of the pictures drawn whole (not as nine parts) and the
  // texts, in one drawing.
  struct Drawn {
    std::vector<int> images;
    std::vector<Rect> rects;
    std::vector<std::string> texts;
  };
  static Drawn Record(PopUpButton& b) {
    RecordingContext rec;
    b.Draw(rec, b.bounds());
    Drawn d;
    for (const auto& op : rec.OpsOfKind(RecordingContext::OpKind::kDrawImage)) {
      // Selection is by height: 8 is an arrow, 11 the item picture. The 30 by 30 face is drawn in
      // pieces that would otherwise crowd the lists.
      if (op.image_height != 8 && op.image_height != 11) continue;  // a face piece
      d.images.push_back(op.image_width);
      d.rects.push_back(op.rect);
    }
    d.texts = rec.Texts();
    return d;
  }
  // A point of the face clear of the arrow and the item's picture.
  Pixel Centre(PopUpButton& b) {
    // Recording bypasses the window, so a redraw is requested to make the snapshot show the cell's
    // present state.
    b.SetNeedsDisplay();
    const Rect f = b.frame();
    return window_->Snapshot().PixelAt(int(f.x() + 20), int(f.y() + f.height() / 2));
  }
  widgetkit_testing::ScopedResourceFolder art_;
};

TEST_F(RovantaPopupCellTest, StyleZeroDrawsOnlyTheArrowStyleOneFaceArrowAndTitle) {
  PopUpButton* b = Button<RovantaNSPopupCell>(Rect(10, 10, 100, 24));
  auto& cell = static_cast<RovantaNSPopupCell&>(b->cell());
  Drawn zero = Record(*b);
  EXPECT_EQ(zero.texts, std::vector<std::string>{});
  // The arrow at (w - aw - 6, (h - ah) / 2); the platform's item picture
  // (image only) is all else.
  ASSERT_EQ(zero.images, (std::vector<int>{10, 16}));
  // For a 10 by 8 arrow in a 100 by 24 button this is 100 - 10 - 6 = 84 across and (24 - 8) / 2 =
  // 8 down.
  EXPECT_EQ(zero.rects[0], Rect(84, 8, 10, 8));
  EXPECT_EQ(Centre(*b), kWhite);  // no face

  cell.setShowStyle(1);
  EXPECT_EQ(cell.imagePosition(), platform::ui::PopUpButtonCell::kNoImage);
  Drawn one = Record(*b);
  EXPECT_EQ(one.texts, std::vector<std::string>{"Item"});
  EXPECT_EQ(one.images, std::vector<int>{10});  // no item picture
  EXPECT_EQ(Centre(*b), kGreen);
  // A style other than 0 and 1 puts the image position back to the left, undoing what style 1 did.
  cell.setShowStyle(7);
  EXPECT_EQ(cell.imagePosition(), platform::ui::PopUpButtonCell::kImageLeft);
}

// Pressing swaps two pictures from different sets: the face turns to the hover art while the arrow
// has a pressed picture of its own. The general cell needs style 1 to have a face at all; the
// country cell has one as made.
TEST_F(RovantaPopupCellTest, PressedDrawsTheHoverFaceAndThePressedArrow) {
  PopUpButton* general = Button<RovantaNSPopupCell>(Rect(0, 0, 100, 24));
  static_cast<RovantaNSPopupCell&>(general->cell()).setShowStyle(1);
  PopUpButton* country = Button<RovaantaCountryPopupCell>(Rect(0, 40, 100, 24));
  for (PopUpButton* b : {general, country}) {
    b->SetHighlighted(true);
    // The arrow is recorded before the item picture, so the front entry is the arrow in both
    // cells.
    EXPECT_EQ(Record(*b).images.front(), 12);
    EXPECT_EQ(Centre(*b), kBlue);
    b->SetHighlighted(false);
    EXPECT_EQ(Record(*b).images.front(), 10);
    EXPECT_EQ(Centre(*b), kGreen);
  }
  // Style 0 keeps the face off while pressed too.
  PopUpButton* bare = Button<RovantaNSPopupCell>(Rect(110, 0, 80, 24));
  bare->SetHighlighted(true);
  EXPECT_EQ(Record(*bare).images.front(), 12);
  EXPECT_EQ(Centre(*bare), kWhite);
}

TEST_F(RovantaPopupCellTest, HoverShowsTheHoverArrowAndADisabledCellKeepsTheDisabledOne) {
  window_->Show();
  PopUpButton* b = Button<RovaantaCountryPopupCell>(Rect(20, 20, 100, 24));
  auto& cell = static_cast<RovaantaCountryPopupCell&>(b->cell());
  (void)Record(*b);  // the first drawing installs the area
  EXPECT_NE(cell.trackingArea(), 0);
  Mouse(platform::ui::MouseEvent::Type::kMoved, {50, 30});
  EXPECT_TRUE(cell.isHover());
  EXPECT_EQ(Record(*b).images.front(), 11);
  b->SetEnabled(false);
  EXPECT_EQ(Record(*b).images.front(), 13);
  // The pointer has not moved off the button; the hover flag is gone because the cell was disabled
  // and drawn.
  EXPECT_FALSE(cell.isHover());
  b->SetFrameSize({120, 24});
  // The number is read after the resize and still changes, so it is the next drawing that renews
  // the area, not the resize itself.
  const int before = cell.trackingArea();
  (void)Record(*b);
  EXPECT_NE(cell.trackingArea(), before);  // renewed for the new size
  // The old area is taken away on renewal; otherwise areas would pile up with each new size.
  EXPECT_EQ(b->tracking_areas().size(), 1u);
}

TEST_F(RovantaPopupCellTest, TheCountryFlagSitsCentredLeftOfTheArrow) {
  PopUpButton* b = Button<RovaantaCountryPopupCell>(Rect(0, 0, 100, 24));
  Drawn d = Record(*b);
  EXPECT_EQ(d.texts, std::vector<std::string>{});
  ASSERT_EQ(d.images, (std::vector<int>{10, 16}));
  // The y follows from centring too: (24 - 11) / 2 = 6.5.
  EXPECT_EQ(d.rects[1], Rect(34, 6.5, 16, 11));  // (100 - 10 - 6 - 16) / 2
  b->menu().SetItemImage(0, nullptr);
  EXPECT_EQ(Record(*b).images, std::vector<int>{10});
}

TEST_F(RovantaPopupCellTest, WithoutAFacePictureAGreyFrameAroundWhite) {
  // The file goes before the button is made, so the cell finds no resting face when it first
  // draws.
  std::filesystem::remove(art_.path() + "/btn_white_default.png");
  (void)Button<RovaantaCountryPopupCell>(Rect(10, 10, 100, 24));
  const platform::gfx::Image shot = window_->Snapshot();
  // This point lies on the button's left edge at x = 10, in the grey frame; the next one is 20
  // points further in, on the white filling.
  EXPECT_EQ(shot.PixelAt(10, 20), (Pixel{0xDD, 0xDD, 0xDD, 255}));
  EXPECT_EQ(shot.PixelAt(30, 20), kWhite);
}

}  // namespace
