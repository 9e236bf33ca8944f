// Navigation, slide status and zoom of a shared document.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

// Records every notification, in order.
class NotifyLog : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    log.emplace_back(code, param);
    return 0;
  }
  std::vector<unsigned long> Codes() const {
    std::vector<unsigned long> c;
    for (const auto& e : log) c.push_back(e.first);
    return c;
  }
  std::vector<std::pair<unsigned long, unsigned long>> log;
};

class PDDocumentNavTest : public ::testing::Test {
 protected:
  void SetUp() override { CDvSessionCtrlContext::ResetForTesting(); }
  void TearDown() override { CDvSessionCtrlContext::ResetForTesting(); }

  // A presentation whose pages have the given shown (1) / hidden (0) status.
  static void MakePresentation(CPDDocument& doc, const std::vector<uint32_t>& status) {
    doc.OnSetAppType(1);
    doc.SetPageCount(status.size());
    doc.ClearAllSlideStatus();
    for (size_t i = 0; i < status.size(); ++i) doc.SetDestSlideStatus(static_cast<long>(i), status[i]);
  }

  PDTempFolderScope tmp;
};

constexpr unsigned long kNext = 10105, kPrev = 10106, kFirst = 10107, kLast = 10108, kGoTo = 10151;

struct NavCase {
  const char* name;
  int appType;                  // 1 presentation, 2 document view
  std::vector<uint32_t> status;  // presentation slide status; pages for a view
  long from;
  unsigned long command;
  unsigned long param;
  long raw;       // GetNext/GetPrev/first/last before the clamp
  long expected;  // CalcNewPagePos
};

TEST_F(PDDocumentNavTest, NextPreviousFirstLastTable) {
  const std::vector<uint32_t> mixed{1, 0, 0, 1}, hidden{0, 0, 0, 0}, four{1, 1, 1, 1};
  const NavCase cases[] = {
      {"next skips hidden", 1, mixed, 0, kNext, 0, 3, 3},
      {"next from hidden", 1, mixed, 1, kNext, 0, 3, 3},
      {"next from last stays", 1, mixed, 3, kNext, 0, 3, 3},
      {"prev over hidden", 1, mixed, 3, kPrev, 0, 0, 0},
      {"prev hidden to hidden", 1, mixed, 2, kPrev, 0, 1, 1},
      {"prev hidden to shown", 1, mixed, 1, kPrev, 0, 0, 0},
      {"prev from first", 1, mixed, 0, kPrev, 0, 0, 0},
      {"first", 1, mixed, 2, kFirst, 0, 0, 0},
      {"last", 1, mixed, 0, kLast, 0, 3, 3},
      {"all hidden next", 1, hidden, 0, kNext, 0, 0, 0},
      {"all hidden first", 1, hidden, 2, kFirst, 0, 0, 0},
      {"all hidden last", 1, hidden, 0, kLast, 0, 3, 0},  // only page 0 is active
      {"view next ignores status", 2, mixed, 0, kNext, 0, 1, 1},
      {"view next past end clamps", 2, four, 3, kNext, 0, 4, 3},
      {"view next past end wraps", 2, four, 3, kNext, 1, 4, 0},
      {"view prev below zero", 2, four, 0, kPrev, 0, -1, 0},
      {"view last", 2, mixed, 0, kLast, 0, 3, 3},
      {"go to beyond clamps", 2, four, 0, kGoTo, 0, 0, 0},
      {"go to beyond last wraps", 2, four, 0, kGoTo, 9, 9, 0},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPDDocument doc;
    if (c.appType == 1) {
      MakePresentation(doc, c.status);
      // Every hidden slide but the first is counted hidden.
      if (c.status == hidden) doc.SetAllSlideToHide(4);
    } else {
      doc.SetPageCount(c.status.size());
    }
    long raw = 0;
    switch (c.command) {
      case kNext: raw = c.param != 0 ? doc.FindNextActivePage(c.from) : doc.GetNextShowSlide(c.from); break;
      case kPrev: raw = doc.GetPrevShowSlide(c.from); break;
      case kFirst: raw = doc.GetTheFirstShowSlide(); break;
      case kLast: raw = doc.GetTheLastShowSlide(); break;
      default: raw = static_cast<long>(c.param); break;
    }
    EXPECT_EQ(raw, c.raw);
    EXPECT_EQ(doc.CalcNewPagePos(c.from, c.command, c.param), c.expected);
  }
}

TEST_F(PDDocumentNavTest, UnknownCommandChangesNothing) {
  CPDDocument doc;
  doc.SetPageCount(3);
  EXPECT_EQ(doc.CalcNewPagePos(0, 10199, 0), -1);
  EXPECT_FALSE(doc.HandleChangeCurrentCmd(10199, 0));
  EXPECT_FALSE(doc.HandleChangeFocusCmd(10199, 0));
  EXPECT_EQ(doc.GetCurrentPagePos(), -1);
  EXPECT_EQ(doc.GetFocusPagePos(), -1);
}

TEST_F(PDDocumentNavTest, PageChangeAnnouncesCurrentThenFocusThenPresenterChange) {
  NotifyLog view;
  CPDDocument doc;
  doc.AddView(&view);
  doc.SetPageCount(4);
  doc.SetPresenter(1);
  doc.ChangeCurrentPage(2, 1);
  EXPECT_EQ(view.log, (std::vector<std::pair<unsigned long, unsigned long>>{{10005, 2}, {10006, 2}, {10001, 2}}));
  EXPECT_EQ(doc.GetCurrentPagePos(), 2);
  EXPECT_EQ(doc.GetFocusPagePos(), 2);

  // Not the presenter: nobody is told to switch the session's page.
  doc.GetSessionCtrlContext().SetPresenter(0);
  view.log.clear();
  EXPECT_TRUE(doc.HandleChangeCurrentCmd(kNext, 0));
  EXPECT_EQ(view.Codes(), (std::vector<unsigned long>{10005, 10006}));
  EXPECT_EQ(doc.GetCurrentPagePos(), 3);
  EXPECT_EQ(doc.GetLastViewedSlideIndex(), 2);
  doc.RemoveView(&view);
}

TEST_F(PDDocumentNavTest, UnsynchronisedFocusLeavesTheCurrentPage) {
  NotifyLog view;
  CPDDocument doc;
  doc.AddView(&view);
  doc.SetPageCount(4);
  doc.SetSynchronizeFlag(0);
  EXPECT_TRUE(doc.HandleChangeFocusCmd(kGoTo, 3));
  EXPECT_EQ(doc.GetFocusPagePos(), 3);
  EXPECT_EQ(doc.GetCurrentPagePos(), -1);
  EXPECT_EQ(view.Codes(), std::vector<unsigned long>{10006});
  doc.RemoveView(&view);
}

TEST_F(PDDocumentNavTest, BackgroundChangeAdvancesOrGoesToAPage) {
  struct Case {
    unsigned long request;
    int focus;
    int expected;
  } const cases[] = {
      {65537, 2, 3},  // next
      {65537, 5, 0},  // past the last: wraps
      {5, 0, 5},      // straight to page 5
      {5, 5, 5},      // already there
      {6, 2, 2},      // beyond the last page: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    NotifyLog view;
    CPDDocument doc;
    doc.AddView(&view);
    doc.SetPageCount(6);
    doc.SetPresenter(1);
    doc.SetFocusPagePos(c.focus);
    doc.SetCurrentPagePos(c.focus);
    doc.ChangeCurrentPageInBackground(c.request);
    EXPECT_EQ(doc.GetFocusPagePos(), c.expected);
    EXPECT_EQ(doc.GetCurrentPagePos(), c.expected);
    if (c.expected == c.focus) {
      EXPECT_TRUE(view.log.empty());
    } else {
      ASSERT_EQ(view.Codes(), std::vector<unsigned long>{10026});
    }
    doc.RemoveView(&view);
  }
}

TEST_F(PDDocumentNavTest, SessionControlIsSharedByEveryDocument) {
  CPDDocument a, b;
  a.SetPresentationSettings(0);
  a.SetPresenter(1);
  EXPECT_TRUE(b.IsPresenter());
  EXPECT_EQ(a.IsShowAnimation(), 1);
  EXPECT_TRUE(a.GetSessionCtrlContext().CanDo(1, 0x81));
  EXPECT_FALSE(a.GetSessionCtrlContext().CanDo(0, 0x1));
  b.GetSessionCtrlContext().SetCanDo(0, 0x3, 1);
  EXPECT_TRUE(a.GetSessionCtrlContext().CanDo(0, 0x3));
  a.GetSessionCtrlContext().SetCanDo(0, 0x1, 0);
  EXPECT_FALSE(b.GetSessionCtrlContext().CanDo(0, 0x3));
}

TEST_F(PDDocumentNavTest, SlideStatusEdits) {
  CPDDocument doc;
  doc.SetPageCount(4);
  doc.IntializeSlieStatus();
  EXPECT_FALSE(doc.HasHideSlides());
  EXPECT_TRUE(doc.IsCanSendSlideStatus());
  const uint16_t slides[] = {1, 3, 4, 900};
  EXPECT_TRUE(doc.SetSlideStatus(4, slides, 4, 0));
  EXPECT_EQ(doc.GetSlideStatusList(), (std::vector<uint32_t>{1, 0, 1, 0}));
  EXPECT_TRUE(doc.IsPageHidden(1));
  EXPECT_FALSE(doc.IsPageHidden(2));
  EXPECT_FALSE(doc.IsPageHidden(4));
  EXPECT_FALSE(doc.IsPageHidden(-1));
  EXPECT_TRUE(doc.SetSlideStatus(2, nullptr, 0, 0));
  EXPECT_EQ(doc.GetSlideStatusList().size(), 4u);
  EXPECT_TRUE(doc.SetAllSlideToActive(4));
  EXPECT_EQ(doc.GetSlideStatusList(), (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_TRUE(doc.SetAllSlideToHide(2));
  EXPECT_EQ(doc.GetSlideStatusList(), (std::vector<uint32_t>{0, 0}));
  EXPECT_FALSE(doc.IsCanSendSlideStatus());
}

TEST_F(PDDocumentNavTest, FocusZoomSteps) {
  struct Case {
    float start;
    unsigned long command;
    float expected;
    std::vector<unsigned long> codes;
  } const cases[] = {
      {3.5f, 10111, 4.0f, {10004, 10003}},
      {4.0f, 10111, 4.0f, {}},
      {0.3f, 10112, 0.25f, {10004, 10003}},
      {1.0f, 10111, 1.2f, {10004, 10003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    NotifyLog view;
    CPDDocument doc;
    doc.AddView(&view);
    doc.SetPageCount(1);
    doc.GetFocusPageZoomContext(0)->SetZoomFactor(c.start);
    doc.GetCurrentPageZoomContext(0)->SetZoomFactor(c.start);
    EXPECT_TRUE(doc.HandleChangeFocusZoomCmd(0, c.command));
    EXPECT_FLOAT_EQ(doc.GetFocusPageZoomContext(0)->GetZoomFactor(), c.expected);
    EXPECT_FLOAT_EQ(doc.GetCurrentPageZoomContext(0)->GetZoomFactor(), c.expected);
    EXPECT_EQ(view.Codes(), c.codes);
    doc.RemoveView(&view);
  }
  CPDDocument doc;
  EXPECT_FALSE(doc.HandleChangeFocusZoomCmd(0, 10113));
}

TEST_F(PDDocumentNavTest, NegativeCurrentZoomSelectsFitAndIsStillAnnounced) {
  NotifyLog view;
  CPDDocument doc;
  doc.AddView(&view);
  doc.SetPageCount(1);
  doc.ChangeCurrentPageZoom(0, -2);
  EXPECT_EQ(doc.GetFit(), 2);
  EXPECT_FLOAT_EQ(doc.GetCurrentPageZoomContext(0)->GetZoomFactor(), 1.0f);
  EXPECT_EQ(view.Codes(), std::vector<unsigned long>{10003});
  doc.ChangeCurrentPageZoom(0, 2.0);
  EXPECT_EQ(doc.GetFit(), 0);
  EXPECT_FLOAT_EQ(doc.GetFocusPageZoomContext(0)->GetZoomFactor(), 2.0f);
  // A negative zoom too large for any fit mode (a raw float of a viewing
  // PDU) is ignored.
  view.log.clear();
  doc.ChangeCurrentPageZoom(0, -3.0e38);
  EXPECT_EQ(doc.GetFit(), 0);
  EXPECT_TRUE(view.log.empty());
  doc.RemoveView(&view);
}

TEST_F(PDDocumentNavTest, ViewportZoomMustBeAFiniteNumber) {
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double z : cases) {
    CPDDocument doc;
    doc.SetDocZoomFactor(2.0);
    doc.SynchronizeViewport(0, 10, 20, z);
    EXPECT_EQ(doc.GetDocZoomFactor(), 2.0);
    EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 10);
  }
  CPDDocument doc;
  doc.SynchronizeViewport(0, 0, 0, 9.0);
  EXPECT_EQ(doc.GetDocZoomFactor(), 4.0);
  doc.SynchronizeViewport(0, 0, 0, 0.1);
  EXPECT_EQ(doc.GetDocZoomFactor(), 0.25);
}

TEST_F(PDDocumentNavTest, AViewportIsNotAppliedToAPageWithEmbeddedObjects) {
  CPDDocument doc;
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);
  doc.SynchronizeViewport(0, 10, 20, 2.0);
  EXPECT_EQ(doc.GetDocZoomFactor(), 2.0);
  page->AddObjectTable(page->NewObjectTable(PDOBJSET_EMBEDDED));
  doc.SynchronizeViewport(0, 30, 40, 3.0);
  EXPECT_EQ(doc.GetDocZoomFactor(), 2.0);
  EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 10);
  EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 20);
}

// Copies the slide-status record while it is alive.
class SlideStatusView : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code != 10360) return 0;
    const auto* r = reinterpret_cast<const tagDVSlideStatusPdu*>(param);
    ++sent;
    count = r->wSlideCount;
    property = r->byRecordProperty;
    slides.assign(r->pSlides, r->pSlides + r->wRecordCount);
    return 0;
  }
  int sent = 0;
  unsigned count = 0, property = 0;
  std::vector<uint16_t> slides;
};

TEST_F(PDDocumentNavTest, EndImportSendsHiddenSlidesOfAPresentationOnly) {
  struct Case {
    const char* name;
    int appType;
    std::vector<uint32_t> status;
    unsigned long pages;
    bool sent;
  } const cases[] = {
      {"hidden slides", 1, {1, 0, 1, 0, 0}, 5, true},
      {"none hidden", 1, {1, 1, 1}, 3, false},
      {"list and page count disagree", 1, {1, 0}, 3, false},
      {"document view", 2, {1, 0}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlideStatusView view;
    CPDDocument doc;
    doc.AddView(&view);
    doc.OnSetAppType(c.appType);
    doc.SetPageCount(c.pages);
    std::vector<uint16_t> hidden;
    for (size_t i = 0; i < c.status.size(); ++i) {
      if (c.status[i] == 0) hidden.push_back(static_cast<uint16_t>(i));
    }
    const uint16_t none = 0;
    doc.SetSlideStatus(c.status.size(), hidden.empty() ? &none : hidden.data(), hidden.size(), 0);
    ASSERT_EQ(doc.GetSlideStatusList(), c.status);
    doc.BeginImportFile();
    doc.EndImportFile();
    EXPECT_FALSE(doc.IsImporting());
    EXPECT_EQ(view.sent, c.sent ? 1 : 0);
    if (c.sent) {
      EXPECT_EQ(view.count, c.pages);
      EXPECT_EQ(view.property, 17u);
      EXPECT_EQ(view.slides, hidden);
    }
    doc.RemoveView(&view);
  }
}

}  // namespace
