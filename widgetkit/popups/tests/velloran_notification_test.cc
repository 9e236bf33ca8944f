#include "widgetkit/popups/velloran_notification.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::RunLoop;
using platform::gfx::Image;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;

Image Filled(int w, int h, Image::Pixel p) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, p);
  return img;
}

// The library's pictures from a folder of the test's own: 24-point kind
// icons (the warning one green) and a 10-point close button.
class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    char dir[] = "/tmp/qvx-notification-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    old_folder_ = CountrySourceData::ResourceFolder();
    for (const char* name : {"notification_info", "notification_error", "notification_success"})
      ASSERT_TRUE(Filled(24, 24, {0, 0, 255, 255}).WritePngFile(folder_ + "/" + name + ".png"));
    ASSERT_TRUE(Filled(24, 24, {0, 255, 0, 255}).WritePngFile(folder_ + "/notification_warning.png"));
    for (const char* name : {"bubble_close_default", "bubble_close_hover", "bubble_close_pressed"})
      ASSERT_TRUE(Filled(10, 10, {0, 0, 0, 255}).WritePngFile(folder_ + "/" + name + ".png"));
    CountrySourceData::SetResourceFolder(folder_);
  }
  void TearDown() override {
    CountrySourceData::SetResourceFolder(old_folder_);
    std::filesystem::remove_all(folder_);
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    Screen::SetFrameForTesting(Rect());
  }
  static void Advance(int ms) { RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::string folder_, old_folder_;
};

TEST_F(NotificationTest, StyleSetsStripIconAndCloseButton) {
  struct Case {
    int style;
    unsigned strip;
    bool close;
  } cases[] = {{0, 0x049FD9, false}, {5, 0xF5A623, true}, {2, 0xF96452, false}, {7, 0x43A942, true},
               {8, 0x049FD9, false}};
  for (const Case& c : cases) {
    const std::string text = "Hello";
    VelloranNotificationView view(Rect(0, 0, 300, 10), c.style, &text);
    EXPECT_EQ(view.config()->imageBgColor(), c.strip) << c.style;
    ASSERT_EQ(view.closeButton() != nullptr, c.close) << c.style;
    ASSERT_NE(view.image(), nullptr);
    if (c.close) {
      const Rect b = view.bounds();
      EXPECT_EQ(view.closeButton()->frame().origin, (Point{b.width() - 16, b.height() - 16}));
      EXPECT_EQ(view.closeButton()->frame().size, (Size{10, 10}));
    }
  }
  VelloranNotificationView warning(Rect(0, 0, 300, 10), 5, static_cast<const std::string*>(nullptr));
  EXPECT_EQ(warning.image()->pixels().PixelAt(0, 0).g, 255);
}

TEST_F(NotificationTest, HeightFromIconAndPaddings) {
  VelloranNotificationView view(Rect(0, 0, 300, 10), 0, static_cast<const std::string*>(nullptr));
  EXPECT_EQ(view.message(), nullptr);
  EXPECT_EQ(view.frame().height(), 24 + 16 + 16);
  view.config()->makeCompactMessageArea();
  view.updateUI();
  EXPECT_EQ(view.frame().height(), 40);
  EXPECT_EQ(view.frame().width(), 300);

  // Two lines of 12 beat the icon: 24 + 32.
  const std::string text = std::string(30, 'x') + " " + std::string(30, 'x');
  VelloranNotificationView two(Rect(0, 0, 48 + 32 + 200, 10), 0, &text);
  EXPECT_EQ(two.textSize().height, 24);
  EXPECT_EQ(two.frame().height(), 56);
  const std::string three = text + " " + std::string(30, 'x');
  VelloranNotificationView tall(Rect(0, 0, 48 + 32 + 200, 10), 0, &three);
  EXPECT_EQ(tall.frame().height(), 36 + 32);
}

TEST_F(NotificationTest, ShrinkNeverWidens) {
  const std::string text = "Hello";  // 30 points in the house font at 12
  VelloranNotificationView wide(Rect(0, 0, 600, 10), 0, &text);
  wide.shrinkWidthWhenPossible();
  EXPECT_EQ(wide.frame().width(), 30 + 48 + 32 + 5);
  VelloranNotificationView narrow(Rect(0, 0, 90, 10), 0, &text);
  const Rect before = narrow.frame();
  narrow.shrinkWidthWhenPossible();
  EXPECT_EQ(narrow.frame(), before);
}

TEST_F(NotificationTest, DefaultTextLook) {
  const std::string text = "Hi";
  auto m = VelloranNotificationView::defaultAttributtedStringFromString(&text);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->text.AttributesAt(0).size, 12);
  EXPECT_EQ(m->text.AttributesAt(0).color, TndMeetingAdditions::colorWithRGB_alpha(0x858688, 1.0f));
  EXPECT_EQ(m->paragraphStyle.maximumLineHeight, 18);
  const std::string empty;
  EXPECT_EQ(VelloranNotificationView::defaultAttributtedStringFromString(&empty), nullptr);
  EXPECT_EQ(VelloranNotificationView::defaultAttributtedStringFromString(nullptr), nullptr);
}

TEST_F(NotificationTest, DrawsBoxStripIconAndText) {
  const std::string text = "Hello";
  VelloranNotificationView view(Rect(0, 0, 300, 10), 1, &text);
  platform::gfx::RecordingContext rec;
  view.Draw(rec, view.bounds());
  using Kind = platform::gfx::RecordingContext::OpKind;
  bool strip = false, icon = false, message = false;
  for (const auto& op : rec.ops()) {
    if (op.kind == Kind::kFillRect && op.rect == Rect(0, 0, 48, 56) &&
        op.color == TndMeetingAdditions::colorWithRGB_alpha(0xF5A623, 1.0f))
      strip = true;
    if (op.kind == Kind::kDrawImage && op.transform.Apply(op.rect) == Rect(12, 16, 24, 24)) icon = true;
    if (op.kind == Kind::kDrawText && op.text == "Hello") {
      message = true;
      EXPECT_EQ(op.transform.Apply(op.points[0]).x, 64);
    }
  }
  EXPECT_TRUE(strip);
  EXPECT_TRUE(icon);
  EXPECT_TRUE(message);
}

TEST_F(NotificationTest, CloseFromItsOwnViewOnly) {
  const std::string text = "Hello";
  VelloranNotificationView view(Rect(0, 0, 300, 10), 4, &text);
  VelloranNotificationView other(Rect(0, 0, 300, 10), 4, &text);
  VelloranNotificationMgr manager(view);
  manager.showNotification();
  EXPECT_TRUE(manager.bubble().window().IsVisible());
  other.onClose();
  EXPECT_TRUE(manager.bubble().window().IsVisible());
  view.closeButton()->PerformClick();
  EXPECT_FALSE(manager.bubble().window().IsVisible());
  manager.showNotification();  // the same bubble again
  EXPECT_TRUE(manager.bubble().window().IsVisible());
  manager.closeNotification();
  EXPECT_FALSE(manager.bubble().window().IsVisible());
}

TEST_F(NotificationTest, AutoHideShowsWithoutFadeInAndClosesOnTime) {
  const std::string text = "Hello";
  VelloranNotificationView view(Rect(0, 0, 300, 10), 0, &text);
  VelloranNotificationMgr manager(view);
  manager.showNotificationAndAutoHideAfterDelay(3);
  EXPECT_TRUE(manager.bubble().window().IsVisible());
  EXPECT_EQ(manager.bubble().window().alpha_value(), 1);
  Advance(2999);
  EXPECT_TRUE(manager.bubble().window().IsVisible());
  Advance(1);
  EXPECT_FALSE(manager.bubble().window().IsVisible());
}

TEST_F(NotificationTest, UpdateMessageKeepsTheNotificationInPlace) {
  const std::string text = "Hello";
  VelloranNotificationView view(Rect(0, 0, 300, 10), 0, &text);
  VelloranNotificationMgr manager(view);
  manager.showNotification();
  const Rect before = manager.bubble().frame();
  // Three 120-point words in a 204-point column: three lines.
  const std::string longer = std::string(20, 'x') + " " + std::string(20, 'x') + " " + std::string(20, 'x');
  manager.updateMessage(&longer);
  const Rect after = manager.bubble().frame();
  EXPECT_EQ(after.origin, before.origin);
  EXPECT_GT(after.height(), before.height());
  EXPECT_EQ(view.frame().height(), 36 + 32);
}

TEST_F(NotificationTest, WarningWithCloseButtonHeadlessInTheTopRightCorner) {
  const std::string text = "Your connection is unstable";
  VelloranNotificationView view(Rect(0, 0, 300, 10), 5, &text);
  VelloranNotificationMgr manager(view);
  manager.showNotification();
  const Rect f = manager.bubble().frame();
  // The bubble puts its pop point (inside its shadow margin) there.
  EXPECT_NEAR(f.x() + f.width(), 1280 - 10, 2);
  EXPECT_NEAR(f.y() + f.height(), 1024 - 28, 2);

  const std::string path = folder_ + "/notification.png";
  ASSERT_TRUE(manager.bubble().window().SavePng(path));
  auto png = Image::FromPngFile(path);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), int(f.width()));
  // Find the view's strip: orange with the green icon in its middle.
  const Rect v = view.ConvertRectToWindow(view.bounds());
  const auto strip = png->PixelAt(int(v.x()) + 4, int(v.y() + v.height() / 2));
  EXPECT_EQ(strip.r, 245);
  EXPECT_EQ(strip.g, 166);
  const auto icon = png->PixelAt(int(v.x()) + 24, int(v.y() + v.height() / 2));
  EXPECT_EQ(icon.g, 255);
  EXPECT_EQ(icon.r, 0);
  // The close button's black in the top-right corner.
  const auto close = png->PixelAt(int(v.x() + v.width()) - 12, int(v.y()) + 12);
  EXPECT_EQ(close.r, 0);
  EXPECT_EQ(close.a, 255);
}

}  // namespace
