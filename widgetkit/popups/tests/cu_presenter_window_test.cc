/*
 * Checks the banners shown while presenter rights change hands, in their plain and Velloran forms,
 * and the notice that sharing has stopped. The free Show and Close functions drive single
 * instances, which the tests reach through current(), existingInstance() or g_LostPresenterWindow.
 * The hand-over banners act on a timer that fires every 450 ms, or 27 ticks at 60 a second, so
 * their delays round up to the next firing. A manual clock makes those moments exact, which lets
 * tests look one millisecond before and right at a limit.
 */
#include "widgetkit/popups/cu_presenter_window.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/popups/c_velloran_presenter_window.h"
#include "widgetkit/popups/tnd_toolbar_tip_view.h"
#include "widgetkit/tnd_host_strings.h"

namespace {

using platform::RunLoop;
using platform::gfx::Image;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

// One flat colour means a single pixel is enough to tell which image was drawn, whatever size it
// is scaled to.
Image Filled(int w, int h, Image::Pixel p) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, p);
  return img;
}

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
  }
  void TearDown() override {
    // The banners are static and may have timers pending, so they go before the loop and the text
    // measurer are reset.
    widgetkit::ResetPresenterWindowsForTesting();
    widgetkit::ResetVelloranPresenterWindowsForTesting();
    // Host images and strings are global as well; empty values take back what a test may have put
    // there.
    for (int i = 1; i <= 8; ++i) widgetkit::SetHostImageForTesting("changpresenter" + std::to_string(i) + ".png", {});
    widgetkit::SetHostImageForTesting("warninglogo.png", {});
    widgetkit::SetHostStringsForTesting("LocalizableAnimation", {});
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    Screen::SetFrameForTesting(Rect());
  }
  // Moves the clock to ms after the start.
  void At(int ms) {
    // Times given to At are absolute, so At(3149) after At(1000) runs the loop for 2149 ms. Within
    // a test they have to ascend.
    const auto target = std::chrono::milliseconds(ms);
    RunLoop::Current().RunFor(target - std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now()));
  }
  // Turns the window's frame into coordinates that grow upwards, the form in which the expected
  // positions are written.
  static Rect Frame(platform::ui::Window* w) { return Screen::RectToYUp(w->screen_frame()); }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
};

TEST_F(PresenterTest, HandOverCloseWaitsForThreeSeconds) {
  ShowChangPresenterWnd("Ann");
  ASSERT_NE(CUChangPresenterWindow::current(), nullptr);
  EXPECT_EQ(CUChangPresenterWindow::current()->text(), "Passing presenter privileges to Ann");
  EXPECT_TRUE(CUChangPresenterWindow::current()->window().IsVisible());
  At(1000);
  CloseChangPresenterWnd();
  // One second is too early to close, so the request is only remembered and the banner's timer
  // carries it out later.
  EXPECT_TRUE(CUChangPresenterWindow::current()->needDestroy());
  At(3149);  // the tick at 2.7 s (162 ticks) keeps it
  ASSERT_NE(CUChangPresenterWindow::current(), nullptr);
  // The minimum is three seconds, or 180 ticks. The firing at 162 is too early and the next one
  // comes at 189, hence 3.15 s and not 3.
  At(3150);  // 189 ticks
  EXPECT_EQ(CUChangPresenterWindow::current(), nullptr);
  RunLoop::Current().RunUntilIdle();

  // After this jump At would count back to the old start, so the rest of the test uses relative
  // RunFor steps.
  clock_.Set(std::chrono::seconds(100));
  ShowChangPresenterWnd("Bo");
  RunLoop::Current().RunFor(std::chrono::seconds(5));
  // Five seconds are past the minimum, so there is nothing to wait for and the banner goes within
  // the call.
  CloseChangPresenterWnd();
  EXPECT_EQ(CUChangPresenterWindow::current(), nullptr);  // at once
}

TEST_F(PresenterTest, HandOverFramesCycle) {
  for (int i = 1; i <= 8; ++i)
    widgetkit::SetHostImageForTesting("changpresenter" + std::to_string(i) + ".png",
                                      Filled(4, 4, {uint8_t(i * 20), 0, 0, 255}));
  ShowChangPresenterWnd(nullptr);
  CUChangPresenterWindow* banner = CUChangPresenterWindow::current();
  // Without a name the whole sentence is left out, not just the name.
  EXPECT_EQ(banner->text(), "");
  std::vector<int> shown;
  // Nine samples for eight images, so that the last one shows the wrap back to image 1. The first
  // is taken before any time has passed.
  for (int step = 0; step <= 8; ++step) {
    if (step) RunLoop::Current().RunFor(std::chrono::milliseconds(450));
    ASSERT_TRUE(banner->imageView().image());
    shown.push_back(banner->imageView().image()->PixelAt(0, 0).r / 20);
    EXPECT_EQ(banner->frameIndex() + 1, shown.back());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

TEST_F(PresenterTest, HandOverGoesAfterAboutThreeMinutes) {
  ShowChangPresenterWnd("Ann");
  // 180 s is exactly the 400th firing. Reaching the limit isn't enough; the banner goes at the
  // next firing, 450 ms later.
  At(180000);  // 10800 ticks
  ASSERT_NE(CUChangPresenterWindow::current(), nullptr);
  At(180450);
  EXPECT_EQ(CUChangPresenterWindow::current(), nullptr);
}

TEST_F(PresenterTest, SecondHandOverShowChangesNothing) {
  ShowChangPresenterWnd("Ann");
  CUChangPresenterWindow* first = CUChangPresenterWindow::current();
  // A banner already up keeps its text. The Velloran version behaves differently and takes the new
  // name.
  ShowChangPresenterWnd("Bo");
  EXPECT_EQ(CUChangPresenterWindow::current(), first);
  EXPECT_EQ(first->text(), "Passing presenter privileges to Ann");
}

TEST_F(PresenterTest, AccentedNamesStayIntact) {
  // The names are UTF-8 bytes. A hex escape swallows any hex digits after it, so each one here is
  // followed by a backslash, a space, a quote or a letter beyond f.
  ShowChangPresenterWnd("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
  EXPECT_EQ(CUChangPresenterWindow::current()->text(), "Passing presenter privileges to Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");

  ShowRoomlinkIsPresenterWnd("Zo\xC3\xAB");
  ASSERT_NE(g_LostPresenterWindow, nullptr);
  EXPECT_EQ(g_LostPresenterWindow->tipView()->attributes().String(kToolTipMessageKey),
            "\nZo\xC3\xAB is now the presenter. Your sharing is stopped.\n");
}

TEST_F(PresenterTest, NoticeFormatFromTheTableIsNotAPrintfFormat) {
  widgetkit::SetHostStringsForTesting(
      "LocalizableAnimation", {{"%s is now the presenter. Your sharing is stopped.", "%d%n %s leitet jetzt %s"}});
  ShowRoomlinkIsPresenterWnd("Ann");
  EXPECT_EQ(g_LostPresenterWindow->tipView()->attributes().String(kToolTipMessageKey),
            "\n%d%n Ann leitet jetzt %s\n");
  // Without a name a different sentence is used. The table has no entry for it, so it appears in
  // English.
  ShowRoomlinkIsPresenterWnd(nullptr);
  EXPECT_EQ(g_LostPresenterWindow->tipView()->attributes().String(kToolTipMessageKey),
            "\nA Roomlink participant is now the presenter. Your sharing is stopped.\n");
}

TEST_F(PresenterTest, ConfirmationCloseEndsItsTimer) {
  ShowGetPresenterWnd();
  CUGetPresenterWindow* first = CUGetPresenterWindow::current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "You are now the presenter");
  EXPECT_EQ(first->window().level(), platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  EXPECT_EQ(first->window().size(), (platform::gfx::Size{386, 92}));
  At(1000);
  CloseGetPresenterWnd();
  EXPECT_EQ(CUGetPresenterWindow::current(), nullptr);
  // The new banner starts at 1000 ms and has its own three seconds, up to 4000. A timer left over
  // from the first would take it down at 3000.
  ShowGetPresenterWnd();
  ASSERT_NE(CUGetPresenterWindow::current(), nullptr);
  At(3999);  // the first banner's 3 s have no say
  ASSERT_NE(CUGetPresenterWindow::current(), nullptr);
  At(4000);
  EXPECT_EQ(CUGetPresenterWindow::current(), nullptr);
  CloseGetPresenterWnd();  // none: nothing
}

TEST_F(PresenterTest, NoticeCentredOnTheMainWindowOrTheScreen) {
  ShowRoomlinkIsPresenterWnd(nullptr);
  platform::ui::Window* panel = g_LostPresenterWindow->panel();
  ASSERT_NE(panel, nullptr);
  Rect f = Frame(panel);
  EXPECT_EQ(f.width(), 386);
  // The middle of the 1280 x 1024 screen is (640, 512).
  EXPECT_EQ(f.x() + f.width() / 2, 640);
  EXPECT_EQ(f.y() + f.height() / 2, 512);
  EXPECT_TRUE(panel->IsVisible());

  auto main = platform::ui::Window::Create({600, 400});
  main->SetScreenFrame(Screen::RectFromYUp(Rect(100, 200, 600, 400)));
  // The hook refers to the local main, so it has to be cleared before the test returns.
  widgetkit::SetHostMainWindowHook([&] { return main.get(); });
  ShowRoomlinkIsPresenterWnd("Ann");
  // A further show may put up another panel, so the frame is read from panel() again and not
  // through the pointer taken above.
  f = Frame(g_LostPresenterWindow->panel());
  // Hidden main window: the screen.
  EXPECT_EQ(f.x() + f.width() / 2, 640);
  main->Show();
  ShowRoomlinkIsPresenterWnd("Ann");
  f = Frame(g_LostPresenterWindow->panel());
  // The main window's middle: 100 + 600 / 2 = 400 across and 200 + 400 / 2 = 400 up.
  EXPECT_EQ(f.x() + f.width() / 2, 400);
  EXPECT_EQ(f.y() + f.height() / 2, 400);
  widgetkit::SetHostMainWindowHook(nullptr);
}

TEST_F(PresenterTest, NoticeFadesAfterSixSeconds) {
  ShowRoomlinkIsPresenterWnd(nullptr);
  At(5999);
  ASSERT_NE(g_LostPresenterWindow->panel(), nullptr);
  At(6200);
  ASSERT_NE(g_LostPresenterWindow->panel(), nullptr);
  // Six seconds at full strength, then a fade: at 6.2 s the panel is partly transparent, and by
  // 6.5 s panel() is null while the object that held it is still there.
  EXPECT_LT(g_LostPresenterWindow->panel()->alpha_value(), 1);
  At(6500);
  EXPECT_EQ(g_LostPresenterWindow->panel(), nullptr);
}

TEST_F(PresenterTest, NoticeRendersHeadlessWithItsIcon) {
  widgetkit::SetHostImageForTesting("warninglogo.png", Filled(80, 80, {255, 0, 0, 255}));
  ShowRoomlinkIsPresenterWnd(nullptr);
  platform::ui::Window* panel = g_LostPresenterWindow->panel();
  ASSERT_NE(panel, nullptr);
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir_template[] = "/tmp/qvx-notice-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/notice.png";
  ASSERT_TRUE(panel->SavePng(path));
  auto png = Image::FromPngFile(path);
  // The image is already in memory, so the folder can go before the checks that might end the
  // test.
  std::filesystem::remove_all(dir_template);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 386);
  // Three message lines of 12 and 32 points: 68 high; the 40-point icon
  // 10 from the left, centred.
  ASSERT_EQ(png->height(), 68);
  // The icon covers x from 10 to 50 and y from 14 to 54, so (30, 34) is its centre and x = 55 lies
  // just outside it.
  const auto icon = png->PixelAt(30, 34);
  EXPECT_EQ(icon.r, 255);
  EXPECT_EQ(icon.g, 0);
  const auto beside = png->PixelAt(55, 34);
  EXPECT_NE(beside.g, 0);  // the yellow-to-white fill, past the icon
}

// --- Velloran banners ---

TEST_F(PresenterTest, VelloranSecondShowRestartsTheMinimum) {
  ShowChangePresenterWnd_Velloran("Ann");
  CVelloranChangePresenterWindow* banner = CVelloranChangePresenterWindow::existingInstance();
  ASSERT_NE(banner, nullptr);
  At(2000);
  // The same window is reused with the new name and its minimum starts again at 2000 ms. Firings
  // then fall at 4700, too early, and at 5150.
  ShowChangePresenterWnd_Velloran("Bo");
  EXPECT_EQ(CVelloranChangePresenterWindow::existingInstance(), banner);
  EXPECT_EQ(banner->text(), "Passing presenter privileges to Bo");
  At(2500);
  CloseChangePresenterWnd_Velloran();
  At(5149);  // 3.15 s after the first show no longer counts
  ASSERT_NE(CVelloranChangePresenterWindow::existingInstance(), nullptr);
  At(5150);  // 189 ticks after the second
  EXPECT_EQ(CVelloranChangePresenterWindow::existingInstance(), nullptr);
}

TEST_F(PresenterTest, VelloranPendingCloseCarriesAcrossAShow) {
  ShowChangePresenterWnd_Velloran("Ann");
  At(1000);
  CloseChangePresenterWnd_Velloran();
  At(2000);
  // The close asked for at 1000 ms outlives the new show: the banner changes its name, stays for a
  // fresh minimum and then goes without a second request.
  ShowChangePresenterWnd_Velloran("Bo");
  EXPECT_TRUE(CVelloranChangePresenterWindow::existingInstance()->needDestroy());
  At(5149);
  ASSERT_NE(CVelloranChangePresenterWindow::existingInstance(), nullptr);
  At(5150);
  EXPECT_EQ(CVelloranChangePresenterWindow::existingInstance(), nullptr);
  RunLoop::Current().RunUntilIdle();
  ShowChangePresenterWnd_Velloran("Cy");  // a new instance, no close pending
  EXPECT_FALSE(CVelloranChangePresenterWindow::existingInstance()->needDestroy());
}

TEST_F(PresenterTest, VelloranBannersLookAndClose) {
  // Closing when nothing is open must neither fail nor create a banner; existingInstance() only
  // looks one up.
  CloseChangePresenterWnd_Velloran();
  CloseGetPresenterWnd_Velloran();
  EXPECT_EQ(CVelloranChangePresenterWindow::existingInstance(), nullptr);
  EXPECT_EQ(CVelloranGetPresenterWindow::existingInstance(), nullptr);

  ShowChangePresenterWnd_Velloran(nullptr);
  CVelloranChangePresenterWindow* change = CVelloranChangePresenterWindow::existingInstance();
  EXPECT_EQ(change->text(), "");
  EXPECT_EQ(change->bubbleDescription()->bgColor(), platform::gfx::Color::Clear());
  EXPECT_EQ(change->bubbleDescription()->borderColor(), platform::gfx::Color::Clear());
  EXPECT_EQ(change->textField().frame(), Rect(8, 20, 370, 16));
  EXPECT_EQ(change->textField().attributes().size, 13);
  EXPECT_EQ(change->window().level(), platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  EXPECT_TRUE(change->window().IsVisible());

  ShowGetPresenterWnd_Velloran();
  CVelloranGetPresenterWindow* get = CVelloranGetPresenterWindow::existingInstance();
  EXPECT_EQ(get->text(), "You are now the presenter");
  At(1000);
  CloseGetPresenterWnd_Velloran();
  EXPECT_EQ(CVelloranGetPresenterWindow::existingInstance(), nullptr);
  // As with the plain banner, the closed one's timer must not shorten this one, which lasts from
  // 1000 to 4000 ms.
  ShowGetPresenterWnd_Velloran();
  At(3999);
  ASSERT_NE(CVelloranGetPresenterWindow::existingInstance(), nullptr);
  At(4000);
  EXPECT_EQ(CVelloranGetPresenterWindow::existingInstance(), nullptr);
}

TEST(VelloranMakeBetweenTest, ClampsBetweenBoundsInEitherOrder) {
  struct Case {
    float value, b1, b2, result;
  } cases[] = {{5, 10, 0, 5}, {-1, 0, 10, 0}, {12, 10, 0, 10}, {-3, 10, 0, 0}, {10, 0, 10, 10}};
  for (const Case& c : cases) EXPECT_EQ(velloranMakeBetween(c.value, c.b1, c.b2), c.result) << c.value;
}

}  // namespace
