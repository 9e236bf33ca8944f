// The document channel written from a presenter's session: the recording
// engine's records against hand-written bytes, and a scripted session
// whose records read back through the recording's parser.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "tools/qvxrec/doc_rec_engine.h"
#include "tools/qvxrec/doc_session.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxrec {
namespace {

typedef std::vector<uint8_t> B;

using qvx_testing::Hex;

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// The recorder's marker before a payload record or a block.
void Mark(DocRecordingEngine& e, uint32_t word) {
  uint32_t mark[2] = {static_cast<uint32_t>(DocRecordingEngine::kApeHandle), word};
  e.Config(-200, Address(mark));
}

// One payload record (size 40, event 23, text "p1", page PDU type 3, flag 0,
// document 0x20001, page 2, object and both parameters none, three PDU bytes).
const char kPayload[] =
    "28000000 17 02000000 7031 03 00 01000200 02000000 FFFFFFFF FFFFFFFF FFFFFFFF 03000000 010203";

TEST(DocRecordingEngine, APayloadBecomesAnIndexRecordAtTheScriptsTime) {
  DocRecordingEngine e;
  e.SetTime(1500);
  B payload = Hex(kPayload);
  // Sent without the marker: the session's own traffic, not recorded.
  e.ApeSendData(DocRecordingEngine::kApeHandle, 0x600, 2, payload.data(), payload.size(), 0, 1);
  EXPECT_TRUE(e.IndexRecords().empty());
  Mark(e, 40);
  e.ApeSendData(DocRecordingEngine::kApeHandle, 0x600, 2, payload.data(), payload.size(), 0, 1);
  ASSERT_EQ(e.IndexRecords().size(), 1u);
  EXPECT_EQ(e.IndexRecords()[0].time, 1500u);
  // Size 54, reserved, kind 8, time 1500, the payload as it came.
  const B index = Hex(std::string("36000000 FFFFFFFF 0800 DC050000 ") + kPayload);
  EXPECT_EQ(e.IndexRecords()[0].bytes, index);

  // The hand-written record reads as the fields it was written from.
  B copy = index;
  CPDMemArchive ar(copy.data(), static_cast<unsigned long>(copy.size()), 0);
  CQVXIndexRecord r;
  ASSERT_TRUE(r.SerializeFrom(ar));
  r.m_oPayLoad.m_oData.SetOwner(1);
  EXPECT_EQ(r.m_nTime, 1500u);
  EXPECT_EQ(r.m_oPayLoad.m_nEventType, 23);
  EXPECT_EQ(std::string(r.m_oPayLoad.m_strToc.c_str()), "p1");
  EXPECT_EQ(r.m_oPayLoad.m_nType, 3);
  EXPECT_EQ(r.m_oPayLoad.m_nDocID, 0x20001u);
  EXPECT_EQ(r.m_oPayLoad.m_nPageID, 2u);
  EXPECT_EQ(r.m_oPayLoad.m_oData.GetSize(), 3u);

  // A payload whose size word disagrees with its length is left out.
  B cut = payload;
  cut.pop_back();
  Mark(e, 40);
  e.ApeSendData(DocRecordingEngine::kApeHandle, 0x600, 2, cut.data(), cut.size(), 0, 1);
  EXPECT_EQ(e.IndexRecords().size(), 1u);
  EXPECT_EQ(e.refused(), 1);
  // The refusal leaves nothing behind for the next record, nor does a
  // longer record before a shorter one.
  const std::string longerText =
      "2A000000 17 04000000 70317032 03 00 01000200 02000000 FFFFFFFF FFFFFFFF FFFFFFFF 03000000 010203";
  B longer = Hex(longerText);
  Mark(e, 40);
  e.ApeSendData(DocRecordingEngine::kApeHandle, 0x600, 2, longer.data(), longer.size(), 0, 1);
  Mark(e, 40);
  e.ApeSendData(DocRecordingEngine::kApeHandle, 0x600, 2, payload.data(), payload.size(), 0, 1);
  ASSERT_EQ(e.IndexRecords().size(), 3u);
  EXPECT_EQ(e.IndexRecords()[1].bytes, Hex("38000000 FFFFFFFF 0800 DC050000 " + longerText));
  EXPECT_EQ(e.IndexRecords()[2].bytes, index);
  EXPECT_EQ(e.refused(), 1);
}

TEST(DocRecordingEngine, AnnouncedBlocksGoToTheCacheWithTheirIndexEntries) {
  DocRecordingEngine e;
  auto block = [](const char* bytes, unsigned long size) {
    auto b = std::make_unique<CPDDataBlock>(size);
    b->Write(0, bytes, size);
    return b;
  };
  auto first = block("ABCD", 4);
  auto second = block("XY", 2);
  auto unannounced = block("Q", 1);
  unsigned long id = 0;
  ASSERT_EQ(e.AllocHandle(&id), 0);
  EXPECT_EQ(id, DocRecordingEngine::kFirstEntity);
  e.ApeSendSharedData(DocRecordingEngine::kApeHandle, 0x1005, unannounced->GetHandle(), 0x20001);
  Mark(e, 128);
  e.ApeSendSharedData(DocRecordingEngine::kApeHandle, 0x1000, first->GetHandle(), 0x20001);
  Mark(e, 128);
  e.ApeSendSharedData(DocRecordingEngine::kApeHandle, 0x1001, second->GetHandle(), 0x20001);
  // Entries: size 16, offset, cache id, document.
  EXPECT_EQ(e.CacheIndex(), Hex("10000000 00000000 00100000 01000200"
                                "10000000 1A000000 01100000 01000200"));
  // Cache records: version 1, size, session 6, cache id, reserved, length, bytes.
  EXPECT_EQ(e.CacheData(), Hex("0100 18000000 06000000 00100000 00000000 04000000 41424344"
                               "0100 16000000 06000000 01100000 00000000 02000000 5859"));

  qvxpfw::Recording rec;
  rec.AddChannel(6, "qvxpd");
  std::string error;
  ASSERT_TRUE(e.WriteInto(rec, 6, 9, &error)) << error;
  ASSERT_NE(rec.FindDataFile(9), nullptr);
  ASSERT_EQ(rec.FindChannel(6)->records.size(), 1u);
  // The cache index travels as session 99's index block naming file 9.
  CPSESendInitPDU index;
  index.Set(99, 9, true, e.CacheIndex());
  EXPECT_EQ(rec.FindChannel(6)->records[0].bytes, QVXPduToBytes(index));
  EXPECT_FALSE(e.WriteInto(rec, 6, 9, &error));  // the file id is taken now
  EXPECT_FALSE(e.WriteInto(rec, 7, 10, &error));  // no such channel
}

TEST(DocRecordingEngine, RunsOfIdsAreConfirmedFromTheRunLoopAfterTheCall) {
  struct Sink : IArmAllocHandleSink {
    int AllocHandleConfirm(unsigned long handle, unsigned long count, short result, unsigned long first) override {
      confirmed.push_back({handle, count, static_cast<unsigned long>(result), first});
      return 0;
    }
    int AllocNameHandleConfirm(unsigned long, unsigned long, NameHandle*, short, unsigned long) override { return 0; }
    std::vector<std::vector<unsigned long>> confirmed;
  } sink;
  DocRecordingEngine e;
  EXPECT_NE(e.AllocHandle(DocRecordingEngine::kApeHandle, 0, &sink), 0);
  EXPECT_NE(e.AllocHandle(DocRecordingEngine::kApeHandle, 2, nullptr), 0);
  ASSERT_EQ(e.AllocHandle(DocRecordingEngine::kApeHandle, 3, &sink), 0);
  EXPECT_TRUE(sink.confirmed.empty());  // the caller records its request first
  platform::RunLoop::Current().RunUntilIdle();
  using Row = std::vector<unsigned long>;
  EXPECT_EQ(sink.confirmed, (std::vector<Row>{{DocRecordingEngine::kApeHandle, 3, 0, DocRecordingEngine::kFirstEntity}}));
  // Single ids carry on after the run.
  unsigned long id = 0;
  ASSERT_EQ(e.AllocHandle(&id), 0);
  EXPECT_EQ(id, DocRecordingEngine::kFirstEntity + 3);
}

// A stored document of four pages, each with a shape group.
void SaveDocument(const std::wstring& path) {
  CPDDocument d;
  d.SetDocID(1);
  for (int i = 0; i < 4; ++i) {
    CPDWbPage* page = d.NewPage();
    page->SetModifiedFlag(1);
    auto* group = new CPDShapeGroup();
    group->SetPDDocument(&d);
    ASSERT_NE(page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0), 0u);
    ASSERT_TRUE(d.SaveImportingPage());
  }
  ASSERT_TRUE(d.Save(path.c_str(), 0, nullptr));
}

struct Played {
  uint32_t time;
  int event;
  unsigned long doc, page;
};

class Collector {
 public:
  unsigned long Take(CPDPduIntp* intp, long) {
    std::unique_ptr<CPDPduIntp> owned(intp);
    played.push_back({static_cast<uint32_t>(intp->GetTime()), intp->GetEventType(), intp->GetDocID(),
                      intp->GetPageID()});
    return 0;
  }
  std::vector<Played> played;
};

TEST(DocSession, AScriptedSessionReadsBackThroughTheRecordingParser) {
  PDTempFolderScope tmp;
  SaveDocument(PDUTF16String(tmp.Base() + "/four.hmf", 1));
  const std::string script =
      "channel 6 qvxpd\n"
      "at 4000 6 doc_page page=3\n"
      "at 0 6 doc_share path=four.hmf doc=0x20001 file=3\n"
      "at 1000 6 doc_page page=1\n"
      "at 2000 6 doc_page page=2\n"
      "at 3000 6 doc_rect from=1000:1000 to=5000:4000 color=2040D0\n";
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(ParseRecScript(script, RecordBuilderTable::Default(), rec, &error, tmp.Base())) << error;
  const qvxpfw::RecordedChannel* channel = rec.FindChannel(6);
  ASSERT_NE(channel, nullptr);
  ASSERT_NE(rec.FindDataFile(3), nullptr);

  Collector c;
  bool cacheIndex = false;
  int views = 0;
  // Each moment of the session ends with a sync record of its time, which
  // lets the channel play up to it.
  std::vector<uint32_t> syncs, moments;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    if (r.kind == QVX_PSE_SEND_CC_SYNC_DATA) {
      CPSESendSyncPDU sync;
      ASSERT_EQ(QVXPduFromBytes(sync, r.bytes.data(), r.bytes.size()), 1);
      EXPECT_EQ(sync.GetSyncTime(), r.time);
      syncs.push_back(r.time);
      continue;
    }
    ASSERT_EQ(r.kind, QVX_PSE_SEND_CC_INIT_DATA);
    // Nothing of a moment comes after its sync.
    EXPECT_TRUE(syncs.empty() || syncs.back() < r.time) << r.time;
    CPSESendInitPDU block;
    ASSERT_EQ(QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()), 1);
    std::vector<uint8_t> data(block.GetData(), block.GetData() + block.GetDataLen());
    CPDMemArchive ar(data.data(), static_cast<unsigned long>(data.size()), 0);
    if (block.GetSessionId() == 99) {
      cacheIndex = true;
      continue;
    }
    const size_t before = c.played.size();
    ASSERT_TRUE(Parse(ar, &c, &Collector::Take, 0));
    // A view record (the starting zoom) has no interpreter; every other
    // record gives exactly one, at its time.
    ASSERT_LE(c.played.size(), before + 1);
    if (c.played.size() == before) {
      ++views;
      continue;
    }
    EXPECT_EQ(c.played.back().time, r.time);
    if (moments.empty() || moments.back() != r.time) moments.push_back(r.time);
  }
  EXPECT_EQ(syncs, moments);
  EXPECT_EQ(syncs, (std::vector<uint32_t>{0, 1000, 2000, 3000, 4000}));
  EXPECT_TRUE(cacheIndex);
  EXPECT_EQ(views, 1);
  ASSERT_FALSE(c.played.empty());
  // Recording starts with the viewer's own state (its information document,
  // shown); the share comes next: the document, its pages, the switch to it.
  EXPECT_EQ(c.played[0].event, 18);
  EXPECT_EQ(c.played[0].doc, 0x10000u);
  const auto share =
      std::find_if(c.played.begin(), c.played.end(), [](const Played& p) { return p.doc == 0x20001u; });
  ASSERT_NE(share, c.played.end());
  EXPECT_EQ(share->event, 18);
  // Each turn records the page switch (23) at its time; the rectangle (6)
  // lands on page 2 at 3 s.
  // (The first page's switch is also written when it is announced.)
  std::vector<std::pair<uint32_t, unsigned long>> turns;
  std::vector<Played> annotations;
  for (const Played& p : c.played) {
    const bool turn = p.event == 23 && p.doc == 0x20001u;
    if (turn && (turns.empty() || turns.back() != std::make_pair(p.time, p.page))) {
      turns.emplace_back(p.time, p.page);
    }
    if (p.event == 6) annotations.push_back(p);
  }
  EXPECT_EQ(turns, (std::vector<std::pair<uint32_t, unsigned long>>{{0, 0}, {1000, 1}, {2000, 2}, {4000, 3}}));
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(annotations[0].time, 3000u);
  EXPECT_EQ(annotations[0].page, 2u);
}

// The presenter's zoom is recorded as a view record (type 5) at its time,
// carrying the zoom factor last, after the starting one the share writes.
// It is her zoom's read-out, which playback does not apply, but the
// recording keeps it.
TEST(DocSession, AZoomIsRecordedAsAViewRecordAtItsTime) {
  PDTempFolderScope tmp;
  SaveDocument(PDUTF16String(tmp.Base() + "/four.hmf", 1));
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(ParseRecScript("channel 6 qvxpd\nat 0 6 doc_share path=four.hmf doc=0x20001\n"
                             "at 1000 6 doc_page page=1\nat 2000 6 doc_zoom percent=150\n",
                             RecordBuilderTable::Default(), rec, &error, tmp.Base()))
      << error;
  const qvxpfw::RecordedChannel* channel = rec.FindChannel(6);
  ASSERT_NE(channel, nullptr);
  std::vector<std::pair<uint32_t, float>> views;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    if (r.kind != QVX_PSE_SEND_CC_INIT_DATA) continue;
    CPSESendInitPDU block;
    ASSERT_EQ(QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()), 1);
    if (block.GetSessionId() == 99) continue;
    std::vector<uint8_t> data(block.GetData(), block.GetData() + block.GetDataLen());
    CPDMemArchive ar(data.data(), static_cast<unsigned long>(data.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    if (index.m_oPayLoad.m_nType != 5) continue;
    const unsigned long size = index.m_oPayLoad.m_oData.GetSize();
    ASSERT_GE(size, 4u);
    float zoom = 0;
    std::memcpy(&zoom, index.m_oPayLoad.m_oData.GetMem() + size - 4, sizeof zoom);
    views.emplace_back(index.m_nTime, zoom);
  }
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].first, 0u);
  EXPECT_EQ(views[1], std::make_pair(2000u, 1.5f));
}

// A viewport and a fit: each a view record of the page shown at its time,
// for the shared document, with the values the line gave (the viewport's
// origin in twips, its zoom) and the page's rotation; a zoom beyond what a
// document keeps is refused.
TEST(DocSession, AViewportAndAFitAreRecordedAsTheViewEveryoneIsShown) {
  PDTempFolderScope tmp;
  SaveDocument(PDUTF16String(tmp.Base() + "/four.hmf", 1));
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(ParseRecScript("channel 6 qvxpd\nat 0 6 doc_share path=four.hmf doc=0x20001\n"
                             "at 1000 6 doc_page page=2\nat 2000 6 doc_viewport at=600:900 percent=150\n"
                             "at 3000 6 doc_fit\n",
                             RecordBuilderTable::Default(), rec, &error, tmp.Base()))
      << error;
  const qvxpfw::RecordedChannel* channel = rec.FindChannel(6);
  ASSERT_NE(channel, nullptr);
  struct View {
    uint32_t time, page;
    int action;
    std::vector<uint8_t> after;  // what follows the PDU
  };
  std::vector<View> views;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    if (r.kind != QVX_PSE_SEND_CC_INIT_DATA) continue;
    CPSESendInitPDU block;
    ASSERT_EQ(QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()), 1);
    if (block.GetSessionId() == 99) continue;
    std::vector<uint8_t> data(block.GetData(), block.GetData() + block.GetDataLen());
    CPDMemArchive ar(data.data(), static_cast<unsigned long>(data.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    CQVXPayLoad& p = index.m_oPayLoad;
    if (p.m_nType != 5 || p.m_nEventType != 255 || p.m_nDocID != 0x20001) continue;
    std::vector<uint8_t> pdu(p.m_oData.GetMem(), p.m_oData.GetMem() + p.m_oData.GetSize());
    CPDMemArchive in(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
    CPDViewingPDU view;
    ASSERT_TRUE(view.SerializeFromArchive(in));
    EXPECT_EQ(view.GetDocumentID(), 0x20001u);
    EXPECT_EQ(view.GetPageID(), p.m_nPageID);
    views.push_back({index.m_nTime, p.m_nPageID, view.GetAction(),
                     std::vector<uint8_t>(pdu.begin() + in.GetPosition(), pdu.end())});
  }
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].time, 2000u);
  EXPECT_EQ(views[0].page, 2u);
  EXPECT_EQ(views[0].action, 7);
  // 600 and 900 twips, 1.5 as a float, the page not turned: little-endian.
  EXPECT_EQ(views[0].after, (std::vector<uint8_t>{0x58, 0x02, 0, 0, 0x84, 0x03, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0}));
  EXPECT_EQ(views[1].time, 3000u);
  EXPECT_EQ(views[1].page, 2u);
  EXPECT_EQ(views[1].action, 4);
  EXPECT_EQ(views[1].after, (std::vector<uint8_t>{0, 0}));
  qvxpfw::Recording refused;
  EXPECT_FALSE(ParseRecScript("channel 6 qvxpd\nat 0 6 doc_share path=four.hmf doc=0x20001\n"
                              "at 1000 6 doc_viewport at=0:0 percent=500\n",
                              RecordBuilderTable::Default(), refused, &error, tmp.Base()));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

// A click on a page whose shapes have no build: the line says so.
TEST(DocSession, ABuildStepOnAPageWithoutBuildsNamesThePage) {
  PDTempFolderScope tmp;
  SaveDocument(PDUTF16String(tmp.Base() + "/four.hmf", 1));
  qvxpfw::Recording rec;
  std::string error;
  EXPECT_FALSE(ParseRecScript("channel 6 qvxpd\nat 0 6 doc_share path=four.hmf\nat 1000 6 doc_page page=2\n"
                              "at 2000 6 doc_build\n",
                              RecordBuilderTable::Default(), rec, &error, tmp.Base()));
  EXPECT_NE(error.find("line 4: doc_build: page 2 has no build step left"), std::string::npos) << error;
}

int RunQvxrec(std::vector<std::string> args) {
  args.insert(args.begin(), QVXREC_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, QVXREC_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool finds a shared document beside the script, or in the folder
// --documents names.
TEST(DocSession, TheToolFindsSharedDocumentsBesideTheScriptOrInTheFolderGiven) {
  PDTempFolderScope tmp;
  const std::string docs = tmp.Base() + "/docs", scripts = tmp.Base() + "/scripts";
  ASSERT_TRUE(std::filesystem::create_directory(docs));
  ASSERT_TRUE(std::filesystem::create_directory(scripts));
  SaveDocument(PDUTF16String(docs + "/four.hmf", 1));
  std::ofstream(scripts + "/share.txt") << "channel 6 qvxpd\nat 0 6 doc_share path=four.hmf\n";
  std::ofstream(docs + "/share.txt") << "channel 6 qvxpd\nat 0 6 doc_share path=four.hmf\n";
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--documents=" + docs, scripts + "/share.txt", tmp.Base() + "/a.qvxrec"}, 0},
      {{docs + "/share.txt", tmp.Base() + "/b.qvxrec"}, 0},
      {{scripts + "/share.txt", tmp.Base() + "/c.qvxrec"}, 1},  // not beside it
      {{"--documents=" + scripts, docs + "/share.txt", tmp.Base() + "/d.qvxrec"}, 1},
      {{"--documents=", scripts + "/share.txt", tmp.Base() + "/e.qvxrec"}, 2},
      {{"--documents=" + docs, scripts + "/share.txt"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(RunQvxrec(c.args), c.status);
    if (c.args.size() == 3) {
      EXPECT_EQ(std::filesystem::exists(c.args[2]), c.status == 0);
    }
  }
}

// The presenter's steps on the sample presentation's animated page: each
// step and the press are recorded at their times with the presenter's
// animation context, and between them what the presenter's page played
// (its effects starting and ending) is recorded at the times it happened.
TEST(DocSession, AnimationStepsAndAPressAreRecordedWithWhatThePresentersPagePlayed) {
  const std::string script = std::string("channel 6 qvxpd\n") +
                             "at 0 6 doc_share path=" QVXREC_SAMPLE_PRESENTATION "\n"
                             "at 500 6 doc_page page=6\n"
                             "at 1000 6 doc_step\n"
                             "at 3000 6 doc_step\n"
                             "at 5000 6 doc_press at=10500:7800\n"
                             "at 6000 6 doc_press at=100:100\n";
  qvxpfw::Recording rec;
  std::string error;
  // The session plays on a clock of its own and gives the caller's back.
  platform::ManualClock callers;
  platform::RunLoop::Main().SetClock(&callers);
  ASSERT_TRUE(ParseRecScript(script, RecordBuilderTable::Default(), rec, &error)) << error;
  EXPECT_EQ(platform::RunLoop::Main().clock(), &callers);
  EXPECT_EQ(callers.Now(), platform::Duration::zero());
  platform::RunLoop::Main().SetClock(nullptr);
  const qvxpfw::RecordedChannel* channel = rec.FindChannel(6);
  ASSERT_NE(channel, nullptr);
  Collector c;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    if (r.kind == QVX_PSE_SEND_CC_SYNC_DATA) continue;
    CPSESendInitPDU block;
    ASSERT_EQ(QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()), 1);
    if (block.GetSessionId() == 99) continue;
    std::vector<uint8_t> data(block.GetData(), block.GetData() + block.GetDataLen());
    CPDMemArchive ar(data.data(), static_cast<unsigned long>(data.size()), 0);
    ASSERT_TRUE(Parse(ar, &c, &Collector::Take, 0));
  }
  std::vector<uint32_t> times;
  for (const Played& p : c.played) {
    if (p.event == 15) {
      EXPECT_EQ(p.page, 6u);
      times.push_back(p.time);
    }
  }
  ASSERT_FALSE(times.empty());
  auto at = [&](uint32_t t) { return std::count(times.begin(), times.end(), t); };
  EXPECT_GE(at(1000), 1);
  EXPECT_GE(at(3000), 1);
  EXPECT_GE(at(5000), 1);
  // The press beside every shape triggers nothing and sends nothing.
  EXPECT_EQ(std::count_if(times.begin(), times.end(), [](uint32_t t) { return t >= 6000; }), 0);
  // The fade and the spin after it played on the presenter's page from
  // its first step on: their ends are recorded, a tick after they came.
  EXPECT_GT(std::count_if(times.begin(), times.end(), [](uint32_t t) { return t > 1000 && t < 3000; }), 0);
  EXPECT_EQ(std::count_if(times.begin(), times.end(), [](uint32_t t) { return t > 500 && t < 1000; }), 0);
}

TEST(DocSession, AStepNeedsAnAnimatedPage) {
  PDTempFolderScope tmp;
  SaveDocument(PDUTF16String(tmp.Base() + "/four.hmf", 1));
  for (const char* word : {"doc_step", "doc_press at=10:10"}) {
    SCOPED_TRACE(word);
    qvxpfw::Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecScript(std::string("channel 6 qvxpd\nat 0 6 doc_share path=four.hmf\nat 10 6 ") + word + "\n",
                                RecordBuilderTable::Default(), r, &error, tmp.Base()));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("page 0 has no animation"), std::string::npos) << error;
  }
}

TEST(DocSession, BadLinesNameThemselves) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"at 0 6 doc_page page=1", "no document is shared yet"},
      {"at 0 6 doc_share path=/nonexistent/x.hmf", "does not open"},
      {"at 0 6 doc_share", "path= is missing"},
      {"at 0 6 doc_rect from=1:2", "to=X:Y is missing"},
      {"at 0 6 doc_pen pt=1:2 pt=x:3", "pt=x:3 is not X:Y"},
      {"at 0 6 doc_zoom", "percent= is missing"},
      {"at 0 6 doc_viewport at=1:2", "percent= is missing"},
      {"at 0 6 doc_viewport percent=150", "at=X:Y is missing"},
      {"at 0 6 doc_fit", "no document is shared yet"},
      {"at 0 6 doc_pointer at=1:2 color=12", "color=12 is not RRGGBB"},
      {"at 0 6 doc_page page=1 bogus=2", "takes no bogus="},
      {"at 0 6 doc_build", "no document is shared yet"},
      {"at 0 6 doc_build step=2", "step= needs group="},
      {"at 0 6 doc_step", "no document is shared yet"},
      {"at 0 6 doc_press", "at=X:Y is missing"},
      {"at 0 6 doc_media object=1 scene=rewind", "scene=rewind is not play, pause, seek or stop"},
      {"at 0 6 doc_media scene=play", "object= is missing"},
      {"at 0 6 doc_media object=1 scene=seek", "a seek needs at="},
      {"at 0 6 doc_media object=1 scene=play at=2147483648", "at=2147483648 is out of range"},
      {"at 0 6 doc_media object=1 scene=play", "no document is shared yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    qvxpfw::Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecScript(std::string("channel 6 qvxpd\n") + c.line + "\n", RecordBuilderTable::Default(),
                                r, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qvxrec
