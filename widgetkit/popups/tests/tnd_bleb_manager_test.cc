/*
 * Opens meeting popups through their shared manager and checks where they are placed, what they
 * show and what the delegate hears when they are closed by button, link, delay or all at once.
 * Closing a popup by itself takes two steps, a fade and then a release on a later turn of the run
 * loop, so the tests step the loop between a call and its check. The manager outlives a test
 * unless it is reset, which the fixture does at the end before giving the loop one more turn.
 */
#include "widgetkit/popups/tnd_bleb_manager.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::RunLoop;
using platform::gfx::Rect;
using platform::ui::Screen;

class Owner : public TndBlebNotifyDelegate {
 public:
  void popUpReminder() override { ++reminders; }
  void popMeetingInfo(const void* data) override { infos.push_back(data); }
  int reminders = 0;
  std::vector<const void*> infos;
};

// The visible screen (0, 0, 1440, 878); titles 7.5 points a character.
class TndBlebManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetVisibleFrameForTesting(Rect(0, 0, 1440, 878)); }
  void TearDown() override {
    TndBlebManager::ResetForTesting();
    RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  }
  TndBlebManager& m() { return TndBlebManager::sharedManager(); }
  TndBlebMeetingStartController* Pop(int minutes = 5) {
    return m().popupMeetingStartBleb_withRemainTime_userData("Weekly review", minutes, &data_);
  }
  void Mouse(TndBlebWindowController* c, platform::ui::MouseEvent::Type type, platform::gfx::Point at) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = at;
    c->window().DispatchMouseEvent(e);
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1440, 878)};
  int data_ = 0;
};

TEST_F(TndBlebManagerTest, PopupsStackDownTheTopRightColumnThenTheNext) {
  std::vector<Rect> rects;
  // Popups are 300 by 90 with 10 points around them: x is 1440 - 10 - 300 = 1130 and the first y
  // is 878 - 10 - 90 = 778. Each next one sits 100 lower, and a ninth would be at -22, so it moves
  // 310 to the left.
  for (int i = 0; i < 9; ++i) rects.push_back(*m().reservedRect(Pop()));
  EXPECT_EQ(rects[0], Rect(1130, 778, 300, 90));
  EXPECT_EQ(rects[1], Rect(1130, 678, 300, 90));
  EXPECT_EQ(rects[7], Rect(1130, 78, 300, 90));
  EXPECT_EQ(rects[8], Rect(820, 778, 300, 90));  // no room below: the next column
  EXPECT_EQ(m().showing(), 9u);
}

TEST_F(TndBlebManagerTest, AnEndedPopupsSlotIsTakenAgain) {
  TndBlebMeetingStartController* first = Pop();
  (void)Pop();
  first->contentView()->onClose();  // fades over two seconds
  // The wait is a little longer than the fade, so the slot is already free while the controller
  // itself may still exist.
  RunLoop::Current().RunFor(std::chrono::milliseconds(2100));
  EXPECT_EQ(m().showing(), 1u);
  RunLoop::Current().RunFor(std::chrono::milliseconds(1));  // freed on a later turn
  TndBlebMeetingStartController* next = Pop();
  EXPECT_EQ(*m().reservedRect(next), Rect(1130, 778, 300, 90));
  m().deleteReservedRectForDisplayController(first);  // already gone: nothing
}

TEST_F(TndBlebManagerTest, LongTitlesAreCutAndTheTimeLeftReads) {
  TndBlebMeetingStartController* c = Pop();
  c->contentView()->setMeetingTitle(std::string(26, 'A'));  // 195 points
  EXPECT_EQ(c->contentView()->titleLink()->StringValue(), std::string(26, 'A'));
  // Thirty characters would take 225 points. The cut keeps the 26 that fit and puts the dots after
  // them, so the dots are not counted in the 195.
  c->contentView()->setMeetingTitle(std::string(30, 'B'));
  EXPECT_EQ(c->contentView()->titleLink()->StringValue(), std::string(26, 'B') + "...");
  EXPECT_EQ(c->contentView()->titleLink()->frame().origin, (platform::gfx::Point{70, 44}));
  struct Case {
    int minutes;
    const char* text;
  } cases[] = {{2, "In 2 minutes"}, {1, "Time to start"}, {0, "Time to start"}, {-1, "Overdue for 1 minute"},
               {-2, "Overdue for 2 minutes"}};
  for (const Case& k : cases) {
    // The update takes one minute off, so the value is set one higher: for the last case -1 goes
    // in and -2 is what the text must describe.
    c->contentView()->setTimeRemain(k.minutes + 1);
    m().updateRemainTime();  // a minute passed
    EXPECT_EQ(c->contentView()->RemainText(), k.text) << k.minutes;
  }
}

TEST_F(TndBlebManagerTest, TheEditLinkShowsOnHoverUntilTheFade) {
  Owner owner;
  m().setDelegate(&owner);
  TndBlebMeetingStartController* c = Pop();
  c->window().Show();
  Mouse(c, platform::ui::MouseEvent::Type::kMoved, {150, 45});
  EXPECT_TRUE(c->contentView()->mouseIn());
  EXPECT_FALSE(c->contentView()->editLink()->IsHidden());
  c->stopDisplay();  // the pointer is inside: it stays
  // The refused stop is remembered in this flag, so that the popup can still close once the
  // pointer has left.
  EXPECT_TRUE(c->closeAfterMouseExit());
  EXPECT_FALSE(c->animation()->isAnimating());
  c->contentView()->onPopupReminder();
  EXPECT_EQ(owner.reminders, 1);
  Mouse(c, platform::ui::MouseEvent::Type::kMoved, {600, 400});
  EXPECT_TRUE(c->contentView()->editLink()->IsHidden());
  c->onMouseExitedContentView();  // now the fade starts
  EXPECT_TRUE(c->animation()->isAnimating());
  EXPECT_TRUE(c->contentView()->closeDisabled());
  EXPECT_EQ(c->contentView()->closeButton()->superview(), nullptr);
  // The pointer coming back during the fade must not bring the link up again.
  Mouse(c, platform::ui::MouseEvent::Type::kMoved, {150, 45});
  EXPECT_TRUE(c->contentView()->editLink()->IsHidden());
}

// A stop asked for later fades the popup then; cancelled, it never comes.
TEST_F(TndBlebManagerTest, DelayedStopsFadeThePopupUnlessCancelled) {
  TndBlebMeetingStartController* c = Pop();
  c->performStopDisplayAfterDelay(2);
  // A second request adds to the first instead of replacing it, and one cancel has to drop both.
  c->performStopDisplayAfterDelay(3);
  EXPECT_EQ(c->delayedStopCount(), 2u);
  c->cancelDisplayDelayperform();
  EXPECT_EQ(c->delayedStopCount(), 0u);
  // Four seconds go past both deadlines, so a stop that survived the cancel would have started the
  // fade by now.
  RunLoop::Current().RunFor(std::chrono::seconds(4));
  EXPECT_FALSE(c->animation()->isAnimating());

  c->performStopDisplayAfterDelay(1);
  RunLoop::Current().RunFor(std::chrono::milliseconds(999));
  EXPECT_FALSE(c->animation()->isAnimating());
  RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  EXPECT_TRUE(c->animation()->isAnimating());
  EXPECT_EQ(c->delayedStopCount(), 0u);
  // The end of the fade drops a stop still waiting, with the popup.
  TndBlebMeetingStartController* d = Pop();
  // There is no check after this wait: it runs beyond the 60 seconds, when a stop left behind
  // would act on a controller that is gone.
  d->performStopDisplayAfterDelay(60);
  m().closeAllPopWindow();
  RunLoop::Current().RunFor(std::chrono::seconds(61));
}

TEST_F(TndBlebManagerTest, TheTitleLinkAsksForTheMeetingOnTheNextTurnAndFades) {
  Owner owner;
  m().setDelegate(&owner);
  TndBlebMeetingStartController* c = Pop();
  c->contentView()->didClickActionField(c->contentView()->titleLink());
  // The click queues the request, so nothing has reached the delegate before the loop turns.
  EXPECT_TRUE(owner.infos.empty());
  RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_EQ(owner.infos.size(), 1u);
  // The delegate gets back the very pointer given when the popup was opened, which tells it the
  // meeting.
  EXPECT_EQ(owner.infos[0], &data_);
  EXPECT_TRUE(c->animation()->isAnimating());
  // A request still queued when its popup goes dies with it.
  TndBlebMeetingStartController* other = Pop();
  other->contentView()->didClickActionField(other->contentView()->titleLink());
  m().closeAllPopWindow();
  RunLoop::Current().RunFor(std::chrono::milliseconds(5));
  EXPECT_EQ(owner.infos.size(), 1u);
}

TEST_F(TndBlebManagerTest, ClosingEverythingDuringAFadeIsClean) {
  TndBlebMeetingStartController* a = Pop();
  (void)Pop();
  a->contentView()->onClose();
  RunLoop::Current().RunFor(std::chrono::milliseconds(900));  // half way through
  m().closeAllPopWindow();
  EXPECT_EQ(m().showing(), 0u);
  RunLoop::Current().RunFor(std::chrono::seconds(3));  // no fade ends on what went
  EXPECT_EQ(m().showing(), 0u);
  // The column starts again at its top, which shows that closing everything gave back the slots of
  // both the fading and the resting popup.
  EXPECT_EQ(*m().reservedRect(Pop()), Rect(1130, 778, 300, 90));
}

}  // namespace
