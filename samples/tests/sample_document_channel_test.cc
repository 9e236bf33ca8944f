// The sample recording's document channel against the presenter's lines of
// the script it was written from: each share, page turn, build step,
// annotation, pointer and zoom is there as an index record at its line's
// time, on the page shown then, and each such time is marked by a sync
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/recording.h"

namespace {

constexpr uint32_t kDocument = 6;
constexpr uint32_t kShared = 0x20001;

struct Line {
  uint32_t time;
  std::string word;
  int page;  // the page shown once the line has played
  std::string scene;  // a media line's scene=
};

// The document channel's lines of the script, in time order.
std::vector<Line> ScriptLines() {
  std::ifstream in(QVX_SAMPLE_SCRIPT);
  std::vector<Line> lines;
  for (std::string text; std::getline(in, text);) {
    std::istringstream words(text);
    std::string at, word;
    uint32_t ms = 0, channel = 0;
    if (!(words >> at) || at != "at" || !(words >> ms >> channel >> word) || channel != kDocument) continue;
    if (word.rfind("doc_", 0) != 0) continue;
    int page = -1;
    std::string scene;
    for (std::string w; words >> w;) {
      if (w.rfind("page=", 0) == 0) page = std::stoi(w.substr(5));
      if (w.rfind("scene=", 0) == 0) scene = w.substr(6);
    }
    lines.push_back({ms, word, page, scene});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.time < b.time; });
  int shown = -1;
  for (Line& l : lines) {
    if (l.word == "doc_share") shown = 0;
    if (l.word == "doc_page") shown = l.page;
    l.page = shown;
  }
  return lines;
}

struct Recorded {
  uint32_t time;
  int type, event;
  uint32_t doc, page;
  std::vector<uint8_t> pdu;
};

TEST(SampleDocumentChannel, EachPresenterLineIsRecordedAtItsTimeOnItsPage) {
  const std::vector<Line> lines = ScriptLines();
  ASSERT_GT(lines.size(), 10u);
  qvxpfw::Recording rec;
  std::string error;
  ASSERT_TRUE(rec.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  const qvxpfw::RecordedChannel* channel = rec.FindChannel(kDocument);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->bundle, "qvxpd");

  std::vector<Recorded> recorded;
  std::set<uint32_t> index_times, sync_times;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    if (r.kind == QVX_PSE_SEND_CC_SYNC_DATA) {
      sync_times.insert(r.time);
      continue;
    }
    ASSERT_EQ(r.kind, QVX_PSE_SEND_CC_INIT_DATA);
    CPSESendInitPDU block;
    ASSERT_EQ(QVXPduFromBytes(block, r.bytes.data(), r.bytes.size()), 1);
    if (block.GetSessionId() != kDocument) continue;
    std::vector<uint8_t> data(block.GetData(), block.GetData() + block.GetDataLen());
    CPDMemArchive ar(data.data(), static_cast<unsigned long>(data.size()), 0);
    CQVXIndexRecord index;
    ASSERT_TRUE(index.SerializeFrom(ar));
    index.m_oPayLoad.m_oData.SetOwner(1);
    EXPECT_EQ(index.m_nTime, r.time);
    CQVXPayLoad& p = index.m_oPayLoad;
    const unsigned char* bytes = p.m_oData.GetMem();
    const unsigned long size = bytes != nullptr ? p.m_oData.GetSize() : 0;
    recorded.push_back({r.time, p.m_nType, p.m_nEventType, p.m_nDocID, p.m_nPageID,
                        std::vector<uint8_t>(bytes, bytes + size)});
    index_times.insert(r.time);
  }
  EXPECT_EQ(sync_times, index_times);

  auto at = [&](const Line& l) {
    std::vector<const Recorded*> out;
    for (const Recorded& r : recorded) {
      // A view record (the zoom) names no document.
      if (r.time == l.time && (r.doc == kShared || r.type == PD_PDU_TYPE_VIEW)) out.push_back(&r);
    }
    return out;
  };
  uint32_t build_group = 0;
  uint32_t next_step = 0;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.word + " at " + std::to_string(l.time));
    // A media object sends no scene of its own for a seek: the next play
    // or pause carries the position.
    if (l.word == "doc_media" && l.scene == "seek") continue;
    const std::vector<const Recorded*> here = at(l);
    ASSERT_FALSE(here.empty());
    auto has = [&](int type, int event, bool on_page) {
      return std::any_of(here.begin(), here.end(), [&](const Recorded* r) {
        return r->type == type && (event < 0 || r->event == event) &&
               (!on_page || r->page == static_cast<uint32_t>(l.page));
      });
    };
    if (l.word == "doc_share") {
      // The sample deck is a presentation: its header is recorded as one
      // loaded (17).
      EXPECT_TRUE(has(PD_PDU_TYPE_DOCUMENT, 17, false));
      EXPECT_TRUE(has(PD_PDU_TYPE_PAGE, 23, true));
    } else if (l.word == "doc_page") {
      EXPECT_TRUE(has(PD_PDU_TYPE_PAGE, 23, true));
    } else if (l.word == "doc_pointer") {
      EXPECT_TRUE(has(PD_PDU_TYPE_POINTER, -1, true));
    } else if (l.word == "doc_pen" || l.word == "doc_highlight" || l.word == "doc_rect" || l.word == "doc_text") {
      EXPECT_TRUE(has(PD_PDU_TYPE_ANNOTATION, -1, true));
    } else if (l.word == "doc_build") {
      // The click build's steps, one after the other, of one group.
      ASSERT_TRUE(has(PD_PDU_TYPE_ANIMATIONEVENT, -1, true));
      const Recorded* r = *std::find_if(here.begin(), here.end(),
                                        [](const Recorded* x) { return x->type == PD_PDU_TYPE_ANIMATIONEVENT; });
      std::vector<uint8_t> pdu = r->pdu;
      CPDMemArchive ar(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
      CPDAnimationEventPDU event;
      ASSERT_TRUE(event.SerializeFromArchive(ar));
      EXPECT_EQ(event.GetAction(), 5);
      EXPECT_EQ(event.GetPageID(), static_cast<unsigned long>(l.page));
      if (next_step == 0) build_group = static_cast<uint32_t>(event.GetShapeGroupID());
      EXPECT_EQ(event.GetShapeGroupID(), build_group);
      EXPECT_EQ(event.GetParam(), next_step);
      ++next_step;
    } else if (l.word == "doc_zoom") {
      EXPECT_TRUE(has(PD_PDU_TYPE_VIEW, -1, false));
    } else if (l.word == "doc_viewport" || l.word == "doc_fit") {
      // The view everyone is synchronised to, of the page shown.
      EXPECT_TRUE(has(PD_PDU_TYPE_VIEW, 255, true));
    } else if (l.word == "doc_media") {
      // The scene the object then plays, sent to everybody as a command
      // of its page.
      EXPECT_TRUE(std::any_of(here.begin(), here.end(), [&](const Recorded* r) {
        return r->event == 44 && r->page == static_cast<uint32_t>(l.page);
      }));
    }
  }
  EXPECT_EQ(next_step, 3u) << "the three first-level items of the bulleted list";
  EXPECT_NE(build_group, 0u);
}

}  // namespace
