// Every received family over every prefix of a well-formed PDU, from every
// kind of sender, with a document open: each cut is applied or refused,
// never read past its end, and the output lock is always released.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

// Feeds DataIndication PDUs cut at each possible length and checks that the result is 0 or -1 and
// that no output lock stays held. Pdus() builds named, complete byte strings, using the fixture's
// document and a separate source document. The test delivers the prefixes of each, from one byte
// up to the whole, once per sender. The document isn't reset in between, so later cuts meet
// whatever earlier ones applied. The setup gives the PDUs real targets: three saved pages, a layer
// on page 1, and a document that is both master and active.
typedef std::vector<unsigned char> B;
constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kPresenter = 200;
constexpr unsigned long kDoc = 7;

// Writes a PDU, then whatever `tail` appends behind it.
B Write(CPDNetworkPDU& pdu, const std::function<void(CPDMemArchive&)>& tail = nullptr) {
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  // An empty function tests false, so PDUs without trailing data leave out the argument.
  if (tail) tail(ar);
  return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

class DvReceiveCutTest : public DvViewTest {
 protected:
  static void SetUpTestSuite() { PDAnnotRegisterKinds(); }
  void SetUp() override {
    DvViewTest::SetUp();
    CDvSessionCtrlContext::ResetForTesting();
    // Class-wide counters are reset here, before the layer below is created.
    CPDAnnotationPage::ResetCountersForTesting();
    view->GetArmContext()->SetSessionHandle(kSession);
    Connect();
    // Puts two senders in the session with different values, 1 and 2, so that the test can send as
    // either of them.
    dvtest::Entry joins(kSession, dvtest::Records({{kServer, 1}, {kPresenter, 2}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &joins.roster);
    doc.SetDocID(kDoc);
    for (int i = 0; i < 3; ++i) {
      CPDWbPage* page = doc.NewPage();
      // The flag is set before SaveImportingPage, and each save has to succeed or the test stops
      // here: the PDUs below count on pages 0 to 2.
      page->SetModifiedFlag(1);
      ASSERT_TRUE(doc.SaveImportingPage());
    }
    // Pdus() uses the layer of page 1 without checking for null, so it must exist before that is
    // called.
    doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 1));
    app.AddDocument(&doc);
    view->SetMasterDoc(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
  }
  void TearDown() override {
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
    // The active document is kept in the class, not in the fixture. Resetting it stops the next
    // test from finding a pointer to this test's document.
    CDvApp::Reset();
    CDvSessionCtrlContext::ResetForTesting();
  }
  // One well-formed PDU of every routed family, trailing data included.
  std::vector<std::pair<std::string, B>> Pdus() {
    std::vector<std::pair<std::string, B>> pdus;
    // Only lends its header and serves as context for page headers, so writing those doesn't
    // involve the document under test.
    CPDDocument source;
    CPDDocumentPDU created;
    created.SetAction(1);
    // An ID other than kDoc, so that the complete PDU asks for another document and not for the
    // one already open.
    created.SetDocumentID(0x30000).SetParam(1ul << 30);
    pdus.emplace_back("new document", Write(created, [&](CPDMemArchive& ar) {
                        source.GetPDDocumentHeader()->SerializeToArchive(ar, source, 1);
                        // The name's length goes in front of its bytes here. The cast fixes the
                        // width at 32 bits, because the stream operator writes according to the
                        // operand's type.
                        ar << static_cast<uint32_t>(4);
                        ar.Write(reinterpret_cast<const unsigned char*>("Deck"), 4);
                      }));
    CPDDocumentPDU renamed;
    renamed.SetAction(4);
    // A rename has no length in front of the text: the parameter 5 is the length of "Intro", and
    // the two must agree for the PDU to be well formed.
    renamed.SetDocumentID(kDoc).SetParam(5);
    pdus.emplace_back("rename", Write(renamed, [](CPDMemArchive& ar) {
                        ar.Write(reinterpret_cast<const unsigned char*>("Intro"), 5);
                      }));
    for (unsigned char action : {1, 2}) {
      CPDPagePDU page;
      page.SetAction(action);
      // With pages 0 to 2 saved, number 3 is the next free position, which is what an append
      // needs.
      page.SetPageID(3).SetDocumentID(kDoc);
      pdus.emplace_back("append " + std::to_string(action), Write(page, [&](CPDMemArchive& ar) {
                          CPDWbPageHeader header;
                          header.SetPageNo(3);
                          header.SerializeToArchive(ar, source, 1);
                          ar << static_cast<uint32_t>(2);
                          ar.Write(reinterpret_cast<const unsigned char*>("P4"), 2);
                          // Only action 1 ends with one more 32-bit value; action 2 stops after
                          // the page name.
                          if (action == 1) ar << static_cast<uint32_t>(0x700);
                        }));
    }
    CPDObjectTablePDU tables;
    tables.SetDocumentID(kDoc);
    // Must match the number of pairs written behind the PDU, each a 16-bit number followed by a
    // 32-bit value.
    tables.SetObjectTableNum(2);
    pdus.emplace_back("object tables", Write(tables, [](CPDMemArchive& ar) {
                        ar << static_cast<uint16_t>(1) << static_cast<uint32_t>(0x11)
                           << static_cast<uint16_t>(2) << static_cast<uint32_t>(0x22);
                      }));
    CPDAnnotLine line;
    line.SetPDDocument(&doc);
    line.SetObjectID(0x80040001);
    CPDAnnotationPDU mark;
    mark.SetAction(1);
    mark.SetPageID(1).SetDocumentID(kDoc).SetAnnotationID(0x80040001).SetNodeID(9);
    pdus.emplace_back("annotation",
                      Write(mark, [&](CPDMemArchive& ar) { line.SerializeToArchive(ar, 1); }));
    CPDAnnotationPDU layer;
    layer.SetAction(6);
    layer.SetPageID(1).SetDocumentID(kDoc);
    pdus.emplace_back("annotation layer", Write(layer, [&](CPDMemArchive& ar) {
                        // Taken from the live document, so these bytes show the layer as it was
                        // before any delivery. The pointers follow the annotations as a second
                        // block.
                        CPDAnnotationPage* page = doc.GetAnnotationPage(1);
                        page->SerializeToArchive(ar, 1);
                        page->SerializePointersToArchive(ar, 1);
                      }));
    CPDPointer pointer;
    pointer.SetPDDocument(&doc);
    pointer.SetObjectID(0x80040002);
    CPDPointerPDU place;
    place.SetAction(1);
    place.SetPointerID(0x80040002).SetDocumentID(kDoc).SetNodeID(9).SetParam(1);
    pdus.emplace_back("pointer",
                      Write(place, [&](CPDMemArchive& ar) { pointer.SerializeToArchive(ar, 1); }));
    // The four actions carry the same trailing values, so that a cut can fall inside or between
    // them whichever action reads them.
    for (unsigned char action : {4, 5, 7, 9}) {
      CPDViewingPDU shown;
      shown.SetAction(action);
      shown.SetPageID(0);
      shown.SetDocumentID(kDoc);
      pdus.emplace_back("view " + std::to_string(action), Write(shown, [](CPDMemArchive& ar) {
                          ar << static_cast<int32_t>(16) << static_cast<int32_t>(32) << 1.5f
                             << static_cast<uint16_t>(90);
                        }));
    }
    // No casts are needed in these braces: the values are constants that fit their fields, which
    // the narrowing rule allows.
    CPDAnimationEventPDU step(tagPDAnimationEventPDU{12, 2, kDoc, 0x44, 3, 3});
    pdus.emplace_back("animation", Write(step));
    CPDSlideStatusPdu status;
    status.SetDocID(kDoc);
    status.SetSlideCount(3);
    status.SetRecordProperty(0x01);
    const unsigned short slides[] = {1, 2};
    // The count is set separately from the list and has to agree with it. Slides 1 and 2 both lie
    // within the three slides announced.
    status.SetRecordCount(2);
    status.SetSlideStatus(slides, 2);
    pdus.emplace_back("slide status", Write(status));
    CPDAdvancePagePDU advance;
    advance.SetAction(1);
    advance.SetDocID(kDoc);
    pdus.emplace_back("advance", Write(advance));
    // Both laser actions get a position, so their full-length forms differ only in the action.
    for (unsigned char action : {1, 3}) {
      CPDLaserPointerPDU laser;
      laser.SetAction(action);
      laser.SetDocumentID(kDoc);
      laser.SetPosition(tagPDPoint{2250, 1500});
      pdus.emplace_back("laser " + std::to_string(action), Write(laser));
    }
    return pdus;
  }

  PDTempFolderScope tmp;
  CPDDocument doc;
};

// Covers each combination of PDU, sender and length. A failure prints the PDU's name and the
// number of bytes kept, which is enough to repeat that delivery.
TEST_F(DvReceiveCutTest, EveryCutOfEveryFamilyIsAppliedOrRefused) {
  doc.SetPresenter(1);
  // Pdus() runs once, before the first delivery, and its result lives as long as the loop. Changes
  // made to the document by the cuts therefore don't alter the bytes still to come.
  for (const auto& [name, bytes] : Pdus()) {
    // The roster holds the first two senders; 0xFFFFFFFF is the number the other tests use for
    // replayed data, and 300 was never put in the roster.
    for (unsigned long sender : {kServer, kPresenter, 0xFFFFFFFFul, 300ul}) {
      // Starts at 1, so an empty buffer isn't tried, and includes the full size, so the complete
      // PDU is delivered last for each sender.
      for (size_t n = 1; n <= bytes.size(); ++n) {
        // A new vector of exactly n bytes, not a shorter length over the full buffer. Reading past
        // the cut would then leave the vector's elements and not quietly find the rest of the PDU.
        B cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        const int result =
            view->DataIndication(2, cut.data(), static_cast<unsigned long>(cut.size()), sender);
        ASSERT_TRUE(result == 0 || result == -1) << name << " " << n;
        // Checked after each delivery and not once at the end, so a lock left held is tied to the
        // cut that caused it, including cuts refused with -1.
        ASSERT_EQ(view->GetOutputLockCount(), 0) << name << " " << n;
      }
    }
  }
  // The document is still there and whole.
  EXPECT_EQ(app.GetDocByDocID(kDoc), &doc);
}

}  // namespace
