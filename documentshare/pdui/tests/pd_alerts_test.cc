/*
 * Runs the UI manager's alerts and close-tab questions without a user and checks their answers,
 * titles, buttons and effects on the engine. A test first queues a step with Answer, then makes
 * the call that puts up the alert; the queued step runs its callback while the alert is up and
 * then presses a button, whose number comes back as the result. The shown alerts, the translations
 * and the close-tab setting are shared by the whole process, so the fixture resets them before and
 * after each test. Closes reads the engine's call log to tell which documents were closed.
 */
#include <functional>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/ui/modal.h"
#include "widgetkit/popups/cu_warning_window.h"

namespace pdui_test {
namespace {

using namespace std::chrono_literals;
using platform::ui::kModalAborted;
using platform::ui::ScriptAlertForTesting;
using platform::ui::ScriptedAlertStep;
using platform::ui::ShownAlertsForTesting;

class AlertsTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    platform::ui::ResetAlertsForTesting();
    pdui::ClearTranslationsForTesting();
    // Ticking the box on the close-tab question turns this setting off. Without the reset, a later
    // test would get its answer from CheckCloseTab with no alert shown.
    CPDUIMgr::SetNeedShowCloseTabWarningForTesting(true);
    Start();
    Bundle()->PDSetProductName("Meeting Player");
    // Type 1 gives the title "Meeting Player" that the tests expect; the title test shows that
    // other types give other titles.
    Ui()->SetMeetingType(1);
  }
  void TearDown() override {
    platform::ui::ResetAlertsForTesting();
    pdui::ClearTranslationsForTesting();
    CPDUIMgr::SetNeedShowCloseTabWarningForTesting(true);
    PduiTest::TearDown();
  }
  // Scripts the next alert: runs `during` while it is up, then presses
  // `button` (with the box ticked or not) if it is still up.
  static void Answer(int button, bool checked = false, std::function<void()> during = {}) {
    // Buttons count from 1 in the order shown, so 2 on Yes, No, Cancel presses No.
    ScriptAlertForTesting(ScriptedAlertStep{{button, checked}, 100ms, std::move(during)});
  }
  std::vector<std::string> Closes() {
    std::vector<std::string> out;
    // The log holds entries such as "CloseDocument 5". Calling rfind with position 0 matches only
    // at the start of an entry, and the order of the calls is kept.
    for (const std::string& c : engine_->calls)
      if (c.rfind("CloseDocument", 0) == 0 || c.rfind("ClearCurrentDocument", 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(AlertsTest, EachAlertRunsItsKindWithItsButtonsAndTitle) {
  const char* msg = "The file could not be saved.";
  struct Case {
    const char* name;
    std::function<int()> show;
    int kind;
    std::vector<std::string> buttons;
    std::string title;
  };
  const std::vector<std::string> ok{"OK"}, okCancel{"OK", "Cancel"}, yesNoCancel{"Yes", "No", "Cancel"};
  const Case cases[] = {
      {"ShowAlert", [&] { return Ui()->ShowAlert(msg); }, 0, ok, "Meeting Player"},
      {"ShowAlertforSave", [&] { return Ui()->ShowAlertforSave(msg); }, 2, ok, "Meeting Player"},
      {"ShowAlertforAudoAdvance", [&] { return Ui()->ShowAlertforAudoAdvance(msg); }, 4, ok, "Meeting Player"},
      {"ShowWarningWindow", [&] { return Ui()->ShowWarningWindow(msg); }, 0, yesNoCancel, "Meeting Player"},
      {"ShowWarningWindowforSave", [&] { return Ui()->ShowWarningWindowforSave(msg); }, 2, yesNoCancel,
       "Meeting Player"},
      {"ShowAlertWindowForMultiFilesOpen", [&] { return Ui()->ShowAlertWindowForMultiFilesOpen(msg, "Open"); }, 1,
       okCancel, "Open"},
      {"share kind 5", [&] { return Ui()->ShowAlertWithModalSessionType(msg, 5); }, 5, ok, "Share File"},
      {"kind 3", [&] { return Ui()->ShowAlertWithModalSessionType(msg, 3); }, 3, ok, "Meeting Player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty list, so size 1 and index 0 below refer to this case's alert
    // alone.
    platform::ui::ResetAlertsForTesting();
    bool running = false;
    int kind = -1;
    // Pressing the last button makes the expected result differ with the button count: 1 for OK, 2
    // for OK and Cancel, 3 for Yes, No and Cancel.
    const int button = int(c.buttons.size());  // the last one
    // The running flag and the kind have to be read from inside the callback, since the session is
    // over once show() returns. The start values false and -1 make the checks fail if the callback
    // does not run.
    Answer(button, false, [&] {
      running = Ui()->IsModalRunning();
      kind = Ui()->GetModalSessionType();
    });
    EXPECT_EQ(c.show(), button);
    EXPECT_TRUE(running);
    EXPECT_EQ(kind, c.kind);
    EXPECT_FALSE(Ui()->IsModalRunning());
    ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
    EXPECT_EQ(ShownAlertsForTesting()[0].message, msg);
    EXPECT_EQ(ShownAlertsForTesting()[0].buttons, c.buttons);
    EXPECT_EQ(ShownAlertsForTesting()[0].title, c.title);
  }
  // No message: no window, 0.
  platform::ui::ResetAlertsForTesting();
  // No answer is queued here, because a null message must return before an alert is put up.
  EXPECT_EQ(Ui()->ShowWarningWindow(nullptr), 0);
  EXPECT_EQ(Ui()->ShowAlertWithModalSessionType(nullptr, 5), 0);
  EXPECT_TRUE(ShownAlertsForTesting().empty());
}

TEST_F(AlertsTest, MeetingTypeGivesTheTitleAndTranslationsReplaceTheDefaults) {
  const std::pair<long, std::string> cases[] = {
      {1, "Meeting Player"}, {2, "Brantel Tandor Course Desk"}, {3, "Brantel Tandor Gala Room"},
      {4, "Tandor Room"},    {0, "Tandor Room"},
  };
  for (const auto& [type, title] : cases) {
    Ui()->SetMeetingType(type);
    EXPECT_EQ(Ui()->GetMeetingTitle(), title) << type;
  }
  // The key is the short text "Gala Room", yet its translation replaces the whole default title,
  // "Brantel Tandor Gala Room" included. The alert's message is looked up by its own text in the
  // same way.
  pdui::SetTranslationForTesting("Gala Room", "Salle de gala");
  pdui::SetTranslationForTesting("Saved.", "Enregistré.");
  Ui()->SetMeetingType(3);
  EXPECT_EQ(Ui()->GetMeetingTitle(), "Salle de gala");
  Answer(1);
  Ui()->ShowAlert("Saved.");
  EXPECT_EQ(ShownAlertsForTesting().back().message, "Enregistré.");
  EXPECT_EQ(ShownAlertsForTesting().back().title, "Salle de gala");
}

TEST_F(AlertsTest, EndModalSessionEndsOnlyItsOwnKindOrAnyWithZero) {
  struct Case {
    int alertKind;
    int endKind;
    bool ends;
  };
  // Kind 5 ended with 0 shows that 0 matches a running kind other than 0. The pair 0 and 2 shows
  // that this does not work the other way round: an alert of kind 0 ignores a request for kind 2.
  const Case cases[] = {{3, 3, true}, {3, 4, false}, {5, 0, true}, {0, 2, false}, {2, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alertKind * 10 + c.endKind);
    Ui()->SetSaveRetry(true);
    // When the callback ends the session, button 1 is not pressed and the alert returns
    // kModalAborted. Otherwise the alert is still up afterwards and the press gives 1.
    Answer(1, false, [&] { Ui()->EndModalSession(c.endKind); });
    const int answer = Ui()->ShowAlertWithModalSessionType("Busy", static_cast<unsigned long>(c.alertKind));
    EXPECT_EQ(answer, c.ends ? kModalAborted : 1);
    EXPECT_FALSE(Ui()->GetSaveRetry());  // cleared either way
    EXPECT_FALSE(Ui()->IsModalRunning());
  }
  // Nothing running: nothing changes.
  Ui()->SetSaveRetry(true);
  Ui()->EndModalSession(0);
  EXPECT_TRUE(Ui()->GetSaveRetry());
}

TEST_F(AlertsTest, ClosingATabTwiceWhileAskedAnswersZeroTheSecondTime) {
  int second = -1;
  // The second request is made from inside the first one's modal run. It has to return at once
  // without an alert of its own, as only one step is queued; the outer call still gets its 2.
  Answer(2, false, [&] { second = Ui()->CheckCloseTab(9); });
  EXPECT_EQ(Ui()->CheckCloseTab(9), 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(ShownAlertsForTesting().size(), 1u);
}

TEST_F(AlertsTest, NoKeepsAskingAndYesWithTheBoxTickedClosesWithoutFurtherQuestions) {
  Answer(2);
  EXPECT_EQ(Ui()->CheckCloseTab(5), 2);
  EXPECT_TRUE(Closes().empty());
  // Answering No closes nothing, but the document's id stays recorded as the one asked about.
  EXPECT_EQ(Ui()->GetSaveDocID(), 5);
  // Yes without the box: closed, and asked again next time.
  Answer(1, false);
  EXPECT_EQ(Ui()->CheckCloseTab(5), 1);
  EXPECT_EQ(Closes(), std::vector<std::string>{"ClearCurrentDocument 5"});
  EXPECT_TRUE(CPDUIMgr::NeedShowCloseTabWarning());
  // Yes with the box ticked: closed, never asked again.
  Answer(1, true);
  EXPECT_EQ(Ui()->CheckCloseTab(6), 1);
  EXPECT_FALSE(CPDUIMgr::NeedShowCloseTabWarning());
  const size_t shown = ShownAlertsForTesting().size();
  EXPECT_EQ(shown, 3u);
  // No step is queued for tab 7: the call returns 1 as if Yes had been pressed, and the count
  // stays at 3 (two questions for tab 5, one for tab 6).
  EXPECT_EQ(Ui()->CheckCloseTab(7), 1);
  EXPECT_EQ(ShownAlertsForTesting().size(), shown);
  EXPECT_EQ(Closes(), (std::vector<std::string>{"ClearCurrentDocument 5", "ClearCurrentDocument 6",
                                                "ClearCurrentDocument 7"}));
}

TEST_F(AlertsTest, WithSaveControlTheModuleClosesAllButWhiteboards) {
  // With the question switched off, both calls go straight to closing. App type 2 is closed
  // through CloseDocument, while type 4 goes through ClearCurrentDocument even with save control
  // on.
  CPDUIMgr::SetNeedShowCloseTabWarningForTesting(false);
  Bundle()->PDSetSaveControl(1);
  engine_->answers["GetDocAppType"] = 2;
  EXPECT_EQ(Ui()->CheckCloseTab(5), 1);
  engine_->answers["GetDocAppType"] = 4;
  EXPECT_EQ(Ui()->CheckCloseTab(6), 1);
  EXPECT_EQ(Closes(), (std::vector<std::string>{"CloseDocument 5", "ClearCurrentDocument 6"}));
}

TEST_F(AlertsTest, ASwitchKeepsTheQuestionOfItsOwnDocumentAndEndsAnyOther) {
  struct Case {
    unsigned notice;
    long docID;
    bool ends;
  };
  // The question is about document 7. Notices 1003 and 1004 end it when they name another
  // document, 0 included; 1010 works the opposite way and ends it only when it names 7.
  const Case cases[] = {{1003, 7, false}, {1004, 7, false}, {1003, 8, true}, {1004, 0, true},
                        {1010, 8, false}, {1010, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.notice) + " " + std::to_string(c.docID));
    engine_->calls.clear();
    bool stillUp = false;
    Answer(2, false, [&] {
      // The notice arrives while the panel is up, so the panel's state is read straight after it,
      // before the queued press of button 2 can close the panel.
      PDComponentCallBack(c.notice, c.docID, 0, nullptr, nullptr, nullptr, nullptr);
      stillUp = Ui()->GetCloseTabWarningPanel().IsModalWindow();
    });
    const int answer = Ui()->CheckCloseTab(7);
    EXPECT_EQ(answer, c.ends ? kModalAborted : 2);
    // 1010 closes the panel at once; a switch ends its run, which closes it.
    if (c.notice == 1010 || !c.ends) {
      EXPECT_EQ(stillUp, !c.ends);
    }
    EXPECT_FALSE(Ui()->GetCloseTabWarningPanel().IsModalWindow());
    if (c.ends) {
      EXPECT_EQ(Ui()->GetCloseTabWarningPanel().GetUIMgr(), nullptr);  // reports nothing
    }
    EXPECT_TRUE(Closes().empty());
  }
}

TEST_F(AlertsTest, LocalizedTabTitleComesBackAs32BitCharacters) {
  // The bytes c3 a4 are the UTF-8 form of U+00E4, so two bytes must become one wide character in
  // the result.
  pdui::SetTranslationForTesting("Whiteboard", "Tafel \xc3\xa4");
  const wchar_t* out = nullptr;
  int result = 0;
  PDComponentCallBack(6043, 0, 0, &out, const_cast<char*>("Whiteboard"), &result, nullptr);
  EXPECT_EQ(result, 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::wstring(out), L"Tafel \u00e4");
  // No key: nothing handed back.
  out = nullptr;
  // The 7 is a marker: reading 0 afterwards proves that the callback wrote the result and did not
  // just leave it alone.
  result = 7;
  PDComponentCallBack(6043, 0, 0, &out, nullptr, &result, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(CPDUIMgr::pdIsLittleEndian());
}

TEST_F(AlertsTest, EngineAlertMessagesReachTheScreenAndAnswerTheButton) {
  Answer(2);
  int result = 0;
  PDComponentCallBack(6032, 0, 0, const_cast<char*>("Replace the file?"), nullptr, &result, nullptr);
  EXPECT_EQ(result, 2);
  Answer(1);
  // Message 6040 carries the alert kind as a number in a pointer argument. Kind 5 brings the title
  // "Share File", and a null result pointer is accepted.
  PDComponentCallBack(6040, 0, 0, const_cast<char*>("Shared."), reinterpret_cast<void*>(uintptr_t{5}), nullptr,
                      nullptr);
  ASSERT_EQ(ShownAlertsForTesting().size(), 2u);
  EXPECT_EQ(ShownAlertsForTesting()[1].title, "Share File");
}

TEST_F(AlertsTest, TheUiManagersAlertsAreTheWidgetLibrarysWarningWindow) {
  std::string shown_title, first_button;
  Answer(3, false, [&] {
    CUWarningPanelBase* w = CUWarningPanelBase::RunningModal();
    // ASSERT_NE leaves only the lambda when it fails. Both strings then stay empty, and the title
    // checks after the alert fail as well.
    ASSERT_NE(w, nullptr);
    shown_title = w->title();
    first_button = w->yesButton().title();
    w->cancelButton().PerformClick();
  });
  EXPECT_EQ(Ui()->ShowWarningWindow("Keep the changes?"), 3);
  EXPECT_EQ(shown_title, "Meeting Player");
  EXPECT_EQ(first_button, "Yes");
  EXPECT_EQ(CUWarningPanelBase::RunningModal(), nullptr);
}

}  // namespace
}  // namespace pdui_test
