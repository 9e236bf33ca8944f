// A viewer that logs the calls that change what it shows, with documents
// and pages that exist once their creating records played; and a maker of
// tagged records for the playback tree's tests.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace docsharetest {

// A viewer with documents and pages that exist when they were played or
// set, and a log of the calls that change what it shows. A played record
// shows as "play N" (its one PDU byte).
class LogView : public docsharetest::FakeDocView {
 public:
  std::vector<std::string> log;
  std::set<unsigned long> docs;
  std::set<std::pair<unsigned long, int>> pages;
  std::map<unsigned long, int> current;
  unsigned long active = 0xFFFFFFFF;
  // Records (by tag) whose play makes a document (page -2) or a page.
  std::map<int, std::pair<unsigned long, int>> makes;
  // Runs inside each play, with the tag.
  std::function<void(int)> onPlay;
  // What QVX_GenPDU writes: one byte, this tag ("gen P" is logged with the
  // parameter).
  unsigned char genTag = 0;

  int QVX_OnDataIndication(unsigned short, unsigned char* bytes, unsigned long length, unsigned long) override {
    const int tag = length != 0 ? bytes[0] : 0;
    log.push_back("play " + std::to_string(tag));
    if (auto it = makes.find(tag); it != makes.end()) {
      if (it->second.second == -2) {
        docs.insert(it->second.first);
      } else {
        pages.insert(it->second);
      }
    }
    if (onPlay) onPlay(tag);
    return 0;
  }
  int QVX_GenPDU(CPDMemArchive& out, unsigned char*, unsigned long, unsigned short* param, unsigned long) override {
    log.push_back("gen " + std::to_string(param != nullptr ? *param : -1));
    out.Write(&genTag, 1);
    return 1;
  }
  bool QVX_IsDocExist(unsigned long d) override { return docs.count(d) != 0; }
  // Object records of each document dropped as unreadable.
  std::map<unsigned long, unsigned long> unread;
  unsigned long QVX_UnreadObjects(unsigned long d) override { return unread.count(d) ? unread[d] : 0; }
  bool QVX_IsPageExist(unsigned long d, int p) override { return pages.count({d, p}) != 0; }
  bool QVX_SwitchDocument(unsigned long d, unsigned char) override {
    log.push_back("switch " + std::to_string(d));
    active = d;
    return true;
  }
  bool QVX_ChangeCurrentPage(unsigned long d, int p, unsigned char) override {
    log.push_back("page " + std::to_string(d) + "/" + std::to_string(p));
    current[d] = p;
    return true;
  }
  unsigned long QVX_GetActiveDocID() override { return active; }
  int QVX_GetCurrentPagePos(unsigned long d) override { return current.count(d) ? current[d] : -1; }
  bool QVX_ClearAllAnnotations(unsigned long d, int p) override {
    log.push_back("clear " + std::to_string(d) + "/" + std::to_string(p));
    return true;
  }
  bool QVX_SetZoom(unsigned long d, int) override {
    log.push_back("zoom " + std::to_string(d));
    return true;
  }
  bool QVX_CloseDocument(unsigned long d) override {
    log.push_back("close " + std::to_string(d));
    return true;
  }
  bool QVX_DatePageTurn(unsigned long d, unsigned long ago) override {
    log.push_back("date " + std::to_string(d) + " " + std::to_string(ago));
    return true;
  }
  bool QVX_DateAnimEvent(unsigned long d, unsigned long ago) override {
    log.push_back("step date " + std::to_string(d) + " " + std::to_string(ago));
    return true;
  }
  bool QVX_HoldPageForTurn(unsigned long d) override {
    log.push_back("hold " + std::to_string(d));
    return true;
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

namespace tags {
constexpr uint32_t kDoc = 0x20001;
enum : unsigned char { kDocT = 2, kPageT = 3, kAnno = 4, kTable = 9, kAnimEvent = 24, kHmf = 80 };
enum : unsigned char { kDocNew = 18, kDocSwitch = 20, kPageNew = 21, kPageSwitch = 23 };
}  // namespace tags

// A record of the tree's interest; tag is its one PDU byte.
inline CPDPduIntp* Rec(uint32_t time, unsigned char type, unsigned char event, uint32_t doc, uint32_t page,
                       unsigned char tag, uint32_t ex1 = 0xFFFFFFFF) {
  auto* r = new CPDApplicationPduIntp;
  r->SetTime(time);
  r->SetType(type);
  r->SetEventType(event);
  r->SetDocID(doc);
  r->SetPageID(page);
  r->SetExParam1(ex1);
  r->CopyPduData(&tag, 1);
  return r;
}

}  // namespace docsharetest
