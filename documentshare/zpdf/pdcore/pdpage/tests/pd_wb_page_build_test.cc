// Classic builds of a page: keys and replayed commands move the current
// group and its steps, send and record animating commands, and the view
// timer plays delayed and automatic builds on the manual clock.
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kGreen = gfx::Color::FromRgba8(0, 200, 0);
const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);

class PageBuildTest : public PageViewTest {
 protected:
  // Three groups side by side; triggers 1 (click) or 2 (after delay ms).
  void ThreeBuilds(unsigned char ta, unsigned char tb, unsigned char tc, uint32_t delay = 500) {
    // The delay is passed for click builds too; it matters only where the trigger is 2.
    const tagPDAnimationSettings a = Build(ta, delay), b = Build(tb, delay), c = Build(tc, delay);
    A = AddPainted("A", {30, 30, 180, 150}, kRed, 1, &a, 1);
    B = AddPainted("B", {210, 30, 360, 150}, kGreen, 2, &b, 2);
    C = AddPainted("C", {390, 30, 540, 150}, kBlue, 3, &c, 3);
    Ready();
  }
  // A step of 0 means the group's build has not been played, 1 that its single step is done, so
  // {1, 0, 0} reads as A built and B next.
  std::vector<unsigned long> Steps() const {
    return {A->GetCurAnimatingStep(), B->GetCurAnimatingStep(), C->GetCurAnimatingStep()};
  }
  bool Recorded(unsigned long code) const {
    for (const Sent& s : Items())
      if (s.code == code) return true;
    return false;
  }
  CPDShapeGroup *A = nullptr, *B = nullptr, *C = nullptr;
};

// Each build sends command 5 before and 10 after its step, and the third one leaves no current
// group. Only the fourth space leaves the page: it sends 9 with no group and posts 10105 to the
// viewer.
TEST_F(PageBuildTest, SpacesPlayEachBuildThenLeaveThePage) {
  doc.SetPresenter(1);
  ThreeBuilds(1, 1, 1);
  ASSERT_EQ(page->GetCurrentAnimatingShapeGroup(), A);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Space());
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 1}));
  EXPECT_TRUE(viewer->messages.empty());
  // With no build left the page is left forward.
  EXPECT_TRUE(Space());
  const unsigned long a = A->GetObjectID(), b = B->GetObjectID(), c = C->GetObjectID();
  EXPECT_EQ(view.sent, (std::vector<Sent>{{5, a, 0}, {10, a, 0}, {5, b, 0}, {10, b, 0}, {5, c, 0}, {10, c, 0},
                                          {9, 0, 0}}));
  EXPECT_EQ(viewer->messages, (std::vector<int>{10105}));
  const tagPDAnimatingStatus* here = doc.GetAnimatingStatus(page->GetPageNo());
  const tagPDAnimatingStatus* next = doc.GetAnimatingStatus(page->GetPageNo() + 1);
  ASSERT_NE(here, nullptr);
  ASSERT_NE(next, nullptr);
  // Leaving forward stores a state for both pages: 0xFFFFFFFF on this one, where every build has
  // been played, and group 0 on the next, where none has.
  EXPECT_EQ(here->dwShapeGroupID, 0xFFFFFFFFu);
  EXPECT_EQ(next->dwShapeGroupID, 0u);
  EXPECT_TRUE(Recorded(9));
  EXPECT_EQ(doc.GetLastViewedSlideIndex(), page->GetPageNo());
}

// BackOneAnimating returns false when no build lies behind the current one and leaves the steps
// alone. The key handler still returns true, because it answers that case by posting 10106 to the
// viewer.
TEST_F(PageBuildTest, PageUpBeforeTheFirstBuildAsksForThePreviousPage) {
  doc.SetPresenter(1);
  ThreeBuilds(1, 1, 1);
  EXPECT_FALSE(page->BackOneAnimating(&view, 1));
  // Command 6 goes out but is not recorded: there is nothing to undo.
  EXPECT_EQ(view.sent, (std::vector<Sent>{{6, A->GetObjectID(), 0}}));
  EXPECT_FALSE(Recorded(6));
  EXPECT_TRUE(page->OnKeyEvent(&view, 0x21, 0));
  EXPECT_EQ(viewer->messages, (std::vector<int>{10106}));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), A);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
}

// Only A waits for a click, so one page-up from the end has to go back past C and B to A. Stopping
// at B or C would let the timer play them again at once.
TEST_F(PageBuildTest, StepBackFromTheEndStepsOverADelayedChain) {
  doc.SetPresenter(1);
  ThreeBuilds(1, 2, 2);
  EXPECT_TRUE(Space());
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), B);
  // The delayed builds start on the view timer once their delay is over.
  Advance(500);
  // The delay must be exceeded, not just reached: at 500 ms B stays at step 0, and at 501 ms it
  // plays.
  page->OnTimer(&view);
  EXPECT_EQ(B->GetCurAnimatingStep(), 0u);
  Advance(1);
  page->OnTimer(&view);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  Advance(501);
  page->OnTimer(&view);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  // Drops the commands of the forward run so that the comparison below sees only what the step
  // back sends.
  view.sent.clear();
  EXPECT_TRUE(page->OnKeyEvent(&view, 0x21, 0));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), A);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
  // A already waits for a click, so its trigger needs no override; compare the next test, where
  // the first build is a delayed one.
  EXPECT_FALSE(A->IsTimerTriggerOverrided());
  EXPECT_EQ(view.sent, (std::vector<Sent>{{7, A->GetObjectID(), 0}, {10, C->GetObjectID(), 0}}));
  EXPECT_TRUE(viewer->messages.empty());
}

// With no click build to stop at, stepping back ends at the first group. Its delay would start the
// chain again, so its timer trigger is overridden, and only for that group.
TEST_F(PageBuildTest, EveryBuildDelayedStepsBackToTheFirstWithItsTriggerOverridden) {
  doc.SetPresenter(1);
  ThreeBuilds(2, 2, 2, 100);
  for (int i = 0; i < 3; ++i) {
    Advance(101);
    page->OnTimer(&view);
  }
  ASSERT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  const unsigned long a = A->GetObjectID();
  EXPECT_EQ(view.sent[0], (Sent{5, a, 0}));
  EXPECT_EQ(view.sent[1], (Sent{11, a, 0}));
  view.sent.clear();
  EXPECT_TRUE(page->BackOneAnimating(&view, 1));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), A);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
  EXPECT_TRUE(A->IsTimerTriggerOverrided());
  EXPECT_FALSE(B->IsTimerTriggerOverrided());
  EXPECT_EQ(view.sent, (std::vector<Sent>{{7, a, 0}, {10, C->GetObjectID(), 0}}));
  // The overridden first build now waits for a click.
  Advance(1000);
  page->OnTimer(&view);
  EXPECT_EQ(A->GetCurAnimatingStep(), 0u);
}

TEST_F(PageBuildTest, StepBackWithinThePageGoesToThePreviousBuild) {
  ThreeBuilds(1, 1, 1);
  Space();
  Space();
  ASSERT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  // From C the step back makes B current and resets it to step 0, while A stays built. The same
  // position is stored in the document as B's id with step 0.
  EXPECT_TRUE(page->BackOneAnimating(&view, 0));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), B);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 0, 0}));
  const tagPDAnimatingStatus* status = doc.GetAnimatingStatus(page->GetPageNo());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->dwShapeGroupID, B->GetObjectID());
  EXPECT_EQ(status->nStep, 0);
  EXPECT_TRUE(page->HasAnimationExist(1));
  EXPECT_TRUE(page->HasAnimationExist(0));
}

// With 500 ms delays, three delayed builds take 4000. A click build in first place adds 1000 (5000
// for 1, 2, 2) and one in second place adds 3000 (7000 for 2, 1, 2). The row of three clicks fits
// the same sums: 4000 + 1000 + 3000 + 3000 = 11000.
TEST_F(PageBuildTest, AutomaticPlayingTimeOfTheExamples) {
  struct Case {
    unsigned char a, b, c;
    unsigned long ms;
  } cases[] = {{1, 1, 1, 11000}, {2, 1, 2, 7000}, {2, 2, 2, 4000}, {1, 2, 2, 5000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << int(k.a) << int(k.b) << int(k.c));
    // The page is emptied before each case; otherwise the groups of the earlier cases would count
    // towards the duration.
    page->ClearAllObjectTables();
    page->InitializeShapeGroup();
    ThreeBuilds(k.a, k.b, k.c);
    EXPECT_EQ(page->GetAutoAnimationDuration(0), k.ms);
  }
}

TEST_F(PageBuildTest, AutomaticPlayingWaitsStrictlyMoreThanTwoSeconds) {
  ThreeBuilds(1, 1, 1);
  // The first build plays at once, without a timer call, although its trigger is a click; the
  // two-second wait applies between builds.
  page->StartAutoAnimation(&view, 0, 0);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 0, 0}));
  Advance(2000);
  page->OnTimer(&view);
  EXPECT_EQ(B->GetCurAnimatingStep(), 0u);
  Advance(1);
  page->OnTimer(&view);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 0}));
  // After the stop, even 5000 ms and a timer call leave C unplayed, since a click build is started
  // by the timer only during automatic playing.
  page->StopAutoAnimation();
  Advance(5000);
  page->OnTimer(&view);
  EXPECT_EQ(C->GetCurAnimatingStep(), 0u);
}

TEST_F(PageBuildTest, AnimationOffMakesActionsDoNothing) {
  ThreeBuilds(1, 1, 1);
  doc.GetPDDocumentHeader()->GetDocHeaderStruct()->flags |= CPDDocumentHeader::kNoAnimation;
  // The command still returns 1, as handled, though no step moves; a refused command returns 0.
  EXPECT_EQ(page->OnAnimationAction(&view, 5, A->GetObjectID(), 0), 1);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
  EXPECT_EQ(page->GetAutoAnimationDuration(0), 0u);
  // Forward keys leave the page at once.
  EXPECT_TRUE(Space());
  EXPECT_EQ(viewer->messages, (std::vector<int>{10105}));
}

// The commands run in sequence on one page, so each expectation depends on the state left by the
// command before it. No presenter is set here, as a presenter's page refuses replayed commands.
TEST_F(PageBuildTest, ReplayedCommandsFollowThePresenter) {
  ThreeBuilds(1, 1, 1);
  const unsigned long b = B->GetObjectID();
  // The presenter played A and is about to play B (its step 0).
  EXPECT_EQ(page->OnAnimationAction(&view, 5, b, 0), 1);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 0}));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  EXPECT_TRUE(A->IsAnimatingOver());
  // Back from B's state after its step: B before its step again.
  EXPECT_EQ(page->OnAnimationAction(&view, 6, b, 1), 1);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), B);
  EXPECT_EQ(B->GetCurAnimatingStep(), 0u);
  // Commands 8 and 1 act on the whole page although b is passed: 8 shows every build and leaves no
  // current group, 1 resets every step and makes A current.
  EXPECT_EQ(page->OnAnimationAction(&view, 8, b, 0), 1);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 1}));
  EXPECT_EQ(page->OnAnimationAction(&view, 1, b, 0), 1);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), A);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
  // Command 7 jumps to the given group and step: C becomes current at step 1 and the groups before
  // it are shown built.
  EXPECT_EQ(page->OnAnimationAction(&view, 7, C->GetObjectID(), 1), 1);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 1}));
  // C stands at its last step: the next build plays nothing past it.
  const size_t played = pptsteps::GetPlayedEffects().size();
  EXPECT_EQ(page->OnAnimationAction(&view, 5, C->GetObjectID(), 1), 1);
  EXPECT_EQ(C->GetCurAnimatingStep(), 1u);
  EXPECT_EQ(pptsteps::GetPlayedEffects().size(), played);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  EXPECT_EQ(page->OnAnimationAction(&view, 7, C->GetObjectID(), 1), 1);
  // Command 2 works from the current position, not from the id passed: b is named, yet it is C
  // that goes from step 1 back to 0.
  EXPECT_EQ(page->OnAnimationAction(&view, 2, b, 0), 1);
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  EXPECT_EQ(C->GetCurAnimatingStep(), 0u);
}

TEST_F(PageBuildTest, ActionsNamingNoBuildGroupOrComingToThePresenterAreRefused) {
  ThreeBuilds(1, 1, 1);
  // An object of the page that is not a group of the build-order list.
  auto* plain = AddPainted("P", {0, 0, 10, 10}, kRed, 9);
  const uint32_t settings = A->GetPDShapeGroupStru().animationSettingsID;
  Ready();
  struct Case {
    // The three ids fail at different stages: one finds nothing, one finds an object that is not a
    // group, and one finds a group that is not in the build order.
    unsigned long id;
    const char* what;
  } cases[] = {{0x7777, "no object"}, {settings, "build settings"}, {plain->GetObjectID(), "group without a build"}};
  for (const Case& c : cases) EXPECT_EQ(page->OnAnimationAction(&view, 5, c.id, 0), 0) << c.what;
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
  // The id is now a valid one, so the 0 returned comes from the presenter setting alone.
  doc.SetPresenter(1);
  EXPECT_EQ(page->OnAnimationAction(&view, 5, A->GetObjectID(), 0), 0);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{0, 0, 0}));
}

TEST_F(PageBuildTest, AfterBuildEffectsComeWithTheNextBuildAndGoWhenSteppingBack) {
  // The third argument of Build is the after-effect: 2 dims and 3 hides the group when the next
  // build plays. Neither shows when the group's own build ends.
  const tagPDAnimationSettings dim = Build(1, 0, 2), hide = Build(1, 0, 3), plain = Build(1);
  A = AddPainted("A", {30, 30, 180, 150}, kRed, 1, &dim, 1);
  B = AddPainted("B", {210, 30, 360, 150}, kGreen, 2, &hide, 2);
  C = AddPainted("C", {390, 30, 540, 150}, kBlue, 3, &plain, 3);
  Ready();
  Space();
  EXPECT_FALSE(A->IsDimed());
  Space();  // B's build dims A
  EXPECT_TRUE(A->IsDimed());
  Space();  // C's build hides B
  EXPECT_TRUE(B->IsHidden());
  EXPECT_TRUE(page->BackOneAnimating(&view, 0));
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), C);
  EXPECT_FALSE(B->IsHidden());
  // Only C's build is undone, so B, which it had hidden, returns. A was dimmed by B's build, which
  // still stands.
  EXPECT_TRUE(A->IsDimed());
}

TEST_F(PageBuildTest, ASavedBuildStateIsRestoredWhenThePageIsRead) {
  ThreeBuilds(1, 1, 1);
  // The state is stored first and then Ready is called again, as it is reading the page that
  // applies it. B at step 0 means that A before it is built and B is next.
  doc.SetAnimatingStatus(page->GetPageNo(), B->GetObjectID(), 0);
  Ready();
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), B);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 0, 0}));
  // A group that is gone: every build shown.
  doc.SetAnimatingStatus(page->GetPageNo(), 0x7777, 0);
  Ready();
  EXPECT_EQ(page->GetCurrentAnimatingShapeGroup(), nullptr);
  EXPECT_EQ(Steps(), (std::vector<unsigned long>{1, 1, 1}));
}

}  // namespace
