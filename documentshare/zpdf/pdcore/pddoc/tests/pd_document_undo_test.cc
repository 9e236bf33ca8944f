// Undo and redo of annotations and rotations, drawing clears, the
// document's commands and whether the current page can be left.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document_undo.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"

namespace {

using pdtest::Bytes;
using pdtest::Hex;

// Serves both as the node id on local annotations and as the session's user id; the match between
// the two is what makes an annotation "mine".
constexpr unsigned long kMe = 7;

// Records the notification codes it receives, in order.
class PageView : public WbViewLog {
 public:
  int OnDocNotify(unsigned long code, unsigned long) override {
    codes.push_back(code);
    return 0;
  }
  std::vector<unsigned long> codes;
};

// Gives each test a three-page document standing on page 0, with an annotation page for page 0
// only and two views: one logs notification codes, the other plays the session. Table-driven tests
// also call SetUp() by hand for each case, so it has to work when a document from the previous
// round still exists.
class PDDocumentUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvSessionCtrlContext::ResetForTesting();
    PDAnnotRegisterKinds();
    remote.SetNodeID(kMe);
    remote.SetUserId(kMe);
    // Restarts the numbering, so the first annotation a test adds gets id 1; the redo table below
    // looks its annotation up by that id.
    CPDAnnotationPage::ResetCountersForTesting();
    // Tables of cases start over with a new document.
    view.RemoveDoc(view.GetMasterDoc());
    remote.RemoveDoc(remote.GetMasterDoc());
    // The assignment destroys the previous round's document, and the views outlive it as fixture
    // members. That is why they are detached from it just above.
    doc = std::make_unique<CPDDocument>();
    doc->SetPageCount(3);
    doc->AddView(&view);
    doc->AddView(&remote);
    doc->AddAnnotationPage(new CPDAnnotationPage(doc.get(), 0));
    doc->SetCurrentPagePos(0);
  }
  void TearDown() override {
    // The document goes first, while the object factory and the session context are still set up.
    // Left to the member destructors it would be destroyed only after these resets.
    doc.reset();
    // The allocator is static, so one installed by a test would otherwise carry over into the
    // tests that follow.
    CPDDocument::SetStackItemAllocatorForTesting(nullptr);
    CPDObjectFactory::ResetForTesting();
    CDvSessionCtrlContext::ResetForTesting();
  }

  // Leaves the object id unset, so that adding the line gives it a number. The tag is stored in
  // the record's kind and lets a test recognise a line after it has been through a stack.
  static CPDAnnotLine* Line(unsigned long node, unsigned char tag = 0) {
    auto* line = new CPDAnnotLine();
    line->SetNodeID(node);
    line->SetPDAnnotLineStru(tagPDAnnotLine{.kind = tag});
    return line;
  }
  CPDAnnotationPage& Annotations() { return *doc->GetAnnotationPage(0); }
  // The current page object, numbered page.
  CPDWbPage& ShowPage(unsigned short page) {
    auto* p = new CPDWbPage(doc.get());
    p->SetPageNo(page);
    // The document holds the page object and the page position separately. SetUp() sets the
    // position alone, so tests that need page data, such as a rotation, have to come through here.
    doc->SetCurrentPage(p);
    doc->SetCurrentPagePos(page);
    return *p;
  }

  PDTempFolderScope tmp;
  PageView view;
  RemoteViewLog remote;
  std::unique_ptr<CPDDocument> doc;
};

TEST_F(PDDocumentUndoTest, AnEntryHoldsTheNodeIdThenTheCurrentFormRecord) {
  CPDAnnotLine line;
  line.SetNodeID(0x1234);
  line.SetObjectID(0x5A);
  line.SetPDAnnotLineStru(tagPDAnnotLine{.kind = 0xAB, .x1 = 0xCD});
  ASSERT_EQ(doc->PushToUndoStack(PDObjActionAdded, 2, &line), 1);
  tagPDObjStackItem* entry = doc->GetUndoStack().ReadAt(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->action, PDObjActionAdded);
  EXPECT_EQ(entry->page, 2);
  // The archive is left rewound, since popping reads from the current position.
  EXPECT_EQ(entry->archive.Tell(), 0);
  // node id 0x1234; header size 5, flags 00 (1-byte size and id), type 64,
  // size 23, id 0x5A; the line's 14-byte core and its node id.
  const Bytes expected =
      Hex("34120000 05 00 40 17 5A  AB CD00 0000 0000 0000 0000 000000  34120000");
  // The record's size byte 0x17 is 23: 5 for the header, 14 for the core and 4 for the trailing
  // node id. The leading node id is not counted, so the entry takes 27 bytes. Numbers are stored
  // low byte first, as in x1 = CD 00.
  EXPECT_EQ(pdtest::Contents(entry->archive), expected);

  // The same bytes, written by hand, pop as the line they describe.
  doc->ClearUndoStack();
  tagPDObjStackItem* hand = CPDDocument::NewStackItem();
  hand->action = PDObjActionRemoved;
  hand->page = 1;
  hand->archive.Write(expected.data(), static_cast<unsigned long>(expected.size()));
  // A hand-made entry has to be rewound like a pushed one, or the pop would start reading behind
  // its last byte.
  hand->archive.Seek(CPDArchive::PDSeekBegin, 0);
  doc->GetUndoStack().Push(hand);
  tagPDObjAction action{};
  int page = -1;
  std::unique_ptr<CPDIDObject> object;
  ASSERT_TRUE(doc->PopFromUndoStack(action, page, object));
  EXPECT_EQ(action, PDObjActionRemoved);
  EXPECT_EQ(page, 1);
  auto* back = dynamic_cast<CPDAnnotLine*>(object.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetObjectID(), 0x5Au);
  EXPECT_EQ(back->GetNodeID(), 0x1234u);
  EXPECT_EQ(back->GetRecord().kind, 0xAB);
  EXPECT_EQ(back->GetRecord().x1, 0xCD);
  // The stack held one entry; popping from an empty one reports false.
  EXPECT_FALSE(doc->PopFromUndoStack(action, page, object));
}

TEST_F(PDDocumentUndoTest, ElevenAdditionsLeaveTheNewestTenToUndo) {
  std::vector<unsigned long> ids;
  for (int i = 0; i < 11; ++i) ids.push_back(doc->AddAnnotationObject(Line(kMe, static_cast<unsigned char>(i))));
  EXPECT_EQ(doc->GetUndoStack().GetCount(), 10);
  // The stack keeps ten entries, so the eleventh addition pushed out the oldest one. Ten undos
  // therefore take back additions 2 to 11, and the line with ids[0] can no longer be undone.
  for (int i = 0; i < 10; ++i) doc->Undo();
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_EQ(doc->GetRedoStack().GetCount(), 10);
  // Only the first addition is left on the page.
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 1);
  EXPECT_NE(Annotations().GetAnnotationObjectByID(ids[0], kMe), nullptr);
}

TEST_F(PDDocumentUndoTest, AFailedEleventhPushKeepsTheTenEntries) {
  for (int i = 0; i < 10; ++i) doc->AddAnnotationObject(Line(kMe, static_cast<unsigned char>(i)));
  std::vector<Bytes> before;
  for (int i = 0; i < 10; ++i) before.push_back(pdtest::Contents(doc->GetUndoStack().ReadAt(i)->archive));
  // Makes the allocation of a stack entry fail. A full stack gives up its oldest entry for a new
  // one, so the new entry has to exist before the old one is dropped; the other way round, nine
  // would remain here.
  CPDDocument::SetStackItemAllocatorForTesting([]() -> tagPDObjStackItem* { return nullptr; });
  CPDAnnotLine eleventh;
  eleventh.SetNodeID(kMe);
  EXPECT_EQ(doc->PushToUndoStack(PDObjActionAdded, 0, &eleventh), 0);
  ASSERT_EQ(doc->GetUndoStack().GetCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pdtest::Contents(doc->GetUndoStack().ReadAt(i)->archive), before[i]) << i;
}

TEST_F(PDDocumentUndoTest, AMarkWithoutACurrentPageIsRefusedAndNothingIsPushed) {
  doc->SetCurrentPagePos(-1);
  // An id of 0 means the annotation was refused; accepted ones get a nonzero id.
  EXPECT_EQ(doc->AddAnnotationObject(Line(kMe, 4)), 0u);
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 0);
}

TEST_F(PDDocumentUndoTest, UndoThenRedoRestoresTheSameAnnotation) {
  const unsigned long id = doc->AddAnnotationObject(Line(kMe, 9));
  ASSERT_NE(id, 0u);
  doc->Undo();
  EXPECT_EQ(Annotations().GetAnnotationObjectByID(id, kMe), nullptr);
  EXPECT_EQ(view.GetDeleteCount(), 1);
  ASSERT_TRUE(doc->CanRedo());
  doc->Redo();
  auto* back = dynamic_cast<CPDAnnotLine*>(Annotations().GetAnnotationObjectByID(id, kMe));
  ASSERT_NE(back, nullptr);
  // The kind shows that the content came back out of the stack entry, not merely an object with
  // the right id.
  EXPECT_EQ(back->GetRecord().kind, 9);
  EXPECT_FALSE(doc->CanRedo());
  ASSERT_EQ(doc->GetUndoStack().GetCount(), 1);
  // Redo puts the addition back on the undo stack under its original action, so another undo would
  // remove the line again.
  EXPECT_EQ(doc->GetUndoStack().ReadAt(0)->action, PDObjActionAdded);
}

TEST_F(PDDocumentUndoTest, RedoIsEmptiedByANewActionNotByUndo) {
  // The actions are captureless functions that receive the document, because SetUp() replaces it
  // for each case.
  struct Case {
    const char* name;
    void (*act)(CPDDocument&);
  };
  const Case cases[] = {
      {"addition", [](CPDDocument& d) { d.AddAnnotationObject(Line(kMe, 2)); }},
      {"erasure",
       [](CPDDocument& d) {
         CPDAnnotationPage* a = d.GetAnnotationPage(0);
         d.HandleDeleteObject(0, a->GetAnnotationObjectByID(1, kMe));
       }},
      {"clearing my annotations", [](CPDDocument& d) { d.ClearMyDrawing(0); }},
      {"rotation", [](CPDDocument& d) { d.PushPageRotationToUndoStack(0, 90); }},
  };
  for (const Case& c : cases) {
    SetUp();
    doc->AddAnnotationObject(Line(kMe, 1));  // id 1
    doc->AddAnnotationObject(Line(kMe, 3));
    doc->Undo();
    doc->Undo();
    // Entries to undo and redo go from 2 and 0, through 0 and 2 after both undos, to 1 and 1 here.
    // Both stacks are filled, so an action that emptied the wrong one would show.
    doc->Redo();  // the first is back; one entry left to redo
    ASSERT_TRUE(doc->CanRedo()) << c.name;
    ASSERT_NE(Annotations().GetAnnotationObjectByID(1, kMe), nullptr) << c.name;
    c.act(*doc);
    EXPECT_FALSE(doc->CanRedo()) << c.name;
    EXPECT_TRUE(doc->CanUndo()) << c.name;
  }
}

TEST_F(PDDocumentUndoTest, PointersNeverEnterTheStacksNorMarkTheDocumentModified) {
  auto* pointer = new CPDPointer();
  pointer->SetNodeID(kMe);
  const unsigned long id = doc->AddAnnotationObject(pointer);
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(doc->CanUndo());
  // Resets whatever adding the pointer did to the flag, so the check below speaks for the deletion
  // alone.
  doc->SetModifiedFlag(0);
  CPDIDObject* held = Annotations().GetPointerObjectByID(id, kMe);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(doc->HandleDeleteObject(0, held));
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_EQ(doc->IsModified(), false);
  EXPECT_EQ(Annotations().GetPointerObjectCount(), 0);
}

TEST_F(PDDocumentUndoTest, UndoingARotationRestoresItAndRedoCarriesTheLaterOne) {
  CPDWbPage& page = ShowPage(1);
  page.GetPDPageHeader()->SetDocumentRotationDegree(90);
  doc->SetPresenter(1);
  // The entry takes the degree in force before the change. Pushing after the change to 180 would
  // leave undo nothing to return to.
  doc->PushPageRotationToUndoStack(1, 90);
  doc->SetPageRotationDegreeByPageID(1, 180);
  ASSERT_EQ(doc->GetPageRotationDegreeByPageID(1), 180);
  doc->Undo();
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(1), 90);
  ASSERT_EQ(remote.GetRotations().size(), 1u);
  // The session is told the document, the page, the restored degree and the degree it replaces.
  // That replaced 180 is also what redo brings back.
  EXPECT_EQ(remote.GetRotations()[0], (std::vector<unsigned long>{doc->GetDocID(), 1, 90, 180}));
  ASSERT_EQ(doc->GetRedoStack().GetCount(), 1);
  doc->Redo();
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(1), 180);
  EXPECT_EQ(doc->GetUndoStack().GetCount(), 1);
}

TEST_F(PDDocumentUndoTest, RotationOfAPageBeyondTheLastIsUnknown) {
  // Pages run from 0 to 2, so 3 is the first one out of range. The second value would become -1 if
  // narrowed to a signed int and could slip past a plain "less than 3" test.
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(3), 0xFFFF);
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(0xFFFFFFFFul), 0xFFFF);
  ShowPage(2).GetPDPageHeader()->SetDocumentRotationDegree(270);
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(2), 270);
  // Another page without a stored record.
  EXPECT_EQ(doc->GetPageRotationDegreeByPageID(1), 0xFFFF);
}

TEST_F(PDDocumentUndoTest, ClearsEmptyBothStacksAndTellTheViews) {
  struct Case {
    const char* name;
    void (*clear)(CPDDocument&);
    unsigned long code;
  };
  const Case cases[] = {
      {"one page", [](CPDDocument& d) { d.ClearDrawing(0); }, 10008},
      {"all pages", [](CPDDocument& d) { d.ClearAllDrawing(); }, 10009},
      {"all pointers", [](CPDDocument& d) { d.ClearAllPointers(); }, 10042},
      {"pointer command", [](CPDDocument& d) { d.HandleCommand(10142, 0); }, 10042},
  };
  for (const Case& c : cases) {
    SetUp();
    doc->AddAnnotationObject(Line(kMe, 1));
    doc->AddAnnotationObject(Line(kMe, 2));
    doc->Undo();
    ASSERT_TRUE(doc->CanUndo() && doc->CanRedo());
    // Drops the codes from the setup steps; the comparison below then demands exactly one
    // notification from the clear itself.
    view.codes.clear();
    c.clear(*doc);
    EXPECT_FALSE(doc->CanUndo()) << c.name;
    EXPECT_FALSE(doc->CanRedo()) << c.name;
    EXPECT_EQ(view.codes, std::vector<unsigned long>{c.code}) << c.name;
  }
  // Clearing drawings removes the annotations; clearing pointers keeps them.
  SetUp();
  doc->AddAnnotationObject(Line(kMe, 1));
  // Pointers never enter the stacks, yet clearing them empties both stacks while the annotations
  // stay, so this line can no longer be undone.
  doc->ClearAllPointers();
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 1);
  doc->ClearDrawing(0);
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 0);
}

TEST_F(PDDocumentUndoTest, ClearingMyDrawingMakesEachOfMineUndoable) {
  doc->AddAnnotationObject(Line(kMe, 1));
  CPDAnnotLine* theirs = Line(99, 2);  // someone else's, numbered by them
  theirs->SetObjectID(77);
  // Goes straight to the annotation page, past the document. The line arrives numbered and keeps
  // its 77.
  ASSERT_EQ(Annotations().AddAnnotationObject(theirs), 77u);
  doc->ClearUndoStack();
  doc->ClearMyDrawing(0);
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 1);
  ASSERT_EQ(doc->GetUndoStack().GetCount(), 1);
  // Command 10311 undoes and 10312 redoes: the count goes from 1 to 2 and back to 1, and the other
  // user's line stays throughout.
  doc->HandleCommand(10311, 0);
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 2);
  doc->HandleCommand(10312, 0);
  EXPECT_EQ(Annotations().GetAnnotationObjectCount(), 1);
}

TEST_F(PDDocumentUndoTest, PlaybackClearsAPageWithoutTellingTheSession) {
  doc->AddAnnotationObject(Line(kMe, 1));
  struct SessionLog : RemoteViewLog {
    int OnDocNotify(unsigned long code, unsigned long) override {
      codes.push_back(code);
      return 0;
    }
    std::vector<unsigned long> codes;
  } session;
  // The fixture's session view does not log codes, so one that does takes its place.
  doc->RemoveView(&remote);
  doc->AddView(&session);
  view.codes.clear();
  EXPECT_TRUE(doc->ClearAllAnnotations(0));
  EXPECT_EQ(view.codes, std::vector<unsigned long>{10008});
  EXPECT_TRUE(session.codes.empty());
  // Nothing held: no notification.
  EXPECT_TRUE(doc->ClearAllAnnotations(0));
  EXPECT_EQ(view.codes.size(), 1u);
  // Page 0 has an annotation page and succeeds even when it is empty; page 2 has none, which is a
  // failure.
  EXPECT_FALSE(doc->ClearAllAnnotations(2));
  // The view is local to this test while the document lives until TearDown(), so it must be
  // detached here.
  doc->RemoveView(&session);
}

TEST_F(PDDocumentUndoTest, CanSwitchPageTable) {
  struct Case {
    const char* name;
    int appType;
    long current;
    bool forward, backward;
  };
  // Pages [shown, hidden, shown]; a document view ignores the status.
  const Case cases[] = {
      {"presentation first", 1, 0, true, false},
      {"presentation last", 1, 2, false, true},
      {"view first", 2, 0, true, false},
      {"view middle", 2, 1, true, true},
      {"view last", 2, 2, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    doc->OnSetAppType(c.appType);
    doc->ClearAllSlideStatus();
    // Hides page 1. In a presentation, moving on from page 0 is still possible because page 2 is
    // shown, whereas nothing lies before page 0 or behind page 2.
    for (long i = 0; i < 3; ++i) doc->SetDestSlideStatus(i, i == 1 ? 0 : 1);
    ShowPage(static_cast<unsigned short>(c.current));
    EXPECT_EQ(doc->CanSwitchPage(1), c.forward) << c.name;
    EXPECT_EQ(doc->CanSwitchPage(0), c.backward) << c.name;
  }
  // A presentation without a page object can go nowhere.
  SetUp();
  doc->OnSetAppType(1);
  EXPECT_FALSE(doc->CanSwitchPage(1));
}

TEST_F(PDDocumentUndoTest, InformationPageAndItsTextItems) {
  CPDWbPage* first = doc->NewInfoPage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPageNo(), 0xFFFF);
  EXPECT_EQ(doc->GetInfoPage(), first);
  CPDWbPage* second = doc->NewInfoPage();
  EXPECT_EQ(doc->GetInfoPage(), second);
  EXPECT_FALSE(doc->AddInfoTextItem(nullptr));
  doc->AddInfoTextItem(new tagPDInfoTextItem{3, L"Host"});
  doc->AddInfoTextItem(new tagPDInfoTextItem{1, L"Topic"});
  doc->AddInfoTextItem(new tagPDInfoTextItem{3, L"Later"});
  EXPECT_EQ(doc->GetInfoTextItemCount(), 3);
  // Lookup by position and lookup by index differ. The items carry the indexes 3, 1, 3 in the
  // order added: position 1 is "Topic", and index 3 finds the first match, "Host", not "Later".
  EXPECT_EQ(doc->GetInfoTextItemAt(1)->strText, L"Topic");
  EXPECT_EQ(doc->GetInfoTextItemAt(3), nullptr);
  EXPECT_EQ(doc->GetInfoTextItemByIndex(3)->strText, L"Host");
  EXPECT_EQ(doc->GetInfoTextItemByIndex(2), nullptr);
}

TEST_F(PDDocumentUndoTest, SessionControlAndTheLocalPointer) {
  view.codes.clear();
  doc->UpdateSessionCtrlInfo();
  doc->HandleUpdateSessionCtrlInfo();
  EXPECT_EQ(view.codes, (std::vector<unsigned long>{10022, 10022}));
  remote.SetUserId(kMe);
  doc->AddAnnotationPage(new CPDAnnotationPage(doc.get(), 1));
  // Both pointers go on page 1 while page 0 is current, so the deletion has to reach beyond the
  // current page. It picks by the session's user id: pointer 7 goes and pointer 99 stays.
  for (unsigned long node : {99ul, kMe}) {
    auto* p = new CPDPointer();
    p->SetNodeID(node);
    if (node != kMe) p->SetObjectID(1);  // a remote pointer comes numbered
    ASSERT_NE(doc->GetAnnotationPage(1)->AddPointerObject(p), 0u);
  }
  doc->DeleteLocalPointer();
  EXPECT_EQ(doc->GetAnnotationPage(1)->GetPointerObjectCount(), 1);
  EXPECT_NE(doc->GetAnnotationPage(1)->GetPointerObjectByID(1, 99), nullptr);
}

TEST_F(PDDocumentUndoTest, ViewsTypeAndInterfaces) {
  EXPECT_EQ(doc->GetCurrentView(), &view);
  EXPECT_EQ(doc->GetCurrentViewWnd(), &view);
  EXPECT_EQ(doc->GetUserId(), kMe);  // the session's
  EXPECT_EQ(doc->HandleSetAppType(3), 0);
  EXPECT_TRUE(doc->IsWhiteBoard());
  void* out = nullptr;
  for (unsigned long kind : {1ul, 2ul}) {
    out = nullptr;
    EXPECT_TRUE(doc->QueryNodeInterface(kind, &out));
    // The result travels through a void pointer, so it has to be the address of the document
    // object itself for both kinds.
    EXPECT_EQ(out, doc.get());
  }
  EXPECT_FALSE(doc->QueryNodeInterface(3, &out));
  EXPECT_FALSE(doc->QueryNodeInterface(1, nullptr));
  EXPECT_EQ(doc->HandleCommand(10313, 0), 1);
  EXPECT_EQ(doc->HandleCommand(10999, 0), 0);
}

TEST_F(PDDocumentUndoTest, AOneByOneFrameIsAnEmbeddedObjectPage) {
  tagPDPageOffsetItem* item = doc->AddPageOffsetItem(0);
  // The extent decides, not the place: 11 - 10 and 21 - 20 are both 1.
  item->rcFrame = tagUPDRect16{10, 20, 11, 21};
  EXPECT_TRUE(doc->IsCurrentPageIsHMFObjectPage());
  item->rcFrame = tagUPDRect16{0, 0, 12240, 15840};
  EXPECT_FALSE(doc->IsCurrentPageIsHMFObjectPage());
  doc->SetCurrentPagePos(1);  // no item
  EXPECT_FALSE(doc->IsCurrentPageIsHMFObjectPage());
}

}  // namespace
