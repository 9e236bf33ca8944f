// Automatic page advance: the countdown, the notices for the session, the
// page turn and the ways advance ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_advance_page_dlg.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/tests/dv_app_ui_recorder.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// Drives automatic page advance through the viewer app and checks what leaves it: UI messages and
// commands kept by UiRecorderApp, session notices kept by a remote view that takes the place of
// the real one. StartAdvancePage picks the document and shows the first countdown; each call of
// OnTimerHandleAdvancePage then takes a second off, and the tick that reaches zero turns the page
// and starts the next countdown. Tests call that tick directly or let a one-second timer run under
// a manual clock. App, run loop and session rights hold shared state, so the fixture resets them
// around each test. The last tests use the panel object and its string helpers without an app.
struct Notice {
  // 1 while the countdown runs; a stopped notice has 0 here and 0 seconds.
  int running;
  int seconds;
  // 0 under app type 2, which the fixture sets, and 1 under app type 1.
  int param;
  uint32_t docId;
  bool operator==(const Notice&) const = default;
};

// Keeps the advance notices the viewer hands to the session.
class NoticeView : public CDvRemoteView {
 public:
  explicit NoticeView(CDvApp& app) : CDvRemoteView(app) {}
  int OnDocNotify(unsigned long code, unsigned long value) override {
    // The value is the address of a tagDvAdvancePage passed as an integer. Its fields are copied
    // out here, so the expectations do not depend on how long the sender keeps the record.
    if (code == 10304) {
      const auto& r = *reinterpret_cast<const tagDvAdvancePage*>(value);
      notices.push_back({r.byFlag, r.wSpareTime, static_cast<int>(r.dwParam), r.dwDocID});
    }
    return 1;
  }
  std::vector<Notice> notices;
};

class AdvanceApp : public UiRecorderApp {
 public:
  // The app's base part is complete before view is built, so view can be given *this.
  AdvanceApp() : view(*this) {}
  // The override is const but has to hand out a mutable view; the cast is defined because the
  // fixture's app is not a const object.
  CDvRemoteView* GetRemoteView() const override { return const_cast<NoticeView*>(&view); }
  NoticeView view;
};

class DvAppAdvanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvApp::Reset();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    // Two presenter flags matter: this one on the app decides whether notices go out, the one
    // Doc() sets on the document's session context decides whether ticks count.
    app.SetPresenter(1);
    app.GetAppContext().SetAppType(2);  // documents; presentations have their own test
  }
  void TearDown() override {
    // The timer's callback captures the fixture, and the timer outlives app in member order, so it
    // is cancelled before anything it uses goes away.
    tick.Cancel();
    platform::RunLoop::ResetForTesting();
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // Documents sit behind unique_ptr because the app and the tests keep plain pointers and
  // references to them: a second Doc() may grow the vector but does not move the first document.
  // With active false the document shown before stays the active one.
  CPDDocument& Doc(unsigned long id, unsigned long pages, bool active = true) {
    docs.push_back(std::make_unique<CPDDocument>());
    CPDDocument& d = *docs.back();
    d.SetDocID(id);
    d.SetPageCount(pages);
    d.GetSessionCtrlContext().SetPresenter(1);
    app.AddDocument(&d);
    if (active) CDvApp::SetActiveDoc({true, 0, 0, &d});
    return d;
  }
  // The UI panel's one-second timer.
  void StartTicks() {
    // The first tick comes one second after the start, not at once, so RunFor(4s) gives four
    // ticks.
    tick = platform::ScopedTimer(platform::RunLoop::Current(), 1s, 1s, [this] { app.OnTimerHandleAdvancePage(); });
  }
  // The seconds shown on the panel, in order: value1 of each 6016 message since messages was last
  // cleared.
  std::vector<long> Shown() const {
    std::vector<long> out;
    for (const auto& m : app.messages) {
      if (m.code == 6016) out.push_back(m.value1);
    }
    return out;
  }
  // Matches the whole recorded text, so the wrap to the first page, sent with 65537, is not
  // counted here.
  int PageTurns() const {
    return static_cast<int>(std::count(app.GetCalls().begin(), app.GetCalls().end(), "OnCommand 10105 65536"));
  }

  // Members are destroyed in reverse: documents, app, timer, and last the clock, whose address the
  // run loop was given.
  platform::ManualClock clock;
  platform::ScopedTimer tick;
  AdvanceApp app;
  std::vector<std::unique_ptr<CPDDocument>> docs;
};

// Advance counts as started from its start until its panel closes.
TEST_F(DvAppAdvanceTest, AdvanceCountsAsStartedUntilItsPanelCloses) {
  CPDDocument& doc = Doc(0x40000, 3);
  doc.SetCurrentPagePos(0);
  EXPECT_FALSE(app.IsAdvancePage());
  app.StartAdvancePage(0, false, 5);
  EXPECT_TRUE(app.IsAdvancePage());
  app.CloseAdvancePageDlg();
  EXPECT_FALSE(app.IsAdvancePage());
}

TEST_F(DvAppAdvanceTest, FiveSecondsCountDownAndTurnThePageOnTheFifthTick) {
  CPDDocument& doc = Doc(0x40000, 3);
  doc.SetCurrentPagePos(0);
  // Position 0 of 3 leaves a page to turn to. The start shows 5 at once but sends no notice.
  app.StartAdvancePage(0, false, 5);
  ASSERT_EQ(app.GetAdvanceDoc(), &doc);
  EXPECT_EQ(Shown(), (std::vector<long>{5}));
  StartTicks();

  platform::RunLoop::Current().RunFor(4s);
  EXPECT_EQ(PageTurns(), 0);
  platform::RunLoop::Current().RunFor(1s);
  EXPECT_EQ(PageTurns(), 1);

  // The panel shows 4 .. 0, then the new page's countdown.
  EXPECT_EQ(Shown(), (std::vector<long>{5, 4, 3, 2, 1, 0, 5}));
  // Ticks one to four report 4, 3, 2 and 1. The fifth shows 0 and turns the page, but reports the
  // restarted 5 and not the 0.
  const std::vector<Notice> expected{
      {1, 4, 0, 0x40000}, {1, 3, 0, 0x40000}, {1, 2, 0, 0x40000}, {1, 1, 0, 0x40000}, {1, 5, 0, 0x40000}};
  EXPECT_EQ(app.view.notices, expected);
}

// The document's first page made anew with an animation time line whose
// main sequence plays one effect after the previous, lasting effectMs (the
// sequence adds 6 s after its last effect); an empty sequence for 0.
CPDWbPage* TimeLinePage(CPDDocument& doc, CPDTimeLine*& made, uint32_t effectMs) {
  auto* page = new CPDWbPage(&doc);
  page->SetPageNo(0);
  doc.SetCurrentPage(page);
  doc.SetCurrentPagePos(0);
  // The caller owns the time line through made; the page only points to it. Tests free it when
  // their scope ends while the page lives on with its document, so they set the page's time line
  // back to null first.
  made = new CPDTimeLine(page);
  made->SetPDDocument(&doc);
  auto* main = new CPDSequence(made);
  main->SetPDDocument(&doc);
  if (effectMs != 0) PDAddScriptedEffect(main, tagPDEffectTiming{3, 0, effectMs, 1});
  made->SetMainSequence(main);
  page->SetPageTimeLine(made);
  return page;
}

TEST_F(DvAppAdvanceTest, TheCountdownCoversTheFocusPagesAnimations) {
  // The animation time counts as its whole seconds plus one: 1500 ms + 6 s = 7.5 s gives 7 + 1 =
  // 8, and 2000 ms + 6 s = 8 s gives 8 + 1 = 9. The larger of that and the interval is used, so 10
  // stays 10.
  const struct {
    const char* what;
    uint32_t effectMs;
    int interval;
    long first;
  } cases[] = {
      {"7.5 s of animation stretch 5 s to 8 s", 1500, 5, 8},
      {"a whole second more is one more", 2000, 5, 9},
      {"a longer interval is kept", 1500, 10, 10},
      {"an empty sequence adds nothing", 0, 5, 5},
  };
  unsigned long id = 0x40000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Shown() reads all the messages kept, so those of the case before must go.
    app.messages.clear();
    CPDDocument& doc = Doc(id++, 3);
    CPDTimeLine* timeLine = nullptr;
    CPDWbPage* page = TimeLinePage(doc, timeLine, c.effectMs);
    std::unique_ptr<CPDTimeLine> owned(timeLine);
    ASSERT_EQ(doc.GetFocusPage(), page);
    app.StartAdvancePage(0, false, c.interval);
    EXPECT_EQ(Shown(), (std::vector<long>{c.first}));
    EXPECT_EQ(app.GetAdvancePageDlg()->GetSpareTime(), c.first);
    app.StopAdvancePage();
    page->SetPageTimeLine(nullptr);
  }
}

// The 7.5 s of animation make the interval of 5 a countdown of 8: seven ticks leave 1, the eighth
// turns the page.
TEST_F(DvAppAdvanceTest, AStretchedCountdownTurnsThePageWhenItRunsOut) {
  CPDDocument& doc = Doc(0x40000, 3);
  CPDTimeLine* timeLine = nullptr;
  CPDWbPage* page = TimeLinePage(doc, timeLine, 1500);
  std::unique_ptr<CPDTimeLine> owned(timeLine);
  app.StartAdvancePage(0, false, 5);
  StartTicks();
  platform::RunLoop::Current().RunFor(7s);
  EXPECT_EQ(PageTurns(), 0) << "the animations still play";
  platform::RunLoop::Current().RunFor(1s);
  EXPECT_EQ(PageTurns(), 1);
  // The next countdown is stretched again for the page now in focus.
  EXPECT_EQ(Shown().back(), 8);
  tick.Cancel();
  app.StopAdvancePage();
  page->SetPageTimeLine(nullptr);
}

TEST_F(DvAppAdvanceTest, AnimationsSwitchedOffDoNotStretchTheCountdown) {
  CPDDocument& doc = Doc(0x40000, 3);
  CPDTimeLine* timeLine = nullptr;
  CPDWbPage* page = TimeLinePage(doc, timeLine, 1500);
  std::unique_ptr<CPDTimeLine> owned(timeLine);
  // Set before the start, because that is when the first countdown is worked out; without the flag
  // this page would show 8.
  doc.GetPDDocumentHeader()->GetDocHeaderStruct()->flags |= CPDDocumentHeader::kNoAnimation;
  app.StartAdvancePage(0, false, 5);
  EXPECT_EQ(Shown(), (std::vector<long>{5}));
  app.StopAdvancePage();
  page->SetPageTimeLine(nullptr);
}

TEST_F(DvAppAdvanceTest, PresentationsCarryTheParameter) {
  app.GetAppContext().SetAppType(1);
  Doc(0x40000, 3).SetCurrentPagePos(0);
  app.StartAdvancePage(0, false, 2);
  app.OnTimerHandleAdvancePage();
  ASSERT_FALSE(app.view.notices.empty());
  EXPECT_EQ(app.view.notices.back(), (Notice{1, 1, 1, 0x40000}));
}

// Position 2 is the last of three pages and the second argument, false, rules out the wrap, so the
// second tick reaches zero with nowhere to go.
TEST_F(DvAppAdvanceTest, LastPageWithoutWrapOnlySendsStoppedNotices) {
  CPDDocument& doc = Doc(0x40000, 3);
  doc.SetCurrentPagePos(2);
  app.StartAdvancePage(0, false, 2);
  StartTicks();
  platform::RunLoop::Current().RunFor(4s);
  EXPECT_EQ(PageTurns(), 0);
  // 2 -> 1 on the first tick; from then on every tick says "stopped".
  const std::vector<Notice> expected{{1, 1, 0, 0x40000}, {0, 0, 0, 0x40000}, {0, 0, 0, 0x40000}, {0, 0, 0, 0x40000}};
  EXPECT_EQ(app.view.notices, expected);
  // The start flag survives the end of the document, which is why each further tick sends a
  // stopped notice again.
  EXPECT_TRUE(app.GetAdvancePageDlg()->GetStartAdvance());
}

TEST_F(DvAppAdvanceTest, WrapAsksForTheFirstPageAfterTheLast) {
  Doc(0x40000, 3).SetCurrentPagePos(2);
  // With an interval of 1 the first tick already reaches zero; the countdown then starts over at
  // 1.
  app.StartAdvancePage(0, true, 1);
  app.OnTimerHandleAdvancePage();
  const auto& calls = app.GetCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "OnCommand 10105 65537"), calls.end());
  EXPECT_EQ(app.GetAdvancePageDlg()->GetSpareTime(), 1);
}

TEST_F(DvAppAdvanceTest, BackgroundDocumentTurnsItsOwnFocusPage) {
  CPDDocument& shown = Doc(0x40000, 2);
  CPDDocument& other = Doc(0x30000, 3, false);
  other.SetCurrentPagePos(0);
  other.SetFocusPagePos(0);
  // An id of 0 means the active document; any other id used here names the document itself, which
  // need not be shown.
  app.StartAdvancePage(0x30000, false, 1);
  ASSERT_EQ(app.GetAdvanceDoc(), &other);
  app.OnTimerHandleAdvancePage();
  EXPECT_EQ(PageTurns(), 0);
  // No command goes to the UI for a document that is not shown: its focus position moves from 0 to
  // 1 directly and the active document stays.
  EXPECT_EQ(other.GetFocusPagePos(), 1);
  EXPECT_EQ(CDvApp::GetActiveDoc().document, &shown);
}

TEST_F(DvAppAdvanceTest, TicksDoNothingForAnAttendeeOrWithoutAdvance) {
  CPDDocument& doc = Doc(0x40000, 3);
  doc.SetCurrentPagePos(0);
  // With an interval of 1 a tick that is let through turns the page at once, so a count of 0 shows
  // the tick was refused.
  app.StartAdvancePage(0, false, 1);
  doc.GetSessionCtrlContext().SetPresenter(0);
  app.OnTimerHandleAdvancePage();
  EXPECT_EQ(PageTurns(), 0);
  doc.GetSessionCtrlContext().SetPresenter(1);
  app.GetAdvancePageDlg()->SetStartAdvance(0);
  app.OnTimerHandleAdvancePage();
  EXPECT_EQ(PageTurns(), 0);
  app.GetAdvancePageDlg()->SetStartAdvance(1);
  app.OnTimerHandleAdvancePage();
  EXPECT_EQ(PageTurns(), 1);
}

TEST_F(DvAppAdvanceTest, TheInformationDocumentAndNoDocumentAreRefused) {
  app.StartAdvancePage(0, false, 5);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  Doc(0x10000, 3);
  app.StartAdvancePage(0, false, 5);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  EXPECT_FALSE(app.GetAdvancePageDlg()->GetStartAdvance());
}

TEST_F(DvAppAdvanceTest, StopByIdOnlyStopsThatDocument) {
  EXPECT_EQ(app.StopAdvancePage(0x40000ul), -1);
  CPDDocument& doc = Doc(0x40000, 3);
  app.StartAdvancePage(0, false, 5);
  // 0 comes back although nothing stops: it only says that some advance was running, unlike the -1
  // above.
  EXPECT_EQ(app.StopAdvancePage(0x30000ul), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), &doc);
  EXPECT_TRUE(app.view.notices.empty());
  EXPECT_EQ(app.StopAdvancePage(0x40000ul), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  EXPECT_EQ(app.view.notices, (std::vector<Notice>{{0, 0, 0, 0x40000}}));
}

TEST_F(DvAppAdvanceTest, NoticesOnlyFromAPresenterOutsideAnAgenda) {
  Doc(0x40000, 3);
  app.StartAdvancePage(0, false, 5);
  app.SetAgendaState(true);
  app.NotifyAdvancePage(1, 3, 0);
  // The agenda ends before the role is taken away, so the second call is refused for the role
  // alone.
  app.SetAgendaState(false);
  app.SetPresenter(0);
  app.NotifyAdvancePage(1, 3, 0);
  EXPECT_TRUE(app.view.notices.empty());
}

TEST_F(DvAppAdvanceTest, ClosingThePanelStopsARunningAdvance) {
  Doc(0x40000, 3);
  app.StartAdvancePage(0, false, 7);
  // Both values are moved off their resting state so that closing has something to put back: the
  // remaining time returns to the interval of 7, not to 3.
  app.GetAdvancePageDlg()->SetAttendeeAdvance(1);
  app.GetAdvancePageDlg()->ResetSpareTime(3);
  app.CloseAdvancePageDlg();
  EXPECT_EQ(app.view.notices, (std::vector<Notice>{{0, 0, 0, 0x40000}}));
  EXPECT_FALSE(app.GetAdvancePageDlg()->GetStartAdvance());
  EXPECT_EQ(app.GetAdvancePageDlg()->GetSpareTime(), 7);
  EXPECT_EQ(app.GetAdvancePageDlg()->GetAttendeeAdvance(), 0);
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
  ASSERT_NE(app.Last(6025), nullptr);
}

TEST_F(DvAppAdvanceTest, AnimationsReportOnlyForTheAdvancedDocument) {
  CPDDocument& doc = Doc(0x40000, 3);
  CPDDocument& other = Doc(0x30000, 3, false);
  app.StartAdvancePage(0, false, 9);
  app.AdjustAdvanceRemaining(&other, 5);
  // A remaining time of 0 is ignored even for the advanced document, while 5 below replaces the 9
  // outright.
  app.AdjustAdvanceRemaining(&doc, 0);
  EXPECT_EQ(app.GetAdvancePageDlg()->GetSpareTime(), 9);
  app.AdjustAdvanceRemaining(&doc, 5);
  EXPECT_EQ(app.GetAdvancePageDlg()->GetSpareTime(), 5);
}

TEST_F(DvAppAdvanceTest, AdvanceStateOfTheActiveDocument) {
  // 7 is neither answer, so the 0 below must have been written. The return value only tells
  // whether there was a place to write to; state is the answer, and it is 1 only for an active
  // document of more than one page, outside an agenda, with a presenter.
  long state = 7;
  EXPECT_EQ(app.GetAdvanceDocState(nullptr), 0);
  EXPECT_EQ(app.GetAdvanceDocState(&state), 1);
  EXPECT_EQ(state, 0);
  Doc(0x40000, 1);
  app.GetAdvanceDocState(&state);
  EXPECT_EQ(state, 0);
  Doc(0x30000, 2);
  app.GetAdvanceDocState(&state);
  EXPECT_EQ(state, 1);
  app.SetAgendaState(true);
  app.GetAdvanceDocState(&state);
  EXPECT_EQ(state, 0);
  app.SetAgendaState(false);
  app.SetPresenter(0);
  app.GetAdvanceDocState(&state);
  EXPECT_EQ(state, 0);
}

TEST(DvAdvancePageDlg, TimeAsMinutesAndSeconds) {
  struct Case {
    int seconds;
    const char* minutes;
    const char* secs;
  };
  for (const Case& c : {Case{125, "2", "5"}, Case{0, "0", "0"}, Case{3599, "59", "59"}}) {
    // The x's fill the buffers so that a missing terminator shows: "2" without one would read as
    // "2xxx". 125 s is 2 * 60 + 5, and the 5 gets no leading zero.
    char m[5] = "xxxx", s[5] = "xxxx";
    CPDAdvancePageDlg::ConvertTimeToString(c.seconds, m, s);
    EXPECT_STREQ(m, c.minutes) << c.seconds;
    EXPECT_STREQ(s, c.secs) << c.seconds;
  }
}

TEST(DvAdvancePageDlg, CopyPStrCutsToTheDestination) {
  // The first byte is the length, so this string takes six bytes; byte 6 of the destination must
  // stay 0xAA, as no terminator is added.
  const unsigned char src[] = {5, 'h', 'e', 'l', 'l', 'o'};
  unsigned char dst[8];
  std::memset(dst, 0xAA, sizeof dst);
  CopyPStr(src, dst, 8);
  EXPECT_EQ(0, std::memcmp(dst, src, 6));
  EXPECT_EQ(dst[6], 0xAA);

  std::memset(dst, 0xAA, sizeof dst);
  CopyPStr(src, dst, 3);
  // A size of 3 leaves room for the length byte and two characters, so the length is rewritten
  // from 5 to 2; the fourth byte lies outside and stays.
  const unsigned char cut[] = {2, 'h', 'e', 0xAA};
  EXPECT_EQ(0, std::memcmp(dst, cut, 4));

  CopyPStr(nullptr, dst, 8);
  EXPECT_EQ(dst[0], 0);
}

TEST(DvAdvancePageDlg, DefaultsAndCountingFromZero) {
  CPDAdvancePageDlg dlg;
  EXPECT_FALSE(dlg.GetStartAdvance());
  EXPECT_TRUE(dlg.GetReturnToBeginning());
  EXPECT_EQ(dlg.GetIntervalTime(), 0u);
  // At zero the count neither goes negative nor reports a step.
  EXPECT_FALSE(dlg.DecreaseSpareTime());
  EXPECT_EQ(dlg.GetSpareTime(), 0);
  dlg.SetStartAdvance(5);
  EXPECT_TRUE(dlg.GetStartAdvance());
}

}  // namespace
