// Received annotation and pointer PDUs: marks added and deleted (one undo
// entry each), pages cleared, one pointer per user and page, and an object
// of an unknown type refused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

namespace {

// Delivers annotation and pointer PDUs as replayed data and checks the document's layers, its undo
// stack and the notices sent to its views. Helpers write the PDU and, where one is carried, the
// object's record behind it in the same archive. A logging view attached to the document collects
// the notice codes in order, which lets a test prove that a PDU did nothing. Most tests first add
// a mark, because a layer appears on a page only once something has been put there.
typedef std::vector<unsigned char> B;
constexpr unsigned long kDoc = 7;
constexpr unsigned long kReplay = 0xFFFFFFFF;

// Notes the codes the document tells its views, and the priority of each
// added object's record.
class NotifyLog : public CPDView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    codes.push_back(code);
    // For this code the parameter is the address of a creation record passed as an integer. Only
    // the priority is copied out, so the log holds no pointer after the call. A zero parameter is
    // logged as a code without a priority.
    if (code == 10010 && param != 0) {
      priorities.push_back(
          reinterpret_cast<const CDvRemoteView::tagNS_OBJCREATE*>(param)->nPriority);
    }
    return 0;
  }
  std::vector<unsigned long> codes;
  std::vector<int> priorities;
};

B Bytes(CPDMemArchive& ar) { return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

// An annotation PDU; with an object, its record behind it.
B Annotation(unsigned char action, unsigned long page, unsigned long id, unsigned long node,
             CPDIDObject* object = nullptr) {
  CPDAnnotationPDU pdu;
  pdu.SetAction(action);
  pdu.SetPageID(page).SetDocumentID(kDoc).SetAnnotationID(id).SetNodeID(node);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  // The record goes straight behind the PDU with nothing in between, so the reader must continue
  // exactly where the PDU ended.
  if (object != nullptr) {
    EXPECT_TRUE(object->SerializeToArchive(ar, 1));
  }
  return Bytes(ar);
}

B Pointer(CPDDocument& doc, unsigned char action, unsigned long page, unsigned long id,
          unsigned long node) {
  CPDPointerPDU pdu;
  pdu.SetAction(action);
  // A pointer PDU has the page in its general parameter, unlike an annotation PDU, which has a
  // page field.
  pdu.SetPointerID(id).SetDocumentID(kDoc).SetNodeID(node).SetParam(page);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  // Only action 1 places a pointer and carries an object; the other actions used here name their
  // target by the PDU's fields alone.
  if (action == 1) {
    CPDPointer pointer;
    pointer.SetPDDocument(&doc);
    pointer.SetObjectID(id);
    pointer.SetNodeID(node);
    EXPECT_TRUE(pointer.SerializeToArchive(ar, 1));
  }
  return Bytes(ar);
}

class DvReceiveAnnotTest : public DvViewTest {
 protected:
  // Kinds are registered once for the suite, ahead of the first delivery that has to create an
  // object from its record.
  static void SetUpTestSuite() { PDAnnotRegisterKinds(); }
  void SetUp() override {
    DvViewTest::SetUp();
    CDvSessionCtrlContext::ResetForTesting();
    // The counters belong to the class, not to a page, so they would carry over from one test to
    // the next.
    CPDAnnotationPage::ResetCountersForTesting();
    doc.SetDocID(kDoc);
    doc.SetPageCount(3);
    doc.AddView(&log);
    app.AddDocument(&doc);
  }
  void TearDown() override {
    doc.RemoveView(&log);
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
    CDvSessionCtrlContext::ResetForTesting();
  }
  int Deliver(const B& bytes, short priority = 2) {
    // Copied because the view takes writable bytes. The sender is the replay number for all tests
    // here; only the priority varies.
    B copy = bytes;
    return view->DataIndication(priority, copy.data(), static_cast<unsigned long>(copy.size()),
                                kReplay);
  }
  int Undo() { return doc.GetUndoStack().GetCount(); }

  PDTempFolderScope tmp;
  NotifyLog log;
  CPDDocument doc;
};

// The line is given no node of its own, yet it is found under node 9, which only the PDU names.
// Looking a mark up takes both its ID and its node.
TEST_F(DvReceiveAnnotTest, AnAddedAndADeletedMarkLeaveOneUndoEntryEach) {
  CPDAnnotLine line;
  line.SetPDDocument(&doc);
  line.SetObjectID(0x80040001);
  ASSERT_EQ(doc.GetAnnotationPage(2), nullptr);
  ASSERT_EQ(Deliver(Annotation(1, 2, 0x80040001, 9, &line), 3), 0);
  CPDAnnotationPage* layer = doc.GetAnnotationPage(2);
  ASSERT_NE(layer, nullptr);
  CPDIDObject* added = layer->GetAnnotationObjectByID(0x80040001, 9);
  ASSERT_NE(added, nullptr);  // owned by the PDU's node
  EXPECT_EQ(Undo(), 1);
  EXPECT_TRUE(doc.IsModified());
  // The priority given to Deliver travels through to the views' creation record.
  EXPECT_EQ(log.priorities, std::vector<int>{3});

  ASSERT_EQ(Deliver(Annotation(2, 2, 0x80040001, 9)), 0);
  EXPECT_EQ(layer->GetAnnotationObjectByID(0x80040001, 9), nullptr);
  // Deleting pushes its own entry and doesn't take back the one from adding, hence 2 and not 0.
  EXPECT_EQ(Undo(), 2);
  EXPECT_EQ(log.codes, (std::vector<unsigned long>{10010, 10012}));
  // A mark that is not there: nothing more.
  ASSERT_EQ(Deliver(Annotation(2, 2, 0x80040001, 9)), 0);
  // Deleting a missing mark returns 0 like a successful deletion, so the undo count is what tells
  // them apart.
  EXPECT_EQ(Undo(), 2);
}

// Cut to 16 bits, 0x10002 becomes 2, a page that exists and has a layer. Both PDUs are therefore
// aimed where a shortened number would do visible harm.
TEST_F(DvReceiveAnnotTest, APageNumberPast16BitsNamesNoPageToAddToOrDeleteFrom) {
  CPDAnnotLine line;
  line.SetPDDocument(&doc);
  line.SetObjectID(0x80040002);
  ASSERT_EQ(Deliver(Annotation(1, 2, 0x80040002, 9, &line)), 0);
  ASSERT_EQ(Undo(), 1);
  CPDAnnotationPage* layer = doc.GetAnnotationPage(2);
  ASSERT_NE(layer, nullptr);
  // Forgets the notice of the first addition, so the log must still be empty at the end.
  log.codes.clear();
  // 0x10002 is not page 2, for an addition as for a deletion.
  CPDAnnotRect rect;
  rect.SetPDDocument(&doc);
  rect.SetObjectID(0x80040003);
  ASSERT_EQ(Deliver(Annotation(1, 0x10002, 0x80040003, 9, &rect)), 0);
  ASSERT_EQ(Deliver(Annotation(2, 0x10002, 0x80040002, 9)), 0);
  EXPECT_EQ(layer->GetAnnotationObjectByID(0x80040003, 9), nullptr);
  // The deletion named this very mark, so it survives only if the full page number was compared.
  EXPECT_NE(layer->GetAnnotationObjectByID(0x80040002, 9), nullptr);
  EXPECT_EQ(Undo(), 1);
  EXPECT_TRUE(log.codes.empty());
}

// A pointer's record is placed where a mark is expected. The result is -1, with no layer, undo
// entry or notice left behind, though the document does count as modified.
TEST_F(DvReceiveAnnotTest, AnObjectOfAnUnknownTypeIsRefusedWithTheLockReleased) {
  CPDPointer notAMark;
  notAMark.SetPDDocument(&doc);
  notAMark.SetObjectID(5);
  notAMark.SetNodeID(9);
  EXPECT_EQ(Deliver(Annotation(1, 1, 5, 9, &notAMark)), -1);
  EXPECT_EQ(view->GetOutputLockCount(), 0);
  EXPECT_EQ(doc.GetAnnotationPage(1), nullptr);
  EXPECT_EQ(Undo(), 0);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(log.codes.empty());
}

TEST_F(DvReceiveAnnotTest, AUserHasOnePointerPerPage) {
  ASSERT_EQ(Deliver(Pointer(doc, 1, 1, 0x80040010, 9), 0), 0);
  ASSERT_EQ(Deliver(Pointer(doc, 1, 1, 0x80040011, 9), 0), 0);
  CPDAnnotationPage* layer = doc.GetAnnotationPage(1);
  ASSERT_NE(layer, nullptr);
  // The second pointer of user 9 has a different ID and still replaces the first, so the user's
  // node decides and not the ID.
  EXPECT_EQ(layer->GetPointerObjectCount(), 1);
  EXPECT_NE(layer->GetPointerObjectByID(0x80040011, 9), nullptr);
  // Another user's goes beside it.
  ASSERT_EQ(Deliver(Pointer(doc, 1, 1, 0x80040012, 10), 0), 0);
  EXPECT_EQ(layer->GetPointerObjectCount(), 2);
  EXPECT_EQ(log.priorities, (std::vector<int>{0, 0, 0}));  // replayed data
  EXPECT_EQ(Undo(), 0);                                    // pointers are not undone
  ASSERT_EQ(Deliver(Pointer(doc, 3, 1, 0x80040012, 10)), 0);
  EXPECT_EQ(layer->GetPointerObjectCount(), 1);
  // Action 4 names page 0 and no pointer, yet the one left on page 1 goes too.
  ASSERT_EQ(Deliver(Pointer(doc, 4, 0, 0, 0)), 0);
  EXPECT_EQ(layer->GetPointerObjectCount(), 0);
  // Three placements, one removal and one clearing. The pointer that was replaced gets no removal
  // notice of its own.
  EXPECT_EQ(log.codes, (std::vector<unsigned long>{10010, 10010, 10010, 10012, 10042}));
}

TEST_F(DvReceiveAnnotTest, ClearingAPageWithoutLayerStillTellsTheViewsAndEmptiesUndo) {
  CPDAnnotLine line;
  line.SetPDDocument(&doc);
  line.SetObjectID(0x80040001);
  ASSERT_EQ(Deliver(Annotation(1, 0, 0x80040001, 9, &line)), 0);
  // Gives the clearing below an undo entry to drop. It belongs to page 0 while page 2 is cleared,
  // so the whole stack is emptied, not just one page's entries.
  ASSERT_EQ(Undo(), 1);
  ASSERT_EQ(Deliver(Annotation(3, 2, 0, 0)), 0);
  EXPECT_EQ(doc.GetAnnotationPage(2), nullptr);
  EXPECT_EQ(log.codes.back(), 10008u);
  EXPECT_EQ(Undo(), 0);
  // A whole layer for a page without one is left unread.
  ASSERT_EQ(Deliver(Annotation(6, 2, 0, 0)), 0);
  EXPECT_EQ(doc.GetAnnotationPage(2), nullptr);
}

}  // namespace
