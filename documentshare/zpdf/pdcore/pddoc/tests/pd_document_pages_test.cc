#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"

namespace {

using Request = RemoteViewLog::Request;

// Gives the page a shape group of a z-order that names it.
void Fill(CPDDocument& doc, CPDWbPage* page, unsigned short z) {
  auto* g = new CPDShapeGroup();
  g->SetPDDocument(&doc);
  g->GetPDShapeGroupStru().zOrder = z;
  ASSERT_NE(page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0), 0u);
}

// Appends pages 0..n-1 to the page file through the importing page.
void AddPages(CPDDocument& doc, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    CPDWbPage* page = doc.NewPage();
    Fill(doc, page, static_cast<unsigned short>(100 + i));
    ASSERT_TRUE(doc.SaveImportingPage());
  }
}

unsigned short FirstZ(CPDWbPage* page) {
  return page != nullptr && !page->GetShapeGroups().empty() ? page->GetShapeGroups()[0]->GetZOrder() : 0;
}

// A page-number node under a document that counts its deactivations.
class InactiveCounter : public CPDNodeBase {
 public:
  InactiveCounter(CPDNodeBase* parent, unsigned long id, int& count) : CPDNodeBase(parent), id_(id), count_(count) {}
  unsigned long GetNodeID() const override { return id_; }
  void OnInactive() override { ++count_; }

 private:
  unsigned long id_;
  int& count_;
};

class PDDocumentPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PDPageRegisterKinds(); }
  PDTempFolderScope tmp;
};

TEST_F(PDDocumentPagesTest, PagesLoadFromThePageFileByTheirOffsets) {
  CPDDocument doc;
  AddPages(doc, 3);
  EXPECT_EQ(doc.GetPageCount(), 3u);
  EXPECT_EQ(doc.GetPageOffset(0), 0);
  EXPECT_GT(doc.GetPageOffset(1), 0);
  EXPECT_GT(doc.GetPageOffset(2), doc.GetPageOffset(1));
  for (long n : {2L, 0L, 1L}) {
    CPDWbPage* page = doc.LoadPage(n, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(doc.GetCurrentPageNo(), n);
    EXPECT_EQ(FirstZ(page), 100 + n);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(doc.GetPageOffsetItem(n)->wDownloadLevel, 0) << "no viewer to show the progress";
  }
  // Past the last page: nothing, the current page stays.
  CPDWbPage* current = doc.GetCurrentPage();
  EXPECT_EQ(doc.LoadPage(3, 0), nullptr);
  EXPECT_EQ(doc.GetCurrentPage(), current);
  EXPECT_EQ(doc.GetPage(1, 0), current);
}

// A page loaded for the thumbnails says so, and is not taken as shown: no
// download level is set for it.
TEST_F(PDDocumentPagesTest, APageLoadedForTheThumbnailsIsMarked) {
  CPDDocument doc;
  AddPages(doc, 2);
  CPDWbPage* thumb = doc.LoadPage(1, 1);
  ASSERT_NE(thumb, nullptr);
  EXPECT_TRUE(thumb->IsThumbnailPage());
  EXPECT_EQ(FirstZ(thumb), 101);
  EXPECT_NE(doc.GetPageOffsetItem(1)->wDownloadLevel, 4);
  CPDWbPage* shown = doc.LoadPage(0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->IsThumbnailPage());
}

TEST_F(PDDocumentPagesTest, ThePageTakenOutOfViewStaysValidUntilTheNextSwitch) {
  CPDDocument doc;
  AddPages(doc, 3);
  CPDWbPage* first = doc.LoadPage(0, 0);
  doc.LoadPage(1, 0);
  EXPECT_EQ(doc.GetRetiredPage(), first);
  EXPECT_TRUE(first->IsBlankPage());  // its content went with it
  doc.LoadPage(2, 0);
  EXPECT_NE(doc.GetRetiredPage(), first);
}

// A page change keeps the page the caller loaded for it, whether the page
// is loaded before the change or after it; the page left is deactivated,
// the page entered is not.
TEST_F(PDDocumentPagesTest, APageChangeKeepsThePageLoadedForIt) {
  const struct {
    const char* name;
    bool loadFirst;
    int synchronise;
  } cases[] = {
      {"loaded, then changed", true, 1},
      {"loaded, then changed, focus apart", true, 0},
      {"changed, then loaded", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDDocument doc;
    AddPages(doc, 3);
    int leftInactive = 0, enteredInactive = 0;
    new InactiveCounter(&doc, 0, leftInactive);  // owned by the document
    new InactiveCounter(&doc, 2, enteredInactive);
    doc.SetSynchronizeFlag(c.synchronise);
    doc.ChangeCurrentPage(0, 0);
    doc.ChangeFocusPage(0);
    ASSERT_EQ(FirstZ(doc.GetFocusPage()), 100);
    leftInactive = enteredInactive = 0;

    CPDWbPage* loaded = c.loadFirst ? doc.LoadPage(2, 0) : nullptr;
    doc.ChangeCurrentPage(2, 0);
    if (!c.loadFirst) loaded = doc.LoadPage(2, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(doc.GetCurrentPage(), loaded);
    EXPECT_EQ(doc.GetCurrentPageNo(), 2);
    EXPECT_EQ(FirstZ(doc.GetCurrentPage()), 102);
    EXPECT_GE(leftInactive, 1);
    EXPECT_EQ(enteredInactive, 0);
  }
}

// A node of the page leaving view that loads another page from within its
// notice: the page being loaded is left to the outer load, read once.
class ReloadOnInactive : public CPDNodeBase {
 public:
  ReloadOnInactive(CPDDocument* doc, unsigned long id) : CPDNodeBase(doc), doc_(doc), id_(id) {}
  unsigned long GetNodeID() const override { return id_; }
  void OnInactive() override {
    CPDWbPage* page = doc_->LoadPage(2, 0);
    innerNo = page != nullptr ? static_cast<int16_t>(page->GetPageNo()) : 0;
    innerGroups = page != nullptr ? page->GetShapeGroups().size() : 99;
  }
  long innerNo = 0;
  size_t innerGroups = 99;

 private:
  CPDDocument* doc_;
  unsigned long id_;
};

TEST_F(PDDocumentPagesTest, ALoadFromWithinThePageInactiveStepLeavesThePageToTheOuterLoad) {
  CPDDocument doc;
  AddPages(doc, 3);
  ASSERT_NE(doc.LoadPage(1, 0), nullptr);
  const size_t groups = doc.GetCurrentPage()->GetShapeGroups().size();
  auto* node = new ReloadOnInactive(&doc, 1);  // owned by the document
  CPDWbPage* page = doc.LoadPage(0, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(node->innerNo, -2) << "the inner load returns the page still loading";
  EXPECT_EQ(node->innerGroups, 0u);
  EXPECT_EQ(doc.GetCurrentPage(), page);
  EXPECT_EQ(doc.GetCurrentPageNo(), 0);
  EXPECT_EQ(FirstZ(page), 100);
  EXPECT_EQ(page->GetShapeGroups().size(), groups) << "read once";
  EXPECT_EQ(page->GetInPageInactive(), 0);

  // The same step when a page still loading is made current directly.
  ASSERT_NE(doc.LoadPage(1, 0), nullptr);
  node->innerNo = 0;
  auto* replacement = new CPDWbPage(&doc);
  replacement->SetPageNo(static_cast<unsigned short>(-2));
  doc.SetCurrentPage(replacement);
  EXPECT_EQ(doc.GetCurrentPage(), replacement);
  EXPECT_EQ(node->innerNo, -2) << "the replacement is returned as it is";
  EXPECT_EQ(replacement->GetShapeGroups().size(), 0u);
}

TEST_F(PDDocumentPagesTest, AReceivedBlockLoadsAndAMissingPageIsAskedFor) {
  RemoteViewLog view;  // outlives the document
  CPDDocument doc;
  doc.AddView(&view);
  // Another participant's page 1, received as a content block.
  CPDDocument sender;
  AddPages(sender, 2);
  std::unique_ptr<CPDDataBlock> block(sender.GetPageContentDataBlock(1));
  ASSERT_NE(block, nullptr);
  doc.SetPageCount(2);
  doc.AddPageOffsetItem(0);
  doc.AddPageOffsetItem(1);
  ASSERT_TRUE(doc.SavePageContentDataBlock(block.get(), 1));
  EXPECT_EQ(FirstZ(doc.LoadPage(1, 0)), 101);
  EXPECT_EQ(doc.GetCurrentPageNo(), 1);

  CPDWbPage* missing = doc.LoadPage(0, 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(doc.GetCurrentPageNo(), -2);
  EXPECT_EQ(missing->GetPageNo(), 0xFFFE);
  ASSERT_FALSE(view.GetRequests().empty());
  EXPECT_EQ(view.GetRequests().back(), std::make_pair(Request::kFetchFirst, 0ul));
  // As a thumbnail nothing is asked for.
  const size_t asked = view.GetRequests().size();
  doc.LoadPage(0, 1);
  EXPECT_EQ(view.GetRequests().size(), asked);
}

TEST_F(PDDocumentPagesTest, AnEmptyPageFileAsksForThePage) {
  RemoteViewLog view;  // outlives the document
  CPDDocument doc;
  doc.AddView(&view);
  doc.SetPageCount(1);
  doc.AddPageOffsetItem(0);
  ASSERT_NE(doc.LoadPage(0, 0), nullptr);
  EXPECT_EQ(doc.GetCurrentPageNo(), -2);
  EXPECT_EQ(view.GetRequests().back(), std::make_pair(Request::kFetchFirst, 0ul));
  EXPECT_EQ(doc.LoadPageHeader(0), nullptr);
  EXPECT_EQ(doc.GetPageContentDataBlock(0), nullptr);
}

TEST_F(PDDocumentPagesTest, TwoNewPagesSaveTheFirstAndHoldTheSecond) {
  CPDDocument doc;
  AddPages(doc, 3);
  CPDWbPage* three = doc.NewPage();
  Fill(doc, three, 103);
  CPDWbPage* four = doc.NewPage();
  EXPECT_EQ(four->GetPageNo(), 4);
  EXPECT_EQ(doc.GetImportingPage(), four);
  EXPECT_EQ(doc.GetWorkingPage(), four);
  EXPECT_EQ(doc.GetPageCount(), 5u);
  EXPECT_GT(doc.GetPageOffset(3), doc.GetPageOffset(2));
  EXPECT_EQ(doc.GetPageOffset(4), -1);
  EXPECT_TRUE(four->IsModified());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(FirstZ(doc.LoadPage(3, 0)), 103);
}

TEST_F(PDDocumentPagesTest, SavedImportingPagesStartAtZeroAndAreLinked) {
  CPDDocument doc;
  AddPages(doc, 1);
  EXPECT_EQ(doc.GetPageOffset(0), 0);
  EXPECT_EQ(doc.GetImportingPage(), nullptr);
  AddPages(doc, 1);
  std::unique_ptr<CPDWbPageHeader> first(doc.LoadPageHeader(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNextPageOffset(), doc.GetPageOffset(1));
  std::unique_ptr<CPDWbPageHeader> second(doc.LoadPageHeader(1));
  EXPECT_EQ(second->GetNextPageOffset(), -1);
  // An unmodified importing page is not written.
  CPDWbPage* page = doc.NewPage();
  page->SetModifiedFlag(0);
  EXPECT_TRUE(doc.SaveImportingPage());
  EXPECT_EQ(doc.GetPageOffset(2), -1);
}

TEST_F(PDDocumentPagesTest, ANewPageIsNamedAfterItsTitle) {
  CPDDocument doc;
  doc.AddPageTitle(0, L"Intro: Agenda");
  CPDWbPage* page = doc.NewPage();
  EXPECT_EQ(PDUTF16String(page->GetPageName()).toUTF8(), "Agenda");
  CPDWbPage* untitled = doc.NewPage();
  EXPECT_EQ(untitled->GetPageName(), nullptr);
}

TEST_F(PDDocumentPagesTest, TitlesReplaceTheFirstVerticalTabOnly) {
  CPDDocument doc;
  EXPECT_FALSE(doc.AddPageTitle(1, nullptr));
  EXPECT_TRUE(doc.AddPageTitle(1, L"a\vb\vc"));
  EXPECT_TRUE(doc.AddPageTitle(1, L"second"));
  EXPECT_EQ(std::wstring(doc.GetPageTitle(1)), L"a-b\vc");
  EXPECT_EQ(doc.GetPageTitle(2), nullptr);
  EXPECT_EQ(doc.GetPageTitle(-1), nullptr);
}

TEST_F(PDDocumentPagesTest, SlideStatus) {
  CPDDocument doc;
  doc.ClearAllSlideStatus();
  EXPECT_FALSE(doc.SetDestSlideStatus(-1, 1));
  EXPECT_TRUE(doc.SetDestSlideStatus(0, 0));
  EXPECT_EQ(doc.GetSlideStatusList(), std::vector<uint32_t>{1});
  EXPECT_EQ(doc.GetShownPageCount(), 1u);
  EXPECT_TRUE(doc.SetDestSlideStatus(5, 0));
  EXPECT_EQ(doc.GetSlideStatusList(), (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(doc.GetHiddenPageCount(), 1u);
  EXPECT_EQ(doc.GetShownPages(), std::vector<uint32_t>{0});
}

TEST_F(PDDocumentPagesTest, FocusRectWithoutAFocusPageIsALetterPage) {
  CPDDocument doc;
  const tagPDRect r = doc.GetFocusPageRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 12240);
  EXPECT_EQ(r.bottom, 15840);
}

TEST_F(PDDocumentPagesTest, RotationIsWrittenIntoThePageRecordInPlace) {
  CPDDocument doc;
  AddPages(doc, 2);
  const auto before = PDReadFileBytes(doc.GetTempZdfFileName());
  EXPECT_TRUE(doc.SetPageRotationDegreeByPageID(1, 90));
  EXPECT_FALSE(doc.SetPageRotationDegreeByPageID(2, 90));
  std::unique_ptr<CPDWbPageHeader> header(doc.LoadPageHeader(1));
  EXPECT_EQ(header->GetDocumentRotationDegree(), 90);
  EXPECT_EQ(PDReadFileBytes(doc.GetTempZdfFileName()).size(), before.size());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(FirstZ(doc.LoadPage(1, 0)), 101);
}

TEST_F(PDDocumentPagesTest, ContentBlockIsTheRecordWithItsLinkCut) {
  CPDDocument doc;
  AddPages(doc, 2);
  std::unique_ptr<CPDDataBlock> block(doc.GetPageContentDataBlock(0));
  ASSERT_NE(block, nullptr);
  const auto file = PDReadFileBytes(doc.GetTempZdfFileName());
  const size_t length = static_cast<size_t>(doc.GetPageOffset(1));
  ASSERT_EQ(block->GetSize(), length);
  std::vector<unsigned char> bytes(length);
  block->Read(0, bytes.data(), length);
  std::unique_ptr<CPDWbPageHeader> header(doc.LoadPageHeader(0));
  const size_t headerSize = header->GetHeaderSize();
  // The same record but for the next-page offset (16 bytes before the
  // header's end), which reads -1.
  EXPECT_EQ(PDLe32(bytes, headerSize - 16), 0xFFFFFFFFu);
  for (size_t i = 0; i < length; ++i) {
    if (i >= headerSize - 16 && i < headerSize - 12) continue;
    ASSERT_EQ(bytes[i], file[i]) << i;
  }
  CPDWbPage into(&doc);
  EXPECT_TRUE(doc.GetNewPage(1, &into));
  EXPECT_EQ(FirstZ(&into), 101);
  EXPECT_EQ(doc.GetCurrentPage(), nullptr);
}

TEST_F(PDDocumentPagesTest, AnnotationPagesArePerPageAndNotDuplicated) {
  CPDDocument doc;
  AddPages(doc, 2);
  EXPECT_EQ(doc.GetAnnotationPageCount(), 2);
  CPDAnnotationPage* a = doc.GetAnnotationPage(1);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(doc.AddAnnotationPage(a));
  EXPECT_EQ(doc.GetAnnotationPageCount(), 2);
  EXPECT_EQ(doc.GetAnnotationPageAt(2), nullptr);
  doc.LoadPage(1, 0);
  EXPECT_EQ(doc.GetCurrentAnnotationPage(), a);
}

// A viewer whose design line, information document and active document a
// test sets; it notes the fit modes put into its context and the commands.
class FitHost : public pdtest::NullDocHost {
 public:
  bool IsRovanta() const override { return rovanta; }
  bool IsInfoDoc(const CPDDoc* doc) const override { return doc != nullptr && doc == info; }
  CPDDoc* GetActiveDocument() const override { return active; }
  void SetAppFitToWindow(int fit) override { fits.push_back(fit); }
  int OnCommand(int command, unsigned long value) override {
    commands.emplace_back(command, value);
    return 0;
  }
  bool rovanta = false;
  const CPDDoc* info = nullptr;
  CPDDoc* active = nullptr;
  std::vector<int> fits;
  std::vector<std::pair<int, unsigned long>> commands;
};

// Fit modes: 1 the whole page, 2 the page's width.
TEST_F(PDDocumentPagesTest, TheFirstPageFrameSetsTheFitMode) {
  const struct {
    const char* what;
    bool rovanta;
    int appType;
    unsigned short width, height;
    int fit;
  } cases[] = {
      {"landscape", false, 2, 14400, 10800, 1},
      {"portrait", false, 2, 12240, 15840, 2},
      {"landscape presentation", false, 1, 14400, 10800, 1},
      {"portrait presentation", false, 1, 10800, 14400, 2},
      {"square", false, 2, 10000, 10000, 2},
      {"a twip wider than tall", false, 2, 10001, 10000, 1},
      {"portrait whiteboard", false, 3, 12240, 15840, 2},
      {"newer line, portrait document", true, 2, 12240, 15840, 1},
      {"newer line, portrait presentation", true, 1, 10800, 14400, 1},
      {"newer line, landscape whiteboard", true, 3, 14400, 10800, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FitHost host;
    host.rovanta = c.rovanta;
    CPDDocument doc(&host);
    doc.OnSetAppType(c.appType);
    CPDWbPage* page = doc.NewPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->SetPageFrame(c.width, c.height));
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), c.fit);
    // Not the active document: the viewer's own mode stays.
    EXPECT_TRUE(host.fits.empty());
  }
}

TEST_F(PDDocumentPagesTest, ANewFirstPageTakesTheFitOfItsLetterFrame) {
  FitHost host;
  CPDDocument doc(&host);
  ASSERT_NE(doc.NewPage(), nullptr);
  // 8.5 by 11 inches: read by its width.
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
}

TEST_F(PDDocumentPagesTest, OnlyTheFirstPageFrameSetsTheFitMode) {
  FitHost host;
  CPDDocument doc(&host);
  ASSERT_TRUE(doc.NewPage()->SetPageFrame(14400, 10800));
  ASSERT_TRUE(doc.SaveImportingPage());
  CPDWbPage* second = doc.NewPage();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 1);
  EXPECT_TRUE(second->SetPageFrame(10800, 14400));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 1);
  EXPECT_EQ(doc.GetPageOffsetItem(1)->rcFrame.bottom, 14400);
}

TEST_F(PDDocumentPagesTest, DocumentsWhoseViewTheViewerSetsKeepTheirFitMode) {
  enum Kind { kQuickStart, kInformation, kPlayback };
  for (Kind kind : {kQuickStart, kInformation, kPlayback}) {
    SCOPED_TRACE(kind);
    RemoteViewLog remote;  // outlives the document
    FitHost host;
    CPDDocument doc(&host);
    host.active = &doc;
    doc.AddView(&remote);
    if (kind == kQuickStart) doc.SetDocID(CPDDocument::kQuickStartDocID);
    if (kind == kInformation) host.info = &doc;
    remote.SetPlayingMode(kind == kPlayback);
    CPDWbPage* page = doc.NewPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->SetPageFrame(14400, 10800));
    EXPECT_EQ(doc.GetPageOffsetItem(0)->rcFrame.right, 14400);
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), -1);
    EXPECT_FALSE(doc.SetFitToWindowByFirstPage(1));
    EXPECT_TRUE(host.fits.empty());
    EXPECT_TRUE(host.commands.empty());
    doc.RemoveView(&remote);
  }
}

TEST_F(PDDocumentPagesTest, WithoutAFirstPageTheFitModeStays) {
  FitHost host;
  CPDDocument doc(&host);
  host.active = &doc;
  doc.AddPageOffsetItem(1)->rcFrame = tagUPDRect16{0, 0, 14400, 10800};
  EXPECT_TRUE(doc.SetFitToWindowByFirstPage(1));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), -1);
  EXPECT_TRUE(host.fits.empty());
  EXPECT_TRUE(host.commands.empty());
}

// The active document's mode is the viewer's too; the viewer hears of a
// change (10139, the document id) only when asked to.
TEST_F(PDDocumentPagesTest, TheActiveDocumentsFitModeReachesTheViewer) {
  FitHost host;
  CPDDocument doc(&host);
  doc.SetDocID(0x20005);
  host.active = &doc;
  ASSERT_TRUE(doc.NewPage()->SetPageFrame(14400, 10800));
  EXPECT_EQ(host.fits, (std::vector<int>{2, 1}));  // the letter frame, then the given one
  EXPECT_TRUE(host.commands.empty());

  doc.GetPageOffsetItem(0)->rcFrame = tagUPDRect16{0, 0, 12240, 15840};
  EXPECT_TRUE(doc.SetFitToWindowByFirstPage(1));
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 2);
  EXPECT_EQ(host.commands, (std::vector<std::pair<int, unsigned long>>{{10139, 0x20005ul}}));
  // Unchanged: the context hears it again, the viewer is not told.
  EXPECT_TRUE(doc.SetFitToWindowByFirstPage(1));
  EXPECT_EQ(host.fits, (std::vector<int>{2, 1, 2, 2}));
  EXPECT_EQ(host.commands, (std::vector<std::pair<int, unsigned long>>{{10139, 0x20005ul}}));
}

}  // namespace
