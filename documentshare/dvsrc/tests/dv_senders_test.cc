// The document-level senders: which notification sends which PDU to whom,
// what is recorded beside it, and silence under the output lock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/dv_output_lock.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using hmftest::Hex;
typedef std::vector<unsigned char> B;
using Kept = KeepingRecorder::KeptPayload;
constexpr unsigned long kNone = CDvRemoteView::kNone;
constexpr unsigned long kServer = 100;
constexpr unsigned long kSession = 0x55;

class DvSendersTest : public DvViewTest {
 protected:
  // The session handle is set and the view connected before the server joins the roster under that
  // same handle. Whatever these steps sent is then cleared, so a test counts only its own PDUs.
  // Document 7, with three pages, the title Deck and application type 2, is registered with this
  // user as presenter, and recording is switched on last, in mode 0.
  void SetUp() override {
    DvViewTest::SetUp();
    view->GetArmContext()->SetSessionHandle(kSession);
    Connect();
    dvtest::Entry server(kSession, dvtest::Records({{kServer, CDvUser::kServer}}));
    view->ApeRosterChanged(1, 3, 1, 0, 0, &server.roster);
    ASSERT_EQ(view->GetServerID(), kServer);
    engine.sent.clear();
    doc.SetDocID(7);
    doc.SetPageCount(3);
    for (unsigned short p = 0; p < 3; ++p) doc.AddPageOffsetItem(p);
    doc.SetTabTitle(L"Deck");
    doc.OnSetAppType(2);
    doc.GetPDDocumentHeader()->SetDocAppType(2);
    app.AddDocument(&doc);
    app.SetPresenter(true);
    recorder().SetRecording(true);
    recorder().SetMode(0);
  }
  void TearDown() override {
    app.RemoveDocument(&doc);
    DvViewTest::TearDown();
  }
  KeepingRecorder& recorder() { return keeper; }
  const std::vector<Kept>& Records() { return recorder().GetRecordedPayloads(); }
  // Byte 3 of a PDU holds its type; a shorter buffer gives 0.
  static unsigned char TypeOf(const B& pdu) { return pdu.size() > 3 ? pdu[3] : 0; }
  // Byte 1 holds the header length, which is also the offset of the action: with a 16-byte header
  // the action is byte 16. The buffer must have at least two bytes; one that ends with its header
  // gives 0.
  static unsigned char ActionOf(const B& pdu) { return pdu.size() > pdu[1] ? pdu[pdu[1]] : 0; }
  // Works on a copy of the bytes, so reading cannot alter the captured PDU. A PDU that cannot be
  // read fails the test but does not stop it, and the checks after the call still run.
  template <class T>
  static void Read(B bytes, T& pdu) {
    CPDMemArchive ar(bytes.data(), static_cast<long>(bytes.size()), 0);
    EXPECT_TRUE(pdu.SerializeFromArchive(ar));
  }

  PDTempFolderScope tmp;
  CPDDocument doc;
};

TEST_F(DvSendersTest, EachNotificationSendsItsPduAndRecordsTheSameBytes) {
  // Some notifications take an address in their unsigned long value. The table below keeps only
  // such addresses, so the objects must live until the loop ends. In step, 5 is the action, 1 the
  // page and 7 the document, as its expected record shows; animEvent likewise carries action 134,
  // page 2 and document 7.
  tagPDDocumentSettingsPDU settingsRecord{7, 3};
  CPDDocumentSettingsPDU settings;
  settings.SetPDDocumentSettingsPDUStru(settingsRecord);
  tagPDAnimationEventPDU step{5, 1, 7, 0x30, 2, kNone};
  CPDAnimEventPDU animEvent;
  animEvent.SetPDAnimEventPDUStru(tagPDAnimEventPDU{134, 2, 7, 0, 0});
  CDvRemoteView::tagDvAdvancePage advance{0, 30, 4, 7};
  const struct {
    const char* what;
    unsigned long code, value;
    unsigned char type, action;
    unsigned long destination;
    int event;  // of the record with the sent bytes; -1: none such
    unsigned long docId, pageId;
  } cases[] = {
      {"document retitled", 10302, 7, PD_PDU_TYPE_DOCUMENT, 4, kChannel, 2, 7, kNone},
      {"document settings", 10047, reinterpret_cast<unsigned long>(&settings),
       PD_PDU_TYPE_DOCUMENTSETTINGS, 7, kChannel, 1, 7, kNone},
      {"classic animation step", 10045, reinterpret_cast<unsigned long>(&step),
       PD_PDU_TYPE_ANIMATIONEVENT, 5, kChannel, 14, 7, 1},
      {"animation-context event", 10046, reinterpret_cast<unsigned long>(&animEvent),
       PD_PDU_TYPE_ANIMEVENT, 134, kChannel, 15, 7, 2},
      {"automatic advance stopped", 10304, reinterpret_cast<unsigned long>(&advance),
       PD_PDU_TYPE_ADVANCEPAGE, 2, kChannel, 255, 7, kNone},
      {"presenter", 10305, 0, PD_PDU_REQUEST_UPDATE_SESSION_DATA, 0, kChannel, 255, kNone, kNone},
      {"documents reordered", 10303, 0, PD_PDU_TYPE_REORDERDOC, 0, kChannel, -1, 0, 0},
  };
  for (const auto& c : cases) {
    engine.sent.clear();
    const size_t before = Records().size();
    EXPECT_EQ(view->OnDocNotify(c.code, c.value), 1) << c.what;
    ASSERT_FALSE(engine.sent.empty()) << c.what;
    const B& sent = engine.sent[0].bytes;
    EXPECT_EQ(TypeOf(sent), c.type) << c.what;
    // An action of 0 in the table means that the byte is not compared.
    if (c.action != 0) {
      EXPECT_EQ(ActionOf(sent), c.action) << c.what;
    }
    EXPECT_EQ(engine.sent[0].priority, 2) << c.what;
    EXPECT_EQ(engine.sent[0].destination, c.destination) << c.what;
    if (c.event < 0) {
      EXPECT_EQ(Records().size(), before) << c.what;
      continue;
    }
    // Hooks may record more around it (a whole document before an advance,
    // the switches after a presenter change): find the record of these bytes.
    const Kept* found = nullptr;
    for (size_t i = before; i < Records().size() && found == nullptr; ++i) {
      if (Records()[i].bytes == sent) found = &Records()[i];
    }
    ASSERT_NE(found, nullptr) << c.what;
    const Kept& r = *found;
    EXPECT_EQ(r.eventType, c.event) << c.what;
    EXPECT_EQ(r.type, c.type) << c.what;
    EXPECT_EQ(r.docId, c.docId) << c.what;
    EXPECT_EQ(r.pageId, c.pageId) << c.what;
  }
  EXPECT_EQ(view->GetPresenterID(), kUser);
}

// The switch is action 3 of the document PDU, and its flag depends on the recorder mode and on who
// opened the document. Mode 0 gives 770, and mode 1 gives 8194 for a document opened here. For one
// opened by another, a separate notice with flag 4354 goes first and the switch itself carries 0.
TEST_F(DvSendersTest, SwitchCarriesTheRecordingFlagOfTheRecorderMode) {
  const struct {
    const char* what;
    unsigned long mode;
    bool openedByMe;
    unsigned short flag;
    bool noticeFirst;  // a whole-document notice goes out before the switch
  } cases[] = {
      {"current pages only", 0, true, 770, false},
      {"whole documents, opened here", 1, true, 8194, false},
      {"whole documents, opened by another", 1, false, 0, true},
  };
  doc.SetCurrentPagePos(1);
  for (const auto& c : cases) {
    recorder().SetMode(c.mode);
    doc.SetOpenedByMe(c.openedByMe ? 1 : 0);
    // The cases share one document, so a recorded mark left by the previous case is cleared before
    // the next one is judged.
    doc.QvxSetDocRecordedFlag(0);
    engine.sent.clear();
    view->OnDocNotify(10300, 7);
    ASSERT_EQ(engine.sent.size(), c.noticeFirst ? 2u : 1u) << c.what;
    if (c.noticeFirst) {
      EXPECT_EQ(TypeOf(engine.sent[0].bytes), PD_PDU_TYPE_QVXINFO) << c.what;
      CPDQvxInfo info;
      Read(engine.sent[0].bytes, info);
      EXPECT_EQ(info.GetFlag(), 4354u) << c.what;
    }
    CPDDocumentPDU sw;
    Read(engine.sent.back().bytes, sw);
    EXPECT_EQ(sw.GetAction(), 3) << c.what;
    EXPECT_EQ(sw.GetQVXFlag(), c.flag) << c.what;
    EXPECT_EQ(sw.GetQVXCurPageID(), 1u) << c.what;
    // The switch itself is recorded by the hook (event 20).
    EXPECT_EQ(Records().back().eventType, 20) << c.what;
  }
  // Not the presenter: no flag, nothing recorded.
  app.SetPresenter(false);
  // The recorder is still on, in mode 1 from the last case, so it is the lost presenter role alone
  // that keeps this switch out of the recording.
  const size_t before = Records().size();
  engine.sent.clear();
  view->OnDocNotify(10300, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  CPDDocumentPDU plain;
  Read(engine.sent[0].bytes, plain);
  EXPECT_EQ(plain.GetQVXFlag(), 0);
  EXPECT_EQ(Records().size(), before);
}

TEST_F(DvSendersTest, NewDocumentAnnouncesHeaderAndTitleWithTheHeaderRecorded) {
  view->OnDocNotify(10013, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  const B& sent = engine.sent[0].bytes;
  CPDDocumentPDU pdu;
  Read(sent, pdu);
  EXPECT_EQ(pdu.GetAction(), 1);
  EXPECT_EQ(pdu.GetParam(), 2ul << 30);  // the application type in the top bits
  EXPECT_EQ(pdu.GetQVXFlag(), 258);
  // The tail is the length of the title as a four-byte little-endian number and then its
  // characters, one byte each, so Deck takes 4 + 4 = 8 bytes.
  EXPECT_EQ(B(sent.end() - 8, sent.end()), Hex("04000000 4465636B"));  // "Deck"
  // The recording holds the hook's record of the header, not this PDU.
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].eventType, 18);
  EXPECT_TRUE(doc.QvxIsDocHeaderRecorded());

  // The agenda document goes to the server alone; hidden course material nowhere.
  CPDDocument agenda, hidden;
  agenda.SetDocID(0x0FF10000);
  agenda.GetDocManager().SetAgendaDoc(1);
  hidden.SetDocID(9);
  hidden.SetCourseMaterialData(CDvRemoteView::kCourseHidden);
  app.AddDocument(&agenda);
  app.AddDocument(&hidden);
  engine.sent.clear();
  view->OnDocNotify(10013, 0x0FF10000);
  view->OnDocNotify(10013, 9);
  // Two notifications give one PDU: the hidden document 9 is dropped, and the agenda is addressed
  // to the server instead of the channel.
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, kServer);
  app.RemoveDocument(&agenda);
  app.RemoveDocument(&hidden);
}

TEST_F(DvSendersTest, NewDocumentOfAPanelistCarriesThePanelistBit) {
  // SetUp made this user the presenter, and presenting outranks being a panelist, so the role must
  // be taken back for the bit to appear. The parameter is then (2 << 30) + 1 = 0x80000001, sent
  // low byte first as 01 00 00 80.
  app.SetPresenter(false);
  app.SetPanelist(1);
  view->OnDocNotify(10013, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  const B& sent = engine.sent[0].bytes;
  // 16 header bytes, 1 for the action and 4 each for the document id and the parameter make 25,
  // which the iterators below rely on.
  ASSERT_GE(sent.size(), 25u);
  // After the 16-byte header: action 1, the document id, then the
  // parameter with the panelist bit 0 and the application type 2 on top.
  EXPECT_EQ(B(sent.begin() + 16, sent.begin() + 25), Hex("01 07000000 01000080"));

  // A panelist who presents opens as presenter: no bit.
  app.SetPresenter(true);
  engine.sent.clear();
  view->OnDocNotify(10013, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(B(engine.sent[0].bytes.begin() + 16, engine.sent[0].bytes.begin() + 25), Hex("01 07000000 00000080"));
}

// Notes which view heard a document start anew (10013), in order.
class StartLog : public CPDView {
 public:
  // The log is a reference shared by several views, so it shows the order between them. The test
  // gives type 1 to the page view and type 3 to the sorter.
  StartLog(std::vector<std::string>& heard, std::string name, int type) : m_heard(heard), m_name(std::move(name)) {
    SetViewType(type);
  }
  int OnDocNotify(unsigned long code, unsigned long) override {
    if (code == 10013) m_heard.push_back(m_name);
    return 0;
  }

 private:
  std::vector<std::string>& m_heard;
  std::string m_name;
};

// While recording, the page view hears that the document starts anew
// after every other view, and even when it is the view set aside.
TEST_F(DvSendersTest, WhileRecordingThePageViewHearsANewDocumentLast) {
  std::vector<std::string> heard;
  StartLog page(heard, "page", 1), sorter(heard, "sorter", 3);
  CPDDocument fresh;
  fresh.SetDocID(0x50000);
  fresh.AddView(&page);
  fresh.AddView(&sorter);
  fresh.AddView(view.get());
  // The page view is both first in the list and set aside, so hearing of the document after the
  // sorter can come only from the rule for recording; without recording it hears nothing. The
  // fixture's view is attached as well but writes nothing to the log.
  fresh.SetExcludeView(&page);
  for (bool recording : {true, false}) {
    SCOPED_TRACE(recording);
    recorder().SetRecording(recording);
    heard.clear();
    fresh.OnCommand(10101, 0x50000);
    EXPECT_EQ(heard, recording ? (std::vector<std::string>{"sorter", "page"}) : (std::vector<std::string>{"sorter"}));
  }
  fresh.SetExcludeView(nullptr);
  fresh.RemoveView(view.get());
  fresh.RemoveView(&sorter);
  fresh.RemoveView(&page);
}

TEST_F(DvSendersTest, ClosedDocumentIsSentAndRecordedAsTheSameBytes) {
  view->OnDocNotify(10301, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(ActionOf(engine.sent[0].bytes), 2);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].eventType, 19);
  EXPECT_EQ(Records()[0].toc, "Deck");
  EXPECT_EQ(Records()[0].bytes, engine.sent[0].bytes);
}

TEST_F(DvSendersTest, RenameOfAnUntitledDocumentSendsLengthZeroAndNoText) {
  // For a rename the parameter is the length of the title. An empty title must add nothing after
  // the PDU, not even a length, so the sent size has to equal that of a bare PDU with action 4 and
  // the same document id.
  doc.SetTabTitle(L"");
  view->OnDocNotify(10302, 7);
  ASSERT_EQ(engine.sent.size(), 1u);
  CPDDocumentPDU pdu;
  Read(engine.sent[0].bytes, pdu);
  EXPECT_EQ(pdu.GetParam(), 0u);
  CPDDocumentPDU plain;
  plain.SetAction(4);
  plain.SetDocumentID(7);
  CPDMemArchive ar;
  ASSERT_TRUE(plain.SerializeToArchive(ar, nullptr, 3));
  EXPECT_EQ(engine.sent[0].bytes.size(), static_cast<size_t>(ar.GetArchiveSize()));
}

TEST_F(DvSendersTest, AnimationStepWithoutAServerIsSentButNotRecorded) {
  dvtest::Entry server(kSession, dvtest::Records({{kServer, CDvUser::kServer}}));
  tagPDAnimationEventPDU step{5, 1, 7, 0x30, 2, kNone};
  // A server id of 0 (a server that enrolled as user 0).
  CDvRemoteView& v = *view;
  // The server is first taken off the roster and then enrolled again as user 0. The id 0 counts as
  // no server: the same step that is recorded as event 14 when the server is user 100 now goes out
  // without a record.
  v.ApeRosterChanged(1, 3, 0, 1, 0, &server.roster);
  dvtest::Entry zero(kSession, dvtest::Records({{0, CDvUser::kServer}}));
  v.ApeRosterChanged(1, 3, 1, 0, 0, &zero.roster);
  ASSERT_EQ(v.GetServerID(), 0u);
  engine.sent.clear();
  v.OnDocNotify(10045, reinterpret_cast<unsigned long>(&step));
  EXPECT_EQ(engine.sent.size(), 1u);
  EXPECT_TRUE(Records().empty());
}

TEST_F(DvSendersTest, AnimationContextForTheServerGoesToItAlone) {
  CPDAnimContext context;
  // The same action 134 sent through notification 10046 goes to the whole channel and is recorded.
  // This direct call, with recording also on, addresses only the server and leaves no record.
  view->OnAnimEventSendToServer(7, 2, 134, &context, 0);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, kServer);
  EXPECT_EQ(TypeOf(engine.sent[0].bytes), PD_PDU_TYPE_ANIMEVENT);
  EXPECT_TRUE(Records().empty());
}

TEST_F(DvSendersTest, SilentUnderTheOutputLockAndSendingAfterwards) {
  {
    // The lock holds until the end of this block. OnDocNotify returns 0 under it and 1 afterwards.
    // The suppressed rename and close are dropped, not kept for later: after the block, one new
    // notification yields exactly one PDU and one record.
    COutputLock lock(view.get());
    EXPECT_EQ(view->OnDocNotify(10302, 7), 0);
    EXPECT_EQ(view->OnDocNotify(10301, 7), 0);
  }
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(view->OnDocNotify(10302, 7), 1);
  EXPECT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(DvSendersTest, SendersThatNeedAnEngineStaySilentWithoutOne) {
  CDvApp other;
  // This view gets no Connect as the fixture's view did, so it has no engine. The five
  // notifications in the loop still return 1, though nothing is queued. The close is different: it
  // leaves one entry in queue 2 even now.
  TestView quiet(other);
  other.AddDocument(&doc);
  for (unsigned long code : {10013ul, 10300ul, 10302ul, 10303ul, 10305ul}) {
    EXPECT_EQ(quiet.OnDocNotify(code, 7), 1) << code;
  }
  EXPECT_EQ(quiet.GetTransactionQueueLength(2), 0);
  // Closing a document does not ask for one.
  quiet.OnDocNotify(10301, 7);
  EXPECT_EQ(quiet.GetTransactionQueueLength(2), 1);
  other.RemoveDocument(&doc);
}

}  // namespace

namespace {

TEST_F(DvSendersTest, StatusSendersMarkEncryptionOnlyUnderPkiAndRecordTwoOfThem) {
  CDvRemoteView::tagDvBeginImportFile begin{L"a.ppt", 1000, 7};
  CDvRemoteView::tagDvEndImportFile end{3, 7};
  const unsigned short slides[] = {1, 0, 1};
  // The fourth value is the number of slide records and the fifth points to them: three entries
  // here, none and a null pointer in the next one. An empty list must still be sent and recorded.
  tagDVSlideStatusPdu status{7, 3, 17, 3, const_cast<unsigned short*>(slides)};
  tagDVSlideStatusPdu none{7, 3, 17, 0, nullptr};
  const struct {
    const char* what;
    unsigned long code, value;
    unsigned char type;
    short priority;
    bool enciphered;  // under PKI
    bool recorded;
  } cases[] = {
      {"begin import", 10024, reinterpret_cast<unsigned long>(&begin), PD_PDU_BEGIN_IMPORT_FILE, 2,
       false, false},
      {"end import", 10025, reinterpret_cast<unsigned long>(&end), PD_PDU_END_IMPORT_FILE, 3, true,
       true},
      {"all slides", 10360, reinterpret_cast<unsigned long>(&status), PD_PDU_TYPE_SLIDESTATUS, 1,
       true, true},
      {"all slides, no records", 10360, reinterpret_cast<unsigned long>(&none),
       PD_PDU_TYPE_SLIDESTATUS, 1, true, true},
  };
  engine.cryptOut = {0xAA, 0xBB, 0xCC};
  for (bool pki : {false, true}) {
    // The static switch of CPDCrypto and the one in the view's context are set together, and the
    // whole table runs with both off and then with both on.
    CPDCrypto::SetEnabled(pki);
    view->GetArmContext()->PKISetEnabled(pki);
    for (const auto& c : cases) {
      engine.sent.clear();
      const size_t before = Records().size();
      EXPECT_EQ(view->OnDocNotify(c.code, c.value), 1) << c.what;
      ASSERT_EQ(engine.sent.size(), 1u) << c.what << " " << pki;
      const B& sent = engine.sent[0].bytes;
      EXPECT_EQ(TypeOf(sent), c.type) << c.what;
      EXPECT_EQ(engine.sent[0].priority, c.priority) << c.what;
      EXPECT_EQ(engine.sent[0].destination, kChannel) << c.what;
      ASSERT_GT(sent.size(), 12u);
      // Bit 0 of byte 12 marks an encrypted PDU. The begin-import PDU does not carry it in either
      // pass. For the other cases the record equals the sent bytes, so what is recorded under PKI
      // carries the mark too.
      EXPECT_EQ((sent[12] & 1) != 0, pki && c.enciphered) << c.what << " " << pki;
      ASSERT_EQ(Records().size(), before + (c.recorded ? 1 : 0)) << c.what;
      if (!c.recorded) continue;
      const Kept& r = Records().back();
      EXPECT_EQ(r.bytes, sent) << c.what;
      EXPECT_EQ(r.eventType, 255) << c.what;
      EXPECT_EQ(r.docId, 7u) << c.what;
      EXPECT_EQ(r.pageId, kNone) << c.what;
      EXPECT_EQ(r.priority, c.priority) << c.what;
    }
  }
  CPDCrypto::SetEnabled(false);
  // Outside a recording nothing is recorded.
  recorder().SetRecording(false);
  view->OnDocNotify(10025, reinterpret_cast<unsigned long>(&end));
  // Three recorded cases in two passes make 6, and the end-import just sent has added none.
  EXPECT_EQ(Records().size(), 6u);
}

}  // namespace

namespace {

class DvPageSendersTest : public DvSendersTest {
 protected:
  // Attaches the view to the document, so that changes made to the document itself reach the
  // senders, and makes an 800 x 600 page, number 5, the current one. The page count goes from 3 to
  // 6 so that 5, counted from 0, is the last page. The session contexts are reached through static
  // calls and are reset both here and in TearDown.
  void SetUp() override {
    DvSendersTest::SetUp();
    CDvSessionCtrlContext::ResetForTesting();
    doc.AddView(view.get());
    view->SetMasterDoc(&doc);
    // Page and header are handed over, the header to the page and the page to the document;
    // nothing in this class deletes them.
    auto* page = new CPDWbPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(5);
    header->SetPageFrame({0, 0, 800, 600});
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(5);
    doc.SetPageCount(6);
  }
  void TearDown() override {
    // The view has to leave the document while both still exist, so this comes before the base
    // TearDown. CDvApp::Reset is needed as well because a test below sets the static active
    // document.
    doc.RemoveView(view.get());
    CDvSessionCtrlContext::ResetForTesting();
    CDvApp::Reset();
    DvSendersTest::TearDown();
  }
};

TEST_F(DvPageSendersTest, OwnPageChangeIsMarkedAndRecordedAsSwitches) {
  // The trigger type 0xFFFFFFFF is -1 as a signed number and is sent as parameter 1. One page
  // change uses it up: afterwards the document's trigger type is 0.
  doc.SetTriggerType(0xFFFFFFFF);
  view->OnDocNotify(10001, 5);
  ASSERT_EQ(engine.sent.size(), 1u);
  CPDPagePDU pdu;
  Read(engine.sent[0].bytes, pdu);
  EXPECT_EQ(pdu.GetAction(), 8);
  // An own page change sets the top bit of the page number: 5 becomes 0x80000005.
  EXPECT_EQ(pdu.GetPageID(), 0x80000005u);
  EXPECT_EQ(pdu.GetPageWidth(), 800);
  EXPECT_EQ(pdu.GetPageHeight(), 600);
  EXPECT_EQ(pdu.GetParam(), 1u);  // trigger type -1
  EXPECT_EQ(pdu.GetQVXFlag(), 770);
  EXPECT_EQ(doc.GetTriggerType(), 0u);
  // The switches of document (without an entry) and page are recorded, not this PDU.
  ASSERT_GE(Records().size(), 2u);
  EXPECT_EQ(Records()[Records().size() - 2].eventType, 129);
  EXPECT_EQ(Records().back().eventType, 23);
  EXPECT_EQ(Records().back().pageId, 5u);

  // A page change back names the page unmarked and records only the page switch.
  engine.sent.clear();
  const size_t before = Records().size();
  tagPDBackgroundPage back{7, 2};
  view->OnDocNotify(10026, reinterpret_cast<unsigned long>(&back));
  ASSERT_EQ(engine.sent.size(), 1u);
  Read(engine.sent[0].bytes, pdu);
  EXPECT_EQ(pdu.GetPageID(), 2u);
  EXPECT_EQ(pdu.GetQVXFlag(), 770);
  ASSERT_EQ(Records().size(), before + 1);
  EXPECT_EQ(Records().back().eventType, 131);  // without an entry
}

TEST_F(DvPageSendersTest, ClearsFullScreenAndLaserAreSentAndRecordedAsTheSameBytes) {
  doc.SetPresenter(1);
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
  // The page id of the first case comes from the notification value, 2, while the laser cases name
  // the current page, 5. Full screen belongs to no document, hence kNone for both of its ids.
  const struct {
    const char* what;
    std::function<void()> send;
    unsigned char type, action;
    int event;
    unsigned long docId, pageId;
  } cases[] = {
      {"page cleared", [&] { view->OnDocNotify(10008, 2); }, PD_PDU_TYPE_ANNOTATION, 3, 7, 7, 2},
      {"pointers cleared", [&] { view->OnDocNotify(10042, 0); }, PD_PDU_TYPE_POINTER, 4, 12, 7,
       kNone},
      {"full screen", [&] { view->OnDocNotify(10007, 0); }, PD_PDU_TYPE_VIEW, 1, 255, kNone, kNone},
      {"full screen left", [&] { view->OnDocNotify(10021, 0); }, PD_PDU_TYPE_VIEW, 2, 255, kNone,
       kNone},
      {"laser shown", [&] { view->OnSendLaserPointer(100, 200, 1); }, PD_PDU_TYPE_LASERPOINTER, 1,
       9, 7, 5},
      {"laser hidden", [&] { view->OnSendLaserPointer(100, 200, 0); }, PD_PDU_TYPE_LASERPOINTER, 3,
       10, 7, 5},
  };
  for (const auto& c : cases) {
    engine.sent.clear();
    const size_t before = Records().size();
    c.send();
    ASSERT_EQ(engine.sent.size(), 1u) << c.what;
    const B& sent = engine.sent[0].bytes;
    EXPECT_EQ(TypeOf(sent), c.type) << c.what;
    EXPECT_EQ(ActionOf(sent), c.action) << c.what;
    ASSERT_EQ(Records().size(), before + 1) << c.what;
    EXPECT_EQ(Records().back().bytes, sent) << c.what;
    EXPECT_EQ(Records().back().eventType, c.event) << c.what;
    EXPECT_EQ(Records().back().docId, c.docId) << c.what;
    EXPECT_EQ(Records().back().pageId, c.pageId) << c.what;
  }
  // Full screen is announced by the presenter only, and only while asked to.
  engine.sent.clear();
  // Two silent calls follow, each with one condition missing: first the notice is switched off
  // while the user presents, then it is on again but the document says that the user does not
  // present.
  view->NotifyAttendeeWhenSelectViewMode(0);
  view->OnDocNotify(10007, 0);
  view->NotifyAttendeeWhenSelectViewMode(1);
  doc.SetPresenter(0);
  view->OnDocNotify(10007, 0);
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(DvPageSendersTest, SyncEndGoesToTheUserOrElseThePresenter) {
  dvtest::Entry presenter(kSession, dvtest::Records({{200, CDvUser::kPresenter}}));
  view->ApeRosterChanged(1, 3, 1, 0, 0, &presenter.roster);
  ASSERT_EQ(view->GetPresenterID(), 200u);
  engine.sent.clear();
  // User id 0 stands for whoever presents, here 200 as the roster has just set; a real id such as
  // the server's is addressed as given. Neither PDU is recorded, although recording is on.
  view->OnSendSyncEnd(0);
  view->OnSendSyncEnd(kServer);
  ASSERT_EQ(engine.sent.size(), 2u);
  EXPECT_EQ(engine.sent[0].destination, 200u);
  EXPECT_EQ(engine.sent[1].destination, kServer);
  EXPECT_EQ(ActionOf(engine.sent[0].bytes), 10);
  EXPECT_TRUE(Records().empty());
}

}  // namespace

namespace {

TEST_F(DvSendersTest, DeletedObjectsAreSentByKindAndRecordedAsTheSameBytes) {
  CPDPointer pointer;
  pointer.SetObjectID(0x80040001);
  pointer.SetNodeID(9);
  CPDAnnotLine line;
  line.SetObjectID(0x80040002);
  line.SetNodeID(9);
  // Each record names page 2, the object and document 7. The class of the object picks the PDU: a
  // pointer goes out as a pointer PDU with action 3 and the page in its parameter, a line as an
  // annotation PDU with action 2 and the page in a field of its own.
  tagNS_OBJDELETE gone[] = {{2, &pointer, 7}, {2, &line, 7}};
  for (tagNS_OBJDELETE& record : gone) {
    EXPECT_EQ(view->OnDocNotify(10012, reinterpret_cast<unsigned long>(&record)), 1);
  }
  ASSERT_EQ(engine.sent.size(), 2u);
  ASSERT_EQ(Records().size(), 2u);
  CPDPointerPDU p;
  Read(engine.sent[0].bytes, p);
  EXPECT_EQ(p.GetAction(), 3);
  EXPECT_EQ(p.GetPointerID(), 0x80040001u);
  EXPECT_EQ(p.GetNodeID(), 9u);
  EXPECT_EQ(p.GetParam(), 2u);
  EXPECT_EQ(Records()[0].eventType, 13);
  CPDAnnotationPDU a;
  Read(engine.sent[1].bytes, a);
  EXPECT_EQ(a.GetAction(), 2);
  EXPECT_EQ(a.GetPageID(), 2u);
  EXPECT_EQ(a.GetAnnotationID(), 0x80040002u);
  EXPECT_EQ(a.GetNodeID(), 9u);
  EXPECT_EQ(Records()[1].eventType, 8);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Records()[i].bytes, engine.sent[i].bytes) << i;
    EXPECT_EQ(Records()[i].docId, 7u) << i;
    EXPECT_EQ(Records()[i].pageId, 2u) << i;
  }
  // A record without an object sends nothing.
  tagNS_OBJDELETE empty{2, nullptr, 7};
  view->OnDocNotify(10012, reinterpret_cast<unsigned long>(&empty));
  EXPECT_EQ(engine.sent.size(), 2u);
}

}  // namespace

namespace {

TEST_F(DvPageSendersTest, ViewportSyncCarriesWhatItsFitModeNeedsThenTheRotation) {
  dvtest::Entry others(kSession, dvtest::Records({{300, CDvUser::kAttendee},
                                                  {kUser, CDvUser::kPresenter},
                                                  {400, CDvUser::kAttendee}}));
  view->ApeRosterChanged(1, 3, 1, 0, 0, &others.roster);
  ASSERT_TRUE(doc.SetPageRotationDegreeByPageID(5, 90));  // the current page
  ASSERT_EQ(doc.GetPageRotationDegreeByPageID(5), 90);
  // Numbers are little-endian: the rotation 90 is 5A00 in two bytes, 0x10 and 0x20 take four bytes
  // each, and 1.5 is the 32-bit float 0x3FC00000, sent as 0000C03F. Fit mode 1 sends none of the
  // three values of the record, mode 2 the first two and mode 0 all three.
  const struct {
    int fit;
    unsigned char action;
    const char* tail;  // after the PDU: values, then the rotation
  } cases[] = {
      {1, 4, "5A00"},
      {2, 5, "10000000 20000000 5A00"},
      {0, 7, "10000000 20000000 0000C03F 5A00"},
  };
  for (const auto& c : cases) {
    engine.sent.clear();
    const size_t before = Records().size();
    CDvRemoteView::tagNS_SYNCVIEWPORT record{5, c.fit, 0x10, 0x20, 1.5};
    EXPECT_EQ(view->OnDocNotify(10017, reinterpret_cast<unsigned long>(&record)), 1);
    ASSERT_EQ(engine.sent.size(), 1u) << c.fit;
    const B& sent = engine.sent[0].bytes;
    EXPECT_EQ(ActionOf(sent), c.action) << c.fit;
    EXPECT_EQ(engine.sent[0].destination, kChannel) << c.fit;
    const B tail = Hex(c.tail);
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(B(sent.end() - static_cast<long>(tail.size()), sent.end()), tail) << c.fit;
    ASSERT_GT(Records().size(), before) << c.fit;
    // The index is that of the first new record; further records from the same notification are
    // allowed but not looked at.
    EXPECT_EQ(Records()[before].bytes, sent) << c.fit;
    EXPECT_EQ(Records()[before].eventType, 255) << c.fit;
    EXPECT_EQ(Records()[before].pageId, 5u) << c.fit;
  }
  // Everybody else is waited for, last joined first; the server is not.
  EXPECT_EQ(view->GetPendingSyncUsers(), (std::vector<uint32_t>{400, 300}));
  EXPECT_TRUE(view->IsSync());

  // A need-sync request goes to the presenter alone, unrecorded.
  engine.sent.clear();
  const size_t before = Records().size();
  view->SetPresenterID(300);
  CDvRemoteView::tagNS_SYNCVIEWPORT ask{5, 0, 0x10, 0x20, 1.5};
  view->OnDocNotify(10310, reinterpret_cast<unsigned long>(&ask));
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, 300u);
  EXPECT_EQ(ActionOf(engine.sent[0].bytes), 9);
  const B& sent = engine.sent[0].bytes;
  EXPECT_EQ(B(sent.end() - 14, sent.end()), Hex("10000000 20000000 0000C03F 5A00"));
  EXPECT_EQ(Records().size(), before);
}

}  // namespace

namespace {

TEST_F(DvPageSendersTest, AnObjectTheDocumentAddsIsSentAndRecordedAtItsPriority) {
  // The object kinds are registered and page 5 gets its annotation page before the line is added.
  // The test sends no notification itself: the document tells its attached view, and the view
  // sends the PDU. The id returned for the new object must not be 0.
  PDAnnotRegisterKinds();
  doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 5));
  auto* line = new CPDAnnotLine();
  line->SetNodeID(9);
  line->SetObjectID(0x80040003);
  ASSERT_NE(doc.AddAnnotationObject(line), 0u);
  ASSERT_EQ(engine.sent.size(), 1u);
  CPDAnnotationPDU pdu;
  Read(engine.sent[0].bytes, pdu);
  EXPECT_EQ(pdu.GetAction(), 1);
  EXPECT_EQ(pdu.GetPageID(), 5u);
  EXPECT_EQ(pdu.GetAnnotationID(), 0x80040003u);
  EXPECT_EQ(pdu.GetNodeID(), 9u);
  EXPECT_EQ(engine.sent[0].priority, 2);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].eventType, 6);
  EXPECT_EQ(Records()[0].bytes, engine.sent[0].bytes);
  EXPECT_EQ(Records()[0].priority, 2);
  // The object's own record follows the PDU.
  CPDMemArchive object;
  // The line is serialized once more on its own and compared with the end of the sent PDU, so the
  // check does not depend on the size of what precedes it.
  ASSERT_TRUE(line->SerializeToArchive(object, 1));
  const B tail(object.GetBuffer(), object.GetBuffer() + object.GetArchiveSize());
  const B& sent = engine.sent[0].bytes;
  EXPECT_EQ(B(sent.end() - static_cast<long>(tail.size()), sent.end()), tail);
}

}  // namespace
