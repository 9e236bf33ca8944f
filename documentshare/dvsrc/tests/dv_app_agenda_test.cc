// The agenda: a stored document opened outside the sharing, its automatic
// advance, the rights it narrows and how stopping gives them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/tests/dv_app_ui_recorder.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/gfx/pdf.h"

namespace {

namespace gfx = platform::gfx;

using Settings = CDvApp::tagAgendaSettingParam;

// Runs the agenda from StartAgenda to StopAgenda on a document the tests write themselves: a small
// PDF is drawn here, imported by a separate app and saved, and the app under test then opens the
// result. Starting puts the document on the agenda list, narrows the session rights and may
// prepare the countdown; stopping with mode 1 keeps the document, mode 2 closes it and mode 0
// changes nothing. Rights and the active document are static, so each test starts and ends with
// resets. What the UI hears is read from the messages UiRecorderApp keeps.
std::vector<uint8_t> TwoPagePdf() {
  gfx::PdfWriter writer;
  for (int i = 0; i < 2; ++i) {
    gfx::Context* page = writer.BeginPage(100, 80);
    page->SetFillColor(gfx::Color{0, 0, 1, 1});
    page->FillRect(gfx::Rect(5, 5, 20, 20));
  }
  // A failed Finish becomes an empty vector and is left for the import check in Stored to report.
  return writer.Finish().value_or(std::vector<uint8_t>{});
}

class DvAppAgendaTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, while the resets below run around each test.
  static void SetUpTestSuite() {
    PDPageRegisterKinds();
    RegisterShapeObjects();
  }
  void SetUp() override {
    ASSERT_EQ(InitImageEngine(0), 0);
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
    CDvApp::OpenPendingDocTimerValid() = true;
  }
  void TearDown() override {
    CDvApp::Reset();
    CDvApp::ResetSessionControlForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }

  // A two-page stored document written by our own writer.
  std::string Stored(const std::string& name) {
    const std::string pdf = tmp.Base() + "/src.pdf";
    const std::vector<uint8_t> bytes = TwoPagePdf();
    FILE* f = std::fopen(pdf.c_str(), "wb");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a string; hence the null check that follows.
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    const std::string path = tmp.Base() + "/" + name;
    // A separate app does the import, so the app under test starts with no document of its own. It
    // is declared before source, which holds its address, and so outlives it.
    CDvApp maker;
    CPDDocument source(&maker);
    source.BeginImportFile();
    // Widening byte by byte is right only for ASCII paths.
    EXPECT_EQ(maker.ImportPDFFile(std::wstring(pdf.begin(), pdf.end()).c_str(), &source), 1);
    source.EndImportFile();
    EXPECT_TRUE(source.Save(std::wstring(path.begin(), path.end()).c_str(), 0, nullptr));
    return path;
  }
  // Settings holds a bare pointer to the path, so the string is kept in the fixture. The next call
  // replaces it, and Settings from an earlier call must not be used after that.
  Settings For(const std::string& path, uint32_t flags = 0, uint16_t interval = 10, const char* name = nullptr) {
    keep = path;
    return Settings{flags, interval, 0, keep.c_str(), name};
  }
  CPDDocument* AgendaDoc() const { return dynamic_cast<CPDDocument*>(app.GetAgendaDocAt(0)); }
  std::vector<long> Shown() const {
    std::vector<long> out;
    for (const auto& m : app.messages) {
      if (m.code == 6016) out.push_back(m.value1);
    }
    return out;
  }
  bool Sent(int code) const { return app.Last(code) != nullptr; }

  PDTempFolderScope tmp;
  std::string keep;
  UiRecorderApp app;
};

TEST_F(DvAppAgendaTest, OpensTheStoredDocumentOutsideTheSharing) {
  // The role is set first because the start works out the rights from it.
  app.SetPresenter(1);
  // The upper-case extension is recognised as well, and is cut from the name shown.
  Settings s = For(Stored("Plan.HMF"));
  ASSERT_TRUE(app.StartAgenda(&s));
  EXPECT_TRUE(app.GetAgendaState());
  ASSERT_EQ(app.GetAgendaDocCount(), 1);
  CPDDocument* doc = AgendaDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CDvApp::GetActiveDoc().document, doc);
  EXPECT_TRUE(app.IsAgendaDoc(doc->GetDocID()));
  // Excluding the remote view is what keeps the document out of the sharing; a stop with mode 1
  // sets this back to null.
  EXPECT_EQ(doc->GetExcludeView(), app.GetRemoteView());
  // With an empty path and the modified mark the document has no tie to the file it was read from.
  EXPECT_STREQ(doc->GetPathName(), L"");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(app.GetOpeningFileName(), L"Plan") << "the file name stands in for a missing display name";
  EXPECT_TRUE(Sent(6034));
  ASSERT_TRUE(Sent(1006));
  EXPECT_EQ(app.Last(1006)->value1, 0) << "no page rotation while the agenda runs";
  // The presenter keeps bits 2 and 4 only; attendees get nothing.
  EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, 6u);
  EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, 0u);
}

TEST_F(DvAppAgendaTest, TheDisplayNameNamesTheDocument) {
  Settings s = For(Stored("plan.hmf"), 0, 10, "Week 3");
  ASSERT_TRUE(app.StartAgenda(&s));
  EXPECT_EQ(app.GetOpeningFileName(), L"Week 3");
}

TEST_F(DvAppAgendaTest, AttendeesMayTurnPagesOnlyWithoutAutomaticAdvance) {
  const std::string path = Stored("plan.hmf");
  // 262 is 256 + 6: the 6 is the same pair of bits a presenter keeps, and the 256 comes on top
  // only while flag 1, automatic advance, is off.
  struct Case {
    uint32_t flags;
    uint32_t client;
  } cases[] = {{0, 262}, {1, 0}};
  for (const Case& c : cases) {
    CDvSessionCtrlContext::ResetForTesting();
    // A fresh app for each case, since an agenda that already runs refuses a second start. No
    // SetPresenter here, so the user is an attendee.
    UiRecorderApp attendee;
    Settings s = For(path, c.flags);
    ASSERT_TRUE(attendee.StartAgenda(&s));
    EXPECT_EQ(CDvSessionCtrlContext::m_dwClientFlags, c.client) << c.flags;
    EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, 0u);
    CDvApp::Reset();
  }
}

TEST_F(DvAppAgendaTest, AutomaticAdvancePreparesTheCountdown) {
  app.SetPresenter(1);
  Settings s = For(Stored("plan.hmf"), 3, 10);
  ASSERT_TRUE(app.StartAgenda(&s));
  CPDDocument* doc = AgendaDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(app.GetAdvanceDoc(), doc);
  const CPDAdvancePageDlg* dlg = app.GetAdvancePageDlg();
  EXPECT_TRUE(dlg->GetStartAdvance());
  EXPECT_TRUE(dlg->GetReturnToBeginning());
  EXPECT_EQ(dlg->GetIntervalTime(), 10u);
  EXPECT_EQ(dlg->GetSpareTime(), 10);
  EXPECT_EQ(Shown().back(), 10);
  // An agenda document advances while shown, even for an attendee.
  doc->GetSessionCtrlContext().SetPresenter(0);
  // For an ordinary document this tick would be ignored once the presenter flag is 0; here it
  // takes 10 to 9.
  app.OnTimerHandleAdvancePage();
  EXPECT_EQ(dlg->GetSpareTime(), 9);
}

TEST_F(DvAppAgendaTest, IntervalZeroAdvancesNothing) {
  Settings s = For(Stored("plan.hmf"), 1, 0);
  ASSERT_TRUE(app.StartAgenda(&s));
  // The start flag follows the settings even with an interval of 0, but no document is picked, so
  // there is nothing to count down.
  EXPECT_TRUE(app.GetAdvancePageDlg()->GetStartAdvance());
  EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
}

TEST_F(DvAppAgendaTest, OtherFilesRunTheAgendaWithoutADocument) {
  // The file is not even created: a name without the stored document's extension is not opened, so
  // the start succeeds.
  Settings s = For(tmp.Base() + "/notes.txt", 1, 30);
  ASSERT_TRUE(app.StartAgenda(&s));
  EXPECT_TRUE(app.GetAgendaState());
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_TRUE(Sent(1006));
  // 20 is the default; the 30 asked for is not taken.
  EXPECT_EQ(app.GetAgendaValue().wInterval, 20) << "settings only taken over for a stored document";
  Settings again = For(Stored("plan.hmf"));
  EXPECT_FALSE(app.StartAgenda(&again)) << "already running";
  EXPECT_EQ(app.GetDocumentCount(), 0);
}

TEST_F(DvAppAgendaTest, AMissingFileDoesNotStartTheAgenda) {
  Settings s = For(tmp.Base() + "/gone.hmf", 1, 30);
  EXPECT_FALSE(app.StartAgenda(&s));
  EXPECT_FALSE(app.GetAgendaState());
  // The settings are taken over before the file is opened, so they stay changed although the start
  // fails.
  EXPECT_EQ(app.GetAgendaValue().wInterval, 30);
  EXPECT_EQ(app.GetAgendaValue().bAttendeeNavigation, 0);
}

TEST_F(DvAppAgendaTest, StoppingKeepsOrClosesTheDocumentsAndGivesTheRightsBack) {
  // The built-in information document stays when the agenda's goes.
  CPDDocument info;
  info.SetDocID(0x10000);
  app.AddDocument(&info);
  app.SetPresenter(1);
  const std::string path = Stored("plan.hmf");
  // The same app goes through both modes, so the document kept by mode 1 is still there in the
  // second round; that is why the count is compared with before and not with a fixed number.
  for (int mode : {1, 2}) {
    CDvSessionCtrlContext::ResetForTesting();
    app.messages.clear();
    Settings s = For(path, 1, 5);
    ASSERT_TRUE(app.StartAgenda(&s));
    CPDDocument* doc = AgendaDoc();
    ASSERT_NE(doc, nullptr);
    const unsigned long id = doc->GetDocID();
    const int before = app.GetDocumentCount();
    EXPECT_TRUE(app.StopAgenda(mode));
    EXPECT_FALSE(app.GetAgendaState());
    EXPECT_EQ(app.GetAgendaDocCount(), 0);
    EXPECT_EQ(app.GetAdvanceDoc(), nullptr);
    // Stopping sets the interval to 60, neither the 5 of the settings nor the agenda's default of
    // 20.
    EXPECT_EQ(app.GetAdvancePageDlg()->GetIntervalTime(), 60u);
    EXPECT_EQ(Shown().back(), 60);
    EXPECT_FALSE(app.GetAdvancePageDlg()->GetStartAdvance());
    EXPECT_TRUE(Sent(6025));
    EXPECT_EQ(CDvSessionCtrlContext::m_dwPresenterFlags, CDvSessionCtrlContext::kAllPrivileges);
    if (mode == 2) {
      EXPECT_EQ(app.GetDocByDocID(id), nullptr);
      EXPECT_EQ(app.GetDocumentCount(), before - 1);
    } else {
      ASSERT_EQ(app.GetDocByDocID(id), doc);
      EXPECT_FALSE(app.IsAgendaDoc(id));
      EXPECT_EQ(doc->GetExcludeView(), nullptr);
    }
  }
  // The app outlives this local document and must let go of it first.
  app.RemoveDocument(&info);
}

TEST_F(DvAppAgendaTest, SetAgendaParamStartsAndStops) {
  EXPECT_FALSE(app.SetAgendaParam(nullptr, 0)) << "nothing runs";
  // No settings are needed: the agenda then runs without a document.
  EXPECT_TRUE(app.StartAgenda(nullptr));
  EXPECT_TRUE(app.SetAgendaParam(nullptr, 0));
  EXPECT_TRUE(app.GetAgendaState()) << "mode 0 changes nothing";
  // True only says that an agenda is running; mode 0 leaves it so.
  EXPECT_TRUE(app.StopAgenda(0));
  EXPECT_TRUE(app.GetAgendaState());
  EXPECT_TRUE(app.SetAgendaParam(nullptr, 1));
  EXPECT_FALSE(app.GetAgendaState());
  EXPECT_FALSE(app.StopAgenda(1));
}

// A node of the viewer's node tree that notes the users' changes it hears
// of, and whether the agenda still ran then.
class UsersProbe : public CPDNodeBase {
 public:
  // Passing the parent to the base class hangs the probe into the tree, which is how it comes to
  // hear of changes.
  UsersProbe(CPDNodeBase* parent, const CDvApp& app) : CPDNodeBase(parent), app_(app) {}
  void OnUserChanged(CDvUser* user, unsigned long change) override {
    // The agenda state is read during the call, because afterwards it could not show whether the
    // notice came before or after the end.
    heard.push_back({user, change, app_.GetAgendaState()});
  }
  struct Heard {
    CDvUser* user;
    unsigned long change;
    bool agendaRunning;
  };
  std::vector<Heard> heard;

 private:
  const CDvApp& app_;
};

TEST_F(DvAppAgendaTest, StoppingTellsTheNodeTreeTheUsersChanged) {
  UsersProbe probe(&app, app);
  ASSERT_TRUE(app.StartAgenda(nullptr));
  EXPECT_TRUE(probe.heard.empty());
  ASSERT_TRUE(app.StopAgenda(0));
  EXPECT_TRUE(probe.heard.empty()) << "mode 0 stops nothing";
  ASSERT_TRUE(app.StopAgenda(1));
  ASSERT_EQ(probe.heard.size(), 1u);
  EXPECT_EQ(probe.heard[0].user, nullptr);
  EXPECT_EQ(probe.heard[0].change, 10u);
  EXPECT_FALSE(probe.heard[0].agendaRunning) << "told once the agenda has ended";
  EXPECT_FALSE(app.StopAgenda(1));
  EXPECT_EQ(probe.heard.size(), 1u) << "no agenda, no change";
}

TEST_F(DvAppAgendaTest, TheListHoldsIdsOnce) {
  CPDDocument a, b;
  a.SetDocID(0x40000);
  b.SetDocID(0x30000);
  app.AddDocument(&a);
  app.AddDocument(&b);
  app.AddAgendaDoc(nullptr);
  app.AddAgendaDoc(&a);
  // Adding a again must not make a second entry: the count below is 2 after three adds.
  app.AddAgendaDoc(&a);
  app.AddAgendaDoc(&b);
  ASSERT_EQ(app.GetAgendaDocCount(), 2);
  EXPECT_EQ(app.GetAgendaDocAt(0), &a);
  EXPECT_EQ(app.GetAgendaDocAt(1), &b);
  EXPECT_EQ(app.GetAgendaDocAt(-1), nullptr);
  EXPECT_EQ(app.GetAgendaDocAt(2), nullptr);
  // Removing the first entry closes the gap, so b moves to index 0.
  app.RemoveAgendaDoc(&a);
  EXPECT_EQ(app.GetAgendaDocAt(0), &b);
  app.ClearAgendaDocs();
  EXPECT_EQ(app.GetAgendaDocCount(), 0);
  app.RemoveDocument(&a);
  app.RemoveDocument(&b);
}

TEST_F(DvAppAgendaTest, DefaultValues) {
  const CDvApp::tagAgendaValue& v = app.GetAgendaValue();
  EXPECT_EQ(v.bAutoAdvance, 0);
  EXPECT_EQ(v.bReturnToBeginning, 0);
  EXPECT_EQ(v.bAttendeeNavigation, 0);
  EXPECT_EQ(v.wInterval, 20);
}

}  // namespace
