// One table of where the newer controls put their parts.
#include <memory>

#include <gtest/gtest.h>

#include "widgetkit/cu_draw_tool.h"
#include "widgetkit/rovanta_image_button.h"
#include "widgetkit/rovanta_link_button.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using namespace widgetkit_testing;

// One picture serves for the six states, so the state can't affect the result. A picture that fits
// is centred, (25 - 10) / 2 = 7.5 across; one too large in either direction is drawn over the full
// bounds. Without an image op the result is an empty rectangle, which matches no wanted value.
Rect SixStateImageRect(double w, double h, double iw, double ih) {
  Rovanta6StateButton b(Rect(0, 0, w, h));
  auto image = MakeImage(int(iw), int(ih), [](int, int) { return kRed; });
  b.set6StateImage(image, image, image, image, image, image);
  platform::gfx::RecordingContext rec;
  b.Draw(rec, b.bounds());
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawImage) return op.rect;
  return {};
}

// The label's frame has to be set before reOrderViews lays the parts out. With a label ending at
// 16 the picture starts at 23, and (60 - 40) / 2 = 10 centres it across.
Rect AvatarPictureRect(double width, double label_y, double label_h) {
  RovantaAvatar a(Rect(0, 0, width, 80));
  a.text()->SetFrame(Rect(0, label_y, width, label_h));
  a.reOrderViews();
  return a.image()->frame();
}

// The width is 4 plus 18 a tool, so three tools give 58; the height stays 31.
Rect PanelAfterTools(int n) {
  CUDrawToolChoosePanel panel;
  for (int i = 0; i < n; ++i) panel.AddTool(i, nullptr);
  return panel.frame();
}

// Tools sit side by side from a margin of 2: index 2 starts at 2 + 2 x 18 = 38.
Rect PanelTool(int n, int i) {
  CUDrawToolChoosePanel panel;
  for (int k = 0; k < n; ++k) panel.AddTool(k, nullptr);
  return panel.tool(i)->frame();
}

// The swatch is the second fill, so the first one is counted but passed over. Its side comes from
// the shorter edge, 24 - 2 x 3 = 18, which keeps it square in a button 25 wide.
Rect SwatchRect(double w, double h) {
  RovantaCUDrawToolColorButton b(Rect(0, 0, w, h));
  platform::gfx::RecordingContext rec;
  b.Draw(rec, b.bounds());
  int fills = 0;
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect && ++fills == 2) return op.rect;
  return {};
}

TEST(WidgetGeometryTest, OneTableForTheNewerControls) {
  // With room, the image, a gap of 10 and the title make 16 + 10 + 92 = 118, centred with 41 left
  // on both sides. Cut, the title gets 44 and ends at 85, 15 short of the edge. Its height is 13 +
  // 4 = 17, so y is (30 - 17) / 2 = 6.5.
  struct Case {
    const char* what;
    Rect got, want;
  } cases[] = {
      {"link image, room", widgetkit::LayOutImageAndTitle(Rect(0, 0, 200, 30), {16, 16}, 100, 13).image, Rect(41, 7, 16, 16)},
      {"link title, room", widgetkit::LayOutImageAndTitle(Rect(0, 0, 200, 30), {16, 16}, 100, 13).title, Rect(67, 6.5, 92, 17)},
      {"link title, cut", widgetkit::LayOutImageAndTitle(Rect(0, 0, 100, 30), {16, 16}, 100, 13).title, Rect(41, 6.5, 44, 17)},
      {"six-state, centred", SixStateImageRect(25, 24, 10, 10), Rect(7.5, 7, 10, 10)},
      {"six-state, too wide", SixStateImageRect(25, 24, 30, 10), Rect(0, 0, 25, 24)},
      {"six-state, too high", SixStateImageRect(25, 24, 10, 30), Rect(0, 0, 25, 24)},
      {"avatar picture", AvatarPictureRect(60, 0, 16), Rect(10, 23, 40, 40)},
      {"palette, empty panel", PanelAfterTools(0), Rect(0, 0, 4, 31)},
      {"palette, three tools", PanelAfterTools(3), Rect(0, 0, 58, 31)},
      {"palette, third tool", PanelTool(3, 2), Rect(38, 2, 18, 27)},
      {"palette, pop button", CUDrawToolPopButton(Rect(5, 6, 1, 1)).frame(), Rect(5, 6, 40, 27)},
      {"palette, swatch", SwatchRect(25, 24), Rect(3, 3, 18, 18)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SixStateButtonTest, StatesPickTheirImages) {
  auto make = [](Pixel p) { return MakeImage(2, 2, [p](int, int) { return p; }); };
  // A different red value in each picture lets shown() tell which one is current.
  const Pixel od{1, 0, 0, 255}, oh{2, 0, 0, 255}, op{3, 0, 0, 255}, nd{4, 0, 0, 255}, nh{5, 0, 0, 255}, np{6, 0, 0, 255};
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {100, 100});
  auto* b = static_cast<Rovanta6StateButton*>(window->content_view().AddSubview(std::make_unique<Rovanta6StateButton>(Rect(0, 0, 20, 20))));
  b->set6StateImage(make(od), make(oh), make(op), make(nd), make(nh), make(np));
  auto shown = [&] { return b->CurrentImage()->pixels().PixelAt(0, 0).r; };
  EXPECT_EQ(shown(), 1);
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kMoved;
  e.location = {5, 5};
  window->DispatchMouseEvent(e);
  EXPECT_EQ(shown(), 2);  // hover
  e.type = platform::ui::MouseEvent::Type::kDown;
  window->DispatchMouseEvent(e);
  EXPECT_EQ(shown(), 3);  // pressed
  // Set while the button is still held, so the pressed picture of the on state shows at once.
  b->setButtonState(Rovanta6StateButton::kOn);
  EXPECT_EQ(shown(), 6);
  e.type = platform::ui::MouseEvent::Type::kUp;
  window->DispatchMouseEvent(e);  // the click turns it off again
  EXPECT_EQ(b->buttonState(), Rovanta6StateButton::kOff);
  EXPECT_EQ(shown(), 2);
  b->setButtonState(Rovanta6StateButton::kOn);
  EXPECT_EQ(shown(), 5);  // on, hovered
  // The mixed state shows the first picture even with the pointer over the button.
  b->setButtonState(Rovanta6StateButton::kMixed);
  EXPECT_EQ(shown(), 1);
  b->setButtonState(Rovanta6StateButton::kOff);
  b->SetEnabled(false);
  EXPECT_EQ(shown(), 1);  // no disabled image
  b->setDisabledImage(make(Pixel{9, 0, 0, 255}));
  EXPECT_EQ(shown(), 9);
}

TEST(ImageButtonCellTest, SchemesSetImagesAndColours) {
  RovantaImageButtonCell cell;
  EXPECT_EQ(cell.disabledTextRGB(), 0xCCCCCCu);
  cell.setCellImageType(0);  // the same type: nothing
  EXPECT_EQ(cell.disabledTextRGB(), 0xCCCCCCu);
  cell.setCellImageType(3);
  EXPECT_EQ(cell.normalTextRGB(), 0x666666u);
  EXPECT_EQ(cell.hoverTextRGB(), 0xFFFFFFu);
  cell.setCellImageType(7);  // above 5: the white scheme
  EXPECT_EQ(cell.disabledTextRGB(), 0xB2B2B2u);
  EXPECT_EQ(cell.normalTextRGB(), 0x6A6B6Cu);
  // The cell ignores this request and stays bordered.
  cell.setBordered(false);
  EXPECT_TRUE(cell.bordered());
  RovantaRed2ImageButtonCell red2;
  EXPECT_EQ(red2.cellImageType(), 4u);
  EXPECT_EQ(red2.normalTextRGB(), 0xFFFFFFu);
  RovantaGreenImageButtonCell green;
  EXPECT_EQ(green.cellImageType(), 2u);
  // Pressing or disabling clears the hover look.
  cell.setHover(true);
  (void)cell.BezelImage(true, true);
  // BezelImage changes the cell as well as answering, so hover has to be set again before the next
  // query.
  EXPECT_FALSE(cell.isHover());
  cell.setHover(true);
  EXPECT_EQ(cell.BezelImage(false, true), cell.hoverImage());
  // The scheme's disabled colour 0xB2B2B2 comes back split into channels, 178 / 255 or about 0.7
  // each.
  EXPECT_EQ(cell.TitleColor(false, false), (platform::gfx::Color{0xB2 / 255.0, 0xB2 / 255.0, 0xB2 / 255.0, 1}));
}

}  // namespace
