/*
 * Checks a family of image buttons: which image is drawn for hover, press and disable, how it is
 * blended or placed, and how tracking, delegates and popup menus respond. The tests add a button
 * to a window with a grey 200 background, feed it mouse events, and compare snapshot pixels or
 * recorded image operations. The grey matters because missing state images are replaced by a blend
 * of the normal one, and its result depends on what lies beneath. Most expected colours are
 * therefore worked out from that grey.
 */
#include "widgetkit/cu_flat_button.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/window.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_ns_menu.h"

namespace {

using namespace widgetkit_testing;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::MouseEvent;
using Op = RecordingContext::OpKind;

platform::ui::ViewImage::Ptr Solid(int w, int h, Pixel p) {
  return MakeImage(w, h, [p](int, int) { return p; });
}

class FlatButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_->SetBackgroundColor(platform::gfx::Color::FromRgba8(200, 200, 200));
  }
  // Menus and the popup record are global state, so they are reset here to keep one test's menu
  // out of the next.
  void TearDown() override {
    platform::ui::Menu::ResetForTesting();
    TNDNSMenu::ResetForTesting();
  }
  std::vector<RecordingContext::Op> Draws() { return Ops(Op::kDrawImage); }
  // Takes a new snapshot on each call, so the pixel shows the button's state at that moment.
  Pixel At(int x, int y) { return window_->Snapshot().PixelAt(x, y); }
};

struct Delegate : CUFlatButtonDelegate {
  void OnMouseEnter(CUFlatButton*) override { ++enters; }
  void OnMouseLeave(CUFlatButton*) override { ++leaves; }
  int enters = 0, leaves = 0;
};

TEST_F(FlatButtonTest, HoverShowsTheHoverImageAndTellsTheDelegate) {
  auto* b = Add<CUFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), nullptr, nullptr);
  // The hover image has its own setter; the call above takes the normal, pressed and disabled
  // images.
  b->setMouseEnteredImage(Solid(4, 4, kGreen));
  Delegate d;
  b->setM_mouseDelegate(&d);
  EXPECT_EQ(At(30, 20), kRed);
  Mouse(MouseEvent::Type::kMoved, {30, 20});
  EXPECT_TRUE(b->entered());
  EXPECT_EQ(At(30, 20), kGreen);
  Mouse(MouseEvent::Type::kMoved, {150, 80});
  EXPECT_FALSE(b->entered());
  EXPECT_EQ(At(30, 20), kRed);
  EXPECT_EQ(d.enters, 1);
  EXPECT_EQ(d.leaves, 1);
}

TEST_F(FlatButtonTest, ADisabledButtonNeverEntersButStillTellsItsDelegate) {
  auto* b = Add<CUFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), nullptr, nullptr);
  Delegate d;
  b->setM_mouseDelegate(&d);
  b->SetEnabled(false);
  Mouse(MouseEvent::Type::kMoved, {30, 20});
  // The delegate hears of the pointer's arrival even when the button is disabled, but entered()
  // stays false. The leave message depends on entered(), so these two counts need not match.
  EXPECT_FALSE(b->entered());
  EXPECT_EQ(d.enters, 1);
  Mouse(MouseEvent::Type::kMoved, {150, 80});
  EXPECT_EQ(d.leaves, 0);  // never entered, so never left
}

TEST_F(FlatButtonTest, StatesPickTheirImagesAndOpacities) {
  // A pressed or disabled image replaces the normal one and is not laid over it: half-opaque red
  // gives green (0 + 200) / 2 = 100 from the window's grey, where the normal image's 128 would
  // give 64. The "normal" case supplies both extra images to show that they stay unused.
  struct Case {
    const char* name;
    bool with_pushed, with_disabled, enabled, pressed, second_kind;
    Pixel want;
  } cases[] = {
      // Over grey 200: red at half opacity gives (228, 100, 100).
      {"pressed with image", true, false, true, true, false, {227, 100, 100, 255}},
      {"pressed, opaque form", true, false, true, true, true, kBlue},
      // Plus-darker of grey 128 over grey 200: 200 + 128 - 255.
      {"pressed without image", false, false, true, true, false, {73, 73, 73, 255}},
      {"disabled with image", false, true, false, false, false, kGreen},
      // Grey 128 at 70 % over 200: 150.
      {"disabled without image", false, false, false, false, false, {150, 150, 150, 255}},
      {"normal", true, true, true, false, false, {128, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    // The setup runs again for each case, because a press made below gets no release.
    SetUp();
    CUFlatButton* b = c.second_kind ? Add<CUFlatButton2>(Rect(10, 10, 40, 20)) : Add<CUFlatButton>(Rect(10, 10, 40, 20));
    auto pushed = c.second_kind ? Solid(4, 4, kBlue) : Solid(4, 4, Pixel{255, 0, 0, 255});
    b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, Pixel{128, 128, 128, 255}),
                                                   c.with_pushed ? pushed : nullptr,
                                                   c.with_disabled ? Solid(4, 4, kGreen) : nullptr);
    b->SetEnabled(c.enabled);
    if (c.pressed) Mouse(MouseEvent::Type::kDown, {30, 20});
    const Pixel got = At(30, 20);
    // Blending may round either way, so the colours have a tolerance of 2. The alpha is exact, as
    // the window's background is opaque.
    EXPECT_NEAR(got.r, c.want.r, 2) << c.name;
    EXPECT_NEAR(got.g, c.want.g, 2) << c.name;
    EXPECT_NEAR(got.b, c.want.b, 2) << c.name;
    EXPECT_EQ(got.a, 255) << c.name;
  }
}

TEST_F(FlatButtonTest, CompositeImageIsCentredAtWholePointDifferencesOrStretched) {
  auto* b = Add<CUFlatButton>(Rect(10, 10, 45, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), nullptr, nullptr);
  // The composite image is drawn second, on top of the button image, and keeps its size while it
  // fits.
  b->setCompositeImage(Solid(40, 13, kBlue));
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].rect, Rect(0, 0, 45, 20));  // stretched over the bounds
  EXPECT_EQ(draws[1].rect, Rect(2.5, 3.5, 40, 13));  // differences 5 and 7, halved
  // One side too large is enough: the height of 10 would fit in 20, yet both sides are stretched
  // to the bounds.
  b->setCompositeImage(Solid(50, 10, kBlue));      // wider than the button
  draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].rect, Rect(0, 0, 45, 20));
}

TEST_F(FlatButtonTest, ThePopupMenuFollowsTheAction) {
  auto* b = Add<CUFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), nullptr, nullptr);
  std::vector<int> log;
  b->action = [&](platform::ui::Control&) { log.push_back(1); };
  // False means that no menu was shown; the action still ran and logged the first 1.
  EXPECT_FALSE(b->sendAction_to());
  auto menu = std::make_shared<platform::ui::Menu>();
  menu->AddItem("Item");
  b->setPopupMenu(menu);
  // The handler stands in for showing the menu. It logs 2 if this menu is passed and g_popedMenu
  // already points to it, else -2. It captures locals by reference, so it must not be called after
  // the test returns.
  platform::ui::Menu::SetContextHandlerForTesting([&](platform::ui::Menu& m) {
    log.push_back(&m == menu.get() && g_popedMenu == menu.get() ? 2 : -2);
    return platform::ui::Menu::Choice{};
  });
  EXPECT_TRUE(b->sendAction_to());
  // A click does the same.
  Mouse(MouseEvent::Type::kDown, {30, 20});
  Mouse(MouseEvent::Type::kUp, {30, 20});
  // One entry comes from the call without a menu, then a pair each from the direct call and the
  // click. In a pair the action comes before the menu.
  EXPECT_EQ(log, (std::vector<int>{1, 1, 2, 1, 2}));
}

TEST_F(FlatButtonTest, SecondFormSizesItselfToItsFirstImage) {
  auto* b = Add<CUFlatButton2>(Rect(10, 10, 40, 20));
  // With just a disabled image set, the size comes from it. The frame's origin stays where it was.
  b->setButtonImage_MouseDownImage_DisabledImage(nullptr, nullptr, Solid(7, 9, kRed));
  b->sizeToFit();
  EXPECT_EQ(b->frame(), Rect(10, 10, 7, 9));
  b->setMouseEnteredImage(Solid(3, 5, kRed));
  b->sizeToFit();
  EXPECT_EQ(b->frame().size, (platform::gfx::Size{3, 5}));  // hover comes before disabled
  b->setButtonImage_MouseDownImage_DisabledImage(nullptr, nullptr, nullptr);
  b->setMouseEnteredImage(nullptr);
  b->sizeToFit();
  // With no image left the button shrinks to nothing; it does not keep its last size.
  EXPECT_EQ(b->frame().size, (platform::gfx::Size{0, 0}));
}

TEST_F(FlatButtonTest, ImagesComeFromTheResourceFolderAndMissingOnesAreSkipped) {
  const std::string dir = ::testing::TempDir();
  ASSERT_TRUE(Solid(4, 4, kRed)->pixels().WritePngFile(dir + "/wk_flat.png"));
  ASSERT_TRUE(Solid(4, 4, kGreen)->pixels().WritePngFile(dir + "/wk_flat_hover.png"));
  auto* b = Add<CUFlatButton>(Rect(10, 10, 40, 20));
  // File names are the prefix, a state suffix and the type. Here the normal and "_hover" files
  // exist.
  b->setButtonResourcePath_imgPrefix_imgType(dir, "wk_flat", "png");
  EXPECT_EQ(At(30, 20), kRed);
  b->SetEnabled(false);  // no "_disable" file: the normal image at 70 % over grey 200
  // Red is 255 x 0.7 + 200 x 0.3 = 238.5, and green is 0 + 200 x 0.3 = 60.
  EXPECT_NEAR(At(30, 20).r, 239, 1);
  EXPECT_NEAR(At(30, 20).g, 60, 1);
  b->SetEnabled(true);
  Mouse(MouseEvent::Type::kMoved, {30, 20});
  EXPECT_EQ(At(30, 20), kGreen);
  Mouse(MouseEvent::Type::kDown, {30, 20});  // no "_pressed" file: darkened
  // Press beats hover: the darkened image is the red one, not the green. Plus-darker gives red 255
  // + 200 - 255 = 200, and green 0 + 200 - 255 is below zero and stops at 0.
  EXPECT_EQ(At(30, 20), (Pixel{200, 0, 0, 255}));
}

TEST_F(FlatButtonTest, TrackingFollowsTheWindow) {
  auto owned = std::make_unique<CUButtonBase>(Rect(0, 0, 30, 30));
  CUButtonBase* b = owned.get();
  // Outside a window there is nothing to track, and a tag of 0 says so.
  EXPECT_EQ(b->tracking_tag(), 0);
  window_->content_view().AddSubview(std::move(owned));
  EXPECT_NE(b->tracking_tag(), 0);
  const int first = b->tracking_tag();
  // The old area is removed and a new one made, so the tag changes but the count stays at one.
  // Code that keeps the old tag would hold a stale value.
  b->updateRect();
  EXPECT_NE(b->tracking_tag(), first);
  EXPECT_EQ(b->tracking_areas().size(), 1u);
  b->SetCursor(platform::ui::Cursor::kPointingHand);
  b->resetCursorRects();
  EXPECT_EQ(b->tracking_areas().size(), 2u);  // the cursor's and the hover one
  Mouse(MouseEvent::Type::kMoved, {10, 10});
  EXPECT_TRUE(b->entered());
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  // Removal clears the hover state itself, with no mouse event to report a leave. The returned
  // pointer keeps the button alive for the checks.
  auto back = b->RemoveFromSuperview();
  EXPECT_EQ(b->tracking_tag(), 0);
  EXPECT_FALSE(b->entered());
}

TEST_F(FlatButtonTest, FlatButtonBaseCentresItsImageOverTheStandardButton) {
  auto* b = Add<CUFlatButtonBase>(Rect(10, 10, 40, 20));
  b->setButtonImage(Solid(10, 10, kBlue));
  auto draws = Draws();
  ASSERT_FALSE(draws.empty());
  // The image keeps its own size here and is not stretched: (40 - 10) / 2 = 15 and (20 - 10) / 2 =
  // 5. It is the last image drawn, above those of the standard button.
  EXPECT_EQ(draws.back().rect, Rect(15, 5, 10, 10));
  EXPECT_EQ(At(30, 20), kBlue);
  EXPECT_FALSE(b->sendAction_to());
}

}  // namespace
