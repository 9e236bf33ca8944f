// The recording tool's presenter draws through the viewer's annotation
// tools: each drawing is an object of the current page, on the page view's
// pixel grid, made by this user, and recorded once as the view records it.
#include "tools/qvxrec/doc_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "tools/mkclip/clip_writer.h"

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

// The sample presentation's media page: a movie, a sound clip and a Flash
// movie, all carried in the document. Turned to, each object opens its file through
// the embedded-media bundle and publishes it as the presenter's client
// does: its file information and block ids as node records of the page,
// and the file's bytes, block by block, in the data file.
class DocPresenterMediaTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kMediaPage = 9;
  void SetUp() override { platform::paths::SetApplicationFolderForTesting(QVXREC_APP_DIR); }
  void TearDown() override { platform::paths::SetApplicationFolderForTesting(""); }

  // The page's media objects by object id.
  static std::map<unsigned long, CPDNodeHMF*> MediaObjects(CPDWbPage* page) {
    std::map<unsigned long, CPDNodeHMF*> out;
    for (unsigned short i = 0; page != nullptr && i < page->GetObjectTableCount(); ++i) {
      CPDObjectTable* t = page->GetObjectTableAt(i);
      for (unsigned long k = 0; t != nullptr && k < t->GetItemCount(); ++k) {
        if (auto* n = dynamic_cast<CPDNodeHMF*>(t->GetItemAt(k)->pObject)) out[n->GetNodeID()] = n;
      }
    }
    return out;
  }

  // The data file's blocks by cache id: each cache record is version (2),
  // size of the rest (4), session, cache id, reserved, length (4 each), then
  // the block.
  static std::map<uint32_t, std::vector<uint8_t>> Blocks(const std::vector<uint8_t>& data) {
    std::map<uint32_t, std::vector<uint8_t>> out;
    auto le32 = [&](size_t at) {
      return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
             uint32_t(data[at + 3]) << 24;
    };
    for (size_t p = 0; p + 22 <= data.size();) {
      const uint32_t rest = le32(p + 2), id = le32(p + 10), length = le32(p + 18);
      if (p + 22 + length > data.size() || rest != 20 + length) {
        ADD_FAILURE() << "cache record at " << p << " does not fit";
        break;
      }
      out[id].assign(data.begin() + long(p + 22), data.begin() + long(p + 22 + length));
      p += 2 + rest;
    }
    return out;
  }
};

TEST_F(DocPresenterMediaTest, ObjectsTurnedToPublishTheFilesTheirDocumentCarries) {
  DocPresenter presenter;
  std::string error;
  ASSERT_TRUE(presenter.Share(QVXREC_SAMPLE_PRESENTATION, 0x20001, &error)) << error;
  presenter.PlayUntil(1000);
  ASSERT_TRUE(presenter.TurnTo(kMediaPage, &error)) << error;
  // The files go out on the session's clock, a block of 64000 bytes each
  // 50 ms: 20 s is ample for the sample's few megabytes.
  presenter.PlayUntil(21000);

  const std::map<unsigned long, CPDNodeHMF*> objects = MediaObjects(presenter.document()->GetCurrentPage());
  ASSERT_EQ(objects.size(), 3u);
  std::map<unsigned long, int> infos;
  std::map<unsigned long, std::pair<uint32_t, uint32_t>> ids;
  for (const auto& r : presenter.engine().IndexRecords()) {
    std::vector<uint8_t> bytes = r.bytes;
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    const CQVXPayLoad& p = index.m_oPayLoad;
    if (p.m_nPageID != kMediaPage || objects.count(p.m_nObjID) == 0) continue;
    // The object's own question for files and, with the turn, its file's
    // information: the playback hands the object what was there then.
    if (p.m_nEventType == 43 && r.time == 1000) ++infos[p.m_nObjID];
    // The ids of a file whose blocks have all gone: first and end.
    if (p.m_nEventType == 42 && p.m_nParam1 != 0xFFFFFFFF) ids[p.m_nObjID] = {p.m_nParam1, p.m_nParam2};
  }
  const std::map<uint32_t, std::vector<uint8_t>> blocks = Blocks(presenter.engine().CacheData());
  for (const auto& [id, node] : objects) {
    SCOPED_TRACE("object " + std::to_string(id));
    EXPECT_EQ(infos[id], 2);
    ASSERT_NE(node->GetLocalFile(), nullptr);
    std::vector<uint8_t> file;
    ASSERT_TRUE(platform::ReadFile(PDUTF16String(node->GetLocalFile()).toUTF8(), uint64_t(64) << 20, file));
    ASSERT_EQ(ids.count(id), 1u);
    // Each block: its offset in the file (32-bit, network order), then
    // its bytes; together they are the file.
    std::vector<uint8_t> rebuilt;
    for (uint32_t b = ids[id].first; b < ids[id].second; ++b) {
      auto it = blocks.find(b);
      ASSERT_NE(it, blocks.end()) << "block " << b;
      ASSERT_GE(it->second.size(), 4u);
      const uint32_t at = uint32_t(it->second[0]) << 24 | uint32_t(it->second[1]) << 16 |
                          uint32_t(it->second[2]) << 8 | it->second[3];
      EXPECT_EQ(at, rebuilt.size());
      rebuilt.insert(rebuilt.end(), it->second.begin() + 4, it->second.end());
    }
    EXPECT_EQ(rebuilt.size(), file.size());
    EXPECT_TRUE(rebuilt == file);
  }
}

// The scene each command record of an object carries (its status and
// position), found by the scene record's head: length 40, command 10.
struct Scene {
  uint32_t time;
  int32_t status, position;
};

// The scenes object `object` sent in the records from `from` on.
std::vector<Scene> ScenesOf(const DocPresenter& presenter, size_t from, unsigned long object) {
  std::vector<Scene> scenes;
  const auto& records = const_cast<DocPresenter&>(presenter).engine().IndexRecords();
  const std::vector<uint8_t> head = {0x28, 0, 0, 0, 0x0A, 0, 0, 0};
  for (size_t i = from; i < records.size(); ++i) {
    std::vector<uint8_t> bytes = records[i].bytes;
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CQVXIndexRecord index;
    if (!index.SerializeFrom(ar)) continue;
    index.m_oPayLoad.m_oData.SetOwner(1);
    if (index.m_oPayLoad.m_nEventType != 44 || index.m_oPayLoad.m_nObjID != object) continue;
    const uint8_t* data = index.m_oPayLoad.m_oData.GetMem();
    const std::vector<uint8_t> pdu(data, data + index.m_oPayLoad.m_oData.GetSize());
    auto at = std::search(pdu.begin(), pdu.end(), head.begin(), head.end());
    if (pdu.end() - at < 40) continue;
    auto field = [&](int k) {
      const auto p = at + 8 + 4 * k;
      return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    };
    scenes.push_back({records[i].time, field(0), field(3)});
  }
  return scenes;
}

// A movie and a sound file opened as a document, as a user's open makes it:
// its one page holds the object made from the file; shared and turned to,
// the object opens the file, and played by the presenter it plays (the
// scene it sends says so, and a second later its position has moved on).
TEST_F(DocPresenterMediaTest, AMovieOrSoundFileOpenedAsADocumentPlaysOnItsPage) {
  PDTempFolderScope tmp;
  // The viewer's objects come from the embedded-object runtime's kinds.
  RegisterNodeHMFObjects();
  const struct {
    const char* name;
    bool video;
  } files[] = {{"talk.mov", true}, {"tone.wav", false}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string clip = tmp.Base() + "/" + f.name;
    mkclip::ClipOptions options;
    options.video = f.video;
    options.seconds = 4;
    std::string error;
    ASSERT_TRUE(mkclip::WriteClip(clip, options, &error)) << error;
    const std::string stored = clip + ".hmf";
    {
      CDvApp::OpenPendingDocTimerValid() = true;
      CDvApp viewer;
      const std::wstring path(clip.begin(), clip.end());
      ASSERT_EQ(viewer.OpenDocument(path.c_str(), nullptr, nullptr, 1, 0, 0, 0), 1);
      ASSERT_EQ(viewer.GetDocumentCount(), 1);
      CPDDocument* doc = viewer.GetDocumentAt(0);
      ASSERT_EQ(doc->GetPageCount(), 1u);
      const std::wstring out(stored.begin(), stored.end());
      ASSERT_TRUE(doc->Save(out.c_str(), 0, nullptr));
      CDvApp::SetActiveDoc(CDvApp::ActiveDoc{});
      CDvApp::Reset();
    }
    DocPresenter presenter;
    ASSERT_TRUE(presenter.Share(stored, 0x20001, &error)) << error;
    presenter.PlayUntil(1000);
    const std::map<unsigned long, CPDNodeHMF*> objects = MediaObjects(presenter.document()->GetCurrentPage());
    ASSERT_EQ(objects.size(), 1u);
    const unsigned long object = objects.begin()->first;
    EXPECT_STREQ(objects.begin()->second->GetName(), "TandorVdo");
    const size_t before = presenter.engine().IndexRecords().size();
    ASSERT_TRUE(presenter.Media(static_cast<uint32_t>(object), DocPresenter::MediaScene::kPlay, 0, &error)) << error;
    presenter.PlayUntil(2000);
    ASSERT_TRUE(presenter.Media(static_cast<uint32_t>(object), DocPresenter::MediaScene::kPause, -1, &error)) << error;
    presenter.PlayUntil(2500);
    const std::vector<Scene> scenes = ScenesOf(presenter, before, object);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].status, 4);  // playing, from its start
    EXPECT_NEAR(scenes[0].position, 0, 40);
    EXPECT_EQ(scenes[1].status, 3);  // paused a second into the clip
    EXPECT_NEAR(scenes[1].position, 1000, 80);
  }
}

TEST_F(DocPresenterMediaTest, ThePresentersControlsAreRecordedAsTheScenesTheObjectSends) {
  DocPresenter presenter;
  std::string error;
  ASSERT_TRUE(presenter.Share(QVXREC_SAMPLE_PRESENTATION, 0x20001, &error)) << error;
  ASSERT_TRUE(presenter.TurnTo(kMediaPage, &error)) << error;
  presenter.PlayUntil(1000);
  const size_t before = presenter.engine().IndexRecords().size();
  constexpr uint32_t kMovie = 1;
  ASSERT_TRUE(presenter.Media(kMovie, DocPresenter::MediaScene::kPlay, 0, &error)) << error;
  presenter.PlayUntil(3000);
  ASSERT_TRUE(presenter.Media(kMovie, DocPresenter::MediaScene::kPause, -1, &error)) << error;
  presenter.PlayUntil(4000);
  ASSERT_TRUE(presenter.Media(kMovie, DocPresenter::MediaScene::kPlay, -1, &error)) << error;
  presenter.PlayUntil(5000);
  ASSERT_TRUE(presenter.Media(kMovie, DocPresenter::MediaScene::kSeek, 12000, &error)) << error;
  presenter.PlayUntil(6000);
  ASSERT_TRUE(presenter.Media(kMovie, DocPresenter::MediaScene::kPause, -1, &error)) << error;
  presenter.PlayUntil(7000);

  std::vector<Scene> scenes;
  const auto& records = presenter.engine().IndexRecords();
  const std::vector<uint8_t> head = {0x28, 0, 0, 0, 0x0A, 0, 0, 0};
  for (size_t i = before; i < records.size(); ++i) {
    std::vector<uint8_t> bytes = records[i].bytes;
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    index.m_oPayLoad.m_oData.SetOwner(1);
    if (index.m_oPayLoad.m_nEventType != 44 || index.m_oPayLoad.m_nObjID != kMovie) continue;
    const uint8_t* data = index.m_oPayLoad.m_oData.GetMem();
    const std::vector<uint8_t> pdu(data, data + index.m_oPayLoad.m_oData.GetSize());
    auto at = std::search(pdu.begin(), pdu.end(), head.begin(), head.end());
    ASSERT_LE(at + 40, pdu.end());
    auto field = [&](int k) {
      const auto p = at + 8 + 4 * k;
      return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    };
    scenes.push_back({records[i].time, field(0), field(3)});
  }
  // Played from the start at 1 s, paused two seconds into the clip at 3 s,
  // played on at 4 s; the seek at 5 s goes out as a seek scene with the
  // position sought, as the seek bar sends it, and the pause at 6 s a
  // second later.
  ASSERT_EQ(scenes.size(), 5u);
  const std::vector<std::pair<uint32_t, int32_t>> want = {{1000, 4}, {3000, 3}, {4000, 4}, {5000, 6}, {6000, 3}};
  const std::vector<int32_t> positions = {0, 2000, 2000, 12000, 13000};
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE("scene " + std::to_string(k));
    EXPECT_EQ(scenes[k].time, want[k].first);
    EXPECT_EQ(scenes[k].status, want[k].second);
    EXPECT_NEAR(scenes[k].position, positions[k], 40);
  }

  EXPECT_FALSE(presenter.Media(7, DocPresenter::MediaScene::kPlay, 0, &error));
  EXPECT_EQ(error, "page 9 has no media object 7");
}

// The streamed movie's page: the presenter's copy of its object joins the
// session's media-streaming session, opens the movie from the presenter's
// disk, publishes its duration to the attendees (recorded as the node's
// parameter data, which playback hands the attendee's copy) and registers
// its stream, whose channel the session makes and joins.
TEST_F(DocPresenterMediaTest, TheStreamedMovieJoinsPublishesItsDurationAndRegisters) {
  constexpr uint32_t kStreamPage = 10;
  constexpr uint32_t kStreamObject = 1;
  DocPresenter presenter;
  std::string error;
  ASSERT_TRUE(presenter.Share(QVXREC_SAMPLE_PRESENTATION, 0x20001, &error)) << error;
  presenter.PlayUntil(1000);
  const size_t before = presenter.engine().IndexRecords().size();
  ASSERT_TRUE(presenter.TurnTo(kStreamPage, &error)) << error;
  presenter.PlayUntil(4000);

  EXPECT_TRUE(presenter.streaming().joined());
  // The stream of the document's first streamed movie, from its index 1:
  // the clip's 21 s in whole seconds, a movie (content 3), joined (2).
  const auto& sources = presenter.streaming().sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources.begin()->first, 0x810001u);
  EXPECT_EQ(sources.begin()->second.duration, 21u);
  EXPECT_EQ(sources.begin()->second.content, 3u);
  EXPECT_EQ(sources.begin()->second.channel_status, 2u);

  // The published duration as the recording keeps it: a node command to
  // (document, page, object), public data (2) set (2) in the parameter
  // room (1), id 0, a block of 12 bytes {21000 ms, content 3, media type
  // 3}, an empty added block.
  const std::vector<uint8_t> published = {
      0x07, 0x08, 0x00, 0x22, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,
      0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x08, 0x52, 0x00, 0x00,
      0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::vector<uint32_t> times;
  const auto& records = presenter.engine().IndexRecords();
  for (size_t i = before; i < records.size(); ++i) {
    std::vector<uint8_t> bytes = records[i].bytes;
    CPDMemArchive ar(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    index.m_oPayLoad.m_oData.SetOwner(1);
    CQVXPayLoad& p = index.m_oPayLoad;
    const std::vector<uint8_t> pdu(p.m_oData.GetMem(), p.m_oData.GetMem() + p.m_oData.GetSize());
    if (pdu != published) continue;
    // Filed with the object's node records, among its commands.
    EXPECT_EQ(p.m_nType, PD_PDU_TYPE_HMF_FOR_QVX);
    EXPECT_EQ(p.m_nPageID, kStreamPage);
    EXPECT_EQ(p.m_nObjID, kStreamObject);
    times.push_back(records[i].time);
  }
  // Once, after the turn, when the object had opened its file.
  ASSERT_EQ(times.size(), 1u);
  EXPECT_GT(times[0], 1000u);
  EXPECT_LT(times[0], 4000u);
}

}  // namespace
}  // namespace qvxrec
