/*
 * Hand-written PDU bytes go into a view's DataIndication, and the tests check which handler ran,
 * what it changed and which result came back. The fixture puts a DispatchView in place of the
 * plain view, and its overrides log their arguments together with the output lock count at that
 * moment. Join fills the roster first in tests where the sender's role decides. Tables of cases
 * then reuse one view, so each round puts back the state that the round before may have changed. A
 * PDU that is ignored for lack of authority still answers 0, while a truncated one answers -1.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/dvsrc/dv_output_lock.h"
#include "documentshare/dvsrc/tests/dv_roster_helpers.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

using dvtest::Entry;
using dvtest::Records;
using hmftest::Hex;
typedef std::vector<unsigned char> B;

constexpr unsigned long kSession = 0x55;
constexpr unsigned long kServer = 100;
constexpr unsigned long kPresenter = 200;
// Stands for a replayed sender and for the presenter id during playback. The recording test also
// expects it as the start document when a PDU names none.
constexpr unsigned long kReplay = 0xFFFFFFFF;

// A view noting what the handlers did and the output lock count they saw.
class DispatchView : public TestView {
 public:
  using TestView::TestView;
  void DvApplyPrivileges(unsigned long bits) override {
    privileges.push_back(bits);
    Saw();
  }
  int QVX2SynchoFlag(CPDDocument* d, unsigned long flag, unsigned long page, unsigned long p0,
                     unsigned long p1) override {
    // The document goes in as its id, so a test can compare a whole row of plain numbers.
    synchro.push_back({d->GetDocID(), flag, page, p0, p1});
    Saw();
    return 1;
  }
  // Must be called from inside a handler, because both values are only telling while the PDU is
  // being applied. OnDocNotify answers 0 while the output lock is held and 1 when it is not.
  void Saw() {
    lockSeen.push_back(GetOutputLockCount());
    notifySeen.push_back(OnDocNotify(1, 0));
  }
  std::vector<unsigned long> privileges;
  std::vector<std::vector<unsigned long>> synchro;
  std::vector<int> lockSeen;
  std::vector<int> notifySeen;
};

class DvDispatchTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    auto* d = new DispatchView(app);
    // The view member owns the object. The dv pointer is a second, non-owning way to reach the
    // logs and is valid only as long as view is not reset again.
    view.reset(d);
    dv = d;
    view->SetCmdTarget(&target);
    view->SetQVXRecorder(&keeper);
    // Join builds its roster entry with this same handle.
    view->GetArmContext()->SetSessionHandle(kSession);
  }
  // Server 100, presenter 200 and two attendees, 300 on a Mac-like OS 100.
  void Join() {
    // A failed ASSERT in here leaves only this helper, and the calling test carries on. The view
    // takes its server and presenter ids from the roster records, which the two checks confirm
    // before a test relies on them.
    Connect();
    Entry joins(kSession, Records({{kServer, 1}, {kPresenter, 2}, {300, 8, 100}, {400, 8}}));
    std::vector<ARMApeRoster> roster{joins.roster};
    view->ApeRosterChanged(1, 3, 1, 0, 0, roster.data());
    ASSERT_EQ(view->GetServerID(), kServer);
    ASSERT_EQ(view->GetPresenterID(), kPresenter);
  }
  // Takes the bytes by value, so nothing done to the buffer during the call can alter a case
  // table. An empty vector is passed as a null pointer with length 0.
  int Deliver(B bytes, unsigned long sender = kServer) {
    return view->DataIndication(2, bytes.empty() ? nullptr : bytes.data(),
                                static_cast<unsigned long>(bytes.size()), sender);
  }
  DispatchView* dv = nullptr;
};

// Header: version 7, header size 16, application 0, type, size, time, flags.
B Pdu(const std::string& type, const std::string& size, const std::string& payload) {
  // The size is little-endian and counts the 16 header bytes as well. For example, "15000000" is
  // 0x15 = 21, that is 16 plus a payload of 5 bytes. Callers have to keep it in step with the
  // payload themselves.
  return Hex("07 10 00 " + type + " " + size + " 00000000 00000000 " + payload);
}

// A presenter hand-over (user id, parameter).
B HandOver(const std::string& user, const std::string& param) {
  // 0x18 = 24 is the header of 16 plus two words of 4 bytes.
  return Pdu("0C", "18000000", user + " " + param);
}

TEST_F(DvDispatchTest, ApplicationTypeFromAHandWrittenPduReachesTheViewersContext) {
  // Starts from a value that none of the PDUs carries, so the 5 below can only come from the
  // payload's first byte.
  app.GetAppContext().SetAppType(1);
  EXPECT_EQ(Deliver(Pdu("01", "15000000", "05 00000000")), 0);
  EXPECT_EQ(app.GetAppContext().GetAppType(), 5);
  // A replayed one as well.
  EXPECT_EQ(Deliver(Pdu("01", "15000000", "03 00000000"), kReplay), 0);
  EXPECT_EQ(app.GetAppContext().GetAppType(), 3);
  // Cut inside the payload (size 18: the parameter is missing): dropped.
  EXPECT_EQ(Deliver(Pdu("01", "12000000", "09 0000")), -1);
  // The type byte 9 was there to be read, but the value 3 stays, so a PDU has to be complete
  // before any of it is applied.
  EXPECT_EQ(app.GetAppContext().GetAppType(), 3);
}

TEST_F(DvDispatchTest, PresenterHandOverOnlyFromServerOrPresenter) {
  // The parameter names the new presenter: "2C010000" is 0x012C = 300 in little-endian order. The
  // user id has to be 0 for a hand-over, and 0x190 = 400 in the last case turns the PDU into
  // something else. User 300 may not promote itself, since the sender is judged against the
  // presenter before the call.
  const struct {
    const char* what;
    B pdu;
    unsigned long sender;
    unsigned long presenter;  // after the call
  } cases[] = {
      {"from the server", HandOver("00000000", "2C010000"), kServer, 300},
      {"from the presenter", HandOver("00000000", "2C010000"), kPresenter, 300},
      {"from an attendee", HandOver("00000000", "2C010000"), 400, kPresenter},
      {"from the new presenter itself", HandOver("00000000", "2C010000"), 300, kPresenter},
      {"parameter 0", HandOver("00000000", "00000000"), kServer, kPresenter},
      {"a user's request for the session data", HandOver("90010000", "2C010000"), kServer,
       kPresenter},
  };
  Join();
  for (const auto& c : cases) {
    // An accepted case leaves 300 as presenter with the user types swapped, so presenter, types
    // and presentation settings are all put back before the next one.
    view->SetPresenterID(kPresenter);
    view->GetUserInfo(kPresenter)->SetUserType(2);
    view->GetUserInfo(300)->SetUserType(8);
    view->SetPresentationSettings(1);
    EXPECT_EQ(Deliver(c.pdu, c.sender), 0) << c.what;
    EXPECT_EQ(view->GetPresenterID(), c.presenter) << c.what;
    // The types move together with the id: the old presenter drops from 2 to 8 and the new one
    // rises from 8 to 2. A refused hand-over must leave both alone.
    const bool moved = c.presenter == 300;
    EXPECT_EQ(view->GetUserInfo(kPresenter)->GetUserType(), moved ? 8u : 2u) << c.what;
    EXPECT_EQ(view->GetUserInfo(300)->GetUserType(), moved ? 2u : 8u) << c.what;
    // User 300's OS type is 100: no presentation settings.
    EXPECT_EQ(view->IsShowAnimation(), !moved) << c.what;
  }
}

TEST_F(DvDispatchTest, ReplayedHandOverKeepsItsPath) {
  Join();
  // In playback the presenter id is 0xFFFFFFFF, as is every replayed sender.
  view->SetPresenterID(kReplay);
  // Sender and presenter id are equal here, so the hand-over passes the same rule as one from a
  // live presenter. The parameter 0x190 is user 400.
  EXPECT_EQ(Deliver(HandOver("00000000", "90010000"), kReplay), 0);
  EXPECT_EQ(view->GetPresenterID(), 400u);
  EXPECT_EQ(view->GetUserInfo(400)->GetUserType(), 2u);
}

TEST_F(DvDispatchTest, PrivilegesNeedADocumentTheAuthorityAndTheViewersYes) {
  // No shared document: ignored unread (even cut short).
  EXPECT_EQ(Deliver(Pdu("06", "12000000", "01 0000")), 0);
  CPDDoc doc(nullptr);
  doc.AddView(view.get());
  view->SetMasterDoc(&doc);
  ASSERT_EQ(view->GetWbDoc(), &doc);
  Join();
  // The size 0x19 = 25 is 16 plus one byte and two words. The first word, 0x0F, is the value that
  // has to arrive in DvApplyPrivileges.
  const B rights = Pdu("06", "19000000", "01 0F000000 00000000");
  // Both conditions are needed: attendee 400 fails although the viewer agrees, and the server
  // fails when the viewer answers 0. The PDU itself answers 0 either way, so only the log tells
  // the cases apart.
  const struct {
    unsigned long sender;
    int answer;
    bool applied;
  } cases[] = {{kServer, 1, true}, {kPresenter, 1, true}, {400, 1, false}, {kServer, 0, false}};
  for (const auto& c : cases) {
    dv->privileges.clear();
    // The viewer's answer to command 10328.
    app.GetAppContext().SetUpdateSessionCtrlInfo(c.answer);
    EXPECT_EQ(Deliver(rights, c.sender), 0);
    const std::vector<unsigned long> applied{0x0F};
    EXPECT_EQ(dv->privileges, c.applied ? applied : std::vector<unsigned long>{})
        << c.sender << " " << c.answer;
  }
  // The same truncated bytes answered 0 at the top of the test. With a shared document they are
  // actually parsed, and the missing part now counts as an error.
  EXPECT_EQ(Deliver(Pdu("06", "12000000", "01 0000")), -1);
  // The document is a local and dies before the fixture's view, so the two are unlinked first.
  doc.RemoveView(view.get());
}

// Privileges and a hand-over by sender: the replayed source counts only
// while the presenter id is the replayed one, as in playback.
TEST_F(DvDispatchTest, SessionControlBySenderLiveAndReplayed) {
  CPDDoc doc(nullptr);
  doc.AddView(view.get());
  view->SetMasterDoc(&doc);
  Join();
  const B rights = Pdu("06", "19000000", "01 0F000000 00000000");
  const struct {
    const char* what;
    unsigned long sender;
    unsigned long presenter;  // before the call
    bool applied;
  } cases[] = {
      {"server", kServer, kPresenter, true},
      {"presenter", kPresenter, kPresenter, true},
      {"attendee", 400, kPresenter, false},
      {"replayed source in playback", kReplay, kReplay, true},
      {"replayed source live", kReplay, kPresenter, false},
      {"attendee in playback", 400, kReplay, false},
  };
  for (const auto& c : cases) {
    dv->privileges.clear();
    view->SetPresenterID(c.presenter);
    // The viewer's answer is not set in this test, so the accepted cases rely on the answer the
    // fixture starts with.
    EXPECT_EQ(Deliver(rights, c.sender), 0) << c.what;
    EXPECT_EQ(dv->privileges.size(), c.applied ? 1u : 0u) << c.what;
    // Set again so that the hand-over is judged from the same starting presenter as the privileges
    // were.
    view->SetPresenterID(c.presenter);
    EXPECT_EQ(Deliver(HandOver("00000000", "2C010000"), c.sender), 0) << c.what;
    EXPECT_EQ(view->GetPresenterID(), c.applied ? 300u : c.presenter) << c.what;
  }
  doc.RemoveView(view.get());
}

// Recording information: kind, flag, document, page, object, parameters.
B QvxInfo(const std::string& kind, const std::string& flag, const std::string& doc) {
  // The payload is eight words, 32 bytes, and 16 + 32 = 48 = 0x30 is the size. The first payload
  // word, 0x20, equals the payload's length.
  return Pdu("51", "30000000",
             "20000000 " + kind + " " + flag + " " + doc + " 03000000 FFFFFFFF 04000000 05000000");
}

TEST_F(DvDispatchTest, RecordingInformation) {
  CPDDocument doc;
  doc.SetDocID(7);
  app.AddDocument(&doc);
  // One cached item is enough: a count of 1 afterwards means the cache was kept, 0 that it was
  // emptied.
  const tagPDCachedPDUItem rotation{11, 1, 7, 2, 90, 0, {0, 0, 0}};
  // The flag words are little-endian: "01200010" is 0x10002001, whose low half is 0x2001, while
  // "00000100" is 0x00010000, whose low half is 0. A start keeps the cache only when the flag is
  // set and no document is named. It also stores the named document as start document, even the
  // unknown 8. The state kinds touch neither the cache nor the start document.
  const struct {
    const char* what;
    B pdu;
    bool synchro;       // the flag is applied to document 7
    bool cacheEmptied;
    unsigned long startDoc;
  } cases[] = {
      {"start, flag, document 7", QvxInfo("10000000", "01200010", "07000000"), true, true, 7},
      {"start, flag, no document: the cache stays", QvxInfo("10000000", "01200000", "FFFFFFFF"),
       false, false, kReplay},
      {"start, flag 0: the cache goes", QvxInfo("10000000", "00000100", "FFFFFFFF"), false, true,
       kReplay},
      {"start, unknown document", QvxInfo("10000000", "01200000", "08000000"), false, true, 8},
      {"document state", QvxInfo("01000000", "01200000", "07000000"), true, false, 0},
      {"page state", QvxInfo("00010000", "01200000", "07000000"), true, false, 0},
      {"document state, flag 0", QvxInfo("01000000", "00000000", "07000000"), false, false, 0},
      {"other kind", QvxInfo("02000000", "01200000", "07000000"), false, false, 0},
  };
  for (const auto& c : cases) {
    dv->synchro.clear();
    view->GetCachedPDUMgr().RemoveAll();
    view->GetCachedPDUMgr().Add(rotation);
    // Zero marks the start document as untouched, which is what the kinds other than start are
    // expected to leave.
    keeper.SetStartDocID(0);
    EXPECT_EQ(Deliver(c.pdu, kReplay), 0) << c.what;
    // The flag is the low 16 bits of the flag word.
    const std::vector<std::vector<unsigned long>> applied{{7, 0x2001, 3, 4, 5}};
    EXPECT_EQ(dv->synchro, c.synchro ? applied : std::vector<std::vector<unsigned long>>{})
        << c.what;
    EXPECT_EQ(view->GetCachedPDUMgr().GetCount(), c.cacheEmptied ? 0u : 1u) << c.what;
    EXPECT_EQ(keeper.GetStartDocID(), c.startDoc) << c.what;
  }
}

// The output lock is one higher while a PDU is applied, notifications are
// ignored meanwhile, and the count is back on every path.
TEST_F(DvDispatchTest, OutputLockOnEveryPath) {
  Join();
  CPDDocument doc;
  doc.SetDocID(7);
  app.AddDocument(&doc);
  doc.AddView(view.get());
  view->SetMasterDoc(&doc);
  CPDAdvancePagePDU advance;
  CPDMemArchive written;
  // The bytes come from the PDU's own serializer, so this case stays valid if its layout changes.
  ASSERT_TRUE(advance.SerializeToArchive(written, nullptr, 3));
  const B family(written.GetBuffer(), written.GetBuffer() + written.GetArchiveSize());
  // Cut inside the document id (the last two bytes are an optional tail).
  B familyCut = family;
  // Offset 4 is the low byte of the header's size field. Changing it alone is enough while the PDU
  // is shorter than 256 bytes. The buffer shrinks by the same 4 bytes, so header and buffer still
  // agree and the error has to come from reading the payload.
  familyCut[4] = static_cast<unsigned char>(family.size() - 4);
  familyCut.resize(family.size() - 4);
  // handlerRan is true just for the PDUs that end in one of DispatchView's two overrides. The
  // others are handled or refused without a log entry, so for them only the result and the
  // restored count can be checked.
  const struct {
    const char* what;
    B pdu;
    int result;
    bool handlerRan;
  } cases[] = {
      {"application", Pdu("01", "15000000", "05 00000000"), 0, false},
      {"application cut short", Pdu("01", "12000000", "05 0000"), -1, false},
      {"privileges", Pdu("06", "19000000", "01 0F000000 00000000"), 0, true},
      {"recording information", QvxInfo("01000000", "01200000", "07000000"), 0, true},
      {"recording information cut short", Pdu("51", "14000000", "20000000"), -1, false},
      {"document order", Pdu("14", "16000000", "0000 00000000"), 0, false},
      {"document order with a count past its payload", Pdu("14", "16000000", "0500 00000000"), -1,
       false},
      {"a family's PDU", family, 0, false},
      {"a family's PDU cut short", familyCut, -1, false},
      {"recording PDU of embedded objects", Pdu("50", "14000000", "00000000"), 0, false},
      {"general", Pdu("F1", "10000000", ""), 0, false},
      {"grouped", Pdu("F2", "10000000", ""), 0, false},
      {"header refused", Hex("07 10 00 01 FF000000"), -1, false},
      {"node command, consumed", Hex("07 08 00 22 00000000 00000003 00000010 00000002 00000007"
                                     "00000004 00 0000000000000000 00000002 AB CD"),
       0, false},
  };
  // The table runs a second time with a lock already held by the caller, so a handler that reset
  // the count to 0 instead of to its former value would be caught.
  for (bool outerLock : {false, true}) {
    COutputLock outer(outerLock ? view.get() : nullptr);
    const int before = view->GetOutputLockCount();
    for (const auto& c : cases) {
      dv->lockSeen.clear();
      dv->notifySeen.clear();
      EXPECT_EQ(Deliver(c.pdu), c.result) << c.what;
      EXPECT_EQ(view->GetOutputLockCount(), before) << c.what;
      if (c.handlerRan) {
        // Comparing with a one-element vector also proves that the handler ran exactly once.
        EXPECT_EQ(dv->lockSeen, std::vector<int>{before + 1}) << c.what;
        EXPECT_EQ(dv->notifySeen, std::vector<int>{0}) << c.what;
      } else {
        EXPECT_TRUE(dv->lockSeen.empty()) << c.what;
      }
    }
  }
  // The outer lock went with the loop's scope, so notifications are answered again.
  EXPECT_EQ(view->OnDocNotify(1, 0), 1);
  EXPECT_EQ(Deliver(B{}), -1);
  B one{7};
  EXPECT_EQ(view->DataIndication(2, one.data(), 0, kServer), -1);  // zero length, valid pointer
  doc.RemoveView(view.get());
}

// An object-data command for the node at path (0x10, 2, node), body AB CD.
B NodeCommand(const std::string& node) {
  // The header here is 8 bytes, not 16. The path has 3 ids and starts below the root, with the
  // document. The word 4 after the path does not show up in the body that the node logs; that body
  // begins at the 00 byte.
  return Hex("07 08 00 22 00000000 03000000 10000000 02000000 " + node +
             " 04000000 00 0000000000000000 02000000 AB CD");
}

TEST_F(DvDispatchTest, NodeCommandsReachTheirNodeOutsideTheOutputLock) {
  hmftest::Tree tree;  // root, document 0x10, page 2, object 7
  // The root is a local tree, so the pointer is cleared again at the end of the test.
  PDSetRootNode(&tree.root);
  EXPECT_EQ(Deliver(NodeCommand("07000000")), 0);
  ASSERT_EQ(tree.obj->log.size(), 1u);
  EXPECT_EQ(tree.obj->log[0].type, static_cast<uint32_t>(PD_DISP_CMD) + static_cast<uint32_t>(PD_NODECMD_OBJECT_DATA));
  EXPECT_EQ(tree.obj->log[0].body, Hex("00 0000000000000000 02000000 AB CD"));
  // A path to no node is consumed too, and nothing else handles it.
  EXPECT_EQ(Deliver(NodeCommand("63000000")), 0);
  EXPECT_EQ(tree.obj->log.size(), 1u);
  EXPECT_TRUE(dv->lockSeen.empty());
  EXPECT_EQ(view->GetOutputLockCount(), 0);
  PDSetRootNode(nullptr);
}

}  // namespace
