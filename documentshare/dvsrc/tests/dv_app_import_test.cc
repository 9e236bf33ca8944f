// Pictures and PDF pages imported as document pages by the viewer: pages
// added, progress sent, and the page loop stopped by a close, a shutdown,
// a cancelled pending queue or a page that cannot be rendered.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

namespace {

namespace gfx = platform::gfx;

// Keeps the loading indicator's messages and lets a test act on a step.
class ImportApp : public CDvApp {
 public:
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 6010) {  // is the thumbnail view shown
      *static_cast<int32_t*>(data) = sortShown;
      return 0;
    }
    if (code == 6012) sortFrames.push_back(*static_cast<tagMacPDRect*>(data));
    if (code == 6083) maximum.push_back(value1);
    if (code == 6084) {
      steps.push_back(*static_cast<float*>(data));
      if (onStep) onStep(steps.size());
    }
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  std::vector<long> maximum;
  std::vector<float> steps;
  std::function<void(size_t)> onStep;
  int32_t sortShown = 0;
  std::vector<tagMacPDRect> sortFrames;  // the thumbnail canvas frames set
};

// A PDF written with cairo: pages of the given sizes in points, each
// filled with its own grey.
std::vector<uint8_t> MakePdf(const std::vector<std::pair<double, double>>& sizes) {
  gfx::PdfWriter writer;
  for (size_t i = 0; i < sizes.size(); ++i) {
    gfx::Context* page = writer.BeginPage(sizes[i].first, sizes[i].second);
    EXPECT_NE(page, nullptr);
    if (page == nullptr) continue;
    const double grey = 0.2 + 0.2 * static_cast<double>(i % 4);
    page->SetFillColor(gfx::Color{grey, grey, grey, 1});
    page->FillRect(gfx::Rect(10, 10, 40, 30));
  }
  return writer.Finish().value_or(std::vector<uint8_t>{});
}

class DvAppImportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PDPageRegisterKinds();
    RegisterShapeObjects();
  }
  void SetUp() override {
    ASSERT_EQ(InitImageEngine(0), 0);
    CDvApp::OpenPendingDocTimerValid() = true;
    doc = std::make_unique<CPDDocument>(&app);
    doc->BeginImportFile();
  }
  void TearDown() override { CDvApp::OpenPendingDocTimerValid() = true; }

  std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = tmp.Base() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return std::wstring(path.begin(), path.end());
  }
  std::wstring ThreePages() { return Write("three.pdf", MakePdf({{200, 100}, {200, 100}, {100, 200}})); }

  PDTempFolderScope tmp;
  ImportApp app;
  std::unique_ptr<CPDDocument> doc;
};

TEST_F(DvAppImportTest, ThreePagePdfGivesThreePagesAndTwelveSteps) {
  EXPECT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 1);
  EXPECT_EQ(doc->GetPageCount(), 3u);
  EXPECT_EQ(app.maximum, std::vector<long>{12});
  EXPECT_EQ(app.steps, std::vector<float>(12, 1.0f));
}

TEST_F(DvAppImportTest, EachPdfPageIsSizedFromItsBitmap) {
  ASSERT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 1);
  // 200 x 100 points at 200 percent: 400 x 200 pixels; the third page is
  // upright. Twips: 17.7165 a pixel, truncated.
  struct Case {
    unsigned short page, w, h;
  } cases[] = {{0, 7086, 3543}, {2, 3543, 7086}};
  for (const Case& c : cases) {
    CPDWbPage page(doc.get());
    ASSERT_TRUE(doc->GetNewPage(c.page, &page)) << c.page;
    EXPECT_EQ(page.GetPageWidth(), c.w) << c.page;
    EXPECT_EQ(page.GetPageHeight(), c.h) << c.page;
  }
}

TEST_F(DvAppImportTest, ClosingDuringPageTwoKeepsPagesOneAndTwo) {
  // Steps 5 to 8 belong to page 2; the close arrives while it renders.
  app.onStep = [&](size_t n) {
    if (n == 6) app.SetDeleteDocStatus(1);
  };
  EXPECT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 0);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_EQ(app.steps.size(), 8u);
}

TEST_F(DvAppImportTest, ShutdownStopsAfterTheCurrentPage) {
  app.onStep = [&](size_t n) {
    if (n == 2) app.SetExitMeetingFlag(1);
  };
  EXPECT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 0);
  EXPECT_EQ(doc->GetPageCount(), 1u);
}

TEST_F(DvAppImportTest, CancelledPendingQueueEndsTheLoopWithSuccess) {
  const std::wstring path = ThreePages();
  CDvApp::OpenPendingDocTimerValid() = false;
  EXPECT_EQ(app.ImportPDFFile(path.c_str(), doc.get()), 1);
  EXPECT_EQ(doc->GetPageCount(), 0u);
  // Cancelled while page 1 is imported: the loop ends before page 2.
  CDvApp::OpenPendingDocTimerValid() = true;
  app.onStep = [&](size_t n) {
    if (n == 3) CDvApp::OpenPendingDocTimerValid() = false;
  };
  EXPECT_EQ(app.ImportPDFFile(path.c_str(), doc.get()), 1);
  EXPECT_EQ(doc->GetPageCount(), 1u);
}

TEST_F(DvAppImportTest, PageThatCannotRenderEndsTheImportWithZero) {
  // Page 2's box widened in place to 99999 points, which at 200 percent is
  // wider than any bitmap allowed (the file's offsets stay right).
  std::vector<uint8_t> bytes = MakePdf({{200, 100}, {14400, 14400}, {200, 100}});
  std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("14400 14400");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "99999");
  bytes.assign(text.begin(), text.end());
  const std::wstring path = Write("huge.pdf", bytes);
  EXPECT_EQ(app.ImportPDFFile(path.c_str(), doc.get()), 0);
  EXPECT_EQ(doc->GetPageCount(), 1u);
  EXPECT_EQ(app.steps.size(), 4u);
}

TEST_F(DvAppImportTest, WhatIsNoPdfAddsNothing) {
  const std::vector<std::wstring> paths = {Write("text.pdf", {'h', 'e', 'l', 'l', 'o'}), Write("empty.pdf", {}),
                                           L"/nonexistent/x.pdf"};
  for (const std::wstring& p : paths) EXPECT_EQ(app.ImportPDFFile(p.c_str(), doc.get()), 0);
  EXPECT_EQ(app.ImportPDFFile(nullptr, doc.get()), 0);
  EXPECT_EQ(doc->GetPageCount(), 0u);
  EXPECT_TRUE(app.maximum.empty());
}

// A shown thumbnail view is laid out again after each imported page, so
// its strip has a row for every page there is; a hidden one is left alone.
TEST_F(DvAppImportTest, AShownThumbnailViewGrowsARowWithEachImportedPage) {
  doc->EnableDoc(1);
  app.BindViews(doc.get());
  ASSERT_EQ(app.GetSortView()->GetMasterDoc(), doc.get());
  ASSERT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 1);
  EXPECT_TRUE(app.sortFrames.empty());

  app.sortShown = 1;
  ASSERT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 1);
  ASSERT_EQ(app.sortFrames.size(), 3u);
  // One column: the strip is 10 + rows x row height high, rows 4, 5, 6.
  const int32_t row = app.sortFrames[1].bottom - app.sortFrames[0].bottom;
  EXPECT_GT(row, 0);
  EXPECT_EQ(app.sortFrames[0].bottom, 10 + 4 * row);
  EXPECT_EQ(app.sortFrames[2].bottom, 10 + 6 * row);
  app.GetSortView()->RemoveDoc(doc.get());
}

TEST_F(DvAppImportTest, PdfDataSharesItsBudgetOverThePages) {
  const std::vector<uint8_t> pdf = MakePdf({{100, 100}, {100, 100}, {100, 100}, {100, 100}});
  app.ImportPDFData(pdf, doc.get(), 100);
  EXPECT_EQ(doc->GetPageCount(), 4u);
  EXPECT_EQ(app.steps, std::vector<float>(4, 25.0f));
  EXPECT_TRUE(app.maximum.empty());
}

// A picture page holds one group whose single item is the page's general
// shape, and the views hear of the new page.
TEST_F(DvAppImportTest, JpegFileBecomesOnePageWithOneGroupedShape) {
  gfx::Image image(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) image.SetPixel(x, y, {200, 30, 30, 255});
  const std::optional<std::vector<uint8_t>> jpeg = image.EncodeJpeg();
  ASSERT_TRUE(jpeg);
  const std::wstring path = Write("photo.jpg", *jpeg);
  EXPECT_EQ(app.AddNewPageFromJpgFile(path.c_str(), doc.get()), 1);
  ASSERT_EQ(doc->GetPageCount(), 1u);
  CPDWbPage page(doc.get());
  ASSERT_TRUE(doc->GetNewPage(0, &page));
  page.InitializeShapeGroup();
  ASSERT_EQ(page.GetShapeGroups().size(), 1u);
  CPDShapeGroup* group = page.GetShapeGroups()[0];
  ASSERT_EQ(group->GetShapeNum(), 1);
  // The shape's table (set 8) holds the general shape (type 81) and the
  // group's (set 4) the group (type 80).
  std::vector<std::pair<unsigned long, long>> objects;
  for (unsigned short i = 0; i < page.GetObjectTableCount(); ++i) {
    CPDObjectTable* t = page.GetObjectTableAt(i);
    for (unsigned long j = 0; j < t->GetItemCount(); ++j) {
      CPDIDObject* o = t->GetItemAt(j)->pObject;
      objects.emplace_back(t->GetObjectSet(), o != nullptr ? long(o->GetObjectType()) : -1L);
    }
  }
  const std::vector<std::pair<unsigned long, long>> expected = {{8, 81}, {4, CPDShapeGroup::kType}};
  EXPECT_EQ(objects, expected);
  EXPECT_EQ(page.GetPageWidth(), 141);  // 8 pixels
  EXPECT_EQ(page.GetPageHeight(), 70);
}

TEST_F(DvAppImportTest, JpegRefusals) {
  const std::wstring notJpeg = Write("fake.jpg", {'G', 'I', 'F', '8', '9', 'a'});
  EXPECT_EQ(app.AddNewPageFromJpgFile(notJpeg.c_str(), doc.get()), 0);
  EXPECT_EQ(app.AddNewPageFromJpgFile(static_cast<const wchar_t*>(nullptr), doc.get()), 0);
  EXPECT_EQ(app.AddNewPageFromJpgFile(L"/nonexistent/a.jpg", doc.get()), 0);
  EXPECT_EQ(app.AddNewPageFromJpgFile(static_cast<const void*>(nullptr), 10, doc.get()), 0);
  EXPECT_EQ(doc->GetPageCount(), 0u);
}

TEST_F(DvAppImportTest, OpenFileImportsPngGifAndPdfByTheirBytes) {
  gfx::Image image(3, 2);
  image.SetPixel(0, 0, {1, 2, 3, 255});
  const std::wstring png = Write("a.png", image.EncodePng().value());
  const std::wstring gif = Write("b.gif", image.EncodeGif().value());
  const std::wstring pdf = Write("c.pdf", MakePdf({{100, 100}, {100, 100}}));
  // "BM", size 62, offset 54; a 40-byte header: 2 x 1 pixels, 1 plane,
  // 24 bits; one row of two pixels (blue, red) padded to 8 bytes.
  const std::wstring bmp = Write("d.dat", {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                           40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                           8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           255, 0, 0, 0, 0, 255, 0, 0});
  EXPECT_TRUE(doc->OpenFile(bmp.c_str()));
  EXPECT_TRUE(doc->OpenFile(png.c_str()));
  EXPECT_TRUE(doc->OpenFile(gif.c_str()));
  EXPECT_TRUE(doc->OpenFile(pdf.c_str()));
  EXPECT_EQ(doc->GetPageCount(), 5u);
  // A PDF named as a picture is read as a PDF; what no importer reads is
  // refused.
  EXPECT_TRUE(doc->OpenFile(Write("e.png", MakePdf({{100, 100}})).c_str()));
  EXPECT_FALSE(doc->OpenFile(Write("f.pdf", {'n', 'o', 'n', 'e'}).c_str()));
  EXPECT_EQ(doc->GetPageCount(), 6u);
  // Without a viewer nothing but a stored document opens.
  CPDDocument alone;
  EXPECT_FALSE(alone.OpenFile(png.c_str()));
}

// ---- a page as a bitmap -------------------------------------------------------------

class DvAppPageBitmapTest : public DvAppImportTest {
 protected:
  void SetUp() override {
    DvAppImportTest::SetUp();
    DvSetZoomFactor(1.0);
    // Page 1: 200 x 100 points, 400 x 200 pixels, 7086 x 3543 twips.
    ASSERT_EQ(app.ImportPDFFile(ThreePages().c_str(), doc.get()), 1);
    doc->EndImportFile();
    doc->SetDocID(0x30001);
    app.AddDocument(doc.get());
  }
  void TearDown() override {
    app.RemoveDocument(doc.get());
    DvSetZoomFactor(1.0);
    DvAppImportTest::TearDown();
  }
};

TEST_F(DvAppPageBitmapTest, CoversTheWantedSizeAndGivesTheZoomBack) {
  struct Case {
    int width, height;
    double processZoom;
    int bw, bh;  // 7086 x 3543 twips at the zoom used
  } cases[] = {
      {800, 600, 1.0, 1200, 600},   // height decides: zoom 600 x 15 / 3543
      {944, 100, 1.0, 944, 472},    // width decides
      {10, 10, 1.0, 472, 236},      // smaller than the page at the process zoom
      {10, 10, 2.0, 944, 472},      // the process zoom when it is the larger
  };
  for (const Case& c : cases) {
    DvSetZoomFactor(c.processZoom);
    int rotation = -1;
    std::unique_ptr<GraphicContext> gc(app.CreateDocAsCG(0x30001, nullptr, 0, c.width, c.height, nullptr, &rotation));
    ASSERT_NE(gc, nullptr) << c.width;
    EXPECT_NEAR(gc->GetRect().width, c.bw, 1) << c.width;
    EXPECT_NEAR(gc->GetRect().height, c.bh, 1) << c.width;
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(DvGetZoomFactor(), c.processZoom);
  }
}

TEST_F(DvAppPageBitmapTest, UnknownDocumentOrPageGivesNull) {
  EXPECT_EQ(app.CreateDocAsCG(0x30002, nullptr, 0, 10, 10, nullptr, nullptr), nullptr);
  EXPECT_EQ(app.CreateDocAsCG(0x30001, nullptr, 3, 10, 10, nullptr, nullptr), nullptr);
  EXPECT_EQ(app.CreateDocAsCG(0x30001, nullptr, -1, 10, 10, nullptr, nullptr), nullptr);
  EXPECT_EQ(DvGetZoomFactor(), 1.0);
  // A size no bitmap can have: null, and the process zoom is given back on
  // this path too.
  EXPECT_EQ(app.CreateDocAsCG(0x30001, nullptr, 0, 200000, 200000, nullptr, nullptr), nullptr);
  EXPECT_EQ(DvGetZoomFactor(), 1.0);
}

TEST_F(DvAppPageBitmapTest, TurnedPageSwapsTheSides) {
  ASSERT_TRUE(doc->SetPageRotationDegreeByPageID(0, 270));
  int rotation = 0;
  std::unique_ptr<GraphicContext> gc(app.CreateDocAsCG(0x30001, nullptr, 0, 10, 10, nullptr, &rotation));
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(rotation, 270);
  EXPECT_NEAR(gc->GetRect().width, 236, 1);
  EXPECT_NEAR(gc->GetRect().height, 472, 1);
}

}  // namespace
