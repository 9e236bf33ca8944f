// The recorder on a conference data view with a scripted engine: what a
// start writes as presenter and in which order, what reaches the engine
// for one payload record, and when a record is refused.
#include "documentshare/dvsrc/pd_qvx_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "outside/playercontract/trace_front_testing.h"

namespace {

typedef std::vector<unsigned char> B;

// One write that reached the engine: a payload record (the recorder's
// marker came just before it) or an ordinary send to the session.
struct Write {
  bool payload;
  B bytes;
};

std::vector<Write> Writes(const FakeEngine& e) {
  std::vector<Write> out;
  size_t config = 0, sent = 0;
  bool marked = false;
  for (const std::string& call : e.calls) {
    if (call == "Config") {
      const auto& c = e.configs[config++];
      marked = c.first == CPDQvxRecord::kConfigRecord && c.second.size() == 2 &&
               c.second[1] == CPDQvxRecord::kMarkPayload;
    } else if (call == "ApeSendData") {
      if (sent < e.sent.size()) out.push_back({marked, e.sent[sent++].bytes});
      marked = false;
    }
  }
  return out;
}

// A payload record read back with the recording's reader.
struct Parsed {
  int event, type;
  uint32_t doc, page;
  B pdu;
};

std::vector<Parsed> Payloads(const FakeEngine& e) {
  std::vector<Parsed> out;
  for (Write& w : Writes(e)) {
    if (!w.payload) continue;
    CPDMemArchive ar(w.bytes.data(), static_cast<unsigned long>(w.bytes.size()), 0);
    CQVXPayLoad p;
    EXPECT_TRUE(p.SerializeFrom(ar, static_cast<unsigned long>(w.bytes.size())));
    EXPECT_EQ(ar.Tell(), static_cast<long>(w.bytes.size()));
    // The bytes read belong to whoever takes them: here the holder again.
    p.m_oData.SetOwner(1);
    const unsigned char* data = p.m_oData.GetMem();
    out.push_back({p.m_nEventType, p.m_nType, p.m_nDocID, p.m_nPageID,
                   data != nullptr ? B(data, data + p.m_oData.GetSize()) : B()});
  }
  return out;
}

std::vector<int> Events(const std::vector<Parsed>& payloads) {
  std::vector<int> events;
  for (const Parsed& p : payloads) events.push_back(p.event);
  return events;
}

class PDQvxRecordTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    CDvApp::Reset();
    g_nMeetingSession = 0;
    // The view's own recorder, not the fixture's keeping one.
    view->SetQVXRecorder(nullptr);
    for (CPDDocument* d : {&shown, &other}) {
      for (unsigned short p = 0; p < d->GetPageCount(); ++p) d->AddPageOffsetItem(p);
      app.AddDocument(d);
    }
    CDvApp::SetActiveDoc({true, 0, 0, &shown});
  }
  void TearDown() override {
    app.RemoveDocument(&shown);
    app.RemoveDocument(&other);
    CDvApp::Reset();
    g_nMeetingSession = 0;
    DvViewTest::TearDown();
  }
  CPDQvxRecord& recorder() { return *view->GetQVXRecorder(); }
  static CPDDocument& Doc(CPDDocument& d, unsigned long id, unsigned long pages, long current) {
    d.SetDocID(id);
    d.SetPageCount(pages);
    d.SetCurrentPagePos(static_cast<int>(current));
    return d;
  }

  PDTempFolderScope tmp;
  CPDDocument shownDoc, otherDoc;
  CPDDocument& shown = Doc(shownDoc, 7, 2, 1);
  CPDDocument& other = Doc(otherDoc, 9, 1, 0);
};

TEST_F(PDQvxRecordTest, StartingAsPresenterWritesTheStartingStateInOrder) {
  app.SetPresenter(true);
  shown.SetOpenedByMe(1);
  Connect();
  engine.calls.clear();
  engine.configs.clear();
  engine.sent.clear();
  ASSERT_EQ(view->QvxDoCommand(0, 0, 0), 0);
  EXPECT_TRUE(recorder().IsRecording());
  EXPECT_EQ(recorder().GetStartDocID(), 7u);

  const std::vector<Parsed> payloads = Payloads(engine);
  // Cleared drawings of every page of every document, the document's
  // header, the switch to it, the switch to its current page, the zoom.
  EXPECT_EQ(Events(payloads), (std::vector<int>{7, 7, 7, 128, 129, 131, 255}));
  ASSERT_EQ(payloads.size(), 7u);
  EXPECT_EQ(payloads[2].doc, 9u);
  EXPECT_EQ(payloads[3].doc, 7u);
  EXPECT_EQ(payloads[5].page, 1u);
  // Each record carries its PDU bytes whole.
  CPDPagePDU page;
  page.SetAction(8);
  page.SetPageID(1).SetDocumentID(7).SetParam(1);
  CPDMemArchive pageBytes;
  ASSERT_TRUE(page.SerializeToArchive(pageBytes, nullptr, 3));
  EXPECT_EQ(payloads[5].pdu, B(pageBytes.GetBuffer(), pageBytes.GetBuffer() + pageBytes.GetArchiveSize()));

  // Last, to the session: the recording information, kind 16, the whole
  // document recorded (opened here).
  const std::vector<Write> writes = Writes(engine);
  ASSERT_FALSE(writes.empty());
  EXPECT_FALSE(writes.back().payload);
  CPDQvxInfo info;
  info.SetType(16);
  info.SetDocID(7);
  info.SetPageID(1);
  info.SetFlag(0x2002);
  CPDMemArchive infoBytes;
  ASSERT_TRUE(info.SerializeToArchive(infoBytes, nullptr, 3));
  EXPECT_EQ(writes.back().bytes, B(infoBytes.GetBuffer(), infoBytes.GetBuffer() + infoBytes.GetArchiveSize()));
  // The payload records went to the view's channel through its APE handle.
  for (const FakeEngine::Sent& s : engine.sent) EXPECT_EQ(s.apeHandle, engine.attachHandle);
}

TEST_F(PDQvxRecordTest, ADocumentOpenedElsewhereIsAnnouncedWithItsPageCount) {
  app.SetPresenter(true);
  shown.SetOpenedByMe(0);
  Connect();
  engine.sent.clear();
  view->QvxDoCommand(3, 0, 0);
  CPDQvxInfo info;
  info.SetType(16);
  info.SetDocID(7);
  info.SetPageID(1);
  info.SetFlag(0x1102);
  info.SetParam0(0);
  info.SetParam1(2);
  CPDMemArchive bytes;
  ASSERT_TRUE(info.SerializeToArchive(bytes, nullptr, 3));
  ASSERT_FALSE(engine.sent.empty());
  EXPECT_EQ(engine.sent.back().bytes, B(bytes.GetBuffer(), bytes.GetBuffer() + bytes.GetArchiveSize()));
}

TEST_F(PDQvxRecordTest, BeforeTheSessionConnectsOnlyTheClearingIsWrittenTheRestFollowsOnConnect) {
  app.SetPresenter(true);
  view->SetArmEngine(&engine);
  view->GetArmContext()->SetApeHandle(engine.attachHandle);
  ASSERT_EQ(view->QvxDoCommand(0, 0, 0), 0);
  EXPECT_TRUE(recorder().IsRecording());
  // Not connected: the records are still handed to the engine.
  EXPECT_EQ(Events(Payloads(engine)), (std::vector<int>{7, 7, 7}));
  engine.calls.clear();
  engine.configs.clear();
  engine.sent.clear();
  Connect();
  EXPECT_EQ(Events(Payloads(engine)), (std::vector<int>{128, 129, 131, 255}));
}

TEST_F(PDQvxRecordTest, AnAttendeeRecordsNoStartingState) {
  Connect();
  engine.calls.clear();
  engine.sent.clear();
  view->QvxDoCommand(0, 0, 0);
  EXPECT_TRUE(recorder().IsRecording());
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(PDQvxRecordTest, ABreakoutSessionWritesNothingAndTheCallerLearnsIt) {
  app.SetPresenter(true);
  Connect();
  g_nMeetingSession = CPDQvxRecord::kBreakoutSession;
  engine.calls.clear();
  engine.sent.clear();
  view->QvxDoCommand(0, 0, 0);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_FALSE(recorder().OnStartRecord(0, view.get(), &app));

  CQVXPayLoad payload;
  payload.m_nEventType = 23;
  EXPECT_FALSE(recorder().SendPdu(payload, 2, 0));
  EXPECT_FALSE(recorder().RecordPdu(payload, 2, 0));
  // A hook learns of the loss too.
  CPDMemArchive ar;
  ar << static_cast<uint32_t>(1);
  EXPECT_FALSE(view->QvxRecord(ar, 3, 23, 7, 0));
  EXPECT_TRUE(engine.sent.empty());

  g_nMeetingSession = 0;
  EXPECT_TRUE(recorder().SendPdu(payload, 2, 0));
  EXPECT_TRUE(view->QvxRecord(ar, 3, 23, 7, 0));
  EXPECT_EQ(engine.sent.size(), 2u);
}

TEST_F(PDQvxRecordTest, ARecordIsDroppedWithoutViewOrEngineAndWhenTheEngineRefusesIt) {
  CPDQvxRecord lone;
  CQVXPayLoad payload;
  EXPECT_FALSE(lone.SendPdu(payload, 2, 0));  // no view

  Connect();
  view->QvxDoCommand(0, 0, 0);
  engine.sendAnswers = {7};
  EXPECT_FALSE(recorder().SendPdu(payload, 2, 0));
  EXPECT_TRUE(recorder().SendPdu(payload, 2, 0));

  view->SetArmEngine(nullptr);
  EXPECT_FALSE(recorder().SendPdu(payload, 2, 0));
  view->SetArmEngine(&engine);
}

TEST_F(PDQvxRecordTest, OnePayloadRecordReachesTheEngineAfterItsMarker) {
  Connect();
  view->QvxDoCommand(0, 0, 0);
  engine.calls.clear();
  engine.configs.clear();
  engine.sent.clear();
  CQVXPayLoad payload;
  payload.m_nEventType = 6;
  payload.m_strToc = "t";
  payload.m_nType = 5;
  payload.m_nDocID = 7;
  payload.m_nPageID = 1;
  unsigned char pdu[] = {0xAA, 0xBB};
  payload.m_oData.Attach(pdu, 2, 0);
  EXPECT_TRUE(recorder().SendPdu(payload, 3, 0));
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"Config", "ApeSendData"}));
  ASSERT_EQ(engine.configs.size(), 1u);
  EXPECT_EQ(engine.configs[0].first, -200);
  EXPECT_EQ(engine.configs[0].second, (std::vector<uint32_t>{static_cast<uint32_t>(engine.attachHandle), 40}));
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, kChannel);
  EXPECT_EQ(engine.sent[0].priority, 3);
  // Size 35 + 1 + 2, event, text, type, flag, five ids, the PDU.
  EXPECT_EQ(engine.sent[0].bytes,
            (B{0x26, 0, 0, 0, 6, 1, 0, 0, 0, 't', 5, 0, 7, 0, 0, 0, 1, 0, 0, 0,
               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
               2, 0, 0, 0, 0xAA, 0xBB}));

  // A block is announced with its own marker; without a view nothing is.
  EXPECT_TRUE(recorder().SendData(12, 0));
  ASSERT_EQ(engine.configs.size(), 2u);
  EXPECT_EQ(engine.configs[1].second, (std::vector<uint32_t>{static_cast<uint32_t>(engine.attachHandle), 128}));
  CPDQvxRecord lone;
  EXPECT_TRUE(lone.SendData(12, 0));
}

// The embedded objects' runtime hands over a node command's fields and
// bytes; they are written as one payload record with no text.
TEST_F(PDQvxRecordTest, ANodeCommandIsWrittenAsAPayloadRecord) {
  Connect();
  view->QvxDoCommand(0, 0, 0);
  engine.sent.clear();
  const unsigned char pdu[] = {0xAA, 0xBB};
  CPDCommRecord record;
  record.eventType = 44;
  record.pduType = 34;
  record.flag = 0x10;
  record.docId = 0x10;
  record.pageId = 2;
  record.objId = 7;
  record.param2 = 0x5E;
  record.data = pdu;
  record.size = 2;
  CPDCommRecorder& rec = recorder();
  EXPECT_TRUE(rec.RecordNodeCommand(record, 2, 0));
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].priority, 2);
  // Size 35 + 2, event, no text, type, flag, five ids, the PDU.
  EXPECT_EQ(engine.sent[0].bytes,
            (B{0x25, 0, 0, 0, 44, 0, 0, 0, 0, 34, 0x10, 0x10, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0,
               0xFF, 0xFF, 0xFF, 0xFF, 0x5E, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));
  // Dropped without a view, and the caller learns it.
  CPDQvxRecord lone;
  EXPECT_FALSE(lone.RecordNodeCommand(record, 2, 0));
}

TEST_F(PDQvxRecordTest, StartingWithoutApplicationOrViewLeavesRecordingOff) {
  CPDQvxRecord r;
  r.StartRecording(4, nullptr, &app);
  EXPECT_FALSE(r.IsRecording());
  r.StartRecording(4, view.get(), nullptr);
  EXPECT_FALSE(r.IsRecording());
  EXPECT_EQ(r.GetRemoteView(), nullptr);
  r.StartRecording(4, view.get(), &app);
  EXPECT_TRUE(r.IsRecording());
  EXPECT_EQ(r.GetConferenceID(), 4u);
}

TEST_F(PDQvxRecordTest, StopAndPauseClearTheState) {
  CPDQvxRecord r;
  r.StartRecording(4, view.get(), &app);
  // Without an application only the state is cleared.
  shown.QvxSetDocCapturedFlag(0);
  r.StopRecording(4, view.get(), nullptr);
  EXPECT_FALSE(r.IsRecording());
  EXPECT_EQ(r.GetRemoteView(), nullptr);
  EXPECT_EQ(r.GetConferenceID(), 0xFFFFFFFFu);
  EXPECT_FALSE(shown.QvxIsDocCaptured());
  // With one every document is marked captured.
  r.StartRecording(4, view.get(), &app);
  r.StopRecording(4, view.get(), &app);
  EXPECT_TRUE(shown.QvxIsDocCaptured());
  EXPECT_TRUE(other.QvxIsDocCaptured());

  r.StartRecording(4, view.get(), &app);
  r.PauseRecording(4, view.get(), &app);
  EXPECT_FALSE(r.IsRecording());
  EXPECT_TRUE(r.IsPaused());
  EXPECT_EQ(r.GetRemoteView(), nullptr);
}

TEST_F(PDQvxRecordTest, SharedDataConfigurationFollowsTheMode) {
  CPDQvxRecord fixed;
  EXPECT_EQ(fixed.GetMode(), 0x11u);
  EXPECT_TRUE(fixed.ConfigShareData(5));
  struct Refusing : CPDQvxRecord {
    Refusing() { m_dwMode = 0x31; }
  } refusing;
  EXPECT_FALSE(refusing.ConfigShareData(5));
}

TEST_F(PDQvxRecordTest, PlayingModeIsKeptAndOnlyNoted) {
  CPDQvxRecord r;
  EXPECT_FALSE(r.IsPlayMode());
  EXPECT_EQ(r.SetQvxPlayingMode(1), &r);
  EXPECT_TRUE(r.IsPlayMode());
  view->QvxSetPlayingMode(1);
  EXPECT_TRUE(view->QvxGetPlayingMode());
  // Playing mode blocks nothing by itself.
  Connect();
  view->QvxDoCommand(0, 0, 0);
  CQVXPayLoad payload;
  EXPECT_TRUE(recorder().SendPdu(payload, 2, 0));
}

#ifdef DOC_SHARE_FAKE_APP_DIR
// The stand-in trace bundle writes each trace line as "level|module|text".
class PDQvxRecordTraceTest : public PDQvxRecordTest {
 protected:
  void SetUp() override {
    PDQvxRecordTest::SetUp();
    trace_file_ = tmp.Base() + "/traces.txt";
    ASSERT_EQ(setenv("KQUTIL_TRACE_FILE", trace_file_.c_str(), 1), 0);
    ASSERT_TRUE(tndtra_rebind_for_testing(DOC_SHARE_FAKE_APP_DIR));
  }
  void TearDown() override {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
    PDQvxRecordTest::TearDown();
  }
  std::string Take() {
    std::ifstream in(trace_file_);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(trace_file_.c_str());
    return s.str();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string trace_file_;
};

TEST_F(PDQvxRecordTraceTest, ARecordsTextAndBytesStayOutOfTheTrace) {
  Connect();
  view->QvxDoCommand(0, 0, 0);
  Take();
  CQVXPayLoad payload;
  payload.m_nEventType = 6;
  payload.m_strToc = "Salary review";
  payload.m_nDocID = 7;
  unsigned char pdu[] = {'S', 'E', 'C', 'R', 'E', 'T', 0x5A, 0xA5};
  payload.m_oData.Attach(pdu, sizeof pdu, 0);
  ASSERT_TRUE(recorder().SendPdu(payload, 2, 0));
  const std::string traces = Take();
  // Lengths and ids are there; the text and the bytes are not, in any form.
  EXPECT_NE(traces.find("CPDQvxRecord::RecordPdu, nRet=0"), std::string::npos) << traces;
  EXPECT_NE(traces.find("doc=7"), std::string::npos) << traces;
  for (const char* secret : {"Salary", "SECRET", "53 45 43", "5A A5", "RecordPdu():"}) {
    EXPECT_EQ(traces.find(secret), std::string::npos) << secret << " in\n" << traces;
  }
}

TEST_F(PDQvxRecordTraceTest, ADroppedRecordIsTracedOnceByItsHook) {
  Connect();
  view->QvxDoCommand(0, 0, 0);
  g_nMeetingSession = CPDQvxRecord::kBreakoutSession;
  Take();
  float zoom = 1.5f;
  view->QVX2OnChangeCurrentZoom(zoom);
  const std::string traces = Take();
  EXPECT_EQ(Count(traces, "Unsupport BO session"), 1u) << traces;
  EXPECT_EQ(Count(traces, "record dropped"), 1u) << traces;
  EXPECT_NE(traces.find("8|PD|(Qvx2) CDvRemoteView::QvxRecord, record dropped, type=5, event=255"),
            std::string::npos)
      << traces;
}
#endif

}  // namespace
