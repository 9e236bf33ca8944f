// The recording tool's presenter draws through the viewer's annotation
// tools: each drawing is an object of the current page, on the page view's
// pixel grid, made by this user, and recorded once as the view records it.
#include "tools/qvxrec/doc_presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_base.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace qvxrec {
namespace {

// What the view recorded for one drawing: the payload's event and page,
// and the annotation PDU's object and node ids.
struct Recorded {
  int event = 0;
  unsigned long page = 0;
  unsigned long object = 0;
  unsigned long node = 0;
};

Recorded Read(const DocRecordingEngine::IndexRecord& r) {
  std::vector<uint8_t> bytes = r.bytes;
  CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
  CQVXIndexRecord index;
  EXPECT_TRUE(index.SerializeFrom(ar));
  index.m_oPayLoad.m_oData.SetOwner(1);
  Recorded out{index.m_oPayLoad.m_nEventType, index.m_oPayLoad.m_nPageID};
  CPDMemArchive pduBytes(index.m_oPayLoad.m_oData.GetMem(), index.m_oPayLoad.m_oData.GetSize(), 0);
  // Pointers have a PDU of their own.
  if (index.m_oPayLoad.m_nType == PD_PDU_TYPE_POINTER) {
    CPDPointerPDU pdu;
    if (pdu.SerializeFromArchive(pduBytes)) {
      out.object = pdu.GetPointerID();
      out.node = pdu.GetNodeID();
    }
    return out;
  }
  CPDAnnotationPDU pdu;
  if (pdu.SerializeFromArchive(pduBytes)) {
    out.object = pdu.GetAnnotationID();
    out.node = pdu.GetNodeID();
  }
  return out;
}

class DocPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = PDUTF16String(tmp.Base() + "/two.hmf", 1);
    CPDDocument d;
    d.SetDocID(1);
    for (int i = 0; i < 2; ++i) {
      d.NewPage()->SetModifiedFlag(1);
      ASSERT_TRUE(d.SaveImportingPage());
    }
    ASSERT_TRUE(d.Save(path.c_str(), 0, nullptr));
    presenter = std::make_unique<DocPresenter>();
    std::string error;
    ASSERT_TRUE(presenter->Share(tmp.Base() + "/two.hmf", 0x20001, &error)) << error;
    ASSERT_TRUE(presenter->TurnTo(1, &error)) << error;
  }

  // The one record the last drawing added, and the object it names on
  // the current page.
  CPDIDObject* Drawn(Recorded& recorded, size_t before) {
    const auto& records = presenter->engine().IndexRecords();
    EXPECT_EQ(records.size(), before + 1);
    if (records.size() != before + 1) return nullptr;
    recorded = Read(records.back());
    CPDAnnotationPage* page = presenter->document()->GetAnnotationPage(1);
    if (page == nullptr) return nullptr;
    CPDIDObject* object = page->GetAnnotationObjectByID(recorded.object, recorded.node);
    return object != nullptr ? object : page->GetPointerObjectByID(recorded.object, recorded.node);
  }
  size_t Records() const { return presenter->engine().IndexRecords().size(); }

  PDTempFolderScope tmp;
  std::unique_ptr<DocPresenter> presenter;
};

constexpr DocPresenter::Colour kBlue{0x20, 0x40, 0xD0};

TEST_F(DocPresenterTest, ARectangleIsMadeByTheViewerOnThePixelGrid) {
  const size_t before = Records();
  std::string error;
  ASSERT_TRUE(presenter->DrawRectangle({1000, 1000}, {5000, 4000}, kBlue, 45, &error)) << error;
  Recorded r;
  auto* rect = dynamic_cast<CPDAnnotRect*>(Drawn(r, before));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(r.event, 6);
  EXPECT_EQ(r.page, 1u);
  EXPECT_NE(r.node, 0u) << "the presenter's own mark";
  // 1000 twips lie nearest pixel 67 (1005 twips), 5000 pixel 333, 4000 pixel 267.
  const tagPDAnnotShape& s = rect->GetRecord();
  EXPECT_EQ(s.x1, 1005);
  EXPECT_EQ(s.y1, 1005);
  EXPECT_EQ(s.x2, 4995);
  EXPECT_EQ(s.y2, 4005);
  EXPECT_EQ(s.penWidth, 45);
  EXPECT_EQ(s.blue, 0xD0);
}

TEST_F(DocPresenterTest, StrokesAndTextGoThroughTheirTools) {
  std::string error;
  size_t before = Records();
  ASSERT_TRUE(presenter->DrawStroke(DocPresenter::Stroke::kPen, {{0, 0}, {151, 151}, {300, 7}}, kBlue, 45, &error))
      << error;
  Recorded r;
  auto* pen = dynamic_cast<CPDAnnotFreeHand*>(Drawn(r, before));
  ASSERT_NE(pen, nullptr);
  const PDPointArray points = pen->GetPDAnnotFreeHandData();
  ASSERT_EQ(points.GetCount(), 3);
  EXPECT_EQ(points[1].x, 150);
  EXPECT_EQ(points[1].y, 150);
  EXPECT_EQ(points[2].x, 300);
  EXPECT_EQ(points[2].y, 0);

  before = Records();
  ASSERT_TRUE(presenter->DrawStroke(DocPresenter::Stroke::kHighlighter, {{30, 30}, {600, 30}}, kBlue, 240, &error))
      << error;
  EXPECT_NE(dynamic_cast<CPDAnnotHilight*>(Drawn(r, before)), nullptr);

  before = Records();
  ASSERT_TRUE(presenter->DrawText({1500, 3000}, u"a\nb", kBlue, 360, &error)) << error;
  auto* text = dynamic_cast<CPDAnnotText*>(Drawn(r, before));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetRecord().x, 1500);
  EXPECT_EQ(text->GetRecord().y, 3000);
  EXPECT_EQ(text->GetRecord().height, 360);
  // The text tool's line feed is a carriage return; the terminator counts.
  ASSERT_EQ(text->GetTextLength(), 4u);
  EXPECT_EQ(std::vector<unsigned short>(text->GetText(), text->GetText() + 4),
            (std::vector<unsigned short>{'a', 13, 'b', 0}));
}

TEST_F(DocPresenterTest, APointerTakesTheAskedColourAndReplacesThePresentersLast) {
  std::string error;
  size_t before = Records();
  ASSERT_TRUE(presenter->ShowPointer({750, 750}, kBlue, &error)) << error;
  Recorded first;
  auto* pointer = dynamic_cast<CPDPointer*>(Drawn(first, before));
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->GetRecord().x, 750);
  EXPECT_EQ(pointer->GetRecord().red, 0x20);
  EXPECT_EQ(pointer->GetRecord().green, 0x40);
  EXPECT_EQ(pointer->GetRecord().blue, 0xD0);

  const DocPresenter::Colour green{0, 0x80, 0};
  ASSERT_TRUE(presenter->ShowPointer({1500, 750}, green, &error)) << error;
  CPDAnnotationPage* page = presenter->document()->GetAnnotationPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPointerObjectCount(), 1) << "one pointer a user";
}

TEST_F(DocPresenterTest, NothingIsDrawnBeforeADocumentIsShared) {
  DocPresenter lonely;
  std::string error;
  EXPECT_FALSE(lonely.DrawRectangle({0, 0}, {10, 10}, kBlue, 45, &error));
  EXPECT_EQ(error, "no document is shared yet");
  EXPECT_FALSE(lonely.ShowPointer({0, 0}, kBlue, &error));
  EXPECT_EQ(error, "no document is shared yet");
}

}  // namespace
}  // namespace qvxrec
