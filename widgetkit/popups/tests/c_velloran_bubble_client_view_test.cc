/*
 * Drives the bubble's built-in client view and its close button, checking pixels in offscreen
 * windows, frames and a notification. The fixture resets the window system, run loop and text
 * measurer, which are process-wide. Images and flags go into a description first; the client view
 * takes its layout from it on construction and again on reLayout. The last test follows the close
 * action from the button up to the bubble's window.
 */
#include "widgetkit/popups/c_velloran_bubble_client_view.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/popups/c_velloran_bubble.h"

namespace {

using platform::gfx::Image;
using platform::gfx::Rect;
using platform::ui::MouseEvent;
using platform::ui::ViewImage;

// An opaque 12 × 12 image of one colour, as large as the button frames below, so one pixel at the
// centre tells which image is drawn.
ViewImage::Ptr Solid(uint8_t r, uint8_t g, uint8_t b) {
  Image img(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) img.SetPixel(x, y, {r, g, b, 255});
  return ViewImage::FromImage(img);
}

class BubbleClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
  }
  void TearDown() override {
    // The current measurer is a plain pointer to a fixture member, so it must be cleared before
    // the fixture is destroyed, or it would dangle.
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  static MouseEvent At(MouseEvent::Type type, double x, double y) {
    MouseEvent e;
    e.type = type;
    e.location = {x, y};
    return e;
  }
  platform::gfx::FixedTextMeasurer fixed_;
};

TEST_F(BubbleClientTest, CloseButtonShowsItsImageByState) {
  auto w = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {40, 40});
  w->SetBackgroundColor(platform::gfx::Color::Clear());
  auto* button = static_cast<CVelloranBubbleCloseButton*>(
      w->content_view().AddSubview(std::make_unique<CVelloranBubbleCloseButton>(Rect(10, 10, 12, 12))));
  button->setNormalImage_hoverImage_pressImage(Solid(255, 0, 0), Solid(0, 255, 0), Solid(0, 0, 255));
  int clicks = 0;
  button->action = [&] { ++clicks; };
  // The frame (10, 10, 12, 12) spans 10 to 22 on both axes, so (16, 16) is its middle. A new
  // snapshot is taken per call to show the latest state.
  auto centre = [&] { return w->Snapshot().PixelAt(16, 16); };
  EXPECT_EQ(centre(), (Image::Pixel{255, 0, 0, 255}));
  w->DispatchMouseEvent(At(MouseEvent::Type::kMoved, 16, 16));
  EXPECT_TRUE(button->isMouseEntered());
  EXPECT_EQ(centre(), (Image::Pixel{0, 255, 0, 255}));
  w->DispatchMouseEvent(At(MouseEvent::Type::kDown, 16, 16));
  EXPECT_EQ(centre(), (Image::Pixel{0, 0, 255, 255}));
  w->DispatchMouseEvent(At(MouseEvent::Type::kUp, 16, 16));
  EXPECT_EQ(clicks, 1);
  // The pointer is still over the button after the release, so the hover image returns, not the
  // normal one.
  EXPECT_EQ(centre(), (Image::Pixel{0, 255, 0, 255}));
  w->DispatchMouseEvent(At(MouseEvent::Type::kMoved, 35, 35));
  EXPECT_EQ(centre(), (Image::Pixel{255, 0, 0, 255}));
  // Released outside: no click.
  w->DispatchMouseEvent(At(MouseEvent::Type::kDown, 16, 16));
  // (35, 35) is inside the 40 × 40 window but past the button's edge at 22. The press began on the
  // button, so the place of the release alone decides that the count stays at 1.
  w->DispatchMouseEvent(At(MouseEvent::Type::kUp, 35, 35));
  EXPECT_EQ(clicks, 1);
  // No image: nothing drawn.
  auto bare = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {40, 40});
  bare->SetBackgroundColor(platform::gfx::Color::Clear());
  bare->content_view().AddSubview(std::make_unique<CVelloranBubbleCloseButton>(Rect(10, 10, 12, 12)));
  EXPECT_EQ(bare->Snapshot().PixelAt(16, 16).a, 0);
}

TEST_F(BubbleClientTest, LaysOutTheCloseButtonAndInfoImageAsTheDescriptionAsks) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setCloseNormal(Solid(1, 1, 1));
  d->setCloseHover(Solid(2, 2, 2));
  d->setClosePress(Solid(3, 3, 3));
  d->setInfoImage(ViewImage::WithSize({20, 20}));
  d->setBClosable(true);
  d->setText("hello");
  CVelloranBubbleClientView client(d);
  EXPECT_EQ(client.frame(), d->clientRect());
  EXPECT_FALSE(client.closeButton().IsHidden());
  EXPECT_EQ(client.closeButton().frame(), d->closeImageRect());
  EXPECT_TRUE(client.infoImageView().IsHidden());  // the flag is not set
  d->setBInfoImage(true);
  // The flag is set on the description after the view was built, so the view is told to read it
  // again.
  client.reLayout();
  EXPECT_FALSE(client.infoImageView().IsHidden());
  EXPECT_EQ(client.infoImageView().frame(), d->infoImageRect());
}

// A description without images of its own takes the library's: the close
// button is sized like its normal image.
TEST_F(BubbleClientTest, WithoutImagesOfItsOwnTheBubbleTakesTheLibrarys) {
  const char* app = std::getenv("QVX_APP_DIR");
  if (!app) GTEST_SKIP() << "no application folder";
  // The resource folder is process-wide, so the old value is kept here and put back at the end.
  const std::string before = CountrySourceData::ResourceFolder();
  CountrySourceData::SetResourceFolder(std::string(app) + "/widgetkit.resources");
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBClosable(true);
  d->setText("hello");
  CVelloranBubbleClientView client(d);
  // Building the client view put the library's images into the description itself, which is why
  // they are read back from there.
  ASSERT_TRUE(d->closeNormal());
  EXPECT_TRUE(d->closeHover());
  EXPECT_TRUE(d->closePress());
  ASSERT_TRUE(d->infoImage());
  EXPECT_EQ(client.closeButton().frame().size, d->closeNormal()->size());
  EXPECT_EQ(client.closeButton().frame().width(), 14);
  CountrySourceData::SetResourceFolder(before);
}

TEST_F(BubbleClientTest, TheBuiltInCloseButtonClosesTheBubble) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setCloseNormal(Solid(1, 1, 1));
  d->setCloseHover(Solid(2, 2, 2));
  d->setClosePress(Solid(3, 3, 3));
  d->setBClosable(true);
  d->setText("hello");
  CVelloranBubble bubble(d);
  bubble.showAt_inView({400, 400}, nullptr);
  int posted = 0;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), "BubbleClosed",
                                 [&](const platform::Notification&) { ++posted; });
  auto* client = dynamic_cast<CVelloranBubbleClientView*>(bubble.contentView().clientView());
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->closeButton().action);
  // The close runs within this call: the notification and the hidden window are checked straight
  // after it, without turning the run loop.
  client->closeButton().action();
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(bubble.window().IsVisible());
}

}  // namespace
