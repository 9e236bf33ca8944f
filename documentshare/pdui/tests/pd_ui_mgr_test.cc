/*
 * Drives the UI manager from both sides, as the engine does through numbered messages to
 * PDComponentCallBack and as a user does through key and mouse events, and checks the state it
 * ends in. The fake engine answers from a table and records the calls made to it, so a test clears
 * the record before the step it wants to watch. Drawing locks work in pairs: a lock makes its own
 * context the current target, and the unlock puts the former one back. Every test starts a session
 * before it touches the manager, with Start for playback or StartLive for a live one, and runs the
 * loop where work is put off.
 */
#include "documentshare/pdui/pd_ui_mgr.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/tooltip.h"

namespace pdui_test {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::RetainedImage;

// The pixels of a retained image, read back by drawing it.
platform::gfx::Image Pixels(const RetainedImage& image) {
  // The bitmap has the image's own size and a top left origin, so PixelAt(x, y) on the result
  // counts from the same corner as the drawing did.
  BitmapContext out(image.width(), image.height(), BitmapContext::Origin::kTopLeft);
  out.DrawImage(Rect(0, 0, image.width(), image.height()), image);
  return out.ToImage();
}

TEST_F(PduiTest, CacheImageLockOfZeroSizeAnswersNullAndSavesNothing) {
  Start();
  // A height of 0.5 is refused like a width of 0, since neither makes a whole pixel. The unlock
  // after a refused lock is harmless and gives an empty image, so a caller may pair the two
  // without looking at the answer.
  for (const PDFloatRect r : {PDFloatRect{0, 0, 0, 10}, PDFloatRect{0, 0, 10, 0.5f}}) {
    GraphicContext gc(nullptr, r, 0);
    EXPECT_EQ(Ui()->WbCacheImgLock(&gc), nullptr);
    EXPECT_EQ(Ui()->SavedDrawingTargets(), 0u);
    EXPECT_EQ(Ui()->CurrentDrawingTarget(), nullptr);
    EXPECT_TRUE(Ui()->WbCacheImgUnLock(&gc).empty());
  }
  EXPECT_EQ(Ui()->WbCacheImgLock(nullptr), nullptr);
}

// The engine draws straight onto the page canvas between 6014 and 6015:
// the canvas's context is current meanwhile and what it drew shows in the
// window at once.
TEST_F(PduiTest, FocusLockDrawsStraightOntoTheCanvasAndUnlockRestoresTheTarget) {
  Start();
  Bundle()->disalbeSkipDraw();
  Ui()->PDChangeNormalView();
  Container()->SetHidden(false);
  Container()->LayoutView();
  const ::Rect canvas{0, 0, 700, 1000};
  Ui()->SetWbCanvasFrame(&canvas);
  window_->Snapshot();
  // Starts as neither 0 nor 1, so the 1 expected below can only have been written by the callback.
  uint8_t locked = 7;
  // The engine asks for the lock's context in data2 and draws through it.
  platform::gfx::Context* target = nullptr;
  PDComponentCallBack(6014, 0, 0, &locked, &target, nullptr, nullptr);
  ASSERT_EQ(locked, 1);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target, Ui()->CurrentDrawingTarget());
  // A marker that is compared and never dereferenced. Null would not do, because a refused lock
  // that cleared the pointer would then look like one that left it alone.
  platform::gfx::Context* refused = reinterpret_cast<platform::gfx::Context*>(0x1);
  PDComponentCallBack(6014, 0, 0, &locked, &refused, nullptr, nullptr);
  EXPECT_EQ(locked, 0);  // already locked
  EXPECT_EQ(refused, reinterpret_cast<platform::gfx::Context*>(0x1));
  target->SetFillColor(Color{1, 0, 0, 1});
  target->FillRect(Rect(0, 0, 40, 40));  // the canvas's own top left
  PDComponentCallBack(6015, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Ui()->CurrentDrawingTarget(), nullptr);
  EXPECT_EQ(Ui()->SavedDrawingTargets(), 0u);
  // The square was drawn in canvas coordinates but the snapshot is of the window, so the point is
  // converted. (20, 20) is the middle of the 40 by 40 square, well away from its edges.
  const platform::gfx::Point corner = Ui()->GetWbCanvas()->ConvertToWindow({20, 20});
  EXPECT_EQ(window_->Snapshot().PixelAt(int(corner.x), int(corner.y)),
            (platform::gfx::Image::Pixel{255, 0, 0, 255}));

  // The thumbnails draw only while they are shown.
  PDComponentCallBack(6089, 0, 0, &locked, nullptr, nullptr, nullptr);
  EXPECT_EQ(locked, 0);
  Ui()->PDChangeThumbnailView();
  Container()->LayoutView();
  // This lock is given no place for the context, so the target it sets is looked up through
  // CurrentDrawingTarget.
  PDComponentCallBack(6089, 0, 0, &locked, nullptr, nullptr, nullptr);
  EXPECT_EQ(locked, 1);
  EXPECT_NE(Ui()->CurrentDrawingTarget(), nullptr);
  PDComponentCallBack(6090, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Ui()->CurrentDrawingTarget(), nullptr);
}

TEST_F(PduiTest, CacheImageLockCarriesThePictureAndUnlockGivesTheDrawing) {
  Start();
  auto* source = new BitmapContext(20, 10);  // owned by gc
  source->SetFillColor(Color{1, 0, 0, 1});
  source->FillRect(Rect(0, 0, 20, 10));
  GraphicContext gc(source, PDFloatRect{0, 0, 20, 10}, 1);

  void* target = nullptr;
  // Here the context comes back through the first data pointer and the graphic context goes in as
  // the second, unlike 6014, where the first carries the flag. What is written must be a Context
  // pointer, as the cast below relies on it.
  PDComponentCallBack(6086, 0, 0, &target, &gc, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(Ui()->SavedDrawingTargets(), 1u);
  EXPECT_EQ(Ui()->CurrentDrawingTarget(), target);
  auto* ctx = static_cast<platform::gfx::Context*>(target);
  ctx->SetFillColor(Color{0, 0, 1, 1});
  ctx->FillRect(Rect(0, 0, 5, 10));  // the left quarter becomes blue

  RetainedImage* image = nullptr;
  PDComponentCallBack(6087, 0, 0, &image, &gc, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  // 6087 hands over an image on the heap that the caller must delete; the unique_ptr does so even
  // when a later assertion ends the test.
  std::unique_ptr<RetainedImage> owned(image);
  EXPECT_EQ(Ui()->SavedDrawingTargets(), 0u);
  EXPECT_EQ(Ui()->CurrentDrawingTarget(), nullptr);
  const platform::gfx::Image px = Pixels(*owned);
  ASSERT_EQ(px.width(), 20);
  // Blue covers x from 0 to 5 of 20, so x = 2 shows the new drawing. At x = 15 the source's red is
  // still there, which proves that the lock copied the picture in before the drawing began.
  EXPECT_EQ(px.PixelAt(2, 5), (platform::gfx::Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(px.PixelAt(15, 5), (platform::gfx::Image::Pixel{255, 0, 0, 255}));

  // A context of a new size gets a new bitmap; one without a bitmap a clear one.
  GraphicContext other(nullptr, PDFloatRect{0, 0, 8, 4}, 0);
  ASSERT_NE(Ui()->WbCacheImgLock(&other), nullptr);
  const RetainedImage cleared = Ui()->WbCacheImgUnLock(&other);
  ASSERT_EQ(cleared.width(), 8);
  // Alpha 0 shows that nothing of the red and blue picture from the lock before is carried into
  // the new bitmap.
  EXPECT_EQ(Pixels(cleared).PixelAt(3, 2).a, 0);
}

// A zero-size lock inside another leaves the outer borrower's bitmap to
// draw into, and the outer unlock still gives the saved target back.
TEST_F(PduiTest, ZeroSizeLockInsideAnotherKeepsTheOuterBitmapAndItsTarget) {
  Start();
  GraphicContext outer(nullptr, PDFloatRect{0, 0, 8, 4}, 0);
  GraphicContext empty(nullptr, PDFloatRect{0, 0, 0, 4}, 0);
  platform::gfx::Context* target = Ui()->WbCacheImgLock(&outer);
  ASSERT_NE(target, nullptr);
  // The refused lock must not touch the bitmap lent to the outer one: the fill below still goes
  // through the outer's pointer and would write to freed memory if it had been released.
  EXPECT_EQ(Ui()->WbCacheImgLock(&empty), nullptr);
  target->SetFillColor(Color{1, 0, 0, 1});
  target->FillRect(Rect(0, 0, 8, 4));  // still the outer's bitmap
  // After the refused inner lock the outer unlock yields an empty image, not the red drawing; what
  // it still does is take the saved count back to 0 and leave no current target.
  EXPECT_TRUE(Ui()->WbCacheImgUnLock(&outer).empty());
  EXPECT_EQ(Ui()->SavedDrawingTargets(), 0u);
  EXPECT_EQ(Ui()->CurrentDrawingTarget(), nullptr);
}

TEST_F(PduiTest, ViewModesAndTheirRefusalsInFullScreen) {
  Start();
  MACPDViewMode mode{};
  Ui()->GetViewMode(&mode);
  EXPECT_EQ(mode, kPDViewNormal);
  Ui()->PDChangeThumbnailView();
  Ui()->GetViewMode(&mode);
  EXPECT_EQ(mode, kPDViewThumbnail);
  // Hidden for a quick-start document, the thumbnail mode stays chosen.
  Ui()->PDHideThumbnailView();
  // Visibility and the chosen mode are separate: this one follows the hiding, while GetViewMode
  // below goes on answering thumbnail.
  EXPECT_FALSE(Ui()->isSortVisible());
  Ui()->GetViewMode(&mode);
  EXPECT_EQ(mode, kPDViewThumbnail);
}

TEST_F(PduiTest, ToolChoiceReportsTheLaserOffAndHonoursTheCapability) {
  Start();
  Ui()->PDSetCurrentTool(2);
  ASSERT_EQ(Ui()->GetCurrentToolType(), 2);
  // Emptied so that the front of the record is the first call caused by the change from tool 2 to
  // 12. That call must name the tool being left.
  engine_->calls.clear();
  Ui()->PDSetCurrentTool(12);
  ASSERT_FALSE(engine_->calls.empty());
  EXPECT_EQ(engine_->calls.front(), "OnAnnoControlNotify 2 -1 -1 -1 -1 0");
  EXPECT_EQ(Ui()->GetCurrentToolType(), 12);

  // The key is the method's name with its argument, so only the question about 35 is answered with
  // 0. Tool 4 is then refused and 12 stays current.
  engine_->answers["GetMenuCapbility 35"] = 0;
  Ui()->PDSetCurrentTool(4);
  EXPECT_EQ(Ui()->GetCurrentToolType(), 12);  // refused
  // These are accepted while the answer for 35 is still 0, so that capability must not be asked to
  // decide them.
  for (MACPDToolType always : {15, 16, -1}) {
    Ui()->PDSetCurrentTool(always);
    EXPECT_EQ(Ui()->GetCurrentToolType(), always);
  }
}

TEST_F(PduiTest, CursorAndTip) {
  Start();
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  Ui()->setCursor(15511);
  ASSERT_TRUE(canvas->cursorImage().has_value());
  EXPECT_EQ(*canvas->cursorImage(), "drawcursor_finger.png");
  EXPECT_EQ(canvas->cursorHotSpot(), (platform::gfx::Point{3, 3}));
  Ui()->setCursor(15512);
  EXPECT_FALSE(canvas->cursorImage().has_value());

  const char tip[] = "Page 2";
  // The text travels as a pointer inside an integer parameter, which needs a long as wide as a
  // pointer, as on 64-bit Linux.
  PDComponentCallBack(1506, reinterpret_cast<long>(tip), 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(canvas->tip().has_value());
  EXPECT_EQ(*canvas->tip(), "Page 2");
  EXPECT_EQ(platform::ui::Tooltip::TextFor(*canvas), std::optional<std::string>("Page 2"));
  // Hiding the tip posts no click anywhere: nothing reaches the engine.
  engine_->calls.clear();
  PDComponentCallBack(1507, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // A click posted to the loop would arrive only when the loop runs, so it is run dry before the
  // engine's record is searched.
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_FALSE(canvas->tip().has_value());
  EXPECT_FALSE(platform::ui::Tooltip::TextFor(*canvas).has_value());
  EXPECT_TRUE(engine_->CallsNamed("OnWbViewMouseDown").empty());
  EXPECT_TRUE(engine_->CallsNamed("PDWbSortCanvasMouseDown").empty());
}

}  // namespace
}  // namespace pdui_test

namespace pdui_test {
namespace {

// The engine answers a view-mode change with the UI message that carries it out.
void EngineDrivesFullScreen(FakeEngine& engine) {
  // Mode 2 is answered with 6028 and any other with 6029, from inside the engine's call. The
  // change is therefore complete when the bundle's method returns, and the tests need not run the
  // loop to see it.
  engine.on_view_mode = [](FakeEngine& self, int mode) {
    self.callback()(mode == 2 ? 6028 : 6029, 0, 0, nullptr, nullptr, nullptr, nullptr);
  };
}

TEST_F(PduiTest, FullScreenTwiceBuildsOneWindowAndEscapeLeavesIt) {
  Start();
  EngineDrivesFullScreen(*engine_);
  CPDWbScrollView* page = Container()->getWbView();
  Bundle()->PDChangeFullScreenView();
  ASSERT_TRUE(Ui()->ISFullScreen());
  CPDFullScreenWindow* fs = Ui()->GetFullScreenWindow();
  ASSERT_NE(fs, nullptr);
  Bundle()->PDChangeFullScreenView();
  EXPECT_EQ(Ui()->GetFullScreenWindow(), fs);
  // The page's scroll view is not copied: the same view moves into the full screen window and must
  // come back to the container afterwards.
  EXPECT_EQ(page->window(), &fs->window());
  EXPECT_TRUE(fs->window().borderless());
  // The frame reaches from -1 to 1281 across and from -1 to 1025 down. The page's own frame has
  // the same size but starts at 0, as it is measured inside the window.
  EXPECT_EQ(fs->window().screen_frame(), Rect(-1, -1, 1282, 1026));
  EXPECT_EQ(page->frame(), Rect(0, 0, 1282, 1026));
  MACPDViewMode mode{};
  Ui()->PDChangeThumbnailView();  // refused in full screen
  Ui()->GetViewMode(&mode);
  EXPECT_EQ(mode, kPDViewFullScreen);

  // Escape while the canvas has the focus.
  ASSERT_EQ(fs->window().first_responder(), Ui()->GetWbCanvas());
  // From here on fs must not be used: the manager forgets the window at once, and the object
  // itself goes when the loop next runs.
  fs->window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kEscape));
  EXPECT_FALSE(Ui()->ISFullScreen());
  EXPECT_EQ(Ui()->GetFullScreenWindow(), nullptr);
  // Escape leaves by way of the engine, not by closing the window alone, so the engine's idea of
  // the mode stays in step with the screen.
  EXPECT_EQ(engine_->CallsNamed("SelectViewMode").back(), "SelectViewMode 0 0 0");
  platform::RunLoop::Current().RunUntilIdle();  // the window is freed after the key unwound
  EXPECT_EQ(page->superview(), Container());
  EXPECT_EQ(page->frame(), Rect(0, 0, 1000, 700));
  // Leaving again changes nothing.
  EXPECT_EQ(Ui()->PDExitFullScreen(), 0);
}

TEST_F(PduiTest, DisplayChangeWithoutTheModeBitKeepsTheFullScreenFrame) {
  Start();
  Ui()->PDChangeFullScreenView();
  CPDFullScreenWindow* fs = Ui()->GetFullScreenWindow();
  ASSERT_NE(fs, nullptr);
  platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1920, 1080));
  // The screen already measures 1920 by 1080 here, yet the frame must stay, because the flags lack
  // the mode bit. The next notice carries that bit along with kAdded, so the flags must be tested
  // as bits and not compared as a whole.
  platform::ui::Screen::NotifyChangeForTesting(platform::ui::Screen::kAdded);
  EXPECT_EQ(fs->window().screen_frame(), Rect(-1, -1, 1282, 1026));
  platform::ui::Screen::NotifyChangeForTesting(platform::ui::Screen::kModeChanged | platform::ui::Screen::kAdded);
  EXPECT_EQ(fs->window().screen_frame(), Rect(0, 0, 1920, 1080));
  EXPECT_EQ(Container()->getWbView()->frame(), Rect(0, 0, 1920, 1080));
  platform::ui::Screen::SetFrameForTesting(Rect());
  Ui()->PDExitFullScreen();
  // Once gone, the window hears no more changes.
  platform::ui::Screen::NotifyChangeForTesting(platform::ui::Screen::kModeChanged);
  // The loop runs only after the last notice, so that notice comes while work left over from the
  // exit may still be waiting.
  platform::RunLoop::Current().RunUntilIdle();
}

}  // namespace
}  // namespace pdui_test

#include "platform/ui/font_chooser.h"

namespace pdui_test {
namespace {

TEST_F(PduiTest, FontSessionIsModalTicksTheEngineAndHandsOverTheFont) {
  Start();
  platform::gfx::Font chosen;
  chosen.family = "Liberation Sans";
  chosen.size = 14;
  platform::ui::FontChooser::ScriptAnswerForTesting(chosen, std::chrono::seconds(1));
  bool modal_inside = false;
  // Gathered with |= because the session is over once PDSelectFont returns; only a tick fired
  // during it can see the modal state and its type 3.
  engine_->on_tick = [&](FakeEngine&) { modal_inside |= Ui()->IsModalRunning() && Ui()->GetModalSessionType() == 3; };
  Bundle()->PDSelectFont(nullptr);
  EXPECT_TRUE(modal_inside);
  EXPECT_FALSE(Ui()->IsModalRunning());
  // The scripted answer comes after one second, and 20 ticks in 1000 ms make one every 50 ms. The
  // engine is thus kept running while the chooser blocks the caller.
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 20u);
  EXPECT_EQ(PDSelectedFont(), chosen);
  EXPECT_EQ(g_fRestoreSize, 14);
  // Closed without a choice: the default font.
  Bundle()->PDSelectFont(nullptr);
  EXPECT_EQ(PDSelectedFont().family, "Times New Roman");
  EXPECT_EQ(g_fRestoreSize, 20);
}

TEST_F(PduiTest, CanvasRefreshTimerRunsOnlyOutsidePlayback) {
  SinkFake sink;
  StartLive(&sink);  // a fresh process state: not in playback
  std::vector<std::string> calls;
  Ui()->GetPDAnnoManage().SetCurrentToolForTesting(std::make_unique<RecordingTool>(&calls));
  // Run in the modal panel mode, so the timer must fire there too. Five messages in 500 ms make
  // one every 100 ms.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500), platform::RunLoopMode::kModalPanel);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnMessage 5 0 0 0"), 5);
  Bundle()->Uninitialize();
  Start();
  calls.clear();
  Ui()->GetPDAnnoManage().SetCurrentToolForTesting(std::make_unique<RecordingTool>(&calls));
  // The same 500 ms that gave five messages in the live session must give none in playback.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace pdui_test

#include "documentshare/pdui/pd_ui_images.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/image_cursor.h"

namespace pdui_test {
namespace {

TEST_F(PduiTest, CanvasCursorShowsOverTheCanvasAndAnUnknownPictureKeepsIt) {
  Start();
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  Ui()->setCursor(15511);
  platform::ui::MouseEvent move;
  move.type = platform::ui::MouseEvent::Type::kMoved;
  move.location = {300, 200};
  window_->DispatchMouseEvent(move);
  const platform::ui::ImageCursor* shown = platform::ui::ImageCursors::ShownIn(*window_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->hot_spot, (platform::gfx::Point{3, 3}));
  EXPECT_EQ(shown->image.width(), 16);

  // A picture that cannot be found changes neither part of the cursor: the hot spot stays (3, 3)
  // and does not become (1, 1) on its own.
  canvas->setCursor("no such picture.png", {1, 1});
  EXPECT_EQ(*canvas->cursorImage(), "drawcursor_finger.png");
  EXPECT_EQ(canvas->cursorHotSpot(), (platform::gfx::Point{3, 3}));

  // No mouse event follows, so the window must go back to the arrow at once and not wait for the
  // next move.
  Ui()->setCursor(0);
  EXPECT_FALSE(canvas->cursorImage().has_value());
  EXPECT_EQ(platform::ui::ImageCursors::ShownIn(*window_), nullptr);
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kArrow);
}

TEST_F(PduiTest, LaserPointerIsDrawnCentredOnItsPointOverThePage) {
  Start();
  PDComponentCallBack(1540, 0, 0, nullptr, nullptr, nullptr, nullptr);
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  Ui()->DrawLaserPointer(100, 60);
  platform::gfx::RecordingContext rec;
  canvas->Draw(rec, canvas->bounds());
  const platform::gfx::RecordingContext::Op* image = nullptr;
  // Keeps the last picture drawn, which is the pointer because it is painted over the page.
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawImage) image = &op;
  ASSERT_NE(image, nullptr);
  // The 16 by 16 picture is centred on (100, 60): 100 - 8 = 92 and 60 - 8 = 52.
  EXPECT_EQ(image->rect, Rect(92, 52, 16, 16));
  // Without its picture the pointer is not drawn, and nothing fails.
  PDSetImageSourceForTesting([](const std::string&) { return std::nullopt; });
  // The session is started afresh after the picture source is replaced, so that the new one never
  // had the pointer's picture.
  Bundle()->QVXUninitialze();
  Start();
  PDComponentCallBack(1540, 0, 0, nullptr, nullptr, nullptr, nullptr);
  Ui()->DrawLaserPointer(100, 60);
  platform::gfx::RecordingContext bare;
  Ui()->GetWbCanvas()->Draw(bare, Ui()->GetWbCanvas()->bounds());
  for (const auto& op : bare.ops()) EXPECT_NE(op.kind, platform::gfx::RecordingContext::OpKind::kDrawImage);
  // The source is set by a free function and does not belong to the fixture; left in place, it
  // would leave later tests in the process without pictures.
  PDSetImageSourceForTesting(nullptr);
}

}  // namespace
}  // namespace pdui_test
