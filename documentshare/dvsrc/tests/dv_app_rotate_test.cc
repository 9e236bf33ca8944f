// Quarter turns of the current page: the wrap at a full turn, the undo
// records, the refusals and what the session is told.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// The conference data view as far as rotations go: it keeps them.
class RotationRemote : public CDvRemoteView {
 public:
  using CDvRemoteView::CDvRemoteView;
  // Keeps the arguments in parameter order, so a test can compare whole calls: {0x30000, 2, 180,
  // 0} reads as document, page, new degree and second.
  void OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree, unsigned long second) override {
    sent.push_back({docID, page, degree, second});
  }
  std::vector<std::vector<unsigned long>> sent;
};

class RotateApp : public CDvApp {
 public:
  // The application owns the remote view and hands out a bare pointer. It is null until SetUp
  // creates the view, which needs the finished application as its constructor argument.
  CDvRemoteView* GetRemoteView() const override { return remote.get(); }
  std::unique_ptr<RotationRemote> remote;
};

class DvAppRotateTest : public ::testing::Test {
 protected:
  // CDvApp and the session context hold static state, so both are reset before anything is
  // registered; a presenter or work mode set by an earlier test would change who tells the
  // session.
  void SetUp() override {
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
    app.remote = std::make_unique<RotationRemote>(app);
    doc.SetDocID(0x30000);
    doc.SetPageCount(3);
    for (unsigned short i = 0; i < 3; ++i) doc.AddPageOffsetItem(i);
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
  }
  // The application holds a pointer to doc, which is a fixture member destroyed before app, so the
  // document is taken out while both still exist.
  void TearDown() override {
    CDvApp::Reset();
    app.RemoveDocument(&doc);
  }
  // The current page at position pos, turned by degree.
  CPDWbPageHeader* Current(int pos, unsigned short degree) {
    // Each call replaces the document's current page. The test deletes neither page nor header;
    // the returned header serves to read the degree back.
    auto* page = new CPDWbPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(static_cast<unsigned short>(pos));
    header->SetPageFrame({0, 0, 900, 600});
    header->SetDocumentRotationDegree(degree);
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(pos);
    return header;
  }

  RotateApp app;
  CPDDocument doc;
};

TEST_F(DvAppRotateTest, AQuarterTurnWrapsAtAFullTurn) {
  // A turn adds or subtracts 90 within 0 to 270: 270 clockwise would be 360 and becomes 0, and 0
  // the other way becomes 270 instead of running below zero in an unsigned short.
  const struct {
    unsigned short from;
    int clockwise;
    unsigned short to;
  } cases[] = {
      {0, 1, 90}, {90, 1, 180}, {180, 1, 270}, {270, 1, 0}, {0, 0, 270}, {270, 0, 180}, {90, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    CPDWbPageHeader* header = Current(1, c.from);
    EXPECT_EQ(app.SetDocumentRotate(c.clockwise), 1);
    EXPECT_EQ(header->GetDocumentRotationDegree(), c.to);
    // The application's own answer has to agree with the header of the current page.
    EXPECT_EQ(app.GetDocRotationDegree(), c.to);
  }
}

TEST_F(DvAppRotateTest, FourTurnsComeBackAndLeaveFourUndoRecords) {
  CPDWbPageHeader* header = Current(0, 90);
  // Starting from 90 the page passes 180, 270 and 0 and is back at 90. The degree alone would look
  // the same if nothing had turned, so the four new undo records show that each turn took place.
  const int before = doc.GetUndoStack().GetCount();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(app.SetDocumentRotate(1), 1);
  EXPECT_EQ(header->GetDocumentRotationDegree(), 90);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), before + 4);
}

TEST_F(DvAppRotateTest, TurnsAreRefusedWhereNoPageMayTurn) {
  EXPECT_EQ(app.SetDocumentRotate(1), 0);  // no current page
  Current(0, 0);
  const struct {
    const char* what;
    unsigned long id;
    int appType;
  } cases[] = {
      {"information document", 0x10000, 2},
      {"quick-start document", 0xFFE0000, 2},
      {"presentation", 0x30000, 1},
  };
  // Both properties are set in each round, so no case inherits from the one before. The
  // presentation keeps the fixture's ordinary id, which leaves the application type as the reason
  // for its refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc.SetDocID(c.id);
    doc.OnSetAppType(c.appType);
    EXPECT_EQ(app.SetDocumentRotate(1), 0);
    EXPECT_EQ(app.GetDocRotationDegree(), 0);
  }
  CDvApp::Reset();
  EXPECT_EQ(app.SetDocumentRotate(1), 0);
  EXPECT_EQ(app.RotatePage(0, 1), 0);
  EXPECT_EQ(app.GetDocRotationDegree(), 0);
}

TEST_F(DvAppRotateTest, APageWithoutAHeaderAnswersOneAndStaysAsItIs) {
  auto* page = new CPDWbPage(&doc);
  page->SetPDPageHeader(nullptr, 1);
  doc.SetCurrentPage(page);
  const int before = doc.GetUndoStack().GetCount();
  // The answer 1 does not prove that a page turned: without a header there is no degree to change,
  // and the undo count stays where it was.
  EXPECT_EQ(app.SetDocumentRotate(1), 1);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), before);
}

TEST_F(DvAppRotateTest, ThePresenterOnlineTellsTheSession) {
  // The two offline turns still move the page, from 270 to 0 and then to 90. The online turn
  // therefore reports 180, and it is the one call the remote view receives.
  Current(2, 270);
  app.GetAppContext().SetOnlineWorkMode(0);
  app.SetDocumentRotate(1);  // an attendee, offline
  app.SetPresenter(1);
  app.SetDocumentRotate(1);  // a presenter, offline
  EXPECT_TRUE(app.remote->sent.empty());
  app.GetAppContext().SetOnlineWorkMode(1);
  app.SetDocumentRotate(1);
  EXPECT_EQ(app.remote->sent, (std::vector<std::vector<unsigned long>>{{0x30000, 2, 180, 0}}));
}

TEST_F(DvAppRotateTest, RotatingAnotherPageStartsFromTheCurrentPageAndKeepsNoUndo) {
  CPDWbPageHeader* header = Current(0, 270);
  app.SetPresenter(1);
  app.GetAppContext().SetOnlineWorkMode(1);
  const int before = doc.GetUndoStack().GetCount();
  // Unlike SetDocumentRotate, this call leaves the undo stack alone. The new degree comes from the
  // current page: 270 becomes 0, and the turn back makes it 270 again, each reported to the
  // session.
  EXPECT_EQ(app.RotatePage(0, 1), 1);
  EXPECT_EQ(header->GetDocumentRotationDegree(), 0);
  EXPECT_EQ(app.RotatePage(0, 0), 1);
  EXPECT_EQ(header->GetDocumentRotationDegree(), 270);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), before);
  EXPECT_EQ(app.remote->sent, (std::vector<std::vector<unsigned long>>{{0x30000, 0, 0, 0}, {0x30000, 0, 270, 0}}));
  // The quick-start document may turn this way.
  doc.SetDocID(0xFFE0000);
  EXPECT_EQ(app.RotatePage(0, 1), 1);
}

}  // namespace
